// Frames per second of the heads-up display during play: the display task
// with both players' gauges (life, rage, ammunition, medals, each reading the
// players through the host functions every frame) and the UI slot manager
// with 20 attack markers in their slots 100..119 (started as the marker
// slots start them; without meshes, so no bone projection), over the sample
// tree's layouts, drawn through a renderer that only counts its calls. The
// plain reference does the same drawing work in straight C++: the same
// values read, bar scales and marker rings computed, postures turned into
// matrices and concatenated, one renderer call per bitmap and text. "x_realtime" is
// frames per second / 60.
#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "KalvretPlayerMgr.h"
#include "MkfsHud.h"
#include "Object/ZelSlotMgr.h"
#include "WnZelDevice.h"
#include "mode/uiObjectmgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "mode/zelmgr.h"
#include "task/VlTask.h"
#include "zelRecordDevice.h"
#include "zelRender.h"
#include "zelSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr int kMarkers = 20;
constexpr PxSint32 kLife = 7, kRage = 60, kAmmo = 12;

PxSint32 Param(PxSint32 pid, PxSint32 kind, PxSint32)
{
    if (pid < 0 || pid > 1) return 0;
    return kind == 1 ? kLife : kind == 12 ? kRage : kind == 11 ? kAmmo : 0;
}

struct Hud {
    std::filesystem::path root, previous;
    zel::RecordingRenderer* renderer = new zel::RecordingRenderer;
    KalvretPlayerMgrFuncs players{nullptr, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<VlTaskSystem> tasks;

    Hud()
    {
        char pattern[] = "/tmp/hudbenchXXXXXX";
        if (!mkdtemp(pattern)) abort();
        root = pattern;
        previous = std::filesystem::current_path();
        std::filesystem::create_directories(root / "bin");
        std::filesystem::current_path(root / "bin");
        if (!MkfsWriteHudLayouts(root / "fs")) abort();
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
        FrameRateMgr_InitVideoRate();
        players.checkPlayerAlive = [](PxSint32, PxBool) -> PxBool { return 1; };
        players.getNowPlayer = [](PxBool) { return PxSint32(2); };
        players.getPlayerParam = Param;
        KalvretSetPlayerMgrFuncs(&players);
        renderer->SetRecording(false);
        zel::system_Init();
        zel::system_SetRenderer(renderer);
        zel::system_SetInputDevice(GetZelCustomInput());
        SetZelMasterFunctions();
        zelmgr_RegisterSlotUI();
        tasks = std::make_unique<VlTaskSystem>();
        VlTask* game = new VlTask(tasks.get());
        zelmgr_Setup(game);
        uiObjmgr_Setup(game);
        for (int i = 0; i < kMarkers; ++i) {
            const int slot = Kalvret::NativeData::ZelSlotMgr::kFirstUISlot + i;
            zelmgr_Load(Kalvret::NativeData::ZelSlotMgr::kMarkerLayout, slot);
            zelmgr_Reset(slot);
            zelmgr_SetPos(slot, float(100 + 50 * i), 300);
            zelmgr_SnipeTime(slot, 1 << 30);
        }
        for (int i = 0; i < 30; ++i) Frame();   // the gauges slide in
    }
    ~Hud()
    {
        tasks.reset();
        zel::system_Uninit();
        Kalvret::NativeData::ZelSlotSetUI(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        FrameRateMgr_Finish();
        ConfigMgr_Finish();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(root);
    }
    void Frame()
    {
        tasks->ExecMain();
        zel::system_Update();
    }
};

void BM_HudFrame(benchmark::State& state)
{
    Hud hud;
    const size_t before = hud.renderer->DrawCount();
    for (auto _ : state) hud.Frame();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["draws_per_frame"] = double(hud.renderer->DrawCount() - before) / double(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HudFrame);

// One layout's bitmap: its place and scale, the bitmap's own place and scale
// inside, and the value-driven scale of the bar.
void DrawPlaced(zel::RecordingRenderer& renderer, zel::Bitmap bitmap, float x, float y, float scale, float bx, float by,
                float bw, float bh, float sx, float sy)
{
    const zel::POSTURE layout = {x, y, scale, scale, 0, 1};
    const zel::POSTURE place = {bx, by, sx, sy, 0, 1};
    const zel::POSTURE shape = {0, 0, bw / 16, bh / 16, 0, 1};
    zel::MATRIX lm, pm, sm, m, draw;
    zel::posture_ToMatrix(layout, lm);
    zel::posture_ToMatrix(place, pm);
    zel::posture_ToMatrix(shape, sm);
    zel::matrix_concat(m, lm, pm);
    zel::matrix_concat(draw, m, sm);
    zel::COLOR cx;
    zel::cxform_Concat(cx, zel::c_cxFormInit, zel::c_cxFormInit);
    renderer.DrawBitmap(bitmap, draw, cx);
}

void BM_PlainHudFrame(benchmark::State& state)
{
    zel::RecordingRenderer renderer;
    renderer.SetRecording(false);
    std::vector<zel::u8> pixels(16 * 16 * 4, 0xFF);
    const zel::Bitmap bitmap = renderer.CreateBitmap(16, 16, 0, pixels.data(), int(pixels.size()), nullptr, 0, 5);
    float markerTime[kMarkers] = {};
    const size_t before = renderer.DrawCount();
    for (auto _ : state) {
        renderer.Begin();
        for (int p = 0; p < 2; ++p) {
            const float dir = p ? 1.0f : 0.0f;
            const float life = float(Param(p, 1, 0)) * 10 / 100, rage = float(Param(p, 12, 0)) / 100;
            const float ammo = float(Param(p, 11, 0)) * 100 / 18 / 100;
            // Rage, life, ammunition and the medal, each a frame and a bar.
            DrawPlaced(renderer, bitmap, 50 + 1060 * dir, 536, 1, 0, 0, 220, 44, 1, 1);
            DrawPlaced(renderer, bitmap, 50 + 1060 * dir, 536, 1, 10, 10, 200, 24, rage, 1);
            DrawPlaced(renderer, bitmap, 240 + 880 * dir, 662, 1, 0, 0, 220, 44, 1, 1);
            DrawPlaced(renderer, bitmap, 240 + 880 * dir, 662, 1, 10, 10, 200, 24, life, 1);
            DrawPlaced(renderer, bitmap, 50 + 1260 * dir, 536, 0.75f, 0, 50, 40, 90, 1, 1);
            DrawPlaced(renderer, bitmap, 50 + 1260 * dir, 536, 0.75f, 5, 55, 30, 80, 1, ammo);
            DrawPlaced(renderer, bitmap, 718 * dir, 0, 1, 20, 20, 40, 40, 1, 1);
            // The gauges' titles and the medal count.
            for (const char* text : {"RAGE", "LIFE", ""}) renderer.DrawTextUTF8(text, zel::c_matIdentity, zel::c_cxFormInit);
        }
        for (int m = 0; m < kMarkers; ++m) {
            markerTime[m] += 1;
            const float ring = (100 - markerTime[m] * 50 / float(1 << 30)) / 100;
            DrawPlaced(renderer, bitmap, 100 + 50 * m, 300, 1, -40, -40, 80, 80, ring, ring);
        }
        renderer.End();
        benchmark::DoNotOptimize(renderer.DrawCount());
    }
    renderer.FreeBitmap(bitmap);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["draws_per_frame"] = double(renderer.DrawCount() - before) / double(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainHudFrame);

}  // namespace

BENCHMARK_MAIN();
