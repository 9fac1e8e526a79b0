// Closed-form interpolators, Bezier steppers and the KB spline.
#include "QmkInterpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

typedef QmkInterpolationKBSpline::Key Key;

Key MakeKey(QmFloat32 frame, QmFloat32 x, QmFloat32 easeto = 0, QmFloat32 easefrom = 0, QmFloat32 y = 0)
{
    Key k;
    QmkInterpolationKBSpline::SetKey(k, frame, x, y, 0, 0, 0, 0, easeto, easefrom);
    return k;
}

QmFloat32 X(const QmkInterpolationKBSpline& s, QmFloat32 t)
{
    QmVector v(9, 9, 9);
    s.GetPosition(v, t);
    return v.x;
}

// Opens the loop switch the runtime never sets.
class LoopingSpline : public QmkInterpolationKBSpline {
public:
    LoopingSpline(const Key* k, QmUint32 n)
    {
        trackLOOP = 1;
        Create(k, n);
    }
    const Key& At(int i) const { return keys[i]; }
};

}  // namespace

TEST(QmkInterpolation, ClosedFormsHitTheirControlValues)
{
    const QmFloat32 p3[3] = {2, -4, 10};
    const QmFloat32 p4[4] = {1, 5, -3, 8};
    EXPECT_FLOAT_EQ(QmkInterpolationBezier3(p3, 0), 2);
    EXPECT_FLOAT_EQ(QmkInterpolationBezier3(p3, 1), 10);
    EXPECT_FLOAT_EQ(QmkInterpolationBezier3(p3, 0.5f), 0.25f * 2 + 0.5f * -4 + 0.25f * 10);
    EXPECT_FLOAT_EQ(QmkInterpolationBezier4(p4, 0), 1);
    EXPECT_FLOAT_EQ(QmkInterpolationBezier4(p4, 1), 8);
    for (int t = 0; t <= 2; ++t) EXPECT_FLOAT_EQ(QmkInterpolationNeville3(p3, QmFloat32(t)), p3[t]) << t;
    const QmFloat32 h[4] = {0, 1, 0, 0};
    EXPECT_FLOAT_EQ(QmkInterpolationHermite(h, 0.5f), 0.5f);
    const QmFloat32 slope[4] = {0, 0, 1, 0};  // start tangent only
    EXPECT_FLOAT_EQ(QmkInterpolationHermite(slope, 0.5f), 0.125f);
}

TEST(QmkInterpolation, ForwardDifferencesFollowTheQuadraticBezier)
{
    const QmFloat32 p[3] = {3, -7, 12};
    QmkInterpolationBezierAD3 step(p, 0, 0.25f);
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(step.Next(), QmkInterpolationBezier3(p, 0.25f * i), 1e-4f) << i;

    const QmVector pts[3] = {QmVector(0, 1, 2), QmVector(4, -2, 6), QmVector(-1, 3, 5)};
    QmkInterpolationBezierAD3Point walk(pts, 0.1f, 0.2f);
    for (int i = 0; i < 5; ++i) {
        const QmFloat32 t = 0.1f + 0.2f * i;
        const QmVector v = walk.Next();
        const QmFloat32 xs[3] = {0, 4, -1}, ys[3] = {1, -2, 3}, zs[3] = {2, 6, 5};
        EXPECT_NEAR(v.x, QmkInterpolationBezier3(xs, t), 1e-4f) << i;
        EXPECT_NEAR(v.y, QmkInterpolationBezier3(ys, t), 1e-4f) << i;
        EXPECT_NEAR(v.z, QmkInterpolationBezier3(zs, t), 1e-4f) << i;
    }
}

TEST(QmkInterpolationKBSpline, TwoKeysAndTimeClamping)
{
    const Key keys[2] = {MakeKey(0, 0), MakeKey(10, 10)};
    QmkInterpolationKBSpline s(keys, 2);
    EXPECT_EQ(s.GetState(), 1u);
    EXPECT_EQ(s.GetTag(), QMK_TAG('P', 'X', 'I', 'K'));
    EXPECT_FLOAT_EQ(X(s, 5), 5);
    EXPECT_FLOAT_EQ(X(s, -3), 0);
    // At the last frame: the position at last frame - 0.0001, not the key.
    const QmFloat32 atEnd = X(s, 10);
    EXPECT_LT(atEnd, 10.0f);
    EXPECT_NEAR(atEnd, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(X(s, 1000), atEnd);
}

TEST(QmkInterpolationKBSpline, EasesAreScaledWhenTheySumPastOne)
{
    // Eases 0.8 and 0.8 become 0.5 and 0.5: the middle is still the middle,
    // and a quarter of the way is slower than without eases.
    const Key eased[2] = {MakeKey(0, 0, 0, 0.8f), MakeKey(10, 10, 0.8f, 0)};
    const Key plain[2] = {MakeKey(0, 0), MakeKey(10, 10)};
    QmkInterpolationKBSpline e(eased, 2), p(plain, 2);
    EXPECT_NEAR(X(e, 5), 5.0f, 1e-4f);
    EXPECT_LT(X(e, 2.5f), X(p, 2.5f));
}

TEST(QmkInterpolationKBSpline, InnerKeysAreHitAndAnEaseWithoutEaseToStaysFinite)
{
    const Key keys[4] = {MakeKey(0, 0, 0, 0, 1), MakeKey(10, 10, 0, 0.5f, 3), MakeKey(20, 0, 0, 0, 5),
                         MakeKey(30, 10, 0, 0, 7)};
    QmkInterpolationKBSpline s(keys, 4);
    QmVector v;
    s.GetPosition(v, 10);
    EXPECT_NEAR(v.x, 10, 1e-4f);
    EXPECT_NEAR(v.y, 3, 1e-4f);
    s.GetPosition(v, 20);  // ease-from 0.5 into a key without ease-to
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 5, 1e-4f);
}

TEST(QmkInterpolationKBSpline, OneKeyNoKeysAndALoop)
{
    const Key one[1] = {MakeKey(4, 3)};
    QmkInterpolationKBSpline single(one, 1);
    for (QmFloat32 t : {-1.0f, 0.0f, 4.0f, 100.0f}) EXPECT_EQ(X(single, t), 3.0f) << t;

    QmkInterpolationKBSpline empty;
    QmFloat32 x = 1, y = 1, z = 1;
    empty.GetPosition(x, y, z, 5);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    QmkInterpolationKBSpline none(nullptr, 0);
    EXPECT_EQ(none.GetState(), 1u);
    EXPECT_EQ(X(none, 2), 0.0f);

    const Key ring[4] = {MakeKey(0, 0), MakeKey(10, 10), MakeKey(20, 0), MakeKey(30, 10)};
    LoopingSpline loop(ring, 4);
    EXPECT_NEAR(X(loop, 10), 10.0f, 1e-4f);
    EXPECT_NEAR(X(loop, 20), 0.0f, 1e-4f);
}

// In a loop the first key's neighbour before it is the last key but one, and
// the last key's neighbour after it is key 1: each span is counted across the
// lap (frames 10 → 0 + 30 and 30 → 4 + 30), which keeps the tangents' weights
// between 0 and 1.
TEST(QmkInterpolationKBSpline, LoopTangentsCountTheirSpansAcrossTheLap)
{
    const Key ring[4] = {MakeKey(0, 0), MakeKey(4, 10), MakeKey(10, 0), MakeKey(30, 10)};
    LoopingSpline loop(ring, 4);
    // Key 0: in 0 - 0, out 10 - 0, frames 10, 30, 34.
    EXPECT_NEAR(loop.At(0).ds.x, 10.0f * 20 / 24, 1e-4f);
    EXPECT_NEAR(loop.At(0).dd.x, 10.0f * 4 / 24, 1e-4f);
    // Key 3: in 10 - 0, out 10 - 10, frames 10, 30, 34.
    EXPECT_NEAR(loop.At(3).ds.x, 10.0f * 20 / 24, 1e-4f);
    EXPECT_NEAR(loop.At(3).dd.x, 10.0f * 4 / 24, 1e-4f);
}

// Keys of effect data are cumulative durations: a duration of 0 puts keys on
// one frame, where a tangent's span (and an end's span) is 0.
TEST(QmkInterpolationKBSpline, KeysOnOneFrameKeepTheCurveFinite)
{
    const struct {
        const char* what;
        std::vector<Key> keys;
        bool loop;
    } cases[] = {
        {"inner keys on one frame", {MakeKey(0, 0), MakeKey(10, 10), MakeKey(10, 20), MakeKey(10, 30), MakeKey(20, 0)}, false},
        {"first three on one frame", {MakeKey(0, 0), MakeKey(0, 5), MakeKey(0, 10), MakeKey(10, 0)}, false},
        {"last three on one frame", {MakeKey(0, 0), MakeKey(10, 5), MakeKey(10, 10), MakeKey(10, 0)}, false},
        {"a loop of keys on one frame", {MakeKey(0, 0), MakeKey(0, 5), MakeKey(0, 10), MakeKey(10, 0)}, true},
    };
    const auto finite = [](const QmkInterpolationKBSpline& s, const char* what) {
        for (QmFloat32 t : {0.0f, 2.5f, 5.0f, 10.0f, 15.0f, 19.0f}) {
            QmVector v;
            v.Init();
            s.GetPosition(v, t);
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << what << " at " << t;
        }
    };
    for (const auto& c : cases) {
        if (c.loop) finite(LoopingSpline(c.keys.data(), QmUint32(c.keys.size())), c.what);
        else finite(QmkInterpolationKBSpline(c.keys.data(), QmUint32(c.keys.size())), c.what);
    }
}

// Tension, continuity and bias shape the inner key's two tangents over
// unequal spans, and the open ends take the three-key end rule; the values
// between the keys follow from those four tangents.
TEST(QmkInterpolationKBSpline, TangentsOfTheInnerKeyAndTheOpenEnds)
{
    Key keys[3];
    QmkInterpolationKBSpline::SetKey(keys[0], 0, 0, 1, 2, 0.1f, 0, 0, 0, 0);
    QmkInterpolationKBSpline::SetKey(keys[1], 4, 6, -3, 0.5f, 0.2f, 0.3f, -0.4f, 0, 0);
    QmkInterpolationKBSpline::SetKey(keys[2], 10, 2, 5, -1, -0.25f, 0, 0, 0, 0);
    QmkInterpolationKBSpline s(keys, 3);
    const struct {
        QmFloat32 time, x, y, z;
    } cases[] = {
        {1.0f, 2.097338f, -0.678825f, 1.607197f},
        {3.0f, 5.639513f, -3.241475f, 0.815966f},
        {6.0f, 5.628119f, -1.590281f, 0.048378f},
        {8.5f, 3.802256f, 1.957763f, -0.587720f},
    };
    for (const auto& c : cases) {
        QmVector v;
        s.GetPosition(v, c.time);
        EXPECT_NEAR(v.x, c.x, 2e-4f) << c.time;
        EXPECT_NEAR(v.y, c.y, 2e-4f) << c.time;
        EXPECT_NEAR(v.z, c.z, 2e-4f) << c.time;
    }
}
