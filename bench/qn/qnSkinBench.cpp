// CPU skinning of a 4096-vertex list on 16 palette matrices with two
// indices a vertex (positions and normals), through the pliable object,
// against a plain per-vertex reference of the same sums in the same run.
#include "Deform/qnPliable.h"
#include "Draw/qnDebugDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
constexpr Sint32 kVerts = 4096;

// The descriptors point at members of the same object (arrays, vl, vp, node and the vectors), so a
// SkinModel must stay where it was built. Each benchmark makes its own.
struct SkinModel {
    std::vector<Float> pos, nrm;
    std::vector<Uint8> idx, wgt;
    std::vector<Uint16> mtx;
    QNS_VTXARRAY_GL arrays[4];
    QNS_VTXLIST_GL_DESC vl{};
    QNS_VTXLISTPTR vp{};
    QNS_NODE node{};
    QNS_OBJECT obj{};
    std::vector<QNS_MATRIX> pal;

    SkinModel() : pos(3 * kVerts), nrm(3 * kVerts), idx(2 * kVerts), wgt(kVerts), mtx(16), pal(16)
    {
        for (Sint32 i = 0; i < kVerts; ++i) {
            pos[3 * i] = Float(i % 64), pos[3 * i + 1] = Float(i / 64), pos[3 * i + 2] = 0.5f;
            nrm[3 * i + 2] = 1.0f;
            // The two indices are five apart modulo 16 and so never equal: vertex 12 uses 12 and
            // 1.
            idx[2 * i] = Uint8(i % 16), idx[2 * i + 1] = Uint8((i + 5) % 16);
            // The cast wraps at 256, so vertex 37 gets 259 - 256 = 3. One weight is stored for two
            // indices; the second influence takes the remainder.
            wgt[i] = Uint8(i * 7);
        }
        for (int m = 0; m < 16; ++m) {
            // An identity table, so a vertex index of 5 leads to palette matrix 5.
            mtx[m] = Uint16(m);
            qnMakeRotateAxisMatrix(&pal[m], 1, 2, 3, Angle32(m * 0x321));
            // Set after the rotation is built, so that call cannot overwrite it.
            pal[m].m[12] = Float(m);
        }
        arrays[0] = {QNF_VTXARRAY_POSITION, 3, 0x1406, 0, pos.data()};
        arrays[1] = {QNF_VTXARRAY_NORMAL, 3, 0x1406, 0, nrm.data()};
        arrays[2] = {QNF_VTXARRAY_MTXIDX, 2, 0x1401, 0, idx.data()};
        arrays[3] = {QNF_VTXARRAY_WEIGHT, 1, 0x1401, 0, wgt.data()};
        vl = {0xF, kVerts, 4, arrays, 0, nullptr, 16, mtx.data(), 0};
        vp = {QNF_VTXTYPE_GL, &vl};
        node.iMatrix = 0, node.iParent = node.iChild = node.iSibling = -1;
        obj.nVtxList = 1, obj.pVtxListPtrList = &vp, obj.nNode = 1, obj.pNodeList = &node, obj.nMtxPal = 16;
    }
};

void BM_PliableSkin(benchmark::State& state)
{
    SkinModel m;
    // Storage for the pliable object, rounded up to whole 8-byte words. p points into this block,
    // which must outlive it.
    std::vector<Uint64> block(qnCalcPliableObjectBufferSize(&m.obj, 0) / 8 + 1);
    auto* p = reinterpret_cast<QNS_PLIABLEOBJ*>(block.data());
    // Done once, outside the timing; the loop repeats just the calculation.
    qnInitPliableObject(p, &m.obj, 0);
    for (auto _ : state) {
        qnCalcPliableObject(p, m.pal.data(), 0);
        // The skinned result is never read here, so this makes the compiler treat the memory as
        // observed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_PliableSkin);

// The reference: the library's vector routines, one vertex and one influence at a time.
void BM_ReferenceSkin(benchmark::State& state)
{
    SkinModel m;
    std::vector<QNS_VECTOR> outP(kVerts), outN(kVerts);
    for (auto _ : state) {
        QNS_MATRIX N[16];
        // Normals need the inverse transpose of the matrix. Starting from the unit matrix gives a
        // defined value to elements the 3x3 routine may leave alone. This is inside the timed
        // loop, so it is paid once a frame, not once a vertex.
        for (int k = 0; k < 16; ++k) N[k] = qngUnitMatrix, qnInvertTransposeMatrix33(&N[k], &m.pal[k]);
        for (Sint32 i = 0; i < kVerts; ++i) {
            const Float w0 = Float(m.wgt[i]) / 255.0f;
            // The weights sum to one: a byte of 51 gives 0.2 and 0.8.
            const Float w[2] = {w0, 1.0f - w0};
            QNS_VECTOR p{}, n{}, r;
            QNS_VECTOR v, d;
            // Twelve bytes are one packed x, y, z triple.
            std::memcpy(&v, &m.pos[3 * i], 12);
            std::memcpy(&d, &m.nrm[3 * i], 12);
            for (int j = 0; j < 2; ++j) {
                // Two lookups: the vertex's byte picks an entry of mtx, and that entry picks the
                // palette matrix.
                const int k = m.mtx[m.idx[2 * i + j]];
                qnTransformVector(&r, &m.pal[k], &v);
                // Adds the weighted result to the running sum, before r is reused for the normal.
                qnScaleAddVector(&p, &p, &r, w[j]);
                qnTransformNormalVector(&r, &N[k], &d);
                qnScaleAddVector(&n, &n, &r, w[j]);
            }
            outP[i] = p;
            outN[i] = n;
        }
        // Exposing the buffers and then clobbering memory keeps the stores from being optimised
        // away.
        benchmark::DoNotOptimize(outP.data());
        benchmark::DoNotOptimize(outN.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVerts);
}
BENCHMARK(BM_ReferenceSkin);
}  // namespace

BENCHMARK_MAIN();
