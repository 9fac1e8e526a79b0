// The billboard tail: its strip layout, key history, the path it follows,
// its fade and end, and the data it refuses.
#include "FnmBillboardTail.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>

namespace {

class TailTest : public fnmtest::Geometry {
protected:
    _fnmBillboardTail* Start122(const std::string& fields, const std::string& momExtra = "")
    {
        if (!Start(fnmtest::OneLeaf("mom id=122 " + momExtra + " " + fields))) return nullptr;
        MoveTo(0, 0);  // the first frame: key 0 at the origin
        return Mom<_fnmBillboardTail>();
    }
    // One frame with the effect placed at (x, y, 0).
    void MoveTo(float x, float y, float rate = 1.0f)
    {
        QmMatrix m;
        QmkMatrixUnit(&m);
        m.m[12] = x, m.m[13] = y;
        trunk->SetMasterMatrix(&m);
        Frame(rate);
    }
};

TEST_F(TailTest, SegmentsRoundUpToWholeRepetitionsWithASeamPairEach)
{
    _fnmBillboardTail* t = Start122("p.segments=7 p.repeat=3");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    EXPECT_EQ(t->GetPositionNum(), 10);
    EXPECT_EQ(t->GetPeriod(), 3);
    EXPECT_EQ(t->GetVertexNum(), 24);
    // UV mode 0: each repetition runs 0 .. 1 and the next starts again at 0.
    const _qmkPrimitivePolygon* v = t->GetVertices();
    EXPECT_EQ(v[0]._Uv.u, 0.0f);
    EXPECT_EQ(v[6]._Uv.u, 1.0f);
    EXPECT_EQ(v[8]._Uv.u, 0.0f);
    EXPECT_EQ(v[23]._Uv.u, 1.0f);
}

TEST_F(TailTest, NothingIsQueuedUntilTwoKeysExist)
{
    _fnmBillboardTail* t = Start122("p.segments=4 p.keys=4");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Queued(), nullptr);
    MoveTo(1, 0);
    ASSERT_NE(Queued(), nullptr);
    EXPECT_EQ(Queued()->_Point, 10u);
    EXPECT_TRUE(Prim()->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS));
}

TEST_F(TailTest, TheRibbonFollowsThePathItRemembers)
{
    for (const char* mode : {"p.lines=1", "p.lines=0"}) {
        SCOPED_TRACE(mode);
        _fnmBillboardTail* t = Start122(std::string(mode) + " p.segments=8 p.keys=8 p.width=0.5 p.endwidth=0.5");
        ASSERT_NE(t, nullptr);
        for (int f = 1; f <= 8; ++f) MoveTo(float(f), f >= 4 ? float(f - 4) : 0.0f);
        const QmVector* p = t->GetPositions();
        EXPECT_NEAR(p[0].x, 8.0f, 1e-3f) << "the head is at the newest point";
        EXPECT_NEAR(p[0].y, 4.0f, 1e-3f);
        // Back along the path: x falls, and y is 0 on the first, flat stretch.
        for (int i = 1; i < t->GetPositionNum(); ++i) EXPECT_LE(p[i].x, p[i - 1].x + 1e-3f) << i;
        EXPECT_NEAR(p[t->GetPositionNum() - 1].y, 0.0f, 0.1f);
        // Camera on +z: the strip's two sides straddle the path, 0.5 apart.
        const _qmkPrimitivePolygon* v = t->GetVertices();
        const float dx = v[0]._Posx - v[1]._Posx, dy = v[0]._Posy - v[1]._Posy;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 0.5f, 0.07f);
    }
}

TEST_F(TailTest, ARateOfZeroReplacesTheNewestKeyInsteadOfGrowing)
{
    _fnmBillboardTail* t = Start122("p.segments=4 p.keys=6 p.lines=1");
    ASSERT_NE(t, nullptr);
    MoveTo(1, 0);
    MoveTo(2, 0);
    const int newest = t->GetNewestKey();
    MoveTo(5, 0, 0.0f);
    MoveTo(6, 0, 0.0f);
    EXPECT_EQ(t->GetNewestKey(), newest);
    EXPECT_FLOAT_EQ(t->GetKeys()[newest].x, 6.0f);
}

TEST_F(TailTest, AFullHistoryDropsItsOldestKey)
{
    _fnmBillboardTail* t = Start122("p.segments=4 p.keys=3 p.lines=1");
    ASSERT_NE(t, nullptr);
    for (int f = 1; f < 8; ++f) MoveTo(float(f), 0);
    EXPECT_EQ(t->GetNewestKey(), 3);
    EXPECT_FLOAT_EQ(t->GetKeys()[0].x, 4.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[3].x, 7.0f);
}

TEST_F(TailTest, AfterItsLifeTheTailFadesAndEnds)
{
    _fnmBillboardTail* t = Start122("p.segments=4 p.life=4.0 p.fade=4.0 p.alpha=1.0");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->GetFadeAlpha(), 0.25f, 1e-6f);
    for (int f = 1; f < 5; ++f) MoveTo(float(f), 0);
    EXPECT_EQ(t->GetVertices()[0]._Col & 0xFF, 255u);
    MoveTo(5, 0);  // counter 5: a quarter faded
    EXPECT_EQ(t->GetVertices()[0]._Col & 0xFF, 191u);
    for (int f = 6; f < 9; ++f) MoveTo(float(f), 0);
    EXPECT_FALSE(t->CheckFinish());
    MoveTo(9, 0);
    EXPECT_TRUE(t->CheckFinish());
}

TEST_F(TailTest, TheFadeStepIsRaisedUntilItEmptiesAWholeAlphaWithinTheFadeTime)
{
    // Alpha 0.1 over a fade of 0.25: 0.4 is raised by 1/255 until it reaches 4.
    _fnmBillboardTail* t = Start122("p.segments=4 p.life=4.0 p.fade=0.25 p.alpha=0.1");
    ASSERT_NE(t, nullptr);
    const float step = t->GetFadeAlpha();
    EXPECT_GE(step * 0.25f, 1.0f);
    EXPECT_LT((step - 0.003921569f) * 0.25f, 1.0f);
    // A negative fade time never fades: the step is left as it was.
    t = Start122("p.segments=4 p.fade=-2.0 p.alpha=0.5");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->CheckError());
    EXPECT_FLOAT_EQ(t->GetFadeAlpha(), -0.25f);
}

TEST_F(TailTest, ADisplacementMovesEveryKey)
{
    _fnmBillboardTail* t = Start122("p.segments=4 p.keys=4");
    ASSERT_NE(t, nullptr);
    MoveTo(1, 0);
    QmVector d{};
    d.y = 2.0f;
    t->ControlCallbackVector(0, &d);
    EXPECT_FLOAT_EQ(t->GetKeys()[0].y, 2.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[3].y, 2.0f);
    t->ControlCallback(0, 12345);  // an address cannot come through a 32-bit word: ignored
    EXPECT_FLOAT_EQ(t->GetKeys()[1].y, 2.0f);
}

TEST_F(TailTest, BadBlocksAreRefused)
{
    for (const char* c : {"p.repeat=0", "p.segments=0", "p.keys=-2", "params=1,2,3"}) {
        SCOPED_TRACE(c);
        _fnmBillboardTail* t = Start122(c);
        ASSERT_NE(t, nullptr);
        MoveTo(1, 0);
        EXPECT_TRUE(t->CheckError());
        EXPECT_EQ(Queued(), nullptr);
    }
}

TEST_F(TailTest, AStripBeyondTheVertexPoolIsCutAndSaidOnce)
{
    QmkStderr err;
    _fnmBillboardTail* t = Start122("p.segments=10000000 p.repeat=2");
    ASSERT_NE(t, nullptr);
    MoveTo(1, 0);
    EXPECT_FALSE(t->CheckError());
    EXPECT_LE(t->GetVertexNum(), int(FNM_VERTEX_POOL_MAX));
    EXPECT_NE(err.Text().find("[Fnk][Wrn] MBBT"), std::string::npos);
}

TEST_F(TailTest, StripColoursTakeThePositionsAlphaAndSeamPairsKeepTheirOwn)
{
    // 10 positions, period 3, seams after positions 3 and 6 (pairs 4 and 8);
    // alpha 1.0 less 0.1 per position, colour mode 3 (material x colour).
    _fnmBillboardTail* t = Start122("p.segments=7 p.repeat=3 p.alphastep=0.1 p.colormode=3 p.uvmode=1");
    ASSERT_NE(t, nullptr);
    const _qmkPrimitivePolygon* v = t->GetVertices();
    const QmColor seamAtStart = v[16]._Col;
    EXPECT_EQ(seamAtStart & 0xFF, 0x65u) << "the seam pair repeats its neighbour's alpha 0.4";
    for (int f = 1; f <= 12; ++f) MoveTo(float(f), 0);
    // Pair 7 shows position 6 and takes the alpha entry of index 6 (0.5).
    EXPECT_EQ(v[14]._Col & 0xFF, 0x7Fu);
    EXPECT_EQ(v[15]._Col, v[14]._Col);
    // The seam pair copies pair 7's positions and restarts U, but keeps the
    // colour it was given at the start.
    EXPECT_EQ(v[16]._Posx, v[14]._Posx);
    EXPECT_EQ(v[17]._Posx, v[15]._Posx);
    EXPECT_EQ(v[14]._Uv.u, 1.0f);
    EXPECT_EQ(v[16]._Uv.u, 0.0f);
    EXPECT_EQ(v[17]._Uv.v, 1.0f);
    EXPECT_EQ(v[16]._Col, seamAtStart);
    EXPECT_EQ(v[17]._Col, seamAtStart);
}

}  // namespace
