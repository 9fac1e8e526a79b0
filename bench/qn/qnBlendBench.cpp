// The CPU blend's vertex work for one list drawn a vertex at a time: boxes of
// four corners a face and six indices (the soldiers' layout: two indices a
// vertex on one bone, the second of weight 0), blended once a vertex through
// the blend's cache, against the plain reference that blends every index with
// every term, in the same run.
#include "Draw/qnDebugDraw.h"
#include "Draw/qnVertexData.h"
#include "GL/qnGL.h"
#include "Math/qnMath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr Sint32 kBoxes = 50, kVerts = kBoxes * 24, kIndices = kBoxes * 36;

struct BoxList {
    std::vector<Float> pos;
    std::vector<Uint8> idx, wgt;
    std::vector<Uint16> tris;
    qnVertexArrays a;
    QNS_MATRIX M[16], N[16];

    explicit BoxList(Uint8 weight) : pos(3 * kVerts), idx(2 * kVerts), wgt(kVerts, weight)
    {
        for (Sint32 v = 0; v < kVerts; ++v) {
            pos[size_t(3 * v)] = Float(v % 7), pos[size_t(3 * v + 1)] = Float(v % 5), pos[size_t(3 * v + 2)] = 0.5f;
            idx[size_t(2 * v)] = idx[size_t(2 * v + 1)] = Uint8((v / 24) % 16);
        }
        for (Sint32 f = 0; f < kBoxes * 6; ++f)
            for (Sint32 k : {0, 1, 2, 0, 2, 3}) tris.push_back(Uint16(4 * f + k));
        for (int m = 0; m < 16; ++m) {
            qnMakeRotateAxisMatrix(&M[m], 1, 2, 3, Angle32(m * 0x321));
            M[m].m[12] = Float(m);
            N[m] = qngUnitMatrix;
            qnInvertTransposeMatrix33(&N[m], &M[m]);
        }
        a.position = {reinterpret_cast<const Uint8*>(pos.data()), 3, GL_FLOAT, 12};
        a.mtxidx = {idx.data(), 2, GL_UNSIGNED_BYTE, 2};
        a.weight = {wgt.data(), 1, GL_UNSIGNED_BYTE, 1};
    }
};

// The blend as it was: every index blended, every term summed.
void BM_BlendEveryIndexReference(benchmark::State& state)
{
    BoxList l(Uint8(state.range(0)));
    for (auto _ : state) {
        QNS_VECTOR sum{};
        for (Uint16 v : l.tris) {
            QNS_VECTOR pos, sp{}, r;
            l.a.position.Position(v, &pos);
            Float w[4];
            l.a.Weights(v, 2, w);
            for (Sint32 j = 0; j < 2; ++j) {
                qnTransformVector(&r, &l.M[l.a.mtxidx.Byte(v, j)], &pos);
                qnScaleAddVector(&sp, &sp, &r, w[j]);
            }
            sum.x += sp.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kIndices);
}

void BM_BlendOnceAVertex(benchmark::State& state)
{
    BoxList l(Uint8(state.range(0)));
    const qnBlendInputs in{&l.a, l.M, l.N, 2, false, false};
    qnBlendCache cache;
    for (auto _ : state) {
        cache.Begin(kVerts);
        QNS_VECTOR sum{};
        for (Uint16 v : l.tris) sum.x += cache.Get(in, v).pos.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kIndices);
}
}  // namespace

// 255: the second index weighs 0 (the sample soldiers); 128: both count.
BENCHMARK(BM_BlendEveryIndexReference)->Arg(255)->Arg(128);
BENCHMARK(BM_BlendOnceAVertex)->Arg(255)->Arg(128);
BENCHMARK_MAIN();
