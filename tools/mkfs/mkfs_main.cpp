// Writes the sample data tree the program reads as ../fs from its own
// directory: shooter_mkfs <directory>.
#include "LedEventTable.h"
#include "Mkfs.h"
#include "MkfsMedia.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

bool mkfs::WriteFile(const fs::path& path, const std::string& bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
        fprintf(stderr, "shooter_mkfs: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: shooter_mkfs <directory>\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* d : {"", "bank", "bgm", "se/harw", "shader", "compiled"}) {
        std::error_code ec;
        fs::create_directories(root / d, ec);
        if (ec) {
            fprintf(stderr, "shooter_mkfs: %s: %s\n", (root / d).c_str(), ec.message().c_str());
            return 1;
        }
    }
    bool ok = true;
    ok = mkfs::WritePads(root) && ok;
    ok = MkfsWriteMedia(root) && ok;
    ok = WriteLedEventTable(root.string()) && ok;
    ok = mkfs::WriteBanks(root) && ok;
    ok = mkfs::WriteObjectParams(root) && ok;
    ok = mkfs::WriteDamageTables(root) && ok;
    return ok ? 0 : 1;
}
