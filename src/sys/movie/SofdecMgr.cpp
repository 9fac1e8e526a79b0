// Movie manager: slots, name rules, the per-frame states and the facade.
// Sections: [names] [task] [slots] [queries] [facade]
#include "movie/SofdecMgr.h"
#include "DebugMenuFacade.h"
#include "ConfigMgr.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvSfdRender.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxFile.h"
#include "Resolution.h"
#include "SysUtil.h"
#include "ZtPrint.h"
#include "GL/qnGL.h"
#include "sound/SoundMgr.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Set by the constructor and cleared by the destructor. The facade functions test it, so they may
// be called while no manager exists.
CSofdecMgr* pSofdecMgr = nullptr;

// The index overloads of SofdecMgr_Load and SofdecMgr_LoadNext pick from here. No entry starts
// with '#', '+' or '@', so MakePath looks for all of them directly in "fsys+/sfd/".
const char SfdNameTbl[SFD_NAME_TBL_NUM][64] = {
    "mov_adv_010_advertize.sfd",    "mov_st4_010_mini11before.sfd", "mov_st4_020_mini11after.sfd",
    "mov_st4_030_mini12success.sfd", "mov_st4_040_mini12faled.sfd",  "mov_st4_050_stageevent.sfd",
    "mov_st4_060_stageevent.sfd",   "st1_01.sfd",                   "st4_boss_before.sfd",
    "st4_sc07_after.sfd",           "st4_sc_last_after.sfd",
};

namespace {

// ---- module state: each slot's decoder work, reserved for the whole run ----
alignas(64) PxUint8 g_SofdecWork[SFD_SLOT_NUM][SFD_WORK_SIZE];
// The compose program, shared by every manager until SofdecMgr_DeleteShader.
PxUint32 YUV_prog = 0;
// Both hooks may be null: without GetEnv nothing is drawn, and without BuildShader the program
// stays 0 and only the black backdrop appears.
SofdecMgrHooks s_hooks = {nullptr, nullptr};

DvEnv* MovieEnv() { return s_hooks.GetEnv ? s_hooks.GetEnv(SFD_ENV_ID) : nullptr; }

bool ValidSlot(PxSint32 slot) { return slot >= 0 && slot < SFD_SLOT_NUM; }

}  // namespace

// ---- [names] -------------------------------------------------------------------

// The first character picks the directory: '#' location and ratio suffix,
// '+' ratio suffix, '@' location suffix (the character is dropped); any
// other keeps the name whole in "fsys+/sfd/".
PxBool CSofdecMgr::MakePath(const char* name, char* dir, size_t dirSize, const char** file) const
{
    // On refusal dir and file are left unwritten, so callers must test the result before using
    // them.
    if (!name) return PX_FALSE;
    const char* location = "";
    const char* ratio = "";
    switch (name[0]) {
    case '#': location = m_dirLocationSuffix; ratio = m_dirRatioSuffix; ++name; break;
    case '+': ratio = m_dirRatioSuffix; ++name; break;
    case '@': location = m_dirLocationSuffix; ++name; break;
    default: break;
    }
    // The test comes after the marker is dropped, so it judges the name that will really be
    // opened.
    if (!IsDataTreeName(name)) return PX_FALSE;
    // With the suffixes "us" and "_vga", "#a.sfd" gives the directory "fsys+/sfd/us_vga" and the
    // file "a.sfd". The file pointer points into name, so it is valid only as long as name is.
    std::snprintf(dir, dirSize, "fsys+/sfd/%s%s", location, ratio);
    *file = name;
    return PX_TRUE;
}

// ---- [task] --------------------------------------------------------------------

CSofdecMgr::CSofdecMgr(VlTask* parent) : VlTask(parent), m_MovieData{}, m_dirLocationSuffix{}, m_dirRatioSuffix{}
{
    pSofdecMgr = this;
    // m_MovieData was zeroed in the initialiser list, so ClearSlot finds no movie to destroy here.
    for (SMovieData& m : m_MovieData) ClearSlot(m);
    // The compose program: the Y plane on the primitive's texture, Cr and Cb
    // on units 4 and 5. Its opacity "Rate" is 1: the program is ours alone,
    // and an unset uniform would leave the frame fully transparent.
    SofdecMgr_LoadShader();
    YUVCompose = DvPrimitiveShader{};
    YUVCompose._shader_program_no = PxSint32(YUV_prog);
    // The locations are read once, here, so the program must exist by now. Without one they are
    // -1, and DrawSlot skips the frame because the program number is 0.
    YUVCompose._uniform_location_texture = YUV_prog ? glGetUniformLocationARB(YUV_prog, "YTexture") : -1;
    YUVCompose._num_argi = 2;
    YUVCompose._uniform_location_argi[0] = YUV_prog ? glGetUniformLocationARB(YUV_prog, "CrTexture") : -1;
    YUVCompose._uniform_location_argi[1] = YUV_prog ? glGetUniformLocationARB(YUV_prog, "CbTexture") : -1;
    // These are the texture units the two samplers read from; the order Cr, Cb must match the
    // surface indices 0 and 1 in DrawSlot.
    YUVCompose._uniform_value_argi[0] = 4;
    YUVCompose._uniform_value_argi[1] = 5;
    YUVCompose._num_argf = 1;
    YUVCompose._uniform_location_argf[0] = YUV_prog ? glGetUniformLocationARB(YUV_prog, "Rate") : -1;
    YUVCompose._uniform_value_argf[0] = 1.0f;
    PxUint32 w = 0, h = 0;
    const PxSint32 ratio = GetSpriteResolution(&w, &h);
    // This is how far a 4:3 picture reaches past the top and past the bottom of a wider screen. At
    // 1360 x 768 it is (960 - 768) / 2 = 96. It is 0 when the ratio is 1, and the test of w avoids
    // a division by zero.
    m_ydif = ratio != 1 && w ? (960.0f - PxFloat32(h) * (1360.0f / PxFloat32(w))) / 2.0f : 0.0f;
    const PxSint32 region = ConfigMgr_GetRegion();
    std::snprintf(m_dirLocationSuffix, sizeof m_dirLocationSuffix, "%s", region == 1 || region == 2 ? "us" : "");
    std::snprintf(m_dirRatioSuffix, sizeof m_dirRatioSuffix, "%s", GetSpriteRatio() == 1 ? "_vga" : "");
#if PX_DEBUG
    DebugMenuAddToggle("Debug", "Sofdec NoDraw", &m_bNoDraw);
    DebugMenuAddToggle("Debug", "Sofdec DispInfo", &m_bDispInfo);
#endif
}

CSofdecMgr::~CSofdecMgr()
{
    // Only the registered manager clears the pointer, so destroying an older one leaves a newer
    // one reachable.
    if (pSofdecMgr == this) pSofdecMgr = nullptr;
    for (SMovieData& m : m_MovieData) ClearSlot(m);
#if PX_DEBUG
    DebugMenuDelete("Debug", "Sofdec NoDraw");
    DebugMenuDelete("Debug", "Sofdec DispInfo");
#endif
}

// Slots are updated only on frames that do not catch up skipped ones, so the
// play time follows displayed frames.
void CSofdecMgr::Main()
{
    if (FrameRateMgr_GetSkipFrames() > 0) return;
    for (SMovieData& m : m_MovieData) UpdateSlot(m);
}

// Moves a slot through standby, ready and play. The tests are separate ifs, not else branches, so
// a slot that was asked to play early can pass through all three in one call.
void CSofdecMgr::UpdateSlot(SMovieData& m)
{
    VlSfdSimple* movie = m.m_SfdData;
    if (!movie) return;
    if (m.m_PlayMode == SFDPLAY_STANDBY && !movie->CheckBusy()) {
        m.m_PlayMode = SFDPLAY_READY;
        // Set before PlayStart, together with the planar YCC buffer format below, because DrawSlot
        // composes the frame from separate Y, Cr and Cb textures.
        movie->SetYCCPlaneShader(PX_TRUE);
        VlSfdParam param{};
        param.bps = 0x1E00000;
        param.pool = 5;
        param.stm = 1;
        param.compo = VLSFD_COMPO_OPAQ;
        param.buffmt = VLSFD_BUFFMT_PLN_YCC420;
        param.sndfmt = VLSFD_SND_TYPE_ADX;
        param.keycd = nullptr;
        movie->PlayStart(&param, m.m_LoopFlag);
        // The movie is started and paused at once, so it waits in the ready state until Play is
        // requested.
        movie->SetPause(PX_TRUE);
        // Outside the game mode the movie follows the configured advertise volume; in the game
        // mode the volume is not touched here.
        if (GetMainMode() != MAINMODE_GAME) movie->SetVolume(SoundMgr_VolumeToLevel(ConfigMgr_GetAdverSoundVolume()));
    }
    // The request may have been made during standby; it is kept until the slot gets here. Only
    // this step leads to play, so the counters start from zero once per load.
    if (m.m_PlayMode == SFDPLAY_READY && m.m_PlayRequest) {
        movie->SetPause(PX_FALSE);
        m.m_PlayMode = SFDPLAY_PLAY;
        m.m_PlayTime = 0.0f;
        m.m_PlayCue = 0;
        m.m_SubTitleCnt = 0;
    }
    if (m.m_PlayMode == SFDPLAY_PLAY) {
        // Either the pause manager or the slot's own request holds the movie. The result is
        // applied again on each update, so the movie resumes by itself when both are gone.
        const bool hold = !g_CPauseMgr.CheckLevel(1) || m.m_PauseRequest;
        movie->SetPause(hold ? PX_TRUE : PX_FALSE);
        // The play time stands still while the movie is held or not ready, so a pause does not
        // bring the time limits in IsPlay closer.
        if (!hold && movie->CheckReady()) {
            m.m_PlayTime += FrameRateMgr_GetDiffByVcntf();
            const PxUint32 file = PxUint32(movie->GetCurrentFileOrder());
            // The decoder has moved on to another registered file. The time restarts because
            // IsPlay compares it with the length of the current file alone.
            if (file != m.m_PlayCue) {
                m.m_PlayCue = file;
                m.m_PlayTime = 0.0f;
                m.m_SubTitleCnt = 0;
            }
        }
    }
}

// Both slots in render environment 32; nothing while "Sofdec NoDraw" is on.
// With "Sofdec DispInfo" each playing slot lists its decoder's counters.
void CSofdecMgr::Draw()
{
#if PX_DEBUG
    if (m_bNoDraw) return;
    if (m_bDispInfo) {
        PxSint32 y = 16;
        for (const SMovieData& m : m_MovieData) {
            if (!m.m_SfdData || m.m_PlayMode != SFDPLAY_PLAY) continue;
            const MWPLY ply = m.m_SfdData->GetHandle();
            // values and kLabels are matched by index, so a new counter needs an entry at the same
            // place in both.
            const PxSint32 values[] = {mwPlyGetNumDecPool(ply),  mwPlyGetNumDropFrm(ply),
                                       mwPlyGetNumSkipDec(ply),  mwPlyGetNumSkipDisp(ply),
                                       mwPlyGetTotalFrmNum(ply), m.m_SfdData->GetCurrentFrameNo(),
                                       m.m_SfdData->GetCurrentFrameNoPerFile(), m.m_SfdData->GetCurrentFileOrder()};
            static const char* const kLabels[] = {"POOL      %d", "DROP FRM  %d", "DEC  SKIP %d", "DISP SKIP %d",
                                                  "TOTAL FRM %d", "CUR FRM   %d", "CUR FRM2  %d", "CUR FILE  %d"};
            for (size_t i = 0; i < std::size(kLabels); ++i, y += 16) ZtPrint(640, y, kLabels[i], int(values[i]));
            ZtPrint(640, y, "PLAY FRM  %.3f", double(m.m_PlayTime));
            // Eight counters and the play time take 9 lines of 16, so if both slots play, the
            // first list starts at 16 and the second at 160.
            y += 16;
        }
    }
#endif
    DvEnv* env = MovieEnv();
    if (!env) return;
    // The environment in use is restored after both slots, so later drawing is not sent to the
    // movie's.
    DvEnv* previous = DvEnvGet();
    DvEnvSet(env);
    for (const SMovieData& m : m_MovieData) DrawSlot(m, env);
    DvEnvSet(previous);
}

// A black backdrop over the screen while a requested movie gets ready and
// while it plays; the frame composed from its planes once it is ready.
void CSofdecMgr::DrawSlot(const SMovieData& m, DvEnv* env) const
{
    VlSfdSimple* movie = m.m_SfdData;
    if (!movie) return;
    const bool playing = m.m_PlayMode == SFDPLAY_PLAY;
    // A movie loaded ahead without a play request draws nothing, so preloading does not black out
    // the screen.
    if (!playing && !(m.m_PlayMode == SFDPLAY_STANDBY && m.m_PlayRequest)) return;
    // The pass draws in sprite space: the backdrop covers the sprite screen,
    // which the display's own size may not (800 x 480 under 1360 x 768).
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    ZtPolygonVertex back[4]{};
    // Bit 0 of i picks left or right and i >= 2 picks the bottom, giving the corners (0, 0), (w,
    // 0), (0, h), (w, h). SetQuad uses the same order.
    for (int i = 0; i < 4; ++i) {
        back[i].x = (i & 1) ? PxFloat32(w) : 0.0f;
        back[i].y = i >= 2 ? PxFloat32(h) : 0.0f;
        // The frame's quad lies at -2, so the backdrop has a depth of its own.
        back[i].z = -3.0f;
        back[i].col = 0xFF000000u;
    }
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    DvPrimitiveSetPolygonVertex(back, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();

    // Until a frame is ready, or when there is no compose program, the backdrop stands alone.
    if (!playing || !movie->CheckReady() || YUVCompose._shader_program_no <= 0) return;
    DvTextureSurface* y = DvSfdSurfaceOf(movie->GetTexture());
    DvTextureSurface* cr = DvSfdSurfaceOf(movie->GetCrTexture());
    DvTextureSurface* cb = DvSfdSurfaceOf(movie->GetCbTexture());
    // PushAttribute comes last in the test, so it runs only when all three planes exist. Past this
    // line each path reaches PopAttribute; a new early return below would leave the push
    // unmatched.
    if (!y || !cr || !cb || !env->PushAttribute()) return;
    env->SetSortGroup(0xFFFF);
    ZtTextureVertex quad[4]{};
    for (int i = 0; i < 4; ++i) {
        const VlSfdTextureVertex& s = m.m_Vtx[i];
        quad[i].x = s.x, quad[i].y = s.y, quad[i].z = s.z, quad[i].u = s.u, quad[i].v = s.v, quad[i].col = s.color;
    }
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_SHADER, false);
    DvPrimitiveSetTextureSurface(y);
    DvPrimitiveSetTextureClampMode(ZT_TEXTURE_CLAMP_MODE_UV);
    DvPrimitiveSetShader(&YUVCompose);
    // Index 0 goes with the first integer argument of YUVCompose, Cr, and index 1 with the second,
    // Cb. Swapping them would exchange the two colour planes.
    DvPrimitiveSetTextureSurfaceMulti(cr, 0);
    DvPrimitiveSetTextureSurfaceMulti(cb, 1);
    DvPrimitiveSetTextureMultiNum(2);
    DvPrimitiveSetTextureVertex(quad, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
    env->PopAttribute();
}

// ---- [slots] --------------------------------------------------------------------

void CSofdecMgr::ClearSlot(SMovieData& m)
{
    if (m.m_SfdData) m.m_SfdData->Destroy();   // the movie server deletes it later
    m.m_SfdData = nullptr;
    m.m_PlayMode = SFDPLAY_STOP;
    m.m_PlayRequest = m.m_PauseRequest = m.m_LoopFlag = PX_FALSE;
    m.m_SubTitleCnt = 0;
    m.m_RegistFileNum = 0;
    m.m_PlayCue = 0;
    m.m_PlayTime = 0.0f;
}

// Places the frame by type: SFDTYPE_FULL fills the sprite screen, SFDTYPE_4_3 extends past it by
// m_ydif at the top and bottom, and the others keep the full width and are centred vertically.
void CSofdecMgr::SetQuad(SMovieData& m, PxSint32 type) const
{
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    PxFloat32 height = PxFloat32(h), ydif = 0.0f, yofs = 0.0f;
    // At 1360 x 768, where m_ydif is 96, the quad runs from y = -96 to 864, 960 high, which makes
    // 1360 x 960 cut off by the screen edges.
    if (type == SFDTYPE_4_3) {
        ydif = m_ydif;
    } else if (type != SFDTYPE_FULL) {
        // The height follows from the width, by 768/1360 or 416/720. On a 640 x 480 sprite screen
        // the second gives 369.78, so the offset is 55.11.
        const PxFloat32 a = type == SFDTYPE_HOLDMODE2 ? PxFloat32(w) * 768.0f / 1360.0f : PxFloat32(w) * 416.0f / 720.0f;
        yofs = (height - a) * 0.5f;
        // The fraction is dropped from the height only, after the offset was taken from the exact
        // value. In the 640 x 480 case the quad runs from 55.11 to 424.11.
        height = PxFloat32(PxSint32(a));
    }
    for (PxSint32 i = 0; i < 4; ++i) {
        VlSfdTextureVertex& v = m.m_Vtx[i];
        v.x = (i & 1) ? PxFloat32(w) : 0.0f;
        v.y = i >= 2 ? height + ydif + yofs : yofs - ydif;
        v.z = -2.0f;
        v.u = (i & 1) ? 1.0f : 0.0f;
        v.v = i >= 2 ? 1.0f : 0.0f;
        v.color = 0xFFFFFFFFu;
    }
}

// A name that would leave the data tree, or a file that cannot be opened,
// leaves the slot empty: the caller sees the movie end at once.
void CSofdecMgr::Load(PxSint32 slot, const char* name, PxBool loop, PxSint32 type)
{
    // An invalid slot number returns before anything is changed.
    if (!PX_VERIFY(ValidSlot(slot))) return;
    SMovieData& m = m_MovieData[slot];
    // The slot is emptied before the name is checked, so even a refused load ends the movie that
    // was there.
    ClearSlot(m);
    char dir[64];
    const char* file = nullptr;
    if (!MakePath(name, dir, sizeof dir, &file)) {
        PxErrorPrint("SofdecMgr: the movie name %s is refused", name ? name : "(null)");
        return;
    }
    {
        PxFile probe(dir, file);
        // A size of zero is refused like an open error. The inner braces end the probe's life
        // before the movie object is created for the same file.
        if (probe.CheckError() || !probe.ReadSizeSynch()) {
            PxErrorPrint("SofdecMgr: the movie %s cannot be opened", name);
            return;
        }
    }
    // The slot owns the movie from here on and gives it up through Destroy in ClearSlot, not
    // through delete.
    auto* movie = new VlSfdSimple(dir, file);
    // Each slot hands over its own static work area, so the two movies do not share decoder
    // memory.
    movie->RegistMemory(g_SofdecWork[slot], SFD_WORK_SIZE, SFD_WORK_SIZE, 4096, 127);
    movie->AnalyzeDataStart();
    movie->SetEnv(MovieEnv());
    movie->SetSortGroup(0xFFFF);
    movie->SetPosition(ZtVectorQNGL(0.0f, 0.0f, -1.0f));
    m.m_SfdData = movie;
    // From here UpdateSlot takes over: it starts the movie once the analysis is no longer busy.
    m.m_PlayMode = SFDPLAY_STANDBY;
    m.m_LoopFlag = loop;
    m.m_RegistFileNum = 1;
    SetQuad(m, type);
}

// Adds a file to be played after those already registered. It needs a successful Load first and
// does nothing on an empty slot. A refused name leaves the current movie running, and the file
// itself is not probed here.
void CSofdecMgr::LoadNext(PxSint32 slot, const char* name)
{
    if (!PX_VERIFY(ValidSlot(slot))) return;
    SMovieData& m = m_MovieData[slot];
    if (!m.m_SfdData) return;
    char dir[64];
    const char* file = nullptr;
    if (!MakePath(name, dir, sizeof dir, &file)) {
        PxErrorPrint("SofdecMgr: the movie name %s is refused", name ? name : "(null)");
        return;
    }
    m.m_SfdData->RegistMovie(dir, file);
    // IsPlay uses this count to recognise the last file, so it must rise with each registration.
    ++m.m_RegistFileNum;
}

// Only records the request; UpdateSlot acts on it when the movie is ready. Load clears requests,
// so Play must come after Load. It also lifts an earlier pause.
void CSofdecMgr::Play(PxSint32 slot)
{
    if (!ValidSlot(slot)) return;
    m_MovieData[slot].m_PlayRequest = PX_TRUE;
    m_MovieData[slot].m_PauseRequest = PX_FALSE;
}

// The flag is read only in the play state, so a pause set earlier takes effect when play begins. A
// later Play call clears it.
void CSofdecMgr::Pause(PxSint32 slot, PxBool flag)
{
    if (ValidSlot(slot)) m_MovieData[slot].m_PauseRequest = flag;
}

void CSofdecMgr::Release(PxSint32 slot)
{
    if (ValidSlot(slot)) ClearSlot(m_MovieData[slot]);
}

// ---- [queries] --------------------------------------------------------------------

// T counts the frames of the file playing; the play time runs at 60 Hz
// against 30 movie frames a second. The margins end a movie whose last frame
// never shows (30 frames) or whose file never advances (300 frames).
PxBool CSofdecMgr::IsPlay(PxSint32 slot) const
{
    if (!ValidSlot(slot)) return PX_FALSE;
    const SMovieData& m = m_MovieData[slot];
    if (!m.m_SfdData) return PX_FALSE;
    // A loaded movie counts as playing even before Play is called, so a caller may start waiting
    // right after Load. The decoder's frame total is not consulted until play has begun.
    if (m.m_PlayMode == SFDPLAY_STANDBY || m.m_PlayMode == SFDPLAY_READY) return PX_TRUE;
    const PxFloat32 total = PxFloat32(mwPlyGetTotalFrmNum(m.m_SfdData->GetHandle()));
    // The cue counts from 0: with two registered files, cue 0 gives 1 >= 2, not the last, and cue
    // 1 gives 2 >= 2, the last.
    const bool lastFile = m.m_PlayCue + 1 >= m.m_RegistFileNum;
    // Halving turns 60 Hz ticks into movie frames: 600 ticks are 300 frames.
    const PxFloat32 played = m.m_PlayTime * 0.5f;
    // Frame numbers are compared with total - 1, so a last file of 300 frames ends when frame 299
    // is reached.
    if (lastFile && PxFloat32(m.m_SfdData->GetCurrentFrameNoPerFile()) >= total - 1.0f) return PX_FALSE;
    // For the same 300 frames this limit falls at 330 played, or 660 ticks.
    if (lastFile && played >= total + 30.0f) return PX_FALSE;
    // This limit also covers files before the last. It applies only while the decoder is still in
    // the file the play time was counted for; if it has moved on and UpdateSlot has not yet seen
    // it, the old time would end the new file too early.
    if (PxUint32(m.m_SfdData->GetCurrentFileOrder()) == m.m_PlayCue && played >= total + 300.0f) return PX_FALSE;
    return PX_TRUE;
}

PxFloat32 CSofdecMgr::GetFrame(PxSint32 slot) const
{
    // IsPlay also checks the slot number and that a movie is loaded, so the pointer below is not
    // null. A finished movie gives -1 even before it is released.
    if (!IsPlay(slot)) return -1.0f;
    return PxFloat32(m_MovieData[slot].m_SfdData->GetCurrentFrameNo());
}

MWPLY CSofdecMgr::GetHandle(PxSint32 slot) const
{
    // The handle is withheld once the movie has ended, though the slot keeps the movie until
    // Release or the next Load.
    return IsPlay(slot) ? m_MovieData[slot].m_SfdData->GetHandle() : nullptr;
}

// ---- [facade] ------------------------------------------------------------------------

void new_SofdecMgr(VlTask* parent) { new CSofdecMgr(parent); }

void SofdecMgr_Load(PxSint32 slot, const char* name, PxBool loop, PxSint32 type)
{
    if (pSofdecMgr) pSofdecMgr->Load(slot, name, loop, type);
}

void SofdecMgr_Load(PxSint32 slot, PxSint32 index, PxBool loop, PxSint32 type)
{
    // An index outside the table is refused before the array is read, which includes the -1 of
    // SofdecMgr_FindIndexByName.
    if (!pSofdecMgr || !PX_VERIFY(index >= 0 && index < SFD_NAME_TBL_NUM)) return;
    pSofdecMgr->Load(slot, SfdNameTbl[index], loop, type);
}

void SofdecMgr_LoadNext(PxSint32 slot, const char* name)
{
    if (pSofdecMgr) pSofdecMgr->LoadNext(slot, name);
}

void SofdecMgr_LoadNext(PxSint32 slot, PxSint32 index)
{
    if (!pSofdecMgr || !PX_VERIFY(index >= 0 && index < SFD_NAME_TBL_NUM)) return;
    pSofdecMgr->LoadNext(slot, SfdNameTbl[index]);
}

void SofdecMgr_Play(PxSint32 slot)
{
    if (!pSofdecMgr) return;
    // Requested ahead of the play flag, and only when a manager exists.
    JobMgr_GarbageCollectionOnce(1);
    pSofdecMgr->Play(slot);
}

void SofdecMgr_Pause(PxSint32 slot, PxBool flag)
{
    if (pSofdecMgr) pSofdecMgr->Pause(slot, flag);
}

void SofdecMgr_Release(PxSint32 slot)
{
    if (pSofdecMgr) pSofdecMgr->Release(slot);
}

// Without a manager these three answer as for an empty slot, so a loop waiting for the end of a
// movie does not hang.
PxBool SofdecMgr_IsPlay(PxSint32 slot) { return pSofdecMgr ? pSofdecMgr->IsPlay(slot) : PX_FALSE; }
PxFloat32 SofdecMgr_GetFrame(PxSint32 slot) { return pSofdecMgr ? pSofdecMgr->GetFrame(slot) : -1.0f; }
MWPLY SofdecMgr_GetHandle(PxSint32 slot) { return pSofdecMgr ? pSofdecMgr->GetHandle(slot) : nullptr; }

PxSint32 SofdecMgr_FindIndexByName(const char* name)
{
    if (!name) return -1;
    for (PxSint32 i = 0; i < SFD_NAME_TBL_NUM; ++i) {
        // The match is exact, including case, and a marker counts as part of the name:
        // "#st1_01.sfd" is not found.
        if (std::strcmp(SfdNameTbl[i], name) == 0) return i;
    }
    return -1;
}

// The hooks are copied, so the caller's structure need not live on, and null removes both. They
// must be set before the manager is created, since its constructor builds the program through them
// and reads the uniform locations.
void SofdecMgr_SetHooks(const SofdecMgrHooks* hooks) { s_hooks = hooks ? *hooks : SofdecMgrHooks{nullptr, nullptr}; }

void SofdecMgr_LoadShader()
{
    // Builds only while there is no program, so repeated calls are harmless; a build that returned
    // 0 is tried again on the next call.
    if (!YUV_prog && s_hooks.BuildShader) YUV_prog = s_hooks.BuildShader("YUVCompose");
}

void SofdecMgr_DeleteShader()
{
    if (!YUV_prog) return;
    // Unbound first, because OpenGL puts off deleting a program that is still in use. A manager
    // keeps its own copy of the number in YUVCompose, so no movie may be drawn with it afterwards.
    glUseProgramObjectARB(0);
    glDeleteObjectARB(GLhandleARB(YUV_prog));
    // Zero lets SofdecMgr_LoadShader build the program again.
    YUV_prog = 0;
}
