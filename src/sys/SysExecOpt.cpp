/*
 * Forwards option queries to one registered function, answering 0 while there is none.
 */
#include "SysExecOpt.h"

namespace {
PxBool (*s_isExecOpt)(int) = nullptr;
}

void SysSetExecOptQuery(PxBool (*isExecOpt)(int option)) { s_isExecOpt = isExecOpt; }

PxBool SysIsExecOpt(int option) { return s_isExecOpt && s_isExecOpt(option); }
