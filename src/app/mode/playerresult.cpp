// Result evaluation: the four stage grades with their medals, and the Torvo
// rate. The result file's tables are read in playerresult_file.cpp.
// Sections: [stage] [total]
#include "mode/playerresult.h"

#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "configure.h"
#include "mode/player.h"

#include <algorithm>
#include <cstdlib>

// ---- [stage] ---------------------------------------------------------------------

namespace {
// 1 for both players in play, 0 for one; none stops the debug configuration on "0".
PxSint32 Playing()
{
    // Whatever the manager reports, the result is 0 or 1, so callers can use it directly as the
    // last index of the threshold tables.
    const PxSint32 now = PlMgr_GetNowPlayer(0);
    if (now == 2) return 1;
    if (now != 0 && now != 1) {
#if PX_DEBUG
        _pxErrorAssertStop("0", __FILE__, __LINE__);
#endif
    }
    return 0;
}

// Guards the first index of the [kStages] tables. Each stage evaluation checks it again, since
// those methods are public and can be called without evalStageResult.
bool ValidStage(PxSint32 stage) { return stage >= 0 && stage < PlayerResultEvaluator::kStages; }

// The first grade 0..4 whose threshold the value reaches, else 5.
template <typename V, typename T>
PxSint32 FirstReached(V value, const T* thresholds, size_t stride)
{
    // The thresholds must descend, as the first match wins: with 90, 80, 70, 60, 50 a value of 75
    // fails the first two and returns 2. Only five entries are compared; the sixth of a row is
    // never read, because grade 5 is what remains.
    for (PxSint32 g = 0; g < 5; ++g) {
        if (value >= thresholds[size_t(g) * stride]) return g;
    }
    return 5;
}
}  // namespace

void PlayerResultEvaluator::evalStageResult(CPlayer* player, PxSint32 stage)
{
    // -1 marks a stage not graded yet. evalHollinGrade replaces it at the end, so a second call
    // stops here and cannot pay the life bonus and the medals twice.
    if (!player || !ValidStage(stage) || player->GetStageHollinGrade(stage) != -1) return;
    // Added before evalScoreGrade reads the stage score. With the default bonus of 700, 3 lives
    // left are worth 2100.
    player->AddScore(PxMulSat(player->GetLife(), left_life_bonus_), -1);
    const PxSint32 playing = Playing();
    evalScoreGrade(player, stage, playing);
    evalAccuracyGrade(player, stage);
    evalFineShotGrade(player, stage, playing);
    // Must stay last: it grades the medal count after the three evaluations above have handed out
    // their medals, and it sets the mark that blocks a second run.
    evalHollinGrade(player, stage, playing);
    PxLogPrint("PlayerResult: P%d stage %d: %d shots, %d hits, score %d, grade %d", player->GetPlayerID(), stage + 1,
               player->GetShotCount(stage), player->GetHitShotCount(stage), player->GetStageScore(stage),
               player->GetStageHollinGrade(stage));
}

PxSint32 PlayerResultEvaluator::evalScoreGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    // The table is laid out [stage][grade][playing], so a stride of 2 steps from grade to grade
    // within one playing column.
    const PxSint32 grade = FirstReached(player->GetStageScore(stage), &score_threshold_[stage][0][playing], 2);
    // The player stores the medals earned, not the grade number: with the default medals, grade 1
    // stores 4. The grade number itself is only returned.
    player->SetStageScoreGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalAccuracyGrade(CPlayer* player, PxSint32 stage)
{
    if (!player || !ValidStage(stage)) return 5;
    const PxSint32 shots = player->GetShotCount(stage), hits = player->GetHitShotCount(stage);
    // Without shots or hits the accuracy is 0, which also avoids a division by zero. 45 hits out
    // of 60 shots give 75.0.
    const PxFloat32 accuracy = shots > 0 && hits > 0 ? PxFloat32(hits) / PxFloat32(shots) * 100.0f : 0.0f;
    const PxSint32 grade = FirstReached(accuracy, accuracy_threshold_, 1);
    player->SetStageAccuracyGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalFineShotGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    PxSint32 points = 0;
    // With the default points 1, 2, 3, a stage with 2 quick, 1 justice and 3 heroic shots scores 2
    // + 2 + 9 = 13. Saturating arithmetic keeps a huge count from wrapping round to a negative
    // total.
    for (PxSint32 kind = 0; kind < 3; ++kind)
        points = PxAddSat(points, PxMulSat(player->GetFineShotCount(stage, kind), fineshot_point_[kind]));
    const PxSint32 grade = FirstReached(points, &fineshot_threshold_[stage][0][playing], 2);
    player->SetStageFineShotGrade(stage, give_medals_[grade]);
    player->AddMedals(give_medals_[grade]);
    return grade;
}

PxSint32 PlayerResultEvaluator::evalHollinGrade(CPlayer* player, PxSint32 stage, PxSint32 playing)
{
    if (!player || !ValidStage(stage) || playing < 0 || playing > 1) return 5;
    constexpr PxSint32 kFewShots = 10;   // this many shots or fewer: grade 4 whatever the medals
    // The rule works both ways: 10 shots give grade 4 even if the medals would reach grade 0 or
    // only 5. From 11 shots on the medal thresholds decide.
    const PxSint32 grade = player->GetShotCount(stage) <= kFewShots
                               ? 4
                               : FirstReached(player->GetMedalCount(stage), &hleval_threshold_[stage][0][playing], 2);
    // Here the grade number itself is stored, unlike the other three grades, because
    // evalStageResult compares it with -1 and evalTorvoRate uses it as a table index.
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
        // A stage that was never graded still holds -1 and takes the seventh entry, so it adds its
        // own rate instead of indexing outside the table.
        if (hollin < 0 || hollin > 6) hollin = 6;
        PxPrint(">>>>>      Stage[%d] Hollin = %d\n", stage + 1, hollin);
        rate = PxAddSat(rate, torvo_rate_hleval_[hollin]);
        total = PxAddSat(total, score);
    }
    // Only the highest level reached counts. With thresholds 300, 200, 100 a total of 250 skips
    // the first, adds the point of the second and stops; a total below every threshold adds
    // nothing.
    for (const PointTable& level : torvo_rate_score_) {
        if (level.threshold <= total) {
            rate = PxAddSat(rate, level.point);
            break;
        }
    }
    player->SetTotalTorvoRate(rate);
    PxPrint(">>>>> Torvo Rate = %d\n\n", rate);
    return rate;
}
