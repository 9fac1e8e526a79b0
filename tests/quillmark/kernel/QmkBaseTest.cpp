// Base object, log and print buffers, scalar conversions and value types.
#include "QmValueTypes.h"
#include "QmkBase.h"
#include "QmkRuntimeFixture.h"
#include "Prim/qnPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Pins down the small value-level behaviour of the kernel: tag layout, status bits, the
// 64-character limit on printed text, number conversion and colour packing. Each test builds its
// own objects and compares exact results, many of them bit patterns. The print test also installs
// a buffer with qnInitPrint and has to end with qnExitPrint.
TEST(QmkBase, TagReadsInOrderInMemoryAndComparesWithTheConstant)
{
    QmkBase base;
    EXPECT_EQ(base.GetTag(), QMK_TAG('B', 'A', 'S', 'E'));
    // The tag starts one pointer's size into the object, and its bytes must spell the word in
    // memory order.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&base) + sizeof(void*), "BASE", 4), 0);
    base.SetTag(QMK_TAG('Q', 'P', 'E', 'B'));
    EXPECT_EQ(base.GetTag(), QMK_TAG('Q', 'P', 'E', 'B'));
}

TEST(QmkBase, StatusBitsAreIndependent)
{
    QmkBase base;
    EXPECT_EQ(base.GetStatus(), 0u);
    base.SetBusy()->SetError()->SetReady()->SetRun()->SetFinish()->SetCancel();
    EXPECT_EQ(base.GetStatus(), 0x3Fu);
    base.ResetCancel();
    // Dropping from 0x3F to 0x1F places cancel at 0x20. Clearing busy and run then removes 0x09,
    // which leaves 0x16.
    EXPECT_EQ(base.GetStatus(), 0x1Fu);
    base.ResetBusy()->ResetRun();
    EXPECT_EQ(base.GetStatus(), 0x16u);
    EXPECT_NE(base.CheckError(), 0u);
    EXPECT_EQ(base.CheckRun(), 0u);
    base.ClearStatus();
    EXPECT_EQ(base.GetStatus(), 0u);
}

TEST(QmkBase, LogPrintCutsAt64CharactersAndAddsNoNewline)
{
    {
        // The inner block ends this capture before the next one starts.
        QmkStderr err;
        QmkLogPrint("value %d%%", 42);
        EXPECT_EQ(err.Text(), "value 42%");
    }
    QmkStderr err;
    const std::string longText(100, 'x');
    QmkLogPrint("%s", longText.c_str());
    EXPECT_EQ(err.Text(), std::string(64, 'x'));
}

TEST(QmkBase, ScalarConversionsTruncateTowardZero)
{
    EXPECT_EQ(QmkF32S32(-2.7f), -2);
    EXPECT_EQ(QmkF32S32(2.7f), 2);
    // Above INT32_MAX but exact as a float, so a conversion by way of a signed integer would show
    // up here.
    EXPECT_EQ(QmkF32U32(3000000000.0f), 3000000000u);
    EXPECT_EQ(QmkF32S32(1e20f), INT32_MAX);  // saturates instead of undefined
    EXPECT_EQ(QmkF32S32(-1e20f), INT32_MIN);
    EXPECT_EQ(QmkF32S32(std::nanf("")), 0);
    EXPECT_EQ(QmkS32F32(-3), -3.0f);
    EXPECT_EQ(QmkU32F32(7u), 7.0f);
}

TEST(QmValueTypes, VectorRotationAndColourArithmetic)
{
    QmVector v(1, 2, 3);
    EXPECT_EQ(v.w, 1.0f);
    v.Div(4);
    EXPECT_EQ(v.x, 0.25f);
    EXPECT_EQ(v.z, 0.75f);
    QmVector s = QmVector(1, 2, 3) + QmVector(10, 20, 30) * 2.0f;
    EXPECT_EQ(s.y, 42.0f);
    s = -s;
    EXPECT_EQ(s.z, -63.0f);
    // Init leaves w at 0, unlike the three-value constructor, which sets it to 1.
    v.Init();
    EXPECT_EQ(v.w, 0.0f);
    QmVector unit(3, 0, 4);
    unit.w = 7;
    // The length is taken from x, y and z alone: sqrt(9 + 16) = 5, so x becomes 3 / 5. w is
    // neither counted nor scaled.
    unit.Unit();
    EXPECT_FLOAT_EQ(unit.x, 0.6f);
    EXPECT_EQ(unit.w, 7.0f);

    QmRotation r = {10000, 0, 0, 0};
    r.Add(60000, 1, 2);
    EXPECT_EQ(r.x, 70000);  // no wrapping

    QmColorReal c;
    c.SetRGBA(1, 0.5f, 0, 1);
    // Red is the top byte and alpha the lowest. Channels are scaled by 255 and truncated: 0.5
    // gives 127.5, stored as 0x7F.
    EXPECT_EQ(c.GetColor(), 0xFF7F00FFu);
    c.SetRGBA(2.0f, 0, 0, 0);  // not clamped: wraps
    // 2.0 * 255 = 510 = 0x1FE, of which only the low byte 0xFE is kept.
    EXPECT_EQ(c.GetColor(), 0xFE000000u);
    c.SetColor(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.GetR(), 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.GetG(), 1.0f);
    EXPECT_EQ(c.GetB(), 0.0f);
    EXPECT_EQ(c.GetA(), 0.0f);
    c.SetA(0.5f);
    c.AddA(0.7f);
    // The Add calls clamp to 0..1, unlike SetRGBA: 0.5 + 0.7 stops at 1, and 0.5 - 2 below stops
    // at 0.
    EXPECT_EQ(c.GetA(), 1.0f);
    c.SetR(0.5f);
    c.AddR(-2);
    EXPECT_EQ(c.GetR(), 0.0f);
}

// A NaN step must not stick in the channel: later steps have to bring it back.
TEST(QmkBase, ColorAddOfNaNLeavesAChannelThatRecovers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QmColorReal c;
    c.SetRGBA(0.5f, 0.5f, 0.5f, 0.5f);
    c.AddR(nan);
    c.AddG(inf);
    c.AddB(-inf);
    c.AddA(nan);
    // NaN lands on the lower bound, while the infinities go to the bound on their own side.
    EXPECT_EQ(c.GetR(), 0.0f);
    EXPECT_EQ(c.GetG(), 1.0f);
    EXPECT_EQ(c.GetB(), 0.0f);
    EXPECT_EQ(c.GetA(), 0.0f);
    c.AddR(0.25f);
    c.AddA(2.0f);
    EXPECT_EQ(c.GetR(), 0.25f);
    EXPECT_EQ(c.GetA(), 1.0f);
}

TEST(QmkBase, PrintHandsItsTextToTheDebugPrintAsText)
{
    std::vector<QNS_PRINT_BUF> buf(128);
    const QNS_TEXINFO font = {};
    qnInitPrint(buf.data(), 128, &font);
    QmkPrint(0, 0, "%s", "50%d");  // printed, not interpreted
    // The count is in characters: the four of "50%d", percent sign included.
    EXPECT_EQ(qnGetPrintCount(), 4);
    QmkPrint(2, 1, "%s", std::string(100, 'x').c_str());  // 64 characters fit the buffer
    EXPECT_EQ(qnGetPrintCount(), 4 + 64);
    // A negative row adds nothing to the count.
    QmkPrint(0, -1, "hidden");
    EXPECT_EQ(qnGetPrintCount(), 4 + 64);
    // Ends printing while buf, whose address qnInitPrint was given, still exists.
    qnExitPrint();
}
