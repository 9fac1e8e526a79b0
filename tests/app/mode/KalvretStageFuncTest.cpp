// The stage host's script natives run from assembled scripts: the text
// builder, the debug text lines, and the bank natives against a host.
#include "BankTable.h"
#include "BriCallFunc.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"
#include "BriTestSupport.h"
#include "mode/KalvretStage.h"

#include <gtest/gtest.h>

namespace BriVM {
// MakeStr leaves its text in this one string and only a 0 on the stack, so the tests preset and
// read it here directly.
extern std::string g_makeStr;
}

namespace {

class KalvretStageFuncTest : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        morven::KalvretStageRegisterNatives();
        BriVM::g_makeStr.clear();
        morven::g_dbgPrintList.assign(morven::kDebugDispLines, {});   // as the host's preparation leaves it
    }
    void TearDown() override
    {
        morven::g_dbgPrintList.clear();
        morven::g_pKalvretStage = nullptr;
        // Each row keeps its own name from FuncStringTable and gets a null function, so that tests
        // run later in the process do not meet natives registered for this one.
        for (PxUint32 row : {177u, 178u, 179u, 186u, 265u, 266u}) BriSetCallFunc(row, FuncStringTable[row], nullptr);
        BriTest::TearDown();
    }
    // The value the script left on top, then the stack must be empty.
    static PxSint32 Result(BriVMTask& task)
    {
        // With several native calls in one script the caller first pops the results of the later
        // ones; this takes the last one left and then proves that no native left an extra value.
        const PxSint32 v = task.Stack_.Pop().GetVal();
        EXPECT_TRUE(task.Stack_.Empty());
        return v;
    }
};

TEST_F(KalvretStageFuncTest, MakeStrJoinsItsPairsInArgumentOrder)
{
    struct Case {
        const char* pairs;
        const char* count;
        // Compared byte for byte. In the last case U+20AC keeps only AC; in the fourth 0.1 and
        // 1e+07 stand together because nothing is put between pairs.
        std::string text;
    } cases[] = {
        {"push 1\npush \"Hi \"\npush 0\npush 12\npush 1\npush \" and \"\npush 0\npush 1.5\n", "push 4", "Hi 12 and 1.5"},
        {"", "push 0", ""},
        {"push 2\npush \"no\"\npush 0\npush -3\n", "push 2", "-3"},   // kind 2 adds nothing, a string neither
        {"push 0\npush 0.1\npush 0\npush 1e7\n", "push 2", "0.11e+07"},   // six significant digits
        {"push 1\npush \"\xc3\xa9t\xc3\xa9\xe2\x82\xac\"\n", "push 1", "\xe9t\xe9\xac"},   // low byte of each unit
    };
    for (const Case& c : cases) {
        // The old text shows that a call replaces the string: with a count of 0 the result must be
        // empty, not "old".
        BriVM::g_makeStr = "old";
        // The count goes on top of the pairs and counts pairs, not values: eight pushes go with
        // "push 4".
        auto task = Run(std::string(c.pairs) + c.count + "\ncall MakeStr");
        EXPECT_EQ(Result(*task), 0) << c.pairs;
        EXPECT_EQ(BriVM::g_makeStr, c.text) << c.pairs;
    }
}

TEST_F(KalvretStageFuncTest, DebugDispStoresTheTextBuiltLast)
{
    auto task = Run("push 1\npush \"life \"\npush 0\npush 3\npush 2\ncall MakeStr\n"
                    "push 5\npush 24\npush 48\ncall DebugDisp\n"
                    "push 1\npush \"other\"\npush 1\ncall MakeStr\n"
                    "push 40\npush 0\npush 0\ncall DebugDisp\n"    // outside the 32 lines: ignored
                    "push -1\npush 0\npush 0\ncall DebugDisp\n");
    // Five native calls and no pop in the script leave five results; four come off here and Result
    // takes the fifth.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(task->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(Result(*task), 0);
    const morven::BriDebugDisp& line = morven::g_dbgPrintList[5];
    if (PX_DEBUG) {
        EXPECT_EQ(line.slot, 5);
        EXPECT_EQ(line.x, 24);
        EXPECT_EQ(line.y, 48);
        EXPECT_EQ(line.str, "life 3");   // the second MakeStr leaves the stored line alone
    } else {
        EXPECT_EQ(line.str, "");
    }
    EXPECT_EQ(BriVM::g_makeStr, "other");
    // Slots 40 and -1 must not have grown the list either.
    EXPECT_EQ(morven::g_dbgPrintList.size(), size_t(morven::kDebugDispLines));
}

TEST_F(KalvretStageFuncTest, TheHostPrintsTheLinesVerbatimWhileEnabled)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    render.NextFrame();
    // The %d would be lost or replaced if the text were handed on as a format string.
    morven::g_dbgPrintList[3] = {3, 24, 48, "HP 100%d"};
    morven::KalvretStage stage;
    stage.debugDisp();
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    if (PX_DEBUG) {
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, "HP 100%d");
    } else {
        EXPECT_TRUE(printed.empty());
    }
    render.NextFrame();
    morven::g_EnableDebugDisp = 0;
    stage.debugDisp();
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    // The switch is a global that SetUp does not set, so it is put back by hand.
    morven::g_EnableDebugDisp = 1;
}

TEST_F(KalvretStageFuncTest, BankNativesActOnTheHost)
{
    // Without a host the natives take their arguments and answer 0.
    auto none = Run("push \"stage04\"\ncall StageLoadBank\ncall StageIsLoadAllBank\n");
    EXPECT_EQ(none->Stack_.Pop().GetVal(), 0);
    EXPECT_EQ(Result(*none), 0);

    initBankName2BankNo();
    JobMgr_Init();
    DataMgr_Init();
    {
        // The inner block ends the host before the job and data managers are finished.
        morven::KalvretStage stage;
        morven::g_pKalvretStage = &stage;
        auto task = Run("call StageIsLoadAllBank\n"                              // 1: nothing requested
                        "push \"stage04\"\ncall StageLoadBank\n"                  // 0
                        "push \"stage04\"\ncall StageIsLoadBank\n"                // 0: loading
                        "call StageIsLoadAllBank\n"                              // 0
                        "push \"stage04\"\ncall StageRemoveBank\n"                // 0
                        "call StageIsLoadAllBank\n");                            // 1
        EXPECT_EQ(task->Stack_.Pop().GetVal(), 1);
        // Results come off in reverse call order: the last poll's 1, four 0s, then the first
        // poll's 1.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(task->Stack_.Pop().GetVal(), 0) << i;
        EXPECT_EQ(Result(*task), 1);
        EXPECT_TRUE(stage.loadingBanks().empty());
        morven::g_pKalvretStage = nullptr;
    }
    JobMgr_Finish();
    DataMgr_Finish();
}

}  // namespace
