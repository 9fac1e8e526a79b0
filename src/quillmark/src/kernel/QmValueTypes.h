// Plain value types of the scene runtime: vector, rotation of integer angles,
// 4x4 matrix, quaternion and float colour. The vector, matrix and quaternion
// share the layout of qn's records (they derive from them), so they pass
// straight to qn's maths. Heavier routines live in the binding's maths (QmkMath.h).
#pragma once
#include "Math/qnMath.h"
#include "PxNumber.h"
#include "QmTypes.h"

// ---- QmVector: x, y, z, w; most operations touch x, y, z only -------------------
struct QmVector : QNS_VECTORFAST {
    QmVector() = default;  // no values set
    QmVector(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) : QNS_VECTORFAST{vx, vy, vz, 1.0f} {}

    void Init() { x = y = z = w = 0.0f; }
    QmVector& Unit();  // normalised in place; squared length 0 or 1 leaves it as it is

    QmVector& Set(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) { x = vx; y = vy; z = vz; return *this; }
    QmVector& Set(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz, QmFloat32 vw) { x = vx; y = vy; z = vz; w = vw; return *this; }
    QmVector& Set(const QmVector* v) { return Set(v->x, v->y, v->z); }
    QmVector& SetXY(QmFloat32 vx, QmFloat32 vy) { x = vx; y = vy; return *this; }
    QmVector& SetXY(const QmVector* v) { return SetXY(v->x, v->y); }

    QmVector& Add(const QmVector* v) { return Add(v->x, v->y, v->z); }
    QmVector& Add(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) { x += vx; y += vy; z += vz; return *this; }
    QmVector& Sub(const QmVector* v) { return Sub(v->x, v->y, v->z); }
    QmVector& Sub(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) { x -= vx; y -= vy; z -= vz; return *this; }
    QmVector& Mul(const QmVector* v) { return Mul(v->x, v->y, v->z); }
    QmVector& Mul(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) { x *= vx; y *= vy; z *= vz; return *this; }
    QmVector& Mul(QmFloat32 s) { return Mul(s, s, s); }
    QmVector& Div(const QmVector* v) { return Div(v->x, v->y, v->z); }
    QmVector& Div(QmFloat32 vx, QmFloat32 vy, QmFloat32 vz) { x /= vx; y /= vy; z /= vz; return *this; }
    // Multiplies by 1/s, computed once in single precision.
    QmVector& Div(QmFloat32 s) { const QmFloat32 r = 1.0f / s; return Mul(r); }

    QmVector operator+(const QmVector& v) const { QmVector r = *this; return r.Add(&v); }
    QmVector operator-(const QmVector& v) const { QmVector r = *this; return r.Sub(&v); }
    QmVector operator*(const QmVector& v) const { QmVector r = *this; return r.Mul(&v); }
    QmVector operator/(const QmVector& v) const { QmVector r = *this; return r.Div(&v); }
    QmVector operator*(QmFloat32 s) const { QmVector r = *this; return r.Mul(s); }
    QmVector operator/(QmFloat32 s) const { QmVector r = *this; return r.Div(s); }
    QmVector operator-() const { QmVector r = *this; r.x = -x; r.y = -y; r.z = -z; return r; }
    QmVector& operator+=(const QmVector& v) { return Add(&v); }
    QmVector& operator-=(const QmVector& v) { return Sub(&v); }
    QmVector& operator*=(const QmVector& v) { return Mul(&v); }
    QmVector& operator/=(const QmVector& v) { return Div(&v); }
    QmVector& operator*=(QmFloat32 s) { return Mul(s); }
    QmVector& operator/=(QmFloat32 s) { return Div(s); }
};
typedef QmVector QmScale;  // three scale factors in x, y, z

// ---- QmRotation: integer angles, not wrapped to a turn; sums wrap at 32 bits ----
inline QmAngle QmAngleWrap(QmUint32 a) { return QmAngle(a); }
struct QmRotation {
    QmAngle x, y, z, w;  // w unused

    void Init() { x = y = z = 0; }
    QmRotation& Set(QmAngle ax, QmAngle ay, QmAngle az) { x = ax; y = ay; z = az; return *this; }
    QmRotation& Set(const QmRotation* r) { return Set(r->x, r->y, r->z); }
    QmRotation& Add(QmAngle ax, QmAngle ay, QmAngle az)
    {
        x = QmAngleWrap(QmUint32(x) + QmUint32(ax));
        y = QmAngleWrap(QmUint32(y) + QmUint32(ay));
        z = QmAngleWrap(QmUint32(z) + QmUint32(az));
        return *this;
    }
    QmRotation& Add(const QmRotation* r) { return Add(r->x, r->y, r->z); }
    QmRotation& Sub(QmAngle ax, QmAngle ay, QmAngle az)
    {
        x = QmAngleWrap(QmUint32(x) - QmUint32(ax));
        y = QmAngleWrap(QmUint32(y) - QmUint32(ay));
        z = QmAngleWrap(QmUint32(z) - QmUint32(az));
        return *this;
    }
    QmRotation& Sub(const QmRotation* r) { return Sub(r->x, r->y, r->z); }

    QmRotation operator+(const QmRotation& r) const { QmRotation t = *this; return t.Add(&r); }
    QmRotation operator-(const QmRotation& r) const { QmRotation t = *this; return t.Sub(&r); }
    QmRotation operator-() const { QmRotation t = *this; t.x = t.y = t.z = 0; return t.Sub(this); }
    QmRotation& operator+=(const QmRotation& r) { return Add(&r); }
    QmRotation& operator-=(const QmRotation& r) { return Sub(&r); }
};

// ---- QmMatrix: 16 floats, column-major, translation in elements 12-14 ---------
struct QmMatrix : QNS_MATRIX {
    QmMatrix() = default;  // no values set
    QmMatrix(QmFloat32 m0, QmFloat32 m1, QmFloat32 m2, QmFloat32 m3, QmFloat32 m4, QmFloat32 m5,
             QmFloat32 m6, QmFloat32 m7, QmFloat32 m8, QmFloat32 m9, QmFloat32 m10, QmFloat32 m11,
             QmFloat32 m12, QmFloat32 m13, QmFloat32 m14, QmFloat32 m15)
        : QNS_MATRIX{{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}}
    {
    }
};

// ---- QmQuaternion: x, y, z, w --------------------------------------------------
struct QmQuaternion : QNS_QUATERNION {};

// ---- QmColorReal: r, g, b, a floats, nominally 0 to 1 --------------------------
struct QmColorReal {
    QmFloat32 _r, _g, _b, _a;

    void SetRGBA(QmFloat32 r, QmFloat32 g, QmFloat32 b, QmFloat32 a) { _r = r; _g = g; _b = b; _a = a; }
    void SetR(QmFloat32 v) { _r = v; }
    void SetG(QmFloat32 v) { _g = v; }
    void SetB(QmFloat32 v) { _b = v; }
    void SetA(QmFloat32 v) { _a = v; }
    QmFloat32 GetR() const { return _r; }
    QmFloat32 GetG() const { return _g; }
    QmFloat32 GetB() const { return _b; }
    QmFloat32 GetA() const { return _a; }
    // Add, then clamp the channel to 0..1; a NaN sum gives 0 so the channel recovers.
    void AddR(QmFloat32 v) { _r = Clamp01(_r + v); }
    void AddG(QmFloat32 v) { _g = Clamp01(_g + v); }
    void AddB(QmFloat32 v) { _b = Clamp01(_b + v); }
    void AddA(QmFloat32 v) { _a = Clamp01(_a + v); }
    // Each channel times 255, truncated, its low 8 bits: red in 24-31 ... alpha
    // in 0-7. Not clamped: a channel above 1 wraps.
    QmColor GetColor() const;
    void SetColor(QmColor packed);  // each byte times 1/255

private:
    static QmFloat32 Clamp01(QmFloat32 v) { return PxClampFinite(v, 0.0f, 1.0f, 0.0f); }
};

static_assert(sizeof(QmVector) == 16 && sizeof(QmMatrix) == 64 && sizeof(QmQuaternion) == 16);
static_assert(sizeof(QmRotation) == 16 && sizeof(QmColorReal) == 16);
