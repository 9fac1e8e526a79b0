// Gun calibration: raw readings through three calibration points to the
// 0..255 aim grid, with the 32-pixel margins of a 640 x 480 screen.
#include "mode/GunAdjust.h"

#include <gtest/gtest.h>

namespace {

class GunAdjust : public ::testing::Test {
protected:
    void SetUp() override { ConfigMgr_Init(640, 480); }   // margins 0.1 (x) and 2/15 (y)
    void TearDown() override { ConfigMgr_Finish(); }
};

TEST_F(GunAdjust, MapsEachAxisThroughItsThreePoints)
{
    const GunAdjustValueType cal = {{{1000, 1000}, {2000, 2000}, {3000, 3000}}};
    const struct {
        PxUint16 x, y;
        PxUint8 ox, oy;
        PxBool on;
    } cases[] = {
        {2000, 2000, 128, 128, PX_TRUE},   // the centre
        {1999, 2000, 128, 128, PX_TRUE},   // 1109 * 128 / 1100 = 129.05: held at 128
        {3000, 2000, 244, 128, PX_TRUE},   // 1000 * 128 / 1100 + 128
        {1000, 2000, 12, 128, PX_TRUE},    // (1000 - 890) * 128 / 1100
        {890, 2000, 0, 128, PX_TRUE},      // at the left limit
        {889, 2000, 0, 128, PX_FALSE},     // past it
        {3100, 2000, 255, 128, PX_TRUE},   // d 1100 = range: 255 still on screen
        {3101, 2000, 255, 128, PX_FALSE},
        {2000, 1000, 128, 17, PX_TRUE},    // y margin 2/15: range 1133.3, lim 848.9
        {2000, 3200, 128, 255, PX_FALSE},  // beyond 2000 + 1133.3
        {500, 3500, 0, 255, PX_FALSE},     // both axes off: both outputs written
    };
    for (const auto& c : cases) {
        PxUint8 ox = 77, oy = 77;
        EXPECT_EQ(GetAdjstGunPos(&ox, &oy, c.x, c.y, &cal, 0), c.on) << c.x << "," << c.y;
        EXPECT_EQ(ox, c.ox) << c.x << "," << c.y;
        EXPECT_EQ(oy, c.oy) << c.x << "," << c.y;
    }
}

TEST_F(GunAdjust, CoincidentOrReversedPointsAreOffScreen)
{
    const GunAdjustValueType same = {{{2000, 2000}, {2000, 2000}, {2000, 2000}}};
    const GunAdjustValueType reversed = {{{3000, 3000}, {2000, 2000}, {1000, 1000}}};
    PxUint8 ox = 0, oy = 0;
    EXPECT_EQ(GetAdjstGunPos(&ox, &oy, 2000, 2000, &same, 0), PX_FALSE);   // 0 / 0 on both axes
    EXPECT_EQ(ox, 255);
    EXPECT_EQ(oy, 255);
    EXPECT_EQ(GetAdjstGunPos(&ox, &oy, 1500, 2500, &reversed, 1), PX_FALSE);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 255);
}

TEST(GunAdjustNoScreen, NothingIsOnAScreenNotYetSized)
{
    const GunAdjustValueType cal = {{{1000, 1000}, {2000, 2000}, {3000, 3000}}};
    PxUint8 ox = 9, oy = 9;
    EXPECT_EQ(GetAdjstGunPos(&ox, &oy, 2000, 2000, &cal, 0), PX_FALSE);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
}

TEST(GunAdjustAccel, DeadZoneThenAFractionOfTheRest)
{
    const GunAccelAdjustValueType lim = {{800, 0}};   // x: dead zone 300; y: no range
    const struct {
        PxUint16 raw;
        PxFloat32 x;
    } cases[] = {{0x8000, 0.0f}, {0x8000 + 300, 0.0f}, {0x8000 - 550, 0.5f}, {0x8000 + 800, 1.0f}, {0xFFFF, 1.0f}};
    for (const auto& c : cases) {
        PxFloat32 x = -1, y = -1;
        GetAdjstGunAccel(&x, &y, c.raw, c.raw, &lim);
        EXPECT_FLOAT_EQ(x, c.x) << c.raw;
        EXPECT_EQ(y, 0.0f) << c.raw;
    }
}

}  // namespace
