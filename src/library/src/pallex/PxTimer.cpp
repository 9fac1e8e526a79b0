// Timer channels over the clock seam.
#include "PxTimer.h"
#include "PxError.h"
#include "harw/PxClock.h"

namespace {

// ---- module state ----
PxUint64 g_normal_timer_start_count[2];
// Counts per second of each channel: 0 until the channel is initialised, then 1000000, so one
// count is one microsecond.
PxUint64 g_high_resolution_frequency[2];

PxUint64 _LinuxGetCurrentCount() { return PxClockNowMicro(); }

}  // namespace

PxBool PxTimerInitialize(PxSint32 ch, const PxTimerInfo*)
{
    if (ch < 0 || ch > 1) return PX_FALSE;
    g_high_resolution_frequency[ch] = 1000000;
    g_normal_timer_start_count[ch] = _LinuxGetCurrentCount();
    return PX_TRUE;
}

// The start count and frequency stay as they are, so a finished channel still reads and converts.
void PxTimerFinish(PxSint32) {}

void PxTimerReset(PxSint32 ch)
{
    if (ch < 0 || ch > 1) return;
    // Same effect as PxTimerClear, except that a bad channel is ignored without a message.
    g_normal_timer_start_count[ch] = _LinuxGetCurrentCount();
}

void PxTimerClear(PxSint32 ch)
{
    if (ch < 0 || ch > 1) {
        PxErrorPrint("invalid ch");
        return;
    }
    g_normal_timer_start_count[ch] = _LinuxGetCurrentCount();
}

PxUint64 PxTimerGetFrequency(PxSint32 ch)
{
    if (ch < 0 || ch > 1) return 1;
    return g_high_resolution_frequency[ch];
}

PxUint64 PxTimerGetCount(PxSint32 ch)
{
    if (ch < 0 || ch > 1) return 0;
    // Time since the last initialise, reset or clear. Before any of these the start count is 0, so
    // the raw clock value comes back.
    return _LinuxGetCurrentCount() - g_normal_timer_start_count[ch];
}

// The conversions take the channel unchecked, as callers only pass 0 and 1;
// an out-of-range channel reads as frequency 1 rather than past the table.
// Before initialisation the frequency is 0: such a conversion gives 0, not a fault.
static PxUint64 Divide(PxUint64 a, PxUint64 b) { return b ? a / b : 0; }
PxUint64 PxTimerCountToMicro(PxSint32 ch, PxUint64 count) { return Divide(count * 1000000u, PxTimerGetFrequency(ch)); }
// Multiplying first keeps the precision, and the division drops the rest: 1500 counts * 1000 /
// 1000000 gives 1 ms. The product must fit in 64 bits.
PxUint64 PxTimerCountToMilli(PxSint32 ch, PxUint64 count) { return Divide(count * 1000u, PxTimerGetFrequency(ch)); }
PxUint64 PxTimerMicroToCount(PxSint32 ch, PxUint64 micro) { return micro * PxTimerGetFrequency(ch) / 1000000u; }
// 16 ms * 1000000 / 1000 gives 16000 counts. An uninitialised channel has frequency 0 and gives 0.
PxUint64 PxTimerMilliToCount(PxSint32 ch, PxUint64 milli) { return milli * PxTimerGetFrequency(ch) / 1000u; }
// The earlier count goes first. Unsigned subtraction gives the right distance even if the counter
// wrapped in between.
PxUint64 PxTimerDiffCount(PxUint64 count1, PxUint64 count2) { return count2 - count1; }

PxBool   PxTimerInitialize(const PxTimerInfo* info) { return PxTimerInitialize(0, info); }
PxUint64 PxTimerGetFrequency() { return PxTimerGetFrequency(0); }
PxUint64 PxTimerGetCount() { return PxTimerGetCount(0); }
PxUint64 PxTimerCountToMilli(PxUint64 count) { return PxTimerCountToMilli(0, count); }
PxUint64 PxTimerCountToMicro(PxUint64 count) { return PxTimerCountToMicro(0, count); }
PxUint64 PxTimerMilliToCount(PxUint64 milli) { return PxTimerMilliToCount(0, milli); }
PxUint64 PxTimerMicroToCount(PxUint64 micro) { return PxTimerMicroToCount(0, micro); }
void     PxTimerClear() { PxTimerClear(0); }

// The System forms use channel 1, which has its own start count, so clearing one timer leaves the
// other running.
PxBool   PxTimerSystemInitialize(const PxTimerInfo* info) { return PxTimerInitialize(1, info); }
void     PxTimerSystemFinish() { PxTimerFinish(1); }
PxUint64 PxTimerSystemGetFrequency() { return PxTimerGetFrequency(1); }
PxUint64 PxTimerSystemGetCount() { return PxTimerGetCount(1); }
PxUint64 PxTimerSystemCountToMilli(PxUint64 count) { return PxTimerCountToMilli(1, count); }
PxUint64 PxTimerSystemCountToMicro(PxUint64 count) { return PxTimerCountToMicro(1, count); }
PxUint64 PxTimerSystemMilliToCount(PxUint64 milli) { return PxTimerMilliToCount(1, milli); }
PxUint64 PxTimerSystemMicroToCount(PxUint64 micro) { return PxTimerMicroToCount(1, micro); }
void     PxTimerSystemClear() { PxTimerClear(1); }
