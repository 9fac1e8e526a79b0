// Helpers shared by the command files.
#pragma once
#include "PxTypes.h"

PxSint32 bcCmdSend(PxUint32 code, PxUint32 w1 = 0, PxUint32 w2 = 0, PxUint32 w3 = 0, PxUint32 w4 = 0,
                   PxUint32 w5 = 0, PxUint32 w6 = 0, PxUint32 w7 = 0);
// Single polls with one result word (count 0) or two (count 2).
PxSint32 bcCmdPollRet(PxSint32 id, PxUint32* w0);
PxSint32 bcCmdPollRet2(PxSint32 id, PxUint32* w0, PxUint32* w1);
// Repeats a single-poll return function until it gives non-zero, within the
// command time-out (then BC_WAIT_DRIVER_ERROR).
PxSint32 bcCmdPollUntilDone(PxSint32 (*ret)(PxSint32), PxSint32 id);
void     bcCmdSleepMilli(PxUint32 milli);
