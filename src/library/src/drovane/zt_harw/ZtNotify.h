// The math layer's numbered error report: "Zantrel <level> : <error>" on
// standard error, and a stop with the trap signal at or above the trap level.
// The release configuration prints nothing and never stops.
#pragma once
#include "ZtTypes.h"

enum ZtErrorLevel : ZtSint32 {
    ZT_ERRORLEVEL_NONE    = 0,
    ZT_ERRORLEVEL_NOTE    = 1,
    ZT_ERRORLEVEL_WARNING = 2,
    ZT_ERRORLEVEL_ERROR   = 3,
    ZT_ERRORLEVEL_FATAL   = 4,
    ZT_ERRORLEVEL_MAX     = 5,
};

// The numbers the math functions report; the message table with the rest
// of them comes with the notification service.
enum ZtErrno : ZtSint32 {
    ZT_ERRNO_NONE              = 0,
    ZT_ERRNO_BAD_MATRIX_ACCESS = 48,
    ZT_ERRNO_NOT_IMPLEMENTED   = 53,
    ZT_ERRNO_BAD_ARGUMENT      = 54,
    ZT_ERRNO_MAX               = 70,
};

void ZtNotify(ZtErrorLevel level, ZtErrno number);
// Reports at or above this level stop the program; ZT_ERRORLEVEL_ERROR at start.
void         ZtSetErrorTrapLevel(ZtErrorLevel level);
ZtErrorLevel ZtGetErrorTrapLevel();
