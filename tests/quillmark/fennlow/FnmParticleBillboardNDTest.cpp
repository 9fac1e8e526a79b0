// The node-following particle module: emission from the coordinate model's
// nodes, the decaying follow, drag, fade, camera pull and the refusals.
#include "FnmParticleBillboardND.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

namespace {

// Node n of this model sits at (n + x, 0, 0); x moves by the test.
class Nodes : public QmkSpangleBase {
public:
    QmUint32 AttachResource(QmkEssenceBase*) override { return 1; }
    QmUint32 GetNodeMatrix(QmMatrix* out, QmUint32 node) override
    {
        QmkMatrixUnit(out);
        out->m[12] = float(node) + x;
        return 1;
    }
    float x = 0.0f;
};

class NodeTest : public fnmtest::Geometry {
protected:
    NodeTest() { coord = &nodes; }
    _fnmParticleBillboardND* Start106(const std::string& fields)
    {
        if (!Start("trunk id=0\nbranch id=0 flags=1 coord=3\nleaf id=0 restype=8 flags=2\nres list=DTX index=0\n"
                   "momlist id=0\nmom id=106 " + fields + "\n"))
            return nullptr;
        Frame();
        return Mom<_fnmParticleBillboardND>();
    }
    Nodes nodes;
};

TEST_F(NodeTest, AParticleFollowsItsNodeWithADecayingWeight)
{
    _fnmParticleBillboardND* m = Start106("p.interval=1000.0 p.decay=0.25,0.25 p.life=100.0,100.0");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    ASSERT_NE(m->GetUsedList(), nullptr);
    std::vector<float> steps;
    float last = m->GetUsedList()->m_vPos.x;
    for (int f = 0; f < 6; ++f) {
        nodes.x += 1.0f;
        Frame();
        steps.push_back(m->GetUsedList()->m_vPos.x - last);
        last = m->GetUsedList()->m_vPos.x;
    }
    EXPECT_EQ(steps, (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
}

TEST_F(NodeTest, EachNodeEmitsItsOwnCount)
{
    _fnmParticleBillboardND* m =
        Start106("p.interval=1.0 p.life=100.0,100.0 p.nodes=[[0,0.0,0.0,0.0,0.0,0.0,3,0,0],[2,0.0,0.0,0.0,0.0,0.0,1,0,0]]");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTotalParticle(), 4);
    Frame();
    EXPECT_EQ(m->GetTotalParticle(), 8);
    EXPECT_FLOAT_EQ(m->GetEntries()[0]._x, 2.0f) << "the newest came from node 2";
}

TEST_F(NodeTest, TheCameraPullMovesEntriesTowardsTheViewer)
{
    _fnmParticleBillboardND* m = Start106("p.interval=1000.0 p.life=100.0,100.0 p.nodes=[[0,0.0,0.0,0.0,0.0,2.0,1,0,0]]");
    ASSERT_NE(m, nullptr);
    // The camera is at (0, 0, 50): straight up z from node 0.
    EXPECT_FLOAT_EQ(m->GetEntries()[0]._z, m->GetUsedList()->m_vPos.z + 2.0f);
}

TEST_F(NodeTest, TheLastFadeTimeOfLifeScalesAlpha)
{
    // A colour of three different channels: only the alpha byte falls.
    _fnmParticleBillboardND* m =
        Start106("p.interval=1000.0 p.life=15.0,15.0 p.fade=10.0 p.colorkeys=[[0.0,1.0,0.5,0.25,1.0]]");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetEntries()[0]._col, 0xFF7F3FFFu) << "unfaded before the last ten";
    for (int f = 0; f < 9; ++f) Frame();  // remaining life 5
    EXPECT_EQ(m->GetEntries()[0]._col, 0xFF7F3F7Fu);
}

// A negative life minimum makes particles immortal: their drawn life is never
// counted down, so it fades nothing either (read as a life, it could be below 0).
TEST_F(NodeTest, ANegativeLifeMinimumKeepsParticlesForEverAndUnfaded)
{
    _fnmParticleBillboardND* m = Start106("p.interval=1000.0 p.life=-1.0,5.0 p.fade=10.0");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    for (int f = 0; f < 300; ++f) Frame();
    ASSERT_NE(m->GetUsedList(), nullptr) << "still alive";
    EXPECT_EQ(m->GetTotalParticle(), 1);
    EXPECT_EQ(m->GetEntries()[0]._col & 0xFF, 255u);
}

TEST_F(NodeTest, DragStopsAtMinusOneWithItsFloor)
{
    for (int floor : {1, 0}) {
        SCOPED_TRACE(floor);
        _fnmParticleBillboardND* m =
            Start106("p.interval=1000.0 p.life=100.0,100.0 p.decay=1.0,1.0 p.velx=1.0,1.0 p.drag=-0.5 p.dragfloor=" +
                     std::to_string(floor));
        ASSERT_NE(m, nullptr);
        for (int f = 0; f < 3; ++f) Frame();
        const float before = m->GetUsedList()->m_vPos.x;
        Frame();  // age 5: k = -2.5
        const float step = m->GetUsedList()->m_vPos.x - before;
        if (floor) {
            EXPECT_FLOAT_EQ(step, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(step, -1.5f);
        }
    }
}

TEST_F(NodeTest, WithoutACoordinateModelOrWithBadNodesTheModuleIsInError)
{
    coord = nullptr;
    _fnmParticleBillboardND* m = Start106("p.interval=1.0");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->CheckError());
    coord = &nodes;
    for (const char* c : {"p.nodes=[]", "p.nodes=[[0,1.0]]", "p.pool=0", "params=1,2"}) {
        SCOPED_TRACE(c);
        m = Start106(c);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->CheckError());
        EXPECT_EQ(m->GetEntryNum(), 0);
    }
}

// The warm-up's scale rule of the billboard module (the same example): the
// length taken off once in the warm-up, a time past it reset to 0 in the frame.
TEST_F(NodeTest, TheWarmUpSubtractsTheCurveLengthOnceAndTheFrameResetsToZero)
{
    _fnmParticleBillboardND* m = Start106(std::string(fnmtest::kWarmUpScaleFields) + " p.life=100.0,100.0 p.width=1.0,1.0");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    ASSERT_EQ(m->GetEntryNum(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m->GetEntries()[i]._w, fnmtest::kWarmUpScaleWidths[i], 1e-4f) << i;
}

}  // namespace

namespace {

// A long warm-up on looping colour keys far shorter than a frame: the start
// and the first frames return, and every colour time lies inside the keys.
TEST_F(NodeTest, ALongWarmUpOnTinyLoopingColourKeysKeepsEveryColourTimeInside)
{
    _fnmParticleBillboardND* m = Start106("p.interval=1.0 p.warmup=3000 p.life=5000,5000 p.pool=4 p.colorloop=1 "
                                          "p.colorkeys=[[0.0,1.0,0.0,0.0,1.0],[0.00011,0.0,0.0,1.0,1.0]]");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    Frame();
    EXPECT_EQ(m->GetEntryNum(), 4);
    for (const auto* p = m->GetUsedList(); p; p = p->m_pNext) {
        EXPECT_GE(p->m_fColFrame, 0.0f);
        EXPECT_LT(p->m_fColFrame, 0.00011f);
    }
}

}  // namespace
namespace {

// With patterns off the cell words are never checked: a random start then
// reads nothing from them (the extremes would overflow the cell count).
TEST_F(NodeTest, WithPatternsOffARandomStartReadsNoCellWords)
{
    for (const char* cells : {"p.cellstart=-2147483648 p.cellend=2147483647", "p.cellstart=-5 p.cellend=2147483647",
                              "p.cellstart=2147483647 p.cellend=-2147483648"}) {
        SCOPED_TRACE(cells);
        _fnmParticleBillboardND* m =
            Start106(std::string("p.interval=1.0 p.life=100.0,100.0 p.cellrandom=1 p.pattern=0 ") + cells);
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        Frame();
        ASSERT_EQ(m->GetEntryNum(), 2);
        for (const auto* p = m->GetUsedList(); p; p = p->m_pNext) EXPECT_EQ(p->m_nPattern, 0);
        const _qmkPrimitiveParticle& e = m->GetEntries()[0];
        EXPECT_EQ(std::vector<float>({e._u0, e._v0, e._u1, e._v1}), std::vector<float>({0.0f, 0.0f, 1.0f, 1.0f}));
    }
}

}  // namespace
