// The heads-up display's layouts for the sample tree's "zel/": the 23 files
// of the display's library, the coin notice, the attack marker and the four
// shared-image layouts. Tests write them into their own trees too.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

struct MkfsLayout {
    std::string name;          // file name in "zel/"
    std::string description;   // zelwrite's text
};
std::vector<MkfsLayout> MkfsHudLayouts();
bool MkfsWriteHudLayouts(const std::filesystem::path& root);   // into root / "zel"
