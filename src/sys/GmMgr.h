// The game manager's facade: the stage, whether the game takes a player, its
// messages, the last boss, the dynamic difficulty, the stage scripts'
// progress hooks and the camera factors. The game manager registers its
// functions when it is made and withdraws them when it is deleted; without
// it every call answers as without a game: state 0, stage and scene 0, no
// player taken, messages unanswered (0), no last boss, last stage 4,
// difficulty 8, no location, and the setters change nothing.
#pragma once
#include "PxTypes.h"

struct GmMgrFuncs {
    PxSint32 (*getStageNo)();                   // 0..4
    PxBool (*canStartPlayer)();
    PxBool (*notifyMessage)(PxSint32 message);   // 0 only without a game manager
    PxBool (*getLastBossFlag)() = nullptr;
    PxSint32 (*getEndStageNo)() = nullptr;
    PxSint32 (*getGameDifficulty)() = nullptr;   // 0..19
    PxSint32 (*getNexModeTimer)() = nullptr;     // the game-wide continue: hundredths of a 90-frame count
    const char* (*getNowOlvName)() = nullptr;    // the current location set's file name
    PxSint32 (*getGameMode)() = nullptr;          // 0..9
    PxSint32 (*getSceneNo)() = nullptr;
    PxBool (*setStageNo)(PxSint32 stage) = nullptr;
    PxBool (*setSceneNo)(PxSint32 scene) = nullptr;
    void (*setGameDifficulty)(PxSint32 level) = nullptr;
    void (*exchangeGameDifficulty)(PxSint32 table) = nullptr;
    void (*setDownParamInDamage)(PxSint32 param1P, PxSint32 param2P) = nullptr;
    void (*setDownParamInContinue)(PxSint32 param1P, PxSint32 param2P) = nullptr;
    PxBool (*getOlvLocation)(PxSint32* OlvId, PxSint32* route, PxSint32* frame) = nullptr;
    void (*stageStart)(PxSint32 stage) = nullptr;
    void (*setCameraGunTrakingFactor)(PxFloat32 value) = nullptr;
    void (*setCameraGunTrakingArea)(PxFloat32 value) = nullptr;
    void (*setCameraBodyPitchFactor)(PxFloat32 value) = nullptr;
};
// Not copied: keep it alive. Null: no game manager.
void GmMgr_SetFuncs(const GmMgrFuncs* funcs);

PxSint32 GmMgr_GetStageNo();
PxBool   GmMgr_CanStartPlayer();
// Messages the players send: 0 a player took damage, 4 every player is dead,
// 5 shorten the game-wide continue, 7 a player entered.
PxBool   GmMgr_NotifyMessage(PxSint32 message);
PxBool   GmMgr_GetLastBossFlag();
PxSint32 GetEndStageNo();
PxSint32 GmMgr_GetGameDifficulty();
PxSint32 GmMgr_GetNexModeTimer();      // hundredths of a 90-frame count (900 frames: 1000); 0 without a game
// Frames of a continue countdown as hundredths of its 90-frame count, rounded
// away from zero (one frame: 2, 27 frames: 30, 900 frames: 1000). Multiplied
// before the division, so whole hundredths stay whole.
PxSint32 GmMgr_CountdownHundredths(PxFloat32 frames);
const char* GmMgr_GetNowOlvName();     // "" without a game or a location set

PxSint32 GmMgr_GetGameMode();           // the game manager's state; 0 without a game
PxSint32 GmMgr_GetSceneNo();
PxBool   GmMgr_SetStageNo(PxSint32 stage);   // 1 stored, 0 without a game
PxBool   GmMgr_SetSceneNo(PxSint32 scene);
PxSint32 GmMgr_GetSystemDifficulty();   // the operator's setting 0..4, with or without a game
void     GmMgr_SetGameDifficulty(PxSint32 level);        // clamped to the play's range
void     GmMgr_ExchangeGameDifficulty(PxSint32 table);   // table 0..3
void     GmMgr_SetGameDifficultyDownParamInDamage(PxSint32 param1P, PxSint32 param2P);
void     GmMgr_SetGameDifficultyDownParamInContinue(PxSint32 param1P, PxSint32 param2P);
// The current location set's id (the digits before ".olvbin"), route and
// route frame; 0 with the outputs untouched without a game, 0 with all three
// 0 while no set is current or its name does not end in "d_d_d.olvbin".
PxBool   GmMgr_GetOlvLocation(PxSint32* OlvId, PxSint32* route, PxSint32* frame);
// Stage scripts' progress: a new stage number 0..4 is stored (a repeated
// start changes nothing); checkpoints and event starts have no effect.
void     GmMgr_StageStart(PxSint32 stage);
void     GmMgr_CheckPointStart(PxSint32 checkpoint);
void     GmMgr_CheckPointEnd();
PxSint32 GmMgr_GetCheckPoint();         // always 0
void     GmMgr_EventStart();
void     GmMgr_BossStart();                     // message 1
void     GmMgr_BossEnd(PxUint32 isLastBoss);    // nonzero: message 3
// The aim-following camera's factors; values >= 0 ("value >= 0" in debug).
void     GmMgr_SetCameraGunTrakingFactor(PxFloat32 value);
void     GmMgr_SetCameraGunTrakingArea(PxFloat32 value);
void     GmMgr_SetCameraBodyPitchFactor(PxFloat32 value);
