// The math value types shared by the framework, the math layer and the game:
// four-float vector, Euler rotation in binary angles, column-major 4x4 matrix
// and quaternion, with the framework's names for them and its constants.
// They live in the framework because it is the lowest library that computes
// with them; the math layer above uses these same records.
#pragma once
#include "PxTypes.h"

#include <cmath>
#include <type_traits>

// The low-level graphics library's records of the same storage; the math
// layer above checks that the layouts agree.
struct QNS_VECTOR4D;
struct QNS_MATRIX;
struct QNS_QUATERNION;

typedef PxFloat32 ZtFloat32;
typedef PxSint32  ZtAngle32;   // 65536 units a turn; values beyond one turn allowed
typedef ZtAngle32 PxAngle;

// x, y, z, w. The default constructor leaves the floats unset (the records
// are filled in bulk by the engine); three components give w = 1. The
// arithmetic members read and write x, y, z only; the vectors the operators
// return carry x, y, z (their w is 1 and means nothing).
struct ZtVectorQNGL {
    ZtFloat32 x, y, z, w;

    ZtVectorQNGL() = default;
    constexpr ZtVectorQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) : x(x_), y(y_), z(z_), w(1.0f) {}
    constexpr ZtVectorQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_, ZtFloat32 w_)
        : x(x_), y(y_), z(z_), w(w_) {}

    QNS_VECTOR4D*       QNGLCast() { return reinterpret_cast<QNS_VECTOR4D*>(this); }
    const QNS_VECTOR4D* QNGLCast() const { return reinterpret_cast<const QNS_VECTOR4D*>(this); }

    void Init() { x = y = z = w = 0.0f; }
    // A squared length of exactly 0 or 1 is left as it is; w is kept.
    void Unit()
    {
        const ZtFloat32 square = x * x + y * y + z * z;
        if (square == 0.0f || square == 1.0f) return;
        const ZtFloat32 length = std::sqrt(square);
        x = x / length;
        y = y / length;
        z = z / length;
    }
    void Normal() { Unit(); }
    void Set(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x_; y = y_; z = z_; }
    void Set(const ZtVectorQNGL* v) { x = v->x; y = v->y; z = v->z; }
    void SetXY(ZtFloat32 x_, ZtFloat32 y_) { x = x_; y = y_; }
    void SetXY(const ZtVectorQNGL* v) { x = v->x; y = v->y; }

    void Add(const ZtVectorQNGL* v) { x = x + v->x; y = y + v->y; z = z + v->z; }
    void Sub(const ZtVectorQNGL* v) { x = x - v->x; y = y - v->y; z = z - v->z; }
    void Mul(const ZtVectorQNGL* v) { x = x * v->x; y = y * v->y; z = z * v->z; }
    void Div(const ZtVectorQNGL* v) { x = x / v->x; y = y / v->y; z = z / v->z; }
    void Add(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x + x_; y = y + y_; z = z + z_; }
    void Sub(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x - x_; y = y - y_; z = z - z_; }
    void Mul(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x * x_; y = y * y_; z = z * z_; }
    void Div(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x / x_; y = y / y_; z = z / z_; }
    void Mul(ZtFloat32 m) { x = x * m; y = y * m; z = z * m; }
    // Multiplies by the float reciprocal: the result may differ from a true
    // division in the last bit.
    void Div(ZtFloat32 m) { Mul(1.0f / m); }

    ZtFloat32 Dot(const ZtVectorQNGL* v) const { return x * v->x + y * v->y + z * v->z; }
    ZtFloat32 Length() const { return std::sqrt(LengthSquare()); }
    ZtFloat32 LengthSquare() const { return x * x + y * y + z * z; }
    // this = from (1 - rate) + to rate, with 1 - rate rounded to a float.
    void Interpolate(const ZtVectorQNGL* from, const ZtVectorQNGL* to, ZtFloat32 rate)
    {
        const ZtFloat32 keep = 1.0f - rate;
        x = from->x * keep + to->x * rate;
        y = from->y * keep + to->y * rate;
        z = from->z * keep + to->z * rate;
    }

    ZtVectorQNGL operator+(const ZtVectorQNGL& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ZtVectorQNGL operator-(const ZtVectorQNGL& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ZtVectorQNGL operator*(const ZtVectorQNGL& v) const { return {x * v.x, y * v.y, z * v.z}; }
    ZtVectorQNGL operator/(const ZtVectorQNGL& v) const { return {x / v.x, y / v.y, z / v.z}; }
    ZtVectorQNGL operator*(ZtFloat32 m) const { return {x * m, y * m, z * m}; }
    ZtVectorQNGL operator/(ZtFloat32 m) const { return *this * (1.0f / m); }
    ZtVectorQNGL operator-() const { return {-x, -y, -z}; }  // flips the sign bits: 0 gives -0

    ZtVectorQNGL& operator+=(const ZtVectorQNGL& v) { Add(&v); return *this; }
    ZtVectorQNGL& operator-=(const ZtVectorQNGL& v) { Sub(&v); return *this; }
    ZtVectorQNGL& operator*=(const ZtVectorQNGL& v) { Mul(&v); return *this; }
    ZtVectorQNGL& operator/=(const ZtVectorQNGL& v) { Div(&v); return *this; }
    ZtVectorQNGL& operator*=(ZtFloat32 m) { Mul(m); return *this; }
    ZtVectorQNGL& operator/=(ZtFloat32 m) { Div(m); return *this; }
};

// Euler angles about X, Y and Z; w is unused and written 0 by conversions.
// Which order the three act in is chosen by the function that reads them.
// The arithmetic wraps modulo 2^32 and leaves w alone.
struct ZtRotationQNGL {
    ZtAngle32 x, y, z, w;

    ZtRotationQNGL() = default;
    constexpr ZtRotationQNGL(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_, ZtAngle32 w_ = 0)
        : x(x_), y(y_), z(z_), w(w_) {}

    void Init() { x = y = z = 0; }
    void Set(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_) { x = x_; y = y_; z = z_; }
    void Set(const ZtRotationQNGL* r) { x = r->x; y = r->y; z = r->z; }

    void Add(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_) { x = Sum(x, x_); y = Sum(y, y_); z = Sum(z, z_); }
    void Sub(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_) { x = Diff(x, x_); y = Diff(y, y_); z = Diff(z, z_); }
    void Add(const ZtRotationQNGL* r) { Add(r->x, r->y, r->z); }
    void Sub(const ZtRotationQNGL* r) { Sub(r->x, r->y, r->z); }

    ZtRotationQNGL operator+(const ZtRotationQNGL& r) const { return {Sum(x, r.x), Sum(y, r.y), Sum(z, r.z)}; }
    ZtRotationQNGL operator-(const ZtRotationQNGL& r) const { return {Diff(x, r.x), Diff(y, r.y), Diff(z, r.z)}; }
    ZtRotationQNGL operator-() const { return {Diff(0, x), Diff(0, y), Diff(0, z)}; }
    ZtRotationQNGL& operator+=(const ZtRotationQNGL& r) { Add(&r); return *this; }
    ZtRotationQNGL& operator-=(const ZtRotationQNGL& r) { Sub(&r); return *this; }

private:
    static constexpr ZtAngle32 Sum(ZtAngle32 a, ZtAngle32 b) { return ZtAngle32(PxUint32(a) + PxUint32(b)); }
    static constexpr ZtAngle32 Diff(ZtAngle32 a, ZtAngle32 b) { return ZtAngle32(PxUint32(a) - PxUint32(b)); }
};

struct ZtMatrixElements {
    ZtFloat32 _11, _12, _13, _14, _21, _22, _23, _24, _31, _32, _33, _34, _41, _42, _43, _44;
};

// Sixteen floats, column-major: m[4c + r] is row r of column c, so a point
// transforms as p' = M p and the translation sits in m[12..14]. The three
// views share the storage; the framework's code uses m.
struct ZtMatrixQNGL {
    union {
        ZtFloat32        m[16];
        ZtFloat32        mm[4][4];
        ZtMatrixElements mem;
    };

    ZtMatrixQNGL() = default;
    constexpr ZtMatrixQNGL(ZtFloat32 a0, ZtFloat32 a1, ZtFloat32 a2, ZtFloat32 a3,
                           ZtFloat32 a4, ZtFloat32 a5, ZtFloat32 a6, ZtFloat32 a7,
                           ZtFloat32 a8, ZtFloat32 a9, ZtFloat32 a10, ZtFloat32 a11,
                           ZtFloat32 a12, ZtFloat32 a13, ZtFloat32 a14, ZtFloat32 a15)
        : m{a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15} {}

    QNS_MATRIX*       QNGLCast() { return reinterpret_cast<QNS_MATRIX*>(this); }
    const QNS_MATRIX* QNGLCast() const { return reinterpret_cast<const QNS_MATRIX*>(this); }

    ZtFloat32&       operator[](int i) { return m[i]; }
    const ZtFloat32& operator[](int i) const { return m[i]; }
};

// x, y, z the vector part, w the scalar part; (0, 0, 0, 1) is no rotation.
struct ZtQuaternionQNGL {
    ZtFloat32 x, y, z, w;

    ZtQuaternionQNGL() = default;
    constexpr ZtQuaternionQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_, ZtFloat32 w_)
        : x(x_), y(y_), z(z_), w(w_) {}

    QNS_QUATERNION*       QNGLCast() { return reinterpret_cast<QNS_QUATERNION*>(this); }
    const QNS_QUATERNION* QNGLCast() const { return reinterpret_cast<const QNS_QUATERNION*>(this); }
};

static_assert(sizeof(ZtVectorQNGL) == 16 && sizeof(ZtRotationQNGL) == 16);
static_assert(sizeof(ZtMatrixQNGL) == 64 && sizeof(ZtQuaternionQNGL) == 16);
static_assert(std::is_trivial_v<ZtVectorQNGL> && std::is_trivial_v<ZtRotationQNGL> &&
              std::is_trivial_v<ZtMatrixQNGL> && std::is_trivial_v<ZtQuaternionQNGL>);

typedef ZtVectorQNGL     PxVector;
typedef ZtMatrixQNGL     PxMatrix;
typedef ZtQuaternionQNGL PxQuaternion;
typedef ZtRotationQNGL   PxRotation;

// Plain float records without operations.
struct PxVectorXY   { PxFloat32 x, y; };
struct PxVectorXYZ  { PxFloat32 x, y, z; };
struct PxVectorXYZW { PxFloat32 x, y, z, w; };

// Views an untyped pointer as a three-float record; no other target type.
template <typename T>
    requires std::is_same_v<T, PxVectorXYZ*>
inline T force_cast(void* p)
{
    return static_cast<T>(p);
}

// Shared constants, fixed at compile time (no start-up order to worry about).
inline constexpr PxMatrix PX_UNIT_MATRIX(1.0f, 0.0f, 0.0f, 0.0f,
                                         0.0f, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, 1.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr PxVector   PX_ZERO_VECTOR(0.0f, 0.0f, 0.0f);
inline constexpr PxRotation PX_ZERO_ROTATION(0, 0, 0, 0);
