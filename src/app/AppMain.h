// The game's own start-up, per-frame main and shutdown, called through the
// system glue's hooks, and the module-relative drive prefixes.
#pragma once
#include "PxTypes.h"

PxBool AppInit();
PxBool AppMain();
PxBool AppExit();
// The frame's test-switch step, given the system switches pressed this frame:
// true when it ended the run.
PxBool AppCheckTestSwitch(PxUint32 pressed);
// Start-up step: "gamepad.def" through "fsys+" to the pad server; the data-tree
// parser's messages about it name the file. False when it was not read.
PxBool AppReadPadAssignFile();

// The debug menu's command "Debug|PxHeapDisp": does nothing.
void heapDisp(void*);

// Six lines at x 0 from y 400, 8 pixels apart: loaded banks, objects, tasks,
// and the global heap's block count and use.
void AppDispObjectCount();
// The names of the loaded banks in 8-pixel cells from column 50, row 10; past
// row 95 the list goes on at row 10, 32 columns further right.
void AppDispBankInfo();

// Slots 0-3: "SYS+", "SHD+", "BGM+", "CPS+"; any other id gives slot 0's.
const char* GetFileServerLetter(int id);
const char* GetFileServerDirectoryPath(int id);
