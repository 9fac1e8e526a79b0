// fbdawrite: writes effect data from its text description and, optionally, a
// resource pack from its own description.
//   fbdawrite EFFECT.txt OUT.fbda [PACK.txt OUT.fbrs]
#include "FbdaMoms.h"
#include "FbdaWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadText(const char* path, std::string* text)
{
    // Binary mode keeps the bytes as they are on disk, with no line-end translation on platforms
    // that do one.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteBytes(const char* path, const fbda::Bytes& b)
{
    // A failed open sets the stream's fail state, which turns the write into a no-op, so the one
    // test at the end covers both.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv)
{
    // argc counts the program name: 3 is one input/output pair, 5 is two, and 4 would be a pack
    // description with no output path.
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: fbdawrite EFFECT.txt OUT.fbda [PACK.txt OUT.fbrs]\n");
        return 2;
    }
    std::string text, error;
    if (!ReadText(argv[1], &text)) {
        std::fprintf(stderr, "fbdawrite: cannot read %s\n", argv[1]);
        return 1;
    }
    const auto effect = fbda::Parse(text, &error);
    if (!effect) {
        std::fprintf(stderr, "fbdawrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Runs before the output is opened, since opening truncates: a refused effect leaves an
    // existing OUT.fbda as it was.
    if (!fbda::CheckMomLayouts(*effect, &error)) {
        std::fprintf(stderr, "fbdawrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteBytes(argv[2], fbda::Write(*effect))) {
        std::fprintf(stderr, "fbdawrite: cannot write %s\n", argv[2]);
        return 1;
    }
    // The effect file is already written here, so a pack failure returns 1 but leaves it in place.
    if (argc == 5) {
        if (!ReadText(argv[3], &text)) {
            std::fprintf(stderr, "fbdawrite: cannot read %s\n", argv[3]);
            return 1;
        }
        const auto pack = fbda::ParsePack(text, &error);
        if (!pack) {
            std::fprintf(stderr, "fbdawrite: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        // No version is passed, so the pack takes WritePack's default, the same number a new
        // Effect starts with.
        if (!WriteBytes(argv[4], fbda::WritePack(*pack))) {
            std::fprintf(stderr, "fbdawrite: cannot write %s\n", argv[4]);
            return 1;
        }
    }
    return 0;
}
