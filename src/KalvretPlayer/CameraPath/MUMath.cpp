// Level maths: vectors, quaternions and row-vector matrices in single
// precision. Built without contraction so every step rounds on its own.
#include "MUMath.h"

#include <cmath>
#include <cstring>

// Supplies the vector, quaternion and matrix arithmetic for the level runtime, without shared
// state. Functions that take an out pointer also return it, so calls can be nested, as the yaw,
// pitch and roll product does. Order differs between the two kinds of rotation: with row vectors a
// x b applies a first, while in this quaternion product q turns the vector before p does.
MUQUATER operator*(const MUQUATER& p, const MUQUATER& q)
{
    return MUQUATER(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                    p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
                    p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w,
                    p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

MUMATRIX& MUMATRIX::operator*=(const MUMATRIX& b)
{
    // b goes on the right, so it acts after what this matrix already does.
    MUMATRIXMultiply(this, *this, b);
    return *this;
}

float MUVECTORDot(const MUVECTOR& a, const MUVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float MUVECTORLengthSq(const MUVECTOR& v) { return MUVECTORDot(v, v); }
float MUVECTORLength(const MUVECTOR& v) { return std::sqrt(MUVECTORLengthSq(v)); }

MUVECTOR* MUVECTORCross(MUVECTOR* out, const MUVECTOR& a, const MUVECTOR& b)
{
    *out = MUVECTOR(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    return out;
}

MUVECTOR* MUVECTORSubtract(MUVECTOR* out, const MUVECTOR& a, const MUVECTOR& b)
{
    *out = a - b;
    return out;
}

MUVECTOR* MUVECTORNormalize(MUVECTOR* out, const MUVECTOR& v)
{
    // A vector whose squared length passes the float range is scaled down
    // by a power of two first (exact); one that is no number becomes zero.
    MUVECTOR w = v;
    float sq = MUVECTORLengthSq(w);
    // A component of 1e20 squares to 1e40, past the float range; scaled by 2^-100 it squares to
    // about 6e-21 and the direction survives. The finite checks keep a truly infinite component
    // out of this branch, so it ends as the zero vector.
    if (sq == INFINITY && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
        w = v * 0x1p-100f;
        sq = MUVECTORLengthSq(w);
    }
    *out = sq > 0.0f && std::isfinite(sq) ? w * _sqrtinv(sq) : MUVECTOR(0.0f, 0.0f, 0.0f);
    return out;
}

// Needs a > 0, which MUVECTORNormalize checks first; for 0 the loop stops at once and returns 1.
float _sqrtinv(float a)
{
    // Start from 2^(-e/2) with a = m * 2^e, 0.5 <= m < 1, then cubic Taylor
    // steps of (1 - r)^(-1/2) while the residual keeps shrinking.
    int e = 0;
    std::frexp(a, &e);
    // The shift rounds down, so the start is not above the true root and the first residual lies
    // between 0 and 0.75. For a = 4, e is 3 and x starts at 0.25; one step gives about 0.429 on
    // the way to 0.5.
    float x = std::ldexp(1.0f, (-e) >> 1);
    float g = 1.0f;
    for (int rounds = 0; rounds < 64; ++rounds) {
        const float r = 1.0f - a * x * x;
        // Once rounding stops the residual from shrinking, further steps gain nothing. The negated
        // test also ends the loop on a NaN.
        if (!(std::fabs(g) > std::fabs(r))) break;
        x = x + x * (r * (r * (5.0f * r + 6.0f) + 8.0f) / 16.0f);
        g = r;
    }
    return x;
}

MUMATRIX* MUMATRIXIdentity(MUMATRIX* out)
{
    memset(out->m, 0, sizeof out->m);
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
    return out;
}

MUMATRIX* MUMATRIXMultiply(MUMATRIX* out, const MUMATRIX& a, const MUMATRIX& b)
{
    // Writing straight into out would overwrite elements still to be read when out is a or b.
    MUMATRIX t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            t(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        }
    }
    *out = t;
    return out;
}

namespace {

MUMATRIX* SetRows(MUMATRIX* out, const float (&v)[16])
{
    memcpy(out->m, v, sizeof out->m);
    return out;
}

}  // namespace

// A quarter turn takes +Y to +Z; the Y version takes +Z to +X and the Z version +X to +Y.
MUMATRIX* MUMATRIXRotationX(MUMATRIX* out, float rad)
{
    const float c = std::cos(rad), s = std::sin(rad);
    return SetRows(out, {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
}

MUMATRIX* MUMATRIXRotationY(MUMATRIX* out, float rad)
{
    const float c = std::cos(rad), s = std::sin(rad);
    return SetRows(out, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

MUMATRIX* MUMATRIXRotationZ(MUMATRIX* out, float rad)
{
    const float c = std::cos(rad), s = std::sin(rad);
    return SetRows(out, {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

MUMATRIX* MUMATRIXRotationYawPitchRoll(MUMATRIX* out, float yaw, float pitch, float roll)
{
    MUMATRIX r;
    // Each factor is multiplied in before r is reused. A row vector is turned by yaw first, then
    // pitch, then roll.
    MUMATRIXIdentity(out);
    *out *= *MUMATRIXRotationY(&r, yaw);
    *out *= *MUMATRIXRotationX(&r, pitch);
    *out *= *MUMATRIXRotationZ(&r, roll);
    return out;
}

MUMATRIX* MUMATRIXLookAtLH(MUMATRIX* out, const MUVECTOR& eye, const MUVECTOR& at, const MUVECTOR& up)
{
    MUVECTOR z, x, y;
    MUVECTORNormalize(&z, at - eye);
    MUVECTORCross(&x, up, z);
    // up need not be perpendicular to z, so x has to be normalised; y is then of unit length
    // already. If up is parallel to z, x becomes zero and the view collapses.
    MUVECTORNormalize(&x, x);
    MUVECTORCross(&y, z, x);
    // The axes stand in the columns and the last row brings the eye to the origin. With the eye at
    // (0, 0, -5) looking at the origin, the origin lands at depth 5.
    return SetRows(out, {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0,
                         -MUVECTORDot(x, eye), -MUVECTORDot(y, eye), -MUVECTORDot(z, eye), 1});
}

MUMATRIX* MUMATRIXPerspectiveFovLH(MUMATRIX* out, float fovY, float aspect, float zn, float zf)
{
    // Depth runs from 0 at zn to 1 at zf after the division by w, which is the view z. For zn = 1
    // and zf = 101 the terms are 1.01 and -1.01, so z = 101 gives 101 / 101 = 1. zn and zf must
    // differ.
    const float h = 1.0f / std::tan(fovY / 2.0f);
    memset(out->m, 0, sizeof out->m);
    (*out)(0, 0) = h / aspect;
    (*out)(1, 1) = h;
    (*out)(2, 2) = zf / (zf - zn);
    (*out)(2, 3) = 1.0f;
    (*out)(3, 2) = -zn * zf / (zf - zn);
    return out;
}

// Used with row vectors this turns the opposite way to RotateVec3_FromQuaternion: for a quarter
// turn about Z, +X goes to -Y here and to +Y there.
MUMATRIX* MUMATRIXRotationQuaternion(MUMATRIX* out, const MUQUATER& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return SetRows(out, {1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w, 0,
                         2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w, 0,
                         2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y, 0,
                         0, 0, 0, 1});
}

MUQUATER* MUQUATERRotationAxis(MUQUATER* out, const MUVECTOR& axis, float rad)
{
    MUVECTOR n;
    MUVECTORNormalize(&n, axis);
    const float s = std::sin(rad / 2.0f);
    *out = MUQUATER(n.x * s, n.y * s, n.z * s, std::cos(rad / 2.0f));
    return out;
}

MUQUATER* MUQUATERRotationNormalize(MUQUATER* out, const MUQUATER& q)
{
    // q must not be zero, since the length is a divisor.
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    *out = MUQUATER(q.x / len, q.y / len, q.z / len, q.w / len);
    return out;
}

MUQUATER* MUQUATERRotationMatrix(MUQUATER* out, const MUMATRIX& m)
{
    // For a rotation matrix these are the squares of the components, and the mixed terms below are
    // their products. The four squares sum to 1, so the largest is at least 0.25 and the divisor v
    // at least 0.5.
    const float xx = (1 + m(0, 0) - m(1, 1) - m(2, 2)) / 4;
    const float yy = (1 - m(0, 0) + m(1, 1) - m(2, 2)) / 4;
    const float zz = (1 - m(0, 0) - m(1, 1) + m(2, 2)) / 4;
    const float ww = (1 + m(0, 0) + m(1, 1) + m(2, 2)) / 4;
    const float xy = (m(0, 1) + m(1, 0)) / 4;
    const float xz = (m(2, 0) + m(0, 2)) / 4;
    const float yz = (m(1, 2) + m(2, 1)) / 4;
    const float xw = (m(1, 2) - m(2, 1)) / 4;
    const float yw = (m(2, 0) - m(0, 2)) / 4;
    const float zw = (m(0, 1) - m(1, 0)) / 4;
    int pick = 0;
    float best = xx;
    if (yy > best) best = yy, pick = 1;
    if (zz > best) best = zz, pick = 2;
    if (ww > best) best = ww, pick = 3;
    const float v = std::sqrt(best);
    switch (pick) {
    case 0: *out = MUQUATER(v, xy / v, xz / v, xw / v); break;
    case 1: *out = MUQUATER(xy / v, v, yz / v, yw / v); break;
    case 2: *out = MUQUATER(xz / v, yz / v, v, zw / v); break;
    default: *out = MUQUATER(xw / v, yw / v, zw / v, v); break;
    }
    return out;
}

MUQUATER* MUQUATERSlerp(MUQUATER* out, const MUQUATER& q1, const MUQUATER& q2, float t)
{
    MUQUATER a = q1;
    float cosv = a.x * q2.x + a.y * q2.y + a.z * q2.z + a.w * q2.w;
    // q and -q are the same rotation; flipping one takes the shorter arc, so t = 0 may return -q1.
    if (cosv < 0.0f) {
        a = MUQUATER(-a.x, -a.y, -a.z, -a.w);
        cosv = -cosv;
    }
    float k1, k2;
    // For close rotations the sine nears 0 and rounding can lift cosv above 1, where acos fails,
    // so the weights are linear here. The result is slightly short, about 0.987 long halfway at
    // the limit.
    if (1.0f - cosv < 0.05f) {
        k1 = 1.0f - t;
        k2 = t;
    } else {
        const float theta = std::acos(cosv);
        const float s = std::sin(theta);
        k1 = std::sin((1.0f - t) * theta) / s;
        k2 = std::sin(t * theta) / s;
    }
    *out = MUQUATER(k1 * a.x + k2 * q2.x, k1 * a.y + k2 * q2.y, k1 * a.z + k2 * q2.z, k1 * a.w + k2 * q2.w);
    return out;
}

MUQUATER VecToVec_Quaternion(const MUVECTOR& a, const MUVECTOR& b)
{
    const MUVECTOR d = a - b;
    if (std::fabs(d.x) <= 0.001f && std::fabs(d.y) <= 0.001f && std::fabs(d.z) <= 0.001f) {
        return MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
    }
    MUVECTOR na, nb, c;
    MUVECTORNormalize(&na, a);
    MUVECTORNormalize(&nb, b);
    const float dot = MUVECTORDot(na, nb);
    // For nearly opposite directions the cross product and s approach 0, so a fixed half turn
    // about Y is returned; it takes the camera's +Z to -Z and keeps Y up.
    if (dot <= -0.99f) return MUQUATER(0.0f, 1.0f, 0.0f, 0.0f);
    MUVECTORCross(&c, na, nb);
    // s is twice the cosine of the half angle. From +Z to +X, dot is 0, s is 1.414 and the result
    // is (0, 0.707, 0, 0.707).
    const float s = std::sqrt(2.0f * (dot + 1.0f));
    return MUQUATER(c.x / s, c.y / s, c.z / s, s / 2.0f);
}

// Applies q without building a matrix, and needs a unit q. The quaternion from +Z to +X above
// gives uv = (0.707, 0, 0) and uuv = (0, 0, -0.5), so +Z becomes (1, 0, 0).
MUVECTOR RotateVec3_FromQuaternion(const MUQUATER& q, const MUVECTOR& v)
{
    const MUVECTOR u(q.x, q.y, q.z);
    MUVECTOR uv, uuv;
    MUVECTORCross(&uv, u, v);
    MUVECTORCross(&uuv, u, uv);
    return v + uv * (2.0f * q.w) + uuv * 2.0f;
}
