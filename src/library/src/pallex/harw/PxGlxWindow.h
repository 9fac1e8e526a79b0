// The X11/GLX window of the application: display, visual (RGBA, 16-bit depth,
// 8-bit stencil, double buffer), context, window, video mode, pointer grab and
// cursors. Without the video-mode extension, or without a matching mode line,
// the window runs at its size in the current mode; it then does not grab the
// pointer, which may leave it (crossing events tell the mouse server).
#pragma once
#include "PxTypes.h"

#include <functional>

typedef struct _XDisplay Display;
typedef struct __GLXcontextRec* GLXContext;

struct PxGlxWindowRequest {
    const char* caption = "";
    PxSint32 width = 640, height = 480;   // window
    PxSint32 resoW = 640, resoH = 480;    // video mode
    PxSint32 vsync = 60;                  // Hz
    int argc = 0;
    char** argv = nullptr;
};

struct PxGlxWindowResult {
    Display* display = nullptr;
    unsigned long window = 0;
    GLXContext context = nullptr;
};

// Runs the window steps; sceneInit is called once the window is mapped and
// before the video mode is chosen (the input servers start there). Returns
// true when window and context are in place.
PxBool PxGlxGenerateWindow(const PxGlxWindowRequest& req,
                           const std::function<PxBool(const PxGlxWindowResult&)>& sceneInit);

// The software renderer's drawing threads: one more than the cores the
// program may run on, so that no core idles while the game thread waits for
// the drawing. A count set in the environment (LP_NUM_THREADS) is kept;
// other GL drivers ignore it. Before the display opens.
PxSint32 PxRendererThreadCount(PxSint32 cores);
void     PxGlxSetRendererThreads();

// A mode line as the server lists it.
struct PxVidModeLine {
    PxUint32 dotclock;   // kHz
    PxUint16 hdisplay, htotal;
    PxUint16 vdisplay, vtotal;
};
// dot clock × 1000 / (htotal × vtotal) in unsigned arithmetic; 0 for a zero total.
PxUint32 PxVidModeRefresh(const PxVidModeLine& mode);
// The first mode of exactly w × h whose refresh differs from vsync by less
// than 3 Hz; -1 when none.
PxSint32 PxVidModeChoose(const PxVidModeLine* modes, PxSint32 count, PxSint32 w, PxSint32 h, PxSint32 vsync);

// Switches back to the mode that was current before the window's switch.
void PxGlxRestoreVideoMode(Display* display);

// Swaps the buffers, then paces to the next vertical count when the swap
// returned before the count moved on (servers without vertical sync).
void PxGlxSwapBuffers(Display* display, unsigned long window);
// Microseconds the last swap slept to pace to the vertical count.
PxUint64 PxGlxLastPacingMicro();

// 0 or 1: font cursor of the table entry; 101: the blank cursor; other: none.
void smpGlxSetCursor(Display* display, unsigned long window, int cursor);
unsigned long smpGlxMakeBlankCursor(Display* display, unsigned long window);
PxSint32 PxGlxBlankCursorCreations();  // for tests: times the blank cursor was made
