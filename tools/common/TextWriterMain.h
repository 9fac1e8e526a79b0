// The main of a "NAME DESCRIPTION OUTPUT" writer: reads the description,
// converts it and writes the image; exit 0, 1 on a failure, 2 on bad usage.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// convert: the image of a description text, or false with error set.
using TextWriterConvert = std::function<bool(const std::string& text, std::string* image, std::string* error)>;

inline int RunTextWriter(int argc, char** argv, const char* name, const char* help, const TextWriterConvert& convert)
{
    if (help && argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("usage: %s DESCRIPTION OUTPUT\n%s", name, help);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DESCRIPTION OUTPUT\n", name);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", name, argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string image;
    std::string error;
    if (!convert(text.str(), &image, &error)) {
        std::fprintf(stderr, "%s: %s: %s\n", name, argv[1], error.c_str());
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
    if (std::fclose(out) != 0 || !ok) {
        std::fprintf(stderr, "%s: cannot write %s\n", name, argv[2]);
        return 1;
    }
    return 0;
}
