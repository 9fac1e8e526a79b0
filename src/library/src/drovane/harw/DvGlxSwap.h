// The swap interval of the render system's window: set through the GLX swap
// control when the display lists it. Xvfb lists none, so nothing is set there
// and the frame pacing stays with the platform clock.
#pragma once
#include "PxTypes.h"

typedef struct _XDisplay Display;

// True when the display offers the swap control and the interval was set.
PxBool _dvGlxSetSwapInterval(Display* display, PxSint32 interval);
