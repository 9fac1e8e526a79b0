// Sprite player frames: speed, end frame, looping and loop counts.
#include "PtlTestSupport.h"
#include "ptl_player.h"

#include <unistd.h>

using namespace Pictrel;
using namespace PtlTest;

namespace {

// Banks with end frames 300 (stored 0), 10 and 60; no casts.
std::unique_ptr<CScene> BankScene()
{
    PtlwScene s;
    s.banks.resize(3);
    s.banks[1].endFrame = 10;
    s.banks[2].endFrame = 60;
    return LoadScene(s);
}

TEST(PtlPlayerFrame, NewPlayerDefaults)
{
    CSpritePlayer p;
    EXPECT_EQ(p.GetQueueCount(), 0);
    EXPECT_EQ(p.GetAnimBankNo(), 0);
    // A count of 1 stands for the final pass, which is why IsLoop is false.
    EXPECT_EQ(p.GetLoopCount(), 1);
    EXPECT_FALSE(p.IsLoop());
    EXPECT_EQ(p.GetFrame(), 0);
    EXPECT_EQ(p.GetSpeed(), 1);
    EXPECT_TRUE(p.GetEconomyMode());
    EXPECT_EQ(p.GetScene(), nullptr);
    EXPECT_EQ(p.GetDrawQueue(0), nullptr);
    EXPECT_EQ(p.GetSpriteStatus(0), nullptr);
}

TEST(PtlPlayerFrame, EndFrameRules)
{
    struct Case {
        const char* name;
        int         bank;
        int         loopCount;   // as SetLoopCount
        float       speed, from, rate;
        float       frame;
        bool        looping;
        int         loopsLeft;
    };
    // A step moves speed times rate: 2 * 0.25 from frame 1 gives 1.5. With end frame 10, 5 + 27.25
    // = 32.25 comes down by three lengths to 2.25, and -23.5 goes up by three to 6.5. A counted
    // loop loses one for its wrap, and the last pass stops at the end, or at 0 when running
    // backwards, with count 0. Endless loops stay at -1.
    const Case cases[] = {
        {"endless wrap", 0, -1, 1, 299.5f, 1, 0.5f, true, -1},
        {"once stops at the end", 0, 1, 1, 299.5f, 1, 300, false, 0},
        {"backwards wrap", 0, -1, -1, 0.5f, 1, 299.5f, true, -1},
        {"backwards once stops at 0", 0, 1, -1, 0.5f, 1, 0, false, 0},
        {"backwards count decrements on wrap", 1, 3, -1, 0.5f, 1, 9.5f, true, 2},
        {"speed times rate", 1, 1, 2, 1, 0.25f, 1.5f, false, 1},
        {"count decrements on wrap", 1, 3, 1, 9.5f, 1, 0.5f, true, 2},
        {"count 2 wraps once more", 1, 2, 1, 9.5f, 1, 0.5f, true, 1},
        {"several ends in one step", 1, -1, 1, 5, 27.25f, 2.25f, true, -1},
        {"far backwards", 1, -1, 1, 0, -23.5f, 6.5f, true, -1},
        {"count 0 stops", 1, 0, 1, 9.5f, 1, 10, false, 0},
    };
    auto scene = BankScene();
    for (const Case& c : cases) {
        CSpritePlayer p;
        // The scene has to be set before the bank, because SetAnimBankNo checks the number against
        // the scene's banks.
        p.SetScene(scene.get());
        p.SetAnimBankNo(c.bank);
        p.SetLoopCount(c.loopCount);
        p.SetSpeed(c.speed);
        p.SetFrame(c.from);
        p.NextFrame(c.rate);
        EXPECT_FLOAT_EQ(p.GetFrame(), c.frame) << c.name;
        EXPECT_EQ(p.IsLoop(), c.looping) << c.name;
        EXPECT_EQ(p.GetLoopCount(), c.loopsLeft) << c.name;
    }
}

TEST(PtlPlayerFrame, LoopCountPlaysThatManyTimes)
{
    auto scene = BankScene();
    CSpritePlayer p;
    p.SetScene(scene.get());
    p.SetAnimBankNo(1);   // end frame 10
    p.SetLoopCount(3);
    EXPECT_TRUE(p.IsLoop());
    int wraps = 0;
    float last = 0;
    // Three passes of 10 frames are over before 40 steps, so the remaining steps show that the
    // player stays at the end. Only two wraps are seen, since the third pass stops instead of
    // wrapping.
    for (int i = 0; i < 40; ++i) {
        p.NextFrame(1);
        if (p.GetFrame() < last) ++wraps;
        last = p.GetFrame();
    }
    EXPECT_EQ(wraps, 2);
    EXPECT_EQ(p.GetFrame(), 10);
    EXPECT_EQ(p.GetLoopCount(), 0);
    EXPECT_FALSE(p.IsLoop());
}

TEST(PtlPlayerFrame, LoopSwitch)
{
    CSpritePlayer p;
    p.SetLoop(true);
    EXPECT_TRUE(p.IsLoop());
    // Endless looping is stored as a count of -1, and switching it off goes back to a single pass.
    // Other negative counts, such as -5 below, loop as well.
    EXPECT_EQ(p.GetLoopCount(), -1);
    p.SetLoop(false);
    EXPECT_FALSE(p.IsLoop());
    EXPECT_EQ(p.GetLoopCount(), 1);
    p.SetLoopCount(-5);
    EXPECT_TRUE(p.IsLoop());
    p.SetLoopCount(1);
    EXPECT_FALSE(p.IsLoop());
}

TEST(PtlPlayerFrame, SceneWithoutBanksOnlyAdvances)
{
    auto scene = LoadScene(PtlwScene{});
    CSpritePlayer p;
    p.SetScene(scene.get());
    p.SetFrame(299);
    // Without a bank there is no end frame. The step from 299 goes on to 304, past the 300 at
    // which a bank with a stored 0 would end.
    p.NextFrame(5);
    EXPECT_EQ(p.GetFrame(), 304);
}

TEST(PtlPlayerFrame, BankOutOfRangeForANewSceneCountsAsMissing)
{
    auto three = BankScene();
    auto none = LoadScene(PtlwScene{});
    CSpritePlayer p;
    p.SetScene(three.get());
    p.SetAnimBankNo(2);
    p.SetFrame(59);
    p.SetScene(none.get());   // keeps bank 2 and the frame
    EXPECT_EQ(p.GetAnimBankNo(), 2);
    // Bank 2 ended at 60 in the old scene and would have stopped this step there.
    p.NextFrame(3);
    EXPECT_EQ(p.GetFrame(), 62);
}

#if PX_DEBUG
TEST(PtlPlayerFrameDeathTest, MisuseStopsWithTheAssertionReport)
{
    auto scene = BankScene();
    CSpritePlayer p;
    // EXPECT_DEATH matches what the child process writes to stderr. dup2(2, 1) sends the child's
    // stdout there too, so a report printed on stdout is also seen, and the parent's output is not
    // redirected.
    EXPECT_DEATH((dup2(2, 1), p.NextFrame(1)), "ASSERT! \"0\" on file src/quillmark_utl/pictrel/ptl_player.cpp");
    EXPECT_DEATH((dup2(2, 1), p.SetAnimBankNo(0)), "ASSERT! \"m_pScene\" on file .*ptl_player.cpp");
    p.SetScene(scene.get());
    // The scene has banks 0 to 2, so 3 is the first number refused.
    EXPECT_DEATH((dup2(2, 1), p.SetAnimBankNo(3)),
                 "ASSERT! \"bank >= 0 && bank < m_pScene->GetAnimBankCount\\(\\)\" on file .*ptl_player.cpp");
}
#else
TEST(PtlPlayerFrame, MisuseIsRefusedInRelease)
{
    auto scene = BankScene();
    CSpritePlayer p;
    p.SetFrame(4);
    // With no scene at all the frame does not move, unlike with a scene that merely has no banks.
    p.NextFrame(1);
    EXPECT_EQ(p.GetFrame(), 4);
    p.SetAnimBankNo(1);
    EXPECT_EQ(p.GetAnimBankNo(), 0);
    p.SetScene(scene.get());
    p.SetAnimBankNo(2);
    // Both 3 and -1 are ignored and the earlier choice of bank 2 stays; neither is moved to the
    // nearest valid bank.
    p.SetAnimBankNo(3);
    p.SetAnimBankNo(-1);
    EXPECT_EQ(p.GetAnimBankNo(), 2);
}
#endif

}  // namespace
