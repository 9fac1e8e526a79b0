// The sound library's system: start, per-frame service, shutdown, and the
// C interface of the ADX ports.
#include "PxError.h"
#include "TkAdxPort.h"
#include "TkSePackageManager.h"
#include "Teskel.h"
#include "harw/PxAdxSystem.h"

#include "KitStream.h"

namespace {

// ---- module state: cleared by TkSystemInitBegin ---------------------------------------------
TkSystemWork SdSystem;
// Set by the first TkSystemInitBegin and not cleared by TkSystemFinish, so TkSystemGetWork still
// gives the record after a finish.
bool         s_begun;

// The gate for the port functions below. The result is null for a bad number and also for a port
// not yet made.
TkAdxPort* Port(PxSint32 port)
{
    // Both limits are needed: count[2] holds the caller's unclamped number until TkSystemInitEnd,
    // and TK_ADX_PORT_MAX keeps the index inside the table meanwhile.
    if (port < 0 || port >= SdSystem.info.count[2] || port >= TK_ADX_PORT_MAX) return nullptr;
    return SdSystem.adxPort[port];
}

// Deletes the ports and the package manager a previous start made, so a start
// after a finish (or a second start) does not leak them.
void ReleaseSystemObjects()
{
    // The loop variable is a reference to the table entry, so the assignment clears the table and
    // not a local copy.
    for (TkAdxPort*& port : SdSystem.adxPort) {
        delete port;
        port = nullptr;
    }
    // With a count of 0, Port refuses each number and the service loop has nothing to visit.
    SdSystem.info.count[2] = 0;
    SdSystem.info.flags &= ~TK_SYSTEM_FLAG_ADX;
    // The manager's destructor runs Finish, so this also closes a kit that was started and not
    // finished. Deleting null is harmless.
    delete SdSystem.sePackageManager;
    SdSystem.sePackageManager = nullptr;
}

}  // namespace

const TkSystemWork* TkSystemGetWork() { return s_begun ? &SdSystem : nullptr; }
// Null before the first start and after a finish, which the flat sound-effect functions test for.
TkSePackageManager* _TkSystemGetSePackageManager() { return SdSystem.sePackageManager; }
TkAdxPort* _TkAdxPortGet(PxSint32 port) { return Port(port); }

// ---- system -------------------------------------------------------------------------------------
TK_ERR TkSystemInitBegin(TkInitParameter* param)
{
    if (!param) return TK_ERR_GENERAL;
    // Must come before the record is cleared: the clearing wipes the only pointers to the old
    // ports and manager.
    ReleaseSystemObjects();
    SdSystem = TkSystemWork{};
    s_begun = true;
    SdSystem.masterVolume = 1.0f;
    SdSystem.window = param->hWnd;
    // The manager has to exist before TkSeUnitInitCriAu at the end, which looks it up through the
    // system record.
    SdSystem.sePackageManager = TkSePackageManager::Create();
    if (!SdSystem.sePackageManager) return TK_ERR_GENERAL;
    SdSystem.info.count[2] = param->nAdx;
    // The sound device is set up before the sound-effect kit is started.
    TkSystemDeviceColdStart(param->hWnd, param->nPolyphonic);
    return TkSeUnitInitCriAu(&param->seParam) ? TK_SUCCESS : TK_ERR_GENERAL;
}

// Second half of the start. The ports are made here and not in TkSystemInitBegin, and the flags
// set here are what let TkServerExecute do any work.
TK_ERR TkSystemInitEnd()
{
    SdSystem.info.flags |= TK_SYSTEM_FLAG_SE;
    // A reference, so the clamping below is written back to the count that Port and the service
    // loop use. A request of -1 ends as 0 ports.
    PxSint32& count = SdSystem.info.count[2];
    if (count > TK_ADX_PORT_MAX) count = TK_ADX_PORT_MAX;
    if (count < 0) count = 0;
    for (PxSint32 i = 0; i < count; ++i) {
        // An existing port is kept, so calling this twice makes no second object for the same
        // number.
        if (!SdSystem.adxPort[i]) SdSystem.adxPort[i] = new TkAdxPort();
    }
    if (count > 0) SdSystem.info.flags |= TK_SYSTEM_FLAG_ADX;
    else SdSystem.info.flags &= ~TK_SYSTEM_FLAG_ADX;
    // Only a warning: the ports are still made and the start goes on.
    if (PxAdxSystemGetMaxOpenFile() < count) PxErrorPrint("[Tk] warning: ADX port number is over ADX max open file.");
    SdSystem.adx_VolRangeMax = 0;
    SdSystem.adx_VolRangeMin = -960;
    SdSystem.info.flags |= TK_SYSTEM_FLAG_STARTED;
    return TK_SUCCESS;
}

TK_ERR TkServerExecute()
{
    // Each half of the service has its own flag, so ports can run without sound effects and the
    // other way round. Ports are served first.
    if (SdSystem.info.flags & TK_SYSTEM_FLAG_ADX) {
        for (PxSint32 i = 0; i < SdSystem.info.count[2]; ++i) {
            if (SdSystem.adxPort[i]) SdSystem.adxPort[i]->Execute();
        }
    }
    if ((SdSystem.info.flags & TK_SYSTEM_FLAG_SE) && SdSystem.sePackageManager) SdSystem.sePackageManager->Execute();
    return TK_SUCCESS;
}

TK_ERR TkSystemFinish()
{
    // Clearing the flag first keeps TkServerExecute from the manager while it is taken down. The
    // kit is then finished through the manager, which must still exist, and only after that are
    // the objects deleted.
    SdSystem.info.flags &= ~TK_SYSTEM_FLAG_SE;
    TkSeUnitFinishCriAu();
    ReleaseSystemObjects();
    TkSystemDeviceFinish();
    return TK_SUCCESS;
}

// Accepts the value and ignores it. The stored master volume stays at the 1.0 set by the start.
void TkSystemMasterVolumeSet(PxFloat32) {}

PxBool TkSystemDeviceColdStart(unsigned long, PxSint32)
{
    // Window and voice count are not used on this platform, and the default sound setup is taken.
    ADXLINUX_SetupSound(nullptr);
    return PX_TRUE;
}

PxBool TkSystemDeviceFinish() { return PX_TRUE; }

// ---- ports ----------------------------------------------------------------------------------------
TK_ERR TkAdxHandleCreate(PxSint32 port, PxSint32 maxCh, PxSint32 maxFreq, PxSint32 maxStm, void* pWork,
                         PxSint32 relSct, PxSint32 maxTrack)
{
    TkAdxPort* p = Port(port);
    if (!p) return TK_ERR_ILLEGAL_PORT;
    // A stream count of 0 or less means as many as the system may have files open.
    if (maxStm <= 0) maxStm = PxAdxSystemGetMaxOpenFile();
    // The arguments change order here: the port takes streams before frequency. Both are PxSint32,
    // so a mix-up would compile.
    return p->HandleCreate(maxCh, maxStm, maxFreq, pWork, relSct, PX_FALSE, maxTrack) ? TK_SUCCESS
                                                                                     : TK_ERR_CANT_CREATE_HANDLE;
}

TK_ERR TkAdxHandleCreate3D(PxSint32 port, PxSint32 maxFreq, PxSint32 maxStm, void* pWork, PxSint32 relSct,
                           PxSint32 maxTrack)
{
    TkAdxPort* p = Port(port);
    if (!p) return TK_ERR_ILLEGAL_PORT;
    if (maxStm <= 0) maxStm = PxAdxSystemGetMaxOpenFile();
    // A 3D port is always mono: the channel count is fixed at 1 and the 3D switch is on.
    return p->HandleCreate(1, maxStm, maxFreq, pWork, relSct, PX_TRUE, maxTrack) ? TK_SUCCESS
                                                                                : TK_ERR_CANT_CREATE_HANDLE;
}

TK_ERR TkAdxHandleDestroy(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    if (!p) return TK_ERR_ILLEGAL_PORT;
    p->HandleDestroy();
    return TK_SUCCESS;
}

PxBool TkAdxHandleCheck(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p && p->HandleCheck() ? PX_TRUE : PX_FALSE;
}

PxSint32 TkAdxFreePortSearch()
{
    // Returns the lowest port without a player, or -1 when all are taken. It reserves nothing, so
    // two searches with no TkAdxHandleCreate between them give the same port.
    for (PxSint32 i = 0; i < SdSystem.info.count[2] && i < TK_ADX_PORT_MAX; ++i) {
        if (SdSystem.adxPort[i] && !SdSystem.adxPort[i]->HandleCheck()) return i;
    }
    return -1;
}

PxBool TkAdxPlayStartFile(PxSint32 port, const char* dir, const char* fname, PxBool loop, PxSint32 loopStart,
                          PxSint32 loopLength)
{
    TkAdxPort* p = Port(port);
    if (!p) return PX_FALSE;
    // Fade and loop are settled before the start, so the new sound does not inherit a fade,
    // perhaps one that stops at its end, and begins with the loop choice given here.
    p->FadeCancel();
    p->LoopSwitchSet(loop);
    return p->PlayStartFile(dir, fname, loopStart, loopLength);
}

PxBool TkAdxPlayStartAfs(PxSint32 port, PxSint32 partition, PxSint32 file, PxBool loop, PxSint32 loopStart,
                         PxSint32 loopLength)
{
    TkAdxPort* p = Port(port);
    if (!p) return PX_FALSE;
    p->FadeCancel();
    p->LoopSwitchSet(loop);
    return p->PlayStartAfs(partition, file, loopStart, loopLength);
}

PxBool TkAdxPlayStartMemory(PxSint32 port, const void* adx)
{
    TkAdxPort* p = Port(port);
    if (!p) return PX_FALSE;
    // There is no loop argument for a start from memory, so the loop switch is not set here.
    p->FadeCancel();
    return p->PlayStartMemory(adx);
}

PxBool TkAdxPlayStartMemoryIndex(PxSint32 port, const void* index, PxSint32 entry)
{
    TkAdxPort* p = Port(port);
    if (!p) return PX_FALSE;
    p->FadeCancel();
    return p->PlayStartMemoryIndex(index, entry);
}

// Needs a parameter named port in the calling function and names the result p for the expression.
// A missing port makes the call do nothing. It expands to a bare if, so it should stand alone as a
// statement and not before an else.
#define TK_PORT_CALL(expr) \
    if (TkAdxPort* p = Port(port)) expr

void TkAdxPlayStop(PxSint32 port) { TK_PORT_CALL(p->PlayStop()); }
PxSint32 TkAdxStatusGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->StatusGet() : 0;
}
PxSint32 TkAdxErrorCodeGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    // A missing port gives -999 rather than 0, so it can be told from a port whose stored code is
    // 0.
    return p ? p->ErrorCodeGet() : -999;
}
void TkAdxVolumeSet(PxSint32 port, PxFloat32 rate, PxSint32 trNo) { TK_PORT_CALL(p->VolumeSet(rate, trNo)); }
PxFloat32 TkAdxVolumeGet(PxSint32 port, PxSint32 trNo)
{
    TkAdxPort* p = Port(port);
    return p ? p->VolumeGet(trNo) : 0.0f;
}
void TkAdxVolumeDirectSet(PxSint32 port, PxSint32 volume, PxSint32 trNo)
{
    TK_PORT_CALL(p->VolumeDirectSet(volume, trNo));
}
PxSint32 TkAdxVolumeDirectGet(PxSint32 port, PxSint32 trNo)
{
    TkAdxPort* p = Port(port);
    // A missing port reads as the quietest volume, since 0 on this scale would be full level.
    return p ? p->VolumeDirectGet(trNo) : TK_ADX_VOLUME_MIN;
}
void TkAdxPanpotSet(PxSint32 port, PxFloat32 rate) { TK_PORT_CALL(p->PanpotSet(rate)); }
PxFloat32 TkAdxPanpotGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->PanpotGet() : 0.0f;
}
void TkAdxPauseOn(PxSint32 port) { TK_PORT_CALL(p->PauseOn()); }
void TkAdxPauseOff(PxSint32 port) { TK_PORT_CALL(p->PauseOff()); }
PxSint32 TkAdxPauseSwitchGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->PauseSwitchGet() : 0;
}
void TkAdxSeamlessPlayStart(PxSint32 port) { TK_PORT_CALL(p->SeamlessPlayStart()); }
void TkAdxSeamlessPlayStop(PxSint32 port) { TK_PORT_CALL(p->SeamlessPlayStop()); }
void TkAdxSeamlessPlayReset(PxSint32 port) { TK_PORT_CALL(p->SeamlessPlayReset()); }
void TkAdxSeamlessPlayEntry(PxSint32 port, const char* fname) { TK_PORT_CALL(p->SeamlessPlayEntry(fname)); }
void TkAdxSeamlessPlayEntryAfs(PxSint32 port, PxSint32 partition, PxSint32 file)
{
    TK_PORT_CALL(p->SeamlessPlayEntryAfs(partition, file));
}
void TkAdxDecodeAhxAttach(PxSint32 port) { TK_PORT_CALL(p->DecodeAhxAttach()); }
void TkAdxDecodeAhxDetach(PxSint32 port) { TK_PORT_CALL(p->DecodeAhxDetach()); }
void TkAdxVolumeRange(PxSint32 port, PxSint16 loudest, PxSint16 quietest)
{
    if (TkAdxPort* p = Port(port)) {
        // Both ends of the range are set in one call, the loud one first. Either can be changed
        // alone with the two functions below.
        p->VolumeRangeMax(loudest);
        p->VolumeRangeMin(quietest);
    }
}
void TkAdxVolumeRangeMax(PxSint32 port, PxSint16 volume) { TK_PORT_CALL(p->VolumeRangeMax(volume)); }
void TkAdxVolumeRangeMin(PxSint32 port, PxSint16 volume) { TK_PORT_CALL(p->VolumeRangeMin(volume)); }
void TkAdxAutoFadeStart(PxSint32 port, PxUint32 frames, PxFloat32 target, PxBool stopAtEnd, PxSint32 trNo)
{
    TK_PORT_CALL(p->AutoFadeStart(frames, target, stopAtEnd, trNo));
}
void TkAdxAutoFadeStop(PxSint32 port) { TK_PORT_CALL(p->AutoFadeStop()); }
PxBool TkAdxAutoFadeCheck(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    // A missing port reports no fade, so a loop waiting for the fade to end does not hang.
    return p ? p->AutoFadeCheck() : PX_FALSE;
}
PxBool TkAdxAutoStopCheck(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->AutoStopCheck() : PX_FALSE;
}
void TkAdxLoopEnableSet(PxSint32 port, PxBool sw) { TK_PORT_CALL(p->LoopEnableSet(sw)); }
PxBool TkAdxLoopEnableGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->LoopEnableGet() : PX_FALSE;
}
PxSint32 TkAdxLoopCountGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->LoopCountGet() : 0;
}
PxSint32 TkAdxPlaySampleGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->PlaySampleGet() : 0;
}
PxSint32 TkAdxNumSampleGet(PxSint32 port)
{
    TkAdxPort* p = Port(port);
    return p ? p->NumSampleGet() : 0;
}
#undef TK_PORT_CALL
