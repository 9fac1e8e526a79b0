// The game's start-up, frame and shutdown. For now the start-up brings up
// frame-rate control and the task tree, and each frame runs the task passes
// with the catch-up of skipped frames; the managers, modes and render passes
// join here as they are built.
#include "AppMain.h"
#include "FrameRateMgr.h"
#include "SysMain.h"

PxBool AppInit()
{
    FRAMERATE_CONFIG cfg{};
    cfg.m_bEnableVSync = 1;
    cfg.m_wUnitVcnt = 1;
    cfg.m_wMaxVcnt = 1;
    cfg.m_wVcntMicroSec = 16666;
    FrameRateMgr_Init(&cfg);
    return TaskInit();
}

void AppMain()
{
    TaskMain(0x01);
    // One Main pass per video frame still to be caught up, with only the
    // texture, file and archive servers in between.
    while (FrameRateMgr_GetSkipFrames() > 0) {
        TaskMain(0x02);
        FrameRateMgr_DecrementSkipFrames();
        UserServerExecute(PxUint32(-27));
    }
    TaskMain(0x06);
    TaskMain(0x18);
}

void AppExit()
{
    TaskExit();
    FrameRateMgr_Finish();
}
