// The render engine's error report. The message table and its lookup come
// with the engine's notification; until then every report takes the number
// form, as one made before the table is hashed does.
#include "DvNotify.h"
#include "PxError.h"

#include <csignal>
#include <iterator>

namespace {

// ---- module state ----
DvErrorLevel s_trapLevel = DV_ERRORLEVEL_ERROR;

#if PX_DEBUG
const char* LevelName(DvErrorLevel level)
{
    static const char* const kName[] = {"", "note", "warning", "error", "fatal error"};
    static_assert(std::size(kName) == DV_ERRORLEVEL_MAX);
    return (level >= 0 && level < DV_ERRORLEVEL_MAX) ? kName[level] : "";
}
#endif

}  // namespace

void DvNotify(DvErrorLevel level, DvErrno number)
{
#if PX_DEBUG
    PxPrint("Drovane %s : %d\n", LevelName(level), PxSint32(number));
    if (level >= s_trapLevel) std::raise(SIGTRAP);
#else
    (void)level;
    (void)number;
#endif
}

void DvNotifySetTrapLevel(DvErrorLevel level) { s_trapLevel = level; }
DvErrorLevel DvNotifyGetTrapLevel() { return s_trapLevel; }
