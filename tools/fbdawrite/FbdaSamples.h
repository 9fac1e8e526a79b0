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
// Effects that use the game's own modules (lights, fog, post effects,
// shadows, sky scattering): they play only where the game registers them.
std::vector<SampleEffect> GameSampleEffects();
// Writes <root>/effect/fnk/<name>.fbda, .fbrs and .txt for each of both lists; false when a file cannot be written.
bool WriteSampleEffects(const std::string& root);

}  // namespace fbda
