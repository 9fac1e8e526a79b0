/*
 * Runs the preload mode frame by frame on the start-up fixture and checks which banks it loads,
 * what it prints and which mode follows. The fixture writes small files for the banks of types 0
 * and 1, and a mode controller creates the task, which requests one bank, waits for it and moves
 * on, skipping banks of other types. Mode creators must be registered before the controller is
 * built, because the tests read its mode straight afterwards. The wait loops have a frame limit,
 * so a stalled load fails a check instead of hanging.
 */
#include "DvDPrint.h"
#include "PreLoadTask.h"
#include "StartUpFixture.h"

// The task's list must match the bank table entry for entry. The 92 banks of types 0 and 1 counted
// here are the number that the full run below has to load.
TEST(PreLoadTask, ListFollowsTheBankTable)
{
    int requested = 0;
    for (PxSint32 i = 0; i < 148; ++i) {
        EXPECT_EQ(preLoadBankList[i].bank, i);
        EXPECT_EQ(preLoadBankList[i].type, DataBankTypeTable[i].bankType) << i;
        EXPECT_TRUE(preLoadBankList[i].bind);
        if (preLoadBankList[i].type == 0 || preLoadBankList[i].type == 1) ++requested;
    }
    EXPECT_EQ(requested, 92);
}

namespace {
// The collector handed to the job manager is a lambda without captures, so it needs a place
// outside the test to record its calls.
std::vector<int> g_collections;   // the frame budget of each collection that ran
}  // namespace

TEST_F(StartUpFixture, PreloadLoadsTheResidentBanksThenAsksForTheNextMode)
{
    WriteBanksOfTypes({0, 1});
    g_collections.clear();
    JobMgr_SetGarbageCollector([](int frames) { g_collections.push_back(frames); });
    ConfigMgr_Init(1280, 1024);   // ratio class 0
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
    // The next mode gets no creator, so the change of mode leaves pMode null, which the last check
    // relies on.
    ModeCtrl_SetCreator(MAINMODE_ADVER, nullptr);
    auto* ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    auto* task = static_cast<PreLoadTask*>(ctrl->pMode);
    ASSERT_NE(task, nullptr);

    Frame();   // layout, then bank 0 is requested
    EXPECT_EQ(task->GetFontWidth(), 16);
    EXPECT_EQ(task->GetFontHeight(), 42);
    EXPECT_EQ(task->TextX(), 400);
    EXPECT_EQ(task->TextY(), 462);
    EXPECT_TRUE(task->IsLoading());
    EXPECT_EQ(task->GetBankIndex(), 0);
    int frames = 0;
    while (!DataMgr_IsLoadDataBank(0) && frames++ < 100) Frame();
    Frame();   // bank 0 is done: banks 1 to 3 are skipped, bank 4 requested
    Frame();
    EXPECT_TRUE(task->IsLoading());
    EXPECT_EQ(task->GetBankIndex(), 4);

    testing::internal::CaptureStderr();
    // Shows that the state tested inside the loop was really met; otherwise those checks could be
    // passed over unnoticed.
    bool lastSeen = false;
    for (frames = 0; !task->IsDone() && frames < 5000; ++frames) {
        Frame();
        // The index already stands one past the finished bank. A single frame then takes it from
        // 127 to 148, since skipped banks cost no frame of their own.
        if (task->GetBankIndex() == 127 && !task->IsLoading() && !task->IsDone()) {
            // Bank 126, the last resident one, is done: the frame that skips
            // the rest ends the list.
            lastSeen = true;
            Frame();
            EXPECT_TRUE(task->IsDone());
            EXPECT_EQ(task->GetBankIndex(), 148);
        }
    }
    ASSERT_TRUE(task->IsDone());
    EXPECT_TRUE(lastSeen);
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 92);
    EXPECT_STREQ(task->TextLine(1), "PROGRESS...148/148");
    // One collection after each bank that was loaded, in the 8-frame budget.
    JobMgr_Flush();
    // Removed only after the flush, so that collections still queued are counted, and before the
    // next frames run.
    JobMgr_SetGarbageCollector(nullptr);
    // The parentheses make 92 entries of value 8; braces would make a list of the two numbers.
    EXPECT_EQ(g_collections, std::vector<int>(92, 8));
    for (int i = 0; i < 3; ++i) Frame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_ADVER);
    EXPECT_EQ(ctrl->pMode, nullptr);
}

TEST_F(StartUpFixture, PreloadTextIsDrawnInItsCellsAndThePrintSettingsComeBack)
{
    ConfigMgr_Init(1280, 1024);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
    auto* ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    auto* task = static_cast<PreLoadTask*>(ctrl->pMode);
    ASSERT_NE(task, nullptr);
    // A size and colour unlike the task's own, so that a missing restore would show.
    DvDPrintSetSize(8);
    DvDPrintSetColor(0xFF00FF00u);
    // The passes are called directly because Frame would also run the main pass, which requests
    // banks, and so the progress stays at 0.
    task->Pre();
    task->Draw();
    // The first line has 30 characters of 16 pixels, 480 in all, which leaves 400 on each side of
    // 1280. The second line lies two cells of 42 lower: 462 + 84 = 546.
    EXPECT_EQ(DvSystemRunning::Printed(), (std::vector<DvPrintedText>{{400, 462, "APPLICATION INITIALIZING...  -"},
                                                                     {400, 546, "PROGRESS...  0/148"}}));
    EXPECT_EQ(DvDPrintGetWidth(), 8);
    EXPECT_EQ(DvDPrintGetHeight(), 8);
    EXPECT_EQ(DvDPrintGetColor(), 0xFF00FF00u);
}

// A missing and a broken resident bank: each is reported once, counts as done
// for the wait, and the preload goes on to the next mode.
TEST_F(StartUpFixture, PreloadGoesOnPastBanksThatFailToLoad)
{
    WriteBanksOfTypes({0, 1});
    std::filesystem::remove(dir_ / "object_SovietSoldier01.bnk");                          // bank 19
    std::ofstream(dir_ / "object_SovietSoldier02.bnk", std::ios::trunc) << "not an archive";   // bank 20
    ConfigMgr_Init(640, 480);
    ModeCtrl_SetCreator(MAINMODE_PRELOAD, NewPRELOAD);
    ModeCtrl_SetCreator(MAINMODE_ADVER, nullptr);
    auto* ctrl = new CModeCtrl(system_, MainModeInitFuncTbl, MAINMODE_PRELOAD);
    auto* task = static_cast<PreLoadTask*>(ctrl->pMode);
    ASSERT_NE(task, nullptr);
    // Drops the output of the set-up, so the search below sees only what the preload reports.
    out_.Clear();
    int frames = 0;
    for (; !task->IsDone() && frames < 5000; ++frames) Frame();
    ASSERT_TRUE(task->IsDone()) << "stalled at bank " << task->GetBankIndex();
    // 92 resident banks less the two that failed: they count as progress but not as loaded.
    EXPECT_EQ(DataMgr_GetLoadDataBankNum(), 90);
    EXPECT_FALSE(DataMgr_IsLoadDataBank(19));
    EXPECT_FALSE(DataMgr_IsLoadDataBank(20));
    for (const char* line : {"couldn't init databank (object_SovietSoldier01,-1)\n",
                             "couldn't init databank (object_SovietSoldier02,-1)\n"}) {
        const std::string& t = out_.Text();
        const size_t at = t.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // Searching again from one character past the first match proves that the line came only
        // once.
        EXPECT_EQ(t.find(line, at + 1), std::string::npos) << line;
    }
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(ctrl->GetMode(), MAINMODE_ADVER);
}
