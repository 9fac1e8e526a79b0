// The players' test rig: the simulated cabinet with both JVS guns through the
// gun manager, the credit manager in free play, the mode controller in the
// game mode, the camera slots (slot 5 looks down -z from the origin), the
// collision server and gun-collision manager with one character standing 50
// units in front of the camera, the player-damage table, a game manager
// stand-in, and the player manager under a game task that plays the game
// manager's part of the frame: the character reads its hit state (and scores
// through the facade), then the per-frame resets. Configuration files are
// written by the writer of the sample tree into a temporary folder.
#pragma once
#include "ArcadeFixture.h"
#include "CamMgr.h"
#include "CcdbWriter.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "GunMgr.h"
#include "JvsMgr.h"
#include "KalvretPlayerMgr.h"
#include "ModeCtrl.h"
#include "PlCfgWriter.h"
#include "PlayerCamera.h"
#include "PlayerEffect.h"
#include "PxTimer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "collision/CollisionMeshSupport.h"
#include "collision/collision_chara.h"
#include "collision/gun_collision.h"
#include "mode/CGunMgr.h"
#include "mode/damageconfig.h"
#include "mode/playermgr.h"
#include "sound/SoundRig.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace player_rig {

// What the stand-ins saw.
struct Seen {
    std::vector<PxSint32> gmMessages;
    // "hit NAME", "2d NAME", "screen NAME pid", "3d NAME", "kept NAME pid", "destroy"
    std::vector<std::string> effects;
    std::vector<std::pair<PxFloat32, PxFloat32>> places2d;   // where each "2d" effect was put
    std::vector<std::string> shakes;
    PxSint32 stage = 0;
    PxBool canStart = 1;
    PxBool lastBoss = 0;
    PxSint32 camCtrlMode = 0;
    PxBool interp = 0;
};
inline Seen g_seen;

inline const GmMgrFuncs kGame = {
    [] { return g_seen.stage; },
    [] { return g_seen.canStart; },
    [](PxSint32 message) {
        g_seen.gmMessages.push_back(message);
        return PxBool(1);
    },
    [] { return g_seen.lastBoss; },
    [] { return PxSint32(4); },
    [] { return PxSint32(11); },
};

inline int s_effectHandle;
inline const PlayerEffectFuncs kEffects = {
    [](const char* name, const PxVector&, const PxVector&) { g_seen.effects.push_back(std::string("hit ") + name); },
    [](const char* name, PxFloat32 x, PxFloat32 y) {
        g_seen.effects.push_back(std::string("2d ") + name);
        g_seen.places2d.emplace_back(x, y);
    },
    [](const char* name, PxSint32 pid) {
        g_seen.effects.push_back(std::string("screen ") + name + " " + std::to_string(pid));
    },
    [](const char* name, const PxMatrix&) { g_seen.effects.push_back(std::string("3d ") + name); },
    [](PlayerEffectHandle) { g_seen.effects.push_back("destroy"); },
    [](const char* name, PxSint32 pid) -> PlayerEffectHandle {
        g_seen.effects.push_back(std::string("kept ") + name + " " + std::to_string(pid));
        return &s_effectHandle;
    },
};

inline const PlayerCameraFuncs kCamera = {
    [](PxVector* p) {
        *p = PxVector(0, 0, 0);
        return PxBool(1);
    },
    [](PxVector* t) {
        *t = PxVector(0, 0, -100);
        return PxBool(1);
    },
    [](PxMatrix* m) {
        PxMatrixUnit(*m);
        return PxBool(1);
    },
    [] { return g_seen.camCtrlMode; },
    [] { return g_seen.interp; },
    [](PxFloat32) { return PxBool(1); },
    [](PxVector* v, PxFloat32 frame, PxAngle rot, PxSint32 type, PxFloat32) {
        g_seen.shakes.push_back(std::to_string(int(v->y)) + " " + std::to_string(int(frame)) + " " +
                                std::to_string(int(rot)) + " " + std::to_string(type));
        return PxBool(1);
    },
    nullptr,
};

inline const JvsMgrAppHooks kJvsHooks = {
    [] { return PxUint32(1); },
    [](unsigned) {},
    [] { return PxUint32(1); },
    [] { return PxUint32(0); },
};

// 640 x 480: raw 2000 is the centre on both axes, 3200 is off the screen.
constexpr GunAdjustValueType kCalibration = {{{1000, 1000}, {2000, 2000}, {3000, 3000}}};
constexpr PxUint8 kStart = 0x80, kTrigger = 0x02, kSide = 0x80;   // byte 0, byte 0, byte 1

constexpr const char* kDamageFile =
    "[M01_GUN]\ndamage = 1\neff = EF_2D_DMG_GUN\nshake = 0\n\n"
    "[M04_BOMB]\ndamage = 2\neff = EF_2D_DMG_BOMB\nvoice = 1\nshake = 1\n\n"
    "[GRAZE]\ndamage = 0.9\n";

// The game manager's part of the frame: the character reads the hit state
// of the last frame's shots and scores 100 a hit, then the resets.
class GameTask : public VlTask {
public:
    explicit GameTask(VlTask* parent) : VlTask(parent) {}
    void Main() override
    {
        if (target && target->isHit()) {
            const PxSint32 pid = target->getAttacker();
            ++hitsRead;
            PlMgr_onHitShot(pid, HITSHOT_NORMAL);
            PlMgr_addScore(pid, 100);
        }
        GunCollisionManager::instance()->resetState();
        CollisionServer::instance()->ClearHitState();
        CollisionServer::instance()->Update();
    }
    HitState* target = nullptr;
    int hitsRead = 0;
};

class PlayerRig : public ArcadeServerFixture {
protected:
    void SetUp() override
    {
        ArcadeServerFixture::SetUp();
        g_seen = Seen{};
        PxTimerInitialize(nullptr);
        JvsMgr_SetAppHooks(&kJvsHooks);
        JvsMgr_Init();
        Boot(1);
        Settle();
        ASSERT_TRUE(m_dv.Ok());
        m_sound.Start();
        QmkInitQuillmarkSystem(m_qmk.data(), QmUint32(m_qmk.size()));
        ResolutionReset();
        SetResolutionType(1);
        ConfigMgr_Init(640, 480);
        ConfigMgr_DeviceStart();
        Settle();
        *ConfigMgr_GetGunAdjust(0) = kCalibration;
        *ConfigMgr_GetGunAdjust(1) = kCalibration;
        FrameRateMgr_InitVideoRate();
        FrameRateMgr_SetMaxSkipFrames(0);   // no catching up: every update is one frame
        FrameRateMgr_ExecServer();
        ASSERT_EQ(FrameRateMgr_GetDiffByVcntPerSkips(), 1.0f);   // one frame a pass: the timers count passes
        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(5);
        ASSERT_NE(cam, nullptr);
        cam->SetPosition(0, 0, 0);
        cam->SetTarget(0, 0, -100);
        cam->SetUpVector(0, 1, 0);

        char tmpl[] = "/tmp/playerrigXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        std::ofstream(m_dir + "/test.ipd") << kDamageFile;
        DamageConfig::create()->loadAll((m_dir + "/").c_str());
        GmMgr_SetFuncs(&kGame);
        PlayerEffect_SetFuncs(&kEffects);
        PlayerCamera_SetFuncs(&kCamera);

        CollisionServer::create();
        GunCollisionManager::create()->init();
        const std::string soldier = CcdbWrite({Sphere(0, 5.0f)});
        m_soldierBytes = PxUint32(soldier.size());
        m_soldierData = Words(soldier);
        m_soldierMesh.MoveTo(0, 0, -50);
        m_soldierMesh.nodes.assign(1, PX_UNIT_MATRIX);

        m_system = std::make_unique<VlTaskSystem>();
        ModeCtrl_SetCreator(MAINMODE_GAME, nullptr);
        new CModeCtrl(m_system.get(), MainModeInitFuncTbl, MAINMODE_GAME);
        m_root = new VlTask(m_system.get());
        new_GunMgr(m_root);
        new_CreditMgr(m_root, CREDIT_SOURCE_DEVELOPMENT);
#if PX_DEBUG
        g_1p_control_type = g_2p_control_type = CGunMgr::KIND_JVS;
#endif
        m_game = new GameTask(m_root);
        m_game->target = GunCollisionManager::instance()->add(
            new CCharaCollision(m_soldierData.data(), m_soldierBytes), m_soldierMesh.AsMesh(), 0);
        CollisionServer::instance()->Update();
        Aim(0, 2000, 2000);
        Aim(1, 2000, 2000);
    }
    void TearDown() override
    {
        m_system.reset();
        EXPECT_EQ(pPlayerMgr, nullptr);
        GunCollisionManager::instance()->release();
        GunCollisionManager::destroy();
        CollisionServer::instance()->Uninit();
        CollisionServer::destroy();
        DamageConfig::destroy();
        GmMgr_SetFuncs(nullptr);
        PlayerEffect_SetFuncs(nullptr);
        PlayerCamera_SetFuncs(nullptr);
        CamMgrExit();
        FrameRateMgr_Finish();
        QmkExitQuillmarkSystem();
        ResolutionReset();
        ConfigMgr_Finish();
        delete pJvsMgr;
        pJvsMgr = nullptr;
        JvsMgr_SetAppHooks(nullptr);
        std::filesystem::remove_all(m_dir);
        m_sound.Stop();
        ArcadeServerFixture::TearDown();
    }

    // The sample files with the sections changed by the caller, then the
    // manager under the game task.
    void MakeManager(const std::vector<PlCfgSection>& playerChanges = {})
    {
        std::vector<PlCfgSection> player = PlCfgSamplePlayer();
        for (const PlCfgSection& change : playerChanges) {
            for (PlCfgSection& s : player) {
                if (s.name != change.name) continue;
                for (const auto& item : change.items) {
                    bool replaced = false;
                    for (auto& own : s.items) {
                        if (own.first == item.first) own.second = item.second, replaced = true;
                    }
                    if (!replaced) s.items.push_back(item);
                }
            }
        }
        std::ofstream(m_dir + "/player.cfg") << PlCfgText(player);
        std::ofstream(m_dir + "/item.cfg") << PlCfgText(PlCfgSampleItems());
        std::ofstream(m_dir + "/result.cfg") << PlCfgText(PlCfgSampleResult());
        m_mgr = new CPlayerMgr(m_game);
        m_mgr->loadPlayerConfig((m_dir + "/player.cfg").c_str());
        m_mgr->loadItem(m_dir + "/item.cfg");
        m_mgr->checkStartPlayer();
    }
    // One frame of the game: the board, then every task pass.
    void Frame()
    {
        ArcadeServerFixture::Settle();
        m_system->ExecPre();
        m_system->ExecMain();
        m_system->ExecDraw();
        m_system->ExecPost();
        m_system->ExecCleanUp();
        m_sound.Frame();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Aim(int pid, PxUint16 x, PxUint16 y)
    {
        Panel().SetAnalog(2 * pid, x);
        Panel().SetAnalog(2 * pid + 1, y);
    }
    void Buttons(int pid, PxUint8 byte0, PxUint8 byte1 = 0)
    {
        Panel().SetSwitches(pid, 0, byte0);
        Panel().SetSwitches(pid, 1, byte1);
    }
    // Start pressed for one frame, released the next: the player enters.
    void Enter(int pid)
    {
        Buttons(pid, kStart);
        Frame();
        Buttons(pid, 0);
        Frame();
    }
    CPlayer* P(int pid) const { return m_mgr->Player(pid); }

    static std::vector<uint32_t> Words(const std::string& bytes)
    {
        std::vector<uint32_t> w((bytes.size() + 3) / 4);
        std::memcpy(w.data(), bytes.data(), bytes.size());
        return w;
    }
    static CcdbRecord Sphere(uint32_t node, float r)
    {
        CcdbRecord rec;
        rec.shape = 0;
        rec.node = node;
        rec.length[0] = r;
        return rec;
    }

    DvSystemRunning m_dv;
    SoundRig m_sound;
    std::vector<unsigned char> m_qmk = std::vector<unsigned char>(4 << 20);
    TestMeshReaderScope m_reader;
    TestMesh m_soldierMesh;
    std::vector<uint32_t> m_soldierData;
    PxUint32 m_soldierBytes = 0;
    std::string m_dir;
    std::unique_ptr<VlTaskSystem> m_system;
    VlTask* m_root = nullptr;
    GameTask* m_game = nullptr;
    CPlayerMgr* m_mgr = nullptr;
};

}  // namespace player_rig
