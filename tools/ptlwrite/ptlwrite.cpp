// ptlwrite DESCRIPTION OUTPUT: writes the sprite block (a scene ".csa" or a
// crop table ".csc") that a text description gives (format in PtlText.h).
#include "PtlText.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ptlwrite DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ptlwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> block;
    std::string error;
    if (!PtlwParseText(text.str(), &block, &error)) {
        std::fprintf(stderr, "ptlwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(block.data(), 1, block.size(), out) == block.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "ptlwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
