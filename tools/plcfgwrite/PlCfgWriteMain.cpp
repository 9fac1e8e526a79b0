// plcfgwrite player|item|result OUT: writes that sample file.
#include "PlCfgWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {
// Builds one of three sample configurations in memory and writes it to the path given as the
// second argument. The exit status is 0 on success, 2 for a bad command line and 1 when the output
// cannot be written. The kind is settled before the output is opened, so a mistyped kind leaves an
// existing file as it was.
constexpr const char* kUsage =
    "usage: plcfgwrite player|item|result OUT\n"
    "  writes the sample player configuration, item table or result configuration\n";
}

int main(int argc, char** argv)
{
    const char* args[2] = {};
    int n = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strncmp(argv[i], "--", 2)) {
            std::fprintf(stderr, "plcfgwrite: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
        // Refusing a third positional argument before the store keeps n within the two elements of
        // args.
        if (n == 2) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        args[n++] = argv[i];
    }
    if (n != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string text;
    if (!std::strcmp(args[0], "player")) text = PlCfgText(PlCfgSamplePlayer(), "Player Configuration File");
    else if (!std::strcmp(args[0], "item")) text = PlCfgText(PlCfgSampleItems(), "Items");
    else if (!std::strcmp(args[0], "result")) text = PlCfgText(PlCfgSampleResult(), "Result Configuration");
    else {
        std::fprintf(stderr, "plcfgwrite: unknown kind %s\n%s", args[0], kUsage);
        return 2;
    }
    // Binary mode keeps each line end a single "\n" on Windows too.
    std::ofstream out(args[1], std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "plcfgwrite: cannot write %s\n", args[1]);
        return 1;
    }
    return 0;
}
