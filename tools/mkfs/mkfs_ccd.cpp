// The character-collision editor's ".ccd" files, one per edited model.
#include "CcdTextWriter.h"
#include "Mkfs.h"

namespace mkfs {

bool WriteCharaCollisionTexts(const std::filesystem::path& root)
{
    static const char* const kFiles[] = {"gun_l.ccd", "gun_r.ccd", "tank00a0_t72-2.ccd"};
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = WriteFile(root / "ccd" / kFiles[i], CcdSampleText(i)) && ok;
    return ok;
}

}  // namespace mkfs
