// Framework text output and the trap and assertion stops.
#include "PxError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <unistd.h>

namespace {

// ---- module state: set by _pxErrorSystemInit; static zero means no output ----
_pxErrorSystemContext s_ctx;

// _pxErrorCodeText walks this list until it meets code 5, so new entries go before that one, and 5
// itself cannot carry a text.
const PxErrorMessageDefine s_errmsg[] = {
    {1, "Memory Allocation"},
    {2, "File Open"},
    {3, "File Read"},
    {4, "File Write"},
    {5, nullptr},  // end mark
};

// Formatted text is cut to 1023 characters plus the terminator.
constexpr size_t kPrintBuffer = 1024;

// write may take only part of the text, hence the loop. An error ends it and the rest is dropped.
void WriteAll(int fd, const char* text, size_t len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n <= 0) return;
        text += n;
        len -= size_t(n);
    }
}

// Valid UTF-8 (ASCII included): lead bytes with their continuation bytes,
// no overlong two-byte forms.
bool IsUtf8(const unsigned char* p, size_t len)
{
    for (size_t i = 0; i < len;) {
        const unsigned char c = p[i];
        size_t n = 0;
        if (c < 0x80) n = 1;
        else if (c >= 0xC2 && c < 0xE0) n = 2;
        else if (c >= 0xE0 && c < 0xF0) n = 3;
        else if (c >= 0xF0 && c < 0xF5) n = 4;
        // n stays 0 for bytes that cannot start a character, and a character cut off by the end of
        // the text fails as well. The bytes 82 A0 fail on the first one and go on to be converted.
        if (n == 0 || i + n > len) return false;
        for (size_t k = 1; k < n; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The system's messages are Shift-JIS; the console reads UTF-8. Text that is
// already UTF-8 goes out as it is; other text is read as Shift-JIS (code page
// 932) and converted, a byte that does not convert becoming '?'.
void WriteConsole(const char* text, size_t len)
{
    if (IsUtf8(reinterpret_cast<const unsigned char*>(text), len)) {
        WriteAll(STDERR_FILENO, text, len);
        return;
    }
    const iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) {
        // Without a converter the bytes go out unchanged rather than being lost.
        WriteAll(STDERR_FILENO, text, len);
        return;
    }
    char out[kPrintBuffer * 2];
    char* in = const_cast<char*>(text);
    size_t inLeft = len;
    while (inLeft > 0) {
        char* at = out;
        size_t outLeft = sizeof out;
        const size_t r = iconv(cd, &in, &inLeft, &at, &outLeft);
        // Saved at once, since the write below may change errno.
        const int error = errno;
        WriteAll(STDERR_FILENO, out, size_t(at - out));
        // E2BIG only means that out is full; in has already moved on, so the loop continues. Other
        // failures skip one byte, which also makes sure the loop ends.
        if (r == size_t(-1) && error != E2BIG) {
            WriteAll(STDERR_FILENO, "?", 1);   // a broken or cut character
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
}

PxSint32 VFormatAndWrite(const char* fmt, va_list ap)
{
    char buf[kPrintBuffer];
    vsnprintf(buf, sizeof buf, fmt, ap);
    return _pxLogPrintLow(buf);
}

}  // namespace

// Both outputs can be on together. The result is the callback's own, 1 when callback mode is on
// with no function set, and 0 otherwise.
PxSint32 _pxLogPrintLow(const char* text)
{
    if (s_ctx.output_mode & PX_ERROR_OUTPUT_STDERR) {
        WriteConsole(text, strlen(text));
    }
    if ((s_ctx.output_mode & PX_ERROR_OUTPUT_CALLBACK) && s_ctx.output_func) {
        return s_ctx.output_func(text);
    }
    return (s_ctx.output_mode & PX_ERROR_OUTPUT_CALLBACK) ? 1 : 0;
}

// Code 2 gives "File Open: ", an unlisted 9 gives "Code 9: ".
void _pxErrorCodeText(char* buf, size_t size, PxSint32 code)
{
    for (const PxErrorMessageDefine* m = s_errmsg; m->code != 5; ++m) {
        if (m->code == code) {
            snprintf(buf, size, "%s: ", m->message);
            return;
        }
    }
    snprintf(buf, size, "Code %d: ", code);
}

void _pxErrorCallerText(char* buf, size_t size)
{
    char tmp[32];
    const int n = snprintf(tmp, sizeof tmp, "00000000%x/", unsigned(PxErrorGetPC()));
    // Keeps the last nine characters, eight hex digits and the slash: a value of 1234 hex becomes
    // "00001234/".
    const char* tail = tmp + (n > 9 ? n - 9 : 0);
    // Has to come before size - 1, which would wrap round for 0.
    if (size == 0) return;
    const size_t len = std::min(strlen(tail), size - 1);
    memcpy(buf, tail, len);
    buf[len] = '\0';
}

PxSint32 PxPrint(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = VFormatAndWrite(fmt, ap);
    va_end(ap);
    return r;
}

PxSint32 PxLogPrint(const char* fmt, ...)
{
    if (s_ctx.output_level < PX_ERROR_LEVEL_INFO) return 0;
    va_list ap;
    va_start(ap, fmt);
    VFormatAndWrite(fmt, ap);
    va_end(ap);
    // The newline is a separate write, so a callback is called twice for one message, and the
    // value returned is that of the second call.
    return _pxLogPrintLow("\n");
}

namespace {

// A line goes out in pieces: caller field, optional code text, message, newline. A callback gets
// each one separately. Nothing is formatted when the output level is below level.
PxSint32 VErrorPrint(PxErrorOutputLevel level, const PxSint32* code, const char* fmt, va_list ap)
{
    if (s_ctx.output_level < level) return 0;
    char field[16];
    _pxErrorCallerText(field, sizeof field);
    _pxLogPrintLow(field);
    if (code) {
        char text[32];
        _pxErrorCodeText(text, sizeof text, *code);
        _pxLogPrintLow(text);
    }
    VFormatAndWrite(fmt, ap);
    return _pxLogPrintLow("\n");
}

}  // namespace

PxSint32 PxErrorPrintFatal(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = VErrorPrint(PX_ERROR_LEVEL_FATAL, nullptr, fmt, ap);
    va_end(ap);
    return r;
}

PxSint32 PxErrorPrint(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    const PxSint32 r = VErrorPrint(PX_ERROR_LEVEL_ERROR, nullptr, fmt, ap);
    va_end(ap);
    return r;
}

PxSint32 PxErrorPrint(PxSint32 code, const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The code goes by address so that null can mean no code, which leaves 0 usable as a code.
    const PxSint32 r = VErrorPrint(PX_ERROR_LEVEL_ERROR, &code, fmt, ap);
    va_end(ap);
    return r;
}

void PxErrorSetOutputLevel(PxErrorOutputLevel level) { s_ctx.output_level = level; }
PxErrorOutputLevel PxErrorGetOutputLevel() { return s_ctx.output_level; }
void PxErrorSetOutputMode(PxUint32 mode) { s_ctx.output_mode = mode; }
PxUint32 PxErrorGetOutputMode() { return s_ctx.output_mode; }
void PxErrorSetOutputCallback(PxErrorOutputFunc func) { s_ctx.output_func = func; }
PxErrorOutputFunc PxErrorGetOutputCallback() { return s_ctx.output_func; }
void PxErrorSetTrapCallback(PxErrorTrapFunc func) { s_ctx.trap_func = func; }
PxErrorTrapFunc PxErrorGetTrapCallback() { return s_ctx.trap_func; }
PxUint32 PxErrorGetPC() { return 0; }
PxUint32 PxErrorGetRandomSeed() { return 0; }
PxUint32 PxErrorGetRandom() { return 0; }

// Clears both callbacks and resets level and mode, so settings made before this call are lost.
void _pxErrorSystemInit()
{
    s_ctx.output_mode = PX_ERROR_OUTPUT_STDERR;
    s_ctx.output_func = nullptr;
    s_ctx.output_level = PX_ERROR_LEVEL_ALL;
    s_ctx.trap_func = nullptr;
}

void _pxErrorSystemFinish() {}

void _pxErrorTrapStop(const char* file, int line)
{
    char buf[512];
    snprintf(buf, sizeof buf, "PxErrorTrap: Stop @ %s:%d \n", file, line);
    // Written straight to stderr, past the level, mode and callback, so the message appears even
    // with output switched off.
    WriteAll(STDERR_FILENO, buf, strlen(buf));
    // raise returns if the signal is handled or ignored; the loop keeps control from going back to
    // the caller.
    for (;;) raise(SIGTRAP);
}

void _pxErrorAssertStop(const char* expr, const char* file, int line)
{
    char buf[1024];
    snprintf(buf, sizeof buf, "ASSERT! \"%s\" on file %s, %d line.\n", expr, file, line);
    fputs(buf, stdout);
    fputs("Assertion failed.\n", stdout);
    // A process ended by a signal does not flush stdio, so without this the message could be lost.
    fflush(stdout);
    for (;;) raise(SIGTRAP);
}
