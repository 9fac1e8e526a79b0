// The render engine's numbered error report: "Drovane <level> : <error>"
// through the framework's print, and a stop with the trap signal at or above
// the trap level. The release configuration prints nothing and never stops.
#pragma once
#include "PxTypes.h"

enum DvErrorLevel : PxSint32 {
    DV_ERRORLEVEL_NONE    = 0,
    DV_ERRORLEVEL_NOTE    = 1,
    DV_ERRORLEVEL_WARNING = 2,
    DV_ERRORLEVEL_ERROR   = 3,
    DV_ERRORLEVEL_FATAL   = 4,
    DV_ERRORLEVEL_MAX     = 5,
};

// The numbers reported so far; the message table with the rest of them comes
// with the engine's notification.
enum DvErrno : PxSint32 {
    DV_ERRNO_NONE            = 0,
    DV_ERRNO_NOT_IMPLEMENTED = 119,
    DV_ERRNO_MAX             = 120,
};

void DvNotify(DvErrorLevel level, DvErrno number);
// Reports at or above this level stop the program; DV_ERRORLEVEL_ERROR at start.
void         DvNotifySetTrapLevel(DvErrorLevel level);
DvErrorLevel DvNotifyGetTrapLevel();
