// Debug shapes: the lists and strips each shape queues, read back from the
// entries of an environment on a render system without a window.
#include "DvEnv.h"
#include "DvPrimitiveEntry.h"
#include "DvPrimitiveShape.h"
#include "DvQmkSortManager.h"
#include "DvSystemRunning.h"
#include "Prim/qnPrimitive.h"
#include "QmkSystem.h"
#include "ZtTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {
// Points are compared with exact float equality, which suits coordinates that need no rounding,
// such as box corners or a closing point that repeats the first one. Where sines and cosines give
// inexact values, the tests compare each coordinate with EXPECT_NEAR instead.
struct P3 {
    float x, y, z;
    bool operator==(const P3& o) const { return x == o.x && y == o.y && z == o.z; }
};
// gtest finds this operator by argument lookup and prints a mismatched point as (x,y,z) instead of
// its raw bytes.
std::ostream& operator<<(std::ostream& os, const P3& p) { return os << "(" << p.x << "," << p.y << "," << p.z << ")"; }

class ShapeTest : public ZtReportFixture {
protected:
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        // A failed assertion leaves SetUp at once and gtest skips the test body but still runs
        // TearDown; env_ is then still null, which delete accepts.
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        env_ = new DvEnv(64);
        // The shape functions take no environment argument. They queue into the current one, so it
        // has to be set before a shape is drawn.
        DvEnvSet(env_);
    }
    void TearDown() override
    {
        // The current environment is unset before it is deleted, so nothing is left pointing at
        // freed memory. The rest is undone in the reverse order of SetUp.
        DvEnvSet(nullptr);
        delete env_;
        QmkExitQuillmarkSystem();
        ZtReportFixture::TearDown();
    }
    // Entries are numbered from 0 in the order they were queued. The cast is unchecked, so i must
    // name an entry that holds a primitive.
    const DvEnvEntryPrimitive* Rec(int i) { return static_cast<const DvEnvEntryPrimitive*>(env_->_getEntry(i)->_getDrawBuffer()); }
    // The positions of entry i, whatever its stored format.
    std::vector<P3> Points(int i)
    {
        const DvEnvEntryPrimitive* r = Rec(i);
        std::vector<P3> out;
        for (PxSint32 k = 0; k < r->_dv_point_count; ++k) {
            // The choice rests on the order of the enumeration: types up to POLYGON3D_STRIP are
            // read as vertices with a colour, later ones as bare positions. The two strides
            // differ, so a type on the wrong side would give garbage points.
            if (r->_dv_primitive_type <= _DV_PRIM_TYPE_POLYGON3D_STRIP) {
                const auto* v = static_cast<const QNS_PRIM3D_PC*>(r->_dv_vertices);
                out.push_back({v[k].Pos.x, v[k].Pos.y, v[k].Pos.z});
            } else {
                const auto* v = static_cast<const QNS_PRIM3D_P*>(r->_dv_vertices);
                out.push_back({v[k].Pos.x, v[k].Pos.y, v[k].Pos.z});
            }
        }
        return out;
    }

    DvSystemRunning system_;
    // The scene runtime works inside this 4 MiB buffer. It must not be resized while the runtime
    // is up; as a member it outlives TearDown, where the runtime is shut down.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    DvEnv* env_ = nullptr;
};
}  // namespace

TEST_F(ShapeTest, ACircleOfThreeDivisionsIsATriangleOutlineAndTwoAreRefused)
{
    // A colour unlike the circle's own, so that the last colour check can tell a restored value
    // from a leftover one.
    env_->SetPrimitiveColor(0xFF123456u);
    const DvCircleData c3 = {2, 1, 0xFFFF0000u, 0, 0, 0, 3};
    EXPECT_TRUE(DvLine3DDrawCircle(&c3, false));
    ASSERT_EQ(env_->GetEntryNum(), 1);
    const std::vector<P3> p = Points(0);
    // Three divisions give three corners plus a closing point that repeats the first.
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (P3{0, 1, 0}));   // sin 0, cos 0
    EXPECT_EQ(p[3], p[0]);
    EXPECT_EQ(Rec(0)->_dv_prim_color, 0xFFFF0000u);
    EXPECT_EQ(env_->GetPrimitiveColor(), 0xFF123456u);   // restored
    const DvCircleData c2 = {2, 1, 0xFFFF0000u, 0, 0, 0, 2};
    EXPECT_FALSE(DvLine3DDrawCircle(&c2, false));
    // The count is still 1, so the refusal comes without a partly built entry in the queue.
    EXPECT_EQ(env_->GetEntryNum(), 1);
}

TEST_F(ShapeTest, AWireBoxIsATenPointStripAndThreeSegments)
{
    const PxVector a(0, 0, 0), b(1, 2, 3);
    EXPECT_TRUE(DvLine3DDrawSolid(&a, &b, false));
    // The ten-point strip has nine segments and the second entry adds three separate ones: 9 + 3 =
    // 12, the edges of a box.
    ASSERT_EQ(env_->GetEntryNum(), 2);
    const std::vector<P3> s = Points(0);
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0], (P3{0, 0, 0}));
    EXPECT_EQ(s[1], (P3{0, 0, 3}));
    EXPECT_EQ(s[2], (P3{0, 2, 3}));
    // Six points at two points per piece make the three segments.
    EXPECT_EQ(Rec(1)->_dv_point_count, 6);
    EXPECT_EQ(Rec(1)->_dv_point_corner, 2);
}

TEST_F(ShapeTest, ASolidSphereIsOneListOfBandStrips)
{
    const PxVector r(1, 1, 2);
    EXPECT_TRUE(DvPolygon3DDrawSphere(&r, 2, 3, false));
    ASSERT_EQ(env_->GetEntryNum(), 1);
    // Two bands of ten points each. Ten is two points at each of five places round the band: a
    // division of 3 gives four points a ring, as 2 gives three in the wire sphere below, plus the
    // closing one.
    EXPECT_EQ(Rec(0)->_dv_point_count, 20);
    EXPECT_EQ(Rec(0)->_dv_point_corner, 10);
    EXPECT_EQ(Points(0)[0], (P3{0, 0, 2}));   // the north pole
    EXPECT_FALSE(DvPolygon3DDrawSphere(&r, 0, 3, false));
    // One radius of zero is enough for a refusal, as is a band count of zero above.
    const PxVector flat(1, 0, 1);
    EXPECT_FALSE(DvPolygon3DDrawSphere(&flat, 2, 3, false));
}

TEST_F(ShapeTest, AFilledCircleIsADiscAboutItsCentreOrARingBetweenItsRadii)
{
    // Four divisions: the outer points at (sin a * w, cos a * h) for a = 0, 90, 180, 270 degrees.
    const struct {
        // The outer x and y radii and colour come first, then the inner ones, then the number of
        // divisions. With inner radii of 0 the inner points all fall on the centre, which makes
        // the disc.
        DvCircleData d;
        P3           inner[4];
    } cases[] = {
        {{2, 1, 0xFF0000FFu, 0, 0, 0xFFFF0000u, 4}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {{2, 1, 0xFF0000FFu, 1, 0.5f, 0xFFFF0000u, 4}, {{0, 0.5f, 0}, {1, 0, 0}, {0, -0.5f, 0}, {-1, 0, 0}}},
    };
    const P3 outer[4] = {{0, 1, 0}, {2, 0, 0}, {0, -1, 0}, {-2, 0, 0}};
    for (const auto& c : cases) {
        // Both cases queue into the same environment, so the index of the new entry is the count
        // before the draw.
        const PxSint32 at = env_->GetEntryNum();
        ASSERT_TRUE(DvPolygon3DDrawCircle(&c.d, false));
        ASSERT_EQ(Rec(at)->_dv_primitive_type, _DV_PRIM_TYPE_POLYGON3D_STRIP);
        const std::vector<P3> p = Points(at);
        // Four divisions need five pairs, the last one closing the strip: 5 * 2 = 10 points.
        ASSERT_EQ(p.size(), 10u);
        for (int i = 0; i < 5; ++i) {
            // Even points are inner and odd points outer. For i = 4 the remainder gives 0, so
            // points 8 and 9 are checked against the first pair.
            for (const auto& [got, want] : {std::pair{p[size_t(2 * i)], c.inner[i % 4]}, std::pair{p[size_t(2 * i + 1)], outer[i % 4]}}) {
                EXPECT_NEAR(got.x, want.x, 1e-4f) << i;
                EXPECT_NEAR(got.y, want.y, 1e-4f) << i;
                EXPECT_EQ(got.z, 0.0f) << i;
            }
        }
        // Reading coloured vertices is valid because the type was asserted to be POLYGON3D_STRIP
        // above.
        const auto* v = static_cast<const QNS_PRIM3D_PC*>(Rec(at)->_dv_vertices);
        EXPECT_NE(std::memcmp(&v[0].Col, &v[1].Col, sizeof v[0].Col), 0) << "inner and outer colours";
        // Points 0 and 8 are both inner ones, the first and the closing one, so their colours must
        // agree byte for byte.
        EXPECT_EQ(std::memcmp(&v[0].Col, &v[8].Col, sizeof v[0].Col), 0);
    }
    const DvCircleData two = {2, 1, 0xFF0000FFu, 0, 0, 0xFFFF0000u, 2};
    EXPECT_FALSE(DvPolygon3DDrawCircle(&two, false));
}

TEST_F(ShapeTest, AWireSphereIsItsMeridiansThenOneListOfItsRings)
{
    // Four latitude bands, three points a ring: three meridians of five points
    // from the north pole to the south, then the three inner rings closed.
    DvSphereData d;
    d.rad = PxVector(1, 1, 2);
    d.col = 0xFF00FF00u;
    d.div_l = 4;
    d.div_s = 2;
    env_->SetPrimitiveColor(0xFF123456u);
    ASSERT_TRUE(DvLine3DDrawSphere(&d, false));
    // Three meridian strips and one list that holds all the rings make four entries.
    ASSERT_EQ(env_->GetEntryNum(), 4);
    for (int m = 0; m < 3; ++m) {
        ASSERT_EQ(Rec(m)->_dv_point_count, 5) << m;
        const std::vector<P3> p = Points(m);
        EXPECT_NEAR(p[0].z, 2.0f, 1e-5f) << m;
        EXPECT_NEAR(p[4].z, -2.0f, 1e-5f) << m;
        EXPECT_NEAR(p[2].z, 0.0f, 1e-4f) << m;   // the equator
        EXPECT_EQ(Rec(m)->_dv_prim_color, 0xFF00FF00u);
    }
    // Three inner rings of three points, each with a fourth that closes it; the poles have no
    // ring.
    EXPECT_EQ(Rec(3)->_dv_point_count, 3 * 4);
    EXPECT_EQ(Rec(3)->_dv_point_corner, 4);
    const std::vector<P3> r = Points(3);
    // The closing point must equal the first one exactly, otherwise a small gap would show in the
    // ring.
    for (int ring = 0; ring < 3; ++ring) EXPECT_EQ(r[size_t(4 * ring)], r[size_t(4 * ring + 3)]) << ring;
    EXPECT_NEAR(r[4].x, 0.0f, 1e-4f);   // the equator's ring starts at (0, 1, 0)
    EXPECT_NEAR(r[4].y, 1.0f, 1e-4f);
    EXPECT_EQ(env_->GetPrimitiveColor(), 0xFF123456u);
}

TEST_F(ShapeTest, ACapsuleRoundsItsLatitudeBandsUpToEven)
{
    const PxVector p0(0, 0, 0), p1(0, 0, 4), r(1, 1, 1);
    DvCapsuleData odd = {p0, p1, r, 0xFFFFFFFFu, 3, 3};
    DvCapsuleData even = odd;
    even.div_l = 4;
    EXPECT_TRUE(DvPolygon3DDrawCapsule(&odd, false));
    // The number of entries a capsule queues is read here and not assumed, so the test holds if a
    // capsule is split differently.
    const PxSint32 n = env_->GetEntryNum();
    std::vector<PxSint32> counts;
    for (PxSint32 i = 0; i < n; ++i) counts.push_back(Rec(i)->_dv_point_count);
    EXPECT_TRUE(DvPolygon3DDrawCapsule(&even, false));
    ASSERT_EQ(env_->GetEntryNum(), 2 * n);
    // Entry n + i of the second capsule is the counterpart of entry i of the first. Only point
    // counts are compared: 3 bands must give the same as 4.
    for (PxSint32 i = 0; i < n; ++i) EXPECT_EQ(Rec(n + i)->_dv_point_count, counts[size_t(i)]);
}

TEST_F(ShapeTest, ACentredGridSpansItsCells)
{
    const PxVector at(0, 0, 5);
    EXPECT_TRUE(DvLine3DDrawSquareXY(&at, 2, 1, 1.0f, false, true));
    const std::vector<P3> p = Points(0);
    // Two cells by one need three lines one way and two the other: five lines of two points.
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(Rec(0)->_dv_point_corner, 2);
    // The starting values lie outside the expected extent on the wrong side, so the first point
    // replaces them.
    float minx = 9, maxx = -9, miny = 9, maxy = -9;
    for (const P3& q : p) {
        minx = std::min(minx, q.x), maxx = std::max(maxx, q.x), miny = std::min(miny, q.y), maxy = std::max(maxy, q.y);
        EXPECT_EQ(q.z, 5.0f);
    }
    // Two cells of size 1 about x = 0 reach from -1 to 1, and one cell about y = 0 from -0.5 to
    // 0.5.
    EXPECT_EQ(minx, -1.0f);
    EXPECT_EQ(maxx, 1.0f);
    EXPECT_EQ(miny, -0.5f);
    EXPECT_EQ(maxy, 0.5f);
    EXPECT_FALSE(DvLine3DDrawSquareXY(nullptr, 2, 1, 1.0f, false, true));
    EXPECT_FALSE(DvLine3DDrawSquareXY(&at, 0, 1, 1.0f, false, true));
}

TEST_F(ShapeTest, ShapesLeaveThePrimitiveColourAndTheMatrixAsTheyWere)
{
    env_->SetPrimitiveColor(0xFF010203u);
    // This is a copy of the matrix, since the getter returns a pointer to storage that the draws
    // below could change.
    const PxMatrix before = *env_->GetCurrentMatrix();
    const PxVector p0(0, 0, 0), p1(3, 4, 0), r(1, 1, 1);
    EXPECT_TRUE(DvLine3DDrawArrow(&p0, &p1, false));
    EXPECT_TRUE(DvLine3DDrawSphere(&p0, &r, nullptr, false));
    EXPECT_TRUE(DvLine3DDrawCapsule(&p0, &p1, &r, nullptr, false));
    EXPECT_TRUE(DvLine3DDrawCoordinateAxis(&p0, 2.0f, false));
    EXPECT_EQ(env_->GetPrimitiveColor(), 0xFF010203u);
    EXPECT_EQ(std::memcmp(env_->GetCurrentMatrix(), &before, sizeof before), 0);
}
