// The chunk text window drawn in its pass: the entry's glyph lies centred
// across the sprite width at the window's place, half a line lower for a
// two-line entry that starts with the byte-order mark; pixels probed.
#include "ChunkFont.h"
#include "ChunkFontData.h"
#include "DvPrimitiveGLFixture.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "task/VlTask.h"

#include <memory>
#include <vector>

namespace {

DvEnv* g_fontPass = nullptr;
bool g_fontPassEnabled = true;
std::vector<int> g_fontPassSet;

const SysRenderPassOps kFontPassOps = {[](int id) -> PxBool { return g_fontPassEnabled && id == CFONT_RENDER_PASS; },
                                   [](int id) {
                                       g_fontPassSet.push_back(id);
                                       DvEnvSet(g_fontPass);
                                       return g_fontPass;
                                   },
                                   nullptr, nullptr};

const Rgba kGlyphWhite = {255, 255, 255, 255};

class ChunkFontGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        ResolutionReset();
        SetResolutionType(1);   // sprites of 640 x 480: cells of 25, a half line of 12.5
        // The 640 sprite pixels across the 128 of the framebuffer, one to one
        // down it.
        screen_->SetDrawRect(0, 0, 640, kSize);
        screen_->SetCenter(320, kSize / 2);
        g_fontPass = env_.get();
        g_fontPassEnabled = true;
        g_fontPassSet.clear();
        SysRenderPass_SetOps(&kFontPassOps);
        tasks_ = std::make_unique<VlTaskSystem>();
        font_ = new CFont(new VlTask(tasks_.get()));
        data_ = chunkfont::FontData({u"\xFEFF\x3042\n\x3042", u"\xFEFF\x3042"});
        font_->Setup(reinterpret_cast<PxChunk*>(data_.data()));
        font_->TextInit(10, 2);
        font_->SetTextWindowPos(0, 40);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            tasks_.reset();
            SysRenderPass_SetOps(nullptr);
            ResolutionReset();
        }
        DvPrimitiveGL::TearDown();
    }
    // One frame of the window: its draw, the glyph upload after the draw
    // pass, the pass rendered, the frame's entries dropped.
    void Frame()
    {
        font_->Draw();
        font_->DrawOut();
        Render();
        system_->NextFrame();
    }

    std::unique_ptr<VlTaskSystem> tasks_;
    CFont* font_ = nullptr;
    std::vector<PxUint8> data_;
};

}  // namespace

TEST_F(ChunkFontGL, AnEntryDrawsAtTheWindowAndATwoLineEntryHalfALineLower)
{
    // Nothing printed yet: nothing drawn, the pass is still made current.
    Frame();
    EXPECT_EQ(g_fontPassSet, std::vector<int>{CFONT_RENDER_PASS});
    EXPECT_EQ(Pixel(64, 50), kBlack);

    // One line: the glyph's 25 rows from y 40, centred on x 320 (64 here).
    ASSERT_EQ(font_->Print(1), 0);
    Frame();
    EXPECT_EQ(Pixel(64, 45), kGlyphWhite);
    EXPECT_EQ(Pixel(64, 62), kGlyphWhite);
    EXPECT_EQ(Pixel(64, 70), kBlack);
    EXPECT_EQ(Pixel(64, 36), kBlack);
    EXPECT_EQ(Pixel(20, 50), kBlack);
    // The pass's matrix is given back as the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(env_->GetCurrentMatrix()->m[i], PX_UNIT_MATRIX.m[i]) << i;

    // Two lines after the mark: the window moves down by 12.5.
    font_->Clear();
    ASSERT_EQ(font_->Print(0), 0);
    Frame();
    EXPECT_EQ(Pixel(64, 45), kBlack);
    EXPECT_EQ(Pixel(64, 55), kGlyphWhite);
    EXPECT_EQ(Pixel(64, 72), kGlyphWhite);

    // A pass that is off draws nothing.
    g_fontPassEnabled = false;
    Frame();
    EXPECT_EQ(Pixel(64, 55), kBlack);
}
