// The game's start-up, frame and shutdown. For now the start-up creates the
// task tree and each frame runs its passes (Pre; Main and Draw; Post and
// CleanUp); the managers, modes and render passes join here as they are built.
#include "AppMain.h"
#include "SysMain.h"

PxBool AppInit() { return TaskInit(); }

void AppMain()
{
    TaskMain(0x01);
    TaskMain(0x06);
    TaskMain(0x18);
}

void AppExit() { TaskExit(); }
