// Board-library message output.
#include "jxMessage.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Formats each message into a stack buffer, then hands it to the installed sink or, without one,
// to a standard stream that is flushed at once.
JxMessageSink s_sink = nullptr;
}

// Returns the replaced sink so the caller can restore it.
JxMessageSink jxMessageSetSink(JxMessageSink sink)
{
    JxMessageSink previous = s_sink;
    s_sink = sink;
    return previous;
}

void jxMessagePrint(JxMessageStream stream, const char* fmt, ...)
{
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (s_sink) {
        s_sink(stream, text);
        return;
    }
    FILE* out = stream == JX_MESSAGE_STDOUT ? stdout : stderr;
    fputs(text, out);
    fflush(out);
}
