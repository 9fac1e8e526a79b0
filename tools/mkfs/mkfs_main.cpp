// Writes the sample data tree the program reads as ../fs from its own
// directory: shooter_mkfs <directory>.
#include "LedEventTable.h"
#include "MkfsHud.h"
#include "Mkfs.h"
#include "MkfsMedia.h"
#include "MkfsSoldiers.h"
#include "FbdaSamples.h"
#include "TpcSamples.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

// Writes the bytes unchanged, replacing a file already at that path, and makes the parent
// directories first, so a caller can name a nested path without preparing it. A failure is printed
// and returned, and it is left to the caller whether to go on.
bool mkfs::WriteFile(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    // The error code is not looked at: if the directory can't be made, the stream fails to open
    // and the test below reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // The close comes before the test because buffered bytes may reach the disk only now, and a
    // failed flush then counts as a failed write.
    out.close();
    if (!out) {
        fprintf(stderr, "shooter_mkfs: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

namespace {

constexpr const char kUsage[] =
    "usage: shooter_mkfs DIRECTORY\n"
    "Writes the sample data tree into DIRECTORY (created when missing): the data\n"
    "banks, the pad assign file, the LED table, the sounds and movies.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(kUsage, stdout);
        return 0;
    }
    // A directory whose name begins with '-' is given as ./-name.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == 0) {
        if (argc == 2) fprintf(stderr, "shooter_mkfs: unknown option %s\n", argv[1]);
        fputs(kUsage, stderr);
        return 2;
    }
    const fs::path root = argv[1];
    // The empty name stands for the root itself. A failure here ends the run at once, unlike a
    // failure in one of the writers below.
    for (const char* d : {"", "bank", "bgm", "se/harw", "shader", "compiled"}) {
        std::error_code ec;
        fs::create_directories(root / d, ec);
        if (ec) {
            fprintf(stderr, "shooter_mkfs: %s: %s\n", (root / d).c_str(), ec.message().c_str());
            return 1;
        }
    }
    // Each call stands left of the && so that it runs even after an earlier writer failed; with ok
    // first, one failure would skip all the rest. The exit status is 1 if any writer failed, while
    // 2 is kept for wrong arguments.
    bool ok = true;
    ok = mkfs::WritePads(root) && ok;
    ok = MkfsWriteMedia(root) && ok;
    ok = WriteLedEventTable(root.string()) && ok;
    ok = mkfs::WriteBanks(root) && ok;
    ok = mkfs::WritePlayStageKindBanks(root) && ok;
    ok = mkfs::WriteSoldiers(root) && ok;   // over the plain banks of the soldiers and weapons
    ok = mkfs::WriteShaders(root) && ok;
    ok = mkfs::WriteFonts(root) && ok;
    ok = mkfs::WriteAttractLayouts(root) && ok;
    ok = mkfs::WriteAtmosphere(root) && ok;
    ok = MkfsWriteHudLayouts(root) && ok;
    ok = mkfs::WriteSampleStage(root) && ok;
    ok = mkfs::WritePlayStage(root) && ok;
    ok = mkfs::WriteSecondStage(root) && ok;
    ok = mkfs::WriteVehicleStage(root) && ok;
    ok = mkfs::WriteSoldierStage(root) && ok;
    ok = mkfs::WriteGameConfigs(root) && ok;
    ok = mkfs::WriteObjectParams(root) && ok;
    ok = mkfs::WriteDamageTables(root) && ok;
    ok = mkfs::WritePlayerConfigs(root) && ok;
    ok = mkfs::WriteObjectTables(root) && ok;
    ok = mkfs::WriteEnemyKindTables(root) && ok;
    ok = mkfs::WriteCharaCollisionTexts(root) && ok;
    ok = mkfs::WriteViewerFiles(root) && ok;
    ok = mkfs::WriteSpriteFiles(root) && ok;
    ok = tpc::WriteSampleEffects(root.string()) && ok;
    ok = fbda::WriteSampleEffects(root.string()) && ok;
    return ok ? 0 : 1;
}
