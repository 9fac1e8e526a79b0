// The game mode's text files and their sample contents.
#include "GameCfgWriter.h"

namespace gamecfg {

// Builds each file's text in memory and returns it as a string, leaving the writing to the caller.
// SampleDifficulty fills the exchange rows that a new DifficultySet holds as zeros, and
// DifficultySetText turns such a set into a run of chunks, each made by DifficultyChunk. The run
// options and material sections are put together directly, without that helper.
DifficultySet SampleDifficulty()
{
    DifficultySet set;
    for (int j = 0; j < 20; ++j) {
        set.exchange[0][size_t(j)] = j;                     // unchanged
        set.exchange[1][size_t(j)] = j < 10 ? 10 : j;       // at least 10
        set.exchange[2][size_t(j)] = j > 9 ? 9 : j;         // at most 9
        // Integer division after adding 1 rounds halves up: 4 gives 2, 5 gives 3 and 19 gives 10.
        set.exchange[3][size_t(j)] = (j + 1) / 2;           // halved
    }
    return set;
}

// count is written as given and not compared with the number of values. Range passes 5 with ten
// values, because each of its records is a pair.
std::string DifficultyChunk(const std::string& name, int count, const std::vector<int>& values)
{
    std::string text = "[" + name + ",1," + std::to_string(count) + "]\n";
    // Commas stand only between values and the line end follows the last, so {8, 14} gives "8,14".
    // An empty list adds nothing after the header line.
    for (size_t i = 0; i < values.size(); ++i) text += std::to_string(values[i]) + (i + 1 < values.size() ? "," : "\n");
    return text;
}

std::string DifficultySetText(const DifficultySet& set)
{
    std::string text = "// Dynamic difficulty of a play\n";
    std::vector<int> range;
    for (const auto& [lo, hi] : set.range) range.push_back(lo), range.push_back(hi);
    const std::string rangeChunk = "/* lowest and highest level per operator setting */\n" +
                                   DifficultyChunk("Range", 5, range);
    const std::string initChunk = "// starting level per operator setting\n" +
                                  DifficultyChunk("Init", 5, std::vector<int>(set.init.begin(), set.init.end()));
    // Both chunks already carry their own comment line, so the flag changes nothing but their
    // order.
    text += set.rangeFirst ? rangeChunk + initChunk : initChunk + rangeChunk;
    text += DifficultyChunk("Time", 1, {set.time});
    text += DifficultyChunk("TwoLvUp", 1, {set.twoLvUp.first, set.twoLvUp.second});
    std::vector<int> rows;
    // The rows are laid end to end, 80 values in all: value j of row r lands at 20 * r + j.
    for (const auto& row : set.exchange) rows.insert(rows.end(), row.begin(), row.end());
    text += DifficultyChunk("Exchange", 4, rows);
    return text;
}

std::string AppConfigText(const std::string& startUpBri, const std::vector<std::string>& stageSelect)
{
    std::string text = "; Run options of the game mode\n[RunOption_TEST]\n";
    text += "startUpBri = " + startUpBri + "\n";
    // The number is taken from the list, so it agrees with the entries below, which count from 0.
    // An empty list gives 0 and no entries.
    text += "StageSelectNum = " + std::to_string(stageSelect.size()) + "\n";
    for (size_t i = 0; i < stageSelect.size(); ++i)
        text += "StageSelect{" + std::to_string(i) + "} = " + stageSelect[i] + "\n";
    return text;
}

std::string MaterialAttrText()
{
    return "; Materials of the sample stages' collision\n"
           "[ground]\nmat=01\nse=SND_HIT_ROCK\neff=EF_3D_SPARK\n"
           "[block]\nmat=03\nse=SND_HIT_METAL\neff=EF_3D_HT_IRON\n";
}

}  // namespace gamecfg
