// Matrix construction, products, inverses and the right-multiplying affine
// operations (dst = src * T), plus the left-multiplying Matrix44 group.
// Affine operations compute rows 0..2; into another matrix they also copy
// what they leave alone and write the bottom row 0, 0, 0, 1.
// Sections: [construction] [products and inverses] [right-multiplying]
//           [translation access] [left-multiplying]
#include "Math/qnMath.h"

#include <cmath>

// Builds and combines transforms stored column by column, as m[4 * column + row], so m[12], m[13]
// and m[14] hold the translation. The builders fill a whole matrix; the right-multiplying
// functions either mix columns of dst directly or build a temporary matrix and pass it to
// qnMultiplyMatrix. Angles are integers with 0x10000 units to a turn, turned into sine and cosine
// by qnSinCos. Sources are read before they are overwritten, so dst may be the same matrix as a
// source. The one changeable global below is read when a perspective matrix is built, so a new
// value affects only matrices made afterwards.
Float qngScreenFocusScale = 1.0f;
const QNS_MATRIX qngUnitMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

namespace {

// Copies src into a different dst with the affine bottom row.
inline void qnCopyAffine(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    // In place there is nothing to copy, and the bottom row stays as the caller left it.
    if (dst == src) return;
    *dst = *src;
    dst->m[3] = dst->m[7] = dst->m[11] = 0.0f;
    dst->m[15] = 1.0f;
}

// Replaces columns a and b (rows 0..2) by c*A + s*B and -s*A + c*B.
inline void qnRotateColumns(Float* m, int a, int b, Float s, Float c)
{
    // Both columns are saved first because each result needs the old values of both. With s = 1
    // and c = 0, column a becomes the old b and column b becomes the negated old a.
    const Float a0 = m[4 * a], a1 = m[4 * a + 1], a2 = m[4 * a + 2];
    const Float b0 = m[4 * b], b1 = m[4 * b + 1], b2 = m[4 * b + 2];
    m[4 * a]     = c * a0 + s * b0;
    m[4 * a + 1] = c * a1 + s * b1;
    m[4 * a + 2] = c * a2 + s * b2;
    m[4 * b]     = -s * a0 + c * b0;
    m[4 * b + 1] = -s * a1 + c * b1;
    m[4 * b + 2] = -s * a2 + c * b2;
}

}  // namespace

// ---- [construction] --------------------------------------------------------
void qnMakeUnitMatrix(QNS_MATRIX* dst)
{
    *dst = qngUnitMatrix;
}

// Does not normalize q. The diagonal uses all four squares, so a quaternion of length n gives a
// rotation scaled by n * n: (0, 0, 0, 2) gives 4 on the diagonal. Pass a unit quaternion for a
// pure rotation.
void qnMakeQuaternionMatrix(QNS_MATRIX* dst, const QNS_QUATERNION* q)
{
    const Float x = q->x, y = q->y, z = q->z, w = q->w;
    const Float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    Float* m = dst->m;
    m[0] = ww + xx - yy - zz;      m[4] = 2.0f * (x * y - w * z); m[8]  = 2.0f * (x * z + w * y);
    m[1] = 2.0f * (x * y + w * z); m[5] = ww - xx + yy - zz;      m[9]  = 2.0f * (y * z - w * x);
    m[2] = 2.0f * (x * z - w * y); m[6] = 2.0f * (y * z + w * x); m[10] = ww - xx - yy + zz;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// Takes s and c as given, so they must belong to one angle for the result to be a rotation. With s
// = 1 and c = 0, Y turns to Z.
void qnMakeRotateXMatrixSinCos(QNS_MATRIX* dst, Float s, Float c)
{
    *dst = qngUnitMatrix;
    dst->m[5] = c; dst->m[9] = -s;
    dst->m[6] = s; dst->m[10] = c;
}

// The minus sign sits below the diagonal here, unlike in the X and Z forms, because the cyclic
// order runs from Z to X. With s = 1 and c = 0, Z turns to X and X to -Z.
void qnMakeRotateYMatrixSinCos(QNS_MATRIX* dst, Float s, Float c)
{
    *dst = qngUnitMatrix;
    dst->m[0] = c;  dst->m[8] = s;
    dst->m[2] = -s; dst->m[10] = c;
}

// With s = 1 and c = 0, X turns to Y and Y to -X.
void qnMakeRotateZMatrixSinCos(QNS_MATRIX* dst, Float s, Float c)
{
    *dst = qngUnitMatrix;
    dst->m[0] = c; dst->m[4] = -s;
    dst->m[1] = s; dst->m[5] = c;
}

// An angle of 0x4000 is a quarter turn and gives s = 1 and c = 0.
void qnMakeRotateXMatrix(QNS_MATRIX* dst, Angle32 ang)
{
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnMakeRotateXMatrixSinCos(dst, s, c);
}

void qnMakeRotateYMatrix(QNS_MATRIX* dst, Angle32 ang)
{
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnMakeRotateYMatrixSinCos(dst, s, c);
}

void qnMakeRotateZMatrix(QNS_MATRIX* dst, Angle32 ang)
{
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnMakeRotateZMatrixSinCos(dst, s, c);
}

// Builds Z * Y * X by multiplying on the right, so a transformed vector is turned about X first,
// then Y, then Z. Swapping the calls changes the rotation.
void qnMakeRotateXYZMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnMakeRotateZMatrix(dst, az);
    qnRotateYMatrix(dst, dst, ay);
    qnRotateXMatrix(dst, dst, ax);
}

// Builds Y * Z * X, so X acts on a vector first, then Z, then Y.
void qnMakeRotateXZYMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnMakeRotateYMatrix(dst, ay);
    qnRotateZMatrix(dst, dst, az);
    qnRotateXMatrix(dst, dst, ax);
}

// Builds Y * X * Z, so Z acts on a vector first, then X, then Y.
void qnMakeRotateZXYMatrix(QNS_MATRIX* dst, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnMakeRotateYMatrix(dst, ay);
    qnRotateXMatrix(dst, dst, ax);
    qnRotateZMatrix(dst, dst, az);
}

// The axis may have any length: (0, 0, 2) is used as (0, 0, 1). A zero axis stays zero after
// normalizing, which leaves only c on the diagonal.
void qnMakeRotateAxisMatrix(QNS_MATRIX* dst, Float vx, Float vy, Float vz, Angle32 ang)
{
    QNS_VECTOR v = {vx, vy, vz};
    qnNormalizeVector(&v, &v);
    Float s, c;
    qnSinCos(ang, &s, &c);
    const Float t = 1.0f - c;
    const Float x = v.x, y = v.y, z = v.z;
    Float* m = dst->m;
    // Each entry is the axis product scaled by 1 - c, plus c on the diagonal or a signed sine term
    // off it. For the axis (0, 0, 1) this reduces to the matrix of qnMakeRotateZMatrixSinCos.
    m[0] = t * x * x + c;     m[4] = t * x * y - s * z; m[8]  = t * x * z + s * y;
    m[1] = t * x * y + s * z; m[5] = t * y * y + c;     m[9]  = t * y * z - s * x;
    m[2] = t * x * z - s * y; m[6] = t * y * z + s * x; m[10] = t * z * z + c;
    m[3] = m[7] = m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void qnMakeScaleMatrix(QNS_MATRIX* dst, Float x, Float y, Float z)
{
    *dst = qngUnitMatrix;
    dst->m[0] = x;
    dst->m[5] = y;
    dst->m[10] = z;
}

void qnMakeTranslateMatrix(QNS_MATRIX* dst, Float x, Float y, Float z)
{
    *dst = qngUnitMatrix;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

// Looks down negative z and maps depth to -1 at znear and 0 at zfar after the division by w. With
// znear = 1 and zfar = 101, m[10] is -0.01 and m[14] is -1.01, so z = -1 gives -1 / 1 and z = -101
// gives 0 / 101. fovy and aspect must not be 0, and znear and zfar must differ.
void qnMakePerspectiveMatrix(QNS_MATRIX44* mtx, Angle32 fovy, Float aspect, Float znear, Float zfar)
{
    // The shift halves the angle in whole units, so an odd fovy loses its lowest bit.
    const Float h = Float(fovy >> 1) * QN_ANGLE_TO_RAD;
    const Float t = Float(std::tan(double(h)));
    // The focus scale multiplies the tangent, so a scale of 2 halves both m[0] and m[5] and widens
    // the view.
    const double cot = 1.0 / (double(t) * double(qngScreenFocusScale));
    Float* m = mtx->m;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = Float(cot / double(aspect));
    m[5] = Float(cot);
    m[10] = -znear / (zfar - znear);
    m[14] = -(znear * zfar) / (zfar - znear);
    // Makes w equal to -z, which is positive in front of the viewer.
    m[11] = -1.0f;
}

// Uses the same depth range as the perspective matrix, -1 at znear and 0 at zfar, but w stays 1.
// With left = 0 and right = 640, m[0] is 1 / 320 and m[12] is -1, so x = 0 maps to -1 and x = 640
// to 1. Each pair of opposite bounds must differ.
void qnMakeOrthoMatrix(QNS_MATRIX44* mtx, Float left, Float right, Float bottom, Float top,
                       Float znear, Float zfar)
{
    Float* m = mtx->m;
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = 2.0f / (right - left);
    m[12] = -(right + left) / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[13] = -(top + bottom) / (top - bottom);
    m[10] = -1.0f / (zfar - znear);
    m[14] = -zfar / (zfar - znear);
    m[15] = 1.0f;
}

// ---- [products and inverses] -----------------------------------------------
void qnCopyMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    *dst = *src;
}

// Computes mtx1 * mtx2, so mtx2 acts on a vector first. Both bottom rows are taken as 0, 0, 0, 1
// and never read.
void qnMultiplyMatrix(QNS_MATRIX* dst, const QNS_MATRIX* mtx1, const QNS_MATRIX* mtx2)
{
    const Float* a = mtx1->m;
    // mtx1 is read in full before the first write, which lets dst be mtx1.
    const Float a0 = a[0], a1 = a[1], a2 = a[2], a4 = a[4], a5 = a[5], a6 = a[6];
    const Float a8 = a[8], a9 = a[9], a10 = a[10], a12 = a[12], a13 = a[13], a14 = a[14];
    Float* d = dst->m;
    for (int j = 0; j < 4; ++j) {
        // One column of mtx2 is read before the same column of dst is written, which lets dst be
        // mtx2 as well.
        const Float b0 = mtx2->m[4 * j], b1 = mtx2->m[4 * j + 1], b2 = mtx2->m[4 * j + 2];
        d[4 * j]     = a0 * b0 + a4 * b1 + a8 * b2;
        d[4 * j + 1] = a1 * b0 + a5 * b1 + a9 * b2;
        d[4 * j + 2] = a2 * b0 + a6 * b1 + a10 * b2;
    }
    // Only the last column of mtx2 has an implied 1 at the bottom, so the translation of mtx1 is
    // added to that column alone.
    d[12] += a12;
    d[13] += a13;
    d[14] += a14;
    d[3] = d[7] = d[11] = 0.0f;
    d[15] = 1.0f;
}

// Inverts any affine matrix with a nonzero determinant, including scale and shear. The source
// values sit in locals, so dst may be src.
QNE_BOOL qnInvertMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    const Float* s = src->m;
    // mRC: row R, column C
    const Float m00 = s[0], m10 = s[1], m20 = s[2];
    const Float m01 = s[4], m11 = s[5], m21 = s[6];
    const Float m02 = s[8], m12 = s[9], m22 = s[10];
    const Float tx = s[12], ty = s[13], tz = s[14];
    // These three cofactors serve twice: they give the determinant here and, divided by it, the
    // first column of the inverse below.
    const Float c00 = m11 * m22 - m12 * m21;
    const Float c01 = m12 * m20 - m10 * m22;
    const Float c02 = m10 * m21 - m11 * m20;
    const Float det = m00 * c00 + m01 * c01 + m02 * c02;
    Float* d = dst->m;
    // Only an exact zero counts as singular. Then dst becomes all zeros, m[15] included, and this
    // also overwrites src when the two are the same matrix.
    if (det == 0.0f) {
        for (int i = 0; i < 16; ++i) d[i] = 0.0f;
        return QNE_FALSE;
    }
    const Float id = 1.0f / det;
    const Float i00 = c00 * id, i01 = (m02 * m21 - m01 * m22) * id, i02 = (m01 * m12 - m02 * m11) * id;
    const Float i10 = c01 * id, i11 = (m00 * m22 - m02 * m20) * id, i12 = (m02 * m10 - m00 * m12) * id;
    const Float i20 = c02 * id, i21 = (m01 * m20 - m00 * m21) * id, i22 = (m00 * m11 - m01 * m10) * id;
    d[0] = i00; d[4] = i01; d[8] = i02;
    d[1] = i10; d[5] = i11; d[9] = i12;
    d[2] = i20; d[6] = i21; d[10] = i22;
    // The inverse translation is the old one passed through the inverted 3x3 part and negated. A
    // scale of 2 with a translation of 6 gives 0.5 and -3.
    d[12] = -(i00 * tx + i01 * ty + i02 * tz);
    d[13] = -(i10 * tx + i11 * ty + i12 * tz);
    d[14] = -(i20 * tx + i21 * ty + i22 * tz);
    d[3] = d[7] = d[11] = 0.0f;
    d[15] = 1.0f;
    return QNE_TRUE;
}

// Transposes the 3x3 part instead of dividing by a determinant, which is an inverse only when the
// columns have unit length and are perpendicular. A uniform scale of 2 would stay 2 rather than
// become 0.5; use qnInvertMatrix for such input.
void qnInvertOrthoMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    const QNS_MATRIX s = *src;
    Float* d = dst->m;
    d[0] = s.m[0]; d[4] = s.m[1]; d[8] = s.m[2];
    d[1] = s.m[4]; d[5] = s.m[5]; d[9] = s.m[6];
    d[2] = s.m[8]; d[6] = s.m[9]; d[10] = s.m[10];
    const Float tx = s.m[12], ty = s.m[13], tz = s.m[14];
    // Reads the rotation already transposed in dst, so these lines must follow the nine
    // assignments above.
    d[12] = -(d[0] * tx + d[4] * ty + d[8] * tz);
    d[13] = -(d[1] * tx + d[5] * ty + d[9] * tz);
    d[14] = -(d[2] * tx + d[6] * ty + d[10] * tz);
    d[3] = d[7] = d[11] = 0.0f;
    d[15] = 1.0f;
}

// Transposes the 3x3 part only. The translation is dropped rather than moved to the bottom row, so
// the result is still affine.
void qnTransposeMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    const QNS_MATRIX s = *src;
    Float* d = dst->m;
    d[0] = s.m[0]; d[4] = s.m[1]; d[8] = s.m[2];
    d[1] = s.m[4]; d[5] = s.m[5]; d[9] = s.m[6];
    d[2] = s.m[8]; d[6] = s.m[9]; d[10] = s.m[10];
    d[12] = d[13] = d[14] = 0.0f;
    d[3] = d[7] = d[11] = 0.0f;
    d[15] = 1.0f;
}

// ---- [right-multiplying] ---------------------------------------------------
void qnQuaternionMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, const QNS_QUATERNION* quat)
{
    QNS_MATRIX r;
    qnMakeQuaternionMatrix(&r, quat);
    // The quaternion's matrix is on the right, so its rotation happens before src is applied. A
    // non-unit quaternion scales as well.
    qnMultiplyMatrix(dst, src, &r);
}

// Multiplying by an X rotation on the right changes only columns 1 and 2, so column 0 and the
// translation stay as they were.
void qnRotateXMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c)
{
    qnCopyAffine(dst, src);
    qnRotateColumns(dst->m, 1, 2, s, c);
}

void qnRotateYMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c)
{
    qnCopyAffine(dst, src);
    // The order 2, 0 matters: passing 0, 2 would turn the opposite way.
    qnRotateColumns(dst->m, 2, 0, s, c);
}

void qnRotateZMatrixSinCos(QNS_MATRIX* dst, const QNS_MATRIX* src, Float s, Float c)
{
    qnCopyAffine(dst, src);
    qnRotateColumns(dst->m, 0, 1, s, c);
}

void qnRotateXMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang)
{
    // Only an exact 0 takes the short way. A full turn of 0x10000 goes through the sine and cosine
    // and arrives at the same rotation.
    if (ang == 0) {
        qnCopyAffine(dst, src);
        return;
    }
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnRotateXMatrixSinCos(dst, src, s, c);
}

void qnRotateYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang)
{
    if (ang == 0) {
        qnCopyAffine(dst, src);
        return;
    }
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnRotateYMatrixSinCos(dst, src, s, c);
}

void qnRotateZMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ang)
{
    if (ang == 0) {
        qnCopyAffine(dst, src);
        return;
    }
    Float s, c;
    qnSinCos(ang, &s, &c);
    qnRotateZMatrixSinCos(dst, src, s, c);
}

// The first call moves src into dst; the other two then work in place on dst. The order matches
// qnMakeRotateXYZMatrix, giving src * Z * Y * X.
void qnRotateXYZMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnRotateZMatrix(dst, src, az);
    qnRotateYMatrix(dst, dst, ay);
    qnRotateXMatrix(dst, dst, ax);
}

// Gives src * Y * Z * X, the order of qnMakeRotateXZYMatrix.
void qnRotateXZYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnRotateYMatrix(dst, src, ay);
    qnRotateZMatrix(dst, dst, az);
    qnRotateXMatrix(dst, dst, ax);
}

// Gives src * Y * X * Z, the order of qnMakeRotateZXYMatrix.
void qnRotateZXYMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Angle32 ax, Angle32 ay, Angle32 az)
{
    qnRotateYMatrix(dst, src, ay);
    qnRotateXMatrix(dst, dst, ax);
    qnRotateZMatrix(dst, dst, az);
}

void qnRotateAxisMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float vx, Float vy, Float vz, Angle32 ang)
{
    QNS_MATRIX r;
    qnMakeRotateAxisMatrix(&r, vx, vy, vz, ang);
    qnMultiplyMatrix(dst, src, &r);
}

// Scales the columns of src, that is, along its own axes, so the translation is not scaled: a
// matrix at x = 5 scaled by 2 stays at 5.
void qnScaleMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float x, Float y, Float z)
{
    const QNS_MATRIX s = *src;
    Float* d = dst->m;
    d[0] = s.m[0] * x; d[1] = s.m[1] * x; d[2] = s.m[2] * x;
    d[4] = s.m[4] * y; d[5] = s.m[5] * y; d[6] = s.m[6] * y;
    d[8] = s.m[8] * z; d[9] = s.m[9] * z; d[10] = s.m[10] * z;
    d[3] = d[7] = d[11] = 0.0f;
    // In place the translation is already there and m[15] is left alone, although the three zeros
    // above are written in both cases.
    if (dst != src) {
        d[12] = s.m[12]; d[13] = s.m[13]; d[14] = s.m[14];
        d[15] = 1.0f;
    }
}

// The offset is given in the axes of src: with a scale of 2 and a translation of 10, moving by x =
// 3 gives 2 * 3 + 10 = 16.
void qnTranslateMatrix(QNS_MATRIX* dst, const QNS_MATRIX* src, Float x, Float y, Float z)
{
    qnCopyAffine(dst, src);
    Float* d = dst->m;
    const Float tx = d[0] * x + d[4] * y + d[8] * z + d[12];
    const Float ty = d[1] * x + d[5] * y + d[9] * z + d[13];
    const Float tz = d[2] * x + d[6] * y + d[10] * z + d[14];
    d[12] = tx;
    d[13] = ty;
    d[14] = tz;
    d[15] = 1.0f;
}

// ---- [translation access] --------------------------------------------------
void qnCopyVectorMatrixTranslation(QNS_MATRIX* mtx, const QNS_VECTOR* vec)
{
    // Replaces the translation and leaves the 3x3 part and the bottom row untouched.
    mtx->m[12] = vec->x; mtx->m[13] = vec->y; mtx->m[14] = vec->z;
}

void qnCopyVectorFastMatrixTranslation(QNS_MATRIX* mtx, const QNS_VECTORFAST* vec)
{
    mtx->m[12] = vec->x; mtx->m[13] = vec->y; mtx->m[14] = vec->z;
}

void qnCopyMatrixTranslationVector(QNS_VECTOR* dst, const QNS_MATRIX* mtx)
{
    dst->x = mtx->m[12]; dst->y = mtx->m[13]; dst->z = mtx->m[14];
}

void qnCopyMatrixTranslationVectorFast(QNS_VECTORFAST* dst, const QNS_MATRIX* mtx)
{
    // Only x, y and z are written; w keeps its value.
    dst->x = mtx->m[12]; dst->y = mtx->m[13]; dst->z = mtx->m[14];
}

// ---- [left-multiplying] ----------------------------------------------------
void qnMultiplyProjectionMatrix(QNS_MATRIX44* dst, const QNS_MATRIX44* projmtx, const QNS_MATRIX* src)
{
    // Both inputs are copied, so dst may be the projection itself.
    const QNS_MATRIX44 p = *projmtx;
    const QNS_MATRIX s = *src;
    Float* d = dst->m;
    // Uses just the projection entries that the perspective and orthographic builders can set;
    // other entries of projmtx, such as m[8] and m[9], have no effect.
    for (int c = 0; c < 4; ++c) {
        d[4 * c]     = p.m[0] * s.m[4 * c];
        d[4 * c + 1] = p.m[5] * s.m[4 * c + 1];
        d[4 * c + 2] = p.m[10] * s.m[4 * c + 2];
        d[4 * c + 3] = p.m[11] * s.m[4 * c + 2];
    }
    // The implied 1 at the bottom of the last column of src brings in the projection's last column
    // once. For an orthographic matrix m[11] is 0 and m[15] is 1, so w comes out as 1.
    d[12] += p.m[12];
    d[13] += p.m[13];
    d[14] += p.m[14];
    d[15] += p.m[15];
}

void qnMultiplyTranslationMatrix44(QNS_MATRIX44* dst, Float x, Float y, Float z, const QNS_MATRIX44* src)
{
    const QNS_MATRIX44 s = *src;
    Float* d = dst->m;
    for (int c = 0; c < 4; ++c) {
        // The offset is multiplied by w so that it is constant after the division by w: with w = 4
        // and x = 0.5, 2 is added, which is again 0.5 once divided.
        const Float w = s.m[4 * c + 3];
        d[4 * c]     = s.m[4 * c] + x * w;
        d[4 * c + 1] = s.m[4 * c + 1] + y * w;
        d[4 * c + 2] = s.m[4 * c + 2] + z * w;
        d[4 * c + 3] = w;
    }
}

// Scales rows 0 to 2, the translation column included, and keeps row 3. This differs from
// qnScaleMatrix, which scales columns.
void qnMultiplyScalingMatrix44(QNS_MATRIX44* dst, Float x, Float y, Float z, const QNS_MATRIX44* src)
{
    const QNS_MATRIX44 s = *src;
    Float* d = dst->m;
    for (int c = 0; c < 4; ++c) {
        d[4 * c]     = s.m[4 * c] * x;
        d[4 * c + 1] = s.m[4 * c + 1] * y;
        d[4 * c + 2] = s.m[4 * c + 2] * z;
        d[4 * c + 3] = s.m[4 * c + 3];
    }
}
