// A frame of the play stage of the sample tree, headless on the fake clock:
// the game manager's play-state update (difficulty, the stage host, the game
// camera, the particle and collision resets) with its Draw pass (the fade
// read, the meshes queued by category into the game pass, blob shadows),
// against the plain reference of the stage host's update with the route's
// camera alone. Both run the same start-up script and are timed over the
// same stretch of the route, once the stage has loaded. Each reports its
// busiest frame beside the average ("busiest_us").
#include "BankTable.h"
#include "BriFileLoader.h"
#include "CamMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DvCamera.h"
#include "DvSystem.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "LightingScript.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxTimer.h"
#include "ToolLevelRuntime.h"
#include "ToolScreen.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"
#include "mode/GameCamera.h"
#include "mode/GameMgr.h"
#include "mode/KalvretStage.h"
#include "task/VlTask.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace Res = Kalvret::NativeData::Resource;

constexpr const char kStartUp[] = "./jp/stage1/startup.bribin";
constexpr int kLoadFrames = 90;      // banks, sets and scenery loaded; the first wave awake
constexpr int kTimedFrames = 1650;   // route frames 90..864, then the fight's first wave standing (it waits to be beaten)

// One player in play with full life, as the game's flow sees a play.
KalvretPlayerMgrFuncs OnePlayer()
{
    KalvretPlayerMgrFuncs f{nullptr, nullptr, nullptr, nullptr, nullptr};
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) -> PxBool { return pid == 0; };
    f.getPlayerLife = [](PxSint32 pid) { return pid == 0 ? 5 : 0; };
    f.isHoldMode = []() -> PxBool { return 0; };
    f.getNowPlayer = [](PxBool) { return 0; };
    return f;
}
const KalvretPlayerMgrFuncs kOnePlayer = OnePlayer();

// The longest of the frames timed, in microseconds.
class BusiestFrame {
public:
    void Begin() { start_ = std::chrono::steady_clock::now(); }
    void End()
    {
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start_;
        busiest_ = std::max(busiest_, spent.count());
    }
    double Micro() const { return busiest_; }

private:
    std::chrono::steady_clock::time_point start_;
    double busiest_ = 0;
};

// The render system, drives, banks and level runtime as the game's start-up
// makes them, without a window; undone in reverse.
class PlayWorld {
public:
    PlayWorld()
    {
        PxErrorSetOutputMode(0);   // the stage's log lines would swamp the figures
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        root_ = ToolProgramFsRoot();
        if (!drives_.Open(root_.substr(0, root_.size() - 1))) return;
        DvSystemConfigureDefaults(&cfg_, 640, 480);
        cfg_.system_heap_size = cfg_.object_buffer_size = cfg_.texture_buffer_size = cfg_.store_buffer_size = 0;
        buf_.resize(DvSystemCalcBufferSize(&cfg_) + 64);
        if (!DvSystemInit(nullptr, 0, nullptr, &cfg_, buf_.data(), nullptr, 0)) return;
        dv_ = true;
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        JobMgr_Init();
        DataMgr_Init();
        initBankName2BankNo();
        initBankName2BankObjGroup();
        ToolServeScriptsFrom(root_);
        KalvretPlayerInit(nullptr);
        morven::KalvretStageRegisterNatives();
        GameMgrRegisterNatives();
        PresentationRegisterNatives();
        LightingRegisterNatives();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        BriFileLoader::AllockFileBuffer();
        FrameRateMgr_InitVideoRate();
        FrameRateMgr_SetMaxSkipFrames(0);
        CamMgrInit();
        EnvMgrInit();
        CamMgr_SetCam(EnvMgr_GetEnvPtr(ENV_ID_GAME), 5);
        g_CPauseMgr.Init();
        KalvretSetPlayerMgrFuncs(&kOnePlayer);
        // The power-on's banks (the soldiers' weapons among them), as the start-up queues them.
        ReqAllBankType(0);
        ReqAllBankType(2);
        ReqAllBankType(1);
        JobMgr_Flush();
        ok_ = true;
    }
    ~PlayWorld()
    {
        KalvretSetPlayerMgrFuncs(nullptr);
        if (ok_) {
            EnvMgrExit();
            CamMgrExit();
            FrameRateMgr_Finish();
            BriFileLoader::FreeFileBuffer();
            JobMgr_ReqFreeAllDataBank();
            JobMgr_Finish();
            DataMgr_Finish();
        }
        if (dv_) DvSystemFinish();
        PxClockSetSource(previousClock_);
    }
    bool Ok() const { return ok_; }
    // The frame's servers and clock, as the game's frame runs them around its passes.
    void BeginFrame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        FrameRateMgr_ExecServer();
        PxFileServerExecute();
        PxAdxSystemExecute();
        JobMgr_DoAJob();
        DvSystemBeginFrame();
    }
    void EndFrame() { DvSystemEndFrame(); }

private:
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    std::string root_;
    ToolDrives drives_;
    DvSystemConfigure cfg_{};
    std::vector<unsigned char> buf_;
    bool dv_ = false, ok_ = false;
};

void BM_GameModeFrame(benchmark::State& state)
{
    PlayWorld world;
    if (!world.Ok()) {
        state.SkipWithError("the sample tree or the render system is missing");
        return;
    }
    auto tasks = std::make_unique<VlTaskSystem>();
    VlTask* parent = new VlTask(tasks.get());
    CGameMgr* mgr = new CGameMgr(parent);
    mgr->StageRestart(kStartUp);
    mgr->SetGameMode(GM_LOOP);
    for (int f = 0; f < kLoadFrames; ++f) {
        world.BeginFrame();
        mgr->Main();
        mgr->Draw();
        world.EndFrame();
    }
    size_t meshes = 0;
    BusiestFrame busiest;
    for (auto _ : state) {
        busiest.Begin();
        world.BeginFrame();
        mgr->Main();
        mgr->Draw();
        world.EndFrame();
        busiest.End();
        meshes += g_pMeshMan ? g_pMeshMan->Count() : 0;
    }
    state.counters["busiest_us"] = busiest.Micro();
    state.counters["meshes"] = benchmark::Counter(double(meshes), benchmark::Counter::kAvgIterations);
    state.counters["route_frame"] = double(mgr->Stage().getRouteFrame());
    tasks.reset();
}
BENCHMARK(BM_GameModeFrame)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

void BM_StageHostFrameAlone(benchmark::State& state)
{
    PlayWorld world;
    if (!world.Ok()) {
        state.SkipWithError("the sample tree or the render system is missing");
        return;
    }
    auto meshes = std::make_unique<CMeshManager>();
    meshes->Create();
    g_pMeshMan = meshes.get();
    KalvretAttachMeshManager(true);
    auto stage = std::make_unique<morven::KalvretStage>();
    stage->init(kStartUp, 0xdeadbeefu);
    CGameCamTracking tracking;
    for (int f = 0; f < kLoadFrames; ++f) {
        world.BeginFrame();
        stage->update();
        GameStageCamera(*stage, &tracking);
        world.EndFrame();
    }
    BusiestFrame busiest;
    for (auto _ : state) {
        busiest.Begin();
        world.BeginFrame();
        stage->update();
        GameStageCamera(*stage, &tracking);
        world.EndFrame();
        busiest.End();
    }
    state.counters["busiest_us"] = busiest.Micro();
    state.counters["route_frame"] = double(stage->getRouteFrame());
    stage->cleanUp();
    stage.reset();
    KalvretAttachMeshManager(false);
    g_pMeshMan = nullptr;
}
BENCHMARK(BM_StageHostFrameAlone)->Iterations(kTimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
