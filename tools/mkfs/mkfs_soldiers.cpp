// The soldier kinds' files in the sample tree (MkfsSoldiers makes them):
// figures, weapons, projectiles, collision, action tables.
#include "BankTable.h"
#include "CcdTextWriter.h"
#include "Mkfs.h"
#include "MkfsSoldiers.h"
#include "qnHumanoid.h"

namespace mkfs {

// Writes the soldiers' banks and action tables, then the text of their collision set. A bank
// number becomes a file name through DataBankTypeTable, and the contents come ready made from the
// MkfsSoldiers functions. A failed write does not stop the rest; it only makes the final result
// false.
bool WriteSoldiers(const std::filesystem::path& root)
{
    bool ok = true;
    const auto bankPath = [&root](int bank) {
        return root / "bank" / (std::string(DataBankTypeTable[bank].string) + ".bnk");
    };
    for (const SoldierKind& kind : SoldierKinds()) {
        // The write stands before && ok so that it runs even after an earlier failure; swapped,
        // one failure would skip the later files.
        ok = WriteFile(bankPath(kind.bank), SoldierBank(kind)) && ok;
        const std::vector<uint8_t> adt = SoldierActionTable(kind);
        ok = WriteFile(root / "kalvret" / "object" / kind.adt, std::string(adt.begin(), adt.end())) && ok;
    }
    for (const WeaponBank& w : WeaponBanks()) ok = WriteFile(bankPath(w.bank), WeaponBankFile(w)) && ok;
    ok = WriteFile(bankPath(kSoldierCollisionBank), SoldierCollisionBank()) && ok;
    for (const KindFigure& figure : KindFigures()) ok = WriteFile(bankPath(figure.bank), KindFigureBank(figure)) && ok;
    ok = WriteFile(bankPath(kGrenadeBank), GrenadeBankFile()) && ok;
    ok = WriteFile(bankPath(kRocketBank), RocketBankFile()) && ok;

    std::vector<CcdSymbol> nodes;
    const auto& layout = qnHumanoidNodes();
    for (size_t i = 0; i < layout.size(); ++i) nodes.push_back({int32_t(i), layout[i].name});
    // The entries below take a shape's name by position, so row i must hold ID i: a record with
    // shape 1 gets "capsule".
    const std::vector<CcdSymbol> shapes = {{0, "sphere"}, {1, "capsule"}, {2, "cylinder"}, {3, "box"}, {4, "rectangle"}};
    std::vector<CcdEntry> entries;
    for (const CcdbRecord& r : SoldierBodyRecords(14))
        entries.push_back({layout[r.node].name, shapes[r.shape].name, r});
    return WriteFile(root / "ccd" / "soldier.ccd", CcdWriteText(nodes, shapes, entries)) && ok;
}

}  // namespace mkfs
