// The fog, light scattering and shadow managers under the lighting fixture:
// what they leave in the game pass and the shadow passes, their facades with
// and without a manager, and the lighting code's calls reaching them through
// the peer tables registered at start-up.
#include "LightingFixture.h"
#include "LightMenuRecorder.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvRenderTarget.h"
#include "DvSystem.h"
#include "GameAtmosphere.h"
#include "LightingPeers.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "QmkEnv.h"
#include "ShaderParam.h"
#include "atmos/FogMgr.h"
#include "ls/LSMgr.h"
#include "shadow/ShadowMgr.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// ---- fog --------------------------------------------------------------------------
class FogMgrTest : public LightingFixture {
protected:
    // The base SetUp comes first because new_FogMgr needs the root_ it prepares. The debug switch
    // is a global that outlives a test, so it is cleared here and again in TearDown; left on, the
    // settings record would override the fog each test sets.
    void SetUp() override
    {
        LightingFixture::SetUp();
        new_FogMgr(root_);
        ASSERT_NE(pFogMgr, nullptr);
        g_DebugFog_DebugEnable = 0;
    }
    // The fog manager ends with the base fixture's teardown, so its global pointer can be checked
    // for null only afterwards. FogMgrFacade relies on that pointer being null.
    void TearDown() override
    {
        g_DebugFog_DebugEnable = 0;
        LightingFixture::TearDown();
        EXPECT_EQ(pFogMgr, nullptr);
    }
    // Runs n updates of us microseconds each. The clock gets just the excess over the usual 16666
    // before Frame(): the default adds 0, and 6 * 16666 adds 83330. us must not be below 16666,
    // since the unsigned subtraction would wrap to a huge step.
    void Frames(int n, PxUint32 us = 16666)
    {
        for (int i = 0; i < n; ++i) {
            drive_->Clock().Advance(us - 16666);
            Frame();
        }
    }
    static float Red() { return DvColorReal(Game()->GetFogColor()).r; }
};

TEST_F(FogMgrTest, SetWhileOffAppliesAtOnceAndColoursTheBackground)
{
    EXPECT_FALSE(Game()->GetFogEnable());
    // The sixth argument asks for a blend and the seventh gives it 60 frames, but with the fog
    // still off the values take effect inside the call. That is why the checks below run without a
    // Frame().
    EXPECT_EQ(FogMgr_FogSet(1.0f, 0.0f, 0.0f, -1.0f, -100.0f, 1, 60.0f), 1);
    EXPECT_TRUE(Game()->GetFogEnable());
    EXPECT_FALSE(pFogMgr->IsInterpolating());
    EXPECT_EQ(Game()->GetFogParamNear(), -1.0f);
    EXPECT_EQ(Game()->GetFogParamFar(), -100.0f);
    EXPECT_NEAR(Red(), 1.0f, 1e-3f);
    EXPECT_NEAR(DvSystemGetBackColor().r, 1.0f, 1e-6f);
    // The call also writes its values into the debug settings record, so turning the debug
    // override on later starts from the fog in use.
    EXPECT_EQ(g_DebugFog_Near, -1.0f);
    EXPECT_EQ(FogMgr_GetFogEnable(), 1);
}

TEST_F(FogMgrTest, InterpolationIsHalfwayAtHalfTimeAndEndsOnTheTarget)
{
    // This first call, with no blend asked for, turns the fog on and fixes the start values.
    // Without it the second call would find the fog off and apply its target at once instead of
    // blending.
    FogMgr_FogSet(1.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -30.0f, -300.0f, 1, 60.0f);
    EXPECT_TRUE(pFogMgr->IsInterpolating());
    EXPECT_EQ(Game()->GetFogParamNear(), -10.0f);   // nothing applied yet
    Frames(30);
    // Halfway means 30 of 60 frames: near is -10 + (-20) * 0.5 = -20, far is -100 + (-200) * 0.5 =
    // -200, and red falls from 1 to 0.5. Red's tolerance is two steps of an eight-bit channel.
    EXPECT_NEAR(Game()->GetFogParamNear(), -20.0f, 0.01f);
    EXPECT_NEAR(Game()->GetFogParamFar(), -200.0f, 0.1f);
    EXPECT_NEAR(Red(), 0.5f, 2.0f / 255);
    Frames(30);
    EXPECT_FALSE(pFogMgr->IsInterpolating());
    // The end values are compared exactly: the last step has to land on the target itself, not on
    // a sum of small steps with rounding left in it.
    EXPECT_EQ(Game()->GetFogParamNear(), -30.0f);
    EXPECT_EQ(Game()->GetFogParamFar(), -300.0f);
    EXPECT_NEAR(Red(), 0.0f, 1e-6f);
}

TEST_F(FogMgrTest, SkippedFramesCountTowardTheInterpolation)
{
    // Six video frames gone, two of them skipped: two frames an update, so
    // a 60-frame move is halfway after 15 updates and done after 30.
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -30.0f, -300.0f, 1, 60.0f);
    // One update runs alone so that the frame rate manager's step can be asserted before the rest
    // of the timing depends on it. Six video frames over one drawn and two skipped updates give 6
    // / 3 = 2.
    Frames(1, 6 * 16666);
    ASSERT_EQ(FrameRateMgr_GetDiffByVcntPerSkips(), 2.0f);
    // One update moves the blend by 2 of its 60 frames, so near goes from -10 to about -10.667.
    // The next 14 bring it to 30 frames and -20, and the last 15 to 60 frames and the target.
    EXPECT_NEAR(Game()->GetFogParamNear(), -10.0f - 20.0f * 2.0f / 60.0f, 0.01f);
    Frames(14, 6 * 16666);
    EXPECT_NEAR(Game()->GetFogParamNear(), -20.0f, 0.01f);
    EXPECT_TRUE(pFogMgr->IsInterpolating());
    Frames(15, 6 * 16666);
    EXPECT_FALSE(pFogMgr->IsInterpolating());
    EXPECT_EQ(Game()->GetFogParamNear(), -30.0f);
    EXPECT_EQ(Game()->GetFogParamFar(), -300.0f);
}

TEST_F(FogMgrTest, AZeroLengthInterpolationEndsOnTheTarget)
{
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    // Only near differs from the fog in place. A length of zero gives no frame count to divide by,
    // and a NaN from such a division would fail the comparison below, because NaN equals nothing,
    // itself included.
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -50.0f, -100.0f, 1, 0.0f);
    Frames(1);
    EXPECT_FALSE(pFogMgr->IsInterpolating());
    EXPECT_EQ(Game()->GetFogParamNear(), -50.0f);
}

TEST_F(FogMgrTest, AFogThatIsNoNumberIsRefusedAndLaterBlendsLandOnTheirTargets)
{
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    const float nan = std::nanf("");
    // A refused call answers 0 and leaves the pass as it was. The first case is a direct set with
    // NaN in colour and near; the second asks for a ten-frame blend to an infinite far, which must
    // not leave a blend running either.
    EXPECT_EQ(FogMgr_FogSet(nan, 0.0f, 0.0f, nan, -100.0f, 0, 0.0f), 0);
    EXPECT_EQ(FogMgr_FogSet(0.0f, 0.0f, 0.0f, -20.0f, std::numeric_limits<float>::infinity(), 1, 10.0f), 0);
    EXPECT_EQ(Game()->GetFogParamNear(), -10.0f);
    EXPECT_EQ(Game()->GetFogParamFar(), -100.0f);
    EXPECT_FALSE(pFogMgr->IsInterpolating());
    // A script's next blend starts from the fog as it was.
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -30.0f, -300.0f, 1, 10.0f);
    // Ten frames finish the ten-frame blend. Landing exactly on -30 and -300 shows that no NaN or
    // infinity from the refused calls stayed behind as a start value, since it would carry through
    // the blend.
    Frames(10);
    EXPECT_EQ(Game()->GetFogParamNear(), -30.0f);
    EXPECT_EQ(Game()->GetFogParamFar(), -300.0f);
}

TEST_F(FogMgrTest, DebugOverrideWithSwitchOffRemovesTheFogEveryFrame)
{
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    g_DebugFog_DebugEnable = 1;
    g_DebugFog_Enable = 0;
    Frames(1);
    EXPECT_FALSE(Game()->GetFogEnable());
    // Setting the fog again while the override is on must not bring it back past the next frame.
    // FogSet also writes to the settings record, so the switch is put back to 0 before that frame.
    FogMgr_FogSet(0.0f, 0.0f, 0.0f, -10.0f, -100.0f, 0, 0.0f);
    g_DebugFog_Enable = 0;
    Frames(1);
    EXPECT_FALSE(Game()->GetFogEnable());
}

TEST_F(FogMgrTest, OffAndSwitchAndThePeerCall)
{
    FogMgr_RegisterPeers();
    // The peer call goes through the table that FogMgr_RegisterPeers filled, so registration has
    // to come first. It ends in the same game pass as a direct FogMgr_FogSet.
    LightingPeer::FogMgr_FogSet(0.0f, 1.0f, 0.0f, -5.0f, -50.0f, 0, 0.0f);
    EXPECT_EQ(Game()->GetFogParamNear(), -5.0f);
    EXPECT_EQ(FogMgr_FogOff(), 1);
    EXPECT_FALSE(Game()->GetFogEnable());
    LightingPeer::FogMgr_SetFogEnable(1);
    EXPECT_TRUE(Game()->GetFogEnable());
    // The peer table is global and is not tied to this fixture, so it is emptied by hand.
    // Otherwise the lighting code in later tests would still be routed to the fog functions.
    LightingPeer::SetFogMgr(nullptr);
}

TEST(FogMgrFacade, WithoutAManagerEveryCallAnswersZero)
{
    // Depends on the fixtures above having cleared the pointer. With a live manager the zeros
    // below would prove nothing.
    ASSERT_EQ(pFogMgr, nullptr);
    EXPECT_EQ(FogMgr_FogSet(1, 1, 1, -1, -2, 0, 0), 0);
    EXPECT_EQ(FogMgr_FogOff(), 0);
    EXPECT_EQ(FogMgr_GetFogEnable(), 0);
    // This call returns nothing, so the test is simply that it comes back without touching a
    // manager.
    FogMgr_SetFogEnable(1);
}

// ---- light scattering -------------------------------------------------------------------
class LSMgrTest : public LightingFixture {
protected:
    // The tests read and write uniform slots up to 22, so the pass needs at least 23 of them. The
    // count is set in the constructor because it must be in place before the base SetUp runs.
    LSMgrTest() { userUniforms_ = 24; }
    // Camera 5 is made and aimed from the origin down -z before the manager is created, so the
    // manager's first update already finds a defined view.
    void SetUp() override
    {
        LightingFixture::SetUp();
        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(5);
        const PxVector eye(0, 0, 0, 1), target(0, 0, -10, 1);
        cam->SetLookAt(&eye, &target);
        new_LSMgr(root_);
        ASSERT_NE(g_pLSMgr, nullptr);
    }
    void TearDown() override
    {
        system_.reset();   // the tasks end before the cameras, the cameras before the render system
        // Checked between the two teardown steps: resetting system_ alone has to end the manager
        // and clear its pointer, while the cameras it may use still exist.
        EXPECT_EQ(g_pLSMgr, nullptr);
        CamMgrExit();
        LightingFixture::TearDown();
    }
    static const float* Uniform(int n) { return Game()->_getUseruniform()[n].uniform; }
};

TEST_F(LSMgrTest, MainWritesTheModelsUniforms)
{
    Frame();
    const CLightScattering& m = g_pLSMgr->Model();
    float R[3], M[3], E[3];
    m.getRayleighScatteringCoefficient(R[0], R[1], R[2]);
    m.getMieScatteringCoefficient(M[0], M[1], M[2]);
    m.getSolarEnergy(E[0], E[1], E[2]);
    // Per-channel factors applied to the solar energy; green alone is reduced, to 0.95.
    const float v[3] = {1.0f, 0.95f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(Uniform(18)[i], R[i] * 0.5f);
        EXPECT_FLOAT_EQ(Uniform(19)[i], M[i] * 0.002f);
        // Slot 20 is the reciprocal of the sum of slots 18 and 19 for the same channel. It has to
        // be built from the scaled coefficients, not from the raw ones the model returns.
        EXPECT_FLOAT_EQ(Uniform(20)[i], 1.0f / (R[i] * 0.5f + M[i] * 0.002f));
        EXPECT_FLOAT_EQ(Uniform(21)[i], E[i] * 0.025f * v[i]);
    }
    // The fourth component of each slot does not belong to a colour channel, so these are checked
    // apart from the loop.
    EXPECT_NEAR(Uniform(18)[3], 0.0286479f, 1e-6f);
    EXPECT_NEAR(Uniform(19)[3], 1.64f, 1e-6f);
    EXPECT_FLOAT_EQ(Uniform(20)[3], 0.04f);
    EXPECT_FLOAT_EQ(Uniform(21)[3], 1.0f);
    EXPECT_NEAR(g_pLSMgr->get2g(), 1.6f, 1e-6f);
    // The noon sun: light falls down and towards the north (azimuth from the south).
    ZtVectorQNGL d;
    LSMgr_GetSolarDir(d);
    // The vector points the way the light travels, not towards the sun, so its y is the negative
    // sine of the elevation: a sun 90 degrees up would give -1. The next check holds it to unit
    // length.
    EXPECT_NEAR(d.y, -std::sin(m.getSolarElevation()), 1e-3f);
    EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-4f);
}

TEST_F(LSMgrTest, AParallelLightOfTheCategoryReplacesTheSun)
{
    Frame();
    ZtVectorQNGL before;
    LSMgr_GetSolarDir(before);
    // Without an enabled parallel light: the model's energy and the previous sun.
    LightMgr_SetLightOff(LIGHT_SCENE_CHARA, -1);
    // The uniforms are recalculated by hand with no Frame() in between, so the results below come
    // from this call and not from the manager's regular update.
    LSMgr_calcUserUniform(LIGHT_SCENE_CHARA);
    ZtVectorQNGL same;
    LSMgr_GetSolarDir(same);
    EXPECT_EQ(same.y, before.y);
    const PxVector vec(0, -1, 0, 1);
    LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 0, 0.02f, 0.02f, 0.02f, &vec, 0, -1, -1);
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 0);
    LSMgr_calcUserUniform(LIGHT_SCENE_CHARA);
    // A light with equal channels gives equal values here, although the sun's path scales green by
    // 0.95.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(Uniform(21)[i], 1.19048f, 1e-4f);
    ZtVectorQNGL d;
    LSMgr_GetSolarDir(d);
    PxVector stored;
    float r, g, b;
    ASSERT_EQ(LightMgr_GetParallelLight(LIGHT_SCENE_CHARA, 0, &r, &g, &b, &stored), 1);
    // The result is compared with the vector the light manager returns rather than the one passed
    // in, because the stored form need not equal the input. The scattering direction has the
    // opposite sign to it.
    EXPECT_FLOAT_EQ(d.y, -stored.y);
}

TEST_F(LSMgrTest, ScatteringEnvironmentProfiles)
{
    DvEnv* env = Game();
    // Reads the attribute afresh on each call, so one lambda serves all the stages of the test.
    auto profile = [env] { return env->_getAttribute()->_dv_user_profile; };
    LSMgr_SetLightScatteringEnv(env, 1, 0, 1);
    EXPECT_EQ(profile(), 0x61u);
    // Dropping the second argument from 1 to 0 takes away just bit 0x20: 0x61 becomes 0x41.
    LSMgr_SetLightScatteringEnv(env, 0, 0, 1);
    EXPECT_EQ(profile(), 0x41u);
    ZtVectorQNGL sky;
    LSMgr_GetSkyUserUniform(sky);
    EXPECT_EQ(Uniform(22)[3], sky.w);
    LSMgr_ResetLightScatteringEnv(env);
    EXPECT_EQ(profile(), 0u);
    // The sevens are a marker. If the call below wrote the sky uniform in spite of the switch,
    // slot 22 would no longer hold them.
    env->SetUserUniform(22, 7, 7, 7, 7);
    LSMgr_SetLightScatteringEnable(0);
    LSMgr_SetLightScatteringEnv(env, 1, 0, 1);
    EXPECT_EQ(profile(), 0u);
    EXPECT_EQ(Uniform(22)[0], 7.0f);   // switched off: no uniform written
}

TEST_F(LSMgrTest, ClockWrapsWithoutTouchingTheDate)
{
    LSMgr_SetMonthAndDay(3, 10);
    // The setters take times outside the clock's range and the following Frame() normalises them,
    // so each stage reads back after a frame. 10:60 becomes 11:00, and 24:05 becomes 0:05 with the
    // day still 10.
    LSMgr_SetHourAndMinute(10, 60);
    Frame();
    LS_Param p;
    ::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_hour, 11);
    EXPECT_EQ(p.m_minute, 0);
    LSMgr_SetHourAndMinute(24, 5);
    Frame();
    ::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_hour, 0);
    EXPECT_EQ(p.m_day, 10);
    EXPECT_EQ(g_pLSMgr->Model().solar().getMonth(), 3);
    // Hours at the ends of the int range, from a script or an effect's words.
    LSMgr_SetHourAndMinute(std::numeric_limits<PxSint32>::min(), -1);
    Frame();
    ::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_hour, 23);
    EXPECT_EQ(p.m_minute, 59);
    LSMgr_SetHourAndMinute(std::numeric_limits<PxSint32>::max(), 60);
    Frame();
    ::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_hour, 0);
    EXPECT_EQ(p.m_minute, 0);
}

TEST_F(LSMgrTest, ThePeerCallsReachTheManager)
{
    LSMgr_RegisterPeers();
    LightingPeer::LSMgr_SetHourAndMinute(17, 30);
    LightingPeer::LSMgr_SetTurbidity(2.5f);
    LS_Param p{};
    LightingPeer::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_hour, 17);
    EXPECT_EQ(p.m_minute, 30);
    EXPECT_EQ(p.m_turbidity, 2.5f);
    // The settings are readable at once through the peer call, but the model takes the new
    // turbidity over only when the manager runs, hence the frame before this check.
    Frame();
    EXPECT_EQ(g_pLSMgr->Model().mie().getTurbidity(), 2.5f);
    LightingPeer::SetLSMgr(nullptr);
}

// A wavelength blended towards a value past the float range becomes a NaN
// on the way: the manager keeps the wavelengths it had, and its model too.
TEST_F(LSMgrTest, WavelengthsThatAreNotFiniteKeepTheOnesBefore)
{
    // NaN and infinity are the two kinds of value that are not finite. Those two channels must
    // still read 0.65 and 0.57, while the third reads the 0.5 passed here.
    LSMgr_SetWaveLength(std::nanf(""), INFINITY, 0.5f);
    LS_Param p{};
    ::LSMgr_GetLightScatteringParam(&p);
    EXPECT_EQ(p.m_waveLength[0], 0.65f);
    EXPECT_EQ(p.m_waveLength[1], 0.57f);
    EXPECT_EQ(p.m_waveLength[2], 0.5f);
    ShaderParamLightScatteringParam blend;
    float values[14];
    blend.Update(0);   // the manager's values
    blend.Get(values);
    // 1e39 is above the largest float, about 3.4e38, so strtof returns infinity. The other
    // thirteen values stay as just read from the manager, so the blend moves this entry alone.
    values[8] = std::strtof("1e39", nullptr);   // infinity
    blend.Set(values, 4);
    // Four updates cover the whole four-frame blend, so both the steps on the way and the final
    // one, where the infinite target itself arrives, are tested. The model is checked too, because
    // it derives its coefficients from the wavelengths.
    for (int f = 0; f < 4; ++f) {
        blend.Update(1);
        Frame();
        ::LSMgr_GetLightScatteringParam(&p);
        EXPECT_TRUE(std::isfinite(p.m_waveLength[0])) << "frame " << f;
        float r, g, b;
        g_pLSMgr->Model().getMieScatteringCoefficient(r, g, b);
        EXPECT_TRUE(std::isfinite(r)) << "frame " << f;
    }
}

TEST(LSMgrFacade, WithoutAManager)
{
    ASSERT_EQ(g_pLSMgr, nullptr);
    // Unlike the fog facade, this setter answers 1 even when there is no manager, so its result
    // does not tell whether the date was stored.
    EXPECT_EQ(LSMgr_SetMonthAndDay(1, 1), 1);
    EXPECT_EQ(LSMgr_GetLightScatteringParam(nullptr), nullptr);
    ZtVectorQNGL u(9, 9, 9, 9);
    EXPECT_EQ(LSMgr_GetSkyUserUniform(u), 0);
    // The nines show that a failed read leaves the caller's vector untouched, so callers must look
    // at the return value before using it.
    EXPECT_EQ(u.x, 9.0f);
    EXPECT_EQ(LSMgr_GetLightScatteringEnable(), 0);
}

TEST(LSDate, NormalisationCases)
{
    // The first four numbers go in as month, day, hour and minute; the last four are what should
    // come out.
    struct Case { int m, d, h, mi; int em, ed, eh, emi; } cases[] = {
        {12, 31, 23, 60, 1, 1, 0, 0},     // the year turns
        {3, 1, 0, -1, 2, 28, 23, 59},     // back into February (28 days)
        {4, 30, 24, 0, 5, 1, 0, 0},
        {0, 5, 12, 0, 12, 5, 12, 0},
    };
    for (const Case& c : cases) {
        LS_Param p{};
        p.m_month = c.m, p.m_day = c.d, p.m_hour = c.h, p.m_minute = c.mi;
        // Going from month down to minute means a carry always lands on fields already in range.
        // For 12/31 23:60 the first three change nothing; then minute 60 becomes 0 and carries to
        // hour 24, day 32 and month 13, ending at 1/1 0:00. Here the clock does carry into the
        // date, unlike in the manager's own update.
        LS_SetDebugMonth(&p);
        LS_SetDebugDay(&p);
        LS_SetDebugHour(&p);
        LS_SetDebugMinute(&p);
        EXPECT_EQ(p.m_month, c.em) << c.m << "/" << c.d << " " << c.h << ":" << c.mi;
        EXPECT_EQ(p.m_day, c.ed);
        EXPECT_EQ(p.m_hour, c.eh);
        EXPECT_EQ(p.m_minute, c.emi);
    }
    // The day step alone must also fix the month: day 0 of March is the last of February, with 28
    // days.
    LS_Param p{};
    p.m_month = 3, p.m_day = 0;
    LS_SetDebugDay(&p);
    EXPECT_EQ(p.m_month, 2);
    EXPECT_EQ(p.m_day, 28);
    LS_SetDebugDay(nullptr);
}

// ---- shadows ---------------------------------------------------------------------------------
class ShadowMgrTest : public LightingFixture {
protected:
    // The clip settings and the map size go in before the manager is made, since the size can no
    // longer change once it exists. A map of 64 keeps the test's textures small.
    void SetUp() override
    {
        LightingFixture::SetUp();
        CamMgrInit();
        LookFrom(PxVector(0, 0, 0, 1), PxVector(0, 0, -10, 1));
        ShadowMgr_SetClipMode(SHADOWMGR_CLIP_CAMERA_OFFSET);
        ShadowMgr_SetClipSize(100);
        ShadowMgr_SetClipCamOffset(140);
        ShadowMgr_InitShadowTextureSize(64);
        new_ShadowMgr(root_);
        ASSERT_NE(pShadowMgr, nullptr);
    }
    void TearDown() override
    {
        system_.reset();
        EXPECT_EQ(pShadowMgr, nullptr);
        CamMgrExit();
        LightingFixture::TearDown();
        // The size and the polygon offsets are globals that would leak into later tests. The size
        // can be put back only now, because the call is ignored while a manager lives.
        ShadowMgr_InitShadowTextureSize(1024);
        ShadowMgr_SetShadowPolygonOffsetFactor(2.0f);
        ShadowMgr_SetShadowPolygonOffsetUnits(0.0f);
    }
    static void LookFrom(const PxVector& eye, const PxVector& target)
    {
        CamMgr_GetCameraPtr(5)->SetLookAt(&eye, &target);
    }
    // Clears the control word first, so that the result holds just what ShadowMgr_SetShadowCast
    // adds. The mask 0x1E0000 covers bits 17 to 20.
    static PxUint32 CastBits(DvEnv* env)
    {
        env->SetControl(0, 0);
        ShadowMgr_SetShadowCast(env);
        return env->GetControl() & 0x1E0000u;
    }
};

TEST_F(ShadowMgrTest, ReceiversSampleTheEnabledMaps)
{
    DvEnv* env = Game();
    EXPECT_EQ(CastBits(env), 0u);   // sleeping
    // Map 1 alone gives 0x40000, and map 0 adds 0x20000 to make 0x60000, so the bit is 0x20000
    // shifted by the map's index and does not depend on the order of enabling.
    ShadowMgr_Enable(1);
    EXPECT_EQ(CastBits(env), 0x40000u);
    ShadowMgr_Enable(0);
    EXPECT_EQ(CastBits(env), 0x60000u);
    EXPECT_EQ(pShadowMgr->GetActiveShadowNum(), 2u);
    ShadowMgr_Disable(0);
    ShadowMgr_Disable(1);
    EXPECT_EQ(CastBits(env), 0u);
    EXPECT_EQ(ShadowMgr_IsReady(0), 1);   // disabling never puts it back to sleep
    // Starting from all ones shows that the clear really removes the four bits. The draw flag
    // tested next, 0x200000, is the bit just above them and is set and cleared on its own.
    env->SetControl(0, 0xFFFFFFFFu);
    ShadowMgr_ClearShadowCast(env);
    EXPECT_EQ(env->GetControl() & 0x1E0000u, 0u);
    ShadowMgr_SetDrawShadow(env);
    EXPECT_NE(env->GetControl() & 0x200000u, 0u);
    ShadowMgr_ClearDrawShadow(env);
    EXPECT_EQ(env->GetControl() & 0x200000u, 0u);
}

TEST_F(ShadowMgrTest, SizeIsFixedOnceTheManagerExists)
{
    ShadowMgr_InitShadowTextureSize(2048);
    EXPECT_EQ(SHADOWMAP_SIZE, 64);
}

TEST_F(ShadowMgrTest, CameraOffsetCubeLiesAheadOfTheCamera)
{
    LookFrom(PxVector(10, 5, 0, 1), PxVector(10, 5, -1, 1));
    Frame();
    // The cube is 100 to each side of a centre 140 ahead of the eye along the view. With the eye
    // at (10, 5, 0) looking down -z the centre is (10, 5, -140), so z runs from -240 to -40, x
    // starts at 10 - 100 = -90 and y ends at 5 + 100 = 105.
    EXPECT_NEAR(ShadowArea.min.z, -240.0f, 1e-3f);
    EXPECT_NEAR(ShadowArea.max.z, -40.0f, 1e-3f);
    EXPECT_NEAR(ShadowArea.min.x, -90.0f, 1e-3f);
    EXPECT_NEAR(ShadowArea.max.y, 105.0f, 1e-3f);
}

TEST_F(ShadowMgrTest, AutomaticClipAroundTheTarget)
{
    ShadowParam p{};
    p.Type = SHADOWMGR_SHADOW_PARAREL;
    p.Dir = PxVector(0, -1, 0, 1);
    // Angles count 65536 to a full turn, so this is 60 degrees.
    p.FoV = 65536 / 6;
    p.zNear = 1, p.zFar = 1000;
    p.ShadowR = p.ShadowG = p.ShadowB = 0.3f;
    p.auto_shadow_clip = 1;
    PxMatrix t = PX_UNIT_MATRIX;
    PxMatrixSetTranslate(t, PxVector(0, 0, -3, 1));
    ShadowMgr_SetShadowMatrix(&t);
    EXPECT_EQ(::ShadowMgr_SetParam(&p, 0), 1);
    // The target at (0, 0, -3) is close in front of the camera, so the box is centred on it with
    // half size 10: x ends at 10 and z starts at -3 - 10 = -13. ShadowMgr_SetParam does this fit
    // itself, without a Frame().
    EXPECT_NEAR(ShadowArea.max.x, 10.0f, 1e-4f);
    EXPECT_NEAR(ShadowArea.min.z, -13.0f, 1e-4f);
    // Behind the camera at distance 20: recentred under the camera, half size 55.
    LookFrom(PxVector(3, 1, 4, 1), PxVector(3, 1, -6, 1));
    PxMatrixSetTranslate(t, PxVector(3, 1, 24, 1));
    ShadowMgr_SetShadowMatrix(&t);
    ::ShadowMgr_SetParam(&p, 0);
    EXPECT_NEAR(ShadowArea.max.x - ShadowArea.min.x, 110.0f, 1e-3f);
    // The box now follows the camera at (3, 1, 4) on all three axes and not the target, so its
    // lower corner is (-52, -54, -51).
    EXPECT_NEAR(ShadowArea.min.x, 3.0f - 55.0f, 1e-3f);
    EXPECT_NEAR(ShadowArea.min.z, 4.0f - 55.0f, 1e-3f);
    EXPECT_NEAR(ShadowArea.min.y, 1.0f - 55.0f, 1e-3f);
    EXPECT_EQ(ShadowMgr_GetShadowNear(), 1.0f);
    float r, g, b;
    ShadowMgr_GetShadowColor(0, &r, &g, &b);
    EXPECT_EQ(r, 0.3f);
}

TEST_F(ShadowMgrTest, PolygonOffsetReachesThePassesAtSetup)
{
    ShadowMgr_SetShadowPolygonOffsetFactor(5.0f);
    ShadowMgr_SetShadowPolygonOffsetUnits(3.0f);
    EXPECT_EQ(ShadowMgr_GetShadowPolygonOffsetFactor(), 5.0f);
    // The getter above already returns the new factor, but the shadow pass does not have it yet;
    // the manager hands it over in its first frame.
    EXPECT_NE(EnvMgr_GetEnvPtr(ENV_ID_SHADOW0)->GetPolygonOffsetFactor(), 5.0f);
    Frame();   // setup
    EXPECT_TRUE(pShadowMgr->IsSetupComplete());
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_SHADOW0)->GetPolygonOffsetFactor(), 5.0f);
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_SHADOW1)->GetPolygonOffsetUnits(), 3.0f);
    // The scene runtime's casters: every object kind but bits 7 and 11, as the runtime keeps the mask.
    ASSERT_NE(EnvMgr_GetQmkEnvPtr(ENV_ID_SHADOW0), nullptr);
    // ~0x880 drops bits 7 and 11 from 0x80000C80, leaving 0x80000400, and 0x40 is then added, so
    // the expected mask is 0x80000440.
    EXPECT_EQ(EnvMgr_GetQmkEnvPtr(ENV_ID_SHADOW0)->GetShadowDrawObjFlag(), (~QmUint64(0x880) & 0x80000C80u) | 0x40u);
}

TEST_F(ShadowMgrTest, DisabledMapHandsAUnitMatrixAndTheEnabledOneItsOwn)
{
    ShadowMgr_Enable(0);
    const PxVector down(0.3f, -1, 0.2f, 1);
    ShadowMgr_SetLightParam(&down, nullptr);
    // The first frame completes the manager's setup and the second runs with the setup done, so
    // the game pass is read after a full update.
    Frame();
    Frame();
    DvShadowMap* off = Game()->_getShadowMap(1);
    EXPECT_EQ(std::memcmp(off->GetShadowMatrix(), &PX_UNIT_MATRIX, sizeof(PxMatrix)), 0);
    // A disabled map still has its own depth texture bound beside the unit matrix, so the pass is
    // never left with an empty slot for it.
    EXPECT_EQ(off->GetShadowTex(), EnvMgr_GetRenderDepth(ENV_ID_SHADOW1, 0));
    DvShadowMap* on = Game()->_getShadowMap(0);
    EXPECT_NE(std::memcmp(on->GetShadowMatrix(), &PX_UNIT_MATRIX, sizeof(PxMatrix)), 0);
    EXPECT_EQ(std::memcmp(on->GetShadowMatrix(), ShadowMgr_GetMatrix(0), sizeof(PxMatrix)), 0);
}

// With "DebugEnable" the settings record drives the manager: map 0 follows
// "ShadowEnable", the clip mode and box come from the record (used from the
// next frame on), and both directions come from the two rotations, Y first.
TEST_F(ShadowMgrTest, TheDebugSettingsDriveMapZeroTheClipAndTheDirection)
{
    g_DebugShadow_DebugEnable = 1;
    g_DebugShadow_ShadowEnable = 1;
    g_DebugShadow_kind = SHADOW_PSM;
    g_DebugShadow_ClipMode = SHADOWMGR_CLIP_WORLD_CUBE2;
    g_DebugShadow_BoundingBox_TOP = 7, g_DebugShadow_BoundingBox_BTM = -2;
    g_DebugShadow_BoundingBox_LFT = -5, g_DebugShadow_BoundingBox_RIT = 6;
    g_DebugShadow_BoundingBox_BAK = -9, g_DebugShadow_BoundingBox_FRT = 8;
    // 0x4000 is a quarter of 65536, so both rotations are 90 degrees. Turning about X first would
    // put (0, 0, 1) on the Y axis, where the turn about Y leaves it; the checks on d.x and d.y
    // below therefore tell the two orders apart.
    g_DebugShadow_RotX = 0x4000, g_DebugShadow_RotY = 0x4000;
    Frame();
    EXPECT_EQ(ShadowMgr_IsEnable(0), 1);
    EXPECT_EQ(pShadowMgr->GetKind(), SHADOW_PSM);
    EXPECT_EQ(ShadowMgr_GetShadowClipMode(), SHADOWMGR_CLIP_WORLD_CUBE2);
    Frame();
    EXPECT_EQ(ShadowArea.max.y, 7.0f);
    EXPECT_EQ(ShadowArea.min.y, -2.0f);
    EXPECT_EQ(ShadowArea.min.x, -5.0f);
    EXPECT_EQ(ShadowArea.max.x, 6.0f);
    EXPECT_EQ(ShadowArea.min.z, -9.0f);
    EXPECT_EQ(ShadowArea.max.z, 8.0f);
    // (0, 0, 1) a quarter turn about Y lies on the X axis; the quarter turn
    // about X that follows leaves it there.
    for (PxSint32 id = 0; id < SHADOW_MAX; ++id) {
        const PxVector& d = pShadowMgr->Work_(id).Dir;
        // The absolute value accepts either end of the X axis, so the sense of the rotation is not
        // part of this test.
        EXPECT_NEAR(std::fabs(d.x), 1.0f, 1e-4f) << id;
        EXPECT_NEAR(d.y, 0.0f, 1e-4f) << id;
        EXPECT_NEAR(d.z, 0.0f, 1e-4f) << id;
    }
    g_DebugShadow_ShadowEnable = 0;
    Frame();
    EXPECT_EQ(ShadowMgr_IsEnable(0), 0);
    // The debug switch goes off before the clip mode is put back by hand; while it is on, a frame
    // would copy the mode from the record again.
    g_DebugShadow_DebugEnable = 0;
    g_DebugShadow_RotX = g_DebugShadow_RotY = 0;
    ShadowMgr_SetClipMode(SHADOWMGR_CLIP_CAMERA_OFFSET);
}

// "DebugDisp" draws the box the orthographic fit last covered, in green, in
// the game pass, once a frame for the enabled parallel map; without it the
// pass gets no such box.
TEST_F(ShadowMgrTest, TheClipBoxIsDrawnInGreenOnlyWithItsDebugSwitch)
{
    ShadowMgr_Enable(0);
    const PxVector down(0.3f, -1, 0.2f, 1);
    ShadowMgr_SetLightParam(&down, nullptr);
    pShadowMgr->SetShadowKind(SHADOW_PSM);
    Frame();
    DvEnv* env = Game();
    // Counts the green primitives among the entries queued from index `from` on. Starting there
    // leaves out what the frame itself queued, and entries without a draw buffer are skipped.
    auto greens = [env](PxSint32 from) {
        int n = 0;
        for (PxSint32 i = from; i < env->GetEntryNum(); ++i) {
            const auto* e = static_cast<const DvEnvEntryPrimitive*>(env->_getEntry(i)->_getDrawBuffer());
            if (e && e->_dv_prim_color == 0xFF00FF00u) ++n;
        }
        return n;
    };
    PxSint32 before = env->GetEntryNum();
    pShadowMgr->Draw();
    EXPECT_EQ(greens(before), 0);
    g_DebugShadow_BoundingBoxDisp = 1;
    before = env->GetEntryNum();
    pShadowMgr->Draw();
    g_DebugShadow_BoundingBoxDisp = 0;
    EXPECT_EQ(greens(before), 2) << "the box's strip and its list of edges";
}

// "DebugEnable" shows map 0's direction as an arrow in the game pass, its
// line and head queued translucent.
TEST_F(ShadowMgrTest, TheDebugArrowGoesTranslucentIntoTheGamePass)
{
    ShadowMgr_Enable(0);
    const PxVector down(0.3f, -1, 0.2f, 1);
    ShadowMgr_SetLightParam(&down, nullptr);
    Frame();
    DvEnv* env = Game();
    auto translucent = [env](PxSint32 from) {
        int n = 0;
        for (PxSint32 i = from; i < env->GetEntryNum(); ++i) {
            const auto* e = static_cast<const DvEnvEntryPrimitive*>(env->_getEntry(i)->_getDrawBuffer());
            if (e && e->_dv_transparency) ++n;
        }
        return n;
    };
    PxSint32 before = env->GetEntryNum();
    pShadowMgr->Draw();
    EXPECT_EQ(translucent(before), 0);
    // The switch is on just for this Draw() and no Frame() runs meanwhile, so the record cannot
    // change the map or its direction before the arrow is drawn.
    g_DebugShadow_DebugEnable = 1;
    before = env->GetEntryNum();
    pShadowMgr->Draw();
    g_DebugShadow_DebugEnable = 0;
    EXPECT_EQ(translucent(before), 2) << "the arrow's line and its head";
}

TEST_F(ShadowMgrTest, ThePeerCallsReachTheManager)
{
    ShadowMgr_RegisterPeers();
    LightingPeer::ShadowMgr_SetShadowColor(0, 0.2f, 0.3f, 0.4f);
    float r = 0, g = 0, b = 0;
    LightingPeer::ShadowMgr_GetShadowColor(0, &r, &g, &b);
    EXPECT_EQ(g, 0.3f);
    LightingPeer::ShadowMgr_SetShadowMapKind(SHADOW_PSM);
    EXPECT_EQ(pShadowMgr->GetKind(), SHADOW_PSM);
    EXPECT_EQ(LightingPeer::ShadowMgr_GetShadowKind(), SHADOW_PSM);
    LightingPeer::ShadowMgr_SetClipParam(4, -4, -3, 3, 2, -2);
    PxFloat32 t, bo, l, ri, ba, fr, sz, of;
    PxSint32 dd;
    ShadowMgr_GetShadowBoundingBox(&t, &bo, &l, &ri, &ba, &fr, &dd, &sz, &of);
    EXPECT_EQ(t, 4.0f);
    // The setter got 2 as its fifth argument and -2 as its sixth, and the getter's fifth output is
    // -2. The two functions take the last pair of the box in opposite order, so their argument
    // lists cannot be copied from one to the other.
    EXPECT_EQ(ba, -2.0f);
    LightingPeer::SetShadowMgr(nullptr);
}

// The debug view of the fitted area: its sixteen edges in colour 0, then a
// wire sphere of 6 x 6 divisions at the far centre, the near centre and each
// far corner, each sphere in its own single colour.
TEST_F(ShadowMgrTest, TheFrustumViewDrawsItsEdgesThenSpheresInTheirColours)
{
    pShadowMgr->SetShadowKind(SHADOW_PSM);
    // ShadowArea is a global that CalcShadowParam reads. It is replaced by a small box for the fit
    // and restored right after, so the view drawn later has to come from the stored fit and not
    // from the area as it then stands.
    const BoundingBoxType keep = ShadowArea;
    ShadowArea = {{-2, -1, -8}, {2, 1, -4}};
    ShadowParam p{};
    p.Type = SHADOWMGR_SHADOW_PARAREL;
    p.Dir = PxVector(0, -1, 0, 1);
    p.FoV = 65536 / 6;
    p.zNear = 1, p.zFar = 1000;
    ASSERT_EQ(pShadowMgr->CalcShadowParam(0, &p), 1);
    ShadowArea = keep;

    DvEnv* env = Game();
    // An arbitrary colour that the view does not use. Finding it again at the end shows that the
    // drawing restores the pass's primitive colour.
    env->SetPrimitiveColor(0xFF123456u);
    const PxSint32 before = env->GetEntryNum();
    pShadowMgr->DrawViewFrustum();
    std::vector<const DvEnvEntryPrimitive*> rec;
    for (PxSint32 i = before; i < env->GetEntryNum(); ++i)
        rec.push_back(static_cast<const DvEnvEntryPrimitive*>(env->_getEntry(i)->_getDrawBuffer()));
    // A wire sphere of six bands is seven meridians and one list of its rings.
    const size_t kSphere = 8;
    // 16 edges and six spheres of eight entries make 64. Sphere k starts at entry 16 + 8k, so the
    // near centre's begins at 24.
    ASSERT_EQ(rec.size(), 16 + 6 * kSphere);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(rec[i]->_dv_prim_color, 0u) << "edge " << i;
    const PxUint32 colour[6] = {0xFFFF00FFu, 0xFF00FFFFu, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u};
    for (size_t k = 0; k < 6; ++k)
        for (size_t i = 0; i < kSphere; ++i)
            EXPECT_EQ(rec[16 + k * kSphere + i]->_dv_prim_color, colour[k]) << "sphere " << k << " entry " << i;
    EXPECT_EQ(env->GetPrimitiveColor(), 0xFF123456u);
}

// ---- shadow geometry ---------------------------------------------------------------------------
TEST(ShadowGeometry, MapSizeStaysWithinTheDriversLimit)
{
    // The request is cut to the driver's limit and never falls below 1: 1 << 20 with limit 16384
    // gives 16384, and 0 gives 1. A limit of 0 counts as unknown and does not cut, so 1024 stays
    // 1024.
    const struct { int asked, limit, made; } cases[] = {
        {1024, 16384, 1024}, {1 << 20, 16384, 16384}, {4096, 2048, 2048}, {1024, 0, 1024}, {0, 8192, 1}, {-5, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(ShadowMapSizeFor(c.asked, c.limit), c.made) << c.asked << " " << c.limit;
}

TEST(ShadowGeometry, BoxCornersInOrder)
{
    const BoundingBoxType box = {{0, 0, 0}, {1, 2, 3}};
    CubeVectorType c;
    ConvBoundingBoxCubeVector(&c, &box);
    // Corners 0 to 3 go round the face at the smallest z and 4 to 7 repeat the same round at the
    // largest, so corner i + 4 lies straight across from corner i.
    const float want[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 3}, {1, 0, 3}, {1, 2, 3}, {0, 2, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(c.vector[i].x, want[i][0]) << i;
        EXPECT_EQ(c.vector[i].y, want[i][1]) << i;
        EXPECT_EQ(c.vector[i].z, want[i][2]) << i;
    }
}

TEST(ShadowGeometry, ClipParameterCases)
{
    float t0 = 0.25f, t1 = 0.75f;
    // The crossing lies at the second argument divided by the first. A first argument of 0 means
    // the line runs parallel to the plane: it is rejected when the second is negative and
    // otherwise leaves the range alone.
    EXPECT_EQ(IsBoundboxClip1(0, -1, &t0, &t1), 0);
    EXPECT_EQ(IsBoundboxClip1(0, 1, &t0, &t1), 1);
    EXPECT_EQ(t0, 0.25f);
    EXPECT_EQ(t1, 0.75f);
    // The range carries over from call to call. A negative first argument raises the start, -1 /
    // -2 = 0.5; a positive one lowers the end, 1.2 / 2 = 0.6. The next asks for an end of 0.8 / 2
    // = 0.4, before the start at 0.5, so nothing of the line is left.
    EXPECT_EQ(IsBoundboxClip1(-2, -1, &t0, &t1), 1);   // enters at 0.5
    EXPECT_EQ(t0, 0.5f);
    EXPECT_EQ(IsBoundboxClip1(2, 1.2f, &t0, &t1), 1);   // leaves at 0.6
    EXPECT_FLOAT_EQ(t1, 0.6f);
    EXPECT_EQ(IsBoundboxClip1(2, 0.8f, &t0, &t1), 0);   // would leave before it enters
    EXPECT_EQ(IsBoundboxClip1(1, 1, nullptr, &t1), 0);
}

TEST(ShadowGeometry, RayAndBox)
{
    const BoundingBoxType box = {{-1, -1, -1}, {1, 1, 1}};
    PxVector hit;
    const PxVector inside(0.5f, 0, 0, 1), up(0, 1, 0, 1);
    // A ray that starts inside the box hits at its own start point, not at the face it leaves
    // through.
    ASSERT_EQ(IsIntersectLineBoundingBox(&hit, &inside, &up, &box), 1);
    EXPECT_EQ(hit.x, 0.5f);
    EXPECT_EQ(hit.y, 0.0f);
    const PxVector above(0, 5, 0, 1), down(0, -1, 0, 1);
    ASSERT_EQ(IsIntersectLineBoundingBox(&hit, &above, &down, &box), 1);
    EXPECT_FLOAT_EQ(hit.y, 1.0f);
    // The same start with the direction reversed has the box behind it. The line would cross the
    // box, the ray does not.
    EXPECT_EQ(IsIntersectLineBoundingBox(&hit, &above, &up, &box), 0);
}

TEST(ShadowGeometry, MatrixBuilders)
{
    PxMatrix m;
    const PxVector eye(0, 0, -5, 1), at(0, 0, 0, 1), up(0, 1, 0, 1);
    MatrixLookAt(&m, &eye, &at, &up);
    EXPECT_FLOAT_EQ(m.m[14], 5.0f);   // the eye 5 behind looks along +z
    MatrixPerspectiveFov(&m, 3.1415927f / 2, 2.0f, 1.0f, 11.0f);
    // Half of the 90 degree angle has cotangent 1, which is the y scale; x is divided by the
    // aspect of 2. The depth scale is far / (far - near) = 11 / 10, and the 1 in m[11] copies z
    // into w for the divide.
    EXPECT_NEAR(m.m[5], 1.0f, 1e-6f);
    EXPECT_NEAR(m.m[0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m[10], 1.1f);
    EXPECT_EQ(m.m[11], 1.0f);
    MatrixOrthoProjection(&m, 2, 1, 9, 11);
    // The y scale is 2 / height = 2 / 1, and the depth offset is -near / (far - near) = -9 / 2.
    EXPECT_EQ(m.m[5], 2.0f);
    EXPECT_FLOAT_EQ(m.m[14], -4.5f);
    // The texture matrix of an identity chain maps the eye-space origin to the map's centre.
    float tex[16];
    CalcShadowMapMatrix(tex, &PX_UNIT_MATRIX, &PX_UNIT_MATRIX, &PX_UNIT_MATRIX);
    EXPECT_EQ(tex[12], 0.5f);
    EXPECT_EQ(tex[13], 0.5f);
    EXPECT_EQ(tex[14], 1.0f);
    // Eye space back to the world first, then into the light's view: the eye
    // point (1, 2, -10) of a camera 10 behind the origin is the world point
    // (1, 2, 0), which the light turned to +z sees at (-1, 2, 0).
    PxMatrix view = PX_UNIT_MATRIX, turn = PX_UNIT_MATRIX;
    PxMatrixSetTranslate(view, PxVector(0, 0, -10, 1));
    // Negating x and z is a half turn about Y, which stands in for a light's view here.
    turn.m[0] = -1, turn.m[10] = -1;
    CalcShadowMapMatrix(tex, &view, &turn, &PX_UNIT_MATRIX);
    const float ep[4] = {1, 2, -10, 1};
    float o[4];
    // Column-major product: elements 12 to 15 are the translation. The light sees (-1, 2, 0), and
    // halving and adding 0.5 gives 0 and 1.5; depth 0 becomes 1, as for the identity chain above.
    for (int r = 0; r < 4; ++r) o[r] = tex[r] * ep[0] + tex[4 + r] * ep[1] + tex[8 + r] * ep[2] + tex[12 + r] * ep[3];
    EXPECT_FLOAT_EQ(o[0], 0.0f);
    EXPECT_FLOAT_EQ(o[1], 1.5f);
    EXPECT_FLOAT_EQ(o[2], 1.0f);
}

TEST(ShadowGeometry, WarpNeedsTheCameraVolumeInsideTheSlab)
{
    PxMatrix v, p, u;
    const PxVector dir(0.2f, -1, 0.3f, 1);
    const PxVector c(0, 10, 0, 1), t(0, 8, -30, 1);
    EXPECT_EQ(CalcLispsmShadowMapMatrix(&v, &p, &u, &c, &t, 0.8f, -3, 1000, 4.0f / 3, -100, 500, &dir), 1);
    EXPECT_EQ(u.m[5], -0.5f);
    // The camera looks level from 5000 below, with a far distance of 1000, so its volume never
    // reaches the slab from -100 to 500. Nothing remains to fit the warp to and the call answers
    // 0.
    const PxVector deep(0, -5000, 0, 1), deepT(0, -5000, -30, 1);
    EXPECT_EQ(CalcLispsmShadowMapMatrix(&v, &p, &u, &deep, &deepT, 0.8f, -3, 1000, 4.0f / 3, -100, 500, &dir), 0);
}

#if PX_DEBUG
// A camera volume hundreds of millions of units tall cannot be clipped to the
// slab within the float precision: the warp stops with its own assertion.
TEST(ShadowGeometry, WarpClipStopsWithItsAssertion)
{
    PxMatrix v, p, u;
    const PxVector dir(0.2f, -1, 0.3f, 1);
    // Near 1e8 neighbouring floats are 8 apart, so a corner clipped to the slab cannot be brought
    // within the 0.1 the assertion allows.
    const PxVector c(0, 1e8f, 0, 1), t(0, 0, -1, 1);
    // The block runs in a child process, so the abort and the redirected output do not affect the
    // other tests. The death test matches its pattern against standard error, hence the dup2 that
    // sends standard output there.
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            CalcLispsmShadowMapMatrix(&v, &p, &u, &c, &t, 0.8f, -3, 3e8f, 4.0f / 3, -100, 500, &dir);
        },
        "ASSERT! \"SM_ABS\\(pVec1->y - ClipM(in|ax)Y\\) < 0.1f\" on file graphics/shadowmgr");
}
#endif

}  // namespace

namespace {

// The light-space warp as the shadow manager composes it (the world with x
// and z negated, the light camera turned to +z): a point and the ground point
// its shadow falls on land on the same texel, the point nearer to the light.
TEST(ShadowGeometry, WarpKeepsAPointAndItsShadowOnOneTexel)
{
    const PxVector dir(1, -1, 0, 1);
    const PxVector c(14, 40, 0, 1), t(14, 0, 16, 1);   // eye (-14, 40, 0) looking at (-14, 0, -16)
    PxMatrix V, P, U;
    ASSERT_EQ(CalcLispsmShadowMapMatrix(&V, &P, &U, &c, &t, 3.1415927f / 4, -3, 1000, 4.0f / 3, -100, 500, &dir), 1);
    // Applied after the warp: x stays, y becomes 1.5y - 0.5 once divided by w, and z changes sign,
    // which is why the depths below run from -1 to 0.
    const PxMatrix M(1, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, -1, 0, 0, -0.5f, 0, 1);
    PxMatrix PV, proj;
    // The matrices act on column vectors, so the rightmost works first: the light's view, then the
    // warp's projection, then M.
    PxMatrixMul4x4(&PV, &P, &V);
    PxMatrixMul4x4(&proj, &M, &PV);
    auto clip = [&proj](float x, float y, float z) {
        const float w[4] = {-x, y, -z, 1};   // the light camera's turn to +z
        float o[4];
        for (int r = 0; r < 4; ++r)
            o[r] = proj.m[r] * w[0] + proj.m[4 + r] * w[1] + proj.m[8 + r] * w[2] + proj.m[12 + r] * w[3];
        // The warp is a perspective, so w differs from point to point and the positions can be
        // compared only after this divide.
        return PxVector(o[0] / o[3], o[1] / o[3], o[2] / o[3], 1);
    };
    // The ground point is the top one moved by 4 times the light's direction (1, -1, 0): (-18, 4,
    // -15) becomes (-14, 0, -15). The third point is elsewhere on the ground and must land apart,
    // so a projection that squeezed everything onto one texel would not pass.
    const PxVector top = clip(-18, 4, -15), ground = clip(-14, 0, -15), lit = clip(-8, 0, -15);
    EXPECT_NEAR(top.x, ground.x, 1e-3f);
    EXPECT_NEAR(top.y, ground.y, 1e-3f);
    EXPECT_LT(top.z, ground.z);   // depth -1 near .. 0 far
    EXPECT_GE(ground.z, -1.0f);
    EXPECT_LE(ground.z, 0.0f);
    EXPECT_GT(std::fabs(lit.x - ground.x) + std::fabs(lit.y - ground.y), 1e-3f);
    for (float v : {top.x, top.y, ground.x, ground.y}) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
}

}  // namespace

#if PX_DEBUG
namespace {

// The debug menus of the shadow, fog and scattering managers through the
// light manager's menu registration: their items bind the settings, the fog's
// test command starts its red fog, and each menu leaves with its manager.
using AtmosMenuItem = LightMenuItem;
// These are references to the recorder's own lists, not copies, so the fixture's clear() empties
// what the recorder fills.
std::vector<LightMenuItem>& s_items = LightMenuItems();
std::vector<std::string>& s_removed = LightMenuRemoved();
const LightMgrDebugMenu& kAtmosMenu = LightMenuRecorder();
const AtmosMenuItem* FindItem(const std::string& path, const std::string& item) { return LightMenuFind(path, item); }

class AtmosphereMenuTest : public LightingFixture {
protected:
    AtmosphereMenuTest() { userUniforms_ = 24; }
    // The recorder is registered before the base SetUp and before the tests create their managers,
    // so it is in place when their menus are added. The lists are emptied first because they are
    // shared by all the tests.
    void SetUp() override
    {
        s_items.clear(), s_removed.clear();
        LightMgr_SetDebugMenu(&kAtmosMenu);
        LightingFixture::SetUp();
        CamMgrInit();
    }
    void TearDown() override
    {
        system_.reset();
        CamMgrExit();
        LightingFixture::TearDown();
        // The menu is detached last: the managers take their menus out through it while they end.
        LightMgr_SetDebugMenu(nullptr);
    }
};

TEST_F(AtmosphereMenuTest, ItemsBindTheSettingsAndLeaveWithTheirManagers)
{
    new_ShadowMgr(root_);
    new_FogMgr(root_);
    new_LSMgr(root_);
    const AtmosMenuItem* enable = FindItem("Shadow", "ShadowEnable");
    ASSERT_NE(enable, nullptr);
    // The addresses are compared, not the values, so the menu item edits the very setting the
    // manager reads.
    EXPECT_EQ(enable->target, &g_DebugShadow_ShadowEnable);
    const AtmosMenuItem* lispsm = FindItem("Shadow|Kind", "LISPSM");
    ASSERT_NE(lispsm, nullptr);
    // The menu values are pinned as plain numbers, so a change in the order of the enumerators
    // behind them shows up here.
    EXPECT_EQ(lispsm->value, 2);
    ASSERT_NE(FindItem("Shadow|ClipMode", "WORLD_CUBE2"), nullptr);
    EXPECT_EQ(FindItem("Shadow|ClipMode", "WORLD_CUBE2")->value, 6);
    EXPECT_EQ(FindItem("Fog", "Near")->target, &g_DebugFog_Near);
    // With a manager alive a null argument returns its own parameter record, where the facade
    // without one returns null. The items point into that record, so a menu edit reaches the
    // manager directly.
    LS_Param* p = ::LSMgr_GetLightScatteringParam(nullptr);
    ASSERT_NE(FindItem("LightScattering", "Turbidity"), nullptr);
    EXPECT_EQ(FindItem("LightScattering", "Turbidity")->target, &p->m_turbidity);
    EXPECT_EQ(FindItem("LightScattering|Spectrum", "Wave Length B")->target, &p->m_waveLength[2]);
    // The fog's test command: a red fog from -1 to -100, reached over 120 frames.
    const AtmosMenuItem* test = FindItem("Fog", "DebugTest");
    ASSERT_NE(test, nullptr);
    // The fog is still off here, so the command's values are in the pass at once and the checks
    // need no Frame().
    test->command(test->data);
    EXPECT_TRUE(Game()->GetFogEnable());
    EXPECT_EQ(Game()->GetFogParamNear(), -1.0f);
    // The debug switch drives map 0 from the settings.
    g_DebugShadow_DebugEnable = 1;
    g_DebugShadow_ShadowEnable = 1;
    Frame();
    EXPECT_EQ(ShadowMgr_IsEnable(0), 1);
    g_DebugShadow_ShadowEnable = 0;
    Frame();
    EXPECT_EQ(ShadowMgr_IsEnable(0), 0);
    g_DebugShadow_DebugEnable = 0;
    // Ends the managers while the recorder is still attached and before the test is over, since
    // the removals have to be seen here and not in TearDown. Both steps are needed: the tasks are
    // marked first and then cleaned up.
    system_->KillAllTask();
    system_->ExecCleanUp2();
    for (const char* menu : {"Shadow", "Fog", "LightScattering"})
        EXPECT_NE(std::find(s_removed.begin(), s_removed.end(), menu), s_removed.end()) << menu;
}

// The "Shadow" menu's rows in their order: its own items, then its
// sub-menus, each row where it was added.
TEST_F(AtmosphereMenuTest, TheShadowMenuListsItsItemsInOrder)
{
    new_ShadowMgr(root_);
    std::vector<std::string> rows;
    // A match at position 0 means the path starts with "Shadow", which takes in the menu itself
    // and its sub-menus such as "Shadow|Pos", in the order they were recorded.
    for (const AtmosMenuItem& m : s_items)
        if (m.path.rfind("Shadow", 0) == 0) rows.push_back(m.path + ":" + m.item);
    const std::vector<std::string> want = {
        "Shadow:DebugEnable", "Shadow:ShadowEnable", "Shadow:OffsetFactor", "Shadow:OffsetUnits", "Shadow:Near",
        "Shadow:Far", "Shadow:Fov", "Shadow:ShadowR", "Shadow:ShadowG", "Shadow:ShadowB", "Shadow:ShadowBufferDisp",
        "Shadow|BoundingBox:TOP", "Shadow|BoundingBox:BTM", "Shadow|BoundingBox:LFT", "Shadow|BoundingBox:RIT",
        "Shadow|BoundingBox:BAK", "Shadow|BoundingBox:FRT", "Shadow|BoundingBox:DebugDisp", "Shadow|BoundingBox:Size",
        "Shadow|BoundingBox:Offset", "Shadow|Pos:PositionX", "Shadow|Pos:PositionY", "Shadow|Pos:PositionZ",
        "Shadow|Rot:RotationX", "Shadow|Rot:RotationY", "Shadow|Kind:PSM", "Shadow|Kind:LISPSM",
        "Shadow|ClipMode:NONE", "Shadow|ClipMode:AUTO", "Shadow|ClipMode:CAMERA_OFFSET", "Shadow|ClipMode:CAMERA_CUBE",
        "Shadow|ClipMode:CAMERA_CUBE2", "Shadow|ClipMode:WORLD_CUBE", "Shadow|ClipMode:WORLD_CUBE2"};
    // The lists are compared whole, so a missing, added or moved row fails the test.
    EXPECT_EQ(rows, want);
    system_->KillAllTask();
    system_->ExecCleanUp2();
}

}  // namespace
#endif
