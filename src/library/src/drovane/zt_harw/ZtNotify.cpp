// The math layer's error report: the message table hashed into 32 buckets,
// the trap level and the two callbacks.
#include "ZtNotify.h"

#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

// Turns error numbers into reports. ZtInitNotify links the static table into bucket chains, and
// ZtNotify looks the number up there. The debug configuration then prints a line, calls the error
// callback and may trap, while release only calls the error callback. Before ZtInitNotify no text
// is found and the bare number is printed.
struct ZtNotifyMessage {
    ZtSint32         number;
    const char*      text;
    ZtNotifyMessage* next;   // next entry of the same bucket
};

ZtNotifyMessage s_table[] = {
#define ZT_ERRNO_ROW(n, name, text) {n, text, nullptr},
    ZT_ERRNO_LIST(ZT_ERRNO_ROW)
#undef ZT_ERRNO_ROW
    {ZT_ERRNO_MAX, nullptr, nullptr},   // end of the table
};
// Counts the end entry too, so a row added to the list without raising ZT_ERRNO_MAX stops the
// build.
static_assert(std::size(s_table) == ZT_ERRNO_MAX);

constexpr ZtSint32 kBuckets = 32;

// ---- module state: set by ZtInitNotify; before it every bucket is empty ----
ZtNotifyMessage*       s_bucket[kBuckets];
ZtErrorLevel           s_trapLevel = ZT_ERRORLEVEL_ERROR;
ZtErrorMessageCallback s_messageCallback;
ZtErrorCallback        s_errorCallback;

const ZtNotifyMessage* Lookup(ZtSint32 number)
{
    // The low five bits choose the bucket, so 37 and 5 share bucket 5 and the number must still be
    // compared.
    for (const ZtNotifyMessage* m = s_bucket[number & (kBuckets - 1)]; m; m = m->next)
        if (m->number == number) return m;
    return nullptr;
}

#if PX_DEBUG
const char* LevelName(ZtErrorLevel level)
{
    static const char* const kName[] = {"", "note", "warning", "error", "fatal error"};
    static_assert(std::size(kName) == ZT_ERRORLEVEL_MAX);
    return (level >= 0 && level < ZT_ERRORLEVEL_MAX) ? kName[level] : "";
}
#endif

}  // namespace

void ZtInitNotify()
{
    // Emptied first so that a repeated call is possible; pushing entries onto their old chains
    // would close them into loops.
    for (ZtNotifyMessage*& head : s_bucket) head = nullptr;
    for (ZtNotifyMessage& m : s_table) {
        if (m.number == ZT_ERRNO_MAX) break;
        ZtNotifyMessage*& head = s_bucket[m.number & (kBuckets - 1)];
        m.next = head;
        head = &m;
    }
    // Callbacks and trap level must be set after this call, which resets them.
    s_trapLevel = ZT_ERRORLEVEL_ERROR;
    s_messageCallback = nullptr;
    s_errorCallback = nullptr;
}

void ZtFinishNotify()
{
    // Trap level and callbacks stay in force.
    for (ZtNotifyMessage*& head : s_bucket) head = nullptr;
}

void ZtNotify(ZtErrorLevel level, ZtErrno number)
{
    const ZtNotifyMessage* m = Lookup(number);
#if PX_DEBUG
    char text[255];
    if (m) std::snprintf(text, sizeof text, "Zantrel %s : %s\n", LevelName(level), m->text);
    else std::snprintf(text, sizeof text, "Zantrel %s : %d\n", LevelName(level), ZtSint32(number));
    if (s_messageCallback) s_messageCallback(text);
    else std::fputs(text, stderr);
    // Called before the trap, so the callback learns of the error even if the signal ends the
    // program.
    if (s_errorCallback) s_errorCallback(level, number);
    if (level >= s_trapLevel) std::raise(SIGTRAP);
#else
    (void)m;
    if (s_errorCallback) s_errorCallback(level, number);
#endif
}

void ZtSetErrorTrapLevel(ZtErrorLevel level) { s_trapLevel = level; }
ZtErrorLevel ZtGetErrorTrapLevel() { return s_trapLevel; }
void ZtSetErrorMessageCallback(ZtErrorMessageCallback func) { s_messageCallback = func; }
ZtErrorMessageCallback ZtGetErrorMessageCallback() { return s_messageCallback; }
void ZtSetErrorCallback(ZtErrorCallback func) { s_errorCallback = func; }
ZtErrorCallback ZtGetErrorCallback() { return s_errorCallback; }
