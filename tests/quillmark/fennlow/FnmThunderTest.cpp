// The lightning module: its poly-line between the keys, texture segments,
// colours, refresh intervals and the data it refuses.
#include "FnmTestSupport.h"
#include "QmkMath.h"
#include "FnmThunder.h"

#include <cmath>
#include <cstdlib>

namespace {

// Each test plays an effect of one leaf carrying module 600 and then reads two views of the same
// result: the module's own points and vertices, and the entries it put into the primitive. The
// frame run by Start600 performs the first build, so a test's own Frame calls count from the
// second frame on.
class ThunderTest : public fnmtest::Geometry {
protected:
    // Yields null when the effect does not start. A module that refuses its data is still
    // returned, so callers assert on the pointer first and on CheckError separately.
    _fnmThunder* Start600(const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=600 " + fields))) return nullptr;
        Frame();
        return Mom<_fnmThunder>();
    }
    // Walks the primitive's entry list from the top and collects the vertex count of each TEX3D
    // entry in list order. A missing primitive gives an empty list, just as a primitive without
    // such entries does.
    std::vector<QmUint32> Counts()
    {
        std::vector<QmUint32> out;
        QmkSpanglePrimitive* p = Prim();
        for (const _qmkEntryPrimitive* e = p ? p->GetTopEntry() : nullptr; e; e = e->_Next)
            if (e->_Type == QMK_PRIM_ENTRY_TEX3D) out.push_back(static_cast<const _qmkPrimEntryTex3D*>(e->_Data)->_Point);
        return out;
    }
};

TEST_F(ThunderTest, TheBoltRunsFromItsFirstKeyToItsLast)
{
    _fnmThunder* m = Start600("p.points=10");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    // p.points counts the steps between the ends, so 10 steps need 11 points, indices 0 to 10.
    ASSERT_EQ(m->GetPointNum(), 11u);
    const auto* p = m->GetPoints();
    EXPECT_NEAR(p[0].PolyPos.x, -3.0f, 1e-4f);
    EXPECT_NEAR(p[10].PolyPos.x, 3.0f, 1e-2f);
    for (QmUint32 i = 1; i < 11; ++i) EXPECT_GT(p[i].PolyPos.x, p[i - 1].PolyPos.x);
    // Camera on +z: the ribbon's sides lie along y, half a width each way.
    const _qmkPrimitivePolygon* v = m->GetVertices();
    // Each point owns two neighbouring vertices, one a side, so 10 and 11 are the pair of point 5
    // and their distance is the full width.
    EXPECT_NEAR(std::fabs(v[10].GetY() - v[11].GetY()), 0.4f, 1e-4f);
}

TEST_F(ThunderTest, SegmentsShareTheirEndPointsAndTheLastTakesTheRest)
{
    // Neighbouring segments repeat the point they meet at. Seven steps in three segments give 2, 2
    // and 3 steps, hence 3, 3 and 4 points and 6, 6 and 8 vertices. Nine segments over three steps
    // end up as three of one step and a last one holding just the final point's pair.
    struct Case { const char* fields; std::vector<QmUint32> counts; } cases[] = {
        {"p.points=7 p.segments=3", {6, 6, 8}},
        {"p.points=3 p.segments=9", {4, 4, 4, 2}},
        {"p.points=5 p.segments=1", {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        _fnmThunder* m = Start600(std::string(c.fields) + " p.tiling=2");
        ASSERT_NE(m, nullptr);
        Frame();
        EXPECT_EQ(Counts(), c.counts);
        // Every segment starts at V 0 and ends at V = tiling.
        const _qmkPrimEntryTex3D* first = m->GetEntries();
        if (first->_Point >= 4) {
            EXPECT_EQ(first->_Primitive[0]._Uv.v, 0.0f);
            EXPECT_EQ(first->_Primitive[first->_Point - 1]._Uv.v, 2.0f);
        }
    }
}

TEST_F(ThunderTest, ColoursRunFromStartThroughMiddleToEnd)
{
    // The gradient of [2,2] blends over the first two steps and the last two. Point 1 is halfway
    // from red to green, point 2 is fully green, and point 6 has reached blue.
    _fnmThunder* m = Start600("p.points=6 p.gradient=[2,2] p.start=[0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,0.0,1.0,0.0] "
                              "p.middle=[0.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,1.0,0.0] "
                              "p.end=[0.0,0.0,0.0,0.0,0.0,0.0,0.0,1.0,0.0,1.0,0.0]");
    ASSERT_NE(m, nullptr);
    const auto* p = m->GetPoints();
    EXPECT_FLOAT_EQ(p[0].Col._r, 1.0f);
    EXPECT_FLOAT_EQ(p[1].Col._r, 0.5f);
    EXPECT_FLOAT_EQ(p[2].Col._g, 1.0f);
    EXPECT_FLOAT_EQ(p[6].Col._b, 1.0f) << "points 4 and 5 carry the middle to the end";
    EXPECT_EQ(m->GetVertices()[0]._Col, 0xFF0000FFu);
}

TEST_F(ThunderTest, AZoneWithoutTolerancesDrawsNoRandomNumbers)
{
    _fnmThunder* m = Start600("p.points=4");
    ASSERT_NE(m, nullptr);
    // The first number after seed 7 is the reference. Seeding again and playing five frames must
    // leave that number next in line; a single draw by the module would have consumed it.
    std::srand(7);
    const int before = std::rand();
    std::srand(7);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(std::rand(), before);
}

TEST_F(ThunderTest, ARefreshIntervalOfThreeReJittersEveryThirdFrame)
{
    _fnmThunder* m = Start600("p.points=4 p.refresh=[0.0,3.0] p.middle=[0.5,0.5,0.5,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0]");
    ASSERT_NE(m, nullptr);
    std::vector<int> changed;
    // The sum of both offsets stands for point 1's jitter. Comparing it exactly works because a
    // frame without a refresh leaves the stored values untouched.
    float last = m->GetPoints()[1].VecC2P.x + m->GetPoints()[1].VecC2P.y;
    for (int f = 1; f <= 9; ++f) {
        Frame();
        const float now = m->GetPoints()[1].VecC2P.x + m->GetPoints()[1].VecC2P.y;
        if (now != last) changed.push_back(f);
        last = now;
    }
    EXPECT_EQ(changed, (std::vector<int>{3, 6, 9}));
}

TEST_F(ThunderTest, BadBlocksAreRefused)
{
    // The blocks cover zero counts, a lone key, keys of three values, a start record of two values
    // and a plain parameter list.
    const char* cases[] = {
        "p.segments=0",
        "p.points=0",
        "p.keys=[[0.0,0,0,1.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]]",
        "p.keys=[[0.0,0,0],[1.0,0,0]]",
        "p.start=[0.0,0.0]",
        "params=1,2,3",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        _fnmThunder* m = Start600(c);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->CheckError());
        Frame();
        EXPECT_TRUE(Counts().empty());
    }
}

TEST_F(ThunderTest, APolyLineBeyondTheVertexPoolIsCutAndSaidOnce)
{
    // Has to exist before Start600, because the warning is written while the module is being
    // started and first played.
    QmkStderr err;
    _fnmThunder* m = Start600("p.points=100000000");
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetPointNum(), FNM_VERTEX_POOL_MAX / 4);
    EXPECT_NE(err.Text().find("[Fnk][Wrn] MTHU"), std::string::npos);
}

TEST_F(ThunderTest, APausedFrameKeepsTheRibbonOfTheFirstBuild)
{
    _fnmThunder* m = Start600("p.points=4 p.refresh=[1.0,1.0] p.middle=[0.5,0.5,0.5,1.0,0.0,1.0,0.0,1.0,0.0,1.0,0.0]");
    ASSERT_NE(m, nullptr);
    // Vertex 2 belongs to point 1, the point whose jitter is read next, so both values follow the
    // same piece of the bolt.
    const float built = m->GetVertices()[2].GetX();
    const float jitter = m->GetPoints()[1].VecC2P.x;
    Frame(0.0f);   // the poly-line is jittered anew, the ribbon is not rebuilt
    EXPECT_NE(m->GetPoints()[1].VecC2P.x, jitter);
    EXPECT_EQ(m->GetVertices()[2].GetX(), built);
    Frame(1.0f);
    EXPECT_NE(m->GetVertices()[2].GetX(), built);
}

}  // namespace
