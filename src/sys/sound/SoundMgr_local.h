// What only the sound manager's own files share.
#pragma once
#include "PxError.h"

// A caller's error with the system's assertion text: stops in the debug
// configuration, yields false (the request is refused) in release.
#if PX_DEBUG
#define SND_CHECK(expr) ((expr) ? true : (_pxErrorAssertStop(#expr, __FILE__, __LINE__), false))
#else
#define SND_CHECK(expr) ((expr) ? true : false)
#endif
