/*
 * Runs the attract loop as a single task that owns nine screens and keeps one of them current.
 * Advertise_SetUp makes the task and calls Create, which builds the screens and picks the first
 * from the region, the game-over state and the warning marker. Each frame Main runs the current
 * screen, then looks at starts and coins, then at the hidden sequence. Every later change of
 * screen goes through ChangeNext, called by the screens, the input code, the debug switches or
 * Advertise_ChangePhase.
 */
#include "Advertise.h"
#include "DebugMenuFacade.h"

#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "GunMgr.h"
#include "LEDTask.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "TextMgr.h"
#include "movie/SofdecMgr.h"
#include "sound/SoundTable.h"
#include "uiObjmgr.h"
#include "zelApp.h"
#include "zelDecoder.h"

#include <climits>
#include <sys/stat.h>

// Set by Advertise_SetUp before Create runs and cleared by the destructor; the free functions
// below do nothing to the loop while it is null.
AdvertiseRoop* g_Advertise = nullptr;

const bool kAdvertiseSecretSequence[ADVERTISE_SECRET_LENGTH] = {
    true, true, false, false, true, false, true, true, false, false, true, true, false, true,
};

namespace {

// Read by WarningCheck at start-up and by the warning screen when it ends, so a change of path has
// to come before the loop is created to affect the first screen.
std::string s_warningMarker = "/var/tmp/warning";

}  // namespace

const std::string& Advertise_WarningMarker() { return s_warningMarker; }
void Advertise_SetWarningMarker(const std::string& path) { s_warningMarker = path; }

bool Advertise_SetWarningMarkerDir(const char* dir)
{
    if (!dir || !*dir) return true;
    // Trailing slashes are dropped so that just one is added back: "/data//" becomes "/data" and
    // then "/data/warning". The root keeps its single slash and gives "/warning".
    std::string path = dir;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path != "/") path += '/';
    path += "warning";
    // PATH_MAX counts the terminating null, so the longest path accepted has PATH_MAX - 1
    // characters.
    if (path.size() >= PATH_MAX) {
        PxErrorPrint("Advertise : the marker directory is too long; the marker stays %s", s_warningMarker.c_str());
        return false;
    }
    s_warningMarker = path;
    return true;
}

AdvertiseRoop::AdvertiseRoop(VlTask* parent) : VlTask(parent)
{
#if PX_DEBUG
    DebugMenuAddToggle("Advertise", "Show Tutoreal", &D_Tutorial_);
    DebugMenuAddToggle("Advertise", "Show Ranking", &D_Ranking_);
    DebugMenuAddToggle("Advertise", "Show PlayDemo", &D_PlayDemo_);
#endif
}

AdvertiseRoop::~AdvertiseRoop()
{
#if PX_DEBUG
    // The menu holds addresses of this object's members, so its entries go first.
    DebugMenuDelete("Advertise", nullptr);
#endif
    delete pLogo_;
    delete pTitle_;
    delete pDemoMovie_;
    delete pDemoPlay_;
    delete pTutorial_;
    delete pRanking_;
    delete pWarning_;
    delete pRating_;
    delete pBrekker_;
    // isPlay_ only borrows one of the screens deleted above, so it is cleared and not deleted.
    isPlay_ = nullptr;
    zelApp_Destroy(pZelFadeOut_);
    pZelFadeOut_ = nullptr;
    SofdecMgr_Release(0);
    // The logo screen changes the text colour on entry; it is set again here for whatever runs
    // after the loop.
    textmgr_SetColor(0xFFFFFFFFu);
    if (g_Advertise == this) g_Advertise = nullptr;
    LEDTask_CancelAll();
    SetStartRamp(0);
}

// The order matters because several screens do work in their constructors. The movie manager must
// exist before adDemoMovie loads its movie, the heads-up display before adRanking borrows a layout
// from it, and Region_ must be read before adTutorial chooses its movie by it.
void AdvertiseRoop::Create()
{
    new_SofdecMgr(this);
    uiObjmgr_Setup(this);
    Region_ = ConfigMgr_GetRegion();
    VGA_On_ = ConfigMgr_GetScreenRatio() == 1;
    pZelFadeOut_ = zelApp_Load("FadeOut.zel");

    pLogo_ = new adLogo(this);
    pTitle_ = new adTitle(this);
    pDemoMovie_ = new adDemoMovie(this);
    pDemoPlay_ = new adDemoPlay(this);
    pTutorial_ = new adTutorial(this);
    pRanking_ = new adRanking(this);
    pWarning_ = new adWarning(this);
    pRating_ = new adRating(this);
    pBrekker_ = new adBrekker(this);

    // In region 0 a missing marker puts the warning ahead of everything, even a game over. After a
    // game over the loop opens on the ranking, except in region 1, where the rating comes first
    // and leads on to the ranking. Otherwise it opens on the logo.
    AdvertiseChild* first;
    if (Region_ != 0) {
        CreditMax_ = 24;
        if (!uiObjmgr_GetGameOver()) {
            Playing_ = ADV_LOGO;
            first = pLogo_;
        } else if (Region_ == 1) {
            Playing_ = ADV_RATING;
            first = pRating_;
        } else {
            Playing_ = ADV_RANKING;
            first = pRanking_;
        }
    } else {
        CreditMax_ = 9;
        if (!WarningCheck()) {
            Playing_ = ADV_WARNING;
            first = pWarning_;
        } else if (uiObjmgr_GetGameOver()) {
            Playing_ = ADV_RANKING;
            first = pRanking_;
        } else {
            Playing_ = ADV_LOGO;
            first = pLogo_;
        }
    }
    // Entered directly and not through ChangeNext: there is no earlier screen to reset, and the
    // start lamps are not set here.
    isPlay_ = first;
    isPlay_->Init();
    StartLED("NONE");
    Secret_[0] = Secret_[1] = 0;
}

// The screen runs first, so if it changes the phase, IsInput already judges the new one. That new
// screen has had its Init by then, but gets its first Update on the next frame.
void AdvertiseRoop::Main()
{
    if (isPlay_) isPlay_->Run();
    IsInput();
    IsSecret();
#if PX_DEBUG
    if (D_Tutorial_) {
        ChangeNext(ADV_TUTORIAL);
        D_Tutorial_ = 0;
    }
    if (D_Ranking_) {
        ChangeNext(ADV_RANKING);
        D_Ranking_ = 0;
    }
    if (D_PlayDemo_) {
        ChangeNext(ADV_DEMOPLAY);
        D_PlayDemo_ = 0;
    }
#endif
}

// Leaves the current screen and enters the next within the same call: the old screen's Reset, then
// the new pointer and phase together, then lamps and LEDs, then Init. A number outside 0 to 8
// changes nothing.
void AdvertiseRoop::ChangeNext(PxSint32 next)
{
    PX_ASSERT(next < ADVERTISE_MAX);
    if (next < 0 || next >= ADVERTISE_MAX) return;
    if (isPlay_) isPlay_->Reset();

    // Indexed by phase, like screens below, so both must keep the order of the ADV_ values. A null
    // entry starts no event here; the logo starts its own in Init.
    static const char* const kLed[ADVERTISE_MAX] = {
        nullptr, "ADV_TITLE", "ADV_MOVIE", "ADV_DEMO", "ADV_TUTORIAL", "ADV_RANKING", "NONE", "ADV_RATING", nullptr,
    };
    AdvertiseChild* const screens[ADVERTISE_MAX] = {
        pLogo_, pTitle_, pDemoMovie_, pDemoPlay_, pTutorial_, pRanking_, pWarning_, pRating_, pBrekker_,
    };
    isPlay_ = screens[next];
    Playing_ = next;
    // Phases 0 to 5 light the start lamps, the warning and the rating turn them off, and
    // ADV_BREKKER leaves them as they were.
    if (next <= ADV_RANKING) {
        SetStartRamp(1);
    } else if (next != ADV_BREKKER) {
        SetStartRamp(0);
    }
    if (kLed[next]) StartLED(kLed[next]);
    isPlay_->Init();
}

void AdvertiseRoop::SetStartRamp(unsigned flag)
{
    CreditMgr_SetAutoStartLamp(0, flag ? 1 : 0);
    CreditMgr_SetAutoStartLamp(1, flag ? 1 : 0);
}

void AdvertiseRoop::StartLED(const char* name)
{
    LEDTask_Start(0, name, -1);
    LEDTask_Start(1, name, -1);
}

void AdvertiseRoop::SetPause(bool pause)
{
    if (isPlay_) isPlay_->SetPause(pause);
}

void AdvertiseRoop::IsInput()
{
    if (CreditMgr_GetCreditStatus(2, 0) == 0) return;
    // The warning may not be cut short, and the title handles start presses in its own Update.
    if (Playing_ == ADV_WARNING || Playing_ == ADV_TITLE) return;

    for (PxSint32 p = 0; p < 2; ++p) {
        if (!GunMgr_GetStartPless(PxUint8(p), 0)) continue;
        // A press counts even without a start right: it still brings on the fade-out and the
        // title. With the right, the game mode is requested as well.
        Input_ = true;
        if (CreditMgr_GameStartRight(p)) {
            uiObjmgr_PlayerRankInit();
            SoundMgr_Play(SND_SYS_START);
            if (ModeCtrl) ModeCtrl->SetNextMode(MAINMODE_GAME);
        }
    }
    if (CreditMgr_CheckCoinCreditUpdate()) {
        Input_ = true;
        // A coin also makes the middleware logo due again for the next pass through the logo
        // screen.
        pLogo_->CRILogoOn();
    }
    // Input_ stays set across frames, so one press or coin keeps the fade-out playing until its
    // layout ends; then the title takes over and the request is cleared.
    if (Input_ && pZelFadeOut_) {
        if (zelApp_Play(pZelFadeOut_, ADVERTISE_ZEL_PRIORITY)) {
            pZelFadeOut_->Reset();
            if (isPlay_) isPlay_->Reset();
            ChangeNext(ADV_TITLE);
            pTitle_->isInput();
            Input_ = false;
        }
    }
}

// Each player has a separate position in the sequence, kept between frames, and a frame without a
// press leaves it alone. When both buttons are pressed in one frame, the trigger is the one that
// counts.
void AdvertiseRoop::IsSecret()
{
    if (uiObjmgr_GetSecretMode(0)) return;
    for (PxSint32 p = 0; p < 2; ++p) {
        if (CreditMgr_GetCreditStatus(p, 0) != 2) continue;
        bool trigger;
        if (GunMgr_GetShotPless(PxUint8(p), 0)) {
            trigger = true;
        } else if (GunMgr_GetSWPress(PxUint8(p), 0)) {
            trigger = false;
        } else {
            continue;
        }
        PxSint32& step = Secret_[p];
        // The sequence begins true, true, false: a third trigger press at step 2 sets the step
        // back to 0, and that press is not tried as a new first step. The step goes no higher than
        // 13, the last index.
        if (kAdvertiseSecretSequence[step] != trigger) {
            step = 0;
        } else if (step < ADVERTISE_SECRET_LENGTH - 1) {
            ++step;
        } else {
            // The count stays; the other player's press of this frame still counts.
            uiObjmgr_SetSecretMode(1, PID_Both);
            SoundMgr_Play(SND_SYS_SCOREDISP);
            PxLogPrint("Secret Mode On!");
        }
    }
}

void AdvertiseRoop::HideInvite() { uiObjmgr_WinkHideInvite(); }
void AdvertiseRoop::AppearInvite() { uiObjmgr_WinkAppearInvite(); }

// True means the marker exists and the warning is not due. Any failure of stat counts as no
// marker.
bool AdvertiseRoop::WarningCheck()
{
    struct stat st;
    return stat(s_warningMarker.c_str(), &st) == 0;
}

VlTask* NewADVER()
{
    Advertise_SetUp(ModeCtrl);
    if (ModeCtrl) ModeCtrl->pMode = g_Advertise;
    return g_Advertise;
}

// A second call keeps the existing loop, and without a parent none is made.
void Advertise_SetUp(VlTask* parent)
{
    if (g_Advertise || !parent) return;
    g_Advertise = new AdvertiseRoop(parent);
    g_Advertise->Create();
}

void Advertise_Remove()
{
    if (!g_Advertise) return;
    AdvertiseRoop* task = g_Advertise;
    delete task;   // the destructor clears g_Advertise; the children go with it
    g_Advertise = nullptr;
}

void Advertise_SetPause()
{
    if (g_Advertise) g_Advertise->SetPause(true);
}

void Advertise_ReleasePause()
{
    if (g_Advertise) g_Advertise->SetPause(false);
}

void Advertise_ChangePhase(PxSint32 next)
{
    if (g_Advertise) g_Advertise->ChangeNext(next);
}
