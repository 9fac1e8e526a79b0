// The game mode's frame times for the program's end-of-run lines, in
// microseconds. A frame's work runs from its start to the end of its buffer
// swap, the swap's sleep to the vertical count left out. Its paced time runs
// from its start to the start of the next frame: the sleep and whatever the
// program does between two frames are in it, so at 60 frames a second it
// averages one vertical count. The frames after the stage's first drawn one
// (the loading behind the black before it left out) are also counted apart,
// with the busiest by the game thread's processor time (which other programs
// on the machine do not lengthen; a software renderer's threads are not in it).
#pragma once
#include "PxTypes.h"

#include <string>

class GameFrameTimes {
public:
    struct Figures {
        PxUint64 frames = 0, work = 0, paced = 0;   // counted; sums of work and paced time
        PxUint64 busiest = 0, busiestAt = 0;        // by work; game frame numbers count from 1
    };

    // A frame, of any mode, starts at NOW: the last game frame's paced time ends.
    void BeginFrame(PxUint64 now);
    // A game frame that started at START ended its swap at END, SLEEP of it the
    // swap's sleep; CPU the game thread's processor time. STAGE: a frame after
    // the stage's first drawn one.
    void GameFrame(PxUint64 start, PxUint64 end, PxUint64 sleep, PxUint64 cpu, bool stage);
    // The run ends: a frame still open is paced to the end of its swap.
    void Finish();

    const Figures& All() const { return m_all; }
    const Figures& Stage() const { return m_stage; }
    PxUint64 CpuBusiest() const { return m_cpuBusiest; }
    PxUint64 CpuBusiestAt() const { return m_cpuBusiestAt; }
    // The end-of-run lines, empty while nothing of theirs was counted.
    std::string Line() const;
    std::string StageLine() const;

private:
    void ClosePaced(PxUint64 end);

    Figures m_all, m_stage;
    PxUint64 m_cpuBusiest = 0, m_cpuBusiestAt = 0;
    bool m_open = false, m_openStage = false;   // a game frame's paced time is running
    PxUint64 m_openStart = 0, m_openEnd = 0;
};
