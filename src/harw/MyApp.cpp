// MyApp: the render system's application with the game's start-up, frame and
// shutdown, and the game's end-of-frame order.
#include "MyApp.h"
#include "AppServices.h"
#include "DvDCpuMeter.h"
#if PX_DEBUG
#include "AppMeasureLoad.h"
#endif
#include "FrameRateMgr.h"
#include "FrameTrace.h"
#include "mode/GameMgr.h"

#include <time.h>
#include "HbbPanelFeed.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxTimer.h"
#include "harw/PxGlxWindow.h"
#include "SysMain.h"

#include <cstdlib>
#if PX_DEBUG
#include "ExecOpt.h"
#endif

MyApp* myapp = nullptr;

namespace {

// The processor time of the calling thread so far, in microseconds.
PxUint64 ThreadCpuMicro()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return PxUint64(ts.tv_sec) * 1000000u + PxUint64(ts.tv_nsec) / 1000u;
}

// A count of timer 0 in microseconds.
PxUint64 TimerMicro(PxUint64 count)
{
    const PxUint64 freq = PxTimerGetFrequency(0);
    return freq ? PxUint64((unsigned __int128)count * 1000000u / freq) : 0;
}

}  // namespace

MyApp::MyApp(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH, PxSint32 vsync,
             int argc, char** argv)
    : DrovaneApplication(caption, width, height, resoW, resoH, vsync, argc, argv)
{
    m_bALt = 0;
    m_bToggleScreen = 0;
    m_bWindow = 1;
    SetDvSystemConfigure(&m_cfg, PxUint32(width), PxUint32(height));
    m_frameLogPeriod = AppFrameLogPeriod(std::getenv("SHOOTER_FRAME_LOG"));
    FrameTrace_Init(nullptr, nullptr);
#if PX_DEBUG
    ExecOpt_Init(argc, argv);
#endif
}

MyApp::~MyApp() = default;

PxBool MyApp::Initialize()
{
    PxPrint("MyApp::Initialize()\n");
    // The render system's result decides: without it there is nothing to run.
    if (!DrovaneApplication::Initialize()) {
        PxErrorPrint("MyApp::Initialize(): the render system did not start.");
        return PX_FALSE;
    }
#if PX_DEBUG
    SetDisableMouseCursor(0);
#endif
    UserInit(m_hWnd);
    return PX_TRUE;
}

PxBool MyApp::Process()
{
    UserMain();
    return DrovaneApplication::Process();
}

PxBool MyApp::Finalize()
{
    PxPrint("MyApp::Finalize()\n");
    m_times.Finish();
    for (const std::string& line : {m_times.Line(), m_times.StageLine()})
        if (!line.empty()) PxLogPrint("%s", line.c_str());
    FrameTrace_Finish();
    UserExit();
    DrovaneApplication::Finalize();
    return PX_TRUE;
}

PxBool MyApp::BeginFrame()
{
    m_frameStart = PxTimerGetCount(0);
    m_times.BeginFrame(TimerMicro(m_frameStart));
    m_frameCpuStart = ThreadCpuMicro();
    FrameTrace_BeginFrame();
    const PxBool r = DrovaneApplication::BeginFrame();
#if PX_DEBUG
    DvDCpuMeterBeginFrame();
#endif
    return r;
}

PxBool MyApp::EndFrame()
{
    const PxBool r = PallexApplication::EndFrame();
    const bool jvs = AppCheckJvsHave() && AppCheckJvsEnable();
    // The window is the simulated cabinet's screen and panel.
    HbbPanelFeedFromServers(GetWidth(), GetHeight());
    if (jvs) JvsMgr_ArcadeServerExecute();
#if PX_DEBUG
    DvDCpuMeterEndFrame();
#endif
    DvSystemEndFrame();
    if (GetMainMode() == MAINMODE_GAME) FrameTrace_Capture(m_times.All().frames + 1, GetWidth(), GetHeight());
    const PxUint64 swapStart = PxTimerGetCount(0);
    SwapBuffers();
    if (FrameTrace_IsOn()) {
        const PxUint64 freq = PxTimerGetFrequency(0);
        const PxUint64 swap = freq ? PxTimerDiffCount(swapStart, PxTimerGetCount(0)) * 1000000u / freq : 0;
        const PxUint64 sleep = PxGlxLastPacingMicro();
        FrameTrace_Swapped(swap > sleep ? swap - sleep : 0, sleep);
    }
    AppFrameLogCount(&m_frames, m_framePasses, m_frameLogPeriod);
    if (GetMainMode() == MAINMODE_GAME) {
        // Counted from the frame after the one in which the stage started.
        const PxUint64 start = TimerMicro(m_frameStart), end = TimerMicro(PxTimerGetCount(0));
        const PxUint64 sleep = PxGlxLastPacingMicro(), cpu = ThreadCpuMicro() - m_frameCpuStart;
        m_times.GameFrame(start, end, sleep, cpu, m_stageDrawn);
        const PxUint64 frame = m_times.All().frames;
        if (!m_stageDrawn && GameMgr_IsStageRunning()) {
            m_stageDrawn = true;
            PxLogPrint("game frame %llu: the stage's first drawn frame", static_cast<unsigned long long>(frame));
        }
        const PxUint64 spent = end - start;
        FrameTrace_EndFrame(frame, spent > sleep ? spent - sleep : 0, cpu);
    } else {
        m_stageDrawn = false;   // the next play loads behind its fade again
    }
#if PX_DEBUG
    AppMeasureLoadExec(0);
    DvDCpuMeterCheckFrame(0xFF39B54Au);
    DvDCpuMeterCheckFrame(0xFFFFF799u);
#endif
    if (jvs) JvsMgr_ArcadeServerIdleExecute();
    FrameRateMgr_ExecServer();
    // The next frame's Main passes: one, and one more per video frame it catches up.
    m_framePasses = FrameRateMgr_Exists() ? PxUint32(FrameRateMgr_GetSkipFrames()) + 1 : 1;
    return r;
}
