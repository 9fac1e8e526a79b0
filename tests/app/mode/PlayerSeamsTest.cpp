// The seams the player manager fills, called through the real manager: the
// attack-wait table's both-players adjustment, the UI player's guns as
// cursors (a dead player's view follows the other gun), and the credit
// manager's message that restarts a continue countdown.
#include "PlayerRig.h"

#include "AttackWaitMgr.h"
#include "WnZelDevice.h"

#include <memory>

using namespace player_rig;

namespace {

class PlayerSeams : public PlayerRig {};

// One class, one level: first wait 100, second 200, adjustments -10 and -20.
std::vector<PxUint8> OneClassTable()
{
    const PxSint32 words[] = {1, 1, 100, 200, -10, -20};
    std::vector<PxUint8> bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

}  // namespace

TEST_F(PlayerSeams, TheAttackWaitAdjustmentAppliesWhileBothPlayersAreInPlay)
{
    Kalvret::NativeData::AttackWaitMgr waits;
    const std::vector<PxUint8> bytes = OneClassTable();
    waits.LoadBytes(&bytes);
    MakeManager();
    EXPECT_EQ(waits.GetAttackWaitFirst(0, 0), 100);
    Enter(0);
    EXPECT_EQ(waits.GetAttackWaitFirst(0, 0), 100);
    Enter(1);
    EXPECT_EQ(waits.GetAttackWaitFirst(0, 0), 90);
    EXPECT_EQ(waits.GetAttackWaitSecond(0, 0), 180);
    P(1)->SetPlayerMode(PM_CONT);   // waiting for a continue is not in play
    EXPECT_EQ(waits.GetAttackWaitFirst(0, 0), 100);
}

TEST_F(PlayerSeams, TheUiCursorOfAPlayerOutOfPlayFollowsTheOtherGun)
{
    const std::unique_ptr<zel::InputDevice> device(GetZelCustomInput());
    WnZelInputDevice& in = static_cast<WnZelInputDevice&>(*device);
    MakeManager();
    Enter(0);
    Buttons(1, 0, kSide);   // only player 1's gun holds its side button
    Frame();
    in.UpdateFrame();
    // Player 1 has not entered: its view follows player 0's gun.
    EXPECT_EQ(in.View(0).key & WnZelInputDevice::KEY_SIDE, 0);
    EXPECT_EQ(in.View(1).key & WnZelInputDevice::KEY_SIDE, 0);
    Enter(1);
    Buttons(1, 0, kSide);
    Frame();
    in.UpdateFrame();
    EXPECT_EQ(in.View(0).key & WnZelInputDevice::KEY_SIDE, 0);
    EXPECT_NE(in.View(1).key & WnZelInputDevice::KEY_SIDE, 0);
    P(0)->SetPlayerMode(PM_STANDBY);
    in.UpdateFrame();
    EXPECT_NE(in.View(0).key & WnZelInputDevice::KEY_SIDE, 0);   // player 0 left: the other gun
}

TEST_F(PlayerSeams, CreditsRestartTheCountdownOfAPlayerInTheContinueOnly)
{
    MakeManager();
    Enter(0);
    Enter(1);
    P(1)->SetPlayerMode(PM_CONTINIT);
    Frames(100);
    ASSERT_EQ(P(1)->GetPlayerMode(), PM_CONT);
    EXPECT_TRUE(PlMgr_IsWaitContinue(1));
    // The credit manager's message 7, sent to both: player 0 plays on, its
    // countdown (left from an earlier continue) untouched.
    P(0)->m_ContinueTimer = 450.0f;
    PlMgr_SendMessage(2, PLMSG_CREDIT, 0, 0);
    EXPECT_FLOAT_EQ(P(1)->GetContinueTimerFrames(), 900.0f);
    EXPECT_EQ(P(0)->GetPlayerMode(), PM_GAME);
    EXPECT_FLOAT_EQ(P(0)->GetContinueTimerFrames(), 450.0f);
}
