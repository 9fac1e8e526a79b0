// The game's application object.
#pragma once
#include "DrovaneApplication.h"
#include "GameFrameTimes.h"

class MyApp : public DrovaneApplication {
public:
    MyApp(const char* caption, PxSint32 width, PxSint32 height, PxSint32 resoW, PxSint32 resoH, PxSint32 vsync,
          int argc, char** argv);
    ~MyApp() override;

    PxBool Initialize() override;
    PxBool Process() override;
    PxBool Finalize() override;
    PxBool BeginFrame() override;
    PxBool EndFrame() override;

private:
    PxUint64 m_frames = 0;           // game frames, for the frame line
    PxUint32 m_framePasses = 1;      // the game passes of the frame being run
    PxUint32 m_frameLogPeriod = 0;   // AppFrameLogPeriod
    PxUint64 m_frameStart = 0;      // timer counts
    PxUint64 m_frameCpuStart = 0;   // microseconds
    bool m_stageDrawn = false;   // this play's stage has drawn its first frame
    GameFrameTimes m_times;      // the end-of-run lines
};

extern MyApp* myapp;
