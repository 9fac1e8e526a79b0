// shooter_qnfont <source.cpp> [<preview.bmp>]: writes the debug printer's
// built-in font as a C++ source (compiled into the graphics library) and,
// when asked, as a BMP to look at.
#include "QnFontImage.h"

#include <cstdio>
#include <fstream>

namespace {
bool Write(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "shooter_qnfont: cannot write %s\n", path);
        return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: shooter_qnfont <source.cpp> [<preview.bmp>]\n");
        return 2;
    }
    static uint8_t image[kQnFontSize * kQnFontSize];
    QnFontMakeImage(image);
    bool ok = Write(argv[1], QnFontSource(image));
    if (argc == 3) ok = Write(argv[2], QnFontBmp(image, 4)) && ok;
    return ok ? 0 : 1;
}
