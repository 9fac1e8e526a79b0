// The math layer's value types: the framework's vector, rotation, matrix and
// quaternion records (PxMathTypes.h) under their math-layer names, the float
// and packed colours, and the layout checks against the low-level graphics
// library's records, whose storage they share.
#pragma once
#include "Math/qnMath.h"
#include "PxMathTypes.h"
#include "PxNumber.h"

#include <cstddef>
#include <type_traits>

typedef PxSint32 ZtSint32;
typedef PxUint32 ZtUint32;
typedef PxUint16 ZtUint16;
typedef PxUint8  ZtUint8;
typedef PxUint64 ZtUint64;
typedef PxUint32 ZtBool;   // 0 false, anything else true; the layer returns 1 for true

typedef ZtVectorQNGL     ZtVector;
typedef ZtRotationQNGL   ZtRotation;
typedef ZtMatrixQNGL     ZtMatrix;
typedef ZtQuaternionQNGL ZtQuaternion;

// 0xAARRGGBB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
typedef ZtUint32        ZtPackColorQNGL;
typedef ZtPackColorQNGL ZtPackColor;
typedef ZtPackColor     DvColor;

// Channel conversions between bytes and floats: unpacking multiplies by the
// float nearest 1/255, packing multiplies by 255 and keeps the low 8 bits of
// the truncated value.
inline constexpr ZtFloat32 kZtColorByteScale = 0.003921569f;

inline ZtUint32 _ztPackChannel(ZtFloat32 f)
{
    // Out-of-range and non-finite values keep the defined low byte of a
    // saturated integer instead of an undefined conversion.
    return ZtUint32(PxSatCast<ZtSint32>(f * 255.0f)) & 0xFFu;
}

// r, g, b, a, nominally in 0..1; the storage of the low-level RGBA record.
struct ZtColorQNGL {
    ZtFloat32 r, g, b, a;

    ZtColorQNGL() = default;
    constexpr ZtColorQNGL(ZtFloat32 r_, ZtFloat32 g_, ZtFloat32 b_, ZtFloat32 a_) : r(r_), g(g_), b(b_), a(a_) {}
    explicit ZtColorQNGL(ZtPackColorQNGL col) { SetColor(col); }

    QNS_RGBA*       QNGLCast() { return reinterpret_cast<QNS_RGBA*>(this); }
    const QNS_RGBA* QNGLCast() const { return reinterpret_cast<const QNS_RGBA*>(this); }

    void SetRGBA(ZtFloat32 r_, ZtFloat32 g_, ZtFloat32 b_, ZtFloat32 a_) { r = r_; g = g_; b = b_; a = a_; }
    void SetARGB(ZtFloat32 a_, ZtFloat32 r_, ZtFloat32 g_, ZtFloat32 b_) { SetRGBA(r_, g_, b_, a_); }
    void SetR(ZtFloat32 v) { r = v; }
    void SetG(ZtFloat32 v) { g = v; }
    void SetB(ZtFloat32 v) { b = v; }
    void SetA(ZtFloat32 v) { a = v; }
    ZtFloat32 GetR() const { return r; }
    ZtFloat32 GetG() const { return g; }
    ZtFloat32 GetB() const { return b; }
    ZtFloat32 GetA() const { return a; }

    void SetColor(ZtPackColorQNGL col)
    {
        a = ZtFloat32((col >> 24) & 0xFFu) * kZtColorByteScale;
        r = ZtFloat32((col >> 16) & 0xFFu) * kZtColorByteScale;
        g = ZtFloat32((col >> 8) & 0xFFu) * kZtColorByteScale;
        b = ZtFloat32(col & 0xFFu) * kZtColorByteScale;
    }
    ZtPackColorQNGL GetColor() const
    {
        return (_ztPackChannel(a) << 24) | (_ztPackChannel(r) << 16) | (_ztPackChannel(g) << 8) | _ztPackChannel(b);
    }

    // All four channels scaled.
    ZtColorQNGL operator*(ZtFloat32 s) const { return {r * s, g * s, b * s, a * s}; }
};

typedef ZtColorQNGL ZtColor;
typedef ZtColorQNGL DvColorReal;

// A pointer to a math value is handed to the low-level library unchanged.
template <class Zt, class Qn>
inline constexpr bool kZtSameFourFloats = sizeof(Zt) == sizeof(Qn) && sizeof(Zt) == 16 &&
                                          std::is_standard_layout_v<Zt> && std::is_standard_layout_v<Qn>;
static_assert(kZtSameFourFloats<ZtVectorQNGL, QNS_VECTOR4D>);
static_assert(offsetof(ZtVectorQNGL, x) == offsetof(QNS_VECTOR4D, x) &&
              offsetof(ZtVectorQNGL, z) == offsetof(QNS_VECTOR4D, z) &&
              offsetof(ZtVectorQNGL, w) == offsetof(QNS_VECTOR4D, w));
static_assert(kZtSameFourFloats<ZtQuaternionQNGL, QNS_QUATERNION>);
static_assert(offsetof(ZtQuaternionQNGL, x) == offsetof(QNS_QUATERNION, x) &&
              offsetof(ZtQuaternionQNGL, w) == offsetof(QNS_QUATERNION, w));
static_assert(kZtSameFourFloats<ZtColorQNGL, QNS_RGBA>);
static_assert(offsetof(ZtColorQNGL, r) == offsetof(QNS_RGBA, r) && offsetof(ZtColorQNGL, a) == offsetof(QNS_RGBA, a));
static_assert(sizeof(ZtMatrixQNGL) == sizeof(QNS_MATRIX) && std::is_standard_layout_v<ZtMatrixQNGL>);
// The first three floats of a vector are the library's three-float vector.
static_assert(sizeof(QNS_VECTOR) == 12 && offsetof(QNS_VECTOR, z) == offsetof(ZtVectorQNGL, z));
static_assert(std::is_trivial_v<ZtColorQNGL>);
