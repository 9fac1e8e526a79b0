// JVS bus operations against the simulated cabinet: start-up on buses of
// several sizes, request slots, failures and the maker-unique handler.
#include "JxBoardFixture.h"
#include "bcCmd.h"

#include <cstring>
#include <vector>

namespace {

// Fixture for tests that drive the bus layer against a simulated cabinet. The usual path is to
// boot a board with a chosen number of nodes, let jxJvsInit reset the bus and hand out addresses,
// then build a request, send it and poll for its reply. Board and node failures come out of the
// receive call, while the send before it still returns 0.
class JvsBus : public JxBoardFixture {
protected:
    // Boots the board but leaves the bus unstarted, so a test can still set up faults before it
    // calls jxJvsInit. The latency is counted in polls: with 2, a reply is pending twice and the
    // third poll gets it.
    void StartWithNodes(int nodes, PxUint32 latency = 0)
    {
        HbbSimConfig config;
        config.jvsNodes = nodes;
        config.ackLatency = latency;
        Start(config);
    }
    // Polls until the reply is no longer pending.
    PxSint32 Receive(const JX_JVS_REQ& q, JX_JVS_ACK& a)
    {
        // The bound turns a reply that fails to arrive into a JX_JVS_PENDING result instead of a
        // hung test.
        for (int i = 0; i < 100; ++i) {
            const PxSint32 r = jxJvsRecvAcknowledge(&q, &a);
            if (r != JX_JVS_PENDING) return r;
        }
        return JX_JVS_PENDING;
    }
};

}  // namespace

TEST_F(JvsBus, StartsWithoutAnyIoBoard)
{
    StartWithNodes(0);
    JxMessageCapture capture;
    jxJvsDebugLevel = 1;
    // An empty bus is a successful start: the message is printed, yet the layer counts as running
    // and reports 0 nodes, not an error code.
    EXPECT_EQ(jxJvsInit(), 0);
    // The level is a global that outlives the test, so it goes back to 0 before the next one runs.
    jxJvsDebugLevel = 0;
    EXPECT_EQ(jxJvsGetNodes(), 0);
    EXPECT_EQ(jxJvsCheckInit(), 1);
    EXPECT_EQ(capture.Text(), "[err]No JVS I/O Board\n");
}

TEST_F(JvsBus, AddressesOneNodeAndStops)
{
    StartWithNodes(1);
    const PxUint64 before = m_clock.now;
    ASSERT_EQ(jxJvsInit(), 0);
    EXPECT_EQ(jxJvsGetNodes(), 1);
    EXPECT_EQ(Board().Jvs().Node(0).address, 1);
    // Two resets, each followed by a second's pause on the clock.
    EXPECT_GE(m_clock.now - before, 2000000u);
    EXPECT_EQ(jxJvsInit(), JX_JVS_ERR_FAILED);   // a second start changes nothing
    EXPECT_EQ(jxJvsGetNodes(), 1);
}

TEST_F(JvsBus, ThreeNodesTakeAddressesFromTheFarEnd)
{
    StartWithNodes(3);
    ASSERT_EQ(jxJvsInit(), 0);
    EXPECT_EQ(jxJvsGetNodes(), 3);
    // Addresses are handed out counting up from 1, and the farthest node takes the first one. With
    // three nodes, index i therefore ends with address 3 - i.
    EXPECT_EQ(Board().Jvs().Node(0).address, 3);   // next to the base board
    EXPECT_EQ(Board().Jvs().Node(1).address, 2);
    EXPECT_EQ(Board().Jvs().Node(2).address, 1);
}

TEST_F(JvsBus, AddressAssignmentStopsAt31Nodes)
{
    // One node more than the 31 that can be addressed, so the start has to fail after the
    // addresses have run out.
    StartWithNodes(32);
    JxMessageCapture capture;
    jxJvsDebugLevel = 1;
    EXPECT_EQ(jxJvsInit(), JX_JVS_ERR_FAILED);
    jxJvsDebugLevel = 0;
    EXPECT_EQ(capture.Text(), "[err]Too many JVS nodes\n");
    EXPECT_EQ(jxJvsCheckInit(), 0);
    // After a failed start the node count is an error code, which keeps it apart from the 0 of a
    // running but empty bus.
    EXPECT_EQ(jxJvsGetNodes(), JX_JVS_ERR_NOT_INIT);
    // Everything was undone: the window holds no JVS blocks.
    EXPECT_EQ(Board().WindowBlocksInUse(), 0u);
}

TEST_F(JvsBus, StartFailsWithoutBaseBoard)
{
    StartWithNodes(1);
    // Closes the library under the fixture. A node is present, so the failure comes from the
    // closed library and not from the bus.
    jxLibExit();
    EXPECT_EQ(jxJvsInit(), JX_JVS_ERR_FAILED);
    EXPECT_EQ(jxJvsCheckInit(), 0);
}

TEST_F(JvsBus, OnlyResetAndAddressCanBeSentBeforeStart)
{
    StartWithNodes(1);
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    jxJvspReqIoId(&q);
    EXPECT_EQ(jxJvsSendRequest(&q), JX_JVS_ERR_NOT_INIT);
    EXPECT_EQ(jxJvsExit(), JX_JVS_ERR_NOT_INIT);
    // The null check comes ahead of the start check: the layer is still not started here, but the
    // answer is the argument error.
    EXPECT_EQ(jxJvsSendRequest(nullptr), JX_JVS_ERR_ARGUMENT);
}

TEST_F(JvsBus, SlotsRunOutAfter64RequestsInFlight)
{
    StartWithNodes(1, 5);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    for (int i = 0; i < JX_JVS_SLOT_MAX; ++i) {
        // Most of these nodes do not exist, which the send does not notice. Nothing is received in
        // the loop, so each request keeps its slot.
        jxJvspClearPacket(&q, PxUint8(i + 1));
        jxJvspReqCommandRevision(&q);
        ASSERT_EQ(jxJvsSendRequest(&q), 0) << i;
    }
    jxJvspClearPacket(&q, 1);
    jxJvspReqCommandRevision(&q);
    EXPECT_EQ(jxJvsSendRequest(&q), JX_JVS_ERR_RESOURCE);
    JX_JVS_ACK a;
    // No request went to node 200, so there is no slot to match and the poll fails at once instead
    // of reporting a pending reply.
    jxJvspClearPacket(&q, 200);
    EXPECT_EQ(jxJvsRecvAcknowledge(&q, &a), JX_JVS_ERR_NO_REQUEST);
}

TEST_F(JvsBus, PendingReplyReportsOneUntilItArrives)
{
    StartWithNodes(1, 2);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    jxJvspClearPacket(&q, 1);
    jxJvspReqJvRevision(&q);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(jxJvsRecvAcknowledge(&q, &a), JX_JVS_PENDING);
    EXPECT_EQ(jxJvsRecvAcknowledge(&q, &a), JX_JVS_PENDING);
    EXPECT_EQ(jxJvsRecvAcknowledge(&q, &a), 0);
    PxUint8 rev = 0;
    EXPECT_EQ(jxJvspAckJvRevision(&q, &a, &rev), 0);
    EXPECT_EQ(rev, 0x30);
    // The slot was freed with the answer.
    EXPECT_EQ(jxJvsRecvAcknowledge(&q, &a), JX_JVS_ERR_NO_REQUEST);
}

TEST_F(JvsBus, BadChecksumFreesTheSlotForTheNextRequest)
{
    StartWithNodes(1);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    jxJvspClearPacket(&q, 1);
    jxJvspReqCommandRevision(&q);
    // Has to be set before the send whose reply it spoils. It acts once: the second exchange below
    // gets a good reply.
    Board().Jvs().CorruptNextChecksum();
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), JX_JVS_ERR_PACKET);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), 0);
}

// Only the old interface hands the board's own code up; the newer ones
// report every board failure as -1.
TEST_F(JvsBus, BoardFailureRangesMapToLayerCodes)
{
    HbbSimConfig config;
    config.driverVersion = 0;
    Start(config);
    // The table below holds just for the old interface, so the test stops here if the board came
    // up with a newer one.
    ASSERT_FALSE(bcUses015Interface());
    ASSERT_EQ(jxJvsInit(), 0);
    // Each pair of rows gives the two ends of a range: -1 to -9, -10 to -19, -20 to -29, and -30
    // down to -99.
    const struct { PxSint32 board, layer; } cases[] = {
        {-1, JX_JVS_ERR_BOARD_1},   {-9, JX_JVS_ERR_BOARD_1},   {-10, JX_JVS_ERR_BOARD_10},
        {-19, JX_JVS_ERR_BOARD_10}, {-20, JX_JVS_ERR_ARGUMENT}, {-29, JX_JVS_ERR_ARGUMENT},
        {-30, JX_JVS_ERR_RESOURCE}, {-99, JX_JVS_ERR_RESOURCE},
    };
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    jxJvspClearPacket(&q, 1);
    jxJvspReqCommandRevision(&q);
    for (const auto& c : cases) {
        // Forced after the start, so that jxJvsInit itself runs against a healthy board.
        Board().ForceResult(BC_CMD_JVS_UPDATE, c.board);
        ASSERT_EQ(jxJvsSendRequest(&q), 0);
        EXPECT_EQ(Receive(q, a), c.layer) << c.board;
    }
    Board().ForceResult(BC_CMD_JVS_UPDATE, 0);
    // The ninth send of the same request is answered, so the eight failures before it left nothing
    // behind that blocks the bus.
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), 0);
}

TEST_F(JvsBus, NodeThatIsNotOnTheBusTimesOutOnTheBoard)
{
    StartWithNodes(1);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    // Only node 1 is on the bus. The send is accepted all the same, and the missing node shows
    // when the reply is fetched.
    jxJvspClearPacket(&q, 7);
    jxJvspReqCommandRevision(&q);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), JX_JVS_ERR_BOARD_1);
}

TEST_F(JvsBus, UnknownCommandStatusIsAFailedReply)
{
    StartWithNodes(1);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    const PxUint8 odd[] = {0x7F};
    jxJvspClearPacket(&q, 1);
    // The maker-unique call serves to put a raw byte in the frame. No handler is set, yet the
    // result is a packet error and not JX_JVS_ERR_NO_HANDLER, so the reply status is judged before
    // the reports are walked.
    jxJvspReqMakerUnique(&q, odd, 1);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), JX_JVS_ERR_PACKET);
}

namespace {
// The count a handler returns includes the report byte itself: one report byte and one data byte
// make 2.
PxSint32 OneByteReport(const PxUint8*, PxSint32, const PxUint8*, PxSint32) { return 2; }
}

TEST_F(JvsBus, MakerUniqueReportNeedsAHandler)
{
    StartWithNodes(1);
    ASSERT_EQ(jxJvsInit(), 0);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    const PxUint8 maker[] = {0x70};
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqMakerUnique(&q, maker, 1), 0);
    // A second command behind the maker's one: its report can be found only when the length of the
    // first report is known.
    ASSERT_EQ(jxJvspReqJvRevision(&q), 0);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), JX_JVS_ERR_NO_HANDLER);   // the reply itself was good

    EXPECT_EQ(jxJvspAckSetMakerUnique(nullptr), JX_JVS_ERR_ARGUMENT);
    ASSERT_EQ(jxJvspAckSetMakerUnique(&OneByteReport), 0);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    ASSERT_EQ(Receive(q, a), 0);
    // ReportIndex points at the report byte, so the data starts one further on.
    EXPECT_EQ(a.Packet[a.ReportIndex[0] + 1], 0x5A);
    PxUint8 rev = 0;
    EXPECT_EQ(jxJvspAckJvRevision(&q, &a, &rev), 0);
    EXPECT_EQ(rev, 0x30);

    // Exit clears the handler.
    ASSERT_EQ(jxJvsExit(), 0);
    ASSERT_EQ(jxJvsInit(), 0);
    ASSERT_EQ(jxJvsSendRequest(&q), 0);
    EXPECT_EQ(Receive(q, a), JX_JVS_ERR_NO_HANDLER);
}

namespace {
// A handler that sizes its report from a 32-bit length the node sends.
PxSint32 LengthWordReport(const PxUint8*, PxSint32, const PxUint8* report, PxSint32)
{
    // report[0] is the report byte and the length word follows, high byte first. Each byte is
    // widened to unsigned before the shift, because a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return PxSint32(PxUint32(report[1]) << 24 | PxUint32(report[2]) << 16 | PxUint32(report[3]) << 8 | report[4]);
}
}  // namespace

// Whatever count a handler answers, indexing stays inside the reply.
TEST_F(JvsBus, MakerUniqueCountPastTheReplyIsRefused)
{
    StartWithNodes(1);
    ASSERT_EQ(jxJvsInit(), 0);
    ASSERT_EQ(jxJvspAckSetMakerUnique(&LengthWordReport), 0);
    JX_JVS_REQ q;
    const PxUint8 maker[] = {0x70};
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqMakerUnique(&q, maker, 1), 0);
    ASSERT_EQ(jxJvspReqJvRevision(&q), 0);
    // Status, the maker report (report byte, length word), the revision report.
    const struct {
        // The count that the handler will return for this reply.
        PxUint32 length;
        PxSint32 result;
    } cases[] = {{5, 0}, {8, JX_JVS_ERR_PACKET}, {0x7FFFFFFE, JX_JVS_ERR_PACKET}, {0x7FFFFFFF, JX_JVS_ERR_PACKET}};
    for (const auto& c : cases) {
        JX_JVS_ACK a;
        memset(&a, 0, sizeof a);
        // The maker report starts at 4. A count of 5 puts the revision report at 9, where it fits
        // before the checksum at 11. A count of 8 leads to 12, past the 12-byte packet, and adding
        // 4 to either of the two largest counts would overflow a signed 32-bit index.
        const PxUint8 body[] = {0xE0, 0x00, 0x09, 0x01, 0x01, PxUint8(c.length >> 24), PxUint8(c.length >> 16),
                                PxUint8(c.length >> 8), PxUint8(c.length), 0x01, 0x30, 0x00};
        memcpy(a.Packet, body, sizeof body);
        a.PacketLen = sizeof body;
        EXPECT_EQ(jxJvspMakeReportIndex(&q, &a), c.result) << c.length;
        if (c.result == 0) {
            PxUint8 rev = 0;
            EXPECT_EQ(jxJvspAckJvRevision(&q, &a, &rev), 0);
            EXPECT_EQ(rev, 0x30);
        }
    }
}

TEST_F(JvsBus, SenseFollowsTheBus)
{
    StartWithNodes(2);
    PxUint32 sense = 0;
    // The sense line can be read before the layer is started.
    ASSERT_EQ(jxJvsGetSense(&sense), 0);
    EXPECT_EQ(sense, BC_JVS_SENSE_PENDING);
    ASSERT_EQ(jxJvsInit(), 0);
    ASSERT_EQ(jxJvsGetSense(&sense), 0);
    EXPECT_EQ(sense, BC_JVS_SENSE_ADDRESSED);
}

TEST_F(JvsBus, SilentBoardFailsStartWithinTheTimeout)
{
    StartWithNodes(1);
    Board().SetSilent(BC_CMD_JVS_SENSE, true);
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(jxJvsInit(), JX_JVS_ERR_FAILED);
    const PxUint64 waited = m_clock.now - before;
    EXPECT_GT(waited, 10000000u);
    // The clock counts microseconds, so the start gives up after 10 to 13 seconds. A second full
    // wait of that length would break the upper bound.
    EXPECT_LT(waited, 13000000u);
    EXPECT_EQ(Board().WindowBlocksInUse(), 0u);
}

TEST_F(JvsBus, SenseStatesThatStopTheStart)
{
    const struct { PxUint32 sense; const char* message; } cases[] = {
        {BC_JVS_SENSE_ADDRESSED, "[err]Reset Error1\n"},
        {5, "[err]Reset Error2\n"},
    };
    for (const auto& c : cases) {
        HbbSimConfig config;
        // A fresh board for each case, so neither the override nor the failed start carries over.
        // The override must follow the restart to reach the board under test.
        Restart(config);
        Board().Jvs().OverrideSense(c.sense);
        JxMessageCapture capture;
        jxJvsDebugLevel = 1;
        EXPECT_EQ(jxJvsInit(), JX_JVS_ERR_FAILED);
        jxJvsDebugLevel = 0;
        EXPECT_EQ(capture.Text(), c.message);
        EXPECT_EQ(jxJvsCheckInit(), 0);
        EXPECT_EQ(Board().WindowBlocksInUse(), 0u);
    }
}
