// The flat C interface of the sound effects: forwards to the package
// manager of the sound system; without one it does nothing.
#include "TkSePackageManager.h"
#include "Teskel.h"

namespace {

// The manager is looked up on each call and never kept, because TkSystemInitBegin replaces the
// object and TkSystemFinish deletes it.
TkSePackageManager* Mgr() { return _TkSystemGetSePackageManager(); }

}  // namespace

PxBool TkSeUnitInitCriAu(TkSeInitParameter* param) { return Mgr() ? Mgr()->Init(param) : PX_FALSE; }
PxBool TkSeUnitFinishCriAu() { return Mgr() ? Mgr()->Finish() : PX_FALSE; }

PxUint32 TkSeUnitEntry(PxChunk* chunk)
{
    PxUint32 handle = TkSePackageManager::InvalidPackageHandle;
    // The order of the tests matters: the manager is asked only when there is one. Its refusal,
    // such as a full package table, gives the same 0 as a missing manager.
    if (!Mgr() || !Mgr()->EntryPackage(chunk, &handle)) return TkSePackageManager::InvalidPackageHandle;
    return handle;
}

// Handle 0 releases every package, and 0 is also what a failed TkSeUnitEntry returns, so callers
// must test the handle before passing it on.
void TkSeUnitDestruct(PxUint32 handle)
{
    if (Mgr()) Mgr()->DestructPackage(handle);
}

void* TkSeHeapAlloc(PxUint32 size) { return Mgr() ? Mgr()->HeapAlloc(size) : nullptr; }

void TkSeHeapFree(void* address)
{
    if (Mgr()) Mgr()->HeapFree(address);
}

TK_SE_UNIT_STATUS TkSeUnitCheck(TkSeUnit* unit)
{
    TK_SE_UNIT_STATUS state = TK_SE_UNIT_STATUS_EMPTY;
    // EMPTY covers a missing manager, a null request and a unit id out of range. A unit that
    // exists but is silent gives WAIT.
    if (!Mgr() || !Mgr()->GetState(unit, &state)) return TK_SE_UNIT_STATUS_EMPTY;
    return state;
}

// A constant answer that does not depend on the manager.
PxBool TkSeUnitCheckBlockReady() { return PX_TRUE; }

// The manager's PxBool result is dropped, so a refused request is not visible to the caller.
#define TK_SE_FORWARD(Name, Op)       \
    void Name(TkSeUnit* unit)         \
    {                                 \
        if (Mgr()) Mgr()->Op(unit);   \
    }
TK_SE_FORWARD(TkSeUnitPlay, Play)
TK_SE_FORWARD(TkSeUnitStop, Stop)
TK_SE_FORWARD(TkSeUnitUpdate, Update)
TK_SE_FORWARD(TkSeUnitSetVolume, SetVolume)
TK_SE_FORWARD(TkSeUnitSetPitch, SetPitch)
TK_SE_FORWARD(TkSeUnitSetPan3dAngle, SetPan3dAngle)
TK_SE_FORWARD(TkSeUnitSetControlIcs, SetControlIcs)
TK_SE_FORWARD(TkSeUnitSetWet0OffsetLevel, SetWet0OffsetLevel)
TK_SE_FORWARD(TkSeUnitSetPriorityMode, SetPriorityMode)
TK_SE_FORWARD(TkSeUnitSet, Set)
#undef TK_SE_FORWARD

void TkSeUnitStopAll()
{
    if (Mgr()) Mgr()->StopAll();
}

void TkSeUnitExecute()
{
    if (Mgr()) Mgr()->Execute();
}

void TkCryAudioEntryUserErrorCallBack(TkCriAudioErrorCallBack function)
{
    // The manager's Init installs its own error reporter, so a user function has to be set after
    // the start to stay in force.
    if (Mgr()) Mgr()->SetErrorCallBack(function);
}

// The manager multiplies by 30, so a pan of 0.5 gives 15.0.
PxFloat32 TkConvertPanpot2Pan3dAngle(PxFloat32 pan) { return Mgr() ? Mgr()->ConvertPanpot2Pan3dAngle(pan) : 0.0f; }

void TkSetEffect(TK_FX_SLOT slot, TK_EFFECT_TYPE type)
{
    if (Mgr()) Mgr()->SetEffect(slot, type);
}

void TkSetEffectParameter(TK_FX_SLOT slot, PxSint32 property, const void* value, PxSint32 size)
{
    if (Mgr()) Mgr()->SetEffectParameter(slot, property, value, size);
}

void TkSetEffectVolume(TK_FX_SLOT slot, PxFloat32 volume)
{
    if (Mgr()) Mgr()->SetEffectVolume(slot, volume);
}
