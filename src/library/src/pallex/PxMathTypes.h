// The math value types shared by the framework, the math layer and the game:
// four-float vector, Euler rotation in binary angles, column-major 4x4 matrix
// and quaternion, with the framework's names for them and its constants.
// They live in the framework because it is the lowest library that computes
// with them; the math layer above uses these same records.
#pragma once
#include "PxTypes.h"

#include <type_traits>

typedef PxFloat32 ZtFloat32;
typedef PxSint32  ZtAngle32;   // 65536 units a turn; values beyond one turn allowed
typedef ZtAngle32 PxAngle;

// x, y, z, w. The default constructor leaves the floats unset (the records
// are filled in bulk by the engine); three components give w = 1.
struct ZtVectorQNGL {
    ZtFloat32 x, y, z, w;

    ZtVectorQNGL() = default;
    constexpr ZtVectorQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) : x(x_), y(y_), z(z_), w(1.0f) {}
    constexpr ZtVectorQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_, ZtFloat32 w_)
        : x(x_), y(y_), z(z_), w(w_) {}

    void Init() { x = y = z = w = 0.0f; }
    void Set(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_) { x = x_; y = y_; z = z_; }
    void Set(const ZtVectorQNGL* v) { x = v->x; y = v->y; z = v->z; }
    void SetXY(ZtFloat32 x_, ZtFloat32 y_) { x = x_; y = y_; }
    void SetXY(const ZtVectorQNGL* v) { x = v->x; y = v->y; }
    ZtFloat32 Dot(const ZtVectorQNGL* v) const { return x * v->x + y * v->y + z * v->z; }
    ZtFloat32 LengthSquare() const { return x * x + y * y + z * z; }
};

// Euler angles about X, Y and Z; w is unused and written 0 by conversions.
// Which order the three act in is chosen by the function that reads them.
struct ZtRotationQNGL {
    ZtAngle32 x, y, z, w;

    ZtRotationQNGL() = default;
    constexpr ZtRotationQNGL(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_, ZtAngle32 w_ = 0)
        : x(x_), y(y_), z(z_), w(w_) {}

    void Init() { x = y = z = 0; }
    void Set(ZtAngle32 x_, ZtAngle32 y_, ZtAngle32 z_) { x = x_; y = y_; z = z_; }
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

    ZtFloat32&       operator[](int i) { return m[i]; }
    const ZtFloat32& operator[](int i) const { return m[i]; }
};

// x, y, z the vector part, w the scalar part; (0, 0, 0, 1) is no rotation.
struct ZtQuaternionQNGL {
    ZtFloat32 x, y, z, w;

    ZtQuaternionQNGL() = default;
    constexpr ZtQuaternionQNGL(ZtFloat32 x_, ZtFloat32 y_, ZtFloat32 z_, ZtFloat32 w_)
        : x(x_), y(y_), z(z_), w(w_) {}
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
