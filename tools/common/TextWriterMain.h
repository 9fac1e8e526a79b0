// The mains of the text-form writers: "NAME DESCRIPTION OUTPUT" and
// "NAME SOURCE -o OUTPUT". Each reads the text, converts it and writes the
// image; exit 0, 1 on a failure, 2 on bad usage.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// write: converts the text and writes out (and any file that goes beside
// it); false with error set.
using SourceWriterWrite = std::function<bool(const std::string& text, const std::string& out, std::string* error)>;

// Writes bytes as the whole file path; false with error set.
inline bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    o.close();
    if (!o) *error = "cannot write " + path;
    return bool(o);
}

// usage: the usage line and a short description, printed for --help and
// after every refusal.
inline int RunSourceWriter(int argc, char** argv, const char* name, const char* usage, const SourceWriterWrite& write)
{
    const char* source = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "-o") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: -o needs a file name\n%s", name, usage);
                return 2;
            }
            out = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n%s", name, argv[i], usage);
            return 2;
        } else if (source) {
            std::fprintf(stderr, "%s: one source only\n%s", name, usage);
            return 2;
        } else {
            source = argv[i];
        }
    }
    if (!source || !out) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", name, source);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!write(text.str(), out, &error)) {
        std::fprintf(stderr, "%s: %s: %s\n", name, source, error.c_str());
        return 1;
    }
    return 0;
}
