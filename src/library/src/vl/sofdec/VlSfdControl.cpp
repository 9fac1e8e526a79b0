// Movie control: files, analysis, create record, work, handle, playback and
// the per-frame step. Debug dumps are in VlSfdControl_info.cpp.
#include "sofdec/VlSfdControl.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxMemory.h"
#include "harw/PxAfsManager.h"

#include <algorithm>
#include <cstring>

#if PX_DEBUG
// Plays one movie or a seamless list of them through the kit, optionally after analysing the first
// one's header. Movies are registered into a linked list, an analysis may then run, and
// PlayStart() builds the create record, work, textures, handle and sound work in that order before
// starting. Main() must be called every frame: it advances the analysis, watches the kit's play
// state and passes decoded frames to _setupFrame(). Busy is shared, covering both a running
// analysis and the wait for the first frame, while Run covers playback itself. Registration,
// analysis and PlayStart() are refused during Run.
#define VLSFD_CONTROL_TRAP() _pxErrorTrapStop("vl_sofdec_control", __LINE__)
#else
// In release a trap vanishes and execution carries on, so the code after each trap has to cope
// with the case by itself.
#define VLSFD_CONTROL_TRAP() ((void)0)
#endif

namespace {

char* CopyString(const char* s)
{
    // The count includes the terminator, so "abc" takes 4 bytes. The string must not be null; the
    // result belongs to the caller and is null when the heap is full.
    const size_t n = strlen(s) + 1;
    auto* out = static_cast<char*>(PxHeapAlloc(n));
    if (out) memcpy(out, s, n);
    return out;
}

void FreeString(char* s)
{
    if (s) PxHeapFree(s);
}

// Channels are unsigned: one past the int range is no channel either.
bool ChannelExists(PxUint32 ch, PxSint32 count) { return count > 0 && ch < PxUint32(count); }

}  // namespace

VlSfdControl::VlSfdControl()
    : vl_file(nullptr), vl_sound_type(VLSFD_SND_TYPE_ADX), vl_sound_work(nullptr), vl_analyze(nullptr),
      vl_create_param{}, vl_handle(nullptr), vl_frame_info{}, vl_audio_ch(0), vl_video_ch(0), vl_cipher_key{}
{
    SetTag(PX_TAG('S', 'F', 'D', 'C'));
}

VlSfdControl::~VlSfdControl()
{
    // The analyser keeps pointers to the dir and fname strings of the first list entry, so it must
    // go before the list is freed.
    delete vl_analyze;
    vl_analyze = nullptr;
    // The most derived part has released the work already; what is left
    // cannot go back through a work part that no longer exists.
    _releaseSofdecResource(PX_FALSE);
    while (vl_file) {
        // The link is read before the node holding it is freed. Archive managers and memory data
        // are borrowed and are not released here.
        _fileInfo* next = vl_file->next;
        FreeString(vl_file->dir);
        FreeString(vl_file->fname);
        FreeString(vl_file->fpath);
        PxHeapFree(vl_file);
        vl_file = next;
    }
}

// ---- files -------------------------------------------------------------------------------------
PxBool VlSfdControl::_append(_fileInfo* info)
{
    // Walking the address of each link lets an empty list and a filled one share the same code.
    // Adding at the tail keeps registration order, which is the play order of a seamless list and
    // decides which movie is analysed.
    _fileInfo** at = &vl_file;
    while (*at) at = &(*at)->next;
    *at = info;
    return PX_TRUE;
}

PxUint32 VlSfdControl::_fileCount() const
{
    PxUint32 n = 0;
    for (const _fileInfo* f = vl_file; f; f = f->next) ++n;
    return n;
}

PxBool VlSfdControl::RegistMovie(const char* dir, const char* fname)
{
    // The list must not change during playback, because _startSingle(), _startSeamless() and
    // ReleaseLoop() depend on its contents and length.
    if (CheckError() || CheckRun() || !fname) return PX_FALSE;
    auto* info = static_cast<_fileInfo*>(PxHeapAlloc(sizeof(_fileInfo)));
    if (!info) return PX_FALSE;
    *info = _fileInfo{};
    info->mode = VLSFD_ACSTYPE_FILE;
    info->fid = -1;
    info->dir = CopyString(dir ? dir : "");
    info->fname = CopyString(fname);
    PxSint32 device = -1;
    // fpath receives an allocated path that the entry owns from here on. It stays null if either
    // copy failed, so the test below catches both kinds of failure.
    if (info->dir && info->fname) device = PxFileServerCreateDirectName(&info->fpath, info->dir, info->fname);
    if (device == -1 || !info->fpath) {
        FreeString(info->dir);
        FreeString(info->fname);
        FreeString(info->fpath);
        PxHeapFree(info);
        // Failing to build the path puts the whole control into the error state, whereas a null
        // name or a failed entry allocation just returns PX_FALSE.
        SetError();
        return PX_FALSE;
    }
    return _append(info);
}

PxBool VlSfdControl::RegistMovie(PxAfsManager* ptman, PxSint32 fid)
{
    if (CheckError() || CheckRun() || !ptman) return PX_FALSE;
    auto* info = static_cast<_fileInfo*>(PxHeapAlloc(sizeof(_fileInfo)));
    if (!info) return PX_FALSE;
    *info = _fileInfo{};
    info->mode = VLSFD_ACSTYPE_AFS;
    // Only the pointer is kept, and GetId() is called on it at play time, so the manager has to
    // outlive the entry.
    info->ptman = ptman;
    info->fid = fid;
    return _append(info);
}

PxBool VlSfdControl::RegistMovie(const void* data, PxUint32 dsize)
{
    if (CheckError() || CheckRun() || !data || dsize == 0) return PX_FALSE;
    auto* info = static_cast<_fileInfo*>(PxHeapAlloc(sizeof(_fileInfo)));
    if (!info) return PX_FALSE;
    *info = _fileInfo{};
    info->mode = VLSFD_ACSTYPE_MEM;
    info->fid = -1;
    // The data is not copied; the caller must keep it alive through analysis and playback.
    info->data = data;
    info->dsize = dsize;
    return _append(info);
}

PxUint32 VlSfdControl::CalcAnalyzeBufferSize() const
{
    // All bits set means no movie is registered and must not be taken for a size. A memory movie
    // gives 0 because it is parsed where it lies.
    if (!vl_file) return 0xFFFFFFFFu;
    return vl_file->mode == VLSFD_ACSTYPE_MEM ? 0 : VlSfd_CalcAnalyzeBufferSize();
}

// ---- analysis ----------------------------------------------------------------------------------
PxBool VlSfdControl::_analyzeStart(int how, void* arg)
{
    // An existing analyser blocks a new analysis even when it has finished, since
    // _setHandleParam() still takes its result from it.
    if (CheckError() || CheckRun() || CheckBusy() || vl_analyze || !vl_file) return PX_FALSE;
    switch (vl_file->mode) {
    case VLSFD_ACSTYPE_FILE: vl_analyze = new VlSfdAnalyze(vl_file->dir, vl_file->fname); break;
    case VLSFD_ACSTYPE_AFS: vl_analyze = new VlSfdAnalyze(vl_file->ptman, vl_file->fid); break;
    default: vl_analyze = new VlSfdAnalyze(vl_file->data, vl_file->dsize); break;
    }
    // A memory movie shorter than 20480 bytes ends here: registration accepts it, but the analyser
    // refuses it.
    if (vl_analyze->CheckError()) {
        delete vl_analyze;
        vl_analyze = nullptr;
        return PX_FALSE;
    }
    vl_analyze->SetCipherKeycode(vl_cipher_key);
    PxBool ok = PX_TRUE;
    // Memory data is ready already, so arg is ignored for it. Otherwise how selects the overload:
    // 0 a heap, 1 the caller's buffer, anything else the default heap. The cast matters, as a
    // plain void* would be taken as the buffer itself.
    if (!vl_analyze->CheckReady()) {
        if (how == 0) ok = vl_analyze->SetBuffer(static_cast<PxHeap*>(arg));
        else if (how == 1) ok = vl_analyze->SetBuffer(arg);
        else ok = vl_analyze->SetBuffer();
    }
    if (ok) ok = vl_analyze->Start();
    if (!ok) {
        delete vl_analyze;
        vl_analyze = nullptr;
        return PX_FALSE;
    }
    // Main() clears this once the analyser finishes. A memory movie is parsed by now but still
    // stays busy until the next Main(), and PlayStart() is refused until then.
    SetBusy();
    return PX_TRUE;
}

PxBool VlSfdControl::AnalyzeDataStart(PxHeap* heap) { return heap ? _analyzeStart(0, heap) : PX_FALSE; }
PxBool VlSfdControl::AnalyzeDataStart(void* buffer) { return buffer ? _analyzeStart(1, buffer) : PX_FALSE; }
PxBool VlSfdControl::AnalyzeDataStart() { return _analyzeStart(2, nullptr); }

// ---- create record, work and handle ---------------------------------------------------------------
PxBool VlSfdControl::_setHandleParam(const VlSfdParam* param)
{
    // The record is built in a local and stored only on success, so a failure leaves the old one
    // intact. Storing it sets work to null, so any block held by the old record must be freed or
    // saved beforehand.
    MwsfdCrePrm r{};
    r.compo_mode = param->compo;
    r.max_bps = PxSint32(param->bps);
    r.nfrm_pool_wk = PxSint32(param->pool);
    r.max_stm = PxSint32(param->stm);
    r.buffmt = param->buffmt;
    if (vl_analyze) {
        // Get() returns null until the header is parsed, so playback cannot be set up from an
        // unfinished analysis.
        const MwsfdHdrInf* hdr = vl_analyze->Get();
        if (!hdr) {
            VLSFD_CONTROL_TRAP();
            return PX_FALSE;
        }
        // With an analysis present the header decides type and size, and the caller's ftype, h and
        // v are ignored.
        r.ftype = hdr->ftype;
        r.max_width = hdr->width;
        r.max_height = hdr->height;
    } else {
        r.ftype = param->ftype;
        r.max_width = PxSint32(param->h);
        r.max_height = PxSint32(param->v);
    }
    vl_create_param = r;
    return PX_TRUE;
}

PxUint32 VlSfdControl::CalcWorkSize(const VlSfdParam* param)
{
    if (CheckError() || !param) return 0xFFFFFFFFu;
    // Built aside: a record in use by a playing handle keeps its work.
    const MwsfdCrePrm held = vl_create_param;
    const PxBool ok = _setHandleParam(param);
    const MwsfdCrePrm built = vl_create_param;
    vl_create_param = held;
    if (!ok) return 0xFFFFFFFFu;
    // A negative result from the kit turns into a huge unsigned value; -1 becomes the same
    // 0xFFFFFFFF that reports failure above.
    return PxUint32(mwPlyCalcWorkCprmSfd(&built));
}

PxBool VlSfdControl::_allocWork()
{
    const PxSint32 size = mwPlyCalcWorkCprmSfd(&vl_create_param);
    if (size < 0) return PX_FALSE;
    // When the work part divides the memory, no block is taken here and work stays null;
    // _createHandle() then registers the allocation callbacks instead.
    if (!IsWorkDivide(PxUint32(size))) {
        if (vl_create_param.work) VLSFD_CONTROL_TRAP();
        vl_create_param.wksize = size;
        vl_create_param.work = AllocWork(PxUint32(size), 64);
        if (!vl_create_param.work) return PX_FALSE;
    }
    switch (vl_sound_type) {
    case VLSFD_SND_TYPE_ADX: break;
    case VLSFD_SND_TYPE_MULTI: {
        const PxSint32 n = mwPlyGetMultiChannelWorkSize();
        if (n > 0) {
            // Rounds up to a multiple of 64: 100 becomes 163 and is masked to 128, while 64 stays
            // 64. When the kit reports no size, nothing is allocated and _attachSoundWork() later
            // fails for this type.
            vl_sound_work = PxHeapAlign(size_t(n + 63) & ~size_t(63), 64);
            if (!vl_sound_work) return PX_FALSE;
        }
        break;
    }
    case VLSFD_SND_TYPE_AHX:
        PxErrorPrint("not support AHX on Harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    case VLSFD_SND_TYPE_DOLBY:
        PxErrorPrint("not support DOLBY on Harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    default: VLSFD_CONTROL_TRAP(); break;
    }
    return PX_TRUE;
}

void VlSfdControl::_freeWork(PxBool freeWork)
{
    if (vl_create_param.work) {
        // With freeWork false the block is only forgotten, as the destructor needs. The sound work
        // below comes straight from the heap rather than from AllocWork(), so it is freed either
        // way.
        if (freeWork) FreeWork(vl_create_param.work);
        vl_create_param.work = nullptr;
    }
    if (vl_sound_work) {
        PxHeapFree(vl_sound_work);
        vl_sound_work = nullptr;
    }
}

PxBool VlSfdControl::_createHandle()
{
    if (vl_handle) return PX_FALSE;
    // Must use the same size question as _allocWork(), so that a record without a block is matched
    // by the callbacks. They have to be registered before the handle is created.
    if (IsWorkDivide(PxUint32(mwPlyCalcWorkCprmSfd(&vl_create_param)))) {
#if PX_DEBUG
        VLSFD_CONTROL_TRAP();
#else
        // No single piece holds the work: the kit takes it through us piece by piece.
        mwPlySetMallocFn(&_usrMwsfdMalloc, &_usrMwsfdFree, this);
#endif
    }
    vl_handle = mwPlyCreateSofdec(&vl_create_param);
    return vl_handle ? PX_TRUE : PX_FALSE;
}

void VlSfdControl::_destroyHandle()
{
    if (!vl_handle) return;
    // Stopping first also detaches the sound work and clears Busy, Run, Finish and the loop bit,
    // so no playback state outlives the handle.
    PlayStop();
    mwPlyDestroy(vl_handle);
    vl_handle = nullptr;
}

PxBool VlSfdControl::_attachSoundWork()
{
    switch (vl_sound_type) {
    case VLSFD_SND_TYPE_ADX: return PX_TRUE;
    case VLSFD_SND_TYPE_MULTI:
        // The attached bit pairs each attach with one detach. A missing sound work, or one still
        // attached, makes PlayStart() fail.
        if (!vl_sound_work || CheckUserStatus(VLSFD_STATUS_SOUND_ATTACHED)) return PX_FALSE;
        mwPlyAttachMultiChannel(vl_handle, vl_sound_work, mwPlyGetMultiChannelWorkSize());
        SetUserStatus(VLSFD_STATUS_SOUND_ATTACHED);
        return PX_TRUE;
    case VLSFD_SND_TYPE_AHX:
        PxErrorPrint("Not Support AHX on harwick.");
        VLSFD_CONTROL_TRAP();
        return PX_TRUE;
    case VLSFD_SND_TYPE_DOLBY:
        PxErrorPrint("not support DOLBY on Harwick.");
        VLSFD_CONTROL_TRAP();
        return PX_TRUE;
    default: VLSFD_CONTROL_TRAP(); return PX_TRUE;
    }
}

void VlSfdControl::_detachSoundWork()
{
    switch (vl_sound_type) {
    case VLSFD_SND_TYPE_ADX: break;
    case VLSFD_SND_TYPE_MULTI:
        // PlayStop(), the end of play in Main() and the release path can all come here for the
        // same playback; the bit turns the later calls into no-ops.
        if (CheckUserStatus(VLSFD_STATUS_SOUND_ATTACHED)) {
            mwPlyDetachMultiChannel(vl_handle);
            ResetUserStatus(VLSFD_STATUS_SOUND_ATTACHED);
        }
        break;
    case VLSFD_SND_TYPE_AHX:
        PxErrorPrint("Not Support AHX on harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    case VLSFD_SND_TYPE_DOLBY:
        PxErrorPrint("not support DOLBY on Harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    default: VLSFD_CONTROL_TRAP(); break;
    }
}

void VlSfdControl::_releaseSofdecResource(PxBool freeWork)
{
    // The order is fixed: the kit must let go of the sound work, then the handle must be gone,
    // before the memory beneath them is freed.
    if (vl_handle) _detachSoundWork();
    _destroyHandle();
    _freeWork(freeWork);
}

void VlSfdControl::DestorySofdecResource() { _releaseSofdecResource(PX_TRUE); }

void* VlSfdControl::_usrMwsfdMalloc(void* object, PxUint32 size)
{
    // object is the control passed to mwPlySetMallocFn(). Without it there is nothing to allocate
    // from, so null is returned; a zero size is reported but still forwarded.
    if (!object || size == 0) {
        PxErrorPrint("[vlsfd]err: illegal function call.");
#if PX_DEBUG
        VLSFD_CONTROL_TRAP();
#endif
        if (!object) return nullptr;
    }
    return static_cast<VlSfdControl*>(object)->AllocWork(size, 64);
}

void VlSfdControl::_usrMwsfdFree(void* object, void* ptr)
{
    if (!object || !ptr) {
        PxErrorPrint("[vlsfd]err: illegal function call.");
#if PX_DEBUG
        VLSFD_CONTROL_TRAP();
#endif
        if (!object) return;
    }
    static_cast<VlSfdControl*>(object)->FreeWork(ptr);
}

// ---- playback ------------------------------------------------------------------------------------
PxBool VlSfdControl::_startSingle()
{
    const PxBool loop = CheckUserStatus(VLSFD_STATUS_LOOP) ? PX_TRUE : PX_FALSE;
    switch (vl_file->mode) {
    case VLSFD_ACSTYPE_FILE:
        // fpath is the path built at registration, not the caller's dir and fname.
        if (loop) mwPlyStartFnameLp(vl_handle, vl_file->fpath);
        else mwPlyStartFname(vl_handle, vl_file->fpath);
        return PX_TRUE;
    case VLSFD_ACSTYPE_AFS:
        if (loop) mwPlyStartAfsLp(vl_handle, vl_file->ptman->GetId(), vl_file->fid);
        else mwPlyStartAfs(vl_handle, vl_file->ptman->GetId(), vl_file->fid);
        return PX_TRUE;
    case VLSFD_ACSTYPE_MEM:
        // The loop flag is not consulted for memory data.
        mwPlyStartMem(vl_handle, vl_file->data, PxSint32(vl_file->dsize));
        return PX_TRUE;
    default: return PX_FALSE;
    }
}

PxBool VlSfdControl::_startSeamless()
{
    for (const _fileInfo* f = vl_file; f; f = f->next) {
        if (f->mode == VLSFD_ACSTYPE_FILE) mwPlyEntryFname(vl_handle, f->fpath);
        else if (f->mode == VLSFD_ACSTYPE_AFS) mwPlyEntryAfs(vl_handle, f->ptman->GetId(), f->fid);
        else VLSFD_CONTROL_TRAP();   // memory data cannot join a list; skipped in release
    }
    // Entries and the loop setting both go in before the start call, which takes no list or loop
    // argument of its own.
    mwPlySetSeamlessLp(vl_handle, CheckUserStatus(VLSFD_STATUS_LOOP) ? 1 : 0);
    mwPlyStartSeamless(vl_handle);
    return PX_TRUE;
}

PxBool VlSfdControl::PlayStart(const VlSfdParam* param, PxBool loop)
{
    if (CheckError() || CheckRun() || CheckBusy() || !param || !vl_file) return PX_FALSE;
    // Everything left from an earlier playback is torn down here, handle before textures and work.
    // This also clears up after a PlayStart() that failed halfway.
    if (vl_handle) _detachSoundWork();
    _destroyHandle();
    DestroyTexture();
    _freeWork(PX_TRUE);
    ResetReady();
    ResetFinish();
    ResetUserStatus(VLSFD_STATUS_LOOP);
    if (!_setHandleParam(param)) return PX_FALSE;
    // Changed only after the old handle is gone, because detaching above switches on the type that
    // was attached.
    vl_sound_type = param->sndfmt;
    // Evaluation stops at the first failure, and each step relies on the earlier ones: the handle
    // needs the work, and attaching needs both the handle and the sound work.
    if (!_allocWork() || !CreateTexture() || !_createHandle() || !_attachSoundWork()) return PX_FALSE;
    // An empty bufadr tells _updateFrame() that no frame is held yet, so the first one is fetched
    // without waiting for a successor.
    vl_frame_info = MwsfdFrmObj{};
    switch (vl_sound_type) {
    case VLSFD_SND_TYPE_ADX:
        // Applies a channel chosen before this handle existed; SetAudioCh() remembers it in
        // vl_audio_ch.
        mwPlySetAudioCh(vl_handle, PxSint32(vl_audio_ch));
        break;
    case VLSFD_SND_TYPE_MULTI: break;
    case VLSFD_SND_TYPE_AHX:
        PxErrorPrint("Not Support AHX on harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    case VLSFD_SND_TYPE_DOLBY:
        PxErrorPrint("not support DOLBY on Harwick.");
        VLSFD_CONTROL_TRAP();
        break;
    default: VLSFD_CONTROL_TRAP(); break;
    }
    mwPlySetVideoCh(vl_handle, PxSint32(vl_video_ch));
    // Must precede the start, since both start functions read the bit.
    if (loop) SetUserStatus(VLSFD_STATUS_LOOP);
    const PxBool started = vl_file->next ? _startSeamless() : _startSingle();
    if (!started) return PX_FALSE;
    // Busy lasts until the first frame has been set up, Run until playback ends or is stopped.
    SetBusy();
    SetRun();
    return PX_TRUE;
}

void VlSfdControl::PlayStop()
{
    if (!vl_handle) return;
    const PxSint32 stat = mwPlyGetStat(vl_handle);
    // The kit is told to stop only while preparing or playing; the cleanup below runs in every
    // state. The handle itself is kept.
    if (stat == MWE_PLY_STAT_PREP || stat == MWE_PLY_STAT_PLAYING) mwPlyStop(vl_handle);
    _detachSoundWork();
    ResetBusy();
    ResetRun();
    ResetFinish();
    ResetUserStatus(VLSFD_STATUS_LOOP);
}

void VlSfdControl::ReleaseLoop()
{
    if (!CheckUserStatus(VLSFD_STATUS_LOOP) || !vl_handle) return;
    const PxSint32 stat = mwPlyGetStat(vl_handle);
    if (stat != MWE_PLY_STAT_PREP && stat != MWE_PLY_STAT_PLAYING) return;
    // The same test as in PlayStart() picks the release call that matches the start call. It holds
    // because the list cannot change during Run.
    if (vl_file && vl_file->next) mwPlyReleaseSeamless(vl_handle);
    else mwPlyReleaseLp(vl_handle);
    ResetUserStatus(VLSFD_STATUS_LOOP);
}

void VlSfdControl::SetPause(PxBool on)
{
    if (vl_handle) mwPlyPause(vl_handle, on ? 1 : 0);
}

PxBool VlSfdControl::IsPause() const { return vl_handle ? PxBool(mwPlyIsPause(vl_handle) != 0) : PX_FALSE; }

void VlSfdControl::SetVolume(PxSint32 volume)
{
    // Zero is the loudest value passed on, so 50 becomes 0. Without a handle the value is dropped,
    // not kept for the next playback.
    if (vl_handle) mwPlySetOutVol(vl_handle, std::clamp(volume, VLSFD_VOLUME_MIN, 0));
}

PxSint32 VlSfdControl::GetVolume() const { return vl_handle ? mwPlyGetOutVol(vl_handle) : 0; }

void VlSfdControl::SetLumiParam(PxSint32 in, PxSint32 out, VlSfd_LumiKey key)
{
    if (!vl_handle || vl_create_param.compo_mode != VLSFD_COMPO_ALPHLUMI) return;
    // Both levels are limited to 0..255: 300 becomes 255 and -5 becomes 0.
    mwPlyFxSetLumiPrm(vl_handle, std::clamp(in, 0, 255), std::clamp(out, 0, 255), key);
}

PxBool VlSfdControl::SetAudioCh(PxUint32 ch)
{
    if (vl_sound_type != VLSFD_SND_TYPE_ADX) return PX_FALSE;
    if (ch == vl_audio_ch) return PX_TRUE;
    // The channel count is consulted only once a frame has been shown; before that, any number is
    // accepted and stored. With 2 channels, 1 passes and 2 is refused, leaving the current channel
    // unchanged.
    if (CheckReady() && vl_handle && !ChannelExists(ch, mwPlyGetNumAudioCh(vl_handle))) return PX_FALSE;
    if (vl_handle) mwPlySetAudioCh(vl_handle, PxSint32(ch));
    vl_audio_ch = ch;
    return PX_TRUE;
}

PxBool VlSfdControl::SetVideoCh(PxUint32 ch)
{
    if (ch == vl_video_ch) return PX_TRUE;
    // Follows the same rule as the audio channel, but does not depend on the sound type.
    if (CheckReady() && vl_handle && !ChannelExists(ch, mwPlyGetNumVideoCh(vl_handle))) return PX_FALSE;
    if (vl_handle) mwPlySetVideoCh(vl_handle, PxSint32(ch));
    vl_video_ch = ch;
    return PX_TRUE;
}

void VlSfdControl::SetCipherKeycode(const char* key)
{
    vl_cipher_key[0] = '\0';
    if (!key) return;
    // Longer keys are cut to VLSFD_CIPHER_KEY_MAX characters; the array needs one more byte for
    // the terminator.
    const size_t n = std::min(strlen(key), size_t(VLSFD_CIPHER_KEY_MAX));
    memcpy(vl_cipher_key, key, n);
    vl_cipher_key[n] = '\0';
}

// ---- per frame ------------------------------------------------------------------------------------
void VlSfdControl::Main()
{
    if (CheckError()) return;
    if (vl_analyze) {
        vl_analyze->Main();
        // Busy is cleared only outside Run, because during playback it means that the first frame
        // is still awaited.
        if (CheckBusy() && !CheckRun() && vl_analyze->CheckFinish()) ResetBusy();
    }
    if (vl_handle) {
        const PxSint32 stat = mwPlyGetStat(vl_handle);
        // A state outside the known range puts the control into error, and later Main() calls
        // return at once.
        if (stat < 0 || stat > MWE_PLY_STAT_PLAYEND) {
            SetError();
            return;
        }
        if (stat == MWE_PLY_STAT_PLAYEND) {
            _detachSoundWork();
            SetFinish();
            // With Run cleared, the _updateFrame() call below returns immediately, so no frame is
            // fetched after the end.
            ResetRun();
            ResetUserStatus(VLSFD_STATUS_LOOP);
        }
    }
    _updateFrame();
}

void VlSfdControl::_updateFrame()
{
    if (!CheckRun()) return;
    if (vl_create_param.buffmt == VLSFD_BUFFMT_ARGB8888) {
        if (vl_frame_info.bufadr) {
            // A held frame stays until its successor is ready, so the picture does not drop out
            // between frames.
            if (!mwPlyIsNextFrmReady(vl_handle)) return;
            mwPlyRelCurFrm(vl_handle);
        }
        mwPlyGetCurFrm(vl_handle, &vl_frame_info);
        if (!vl_frame_info.bufadr) return;
        if (vl_create_param.compo_mode != VLSFD_COMPO_AUTO && vl_create_param.compo_mode != VLSFD_COMPO_OPAQ) {
            VLSFD_CONTROL_TRAP();
        }
        _setupFrame(vl_handle, &vl_frame_info);
    } else {
        mwPlyGetCurFrm(vl_handle, &vl_frame_info);
        // No frame decoded yet: Busy stays set and the next Main() tries again.
        if (!vl_frame_info.bufadr) return;
        // _setupFrame() has to be done with the kit's buffer when it returns, because the frame is
        // released below.
        _setupFrame(vl_handle, &vl_frame_info);
    }
    // True only for the first frame of a playback. Setting Ready also turns on the channel checks
    // in SetAudioCh() and SetVideoCh().
    if (CheckBusy()) {
        ResetBusy();
        SetReady();
    }
    mwPlyRelCurFrm(vl_handle);
}
