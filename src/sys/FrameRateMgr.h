// Frame-rate control: once per displayed frame, measures the video frames
// elapsed since the previous one and derives the extra simulation updates to
// run (the skip count, bounded) and the time step of each update in video
// frames. One global instance behind a flat facade.
#pragma once
#include "PxTypes.h"

typedef struct tagFRAMERATE_CONFIG {
    PxUint32 m_bEnableVSync;   // 1: count video frames; 0: free-running on the system timer
    PxUint32 m_wUnitVcnt;      // vsync: video frames per update
    PxUint32 m_wMaxVcnt;       // vsync: maximum video frames per update
    PxUint32 m_wVcntMicroSec;  // vsync: one video frame in µs
    PxUint32 m_wUnitFtick;     // free-running: ticks (1/300 s) per update
    PxUint32 m_wMinFtick;
    PxUint32 m_wMaxFtick;
    PxUint32 m_wFtickPerVcnt;
} FRAMERATE_CONFIG;

void     FrameRateMgr_Init(const FRAMERATE_CONFIG* config);
// The program's rate: one update a video frame of 16666 µs, counted by vsync.
void     FrameRateMgr_InitVideoRate();
void     FrameRateMgr_Finish();
void     FrameRateMgr_ExecServer();   // after the buffer swap
void     FrameRateMgr_Update(const FRAMERATE_CONFIG* config);
void     FrameRateMgr_ChangeFrameRate(PxUint32 minFtick, PxUint32 maxFtick);
PxUint32 FrameRateMgr_GetDiffByFticki();
PxFloat32 FrameRateMgr_GetDiffByFtickf();
PxUint32 FrameRateMgr_GetDiffByVcnti();
PxFloat32 FrameRateMgr_GetDiffByVcntf();
PxFloat32 FrameRateMgr_GetDiffByVcntPerSkips();
PxSint32 FrameRateMgr_GetSkipFrames();
PxSint32 FrameRateMgr_DecrementSkipFrames();
void     FrameRateMgr_SetSkipFrames(PxSint32 n);
void     FrameRateMgr_SetMaxSkipFrames(PxSint32 n);
// Debug configuration: the measured rate, and the manager's figures, through
// the debug print while their switches are on; nothing in release.
void     FrameRateMgr_DispFrameRate(PxSint32 x, PxSint32 y);
void     FrameRateMgr_DispDebug(PxSint32 x, PxSint32 y);
// The debug menu's toggles "Display FPS" and "Display Debug" (off after Init).
void     FrameRateMgr_SetDisplaySwitches(PxBool displayFPS, PxBool displayDebug);
void     FrameRateMgr_ResetAdditionCorrectCounter();
PxBool   FrameRateMgr_Exists();
PxFloat32 FrameRateMgr_GetFrameCount();   // measured frames per second, averaged over 20 frames
const FRAMERATE_CONFIG* FrameRateMgr_GetConfig();  // the configuration in effect

// The debug configuration's graph of the measured rate, drawn into render
// pass 32 while "Display FPS Graph" is on and that pass renders: the developer tools register its
// functions at start-up; until then there is no graph.
struct FrameRateMgrGraphFuncs {
    void* (*create)();                         // ring of 400, at (20, 20), 400 x 64, -2 .. 62
    void (*push)(void* graph, PxFloat32 fps);   // one value a frame
    void (*draw)(void* graph);
    void (*destroy)(void* graph);
};
void FrameRateMgr_SetGraphFuncs(const FrameRateMgrGraphFuncs* funcs);   // not copied; null: none
