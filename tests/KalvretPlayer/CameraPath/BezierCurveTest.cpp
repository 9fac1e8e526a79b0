// Cubic curves: the formulas' values, polyline lengths and the halving
// search by distance.
#include "BezierCurve.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

BezierCurve Straight() { return BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(1, 0, 0), MUVECTOR(2, 0, 0), MUVECTOR(3, 0, 0)); }

BezierCurve Bent() { return BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 4), MUVECTOR(4, 2, 4), MUVECTOR(4, 0, 8)); }

}  // namespace

TEST(BezierCurve, StraightCurveValues)
{
    const BezierCurve c = Straight();
    EXPECT_NEAR(c.GetLength(0, 1), 3.0f, 1e-4f);
    const MUVECTOR p = c.GetPos(0.5f);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, 0.0f);
    const MUVECTOR d = c.GetTangent(0.5f);
    EXPECT_EQ(d.x, 3.0f);
    EXPECT_EQ(c.GetLength(0.3f, 0.3f), 0.0f);
}

TEST(BezierCurve, FormulasMatchTheBernsteinForm)
{
    const BezierCurve c = Bent();
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        const float s = 1 - t;
        const float w[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
        const float dw[4] = {-3 * s * s, 3 * s * (1 - 3 * t), 3 * t * (2 - 3 * t), 3 * t * t};
        const MUVECTOR p = c.GetPos(t), d = c.GetTangent(t);
        float px = 0, py = 0, pz = 0, dx = 0, dy = 0, dz = 0;
        for (int k = 0; k < 4; ++k) {
            px += w[k] * c.Pt_[k].x;
            py += w[k] * c.Pt_[k].y;
            pz += w[k] * c.Pt_[k].z;
            dx += dw[k] * c.Pt_[k].x;
            dy += dw[k] * c.Pt_[k].y;
            dz += dw[k] * c.Pt_[k].z;
        }
        EXPECT_NEAR(p.x, px, 1e-5f) << t;
        EXPECT_NEAR(p.y, py, 1e-5f) << t;
        EXPECT_NEAR(p.z, pz, 1e-5f) << t;
        EXPECT_NEAR(d.x, dx, 1e-5f) << t;
        EXPECT_NEAR(d.y, dy, 1e-5f) << t;
        EXPECT_NEAR(d.z, dz, 1e-5f) << t;
    }
}

TEST(BezierCurve, LengthIsSymmetricAndAdditive)
{
    const BezierCurve c = Bent();
    EXPECT_EQ(c.GetLength(0.7f, 0.2f), c.GetLength(0.2f, 0.7f));
    EXPECT_NEAR(c.GetLength(0, 0.4f) + c.GetLength(0.4f, 1), c.GetLength(0, 1), 1e-3f);
    EXPECT_GT(c.GetLength(0, 1), 8.0f * 1.0f);   // longer than the chord
}

TEST(BezierCurve, DistanceSearchFindsTheParameter)
{
    const BezierCurve c = Bent();
    // The first piece measured is [0, 0.5]: its exact length returns 0.5 at once.
    EXPECT_EQ(c.GetTFromDist(c.GetLength(0, 0.5f), 0.0f), 0.5f);
    for (float t : {0.1f, 0.37f, 0.8f}) {
        const float got = c.GetTFromDist(c.GetLength(0, t), 0.0001f);
        EXPECT_NEAR(c.GetLength(0, got), c.GetLength(0, t), 2e-3f) << t;
    }
    const float end = c.GetTFromDist(c.GetLength(0, 1), 1e-10f);   // runs every round
    EXPECT_NEAR(end, 1.0f, 1e-3f);
}

namespace {

// The halving search as written, every piece measured afresh with GetLength.
float SearchAsWritten(const BezierCurve& c, float Dist, float Eps)
{
    float len = 0, start = 0, end = 0.5f, step = 0.25f;
    bool back = false;
    for (int rounds = 256;; --rounds) {
        const float piece = c.GetLength(start, end);
        start = end;
        len = back ? len - piece : len + piece;
        if (std::fabs(len - Dist) <= Eps) return end;
        if (Dist > len) {
            end = end + step;
            back = false;
        } else {
            end = end - step;
            back = true;
        }
        step = step / 2;
        if (rounds - 1 == -1) return end;
    }
}

}  // namespace

TEST(BezierCurve, DistanceSearchIsTheWrittenSearchToTheBit)
{
    // Every round of the search as written, against the search that stops
    // once its end no longer moves: the same parameter to the bit.
    const BezierCurve curves[] = {
        Bent(),
        BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 3.3333333f), MUVECTOR(0, 0, 6.6666667f), MUVECTOR(0, 0, 10)),
        BezierCurve(MUVECTOR(-1000, 3, 20000), MUVECTOR(500, -40, 20030), MUVECTOR(-7, 2, 19990), MUVECTOR(0.001f, 0, 20000.5f)),
    };
    for (const BezierCurve& c : curves) {
        const float total = c.GetLength(0, 1);
        for (int i = 0; i <= 40; ++i) {
            const float d = total * float(i) / 40.0f;
            for (float eps : {0.0001f, 1e-10f, 0.0f})
                EXPECT_EQ(c.GetTFromDist(d, eps), SearchAsWritten(c, d, eps)) << d << " " << eps;
        }
        EXPECT_EQ(c.GetTFromDist(-1.0f, 1e-10f), SearchAsWritten(c, -1.0f, 1e-10f));   // before the start
    }
}

#if PX_DEBUG
// The debug configuration stops at a parameter outside [0, 1] and at a
// distance past the curve's length, with the expressions as written.
TEST(BezierCurveDeathTest, OutOfRangeArgumentsStopAtTheAssertion)
{
    const BezierCurve c = Straight();
    EXPECT_DEATH((dup2(2, 1), c.GetPos(1.5f)), "ASSERT! \"\\(0\\.0f <= t\\) && \\(t <= 1\\.0f\\)\"");
    EXPECT_DEATH((dup2(2, 1), c.GetTangent(-0.25f)), "ASSERT! \"\\(0\\.0f <= t\\) && \\(t <= 1\\.0f\\)\"");
    EXPECT_DEATH((dup2(2, 1), c.GetTFromDist(3.5f, 0.0001f)), "ASSERT! \"Dist <= GetLength\\(0,1\\)\"");
}
#endif
