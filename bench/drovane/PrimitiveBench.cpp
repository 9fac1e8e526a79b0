// Immediate primitive submission in quads per second: 2D polygon quads queued
// as batches (and as primitive entries) and rendered through an environment,
// against a plain GL immediate-mode loop drawing the same quads, in the same
// run on a 256 x 256 framebuffer. Queueing alone is measured too.
#include "DvNotify.h"
#include "DvPrimitive.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvRenderWorld.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {
constexpr int kSize = 256;
constexpr int kQuads = 1000;

// The render system with kQuads quads to queue.
struct World : DvRenderWorld {
    std::vector<ZtPolygonVertex> quads;

    World() : DvRenderWorld(kSize, 4 << 20, 4 << 20)
    {
        // kQuads small quads over the framebuffer, in strip order.
        for (int i = 0; i < kQuads; ++i) {
            const float x = float((i * 7) % (kSize - 8)), y = float((i * 13) % (kSize - 8));
            const PxUint32 col = 0xFF000000u | PxUint32(i * 2654435761u >> 8);
            for (int k = 0; k < 4; ++k) {
                ZtPolygonVertex v{};
                v.x = x + ((k & 1) ? 8.0f : 0.0f), v.y = y + ((k & 2) ? 8.0f : 0.0f), v.z = -10.0f, v.col = col;
                quads.push_back(v);
            }
        }
    }
};

// The C library moves its mmap threshold up as large blocks are freed, so that
// what the driver's large per-frame blocks cost (fresh pages or the heap's)
// would depend on the cases run before; fixed here, every case gets the heap's.
World& TheWorld()
{
    static const bool fixed = [] {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        return true;
    }();
    (void)fixed;
    static World w;
    return w;
}

// One batch of kQuads quad units (one vertex call): the batch API's best case.
void QueueOneBatch(const World& w)
{
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    DvPrimitiveSetPolygonVertex(w.quads.data(), kQuads * 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// One batch a quad, as callers that draw one sprite at a time do.
void QueueBatchEach(const World& w)
{
    for (int i = 0; i < kQuads; ++i) {
        DvPrimitiveBegin();
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
        DvPrimitiveSetPolygonVertex(&w.quads[size_t(i) * 4], 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
}

void QueueEntryEach(const World& w)
{
    for (int i = 0; i < kQuads; ++i) DvPolygon2DDrawStrip(&w.quads[size_t(i) * 4], 4, false);
}

void EndFrame()
{
    DvSystemEndFrame();
    DvSystemBeginFrame();
}

template <void (*Queue)(const World&)>
void BM_Queue(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        Queue(w);
        benchmark::DoNotOptimize(w.env->GetEntryNum());
        EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

template <void (*Queue)(const World&)>
void BM_QueueAndDraw(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    for (auto _ : state) {
        Queue(w);
        w.env->Render(PX_TRUE);
        glFinish();
        EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// The reference: the same quads straight to GL in immediate mode, with the
// fixed pipeline's orthographic projection and no state of ours. Its fragment
// state is set in full (the 2D batches' own: depth test, alpha test and
// blending on; no texture, culling, lighting or program), so that it never
// depends on what the previous case left.
void BM_ImmediateModeReference(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    for (auto _ : state) {
        glUseProgram(0);
        glDisable(GL_VERTEX_PROGRAM_ARB);
        glDisable(GL_FRAGMENT_PROGRAM_ARB);
        for (GLenum off : {GL_TEXTURE_2D, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_STENCIL_TEST, GL_SCISSOR_TEST})
            glDisable(off);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glShadeModel(GL_FLAT);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kSize, kSize, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBegin(GL_QUADS);
        for (int i = 0; i < kQuads; ++i) {
            const ZtPolygonVertex* q = &w.quads[size_t(i) * 4];
            glColor4ub(GLubyte(q[0].col >> 16), GLubyte(q[0].col >> 8), GLubyte(q[0].col), GLubyte(q[0].col >> 24));
            for (int k : {0, 1, 3, 2}) glVertex2f(q[k].x, q[k].y);
        }
        glEnd();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

BENCHMARK(BM_Queue<QueueOneBatch>)->Name("QueueOnly/OneBatchOfQuads");
BENCHMARK(BM_Queue<QueueBatchEach>)->Name("QueueOnly/BatchPerQuad");
BENCHMARK(BM_Queue<QueueEntryEach>)->Name("QueueOnly/EntryPerQuad");
BENCHMARK(BM_QueueAndDraw<QueueOneBatch>)->Name("QueueAndDraw/OneBatchOfQuads");
BENCHMARK(BM_QueueAndDraw<QueueBatchEach>)->Name("QueueAndDraw/BatchPerQuad");
BENCHMARK(BM_QueueAndDraw<QueueEntryEach>)->Name("QueueAndDraw/EntryPerQuad");
BENCHMARK(BM_ImmediateModeReference)->Name("Reference/GLImmediateMode");
}  // namespace

BENCHMARK_MAIN();
