// The player manager's configuration files: loading the player
// configuration with its three weapons ("../fs/ipd/player.cfg") and the item
// table ("../fs/ipd/item.cfg"), copying the records into the players, and the
// dump file of the debug configuration ("../fs/ipd/player1.cfg"). The
// readers themselves are in playerparam.cpp.
// Sections: [loading] [applying] [dump]
#include "mode/playermgr.h"

#include "PxError.h"
#include "PxFile.h"
#include "SysMain.h"
#include "configure.h"

#include <cstdio>

// ---- [loading] -------------------------------------------------------------------

namespace {
// A file that cannot be read is named with the line that failed; the debug
// configuration stops on "hr", release goes on with an empty configuration.
void LoadOrDefaults(configure& cfg, const char* path, const char* what)
{
    const bool hr = cfg.loadFile(path);
    if (hr) return;
    PxErrorPrint("%s(%u): the %s cannot be read; its values keep their defaults", path,
                 unsigned(cfg.errorLine()), what);
    PX_ASSERT(hr);
    cfg.clear();
}

std::string SiblingPath(const char* path, const char* file)
{
    const std::string p(path);
    const size_t slash = p.find_last_of('/');
    return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + file;
}
}  // namespace

void CPlayerMgr::loadPlayerConfig(const char* name)
{
    configure cfg;
    LoadOrDefaults(cfg, name, "player configuration");
#if PX_DEBUG
    PxPrint("*********** By File **********\n");
    PlayerConfigRead(cfg, player_param_, weapon_param_, true, name);
#else
    PxPrint("*********** By Config **********\n");
    PlayerConfigRead(cfg, player_param_, weapon_param_, false, name);
#endif
    for (CPlayer* p : m_pCPlayer) ApplyParamToPlayer(p, true);
    RegisterConfigMenu();
    m_Evaluator_.initialize(SiblingPath(name, "result.cfg"));
}

void CPlayerMgr::loadItem(const std::string& name)
{
    configure cfg;
    LoadOrDefaults(cfg, name.c_str(), "item table");
    ItemConfigRead(cfg, m_ItemMap);
}

// ---- [applying] ------------------------------------------------------------------

void CPlayerMgr::ApplyParamToPlayer(CPlayer* player, bool markersAndWeapons)
{
    const PlayerParam& pp = player_param_;
    player->SetMaxLife(pp.max_life);
    player->SetInitialLife(pp.initial_life);
    player->SetMaxRageLevel(pp.max_rage);
    player->SetInitialRageLevel(pp.initial_rage);
    player->SetSupplyRageByEnemy(pp.spl_rage[0], pp.spl_rage[1]);
    player->SetConsumeRagePerFrame(pp.csm_rage);
    player->SetDamageInterval(pp.dmg_interval);
    player->SetAutoReloadPeriod(pp.auto_reload);
    if (!markersAndWeapons) return;
    player->SetHitMarker(pp.hit_marker[player->GetPlayerID() & 1]);
    for (PxSint32 j = 0; j < PWEAPON_MAX; ++j) player->SetWeapon(j, weapon_param_[j]);
}

void CPlayerMgr::applyPlayerParam(void*)
{
    for (CPlayer* p : m_pCPlayer) ApplyParamToPlayer(p, false);
}

void CPlayerMgr::applyWeaponParam(void*)
{
    for (CPlayer* p : m_pCPlayer) {
        for (PxSint32 j = 0; j < PWEAPON_MAX; ++j) p->SetWeapon(j, weapon_param_[j]);
    }
}

// ---- [dump] ----------------------------------------------------------------------

void CPlayerMgr::savePlayerConfig(void*)
{
    const std::string file = std::string(GetModuleDir()) + kPlayerDumpFile;
    FILE* f = PxFileCreateRegular(file.c_str());   // a pipe in its place would hold the game thread
    if (!f) return;
    const std::string text = PlayerConfigDump(player_param_, weapon_param_);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
