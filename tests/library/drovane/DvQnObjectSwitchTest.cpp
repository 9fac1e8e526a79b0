// The object draw switches and the draw statistics.
#include "DvModelTestSupport.h"
#include "DvQnObjectSwitch.h"
#include "DvQnObjectSwitchScope.h"

#include <gtest/gtest.h>

// The setters take a mask of bits to keep and a value to add: new = (old & keep) | add. The
// expected values start from those the scope sets, so the scope has to come first.
TEST(DvQnObjectSwitch, SettersAndOrAndTheFragmentLightCountsKeepTwoBitsEach)
{
    DvQnObjectSwitchScope scope;
    EXPECT_EQ(DvQnObjectGetDrawFlag(), 0xF0000u);
    EXPECT_EQ(DvQnObjectGetDrawType(), 0x307u);
    DvQnObjectSetDrawFlag(~QNF_DRAWOBJ(0), 0);
    EXPECT_EQ(DvQnObjectGetDrawFlag(), 0xF0000u);
    DvQnObjectSetDrawFlag(0, 0x123400000000ull);
    EXPECT_EQ(DvQnObjectGetDrawFlag(), 0x123400000000ull);
    // 0x307 without 0x200 is 0x107, and adding 0x10 gives 0x117.
    DvQnObjectSetDrawType(~0x200u, 0x10u);
    EXPECT_EQ(DvQnObjectGetDrawType(), 0x117u);

    struct Case {
        // Each count keeps its low two bits: 5 becomes 1, 6 becomes 2, -1 becomes 3 and 4 becomes
        // 0. In the flag the parallel count sits at bit 16 and the point count at bit 18, so 1 and
        // 2 give 0x10000 + 0x80000 = 0x90000.
        PxSint32 parallel, point, wantParallel, wantPoint;
        QNF_DRAWOBJ flag;
    } cases[] = {
        {3, 3, 3, 3, 0xF0000},
        {5, 6, 1, 2, 0x90000},
        {0, 0, 0, 0, 0},
        {-1, 4, 3, 0, 0x30000},
    };
    for (const Case& c : cases) {
        DvQnSetShaderFragmentLightNum(c.parallel, c.point);
        // No two-bit count can be -9, so an output left unwritten would fail.
        PxSint32 parallel = -9, point = -9;
        DvQnGetShaderFragmentLightNum(&parallel, &point);
        EXPECT_EQ(parallel, c.wantParallel) << c.parallel << " " << c.point;
        EXPECT_EQ(point, c.wantPoint) << c.parallel << " " << c.point;
        EXPECT_EQ(DvQnGetShaderFragmentLightFlag(), c.flag) << c.parallel << " " << c.point;
    }
}

// One draw's statistics are added num times; a null object or record adds
// nothing.
TEST(DvQnObjectSwitch, ADrawIsCountedOncePerCopy)
{
    DvQnObjectSwitchScope switches;
    DvModelManagerScope scope;
    DvModelImages img;
    DvModel* m = NewModel(img.figure);
    ASSERT_TRUE(m->CheckReady());
    // The counters are shared by the process, so they are cleared before the single draw that
    // serves as the measure.
    DvQnResetObjectMeasureParam();
    DvQnAddObjectMeasureParam(m->GetQnObject(), nullptr, DvQnObjectGetDrawType(), 1);
    QNS_OBJECT_MEASURE one;
    DvQnGetObjectMeasureParam(&one);
    ASSERT_EQ(one.nObj, 1);
    ASSERT_GT(one.nVtx, 0);

    DvQnResetObjectMeasureParam();
    // Had the null object been counted, its five copies would be added to the three below and nObj
    // would be 8.
    DvQnAddObjectMeasureParam(nullptr, nullptr, DvQnObjectGetDrawType(), 5);
    _AddObjectMeasureParam(nullptr);
    DvQnGetObjectMeasureParam(nullptr);
    DvQnAddObjectMeasureParam(m->GetQnObject(), nullptr, DvQnObjectGetDrawType(), 3);
    QNS_OBJECT_MEASURE three;
    DvQnGetObjectMeasureParam(&three);
    EXPECT_EQ(three.nObj, 3);
    EXPECT_EQ(three.nNode, 3 * one.nNode);
    EXPECT_EQ(three.nVtx, 3 * one.nVtx);
    EXPECT_EQ(DvQnGetObjectMeasureNvtx(), 3 * one.nVtx);
    EXPECT_EQ(three.nPrim, 3 * one.nPrim);
    DvQnResetObjectMeasureParam();
    EXPECT_EQ(DvQnGetObjectMeasureNvtx(), 0);
    // The model is released while the manager scope is still alive.
    DvModelManagerScope::Release(m);
}
