// One player's gauge on the heads-up display.
// Sections: [construction] [frame] [slides] [marks and animations]
#include "KalvretPlayerMgr.h"
#include "WnZelDevice.h"
#include "sound/SoundMgr.h"
#include "sound/SoundTable.h"
#include "uiCheck.h"
#include "uiObjectmgr.h"
#include "zelDecoder.h"
#include "zelSystem.h"

namespace {
constexpr PxSint32 kRageParam = 12;    // the player's rage level; 100 fills the gauge
constexpr PxSint32 kRageFull = 100;
}  // namespace

// ---- [construction] -----------------------------------------------------------

uiPlayerGauge::uiPlayerGauge(uiObjectmgr* owner, int player) : uiObjectChild(owner), player_(player)
{
    // A player outside 0 and 1 is forced into range, -1 to 0 and 5 to 1, because player_ later
    // indexes kHideX and is added to the library ids.
    if (!UI_CHECK(player == 0 || player == 1, "player == 0 || player == 1")) player_ = player < 0 ? 0 : 1;
}

int uiPlayerGauge::LibraryId(int which) const
{
    // Indexed by the SLIDE_ enum. SLIDE_SCORE for player 1 gives 10 + 1 = 11. The bases have to
    // agree with the ids in Create, or a layout would slide to another layout's home.
    static constexpr int kBase[SLIDE_NUM] = {0, 4, 2, 10, 8, 6};   // life, bullets, rage, score, fine shot, medal
    return kBase[which] + player_;
}

zel::Decoder* uiPlayerGauge::SlideZel(int which) const
{
    // Same order as the SLIDE_ enum and kBase; an entry is null when its layout is missing.
    zel::Decoder* const zels[SLIDE_NUM] = {pZelLifeGauge_, pZelBullets_, pZelMorvenGauge_,
                                           pZelScore_,     pZelFineShot_, pZelMedal_};
    return zels[which];
}

float uiPlayerGauge::HomeX(int which) const { return ZelPlayerGaugePos[LibraryId(which)].x; }

// Has to run before Init, the slides and the marks, which all work on the pointers fetched here.
// Each id is an even base plus the player, so the two gauges never share a layout.
void uiPlayerGauge::Create()
{
    pZelLifeGauge_ = GetZel(player_);
    pZelMorvenGauge_ = GetZel(player_ + 2);
    pZelBullets_ = GetZel(player_ + 4);
    pZelFineShot_ = GetZel(player_ + 8);
    pZelReload_ = GetZel(player_ + 12);
    pZelDamage_ = GetZel(player_ + 14);
    pZelNoDamage_ = GetZel(player_ + 16);
    pZelItem_ = GetZel(player_ + 30);
    pZelMedal_ = GetZel(player_ + 6);
    pZelScore_ = GetZel(player_ + 10);
    pZelTutorial_ = GetZel(player_ + 28);
    Movein_x_ = 68.0f;
    Moveout_x_ = 45.333332f;
}

// Drops every pending mark and slide. The two tutorial flags are left alone, so a finished
// tutorial does not come back when uiResult::Init resets the gauge.
void uiPlayerGauge::Init()
{
    for (zel::Decoder* zel : {pZelLifeGauge_, pZelMorvenGauge_, pZelBullets_, pZelFineShot_, pZelReload_, pZelDamage_,
                              pZelNoDamage_, pZelItem_, pZelMedal_, pZelScore_, pZelTutorial_})
        uiZelRewind(zel);
    Ap_flg_ = Hi_flg_ = false;
    isQuick_ = isJustice_ = isHeroic_ = false;
    ReloadOn_ = FineShotOn_ = FineResetOn_ = DamageOn_ = ItemOn_ = false;
    MedalAnim_ = false;
}

// ---- [frame] ------------------------------------------------------------------

void uiPlayerGauge::Update()
{
    // The layouts read this player's gun and learn their player from the device.
    auto* input = dynamic_cast<WnZelInputDevice*>(zel::system_GetInputDevice());
    if (!UI_CHECK(input != nullptr, "myInput != (0)")) return;
    // Has to come before the first uiZelPlay: both gauges use the one input device, and the
    // "player" host function answers the number set here.
    input->SetDeviceActivity(player_);
    // When both slides are asked for, appearing wins.
    if (Ap_flg_ && Hi_flg_) Hi_flg_ = false;
    if (Ap_flg_) AppearGauge();
    if (Hi_flg_) HideGauge();
    uiZelPlay(pZelMorvenGauge_, UI_PRIORITY_NORMAL);
    uiZelPlay(pZelLifeGauge_, UI_PRIORITY_NORMAL);
    uiZelPlay(pZelBullets_, UI_PRIORITY_NORMAL);
    uiZelPlay(pZelMedal_, UI_PRIORITY_NORMAL);
    // The score slides with the others even while it is not played, so it is in place when secret
    // mode comes on.
    if (uiObjmgr_GetSecretMode(player_)) uiZelPlay(pZelScore_, UI_PRIORITY_NORMAL);
    ShowTutorial();
    ShowFineShot();
    ShowReload();
    ShowDamageMark();
    ShowItem();
}

// ---- [slides] -----------------------------------------------------------------
// The six sliding layouts move together; the marks, the item and the
// tutorial keep their own places.

void uiPlayerGauge::WinkHideGauge()
{
    // Jumps out without a slide; clearing both flags keeps the next Update from moving the layouts
    // again.
    for (int i = 0; i < SLIDE_NUM; ++i) uiZelSetX(SlideZel(i), kHideX[player_]);
    Ap_flg_ = Hi_flg_ = false;
}

void uiPlayerGauge::WinkAppearGauge()
{
    for (int i = 0; i < SLIDE_NUM; ++i) uiZelSetX(SlideZel(i), HomeX(i));
    Ap_flg_ = Hi_flg_ = false;
}

// Brings back the medal alone; the other five layouts and the slide flags stay as they are.
void uiPlayerGauge::WinkAppearMedal() { uiZelSetX(pZelMedal_, HomeX(SLIDE_MEDAL)); }

void uiPlayerGauge::HideGauge_ForceOn()
{
    Hi_flg_ = true;
    Ap_flg_ = false;
}

// A running slide-out is not interrupted; AppearGauge_ForceOn does that. The argument is not used.
void uiPlayerGauge::AppearGauge_On(bool)
{
    if (!Hi_flg_) Ap_flg_ = true;
}

void uiPlayerGauge::AppearGauge_ForceOn()
{
    Ap_flg_ = true;
    Hi_flg_ = false;
}

// Player 0 leaves to the left, player 1 to the right. With player 0's life gauge at -640, one step
// gives about -685.3, which is past -680, so the slide ends there without snapping to kHideX.
void uiPlayerGauge::HideGauge()
{
    const float step = player_ == 0 ? -Moveout_x_ : Moveout_x_;
    for (int i = 0; i < SLIDE_NUM; ++i) {
        zel::Decoder* zel = SlideZel(i);
        uiZelSetX(zel, uiZelGetX(zel) + step);
    }
    // The life gauge decides; without its layout the slide ends at once.
    const float x = uiZelGetX(pZelLifeGauge_);
    if (!pZelLifeGauge_ || (player_ == 0 ? x < kHideX[0] : x > kHideX[1])) Hi_flg_ = false;
}

// The slide overshoots and is then snapped home. Multiplying by dir lets one test serve both
// sides: for player 1 with home 1000 and x 980, (980 - 1000) * -1 = 20, so it has passed.
void uiPlayerGauge::AppearGauge()
{
    const float dir = player_ == 0 ? 1.0f : -1.0f;
    for (int i = 0; i < SLIDE_NUM; ++i) {
        zel::Decoder* zel = SlideZel(i);
        uiZelSetX(zel, uiZelGetX(zel) + Movein_x_ * dir);
    }
    const auto passed = [&](zel::Decoder* zel, float home) { return (uiZelGetX(zel) - home) * dir > 0; };
    // The medal may already be home, for example after WinkAppearMedal; without this clamp it
    // would run on until the bullets arrive.
    if (pZelMedal_ && passed(pZelMedal_, HomeX(SLIDE_MEDAL))) uiZelSetX(pZelMedal_, HomeX(SLIDE_MEDAL));
    // The bullets decide the end for all six layouts. Without their layout everything jumps home
    // at once.
    if (!pZelBullets_ || passed(pZelBullets_, HomeX(SLIDE_BULLETS))) {
        for (int i = 0; i < SLIDE_NUM; ++i) uiZelSetX(SlideZel(i), HomeX(i));
        Ap_flg_ = false;
    }
}

// ---- [marks and animations] ---------------------------------------------------

void uiPlayerGauge::ShowTutorial()
{
    if (Tutorial_) return;
    // Latched, so the tutorial plays on when the rage falls below 100 again.
    if (!TutorialOn_ && PlMgr_GetPlayerParam(player_, kRageParam, 0) >= kRageFull) TutorialOn_ = true;
    if (!TutorialOn_) return;
    // Entering hold mode ends the tutorial for good, even before its layout has played out.
    if (PlMgr_IsHoldMode()) {
        Tutorial_ = true;
    } else if (uiZelPlay(pZelTutorial_, UI_PRIORITY_NORMAL)) {
        Tutorial_ = true;
    }
}

// The counter plays while a combo runs, plays out when it breaks, and starts
// again from its first frame when a new combo begins before it has finished.
void uiPlayerGauge::ShowFineShot()
{
    const PxSint32 combo = PlMgr_getFineShotCombo(player_);
    if (combo > 0) {
        // For combos 3, 0, 1 on successive frames, the 0 sets FineResetOn_ and the 1 rewinds. If
        // the layout ended in between, it was rewound there and the flag is already clear.
        if (combo == 1 && FineResetOn_) {
            uiZelRewind(pZelFineShot_);
            FineResetOn_ = false;
        }
        uiZelPlay(pZelFineShot_, UI_PRIORITY_NORMAL);
        FineShotOn_ = true;
    } else if (FineShotOn_) {
        FineResetOn_ = true;
        if (uiZelIsEnded(pZelFineShot_)) {
            uiZelRewind(pZelFineShot_);
            FineShotOn_ = FineResetOn_ = false;
        } else {
            uiZelPlay(pZelFineShot_, UI_PRIORITY_NORMAL);
        }
    }
}

void uiPlayerGauge::ShowReload()
{
    if (!ReloadOn_) return;
    // Rewinding at the end lets the next reload start from the first frame. A Reload call during
    // playback does not restart it.
    if (uiZelPlay(pZelReload_, UI_PRIORITY_TOP)) {
        ReloadOn_ = false;
        uiZelRewind(pZelReload_);
    }
}

// Does not rewind, so a second hit while the mark is playing moves it and lets it play on.
void uiPlayerGauge::DamageMark()
{
    DamageOn_ = true;
    uiZelSetVar(pZelDamage_, "noDamage", 0);
    // Beside the player when both play, else the screen's centre.
    const float x = PlMgr_GetNowPlayer(0) == PID_Both ? ZelPlayerGaugePos[player_ + 14].x
                                                      : float(pOwner_->GetScreenWidth() / 2);
    uiZelSetX(pZelDamage_, x);
}

// Changes the variable of the damage layout without starting it; the next DamageMark sets it back
// to 0.
void uiPlayerGauge::NoDamageMark() { uiZelSetVar(pZelDamage_, "noDamage", 1); }

void uiPlayerGauge::ShowDamageMark()
{
    // Drops a mark in progress, so it does not resume once this check turns false.
    if (PlMgr_CheckGameContinue()) {
        DamageOn_ = false;
        uiZelRewind(pZelDamage_);
    }
    if (!DamageOn_) return;
    if (uiZelPlay(pZelDamage_, UI_PRIORITY_TOP)) {
        DamageOn_ = false;
        uiZelRewind(pZelDamage_);
    }
}

void uiPlayerGauge::Item(int kind)
{
    if (!UI_CHECK(kind >= 0 && kind <= 4, "kind >= 0 && kind <= 4")) return;
    ItemOn_ = true;
    uiZelSetVar(pZelItem_, "select", kind);
    // Five rows for each player: kind 3 for player 1 is row 8. The range check above keeps the
    // index below UI_ITEM_POS_NUM.
    const uiZelPos& pos = UI_Item_Pos[kind + 5 * player_];
    if (pZelItem_) {
        pZelItem_->SetX(pos.x);
        pZelItem_->SetY(pos.y);
        pZelItem_->SetSx(pos.sx);
        pZelItem_->SetSy(pos.sy);
    }
    if (kind == 3) SoundMgr_Play(SND_VOICE_A_SYS_42);
    if (kind == 4) SoundMgr_Play(SND_VOICE_A_SYS_43);
}

void uiPlayerGauge::ShowItem()
{
    if (!ItemOn_) return;
    if (uiZelPlay(pZelItem_, UI_PRIORITY_NORMAL)) {
        ItemOn_ = false;
        uiZelRewind(pZelItem_);
    }
}

// MedalAnim_ stays set until MedalAnimEnd or Init clears it.
void uiPlayerGauge::GetMedal(int count)
{
    uiZelSetVar(pZelMedal_, "get_m", count);
    MedalAnim_ = true;
}

void uiPlayerGauge::FineShot(int kind)
{
    if (kind == 0) isQuick_ = true;
    if (kind == 1) isJustice_ = true;
    if (kind == 2) isHeroic_ = true;
}

// Reading consumes the flag: the second of two reads gives false, and two shots of one kind before
// a read count as one.
bool uiPlayerGauge::GetisFineShot(int kind)
{
    bool* const flags[3] = {&isQuick_, &isJustice_, &isHeroic_};
    if (kind < 0 || kind > 2) return false;
    const bool on = *flags[kind];
    *flags[kind] = false;
    return on;
}
