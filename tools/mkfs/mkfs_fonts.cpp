// The test mode's fonts, drawn from the free monospaced outline font of the
// build machine: "testmode" (boxes 20 x 24 for lines 26 pixels apart) and
// "testmode_vga" (12 x 16 for lines 16 apart), the attract screens'
// "title" and "title_vga", and the play's captions, which the heads-up
// display's layout texts and the subtitles are printed in: "caption" (16 x 26)
// and "caption_vga" (11 x 18).
#include "Mkfs.h"
#include "TfdRaster.h"

#include <cstdio>

namespace mkfs {

bool WriteFonts(const std::filesystem::path& root)
{
    struct Font {
        const char* name;
        TfdRasterLayout layout;
    } fonts[] = {
        {"testmode", {24, 20, 24, 19}},
        {"testmode_vga", {15, 12, 16, 12}},
        {"title", {32, 26, 34, 26}},
        {"title_vga", {20, 16, 22, 16}},
        {"caption", {22, 16, 26, 20}},
        {"caption_vga", {15, 11, 18, 14}},
    };
    bool ok = true;
    for (const Font& f : fonts) {
        std::vector<TfdGlyphImage> glyphs;
        TfdFontFiles files;
        std::string error;
        if (!TfdRasterise(MKFS_FONT_FILE, f.layout, TfdAsciiCodes(), glyphs, &error) ||
            !TfdBuild(f.name, glyphs, 256, 256, files, &error)) {
            std::fprintf(stderr, "mkfs: font %s: %s\n", f.name, error.c_str());
            ok = false;
            continue;
        }
        const std::filesystem::path dir = root / "font";
        ok = WriteFile(dir / (std::string(f.name) + ".tfd"), files.tfd) && ok;
        ok = WriteFile(dir / (std::string(f.name) + ".tbl"), files.table) && ok;
        for (size_t i = 0; i < files.pages.size(); ++i) ok = WriteFile(dir / files.pageNames[i], files.pages[i]) && ok;
    }
    return ok;
}

}  // namespace mkfs
