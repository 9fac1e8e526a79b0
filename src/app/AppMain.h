// The game's own start-up, per-frame main and shutdown, called through the
// system glue's hooks.
#pragma once
#include "PxTypes.h"

PxBool AppInit();
void AppMain();
void AppExit();
