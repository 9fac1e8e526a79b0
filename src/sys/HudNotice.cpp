// The heads-up display's notice seam: the registered table or nothing.
#include "HudNotice.h"

namespace {
// Forwards HUD notices straight to the matching function of one shared table pointer, arguments
// unchanged; a missing table or a null member drops the call silently.
const HudNoticeFuncs* s_funcs = nullptr;   // the heads-up display fills it
}

void HudNotice_SetFuncs(const HudNoticeFuncs* funcs) { s_funcs = funcs; }

// The pointer is tested at call time, so the table may be set or cleared between calls. The
// do/while makes the expansion a single statement.
#define HUD_CALL(member, ...) \
    do { if (s_funcs && s_funcs->member) s_funcs->member(__VA_ARGS__); } while (0)

void uiObjmgr_EntryPlayer(PxSint32 pid) { HUD_CALL(entryPlayer, pid); }
void uiObjmgr_Continue(PxSint32 pid) { HUD_CALL(continuePlayer, pid); }
void uiObjmgr_GameOver(PxSint32 pid) { HUD_CALL(gameOver, pid); }
void uiObjmgr_InvitePlayer(PxSint32 pid) { HUD_CALL(invitePlayer, pid); }
void uiObjmgr_Reload(PxSint32 pid) { HUD_CALL(reload, pid); }
void uiObjmgr_DamageMark(PxSint32 pid) { HUD_CALL(damageMark, pid); }
void uiObjmgr_NoDamageMark(PxSint32 pid) { HUD_CALL(noDamageMark, pid); }
void uiObjmgr_GetMedal(PxSint32 pid, PxSint32 num) { HUD_CALL(getMedal, pid, num); }
void uiObjmgr_AppearGauge(bool withFineShot) { HUD_CALL(appearGauge, withFineShot); }
void uiObjmgr_HideGauge() { HUD_CALL(hideGauge); }
void uiObjmgr_WinkHideGauge() { HUD_CALL(winkHideGauge); }

#undef HUD_CALL
