// Effect-trunk entries: an effect trunk queued into a render environment
// (sort type 5) and drawn while the environment renders, its drawables then
// attaching themselves to the sort manager. The render system sees a trunk
// only through the drawer that the effect engine registers.
#pragma once
#include "PxTypes.h"
#include "PxMathTypes.h"

class DvEnv;
class DvQmkEnvEntry;
class FnkTrunk;   // the effect engine's trunk; opaque here

// What the render system asks of a trunk. Both members are required.
struct DvFennlowDrawer {
    void (*SetSortManagement)(FnkTrunk* trunk, PxUint32 flag);   // 1: drawables go through the sort manager
    void (*ServerDraw)(FnkTrunk* trunk);                          // draws the trunk now
};

// Copied; null (or an incomplete drawer) unregisters.
void DvFennlowSetDrawer(const DvFennlowDrawer* drawer);
const DvFennlowDrawer* DvFennlowGetDrawer();   // null when none is registered

// The record an effect-trunk entry points at, in the frame's entry work.
struct DvFennlowEntryWork {
    FnkTrunk* _dv_trunk;
};

// Queues trunk in the current environment; false without an environment, a
// free entry, or entry work for the record (the entry then has no data).
PxBool DvFennlowDraw(FnkTrunk* trunk);
// Draws an entry of sort type 5 during a render; true.
PxBool _dvDrawFennlow(DvQmkEnvEntry* entry, DvEnv* env);
PxBool DvFennlowDrawDirectTrunkInitial(FnkTrunk* trunk, const PxMatrix* matrix);
