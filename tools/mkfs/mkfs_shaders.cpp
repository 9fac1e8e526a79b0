// The graphics library's shader sources and a picture of its debug font.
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
    bool ok = Copy(src / "qnstdshader.vert", root / "shader" / "qnstdshader.vert");
    ok = Copy(src / "qnstdshader.frag", root / "shader" / "qnstdshader.frag") && ok;
    static uint8_t image[kQnFontSize * kQnFontSize];
    QnFontMakeImage(image);
    ok = WriteFile(root / "shader" / "qnprintfont.bmp", QnFontBmp(image, 1)) && ok;
    return ok;
}
