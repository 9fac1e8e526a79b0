// The players' configuration records read from parsed files: the player
// configuration and its weapons, the item table, and the text of the dump
// file. No manager or player is needed, so the fuzz harness reads them too.
// Sections: [reading] [dump]
#include "mode/playermgr.h"

#include "ConfigMgr.h"
#include "PxError.h"
#include "configure.h"
#include "sound/SoundMgr.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

// ---- [reading] -------------------------------------------------------------------

const char* const kPlayerWeaponLabel[PWEAPON_MAX] = {"WEAPON-AK47", "WEAPON-HELI", "WEAPON-AK47-SILENCER"};

// ---- [reading] -------------------------------------------------------------------

void PlayerConfigRead(const configure& cfg, PlayerParam& param, PlayerWeaponParam (&weapons)[PWEAPON_MAX],
                      bool lifeFromFile, const char* source)
{
    // Supplies the fallback for each key below, so a key missing from the file resets its field to
    // the default and does not keep the value from an earlier load.
    const PlayerParam def;
    const configure::section& info = cfg.findSection("INFO");
    if (lifeFromFile) {
        param.max_life = info.find<int>("maxlife", def.max_life);
        param.initial_life = info.find<int>("inilife", def.initial_life);
    } else {
        // In this mode the file's maxlife and inilife are not looked at. The check below still
        // applies to these two values, because it comes after both branches.
        param.max_life = ConfigMgr_GetLifeMax();
        param.initial_life = ConfigMgr_GetLifeInitial();
    }
    // Life is counted from 1: a player cannot enter or hold less.
    if (param.max_life < 1 || param.initial_life < 1) {
        // Printed before the fields are overwritten, so the message can show the refused numbers.
        PxErrorPrint("%s: [INFO] a life below 1 (max %d, initial %d); %d and %d kept",
                     source ? source : "player configuration", param.max_life, param.initial_life, def.max_life,
                     def.initial_life);
        // Both fields go back together even if only one was refused: max 5 with initial 0 discards
        // the 5 as well, so the pair comes from one source.
        param.max_life = def.max_life;
        param.initial_life = def.initial_life;
    }
    param.max_rage = info.find<int>("maxrage", def.max_rage);
    param.initial_rage = info.find<int>("inirage", def.initial_rage);
    // The plain key fills index 0 and the key ending in 2 fills index 1. The weapon rage keys
    // below and the dump use the same pairing.
    param.spl_rage[0] = info.find<float>("splrage", def.spl_rage[0]);
    param.spl_rage[1] = info.find<float>("splrage2", def.spl_rage[1]);
    param.csm_rage = info.find<float>("csmrage", def.csm_rage);
    param.dmg_interval = info.find<float>("dmgint", def.dmg_interval);
    param.auto_reload = info.find<float>("atreload", def.auto_reload);
    param.hit_marker[0] = info.find<std::string>("p1marker", "");
    param.hit_marker[1] = info.find<std::string>("p2marker", "");

    // One default record serves all the weapons, so two sections that lack the same key end up
    // with the same value for it.
    const PlayerWeaponParam wd;
    for (PxSint32 t = 0; t < PWEAPON_MAX; ++t) {
        // The position in kPlayerWeaponLabel decides the slot. CPlayerMgr passes the same index to
        // SetWeapon, so reordering the labels would move each section's values to another weapon.
        const configure::section& sec = cfg.findSection(kPlayerWeaponLabel[t]);
        PlayerWeaponParam& w = weapons[t];
        // Stored because PlayerConfigDump prints it as the section heading, where a later read
        // looks for it.
        w.label = kPlayerWeaponLabel[t];
        w.type = sec.find<int>("type", wd.type);
        w.ammo = sec.find<int>("ammo", wd.ammo);
        if (w.ammo < 0) {
            // A magazine cannot hold fewer than no rounds: the default stays.
            PxErrorPrint("%s: [%s] ammo = %d is below 0; %d kept", source ? source : "player configuration",
                         kPlayerWeaponLabel[t], w.ammo, wd.ammo);
            // Must follow the message, which still needs the refused number. Zero rounds pass the
            // check; -5 is reported and replaced.
            w.ammo = wd.ammo;
        }
        w.inf_ammo = sec.find<int>("inf_ammo", wd.inf_ammo);
        w.damage = sec.find<int>("dmg", wd.damage);
        w.range = sec.find<float>("rng", wd.range);
        w.effect_range = sec.find<float>("erng", wd.effect_range);
        w.shot_interval = sec.find<float>("shot_int", wd.shot_interval);
        w.reload = sec.find<float>("reload", wd.reload);
        // The fallback for these eight rates is the literal 1.0, not the field of the default
        // record.
        w.supply_rage[0] = sec.find<float>("ragespl", 1.0f);
        w.supply_rage_quick[0] = sec.find<float>("ragespl_q", 1.0f);
        w.supply_rage_justice[0] = sec.find<float>("ragespl_j", 1.0f);
        w.supply_rage_heroic[0] = sec.find<float>("ragespl_h", 1.0f);
        // Index 1 does not inherit from index 0: a file with ragespl = 3 and no ragespl2 gives 3.0
        // and 1.0.
        w.supply_rage[1] = sec.find<float>("ragespl2", 1.0f);
        w.supply_rage_quick[1] = sec.find<float>("ragespl_q2", 1.0f);
        w.supply_rage_justice[1] = sec.find<float>("ragespl_j2", 1.0f);
        w.supply_rage_heroic[1] = sec.find<float>("ragespl_h2", 1.0f);
        w.rage_shot_damage = sec.find<int>("rageshotdmg", wd.rage_shot_damage);
        w.rage_shot_effect_range = sec.find<float>("rageshoterng", wd.rage_shot_effect_range);
        w.rage_shot_interval = sec.find<float>("rageshotint", wd.rage_shot_interval);
        // PlayerConfigDump leaves out an offset equal to these fallbacks (1, -1, -1), so a change
        // here must be made there too, or a dumped file reads back differently.
        w.shot_offset.x = sec.find<float>("soffsetx", 1.0f);
        w.shot_offset.y = sec.find<float>("soffsety", -1.0f);
        w.shot_offset.z = sec.find<float>("soffsetz", -1.0f);
        w.shot_offset.w = 0.0f;
        // The names are kept beside the ids because the dump writes names.
        w.se_loop_name = sec.find<std::string>("se_loop", "SND_P_SHOOT_LOOP");
        w.se_echo_name = sec.find<std::string>("se_echo", "SND_P_SHOOT_ECHO");
        w.fl_eff_name = sec.find<std::string>("fl", "");
        // Resolved once, here, so the names must already be set; changing a name later does not
        // change its id.
        w.se_loop = SoundMgr_StringToID(w.se_loop_name.c_str());
        w.se_echo = SoundMgr_StringToID(w.se_echo_name.c_str());
    }
}

void ItemConfigRead(const configure& cfg, std::map<std::string, ItemParam>& items)
{
    // Each section becomes an item, whatever its name; the section name is the map key.
    for (size_t i = 0; i < cfg.getSectionCount(); ++i) {
        const configure::section& sec = cfg.getSection(i);
        ItemParam item;
        // A missing key counts as 0: a section holding only s = 100 gives a score of 100 and zero
        // for the other four values.
        item.type = sec.find<int>("t", 0);
        item.score = sec.find<int>("s", 0);
        item.life = sec.find<int>("l", 0);
        item.rage = sec.find<int>("r", 0);
        item.extra = sec.find<int>("x", 0);
        // emplace leaves an existing key alone, so an entry already in the caller's map also wins
        // over the file.
        items.emplace(sec.name(), item);   // the first section of a name counts
    }
}

// ---- [dump] ----------------------------------------------------------------------

namespace {
// Lets the compiler check the arguments against the format: the format is parameter 2 and its
// values start at 3.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would need, or a negative number on error, when
    // nothing is appended. A 600-byte result is cut to the 511 bytes that the buffer holds before
    // its terminator.
    if (n > 0) out.append(line, std::min(size_t(n), sizeof line - 1));
}
}  // namespace

// Builds the text in memory with the key spellings that PlayerConfigRead looks up, so a key
// renamed in one must be renamed in the other. Numbers are rounded to the printed digits.
std::string PlayerConfigDump(const PlayerParam& p, const PlayerWeaponParam (&weapons)[PWEAPON_MAX])
{
    std::string s = ";\n; Player Configuration File\n;\n[INFO]\n";
    Append(s, "maxlife = %d;%s\n", p.max_life, "\t最大ライフ");
    Append(s, "inilife = %d;%s\n", p.initial_life, "\t初期ライフ");
    // The note goes in through %s because it contains a percent sign, which would start a
    // conversion if it stood in the format.
    Append(s, "maxrage = %d;%s\n", p.max_rage, "\t怒り最大値(整数%)");
    Append(s, "inirage = %d;%s\n", p.initial_rage, "\t怒り初期値(整数%)");
    Append(s, "splrage = %.1f;%s\n", double(p.spl_rage[0]), "\t被弾による怒りレベル増加量(%)");
    Append(s, "splrage2 = %.1f;%s\n", double(p.spl_rage[1]), "\t2P 被弾による怒りレベル増加量(%)");
    Append(s, "csmrage = %.2f;%s\n", double(p.csm_rage), "\t怒り消費量/frame");
    Append(s, "dmgint = %.1f;%s\n", double(p.dmg_interval), "\t被弾時無敵時間(frame)");
    Append(s, "atreload = %.1f;%s\n", double(p.auto_reload), "\t自動リロード時間(frame)");
    // Names are joined directly, since their length comes from the file and Append would cut a
    // long line.
    s += "p1marker = " + p.hit_marker[0] + "\n";
    s += "p2marker = " + p.hit_marker[1] + "\n";
    for (const PlayerWeaponParam& w : weapons) {
        s += ";;--------------------\n[" + w.label + "]\n";
        Append(s, "type = %d;%s\n", w.type, "\t攻撃の種類(0:line/1:seg/2:sphere)");
        Append(s, "ammo = %d;%s\n", w.ammo, "\t最大装弾数");
        Append(s, "inf_ammo = %d;%s\n", w.inf_ammo, "\t実は弾数無限");
        Append(s, "dmg = %d;%s\n", w.damage, "\tダメージ");
        Append(s, "rng = %.1f;%s\n", double(w.range), "\t射程距離[*10cm]");
        Append(s, "erng = %.1f;%s\n", double(w.effect_range), "\t効果範囲[*10cm]");
        Append(s, "shot_int = %.2f;%s\n", double(w.shot_interval), "\t連射間隔(frame)");
        // Printed without decimals: 45.6 becomes 46.
        Append(s, "reload = %.0f;%s\n", double(w.reload), "\tリロード時間(frame)");
        Append(s, "ragespl = %.1f;%s\n", double(w.supply_rage[0]), "\t怒り増加量(%)(Normal)");
        Append(s, "ragespl_q = %.1f;%s\n", double(w.supply_rage_quick[0]), "\t怒り増加量(%)(Quick)");
        Append(s, "ragespl_j = %.1f;%s\n", double(w.supply_rage_justice[0]), "\t怒り増加量(%)(Justice)");
        Append(s, "ragespl_h = %.1f;%s\n", double(w.supply_rage_heroic[0]), "\t怒り増加量(%)(Heroic)");
        Append(s, "ragespl2 = %.1f;%s\n", double(w.supply_rage[1]), "\t2P 怒り増加量(%)(Normal)");
        Append(s, "ragespl_q2 = %.1f;%s\n", double(w.supply_rage_quick[1]), "\t2P 怒り増加量(%)(Quick)");
        Append(s, "ragespl_j2 = %.1f;%s\n", double(w.supply_rage_justice[1]), "\t2P 怒り増加量(%)(Justice)");
        Append(s, "ragespl_h2 = %.1f;%s\n", double(w.supply_rage_heroic[1]), "\t2P 怒り増加量(%)(Heroic)");
        Append(s, "rageshotdmg = %d;%s\n", w.rage_shot_damage, "\t怒り中ダメージ(frame)");
        Append(s, "rageshoterng = %.1f;%s\n", double(w.rage_shot_effect_range), "\t怒り中効果範囲[*10cm]");
        Append(s, "rageshotint = %.2f;%s\n", double(w.rage_shot_interval), "\t怒り中連射間隔(frame)");
        // The exact comparison works because an absent key is read as this same literal. An offset
        // of 1.5 is written as 1.50, while 1.0 writes no line.
        if (w.shot_offset.x != 1.0f) Append(s, "soffsetx = %.2f;%s\n", double(w.shot_offset.x), "\t始点OffsetX");
        if (w.shot_offset.y != -1.0f) Append(s, "soffsety = %.2f;%s\n", double(w.shot_offset.y), "\t始点OffsetY");
        if (w.shot_offset.z != -1.0f) Append(s, "soffsetz = %.2f;%s\n", double(w.shot_offset.z), "\t始点OffsetZ");
        s += "se_loop = " + w.se_loop_name + ";\tループ音名\n";
        s += "se_echo = " + w.se_echo_name + ";\tエコー音名\n";
        if (!w.fl_eff_name.empty()) s += "fl = " + w.fl_eff_name + ";\t火線エフェクト\n";
    }
    s += ";;--------------------\n";
    return s;
}

