// The math layer's debug text over the low-level printer: cells, colour,
// truncation, the on/off switch and the buffers. The low-level queue is read
// back from its vertex buffer (no GL context: nothing is drawn).
#include "Prim/qnPrint.h"
#include "ZtPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ZtPrintTest : public ::testing::Test {
protected:
    static constexpr ZtSint32 kChars = 64;

    void SetUp() override
    {
        ZtSetPrintColor(0xFFFFFFFFu);
        ZtSetPrintSize(12);
        Start(line_, sizeof line_);
    }
    void TearDown() override { ZtFinishPrint(); }

    void Start(char* line, ZtSint32 lineSize)
    {
        _ZtPrintSetBuffer(vtx_.data(), line, ZtSint32(vtx_.size() * sizeof(QNS_PRINT_BUF)), lineSize, kChars);
    }
    // The cell of queued character i: the library starts with 16-pixel cells.
    std::pair<int, int> Cell(int i) const
    {
        return {int(vtx_[size_t(i)].vtx[0].v[0]) / 16, int(vtx_[size_t(i)].vtx[0].v[1]) / 16};
    }
    // The character code of queued character i, from its texture corner.
    int Code(int i) const
    {
        const QNS_PRINT_VERTEX& v = vtx_[size_t(i)].vtx[0];
        return int(v.t[0] * 16.0f + 0.5f) + 16 * int(v.t[1] * 16.0f + 0.5f);
    }

    std::vector<QNS_PRINT_BUF> vtx_ = std::vector<QNS_PRINT_BUF>(kChars);
    char line_[32] = {};
};

}  // namespace

TEST_F(ZtPrintTest, PixelsBecomeCellsOfTheCurrentSize)
{
    // The cell size is set before the printer starts, as the game does; the
    // library's own cells stay 16 pixels until a size is handed to it.
    ZtPrint(100, 30, "x");
    ASSERT_EQ(qnGetPrintCount(), 1);
    EXPECT_EQ(Cell(0), std::make_pair(8, 2));
    EXPECT_EQ(Code(0), 'x');
    ZtSetPrintWidth(8);
    ZtSetPrintHeight(16);
    ZtPrint(100, 30, "y");
    ASSERT_EQ(qnGetPrintCount(), 2);
    // (12, 1) in 8 x 16 cells, which the library now uses too.
    EXPECT_EQ(vtx_[1].vtx[0].v[0], 96.0f);
    EXPECT_EQ(vtx_[1].vtx[0].v[1], 16.0f);
    EXPECT_EQ(ZtGetPrintWidth(), 8);
    EXPECT_EQ(ZtGetPrintHeight(), 16);
    EXPECT_EQ(ZtGetPrintSize(), 12);
    EXPECT_EQ(_ZtPrintGetState().stringCount, 2);
}

TEST_F(ZtPrintTest, ColourReachesTheLibraryAsRedGreenBlueAlpha)
{
    ZtSetPrintColor(0x80FF0000u);
    EXPECT_EQ(ZtGetPrintColor(), 0x80FF0000u);
    ZtPrint(0, 0, "A");
    ASSERT_EQ(qnGetPrintCount(), 1);
    const unsigned char* c = vtx_[0].vtx[0].c;
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0xFF, 0x00, 0x00, 0x80}));
}

TEST_F(ZtPrintTest, TextIsCutToTheLineSizeLessTwo)
{
    const struct {
        ZtSint32 lineSize;
        int queued;
    } kCases[] = {{8, 6}, {3, 1}, {2, 0}, {1, 0}, {32, 10}};
    for (const auto& c : kCases) {
        ZtFinishPrint();
        char line[32];
        Start(line, c.lineSize);
        ZtPrint(0, 0, "%s", "0123456789");
        EXPECT_EQ(qnGetPrintCount(), c.queued) << c.lineSize;
    }
}

TEST_F(ZtPrintTest, NothingIsQueuedWhilePrintIsOffOrHasNoLineBuffer)
{
    ZtSetPrintDisable();
    EXPECT_FALSE(ZtCheckPrintEnable());
    ZtPrint(0, 0, "A");
    EXPECT_EQ(qnGetPrintCount(), 0);
    ZtSetPrintEnable();
    ZtPrint(0, 0, "A");
    EXPECT_EQ(qnGetPrintCount(), 1);
    ZtFinishPrint();
    EXPECT_FALSE(ZtCheckPrintEnable());
    ZtSetPrintEnable();   // switched on with no buffers: still nothing
    ZtPrint(0, 0, "A");
    EXPECT_EQ(_ZtPrintGetState().stringCount, 0);
}

TEST_F(ZtPrintTest, AZeroCellSizeQueuesNothing)
{
    ZtSetPrintWidth(0);
    ZtPrint(10, 10, "A");
    EXPECT_EQ(qnGetPrintCount(), 0);
}

TEST_F(ZtPrintTest, ASecondSetBufferStopsThePrinterAndStartsOnTheNewBuffers)
{
    ZtPrint(0, 0, "AB");
    ASSERT_EQ(qnGetPrintCount(), 2);
    std::vector<QNS_PRINT_BUF> other(4);
    char line[16];
    _ZtPrintSetBuffer(other.data(), line, ZtSint32(other.size() * sizeof(QNS_PRINT_BUF)), sizeof line, 4);
    EXPECT_EQ(qnGetPrintCount(), 0);
    EXPECT_EQ(_ZtPrintGetState().vertexBuffer, other.data());
    EXPECT_EQ(_ZtPrintGetState().lineBuffer, line);
    EXPECT_EQ(_ZtPrintGetState().stringCount, 0);
    ZtPrint(0, 0, "C");
    EXPECT_EQ(Code(0), 'A');                  // the old buffer is left as it was
    EXPECT_EQ(int(other[0].vtx[0].t[0] * 16.0f + 0.5f), 'C' & 15);
    // The character count never passes what the vertex buffer holds.
    ZtPrint(0, 0, "DEFGH");
    EXPECT_EQ(qnGetPrintCount(), 4);
    ZtFinishPrint();
}

TEST_F(ZtPrintTest, NullBuffersCountAsNoBuffers)
{
    ZtFinishPrint();
    _ZtPrintSetBuffer(nullptr, line_, 512, sizeof line_, kChars);
    EXPECT_EQ(_ZtPrintGetState().bufferSize, 0);
    EXPECT_EQ(_ZtPrintGetState().lineSize, ZtSint32(sizeof line_));
    EXPECT_FALSE(ZtCheckPrintEnable());
    ZtInitPrint();
    EXPECT_EQ(_ZtPrintGetState().lineBuffer, nullptr);
}

TEST_F(ZtPrintTest, FlushEmptiesTheQueue)
{
    ZtPrint(0, 0, "A");
    ZtFlushPrint();   // no GL context here: drawing is left to the GL tests
    EXPECT_EQ(_ZtPrintGetState().stringCount, 0);
}

TEST_F(ZtPrintTest, ConsoleWritesTheTextUnchangedAndCutsAt4094)
{
    testing::internal::CaptureStdout();
    ZtPrintConsole("%s %d%%", "a", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a 5%");
    const std::string longText(5000, 'z');
    testing::internal::CaptureStdout();
    ZtPrintConsole("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), 4094u);
    ZtSetPrintDisable();
    testing::internal::CaptureStdout();
    ZtPrintConsole("off");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
