// Until the drive-prefix file server and the pad server exist, the
// application's calls to them have nothing to start or step.
#include "PxAppServers.h"

PxBool PxFileServerInit() { return PX_TRUE; }
PxBool PxFileServerFinish() { return PX_TRUE; }
PxBool PxFileServerExecute() { return PX_TRUE; }
void   PxPadSetWindowHandle(unsigned long) {}
PxBool PxPadServerInitLibrary() { return PX_TRUE; }
PxBool PxPadServerInit() { return PX_TRUE; }
PxBool PxPadServerFinish() { return PX_TRUE; }
PxBool PxPadServerExecute() { return PX_TRUE; }
