// The light manager: construction, setters and getters, interpolation of
// each light parameter by frames, light motions and extra types, the scene
// binding of the game pass, light banks, light uniforms and the facade.
#include "ChunkFileWriter.h"
#include "LightingFixture.h"
#include "Light/qnLight.h"
#include "PxMatrix.h"
#include "qnBinFileWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kEps = 1e-5f;

void ExpectColour(const DvColorReal& c, float r, float g, float b)
{
    EXPECT_NEAR(c.r, r, kEps);
    EXPECT_NEAR(c.g, g, kEps);
    EXPECT_NEAR(c.b, b, kEps);
}
void ExpectVector(const PxVector& v, float x, float y, float z, float eps = kEps)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

using LightMgrTest = LightingFixture;

}  // namespace

TEST_F(LightMgrTest, ConstructionLightsTheGamePassWithEtcSlotZero)
{
    EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_ETC);
    const DvLightPack& p = Pack();
    ASSERT_EQ(p._dv_light[0], mgr_->GetpLight(LIGHT_SCENE_ETC, 0));
    for (int n = 1; n < 8; ++n) EXPECT_EQ(p._dv_light[n], nullptr) << n;
    EXPECT_EQ(p._dv_ambient, mgr_->GetAmbient(LIGHT_SCENE_BG));
    ExpectColour(Colour(p._dv_light[0]), 1, 1, 1);
    ExpectVector(Vector(p._dv_light[0]), 0, -1, 0);
    ExpectColour(Colour(p._dv_ambient), 1, 1, 1);
    for (int s = LIGHT_SCENE_BG; s < LIGHT_SCENE_MAX; ++s) {
        EXPECT_TRUE(mgr_->GetLightOn(s, 0)) << s;
        EXPECT_FALSE(mgr_->GetLightOn(s, 1)) << s;
    }
    EXPECT_FALSE(mgr_->GetLightOn(LIGHT_SCENE_COMMON, 0));
}

// Each frame delivers tgt x rate + old x (1 - rate), rate = frame / 60: the
// 60th step the target (still running), the 61st again (ending), the 62nd nothing.
TEST_F(LightMgrTest, ParallelColourInterpolatesByFramesAndEnds)
{
    const PxVector down(0, -1, 0);
    ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 0.2f, 0.4f, 0.6f, &down, 60, -1, -1));
    const CLightMgr::LIGHT_INTER* in = mgr_->GetInter(LIGHT_SCENE_BG, 0);
    ASSERT_TRUE(in->interon);
    DvLight* light = mgr_->GetpLight(LIGHT_SCENE_BG, 0);
    for (int k = 1; k <= 60; ++k) {
        Frame();
        const float rate = float(k) / 60.0f;
        ExpectColour(Colour(light), 0.2f * rate + 1.0f * (1 - rate), 0.4f * rate + (1 - rate), 0.6f * rate + (1 - rate));
    }
    EXPECT_TRUE(in->interon);
    Frame();
    EXPECT_FALSE(in->interon);
    ExpectColour(Colour(light), 0.2f, 0.4f, 0.6f);
    PxVector out;
    DvColorReal col;
    EXPECT_FALSE(CLightMgr::LightInterExec(const_cast<CLightMgr::LIGHT_INTER*>(in), &out, &col, nullptr, nullptr));
}

TEST_F(LightMgrTest, StepsOfEachKindFollowTheFormulas)
{
    CLightMgr::LIGHT_INTER in{};
    in.type = DV_LIGHT_TYPE_POINT;
    in.frameMax = 10.0f;
    in.interon = 1;
    in.frame = 5.0f;
    in.old = {0.0f, 0.5f, 1.0f, 1.0f};
    in.tgt = {1.0f, 0.5f, 0.0f, 1.0f};
    in.vecold = PxVector(0, 0, 0);
    in.vectgt = PxVector(10, -4, 2);
    in.rangeold = 10, in.range = 30, in.rangefarold = 20, in.rangefar = 60;
    PxVector v;
    DvColorReal c;
    PxFloat32 n = 0, f = 0;
    ASSERT_TRUE(CLightMgr::LightInterGet(&in, &v, &c, &n, &f));   // rate 0.5, not advanced
    EXPECT_FLOAT_EQ(in.frame, 5.0f);
    ExpectColour(c, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(c.a, 0.0f);
    ExpectVector(v, 5, -2, 1);
    EXPECT_FLOAT_EQ(n, 20.0f);
    EXPECT_FLOAT_EQ(f, 40.0f);

    // Uniform 2's record: the power in x, always linear; the step advances (rate 0.6).
    in.type = 0;
    ASSERT_TRUE(CLightMgr::LightInterExec2(&in, &v, &c));
    ExpectVector(v, 6, -2.4f, 1.2f);
    in.frame = 5.0f;

    // A parallel direction turns along the sphere and comes out unit length,
    // also when start and target are equal.
    in.type = DV_LIGHT_TYPE_PARALLEL;
    in.vecold = PxVector(1, 0, 0);
    in.vectgt = PxVector(0, 0, 1);
    ASSERT_TRUE(CLightMgr::LightInterGet(&in, &v, &c, nullptr, nullptr));
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-5f);
    EXPECT_NEAR(v.x, v.z, 1e-5f);
    in.vecold = in.vectgt = PxVector(0, 3, 4);
    ASSERT_TRUE(CLightMgr::LightInterGet(&in, &v, &c, nullptr, nullptr));
    ExpectVector(v, 0, 0.6f, 0.8f);
    // Vectors not of unit length: the turn still ends on the target, also
    // from the opposite direction.
    const struct {
        PxVector from, to;
    } turns[] = {{PxVector(0, -2, 0), PxVector(0, 2, 0)}, {PxVector(-3, 0, 0), PxVector(0, 0, 5)}};
    for (const auto& t : turns) {
        in.vecold = t.from, in.vectgt = t.to;
        in.frame = in.frameMax;
        ASSERT_TRUE(CLightMgr::LightInterGet(&in, &v, &c, nullptr, nullptr));
        const float l = std::sqrt(t.to.x * t.to.x + t.to.y * t.to.y + t.to.z * t.to.z);
        ExpectVector(v, t.to.x / l, t.to.y / l, t.to.z / l, 1e-5f);
    }
    in.frame = 5.0f;

    in.frameMax = 0.0f;
    EXPECT_FALSE(CLightMgr::AmbLightInterGet(&in, &c));
}

TEST_F(LightMgrTest, PointLightInterpolatesPositionAndRanges)
{
    const PxVector from(0, 0, 0), to(40, 20, -8);
    ASSERT_TRUE(LightMgr_SetPointLight(LIGHT_SCENE_CHARA, 3, 1, 1, 1, &from, 10, 20, 0));
    ASSERT_TRUE(LightMgr_SetPointLight(LIGHT_SCENE_CHARA, 3, 0, 0, 1, &to, 30, 60, 4));
    DvLight* light = mgr_->GetpLight(LIGHT_SCENE_CHARA, 3);
    Frame();
    Frame();
    ExpectVector(Point(light), 20, 10, -4);
    EXPECT_FLOAT_EQ(light->GetRangeNear(), 20.0f);
    EXPECT_FLOAT_EQ(light->GetRangeFar(), 40.0f);
    ExpectColour(Colour(light), 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_POINT);
}

// A blend onto a slot of the other type ends as the light its setter asked
// for: a point light at the position, or a parallel light along the direction.
TEST_F(LightMgrTest, ABlendToTheOtherTypeEndsAsTheLightAskedFor)
{
    const PxVector at(40, 20, -8), down(0, -1, 0);
    ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 4, 1, 1, 1, &down, 0, -1, -1));
    ASSERT_TRUE(LightMgr_SetPointLight(LIGHT_SCENE_BG, 4, 0, 0, 1, &at, 30, 60, 4));
    DvLight* light = mgr_->GetpLight(LIGHT_SCENE_BG, 4);
    Frame();
    EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_POINT) << "the first delivered value is a point's";
    for (int k = 0; k < 4; ++k) Frame();
    EXPECT_FALSE(mgr_->GetInter(LIGHT_SCENE_BG, 4)->interon);
    EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_POINT);
    ExpectVector(Point(light), 40, 20, -8);
    EXPECT_FLOAT_EQ(light->GetRangeNear(), 30.0f);
    EXPECT_FLOAT_EQ(light->GetRangeFar(), 60.0f);
    ExpectColour(Colour(light), 0, 0, 1);

    // (The blend starts from the point light's vector, its position reversed,
    // on the same side of the sphere as the target.)
    const PxVector side(0, 0, 2);
    ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 4, 1, 0, 0, &side, 4, -1, -1));
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    ExpectVector(Vector(light), 0, 0, 1);
    ExpectColour(Colour(light), 1, 0, 0);
}

// Zero frames, and frames that are negative or not a number, set at once
// (no division by zero, no interpolation that never ends).
TEST_F(LightMgrTest, ZeroOrBadDurationJumpsToTheTarget)
{
    const PxVector v(1, 0, 0);
    for (float frames : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 2, 0.3f, 0.2f, 0.1f, &v, frames, -1, -1));
        EXPECT_FALSE(mgr_->GetInter(LIGHT_SCENE_BG, 2)->interon) << frames;
        ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_BG, 2)), 0.3f, 0.2f, 0.1f);
        ASSERT_TRUE(LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0.4f, 0.5f, 0.6f, frames));
        ExpectColour(Colour(mgr_->GetAmbient(LIGHT_SCENE_BG)), 0.4f, 0.5f, 0.6f);
        LightMgr_SetLightUniform(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 7.0f, frames);
        PxFloat32 u[7];
        LightMgr_GetLightUniform(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6]);
        EXPECT_FLOAT_EQ(u[6], 7.0f);
        EXPECT_FLOAT_EQ(u[0], 0.1f);
    }
    // Setting at once also stops a running interpolation: the next frame keeps the light.
    ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 2, 1, 1, 1, &v, 30, -1, -1));
    ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_BG, 2, 0, 1, 0, &v, 0, -1, -1));
    Frame();
    ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_BG, 2)), 0, 1, 0);
}

TEST_F(LightMgrTest, ParallelInterpolationTakesTheSourceLightsVectorButItsOwnColour)
{
    const PxVector charaVec(0, 0, 1), bgVec(1, 0, 0), target(0, 1, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 0, 1, 1, 1, &charaVec, 0, -1, -1);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 5, 0.5f, 0.5f, 0.5f, &bgVec, 0, -1, -1);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 5, 0, 0, 0, &target, 30, LIGHT_SCENE_CHARA, 0);
    const CLightMgr::LIGHT_INTER* in = mgr_->GetInter(LIGHT_SCENE_BG, 5);
    ExpectVector(in->vecold, 0, 0, 1);
    ExpectColour(in->old, 0.5f, 0.5f, 0.5f);
}

TEST_F(LightMgrTest, AmbientAndUniformsInterpolateAndReachTheGamePass)
{
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0.0f, 0.0f, 0.0f, 0);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 1.0f, 0.5f, 0.0f, 10);
    LightMgr_SetLightUniform(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 4.0f, 0);
    LightMgr_SetLightUniform(1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10);   // both over 10 frames
    for (int k = 0; k < 5; ++k) Frame();
    ExpectColour(Colour(mgr_->GetAmbient(LIGHT_SCENE_BG)), 0.5f, 0.25f, 0.0f);
    PxFloat32 u[7];
    LightMgr_GetLightUniform(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6]);
    EXPECT_NEAR(u[0], 0.5f, kEps);
    EXPECT_NEAR(u[3], 0.5f, kEps);
    EXPECT_NEAR(u[6], 2.0f, kEps);   // power 4 -> 0, halfway
    // The uniforms a lit draw of the game pass receives: 0 = (r1, g1, b1, 0), 1 = (r2, g2, b2, power).
    const DvUserUniform* uu = Game()->_getUseruniform();
    ASSERT_NE(uu, nullptr);
    EXPECT_EQ(uu[0].type, DV_USERUNIFORMTYPE_IMMEDIATE);
    EXPECT_NEAR(uu[0].uniform[0], 0.5f, kEps);
    EXPECT_EQ(uu[0].uniform[3], 0.0f);
    EXPECT_NEAR(uu[1].uniform[1], 0.5f, kEps);
    EXPECT_NEAR(uu[1].uniform[3], 2.0f, kEps);
    for (int k = 0; k < 6; ++k) Frame();
    LightMgr_GetLightUniform(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6]);
    EXPECT_FLOAT_EQ(u[6], 0.0f);
    ExpectColour(Colour(mgr_->GetAmbient(LIGHT_SCENE_BG)), 1.0f, 0.5f, 0.0f);
}

TEST_F(LightMgrTest, PausedFramesDoNotAdvance)
{
    const PxVector v(0, -1, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 0, 0, 0, &v, 10, -1, -1);
    g_CPauseMgr.SetLevel(1);
    for (int k = 0; k < 5; ++k) Frame();
    EXPECT_FLOAT_EQ(mgr_->GetInter(LIGHT_SCENE_BG, 0)->frame, 0.0f);
    g_CPauseMgr.SetLevel(0);
    Frame();
    EXPECT_FLOAT_EQ(mgr_->GetInter(LIGHT_SCENE_BG, 0)->frame, 1.0f);
}

TEST_F(LightMgrTest, SceneBindingTakesTwoParallelAndTheThreeNearestPointLights)
{
    LightMgr_SetLightOff(LIGHT_SCENE_CHARA, -1);
    const PxVector down(0, -1, 0);
    for (int s : {0, 3, 7}) {
        LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, s, 1, 1, 1, &down, 0, -1, -1);
        LightMgr_SetLightOn(LIGHT_SCENE_CHARA, s);
    }
    const float dist[] = {50, 10, 30, 20};
    for (int i = 0; i < 4; ++i) {
        const PxVector p(dist[i], 0, 0);
        LightMgr_SetPointLight(LIGHT_SCENE_CHARA, 1 + i + (i >= 2 ? 2 : 0), 1, 1, 1, &p, 1, 2, 0);   // slots 1, 2, 5, 6
        LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 1 + i + (i >= 2 ? 2 : 0));
    }
    const PxVector origin(0, 0, 0);
    LightMgr_SetLightScene(LIGHT_SCENE_CHARA, &origin);
    const DvLightPack& p = Pack();
    auto slot = [&](int s) { return mgr_->GetpLight(LIGHT_SCENE_CHARA, s); };
    EXPECT_EQ(p._dv_light[0], slot(0));
    EXPECT_EQ(p._dv_light[1], slot(3));
    // Entries fill with 50, 10, 30 (slots 1, 2, 5); 20 (slot 6) replaces 50.
    EXPECT_EQ(p._dv_light[2], slot(6));
    EXPECT_EQ(p._dv_light[3], slot(2));
    EXPECT_EQ(p._dv_light[4], slot(5));
    for (int n = 5; n < 8; ++n) EXPECT_EQ(p._dv_light[n], nullptr);
    EXPECT_EQ(p._dv_ambient, mgr_->GetAmbient(LIGHT_SCENE_CHARA));
    EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_CHARA);

    // A point light exactly as far as the farthest kept one does not replace it.
    const PxVector at30(0, 30, 0);
    LightMgr_SetPointLight(LIGHT_SCENE_CHARA, 9, 1, 1, 1, &at30, 1, 2, 0);
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 9);
    LightMgr_SetLightScene(LIGHT_SCENE_CHARA, &origin);
    EXPECT_EQ(Pack()._dv_light[4], slot(5));

    // Scene 0: all slots emptied, the ambient kept, and it becomes current.
    const DvLight* amb = Pack()._dv_ambient;
    LightMgr_SetLightScene(LIGHT_SCENE_COMMON, &origin);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(Pack()._dv_light[n], nullptr);
    EXPECT_EQ(Pack()._dv_ambient, amb);
    EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_COMMON);
}

TEST_F(LightMgrTest, BindingAppliesARunningInterpolationWithoutAdvancingIt)
{
    const PxVector v(0, -1, 0), origin(0, 0, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 1, 1, 1, &v, 0, -1, -1);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 0, 0, 0, &v, 4, -1, -1);
    Frame();   // rate 0.25
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 0, 0, 0, 0, &v, 4, -1, -1);   // restarts from 0.75
    mgr_->GetpLight(LIGHT_SCENE_BG, 0)->SetColorRGBA(1, 1, 1, 1);
    LightMgr_SetLightScene(LIGHT_SCENE_BG, &origin);
    LightMgr_SetLightScene(LIGHT_SCENE_BG, &origin);
    ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_BG, 0)), 0.75f, 0.75f, 0.75f);
    EXPECT_FLOAT_EQ(mgr_->GetInter(LIGHT_SCENE_BG, 0)->frame, 0.0f);
}

// Binding applies a running blend before it sorts the lights: a parallel
// slot blending into a point light is bound as a point light.
TEST_F(LightMgrTest, BindingSortsALightByTheTypeItsBlendGivesIt)
{
    LightMgr_SetLightOff(LIGHT_SCENE_CHARA, -1);
    const PxVector down(0, -1, 0), near(5, 0, 0), origin(0, 0, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 0, 1, 1, 1, &down, 0, -1, -1);
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 1, 1, 1, 1, &down, 0, -1, -1);
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 1);
    LightMgr_SetPointLight(LIGHT_SCENE_CHARA, 1, 1, 1, 1, &near, 1, 2, 4);   // not yet stepped
    LightMgr_SetLightScene(LIGHT_SCENE_CHARA, &origin);
    const DvLightPack& p = Pack();
    DvLight* blended = mgr_->GetpLight(LIGHT_SCENE_CHARA, 1);
    EXPECT_EQ(blended->GetLightType(), DV_LIGHT_TYPE_POINT);
    EXPECT_EQ(p._dv_light[0], mgr_->GetpLight(LIGHT_SCENE_CHARA, 0));
    EXPECT_EQ(p._dv_light[1], blended) << "the first point entry";
    EXPECT_EQ(p._dv_light[2], nullptr);
}

// A warm-up's count of parallel lights, bound by SetLightScene in each lit
// scene from scenes of none, one and three parallel lights (and a point
// light): the scene's own first, spare ones in the free slots; then every
// slot, the point light's binding and the current scene come back.
TEST_F(LightMgrTest, WarmUpLightsBindTheirCountOfParallelLightsAndPutEverySlotBack)
{
    const PxVector down(0, -1, 0), near(5, 0, 0), origin(0, 0, 0);
    const struct { int own; PxSint32 count; } cases[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {3, 1}, {3, 0}};
    for (const auto& c : cases) {
        for (PxSint32 scene = LIGHT_SCENE_BG; scene < LIGHT_SCENE_MAX; ++scene) {
            LightMgr_SetLightOff(scene, -1);
            for (int s = 0; s < c.own; ++s) {
                LightMgr_SetParallelLight(scene, 2 * s, 1, 1, 1, &down, 0, -1, -1);   // slots 0, 2, 4
                LightMgr_SetLightOn(scene, 2 * s);
            }
            LightMgr_SetPointLight(scene, 1, 1, 1, 1, &near, 1, 2, 0);
            LightMgr_SetLightOn(scene, 1);
        }
        LightMgr_SetLightScene(LIGHT_SCENE_BG, &origin);
        std::vector<std::pair<PxBool, const DvLight*>> before;
        for (PxSint32 scene = LIGHT_SCENE_BG; scene < LIGHT_SCENE_MAX; ++scene)
            for (int s = 0; s < SCENE_LIGHT_MAX; ++s)
                before.emplace_back(mgr_->GetLightOn(scene, s), mgr_->GetpLight(scene, s));

        ASSERT_TRUE(LightMgr_BeginWarmUpLights(c.count)) << c.own << " " << c.count;
        EXPECT_FALSE(LightMgr_BeginWarmUpLights(c.count)) << "one at a time";
        for (PxSint32 scene = LIGHT_SCENE_BG; scene < LIGHT_SCENE_MAX; ++scene) {
            LightMgr_SetLightScene(scene, &origin);
            const DvLightPack& p = Pack();
            int parallel = 0;
            for (int n = 0; n < 8; ++n)
                if (p._dv_light[n] && p._dv_light[n]->GetLightType() == DV_LIGHT_TYPE_PARALLEL) ++parallel;
            EXPECT_EQ(parallel, c.count) << "scene " << scene << ", own " << c.own;
            for (int n = 0; n < c.count && n < c.own; ++n)
                EXPECT_EQ(p._dv_light[n], mgr_->GetpLight(scene, 2 * n)) << "its own first";
            EXPECT_EQ(p._dv_light[c.count], mgr_->GetpLight(scene, 1)) << "the point light after them";
        }
        LightMgr_EndWarmUpLights();

        EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_BG);
        size_t k = 0;
        for (PxSint32 scene = LIGHT_SCENE_BG; scene < LIGHT_SCENE_MAX; ++scene)
            for (int s = 0; s < SCENE_LIGHT_MAX; ++s, ++k) {
                EXPECT_EQ(mgr_->GetLightOn(scene, s), before[k].first) << scene << ":" << s;
                EXPECT_EQ(mgr_->GetpLight(scene, s), before[k].second) << scene << ":" << s;
            }
    }
    EXPECT_FALSE(LightMgr_BeginWarmUpLights(3));
    EXPECT_FALSE(LightMgr_BeginWarmUpLights(-1));
}

TEST_F(LightMgrTest, SetGameLightToEnvBindsSlotsByNumber)
{
    LightMgr_SetLightOn(LIGHT_SCENE_EFFECT, 2);
    LightMgr_SetGameLightToEnv(LIGHT_SCENE_EFFECT, ENV_ID_REFLECT0);
    const DvLightPack& p = *EnvMgr_GetEnvPtr(ENV_ID_REFLECT0)->_getLight();
    EXPECT_EQ(p._dv_light[0], mgr_->GetpLight(LIGHT_SCENE_EFFECT, 0));
    EXPECT_EQ(p._dv_light[1], nullptr);
    EXPECT_EQ(p._dv_light[2], mgr_->GetpLight(LIGHT_SCENE_EFFECT, 2));
    EXPECT_EQ(p._dv_ambient, mgr_->GetAmbient(LIGHT_SCENE_EFFECT));
    LightMgr_ResetEnvLight(ENV_ID_REFLECT0);
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_REFLECT0)->_getLight()->_dv_light[0], nullptr);
    LightMgr_ResetEnvLight(99);   // no such pass
}

TEST_F(LightMgrTest, SettersAndGettersCheckSceneAndSlot)
{
    const PxVector v(0, 0, 1);
    EXPECT_EQ(LightMgr_SetParallelLight(2, 32, 1, 1, 1, &v, 0, -1, -1), 0);
    EXPECT_EQ(LightMgr_SetParallelLight(0, 1, 1, 1, 1, &v, 0, -1, -1), 0);
    EXPECT_EQ(LightMgr_SetParallelLight(7, 0, 1, 1, 1, &v, 0, -1, -1), 1);
    EXPECT_EQ(LightMgr_GetLightType(9, 0), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(LightMgr_GetLightType(2, 40), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(LightMgr_GetLightSetPtr(5), nullptr);
    EXPECT_EQ(mgr_->GetpLight(5, 0), nullptr);
    PxFloat32 r = -1, g = -1, b = -1;
    EXPECT_EQ(LightMgr_GetLightColor(0, -1, &r, &g, &b), 0);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_EFFECT, 0.1f, 0.2f, 0.3f, 0);
    EXPECT_EQ(LightMgr_GetLightColor(LIGHT_SCENE_EFFECT, -1, &r, &g, &b), 1);
    EXPECT_FLOAT_EQ(g, 0.2f);
    // An off slot gives no colour; a parallel light is no point light.
    EXPECT_EQ(LightMgr_GetLightColor(LIGHT_SCENE_EFFECT, 4, &r, &g, &b), 0);
    PxVector pos;
    PxFloat32 n, f;
    EXPECT_EQ(LightMgr_GetPointLight(LIGHT_SCENE_EFFECT, 0, &r, &g, &b, &pos, &n, &f), 0);
    EXPECT_EQ(LightMgr_GetParallelLight(LIGHT_SCENE_EFFECT, 0, &r, &g, &b, &pos), 1);

    EXPECT_EQ(LightMgr_SetLightOn(LIGHT_SCENE_ETC, -1), 1);
    for (int s = 0; s < 32; ++s) EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_ETC, s));
    LightMgr_SetLightExtraType(LIGHT_SCENE_ETC, 4, LIGHT_EXTRA_TYPE_CAMERA, 1, 1, 1, 0);
    EXPECT_EQ(LightMgr_SetLightOff(LIGHT_SCENE_ETC, -1), 1);
    for (int s = 0; s < 32; ++s) {
        EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_ETC, s));
        EXPECT_EQ(LightMgr_GetLightSetPtr(LIGHT_SCENE_ETC)[s].ExtraType, 0);
    }
    EXPECT_EQ(LightMgr_SetLightExtraType(LIGHT_SCENE_ETC, 0, 13, 1, 1, 1, 0), 0);
    EXPECT_EQ(LightMgr_SetLightExtraType(LIGHT_SCENE_ETC, 0, -1, 1, 1, 1, 0), 0);

    // The point-light colour setter keeps position and ranges.
    const PxVector at(3, 4, 5);
    LightMgr_SetPointLight(LIGHT_SCENE_BG, 6, 1, 1, 1, &at, 7, 9, 0);
    LightMgr_SetPointLightRgb(LIGHT_SCENE_BG, 6, 0.5f, 0, 0);
    ExpectVector(Point(mgr_->GetpLight(LIGHT_SCENE_BG, 6)), 3, 4, 5);
    EXPECT_FLOAT_EQ(mgr_->GetpLight(LIGHT_SCENE_BG, 6)->GetRangeFar(), 9.0f);
    ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_BG, 6)), 0.5f, 0, 0);
}

// ---- light motions and extra types -------------------------------------------------
namespace {
constexpr PxSint32 kBank = 71;   // the CHARA bank of stage area 112

chunkfile::Bytes LightBank(int motions)
{
    chunkfile::List chunks;
    const std::vector<Uint8> lit = qnMakeSampleLightMotionFile();
    for (int i = 0; i < motions; ++i) chunks.push_back(chunkfile::Chunk("DLIT", chunkfile::Bytes(lit.begin(), lit.end())));
    return chunkfile::Pxca({chunks});
}
}  // namespace

TEST_F(LightMgrTest, LightMotionDrivesTheSlotAndLoops)
{
    drive_->WriteBank(kBank, LightBank(1));
    BankDrive::LoadBank(kBank);
    ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    ASSERT_TRUE(LightMgr_SetLightMotion(LIGHT_SCENE_BG, 4, kBank, 0, LIGHT_EXTRA_TYPE_NORMAL, 0));
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_BG, 4));
    DvLight* light = mgr_->GetpLight(LIGHT_SCENE_BG, 4);
    Frame();   // frame 0 of the motion: red at x 0
    EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_POINT);
    ExpectColour(Colour(light), 1, 0, 0);
    for (int k = 0; k < 5; ++k) Frame();   // frame 5
    ExpectColour(Colour(light), 0.5f, 0, 0.5f);
    EXPECT_NEAR(Point(light).x, 5.0f, 1e-4f);
    for (int k = 0; k < 5; ++k) Frame();   // frame 10 is the end: back to 0
    EXPECT_FLOAT_EQ(mgr_->GetLightSetPtr(LIGHT_SCENE_BG)[4].LightMotFrame, 1.0f);
    // Its bank freed, the slot lets go of the motion instead of reading it.
    JobMgr_ReqFreeDataBank(kBank, 1);
    JobMgr_Flush();
    ASSERT_FALSE(DataMgr_IsLoadDataBank(kBank));
    Frame();
    EXPECT_EQ(mgr_->GetLightSetPtr(LIGHT_SCENE_BG)[4].pLightMot, nullptr);
    drive_->WriteBank(kBank, LightBank(1));
    BankDrive::LoadBank(kBank);
    ASSERT_TRUE(LightMgr_SetLightMotion(LIGHT_SCENE_BG, 4, kBank, 0, LIGHT_EXTRA_TYPE_NORMAL, 0));
    // Not a light motion (no such entry): the slot's motion is dropped.
    EXPECT_EQ(LightMgr_SetLightMotion(LIGHT_SCENE_BG, 4, kBank, 5, 0, 0), 1);
    EXPECT_EQ(mgr_->GetLightSetPtr(LIGHT_SCENE_BG)[4].pLightMot, nullptr);
}

TEST_F(LightMgrTest, AmbientExtraTypeFeedsTheMotionsColourUnlessTheAmbientInterpolates)
{
    drive_->WriteBank(kBank, LightBank(1));
    BankDrive::LoadBank(kBank);
    ASSERT_TRUE(LightMgr_SetLightMotion(LIGHT_SCENE_ETC, 1, kBank, 0, LIGHT_EXTRA_TYPE_AMB_BG, 0));
    Frame();
    ExpectColour(Colour(mgr_->GetAmbient(LIGHT_SCENE_BG)), 1, 0, 0);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0, 1, 0, 100);
    Frame();
    const DvColorReal amb = Colour(mgr_->GetAmbient(LIGHT_SCENE_BG));
    EXPECT_GT(amb.g, 0.0f);   // the interpolation's value, not the motion's
}

// A bank whose entries are not all light motions (the sample tree's light
// banks hold other chunks): those slots are switched on and keep their lights.
TEST_F(LightMgrTest, EntriesThatAreNoLightMotionsLeaveTheirLights)
{
    const std::vector<Uint8> lit = qnMakeSampleLightMotionFile();
    drive_->WriteBank(kBank, chunkfile::Pxca({{chunkfile::Chunk("SWOB", chunkfile::Bytes(48, 7)),
                                               chunkfile::Chunk("DLIT", chunkfile::Bytes(lit.begin(), lit.end()))}}));
    const PxVector down(0, -1, 0);
    LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 0, 0.5f, 0.5f, 0.5f, &down, 0, -1, -1);
    ASSERT_TRUE(mgr_->LoadCharaLightBank(kBank));
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 0));
    EXPECT_EQ(LightMgr_GetLightType(LIGHT_SCENE_CHARA, 0), DV_LIGHT_TYPE_PARALLEL);
    ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 0)), 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(LightMgr_GetLightType(LIGHT_SCENE_CHARA, 1), DV_LIGHT_TYPE_POINT);
    EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 2));
}

// A light motion whose light is no finite light (a position or a colour of
// NaN or infinity in the file) drives nothing: the slot keeps its light, as
// for an entry that is no light motion, and the binding gets no NaN.
TEST_F(LightMgrTest, BankLightsThatAreNoFiniteNumbersLeaveTheirSlotsLights)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto lightFile = [](const QNS_RGBA& colour, const QNS_VECTOR& pos) {
        QNS_LIGHT_POINT light{};
        qnSetUpPointLight(&light, &colour, 1.0f, &pos, 2.0f, 20.0f);
        const QNS_MOTION mot{QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP, 0, 10, 0, nullptr, 30, 0, 0};
        return qnMakeLightBinFile({QNF_LIGHTTYPE_POINT, &light}, mot);
    };
    const std::vector<Uint8> files[] = {
        lightFile({1, 0, 0, 1}, {0, nan, 0}),
        lightFile({inf, 0, 0, 1}, {0, 5, 0}),
        lightFile({0, 1, 0, 1}, {0, 5, 0}),   // a finite light still loads
    };
    chunkfile::List chunks;
    for (const auto& f : files) chunks.push_back(chunkfile::Chunk("DLIT", chunkfile::Bytes(f.begin(), f.end())));
    drive_->WriteBank(kBank, chunkfile::Pxca({chunks}));
    const PxVector down(0, -1, 0);
    for (int s = 0; s < 2; ++s) LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, s, 0.5f, 0.5f, 0.5f, &down, 0, -1, -1);
    ASSERT_TRUE(mgr_->LoadCharaLightBank(kBank));
    for (int s = 0; s < 2; ++s) {
        const DvLight* light = mgr_->GetpLight(LIGHT_SCENE_CHARA, s);
        EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, s)) << s;
        EXPECT_EQ(light->GetLightType(), DV_LIGHT_TYPE_PARALLEL) << s;
        ExpectColour(Colour(light), 0.5f, 0.5f, 0.5f);
        PxVector p;
        light->GetPoint(&p);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << s;
    }
    EXPECT_EQ(LightMgr_GetLightType(LIGHT_SCENE_CHARA, 2), DV_LIGHT_TYPE_POINT);
    ExpectColour(Colour(mgr_->GetpLight(LIGHT_SCENE_CHARA, 2)), 0, 1, 0);
}

TEST_F(LightMgrTest, BankOfFiveLightsFillsTheCharaSlots)
{
    drive_->WriteBank(kBank, LightBank(5));
    LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 9);
    EXPECT_EQ(LightMgr_LoadLightFile(423), 0);
    EXPECT_EQ(LightMgr_LoadLightFile(112), 1);   // BG bank 43 is empty: its slots stay
    for (int s = 0; s < 5; ++s) {
        EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, s)) << s;
        EXPECT_EQ(LightMgr_GetLightType(LIGHT_SCENE_CHARA, s), DV_LIGHT_TYPE_POINT);
        EXPECT_EQ(LightMgr_GetLightSetPtr(LIGHT_SCENE_CHARA)[s].pLightMot, nullptr);
    }
    for (int s = 5; s < 32; ++s) EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, s)) << s;
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_BG, 0));
    PxSint32 bg, chara;
    ASSERT_TRUE(LightMgr_StageAreaBanks(424, &bg, &chara));
    EXPECT_EQ(bg, 62);
    EXPECT_EQ(chara, 90);
    EXPECT_FALSE(LightMgr_StageAreaBanks(423, &bg, &chara));
}

namespace {
PxVector g_camPos(0, 0, 0), g_camTgt(0, 0, 0);
const LightMgrReaders kCamera = {
    [](PxVector* p) -> PxBool { return *p = g_camPos, 1; },
    [](PxVector* t) -> PxBool { return *t = g_camTgt, 1; },
    [](PxMatrix* m) -> PxBool { return PxMatrixUnit(*m), 1; },
    nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

TEST_F(LightMgrTest, ExtraTypesRecomputeTheLightEachFrame)
{
    LightMgr_SetReaders(&kCamera);
    g_camPos = PxVector(0, 10, 10);
    g_camTgt = PxVector(0, 0, 0);
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_BG, 1, LIGHT_EXTRA_TYPE_CAMERA, 0.5f, 0.25f, 1, 0));
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_BG, 2, LIGHT_EXTRA_TYPE_BG, 1, 1, 1, 0));
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_BG, 3, LIGHT_EXTRA_TYPE_AROUND, 1, 1, 1, 0));
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_BG, 4, LIGHT_EXTRA_TYPE_CAMAROUND, 1, 1, 1, 0));
    Frame();
    DvLight* cam = mgr_->GetpLight(LIGHT_SCENE_BG, 1);
    ExpectVector(Vector(cam), 0, -10, -10, 1e-4f);   // target - position
    ExpectColour(Colour(cam), 0.5f, 0.25f, 1);
    ExpectVector(Vector(mgr_->GetpLight(LIGHT_SCENE_BG, 2)), 0, 10, 10, 1e-4f);   // no player in play
    EXPECT_EQ(LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[1].ExtraType, LIGHT_EXTRA_TYPE_CAMERA);
    // AROUND: 0.005 a step, angle 0.005 x 65535 = 327 units.
    EXPECT_FLOAT_EQ(LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[3].ExtraParam, 0.005f);
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixRotateY(m, 327);
    PxMatrixRotateX(m, -55040);
    PxMatrixRotateY(m, 3312);
    PxVector want;
    PxMatrixCalcPoint(want, m, PxVector(0, 0, -1));
    ExpectVector(Vector(mgr_->GetpLight(LIGHT_SCENE_BG, 3)), want.x, want.y, want.z, 1e-5f);
    // CAMAROUND: the packed angles come back after 512 steps.
    const PxFloat32 start = LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[4].ExtraParam;
    for (int k = 0; k < 512; ++k) Frame();
    EXPECT_EQ(std::memcmp(&start, &LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[4].ExtraParam, sizeof start), 0);
    // Without a camera the slot keeps its light.
    LightMgr_SetReaders(nullptr);
    cam->SetColorRGBA(0, 1, 0, 1);
    Frame();
    ExpectColour(Colour(cam), 0, 1, 0);
}

namespace {
// The players' shot vectors as the player manager answers them: 0 and 1 are
// the players, 2 (both in play) is player 1's.
PxSint32 g_nowPlayer = -1;
void ShotVectors(PxSint32 pid, PxVector* v, PxVector* r, PxVector* l, PxVector* local)
{
    const PxSint32 p = pid == 2 ? 0 : pid;
    const float k = float(p + 1);
    *v = PxVector(k, 0, 0), *r = PxVector(0, k, 0), *l = PxVector(0, 0, k), *local = PxVector(k, k, k);
}
const LightMgrReaders kPlayers = {
    [](PxVector* p) -> PxBool { return *p = g_camPos, 1; },
    [](PxVector* t) -> PxBool { return *t = g_camTgt, 1; },
    [](PxMatrix* m) -> PxBool { return PxMatrixUnit(*m), 1; },
    [](PxSint32) { return g_nowPlayer; },
    ShotVectors,
    nullptr,
    nullptr,
};
}  // namespace

// With players in play the background types follow the shot of the player in
// play; with both in play, player 1's.
TEST_F(LightMgrTest, BackgroundTypesFollowThePlayerInPlay)
{
    LightMgr_SetReaders(&kPlayers);
    g_camPos = PxVector(0, 10, 10);
    g_camTgt = PxVector(0, 0, 0);
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_CHARA, 1, LIGHT_EXTRA_TYPE_BG, 1, 1, 1, 0));
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_CHARA, 2, LIGHT_EXTRA_TYPE_BGREVERSE, 1, 1, 1, 0));
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_CHARA, 3, LIGHT_EXTRA_TYPE_BGINVERT, 1, 1, 1, 0));
    const struct {
        PxSint32 now;
        float k;   // the player whose vectors are used, 1 or 2
    } cases[] = {{0, 1}, {1, 2}, {2, 1}};
    for (const auto& c : cases) {
        g_nowPlayer = c.now;
        Frame();
        ExpectVector(Vector(mgr_->GetpLight(LIGHT_SCENE_CHARA, 1)), -c.k, 0, 0, 1e-5f);   // -vec
        ExpectVector(Vector(mgr_->GetpLight(LIGHT_SCENE_CHARA, 2)), 0, -c.k, 0, 1e-5f);   // -r_vec
        ExpectVector(Vector(mgr_->GetpLight(LIGHT_SCENE_CHARA, 3)), c.k, 0, 0, 1e-5f);    // vec
        if (HasFailure()) {
            ADD_FAILURE() << "players in play: " << c.now;
            break;
        }
    }
    g_nowPlayer = -1;
    LightMgr_SetReaders(nullptr);
}

// A light motion (or a type stepped in the light editor) keeps the slot's
// parameter: after CAMAROUND it holds two packed angles, which read as a
// float may lie far outside 0..1 (here about -3.7e19). AROUND starts its
// turn again from 0 instead of standing still.
TEST_F(LightMgrTest, AroundAfterCamAroundStartsItsTurnAgain)
{
    LightMgr_SetReaders(&kCamera);
    ASSERT_TRUE(LightMgr_SetLightExtraType(LIGHT_SCENE_BG, 4, LIGHT_EXTRA_TYPE_CAMAROUND, 1, 1, 1, 0));
    for (int k = 0; k < 56; ++k) Frame();   // z 56 x 128, y 56 x 1024 = 0xE000
    PxUint32 bits;
    std::memcpy(&bits, &LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[4].ExtraParam, sizeof bits);
    ASSERT_EQ(bits, 0xE0001C00u);
    drive_->WriteBank(kBank, LightBank(1));
    BankDrive::LoadBank(kBank);
    ASSERT_TRUE(LightMgr_SetLightMotion(LIGHT_SCENE_BG, 4, kBank, 0, LIGHT_EXTRA_TYPE_AROUND, 0));
    DvLight* light = mgr_->GetpLight(LIGHT_SCENE_BG, 4);
    Frame();
    const PxFloat32 param = LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[4].ExtraParam;
    EXPECT_TRUE(param >= 0.0f && param <= 1.0f) << param;
    const PxVector first = Vector(light);
    Frame();
    EXPECT_FLOAT_EQ(LightMgr_GetLightSetPtr(LIGHT_SCENE_BG)[4].ExtraParam, param + 0.005f);
    const PxVector second = Vector(light);
    EXPECT_GT(std::fabs(first.x - second.x) + std::fabs(first.z - second.z), 1e-4f) << "the light turns";
    LightMgr_SetReaders(nullptr);
}

TEST(LightMgrFacade, AnswersNeutralWithoutAManager)
{
    ASSERT_EQ(pLightMgr, nullptr);
    const PxVector v(0, 0, 1);
    PxFloat32 r = 5, g = 5, b = 5;
    EXPECT_EQ(LightMgr_InitLight(), 0);
    EXPECT_EQ(LightMgr_SetParallelLight(1, 0, 1, 1, 1, &v, 0, -1, -1), 0);
    EXPECT_EQ(LightMgr_GetLightColor(1, 0, &r, &g, &b), 0);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(LightMgr_GetLightType(1, 0), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(LightMgr_GetLightScene(), 1);
    EXPECT_EQ(LightMgr_GetLightSetPtr(1), nullptr);
    EXPECT_EQ(LightMgr_LoadLightFile(111), 0);
    LightMgr_SetLightScene(1, &v);
    LightMgr_GetLightUniform(&r, &g, &b, &r, &g, &b, &r);
    EXPECT_EQ(r, 5);
}

TEST_F(LightMgrTest, NoGamePassRefusesThePassSetters)
{
    EnvMgrExit();
    const PxVector v(0, 0, 1);
    EXPECT_EQ(LightMgr_SetParallelLight(1, 0, 1, 1, 1, &v, 0, -1, -1), 0);
    EXPECT_EQ(LightMgr_SetGlobalAmbient(1, 1, 1, 1, 0), 0);
    EXPECT_EQ(LightMgr_GetLightOn(1, 0), 0);
    EXPECT_EQ(LightMgr_SetLightOff(1, -1), 1);
    // Switching on needs the pass in every form: a failure, and no slot on.
    EXPECT_EQ(LightMgr_SetLightOn(LIGHT_SCENE_CHARA, -1), 0);
    EXPECT_EQ(LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 3), 0);
    EXPECT_EQ(LightMgr_SetLightOn(7, 0), 0);
    EXPECT_EQ(pLightMgr->GetLightSetPtr(LIGHT_SCENE_CHARA)[3].Enable, 0);
    LightMgr_SetLightScene(LIGHT_SCENE_BG, &v);
    EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_ETC);
    Frame();
    EnvMgrInit();
}

// ---- debug tools ----------------------------------------------------------------------
TEST(LightRotation, VectorsGiveTheirAnglesAndBack)
{
    ZtAngle32 rx = -1, ry = -1;
    LightVectorToRot(PxVector(0, 0, 1), &rx, &ry);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 0);
    LightVectorToRot(PxVector(1, 0, 1), &rx, &ry);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 8192);
    for (const PxVector& v : {PxVector(0.3f, -0.8f, 0.5f), PxVector(-0.6f, 0.2f, -0.7f), PxVector(0, -1, 0.01f)}) {
        LightVectorToRot(v, &rx, &ry);
        const PxVector back = LightRotToVector(rx, ry);
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        ExpectVector(back, v.x / len, v.y / len, v.z / len, 2e-3f);
    }
}

#if PX_DEBUG
TEST_F(LightMgrTest, DebugRecordsMirrorAndDriveTheLights)
{
    const PxVector v(1, 0, 1);
    LightMgr_SetParallelLight(LIGHT_SCENE_BG, 3, 0.1f, 0.2f, 0.3f, &v, 0, -1, -1);
    EXPECT_EQ(g_DebugLightBGBuf[3].type, DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(g_DebugLightBGBuf[3].roty, 8192);
    EXPECT_FLOAT_EQ(g_DebugLightBGBuf[3].G, 0.2f);
    // Right after InitLight every record is off: the switch turns every slot off.
    LightMgr_InitLight();
    g_SetDebugLight = 1;
    Frame();
    for (int s = 0; s < 32; ++s) EXPECT_FALSE(LightMgr_GetLightOn(LIGHT_SCENE_BG, s));
    ExpectColour(Colour(mgr_->GetAmbient(LIGHT_SCENE_CHARA)), 1, 1, 1);
    // A point record with near above far is applied with near = far.
    g_DebugLightCHARABuf[2] = {1, DV_LIGHT_TYPE_POINT, 1, 0, 0, 0, 0, PxVector(1, 2, 3), 30, 20, 0};
    g_DebugLightUniform2_P = 6.5f;
    Frame();
    EXPECT_FLOAT_EQ(g_DebugLightCHARABuf[2].Near, 20.0f);
    EXPECT_FLOAT_EQ(mgr_->GetpLight(LIGHT_SCENE_CHARA, 2)->GetRangeNear(), 20.0f);
    EXPECT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, 2));
    PxFloat32 u[7];
    LightMgr_GetLightUniform(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6]);
    EXPECT_FLOAT_EQ(u[6], 6.5f);   // the edited power, in the next frame
    g_SetDebugLight = 0;
}
#endif

#if PX_DEBUG
namespace {
struct MenuItem {
    std::string path, item, kind;
    void* target;
    PxSint32 value;
    PxFloat32 upper;
    void (*command)(void*);
};
std::vector<MenuItem> g_items;
std::vector<std::string> g_removed;
const LightMgrDebugMenu kMenu = {
    [](const char* p, const char* i, PxBool* f) { g_items.push_back({p, i, "toggle", f, 0, 0, nullptr}); },
    [](const char* p, const char* i, PxSint32* t, PxSint32 v) { g_items.push_back({p, i, "set", t, v, 0, nullptr}); },
    [](const char* p, const char* i, PxFloat32* v, PxFloat32, PxFloat32, PxFloat32 up, const char*) {
        g_items.push_back({p, i, "float", v, 0, up, nullptr});
    },
    [](const char* p, const char* i, void* v, PxUint32, PxUint32, PxUint32 up, const char*) {
        g_items.push_back({p, i, "u16", v, 0, PxFloat32(up), nullptr});
    },
    [](const char* p, const char* i, void (*c)(void*), void* d) { g_items.push_back({p, i, "command", d, 0, 0, c}); },
    [](const char* p) { g_removed.push_back(p); },
};
const MenuItem* Find(const std::string& path, const std::string& item)
{
    for (const MenuItem& m : g_items)
        if (m.path == path && m.item == item) return &m;
    return nullptr;
}
PxVector g_menuCam(0, 0, 0);
const LightMgrReaders kMenuCamera = {[](PxVector* p) -> PxBool { return *p = g_menuCam, 1; }, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr};
}  // namespace

TEST_F(LightMgrTest, DebugMenuItemsJoinThroughTheSeamAndLeaveWithTheManager)
{
    g_items.clear(), g_removed.clear();
    LightMgr_SetDebugMenu(&kMenu);
    system_->KillAllTask();
    system_->ExecCleanUp2();
    ASSERT_EQ(pLightMgr, nullptr);
    EXPECT_EQ(g_removed, (std::vector<std::string>{"Light"}));
    root_ = new VlTask(system_.get());
    mgr_ = new_LightMgr(root_);
    // 27 entries a slot, 129 slots, the ambients, switches and uniforms.
    EXPECT_EQ(g_items.size(), 129u * 27u + 4u * 3u + 2u + 7u);
    ASSERT_NE(Find("Light", "DisplayLog"), nullptr);
    EXPECT_EQ(Find("Light", "DisplayLog")->target, &g_bDisplayLoadLightLog);
    EXPECT_EQ(Find("Light", "SetDebugLight")->target, &g_SetDebugLight);
    const MenuItem* point = Find("Light|BG|light3|Type", "POINT");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->target, &g_DebugLightBGBuf[3].type);
    EXPECT_EQ(point->value, DV_LIGHT_TYPE_POINT);
    const MenuItem* camera = Find("Light|ETC|light31|Extra|Type", "CAMERA");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->target, &LightMgr_GetLightSetPtr(LIGHT_SCENE_ETC)[31].ExtraType);
    EXPECT_EQ(camera->value, LIGHT_EXTRA_TYPE_CAMERA);
    EXPECT_EQ(Find("Light|ETC|light31|Extra|Type", "AMB_BG"), nullptr);   // 9..12 have no item
    EXPECT_NE(Find("Light|COMMON", "Switch"), nullptr);                    // one slot: no "light0"
    EXPECT_EQ(Find("Light|CHARA|light0|Rot", "x")->target, &g_DebugLightCHARABuf[0].rotx);
    EXPECT_FLOAT_EQ(Find("Light|UniformParam2", "Power")->upper, 10.0f);
    EXPECT_FLOAT_EQ(Find("Light|UniformParam2", "Red")->upper, 5.0f);
    EXPECT_EQ(Find("Light|EFFECT|Amb", "G")->target, &g_DebugLightEFFECTAmbG);
    // "SetCamPos" copies the camera position into its record.
    const MenuItem* setCam = Find("Light|BG|light5|Pos", "SetCamPos");
    ASSERT_NE(setCam, nullptr);
    LightMgr_SetReaders(&kMenuCamera);
    g_menuCam = PxVector(7, 8, 9);
    setCam->command(setCam->target);
    EXPECT_FLOAT_EQ(g_DebugLightBGBuf[5].pos.y, 8.0f);
    LightMgr_SetDebugMenu(nullptr);
}
#endif
