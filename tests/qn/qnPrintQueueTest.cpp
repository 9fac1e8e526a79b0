// The debug text queue: cells, skipped characters and the cut of long texts.
#include "Prim/qnPrint.h"
#include "Node/qnObject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class qnPrintQueue : public ::testing::Test {
protected:
    QNS_PRINT_BUF buf[300];
    void SetUp() override
    {
        const QNS_TEXINFO font{7, 0, 0, 0};   // a font of the caller's: no GL texture made here
        qnInitPrint(buf, 300, &font);
    }
    void TearDown() override { qnExitPrint(); }
};

TEST_F(qnPrintQueue, ACharacterTakesItsCellAndItsGlyphsTextureSquare)
{
    qnCharacter(2, 3, 0x41);
    ASSERT_EQ(qnGetPrintCount(), 1);
    const QNS_PRINT_VERTEX* v = buf[0].vtx;
    const float d = 1.0f / 16.0f;
    const float expect[4][4] = {{1 * d, 4 * d, 32, 48}, {2 * d, 4 * d, 48, 48}, {2 * d, 5 * d, 48, 64}, {1 * d, 5 * d, 32, 64}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].t[0], expect[i][0]);
        EXPECT_FLOAT_EQ(v[i].t[1], expect[i][1]);
        EXPECT_FLOAT_EQ(v[i].v[0], expect[i][2]);
        EXPECT_FLOAT_EQ(v[i].v[1], expect[i][3]);
        EXPECT_EQ(v[i].v[2], 0.0f);
        EXPECT_EQ(v[i].c[0], 192);   // the starting colour
        EXPECT_EQ(v[i].c[3], 255);
    }
}

TEST_F(qnPrintQueue, RowsAboveTheScreenAndCellsLeftOfItQueueNothing)
{
    // A negative row queues nothing and still answers the text's length.
    EXPECT_EQ(qnPrint(0, -1, "%d%s", 42, "ab"), 4);
    EXPECT_EQ(qnGetPrintCount(), 0);
    // Letters left of the screen are skipped; the next ones keep their cells.
    qnPrintC(-2, 1, "abcd");
    ASSERT_EQ(qnGetPrintCount(), 2);
    EXPECT_FLOAT_EQ(buf[0].vtx[0].v[0], 0.0f);
    EXPECT_FLOAT_EQ(buf[0].vtx[0].t[0], float('c' & 15) / 16.0f);
    EXPECT_FLOAT_EQ(buf[1].vtx[0].v[0], 16.0f);
}

TEST_F(qnPrintQueue, ALongTextIsCutAt255Letters)
{
    const std::string text(300, 'x');
    qnPrint(0, 0, "%s", text.c_str());
    EXPECT_EQ(qnGetPrintCount(), 255);
}

}  // namespace
