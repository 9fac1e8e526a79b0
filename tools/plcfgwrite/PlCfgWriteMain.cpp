// plcfgwrite player|item|result OUT: writes that sample file.
#include "PlCfgWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: plcfgwrite player|item|result OUT\n");
        return 2;
    }
    std::string text;
    if (!std::strcmp(argv[1], "player")) text = PlCfgText(PlCfgSamplePlayer(), "Player Configuration File");
    else if (!std::strcmp(argv[1], "item")) text = PlCfgText(PlCfgSampleItems(), "Items");
    else if (!std::strcmp(argv[1], "result")) text = PlCfgText(PlCfgSampleResult(), "Result Configuration");
    else {
        std::fprintf(stderr, "plcfgwrite: unknown kind %s\n", argv[1]);
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "plcfgwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
