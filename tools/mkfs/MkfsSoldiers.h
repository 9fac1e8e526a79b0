// The soldier kinds' data in the sample tree: a generated humanoid bank per
// kind (its colour tells the kinds apart), the hand weapons' banks, the
// soldiers' collision bank ("object_SoldierCollision": character-collision
// records on the humanoid's nodes and on the weapons' node), the kinds'
// action tables under "kalvret/object/" and the editor's "ccd/soldier.ccd".
//
// A kind bank holds the model at entry 0, at entry 1 its level-of-detail
// copy when the kind's motions start at 2, then the humanoid's motions in
// QnHumanoidMotion order. A weapon bank holds the weapon at entries 0 and 1
// and its still motion at 2 and 3 (held, shot out). Every action the kind's tables name plays one of
// the motions by its role: walking, attacking, a damage reaction, a fall.
#pragma once
#include "CcdbWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mkfs {

struct SoldierKind {
    const char* name;          // the parameter record's kind name
    int         type;          // object type id
    int         bank;          // model bank
    int         motionEntry;   // bank entry of motion 0
    const char* adt;           // action table under "kalvret/object/"
    uint32_t    colour;        // body colour as R, G, B, A bytes (0xAABBGGRR)
    int         weaponBank;
    int         actions;       // the table's length: the largest action named + 1
    std::vector<int> walk, attack, damage, fall;   // actions by role; the rest stand
    int         nodes = 40;    // the model's node count
    int         weaponNode = 38;
};

// The kinds of the soldier family, then the armed story character whose
// bank ("object_Torvo", 3 models) and table ("m0510_trv_no.adt") it uses.
const std::vector<SoldierKind>& SoldierKinds();
const SoldierKind* FindSoldierKind(int type);

// The motion an action plays (QnHumanoidMotion).
int SoldierActionMotion(const SoldierKind& kind, int action);

// Weapon banks and their barrel lengths (0: a knife).
struct WeaponBank {
    int   bank;
    float length;
    uint32_t colour;
};
const std::vector<WeaponBank>& WeaponBanks();

// The figures of the grenadier (04), rocket (07, 12), flame (09 and its boss)
// and kind-11 soldiers (11 and its stage-one boss; the stage-three boss has
// a bank of its own): one bank each, model at entry 0 and the humanoid's
// motions from entry 1, each kind a body colour no other kind uses. Their
// action tables are mkfs_kindtables'.
struct KindFigure {
    const char* name;          // the bank's kind
    int         bank;
    uint32_t    colour;        // as SoldierKind's
};
const std::vector<KindFigure>& KindFigures();

// Their hand weapons and projectiles.
constexpr int kFlameThrowerBank = 32;   // a weapon bank (WeaponBankFile)
constexpr int kGrenadeBank = 31;        // grenade at 0 (copies at 1 and 2), its motions at 3 and 4
constexpr int kRocketBank = 126;        // launcher at 0, rocket at 1, the launcher's motions
                                        // at 3 and 4, the rocket's at 5
constexpr uint32_t kGrenadeColour = 0xFF40FFC0u;
constexpr uint32_t kRocketColour = 0xFFFF70FFu;
constexpr uint32_t kLauncherColour = 0xFF306058u;
std::string KindFigureBank(const KindFigure& figure);
std::string GrenadeBankFile();
std::string RocketBankFile();

constexpr int kSoldierCollisionBank = 37;
// Entries of the collision bank: 12, 13 and 14 the soldiers' bodies (14 the
// whole figure, 13 without the back, 12 head and chest only), the others a
// weapon's box on its node 0.
constexpr int kSoldierCollisionEntries = 16;

std::string SoldierBank(const SoldierKind& kind);
std::string WeaponBankFile(const WeaponBank& weapon);
std::string SoldierCollisionBank();
std::vector<uint8_t> SoldierActionTable(const SoldierKind& kind);
// The body records of collision entry 12, 13 or 14.
std::vector<CcdbRecord> SoldierBodyRecords(int entry);

// Every file above below root (in shooter_mkfs).
bool WriteSoldiers(const std::filesystem::path& root);

}  // namespace mkfs
