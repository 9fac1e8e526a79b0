// The soldier kinds' banks, collision, action tables and collision text.
#include "MkfsSoldiers.h"

#include "AdtWriter.h"
#include "BankTable.h"
#include "CcdbWriter.h"
#include "ChunkFileWriter.h"
#include "qnBinFileWriter.h"
#include "qnHumanoid.h"

#include <algorithm>
#include <cstdio>

namespace mkfs {

namespace {

// Both ends are included: Range(117, 130) gives 14 actions, 117 to 130. When last is below first
// the loop never runs and the list is empty.
std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int a = first; a <= last; ++a) r.push_back(a);
    return r;
}

// The first list is taken by value, so b is appended to a copy and the caller's list stays as it
// was. Neither sorting nor removal of duplicates is done; Has searches the whole list, so the
// order of the actions doesn't matter.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Actions by role, from each kind's attack table (hit and miss actions),
// damage-pattern lists (ordinary entries react, final entries fall), blast
// and weapon-shot reactions (falls), path-trace and move actions (walks).
std::vector<SoldierKind> MakeKinds()
{
    // The rows are filled by position, in the order of SoldierKind's fields, so a field inserted
    // in the struct shifts the values here. The four braced lists are walk, attack, damage and
    // fall. The last two fields, nodes and weaponNode, are left out and keep their defaults of 40
    // and 38.
    std::vector<SoldierKind> k;
    // The actions value is the largest action in the lists plus one: 178, in the damage list,
    // gives 179. An action added beyond that needs a larger count too, as SoldierActionTable stops
    // before it.
    k.push_back({"SovietSoldier01", 0, 19, 2, "m0010_sno_no.adt", 0xFF2020D0u, 28, 179, {1, 3},
                 {12, 13, 18, 19, 21, 22, 24, 25, 27, 28, 30, 31, 34, 35, 38, 39, 137, 138, 160, 161, 163, 164, 172, 173},
                 {45, 46, 47, 53, 54, 55, 57, 58, 174, 60, 62, 177, 63, 65, 178, 48, 49,
                  68, 69, 74, 75, 77, 78, 82, 83, 84, 85, 86, 71, 72},
                 Join({44, 52, 56, 59, 61, 64, 50, 175, 67, 73, 76, 79, 80, 81, 87, 70}, Range(117, 130))});
    k.push_back({"SovietSoldier02", 1, 20, 1, "m0020_sno_no.adt", 0xFF1080F0u, 29, 46, {0}, {24, 25, 26, 27},
                 {3, 4, 5, 11, 12, 13, 15, 16, 42, 18, 20, 44, 21, 23, 45, 6, 7},
                 Join({2, 10, 14, 17, 19, 22, 8, 43}, Range(28, 41))});
    k.push_back({"SovietSoldier03", 2, 111, 2, "m0030_sno_no.adt", 0xFF10D8E8u, 108, 70, {1},
                 {2, 3, 8, 9, 13, 14, 23, 24},
                 {29, 30, 31, 37, 38, 39, 41, 42, 66, 44, 46, 68, 47, 49, 69, 32, 33},
                 Join({28, 36, 40, 43, 45, 48, 34, 67}, Range(52, 65))});
    k.push_back({"SovietSoldier05", 4, 112, 1, "m0050_smu_no.adt", 0xFF20E080u, 30, 52, {1}, {5},
                 {15, 17, 23, 25, 27, 28, 30, 32, 50, 33, 35, 51, 18, 19},
                 Join({14, 16, 22, 24, 26, 29, 31, 34, 20}, Range(36, 49))});
    k.push_back({"SovietSoldier06", 5, 22, 1, "m0060_smu_no.adt", 0xFF30A020u, 30, 48, {0, 5}, {3, 4},
                 {11, 13, 14, 15, 19, 21, 23, 24, 26, 28, 46, 29, 31, 47},
                 Join({10, 12, 16, 18, 20, 22, 25, 27, 30}, Range(32, 45))});
    k.push_back({"SovietSoldier08", 7, 23, 1, "m0080_sno_no.adt", 0xFFE0D020u, 41, 96, {0, 13},
                 {2, 3, 7, 8, 10, 11, 15, 84, 85, 87, 90},
                 {25, 26, 27, 28, 29, 33, 34, 35, 37, 38, 92, 40, 42, 94, 43, 45, 95,
                  47, 48, 50, 51, 53, 54, 56, 57, 61, 62, 63, 64, 65},
                 Join({24, 30, 93, 32, 36, 39, 41, 44, 46, 49, 52, 55, 58, 59, 60, 66}, Range(68, 81))});
    k.push_back({"SovietSoldier10", 9, 102, 1, "m0100_sno_no.adt", 0xFFE04020u, 41, 124, {44, 30},
                 {3, 4, 7, 8, 11, 14, 21, 22, 27, 28, 32, 34, 36, 48, 49, 54, 55, 57, 60},
                 {74, 75, 76, 77, 78, 82, 83, 84, 86, 87, 120, 89, 91, 122, 92, 94, 123,
                  96, 97, 99, 100, 102, 103, 105, 106, 110, 111, 112, 113, 114},
                 Join(Join({73, 79, 121, 81, 85, 88, 90, 93, 95, 98, 101, 104, 107, 108, 109, 115}, Range(61, 71)),
                      Range(117, 119))});
    k.push_back({"VietnamSoldier13", 12, 100, 2, "m0130_vno_no.adt", 0xFFC02090u, 28, 132, {3, 26},
                 {11, 12, 28, 29, 32, 33, 35, 36, 38, 39, 56, 57, 61, 62},
                 {80, 81, 82, 88, 89, 90, 92, 93, 127, 95, 97, 130, 98, 100, 131, 83, 84},
                 Join(Join({79, 87, 91, 94, 96, 99, 85, 128}, Range(67, 77)), Range(124, 126))});
    k.push_back({"VietnamSoldier14", 13, 105, 1, "m0140_vno_no.adt", 0xFFD020E0u, 33, 48, {0}, {1, 2, 3, 5, 6},
                 {9, 10, 11, 17, 18, 19, 21, 22, 44, 24, 26, 46, 27, 29, 47, 12, 13},
                 Join({8, 16, 20, 23, 25, 28, 14, 45}, Range(30, 43))});
    k.push_back({"VietnamSoldier15", 14, 106, 1, "m0150_vmu_no.adt", 0xFF204070u, 107, 51, {2}, {4, 5},
                 {14, 16, 17, 18, 22, 24, 26, 27, 29, 31, 49, 32, 34, 50},
                 Join({13, 15, 19, 21, 23, 25, 28, 30, 33}, Range(35, 48))});
    k.push_back({"VietnamSoldier17", 16, 117, 1, "m0170_vfu_no.adt", 0xFFF0F0F0u, 28, 53, {1}, {3, 4},
                 {16, 18, 19, 20, 24, 26, 28, 29, 31, 33, 51, 34, 36, 52},
                 Join({15, 17, 21, 23, 25, 27, 30, 32, 35}, Range(37, 50))});
    // The armed story character: its gun hangs on node 104; it walks its
    // path with action 3.
    SoldierKind hero{"HumanWithGun", 48, 25, 3, "m0510_trv_no.adt", 0xFFB0A0FFu, 28, 4, {1, 3}, {}, {}, {}};
    // Node numbers start at 0, so a gun on node 104 needs at least 105 nodes. The count and the
    // weapon node have to be changed together.
    hero.nodes = 105;
    hero.weaponNode = 104;
    // With attack, damage and fall empty, the four actions of this kind come out as standing (0
    // and 2) and walking (1 and 3). Its motionEntry of 3 makes SoldierBank write three model
    // copies.
    k.push_back(hero);
    return k;
}

// A plain linear search; an empty list holds no action, so a kind without attacks simply gets no
// firing motion.
bool Has(const std::vector<int>& list, int action) { return std::find(list.begin(), list.end(), action) != list.end(); }

chunkfile::Bytes Bytes(const std::vector<Uint8>& v) { return chunkfile::Bytes(v.begin(), v.end()); }

std::string Text(const chunkfile::Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// The records build up by entry: 12 gets 2 of them, 13 gets 11 and 14 gets 12. The function
// doesn't check the entry, and another number would get the same records as 13;
// SoldierCollisionBank calls it for 12 to 14 alone.
std::vector<CcdbRecord> SoldierBodyRecords(int entry)
{
    // Sine and cosine of 45 degrees in the last two places: a quarter turn about Z, which carries
    // X onto Y.
    static constexpr float kUpright[4] = {0, 0, 0.70710677f, 0.70710677f};   // local X turned to Y
    std::vector<CcdbRecord> r;
    auto add = [&r](uint32_t shape, uint32_t node, float l1, float l2, float l3, float x, float y, float z,
                    bool upright) {
        // Records that aren't upright keep the rotation CcdbRecord starts with. The number of
        // lengths in use depends on the shape: the calls below give one for shape 0, two for shape
        // 1 and three for shape 3, and 0 for the others.
        CcdbRecord c;
        c.shape = shape;
        c.node = node;
        c.length[0] = l1, c.length[1] = l2, c.length[2] = l3;
        c.offset[0] = x, c.offset[1] = y, c.offset[2] = z;
        if (upright) std::copy(kUpright, kUpright + 4, c.rotation);
        r.push_back(c);
    };
    add(0, 29, 1.1f, 0, 0, 0, 0.9f, 0, false);             // head
    add(3, 19, 1.0f, 1.6f, 1.9f, 0, 0, 0, false);          // chest and belly
    // Entry 12 ends here, so head and chest have to be added before this line and all the limbs
    // after it.
    if (entry == 12) return r;
    // The arms are turned upright and shifted down their nodes' Y, whereas the legs below need no
    // turn because their length already runs along X.
    add(1, 22, 0.5f, 2.6f, 0, 0, -1.4f, 0, true);          // arms, hanging down
    add(1, 23, 0.45f, 2.2f, 0, 0, -1.2f, 0, true);
    add(1, 33, 0.5f, 2.6f, 0, 0, -1.4f, 0, true);
    add(1, 34, 0.45f, 2.2f, 0, 0, -1.2f, 0, true);
    add(1, 5, 0.65f, 3.2f, 0, 1.7f, 0, 0, false);          // legs, along their nodes' X
    add(1, 6, 0.55f, 3.2f, 0, 1.7f, 0, 0, false);
    add(1, 12, 0.65f, 3.2f, 0, 1.7f, 0, 0, false);
    add(1, 13, 0.55f, 3.2f, 0, 1.7f, 0, 0, false);
    add(3, 1, 0.9f, 0.6f, 1.6f, 0, 0, 0, false);           // hips
    if (entry == 14) add(3, 39, 0.4f, 1.3f, 1.2f, -0.4f, -0.3f, 0, false);   // the pack on the back
    return r;
}

// The table is built on the first call and lives until the program ends, so references to it and
// the pointers from FindSoldierKind stay valid.
const std::vector<SoldierKind>& SoldierKinds()
{
    static const std::vector<SoldierKind> kinds = MakeKinds();
    return kinds;
}

// Searches by object type, not by bank or by the number in the name: SovietSoldier05 has type 4.
// The result is null when no kind has the type, and callers have to check for it.
const SoldierKind* FindSoldierKind(int type)
{
    for (const SoldierKind& k : SoldierKinds())
        if (k.type == type) return &k;
    return nullptr;
}

// The first list that holds the action decides, in the order fall, damage, attack, walk, so an
// action put in two lists takes the earlier role. For type 0, action 44 falls, 45 reacts to
// damage, 12 fires, 1 walks, and 0, found in no list, stands.
int SoldierActionMotion(const SoldierKind& kind, int action)
{
    if (Has(kind.fall, action)) return kQnHumanoidDeath;
    if (Has(kind.damage, action)) return kQnHumanoidDamage;
    if (Has(kind.attack, action)) return kQnHumanoidFire;
    if (Has(kind.walk, action)) return kQnHumanoidWalk;
    return kQnHumanoidIdle;
}

// Each weaponBank that MakeKinds names has its row here; VietnamSoldier14, for instance, carries
// bank 33, the one with length 0. The flame thrower's row belongs to no kind of that table.
const std::vector<WeaponBank>& WeaponBanks()
{
    static const std::vector<WeaponBank> banks = {
        {28, 5.0f, 0xFF385060u}, {29, 5.5f, 0xFF304858u}, {30, 6.5f, 0xFF404040u}, {33, 0.0f, 0xFFC8C8C8u},
        {41, 7.0f, 0xFF283840u}, {107, 2.5f, 0xFF505050u}, {108, 2.8f, 0xFF384048u},
        {kFlameThrowerBank, 4.0f, 0xFF686060u},
    };
    return banks;
}

std::string SoldierBank(const SoldierKind& kind)
{
    const auto model = qnMakeSampleHumanoid(kind.colour, kind.nodes, kind.weaponNode);
    // The model is encoded once and the same bytes serve for each of its entries.
    const chunkfile::Bytes modelBytes = Bytes(qnMakeModelBinFile(model->obj));
    chunkfile::List list;
    while (int(list.size()) < kind.motionEntry) list.push_back(chunkfile::Chunk("DMDL", modelBytes));
    // The list now holds exactly motionEntry models, so motion m lands at entry motionEntry + m.
    // With motionEntry 2, the models are at 0 and 1 and motion 0 is at 2. The motions must follow
    // in numeric order, since the action tables store the motion number.
    for (int m = 0; m < kQnHumanoidMotionCount; ++m)
        list.push_back(chunkfile::Chunk("DMOT", Bytes(qnMakeMotionBinFile(qnMakeHumanoidMotion(m)->mot))));
    return Text(chunkfile::Pxca({list}));
}

const std::vector<KindFigure>& KindFigures()
{
    // The colours are read from the low byte up: 0xFFA0C010 is red 0x10, green 0xC0, blue 0xA0 and
    // full alpha, hence teal.
    static const std::vector<KindFigure> figures = {
        {"SovietSoldier04", 21, 0xFFA0C010u},    // teal: types 3, rider 23
        {"SovietSoldier07", 113, 0xFF7010F0u},   // crimson: 6, rider 26
        {"SovietSoldier12", 104, 0xFFF03070u},   // violet: 11, rider 31
        {"SovietSoldier09", 24, 0xFF90F030u},    // spring green: 8, the boss 67
        {"SovietSoldier11", 103, 0xFFC08010u},   // azure: 10, the stage-one boss 81
        {"SovietSoldier18", 142, 0xFF80C0F0u},   // tan: the stage-three boss 129
    };
    return figures;
}

std::string KindFigureBank(const KindFigure& figure)
{
    // The empty braces zero the plain fields and leave the names null, while nodes and weaponNode
    // still get their defaults of 40 and 38. That is enough here because SoldierBank reads just
    // the colour, the two node fields and motionEntry.
    SoldierKind kind{};
    kind.colour = figure.colour;
    kind.motionEntry = 1;
    return SoldierBank(kind);
}

namespace {

// The models, copies of the first up to motionsAt, then that many still motions.
std::string ProjectileBank(const std::vector<const QnSampleModel*>& models, size_t motionsAt, int motions)
{
    chunkfile::List list;
    // At least one model has to be given, because the fill below copies the front of the list. The
    // pointers are only borrowed for the call. If there are more models than motionsAt, nothing is
    // filled in and the motions start after the last model.
    for (const QnSampleModel* m : models) list.push_back(chunkfile::Chunk("DMDL", Bytes(qnMakeModelBinFile(m->obj))));
    while (list.size() < motionsAt) list.push_back(list.front());
    const chunkfile::Bytes still = Bytes(qnMakeMotionBinFile(qnMakeWeaponMotion()->mot));
    for (int k = 0; k < motions; ++k) list.push_back(chunkfile::Chunk("DMOT", still));
    return Text(chunkfile::Pxca({list}));
}

}  // namespace

std::string GrenadeBankFile()
{
    const auto grenade = qnMakeSampleGrenade(kGrenadeColour);
    // One model, motions at 3 and two of them: the grenade at 0, its copies at 1 and 2, the still
    // motions at 3 and 4.
    return ProjectileBank({grenade.get()}, 3, 2);
}

std::string RocketBankFile()
{
    const auto launcher = qnMakeSampleLauncher(6.0f, kLauncherColour);
    const auto rocket = qnMakeSampleRocket(kRocketColour);
    // The launcher must come first, since the front model is the one copied: launcher at 0, rocket
    // at 1, the launcher again at 2, then still motions at 3, 4 and 5.
    return ProjectileBank({launcher.get(), rocket.get()}, 3, 3);
}

std::string WeaponBankFile(const WeaponBank& weapon)
{
    const auto model = qnMakeSampleWeapon(weapon.length, weapon.colour);
    const chunkfile::Bytes modelBytes = Bytes(qnMakeModelBinFile(model->obj));
    const chunkfile::Bytes still = Bytes(qnMakeMotionBinFile(qnMakeWeaponMotion()->mot));
    // Motion 1 plays when the weapon is shot out of the hand.
    const chunkfile::List list = {chunkfile::Chunk("DMDL", modelBytes), chunkfile::Chunk("DMDL", modelBytes),
                                  chunkfile::Chunk("DMOT", still), chunkfile::Chunk("DMOT", still)};
    return Text(chunkfile::Pxca({list}));
}

std::string SoldierCollisionBank()
{
    chunkfile::List list;
    // Every entry gets a chunk, as an entry is found by its place in the list; leaving one out
    // would move all later ones.
    for (int entry = 0; entry < kSoldierCollisionEntries; ++entry) {
        std::vector<CcdbRecord> records;
        if (entry >= 12 && entry <= 14) {
            records = SoldierBodyRecords(entry);
        } else {
            CcdbRecord grip;   // the weapon, grip to muzzle
            grip.shape = 3;
            grip.length[0] = 0.4f, grip.length[1] = 0.8f, grip.length[2] = 3.0f;
            // Half of the 3.0 length along Z, so that the box starts at the grip instead of being
            // centred on it.
            grip.offset[2] = 1.5f;
            records.push_back(grip);
        }
        const std::string payload = CcdbWrite(records);
        list.push_back(chunkfile::Chunk("CCDB", chunkfile::Bytes(payload.begin(), payload.end())));
    }
    return Text(chunkfile::Pxca({list}));
}

std::vector<uint8_t> SoldierActionTable(const SoldierKind& kind)
{
    AdtTable table;
    // Actions are stored by position, so those that no role list names are written too, as
    // standing ones; skipping one would renumber the rest.
    for (int a = 0; a < kind.actions; ++a) {
        AdtAction action;
        const int motion = SoldierActionMotion(kind, a);
        action.name = std::string(qnHumanoidMotionName(motion)) + "_" + std::to_string(a);
        action.motion = motion;
        // Standing and walking repeat, while firing, damage reactions and falls play once.
        action.loop = motion == kQnHumanoidIdle || motion == kQnHumanoidWalk;
        if (motion == kQnHumanoidWalk) {
            // A footstep on each ground attribute's own surface.
            static const char* const kSteps[8] = {"SND_E_FS_SAND",  "SND_E_FS_SAND", "SND_E_FS_ROCK",
                                                  "SND_E_FS_METAL", "SND_E_FS_WOOD", "SND_E_FS_WATER",
                                                  "SND_E_FS_ROCK",  "SND_E_FS_SAND"};
            // One set per ground attribute, in the order of kSteps, each with its sound at 8 and
            // again at 24 for the two feet. A walk therefore has eight sets, where every other
            // action has one.
            for (const char* step : kSteps) {
                AdtSet set;
                set.sounds = {{8, step}, {24, step}};
                action.sets.push_back(set);
            }
        } else {
            // The set is added even when it stays empty, as for standing and damage, so each
            // action has at least one. Only firing gets an effect and only a fall gets a sound.
            AdtSet set;
            if (motion == kQnHumanoidFire)
                set.effects = {{4, 12, 1000, "gun_fire"}};   // mesh 1 (the weapon), its node 0
            if (motion == kQnHumanoidDeath) set.sounds = {{18, "SND_E_FALL_01"}};
            action.sets.push_back(set);
        }
        table.actions.push_back(action);
    }
    return AdtWriteTable(table);
}

}  // namespace mkfs
