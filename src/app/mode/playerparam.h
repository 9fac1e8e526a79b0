// The players' tuning records, filled from "../fs/ipd/player.cfg" and
// "../fs/ipd/item.cfg" by the player manager and copied into both players.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"

#include <string>

constexpr PxSint32 PWEAPON_MAX = 3;   // 0 "WEAPON-AK47", 1 "WEAPON-HELI" (machine gun), 2 "WEAPON-AK47-SILENCER"
constexpr PxSint32 PWEAPON_MACHINEGUN = 1;
extern const char* const kPlayerWeaponLabel[PWEAPON_MAX];

// Player parameters (section "INFO").
struct PlayerParam {
    PxSint32    max_life = 10;
    PxSint32    initial_life = 6;
    PxSint32    max_rage = 100;        // integer percent
    PxSint32    initial_rage = 0;
    PxFloat32   spl_rage[2] = {1.0f, 1.0f};   // rage per hit taken: [0] one player in play, [1] both
    PxFloat32   csm_rage = 0.1f;       // rage used per frame in rage mode
    PxFloat32   dmg_interval = 1000.0f;   // protected frames after a hit
    PxFloat32   auto_reload = 240.0f;  // frames until an empty gun reloads itself
    std::string hit_marker[2];         // 2-D effect at the aim after a shot, per player
};

// One weapon (a section named by its label).
struct PlayerWeaponParam {
    std::string label;
    PxSint32    type = 0;              // attack shape: 0 line, 1 segment, 2 sphere
    PxSint32    ammo = 30;             // rounds in a full magazine
    PxSint32    inf_ammo = 0;          // non-zero: the magazine refills at once
    PxSint32    damage = 1;
    PxFloat32   range = 500.0f;        // units of 10 cm
    PxFloat32   effect_range = 1.0f;
    PxFloat32   shot_interval = 3.85f; // frames
    PxFloat32   reload = 60.0f;        // frames
    PxFloat32   supply_rage[2] = {1.0f, 1.0f};   // rage per hit: [0] one player in play, [1] both
    PxFloat32   supply_rage_quick[2] = {1.0f, 1.0f};
    PxFloat32   supply_rage_justice[2] = {1.0f, 1.0f};
    PxFloat32   supply_rage_heroic[2] = {1.0f, 1.0f};
    PxSint32    rage_shot_damage = 5;
    PxFloat32   rage_shot_effect_range = 10.0f;   // radius
    PxFloat32   rage_shot_interval = 3.15f;       // frames
    PxVector    shot_offset = {1.0f, -1.0f, -1.0f, 0.0f};   // muzzle in camera space; x mirrored for player 0
    std::string se_loop_name = "SND_P_SHOOT_LOOP";
    std::string se_echo_name = "SND_P_SHOOT_ECHO";
    PxSint32    se_loop = -1;          // sound numbers of the names, -1 unknown
    PxSint32    se_echo = -1;
    std::string fl_eff_name;           // firing-line effect, empty none
};

// One item (a section named by the item).
enum : PxSint32 { ITEM_TYPE_MEDAL = 0, ITEM_TYPE_LIFE = 1, ITEM_TYPE_RAGE = 2, ITEM_TYPE_SCORE = 3 };
struct ItemParam {
    PxSint32 type = 0;
    PxSint32 score = 0;
    PxSint32 life = 0;
    PxSint32 rage = 0;
    PxSint32 extra = 0;   // medals of a medal item
};
