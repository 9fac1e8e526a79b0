// The only route to time. The default source reads CLOCK_MONOTONIC in
// microseconds and sleeps with clock_nanosleep; tests install a fake whose
// SleepUntil only advances its count, so no test ever sleeps.
#pragma once
#include "PxTypes.h"

struct PxClockSource {
    virtual ~PxClockSource() = default;
    virtual PxUint64 NowMicro() = 0;
    virtual void SleepUntil(PxUint64 micro) = 0;
};

// Installs a source (null restores the monotonic clock); returns the previous one.
PxClockSource* PxClockSetSource(PxClockSource* source);
PxUint64 PxClockNowMicro();
void PxClockSleepUntil(PxUint64 micro);
void PxClockSleepMicro(PxUint64 micro);

// Frame pacing: one vertical count per 16666 µs of the clock.
constexpr PxUint64 PX_CLOCK_VSYNC_MICRO = 16666;
PxUint64 PxClockGetVsyncCount();
// After a swap that returned early, sleeps to the start of the next count.
void PxClockWaitNextVsync(PxUint64 lastCount);

// A fake for tests: time moves only when told (or when slept to).
struct PxFakeClock : PxClockSource {
    PxUint64 now = 1;
    PxUint64 NowMicro() override { return now; }
    void SleepUntil(PxUint64 micro) override { if (micro > now) now = micro; }
    void Advance(PxUint64 micro) { now += micro; }
};
