// The sound library: start, per-frame service and shutdown of the sound
// output, the ADX stream ports (TkAdx*) and, through TkSe.h, the
// sound-effect packages. Every operation runs on the game thread.
#pragma once
#include "PxTypes.h"
#include "TkSe.h"

// Declares the sound library's interface: system start and service, result codes, and stream ports
// addressed by number. _TkAdxPortGet turns a port number into the TkAdxPort behind it.
// TkSystemWork holds the port table and the default volume range, which a port copies when it is
// constructed and again when its handle is created. Volumes come in two scales, a rate from 0 to 1
// and a direct value in 0.1 dB.
class TkSePackageManager;
class TkAdxPort;

typedef PxSint32 TK_ERR;
// Apart from TK_ERR_GENERAL, the errors are grouped by magnitude: 0x10000, 0x20000, 0x40000 or
// 0x80000 plus a running number, so -262148 is -(0x40000 + 4). The three positive codes are not
// TK_SUCCESS either, so test for a negative value to find errors.
enum : PxSint32 {
    TK_SUCCESS                 = 0,
    TK_BUSY                    = 1,
    TK_POLY_OVER               = 2,
    TK_STILL_FINISH            = 3,
    TK_ERR_SERVER_BUSY         = -65537,
    TK_ERR_SERVER_PROBLEM      = -65538,
    TK_ERR_COMMAND_OVERFLOW    = -65539,
    TK_ERR_COMMAND_NOT_EXIST   = -65540,
    TK_ERR_NO_INITIALIZE       = -131073,
    TK_ERR_CANT_INITIALIZE     = -131074,
    TK_ERR_PARAM_ILLEGAL       = -262145,
    TK_ERR_PARAM_OVER          = -262146,
    TK_ERR_POINTER_ILLEGAL     = -262147,
    TK_ERR_POINTER_NULL        = -262148,
    TK_ERR_ALLOCATE_ERROR      = -524289,
    TK_ERR_CANT_CREATE_PORT    = -524290,
    TK_ERR_ILLEGAL_PORT        = -524291,
    TK_ERR_DIFFERENT_PORT      = -524292,
    TK_ERR_TRANSFER_FAILED     = -524293,
    TK_ERR_ILLEGAL_BLOCK       = -524294,
    TK_ERR_ILLEGAL_SET         = -524295,
    TK_ERR_CANT_CREATE_HANDLE  = -524296,
    TK_ERR_CANT_PLAY           = -524297,
    TK_ERR_CANT_STOP           = -524298,
    TK_ERR_POLYPHONIC_OVERFLOW = -524299,
    TK_ERR_GENERAL             = -1,
};

// Size of the port table in TkSystemWork.
constexpr PxSint32 TK_ADX_PORT_MAX = 16;

struct TkInitParameter {
    PxSint32          nOneshot;      // not used
    PxSint32          nAdx;          // ADX ports, at most 16
    unsigned long     hWnd;          // the X window, kept
    PxSint32          nPolyphonic;
    TkSeInitParameter seParam;
};

// System flags of TkSystemInformation.
enum : PxUint32 {
    // Separate bits that combine: started with both SE and ADX is 0x405.
    TK_SYSTEM_FLAG_STARTED = 0x1,
    TK_SYSTEM_FLAG_SE      = 0x4,     // the SE output is stepped
    TK_SYSTEM_FLAG_ADX     = 0x400,   // ADX ports exist and are serviced
};

struct TkSystemInformation {
    PxUint32 flags;
    PxSint32 count[3];   // the third: ADX ports
};

struct TkSystemWork {
    unsigned long       window;
    PxFloat32           masterVolume;
    TkSePackageManager* sePackageManager;
    TkAdxPort*          adxPort[TK_ADX_PORT_MAX];
    PxSint32            adx_MaxChannel, adx_MaxStream, adx_MaxFrequency;   // kept at 0
    // A change here reaches a port at its next handle creation; a range set on one port is not
    // written back. As an example of the unit, -600 is -60.0 dB.
    PxSint16            adx_VolRangeMax;   // loudest, 0.1 dB
    PxSint16            adx_VolRangeMin;   // quietest, 0.1 dB
    TkSystemInformation info;
};

// ---- system ----------------------------------------------------------------------------------
TK_ERR TkSystemInitBegin(TkInitParameter* param);
TK_ERR TkSystemInitEnd();
TK_ERR TkServerExecute();
TK_ERR TkSystemFinish();
void   TkSystemMasterVolumeSet(PxFloat32 volume);   // does nothing
PxBool TkSystemDeviceColdStart(unsigned long window, PxSint32 polyphony);
PxBool TkSystemDeviceFinish();
const TkSystemWork* TkSystemGetWork();              // for tests and diagnostics
TkSePackageManager* _TkSystemGetSePackageManager();

// ---- ADX stream ports (trNo: AIX track, negative = the whole port) ---------------------------
TK_ERR   TkAdxHandleCreate(PxSint32 port, PxSint32 maxCh, PxSint32 maxFreq, PxSint32 maxStm, void* pWork,
                           PxSint32 relSct, PxSint32 maxTrack);
// Takes no channel count, since a 3D work area is sized for one channel. The frequency comes
// before the stream count here, while TkAdxPort::HandleCreate takes them the other way round; both
// are plain integers, so a swap compiles.
TK_ERR   TkAdxHandleCreate3D(PxSint32 port, PxSint32 maxFreq, PxSint32 maxStm, void* pWork, PxSint32 relSct,
                             PxSint32 maxTrack);
TK_ERR   TkAdxHandleDestroy(PxSint32 port);
PxBool   TkAdxHandleCheck(PxSint32 port);
PxSint32 TkAdxFreePortSearch();
// The loop start and length matter to an AIX player; an ADX player is just started in its looping
// or non-looping form.
PxBool   TkAdxPlayStartFile(PxSint32 port, const char* dir, const char* fname, PxBool loop, PxSint32 loopStart,
                            PxSint32 loopLength);
PxBool   TkAdxPlayStartAfs(PxSint32 port, PxSint32 partition, PxSint32 file, PxBool loop, PxSint32 loopStart,
                           PxSint32 loopLength);
// Memory playback needs an ADX player; TkAdxPort refuses it on a port made with tracks.
PxBool   TkAdxPlayStartMemory(PxSint32 port, const void* adx);
PxBool   TkAdxPlayStartMemoryIndex(PxSint32 port, const void* index, PxSint32 entry);
void     TkAdxPlayStop(PxSint32 port);
// TkAdxPort keeps one status numbering for both kinds of player and refreshes it in its per-frame
// Execute.
PxSint32 TkAdxStatusGet(PxSint32 port);
// TkAdxPort reduces player errors to 0, -1, -2 or -999 for anything else.
PxSint32 TkAdxErrorCodeGet(PxSint32 port);
void     TkAdxVolumeSet(PxSint32 port, PxFloat32 rate, PxSint32 trNo);
PxFloat32 TkAdxVolumeGet(PxSint32 port, PxSint32 trNo);
// In 0.1 dB and held to the kit's limits, not to the port's own volume range.
void     TkAdxVolumeDirectSet(PxSint32 port, PxSint32 volume, PxSint32 trNo);
PxSint32 TkAdxVolumeDirectGet(PxSint32 port, PxSint32 trNo);
void     TkAdxPanpotSet(PxSint32 port, PxFloat32 rate);
PxFloat32 TkAdxPanpotGet(PxSint32 port);
void     TkAdxPauseOn(PxSint32 port);
void     TkAdxPauseOff(PxSint32 port);
PxSint32 TkAdxPauseSwitchGet(PxSint32 port);
void     TkAdxSeamlessPlayStart(PxSint32 port);
void     TkAdxSeamlessPlayStop(PxSint32 port);
void     TkAdxSeamlessPlayReset(PxSint32 port);
void     TkAdxSeamlessPlayEntry(PxSint32 port, const char* fname);
void     TkAdxSeamlessPlayEntryAfs(PxSint32 port, PxSint32 partition, PxSint32 file);
void     TkAdxDecodeAhxAttach(PxSint32 port);
void     TkAdxDecodeAhxDetach(PxSint32 port);
void     TkAdxVolumeRange(PxSint32 port, PxSint16 loudest, PxSint16 quietest);
void     TkAdxVolumeRangeMax(PxSint32 port, PxSint16 volume);
void     TkAdxVolumeRangeMin(PxSint32 port, PxSint16 volume);
// With 0 or 1 frames the target is set at once, and stopAtEnd has no effect.
void     TkAdxAutoFadeStart(PxSint32 port, PxUint32 frames, PxFloat32 target, PxBool stopAtEnd, PxSint32 trNo);
void     TkAdxAutoFadeStop(PxSint32 port);
PxBool   TkAdxAutoFadeCheck(PxSint32 port);
// True while a fade that will stop the port is still running.
PxBool   TkAdxAutoStopCheck(PxSint32 port);
void     TkAdxLoopEnableSet(PxSint32 port, PxBool sw);
PxBool   TkAdxLoopEnableGet(PxSint32 port);
PxSint32 TkAdxLoopCountGet(PxSint32 port);
PxSint32 TkAdxPlaySampleGet(PxSint32 port);
PxSint32 TkAdxNumSampleGet(PxSint32 port);

TkAdxPort* _TkAdxPortGet(PxSint32 port);   // null for a bad port number
