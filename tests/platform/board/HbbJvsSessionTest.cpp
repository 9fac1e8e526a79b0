// A JVS session on the simulated cabinet, driven by the board library alone:
// nodes addressed, identified, polled for switches, coins and analog
// channels; coin decrement and general outputs reach the node.
#include "JxBoardFixture.h"
#include "PxError.h"

#include <cstring>

namespace {

class HbbJvsSession : public JxBoardFixture {
protected:
    // Sends a request and polls until its reply is in.
    PxSint32 Exchange(const JX_JVS_REQ& q, JX_JVS_ACK& a)
    {
        // A code of its own, so a failed assertion tells a request that was never sent from an
        // error in receiving.
        if (jxJvsSendRequest(&q) != 0) return -100;
        // The limit of 100 polls keeps a node that never replies from hanging the test; the caller
        // then gets the pending code. Any other result, success or error, ends the loop at once.
        for (int i = 0; i < 100; ++i) {
            const PxSint32 r = jxJvsRecvAcknowledge(&q, &a);
            if (r != JX_JVS_PENDING) return r;
        }
        return JX_JVS_PENDING;
    }
};

}  // namespace

TEST_F(HbbJvsSession, IdentifyPollAndDecrementCoins)
{
    HbbSimConfig config;
    config.jvsNodes = 2;
    config.ackLatency = 1;
    Start(config);
    ASSERT_EQ(jxJvsInit(), 0);
    ASSERT_EQ(jxJvsGetNodes(), 2);

    // Identify every node.
    JX_JVS_NODE_INFO info[2];
    // Addresses start at 1 while the array starts at 0, hence node - 1 below.
    for (PxUint8 node = 1; node <= 2; ++node) {
        JX_JVS_REQ q;
        JX_JVS_ACK a;
        jxJvspClearPacket(&q, node);
        // Both questions travel in one packet, and both answers are later decoded from the one
        // acknowledge. The decoders are given the request as well, so it must stay as it was sent
        // until they are done.
        ASSERT_EQ(jxJvspReqIoId(&q), 0);
        ASSERT_EQ(jxJvspReqNodeInfo(&q), 0);
        // The cast prints the address as a number; an 8-bit type would come out as a character.
        ASSERT_EQ(Exchange(q, a), 0) << int(node);
        JX_JVS_NODE_INFO& n = info[node - 1];
        // The array starts out uninitialised, so clearing the entry keeps leftover bytes from
        // passing for an answer.
        memset(&n, 0, sizeof n);
        ASSERT_EQ(jxJvspAckIoId(&q, &a, n.IoId), 0);
        ASSERT_EQ(jxJvspAckNodeInfo(&q, &a, &n), 0);
        // Both addresses are compared with the same node's text, because the simulated nodes
        // identify themselves alike.
        EXPECT_STREQ(n.IoId, Board().Jvs().Node(0).ident.c_str());
        EXPECT_EQ(n.NodeFunctionInfo.sw_in.Player, 2);
        EXPECT_EQ(n.NodeFunctionInfo.sw_in.Button, 16);
        EXPECT_EQ(n.NodeFunctionInfo.coin_in.Slot, 2);
        EXPECT_EQ(n.NodeFunctionInfo.analog_in.Channel, 8);
        EXPECT_EQ(n.NodeFunctionInfo.analog_in.Bit, 16);
        EXPECT_TRUE(n.NodeFunctionInfo.general_driver.bAvailable);
    }

    // The node next to the base board holds the highest address: feed its panel.
    HbbInputPanel& panel = Board().Jvs().Node(0).panel;
    panel.SetSystem(0x80);
    panel.SetSwitches(0, 0, 0x82);   // START and trigger
    panel.SetSwitches(1, 1, 0x80);   // side button of player 2
    panel.SetAnalog(0, 0x1234);
    panel.SetAnalog(3, 0xE0D0);      // bytes that need escaping on the line
    panel.InsertCoin(1, 3);
    panel.InsertCoin(2);

    JX_JVS_REQ poll;
    JX_JVS_ACK a;
    jxJvspClearPacket(&poll, 2);
    // The request is built from the functions the node reported, so identification has to come
    // first.
    ASSERT_EQ(jxJvspReqNodeInput(&poll, &info[1].NodeFunctionInfo), 0);
    ASSERT_EQ(Exchange(poll, a), 0);
    PxUint8 bytes[2];
    // 0xFF in place of a player number selects the system byte, here the 0x80 set on the panel.
    ASSERT_EQ(jxJvspAckSwInput(&poll, &a, 0xFF, 1, bytes), 0);
    EXPECT_EQ(bytes[0], 0x80);
    // Two bytes for the first player: 0x82 is START (0x80) plus the trigger (0x02), and the second
    // byte was never set.
    ASSERT_EQ(jxJvspAckSwInput(&poll, &a, 0, 2, bytes), 0);
    EXPECT_EQ(bytes[0], 0x82);
    EXPECT_EQ(bytes[1], 0x00);
    ASSERT_EQ(jxJvspAckSwInput(&poll, &a, 1, 2, bytes), 0);
    EXPECT_EQ(bytes[1], 0x80);
    // Analog values arrive high byte first: 0x1234 gives 0x12, then 0x34.
    ASSERT_EQ(jxJvspAckAnalogInput(&poll, &a, 0, bytes), 0);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    // The escaping must be gone again by now, leaving the two original bytes.
    ASSERT_EQ(jxJvspAckAnalogInput(&poll, &a, 3, bytes), 0);
    EXPECT_EQ(bytes[0], 0xE0);
    EXPECT_EQ(bytes[1], 0xD0);
    // Coin slots count from 1, unlike players and channels, which count from 0. The count is read
    // from the second byte.
    ASSERT_EQ(jxJvspAckCoinInput(&poll, &a, 1, bytes), 0);
    EXPECT_EQ(bytes[1], 3);
    ASSERT_EQ(jxJvspAckCoinInput(&poll, &a, 2, bytes), 0);
    EXPECT_EQ(bytes[1], 1);

    // The other node's panel is untouched.
    jxJvspClearPacket(&poll, 1);
    // Proves that the poll is answered by the addressed node: its slot 1 is empty while the other
    // node's holds 3.
    ASSERT_EQ(jxJvspReqNodeInput(&poll, &info[0].NodeFunctionInfo), 0);
    ASSERT_EQ(Exchange(poll, a), 0);
    ASSERT_EQ(jxJvspAckCoinInput(&poll, &a, 1, bytes), 0);
    EXPECT_EQ(bytes[1], 0);

    // Coin decrement lowers the counter, and not below zero.
    JX_JVS_REQ dec;
    jxJvspClearPacket(&dec, 2);
    // Takes 2 from the 3 coins in slot 1, leaving 1.
    ASSERT_EQ(jxJvspReqCoinDecrement(&dec, 1, 2), 0);
    ASSERT_EQ(Exchange(dec, a), 0);
    EXPECT_EQ(jxJvspAckCoinDecrement(&dec, &a), 0);
    EXPECT_EQ(panel.Coins(1), 1);
    jxJvspClearPacket(&dec, 2);
    // Slot 2 holds a single coin, so taking 5 has to stop at 0 and not wrap round to a huge count.
    ASSERT_EQ(jxJvspReqCoinDecrement(&dec, 2, 5), 0);
    ASSERT_EQ(Exchange(dec, a), 0);
    EXPECT_EQ(panel.Coins(2), 0);

    jxJvspClearPacket(&poll, 2);
    // Asks for the two coin slots alone, without the other inputs; the same decoder has to find
    // slot 1 in this shorter reply.
    ASSERT_EQ(jxJvspReqCoinInput(&poll, 2), 0);
    ASSERT_EQ(Exchange(poll, a), 0);
    ASSERT_EQ(jxJvspAckCoinInput(&poll, &a, 1, bytes), 0);
    EXPECT_EQ(bytes[1], 1);
}

TEST_F(HbbJvsSession, GeneralOutputsReachThePanelAndAreLogged)
{
    Start();
    ASSERT_EQ(jxJvsInit(), 0);
    HbbInputPanel& panel = Board().Jvs().Node(0).panel;
    // Later checks use the difference from this count, so changes made during start-up do not
    // matter.
    const PxUint32 changes = panel.OutputChanges();
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    // The first two values need escaping on the line, this time on the way to the node.
    const PxUint8 lamps[3] = {0xE0, 0xD0, 0x01};
    jxJvspClearPacket(&q, 1);
    ASSERT_EQ(jxJvspReqGeneralOutput1(&q, 3, lamps), 0);
    ASSERT_EQ(Exchange(q, a), 0);
    EXPECT_EQ(jxJvspAckGeneralOutput1(&q, &a), 0);
    EXPECT_EQ(panel.Outputs()[0], 0xE0);
    EXPECT_EQ(panel.Outputs()[1], 0xD0);
    EXPECT_EQ(panel.Outputs()[2], 0x01);
    EXPECT_EQ(panel.OutputChanges(), changes + 1);
    // The same outputs again are no change.
    ASSERT_EQ(Exchange(q, a), 0);
    // The node still acknowledges the repeated packet; only the change counter stays put.
    EXPECT_EQ(panel.OutputChanges(), changes + 1);

    jxJvspClearPacket(&q, 1);
    // This form replaces one whole byte, number 2, from 0x01 to 0x44; the next one switches a
    // single output and leaves its neighbours alone. Both go in one packet.
    ASSERT_EQ(jxJvspReqGeneralOutput2(&q, 2, 0x44), 0);
    ASSERT_EQ(jxJvspReqGeneralOutput3(&q, 0, 0), 0);
    ASSERT_EQ(Exchange(q, a), 0);
    EXPECT_EQ(jxJvspAckGeneralOutput2(&q, &a), 0);
    EXPECT_EQ(jxJvspAckGeneralOutput3(&q, &a), 0);
    EXPECT_EQ(panel.Outputs()[2], 0x44);
    EXPECT_EQ(panel.Outputs()[0], 0x60);   // output 0 (bit 7 of byte 0) off
}

TEST_F(HbbJvsSession, OldInterfaceRunsTheSameSession)
{
    HbbSimConfig config;
    config.driverVersion = 0;
    Start(config);
    ASSERT_EQ(jxJvsInit(), 0);
    // With a single node, address 1 is Node(0), whose panel is fed below.
    ASSERT_EQ(jxJvsGetNodes(), 1);
    Board().Jvs().Node(0).panel.SetAnalog(1, 0x0102);
    JX_JVS_REQ q;
    JX_JVS_ACK a;
    jxJvspClearPacket(&q, 1);
    // Two channels, 0 and 1, are requested, so channel 1 is the last in the reply. Its bytes
    // differ, which would reveal a swapped order.
    ASSERT_EQ(jxJvspReqAnalogInput(&q, 2), 0);
    ASSERT_EQ(Exchange(q, a), 0);
    PxUint8 bytes[2];
    ASSERT_EQ(jxJvspAckAnalogInput(&q, &a, 1, bytes), 0);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
}
