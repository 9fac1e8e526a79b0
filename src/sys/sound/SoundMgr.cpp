// Sound manager: categories and ports, plays, handles, the server turn, the
// request log and the facade. The packs live in SoundMgr_pack.cpp.
// Sections: [helpers] [life cycle] [play] [handles] [categories] [server] [log] [facade]
#include "sound/SoundMgr.h"
#include "DebugMenuFacade.h"
#include "sound/SoundMgr_local.h"
#include "ConfigMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxNumber.h"
#include "Teskel.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>

// Turns requests for rows of the sound table into plays on the sound library's ADX ports and
// sound-effect units, and hands back handles by which a play can be changed later. Play claims a
// port, starts the library and stamps the port with a serial number; the handle calls compare that
// number before they touch the port. ExecServer, run once per server turn, reads the library's
// states back, frees ended ports and spreads changed category volumes. The port tables in m_sndCat
// are the state shared by these steps; Init builds them and Finish empties them, so plays belong
// between the two.
CSoundMgr* pSoundMgr = nullptr;

namespace {

// ---- [helpers] ----------------------------------------------------------------

struct CategorySetup {
    PxSint32 playerType;
    PxUint32 portNum;
    PxSint32 firstChannel;   // the sound library's first ADX port or unit
};
// The row index is the category number. Channel ranges of one player type must not overlap, or two
// ports would drive the same channel: ADX takes 0-2, 3-6 and 7, the units 0-3, 4-51 and 52-53. A
// category can have at most 64 ports, as the handle keeps the port index in 6 bits.
constexpr CategorySetup kCategorySetup[] = {
    {SND_PLAYER_ADX, 3, 0},  {SND_PLAYER_ADX, 4, 3},  {SND_PLAYER_ADX, 1, 7},
    {SND_PLAYER_SE, 4, 0},   {SND_PLAYER_SE, 48, 4},  {SND_PLAYER_SE, 2, 52},
};
static_assert(std::size(kCategorySetup) == CATEGORY_COUNT);
constexpr PxSint32 kCategories = PxSint32(CATEGORY_COUNT);

// Categories that play at the operator's attract volume outside the game.
bool AttractCategory(PxSint32 category) { return category == 0 || category == 1 || category == 4; }

// The two player types number their states differently, so a state means nothing without its type:
// 1 is a handed-out ADX port but a stopped, free unit.
bool PortFree(PxSint32 playerType, PxSint32 stat)
{
    if (playerType == SND_PLAYER_ADX) return stat == SND_ADX_STAT_END || stat == SND_ADX_STAT_ERROR;
    return stat == SND_SE_STAT_IDLE || stat == SND_SE_STAT_STOP;
}

// A fade of one frame or fewer is a volume set at once; a negative count
// (from a stage script) must not become a fade of four billion frames.
PxUint32 FadeFrames(PxSint32 frames) { return frames > 1 ? PxUint32(frames) : 0u; }

// Names the unit and the package last played on it; the other fields stay zero, and a caller that
// sets a volume fills that in itself.
TkSeUnit UnitRequest(const CSoundMgr::PORT& port)
{
    TkSeUnit unit{};
    unit.unitId = PxUint32(port.no);
    unit.packageHandle = port.au.package;
    return unit;
}

}  // namespace

PxSint32 SoundMgr_VolumeToLevel(PxFloat32 vol)
{
    // Zero and negative volumes leave here too, so the logarithm below gets positive numbers only.
    // Examples: 1.0 gives 0, 0.5 gives 200 × -0.301 = -60.2, cut to -60, and 2.0 gives +60.
    if (!(vol >= 1.1920929e-7f)) return -960;   // NaN is silence too
    // Single precision, so that 0.1 gives -200 and not -199; past the float range, the largest float.
    return PxSatCast<PxSint32>(200.0f * std::log10(std::min(vol, FLT_MAX)));
}

// ---- [life cycle] ---------------------------------------------------------------

CSoundMgr::CSoundMgr()
    : m_magic(0),
      m_acxData(nullptr),
      m_cbcData{},
      m_auSeHandle{},
      m_sndCat{},
      m_notApplyMV(1),
      m_preMode(-1),
      m_fplog(nullptr),
      m_initialized(0)
{
#if PX_DEBUG
    m_fplog = PxFileCreateRegular("sound.log");   // a pipe in its place would hold the game thread
    if (!m_fplog) m_fplog = stdout;
#endif
}

CSoundMgr::~CSoundMgr()
{
    // Finish does not free this pack, so it is released here.
    AcxFreePack();
    SeFreePackAll();
    for (CATEGORY& cat : m_sndCat) {
        // After Finish the pointers are already null and this deletes nothing; it matters when the
        // object is destroyed without Finish.
        delete[] cat.ports;
        cat.ports = nullptr;
    }
    // The log may be standard output, the constructor's fallback, which is not this object's to
    // close.
    if (m_fplog && m_fplog != stdout) std::fclose(m_fplog);
    m_fplog = nullptr;
}

void CSoundMgr::Init()
{
    for (PxSint32 i = 0; i < SND_ADX_PORT_NUM; ++i) TkAdxHandleCreate(i, 2, 48000, 0, nullptr, 0, 0);
    for (PxSint32 c = 0; c < kCategories; ++c) {
        CATEGORY& cat = m_sndCat[c];
        const CategorySetup& s = kCategorySetup[c];
        // Null on the first call; on a repeated Init this releases the earlier table.
        delete[] cat.ports;
        cat.playerType = s.playerType;
        cat.portNum = s.portNum;
        cat.ports = new PORT[s.portNum];
        for (PxUint32 i = 0; i < s.portNum; ++i) {
            cat.ports[i] = PORT{};
            cat.ports[i].no = s.firstChannel + PxSint32(i);
            cat.ports[i].priority = INT_MIN;
            // The zero left by PORT{} is no free state for an ADX port, and Play would never hand
            // it out, so the free state is set by player type.
            cat.ports[i].stat = s.playerType == SND_PLAYER_ADX ? SND_ADX_STAT_END : SND_SE_STAT_IDLE;
        }
        cat.volume = VOLUME{1.0f, 1.0f};
    }
#if PX_DEBUG
    // The menu keeps pointers into this object. The adjusters write only the requested volume;
    // ExecServer carries it to the ports, and only while m_notApplyMV is 0.
    DebugMenuAddToggle("Sound", "Disable", &m_notApplyMV);
    DebugMenuAddAdjustB("Sound", "BGM   Volume", &m_sndCat[0].volume.req, 0.02f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Sound", "VOICE Volume", &m_sndCat[1].volume.req, 0.02f, 0.0f, 1.0f, "%4.2f");
    DebugMenuAddAdjustB("Sound", "SE    Volume", &m_sndCat[4].volume.req, 0.02f, 0.0f, 1.0f, "%4.2f");
#endif
    // A pointer held here is dropped without being freed, so the pack has to be loaded after Init.
    m_acxData = nullptr;
    m_initialized = 1;
}

void CSoundMgr::Finish()
{
#if PX_DEBUG
    // The menu entries point at members of this object and must go before it is deleted.
    DebugMenuDelete("Sound", nullptr);
#endif
    for (CATEGORY& cat : m_sndCat) {
        delete[] cat.ports;
        // Leaves no ports and a null table, so handles are refused as out of range from here on
        // and the destructor has nothing left to delete.
        cat = CATEGORY{};
    }
    for (PxSint32 i = 0; i < SND_ADX_PORT_NUM; ++i) TkAdxHandleDestroy(i);
    SeFreePackAll();
    m_initialized = 0;
}

CSoundMgr::PORT* CSoundMgr::GetCategoryPort(PxSint32 category, PxSint32 port)
{
    // As unsigned numbers, negative arguments become huge, so one comparison rejects both ends of
    // the range.
    const PxUint32 categoryNo = PxUint32(category), portNo = PxUint32(port);
    if (!SND_CHECK(categoryNo < CATEGORY_COUNT)) return nullptr;
    if (!SND_CHECK(portNo < m_sndCat[categoryNo].portNum)) return nullptr;
    return &m_sndCat[categoryNo].ports[portNo];
}

const CSoundMgr::CATEGORY* CSoundMgr::GetCategory(PxSint32 categoryNo) const
{
    // The null table marks the time before Init and after Finish.
    if (categoryNo < 0 || categoryNo >= kCategories || !m_sndCat[categoryNo].ports) return nullptr;
    return &m_sndCat[categoryNo];
}

CSoundMgr::VOLUME* CSoundMgr::CategoryVolume(PxSint32 categoryNo)
{
    return categoryNo >= 0 && categoryNo < kCategories ? &m_sndCat[categoryNo].volume : nullptr;
}

// ---- [play] ---------------------------------------------------------------------

sndHandle CSoundMgr::Play(PxSint32 reqID, PxFloat32 vol, PxSint32 pan, PxSint32 portNo)
{
    // The cast also refuses negative IDs, such as the -1 of a name that was not found.
    if (PxUint32(reqID) >= PxUint32(SE_PROPERTY_TBL_NUM)) {
        PxErrorPrint("CSoundMgr::Play : reqID is over to range");
        return sndHandle();
    }
    const SE_PROPERTY& row = SE_PROPERTY_TBL[reqID];
    if (PxUint32(row.category) >= CATEGORY_COUNT) {
        PxErrorPrint("CSoundMgr::Play : category is over to range");
        return sndHandle();
    }
    // The number is used up even if the request is refused further down, so gaps are normal. It
    // wraps from 65535 to 0.
    const PxUint16 magic = m_magic++;
    CATEGORY& cat = m_sndCat[row.category];

    PxSint32 index = -1;
    if (portNo < 0) {
        for (PxUint32 i = 0; i < cat.portNum; ++i) {
            if (!PortFree(cat.playerType, cat.ports[i].stat)) continue;
            // Claimed at once, not at the next server turn; otherwise a second request in the same
            // frame would get the same port. The state also makes ExecServer start following the
            // port.
            cat.ports[i].stat = cat.playerType == SND_PLAYER_ADX ? SND_ADX_STAT_HANDED : SND_SE_STAT_PLAY;
            cat.ports[i].priority = 0;
            index = PxSint32(i);
            break;
        }
        if (index < 0) {
            Log("[Port not found]\tcategory=%d\t", row.category);
            Log("reqID=%d\n", reqID);
            return sndHandle();
        }
    } else if (PxUint32(portNo) < cat.portNum) {
        // A port named by the caller is taken whatever its state, and its state is not changed
        // here. An earlier play on it loses its handle, because the magic is replaced below.
        index = portNo;
    } else {
        PxErrorPrint("CSoundMgr::Play : port %d is over to range", portNo);
        return sndHandle();
    }
    PORT& port = cat.ports[index];

    // The port remembers the volume without the category's share, since ExecServer multiplies that
    // in again. With vol 0.8 and a category volume of 0.5, the library gets 0.4 and the port keeps
    // 0.8.
    PxFloat32 stored = vol;
    if (!m_notApplyMV) vol *= cat.volume.cur;
    if (ModeCtrl && ModeCtrl->GetMode() != MAINMODE_GAME && AttractCategory(row.category)) {
        // The operator's volume replaces the caller's and the category's instead of scaling them,
        // and is also what the port remembers.
        vol = ConfigMgr_GetAdverSoundVolume();
        stored = vol;
    }

    if (cat.playerType == SND_PLAYER_ADX) {
        if (row.category <= 2) {
            // For a streamed row, bank is the archive partition and acxno the file index inside
            // it.
            TkAdxPlayStartAfs(port.no, row.bank, row.acxno, 0, 0, 1);
        } else {
            if (!m_acxData) return sndHandle();
            TkAdxPlayStartMemoryIndex(port.no, m_acxData, row.acxno);
        }
        TkAdxVolumeDirectSet(port.no, SoundMgr_VolumeToLevel(vol), -1);
    } else {
        // An effect can only start once its bank's pack is loaded; until then the request ends
        // with the invalid handle.
        if (PxUint32(row.bank) >= AU_BANK_NUM_MAX || !m_cbcData[row.bank]) return sndHandle();
        TkSeUnit unit{};
        unit.unitId = PxUint32(port.no);
        unit.packageHandle = m_auSeHandle[row.bank];
        unit.cueId = PxUint32(row.acxno);
        unit.volume = vol;
        unit.ang_ofst = PxFloat32(pan);
        TkSeUnitPlay(&unit);
        // Later stop, volume and state requests for this unit must name the same package, so it is
        // kept with the port.
        port.au.package = m_auSeHandle[row.bank];
    }
    // Written only after the start, so a request refused above leaves the previous play's handle
    // matching.
    port.magic = magic;
    port.volume = stored;

    // Example: player 1, category 4, port 2, magic 3 pack to 1 + (4 << 2) + (2 << 6) + (3 << 12) =
    // 0x3091. The top four bits stay zero, so a real handle can never equal the invalid -1.
    const sndHandle handle(PxUint32(cat.playerType), PxUint32(row.category), PxUint32(index), magic);
    Log("[Play]\treqID=%d\thandle=0x%08x\t(\tplayer=%d\tcategory=%d\tport=%d\tmagic=%d\t)\n", reqID,
        PxUint32(handle.value), handle.player, handle.category, handle.port, handle.magic);
#if PX_DEBUG
    if (row.category == 0) PxPrint("SoundMgr : PlayBGM %08x\n", unsigned(magic));
#endif
    return handle;
}

// ---- [handles] ------------------------------------------------------------------

// The port of a handle that is still its play's; null (with a note) for an
// invalid, out-of-range or stale handle. Handles come from scripts too, so the
// range is checked in every configuration.
CSoundMgr::PORT* CSoundMgr::HandlePort(sndHandle handle, const char* what)
{
    if (!handle.is_valid()) return nullptr;
    const PxUint32 c = handle.category, p = handle.port;
    // Besides the ranges, the four unused bits must be zero and the player type must be the
    // category's own, since the calls that follow choose the library interface by category.
    if ((PxUint32(handle.value) >> 28) != 0 || c >= CATEGORY_COUNT || p >= m_sndCat[c].portNum ||
        PxSint32(handle.player) != m_sndCat[c].playerType) {
        PxErrorPrint("CSoundMgr::%s : handle 0x%08x is out of range", what, PxUint32(handle.value));
        return nullptr;
    }
    PORT& port = m_sndCat[c].ports[p];
    // The port has been given to a newer play, which an old handle must not stop or change. A play
    // that merely ended still matches until its port is reused.
    if (port.magic != handle.magic) {
#if PX_DEBUG
        PxPrint("soundMgr : mismatch magicNo(%d %d)\n", PxSint32(c), PxSint32(p));
#endif
        return nullptr;
    }
    return &port;
}

// Only tells the library; the port's state is left to the caller or to the next server turn.
void CSoundMgr::StopPort(PxSint32 categoryNo, PORT& port)
{
    if (m_sndCat[categoryNo].playerType == SND_PLAYER_ADX) {
        TkAdxPlayStop(port.no);
    } else {
        TkSeUnit unit = UnitRequest(port);
        TkSeUnitStop(&unit);
    }
}

void CSoundMgr::ApplyVolume(PxSint32 categoryNo, PORT& port, PxFloat32 vol)
{
    if (m_sndCat[categoryNo].playerType == SND_PLAYER_ADX) {
        // A port due to stop by itself keeps its level, so that the volume set on each server turn
        // does not cut into a fade that ends in a stop.
        if (TkAdxAutoStopCheck(port.no)) {
            Log("[IgnoreSetVolume]\tmagic=%d\n", port.magic);
            return;
        }
        TkAdxVolumeDirectSet(port.no, SoundMgr_VolumeToLevel(vol), -1);
    } else {
        TkSeUnit unit = UnitRequest(port);
        unit.volume = vol;
        TkSeUnitSetVolume(&unit);
    }
}

// The fade of one port without a handle, for whole categories. The target volume is passed on
// unscaled and is not stored in the port.
void CSoundMgr::FadePort(PxSint32 categoryNo, PORT& port, PxSint32 frames, PxFloat32 vol, PxBool stop)
{
    if (m_sndCat[categoryNo].playerType != SND_PLAYER_ADX) {
        PxErrorPrint("CSoundMgr::AutoFadeStart is not support criAudio");
        return;
    }
    if (TkAdxAutoStopCheck(port.no)) return;
    TkAdxAutoFadeStart(port.no, FadeFrames(frames), vol, stop, -1);
}

void CSoundMgr::Stop(sndHandle handle)
{
    PORT* port = HandlePort(handle, "Stop");
    if (!port) return;
    StopPort(handle.category, *port);
    // Marked free at once, so the next Play can take the port without waiting for a server turn.
    // ExecServer then skips it, which is why a stopped play logs "[Stop]" and no "[Release]".
    port->stat = m_sndCat[handle.category].playerType == SND_PLAYER_ADX ? SND_ADX_STAT_END : SND_SE_STAT_IDLE;
    LogHandle("[Stop]", handle);
#if PX_DEBUG
    if (handle.category == 0) PxPrint("SoundMgr : StopBGM %08x\n", unsigned(handle.magic));
#endif
}

void CSoundMgr::SetVolume(sndHandle handle, PxFloat32 vol)
{
    PORT* port = HandlePort(handle, "SetVolume");
    if (!port) return;
    // The category volume is applied here even while m_notApplyMV is set. It is 1.0 from Init
    // until a server turn applies another, and the port again stores the unscaled value.
    ApplyVolume(handle.category, *port, vol * m_sndCat[handle.category].volume.cur);
    port->volume = vol;
}

void CSoundMgr::AutoFadeStart(sndHandle handle, PxSint32 frames, PxFloat32 vol, PxBool stop)
{
    PORT* port = HandlePort(handle, "AutoFadeStart");
    if (!port) return;
    if (m_sndCat[handle.category].playerType != SND_PLAYER_ADX) {
        PxErrorPrint("CSoundMgr::AutoFadeStart is not support criAudio");
        return;
    }
    // Asked once before logging, so that the log line and the decision below agree. An ADX port
    // already due to stop takes no new fade.
    const bool ignored = TkAdxAutoStopCheck(port->no);
    Log("%s\thandle=0x%08x\t(\tplayer=%d\tcategory=%d\tport=%d\tmagic=%d\t)\tframe=%d\tvolume=%f\tstop=%d\n",
        ignored ? "[IgnoreAutoFade]" : "[Fade]", PxUint32(handle.value), handle.player, handle.category,
        handle.port, handle.magic, frames, double(vol), PxSint32(stop));
    if (!ignored) TkAdxAutoFadeStart(port->no, FadeFrames(frames), vol, stop, -1);
}

// ---- [categories] ----------------------------------------------------------------

void CSoundMgr::StopCategory(PxSint32 category)
{
    const PxUint32 categoryNo = PxUint32(category);
    if (!SND_CHECK(categoryNo < CATEGORY_COUNT)) return;
    CATEGORY& cat = m_sndCat[categoryNo];
    // Unlike Stop, this leaves the states alone: the ports become free when ExecServer sees that
    // the library has ended them, and a Play before then cannot pick them.
    for (PxUint32 i = 0; i < cat.portNum; ++i) StopPort(category, cat.ports[i]);
}

void CSoundMgr::SetVolumeCategory(PxSint32 category, PxFloat32 vol)
{
    const PxUint32 categoryNo = PxUint32(category);
    if (!SND_CHECK(categoryNo < CATEGORY_COUNT)) return;
    CATEGORY& cat = m_sndCat[categoryNo];
    for (PxUint32 i = 0; i < cat.portNum; ++i) {
        // Sets each port's own volume, not the category's, and without the category factor. A
        // later Play stores its own volume, so this affects the sounds now on the ports and not
        // future ones.
        ApplyVolume(category, cat.ports[i], vol * 1.0f);
        cat.ports[i].volume = vol;
    }
}

void CSoundMgr::AutoFadeStartCategory(PxSint32 category, PxSint32 frames, PxFloat32 vol, PxBool stop)
{
    const PxUint32 categoryNo = PxUint32(category);
    if (!SND_CHECK(categoryNo < CATEGORY_COUNT)) return;
    CATEGORY& cat = m_sndCat[categoryNo];
    for (PxUint32 i = 0; i < cat.portNum; ++i) FadePort(category, cat.ports[i], frames, vol, stop);
}

// ---- [server] -----------------------------------------------------------------------

// Follows every port in use; a port whose play the library reports ended is
// free again.
void CSoundMgr::ExecServer()
{
    if (!m_initialized) return;
    for (PxSint32 c = 0; c < kCategories; ++c) {
        CATEGORY& cat = m_sndCat[c];
        for (PxUint32 i = 0; i < cat.portNum; ++i) {
            PORT& port = cat.ports[i];
            const bool adx = cat.playerType == SND_PLAYER_ADX;
            // An ADX port in error is free but still polled, so it can leave that state; a unit is
            // followed only while it plays.
            if (adx ? port.stat == SND_ADX_STAT_END : port.stat != SND_SE_STAT_PLAY) continue;
            const bool wasFree = PortFree(cat.playerType, port.stat);
            if (adx) {
                const PxSint32 stat = TkAdxStatusGet(port.no);
                // The library's 0 becomes the end state, which PortFree accepts and the test above
                // skips from the next turn on.
                port.stat = stat == 0 ? SND_ADX_STAT_END : stat;
            } else {
                TkSeUnit unit = UnitRequest(port);
                port.stat = TkSeUnitCheck(&unit);
            }
            if (!m_notApplyMV) {
                // Reapplied each turn, so a changed request reaches running sounds: port volume
                // 0.8 with a request of 0.5 gives 0.4, ADX level -79.
                ApplyVolume(c, port, port.volume * cat.volume.req);
                // Reached only for a port being followed. In an idle category cur keeps its old
                // value, so the first play after a change starts with that and is corrected in the
                // next turn.
                cat.volume.cur = cat.volume.req;
            }
            // Logs the change to free once; an ADX port staying in error was free before and adds
            // no line.
            if (!wasFree && PortFree(cat.playerType, port.stat)) {
                LogHandle("[Release]", sndHandle(PxUint32(cat.playerType), PxUint32(c), i, port.magic));
            }
        }
    }
}

// ---- [log] ------------------------------------------------------------------------------

void CSoundMgr::Log(const char* fmt, ...)
{
#if PX_DEBUG
    if (!m_fplog) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(m_fplog, fmt, ap);
    va_end(ap);
    // Flushed after each call, so the last requests are not left in the buffer if the program
    // dies.
    std::fflush(m_fplog);
#else
    (void)fmt;
#endif
}

void CSoundMgr::LogHandle(const char* tag, sndHandle handle)
{
    Log("%s\thandle=0x%08x\t(\tplayer=%d\tcategory=%d\tport=%d\tmagic=%d\t)\n", tag, PxUint32(handle.value),
        handle.player, handle.category, handle.port, handle.magic);
}

// ---- [facade] -----------------------------------------------------------------------------

#define SOUNDMGR_REQUIRED(...) \
    if (!PX_VERIFY(pSoundMgr)) return __VA_ARGS__

void SoundMgr_Init()
{
    if (pSoundMgr) return;
    pSoundMgr = new CSoundMgr;
    pSoundMgr->Init();
}

void SoundMgr_Finish()
{
    if (!pSoundMgr) return;
    // Finish works on the live instance, so it comes before the delete; clearing the pointer makes
    // later facade calls take their refusal path.
    pSoundMgr->Finish();
    delete pSoundMgr;
    pSoundMgr = nullptr;
}

void SoundMgr_ExecServer()
{
    if (pSoundMgr) pSoundMgr->ExecServer();
}

sndHandle SoundMgr_Play(PxSint32 reqID) { return SoundMgr_Play(reqID, 1.0f, 0); }
// The type of the second argument decides its meaning: 1 is a pan, 1.0f a volume. A double such as
// 0.5 fits both overloads equally and does not compile.
sndHandle SoundMgr_Play(PxSint32 reqID, PxSint32 pan) { return SoundMgr_Play(reqID, 1.0f, pan); }
sndHandle SoundMgr_Play(PxSint32 reqID, PxFloat32 vol) { return SoundMgr_Play(reqID, vol, 0); }

sndHandle SoundMgr_Play(PxSint32 reqID, PxFloat32 vol, PxSint32 pan)
{
    SOUNDMGR_REQUIRED(sndHandle());
    return pSoundMgr->Play(reqID, vol, pan, -1);
}

sndHandle SoundMgr_PlayPort(PxSint32 reqID, PxSint32 port)
{
    SOUNDMGR_REQUIRED(sndHandle());
    // A negative port is not refused: Play then searches for the first free one.
    return pSoundMgr->Play(reqID, 1.0f, 0, port);
}

void SoundMgr_Stop(sndHandle handle)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->Stop(handle);
}

void SoundMgr_StopCategory(PxSint32 category)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->StopCategory(category);
}

void SoundMgr_StopAll()
{
    SOUNDMGR_REQUIRED();
    // Reaches only ports that belong to a category, so ADX ports 8 and 9 are not stopped.
    for (PxSint32 c = 0; c < kCategories; ++c) pSoundMgr->StopCategory(c);
}

void SoundMgr_SetVolume(sndHandle handle, PxFloat32 vol)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->SetVolume(handle, vol);
}

void SoundMgr_SetVolumeCategory(PxSint32 category, PxFloat32 vol)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->SetVolumeCategory(category, vol);
}

void SoundMgr_AutoFadeStart(sndHandle handle, PxSint32 frames, PxFloat32 vol, PxBool stop)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->AutoFadeStart(handle, frames, vol, stop);
}

void SoundMgr_AutoFadeStartCategory(PxSint32 category, PxSint32 frames, PxFloat32 vol, PxBool stop)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->AutoFadeStartCategory(category, frames, vol, stop);
}

void SoundMgr_SetNotApplyMasterVolume(PxBool flag)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->SetNotApplyMasterVolume(flag);
}

PxSint32 SoundMgr_SeEntryPack(const char* drive, const char* file, PxSint32 bank)
{
    SOUNDMGR_REQUIRED(0);
    return pSoundMgr->SeEntryPack(drive, file, bank) ? 1 : 0;
}

PxBool SoundMgr_SeIsEntryPack(PxSint32 bank)
{
    SOUNDMGR_REQUIRED(PX_FALSE);
    return pSoundMgr->SeIsEntryPack(bank);
}

void SoundMgr_SeFreePack(PxSint32 bank)
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->SeFreePack(bank);
}

void SoundMgr_SeFreePackAll()
{
    SOUNDMGR_REQUIRED();
    pSoundMgr->SeFreePackAll();
}

PxSint32 SoundMgr_AcxEntryPack(const char* path)
{
    SOUNDMGR_REQUIRED(0);
    pSoundMgr->AcxEntryPack(path);
    return 0;
}

PxSint32 SoundMgr_AcxFreePack()
{
    SOUNDMGR_REQUIRED(0);
    pSoundMgr->AcxFreePack();
    return 0;
}

// Reads only the sound table, so it works without the manager.
PxSint32 SoundMgr_StringToID(const char* name) { return SoundTable_FindName(name); }
void SoundMgr_ClearOnGame() {}
void SoundMgr_DispDebug() {}
