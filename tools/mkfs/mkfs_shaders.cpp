// The shader sources (the standard shader and the primitive shaders' pairs),
// a picture of the graphics library's debug font, and the empty
// precompiled-shader directory (no cache is the normal case).
#include "Mkfs.h"
#include "QnFontImage.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {
bool Copy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        fprintf(stderr, "shooter_mkfs: cannot read %s\n", from.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return mkfs::WriteFile(to, text.str());
}
}  // namespace

bool mkfs::WriteShaders(const std::filesystem::path& root)
{
    const std::filesystem::path src = MKFS_SHADER_DIR;
    bool ok = true;
    for (const auto& entry : std::filesystem::directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (ext == ".vert" || ext == ".frag") ok = Copy(entry.path(), root / "shader" / entry.path().filename()) && ok;
    }
    static uint8_t image[kQnFontSize * kQnFontSize];
    QnFontMakeImage(image);
    ok = WriteFile(root / "shader" / "qnprintfont.bmp", QnFontBmp(image, 1)) && ok;
    std::error_code error;
    std::filesystem::create_directories(root / "compiled", error);
    ok = !error && ok;
    return ok;
}
