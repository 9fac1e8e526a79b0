// X11/GLX window, context, video mode, pointer grab and cursors.
#include "PxGlxWindow.h"
#include "PxError.h"
#include "PxClock.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/xf86vmode.h>

#include <sched.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// ---- module state ----
struct CursorEntry {
    // The cursor is made on first use; 0 means not made yet. The table index is the cursor number
    // that smpGlxSetCursor takes.
    unsigned int shape;
    Cursor cursor;
};
CursorEntry smpGlxCsrTbl[2] = {{2, 0}, {132, 0}};
Cursor smpGlxBlankCursor = 0;
PxSint32 s_blankCreations = 0;

// Read back only while s_modeSwitched is true, which is set after a real switch succeeded.
XF86VidModeModeInfo s_originalMode;
bool s_modeSwitched = false;
int s_modeScreen = 0;
PxUint64 s_lastSwapCount = 0;
PxUint64 s_lastPacingMicro = 0;   // the last swap's sleep to the vertical count

constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | ExposureMask | VisibilityChangeMask | StructureNotifyMask |
                            SubstructureNotifyMask | FocusChangeMask;
static_assert(kEventMask == 0x2B804F);
// The pointer crossing the window's edge: a windowed run leaves it free, and
// out of the window is off the screen.
constexpr long kCrossingMask = EnterWindowMask | LeaveWindowMask;
// XGrabPointer accepts pointer events only, so the key and window bits of kEventMask may not be
// added here.
constexpr unsigned kGrabMask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ButtonMotionMask;
static_assert(kGrabMask == 0x204C);
// The grab is retried every 100 µs, at most this often, so a refused grab
// cannot hang start-up.
constexpr int kGrabTries = 1000;

// Steps 9-10: the video mode. Returns true when a mode line was switched to.
bool SwitchVideoMode(Display* dpy, const PxGlxWindowRequest& req)
{
    int ev = 0, er = 0;
    const int screen = DefaultScreen(dpy);
    if (!XF86VidModeQueryExtension(dpy, &ev, &er)) {
        PxErrorPrint("Change Resolution[%d,%d](VSync=%d[Hz]) is not supported.", req.resoW, req.resoH, req.vsync);
        PxLogPrint("no video-mode extension: the window runs in the current mode");
        return false;
    }
    int count = 0;
    XF86VidModeModeInfo** modes = nullptr;
    if (!XF86VidModeGetAllModeLines(dpy, screen, &count, &modes) || count <= 0) {
        PxErrorPrint("Change Resolution[%d,%d](VSync=%d[Hz]) is not supported.", req.resoW, req.resoH, req.vsync);
        PxLogPrint("no mode lines: the window runs in the current mode");
        return false;
    }
    std::vector<PxVidModeLine> lines(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Only the timing fields are copied, so PxVidModeChoose works on plain data without a
        // display. Indices stay the same in both lists.
        lines[size_t(i)] = {modes[i]->dotclock, modes[i]->hdisplay, modes[i]->htotal, modes[i]->vdisplay,
                            modes[i]->vtotal};
    }
    const PxSint32 chosen = PxVidModeChoose(lines.data(), count, req.resoW, req.resoH, req.vsync);
    bool switched = false;
    if (chosen < 0) {
        PxErrorPrint("Change Resolution[%d,%d](VSync=%d[Hz]) is not supported.", req.resoW, req.resoH, req.vsync);
        PxLogPrint("no matching mode line: the window runs in the current mode");
    } else {
        // Copied by value, because the list is freed below while PxGlxRestoreVideoMode needs the
        // mode much later.
        s_originalMode = *modes[0];  // the first line is the current mode
        s_modeScreen = screen;
        if (chosen != 0) {
            switched = XF86VidModeSwitchToMode(dpy, screen, modes[chosen]) != 0;
            s_modeSwitched = switched;
        } else {
            // The current mode already fits. The result is true, so the pointer is grabbed, but
            // s_modeSwitched stays false and there is nothing to restore.
            switched = true;
        }
    }
    XFree(modes);
    return switched;
}

}  // namespace

// Clamps the count: 0 cores give 2 threads, 8 give 9, and 31 or more give 32.
PxSint32 PxRendererThreadCount(PxSint32 cores)
{
    constexpr PxSint32 kMostThreads = 32;   // the renderer's own limit
    return cores < 1 ? 2 : cores >= kMostThreads ? kMostThreads : cores + 1;
}

void PxGlxSetRendererThreads()
{
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the cores this process may use, not those of the machine. If it
    // cannot be read, one core is assumed, which gives two threads.
    const PxSint32 cores = sched_getaffinity(0, sizeof set, &set) == 0 ? PxSint32(CPU_COUNT(&set)) : 1;
    char count[16];
    std::snprintf(count, sizeof count, "%d", int(PxRendererThreadCount(cores)));
    setenv("LP_NUM_THREADS", count, 0);
}

PxUint32 PxVidModeRefresh(const PxVidModeLine& m)
{
    // For 25175 kHz with totals of 800 and 525 this is 25175000 / 420000 = 59; the division drops
    // the fraction of 59.94. The zero check guards the division.
    const PxUint32 total = PxUint32(m.htotal) * PxUint32(m.vtotal);
    return total ? m.dotclock * 1000u / total : 0;
}

PxSint32 PxVidModeChoose(const PxVidModeLine* modes, PxSint32 count, PxSint32 w, PxSint32 h, PxSint32 vsync)
{
    for (PxSint32 i = 0; i < count; ++i) {
        const PxVidModeLine& m = modes[i];
        if (m.hdisplay != w || m.vdisplay != h) continue;
        // The difference is taken in float because an unsigned one would wrap when the refresh is
        // below vsync. For 60 Hz, 58 to 62 pass while 57 and 63 fail. The first match wins, so the
        // current mode at index 0 is preferred when it fits.
        const float diff = std::fabs(float(PxVidModeRefresh(m)) - float(vsync));
        if (diff < 3.0f) return i;
    }
    return -1;
}

PxBool PxGlxGenerateWindow(const PxGlxWindowRequest& req,
                           const std::function<PxBool(const PxGlxWindowResult&)>& sceneInit)
{
    PxGlxWindowResult res;
    PxGlxSetRendererThreads();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        PxErrorPrint("XOpenDisplay():Can't open Display.");
        return PX_FALSE;
    }
    res.display = dpy;
    int errBase = 0, evBase = 0;
    if (!glXQueryExtension(dpy, &errBase, &evBase)) return PX_FALSE;

    // GLX_RGBA and GLX_DOUBLEBUFFER are flags without a value, the sizes are minimums, and None
    // ends the list.
    int attributes[] = {GLX_RGBA, GLX_DEPTH_SIZE, 16, GLX_STENCIL_SIZE, 8, GLX_DOUBLEBUFFER, None};
    XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
    if (!vi) return PX_FALSE;
    res.context = glXCreateContext(dpy, vi, nullptr, True);
    if (!res.context) return PX_FALSE;

    const Window root = RootWindow(dpy, vi->screen);
    XSetWindowAttributes swa{};
    // The chosen visual may differ from the root's; the window then needs its own colormap and
    // border pixel, or the server refuses it with BadMatch.
    swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
    swa.border_pixel = 0;
    swa.event_mask = kEventMask | kCrossingMask;
    res.window = XCreateWindow(dpy, root, (req.resoW - req.width) / 2, (req.resoH - req.height) / 2,
                               unsigned(req.width), unsigned(req.height), 0, vi->depth, InputOutput, vi->visual,
                               CWBorderPixel | CWEventMask | CWColormap, &swa);
    XFree(vi);
    XSetStandardProperties(dpy, res.window, req.caption, req.caption, None, req.argv, req.argc, nullptr);
    // The context is made current before sceneInit runs, so that the callback can already issue GL
    // calls.
    glXMakeCurrent(dpy, res.window, res.context);
    XMapWindow(dpy, res.window);
    XSync(dpy, False);

    if (!sceneInit(res)) return PX_FALSE;

    // The move is made in the current mode too: the placement at the end
    // undoes it, and only the two together leave a window smaller than its
    // mode (320x240 on 640x480) centred in it instead of partly off screen.
    const bool switched = SwitchVideoMode(dpy, req);
    // For 320x240 on 640x480 the window was created at (160, 120) and goes to (-160, -120) here. A
    // window of the mode's size goes to (0, 0) both times.
    XMoveWindow(dpy, res.window, (req.width - req.resoW) / 2, (req.height - req.resoH) / 2);
    XSync(dpy, False);
    XWarpPointer(dpy, None, res.window, 0, 0, 0, 0, req.width / 2, req.height / 2);

    // On the monitor's own mode the window is the screen and the pointer stays
    // in it. A window on a desktop does not hold the pointer: it may leave,
    // aiming off the screen, and the desktop stays usable.
    if (switched) {
        int grab = GrabSuccess + 1;
        // A grab is refused while the window is not viewable or another client holds the pointer,
        // so it is tried again. The sleeps add up to about 0.1 s before giving up, and a refusal
        // does not fail the window.
        for (int tries = 0; tries < kGrabTries; ++tries) {
            grab = XGrabPointer(dpy, res.window, True, kGrabMask, GrabModeAsync, GrabModeAsync, res.window, None,
                                CurrentTime);
            if (grab == GrabSuccess) break;
            PxClockSleepMicro(100);
        }
        if (grab != GrabSuccess) PxLogPrint("pointer grab refused: the pointer is not confined to the window");
    } else {
        PxLogPrint("a window in the current mode: the pointer is not grabbed and may leave it");
    }

    XSetInputFocus(dpy, res.window, RevertToNone, CurrentTime);
    if (switched) XF86VidModeSetViewPort(dpy, DefaultScreen(dpy), 0, 0);

    int x = 0, y = 0;
    Window child;
    // Asks where the window's corner really is in root coordinates and moves it to the negated
    // position: (-160, -120) becomes (160, 120), which centres the small window.
    XTranslateCoordinates(dpy, res.window, root, 0, 0, &x, &y, &child);
    XMoveWindow(dpy, res.window, -x, -y);
    XSync(dpy, False);
    return PX_TRUE;
}

void PxGlxRestoreVideoMode(Display* dpy)
{
    // Does nothing when no switch was made. Clearing the flag at the end makes a second call
    // harmless.
    if (!dpy || !s_modeSwitched) return;
    XF86VidModeSwitchToMode(dpy, s_modeScreen, &s_originalMode);
    XF86VidModeSetViewPort(dpy, s_modeScreen, 0, 0);
    XSync(dpy, False);
    s_modeSwitched = false;
}

void PxGlxSwapBuffers(Display* dpy, unsigned long window)
{
    // Without a display or window the swap is skipped, but the pacing below still runs, so the
    // caller's loop keeps its rate.
    if (dpy && window) glXSwapBuffers(dpy, window);
    const PxUint64 before = PxClockNowMicro();
    PxClockWaitNextVsync(s_lastSwapCount);
    // Measured around the wait alone, so time spent inside the swap is not included.
    s_lastPacingMicro = PxClockNowMicro() - before;
    // The count is read again after the sleep, as the base for the next call. If it is 100 and the
    // next swap still sees 100, that call sleeps until 101 * 16666 = 1683266 µs.
    s_lastSwapCount = PxClockGetVsyncCount();
}

PxUint64 PxGlxLastPacingMicro() { return s_lastPacingMicro; }

// The one-pixel bitmap serves as both shape and mask; its clear mask bit leaves nothing to draw.
// The caller owns the returned cursor, and 0 means the bitmap could not be made.
unsigned long smpGlxMakeBlankCursor(Display* dpy, unsigned long window)
{
    static const char data[1] = {0};
    Pixmap bitmap = XCreateBitmapFromData(dpy, window, data, 1, 1);
    if (!bitmap) {
        PxErrorPrint("out of memory.");
        return 0;
    }
    XColor colour{};
    const Cursor cursor = XCreatePixmapCursor(dpy, bitmap, bitmap, &colour, &colour, 0, 0);
    // The server allows the bitmap to be freed as soon as the cursor has been created from it.
    XFreePixmap(dpy, bitmap);
    ++s_blankCreations;
    return cursor;
}

void smpGlxSetCursor(Display* dpy, unsigned long window, int cursor)
{
    if (!dpy || !window) return;
    Cursor c = None;
    if (cursor == 0 || cursor == 1) {
        CursorEntry& e = smpGlxCsrTbl[cursor];
        if (!e.cursor) e.cursor = XCreateFontCursor(dpy, e.shape);
        c = e.cursor;
    } else if (cursor == 101) {
        // The blank cursor is kept after the first request, so hiding the pointer repeatedly does
        // not raise s_blankCreations each time.
        if (!smpGlxBlankCursor) smpGlxBlankCursor = smpGlxMakeBlankCursor(dpy, window);
        c = smpGlxBlankCursor;
    }
    // For other numbers c is still None, which makes the window show its parent's cursor.
    XDefineCursor(dpy, window, c);
    // Sends the request now; otherwise it could sit in Xlib's buffer until a later call flushes
    // it.
    XFlush(dpy);
}

PxSint32 PxGlxBlankCursorCreations() { return s_blankCreations; }
