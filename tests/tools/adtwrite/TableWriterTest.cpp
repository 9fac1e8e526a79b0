// The action-table and attack-wait writers' text forms: what they accept
// reads back through the game's readers; what they refuse names its line.
#include "AdtWriter.h"
#include "AwdWriter.h"
#include "Object/ActionData.h"
#include "Object/AttackWaitMgr.h"
#include "sound/SoundMgr.h"

#include <gtest/gtest.h>

using namespace Kalvret::NativeData;

// Text goes through the parser and the writer into bytes, and the game's own reader then loads
// those bytes, so writer and reader have to agree on the layout. The first action has a single set
// and the second has eight. Two effects on the same frame are accepted, because the order only has
// to be ascending, not strictly so.
TEST(AdtParse, TextReadsBackThroughTheGameReader)
{
    const AdtParseResult res = AdtParse("# soldier\n"
                                        "action idle 4 1\n"
                                        "set\n"
                                        "effect 3 20 2031 smoke   # mesh 2, bone 31\n"
                                        "effect 3 5 0 spark\n"
                                        "sound 7 SND_E_FS_WOOD\n"
                                        "action walk 5 0\n"
                                        "set\nset\nset\nset\nset\nset\nset\n"
                                        "set\nsound 1 SND_E_FS_WATER\n");
    ASSERT_TRUE(res.ok) << res.error;
    const std::vector<uint8_t> bytes = AdtWriteTable(res.table);
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    ActionDataTable table;
    ASSERT_TRUE(table.LoadBytes("t.adt", &file));
    ASSERT_EQ(table.GetActionDataNum(), 2u);
    const ActionData& idle = table.GetActionData(0);
    EXPECT_TRUE(idle.GetLoop());
    EXPECT_EQ(idle.GetXabMotionIdx(), 4);
    // The action has one set, yet index 6 finds it: a single set answers for the other indices
    // too.
    ASSERT_EQ(idle.GetAttrData(6).GetEffectAttrDataNum(), 2u);
    EXPECT_EQ(idle.GetAttrData(6).GetEffectAttrData(0).BoneNum_, 2031u);
    EXPECT_EQ(idle.GetAttrData(6).GetEffectAttrData(1).EffectType_, "spark");
    // The file text gives a sound by name, while the loaded data holds its number, so the name is
    // looked up for the comparison.
    EXPECT_EQ(idle.GetAttrData(6).GetSoundAttrData(0).SoundType_, SoundMgr_StringToID("SND_E_FS_WOOD"));
    const ActionData& walk = table.GetActionData(1);
    EXPECT_FALSE(walk.GetNoAttr());
    // With eight sets each index has its own. The sound was written under the last one, so index 7
    // has it and index 0 has none.
    EXPECT_EQ(walk.GetAttrData(0).GetSoundAttrDataNum(), 0u);
    ASSERT_EQ(walk.GetAttrData(7).GetSoundAttrDataNum(), 1u);
    EXPECT_EQ(walk.GetAttrData(7).GetSoundAttrData(0).SoundType_, SoundMgr_StringToID("SND_E_FS_WATER"));
}

TEST(AdtParse, RefusalsNameTheLine)
{
    // A name of 128 characters is already too long.
    const std::string longName(128, 'n');
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"action a 0 1\nset\nset\naction b 0 0\nset\n", "line 3: action a has 2 sets"},
        {"action a 0 1\n", "line 1: action a has 0 sets"},
        {"action a 0 2\nset\n", "line 1: expected: action NAME MOTION LOOP"},
        {"action " + longName + " 0 1\nset\n", "line 1: expected: action NAME"},
        {"set\n", "line 1: a set belongs to an action"},
        {"action a 0 1\nsound 1 X\n", "line 2: sound belongs to a set"},
        {"action a 0 1\nset\neffect 1 2 bone x\n", "line 3: expected: effect FRAME LIFE BONE NAME"},
        {"action a 0 1\nset\nsound -1 X\n", "line 3: expected: sound FRAME NAME"},
        {"action a 0 1\nset\nsound 9 X\nsound 4 Y\n", "line 4: triggers of a set go in ascending frame order"},
        {"action a 0 1\nset\nmotion 3\n", "line 3: unknown item motion"},
    };
    for (const auto& c : cases) {
        const AdtParseResult res = AdtParse(c.text);
        EXPECT_FALSE(res.ok) << c.text;
        // Searching backwards from position 0 can match nowhere but at the start, so the wording
        // after the given part is free.
        EXPECT_EQ(res.error.rfind(c.error, 0), 0u) << c.text << " -> " << res.error;
    }
}

// Sends two classes with two levels through the writer and back through the game's reader. The
// second class gives its second waits before its first, as the order inside a class is free.
TEST(AwdParse, TextReadsBackThroughTheGameReader)
{
    const AwdParseResult res = AwdParse("levels 2  # two difficulty levels\n"
                                        "class -3 4\nfirst 10 20\nsecond 30 40\n"
                                        "class 0 0\nsecond 7 8\nfirst 5 6\n");
    ASSERT_TRUE(res.ok) << res.error;
    const std::vector<uint8_t> bytes = AwdWriteTable(res.table);
    // 8 bytes of header, 32 for eight waits and 16 for the two numbers of both classes make 56.
    ASSERT_EQ(bytes.size(), 8u + 8 * 2 * 2 + 8 * 2);
    const std::vector<PxUint8> file(bytes.begin(), bytes.end());
    AttackWaitMgr mgr;
    mgr.LoadBytes(&file);
    ASSERT_EQ(mgr.GetEnemyTypeNum(), 2);
    EXPECT_EQ(mgr.GetAttackWaitFirst(0, 1), 20);
    EXPECT_EQ(mgr.GetAttackWaitSecond(0, 0), 30);
    EXPECT_EQ(mgr.GetAttackWaitFirst(1, 0), 5);
    EXPECT_EQ(mgr.GetAttackWaitSecond(1, 1), 8);
    AttackWaitSetPlayerAliveFunc([](PxSint32) { return true; });
    // With the players reported alive, the class's own numbers are added to the waits: 10 - 3 = 7
    // for the first and 40 + 4 = 44 for the second. The checks above ran without the function and
    // got the plain waits.
    EXPECT_EQ(mgr.GetAttackWaitFirst(0, 0), 7);
    EXPECT_EQ(mgr.GetAttackWaitSecond(0, 1), 44);
    // The function is global, so it is taken out again for the tests that follow.
    AttackWaitSetPlayerAliveFunc(nullptr);
}

TEST(AwdParse, RefusalsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"class 0 0\n", "line 1: expected after levels"},
        {"levels 0\n", "line 1: expected once, first: levels D"},
        {"levels 2\nlevels 2\n", "line 2: expected once, first"},
        {"levels 2\nclass 0 0\nfirst 1\n", "line 3: expected once per class: first and one wait per level (2)"},
        {"levels 2\nclass 0 0\nfirst 1 2\nfirst 1 2\n", "line 4: expected once per class: first"},
        {"levels 1\nclass 0 0\nfirst 1\nclass 0 0\n", "line 4: expected after levels and a complete class"},
        {"levels 1\nclass 0 0\nsecond 1\n", "line 3: the last class lacks its first or second waits"},
        {"levels 1\nfirst 1\n", "line 2: first belongs to a class"},
        {"", "line 0: no levels line"},
        {"levels 1\nclass 0 0\nfirst 3000000000\n", "line 3: expected once per class: first"},
    };
    for (const auto& c : cases) {
        const AwdParseResult res = AwdParse(c.text);
        EXPECT_FALSE(res.ok) << c.text;
        EXPECT_EQ(res.error.rfind(c.error, 0), 0u) << c.text << " -> " << res.error;
    }
}
