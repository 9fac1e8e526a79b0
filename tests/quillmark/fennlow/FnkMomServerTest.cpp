// The module registry, its default, and the module helper library.
#include "FnkTestSupport.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

#include <cmath>

using namespace fnktest;

namespace {

// Checks the module registry, the process-wide default registry and the free helper functions for
// random numbers, waves, clamping, rotation and colour. The registry tests only compare the
// addresses of the two factories, which are not called, so both may return null. The fixture
// supplies the runtime whose allocation count shows that registry nodes are freed and that the
// spline hook keeps no memory. Tests of plain arithmetic helpers run without that fixture.
_fnkMomBase* MakeA(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*) { return nullptr; }
_fnkMomBase* MakeB(_fnkTrunkStatus*, _fnkBranchStatus*, _fnkLeafStatus*) { return nullptr; }
// The registry takes a function that returns the id, so each constant needs a function of its own.
template <QmUint32 K> QmUint32 Id() { return K; }

class FnkMomServerTest : public testing::Test {
protected:
    QmkRuntime runtime;
};

}  // namespace

TEST_F(FnkMomServerTest, IdsOfOneChainKeepRegistrationOrderAndDuplicatesAreRefused)
{
    // Counted before the registry exists, so the second count after the block shows whether its
    // destruction gave back every node.
    const QmSint32 before = QmkHeapGetAllocNumber();
    {
        FnkMomServer server;
        EXPECT_EQ(server.GetTag(), QMK_TAG('F', 'K', 'M', 'S'));
        EXPECT_TRUE(server.AttachMomentum(MakeA, Id<3>));
        EXPECT_TRUE(server.AttachMomentum(MakeB, Id<8>));
        EXPECT_TRUE(server.AttachMomentum(MakeA, Id<13>));
        // Refused because of the id alone: 8 already belongs to MakeB, although MakeA is a
        // different factory. The lookup below still finds MakeB.
        EXPECT_FALSE(server.AttachMomentum(MakeA, Id<8>));
        EXPECT_FALSE(server.AttachMomentum(nullptr, Id<4>));
        EXPECT_EQ(server._GetMomentumSetup(8), &MakeB);
        EXPECT_EQ(server._GetMomentumSetup(13), &MakeA);
        EXPECT_EQ(server._GetMomentumSetup(18), nullptr);
        // One node for each of the three accepted registrations; the two refused ones leave
        // nothing allocated.
        EXPECT_EQ(QmkHeapGetAllocNumber(), before + 3);
    }
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);  // the nodes are freed
}

TEST_F(FnkMomServerTest, OneDefaultAtATime)
{
    FnkMomServer a, b;
    EXPECT_TRUE(FnkSetDefaultMomentumServer(&a));
    // A second registry does not replace the current default; it must be erased first.
    EXPECT_FALSE(FnkSetDefaultMomentumServer(&b));
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), &a);
    FnkEraseDefaultMomentumServer();
    EXPECT_TRUE(FnkSetDefaultMomentumServer(&b));
    EXPECT_EQ(_fnkGetDefaultMomentumServer(), &b);
    // Both registries are locals, so the default has to be erased before they go out of scope, or
    // later tests would find a dangling pointer.
    FnkEraseDefaultMomentumServer();
}

TEST(FnkHelpers, TheRandomTableIsAPermutationWithItsFixedEntries)
{
    std::vector<int> seen(256, 0);
    // Counting each value over 256 indexes and finding every count at 1 proves that none is
    // missing or repeated.
    for (QmUint32 i = 0; i < 256; ++i) seen[size_t(_fnkGetEasyRndInteger(i))]++;
    EXPECT_EQ(seen, std::vector<int>(256, 1));
    const int first[] = {6, 128, 80, 27, 174, 56, 0, 132, 28, 150, 163, 182, 148, 23, 60, 73};
    for (QmUint32 i = 0; i < 16; ++i) EXPECT_EQ(_fnkGetEasyRndInteger(i), first[i]);
    EXPECT_EQ(_fnkGetEasyRndInteger(252), 194);
    EXPECT_EQ(_fnkGetEasyRndInteger(255), 32);
    // The index wraps: 256 reads entry 0 again.
    EXPECT_EQ(_fnkGetEasyRndInteger(256), 6);
    // The float form is the entry divided by 256: entry 1 is 128, hence 0.5.
    EXPECT_FLOAT_EQ(_fnkGetEasyRndFloat(1), 0.5f);
}

TEST(FnkHelpers, TheTwoAutomaticCursorsAdvanceIndependently)
{
    // Process-wide cursors that the modules move too: only steps are checked,
    // from wherever the cursors stand.
    auto indexOf = [](int v) {
        // The search has a single answer because no value occurs twice in the table.
        for (QmUint32 n = 0; n < 256; ++n)
            if (_fnkGetEasyRndInteger(n) == v) return int(n);
        return -1;
    };
    const int a = _fnkGetEasyRndIntegerAuto();
    ASSERT_GE(indexOf(a), 0);
    EXPECT_EQ(_fnkGetEasyRndIntegerAuto(), _fnkGetEasyRndInteger(QmUint32(indexOf(a) + 1)));
    const float f = _fnkGetEasyRndFloatAuto();
    // Multiplying by 256 undoes the division exactly, which gives back the table value to look up.
    const int fi = indexOf(int(f * 256.0f));
    ASSERT_GE(fi, 0);
    for (int i = 0; i < 10; ++i) _fnkGetEasyRndIntegerAuto();
    EXPECT_FLOAT_EQ(_fnkGetEasyRndFloatAuto(), _fnkGetEasyRndFloat(QmUint32(fi + 1))) << "untouched by the integer cursor";
    // One float was drawn at fi and one at fi + 1; 254 more reach fi + 255, so the next is fi +
    // 256, the same entry as fi.
    for (int i = 0; i < 254; ++i) _fnkGetEasyRndFloatAuto();
    EXPECT_FLOAT_EQ(_fnkGetEasyRndFloatAuto(), f) << "wrapped after 256 steps";
}

TEST(FnkHelpers, SineClampAndRotation)
{
    // Step 1 of a cycle of 4 is a quarter turn, 16384, whose sine is 1: 1 x 2 + 1 = 3.
    EXPECT_FLOAT_EQ(_fnkSinValue(4, 0, 2.0f, 1.0f, 1), QmkSin(16384) * 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(_fnkSinValue(4, 0, 2.0f, 1.0f, 1), 3.0f);
    EXPECT_FLOAT_EQ(_fnkSinValue(0, 16384, 1.0f, 0.0f, 5), 1.0f);  // no cycle: held at Start
    // Looping brings 12 back to 2 and -3 up to 7 in the range 0 to 10, while the on mode stops at
    // the nearer end. Unknown modes pass the value through.
    struct Clamp {
        float v, min, max;
        _FNK_CLAMP mode;
        float want;
    } const clamps[] = {
        {12, 0, 10, _FNK_CLAMP_LOOP, 2}, {-3, 0, 10, _FNK_CLAMP_LOOP, 7}, {5, 0, 10, _FNK_CLAMP_LOOP, 5},
        {12, 0, 10, _FNK_CLAMP_ON, 10},  {-3, 0, 10, _FNK_CLAMP_ON, 0},   {12, 0, 10, _FNK_CLAMP_NONE, 12},
        {12, 0, 10, _FNK_CLAMP(7), 12},
        // A range of one value loops onto that value rather than onto fmod's NaN.
        {12, 5, 5, _FNK_CLAMP_LOOP, 5},  {-3, 5, 5, _FNK_CLAMP_LOOP, 5},  {5, 5, 5, _FNK_CLAMP_LOOP, 5},
    };
    for (const Clamp& c : clamps) EXPECT_FLOAT_EQ(_fnkClampF32(c.v, c.min, c.max, c.mode), c.want) << c.v << " " << c.mode;
    // Non-zero start values show that x, y and z are written and that w is left alone.
    QmRotation r{9, 9, 9, 77};
    _fnkVectorToRotation(&r, 0, 0, 1);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.z, 0);
    EXPECT_EQ(r.w, 77);
    _fnkVectorToRotation(&r, 1, 0, 0);
    EXPECT_EQ(r.y, 16384);
    _fnkVectorToRotation(&r, 0, 1, 0);
    EXPECT_EQ(r.x, -16384);
    // The call before left x at -16384, so the zeros below must have been written by this one.
    _fnkVectorToRotation(&r, std::nanf(""), 0, 1);  // a NaN direction turns nothing
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    for (QmUint32 t : {0u, 3u, 7u, 100u}) EXPECT_EQ(_fnkConvertBlendType(t), 3u);
    for (QmUint32 t : {4u, 5u, 6u}) EXPECT_EQ(_fnkConvertBlendType(t), t);
    QmColorReal c{2.0f, -3.0f, 0.5f, -0.5f};
    _fnkColorRealClip(&c);
    EXPECT_EQ((std::vector<float>{c._r, c._g, c._b, c._a}), (std::vector<float>{1, -1, 0.5f, -0.5f}));
    // Works on the colour already clipped to -1 and 1: only the negative channels change, to 0.
    _fnkColorRealClipUnderZero(&c);
    EXPECT_EQ((std::vector<float>{c._r, c._g, c._b, c._a}), (std::vector<float>{1, 0, 0.5f, 0}));
}

TEST_F(FnkMomServerTest, TheSplineHookSamplesWithoutDrawingOrLeaking)
{
    QmkInterpolationKBSpline::Key keys[2];
    QmkInterpolationKBSpline::SetKey(keys[0], 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QmkInterpolationKBSpline::SetKey(keys[1], 10, 1, 2, 3, 0, 0, 0, 0, 0);
    QmkInterpolationKBSpline spline(keys, 2);
    // Taken after the spline is built, so only what the hook itself allocates can change the
    // count.
    const QmSint32 before = QmkHeapGetAllocNumber();
    _fnkDebugDrawKBSpline(&spline, 10.0f, nullptr, 8, 0xFFFFFFFF);
    _fnkDebugDrawKBSpline(&spline, 10.0f, nullptr, 1, 0);
    // A null spline has to be accepted and leave the count unchanged.
    _fnkDebugDrawKBSpline(nullptr, 10.0f, nullptr, 8, 0);
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);
}
