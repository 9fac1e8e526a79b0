// tpcwrite: writes the sample effects (descriptors, emitter files, texture
// and property tables) under a data tree directory.
//   tpcwrite DIR
#include "TpcSamples.h"

#include <cstdio>
#include <string>

namespace {

// Takes one directory from the command line, passes it to WriteSampleEffects and reports the
// outcome as the exit status: 0 for success or help, 1 for a failed write, 2 for wrong usage.
constexpr const char kUsage[] =
    "usage: tpcwrite DIR\n"
    "Writes the sample particle effects under DIR: effect/property.tbl,\n"
    "effect/property_vga.tbl and, in effect/particle/, a descriptor (.tph) and\n"
    "an emitter file (.tpc) for each effect and their texture particle.dds.\n";

int Refuse(const std::string& why)
{
    fprintf(stderr, "tpcwrite: %s\n%s", why.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Arguments are handled from left to right, so a wrong one ahead of --help still ends in
        // Refuse, and help wins over whatever follows it.
        if (a == "--help" || a == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (a[0] == '-') return Refuse("unknown option " + a);
        if (!dir.empty()) return Refuse("one directory only");
        dir = a;
    }
    if (dir.empty()) return Refuse("a directory is needed");
    if (!tpc::WriteSampleEffects(dir)) {
        fprintf(stderr, "tpcwrite: cannot write the effects under %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
