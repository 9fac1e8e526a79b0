// Level-runtime messages: log lines ("path(line)text\n") and the level
// runtime's assertion, which prints one line and stops the program in every
// configuration.
#pragma once
#include "PxTypes.h"

// The one-line report:
// path(line)!!!Kalvret Player Assertion!!!  exp -> (expr) msg[ message ]
[[noreturn]] void KalvretAssertStop(const char* file, int line, const char* expr, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

// Writes "path(line)" and the formatted text and a line feed through the framework print.
void KalvretLogPrint(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The source path as the log shows it: without the leading "src/" and the extension.
// Writes into buf (size bytes) and returns it.
const char* KalvretSourcePath(const char* file, char* buf, PxUint32 size);

// Tools and the fuzz harness replace the final stop (after the line is
// printed); the function must not return. Null restores the trap.
typedef void (*KalvretStopFunc)();
void KalvretSetAssertStop(KalvretStopFunc func);

// fmt is a format: pass names and built text as "%s" arguments, never as fmt.
#define KALVRET_ASSERT(expr, ...) \
    do { if (!(expr)) KalvretAssertStop(__FILE__, __LINE__, #expr, __VA_ARGS__); } while (0)
// For checks whose printed expression differs from the code that tests it.
#define KALVRET_ASSERT_EXP(cond, exprText, ...) \
    do { if (!(cond)) KalvretAssertStop(__FILE__, __LINE__, exprText, __VA_ARGS__); } while (0)
// Empty message.
#define KALVRET_ASSERT0(expr) KALVRET_ASSERT(expr, "%s", "")
#define KALVRET_LOG(...) KalvretLogPrint(__FILE__, __LINE__, __VA_ARGS__)
