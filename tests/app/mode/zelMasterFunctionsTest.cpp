// The UI layouts' host functions: the registration, each group's arguments
// and answers against the stand-in managers, the ranking rows, and a layout
// calling them by name as the sample layouts do.
#include "HudFixture.h"
#include "KalvretNativeData.h"
#include "ZelDesc.h"
#include "PxError.h"

#include <unistd.h>

#include <map>

namespace {

using zel::Variable;

class HostFunctionTest : public HudTest {
protected:
    // Looks the name up row by row and calls the first match directly with the arguments in order.
    // An unknown name records a failure but does not stop the test: the caller goes on with a
    // default Variable, so one misspelt name can bring a second, misleading mismatch.
    static Variable Call(const char* name, std::vector<Variable> args = {})
    {
        int count = 0;
        const ZelMasterFunction* rows = ZelMasterFunctionTable(&count);
        for (int i = 0; i < count; ++i) {
            if (std::string(rows[i].name) == name) return rows[i].function(args);
        }
        ADD_FAILURE() << "no host function " << name;
        return Variable();
    }
    // Turns the answer into a number, which hides its type. Tests that care whether an answer is
    // boolean, text or undefined use Call instead.
    static PxSint32 Int(const char* name, std::vector<Variable> args = {}) { return Call(name, std::move(args)).ToIntegerValue(); }
};

TEST_F(HostFunctionTest, SeventyThreeNamesRegisterInOrderAndASecondRegistrationChangesNothing)
{
    int count = 0;
    const ZelMasterFunction* rows = ZelMasterFunctionTable(&count);
    // ASSERT rather than EXPECT: with another row count the checks below would mean little, so the
    // test ends here.
    ASSERT_EQ(count, 73);
    std::map<std::string, int> names;
    for (int i = 0; i < count; ++i) {
        // Numbers start at 1 and follow the table's order, so a row put in the middle means
        // renumbering all those after it.
        EXPECT_EQ(rows[i].number, i + 1);
        names[rows[i].name]++;
    }
    // The map has one key per different name. Two rows sharing a name would leave 72 keys for 73
    // rows.
    EXPECT_EQ(names.size(), 73u);
    for (const char* name : {"set_flag", "tatalMedal", "stageCrearEvent", "SpeechRank", "defset", "mainbordID", "debugprint"})
        EXPECT_EQ(names.count(name), 1u) << name;
    SetZelMasterFunctions();   // already registered: refused, ignored
    // A layout reaches them by name, arguments first to last.
    StartConfig();
    // The two axes differ on purpose: were axis 0 read by mistake, "shotPos" would not give the
    // 192 expected below.
    g_players.aimX[1] = 0.5f;
    g_players.aimY[1] = 0.25f;
    g_players.param[1][1] = 7;
    // The name for definelocal goes on the stack first and waits beneath the call. Above it come
    // the arguments, their count and the function's name: "hitpoint" gets one argument (player 1),
    // "shotPos" two (player 1, axis 1). The call's result then lands on top of the waiting name,
    // and definelocal binds the two.
    const std::string d = "size 64 64\nactions\n"
                          "push \"a\", 1, 1, \"hitpoint\"\ncallfunction\ndefinelocal\n"
                          "push \"b\", 1, 1, 2, \"shotPos\"\ncallfunction\ndefinelocal\n"
                          "end\nframe\n";
    // A named local declared before the decoder, so the pointer given to Load stays valid for as
    // long as the layout exists.
    const std::vector<zel::u8> bytes = zelw::zeldesc(d).Bytes();
    zel::Decoder layout;
    ASSERT_TRUE(layout.Load(bytes.data(), bytes.size(), "calls.zel"));
    layout.Reset();   // frame 0's actions run on the first play
    layout.Play();
    EXPECT_EQ(layout.GetVariable("a").ToIntegerValue(), 7);
    EXPECT_EQ(layout.GetVariable("b").ToIntegerValue(), 192);   // axis 1 of player 1: 768 x 0.25
}

TEST_F(HostFunctionTest, PlayerValuesGoThroughTheParametersAndOtherPlayersAnswerZero)
{
    StartConfig();
    // The first index is the player, the second the parameter's number. Each value set here is
    // different, so an answer taken from the wrong parameter shows up.
    g_players.param[0][1] = 5;
    g_players.param[0][12] = 80;
    g_players.param[0][13] = 1;
    g_players.param[0][11] = 12;
    g_players.param[0][0] = 4321;
    // Players 3 and -1 are outside the range and answer 0. The float 0.7 must be cut to player 0,
    // not rounded to player 1, to find the 80 set above.
    struct Row {
        const char* name;
        std::vector<Variable> args;
        PxSint32 answer;
    } rows[] = {
        {"hitpoint", {Variable(0)}, 5},   {"angrypoint", {Variable(0)}, 80}, {"angrystate", {Variable(0)}, 1},
        {"ammons", {Variable(0)}, 12},    {"playingScore", {Variable(0)}, 4321},
        {"hitpoint", {Variable(3)}, 0},   {"ammons", {Variable(-1)}, 0},
        {"subammons", {Variable(0)}, 0},  {"max_ammons", {Variable(1)}, 18},
        // Texts and floats as arguments: through their numbers.
        {"hitpoint", {Variable("0")}, 5}, {"angrypoint", {Variable(0.7f)}, 80},
    };
    for (const Row& r : rows) EXPECT_EQ(Int(r.name, r.args), r.answer) << r.name;
}

// Both sources count in hundredths of a 90-frame count already (900 frames
// left give 1000): "timer" hands their value on.
TEST_F(HostFunctionTest, TheContinueTimerIsTheSourcesHundredthsOfACount)
{
    StartConfig();
    // Values such as 2, 50 and 999 would be lost or shortened if "timer" divided by 100: 999 would
    // become 9.
    for (PxSint32 hundredths : {1000, 2, 0, 50, 999}) {
        // Both sources get the same number, so the checks show that the value arrives unchanged,
        // not which argument reads which source.
        g_players.param[1][15] = hundredths;
        g_game.continueTimer = hundredths;
        EXPECT_EQ(Int("timer", {Variable(1)}), hundredths);
        EXPECT_EQ(Int("timer", {Variable(2)}), hundredths);
    }
    EXPECT_EQ(Int("timer", {Variable(3)}), 0) << "no such player";
}

TEST_F(HostFunctionTest, InputsOfEitherPlayerAndTheirBounds)
{
    StartConfig();
    // Each input is set for one player only. Argument 2 asks for either player, so it must answer
    // true although the other player's input is off; 3 and -1 are out of range and answer false.
    g_guns.shotPress[1] = true;
    g_guns.start[0] = true;
    g_guns.sw[1] = true;
    g_guns.reload[0] = true;
    EXPECT_FALSE(Call("triggar", {Variable(0)}).ToIntegerValue());
    EXPECT_TRUE(Call("triggar", {Variable(1)}).ToIntegerValue());
    EXPECT_TRUE(Call("triggar", {Variable(2)}).ToIntegerValue());
    EXPECT_FALSE(Call("triggar", {Variable(3)}).ToIntegerValue());
    // The type matters here, not just the value: a plain 1 would pass the checks above.
    EXPECT_TRUE(Call("triggar", {Variable(1)}).IsBoolean());
    EXPECT_EQ(Int("startbutton", {Variable(2)}), 1);
    EXPECT_EQ(Int("startbutton", {Variable(1)}), 0);
    EXPECT_EQ(Int("startbutton", {Variable(-1)}), 0);
    EXPECT_EQ(Int("subtriggar", {Variable(1)}), 1);
    EXPECT_TRUE(Call("reloading", {Variable(0)}).ToIntegerValue());
    // The aim in sprite units; off screen -1.
    g_players.aimX[0] = 0.25f;
    // A quarter of the width is 340, so the full width is 1360 units.
    EXPECT_EQ(Int("shotPos", {Variable(0), Variable(0)}), 340);
    // The aim keeps its 0.25, so the -1 comes from the screen flag alone.
    g_players.inScreen[0] = false;
    EXPECT_EQ(Int("shotPos", {Variable(0), Variable(0)}), -1);
    EXPECT_EQ(Int("shotPos", {Variable(5), Variable(0)}), -1);
    // The gauge sets the device's view; "player" answers it.
    static_cast<WnZelInputDevice*>(zel::system_GetInputDevice())->SetDeviceActivity(1);
    EXPECT_EQ(Int("player"), 1);
}

TEST_F(HostFunctionTest, PlayersInPlayAndContinues)
{
    StartConfig();
    g_players.now = 1;
    g_players.nowWithContinue = 2;
    g_players.until = 2;
    g_players.waitContinue[0] = true;
    EXPECT_EQ(Int("currentplayer"), 1);
    EXPECT_EQ(Int("c_currentplayer"), 2);
    EXPECT_EQ(Int("untilplayer"), 2);
    EXPECT_EQ(Int("continueplayer"), 1);
    // Without a manager the counts of players and the aim answer -1, while "continueplayer" and
    // "hitpoint" answer 0. A layout that tells "none" from "unknown" depends on this difference.
    KalvretSetPlayerMgrFuncs(nullptr);   // no player manager
    EXPECT_EQ(Int("currentplayer"), -1);
    EXPECT_EQ(Int("untilplayer"), -1);
    EXPECT_EQ(Int("shotPos", {Variable(0), Variable(1)}), -1);
    EXPECT_EQ(Int("continueplayer"), 0);
    EXPECT_EQ(Int("hitpoint", {Variable(0)}), 0);
}

TEST_F(HostFunctionTest, ResultFiguresAndGrades)
{
    StartConfig();
    // Percentages are cut, not rounded: 2 hits of 3 shots is 66.67 and gives 66, and 1 event of 3
    // gives 33.
    g_players.shots[0] = 3;
    g_players.hits[0] = 2;
    g_players.events = 3;
    g_players.clearEvents[0] = 1;
    g_players.stageGrade[0] = 1;
    EXPECT_EQ(Int("stageAccuracy", {Variable(0), Variable(1)}), 66);
    EXPECT_EQ(Int("totalAccuracy", {Variable(0)}), 66);
    EXPECT_EQ(Int("stageAccuracy", {Variable(1), Variable(1)}), 0);   // no shots
    EXPECT_EQ(Int("stageCrearEvent", {Variable(0), Variable(1)}), 33);
    EXPECT_EQ(Int("stageRank", {Variable(0), Variable(1)}), 1);
    // With no events there is nothing to divide by; the answer is 0 although player 0 still has a
    // cleared event.
    g_players.events = 0;
    EXPECT_EQ(Int("totalCrearEvent", {Variable(0)}), 0);
    // The bonus life by the stage's grade: 0 gives 2, 1 gives 1, others none.
    EXPECT_TRUE(Call("addBonus", {Variable(0), Variable(1)}).IsUndefined());
    g_players.stageGrade[0] = 0;
    Call("addBonus", {Variable(0), Variable(1)});
    g_players.stageGrade[0] = 3;
    Call("addBonus", {Variable(0), Variable(1)});
    // The whole call list is compared, so it also proves that grade 3 added nothing: a third entry
    // would fail.
    EXPECT_EQ(g_players.calls, (std::vector<std::string>{"bonus:0:1", "bonus:0:2"}));
    struct Rate {
        // The pairs sit on both sides of each limit (50, 60, 65, 70, 80); for example 64 gives 3
        // and 65 gives 2. A higher rate gives a lower number, and 120 stays at 0.
        PxSint32 rate, speech;
    } rates[] = {{0, 5}, {49, 5}, {50, 4}, {59, 4}, {60, 3}, {64, 3}, {65, 2}, {69, 2}, {70, 1}, {79, 1}, {80, 0}, {120, 0}};
    for (const Rate& r : rates) {
        g_players.torvo[1] = r.rate;
        EXPECT_EQ(Int("SpeechRank", {Variable(1)}), r.speech) << r.rate;
        EXPECT_EQ(Int("torvoRate", {Variable(1)}), r.rate);
    }
}

TEST_F(HostFunctionTest, TheTotalRankPlacesBothPlayersScores)
{
    StartConfig();
    const RANKDATA* rows = ConfigMgr_GetRankDataPtr();
    // Halfway between the fifth and sixth rows, plus one: rows of 500 and 400 would give 451. The
    // two rows must be at least 5 points apart, or the "between + 1" used below would no longer
    // stay under rows[4].
    const PxSint32 between = (rows[4].score + rows[5].score) / 2 + 1;   // position 5
    struct Case {
        PxSint32 mine, other;
        int player;
        // Counted from 0, so 5 is the sixth place; -1 means not among the ten.
        PxSint32 rank;
    } cases[] = {
        {between, 0, 0, 5},                    // the other does not rank
        {between, between + 1, 0, 6},          // same position, lower score: below
        {between + 1, between, 0, 5},          // same position, higher score
        {between, between, 1, 6},              // a tie: player 2 below
        {between, between, 0, 5},
        {between, rows[0].score + 1, 0, 6},    // the other ranks above
        {rows[9].score, rows[9].score, 1, -1}, // pushed out of the ten
        {0, between, 0, -1},
    };
    for (const Case& c : cases) {
        // Both scores are written on each pass, so nothing is left over from the case before.
        g_players.totalScore[c.player] = c.mine;
        g_players.totalScore[1 - c.player] = c.other;
        EXPECT_EQ(Int("totalRank", {Variable(c.player)}), c.rank) << c.mine << " " << c.other << " p" << c.player;
    }
}

TEST_F(HostFunctionTest, RankingRowsAndTheirBounds)
{
    StartConfig();
    RANKDATA row{};
    // The score has to beat the whole table, because the checks below read the new entry back from
    // row 0.
    row.score = 999999;
    row.name[0] = 3;
    row.name[1] = 4;
    row.name[2] = 5;
    row.name[3] = -999;
    row.grade = 88;
    ConfigMgr_InsertRankData(&row);
    EXPECT_EQ(Int("rankscore", {Variable(0)}), 999999);
    EXPECT_EQ(Int("rankname", {Variable(0), Variable(2)}), 5);
    // A negative entry in the name comes back as it is, neither clamped nor turned into 0.
    EXPECT_EQ(Int("rankname", {Variable(0), Variable(3)}), -999);
    EXPECT_EQ(Int("rankrate", {Variable(0)}), 88);
    EXPECT_EQ(Int("defset", {Variable(0)}), ConfigMgr_GetRankDataPtr()[0].original ? 1 : 0);
    // One past the end in each direction: a name has places 0 to 3, and the table has rows 0 to 9.
    EXPECT_EQ(Int("rankname", {Variable(0), Variable(4)}), 0);
    EXPECT_EQ(Int("rankname", {Variable(10), Variable(0)}), 0);
    EXPECT_EQ(Int("rankscore", {Variable(-1)}), 0);
    // "set_name" with the display's name entry.
    g_players.now = 0;
    MakeHud();
    EXPECT_EQ(Int("set_name", {Variable(0), Variable(-1), Variable(-1), Variable(-1)}), 1);
    EXPECT_EQ(Int("set_name", {Variable(0), Variable(1), Variable(1), Variable(1)}), 0);
    // The same values answered 1 for player 0, so this 0 comes from the player's number.
    EXPECT_EQ(Int("set_name", {Variable(2), Variable(-1), Variable(-1), Variable(-1)}), 0);
}

TEST_F(HostFunctionTest, FineShotFlagsAndMedalsThroughTheDisplay)
{
    StartConfig();
    g_players.now = 2;
    MakeHud();
    uiObjmgr_FineShot(0, 0);
    EXPECT_EQ(Int("isQuick", {Variable(0)}), 1);
    // Asking uses the flag up: the first call answers 1 and the second 0. A layout that needs the
    // answer twice has to keep it.
    EXPECT_EQ(Int("isQuick", {Variable(0)}), 0);
    EXPECT_EQ(Int("isHeroic", {Variable(0)}), 0);
    uiObjmgr_GetMedal(1, 2);
    EXPECT_EQ(Int("getMedalAnim", {Variable(0)}), 1);
    EXPECT_TRUE(Call("endMedalAnim", {Variable(1)}).IsUndefined());
    EXPECT_EQ(Int("getMedalAnim", {Variable(7)}), 0);
}

TEST_F(HostFunctionTest, CreditsSystemAndTexts)
{
    StartConfig();
    // These two checks must come before new_CreditMgr, which sets the pCreditMgr used from then
    // on.
    EXPECT_EQ(Int("credit_count"), 0);   // no credit manager
    EXPECT_FALSE(Call("is_coin_mech").ToIntegerValue());
    new_CreditMgr(parent_, CREDIT_SOURCE_DEVELOPMENT);
    pCreditMgr->jxCreditInfo.Data.Player[0].Credit = 12;
    EXPECT_EQ(Int("credit_count"), 9);   // region 0 shows at most 9
    pCreditMgr->m_CoinCreditUpdateFlag = 1;
    EXPECT_TRUE(Call("is_coin_mech").ToIntegerValue());
    EXPECT_EQ(Int("screenMode"), 0);
    EXPECT_EQ(Int("localize"), 0);
    // rfind with position 0 tests only how the text begins, leaving the rest of the ID open.
    EXPECT_EQ(Call("mainbordID").ToStringValue().rfind("MAIN  BD  ID  ", 0), 0u);
    EXPECT_EQ(Call("basebordID").ToStringValue().rfind("BASE  BD  ID  ", 0), 0u);
    g_game.stage = 3;
    EXPECT_EQ(Int("stageNum"), 3);
    struct Name {
        // The last extension is dropped first, then at most the last eight characters are kept:
        // "st1_area2.olv" becomes the nine characters "st1_area2" and shows as "t1_area2". Only
        // the last dot counts, so "a.b.c" gives "a.b".
        const char* olv;
        const char* shown;
    } names[] = {{"", ""}, {"st1_area2.olv", "t1_area2"}, {"a1.olv", "a1"}, {"noextension", "noextension"},
                 {"very_long_name_area.olv", "ame_area"}, {"a.b.c", "a.b"}};
    for (const Name& n : names) {
        g_game.olvName = n.olv;
        EXPECT_EQ(Call("getOlvName").ToStringValue(), n.shown) << n.olv;
    }
}

TEST_F(HostFunctionTest, PausesAndSounds)
{
    StartConfig();
    Call("pauseOn");
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 5);
    Call("allpauseOn");
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 4);
    Call("pauseOff");
    // Two pauses were switched on, so two calls switch them off; the level in between is not
    // checked.
    Call("pauseOff");
    EXPECT_EQ(g_CPauseMgr.GetLevel(), 0);
    const PxSint32 handle = Int("playSound", {Variable("SND_BGM_13_ADX")});
    // -1 is the answer for a sound that could not be played, as the unknown name below shows.
    EXPECT_NE(handle, -1);
    Call("stopSound", {Variable(handle)});
    EXPECT_EQ(Int("playSound", {Variable("NO_SUCH_SOUND")}), -1);
}

TEST_F(HostFunctionTest, ScriptFlagsStayInsideTheTable)
{
    StartConfig();
    using Kalvret::NativeData::Resource::g_GlobalBriVMVarMgr;
    // Eight variables means indexes 0 to 7, so 8 below is the first one outside.
    g_GlobalBriVMVarMgr.AllocVariable(8);
    g_GlobalBriVMVarMgr.ClearVariable();
    Call("set_flag", {Variable(3), Variable(42)});
    EXPECT_EQ(Int("get_flag", {Variable(3)}), 42);
    Call("set_flag", {Variable(8), Variable(1)});   // refused
    EXPECT_EQ(Int("get_flag", {Variable(8)}), 0);
    EXPECT_EQ(Int("get_flag", {Variable(-1)}), 0);
    // The manager is global and outlives the test, so the table is set back to zero entries.
    g_GlobalBriVMVarMgr.AllocVariable(0);
}

// A wrong number of arguments is the layout's fault.
TEST_F(HostFunctionTest, AWrongArgumentCountIsRefused)
{
    StartConfig();
#if PX_DEBUG
    // The statement runs in a child process, and the pattern is matched against that child's
    // stderr only. dup2 points stdout at stderr, so a message printed to either one is seen.
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            Call("hitpoint", {});
        },
        "args.size\\(\\) == 1");
#else
    // Without the debug check the call returns its function's own failure value: 0 for "hitpoint",
    // -1 for "totalRank".
    EXPECT_EQ(Int("hitpoint", {}), 0);
    EXPECT_EQ(Int("totalRank", {Variable(0), Variable(1)}), -1);
#endif
    // "debugprint" takes what it gets.
    EXPECT_TRUE(Call("debugprint", {Variable("x"), Variable(2)}).IsUndefined());
}

}  // namespace
