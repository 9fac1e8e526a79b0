#include "AppMain.h"
#include "BriCallFunc.h"
#include "DebugInfo.h"
#include "DvDCpuMeter.h"
#include "DvQmkSortManager.h"
#include "DvPrimitive.h"
#include "DvQnObjectSwitch.h"
#include "DvSystemRunning.h"
#include "Prim/qnPrimitive.h"
#include "QmkSystem.h"
#include "KalvretFile.h"
#include "ModeCtrl.h"
#include "FrameRateMgr.h"
#include "PxTimer.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxPadServer.h"
#include "SysMain.h"
#include "io/Pad.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

class PassTask : public VlTask {
public:
    using VlTask::VlTask;
    void Pre() override { g_trace.push_back("Pre"); }
    void Main() override { g_trace.push_back("Main"); }
    void Draw() override { g_trace.push_back("Draw"); }
    void Post() override { g_trace.push_back("Post"); }
};

// The start-up on a fake clock with the file and pad servers; each test ends
// with AppExit itself.
class AppFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        PxTimerInitialize(nullptr);
        ASSERT_TRUE(PxFileServerInitLibrary());
        ASSERT_TRUE(PxFileServerInit());
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
        ASSERT_TRUE(AppInit());
    }
    void TearDown() override
    {
        PxPadServerFinish();
        PxFileServerFinish();
        PxClockSetSource(previous_);
    }
    PxFakeClock clock_;
    PxClockSource* previous_ = nullptr;
};

}  // namespace

TEST_F(AppFrame, TwoSkippedFramesGiveThreeMainPassesAndOneDraw)
{
    // The route natives and the level runtime's file-server table are in place.
    EXPECT_FALSE(BriIsSeamCallFunc(10));
    // So are the lighting commands.
    EXPECT_FALSE(BriIsSeamCallFunc(82));
    EXPECT_FALSE(BriIsSeamCallFunc(144));
    // And the enemies' natives: attacks and riders.
    EXPECT_FALSE(BriIsSeamCallFunc(37));
    EXPECT_FALSE(BriIsSeamCallFunc(212));
    // The vehicles', the tank's and the gunship missile's.
    EXPECT_FALSE(BriIsSeamCallFunc(158));
    EXPECT_FALSE(BriIsSeamCallFunc(248));
    EXPECT_FALSE(BriIsSeamCallFunc(257));
    EXPECT_STREQ(KalvretGetFileServerLetter(2), "BGM+");
    // Every row of the native table, not only the samples above: a row left
    // to its seam would stop the first script that calls it.
    for (PxUint32 row = 1; row < BRI_FUNC_MAX; ++row) {
        EXPECT_FALSE(BriIsSeamCallFunc(row)) << "row " << row << " " << FuncStringTable[row] << " is not registered";
    }
    new PassTask(g_TaskSystem);
    PadUpdate();
    clock_.Advance(16666 * 3);   // a frame that took three video frames
    FrameRateMgr_ExecServer();
    ASSERT_EQ(FrameRateMgr_GetSkipFrames(), 2);
    g_trace.clear();
    AppMain();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Main", "Main", "Draw", "Post"}));
    EXPECT_EQ(FrameRateMgr_GetSkipFrames(), 0);
    AppExit();
    EXPECT_FALSE(FrameRateMgr_Exists());
    EXPECT_EQ(g_TaskSystem, nullptr);
}

// The module-relative slots: three assigned to their letters, "CPS+" only
// built; an id outside 0..3 answers with slot 0.
TEST_F(AppFrame, ModuleRelativeSlotsAndTheirLetters)
{
    const struct {
        int id;
        const char* letter;
        const char* path;
        bool assigned;
    } cases[] = {
        {0, "SYS+", "./../fs/", true},           {1, "SHD+", "./../fs/shader/", true},
        {2, "BGM+", "./../fs/bgm/", true},       {3, "CPS+", "./../fs/compiled/", false},
        {7, "SYS+", "./../fs/", true},           {-1, "SYS+", "./../fs/", true},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetFileServerLetter(c.id), c.letter) << c.id;
        EXPECT_STREQ(GetFileServerDirectoryPath(c.id), c.path) << c.id;
        char* name = nullptr;
        const bool made = PxFileServerCreateDirectName(&name, c.letter, "x.bin") >= 0 && name;
        EXPECT_EQ(made, c.assigned) << c.letter;
        if (made) {
            EXPECT_NE(std::string(name).find(std::string(c.path) + "x.bin"), std::string::npos) << name;
        }
        if (name) PxHeapFree(name);
    }
    AppExit();
}

// After the passes the frame leaves rigid and blended sub-objects switched on
// for whatever draws models outside them.
TEST_F(AppFrame, FrameEndsWithRigidAndBlendedPartsDrawn)
{
    const PxUint32 saved = DvQnObjectGetDrawType();
    DvQnObjectSetDrawType(0, 0x007);
    AppMain();
    EXPECT_EQ(DvQnObjectGetDrawType(), 0x307u);
    DvQnObjectSetDrawType(0, saved);
    AppExit();
}

TEST(AppMain, TestSwitchIsIgnoredInTheFirstTenFrames)
{
    // Frames 1 to 10 count the switch down; from the 11th it ends the run.
    for (int frame = 1; frame <= 10; ++frame) EXPECT_FALSE(AppCheckTestSwitch(frame == 5 ? 0x80 : 0)) << frame;
    EXPECT_FALSE(AppCheckTestSwitch(0x10000));   // SERVICE does not end it
    EXPECT_TRUE(AppCheckTestSwitch(0x80));
}

// In the test mode (entered from the debug configuration's menu of modes
// outside a test-mode run) the switch is the test mode's own.
TEST(AppMain, TestSwitchBelongsToTheTestModeWhileItRuns)
{
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    ModeCtrl_SetCreator(MAINMODE_TESTMODE, nullptr);
    {
        VlTaskSystem tasks;
        CModeCtrl* ctrl = new CModeCtrl(&tasks, MainModeInitFuncTbl, MAINMODE_TESTMODE);
        for (int frame = 1; frame <= 10; ++frame) AppCheckTestSwitch(0);
        EXPECT_FALSE(AppCheckTestSwitch(0x80));
        ctrl->SetMode(MAINMODE_ADVER);
        EXPECT_TRUE(AppCheckTestSwitch(0x80));
        delete ctrl;
    }
    ModeCtrl = nullptr;
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}

#if PX_DEBUG
// The CPU meter's check marks of a frame: each queues its bar in the meter's
// environment, in the order the frame made them.
TEST(AppMain, CpuMeterMarksFollowTheMovieServerAndTheRenderPasses)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerSystemInitialize(nullptr);
    PxTimerInitialize(nullptr);
    {
        DvSystemRunning render;
        ASSERT_TRUE(render.Ok());
        std::vector<unsigned char> runtime(4 << 20);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        ASSERT_TRUE(PxFileServerInitLibrary());
        ASSERT_TRUE(PxFileServerInit());
        ASSERT_TRUE(PxPadServerInitLibrary());
        ASSERT_TRUE(PxPadServerInit());
        ASSERT_TRUE(AppInit());
        _dvDCpuMeter* meter = _dvDCpuMeterGet();
        ASSERT_NE(meter, nullptr);
        DebugInfo.cpuMeter = 1;   // the debug display's "Cpu Meter " switch
        DvDCpuMeterBeginFrame();
        AppMain();
        DebugInfo.cpuMeter = 0;
        // The bars' colours as queued (RGBA8888: the packed colour turned left
        // by a byte): around the Draw pass (orange, blue), after the movie
        // server (white) and after the render passes (cyan).
        std::vector<PxUint32> marks;
        for (PxSint32 i = 0; i < meter->GetEntryNum(); ++i) {
            const auto* w = static_cast<const DvPrimitiveEntryWork*>(meter->_getEntry(i)->_getDrawBuffer());
            marks.push_back(static_cast<const QNS_PRIM3D_PC*>(w->_dv_top->_dv_vertices)[0].Col.rgba);
        }
        EXPECT_EQ(marks, (std::vector<PxUint32>{0xF08000FFu, 0x0000FFFFu, 0xFFFFFFFFu, 0x00E0E0FFu}));
        AppExit();
        EXPECT_EQ(_dvDCpuMeterGet(), nullptr);
        PxPadServerFinish();
        PxFileServerFinish();
        QmkExitQuillmarkSystem();
    }
    PxClockSetSource(previous);
}
#endif
