// Vector functions of the framework. They work on x, y and z and leave w as
// it was, except PxVectorCopy (all four) and PxVectorUnit when it copies.
// The destination may be a source everywhere but PxVectorOuterProduct.
#pragma once
#include "PxMathTypes.h"

#include <cmath>

inline PxFloat32 PxVectorInnerProduct(const PxVector& in1, const PxVector& in2)
{
    return in1.x * in2.x + in1.y * in2.y + in1.z * in2.z;
}

// out = in1 x in2, right-handed. Written component by component while the
// sources are still read, so out must be neither source.
inline void PxVectorOuterProduct(PxVector& out, const PxVector& in1, const PxVector& in2)
{
    out.x = in1.y * in2.z - in1.z * in2.y;
    out.y = in1.z * in2.x - in1.x * in2.z;
    out.z = in1.x * in2.y - in1.y * in2.x;
}

inline void PxVectorAdd(PxVector& out, const PxVector& in1, const PxVector& in2)
{
    out.x = in1.x + in2.x;
    out.y = in1.y + in2.y;
    out.z = in1.z + in2.z;
}
inline void PxVectorAdd(PxVector& out, const PxVector& in1) { PxVectorAdd(out, out, in1); }

inline void PxVectorSub(PxVector& out, const PxVector& in1, const PxVector& in2)
{
    out.x = in1.x - in2.x;
    out.y = in1.y - in2.y;
    out.z = in1.z - in2.z;
}
inline void PxVectorSub(PxVector& out, const PxVector& in1) { PxVectorSub(out, out, in1); }

inline void PxVectorMul(PxVector& out, PxFloat32 c, const PxVector& in1)
{
    out.x = c * in1.x;
    out.y = c * in1.y;
    out.z = c * in1.z;
}
inline void PxVectorMul(PxVector& out, PxFloat32 c) { PxVectorMul(out, c, out); }

inline PxFloat32 PxVectorGetScalar(const PxVector& in)
{
    return std::sqrt(in.x * in.x + in.y * in.y + in.z * in.z);
}

inline void PxVectorCopy(PxVector& out, const PxVector& in) { out = in; }

// out = in / |in|. A squared length of exactly 0 or exactly 1 is not
// rescaled: out becomes a copy of in (all four floats).
inline void PxVectorUnit(PxVector& out, const PxVector& in)
{
    const PxFloat32 square = in.x * in.x + in.y * in.y + in.z * in.z;
    if (square == 0.0f || square == 1.0f) {
        out = in;
        return;
    }
    const PxFloat32 length = std::sqrt(square);
    out.x = in.x / length;
    out.y = in.y / length;
    out.z = in.z / length;
}
inline void PxVectorUnit(PxVector& out) { PxVectorUnit(out, out); }

// out = in1 (1 - t) + in2 t; t is not clamped.
inline void PxVectorInterpolate(PxVector& out, const PxVector& in1, const PxVector& in2, PxFloat32 t)
{
    const PxFloat32 u = 1.0f - t;
    out.x = in1.x * u + in2.x * t;
    out.y = in1.y * u + in2.y * t;
    out.z = in1.z * u + in2.z * t;
}
