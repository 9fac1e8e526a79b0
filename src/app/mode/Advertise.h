// The attract mode: one task cycling through its screens while nobody
// plays, with the start lamps and LED events of both players, start presses
// and coins answered with the fade-out and the title (or the game mode for a
// player with a start right), and a hidden trigger and side-button sequence
// that switches the score display on.
#pragma once
#include "AdvertiseChild.h"
#include "task/VlTask.h"
#include "zelApp.h"

#include <string>

constexpr PxSint32 ADVERTISE_MAX = 9;
constexpr PxSint32 ADVERTISE_SECRET_LENGTH = 14;

// Phases of the loop.
enum : PxSint32 {
    ADV_LOGO = 0,
    ADV_TITLE = 1,
    ADV_DEMOMOVIE = 2,
    ADV_DEMOPLAY = 3,
    ADV_TUTORIAL = 4,
    ADV_RANKING = 5,
    ADV_WARNING = 6,
    ADV_RATING = 7,
    ADV_BREKKER = 8,
};

// Draw priority of the attract layouts.
constexpr PxSint32 ADVERTISE_ZEL_PRIORITY = ZELAPP_PRIORITY_NORMAL;

class AdvertiseRoop : public VlTask {
public:
    explicit AdvertiseRoop(VlTask* parent);
    ~AdvertiseRoop() override;

    void Create();
    void Main() override;
    void ChangeNext(PxSint32 next);
    void SetStartRamp(unsigned flag);
    void StartLED(const char* name);
    void SetPause(bool pause);
    void IsInput();
    void IsSecret();
    static void HideInvite();
    static void AppearInvite();
    static bool WarningCheck();

    PxSint32 GetPlaying() const { return Playing_; }
    AdvertiseChild* GetPlayingScreen() const { return isPlay_; }
    adLogo* GetLogo() const { return pLogo_; }
    adTitle* GetTitle() const { return pTitle_; }
    adDemoPlay* GetDemoPlay() const { return pDemoPlay_; }
    PxSint32 GetSecret(PxSint32 pid) const { return Secret_[pid]; }
    bool IsInputOn() const { return Input_; }
    bool IsVGAOn() const { return VGA_On_; }

    PxSint32 Region_ = 0;
#if PX_DEBUG
    PxBool D_Tutorial_ = 0;
    PxBool D_PlayDemo_ = 0;
    PxBool D_Ranking_ = 0;
#endif

private:
    adLogo* pLogo_ = nullptr;
    adTitle* pTitle_ = nullptr;
    adDemoMovie* pDemoMovie_ = nullptr;
    adDemoPlay* pDemoPlay_ = nullptr;
    adTutorial* pTutorial_ = nullptr;
    adRanking* pRanking_ = nullptr;
    adWarning* pWarning_ = nullptr;
    adRating* pRating_ = nullptr;
    adBrekker* pBrekker_ = nullptr;
    AdvertiseChild* isPlay_ = nullptr;
    PxSint32 Playing_ = 0;
    zel::Decoder* pZelFadeOut_ = nullptr;
    bool Input_ = false;
    [[maybe_unused]] bool GameOver_ = false;   // never set
    bool VGA_On_ = false;
    PxSint32 CreditMax_ = 0;
    PxSint32 Secret_[2] = {0, 0};
};

extern AdvertiseRoop* g_Advertise;

// The hidden sequence: true a trigger press, false a side-button press.
extern const bool kAdvertiseSecretSequence[ADVERTISE_SECRET_LENGTH];

VlTask* NewADVER();   // creator of main mode 1
void Advertise_SetUp(VlTask* parent);
void Advertise_Remove();
void Advertise_SetPause();
void Advertise_ReleasePause();
void Advertise_ChangePhase(PxSint32 next);

// Where the warning's marker file lies ("/var/tmp/warning"); tests point it
// elsewhere.
const std::string& Advertise_WarningMarker();
void Advertise_SetWarningMarker(const std::string& path);
// The marker's directory from a setting (the program's SHOOTER_MARKER_DIR):
// the marker becomes "<dir>/warning". Null or empty keeps the current one;
// a directory too long for a path is refused with a message (false).
bool Advertise_SetWarningMarkerDir(const char* dir);
