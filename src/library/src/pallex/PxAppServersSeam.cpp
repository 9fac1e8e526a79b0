// Until the drive-prefix file server exists, the application's calls to it
// have nothing to start or step.
#include "PxAppServers.h"

PxBool PxFileServerInit() { return PX_TRUE; }
PxBool PxFileServerFinish() { return PX_TRUE; }
PxBool PxFileServerExecute() { return PX_TRUE; }
