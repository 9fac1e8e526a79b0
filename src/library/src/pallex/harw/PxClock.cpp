// Monotonic clock source and vertical-count pacing.
#include "PxClock.h"

#include <cerrno>
#include <ctime>

namespace {

struct MonotonicClock : PxClockSource {
    PxUint64 NowMicro() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return PxUint64(ts.tv_sec) * 1000000u + PxUint64(ts.tv_nsec) / 1000u;
    }
    void SleepUntil(PxUint64 micro) override
    {
        timespec ts;
        ts.tv_sec = time_t(micro / 1000000u);
        ts.tv_nsec = long(micro % 1000000u) * 1000;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
};

MonotonicClock s_monotonic;
PxClockSource* s_source = &s_monotonic;

}  // namespace

PxClockSource* PxClockSetSource(PxClockSource* source)
{
    PxClockSource* previous = s_source;
    s_source = source ? source : &s_monotonic;
    return previous;
}

PxUint64 PxClockNowMicro() { return s_source->NowMicro(); }
void PxClockSleepUntil(PxUint64 micro) { s_source->SleepUntil(micro); }
void PxClockSleepMicro(PxUint64 micro) { s_source->SleepUntil(s_source->NowMicro() + micro); }

PxUint64 PxClockGetVsyncCount() { return PxClockNowMicro() / PX_CLOCK_VSYNC_MICRO; }

void PxClockWaitNextVsync(PxUint64 lastCount)
{
    // Under a server without vertical sync the swap returns at once; sleep to
    // the next count so frame-rate control sees real counts.
    const PxUint64 now = PxClockGetVsyncCount();
    if (now <= lastCount) PxClockSleepUntil((lastCount + 1) * PX_CLOCK_VSYNC_MICRO);
}
