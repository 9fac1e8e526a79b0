// The game's pads, keyboard and mouse: pad clients for ports 0 and 1 with the
// game's dead zone, virtual keys and repeat timing, the keyboard client and
// the keyboard-to-pad maps of the debug configuration.
#pragma once
#include "PxKeybd.h"
#include "PxPad.h"
#include "io/MouseMgr.h"

extern PxPad*   g_pPads[2];
extern PxKeybd* g_pKeyBoard;
extern int      g_iPadsRecleateDelay;   // -1 before PadInit; frames until the pads are made again

extern const PxPadVirtualKeyConfig Pad_VK_Config[];
extern const PxPadKeybdMap padassign[];     // port 0
extern const PxPadKeybdMap padassign2p[];   // port 1

void PadInit();
void PadUpdate();   // first step of every frame
void PadExit();
void PadObjectCreate();
void AdjustPadMinimum(int port);
void AdjustPadVirtualKey(int port);
void SetPadRepeat(int port);
void SetKeybdPad(int port);
void DebugMenuAddPadMapping();
void DebugMenuDeletePadMapping();
