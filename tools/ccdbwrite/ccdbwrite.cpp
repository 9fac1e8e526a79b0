// ccdbwrite DESCRIPTION OUTPUT: writes the character collision data (a CCDB
// chunk payload) that a text description gives (format in CcdbWriter.h).
#include "CcdbWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: ccdbwrite DESCRIPTION OUTPUT\n"
                    "  DESCRIPTION: lines \"SHAPE NODE L1 L2 L3 X Y Z [QX QY QZ QW]\",\n"
                    "  SHAPE sphere, capsule, cylinder, box, rectangle or a number\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: ccdbwrite DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ccdbwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CcdbRecord> records;
    std::string error;
    if (!CcdbParseText(text.str(), &records, &error)) {
        std::fprintf(stderr, "ccdbwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string image = CcdbWrite(records, &error);
    if (image.empty()) {
        std::fprintf(stderr, "ccdbwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "ccdbwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
