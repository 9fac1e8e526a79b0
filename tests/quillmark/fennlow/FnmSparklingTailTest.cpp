// The sparkling tail: particles scattered along the stretch the emitter
// covered, the history's curve, still frames, the slide and the refusals.
#include "FnmSparklingTail.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

namespace {

class SparkTest : public fnmtest::Geometry {
protected:
    _fnmSparklingTail* Start105(const std::string& fields)
    {
        if (!Start(fnmtest::OneLeaf("mom id=105 " + fields))) return nullptr;
        MoveTo(0, 0);
        return Mom<_fnmSparklingTail>();
    }
    void MoveTo(float x, float y, float rate = 1.0f)
    {
        QmMatrix m;
        QmkMatrixUnit(&m);
        m.m[12] = x, m.m[13] = y;
        trunk->SetMasterMatrix(&m);
        Frame(rate);
    }
    std::vector<float> NewestXs(int n, const _fnmSparklingTail* t)
    {
        std::vector<float> xs;
        for (const auto* p = t->GetUsedList(); p && int(xs.size()) < n; p = p->m_pNext) xs.push_back(p->m_vPos.x);
        return xs;
    }
};

TEST_F(SparkTest, TheFirstFrameMakesOneParticleAtTheEmitter)
{
    _fnmSparklingTail* t = Start105("p.count=4,4 p.life=100.0");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    EXPECT_EQ(t->GetTotalParticle(), 1);
}

TEST_F(SparkTest, ParticlesCoverTheStretchFromTheNewestPositionBack)
{
    _fnmSparklingTail* t = Start105("p.count=4,4 p.life=100.0");
    ASSERT_NE(t, nullptr);
    MoveTo(4, 0);
    EXPECT_EQ(t->GetTotalParticle(), 5);
    // Newest first in the used list: made at t = 3/4, 1/2, 1/4, 0 from B = 4 towards A = 0.
    EXPECT_EQ(NewestXs(4, t), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST_F(SparkTest, ACountAboveThePoolKeepsItsSpacingAndStopsWhenThePoolIsSpent)
{
    _fnmSparklingTail* t = Start105("p.count=10,10 p.pool=5 p.life=100.0");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    MoveTo(10, 0);
    EXPECT_EQ(t->GetTotalParticle(), 5);
    // The first frame's particle at 0, then four of ten a tenth apart from 10 back.
    EXPECT_EQ(NewestXs(5, t), (std::vector<float>{7.0f, 8.0f, 9.0f, 10.0f, 0.0f}));
}

TEST_F(SparkTest, AStillFrameMakesOneParticleAndTheNextNone)
{
    _fnmSparklingTail* t = Start105("p.count=4,4 p.life=100.0");
    ASSERT_NE(t, nullptr);
    MoveTo(2, 0);
    const int before = t->GetTotalParticle();
    MoveTo(2, 0, 0.0f);
    EXPECT_EQ(t->GetTotalParticle(), before + 1);
    MoveTo(2, 0, 0.0f);
    EXPECT_EQ(t->GetTotalParticle(), before + 1);
}

// Only a moving frame pushes the history back: a still frame renews the
// newest key in place, so the stretch behind it still reaches the last
// moving frame's position.
TEST_F(SparkTest, AStillFrameLeavesTheHistoryWhereTheLastMovingFrameLeftIt)
{
    _fnmSparklingTail* t = Start105("p.count=4,4 p.life=100.0");
    ASSERT_NE(t, nullptr);
    MoveTo(4, 0);
    MoveTo(8, 0, 0.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[0].x, 8.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[1].x, 0.0f);
    // The next moving frame's four particles span 8 -> 12 back from 12.
    MoveTo(12, 0);
    EXPECT_FLOAT_EQ(t->GetKeys()[1].x, 8.0f);
    EXPECT_EQ(NewestXs(4, t), (std::vector<float>{9.0f, 10.0f, 11.0f, 12.0f}));
}

// A still frame adds no key to the history, so it does not count towards a
// full one: the curve waits for as many moving frames as it has keys, and
// never bends through a key that was never written (the origin here).
TEST_F(SparkTest, AStillFrameDoesNotCountTowardsAFullHistory)
{
    ASSERT_TRUE(Start(fnmtest::OneLeaf("mom id=105 p.curve=1 p.count=2,2 p.life=100.0")));
    MoveTo(100, 10);
    auto* t = Mom<_fnmSparklingTail>();
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    MoveTo(100, 10, 0.0f);
    EXPECT_EQ(t->GetResist(), 1);
    MoveTo(110, 0);
    EXPECT_EQ(t->GetResist(), 2);
    EXPECT_EQ(t->GetTotalParticle(), 1 + 1 + 2);
    // Two keys hold positions: a straight stretch from (110, 0) half way back.
    const auto* newest = t->GetUsedList();
    ASSERT_NE(newest, nullptr);
    EXPECT_FLOAT_EQ(newest->m_vPos.x, 105.0f);
    EXPECT_FLOAT_EQ(newest->m_vPos.y, 5.0f);
    MoveTo(120, 10);
    EXPECT_EQ(t->GetResist(), 3);
}

TEST_F(SparkTest, ASplineTrailUsesStraightStretchesUntilItsHistoryIsFull)
{
    _fnmSparklingTail* t = Start105("p.curve=2 p.count=2,2 p.life=100.0 p.pool=64");
    ASSERT_NE(t, nullptr);
    for (int f = 1; f <= 6; ++f) MoveTo(float(f), float(f % 2));
    EXPECT_EQ(t->GetTotalParticle(), 1 + 6 * 2);
    EXPECT_FLOAT_EQ(t->GetKeys()[0].x, 6.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[4].x, 2.0f);
    // The newest particle of a spline stretch lies between the last two keys.
    const float x = t->GetUsedList()->m_vPos.x;
    EXPECT_GT(x, 5.0f);
    EXPECT_LE(x, 6.0f);
}

// Keys (2, 0), (1, 1), (0, 0), newest first: two particles step a quarter of
// the quadratic curve each, from the newest key on.
TEST_F(SparkTest, AThreePointTrailStepsAlongTheCurveOnceItsHistoryIsFull)
{
    _fnmSparklingTail* t = Start105("p.curve=1 p.count=2,2 p.life=100.0");
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    MoveTo(1, 1);
    MoveTo(2, 0);
    EXPECT_EQ(t->GetTotalParticle(), 1 + 2 + 2);
    const auto* newest = t->GetUsedList();
    ASSERT_NE(newest, nullptr);
    ASSERT_NE(newest->m_pNext, nullptr);
    EXPECT_FLOAT_EQ(newest->m_pNext->m_vPos.x, 2.0f);   // t = 0: the newest key
    EXPECT_FLOAT_EQ(newest->m_pNext->m_vPos.y, 0.0f);
    EXPECT_FLOAT_EQ(newest->m_vPos.x, 1.5f);            // t = 1/4: (9/16) 2 + (6/16) 1
    EXPECT_FLOAT_EQ(newest->m_vPos.y, 0.375f);          // (6/16) 1, off the straight line
}

// The delay holds everything back; the limits stop emission by the particles
// made (the limit truncated) or by the time run.
TEST_F(SparkTest, TheDelayAndTheEmissionLimits)
{
    struct Case {
        const char* fields;
        int         after[3];   // particles made after frames 1, 2 and 3
    };
    const Case cases[] = {
        {"p.delay=2.5 p.count=1,1", {0, 0, 1}},
        {"p.limitmode=1 p.limit=3.7 p.count=2,2", {1, 3, 3}},
        {"p.limitmode=2 p.limit=2.0 p.count=2,2", {1, 1, 1}},
        {"p.limitmode=0 p.limit=1.0 p.count=2,2", {1, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        _fnmSparklingTail* t = Start105(std::string(c.fields) + " p.life=100.0");
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(t->CheckError());
        EXPECT_EQ(t->GetTotalParticle(), c.after[0]);
        MoveTo(1, 0);
        EXPECT_EQ(t->GetTotalParticle(), c.after[1]);
        MoveTo(2, 0);
        EXPECT_EQ(t->GetTotalParticle(), c.after[2]);
    }
}

// A coordinate model whose node 2 stands at (3, 4, 0) and every other node at
// (7, 7, 7), wherever the effect is.
class TwoNodes : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node) override
    {
        QmkMatrixUnit(out);
        if (coordinate) *out = *coordinate;
        out->m[12] += node == 2 ? 3.0f : 7.0f, out->m[13] += node == 2 ? 4.0f : 7.0f, out->m[14] += node == 2 ? 0.0f : 7.0f;
        return 1;
    }
};

// With a coordinate model on the branch and a node named, the trail starts at
// that node (plus the offset), not at the effect's own place.
TEST_F(SparkTest, ANamedNodeOfTheCoordinateModelIsTheEmitter)
{
    TwoNodes model;
    coord = &model;
    ASSERT_TRUE(Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                      "momlist id=0\nmom id=105 p.node=2 p.offset=0.5,0,0 p.count=1,1 p.life=100.0\n"));
    MoveTo(10, 20);
    auto* t = Mom<_fnmSparklingTail>();
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->CheckError());
    ASSERT_EQ(t->GetTotalParticle(), 1);
    EXPECT_FLOAT_EQ(t->GetUsedList()->m_vPos.x, 3.5f);
    EXPECT_FLOAT_EQ(t->GetUsedList()->m_vPos.y, 4.0f);
    EXPECT_FLOAT_EQ(t->GetUsedList()->m_vPos.z, 0.0f);
    trunk.reset();
    coord = nullptr;
}

TEST_F(SparkTest, ASlideMovesTheWholeTrail)
{
    _fnmSparklingTail* t = Start105("p.count=2,2 p.life=100.0");
    ASSERT_NE(t, nullptr);
    MoveTo(1, 0);
    const std::vector<float> before = NewestXs(3, t);
    QmVector d{};
    d.x = 10.0f;
    t->ControlCallbackVector(0, &d);
    const std::vector<float> after = NewestXs(3, t);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_FLOAT_EQ(after[i], before[i] + 10.0f);
    EXPECT_FLOAT_EQ(t->GetKeys()[0].x, 11.0f);
}

TEST_F(SparkTest, EntriesAreQueuedInWorldSpace)
{
    _fnmSparklingTail* t = Start105("p.count=1,1 p.life=100.0 p.texindex=3 p.width=0.5,0.5 p.height=0.25,0.25");
    ASSERT_NE(t, nullptr);
    MoveTo(2, 1);
    QmkSpanglePrimitive* p = Prim();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetTopEntry(), nullptr);
    EXPECT_EQ(p->GetTopEntry()->_Type, QMK_PRIM_ENTRY_PARTICLE);
    EXPECT_TRUE(p->CheckSpangleBaseFlag(QMK_SPANGLE_FLAG_WORLD_PRIMS));
    const _qmkPrimitiveParticle& e = t->GetEntries()[0];
    EXPECT_FLOAT_EQ(e._x, 2.0f);
    EXPECT_FLOAT_EQ(e._y, 1.0f);
    EXPECT_EQ(e._tex, 3);
    EXPECT_FLOAT_EQ(e._w, 0.5f);
    EXPECT_FLOAT_EQ(e._h, 0.25f);
}

// Ranges whose ends lie further apart than the float range still draw a
// size between their ends: the queued entry's width is a number.
TEST_F(SparkTest, ARangeTooWideForAFloatDrawsBetweenItsEnds)
{
    _fnmSparklingTail* t = Start105("p.count=1,1 p.life=100.0 p.width=-3e38,3e38 p.height=-3e38,3e38");
    ASSERT_NE(t, nullptr);
    MoveTo(2, 1);
    ASSERT_NE(t->GetUsedList(), nullptr);
    const _qmkPrimitiveParticle& e = t->GetEntries()[0];
    EXPECT_TRUE(e._w >= -3e38f && e._w <= 3e38f) << e._w;
    EXPECT_TRUE(e._h >= -3e38f && e._h <= 3e38f) << e._h;
}

TEST_F(SparkTest, BadBlocksAreRefused)
{
    for (const char* c : {"p.curve=3", "p.pool=0", "p.colorkeys=[]", "p.texture=2", "params=0,0"}) {
        SCOPED_TRACE(c);
        _fnmSparklingTail* t = Start105(c);
        ASSERT_NE(t, nullptr);
        MoveTo(1, 0);
        EXPECT_TRUE(t->CheckError());
        EXPECT_EQ(t->GetTotalParticle(), 0);
    }
}

}  // namespace

// Keep aspect: each particle's height is the height minimum times its own
// width over the width minimum; without it the height is drawn from its range.
TEST_F(SparkTest, KeepAspectScalesTheHeightWithTheWidthDrawn)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep aspect" : "own range");
        _fnmSparklingTail* t =
            Start105(std::string("p.count=8,8 p.life=100.0 p.width=2,6 p.height=3,9 p.aspect=") + (keep ? "1" : "0"));
        ASSERT_NE(t, nullptr);
        MoveTo(4, 0);
        int n = 0;
        for (const auto* p = t->GetUsedList(); p; p = p->m_pNext, ++n) {
            EXPECT_GE(p->m_fWidth, 2.0f);
            EXPECT_LE(p->m_fWidth, 6.0f);
            if (keep) {
                EXPECT_FLOAT_EQ(p->m_fHeight, 1.5f * p->m_fWidth);
            } else {
                EXPECT_GE(p->m_fHeight, 3.0f);
                EXPECT_LE(p->m_fHeight, 9.0f);
            }
        }
        EXPECT_EQ(n, 9);
    }
}
