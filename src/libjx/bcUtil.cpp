// Transport utilities: delays and stopwatch slots on the framework clock,
// time-stamp arithmetic, the masked log and the version texts.
#include "bcLib_local.h"
#include "harw/PxClock.h"
#include "jxMessage.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr PxSint32 kSlots = 256;
timeval s_stopwatch[kSlots];

// Seconds and microseconds are subtracted apart, so the second part may be negative: 5 s 100000
// less 3 s 900000 is 2000000 - 800000 = 1200000.
PxSint64 MicroBetween64(const timeval& later, const timeval& earlier)
{
    return PxSint64(later.tv_sec - earlier.tv_sec) * 1000000 + PxSint64(later.tv_usec - earlier.tv_usec);
}

PxSint32 MicroBetween(const timeval& later, const timeval& earlier)
{
    // The span has to stay within 2147483647 microseconds, about 35 minutes, to fit the 32-bit
    // result.
    return PxSint32(MicroBetween64(later, earlier));
}
}  // namespace

void bcGetTime(timeval* tv)
{
    const PxUint64 now = PxClockNowMicro();
    tv->tv_sec = time_t(now / 1000000u);
    tv->tv_usec = suseconds_t(now % 1000000u);
}

// Sleeps on the clock rather than spinning, so a fake clock ends it at once.
void bcUDelay(PxUint32 micro) { PxClockSleepMicro(micro); }

void bcStartTime(PxSint32 slot)
{
    // The cast turns a negative slot into a huge number, so one comparison bounds both ends.
    if (PxUint32(slot) >= PxUint32(kSlots)) return;
    bcGetTime(&s_stopwatch[slot]);
}

PxSint32 bcSnapTime(PxSint32 slot)
{
    if (PxUint32(slot) >= PxUint32(kSlots)) return 0;
    timeval now;
    bcGetTime(&now);
    return MicroBetween(now, s_stopwatch[slot]);
}

PxSint32 bcSnapTimeP(PxSint32 slot) { return bcSnapTime(slot); }

PxSint32 bcSubTv(const timeval* later, const timeval* earlier)
{
    // Spans from 2000 s up are capped here; the largest one left is 1999999999, which fits 32
    // bits. A negative span gives the same 2000000000.
    if (later->tv_sec - earlier->tv_sec >= 2000) return 2000000000;
    // In 64 bits: an earlier stamp first by more than 2147 s stays negative.
    const PxSint64 d = MicroBetween64(*later, *earlier);
    return d < 0 ? 2000000000 : PxSint32(d);
}

PxSint32 bcCmdTimeout(const timeval* a, const timeval* b)
{
    PxSint64 sec = PxSint64(a->tv_sec) - PxSint64(b->tv_sec);
    PxSint64 usec = PxSint64(a->tv_usec) - PxSint64(b->tv_usec);
    // Borrows a second: 10 s 200000 less 9 s 900000 gives 1 and -700000, then 0 and 300000, which
    // is 300 ms.
    if (usec < 0) {
        --sec;
        usec += 1000000;
    }
    return sec * 1000 + usec / 1000 > BC_CMD_TIMEOUT_MSEC ? 1 : 0;
}

void bcLog(PxUint32 classes, const char* fmt, ...)
{
    if (!(classes & bcState().logMask)) return;
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The finished text goes through %s, so percent signs in it are not read as formats again.
    jxMessagePrint(JX_MESSAGE_STDOUT, "(BC):%s", text);
}

PxUint32 bcSetLogMask(PxUint32 mask)
{
    const PxUint32 old = bcState().logMask;
    bcState().logMask = mask;
    return old;
}

// The first bytes that are in use choose the layout; out must hold 32 bytes. Bytes 1, 2, 'a' print
// as "1.02a", bytes 0, 2, 3, 4 as "0.02 (00020304)" and bytes 0, 0, 2, 5 as "0.0.2-5".
void bcGetVersionString(const PxUint8* v, char* out)
{
    constexpr size_t kOut = 32;
    if (v[0] != 0 || v[1] > 15) {
        if (v[2] >= 'a' && v[2] <= 'z') snprintf(out, kOut, "%x.%02x%c", v[0], v[1], v[2]);
        else snprintf(out, kOut, "%x.%02x", v[0], v[1]);
    } else if (v[1] >= 1) {
        snprintf(out, kOut, "%x.%02x (%02x%02x%02x%02x)", 0, v[1], 0, v[1], v[2], v[3]);
    } else if (v[3] != 0) {
        snprintf(out, kOut, "%hhx.%hhx.%hhx-%hhx", PxUint8(0), PxUint8(0), v[2], v[3]);
    } else {
        snprintf(out, kOut, "%hhx.%hhx.%hhx", PxUint8(0), PxUint8(0), v[2]);
    }
}

void bcGetRevisionString(const PxUint8* v, char* out) { snprintf(out, 32, "%u", unsigned(v[3])); }

// Hex output shows digits packed two to a byte as they stand: 20 09 04 15 in hex prints
// "2009/4/15".
void bcGetBasefirmDateString(const PxUint8* v, char* out)
{
    snprintf(out, 32, "%02hhx%02hhx/%hhx/%hhx", v[0], v[1], v[2], v[3]);
}
