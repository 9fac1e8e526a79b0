// The debug print over a GL context: the queue is drawn over the whole
// display in its pixels whatever screen the last pass set up (a sprite space
// stretched over the display, a part of the display), and a text placed in
// another space is mapped from it.
#include "DvDPrint.h"
#include "DvPrimitiveGLFixture.h"
#include "ZtPrint.h"
#include "System/qnSystem.h"

#include <vector>

namespace {

class DvDPrintGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        DvSystemSetDisplayWidth(kSize);
        DvSystemSetDisplayHeight(kSize);
        DvDPrintSetSize(8);
        DvDPrintSetColor(0xFFFFFFFFu);
    }
    // The frame's end draws the queue; the picture read back, top row first.
    void Flush()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        system_->NextFrame();
        std::vector<unsigned char> p(size_t(kSize) * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        lit_.assign(size_t(kSize) * kSize, false);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const unsigned char* c = &p[(size_t(kSize - 1 - y) * kSize + size_t(x)) * 4];
                lit_[size_t(y) * kSize + size_t(x)] = c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
    }
    // White pixels inside [x0, x1) x [y0, y1), and outside it.
    int Inside(int x0, int y0, int x1, int y1) const { return Count(x0, y0, x1, y1, true); }
    int Outside(int x0, int y0, int x1, int y1) const { return Count(x0, y0, x1, y1, false); }

private:
    int Count(int x0, int y0, int x1, int y1, bool in) const
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const bool within = x >= x0 && x < x1 && y >= y0 && y < y1;
                n += within == in && lit_[size_t(y) * kSize + size_t(x)];
            }
        return n;
    }
    std::vector<bool> lit_;
};

}  // namespace

// Two letters at display pixel (40, 48) in 8-pixel cells: there, whether the
// last screen was the display's, a sprite space of half its size stretched
// over it (the 2-D layers), or its top-left quarter.
TEST_F(DvDPrintGL, TextsStandAtTheirDisplayPixelsWhateverScreenCameLast)
{
    struct Case {
        const char* what;
        float draw, disp;   // the last screen's draw and display rectangles, from (0, 0)
    } cases[] = {
        {"the display", kSize, kSize},
        {"a sprite space", kSize / 2, kSize},
        {"a quarter of the display", kSize / 2, kSize / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DvScreen last;
        last.SetDrawRect(0, 0, c.draw, c.draw);
        last.SetDispRect(0, 0, c.disp, c.disp);
        last._setup();
        ZtPrint(40, 48, "MW");
        Flush();
        EXPECT_GT(Inside(40, 48, 56, 56), 20);
        EXPECT_EQ(Outside(40, 48, 56, 56), 0);
        // The screen the pass set up is given back.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], GLint(c.disp));
        EXPECT_EQ(qngScreen.w, c.draw);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Placed in a space of half the display (the widgets' sprite space), a text
// is drawn twice as far and twice as large; after the print's settings are
// popped the display's own pixels count again.
TEST_F(DvDPrintGL, ATextPlacedInAnotherSpaceIsMappedFromIt)
{
    ASSERT_TRUE(DvDPrintPush());
    DvDPrintSetSpace(kSize / 2, kSize / 2);
    ZtPrint(24, 24, "MW");
    ASSERT_TRUE(DvDPrintPop());
    PxFloat32 w = -1, h = -1;
    DvDPrintGetSpace(&w, &h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    ZtPrint(8, 104, "M");
    Flush();
    EXPECT_GT(Inside(48, 48, 80, 64), 60);
    EXPECT_GT(Inside(8, 104, 16, 112), 10);
    EXPECT_EQ(Outside(48, 48, 80, 64) - Inside(8, 104, 16, 112), 0);
    EXPECT_EQ(Outside(8, 104, 16, 112) - Inside(48, 48, 80, 64), 0);
    // A space of no size is the display's.
    DvDPrintSetSpace(0, -3);
    ZtPrint(40, 48, "MW");
    Flush();
    EXPECT_GT(Inside(40, 48, 56, 56), 20);
    EXPECT_EQ(Outside(40, 48, 56, 56), 0);
}
