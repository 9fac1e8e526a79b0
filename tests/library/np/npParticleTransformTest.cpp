// Tracks by update against the formulas: velocity, absolute and speed
// curves with their repeat modes, spreads, and colours keeping their w.
#include "npParticle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

npPARTICLEKINEMATICS Velocity(npFVECTOR initial, npFVECTOR velocity, npFVECTOR accel = {})
{
    npPARTICLEKINEMATICS k = {};
    k.Object.m_nType = NP_STYLE_VELOCITY;
    k.Style.Velocity.m_vecInitial = initial;
    k.Style.Velocity.m_vecVelocity = velocity;
    k.Style.Velocity.m_vecAccel = accel;
    return k;
}

struct Curve {
    std::vector<npPARTICLEFKEY> keys;
    npPARTICLEKINEMATICS        k = {};
    Curve(std::vector<npFVECTOR> values, std::vector<float> times, npU32 config)
    {
        keys.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            keys[i].Style.m_vecFValue = values[i];
            if (config & 0xFF) keys[i].Unit.m_fRatio = times[i];
            else keys[i].Unit.m_nFrame = npS32(times[i]);
        }
        k.Object.m_nType = NP_STYLE_FCURVE;
        k.Style.FCurve.m_nConfig = config;
        k.Style.FCurve.m_nKeys = npU32(keys.size());
        k.Style.FCurve.m_pKeyFrames = keys.data();
    }
};

}  // namespace

TEST(npParticleTransform, VelocityReadsZeroThenOne)
{
    const npPARTICLEKINEMATICS k = Velocity({0, 0, 0, 0}, {2, 0, 0, 0});
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &k);
    npParticleUpdateTransformFVEC3(&t, 100);
    EXPECT_EQ(t.m_vecFValue.x, 0.0f);   // the first update passes step 0
    npParticleUpdateTransformFVEC3(&t, 100);
    EXPECT_EQ(t.m_vecFValue.x, 1.0f);
    npParticleUpdateTransformFVEC3(&t, 100);
    EXPECT_EQ(t.m_vecFValue.x, 2.0f);
    EXPECT_EQ(t.m_nLocalFrame, 300);
}

TEST(npParticleTransform, VelocityWithAcceleration)
{
    const npPARTICLEKINEMATICS k = Velocity({1, 0, 0, 0}, {0, 0, 0, 0}, {0, -4, 0, 0});
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &k);
    npParticleUpdateTransformFVEC3(&t, 100);
    npParticleUpdateTransformFVEC3(&t, 100);   // v = -2, y = -1
    npParticleUpdateTransformFVEC3(&t, 100);   // v = -4, y = -3
    EXPECT_EQ(t.m_vecFValue.y, -3.0f);
    EXPECT_EQ(t.m_vecFValue.x, 1.0f);
}

TEST(npParticleTransform, LinearAbsoluteCurveOverTheLife)
{
    Curve c({{0, 0, 0, 0}, {10, 0, 0, 0}}, {0.0f, 1.0f}, npCurveConfig(1, 0xFF, 1, 0));
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFLOAT(&t, &c.k);
    t.m_nFrameLength = 1000;
    const float expect[10] = {0, 10.0f / 9, 20.0f / 9, 30.0f / 9, 40.0f / 9, 50.0f / 9, 60.0f / 9, 70.0f / 9, 80.0f / 9, 10};
    for (int i = 0; i < 10; ++i) {
        npParticleUpdateTransformFLOAT(&t, 100);
        EXPECT_NEAR(t.m_vecFValue.x, expect[i], 1e-4) << "local time " << 100 * i;
    }
}

TEST(npParticleTransform, ALoopOverFractionsOfTheLifeStartsAgainAtItsFirstSegment)
{
    // Keys at 0, 50 and 100 % of the life: times 0, 500, 1000 at the first
    // update (step 0 passed), 0, 450, 900 after; the loop starts again at 900.
    Curve c({{0, 0, 0, 0}, {10, 0, 0, 0}, {0, 0, 0, 0}}, {0.0f, 0.5f, 1.0f}, npCurveConfig(1, 0xFF, 1, 2));
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFLOAT(&t, &c.k);
    t.m_nFrameLength = 1000;
    const float up = 10.0f / 450;
    const float expect[12] = {0,        100 * up, 200 * up, 300 * up, 400 * up, 10 - 50 * up,
                              10 - 150 * up, 10 - 250 * up, 10 - 350 * up, 0, 100 * up, 200 * up};
    for (int i = 0; i < 12; ++i) {
        npParticleUpdateTransformFLOAT(&t, 100);
        EXPECT_NEAR(t.m_vecFValue.x, expect[i], 1e-4) << "update " << i;
    }
}

TEST(npParticleTransform, StepwiseLoopStartsAgain)
{
    Curve c({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, {0, 200, 500, 900}, npCurveConfig(0, 0xFF, 0, 2));
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC2(&t, &c.k);
    std::vector<float> seen;
    for (int i = 0; i < 12; ++i) {
        npParticleUpdateTransformFVEC2(&t, 100);
        seen.push_back(t.m_vecFValue.x);
    }
    // Local times 0..1100: key 0 below 200, key 1 below 500, key 2 below 900, then again.
    EXPECT_EQ(seen, (std::vector<float>{0, 0, 1, 1, 1, 2, 2, 2, 2, 0, 0, 1}));
}

TEST(npParticleTransform, HoldStopsAtTheLastKeyAndZeroTimesStayAtZero)
{
    Curve c({{0, 0, 0, 0}, {5, 0, 0, 0}}, {0, 200}, npCurveConfig(0, 0xFF, 1, 1));
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &c.k);
    for (int i = 0; i < 6; ++i) npParticleUpdateTransformFVEC3(&t, 100);
    EXPECT_EQ(t.m_vecFValue.x, 5.0f);
    Curve z({{4, 0, 0, 0}, {6, 0, 0, 0}}, {0, 0}, npCurveConfig(0, 0xFF, 1, 2));
    npPARTICLETRANSFORM u = {};
    npParticleSetupTransformFVEC3(&u, &z.k);
    for (int i = 0; i < 3; ++i) npParticleUpdateTransformFVEC3(&u, 100);
    EXPECT_EQ(u.m_vecFValue.x, 6.0f);   // a segment of no length takes the later key
}

TEST(npParticleTransform, SpeedCurveMovesAlongItsDirection)
{
    Curve c({{2, 0, 0, 0}, {2, 0, 0, 0}}, {0, 1}, npCurveConfig(1, 0, 1, 0));
    c.k.Style.FCurve.m_vecDirection = {0, 3, 4, 0};
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &c.k);
    t.m_nFrameLength = 1000;
    EXPECT_FLOAT_EQ(t.Style.FCurve.m_vecDir.y, 0.6f);
    npParticleUpdateTransformFVEC3(&t, 100);
    npParticleUpdateTransformFVEC3(&t, 100);   // speed 2 for half a unit of time
    EXPECT_FLOAT_EQ(t.m_vecFValue.y, 0.6f);
    EXPECT_FLOAT_EQ(t.m_vecFValue.z, 0.8f);
}

TEST(npParticleTransform, ColourKeepsItsW)
{
    const npPARTICLEKINEMATICS k = Velocity({10, 20, 30, 40}, {2, 2, 2, 2});
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC4(&t, &k);
    npParticleUpdateTransformFVEC4(&t, 100);
    npParticleUpdateTransformFVEC4(&t, 100);
    EXPECT_EQ(t.m_vecFValue.x, 11.0f);
    EXPECT_EQ(t.m_vecFValue.w, 40.0f);
}

TEST(npParticleTransform, SpreadDrawsOnlyForRangesInComponentOrder)
{
    npPARTICLEKINEMATICS k = {};
    k.Object.m_nType = NP_STYLE_FIXED;
    k.Style.Fixed.m_vecInitial = {1, 2, 3, 4};
    k.Style.Fixed.m_vecRange = {0, 10, 0, 0};
    srand(5);
    const float u = float(rand()) / 2147483648.0f;
    const int next = rand();
    srand(5);
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &k);
    EXPECT_EQ(t.m_vecFValue.x, 1.0f);
    EXPECT_FLOAT_EQ(t.m_vecFValue.y, 2.0f + (u - 0.5f) * 10.0f);
    EXPECT_EQ(rand(), next);   // one number drawn
    npParticleUpdateTransformFVEC3(&t, 100);
    EXPECT_FLOAT_EQ(t.m_vecFValue.y, 2.0f + (u - 0.5f) * 10.0f);   // fixed tracks never change
}

// u = rand() x 2^-31 lies in [0, 1): the generator's largest draws round up
// to 1 in float, and a spread then reaches its edge, a life range its end.
TEST(npParticleTransform, TheGeneratorsLargestDrawsStayBelowOne)
{
    constexpr unsigned kSeed = 22100322;   // its first draw is 2147483636 on this C library
    srand(kSeed);
    ASSERT_GE(rand(), 2147483584) << "the seed no longer draws near the largest value";
    srand(kSeed);
    EXPECT_LT(npParticleRandom(), 1.0f);
    npPARTICLEKINEMATICS k = {};
    k.Object.m_nType = NP_STYLE_FIXED;
    k.Style.Fixed.m_vecRange = {2, 0, 0, 0};
    srand(kSeed);
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &k);
    EXPECT_LT(t.m_vecFValue.x, 1.0f);   // (u - 0.5) x 2 below the edge
}

// A direction read from a file is any float: one too small or too large to
// square in float is still a direction, and the speed curve moves along it.
TEST(npParticleTransform, ASpeedCurvesDirectionOfAnyMagnitudeBecomesAUnitVector)
{
    struct Case {
        npFVECTOR direction;
        int       family;
        npFVECTOR unit;
    };
    const Case cases[] = {
        {{1e-30f, 0, 0, 0}, 2, {1, 0, 0, 0}},     {{0, -1e-30f, 0, 0}, 3, {0, -1, 0, 0}},
        {{0, 0, 3e-30f, 4e-30f}, 4, {0, 0, 0.6f, 0.8f}}, {{3e30f, 4e30f, 0, 0}, 2, {0.6f, 0.8f, 0, 0}},
        {{0, 3e38f, 0, 0}, 3, {0, 1, 0, 0}},      {{0, 0, 0, -3e38f}, 4, {0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " direction " << c.direction.x << ", "
                                        << c.direction.y << ", " << c.direction.z << ", " << c.direction.w);
        Curve curve({{2, 0, 0, 0}, {2, 0, 0, 0}}, {0, 1}, npCurveConfig(1, 0, 1, 0));
        curve.k.Style.FCurve.m_vecDirection = c.direction;
        npPARTICLETRANSFORM t = {};
        switch (c.family) {
        case 2: npParticleSetupTransformFVEC2(&t, &curve.k); break;
        case 3: npParticleSetupTransformFVEC3(&t, &curve.k); break;
        default: npParticleSetupTransformFVEC4(&t, &curve.k); break;
        }
        const npFVECTOR& d = t.Style.FCurve.m_vecDir;
        EXPECT_NEAR(d.x, c.unit.x, 1e-6);
        EXPECT_NEAR(d.y, c.unit.y, 1e-6);
        EXPECT_NEAR(d.z, c.unit.z, 1e-6);
        EXPECT_NEAR(d.w, c.unit.w, 1e-6);
    }
}

TEST(npParticleTransform, AVelocityTrackDrawsItsValueThenItsVelocityThenItsAcceleration)
{
    npPARTICLEKINEMATICS k = Velocity({1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0});
    k.Style.Velocity.m_vecRange = {10, 0, 0, 0};
    k.Style.Velocity.m_vecVelrange = {20, 0, 0, 0};
    k.Style.Velocity.m_vecAccrange = {40, 0, 0, 0};
    srand(7);
    float u[3];
    for (float& x : u) x = float(rand()) / 2147483648.0f;
    srand(7);
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &k);
    EXPECT_FLOAT_EQ(t.m_vecFValue.x, 1.0f + (u[0] - 0.5f) * 10.0f);
    EXPECT_FLOAT_EQ(t.Style.Velocity.m_vecVel.x, 2.0f + (u[1] - 0.5f) * 20.0f);
    EXPECT_FLOAT_EQ(t.Style.Velocity.m_vecAcc.x, 3.0f + (u[2] - 0.5f) * 40.0f);
}

// A step longer than a segment still moves the curve on by one key: the
// value runs on along the next segment until the last key is passed.
TEST(npParticleTransform, ACurveMovesOnByAtMostOneKeyAnUpdate)
{
    Curve c({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, {0, 100, 200, 300}, npCurveConfig(0, 0xFF, 1, 0));
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC3(&t, &c.k);
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        npParticleUpdateTransformFVEC3(&t, 300);
        seen.push_back(t.m_vecFValue.x);
    }
    // Local times 0, 300, 600, 900: segments 0-1, 1-2, 2-3, then past the last key.
    EXPECT_EQ(seen, (std::vector<float>{0, 3, 6, 3}));
}

TEST(npParticleTransform, TheInterpolatorsTakeOnlyTheirFamilysComponents)
{
    const npFVECTOR p = {0, 0, 0, 0}, q = {10, 20, 30, 40};
    using Interp = void (*)(npFVECTOR*, const npFVECTOR*, npS32, const npFVECTOR*, npS32, npS32);
    struct Case { Interp f; npS32 t0, t1, frame; npFVECTOR want; } cases[] = {
        {npParticleLinearFVEC3, 0, 900, 450, {5, 10, 15, -1}},
        {npParticleLinearFLOAT, 100, 200, 125, {2.5f, -1, -1, -1}},
        {npParticleLinearFVEC4, 0, 100, 50, {5, 10, 15, 20}},
        {npParticleLinearFVEC2, 300, 300, 300, {10, 20, -1, -1}},   // no length: the later key
        {npParticleConstFVEC2, 0, 500, 499, {0, 0, -1, -1}},
        {npParticleConstFVEC3, 0, 500, 500, {10, 20, 30, -1}},
        {npParticleConstFLOAT, 0, 500, 900, {10, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        npFVECTOR out = {-1, -1, -1, -1};
        c.f(&out, &p, c.t0, &q, c.t1, c.frame);
        EXPECT_FLOAT_EQ(out.x, c.want.x) << c.frame;
        EXPECT_FLOAT_EQ(out.y, c.want.y) << c.frame;
        EXPECT_FLOAT_EQ(out.z, c.want.z) << c.frame;
        EXPECT_FLOAT_EQ(out.w, c.want.w) << c.frame;
    }
}

// The styles' own functions step the value by the step they are given and
// leave the track's time to the track functions.
TEST(npParticleTransform, TheStylesOwnFunctionsStepWithoutCountingTime)
{
    const npPARTICLEKINEMATICS v = Velocity({0, 0, 0, 7}, {2, 4, 6, 8});
    npPARTICLETRANSFORM t = {};
    npParticleSetupTransformFVEC4(&t, &v);
    EXPECT_EQ(npParticleSetupVelocityTransformFVEC4(&t, &v), npU32(NP_OK));
    npParticleUpdateVelocityTransformFVEC4(&t, 100);
    EXPECT_FLOAT_EQ(t.m_vecFValue.x, 1.0f);
    EXPECT_FLOAT_EQ(t.m_vecFValue.z, 3.0f);
    EXPECT_FLOAT_EQ(t.m_vecFValue.w, 7.0f);   // a colour's w stays
    EXPECT_EQ(t.m_nLocalFrame, 0);
    npParticleUpdateFixedTransformFVEC4(&t, 100);
    EXPECT_FLOAT_EQ(t.m_vecFValue.x, 1.0f);

    Curve c({{0, 0, 0, 0}, {10, 0, 0, 0}}, {0, 1}, npCurveConfig(1, 1, 1, 0));
    npPARTICLETRANSFORM a = {};
    EXPECT_EQ(npParticleSetupFCurveTransformFLOAT(&a, &c.k), npU32(NP_OK));
    a.m_pKinematics = &c.k;
    a.m_nFrameLength = 1000;
    a.m_nLocalFrame = 450;
    npParticleUpdateFCurveTransformFLOAT(&a, 100);   // keys at 0 and 900
    EXPECT_FLOAT_EQ(a.m_vecFValue.x, 5.0f);
    EXPECT_EQ(a.m_nLocalFrame, 450);
}
