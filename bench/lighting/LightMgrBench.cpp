// The light manager's frame (motions, extra types, every interpolation
// record, the uniforms to the game pass) with eight BG lights interpolating,
// four parallel and four point, beside a plain loop that blends the same
// eight records linearly into the same lights. Items are lights blended.
#include "DvSystemRunning.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightMgr.h"
#include "PauseMgr.h"
#include "PxTimer.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kLights = 8;
constexpr float kForever = 1.0e9f;   // frames: the blends never end while measured

// The render system without a window, the passes, the frame-rate manager on
// a clock that moves one video frame a step, and the manager.
struct Scene {
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    std::unique_ptr<DvSystemRunning> render;
    std::vector<unsigned char> runtime = std::vector<unsigned char>(16 << 20);
    std::unique_ptr<QmkSpangleServer> server;
    VlTaskSystem system;
    CLightMgr* mgr = nullptr;
    Scene()
    {
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        render = std::make_unique<DvSystemRunning>(2);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        server = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server.get());
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        EnvMgrInit();
        mgr = new_LightMgr(new VlTask(&system));
        for (int i = 0; i < kLights; ++i) {
            const PxVector from(float(i), 1.0f, 0.0f), to(0.0f, -1.0f, float(i) + 1.0f);
            if (i % 2 == 0) {
                LightMgr_SetParallelLight(LIGHT_SCENE_BG, i, 1, 1, 1, &from, 0, -1, -1);
                LightMgr_SetParallelLight(LIGHT_SCENE_BG, i, 0.2f, 0.3f, 0.4f, &to, kForever, -1, -1);
            } else {
                LightMgr_SetPointLight(LIGHT_SCENE_BG, i, 1, 1, 1, &from, 1, 2, 0);
                LightMgr_SetPointLight(LIGHT_SCENE_BG, i, 0.2f, 0.3f, 0.4f, &to, 5, 9, kForever);
            }
            LightMgr_SetLightOn(LIGHT_SCENE_BG, i);
        }
    }
    ~Scene()
    {
        system.KillAllTask();
        system.ExecCleanUp2();
        EnvMgrExit();
        FrameRateMgr_Finish();
        QmkEraseDefaultSpangleServer();
        server.reset();
        QmkExitQuillmarkSystem();
        render.reset();
        PxClockSetSource(previous);
    }
    void NextFrame()
    {
        clock.Advance(PX_CLOCK_VSYNC_MICRO);
        FrameRateMgr_ExecServer();
    }
};

void BM_LightMgrFrame8Interpolating(benchmark::State& state)
{
    Scene s;
    s.NextFrame();   // one video frame a step from here on
    for (auto _ : state) s.mgr->Main();
    benchmark::DoNotOptimize(s.mgr->GetInter(LIGHT_SCENE_BG, 0)->frame);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLights);
}
BENCHMARK(BM_LightMgrFrame8Interpolating);

// The reference: the eight blends done directly, linear in every value, and
// set on the same lights; nothing else of the frame.
void BM_PlainBlend8Lights(benchmark::State& state)
{
    Scene s;
    std::vector<CLightMgr::LIGHT_INTER> inter;
    for (int i = 0; i < kLights; ++i) inter.push_back(*s.mgr->GetInter(LIGHT_SCENE_BG, i));
    DvLight* lights[kLights];
    for (int i = 0; i < kLights; ++i) lights[i] = s.mgr->GetpLight(LIGHT_SCENE_BG, i);
    for (auto _ : state) {
        for (int i = 0; i < kLights; ++i) {
            CLightMgr::LIGHT_INTER& in = inter[size_t(i)];
            in.frame += 1.0f;
            const float t = in.frame / in.frameMax, u = 1.0f - t;
            const DvColorReal c = {in.tgt.r * t + in.old.r * u, in.tgt.g * t + in.old.g * u,
                                   in.tgt.b * t + in.old.b * u, 0.0f};
            const PxVector v(in.vectgt.x * t + in.vecold.x * u, in.vectgt.y * t + in.vecold.y * u,
                             in.vectgt.z * t + in.vecold.z * u);
            if (in.type == DV_LIGHT_TYPE_PARALLEL)
                lights[i]->SetLightParallel(&v, &c);
            else
                lights[i]->SetLightPoint(&v, &c, in.range * t + in.rangeold * u, in.rangefar * t + in.rangefarold * u);
        }
    }
    benchmark::DoNotOptimize(inter[0].frame);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLights);
}
BENCHMARK(BM_PlainBlend8Lights);

}  // namespace

BENCHMARK_MAIN();
