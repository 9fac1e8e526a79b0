// Result evaluation: at the end of each stage every player in play is graded
// by score, accuracy, fine shots and medals (the Hollin grade); at the end of
// the game each gets the Torvo rate. The thresholds, medals, points and rate
// tables come from "../fs/ipd/result.cfg". Grades run from 0 (best) to 5.
#pragma once
#include "PxTypes.h"

#include <string>
#include <vector>

class CPlayer;
class configure;

class PlayerResultEvaluator {
public:
    struct PointTable {
        PxSint32 threshold;
        PxSint32 point;
    };
    static constexpr PxSint32 kStages = 5;
    static constexpr PxSint32 kGrades = 6;

    PlayerResultEvaluator() = default;
    virtual ~PlayerResultEvaluator() = default;

    // Reads the file into the tables; a file that cannot be read names its
    // line, stops the debug configuration on "hr" and leaves every table 0
    // (and the keys' defaults) in release. 1 when the file was read.
    PxBool initialize(const std::string& cfgfile);
    // The same over a parsed file (the tables start at 0 and the defaults).
    void initialize(const configure& cfg);
    // Splits at commas, each piece read as atoi reads it (a number past the int
    // range stops at its end); appends to result.
    static void parseCSV(const std::string& src, std::vector<PxSint32>& result);

    void evalStageResult(CPlayer* player, PxSint32 stage);   // once a stage: a graded stage is left alone
    PxSint32 evalHollinGrade(CPlayer* player, PxSint32 stage, PxSint32 playing);
    PxSint32 evalFineShotGrade(CPlayer* player, PxSint32 stage, PxSint32 playing);
    PxSint32 evalScoreGrade(CPlayer* player, PxSint32 stage, PxSint32 playing);
    PxSint32 evalAccuracyGrade(CPlayer* player, PxSint32 stage);
    PxSint32 evalTotalResult(CPlayer* player);   // the Torvo rate, stored in the player
    PxSint32 evalTorvoRate(CPlayer* player);
    PxSint32 getStageEventNum(PxSint32) const { return 0; }
    PxSint32 getTotalEventNum() const { return 0; }

    PxSint32   score_threshold_[kStages][kGrades][2] = {};   // [stage][grade][playing: 0 one, 1 both]
    PxFloat32  accuracy_threshold_[kGrades] = {};            // percent
    PxSint32   fineshot_threshold_[kStages][kGrades][2] = {};
    PxSint32   hleval_threshold_[kStages][kGrades][2] = {};
    PxSint32   fineshot_point_[3] = {1, 2, 3};                 // quick, justice, heroic
    PointTable accuracy_point_[11] = {};                      // read, not used
    PxSint32   torvo_rate_hleval_[7] = {};                    // by Hollin grade; [6] no grade
    PointTable torvo_rate_score_[7] = {};                     // descending thresholds
    PxSint32   give_medals_[kGrades] = {5, 4, 3, 2, 1, 0};
    PxSint32   left_life_bonus_ = 700;

private:
    void Reset();
};
