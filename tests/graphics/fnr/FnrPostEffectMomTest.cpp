// The post effect module (5001) through a trunk: what each type switches on at
// its first frame and renews afterwards, the settings fed by its additive
// slots, and its refusal without the post-effect manager.
#include "fnr/FnrPostEffectMom.h"
#include "GameMomFixture.h"
#include "PxCaptureOutput.h"

using namespace fnrtest;
using fnktest::Fl;

namespace {

// Adds nothing to the shared engine fixture; it only gives these tests their own suite name. They
// share one pattern: Play loads a list of modules, Step runs one frame, and Names and Calls then
// show the manager calls of that frame alone, so a second Step can be checked for what is renewed
// and what is not.
class FnrPostEffectMomTest : public GameMomEngine {};

using NameList = std::vector<std::string>;

}  // namespace

// On the first frame a renewing type makes its switch-on calls and then its per-frame calls. Type
// 0 therefore shows the PEffectOn pair twice at first and once afterwards, while type 4 shows it
// once and then nothing. Types 17, 23, -1 and 99 share one result: everything is switched off
// once.
TEST_F(FnrPostEffectMomTest, EachTypeSwitchesOnAtTheStartAndRenewsAsItsRowSays)
{
    struct Row {
        int   type;
        NameList first, later;
    };
    const Row rows[] = {
        {0, {"PEffectOn", "PEffectOnEach", "PEffectOn", "PEffectOnEach"}, {"PEffectOn", "PEffectOnEach"}},
        {4, {"PEffectOn", "PEffectOnEach"}, {}},   // on at the start only
        {10, {"PEffectOn", "PEffectOnEach", "PEffectOn", "PEffectOnEach"}, {"PEffectOn", "PEffectOnEach"}},
        {15, {"PEffectOn", "PEffectOnEach", "PEffectOn", "PEffectOnEach", "Mono"}, {"PEffectOn", "PEffectOnEach", "Mono"}},
        {17, {"PEffectOffAll", "GlareOff", "ToneGlareOff"}, {}},
        {23, {"PEffectOffAll", "GlareOff", "ToneGlareOff"}, {}},
        {-1, {"PEffectOffAll", "GlareOff", "ToneGlareOff"}, {}},
        {99, {"PEffectOffAll", "GlareOff", "ToneGlareOff"}, {}},
        {25, {"GlareOn", "GlareOn", "GlareParam", "ToneRate", "Tint"}, {"GlareOn", "GlareParam", "ToneRate", "Tint"}},
        {26, {"ToneGlareOn", "ToneGlareOn", "GlareParam", "ToneRate", "Tint"},
         {"ToneGlareOn", "GlareParam", "ToneRate", "Tint"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        Play("mom id=5001 params=" + std::to_string(r.type) + "\n");
        Step();
        // The whole list is compared, so an extra call or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(Names(), r.first);
        const auto each = Calls("PEffectOnEach");
        // The switch-off and glare rows make no PEffectOnEach call, so there may be no element 0
        // to read.
        if (!each.empty()) {
            EXPECT_EQ(each[0].v[0], float(r.type));
        }
        Step();
        EXPECT_EQ(Names(), r.later);
    }
}

// Slot 0 receives 0.5 + 0.25 = 0.75 and slot 1 receives 2.0. The sums must not carry over: once
// the senders' windows have ended, Blur is still called, but with zeros.
TEST_F(FnrPostEffectMomTest, SendersSumIntoTheSlotsAndAFrameWithoutThemHandsZeros)
{
    // Two senders on slot 0, one on slot 1; their windows end after the first frame.
    Play("mom id=700 end=0.0 params=[[0]],0.5\nmom id=700 end=0.0 params=[[0]],0.25\n"
         "mom id=700 end=0.0 params=[[1]],2.0\nmom id=5001 params=11\n");
    Step();
    auto blur = Calls("Blur");
    ASSERT_EQ(blur.size(), 1u);
    EXPECT_FLOAT_EQ(blur[0].v[0], 0.75f);
    EXPECT_FLOAT_EQ(blur[0].v[1], 2.0f);
    Step();
    blur = Calls("Blur");
    ASSERT_EQ(blur.size(), 1u);
    EXPECT_EQ(blur[0].v, (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(FnrPostEffectMomTest, SettingsOfEveryFedTypeComeFromTheirSlots)
{
    // Slot i is sent i + 1, so each expected number names its source: the 2, 3, 1 of GlareParam
    // are slots 1, 2 and 0.
    std::string senders;
    for (int i = 0; i < 12; ++i) senders += "mom id=700 params=[[" + std::to_string(i) + "]]," + Fl(float(i + 1)) + "\n";
    struct Row {
        int         type;
        std::string call;
        std::vector<float> v;
    };
    const Row rows[] = {
        {13, "Blur", {1, 2}},
        {16, "Sepia", {1}},
        {18, "Solarization", {1, 2, 3}},
        {19, "Postarization", {1}},
        {20, "Mosaic", {1, 2}},
        {24, "DoF", {1, 2, 3, 4, 5}},
        {25, "GlareParam", {2, 3, 1}},   // width E[1], power E[2], limit E[0]
        {25, "ToneRate", {4}},
        {26, "Tint", {5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.call);
        Play(senders + "mom id=5001 params=" + std::to_string(r.type) + "\n");
        Step();
        const auto c = Calls(r.call);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].v, r.v);
    }
}

TEST_F(FnrPostEffectMomTest, MosaicWithoutSendersIsOneByOneAndScatteringTakesTheMaterialColour)
{
    // Nothing feeds the slots here, yet both Mosaic values must come out as 1, not as the 0 that
    // Blur gets from empty slots.
    Play("mom id=5001 params=20\n");
    Step();
    ASSERT_EQ(Calls("Mosaic").size(), 1u);
    EXPECT_EQ(Calls("Mosaic")[0].v, (std::vector<float>{1.0f, 1.0f}));

    Play("mom id=200 params=0.25,0.5,0.75,1.0,0,0\nmom id=700 params=[[7]],3.0\nmom id=700 params=[[11]],9.0\n"
         "mom id=5001 params=21\n");
    Step();
    const auto ls = Calls("LightScattering");
    ASSERT_EQ(ls.size(), 1u);
    const QmColorReal* c = Spangle()->GetMaterialColor();
    // A black material would equal slots that nothing was sent to, and the colour checks below
    // would then prove nothing.
    EXPECT_NE(c->_r, 0.0f);
    EXPECT_FLOAT_EQ(ls[0].v[6], c->_r);
    EXPECT_FLOAT_EQ(ls[0].v[7], c->_g);
    EXPECT_FLOAT_EQ(ls[0].v[8], c->_b);
    EXPECT_FLOAT_EQ(ls[0].v[0], 0.0f);    // Ray from E[0]: nothing sent
    EXPECT_FLOAT_EQ(ls[0].v[13], 3.0f);   // LightScale = E[7]
    EXPECT_FLOAT_EQ(ls[0].v[14], 9.0f);   // Depth = E[11]
    EXPECT_FLOAT_EQ(ls[0].v[15], 0.0f);   // DebugFlag
}

TEST_F(FnrPostEffectMomTest, ASlotBeyondTheTwelveChangesNothing)
{
    // Valid slots are 0 to 11, so 12 is the first index past the end.
    Play("mom id=700 params=[[12]],5.0\nmom id=5001 params=15\n");
    Step();
    ASSERT_EQ(Calls("Mono").size(), 1u);
    EXPECT_FLOAT_EQ(Calls("Mono")[0].v[0], 0.0f);
}

TEST_F(FnrPostEffectMomTest, WithoutItsManagerTheModuleIsRefusedWithItsMessage)
{
    // Cleared before Play so that the manager is already absent on the module's first frame.
    Running()[FNR_MGR_PEFFECT] = false;
    PxCaptureOutput out;
    Play("mom id=5001 params=11\n");
    Step();
    // The second frame gives a repeated message the chance to appear, which the find and rfind
    // comparison below would catch.
    Step();
    EXPECT_TRUE(MgrCalls().empty());
    const std::string message = "FNR: module 5001 needs the post effect manager, which is not running";
    ASSERT_NE(out.Text().find(message), std::string::npos) << out.Text();
    EXPECT_EQ(out.Text().find(message), out.Text().rfind(message));   // once, not every frame
    // The refused module still exists and reports its error state.
    ASSERT_NE(Mom<_app_fnmPostEffect2>(), nullptr);
    EXPECT_TRUE(Mom<_app_fnmPostEffect2>()->CheckError());

    // The glare types need the glare manager only.
    Play("mom id=5001 params=25\n");
    Step();
    // The post-effect manager is still off here. Two calls are the normal first frame of type 25:
    // one at the start and one renewal.
    EXPECT_EQ(Calls("GlareOn").size(), 2u);
}
