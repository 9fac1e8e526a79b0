// Motion records: frame mapping by play mode, key location and every
// interpolator family, the Bezier solver, triggers and channel evaluation.
#include "qnTestModels.h"

#include <limits>

namespace {

// One row of the play-mode table, always checked against the range 0 to 10. The mapped value is
// checked for refused frames too, because the mapping writes its output even when it returns 0.
struct FrameCase {
    const char* name;
    Uint32 mode;
    Float frame;
    Float mapped;
    Sint32 evaluated;
};

}  // namespace

TEST(qnMotion, FrameMappingByPlayMode)
{
    // Worked rows: loop 25 drops two lengths of 10 and gives 5, and mirror 12 runs back from the
    // end to 8. The loop is not symmetric: 10 wraps to 0, while -10 maps to 10. Once mode leaves
    // out the end frame, clamp keeps it. Exactly one play mode must be set, but the trigger bit
    // may be added to once mode and extends the end by the trigger time.
    const FrameCase cases[] = {
        {"loop inside", QNF_MOTIONTYPE_LOOP, 3, 3, 1},
        {"loop at end", QNF_MOTIONTYPE_LOOP, 10, 0, 1},
        {"loop 25", QNF_MOTIONTYPE_LOOP, 25, 5, 1},
        {"loop -3", QNF_MOTIONTYPE_LOOP, -3, 7, 1},
        {"loop -10", QNF_MOTIONTYPE_LOOP, -10, 10, 1},
        {"mirror 12", QNF_MOTIONTYPE_MIRROR, 12, 8, 1},
        {"mirror 20", QNF_MOTIONTYPE_MIRROR, 20, 0, 1},
        {"mirror -3", QNF_MOTIONTYPE_MIRROR, -3, 3, 1},
        {"mirror inside", QNF_MOTIONTYPE_MIRROR, 4, 4, 1},
        {"once inside", QNF_MOTIONTYPE_ONCE, 9.5f, 9.5f, 1},
        {"once at end", QNF_MOTIONTYPE_ONCE, 10, 10, 0},
        {"once before", QNF_MOTIONTYPE_ONCE, -1, -1, 0},
        {"clamp at end", QNF_MOTIONTYPE_CLAMP, 10, 10, 1},
        {"clamp after", QNF_MOTIONTYPE_CLAMP, 12, 10, 1},
        {"clamp before", QNF_MOTIONTYPE_CLAMP, -1, 0, 1},
        {"no play mode", 0, 5, 5, 0},
        {"two modes", QNF_MOTIONTYPE_LOOP | QNF_MOTIONTYPE_ONCE, 5, 5, 0},
        {"trigger in time", QNF_MOTIONTYPE_TRIGGER | QNF_MOTIONTYPE_ONCE, 10.5f, 10.5f, 1},
        {"trigger late", QNF_MOTIONTYPE_TRIGGER, 11, 11, 0},
    };
    // The trigger time is a global, so it is set here instead of relying on what another test
    // left. With 1.0 the trigger rows run up to, but not including, frame 11: 10.5 is evaluated
    // and 11 is refused.
    qngNodeUserMotionTriggerTime = 1.0f;
    for (const auto& c : cases) {
        // A start value that no row expects, so an output that was never written fails the
        // comparison.
        Float out = -999;
        EXPECT_EQ(qnCalcMotionFrame(&out, c.mode, 0, 10, c.frame), c.evaluated) << c.name;
        EXPECT_FLOAT_EQ(out, c.mapped) << c.name;
    }
}

namespace {

// Linear reads: frame 15 is halfway from 20 down to 0 and gives 10. Frame 30 holds the last value,
// but frame -5 continues the first segment backwards, 10 - 0.5 * 10 = 5.
const QNS_MOTION_KEY_TRANSLATION_X kF1[] = {{0, 10}, {10, 20}, {20, 0}};
// The single 32-bit axis blends the plain numbers, so frame 5 lies at 0 and frame 2.5 at 0x1000 -
// 0x2000 / 4 = 0x800.
const QNS_MOTION_KEY_ROTATION_X kA32[] = {{0, 0x1000}, {10, -0x1000}};
// Read as 16-bit turns, the two values are only 0x200 apart across the half turn, so the middle is
// 0x7F00 + 0x100 = 0x8000 and not 0.
const QNS_MOTION_KEY_ROTATION_X_A16 kA16[] = {{0, 0x7F00}, {10, -0x7F00}};
const QNS_MOTION_KEY_UINT32 kU1[] = {{0, 100}, {10, 200}};
// An on/off channel that is on from frame 5 up to 8. Frame 4.9 must still read 0; rounding it up
// to 5 would switch it on too early.
const QNS_MOTION_KEY_SINT32 kS1[] = {{0, 0}, {5, 1}, {8, 0}};
// Handles a third of the way along make the Bezier a straight line.
const QNS_MOTION_KEY_FLOAT_BEZIER kBez[] = {{0, 0, {{0, 0}, {10.0f / 3, 30.0f / 3}}},
                                            {10, 30, {{-10.0f / 3, -30.0f / 3}, {0, 0}}}};
// Slopes equal to the chord make the spline linear too.
const QNS_MOTION_KEY_FLOAT_SI_SPLINE kSpl[] = {{0, 0, {3, 3}}, {10, 30, {3, 3}}};
// Zero slopes at both ends give an ease in and out. It is symmetric, so the middle frame still
// gives exactly half the angle, 0x800.
const QNS_MOTION_KEY_ANGLE32_SI_SPLINE kSplA[] = {{0, 0, {0, 0}}, {10, 0x1000, {0, 0}}};

// Wrapping each interpolator behind one signature lets a single table cover float, signed and
// unsigned outputs. A double holds all 32-bit integers and floats exactly, so a tolerance of 0
// really demands an exact result.
struct InterpCase {
    const char* name;
    double (*eval)(Float frame);
    Float frame;
    double want;
    double tol;
};

double F1Linear(Float f) { Float v; qnInterpolateLinearF1(kF1, 3, f, &v); return v; }
double F1Const(Float f) { Float v; qnInterpolateConstantF1(kF1, 3, f, &v); return v; }
double A32Linear(Float f) { Angle32 v; qnInterpolateLinearA32_1(kA32, 2, f, &v); return v; }
// The cast keeps the half turn positive: as a signed 16-bit value 0x8000 would be -32768 and miss
// the expected 32768.
double A16Linear(Float f) { Angle16 v; qnInterpolateLinearA16_1(kA16, 2, f, &v); return Uint16(v); }
double U1Linear(Float f) { Uint32 v; qnInterpolateLinearU1(kU1, 2, f, &v); return v; }
double S1Const(Float f) { Sint32 v; qnInterpolateConstantS32_1(kS1, 3, f, &v); return v; }
double Bezier(Float f) { Float v; qnInterpolateBezierF1(kBez, 2, f, &v); return v; }
double Spline(Float f) { Float v; qnInterpolateSISplineF1(kSpl, 2, f, &v); return v; }
double SplineA(Float f) { Angle32 v; qnInterpolateSISplineA32_1(kSplA, 2, f, &v); return v; }

}  // namespace

TEST(qnMotion, InterpolatorsAcrossTheirSegments)
{
    const InterpCase cases[] = {
        {"linear on a key", F1Linear, 10, 20, 0},
        {"linear mid", F1Linear, 15, 10, 1e-5},
        {"linear past last", F1Linear, 30, 0, 0},
        {"linear before first extrapolates", F1Linear, -5, 5, 1e-5},
        {"constant holds", F1Const, 19.9f, 20, 0},
        {"constant before first", F1Const, -1, 10, 0},
        {"A32 single axis goes through 0", A32Linear, 5, 0, 0},
        {"A32 quarter", A32Linear, 2.5f, 0x800, 1},
        // the short way between 0x7F00 and -0x7F00 passes the half turn
        {"A16 short way", A16Linear, 5, 0x8000, 1},
        {"U1 mid", U1Linear, 5, 150, 0},
        {"hide switch on", S1Const, 6, 1, 0},
        {"hide switch searched on whole frames", S1Const, 4.9f, 0, 0},
        {"bezier straight line", Bezier, 2.5f, 7.5, 1e-3},
        {"bezier on key", Bezier, 0, 0, 1e-6},
        {"spline with chord slopes", Spline, 4, 12, 1e-4},
        {"spline angle ease", SplineA, 5, 0x800, 1},
        {"spline angle at end", SplineA, 10, 0x1000, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.eval(c.frame), c.want, c.tol) << c.name;
}

TEST(qnMotion, SixteenBitKeysSearchWholeFramesAndBlendWithTheFloat)
{
    // The key search drops the fraction, the blend keeps it. Frame 9.9 searches as 9, stays in the
    // segment 0-10 and blends to 990; a weight from the whole frame would give 900. Frame 10.5
    // searches as 10 and gives 1000 - 0.05 * 1000 = 950. The tolerance of 1 allows for integer
    // rounding.
    const QNS_MOTION_KEY_ROTATION_X_A16 k[] = {{0, 0}, {10, 1000}, {20, 0}};
    Angle16 v;
    qnInterpolateLinearA16_1(k, 3, 9.9f, &v);
    EXPECT_NEAR(v, 990, 1);  // segment 0-10 with weight 9.9
    qnInterpolateLinearA16_1(k, 3, 10.5f, &v);
    EXPECT_NEAR(v, 950, 1);
}

TEST(qnMotion, BezierSolverTakesTheLinearFirstStep)
{
    // The arguments are start frame, its outgoing handle, end frame, its incoming handle and the
    // wanted frame, with handles relative to their keys. Evenly spaced control points make the
    // frame curve 10t, so frame 4 is met at 0.4.
    EXPECT_FLOAT_EQ(qnSolveBezier(0, 10.0f / 3, 10, -10.0f / 3, 4), 0.4f);
    // an eased curve still meets its frame
    const Float t = qnSolveBezier(0, 8, 10, -8, 2);
    // Polynomial form of the frame curve with control points 0, 8, 2 and 10: A = 28, B = -42, C =
    // 24, which add up to 10 at t = 1. The linear guess t = 0.2 would land on frame 3.344, so
    // reaching frame 2 takes further steps.
    const Float A = -2.0f * (10 - 8 - 8) - (-16), B = 3.0f * (10 - 8 - 16), C = 24;
    EXPECT_NEAR(t * (t * (t * A + B) + C), 2.0f, 10.0f / 65536 * 4);
}

TEST(qnMotion, TriggerKeysLastForTheTriggerTime)
{
    // The key at 5 is active from 5 to 6 with both ends included. Past that the call returns false
    // and also clears the output to 0, so no old value is left behind.
    const QNS_MOTION_KEY_UINT32 k[] = {{5, 77}};
    qngNodeUserMotionTriggerTime = 1.0f;
    Uint32 v;
    EXPECT_TRUE(qnInterpolateTriggerU1(k, 1, 5.0f, &v));
    EXPECT_EQ(v, 77u);
    EXPECT_TRUE(qnInterpolateTriggerU1(k, 1, 6.0f, &v));
    EXPECT_EQ(v, 77u);
    EXPECT_FALSE(qnInterpolateTriggerU1(k, 1, 6.01f, &v));
    EXPECT_EQ(v, 0u);
}

TEST(qnMotion, SquadUsesTheQuadrangleOnlyOnInnerSegments)
{
    QNS_MOTION_KEY_QUATERNION k[4];
    // The uneven angle steps and the tilting axis matter: the curve through the neighbouring keys
    // must differ from a plain slerp for the inner-segment check to mean anything.
    const Angle32 ang[4] = {0, 0x1000, 0x3000, 0x3800};
    for (int i = 0; i < 4; ++i) {
        k[i].Frame = Float(10 * i);
        qnMakeRotateAxisQuaternion(&k[i].Value, 0.2f, 1, 0.1f * i, ang[i]);
    }
    QNS_QUATERNION sq, sl;
    // Frames 3 and 27 lie in segments that lack a neighbour key on one side. The results are
    // compared bit for bit, so both functions must follow the same arithmetic there.
    for (Float f : {3.0f, 27.0f}) {  // first and last segment: slerp
        qnInterpolateSquadQuat_4(k, 4, f, &sq);
        qnInterpolateSlerpQuat_4(k, 4, f, &sl);
        EXPECT_EQ(0, std::memcmp(&sq, &sl, sizeof(sq))) << f;
    }
    qnInterpolateSquadQuat_4(k, 4, 15, &sq);
    qnInterpolateSlerpQuat_4(k, 4, 15, &sl);
    EXPECT_NE(0, std::memcmp(&sq, &sl, sizeof(sq)));
    // both still pass through the keys
    qnInterpolateSquadQuat_4(k, 4, 10, &sq);
    EXPECT_NEAR(sq.y, k[1].Value.y, 1e-4);
}

TEST(qnMotion, EulerQuaternionMembersFollowTheRotationOrder)
{
    // With a single key nothing is blended, so the output is that key's conversion and can be
    // compared bit for bit. Three different angles make a wrong rotation order or swapped axes
    // show.
    const QNS_MOTION_KEY_ROTATION_XYZ k[] = {{0, {0x1000, 0x0800, 0x0400}}};
    QNS_QUATERNION q, want;
    qnInterpolateSlerpA32_3(k, 1, 0, &q, QNF_NODETYPE_ROTATE_ZXY);
    qnMakeRotateZXYQuaternion(&want, 0x1000, 0x0800, 0x0400);
    EXPECT_EQ(0, std::memcmp(&q, &want, sizeof(q)));
}

TEST(qnMotion, ChannelEvaluatorsWriteOnlyTheirAxis)
{
    TestMotion tm;
    // The single-axis key layout serves any axis; the channel flag, not the key type's name, picks
    // the member that is written. Frame 4 of 10 gives 0.4 * 5 = 2.
    tm.Add<QNS_MOTION_KEY_TRANSLATION_X>(0, QNF_SUBMOTION_TRANSLATION_Y, QNF_SMOTIPTYPE_LINEAR, {{0, 0}, {10, 5}});
    tm.Add<QNS_MOTION_KEY_ROTATION_X>(0, QNF_SUBMOTION_ROTATION_Z | QNF_SUBMOTION_ANGLE32, QNF_SMOTIPTYPE_CONSTANT,
                                      {{0, 0x4000}});
    tm.Add<QNS_MOTION_KEY_QUATERNION>(0, QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SLERP, {{0, {0, 0, 0, 1}}});
    tm.Add<QNS_MOTION_KEY_FLOAT3>(0, QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_BEZIER, {{0, {2, 2, 2}}});
    tm.Motion();
    // The sevens are markers: x and z must come back unchanged.
    QNS_VECTOR t = {7, 7, 7};
    EXPECT_EQ(qnCalcMotionTranslate(&tm.subs[0], 4, &t), 1);
    EXPECT_EQ(t.x, 7.0f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_EQ(t.z, 7.0f);
    QNS_ROTATE_A32 r = {1, 2, 3};
    QNS_QUATERNION q;
    // The result also tells which output the channel filled: 1 for the angles in r, 2 for the
    // quaternion in q.
    EXPECT_EQ(qnCalcMotionRotate(&tm.subs[1], 0, &r, &q, 0), 1);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.z, 0x4000);
    EXPECT_EQ(qnCalcMotionRotate(&tm.subs[2], 0, &r, &q, 0), 2);
    QNS_VECTOR s = {1, 1, 1};
    EXPECT_EQ(qnCalcMotionScale(&tm.subs[3], 0, &s), 0);  // no Bezier for three-axis channels
    EXPECT_EQ(s.x, 1.0f);
    // A channel without keys returns 0 instead of reading its key list.
    tm.subs[0].nKeyFrame = 0;
    EXPECT_EQ(qnCalcMotionTranslate(&tm.subs[0], 4, &t), 0);
}

TEST(qnMotion, UserDataNeedsAnInstalledCallback)
{
    TestMotion tm;
    tm.Add<QNS_MOTION_KEY_UINT32>(0, QNF_SUBMOTION_USER_UINT32, QNF_SMOTIPTYPE_TRIGGER, {{2, 9}});
    tm.Motion();
    QNS_NODEUSRMOT_CALLBACK_VAL val{};
    // A marker value: with no callback installed the call must return false and leave it alone.
    val.IValue = 1234;
    qnSetNodeUserMotionCallback(nullptr);
    EXPECT_FALSE(qnCalcMotionUserData(&val, &tm.subs[0], 2));
    EXPECT_EQ(val.IValue, 1234u);
    // An empty callback is enough, since the evaluation itself stores the value in val. The key at
    // 2 with trigger time 1 is active at 2.5 and over at 4.
    qnSetNodeUserMotionCallback([](QNS_NODEUSRMOT_CALLBACK_VAL*) {});
    qnSetNodeUserMotionTriggerTime(1.0f);
    EXPECT_TRUE(qnCalcMotionUserData(&val, &tm.subs[0], 2.5f));
    EXPECT_EQ(val.IValue, 9u);
    EXPECT_FALSE(qnCalcMotionUserData(&val, &tm.subs[0], 4));
    // The callback is global state, so it is removed again for the tests that run after this one.
    qnSetNodeUserMotionCallback(nullptr);
}

TEST(qnMotion, KeySizesOfTheNodeLayouts)
{
    // Sizes follow from the members: a float Bezier key is frame 4 + value 4 + two handles of 8 =
    // 24 bytes. The 16-bit layouts also shorten the frame to 2 bytes, so three angles take 8 and a
    // spline key takes 2 + 2 + two slopes of 4 = 12. A size of 0 means that the channel has no
    // such interpolation.
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_BEZIER), 24);
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_ROTATION_XYZ | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_SLERP), 8);
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_ROTATION_Y | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_SISPLINE), 12);
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_QUATERNION, QNF_SMOTIPTYPE_SQUAD), 20);
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_NODEHIDE, QNF_SMOTIPTYPE_CONSTANT), 8);
    EXPECT_EQ(qnGetNodeMotionKeySize(QNF_SUBMOTION_SCALING_XYZ, QNF_SMOTIPTYPE_BEZIER), 0);
}

// Numbers of a model file's motions at the ends of what the records hold:
// every interpolator gives a defined value (the sanitizer build checks the
// integer steps), and a finite frame on a finite range maps into it.
TEST(qnMotion, KeyNumbersAtTheEndsOfTheirRangesEvaluateToDefinedValues)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN(), inf = std::numeric_limits<Float>::infinity();
    // Besides NaN, infinity and the smallest denormal, the list holds values whose difference
    // overflows a float (3e38 and -3e38) and the nearest floats just outside the signed 32-bit
    // range, where a plain conversion to integer is undefined.
    const Float floats[] = {nan, -nan, inf, -inf, 3e38f, -3e38f, 1e-45f, -0.0f, 2147483648.0f, -2147483904.0f};
    // Each angle is paired below with its complement, so the two limits meet in one segment and
    // their difference does not fit 32 bits.
    const Angle32 angles[] = {INT32_MIN, INT32_MAX, 0};
    for (Float h : floats) {
        SCOPED_TRACE(h);
        for (Float at : {h, 5.0f, -h}) {
            // The extreme number is used once as a key value and once as a key frame. As a frame
            // it can be negative or NaN, so the keys may be out of order. The results are not
            // compared; the calls only have to complete without an undefined step.
            const QNS_MOTION_KEY_TRANSLATION_X f1v[] = {{0, h}, {10, 1}}, f1f[] = {{0, 0}, {h, 1}};
            Float f;
            qnInterpolateLinearF1(f1v, 2, at, &f);
            qnInterpolateLinearF1(f1f, 2, at, &f);
            qnInterpolateConstantF1(f1f, 2, at, &f);
            const QNS_MOTION_KEY_FLOAT_BEZIER bz[] = {{0, 0, {{h, h}, {h, h}}}, {h, h, {{h, 1}, {1, h}}}};
            qnInterpolateBezierF1(bz, 2, at, &f);
            const QNS_MOTION_KEY_FLOAT_SI_SPLINE sp[] = {{0, h, {h, h}}, {10, 1, {h, 1}}};
            qnInterpolateSISplineF1(sp, 2, at, &f);
            for (Angle32 a : angles) {
                const QNS_MOTION_KEY_ROTATION_X a32[] = {{0, a}, {h, Angle32(~a)}};
                Angle32 v;
                qnInterpolateLinearA32_1(a32, 2, at, &v);
                const QNS_MOTION_KEY_ROTATION_XYZ xyz[] = {{0, {a, Angle32(~a), a}}, {h, {a, a, Angle32(~a)}}};
                QNS_ROTATE_A32 r;
                QNS_QUATERNION q;
                qnInterpolateLinearA32_3(xyz, 2, at, &r);
                qnInterpolateSlerpA32_3(xyz, 2, at, &q, 0);
                qnInterpolateSquadA32_3(xyz, 2, at, &q, 0);
                const QNS_MOTION_KEY_ANGLE32_BEZIER ab[] = {{0, a, {{h, h}, {h, h}}}, {10, Angle32(~a), {{h, 1}, {1, h}}}};
                qnInterpolateBezierA32_1(ab, 2, at, &v);
                const QNS_MOTION_KEY_ANGLE32_SI_SPLINE as[] = {{0, a, {h, h}}, {10, Angle32(~a), {h, 1}}};
                qnInterpolateSISplineA32_1(as, 2, at, &v);
                const QNS_MOTION_KEY_UINT32 u1[] = {{0, Uint32(a)}, {h, UINT32_MAX}};
                Uint32 u;
                qnInterpolateLinearU1(u1, 2, at, &u);
            }
            // The key frames span the whole 16-bit range, a distance of 65535 that does not fit a
            // signed 16-bit number.
            const QNS_MOTION_KEY_ROTATION_X_A16 a16[] = {{INT16_MIN, INT16_MIN}, {INT16_MAX, INT16_MAX}};
            Angle16 v16;
            qnInterpolateLinearA16_1(a16, 2, at, &v16);
            const QNS_MOTION_KEY_ANGLE16_SI_SPLINE s16[] = {{INT16_MIN, 0, {h, h}}, {INT16_MAX, INT16_MAX, {h, 1}}};
            qnInterpolateSISplineA16_1(s16, 2, at, &v16);
        }
        // A finite frame on a finite range of the loop, mirror and clamp modes maps into it.
        for (Uint32 mode : {QNF_MOTIONTYPE_LOOP, QNF_MOTIONTYPE_MIRROR, QNF_MOTIONTYPE_CLAMP}) {
            Float mapped = 0;
            const Float ranges[2][2] = {{0, h}, {h, 10}};
            // Ranges with an extreme or NaN end are only run, not checked, because no sensible
            // result is defined for them.
            for (const auto& range : ranges) qnCalcMotionFrame(&mapped, mode, range[0], range[1], 5.0f);
            // Of the list above only the denormal and negative zero pass this filter and are
            // checked against the range. The upper bound is inclusive because loop mode may return
            // the end frame itself.
            if (!std::isfinite(h) || std::fabs(h) > 1e6f) continue;
            qnCalcMotionFrame(&mapped, mode, 0.0f, 10.0f, h);
            EXPECT_GE(mapped, 0.0f) << mode;
            EXPECT_LE(mapped, 10.0f) << mode;
        }
    }
}
