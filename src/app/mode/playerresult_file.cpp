// The result configuration's tables: thresholds, medals, points and rate
// tables read from a parsed "../fs/ipd/result.cfg". No player is needed, so
// the fuzz harness reads them too.
#include "mode/playerresult.h"

#include "PxError.h"
#include "PxNumber.h"
#include "configure.h"

#include <algorithm>

// ---- [file] ----------------------------------------------------------------------

void PlayerResultEvaluator::parseCSV(const std::string& src, std::vector<PxSint32>& result)
{
    // A value with n commas always appends n + 1 numbers, so "5,4," gives three. Callers that need
    // a fixed count go through Row.
    size_t start = 0;
    for (;;) {
        const size_t comma = src.find(',', start);
        const std::string piece = src.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        result.push_back(PxAtoiSat(piece.c_str()));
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
    // The resize both pads and cuts, so callers may index 0 to n - 1 without a check: "50,40" with
    // n = 6 becomes 50, 40, 0, 0, 0, 0.
    numbers.resize(n, 0);
    return numbers;
}

// Rows of a threshold section, one a stage (at most five), into column playing.
void ReadGradeTable(const configure& cfg, const char* name, PxSint32 (&table)[5][6][2], int playing)
{
    const configure::section& sec = cfg.findSection(name);
    // Rows are matched to stages by position, not by key. The limit keeps a longer section from
    // writing past the table, and a shorter one leaves the later stages at the 0 set by Reset.
    const size_t rows = std::min<size_t>(sec.getItemCount(), PlayerResultEvaluator::kStages);
    for (size_t stage = 0; stage < rows; ++stage) {
        const std::vector<PxSint32> row = Row(sec.getItem(stage).value, PlayerResultEvaluator::kGrades);
        // Only one playing column is written, so each table needs two calls, one for the section
        // of a single player and one for the section ending in 2.
        for (int g = 0; g < PlayerResultEvaluator::kGrades; ++g) table[stage][g][playing] = row[size_t(g)];
    }
}

template <size_t N>
void ReadPointTable(const configure::section& sec, const char* zeros, PlayerResultEvaluator::PointTable (&table)[N])
{
    // The two lists are paired by index: "300,200" with "9,5" gives {300, 9}, {200, 5} and then
    // {0, 0} for the rest. In the Torvo score table such a padded entry matches any total from 0
    // up and adds 0 points.
    const std::vector<PxSint32> thr = Row(sec.find<std::string>("thr", zeros), N);
    const std::vector<PxSint32> pnt = Row(sec.find<std::string>("pnt", zeros), N);
    for (size_t i = 0; i < N; ++i) table[i] = {thr[i], pnt[i]};
}

}  // namespace

void PlayerResultEvaluator::Reset()
{
    *this = PlayerResultEvaluator();
    // The fresh object above zeroes the tables but brings back the non-zero member defaults, so
    // those are cleared one by one. A new member with a non-zero default needs its own line here.
    for (PxSint32& p : fineshot_point_) p = 0;
    for (PxSint32& m : give_medals_) m = 0;
    left_life_bonus_ = 0;
}

PxBool PlayerResultEvaluator::initialize(const std::string& cfgfile)
{
    configure cfg;
    const bool hr = cfg.loadFile(cfgfile.c_str());
    if (!hr) {
        PxErrorPrint("%s(%u): the result configuration cannot be read", cfgfile.c_str(), unsigned(cfg.errorLine()));
        PX_ASSERT(hr);
        // Drops whatever was parsed before the failure, so the release configuration goes on with
        // an empty configuration and not with half a file.
        cfg.clear();
    }
    initialize(cfg);
    return hr ? 1 : 0;
}

void PlayerResultEvaluator::initialize(const configure& cfg)
{
    // Sections may be short or absent, so the tables are cleared first; otherwise a second call
    // would keep values from the file read before.
    Reset();
    ReadGradeTable(cfg, "SCORE_GRADE", score_threshold_, 0);
    ReadGradeTable(cfg, "SCORE_GRADE2", score_threshold_, 1);
    const configure::section& acc = cfg.findSection("ACCURACY_GRADE");
    // Only the first item counts, as accuracy has one row for all stages. The numbers are read as
    // integers, so "87.5" becomes 87.
    if (acc.getItemCount() > 0) {
        const std::vector<PxSint32> row = Row(acc.getItem(0).value, kGrades);
        for (int g = 0; g < kGrades; ++g) accuracy_threshold_[g] = PxFloat32(row[size_t(g)]);
    }
    ReadGradeTable(cfg, "FINESHOT_GRADE", fineshot_threshold_, 0);
    ReadGradeTable(cfg, "FINESHOT_GRADE2", fineshot_threshold_, 1);
    ReadGradeTable(cfg, "HLEVAL_GRADE", hleval_threshold_, 0);
    ReadGradeTable(cfg, "HLEVAL_GRADE2", hleval_threshold_, 1);
    const configure::section& points = cfg.findSection("FINESHOT_POINT");
    // Reset has set these to 0; the second arguments supply the value when a key is absent.
    fineshot_point_[0] = points.find<int>("QUICK", 1);
    fineshot_point_[1] = points.find<int>("JUSTICE", 2);
    fineshot_point_[2] = points.find<int>("HEROIC", 3);
    ReadPointTable(cfg.findSection("ACCURACY_POINT"), "0,0,0,0,0,0,0,0,0,0,0", accuracy_point_);
    const configure::section& hl = cfg.findSection("TORVO_RATING_HL");
    // One number per row, taken by position. Rows 0 to 5 belong to the Hollin grades and row 6 to
    // a stage without one, as evalTorvoRate indexes them.
    const size_t hlRows = std::min<size_t>(hl.getItemCount(), 7);
    for (size_t i = 0; i < hlRows; ++i) torvo_rate_hleval_[i] = PxAtoiSat(hl.getItem(i).value.c_str());
    ReadPointTable(cfg.findSection("TORVO_RATING_SCORE"), "0,0,0,0,0,0,0", torvo_rate_score_);
    const configure::section& misc = cfg.findSection("MISC");
    // The default text applies only when the key is absent. A list that is too short is padded
    // with 0 instead: "5,4" gives no medals from grade 2 on.
    const std::vector<PxSint32> medals = Row(misc.find<std::string>("give_medals", "5,4,3,2,1,0"), kGrades);
    for (int g = 0; g < kGrades; ++g) give_medals_[g] = medals[size_t(g)];
    left_life_bonus_ = misc.find<int>("lifebonus", 700);
}

