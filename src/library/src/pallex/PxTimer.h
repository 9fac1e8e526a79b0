// Timer channels in microseconds: channel 0 the normal timer (the game's
// frame-rate control and server spacing), channel 1 the system timer.
// Counts come from the monotonic clock, so they never step back.
#pragma once
#include "PxTypes.h"

struct PxTimerInfo {};  // no fields; ignored

PxBool   PxTimerInitialize(PxSint32 ch, const PxTimerInfo* info);  // false when ch > 1
void     PxTimerFinish(PxSint32 ch);
void     PxTimerReset(PxSint32 ch);
void     PxTimerClear(PxSint32 ch);          // prints "invalid ch" when ch > 1
PxUint64 PxTimerGetFrequency(PxSint32 ch);   // 1 when ch > 1
PxUint64 PxTimerGetCount(PxSint32 ch);       // 0 when ch > 1
PxUint64 PxTimerCountToMicro(PxSint32 ch, PxUint64 count);
PxUint64 PxTimerCountToMilli(PxSint32 ch, PxUint64 count);
PxUint64 PxTimerMicroToCount(PxSint32 ch, PxUint64 micro);
PxUint64 PxTimerMilliToCount(PxSint32 ch, PxUint64 milli);
PxUint64 PxTimerDiffCount(PxUint64 count1, PxUint64 count2);  // count2 - count1, wrapping

// Channel 0.
PxBool   PxTimerInitialize(const PxTimerInfo* info);
PxUint64 PxTimerGetFrequency();
PxUint64 PxTimerGetCount();
PxUint64 PxTimerCountToMilli(PxUint64 count);
PxUint64 PxTimerCountToMicro(PxUint64 count);
PxUint64 PxTimerMilliToCount(PxUint64 milli);
PxUint64 PxTimerMicroToCount(PxUint64 micro);
void     PxTimerClear();

// Channel 1.
PxBool   PxTimerSystemInitialize(const PxTimerInfo* info);
void     PxTimerSystemFinish();
PxUint64 PxTimerSystemGetFrequency();
PxUint64 PxTimerSystemGetCount();
PxUint64 PxTimerSystemCountToMilli(PxUint64 count);
PxUint64 PxTimerSystemCountToMicro(PxUint64 count);
PxUint64 PxTimerSystemMilliToCount(PxUint64 milli);
PxUint64 PxTimerSystemMicroToCount(PxUint64 micro);
void     PxTimerSystemClear();
