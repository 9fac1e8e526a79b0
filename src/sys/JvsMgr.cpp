// JVS manager without an arcade I/O server: no context, nothing to step.
#include "JvsMgr.h"

void JvsMgr_Init() {}
void JvsMgr_PowOnInit() {}
void JvsMgr_Finish() {}
ARCADE_CONTEXT* JvsMgr_GetArcadeContext(PxBool) { return nullptr; }
PxSint32 JvsMgr_GetDipswData() { return -1; }
void JvsMgr_ArcadeServerExecute() {}
void JvsMgr_ArcadeServerIdleExecute() {}
