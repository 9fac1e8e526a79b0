// The attract loop over its real neighbours: short layouts in a temporary
// "../fs/zel/", short movies played by the movie manager over the kit
// stand-in, the sound manager, the development credit source (free play) and
// a gun registration the test drives frame by frame.
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "GunMgr.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "KitMediaWriter.h"
#include "MkfsHud.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "Resolution.h"
#include "KitFramework.h"
#include "ZelDesc.h"
#include "harw/PxClock.h"
#include "mode/Advertise.h"
#include "mode/uiObjectmgr.h"
#include "mode/uiObjmgr.h"
#include "movie/SofdecMgr.h"
#include "sofdec/VlSfdServer.h"
#include "sound/SoundRig.h"
#include "zelDecoder.h"
#include "zelApp.h"
#include "zelSystem.h"

#include "movie/MovieNullRender.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The guns: edges the test sets for the next frame only.
struct Guns {
    PxBool start[2] = {}, shot[2] = {}, sw[2] = {};
} s_guns;
const GunMgrFuncs kGuns = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](PxUint8 pid, PxUint8) { return s_guns.shot[pid]; },
    [](PxUint8 pid, PxUint8) { return s_guns.start[pid]; },
    [](PxUint8 pid, PxUint8) { return s_guns.sw[pid]; },
};

std::vector<std::string> s_kitLines;   // what the kit stand-in reported playing

// Frames of each attract layout; the fade-out is shorter than all.
constexpr int kLayoutFrames = 4;
constexpr int kFadeFrames = 3;
constexpr int kMovieFrames = 3;   // at 30 a second: six displayed frames

class AdvertiseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock_ = PxClockSetSource(&clock_);
        rig_.Start();
        root_ = rig_.root_;
        std::filesystem::create_directories(root_ / "bin");
        std::filesystem::current_path(root_ / "bin");   // the layouts are read from "../fs/zel/"
        for (const char* name : {"Advertise_logo_cri.zel", "Advertise_logo_volk.zel", "Advertise_title.zel",
                                 "Advertise_warning.zel", "Advertise_rating.zel"})
            WriteLayout(name, kLayoutFrames);
        WriteLayout("FadeOut.zel", kFadeFrames);
        ASSERT_TRUE(MkfsWriteHudLayouts(root_ / "fs"));   // the heads-up display's, with the ranking table
        for (const char* name : {"mov_adv_010_advertize.sfd", "mov_adv_020_tutoreal.sfd", "mov_adv_030_playdemo.sfd",
                                 "mov_adv_031_playdemo.sfd", "mov_adv_032_playdemo.sfd", "mov_adv_033_playdemo.sfd",
                                 "mov_st4_010_mini11before.sfd"})
            WriteMovie(name);
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_ADX));
        VlSfdSetRender(&render_);
        ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
        SetResolutionType(20);
        zel::system_Init();
        GunMgr_SetFuncs(&kGuns);
        s_guns = Guns{};
        s_kitLines.clear();
        KitSetPlayReport([](void*, const char* line) { s_kitLines.push_back(line); }, nullptr);
        Advertise_SetWarningMarker((root_ / "warning").string());
        uiObjmgr_GameOverOff();
        uiObjmgr_PlayerRankInit();
        uiObjmgr_SetSecretMode(0, PID_Both);
        system_ = std::make_unique<VlTaskSystem>();
        ctrl_ = new CModeCtrl(system_.get(), MainModeInitFuncTbl, -1);
        ModeCtrl = ctrl_;
    }
    void TearDown() override
    {
        system_.reset();
        EXPECT_EQ(g_Advertise, nullptr);
        EXPECT_EQ(pSofdecMgr, nullptr);
        ModeCtrl = nullptr;
        GunMgr_SetFuncs(nullptr);
        KitSetPlayReport(nullptr, nullptr);
        Advertise_SetWarningMarker("/var/tmp/warning");
        zel::system_Uninit();
        g_CPauseMgr.InitLevel();
        VlSfdSystemFinish();
        VlSfdSetRender(nullptr);
        FrameRateMgr_Finish();
        ConfigMgr_Finish();
        rig_.Stop();
        PxClockSetSource(previousClock_);
    }

    void WriteLayout(const std::string& name, int frames)
    {
        std::string d = "size 64 64\n";
        for (int f = 0; f < frames; ++f) d += "frame\n";
        const std::vector<zel::u8> bytes = zelw::zeldesc(d).Bytes();
        std::filesystem::create_directories(root_ / "fs" / "zel");
        std::ofstream(root_ / "fs" / "zel" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteMovie(const std::string& name)
    {
        kitmedia::Movie m;
        m.frameCount = kMovieFrames;
        std::filesystem::create_directories(root_ / "sfd");
        ASSERT_TRUE(kitmedia::WriteFile((root_ / "sfd" / name).string(), kitmedia::BuildMovie(m)));
    }
    void MakeCredit() { new_CreditMgr(ctrl_, CREDIT_SOURCE_DEVELOPMENT); }   // free play
    void StartAttract()
    {
        Advertise_SetUp(ctrl_);
        ASSERT_NE(g_Advertise, nullptr);
    }
    // One displayed frame: the task passes (the controller's mode change
    // left out), the movie server, the file and middleware servers; the
    // gun edges last one frame.
    void Frame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        FrameRateMgr_ExecServer();
        system_->ExecMain();
        zel::system_Update();
        VlSfdSystemServer();
        PxFileServerExecute();
        PxAdxSystemExecute();
        rig_.Frame();
        s_guns = Guns{};
    }
    // The phases entered from now on, frame by frame, until `count` changes
    // have been seen or `limit` frames have passed.
    std::vector<PxSint32> Phases(size_t count, int limit = 600)
    {
        std::vector<PxSint32> seen;
        PxSint32 last = g_Advertise->GetPlaying();
        for (int n = 0; n < limit && seen.size() < count; ++n) {
            Frame();
            if (!g_Advertise) break;
            if (g_Advertise->GetPlaying() != last) seen.push_back(last = g_Advertise->GetPlaying());
        }
        return seen;
    }
    // The movie the kit stand-in last reported playing whose name holds
    // `part`; empty for none.
    static std::string LastMovie(const std::string& part = "")
    {
        for (auto it = s_kitLines.rbegin(); it != s_kitLines.rend(); ++it) {
            if (it->rfind("movie ", 0) != 0) continue;
            const std::string path = it->substr(6, it->find(' ', 6) - 6);
            const std::string name = path.substr(path.find_last_of('/') + 1);
            if (name.find(part) != std::string::npos) return name;
        }
        return "";
    }
    // Plays of a layout of the sample until it reports its end.
    static int PlaysToEnd(const char* name)
    {
        zel::Decoder* layout = zelApp_Load(name);
        int plays = 1;
        while (plays < 1000 && !zelApp_Play(layout, ADVERTISE_ZEL_PRIORITY)) ++plays;
        zelApp_Destroy(layout);
        return plays;
    }
    int FramesUntilPhase(PxSint32 phase, int limit = 600)
    {
        for (int n = 0; n < limit; ++n) {
            if (g_Advertise->GetPlaying() == phase) return n;
            Frame();
        }
        return -1;
    }

    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    SoundRig rig_;
    std::filesystem::path root_;
    MovieNullRender render_;
    std::unique_ptr<VlTaskSystem> system_;
    CModeCtrl* ctrl_ = nullptr;
    PxCaptureOutput out_;
};

TEST_F(AdvertiseTest, FirstStartShowsTheWarningOnceThenCyclesTheRegionZeroScreens)
{
    StartAttract();
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    EXPECT_FALSE(std::filesystem::exists(root_ / "warning"));
    // Warning, logo (maker, then the middleware logo on the first visit),
    // promotional movie, title, tutorial, play demo, ranking. The ranking
    // table, a layout of the heads-up display, runs to its end, and the loop
    // starts again with the logo.
    EXPECT_EQ(Phases(6), (std::vector<PxSint32>{ADV_LOGO, ADV_DEMOMOVIE, ADV_TITLE, ADV_TUTORIAL, ADV_DEMOPLAY,
                                                ADV_RANKING}));
    EXPECT_TRUE(std::filesystem::exists(root_ / "warning"));
    EXPECT_EQ(FramesUntilPhase(ADV_LOGO), PlaysToEnd("Advertise_ranking.zel"));
    Advertise_Remove();
    EXPECT_EQ(g_Advertise, nullptr);

    // Later starts skip the warning while the marker is there.
    StartAttract();
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_LOGO);
}

TEST_F(AdvertiseTest, AMarkerThatCannotBeMadeIsLoggedOnOneLineAndTheLoopGoesOn)
{
    const std::string marker = (root_ / "missing" / "warning").string();
    Advertise_SetWarningMarker(marker);
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    out_.Clear();
    EXPECT_EQ(Phases(1), std::vector<PxSint32>{ADV_LOGO});
    const std::string log = out_.Text();
    const std::string line = "Advertise : cannot create " + marker + "\n";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.compare(at + line.size(), 1, "\n"), 0) << log;
}

// The setting names the marker's directory; a link left in the marker's
// place is not followed, so the warning never creates a file elsewhere.
TEST_F(AdvertiseTest, TheMarkerGoesIntoTheSetDirectoryAndALinkInItsPlaceIsNotFollowed)
{
    const std::filesystem::path dir = root_ / "markers";
    std::filesystem::create_directories(dir);
    struct Case {
        std::string setting;
        bool ok;
        std::string marker;
    };
    const std::string before = Advertise_WarningMarker();
    const Case cases[] = {
        {"", true, before},
        {dir.string() + "//", true, (dir / "warning").string()},
        {"/", true, "/warning"},
        {"/" + std::string(PATH_MAX, 'd'), false, "/warning"},
        {dir.string(), true, (dir / "warning").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.substr(0, 40));
        EXPECT_EQ(Advertise_SetWarningMarkerDir(c.setting.c_str()), c.ok);
        EXPECT_EQ(Advertise_WarningMarker(), c.marker);
    }
    EXPECT_TRUE(Advertise_SetWarningMarkerDir(nullptr));
    EXPECT_EQ(Advertise_WarningMarker(), (dir / "warning").string());

    const std::filesystem::path target = root_ / "elsewhere";
    std::filesystem::create_symlink(target, dir / "warning");
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    EXPECT_EQ(Phases(1), std::vector<PxSint32>{ADV_LOGO});
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_NE(out_.Text().find("Advertise : cannot create " + (dir / "warning").string()), std::string::npos);
}

TEST_F(AdvertiseTest, TheMakerLogoAloneAfterTheFirstVisitAndBothAgainAfterACoin)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_LOGO);
    // Both logos: twice the layout's frames.
    const int plays = PlaysToEnd("Advertise_logo_volk.zel");
    EXPECT_GE(plays, kLayoutFrames);
    EXPECT_EQ(FramesUntilPhase(ADV_DEMOMOVIE), 2 * plays);
    EXPECT_FALSE(g_Advertise->GetLogo()->IsCRILogoOn());
    g_Advertise->ChangeNext(ADV_LOGO);
    EXPECT_EQ(FramesUntilPhase(ADV_DEMOMOVIE), plays);
    MakeCredit();
    g_Advertise->ChangeNext(ADV_LOGO);
    pCreditMgr->m_CoinCreditUpdateFlag = 1;
    Frame();
    pCreditMgr->m_CoinCreditUpdateFlag = 0;
    EXPECT_TRUE(g_Advertise->GetLogo()->IsCRILogoOn());
}

TEST_F(AdvertiseTest, TheMoviesPlayInSlotZeroAndThePlayDemosRotate)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    g_Advertise->ChangeNext(ADV_DEMOMOVIE);
    // The movie shows its frames, then the title follows.
    bool played = false;
    for (int n = 0; n < 200 && g_Advertise->GetPlaying() == ADV_DEMOMOVIE; ++n) {
        Frame();
        played = played || SofdecMgr_GetFrame(0) >= 0;
    }
    EXPECT_TRUE(played);
    EXPECT_EQ(LastMovie(), "mov_adv_010_advertize.sfd");
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_TITLE);

    std::vector<std::string> names;
    for (int visit = 0; visit < 5; ++visit) {
        g_Advertise->ChangeNext(ADV_DEMOPLAY);
        EXPECT_GT(FramesUntilPhase(ADV_RANKING), 0);
        names.push_back(LastMovie());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mov_adv_030_playdemo.sfd", "mov_adv_031_playdemo.sfd",
                                               "mov_adv_032_playdemo.sfd", "mov_adv_033_playdemo.sfd",
                                               "mov_adv_030_playdemo.sfd"}));

    // The actor video is reached only from outside, and leads to the title.
    Advertise_ChangePhase(ADV_BREKKER);
    EXPECT_GT(FramesUntilPhase(ADV_TITLE), 0);
    EXPECT_EQ(LastMovie(), "mov_st4_010_mini11before.sfd");
}

TEST_F(AdvertiseTest, RegionTwoWithoutGunVibratorsPlaysTheOtherTutorialChosenAtEachEntry)
{
    std::ofstream(root_ / "warning").put('\n');
    WriteMovie("mov_adv_020_tutoreal_exphod.sfd");
    StartAttract();
    ARCADE_CONTEXT* board = JvsMgr_GetArcadeContext(PX_TRUE);
    const PxUint8 dip = board->m_DipswData;
    const struct {
        PxSint32 region;
        PxUint8 dip;
        const char* movie;
    } cases[] = {
        {2, 0x00, "mov_adv_020_tutoreal_exphod.sfd"},
        {2, 0x04, "mov_adv_020_tutoreal.sfd"},   // vibrators on
        {0, 0x00, "mov_adv_020_tutoreal.sfd"},
        {1, 0x00, "mov_adv_020_tutoreal.sfd"},
        {2, 0xFB, "mov_adv_020_tutoreal_exphod.sfd"},   // every switch but the vibrators'
    };
    for (const auto& c : cases) {
        g_Advertise->Region_ = c.region;
        board->m_DipswData = c.dip;
        g_Advertise->ChangeNext(ADV_TUTORIAL);
        EXPECT_GT(FramesUntilPhase(ADV_DEMOPLAY), 0) << c.region << " " << int(c.dip);
        EXPECT_EQ(LastMovie("tutoreal"), c.movie) << c.region << " " << int(c.dip);
    }
    board->m_DipswData = dip;
}

TEST_F(AdvertiseTest, RegionOneGoesFromTheTitleToTheRatingAndTheRatingToTheRankingAfterAGameOver)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    g_Advertise->Region_ = 1;
    g_Advertise->ChangeNext(ADV_TITLE);
    EXPECT_EQ(Phases(2), (std::vector<PxSint32>{ADV_RATING, ADV_TUTORIAL}));
    uiObjmgr_GameOverOn();
    g_Advertise->ChangeNext(ADV_RATING);
    EXPECT_EQ(Phases(1), std::vector<PxSint32>{ADV_RANKING});
    uiObjmgr_GameOverOff();
}

TEST_F(AdvertiseTest, AGameOverOpensWithTheRanking)
{
    std::ofstream(root_ / "warning").put('\n');
    uiObjmgr_GameOverOn();
    StartAttract();
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_RANKING);
    uiObjmgr_GameOverOff();
}

TEST_F(AdvertiseTest, TheRankingAfterAGameOverMarksTheNewRowsThenClearsTheRecords)
{
    std::ofstream(root_ / "warning").put('\n');
    uiObjmgr_GameOverOn();
    uiObjmgr_SetPlayerRank(0, 2);
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_RANKING);
    // The display runs in the attract mode with the centred invitation alone.
    ASSERT_NE(g_uimgr, nullptr);
    EXPECT_EQ(g_uimgr->GetHalf(0), g_uimgr->GetInvite());
    EXPECT_EQ(g_uimgr->GetHalf(1), nullptr);
    EXPECT_EQ(FramesUntilPhase(ADV_LOGO), PlaysToEnd("Advertise_ranking.zel"));
    EXPECT_FALSE(uiObjmgr_GetGameOver());
    EXPECT_EQ(uiObjmgr_GetPlayerRank(0), -1);
}

// Release: a layout missing from the tree leaves its screen in its phase
// until a coin or a start press leads away from it (the debug configuration
// stops at the load). The warning, which nothing may interrupt, passes at
// once and makes no marker; the title without its layout still starts games.
#if !PX_DEBUG
TEST_F(AdvertiseTest, AScreenWithoutItsLayoutWaitsForACoinOrAStart)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    for (const char* name : {"Advertise_ranking.zel", "Advertise_rating.zel", "Advertise_logo_volk.zel"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(root_ / "fs" / "zel" / name);
        StartAttract();
        const PxSint32 phase = std::string(name) == "Advertise_ranking.zel"  ? ADV_RANKING
                               : std::string(name) == "Advertise_rating.zel" ? ADV_RATING
                                                                             : ADV_LOGO;
        g_Advertise->ChangeNext(phase);
        EXPECT_EQ(FramesUntilPhase(phase == ADV_LOGO ? ADV_DEMOMOVIE : ADV_LOGO, 50), -1);
        EXPECT_EQ(g_Advertise->GetPlaying(), phase);
        pCreditMgr->m_CoinCreditUpdateFlag = 1;
        Frame();
        pCreditMgr->m_CoinCreditUpdateFlag = 0;
        EXPECT_EQ(FramesUntilPhase(ADV_TITLE), PlaysToEnd("FadeOut.zel") - 1);
        Advertise_Remove();
    }
}

TEST_F(AdvertiseTest, AWarningWithoutItsLayoutPassesAtOnceAndLeavesNoMarker)
{
    std::filesystem::remove(root_ / "fs" / "zel" / "Advertise_warning.zel");
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    EXPECT_EQ(FramesUntilPhase(ADV_LOGO, 5), 1);
    EXPECT_FALSE(std::filesystem::exists(root_ / "warning"));
}

TEST_F(AdvertiseTest, ATitleWithoutItsLayoutStaysAndStartsAGame)
{
    std::ofstream(root_ / "warning").put('\n');
    std::filesystem::remove(root_ / "fs" / "zel" / "Advertise_title.zel");
    MakeCredit();
    StartAttract();
    g_Advertise->ChangeNext(ADV_TITLE);
    EXPECT_EQ(FramesUntilPhase(ADV_TUTORIAL, 50), -1);
    EXPECT_FALSE(ctrl_->GetNextModeReq());
    s_guns.start[0] = 1;
    Frame();
    EXPECT_TRUE(ctrl_->GetNextModeReq());
}
#endif

TEST_F(AdvertiseTest, TheTitleMusicPlaysWhileTheTitleRunsAndStopsWhenItsLayoutEnds)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    g_Advertise->ChangeNext(ADV_TITLE);
    const sndHandle music = g_Advertise->GetTitle()->GetSound();
    EXPECT_NE(music.value, -1);
    EXPECT_EQ(FramesUntilPhase(ADV_TUTORIAL), PlaysToEnd("Advertise_title.zel"));
    EXPECT_EQ(g_Advertise->GetTitle()->GetSound().value, -1);
}

TEST_F(AdvertiseTest, AStartPressWithAStartRightRequestsTheGameMode)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_LOGO);
    uiObjmgr_SetPlayerRank(0, 3);
    s_guns.start[0] = s_guns.start[1] = 1;
    Frame();
    // Both players got their start right; the ranking marks were cleared and
    // the fade-out began.
    EXPECT_TRUE(ctrl_->GetNextModeReq());
    EXPECT_TRUE(pCreditMgr->m_StartFlag[0]);
    EXPECT_TRUE(pCreditMgr->m_StartFlag[1]);
    EXPECT_EQ(uiObjmgr_GetPlayerRank(0), -1);
    EXPECT_TRUE(g_Advertise->IsInputOn());
}

TEST_F(AdvertiseTest, AStartPressWithoutAStartRightPlaysTheFadeOutThenTheTitleWithItsInput)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    pCreditMgr->m_StartFlag[0] = 1;   // already started: no start right
    StartAttract();
    g_Advertise->ChangeNext(ADV_DEMOMOVIE);
    s_guns.start[0] = 1;
    Frame();
    EXPECT_TRUE(g_Advertise->IsInputOn());
    EXPECT_FALSE(ctrl_->GetNextModeReq());
    // The fade-out plays over the running movie, then the title.
    EXPECT_EQ(FramesUntilPhase(ADV_TITLE), PlaysToEnd("FadeOut.zel") - 1);
    EXPECT_FALSE(g_Advertise->IsInputOn());
    ASSERT_NE(g_Advertise->GetTitle()->GetLayout(), nullptr);
    EXPECT_EQ(g_Advertise->GetTitle()->GetLayout()->GetVariable("input_").ToIntegerValue(), 1);
}

TEST_F(AdvertiseTest, ACoinDuringAMovieFadesOutToTheTitleAndBringsTheMediaKitLogoBack)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    StartAttract();
    EXPECT_EQ(FramesUntilPhase(ADV_DEMOMOVIE), 2 * PlaysToEnd("Advertise_logo_volk.zel"));
    ASSERT_FALSE(g_Advertise->GetLogo()->IsCRILogoOn());
    pCreditMgr->m_CoinCreditUpdateFlag = 1;
    Frame();
    pCreditMgr->m_CoinCreditUpdateFlag = 0;
    EXPECT_TRUE(g_Advertise->IsInputOn());
    EXPECT_TRUE(g_Advertise->GetLogo()->IsCRILogoOn());
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_DEMOMOVIE);   // the movie goes on under the fade-out
    EXPECT_EQ(FramesUntilPhase(ADV_TITLE), PlaysToEnd("FadeOut.zel") - 1);
    EXPECT_EQ(g_Advertise->GetTitle()->GetLayout()->GetVariable("input_").ToIntegerValue(), 1);
}

TEST_F(AdvertiseTest, StartPressesOnTheWarningOrWithoutCreditAreIgnored)
{
    StartAttract();   // no credit manager: no credit
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    s_guns.start[0] = 1;
    Frame();
    EXPECT_FALSE(g_Advertise->IsInputOn());
    g_Advertise->ChangeNext(ADV_DEMOMOVIE);
    s_guns.start[0] = 1;
    Frame();
    EXPECT_FALSE(g_Advertise->IsInputOn());
    Advertise_Remove();

    MakeCredit();
    StartAttract();
    ASSERT_EQ(g_Advertise->GetPlaying(), ADV_WARNING);
    s_guns.start[0] = 1;
    Frame();
    EXPECT_FALSE(g_Advertise->IsInputOn());
    EXPECT_FALSE(ctrl_->GetNextModeReq());
}

TEST_F(AdvertiseTest, TheHiddenSequenceSwitchesTheScoreDisplayOnForBothPlayers)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    StartAttract();
    auto press = [&](PxSint32 pid, bool trigger) {
        if (trigger) {
            s_guns.shot[pid] = 1;
        } else {
            s_guns.sw[pid] = 1;
        }
        Frame();
    };
    // A wrong press restarts the count.
    press(1, kAdvertiseSecretSequence[0]);
    press(1, kAdvertiseSecretSequence[1]);
    EXPECT_EQ(g_Advertise->GetSecret(1), 2);
    press(1, !kAdvertiseSecretSequence[2]);
    EXPECT_EQ(g_Advertise->GetSecret(1), 0);
    // Trigger and side button in one frame count as the trigger.
    s_guns.shot[1] = s_guns.sw[1] = 1;
    Frame();
    EXPECT_EQ(g_Advertise->GetSecret(1), kAdvertiseSecretSequence[0] ? 1 : 0);
    if (!kAdvertiseSecretSequence[0]) press(1, false);
    for (int i = 1; i < ADVERTISE_SECRET_LENGTH; ++i) press(1, kAdvertiseSecretSequence[i]);
    EXPECT_TRUE(uiObjmgr_GetSecretMode(0));
    EXPECT_TRUE(uiObjmgr_GetSecretMode(1));
    // One log line, not followed by an empty one.
    const std::string log = out_.Text();
    const size_t at = log.find("Secret Mode On!\n");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.compare(at + 16, 1, "\n"), 0) << log;
    // Nothing more is counted while player 0's secret mode is on.
    press(0, kAdvertiseSecretSequence[0]);
    EXPECT_EQ(g_Advertise->GetSecret(0), 0);
}

// The frame that completes player 0's sequence still counts player 1's press.
TEST_F(AdvertiseTest, ThePressThatCompletesTheSequenceLeavesTheOtherPlayersPressCounted)
{
    std::ofstream(root_ / "warning").put('\n');
    MakeCredit();
    StartAttract();
    auto set = [](PxSint32 pid, bool trigger) { (trigger ? s_guns.shot : s_guns.sw)[pid] = 1; };
    for (int i = 0; i < ADVERTISE_SECRET_LENGTH - 1; ++i) {
        set(0, kAdvertiseSecretSequence[i]);
        Frame();
    }
    ASSERT_EQ(g_Advertise->GetSecret(0), ADVERTISE_SECRET_LENGTH - 1);
    set(0, kAdvertiseSecretSequence[ADVERTISE_SECRET_LENGTH - 1]);
    set(1, kAdvertiseSecretSequence[0]);
    Frame();
    EXPECT_TRUE(uiObjmgr_GetSecretMode(0));
    EXPECT_EQ(g_Advertise->GetSecret(0), ADVERTISE_SECRET_LENGTH - 1) << "the count is not cleared";
    EXPECT_EQ(g_Advertise->GetSecret(1), 1);
}

// Only the 4:3 class counts as VGA: 1280x1024 is near 4:3 but of its own class.
TEST_F(AdvertiseTest, TheVgaFlagFollowsTheScreenRatioClass)
{
    std::ofstream(root_ / "warning").put('\n');
    struct Case {
        PxUint32 w, h;
        bool vga;
    };
    for (const Case& c : {Case{640, 480, true}, Case{1024, 768, true}, Case{1280, 1024, false},
                          Case{1360, 768, false}}) {
        SCOPED_TRACE(c.w);
        ConfigMgr_Finish();
        ConfigMgr_Init(c.w, c.h);
        StartAttract();
        EXPECT_EQ(g_Advertise->IsVGAOn(), c.vga);
        Advertise_Remove();
    }
}

TEST_F(AdvertiseTest, APausedScreenStaysInItsPhase)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    Advertise_SetPause();
    for (int n = 0; n < 3 * kLayoutFrames; ++n) Frame();
    EXPECT_EQ(g_Advertise->GetPlaying(), ADV_LOGO);
    Advertise_ReleasePause();
    EXPECT_EQ(FramesUntilPhase(ADV_DEMOMOVIE), 2 * PlaysToEnd("Advertise_logo_volk.zel"));
}

#if PX_DEBUG
TEST_F(AdvertiseTest, APhaseOutsideTheLoopStops)
{
    std::ofstream(root_ / "warning").put('\n');
    StartAttract();
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();   // the stop's message to standard error
            dup2(2, 1);
            g_Advertise->ChangeNext(ADVERTISE_MAX);
        },
        "next < ADVERTISE_MAX");
}
#endif

}  // namespace
