// Shared state of the arcade server's files.
#pragma once
#include "PxArcade.h"

extern ARCADE_CONTEXT s_Context;
extern PxSint32 s_Status;

// One line of the server's messages on standard output; the release
// configuration writes none of them.
void PxArcadeMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Nodes polled this frame: all while in test mode, else the nearest two.
PxSint32 PxArcadePolledNodes();

// Set once the second start phase has started the credit engine (whatever it
// answered): before that, coins and credit events are not stepped.
extern bool s_bCreditStarted;
