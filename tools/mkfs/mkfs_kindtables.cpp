// The action tables of the grenadier, rocket, flame and kind-11 soldiers and
// their bosses in the sample tree: one action for every action number the
// kind plays (attacks, damage and blow-back lists, path walking), each on
// the model's motion 0; the walking and move actions loop.
#include "AdtWriter.h"
#include "Mkfs.h"

#include <string>

namespace {

struct KindTable {
    const char* path;
    int actions;                 // action numbers 0 .. actions - 1
    std::vector<int> looping;    // the path and move actions
};

const KindTable kKindTables[] = {
    {"kalvret/object/m0040_sno_no.adt", 73, {2}},          // kind 04: up to action 72
    {"kalvret/object/m0070_sfu_no.adt", 53, {1}},          // kind 07: up to 52
    {"kalvret/object/m0120_sfu_no.adt", 53, {1}},          // kind 12: up to 52
    {"kalvret/object/m0090_sfu_no.adt", 52, {0}},          // kind 09 and its boss: up to 51
    {"kalvret/object/m0110_sno_no.adt", 138, {1, 2, 4}},   // kind 11 and its stage-one boss: up to 137
    {"kalvret/object/m0180_sno_no.adt", 60, {0}},          // the stage-three boss
};

}  // namespace

bool mkfs::WriteEnemyKindTables(const std::filesystem::path& root)
{
    bool ok = true;
    for (const KindTable& k : kKindTables) {
        AdtTable table;
        for (int i = 0; i < k.actions; ++i) {
            bool loop = false;
            for (int l : k.looping) loop = loop || l == i;
            table.actions.push_back({"a" + std::to_string(i), 0, loop, {AdtSet{}}});
        }
        const std::vector<uint8_t> bytes = AdtWriteTable(table);
        ok = WriteFile(root / k.path, std::string(bytes.begin(), bytes.end())) && ok;
    }
    return ok;
}
