// The level runtime's own small vector library, apart from the render
// engine's types: row vectors (a point transforms as p x M, translation in
// row 3), left-handed camera matrices, single precision throughout.
#pragma once
#include "PxTypes.h"

struct MUVECTOR {
    float x, y, z;
    MUVECTOR() = default;   // unset
    constexpr MUVECTOR(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    MUVECTOR operator+(const MUVECTOR& b) const { return MUVECTOR(x + b.x, y + b.y, z + b.z); }
    MUVECTOR operator-(const MUVECTOR& b) const { return MUVECTOR(x - b.x, y - b.y, z - b.z); }
    MUVECTOR& operator+=(const MUVECTOR& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    MUVECTOR operator*(float s) const { return MUVECTOR(x * s, y * s, z * s); }
    MUVECTOR& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    MUVECTOR operator/(float s) const { return MUVECTOR(x / s, y / s, z / s); }
};

struct MUQUATER {
    float x, y, z, w;   // (x, y, z) the vector part
    MUQUATER() = default;   // unset
    constexpr MUQUATER(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};
// Hamilton product, p on the left.
MUQUATER operator*(const MUQUATER& p, const MUQUATER& q);

struct MUMATRIX {
    float m[16];   // row by row: element (r, c) at 4r + c
    MUMATRIX() = default;   // unset
    float& operator()(int r, int c) { return m[4 * r + c]; }
    float operator()(int r, int c) const { return m[4 * r + c]; }
    MUMATRIX& operator*=(const MUMATRIX& b);   // this = this x b
};

float     MUVECTORDot(const MUVECTOR& a, const MUVECTOR& b);
float     MUVECTORLengthSq(const MUVECTOR& v);
float     MUVECTORLength(const MUVECTOR& v);
MUVECTOR* MUVECTORCross(MUVECTOR* out, const MUVECTOR& a, const MUVECTOR& b);
MUVECTOR* MUVECTORSubtract(MUVECTOR* out, const MUVECTOR& a, const MUVECTOR& b);
MUVECTOR* MUVECTORNormalize(MUVECTOR* out, const MUVECTOR& v);   // zero stays zero; out may be &v
float     _sqrtinv(float a);                                        // 1 / sqrt(a) by iteration

MUMATRIX* MUMATRIXIdentity(MUMATRIX* out);
MUMATRIX* MUMATRIXMultiply(MUMATRIX* out, const MUMATRIX& a, const MUMATRIX& b);   // out may be a or b
MUMATRIX* MUMATRIXRotationX(MUMATRIX* out, float rad);
MUMATRIX* MUMATRIXRotationY(MUMATRIX* out, float rad);
MUMATRIX* MUMATRIXRotationZ(MUMATRIX* out, float rad);
MUMATRIX* MUMATRIXRotationYawPitchRoll(MUMATRIX* out, float yaw, float pitch, float roll);   // Y x X x Z
MUMATRIX* MUMATRIXLookAtLH(MUMATRIX* out, const MUVECTOR& eye, const MUVECTOR& at, const MUVECTOR& up);
MUMATRIX* MUMATRIXPerspectiveFovLH(MUMATRIX* out, float fovY, float aspect, float zn, float zf);   // fovY radians
// Transposed against MUQUATERRotationMatrix: the matrix of q gives back q's conjugate.
MUMATRIX* MUMATRIXRotationQuaternion(MUMATRIX* out, const MUQUATER& q);

MUQUATER* MUQUATERRotationAxis(MUQUATER* out, const MUVECTOR& axis, float rad);
MUQUATER* MUQUATERRotationNormalize(MUQUATER* out, const MUQUATER& q);
MUQUATER* MUQUATERRotationMatrix(MUQUATER* out, const MUMATRIX& m);
MUQUATER* MUQUATERSlerp(MUQUATER* out, const MUQUATER& q1, const MUQUATER& q2, float t);   // not normalised

// The shortest rotation turning the direction of a into that of b.
MUQUATER VecToVec_Quaternion(const MUVECTOR& a, const MUVECTOR& b);
// v turned by the unit quaternion q.
MUVECTOR RotateVec3_FromQuaternion(const MUQUATER& q, const MUVECTOR& v);
