// Resource and screen queries of the graphics binding: a texture resource's
// count and sizes, the last frame of a motion resource, and the pixel a world
// point projects to in the current environment.
#pragma once
#include "QmValueTypes.h"

class QmkCamera;
class QmkEssenceBase;

// Null or a resource of another kind answers 0 (the tag is checked).
QmSint32  QmkTexGetSurfaceNum(QmkEssenceBase* tex);
QmUint32  QmkTexGetSizeW(QmkEssenceBase* tex, QmUint32 No);
QmUint32  QmkTexGetSizeH(QmkEssenceBase* tex, QmUint32 No);
QmFloat32 QmkMotionGetMaxFrame(QmkEssenceBase* ess);        // EndFrame of a motion resource
QmFloat32 QmkCameraMotionGetMaxFrame(QmkEssenceBase* ess);  // EndFrame of a camera-motion resource
QmFloat32 QmkLightMotionGetMaxFrame(QmkEssenceBase* ess);   // EndFrame of a light's motion
QmFloat32 QmkPictrelMotionGetMaxFrame(QmkEssenceBase* ess); // 0

// Pixel (origin top left) of a world point by the current environment's
// projection, current (view) matrix and screen size; 0 with nothing written without a current
// environment or for a point on the eye plane. The camera is not consulted.
QmBool QmkCalculateProjection(QmkCamera* Cam, const QmVector* Pos, QmFloat32* fScreenX, QmFloat32* fScreenY);
