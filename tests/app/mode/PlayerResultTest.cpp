// Result evaluation: the result file's tables, the four stage grades and
// their medals for one and for two players, the life bonus, a stage without
// shots, grading once, and the Torvo rate over the five stages.
#include "PlayerRig.h"
#include "KalvretPlayerMgr.h"
#include "PlCfgWriter.h"
#include "PxCaptureOutput.h"
#include "configure.h"
#include "mode/player.h"
#include "mode/playerresult.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <unistd.h>

namespace {

PxSint32 s_now = 0, s_stage = 0;
const KalvretPlayerMgrFuncs MakeFuncs()
{
    KalvretPlayerMgrFuncs f{};
    f.getNowPlayer = [](PxBool) { return s_now; };
    return f;
}
const KalvretPlayerMgrFuncs kPlayers = MakeFuncs();
const GmMgrFuncs kGame = {[] { return s_stage; }, nullptr, nullptr};

// Stage 0 thresholds of grades 0..5: one player, both players.
constexpr const char* kResult =
    "[SCORE_GRADE]\ns0 = 10000,8000,6000,4000,2000,0\ns1 = 1000, 500\n"
    "[SCORE_GRADE2]\ns0 = 20000,16000,12000,8000,4000,0\n"
    "[ACCURACY_GRADE]\nrate = 90,80,70,60,50,40\nignored = 1,1,1,1,1,1\n"
    "[FINESHOT_GRADE]\ns0 = 30,20,10,5,1,0\n"
    "[FINESHOT_GRADE2]\ns0 = 60,40,20,10,2,0\n"
    "[HLEVAL_GRADE]\ns0 = 15,12,9,6,3,0\n"
    "[HLEVAL_GRADE2]\ns0 = 15,12,9,6,3,0\n"
    "[FINESHOT_POINT]\nQUICK = 1\nJUSTICE = 2\nHEROIC = 5\n"
    "[TORVO_RATING_HL]\na = 50\nb = 40\nc = 30\nd = 20\ne = 10\nf = 5 ; worst\ng = 1\nh = 999\n"
    "[TORVO_RATING_SCORE]\nthr = 100000,50000,10000,0\npnt = 30,20,10,1\n"
    "[MISC]\nlifebonus = 700\n";

// Players need the cabinet's operator settings; the rig gives them.
class PlayerResult : public player_rig::PlayerRig {
protected:
    void SetUp() override
    {
        PlayerRig::SetUp();
        s_now = 0;
        s_stage = 0;
        KalvretSetPlayerMgrFuncs(&kPlayers);
        GmMgr_SetFuncs(&kGame);
        player_ = new CPlayer(m_root, 0);
        other_ = new CPlayer(m_root, 1);
        configure cfg;
        ASSERT_TRUE(cfg.loadText(kResult));
        eval_.initialize(cfg);
    }
    void TearDown() override
    {
        m_system.reset();
        KalvretSetPlayerMgrFuncs(nullptr);
        PlayerRig::TearDown();
    }
    // Stage 0's counters: shots, hits, score, fine shots of each kind.
    void Play(CPlayer* p, PxSint32 shots, PxSint32 hits, PxSint32 score, PxSint32 quick = 0, PxSint32 heroic = 0)
    {
        p->m_ShotNum[0] = shots;
        p->m_HitShotNum[0] = hits;
        p->m_Score[0] = score;
        p->m_FineShotNum[0][0] = quick;
        p->m_FineShotNum[2][0] = heroic;
        p->m_Life = 0;
    }

    CPlayer* player_ = nullptr;
    CPlayer* other_ = nullptr;
    PlayerResultEvaluator eval_;
};

}  // namespace

TEST(PlayerResultCsv, PiecesReadAsAtoiReadsThem)
{
    std::vector<PxSint32> out = {7};
    PlayerResultEvaluator::parseCSV(" 12, -3,x,7abc,,+4 ; note", out);
    EXPECT_EQ(out, (std::vector<PxSint32>{7, 12, -3, 0, 7, 0, 4}));
    // Past the int range a piece stops at the range's end instead of wrapping.
    out.clear();
    PlayerResultEvaluator::parseCSV("4294967297,-4294967297,2147483648", out);
    EXPECT_EQ(out, (std::vector<PxSint32>{INT32_MAX, INT32_MIN, INT32_MAX}));
}

TEST(PlayerResultCsv, RateItemsPastTheIntRangeStopAtItsEnds)
{
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[TORVO_RATING_HL]\na = 4294967297\nb = -4294967297\n"));
    PlayerResultEvaluator eval;
    eval.initialize(cfg);
    EXPECT_EQ(eval.torvo_rate_hleval_[0], INT32_MAX);
    EXPECT_EQ(eval.torvo_rate_hleval_[1], INT32_MIN);
}

TEST_F(PlayerResult, TheFileFillsTheTablesShortRowsWithZerosAndKeysTheirDefaults)
{
    EXPECT_EQ(eval_.score_threshold_[0][1][0], 8000);
    EXPECT_EQ(eval_.score_threshold_[0][1][1], 16000);
    EXPECT_EQ(eval_.score_threshold_[1][0][0], 1000);
    EXPECT_EQ(eval_.score_threshold_[1][1][0], 500);
    EXPECT_EQ(eval_.score_threshold_[1][2][0], 0);
    EXPECT_EQ(eval_.score_threshold_[4][0][0], 0);
    EXPECT_EQ(eval_.accuracy_threshold_[5], 40.0f);
    EXPECT_EQ(eval_.fineshot_point_[2], 5);
    EXPECT_EQ(eval_.torvo_rate_hleval_[5], 5);
    EXPECT_EQ(eval_.torvo_rate_hleval_[6], 1);   // the eighth item is ignored
    EXPECT_EQ(eval_.torvo_rate_score_[3].point, 1);
    EXPECT_EQ(eval_.torvo_rate_score_[6].threshold, 0);
    EXPECT_EQ(eval_.give_medals_[0], 5);          // default
    EXPECT_EQ(eval_.give_medals_[5], 0);
    EXPECT_EQ(eval_.left_life_bonus_, 700);
    EXPECT_EQ(eval_.accuracy_point_[10].point, 0);
}

TEST_F(PlayerResult, TopGradesGiveFifteenMedalsThatCountTowardTheHollinGrade)
{
    Play(player_, 20, 19, 9000, 25, 1);   // 95 %, 30 fine-shot points
    player_->m_Life = 3;                    // 2100 of bonus: 11100
    eval_.evalStageResult(player_, 0);
    EXPECT_EQ(player_->GetStageScore(0), 11100);
    EXPECT_EQ(player_->GetStageScoreGrade(0), 5);      // the medals of grade 0
    EXPECT_EQ(player_->GetStageAccuracyGrade(0), 5);
    EXPECT_EQ(player_->GetStageFineShotGrade(0), 5);
    EXPECT_EQ(player_->GetMedalCount(0), 15);
    EXPECT_EQ(player_->GetStageHollinGrade(0), 0);     // 15 medals: grade 0
    // A stage is graded once: the bonus and the medals are not given again.
    eval_.evalStageResult(player_, 0);
    EXPECT_EQ(player_->GetStageScore(0), 11100);
    EXPECT_EQ(player_->GetMedalCount(0), 15);
}

TEST_F(PlayerResult, WithoutTheLifeBonusTheScoreGradeDrops)
{
    Play(player_, 20, 10, 9000);   // 50 %: grade 4; no fine shots: grade 5
    eval_.evalStageResult(player_, 0);
    EXPECT_EQ(player_->GetStageScoreGrade(0), 4);   // 9000: grade 1, four medals
    EXPECT_EQ(player_->GetStageAccuracyGrade(0), 1);
    EXPECT_EQ(player_->GetStageFineShotGrade(0), 0);
    EXPECT_EQ(player_->GetMedalCount(0), 5);
    EXPECT_EQ(player_->GetStageHollinGrade(0), 4);   // 5 medals: below 6, at least 3
}

TEST_F(PlayerResult, AStageWithoutShotsHasNoAccuracyAndAHollinGradeOfFour)
{
    Play(player_, 0, 0, 20000, 40);
    eval_.evalStageResult(player_, 0);
    EXPECT_EQ(player_->GetStageAccuracyGrade(0), 0);   // grade 5 gives 0 medals
    EXPECT_EQ(player_->GetMedalCount(0), 10);
    EXPECT_EQ(player_->GetStageHollinGrade(0), 4);
}

// Ten shots are still too few for the medals to count; the eleventh is not.
TEST_F(PlayerResult, TenShotsOrFewerGiveAHollinGradeOfFourWhateverTheMedals)
{
    for (const auto& [shots, grade] : {std::pair{10, 4}, std::pair{11, 0}}) {
        SCOPED_TRACE(shots);
        Play(player_, shots, shots, 0);
        player_->m_MedalNum[0] = 20;   // past grade 0's 15
        EXPECT_EQ(eval_.evalHollinGrade(player_, 0, 0), grade);
        EXPECT_EQ(player_->GetStageHollinGrade(0), grade);
    }
}

TEST_F(PlayerResult, TwoPlayersInPlayUseTheSecondColumns)
{
    s_now = 2;
    Play(player_, 20, 20, 11000, 25);
    eval_.evalStageResult(player_, 0);
    EXPECT_EQ(player_->GetStageScoreGrade(0), 2);     // 11000 of 20000: grade 3
    EXPECT_EQ(player_->GetStageFineShotGrade(0), 3);  // 25 of 60: grade 2
}

TEST_F(PlayerResult, AShortRowLeavesZeroThresholdsBehindItsNumbers)
{
    s_stage = 1;
    Play(player_, 0, 0, 0);
    player_->m_Score[1] = 0;
    eval_.evalScoreGrade(player_, 1, 0);
    EXPECT_EQ(player_->GetStageScoreGrade(1), 3);   // score 0 reaches grade 2
}

TEST_F(PlayerResult, TheTorvoRateCountsEveryStageAndTheFirstScoreLevelReached)
{
    player_->m_Score[0] = 40000;
    player_->m_Score[1] = 20000;
    player_->SetStageHollinGrade(0, 0);
    player_->SetStageHollinGrade(1, 2);
    player_->SetStageHollinGrade(2, 5);
    PxCaptureOutput out;
    // 50 + 30 + 5 + 1 + 1 for the grades, 20 for 60000 points.
    EXPECT_EQ(eval_.evalTotalResult(player_), 107);
    EXPECT_EQ(player_->GetTotalTorvoRate(), 107);
    EXPECT_NE(out.Text().find(">>>>> Total Torvo Rate P0 >>>>>>>\n>>>>>      Stage[1] Score = 40000\n"
                              ">>>>>      Stage[1] Hollin = 0\n"),
              std::string::npos);
    EXPECT_NE(out.Text().find(">>>>>      Stage[5] Hollin = 6\n>>>>> Torvo Rate = 107\n\n"), std::string::npos);
}

TEST(PlayerResultFile, AFileThatCannotBeReadLeavesTheTablesAtZero)
{
    PlayerResultEvaluator eval;
#if PX_DEBUG
    EXPECT_DEATH({ dup2(2, 1); eval.initialize(std::string("/nonexistent/result.cfg")); }, "ASSERT! \"hr\"");
#else
    PxCaptureOutput out;
    EXPECT_EQ(eval.initialize(std::string("/nonexistent/result.cfg")), 0);
    EXPECT_NE(out.Text().find("/nonexistent/result.cfg(0): the result configuration cannot be read"),
              std::string::npos);
    EXPECT_EQ(eval.score_threshold_[0][0][0], 0);
    EXPECT_EQ(eval.give_medals_[0], 5);
    EXPECT_EQ(eval.left_life_bonus_, 700);
#endif
}

// Numbers of the result file at the ends of the int range: the bonus, the
// points and the rates they make stop at the end instead of wrapping.
TEST_F(PlayerResult, PointsAndRatesAtTheEndsOfTheIntRangeStopThere)
{
    configure cfg;
    ASSERT_TRUE(cfg.loadText("[FINESHOT_POINT]\nQUICK = 2147483647\nJUSTICE = -2147483648\nHEROIC = 2147483647\n"
                             "[TORVO_RATING_HL]\na = 2147483647\nb = 2147483647\n"
                             "[TORVO_RATING_SCORE]\nthr = -2147483648\npnt = 2147483647\n"
                             "[MISC]\nlifebonus = 2147483647\n"));
    PlayerResultEvaluator eval;
    eval.initialize(cfg);
    const struct {
        PxSint32 quick, justice, heroic;
    } rows[] = {{2, 0, 0}, {0, 3, 0}, {2, 0, 2}};
    for (const auto& r : rows) {
        Play(player_, 20, 20, 1000, r.quick, r.heroic);
        player_->m_FineShotNum[1][0] = r.justice;
        player_->m_Life = 3;
        player_->m_StageGrade[0] = {-1, -1, -1, -1, -1};
        EXPECT_EQ(eval.evalFineShotGrade(player_, 0, 0), r.justice ? 5 : 0) << r.quick << " " << r.justice;
        eval.evalStageResult(player_, 0);
        EXPECT_EQ(player_->GetStageScore(0), INT32_MAX);
    }
    for (PxSint32 stage = 0; stage < PlayerResultEvaluator::kStages; ++stage) {
        player_->m_Score[stage] = INT32_MAX;
        player_->SetStageHollinGrade(stage, stage % 2);
    }
    PxCaptureOutput out;
    EXPECT_EQ(eval.evalTotalResult(player_), INT32_MAX);
}
