// The render debug displays' switches and views (debug configuration; the
// release frame calls none of them).
#pragma once
#include "PxTypes.h"
#include "ZtTypes.h"

class DvTextureSurface;

extern PxSint16  gQmkTexDebug;       // "QmkTexCheck": the shared render buffers' views
extern PxBool    g_DebugShadowChk;   // the shadow maps' views ("Shadow|ShadowBufferDisp")
extern PxFloat32 TEXCHECKDISPSIZE;   // view cell edge in pixels

// The shadow manager registers whether shadow map 0 or 1 is on; until then
// (null) no shadow-map view is drawn.
void EnvMgrDebugSetShadowQuery(PxBool (*isEnable)(PxSint32 shadowID));

// The colour of a pass's render time in the table: red above 1666 µs,
// orange above 833 µs, else white.
DvColor   EnvMgrPerfColor(PxUint64 micro);
// The view cell for a display height: 256 above 1024 lines, 128 above 512, 64 above 256, else 32.
PxFloat32 EnvMgrTexCheckCellSize(PxUint32 height);

void EnvMgrDispMeasure();   // the model statistics of the game pass just rendered
void dispShadowmapCheck(PxSint32 x, PxSint32 y, PxSint32 shadowID);
void dispQmkTexCapCheck(PxSint32 x, PxSint32 y, const void* buffer);   // a texture list
void dispDvTexCheck(PxSint32 x, PxSint32 y, DvTextureSurface* texture);
