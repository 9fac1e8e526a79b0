// Middleware kit stand-in, framework side.
#include "KitFramework.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// ---- module state -----------------------------------------------------------
constexpr int kMaxServices = 8;
// The period is rounded to a whole number of microseconds. MonotonicVsyncWait wakes on multiples
// of it.
constexpr int64_t kVsyncNanos = 16666000;   // one vertical count per 16666 µs

ADXM_ErrFunc   s_errFunc;
void*          s_errObject;
bool           s_frameworkUp;
void         (*s_vsyncWait)(void*);
void*          s_vsyncUser;
int32_t        s_vsyncCount;
uint64_t     (*s_clock)(void*);
void*          s_clockUser;
KitServiceFunc s_service[kMaxServices];
int            s_serviceCount;
void         (*s_playReport)(void*, const char*);
void*          s_playReportUser;
char           s_trace[1024];   // plain storage: no object is built before main
// Bytes of text held, without the terminator, and so the place where the next line goes. It stays
// at or below 1023.
size_t         s_traceLen;

// Waits for the next multiple of the period on the monotonic clock, not for a period after the
// call. At 20000000 ns the quotient is 1, so the wake-up is at 33332000. A call exactly on a
// multiple waits a full period.
void MonotonicVsyncWait()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t nanos = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    const int64_t next = (nanos / kVsyncNanos + 1) * kVsyncNanos;
    timespec until;
    until.tv_sec = time_t(next / 1000000000);
    until.tv_nsec = long(next % 1000000000);
    // The deadline is absolute, so a sleep cut short by a signal starts again without growing
    // longer.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

}  // namespace

void KitTrace(const char* call)
{
    const int n = snprintf(s_trace + s_traceLen, sizeof s_trace - s_traceLen, "%s\n", call);
    // snprintf gives the length it wanted to write, not what fitted, so the sum is capped at the
    // last byte of the buffer.
    if (n > 0) s_traceLen = std::min(sizeof s_trace - 1, s_traceLen + size_t(n));
}

std::string KitTraceTake()
{
    std::string out(s_trace, s_traceLen);
    s_traceLen = 0;
    return out;
}

void ADXM_SetupFramework(int32_t, void*)
{
    KitTrace("ADXM_SetupFramework");
    s_frameworkUp = true;
}

void ADXM_ShutdownFramework()
{
    KitTrace("ADXM_ShutdownFramework");
    s_frameworkUp = false;
}

bool KitFrameworkIsUp() { return s_frameworkUp; }

void ADXM_ExecMain()
{
    // Services run in the order they were registered.
    for (int i = 0; i < s_serviceCount; ++i) s_service[i]();
}

void ADXM_WaitVsync()
{
    // Counted before the wait, so an installed wait function already sees this one in
    // KitVsyncCount.
    ++s_vsyncCount;
    if (s_vsyncWait) {
        s_vsyncWait(s_vsyncUser);
    } else {
        MonotonicVsyncWait();
    }
}

int32_t KitVsyncCount() { return s_vsyncCount; }

void KitSetClock(uint64_t (*now)(void*), void* user)
{
    s_clock = now;
    s_clockUser = user;
}

uint64_t KitNowMicro()
{
    if (s_clock) return s_clock(s_clockUser);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000000u + uint64_t(now.tv_nsec) / 1000u;
}

void KitSetVsyncWait(void (*wait)(void*), void* user)
{
    s_vsyncWait = wait;
    s_vsyncUser = user;
}

void ADXM_SetCbErr(ADXM_ErrFunc func, void* object)
{
    KitTrace("ADXM_SetCbErr");
    s_errFunc = func;
    s_errObject = object;
}

void KitReportError(const char* fmt, ...)
{
    if (!s_errFunc) return;
    // Longer messages are cut to 511 characters. The text lives on this stack only, so a callback
    // must copy what it wants to keep.
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    s_errFunc(s_errObject, text);
}

void KitSetPlayReport(void (*report)(void*, const char*), void* user)
{
    s_playReport = report;
    s_playReportUser = user;
}

void KitReportPlay(const char* fmt, ...)
{
    if (!s_playReport) return;
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    s_playReport(s_playReportUser, text);
}

// Registering a function again changes nothing, so a set-up can be repeated without its service
// running twice a step. At most eight different functions are held.
void KitRegisterService(KitServiceFunc func)
{
    for (int i = 0; i < s_serviceCount; ++i) {
        if (s_service[i] == func) return;
    }
    if (s_serviceCount < kMaxServices) s_service[s_serviceCount++] = func;
}
