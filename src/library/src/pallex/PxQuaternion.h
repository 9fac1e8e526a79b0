// Quaternion functions of the framework and the conversions between
// quaternions, rotation matrices and Euler rotations. Quaternions are
// (x, y, z, w) with w the scalar part.
#pragma once
#include "PxMathTypes.h"

// Rotation by angle about n: xyz = n / |n| sin(angle / 2), w = cos(angle / 2).
// n need not be unit length; a zero axis is the caller's to avoid.
void PxQuaternionCreate(PxQuaternion& q, const PxVector& n, PxAngle angle);
// dst = q2 (x) q1, the Hamilton product: the rotation q1 followed by q2.
void PxQuaternionMul(PxQuaternion& dst, const PxQuaternion& q1, const PxQuaternion& q2);
// Over all four components; a zero quaternion stays zero.
void PxQuaternionNormalize(PxQuaternion& dst);
// From q1 (rate 0) to q2 (rate 1) along the shorter arc. Note the order of
// the sources: the rate-1 end comes first.
void PxQuaternionSlerp(PxQuaternion& result, const PxQuaternion& q2, const PxQuaternion& q1, PxFloat32 rate);
// From q1 (rate 0) to the value result held before (rate 1).
void PxQuaternionSlerp(PxQuaternion& result, const PxQuaternion& q1, PxFloat32 rate);

void PxQuaternionMatrixToQuaternion(PxQuaternion& dst, const PxMatrix& m44);  // from the 3x3 part
void PxQuaternionQuaternionToMatrix(PxMatrix& dst, const PxQuaternion& q);    // translation 0
// Quaternion of Rz(rot.z) x Ry(rot.y) x Rx(rot.x): X acts first.
void PxQuaternionAngleToQuaternionXYZ(PxQuaternion& dst, const PxRotation& rot);
// The X-Y-Z Euler angles of qua (the inverse of the row above); dst.w = 0.
void PxQuaternionQuaternionToAngleXYZ(PxRotation& dst, const PxQuaternion& qua);
// The Z-X-Y Euler angles (Z acts first: Ry x Rx x Rz); dst.w = 0.
void PxQuaternionQuaternionToAngleZXY(PxRotation& dst, const PxQuaternion& qua);
