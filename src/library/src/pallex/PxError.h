// Framework text output: levels and sinks, the print functions with their
// line formats, error-code texts, and the trap and assertion stops.
#pragma once
#include "PxTypes.h"

enum PxErrorOutputLevel {
    PX_ERROR_LEVEL_NONE  = 0,
    PX_ERROR_LEVEL_FATAL = 1,
    PX_ERROR_LEVEL_ERROR = 2,
    PX_ERROR_LEVEL_INFO  = 3,
    PX_ERROR_LEVEL_ALL   = 4,
};

// Sink bits of the output mode.
enum : PxUint32 {
    PX_ERROR_OUTPUT_STDERR   = 0x01,
    PX_ERROR_OUTPUT_CALLBACK = 0x10,
};

// Error codes with a text of their own; others print as "Code %d: ".
enum : PxSint32 {
    PX_ERROR_CODE_MEMORY_ALLOCATION = 1,
    PX_ERROR_CODE_FILE_OPEN         = 2,
    PX_ERROR_CODE_FILE_READ         = 3,
    PX_ERROR_CODE_FILE_WRITE        = 4,
};

struct PxErrorMessageDefine {
    PxSint32    code;
    const char* message;
};

typedef PxSint32 (*PxErrorOutputFunc)(const char* text);
typedef void (*PxErrorTrapFunc)(int, unsigned);

struct _pxErrorSystemContext {
    PxUint32           output_mode;   // sink bits; 0 until _pxErrorSystemInit
    PxErrorOutputFunc  output_func;
    PxErrorOutputLevel output_level;
    PxErrorTrapFunc    trap_func;     // stored, never called
};

// Free print functions: formatted into a 1024-byte buffer (longer text is cut).
PxSint32 PxPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
PxSint32 PxLogPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
PxSint32 PxErrorPrintFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
PxSint32 PxErrorPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
PxSint32 PxErrorPrint(PxSint32 code, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Writes one piece to the selected sinks; never uses the text as a format.
// The console (standard error) gets Shift-JIS text converted to UTF-8; the
// callback gets the bytes as they are.
PxSint32 _pxLogPrintLow(const char* text);

// Code text: "File Open: " or "Code %d: " into buf (at least 32 bytes).
void _pxErrorCodeText(char* buf, size_t size, PxSint32 code);
// Caller field "00000000/" into buf (at least 10 bytes).
void _pxErrorCallerText(char* buf, size_t size);

void               PxErrorSetOutputLevel(PxErrorOutputLevel level);
PxErrorOutputLevel PxErrorGetOutputLevel();
void               PxErrorSetOutputMode(PxUint32 mode);
PxUint32           PxErrorGetOutputMode();
void               PxErrorSetOutputCallback(PxErrorOutputFunc func);
PxErrorOutputFunc  PxErrorGetOutputCallback();
void               PxErrorSetTrapCallback(PxErrorTrapFunc func);
PxErrorTrapFunc    PxErrorGetTrapCallback();
PxUint32           PxErrorGetPC();          // always 0
PxUint32           PxErrorGetRandomSeed();  // always 0
PxUint32           PxErrorGetRandom();      // always 0

void _pxErrorSystemInit();
void _pxErrorSystemFinish();

// ---- traps and assertions ----------------------------------------------------
// Both stop the program: the message is written, then SIGTRAP is raised (and
// raised again should a handler return).
[[noreturn]] void _pxErrorTrapStop(const char* file, int line);
[[noreturn]] void _pxErrorAssertStop(const char* expr, const char* file, int line);

#if PX_DEBUG
#define PX_TRAP() _pxErrorTrapStop(__FILE__, __LINE__)
#define PX_ASSERT(expr) \
    do { if (!(expr)) _pxErrorAssertStop(#expr, __FILE__, __LINE__); } while (0)
// The same, reporting the module under the name its messages give.
#define PX_TRAP_AT(file) _pxErrorTrapStop(file, __LINE__)
#define PX_ASSERT_AT(expr, file) \
    do { if (!(expr)) _pxErrorAssertStop(#expr, file, __LINE__); } while (0)
// Traps in debug; in release yields the condition so the caller can refuse.
#define PX_VERIFY(expr) \
    ((expr) ? true : (_pxErrorTrapStop(__FILE__, __LINE__), false))
#else
#define PX_TRAP() ((void)0)
#define PX_ASSERT(expr) ((void)0)
#define PX_TRAP_AT(file) ((void)0)
#define PX_ASSERT_AT(expr, file) ((void)0)
#define PX_VERIFY(expr) ((expr) ? true : false)
#endif
