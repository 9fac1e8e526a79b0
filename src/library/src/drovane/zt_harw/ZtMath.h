// Vector, matrix and quaternion maths of the math layer on the types of
// ZtTypes.h, many forwarding to the low-level library on the same storage.
// Matrices are column-major (m[4c + r]), points transform as p' = M p, and
// the operations that add a rotation, scale or translation post-multiply
// (md = ms X: X acts first, in the frame of ms). Euler order XYZ turns about
// X first (R = Rz Ry Rx), ZXY about Z first (R = Ry Rx Rz). Angles are units
// of 65536 a turn; radians convert with _ztRadianToAngle.
// Vector functions read and write x, y, z only unless a line says otherwise.
// Sections: [vectors] [matrices] [quaternions] [euler angles]
#pragma once
#include "ZtScalar.h"
#include "ZtTypes.h"

// ---- [vectors] ---------------------------------------------------------------
void ZtAddVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2);  // in2 null: dst += in1
void ZtSubVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2);  // in2 null: dst -= in1
void ZtMulVector(ZtVector* dst, ZtFloat32 c, const ZtVector* in1);          // in1 null: dst *= c
// dst = in1 (1 - rate) + in2 rate, 1 - rate rounded to float.
void ZtInterpolateVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2, ZtFloat32 rate);
// dst = in1 x in2 (right-handed); in2 null: dst = (old dst) x in1.
void      ZtOuterProduct(ZtVector* dst, const ZtVector* in1, const ZtVector* in2);
ZtFloat32 ZtInnerProduct(const ZtVector* in1, const ZtVector* in2);
ZtFloat32 ZtGetVectorScalar(const ZtVector* in);   // length
ZtFloat32 ZtDistancePoint(const ZtVector* in);     // length as well
// dst = in / |in| with dst.w kept; in null means dst. A squared length of
// exactly 0 or 1 is not rescaled: dst becomes a copy of in, all four floats.
void ZtNormalizeVector(ZtVector* dst, const ZtVector* in);
void ZtCopyVector(ZtVector* out, const ZtVector* in);  // all four floats
// src holds X, Y, Z radians; dst.xyz = the vector part of their XYZ
// quaternion (C library sines in float); dst.w is not written.
void ZtAngleToQuaternion(ZtVector* dst, const ZtVector* src);

// ---- [matrices] --------------------------------------------------------------
// md may be ms in every function below.
ZtMatrix* ZtUnitMatrix(ZtMatrix* md);
ZtMatrix* ZtInitMatrix(ZtMatrix* md);
void      ZtUnitMatrixTranslation(ZtMatrix* md);  // m12..m15 = 0, 0, 0, 1
void      ZtUnitMatrixRotation(ZtMatrix* md);     // m0..m11 = the identity's
ZtMatrix* ZtCopyMatrix(ZtMatrix* dst, const ZtMatrix* src);
void      ZtSetMatrix(ZtMatrix* md, const ZtFloat32* p);  // sixteen floats in storage order
void      ZtFillMatrix(ZtMatrix* md, ZtFloat32 f);
void      ZtCopyMatrixRotation(ZtMatrix* dst, const ZtMatrix* src);     // m0..m11
void      ZtCopyMatrixTranslation(ZtMatrix* dst, const ZtMatrix* src);  // m12..m15
void      ZtGetMatrixTranslation(ZtVector* v, const ZtMatrix* m);       // v.w kept
void      ZtSetMatrixTranslation(ZtMatrix* m, const ZtVector* v);       // m15 = 1

// md = ms1 ms2 as affine matrices: the bottom rows are not read and md gets
// 0, 0, 0, 1 there.
void ZtMulMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2);
void ZtMulMatrix4x3(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2);  // md = ms2 ms1
void ZtAddMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2);     // all sixteen
void ZtSubMatrix(ZtMatrix* md, const ZtMatrix* ms1, const ZtMatrix* ms2);
// Affine inverse by cofactors; a determinant of exactly 0 gives sixteen zeros.
void ZtInvertMatrix(ZtMatrix* md, const ZtMatrix* ms);
void ZtScaleMatrix(ZtMatrix* md, const ZtMatrix* ms, const ZtVector* s);  // md = ms S
void ZtTranslateMatrix(ZtMatrix* md, const ZtMatrix* ms, const ZtVector* t);  // md = ms T
void ZtTranslateTargetMatrix(ZtMatrix* md, const ZtVector* t);

// md = ms R(ang); ang 0 copies ms.
void ZtRotateMatrixX(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang);
void ZtRotateMatrixY(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang);
void ZtRotateMatrixZ(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ang);
void ZtRotateTargetMatrixX(ZtMatrix* md, ZtAngle32 ang);
void ZtRotateTargetMatrixY(ZtMatrix* md, ZtAngle32 ang);
void ZtRotateTargetMatrixZ(ZtMatrix* md, ZtAngle32 ang);
void ZtRotateMatrixXYZ(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az);  // ms Rz Ry Rx
void ZtRotateMatrixZXY(ZtMatrix* md, const ZtMatrix* ms, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az);  // ms Ry Rx Rz
void ZtRotateTargetMatrixXYZ(ZtMatrix* md, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az);
void ZtRotateTargetMatrixZXY(ZtMatrix* md, ZtAngle32 ax, ZtAngle32 ay, ZtAngle32 az);
void ZtRotateMatrixXRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad);
void ZtRotateMatrixYRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad);
void ZtRotateMatrixZRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rad);
void ZtRotateMatrixXYZRadian(ZtMatrix* md, const ZtMatrix* ms, ZtFloat32 rx, ZtFloat32 ry, ZtFloat32 rz);
void ZtRotateTargetMatrixXYZRadian(ZtMatrix* md, ZtFloat32 rx, ZtFloat32 ry, ZtFloat32 rz);

// dst.xyz = M src as a point (with translation) or a direction (3x3 part
// only, not normalised); dst.w = 1. dst may be src.
void ZtCalcPoint(ZtVector* dst, const ZtMatrix* m, const ZtVector* src);
void ZtCalcVector(ZtVector* dst, const ZtMatrix* m, const ZtVector* src);
void ZtCalcPoints(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num);
void ZtCalcVectors(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num);
// All four rows of M on (src.xyz, 1); x and y times u, where u = 1/w' for
// w' >= 1 and 2 - w' below (finite near and behind the eye); z undivided;
// dst.w = w'.
void ZtCalcPointPerspective(ZtVector* dst, const ZtMatrix* m, const ZtVector* src);
void ZtCalcPointsPerspective(ZtVector* dst, const ZtMatrix* m, const ZtVector* src, ZtSint32 num);

// Column or row index 0..2 of the rotation part; 3 or more is reported as a
// bad matrix access and leaves the output unchanged.
void ZtGetMatrixRotationColumn(ZtVector* rot, const ZtMatrix* mat, ZtUint32 c);  // rot.w = 0
void ZtSetMatrixRotationColumn(ZtMatrix* mat, ZtUint32 c, const ZtVector* rot);
void ZtGetMatrixRotationRow(ZtVector* rot, const ZtMatrix* mat, ZtUint32 r);     // rot.w = 0
void ZtSetMatrixRotationRow(ZtMatrix* mat, ZtUint32 r, const ZtVector* rot);

// ---- [quaternions] -----------------------------------------------------------
void ZtCopyQuaternion(ZtQuaternion* dst, const ZtQuaternion* src);
void ZtSetQuaternion(ZtQuaternion* dst, ZtFloat32 x, ZtFloat32 y, ZtFloat32 z, ZtFloat32 w);
// Rotation by ang about axis (any length; a zero axis gives non-numbers).
void ZtCreateQuaternion(ZtQuaternion* dst, const ZtVector* axis, ZtAngle32 ang);
void ZtConjugateQuaternion(ZtQuaternion* dst, const ZtQuaternion* src);
void ZtScaleQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, ZtFloat32 s);
void ZtAddQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2);
void ZtSubQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2);
// dst = in2 (x) in1: the rotation in1 followed by in2; dst may be either.
void      ZtMulQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2);
ZtFloat32 ZtInnerProductQuaternion(const ZtQuaternion* in1, const ZtQuaternion* in2);
ZtFloat32 ZtGetQuaternionLength(const ZtQuaternion* in);
// A zero quaternion gives (0, 0, 0, 0) in both.
void ZtInverseQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1);
void ZtNormalizeQuaternion(ZtQuaternion* dst, const ZtQuaternion* src);
// Straight blend of all four (no sign correction), then normalised.
void ZtGetQuaternionLerp(ZtQuaternion* result, const ZtQuaternion* q1, const ZtQuaternion* q2, ZtFloat32 rate);
// From q1 (rate 0) to q2 (rate 1) on the shorter arc.
void ZtGetQuaternionSlerp(ZtQuaternion* result, const ZtQuaternion* q1, const ZtQuaternion* q2, ZtFloat32 rate);
void ZtQuaternionToMatrix(ZtMatrix* dst, const ZtQuaternion* q);  // translation 0
void ZtRotateMatrixByQuaternion(ZtMatrix* dst, const ZtMatrix* src, const ZtQuaternion* q);  // src R(q normalised)
void ZtQuaternionRotateVector(ZtVector* out, const ZtQuaternion* q, const ZtVector* v);       // out.w = 1
void ZtMatrixToQuaternion(ZtQuaternion* dst, const ZtMatrix* ms);  // of the rotation part
void ZtRotationToQuaternionXYZ(ZtQuaternion* dst, const ZtRotation* rot);
void ZtRotationToQuaternionZXY(ZtQuaternion* dst, const ZtRotation* rot);
void ZtAngleToQuaternionXYZ(ZtQuaternion* dst, ZtAngle32 x, ZtAngle32 y, ZtAngle32 z);
void ZtAngleToQuaternionZXY(ZtQuaternion* dst, ZtAngle32 x, ZtAngle32 y, ZtAngle32 z);
void ZtRadianToQuaternionXYZ(ZtQuaternion* dst, const ZtVector* r);
void ZtRadianToQuaternionZXY(ZtQuaternion* dst, const ZtVector* r);
// The shortest rotation taking unit vector from onto unit vector to
// (opposite vectors give non-numbers); returns out.
ZtQuaternion* ZtQuaternionRotationArc(ZtQuaternion* out, const ZtVector* from, const ZtVector* to);

// ---- [euler angles] ----------------------------------------------------------
// Euler angles in units of a quaternion's matrix; dst.w = 0; returns dst.
ZtRotation* ZtQuaternionToRotationXYZ(ZtRotation* dst, const ZtQuaternion* q);
ZtRotation* ZtQuaternionToRotationZXY(ZtRotation* dst, const ZtQuaternion* q);
// Not provided: reported as not implemented; dst is left as it was.
void ZtQuaternionToRadianXYZ(ZtVector* dst, const ZtQuaternion* q);
void ZtQuaternionToRadianZXY(ZtVector* dst, const ZtQuaternion* q);

// Axis indices i, j, k (0..2) of ZtMatrix2Euler; the fourth word is unused.
struct ZtMatrix2EulerFlg {
    ZtSint32 i, j, k, n;
};
// Euler angles in radians, quantised to whole angle units; dst.xyz =
// (a, b, c) about axes i, j, k; dst.w is kept.
void ZtMatrix2Euler(ZtVector* dst, const ZtMatrix* m, const ZtMatrix2EulerFlg* flg);
void ZtMatrix2XYZEuler(ZtVector* dst, const ZtMatrix* m);  // X, Y, Z angles of Rz Ry Rx
void ZtMatrix2ZXYEuler(ZtVector* dst, const ZtMatrix* m);  // X, Y, Z angles of Ry Rx Rz
