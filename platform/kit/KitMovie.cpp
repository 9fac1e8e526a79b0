// Middleware kit stand-in, movie side: players over our own container that
// generate their frames into the frame pool of the caller's work area.
#include "KitMovie.h"
#include "KitFormats.h"
#include "KitFramework.h"
#include "KitFs.h"
#include "KitSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A source together with the header read from it. The header stays zero until Begin loads it, so
// queued entries have no sizes or frame counts yet.
struct Entry : KitSource {
    int32_t        size;   // of a memory source
    KitMovieHeader hdr;
};

constexpr int32_t kWorkHead = 4096;    // the player's own bookkeeping in the work area
// Slot rounds the first buffer up to this multiple, and mwPlyCalcWorkCprmSfd adds the same amount
// to make room for it.
constexpr uintptr_t kPlaneAlign = 64;

}  // namespace

// One slot of the player table; a handle points straight at it. Frame numbers such as lastTaken
// and endFrame count from the start of play and run on through loops. Only mwPlyGetCurFrm splits
// them into pass, entry and frame within the entry.
struct KitMovieObj {
    bool        live;
    MwsfdCrePrm cprm;
    void*       work;
    int32_t     wksize;
    bool        viaCallbacks;
    int32_t     stat;
    Entry       entry[KIT_MOVIE_MAX_ENTRIES];
    int32_t     entries;
    bool        seamless;
    int32_t     seamlessLp;
    bool        loop;
    int64_t     endFrame;       // play ends before this frame; -1 while looping
    int64_t     total;          // frames of one pass over the entries
    int32_t     curFile;        // entry of the last frame handed over
    // Clock reading at the last Advance.
    uint64_t    lastMicro;
    // Playing time without pauses. DueFrame turns it into a frame number.
    uint64_t    playedMicro;
    bool        paused;
    int64_t     lastTaken;      // -1 before the first frame
    // A frame is out with the caller. Until it is released, the same frame is given again and play
    // cannot end.
    bool        held;
    int32_t     heldSlot;
    int32_t     pool;           // frame buffers in the work area
    // Buffers are handed out in turn, so the one just released is the last to be reused.
    int32_t     nextSlot;
    int32_t     pitch, rows;    // of the Y plane
    int32_t     volume, audioCh, videoCh;
    int32_t     lumiIn, lumiOut, lumiKey;
    bool        multiAttached;
    int32_t     framesDelivered, lastFno, drops;
    int32_t     outPitch, outHeight;
    // Counts attempts to start, including those that end in an error.
    int32_t     starts;
};

namespace {

// ---- module state -----------------------------------------------------------------------------
constexpr int kMaxPlayers = 32;
KitMovieObj   s_ply[kMaxPlayers];
bool          s_init;
int32_t       s_initCount;
MwsfdInitPrm  s_prm;
int32_t       s_timerCh;
MwsfdMallocFn s_malloc;
MwsfdFreeFn   s_free;
void*         s_mallocObj;
// Creations still to be refused on purpose.
int32_t       s_failCreate;

bool Live(const KitMovieObj* p) { return p && p->live; }

// Next multiple of 16: 1080 becomes 1088, and 1088 stays.
int32_t Pad16(int32_t v) { return (v + 15) & ~15; }

// A full luma plane and two chroma planes of half width and height, all from padded sizes. 320 by
// 240 gives 76800 + 2 * 19200 = 115200 bytes.
int64_t FrameBytes(int32_t w, int32_t h)
{
    const int64_t pw = Pad16(w), ph = Pad16(h);
    return pw * ph + 2 * (pw / 2) * (ph / 2);
}

// These limits carry later arithmetic: at least one frame per entry keeps the total above zero for
// the divisions in mwPlyGetCurFrm, and the size limits bound the frame buffers. A rate of 240000
// is 240 frames per second.
bool ValidHeader(const KitMovieHeader& h)
{
    return h.magic == KIT_MOVIE_MAGIC && h.version == 1 && h.width >= 16 && h.width <= 4096 && h.height >= 16 &&
           h.height <= 4096 && h.fps1000 >= 1 && h.fps1000 <= 240000 && h.frameCount >= 1 && h.videoChannels >= 1;
}

// Buffers are spaced by the handle's largest picture, not the movie's, so their places stay the
// same from one movie to the next.
uint8_t* Slot(KitMovieObj* p, int32_t i)
{
    // Skips the bookkeeping area, then rounds up to 64. Work at 0x10010 gives 0x11010 and so
    // 0x11040.
    const uintptr_t base = (reinterpret_cast<uintptr_t>(p->work) + kWorkHead + kPlaneAlign - 1) & ~(kPlaneAlign - 1);
    return reinterpret_cast<uint8_t*>(base + uintptr_t(FrameBytes(p->cprm.max_width, p->cprm.max_height)) * uintptr_t(i));
}

// A whole head: the header at its start, the end tag in its last bytes.
bool ParseHead(const uint8_t* head, int32_t size, KitMovieHeader* out)
{
    if (!head || size < KIT_MOVIE_HEAD_SIZE) return false;
    uint32_t end;
    // Copied byte by byte, because the caller's buffer may have any alignment.
    memcpy(&end, head + KIT_MOVIE_HEAD_SIZE - 4, 4);
    memcpy(out, head, sizeof *out);
    return end == KIT_MOVIE_HEAD_END && ValidHeader(*out);
}

bool LoadEntry(Entry& e)
{
    // Shared by all players. The header is copied out before the next load overwrites it.
    static uint8_t head[KIT_MOVIE_HEAD_SIZE];   // the decoder's own read buffer
    int32_t n = KitSourceLoadHead(e, head, KIT_MOVIE_HEAD_SIZE);
    const uint8_t* from = head;
    // A memory source is parsed where it lies, with the size the caller gave.
    if (e.kind == kMem) {
        from = static_cast<const uint8_t*>(e.mem);
        n = e.size;
    }
    return ParseHead(from, n, &e.hdr);
}

void Fail(KitMovieObj* p, const char* why, const char* name)
{
    // Advance leaves this state alone, so time passing does not clear it.
    p->stat = MWE_PLY_STAT_ERROR;
    KitReportError("movie player: %s (%s).", why, name);
}

// Starts play over the entries already in the list. It resets the counters, then loads every
// header before the first frame, because the total length and the end must be known. The pause
// flag is kept: a player paused earlier shows frame 0 and stays there until resumed.
void Begin(KitMovieObj* p, bool loop, bool seamless)
{
    ++p->starts;
    p->loop = loop;
    p->seamless = seamless;
    // With -1 as the last frame, frame 0 is due at once, before any time has been played.
    p->lastTaken = -1;
    p->held = false;
    p->playedMicro = 0;
    p->framesDelivered = 0;
    p->drops = 0;
    p->total = 0;
    p->curFile = 0;
    p->stat = MWE_PLY_STAT_PREP;
    for (int32_t i = 0; i < p->entries; ++i) {
        Entry& e = p->entry[i];
        if (!LoadEntry(e)) return Fail(p, "not a movie", e.name);
        // The frame buffers were sized when the handle was created and cannot grow, so a larger
        // picture must be refused here.
        if (e.hdr.width > p->cprm.max_width || e.hdr.height > p->cprm.max_height) {
            return Fail(p, "picture larger than the handle", e.name);
        }
        // Entries of 100 and 50 frames make a pass of 150.
        p->total += e.hdr.frameCount;
    }
    // An empty list stops here, before its total of 0 could be used as a divisor.
    if (p->entries == 0) return Fail(p, "nothing to play", "-");
    p->endFrame = loop ? -1 : p->total;
    KitReportPlay("movie %s%s plays (%u frames)", p->entry[0].name, p->entries > 1 ? " and more" : "",
                  unsigned(p->total));
}

void StartOne(KitMovieObj* p, const Entry& e, bool loop)
{
    if (!Live(p)) return;
    // Replaces whatever list was there, even while it is playing.
    p->entry[0] = e;
    p->entries = 1;
    Begin(p, loop, false);
}

Entry FileEntry(const char* fname)
{
    Entry e{};
    // Only the source part is assigned; size and header stay zero.
    static_cast<KitSource&>(e) = KitSourceFile(fname);
    return e;
}

Entry AfsEntry(int32_t pt, int32_t fid)
{
    Entry e{};
    static_cast<KitSource&>(e) = KitSourceAfs(pt, fid);
    return e;
}

// Frame that the played time has reached. The rate is in thousandths of a frame per second and the
// time in microseconds, hence the divisor: 500000 µs at 30000 gives 15. The first entry's rate
// times the whole list.
int64_t DueFrame(const KitMovieObj* p)
{
    const int64_t fps = p->entry[0].hdr.fps1000;
    return int64_t(p->playedMicro) * fps / 1000000000;
}

// Moves the player to the present time. No thread does this, so the state and frame calls run it
// first.
void Advance(KitMovieObj* p)
{
    const uint64_t now = KitNowMicro();
    if (p->stat == MWE_PLY_STAT_PREP) {
        // The first call after a start only sets the time base. Time between the start and this
        // call is not counted as played.
        p->stat = MWE_PLY_STAT_PLAYING;
        p->lastMicro = now;
        return;
    }
    if (p->stat != MWE_PLY_STAT_PLAYING) return;
    // A clock that stands still or steps back adds nothing; the unsigned difference would
    // otherwise be huge.
    if (!p->paused && now > p->lastMicro) p->playedMicro += now - p->lastMicro;
    // Updated during a pause too, so the paused time is not added on resuming.
    p->lastMicro = now;
    // Play ends when the time is up, the last frame has been taken and it has been released. With
    // 150 frames that means due frame 150 or later and frame 149 taken, so a caller that stops
    // taking frames keeps the player in the playing state.
    if (p->endFrame >= 0 && DueFrame(p) >= p->endFrame && p->lastTaken >= p->endFrame - 1 && !p->held) {
        p->stat = MWE_PLY_STAT_PLAYEND;
    }
}

// Fills the handle's whole padded area, not just the movie's picture. The planes follow one
// another as Y, Cb, Cr, the layout that mwPlyCalcYccPlane reports.
void Generate(KitMovieObj* p, uint8_t* buf, const KitMovieHeader& h, uint32_t fno)
{
    const int32_t pw = p->pitch, ph = p->rows;
    uint8_t* cb = buf + pw * ph;
    uint8_t* cr = cb + (pw / 2) * (ph / 2);
    for (int32_t y = 0; y < ph; ++y) {
        for (int32_t x = 0; x < pw; ++x) buf[y * pw + x] = KitMovieSampleY(uint32_t(x), uint32_t(y), fno, h.seed);
    }
    for (int32_t y = 0; y < ph / 2; ++y) {
        for (int32_t x = 0; x < pw / 2; ++x) {
            cb[y * (pw / 2) + x] = KitMovieSampleCb(uint32_t(x), uint32_t(y), fno, h.seed);
            cr[y * (pw / 2) + x] = KitMovieSampleCr(uint32_t(x), uint32_t(y), fno, h.seed);
        }
    }
}

// The frame buffer a pointer lies in: its player, or null.
const KitMovieObj* Owner(const uint8_t* bufadr)
{
    // A match is any address in a live player's work area, from its start up to but not including
    // its end.
    for (const KitMovieObj& p : s_ply) {
        if (!p.live || !p.work) continue;
        const auto* start = static_cast<const uint8_t*>(p.work);
        if (bufadr >= start && bufadr < start + p.wksize) return &p;
    }
    return nullptr;
}

uint8_t Clamp8(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

}  // namespace

// ---- system and header ----------------------------------------------------------------------------
void mwPlyInitSfdFx(const MwsfdInitPrm* prm)
{
    s_prm = prm ? *prm : MwsfdInitPrm{};
    s_init = true;
    // Not reset by mwPlyFinishSfdFx, so it counts all set-ups.
    ++s_initCount;
}

void mwPlyFinishSfdFx()
{
    // The free callback goes too, so players whose memory came from the callbacks must be
    // destroyed before this call for it to be given back.
    s_init = false;
    s_malloc = nullptr;
    s_free = nullptr;
    s_mallocObj = nullptr;
}

void mwPlySetTimerCh(int32_t ch) { s_timerCh = ch; }
int32_t mwPlyGetTimerCh() { return s_timerCh; }

int32_t mwPlyGetHdrInf(const void* buf, int32_t size, MwsfdHdrInf* hdr)
{
    if (!hdr) return -1;
    *hdr = MwsfdHdrInf{};
    KitMovieHeader h{};
    // Needs the full 20480 bytes, since the end tag is part of the check.
    if (!ParseHead(static_cast<const uint8_t*>(buf), size, &h)) return -1;
    hdr->playable = 1;
    hdr->ftype = h.ftype;
    hdr->width = h.width;
    hdr->height = h.height;
    hdr->fps = int32_t(h.fps1000);
    hdr->frmnum = int32_t(h.frameCount);
    hdr->fxtype = h.fxtype;
    hdr->ave_bps = int32_t(h.aveBps);
    hdr->num_video_ch = h.videoChannels;
    hdr->num_audio_ch = h.audioChannels;
    hdr->a_sfreq = int32_t(h.audioRate);
    hdr->a_nch = h.audioNch;
    // Bytes for the padded picture, so it can be more than the width and height suggest.
    hdr->max_picdata_size = int32_t(FrameBytes(h.width, h.height));
    return 0;
}

// ---- handles -----------------------------------------------------------------------------------------
int32_t mwPlyCalcWorkCprmSfd(const MwsfdCrePrm* c)
{
    if (!c || c->max_width <= 0 || c->max_height <= 0 || c->max_width > 4096 || c->max_height > 4096 ||
        c->nfrm_pool_wk < 0 || c->nfrm_pool_wk > 64) {
        return -1;
    }
    // Two buffers beyond the requested pool; mwPlyCreateSofdec sets its pool to the same number.
    const int64_t frames = int64_t(c->nfrm_pool_wk) + 2;
    // Input room per stream has a floor of 65536 bytes, and at least one stream is counted.
    const int64_t input = std::max<int64_t>(c->max_bps / 16, 65536) * std::max(c->max_stm, 1);
    // For 320 by 240, a pool of 1, one stream and a low bit rate: 4096 + 64 + 3 * 115200 + 65536 =
    // 415296 bytes.
    const int64_t size = kWorkHead + int64_t(kPlaneAlign) + frames * FrameBytes(c->max_width, c->max_height) + input;
    return size > INT32_MAX ? -1 : int32_t(size);
}

MWPLY mwPlyCreateSofdec(const MwsfdCrePrm* cprm)
{
    if (!s_init) {
        KitReportError("mwPlyCreateSofdec: the movie layer is not set up.");
        return nullptr;
    }
    if (s_failCreate > 0) {
        --s_failCreate;
        return nullptr;
    }
    // Also catches a null record, so cprm can be used freely below.
    const int32_t need = mwPlyCalcWorkCprmSfd(cprm);
    if (need < 0) return nullptr;
    KitMovieObj* p = std::find_if(std::begin(s_ply), std::end(s_ply), [](const KitMovieObj& o) { return !o.live; });
    if (p == std::end(s_ply)) return nullptr;
    void* work = cprm->work;
    int32_t wksize = cprm->wksize;
    bool via = false;
    // The callbacks are asked only when the caller brought no work area of its own.
    if (!work && s_malloc) {
        work = s_malloc(s_mallocObj, uint32_t(need));
        wksize = need;
        // Remembers who owns the memory: mwPlyDestroy gives back only what came from the
        // callbacks.
        via = work != nullptr;
    }
    if (!work || wksize < need) {
        KitReportError("mwPlyCreateSofdec: %d bytes of work needed, %d given.", need, work ? wksize : 0);
        if (via && s_free) s_free(s_mallocObj, work);
        return nullptr;
    }
    *p = KitMovieObj{};
    p->live = true;
    p->cprm = *cprm;
    // Kept apart from the copied record, whose own work pointer is null when the callbacks
    // supplied the memory.
    p->work = work;
    p->wksize = wksize;
    p->viaCallbacks = via;
    p->pool = cprm->nfrm_pool_wk + 2;
    // Fixed by the handle's largest picture. A smaller movie uses the same row length and row
    // count.
    p->pitch = Pad16(cprm->max_width);
    p->rows = Pad16(cprm->max_height);
    p->lastTaken = -1;
    p->lumiOut = 255;
    return p;
}

void mwPlyDestroy(MWPLY ply)
{
    if (!Live(ply)) return;
    // A work area supplied by the caller stays the caller's.
    if (ply->viaCallbacks && s_free) s_free(s_mallocObj, ply->work);
    *ply = KitMovieObj{};
}

void mwPlySetMallocFn(MwsfdMallocFn mallocFn, MwsfdFreeFn freeFn, void* obj)
{
    s_malloc = mallocFn;
    s_free = freeFn;
    s_mallocObj = obj;
}

// ---- playback ----------------------------------------------------------------------------------------
void mwPlyStartFname(MWPLY ply, const char* fname) { StartOne(ply, FileEntry(fname), false); }
void mwPlyStartFnameLp(MWPLY ply, const char* fname) { StartOne(ply, FileEntry(fname), true); }
void mwPlyStartAfs(MWPLY ply, int32_t pt, int32_t fid) { StartOne(ply, AfsEntry(pt, fid), false); }
void mwPlyStartAfsLp(MWPLY ply, int32_t pt, int32_t fid) { StartOne(ply, AfsEntry(pt, fid), true); }

void mwPlyStartMem(MWPLY ply, const void* data, int32_t size)
{
    Entry e{};
    e.kind = kMem;
    // Only the pointer is kept, not a copy of the data.
    e.mem = data;
    e.size = size;
    snprintf(e.name, sizeof e.name, "mem");
    StartOne(ply, e, false);
}

void mwPlyEntryFname(MWPLY ply, const char* fname)
{
    if (Live(ply) && ply->entries < KIT_MOVIE_MAX_ENTRIES && !ply->seamless) {
        // The first entry after an ordinary play opens a new list; the state becomes stop, so the
        // following entries append to it. Two calls after a finished movie leave a list of two.
        if (ply->stat != MWE_PLY_STAT_STOP) ply->entries = 0, ply->stat = MWE_PLY_STAT_STOP;
        ply->entry[ply->entries++] = FileEntry(fname);
    } else if (Live(ply) && ply->entries < KIT_MOVIE_MAX_ENTRIES) {
        ply->entry[ply->entries++] = FileEntry(fname);
    }
}

void mwPlyEntryAfs(MWPLY ply, int32_t pt, int32_t fid)
{
    if (Live(ply) && ply->entries < KIT_MOVIE_MAX_ENTRIES && !ply->seamless) {
        // Same rule as in mwPlyEntryFname, so files and archive entries can be mixed in one list.
        if (ply->stat != MWE_PLY_STAT_STOP) ply->entries = 0, ply->stat = MWE_PLY_STAT_STOP;
        ply->entry[ply->entries++] = AfsEntry(pt, fid);
    } else if (Live(ply) && ply->entries < KIT_MOVIE_MAX_ENTRIES) {
        ply->entry[ply->entries++] = AfsEntry(pt, fid);
    }
}

void mwPlySetSeamlessLp(MWPLY ply, int32_t flag)
{
    // Read at the next mwPlyStartSeamless; a play already running keeps its own loop flag.
    if (Live(ply)) ply->seamlessLp = flag;
}

void mwPlyStartSeamless(MWPLY ply)
{
    if (Live(ply)) Begin(ply, ply->seamlessLp != 0, true);
}

// The current pass is the last one.
void mwPlyReleaseLp(MWPLY ply)
{
    if (!Live(ply) || !ply->loop) return;
    // Brings the time up to date first, so that the right pass is taken as the current one.
    Advance(ply);
    // The later of the two, so the end never falls before a frame already handed over.
    const int64_t at = std::max(DueFrame(ply), ply->lastTaken);
    ply->loop = false;
    // Rounds up to the end of the current pass: with 100 frames a pass, a release at frame 250
    // ends play before frame 300.
    ply->endFrame = (at / ply->total + 1) * ply->total;
}

void mwPlyReleaseSeamless(MWPLY ply)
{
    if (!Live(ply)) return;
    // Cleared as well, so a later seamless start does not loop again.
    ply->seamlessLp = 0;
    mwPlyReleaseLp(ply);
}

void mwPlyStop(MWPLY ply)
{
    if (!Live(ply)) return;
    ply->stat = MWE_PLY_STAT_STOP;
    ply->held = false;
    // Together with the empty list, this makes the next entry call begin a new list.
    ply->seamless = false;
    ply->entries = 0;
}

int32_t mwPlyGetStat(MWPLY ply)
{
    if (!Live(ply)) return -1;
    // Asking for the state is also what moves it: a started player leaves the preparing state on
    // such a call.
    Advance(ply);
    return ply->stat;
}

void mwPlyPause(MWPLY ply, int32_t flag)
{
    if (!Live(ply)) return;
    // Runs under the old flag, so time up to this moment counts as played or paused correctly
    // before the switch.
    Advance(ply);
    ply->paused = flag != 0;
}

int32_t mwPlyIsPause(MWPLY ply) { return Live(ply) && ply->paused ? 1 : 0; }

void mwPlySetOutVol(MWPLY ply, int32_t vol)
{
    if (Live(ply)) ply->volume = vol;
}
int32_t mwPlyGetOutVol(MWPLY ply) { return Live(ply) ? ply->volume : 0; }
int32_t mwPlyGetOutPan(MWPLY, int32_t) { return 0; }

void mwPlySetAudioCh(MWPLY ply, int32_t ch)
{
    if (Live(ply)) ply->audioCh = ch;
}

void mwPlySetVideoCh(MWPLY ply, int32_t ch)
{
    if (Live(ply)) ply->videoCh = ch;
}

int32_t mwPlyGetNumAudioCh(MWPLY ply)
{
    // The first entry answers for the whole list, and only after a start, because headers are not
    // loaded before it.
    return Live(ply) && ply->entries > 0 && ply->stat != MWE_PLY_STAT_STOP ? ply->entry[0].hdr.audioChannels : 0;
}

int32_t mwPlyGetNumVideoCh(MWPLY ply)
{
    return Live(ply) && ply->entries > 0 && ply->stat != MWE_PLY_STAT_STOP ? ply->entry[0].hdr.videoChannels : 0;
}

void mwPlyFxSetLumiPrm(MWPLY ply, int32_t in, int32_t out, int32_t key)
{
    if (!Live(ply)) return;
    ply->lumiIn = in;
    ply->lumiOut = out;
    ply->lumiKey = key;
}

void mwPlyFxGetLumiPrm(MWPLY ply, int32_t* in, int32_t* out, int32_t* key)
{
    if (!Live(ply)) return;
    // Each output may be null. For a handle that is not live, none is written.
    if (in) *in = ply->lumiIn;
    if (out) *out = ply->lumiOut;
    if (key) *key = ply->lumiKey;
}

void mwPlyFxGetAlp3Prm(MWPLY, int32_t* zero, int32_t* half, int32_t* full)
{
    if (zero) *zero = 0;
    if (half) *half = 128;
    if (full) *full = 255;
}

int32_t mwPlyFxGetCompoMode(MWPLY ply)
{
    if (!Live(ply)) return 0;
    // A mode chosen at creation wins; with 0 the movie's own value is used.
    if (ply->cprm.compo_mode != 0 || ply->entries == 0) return ply->cprm.compo_mode;
    return ply->entry[0].hdr.fxtype;
}

int32_t mwPlyGetMultiChannelWorkSize() { return KIT_MOVIE_MULTICHANNEL_WORK; }

void mwPlyAttachMultiChannel(MWPLY ply, void* work, int32_t size)
{
    if (!Live(ply)) return;
    // Only the size is checked; the work area itself is not kept.
    if (!work || size < KIT_MOVIE_MULTICHANNEL_WORK) {
        KitReportError("mwPlyAttachMultiChannel: %d bytes of work are too few.", size);
        return;
    }
    ply->multiAttached = true;
}

void mwPlyDetachMultiChannel(MWPLY ply)
{
    if (Live(ply)) ply->multiAttached = false;
}

// ---- frames -------------------------------------------------------------------------------------------
void mwPlyGetCurFrm(MWPLY ply, MwsfdFrmObj* frm)
{
    if (!frm) return;
    // A null buffer tells the caller there is no frame, so it is set before any early return. The
    // other fields are then left as they were.
    frm->bufadr = nullptr;
    if (!Live(ply)) return;
    Advance(ply);
    if (ply->stat != MWE_PLY_STAT_PLAYING) return;
    int64_t due = DueFrame(ply);
    // A late caller still gets the last frame, because the due frame never passes the end.
    if (ply->endFrame >= 0) due = std::min(due, ply->endFrame - 1);
    if (!ply->held) {
        // The frame for this moment was already taken and released, so there is nothing new yet.
        if (due <= ply->lastTaken) return;
        // Frames skipped because the caller came late: last taken 4 and now due 7 adds 2, for
        // frames 5 and 6. Nothing is counted before the first frame.
        if (ply->lastTaken >= 0) ply->drops += int32_t(due - ply->lastTaken - 1);
        ply->lastTaken = due;
        ply->held = true;
        ply->heldSlot = ply->nextSlot;
        // A pool of 3 gives slots 0, 1, 2, 0 and so on.
        ply->nextSlot = (ply->nextSlot + 1) % ply->pool;
        ++ply->framesDelivered;
    }
    // From here the running number is split up. With entries of 100 and 50 frames, frame 260 is in
    // pass 1 with 110 left over, which is frame 10 of the second entry.
    const int64_t k = ply->lastTaken;
    const int64_t pass = k / ply->total;
    int64_t r = k % ply->total;
    int32_t file = 0;
    while (r >= int64_t(ply->entry[file].hdr.frameCount)) r -= ply->entry[file++].hdr.frameCount;
    const KitMovieHeader& h = ply->entry[file].hdr;
    ply->curFile = file;
    // A held frame is generated again into the same buffer, so repeated calls give the same
    // address and picture.
    uint8_t* buf = Slot(ply, ply->heldSlot);
    Generate(ply, buf, h, uint32_t(r));
    *frm = MwsfdFrmObj{};
    frm->bufadr = buf;
    frm->buffmt = ply->cprm.buffmt == MWSFD_BUFFMT_DEFAULT ? MWSFD_BUFFMT_MB_YCC420 : ply->cprm.buffmt;
    frm->width = h.width;
    frm->height = h.height;
    // Counted from the padded buffer, while width and height above are the movie's own.
    frm->x_mb = ply->pitch / 16;
    frm->y_mb = ply->rows / 16;
    // Within each entry, frames 0, 12, 24 get 1, the other multiples of three get 2 and the rest
    // get 3.
    frm->ptype = r % 12 == 0 ? 1 : (r % 3 == 0 ? 2 : 3);
    frm->fps = int32_t(h.fps1000);
    frm->fno = int32_t(k);
    frm->tunit = int32_t(h.fps1000);
    // Seconds are time divided by tunit: frame 30 at a rate of 30000 gives 30000 / 30000, one
    // second.
    frm->time = int32_t(k * 1000);
    // Number of entries begun before this one, over all passes: the second of two entries in pass
    // 1 gives 3.
    frm->concat_cnt = ply->seamless ? int32_t(pass * ply->entries + file) : 0;
    frm->fno_per_file = int32_t(r);
    frm->time_per_file = int32_t(r * 1000);
    frm->frmtype = 1;
    ply->lastFno = frm->fno;
}

void mwPlyRelCurFrm(MWPLY ply)
{
    if (!Live(ply)) return;
    // Released before Advance, since play cannot end while a frame is held. Releasing the last
    // frame can therefore end play in this very call.
    ply->held = false;
    Advance(ply);
}

int32_t mwPlyIsNextFrmReady(MWPLY ply)
{
    if (!Live(ply)) return 0;
    Advance(ply);
    int64_t due = DueFrame(ply);
    // Same cap as in mwPlyGetCurFrm, so both agree about the last frame.
    if (ply->endFrame >= 0) due = std::min(due, ply->endFrame - 1);
    // Looks at the time alone: it can give 1 while a frame is held, though mwPlyGetCurFrm repeats
    // the held frame until it is released.
    return ply->stat == MWE_PLY_STAT_PLAYING && due > ply->lastTaken ? 1 : 0;
}

void mwPlyCalcYccPlane(uint8_t* bufadr, int32_t width, int32_t height, MwsfdYccPlane* planes)
{
    if (!planes) return;
    *planes = MwsfdYccPlane{};
    if (!bufadr) return;
    // Our own frames know their padded size; others are taken as given.
    const KitMovieObj* p = Owner(bufadr);
    const int32_t pw = p ? p->pitch : Pad16(width);
    const int32_t ph = p ? p->rows : Pad16(height);
    planes->y_ptr = bufadr;
    // Both chroma planes start after the padded luma plane, so an offset from the bare picture
    // size would point into luma data.
    planes->cb_ptr = bufadr + pw * ph;
    planes->cr_ptr = planes->cb_ptr + (pw / 2) * (ph / 2);
    planes->y_width = pw;
    planes->cb_width = pw / 2;
    planes->cr_width = pw / 2;
}

void mwPlyFxSetOutBufPitchHeight(MWPLY ply, int32_t pitch, int32_t height)
{
    if (!Live(ply)) return;
    // Pitch in bytes. Until it is set it is 0, and mwPlyFxCnvFrmRgba8888 writes nothing.
    ply->outPitch = pitch;
    ply->outHeight = height;
}

// Full-range BT.601 in integer steps of 1/1024.
void mwPlyFxCnvFrmRgba8888(MWPLY ply, const MwsfdFrmObj* frm, uint8_t* buf)
{
    if (!Live(ply) || !frm || !frm->bufadr || !buf || ply->outPitch < 4) return;
    MwsfdYccPlane pl;
    mwPlyCalcYccPlane(frm->bufadr, frm->width, frm->height, &pl);
    // The picture is clipped to the output, not scaled. Output beyond the picture keeps its old
    // content.
    const int32_t w = std::min(frm->width, ply->outPitch / 4);
    const int32_t h = std::min(frm->height, ply->outHeight);
    for (int32_t y = 0; y < h; ++y) {
        // The offset is widened to 64 bits before the multiplication, so a large output cannot
        // overflow it.
        uint8_t* row = buf + int64_t(y) * ply->outPitch;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t Y = pl.y_ptr[y * pl.y_width + x];
            // One chroma sample serves a block of two by two pixels; 128 stands for no colour.
            const int32_t cb = pl.cb_ptr[(y / 2) * pl.cb_width + x / 2] - 128;
            const int32_t cr = pl.cr_ptr[(y / 2) * pl.cr_width + x / 2] - 128;
            // 1436 / 1024 is about 1.402. With Y 200 and cr 100 the sum is 200 + 140 = 340, which
            // is clamped to 255.
            row[x * 4 + 0] = Clamp8(Y + (1436 * cr >> 10));
            row[x * 4 + 1] = Clamp8(Y - (352 * cb >> 10) - (731 * cr >> 10));
            row[x * 4 + 2] = Clamp8(Y + (1815 * cb >> 10));
            // Always opaque.
            row[x * 4 + 3] = 255;
        }
    }
}

int32_t mwPlyGetSyncMode(MWPLY ply)
{
    return Live(ply) && ply->entries > 0 && ply->entry[0].hdr.audioChannels > 0 ? 2 : 1;
}
int32_t mwPlyGetFrmSync(MWPLY) { return 0; }
int32_t mwPlyGetNumDecPool(MWPLY ply) { return Live(ply) ? ply->cprm.nfrm_pool_wk : 0; }
int32_t mwPlyGetNumDropFrm(MWPLY ply) { return Live(ply) ? ply->drops : 0; }
int32_t mwPlyGetNumSkipDec(MWPLY) { return 0; }
int32_t mwPlyGetNumSkipDisp(MWPLY) { return 0; }
int32_t mwPlyGetTotalFrmNum(MWPLY ply)
{
    // Length of the entry last shown, not of the whole list; it changes when mwPlyGetCurFrm
    // crosses into another entry.
    return Live(ply) && ply->entries > 0 ? int32_t(ply->entry[ply->curFile].hdr.frameCount) : 0;
}

// ---- test hooks -----------------------------------------------------------------------------------------
KitMovieInfo KitMovieGetInfo(MWPLY p)
{
    KitMovieInfo i{};
    if (!Live(p)) return i;
    i.live = true;
    // Read without running Advance, so looking at a player does not move it; mwPlyGetStat may give
    // a newer state.
    i.stat = p->stat;
    i.loop = p->loop;
    i.seamless = p->seamless;
    i.seamlessLp = p->seamlessLp;
    i.entries = p->entries;
    for (int32_t e = 0; e < p->entries; ++e) snprintf(i.source[e], sizeof i.source[e], "%s", p->entry[e].name);
    i.paused = p->paused;
    i.volume = p->volume;
    i.audioCh = p->audioCh;
    i.videoCh = p->videoCh;
    i.lumiIn = p->lumiIn;
    i.lumiOut = p->lumiOut;
    i.lumiKey = p->lumiKey;
    i.multiAttached = p->multiAttached;
    i.framesDelivered = p->framesDelivered;
    i.lastFno = p->lastFno;
    i.held = p->held;
    i.work = p->work;
    i.wksize = p->wksize;
    i.viaCallbacks = p->viaCallbacks;
    i.outPitch = p->outPitch;
    i.outHeight = p->outHeight;
    i.starts = p->starts;
    return i;
}

KitMovieSystem KitMovieGetSystem()
{
    KitMovieSystem s{};
    s.initialized = s_init;
    s.initCount = s_initCount;
    s.prm = s_prm;
    s.timerCh = s_timerCh;
    // Counted from the table at each call, so there is no separate counter to keep in step.
    s.live = int32_t(std::count_if(std::begin(s_ply), std::end(s_ply), [](const KitMovieObj& o) { return o.live; }));
    return s;
}

void KitMovieSetStat(MWPLY ply, int32_t stat)
{
    // Changes the state alone; the list, the times and a held frame stay as they are.
    if (Live(ply)) ply->stat = stat;
}

// The count goes down only on creations made after the layer is set up, and before their
// parameters are checked.
void KitMovieFailCreate(int32_t count) { s_failCreate = count; }
