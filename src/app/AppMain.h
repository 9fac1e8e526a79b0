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

// Slots 0-3: "SYS+", "SHD+", "BGM+", "CPS+"; any other id gives slot 0's.
const char* GetFileServerLetter(int id);
const char* GetFileServerDirectoryPath(int id);
