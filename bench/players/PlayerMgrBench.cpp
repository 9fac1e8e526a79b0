// One frame of the players as the game runs it: the game manager's part
// (hit states reset, hit flags cleared, shapes following their meshes), then
// the player manager's task passes with both players in play firing the
// machine gun every frame at 64 characters of 12 bone spheres standing in
// rows in front of the camera, their aims sweeping the screen. In frames per
// second, against a plain reference in the same run that computes the same
// two aim rays from the camera and tests every sphere of every character,
// keeping the nearest, and adds the damage. The two are checked to hit the
// same characters first.
// Measured in the release configuration: the debug configuration stops the
// players' sound and operator-setting calls without the cabinet and the
// sound system, which this program does not start.
#include "CamMgr.h"
#include "CcdbWriter.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "GunMgr.h"
#include "ModeCtrl.h"
#include "PlCfgWriter.h"
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "collision/gun_collision.h"
#include "mode/playermgr.h"
#include "task/VlTask.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kCharacters = 64, kNodes = 12;

// The guns: both triggers held, the aims sweeping the screen frame by frame.
int s_frame = 0;
PxUint8 AimX(PxUint8 pid) { return PxUint8((s_frame * 7 + pid * 90) % 200 + 28); }
PxUint8 AimY(PxUint8 pid) { return PxUint8((s_frame * 3 + pid * 40) % 120 + 70); }
const GunMgrFuncs kGuns = {
    [](PxUint8* x, PxUint8* y, PxUint8 pid, PxUint8) {
        *x = AimX(pid);
        *y = AimY(pid);
    },
    [](PxUint8, PxUint8) { return PxBool(1); },
    [](PxUint8, PxUint8) { return PxBool(0); },
    [](PxUint8, PxUint8) { return PxBool(0); },
    [](PxUint8, PxUint8) { return PxBool(0); },
    [](PxUint8, PxUint8) { return PxBool(0); },
    [](PxUint8, PxUint8) { return PxBool(0); },
    [](PxUint8, PxUint8) { return PxBool(0); },
};

struct Pose {
    PxMatrix              world;
    std::vector<PxMatrix> nodes;
};
PxBool PoseEnabled(CMesh*) { return PX_TRUE; }
void PoseOf(CMesh* mesh, CollisionMeshPose* pose)
{
    Pose* p = reinterpret_cast<Pose*>(mesh);
    pose->world = &p->world;
    pose->nodes = p->nodes.data();
    pose->nodeCount = kNodes;
}
const CollisionMeshReader kPoseReader = {&PoseEnabled, &PoseOf};

constexpr float kRadius = 0.5f;

// Characters in 8 rows of 8, each a column of spheres 1.1 apart.
PxVector SpherePos(int c, int n)
{
    return PxVector(-14.0f + 4.0f * float(c % 8), -6.0f + 1.1f * float(n), -30.0f - 8.0f * float(c / 8));
}

struct Game {
    DvSystemRunning dv;
    std::vector<unsigned char> qmk = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<VlTaskSystem> system;
    std::string soldier;
    std::vector<std::vector<uint32_t>> data;
    std::vector<Pose> poses;
    std::vector<HitState*> states;
    CPlayerMgr* mgr = nullptr;
    std::filesystem::path dir;

    Game()
    {
        QmkInitQuillmarkSystem(qmk.data(), QmUint32(qmk.size()));
        ResolutionReset();
        SetResolutionType(1);
        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(5);
        cam->SetPosition(0, 0, 0);
        cam->SetTarget(0, 0, -100);
        cam->SetUpVector(0, 1, 0);
        GunMgr_SetFuncs(&kGuns);
        CollisionSetMeshReader(&kPoseReader);
        CollisionServer::create();
        GunCollisionManager::create()->init();
        std::vector<CcdbRecord> recs;
        for (uint32_t n = 0; n < kNodes; ++n) {
            CcdbRecord r;
            r.shape = 0;
            r.node = n;
            r.length[0] = kRadius;
            recs.push_back(r);
        }
        soldier = CcdbWrite(recs);
        poses.resize(kCharacters);
        for (int c = 0; c < kCharacters; ++c) {
            std::vector<uint32_t> words(soldier.size() / 4 + 1);
            std::memcpy(words.data(), soldier.data(), soldier.size());
            data.push_back(words);
            Pose& p = poses[size_t(c)];
            PxMatrixUnit(p.world);
            PxMatrixSetTranslate(p.world, SpherePos(c, 0));
            p.nodes.assign(kNodes, PX_UNIT_MATRIX);
            for (int n = 0; n < kNodes; ++n) PxMatrixSetTranslate(p.nodes[size_t(n)], PxVector(0, 1.1f * float(n), 0));
        }
        for (int c = 0; c < kCharacters; ++c) {
            states.push_back(GunCollisionManager::instance()->add(
                new CCharaCollision(data[size_t(c)].data(), PxUint32(soldier.size())),
                reinterpret_cast<CMesh*>(&poses[size_t(c)]), 1));
        }
        // The machine gun: unlimited rounds, a shot every frame.
        std::vector<PlCfgSection> player = PlCfgSamplePlayer();
        for (PlCfgSection& s : player) {
            if (s.name != "WEAPON-HELI") continue;
            // The first of a repeated key counts: change the sample's own lines.
            for (auto& item : s.items) {
                if (item.first == "shot_int") item.second = "1.0";
                if (item.first == "inf_ammo") item.second = "1";
            }
            s.items.push_back({"fl", "EF_3D_FIRE_LINE"});
        }
        dir = std::filesystem::temp_directory_path() / "bench_players";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "player.cfg") << PlCfgText(player);
        std::ofstream(dir / "result.cfg") << PlCfgText(PlCfgSampleResult());
        system = std::make_unique<VlTaskSystem>();
        ModeCtrl_SetCreator(MAINMODE_GAME, nullptr);
        new CModeCtrl(system.get(), MainModeInitFuncTbl, MAINMODE_GAME);
        VlTask* root = new VlTask(system.get());
        mgr = new CPlayerMgr(root);
        mgr->loadPlayerConfig((dir / "player.cfg").c_str());
        mgr->changePlayerWeapon(PWEAPON_MACHINEGUN);
        for (int pid = 0; pid < 2; ++pid) {
            mgr->Player(pid)->SetPlayerMode(PM_GAMEINIT);
            mgr->Player(pid)->m_Life = 5;
            mgr->Player(pid)->m_NeedCharaInit = 0;
        }
    }
    ~Game()
    {
        system.reset();
        GunCollisionManager::instance()->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
        CollisionSetMeshReader(nullptr);
        GunMgr_SetFuncs(nullptr);
        CamMgrExit();
        QmkExitQuillmarkSystem();
        std::filesystem::remove_all(dir);
    }

    // The game manager's part: hit states reset, hit flags cleared, shapes follow.
    static void Upkeep()
    {
        GunCollisionManager::instance()->resetState();
        CollisionServer::instance()->ClearHitState();
        CollisionServer::instance()->Update();
    }
    void Frame()
    {
        ++s_frame;
        Upkeep();
        system->ExecPre();
        system->ExecMain();
        system->ExecPost();
        system->ExecCleanUp();
    }
    // The character each player's shot of the frame hit, -1 none.
    int HitBy(int pid) const
    {
        const CPlayer::LastHitState& last = mgr->Player(pid)->GetLastHitState();
        if (!last.hit) return -1;
        for (int c = 0; c < kCharacters; ++c) {
            const HitState* s = states[size_t(c)];
            const PxVector p = s->getPosition(PxUint32(pid));
            if (s->isHit() && p.x == last.position.x && p.y == last.position.y && p.z == last.position.z) return c;
        }
        return -1;
    }
};

// ---- the plain reference ------------------------------------------------------------

struct Plain {
    float damage[kCharacters][2] = {};

    // The aim ray of a player as the camera at the origin looking down -z sees it.
    static PxVector Ray(int pid)
    {
        const float w = 640.0f, h = 480.0f;
        const float gx = float(AimX(PxUint8(pid))) / 255.0f * w, gy = float(AimY(PxUint8(pid))) / 255.0f * h;
        const float focus = h / (2.0f * std::tan(float(CamMgr_GetCameraPtr(5)->GetQNFovy() / 2) * 3.14159265f / 32768.0f));
        PxVector t(gx - 320.0f, 240.0f - gy, -focus, 0.0f);
        const float len = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        return PxVector(t.x / len, t.y / len, t.z / len, 0.0f);
    }
    // Every sphere of every character; the nearest hit along the ray.
    int Shot(int pid, float range)
    {
        const PxVector d = Ray(pid);
        float best = range;
        int hit = -1;
        for (int c = 0; c < kCharacters; ++c) {
            for (int n = 0; n < kNodes; ++n) {
                const PxVector s = SpherePos(c, n);
                const float b = s.x * d.x + s.y * d.y + s.z * d.z;
                const float cc = s.x * s.x + s.y * s.y + s.z * s.z - kRadius * kRadius;
                const float disc = b * b - cc;
                if (disc < 0.0f) continue;
                const float t = b - std::sqrt(disc);
                if (t >= 0.0f && t < best) {
                    best = t;
                    hit = c;
                }
            }
        }
        if (hit >= 0) damage[hit][pid] += 1.0f;
        return hit;
    }
};

void CheckSame(Game& g)
{
    Plain plain;
    int agree = 0, hits = 0;
    for (int i = 0; i < 40; ++i) {
        g.Frame();
        for (int pid = 0; pid < 2; ++pid) {
            const int a = g.HitBy(pid), b = plain.Shot(pid, 500.0f);
            agree += a == b;
            hits += a >= 0;
        }
    }
    std::printf("player frame vs plain: %d of 80 shots hit the same character first (%d hits)\n", agree, hits);
    std::fflush(stdout);
    if (agree != 80 || hits < 10) std::abort();
}

Game& TheGame()
{
    static Game game;
    static const bool checked = (CheckSame(game), true);
    (void)checked;
    return game;
}

void BM_PlayerMgrFrame(benchmark::State& state)
{
    Game& g = TheGame();
    for (auto _ : state) g.Frame();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerMgrFrame);

// The game manager's part of the frame alone, to tell the players' share.
void BM_CollisionUpkeepOnly(benchmark::State& state)
{
    TheGame();
    for (auto _ : state) Game::Upkeep();
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollisionUpkeepOnly);

void BM_PlainReference(benchmark::State& state)
{
    TheGame();
    Plain plain;
    for (auto _ : state) {
        ++s_frame;
        benchmark::DoNotOptimize(plain.Shot(0, 500.0f));
        benchmark::DoNotOptimize(plain.Shot(1, 500.0f));
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainReference);

}  // namespace

int main(int argc, char** argv)
{
#if PX_DEBUG
    (void)argc;
    (void)argv;
    std::printf("bench_players: measured in the release configuration only\n");
    return 0;
#else
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
#endif
}
