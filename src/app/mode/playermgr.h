// The player manager: the task that owns the two players, the player, weapon
// and item configuration, the result evaluator and the rage-music task. It is
// the only road from the rest of the game to a player: it fills the PlMgr_
// facade (KalvretPlayerMgr.h) while it exists, routes requests by player id,
// keeps the game-wide hold, select, event and result modes and mirrors them
// into the players, answers who plays, decides whether players may be
// damaged, hands a game-wide continue to the game manager, sums the counters
// and has the stages and the game graded. The game mode's manager makes it
// with new_PlayerMgr once a game and deletes it with its task tree.
#pragma once
#include "KalvretPlayerMgr.h"
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "mode/player.h"
#include "mode/playerparam.h"
#include "mode/playerresult.h"
#include "sound/SoundMgr.h"
#include "task/VlTask.h"

#include <map>
#include <string>

class configure;

constexpr const char* kPlayerConfigFile = "../fs/ipd/player.cfg";
constexpr const char* kItemConfigFile = "../fs/ipd/item.cfg";
constexpr const char* kResultConfigFile = "../fs/ipd/result.cfg";
constexpr const char* kPlayerDumpFile = "../fs/ipd/player1.cfg";

// The rage music: plays while a player rages, fades out after its length or
// when stopped, and lowers the stage music meanwhile.
class RageBGMTask : public VlTask {
public:
    explicit RageBGMTask(VlTask* parent) : VlTask(parent) {}
    ~RageBGMTask() override { stop(true); }
    void Main() override;
    void start(bool is_max_mode);
    void stop(bool force);
    bool isRunning() const { return running_; }

    PxFloat32 timer_ = 0.0f;   // frames of the music while running, of the fade afterwards
    bool      running_ = false;
    sndHandle snd_;
};

class CPlayerMgr : public VlTask {
public:
    explicit CPlayerMgr(VlTask* parentTask);   // the players and the music task; no configuration yet
    ~CPlayerMgr() override;
    CPlayerMgr(const CPlayerMgr&) = delete;
    CPlayerMgr& operator=(const CPlayerMgr&) = delete;

    void Main() override {}
    void Draw() override;

    // ---- game-wide modes ----
    void SetHoldMode(PxBool skipflag);
    void ResetHoldMode();
    void SetSelectMode();
    void ResetSelectMode();
    void SetEventMode();
    void ResetEventMode();
    void SetResultMode();
    void ResetResultMode();
    void SetEndingMode();
    PxBool IsHoldMode() const { return m_HoldFlag; }
    PxBool IsHoldSkipMode() const { return m_HoldSkipFlag; }
    PxBool IsSelectMode() const { return m_SelectFlag; }
    PxBool IsEventMode() const { return m_EventMode; }
    PxBool IsResultMode() const { return m_ResultFlag; }

    // ---- who plays and where ----
    PxSint32 GetNowPlayer(PxBool chkCont) const;
    PxSint32 GetUntilPlayer() const;
    PxBool GetPlayerPosition(PxVector* pPos, PxSint32 pid, PxFloat32 DiffRate, PxBool LRFlag);
    PxBool GetPlayerTarget(PxVector* pTgt, PxSint32 pid);
    PxBool GetPlayerShotVector(PxVector* pVec, PxVector* pRVec, PxVector* pLVec, PxVector* pVecLocal, PxSint32 pid);
    void GetPlayerShot2DPosition(PxSint32 pid, PxFloat32* pX, PxFloat32* pY, PxBool* pShot, PxBool* pInScreen);
    void CalcTargetVector();
    void StageParameterInit();
    void Init();

    // ---- life, damage, continue ----
    PxSint32 GetPlayerLife(PxSint32 pid) const;
    PxBool DamagePlayer(PxSint32 pid, const char* atk_name, PxBool force);
    PxBool CanDamagePlayer(PxSint32 pid);
    PxBool GetOneCoinFlag() const;
    void suicidePlayer(PxSint32 pid);
    PxBool CheckGameContinue();
    PxBool CheckPlayerAlive(PxSint32 pid, PxBool in_game_mode) const;
    void EndContinue(PxSint32 pid);
    PxBool IsWaitContinue(PxSint32 pid) const;
    void checkStartPlayer();

    // ---- scoring, rage and items ----
    void onHitShot(PxSint32 pid, PxSint32 type);
    PxBool isRageMode(PxSint32 pid) const;
    PxSint32 getFineShotCombo(PxSint32 pid, bool real) const;
    void cancelFineShotCombo(PxSint32 pid);
    void pickupItem(PxSint32 pid, const std::string& name);
    void addLife(PxSint32 pid, PxSint32 life, PxBool bonus);
    void addScore(PxSint32 pid, PxSint32 score);
    void addRageLevel(PxSint32 pid, PxFloat32 rage);
    void addMedals(PxSint32 pid, PxSint32 num);
    void notifyEventStart() {}
    void notifyEventEnd(PxBool) {}
    void SendMessage(PxSint32 pid, PxSint32 msgid, PxSint32 param0, PxSint32 param1);
    PxSint32 GetPlayerParam(PxSint32 pid, PxSint32 paramkind, PxSint32 arg, PxSint32 = 0) const;

    // ---- counts, grades, results (pid 0 or 1; a negative stage of the
    // shot and hit counts is the current stage) ----
    PxSint32 getShotCount(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getHitShotCount(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getFineShotCount(PxSint32 pid, PxSint32 stage, PxSint32 select) const;
    PxSint32 getClearEventCount(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getMedalCount(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getEventCount(PxSint32 stage) const { return m_Evaluator_.getStageEventNum(stage); }
    PxSint32 getTotalShotCount(PxSint32 pid) const;
    PxSint32 getTotalHitShotCount(PxSint32 pid) const;
    PxSint32 getTotalFineShotCount(PxSint32 pid, PxSint32 select) const;
    PxSint32 getTotalClearEventCount(PxSint32 pid) const;
    PxSint32 getTotalMedalCount(PxSint32 pid) const;
    PxSint32 getTotalScore(PxSint32 pid) const;
    PxSint32 getTotalEventCount() const { return m_Evaluator_.getTotalEventNum(); }
    PxSint32 getBowShotCount(PxSint32, PxSint32) const { return 0; }
    PxSint32 getBowTotalShotCount(PxSint32) const { return 0; }
    PxSint32 getBowHitShotCount(PxSint32, PxSint32) const { return 0; }
    PxSint32 getBowTotalHitShotCount(PxSint32) const { return 0; }
    PxSint32 getStageScoreGrade(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getStageAccuracyGrade(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getStageFineShotGrade(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getStageEventGrade(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getStageHollinGrade(PxSint32 pid, PxSint32 stage) const;
    PxSint32 getTotalTorvoRate(PxSint32 pid) const;
    PxSint32 getTotalRank(PxSint32 pid) const;
    void evalStageResult(PxSint32 stage);
    void evalTotalResult();

    // ---- weapons, configuration and music ----
    const PlayerParam& getPlayerParam() const { return player_param_; }
    const PlayerWeaponParam& getWeaponParam(PxSint32 type) const;   // type 0..2 ("type < PWEAPON_MAX")
    PxSint32 getPlayerWeaponType() const { return weapon_type_; }
    void changePlayerWeapon(PxSint32 type);
    // The configuration files: a line that cannot be read is named with the
    // file and the line; the debug configuration then stops on "hr", the
    // release configuration goes on with the defaults.
    void loadPlayerConfig(const char* name);
    void loadItem(const std::string& name);
    void savePlayerConfig(void* param);
    void applyPlayerParam(void* param);
    void applyWeaponParam(void* param);
    void startRageModeBGM(RAGE_MODE_TYPE mode);
    void stopRageModeBGM();
    void forceStopRageModeBGM();

    CPlayer* Player(PxSint32 pid) const { return pid == 0 || pid == 1 ? m_pCPlayer[pid] : nullptr; }
    RageBGMTask* GetRageBGMTask() const { return m_pRageBGMTask; }
    const std::map<std::string, ItemParam>& GetItemMap() const { return m_ItemMap; }
    const PlayerResultEvaluator& GetEvaluator() const { return m_Evaluator_; }
    PlayerResultEvaluator& GetEvaluator() { return m_Evaluator_; }

    CPlayer*     m_pCPlayer[2] = {};
    PxBool       m_HoldFlag = 0, m_HoldSkipFlag = 0, m_SelectFlag = 0, m_EventMode = 0, m_ResultFlag = 0;
    PlayerParam  player_param_;
    PlayerWeaponParam weapon_param_[PWEAPON_MAX];
    PxSint32     weapon_type_ = 0;
    std::map<std::string, ItemParam> m_ItemMap;
    RageBGMTask* m_pRageBGMTask = nullptr;
    PlayerResultEvaluator m_Evaluator_;

private:
    // pid 0 or 1: the player; another stops the debug configuration on
    // "PID_One <= pid && pid <= PID_Two" and answers null in release.
    CPlayer* Checked(PxSint32 pid) const;
    void ApplyParamToPlayer(CPlayer* player, bool markersAndWeapons);
    void DrawDebug();
    void RegisterConfigMenu();   // the "Player|Config" items (debug configuration)
};

extern CPlayerMgr* pPlayerMgr;

// Makes the manager under the parent, then reads "../fs/ipd/player.cfg"
// (with "../fs/ipd/result.cfg") and "../fs/ipd/item.cfg" and takes the
// players whose start the credit manager marked.
void new_PlayerMgr(VlTask* parentTask);

// The parts of the configuration files, for the loaders, the dump and the
// fuzz harness. Missing sections and keys take the defaults; a magazine
// below 0 rounds or a life below 1 is refused (named with source) and keeps
// the defaults.
void PlayerConfigRead(const configure& cfg, PlayerParam& param, PlayerWeaponParam (&weapons)[PWEAPON_MAX],
                      bool lifeFromFile, const char* source = nullptr);
void ItemConfigRead(const configure& cfg, std::map<std::string, ItemParam>& items);
// The dump file's text of a configuration.
std::string PlayerConfigDump(const PlayerParam& param, const PlayerWeaponParam (&weapons)[PWEAPON_MAX]);

const PlayerWeaponParam& PlMgr_GetPlayerWeapnParam(PxSint32 type);   // stop without a manager

#if PX_DEBUG
// The debug menu registers its item functions when it starts; until then the
// manager's "Player" items are registered nowhere.
struct PlayerMgrDebugMenu {
    void (*addToggle)(const char* path, const char* item, PxUint32* flag);
    void (*addCommand)(const char* path, const char* item, void (*func)(void*), void* data);
    void (*addAdjustInt)(const char* path, const char* item, PxSint32* value, PxSint32 lower, PxSint32 upper,
                         const char* format, void (*after)(void*), void* data);
    void (*addAdjustFloat)(const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower,
                           PxFloat32 upper, const char* format, void (*after)(void*), void* data);
    void (*remove)(const char* path, const char* item);   // null item: the whole menu
};
void PlayerMgr_SetDebugMenu(const PlayerMgrDebugMenu* menu);   // not copied; null: register nothing
#endif
