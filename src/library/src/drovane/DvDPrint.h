// The render engine's debug print: the math layer's text printer under the
// engine's names, a per-frame stack that saves and restores its colour and
// cell size, and the frame hooks the render system calls.
#pragma once
#include "PxTypes.h"
#include "ZtTypes.h"

void      DvDPrintEnable();
void      DvDPrintDisable();
PxBool    DvDPrintGetEnable();
void      DvDPrintSetColor(DvColor col);   // 0xAARRGGBB
DvColor   DvDPrintGetColor();
void      DvDPrintSetSize(PxSint32 size);  // cell width and height in pixels
void      DvDPrintSetWidth(PxSint32 size);
void      DvDPrintSetHeight(PxSint32 size);
PxSint32  DvDPrintGetWidth();
PxSint32  DvDPrintGetHeight();
// Stored for callers; the print itself does not read them.
void      DvDPrintSetCenter(PxFloat32 cx, PxFloat32 cy);
void      DvDPrintGetCenter(PxFloat32* cx, PxFloat32* cy);
void      DvDPrintSetAspect(PxFloat32 ax, PxFloat32 ay);
void      DvDPrintGetAspect(PxFloat32* ax, PxFloat32* ay);
// The space w x h the places of the texts printed from now on are computed
// in; the queue is drawn over the whole display, each text mapped from its
// space. 0 x 0 (the start of every frame) is the display's own pixels.
void      DvDPrintSetSpace(PxFloat32 w, PxFloat32 h);
void      DvDPrintGetSpace(PxFloat32* w, PxFloat32* h);
// Saves colour, width, height and space in the frame's entry work; false (reported)
// when the entry work is full. Pop restores them; false (reported) when
// nothing was pushed. Records last until the end of the frame.
PxBool    DvDPrintPush();
PxBool    DvDPrintPop();

// ---- the render system's calls ----
PxBool _dvDPrintOpenLibrary();    // printer initialised; centre (0, 0), aspect (1, 1)
void   _dvDPrintCloseLibrary();   // printer finished
void   _dvDPrintBeginFrame();     // stack emptied; the display's space
// A stack left over is reported; the queued text drawn over the whole
// display, whatever screen the last pass set up.
void   _dvDPrintEndFrame();
