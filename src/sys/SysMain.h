// The spine between the application object and the game: start-up, the
// per-frame glue with its server stepping, shutdown, and the task-tree driver.
#pragma once
#include "PxTypes.h"

class VlTaskSystem;
struct DvSystemConfigure;

// The game's own start-up, frame and shutdown live above this layer and
// register here before the application is created.
struct UserAppHooks {
    PxBool (*appInit)();
    PxBool (*appMain)();
    PxBool (*appExit)();
    void (*finishApplication)(int sig);   // SIGINT and SIGTERM
    void (*renderPassInit)();             // the render passes, after the effect runtime
    void (*renderPassExit)();
};
void UserSetAppHooks(const UserAppHooks* hooks);

void UserInit(unsigned long window);
void UserMain();
// The frame's first step: the colour, depth and stencil buffers cleared whole.
void DisplayMainPre();
void UserExit();
void UserServerExecute(PxUint32 mask);
void SetExtraServerExecTimes(PxSint32 n);
PxUint64 UserServerGetPrevTimer();   // the timer count of the last timed-server turn
// Tests: each server's name is handed to trace just before it runs; null: none.
void UserServerSetTrace(void (*trace)(const char* server));

void SetDvSystemConfigure(DvSystemConfigure* config, PxUint32 width, PxUint32 height);
const char* GetModuleDir();

// The graphics library configured with the display size.
void QNInit();
void QNExit();
PxBool IsQNEnable();

extern VlTaskSystem* g_TaskSystem;
PxBool TaskInit();
PxBool TaskMain(PxUint32 passes);   // 0x1 Pre, 0x2 Main, 0x4 Draw, 0x8 Post, 0x10 CleanUp
PxBool TaskExit();
