// JVS frames: building, escaping, report indexing and report reading.
#include "jxJvs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The frame as the request stores it, before escaping: sync byte 0xE0, node, length, commands,
// checksum. The length counts the bytes after it, checksum included, and the checksum is the low
// byte of the sum of everything between the sync byte and itself.
std::vector<PxUint8> Frame(const JX_JVS_REQ& r) { return std::vector<PxUint8>(r.Packet, r.Packet + r.PacketLen); }

// The frame as it goes on the wire. A failed escape gives an empty vector, which then fails the
// caller's comparison.
std::vector<PxUint8> Escaped(const JX_JVS_REQ& r)
{
    // Large enough for the worst case: a 255-byte frame whose 254 bytes after the sync byte all
    // double comes to 509.
    PxUint8 out[512];
    const PxSint32 n = jxJvspEscape(r.Packet, r.PacketLen, out, sizeof out);
    return n < 0 ? std::vector<PxUint8>() : std::vector<PxUint8>(out, out + n);
}

// The arcade server's poll of node 1: switches 2 x 2, analog 8, coins 2.
JX_JVS_REQ PollRequest()
{
    JX_JVS_REQ r;
    jxJvspClearPacket(&r, 1);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(jxJvspReqSwInput(&r, 2, 2), 0);
    EXPECT_EQ(jxJvspReqAnalogInput(&r, 8), 0);
    EXPECT_EQ(jxJvspReqCoinInput(&r, 2), 0);
    return r;
}

// A good 33-byte reply to PollRequest: system byte 0x80, player bytes
// 11 12 21 22, analog channel c = 0x0100 * c + 0x10, coins 0x0003 and 0x0007.
JX_JVS_ACK PollReply()
{
    // The length 30 is made up of status 1, switches 6, analog 17, coins 5 and checksum 1. With
    // the three bytes up to the length that gives 33.
    std::vector<PxUint8> f = {0xE0, 0x00, 30, 0x01, 0x01, 0x80, 0x11, 0x12, 0x21, 0x22, 0x01};
    for (int c = 0; c < 8; ++c) {
        f.push_back(PxUint8(c));
        f.push_back(0x10);
    }
    for (PxUint8 b : {0x01, 0x00, 0x03, 0x00, 0x07}) f.push_back(b);
    PxUint32 sum = 0;
    // Starts at 1 because the sync byte is not part of the checksum.
    for (size_t i = 1; i < f.size(); ++i) sum += f[i];
    f.push_back(PxUint8(sum));
    // The report index is still all zero here; a test must call jxJvspMakeReportIndex before it
    // reads any report.
    JX_JVS_ACK a{};
    a.PacketLen = PxUint8(f.size());
    std::copy(f.begin(), f.end(), a.Packet);
    return a;
}

}  // namespace

TEST(JvsFrame, WorkedFramesAreByteExact)
{
    JX_JVS_REQ r;
    jxJvspClearPacket(&r, 0xFF);
    ASSERT_EQ(jxJvspReqReset(&r), 0);
    // FF + 03 + F0 + D9 is 0x2CB, and the low byte CB is the checksum.
    EXPECT_EQ(Frame(r), (std::vector<PxUint8>{0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}));

    jxJvspClearPacket(&r, 0xFF);
    ASSERT_EQ(jxJvspReqAddressSet(&r, 1), 0);
    EXPECT_EQ(Frame(r), (std::vector<PxUint8>{0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4}));

    const JX_JVS_REQ poll = PollRequest();
    EXPECT_EQ(Frame(poll), (std::vector<PxUint8>{0xE0, 0x01, 0x08, 0x20, 0x02, 0x02, 0x22, 0x08, 0x21, 0x02, 0x7A}));
    // Commands start at 3, after sync, node and length. The switch command takes three bytes and
    // the analog one two, which gives 6 and 8. No command can start at 0, so 0 marks an unused
    // entry.
    EXPECT_EQ(poll.CommandIndex[0], 3);
    EXPECT_EQ(poll.CommandIndex[1], 6);
    EXPECT_EQ(poll.CommandIndex[2], 8);
    EXPECT_EQ(poll.CommandIndex[3], 0);
    // Expected lengths include the report byte: switches are 1 + one system byte + 2 players x 2
    // bytes = 6, analog is 1 + 8 x 2 = 17, coins are 1 + 2 x 2 = 5.
    EXPECT_EQ(poll.ReportLen[0], 6);
    EXPECT_EQ(poll.ReportLen[1], 17);
    EXPECT_EQ(poll.ReportLen[2], 5);

    // A data byte equal to the sync byte. It is stored as it is, and length and checksum are
    // worked out from the plain bytes. Escaping then turns it into the mark 0xD0 and the value
    // less one, 0xDF.
    const PxUint8 lamp = 0xE0;
    jxJvspClearPacket(&r, 1);
    ASSERT_EQ(jxJvspReqGeneralOutput1(&r, 1, &lamp), 0);
    EXPECT_EQ(Frame(r), (std::vector<PxUint8>{0xE0, 0x01, 0x04, 0x32, 0x01, 0xE0, 0x18}));
    EXPECT_EQ(Escaped(r), (std::vector<PxUint8>{0xE0, 0x01, 0x04, 0x32, 0x01, 0xD0, 0xDF, 0x18}));
}

TEST(JvsFrame, ResetOnAnAddressedRequestBroadcasts)
{
    JX_JVS_REQ r;
    // The reset overrides the node given here, and the checksum has to be that of the broadcast
    // address.
    jxJvspClearPacket(&r, 5);
    ASSERT_EQ(jxJvspReqReset(&r), 0);
    EXPECT_EQ(r.Node, 0xFF);
    EXPECT_EQ(Frame(r), (std::vector<PxUint8>{0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}));
}

TEST(JvsFrame, UnescapeTurnsMarkPairsBack)
{
    PxUint8 f[] = {0xE0, 0x00, 0x04, 0x01, 0x01, 0xD0, 0xDF, 0xD0, 0xCF, 0x55};
    // Works in place and returns the new length: ten bytes with two pairs become eight. A mark is
    // dropped and the byte after it goes up by one, so D0 DF gives E0 and D0 CF gives D0 itself.
    ASSERT_EQ(jxJvspUnescape(f, sizeof f), 8);
    EXPECT_EQ(f[5], 0xE0);
    EXPECT_EQ(f[6], 0xD0);
    EXPECT_EQ(f[7], 0x55);
    // A mark as the last byte has no partner, so the frame is refused and nothing beyond it is
    // read.
    PxUint8 cut[] = {0xE0, 0x00, 0xD0};
    EXPECT_EQ(jxJvspUnescape(cut, sizeof cut), -1);
}

TEST(JvsFrame, EscapedLengthDecidesWhetherACommandFits)
{
    JX_JVS_REQ r;
    jxJvspClearPacket(&r, 1);
    std::vector<PxUint8> marks(120, 0xE0);
    // Header 3, command and count 2, data 120 and checksum 1 make 126. Each of the 120 marks costs
    // one extra byte when escaped.
    ASSERT_EQ(jxJvspReqGeneralOutput1(&r, 120, marks.data()), 0);   // 126 bytes, 246 escaped
    const JX_JVS_REQ before = r;
    // 12 more bytes fit unescaped (138) but not escaped (268).
    EXPECT_EQ(jxJvspReqGeneralOutput1(&r, 10, marks.data()), JX_JVS_ERR_TOO_LONG);
    // A refused command leaves the request byte for byte as it was, so what has been gathered so
    // far can still be sent.
    EXPECT_EQ(memcmp(&before, &r, sizeof r), 0);
    // Plain bytes still fit.
    std::vector<PxUint8> plain(5, 0x01);
    // Seven more bytes, none of which needs an escape: 133 plain and 253 escaped.
    EXPECT_EQ(jxJvspReqGeneralOutput1(&r, 5, plain.data()), 0);
    EXPECT_EQ(Escaped(r).size(), size_t(r.PacketLen) + 120);
}

TEST(JvsFrame, UnescapedLimitIs255Bytes)
{
    JX_JVS_REQ r;
    jxJvspClearPacket(&r, 1);
    std::vector<PxUint8> bytes(249, 0x01);
    EXPECT_EQ(jxJvspReqGeneralOutput1(&r, 249, bytes.data()), 0);   // 4 + 251 = 255
    EXPECT_EQ(r.PacketLen, 255);
    // The frame is full, so even a command of a single byte is refused.
    EXPECT_EQ(jxJvspReqKeyCodeInput(&r), JX_JVS_ERR_TOO_LONG);
    EXPECT_EQ(jxJvspAddCommand(nullptr, bytes.data(), 1), JX_JVS_ERR_ARGUMENT);
    // A maker command without any bytes has no command code and counts as a bad argument.
    EXPECT_EQ(jxJvspReqMakerUnique(&r, bytes.data(), 0), JX_JVS_ERR_ARGUMENT);
}

TEST(JvsFrame, PollReplyReportsLieWhereTheIndexSays)
{
    const JX_JVS_REQ q = PollRequest();
    JX_JVS_ACK a = PollReply();
    ASSERT_EQ(a.PacketLen, 33);
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);
    // The first report follows the status byte at 3. Each later one starts where the expected
    // length of the one before ends: 4 + 6 = 10 and 10 + 17 = 27.
    EXPECT_EQ(a.ReportIndex[0], 4);
    EXPECT_EQ(a.ReportIndex[1], 10);
    EXPECT_EQ(a.ReportIndex[2], 27);

    PxUint8 out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    // Player 0xFF selects the system byte. Real players count from 0, so player 1 below is the
    // second one, with bytes 21 22.
    ASSERT_EQ(jxJvspAckSwInput(&q, &a, 0xFF, 4, out), 0);
    EXPECT_EQ(out[0], 0x80);
    ASSERT_EQ(jxJvspAckSwInput(&q, &a, 1, 2, out), 0);
    EXPECT_EQ(out[0], 0x21);
    EXPECT_EQ(out[1], 0x22);
    EXPECT_EQ(jxJvspAckSwInput(&q, &a, 2, 2, out), JX_JVS_ERR_ARGUMENT);

    // Coin slots count from 1, unlike players and analog channels, so 0 is out of range and 2 is
    // the last slot.
    EXPECT_EQ(jxJvspAckCoinInput(&q, &a, 0, out), JX_JVS_ERR_ARGUMENT);
    ASSERT_EQ(jxJvspAckCoinInput(&q, &a, 1, out), 0);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x03);
    ASSERT_EQ(jxJvspAckCoinInput(&q, &a, 2, out), 0);
    EXPECT_EQ(out[1], 0x07);
    EXPECT_EQ(jxJvspAckCoinInput(&q, &a, 3, out), JX_JVS_ERR_ARGUMENT);

    // Channel 7 lies at 10 + 1 + 7 x 2 = 25, high byte first.
    ASSERT_EQ(jxJvspAckAnalogInput(&q, &a, 7, out), 0);
    EXPECT_EQ(out[0], 0x07);
    EXPECT_EQ(out[1], 0x10);
    EXPECT_EQ(jxJvspAckAnalogInput(&q, &a, 8, out), JX_JVS_ERR_ARGUMENT);
    // The request has no rotary command. That is a different error from a channel out of range.
    EXPECT_EQ(jxJvspAckRotaryInput(&q, &a, 0, out), JX_JVS_ERR_NO_COMMAND);
    // The result is the position of the command in the request, counted from 0.
    EXPECT_EQ(jxJvspCheckCommand(&q, 0x21), 2);
}

TEST(JvsFrame, ShortRepliesAreRefusedNotOverrun)
{
    const JX_JVS_REQ q = PollRequest();
    // Every cut of the reply before its last report ends is refused.
    for (PxUint8 len : {5, 9, 10, 26, 27, 31}) {
        JX_JVS_ACK a = PollReply();
        // Just the length shrinks; the bytes behind it stay in the buffer and still look good. The
        // refusal must therefore come from the length check, not from the data.
        a.PacketLen = len;
        EXPECT_EQ(jxJvspMakeReportIndex(&q, &a), JX_JVS_ERR_PACKET) << int(len);
    }
    // A report read past the end of an indexed reply is refused too.
    JX_JVS_ACK a = PollReply();
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);
    // Cut after indexing, so the reader has to check for itself: slot 2 lies at 30 and 31, beyond
    // the 29 bytes left.
    a.PacketLen = 29;
    PxUint8 out[2];
    EXPECT_EQ(jxJvspAckCoinInput(&q, &a, 2, out), JX_JVS_ERR_PACKET);
}

TEST(JvsFrame, ReportByteOtherThanNormalIsReported)
{
    const JX_JVS_REQ q = PollRequest();
    JX_JVS_ACK a = PollReply();
    a.Packet[10] = 2;   // analog report: parameter error, one byte long
    // The index moves on by one byte, so the coin report is taken from 11.
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);
    EXPECT_EQ(a.ReportIndex[2], 11);
    PxUint8 out[2];
    // The packet as a whole was indexed without error; the node's complaint reaches the caller
    // when this one report is read.
    EXPECT_EQ(jxJvspAckAnalogInput(&q, &a, 0, out), JX_JVS_ERR_REPORT);
}

TEST(JvsFrame, IdentificationAndFeaturesAreParsed)
{
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqIoId(&q), 0);
    // Adds four commands in one call: command revision, JV revision, communication version and
    // features. Their reports become entries 1 to 4, behind the identification at 0.
    ASSERT_EQ(jxJvspReqNodeInfo(&q), 0);
    // Status, then the reports. The identification runs up to its zero byte. The feature list
    // holds four-byte entries, a code and three parameters, and ends at code 0.
    const std::vector<PxUint8> body = {0x01, 0x01, 'I', 'O', 0x00, 0x01, 0x13, 0x01, 0x30, 0x01, 0x10, 0x01,
                                       0x01, 2, 13, 0, 0x02, 2, 0, 0, 0x03, 8, 10, 0, 0x12, 20, 0, 0, 0x00};
    JX_JVS_ACK a{};
    std::vector<PxUint8> f = {0xE0, 0x00, PxUint8(body.size() + 1)};
    f.insert(f.end(), body.begin(), body.end());
    // The checksum stays 0, which does not match the sum; indexing and reading go ahead without
    // looking at it.
    f.push_back(0);
    a.PacketLen = PxUint8(f.size());
    std::copy(f.begin(), f.end(), a.Packet);
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);

    char text[256];
    ASSERT_EQ(jxJvspAckIoId(&q, &a, text), 0);
    EXPECT_STREQ(text, "IO");
    JX_JVS_NODE_INFO info{};
    ASSERT_EQ(jxJvspAckNodeInfo(&q, &a, &info), 0);
    EXPECT_EQ(info.CommandRevision, 0x13);
    EXPECT_EQ(info.JvRevision, 0x30);
    EXPECT_EQ(info.TransVersion, 0x10);
    const JX_JVS_NODE_FUNCTION_INFO& fi = info.NodeFunctionInfo;
    EXPECT_TRUE(fi.sw_in.bAvailable);
    EXPECT_EQ(fi.sw_in.Player, 2);
    EXPECT_EQ(fi.sw_in.Button, 13);
    EXPECT_EQ(fi.coin_in.Slot, 2);
    EXPECT_EQ(fi.analog_in.Channel, 8);
    EXPECT_EQ(fi.analog_in.Bit, 10);
    EXPECT_EQ(fi.general_driver.Slot, 20);
    // The list has no rotary entry, so the feature stays marked as not available.
    EXPECT_FALSE(fi.rotary_in.bAvailable);

    // The node input request follows the features: 13 switches take 2 bytes.
    JX_JVS_REQ in;
    jxJvspClearPacket(&in, 1);
    ASSERT_EQ(jxJvspReqNodeInput(&in, &fi), 0);
    // 13 switches round up to 2 bytes per player. Switches, coins and analog inputs each add a
    // command; the 20 general driver slots are an output and add none. The bytes are those of the
    // poll frame in another order, so the checksum is 7A again.
    EXPECT_EQ(Frame(in), (std::vector<PxUint8>{0xE0, 0x01, 0x08, 0x20, 0x02, 0x02, 0x21, 0x02, 0x22, 0x08, 0x7A}));

    // An unknown feature code is refused.
    a.Packet[a.ReportIndex[4] + 1] = 0x7E;
    EXPECT_EQ(jxJvspAckNodeFunctionInfo(&q, &a, &info.NodeFunctionInfo), JX_JVS_ERR_RESOURCE);
}

TEST(JvsFrame, UnterminatedIdentificationIsRefused)
{
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqIoId(&q), 0);
    JX_JVS_ACK a{};
    // The last zero is the checksum, not the end of the text. The search for the terminator has to
    // stop before it, or this reply would pass as the name AB.
    const std::vector<PxUint8> f = {0xE0, 0x00, 0x05, 0x01, 0x01, 'A', 'B', 0x00};
    a.PacketLen = PxUint8(f.size());
    std::copy(f.begin(), f.end(), a.Packet);
    EXPECT_EQ(jxJvspMakeReportIndex(&q, &a), JX_JVS_ERR_PACKET);
}

TEST(JvsFrame, PayoutAndDisplayReportsAreRead)
{
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqPayoutBalance(&q, 1), 0);
    ASSERT_EQ(jxJvspReqDispPosInput(&q, 1), 0);
    ASSERT_EQ(jxJvspReqGeneralSwInput(&q, 2), 0);
    const std::vector<PxUint8> f = {0xE0, 0x00, 0x11, 0x01, 0x01, 0x05, 0x34, 0x12, 0x09, 0x01, 0xA1,
                                    0xA2, 0xB1, 0xB2, 0x01, 0x00, 0xC1, 0xC2, 0x00};
    JX_JVS_ACK a{};
    a.PacketLen = PxUint8(f.size());
    std::copy(f.begin(), f.end(), a.Packet);
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);
    PxUint8 status = 0;
    JX_JVS_PAYOUT_REMAIN remain{};
    ASSERT_EQ(jxJvspAckPayoutBalance(&q, &a, &status, &remain), 0);
    EXPECT_EQ(status, 0x05);
    // The count arrives low byte first, 34 12, whereas coin counts have the high byte first.
    EXPECT_EQ(remain.Remain, 0x1234);
    EXPECT_EQ(remain.Extra, 0x09);
    PxUint8 pos[4];
    ASSERT_EQ(jxJvspAckDispPosInput(&q, &a, pos), 0);
    EXPECT_EQ(pos[0], 0xA1);
    EXPECT_EQ(pos[3], 0xB2);
    PxUint8 sw[3] = {9, 9, 9};
    // Three bytes are asked for but the report holds two. The third comes back as 0 and not as the
    // 9 put there beforehand. The data starts two bytes after the report's start, past the 00.
    ASSERT_EQ(jxJvspAckGeneralSwInput(&q, &a, 3, sw), 0);
    EXPECT_EQ(sw[0], 0xC1);
    EXPECT_EQ(sw[1], 0xC2);
    EXPECT_EQ(sw[2], 0x00);
}

// Replies are the node's bytes: whatever they hold, indexing and reading
// stay inside the packet, and a reply that indexes cleanly has every report
// byte inside its data.
TEST(JvsFrame, RandomRepliesStayInsideThePacket)
{
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    // Mixes reports that end at a terminator, identification and features, with fixed-length ones,
    // so an index depends on what the random bytes before it hold.
    ASSERT_EQ(jxJvspReqIoId(&q), 0);
    ASSERT_EQ(jxJvspReqSwInput(&q, 2, 2), 0);
    ASSERT_EQ(jxJvspReqNodeFunctionInfo(&q), 0);
    ASSERT_EQ(jxJvspReqCoinInput(&q, 2), 0);
    ASSERT_EQ(jxJvspReqAnalogInput(&q, 8), 0);
    // A fixed seed makes each run see the same replies, so the round number in a failure is enough
    // to reproduce it.
    PxUint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after very few
        // steps.
        return PxUint8(seed >> 16);
    };
    int indexed = 0;
    for (int round = 0; round < 5000; ++round) {
        JX_JVS_ACK a;
        // Fills the index as well, so an entry that was not written holds 0xCC and not a
        // harmless-looking 0.
        memset(&a, 0xCC, sizeof a);
        a.PacketLen = next();
        for (int i = 0; i < 256; ++i) {
            // Mostly small bytes, so zero terminators and normal reports occur.
            const PxUint8 b = next();
            // Half of the values, those with the top bit set, are folded into 0 to 3; the rest
            // stay between 0 and 127.
            a.Packet[i] = (b & 0x80) ? PxUint8(b & 0x03) : b;
        }
        if (jxJvspMakeReportIndex(&q, &a) != 0) continue;
        ++indexed;
        // The last byte of the packet is the checksum, so a report must start before PacketLen -
        // 1.
        for (int i = 0; i < 5; ++i) ASSERT_LT(a.ReportIndex[i], a.PacketLen - 1) << round;
        char text[256];
        PxUint8 out[16];
        JX_JVS_NODE_FUNCTION_INFO f;
        PxUint8 players = 0;
        // Results are not compared, because they vary with the random bytes. The calls are here to
        // run the readers over every reply that was indexed.
        jxJvspAckIoId(&q, &a, text);
        jxJvspAckSwInput(&q, &a, 1, 2, out);
        jxJvspAckNodeFunctionInfo(&q, &a, &f);
        jxJvspAckCoinInput(&q, &a, 2, out);
        jxJvspAckAnalogInput(&q, &a, 7, out);
        jxJvspAckCommandRevision(&q, &a, &players);
    }
    // Without at least one reply that indexes, the checks in the loop would not have run at all.
    EXPECT_GT(indexed, 0);
}

// Every request function: the bytes it appends and the report length it
// expects, in a frame of its own with the checksum over it.
TEST(JvsFrame, EachRequestAppendsItsBytesAndExpectsItsReport)
{
    // Static, so the lambdas below can use these arrays without a capture. A lambda with a capture
    // would not convert to the plain function pointer in Case.
    static const PxUint8 text[3] = {'A', 'B', 'C'};
    static const PxUint8 pair[4] = {0x01, 0x02, 0x03, 0x04};
    struct Case {
        const char* name;
        PxSint32 (*add)(JX_JVS_REQ*);
        std::vector<PxUint8> bytes;
        // The node byte and the report length expected in the request. 255 stands with the
        // identification, feature and main id commands; 0 stands with the reset and with
        // maker-unique, whose length comes from a handler.
        PxUint8 node, report;
    };
    const Case cases[] = {
        {"io id", [](JX_JVS_REQ* r) { return jxJvspReqIoId(r); }, {0x10}, 1, 255},
        {"command revision", [](JX_JVS_REQ* r) { return jxJvspReqCommandRevision(r); }, {0x11}, 1, 2},
        {"jvs revision", [](JX_JVS_REQ* r) { return jxJvspReqJvRevision(r); }, {0x12}, 1, 2},
        {"communication version", [](JX_JVS_REQ* r) { return jxJvspReqTransVersion(r); }, {0x13}, 1, 2},
        {"features", [](JX_JVS_REQ* r) { return jxJvspReqNodeFunctionInfo(r); }, {0x14}, 1, 255},
        {"main id", [](JX_JVS_REQ* r) { return jxJvspReqMainId(r, 3, text); }, {0x15, 'A', 'B', 'C'}, 1, 255},
        {"switches", [](JX_JVS_REQ* r) { return jxJvspReqSwInput(r, 2, 3); }, {0x20, 2, 3}, 1, 8},
        {"coins", [](JX_JVS_REQ* r) { return jxJvspReqCoinInput(r, 2); }, {0x21, 2}, 1, 5},
        {"analog", [](JX_JVS_REQ* r) { return jxJvspReqAnalogInput(r, 4); }, {0x22, 4}, 1, 9},
        {"rotary", [](JX_JVS_REQ* r) { return jxJvspReqRotaryInput(r, 2); }, {0x23, 2}, 1, 5},
        {"key code", [](JX_JVS_REQ* r) { return jxJvspReqKeyCodeInput(r); }, {0x24}, 1, 2},
        {"screen position", [](JX_JVS_REQ* r) { return jxJvspReqDispPosInput(r, 1); }, {0x25, 1}, 1, 5},
        {"general switches", [](JX_JVS_REQ* r) { return jxJvspReqGeneralSwInput(r, 3); }, {0x26, 3}, 1, 5},
        {"payout balance", [](JX_JVS_REQ* r) { return jxJvspReqPayoutBalance(r, 1); }, {0x2E, 1}, 1, 5},
        {"coin decrement", [](JX_JVS_REQ* r) { return jxJvspReqCoinDecrement(r, 1, 0x0102); }, {0x30, 1, 0x01, 0x02},
         1, 1},
        {"payout increment", [](JX_JVS_REQ* r) { return jxJvspReqPayoutIncrement(r, 2, 0x0304); },
         {0x31, 2, 0x03, 0x04}, 1, 1},
        {"general output 1", [](JX_JVS_REQ* r) { return jxJvspReqGeneralOutput1(r, 2, pair); }, {0x32, 2, 0x01, 0x02},
         1, 1},
        {"analog output", [](JX_JVS_REQ* r) { return jxJvspReqAnalogOutput(r, 2, pair); },
         {0x33, 2, 0x01, 0x02, 0x03, 0x04}, 1, 1},
        {"characters", [](JX_JVS_REQ* r) { return jxJvspReqCharacterOutput(r, 3, text); }, {0x34, 3, 'A', 'B', 'C'},
         1, 1},
        {"coin increment", [](JX_JVS_REQ* r) { return jxJvspReqCoinIncrement(r, 1, 0x0A0B); }, {0x35, 1, 0x0A, 0x0B},
         1, 1},
        {"payout decrement", [](JX_JVS_REQ* r) { return jxJvspReqPayoutDecrement(r, 1, 0x0C0D); },
         {0x36, 1, 0x0C, 0x0D}, 1, 1},
        {"general output 2", [](JX_JVS_REQ* r) { return jxJvspReqGeneralOutput2(r, 0x11, 0x22); }, {0x37, 0x11, 0x22},
         1, 1},
        {"general output 3", [](JX_JVS_REQ* r) { return jxJvspReqGeneralOutput3(r, 0x33, 0x44); }, {0x38, 0x33, 0x44},
         1, 1},
        {"address", [](JX_JVS_REQ* r) { return jxJvspReqAddressSet(r, 3); }, {0xF1, 3}, 0xFF, 1},
        {"reset", [](JX_JVS_REQ* r) { return jxJvspReqReset(r); }, {0xF0, 0xD9}, 0xFF, 0},
        {"maker unique", [](JX_JVS_REQ* r) { return jxJvspReqMakerUnique(r, pair + 1, 2); }, {0x02, 0x03}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JX_JVS_REQ r;
        jxJvspClearPacket(&r, 1);
        ASSERT_EQ(c.add(&r), 0);
        // The request is cleared for node 1, but address and reset go to 0xFF, so the node comes
        // from the table. The length counts the command bytes and the checksum.
        std::vector<PxUint8> frame = {0xE0, c.node, PxUint8(c.bytes.size() + 1)};
        frame.insert(frame.end(), c.bytes.begin(), c.bytes.end());
        PxUint32 sum = 0;
        for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
        frame.push_back(PxUint8(sum));
        EXPECT_EQ(Frame(r), frame);
        EXPECT_EQ(r.CommandIndex[0], 3);
        // One call makes one entry, even when the command has several bytes, such as the two of
        // the reset.
        EXPECT_EQ(r.CommandIndex[1], 0);
        EXPECT_EQ(r.ReportLen[0], c.report);
        EXPECT_EQ(jxJvspCheckCommand(&r, c.bytes[0]), 0);
    }
    JX_JVS_REQ r;
    jxJvspClearPacket(&r, 1);
    EXPECT_EQ(jxJvspReqMainId(&r, 3, nullptr), JX_JVS_ERR_ARGUMENT);
    EXPECT_EQ(jxJvspReqAnalogOutput(&r, 2, nullptr), JX_JVS_ERR_ARGUMENT);
    EXPECT_EQ(jxJvspReqIoId(nullptr), JX_JVS_ERR_ARGUMENT);
    // A cleared request has length 0, and the refused calls must not have started a frame in it.
    EXPECT_EQ(r.PacketLen, 0);
}

// The one-byte reports and the report checks of the output commands: the
// byte after a normal report byte; a report byte other than 1 is refused.
TEST(JvsFrame, ByteReportsAndReportChecks)
{
    JX_JVS_REQ q;
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqKeyCodeInput(&q), 0);
    ASSERT_EQ(jxJvspReqCoinDecrement(&q, 1, 2), 0);
    ASSERT_EQ(jxJvspReqGeneralOutput1(&q, 1, std::vector<PxUint8>{0x0F}.data()), 0);
    ASSERT_EQ(jxJvspReqAnalogOutput(&q, 1, std::vector<PxUint8>{0x00, 0x80}.data()), 0);
    // key code 0x5A; coin decrement normal; general output normal; analog output 2 (error).
    const std::vector<PxUint8> f = {0xE0, 0x00, 0x07, 0x01, 0x01, 0x5A, 0x01, 0x01, 0x02, 0x00};
    JX_JVS_ACK a{};
    a.PacketLen = PxUint8(f.size());
    std::copy(f.begin(), f.end(), a.Packet);
    ASSERT_EQ(jxJvspMakeReportIndex(&q, &a), 0);
    // The key code report takes two bytes and the two output reports one each: 4 + 2 + 1 + 1 = 8.
    EXPECT_EQ(a.ReportIndex[3], 8);
    PxUint8 key = 0;
    ASSERT_EQ(jxJvspAckKeyCodeInput(&q, &a, &key), 0);
    EXPECT_EQ(key, 0x5A);
    EXPECT_EQ(jxJvspAckCoinDecrement(&q, &a), 0);
    EXPECT_EQ(jxJvspAckGeneralOutput1(&q, &a), 0);
    // The error stays with its own command: the reply still indexes, and the reports before this
    // one read as normal.
    EXPECT_EQ(jxJvspAckAnalogOutput(&q, &a), JX_JVS_ERR_REPORT);
    // Not among the four commands sent, so the reader has no report to look at.
    EXPECT_EQ(jxJvspAckCoinIncrement(&q, &a), JX_JVS_ERR_NO_COMMAND);
}
