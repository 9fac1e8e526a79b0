// Writer of the players' INI-style files: sections of key = value lines in
// the order given, with an optional leading comment. The sample contents are
// the ones the data tree carries: "ipd/player.cfg" (the player and its three
// weapons), "ipd/item.cfg" (the items the game asks for by name) and
// "ipd/result.cfg" (grade thresholds, medals, points and rate tables).
#pragma once
#include <string>
#include <utility>
#include <vector>

struct PlCfgSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> items;   // key, value
};

// ";"-prefixed comment lines, then "[name]" and "key = value" lines.
std::string PlCfgText(const std::vector<PlCfgSection>& sections, const std::string& comment = "");
// A comma-separated row of integers.
std::string PlCfgRow(const std::vector<int>& values);

std::vector<PlCfgSection> PlCfgSamplePlayer();
std::vector<PlCfgSection> PlCfgSampleItems();
std::vector<PlCfgSection> PlCfgSampleResult();
