// The game's JVS manager: brings up the arcade I/O server and gives the game
// its context. Until the arcade I/O server exists there is no board to start,
// so there is no context and the switch bank cannot be read.
#pragma once
#include "PxTypes.h"

struct ARCADE_CONTEXT;

void JvsMgr_Init();
void JvsMgr_PowOnInit();
void JvsMgr_Finish();
// The arcade server's context when forced or JVS is enabled; null without a server.
ARCADE_CONTEXT* JvsMgr_GetArcadeContext(PxBool bForce);
// The switch-bank byte of the context, or -1 without one.
PxSint32 JvsMgr_GetDipswData();
void JvsMgr_ArcadeServerExecute();
void JvsMgr_ArcadeServerIdleExecute();
