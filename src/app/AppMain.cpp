// The game's start-up, frame and shutdown. For now the start-up brings up
// frame-rate control and the task tree, and each frame runs the task passes
// with the catch-up of skipped frames; the managers, modes and render passes
// join here as they are built.
#include "AppMain.h"
#include "AppServices.h"
#include "FrameRateMgr.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "SysMain.h"

namespace {
// Until the power-on phases run from the connect mode, their JVS steps run
// here: the board is started in the first frame (phase 0) and JVS is enabled
// once the arcade server runs (phase 2).
PxSint32 s_jvsStartStep = 0;

void JvsStartStep()
{
    if (s_jvsStartStep == 0) {
        if (AppCheckJvsHave()) {
            JvsMgr_ReqStart();
            if (AppIsTestModeRun()) JvsMgr_GetArcadeContext(PX_TRUE)->m_bTestMode = 1;
        }
        s_jvsStartStep = 1;
    } else if (s_jvsStartStep == 1 && (!AppCheckJvsHave() || JvsMgr_CheckStart())) {
        s_jvsStartStep = 2;
    }
}
}  // namespace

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
    JvsStartStep();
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
