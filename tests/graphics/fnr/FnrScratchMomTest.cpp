// The scratch ribbon (5032) through a trunk over a moving coordinate model:
// the strip between the two node points with U by distance, its private
// random spread that leaves the shared generators alone, its time window,
// the ring's wrap and the refused odd ring.
#include "fnr/FnrScratchMom.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"
#include "zt_harw/ZtScalar.h"

#include <cmath>
#include <vector>

namespace {

// Node 0 at (x, 0, 0); x moves by the test.
class Slider : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32) override
    {
        QmkMatrixUnit(out);
        out->m[12] = x;
        return 1;
    }
    float x = 0.0f;
};

class ScratchTest : public fnmtest::Geometry {
protected:
    ScratchTest()
    {
        coord = &slider;
        EXPECT_TRUE(moms->AttachMomentum(_fnmScratch::SetUp, _fnmScratch::GetId));
    }
    // Points at node 0 and 2 above it; ring, window, U scale, seed, spread, stretch.
    _fnmScratch* StartScratch(int ring, float from, float to, float uScale, int seed, float spread, float stretch)
    {
        char p[256];
        std::snprintf(p, sizeof p, "params=0,%d,%.1f,%.1f,0,0.0,0.0,0.0,0,0.0,2.0,0.0,%.2f,%d,%.2f,%.2f", ring, from, to,
                      uScale, seed, spread, stretch);
        slider.x = 0.0f;
        if (!Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                   "momlist id=0\nmom id=5032 " + std::string(p) + "\n"))
            return nullptr;
        Frame();   // module time 0, the node at x = 0
        return Mom<_fnmScratch>();
    }
    void Move(float x)
    {
        slider.x = x;
        Frame();
    }
    std::vector<float> Xs(const _fnmScratch* m, int n) const
    {
        std::vector<float> out;
        for (int k = 0; k < n; ++k) out.push_back(m->m_pVtx[0][k]._Posx);
        return out;
    }
    Slider slider;
};

}  // namespace

TEST_F(ScratchTest, WithoutSpreadOrStretchTheRibbonRunsBetweenThePointsWithUByDistance)
{
    _fnmScratch* m = StartScratch(16, 0.0f, 100.0f, 0.5f, 7, 0.0f, 0.0f);
    ASSERT_NE(m, nullptr);
    for (int f = 1; f < 4; ++f) Move(float(f));
    ASSERT_FALSE(m->CheckError());
    const _qmkPrimEntryTex3D* q = Queued();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->_Point, 8u);
    const _qmkPrimitivePolygon* v = m->m_pVtx[0];
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[2 * k]._Posy, 0.0f);
        EXPECT_FLOAT_EQ(v[2 * k + 1]._Posy, 2.0f);
        EXPECT_FLOAT_EQ(v[2 * k]._Posx, v[2 * k + 1]._Posx);
        EXPECT_FLOAT_EQ(v[2 * k]._Uv.u, (v[2 * k]._Posx - v[0]._Posx) * 0.5f);
        EXPECT_EQ(v[2 * k]._Uv.v, 0.0f);
        EXPECT_EQ(v[2 * k + 1]._Uv.v, 1.0f);
    }
    EXPECT_GT(v[6]._Posx, v[0]._Posx);
}

TEST_F(ScratchTest, TheSameSeedGivesTheSameRibbonAndTheSharedGeneratorsAreLeftAlone)
{
    auto run = [&](int seed) {
        _fnmScratch* m = StartScratch(16, 0.0f, 100.0f, 1.0f, seed, 0.5f, 0.5f);
        EXPECT_NE(m, nullptr);
        for (int f = 0; f < 6; ++f) Move(float(f));
        std::vector<float> out = Xs(m, 12);
        for (int k = 0; k < 12; ++k) out.push_back(m->m_pVtx[0][k]._Uv.u);
        return out;
    };
    ZtRandomSeed(99);
    ZtRandomSeedI(99);
    const auto a = run(42);
    const float sharedNext = ZtRandom(1.0f);
    ZtRandomSeed(99);
    EXPECT_EQ(ZtRandom(1.0f), sharedNext) << "the module took nothing from the shared sequence";
    EXPECT_EQ(run(42), a);
    EXPECT_NE(run(43), a);
}

TEST_F(ScratchTest, OutsideItsWindowNothingIsAddedAndTheStripIsEmpty)
{
    _fnmScratch* m = StartScratch(16, 3.0f, 4.0f, 1.0f, 1, 0.0f, 0.0f);
    ASSERT_NE(m, nullptr);
    Move(1.0f);
    Move(2.0f);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->_Point, 0u);
    for (int f = 3; f < 9; ++f) Move(float(f));
    EXPECT_EQ(Queued()->_Point, 4u);   // module times 3 and 4 only
}

// A window bound that is NaN (its bit pattern as a word) holds no module
// time: nothing is ever added.
TEST_F(ScratchTest, ANaNWindowBoundAddsNothing)
{
    for (const char* window : {"0x7FC00000,100.0", "0.0,0x7FC00000"}) {
        SCOPED_TRACE(window);
        slider.x = 0.0f;
        ASSERT_TRUE(Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                          "momlist id=0\nmom id=5032 params=0,16," + std::string(window) +
                          ",0,0.0,0.0,0.0,0,0.0,2.0,0.0,1.0,1,0.0,0.0\n"));
        Frame();
        _fnmScratch* m = Mom<_fnmScratch>();
        ASSERT_NE(m, nullptr);
        for (int f = 1; f < 4; ++f) Move(float(f));
        ASSERT_FALSE(m->CheckError());
        ASSERT_NE(Queued(), nullptr);
        EXPECT_EQ(m->m_NowVtx, 0);
        EXPECT_EQ(Queued()->_Point, 0u);
    }
}

TEST_F(ScratchTest, TheRingWrapsToItsNewestPairAndRestartsTheDistance)
{
    _fnmScratch* m = StartScratch(4, 0.0f, 100.0f, 1.0f, 1, 0.0f, 0.0f);
    ASSERT_NE(m, nullptr);
    Move(1.0f);
    EXPECT_EQ(m->m_NowVtx, 0);
    EXPECT_EQ(Queued()->_Point, 0u);
    Move(5.0f);
    EXPECT_EQ(Queued()->_Point, 2u);
    EXPECT_EQ(m->m_pVtx[0][0]._Uv.u, 0.0f);
    EXPECT_FLOAT_EQ(m->m_pVtx[0][0]._Posx, 5.0f);
}

TEST_F(ScratchTest, AnOddOrTinyRingIsRefused)
{
    for (int ring : {3, 1, 0, -2}) {
        SCOPED_TRACE(ring);
        _fnmScratch* m = StartScratch(ring, 0.0f, 100.0f, 1.0f, 1, 0.0f, 0.0f);
        ASSERT_NE(m, nullptr);
        Move(1.0f);
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(Queued(), nullptr);
    }
}

// The draws of seeds s, s + 1, ... as the module makes them.
static float DrawOfSeed(int seed)
{
    const ZtUint64 oldF = ZtRandomSeed(ZtUint64(seed)), oldI = ZtRandomSeedI(ZtUint64(seed));
    const float f = ZtRandom(1.0f);
    ZtRandomSeed(oldF);
    ZtRandomSeedI(oldI);
    return f;
}

// The points move apart by f x spread of their distance and the distance
// from the last pair's first vertex grows by f x stretch, f the frame's draw.
TEST_F(ScratchTest, SpreadAndStretchFollowTheFramesDraw)
{
    _fnmScratch* m = StartScratch(16, 0.0f, 100.0f, 1.0f, 9998, 0.5f, 0.25f);
    ASSERT_NE(m, nullptr);
    Move(3.0f);
    const float f0 = DrawOfSeed(9998), f1 = DrawOfSeed(9999);
    ASSERT_GT(f0, 0.0f);
    const _qmkPrimitivePolygon* v = m->m_pVtx[0];
    EXPECT_FLOAT_EQ(v[0]._Posy, -2.0f * f0 * 0.5f);
    EXPECT_FLOAT_EQ(v[1]._Posy, 2.0f + 2.0f * f0 * 0.5f);
    EXPECT_FLOAT_EQ(v[3]._Posy, 2.0f + 2.0f * f1 * 0.5f);
    EXPECT_FLOAT_EQ(v[2]._Uv.u, std::hypot(3.0f, v[0]._Posy) * (0.25f * f1 + 1.0f));
    // The seed after 9999 is 0.
    Move(4.0f);
    EXPECT_FLOAT_EQ(v[5]._Posy, 2.0f + 2.0f * DrawOfSeed(0) * 0.5f);
}

// A first seed at the top of the int range steps on as a 32-bit counter
// does: to -2147483648 mod 10000, then up by one a frame.
TEST_F(ScratchTest, ASeedAtTheTopOfTheIntRangeWrapsLikeA32BitCounter)
{
    _fnmScratch* m = StartScratch(16, 0.0f, 100.0f, 1.0f, 2147483647, 0.5f, 0.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_RandSeed, -3648);
    Move(1.0f);
    EXPECT_EQ(m->m_RandSeed, -3647);
    EXPECT_FLOAT_EQ(m->m_pVtx[0][3]._Posy, 2.0f + 2.0f * DrawOfSeed(-3648) * 0.5f);
}
