// Until the pad server exists, the application's calls to it have nothing
// to start or step.
#include "PxAppServers.h"

void   PxPadSetWindowHandle(unsigned long) {}
PxBool PxPadServerInitLibrary() { return PX_TRUE; }
PxBool PxPadServerInit() { return PX_TRUE; }
PxBool PxPadServerFinish() { return PX_TRUE; }
PxBool PxPadServerExecute() { return PX_TRUE; }
