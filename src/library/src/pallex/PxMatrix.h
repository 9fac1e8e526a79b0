// Matrix functions of the framework. Matrices are column-major (m[4c + r]),
// a point transforms as p' = M p, and M = A x B applies B first. They are
// treated as affine: the bottom row (m[3], m[7], m[11], m[15]) takes no part
// in the arithmetic. Builders post-multiply (md = md x X, or md = ms x X):
// the new transform acts in the matrix's own frame, before what it held.
// Rotations are right-handed; a destination may be one of the sources.
#pragma once
#include "PxMathTypes.h"

PxMatrix& PxMatrixUnit(PxMatrix& m);  // returns m
PxMatrix& PxMatrixInit(PxMatrix& m);
void PxMatrixCopy(PxMatrix& md, const PxMatrix& ms);

// Affine inverse by cofactors; a singular 3x3 part gives sixteen zeros.
void PxMatrixInvert(PxMatrix& md, const PxMatrix& ms);
void PxMatrixInvert(PxMatrix& md);
void PxMatrixInvertNoScale(PxMatrix& md, const PxMatrix& ms);  // the general inverse as well

// md = ms1 x ms2 (ms2 acts first); the bottom row is written 0, 0, 0, 1.
void PxMatrixMul(PxMatrix& md, const PxMatrix& ms1, const PxMatrix& ms2);
void PxMatrixMul(PxMatrix& md, const PxMatrix& ms1);  // md = md x ms1

// pd = M (ps.xyz, 1); pd.w = 1.
void PxMatrixCalcPoint(PxVector& pd, const PxMatrix& m, const PxVector& ps);
void PxMatrixCalcPoint(PxVector& pd, const PxMatrix& m);
// vd = 3x3 part of M times vs (no translation); vd.w = 1.
void PxMatrixCalcVector(PxVector& vd, const PxMatrix& m, const PxVector& vs);
void PxMatrixCalcVector(PxVector& vd, const PxMatrix& m);

void PxMatrixGetTranslate(PxVector& v, const PxMatrix& m);        // v.xyz = m[12..14]
void PxMatrixSetTranslate(PxMatrix& m, const PxVector& v);        // m[12..14] = v.xyz, m[15] = 1
void PxMatrixSetTranslate(PxMatrix& m, const PxMatrix& mr);       // m[12..15] = mr[12..15]
void PxMatrixUnitTranslate(PxMatrix& md, const PxMatrix& ms);     // md = ms, m[12..15] = 0, 0, 0, 1
void PxMatrixUnitTranslate(PxMatrix& md);
void PxMatrixUnitRotate(PxMatrix& md);                            // m[0..11] = the identity's
void PxMatrixSetRotate(PxMatrix& m, const PxMatrix& mr);          // m[0..11] = mr[0..11]
void PxMatrixGetRotate(PxMatrix& mr, const PxMatrix& m);          // mr[0..11] = m[0..11]

// Builders: md = md x X, or md = ms x X in the forms with ms last.
void PxMatrixTranslate(PxMatrix& md, const PxVector& v);
void PxMatrixTranslate(PxMatrix& md, const PxVector& v, const PxMatrix& ms);
void PxMatrixTranslateXYZ(PxMatrix& md, PxFloat32 tx, PxFloat32 ty, PxFloat32 tz);
void PxMatrixTranslateX(PxMatrix& md, PxFloat32 tx);
void PxMatrixTranslateY(PxMatrix& md, PxFloat32 ty);
void PxMatrixTranslateY(PxMatrix& md, PxFloat32 ty, const PxMatrix& ms);
void PxMatrixTranslateZ(PxMatrix& md, PxFloat32 tz);
void PxMatrixTranslateZ(PxMatrix& md, PxFloat32 tz, const PxMatrix& ms);

// A rotation by 0 leaves md as it is (or copies ms).
void PxMatrixRotateX(PxMatrix& md, PxAngle rx);
void PxMatrixRotateX(PxMatrix& md, PxAngle rx, const PxMatrix& ms);
void PxMatrixRotateY(PxMatrix& md, PxAngle ry);
void PxMatrixRotateY(PxMatrix& md, PxAngle ry, const PxMatrix& ms);
void PxMatrixRotateZ(PxMatrix& md, PxAngle rz);
void PxMatrixRotateZ(PxMatrix& md, PxAngle rz, const PxMatrix& ms);
// md = md x Rz x Ry x Rx: X acts on a point first, then Y, then Z.
void PxMatrixRotateXYZ(PxMatrix& md, PxAngle rx, PxAngle ry, PxAngle rz);
void PxMatrixRotate(PxMatrix& md, const PxRotation& r);  // reads r.x, r.y, r.z
// md = md x Ry x Rx x Rz: Z acts on a point first, then X, then Y.
void PxMatrixRotateZXY(PxMatrix& md, PxAngle rx, PxAngle ry, PxAngle rz);
// Radians become units (times 10430.378, truncated), then as the unit forms.
void PxMatrixRotateXRadian(PxMatrix& md, PxFloat32 rad);
void PxMatrixRotateYRadian(PxMatrix& md, PxFloat32 rad);

// Columns 0, 1, 2 multiplied by the factors.
void PxMatrixScale(PxMatrix& md, const PxVector& v);
void PxMatrixScaleXYZ(PxMatrix& md, PxFloat32 sx, PxFloat32 sy, PxFloat32 sz);
void PxMatrixScaleXYZ(PxMatrix& md, PxFloat32 sx, PxFloat32 sy, PxFloat32 sz, const PxMatrix& ms);
