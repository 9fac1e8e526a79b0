// mcdbwrite DESCRIPTION OUTPUT: writes the polygon collision model (an MCDB
// image) that a text description gives (format in McdbWriter.h).
#include "McdbWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: mcdbwrite DESCRIPTION OUTPUT\n"
                    "  DESCRIPTION: lines \"mesh [two-sided]\", \"v X Y Z\", \"f A B C [MATERIAL]\"\n");
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: mcdbwrite DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mcdbwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<McdbMesh> meshes;
    std::string error;
    if (!McdbParseText(text.str(), &meshes, &error)) {
        std::fprintf(stderr, "mcdbwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::string image = McdbWrite(meshes, &error);
    if (image.empty()) {
        std::fprintf(stderr, "mcdbwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "mcdbwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
