// What the camera controller's own files share.
#pragma once
#include "PxTypes.h"

class DvCameraMotion;

// The camera motion of a bank chunk: null when the bank is not loaded or the
// chunk is missing or of another kind.
DvCameraMotion* CamCtrlMotionOf(PxSint32 bankNo, PxSint32 cammotNo);

#if PX_DEBUG
void CamCtrlDebugMenuRegister();   // the "Camera" menu's items
void CamCtrlDebugMenuDelete();     // the "Camera" menu with its items
#endif
