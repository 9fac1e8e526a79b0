// Quaternions of the math layer and the conversions between quaternions,
// matrices and Euler angles. dst may be a source everywhere.
// Sections: [algebra] [matrices] [euler to quaternion] [euler angles]
#include "DvNotify.h"
#include "PxError.h"
#include "ZtMath.h"

#include <cmath>

namespace {

// Does the arithmetic of quaternions stored as (x, y, z, w), with w the scalar part, and converts
// them to and from matrices and Euler angles. Simple algebra is written out here, while products,
// slerp and matrix building go to the qn library. Euler input is halved, turned into sines and
// cosines in HalfAngles and expanded into a product. The way back runs from quaternion to matrix,
// then through ZtMatrix2Euler to radians and finally to angle units. Nothing is kept between
// calls.
ZtFloat32 SquareNorm(const ZtQuaternion& q) { return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w; }

}  // namespace

// ---- [algebra] ---------------------------------------------------------------
void ZtCopyQuaternion(ZtQuaternion* dst, const ZtQuaternion* src) { *dst = *src; }

void ZtSetQuaternion(ZtQuaternion* dst, ZtFloat32 x, ZtFloat32 y, ZtFloat32 z, ZtFloat32 w)
{
    *dst = ZtQuaternion(x, y, z, w);
}

void ZtCreateQuaternion(ZtQuaternion* dst, const ZtVector* axis, ZtAngle32 ang)
{
    // A rotation by ang uses the sine and cosine of its half. Dividing by the axis length lets the
    // axis have any length but zero. For a quarter turn (16384 units) about (0, 0, 2), f is 0.7071
    // / 2 and the result is (0, 0, 0.7071, 0.7071).
    ZtFloat32 s, c;
    qnSinCos(ang >> 1, &s, &c);
    const ZtFloat32 f = s / axis->Length();
    *dst = ZtQuaternion(axis->x * f, axis->y * f, axis->z * f, c);
}

void ZtConjugateQuaternion(ZtQuaternion* dst, const ZtQuaternion* src)
{
    *dst = ZtQuaternion(-src->x, -src->y, -src->z, src->w);
}

void ZtScaleQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, ZtFloat32 s)
{
    *dst = ZtQuaternion(in1->x * s, in1->y * s, in1->z * s, in1->w * s);
}

void ZtAddQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2)
{
    *dst = ZtQuaternion(in1->x + in2->x, in1->y + in2->y, in1->z + in2->z, in1->w + in2->w);
}

void ZtSubQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2)
{
    *dst = ZtQuaternion(in1->x - in2->x, in1->y - in2->y, in1->z - in2->z, in1->w - in2->w);
}

void ZtMulQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1, const ZtQuaternion* in2)
{
    // The operands go to the library in reverse, in2 before in1. Quaternion products do not
    // commute, so exchanging them would change the order of the rotations.
    qnMultiplyQuaternion(dst->QNGLCast(), in2->QNGLCast(), in1->QNGLCast());
}

ZtFloat32 ZtInnerProductQuaternion(const ZtQuaternion* in1, const ZtQuaternion* in2)
{
    return in1->x * in2->x + in1->y * in2->y + in1->z * in2->z + in1->w * in2->w;
}

ZtFloat32 ZtGetQuaternionLength(const ZtQuaternion* in)
{
    return std::sqrt(in->w * in->w + in->x * in->x + in->y * in->y + in->z * in->z);
}

void ZtInverseQuaternion(ZtQuaternion* dst, const ZtQuaternion* in1)
{
    const ZtFloat32 n = SquareNorm(*in1);
    // An all-zero quaternion has no inverse; it yields zeros instead of a division by zero.
    if (n == 0.0f) {
        *dst = ZtQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // The conjugate is divided by the squared length, so sources of other than unit length are
    // inverted too: (0, 0, 0, 2) has n = 4 and gives w = 0.5.
    const ZtFloat32 f = 1.0f / n;
    *dst = ZtQuaternion(-in1->x * f, -in1->y * f, -in1->z * f, in1->w * f);
}

void ZtNormalizeQuaternion(ZtQuaternion* dst, const ZtQuaternion* src)
{
    const ZtFloat32 n = SquareNorm(*src);
    if (n == 0.0f) {
        *dst = ZtQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    ZtScaleQuaternion(dst, src, 1.0f / std::sqrt(n));
}

void ZtGetQuaternionLerp(ZtQuaternion* result, const ZtQuaternion* q1, const ZtQuaternion* q2, ZtFloat32 rate)
{
    // Blends each component, then restores unit length, which a straight blend loses: halfway from
    // (0, 0, 0, 1) to (1, 0, 0, 0) is (0.5, 0, 0, 0.5), normalised to 0.7071 each.
    const ZtQuaternion t(q1->x + (q2->x - q1->x) * rate, q1->y + (q2->y - q1->y) * rate,
                         q1->z + (q2->z - q1->z) * rate, q1->w + (q2->w - q1->w) * rate);
    ZtNormalizeQuaternion(result, &t);
}

void ZtGetQuaternionSlerp(ZtQuaternion* result, const ZtQuaternion* q1, const ZtQuaternion* q2, ZtFloat32 rate)
{
    qnSlerpQuaternion(result->QNGLCast(), q1->QNGLCast(), q2->QNGLCast(), rate);
}

// ---- [matrices] --------------------------------------------------------------
void ZtQuaternionToMatrix(ZtMatrix* dst, const ZtQuaternion* q)
{
    qnMakeQuaternionMatrix(dst->QNGLCast(), q->QNGLCast());
}

void ZtRotateMatrixByQuaternion(ZtMatrix* dst, const ZtMatrix* src, const ZtQuaternion* q)
{
    // Normalised into a local, so that the length of q does not reach the matrix and the caller's
    // q stays as it was. ZtQuaternionToMatrix, by contrast, passes q on as given.
    ZtQuaternion unit;
    ZtNormalizeQuaternion(&unit, q);
    qnQuaternionMatrix(dst->QNGLCast(), src->QNGLCast(), unit.QNGLCast());
}

void ZtQuaternionRotateVector(ZtVector* out, const ZtQuaternion* q, const ZtVector* v)
{
    ZtMatrix m;
    ZtQuaternionToMatrix(&m, q);
    ZtCalcVector(out, &m, v);
}

void ZtMatrixToQuaternion(ZtQuaternion* dst, const ZtMatrix* ms)
{
    qnMakeRotateMatrixQuaternion(dst->QNGLCast(), ms->QNGLCast());
}

ZtQuaternion* ZtQuaternionRotationArc(ZtQuaternion* out, const ZtVector* from, const ZtVector* to)
{
    // For unit vectors s is twice the cosine of the half angle, so the cross product over s has
    // the length of the half angle's sine, and s / 2 is w. From x to y the dot product is 0, s is
    // 1.4142 and the result (0, 0, 0.7071, 0.7071). Both inputs must be of unit length and not
    // opposite, where s would be 0.
    const ZtFloat32 s = std::sqrt((from->Dot(to) + 1.0f) * 2.0f);
    ZtVector axis;
    ZtOuterProduct(&axis, from, to);
    *out = ZtQuaternion(axis.x / s, axis.y / s, axis.z / s, s / 2.0f);
    return out;
}

// ---- [euler to quaternion] ---------------------------------------------------
namespace {

// Sines and cosines of the three half angles, in units.
struct HalfAngles {
    ZtFloat32 sx, cx, sy, cy, sz, cz;

    // Expects angles that are already halved; FromAngles and FromRadians do that.
    HalfAngles(ZtAngle32 hx, ZtAngle32 hy, ZtAngle32 hz)
    {
        qnSinCos(hx, &sx, &cx);
        qnSinCos(hy, &sy, &cy);
        qnSinCos(hz, &sz, &cz);
    }

    // qz (x) qy (x) qx
    ZtQuaternion XYZ() const
    {
        return {sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                cx * cy * cz + sx * sy * sz};
    }
    // qy (x) qx (x) qz
    ZtQuaternion ZXY() const
    {
        // Differs from XYZ() only in the sign of the second term of x and of y. Both terms contain
        // sz, so the two orders agree when the z angle is 0.
        return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
                cx * cy * cz + sx * sy * sz};
    }
};

// Half of a unit angle by arithmetic shift (toward minus infinity).
HalfAngles FromAngles(ZtAngle32 x, ZtAngle32 y, ZtAngle32 z) { return HalfAngles(x >> 1, y >> 1, z >> 1); }

HalfAngles FromRadians(const ZtVector* r)
{
    // Halved as radians and then truncated toward zero, so negative odd angles can differ by a
    // unit from FromAngles: -3 units become -1 here, but -2 by the shift.
    return HalfAngles(_ztRadianToAngle(r->x * 0.5f), _ztRadianToAngle(r->y * 0.5f), _ztRadianToAngle(r->z * 0.5f));
}

}  // namespace

void ZtRotationToQuaternionXYZ(ZtQuaternion* dst, const ZtRotation* rot)
{
    *dst = FromAngles(rot->x, rot->y, rot->z).XYZ();
}

void ZtRotationToQuaternionZXY(ZtQuaternion* dst, const ZtRotation* rot)
{
    *dst = FromAngles(rot->x, rot->y, rot->z).ZXY();
}

void ZtAngleToQuaternionXYZ(ZtQuaternion* dst, ZtAngle32 x, ZtAngle32 y, ZtAngle32 z)
{
    *dst = FromAngles(x, y, z).XYZ();
}

void ZtAngleToQuaternionZXY(ZtQuaternion* dst, ZtAngle32 x, ZtAngle32 y, ZtAngle32 z)
{
    *dst = FromAngles(x, y, z).ZXY();
}

void ZtRadianToQuaternionXYZ(ZtQuaternion* dst, const ZtVector* r) { *dst = FromRadians(r).XYZ(); }
void ZtRadianToQuaternionZXY(ZtQuaternion* dst, const ZtVector* r) { *dst = FromRadians(r).ZXY(); }

// ---- [euler angles] ----------------------------------------------------------
namespace {

// An angle through the unit form, so that it is quantised to whole units.
ZtFloat32 QuantisedAtan2(ZtFloat32 y, ZtFloat32 x) { return ZtCastS32toF32(ZtArcTan2(y, x)) * ZT_ANGLE_TO_RADIAN; }

// Below this the middle axis stands at a right angle and the first and last
// axes coincide.
constexpr ZtFloat32 kGimbalLimit = 1.9073486e-6f;   // 2^-19

ZtRotation* QuaternionToRotation(ZtRotation* dst, const ZtQuaternion* q, void (*euler)(ZtVector*, const ZtMatrix*))
{
    ZtMatrix m;
    ZtQuaternionToMatrix(&m, q);
    // Needs a value beforehand, because ZtMatrix2ZXYEuler copies its destination before filling
    // it.
    ZtVector r(0.0f, 0.0f, 0.0f, 0.0f);
    euler(&r, &m);
    *dst = ZtRotation(_ztRadianToAngle(r.x), _ztRadianToAngle(r.y), _ztRadianToAngle(r.z), 0);
    return dst;
}

}  // namespace

void ZtMatrix2Euler(ZtVector* dst, const ZtMatrix* m, const ZtMatrix2EulerFlg* flg)
{
    const ZtSint32 i = flg->i, j = flg->j, k = flg->k;
    // Only the range is checked. The formulas also need three different axes, and their signs suit
    // the cyclic orders, such as 0 1 2 and 2 0 1.
    PX_ASSERT(i >= 0 && i < 3 && j >= 0 && j < 3 && k >= 0 && k < 3);
    const ZtFloat32* M = m->m;
    // Element M[4 * c + r] is row r of column c, so M[5 * i] lies on the diagonal. cy is the size
    // of the middle angle's cosine; as it is never negative, b stays within a quarter turn either
    // way.
    const ZtFloat32 cy = std::sqrt(M[5 * i] * M[5 * i] + M[4 * i + j] * M[4 * i + j]);
    ZtFloat32 a, b, c;
    if (cy > kGimbalLimit) {
        a = QuantisedAtan2(M[4 * j + k], M[5 * k]);
        b = QuantisedAtan2(-M[4 * i + k], cy);
        c = QuantisedAtan2(M[4 * i + j], M[5 * i]);
    } else {
        // With the outer axes coinciding, only their combined turn can be known. It all goes to a,
        // and c is fixed at 0.
        a = QuantisedAtan2(-M[4 * k + j], M[5 * j]);
        b = QuantisedAtan2(-M[4 * i + k], cy);
        c = 0.0f;
    }
    dst->Set(a, b, c);
}

void ZtMatrix2XYZEuler(ZtVector* dst, const ZtMatrix* m)
{
    static const ZtMatrix2EulerFlg kXYZ = {0, 1, 2, 0};
    ZtMatrix2Euler(dst, m, &kXYZ);
}

void ZtMatrix2ZXYEuler(ZtVector* dst, const ZtMatrix* m)
{
    static const ZtMatrix2EulerFlg kZXY = {2, 0, 1, 0};
    ZtVector abc = *dst;
    ZtMatrix2Euler(&abc, m, &kZXY);
    // The axis order 2, 0, 1 makes a the angle about z, b about x and c about y; this puts them
    // back into x, y, z places.
    dst->Set(abc.y, abc.z, abc.x);
}

ZtRotation* ZtQuaternionToRotationXYZ(ZtRotation* dst, const ZtQuaternion* q)
{
    return QuaternionToRotation(dst, q, ZtMatrix2XYZEuler);
}

ZtRotation* ZtQuaternionToRotationZXY(ZtRotation* dst, const ZtQuaternion* q)
{
    return QuaternionToRotation(dst, q, ZtMatrix2ZXYEuler);
}

void ZtQuaternionToRadianXYZ(ZtVector*, const ZtQuaternion*)
{
    // Only reports; the destination keeps its old contents.
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}

void ZtQuaternionToRadianZXY(ZtVector*, const ZtQuaternion*)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
