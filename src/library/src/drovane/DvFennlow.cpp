// Effect-trunk entries over the registered trunk drawer.
#include "DvFennlow.h"
#include "DvEnv.h"
#include "DvQmkSortManager.h"

namespace {
DvFennlowDrawer s_drawer{};
bool s_hasDrawer = false;
}  // namespace

void DvFennlowSetDrawer(const DvFennlowDrawer* drawer)
{
    // Both callbacks are tested here once, so the other functions need only look at s_hasDrawer
    // before calling either.
    s_hasDrawer = drawer && drawer->SetSortManagement && drawer->ServerDraw;
    s_drawer = s_hasDrawer ? *drawer : DvFennlowDrawer{};
}

const DvFennlowDrawer* DvFennlowGetDrawer() { return s_hasDrawer ? &s_drawer : nullptr; }

PxBool DvFennlowDraw(FnkTrunk* trunk)
{
    DvEnv* env = DvEnvGet();
    if (!env) return PX_FALSE;
    DvQmkEnvEntry* entry = env->_getDvQmkEntryFennlow();
    if (!entry) return PX_FALSE;
    // This comes before the entry work is requested, so the trunk keeps the setting even when the
    // call then returns false.
    if (trunk && s_hasDrawer) s_drawer.SetSortManagement(trunk, 1);
    auto* work = static_cast<DvFennlowEntryWork*>(DvEnv::_getEntryWork(sizeof(DvFennlowEntryWork)));
    if (!work) return PX_FALSE;
    // A null trunk is queued like another; the draw tests for it.
    work->_dv_trunk = trunk;
    entry->_setDrawCallback(nullptr, work);
    return PX_TRUE;
}

PxBool _dvDrawFennlow(DvQmkEnvEntry* entry, DvEnv*)
{
    // Until an effect engine registers its drawer, trunk entries draw nothing.
    const auto* work = static_cast<const DvFennlowEntryWork*>(entry ? entry->_getDrawBuffer() : nullptr);
    // The drawer is consulted at draw time, so unregistering it after queueing makes the entry
    // draw nothing.
    if (work && work->_dv_trunk && s_hasDrawer) s_drawer.ServerDraw(work->_dv_trunk);
    return PX_TRUE;
}

PxBool DvFennlowDrawDirectTrunkInitial(FnkTrunk*, const PxMatrix*) { return PX_TRUE; }
