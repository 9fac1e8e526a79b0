// Level-runtime log lines and the assertion stop.
#include "KalvretAssert.h"

#include "PxError.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Formats the level runtime's messages and stops the program on a failed assertion. Both printers
// build the text in a stack buffer, shorten the source path and write through PxPrint. After its
// line the assertion calls this function, or raises the trap when it is null.
KalvretStopFunc s_stop;  // null: raise the trap

// Longer text is cut to 1023 characters and the terminator.
constexpr PxUint32 kLineBuffer = 1024;

}  // namespace

const char* KalvretSourcePath(const char* file, char* buf, PxUint32 size)
{
    if (strncmp(file, "src/", 4) == 0) file += 4;
    snprintf(buf, size, "%s", file);
    char* slash = strrchr(buf, '/');
    char* dot = strrchr(buf, '.');
    // Only a dot after the last slash starts an extension, so dots in folder names stay.
    if (dot && (!slash || dot > slash)) *dot = '\0';
    return buf;
}

void KalvretSetAssertStop(KalvretStopFunc func) { s_stop = func; }

void KalvretLogPrint(const char* file, int line, const char* fmt, ...)
{
    char path[256];
    char text[kLineBuffer];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    PxPrint("%s(%d)%s\n", KalvretSourcePath(file, path, sizeof path), line, text);
}

void KalvretAssertStop(const char* file, int line, const char* expr, const char* fmt, ...)
{
    char path[256];
    char text[kLineBuffer];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    PxPrint("%s(%d)!!!Kalvret Player Assertion!!!  exp -> (%s) msg[ %s ]\n",
            KalvretSourcePath(file, path, sizeof path), line, expr, text);
    if (s_stop) s_stop();
    // The loop keeps the function from returning even if the signal is handled or ignored.
    for (;;) std::raise(SIGTRAP);
}
