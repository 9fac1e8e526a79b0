// Quaternion functions of the framework: construction, product, slerp and
// the conversions to and from rotation matrices and Euler angles.
#include "PxQuaternion.h"

#include "PxMath.h"
#include "PxMatrix.h"

#include <cmath>

namespace {

// Euler angles of the 3x3 part of m with axis indices i, j, k (0, 1, 2 for
// M = Rz Ry Rx), in radians; out = (a, b, c) about axes i, j, k. A cos of the
// middle angle below 2^-19 is gimbal lock: the last angle is then 0.
void MatrixToEuler(double out[3], const PxMatrix& m, int i, int j, int k)
{
    // With M = Rz Ry Rx and axes 0, 1, 2, the elements m[0] and m[1] are cos(y)cos(z) and
    // cos(y)sin(z), so their root is |cos(y)|. It is never negative, which keeps the middle angle
    // within a quarter turn either way.
    const PxFloat32 cy = std::sqrt(m.m[5 * i] * m.m[5 * i] + m.m[4 * i + j] * m.m[4 * i + j]);
    if (cy > 1.9073486e-6f) {
        out[0] = std::atan2(static_cast<double>(m.m[4 * j + k]), static_cast<double>(m.m[5 * k]));
        out[1] = std::atan2(static_cast<double>(-m.m[4 * i + k]), static_cast<double>(cy));
        out[2] = std::atan2(static_cast<double>(m.m[4 * i + j]), static_cast<double>(m.m[5 * i]));
    } else {
        // In gimbal lock the two outer axes coincide and just the sum or difference of their
        // angles can be told. The first angle takes all of it, so the zero last angle still gives
        // the same matrix.
        out[0] = std::atan2(static_cast<double>(-m.m[4 * k + j]), static_cast<double>(m.m[5 * j]));
        out[1] = std::atan2(static_cast<double>(-m.m[4 * i + k]), static_cast<double>(cy));
        out[2] = 0.0;
    }
}

PxAngle RadianToAngle(double radians) { return PxRadAng(static_cast<PxFloat32>(radians)); }

}  // namespace

void PxQuaternionCreate(PxQuaternion& q, const PxVector& n, PxAngle angle)
{
    // The shift halves the angle in its integer units, so an odd angle drops half a unit.
    PxFloat32 s, c;
    PxMathSinCos(&s, &c, angle >> 1);
    const PxFloat32 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Dividing the sine by the length normalizes n in the same step: n = (0, 0, 2) with a half
    // turn gives s = 1, f = 0.5, so z = 1 and w = 0.
    const PxFloat32 f = s / length;
    q.x = n.x * f;
    q.y = n.y * f;
    q.z = n.z * f;
    q.w = c;
}

void PxQuaternionMul(PxQuaternion& dst, const PxQuaternion& q1, const PxQuaternion& q2)
{
    // The copies let dst be q1 or q2. They also swap the names, so the lines below read as the
    // plain product a x b.
    const PxQuaternion a = q2, b = q1;
    dst.w = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
    dst.x = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
    dst.y = a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z;
    dst.z = a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x;
}

void PxQuaternionNormalize(PxQuaternion& dst)
{
    const PxFloat32 n = dst.x * dst.x + dst.y * dst.y + dst.z * dst.z + dst.w * dst.w;
    // The test guards the division below. Components whose squares underflow, such as 1e-30, also
    // sum to 0 here and come out as the zero quaternion.
    if (n == 0.0f) {
        dst = PxQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const PxFloat32 f = 1.0f / std::sqrt(n);
    dst.x *= f;
    dst.y *= f;
    dst.z *= f;
    dst.w *= f;
}

void PxQuaternionSlerp(PxQuaternion& result, const PxQuaternion& q2, const PxQuaternion& q1, PxFloat32 rate)
{
    // The dot product of two unit quaternions is the cosine of half the rotation between them. As
    // q and -q are the same rotation, a negative value means that the negated q2 is nearer, and
    // sign carries that to its weight.
    PxFloat32 cosom = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
    PxFloat32 sign = 1.0f;
    if (cosom < 0.0f) {
        cosom = -cosom;
        sign = -1.0f;
    }
    PxFloat32 w1, w2;
    if (cosom >= 0.99999f) {
        // Nearly the same rotation: the sine ratio would divide by ~0.
        w1 = 1.0f - rate;
        // Both weights sum to 1. A dot product that rounding lifts above 1 also lands here, so
        // acos stays in its domain. The result is not rescaled: at the threshold the midpoint's
        // length is still about 0.9999975.
        w2 = rate;
    } else {
        const PxFloat32 omega = std::acos(cosom);
        const PxFloat32 sinom = std::sin(omega);
        // The weights keep the result at unit length: for omega = 60 degrees and rate 0.5 both are
        // sin 30 / sin 60, about 0.577.
        w1 = std::sin((1.0f - rate) * omega) / sinom;
        w2 = std::sin(rate * omega) / sinom;
    }
    w2 *= sign;
    const PxQuaternion a = q1, b = q2;
    result.x = w1 * a.x + w2 * b.x;
    result.y = w1 * a.y + w2 * b.y;
    result.z = w1 * a.z + w2 * b.z;
    result.w = w1 * a.w + w2 * b.w;
}

void PxQuaternionSlerp(PxQuaternion& result, const PxQuaternion& q1, PxFloat32 rate)
{
    // The old value goes in the place of q2, the rate 1 end, so a rate of 1 keeps the rotation of
    // result and 0 replaces it by q1.
    const PxQuaternion previous = result;
    PxQuaternionSlerp(result, previous, q1, rate);
}

void PxQuaternionMatrixToQuaternion(PxQuaternion& dst, const PxMatrix& m44)
{
    const PxFloat32* m = m44.m;
    const PxFloat32 trace = m[0] + m[5] + m[10];
    if (trace > 0.0f) {
        // For a rotation matrix trace + 1 is 4ww, so s is 2|w| and f is 1 / (4|w|). The
        // differences of mirrored elements are 4wx, 4wy and 4wz.
        const PxFloat32 s = std::sqrt(trace + 1.0f);
        const PxFloat32 f = 0.5f / s;
        dst.w = s * 0.5f;
        dst.x = (m[6] - m[9]) * f;
        dst.y = (m[8] - m[2]) * f;
        dst.z = (m[1] - m[4]) * f;
    } else if (m[0] >= m[5] && m[0] >= m[10]) {
        // With w small, the largest diagonal element picks the largest of x, y and z, which keeps
        // the divisor s at 1 or more. A half turn about X has the diagonal 1, -1, -1: s = 2, x = 1
        // and the rest 0.
        const PxFloat32 s = std::sqrt(m[0] - m[5] - m[10] + 1.0f);
        const PxFloat32 f = 0.5f / s;
        dst.x = s * 0.5f;
        dst.y = (m[1] + m[4]) * f;
        dst.z = (m[2] + m[8]) * f;
        dst.w = (m[6] - m[9]) * f;
    } else if (m[5] >= m[10]) {
        const PxFloat32 s = std::sqrt(m[5] - m[0] - m[10] + 1.0f);
        const PxFloat32 f = 0.5f / s;
        dst.y = s * 0.5f;
        dst.x = (m[1] + m[4]) * f;
        dst.z = (m[6] + m[9]) * f;
        dst.w = (m[8] - m[2]) * f;
    } else {
        const PxFloat32 s = std::sqrt(m[10] - m[0] - m[5] + 1.0f);
        const PxFloat32 f = 0.5f / s;
        dst.z = s * 0.5f;
        dst.x = (m[2] + m[8]) * f;
        dst.y = (m[6] + m[9]) * f;
        dst.w = (m[1] - m[4]) * f;
    }
}

void PxQuaternionQuaternionToMatrix(PxMatrix& dst, const PxQuaternion& q)
{
    const PxFloat32 x = q.x, y = q.y, z = q.z, w = q.w;
    // This form does not assume unit length: a longer q scales the 3x3 part by its squared length,
    // so (0, 0, 0, 2) gives a diagonal of 4.
    dst.m[0] = w * w + x * x - y * y - z * z;
    dst.m[1] = 2.0f * (x * y + w * z);
    dst.m[2] = 2.0f * (x * z - w * y);
    dst.m[3] = 0.0f;
    dst.m[4] = 2.0f * (x * y - w * z);
    dst.m[5] = w * w - x * x + y * y - z * z;
    dst.m[6] = 2.0f * (y * z + w * x);
    dst.m[7] = 0.0f;
    dst.m[8] = 2.0f * (x * z + w * y);
    dst.m[9] = 2.0f * (y * z - w * x);
    dst.m[10] = w * w - x * x - y * y + z * z;
    dst.m[11] = 0.0f;
    dst.m[12] = dst.m[13] = dst.m[14] = 0.0f;
    dst.m[15] = 1.0f;
}

void PxQuaternionAngleToQuaternionXYZ(PxQuaternion& dst, const PxRotation& rot)
{
    PxFloat32 sx, cx, sy, cy, sz, cz;
    PxMathSinCos(&sx, &cx, rot.x >> 1);
    PxMathSinCos(&sy, &cy, rot.y >> 1);
    PxMathSinCos(&sz, &cz, rot.z >> 1);
    // The product of the three half-angle quaternions, Z x Y x X, multiplied out. With only rot.x
    // set it reduces to (sx, 0, 0, cx). rot.w is not read.
    dst.w = cx * cy * cz + sx * sy * sz;
    dst.x = sx * cy * cz - cx * sy * sz;
    dst.y = cx * sy * cz + sx * cy * sz;
    dst.z = cx * cy * sz - sx * sy * cz;
}

void PxQuaternionQuaternionToAngleXYZ(PxRotation& dst, const PxQuaternion& qua)
{
    PxMatrix m;
    PxQuaternionQuaternionToMatrix(m, qua);
    double e[3];
    // The angles need not equal those qua was built from: y comes back within a quarter turn, and
    // x and z adjust to give the same rotation.
    MatrixToEuler(e, m, 0, 1, 2);
    dst.x = RadianToAngle(e[0]);
    dst.y = RadianToAngle(e[1]);
    dst.z = RadianToAngle(e[2]);
    dst.w = 0;
}

void PxQuaternionQuaternionToAngleZXY(PxRotation& dst, const PxQuaternion& qua)
{
    PxMatrix m;
    PxQuaternionQuaternionToMatrix(m, qua);
    double e[3];
    // Axes (2, 0, 1): the angles come out as (z, x, y).
    MatrixToEuler(e, m, 2, 0, 1);
    // Here x is the middle angle, so it is the one held within a quarter turn, and y is the one
    // set to 0 in gimbal lock.
    dst.x = RadianToAngle(e[1]);
    dst.y = RadianToAngle(e[2]);
    dst.z = RadianToAngle(e[0]);
    dst.w = 0;
}
