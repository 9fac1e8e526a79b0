// Vector arithmetic of the math layer. Every function reads its sources
// before it writes, so a destination may be a source.
#include "ZtMath.h"

#include <cmath>

// Computes with the x, y and z of vectors. Where a source may be null, dst stands in for it: sum,
// difference and cross product then take dst as left operand and in1 as right, so ZtSubVector(d,
// a, nullptr) leaves d - a. Scaling and normalising work on dst itself in that case.
void ZtAddVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2)
{
    const ZtVector& a = in2 ? *in1 : *dst;
    const ZtVector& b = in2 ? *in2 : *in1;
    dst->Set(a.x + b.x, a.y + b.y, a.z + b.z);
}

void ZtSubVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2)
{
    const ZtVector& a = in2 ? *in1 : *dst;
    const ZtVector& b = in2 ? *in2 : *in1;
    dst->Set(a.x - b.x, a.y - b.y, a.z - b.z);
}

void ZtMulVector(ZtVector* dst, ZtFloat32 c, const ZtVector* in1)
{
    const ZtVector& a = in1 ? *in1 : *dst;
    dst->Set(c * a.x, c * a.y, c * a.z);
}

void ZtInterpolateVector(ZtVector* dst, const ZtVector* in1, const ZtVector* in2, ZtFloat32 rate)
{
    dst->Interpolate(in1, in2, rate);
}

void ZtOuterProduct(ZtVector* dst, const ZtVector* in1, const ZtVector* in2)
{
    // The order decides the sign: in the short form, dst (1, 0, 0) and in1 (0, 1, 0) give (0, 0,
    // 1).
    const ZtVector a = in2 ? *in1 : *dst;
    const ZtVector b = in2 ? *in2 : *in1;
    dst->Set(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

ZtFloat32 ZtInnerProduct(const ZtVector* in1, const ZtVector* in2) { return in1->Dot(in2); }

ZtFloat32 ZtGetVectorScalar(const ZtVector* in) { return in->Length(); }
ZtFloat32 ZtDistancePoint(const ZtVector* in) { return in->Length(); }

void ZtNormalizeVector(ZtVector* dst, const ZtVector* in)
{
    const ZtVector& src = in ? *in : *dst;
    const ZtFloat32 square = src.x * src.x + src.y * src.y + src.z * src.z;
    // A zero vector has no direction and is copied as it is, which avoids dividing by zero; a
    // square of exactly 1 needs no root.
    if (square == 0.0f || square == 1.0f) {
        *dst = src;
        return;
    }
    const ZtFloat32 length = std::sqrt(square);
    dst->Set(src.x / length, src.y / length, src.z / length);
}

void ZtCopyVector(ZtVector* out, const ZtVector* in) { *out = *in; }

void ZtAngleToQuaternion(ZtVector* dst, const ZtVector* src)
{
    // The angles are radians and skip the angle units. The terms match HalfAngles::XYZ(), but w is
    // not computed.
    const ZtFloat32 hx = src->x * 0.5f, hy = src->y * 0.5f, hz = src->z * 0.5f;
    const ZtFloat32 sx = std::sin(hx), cx = std::cos(hx);
    const ZtFloat32 sy = std::sin(hy), cy = std::cos(hy);
    const ZtFloat32 sz = std::sin(hz), cz = std::cos(hz);
    dst->Set(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz);
}
