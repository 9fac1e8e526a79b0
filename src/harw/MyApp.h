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
    PxUint64 m_frames = 0;           // game frames, for the frame line
    PxUint32 m_framePasses = 1;      // the game passes of the frame being run
    PxUint32 m_frameLogPeriod = 0;   // AppFrameLogPeriod
    // The game mode's frames from their start to the buffer swap (the frame
    // rate's wait left out): counted, summed and the busiest kept, printed at
    // the end; also the busiest of the frames after a stage's first drawn one
    // (the loading behind the black before it left out), by that time and by
    // the processor time of the game's thread (which other programs on the
    // machine do not lengthen; a software renderer's drawing threads are not
    // in it).
    PxUint64 m_frameStart = 0;
    PxUint64 m_frameCpuStart = 0;   // microseconds
    PxUint64 m_gameFrames = 0, m_gameFrameTotal = 0, m_gameFrameBusiest = 0, m_gameFrameBusiestAt = 0;
    bool m_stageDrawn = false;   // this play's stage has drawn its first frame
    PxUint64 m_stageFrames = 0, m_stageFrameBusiest = 0, m_stageFrameBusiestAt = 0;
    PxUint64 m_stageCpuBusiest = 0, m_stageCpuBusiestAt = 0;   // microseconds
    PxUint64 m_gameFramePaced = 0;   // with the swap's sleep to the vertical count
};

extern MyApp* myapp;
