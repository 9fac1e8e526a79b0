// Billboard fixes and small point and vector operations of the render
// engine: the draw entries' billboard modes, the camera, the shape
// primitives and the debug lines use them.
#pragma once
#include "PxMathTypes.h"

// Billboards. target is a placement in view space (its translation is the
// object's position relative to the eye); dst is target turned about its own
// position so that one local axis faces the camera. dst may be target.
// Local X lies across the line of sight in the horizontal plane.
void DvMatrixFixCameraAxisX(PxMatrix* dst, const PxMatrix* target);
// Local Y lies across the line of sight in the vertical plane.
void DvMatrixFixCameraAxisY(PxMatrix* dst, const PxMatrix* target);
// Local -Z lies on the line of sight, so +Z faces the eye.
void DvMatrixFixCameraAxisZ(PxMatrix* dst, const PxMatrix* target);

void      _DvPointToVector(PxVector* out, const PxVector* p0, const PxVector* p1);  // p0 - p1, w = 0
PxFloat32 _DvVectorToLength(PxFloat32 x, PxFloat32 y, PxFloat32 z);
PxFloat32 _DvVectorToLength(const PxVector* v);
PxFloat32 _DvVectorToLength(const PxVector* p0, const PxVector* p1);  // |p1 - p0|

// Yaw then pitch that turn +Z onto the direction: rot.y = ZtArcTan2(x, z),
// rot.x = -ZtArcTan2(y, sqrt(x^2 + z^2)), rot.z = 0; rot.w is kept.
void DvVectorToRotation(PxRotation* rot, PxFloat32 x, PxFloat32 y, PxFloat32 z);
void DvVectorToRotation(PxRotation* rot, const PxVector* v);
void DvVectorToRotation(PxRotation* rot, const PxVector* p0, const PxVector* p1);  // of p1 - p0

// The point at length from p0 towards p1, w = 1 (p0 itself when p1 = p0).
void _DvVectorCalcPoint2Length(PxVector* out, const PxVector* p0, const PxVector* p1, PxFloat32 length);

// Not provided: reported as not implemented; dst is left as it was.
void DvMatrixCreateDecal(PxMatrix* dst, const PxVector* center, const PxVector* u, const PxVector* v);
