// Surround particle parameter files and the atmosphere's round textures.
#include "SprWriter.h"

#include "DdsWriter.h"

#include <cmath>
#include <cstdio>

namespace spr {

namespace {
// Builds two assets in memory, leaving file output to the caller: a parameter text made line by
// line from a record, and a DDS image whose pixels are filled in after the DDS writer has laid it
// out.
std::string F(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}
}  // namespace

// The calls below fix the line order, which differs from the field order in Record: each maximum
// comes before its minimum. Nine vectors give 27 lines and 13 single values the rest.
std::string Write(const Record& r)
{
    std::string t = "[All]\n";
    auto line = [&t](const std::string& key, const std::string& value) { t += key + " = " + value + "\n"; };
    auto vec = [&](const std::string& key, const Vec& v) {
        line(key + ".x", F(v.x));
        line(key + ".y", F(v.y));
        line(key + ".z", F(v.z));
    };
    vec("p.offset", r.offset);
    vec("p.scale", r.scale);
    line("p.timeScale", F(r.timeScale));
    line("p.aTimeScale", F(r.aTimeScale));
    line("p.nearClip", F(r.nearClip));
    line("p.blendsrc", std::to_string(r.blendsrc));
    line("p.blenddest", std::to_string(r.blenddest));
    line("p.blendop", std::to_string(r.blendop));
    line("p.numInstance", std::to_string(r.numInstance));
    vec("p.boxSize", r.boxSize);
    vec("p.velMax", r.velMax);
    vec("p.velMin", r.velMin);
    vec("p.sclInitMax", r.sclInitMax);
    vec("p.sclInitMin", r.sclInitMin);
    vec("p.sclAmpMax", r.sclAmpMax);
    vec("p.sclAmpMin", r.sclAmpMin);
    line("p.rotSclMax", F(r.rotSclMax));
    line("p.rotSclMin", F(r.rotSclMin));
    line("p.scrBlend", std::to_string(r.scrBlend));
    line("p.scrDiv", std::to_string(r.scrDiv));
    // Longer names are cut to 127 bytes; an empty one still gets its line.
    line("p.texture", r.texture.substr(0, 127));
    line("p.alphaThreshold", F(r.alphaThreshold));
    return t;
}

std::vector<uint8_t> RoundSpotDds(int size, uint8_t r, uint8_t g, uint8_t b, uint8_t peak)
{
    dds::Layout l;
    l.format = dds::kARGB8888;
    l.width = l.height = uint32_t(size);
    dds::Image img = dds::Write(l);
    uint8_t* px = img.bytes.data() + img.levels[0].offset;
    const float c = (float(size) - 1.0f) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The extra half pixel puts the rim at the image's edge and keeps the divisor above
            // zero at size 1.
            const float d = std::sqrt((float(x) - c) * (float(x) - c) + (float(y) - c) * (float(y) - c)) / (c + 0.5f);
            // Squaring the falloff makes it flatten out at the rim. At size 4 and peak 255, pixel
            // (1, 1) has d * d = 0.125, so alpha is 195; corners get 0.
            const float a = d >= 1.0f ? 0.0f : (1.0f - d * d) * (1.0f - d * d);
            uint8_t* p = px + 4 * (y * size + x);
            // ARGB8888 is stored low byte first, hence blue, green, red, alpha.
            p[0] = b, p[1] = g, p[2] = r, p[3] = uint8_t(std::lround(a * float(peak)));
        }
    return img.bytes;
}

}  // namespace spr
