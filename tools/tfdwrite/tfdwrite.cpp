// shooter_tfdwrite: writes a text-manager font from an outline font file.
//   shooter_tfdwrite <font.ttf> <name> <out dir> <em px> <box w> <box h> <baseline>
// Writes <name>.tfd, <name>.tbl, <name>_<n>.dds and a preview <name>_0.bmp.
#include "TfdRaster.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Command-line tool that draws the printable ASCII characters of a font, packs them onto 256 x 256
// pages and writes the resulting files. Arguments are checked first, then rasterising and packing
// run in memory, and the output directory is touched only after both succeed. It exits with 2 for
// bad arguments and 1 for a failure in the work itself.
bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s <font.ttf> <name> <out dir> <em px> <box w> <box h> <baseline>\n", argv[0]);
        return 2;
    }
    const TfdRasterLayout layout = {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
    // Text that is not a number becomes 0 in atoi and is refused here. The box limit equals the
    // page size given to TfdBuild.
    if (layout.pixelSize <= 0 || layout.boxW <= 0 || layout.boxH <= 0 || layout.boxW > 256 || layout.boxH > 256) {
        std::fprintf(stderr, "tfdwrite: sizes must lie in 1..256\n");
        return 2;
    }
    std::vector<TfdGlyphImage> glyphs;
    std::string error;
    TfdFontFiles files;
    if (!TfdRasterise(argv[1], layout, TfdAsciiCodes(), glyphs, &error) ||
        !TfdBuild(argv[2], glyphs, 256, 256, files, &error)) {
        std::fprintf(stderr, "tfdwrite: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path dir = argv[3];
    std::filesystem::create_directories(dir);
    bool ok = Write(dir / (std::string(argv[2]) + ".tfd"), files.tfd) &&
              Write(dir / (std::string(argv[2]) + ".tbl"), files.table);
    // Write stands before ok so that the remaining files are still attempted after a failure.
    for (size_t i = 0; i < files.pages.size(); ++i) ok = Write(dir / files.pageNames[i], files.pages[i]) && ok;
    // Page 0 exists even without glyphs, since TfdBuild opens a page before placing any.
    ok = Write(dir / (std::string(argv[2]) + "_0.bmp"), TfdBmp(files.pageAlpha[0], 256, 256)) && ok;
    if (!ok) {
        std::fprintf(stderr, "tfdwrite: cannot write to %s\n", argv[3]);
        return 1;
    }
    std::printf("%s: %zu glyphs on %zu page(s)\n", argv[2], glyphs.size(), files.pages.size());
    return 0;
}
