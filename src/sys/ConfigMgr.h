// The configuration manager: window size and screen-ratio class now; the
// settings, bookkeeping and ranking records join it with the backup records.
#pragma once
#include "PxTypes.h"

void ConfigMgr_Init(PxUint32 w, PxUint32 h);   // creates the instance once
void ConfigMgr_Finish();
void ConfigMgr_GetScreenSize(PxUint32* w, PxUint32* h);
// 0 = 5:4, 1 = 4:3, 2 = 5:3, 3 = 1024/600, 4 = 1360/768, 5 = 16:9, -1 other
// (and -1 before ConfigMgr_Init).
PxSint32 ConfigMgr_GetScreenRatio();
PxSint32 ConfigMgr_ClassifyScreenRatio(PxUint32 w, PxUint32 h);
// The board's region: 0 (JPN), 1 (USA), 2 (EXP); 0 without a JVS I/O board.
PxSint32 ConfigMgr_GetRegion();
// Reads or re-initialises the backup records at power-on.
void ConfigMgr_DeviceStart();
