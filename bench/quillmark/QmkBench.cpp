// POF0 relocation (checking walk, then converting walk) against a plain loop
// over already decoded slot offsets; the Bezier forward-difference stepper
// against evaluating the closed form at every step.
#include "Pof0Writer.h"
#include "QmChunk.h"
#include "QmkInterpolation.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A chunk with one pointer slot every `stride` bytes, each aimed 8 bytes on.
struct Relocatable {
    explicit Relocatable(uint32_t slots, uint32_t stride) : image(16 + slots * stride + 16, 0)
    {
        for (uint32_t i = 0; i < slots; ++i) {
            const uint32_t at = 16 + i * stride, target = at + 8;
            std::memcpy(&image[at], &target, 4);
            offsets.push_back(at);
        }
        list = *pof0::List(offsets);
    }
    std::vector<uint8_t> image, list;
    std::vector<uint32_t> offsets;
};

void BM_Pof0Relocate(benchmark::State& state)
{
    Relocatable r(uint32_t(state.range(0)), 24);
    for (auto _ : state) {
        QmkPOF0_ManualControl(r.image.data(), uint32_t(r.image.size()), r.list.data(), uint32_t(r.list.size()), 1);
        QmkPOF0_ManualControl(r.image.data(), uint32_t(r.image.size()), r.list.data(), uint32_t(r.list.size()), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// Reference: the same conversion over decoded offsets, with no list to read
// and nothing checked.
void BM_Pof0PlainReference(benchmark::State& state)
{
    Relocatable r(uint32_t(state.range(0)), 24);
    for (auto _ : state) {
        for (int flag = 1; flag >= 0; --flag) {
            for (uint32_t at : r.offsets) {
                uint32_t v;
                std::memcpy(&v, &r.image[at], 4);
                v = flag ? v - at : v + at;
                std::memcpy(&r.image[at], &v, 4);
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_BezierStepper(benchmark::State& state)
{
    const QmFloat32 p[3] = {1.0f, 7.0f, -3.0f};
    const int steps = int(state.range(0));
    for (auto _ : state) {
        QmkInterpolationBezierAD3 b(p, 0.0f, 1.0f / QmFloat32(steps));
        QmFloat32 sum = 0;
        for (int i = 0; i <= steps; ++i) sum += b.Next();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}

void BM_BezierClosedForm(benchmark::State& state)
{
    const QmFloat32 p[3] = {1.0f, 7.0f, -3.0f};
    const int steps = int(state.range(0));
    for (auto _ : state) {
        QmFloat32 sum = 0;
        for (int i = 0; i <= steps; ++i) sum += QmkInterpolationBezier3(p, QmFloat32(i) / QmFloat32(steps));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}

}  // namespace

BENCHMARK(BM_Pof0Relocate)->Arg(10000);
BENCHMARK(BM_Pof0PlainReference)->Arg(10000);
BENCHMARK(BM_BezierStepper)->Arg(64);
BENCHMARK(BM_BezierClosedForm)->Arg(64);
BENCHMARK_MAIN();
