// The game's motion modules through a trunk on leaves with motions of known
// length: the model motion type set (10103) handing its type with every
// frame, carrying a loop's overshoot and the node's movement, its extern
// start frame and speed; the camera no-aspect motion set (5000) with its
// change flag, backward start and refusal of sprite and primitive leaves.
#include "FbdaWriter.h"
#include "GameMomFixture.h"
#include "QmkEssence.h"
#include "fnr/FnrMotionMom.h"
#include "Node/qnMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace fnktest;
using namespace fnrtest;

namespace {

// A node motion whose end frame is the chunk's float word ("FMOT").
class FrameCountMotion : public QmkEssenceMotion {
public:
    FrameCountMotion() : QmkEssenceMotion(QMK_MOTION_NODE) {}
    ~FrameCountMotion() override { m_pMotion = nullptr; }
    QmUint32 GetMatchingId() override { return QMK_TAG('F', 'M', 'O', 'T'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        std::memset(&motion_, 0, sizeof motion_);
        if (chunk->GetHeadSize() + 4 <= chunk->GetSize()) std::memcpy(&motion_.EndFrame, chunk->GetData(), 4);
        m_pMotion = &motion_;
        return 1;
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new FrameCountMotion(); }
    static QmUint32 GetId() { return QMK_TAG('F', 'M', 'O', 'T'); }

private:
    QNS_MOTION motion_;
};

class FnrMotionMomTest : public GameMomEngine {
protected:
    FnrMotionMomTest() { essences->AttachEssence(FrameCountMotion::SetUp, FrameCountMotion::GetId); }
    // A leaf of the resource type with motions of the given lengths.
    void PlayMotions(const std::string& moms, std::vector<float> lengths, int restype = 0)
    {
        std::vector<fbda::Resource> res;
        std::string lists;
        for (size_t i = 0; i < lengths.size(); ++i) {
            fbda::Bytes word(4);
            std::memcpy(word.data(), &lengths[i], 4);
            res.push_back({fbda::ResourceChunk("FMOT", word), -1, false});
            if (restype == 0) lists += "res list=DMO index=" + std::to_string(i) + "\n";
        }
        const fbda::Bytes pack = fbda::WritePack(res);
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=" + std::to_string(restype) + "\n" + lists +
                 "momlist id=0\n" + moms,
             1.0f, &pack);
    }
    // Model motion type set: p0 order, p1 passes, p3 speed, p7 carry, p8 node, info list.
    static std::string TypeSet(int order, int passes, float speed, int carry, const std::string& infos)
    {
        return "mom id=10103 params=" + std::to_string(order) + "," + std::to_string(passes) + ",3," + Fl(speed) +
               ",0,1.0,-1.0," + std::to_string(carry) + ",0,0,0,0,[" + infos + "]\n";
    }
    // Info: motion, end, loops, type, loop wait, entry wait, translate mode and xyz, rotate mode and degrees.
    static std::string TypeInfo(int motion, float end, int loops, int type, int tmode = 0, int rmode = 0,
                                QmVector t = QmVector(0, 0, 0), int rz = 0)
    {
        return "[" + std::to_string(motion) + "," + Fl(end) + "," + std::to_string(loops) + "," + std::to_string(type) +
               ",0.0,0.0," + std::to_string(tmode) + "," + Fl(t.x) + "," + Fl(t.y) + "," + Fl(t.z) + "," +
               std::to_string(rmode) + ",0,0," + std::to_string(rz) + "]";
    }
    // Motion set: p0 order, p1 passes, p2 source, info list.
    static std::string NoAspect(int order, int passes, const std::string& infos)
    {
        return "mom id=5000 params=" + std::to_string(order) + "," + std::to_string(passes) + ",3,0,0.0,[" + infos +
               "],0,0,0\n";
    }
    // Info: motion, speed, start, end, loops, slot.
    static std::string AspectInfo(int motion, float speed, float start = -1.0f, int loops = 0, int slot = 0)
    {
        return "[" + std::to_string(motion) + "," + Fl(speed) + "," + Fl(start) + ",-1.0," + std::to_string(loops) +
               "," + std::to_string(slot) + ",0,0,0.0,0.0,0]";
    }
    const SpangleCall* Handed() { return LastCall("frame"); }
};

}  // namespace

TEST_F(FnrMotionMomTest, TypeSetHandsItsTypeWithEveryFrameAndCarriesTheOvershoot)
{
    PlayMotions(TypeSet(0, 0, 1.5f, 0, TypeInfo(0, -1.0f, 2, 7)), {4.0f});
    std::vector<float> frames;
    for (int f = 0; f < 10; ++f) {
        Frame();
        if (const SpangleCall* c = Handed()) {
            EXPECT_EQ(c->layer, 7u);
            frames.push_back(c->v[0]);
        }
    }
    // Loop ends at 4.5 and 5.0 go on at 0.5 and 1.0; the last pass ends at 4 and finishes.
    EXPECT_EQ(frames, (std::vector<float>{0.0f, 1.5f, 3.0f, 0.5f, 2.0f, 3.5f, 1.0f, 2.5f}));
    auto* m = Mom<_fnmModelMotionTypeSet>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->CheckFinish());
    EXPECT_FALSE(m->CheckError());
    EXPECT_EQ(m->GetTag(), QMK_TAG('M', 'M', 'T', 'T'));
}

TEST_F(FnrMotionMomTest, TypeSetStartsAtTheSentFrameReducedByItsEnd)
{
    PlayMotions("mom id=700 params=[[0]],25.0\n" + TypeSet(2, 0, 0.0f, 0, TypeInfo(0, 10.0f, -1, 0)), {30.0f});
    Frame();
    ASSERT_NE(Handed(), nullptr);
    EXPECT_FLOAT_EQ(Handed()->v[0], 5.0f);
}

// Whole ends are taken off a sent start frame exactly, however large it is
// against the end: the frame starts below the end and is a number.
TEST_F(FnrMotionMomTest, TypeSetTakesWholeEndsOffAStartFramePastItsEnd)
{
    const struct {
        const char* start;
        float end, expect;
    } cases[] = {{"25.0", 10.0f, 5.0f}, {"123456789.0", 7.0f, 4.0f}, {"3.0e38", 0.1f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        PlayMotions(std::string("mom id=700 params=[[0]],") + c.start + "\n" +
                        TypeSet(2, 0, 0.0f, 0, TypeInfo(0, c.end, -1, 0)),
                    {30.0f});
        Frame();
        ASSERT_NE(Handed(), nullptr);
        const float f = Handed()->v[0];
        EXPECT_TRUE(f >= 0.0f && f < c.end) << f;
        if (c.expect >= 0.0f) {
            EXPECT_FLOAT_EQ(f, c.expect);
        }
    }
}

// A speed of 0, or one that is no number, holds the frame for the frame it
// is sent; it is not kept as the motion's frame.
TEST_F(FnrMotionMomTest, ASpeedSentForOneFrameFreezesThatFrameOnly)
{
    for (float sent : {0.0f, std::nanf(""), INFINITY, -INFINITY}) {
        SCOPED_TRACE(sent);
        PlayMotions("mom id=700 start=3.0 end=3.0 params=[[1]]," + Fl(sent) + "\n" +
                        TypeSet(2, 0, 1.0f, 0, TypeInfo(0, -1.0f, -1, 0)),
                    {100.0f});
        std::vector<float> steps;
        float last = 0.0f;
        for (int f = 0; f < 8; ++f) {
            Frame();
            const float now = Mom<_fnmModelMotionTypeSet>(1)->m_fFrame;
            ASSERT_TRUE(std::isfinite(now)) << f;
            steps.push_back(now - last);
            last = now;
        }
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 0.0f), 1);
        EXPECT_EQ(std::count(steps.begin(), steps.end(), 1.0f), 7);
    }
}

// A start or end frame that is no number: the start is the motion's first
// frame, the end its last, as for a negative one.
TEST_F(FnrMotionMomTest, TypeSetFramesThatAreNoNumberTakeTheMotionsEnds)
{
    PlayMotions("mom id=700 params=[[0]]," + Fl(std::nanf("")) + "\n" +
                    TypeSet(0, 0, 1.5f, 0, TypeInfo(0, std::nanf(""), 2, 7)),
                {4.0f});
    std::vector<float> frames;
    for (int f = 0; f < 10; ++f) {
        Frame();
        if (const SpangleCall* c = Handed()) frames.push_back(c->v[0]);
    }
    EXPECT_EQ(frames, (std::vector<float>{0.0f, 1.5f, 3.0f, 0.5f, 2.0f, 3.5f, 1.0f, 2.5f}));
}

TEST_F(FnrMotionMomTest, EachLoopEndMultipliesTheNodesStepIntoTheLeaf)
{
    QmkMatrixUnit(&ParamSpangle::NodeMatrix());
    QmkMatrixTranslateXYZ(&ParamSpangle::NodeMatrix(), 0.0f, 0.0f, 5.0f, &ParamSpangle::NodeMatrix());
    PlayMotions(TypeSet(0, 0, 1.0f, 1, TypeInfo(0, -1.0f, -1, 0)), {3.0f});
    for (int f = 1; f <= 9; ++f) {
        Frame();
        EXPECT_NEAR(Pos().z, 5.0f * float(f / 3), 1e-4f) << f;
    }
}

TEST_F(FnrMotionMomTest, TranslateModesTakeTheOverridesTheyName)
{
    QmkMatrixUnit(&ParamSpangle::NodeMatrix());
    QmkMatrixTranslateXYZ(&ParamSpangle::NodeMatrix(), 1.0f, 2.0f, 3.0f, &ParamSpangle::NodeMatrix());
    const QmVector over(10.0f, 20.0f, 30.0f);
    const float expect[7][3] = {{1, 2, 3}, {10, 2, 3}, {1, 20, 3}, {1, 2, 30}, {10, 20, 3}, {10, 2, 30}, {1, 20, 30}};
    for (int mode = 0; mode < 7; ++mode) {
        SCOPED_TRACE(mode);
        // Rotation mode 7 turns nothing, so the step is the translation alone.
        PlayMotions(TypeSet(2, 0, 1.0f, 1, TypeInfo(0, -1.0f, 0, 0, mode, 7, over)), {2.0f});
        for (int f = 0; f < 3; ++f) Frame();
        QmVector t;
        QmkMatrixGetTranslate(&t, &Mom<_fnmModelMotionTypeSet>()->m_MoveMatTemp);
        EXPECT_FLOAT_EQ(t.x, expect[mode][0]);
        EXPECT_FLOAT_EQ(t.y, expect[mode][1]);
        EXPECT_FLOAT_EQ(t.z, expect[mode][2]);
    }
}

TEST_F(FnrMotionMomTest, OrderTwoHoldsTheEndAndCarriesItOnce)
{
    QmkMatrixUnit(&ParamSpangle::NodeMatrix());
    QmkMatrixTranslateXYZ(&ParamSpangle::NodeMatrix(), 0.0f, 0.0f, 5.0f, &ParamSpangle::NodeMatrix());
    PlayMotions(TypeSet(2, 0, 1.0f, 1, TypeInfo(0, -1.0f, 0, 0) + "," + TypeInfo(0, -1.0f, 0, 0)), {4.0f});
    for (int f = 0; f < 20; ++f) Frame();
    auto* m = Mom<_fnmModelMotionTypeSet>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->CheckFinish());
    EXPECT_EQ(m->m_uInfoNum, 0u);
    EXPECT_EQ(m->m_fFrame, 4.0f);
    EXPECT_EQ(m->m_nSetChangedNum, 1);
    EXPECT_NEAR(Pos().z, 5.0f, 1e-4f);
}

TEST_F(FnrMotionMomTest, TypeSetRefusesWhatItCannotPlay)
{
    struct Row {
        const char* what;
        std::string mom;
        int restype;
    };
    const Row rows[] = {
        {"sprite leaf", TypeSet(0, 0, 1.0f, 0, TypeInfo(0, -1.0f, 0, 0)), 4},
        {"primitive leaf", TypeSet(0, 0, 1.0f, 0, TypeInfo(0, -1.0f, 0, 0)), 8},
        {"motion past the list", TypeSet(0, 0, 1.0f, 0, TypeInfo(3, -1.0f, 0, 0)), 0},
        {"empty list", TypeSet(0, 0, 1.0f, 0, ""), 0},
        {"short parameters", "mom id=10103 params=0,0,0,1.0\n", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlayMotions(r.mom, {4.0f}, r.restype);
        Frame();
        Frame();
        auto* m = Mom<_fnkMomBase>();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->CheckError());
        Frame();
        EXPECT_EQ(Handed(), nullptr);
    }
}

TEST_F(FnrMotionMomTest, TheChangeFlagMarksOnlyTheFrameThatStartedAnEntryByTransfer)
{
    PlayMotions(NoAspect(0, -1, AspectInfo(0, 1.0f) + "," + AspectInfo(1, 1.0f)), {3.0f, 3.0f});
    QmUint32 info = 0;
    int changes = 0;
    for (int f = 0; f < 12; ++f) {
        Frame();
        auto* m = Mom<_fnmCameraNoAspectMotionSet>();
        ASSERT_NE(m, nullptr);
        // The first entry's flag is cleared by the ExecCallingNow of its own frame.
        const bool changed = f > 0 && m->m_uInfoNum != info;
        EXPECT_EQ(_fnmCameraNoAspectMotionSet::IsChgCameraNoAspectMotion(), changed ? 1u : 0u) << f;
        changes += changed;
        info = m->m_uInfoNum;
    }
    EXPECT_GE(changes, 3);
    // A selection from the outside starts its entry without transfer.
    gChgCameraNoAspectMotion = 0;
    Mom<_fnmCameraNoAspectMotionSet>()->ControlCallback(0, 1 - int(info));
    EXPECT_EQ(Mom<_fnmCameraNoAspectMotionSet>()->m_uInfoNum, 1 - info);
    EXPECT_EQ(_fnmCameraNoAspectMotionSet::IsChgCameraNoAspectMotion(), 0u);
    Mom<_fnmCameraNoAspectMotionSet>()->ControlCallback(0, 9);
    EXPECT_EQ(Mom<_fnmCameraNoAspectMotionSet>()->m_uInfoNum, 1 - info);
}

TEST_F(FnrMotionMomTest, ABackwardEntryWithoutAStartBeginsAtTheLastFrameBelowTheEnd)
{
    PlayMotions(NoAspect(2, 0, AspectInfo(0, -1.0f, -1.0f, 0, 3)), {5.0f});
    std::vector<float> frames;
    for (int f = 0; f < 6; ++f) {
        Frame();
        ASSERT_NE(Handed(), nullptr);
        EXPECT_EQ(Handed()->layer, 3u);
        frames.push_back(Handed()->v[0]);
    }
    EXPECT_EQ(frames, (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f}));
}

TEST_F(FnrMotionMomTest, NoAspectSetRefusesSpriteAndPrimitiveLeavesAndPlaysALight)
{
    for (int restype : {4, 8}) {
        SCOPED_TRACE(restype);
        PlayMotions(NoAspect(0, 0, AspectInfo(0, 1.0f)), {5.0f}, restype);
        Frame();
        ASSERT_NE(Mom<_fnmCameraNoAspectMotionSet>(), nullptr);
        EXPECT_TRUE(Mom<_fnmCameraNoAspectMotionSet>()->CheckError());
    }
    PlayMotions(NoAspect(0, 0, AspectInfo(7, 1.0f)), {5.0f});
    Frame();
    EXPECT_TRUE(Mom<_fnmCameraNoAspectMotionSet>()->CheckError());
    PlayMotions(NoAspect(0, 0, AspectInfo(0, 1.0f)), {}, 7);
    Frame();
    EXPECT_FALSE(Mom<_fnmCameraNoAspectMotionSet>()->CheckError());
}

// An entry whose phase offset (clock x speed) is past the float range: the
// offset is dropped, the entry plays from its start frame and ends as any.
TEST_F(FnrMotionMomTest, APhaseOffsetPastTheFloatRangeLeavesTheStartFrame)
{
    // Entry 1: speed 3e38, the branch clock, no loops: reached after entry 0's three frames.
    PlayMotions(NoAspect(0, 0, AspectInfo(0, 1.0f) + ",[1,3.0e38,-1.0,-1.0,0,0,1,0,0.0,0.0,0]"), {3.0f, 5.0f});
    std::vector<float> handed;
    for (int f = 0; f < 6; ++f) {
        Frame();
        ASSERT_NE(Handed(), nullptr);
        handed.push_back(Handed()->v[0]);
    }
    auto* m = Mom<_fnmCameraNoAspectMotionSet>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_uInfoNum, 1u);
    // Entry 1 handed from frame 0 (its start, then its first frame), then at
    // once past its end: held at its last frame - 1.
    EXPECT_EQ(handed, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f, 4.0f, 4.0f}));
}
