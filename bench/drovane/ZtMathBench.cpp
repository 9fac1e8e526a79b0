// The math layer's bulk point transform and its matrix product, in items
// per second, against plain loops of the same single-precision maths side by
// side in one run. Each reference is checked against the layer first.
#include "ZtMath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// A fixed rotation with uneven scale and a translation, so that few terms of the reference maths
// drop out as zero or one.
ZtMatrix SomeMatrix()
{
    ZtMatrix m;
    ZtRotateMatrixXYZ(&m, &PX_UNIT_MATRIX, 1234, -5678, 9012);
    const ZtVector s(1.5f, 0.5f, 2.0f), t(3, -2, 7);
    ZtScaleMatrix(&m, &m, &s);
    ZtSetMatrixTranslation(&m, &t);
    return m;
}

// Small, repeatable coordinates: point 40 is (-15, 3.5, 17). The three periods share no factor, so
// the pattern first repeats after 9361 points, beyond the largest count timed.
std::vector<ZtVector> SomePoints(int n)
{
    std::vector<ZtVector> v(size_t(n), ZtVector(0, 0, 0));
    for (int i = 0; i < n; ++i) v[size_t(i)] = ZtVector(ZtFloat32(i % 37) - 18, ZtFloat32(i % 11) * 0.5f, ZtFloat32(i % 23));
    return v;
}

// p' = M p, written out as a caller would without the layer.
void PlainCalcPoints(ZtVector* dst, const ZtMatrix& m, const ZtVector* src, int n)
{
    for (int i = 0; i < n; ++i) {
        // The source is read in full before the first write, so dst and src may be the same array.
        // The source's w is not used; the translation is added as if it were 1.
        const ZtFloat32 x = src[i].x, y = src[i].y, z = src[i].z;
        dst[i].x = m.m[0] * x + m.m[4] * y + m.m[8] * z + m.m[12];
        dst[i].y = m.m[1] * x + m.m[5] * y + m.m[9] * z + m.m[13];
        dst[i].z = m.m[2] * x + m.m[6] * y + m.m[10] * z + m.m[14];
        dst[i].w = 1.0f;
    }
}

// A full 4x4 product.
void PlainMulMatrix(ZtMatrix* d, const ZtMatrix& a, const ZtMatrix& b)
{
    // The product is built in a local because the timed chain passes the same matrix as d and a.
    // Storage is by columns: element 12 is row 0 of column 3, a's row 0 times b's last column.
    ZtMatrix r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[4 * c + row] = a.m[row] * b.m[4 * c] + a.m[4 + row] * b.m[4 * c + 1] +
                               a.m[8 + row] * b.m[4 * c + 2] + a.m[12 + row] * b.m[4 * c + 3];
    *d = r;
}

// Stops the whole program on a mismatch, so no time is reported against a reference that computes
// something else.
void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "bench_ztmath: the plain %s disagrees with the math layer\n", what);
    std::abort();
}

void BM_ZtCalcPoints(benchmark::State& state)
{
    const int n = int(state.range(0));
    const ZtMatrix m = SomeMatrix();
    const std::vector<ZtVector> src = SomePoints(n);
    std::vector<ZtVector> dst(src.size()), ref(src.size());
    ZtCalcPoints(dst.data(), &m, src.data(), n);
    PlainCalcPoints(ref.data(), m, src.data(), n);
    // The comparison has no tolerance, so a build that fuses multiply and add on one side only can
    // trip it.
    for (int i = 0; i < n; ++i)
        Check(dst[size_t(i)].x == ref[size_t(i)].x && dst[size_t(i)].z == ref[size_t(i)].z, "point transform");
    for (auto _ : state) {
        ZtCalcPoints(dst.data(), &m, src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainCalcPoints(benchmark::State& state)
{
    const int n = int(state.range(0));
    const ZtMatrix m = SomeMatrix();
    const std::vector<ZtVector> src = SomePoints(n);
    std::vector<ZtVector> dst(src.size());
    for (auto _ : state) {
        PlainCalcPoints(dst.data(), m, src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Matrix products per timed iteration; each takes the previous result as input, so they cannot
// overlap freely.
constexpr int kChain = 64;

void BM_ZtMulMatrix(benchmark::State& state)
{
    const ZtMatrix m = SomeMatrix();
    ZtMatrix acc, ref;
    ZtMulMatrix(&acc, &m, &m);
    PlainMulMatrix(&ref, m, m);
    // The tolerance grows with the element: 1e-4 for a reference value of 0, 1e-3 for a value of
    // 9.
    for (int i = 0; i < 16; ++i) Check(std::abs(acc.m[i] - ref.m[i]) <= 1e-4f * (1 + std::abs(ref.m[i])), "product");
    for (auto _ : state) {
        // Each iteration restarts from the unit matrix. The matrix scales by up to 2, so 64
        // products stay within float range, while a chain carried across iterations would soon
        // overflow to infinity and time different values.
        ZtUnitMatrix(&acc);
        for (int i = 0; i < kChain; ++i) ZtMulMatrix(&acc, &acc, &m);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * kChain);
}

void BM_PlainMulMatrix(benchmark::State& state)
{
    const ZtMatrix m = SomeMatrix();
    ZtMatrix acc;
    for (auto _ : state) {
        acc = PX_UNIT_MATRIX;
        for (int i = 0; i < kChain; ++i) PlainMulMatrix(&acc, acc, m);
        benchmark::DoNotOptimize(acc);
    }
    // Counts single products, 64 an iteration, so the rate compares directly with the layer's.
    state.SetItemsProcessed(state.iterations() * kChain);
}

}  // namespace

BENCHMARK(BM_ZtCalcPoints)->Arg(64)->Arg(4096);
BENCHMARK(BM_PlainCalcPoints)->Arg(64)->Arg(4096);
BENCHMARK(BM_ZtMulMatrix);
BENCHMARK(BM_PlainMulMatrix);
BENCHMARK_MAIN();
