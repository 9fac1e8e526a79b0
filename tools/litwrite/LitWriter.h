// Writer of lighting files: chunks of "[name,version,count]" headers and
// comma-terminated values, one chunk after the other in the order added,
// ended by one NUL byte. Independent of the game's reader, so fixtures
// check it; values are written with "%d" and "%f".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace litwrite {

struct Light {
    int id, enable, type;   // type 2 parallel, 4 point
    float r, g, b;
    float vx, vy, vz;       // a parallel light's vector: towards the light
    float px, py, pz;       // position of a point light
    float nearRange, farRange;
};

class LitFile {
public:
    LitFile& Comment(const std::string& text);                          // "// text" and a line end
    LitFile& Ints(const std::string& name, const std::vector<int>& v);  // one chunk, one line
    LitFile& Floats(const std::string& name, const std::vector<float>& v);
    // Any mix: each value as "%d" when integral is set for it, else "%f".
    LitFile& Values(const std::string& name, const std::vector<float>& v, const std::vector<bool>& integral);
    LitFile& Lerp(int frames) { return Ints("Lerp", {frames}); }
    LitFile& Location(int olvId, int route, int frame) { return Ints("Location", {olvId, route, frame}); }
    // "Chara Light Sw" / "Bg Light Sw" (or the short names): one (slot, switch) line each.
    LitFile& Switches(const std::string& name, const std::vector<std::pair<int, int>>& slots);
    // "Chara Light Param" / "Bg Light Param": one record line each.
    LitFile& Lights(const std::string& name, const std::vector<Light>& lights);
    LitFile& Raw(const std::string& text);   // as it stands
    // The text with its final NUL (when nul is set) as the file's bytes.
    std::vector<uint8_t> Bytes(bool nul = true) const;
    const std::string& Text() const { return text_; }

private:
    void Header(const std::string& name, int count);
    std::string text_;
};

// The play stage's scenes: a bright, cool day and a warm, dim dusk of the
// background and character lights, ambient and light uniform. Location
// (olvId, 0, frame); lerp frames to reach them.
LitFile DayScene(int olvId, int frame, int lerp);
LitFile DuskScene(int olvId, int frame, int lerp);

}  // namespace litwrite
