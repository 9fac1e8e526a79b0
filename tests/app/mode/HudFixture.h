// The heads-up display over its real neighbours: the sample tree's HUD
// layouts in a temporary "../fs/zel/", the UI player with the game's devices,
// the sound manager, the game's input device, the configuration manager (on the simulated cabinet when
// a test boots it), a task system, and stand-ins for the player manager, the
// game manager and the effect factory that the test drives.
#pragma once
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "JvsMgr.h"
#include "KalvretPlayerMgr.h"
#include "MkfsHud.h"
#include "PauseMgr.h"
#include "PlayerEffect.h"
#include "PxFileServer.h"
#include "Resolution.h"
#include "TextMgr.h"
#include "WnZelDevice.h"
#include "mode/uiObjectmgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "sound/SoundRig.h"
#include "task/VlTask.h"
#include "zelApp.h"
#include "zelDecoder.h"
#include "zelSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

// What the stand-in player manager answers; reset by every test.
struct HudPlayers {
    PxSint32 now = -1, nowWithContinue = -1, until = -1;
    bool gameContinue = false, hold = false;
    bool waitContinue[2] = {false, false};
    PxSint32 combo[2] = {0, 0}, realCombo[2] = {0, 0};
    PxSint32 param[2][16] = {};
    PxSint32 totalScore[2] = {0, 0}, torvo[2] = {0, 0};
    PxSint32 stageGrade[2] = {0, 0};   // every stage grade
    PxSint32 shots[2] = {0, 0}, hits[2] = {0, 0};
    PxSint32 events = 0, clearEvents[2] = {0, 0};
    PxFloat32 aimX[2] = {0.5f, 0.5f}, aimY[2] = {0.5f, 0.5f};
    bool inScreen[2] = {true, true};
    std::vector<std::string> calls;   // "endContinue:1", "bonus:0:2"
};
inline HudPlayers g_players;

struct HudGame {
    std::vector<PxSint32> messages;
    PxSint32 stage = 1;
    PxSint32 continueTimer = 0;   // as the game manager gives it: hundredths of a 90-frame count
    const char* olvName = "";
};
inline HudGame g_game;

struct HudEffect {
    std::string name;
    PxFloat32 x, y;
};
inline std::vector<HudEffect> g_effects;

// The guns: held and pressed inputs the test sets.
struct HudGuns {
    bool shot[2] = {}, shotPress[2] = {}, start[2] = {}, sw[2] = {}, reload[2] = {}, swing[2] = {};
};
inline HudGuns g_guns;

inline PxSint32 Both(const PxSint32 (&v)[2], PxSint32 p) { return p == 0 || p == 1 ? v[p] : 0; }

inline KalvretPlayerMgrFuncs HudPlayerFuncs()
{
    KalvretPlayerMgrFuncs f{nullptr, nullptr, nullptr, nullptr, nullptr};
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) -> PxBool { return g_players.now == 2 || g_players.now == pid; };
    f.isHoldMode = []() -> PxBool { return g_players.hold; };
    f.getNowPlayer = [](PxBool cont) { return cont ? g_players.nowWithContinue : g_players.now; };
    f.getUntilPlayer = [] { return g_players.until; };
    f.checkGameContinue = []() -> PxBool { return g_players.gameContinue; };
    f.endContinue = [](PxSint32 pid) { g_players.calls.push_back("endContinue:" + std::to_string(pid)); };
    f.isWaitContinue = [](PxSint32 pid) -> PxBool { return pid >= 0 && pid < 2 && g_players.waitContinue[pid]; };
    f.getFineShotCombo = [](PxSint32 pid, bool real) { return real ? Both(g_players.realCombo, pid) : Both(g_players.combo, pid); };
    f.getPlayerParam = [](PxSint32 pid, PxSint32 kind, PxSint32) {
        return pid >= 0 && pid < 2 && kind >= 0 && kind < 16 ? g_players.param[pid][kind] : 0;
    };
    f.getPlayerShot2DPosition = [](PxSint32 pid, PxFloat32* x, PxFloat32* y, PxBool* shot, PxBool* in) {
        if (x) *x = g_players.aimX[pid];
        if (y) *y = g_players.aimY[pid];
        if (shot) *shot = 0;
        if (in) *in = g_players.inScreen[pid];
    };
    f.getStageCount = [](PxSint32 what, PxSint32 pid, PxSint32) {
        switch (what) {
        case PLMGR_COUNT_SHOT: return Both(g_players.shots, pid);
        case PLMGR_COUNT_HIT: return Both(g_players.hits, pid);
        case PLMGR_COUNT_CLEAR_EVENT: return Both(g_players.clearEvents, pid);
        default: return what >= PLMGR_GRADE_SCORE && what <= PLMGR_GRADE_HOLLIN ? Both(g_players.stageGrade, pid) : 0;
        }
    };
    f.getTotalCount = [](PxSint32 what, PxSint32 pid) {
        switch (what) {
        case PLMGR_COUNT_SHOT: return Both(g_players.shots, pid);
        case PLMGR_COUNT_HIT: return Both(g_players.hits, pid);
        case PLMGR_COUNT_CLEAR_EVENT: return Both(g_players.clearEvents, pid);
        case PLMGR_COUNT_SCORE: return Both(g_players.totalScore, pid);
        case PLMGR_TOTAL_TORVO_RATE: return Both(g_players.torvo, pid);
        default: return 0;
        }
    };
    f.getEventCount = [](PxSint32) { return g_players.events; };
    f.getTotalEventCount = [] { return g_players.events; };
    f.addLife = [](PxSint32 pid, PxSint32 life, PxBool bonus) {
        g_players.calls.push_back(std::string(bonus ? "bonus:" : "life:") + std::to_string(pid) + ":" + std::to_string(life));
    };
    return f;
}

class HudTest : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        rig_.Start();
        root_ = rig_.root_;
        std::filesystem::create_directories(root_ / "bin");
        std::filesystem::current_path(root_ / "bin");   // the layouts are read from "../fs/zel/"
        ASSERT_TRUE(MkfsWriteHudLayouts(root_ / "fs"));
        FrameRateMgr_InitVideoRate();
        SetResolutionType(20);
        g_players = HudPlayers{};
        g_game = HudGame{};
        g_effects.clear();
        g_guns = HudGuns{};
        players_ = HudPlayerFuncs();
        KalvretSetPlayerMgrFuncs(&players_);
        GmMgr_SetFuncs(&kGame);
        PlayerEffect_SetFuncs(&kEffects);
        GunMgr_SetFuncs(&kGuns);
        // The player's own renderer: no scene system is needed for the
        // layouts' textures (the GL tests draw through the game's renderer).
        zel::system_Init();
        zel::system_SetInputDevice(GetZelCustomInput());
        zel::system_SetExportNameFunc(MakeExportNameOnlyName);
        SetZelMasterFunctions();
        tasks_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(tasks_.get());
        uiObjmgr_GameOverOff();
        uiObjmgr_PlayerRankInit();
        uiObjmgr_SetSecretMode(0, PID_Both);
    }
    void TearDown() override
    {
        tasks_.reset();   // the display goes with its parent
        EXPECT_EQ(g_uimgr, nullptr);
        zel::system_Uninit();
        g_CPauseMgr.InitLevel();
        KalvretSetPlayerMgrFuncs(nullptr);
        GmMgr_SetFuncs(nullptr);
        PlayerEffect_SetFuncs(nullptr);
        GunMgr_SetFuncs(nullptr);
        FrameRateMgr_Finish();
        ConfigMgr_Finish();
        JvsMgr_SetAppHooks(nullptr);
        rig_.Stop();
        ArcadeServerFixture::TearDown();
    }

    // The configuration manager: on the simulated cabinet (its SRAM keeps
    // the ranking), or without one for the wide (1360 x 768) or 4:3 class.
    void StartCabinet()
    {
        static const JvsMgrAppHooks kIoBoard = {
            [] { return PxUint32(1); }, [](unsigned) {}, [] { return PxUint32(1); }, [] { return PxUint32(0); }};
        JvsMgr_SetAppHooks(&kIoBoard);   // an I/O board: the records are written
        Boot(1);
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
    }
    void RestartCabinet()
    {
        ConfigMgr_Finish();
        Stop();
        StartCabinet();
    }
    void StartConfig(PxUint32 w = 1360, PxUint32 h = 768)
    {
        ConfigMgr_Init(w, h);
        ConfigMgr_DeviceStart();
    }
    // The mode that `make` builds under parent_ prints as a play does: in the
    // caption font of the sprite space, sorted near, at 640x480 and 1360x768.
    // Without a font the text manager prints nothing at all.
    void ExpectCaptionFont(const std::function<void(VlTask*)>& make)
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, SHOOTER_SAMPLE_FS, PXFS_TYPE_STDIO));   // the fonts
        const struct {
            PxUint32 w, h;
            const char* font;
        } cases[] = {{640, 480, "caption_vga"}, {1360, 768, "caption"}};
        for (const auto& c : cases) {
            StartConfig(c.w, c.h);
            textmgr_Create(parent_);
            ASSERT_NE(pTextMgr, nullptr);
            fontTable expected;
            ASSERT_TRUE(expected.LoadData(c.font));
            make(parent_);
            const fontTable* font = pTextMgr->GetFontTable();
            ASSERT_NE(font, nullptr) << c.font;
            EXPECT_EQ(font->GetCharCount(), expected.GetCharCount()) << c.font;
            EXPECT_EQ(font->GetAverageSize().cx, expected.GetAverageSize().cx) << c.font;
            EXPECT_EQ(font->GetAverageSize().cy, expected.GetAverageSize().cy) << c.font;
            EXPECT_EQ(pTextMgr->GetSortGroup(), TEXTMGR_SORT_NEAR) << c.font;
            parent_->KillChild();
            tasks_->ExecCleanUp();
            EXPECT_EQ(pTextMgr, nullptr);
            ConfigMgr_Finish();
        }
        PxFileServerUnassign("fsys+");
        std::filesystem::current_path(previous);
    }
    void MakeHud()
    {
        uiObjmgr_Setup(parent_);
        ASSERT_NE(g_uimgr, nullptr);
    }
    // One frame of the task passes and the UI player's frame end.
    void Frame()
    {
        tasks_->ExecMain();
        zel::system_Update();
        rig_.Frame();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Plays of a sample layout, on its own decoder, until it reports its end.
    static int PlaysToEnd(const char* name)
    {
        zel::Decoder* layout = zelApp_Load(name);
        int plays = 1;
        while (plays < 5000 && !zelApp_Play(layout, 65505)) ++plays;
        zelApp_Destroy(layout);
        return plays;
    }
    static float X(zel::Decoder* zel) { return zel ? zel->GetX() : -99999.0f; }
    static PxSint32 Var(zel::Decoder* zel, const char* name)
    {
        return zel ? zel->GetVariable(name).ToIntegerValue() : -99999;
    }

    static constexpr GmMgrFuncs kGame = {
        [] { return g_game.stage; },
        []() -> PxBool { return 0; },
        [](PxSint32 message) -> PxBool {
            g_game.messages.push_back(message);
            return 1;
        },
        nullptr,
        nullptr,
        nullptr,
        [] { return g_game.continueTimer; },
        [] { return g_game.olvName; },
    };
    static constexpr PlayerEffectFuncs kEffects = {
        nullptr,
        [](const char* name, PxFloat32 x, PxFloat32 y) { g_effects.push_back({name, x, y}); },
        nullptr,
        nullptr,
        nullptr,
    };
    static constexpr GunMgrFuncs kGuns = {
        nullptr,
        [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.shot[pid]; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.reload[pid]; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.sw[pid]; },
        nullptr,
        [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.shotPress[pid]; },
        [](PxUint8 pid, PxUint8) -> PxBool { return g_guns.start[pid]; },
        nullptr,
    };

    SoundRig rig_;
    std::filesystem::path root_;
    KalvretPlayerMgrFuncs players_{nullptr, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<VlTaskSystem> tasks_;
    VlTask* parent_ = nullptr;
};
