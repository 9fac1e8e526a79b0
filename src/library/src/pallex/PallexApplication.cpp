// Application base and the frame loop.
#include "PallexApplication.h"
#include "PxFileServer.h"
#include "PxKeybd.h"
#include "PxMouse.h"
#include "PxPadServer.h"
#include "PxSystem.h"
#include "harw/PxGlxWindow.h"

#include <X11/Xlib.h>
#include <sched.h>

// Opens the application's window and drives its frame loop. Create starts the system layer and
// calls GenerateWindow, which stores the X handles and starts the input servers through
// OneTimeSceneInit; Run then initializes, repeats RunOneFrame until the end flag is set, and
// finalizes. The base class fixes this order and the derived class fills in the steps. The enable
// flags decide the start, the per-frame update and the stop of the servers, so a flag changed in
// between leaves these calls unpaired.
PallexApplicationBase* g_pApp = nullptr;

namespace {

// "サンプルフレームワーク" in Shift-JIS.
const char kDefaultCaption[] =
    "\x83\x54\x83\x93\x83\x76\x83\x8B\x83\x74\x83\x8C\x81\x5B\x83\x80\x83\x8F\x81\x5B\x83\x4E";

}  // namespace

// ---- [base] -----------------------------------------------------------------

PallexApplicationBase::PallexApplicationBase(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW,
                                             PxSint32 resoH, PxSint32 vsync, int argc, char** argv)
    : m_strWindowTitle("Pallex Application Base Sample"),
      m_lpCaption(caption ? caption : kDefaultCaption),
      m_iWidth(width ? width : 640),
      m_iHeight(height ? height : 480),
      m_iResoW(resoW ? resoW : 640),
      m_iResoH(resoH ? resoH : 480),
      m_iVSync(vsync ? vsync : 60),
      m_fEnd(0),
      m_bHandleWindow(1),
      m_bEnableKeyboard(1),
      m_bEnableMouse(1),
      m_bEnableMouseCursor(0),
      m_bEnableMouseCursorPrev(1),
      m_bEnablePad(1),
      m_bEnableFile(1),
      m_bEnableJvs(0),
      m_bVisible(1),
      m_bActive(1),
      m_hDpy(nullptr),
      m_hWnd(0),
      m_hCtx(nullptr),
      m_argc(argc),
      m_argv(argv),
      m_hInst(nullptr),
      m_bGL(0)
{
    // The derived part is not built yet at this point, so virtual calls through g_pApp have to
    // wait until construction is complete.
    g_pApp = this;
}

PallexApplicationBase::~PallexApplicationBase()
{
    // The test keeps the entry of a newer object that has replaced this one.
    if (g_pApp == this) g_pApp = nullptr;
}

// Separate from the constructor because GenerateWindow is virtual and needs the finished derived
// object.
PxBool PallexApplicationBase::Create(void* instance)
{
    m_hInst = instance;
    PxSystemInitWin(nullptr);
    return GenerateWindow(instance) ? PX_TRUE : PX_FALSE;
}

PxBool PallexApplicationBase::SetDisableMouseCursor(unsigned flag)
{
    // The earlier state is returned in the form the parameter takes, so passing it back restores
    // it. The visible cursor changes only in the next active frame, when RunOneFrame compares the
    // two flags.
    const PxBool wasDisabled = m_bEnableMouseCursor ? 0 : 1;
    m_bEnableMouseCursor = (flag == 0);
    return wasDisabled;
}

void PallexApplicationBase::DrainEvents()
{
    if (!m_hDpy) return;
    // XNextEvent blocks on an empty queue, so XPending is asked before each read.
    while (XPending(m_hDpy)) {
        XEvent e;
        XNextEvent(m_hDpy, &e);
        switch (e.type) {
        case KeyPress:
        case KeyRelease:
            PxKeybdServerUpdate(&e);
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        // Crossings too: a window in the desktop's mode does not hold the
        // pointer, and a crossing is the last place it reports.
        case EnterNotify:
        case LeaveNotify:
            PxMouseServerUpdate(&e);
            break;
        // Other events are still taken off the queue, otherwise they would hold up the input
        // behind them.
        default:
            break;
        }
    }
}

void PallexApplicationBase::RunOneFrame()
{
    // Runs while inactive too, so the queue does not pile up. It comes before the servers' Execute
    // calls so that they work on this pass's events.
    DrainEvents();
    if (m_bActive) {
        BeginFrame();
        if (m_bEnableFile) PxFileServerExecute();
        if (m_bEnablePad) PxPadServerExecute();
        if (m_bEnableMouse) PxMouseServerExecute();
        if (m_bEnableKeyboard) PxKeybdServerExecute();
        // The two flags start out different (0 and 1), so the first active frame applies the
        // hidden cursor; after that the call is made only on a change.
        if (m_bEnableMouseCursorPrev != m_bEnableMouseCursor) {
            ChangeMouseCursorDisplay(unsigned(m_bEnableMouseCursor));
            m_bEnableMouseCursorPrev = m_bEnableMouseCursor;
        }
        // The result is not used: a false answer does not stop the loop, and EndFrame still runs.
        Process();
        EndFrame();
    }
    // Lets other ready threads run but returns at once when there are none, so it does not set the
    // frame rate.
    sched_yield();
}

PxSint32 PallexApplicationBase::Run()
{
    // An end flag set during Initialize skips the loop altogether. Finalize runs whether or not
    // Initialize succeeded, and the result is 0 in both cases.
    if (Initialize()) {
        while (!m_fEnd) RunOneFrame();
    }
    Finalize();
    return 0;
}

// ---- [platform application] -------------------------------------------------

PallexApplication::PallexApplication(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW,
                                     PxSint32 resoH, PxSint32 vsync, int argc, char** argv)
    : PallexApplicationBase(caption, width, height, resoW, resoH, vsync, argc, argv)
{
}

PallexApplication::~PallexApplication() = default;

// Needs m_hWnd and m_hDpy already stored. The pad library starts regardless of the pad switch,
// which governs only the server.
PxBool PallexApplication::OneTimeSceneInit()
{
    if (!Initialize3DEnvironment()) return PX_FALSE;
    m_bGL = 1;
    PxPadSetWindowHandle(m_hWnd);
    if (m_bEnableMouse) {
        PxMouseServerInitLibrary(m_hWnd);
        PxMouseServerInit();
    }
    if (m_bEnableKeyboard) {
        // The library call takes just the window, so the display is handed over first.
        PxKeybdServerSetDisplay(m_hDpy);
        PxKeybdServerInitLibrary(m_hWnd);
        PxKeybdServerInit();
    }
    PxPadServerInitLibrary();
    if (m_bEnablePad) PxPadServerInit();
    return PX_TRUE;
}

// The file server starts with Run, later than the input servers, which start during Create.
PxBool PallexApplication::Initialize()
{
    if (m_bEnableFile) PxFileServerInit();
    return PX_TRUE;
}

PxBool PallexApplication::Process()
{
    // A false answer from FrameMove skips Render for this frame.
    if (!FrameMove()) return PX_FALSE;
    return Render() ? PX_TRUE : PX_FALSE;
}

// Each server stops before its library, and the video mode is restored while the display handle is
// still at hand; the system layer started by Create ends last.
PxBool PallexApplication::Finalize()
{
    if (m_bEnablePad) PxPadServerFinish();
    if (m_bEnableFile) PxFileServerFinish();
    if (m_bEnableKeyboard) {
        PxKeybdServerFinish();
        PxKeybdServerFinishLibrary();
    }
    if (m_bEnableMouse) {
        PxMouseServerFinish();
        PxMouseServerFinishLibrary();
    }
    Cleanup3DEnvironment();
    PxGlxRestoreVideoMode(m_hDpy);
    PxSystemFinishWin();
    return PX_TRUE;
}

PxBool PallexApplication::GenerateWindow(void*)
{
    PxGlxWindowRequest req;
    req.caption = m_lpCaption;
    req.width = m_iWidth;
    req.height = m_iHeight;
    req.resoW = m_iResoW;
    req.resoH = m_iResoH;
    req.vsync = m_iVSync;
    req.argc = m_argc;
    req.argv = m_argv;
    // The input servers start inside, once the window is mapped, so the
    // handles are stored before OneTimeSceneInit runs.
    return PxGlxGenerateWindow(req, [this](const PxGlxWindowResult& res) {
        m_hDpy = res.display;
        m_hWnd = res.window;
        m_hCtx = res.context;
        // Without a window the input servers are not started, and the callback still answers
        // PX_TRUE.
        return res.window ? OneTimeSceneInit() : PX_TRUE;
    });
}

PxBool PallexApplication::ChangeMouseCursorDisplay(unsigned disp)
{
    smpGlxSetCursor(m_hDpy, m_hWnd, disp ? 1 : 101);
    return PX_TRUE;
}

void PallexApplication::SwapBuffers() { PxGlxSwapBuffers(m_hDpy, m_hWnd); }
