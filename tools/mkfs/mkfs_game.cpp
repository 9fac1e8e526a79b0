// The game mode's files of the sample tree: "difficulty.set", "AppConfig.cfg"
// (the play stage as the start-up script) and "collision/mc_attr.cfg".
#include "GameCfgWriter.h"
#include "Mkfs.h"

namespace fs = std::filesystem;

bool mkfs::WriteGameConfigs(const fs::path& root)
{
    bool ok = WriteFile(root / "difficulty.set", gamecfg::DifficultySetText(gamecfg::SampleDifficulty()));
    ok = WriteFile(root / "AppConfig.cfg",
                   gamecfg::AppConfigText("play/startup.bribin", {"play/startup.bribin"})) && ok;
    return WriteFile(root / "collision" / "mc_attr.cfg", gamecfg::MaterialAttrText()) && ok;
}
