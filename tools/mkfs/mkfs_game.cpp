// The game mode's files of the sample tree: "difficulty.set", "AppConfig.cfg"
// (the first stage as the start-up script, both stages to choose from),
// "collision/mc_attr.cfg" and the debug overlay picture "image/2d_test.dds"
// (a 256 x 256 DXT1 pattern).
#include "DdsWriter.h"
#include "GameCfgWriter.h"
#include "Mkfs.h"

namespace fs = std::filesystem;

bool mkfs::WriteGameConfigs(const fs::path& root)
{
    bool ok = WriteFile(root / "difficulty.set", gamecfg::DifficultySetText(gamecfg::SampleDifficulty()));
    ok = WriteFile(root / "AppConfig.cfg",
                   gamecfg::AppConfigText("./jp/stage1/startup.bribin",
                                          {"./jp/stage1/startup.bribin", "./jp/stage2/startup.bribin"})) && ok;
    ok = WriteFile(root / "collision" / "mc_attr.cfg", gamecfg::MaterialAttrText()) && ok;
    dds::Layout picture;
    picture.format = dds::kDXT1;
    picture.width = picture.height = 256;
    picture.seed = 7;
    const dds::Image image = dds::Write(picture);
    return WriteFile(root / "image" / "2d_test.dds", std::string(image.bytes.begin(), image.bytes.end())) && ok;
}
