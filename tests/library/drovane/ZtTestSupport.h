// Test helpers for the math layer: exact and near comparisons of its
// records, a reference Hamilton product in double, and a fixture that lets
// reports through without stopping and restores the trap levels.
#pragma once
#include "DvNotify.h"
#include "ZtMath.h"
#include "ZtNotify.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

inline bool SameBits(ZtFloat32 a, ZtFloat32 b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// x, y and z of any record that has them, exactly or within tol.
template <class V>
::testing::AssertionResult VectorEq(const V& v, double x, double y, double z, double tol = 0)
{
    const bool ok = tol == 0 ? (v.x == ZtFloat32(x) && v.y == ZtFloat32(y) && v.z == ZtFloat32(z))
                             : (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << x << ", "
                                         << y << ", " << z << ")" << (tol == 0 ? "" : " within the tolerance");
}
#define EXPECT_VECTOR_EQ(v, x, y, z) EXPECT_TRUE(VectorEq((v), (x), (y), (z)))
#define EXPECT_VECTOR_NEAR(v, x, y, z, tol) EXPECT_TRUE(VectorEq((v), (x), (y), (z), (tol)))

inline void ExpectMatrixEq(const ZtMatrix& a, const ZtMatrix& b)
{
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], b.m[i]) << "element " << i;
}

inline void ExpectMatrixNear(const ZtMatrix& a, const ZtMatrix& b, double tol)
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

// Quaternions q and -q are the same rotation.
inline void ExpectSameRotation(const ZtQuaternion& a, const ZtQuaternion& b, double tol)
{
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    const double s = dot < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}

struct Quat64 {
    double x, y, z, w;
};

// a (x) b, Hamilton product.
inline Quat64 Hamilton(const Quat64& a, const Quat64& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat64 ToQuat64(const ZtQuaternion& q) { return {q.x, q.y, q.z, q.w}; }

// v rotated by a unit quaternion: q v q*.
inline void RotateByQuat(double out[3], const Quat64& q, const double v[3])
{
    const Quat64 p = Hamilton(Hamilton(q, {v[0], v[1], v[2], 0.0}), {-q.x, -q.y, -q.z, q.w});
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Raises both trap levels above every report for the test, so that reports
// print and return; restores them afterwards.
class ZtReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_zt = ZtGetErrorTrapLevel();
        m_dv = DvNotifyGetTrapLevel();
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    }
    void TearDown() override
    {
        ZtSetErrorTrapLevel(m_zt);
        DvNotifySetTrapLevel(m_dv);
    }

private:
    ZtErrorLevel m_zt = ZT_ERRORLEVEL_ERROR;
    DvErrorLevel m_dv = DV_ERRORLEVEL_ERROR;
};
