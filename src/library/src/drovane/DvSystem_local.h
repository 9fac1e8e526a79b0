// The render system's own shared pieces: the guard count and the handler
// pool's open and close, used by DvSystem.cpp and DvSystem_callback.cpp.
#pragma once
#include "PxTypes.h"

#include <cstddef>

constexpr size_t kDvGuardNum = 9;

void _dvSystemCallbackOpen();    // 32 free slots with ids 1..32, both chains empty
void _dvSystemCallbackClose();   // every slot zeroed, every list empty
// The end-of-render tracer's time stamp: render time and status out.
void _dvSystemSetRenderTime(PxUint64 count);
