// A player's stage or total result panel.
#include "sound/SoundMgr.h"
#include "uiCheck.h"
#include "uiObjectmgr.h"
#include "zelDecoder.h"

namespace {
constexpr int kStageResultId = 23;   // + player
constexpr int kTotalResultId = 25;   // + player
// One background layout serves both sides; a panel started with bgOff leaves playing it to others.
constexpr int kResultBgId = 27;
}  // namespace

uiResult::uiResult(uiObjectmgr* owner, int player) : uiObjectChild(owner), player_(player)
{
    if (!UI_CHECK(player == 0 || player == 1, "player == 0 || player == 1")) player_ = player < 0 ? 0 : 1;
}

// Init calls this each time because TotalResultInit leaves pZelResult_ on the total layout.
void uiResult::Create()
{
    pZelResult_ = GetZel(kStageResultId + player_);
    pZelResultBG_ = GetZel(kResultBgId);
    PlayerGauge_ = pOwner_->GetuiPlayerGauge(player_);
}

// Both results end their slide at the stage result's home x of the side.
float uiResult::HomeX() const { return ZelPlayerGaugePos[kStageResultId + player_].x; }

void uiResult::Init(bool bgOff)
{
    Create();
    uiZelRewind(pZelResult_);
    uiZelSetVar(pZelResult_, "player", player_);
    // Starts half a screen outside: with a width of 1360, at -680 for player 0 and 2040 for player
    // 1.
    uiZelSetX(pZelResult_, float(pOwner_->GetScreenWidth()) * (player_ == 0 ? -0.5f : 1.5f));
    uiZelRewind(pZelResultBG_);
    uiZelSetVar(pZelResultBG_, "totalOn", 0);
    isGameOver_ = false;
    isBGoff_ = bgOff;
    End_ = false;
    Move_ = 2.0f;
    if (PlayerGauge_) {
        PlayerGauge_->Init();
        PlayerGauge_->WinkAppearGauge();
    }
}

// Expects Create to have run, since the background is not fetched here.
void uiResult::TotalResultInit(bool bgOff)
{
    pZelResult_ = GetZel(kTotalResultId + player_);
    uiZelSetVar(pZelResult_, "player", player_);
    uiZelSetX(pZelResult_, float(pOwner_->GetScreenWidth()) * (player_ == 0 ? -0.5f : 1.5f));
    uiZelRewind(pZelResultBG_);
    uiZelSetVar(pZelResultBG_, "totalOn", 1);
    if (!bgOff) sound_ = SoundMgr_Play(SoundMgr_StringToID("SND_BGM_13_ADX"));
    pOwner_->GameClear();
    pOwner_->WinkInvite(false);
    isGameOver_ = true;
    isBGoff_ = bgOff;
    End_ = false;
    Move_ = 1.0f;
}

void uiResult::Update()
{
    if (Move_ >= 0) {
        const float dir = player_ == 0 ? 1.0f : -1.0f;
        // Steps grow 2, 3, 4 and so on for a stage result: a 680-unit way is passed on frame 36,
        // when the sum reaches 702.
        const float x = uiZelGetX(pZelResult_) + Move_ * dir;
        if ((x - HomeX()) * dir > 0 || !pZelResult_) {
            // Snaps back the overshoot and sets PlayOn on arrival; the negative Move_ stops
            // further sliding.
            uiZelSetX(pZelResult_, HomeX());
            uiZelSetVar(pZelResult_, "PlayOn", 1);
            Move_ = -1.0f;
        } else {
            uiZelSetX(pZelResult_, x);
            Move_ += 1.0f;
        }
    }
    if (!isBGoff_) uiZelPlay(pZelResultBG_, UI_PRIORITY_NORMAL);
    // A missing layout counts as ended, so the result finishes on its first frame.
    if (!uiZelPlay(pZelResult_, UI_PRIORITY_NORMAL)) return;
    End_ = true;
    if (isGameOver_) {
        // A panel started with bgOff begins no music, so there may be no handle to stop.
        if (sound_.value != -1) SoundMgr_Stop(sound_);
        sound_ = sndHandle();
        pOwner_->NameEntry();
    }
}
