// gamecfgwrite DIR: writes the sample "difficulty.set", "AppConfig.cfg" and
// "mc_attr.cfg" into DIR (which must exist).
#include "GameCfgWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Turns one directory argument into three text files: the gamecfg functions return each text
// whole, and Write puts it on disk under a fixed name. The exit status is 0 when the three writes
// succeed, 1 when one fails and 2 for a wrong command line.
constexpr const char kUsage[] =
    "usage: gamecfgwrite DIR\n"
    "Writes the game mode's sample difficulty.set, AppConfig.cfg and\n"
    "mc_attr.cfg into the directory DIR.\n";

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open, for example when DIR does not exist, leaves the stream in a failed state, so
    // the insertion does nothing and this test catches it.
    if (out) return true;
    std::fprintf(stderr, "gamecfgwrite: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "gamecfgwrite: unknown option %s\n%s", argv[1], kUsage);
        return 2;
    }
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = Write(dir + "/difficulty.set", gamecfg::DifficultySetText(gamecfg::SampleDifficulty()));
    // Write stands before "&& ok" so that it runs even after an earlier failure; with the operands
    // swapped, one failed file would skip the rest.
    ok = Write(dir + "/AppConfig.cfg", gamecfg::AppConfigText("./jp/stage1/startup.bribin", {"./jp/stage1/startup.bribin"})) && ok;
    ok = Write(dir + "/mc_attr.cfg", gamecfg::MaterialAttrText()) && ok;
    return ok ? 0 : 1;
}
