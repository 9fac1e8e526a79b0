// Writer of the players' INI-style files and their sample contents.
#include "PlCfgWriter.h"

#include <sstream>

// Renders INI-style text from ordered sections of string pairs and supplies three sample section
// lists to feed it. Each sample function returns a fresh vector, and the result sample uses
// PlCfgRow to turn integer lists into comma-separated values. PlCfgText then prints the sections
// in vector order and copies names and values as they stand, so they must already suit the format.
std::string PlCfgText(const std::vector<PlCfgSection>& sections, const std::string& comment)
{
    std::ostringstream out;
    std::istringstream lines(comment);
    // A comment of several lines gets the prefix on each one; an empty comment yields no line, so
    // the text starts with the first section.
    for (std::string line; std::getline(lines, line);) out << "; " << line << "\n";
    for (const PlCfgSection& s : sections) {
        out << "[" << s.name << "]\n";
        for (const auto& item : s.items) out << item.first << " = " << item.second << "\n";
        out << "\n";
    }
    return out.str();
}

std::string PlCfgRow(const std::vector<int>& values)
{
    std::string row;
    // The comma goes before every value but the first: {5, 4, 3} gives "5,4,3", and an empty
    // vector gives an empty string.
    for (size_t i = 0; i < values.size(); ++i) row += (i ? "," : "") + std::to_string(values[i]);
    return row;
}

std::vector<PlCfgSection> PlCfgSamplePlayer()
{
    std::vector<PlCfgSection> s;
    s.push_back({"INFO",
                 // No hit markers: an empty value would make the whole file fail.
                 {{"maxlife", "10"}, {"inilife", "6"}, {"maxrage", "100"}, {"inirage", "0"}, {"splrage", "1.0"},
                  {"splrage2", "1.0"}, {"csmrage", "0.1"}, {"dmgint", "1000.0"}, {"atreload", "240.0"}}});
    // The three weapons share one set of values and differ only in section name, so an edit here
    // changes them all.
    for (const char* label : {"WEAPON-AK47", "WEAPON-HELI", "WEAPON-AK47-SILENCER"}) {
        s.push_back({label,
                     {{"type", "0"},          {"ammo", "30"},         {"inf_ammo", "0"},      {"dmg", "1"},
                      {"rng", "500.0"},       {"erng", "1.0"},        {"shot_int", "3.85"},   {"reload", "60"},
                      {"ragespl", "1.0"},     {"ragespl_q", "1.0"},   {"ragespl_j", "1.0"},   {"ragespl_h", "1.0"},
                      {"ragespl2", "1.0"},    {"ragespl_q2", "1.0"},  {"ragespl_j2", "1.0"},  {"ragespl_h2", "1.0"},
                      {"rageshotdmg", "5"},   {"rageshoterng", "10.0"}, {"rageshotint", "3.15"},
                      {"se_loop", "SND_P_SHOOT_LOOP"}, {"se_echo", "SND_P_SHOOT_ECHO"}}});
    }
    return s;
}

std::vector<PlCfgSection> PlCfgSampleItems()
{
    return {
        {"ISD_LIFE_S", {{"t", "1"}, {"s", "1000"}, {"l", "1"}}},
        {"ISD_LIFE_L", {{"t", "1"}, {"s", "1000"}, {"l", "3"}}},
        {"ISD_MEDAL_G", {{"t", "0"}, {"s", "3000"}, {"x", "3"}}},
        {"ISD_MEDAL_S", {{"t", "0"}, {"s", "1000"}, {"x", "1"}}},
        {"ISD_HAIRBAND", {{"t", "3"}, {"s", "10000"}}},
    };
}

std::vector<PlCfgSection> PlCfgSampleResult()
{
    // Thresholds per stage, grades 0 to 5 (best first), from what the sample
    // game's stages give: the first some 70000 points, 12 fine-shot points
    // and 15 medals to a player who beats every enemy, the second (shorter)
    // some 40000, 6 and 12; the later stages as the second. Both players in
    // play share the enemies: three quarters of the score and fine shots.
    const int top[5][3] = {{60000, 12, 12}, {35000, 6, 10}, {35000, 6, 10}, {35000, 6, 10}, {35000, 6, 10}};
    // Makes the rows stage1 to stage5 from one column of top, scaled by percent. The section name
    // stays empty until named fills it in.
    auto grades = [&top](int column, int percent) {
        PlCfgSection rows;
        for (int stage = 0; stage < 5; ++stage) {
            // Multiplying before dividing matters in integer arithmetic: 12 * 75 / 100 is 9, while
            // 75 / 100 taken first would be 0.
            const int t = top[stage][column] * percent / 100;
            // Each step rounds down: t = 9 gives 9,7,5,3,1,0. A small t can make neighbours equal,
            // as t = 4 gives 4,3,2,1,0,0.
            rows.items.push_back({"stage" + std::to_string(stage + 1),
                                  PlCfgRow({t, t * 4 / 5, t * 3 / 5, t * 2 / 5, t / 5, 0})});
        }
        return rows;
    };
    std::vector<PlCfgSection> s;
    // Appends to s at once, so the order of these calls and of the push_backs between them is the
    // order of sections in the output.
    auto named = [&](const char* name, PlCfgSection rows) {
        rows.name = name;
        s.push_back(rows);
    };
    named("SCORE_GRADE", grades(0, 100));
    named("SCORE_GRADE2", grades(0, 75));
    s.push_back({"ACCURACY_GRADE", {{"rate", PlCfgRow({90, 80, 70, 60, 50, 0})}}});
    named("FINESHOT_GRADE", grades(1, 100));
    named("FINESHOT_GRADE2", grades(1, 75));
    named("HLEVAL_GRADE", grades(2, 100));
    // This column is not reduced for the second table, so both HLEVAL sections hold the same rows.
    named("HLEVAL_GRADE2", grades(2, 100));
    s.push_back({"FINESHOT_POINT", {{"QUICK", "1"}, {"JUSTICE", "2"}, {"HEROIC", "3"}}});
    // The two rows run in parallel, eleven entries each; adding a threshold means adding its
    // points at the same position.
    s.push_back({"ACCURACY_POINT",
                 {{"thr", PlCfgRow({100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0})},
                  {"pnt", PlCfgRow({10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})}}});
    s.push_back({"TORVO_RATING_HL",
                 {{"hl0", "30"}, {"hl1", "25"}, {"hl2", "20"}, {"hl3", "15"}, {"hl4", "10"}, {"hl5", "5"}, {"none", "0"}}});
    s.push_back({"TORVO_RATING_SCORE",
                 {{"thr", PlCfgRow({400000, 250000, 150000, 100000, 60000, 30000, 0})},
                  {"pnt", PlCfgRow({50, 40, 30, 20, 10, 5, 0})}}});
    s.push_back({"MISC", {{"give_medals", PlCfgRow({5, 4, 3, 2, 1, 0})}, {"lifebonus", "5000"}}});
    return s;
}
