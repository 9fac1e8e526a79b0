// The attract mode's layouts in "zel/": the maker and media-kit logos, the
// title, the warning, the rating and the fade-out. Each is a full-screen
// backdrop (a small texture scaled up), a few texts and a fixed number of
// frames, after which the layout reports its end. The texts of the attract
// loop's screens are centred on either screen class in the title font; the
// sandbox's backdrop keeps its text inside the 4:3 screen's 640 x 480.
#include "DdsWriter.h"
#include "Mkfs.h"
#include "ZelDesc.h"
#include "ZelWriter.h"

#include <cstdio>
#include <string>

namespace mkfs {

namespace {

constexpr int kWidth = 1360, kHeight = 768;
constexpr int kTexel = 16;   // the backdrop texture's side
constexpr uint32_t kBlackInk = 0x000000FFu, kWhiteInk = 0xFFFFFFFFu;   // rrggbbaa

// A kTexel-square texture of one colour as the renderer's texture blob.
std::string BackdropHex(uint32_t argb)
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    layout.width = layout.height = kTexel;
    dds::Image image = dds::Write(layout);
    const dds::LevelRef& level = image.levels[0];
    for (size_t i = 0; i < level.bytes; i += 4) {
        image.bytes[level.offset + i + 0] = uint8_t(argb);
        image.bytes[level.offset + i + 1] = uint8_t(argb >> 8);
        image.bytes[level.offset + i + 2] = uint8_t(argb >> 16);
        image.bytes[level.offset + i + 3] = uint8_t(argb >> 24);
    }
    return zelw::zelw_Hex(image.bytes);
}

struct Line {
    const char* text;
    int x, y;
};

// The title's texts in the title fonts: 26 pixels a letter in the wide
// class's 1360 x 768 sprite space, 16 in the 4:3 class's 640 x 480.
struct CentredLine {
    const char* text;
    int y, vgaY;
};
constexpr int kLetter = 26, kVgaWidth = 640, kVgaLetter = 16;

// A layout of `frames` frames: backdrop, the lines in `ink` (rrggbbaa; a text
// without its own colour would print fully transparent), nothing moving.
std::string Layout(uint32_t argb, uint32_t ink, std::initializer_list<Line> lines, int frames)
{
    std::string d = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\nrate 60\n";
    d += "d3d 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + " " + BackdropHex(argb) + "\n";
    d += "shape 2 bitmap 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + "\n";
    d += "place 1 char 2 scale " + std::to_string(double(kWidth) / kTexel) + " " +
         std::to_string(double(kHeight) / kTexel) + "\n";
    int id = 10, depth = 2;
    for (const Line& line : lines) {
        char colour[9];
        std::snprintf(colour, sizeof colour, "%08x", unsigned(ink));
        d += "edittext " + std::to_string(id) + " color " + colour + " text \"" + line.text + "\" box 0 0 900 40\n";
        d += "place " + std::to_string(depth++) + " char " + std::to_string(id++) + " at " + std::to_string(line.x) +
             " " + std::to_string(line.y) + "\n";
    }
    for (int f = 0; f < frames; ++f) d += "frame\n";
    return d;
}

// A layout of `frames` frames like Layout, whose texts are centred across
// the screen. The player publishes names of sprites only, so each text sits
// in a sprite of its own, placed at the origin, which the first frame moves
// to its place on the screen the host reports ("screenMode" 1: the 4:3
// class). (A script's _x counts from where the sprite was last drawn, so
// before the first drawing only a sprite placed at the origin lands where
// it is sent.)
std::string CentredLayout(uint32_t argb, uint32_t ink, std::initializer_list<CentredLine> lines, int frames)
{
    std::string d = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\nrate 60\n";
    d += "d3d 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + " " + BackdropHex(argb) + "\n";
    d += "shape 2 bitmap 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + "\n";
    d += "place 1 char 2 scale " + std::to_string(double(kWidth) / kTexel) + " " +
         std::to_string(double(kHeight) / kTexel) + "\n";
    char colour[9];
    std::snprintf(colour, sizeof colour, "%08x", unsigned(ink));
    std::string vga, wide;
    const auto move = [](const std::string& name, const char* prop, int value) {
        return "push \"" + name + "\"\ngetvariable\npush \"" + prop + "\"\npush " + std::to_string(value) + "\nsetmember\n";
    };
    int id = 10, depth = 2;
    for (const CentredLine& line : lines) {
        const int letters = int(std::string(line.text).size());
        const std::string name = "line" + std::to_string(depth);
        d += "edittext " + std::to_string(id) + " color " + colour + " text \"" + line.text + "\" box 0 0 900 40\n";
        d += "sprite " + std::to_string(id + 1) + "\n  place 1 char " + std::to_string(id) + "\n  frame\nendsprite\n";
        d += "place " + std::to_string(depth++) + " char " + std::to_string(id + 1) + " name " + name + "\n";
        wide += move(name, "_x", (kWidth - letters * kLetter) / 2) + move(name, "_y", line.y);
        vga += move(name, "_x", (kVgaWidth - letters * kVgaLetter) / 2) + move(name, "_y", line.vgaY);
        id += 2;
    }
    const std::string isVga = "push 0, \"screenMode\"\ncallfunction\npush 1\nequals\n";
    d += "actions\n" + isVga + "not\nif notvga\n" + vga + "notvga:\n" + isVga + "if notwide\n" + wide + "notwide:\nend\n";
    for (int f = 0; f < frames; ++f) d += "frame\n";
    return d;
}

// Black over whatever plays, its alpha rising over the frames.
std::string FadeOut(int frames)
{
    std::string d = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\nrate 60\n";
    d += "d3d 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + " " + BackdropHex(0xFF000000u) + "\n";
    d += "shape 2 bitmap 1 " + std::to_string(kTexel) + " " + std::to_string(kTexel) + "\n";
    for (int f = 0; f < frames; ++f) {
        if (f) d += "remove 1\n";
        d += "place 1 char 2 scale " + std::to_string(double(kWidth) / kTexel) + " " +
             std::to_string(double(kHeight) / kTexel) + " alpha " + std::to_string(256 * (f + 1) / frames) + "\n";
        d += "frame\n";
    }
    return d;
}

}  // namespace

bool WriteAttractLayouts(const std::filesystem::path& root)
{
    struct File {
        const char* name;
        std::string description;
    };
    const File files[] = {
        {"Advertise_logo_volk.zel", CentredLayout(0xFFFFFFFFu, kBlackInk, {{"A SHOOTER TEAM PRODUCTION", 352, 220}}, 120)},
        {"Advertise_logo_cri.zel",
         CentredLayout(0xFF202020u, kWhiteInk, {{"SOUND AND MOVIES BY THE MEDIA KIT", 352, 220}}, 90)},
        // The join invitation stands raised below the texts while the title
        // runs (its top near y 590, in 4:3 340).
        {"Advertise_title.zel",
         CentredLayout(0xFF102050u, kWhiteInk, {{"SHOOTER", 220, 130}, {"PRESS START BUTTON", 420, 260}}, 300)},
        {"Advertise_warning.zel",
         CentredLayout(0xFF000000u, kWhiteInk,
                       {{"WARNING", 192, 120},
                        {"FOR PLAY IN THIS CABINET ONLY.", 320, 200},
                        {"TAKE A REST WHEN TIRED.", 416, 260}},
                       180)},
        {"Advertise_rating.zel", CentredLayout(0xFF000000u, kWhiteInk, {{"RATED FOR TEEN PLAYERS AND UP", 352, 220}}, 180)},
        {"FadeOut.zel", FadeOut(30)},
        // The fine-shot sandbox mode's backdrop.
        {"fineshot_test.zel", Layout(0xFF000000u, kWhiteInk, {{"FINE SHOT TEST: RELEASE IN A BAND", 64, 220}}, 60)},
    };
    bool ok = true;
    for (const File& f : files) {
        zelw::ZelFile file;
        std::string error;
        if (!zelw::zeldesc_Compile(f.description, file, error)) {
            std::fprintf(stderr, "mkfs: %s: %s\n", f.name, error.c_str());
            ok = false;
            continue;
        }
        const std::vector<uint8_t> bytes = file.Bytes();
        ok = WriteFile(root / "zel" / f.name, std::string(bytes.begin(), bytes.end())) && ok;
    }
    return ok;
}

}  // namespace mkfs
