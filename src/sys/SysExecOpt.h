// The debug configuration's execution options ("-FNRVIEWER" is 0,
// "-FNRCAPTURE" 1, ...) as the layers below the debug tools see them: the
// start-up registers the query; without one every option is off.
#pragma once
#include "PxTypes.h"

void SysSetExecOptQuery(PxBool (*isExecOpt)(int option));   // null: none
PxBool SysIsExecOpt(int option);
