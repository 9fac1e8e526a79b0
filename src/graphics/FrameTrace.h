// Frame trace: where a frame's time goes, for finding the costs of a frame
// on a slow machine. Off unless the program's environment asks for it
// (SHOOTER_FRAME_TRACE=MS); then each frame of the game whose work takes at
// least MS milliseconds is logged with the time of its phases (the task
// passes, the render passes, the rest), and each render pass that drew
// anything with its wall-clock and processor time, its entries and (with
// SHOOTER_FRAME_FILL=1) the samples it wrote, and the GL calls the frame
// made of each kind the program counts; at the end of the run, the average
// of every pass over the traced game frames. The fill count asks the
// renderer for an occlusion count around each pass, which makes it build
// other programs: take times without it.
#pragma once
#include "PxTypes.h"

// Kinds of GL call the frame counts (the program's GL layer counts them).
enum FrameTraceCall : int {
    FRAME_TRACE_DRAW,        // draw calls
    FRAME_TRACE_PROGRAM,     // program binds
    FRAME_TRACE_TEXTURE,     // texture binds
    FRAME_TRACE_UPLOAD,      // texture image uploads
    FRAME_TRACE_BUFFER,      // buffer uploads
    FRAME_TRACE_STATE,       // enable, disable, blend, depth and mask changes
    FRAME_TRACE_UNIFORM,     // uniform sets
    FRAME_TRACE_BUILD,       // programs built: GLSL links and ARB program texts (two a pair)
    FRAME_TRACE_CALL_KINDS,
};

// Reads the settings; before the first frame. Null: from the environment.
void FrameTrace_Init(const char* threshold, const char* fill);
PxBool FrameTrace_IsOn();
// One more GL call of a kind (bytes: for uploads, a texture image at 4 bytes a
// texel); counted while the trace is on.
void FrameTrace_Count(FrameTraceCall kind, PxUint64 bytes = 0);

void FrameTrace_BeginFrame();
// The frame's phases as they end: the task passes, the render passes.
void FrameTrace_TasksDone();
void FrameTrace_PassesDone();
void FrameTrace_PostDone();   // the Post pass's tasks
void FrameTrace_BeginPass(int id);
// One more Main pass run to catch up a video frame the last frame overran.
void FrameTrace_CatchUpPass();
// The buffer swap: its own time and the sleep to the vertical count after it.
void FrameTrace_Swapped(PxUint64 swapMicro, PxUint64 sleepMicro);
void FrameTrace_EndPass(int id, PxUint32 entries);
// The frame's end: a game frame (gameFrame > 0) with its work and the game
// thread's processor time in microseconds is logged when it is slow enough.
void FrameTrace_EndFrame(PxUint64 gameFrame, PxUint64 workMicro, PxUint64 cpuMicro);
// Logs the averages of the traced game frames.
void FrameTrace_Finish();

// Frame pictures: with SHOOTER_FRAME_CAPTURE=FIRST-LAST (game frames,
// counted from 1) each of those frames is written before its swap as a
// 24-bit picture "game%06d.bmp" into SHOOTER_FRAME_CAPTURE_DIR (default the
// working directory), the frame the player sees. Read at the first call.
void FrameTrace_Capture(PxUint64 gameFrame, PxSint32 width, PxSint32 height);
