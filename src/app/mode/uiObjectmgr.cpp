// The heads-up display task: its layout library and placement tables, the
// two screen halves, the coin notice, the group operations and the facade.
// Sections: [tables] [layout helpers] [task] [halves] [group operations]
//           [facade] [records]
#include "uiObjectmgr.h"

#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "KalvretHud.h"
#include "KalvretPlayerMgr.h"
#include "PlayerEffect.h"
#include "PxError.h"
#include "Resolution.h"
#include "TextMgr.h"
#include "WnZelDevice.h"
#include "uiCheck.h"
#include "zelApp.h"
#include "zelDecoder.h"

#include <string>

// The one display, or null when there is none. The facade functions test it before use; the notice
// functions below do not.
uiObjectmgr* g_uimgr = nullptr;

// ---- [tables] -----------------------------------------------------------------

const char* const ZelPlayerGauge_[UI_ZEL_LIBRARY_NUM] = {
    "UI_lifegage.zel",       "UI_lifegage.zel",       "UI_morvengauge.zel",    "UI_morvengauge.zel",
    "UI_bullets.zel",        "UI_bullets.zel",        "UI_medal.zel",          "UI_medal.zel",
    "UI_fineshot.zel",       "UI_fineshot.zel",       "UI_score.zel",          "UI_score.zel",
    "UI_reload_mark.zel",    "UI_reload_mark.zel",    "UI_damage_mark.zel",    "UI_damage_mark.zel",
    "UI_no_damage_mark.zel", "UI_no_damage_mark.zel", "UI_invite_player.zel",  "UI_continue_S.zel",
    "UI_continue_L.zel",     "UI_gameover_S.zel",     "UI_gameover_L.zel",     "UI_result.zel",
    "UI_result.zel",         "UI_total_result.zel",   "UI_total_result.zel",   "UI_result_bg.zel",
    "UI_tutorial.zel",       "UI_tutorial.zel",       "UI_item_get.zel",       "UI_item_get.zel",
    "UI_entry_name.zel",     "Advertise_ranking.zel",
};

// Position and scale (x, y, sx, sy) by layout id, in the same order as ZelPlayerGauge_. Inserting
// or moving an entry means changing all three tables and the ids used in GetZel() and
// GetEndedFlg().
const uiZelPos ZelPlayerGaugePos_Wide[UI_ZEL_LIBRARY_NUM] = {
    {240, 662, 1, 1},     {1120, 662, 1, 1},    {50, 536, 1, 1},       {1110, 536, 1, 1},
    {50, 536, 0.75f, 0.75f}, {1310, 536, 0.75f, 0.75f}, {0, 0, 1, 1},  {718, 0, 1, 1},
    {60, 662, 1, 1},      {1300, 662, 1, 1},    {128, 18, 0.5f, 0.5f}, {969, 18, 0.5f, 0.5f},
    {340, 382, 1, 1},     {1020, 382, 1, 1},    {340, 384, 1, 1},      {1020, 384, 1, 1},
    {340, 384, 1, 1},     {1020, 384, 1, 1},    {680, 688, 1, 1},      {0, 0, 0.75f, 0.75f},
    {0, 0, 1, 1},         {0, 0, 1, 1},         {0, 0, 1, 1},          {360, 44, 1, 1},
    {1000, 44, 1, 1},     {340, 20, 1, 1},      {1020, 20, 1, 1},      {0, 0, 1, 1},
    {140, 580, 0.5f, 0.5f}, {700, 580, 0.5f, 0.5f}, {0, 0, 1, 1},      {0, 0, 1, 1},
    {0, 0, 1, 1},         {0, 0, 1, 1},
};

// The same ids at sprite ratio 1. The invitation, id 18, stands at 320, 430 at half scale here and
// at 680, 688 at full scale in the wide table.
const uiZelPos ZelPlayerGaugePos_VGA[UI_ZEL_LIBRARY_NUM] = {
    {130, 419, 0.5f, 0.5f},   {510, 419, 0.5f, 0.5f},   {35, 356, 0.5f, 0.5f},    {505, 356, 0.5f, 0.5f},
    {35, 366, 0.375f, 0.375f}, {605, 366, 0.375f, 0.375f}, {11, 88, 0.5f, 0.5f},  {310, 88, 0.5f, 0.5f},
    {40, 419, 0.5f, 0.5f},    {600, 419, 0.5f, 0.5f},   {37, 6, 0.5f, 0.5f},      {344, 6, 0.5f, 0.5f},
    {160, 240, 0.5f, 0.5f},   {480, 240, 0.5f, 0.5f},   {160, 200, 0.5f, 0.5f},   {480, 200, 0.5f, 0.5f},
    {160, 200, 0.5f, 0.5f},   {480, 200, 0.5f, 0.5f},   {320, 430, 0.5f, 0.5f},   {0, 0, 0.375f, 0.375f},
    {-40, 70, 0.5f, 0.5f},    {0, 0, 0.5f, 0.5f},       {0, 0, 1, 1},             {165, 68, 0.45f, 0.45f},
    {475, 68, 0.45f, 0.45f},  {165, 68, 0.45f, 0.45f},  {475, 68, 0.45f, 0.45f},  {0, 0, 1, 1},
    {20, 410, 0.25f, 0.25f},  {350, 410, 0.25f, 0.25f}, {0, 0, 1, 1},             {0, 0, 1, 1},
    {0, 63, 0.47f, 0.47f},    {0, 63, 0.47f, 0.47f},
};

// The table in use, copied by Create() from one of the two above. It holds no positions before
// that, so the parts may read it only from their own Create() on.
uiZelPos ZelPlayerGaugePos[UI_ZEL_LIBRARY_NUM];

// Two runs of five equal places: the first five on the left, the last five on the right.
const uiZelPos UI_Item_Pos_Wide[UI_ITEM_POS_NUM] = {
    {250, 536, 1, 1}, {250, 536, 1, 1}, {250, 536, 1, 1}, {250, 536, 1, 1}, {250, 536, 1, 1},
    {828, 536, 1, 1}, {828, 536, 1, 1}, {828, 536, 1, 1}, {828, 536, 1, 1}, {828, 536, 1, 1},
};
const uiZelPos UI_Item_Pos_VGA[UI_ITEM_POS_NUM] = {
    {135, 356, 0.5f, 0.5f}, {135, 356, 0.5f, 0.5f}, {135, 356, 0.5f, 0.5f}, {135, 356, 0.5f, 0.5f},
    {135, 356, 0.5f, 0.5f}, {368, 356, 0.5f, 0.5f}, {368, 356, 0.5f, 0.5f}, {368, 356, 0.5f, 0.5f},
    {368, 356, 0.5f, 0.5f}, {368, 356, 0.5f, 0.5f},
};
uiZelPos UI_Item_Pos[UI_ITEM_POS_NUM];

// Indexed by the fine-shot kind, 0 to 2, which uiObjmgr_FineShot() checks first.
const char* const g_FineShotEffectName[3] = {"EF_2D_DSP_QUICK", "EF_2D_DSP_JUSTICE", "EF_2D_DSP_HEROIC"};

namespace {

// The toggles are added and removed under this one name, so the destructor's removal reaches them
// all.
constexpr const char* kMenuGroup = "UI_Object";
constexpr int kCoinNoticeRise = 50;   // the coin notice's distance from the bottom edge

// False for PID_Both too, so it guards every use of a pid as an index into a two-entry array.
bool IsPlayer(PxSint32 pid) { return pid == PID_One || pid == PID_Two; }

}  // namespace

// ---- [layout helpers] ---------------------------------------------------------

void uiZelRewind(zel::Decoder* zel)
{
    if (zel) zel->Reset();
}

void uiZelSetVar(zel::Decoder* zel, const char* name, PxSint32 value)
{
    if (zel) zel->SetVariable(name, zel::Variable(value));
}

void uiZelSetX(zel::Decoder* zel, float x)
{
    if (zel) zel->SetX(x);
}

void uiZelSetY(zel::Decoder* zel, float y)
{
    if (zel) zel->SetY(y);
}

float uiZelGetX(const zel::Decoder* zel) { return zel ? zel->GetX() : 0.0f; }

// Returns true once the layout has ended. A null layout reports true as well, so the game over and
// the name entry, which wait for the end before they notify the game, go on instead of waiting
// forever.
bool uiZelPlay(zel::Decoder* zel, int priority) { return zel ? zelApp_Play(zel, priority) : true; }

bool uiZelIsEnded(zel::Decoder* zel) { return zel ? zel->IsEnded() : true; }

zel::Decoder* uiObjectChild::GetZel(PxSint32 id) const { return pOwner_->GetZel(id); }

// ---- [task] -------------------------------------------------------------------

namespace {

// What the players send the display, while it exists.
void NoticeEntry(PxSint32 pid)
{
    if (pid == PID_Both) {
        g_uimgr->EntryPlayer(PID_One);
        g_uimgr->EntryPlayer(PID_Two);
    } else {
        g_uimgr->EntryPlayer(pid);
    }
}
void NoticeReload(PxSint32 pid)
{
    if (UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) g_uimgr->GetuiPlayerGauge(pid)->Reload();
}
void NoticeDamage(PxSint32 pid)
{
    if (UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) g_uimgr->GetuiPlayerGauge(pid)->DamageMark();
}
// Starts both marks: the damage mark, as for a real hit, and the no-damage mark with it.
void NoticeNoDamage(PxSint32 pid)
{
    if (!UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) return;
    g_uimgr->GetuiPlayerGauge(pid)->DamageMark();
    g_uimgr->GetuiPlayerGauge(pid)->NoDamageMark();
}
// The entries are matched to the fields of HudNoticeFuncs by position, so the order here must
// follow that struct. They use g_uimgr without a test: Setup registers them once it is set, and
// the destructor withdraws them before it is cleared.
const HudNoticeFuncs kNotices = {
    NoticeEntry,
    [](PxSint32 pid) { g_uimgr->ContinuePlayer(pid); },
    [](PxSint32 pid) { g_uimgr->GameOverPlayer(pid); },
    [](PxSint32 pid) { g_uimgr->InvitePlayer(pid); },
    NoticeReload,
    NoticeDamage,
    NoticeNoDamage,
    [](PxSint32 pid, PxSint32 num) { g_uimgr->GetMedal(pid, num); },
    [](bool) { g_uimgr->AppearGauge(); },
    [] { g_uimgr->HideGauge(); },
    [] { g_uimgr->WinkHideGauge(); },
};

}  // namespace

uiObjectmgr::uiObjectmgr(VlTask* parent) : VlTask(parent)
{
    // LoadZelFiles() places the coin notice from this size, so it must be read before Create().
    GetSpriteResolution(&width_, &height_);
#if PX_DEBUG
    // The toggles keep the addresses of members of this object, which is why the destructor has to
    // remove them.
    WnZel_AddDebugToggle(kMenuGroup, "Show Invite", &ShowInvite_);
    WnZel_AddDebugToggle(kMenuGroup, "Show MedalGet_Player1", &MedalOn_Pid1);
    WnZel_AddDebugToggle(kMenuGroup, "Show MedalGet_Player2", &MedalOn_Pid2);
#endif
}

uiObjectmgr::~uiObjectmgr()
{
    // The hooks go first, before the parts they reach are deleted. The test keeps an object that
    // is not the current display from withdrawing the current one's hooks.
    if (g_uimgr == this) {
        HudNotice_SetFuncs(nullptr);
        KalvretSetFineShotFunc(nullptr);
        KalvretSetGetItemFunc(nullptr);
    }
    zelApp_Destroy(pZelCoin_);
    // The parts still hold pointers to these decoders when they are deleted below, so a part's
    // destructor must not use its layouts.
    for (zel::Decoder* zel : zelLibrary_) zelApp_Destroy(zel);
    zelLibrary_.clear();
    for (int p = 0; p < 2; ++p) {
        delete uiPlayerGauge_[p];
        delete uiResult_[p];
    }
    delete uiInvitePlayer_;
    delete uiContinue_;
    delete uiGameOver_;
    delete uiNameEntry_;
#if PX_DEBUG
    WnZel_RemoveDebugToggle(kMenuGroup, nullptr);   // the group with its toggles
#endif
    // From here on the facade functions find no display and do nothing or return their defaults.
    if (g_uimgr == this) uiObjmgr_ClearGlobalInstancePointer();
}

// Builds the display in a fixed order: placement tables, layouts, parts, then the first content of
// the halves. LoadZelFiles() reads the tables, the parts fetch layouts through GetZel(), and
// EntryPlayer() and InvitePlayer() use the finished parts.
void uiObjectmgr::Create()
{
    const bool vga = GetSpriteRatio() == 1;
    for (int i = 0; i < UI_ZEL_LIBRARY_NUM; ++i) ZelPlayerGaugePos[i] = vga ? ZelPlayerGaugePos_VGA[i] : ZelPlayerGaugePos_Wide[i];
    for (int i = 0; i < UI_ITEM_POS_NUM; ++i) UI_Item_Pos[i] = vga ? UI_Item_Pos_VGA[i] : UI_Item_Pos_Wide[i];
    LoadZelFiles();
    // Each half has its own gauge and result. The invitation, continue, game over and name entry
    // exist once and are moved between the slots.
    for (int p = 0; p < 2; ++p) {
        uiPlayerGauge_[p] = new uiPlayerGauge(this, p);
        uiPlayerGauge_[p]->Create();
        uiResult_[p] = new uiResult(this, p);
        uiResult_[p]->Create();
    }
    uiInvitePlayer_ = new uiInvitePlayer(this);
    uiInvitePlayer_->Create();
    uiContinue_ = new uiContinue(this);
    uiContinue_->Create();
    uiGameOver_ = new uiGameOver(this);
    uiGameOver_->Create();
    uiNameEntry_ = new uiNameEntry(this);
    uiNameEntry_->Create();
    // A player in play gets a gauge, and the free half gets the invitation.
    switch (PlMgr_GetNowPlayer(0)) {
    case 0:
        EntryPlayer(0);
        InvitePlayer(1);
        break;
    case 1:
        InvitePlayer(0);
        EntryPlayer(1);
        break;
    case 2:
        EntryPlayer(0);
        EntryPlayer(1);
        break;
    default:   // nobody in play, and always in the attract mode
        InvitePlayer(PID_Both);
        break;
    }
}

// A file named by two ids is loaded twice, one decoder each; a missing file
// is named once (by the loader) and its ids stay null.
void uiObjectmgr::LoadZelFiles()
{
    PxLogPrint("ZEL data Load Start");
    const bool vga = GetSpriteRatio() == 1;
    // The coin notice stays outside zelLibrary_: it has no id, ShowCoin() plays it and the
    // destructor frees it separately.
    pZelCoin_ = zelApp_Load("UI_credit.zel");
    uiZelSetX(pZelCoin_, float(width_ / 2));
    // A height of 480 puts the notice at y 430.
    uiZelSetY(pZelCoin_, float(height_) - kCoinNoticeRise);
    if (vga && pZelCoin_) {
        pZelCoin_->SetSx(0.5f);
        pZelCoin_->SetSy(0.5f);
    }
    std::vector<std::string> missing;
    // Sized in full with nulls before loading, so every id stays a valid index even when its file
    // is missing.
    zelLibrary_.assign(UI_ZEL_LIBRARY_NUM, nullptr);
    for (int id = 0; id < UI_ZEL_LIBRARY_NUM; ++id) {
        const std::string name = ZelPlayerGauge_[id];
        // If UI_lifegage.zel is missing, id 0 tries to load it and notes the name; id 1 finds the
        // name in the list and skips the second attempt.
        bool known = false;
        for (const std::string& m : missing) known = known || m == name;
        zel::Decoder* zel = known ? nullptr : zelApp_Load(name.c_str());
        if (!zel) {
            if (!known) missing.push_back(name);
            continue;
        }
        zel->SetSx(ZelPlayerGaugePos[id].sx);
        zel->SetSy(ZelPlayerGaugePos[id].sy);
        zel->SetX(ZelPlayerGaugePos[id].x);
        zel->SetY(ZelPlayerGaugePos[id].y);
        zelLibrary_[size_t(id)] = zel;
    }
    PxLogPrint("ZEL data Load Compleate");
}

// Returns the layout rewound, or null for a bad id or a missing file. Since the call restarts the
// layout and clears its variables, even for another part that is using it, fetch the pointer once
// in Create() and keep it.
zel::Decoder* uiObjectmgr::GetZel(PxSint32 id)
{
    if (!UI_CHECK(id >= 0 && id < (int)zelLibrary_.size(), "id < (int)zelLibrary_.size()")) return nullptr;
    zel::Decoder* zel = zelLibrary_[size_t(id)];
    uiZelRewind(zel);
    return zel;
}

// Runs the parts in the slots, then the coin notice. A part may change the slots while it runs, as
// uiGameOver does when it calls InvitePlayer(); the loop works on its own copy of the pointer, so
// the running part is not affected.
void uiObjectmgr::Main()
{
    for (uiObjectChild* part : zelObjectList_) {
        if (part) part->Run();
    }
#if PX_DEBUG
    // The toggle works as a push button: it gives one item of kind 3 and is set back to 0.
    if (MedalOn_Pid1) {
        uiObjmgr_GetItem(0, 3);
        MedalOn_Pid1 = 0;
    }
    if (MedalOn_Pid2) {
        uiObjmgr_GetItem(1, 3);
        MedalOn_Pid2 = 0;
    }
#endif
    ShowCoin();
}

// A running notice starts over; a stopped one was already rewound by ShowCoin() when it ended.
// Without a layout the flag stays false, so ShowCoin() plays the notice only when pZelCoin_ is not
// null.
void uiObjectmgr::RestartCoin()
{
    if (uiCoinOn_) uiZelRewind(pZelCoin_);
    uiCoinOn_ = pZelCoin_ != nullptr;
}

void uiObjectmgr::ShowCoin()
{
    // Rewound at its end, so that the next RestartCoin() only has to set the flag.
    if (uiCoinOn_ && zelApp_Play(pZelCoin_, UI_PRIORITY_TOP)) {
        uiZelRewind(pZelCoin_);
        uiCoinOn_ = false;
    }
    // The rest runs only in a step where the coins or credits changed. Several conditions may hold
    // together; a repeated RestartCoin() merely rewinds the notice again.
    if (!CreditMgr_CheckCoinCreditUpdate()) return;
    // Tested before the continue check, so a display that asks for coins shows the notice during a
    // continue as well.
    if (uiNeedCoin_) RestartCoin();
    if (PlMgr_CheckGameContinue()) return;
    // A notice already on screen starts over on any change, even when neither condition below
    // would start one.
    if (uiCoinOn_) uiZelRewind(pZelCoin_);
    if (PlMgr_IsHoldMode()) RestartCoin();
    if (PlMgr_GetNowPlayer(1) == 2) RestartCoin();
}

// ---- [halves] -----------------------------------------------------------------

void uiObjectmgr::EntryPlayer(int player)
{
    if (!UI_CHECK(player == 0 || player == 1, "player==0 || player==1")) return;
    uiPlayerGauge* gauge = uiPlayerGauge_[player];
    zelObjectList_[player] = gauge;
    gauge->Init();
    gauge->WinkHideGauge();
    if (!uiHideOn_) gauge->AppearGauge_ForceOn();
}

void uiObjectmgr::InvitePlayer(int player)
{
    if (!UI_CHECK(player == 0 || player == 1 || player == PID_Both, "player==0 || player==1 || player == PID_Both"))
        return;
    if (player == PID_Both) {
        zelObjectList_[0] = uiInvitePlayer_;
        // There is one invitation for both players, so the second slot is emptied and the centred
        // layout runs once per step.
        zelObjectList_[1] = nullptr;
        uiInvitePlayer_->Init_Center();
    } else {
        zelObjectList_[player] = uiInvitePlayer_;
        uiInvitePlayer_->Init(player);
    }
    // Init() may have started a slide-in; WinkHide() cancels it, so a hidden display stays hidden
    // until AppearGauge().
    if (uiHideOn_) uiInvitePlayer_->WinkHide();
}

void uiObjectmgr::ContinuePlayer(int player)
{
    if (!UI_CHECK(player >= 0 && player <= PID_Both, "player==0 || player==1 || player == PID_Both")) return;
    if (player == PID_Both) {
        zelObjectList_[0] = uiContinue_;
        // The whole-game continue does not play the invitation itself, so the invitation gets the
        // other slot.
        zelObjectList_[1] = uiInvitePlayer_;
        uiContinue_->Init(PID_Both);
        uiContinue_->ChangeState(1);
        uiInvitePlayer_->Init_Center();
    } else {
        zelObjectList_[player] = uiContinue_;
        uiContinue_->Init(player);
        uiContinue_->ChangeState(0);
    }
}

void uiObjectmgr::GameOverPlayer(int player)
{
    if (!UI_CHECK(player >= 0 && player <= PID_Both, "player==0 || player==1 || player == PID_Both")) return;
    if (player == PID_Both) {
        zelObjectList_[0] = uiGameOver_;
        zelObjectList_[1] = uiInvitePlayer_;
        // Must come before uiGameOver_->Init(), which hides the invitation. The other way round,
        // the invitation would stand centred over the game-over display.
        uiInvitePlayer_->Init_Center();
        uiGameOver_->Init(PID_Both);
        uiGameOver_->ChangeState(3);
    } else {
        zelObjectList_[player] = uiGameOver_;
        uiGameOver_->Init(player);
        uiGameOver_->ChangeState(2);
    }
    // A game over ends secret mode for that player, or for both with PID_Both.
    uiObjmgr_SetSecretMode(0, player);
}

// Shows the stage result. A pid out of range is ignored without a report, unlike in the calls
// above. The flag passed to Init() is true only for the second of two results shown together.
void uiObjectmgr::ResultPlayer(int player)
{
    if (player < 0 || player > PID_Both) return;
    if (player == PID_Both) {
        zelObjectList_[0] = uiResult_[0];
        zelObjectList_[1] = uiResult_[1];
        uiResult_[0]->Init(false);
        uiResult_[1]->Init(true);
        return;
    }
    zelObjectList_[player] = uiResult_[player];
    uiResult_[player]->Init(false);
    // 1 - player is the other half: its continue ends here and the invitation is hidden, but its
    // slot is left as it is.
    PlMgr_EndContinue(1 - player);
    uiInvitePlayer_->WinkHide();
}

void uiObjectmgr::TotalResultPlayer(int player)
{
    if (player < 0 || player > PID_Both) return;
    if (player == PID_Both) {
        zelObjectList_[0] = uiResult_[0];
        zelObjectList_[1] = uiResult_[1];
        uiResult_[0]->TotalResultInit(false);
        uiResult_[1]->TotalResultInit(true);
        return;
    }
    zelObjectList_[player] = uiResult_[player];
    // Unlike ResultPlayer(), this empties the other half, so whatever ran there stops.
    zelObjectList_[1 - player] = nullptr;
    uiResult_[player]->TotalResultInit(false);
    uiInvitePlayer_->WinkHide();
}

// One name-entry part serves both players from slot 0. The invitation takes slot 1, replacing what
// ran there, and is moved out of sight.
void uiObjectmgr::NameEntry()
{
    zelObjectList_[0] = uiNameEntry_;
    zelObjectList_[1] = uiInvitePlayer_;
    uiNameEntry_->Init();
    uiInvitePlayer_->WinkHide();
}

// Takes layout ids: 21 and 22 are the two game-over layouts, 23 and 24 the results of players 0
// and 1. Any other id reports ended, so a caller waiting on it is not held up.
bool uiObjectmgr::GetEndedFlg(int id) const
{
    switch (id) {
    case 21:
    case 22:
        return uiGameOver_->IsEnded();
    case 23:
        return uiResult_[0]->IsEnded();
    case 24:
        return uiResult_[1]->IsEnded();
    default:
        return true;
    }
}

// ---- [group operations] -------------------------------------------------------

void uiObjectmgr::SetPause(bool flag)
{
    uiPlayerGauge_[0]->SetPause(flag);
    uiPlayerGauge_[1]->SetPause(flag);
    uiInvitePlayer_->SetPause(flag);
}

// Starts the slide-out of the gauges and the invitation. uiHideOn_ records the state for parts
// that enter later: EntryPlayer() and InvitePlayer() read it, so a player who joins meanwhile
// stays hidden.
void uiObjectmgr::HideGauge()
{
    uiPlayerGauge_[0]->HideGauge_ForceOn();
    uiPlayerGauge_[1]->HideGauge_ForceOn();
    uiInvitePlayer_->HideGauge_ForceOn();
    uiHideOn_ = true;
}

void uiObjectmgr::AppearGauge()
{
    uiPlayerGauge_[0]->AppearGauge_On(true);
    uiPlayerGauge_[1]->AppearGauge_On(true);
    uiInvitePlayer_->AppearGauge_On();
    uiHideOn_ = false;
}

// The same state as after HideGauge(), reached at once instead of by sliding.
void uiObjectmgr::WinkHideGauge()
{
    uiPlayerGauge_[0]->WinkHideGauge();
    uiPlayerGauge_[1]->WinkHideGauge();
    uiInvitePlayer_->WinkHide();
    uiHideOn_ = true;
}

void uiObjectmgr::WinkAppearMedal()
{
    uiPlayerGauge_[0]->WinkAppearMedal();
    uiPlayerGauge_[1]->WinkAppearMedal();
}

void uiObjectmgr::WinkInvite(bool show)
{
    if (show) {
        uiInvitePlayer_->WinkAppear();
    } else {
        uiInvitePlayer_->WinkHide();
    }
}

void uiObjectmgr::CenterInvite() { uiInvitePlayer_->Center(); }
void uiObjectmgr::CenterUpInvite() { uiInvitePlayer_->CenterUp(); }
void uiObjectmgr::GameClear() { uiGameOver_->GameClear(); }

void uiObjectmgr::GetMedal(int player, int count)
{
    if (!IsPlayer(player)) return;
    const PxSint32 now = PlMgr_GetNowPlayer(0);
    // Medals count only for a player in play: with player 1 alone in play, a call for player 0 is
    // ignored.
    if (now == PID_Both || now == player) uiPlayerGauge_[player]->GetMedal(count);
}

// The argument is not used: the players in play decide, and with two of them either animation is
// enough.
bool uiObjectmgr::GetMedalAnimState(int) const
{
    switch (PlMgr_GetNowPlayer(0)) {
    case 0:
        return uiPlayerGauge_[0]->GetMedalAnimState();
    case 1:
        return uiPlayerGauge_[1]->GetMedalAnimState();
    case 2:
        return uiPlayerGauge_[0]->GetMedalAnimState() || uiPlayerGauge_[1]->GetMedalAnimState();
    default:
        return false;
    }
}

void uiObjectmgr::EndMedalAnim(int player)
{
    if (IsPlayer(player)) uiPlayerGauge_[player]->MedalAnimEnd();
}

bool uiObjectmgr::SetEntryName(int player, int a, int b, int c)
{
    return uiNameEntry_->SetRankingName(player, a, b, c);
}

// ---- [facade] -----------------------------------------------------------------

void uiObjmgr_Setup(VlTask* parent)
{
    if (g_uimgr || !parent) return;
    g_uimgr = new uiObjectmgr(parent);
    HudNotice_SetFuncs(&kNotices);
    KalvretSetFineShotFunc(uiObjmgr_FineShot);
    KalvretSetGetItemFunc(uiObjmgr_GetItem);
    g_uimgr->Create();
}

void uiObjmgr_UseCaptionText()
{
    textmgr_RegisterFont(GetSpriteRatio() == 1 ? "caption_vga" : "caption");
    // Region 0 keeps the kerning as it is; the others set it to -6.
    if (ConfigMgr_GetRegion() != 0) textmgr_SetKerning(-6.0f);
    textmgr_SetDrawDepthLayer(TXDL_NEAR);   // over the layouts' panels
}

void uiObjmgr_Remove()
{
    delete g_uimgr;   // the destructor clears g_uimgr
    g_uimgr = nullptr;
}

void uiObjmgr_ClearGlobalInstancePointer() { g_uimgr = nullptr; }

// Rewinds the layout as uiObjectmgr::GetZel() does, so it is no plain lookup.
zel::Decoder* uiObjmgr_GetZel(PxSint32 id) { return g_uimgr ? g_uimgr->GetZel(id) : nullptr; }

void uiObjmgr_Result(PxSint32 pid)
{
    if (g_uimgr) g_uimgr->ResultPlayer(pid);
}

void uiObjmgr_TotalResult(PxSint32 pid)
{
    if (g_uimgr) g_uimgr->TotalResultPlayer(pid);
}

// Without a display the result counts as ended, so a caller waiting for it can go on.
PxBool uiObjmgr_ResultIsEnded() { return !g_uimgr || (g_uimgr->GetEndedFlg(23) && g_uimgr->GetEndedFlg(24)); }

void uiObjmgr_SetPause()
{
    if (g_uimgr) g_uimgr->SetPause(true);
}

void uiObjmgr_ReleasePause()
{
    if (g_uimgr) g_uimgr->SetPause(false);
}

void uiObjmgr_WinkAppearMedal()
{
    if (g_uimgr) g_uimgr->WinkAppearMedal();
}

void uiObjmgr_WinkHideInvite()
{
    if (g_uimgr) g_uimgr->WinkInvite(false);
}

void uiObjmgr_WinkAppearInvite()
{
    if (g_uimgr) g_uimgr->WinkInvite(true);
}

void uiObjmgr_CenterInvite()
{
    if (g_uimgr) g_uimgr->CenterInvite();
}

void uiObjmgr_CenterUpInvite()
{
    if (g_uimgr) g_uimgr->CenterUpInvite();
}

// The effect appears at the aim point, in sprite units from the screen's
// centre with y upward, whether or not the display exists.
void uiObjmgr_FineShot(PxSint32 pid, PxSint32 kind)
{
    if (!UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) return;
    if (!UI_CHECK(kind >= 0 && kind <= 2, "kind >= 0 && kind <= 2")) return;
    PxFloat32 x = 0, y = 0;
    PlMgr_GetPlayerShot2DPosition(pid, &x, &y, nullptr, nullptr);
    PxUint32 w = 0, h = 0;
    if (g_uimgr) {
        w = g_uimgr->GetScreenWidth();
        h = g_uimgr->GetScreenHeight();
    } else {
        // Without a display the size comes straight from the resolution, the same source the
        // constructor uses.
        GetSpriteResolution(&w, &h);
    }
    // The aim point is a fraction of the screen from the top left. On 640 by 480, 0.75 and 0.25
    // give 480 - 320 = 160 and 240 - 120 = 120, right of the centre and above it.
    const PxFloat32 ex = PxFloat32(w) * x - PxFloat32(w) / 2;
    const PxFloat32 ey = PxFloat32(h) / 2 - PxFloat32(h) * y;
    PlayerEffect_Create2D(g_FineShotEffectName[kind], ex, ey);
    if (g_uimgr) g_uimgr->GetuiPlayerGauge(pid)->FineShot(kind);
}

PxBool uiobjemgr_isFineShot(PxSint32 pid, PxSint32 kind)
{
    // The display is tested first, so a bad pid is reported only while one exists.
    if (!g_uimgr || !UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) return 0;
    return g_uimgr->GetuiPlayerGauge(pid)->GetisFineShot(kind);
}

void uiObjmgr_GetItem(PxSint32 pid, PxSint32 kind)
{
    if (!g_uimgr || !UI_CHECK(IsPlayer(pid), "player == 0 || player == 1")) return;
    g_uimgr->GetuiPlayerGauge(pid)->Item(kind);
}

PxBool uiObjmgr_GetMedalAnimState(PxSint32 pid) { return g_uimgr && g_uimgr->GetMedalAnimState(pid); }

void uiObjmgr_EndMedalAnim(PxSint32 pid)
{
    if (g_uimgr) g_uimgr->EndMedalAnim(pid);
}

// True means the name was refused and replaced, as in SetRankingName(). False covers an accepted
// name, a bad pid and a missing display.
PxBool uiObjmgr_SetEntryName(PxSint32 pid, PxSint32 a, PxSint32 b, PxSint32 c)
{
    return g_uimgr && g_uimgr->SetEntryName(pid, a, b, c);
}

// ---- [records] ----------------------------------------------------------------

namespace {

// These records live outside uiObjectmgr, so they outlast the display and can be read or set
// without one.
PxBool   g_SecretMode[2] = {0, 0};
PxBool   g_AfterGamever = 0;
PxSint32 g_PlayerRank[2] = {-1, -1};
zel::Decoder* g_ZelTexture[3] = {nullptr, nullptr, nullptr};

}  // namespace

PxBool uiObjmgr_GetSecretMode(PxSint32 pid) { return IsPlayer(pid) ? g_SecretMode[pid] : 0; }

void uiObjmgr_SetSecretMode(PxBool on, PxSint32 pid)
{
    if (pid == PID_Both) {
        g_SecretMode[0] = g_SecretMode[1] = on ? 1 : 0;
    } else if (IsPlayer(pid)) {
        g_SecretMode[pid] = on ? 1 : 0;
    }
}

// Raised by uiGameOver::Update() when the whole-game display ends; it stays set until
// uiObjmgr_GameOverOff() is called.
PxBool uiObjmgr_GetGameOver() { return g_AfterGamever; }
void   uiObjmgr_GameOverOn() { g_AfterGamever = 1; }
void   uiObjmgr_GameOverOff() { g_AfterGamever = 0; }

PxSint32 uiObjmgr_GetPlayerRank(PxSint32 pid) { return IsPlayer(pid) ? g_PlayerRank[pid] : -1; }

void uiObjmgr_SetPlayerRank(PxSint32 pid, PxSint32 rank)
{
    // Stores 0 to 9 as given and anything else as -1, so a rank of 10 reads back as unranked.
    if (IsPlayer(pid)) g_PlayerRank[pid] = rank >= 0 && rank <= 9 ? rank : -1;
}

void uiObjmgr_PlayerRankInit() { g_PlayerRank[0] = g_PlayerRank[1] = -1; }

// Fills only empty slots, so a repeated call loads nothing twice but tries a failed file again.
// The third name depends on the region at the time of loading; after a region change the old
// texture stays until RemoveZelTexture().
void CreateZelTexture()
{
    const char* const names[3] = {"texture.zel", "texture2.zel",
                                  ConfigMgr_GetRegion() != 0 ? "texture_eng.zel" : "texture_jp.zel"};
    for (int i = 0; i < 3; ++i) {
        if (!g_ZelTexture[i]) g_ZelTexture[i] = zelApp_Load(names[i]);
    }
}

void RemoveZelTexture()
{
    // Taken by reference so that the slot itself becomes null; otherwise GetZelTexture() would
    // hand out a destroyed decoder and CreateZelTexture() would not load again.
    for (zel::Decoder*& zel : g_ZelTexture) {
        zelApp_Destroy(zel);
        zel = nullptr;
    }
}

// Null for an index outside 0 to 2, and for a slot not loaded.
zel::Decoder* GetZelTexture(PxSint32 n) { return n >= 0 && n < 3 ? g_ZelTexture[n] : nullptr; }
