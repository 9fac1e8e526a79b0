// Writers of the game mode's text files. The difficulty file is tagged
// chunks "[name,version,count]" with comma-separated integers; the run
// options and material attributes are INI-style sections.
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace gamecfg {

struct DifficultySet {
    std::array<int, 5> init{5, 7, 9, 11, 13};   // starting level per operator setting 0..4
    std::array<std::pair<int, int>, 5> range{{{0, 15}, {0, 17}, {0, 19}, {2, 19}, {4, 19}}};
    int time = 2400;                            // frames per rise
    std::pair<int, int> twoLvUp{8, 14};         // life totals, one and two players
    std::array<std::array<int, 20>, 4> exchange{};   // filled by Sample()
    bool rangeFirst = true;                     // "Range" before "Init"
};

DifficultySet SampleDifficulty();            // the tuned values of the sample tree
std::string DifficultySetText(const DifficultySet& set);
// A chunk of any name and count with the given values, for fixtures of bad files.
std::string DifficultyChunk(const std::string& name, int count, const std::vector<int>& values);

// "[RunOption_TEST]": startUpBri and the StageSelect list.
std::string AppConfigText(const std::string& startUpBri, const std::vector<std::string>& stageSelect);

// "collision/mc_attr.cfg": one section per material, hit sound and effects.
std::string MaterialAttrText();

}  // namespace gamecfg
