// The game's sprite player without drawing: sleep, advancing, bank chains,
// the colour packing and the texture-exchange checks.
#include "CsSceneSupport.h"
#include "csplayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The player is left uninitialised until a test calls Start, so defaults can be tested on it as it
// stands. It is declared last and so destroyed first, before the scene and crops whose addresses
// Initialize receives.
class CsPlayer : public ::testing::Test {
protected:
    void Start(int32_t endFrame, int banks, PxBool loop)
    {
        const std::vector<uint8_t> s = PtlwWriteScene(CsTest::Scene({{0, 0, 8, 8}}, endFrame, banks));
        const std::vector<uint8_t> c = PtlwWriteCrops(CsTest::Quadrants());
        ASSERT_TRUE(scene.LoadFromPointer(s.data(), s.size()));
        ASSERT_TRUE(crops.LoadFromPointer(c.data(), c.size()));
        player.Initialize(&crops, &scene, loop, 1.0f, 5000);
    }
    Pictrel::CScene scene;
    CPtTextureCrops crops;
    CPtPlayer       player;
};

// Runs without Start: the end frame is -1 for want of a scene. The two depths fit -1.01 less
// 0.0001 per priority step: 5000 steps take off 0.5 and give -1.51.
TEST_F(CsPlayer, StartsWithItsDefaults)
{
    EXPECT_EQ(player.GetPriority(), 5000);
    EXPECT_EQ(player.GetBlendMode(), ZT_BLEND_MODE_ONE);
    EXPECT_TRUE(player.GetEnable());
    EXPECT_TRUE(player.GetVisible());
    EXPECT_EQ(player.GetNextAnimBank(), -1);
    EXPECT_EQ(player.GetEndFrame(), -1);   // no scene yet
    for (int i = 0; i < PT_TEXEXCHANGE_CNT; ++i) EXPECT_EQ(player.GetTextureExchange(i).queueno, -1);
    EXPECT_FLOAT_EQ(CPtPlayer::PriorityDepth(5000), -1.51f);
    EXPECT_FLOAT_EQ(CPtPlayer::PriorityDepth(0), -1.01f);
}

TEST_F(CsPlayer, ASleepHoldsTheFirstFrameForItsVideoFrames)
{
    // With an end frame of 100 the few steps below stay clear of the loop point, so the frame
    // values come from sleep and advance alone.
    Start(100, 1, PX_TRUE);
    player.SetSleepFrame(30);
    // Thirty steps use the sleep up exactly and leave nothing over, so the frame is still 0; the
    // 31st step is the first to move it.
    for (int i = 0; i < 30; ++i) player.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(player.GetFrame(), 0);
    player.AdvanceFrames(1);
    EXPECT_FLOAT_EQ(player.GetFrame(), 1);
    EXPECT_FLOAT_EQ(player.GetSleepFrame(), 0);
    // A step that outlasts the sleep advances by what is left over.
    player.SetSleepFrame(0.5f);
    // Half a frame of the step goes to the sleep and 1.5 is left over: 1 + 1.5 = 2.5.
    player.AdvanceFrames(2);
    EXPECT_FLOAT_EQ(player.GetFrame(), 2.5f);
}

TEST_F(CsPlayer, ADisabledPlayerNeitherSleepsNorAdvances)
{
    Start(100, 1, PX_TRUE);
    player.SetSleepFrame(2);
    player.SetEnable(PX_FALSE);
    // On an enabled player this step would use up the sleep of 2 and advance by the remaining 3;
    // disabled, it must change neither value.
    player.AdvanceFrames(5);
    EXPECT_FLOAT_EQ(player.GetSleepFrame(), 2);
    EXPECT_FLOAT_EQ(player.GetFrame(), 0);
}

TEST_F(CsPlayer, AChainedBankWaitsForTheCurrentOneToEndThenLoops)
{
    Start(10, 3, PX_TRUE);
    // Chaining switches looping off although Start asked for it, because a looping bank would wrap
    // at frame 10 and not reach the end that triggers the change.
    player.SetNextAnimBank(2);
    EXPECT_FALSE(player.IsLoop());
    for (int i = 0; i < 9; ++i) player.AdvanceFrames(1);
    EXPECT_EQ(player.GetAnimBankNo(), 0);
    // Nine steps stop at frame 9, still in bank 0. The tenth reaches the end frame, which takes
    // bank 2, restarts at 0, turns looping back on and empties the pending slot.
    player.AdvanceFrames(1);
    EXPECT_EQ(player.GetAnimBankNo(), 2);
    EXPECT_FLOAT_EQ(player.GetFrame(), 0);
    EXPECT_TRUE(player.IsLoop());
    EXPECT_EQ(player.GetNextAnimBank(), -1);
    // Fifteen steps in a ten-frame bank: ten bring it round to 0 and five more reach frame 5,
    // without leaving bank 2.
    for (int i = 0; i < 15; ++i) player.AdvanceFrames(1);
    EXPECT_EQ(player.GetAnimBankNo(), 2);
    EXPECT_FLOAT_EQ(player.GetFrame(), 5);   // looped once
}

TEST_F(CsPlayer, SkipAnimationTakesThePendingBankAndJumpsToItsEnd)
{
    Start(10, 2, PX_TRUE);
    player.SetNextAnimBank(1);
    // The pending bank is taken first and the frame is set afterwards, so 10 is the end of bank 1,
    // not of bank 0.
    player.SkipAnimation();
    EXPECT_EQ(player.GetAnimBankNo(), 1);
    EXPECT_TRUE(player.IsLoop());
    EXPECT_EQ(player.GetNextAnimBank(), -1);
    EXPECT_FLOAT_EQ(player.GetFrame(), 10);
    // Nothing is pending any more, so the cancel must leave the current bank and its end frame
    // alone.
    player.CancelNextAnimBank();
    EXPECT_EQ(player.GetEndFrame(), 10);
}

// Input and output differ in byte order. In 0x80FF0011 the low byte 0x11 is red, 0x00 green, 0xFF
// blue and 0x80 alpha, so the packed result is 80 11 00 FF. Scaling comes with a clamp to 0..255:
// 0x80 times 1.5 is 192, or 0xC0, while 0x80 times 2 is 256 and becomes 255.
TEST(CsPlayerColour, ChannelsAreScaledTruncatedAndRepackedAlphaRedGreenBlue)
{
    struct Case {
        PxUint32    lib;   // red in the low byte
        DvColorReal k;
        PxUint32    packed;
    } cases[] = {
        {0xFFFFFFFFu, {1, 1, 1, 1}, 0xFFFFFFFFu},
        {0xFFFFFFFFu, {1, 1, 1, 0.5f}, 0x7FFFFFFFu},   // 127.5 truncated
        {0x80FF0011u, {1, 1, 1, 1}, 0x801100FFu},      // red and blue change bytes
        {0xFF0000FFu, {0.5f, 1, 1, 1}, 0xFF7F0000u},
        {0x40302010u, {0, 0, 0, 0}, 0x00000000u},
        {0xFFFFFFFFu, {1, 1, 1, -0.01f}, 0x00FFFFFFu},   // below 0: 0, not a wrapped byte
        {0x80808080u, {2, 1.5f, -3, 1}, 0x80FFC000u},    // above 255: 255
        {0x00000001u, {300, 1, 1, 1}, 0x00FF0000u},
        {0xFFFFFFFFu, {1, 1, 1, 1.0e10f}, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) EXPECT_EQ(CPtPlayer::ModulateColor(c.lib, c.k), c.packed) << std::hex << c.lib;
}

TEST(CsPlayerExchange, RegisterAndCancelSetTheSlot)
{
    // The exchange slots work without a scene or crops, so no Start is needed.
    CPtPlayer player;
    auto* surface = reinterpret_cast<DvTextureSurface*>(0x10);   // only stored
    player.RegistTextureExchange(3, 7, surface, PX_TRUE, PX_FALSE);
    EXPECT_EQ(player.GetTextureExchange(3).queueno, 7);
    EXPECT_EQ(player.GetTextureExchange(3).texture, surface);
    EXPECT_TRUE(player.GetTextureExchange(3).flipv);
    EXPECT_FALSE(player.GetTextureExchange(3).fliph);
    player.CancelTextureExchange(3);
    EXPECT_EQ(player.GetTextureExchange(3).queueno, -1);
    EXPECT_EQ(player.GetTextureExchange(3).texture, nullptr);
    EXPECT_FALSE(player.GetTextureExchange(3).flipv);
}

#if PX_DEBUG
// Death tests match what the child writes to standard error, while the assertion prints on
// standard output. The dup2 joins the two; it runs in the child process, so the parent's output is
// unaffected.
TEST(CsPlayerDeathTest, ABadExchangeNumberOrNoTextureStops)
{
    auto* surface = reinterpret_cast<DvTextureSurface*>(0x10);
    // Slot 3 is accepted above, so 4 is the first number past the end.
    EXPECT_DEATH((dup2(2, 1), CPtPlayer().RegistTextureExchange(4, 0, surface, 0, 0)),
                 "ASSERT! \"no >= 0 && no < PT_TEXEXCHANGE_CNT\" on file sys/csplayer.cpp, [0-9]+ line");
    // The slot number is valid here, which leaves the null texture as the thing that stops the
    // call.
    EXPECT_DEATH((dup2(2, 1), CPtPlayer().RegistTextureExchange(0, 0, nullptr, 0, 0)),
                 "ASSERT! \"tex\" on file sys/csplayer.cpp, [0-9]+ line");
    EXPECT_DEATH((dup2(2, 1), CPtPlayer().CancelTextureExchange(-1)),
                 "ASSERT! \"no >= 0 && no < PT_TEXEXCHANGE_CNT\" on file sys/csplayer.cpp, [0-9]+ line");
}
#endif

}  // namespace
