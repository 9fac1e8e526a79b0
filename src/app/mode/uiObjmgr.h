// The heads-up display's facade. Three records live outside the display
// task and keep their values from one mode to the next: the secret mode of
// each player, the game-over record and the players' ranking positions.
// Every other call needs the display task and does nothing (answers 0,
// false or null) while there is none. The notices the players send (entry,
// continue, game over, marks, medals, gauge slides) are declared with their
// seam in HudNotice.h; the display fills that seam while it exists.
#pragma once
#include "HudNotice.h"
#include "PxTypes.h"

namespace zel {
class Decoder;
}
class VlTask;
class uiObjectmgr;

enum : PxSint32 { PID_One = 0, PID_Two = 1, PID_Both = 2 };

extern uiObjectmgr* g_uimgr;

// The display task.
void uiObjmgr_Setup(VlTask* parent);   // made as a child of parent unless one exists
void uiObjmgr_Remove();
// The play's texts over the layouts: the caption font of the sprite space,
// the kerning of the region, drawn in the near layer.
void uiObjmgr_UseCaptionText();
void uiObjmgr_ClearGlobalInstancePointer();
zel::Decoder* uiObjmgr_GetZel(PxSint32 id);   // the library layout 0..33, rewound; null without it
// Halves: player 0, 1 or 2 (both).
void   uiObjmgr_Result(PxSint32 pid);
void   uiObjmgr_TotalResult(PxSint32 pid);
PxBool uiObjmgr_ResultIsEnded();   // true without the display
void uiObjmgr_SetPause();
void uiObjmgr_ReleasePause();
void uiObjmgr_WinkAppearMedal();
void uiObjmgr_WinkHideInvite();
void uiObjmgr_WinkAppearInvite();
void uiObjmgr_CenterInvite();
void uiObjmgr_CenterUpInvite();
// Player 0 or 1; fine-shot kind 0 quick, 1 justice, 2 heroic.
void   uiObjmgr_FineShot(PxSint32 pid, PxSint32 kind);
PxBool uiobjemgr_isFineShot(PxSint32 pid, PxSint32 kind);   // read and cleared
void   uiObjmgr_GetItem(PxSint32 pid, PxSint32 kind);        // kind 0..4
PxBool uiObjmgr_GetMedalAnimState(PxSint32 pid);            // pid not used
void   uiObjmgr_EndMedalAnim(PxSint32 pid);
// True when the three letter codes were rejected and replaced.
PxBool uiObjmgr_SetEntryName(PxSint32 pid, PxSint32 a, PxSint32 b, PxSint32 c);

// The records; no display task needed. Player 2 (PID_Both) writes both.
PxBool   uiObjmgr_GetSecretMode(PxSint32 pid);
void     uiObjmgr_SetSecretMode(PxBool on, PxSint32 pid);
PxBool   uiObjmgr_GetGameOver();
void     uiObjmgr_GameOverOn();
void     uiObjmgr_GameOverOff();
PxSint32 uiObjmgr_GetPlayerRank(PxSint32 pid);   // 0..9, -1 for none
void     uiObjmgr_SetPlayerRank(PxSint32 pid, PxSint32 rank);
void     uiObjmgr_PlayerRankInit();              // both -1

// The three shared-image layouts ("texture.zel", "texture2.zel" and the
// region's "texture_jp.zel" or "texture_eng.zel"): loaded once at power-on,
// never played, so that the images they export reach the other layouts.
void CreateZelTexture();
void RemoveZelTexture();
zel::Decoder* GetZelTexture(PxSint32 n);   // 0..2; null when not loaded
