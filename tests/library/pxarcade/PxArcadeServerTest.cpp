// The arcade server against the simulated cabinet: start phases, inputs with
// edges and history, the bounded reply wait, the error state, the nodes polled.
#include "ArcadeFixture.h"
#include "jxCredit.h"
#include "jxDipsw.h"
#include "jxEeprom.h"

#include <algorithm>
#include <fstream>

namespace {

using ArcadeServer = ArcadeServerFixture;

// Counts the JVS update commands in the board's log. Comparing the count before and after a frame
// shows whether that frame sent a request.
size_t JvsUpdatesSent(HbbSimBoard& board)
{
    const auto codes = board.CommandCodesSeen();
    return size_t(std::count(codes.begin(), codes.end(), PxUint32(BC_CMD_JVS_UPDATE)));
}

TEST_F(ArcadeServer, StartFindsTheNodeAndItsFeatures)
{
    Boot(1);
    EXPECT_EQ(Ctx().m_jxLibInit, 0);
    EXPECT_EQ(Ctx().m_bBasebdAvailable, 1);
    EXPECT_EQ(Ctx().m_jxJvsInit, 0);
    ASSERT_EQ(Ctx().m_JvsNodeCount, 1);
    const JVS_NODE& n = Ctx().m_JvsNode[0];
    EXPECT_EQ(n.Address, 1);
    EXPECT_NE(std::string(n.NodeInfo.IoId).find("SIMULATED"), std::string::npos);
    EXPECT_EQ(n.NodeInfo.NodeFunctionInfo.sw_in.Player, 2);
    EXPECT_EQ(n.NodeInfo.NodeFunctionInfo.coin_in.Slot, 2);
    // The primary holds the node's bus address, not its table index; with one node the secondary
    // stays 0.
    EXPECT_EQ(Ctx().m_JvsPrimary, 1);
    EXPECT_EQ(Ctx().m_JvsSecondary, 0);
    EXPECT_EQ(Ctx().m_bTestMode, 0);
#if PX_DEBUG
    EXPECT_TRUE(Said("(I)ArcadeInit: 1 JVS node(s) found.\n"));
#endif
}

// The operator switches are read once by the first start phase (bit 2 the
// gun vibrators, bits 5-7 the resolution) and not again; the second phase
// sets the EEPROM's 5 ms pause after writes.
TEST_F(ArcadeServer, TheSwitchBankIsReadOnceAtStart)
{
    // The settings file has to be there before Boot, which builds the host on this same directory
    // and runs the start phase that reads the switches.
    std::filesystem::create_directories(m_dir + "/state");
    {
        std::ofstream settings(m_dir + "/state/" + HbbSwitchBank::kSettingsFile);
        // 0xA4 is 1010 0100 in binary: bit 2 is set and bits 5-7 hold 101.
        settings << "dipsw=0xA4\n";
    }
    Boot(1);
    EXPECT_EQ(Ctx().m_jxDipswInit, 0);
    EXPECT_EQ(Ctx().m_DipswData, 0xA4);
    EXPECT_EQ(jxEepromContext.writePause, 5000u);
    // The bank now differs from the server's copy, so a second read in the frames below would show
    // up as 0x20.
    m_host->SwitchBank().SetSettingsSwitches(0x20);
    Settle();
    EXPECT_EQ(Ctx().m_DipswData, 0xA4);
}

TEST_F(ArcadeServer, NothingIsSteppedBeforeInitialize)
{
    // The host is set up by hand because Boot would run the second start phase as well.
    HbbSimConfig config;
    config.stateDir = m_dir + "/state";
    m_host = std::make_unique<HbbSimHost>(config);
    jxHostSet(m_host.get());
    PxArcadeServerResetForTest();
    ASSERT_EQ(PxArcadeServerStart(), 0);
    const size_t before = JvsUpdatesSent(Board());
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetTest);
    // A full frame, send and idle work, must leave the started state alone: no request goes out
    // and the pressed test switch is not read.
    Frame();
    EXPECT_EQ(JvsUpdatesSent(Board()), before);
    EXPECT_EQ(Ctx().m_PushswData.Now, 0);
    EXPECT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_STARTED);
}

TEST_F(ArcadeServer, AnalogValuesArriveHighByteFirstWithSignedDelta)
{
    Boot(1);
    Panel().SetAnalog(2, 0x1234);
    Settle();
    // A reference into the shared context, so each check after a frame sees the values that frame
    // stored.
    const ANALOGSW& a = Ctx().m_JvsNode[0].Analog[2];
    EXPECT_EQ(a.Now, 0x1234);
    Panel().SetAnalog(2, 0x1000);
    Frame();
    EXPECT_EQ(a.Now, 0x1000);
    EXPECT_EQ(a.Old, 0x1234);
    // 0x1000 - 0x1234 is -0x234, or -564; the cast keeps the sign in 16 bits.
    EXPECT_EQ(a.Delta, PxSint16(0x1000 - 0x1234));
    // With the input unchanged, Old catches up with Now and the delta falls back to 0.
    Frame();
    EXPECT_EQ(a.Delta, 0);
}

TEST_F(ArcadeServer, SwitchBytesGiveEdges)
{
    Boot(1);
    Settle();
    struct Step {
        PxUint8 in, now, on, off;
    };
    // Each row is judged against the row before it, so their order matters. On holds the bits
    // newly set and Off those newly cleared: from 0x80 to 0x02, On is 0x02 and Off is 0x80. The
    // repeated 0x82 gives no edges.
    const Step steps[] = {
        {0x82, 0x82, 0x82, 0x00},
        {0x82, 0x82, 0x00, 0x00},
        {0x80, 0x80, 0x00, 0x02},
        {0x02, 0x02, 0x02, 0x80},
        {0x00, 0x00, 0x00, 0x02},
    };
    const DIGITALSW& sw = Ctx().m_JvsNode[0].Digital[1][0];
    for (const Step& s : steps) {
        Panel().SetSwitches(1, 0, s.in);
        Frame();
        EXPECT_EQ(sw.Now, s.now) << int(s.in);
        EXPECT_EQ(sw.On, s.on) << int(s.in);
        EXPECT_EQ(sw.Off, s.off) << int(s.in);
    }
    // The system byte gets its edges in the same way as the player bytes.
    Panel().SetSystem(0x80);
    Frame();
    EXPECT_EQ(Ctx().m_JvsNode[0].System.On, 0x80);
}

TEST_F(ArcadeServer, PushSwitchesFromTheSwitchBank)
{
    Boot(1);
    DIGITALSW& sw = Ctx().m_PushswData;
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetTest);
    Frame();
    // Bit 0 is the test switch and bit 1 the service switch; the mask leaves the other bits of Now
    // out of the comparison.
    EXPECT_EQ(sw.Now & 0x03, 0x01);
    EXPECT_EQ(sw.On, 0x01);
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetTest | HbbInputPanel::kCabinetService);
    Frame();
    // The test switch was already held, so only the service bit counts as newly pressed.
    EXPECT_EQ(sw.On, 0x02);
    EXPECT_EQ(sw.Off, 0x00);
    Panel().SetCabinetSwitches(0);
    Frame();
    EXPECT_EQ(sw.Off, 0x03);
    EXPECT_EQ(sw.Now & 0x03, 0);

    // A failed read keeps the byte and reports no edges.
    Panel().SetCabinetSwitches(HbbInputPanel::kCabinetTest);
    Frame();
    const PxUint8 held = sw.Now;
    const PxUint32 available = jxDipswContext.available;
    // Clearing this makes the switch read fail. The context is a global, so the saved value goes
    // back right after the frame.
    jxDipswContext.available = 0;
    // Releasing the switch during the failed read matters: a read that worked would report Off as
    // 0x01 and drop the bit from Now.
    Panel().SetCabinetSwitches(0);
    Frame();
    jxDipswContext.available = available;
    EXPECT_EQ(sw.Now, held);
    EXPECT_EQ(sw.On, 0);
    EXPECT_EQ(sw.Off, 0);
}

TEST_F(ArcadeServer, LateReplyHoldsInputsAndIsTakenNextFrame)
{
    Boot(1);
    Panel().SetAnalog(0, 0x1100);
    Settle();
    Panel().SetSwitches(0, 0, 0x02);
    // The step from 0x1100 to 0x1111 leaves a delta of 0x11, and the switch leaves an edge, so the
    // silent frame below has something to clear.
    Panel().SetAnalog(0, 0x1111);
    Frame();
    JVS_NODE& n = Ctx().m_JvsNode[0];
    ASSERT_EQ(n.Digital[0][0].On, 0x02);
    ASSERT_EQ(n.Analog[0].Delta, 0x11);
    const PxSint32 tablePos = Ctx().m_JvsErrorTablePos;

    Panel().SetAnalog(0, 0x2222);
    Board().SetSilent(BC_CMD_JVS_UPDATE, true);
    const PxUint64 sent = m_clock.now;
    Frame();
    EXPECT_EQ(n.bRequested, 1);
    EXPECT_EQ(n.Analog[0].Now, 0x1111);
    EXPECT_EQ(n.Analog[0].Old, 0x1111);
    EXPECT_EQ(n.Analog[0].Delta, 0);
    EXPECT_EQ(n.Digital[0][0].Now, 0x02);
    EXPECT_EQ(n.Digital[0][0].On, 0);
    // A late reply is booked neither as a failure nor as a success: the error count and the table
    // position both stay.
    EXPECT_EQ(Ctx().m_JvsErrorCount, 0);
    EXPECT_EQ(Ctx().m_JvsErrorTablePos, tablePos);
    // The wait is bounded: about 15 ms of the clock, not longer.
    EXPECT_GE(m_clock.now - sent, 15000u);
    // The clock moves 1000 microseconds at every read, so 15 ms pass in about fifteen reads; the
    // upper bound leaves room for the frame's other reads.
    EXPECT_LT(m_clock.now - sent, 40000u);
#if PX_DEBUG
    EXPECT_TRUE(Said("JvsReceive: time out ("));
#endif

    // The reply arrives late: the next frame sends nothing and takes it.
    Board().SetSilent(BC_CMD_JVS_UPDATE, false);
    Board().AnswerPending();
    const size_t updates = JvsUpdatesSent(Board());
    Frame();
    EXPECT_EQ(JvsUpdatesSent(Board()), updates);
    EXPECT_EQ(n.bRequested, 0);
    EXPECT_EQ(n.Analog[0].Now, 0x2222);
    // Two frames advance the table by one place, because a poll is entered only once its reply is
    // taken. The modulo covers a step from the last entry back to 0.
    EXPECT_EQ(Ctx().m_JvsErrorTablePos, (tablePos + 1) % PX_ARCADE_ERROR_TABLE);
#if PX_DEBUG
    EXPECT_TRUE(Said("JvsSend: already requested.(node0 skipped)\n"));
#endif
}

// A request outstanding for longer than 32-bit microseconds hold (about
// 36 minutes) still counts as timed out: the frame does not wait on it.
TEST_F(ArcadeServer, ARequestOutstandingForAnHourDoesNotHoldTheFrame)
{
    Boot(1);
    Settle();
    Board().SetSilent(BC_CMD_JVS_UPDATE, true);
    Frame();
    JVS_NODE& n = Ctx().m_JvsNode[0];
    ASSERT_EQ(n.bRequested, 1);
    // 2200 s is 2,200,000,000 microseconds, above the signed 32-bit limit of 2,147,483,647. The
    // request stays open, so the second jump adds to the first: 5800 s in all, above the unsigned
    // limit of 4,294,967,296 too.
    for (const PxUint64 later : {PxUint64(2200) * 1000000, PxUint64(3600) * 1000000}) {
        m_clock.now += later;
        Messages().clear();
        // Taken after the jump, so that only the time spent inside the frame is measured.
        const PxUint64 before = m_clock.now;
        Frame();
        EXPECT_LT(m_clock.now - before, 40000u) << "the reply wait is bounded";
        EXPECT_EQ(n.bRequested, 1);
#if PX_DEBUG
        EXPECT_TRUE(Said("JvsReceive: time out (")) << Messages();
#endif
    }
    Board().SetSilent(BC_CMD_JVS_UPDATE, false);
    Board().AnswerPending();
    Frame();
    EXPECT_EQ(n.bRequested, 0);
}

TEST_F(ArcadeServer, TenFailedRepliesInARowSetTheErrorStateForGood)
{
    Boot(1);
    Settle();
    // Replies still arrive but carry a failure, unlike a silent board, whose timeouts are not
    // counted.
    Board().ForceResult(BC_CMD_JVS_UPDATE, -1);
    for (int i = 1; i <= 9; ++i) {
        Frame();
        EXPECT_EQ(PxArcadeServerGetJvsError(), 0) << i;
    }
    EXPECT_EQ(Ctx().m_JvsErrorCount, 9);
    Frame();
    EXPECT_EQ(PxArcadeServerGetJvsError(), 1);
    const PxSint32 pos = Ctx().m_JvsErrorTablePos;

    // Good replies do not lift the state. Once it is set, the error bookkeeping stands still as
    // well: the count stays at 10 and the table position does not move.
    Board().ForceResult(BC_CMD_JVS_UPDATE, 0);
    Panel().SetAnalog(1, 0x4321);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(PxArcadeServerGetJvsError(), 1);
    EXPECT_EQ(Ctx().m_JvsErrorCount, 10);
    EXPECT_EQ(Ctx().m_JvsErrorTablePos, pos);
    // Inputs still flow while the state holds.
    EXPECT_EQ(Ctx().m_JvsNode[0].Analog[1].Now, 0x4321);
#if PX_DEBUG
    EXPECT_TRUE(Said("JvsReceive: err="));
#endif
}

TEST_F(ArcadeServer, SixtyFailuresInTheLastSixHundredPollsSetTheErrorState)
{
    Boot(1);
    Settle();
    // Boot and Settle have already made entries, so good polls first bring the position round to
    // 0; from there the loop index equals the table index.
    const PxSint32 start = Ctx().m_JvsErrorTablePos;
    // 600 polls from the table's start, failing every tenth from the sixth on:
    // 59 failures, never two in a row.
    int polls = 0;
    while ((start + polls) % PX_ARCADE_ERROR_TABLE != 0) {
        Frame();
        ++polls;
    }
    for (int i = 0; i < PX_ARCADE_ERROR_TABLE; ++i) {
        // Failures fall on 5, 15, up to 585, which makes 59; the limit of 590 leaves out 595,
        // which would be the sixtieth. The nine good replies between them keep the run of failures
        // at one.
        const bool fail = i % 10 == 5 && i < 590;
        Board().ForceResult(BC_CMD_JVS_UPDATE, fail ? -1 : 0);
        Frame();
        // After poll 599 the position is 599, the last entry, just before it wraps.
        if (i == PX_ARCADE_ERROR_TABLE - 2) {
            EXPECT_EQ(Ctx().m_JvsErrorTablePos, PX_ARCADE_ERROR_TABLE - 1);
        }
    }
    EXPECT_EQ(Ctx().m_JvsErrorTablePos, 0);   // 600 polls: round once
    Board().ForceResult(BC_CMD_JVS_UPDATE, 0);
    EXPECT_EQ(std::count(std::begin(Ctx().m_JvsErrorTable), std::end(Ctx().m_JvsErrorTable), 1), 59);
    EXPECT_EQ(PxArcadeServerGetJvsError(), 0);
    // One more failure replaces a success: 60.
    Board().ForceResult(BC_CMD_JVS_UPDATE, -1);
    // This poll overwrites entry 0, which held a success, so the table goes from 59 failures to
    // 60.
    Frame();
    Board().ForceResult(BC_CMD_JVS_UPDATE, 0);
    EXPECT_EQ(PxArcadeServerGetJvsError(), 1);
    // A count of 1 shows that the table set the state, not the rule of ten failures in a row.
    EXPECT_EQ(Ctx().m_JvsErrorCount, 1);
}

TEST_F(ArcadeServer, OutsideTestModeOnlyTheNearestTwoNodesArePolled)
{
    Boot(3);
    ASSERT_EQ(Ctx().m_JvsNodeCount, 3);
    // Entry 0 has the highest address. Primary and secondary take the addresses of entries 0 and
    // 1.
    EXPECT_EQ(Ctx().m_JvsNode[0].Address, 3);
    EXPECT_EQ(Ctx().m_JvsNode[1].Address, 2);
    EXPECT_EQ(Ctx().m_JvsNode[2].Address, 1);
    EXPECT_EQ(Ctx().m_JvsPrimary, 3);
    EXPECT_EQ(Ctx().m_JvsSecondary, 2);
    // Bus node index 0 is next to the base board, entry 0 of the table.
    for (int i = 0; i < 3; ++i) Panel(i).SetAnalog(4, PxUint16(0x100 * (i + 1)));
    Settle();
    EXPECT_EQ(Ctx().m_JvsNode[0].Analog[4].Now, 0x100);
    EXPECT_EQ(Ctx().m_JvsNode[1].Analog[4].Now, 0x200);
    // The third panel has held 0x300 since before Settle, so a 0 here means the node was not
    // polled.
    EXPECT_EQ(Ctx().m_JvsNode[2].Analog[4].Now, 0);

    Ctx().m_bTestMode = 1;
    Settle();
    EXPECT_EQ(Ctx().m_JvsNode[2].Analog[4].Now, 0x300);
}

TEST_F(ArcadeServer, WithoutTheBaseBoardThereIsNoJvsAndTheBackupRecordDefaults)
{
    HbbSimConfig config;
    config.stateDir = m_dir + "/state";
    m_host = std::make_unique<HbbSimHost>(config);
    // The device must be gone before the first start phase, which looks for the base board.
    m_host->SetDeviceMissing(true);
    jxHostSet(m_host.get());
    PxArcadeServerResetForTest();
    ASSERT_EQ(PxArcadeServerStart(), 0);
    // A missing base board is no start error: both phases return 0, and the context records what
    // is absent.
    ASSERT_EQ(PxArcadeServerInitialize(), 0);
    EXPECT_EQ(Ctx().m_bBasebdAvailable, 0);
    EXPECT_EQ(Ctx().m_jxJvsInit, -1);
    EXPECT_EQ(Ctx().m_JvsNodeCount, 0);
    EXPECT_EQ(Ctx().m_Backup.m_CreditData.Player[0].Base, 1);
    EXPECT_EQ(Ctx().m_Credit.m_Config.MaxCredit, 99);
    // A frame must also get through with no node in the table.
    Frame();
#if PX_DEBUG
    EXPECT_TRUE(Said("ArcadeInit: jxJvsInit skipped.\n"));
    EXPECT_TRUE(Said("ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_BACKUP) skipped.\n"));
#endif
}

TEST_F(ArcadeServer, BrokenRecordsTakeTheirDefaultsAndAreWrittenBack)
{
    // The state directory is new, so this first start finds no valid records, takes the defaults
    // and stores them.
    Boot(1);
#if PX_DEBUG
    EXPECT_TRUE(Said("ArcadeInit: JX_SYSDATA_CREDIT broken.(code="));
#endif
    EXPECT_EQ(Ctx().m_Credit.m_Config.MaxCredit, 99);
    // Stop destroys the host, and the next Boot builds another on the same directory, so the
    // second start can only find what was stored there.
    Stop();
    // Cleared so that the checks below see the messages of the second start alone.
    Messages().clear();
    Boot(1);
#if PX_DEBUG
    EXPECT_FALSE(Said("JX_SYSDATA_CREDIT broken"));
    EXPECT_FALSE(Said("JX_SYSDATA_BACKUP broken"));
    EXPECT_FALSE(Said("boot id crc broken"));
    // The static record is never written back.
    EXPECT_TRUE(Said("JX_SYSDATA_STATIC broken"));
#endif
    EXPECT_EQ(Ctx().m_Credit.m_Config.MaxCredit, 99);
}

TEST_F(ArcadeServer, WithoutTheEepromItsRecordsTakeTheirDefaults)
{
    HbbSimConfig config;
    config.stateDir = m_dir + "/state";
    m_host = std::make_unique<HbbSimHost>(config);
    // With its functions off the EEPROM fails to initialize; the error is kept in the context
    // while both start phases still return 0.
    m_host->Eeprom().SetFunctions(0);
    jxHostSet(m_host.get());
    PxArcadeServerResetForTest();
    ASSERT_EQ(PxArcadeServerStart(), 0);
    ASSERT_EQ(PxArcadeServerInitialize(), 0);
    EXPECT_LT(Ctx().m_jxEepromInit, 0);
    // The marker in the checksum field shows that defaults were filled in.
    EXPECT_EQ(Ctx().m_Static.m_Crc, JX_SYSDATA_CRC_MARKER);
    EXPECT_EQ(Ctx().m_Credit.m_Config.MaxCredit, 99);
    // The boot-id record too, not left zero.
    EXPECT_EQ(Ctx().m_BootIdCrc.m_Crc, JX_SYSDATA_CRC_MARKER);
    // The base-board record is still read: coins are still counted.
    Settle();
    Panel().InsertCoin(1);
    Settle();
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 1u);
#if PX_DEBUG
    EXPECT_TRUE(Said("ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_CREDIT) skipped.\n"));
    EXPECT_TRUE(Said("ArcadeInit: jxBackupRecordReadDup(JX_SYSDATA_NETWORK eth1) skipped.\n"));
#endif
}

TEST_F(ArcadeServer, EnumerationFailingPartWayLeavesCreditsAndBackupUnstarted)
{
    HbbSimConfig config;
    config.stateDir = m_dir + "/state";
    config.jvsNodes = 2;
    // Built by hand, since one node has to be made to refuse a command before the server starts.
    m_host = std::make_unique<HbbSimHost>(config);
    // The second node (table entry 1) does not know the identification command.
    m_host->Board().Jvs().Node(1).refused = 0x10;
    jxHostSet(m_host.get());
    PxArcadeServerResetForTest();
    ASSERT_EQ(PxArcadeServerStart(), 0);
    // The phase reports the failure, yet the server still ends up running, and m_jxJvsInit is 0
    // because it was the enumeration that failed, not the JVS start itself.
    EXPECT_EQ(PxArcadeServerInitialize(), -1);
    EXPECT_EQ(PxArcadeServerGetStatus(), PX_ARCADE_STATUS_RUNNING);
    EXPECT_EQ(Ctx().m_jxJvsInit, 0);
    // Credits and backup stay at -1, and no primary is chosen, so the coin inserted below is not
    // counted.
    EXPECT_EQ(Ctx().m_jxCreditInit, -1);
    EXPECT_EQ(Ctx().m_jxBackupInit, -1);
    EXPECT_EQ(Ctx().m_JvsPrimary, 0);
    // The first node still runs; its coins go nowhere and nothing is written.
    Panel(0).InsertCoin(1);
    Panel(0).SetAnalog(0, 0x5555);
    Settle();
    Settle();
    EXPECT_EQ(Ctx().m_JvsNode[0].Analog[0].Now, 0x5555);
    EXPECT_EQ(Ctx().m_Backup.m_Bookkeeping.TotalCoin, 0u);
    EXPECT_EQ(Ctx().m_bBackupModified, 0);
#if PX_DEBUG
    EXPECT_FALSE(Said("backup updated"));
#endif
}

}  // namespace
