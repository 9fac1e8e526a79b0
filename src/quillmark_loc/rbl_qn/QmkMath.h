// The runtime's maths over its value types: scalars and angles, random
// numbers, matrices, vectors, quaternions and Euler angles, collision
// distances, fog and memory helpers. Matrix work goes to qn's maths, so these
// fix the conventions: matrices post-multiply (md = ms x T); a null source
// matrix or vector means the destination itself; vectors compute x, y, z and
// leave w unless stated. Arguments are not checked beyond what is noted.
// Sections: [scalars] [random] [matrices] [vectors] [quaternions] [utilities]
#pragma once
#include "PxMemory.h"
#include "QmValueTypes.h"

constexpr QmFloat32 QMK_ANGLE_TO_RAD = 9.58738e-05f;  // 2 pi / 65536
constexpr QmFloat32 QMK_RAD_TO_ANGLE = 10430.378f;    // 65536 / 2 pi

// ---- [scalars] ----------------------------------------------------------------------
QmFloat32 QmkSqrt(QmFloat32 n);
QmFloat32 QmkPow(QmFloat32 x, QmFloat32 y);
QmFloat32 QmkMod(QmFloat32 m, QmFloat32 n);
QmFloat32 QmkFloor(QmFloat32 n);
QmFloat32 QmkArcTan2M(QmFloat32 y, QmFloat32 x);  // radians
QmFloat32 QmkSin(QmAngle ang);
QmFloat32 QmkCos(QmAngle ang);
void      QmkSinCos(QmFloat32* s, QmFloat32* c, QmAngle ang);
QmFloat32 QmkTan(QmAngle ang);
// Angles from radians x 65536/2pi, truncated toward zero.
QmAngle   QmkArcTan(QmFloat32 n);
QmAngle   QmkArcCos(QmFloat32 f);
QmAngle   QmkArcTan2(QmFloat32 y, QmFloat32 x);
QmAngle   QmkRadianToAngle(QmFloat32 radian);
QmFloat32 QmkAbs(QmFloat32 f);
QmFloat32 QmkRoundOff(QmFloat32 value);  // toward zero
QmFloat32 QmkFraction(QmFloat32 n);      // signed fractional part
void      QmkRotationInterpolate(QmRotation* dst, const QmRotation* r1, const QmRotation* r2, QmFloat32 t);
// An angle of the same sine in -pi/2..pi/2, in radians.
QmFloat32 _Ang2ClampPai(QmAngle ang);

// ---- [random] -----------------------------------------------------------------------
// The C library's rand(), never seeded here.
// Max x (rand() % 100 + 1) / 100; a draw reaching Max is halved, so Max
// itself never comes out.
QmFloat32 QmkRandom(QmFloat32 max);
// truncate(Max x (rand() % 30000) / 29999.0) mod Max: 0..Max-1; 0 for Max 0.
QmUint32  QmkRandomI(QmUint32 max);
// Min + QmkRandom(Max - Min); a range too wide for a float still gives a
// value between its ends.
QmFloat32 QmkRandomRange(QmFloat32 min, QmFloat32 max);
QmUint32  QmkRandomRangeI(QmFloat32 min, QmFloat32 max);
// The two formulas for a given rand() value.
QmFloat32 _qmkRandomScale(QmFloat32 max, int draw);
QmUint32  _qmkRandomScaleI(QmUint32 max, int draw);

// ---- [matrices] ---------------------------------------------------------------------
void QmkMatrixUnit(QmMatrix* m);
void QmkMatrixCopy(QmMatrix* md, const QmMatrix* ms);
void QmkMatrixTranslate(QmMatrix* md, const QmVector* v, const QmMatrix* ms);
void QmkMatrixTranslateXYZ(QmMatrix* md, QmFloat32 x, QmFloat32 y, QmFloat32 z, const QmMatrix* ms);
void QmkMatrixTranslateX(QmMatrix* md, QmFloat32 t, const QmMatrix* ms);
void QmkMatrixTranslateY(QmMatrix* md, QmFloat32 t, const QmMatrix* ms);
void QmkMatrixTranslateZ(QmMatrix* md, QmFloat32 t, const QmMatrix* ms);
void QmkMatrixRotate(QmMatrix* md, const QmRotation* rot, const QmMatrix* ms);  // ms x Rz x Ry x Rx
void QmkMatrixRotateXYZ(QmMatrix* md, QmAngle x, QmAngle y, QmAngle z, const QmMatrix* ms);
void QmkMatrixRotateZXY(QmMatrix* md, QmAngle x, QmAngle y, QmAngle z, const QmMatrix* ms);  // ms x Ry x Rx x Rz
void QmkMatrixRotateX(QmMatrix* md, QmAngle a, const QmMatrix* ms);
void QmkMatrixRotateY(QmMatrix* md, QmAngle a, const QmMatrix* ms);
void QmkMatrixRotateZ(QmMatrix* md, QmAngle a, const QmMatrix* ms);
void QmkMatrixRotateXRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms);
void QmkMatrixRotateYRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms);
void QmkMatrixRotateZRadian(QmMatrix* md, QmFloat32 r, const QmMatrix* ms);
void QmkMatrixRotateXYZRadian(QmMatrix* md, QmFloat32 rx, QmFloat32 ry, QmFloat32 rz, const QmMatrix* ms);
void QmkMatrixScale(QmMatrix* md, const QmVector* v, const QmMatrix* ms);
void QmkMatrixScaleXYZ(QmMatrix* md, QmFloat32 x, QmFloat32 y, QmFloat32 z, const QmMatrix* ms);
void QmkMatrixScaleX(QmMatrix* md, QmFloat32 s, const QmMatrix* ms);
void QmkMatrixScaleY(QmMatrix* md, QmFloat32 s, const QmMatrix* ms);
void QmkMatrixScaleZ(QmMatrix* md, QmFloat32 s, const QmMatrix* ms);
// Element-wise a +/- b; with b null, md = md +/- a.
void QmkMatrixAdd(QmMatrix* md, const QmMatrix* a, const QmMatrix* b);
void QmkMatrixSub(QmMatrix* md, const QmMatrix* a, const QmMatrix* b);
// md = a x b (affine: bottom row 0, 0, 0, 1); with b null, md = md x a.
void QmkMatrixMul(QmMatrix* md, const QmMatrix* a, const QmMatrix* b);
void QmkMatrixInvert(QmMatrix* md, const QmMatrix* ms);     // singular: the zero matrix
void QmkMatrixTranspose(QmMatrix* md, const QmMatrix* ms);  // 3x3 part; translation kept
void QmkMatrixCalcPoint(QmVector* pd, const QmMatrix* m, const QmVector* ps);   // m (p, 1)
void QmkMatrixCalcVector(QmVector* vd, const QmMatrix* m, const QmVector* vs);  // m (v, 0)
void QmkMatrixGetTranslate(QmVector* v, const QmMatrix* m);
void QmkMatrixSetTranslate(QmMatrix* m, const QmVector* v);   // elements 12-14, 15 = 1
void QmkMatrixSetTranslate(QmMatrix* m, const QmMatrix* mt);  // elements 12-15 copied
void QmkMatrixGetRotate(QmMatrix* mr, const QmMatrix* m);     // whole matrix
void QmkMatrixSetRotate(QmMatrix* m, const QmMatrix* mr);     // whole matrix
void QmkMatrixUnitTranslate(QmMatrix* md, const QmMatrix* ms);
void QmkMatrixUnitRotate(QmMatrix* md, const QmMatrix* ms);
void QmkMatrixGetRotateColumn(QmVector* v, const QmMatrix* m, QmUint32 column);  // 0-2; else zero
void QmkMatrixSetRotateColumn(QmMatrix* m, QmUint32 column, const QmVector* v);  // 0-2; else nothing
// Element row + 4 x column; rows and columns beyond 3 are ignored (get: 0).
void      QmkMatrixSetElement(QmMatrix* m, QmUint32 row, QmUint32 column, QmFloat32 value);
QmFloat32 QmkMatrixGetElement(const QmMatrix* m, QmUint32 row, QmUint32 column);

// ---- [vectors] ----------------------------------------------------------------------
void      QmkVectorOuterProduct(QmVector* dst, const QmVector* a, const QmVector* b);  // b null: dst x a
QmFloat32 QmkVectorInnerProduct(const QmVector* a, const QmVector* b);
// Squared length 0 or 1 copies all four components; otherwise x, y, z scaled.
void      QmkVectorUnit(QmVector* dst, const QmVector* in);
void      QmkVectorNormalize(QmVector* dst, const QmVector* in);
void      QmkVectorCopy(QmVector* out, const QmVector* in);  // four components
QmFloat32 QmkVectorGetScalar(const QmVector* v);
void      QmkVectorAdd(QmVector* dst, const QmVector* a, const QmVector* b);  // b null: dst + a
void      QmkVectorSub(QmVector* dst, const QmVector* a, const QmVector* b);  // b null: dst - a
void      QmkVectorMul(QmVector* dst, QmFloat32 c, const QmVector* v);        // v null: dst
void      QmkVectorInterpolate(QmVector* dst, const QmVector* a, const QmVector* b, QmFloat32 t);
void      QmkPointToVector(QmVector* out, const QmVector* p0, const QmVector* p1);  // p0 - p1, w 0
void      QmkVectorToRotation(QmRotation* rot, QmFloat32 x, QmFloat32 y, QmFloat32 z);
void      QmkVectorToRotation(QmRotation* rot, const QmVector* pos0, const QmVector* pos1);

// ---- [quaternions] ------------------------------------------------------------------
void QmkQuaternionCreate(QmQuaternion* q, QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w);
void QmkQuaternionCreate(QmQuaternion* q, const QmVector* axis, QmAngle ang);
void QmkQuaternionCreate(QmQuaternion* q, QmFloat32 nx, QmFloat32 ny, QmFloat32 nz, QmAngle ang);
void QmkQuaternionConjugate(QmQuaternion* q);
void QmkQuaternionConjugate(QmQuaternion* dst, const QmQuaternion* src);
void QmkQuaternionAdd(QmQuaternion* dst, const QmQuaternion* src);
void QmkQuaternionAdd(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b);
void QmkQuaternionSub(QmQuaternion* dst, const QmQuaternion* src);
void QmkQuaternionSub(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b);
void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b);  // Hamilton a.b
void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* src);                       // dst.src
void QmkQuaternionMul(QmQuaternion* dst, QmFloat32 s);
void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* src, QmFloat32 s);
void QmkQuaternionQuaternionToMatrix(QmMatrix* m, const QmQuaternion* q);
void QmkRotationToQuaternionXYZ(QmQuaternion* q, const QmRotation* rot);
void QmkQuaternionAngleToQuaternionXYZ(QmQuaternion* q, QmAngle x, QmAngle y, QmAngle z);
void QmkQuaternionQuaternionToAngleXYZ(QmRotation* rot, const QmQuaternion* q);

struct QmkMatrix2EulerFlg {
    QmSint32 i, j, k;  // axis indices 0..2
    QmSint32 dummy;
};
// Angles in radians, quantised to angle units, into x, y, z of dst (w kept);
// returns the z angle in angle units. Axis indices outside 0..2 give 0.
QmAngle QmkMatrix2Euler(QmVector* dst, const QmMatrix* m, const QmkMatrix2EulerFlg* flg);
QmAngle QmkMatrix2XYZEular(QmVector* dst, const QmMatrix* m);

// ---- [utilities] --------------------------------------------------------------------
QmFloat32 QmkCollisionDistanceP2P(const QmVector* p1, const QmVector* p2);
void      QmkCollisionGetPlaneNormal2(QmVector* v, const QmVector* p0, const QmVector* p1, const QmVector* p2);
void      QmkFogSetSwitch(QmUint32 flag);
void      QmkFogSetColor(const QmColorReal* color);
void      QmkFogSetRange(QmFloat32 znear, QmFloat32 zfar);  // absolute values

// The framework's memory helpers under the runtime's names.
inline void QmkMemCopy(void* dst, const void* src, size_t size) { PxMemCopy(dst, src, size); }
inline void QmkMemCopy16(void* dst, const void* src, size_t size) { PxMemCopy16(dst, src, size); }
inline void QmkMemSet32(void* dst, QmUint32 data, size_t count) { PxMemSet32(dst, data, count); }
inline void QmkMemSet16(void* dst, uint16_t data, size_t count) { PxMemSet16(dst, data, count); }
inline void QmkMemSet(void* dst, uint8_t data, size_t count) { PxMemSet(dst, data, count); }
constexpr QmUint32 QmkMemSwapOrder32(QmUint32 v) { return PxMemSwapOrder32(v); }
constexpr uint16_t QmkMemSwapOrder16(uint16_t v) { return PxMemSwapOrder16(v); }
constexpr QmUint32 QmkMemUnifyValue32(QmUint32 v) { return PxMemUnifyValue32(v); }
constexpr uint16_t QmkMemUnifyValue16(uint16_t v) { return PxMemUnifyValue16(v); }
