// Middleware kit stand-in: the silent ADX and AIX stream players. They read
// only our stream headers (KitFormats.h) and move on the kit's clock in the
// framework's service step.
#include "KitFormats.h"
#include "KitFramework.h"
#include "KitFs.h"
#include "KitSource.h"
#include "KitStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Source = KitSource;   // a memory source holds a stream header

struct Player {
    bool     live, aix, is3D;
    int32_t  channels, tracks;
    void*    work;
    int32_t  workSize, reloadSct;
    int32_t  stat;      // ADXT_STAT_* for both kinds
    int32_t  err;
    int32_t  volume;
    int32_t  pan[2];
    int32_t  trackVol[8];
    bool     paused;
    bool     loopPlay;
    int32_t  lpFlg;
    int32_t  loopCount;
    int64_t  position;
    uint64_t lastMicro;
    uint64_t acc;       // sample-rate × microseconds not yet turned into samples
    KitStreamHeader hdr;
    Source   cur;
    Source   entry[KIT_MAX_SEAMLESS];
    int32_t  entryCount, entryPlaying, seamlessLp;
    bool     seamless;
    int32_t  aixLoopStart, aixLoopLen, aixLpSw;
    bool     ahx;
    int32_t  starts;
};

}  // namespace

struct KitAdxtObj : Player {};
struct KitAixpObj : Player {};

namespace {

// ---- module state: player records, kept across set-up --------------------------------
constexpr int kMaxAdxt = 32;
constexpr int kMaxAixp = 16;
KitAdxtObj s_adxt[kMaxAdxt];
KitAixpObj s_aixp[kMaxAixp];
bool       s_serviceOn;

bool ValidHeader(const KitStreamHeader& h)
{
    return h.magic == KIT_STREAM_MAGIC && h.version == 1 && h.channels >= 1 && h.channels <= 8 &&
           h.sampleRate >= 1 && h.sampleRate <= 192000 && h.sampleCount >= 1 && h.tracks >= 1 && h.tracks <= 8 &&
           (h.loopEnd == 0 || (h.loopStart < h.loopEnd && h.loopEnd <= h.sampleCount));
}

// Reads the source's header into p->hdr: 0 done, else the error code.
int32_t LoadHeader(Player* p, const Source& s)
{
    KitStreamHeader h{};
    int32_t n = KitSourceLoadHead(s, &h, int32_t(sizeof h));
    if (s.kind == kMem && s.mem) {
        memcpy(&h, s.mem, sizeof h);
        n = int32_t(sizeof h);
    }
    if (n < 0) return ADXT_ERR_READ;
    if (n < int32_t(sizeof h) || !ValidHeader(h)) return ADXT_ERR_BAD_DATA;
    p->hdr = h;
    return ADXT_ERR_OK;
}

bool LoopActive(const Player* p) { return p->aix ? p->aixLpSw != 0 : (p->loopPlay && p->lpFlg != 0); }

void LoopBounds(const Player* p, int64_t* start, int64_t* end)
{
    const int64_t count = p->hdr.sampleCount;
    if (p->aix) {
        *start = std::clamp<int64_t>(p->aixLoopStart, 0, count);
        *end = p->aixLoopLen > 0 ? std::min<int64_t>(*start + p->aixLoopLen, count) : count;
    } else {
        *start = p->hdr.loopEnd ? p->hdr.loopStart : 0;
        *end = p->hdr.loopEnd ? p->hdr.loopEnd : count;
    }
}

void Fail(Player* p, int32_t code)
{
    p->stat = ADXT_STAT_ERROR;
    p->err = code;
    KitReportError("stream player: %s cannot be played (%d).", p->cur.name, code);
}

// Moves to the next entry of a seamless list; false at the end of the list.
bool NextEntry(Player* p)
{
    if (!p->seamless || p->entryCount == 0) return false;
    int32_t next = p->entryPlaying + 1;
    if (next >= p->entryCount) {
        if (!p->seamlessLp) return false;
        next = 0;
        ++p->loopCount;
    }
    p->entryPlaying = next;
    p->cur = p->entry[next];
    const int32_t err = LoadHeader(p, p->cur);
    if (err != ADXT_ERR_OK) {
        Fail(p, err);
        return true;
    }
    return true;
}

void Advance(Player* p, uint64_t now)
{
    const uint64_t dt = now > p->lastMicro ? now - p->lastMicro : 0;
    p->lastMicro = now;
    if (p->paused) return;
    p->acc += dt * p->hdr.sampleRate;
    p->position += int64_t(p->acc / 1000000u);
    p->acc %= 1000000u;
    while (p->stat == ADXT_STAT_PLAYING) {
        int64_t start, end;
        LoopBounds(p, &start, &end);
        if (LoopActive(p) && end > start && p->position >= end) {
            p->position -= end - start;
            ++p->loopCount;
            continue;
        }
        const int64_t count = p->hdr.sampleCount;
        if (p->position < count) break;
        const int64_t over = p->position - count;
        if (NextEntry(p)) {
            p->position = over;
            continue;
        }
        p->position = count;
        p->stat = ADXT_STAT_PLAYEND;
    }
}

void Service()
{
    const uint64_t now = KitNowMicro();
    auto step = [now](Player* p) {
        if (!p->live) return;
        switch (p->stat) {
        case ADXT_STAT_DECINFO: {
            const int32_t err = LoadHeader(p, p->cur);
            if (err != ADXT_ERR_OK) {
                Fail(p, err);
            } else {
                p->stat = ADXT_STAT_PREP;
                KitReportPlay("stream %s plays for %.1f s%s", p->cur.name,
                              double(p->hdr.sampleCount) / double(p->hdr.sampleRate), LoopActive(p) ? " (loop)" : "");
            }
            break;
        }
        case ADXT_STAT_PREP:
            p->stat = ADXT_STAT_PLAYING;
            p->lastMicro = now;
            p->acc = 0;
            break;
        case ADXT_STAT_PLAYING:
            Advance(p, now);
            break;
        default:
            break;
        }
    };
    for (Player& p : s_adxt) step(&p);
    for (Player& p : s_aixp) step(&p);
}

void Start(Player* p, const Source& s, bool loop)
{
    if (!p || !p->live) return;
    if (!s_serviceOn) {
        KitRegisterService(&Service);
        s_serviceOn = true;
    }
    p->cur = s;
    p->stat = ADXT_STAT_DECINFO;
    p->err = ADXT_ERR_OK;
    p->loopPlay = loop;
    p->loopCount = 0;
    p->position = 0;
    p->acc = 0;
    p->hdr = KitStreamHeader{};
    p->seamless = false;
    ++p->starts;
}

Source FileSource(const char* fname) { return KitSourceFile(fname); }
Source AfsSource(int32_t pt, int32_t fid) { return KitSourceAfs(pt, fid); }

template <class Obj, int N>
Obj* Take(Obj (&pool)[N], bool aix, int32_t nch, int32_t ntr, bool is3D, void* work, int32_t worksize)
{
    if (!work || nch < 1 || nch > 8 || ntr < 1 || ntr > 8 || worksize < KIT_STREAM_WORK_PER_CH * nch) {
        KitReportError("stream player: create refused (%d channels, %d bytes of work).", nch, worksize);
        return nullptr;
    }
    for (Obj& o : pool) {
        if (o.live) continue;
        static_cast<Player&>(o) = Player{};
        o.live = true;
        o.aix = aix;
        o.is3D = is3D;
        o.channels = nch;
        o.tracks = ntr;
        o.work = work;
        o.workSize = worksize;
        o.lpFlg = 1;
        return &o;
    }
    KitReportError("stream player: no free player.");
    return nullptr;
}

KitStreamPlayerInfo Info(const Player* p)
{
    KitStreamPlayerInfo i{};
    if (!p || !p->live) return i;
    i.live = true;
    i.is3D = p->is3D;
    i.channels = p->channels;
    i.tracks = p->tracks;
    i.work = p->work;
    i.workSize = p->workSize;
    i.reloadSct = p->reloadSct;
    i.stat = p->stat;
    i.volume = p->volume;
    i.pan[0] = p->pan[0];
    i.pan[1] = p->pan[1];
    std::copy(std::begin(p->trackVol), std::end(p->trackVol), i.trackVol);
    i.paused = p->paused;
    i.loopPlay = p->loopPlay;
    i.lpFlg = p->lpFlg;
    i.loopCount = p->loopCount;
    i.position = p->position;
    i.seamlessCount = p->entryCount;
    i.seamlessPlaying = p->entryPlaying;
    i.seamlessLp = p->seamlessLp;
    i.ahxAttached = p->ahx;
    i.starts = p->starts;
    snprintf(i.source, sizeof i.source, "%s", p->cur.name);
    return i;
}

bool Live(const Player* p) { return p && p->live; }

}  // namespace

// ---- ADXT ---------------------------------------------------------------------------------
ADXT ADXT_Create(int32_t maxnch, void* work, int32_t worksize)
{
    return Take(s_adxt, false, maxnch, 1, false, work, worksize);
}

ADXT ADXT_Create3D(void* work, int32_t worksize) { return Take(s_adxt, false, 1, 1, true, work, worksize); }

void ADXT_Destroy(ADXT adxt)
{
    if (Live(adxt)) static_cast<Player&>(*adxt) = Player{};
}

void ADXT_SetReloadSct(ADXT adxt, int32_t sectors)
{
    if (Live(adxt)) adxt->reloadSct = sectors;
}

void ADXT_StartFname(ADXT adxt, const char* fname) { Start(adxt, FileSource(fname), false); }
void ADXT_StartFnameLp(ADXT adxt, const char* fname) { Start(adxt, FileSource(fname), true); }
void ADXT_StartAfs(ADXT adxt, int32_t pt, int32_t fid) { Start(adxt, AfsSource(pt, fid), false); }
void ADXT_StartAfsLp(ADXT adxt, int32_t pt, int32_t fid) { Start(adxt, AfsSource(pt, fid), true); }

void ADXT_StartMem(ADXT adxt, const void* data)
{
    Source s{};
    s.kind = kMem;
    s.mem = data;
    snprintf(s.name, sizeof s.name, "mem");
    Start(adxt, s, false);
}

void ADXT_StartMemIdx(ADXT adxt, const void* index, int32_t no)
{
    Source s{};
    s.kind = kMem;
    snprintf(s.name, sizeof s.name, "mem:%d", no);
    KitStreamIndexHeader h{};
    if (index) memcpy(&h, index, sizeof h);
    if (h.magic == KIT_STREAM_INDEX_MAGIC && no >= 0 && uint32_t(no) < h.count) {
        KitStreamIndexEntry e;
        memcpy(&e, static_cast<const uint8_t*>(index) + sizeof h + sizeof e * size_t(no), sizeof e);
        if (e.size >= sizeof(KitStreamHeader)) s.mem = static_cast<const uint8_t*>(index) + e.offset;
    }
    Start(adxt, s, false);
}

void ADXT_Stop(ADXT adxt)
{
    if (!Live(adxt)) return;
    adxt->stat = ADXT_STAT_STOP;
    adxt->seamless = false;
}

int32_t ADXT_GetStat(ADXT adxt) { return Live(adxt) ? adxt->stat : ADXT_STAT_STOP; }
int32_t ADXT_GetErrCode(ADXT adxt) { return Live(adxt) ? adxt->err : 0; }

void ADXT_SetOutVol(ADXT adxt, int32_t vol)
{
    if (Live(adxt)) adxt->volume = vol;
}
int32_t ADXT_GetOutVol(ADXT adxt) { return Live(adxt) ? adxt->volume : 0; }

void ADXT_SetOutPan(ADXT adxt, int32_t ch, int32_t pan)
{
    if (Live(adxt) && ch >= 0 && ch < 2) adxt->pan[ch] = pan;
}
int32_t ADXT_GetOutPan(ADXT adxt, int32_t ch) { return Live(adxt) && ch >= 0 && ch < 2 ? adxt->pan[ch] : 0; }

void ADXT_Pause(ADXT adxt, int32_t sw)
{
    if (!Live(adxt)) return;
    if (adxt->stat == ADXT_STAT_PLAYING) Advance(adxt, KitNowMicro());
    adxt->paused = sw != 0;
}

void ADXT_SetLpFlg(ADXT adxt, int32_t flg)
{
    if (Live(adxt)) adxt->lpFlg = flg;
}
int32_t ADXT_GetLpCnt(ADXT adxt) { return Live(adxt) ? adxt->loopCount : 0; }

void ADXT_GetTime(ADXT adxt, int32_t* ncount, int32_t* tscale)
{
    const bool known = Live(adxt) && adxt->stat >= ADXT_STAT_PREP && adxt->stat != ADXT_STAT_ERROR;
    if (ncount) *ncount = known ? int32_t(adxt->position) : 0;
    if (tscale) *tscale = known ? int32_t(adxt->hdr.sampleRate) : 1;
}

int32_t ADXT_GetNumSmpl(ADXT adxt)
{
    return Live(adxt) && adxt->stat >= ADXT_STAT_PREP && adxt->stat != ADXT_STAT_ERROR ? int32_t(adxt->hdr.sampleCount)
                                                                                      : 0;
}

void ADXT_SetSeamlessLp(ADXT adxt, int32_t flg)
{
    if (Live(adxt)) adxt->seamlessLp = flg;
}

void ADXT_StartSeamless(ADXT adxt)
{
    if (!Live(adxt) || adxt->entryCount == 0) return;
    const int32_t lp = adxt->seamlessLp;
    Start(adxt, adxt->entry[0], false);
    adxt->seamless = true;
    adxt->seamlessLp = lp;
    adxt->entryPlaying = 0;
}

void ADXT_ReleaseSeamless(ADXT adxt)
{
    if (Live(adxt)) adxt->seamlessLp = 0;
}

void ADXT_EntryFname(ADXT adxt, const char* fname)
{
    if (Live(adxt) && adxt->entryCount < KIT_MAX_SEAMLESS) adxt->entry[adxt->entryCount++] = FileSource(fname);
}

void ADXT_EntryAfs(ADXT adxt, int32_t pt, int32_t fid)
{
    if (Live(adxt) && adxt->entryCount < KIT_MAX_SEAMLESS) adxt->entry[adxt->entryCount++] = AfsSource(pt, fid);
}

void ADXT_ResetEntry(ADXT adxt)
{
    if (!Live(adxt)) return;
    adxt->entryCount = 0;
    adxt->entryPlaying = 0;
}

void ADXT_AttachAhx(ADXT adxt, void* work, int32_t worksize)
{
    if (Live(adxt) && work && worksize > 0) adxt->ahx = true;
}

void ADXT_DetachAhx(ADXT adxt)
{
    if (Live(adxt)) adxt->ahx = false;
}

// ---- AIXP ---------------------------------------------------------------------------------
AIXP AIXP_Create(int32_t maxnch, int32_t maxntr, void* work, int32_t worksize)
{
    return Take(s_aixp, true, maxnch, maxntr, false, work, worksize);
}

AIXP AIXP_Create3D(int32_t maxntr, void* work, int32_t worksize)
{
    return Take(s_aixp, true, 1, maxntr, true, work, worksize);
}

void AIXP_Destroy(AIXP aixp)
{
    if (Live(aixp)) static_cast<Player&>(*aixp) = Player{};
}

void AIXP_StartFname(AIXP aixp, const char* fname, void*) { Start(aixp, FileSource(fname), false); }
void AIXP_StartAfs(AIXP aixp, int32_t pt, int32_t fid) { Start(aixp, AfsSource(pt, fid), false); }

void AIXP_SetLpInfo(AIXP aixp, int32_t start, int32_t length)
{
    if (!Live(aixp)) return;
    aixp->aixLoopStart = std::max(start, 0);
    aixp->aixLoopLen = std::max(length, 0);
}

void AIXP_SetLpSw(AIXP aixp, int32_t sw)
{
    if (Live(aixp)) aixp->aixLpSw = sw;
}

void AIXP_Stop(AIXP aixp)
{
    if (Live(aixp)) aixp->stat = ADXT_STAT_STOP;
}

int32_t AIXP_GetStat(AIXP aixp)
{
    if (!Live(aixp)) return AIXP_STAT_STOP;
    switch (aixp->stat) {
    case ADXT_STAT_STOP: return AIXP_STAT_STOP;
    case ADXT_STAT_DECINFO:
    case ADXT_STAT_PREP: return AIXP_STAT_PREP;
    case ADXT_STAT_PLAYING: return AIXP_STAT_PLAYING;
    case ADXT_STAT_PLAYEND: return AIXP_STAT_PLAYEND;
    default: return AIXP_STAT_ERROR;
    }
}

void AIXP_SetOutVol(AIXP aixp, int32_t vol)
{
    if (Live(aixp)) aixp->volume = vol;
}
int32_t AIXP_GetOutVol(AIXP aixp) { return Live(aixp) ? aixp->volume : 0; }

void AIXP_SetTrackVol(AIXP aixp, int32_t track, int32_t vol)
{
    if (Live(aixp) && track >= 0 && track < 8) aixp->trackVol[track] = vol;
}
int32_t AIXP_GetTrackVol(AIXP aixp, int32_t track)
{
    return Live(aixp) && track >= 0 && track < 8 ? aixp->trackVol[track] : 0;
}

void AIXP_Pause(AIXP aixp, int32_t sw)
{
    if (!Live(aixp)) return;
    if (aixp->stat == ADXT_STAT_PLAYING) Advance(aixp, KitNowMicro());
    aixp->paused = sw != 0;
}

// ---- test hooks -----------------------------------------------------------------------------
KitStreamPlayerInfo KitAdxtGetInfo(ADXT adxt) { return Info(adxt); }
KitStreamPlayerInfo KitAixpGetInfo(AIXP aixp) { return Info(aixp); }

int32_t KitAdxtLiveCount()
{
    return int32_t(std::count_if(std::begin(s_adxt), std::end(s_adxt), [](const Player& p) { return p.live; }));
}

void KitAdxtSetErrCode(ADXT adxt, int32_t code)
{
    if (Live(adxt)) adxt->err = code;
}
