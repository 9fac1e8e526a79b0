// The power-on time and the splitting of seconds for display.
#pragma once
#include "PxTypes.h"

void InitPowerOnTimer();      // stores the count of timer channel 0
PxUint64 GetPowerOnTimer();   // timer counts since then
void ConvTime_dhms(PxUint32* d, PxUint32* h, PxUint32* m, PxUint32* s, PxUint32 seconds);
void ConvTime_ms(PxUint32* m, PxUint32* s, PxUint32 seconds);
