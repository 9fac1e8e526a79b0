// The file and pad servers as the application drives them: created with the
// window, stepped once a frame, finished at exit.
#pragma once
#include "PxTypes.h"

PxBool PxFileServerInit();
PxBool PxFileServerFinish();
PxBool PxFileServerExecute();

void   PxPadSetWindowHandle(unsigned long window);
PxBool PxPadServerInitLibrary();
PxBool PxPadServerInit();
PxBool PxPadServerFinish();
PxBool PxPadServerExecute();
