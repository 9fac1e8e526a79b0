// The mode-select menu of the debug configuration read through the game's
// pads, keyboard maps and mouse, as the program feeds them: its keys and
// clicks, left to the debug menu while that is open, and the START hold that
// brings the menu back.
#include "GamePadFixture.h"
#include "ConfigMgr.h"
#include "DebugMenuFacade.h"
#include "ModeCtrl.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <vector>

#if PX_DEBUG
namespace {

bool g_debugMenuOpen = false;
const DebugMenuFacadeFuncs kDebugMenu = [] {
    DebugMenuFacadeFuncs f{};
    f.isActive = []() -> PxBool { return g_debugMenuOpen; };
    return f;
}();

class ModeTask : public VlTask {
public:
    using VlTask::VlTask;
};

constexpr unsigned kKeyUp = 98, kKeyDown = 104, kKeyA = 38, kKeyReturn = 36;   // pad 0's UP, DOWN, A (decide), START

struct ModeSelectInput : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        for (int i = 0; i < 3; ++i) GamePadFixture::Frame();   // past the pads' re-creation
        saved_.assign(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
        for (PxSint32 m = 0; m < MainModeTableRows; ++m)
            ModeCtrl_SetCreator(m, [] { return ModeCtrl ? static_cast<VlTask*>(new ModeTask(ModeCtrl)) : nullptr; });
        ModeCtrl_SetPowerOnInit(nullptr);
        g_debugMenuOpen = false;
        DebugMenuFacade_Set(&kDebugMenu);
        testing::internal::CaptureStderr();   // the mode lines
        ctrl_ = new CModeCtrl_Select(&tasks_, MainModeInitFuncTbl, -1);
        Frames(2);   // no power-on phases; the menu's first frame
        ASSERT_TRUE(ctrl_->IsSelecting());
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        DebugMenuFacade_Set(nullptr);
        ctrl_->Kill();
        tasks_.ExecCleanUp();
        ModeCtrl = nullptr;
        std::copy(saved_.begin(), saved_.end(), MainModeInitFuncTbl);
        GamePadFixture::TearDown();
    }
    // The program's frame: the input servers and the pads, then the passes.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            GamePadFixture::Frame();
            tasks_.ExecPre();
            tasks_.ExecMain();
            tasks_.ExecDraw();
            tasks_.ExecPost();
            tasks_.ExecCleanUp();
        }
    }
    void Tap(unsigned code)
    {
        Key(code, true);
        Frames(1);
        Key(code, false);
        Frames(1);
    }
    void Hold(unsigned code, int frames)
    {
        Key(code, true);
        Frames(frames);
        Key(code, false);
        Frames(1);
    }

    VlTaskSystem tasks_;
    CModeCtrl_Select* ctrl_ = nullptr;
    std::vector<INITFUNCTBL_TYPE> saved_;
};

}  // namespace

TEST_F(ModeSelectInput, PadKeysAndClicksMoveAndChooseOnlyWhileTheDebugMenuIsClosed)
{
    Tap(kKeyDown);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 1);
    // The open debug menu takes the same keys and the pointer.
    g_debugMenuOpen = true;
    Tap(kKeyDown);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 1);
    Mouse(Motion(400, 104 + 16 * 5 + 4));   // over row 5
    Frames(1);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 1);
    Mouse(ButtonEvent(ButtonPress, 1));
    Frames(1);
    Mouse(ButtonEvent(ButtonRelease, 1));
    Frames(1);
    Tap(kKeyA);
    Frames(2);
    EXPECT_TRUE(ctrl_->IsSelecting());
    EXPECT_EQ(ctrl_->pMode, nullptr);
    // Closed again: the pad chooses the highlighted row.
    g_debugMenuOpen = false;
    Tap(kKeyDown);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 2);
    Tap(kKeyA);
    Frames(2);
    EXPECT_FALSE(ctrl_->IsSelecting());
    EXPECT_EQ(ctrl_->GetMode(), 2);
    EXPECT_NE(ctrl_->pMode, nullptr);
}

TEST_F(ModeSelectInput, StartHeldWhileTheDebugMenuIsOpenLeavesTheModeRunning)
{
    Tap(kKeyDown);
    Tap(kKeyA);
    Frames(2);
    ASSERT_NE(ctrl_->pMode, nullptr);
    g_debugMenuOpen = true;
    Hold(kKeyReturn, 150);   // over two seconds
    EXPECT_FALSE(ctrl_->IsSelecting());
    EXPECT_NE(ctrl_->pMode, nullptr);
    g_debugMenuOpen = false;
    Hold(kKeyReturn, 150);
    EXPECT_TRUE(ctrl_->IsSelecting());
    EXPECT_EQ(ctrl_->pMode, nullptr);
}

// A play cut off by the START hold leaves no running marks in the
// bookkeeping, as the debug menu's return does: the next play's starts are
// counted afresh (a mark left over stops the debug configuration).
TEST_F(ModeSelectInput, TheMenuOpenedByTheStartHoldDropsTheBookkeepingMarks)
{
    ConfigMgr_Init(640, 480);
    ConfigMgr_DeviceStart();
    Tap(kKeyDown);
    Tap(kKeyDown);
    Tap(kKeyA);
    Frames(2);
    ASSERT_EQ(ctrl_->GetMode(), 2);
    ConfigMgr_SetBookGmGameStart();
    ConfigMgr_SetBookPlGameStart(1);
    Hold(kKeyReturn, 150);
    ASSERT_TRUE(ctrl_->IsSelecting());
    Tap(kKeyDown);   // the menu opens on row 0
    Tap(kKeyDown);
    Tap(kKeyA);
    Frames(2);
    ASSERT_EQ(ctrl_->GetMode(), 2);
    ConfigMgr_SetBookGmGameStart();
    ConfigMgr_SetBookPlGameStart(1);   // stops the program when the first start's mark is left
    ConfigMgr_SetBookPlGameEnd(1);
    ConfigMgr_SetBookGmGameEnd();
    ConfigMgr_Finish();
}

// The highlight wraps at both ends of the 19 rows; the pointer highlights the
// row under it only inside the rows' band (y 104 to 104 + 16 x 19, x from 344).
TEST_F(ModeSelectInput, TheHighlightWrapsAndThePointerChoosesOnlyInsideTheRows)
{
    ASSERT_EQ(MainModeTableRows, 19);
    Tap(kKeyUp);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 18);
    Tap(kKeyDown);
    EXPECT_EQ(ctrl_->GetSelectedMode(), 0);
    const struct {
        int x, y, row;
    } moves[] = {
        {344, 104, 0},   {600, 104 + 16 * 18 + 15, 18}, {400, 104 + 16 * 19, 18}, {343, 104 + 16 * 7, 18},
        {400, 103, 18},  {345, 104 + 16 * 7 + 8, 7},    {700, 104 + 16 * 19 - 1, 18},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.x << "," << m.y);
        Mouse(Motion(m.x, m.y));
        Frames(1);
        EXPECT_EQ(ctrl_->GetSelectedMode(), m.row);
    }
    // A click below the last row chooses nothing; one on a row chooses it.
    Mouse(Motion(400, 104 + 16 * 19 + 2));
    Frames(1);
    Mouse(ButtonEvent(ButtonPress, 1));
    Frames(1);
    Mouse(ButtonEvent(ButtonRelease, 1));
    Frames(1);
    EXPECT_TRUE(ctrl_->IsSelecting());
    Mouse(Motion(400, 104 + 16 * 5 + 3));
    Frames(1);
    Mouse(ButtonEvent(ButtonPress, 1));
    Frames(1);
    Mouse(ButtonEvent(ButtonRelease, 1));
    Frames(2);
    EXPECT_FALSE(ctrl_->IsSelecting());
    EXPECT_EQ(ctrl_->GetMode(), 5);
}
#endif
