// One ADX stream port: an ADX (or multi-track AIX) player of the kit with
// its work area, volume on a squared curve in 0.1 dB, pan, automatic fades,
// loops, pause, seamless lists and the status the sound manager polls.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

#include "KitStream.h"

// User status bits of a port.
enum : PxUint16 {
    // These values are single bits, kept together in one status word, so a new flag needs the next
    // unused power of two. 0x80 is the highest taken here and the PxUint16 type leaves room above
    // it.
    TK_ADX_WORK_ALLOCATED = 0x1,
    TK_ADX_PLAYER_ERROR   = 0x2,
    TK_ADX_LOOP_PLAY      = 0x4,    // the next start loops
    TK_ADX_FADE           = 0x8,
    TK_ADX_FADE_RISE      = 0x10,
    TK_ADX_FADE_STOP      = 0x20,   // stop when the fade ends
    TK_ADX_3D             = 0x40,
    TK_ADX_LOOP_ENABLE    = 0x80,
};

// TkAdxVolumeDirectGet also returns this value for a port that does not exist, so a missing port
// reads as silent.
constexpr PxSint32 TK_ADX_VOLUME_MIN = -960;   // -96.0 dB
constexpr PxSint32 TK_ADX_AHX_WORK_SIZE = 8192;

// A port lives in the system's port table and is reached from outside through the TkAdx functions.
// Creating the object makes no player: HandleCreate does that, and HandleCheck tells the two
// states apart.
class TkAdxPort : public PxBase {
public:
    TkAdxPort();
    ~TkAdxPort() override;
    // A copy would hold the same player handles and work pointers as the original, so two
    // destructors would deal with one player.
    TkAdxPort(const TkAdxPort&) = delete;
    TkAdxPort& operator=(const TkAdxPort&) = delete;

    // Bytes of work a player of this shape asks for.
    static PxUint32 CalcWorkSize(PxSint32 maxCh, PxSint32 maxStm, PxSint32 maxFreq, PxBool b3D, PxSint32 maxTrack);

    // The stream count comes before the frequency here, while the C function TkAdxHandleCreate
    // takes the frequency first. Its 3D twin passes one channel and sets b3D.
    PxBool HandleCreate(PxSint32 maxCh, PxSint32 maxStm, PxSint32 maxFreq, void* pWork, PxSint32 relSct, PxBool b3D,
                        PxSint32 maxTrack);
    void   HandleDestroy();
    // Only _tk_adxt decides whether the port is taken. TkAdxFreePortSearch offers the port again
    // as soon as this is null.
    PxBool HandleCheck() const { return _tk_adxt != nullptr; }

    // The C interface cancels a running fade and sets the loop switch before it calls this, so
    // both belong to the new sound.
    PxBool PlayStartFile(const char* dir, const char* fname, PxSint32 loopStart, PxSint32 loopLength);
    PxBool PlayStartAfs(PxSint32 partition, PxSint32 file, PxSint32 loopStart, PxSint32 loopLength);
    PxBool PlayStartMemory(const void* adx);
    PxBool PlayStartMemoryIndex(const void* index, PxSint32 entry);
    void   PlayStop();
    // TkServerExecute calls this once for each port on each service call.
    void   Execute();

    void      VolumeSet(PxFloat32 rate, PxSint32 trNo);
    PxFloat32 VolumeGet(PxSint32 trNo) const;
    void      VolumeDirectSet(PxSint32 volume, PxSint32 trNo);
    PxSint32  VolumeDirectGet(PxSint32 trNo) const;
    void      VolumeRangeMax(PxSint16 volume);
    void      VolumeRangeMin(PxSint16 volume);

    void      PanpotSet(PxFloat32 rate);
    void      PanpotDirectSet(PxSint32 pan);
    PxSint32  PanpotDirectGet() const;
    PxFloat32 PanpotGet() const;
    void      PanpotSet3D(PxFloat32 rate);
    void      PanpotDirectSet3D(PxSint32 pan);

    void      AutoFadeStart(PxUint32 frames, PxFloat32 target, PxBool stopAtEnd, PxSint32 trNo);
    // Clears only the running bit. The rise and stop bits stay as they were, and the volume is not
    // touched here.
    void      AutoFadeStop() { ResetUserStatus(TK_ADX_FADE); }
    PxBool    AutoFadeCheck() const { return CheckUserStatus(TK_ADX_FADE) ? PX_TRUE : PX_FALSE; }
    PxBool    AutoStopCheck() const;

    void      PauseOn();
    void      PauseOff();
    PxSint32  PauseSwitchGet() const { return _tk_pause_switch; }
    void      LoopSwitchSet(PxBool loop);
    void      LoopEnableSet(PxBool sw);
    PxBool    LoopEnableGet() const { return CheckUserStatus(TK_ADX_LOOP_ENABLE) ? PX_TRUE : PX_FALSE; }
    PxSint32  LoopCountGet() const;
    PxSint32  PlaySampleGet() const;
    PxSint32  NumSampleGet() const;

    void SeamlessPlayStart();
    void SeamlessPlayStop();
    void SeamlessPlayReset();
    void SeamlessPlayEntry(const char* fname);
    void SeamlessPlayEntryAfs(PxSint32 partition, PxSint32 file);
    void DecodeAhxAttach();
    void DecodeAhxDetach();

    // Returns the stored status without asking the kit.
    PxSint32 StatusGet() const { return _tk_adx_status; }
    PxSint32 ErrorCodeGet() const { return _tk_last_error; }
    // Same effect as AutoFadeStop. The start functions call it so that a fade left from the last
    // sound cannot act on the next.
    void     FadeCancel() { ResetUserStatus(TK_ADX_FADE); }

    // For tests and diagnostics.
    ADXT GetAdxt() const { return _tk_adxt; }
    AIXP GetAixp() const { return _tk_aixp; }
    // Hands out the port's own pointer, not a copy.
    const char* GetFileName() const { return _tk_file_name; }
    PxSint16 GetVolumeMax() const { return _tk_volume_max; }
    PxSint16 GetVolumeMin() const { return _tk_volume_min; }

private:
    PxBool _adxOnly(const char* message) const;

    ADXT      _tk_adxt;
    AIXP      _tk_aixp;
    PxSint32  _tk_adx_status;
    PxSint32  _tk_pause_switch;
    char*     _tk_file_name;
    void*     _tk_adx_work_addr;
    PxUint32  _tk_adx_work_size;
    void*     _tk_ahx_work_addr;
    PxUint32  _tk_ahx_work_size;
    PxSint32  _tk_max_channel;
    PxSint32  _tk_max_stream;
    PxSint32  _tk_max_frequency;
    PxSint32  _tk_max_track;
    PxSint32  _tk_last_error;
    PxSint16  _tk_volume_max;
    PxSint16  _tk_volume_min;
    PxUint32  _tk_fade_frame_max;
    PxUint32  _tk_fade_frame;
    PxFloat32 _tk_fade_start_vol;
    PxFloat32 _tk_fade_end_vol;
    PxSint32  _tk_fade_track;
};
