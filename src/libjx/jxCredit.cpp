// Credit engine.
// Sections: [state] [start] [checks] [coins and service] [polls] [starts] [rings] [records]
#include "jxCredit.h"
#include "jxMessage.h"

#include <cstdio>
#include <cstring>
#include <mutex>

const char* jxCreditVersion = "\njxCredit Ver.0.20 Build:" __DATE__ " " __TIME__ "\n";
PxSint32 jxCreditDebugLevel = 0;
// Repeats the status of the last jxCreditInit: 0, or -2 when the default configuration had to be
// used.
PxSint32 jxCreditContext = 0;

// ---- [state] --------------------------------------------------------------------------------
namespace {

constexpr int kNodes = 3;
constexpr PxUint32 kMeterGap = 13;          // polls between two pulses of a coin meter
constexpr PxUint32 kServiceHold = 7;        // polls a service switch is held for one credit
// Lies inside kCoinCondition, so a counter marked unknown is skipped by the same test as a reading
// with a condition bit set.
constexpr PxUint16 kCounterUnknown = 0x8000;
constexpr PxUint16 kCoinCondition = 0xC000; // JVS coin condition bits above the count

// What one poll leaves for the next. The counters serve two purposes: on nodes 1 and 2 they hold
// the last reading, on node 0 the meter pulses still to be sent.
struct CreditNode {
    PxUint16 counters[4];       // previous coin counters; node 0: pending meter pulses
    PxUint32 meterCountdown;
    PxUint32 switches;
    PxUint32 serviceHold[4];
};

// The whole state in one plain structure, so start and exit can zero it with memset. The modified
// flags stand for configuration, player data and bookkeeping, in that order; jxCreditIsModified
// hands them out and clears them.
struct CreditEngine {
    JX_CREDIT_CONFIG config;
    JX_CREDIT_DATA data;
    JX_CREDIT_BOOKKEEPING book;
    PxUint32 modified[3];
    PxUint32 nodeCount;
    PxUint8 distribution[kNodes];
    CreditNode node[kNodes];
    JX_CREDIT_SNDQUEUE sounds;
    PxUint32 eventRead, eventWrite;
    JX_CREDIT_EVENT events[JX_CREDIT_RING];
};

CreditEngine s_engine;
// Not recursive: a function that holds it must not call another that takes it. That is why sounds
// are queued after the lock is released and why StatusLocked exists apart from jxCreditGetStatus.
std::mutex s_lock;
// Results handed out by pointer live here and in s_text; the next call of the same getter
// overwrites them.
JX_CREDIT_EVENT s_event;
char s_text[16];

constexpr JX_CREDIT_CONFIG kDefaultConfig = {99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1, {1, 1, 1, 1, 1, 1, 1, 1}, {}};

#define CREDIT_MESSAGE(...) \
    do { if (jxCreditDebugLevel >= 1) jxMessagePrint(JX_MESSAGE_STDERR, __VA_ARGS__); } while (0)

bool FreePlay() { return s_engine.config.Operation == JX_CREDIT_OPERATION_FREEPLAY; }

// The players whose records are kept; never more than the records there are.
PxUint32 PlayerCount(const JX_CREDIT_CONFIG& config)
{
    return config.Players < JX_CREDIT_PLAYERS ? config.Players : JX_CREDIT_PLAYERS;
}

// The record of a player's credits: its own, or the shared pool in player 0's.
JX_CREDIT_PDATA& Record(PxUint32 player)
{
    // The caller must have bounded the player, as individual chutes use it directly as an index.
    return s_engine.data.Player[s_engine.config.ChuteType == JX_CREDIT_CHUTE_INDIVIDUAL ? player : 0];
}

// Base takes the current credit rate, so the configuration has to be in place before this runs.
void ResetPlayers(PxUint32 count)
{
    for (PxUint32 i = 0; i < count; ++i) {
        s_engine.data.Player[i] = JX_CREDIT_PDATA{};
        s_engine.data.Player[i].Base = s_engine.config.CreditRate;
    }
}

// Adds whole credits, computed wide and then capped, so a large number of
// coins can never wrap the 8-bit count below the ceiling.
void AddCredits(JX_CREDIT_PDATA& p, PxUint32 credits)
{
    const PxUint32 total = PxUint32(p.Credit) + credits;
    // Reaching the ceiling exactly also drops the partial credit: with a maximum of 99, 97 + 2
    // gives 99 and Remain 0.
    if (total >= s_engine.config.MaxCredit) {
        p.Credit = s_engine.config.MaxCredit;
        p.Remain = 0;
    } else {
        p.Credit = PxUint8(total);
    }
}

}  // namespace

// ---- [start] --------------------------------------------------------------------------------
PxSint32 jxCreditInit(const JX_CREDIT_CONFIG* config, const JX_CREDIT_DATA* data, const JX_CREDIT_BOOKKEEPING* book)
{
    // Settles the configuration first, since the number of players and the checks of their data
    // depend on it. The reset also sets the node count to 0, so jxCreditSetDistribution must come
    // after this call before nodes 1 and 2 can be polled.
    std::lock_guard<std::mutex> lock(s_lock);
    jxCreditContext = 0;
    memset(&s_engine, 0, sizeof s_engine);
    for (int n = 0; n < kNodes; ++n) {
        s_engine.distribution[n] = JX_CREDIT_NODE_PER_SLOT;
        s_engine.node[n].meterCountdown = kMeterGap;
        // The first poll of a JVS node only takes its reference.
        if (n > 0)
            for (PxUint16& c : s_engine.node[n].counters) c = kCounterUnknown;
    }
    PxSint32 status = 0;
    if (config) s_engine.config = *config;
    if (!config || !jxCreditIsValidConfig(config)) {
        s_engine.config = kDefaultConfig;
        s_engine.modified[0] = 1;
        status = -2;
    }
    const PxUint32 players = PlayerCount(s_engine.config);
    // Only the records of configured players are taken over; the others stay zero.
    if (data) memcpy(&s_engine.data, data, players * sizeof(JX_CREDIT_PDATA));
    // Balances kept under a rejected configuration are discarded, not converted to the default
    // one.
    if (status == -2) {
        s_engine.modified[1] = 1;
        ResetPlayers(players);
    } else if (!jxCreditIsValidData(&s_engine.data, &s_engine.config)) {
        s_engine.modified[1] = 1;
    }
    if (book) s_engine.book = *book;
    else s_engine.modified[2] = 1;
    jxCreditContext = status;
    return status;
}

PxSint32 jxCreditExit()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Zeroes the distribution as well, so a later poll of node 0 returns at once without counting
    // anything.
    memset(&s_engine, 0, sizeof s_engine);
    jxCreditContext = 0;
    return 0;
}

// ---- [checks] -------------------------------------------------------------------------------
PxSint32 jxCreditIsValidConfig(const JX_CREDIT_CONFIG* c)
{
    if (!c) return 0;
    auto in = [](PxUint32 v, PxUint32 lo, PxUint32 hi) { return v >= lo && v <= hi; };
    if (!in(c->MaxCredit, 9, 99) || !in(c->Players, 1, 4) || !in(c->MaxService, 1, 99)) return 0;
    if (c->ChuteType > 1 || c->ServiceType > 1 || c->Preset > 1 || c->Operation > 1) return 0;
    if (!in(c->CoinRate[0], 1, 9) || !in(c->CoinRate[1], 1, 9)) return 0;
    // 0 switches the bonus off and 2 to 9 are accepted; 1 is refused, as it would add a bonus for
    // every single unit.
    if (c->BonusAdder == 1 || c->BonusAdder > 9 || !in(c->CreditRate, 1, 9)) return 0;
    for (PxUint8 cost : c->Cost)
        if (!in(cost, 1, 9)) return 0;
    return 1;
}

// A partial credit left at power-off is dropped at the next start.
PxSint32 jxCreditIsValidData(JX_CREDIT_DATA* data, const JX_CREDIT_CONFIG* config)
{
    if (!data || !config) return 0;
    // Becomes 0 as soon as any field had to be corrected. The loop still goes on, so all
    // configured records are usable afterwards, whatever the result.
    PxSint32 valid = 1;
    for (PxUint32 i = 0; i < PlayerCount(*config); ++i) {
        JX_CREDIT_PDATA& p = data->Player[i];
        if (p.Credit > config->MaxCredit) { p.Credit = config->MaxCredit; valid = 0; }
        if (p.Remain) { p.Remain = 0; valid = 0; }
        if (p.Base != config->CreditRate) { p.Base = config->CreditRate; valid = 0; }
        if (p.CoinsInRow) { p.CoinsInRow = 0; valid = 0; }
        if (p.ServicesInRow) { p.ServicesInRow = 0; valid = 0; }
    }
    return valid;
}

PxSint32 jxCreditIsPresetConfig(const JX_CREDIT_CONFIG* c)
{
    if (!c) return 0;
    if (c->BonusAdder != 0 || c->CreditRate > 5 || c->CoinRate[0] > 5 || c->CoinRate[1] > 5) return 0;
    // Either one unit buys a credit, or both chutes count one unit per coin. Rates 1 and 1 with a
    // credit rate of 3 pass; rates 2 and 1 with 3 do not.
    return c->CreditRate == 1 || (c->CoinRate[0] == 1 && c->CoinRate[1] == 1) ? 1 : 0;
}

PxSint32 jxCreditSetDistribution(PxUint8 node1, PxUint8 node2)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_engine.distribution[0] = JX_CREDIT_NODE_PER_SLOT;
    s_engine.nodeCount = 0;
    // Without a first node the second is ignored. Old codes may stay in the table, but
    // jxCreditUpdate refuses nodes above the count.
    if (node1 == 0) return 0;
    s_engine.distribution[1] = node1;
    s_engine.nodeCount = 1;
    if (node2 != 0) {
        s_engine.distribution[2] = node2;
        s_engine.nodeCount = 2;
    }
    return 0;
}

// Reads the engine without the lock. The high half of the code selects the kind of mapping, the
// low half is a player number: a per-slot code with low half 1 sends slot 2 to player 3.
PxUint32 jxCreditGetPlayer(PxUint32 node, PxUint32 slot)
{
    const JX_CREDIT_CONFIG& c = s_engine.config;
    if (c.ChuteType == JX_CREDIT_CHUTE_COMMON) return 0;
    const PxUint8 code = s_engine.distribution[node > 2 ? 1 : node];
    PxUint32 player = 0;
    if ((code & 0xF0) == JX_CREDIT_NODE_PLAYER) player = code & 0x0Fu;
    else if ((code & 0xF0) == JX_CREDIT_NODE_PER_SLOT) player = (code & 0x0Fu) + slot;
    // A player beyond the configured number becomes player 0, so the coin is still credited to
    // someone.
    return player >= c.Players ? 0 : player;
}

PxUint32 jxCreditGetCoinRate(PxUint32 slot)
{
    const JX_CREDIT_CONFIG& c = s_engine.config;
    // With a common chute the slots alternate: 0 and 2 use the first rate, 1 and 3 the second.
    return c.ChuteType == JX_CREDIT_CHUTE_INDIVIDUAL ? c.CoinRate[0] : c.CoinRate[slot & 1u];
}

// ---- [coins and service] --------------------------------------------------------------------
PxSint32 jxCreditAddCoin(PxUint32 player, PxUint32 units)
{
    PxUint8 sound = JX_CREDIT_SOUND_NONE;
    PxSint32 added;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (FreePlay() || player >= JX_CREDIT_PLAYERS) return 0;
        const JX_CREDIT_CONFIG& c = s_engine.config;
        JX_CREDIT_PDATA& p = s_engine.data.Player[player];
        const PxUint8 old = p.Credit;
        PxUint32 bonus = 0;
        if (c.BonusAdder) {
            // Units left over from earlier coins count towards the bonus: with a BonusAdder of 4,
            // 3 in a row and 2 new units make 5, which gives 1 bonus unit and leaves 1 in the row.
            const PxUint32 t = PxUint32(p.CoinsInRow) + units;
            p.CoinsInRow = PxUint8(t % c.BonusAdder);
            bonus = t / c.BonusAdder;
        }
        // Keeps the division valid while the configuration is still all zero, before jxCreditInit.
        const PxUint32 rate = c.CreditRate ? c.CreditRate : 1;
        const PxUint32 total = units + bonus + p.Remain;
        // Stored before AddCredits, which clears it at the ceiling. At a rate of 3, 2 units, 1
        // bonus unit and a remainder of 2 make 5: one credit, and 2 remain.
        p.Remain = PxUint8(total % rate);
        const PxUint32 credits = total / rate;
        AddCredits(p, credits);
        // A coin ends the run of service credits, and it must be cleared where jxCreditAddService
        // counts it: in player 0's record when service is common.
        if (c.ChuteType == JX_CREDIT_CHUTE_INDIVIDUAL && c.ServiceType == JX_CREDIT_SERVICE_COMMON)
            s_engine.data.Player[0].ServicesInRow = 0;
        else
            p.ServicesInRow = 0;
        s_engine.modified[1] = 1;
        added = PxSint32(p.Credit) - PxSint32(old);
        CREDIT_MESSAGE("Inserted %d coin(s).\n", int(units));
        if (bonus) CREDIT_MESSAGE("Bonus %d coin(s).\n", int(bonus));
        // A player already at the ceiling gets no sound. Otherwise a full credit has its own sound
        // and a partial one the coin sound.
        if (old < c.MaxCredit) {
            if (credits) sound = JX_CREDIT_SOUND_CREDIT;
            else if (units) sound = JX_CREDIT_SOUND_COIN;
        }
    }
    if (sound) jxCreditSetSound(sound);
    return added;
}

PxSint32 jxCreditAddService(PxUint32 player, PxUint32 credits)
{
    PxSint32 added = 0;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (FreePlay()) return 0;
        const JX_CREDIT_CONFIG& c = s_engine.config;
        if (c.ChuteType == JX_CREDIT_CHUTE_INDIVIDUAL && c.ServiceType == JX_CREDIT_SERVICE_COMMON) {
            // One service for everybody, counted in player 0's record.
            const PxUint32 inRow = s_engine.data.Player[0].ServicesInRow;
            for (PxUint32 i = 0; i < PlayerCount(c); ++i) {
                JX_CREDIT_PDATA& p = s_engine.data.Player[i];
                if (p.Credit >= c.MaxCredit || inRow >= c.MaxService) continue;
                const PxUint8 old = p.Credit;
                AddCredits(p, credits);
                added += PxSint32(p.Credit) - PxSint32(old);
            }
            // One press counts once, however many players it served, and not at all if nobody
            // gained a credit.
            if (added) ++s_engine.data.Player[0].ServicesInRow;
        } else if (player < JX_CREDIT_PLAYERS) {
            JX_CREDIT_PDATA& p = s_engine.data.Player[player];
            if (p.ServicesInRow < c.MaxService && p.Credit < c.MaxCredit) {
                const PxUint8 old = p.Credit;
                ++p.ServicesInRow;
                AddCredits(p, credits);
                added = PxSint32(p.Credit) - PxSint32(old);
            }
        }
        s_engine.modified[1] = 1;
        CREDIT_MESSAGE("Service %d credit(s).\n", int(added));
    }
    if (added) jxCreditSetSound(JX_CREDIT_SOUND_CREDIT);
    return added;
}

// Takes the lock itself, so it must be called after jxCreditAddCoin has returned; the credits
// passed in are that function's result.
PxSint32 jxCreditBookAddCoin(PxUint32 chute, PxUint32 coins, PxUint32 credits)
{
    if (chute > 3) return -1;
    std::lock_guard<std::mutex> lock(s_lock);
    JX_CREDIT_BOOKKEEPING& b = s_engine.book;
    b.CoinChute[chute] += coins;
    b.TotalCoin += coins;
    b.CoinCredit += credits;
    b.TotalCredit += credits;
    s_engine.modified[2] = 1;
    return 0;
}

PxSint32 jxCreditBookAddService(PxUint32 credits)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_engine.book.ServiceCredit += credits;
    s_engine.book.TotalCredit += credits;
    s_engine.modified[2] = 1;
    return 0;
}

// ---- [polls] --------------------------------------------------------------------------------
// Runs on the game thread only: the per-node state is read without the lock,
// and the locking operations are called one by one.
PxSint32 jxCreditUpdate(PxUint32 node, PxUint32 slots, const PxUint16* counters, PxUint32 switches)
{
    if (node >= kNodes || node > s_engine.nodeCount || (node > 0 && !counters)) return -1;
    if (s_engine.distribution[node] == 0) return 0;
    CreditNode& n = s_engine.node[node];
    if (node > 0) {
        const PxUint32 count = slots < 4 ? slots : 4;
        for (PxUint32 i = 0; i < count; ++i) {
            const PxUint16 now = counters[i], before = n.counters[i];
            // Both readings must be free of condition bits. A reading that has them is still
            // stored below, so the first clean one after it only sets a new reference and credits
            // nothing.
            if (!(now & kCoinCondition) && !(before & kCoinCondition)) {
                // Only the low byte counts, so taking 0x100 off the board's counter is no coin:
                // from 0x0100 to 0x0000 the difference is 0. From 0x00FE to 0x0101 it is 3.
                const PxUint32 d = PxUint32(now - before) & 0xFFu;
                if (d) {
                    const PxSint32 credits = jxCreditAddCoin(jxCreditGetPlayer(node, i), d * jxCreditGetCoinRate(i));
                    // The first two slots of node 2 are booked as chutes 2 and 3, following those
                    // of node 1.
                    jxCreditBookAddCoin(node == 2 ? i + 2 : i, d, PxUint32(credits));
                    // The board's counter goes back to its low byte before it can overflow.
                    if ((now & 0xFFu) == 0)
                        jxCreditSetEvent(JX_CREDIT_EVENT_COIN_DECREMENT, node, i + 1, now & 0xFF00u);
                }
            }
            n.counters[i] = now;
        }
    } else {
        for (PxUint32 i = 0; i < 4; ++i) {
            const PxUint32 bit = 1u << i;
            // A coin is counted when the switch opens again: the bit was set at the last poll and
            // is clear now. A switch held closed therefore counts once.
            if ((n.switches & bit) && !(switches & bit)) {
                const PxSint32 credits = jxCreditAddCoin(jxCreditGetPlayer(0, i), jxCreditGetCoinRate(i));
                jxCreditBookAddCoin(i, 1, PxUint32(credits));
                ++n.counters[i];
            }
        }
        if (n.meterCountdown) {
            --n.meterCountdown;
        } else {
            PxUint32 mask = 0;
            // Each chute with coins pending gives up one pulse, and all of them share one event
            // through the mask. Three quick coins in one chute become three pulses, spaced by the
            // gap.
            for (PxUint32 i = 0; i < 4; ++i) {
                if (n.counters[i]) {
                    --n.counters[i];
                    mask |= 1u << i;
                }
            }
            if (mask) {
                jxCreditSetEvent(JX_CREDIT_EVENT_COIN_METER, mask, 0, 0);
                // Restarted only after a pulse, so once the meters have been idle long enough the
                // next coin is pulsed in the very poll that counts it.
                n.meterCountdown = kMeterGap;
            }
        }
    }
    for (PxUint32 i = 0; i < 4; ++i) {
        if (switches & (1u << (4 + i))) {
            // The count runs on to 8 and stops there, so it equals 7 in just one poll and a long
            // hold gives a single service credit.
            if (n.serviceHold[i] <= kServiceHold) ++n.serviceHold[i];
            if (n.serviceHold[i] == kServiceHold)
                jxCreditBookAddService(PxUint32(jxCreditAddService(jxCreditGetPlayer(node, i), 1)));
        } else {
            n.serviceHold[i] = 0;
        }
    }
    // Stored last, as the coin test above needs the switches of the previous poll.
    n.switches = switches;
    return 0;
}

// ---- [starts] -------------------------------------------------------------------------------
namespace {
// Answers 2 for enough credit, 1 for some but too little, 0 for none or for a player or kind out
// of range. The caller holds the lock.
PxSint32 StatusLocked(PxUint32 player, PxUint32 kind)
{
    if (player >= s_engine.config.Players || player >= JX_CREDIT_PLAYERS || kind >= JX_CREDIT_COSTS) return 0;
    const JX_CREDIT_PDATA& p = Record(player);
    if (FreePlay() || p.Credit >= s_engine.config.Cost[kind]) return 2;
    return p.Credit || p.Remain ? 1 : 0;
}
}  // namespace

PxSint32 jxCreditGetStatus(PxUint32 player, PxUint32 kind)
{
    std::lock_guard<std::mutex> lock(s_lock);
    return StatusLocked(player, kind);
}

// Checks and deducts under one lock, so the same credits cannot be spent twice. In free play it
// agrees without deducting.
PxSint32 jxCreditIsEnough(PxUint32 player, PxUint32 kind)
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (StatusLocked(player, kind) != 2) return 0;
    if (!FreePlay()) {
        JX_CREDIT_PDATA& p = Record(player);
        // Cannot go below zero, since status 2 means that the credit covers the cost.
        p.Credit = PxUint8(p.Credit - s_engine.config.Cost[kind]);
        p.CoinsInRow = 0;
        s_engine.modified[1] = 1;
    }
    return 1;
}

// Shows whole credits, then the fraction of the next: "2 " with nothing left over, "2 1/3" with
// both, "1/3" or "0/3" without a whole credit. Null in free play. The text is shared by all
// players and lasts until the next call.
const char* jxCreditGetCreditString(PxUint32 player)
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (FreePlay() || player >= JX_CREDIT_PLAYERS) return nullptr;
    const JX_CREDIT_PDATA& p = Record(player);
    if (p.Base <= 1 || (p.Credit && !p.Remain)) snprintf(s_text, sizeof s_text, "%u ", unsigned(p.Credit));
    else if (p.Credit) snprintf(s_text, sizeof s_text, "%u %u/%u", unsigned(p.Credit), unsigned(p.Remain), unsigned(p.Base));
    else snprintf(s_text, sizeof s_text, "%u/%u", unsigned(p.Remain), unsigned(p.Base));
    return s_text;
}

// ---- [rings] --------------------------------------------------------------------------------
// A ring of 16 holds 15 entries: full when the writer would meet the reader.
PxSint32 jxCreditSetEvent(PxSint32 command, PxUint32 data0, PxUint32 data1, PxUint32 data2)
{
    std::lock_guard<std::mutex> lock(s_lock);
    CREDIT_MESSAGE("%s:%s: %d - 0x%X 0x%X 0x%X\n", "jx_credit", "jxCreditSetEvent", int(command), data0, data1, data2);
    const PxUint32 next = (s_engine.eventWrite + 1) % JX_CREDIT_RING;
    // A full ring refuses the new event and keeps the older ones.
    if (next == s_engine.eventRead) return -1;
    s_engine.events[s_engine.eventWrite] = JX_CREDIT_EVENT{command, {data0, data1, data2}};
    s_engine.eventWrite = next;
    return 0;
}

const JX_CREDIT_EVENT* jxCreditGetEvent()
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_engine.eventRead == s_engine.eventWrite) return nullptr;
    // Copied out of the ring, because a writer may reuse the slot once the read index has moved
    // on.
    s_event = s_engine.events[s_engine.eventRead];
    s_engine.eventRead = (s_engine.eventRead + 1) % JX_CREDIT_RING;
    return &s_event;
}

PxSint32 jxCreditSetSound(PxUint8 sound)
{
    std::lock_guard<std::mutex> lock(s_lock);
    JX_CREDIT_SNDQUEUE& q = s_engine.sounds;
    const PxUint32 next = (q.Write + 1) % JX_CREDIT_RING;
    if (next == q.Read) return -1;
    q.Buffer[q.Write] = sound;
    q.Write = next;
    return 0;
}

PxUint8 jxCreditGetSound()
{
    std::lock_guard<std::mutex> lock(s_lock);
    JX_CREDIT_SNDQUEUE& q = s_engine.sounds;
    // Equal indices mean an empty queue, since a full one keeps one entry free.
    if (q.Read == q.Write) return JX_CREDIT_SOUND_NONE;
    const PxUint8 sound = q.Buffer[q.Read];
    q.Read = (q.Read + 1) % JX_CREDIT_RING;
    return sound;
}

// ---- [records] ------------------------------------------------------------------------------
PxSint32 jxCreditIsModified(PxUint32 index)
{
    if (index > 2) return 0;
    std::lock_guard<std::mutex> lock(s_lock);
    // Read and cleared in one step. Ask first and load the record afterwards: a change that comes
    // in between then raises the flag again and is not missed.
    const PxUint32 flag = s_engine.modified[index];
    s_engine.modified[index] = 0;
    return PxSint32(flag);
}

PxSint32 jxCreditClear()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Covers all records, not just those of the configured players; the configuration itself is
    // kept.
    ResetPlayers(JX_CREDIT_PLAYERS);
    s_engine.book = JX_CREDIT_BOOKKEEPING{};
    s_engine.modified[1] = 1;
    s_engine.modified[2] = 1;
    return 0;
}

PxSint32 jxCreditClearRemain(PxSint32 alsoCredit)
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Leaves the runs of coins and services alone and goes through every record, configured or
    // not.
    for (JX_CREDIT_PDATA& p : s_engine.data.Player) {
        p.Remain = 0;
        if (alsoCredit) p.Credit = 0;
    }
    s_engine.modified[1] = 1;
    return 0;
}

PxSint32 jxCreditLoadConfig(JX_CREDIT_CONFIG* out)
{
    if (!out) return -1;
    std::lock_guard<std::mutex> lock(s_lock);
    *out = s_engine.config;
    return 0;
}

PxSint32 jxCreditLoadData(JX_CREDIT_DATA* out)
{
    if (!out) return -1;
    std::lock_guard<std::mutex> lock(s_lock);
    // Records beyond the configured players are left untouched in the caller's structure, matching
    // what jxCreditInit reads back.
    memcpy(out, &s_engine.data, PlayerCount(s_engine.config) * sizeof(JX_CREDIT_PDATA));
    return 0;
}

PxSint32 jxCreditLoadBookkeeping(JX_CREDIT_BOOKKEEPING* out)
{
    if (!out) return -1;
    std::lock_guard<std::mutex> lock(s_lock);
    *out = s_engine.book;
    return 0;
}
