// Frame-rate control.
#include "FrameRateMgr.h"
#include "SysExecOpt.h"
#include "SysRenderPass.h"
#include "DebugMenuFacade.h"
#include "PxError.h"
#include "PxTimer.h"
#include "ZtPrint.h"

#include <cmath>

namespace {

// Measures once a frame how much time has passed, turns it into video frames, ticks and a bounded
// number of extra updates, and keeps the figures for the getters below. ExecServer does the
// measuring, either by rounding the elapsed time to whole video frames or by waiting for the next
// 1/60 s; it then has CalcFrameRate average the rate and reloads the kept configuration through
// Init0. One heap instance serves the free functions, and ExecServer does nothing until
// FrameRateMgr_Init has made it. The configuration lives outside it in cfg_backup, which the debug
// menu and FrameRateMgr_ChangeFrameRate edit directly.
class CFrameRateMgr {
public:
    virtual ~CFrameRateMgr() = default;
    void Init(const FRAMERATE_CONFIG& config);
    void Init0(const FRAMERATE_CONFIG& config);
    void ExecServer();
    void CalcFrameRate();

    // Raw timer counts; only their difference is converted to microseconds.
    PxUint64  m_wFrameTime = 0, m_wFrameTimeBefore = 0;
    PxFloat32 m_fFrameCount = 0;
    PxUint32  m_iFrameTimeDiff = 0;
    // Sum and number of the rate samples since the last average; CalcFrameRate empties both
    // together.
    PxFloat32 m_fFrameCountTmp = 0;
    PxUint32  m_iFrameCountTmpNum = 0;
    PxBool    m_bDisplayFPS = 0, m_bDisplayFPSGraph = 0, m_bWaitFrame = 0, m_bDispDebug = 0;
    PxBool    m_bEnableVSync = 0;
    PxBool    m_bUpdate = 0;
    PxUint64  m_wInitTime = 0;
    PxUint64  m_wTotalTime = 0, m_wPrevTotalTime = 0;
    PxUint32  m_wUnitFtick = 0;
    PxUint32  m_wDiffByFticki = 0, m_wDiffByVcnti = 0;
    PxFloat32 m_fDiffByFtickf = 0, m_fDiffByVcntf = 0;
    PxUint32  m_wDiffFticki = 0;
    FRAMERATE_CONFIG m_sUpdateData{};
    PxUint32  m_wUnitVcnt = 0, m_wMaxVcnt = 0, m_wVcntMicroSec = 0;
    PxUint64  m_wFtickCount = 0, m_wUnitCount = 0;
    PxUint32  m_wMinFtick = 0, m_wMaxFtick = 0;
    PxFloat32 m_fFtickPerVcnt = 0;
    // Last 1/60 s slot handed out in free-running mode, counted from m_wInitTime, so the two are
    // reset together.
    PxUint64  m_wTotalFrame = 0;
    PxUint64  m_wAdditonCorrectCounter = 0;
    // Video frames each update has to advance so that the normal update and the skipped ones
    // together cover the measured time.
    PxFloat32 vcnt_per_skips_ = 0;
    PxSint32  skipFrames_ = 0;
    PxSint32  max_skip_frames_ = 2;
    void*     m_pGraph = nullptr;   // debug configuration: the rate graph, when registered
};

// ---- module state ----
CFrameRateMgr*   pFrameRateMgr = nullptr;
// Outlives the manager: deleting the instance leaves the last configuration readable here.
FRAMERATE_CONFIG cfg_backup;
const FrameRateMgrGraphFuncs* s_graph = nullptr;

// Loads only the fields of the chosen mode and leaves the other mode's as they were. It touches no
// counter or time stamp, so ExecServer can rerun it every frame without disturbing the
// measurement.
void CFrameRateMgr::Init0(const FRAMERATE_CONFIG& config)
{
    cfg_backup = config;
    m_bEnableVSync = config.m_bEnableVSync ? 1 : 0;
    if (m_bEnableVSync) {
        m_wUnitVcnt = config.m_wUnitVcnt;
        m_wMaxVcnt = config.m_wMaxVcnt;
        m_wVcntMicroSec = config.m_wVcntMicroSec;
        // Rounds to the nearest 1/300 s tick: 16666 * 300 + 500000 = 5499800, and dividing by
        // 1000000 gives 5. The product is formed in 64 bits so that a long frame cannot overflow
        // it.
        m_wUnitFtick = PxUint32((PxUint64(m_wVcntMicroSec) * 300u + 500000u) / 1000000u);
    } else {
        m_wUnitFtick = config.m_wUnitFtick;
        m_wMinFtick = config.m_wMinFtick;
        m_wMaxFtick = config.m_wMaxFtick;
        m_fFtickPerVcnt = PxFloat32(config.m_wFtickPerVcnt);
        // One tick of 1/300 s is about 3333 µs; with a unit of 5 ticks the next line converts
        // 16666 µs.
        m_wFtickCount = PxTimerSystemMicroToCount(3333);
        m_wUnitCount = PxTimerSystemMicroToCount(PxUint64(m_wUnitFtick) * 1000000u / 300u);
    }
}

// Restarts the measurement on a new or an existing manager. The skip limit and the display
// switches fall back to their defaults, so callers set theirs afterwards; m_pGraph is kept.
void CFrameRateMgr::Init(const FRAMERATE_CONFIG& config)
{
    Init0(config);
    m_bUpdate = 0;
    vcnt_per_skips_ = 0;
    skipFrames_ = 0;
    max_skip_frames_ = 2;
    m_wTotalFrame = 0;
    // The first ExecServer then measures from this moment instead of from count zero.
    m_wInitTime = m_wTotalTime = PxTimerSystemGetCount();
    m_wFrameTime = 0;
    m_wFrameTimeBefore = PxTimerSystemGetCount();
    m_fFrameCount = 0;
    m_fFrameCountTmp = 0;
    m_iFrameCountTmpNum = 0;
    m_bDisplayFPS = 0;
    m_bDisplayFPSGraph = 0;
    m_bDispDebug = 0;
    m_bWaitFrame = 1;
}

void CFrameRateMgr::ExecServer()
{
    m_wPrevTotalTime = m_wTotalTime;
    if (m_bEnableVSync) {
        m_wTotalTime = PxTimerSystemGetCount();
        const PxUint64 elapsed = PxTimerSystemCountToMicro(m_wTotalTime - m_wPrevTotalTime);
        // A zero frame length would divide by zero; such a configuration counts one frame.
        const PxUint64 unit = m_wVcntMicroSec ? m_wVcntMicroSec : 1;
        // Adding half a frame rounds to the nearest: 33000 µs at 16666 gives 41333 / 16666 = 2. A
        // call within half a frame of the last one gives 0.
        const PxUint64 vcnt = (elapsed + unit / 2) / unit;
        // With a skip limit below 1 the time step is pinned to one video frame, however long the
        // frame really took.
        m_wDiffByVcnti = max_skip_frames_ < 1 ? 1 : PxUint32(vcnt);
        m_fDiffByVcntf = PxFloat32(m_wDiffByVcnti);
        // Built from vcnt, not from the pinned count above, so the ticks still tell the real
        // elapsed time: 2 frames of 5 ticks give 10.
        m_wDiffByFticki = PxUint32(vcnt * m_wUnitFtick);
        m_fDiffByFtickf = PxFloat32(m_wDiffByFticki);
        PxSint32 skip = m_wDiffByVcnti ? PxSint32(m_wDiffByVcnti) - 1 : 0;
        skipFrames_ = skip < max_skip_frames_ ? skip : max_skip_frames_;
    } else {
        PxUint64 frame = 0;
        // Spins until the clock enters a 1/60 s slot not yet handed out, which paces the loop
        // without vsync and guarantees a difference of at least 1.
        do {
            m_wTotalTime = PxTimerSystemGetCount();
            // Counted from the fixed start rather than from the previous frame, so rounding losses
            // do not add up: 50000 µs after Init is slot 3.
            frame = PxTimerSystemCountToMicro(m_wTotalTime - m_wInitTime) * 60u / 1000000u;
        } while (frame <= m_wTotalFrame);
        const PxUint32 diff = PxUint32(frame - m_wTotalFrame);
        m_wDiffByVcnti = max_skip_frames_ < 1 ? 1 : diff;
        m_fDiffByVcntf = PxFloat32(m_wDiffByVcnti);
        m_wDiffByFticki = diff * m_wUnitFtick;
        m_fDiffByFtickf = PxFloat32(m_wDiffByFticki);
        // The normal update already covers one video frame, so only the rest counts as skips.
        const PxSint32 skip = PxSint32(std::lround(m_fDiffByVcntf - 1.0f));
        skipFrames_ = skip < max_skip_frames_ ? skip : max_skip_frames_;
        m_wTotalFrame = frame;
    }
    // A negative skip limit would otherwise come through the minimum above as a negative count.
    if (skipFrames_ < 0) skipFrames_ = 0;
    // Spreads the measured time over all updates of the frame. With the limit at 2, 6 elapsed
    // frames give 2 skips, thus 3 updates of 2.0 each; 2 elapsed frames give 1 skip and steps of
    // 1.0.
    vcnt_per_skips_ = skipFrames_ > 0 ? m_fDiffByVcntf / PxFloat32(skipFrames_ + 1) : m_fDiffByVcntf;
    // Takes the kept configuration afresh each frame, so values written straight into cfg_backup
    // reach the manager's own fields through Init0 below.
    m_sUpdateData = cfg_backup;
    m_bUpdate = 1;
    CalcFrameRate();
    if (m_bUpdate) {
        m_bUpdate = 0;
        Init0(m_sUpdateData);
    }
}

void CFrameRateMgr::CalcFrameRate()
{
    m_wFrameTime = PxTimerSystemGetCount();
    m_iFrameTimeDiff = PxUint32(PxTimerSystemCountToMicro(m_wFrameTime - m_wFrameTimeBefore));
    m_wFrameTimeBefore = m_wFrameTime;
    // Two measurements within the timer's resolution give no sample.
    if (m_iFrameTimeDiff != 0) {
        // The division is between integers and drops the fraction: 16666 µs counts as 60, 16700 µs
        // as 59, and more than a second as 0.
        m_fFrameCountTmp += PxFloat32(1000000u / m_iFrameTimeDiff);
        if (++m_iFrameCountTmpNum >= 20) {
            // The published rate changes only here, so it stays 0 after Init until 20 samples are
            // in.
            m_fFrameCount = m_fFrameCountTmp / 20.0f;
            m_fFrameCountTmp = 0;
            m_iFrameCountTmpNum = 0;
        }
    }
#if PX_DEBUG
    // The graph follows the average the display prints, one value a frame.
    if (m_pGraph && s_graph && s_graph->push) s_graph->push(m_pGraph, m_fFrameCount);
#endif
}

// The graph and the "FrameRate" menu, once a manager.
void AddDebugMenu([[maybe_unused]] CFrameRateMgr* m)
{
#if PX_DEBUG
    // Runs only when a manager is made, so graph functions registered later take effect once the
    // manager has been finished and made again.
    if (!m->m_pGraph && s_graph && s_graph->create) m->m_pGraph = s_graph->create();
    static const struct { const char* name; PxSint32 value; } kMin[] = {{" 5", 5}, {"10", 10}, {"15", 15}, {"20", 20}};
    static const struct { const char* name; PxSint32 value; } kMax[] = {{" 5", 5},   {"10", 10}, {"20", 20},
                                                                       {"30", 30}, {"40", 40}, {"50", 50}};
    // The kept configuration's fields are 32-bit; the choices store into them.
    for (const auto& c : kMin) DebugMenuAddSet("FrameRate|MinFtick", c.name, reinterpret_cast<int*>(&cfg_backup.m_wMinFtick), c.value);
    for (const auto& c : kMax) DebugMenuAddSet("FrameRate|MaxFtick", c.name, reinterpret_cast<int*>(&cfg_backup.m_wMaxFtick), c.value);
    DebugMenuAddToggle("FrameRate", "Display FPS", &m->m_bDisplayFPS);
    DebugMenuAddToggle("FrameRate", "Display FPS Graph", &m->m_bDisplayFPSGraph);
    DebugMenuAddToggle("FrameRate", "Display Debug", &m->m_bDispDebug);
    DebugMenuAddToggle("FrameRate", "WaitFrame", &m->m_bWaitFrame);
    // Edits the limit in place; the next ExecServer uses it, and 0 pins the step to one video
    // frame.
    DebugMenuAddAdjust("FrameRate", "MaxSkip", &m->max_skip_frames_, 0, 10, "%2d");
#endif
}

// The skip facades' check, reported under the module's own name.
CFrameRateMgr* Mgr()
{
    PX_ASSERT_AT(pFrameRateMgr != NULL, "sys/frameratemgr");
    return pFrameRateMgr;
}

}  // namespace

void FrameRateMgr_Init(const FRAMERATE_CONFIG* config)
{
    // Noted before the allocation, because a repeated call reuses the instance and must not add
    // its menu entries twice. The configuration is dereferenced, so it must not be null.
    const bool made = !pFrameRateMgr;
    if (made) pFrameRateMgr = new CFrameRateMgr;
    pFrameRateMgr->Init(*config);
    if (made) AddDebugMenu(pFrameRateMgr);
}

void FrameRateMgr_InitVideoRate()
{
    // The tick fields stay zero: with vsync on, Init0 derives 5 ticks from the 16666 µs instead of
    // reading them.
    FRAMERATE_CONFIG cfg{};
    cfg.m_bEnableVSync = 1;
    cfg.m_wUnitVcnt = 1;
    cfg.m_wMaxVcnt = 1;
    cfg.m_wVcntMicroSec = 16666;
    FrameRateMgr_Init(&cfg);
}

void FrameRateMgr_Finish()
{
#if PX_DEBUG
    if (pFrameRateMgr && pFrameRateMgr->m_pGraph && s_graph && s_graph->destroy) s_graph->destroy(pFrameRateMgr->m_pGraph);
    // The entries were given addresses of the manager's fields, so they go before the manager
    // does.
    DebugMenuDelete("FrameRate", nullptr);
#endif
    delete pFrameRateMgr;
    pFrameRateMgr = nullptr;
}

void FrameRateMgr_ExecServer()
{
    if (pFrameRateMgr) pFrameRateMgr->ExecServer();
}

void FrameRateMgr_Update(const FRAMERATE_CONFIG* config)
{
    if (!pFrameRateMgr) return;
    pFrameRateMgr->m_sUpdateData = *config;
    pFrameRateMgr->m_bUpdate = 1;
}

void FrameRateMgr_ChangeFrameRate(PxUint32 minFtick, PxUint32 maxFtick)
{
#if PX_DEBUG
    if (SysIsExecOpt(1)) minFtick = maxFtick = 5;
#endif
    // Writing the kept copy is what carries the limits over, since ExecServer reloads from it at
    // its end. It also happens without a manager, until the next Init replaces the copy.
    cfg_backup.m_wMinFtick = minFtick;
    cfg_backup.m_wMaxFtick = maxFtick;
    FrameRateMgr_Update(&cfg_backup);
}

// These four getters accept a missing manager and answer 0, unlike the skip functions below, which
// assert.
PxUint32 FrameRateMgr_GetDiffByFticki() { return pFrameRateMgr ? pFrameRateMgr->m_wDiffByFticki : 0; }
PxFloat32 FrameRateMgr_GetDiffByFtickf() { return pFrameRateMgr ? pFrameRateMgr->m_fDiffByFtickf : 0; }
PxUint32 FrameRateMgr_GetDiffByVcnti() { return pFrameRateMgr ? pFrameRateMgr->m_wDiffByVcnti : 0; }
PxFloat32 FrameRateMgr_GetDiffByVcntf() { return pFrameRateMgr ? pFrameRateMgr->m_fDiffByVcntf : 0; }

// The skip facades need the manager: a caller's bug traps in debug; release
// answers as if nothing were to be caught up.
PxFloat32 FrameRateMgr_GetDiffByVcntPerSkips()
{
    // The release fallback of 1.0 is a normal step of one video frame.
    CFrameRateMgr* m = Mgr();
    return m ? m->vcnt_per_skips_ : 1.0f;
}

PxSint32 FrameRateMgr_GetSkipFrames()
{
    CFrameRateMgr* m = Mgr();
    return m ? m->skipFrames_ : 0;
}

// Returns what is left after taking one off and stops at zero: from 2, successive calls give 1, 0,
// 0.
PxSint32 FrameRateMgr_DecrementSkipFrames()
{
    CFrameRateMgr* m = Mgr();
    if (!m) return 0;
    if (m->skipFrames_ > 0) --m->skipFrames_;
    return m->skipFrames_;
}

// Stores the count unbounded and leaves the step per update alone; the next ExecServer overwrites
// it.
void FrameRateMgr_SetSkipFrames(PxSint32 n)
{
    if (CFrameRateMgr* m = Mgr()) m->skipFrames_ = n;
}

void FrameRateMgr_SetMaxSkipFrames(PxSint32 n)
{
    if (CFrameRateMgr* m = Mgr()) m->max_skip_frames_ = n;
}

// The displays belong to the debug configuration, which has the debug menu
// that switches them.
#if PX_DEBUG
void FrameRateMgr_DispFrameRate(PxSint32 x, PxSint32 y)
{
    const CFrameRateMgr* m = pFrameRateMgr;
    if (!m) return;
    if (m->m_bDisplayFPS) ZtPrint(x, y, "%2.1fFPS(%5d[us])", m->m_fFrameCount, int(m->m_iFrameTimeDiff));
    // The graph goes to the sprite pass, and only while that pass renders.
    if (m->m_bDisplayFPSGraph && m->m_pGraph && s_graph && s_graph->draw && SysRenderPass_IsEnableRender(32))
        s_graph->draw(m->m_pGraph);
}

void FrameRateMgr_DispDebug(PxSint32 x, PxSint32 y)
{
    const CFrameRateMgr* m = pFrameRateMgr;
    if (!m || !m->m_bDispDebug) return;
    ZtPrint(x, y + 0, "FrameRate:");
    ZtPrint(x, y + 8, "  m_fDiffByVcntf:  %8.2f", m->m_fDiffByVcntf);
    ZtPrint(x, y + 16, "  m_fDiffByFtickf: %8.2f", m->m_fDiffByFtickf);
    ZtPrint(x, y + 24, "  skipFrames_:     %5d", int(m->skipFrames_));
    ZtPrint(x, y + 32, "  vcnt_per_skips_: %8.2f", m->vcnt_per_skips_);
    // Prints only the running mode's fields, since Init0 does not refresh the other's.
    if (m->m_bEnableVSync) {
        ZtPrint(x, y + 48, "  m_wUnitVcnt:     %5d", int(m->m_wUnitVcnt));
        ZtPrint(x, y + 56, "  m_wUnitFtick:    %5d", int(m->m_wUnitFtick));
        ZtPrint(x, y + 64, "  m_wMaxVcnt:      %5d", int(m->m_wMaxVcnt));
        ZtPrint(x, y + 72, "  m_wVcntMicroSec: %5d", int(m->m_wVcntMicroSec));
    } else {
        ZtPrint(x, y + 48, "  m_wUnitFtick:    %5d", int(m->m_wUnitFtick));
        ZtPrint(x, y + 56, "  m_wMinFtick:     %5d", int(m->m_wMinFtick));
        ZtPrint(x, y + 64, "  m_wMaxFtick:     %5d", int(m->m_wMaxFtick));
        ZtPrint(x, y + 72, "  m_fFtickPerVcnt: %8.2f", m->m_fFtickPerVcnt);
        ZtPrint(x, y + 80, "  m_wFtickCount:   %5d", int(m->m_wFtickCount));
        ZtPrint(x, y + 88, "  m_wUnitCount:    %5d", int(m->m_wUnitCount));
    }
}
#else
void FrameRateMgr_DispFrameRate(PxSint32, PxSint32) {}
void FrameRateMgr_DispDebug(PxSint32, PxSint32) {}
#endif

// Lost without a manager, and switched off again by Init, so call it after that.
void FrameRateMgr_SetDisplaySwitches(PxBool displayFPS, PxBool displayDebug)
{
    if (CFrameRateMgr* m = pFrameRateMgr) {
        m->m_bDisplayFPS = displayFPS;
        m->m_bDispDebug = displayDebug;
    }
}
void FrameRateMgr_ResetAdditionCorrectCounter() {}
PxBool FrameRateMgr_Exists() { return pFrameRateMgr != nullptr; }
PxFloat32 FrameRateMgr_GetFrameCount() { return pFrameRateMgr ? pFrameRateMgr->m_fFrameCount : 0; }
// Points at the live copy, so the caller sees later changes; it is never null, even without a
// manager.
const FRAMERATE_CONFIG* FrameRateMgr_GetConfig() { return &cfg_backup; }

void FrameRateMgr_SetGraphFuncs(const FrameRateMgrGraphFuncs* funcs) { s_graph = funcs; }
