// The lighting-file writer and the play stage's two scenes.
#include "LitWriter.h"

#include <cstdio>

namespace litwrite {

namespace {
// Collects a lighting file as text in one string and hands it out as bytes at the end. Each adding
// method appends to that string and returns the object, so calls can be chained and their order is
// the file's order. Int and Float format a value with its trailing comma, and Header writes the
// line that opens a chunk. Scene makes a fixed sequence of these calls, which DayScene and
// DuskScene supply with their lights and colours.
std::string Int(int v) { return std::to_string(v) + ","; }
std::string Float(float v)
{
    char buf[64];
    // "%f" gives six decimals, so 0.75f becomes "0.750000,". Even the largest float, with 39
    // digits before the point, fits the buffer.
    std::snprintf(buf, sizeof(buf), "%f,", double(v));
    return buf;
}
}  // namespace

void LitFile::Header(const std::string& name, int count)
{
    text_ += "[" + name + ",0," + std::to_string(count) + "]\n";
}

LitFile& LitFile::Comment(const std::string& text)
{
    text_ += "// " + text + "\n";
    return *this;
}

LitFile& LitFile::Ints(const std::string& name, const std::vector<int>& v)
{
    // The count is 1 however many values follow, because they form one record: {90} under "Lerp"
    // gives "[Lerp,0,1]" and then "90,".
    Header(name, 1);
    for (int x : v) text_ += Int(x);
    text_ += "\n";
    return *this;
}

LitFile& LitFile::Floats(const std::string& name, const std::vector<float>& v)
{
    Header(name, 1);
    for (float x : v) text_ += Float(x);
    text_ += "\n";
    return *this;
}

LitFile& LitFile::Values(const std::string& name, const std::vector<float>& v, const std::vector<bool>& integral)
{
    Header(name, 1);
    // integral may be shorter than v; values beyond its end are written as floats. An integral
    // value loses its fraction, so 2.9 is written as 2.
    for (size_t i = 0; i < v.size(); ++i) text_ += i < integral.size() && integral[i] ? Int(int(v[i])) : Float(v[i]);
    text_ += "\n";
    return *this;
}

LitFile& LitFile::Switches(const std::string& name, const std::vector<std::pair<int, int>>& slots)
{
    // Here the count is the number of lines: {{0, 1}, {1, 1}} gives 2, then "0,1," and "1,1,".
    Header(name, int(slots.size()));
    for (const auto& [slot, sw] : slots) text_ += Int(slot) + Int(sw) + "\n";
    return *this;
}

LitFile& LitFile::Lights(const std::string& name, const std::vector<Light>& lights)
{
    Header(name, int(lights.size()));
    for (const Light& l : lights) {
        text_ += Int(l.id) + Int(l.enable) + Int(l.type);
        // The order is fixed by position: after the three integers come colour, vector, position
        // and the two ranges, 14 values per line.
        for (float f : {l.r, l.g, l.b, l.vx, l.vy, l.vz, l.px, l.py, l.pz, l.nearRange, l.farRange}) text_ += Float(f);
        text_ += "\n";
    }
    return *this;
}

LitFile& LitFile::Raw(const std::string& text)
{
    text_ += text;
    return *this;
}

std::vector<uint8_t> LitFile::Bytes(bool nul) const
{
    std::vector<uint8_t> out(text_.begin(), text_.end());
    // The NUL goes into the copy and not into text_, so more chunks can be added afterwards and
    // Text stays without it.
    if (nul) out.push_back(0);
    return out;
}

namespace {
// The background chunks repeat the character's ambient, switches and lights, so a change to sun or
// fill shows in both. Slots 0 and 1 of the switches match the ids of the two lights that the
// callers pass.
LitFile Scene(const char* what, int olvId, int frame, int lerp, float amb, const Light& sun, const Light& fill,
              const std::vector<float>& uniform)
{
    LitFile f;
    f.Comment(what).Lerp(lerp).Location(olvId, 0, frame);
    f.Floats("Chara Ambient", {amb, amb, amb});
    f.Switches("Chara Light Sw", {{0, 1}, {1, 1}});
    f.Lights("Chara Light Param", {sun, fill});
    f.Floats("Bg Ambient", {amb, amb, amb});
    f.Switches("Bg Light Sw", {{0, 1}, {1, 1}});
    Light bgSun = sun, bgFill = fill;
    f.Lights("Bg Light Param", {bgSun, bgFill});
    f.Floats("Light Uniform", uniform);
    return f;
}
}  // namespace

LitFile DayScene(int olvId, int frame, int lerp)
{
    // The position stays 0 because a parallel light is given by its vector. Vectors are written as
    // they stand, not normalised: (0.3, 0.9, 0.4) has a length of about 1.03.
    const Light sun = {0, 1, 2, 0.75f, 0.74f, 0.68f, 0.3f, 0.9f, 0.4f, 0, 0, 0, 10, 20};
    const Light sky = {1, 1, 2, 0.25f, 0.3f, 0.42f, -0.4f, 0.5f, 0.7f, 0, 0, 0, 10, 20};
    return Scene("play stage: day", olvId, frame, lerp, 0.2f, sun, sky, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 4.0f});
}

LitFile DuskScene(int olvId, int frame, int lerp)
{
    // The ids, type and ranges are those of the day scene; only colours and vectors differ between
    // the two sets of lights.
    const Light sun = {0, 1, 2, 0.9f, 0.42f, 0.18f, -0.8f, 0.25f, 0.5f, 0, 0, 0, 10, 20};
    const Light sky = {1, 1, 2, 0.18f, 0.12f, 0.3f, 0.4f, 0.5f, -0.7f, 0, 0, 0, 10, 20};
    return Scene("play stage: dusk", olvId, frame, lerp, 0.12f, sun, sky, {0.1f, 0.05f, 0.0f, 1.0f, 0.6f, 0.4f, 2.0f});
}

}  // namespace litwrite
