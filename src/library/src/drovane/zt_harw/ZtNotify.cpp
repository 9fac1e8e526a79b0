// The math layer's error report. The message table, its lookup and the
// message and error callbacks come with the notification service; until
// then every report takes the number form, as one made before the table is
// hashed does.
#include "ZtNotify.h"

#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

// ---- module state ----
ZtErrorLevel s_trapLevel = ZT_ERRORLEVEL_ERROR;

#if PX_DEBUG
const char* LevelName(ZtErrorLevel level)
{
    static const char* const kName[] = {"", "note", "warning", "error", "fatal error"};
    static_assert(std::size(kName) == ZT_ERRORLEVEL_MAX);
    return (level >= 0 && level < ZT_ERRORLEVEL_MAX) ? kName[level] : "";
}
#endif

}  // namespace

void ZtNotify(ZtErrorLevel level, ZtErrno number)
{
#if PX_DEBUG
    char text[255];
    std::snprintf(text, sizeof(text), "Zantrel %s : %d\n", LevelName(level), ZtSint32(number));
    std::fputs(text, stderr);
    if (level >= s_trapLevel) std::raise(SIGTRAP);
#else
    (void)level;
    (void)number;
#endif
}

void ZtSetErrorTrapLevel(ZtErrorLevel level) { s_trapLevel = level; }
ZtErrorLevel ZtGetErrorTrapLevel() { return s_trapLevel; }
