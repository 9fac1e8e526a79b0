// Maths layer of qn: vectors, matrices (16 floats, element of row r and
// column c at 4c + r, points as column vectors), quaternions (x, y, z, w),
// integer-angle sine and cosine and a bounded matrix stack in caller memory.
// Every operation reads all of its inputs before it writes, so a destination
// may alias any source. Single precision throughout; nothing allocates.
// Sections: [records] [sines and roots] [matrices] [matrix stack]
//           [quaternions] [vectors]
#pragma once
#include "Math/qnTypes.h"

// ---- [records] -------------------------------------------------------------
struct QNS_VECTOR      { Float x, y, z; };
struct QNS_VECTORFAST  { Float x, y, z, w; };  // the Fast operations keep w
struct QNS_VECTOR2D    { Float x, y; };
struct QNS_VECTOR4D    { Float x, y, z, w; };
struct QNS_ROTATE_A32  { Angle32 x, y, z; };
struct QNS_ROTATE_A16  { Angle16 x, y, z; };
// Order of the three turns of a rotation camera or light.
enum QNE_ROTATETYPE : Sint32 {
    QNE_ROTATETYPE_XYZ = 0, QNE_ROTATETYPE_XZY = 1, QNE_ROTATETYPE_YXZ = 2,
    QNE_ROTATETYPE_YZX = 3, QNE_ROTATETYPE_ZXY = 4, QNE_ROTATETYPE_ZYX = 5,
};
struct QNS_TEXCOORD    { Float u, v; };
struct QNS_QUATERNION  { Float x, y, z, w; };  // identity (0, 0, 0, 1)
struct QNS_RGB         { Float r, g, b; };
struct QNS_RGBA        { Float r, g, b, a; };
struct QNS_RGBA8888    { Uint32 rgba; };       // red in bits 31..24, alpha 7..0
struct QNS_MATRIX      { Float m[16]; };
struct QNS_MATRIX44    { Float m[16]; };       // bottom row free (projections)

struct QNS_MATRIXSTACK {
    Uint32      nMtx;       // matrices the caller's buffer holds
    Uint32      StackIdx;   // index of the current matrix
    QNS_MATRIX* pStackTop;  // first matrix of the buffer
    QNS_MATRIX* pCurrent;
};

static_assert(sizeof(QNS_VECTOR) == 12 && sizeof(QNS_VECTORFAST) == 16);
static_assert(sizeof(QNS_ROTATE_A32) == 12 && sizeof(QNS_ROTATE_A16) == 6);
static_assert(sizeof(QNS_QUATERNION) == 16 && sizeof(QNS_MATRIX) == 64);
static_assert(sizeof(QNS_RGBA8888) == 4 && sizeof(QNS_RGBA) == 16);

// Radians to angle units (truncate toward zero) and back.
constexpr Float QN_RAD_TO_ANGLE = 10430.378f;
constexpr Float QN_ANGLE_TO_RAD = 9.58738e-05f;

// Divides the focal length of qnMakePerspectiveMatrix; 1 after configuration.
extern Float qngScreenFocusScale;
extern const QNS_MATRIX qngUnitMatrix;

// ---- [sines and roots] -----------------------------------------------------
Float qnSin(Angle32 ang);
Float qnCos(Angle32 ang);
void  qnSinCos(Angle32 ang, Float* s, Float* c);
Float qnSqrt(Float n);         // keeps the sign: -sqrt(-n) for n < 0
Float qnInvertSqrt(Float n);   // 1/sqrt(n); 0 gives infinity

// ---- [matrices] ------------------------------------------------------------
void qnMakeUnitMatrix(QNS_MATRIX* dst);
void qnMakeQuaternionMatrix(QNS_MATRIX* dst, const QNS_QUATERNION* quat);
void qnMakeRotateXMatrix(QNS_MATRIX* dst, Angle32 ang);
void qnMakeRotateYMatrix(QNS_MATRIX* dst, Angle32 ang);
void qnMakeRotateZMatrix(QNS_MATRIX* dst, Angle32 ang);
void qnMakeRotateXMatrixSinCos(QNS_MATRIX* dst, Float s, Float c);
void qnMakeRotateYMatrixSinCos(QNS_MATRIX* dst, Float s, Float c);
void qnMakeRotateZMatrixSinCos(QNS_MATRIX* dst, Float s, Float c);
void qnMakeRotateXYZMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void qnMakeRotateXZYMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void qnMakeRotateZXYMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az);
void qnMakeRotateAxisMatrix(QNS_MATRIX* dst, Float vx, Float vy, Float vz, Angle32 ang);
void qnMakeScaleMatrix(QNS_MATRIX* dst, Float x, Float y, Float z);
void qnMakeTranslateMatrix(QNS_MATRIX* dst, Float x, Float y, Float z);
// View depth -znear maps to -1 and -zfar to 0.
void qnMakePerspectiveMatrix(QNS_MATRIX44* mtx, Angle32 fovy, Float aspect, Float znear, Float zfar);
void qnMakeOrthoMatrix(QNS_MATRIX44* mtx, Float left, Float right, Float bottom, Float top,
                       Float znear, Float zfar);

void     qnCopyMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src);
QNE_BOOL qnInvertMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src);  // zero matrix and false when singular
void     qnInvertOrthoMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src);
void     qnMultiplyMatrix(QNS_MATRIX* dst, const QNS_MATRIX* mtx1, const QNS_MATRIX* mtx2);
void     qnTransposeMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src);
// The following multiply their transform on the right: dst = src * T.
void qnQuaternionMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, const QNS_QUATERNION* quat);
void qnRotateXMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang);
void qnRotateYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang);
void qnRotateZMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang);
void qnRotateXMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c);
void qnRotateYMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c);
void qnRotateZMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c);
void qnRotateXYZMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
void qnRotateXZYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
void qnRotateZXYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az);
void qnRotateAxisMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float vx, Float vy, Float vz, Angle32 ang);
void qnScaleMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float x, Float y, Float z);
void qnTranslateMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float x, Float y, Float z);
void qnCopyVectorMatrixTranslation(QNS_MATRIX* mtx, const QNS_VECTOR* vec);
void qnCopyVectorFastMatrixTranslation(QNS_MATRIX* mtx, const QNS_VECTORFAST* vec);
void qnCopyMatrixTranslationVector(QNS_VECTOR* dst, const QNS_MATRIX* mtx);
void qnCopyMatrixTranslationVectorFast(QNS_VECTORFAST* dst, const QNS_MATRIX* mtx);
// These multiply on the left: dst = T * src.
void qnMultiplyProjectionMatrix(QNS_MATRIX44* dst, const QNS_MATRIX44* projmtx, const QNS_MATRIX* src);
void qnMultiplyTranslationMatrix44(QNS_MATRIX44* dst, Float x, Float y, Float z, const QNS_MATRIX44* src);
void qnMultiplyScalingMatrix44(QNS_MATRIX44* dst, Float x, Float y, Float z, const QNS_MATRIX44* src);

// ---- [matrix stack] --------------------------------------------------------
// The stack lives in the caller's buffer of `size` matrices; a push succeeds
// only while StackIdx + 1 < nMtx.
void        qnSetUpMatrixStack(QNS_MATRIXSTACK* mstk, QNS_MATRIX* buffer, Uint32 size);
void        qnClearMatrixStack(QNS_MATRIXSTACK* mstk);
QNS_MATRIX* qnGetCurrentMatrix(QNS_MATRIXSTACK* mstk);
void        qnSetCurrentMatrix(QNS_MATRIXSTACK* mstk, const QNS_MATRIX* mtx);
// Returns QNE_FALSE when the stack is full (nothing changes).
QNE_BOOL    qnPushMatrix(QNS_MATRIXSTACK* mstk, const QNS_MATRIX* mtx);
void        qnPopMatrix(QNS_MATRIXSTACK* mstk);

// ---- [quaternions] ---------------------------------------------------------
void     qnCopyQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src);
void     qnMakeUnitQuaternion(QNS_QUATERNION* dst);
void     qnMultiplyQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2);
QNE_BOOL qnNormalizeQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src);
QNE_BOOL qnInvertQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src);
void     qnLogQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src);
void     qnExpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src);
void     qnSplineQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* quatprev,
                            const QNS_QUATERNION* quat, const QNS_QUATERNION* quatnext);
void     qnLerpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t);
void     qnSlerpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t);
void     qnSlerpNoInvQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t);
void     qnSquadQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* qa,
                           const QNS_QUATERNION* qb, const QNS_QUATERNION* q2, Float t);
void     qnMakeRotateAxisQuaternion(QNS_QUATERNION* dst, Float vx, Float vy, Float vz, Angle32 ang);
void     qnMakeRotateMatrixQuaternion(QNS_QUATERNION* dst, const QNS_MATRIX* mtx);
void     qnMakeRotateXYZQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);
void     qnMakeRotateXZYQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);
void     qnMakeRotateZXYQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz);

// ---- [vectors] -------------------------------------------------------------
void     qnAddVector(QNS_VECTOR* dst, const QNS_VECTOR* v1, const QNS_VECTOR* v2);
void     qnSubtractVector(QNS_VECTOR* dst, const QNS_VECTOR* v1, const QNS_VECTOR* v2);
void     qnScaleVector(QNS_VECTOR* dst, const QNS_VECTOR* src, Float scale);
void     qnScaleAddVector(QNS_VECTOR* dst, const QNS_VECTOR* v1, const QNS_VECTOR* v2, Float scale);
void     qnCrossProductVector(QNS_VECTOR* dst, const QNS_VECTOR* v1, const QNS_VECTOR* v2);
Float    qnDotProductVector(const QNS_VECTOR* v1, const QNS_VECTOR* v2);
Float    qnLengthVector(const QNS_VECTOR* vec);
Float    qnLengthSqVector(const QNS_VECTOR* vec);
Float    qnDistanceVector(const QNS_VECTOR* v1, const QNS_VECTOR* v2);
Float    qnDistanceSqVector(const QNS_VECTOR* v1, const QNS_VECTOR* v2);
QNE_BOOL qnNormalizeVector(QNS_VECTOR* dst, const QNS_VECTOR* src);
void     qnCopyVector(QNS_VECTOR* dst, const QNS_VECTOR* src);
void     qnTransformVector(QNS_VECTOR* dst, const QNS_MATRIX* mtx, const QNS_VECTOR* src);
void     qnTransformNormalVector(QNS_VECTOR* dst, const QNS_MATRIX* mtx, const QNS_VECTOR* src);

void     qnAddVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
void     qnSubtractVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
void     qnScaleVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* src, Float scale);
void     qnScaleAddVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2, Float scale);
void     qnCrossProductVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
Float    qnDotProductVectorFast(const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
Float    qnLengthVectorFast(const QNS_VECTORFAST* vec);
Float    qnLengthSqVectorFast(const QNS_VECTORFAST* vec);
Float    qnDistanceVectorFast(const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
Float    qnDistanceSqVectorFast(const QNS_VECTORFAST* v1, const QNS_VECTORFAST* v2);
QNE_BOOL qnNormalizeVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* src);
void     qnCopyVectorFast(QNS_VECTORFAST* dst, const QNS_VECTORFAST* src);
void     qnTransformVectorFast(QNS_VECTORFAST* dst, const QNS_MATRIX* mtx, const QNS_VECTORFAST* src);
void     qnTransformNormalVectorFast(QNS_VECTORFAST* dst, const QNS_MATRIX* mtx, const QNS_VECTORFAST* src);
void     qnSetUpVectorFast(QNS_VECTORFAST* dst, Float x, Float y, Float z);
