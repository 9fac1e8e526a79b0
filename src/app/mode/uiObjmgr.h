// The heads-up display's facade. Three records live outside the display
// task and keep their values from one mode to the next: the secret mode of
// each player, the game-over record and the players' ranking positions.
// Every other call needs the display task and does nothing (answers 0 or
// null) while there is none.
#pragma once
#include "PxTypes.h"

namespace zel {
class Decoder;
}
class VlTask;
class uiObjectmgr;

enum : PxSint32 { PID_One = 0, PID_Two = 1, PID_Both = 2 };

extern uiObjectmgr* g_uimgr;

// The display task.
void uiObjmgr_Setup(VlTask* parent);
void uiObjmgr_Remove();
void uiObjmgr_ClearGlobalInstancePointer();
zel::Decoder* uiObjmgr_GetZel(PxSint32 id);   // the library layout, rewound; null without the display
void uiObjmgr_WinkHideInvite();
void uiObjmgr_WinkAppearInvite();
void uiObjmgr_CenterInvite();
void uiObjmgr_CenterUpInvite();

// The records; no display task needed. Player 2 (PID_Both) writes both.
PxBool   uiObjmgr_GetSecretMode(PxSint32 pid);
void     uiObjmgr_SetSecretMode(PxBool on, PxSint32 pid);
PxBool   uiObjmgr_GetGameOver();
void     uiObjmgr_GameOverOn();
void     uiObjmgr_GameOverOff();
PxSint32 uiObjmgr_GetPlayerRank(PxSint32 pid);   // 0..9, -1 for none
void     uiObjmgr_SetPlayerRank(PxSint32 pid, PxSint32 rank);
void     uiObjmgr_PlayerRankInit();              // both -1
