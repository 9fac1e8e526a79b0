// The player-manager seam: the registered table or the neutral answers.
#include "KalvretPlayerMgr.h"

namespace {
const KalvretPlayerMgrFuncs* s_funcs = nullptr;   // the game flow's player manager fills it
bool ValidPid(PxSint32 pid) { return pid == 0 || pid == 1; }
}  // namespace

void KalvretSetPlayerMgrFuncs(const KalvretPlayerMgrFuncs* funcs) { s_funcs = funcs; }

void PlMgr_addScore(PxSint32 pid, PxSint32 score)
{
    if (s_funcs && s_funcs->addScore && ValidPid(pid)) s_funcs->addScore(pid, score);
}

bool PlMgr_isRageMode(PxSint32 pid)
{
    return s_funcs && s_funcs->isRageMode && ValidPid(pid) && s_funcs->isRageMode(pid);
}

void PlMgr_onHitShot(PxSint32 pid, PxSint32 kind)
{
    if (s_funcs && s_funcs->onHitShot && ValidPid(pid)) s_funcs->onHitShot(pid, kind);
}

void PlMgr_addMedals(PxSint32 pid, PxSint32 count)
{
    if (s_funcs && s_funcs->addMedals && ValidPid(pid)) s_funcs->addMedals(pid, count);
}

PxBool PlMgr_CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode)
{
    const bool valid = ValidPid(pid) || pid == 2;
    return s_funcs && s_funcs->checkPlayerAlive && valid ? s_funcs->checkPlayerAlive(pid, in_game_mode) : PxBool(0);
}

PxBool PlMgr_IsHoldMode() { return s_funcs && s_funcs->isHoldMode ? s_funcs->isHoldMode() : PxBool(0); }

PxBool PlMgr_IsEventMode() { return s_funcs && s_funcs->isEventMode ? s_funcs->isEventMode() : PxBool(0); }

bool PlMgr_DamagePlayer(PxSint32 pid, const char* attack_name, bool force)
{
    const bool valid = ValidPid(pid) || pid == 2;
    return s_funcs && s_funcs->damagePlayer && valid && attack_name && s_funcs->damagePlayer(pid, attack_name, force);
}
