// The game's application object.
#pragma once
#include "DrovaneApplication.h"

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
    PxUint64 m_frames = 0;           // displayed frames, for the frame line
    PxUint32 m_frameLogPeriod = 0;   // AppFrameLogPeriod
    // The game mode's frames from their start to the buffer swap (the frame
    // rate's wait left out): counted, summed and the busiest kept, printed at
    // the end.
    PxUint64 m_frameStart = 0;
    PxUint64 m_gameFrames = 0, m_gameFrameTotal = 0, m_gameFrameBusiest = 0, m_gameFrameBusiestAt = 0;
    PxUint64 m_gameFramePaced = 0;   // with the swap's sleep to the vertical count
};

extern MyApp* myapp;
