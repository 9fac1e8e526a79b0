// ADX stream ports over the kit's stream players.
#include "TkAdxPort.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxNumber.h"
#include "Teskel.h"
#include "harw/PxAdxSystem.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Each port drives one player of the kit: a plain ADX stream, or an AIX player when it is created
// with tracks. HandleCreate sets up the work memory and the player, the start calls begin
// playback, and Execute, run once per frame, steps fades and refreshes the status. Without a
// player, calls do nothing, return a neutral value or print an error. Modes such as looping and
// fading are user status flags, so the loop switch has to be set before a start call that should
// loop.
TkAdxPort::TkAdxPort()
    : _tk_adxt(nullptr), _tk_aixp(nullptr), _tk_adx_status(0), _tk_pause_switch(0), _tk_file_name(nullptr),
      _tk_adx_work_addr(nullptr), _tk_adx_work_size(0), _tk_ahx_work_addr(nullptr), _tk_ahx_work_size(0),
      _tk_max_channel(2), _tk_max_stream(1), _tk_max_frequency(48000), _tk_max_track(0), _tk_last_error(0),
      _tk_volume_max(0), _tk_volume_min(0), _tk_fade_frame_max(0), _tk_fade_frame(0), _tk_fade_start_vol(0.0f),
      _tk_fade_end_vol(0.0f), _tk_fade_track(-1)
{
    if (const TkSystemWork* sd = TkSystemGetWork()) {
        _tk_volume_max = sd->adx_VolRangeMax;
        _tk_volume_min = sd->adx_VolRangeMin;
    }
}

TkAdxPort::~TkAdxPort()
{
    HandleDestroy();
    if (_tk_file_name) {
        PxHeapFree(_tk_file_name);
        _tk_file_name = nullptr;
    }
}

// ---- players ----------------------------------------------------------------------------------
PxUint32 TkAdxPort::CalcWorkSize(PxSint32 maxCh, PxSint32 maxStm, PxSint32 maxFreq, PxBool b3D, PxSint32 maxTrack)
{
    // Bytes per stream for n channels. The frequency drops to whole kHz first: 44100 counts as 44
    // and gives exactly 25000 for one channel.
    auto s = [maxFreq](PxSint32 n) { return PxSint64(maxFreq / 1000 * n) * 25000 / 44; };
    // Adds 2048 and rounds down to a multiple of it. Two channels, one stream at 48000: s is
    // 54545, twice that plus 2048 is 111138, and B is 110592.
    auto B = [&](PxSint32 n) { return (PxSint64(maxStm + 1) * s(n) + 2048) / 2048 * 2048; };
    PxSint64 size;
    // Continuing that example without tracks or 3D: 110592 + 2 * 16576 + 100 = 143844 bytes. With
    // tracks the per-track part is multiplied and 64 added once; 3D counts one channel whatever
    // maxCh says.
    if (maxTrack <= 0) size = b3D ? B(1) + 16676 : B(maxCh) + 16576 * PxSint64(maxCh) + 100;
    else if (!b3D) size = (B(maxCh) + 16576 * PxSint64(maxCh) + 36) * maxTrack + 64;
    else size = (B(1) + 16612) * maxTrack + 64;
    return PxUint32(size);
}

PxBool TkAdxPort::HandleCreate(PxSint32 maxCh, PxSint32 maxStm, PxSint32 maxFreq, void* pWork, PxSint32 relSct,
                               PxBool b3D, PxSint32 maxTrack)
{
    // Releases the old player and its memory first, so a port can be created again without a
    // separate destroy.
    HandleDestroy();
    const PxUint32 size = CalcWorkSize(maxCh, maxStm, maxFreq, b3D, maxTrack);
    void* work = pWork;
    // A buffer from the caller must hold at least CalcWorkSize bytes, because that size is passed
    // to the kit unchecked. It stays the caller's: the flag set below marks memory that
    // HandleDestroy has to free.
    if (!work) {
        work = PxHeapAlloc(size);
        if (!work) return PX_FALSE;
        SetUserStatus(TK_ADX_WORK_ALLOCATED);
    }
    _tk_adx_work_addr = work;
    _tk_adx_work_size = size;
    _tk_max_channel = maxCh;
    _tk_max_stream = maxStm;
    _tk_max_frequency = maxFreq;
    _tk_max_track = maxTrack;
    _tk_ahx_work_addr = nullptr;
    _tk_ahx_work_size = 0;
    // maxTrack decides the kind of player, and the other pointer stays null; later calls choose
    // their branch by that.
    if (maxTrack <= 0) {
        _tk_adxt = b3D ? ADXT_Create3D(work, PxSint32(size)) : ADXT_Create(maxCh, work, PxSint32(size));
    } else {
        _tk_aixp = b3D ? AIXP_Create3D(maxTrack, work, PxSint32(size)) : AIXP_Create(maxCh, maxTrack, work, PxSint32(size));
    }
    // Set or cleared explicitly, since HandleDestroy does not touch this flag.
    if (b3D) SetUserStatus(TK_ADX_3D);
    else ResetUserStatus(TK_ADX_3D);
    // Goes back to the system's range, dropping what VolumeRangeMax and VolumeRangeMin had set on
    // this port.
    if (const TkSystemWork* sd = TkSystemGetWork()) {
        _tk_volume_max = sd->adx_VolRangeMax;
        _tk_volume_min = sd->adx_VolRangeMin;
    }
    // Has to follow the creation of the player, since VolumeDirectSet returns early without one.
    VolumeDirectSet(_tk_volume_max, -1);
    if (_tk_adxt && relSct > 0) ADXT_SetReloadSct(_tk_adxt, relSct);
    SetUserStatus(TK_ADX_LOOP_ENABLE);
    return PX_TRUE;
}

void TkAdxPort::HandleDestroy()
{
    // AHX goes first because DecodeAhxDetach needs the ADX player. The players go before the work
    // memory they run in.
    DecodeAhxDetach();
    if (_tk_adxt) ADXT_Destroy(_tk_adxt);
    if (_tk_aixp) AIXP_Destroy(_tk_aixp);
    _tk_adxt = nullptr;
    _tk_aixp = nullptr;
    _tk_adx_status = 0;
    if (CheckUserStatus(TK_ADX_WORK_ALLOCATED)) {
        PxHeapFree(_tk_adx_work_addr);
        ResetUserStatus(TK_ADX_WORK_ALLOCATED);
    }
    _tk_adx_work_addr = nullptr;
    if (_tk_file_name) {
        PxHeapFree(_tk_file_name);
        _tk_file_name = nullptr;
    }
}

// ---- playing ----------------------------------------------------------------------------------
PxBool TkAdxPort::PlayStartFile(const char* dir, const char* fname, PxSint32 loopStart, PxSint32 loopLength)
{
    if (!_tk_adxt && !_tk_aixp) {
        PxErrorPrint("[Tk] ADX & AIX handle is not create.");
        return PX_FALSE;
    }
    // Open ADXF and ADXT files share one limit; at the limit the start is refused before the old
    // file name is given up.
    if (_PxAdxSystemGetCurrentNumberADXF() + _PxAdxSystemGetCurrentNumberADXT() >= PxAdxSystemGetMaxOpenFile()) {
        PxErrorPrint("[Tk] max open file over of ADX stream.");
        return PX_FALSE;
    }
    PxFileServer* server = PxFileServerGetCurrent();
    if (!server) {
        PxErrorPrint("File server does not exist.");
        return PX_FALSE;
    }
    if (_tk_file_name) {
        PxHeapFree(_tk_file_name);
        _tk_file_name = nullptr;
    }
    // The port owns the resulting name and frees it at the next file start or in HandleDestroy.
    if (server->SetFilename(&_tk_file_name, dir, fname) == -1) return PX_FALSE;
    const PxBool loop = CheckUserStatus(TK_ADX_LOOP_PLAY) ? PX_TRUE : PX_FALSE;
    if (_tk_adxt) {
        if (loop) ADXT_StartFnameLp(_tk_adxt, _tk_file_name);
        else ADXT_StartFname(_tk_adxt, _tk_file_name);
    } else {
        AIXP_StartFname(_tk_aixp, _tk_file_name, nullptr);
        if (loop) AIXP_SetLpInfo(_tk_aixp, loopStart, loopLength);
        // Set on each start, looped or not, so that the loop of an earlier play does not carry
        // over.
        AIXP_SetLpSw(_tk_aixp, loop ? 1 : 0);
    }
    return PX_TRUE;
}

// Plays by partition and file number, so it needs neither the file server nor a stored name.
PxBool TkAdxPort::PlayStartAfs(PxSint32 partition, PxSint32 file, PxSint32 loopStart, PxSint32 loopLength)
{
    if (!_tk_adxt && !_tk_aixp) {
        PxErrorPrint("[Tk] ADX & AIX handle is not create.");
        return PX_FALSE;
    }
    const PxBool loop = CheckUserStatus(TK_ADX_LOOP_PLAY) ? PX_TRUE : PX_FALSE;
    if (_tk_adxt) {
        if (loop) ADXT_StartAfsLp(_tk_adxt, partition, file);
        else ADXT_StartAfs(_tk_adxt, partition, file);
    } else {
        AIXP_StartAfs(_tk_aixp, partition, file);
        if (loop) AIXP_SetLpInfo(_tk_aixp, loopStart, loopLength);
        AIXP_SetLpSw(_tk_aixp, loop ? 1 : 0);
    }
    return PX_TRUE;
}

PxBool TkAdxPort::_adxOnly(const char* message) const
{
    if (_tk_adxt) return PX_TRUE;
    // Printed through "%s" so that a percent sign in the message is not taken as a format.
    PxErrorPrint("%s", message);
    return PX_FALSE;
}

PxBool TkAdxPort::PlayStartMemory(const void* adx)
{
    if (!_adxOnly("[Tk] ADX handle is not create.")) return PX_FALSE;
    ADXT_StartMem(_tk_adxt, adx);
    return PX_TRUE;
}

PxBool TkAdxPort::PlayStartMemoryIndex(const void* index, PxSint32 entry)
{
    if (!_adxOnly("[Tk] ADX handle is not create.")) return PX_FALSE;
    ADXT_StartMemIdx(_tk_adxt, index, entry);
    return PX_TRUE;
}

void TkAdxPort::PlayStop()
{
    if (_tk_adxt) ADXT_Stop(_tk_adxt);
    else if (_tk_aixp) AIXP_Stop(_tk_aixp);
    else return;
    // A fade left running would go on changing the volume of whatever plays next.
    FadeCancel();
}

// Reads errors first, then steps the fade, then takes the status, so a stop made by the fade comes
// before the status is read.
void TkAdxPort::Execute()
{
    if (!_tk_adxt && !_tk_aixp) return;
    if (_tk_adxt) {
        const PxSint32 code = ADXT_GetErrCode(_tk_adxt);
        if (code != 0) {
            // Codes -1 and -2 are kept, others become -999. An AIX player is not asked for an
            // error code.
            _tk_last_error = code == -2 ? -2 : code == -1 ? -1 : -999;
            SetUserStatus(TK_ADX_PLAYER_ERROR);
        } else {
            _tk_last_error = 0;
            ResetUserStatus(TK_ADX_PLAYER_ERROR);
        }
    }
    if (CheckUserStatus(TK_ADX_FADE)) {
        // Counted up before use, so the last step lands on the target: from 1.0 to 0.0 in 4 frames
        // the rates are 0.75, 0.5, 0.25 and 0.0, and the stop falls in the fourth.
        ++_tk_fade_frame;
        VolumeSet(_tk_fade_start_vol + (_tk_fade_end_vol - _tk_fade_start_vol) * PxFloat32(_tk_fade_frame) /
                                           PxFloat32(_tk_fade_frame_max),
                  _tk_fade_track);
        if (_tk_fade_frame >= _tk_fade_frame_max) {
            if (CheckUserStatus(TK_ADX_FADE_STOP)) PlayStop();
            ResetUserStatus(TK_ADX_FADE);
            _tk_fade_frame = 0;
        }
    }
    if (_tk_adxt) {
        _tk_adx_status = ADXT_GetStat(_tk_adxt);
    } else {
        // Translates AIX states to the ADX numbering, so AIX state 3 is stored as 5. A value
        // outside the table leaves the last status in place.
        static constexpr PxSint32 kAixStatus[] = {0, 2, 3, 5, 6};
        const PxSint32 s = AIXP_GetStat(_tk_aixp);
        if (s >= 0 && s < PxSint32(std::size(kAixStatus))) _tk_adx_status = kAixStatus[s];
    }
}

// ---- volume -----------------------------------------------------------------------------------
void TkAdxPort::VolumeDirectSet(PxSint32 volume, PxSint32 trNo)
{
    if (!_tk_adxt && !_tk_aixp) return;
    // Held to the kit's limits, so +100 becomes 0; the port's own range plays no part. An ADX
    // player ignores trNo.
    const PxSint32 v = std::clamp<PxSint32>(PxSint16(volume), TK_ADX_VOLUME_MIN, 0);
    if (_tk_adxt) ADXT_SetOutVol(_tk_adxt, v);
    else if (trNo >= 0) AIXP_SetTrackVol(_tk_aixp, trNo, v);
    else AIXP_SetOutVol(_tk_aixp, v);
}

void TkAdxPort::VolumeSet(PxFloat32 rate, PxSint32 trNo)
{
    if (!_tk_adxt && !_tk_aixp) return;
    // std::clamp would let a NaN through, and converting it to an integer below would be
    // undefined.
    if (std::isnan(rate)) rate = 0.0f;   // silence
    const PxFloat32 a = 1.0f - std::clamp(rate, 0.0f, 1.0f);
    PxSint32 v;
    // Rate 0 goes to the kit's lowest volume, not just to the quiet end of the port's range.
    if (rate == 0.0f) {
        v = TK_ADX_VOLUME_MIN;
    } else {
        const PxFloat32 max = _tk_volume_max;
        const PxFloat32 min = _tk_volume_min;
        // Attenuation grows with the square of the distance from full rate. With a range of 0 to
        // -600, rate 0.5 gives -600 * 0.25 = -150, or -15.0 dB.
        v = PxSint32(max + (min - max) * a * a);
    }
    if (_tk_adxt) ADXT_SetOutVol(_tk_adxt, v);
    else if (trNo >= 0) AIXP_SetTrackVol(_tk_aixp, trNo, v);
    else AIXP_SetOutVol(_tk_aixp, v);
}

PxSint32 TkAdxPort::VolumeDirectGet(PxSint32 trNo) const
{
    if (_tk_adxt) return PxSint16(ADXT_GetOutVol(_tk_adxt));
    if (_tk_aixp) return trNo >= 0 ? AIXP_GetTrackVol(_tk_aixp, trNo) : AIXP_GetOutVol(_tk_aixp);
    // Without a player the port reads as silent, which VolumeGet turns into rate 0.
    return TK_ADX_VOLUME_MIN;
}

// A volume set directly past the port's range reads as the nearer end of
// the curve, so the rate stays within 0 .. 1 (and a fade starts from it).
PxFloat32 TkAdxPort::VolumeGet(PxSint32 trNo) const
{
    const PxSint32 d = VolumeDirectGet(trNo);
    if (d == TK_ADX_VOLUME_MIN) return 0.0f;
    // These two tests also keep the division below from a zero divisor: when both bounds are
    // equal, one of them has already returned.
    if (d >= _tk_volume_max) return 1.0f;
    if (d <= _tk_volume_min) return 0.0f;
    const PxFloat32 max = _tk_volume_max;
    const PxFloat32 min = _tk_volume_min;
    // Inverse of the curve in VolumeSet: with a range of 0 to -600, -150 gives 1 - sqrt(0.25) =
    // 0.5.
    return 1.0f - std::sqrt((PxFloat32(d) - max) / (min - max));
}

// The range setters look at the bound they replace; the new bound is held
// to the kit's volume range.
void TkAdxPort::VolumeRangeMax(PxSint16 volume)
{
    if (_tk_volume_max >= TK_ADX_VOLUME_MIN && _tk_volume_max <= 0) {
        _tk_volume_max = PxSint16(std::clamp<PxSint32>(volume, TK_ADX_VOLUME_MIN, 0));
    }
}

// Like the upper bound, this affects how later rates are mapped; the volume already sent to the
// player does not change.
void TkAdxPort::VolumeRangeMin(PxSint16 volume)
{
    if (_tk_volume_min >= TK_ADX_VOLUME_MIN && _tk_volume_min <= 0) {
        _tk_volume_min = PxSint16(std::clamp<PxSint32>(volume, TK_ADX_VOLUME_MIN, 0));
    }
}

// ---- pan --------------------------------------------------------------------------------------
void TkAdxPort::PanpotDirectSet(PxSint32 pan)
{
    if (!_adxOnly("[Tk] ADX handle is not create.")) return;
    // A stereo player keeps its channels where they are: both on -128.
    if (_tk_max_channel == 2) {
        ADXT_SetOutPan(_tk_adxt, 0, -128);
        ADXT_SetOutPan(_tk_adxt, 1, -128);
    } else {
        ADXT_SetOutPan(_tk_adxt, 0, pan);
    }
}

// A rate that is no number pans to the middle.
void TkAdxPort::PanpotSet(PxFloat32 rate)
{
    // Rates of -1 to 1 become pan values of -15 to 15.
    PanpotDirectSet(PxSatCast<PxSint32>(PxClampFinite(rate, -1.0f, 1.0f, 0.0f) * 15.0f));
}

PxSint32 TkAdxPort::PanpotDirectGet() const
{
    if (!_adxOnly("[Tk] ADX handle is not create.")) return 0;
    return _tk_max_channel == 2 ? 0 : ADXT_GetOutPan(_tk_adxt, 0);
}

// Pan values of -15, 0 and 15 read as 0.0, 0.5 and 1.0. A stereo player, or a port without an ADX
// player, reads as 0.5.
PxFloat32 TkAdxPort::PanpotGet() const { return PxFloat32(PanpotDirectGet() + 15) / 30.0f; }

void TkAdxPort::PanpotSet3D(PxFloat32)
{
    if (!_tk_adxt || !CheckUserStatus(TK_ADX_3D)) PxErrorPrint("[Tk] ADX handle is not create, or not 3D handle.");
}

void TkAdxPort::PanpotDirectSet3D(PxSint32)
{
    if (!_tk_adxt || !CheckUserStatus(TK_ADX_3D)) PxErrorPrint("[Tk] ADX handle is not create, or not 3D handle.");
}

// ---- fades, pause, loops ----------------------------------------------------------------------------
void TkAdxPort::AutoFadeStart(PxUint32 frames, PxFloat32 target, PxBool stopAtEnd, PxSint32 trNo)
{
    // One frame or none needs no fade, and a frame count of 0 would be a divisor in Execute.
    // Cancelling first keeps a running fade from overwriting the new volume.
    if (frames <= 1) {
        FadeCancel();
        VolumeSet(target, trNo);
        return;
    }
    // Written for each fade, so the choice made for an earlier one does not remain.
    if (stopAtEnd) SetUserStatus(TK_ADX_FADE_STOP);
    else ResetUserStatus(TK_ADX_FADE_STOP);
    _tk_fade_frame = 0;
    _tk_fade_frame_max = frames;
    // Starts from the volume in force now, so a port fade begun during another continues without a
    // jump.
    _tk_fade_start_vol = VolumeGet(-1);
    _tk_fade_end_vol = target;
    _tk_fade_track = trNo;
    SetUserStatus(TK_ADX_FADE);
    if (_tk_fade_end_vol > _tk_fade_start_vol) SetUserStatus(TK_ADX_FADE_RISE);
    else ResetUserStatus(TK_ADX_FADE_RISE);
}

PxBool TkAdxPort::AutoStopCheck() const
{
    // Both flags are tested because Execute itself clears TK_ADX_FADE alone when a fade ends.
    return CheckUserStatus(TK_ADX_FADE) && CheckUserStatus(TK_ADX_FADE_STOP) ? PX_TRUE : PX_FALSE;
}

// Execute does not look at the pause, so a fade goes on counting frames while the sound is paused.
void TkAdxPort::PauseOn()
{
    _tk_pause_switch = 1;
    if (_tk_adxt) ADXT_Pause(_tk_adxt, 1);
    else if (_tk_aixp) AIXP_Pause(_tk_aixp, 1);
}

void TkAdxPort::PauseOff()
{
    _tk_pause_switch = 0;
    if (_tk_adxt) ADXT_Pause(_tk_adxt, 0);
    else if (_tk_aixp) AIXP_Pause(_tk_aixp, 0);
}

// Changes just the flag that the next start call reads; a sound already playing is not affected.
void TkAdxPort::LoopSwitchSet(PxBool loop)
{
    if (loop) SetUserStatus(TK_ADX_LOOP_PLAY);
    else ResetUserStatus(TK_ADX_LOOP_PLAY);
}

void TkAdxPort::LoopEnableSet(PxBool sw)
{
    if (sw) SetUserStatus(TK_ADX_LOOP_ENABLE);
    else ResetUserStatus(TK_ADX_LOOP_ENABLE);
    // Unlike LoopSwitchSet, this reaches a playing ADX stream at once.
    if (_tk_adxt) ADXT_SetLpFlg(_tk_adxt, sw ? 1 : 0);
}

PxSint32 TkAdxPort::LoopCountGet() const { return _tk_adxt ? ADXT_GetLpCnt(_tk_adxt) : 0; }

PxSint32 TkAdxPort::PlaySampleGet() const
{
    if (!_tk_adxt) return 0;
    PxSint32 ncount = 0, tscale = 0;
    ADXT_GetTime(_tk_adxt, &ncount, &tscale);
    // The position in samples; the time scale that would turn it into seconds is dropped.
    return ncount;
}

PxSint32 TkAdxPort::NumSampleGet() const
{
    // Asks the player for its present status, not the copy Execute stored, and answers 0 until
    // that status is above 1.
    return _tk_adxt && ADXT_GetStat(_tk_adxt) > 1 ? ADXT_GetNumSmpl(_tk_adxt) : 0;
}

// ---- seamless lists and AHX --------------------------------------------------------------------------
void TkAdxPort::SeamlessPlayStart()
{
    if (!_tk_adxt) return;
    // The loop mode is handed over before the start, from the flag LoopSwitchSet keeps.
    ADXT_SetSeamlessLp(_tk_adxt, CheckUserStatus(TK_ADX_LOOP_PLAY) ? 1 : 0);
    ADXT_StartSeamless(_tk_adxt);
}

void TkAdxPort::SeamlessPlayStop()
{
    if (_tk_adxt) ADXT_ReleaseSeamless(_tk_adxt);
}

void TkAdxPort::SeamlessPlayReset()
{
    // The list is cleared just when the stored status is 0 or 5. That status comes from the last
    // Execute, so a stop made since then is not seen yet.
    if (_tk_adxt && (_tk_adx_status == 0 || _tk_adx_status == 5)) ADXT_ResetEntry(_tk_adxt);
}

void TkAdxPort::SeamlessPlayEntry(const char* fname)
{
    if (_tk_adxt && fname) ADXT_EntryFname(_tk_adxt, fname);
}

void TkAdxPort::SeamlessPlayEntryAfs(PxSint32 partition, PxSint32 file)
{
    if (_tk_adxt) ADXT_EntryAfs(_tk_adxt, partition, file);
}

void TkAdxPort::DecodeAhxAttach()
{
    // A second attach does nothing, so the first work area is not lost. If the allocation fails,
    // the address stays null and a later call can try again.
    if (!_tk_adxt || _tk_ahx_work_addr) return;
    _tk_ahx_work_addr = PxHeapAlloc(TK_ADX_AHX_WORK_SIZE);
    if (!_tk_ahx_work_addr) return;
    _tk_ahx_work_size = TK_ADX_AHX_WORK_SIZE;
    ADXT_AttachAhx(_tk_adxt, _tk_ahx_work_addr, TK_ADX_AHX_WORK_SIZE);
}

void TkAdxPort::DecodeAhxDetach()
{
    if (!_tk_adxt || !_tk_ahx_work_addr) return;
    // The decoder has to let go of its work memory before it is freed.
    ADXT_DetachAhx(_tk_adxt);
    PxHeapFree(_tk_ahx_work_addr);
    _tk_ahx_work_addr = nullptr;
    _tk_ahx_work_size = 0;
}
