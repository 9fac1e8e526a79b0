// Interpolated shader parameters: the stepping rule for floats and ints,
// re-reading the managers' values, the fade, the scattering calendar and the
// task's registration; and the lighting script commands run on the VM.
#include "BriCallFunc.h"
#include "BriVMTask.h"
#include "LightingFixture.h"
#include "LightingScript.h"
#include "MeshMgr.h"
#include "ShaderParam.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A manager's value as the kinds see it.
float g_contrast = 0.0f;
float g_colour[3] = {0, 0, 0};
LightingPeer::AddFogParam g_fog{};
LightingPeer::BloomParam g_bloom{};
LightingPeer::DoFParam g_dof{};
LightingPeer::BBlurParam g_blur{};
// Effect types in the order the switch calls came. The tests compare whole lists, so a doubled
// call or a wrong type shows as well as a missing one.
std::vector<int> g_on, g_off;
int g_bloomOn = 0, g_bloomOff = 0;
float g_shadow[3] = {0, 0, 0};
// These lambdas capture nothing, so what they receive has to go into the globals above. f{} zeroes
// the entries not assigned here; a test that needs another manager call must add its entry.
const LightingPeer::PEffectMgrFuncs kPEffect = [] {
    LightingPeer::PEffectMgrFuncs f{};
    f.setContrast = [](float v) { g_contrast = v; };
    f.getContrast = [](float* v) { *v = g_contrast; };
    f.setColorFilter = [](float r, float g, float b) { g_colour[0] = r, g_colour[1] = g, g_colour[2] = b; };
    f.getColorFilter = [](float* r, float* g, float* b) { *r = g_colour[0], *g = g_colour[1], *b = g_colour[2]; };
    f.setBackBlur = [](const LightingPeer::BBlurParam* p) { g_blur = *p; };
    f.getBackBlur = [](LightingPeer::BBlurParam* p) { *p = g_blur; };
    f.setAddFog = [](LightingPeer::AddFogParam* p) { g_fog = *p; };
    // The comma expression copies the record first and then returns 1.
    f.getAddFog = [](LightingPeer::AddFogParam* p) -> PxBool { return *p = g_fog, 1; };
    f.setDoF = [](const LightingPeer::DoFParam* p) { g_dof = *p; };
    f.onEach = [](int t) { g_on.push_back(t); };
    f.offEach = [](int t) { g_off.push_back(t); };
    return f;
}();
const LightingPeer::BloomMgrFuncs kBloom = [] {
    LightingPeer::BloomMgrFuncs f{};
    f.getParam = [](LightingPeer::BloomParam* p) { *p = g_bloom; };
    f.setParam = [](const LightingPeer::BloomParam* p) { g_bloom = *p; };
    // Only counts the call and ignores the record passed with it. The values reach g_bloom through
    // setParam alone, so a test can tell switching bloom on from setting it.
    f.on = [](const LightingPeer::BloomParam*) { ++g_bloomOn; };
    f.off = [] { ++g_bloomOff; };
    return f;
}();
const LightingPeer::ShadowMgrFuncs kShadow = [] {
    LightingPeer::ShadowMgrFuncs f{};
    // The index in front is ignored by both shadow entries: a single colour stands for whichever
    // index is asked for.
    f.setShadowColor = [](PxSint32, float r, float g, float b) { g_shadow[0] = r, g_shadow[1] = g, g_shadow[2] = b; };
    f.getShadowColor = [](PxSint32, float* r, float* g, float* b) { *r = g_shadow[0], *g = g_shadow[1], *b = g_shadow[2]; };
    return f;
}();

// Replaces three managers with tables that read and write the globals above, so a test can see
// what a kind wrote and can also change a value behind the kind's back. The kinds themselves
// belong to the task and are reached through the g_pShaderParam pointers.
class ShaderParamTest : public LightingFixture {
protected:
    void SetUp() override
    {
        // The base comes first because root_, the new task's parent, is ready only after it. The
        // globals are zeroed and the tables installed before the task is built, so its kinds never
        // meet the values or the tables of an earlier test.
        LightingFixture::SetUp();
        g_contrast = 0, g_colour[0] = g_colour[1] = g_colour[2] = 0;
        g_fog = {}, g_bloom = {}, g_dof = {}, g_blur = {};
        g_on.clear(), g_off.clear(), g_bloomOn = g_bloomOff = 0;
        g_shadow[0] = g_shadow[1] = g_shadow[2] = 0;
        LightingPeer::SetPEffectMgr(&kPEffect);
        LightingPeer::SetBloomMgr(&kBloom);
        LightingPeer::SetShadowMgr(&kShadow);
        task_ = New_ShaderParamControlerSet(root_);
    }
    void TearDown() override
    {
        // The task is still alive here and is not deleted by hand; the base TearDown ends it
        // together with the rest of the task tree.
        LightingPeer::SetPEffectMgr(nullptr);
        LightingPeer::SetBloomMgr(nullptr);
        LightingPeer::SetShadowMgr(nullptr);
        LightingFixture::TearDown();
        // Checked after the base TearDown, since the pointers are cleared only when the task goes.
        // One left set would dangle into the next test.
        EXPECT_EQ(g_pShaderParamTask, nullptr);
        EXPECT_EQ(g_pShaderParamDOF, nullptr);
    }
    ShaderParamTask* task_ = nullptr;
};

}  // namespace

TEST_F(ShaderParamTest, FloatsMoveInEqualStepsAndLandOnTheTarget)
{
    ASSERT_EQ(g_pShaderParamTask, task_);
    // Each frame adds the remaining difference divided by the remaining frames: 1/3, then (1 -
    // 1/3) / 2 = 1/3, then the rest. That is why the steps come out equal.
    g_pShaderParamContrast->Set(1.0f, 3);
    // A change over frames writes nothing when it is set; the first step comes with the next
    // frame.
    EXPECT_FLOAT_EQ(g_contrast, 0.0f);
    // One entry more than the change has frames: the fourth frame must leave the finished value
    // alone.
    const float want[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0f};
    for (float w : want) {
        Frame();
        EXPECT_NEAR(g_contrast, w, 1e-6f);
    }
    EXPECT_EQ(g_pShaderParamContrast->GetRemainLerpFrame(), 0u);
    EXPECT_EQ(g_contrast, 1.0f);   // exactly
    // Zero frames: at once, Get right after.
    g_pShaderParamContrast->Set(0.25f, 0);
    EXPECT_FLOAT_EQ(g_contrast, 0.25f);
    EXPECT_FLOAT_EQ(g_pShaderParamContrast->Get(), 0.25f);
}

TEST_F(ShaderParamTest, ASetDuringAChangeOrADirectChangeRestartsFromTheCurrentValue)
{
    // 0.6 over six frames is 0.1 a frame, so 0.2 is reached after two, with four frames left.
    g_pShaderParamColorFilter->Set(0.6f, 0.6f, 0.6f, 6);
    Frame();
    Frame();   // 0.2
    // Only red is overwritten. Its next step starts at 0.5 with 0.1 to go, while green goes on
    // from 0.2 with 0.4 to go and reaches 0.3. The step is worked out from the manager's value,
    // not from one remembered at Set.
    g_colour[0] = 0.5f;   // set on the manager directly
    Frame();   // from 0.5: 0.5 + 0.1 / 4
    EXPECT_NEAR(g_colour[0], 0.525f, 1e-6f);
    EXPECT_NEAR(g_colour[1], 0.3f, 1e-6f);
    // Replaces the running change along with its remaining frames: green goes from 0.3 to 0 in two
    // steps of 0.15.
    g_pShaderParamColorFilter->Set(0.0f, 0.0f, 0.0f, 2);
    Frame();
    EXPECT_NEAR(g_colour[1], 0.15f, 1e-6f);
    Frame();
    EXPECT_EQ(g_colour[1], 0.0f);
}

TEST_F(ShaderParamTest, IntsTruncateAndFlagsSwitchAtTheirStep)
{
    LightingPeer::AddFogParam fog{};
    fog.bYFog = 1;
    fog.FogEnd = 30.0f;
    // A flag is stepped like an int, so truncation decides when it flips: switching on shows at
    // the last frame, switching off already at the first.
    g_pShaderParamAddFog->Set(&fog, 3);
    Frame();
    EXPECT_EQ(g_fog.bYFog, 0);   // 0 + 1/3: 0
    Frame();
    EXPECT_EQ(g_fog.bYFog, 0);
    Frame();
    EXPECT_EQ(g_fog.bYFog, 1);   // only at the last step
    EXPECT_FLOAT_EQ(g_fog.FogEnd, 30.0f);
    fog.bYFog = 0;
    g_pShaderParamAddFog->Set(&fog, 3);
    Frame();
    EXPECT_EQ(g_fog.bYFog, 0);   // 1 - 1/3 truncates to 0 at the first
    // The constructor takes the number of floats, then the number of ints. Without a task or a
    // manager behind it, the object moves only when Update is called.
    ShaderParam ints(0, 1);
    const int ten = 10;
    // The float array may be null here because the object has no floats.
    ints.SetParam(nullptr, &ten, 3);
    std::vector<int> seen;
    // Truncated after each step, and the next step starts from the truncated value: 0 + 10/3 gives
    // 3, 3 + 7/2 gives 6, 6 + 4/1 gives 10.
    for (int k = 0; k < 3; ++k) ints.Update(1), seen.push_back(ints.GetInt(0));
    EXPECT_EQ(seen, (std::vector<int>{3, 6, 10}));
}

TEST_F(ShaderParamTest, FadeChangesAlphaOnlyAndErasesOnceFinished)
{
    const DvColorReal c = {0.2f, 0.4f, 0.6f, 1.0f};
    // The colour applies at once; only alpha runs, from 0 to 1 in steps of 0.25. The erase flag
    // asked for here is held back and reads 0 until the last step is done.
    g_pShaderParamFade->Set(&c, 1, 65515, 4);
    DvColorReal got;
    // Start values that Get should not return, so an output left unwritten fails the checks below.
    int erase = -1, group = -1;
    g_pShaderParamFade->Get(&got, &erase, &group);
    EXPECT_FLOAT_EQ(got.g, 0.4f);
    EXPECT_FLOAT_EQ(got.a, 0.0f);
    EXPECT_EQ(erase, 0);
    EXPECT_EQ(group, 65515);
    for (int k = 0; k < 2; ++k) Frame();
    g_pShaderParamFade->Get(&got, &erase, &group);
    EXPECT_FLOAT_EQ(got.a, 0.5f);
    EXPECT_EQ(erase, 0);
    for (int k = 0; k < 2; ++k) Frame();
    g_pShaderParamFade->Get(&got, &erase, &group);
    EXPECT_FLOAT_EQ(got.a, 1.0f);
    EXPECT_EQ(erase, 1);
}

// A fade colour that is not a number keeps the colour before, as every other
// value given to a kind does; only alpha goes through the change itself.
TEST_F(ShaderParamTest, FadeColourThatIsNoNumberKeepsTheColourBefore)
{
    const DvColorReal c = {0.2f, 0.4f, 0.6f, 1.0f};
    // Zero frames put a good colour and alpha 1 in place at once, giving the next Set something to
    // keep.
    g_pShaderParamFade->Set(&c, 0, 65515, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each colour channel has its own kind of bad value, while alpha is a normal number and must
    // still move: 1, 0.75, 0.5.
    const DvColorReal bad = {nan, inf, -inf, 0.5f};
    g_pShaderParamFade->Set(&bad, 0, 65515, 2);
    for (int k = 0; k < 2; ++k) Frame();
    DvColorReal got;
    int erase = -1, group = -1;
    g_pShaderParamFade->Get(&got, &erase, &group);
    EXPECT_FLOAT_EQ(got.r, 0.2f);
    EXPECT_FLOAT_EQ(got.g, 0.4f);
    EXPECT_FLOAT_EQ(got.b, 0.6f);
    EXPECT_FLOAT_EQ(got.a, 0.5f);
}

TEST(ShaderParamCalendar, MinutesOfTheYear)
{
    using T = ShaderParamLightScatteringTime;
    EXPECT_EQ(T::Mdhm2Minute(1, 1, 0, 0), 0);
    // The last minute of a 365-day year: 365 * 1440 - 1 = 525599. There is no leap day.
    EXPECT_EQ(T::Mdhm2Minute(12, 31, 23, 59), 525599);
    // Month 0 and day 0 count as 1, so the result is not negative.
    EXPECT_EQ(T::Mdhm2Minute(0, 0, 0, 0), 0);
    EXPECT_EQ(T::Mdhm2Minute(14, 1, 0, 0), T::Mdhm2Minute(12, 1, 0, 0));   // past December counts as December
    int m, d, h, mi;
    T::Minute2Mdhm(&m, &d, &h, &mi, 525599);
    EXPECT_EQ((std::vector<int>{m, d, h, mi}), (std::vector<int>{12, 31, 23, 59}));
    // There and back across the end of February, where a wrong month length would move the date.
    T::Minute2Mdhm(&m, &d, &h, &mi, T::Mdhm2Minute(3, 1, 6, 30));
    EXPECT_EQ((std::vector<int>{m, d, h, mi}), (std::vector<int>{3, 1, 6, 30}));
    // Numbers of a file or a script past the int range stop at its ends.
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // The day count times 1440 does not fit an int. The sum has to be limited, not wrapped, or a
    // huge date would come out as an early or negative one.
    EXPECT_EQ(T::Mdhm2Minute(1, kMax, 0, 0), kMax);
    EXPECT_EQ(T::Mdhm2Minute(1, 1, kMin, 0), kMin);
    EXPECT_EQ(T::Mdhm2Minute(1, 1, kMax, kMax), kMax);
}

TEST(ShaderParamInts, AChangeAcrossTheWholeIntRangeStepsWithoutOverflow)
{
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    ShaderParam ints(0, 1);
    ints.SetInt(0, kMin);
    // The distance from kMin to kMax is 2^32 - 1, about twice what an int holds, so it cannot be
    // computed in int.
    ints.SetParam(nullptr, &kMax, 2);
    ints.Update(1);
    // The exact middle is -0.5. The margin of 256 is the gap between neighbouring floats just
    // below 2^32, the size of the distance covered here.
    EXPECT_NEAR(double(ints.GetInt(0)), 0.0, 256.0);   // half way
    ints.Update(1);
    EXPECT_EQ(ints.GetInt(0), kMax);
}

// Ends of the float range apart: the difference overflows a float, and the
// value would turn into a number that no later change leaves.
TEST(ShaderParamFloats, AChangeBetweenTheEndsOfTheFloatRangeLandsOnItsTarget)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    ShaderParam floats(1, 0);
    floats.SetFloat(0, -kMax);
    floats.SetParam(&kMax, nullptr, 2);
    floats.Update(1);
    // Half of the distance 2 * kMax added to -kMax is exactly 0, so no margin is needed. An
    // infinite difference could not give this.
    EXPECT_EQ(floats.GetFloat(0), 0.0f);   // half way
    floats.Update(1);
    EXPECT_EQ(floats.GetFloat(0), kMax);
    // The everyday case keeps the float expression's bits.
    const float one = 1.0f;
    // The change before ended at kMax, so the start is put back to 0.
    floats.SetFloat(0, 0.0f);
    floats.SetParam(&one, nullptr, 3);
    floats.Update(1);
    EXPECT_EQ(floats.GetFloat(0), 0.0f + (1.0f - 0.0f) * (1.0f / 3.0f));
}

// a + (b - a) in floats rounds off b for many pairs (0.3 to 0.1 ends at
// 0.099999994), and an int past 2^24 goes through a float on its way.
TEST(ShaderParamSteps, TheLastStepLandsExactlyOnEveryTarget)
{
    // Each case runs a float and an int through the same change. 16777217 is 2^24 + 1, the first
    // whole number a float cannot hold (it becomes 16777216), and 16777219 has no exact float
    // either. One frame tests the last step alone; sixty let rounding build up before it.
    struct Case { float from, to; int ifrom, ito; unsigned frames; };
    const Case cases[] = {
        {0.3f, 0.1f, 0, 16777217, 1},
        {0.3f, 0.1f, 0, 16777217, 2},
        {0.2f, -0.4f, -16777219, 5, 3},
        {0.1f, 0.0001f, 7, 16777219, 60},
    };
    for (const Case& c : cases) {
        ShaderParam p(1, 1);
        p.SetFloat(0, c.from);
        p.SetInt(0, c.ifrom);
        p.SetParam(&c.to, &c.ito, c.frames);
        for (unsigned k = 0; k < c.frames; ++k) p.Update(1);
        // Compared exactly on purpose: a margin would hide the rounding this test is about.
        EXPECT_EQ(p.GetFloat(0), c.to) << c.from << " to " << c.to << " over " << c.frames;
        EXPECT_EQ(p.GetInt(0), c.ito) << c.ifrom << " to " << c.ito << " over " << c.frames;
        EXPECT_EQ(p.GetRemainLerpFrame(), 0u);
    }
    // Update(n) stops at the last step.
    ShaderParam p(1, 0);
    const float to = 0.1f;
    p.SetFloat(0, 0.3f);
    p.SetParam(&to, nullptr, 2);
    // Five frames asked for with two left. The other three must do nothing, or the value would run
    // past 0.1.
    p.Update(5);
    EXPECT_EQ(p.GetFloat(0), to);
    EXPECT_EQ(p.GetRemainLerpFrame(), 0u);
}

TEST_F(ShaderParamTest, SelfShadowSwitchesNeverInterpolateAndBloomReadsItsManager)
{
    g_pShaderParamSwitchSelfShadow->Set(1, 0, 0, 1);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsCastChara(), 1);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsReceiveBg(), 1);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->GetRemainLerpFrame(), 0u);
    // Written to the manager and not through the kind. One of two frames towards 0.7 then gives
    // 0.6; starting from a value of the kind's own, such as 0, would give 0.35.
    g_bloom.BloomLimit = 0.5f, g_bloom.BloomWidth = 8.0f;
    g_pShaderParamBloom->Set(0.7f, 8.0f, 2.0f, 2);
    Frame();
    EXPECT_FLOAT_EQ(g_bloom.BloomLimit, 0.6f);
    EXPECT_FLOAT_EQ(g_bloom.BloomPower, 1.0f);
    g_pShaderParamSelfShadowColor->Set(0.3f, 0.2f, 0.1f, 0);
    EXPECT_FLOAT_EQ(g_shadow[0], 0.3f);
}

// ---- script commands ---------------------------------------------------------------------
namespace {

// Runs one native with the given arguments (script order) and returns what it pushed.
BriVMStackValue Call(PxUint32 row, std::vector<BriVMStackValue> args)
{
    // A new VM for each call, so nothing left on the stack by one native can pass for an argument
    // or a result of the next.
    BriVMTask vm;
    for (const BriVMStackValue& a : args) vm.Stack_.Push(a);
    // The native runs inside this check. It has to be EXPECT, because ASSERT returns without a
    // value and so does not compile in a function that returns one.
    EXPECT_EQ(GetBriCallFunc_FromBinHex(row)(vm), 0);
    // Pops even when the caller drops the result, so a row run through here must push a value.
    return vm.Stack_.Pop();
}

}  // namespace

// The same from a script: the blob shadow's density set to one end, then
// changed to the other over two frames.
TEST_F(ShaderParamTest, AScriptsDensityChangeAcrossTheFloatRangeLandsOnItsTarget)
{
    // Each test that uses Call runs this first, before a row is looked up.
    LightingRegisterNatives();
    Call(92, {-3e38f, 0});
    // 3e38 fits a float, but the distance of 6e38 does not: it is past the limit of about 3.4e38.
    Call(92, {3e38f, 2});
    Frame();
    EXPECT_TRUE(std::isfinite(g_pShaderParamCircleShadow->IsDensity()));
    Frame();
    EXPECT_EQ(g_pShaderParamCircleShadow->IsDensity(), 3e38f);
}

TEST_F(ShaderParamTest, ScriptCommandsReachTheirKindsAndManagers)
{
    LightingRegisterNatives();
    // Either kind of value is accepted: the float frames are truncated.
    EXPECT_EQ(Call(69, {1, 30.7f}).GetIntVal(), 0);
    EXPECT_EQ(g_pShaderParamContrast->GetRemainLerpFrame(), 30u);
    for (int k = 0; k < 30; ++k) Frame();
    EXPECT_FLOAT_EQ(g_contrast, 1.0f);

    g_bloom = {};
    Call(72, {0.5f, 4.0f, 0.01f, 0});   // power 0.01: bloom off, values untouched
    EXPECT_EQ(g_bloomOff, 1);
    EXPECT_FLOAT_EQ(g_bloom.BloomWidth, 0.0f);
    Call(72, {0.5f, 4.0f, 1.5f, 0});
    EXPECT_EQ(g_bloomOn, 1);
    EXPECT_FLOAT_EQ(g_bloom.BloomPower, 1.5f);

    // Row 142 takes a positive strength and stores it negated, filling in the steepness of 4
    // itself. Row 143 stores the power just as the script gives it.
    Call(142, {0.5f, 0});
    EXPECT_FLOAT_EQ(g_blur.Power, -0.5f);
    EXPECT_FLOAT_EQ(g_blur.Steep, 4.0f);
    Call(143, {-0.5f, 2.0f, 3.0f, 0.25f, 0});
    EXPECT_FLOAT_EQ(g_blur.Power, -0.5f);
    EXPECT_FLOAT_EQ(g_blur.Bias, 0.25f);

    // The size of the first value decides, not its sign: -0.001 still switches the effect on,
    // while 0.00005 is small enough to switch it off.
    Call(144, {-0.001f, 1, 2, 3, 4, 0});
    EXPECT_EQ(g_on, (std::vector<int>{LightingPeer::PEFFECT_TYPE_DOF}));
    EXPECT_FLOAT_EQ(g_dof.FocusFarEnd, 4.0f);
    Call(144, {0.00005f, 1, 2, 3, 4, 0});
    EXPECT_EQ(g_off, (std::vector<int>{LightingPeer::PEFFECT_TYPE_DOF}));

    Call(66, {1, 0, 0, 1});   // cast chara, receive chara, cast BG, receive BG
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsCastChara(), 1);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsCastBg(), 0);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsReceiveChara(), 0);
    EXPECT_EQ(g_pShaderParamSwitchSelfShadow->IsReceiveBg(), 1);

    // The script does not pass 65495; the command turns its small argument into that group. Erase
    // reads 1 at once because a change over zero frames is already finished.
    Call(93, {1.0f, 0.0f, 0.0f, 1.0f, 0, 1, 1});
    DvColorReal c;
    int erase, group;
    g_pShaderParamFade->Get(&c, &erase, &group);
    EXPECT_EQ(group, 65495);
    EXPECT_EQ(erase, 1);
    Call(92, {0.7f, 0});
    EXPECT_FLOAT_EQ(g_pShaderParamCircleShadow->IsDensity(), 0.7f);
    EXPECT_EQ(Call(65, {1, 2, 3}).GetIntVal(), 0);
}

// Each look command's values reach its own kind, with its frames.
TEST_F(ShaderParamTest, LookCommandsSetTheirOwnKindsOverTheirFrames)
{
    LightingRegisterNatives();
    // The frame counts differ from row to row, so a command that reached another row's kind would
    // show a wrong count. The table is not static because SetUp builds the kinds anew for each
    // test, and kept pointers would dangle.
    struct Case {
        PxUint32 row;
        std::vector<BriVMStackValue> args;
        const ShaderParam* kind;
        unsigned frames;
        std::vector<float> want;
        std::vector<float> (*read)();
    } cases[] = {
        {68, {0.25f, 6}, g_pShaderParamBright, 6, {0.25f}, [] { return std::vector<float>{g_pShaderParamBright->Get()}; }},
        {70, {0.75f, 7}, g_pShaderParamSaturation, 7, {0.75f},
         [] { return std::vector<float>{g_pShaderParamSaturation->Get()}; }},
        {71, {0.1f, 0.2f, 0.3f, 8}, g_pShaderParamColorFilter, 8, {0.1f, 0.2f, 0.3f},
         [] {
             std::vector<float> v(3);
             g_pShaderParamColorFilter->Get(&v[0], &v[1], &v[2]);
             return v;
         }},
        {67, {0.4f, 0.5f, 0.6f, 9}, g_pShaderParamSelfShadowColor, 9, {0.4f, 0.5f, 0.6f},
         [] {
             std::vector<float> v(3);
             g_pShaderParamSelfShadowColor->Get(&v[0], &v[1], &v[2]);
             return v;
         }},
        {81, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 5}, g_pShaderParamLightScatteringParam, 5,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         [] {
             // Get receives a bare pointer without a size, so the buffer must have room for the
             // fourteen floats it writes.
             std::vector<float> v(14);
             g_pShaderParamLightScatteringParam->Get(v.data());
             return v;
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.row, c.args).GetIntVal(), 0) << c.row;
        // Read before the first frame, while the count is still whole.
        EXPECT_EQ(c.kind->GetRemainLerpFrame(), c.frames) << c.row;
        for (unsigned k = 0; k < c.frames; ++k) Frame();
        // Compared exactly, which holds because the last step lands on the target itself.
        EXPECT_EQ(c.read(), c.want) << c.row;
    }
}

namespace {
// Holds only the latest call, its rate and its frames, because each call replaces the content.
std::vector<float> g_blurCalls;
bool g_scattering = false;
}  // namespace

TEST_F(ShaderParamTest, BlurAndScatteringSwitchCommandsReachTheirManagers)
{
    LightingRegisterNatives();
    // Static, so that the table outlives the pointer handed to the manager slot.
    static const LightingPeer::BlurMgrFuncs kBlur = {[](float rate, PxSint32 frames) {
        g_blurCalls = {rate, float(frames)};
    }};
    static const LightingPeer::LSMgrFuncs kSwitch = [] {
        LightingPeer::LSMgrFuncs f{};
        f.setEnable = [](PxBool on) { g_scattering = on != 0; };
        return f;
    }();
    LightingPeer::SetBlurMgr(&kBlur);
    LightingPeer::SetLSMgr(&kSwitch);
    g_blurCalls.clear();
    Call(91, {0.6f, 12});
    EXPECT_EQ(g_blurCalls, (std::vector<float>{0.6f, 12.0f}));
    g_scattering = false;
    Call(76, {1});
    EXPECT_TRUE(g_scattering);
    Call(76, {0});
    EXPECT_FALSE(g_scattering);
    // The fixture's own TearDown takes out only the three tables it installed. A test that adds a
    // blur, fog or scattering table removes it itself.
    LightingPeer::SetBlurMgr(nullptr);
    LightingPeer::SetLSMgr(nullptr);
}

namespace {
std::vector<std::vector<float>> g_fogCalls;
std::vector<int> g_fogSwitch;
int g_month = 0, g_day = 0, g_hour = 0, g_minute = 0;
float g_turbidity = 0;
const LightingPeer::FogMgrFuncs kFog = [] {
    LightingPeer::FogMgrFuncs f{};
    f.setFogEnable = [](PxBool on) { g_fogSwitch.push_back(on); };
    // One row per call, with the flag at index 5 and the frames at index 6. Zero frames give 0 and
    // 0; 45 frames give 1 and 45.
    f.fogSet = [](float r, float g, float b, float n, float fa, PxBool i, float fr) {
        g_fogCalls.push_back({r, g, b, n, fa, float(i), fr});
    };
    return f;
}();
const LightingPeer::LSMgrFuncs kLs = [] {
    LightingPeer::LSMgrFuncs f{};
    f.setMonthAndDay = [](PxSint32 m, PxSint32 d) { g_month = m, g_day = d; };
    f.setHourAndMinute = [](PxSint32 h, PxSint32 m) { g_hour = h, g_minute = m; };
    f.setTurbidity = [](float v) { g_turbidity = v; };
    return f;
}();
}  // namespace

TEST_F(ShaderParamTest, ScriptFogAndScatteringCommandsReachTheirManagers)
{
    LightingRegisterNatives();
    LightingPeer::SetFogMgr(&kFog);
    LightingPeer::SetLSMgr(&kLs);
    g_fogCalls.clear(), g_fogSwitch.clear();
    Call(74, {1});
    Call(75, {0.5f, 0.25f, 0.125f, 10.0f, 300.0f, 0});   // frames 0: at once
    Call(75, {0.5f, 0.25f, 0.125f, 10.0f, 300.0f, 45});
    // Just one entry: setting the fog's values does not switch it on or off.
    EXPECT_EQ(g_fogSwitch, (std::vector<int>{1}));
    ASSERT_EQ(g_fogCalls.size(), 2u);
    EXPECT_EQ(g_fogCalls[0], (std::vector<float>{0.5f, 0.25f, 0.125f, 10.0f, 300.0f, 0.0f, 0.0f}));
    EXPECT_EQ(g_fogCalls[1][5], 1.0f);
    EXPECT_EQ(g_fogCalls[1][6], 45.0f);
    Call(73, {1});
    // Row 73 switches the fog of the post effects and row 74 that of the fog manager; they are
    // separate switches.
    EXPECT_EQ(g_on, (std::vector<int>{LightingPeer::PEFFECT_TYPE_FOG}));
    Call(78, {7, 14, 19, 45});
    EXPECT_EQ((std::vector<int>{g_month, g_day, g_hour, g_minute}), (std::vector<int>{7, 14, 19, 45}));
    // Turbidity is the fifth of the fourteen values, in the same order as LsValues below.
    Call(80, {1, 2, 3, 4, 5.5f, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    EXPECT_FLOAT_EQ(g_turbidity, 5.5f);
    // The time of day over frames: linear through the minutes of the year.
    Call(79, {1, 1, 0, 0, 0});
    // From minute 0 to minute 600 in four frames is 150 a frame, so two frames reach minute 300,
    // which is 5:00.
    Call(79, {1, 1, 10, 0, 4});
    Frame();
    Frame();
    EXPECT_EQ(g_hour, 5);
    LightingPeer::SetFogMgr(nullptr);
    LightingPeer::SetLSMgr(nullptr);
}

namespace {
LightingPeer::LS_Param g_ls{};
// Unlike kLs this table has getParam too, so g_ls is a record the kinds can both read and write.
const LightingPeer::LSMgrFuncs kLsRecord = [] {
    LightingPeer::LSMgrFuncs f{};
    f.getParam = [](LightingPeer::LS_Param* p) { *p = g_ls; };
    f.setMonthAndDay = [](PxSint32 m, PxSint32 d) { g_ls.m_month = m, g_ls.m_day = d; };
    f.setHourAndMinute = [](PxSint32 h, PxSint32 m) { g_ls.m_hour = h, g_ls.m_minute = m; };
    f.setSolarIntensity = [](float v) { g_ls.m_solarIntensity = v; };
    f.setRayleighScale = [](float v) { g_ls.m_rsScale = v; };
    f.setMieScaleAndEccentricity = [](float s, float e) { g_ls.m_msScale = s, g_ls.m_eccentricity = e; };
    f.setTurbidity = [](float v) { g_ls.m_turbidity = v; };
    f.setInScatteringScale = [](float v) { g_ls.m_inScatteringScale = v; };
    f.setOutScatteringScale = [](float v) { g_ls.m_outScatteringScale = v; };
    f.setNorthVecRot = [](float v) { g_ls.m_north_rot = v; };
    f.setWaveLength = [](float r, float g, float b) { g_ls.m_waveLength[0] = r, g_ls.m_waveLength[1] = g, g_ls.m_waveLength[2] = b; };
    f.setVisualSensitivity = [](float r, float g, float b) {
        g_ls.m_visualSensitivity[0] = r, g_ls.m_visualSensitivity[1] = g, g_ls.m_visualSensitivity[2] = b;
    };
    return f;
}();
// The manager's record as the kind's fourteen values, in their order.
std::vector<float> LsValues(const LightingPeer::LS_Param& p)
{
    // The order must stay that of the array which the kind's Get fills and its Set takes. Month,
    // day, hour and minute are left out because the time kind handles them.
    return {p.m_solarIntensity, p.m_rsScale, p.m_msScale, p.m_eccentricity, p.m_turbidity, p.m_inScatteringScale,
            p.m_outScatteringScale, p.m_north_rot, p.m_waveLength[0], p.m_waveLength[1], p.m_waveLength[2],
            p.m_visualSensitivity[0], p.m_visualSensitivity[1], p.m_visualSensitivity[2]};
}
}  // namespace

// Each of the fourteen scattering values is read from and written to its own
// field of the manager's record; the date is read back from it as well.
TEST_F(ShaderParamTest, ScatteringKindsReadAndWriteEachFieldOfTheManagersRecord)
{
    LightingPeer::SetLSMgr(&kLsRecord);
    g_ls = {};
    // The fields get 1 to 14, each value once, so two swapped fields cannot cancel out.
    g_ls.m_solarIntensity = 1, g_ls.m_rsScale = 2, g_ls.m_msScale = 3, g_ls.m_eccentricity = 4, g_ls.m_turbidity = 5;
    g_ls.m_inScatteringScale = 6, g_ls.m_outScatteringScale = 7, g_ls.m_north_rot = 8;
    for (int i = 0; i < 3; ++i) g_ls.m_waveLength[i] = float(9 + i), g_ls.m_visualSensitivity[i] = float(12 + i);
    g_ls.m_month = 7, g_ls.m_day = 14, g_ls.m_hour = 19, g_ls.m_minute = 45;
    // With no change running, a frame lets the kinds take up what was written straight into the
    // record.
    Frame();
    std::vector<float> got(14);
    g_pShaderParamLightScatteringParam->Get(got.data());
    EXPECT_EQ(got, LsValues(g_ls));
    int m, d, h, mi;
    g_pShaderParamLightScatteringTime->Get(&m, &d, &h, &mi);
    EXPECT_EQ((std::vector<int>{m, d, h, mi}), (std::vector<int>{7, 14, 19, 45}));

    std::vector<float> set(14);
    // 101 to 114 share no value with the first round, so a field that was not written stands out.
    for (int i = 0; i < 14; ++i) set[size_t(i)] = float(101 + i);
    g_pShaderParamLightScatteringParam->Set(set.data(), 0);
    EXPECT_EQ(LsValues(g_ls), set);
    LightingPeer::SetLSMgr(nullptr);
}

TEST_F(ShaderParamTest, ScriptLightCommandsDriveTheLightManager)
{
    LightingRegisterNatives();
    // A full turn is 65536 units, so 16384 is 90 degrees.
    Call(83, {LIGHT_SCENE_BG, 2, 1.0f, 0.5f, 0.25f, 0, 16384, 0, 0});   // a quarter turn about Y: (1, 0, 0)
    Call(87, {LIGHT_SCENE_BG, 2});
    PxFloat32 r, g, b;
    PxVector v;
    // ASSERT because the outputs are not initialised; after a failed get the checks below would
    // read garbage.
    ASSERT_TRUE(LightMgr_GetParallelLight(LIGHT_SCENE_BG, 2, &r, &g, &b, &v));
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Call(89, {LIGHT_SCENE_BG, 2, 1}).GetFloatVal(), 0.5f);   // green, as a float
    EXPECT_TRUE(Call(89, {LIGHT_SCENE_BG, 2, 1}).IsFloat());
    // There is no channel 7, and the answer is 0 instead of a neighbouring value.
    EXPECT_FLOAT_EQ(Call(89, {LIGHT_SCENE_BG, 2, 7}).GetFloatVal(), 0.0f);
    Call(84, {LIGHT_SCENE_BG, 2, 0.0f, 1.0f, 0.0f, 0});   // colour only, direction kept
    ASSERT_TRUE(LightMgr_GetParallelLight(LIGHT_SCENE_BG, 2, &r, &g, &b, &v));
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    Call(85, {LIGHT_SCENE_CHARA, 4, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f, 5.0f, 9.0f, 0});
    // Changes the colour only. The height 2 and the far distance 9 checked below still come from
    // row 85.
    Call(86, {LIGHT_SCENE_CHARA, 4, 0.2f, 0.2f, 0.2f});
    Call(87, {LIGHT_SCENE_CHARA, 4});
    PxVector p;
    PxFloat32 n, f;
    ASSERT_TRUE(LightMgr_GetPointLight(LIGHT_SCENE_CHARA, 4, &r, &g, &b, &p, &n, &f));
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(f, 9.0f);
    EXPECT_FLOAT_EQ(r, 0.2f);
    Call(88, {LIGHT_SCENE_CHARA, 4});
    EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 4));
    Call(82, {LIGHT_SCENE_ETC, 0.3f, 0.3f, 0.3f, 0});
    ASSERT_TRUE(LightMgr_GetGlobalAmbient(LIGHT_SCENE_ETC, &r, &g, &b));
    EXPECT_FLOAT_EQ(b, 0.3f);
    EXPECT_EQ(Call(90, {423}).GetIntVal(), 0);   // an area without banks
    Call(94, {3});                               // no game running: nothing applied

    CMeshManager meshes;
    meshes.Create();
    g_pMeshMan = &meshes;
    Call(77, {1, 2});
    EXPECT_EQ(meshes.GetScattering(1), 2);
    // A negative distance is stored as given.
    Call(95, {-250.0f});
    EXPECT_FLOAT_EQ(meshes.GetLodDistance(), -250.0f);
    // meshes is a local and ends with this test body, before TearDown, so the global pointer must
    // not outlive it.
    g_pMeshMan = nullptr;
}

#if PX_DEBUG
namespace {
// Name and address of each item in the order they were added. Floats and ints share the list, so
// an index also checks the order between them.
std::vector<std::pair<std::string, void*>> g_menuItems;
int g_menuRemoved = 0;
const ShaderParamDebugMenu kMenu = {
    [](const char* p, const char* i, float* v, float, float, float, const char*) {
        g_menuItems.push_back({std::string(p) + "/" + i, v});
    },
    [](const char* p, const char* i, int* f) { g_menuItems.push_back({std::string(p) + "/" + i, f}); },
    [](const char*, const char*) { ++g_menuRemoved; },
};
}  // namespace

TEST_F(ShaderParamTest, BlobAndSelfShadowItemsJoinTheDebugMenu)
{
    g_menuItems.clear(), g_menuRemoved = 0;
    ShaderParam_SetDebugMenu(&kMenu);
    // The fixture's task was built before the menu was set, so a second one is needed to register
    // items. It also takes over the g_pShaderParam pointers, which is why the Set below reaches
    // its kinds.
    auto* second = new ShaderParamTask(root_);
    ASSERT_EQ(g_menuItems.size(), 8u);
    EXPECT_EQ(g_menuItems[0].first, "Shadow/CastChara");
    EXPECT_EQ(g_menuItems[4].first, "Shadow|CircleShadow/Density");
    // The second argument is the cast-BG switch. The menu holds the switch's address, so the new
    // value shows without registering again.
    g_pShaderParamSwitchSelfShadow->Set(0, 1, 0, 0);
    EXPECT_EQ(*static_cast<int*>(g_menuItems[1].second), 1);   // "CastBG" is the switch itself
    second->Kill();
    // Kill comes first and the clean-up then removes the task; the removals are counted only after
    // both.
    system_->ExecCleanUp();
    // Five calls for eight items: adding and removing are not paired one to one.
    EXPECT_EQ(g_menuRemoved, 5);
    ShaderParam_SetDebugMenu(nullptr);
}
#endif
