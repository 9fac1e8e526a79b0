// Coins into credits through the credit engine, credit events back to the
// nodes, and the backup record written when the engine changes.
#include "ArcadeFixture.h"
#include "jxCredit.h"
#include "jxJvs.h"
#include "jxSysData.h"

#include <vector>

namespace {

using ArcadeCredit = ArcadeServerFixture;

TEST_F(ArcadeCredit, CoinBecomesACreditAndSurvivesARestart)
{
    Boot(1);
    Settle();
    Panel().InsertCoin(1);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.CoinChute[0], 1u);
    EXPECT_EQ(Ctx().m_Backup.m_CreditData.Player[0].Credit, 1);
    EXPECT_EQ(Ctx().m_bBackupModified, 0);
#if PX_DEBUG
    EXPECT_TRUE(Said("backup updated\n"));
#endif
    Stop();
    Boot(1);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
    EXPECT_EQ(Ctx().m_Backup.m_CreditData.Player[0].Credit, 1);
}

TEST_F(ArcadeCredit, WithTwoNodesTheSecondCountsAsCreditNodeTwo)
{
    Boot(2);
    Settle();
    // Table entry 1 is bus node 1, the one further from the base board.
    Panel(1).InsertCoin(1);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.CoinChute[2], 1u);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.CoinChute[0], 0u);
    Panel(0).InsertCoin(2);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.CoinChute[1], 1u);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 2u);
}

// Only the first two coin slots of a node are counted, whatever it reports.
TEST_F(ArcadeCredit, ANodeWithMoreSlotsCountsItsFirstTwo)
{
    Boot(1);
    Ctx().m_JvsNode[0].NodeInfo.NodeFunctionInfo.coin_in.Slot = 4;
    Settle();
    Panel().InsertCoin(2);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.CoinChute[1], 1u);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
}

TEST_F(ArcadeCredit, TestModeCountsNoCoinsAndWritesNothing)
{
    Boot(1);
    Settle();
    Ctx().m_bTestMode = 1;
    Panel().InsertCoin(1);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 0u);
    // Back out of test mode the counter is only a new reference.
    Ctx().m_bTestMode = 0;
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 0u);
}

TEST_F(ArcadeCredit, FailedBackupWriteIsRepeatedUntilItSucceeds)
{
    Boot(1);
    Settle();
    Messages().clear();
    Board().SetSramFails(true);
    Panel().InsertCoin(1);
    Settle();
    Frame();
    EXPECT_EQ(Ctx().m_bBackupModified, 1);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
#if PX_DEBUG
    EXPECT_FALSE(Said("backup updated"));
#endif
    Board().SetSramFails(false);
    Frame();
    Frame();
    EXPECT_EQ(Ctx().m_bBackupModified, 0);
#if PX_DEBUG
    const std::string& m = Messages();
    const size_t first = m.find("backup updated\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(m.find("backup updated\n", first + 1), std::string::npos);
#endif
}

// A copy that cannot be written (a worn SRAM area): the primary holds the
// record, the write reports the primary's success, and the record is not
// written again on every idle step.
TEST_F(ArcadeCredit, ABackupWhoseCopyCannotBeWrittenIsWrittenOnce)
{
    Boot(1);
    Settle();
    Messages().clear();
    const JX_BACKUP_RECORD& copy = jxSysDataRecord_Backup[1];
    Board().SetSramBadArea(copy.m_StartAdr, copy.m_Size);
    Panel().InsertCoin(1);
    Settle();
    EXPECT_EQ(Ctx().m_bBackupModified, 0);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
    const auto* image = reinterpret_cast<const PxUint8*>(&Ctx().m_Backup);
    EXPECT_EQ(Board().SramBytes(jxSysDataRecord_Backup[0].m_StartAdr, sizeof Ctx().m_Backup),
              std::vector<PxUint8>(image, image + sizeof Ctx().m_Backup));
    const PxUint32 steps = Board().SramStepCount();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Board().SramStepCount(), steps) << "nothing written while nothing changed";
    Board().SetSramBadArea(0, 0);
}

TEST_F(ArcadeCredit, CoinDecrementGoesOutWithTheNextRequest)
{
    Boot(1);
    Panel().InsertCoin(1, 0x105);
    Settle();
    ASSERT_EQ(Panel().Coins(1), 0x105);
    jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 0x100);
    Frame();
    EXPECT_GE(jxJvspCheckCommand(&Ctx().m_JvsNode[0].Req, 0x30), 0);
    Frame();
    EXPECT_EQ(Panel().Coins(1), 0x05);
#if PX_DEBUG
    EXPECT_TRUE(Said("Credit Event - CoinDecrement [1][1][100]\n"));
#endif
}

TEST_F(ArcadeCredit, DecrementWaitsWhileTheNodesReplyIsLate)
{
    Boot(1);
    Panel().InsertCoin(1, 0x105);
    Settle();
    Board().SetSilent(BC_CMD_JVS_UPDATE, true);
    jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 0x100);
    Frame();
    ASSERT_EQ(Ctx().m_JvsNode[0].bRequested, 1);
    Board().SetSilent(BC_CMD_JVS_UPDATE, false);
    Board().AnswerPending();
    Frame();   // takes the late reply; nothing was sent
    Frame();
    Frame();
    EXPECT_EQ(Panel().Coins(1), 0x05);
}

TEST_F(ArcadeCredit, OtherEventsAreReportedAndDoNotBlockTheQueue)
{
    Boot(1);
    Panel().InsertCoin(1, 0x105);
    Settle();
    jxCreditSetEvent(7, 0, 0, 0);
    jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 0x100);
    Frame();
    Frame();
    EXPECT_EQ(Panel().Coins(1), 0x05);
    EXPECT_EQ(jxCreditGetEvent(), nullptr);
#if PX_DEBUG
    EXPECT_TRUE(Said("Credit Event - Unknown [7]\n"));
#endif
}

TEST_F(ArcadeCredit, DecrementForAMissingNodeStaysPending)
{
    Boot(1);
    Settle();
    jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, 2, 1, 0x100);
    jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, 1, 1, 0x100);
    Frame();
    Frame();
    // The second event waits behind the first.
    EXPECT_NE(jxCreditGetEvent(), nullptr);
#if PX_DEBUG
    const std::string& m = Messages();
    const size_t first = m.find("Err: JVS node was not found\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(m.find("Err: JVS node was not found\n", first + 1), std::string::npos);
#endif
}

}  // namespace
