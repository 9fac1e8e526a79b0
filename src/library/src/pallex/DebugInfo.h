// The system-wide debug display switches: zero at program start, given their
// start values and switched by the debug menu's "Debug" entries (debug
// configuration), read by the frame and by managers of every layer.
#pragma once
#include "PxTypes.h"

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
