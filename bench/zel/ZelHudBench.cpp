// Frames per second of a HUD-like file played headless: 40 gauges (a sprite
// of four bitmaps each, turned every frame by its enter-frame clip action),
// four score texts and frame actions counting a score, about 200 display
// objects in all, drawn through a renderer that only counts its calls. The
// plain reference does the same drawing work in straight C++: the same
// matrix and colour concatenations and the same renderer calls, with the
// score kept in a native variable. "x_realtime" is frames per second / 60.
#include "ZelDesc.h"
#include "zelDecoder.h"
#include "zelMovieClip.h"
#include "zelRecordDevice.h"
#include "zelRender.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kGauges = 40;
constexpr int kBlocks = 4;
constexpr int kTexts = 4;

std::string HudDescription()
{
    std::string d = "size 640 480\nbackground 102030\n";
    for (int b = 1; b <= kBlocks; ++b) d += "bitmap " + std::to_string(b) + " 16 8 40e040ff\n";
    d += "font 10 \"Gothic\"\n";
    for (int t = 0; t < kTexts; ++t)
        d += "edittext " + std::to_string(20 + t) + " font 10 height 200 color ffffffff var score" + std::to_string(t) + " text \"0\"\n";
    d += "sprite 30\n";
    for (int b = 1; b <= kBlocks; ++b) d += "  place " + std::to_string(b) + " char " + std::to_string(b) + " at " + std::to_string(b * 18) + " 0\n";
    d += "  frame\nendsprite\n";
    d += "actions\n  push \"score\", 0\n  definelocal\nend\n";
    for (int g = 0; g < kGauges; ++g) {
        d += "place " + std::to_string(g + 1) + " char 30 name g" + std::to_string(g) + " at " + std::to_string(10 + (g % 8) * 78) + " " +
             std::to_string(20 + (g / 8) * 40) + "\n";
        d += "on enterFrame\n  push \"this\"\n  getvariable\n  push \"_rotation\", \"this\"\n  getvariable\n  push \"_rotation\"\n"
             "  getmember\n  push 1\n  add\n  setmember\nend\n";
    }
    for (int t = 0; t < kTexts; ++t) d += "place " + std::to_string(100 + t) + " char " + std::to_string(20 + t) + " at 20 " + std::to_string(400 + t * 16) + "\n";
    d += "frame\nlabel run\nactions\n  push \"score\", \"score\"\n  getvariable\n  push 7\n  add2\n  setvariable\n";
    for (int t = 0; t < kTexts; ++t) d += "  push \"score" + std::to_string(t) + "\", \"score\"\n  getvariable\n  setvariable\n";
    d += "end\nframe\nactions\n  gotoframe 1\nend\n";
    return d;
}

struct Player {
    zel::RecordingRenderer*       renderer = new zel::RecordingRenderer;
    std::unique_ptr<zel::Decoder> decoder = std::make_unique<zel::Decoder>();

    Player()
    {
        renderer->SetRecording(false);
        zel::system_SetRenderer(renderer);
        zel::system_SetInputDevice(new zel::ScriptedInput);
        zel::system_Init();
        const std::vector<zel::u8> bytes = zelw::zeldesc(HudDescription()).Bytes();
        if (!decoder->Load(bytes.data(), bytes.size(), "hud.zel")) abort();
    }
    ~Player()
    {
        decoder.reset();
        zel::system_Uninit();   // deletes the devices
    }
};

void BM_ZelHudFrame(benchmark::State& state)
{
    Player player;
    for (auto _ : state) {
        player.decoder->Play();
        zel::system_Update();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["draws_per_frame"] = double(player.renderer->DrawCount()) / double(state.iterations());
    state.counters["display_objects"] = double(zel::DisplayObject::LiveCount());
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZelHudFrame);

// The same frame written by hand: postures to matrices, the layer matrices
// and colour transforms concatenated, the renderer called per bitmap and text.
void BM_PlainHudFrame(benchmark::State& state)
{
    zel::RecordingRenderer renderer;
    renderer.SetRecording(false);
    std::vector<zel::Bitmap> bitmaps;
    std::vector<zel::u8> pixels(16 * 8 * 4, 0xFF);
    for (int b = 0; b < kBlocks; ++b) bitmaps.push_back(renderer.CreateBitmap(16, 8, 0, pixels.data(), int(pixels.size()), nullptr, 0, 5));
    float rotation[kGauges] = {};
    int score = 0;
    const zel::COLOR neutral = zel::c_cxFormInit;
    for (auto _ : state) {
        score += 7;
        char text[16];
        snprintf(text, sizeof text, "%d", score);
        renderer.Begin();
        for (int g = 0; g < kGauges; ++g) {
            const zel::POSTURE layer = {float(10 + (g % 8) * 78), float(20 + (g / 8) * 40), 1, 1, 0, 1};
            const float angle = rotation[g] * 3.14159f / 180.0f;
            const zel::POSTURE own = {0, 0, 1, 1, std::sin(angle), std::cos(angle)};
            zel::MATRIX lm, om, m;
            zel::posture_ToMatrix(layer, lm);
            zel::posture_ToMatrix(own, om);
            zel::matrix_concat(m, lm, om);
            for (int b = 0; b < kBlocks; ++b) {
                const zel::MATRIX block = {zel::FIX32_ONE, 0, (b + 1) * 18 * 20, 0, zel::FIX32_ONE, 0};
                zel::MATRIX draw;
                zel::matrix_concat(draw, m, block);
                zel::COLOR cx;
                zel::cxform_Concat(cx, neutral, neutral);
                renderer.DrawBitmap(bitmaps[size_t(b)], draw, cx);
            }
            rotation[g] += 1;
        }
        for (int t = 0; t < kTexts; ++t) renderer.DrawTextUTF8(text, zel::c_matIdentity, neutral);
        renderer.End();
        benchmark::DoNotOptimize(renderer.DrawCount());
    }
    for (zel::Bitmap b : bitmaps) renderer.FreeBitmap(b);
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainHudFrame);

}  // namespace

BENCHMARK_MAIN();
