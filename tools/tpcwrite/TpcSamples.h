// The sample effects of the data tree: for each effect the game names (hits,
// sparks, smoke, explosions, muzzle flashes, 2-D damage flashes) a descriptor,
// an emitter file and its texture under effect/particle/, the property
// table effect/property.tbl that names them and the 4:3 override table
// effect/property_vga.tbl.
#pragma once
#include "TpcWriter.h"

#include <string>
#include <vector>

namespace tpc {

struct SampleEffect {
    std::string name;       // the property table's section
    std::string type;       // "HIT", "3D" or "2D"
    std::string stem;       // file stem of the descriptor, emitter file and texture
    File        file;
    std::string extraKeys;  // further property lines
};

std::vector<SampleEffect> SampleEffects();
// A round soft particle, white with alpha falling to the edge (ARGB8888 DDS).
Bytes SampleTexture(uint32_t size, uint32_t seed);
// A descriptor naming the emitter file and textures.
std::string Descriptor(const std::string& tpc, const std::vector<std::string>& textures, int fps = 60);
// Writes the effect files and the property table under root (the data
// tree's directory); false when a file cannot be written.
bool WriteSampleEffects(const std::string& root);

}  // namespace tpc
