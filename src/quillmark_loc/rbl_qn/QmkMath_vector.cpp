// Vector, quaternion and Euler-angle functions of the runtime, with the
// collision, fog and memory utilities.
#include "QmkMath.h"
#include "Draw/qnFog.h"

#include <cmath>

// ---- [vectors] ----------------------------------------------------------------------
void QmkVectorOuterProduct(QmVector* dst, const QmVector* a, const QmVector* b)
{
    // A null b means dst x a, in place. Both operands are copied because dst may be one of them,
    // and its x is overwritten before the y and z terms read it. The w of dst is left as it was.
    const QmVector l = b ? *a : *dst;
    const QmVector r = b ? *b : *a;
    dst->x = l.y * r.z - l.z * r.y;
    dst->y = l.z * r.x - l.x * r.z;
    dst->z = l.x * r.y - l.y * r.x;
}

QmFloat32 QmkVectorInnerProduct(const QmVector* a, const QmVector* b)
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

void QmkVectorNormalize(QmVector* dst, const QmVector* in)
{
    // A null input normalises dst in place. Writing over the input works because the length is
    // taken first and each component then reads only itself.
    if (!in) in = dst;
    const QmFloat32 s = in->x * in->x + in->y * in->y + in->z * in->z;
    // A squared length of 0 would divide by zero and one of 1 needs no division, so both fall
    // through to a plain copy. A zero vector therefore stays zero.
    if (s != 0.0f && s != 1.0f) {
        const QmFloat32 l = std::sqrt(s);
        dst->x = in->x / l;
        dst->y = in->y / l;
        dst->z = in->z / l;
    } else if (dst != in) {
        *dst = *in;
    }
}

void QmkVectorUnit(QmVector* dst, const QmVector* in) { QmkVectorNormalize(dst, in); }
void QmkVectorCopy(QmVector* out, const QmVector* in) { *out = *in; }
QmFloat32 QmkVectorGetScalar(const QmVector* v) { return std::sqrt(QmkVectorInnerProduct(v, v)); }

void QmkVectorAdd(QmVector* dst, const QmVector* a, const QmVector* b)
{
    // With b null this is dst + a. References are enough here, unlike in the outer product, since
    // all three sums are evaluated before Set writes dst.
    const QmVector& l = b ? *a : *dst;
    const QmVector& r = b ? *b : *a;
    dst->Set(l.x + r.x, l.y + r.y, l.z + r.z);
}

void QmkVectorSub(QmVector* dst, const QmVector* a, const QmVector* b)
{
    // With b null this is dst - a, so dst is the left operand: dst (5,0,0) and a (2,0,0) leave
    // (3,0,0).
    const QmVector& l = b ? *a : *dst;
    const QmVector& r = b ? *b : *a;
    dst->Set(l.x - r.x, l.y - r.y, l.z - r.z);
}

void QmkVectorMul(QmVector* dst, QmFloat32 c, const QmVector* v)
{
    const QmVector& s = v ? *v : *dst;
    dst->Set(c * s.x, c * s.y, c * s.z);
}

void QmkVectorInterpolate(QmVector* dst, const QmVector* a, const QmVector* b, QmFloat32 t)
{
    // The weights add up to 1, so t = 0 gives a and t = 1 gives b. t is not clamped, and values
    // outside 0..1 extrapolate along the line.
    const QmFloat32 s = 1.0f - t;
    dst->Set(s * a->x + t * b->x, s * a->y + t * b->y, s * a->z + t * b->z);
}

void QmkPointToVector(QmVector* out, const QmVector* p0, const QmVector* p1)
{
    // The result is p0 - p1, pointing from p1 to p0. A w of 0 marks it as a direction, which a
    // translation does not move.
    out->Set(p0->x - p1->x, p0->y - p1->y, p0->z - p1->z, 0.0f);
}

void QmkVectorToRotation(QmRotation* rot, QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    // Yaw is measured from +z towards +x: (0,0,1) gives 0 and (1,0,0) a quarter turn. Pitch is
    // negated, so a rising direction gives a negative x. A direction says nothing about roll,
    // hence z = 0.
    rot->y = QmkArcTan2(x, z);
    rot->x = -QmkArcTan2(y, std::sqrt(x * x + z * z));
    rot->z = 0;
}

void QmkVectorToRotation(QmRotation* rot, const QmVector* pos0, const QmVector* pos1)
{
    // The rotation faces from pos0 towards pos1, the opposite operand order to QmkPointToVector.
    QmkVectorToRotation(rot, pos1->x - pos0->x, pos1->y - pos0->y, pos1->z - pos0->z);
}

// ---- [quaternions] ------------------------------------------------------------------
void QmkQuaternionCreate(QmQuaternion* q, QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w)
{
    q->x = x;
    q->y = y;
    q->z = z;
    q->w = w;
}

void QmkQuaternionCreate(QmQuaternion* q, QmFloat32 nx, QmFloat32 ny, QmFloat32 nz, QmAngle ang)
{
    // A quaternion holds half the rotation angle. Dividing by the axis length lets callers pass an
    // axis that is not unit length, but it must not be zero.
    const QmFloat32 h = QmFloat32(ang) * QMK_ANGLE_TO_RAD / 2.0f;
    const QmFloat32 k = std::sin(h) / std::sqrt(nx * nx + ny * ny + nz * nz);
    QmkQuaternionCreate(q, nx * k, ny * k, nz * k, std::cos(h));
}

void QmkQuaternionCreate(QmQuaternion* q, const QmVector* axis, QmAngle ang)
{
    QmkQuaternionCreate(q, axis->x, axis->y, axis->z, ang);
}

void QmkQuaternionConjugate(QmQuaternion* q) { QmkQuaternionConjugate(q, q); }

void QmkQuaternionConjugate(QmQuaternion* dst, const QmQuaternion* src)
{
    // The components are passed by value, so they are all read before the first write and dst may
    // equal src. The one-argument overload relies on this.
    QmkQuaternionCreate(dst, -src->x, -src->y, -src->z, src->w);
}

void QmkQuaternionAdd(QmQuaternion* dst, const QmQuaternion* src) { QmkQuaternionAdd(dst, dst, src); }

void QmkQuaternionAdd(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b)
{
    QmkQuaternionCreate(dst, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

void QmkQuaternionSub(QmQuaternion* dst, const QmQuaternion* src) { QmkQuaternionSub(dst, dst, src); }

void QmkQuaternionSub(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b)
{
    QmkQuaternionCreate(dst, a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
}

void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* a, const QmQuaternion* b)
{
    // The copies let dst be either operand, as the in-place overload needs. The order matters: the
    // product is a times b, not b times a.
    const QmQuaternion l = *a, r = *b;
    dst->x = l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y;
    dst->y = l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z;
    dst->z = l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x;
    dst->w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
}

void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* src) { QmkQuaternionMul(dst, dst, src); }
void QmkQuaternionMul(QmQuaternion* dst, QmFloat32 s) { QmkQuaternionMul(dst, dst, s); }

void QmkQuaternionMul(QmQuaternion* dst, const QmQuaternion* src, QmFloat32 s)
{
    QmkQuaternionCreate(dst, src->x * s, src->y * s, src->z * s, src->w * s);
}

void QmkQuaternionQuaternionToMatrix(QmMatrix* m, const QmQuaternion* q)
{
    const QmFloat32 X = -q->x, Y = -q->y, Z = q->z, W = q->w;
    QmFloat32* e = m->m;
    // The formulas take q as unit length, since nothing here divides by its norm. A sum or a
    // scaled quaternion has to be normalised first.
    e[0] = 1.0f - 2.0f * (Y * Y + Z * Z);
    e[1] = 2.0f * (X * Y - W * Z);
    e[2] = 2.0f * (X * Z + W * Y);
    e[4] = 2.0f * (X * Y + W * Z);
    e[5] = 1.0f - 2.0f * (X * X + Z * Z);
    e[6] = 2.0f * (Y * Z - W * X);
    e[8] = 2.0f * (X * Z - W * Y);
    e[9] = 2.0f * (Y * Z + W * X);
    e[10] = 1.0f - 2.0f * (X * X + Y * Y);
    e[3] = e[7] = e[11] = e[12] = e[13] = e[14] = 0.0f;
    e[15] = 1.0f;
}

void QmkQuaternionAngleToQuaternionXYZ(QmQuaternion* q, QmAngle x, QmAngle y, QmAngle z)
{
    QmFloat32 sx, cx, sy, cy, sz, cz;
    // The half angles come from a shift, which drops the lowest bit: 0x4001 becomes 0x2000. The
    // terms below are the expanded product qz * qy * qx.
    QmkSinCos(&sx, &cx, x >> 1);
    QmkSinCos(&sy, &cy, y >> 1);
    QmkSinCos(&sz, &cz, z >> 1);
    q->w = cx * cy * cz + sx * sy * sz;
    q->x = sx * cy * cz - cx * sy * sz;
    q->y = cx * sy * cz + sx * cy * sz;
    q->z = cx * cy * sz - sx * sy * cz;
}

void QmkRotationToQuaternionXYZ(QmQuaternion* q, const QmRotation* rot)
{
    QmkQuaternionAngleToQuaternionXYZ(q, rot->x, rot->y, rot->z);
}

void QmkQuaternionQuaternionToAngleXYZ(QmRotation* rot, const QmQuaternion* q)
{
    QmMatrix m;
    QmkQuaternionQuaternionToMatrix(&m, q);
    QmVector v;
    QmkMatrix2XYZEular(&v, &m);
    rot->x = QmkRadianToAngle(v.x);
    rot->y = QmkRadianToAngle(v.y);
    rot->z = QmkRadianToAngle(v.z);
    rot->w = 0;
}

QmAngle QmkMatrix2Euler(QmVector* dst, const QmMatrix* m, const QmkMatrix2EulerFlg* flg)
{
    const QmSint32 i = flg->i, j = flg->j, k = flg->k;
    // The indices address matrix cells, so a value outside 0..2 would read the wrong element or
    // leave the array. Such a request answers zero angles.
    if (i < 0 || i > 2 || j < 0 || j > 2 || k < 0 || k > 2) {
        dst->Set(0, 0, 0);
        return 0;
    }
    const QmFloat32* M = m->m;
    // 5 * i is a diagonal cell and 4 * i + j is row i, column j. For a rotation matrix, c is the
    // size of the cosine of the middle angle.
    const QmFloat32 c = std::sqrt(M[5 * i] * M[5 * i] + M[4 * i + j] * M[4 * i + j]);
    QmAngle x, y, z;
    if (c > 0.0016f) {
        x = QmkArcTan2(M[4 * j + k], M[5 * k]);
        y = QmkArcTan2(-M[4 * i + k], c);
        z = QmkArcTan2(M[4 * i + j], M[5 * i]);
    } else {
        // Near a middle angle of a quarter turn, within about 0.09 degrees, the first and third
        // axes line up and only their combined turn is defined. z is fixed at 0 and x carries all
        // of it.
        x = QmkArcTan2(-M[4 * k + j], M[5 * j]);
        y = QmkArcTan2(-M[4 * i + k], c);
        z = 0;
    }
    // The vector receives radians, already rounded to whole angle units by the QmAngle steps
    // above. The return value is the third angle in angle units.
    dst->Set(QmFloat32(x) * QMK_ANGLE_TO_RAD, QmFloat32(y) * QMK_ANGLE_TO_RAD, QmFloat32(z) * QMK_ANGLE_TO_RAD);
    return z;
}

QmAngle QmkMatrix2XYZEular(QmVector* dst, const QmMatrix* m)
{
    const QmkMatrix2EulerFlg xyz = {0, 1, 2, 0};
    return QmkMatrix2Euler(dst, m, &xyz);
}

// ---- [utilities] --------------------------------------------------------------------
QmFloat32 QmkCollisionDistanceP2P(const QmVector* p1, const QmVector* p2)
{
    const QmFloat32 dx = p1->x - p2->x, dy = p1->y - p2->y, dz = p1->z - p2->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void QmkCollisionGetPlaneNormal2(QmVector* v, const QmVector* p0, const QmVector* p1, const QmVector* p2)
{
    QmVector a, b;
    // Both edges start at p0, and their cross product is not normalised: its length is twice the
    // triangle's area, and zero for points on one line. (0,0,0), (1,0,0), (0,1,0) gives (0,0,1);
    // swapping p1 and p2 flips the sign.
    QmkPointToVector(&a, p1, p0);
    QmkPointToVector(&b, p2, p0);
    QmkVectorOuterProduct(v, &a, &b);
}

void QmkFogSetSwitch(QmUint32 flag) { qnPutFogSwitchGL(flag ? QNE_TRUE : QNE_FALSE); }
void QmkFogSetColor(const QmColorReal* color) { qnSetFogColor(color->_r, color->_g, color->_b); }
// The signs are dropped, so view-space depths, negative in front of the camera, work as well as
// distances: -10 and 10 both set 10.
void QmkFogSetRange(QmFloat32 znear, QmFloat32 zfar) { qnSetFogLinearGL(std::fabs(znear), std::fabs(zfar)); }
