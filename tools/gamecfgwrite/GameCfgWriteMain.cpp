// gamecfgwrite DIR: writes the sample "difficulty.set", "AppConfig.cfg" and
// "collision/mc_attr.cfg" into DIR (which must exist).
#include "GameCfgWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: gamecfgwrite DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    std::ofstream(dir + "/difficulty.set") << gamecfg::DifficultySetText(gamecfg::SampleDifficulty());
    std::ofstream(dir + "/AppConfig.cfg") << gamecfg::AppConfigText("play/startup.bribin", {"play/startup.bribin"});
    std::ofstream out(dir + "/mc_attr.cfg");
    out << gamecfg::MaterialAttrText();
    if (!out) {
        std::fprintf(stderr, "gamecfgwrite: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
