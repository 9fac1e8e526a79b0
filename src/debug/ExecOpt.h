// Execution options of the debug configuration: "-FNRVIEWER", "-FNRCAPTURE",
// "-CONFIG_INIT_FORCE", "-MOVIEMAKE", "-FRAG2", "-REPLAY", "-KEYLOG" set
// options 0 to 6.
#pragma once
#include "PxTypes.h"

enum ExecOpt {
    EXECOPT_FNRVIEWER = 0,
    EXECOPT_FNRCAPTURE,
    EXECOPT_CONFIG_INIT_FORCE,
    EXECOPT_MOVIEMAKE,
    EXECOPT_FRAG2,
    EXECOPT_REPLAY,
    EXECOPT_KEYLOG,
    EXECOPT_NUM,
};

void ExecOpt_Init(int argc, char** argv);   // prints "ExecOpt:%s\n" for each set
PxBool IsExecOpt(int option);
void ExecOpt_Clear();
