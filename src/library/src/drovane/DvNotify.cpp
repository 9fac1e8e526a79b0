// The render engine's error report: the message table hashed into 32 chains
// and the trap level.
#include "DvNotify.h"
#include "PxError.h"

#include <csignal>
#include <iterator>

namespace {

struct DvNotifyMessage {
    DvErrno          error_num;
    const char*      message;
    DvNotifyMessage* next;   // next record of the same chain
};

DvNotifyMessage s_table[] = {
#define DV_ERRNO_ROW(n, name, text) {DV_ERRNO_##name, text, nullptr},
    DV_ERRNO_LIST(DV_ERRNO_ROW)
#undef DV_ERRNO_ROW
    {DV_ERRNO_MAX, nullptr, nullptr},   // end of the table
};
static_assert(std::size(s_table) == DV_ERRNO_MAX);

constexpr PxSint32 kChains = 32;

// ---- module state: set by _dvInitNotify; before it every chain is empty ----
DvNotifyMessage* s_chain[kChains];
DvErrorLevel     s_trapLevel = DV_ERRORLEVEL_ERROR;

const DvNotifyMessage* Lookup(PxSint32 number)
{
    // Modulo of a negative number stays negative: such a number has no chain.
    if (number < 0) return nullptr;
    for (const DvNotifyMessage* m = s_chain[number % kChains]; m; m = m->next)
        if (m->error_num == number) return m;
    return nullptr;
}

#if PX_DEBUG
const char* LevelName(DvErrorLevel level)
{
    static const char* const kName[] = {"", "note", "warning", "error", "fatal error"};
    static_assert(std::size(kName) == DV_ERRORLEVEL_MAX);
    return (level >= 0 && level < DV_ERRORLEVEL_MAX) ? kName[level] : "";
}
#endif

}  // namespace

void _dvInitNotify()
{
    for (DvNotifyMessage*& head : s_chain) head = nullptr;
    for (DvNotifyMessage& m : s_table) {
        if (m.error_num == DV_ERRNO_MAX) break;
        DvNotifyMessage*& head = s_chain[m.error_num % kChains];
        m.next = head;
        head = &m;
    }
    s_trapLevel = DV_ERRORLEVEL_ERROR;
}

void _dvFinishNotify()
{
    for (DvNotifyMessage*& head : s_chain) head = nullptr;
}

void DvNotify(DvErrorLevel level, DvErrno number)
{
    const DvNotifyMessage* m = Lookup(number);
#if PX_DEBUG
    if (m) PxPrint("Drovane %s : %s\n", LevelName(level), m->message);
    else PxPrint("Drovane %s : %d\n", LevelName(level), PxSint32(number));
    if (level >= s_trapLevel) std::raise(SIGTRAP);
#else
    (void)m;
    (void)level;
#endif
}

void DvNotifySetTrapLevel(DvErrorLevel level) { s_trapLevel = level; }
DvErrorLevel DvNotifyGetTrapLevel() { return s_trapLevel; }
