// Result evaluation: the result file's tables, the four stage grades with
// their medals, and the Torvo rate.
// Sections: [file] [stage] [total]
#include "mode/playerresult.h"

#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "configure.h"
#include "mode/player.h"

#include <algorithm>
#include <cstdlib>

// ---- [file] ----------------------------------------------------------------------

void PlayerResultEvaluator::parseCSV(const std::string& src, std::vector<PxSint32>& result)
{
    size_t start = 0;
    for (;;) {
        const size_t comma = src.find(',', start);
        const std::string piece = src.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        result.push_back(PxSint32(std::atoi(piece.c_str())));
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
}

namespace {

// n numbers of a comma-separated value: missing ones 0, extra ones ignored.
std::vector<PxSint32> Row(const std::string& value, size_t n)
{
    std::vector<PxSint32> numbers;
    PlayerResultEvaluator::parseCSV(value, numbers);
    numbers.resize(n, 0);
    return numbers;
}

// Rows of a threshold section, one a stage (at most five), into column playing.
void ReadGradeTable(const configure& cfg, const char* name, PxSint32 (&table)[5][6][2], int playing)
{
    const configure::section& sec = cfg.findSection(name);
    const size_t rows = std::min<size_t>(sec.getItemCount(), PlayerResultEvaluator::kStages);
    for (size_t stage = 0; stage < rows; ++stage) {
        const std::vector<PxSint32> row = Row(sec.getItem(stage).value, PlayerResultEvaluator::kGrades);
        for (int g = 0; g < PlayerResultEvaluator::kGrades; ++g) table[stage][g][playing] = row[size_t(g)];
    }
}

template <size_t N>
void ReadPointTable(const configure::section& sec, const char* zeros, PlayerResultEvaluator::PointTable (&table)[N])
{
    const std::vector<PxSint32> thr = Row(sec.find<std::string>("thr", zeros), N);
    const std::vector<PxSint32> pnt = Row(sec.find<std::string>("pnt", zeros), N);
    for (size_t i = 0; i < N; ++i) table[i] = {thr[i], pnt[i]};
}

}  // namespace

void PlayerResultEvaluator::Reset()
{
    *this = PlayerResultEvaluator();
    for (PxSint32& p : fineshot_point_) p = 0;
    for (PxSint32& m : give_medals_) m = 0;
    left_life_bonus_ = 0;
}

PxBool PlayerResultEvaluator::initialize(const std::string& cfgfile)
{
    configure cfg;
    const bool hr = cfg.loadFile(cfgfile.c_str());
    if (!hr) {
        PxErrorPrint("%s(%u): the result configuration cannot be read\n", cfgfile.c_str(), unsigned(cfg.errorLine()));
        PX_ASSERT(hr);
        cfg.clear();
    }
    initialize(cfg);
    return hr ? 1 : 0;
}

void PlayerResultEvaluator::initialize(const configure& cfg)
{
    Reset();
    ReadGradeTable(cfg, "SCORE_GRADE", score_threshold_, 0);
    ReadGradeTable(cfg, "SCORE_GRADE2", score_threshold_, 1);
    const configure::section& acc = cfg.findSection("ACCURACY_GRADE");
    if (acc.getItemCount() > 0) {
        const std::vector<PxSint32> row = Row(acc.getItem(0).value, kGrades);
        for (int g = 0; g < kGrades; ++g) accuracy_threshold_[g] = PxFloat32(row[size_t(g)]);
    }
    ReadGradeTable(cfg, "FINESHOT_GRADE", fineshot_threshold_, 0);
    ReadGradeTable(cfg, "FINESHOT_GRADE2", fineshot_threshold_, 1);
    ReadGradeTable(cfg, "HLEVAL_GRADE", hleval_threshold_, 0);
    ReadGradeTable(cfg, "HLEVAL_GRADE2", hleval_threshold_, 1);
    const configure::section& points = cfg.findSection("FINESHOT_POINT");
    fineshot_point_[0] = points.find<int>("QUICK", 1);
    fineshot_point_[1] = points.find<int>("JUSTICE", 2);
    fineshot_point_[2] = points.find<int>("HEROIC", 3);
    ReadPointTable(cfg.findSection("ACCURACY_POINT"), "0,0,0,0,0,0,0,0,0,0,0", accuracy_point_);
    const configure::section& hl = cfg.findSection("TORVO_RATING_HL");
    const size_t hlRows = std::min<size_t>(hl.getItemCount(), 7);
    for (size_t i = 0; i < hlRows; ++i) torvo_rate_hleval_[i] = PxSint32(std::atoi(hl.getItem(i).value.c_str()));
    ReadPointTable(cfg.findSection("TORVO_RATING_SCORE"), "0,0,0,0,0,0,0", torvo_rate_score_);
    const configure::section& misc = cfg.findSection("MISC");
    const std::vector<PxSint32> medals = Row(misc.find<std::string>("give_medals", "5,4,3,2,1,0"), kGrades);
    for (int g = 0; g < kGrades; ++g) give_medals_[g] = medals[size_t(g)];
    left_life_bonus_ = misc.find<int>("lifebonus", 700);
}

// ---- [stage] ---------------------------------------------------------------------

namespace {
// 1 for both players in play, 0 for one; none stops the debug configuration on "0".
PxSint32 Playing()
{
    const PxSint32 now = PlMgr_GetNowPlayer(0);
    if (now == 2) return 1;
    if (now != 0 && now != 1) {
#if PX_DEBUG
        _pxErrorAssertStop("0", __FILE__, __LINE__);
#endif
    }
    return 0;
}

bool ValidStage(PxSint32 stage) { return stage >= 0 && stage < PlayerResultEvaluator::kStages; }

// The first grade 0..4 whose threshold the value reaches, else 5.
template <typename V, typename T>
PxSint32 FirstReached(V value, const T* thresholds, size_t stride)
{
    for (PxSint32 g = 0; g < 5; ++g) {
        if (value >= thresholds[size_t(g) * stride]) return g;
    }
    return 5;
}
}  // namespace

void PlayerResultEvaluator::evalStageResult(CPlayer* player, PxSint32 stage)
{
    if (!player || !ValidStage(stage) || player->GetStageHollinGrade(stage) != -1) return;
    player->AddScore(player->GetLife() * left_life_bonus_, -1);
    const PxSint32 playing = Playing();
    evalScoreGrade(player, stage, playing);
    evalAccuracyGrade(player, stage);
    evalFineShotGrade(player, stage, playing);
    evalHollinGrade(player, stage, playing);
}

PxSint32 PlayerResultEvaluator::evalScoreGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    const PxSint32 grade = FirstReached(player->GetStageScore(stage), &score_threshold_[stage][0][playing], 2);
    player->SetStageScoreGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalAccuracyGrade(CPlayer* player, PxSint32 stage)
{
    if (!player || !ValidStage(stage)) return 5;
    const PxSint32 shots = player->GetShotCount(stage), hits = player->GetHitShotCount(stage);
    const PxFloat32 accuracy = shots > 0 && hits > 0 ? PxFloat32(hits) / PxFloat32(shots) * 100.0f : 0.0f;
    const PxSint32 grade = FirstReached(accuracy, accuracy_threshold_, 1);
    player->SetStageAccuracyGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalFineShotGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    const PxSint32 points = player->GetFineShotCount(stage, 0) * fineshot_point_[0] +
                            player->GetFineShotCount(stage, 1) * fineshot_point_[1] +
                            player->GetFineShotCount(stage, 2) * fineshot_point_[2];
    const PxSint32 grade = FirstReached(points, &fineshot_threshold_[stage][0][playing], 2);
    player->SetStageFineShotGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalHollinGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    constexpr PxSint32 kFewShots = 10;   // this many shots or fewer: grade 4 whatever the medals
    const PxSint32 grade = player->GetShotCount(stage) <= kFewShots
                               ? 4
                               : FirstReached(player->GetMedalCount(stage), &hleval_threshold_[stage][0][playing], 2);
    player->SetStageHollinGrade(stage, grade);
    return grade;
}

// ---- [total] ---------------------------------------------------------------------

PxSint32 PlayerResultEvaluator::evalTotalResult(CPlayer* player) { return evalTorvoRate(player); }

PxSint32 PlayerResultEvaluator::evalTorvoRate(CPlayer* player)
{
    if (!player) return 0;
    PxPrint(">>>>> Total Torvo Rate P%d >>>>>>>\n", player->GetPlayerID());
    PxSint32 rate = 0, total = 0;
    for (PxSint32 stage = 0; stage < kStages; ++stage) {
        const PxSint32 score = player->GetStageScore(stage);
        PxPrint(">>>>>      Stage[%d] Score = %d\n", stage + 1, score);
        PxSint32 hollin = player->GetStageHollinGrade(stage);
        if (hollin < 0 || hollin > 6) hollin = 6;
        PxPrint(">>>>>      Stage[%d] Hollin = %d\n", stage + 1, hollin);
        rate += torvo_rate_hleval_[hollin];
        total += score;
    }
    for (const PointTable& level : torvo_rate_score_) {
        if (level.threshold <= total) {
            rate += level.point;
            break;
        }
    }
    player->SetTotalTorvoRate(rate);
    PxPrint(">>>>> Torvo Rate = %d\n\n", rate);
    return rate;
}
