// What the natives share: the VM stack's arguments and results (the last
// argument pops first; each native pushes one result and returns 0), and the
// object an ID names.
#pragma once
#include "BaseObject.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "ObjectManager.h"
#include "PxNumber.h"

namespace BriObjectNative {

inline int PushInt(BriVMTask& VM, int value)
{
    VM.Stack_.Push(BriVMStackValue(value));
    return 0;
}
inline int PushFloat(BriVMTask& VM, float value)
{
    VM.Stack_.Push(BriVMStackValue(value));
    return 0;
}
inline PxSint32 PopInt(BriVMTask& VM) { return VM.Stack_.Pop().GetIntVal(); }
inline float PopFloat(BriVMTask& VM) { return VM.Stack_.Pop().GetFloatVal(); }

// The loaded object with this ID. One that is not loaded stops the program
// at the object manager's assertion, in every configuration (native names
// the caller for the reader of the code).
inline Kalvret::NativeData::BaseObject* FindObject(PxSint32 ID, const char* native)
{
    (void)native;
    Kalvret::NativeData::ObjectManager* mgr = Kalvret::NativeData::Resource::g_pObjMgr;
    if (mgr && mgr->IsObjectExist(PxUint32(ID))) return mgr->GetObject(PxUint32(ID), true);
    KalvretAssertStop(__FILE__, __LINE__, "0", "No Loaded : ID = %u", PxUint32(ID));
}

// Hit points from a script: one that is not finite would leave the damage
// or the maximum so for good, and every hit after it. Refused (logged).
inline bool FiniteHitPoints(float hp, const char* native, PxSint32 ID)
{
    if (PxIsFinite(hp)) return true;
    KALVRET_LOG("%s : hit points %f are not finite, refused : ID = %d", native, double(hp), ID);
    return false;
}

}  // namespace BriObjectNative
