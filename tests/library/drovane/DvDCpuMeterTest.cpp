// The CPU meter on a render system without a window and a fake clock: the
// rectangles each check point queues in the meter's environment.
#include "DvDCpuMeter.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvQmkSortManager.h"
#include "DvSystemRunning.h"
#include "Prim/qnPrimitive.h"
#include "PxTimer.h"
#include "QmkSystem.h"
#include "ZtTestSupport.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
struct Box {
    float sx, sy, ex, ey;
    PxUint32 rgba;
    bool operator==(const Box& o) const { return sx == o.sx && sy == o.sy && ex == o.ex && ey == o.ey && rgba == o.rgba; }
};
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.sx << "," << b.sy << ")-(" << b.ex << "," << b.ey << ") " << std::hex << b.rgba << std::dec;
}

class DvDCpuMeterTest : public ZtReportFixture {
protected:
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        previous_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        PxTimerInitialize(nullptr);
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
    }
    void TearDown() override
    {
        DvDCpuMeterFinish();
        QmkExitQuillmarkSystem();
        PxClockSetSource(previous_);
        ZtReportFixture::TearDown();
    }
    // Every rectangle queued in the meter so far, as its corner extremes.
    std::vector<Box> Boxes()
    {
        std::vector<Box> out;
        _dvDCpuMeter* m = _dvDCpuMeterGet();
        for (PxSint32 i = 0; m && i < m->GetEntryNum(); ++i) {
            const auto* w = static_cast<const DvPrimitiveEntryWork*>(m->_getEntry(i)->_getDrawBuffer());
            const auto* v = static_cast<const QNS_PRIM3D_PC*>(w->_dv_top->_dv_vertices);
            Box b{v[0].Pos.x, v[0].Pos.y, v[0].Pos.x, v[0].Pos.y, v[0].Col.rgba};
            for (int k = 1; k < 4; ++k) {
                b.sx = std::min(b.sx, v[k].Pos.x), b.ex = std::max(b.ex, v[k].Pos.x);
                b.sy = std::min(b.sy, v[k].Pos.y), b.ey = std::max(b.ey, v[k].Pos.y);
            }
            out.push_back(b);
        }
        return out;
    }

    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
    DvSystemRunning system_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
};
}  // namespace

TEST_F(DvDCpuMeterTest, HalfAGameFrameDrawsA120PixelSegmentInTheFirstColumn)
{
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UL1));   // top left: (32, 24), runs down
    DvDCpuMeterBeginFrame();
    clock_.Advance(8333);   // half of a 60 Hz frame
    const PxUint32 p = DvDCpuMeterCheckFrame(0xFF00FF00u);
    EXPECT_EQ(p, 239u);     // 8333 us at 480 pixels a frame
    const std::vector<Box> b = Boxes();
    ASSERT_EQ(b.size(), 1u);
    // RGBA8888: the packed colour turned left by a byte.
    EXPECT_EQ(b[0], (Box{32, 24, 38, 24 + 119.5f, 0x00FF00FFu}));
}

TEST_F(DvDCpuMeterTest, AnOverrunWrapsIntoFurtherColumns)
{
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UL1));
    DvDCpuMeterBeginFrame();
    clock_.Advance(16666 * 2 + 8334);   // two and a half game frames
    const PxUint32 p = DvDCpuMeterCheckFrame(0xFFFFFFFFu);
    EXPECT_EQ(p / 480, 2u);
    const std::vector<Box> b = Boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0], (Box{32, 24, 38, 24 + 240, 0xFFFFFFFFu}));   // column 0 to its end
    EXPECT_EQ(b[1], (Box{38, 24, 44, 24 + 240, 0xFFFFFFFFu}));   // column 1 whole
    EXPECT_EQ(b[2].sx, 44);                                      // the start of column 2
    EXPECT_EQ(b[2].ex, 50);
    EXPECT_NEAR(b[2].ey - b[2].sy, 120.0f, 1.0f);
    EXPECT_EQ(_dvDCpuMeterGet()->_dv_dcpu_vsync_max, 2);

    // Three frames more, drawn while another environment is current: the rest
    // of column 2, columns 3 and 4 as one rectangle, the start of column 5;
    // the other environment is current again afterwards.
    DvEnv other(4);
    DvEnvSet(&other);
    clock_.Advance(16666 * 3);
    EXPECT_EQ(DvDCpuMeterCheckFrame(0xFF0000FFu) / 480, 5u);
    EXPECT_EQ(DvEnvGet(), &other);
    EXPECT_EQ(other.GetEntryNum(), 0);
    const std::vector<Box> more = Boxes();
    ASSERT_EQ(more.size(), 6u);
    EXPECT_EQ(more[3].sx, 44);
    EXPECT_EQ(more[3].ey, 24 + 240);
    EXPECT_NEAR(more[3].sy - 24, 120.0f, 1.0f);
    EXPECT_EQ(more[4], (Box{50, 24, 62, 24 + 240, 0x0000FFFFu}));
    EXPECT_EQ(more[5].sx, 62);
    EXPECT_EQ(more[5].ex, 68);
    EXPECT_EQ(_dvDCpuMeterGet()->_dv_dcpu_vsync_max, 5);
    DvEnvSet(nullptr);
}

TEST_F(DvDCpuMeterTest, RowsRunAlongXAndTheNegativeFlagReversesThem)
{
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UR2));   // 0x69: top, right, rows, negative
    DvDCpuMeterBeginFrame();
    clock_.Advance(8333);
    DvDCpuMeterCheckFrame(0xFF0000FFu);
    const std::vector<Box> b = Boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], (Box{608 - 119.5f, 24, 608, 30, 0x0000FFFFu}));
}

TEST_F(DvDCpuMeterTest, OneMeterOnlyAndADisabledMeterDrawsNothing)
{
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_DR1));
    _dvDCpuMeter* first = _dvDCpuMeterGet();
    EXPECT_FALSE(DvDCpuMeterInit(DV_DCPU_POSITION_UL1));
    EXPECT_EQ(_dvDCpuMeterGet(), first);
    DvDCpuMeterDisable();
    clock_.Advance(5000);
    EXPECT_EQ(DvDCpuMeterCheckFrame(0xFFFFFFFFu), 0u);
    EXPECT_EQ(DvDCpuMeterGetCount(), 0u);
    EXPECT_TRUE(Boxes().empty());
    DvDCpuMeterEnable();
    EXPECT_GT(DvDCpuMeterGetCount(), 0u);
}

TEST_F(DvDCpuMeterTest, PlacementFollowsTheTable)
{
    struct Case { PxSint32 pos; PxSint32 sx, sy; } cases[] = {
        {DV_DCPU_POSITION_UL1, 32, 24},  {DV_DCPU_POSITION_UM, 320, 24}, {DV_DCPU_POSITION_UR1, 608, 24},
        {DV_DCPU_POSITION_ML, 32, 240},  {DV_DCPU_POSITION_MR, 608, 240}, {DV_DCPU_POSITION_DL1, 32, 432},
        {DV_DCPU_POSITION_DM, 320, 432}, {99, 32, 24},
    };
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UL1));
    for (const Case& c : cases) {
        DvDCpuMeterSetPosition(c.pos);
        EXPECT_EQ(_dvDCpuMeterGet()->_dv_dcpu_sx, c.sx) << c.pos;
        EXPECT_EQ(_dvDCpuMeterGet()->_dv_dcpu_sy, c.sy) << c.pos;
    }
}

TEST_F(DvDCpuMeterTest, FrameEndAddsTheRenderBarAndARedSegment)
{
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_UL1));
    DvDCpuMeterBeginFrame();
    clock_.Advance(4000);
    DvDCpuMeterCheckFrame(0xFF00FF00u);
    clock_.Advance(4000);
    DvDCpuMeterEndFrame();
    const std::vector<Box> b = Boxes();
    ASSERT_EQ(b.size(), 3u);
    // The published render time reads zero: a bar without length.
    EXPECT_EQ(b[1], (Box{20, 24, 32, 24, 0xFF0000FFu}));
    EXPECT_EQ(b[2].rgba, 0xFF0000FFu);
    EXPECT_EQ(b[2].sy, b[0].ey);
    EXPECT_EQ(_dvDCpuMeterGet()->_dv_dcpu_reset_hcount, PxSint32(_dvDCpuMeterGet()->_dv_dcpu_old_hcount));
}
