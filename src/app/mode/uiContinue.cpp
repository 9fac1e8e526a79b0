// The join invitation, the continue display and the game-over display.
// Sections: [invitation] [continue] [game over]
#include "ConfigMgr.h"
#include "GmMgr.h"
#include "LEDTask.h"
#include "Resolution.h"
#include "uiCheck.h"
#include "uiObjectmgr.h"
#include "zelDecoder.h"

namespace {
// uiInvitePlayer and uiContinue both drive layout 18, so a rewind or a move by one shows in the
// other.
constexpr int kInviteId = 18;
// The hidden x, left for player 0 and right for player 1; a slide-out stops once past it.
constexpr float kInviteHideX[2] = {-680.0f, 1580.0f};
constexpr PxSint32 kGmMsgGameEnd = 9;   // books the end of the game, to the final state
}  // namespace

// ---- [invitation] -------------------------------------------------------------

void uiInvitePlayer::Create()
{
    pZelInvitePlayer_ = GetZel(kInviteId);
    Movein_x_ = 68.0f;
    Moveout_x_ = 45.333332f;
    const float w = float(pOwner_->GetScreenWidth());
    // The middles of the two halves: a width of 1360 gives 340 and 1020.
    zel_pos_x_[0] = w / 4;
    zel_pos_x_[1] = w / 4 * 3;
    uiZelSetY(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].y);
    // CenterUp() lifts the invitation by this much: from y 430 to 352 in VGA, from 688 to 608
    // otherwise.
    CenterPlus_ = GetSpriteRatio() == 1 ? 78.0f : 80.0f;
}

void uiInvitePlayer::Init(int player)
{
    if (!UI_CHECK(player == 0 || player == 1, "player == 0 || player == 1")) return;
    player_ = player;
    uiZelRewind(pZelInvitePlayer_);
    uiZelSetX(pZelInvitePlayer_, zel_pos_x_[player]);
    uiZelSetY(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].y);
    uiZelSetVar(pZelInvitePlayer_, "cont_flg", 0);
    Hi_flg_ = false;
    Ap_flg_ = true;   // the first step finds it in place: it shows at once
}

void uiInvitePlayer::Init_Center()
{
    // The centred form counts as player 0, so a later slide-out uses the left side's direction and
    // hidden x.
    player_ = 0;
    Hi_flg_ = Ap_flg_ = false;
    uiZelRewind(pZelInvitePlayer_);
    Center();
}

void uiInvitePlayer::Center()
{
    uiZelSetX(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].x);
    uiZelSetY(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].y);
}

void uiInvitePlayer::CenterUp() { uiZelSetY(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].y - CenterPlus_); }

void uiInvitePlayer::WinkHide()
{
    // Moves it at once and clears both slides, or the next Update() would go on moving it.
    uiZelSetX(pZelInvitePlayer_, kInviteHideX[player_]);
    Hi_flg_ = Ap_flg_ = false;
}

void uiInvitePlayer::WinkAppear()
{
    uiZelSetX(pZelInvitePlayer_, float(pOwner_->GetScreenWidth() / 2));
    Hi_flg_ = Ap_flg_ = false;
}

void uiInvitePlayer::HideGauge_ForceOn()
{
    Hi_flg_ = true;
    Ap_flg_ = false;
}

// Ignored while a slide-out is running, which then goes on to its end.
void uiInvitePlayer::AppearGauge_On()
{
    if (!Hi_flg_) Ap_flg_ = true;
}

// Moves the invitation one step, then plays it. dir mirrors the arithmetic: player 0 enters
// rightward and leaves leftward, player 1 the reverse.
void uiInvitePlayer::Update()
{
#if PX_DEBUG
    if (!pOwner_->ShowInvite_) return;
#endif
    if (Hi_flg_ && Ap_flg_) Hi_flg_ = false;
    const float dir = player_ == 0 ? 1.0f : -1.0f;
    float x = uiZelGetX(pZelInvitePlayer_);
    if (Ap_flg_) {
        const float goal = zel_pos_x_[player_];
        x += Movein_x_ * dir;
        // Snaps to the goal on reaching or passing it. With a width of 1360, player 0 coming from
        // -680 covers the 1020 to the goal in 15 steps of 68.
        if ((x - goal) * dir >= 0) {
            x = goal;
            Ap_flg_ = false;
        }
    }
    if (Hi_flg_) {
        x -= Moveout_x_ * dir;
        // From x 340, 22 steps of 45.33 reach about -657, so the slide ends on the 23rd, at about
        // -703.
        if (player_ == 0 ? x < kInviteHideX[0] : x > kInviteHideX[1]) Hi_flg_ = false;
    }
    uiZelSetX(pZelInvitePlayer_, x);
    uiZelPlay(pZelInvitePlayer_, UI_PRIORITY_TOP);
}

// ---- [continue] ---------------------------------------------------------------

void uiContinue::Create()
{
    pZelContinueS_ = GetZel(19);
    pZelContinueL_ = GetZel(20);
    pZelInvitePlayer_ = GetZel(kInviteId);
    uiZelSetY(pZelContinueS_, float(pOwner_->GetScreenHeight()) / 2);
    uiZelSetY(pZelInvitePlayer_, ZelPlayerGaugePos[kInviteId].y);
    const float w = float(pOwner_->GetScreenWidth());
    Pos_x_[0] = w / 4;
    Pos_x_[1] = w / 4 * 3;
}

// The whole-game form (player 2) sets "cont_flg" too, but the centred
// invitation that follows rewinds the shared layout, which clears it.
void uiContinue::Init(int player)
{
    // The rewinds come first: they clear variables, so "player" and "cont_flg" are set after them.
    uiZelRewind(pZelContinueS_);
    uiZelRewind(pZelContinueL_);
    uiZelSetVar(pZelContinueS_, "player", player);
    if (player == 0 || player == 1) {
        uiZelSetX(pZelContinueS_, Pos_x_[player]);
        uiZelSetX(pZelInvitePlayer_, Pos_x_[player]);
    }
    uiZelRewind(pZelInvitePlayer_);
    uiZelSetVar(pZelInvitePlayer_, "cont_flg", 1);
}

void uiContinue::Update()
{
    // In state 0 the invitation shares this part's half, so it is played here. In state 1
    // ContinuePlayer() gives it slot 1 and it runs itself.
    if (pl_state_ == 0) {
        uiZelPlay(pZelContinueS_, UI_PRIORITY_NORMAL);
        uiZelPlay(pZelInvitePlayer_, UI_PRIORITY_NORMAL);
    } else if (pl_state_ == 1) {
        uiZelPlay(pZelContinueL_, UI_PRIORITY_NORMAL);
    }
}

// ---- [game over] --------------------------------------------------------------

void uiGameOver::Create()
{
    pZelGameOverS_ = GetZel(21);
    pZelGameOverL_ = GetZel(22);
    uiZelSetY(pZelGameOverS_, float(pOwner_->GetScreenHeight()) / 10 * 9);
    const float w = float(pOwner_->GetScreenWidth());
    Pos_x_[0] = w / 4;
    Pos_x_[1] = w / 4 * 3;
}

void uiGameOver::Init(int player)
{
    player_ = player;
    uiZelRewind(pZelGameOverS_);
    uiZelRewind(pZelGameOverL_);
    if (player == PID_Both) {
        pOwner_->NeedCoinModeOn();
    } else if (player == 0 || player == 1) {
        uiZelSetX(pZelGameOverS_, Pos_x_[player]);
    }
    if (GameClear_) uiZelSetVar(pZelGameOverL_, "cl", 1);
    // For the whole-game form GameOverPlayer() has just centred the invitation; this hides it
    // again.
    pOwner_->WinkInvite(false);
    End_ = false;
    LEDTask_Start(0, "GAMEOVER_ROUTE", -1);
    LEDTask_Start(1, "GAMEOVER_ROUTE", -1);
}

void uiGameOver::Update()
{
    if (pl_state_ == 2) {
        if (!uiZelPlay(pZelGameOverS_, UI_PRIORITY_NORMAL)) return;
        // The player may join again in that half.
        End_ = true;
        // InvitePlayer() puts the invitation into this part's slot, so Main() stops running the
        // game over for that half.
        if (player_ == 0 || player_ == 1) pOwner_->InvitePlayer(player_);
    } else if (pl_state_ == 3) {
        if (!uiZelPlay(pZelGameOverL_, UI_PRIORITY_NORMAL)) return;
        End_ = true;
        uiObjmgr_GameOverOn();
        ConfigMgr_ReqRankDataUpdate();
        pOwner_->NeedCoinModeOff();
        GmMgr_NotifyMessage(kGmMsgGameEnd);
    }
}
