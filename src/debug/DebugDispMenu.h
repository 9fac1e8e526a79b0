// The system-wide display switches of the "Debug" menu (DebugInfo), the
// entries that set them, and free debug drawing at 3D points: a number or a
// text, a line and a wire sphere.
#pragma once
#include "PxTypes.h"
#include "ZtTypes.h"

#include <cstddef>

struct DEBUGINFO {
    PxBool   sysDisp;       // "System Disp"; 1 at start
    PxBool   loadInfo;      // "Load Info"
    PxBool   cpuMeter;      // "Cpu Meter ": the frame shows the CPU-load meter
    PxBool   mallocDisp;
    PxBool   mallocOut;
    PxBool   sceneOut;
    PxBool   ConfigInfo;    // "Config Info": the configuration manager's display
    PxBool   GameInfo;      // "Game Info": the game manager's display
    PxBool   mildMode;      // "Mild Mode"
    PxSint32 enemyColor;    // "Debug|EnemyColor": 0 "RED", 1 "MILD"
    PxBool   fnrNoExec;     // "Fennlow NoDraw": the effect players skip drawing
    PxBool   refNoExec;     // "Reflect NoDraw": the reflection manager skips its work
    PxBool   sprNoExec;     // "Sprite NoDraw": the cell-sprite players skip drawing
    PxBool   objectCount;   // "Object Count Disp"
    PxBool   bankInfo;      // "Bank Info"
    PxBool   uiCtrlExec;    // "UICtrl Exec": the frame runs the widget panel
    PxBool   showProfile;   // "Performance": the frame's timing display
    PxBool   showVersion;   // "Version"; 1 at start
};
static_assert(sizeof(DEBUGINFO) == 18 * 4);
static_assert(offsetof(DEBUGINFO, enemyColor) == 9 * 4 && offsetof(DEBUGINFO, showVersion) == 17 * 4);

extern DEBUGINFO DebugInfo;
extern const char* const g_EnemyColorName[2];   // "RED", "MILD"

// Start values and the "Debug" entries; once, right after DebugMenuInit.
void SetDebugDispMenu();
void debugMenuReturn(void*);       // the mode selection, bookkeeping marks cleared
void debugMenuDebugPause(void*);   // a pause toggle request
void debugMenuExit(void*);         // the program ends after this frame

// At the screen position of the point (camera 5, screen 32); 0 when the point
// does not project, and nothing printed.
int DebugPrint3D(const ZtVectorQNGL* pos, int number, unsigned color, int size);
int DebugPrint3D(const ZtVectorQNGL* pos, const char* text, unsigned color);   // size 16
// World coordinates, into the current render environment.
void DebugDrawLine(const ZtVectorQNGL& from, const ZtVectorQNGL& to, unsigned color);
void DebugDrawSphere(const ZtVectorQNGL& centre, unsigned color, float radius);
