// Writes the sample data tree the program reads as ../fs from its own
// directory: shooter_mkfs <directory>. Each data format adds its files here.
#include "LedEventTable.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: shooter_mkfs <directory>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const char* dirs[] = {"", "bank", "bgm", "se/harw"};
    for (const char* d : dirs) {
        std::error_code ec;
        fs::create_directories(root / d, ec);
        if (ec) {
            fprintf(stderr, "shooter_mkfs: %s: %s\n", (root / d).c_str(), ec.message().c_str());
            return 1;
        }
    }
    if (!WriteLedEventTable(root.string())) {
        fprintf(stderr, "shooter_mkfs: %s: cannot write led_event.tbl\n", root.c_str());
        return 1;
    }
    return 0;
}
