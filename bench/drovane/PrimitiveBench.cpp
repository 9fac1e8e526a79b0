// Immediate primitive submission in quads per second: 2D polygon quads queued
// as batches (and as primitive entries) and rendered through an environment,
// against a plain GL immediate-mode loop drawing the same quads, in the same
// run on a 256 x 256 framebuffer. Queueing alone is measured too.
#include "GL/qnGL.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvNotify.h"
#include "DvPrimitive.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "GLXTestContext.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {
constexpr int kSize = 256;
constexpr int kQuads = 1000;

std::string ReadShader(const char* name)
{
    std::ifstream in(std::string(QN_SHADER_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The render system, a scene runtime, one environment with a camera and a
// screen, and a framebuffer object when a display is there.
struct World {
    std::unique_ptr<GLXTestContext> gl;
    bool hasGL = false;
    GLuint fbo = 0, rb[2] = {};
    DvSystemConfigure cfg{};
    std::vector<unsigned char> buffer, runtime = std::vector<unsigned char>(16 << 20);
    std::vector<Uint64> registry;
    std::vector<char> work;
    std::unique_ptr<QmkSpangleServer> server;
    std::unique_ptr<DvEnv> env;
    std::unique_ptr<DvCamera> camera;
    std::unique_ptr<DvScreen> screen;
    std::vector<ZtPolygonVertex> quads;

    World()
    {
        gl = std::make_unique<GLXTestContext>(kSize, kSize);
        hasGL = gl->Ok();
        if (hasGL) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(2, rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
            glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
            glViewport(0, 0, kSize, kSize);
            QNS_CONFIG_GL qc{kSize, kSize};
            qnConfigureSystemGL(&qc);
            registry.assign(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
            QNS_SHADER_CONFIG sc;
            qnSetUpShaderConfigBasicGL(&sc);
            qnConfigureShaderGL(&sc, registry.data(), 64);
            const std::string v = ReadShader("qnstdshader.vert"), f = ReadShader("qnstdshader.frag");
            work.assign(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())), 0);
            qnBuildShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size()));
        }
        DvSystemConfigureDefaults(&cfg, kSize, kSize);
        cfg.system_heap_size = 0;
        cfg.object_buffer_size = 0;
        cfg.texture_buffer_size = 0;
        cfg.store_buffer_size = 0;
        cfg.entry_buffer_size = 4 << 20;
        cfg.vtx_pool_size = 4 << 20;
        buffer.resize(DvSystemCalcBufferSize(&cfg) + 64);
        DvSystemInit(nullptr, 0, nullptr, &cfg, buffer.data(), nullptr, 0);
        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
        server = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server.get());
        env = std::make_unique<DvEnv>(4096);
        camera = std::make_unique<DvCamera>();
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        camera->SetLookAt(&eye, &target);
        camera->SetQNFovy(0x2000);
        camera->SetQNAspect(1.0f);
        camera->SetQNZNear(1.0f);
        camera->SetQNZFar(1000.0f);
        screen = std::make_unique<DvScreen>();
        screen->SetRect(0, 0, kSize, kSize);
        screen->SetCenter(kSize / 2, kSize / 2);
        env->SetCamera(camera.get());
        env->SetScreen(screen.get());
        env->SetSupressRenderSkip(PX_TRUE);
        DvEnvSet(env.get());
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

World& TheWorld()
{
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
// fixed pipeline's orthographic projection and no state of ours.
void BM_ImmediateModeReference(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    for (auto _ : state) {
        glUseProgram(0);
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
