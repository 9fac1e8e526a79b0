// What the players and the stage scripts ask of the heads-up display: entry,
// continue and game-over notices, the reload prompt, damage marks, the medal
// animation and the gauges. The heads-up display registers its functions
// when its task is made; until then every call shows nothing.
#pragma once
#include "PxTypes.h"

struct HudNoticeFuncs {
    void (*entryPlayer)(PxSint32 pid);
    void (*continuePlayer)(PxSint32 pid);
    void (*gameOver)(PxSint32 pid);
    void (*invitePlayer)(PxSint32 pid);
    void (*reload)(PxSint32 pid);
    void (*damageMark)(PxSint32 pid);
    void (*noDamageMark)(PxSint32 pid);
    void (*getMedal)(PxSint32 pid, PxSint32 num);
    void (*appearGauge)(bool withFineShot);
    void (*hideGauge)();
    void (*winkHideGauge)();
};
// Not copied: keep it alive. Null: no display.
void HudNotice_SetFuncs(const HudNoticeFuncs* funcs);

// pid 0 or 1.
void uiObjmgr_EntryPlayer(PxSint32 pid);
void uiObjmgr_Continue(PxSint32 pid);
void uiObjmgr_GameOver(PxSint32 pid);
void uiObjmgr_InvitePlayer(PxSint32 pid);
void uiObjmgr_Reload(PxSint32 pid);
void uiObjmgr_DamageMark(PxSint32 pid);
void uiObjmgr_NoDamageMark(PxSint32 pid);
void uiObjmgr_GetMedal(PxSint32 pid, PxSint32 num);
void uiObjmgr_AppearGauge(bool withFineShot);
void uiObjmgr_HideGauge();
void uiObjmgr_WinkHideGauge();
