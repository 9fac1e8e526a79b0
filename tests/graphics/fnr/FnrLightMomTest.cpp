// The point light (370), ambient light (372), fog (400) and light-scattering
// (10310) modules through a trunk, against the recording managers: what each
// hands its manager frame by frame, its extern slots, and its refusal.
#include "fnr/FnrLightMom.h"
#include "GameMomFixture.h"
#include "LightMgr.h"
#include "PxCaptureOutput.h"

using namespace fnrtest;
using fnktest::Fl;

namespace {

// Each test plays a chain of modules, calls Step for one frame, then reads what the recording
// managers got. The record covers the latest Step alone, so calls must be read before the next
// one.
class FnrLightMomTest : public GameMomEngine {
protected:
    // A leaf coloured (0.25, 0.5, 0.75) and placed at (1, 2, 3) before `moms`.
    void PlayLit(const std::string& moms)
    {
        // The two modules go ahead of `moms` in the list, so the module under test already finds
        // colour and position on its first frame.
        Play("mom id=200 params=0.25,0.5,0.75,1.0,0,0\nmom id=0 params=1.0,2.0,3.0,0,0\n" + moms);
    }
    // Compares three floats of a recorded call, from index `first` on, with the material colour
    // the spangle has now; call it before another Step.
    void ExpectMaterial(const MgrCall& c, size_t first)
    {
        const QmColorReal* m = Spangle()->GetMaterialColor();
        // A black material would also match a call that was handed zeros, so green must be
        // non-zero.
        EXPECT_NE(m->_g, 0.0f);
        EXPECT_FLOAT_EQ(c.v[first], m->_r);
        EXPECT_FLOAT_EQ(c.v[first + 1], m->_g);
        EXPECT_FLOAT_EQ(c.v[first + 2], m->_b);
    }
};

}  // namespace

TEST_F(FnrLightMomTest, PointLightAtTheModulePositionWithASentNearForThatFrameOnly)
{
    // Slot 1 replaces the near word, 2.0. With end=0.0 the sender covers the first frame only.
    PlayLit("mom id=700 end=0.0 params=[[1]],7.0\nmom id=370 params=3,9.0,2.0,40.0\n");
    Step();
    auto c = Calls("PointLight");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].v[0], float(LIGHT_SCENE_ETC));
    EXPECT_EQ(c[0].v[1], 3.0f);
    ExpectMaterial(c[0], 2);
    EXPECT_FLOAT_EQ(c[0].v[5], 1.0f);
    EXPECT_FLOAT_EQ(c[0].v[6], 2.0f);
    EXPECT_FLOAT_EQ(c[0].v[7], 3.0f);
    EXPECT_FLOAT_EQ(c[0].v[8], 7.0f);    // near sent
    EXPECT_FLOAT_EQ(c[0].v[9], 40.0f);   // far own
    EXPECT_FLOAT_EQ(c[0].v[10], 0.0f);   // at once
    // The light is handed over again on each frame; with nothing in slot 1 the near value falls
    // back from 7.0 to the module's own 2.0.
    Step();
    c = Calls("PointLight");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FLOAT_EQ(c[0].v[8], 2.0f);    // the sender's window is over
}

TEST_F(FnrLightMomTest, PointLightSlotHoldingTheMarkerKeepsItsOwnRange)
{
    // Slot 2 is the far range. A sent -1.0 counts as nothing sent, so far stays 40.0 and does not
    // become -1.0.
    PlayLit("mom id=700 params=[[2]],-1.0\nmom id=370 params=0,1.0,2.0,40.0\n");
    Step();
    ASSERT_EQ(Calls("PointLight").size(), 1u);
    EXPECT_FLOAT_EQ(Calls("PointLight")[0].v[9], 40.0f);
}

TEST_F(FnrLightMomTest, AmbientFromTheMaterialColourReachesTheManagerOnceWhileItStays)
{
    // The leading 1 selects the material colour. The three colour words are zero, so a module that
    // read them instead would fail the non-zero green check.
    PlayLit("mom id=372 params=1,0.0,0.0,0.0\n");
    Step();
    auto c = Calls("Ambient");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].v[0], float(LIGHT_SCENE_ETC));
    ExpectMaterial(c[0], 1);
    EXPECT_FLOAT_EQ(QmkEnvGet()->GetAmbientLightColor()->_g, Spangle()->GetMaterialColor()->_g);
    // The colour is the same on both further frames, so the manager is not called again.
    Step();
    Step();
    EXPECT_TRUE(Calls("Ambient").empty());
}

TEST_F(FnrLightMomTest, AmbientFromItsWordsSetsTheEnvironmentEveryFrameAndTheManagerAtTheStart)
{
    // The leading 0 selects the module's own three colour words over the leaf's material colour.
    PlayLit("mom id=372 params=0,0.1,0.2,0.3\n");
    Step();
    auto c = Calls("Ambient");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].v, (std::vector<float>{float(LIGHT_SCENE_ETC), 0.1f, 0.2f, 0.3f, 0.0f}));
    // Blackening the environment between frames tells the two targets apart: blue returns to 0.3
    // although the manager gets no second call.
    const QmColorReal black{};
    QmkEnvGet()->SetAmbientLightColor(&black);
    Step();
    EXPECT_TRUE(Calls("Ambient").empty());
    EXPECT_FLOAT_EQ(QmkEnvGet()->GetAmbientLightColor()->_b, 0.3f);
}

TEST_F(FnrLightMomTest, FogFollowsItsSwitchSlotsAndTurnsOffWithoutThem)
{
    // Slot 2 only for the first frame: fog on with near and far 0.0.
    PlayLit("mom id=700 end=0.0 params=[[2]],1.0\nmom id=400\n");
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"FogEnable", "FogSet"}));
    auto c = Calls("FogSet");
    ExpectMaterial(c[0], 0);
    // The values after the colour start with near and far, both 0.0 because slots 0 and 1 have no
    // sender.
    EXPECT_EQ(std::vector<float>(c[0].v.begin() + 3, c[0].v.end()), (std::vector<float>{0.0f, 0.0f, 0.0f, 10.0f}));
    Step();
    // The sender has ended, so no slot is held and switching off is the only call of the frame.
    EXPECT_EQ(Names(), (std::vector<std::string>{"FogOff"}));

    // Two senders on the near slot add up.
    PlayLit("mom id=700 params=[[0]],5.0\nmom id=700 params=[[0]],2.5\nmom id=700 params=[[1]],90.0\n"
            "mom id=700 params=[[3]],1.0\nmom id=400\n");
    Step();
    c = Calls("FogSet");
    ASSERT_EQ(c.size(), 1u);
    // Senders to one slot are summed, not overwritten: 5.0 + 2.5 = 7.5.
    EXPECT_FLOAT_EQ(c[0].v[3], 7.5f);
    EXPECT_FLOAT_EQ(c[0].v[4], 90.0f);
}

TEST_F(FnrLightMomTest, ScatteringCallsItsThirteenSettersWithParameterPlusSlot)
{
    std::string words;
    for (int i = 0; i < 21; ++i) {
        // Words 7 to 10 are the integers month, day, hour and minute; the rest are i + 0.5. Since
        // each word differs, a setter's arguments show which words it was given.
        const bool integer = i >= 7 && i <= 10;
        words += (i ? "," : "") + (integer ? std::to_string(i) : Fl(float(i) + 0.5f));
    }
    // Two halves make one more month; 0.7 on the day is truncated away.
    Play("mom id=700 params=[[7]],0.5\nmom id=700 params=[[7]],0.5\nmom id=700 params=[[8]],0.7\n"
         "mom id=700 params=[[0]],10.0\nmom id=10310 params=" + words + "\n");
    Step();
    EXPECT_EQ(Names(), (std::vector<std::string>{"LSSolar", "LSRayleigh", "LSMie", "LSTurbidity", "LSIn", "LSOut",
                                                 "LSMonthDay", "LSHourMinute", "LSLatLon", "LSStdLon", "LSWave",
                                                 "LSVisual", "LSNorth"}));
    // Word 0 is 0.5 and slot 0 adds 10.0.
    EXPECT_FLOAT_EQ(Calls("LSSolar")[0].v[0], 10.5f);
    // Slots are summed as floats before truncation: month 7 + 0.5 + 0.5 = 8, day 8 + 0.7 = 8.7,
    // cut to 8. Truncating each half first would leave the month at 7.
    EXPECT_EQ(Calls("LSMonthDay")[0].v, (std::vector<float>{8.0f, 8.0f}));
    EXPECT_EQ(Calls("LSHourMinute")[0].v, (std::vector<float>{9.0f, 10.0f}));
    EXPECT_EQ(Calls("LSMie")[0].v, (std::vector<float>{2.5f, 3.5f}));
    EXPECT_EQ(Calls("LSVisual")[0].v, (std::vector<float>{17.5f, 18.5f, 19.5f}));
    EXPECT_FLOAT_EQ(Calls("LSNorth")[0].v[0], 20.5f);
}

TEST_F(FnrLightMomTest, ScatteringIntegerWordsSaturateHugeAndNaNSlots)
{
    std::string words;
    for (int i = 0; i < 21; ++i) words += (i ? "," : "") + (i >= 7 && i <= 10 ? std::to_string(i) : Fl(1.0f));
    // Slot 8 holds a NaN (its bit pattern as a word).
    Play("mom id=700 params=[[7]],1.0e30\nmom id=700 params=[[8]],0x7FC00000\nmom id=700 params=[[9]],-1.0e30\n"
         "mom id=10310 params=" + words + "\n");
    Step();
    ASSERT_EQ(Calls("LSMonthDay").size(), 1u);
    // 1.0e30 is held at the largest integer, and the NaN adds nothing, so the day keeps its own 8.
    EXPECT_EQ(Calls("LSMonthDay")[0].v, (std::vector<float>{float(INT32_MAX), 8.0f}));
    // -1.0e30 is held at the smallest integer; the minute has no sender and stays 10.
    EXPECT_EQ(Calls("LSHourMinute")[0].v, (std::vector<float>{float(INT32_MIN), 10.0f}));
}

TEST_F(FnrLightMomTest, EachModuleIsRefusedWithoutItsManagerAndTheOthersGoOn)
{
    struct Row {
        int         kind;
        std::string mom, manager;
    };
    const Row rows[] = {
        {FNR_MGR_LIGHT, "mom id=370 params=0,1.0,2.0,3.0", "light"},
        {FNR_MGR_LIGHT, "mom id=372 params=0,0.1,0.2,0.3", "light"},
        {FNR_MGR_FOG, "mom id=400", "fog"},
        {FNR_MGR_LS, "mom id=10310 params=0.0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "light scattering"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mom);
        // Every manager runs except the one this row's module needs, so a refusal can come from
        // that one alone.
        for (int k = 0; k < FNR_MGR_KIND_NUM; ++k) Running()[k] = k != r.kind;
        // Capturing starts before Play so that a message from loading or from either frame is
        // caught; each row has its own capture.
        PxCaptureOutput out;
        // A post effect after it in the same chain still runs.
        Play(r.mom + "\nmom id=5001 params=0\n");
        Step();
        Step();
        EXPECT_EQ(Names(), (std::vector<std::string>{"PEffectOn", "PEffectOnEach"}));
        // The id starts after the seven characters of "mom id=". Where no space follows, as with
        // 400, find gives npos and substr takes the rest of the string.
        const std::string id = r.mom.substr(7, r.mom.find(' ', 7) - 7);
        EXPECT_NE(out.Text().find("FNR: module " + id + " needs the " + r.manager + " manager, which is not running"),
                  std::string::npos)
            << out.Text();
    }
}
