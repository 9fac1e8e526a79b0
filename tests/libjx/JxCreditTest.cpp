// Credit engine: coins, bonus, ceilings, service, free play, JVS and
// base-board polls, meters, events and sounds, the credit text.
#include "jxCredit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Two players share one pool, a coin is a credit, a start costs one, the ceiling is 99 and there
// is no bonus. Tests change only the fields they are about, so a new value here shifts the
// expected numbers in many of them.
JX_CREDIT_CONFIG BaseConfig()
{
    return JX_CREDIT_CONFIG{99, 9, 2, 0, 1, 0, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
}

// Zero means that the ring is empty. Reading removes the entries, so a second call returns only
// what was queued since.
std::vector<PxUint8> DrainSounds()
{
    std::vector<PxUint8> s;
    while (PxUint8 v = jxCreditGetSound()) s.push_back(v);
    return s;
}

// Reads until null and keeps copies of the events, so the result stays usable after the ring is
// filled again.
std::vector<JX_CREDIT_EVENT> DrainEvents()
{
    std::vector<JX_CREDIT_EVENT> e;
    while (const JX_CREDIT_EVENT* v = jxCreditGetEvent()) e.push_back(*v);
    return e;
}

// Returns a snapshot; call it again after each step, as an earlier result doesn't follow the
// engine.
JX_CREDIT_PDATA Player(int i)
{
    JX_CREDIT_DATA d{};
    jxCreditLoadData(&d);
    return d.Player[i];
}

class JxCreditTest : public ::testing::Test {
protected:
    void Init(const JX_CREDIT_CONFIG& c, PxUint8 credit0 = 0)
    {
        JX_CREDIT_DATA d{};
        // The base has to equal the credit rate, or the start would treat the record as one to
        // repair.
        for (auto& p : d.Player) p.Base = c.CreditRate;
        d.Player[0].Credit = credit0;
        JX_CREDIT_BOOKKEEPING b{};
        ASSERT_EQ(jxCreditInit(&c, &d, &b), 0);
        // Asking for a modified flag also clears it. Doing so here drops what the start itself
        // set, so tests see only their own changes.
        for (int i = 0; i < 3; ++i) jxCreditIsModified(PxUint32(i));
    }
    // Tests that loop over cases have already stopped the engine after the last one, so this call
    // can be the second in a row.
    void TearDown() override { jxCreditExit(); }
};

// ---- coins, bonus, ceiling, free play and the text -------------------------------------------
struct CoinCase {
    const char* name;
    std::function<void(JX_CREDIT_CONFIG&)> tweak;
    PxUint8 startCredit;
    std::vector<PxUint32> coins;     // coin units added to player 0, one call each
    PxUint8 credit, remain;
    std::vector<PxUint8> sounds;
    const char* text;                // null: no text
    // Credits gained by the last call alone, bonus included; earlier coins show only in the final
    // credit.
    PxSint32 lastAdded;
};

TEST_F(JxCreditTest, CoinCases)
{
    // Sound 1 marks a coin that leaves just a fraction, sound 2 one that gives a credit. With the
    // bonus at 3 the coins add 1, 1 and 1 + 1, which makes 4. From 8 with a ceiling of 9, three
    // units add only 1, and at the ceiling a coin adds nothing and is silent. The wide row adds
    // 2295 to 98; kept in 8 bits that would be 89, below the ceiling, instead of 99.
    const CoinCase cases[] = {
        {"half credit", [](auto& c) { c.CreditRate = 2; }, 0, {1}, 0, 1, {1}, "1/2", 0},
        {"two halves", [](auto& c) { c.CreditRate = 2; }, 0, {1, 1}, 1, 0, {1, 2}, "1 ", 1},
        {"one and a half", [](auto& c) { c.CreditRate = 2; }, 0, {1, 1, 1}, 1, 1, {1, 2, 1}, "1 1/2", 0},
        {"nothing yet", [](auto& c) { c.CreditRate = 2; }, 0, {}, 0, 0, {}, "0/2", 0},
        {"bonus every third", [](auto& c) { c.BonusAdder = 3; }, 0, {1, 1, 1}, 4, 0, {2, 2, 2}, "4 ", 2},
        {"ceiling reached", [](auto& c) { c.MaxCredit = 9; }, 8, {3}, 9, 0, {2}, "9 ", 1},
        {"at the ceiling", [](auto& c) { c.MaxCredit = 9; }, 9, {1}, 9, 0, {}, "9 ", 0},
        // Far more units than 8 bits hold: capped, never wrapped below the ceiling.
        {"wide then capped", [](auto&) {}, 98, {255 * 9}, 99, 0, {2}, "99 ", 1},
        {"free play", [](auto& c) { c.Operation = 1; }, 0, {1, 1}, 0, 0, {}, nullptr, 0},
    };
    for (const CoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        JX_CREDIT_CONFIG cfg = BaseConfig();
        c.tweak(cfg);
        Init(cfg, c.startCredit);
        PxSint32 added = 0;
        for (PxUint32 units : c.coins) added = jxCreditAddCoin(0, units);
        EXPECT_EQ(added, c.lastAdded);
        EXPECT_EQ(Player(0).Credit, c.credit);
        EXPECT_EQ(Player(0).Remain, c.remain);
        // Zero in every row: the bonus row has just completed its three coins and started over,
        // and the others have no bonus to count towards.
        EXPECT_EQ(Player(0).CoinsInRow, 0);
        EXPECT_EQ(DrainSounds(), c.sounds);
        const char* text = jxCreditGetCreditString(0);
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
        // Stops the engine so that the next row starts from its own configuration and credit.
        jxCreditExit();
    }
}

TEST_F(JxCreditTest, FreePlayAlwaysStartsAndChangesNothing)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.Operation = 1;
    Init(cfg);
    // Covers all eight start kinds with no credit in the machine. The unchanged flag after the
    // loop shows that granting a start took nothing.
    for (PxUint32 kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(jxCreditGetStatus(0, kind), 2);
        EXPECT_EQ(jxCreditIsEnough(1, kind), 1);
    }
    EXPECT_EQ(jxCreditIsModified(1), 0);
    EXPECT_EQ(jxCreditAddService(0, 1), 0);
    // Coins are still booked.
    jxCreditSetDistribution(0x20, 0);
    const PxUint16 c0[2] = {0, 0}, c1[2] = {2, 0};
    // The first poll only sets the reference; the second, two higher, books two coins. They count
    // in the coin total but give no credit.
    jxCreditUpdate(1, 2, c0, 0);
    jxCreditUpdate(1, 2, c1, 0);
    JX_CREDIT_BOOKKEEPING b{};
    jxCreditLoadBookkeeping(&b);
    EXPECT_EQ(b.TotalCoin, 2u);
    EXPECT_EQ(b.CoinCredit, 0u);
    EXPECT_EQ(Player(0).Credit, 0);
}

TEST_F(JxCreditTest, StatusAndStart)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.CreditRate = 2;
    cfg.Cost[3] = 2;
    Init(cfg);
    // Status 0 means nothing is in, 1 that there is something but less than the cost, and 2 that a
    // start is possible. At two coins a credit, one coin already moves it to 1.
    EXPECT_EQ(jxCreditGetStatus(0, 3), 0);
    jxCreditAddCoin(0, 1);
    EXPECT_EQ(jxCreditGetStatus(0, 3), 1);
    jxCreditAddCoin(0, 3);   // 2 credits
    EXPECT_EQ(jxCreditGetStatus(0, 3), 2);
    // Two players are numbered 0 and 1 and start kinds run from 0 to 7, so both calls are just out
    // of range and report 0 although two credits are in.
    EXPECT_EQ(jxCreditGetStatus(2, 0), 0);    // player = Players
    EXPECT_EQ(jxCreditGetStatus(0, 8), 0);
    // The first start takes both credits, so the same question asked again is refused. This call
    // spends; jxCreditGetStatus only looks.
    EXPECT_EQ(jxCreditIsEnough(0, 3), 1);
    EXPECT_EQ(Player(0).Credit, 0);
    EXPECT_EQ(jxCreditIsEnough(0, 3), 0);
    // Shared pool: player 1 starts from player 0's record.
    jxCreditAddCoin(0, 2);
    EXPECT_EQ(jxCreditGetStatus(1, 0), 2);
    EXPECT_STREQ(jxCreditGetCreditString(1), "1 ");
}

// ---- polls ------------------------------------------------------------------------------------
TEST_F(JxCreditTest, JvsCountersGiveCoinsAndDecrementEvents)
{
    Init(BaseConfig());
    EXPECT_EQ(jxCreditUpdate(1, 2, nullptr, 0), -1);   // before distribution: node 1 refused
    jxCreditSetDistribution(0x20, 0);
    EXPECT_EQ(jxCreditUpdate(1, 2, nullptr, 0), -1);
    EXPECT_EQ(jxCreditUpdate(2, 2, nullptr, 0), -1);

    struct Poll {
        PxUint16 slot0;
        PxUint8 credit;
    };
    // The first poll takes the reference; a coin jam (top bits) is skipped
    // and, as the reference, makes the next poll only take a new one.
    const Poll polls[] = {{0x00FE, 0}, {0x00FF, 1}, {0x0100, 2}, {0x4105, 2}, {0x0107, 2}, {0x0109, 4}};
    // Credits follow the difference from the last reading: 0xFE to 0xFF and 0xFF to 0x100 give one
    // each. The jam at 0x4105 gives none, 0x107 only sets a new reference, and 0x109 adds two, for
    // four in all.
    for (const Poll& p : polls) {
        const PxUint16 counters[2] = {p.slot0, 0};
        ASSERT_EQ(jxCreditUpdate(1, 2, counters, 0), 0);
        EXPECT_EQ(Player(0).Credit, p.credit) << std::hex << p.slot0;
    }
    const auto events = DrainEvents();
    // Four of the six readings are 0x0100 or more, yet only one decrement request may be queued.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Command, JX_CREDIT_EVENT_COIN_DECREMENT);
    EXPECT_EQ(events[0].Data[0], 1u);
    EXPECT_EQ(events[0].Data[1], 1u);
    EXPECT_EQ(events[0].Data[2], 0x0100u);
    JX_CREDIT_BOOKKEEPING b{};
    jxCreditLoadBookkeeping(&b);
    // Two coins from before the jam and two from after it. The counter's movement across the jam
    // is not booked.
    EXPECT_EQ(b.CoinChute[0], 2u + 2u);
    EXPECT_EQ(b.TotalCredit, 4u);
    EXPECT_EQ(jxCreditIsModified(2), 1);
    EXPECT_EQ(jxCreditIsModified(2), 0);
}

TEST_F(JxCreditTest, TwoNodesGiveOnePlayerEachAndBookNodeTwoFromChuteTwo)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.ChuteType = 1;
    Init(cfg);
    jxCreditSetDistribution(0x10, 0x11);
    EXPECT_EQ(jxCreditGetPlayer(1, 1), 0u);
    EXPECT_EQ(jxCreditGetPlayer(2, 0), 1u);
    // Slots 0 and 2 get one coin each on both nodes. The codes 0x10 and 0x11 send every slot of a
    // node to one player, so each player gains two credits.
    const PxUint16 zero[4] = {}, one[4] = {1, 0, 1, 0};
    jxCreditUpdate(1, 4, zero, 0);
    jxCreditUpdate(2, 4, zero, 0);
    jxCreditUpdate(1, 4, one, 0);
    jxCreditUpdate(2, 4, one, 0);
    EXPECT_EQ(Player(0).Credit, 2);
    EXPECT_EQ(Player(1).Credit, 2);
    JX_CREDIT_BOOKKEEPING b{};
    jxCreditLoadBookkeeping(&b);
    // Node 2's slot 2 would be chute 4: not booked.
    EXPECT_EQ(b.CoinChute[0], 1u);
    // Node 1's slot 2 and node 2's slot 0 both land in chute 2, which makes 2. With one coin in
    // chute 0 the total is 3, although four credits were given.
    EXPECT_EQ(b.CoinChute[2], 2u);
    EXPECT_EQ(b.TotalCoin, 3u);
}

TEST_F(JxCreditTest, SlotsMapToPlayersByDistributionCode)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.ChuteType = 1;
    cfg.Players = 3;
    // The two rates differ so that the checks at the end can tell which entry was used.
    cfg.CoinRate[0] = 4;
    cfg.CoinRate[1] = 7;
    Init(cfg);
    struct Case {
        PxUint8 node1, node2;
        PxUint32 node, slot, player;
    };
    // The high digit of the code picks the mode and the low digit the first player. Mode 1 sends
    // all slots to that player; mode 2 adds the slot number, so 0x21 with slot 1 gives player 2
    // and with slot 2 gives 3, which falls back to 0. For unknown node 5, node 1's 0x12 gives
    // player 2, where node 2's 0x11 would give 1.
    const Case cases[] = {
        {0x20, 0, 0, 2, 2},      // node 0: per slot from player 0
        {0x20, 0, 1, 1, 1},
        {0x21, 0, 1, 1, 2},
        {0x21, 0, 1, 2, 0},      // player 3 is not in the game
        {0x12, 0x10, 1, 3, 2},
        {0x12, 0x10, 2, 3, 0},
        {0x12, 0x11, 5, 0, 2},   // an unknown node takes node 1's code
        {0x31, 0, 1, 0, 0},      // unknown mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.node1) << " node " << c.node << " slot " << c.slot);
        jxCreditSetDistribution(c.node1, c.node2);
        EXPECT_EQ(jxCreditGetPlayer(c.node, c.slot), c.player);
    }
    // One coin rate for every slot with coins per player; by slot otherwise.
    EXPECT_EQ(jxCreditGetCoinRate(1), 4u);
    // The engine has to be stopped and started again for the changed chute type to count; editing
    // cfg alone does nothing.
    jxCreditExit();
    cfg.ChuteType = 0;
    Init(cfg);
    EXPECT_EQ(jxCreditGetCoinRate(1), 7u);
    EXPECT_EQ(jxCreditGetCoinRate(2), 4u);
    EXPECT_EQ(jxCreditGetPlayer(1, 3), 0u);
}

TEST_F(JxCreditTest, ServiceHeldGivesOneCreditAndIsLimitedInARow)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.MaxService = 2;
    Init(cfg);
    // Keeps the service switch (0x10) closed for the given number of polls, then adds one open
    // poll. Without that release, the next call would continue the same hold.
    auto hold = [](int polls) {
        for (int i = 0; i < polls; ++i) jxCreditUpdate(0, 0, nullptr, 0x10);
        jxCreditUpdate(0, 0, nullptr, 0);
    };
    // Twenty polls in one hold still give a single credit. The credit comes at the seventh closed
    // poll, as the holds of six and seven below show.
    hold(20);
    EXPECT_EQ(Player(0).Credit, 1);
    EXPECT_EQ(DrainSounds(), std::vector<PxUint8>{2});
    hold(6);   // released before the seventh poll
    EXPECT_EQ(Player(0).Credit, 1);
    hold(7);
    hold(7);   // the third in a row is refused
    EXPECT_EQ(Player(0).Credit, 2);
    // The coin gives the third credit and restarts the row of services, so the next hold is
    // accepted and makes four. Three of those credits are booked as service.
    jxCreditAddCoin(0, 1);
    hold(7);
    EXPECT_EQ(Player(0).Credit, 4);
    JX_CREDIT_BOOKKEEPING b{};
    jxCreditLoadBookkeeping(&b);
    EXPECT_EQ(b.ServiceCredit, 3u);
}

TEST_F(JxCreditTest, SharedServiceGoesToEveryPlayerBelowTheCeiling)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.ChuteType = 1;
    cfg.ServiceType = 0;
    cfg.Players = 3;
    cfg.MaxCredit = 9;
    // Starts the engine directly because Init can preset only player 0's credit, and here player 1
    // must begin at the ceiling.
    JX_CREDIT_DATA d{};
    for (auto& p : d.Player) p.Base = 1;
    d.Player[1].Credit = 9;
    ASSERT_EQ(jxCreditInit(&cfg, &d, nullptr), 0);
    // Two credits each for players 0 and 2 make 4; player 1 is full and gets none. The row is
    // counted in player 0's record although the call named player 1.
    EXPECT_EQ(jxCreditAddService(1, 2), 4);
    EXPECT_EQ(Player(0).Credit, 2);
    EXPECT_EQ(Player(1).Credit, 9);
    EXPECT_EQ(Player(2).Credit, 2);
    EXPECT_EQ(Player(0).ServicesInRow, 1);
}

// A coin restarts the count of services in a row in the record that counts
// them: player 0's for a shared service, else the coin's player's.
TEST_F(JxCreditTest, ACoinRestartsTheServicesInARowWhereTheyAreCounted)
{
    struct Step {
        char op;   // 's' a service, 'c' a coin
        PxUint32 player;
        PxSint32 added;
    };
    struct Case {
        const char* name;
        PxUint8 chute, service;
        std::vector<Step> steps;
    };
    // With a limit of one, a second service without a coin between adds 0. A shared service adds
    // 2, one for each player, and any player's coin restarts it. Per player, player 0's coin
    // leaves player 1 blocked until player 1's own coin.
    const Case cases[] = {
        {"one pool", 0, 1, {{'s', 0, 1}, {'s', 0, 0}, {'c', 0, 1}, {'s', 0, 1}}},
        {"shared service", 1, 0,
         {{'s', 0, 2}, {'s', 1, 0}, {'c', 1, 1}, {'s', 1, 2}, {'s', 0, 0}}},
        {"service per player", 1, 1,
         {{'s', 1, 1}, {'s', 1, 0}, {'c', 0, 1}, {'s', 1, 0}, {'s', 0, 1}, {'c', 1, 1}, {'s', 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JX_CREDIT_CONFIG cfg = BaseConfig();
        cfg.MaxService = 1;
        cfg.ChuteType = c.chute;
        cfg.ServiceType = c.service;
        Init(cfg);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(st.op == 's' ? jxCreditAddService(st.player, 1) : jxCreditAddCoin(st.player, 1), st.added);
        }
        jxCreditExit();
    }
}

// A start takes the cost and restarts the bonus count.
TEST_F(JxCreditTest, AStartRestartsTheBonusCount)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.BonusAdder = 3;
    Init(cfg);
    jxCreditAddCoin(0, 1);
    jxCreditAddCoin(0, 1);
    EXPECT_EQ(Player(0).CoinsInRow, 2);
    EXPECT_EQ(jxCreditIsEnough(0, 0), 1);
    EXPECT_EQ(Player(0).Credit, 1);
    EXPECT_EQ(Player(0).CoinsInRow, 0);
    EXPECT_EQ(jxCreditIsModified(1), 1);
    // Two coins were in the row, so without the restart this one would be the third and add 2.
    EXPECT_EQ(jxCreditAddCoin(0, 1), 1);   // the third coin of the row is no bonus any more
    EXPECT_EQ(Player(0).Credit, 2);
}

TEST_F(JxCreditTest, BaseBoardCoinsPulseTheMeterAtMostOnceIn14Polls)
{
    Init(BaseConfig());
    // Two coins on slot 1 (switch bit 1 falling twice).
    jxCreditUpdate(0, 0, nullptr, 0x2);
    // The coin counts when the bit falls, so each one needs a closed poll followed by an open one.
    jxCreditUpdate(0, 0, nullptr, 0x0);
    jxCreditUpdate(0, 0, nullptr, 0x2);
    jxCreditUpdate(0, 0, nullptr, 0x0);
    EXPECT_EQ(Player(0).Credit, 2);
    std::vector<int> pulsePolls;
    // Forty polls leave room for a third pulse 14 polls after the second, so the size check below
    // would catch a surplus one.
    for (int poll = 0; poll < 40; ++poll) {
        jxCreditUpdate(0, 0, nullptr, 0);
        for (const auto& e : DrainEvents()) {
            EXPECT_EQ(e.Command, JX_CREDIT_EVENT_COIN_METER);
            // The meter event carries a bit mask, not a slot number: bit 1 stands for slot 1.
            EXPECT_EQ(e.Data[0], 0x2u);
            pulsePolls.push_back(poll);
        }
    }
    ASSERT_EQ(pulsePolls.size(), 2u);
    EXPECT_EQ(pulsePolls[1] - pulsePolls[0], 14);
}

// ---- start, checks, rings ---------------------------------------------------------------------
TEST_F(JxCreditTest, StartWithoutAValidConfigurationTakesTheDefault)
{
    JX_CREDIT_CONFIG bad = BaseConfig();
    bad.BonusAdder = 1;
    EXPECT_EQ(jxCreditIsValidConfig(&bad), 0);
    // The error is reported, but the engine still runs on its default configuration. All three
    // modified flags are set, and index 3 is not a flag.
    EXPECT_EQ(jxCreditInit(&bad, nullptr, nullptr), -2);
    EXPECT_EQ(jxCreditContext, -2);
    JX_CREDIT_CONFIG got{};
    jxCreditLoadConfig(&got);
    const JX_CREDIT_CONFIG expected{99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};
    EXPECT_EQ(memcmp(&got, &expected, sizeof got), 0);
    EXPECT_EQ(jxCreditIsModified(0), 1);
    EXPECT_EQ(jxCreditIsModified(1), 1);
    EXPECT_EQ(jxCreditIsModified(2), 1);
    EXPECT_EQ(jxCreditIsModified(3), 0);
}

TEST_F(JxCreditTest, PersistedDataIsRepairedAtStart)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.MaxCredit = 20;
    cfg.CreditRate = 3;
    JX_CREDIT_DATA d{};
    // Credit 25 is cut to the ceiling of 20, the base goes from 1 to the credit rate 3, and the
    // remainder and both in-a-row counts are cleared. Player 1 already fits the configuration and
    // comes back unchanged.
    d.Player[0] = {25, 2, 1, 1, 3};
    d.Player[1] = {5, 0, 3, 0, 0};
    d.Player[2] = {77, 7, 7, 7, 7};   // beyond Players: not loaded
    ASSERT_EQ(jxCreditInit(&cfg, &d, nullptr), 0);
    EXPECT_EQ(jxCreditIsModified(1), 1);
    JX_CREDIT_DATA got{};
    jxCreditLoadData(&got);
    const JX_CREDIT_PDATA p0{20, 0, 3, 0, 0}, p1{5, 0, 3, 0, 0};
    EXPECT_EQ(memcmp(&got.Player[0], &p0, 5), 0);
    EXPECT_EQ(memcmp(&got.Player[1], &p1, 5), 0);
    EXPECT_EQ(got.Player[2].Credit, 0);
}

TEST_F(JxCreditTest, ConfigurationRangesAndPresets)
{
    struct Case {
        std::function<void(JX_CREDIT_CONFIG&)> tweak;
        PxSint32 valid, preset;
    };
    // Validity and preset are separate questions: five players is invalid yet still a preset,
    // while a bonus of 2 is valid but not one. At credit rate 1 a coin rate of 5 is a preset and 6
    // is not. The reserved bytes affect neither answer.
    const Case cases[] = {
        {[](auto&) {}, 1, 1},
        {[](auto& c) { c.MaxCredit = 8; }, 0, 1},
        {[](auto& c) { c.Players = 5; }, 0, 1},
        {[](auto& c) { c.Cost[7] = 10; }, 0, 1},
        {[](auto& c) { c.BonusAdder = 2; }, 1, 0},
        {[](auto& c) { c.CreditRate = 3; c.CoinRate[1] = 2; }, 1, 0},
        {[](auto& c) { c.CreditRate = 1; c.CoinRate[0] = 5; }, 1, 1},
        {[](auto& c) { c.CoinRate[0] = 6; }, 1, 0},
        {[](auto& c) { c.Rsv05 = 0xEE; c.Rsv14[0] = 0xEE; }, 1, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(i);
        JX_CREDIT_CONFIG c = BaseConfig();
        cases[i].tweak(c);
        EXPECT_EQ(jxCreditIsValidConfig(&c), cases[i].valid);
        EXPECT_EQ(jxCreditIsPresetConfig(&c), cases[i].preset);
    }
    EXPECT_EQ(jxCreditIsValidConfig(nullptr), 0);
}

TEST_F(JxCreditTest, RingsHoldFifteenEntries)
{
    Init(BaseConfig());
    for (int i = 0; i < 15; ++i) EXPECT_EQ(jxCreditSetEvent(2, PxUint32(i), 0, 0), 0);
    // A full ring refuses the new entry instead of dropping the oldest, so entries 0 to 14 come
    // out in order.
    EXPECT_EQ(jxCreditSetEvent(2, 15, 0, 0), -1);
    const auto events = DrainEvents();
    ASSERT_EQ(events.size(), 15u);
    EXPECT_EQ(events.front().Data[0], 0u);
    EXPECT_EQ(events.back().Data[0], 14u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(jxCreditSetSound(1), 0);
    EXPECT_EQ(jxCreditSetSound(2), -1);
    EXPECT_EQ(DrainSounds().size(), 15u);
}

TEST_F(JxCreditTest, ClearsResetCreditsAndBookkeeping)
{
    JX_CREDIT_CONFIG cfg = BaseConfig();
    cfg.CreditRate = 2;
    Init(cfg);
    // Five coins at two a credit make 2 credits and a remainder of 1. Argument 0 clears only the
    // remainder; argument 1, used further down, clears the credits too.
    jxCreditAddCoin(0, 5);
    jxCreditClearRemain(0);
    EXPECT_EQ(Player(0).Credit, 2);
    EXPECT_EQ(Player(0).Remain, 0);
    jxCreditAddCoin(0, 1);
    jxCreditClearRemain(1);
    EXPECT_EQ(Player(0).Credit, 0);
    jxCreditBookAddCoin(1, 3, 3);
    // Chutes run from 0 to 3, so 4 is refused.
    EXPECT_EQ(jxCreditBookAddCoin(4, 1, 1), -1);
    jxCreditClear();
    JX_CREDIT_BOOKKEEPING b{};
    jxCreditLoadBookkeeping(&b);
    EXPECT_EQ(b.TotalCoin, 0u);
    // Clearing does not leave the record all zero: the base is set to the credit rate again, for
    // player 1 as well.
    EXPECT_EQ(Player(1).Base, 2);
    EXPECT_EQ(jxCreditIsModified(2), 1);
    EXPECT_EQ(jxCreditLoadData(nullptr), -1);
}

}  // namespace
