// The effect manager's start-up with the game's registration hook, as the
// program's entry sets it: all 124 modules, the engine's and the game's, in
// the default registry and no other id, and a game module whose manager is not running is
// refused with its message when an effect plays it.
#include "../../fuzz/FuzzExact.h"
#include "DvSystemRunning.h"
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "FnmBillboardTail.h"
#include "FnmBlurBelt.h"
#include "FnmCamera.h"
#include "FnmEnvSet.h"
#include "FnmLineEx.h"
#include "FnmMaterialColor.h"
#include "FnmMotion.h"
#include "FnmParticleBillboardEx.h"
#include "FnmParticleBillboardND.h"
#include "FnmParticleBillboardPV.h"
#include "FnmPlace.h"
#include "FnmRotate.h"
#include "FnmScale.h"
#include "FnmSendParam.h"
#include "FnmSparklingTail.h"
#include "FnmTexScreen.h"
#include "FnmTexture.h"
#include "FnmThunder.h"
#include "FnmUv.h"
#include "FnmLeafRate.h"
#include "FnmLensFlare.h"
#include "FnmTranslate.h"
#include "fnr/FnrGameMom.h"
#include "fnr/FnrParallelLightMom.h"
#include "Light/qnLight.h"
#include "LightMgr.h"
#include "fnr/FnrLightMom.h"
#include "fnr/FnrBlurBelt2Mom.h"
#include "fnr/FnrLightParticleMom.h"
#include "fnr/FnrMotionMom.h"
#include "fnr/FnrPostEffectMom.h"
#include "fnr/FnrRenderParamMom.h"
#include "fnr/FnrScratchMom.h"
#include "fnr/FnrTexScreenMom.h"
#include "fnr/FnrTextureSwapMom.h"
#include "fnr/FnrTextureCopyMom.h"
#include "fnr/FnvMgr.h"
#include "qnGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

// Every module id the start-up registers: the engine's parameter modules,
// its geometry modules and the game's own.
constexpr QmUint32 kParamIds[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  810001, 21,  20,
                                  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  41,  42,  50,     48,  40,
                                  45,  44,  49,  43,  47,  46,  60,  61,  62,  63,  450, 451, 452,    150, 612,
                                  300, 373, 374, 602, 302, 301, 303, 401, 200, 201, 202, 203, 204,    205, 206,
                                  207, 502, 500, 501, 230, 250, 253, 256, 251, 254, 255, 550, 650,    607, 702,
                                  701, 709, 712, 708, 700, 706, 705, 711, 704, 707, 703, 710};
// Ten ids. With the 87 above and the 27 below they make the 124 that the start-up test expects, so
// a module added to one of the lists means raising the totals there and adding a row to
// kModuleIds.
constexpr QmUint32 kGeometryIds[] = {101, 103, 106, 120, 105, 122, 611, 102, 600, 613};
// Kept apart from the engine's ids because the late-hook test goes through this list alone: these
// are the modules that come in through the game's hook.
constexpr QmUint32 kBuiltGameIds[] = {5080,  370,   371,   372,   400,   5000,  5021,  5022,  810003,
                                      810004, 5001, 5031,  5003,  5004,  5032,  10100, 10102, 10103,
                                      10150, 10151, 10152, 10153, 10154, 10155, 10157, 10310, 10311};

// Every module with the id the effect data names it by: a swapped pair of ids
// would keep the set of ids whole and still play the wrong module.
struct ModuleId {
    // Compared as a function pointer with what the registry returns for the id, so no module has
    // to be created.
    FnkMomentumSetup setUp;
    // The module's own answer for its id, checked against the number written by hand in the next
    // field.
    QmUint32 (*getId)();
    QmUint32 id;
    // Appears only in failure messages, where a bare number would not say which module is wrong.
    const char* name;
};
// The rows follow the three id lists, but the checks do not depend on their order. Each row names
// the same class twice, for SetUp and GetId; a row that mixed two classes would fail even with a
// correct registry.
const ModuleId kModuleIds[] = {
    {_fnmTranslateNormal::SetUp, _fnmTranslateNormal::GetId, 0, "_fnmTranslateNormal"},
    {_fnmTranslateAdd::SetUp, _fnmTranslateAdd::GetId, 1, "_fnmTranslateAdd"},
    {_fnmTranslateAccel::SetUp, _fnmTranslateAccel::GetId, 2, "_fnmTranslateAccel"},
    {_fnmTranslateRandomNormal::SetUp, _fnmTranslateRandomNormal::GetId, 3, "_fnmTranslateRandomNormal"},
    {_fnmTranslateRandomAdd::SetUp, _fnmTranslateRandomAdd::GetId, 4, "_fnmTranslateRandomAdd"},
    {_fnmTranslateRandomAccel::SetUp, _fnmTranslateRandomAccel::GetId, 5, "_fnmTranslateRandomAccel"},
    {_fnmTranslateSin::SetUp, _fnmTranslateSin::GetId, 6, "_fnmTranslateSin"},
    {_fnmTranslateRandomSin::SetUp, _fnmTranslateRandomSin::GetId, 7, "_fnmTranslateRandomSin"},
    {_fnmTranslateGoal::SetUp, _fnmTranslateGoal::GetId, 8, "_fnmTranslateGoal"},
    {_fnmTranslateSpline::SetUp, _fnmTranslateSpline::GetId, 9, "_fnmTranslateSpline"},
    {_fnmTranslateAddGoal::SetUp, _fnmTranslateAddGoal::GetId, 10, "_fnmTranslateAddGoal"},
    {_fnmTranslateRandomGoal::SetUp, _fnmTranslateRandomGoal::GetId, 11, "_fnmTranslateRandomGoal"},
    {_fnmTranslateWrap::SetUp, _fnmTranslateWrap::GetId, 810001, "_fnmTranslateWrap"},
    {_fnmRotateAdd::SetUp, _fnmRotateAdd::GetId, 21, "_fnmRotateAdd"},
    {_fnmRotateNormal::SetUp, _fnmRotateNormal::GetId, 20, "_fnmRotateNormal"},
    {_fnmRotateAccel::SetUp, _fnmRotateAccel::GetId, 22, "_fnmRotateAccel"},
    {_fnmRotateRandomNormal::SetUp, _fnmRotateRandomNormal::GetId, 23, "_fnmRotateRandomNormal"},
    {_fnmRotateRandomAdd::SetUp, _fnmRotateRandomAdd::GetId, 24, "_fnmRotateRandomAdd"},
    {_fnmRotateRandomAccel::SetUp, _fnmRotateRandomAccel::GetId, 25, "_fnmRotateRandomAccel"},
    {_fnmRotateSin::SetUp, _fnmRotateSin::GetId, 26, "_fnmRotateSin"},
    {_fnmRotateRandomSin::SetUp, _fnmRotateRandomSin::GetId, 27, "_fnmRotateRandomSin"},
    {_fnmRotateGoal::SetUp, _fnmRotateGoal::GetId, 28, "_fnmRotateGoal"},
    {_fnmRotateRandomGoal::SetUp, _fnmRotateRandomGoal::GetId, 29, "_fnmRotateRandomGoal"},
    {_fnmRotateAddGoal::SetUp, _fnmRotateAddGoal::GetId, 30, "_fnmRotateAddGoal"},
    {_fnmRotateErase::SetUp, _fnmRotateErase::GetId, 31, "_fnmRotateErase"},
    {_fnmScaleAdd::SetUp, _fnmScaleAdd::GetId, 41, "_fnmScaleAdd"},
    {_fnmScaleAccel::SetUp, _fnmScaleAccel::GetId, 42, "_fnmScaleAccel"},
    {_fnmScaleAddGoal::SetUp, _fnmScaleAddGoal::GetId, 50, "_fnmScaleAddGoal"},
    {_fnmScaleGoal::SetUp, _fnmScaleGoal::GetId, 48, "_fnmScaleGoal"},
    {_fnmScaleNormal::SetUp, _fnmScaleNormal::GetId, 40, "_fnmScaleNormal"},
    {_fnmScaleRandomAccel::SetUp, _fnmScaleRandomAccel::GetId, 45, "_fnmScaleRandomAccel"},
    {_fnmScaleRandomAdd::SetUp, _fnmScaleRandomAdd::GetId, 44, "_fnmScaleRandomAdd"},
    {_fnmScaleRandomGoal::SetUp, _fnmScaleRandomGoal::GetId, 49, "_fnmScaleRandomGoal"},
    {_fnmScaleRandomNormal::SetUp, _fnmScaleRandomNormal::GetId, 43, "_fnmScaleRandomNormal"},
    {_fnmScaleRandomSin::SetUp, _fnmScaleRandomSin::GetId, 47, "_fnmScaleRandomSin"},
    {_fnmScaleSin::SetUp, _fnmScaleSin::GetId, 46, "_fnmScaleSin"},
    {_fnmPlaceFanShaped::SetUp, _fnmPlaceFanShaped::GetId, 60, "_fnmPlaceFanShaped"},
    {_fnmPlaceLineShaped::SetUp, _fnmPlaceLineShaped::GetId, 61, "_fnmPlaceLineShaped"},
    {_fnmPlaceSelectLocation::SetUp, _fnmPlaceSelectLocation::GetId, 62, "_fnmPlaceSelectLocation"},
    {_fnmPlacePolygonShaped::SetUp, _fnmPlacePolygonShaped::GetId, 63, "_fnmPlacePolygonShaped"},
    {_fnmCameraPosition::SetUp, _fnmCameraPosition::GetId, 450, "_fnmCameraPosition"},
    {_fnmCameraTarget::SetUp, _fnmCameraTarget::GetId, 451, "_fnmCameraTarget"},
    {_fnmCameraRoll::SetUp, _fnmCameraRoll::GetId, 452, "_fnmCameraRoll"},
    {_fnmTurnCamera::SetUp, _fnmTurnCamera::GetId, 150, "_fnmTurnCamera"},
    {_fnmCameraContactLens::SetUp, _fnmCameraContactLens::GetId, 612, "_fnmCameraContactLens"},
    {_fnmUvScrollByCameraDirection::SetUp, _fnmUvScrollByCameraDirection::GetId, 300, "_fnmUvScrollByCameraDirection"},
    {_fnmSpecularLightDirect::SetUp, _fnmSpecularLightDirect::GetId, 373, "_fnmSpecularLightDirect"},
    {_fnmLightIDSetDirect::SetUp, _fnmLightIDSetDirect::GetId, 374, "_fnmLightIDSetDirect"},
    {_fnmDetachCoordinate::SetUp, _fnmDetachCoordinate::GetId, 602, "_fnmDetachCoordinate"},
    {_fnmUvScrollSin::SetUp, _fnmUvScrollSin::GetId, 302, "_fnmUvScrollSin"},
    {_fnmUvScrollNormal::SetUp, _fnmUvScrollNormal::GetId, 301, "_fnmUvScrollNormal"},
    {_fnmUvSet::SetUp, _fnmUvSet::GetId, 303, "_fnmUvSet"},
    {_fnmFogSet::SetUp, _fnmFogSet::GetId, 401, "_fnmFogSet"},
    {_fnmMaterialColorNormal::SetUp, _fnmMaterialColorNormal::GetId, 200, "_fnmMaterialColorNormal"},
    {_fnmMaterialColorSin::SetUp, _fnmMaterialColorSin::GetId, 201, "_fnmMaterialColorSin"},
    {_fnmMaterialColorRandomNormal::SetUp, _fnmMaterialColorRandomNormal::GetId, 202, "_fnmMaterialColorRandomNormal"},
    {_fnmMaterialColorRandomSin::SetUp, _fnmMaterialColorRandomSin::GetId, 203, "_fnmMaterialColorRandomSin"},
    {_fnmMaterialColorGoal::SetUp, _fnmMaterialColorGoal::GetId, 204, "_fnmMaterialColorGoal"},
    {_fnmMaterialColorRandomGoal::SetUp, _fnmMaterialColorRandomGoal::GetId, 205, "_fnmMaterialColorRandomGoal"},
    {_fnmMaterialColorSetByCamDist::SetUp, _fnmMaterialColorSetByCamDist::GetId, 206, "_fnmMaterialColorSetByCamDist"},
    {_fnmMaterialColorSetByCamDire::SetUp, _fnmMaterialColorSetByCamDire::GetId, 207, "_fnmMaterialColorSetByCamDire"},
    {_fnmMotionFrameSet::SetUp, _fnmMotionFrameSet::GetId, 502, "_fnmMotionFrameSet"},
    {_fnmMotionSet::SetUp, _fnmMotionSet::GetId, 500, "_fnmMotionSet"},
    {_fnmModelMotionSet::SetUp, _fnmModelMotionSet::GetId, 501, "_fnmModelMotionSet"},
    {_fnmModelSet::SetUp, _fnmModelSet::GetId, 230, "_fnmModelSet"},
    {_fnmTextureSurfaceAnimation::SetUp, _fnmTextureSurfaceAnimation::GetId, 250, "_fnmTextureSurfaceAnimation"},
    {_fnmTextureSurfaceAnimationEasy::SetUp, _fnmTextureSurfaceAnimationEasy::GetId, 253, "_fnmTextureSurfaceAnimationEasy"},
    {_fnmTextureSet::SetUp, _fnmTextureSet::GetId, 256, "_fnmTextureSet"},
    {_fnmTexturePatternAnimation::SetUp, _fnmTexturePatternAnimation::GetId, 251, "_fnmTexturePatternAnimation"},
    {_fnmTexturePatternAnimationEasy::SetUp, _fnmTexturePatternAnimationEasy::GetId, 254, "_fnmTexturePatternAnimationEasy"},
    {_fnmTextureListAnimation::SetUp, _fnmTextureListAnimation::GetId, 255, "_fnmTextureListAnimation"},
    {_fnmScreenPerspective::SetUp, _fnmScreenPerspective::GetId, 550, "_fnmScreenPerspective"},
    {_fnmTimeRate::SetUp, _fnmTimeRate::GetId, 650, "_fnmTimeRate"},
    {_fnmBackgroundColorSet::SetUp, _fnmBackgroundColorSet::GetId, 607, "_fnmBackgroundColorSet"},
    {_fnmSendParamAccel::SetUp, _fnmSendParamAccel::GetId, 702, "_fnmSendParamAccel"},
    {_fnmSendParamAdd::SetUp, _fnmSendParamAdd::GetId, 701, "_fnmSendParamAdd"},
    {_fnmSendParamAddGoal::SetUp, _fnmSendParamAddGoal::GetId, 709, "_fnmSendParamAddGoal"},
    {_fnmSendParamEqualSpace::SetUp, _fnmSendParamEqualSpace::GetId, 712, "_fnmSendParamEqualSpace"},
    {_fnmSendParamGoal::SetUp, _fnmSendParamGoal::GetId, 708, "_fnmSendParamGoal"},
    {_fnmSendParamNormal::SetUp, _fnmSendParamNormal::GetId, 700, "_fnmSendParamNormal"},
    {_fnmSendParamRandomAccel::SetUp, _fnmSendParamRandomAccel::GetId, 706, "_fnmSendParamRandomAccel"},
    {_fnmSendParamRandomAdd::SetUp, _fnmSendParamRandomAdd::GetId, 705, "_fnmSendParamRandomAdd"},
    {_fnmSendParamRandomGoal::SetUp, _fnmSendParamRandomGoal::GetId, 711, "_fnmSendParamRandomGoal"},
    {_fnmSendParamRandomNormal::SetUp, _fnmSendParamRandomNormal::GetId, 704, "_fnmSendParamRandomNormal"},
    {_fnmSendParamRandomSin::SetUp, _fnmSendParamRandomSin::GetId, 707, "_fnmSendParamRandomSin"},
    {_fnmSendParamSin::SetUp, _fnmSendParamSin::GetId, 703, "_fnmSendParamSin"},
    {_fnmSendParamSpline::SetUp, _fnmSendParamSpline::GetId, 710, "_fnmSendParamSpline"},
    {_fnmParticleBillboardEx::SetUp, _fnmParticleBillboardEx::GetId, 101, "_fnmParticleBillboardEx"},
    {_fnmParticleBillboardPV::SetUp, _fnmParticleBillboardPV::GetId, 103, "_fnmParticleBillboardPV"},
    {_fnmParticleBillboardND::SetUp, _fnmParticleBillboardND::GetId, 106, "_fnmParticleBillboardND"},
    {_fnmBlurBelt::SetUp, _fnmBlurBelt::GetId, 120, "_fnmBlurBelt"},
    {_fnmSparklingTail::SetUp, _fnmSparklingTail::GetId, 105, "_fnmSparklingTail"},
    {_fnmBillboardTail::SetUp, _fnmBillboardTail::GetId, 122, "_fnmBillboardTail"},
    {_fnmTexScreen::SetUp, _fnmTexScreen::GetId, 611, "_fnmTexScreen"},
    {_fnmLineEx::SetUp, _fnmLineEx::GetId, 102, "_fnmLineEx"},
    {_fnmThunder::SetUp, _fnmThunder::GetId, 600, "_fnmThunder"},
    {_fnmLensFlare::SetUp, _fnmLensFlare::GetId, 613, "_fnmLensFlare"},
    {_fnmTranslateErase::SetUp, _fnmTranslateErase::GetId, 5080, "_fnmTranslateErase"},
    {_app_fnmPointLightDirect::SetUp, _app_fnmPointLightDirect::GetId, 370, "_app_fnmPointLightDirect"},
    {_app_fnmParallelLightDirect::SetUp, _app_fnmParallelLightDirect::GetId, 371, "_app_fnmParallelLightDirect"},
    {_app_fnmAmbientLightDirect::SetUp, _app_fnmAmbientLightDirect::GetId, 372, "_app_fnmAmbientLightDirect"},
    {_app_fnmFogSetR::SetUp, _app_fnmFogSetR::GetId, 400, "_app_fnmFogSetR"},
    {_fnmCameraNoAspectMotionSet::SetUp, _fnmCameraNoAspectMotionSet::GetId, 5000, "_fnmCameraNoAspectMotionSet"},
    {_fnmTexScreen_2::SetUp, _fnmTexScreen_2::GetId, 5021, "_fnmTexScreen_2"},
    {_fnmTexScreenP::SetUp, _fnmTexScreenP::GetId, 5022, "_fnmTexScreenP"},
    {_fnmTextureSwap::SetUp, _fnmTextureSwap::GetId, 810003, "_fnmTextureSwap"},
    {_fnmTextureCopy::SetUp, _fnmTextureCopy::GetId, 810004, "_fnmTextureCopy"},
    {_app_fnmPostEffect2::SetUp, _app_fnmPostEffect2::GetId, 5001, "_app_fnmPostEffect2"},
    {_fnmBlurBelt2::SetUp, _fnmBlurBelt2::GetId, 5031, "_fnmBlurBelt2"},
    {_fnmShadowSet::SetUp, _fnmShadowSet::GetId, 5003, "_fnmShadowSet"},
    {_fnmShadowCtrl::SetUp, _fnmShadowCtrl::GetId, 5004, "_fnmShadowCtrl"},
    {_fnmScratch::SetUp, _fnmScratch::GetId, 5032, "_fnmScratch"},
    {_fnmUserUniformSet::SetUp, _fnmUserUniformSet::GetId, 10100, "_fnmUserUniformSet"},
    {_fnmUserProfileSet::SetUp, _fnmUserProfileSet::GetId, 10102, "_fnmUserProfileSet"},
    {_fnmModelMotionTypeSet::SetUp, _fnmModelMotionTypeSet::GetId, 10103, "_fnmModelMotionTypeSet"},
    {_fnmWaterCtrl::SetUp, _fnmWaterCtrl::GetId, 10150, "_fnmWaterCtrl"},
    {_fnmTextureAdd::SetUp, _fnmTextureAdd::GetId, 10151, "_fnmTextureAdd"},
    {_fnmDEnvmapCtrl::SetUp, _fnmDEnvmapCtrl::GetId, 10152, "_fnmDEnvmapCtrl"},
    {_fnmEnvUserUniformSet::SetUp, _fnmEnvUserUniformSet::GetId, 10153, "_fnmEnvUserUniformSet"},
    {_fnmEnvLodBiasSet::SetUp, _fnmEnvLodBiasSet::GetId, 10154, "_fnmEnvLodBiasSet"},
    {_fnmParticleBillboardPVN_TG::SetUp, _fnmParticleBillboardPVN_TG::GetId, 10155, "_fnmParticleBillboardPVN_TG"},
    {_fnmVelocityMapCtrl::SetUp, _fnmVelocityMapCtrl::GetId, 10157, "_fnmVelocityMapCtrl"},
    {_fnmLightScattering::SetUp, _fnmLightScattering::GetId, 10310, "_fnmLightScattering"},
    {_fnmLightScatteringAssist::SetUp, _fnmLightScatteringAssist::GetId, 10311, "_fnmLightScatteringAssist"},
};

// Gives each test a render system of its own inside one GL context shared by the suite. Tests that
// need the effect manager start it themselves, because they differ in whether the hook is set
// before or after; TearDown ends it for all of them.
class FnrGameMomRegistryGL : public ::testing::Test {
protected:
    // The framework calls this once before the first test of the suite, so the context is opened
    // once and not for each test.
    static void SetUpTestSuite() { s_glCtx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_glCtx;
        // Set to null so that a repeated run of the suite in the same process starts without a
        // stale pointer.
        s_glCtx = nullptr;
    }
    void SetUp() override
    {
        // Skipping in SetUp leaves out the test body and the lines below, but TearDown still runs.
        // It then finds render_ empty and no effect manager started.
        if (!s_glCtx->Ok()) GTEST_SKIP() << "no X display with GLX";
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        // A fatal failure here keeps the test body from running without a working render system.
        ASSERT_TRUE(render_->Ok());
    }
    void TearDown() override
    {
        // The manager goes first, while the render system and GL context still exist. This call
        // must also do no harm without a preceding FnvMgrInit, since the force-light test does not
        // start the manager.
        FnvMgrExit();
        // The hook is global state: left set, it would put the game's modules into the registry of
        // the next test that starts the manager.
        FnvMgrSetMomentumHook(nullptr);
        // Released here and not left to the fixture's destructor, so the order against the
        // manager's exit is plain. Resetting an empty pointer does nothing, which covers the
        // skipped case.
        render_.reset();
    }
    // Null outside the suite's run. SetUp uses it without a null check and relies on
    // SetUpTestSuite having run.
    static inline QnGLContext* s_glCtx = nullptr;
    std::unique_ptr<DvSystemRunning> render_;
};

}  // namespace

TEST_F(FnrGameMomRegistryGL, StartUpRegistersTheGameModulesBesideTheEngines)
{
    PxCaptureOutput out;
    // The hook is set before the start-up, the order in which the program does it; the opposite
    // order has its own test below.
    FnrRegisterGameMomentumHook();
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnkMomServer* registry = _fnkGetDefaultMomentumServer();
    // Both accessors must lead to one registry, or modules attached through the one would be
    // missing for callers of the other.
    ASSERT_EQ(registry, GetFnkMomServer());
    // A set drops repeats, so an id that stands in two lists, or twice in one, shows up as a total
    // below 124.
    std::set<QmUint32> ids(std::begin(kParamIds), std::end(kParamIds));
    ids.insert(std::begin(kGeometryIds), std::end(kGeometryIds));
    ids.insert(std::begin(kBuiltGameIds), std::end(kBuiltGameIds));
    EXPECT_EQ(std::size(kParamIds), 87u);
    // 87 parameter, 10 geometry and 27 game ids, with no id in common.
    EXPECT_EQ(ids.size(), 124u);
    for (QmUint32 id : ids) EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    // Nothing else: a leaf refuses every other id.
    int registered = 0;
    // Counts the ids that have a module; the comparison adds 0 or 1. The limit lies above the
    // largest id in use, 810004, and has to be raised if a module gets an id of 820000 or more,
    // which this loop would not see.
    for (QmUint32 id = 0; id < 820000; ++id) registered += registry->_GetMomentumSetup(id) != nullptr;
    // The loop over ids found all 124 expected modules, so an equal count here leaves no room for
    // an unexpected one below the limit.
    EXPECT_EQ(registered, 124);
    // The explicit conversion gives both sides of the comparison the same function pointer type.
    // The four samples are the lowest id, the engine's lens flare, the last game id in the list
    // and the highest id.
    EXPECT_EQ(registry->_GetMomentumSetup(0), FnkMomentumSetup(_fnmTranslateNormal::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(613), FnkMomentumSetup(_fnmLensFlare::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(10311), FnkMomentumSetup(_fnmLightScatteringAssist::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(810004), FnkMomentumSetup(_fnmTextureCopy::SetUp));
    // 100 lies just below the first geometry id, 101, and belongs to no module: an unknown id
    // gives null and not a neighbour.
    EXPECT_EQ(registry->_GetMomentumSetup(100), nullptr);
    // The start-up has already attached these modules through the hook, so attaching them again
    // must report failure.
    EXPECT_FALSE(FnrAttachGameMomentums(registry)) << "each id is held once";
}

TEST_F(FnrGameMomRegistryGL, EveryIdResolvesToItsOwnModule)
{
    FnrRegisterGameMomentumHook();
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnkMomServer* registry = _fnkGetDefaultMomentumServer();
    ASSERT_NE(registry, nullptr);
    // Equal to the number of registered modules found in the test above, so a new module without a
    // row in the table is noticed here.
    EXPECT_EQ(std::size(kModuleIds), 124u);
    for (const ModuleId& m : kModuleIds) {
        // Two separate mistakes are covered: the class may report a wrong id, or the registry may
        // hold another class's SetUp under the right one. For 810001 both the class's GetId and
        // the registry entry must agree with the row.
        EXPECT_EQ(m.getId(), m.id) << m.name;
        EXPECT_EQ(registry->_GetMomentumSetup(m.id), m.setUp) << m.name << " " << m.id;
    }
}

TEST_F(FnrGameMomRegistryGL, WithoutTheHookOnlyTheEnginesModulesAreThereAndSettingItLateFillsTheRegistry)
{
    PxCaptureOutput out;
    // Cleared explicitly, so the test does not depend on which tests ran before it in the process.
    FnvMgrSetMomentumHook(nullptr);
    ASSERT_NE(FnvMgrInit(), nullptr);
    // 5001 stands for the game's modules here: without the hook the start-up leaves it out.
    EXPECT_EQ(GetFnkMomServer()->_GetMomentumSetup(5001), nullptr);
    // The manager is already running, so registering the hook now has to attach the modules to the
    // existing registry at once; no second FnvMgrInit follows.
    FnrRegisterGameMomentumHook();
    for (QmUint32 id : kBuiltGameIds) EXPECT_NE(GetFnkMomServer()->_GetMomentumSetup(id), nullptr) << id;
}

TEST_F(FnrGameMomRegistryGL, AModuleOfAManagerNotRunningIsRefusedThroughTheRealFacades)
{
    FnrRegisterGameMomentumHook();
    ASSERT_NE(FnvMgrInit(), nullptr);
    // Null removes any recording table, so the modules put their question to the real managers. No
    // test code here starts the post effect or fog manager.
    FnrSetGameMgrCalls(nullptr);
    std::string error;
    // One leaf with two modules, each depending on a different manager, so a single run yields
    // both messages.
    const auto effect = fbda::Parse("trunk id=0\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\n"
                                    "mom id=5001 params=15\nmom id=400\n",
                                    &error);
    ASSERT_TRUE(effect) << error;
    const fbda::Bytes bytes = fbda::Write(*effect);
    // Declared outside the block below, together with the bytes, so the effect image outlives the
    // data instance and trunk that read it.
    const fuzzsupport::Exact image(bytes);
    // Capturing begins before the trunk exists, so a message is caught whether it comes at the
    // start or in a later frame.
    PxCaptureOutput out;
    {
        // The block ends the effect before the text is examined. The trunk is declared after its
        // data and is therefore destroyed first, while the data it plays is still there.
        FnkDataInst data(image.As<QmChunk>(), PxUint32(bytes.size()), 0, 0);
        FnkTrunk trunk(1.0f);
        // The start must succeed although both modules are going to be refused: a refusal concerns
        // the module and not the whole effect.
        ASSERT_TRUE(trunk.Start(&data, 0, nullptr, nullptr, nullptr));
        for (int i = 0; i < 3; ++i) {
            // A frame is ServerExec followed by ServerPostExec; three of them give the modules
            // time to be started and refused.
            trunk.ServerExec(1.0f);
            trunk.ServerPostExec();
        }
    }
    // The message has to name both the module and the manager it lacks, so the searched text
    // includes the id and the manager's name.
    EXPECT_NE(out.Text().find("FNR: module 5001 needs the post effect manager, which is not running"), std::string::npos)
        << out.Text();
    EXPECT_NE(out.Text().find("FNR: module 400 needs the fog manager, which is not running"), std::string::npos);
}

// The force-light element loads the characters' ambient and their parallel
// light 0, turned to point at the light and made unit length, into light 0.
TEST_F(FnrGameMomRegistryGL, TheForceLightLoadsTheCharacterLightsIntoLightZero)
{
    // Static because the element reads the table through the pointer passed below; the lambda
    // fills it once and its result does not change afterwards.
    static const FnrGameMgrCalls calls = [] {
        // The braces set the entries that are not assigned below to null, so the element can use
        // only Running and the two light queries in this test.
        FnrGameMgrCalls c{};
        c.Running = [](PxSint32) -> PxBool { return 1; };
        c.LightGetGlobalAmbient = [](PxSint32 scene, PxFloat32* r, PxFloat32* g, PxFloat32* b) -> PxBool {
            // Refusing other scenes shows a wrong scene as a failed query; the ambient values
            // below would then not reach GL.
            if (scene != LIGHT_SCENE_CHARA) return 0;
            *r = 0.1f, *g = 0.2f, *b = 0.3f;
            return 1;
        };
        c.LightGetParallelLight = [](PxSint32 scene, PxSint32 id, PxFloat32* r, PxFloat32* g, PxFloat32* b,
                                     PxVector* v) -> PxBool {
            // Only light 0 of the characters' scene answers. Its vector points straight down with
            // length 2, so the element has to both reverse and shorten it: (0, -2, 0) becomes (0,
            // 1, 0).
            if (scene != LIGHT_SCENE_CHARA || id != 0) return 0;
            *r = 0.9f, *g = 0.6f, *b = 0.3f;
            *v = PxVector(0.0f, -2.0f, 0.0f);
            return 1;
        };
        return c;
    }();
    // Must come before ServerDraw, which asks the managers for the lights while it draws.
    FnrSetGameMgrCalls(&calls);
    QmkSpangleForceLight element;
    element.ServerDraw(0);
    // Four floats each, because GL writes four components for the ambient, position and diffuse
    // queries.
    GLfloat ambient[4] = {}, position[4] = {}, diffuse[4] = {};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    // The three ambient channels differ, so checking the first and last would also reveal red and
    // blue exchanged.
    EXPECT_NEAR(ambient[0], 0.1f, 1e-6f);
    EXPECT_NEAR(ambient[2], 0.3f, 1e-6f);
    EXPECT_NEAR(diffuse[0], 0.9f, 1e-6f);
    EXPECT_NEAR(diffuse[1], 0.6f, 1e-6f);
    // The element's direction is (0, 1, 0); the library sends a parallel
    // light's position as the opposite of its direction, through the light matrix.
    const QNS_MATRIX& m = qngLightMtx;
    // Multiplying (0, 1, 0) by the matrix picks out its second row, elements 4 to 6, and the minus
    // sign is the library's reversal. With an identity matrix the expected position would be (0,
    // -1, 0).
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(position[i], -m.m[4 + i], 1e-5f) << i;
    // A fourth component of 0 marks a directional light in GL; any other value would make it a
    // light at a point.
    EXPECT_EQ(position[3], 0.0f);
    // GL keeps an error until it is asked for, so this one query covers the drawing and the reads
    // above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Takes the test's table out again so that later tests do not get its answers. The checks
    // above are EXPECTs, which go on after a failure, so this line is reached in that case too.
    FnrSetGameMgrCalls(nullptr);
}
