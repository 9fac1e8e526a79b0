// The sample effects of the data tree: effect data and resource packs under
// effect/fnk/, written from their text descriptions, with the text beside
// each (".txt") as the authoring form.
#pragma once
#include "FbdaWriter.h"

#include <string>
#include <vector>

namespace fbda {

struct SampleEffect {
    std::string name;   // file stem
    std::string text;   // effect data description
    std::vector<Resource> pack;
};

std::vector<SampleEffect> SampleEffects();
// Writes <root>/effect/fnk/<name>.fbda, .fbrs and .txt for each; false when a file cannot be written.
bool WriteSampleEffects(const std::string& root);

}  // namespace fbda
