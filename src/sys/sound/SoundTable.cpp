// The sound table's rows and the name lookup.
#include "sound/SoundTable.h"

#include <algorithm>
#include <array>
#include <cstring>

const SE_PROPERTY SE_PROPERTY_TBL[SE_PROPERTY_TBL_NUM] = {
#define SE_ROW(name, acxno, category, bank) {#name, acxno, category, bank},
#include "sound/SoundTable.def"
#undef SE_ROW
};

namespace {

// Rows sorted by name, built on first use: scripts and effects look sounds
// up by name while the game runs.
struct NameIndex {
    std::array<PxSint16, SE_PROPERTY_TBL_NUM> row;
    NameIndex()
    {
        for (PxSint32 i = 0; i < SE_PROPERTY_TBL_NUM; ++i) row[size_t(i)] = PxSint16(i);
        std::sort(row.begin(), row.end(),
                  [](PxSint16 a, PxSint16 b) { return std::strcmp(SE_PROPERTY_TBL[a].name, SE_PROPERTY_TBL[b].name) < 0; });
    }
};

}  // namespace

PxSint32 SoundTable_FindName(const char* name)
{
    if (!name) return -1;
    static const NameIndex index;
    const auto it = std::lower_bound(index.row.begin(), index.row.end(), name, [](PxSint16 r, const char* key) {
        return std::strcmp(SE_PROPERTY_TBL[r].name, key) < 0;
    });
    if (it == index.row.end() || std::strcmp(SE_PROPERTY_TBL[*it].name, name) != 0) return -1;
    return *it;
}
