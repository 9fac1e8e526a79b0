/*
 * Holds the screens of the attract loop, each of which plays a layout or a movie and then names
 * its successor. The usual round is logo, demo movie, title, tutorial, play demo, ranking and back
 * to the logo, with the rating between title and tutorial in region 1. Layouts are fetched once in
 * the constructors, while movies share slot 0 and are loaded again by Init. ChangeNext resets the
 * calling screen and runs the next one's Init before it returns, so whatever follows that call in
 * an Update runs with the next screen already current.
 */
#include "AdvertiseChild.h"

#include "Advertise.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "GunMgr.h"
#include "JvsMgr.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "Resolution.h"
#include "TextMgr.h"
#include "movie/SofdecMgr.h"
#include "sound/SoundTable.h"
#include "uiObjmgr.h"
#include "zelApp.h"
#include "zelDecoder.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// Plays a layout one frame at the attract priority; true when it has ended.
// A layout missing from the data tree never ends: its screen waits for a
// start press or a coin to lead away from it.
bool PlayLayout(zel::Decoder* layout) { return layout && zelApp_Play(layout, ADVERTISE_ZEL_PRIORITY); }

// Accepts null because a layout may be missing from the data tree.
void Rewind(zel::Decoder* layout)
{
    if (layout) layout->Reset();
}

}  // namespace

// ---- [logo] -------------------------------------------------------------------

adLogo::adLogo(AdvertiseRoop* owner) : AdvertiseChild(owner) { Create(); }

adLogo::~adLogo()
{
    zelApp_Destroy(pZelLogo_CRI_);
    zelApp_Destroy(pZelLogo_VOLK_);
}

void adLogo::Create()
{
    isPlay_ = 0;
    pZelLogo_CRI_ = zelApp_Load("Advertise_logo_cri.zel");
    pZelLogo_VOLK_ = zelApp_Load("Advertise_logo_volk.zel");
}

void adLogo::Init()
{
    Reset();
    textmgr_RegisterFont(GetSpriteRatio() == 1 ? "title_vga" : "title");
    textmgr_SetColor(0xFF000000u);
    textmgr_SetDrawDepthLayer(TXDL_NEAR);
    AdvertiseRoop::HideInvite();
    // Each entry begins with the maker logo; criOn_ is consulted only when that one has ended.
    isPlay_ = 1;
    // The loop's LED table has no entry for the logo phase, so the screen starts its own events.
    pOwner_->StartLED("ADV_VOLK");
}

// criOn_ begins true, so the first full pass shows both logos. Once the middleware logo has played
// to its end the flag drops, and later passes go from the maker logo straight to the demo movie
// until a coin sets it again.
void adLogo::Update()
{
    if (isPlay_ == 1) {
        if (!PlayLayout(pZelLogo_VOLK_)) return;
        if (criOn_) {
            isPlay_ = 0;
            pOwner_->StartLED("ADV_LICENSE");
            return;
        }
    } else {
        if (!PlayLayout(pZelLogo_CRI_)) return;
        criOn_ = false;
    }
    pOwner_->ChangeNext(ADV_DEMOMOVIE);
    Reset();
}

// Only the layouts are rewound. criOn_ is kept, so a middleware logo cut short by a start press is
// still due next time.
void adLogo::Reset()
{
    Rewind(pZelLogo_CRI_);
    Rewind(pZelLogo_VOLK_);
}

// ---- [title] ------------------------------------------------------------------

adTitle::adTitle(AdvertiseRoop* owner) : AdvertiseChild(owner) { Create(); }

adTitle::~adTitle()
{
    zelApp_Destroy(pZelTitle_);
    StopMusic();
}

void adTitle::Create() { pZelTitle_ = zelApp_Load("Advertise_title.zel"); }

void adTitle::Init()
{
    AdvertiseRoop::AppearInvite();
    // The handle is kept so that StopMusic can stop this very sound later.
    sound_ = SoundMgr_Play(SoundMgr_StringToID("SND_BGM_ADVERTISE_ADX"));
    uiObjmgr_CenterUpInvite();
}

void adTitle::StopMusic()
{
    if (sound_.value != -1) SoundMgr_Stop(sound_);
    // Replaced by a fresh handle so that the member no longer refers to the stopped sound.
    sound_ = sndHandle();
}

void adTitle::Update()
{
    if (PlayLayout(pZelTitle_)) {
        // Reset does not touch the music, so it has to be stopped before the screen is left.
        StopMusic();
        pOwner_->ChangeNext(pOwner_->Region_ == 1 ? ADV_RATING : ADV_TUTORIAL);
        Reset();
    }
    for (PxSint32 p = 0; p < 2; ++p) {
        // The loop's own input check skips the title, so starts are taken here. A press without a
        // start right is ignored.
        if (!GunMgr_GetStartPless(PxUint8(p), 0) || !CreditMgr_GameStartRight(p)) continue;
        SoundMgr_Play(SND_SYS_START);
        StopMusic();
        if (ModeCtrl) ModeCtrl->SetNextMode(MAINMODE_GAME);
    }
}

void adTitle::Reset()
{
    Rewind(pZelTitle_);
    uiObjmgr_CenterInvite();
}

void adTitle::isInput()
{
    if (pZelTitle_) pZelTitle_->SetVariable("input_", zel::Variable(PxSint32(1)));
}

// ---- [movies] -----------------------------------------------------------------

adMovieChild::~adMovieChild() { SofdecMgr_Release(0); }

// Create does the loading, so each entry starts the movie anew and repeats any choice Create
// makes.
void adMovieChild::Init()
{
    AdvertiseRoop::AppearInvite();
    Create();
}

void adMovieChild::Update()
{
    SofdecMgr_Play(0);
    // Whatever the reason the slot is not playing, the screen ends, so the loop moves on instead
    // of waiting.
    if (!SofdecMgr_IsPlay(0)) End();
}

void adMovieChild::End()
{
    // The slot must be released before ChangeNext. The tutorial leads to the play demo, whose Init
    // loads slot 0 inside that call, and a release afterwards would drop the new movie.
    SofdecMgr_Release(0);
    pOwner_->ChangeNext(next_);
}

void adMovieChild::Reset() { SofdecMgr_Release(0); }

void adDemoMovie::Create() { SofdecMgr_Load(0, "@mov_adv_010_advertize.sfd", 0, 2); }

void adTutorial::Create()
{
    // Evaluated at construction and at every entry, so a change of the vibrator setting shows the
    // next time round. The owner's Region_ must be set before this screen is constructed.
    const bool alternative = pOwner_->Region_ == 2 && !IsGunVibratorEnable();
    SofdecMgr_Load(0, alternative ? "+mov_adv_020_tutoreal_exphod.sfd" : "#mov_adv_020_tutoreal.sfd", 0, 0);
}

void adDemoPlay::Create()
{
    static const char* const kPlays[4] = {
        "#mov_adv_030_playdemo.sfd",
        "#mov_adv_031_playdemo.sfd",
        "#mov_adv_032_playdemo.sfd",
        "#mov_adv_033_playdemo.sfd",
    };
    // Loads first and advances after, so PlayNum_ names the movie of the next entry. Four entries
    // play 030, 031, 032 and 033; then (3 + 1) & 3 gives 0 and the cycle restarts.
    SofdecMgr_Load(0, kPlays[PlayNum_], 0, 0);
    PlayNum_ = (PlayNum_ + 1) & 3;
}

void adBrekker::Create() { SofdecMgr_Load(0, "mov_st4_010_mini11before.sfd", 0, 2); }

// ---- [ranking] ----------------------------------------------------------------

adRanking::adRanking(AdvertiseRoop* owner) : AdvertiseChild(owner) { Create(); }

void adRanking::Create()
{
    // The layout belongs to the heads-up display, which must already be set up; this class
    // therefore has no destructor that destroys it.
    pZelRanking_ = uiObjmgr_GetZel(33);
    Rewind(pZelRanking_);
}

void adRanking::Init()
{
    if (pZelRanking_) {
        pZelRanking_->Reset();
        // Both players' ranks are handed over at every entry, since they may have changed since
        // the last showing.
        pZelRanking_->SetVariable("p1", zel::Variable(uiObjmgr_GetPlayerRank(0)));
        pZelRanking_->SetVariable("p2", zel::Variable(uiObjmgr_GetPlayerRank(1)));
    }
    AdvertiseRoop::AppearInvite();
}

void adRanking::Update()
{
    if (!PlayLayout(pZelRanking_)) return;
    pOwner_->ChangeNext(ADV_LOGO);
    // This screen has no Reset of its own, so ChangeNext does not rewind the layout.
    Rewind(pZelRanking_);
    // The game-over state is dropped, and the ranks initialised, only after the table has played
    // to its end. Until then a rating screen still leads to the ranking.
    if (uiObjmgr_GetGameOver()) {
        uiObjmgr_GameOverOff();
        uiObjmgr_PlayerRankInit();
    }
}

// ---- [warning] ----------------------------------------------------------------

adWarning::adWarning(AdvertiseRoop* owner) : AdvertiseChild(owner) { Create(); }

adWarning::~adWarning() { zelApp_Destroy(pZelWarning_); }

void adWarning::Create() { pZelWarning_ = zelApp_Load("Advertise_warning.zel"); }

// The warning may be the first screen after power-on, before any screen has
// registered the font its texts are drawn in: it registers the logos' font.
void adWarning::Init()
{
    textmgr_RegisterFont(GetSpriteRatio() == 1 ? "title_vga" : "title");
    textmgr_SetDrawDepthLayer(TXDL_NEAR);
    AdvertiseRoop::HideInvite();
}

// Nothing may interrupt the warning, so without its layout it passes at
// once rather than holding the cabinet on it for good; not having been
// shown, it leaves no marker.
void adWarning::Update()
{
    if (!pZelWarning_) {
        pOwner_->ChangeNext(ADV_LOGO);
        return;
    }
    // The marker is made only after the layout has ended, so a warning cut off by a power-down is
    // shown again at the next start.
    if (!PlayLayout(pZelWarning_)) return;
    pOwner_->ChangeNext(ADV_LOGO);
    Rewind(pZelWarning_);
    // The marker is made directly rather than through a shell; a link or a
    // pipe in its place is not followed or waited on.
    const int fd =
        open(Advertise_WarningMarker().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    // Only the file's existence matters, so it is closed with nothing written, and one already
    // there is opened unchanged. A failure is just logged: the loop goes on, and WarningCheck
    // finds no marker next time.
    if (fd >= 0) {
        close(fd);
        PxLogPrint("Advertise : made %s", Advertise_WarningMarker().c_str());
    } else {
        PxLogPrint("Advertise : cannot create %s", Advertise_WarningMarker().c_str());
    }
}

void adWarning::Reset() { Rewind(pZelWarning_); }

// ---- [rating] -----------------------------------------------------------------

adRating::adRating(AdvertiseRoop* owner) : AdvertiseChild(owner) { Create(); }

adRating::~adRating() { zelApp_Destroy(pZelRating_); }

void adRating::Create() { pZelRating_ = zelApp_Load("Advertise_rating.zel"); }

void adRating::Init()
{
    AdvertiseRoop::HideInvite();
    Reset();
}

void adRating::Update()
{
    if (!PlayLayout(pZelRating_)) return;
    // After a game over the players' ranking comes next; in the normal round the tutorial follows.
    pOwner_->ChangeNext(uiObjmgr_GetGameOver() ? ADV_RANKING : ADV_TUTORIAL);
    Rewind(pZelRating_);
}

void adRating::Reset() { Rewind(pZelRating_); }
