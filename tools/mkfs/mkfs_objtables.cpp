// The object framework's tables in the sample tree (the soldier kinds' and
// the hero's are MkfsSoldiers'): the rope's
// "kalvret/object/m0660_rope_00.adt" (a hanging sway and a swing), the roped
// figure's "kalvret/object/m0520_hol_no.adt", the boss rock's
// "kalvret/object/m0650_rock_st1.adt" and its pieces' "kalvret/object/m102_rock_fl.adt", and the enemy
// attack-wait table "AttackData/EnemyAttackWait.awd" (4 classes, the 20
// dynamic-difficulty levels).
#include "AdtWriter.h"
#include "AwdWriter.h"
#include "Mkfs.h"

#include <cstdio>

namespace {

// The rope sways where it hangs (looping) and swings once when its carrier turns.
constexpr const char kRopeActions[] = R"(
action hang 0 1
set
action swing 1 0
set
)";

// The roped figure stands, walks and waves.
constexpr const char kHollinActions[] = R"(
action stand 0 1
set
action walk 1 1
set
action wave 2 0
set
)";

// The boss rock rumbles in place and shakes; its pieces tumble.
constexpr const char kRockActions[] = R"(
action still 0 1
set
action shake 1 1
set
)";
constexpr const char kRockPieceActions[] = R"(
action still 0 1
set
action tumble 1 1
set
)";

}  // namespace

bool mkfs::WriteObjectTables(const std::filesystem::path& root)
{
    bool ok = true;
    const struct {
        const char* text;
        const char* path;
    } tables[] = {{kRopeActions, "kalvret/object/m0660_rope_00.adt"}, {kHollinActions, "kalvret/object/m0520_hol_no.adt"},
                  {kRockActions, "kalvret/object/m0650_rock_st1.adt"},
                  {kRockPieceActions, "kalvret/object/m102_rock_fl.adt"}};
    for (const auto& t : tables) {
        const AdtParseResult parsed = AdtParse(t.text);
        if (!parsed.ok) {
            fprintf(stderr, "shooter_mkfs: %s: %s\n", t.path, parsed.error.c_str());
            return false;
        }
        const std::vector<uint8_t> bytes = AdtWriteTable(parsed.table);
        ok = WriteFile(root / t.path, std::string(bytes.begin(), bytes.end())) && ok;
    }

    // Waits shorten as the difficulty rises; both players in play shorten them further.
    AwdTable awd;
    awd.levels = 20;
    const int base[4][2] = {{240, 120}, {180, 90}, {300, 150}, {120, 60}};
    for (const auto& b : base) {
        AwdClass c;
        for (int level = 0; level < awd.levels; ++level) {
            c.first.push_back(b[0] - level * b[0] / 40);
            c.second.push_back(b[1] - level * b[1] / 40);
        }
        c.adjustFirst = -b[0] / 8;
        c.adjustSecond = -b[1] / 8;
        awd.classes.push_back(c);
    }
    const std::vector<uint8_t> awdBytes = AwdWriteTable(awd);
    ok = WriteFile(root / "AttackData/EnemyAttackWait.awd", std::string(awdBytes.begin(), awdBytes.end())) && ok;
    return ok;
}
