// Quaternion algebra and interpolation (Hamilton product, q1*q2 rotates by
// q2 first). Log and exp work at the resolution of one angle unit.
#include "Math/qnMath.h"
#include "Math/qnMath_local.h"

#include <cmath>

// Combines, converts and blends rotations held as x, y, z and a scalar part w. Inputs are read
// before dst is written, so dst may be one of them. The logarithm and exponential feed
// qnSplineQuaternion, which makes inner control points for qnSquadQuaternion, and that in turn
// blends with three calls to qnSlerpQuaternion. The builders from angles halve the integer angle
// first, because a quaternion holds the sine and cosine of half its rotation.
void qnCopyQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src)
{
    *dst = *src;
}

void qnMakeUnitQuaternion(QNS_QUATERNION* dst)
{
    *dst = {0.0f, 0.0f, 0.0f, 1.0f};
}

// The order of the factors matters: the X unit times the Y unit gives +Z, and swapped it gives -Z.
void qnMultiplyQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2)
{
    const QNS_QUATERNION a = *q1, b = *q2;
    dst->x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    dst->y = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
    dst->z = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
    dst->w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
}

QNE_BOOL qnNormalizeQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src)
{
    const QNS_QUATERNION q = *src;
    const Float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A zero quaternion has no direction, so dst becomes all zeros, not the unit rotation, and the
    // caller is told by QNE_FALSE.
    if (sq == 0.0f) {
        *dst = {0.0f, 0.0f, 0.0f, 0.0f};
        return QNE_FALSE;
    }
    const Float len = qnSqrt(sq);
    *dst = {q.x / len, q.y / len, q.z / len, q.w / len};
    return QNE_TRUE;
}

// Negates the vector part and divides by the squared length, so non-unit input is inverted
// correctly too: (0, 0, 0, 2) becomes (0, 0, 0, 0.5).
QNE_BOOL qnInvertQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src)
{
    const QNS_QUATERNION q = *src;
    const Float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (sq == 0.0f) {
        *dst = {0.0f, 0.0f, 0.0f, 0.0f};
        return QNE_FALSE;
    }
    *dst = {-q.x / sq, -q.y / sq, -q.z / sq, q.w / sq};
    return QNE_TRUE;
}

// Expects a unit quaternion, since acos needs w within -1 to 1. The result is the axis times the
// half angle in radians, with w = 0: (1, 0, 0, 0) gives about (1.5708, 0, 0, 0).
void qnLogQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src)
{
    const QNS_QUATERNION q = *src;
    const Angle32 th = qnTruncToS32(Float(std::acos(double(q.w))) * QN_RAD_TO_ANGLE);
    const Float s = qnSin(th);
    // A sine of 0 would divide by zero, so such a rotation gets a zero logarithm.
    if (s > 0.0f) {
        // The whole-unit angle th is used above and below the division, so its rounding affects
        // both alike.
        const Float f = (Float(th) * QN_ANGLE_TO_RAD) / s;
        *dst = {q.x * f, q.y * f, q.z * f, 0.0f};
    } else {
        *dst = {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

// Reverses qnLogQuaternion: the vector length is the half angle in radians, and w of src is
// ignored. A zero vector gives (0, 0, 0, 1).
void qnExpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* src)
{
    const QNS_QUATERNION q = *src;
    const Float r = qnSqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    Float s, c;
    qnSinCos(qnTruncToS32(r * QN_RAD_TO_ANGLE), &s, &c);
    if (r > 0.0f) {
        const Float f = s / r;
        *dst = {q.x * f, q.y * f, q.z * f, c};
    } else {
        *dst = {0.0f, 0.0f, 0.0f, c};
    }
}

// Expresses both neighbours relative to quat, averages their logarithms with a factor of -1/4 and
// turns the result back into a rotation applied to quat. Neighbours at equal and opposite turns
// cancel, and the result is quat itself.
void qnSplineQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* quatprev,
                        const QNS_QUATERNION* quat, const QNS_QUATERNION* quatnext)
{
    const QNS_QUATERNION q = *quat;
    QNS_QUATERNION inv, a, b;
    qnInvertQuaternion(&inv, &q);
    qnMultiplyQuaternion(&a, &inv, quatprev);
    qnLogQuaternion(&a, &a);
    qnMultiplyQuaternion(&b, &inv, quatnext);
    qnLogQuaternion(&b, &b);
    QNS_QUATERNION e = {(a.x + b.x) / -4.0f, (a.y + b.y) / -4.0f, (a.z + b.z) / -4.0f,
                        (a.w + b.w) / -4.0f};
    qnExpQuaternion(&e, &e);
    qnMultiplyQuaternion(dst, &q, &e);
}

void qnLerpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t)
{
    const QNS_QUATERNION a = *q1, b = *q2;
    const Float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const Float u = 1.0f - t;
    // q and -q are the same rotation, so the second weight is negated when the two point apart, to
    // blend along the shorter way. A dot product of exactly 0 is negated too.
    const Float v = d > 0.0f ? t : -t;
    const QNS_QUATERNION r = {u * a.x + v * b.x, u * a.y + v * b.y, u * a.z + v * b.z, u * a.w + v * b.w};
    qnNormalizeQuaternion(dst, &r);
}

// Approximates spherical interpolation without sine or arc cosine calls. Expects unit quaternions
// and takes the shorter way by flipping the sign of q2's weight.
void qnSlerpQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t)
{
    const QNS_QUATERNION a = *q1, b = *q2;
    Float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    Float w1, w2;
    if (c < 0.99999f) {
        // Corrects the linear weights for the angle between the inputs. At c = 0 and t = 0.5, f is
        // about -0.414, so wa and wb are both about 0.707 and n is 1. At t = 0 and t = 1 the
        // weights are 1, 0 and 0, 1.
        const Float f = t * (2.0f - qnInvertSqrt(1.0f + c) * 2.828427f);
        const Float u = 1.0f - t;
        const Float wa = (1.0f - f) * u;
        const Float wb = t - f * u;
        // For unit inputs the sum under the root is the squared length of the blend, so n brings
        // the result back to unit length.
        const Float n = qnInvertSqrt(wa * wa + wb * wb + 2.0f * wa * wb * c);
        w1 = wa * n;
        w2 = sign * wb * n;
    } else {
        // The inputs nearly coincide here, so plain linear weights are used and the result is not
        // normalized.
        w1 = 1.0f - t;
        w2 = sign * t;
    }
    *dst = {w1 * a.x + w2 * b.x, w1 * a.y + w2 * b.y, w1 * a.z + w2 * b.z, w1 * a.w + w2 * b.w};
}

// Unlike qnSlerpQuaternion it never flips a sign, so inputs with a negative dot product are
// blended the long way round.
void qnSlerpNoInvQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* q2, Float t)
{
    const QNS_QUATERNION a = *q1, b = *q2;
    const Float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Float w1, w2;
    // The bounds keep st at about 0.199 or more, so the divisions stay well behaved. At d = 0 and
    // t = 0.5 both weights are about 0.707.
    if (d >= -0.98f && d <= 0.98f) {
        const Angle32 th = qnTruncToS32(Float(std::acos(double(d))) * QN_RAD_TO_ANGLE);
        const Float st = qnSin(th);
        w1 = qnSin(qnTruncToS32((1.0f - t) * Float(th))) / st;
        w2 = qnSin(qnTruncToS32(t * Float(th))) / st;
    } else {
        w1 = 1.0f - t;
        w2 = t;
    }
    *dst = {w1 * a.x + w2 * b.x, w1 * a.y + w2 * b.y, w1 * a.z + w2 * b.z, w1 * a.w + w2 * b.w};
}

void qnSquadQuaternion(QNS_QUATERNION* dst, const QNS_QUATERNION* q1, const QNS_QUATERNION* qa,
                       const QNS_QUATERNION* qb, const QNS_QUATERNION* q2, Float t)
{
    QNS_QUATERNION s1, s2;
    qnSlerpQuaternion(&s1, q1, q2, t);
    qnSlerpQuaternion(&s2, qa, qb, t);
    // The blend factor is 0 at both ends and 0.5 at t = 0.5, so the curve meets the rotations q1
    // and q2 while qa and qb only bend it between them.
    qnSlerpQuaternion(dst, &s1, &s2, 2.0f * t * (1.0f - t));
}

void qnMakeRotateAxisQuaternion(QNS_QUATERNION* dst, Float vx, Float vy, Float vz, Angle32 ang)
{
    QNS_VECTOR v = {vx, vy, vz};
    qnNormalizeVector(&v, &v);
    Float s, c;
    // A half turn of 0x8000 is halved to 0x4000, giving s = 1 and c = 0, so the result is the axis
    // itself with w = 0.
    qnSinCos(ang >> 1, &s, &c);
    *dst = {v.x * s, v.y * s, v.z * s, c};
}

// Expects a 3x3 part that is a pure rotation; scale is not removed. The translation is not read.
void qnMakeRotateMatrixQuaternion(QNS_QUATERNION* dst, const QNS_MATRIX* mtx)
{
    // e(r, c): row r, column c
    const auto e = [mtx](int r, int c) { return mtx->m[4 * c + r]; };
    const Float tr = e(0, 0) + e(1, 1) + e(2, 2);
    if (tr > 0.0f) {
        // The trace plus 1 is four times w squared, so s is first 2w and then becomes 1 / (4w).
        // The unit matrix has trace 3, giving s = 2 and w = 1.
        Float s = qnSqrt(tr + 1.0f);
        const Float w = s / 2.0f;
        s = 0.5f / s;
        *dst = {(e(2, 1) - e(1, 2)) * s, (e(0, 2) - e(2, 0)) * s, (e(1, 0) - e(0, 1)) * s, w};
        return;
    }
    static const int next[3] = {1, 2, 0};
    int i = 0;
    // Starting from the largest diagonal entry keeps the root, and the later division by it, away
    // from zero. A half turn about Y has the diagonal -1, 1, -1, so i = 1, s = 2 and q[1] = 1.
    if (e(1, 1) > e(0, 0)) i = 1;
    if (e(2, 2) > e(i, i)) i = 2;
    const int j = next[i];
    const int k = next[j];
    Float s = qnSqrt(e(i, i) - (e(j, j) + e(k, k)) + 1.0f);
    Float q[3];
    q[i] = s / 2.0f;
    if (s != 0.0f) s = 0.5f / s;
    const Float w = (e(k, j) - e(j, k)) * s;
    q[j] = (e(i, j) + e(j, i)) * s;
    q[k] = (e(i, k) + e(k, i)) * s;
    *dst = {q[0], q[1], q[2], w};
}

namespace {

// The half-angle sine and cosine of an angle; 0 needs no call.
inline void qnHalfSinCos(Angle32 a, Float* s, Float* c)
{
    if (a == 0) {
        *s = 0.0f;
        *c = 1.0f;
        return;
    }
    // A full turn of 0x10000 becomes 0x8000 and gives c = -1: the same rotation as the unit
    // quaternion, with opposite sign.
    qnSinCos(a >> 1, s, c);
}

// q times an axis quaternion (s, c) about X, Y or Z: the Hamilton product
// with the zero terms left out, which are exact in every case.
inline void MulX(QNS_QUATERNION* q, Float s, Float c)
{
    const QNS_QUATERNION a = *q;
    *q = {a.w * s + a.x * c, a.y * c + a.z * s, -a.y * s + a.z * c, a.w * c - a.x * s};
}
inline void MulY(QNS_QUATERNION* q, Float s, Float c)
{
    const QNS_QUATERNION a = *q;
    *q = {a.x * c - a.z * s, a.w * s + a.y * c, a.x * s + a.z * c, a.w * c - a.y * s};
}
inline void MulZ(QNS_QUATERNION* q, Float s, Float c)
{
    const QNS_QUATERNION a = *q;
    *q = {a.x * c + a.y * s, -a.x * s + a.y * c, a.w * s + a.z * c, a.w * c - a.z * s};
}

}  // namespace

// XYZ = qz * qy * qx, XZY = qy * qz * qx, ZXY = qy * qx * qz.
void qnMakeRotateXYZQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    qnHalfSinCos(rx, &sx, &cx);
    qnHalfSinCos(ry, &sy, &cy);
    qnHalfSinCos(rz, &sz, &cz);
    // The Z factor is written out directly, then Y and X are multiplied on the right, so X acts
    // first, as in qnMakeRotateXYZMatrix.
    QNS_QUATERNION q = {0, 0, sz, cz};
    MulY(&q, sy, cy);
    MulX(&q, sx, cx);
    *dst = q;
}

void qnMakeRotateXZYQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    qnHalfSinCos(rx, &sx, &cx);
    qnHalfSinCos(ry, &sy, &cy);
    qnHalfSinCos(rz, &sz, &cz);
    // Starts from the Y factor; X is multiplied in last and so acts first on a vector.
    QNS_QUATERNION q = {0, sy, 0, cy};
    MulZ(&q, sz, cz);
    MulX(&q, sx, cx);
    *dst = q;
}

void qnMakeRotateZXYQuaternion(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz)
{
    Float sx, cx, sy, cy, sz, cz;
    qnHalfSinCos(rx, &sx, &cx);
    qnHalfSinCos(ry, &sy, &cy);
    qnHalfSinCos(rz, &sz, &cz);
    QNS_QUATERNION q = {0, sy, 0, cy};
    // X must come before Z here; exchanging these two calls would give the XZY order.
    MulX(&q, sx, cx);
    MulZ(&q, sz, cz);
    *dst = q;
}
