// Model and motion modules through a trunk on model leaves with motions of
// known length: the info sequence and its loops, backwards play, a late
// start's phase, the carried node movement, the frame counter and the model
// switch.
#include "FbdaMoms.h"
#include "FnmMotion.h"
#include "FnmParamTestSupport.h"
#include "QmkEssence.h"
#include "Node/qnMotion.h"

#include <cmath>
#include <cstring>

using namespace fnktest;

namespace {

// A node motion of a given end frame ("FMOT", the frame as a float word).
class LengthMotion : public QmkEssenceMotion {
public:
    LengthMotion() : QmkEssenceMotion(QMK_MOTION_NODE) {}
    ~LengthMotion() override { m_pMotion = nullptr; }
    QmUint32 GetMatchingId() override { return QMK_TAG('F', 'M', 'O', 'T'); }
    QmUint32 AttachChunkData(QmChunk* chunk) override
    {
        std::memset(&motion_, 0, sizeof motion_);
        if (chunk->GetHeadSize() + 4 <= chunk->GetSize()) std::memcpy(&motion_.EndFrame, chunk->GetData(), 4);
        m_pMotion = &motion_;
        return 1;
    }
    static QmkEssenceBase* SetUp(QmChunk*) { return new LengthMotion(); }
    static QmUint32 GetId() { return QMK_TAG('F', 'M', 'O', 'T'); }

private:
    QNS_MOTION motion_;
};

fbda::Bytes Word(float f)
{
    fbda::Bytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}

class FnmMotionTest : public ParamEngine {
protected:
    FnmMotionTest() { essences->AttachEssence(LengthMotion::SetUp, LengthMotion::GetId); }
    // A model leaf with models 0-1 (resources 0, 1) and motions of the given
    // lengths (resources 2, ...).
    void PlayModel(const std::string& mom, std::vector<float> lengths, const std::string& leafExtra = "")
    {
        std::vector<fbda::Resource> res = {{TestChunk(1), -1, false}, {TestChunk(2), -1, false}};
        std::string lists = "res list=DMD index=0\nres list=DMD index=1\n";
        for (size_t i = 0; i < lengths.size(); ++i) {
            res.push_back({fbda::ResourceChunk("FMOT", Word(lengths[i])), -1, false});
            lists += "res list=DMO index=" + std::to_string(2 + i) + "\n";
        }
        const fbda::Bytes pack = fbda::WritePack(res);
        Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0 " + leafExtra + "\n" + lists + "momlist id=0\n" + mom,
             1.0f, &pack);
    }
    // Info words of the motion set: resource, speed, start, end, loops, slot, phase counter.
    static std::string Info(int res, float speed, int loops = 0, int phase = 0, int consume = 0)
    {
        return "[" + std::to_string(res) + "," + Fl(speed) + ",-1.0,-1.0," + std::to_string(loops) + ",0," +
               std::to_string(phase) + "," + std::to_string(consume) + ",0.0,0.0,0]";
    }
    float Frame0()
    {
        const SpangleCall* c = LastCall("frame");
        return c ? c->v[0] : -1.0f;
    }
};

}  // namespace

TEST_F(FnmMotionTest, MotionSetPlaysItsInfosInOrderThroughItsLoopsAndFinishes)
{
    PlayModel("mom id=500 params=0,1,0,0,0.0,[" + Info(0, 1.0f) + "," + Info(1, 1.0f) + "],0,0,0\n", {3.0f, 3.0f});
    std::vector<QmUint32> infos;
    auto* m = static_cast<_fnmMotionSet*>(nullptr);
    for (int f = 0; f < 20; ++f) {
        Frame();
        m = Mom<_fnmMotionSet>();
        ASSERT_NE(m, nullptr);
        if (infos.empty() || infos.back() != m->m_uInfoNum) infos.push_back(m->m_uInfoNum);
        if (m->CheckFinish()) break;
    }
    EXPECT_EQ(infos, (std::vector<QmUint32>{0, 1, 0, 1}));
    EXPECT_TRUE(m->CheckFinish());
}

TEST_F(FnmMotionTest, MotionsComeFromTheMotionListNotTheMorphTargetList)
{
    // Resource 2 (length 50) stands in the morph-target list, resource 3
    // (length 5) in the motion list: info 0 is the motion of length 5.
    std::vector<fbda::Resource> res = {{TestChunk(1), -1, false},
                                       {TestChunk(2), -1, false},
                                       {fbda::ResourceChunk("FMOT", Word(50.0f)), -1, false},
                                       {fbda::ResourceChunk("FMOT", Word(5.0f)), -1, false}};
    const fbda::Bytes pack = fbda::WritePack(res);
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0\nres list=DMD index=0\nres list=DMT index=2\n"
         "res list=DMO index=3\nmomlist id=0\nmom id=500 params=2,0,0,0,0.0,[" + Info(0, 1.0f) + "],0,0,0\n",
         1.0f, &pack);
    Frame();
    const auto* m = Mom<_fnmMotionSet>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->CheckError());
    EXPECT_FLOAT_EQ(m->m_fFrameEnd, 5.0f);
}

TEST_F(FnmMotionTest, BackwardsPlayRunsFromTheLastFrameDownToZero)
{
    PlayModel("mom id=500 params=2,0,0,0,0.0,[" + Info(0, -1.0f) + "],0,0,0\n", {5.0f});
    std::vector<float> frames;
    for (int f = 0; f < 6; ++f) {
        Frame();
        frames.push_back(Frame0());
    }
    EXPECT_EQ(frames, (std::vector<float>{4.0f, 3.0f, 2.0f, 1.0f, 0.0f, 0.0f}));
}

// Start and end frames that are no number are unset ones, forward and
// backward; a speed that is no number plays nothing instead of making the
// frame NaN.
TEST_F(FnmMotionTest, MotionSetFramesThatAreNoNumberStayFrames)
{
    auto play = [&](float speed, float start, float end) {
        const std::string info = "[0," + Fl(speed) + "," + Fl(start) + "," + Fl(end) + ",1,0,0,0,0.0,0.0,0]";
        PlayModel("mom id=500 params=2,0,0,0,0.0,[" + info + "],0,0,0\n", {5.0f});
        std::vector<float> frames;
        for (int f = 0; f < 12; ++f) {
            Frame();
            frames.push_back(Frame0());
        }
        return frames;
    };
    const float nan = std::nanf("");
    for (float speed : {1.0f, -1.0f}) {
        SCOPED_TRACE(speed);
        const std::vector<float> unset = play(speed, -1.0f, -1.0f);
        EXPECT_EQ(play(speed, nan, -1.0f), unset);
        EXPECT_EQ(play(speed, -1.0f, nan), unset);
    }
    for (float f : play(nan, -1.0f, -1.0f)) EXPECT_EQ(f, 0.0f);
    // A frame or speed sent by message that is no number is not taken.
    play(1.0f, -1.0f, -1.0f);
    auto* m = Mom<_fnmMotionSet>();
    ASSERT_NE(m, nullptr);
    int bits;
    std::memcpy(&bits, &nan, sizeof bits);
    const float frame = m->m_fFrame, speed = m->m_fFrameSpeed;
    m->ControlCallback(1, bits);
    m->ControlCallback(2, bits);
    EXPECT_EQ(m->m_fFrame, frame);
    EXPECT_EQ(m->m_fFrameSpeed, speed);
}

TEST_F(FnmMotionTest, ALateStartTakesItsPhaseAndConsumesItsLoops)
{
    // Branch time 250 at the first frame, span 100: 50 frames in.
    PlayModel("mom id=500 params=2,0,0,0,0.0,[" + Info(0, 1.0f, 5, 1, 0) + "],0,0,0\n", {100.0f}, "sleep=250.0");
    for (int f = 0; f < 400 && !Mom<_fnmMotionSet>(); ++f) Frame();
    ASSERT_NE(Mom<_fnmMotionSet>(), nullptr);
    const float bt = Mom<_fnmMotionSet>()->GetBranchCounter() - 1.0f;
    EXPECT_NEAR(Mom<_fnmMotionSet>()->m_fFrame, std::fmod(bt, 100.0f) + 1.0f, 1e-4f);
    EXPECT_EQ(Mom<_fnmMotionSet>()->m_nLoopNum, 5);
    // Consuming: two whole spans exceed one loop, so the frame jumps to the cut frame.
    PlayModel("mom id=500 params=2,0,0,0,0.0,[" + Info(0, 1.0f, 1, 1, 1) + "],0,0,0\n", {100.0f}, "sleep=250.0");
    for (int f = 0; f < 400 && !Mom<_fnmMotionSet>(); ++f) Frame();
    ASSERT_NE(Mom<_fnmMotionSet>(), nullptr);
    EXPECT_EQ(Mom<_fnmMotionSet>()->m_nLoopNum, 0);
    EXPECT_NEAR(Mom<_fnmMotionSet>()->m_fFrame, 99.0f, 1.0f + 1e-4f);
}

TEST_F(FnmMotionTest, ModelMotionSetCarriesTheNodesEndPoseAtEachMotionEnd)
{
    QmkMatrixTranslateXYZ(&ParamSpangle::NodeMatrix(), 0.0f, 0.0f, 5.0f, &ParamSpangle::NodeMatrix());
    const std::string info = "[0,-1.0,0,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0]";
    PlayModel("mom id=501 params=0,-1,0,1.0,0,1.0,-1.0,1,0,0,0,0,[" + info + "]\n", {3.0f});
    // The motion reaches its end every third frame and is carried there.
    for (int f = 1; f <= 9; ++f) {
        Frame();
        EXPECT_NEAR(Pos().z, 5.0f * float(f / 3), 1e-4f) << f;
    }
    EXPECT_GE(Mom<_fnmModelMotionSet>()->m_nSetChangedNum, 3);
}

// A sent start frame past the end loses whole ends exactly, however large it
// is against the end: the frame starts below the end and is a number.
TEST_F(FnmMotionTest, ModelMotionSetTakesWholeEndsOffAStartFramePastItsEnd)
{
    const struct {
        const char* start;
        float end, expect;
    } cases[] = {{"25.0", 10.0f, 5.0f}, {"123456789.0", 7.0f, 4.0f}, {"3.0e38", 0.1f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string info = "[0," + Fl(c.end) + ",-1,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0]";
        PlayModel(std::string("mom id=700 params=[[0]],") + c.start +
                      "\nmom id=501 params=2,0,0,0.0,0,1.0,-1.0,0,0,0,0,0,[" + info + "]\n",
                  {30.0f});
        Frame();
        const float f = Frame0();
        EXPECT_TRUE(f >= 0.0f && f < c.end) << f;
        if (c.expect >= 0.0f) {
            EXPECT_FLOAT_EQ(f, c.expect);
        }
    }
}

// An end frame that is no number is the motion's last frame, as a negative
// one is; a speed that is no number holds the frame instead of making it NaN.
TEST_F(FnmMotionTest, ModelMotionSetFramesThatAreNoNumberStayFrames)
{
    auto play = [&](float speed, float end) {
        const std::string info = "[0," + Fl(end) + ",1,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0]";
        PlayModel("mom id=501 params=0,-1,0," + Fl(speed) + ",0,1.0,-1.0,0,0,0,0,0,[" + info + "]\n", {3.0f});
        std::vector<float> frames;
        for (int f = 0; f < 10; ++f) {
            Frame();
            frames.push_back(Mom<_fnmModelMotionSet>()->m_fFrame);
        }
        return frames;
    };
    const std::vector<float> byLast = play(1.0f, -1.0f);
    EXPECT_EQ(play(1.0f, std::nanf("")), byLast);
    for (float bad : {std::nanf(""), INFINITY}) {
        for (float f : play(bad, -1.0f)) EXPECT_EQ(f, 0.0f) << bad;
    }
}

TEST_F(FnmMotionTest, ModelMotionRotateModeThreeTakesZFromItsOverride)
{
    ParamSpangle::NodeMatrix() = QmMatrix{};
    QmkMatrixUnit(&ParamSpangle::NodeMatrix());
    const std::string info = "[0,-1.0,0,0.0,0.0,0,0.0,0.0,0.0,3,0,0,90]";
    PlayModel("mom id=501 params=0,-1,0,1.0,0,1.0,-1.0,1,0,0,0,0,[" + info + "]\n", {2.0f});
    for (int f = 0; f < 3; ++f) Frame();  // one motion end
    // The carried turn is 90 x 182 units about z: the leaf's x axis turns towards y.
    QmVector x(1, 0, 0), out;
    QmkMatrixCalcVector(&out, Leaf()->_getLocalMatrixPtr(), &x);
    EXPECT_NEAR(QmkAbs(out.y), QmkAbs(QmkSin(90 * 182)), 1e-3f);
}

TEST_F(FnmMotionTest, MotionFrameSetStopsAdvancingAtItsEndFrame)
{
    PlayModel("mom id=502 params=0,10.0,50.0,100.0\n", {});
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_FLOAT_EQ(dynamic_cast<ParamSpangle*>(Leaf()->_getSpangle())->frame, 100.0f);
}

TEST_F(FnmMotionTest, ModelSetAttachesItsModelAndRedrawsEveryPeriodPlusOne)
{
    PlayModel("mom id=230 params=1,0,0.0\n", {});
    Frame();
    ASSERT_FALSE(Attached().empty());
    EXPECT_EQ(Attached().back(), data->GetResourcePtr(1));
    PlayModel("mom id=230 params=0,2,30.0\n", {});
    std::vector<float> counts;
    for (int f = 0; f < 33; ++f) {
        Frame();
        counts.push_back(Mom<_fnmModelSet>()->m_fCount);
    }
    EXPECT_EQ(counts[29], 30.0f);  // counted 30 frames
    EXPECT_EQ(counts[30], 0.0f);   // drawn on the following one
    EXPECT_EQ(counts[31], 1.0f);
    PlayModel("mom id=230 params=5,0,0.0\n", {});
    Frame();
    EXPECT_TRUE(Mom<_fnkMomBase>()->CheckError());
}

TEST_F(FnmMotionTest, EveryModuleOfThePackWritersTableIsRegistered)
{
    for (int32_t id : {0, 11, 20, 31, 40, 50, 60, 63, 150, 200, 207, 230, 250, 256, 300, 303, 373, 374, 401, 450, 452, 500,
                       501, 502, 550, 602, 607, 612, 650, 700, 712, 810001}) {
        const fbda::MomLayout* layout = fbda::FindMom(id);
        ASSERT_NE(layout, nullptr) << id;
        EXPECT_NE(moms->_GetMomentumSetup(QmUint32(id)), nullptr) << layout->name;
    }
    EXPECT_FALSE(FnmRegisterParamMomentums(moms));  // every id is held already
}

TEST_F(FnmMotionTest, MotionSetLinksIntoEachLaterMotionOverItsLinkTime)
{
    // Two motions of 3 frames; info 1 starts on the third frame. The first
    // info starts without a link.
    struct Case {
        const char* linkTime;
        float frame;
        std::vector<float> rates;
    } cases[] = {{"2.0", 2.0f, {0.0f, 0.5f, 1.0f}}, {"-1.0", 3.0f, {0.0f, 1.0f}}};
    for (const Case& c : cases) {
        PlayModel("mom id=500 params=0,0,0,1," + std::string(c.linkTime) + ",[" + Info(0, 1.0f) + "," +
                      Info(1, 1.0f) + "],0,0,0\n",
                  {3.0f, 3.0f});
        std::vector<float> rates;
        for (int f = 0; f < 9; ++f) {
            Frame();
            if (const SpangleCall* link = LastCall("link")) {
                EXPECT_GE(f, 2) << c.linkTime;
                EXPECT_FLOAT_EQ(link->v[0], c.frame) << c.linkTime;
                rates.push_back(link->v[1]);
            }
        }
        EXPECT_EQ(rates, c.rates) << c.linkTime;
    }
}

TEST_F(FnmMotionTest, MotionSetHoldsForItsLoopWaitAndItsWaitBeforeTheNextInfo)
{
    // A 3-frame motion played twice (one loop) with a loop wait of 2 frames,
    // then a wait of 3 frames on its last frame before info 1 follows.
    const std::string info0 = "[0,1.0,-1.0,-1.0,1,0,0,0,2.0,3.0,0]";
    PlayModel("mom id=500 params=0,0,0,0,0.0,[" + info0 + "," + Info(1, 1.0f) + "],0,0,0\n", {3.0f, 3.0f});
    std::vector<float> frames;
    for (int f = 0; f < 14; ++f) {
        Frame();
        ASSERT_NE(Mom<_fnmMotionSet>(), nullptr);
        if (Mom<_fnmMotionSet>()->m_uInfoNum != 0) break;
        frames.push_back(Frame0());
    }
    // The loop wait holds two frames past the end, the info wait three more
    // after the frame that reaches it; info 1 comes on the eleventh frame.
    EXPECT_EQ(frames, (std::vector<float>{0, 1, 2, 2, 2, 0, 1, 2, 2, 2}));
}

// A model leaf's modules see its model list and its texture list, each entry
// as the resource it names; past the end, nothing.
TEST_F(FnmMotionTest, AModelLeafsModulesSeeItsModelsAndTextures)
{
    std::vector<fbda::Resource> res = {{TestChunk(1), -1, false},
                                       {TestChunk(2), -1, false},
                                       {fbda::ResourceChunk("FMOT", Word(5.0f)), -1, false}};
    const fbda::Bytes pack = fbda::WritePack(res);
    Load("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=0\nres list=DMD index=0\nres list=DMD index=1\n"
         "res list=DTX index=1\nres list=DMO index=2\nmomlist id=0\nmom id=500 params=2,0,0,0,0.0,[" +
             Info(0, 1.0f) + "],0,0,0\n",
         1.0f, &pack);
    Frame();
    _fnkMomBase* m = Mom<_fnmMotionSet>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetLeafModelCount(), 2);
    ASSERT_NE(m->GetLeafModel(0), nullptr);
    EXPECT_NE(m->GetLeafModel(0), m->GetLeafModel(1));
    EXPECT_EQ(m->GetLeafModel(2), nullptr);
    ASSERT_EQ(m->GetLeafTextureCount(), 1);
    EXPECT_EQ(m->GetLeafTexture(0), m->GetLeafModel(1));   // the resource its entry names
    EXPECT_EQ(m->GetLeafTexture(1), nullptr);
}

// The model sequencer starts its link before it takes the next motion, so a
// link frame of -1 is the end of the motion being left (3 here, not the 7 of
// the motion it links into).
TEST_F(FnmMotionTest, ModelMotionSetLinksFromTheEndOfTheMotionItLeaves)
{
    const auto info = [](int motion) { return "[" + std::to_string(motion) + ",-1.0,0,0.0,0.0,0,0.0,0.0,0.0,0,0,0,0]"; };
    PlayModel("mom id=501 params=0,0,0,1.0,1,2.0,-1.0,0,0,0,0,0,[" + info(0) + "," + info(1) + "]\n", {3.0f, 7.0f});
    std::vector<float> rates;
    for (int f = 0; f < 8; ++f) {
        Frame();
        if (const SpangleCall* link = LastCall("link")) {
            EXPECT_FLOAT_EQ(link->v[0], 3.0f) << f;
            rates.push_back(link->v[1]);
        }
    }
    EXPECT_EQ(rates, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    ASSERT_NE(Mom<_fnmModelMotionSet>(), nullptr);
    EXPECT_EQ(Mom<_fnmModelMotionSet>()->m_uInfoNum, 1u);   // within the second motion
}

// Control words: info 2 is loaded without a step of the sequence, one past
// the list (or below 0) changes nothing; the model switch takes a model of
// its list or model 0, attaching only a model that differs from the last.
TEST_F(FnmMotionTest, ControlCallbacksChooseAnInfoOrAModelOfTheirLists)
{
    PlayModel("mom id=500 params=0,-1,3,0,0.0,[" + Info(0, 1.0f) + "," + Info(1, 1.0f) + "," + Info(2, 1.0f) +
                  "],0,0,0\n",
              {3.0f, 5.0f, 7.0f});
    Frame();
    auto* m = Mom<_fnmMotionSet>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_uInfoNum, 0u);
    m->ControlCallback(0, 2);
    EXPECT_EQ(m->m_uInfoNum, 2u);
    EXPECT_FLOAT_EQ(m->m_fFrameEnd, 7.0f);
    EXPECT_EQ(m->m_pInstHMT, data->GetResourcePtr(4));
    for (int bad : {3, -1}) {
        m->ControlCallback(0, bad);
        EXPECT_EQ(m->m_uInfoNum, 2u) << bad;
        EXPECT_FLOAT_EQ(m->m_fFrameEnd, 7.0f) << bad;
    }

    PlayModel("mom id=230 params=0,0,0.0\n", {});
    Frame();
    auto* set = Mom<_fnmModelSet>();
    ASSERT_NE(set, nullptr);
    ASSERT_FALSE(Attached().empty());
    EXPECT_EQ(Attached().back(), data->GetResourcePtr(0));
    const size_t attached = Attached().size();
    set->ControlCallback(0, 0);   // model 0 again: nothing attached
    EXPECT_EQ(Attached().size(), attached);
    set->ControlCallback(1, 0);
    ASSERT_EQ(Attached().size(), attached + 1);
    EXPECT_EQ(Attached().back(), data->GetResourcePtr(1));
    set->ControlCallback(2, 0);   // no model 2: model 0
    EXPECT_EQ(set->m_nModel, 0);
    ASSERT_EQ(Attached().size(), attached + 2);
    EXPECT_EQ(Attached().back(), data->GetResourcePtr(0));
}
