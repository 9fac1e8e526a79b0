// The load measure of the debug configuration: a GL fence (where the driver
// has NV fences) and the render system's CPU-load meter, started at start-up
// and stopped at shutdown.
#pragma once
#include "PxTypes.h"

extern PxUint32 LoadFenceBuf;   // the fence name; 0 without the extension

void AppMeasureLoadInit();       // the fence, then the meter at position 3
void AppMeasureLoadFinish();     // the meter stops
void AppMeasureLoadExec(int);    // after every buffer swap; nothing to do
