// The heads-up display task and its parts. The task loads a library of 34
// UI-player layouts and runs at most one part in each screen half: a
// player's gauge, the join invitation, the continue or game-over display, a
// result panel or the name entry. The game and the attract loop reach it
// through the uiObjmgr_ facade (uiObjmgr.h).
#pragma once
#include "ConfigMgr.h"
#include "PxTypes.h"
#include "sound/SoundMgr.h"
#include "task/VlTask.h"
#include "uiObjmgr.h"

#include <vector>

namespace zel {
class Decoder;
}
class uiObjectmgr;

constexpr PxSint32 UI_ZEL_LIBRARY_NUM = 34;
constexpr PxSint32 UI_ITEM_POS_NUM = 10;   // item kind + 5 x player
constexpr int UI_PRIORITY_NORMAL = 65505;
constexpr int UI_PRIORITY_TOP = 65525;

// A layout's place in the 2-D sprite space and its scale.
struct uiZelPos {
    float x, y, sx, sy;
};
extern const char* const ZelPlayerGauge_[UI_ZEL_LIBRARY_NUM];
extern uiZelPos ZelPlayerGaugePos[UI_ZEL_LIBRARY_NUM];   // live: the screen class's table after Create
extern const uiZelPos ZelPlayerGaugePos_Wide[UI_ZEL_LIBRARY_NUM];
extern const uiZelPos ZelPlayerGaugePos_VGA[UI_ZEL_LIBRARY_NUM];
extern uiZelPos UI_Item_Pos[UI_ITEM_POS_NUM];
extern const uiZelPos UI_Item_Pos_Wide[UI_ITEM_POS_NUM];
extern const uiZelPos UI_Item_Pos_VGA[UI_ITEM_POS_NUM];
extern const char* const g_FineShotEffectName[3];

// Null-safe layout helpers: a library entry whose file is missing is null,
// and every part skips what it would do with it.
void uiZelRewind(zel::Decoder* zel);
void uiZelSetVar(zel::Decoder* zel, const char* name, PxSint32 value);
void uiZelSetX(zel::Decoder* zel, float x);
void uiZelSetY(zel::Decoder* zel, float y);
float uiZelGetX(const zel::Decoder* zel);   // 0 for none
// One frame at a priority; a missing layout counts as ended.
bool uiZelPlay(zel::Decoder* zel, int priority);
bool uiZelIsEnded(zel::Decoder* zel);

// ---- parts ----

class uiObjectChild {
public:
    explicit uiObjectChild(uiObjectmgr* owner) : pOwner_(owner) {}
    virtual ~uiObjectChild() = default;
    virtual void Update() = 0;   // one frame of the part
    void Run()
    {
        if (!pause_) Update();
    }
    void SetPause(bool flag) { pause_ = flag; }
    bool IsPause() const { return pause_; }
    uiObjectmgr* GetOwner() const { return pOwner_; }
    zel::Decoder* GetZel(PxSint32 id) const;   // the owner's library layout, rewound

protected:
    uiObjectmgr* pOwner_;
    bool pause_ = false;
};

// One player's gauge: life, rage, ammunition, medals, fine-shot combo and, in
// secret mode, score; the reload, damage and item marks and the tutorial.
class uiPlayerGauge : public uiObjectChild {
public:
    static constexpr float kHideX[2] = {-680.0f, 2040.0f};
    enum : int { SLIDE_LIFE, SLIDE_BULLETS, SLIDE_MORVEN, SLIDE_SCORE, SLIDE_FINESHOT, SLIDE_MEDAL, SLIDE_NUM };

    uiPlayerGauge(uiObjectmgr* owner, int player);
    void Create();
    void Init();
    void Update() override;

    void WinkHideGauge();
    void WinkAppearGauge();
    void WinkAppearMedal();
    void HideGauge_ForceOn();
    void AppearGauge_On(bool flag);
    void AppearGauge_ForceOn();
    void HideGauge();     // one slide-out step
    void AppearGauge();   // one slide-in step

    void Reload() { ReloadOn_ = true; }
    void DamageMark();
    void NoDamageMark();
    void Item(int kind);
    void GetMedal(int count);
    void FineShot(int kind);
    bool GetisFineShot(int kind);   // read and cleared
    bool GetMedalAnimState() const { return MedalAnim_; }
    void MedalAnimEnd() { MedalAnim_ = false; }

    int GetPlayer() const { return player_; }
    bool IsAppearing() const { return Ap_flg_; }
    bool IsHiding() const { return Hi_flg_; }
    bool IsReloadOn() const { return ReloadOn_; }
    bool IsDamageOn() const { return DamageOn_; }
    bool IsItemOn() const { return ItemOn_; }
    bool IsFineShotOn() const { return FineShotOn_; }
    bool IsTutorialDone() const { return Tutorial_; }
    zel::Decoder* SlideZel(int which) const;   // SLIDE_*
    float HomeX(int which) const;

private:
    void ShowTutorial();
    void ShowFineShot();
    void ShowReload();
    void ShowDamageMark();
    void ShowItem();
    int LibraryId(int which) const;

    zel::Decoder* pZelLifeGauge_ = nullptr;
    zel::Decoder* pZelMorvenGauge_ = nullptr;
    zel::Decoder* pZelBullets_ = nullptr;
    zel::Decoder* pZelFineShot_ = nullptr;
    zel::Decoder* pZelReload_ = nullptr;
    zel::Decoder* pZelDamage_ = nullptr;
    zel::Decoder* pZelNoDamage_ = nullptr;
    zel::Decoder* pZelItem_ = nullptr;
    zel::Decoder* pZelMedal_ = nullptr;
    zel::Decoder* pZelScore_ = nullptr;
    zel::Decoder* pZelTutorial_ = nullptr;
    int player_;
    bool ReloadOn_ = false, FineShotOn_ = false, FineResetOn_ = false, DamageOn_ = false, ItemOn_ = false;
    float Movein_x_ = 68.0f;        // sprite units a frame
    float Moveout_x_ = 45.333332f;
    bool Ap_flg_ = false, Hi_flg_ = false;
    bool isQuick_ = false, isJustice_ = false, isHeroic_ = false;
    bool Tutorial_ = false;     // the rage tutorial is done (once per gauge lifetime)
    bool TutorialOn_ = false;   // it has been triggered
    bool MedalAnim_ = false;
};

// The join invitation: in a player's half, or centred (half 0) with nobody
// playing and in the attract mode.
class uiInvitePlayer : public uiObjectChild {
public:
    explicit uiInvitePlayer(uiObjectmgr* owner) : uiObjectChild(owner) {}
    void Create();
    void Init(int player);
    void Init_Center();
    void Center();
    void CenterUp();
    void WinkHide();
    void WinkAppear();
    void HideGauge_ForceOn();
    void AppearGauge_On();
    void Update() override;

    int GetPlayer() const { return player_; }
    zel::Decoder* GetZelDecoder() const { return pZelInvitePlayer_; }
    bool IsAppearing() const { return Ap_flg_; }
    bool IsHiding() const { return Hi_flg_; }

private:
    int player_ = 0;
    zel::Decoder* pZelInvitePlayer_ = nullptr;
    float zel_pos_x_[2] = {0, 0};
    float Movein_x_ = 68.0f, Moveout_x_ = 45.333332f;
    bool Hi_flg_ = false, Ap_flg_ = false;
    float CenterPlus_ = 80.0f;
};

// The continue display: one player's (state 0) or the whole game's (state 1).
class uiContinue : public uiObjectChild {
public:
    explicit uiContinue(uiObjectmgr* owner) : uiObjectChild(owner) {}
    void Create();
    void Init(int player);
    void ChangeState(int state) { pl_state_ = state; }
    void Update() override;
    int GetState() const { return pl_state_; }
    zel::Decoder* GetZelDecoder(bool whole) const { return whole ? pZelContinueL_ : pZelContinueS_; }

private:
    int pl_state_ = 0;
    float Pos_x_[2] = {0, 0};
    zel::Decoder* pZelContinueS_ = nullptr;
    zel::Decoder* pZelContinueL_ = nullptr;
    zel::Decoder* pZelInvitePlayer_ = nullptr;
};

// The game-over display: one player's (state 2) or the whole game's (state 3).
class uiGameOver : public uiObjectChild {
public:
    explicit uiGameOver(uiObjectmgr* owner) : uiObjectChild(owner) {}
    void Create();
    void Init(int player);
    void ChangeState(int state) { pl_state_ = state; }
    void GameClear() { GameClear_ = true; }
    bool IsEnded() const { return End_; }
    bool IsGameClear() const { return GameClear_; }
    void Update() override;
    int GetState() const { return pl_state_; }
    zel::Decoder* GetZelDecoder(bool whole) const { return whole ? pZelGameOverL_ : pZelGameOverS_; }

private:
    int player_ = 0;
    int pl_state_ = 2;
    float Pos_x_[2] = {0, 0};
    zel::Decoder* pZelGameOverS_ = nullptr;
    zel::Decoder* pZelGameOverL_ = nullptr;
    bool End_ = true;
    bool GameClear_ = false;
};

// One player's stage or total result panel, sliding in with speed growing
// by one a frame.
class uiResult : public uiObjectChild {
public:
    uiResult(uiObjectmgr* owner, int player);
    void Create();
    void Init(bool bgOff);
    void TotalResultInit(bool bgOff);
    void Update() override;
    bool IsEnded() const { return End_; }

    float GetMove() const { return Move_; }
    bool IsTotal() const { return isGameOver_; }
    zel::Decoder* GetZelDecoder() const { return pZelResult_; }
    float HomeX() const;

private:
    int player_;
    zel::Decoder* pZelResult_ = nullptr;
    zel::Decoder* pZelResultBG_ = nullptr;
    bool isGameOver_ = false;
    bool isBGoff_ = false;
    uiPlayerGauge* PlayerGauge_ = nullptr;
    bool End_ = true;
    float Move_ = 2.0f;   // sprite units a frame; negative once arrived
    sndHandle sound_;
};

// The name entry: inserts the ranked players' rows into the ranking table at
// its start and writes their initials at the layout's end.
class uiNameEntry : public uiObjectChild {
public:
    struct NeRank {
        int Rank_ = -1;   // 0..9, -1 none
        RANKDATA RankData_{};
    };
    static constexpr int kUnset = -999;

    explicit uiNameEntry(uiObjectmgr* owner);
    void Create();
    void Init();
    bool EntryPlayer();
    bool SetRankingName(int player, int top, int middle, int bottom);
    bool NGwordCheck(int player);
    void SetRankingData();
    void Update() override;

    int GetEntryNum() const { return EntryNum_; }
    zel::Decoder* GetZelDecoder() const { return pZelNameEntry_; }
    const NeRank& GetRank(int player) const { return plRank_[player]; }

private:
    void ClearRanks();

    zel::Decoder* pZelNameEntry_ = nullptr;
    NeRank plRank_[2];
    int EntryNum_ = -1;   // -1 nobody, 0, 1, 2 both
    sndHandle sh;
};

// The rejected initials, rows of three codes ended by a row starting -999,
// and the initials that replace them (TRV).
extern const int g_iNameEntry_NGWord[][3];
extern const int g_iNameEntry_Default[3];

// ---- the task ----

class uiObjectmgr : public VlTask {
public:
    explicit uiObjectmgr(VlTask* parent);
    ~uiObjectmgr() override;
    uiObjectmgr(const uiObjectmgr&) = delete;
    uiObjectmgr& operator=(const uiObjectmgr&) = delete;

    void Create();
    void Main() override;

    zel::Decoder* GetZel(PxSint32 id);   // rewound; null for a missing layout
    uiPlayerGauge* GetuiPlayerGauge(int player) const { return uiPlayerGauge_[player]; }
    uiInvitePlayer* GetInvite() const { return uiInvitePlayer_; }
    uiContinue* GetContinue() const { return uiContinue_; }
    uiGameOver* GetGameOver() const { return uiGameOver_; }
    uiResult* GetResult(int player) const { return uiResult_[player]; }
    uiNameEntry* GetNameEntry() const { return uiNameEntry_; }
    uiObjectChild* GetHalf(int half) const { return zelObjectList_[half]; }
    zel::Decoder* GetCoinZel() const { return pZelCoin_; }
    PxUint32 GetScreenWidth() const { return width_; }
    PxUint32 GetScreenHeight() const { return height_; }
    bool IsCoinOn() const { return uiCoinOn_; }
    bool IsNeedCoin() const { return uiNeedCoin_; }
    bool IsHideOn() const { return uiHideOn_; }

    void EntryPlayer(int player);
    void InvitePlayer(int player);
    void ContinuePlayer(int player);
    void GameOverPlayer(int player);
    void ResultPlayer(int player);
    void TotalResultPlayer(int player);
    void NameEntry();
    bool GetEndedFlg(int id) const;

    void SetPause(bool flag);
    void HideGauge();
    void AppearGauge();
    void WinkHideGauge();
    void WinkAppearMedal();
    void WinkInvite(bool show);
    void CenterInvite();
    void CenterUpInvite();
    void NeedCoinModeOn() { uiNeedCoin_ = true; }
    void NeedCoinModeOff() { uiNeedCoin_ = false; }
    void GameClear();
    void GetMedal(int player, int count);
    bool GetMedalAnimState(int player) const;
    void EndMedalAnim(int player);
    bool SetEntryName(int player, int a, int b, int c);

    PxBool ShowInvite_ = 1;   // debug toggles ("UI_Object")
    PxBool MedalOn_Pid1 = 0, MedalOn_Pid2 = 0;

private:
    void LoadZelFiles();
    void ShowCoin();
    void RestartCoin();

    std::vector<zel::Decoder*> zelLibrary_;
    zel::Decoder* pZelCoin_ = nullptr;
    bool uiCoinOn_ = false;
    uiObjectChild* zelObjectList_[2] = {nullptr, nullptr};
    uiPlayerGauge* uiPlayerGauge_[2] = {nullptr, nullptr};
    uiInvitePlayer* uiInvitePlayer_ = nullptr;
    uiContinue* uiContinue_ = nullptr;
    uiGameOver* uiGameOver_ = nullptr;
    uiResult* uiResult_[2] = {nullptr, nullptr};
    uiNameEntry* uiNameEntry_ = nullptr;
    bool uiHideOn_ = false;
    bool uiNeedCoin_ = false;
    PxUint32 width_ = 0, height_ = 0;
};
