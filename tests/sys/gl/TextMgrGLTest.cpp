// The text manager draws its glyph quads into the pass it is given, textured
// by the font page and tinted by the print's colour; pixels probed.
#include "DvPrimitiveGLFixture.h"
#include "SysRenderPass.h"
#include "TextMgr.h"
#include "TfdWriter.h"
#include "task/VlTask.h"

namespace {

// Every pass is the test's current environment, or none.
const SysRenderPassOps kCurrentEnv = {[](int) -> PxBool { return PX_TRUE; }, [](int) { return DvEnvGet(); }, nullptr, nullptr};
const SysRenderPassOps kNoEnv = {[](int) -> PxBool { return PX_TRUE; }, [](int) -> DvEnv* { return nullptr; }, nullptr, nullptr};

class TextMgrGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        m_tasks = std::make_unique<VlTaskSystem>();
        textmgr_Create(new VlTask(m_tasks.get()));
        SysRenderPass_SetOps(&kCurrentEnv);
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            SysRenderPass_SetOps(nullptr);
            textmgr_Destroy();
            m_tasks.reset();
        }
        DvPrimitiveGL::TearDown();
    }
    // One opaque 20 x 20 glyph 'A' and a half-covered 'B' on a 64 x 64 page.
    static std::unique_ptr<fontTable> Font()
    {
        TfdGlyphImage a{u'A', 20, 20, std::vector<uint8_t>(400, 255), 0, 0};
        TfdGlyphImage b{u'B', 20, 20, std::vector<uint8_t>(400, 0), 0, 0};
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 10; ++x) b.alpha[size_t(y * 20 + x)] = 255;
        }
        TfdFontFiles files;
        std::string error;
        EXPECT_TRUE(TfdBuild("t", {a, b}, 64, 64, files, &error)) << error;
        auto t = std::make_unique<fontTable>();
        EXPECT_TRUE(t->LoadGlyphTable(reinterpret_cast<const PxUint8*>(files.table.data()), files.table.size()));
        EXPECT_TRUE(t->AddPage(reinterpret_cast<const PxUint8*>(files.pages[0].data()), files.pages[0].size()));
        EXPECT_NE(t->GetPage(0).surface, nullptr);
        return t;
    }
    std::unique_ptr<VlTaskSystem> m_tasks;
};

}  // namespace

TEST_F(TextMgrGL, GlyphsAreDrawnWithTheirPageAndThePrintsColour)
{
    pTextMgr->SetFontTable(Font());
    textmgr_SetColor(0xFFFF0000u);
    textmgr_Print(10, 10, kDepth, u"AB", 0, 1);
    const PxUint16 group = env_->GetSortGroup();
    pTextMgr->Draw();
    EXPECT_EQ(env_->GetSortGroup(), group);   // the pass gets its sort group back
    ASSERT_EQ(pTextMgr->GetDrawList().size(), 2u);
    Render();
    EXPECT_EQ(Pixel(20, 20), kRed);    // inside 'A'
    EXPECT_EQ(Pixel(35, 20), kRed);    // the covered half of 'B'
    EXPECT_EQ(Pixel(45, 20), kBlack);  // its transparent half
    EXPECT_EQ(Pixel(20, 40), kBlack);  // below the line
}

TEST_F(TextMgrGL, NothingIsDrawnWithoutAPass)
{
    pTextMgr->SetFontTable(Font());
    SysRenderPass_SetOps(&kNoEnv);
    textmgr_Print(10, 10, kDepth, u"A", 0, 1);
    pTextMgr->Draw();
    EXPECT_EQ(pTextMgr->GetDrawList().size(), 1u);   // laid out all the same
    Render();
    EXPECT_EQ(Pixel(20, 20), kBlack);
}
