// The sandbox modes (debug configuration) over the heads-up display of the
// sample tree: the fine-shot bands of a mouse release, the ranking test that
// leaves the table as it found it, and the stage test without its file.
#include "HudFixture.h"
#if PX_DEBUG
#include "ConfigMgr.h"
#include "PxCaptureOutput.h"
#include "AppModes.h"
#include "DevPadTest.h"
#include "ModeCtrl.h"
#include "dev/Sandbox.h"
#include "mode/uiObjmgr.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

TEST_F(HudTest, FenwithReleasesShowTheFineShotOfTheirBand)
{
    StartConfig();
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    auto* fenwith = new TestFenwith(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    struct Case { int x, player, kind; };   // kind -1: no display
    const Case cases[] = {{100, 0, 2}, {200, 0, 1}, {400, 0, 0}, {600, 0, -1}, {700, 1, 2}, {900, 1, 1},
                          {1100, 1, 0}, {1200, 1, -1}, {170, -1, -1}, {1360, -1, -1}, {1500, -1, -1}};
    for (const Case& c : cases) {
        TestFenwith::OnRelease(c.x);
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bool(uiobjemgr_isFineShot(p, k)), p == c.player && k == c.kind) << c.x << " " << p << k;
    }
    fenwith->Kill();
    tasks_->ExecCleanUp();
    EXPECT_EQ(g_uimgr, nullptr);
    std::filesystem::current_path(previous);
}

TEST_F(HudTest, QtvlIterationsLeaveTheRankingAsTheyFoundIt)
{
    StartConfig();
    PxCaptureOutput out;
    RANKDATA before[CONFIG_RANK_MAX];
    std::memcpy(before, ConfigMgr_GetRankDataPtr(), sizeof before);
    auto* qtvl = new TestQTVL(parent_);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(qtvl->Iterate()) << out.Text();
    EXPECT_EQ(std::memcmp(before, ConfigMgr_GetRankDataPtr(), sizeof before), 0);
    EXPECT_NE(out.Text().find("testcode : 1P = "), std::string::npos);
}

TEST_F(HudTest, DulmarWithoutItsStageRunsNothing)
{
    PxCaptureOutput out;
    auto* dulmar = new TestDulmar(parent_);
    EXPECT_FALSE(dulmar->m_running);
    dulmar->Main();
    EXPECT_NE(out.Text().find("test_stage.olvbin cannot be read"), std::string::npos);
}

// The mode menu's "DEVPADTEST" row makes the pad test mode.
TEST(DebugModeRows, ThePadTestRowMakesThePadTestMode)
{
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    AppRegisterModes();
    EXPECT_STREQ(MainModeInitFuncTbl[MAINMODE_DEVPADTEST].name, "DEVPADTEST");
    ASSERT_NE(MainModeInitFuncTbl[MAINMODE_DEVPADTEST].func0, nullptr);
    {
        VlTaskSystem tasks;
        CModeCtrl* ctrl = new CModeCtrl(&tasks, MainModeInitFuncTbl, MAINMODE_DEVPADTEST);
        auto* mode = dynamic_cast<CDevPadTest*>(ctrl->pMode);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->m_SubMode, 0);
        delete ctrl;
    }
    ModeCtrl = nullptr;
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}

}  // namespace
#endif
