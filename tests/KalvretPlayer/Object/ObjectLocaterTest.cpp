// Object locater: rotation easing over frames, its restarts, and the world
// matrix (x mirrored by the scale, z negated last).
#include "Object/ObjectLocater.h"

#include <gtest/gtest.h>

#include <cmath>

using Kalvret::NativeData::ObjectLocater;

namespace {

constexpr float kPi = 3.14159265f;
const MUVECTOR kAxisY(0, 1, 0);

MUQUATER AboutY(float rad)
{
    MUQUATER q;
    MUQUATERRotationAxis(&q, kAxisY, rad);
    return q;
}

// Compares component by component, so q and -q fail here although they are the same rotation;
// callers must bring both to the same sign. A tolerance of 0 asks for exact equality.
void ExpectQuat(const MUQUATER& got, const MUQUATER& want, float tol = 1e-6f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
    EXPECT_NEAR(got.w, want.w, tol);
}

// A locater at the origin, unit scale, facing along the rotation q, after its first update.
ObjectLocater Seeded(const MUQUATER& q)
{
    ObjectLocater loc;
    loc.vPos_ = MUVECTOR(0, 0, 0);
    loc.vScale_ = MUVECTOR(1, 1, 1);
    loc.qRot_ = q;
    loc.UpdateMatrix();
    return loc;
}

// The expected value comes from the same slerp function, so these tests check the end points and
// the fraction t, not the interpolation formula.
MUQUATER Between(const MUQUATER& a, const MUQUATER& b, float t)
{
    MUQUATER q;
    MUQUATERSlerp(&q, a, b, t);
    return q;
}

}  // namespace

TEST(ObjectLocater, FirstUpdateShowsTheTargetWithoutEasing)
{
    const ObjectLocater loc = Seeded(AboutY(1.0f));
    EXPECT_TRUE(loc.IsInit_);
    // Eased from the target to itself: equal up to the rounding of the weights.
    ExpectQuat(loc.qRealRot_, AboutY(1.0f), 1e-7f);
    // Ten frames with easing on are the defaults, and the tests below that set neither count on
    // them.
    EXPECT_EQ(loc.GetRotIntrpFrame(), 10u);
    EXPECT_TRUE(loc.GetRotIntrpEnable());
}

TEST(ObjectLocater, NewTargetEasesOverTenUpdates)
{
    const MUQUATER from = AboutY(0), to = AboutY(kPi / 2);
    ObjectLocater loc = Seeded(from);
    loc.qRot_ = to;
    for (int frame = 1; frame <= 10; ++frame) {
        loc.UpdateMatrix();
        // The new target restarts the count, so the seeding update is not included: update 3 shows
        // 3/10 of the quarter turn, 27 degrees.
        ExpectQuat(loc.qRealRot_, Between(from, to, frame / 10.0f));
    }
    ExpectQuat(loc.qRealRot_, to);
    loc.UpdateMatrix();   // t stays at 1
    ExpectQuat(loc.qRealRot_, to);
    // The count goes on rising after the easing is done, 10 + 1 here, while the fraction is held
    // at 1.
    EXPECT_EQ(loc.IntrpFrameCount_, 11u);
}

TEST(ObjectLocater, ChangeHalfwayRestartsFromTheRotationOnScreen)
{
    const MUQUATER from = AboutY(0), to = AboutY(kPi / 2), back = AboutY(-kPi / 4);
    ObjectLocater loc = Seeded(from);
    loc.qRot_ = to;
    for (int i = 0; i < 5; ++i) loc.UpdateMatrix();
    // A copy, because the next updates overwrite qRealRot_. It stands at 45 degrees.
    const MUQUATER halfway = loc.qRealRot_;
    ExpectQuat(halfway, Between(from, to, 0.5f));
    loc.qRot_ = back;
    loc.UpdateMatrix();
    EXPECT_EQ(loc.IntrpFrameCount_, 1u);
    // From 45 to -45 degrees is a turn of 90, so the first tenth shows 36 degrees. Easing from the
    // old start instead would make the object jump.
    ExpectQuat(loc.qRealRot_, Between(halfway, back, 0.1f));
    // Nine more updates complete the ten of the restarted easing.
    for (int i = 0; i < 9; ++i) loc.UpdateMatrix();
    ExpectQuat(loc.qRealRot_, back);
}

// Four updates run before the target is nudged. If the nudge is ignored the next update counts 5;
// if it is taken as a new target the count restarts and reads 1. The cases move w and x by 5e-7,
// below the limit, and then each alone by 3e-6, above it and in either direction.
TEST(ObjectLocater, TargetChangesWithinOneMillionthDoNotRestart)
{
    const MUQUATER from = AboutY(0), to = AboutY(1.0f);
    struct Case {
        float dw, dx;
        bool  restarts;
    } cases[] = {{0.0f, 0.0f, false}, {5e-7f, -5e-7f, false}, {0.0f, 3e-6f, true}, {-3e-6f, 0.0f, true}};
    for (const Case& c : cases) {
        ObjectLocater loc = Seeded(from);
        loc.qRot_ = to;
        for (int i = 0; i < 4; ++i) loc.UpdateMatrix();
        loc.qRot_.w += c.dw;
        loc.qRot_.x += c.dx;
        loc.UpdateMatrix();
        EXPECT_EQ(loc.IntrpFrameCount_, c.restarts ? 1u : 5u) << c.dw << " " << c.dx;
    }
}

TEST(ObjectLocater, ZeroFramesShowEveryTargetAtOnce)
{
    ObjectLocater loc = Seeded(AboutY(0));
    // With zero frames there is no fraction to compute from the count, so one update has to land
    // on the target.
    loc.SetRotIntrpFrame(0);
    loc.qRot_ = AboutY(2.0f);
    loc.UpdateMatrix();
    ExpectQuat(loc.qRealRot_, AboutY(2.0f));
}

TEST(ObjectLocater, SetRotIntrpFrameRestartsTheCountWithoutATargetChange)
{
    const MUQUATER from = AboutY(0), to = AboutY(1.0f);
    ObjectLocater loc = Seeded(from);
    loc.qRot_ = to;
    for (int i = 0; i < 2; ++i) loc.UpdateMatrix();
    const MUQUATER onScreen = loc.qRealRot_;
    // Two of ten updates have turned the object by 0.2 of 1 radian. Setting 4 frames starts over
    // from there, so the next update covers a quarter of the remaining 0.8 and shows 0.4 radians.
    loc.SetRotIntrpFrame(4);
    EXPECT_EQ(loc.IntrpFrameCount_, 0u);
    loc.UpdateMatrix();
    EXPECT_EQ(loc.IntrpFrameCount_, 1u);
    ExpectQuat(loc.qRealRot_, Between(onScreen, to, 0.25f));
}

TEST(ObjectLocater, SetRotIntrpFrameSeedsSoTheNextUpdateEasesFromTheRotationOnScreen)
{
    // Turned with easing off, then easing from that rotation after SetRotIntrpFrame.
    ObjectLocater loc = Seeded(AboutY(0.5f));
    // With easing off the rotation on screen goes straight to 1.0, which becomes the starting
    // point of the easing below.
    loc.SetRotIntrpEnable(false);
    loc.qRot_ = AboutY(1.0f);
    loc.UpdateMatrix();
    loc.SetRotIntrpEnable(true);
    loc.qRot_ = AboutY(2.0f);
    // The target is set before this call, which stores both ends at once: 1.0 on screen and 2.0 as
    // the target. The next update then sees no change of target and does not restart, so two
    // frames give 1.5 and 2.0.
    loc.SetRotIntrpFrame(2);
    EXPECT_TRUE(loc.IsInit_);
    ExpectQuat(loc.qFromRot_, AboutY(1.0f), 0);
    ExpectQuat(loc.qToRot_, AboutY(2.0f), 0);
    loc.UpdateMatrix();
    ExpectQuat(loc.qRealRot_, AboutY(1.5f));
    loc.UpdateMatrix();
    ExpectQuat(loc.qRealRot_, AboutY(2.0f));
}

TEST(ObjectLocater, EasingOffFollowsTheTargetInTheSameUpdate)
{
    ObjectLocater loc = Seeded(AboutY(0));
    loc.SetRotIntrpEnable(false);
    loc.qRot_ = AboutY(1.5f);
    loc.UpdateMatrix();
    // Exact, since with easing off the target is copied and not interpolated.
    ExpectQuat(loc.qRealRot_, AboutY(1.5f), 0);
}

TEST(ObjectLocater, UnitPlacementMirrorsXAndNegatesZ)
{
    const ObjectLocater loc = Seeded(MUQUATER(0, 0, 0, 1));
    // The scale matrix already holds the x mirror at unit scale, while the z sign appears only in
    // the world matrix. Zeros that come out negative still compare equal to 0.0f.
    const float scale[4] = {-1, 1, 1, 1}, world[4] = {-1, 1, -1, 1};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ((*loc.GetScaleMatrix())(r, c), r == c ? scale[r] : 0.0f) << r << c;
            EXPECT_EQ((*loc.GetWorldMatrix())(r, c), r == c ? world[r] : 0.0f) << r << c;
        }
    }
}

TEST(ObjectLocater, WorldMatrixScalesTurnsMovesThenNegatesZ)
{
    // A quarter turn about y takes +x to -z (row vectors): (1, 0, 0) scaled by
    // (2, 1, 1) is (-2, 0, 0), turned (0, 0, 2), moved (1, 2, 5), flipped (1, 2, -5).
    ObjectLocater loc;
    loc.vPos_ = MUVECTOR(1, 2, 3);
    loc.vScale_ = MUVECTOR(2, 1, 1);
    loc.SetRotAxis(kAxisY, kPi / 2);
    loc.UpdateMatrix();
    const MUMATRIX& w = *loc.GetWorldMatrix();
    const float point[4] = {1, 0, 0, 1};
    const float want[3] = {1, 2, -5};
    for (int c = 0; c < 3; ++c) {
        float v = 0;
        // Row vector times matrix: the point's fourth component of 1 brings in row 3, which holds
        // the translation.
        for (int k = 0; k < 4; ++k) v += point[k] * w(k, c);
        EXPECT_NEAR(v, want[c], 1e-5f) << c;
    }
    // The position matrix keeps z as it was given, 3 and not -3, because the negation is applied
    // to the world matrix alone.
    EXPECT_EQ((*loc.GetPositionMatrix())(3, 2), 3.0f);
    EXPECT_NEAR((*loc.GetRotateMatrix())(0, 2), -1.0f, 1e-6f);
}

TEST(ObjectLocater, AddRotAxisTurnsAboutTheObjectsOwnAxis)
{
    ObjectLocater loc;
    loc.SetRotAxis(kAxisY, kPi / 2);
    loc.AddRotAxis(MUVECTOR(2, 0, 0), kPi / 2);   // axis normalised
    // Own x after a quarter turn about y: the product keeps the y turn on the left.
    const MUQUATER s = MUQUATER(0, std::sin(kPi / 4), 0, std::cos(kPi / 4));
    const MUQUATER x = MUQUATER(std::sin(kPi / 4), 0, 0, std::cos(kPi / 4));
    // Each product of a sine and a cosine of 45 degrees is 0.5, so this is (0.5, 0.5, -0.5, 0.5).
    // Multiplying in the other order would turn the sign of z, which is what tells the object's
    // own axis from the world's.
    ExpectQuat(loc.qRot_, MUQUATER(s.w * x.x, s.y * x.w, -s.y * x.x, s.w * x.w));
    // A turn by zero must leave a unit quaternion: four squares of 0.5 add up to 1.
    loc.AddRotAxis(kAxisY, 0.0f);
    EXPECT_NEAR(loc.qRot_.x * loc.qRot_.x + loc.qRot_.y * loc.qRot_.y + loc.qRot_.z * loc.qRot_.z +
                    loc.qRot_.w * loc.qRot_.w,
                1.0f, 1e-6f);
}

TEST(ObjectLocater, SetRotMatrixTakesBackTheRotationOfItsOwnMatrix)
{
    MUQUATER q;
    MUQUATERRotationAxis(&q, MUVECTOR(1, 2, -1), 0.7f);
    const ObjectLocater a = Seeded(q);
    ObjectLocater b;
    b.SetRotMatrix(*a.GetRotateMatrix());
    // A matrix gives its quaternion back only up to sign, as q and -q describe the same rotation.
    // The sign is matched through w before comparing.
    const float sign = b.qRot_.w * q.w < 0 ? -1.0f : 1.0f;
    ExpectQuat(MUQUATER(b.qRot_.x * sign, b.qRot_.y * sign, b.qRot_.z * sign, b.qRot_.w * sign), q, 1e-5f);
    // The second locater never ran UpdateMatrix, so SetRotMatrix itself must have stored the
    // rotation matrix.
    EXPECT_EQ((*b.GetRotateMatrix())(1, 2), (*a.GetRotateMatrix())(1, 2));
}
