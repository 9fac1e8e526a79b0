// 5000 live particles a frame: 22 effects of 228 billboard quads each (a
// velocity with gravity, a fading transparency curve, a single colour),
// stepped by the particle runtime and drawn through the primitive batches of
// one environment, against a plain loop of the same motion, fade and corner
// maths over flat arrays, and a plain GL immediate-mode draw of its quads.
// The GL cases skip without a display.
#include "DvPrimitive.h"
#include "DvRenderWorld.h"
#include "TpcWriter.h"
#include "npParticle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kEffects = 22;
constexpr int kPerEffect = 228;   // below the 236 a composite draws
constexpr int kParticles = kEffects * kPerEffect;
// Both simulations start again every kCycle frames (untimed), so that what is
// on screen, and so what a frame costs to fill, follows the same two-second
// cycle in every case whatever its iteration count or the cases before it.
constexpr int kCycle = 120;

tpc::File Fountain()
{
    tpc::Node q;
    q.flags = tpc::kBillboard | tpc::kTransparency | tpc::kSingleColor | tpc::kAcceleration;
    q.gravity = 0.01f;
    q.lifespan = 100000;
    q.cycle = tpc::Cycle{1, 1, kPerEffect, 1, 0, 0, false, false, {}};
    q.translate = tpc::Block::Velocity({0, 0, 0, 0}, {0, 1, 0, 0}, {}, {40, 40, 0, 0}, {0.5f, 0.5f, 0.5f, 0});
    q.alpha = tpc::Block::Curve({1, 0, 0, 0}, {{1, 0, 0, 0}, {0.2f, 0, 0, 100}});
    q.color[0] = tpc::Block::Fixed({255, 160, 40, 1});
    q.corner = {tpc::Block::Fixed({-1, 1, 0, 0}), tpc::Block::Fixed({1, 1, 0, 0}), tpc::Block::Fixed({-1, -1, 0, 0}),
                tpc::Block::Fixed({1, -1, 0, 0})};
    tpc::File f;
    f.flags = tpc::kUnsorted;
    f.children = {q};
    return f;
}

struct World : DvRenderWorld {
    std::vector<unsigned char> components, subjects, keys, system;
    npSYSTEM* sys = nullptr;
    npCONTEXT* context = nullptr;
    npPARTICLEEMITCYCLE* root = nullptr;
    std::vector<npPARTICLECOMPOSITE*> effects;

    World() : DvRenderWorld(kSize, 8 << 20, 8 << 20)
    {
        components.resize(64 * npParticleComponentBlockSize());
        subjects.resize((kParticles + kEffects + 64) * npParticleSubjectBlockSize());
        keys.resize(1024 * sizeof(npPARTICLEFKEY));
        system.resize(npSystemBufferSize(1));
        npParticleInitComponentFactory(components.data(), unsigned(components.size()));
        npParticleInitSubjectFactory(subjects.data(), unsigned(subjects.size()));
        npParticleInitFKeyFactory(keys.data(), unsigned(keys.size()));
        const npSYSTEMDESC desc = {1};
        npInitSystem(nullptr, &desc, system.data(), unsigned(system.size()), &sys);
        npCreateContext(sys, nullptr, &context);
        tpc::Bytes file = tpc::Write(Fountain());
        __NP_TPC_DESC d = {NP_TPC_RIGHT_HANDED, 100};
        npUtilParticleLoadTpc(file.data(), unsigned(file.size()), &d, &root);
        if (const PxMatrix* view = camera->GetMatrix()) context->m_matPallet[NP_MATRIX_VIEW] = *view;
        for (int e = 0; e < kEffects; ++e) {
            npPARTICLECOMPOSITE* c = nullptr;
            npParticleCreateComposite(root, &c);
            effects.push_back(c);
        }
        Reset();
    }

    // Every effect from its start; every particle is born in the first update.
    void Reset()
    {
        std::srand(1);
        for (npPARTICLECOMPOSITE* c : effects) npParticleResetComposite(c);
        Step();
    }

    void Step()
    {
        for (int e = 0; e < kEffects; ++e) {
            PxMatrix& m = effects[size_t(e)]->Root.Object.m_matGlobal;
            m = PX_UNIT_MATRIX;
            m.m[12] = float(e % 6) * 12 - 30;
            m.m[13] = float(e / 6) * 12 - 18;
            npParticleUpdateComposite(effects[size_t(e)], 100);
        }
    }
    void Draw()
    {
        for (npPARTICLECOMPOSITE* c : effects) {
            DvPrimitiveBegin();
            npParticleRenderComposite(context, c, nullptr, 0, 0);
            DvPrimitiveEnd();
        }
    }
    int Queued() const
    {
        int n = 0;
        for (const npPARTICLECOMPOSITE* c : effects) n += int(c->m_nStack);
        return n;
    }
};

// The C library moves its mmap threshold up as large blocks are freed, so that
// what the driver's large per-frame blocks cost (fresh pages or the heap's)
// would depend on the cases run before; fixed here, every case gets the heap's.
void FixAllocator()
{
    static const bool fixed = [] {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        return true;
    }();
    (void)fixed;
}

World& TheWorld()
{
    FixAllocator();
    static World w;
    return w;
}

void EndFrame()
{
    DvSystemEndFrame();
    DvSystemBeginFrame();
}

// ---- the plain reference: flat arrays, the same maths ----------------------------------
struct Plain {
    std::vector<float> pos, vel;   // x, y, z each
    std::vector<float> alpha;
    std::vector<ZtPolygonVertex> quads;
    int age = 0;

    Plain() : pos(3 * kParticles), vel(3 * kParticles), alpha(kParticles, 1.0f), quads(4 * size_t(kParticles))
    {
        Reset();
    }
    void Reset()
    {
        age = 0;
        std::fill(vel.begin(), vel.end(), 0.0f);
        std::fill(pos.begin(), pos.end(), 0.0f);
        unsigned seed = 1;
        for (int i = 0; i < kParticles; ++i) {
            seed = seed * 1103515245u + 12345u;
            pos[3 * size_t(i)] = float(seed >> 16 & 63) - 32;
            pos[3 * size_t(i) + 1] = float(seed >> 8 & 63) - 32;
            vel[3 * size_t(i) + 1] = 1.0f;
        }
    }
    void Step()
    {
        const float dt = 0.5f;
        ++age;
        const float fade = 1.0f - 0.8f * float(age % 1000) / 1000.0f;
        for (int i = 0; i < kParticles; ++i) {
            float* p = &pos[3 * size_t(i)];
            float* v = &vel[3 * size_t(i)];
            v[1] -= dt * 0.01f;
            p[0] += dt * v[0];
            p[1] += dt * v[1];
            p[2] += dt * v[2];
            alpha[size_t(i)] = fade;
            const PxUint32 col = PxUint32(alpha[size_t(i)] * 255.0f) << 24 | 0xFFA028u;
            for (int k = 0; k < 4; ++k) {
                ZtPolygonVertex& q = quads[4 * size_t(i) + size_t(k)];
                q.x = p[0] + ((k & 1) ? 1.0f : -1.0f);
                q.y = p[1] + ((k & 2) ? -1.0f : 1.0f);
                q.z = p[2];
                q.col = col;
            }
        }
    }
};

Plain& ThePlain()
{
    FixAllocator();
    static Plain p;
    return p;
}

// Restarts both simulations at the start of a case and every kCycle frames.
class Cycle {
public:
    Cycle(benchmark::State& state, World* w, Plain* p) : state_(state), w_(w), p_(p) { Reset(); }
    void Next()
    {
        if (++frame_ < kCycle) return;
        state_.PauseTiming();
        Reset();
        state_.ResumeTiming();
    }

private:
    void Reset()
    {
        frame_ = 0;
        if (w_) w_->Reset();
        if (p_) p_->Reset();
    }
    benchmark::State& state_;
    World* w_;
    Plain* p_;
    int frame_ = 0;
};

void BM_ParticleStep(benchmark::State& state)
{
    World& w = TheWorld();
    Cycle cycle(state, &w, nullptr);
    for (auto _ : state) {
        w.Step();
        cycle.Next();
    }
    state.counters["queued"] = w.Queued();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_PlainStep(benchmark::State& state)
{
    Plain& p = ThePlain();
    Cycle cycle(state, nullptr, &p);
    for (auto _ : state) {
        p.Step();
        benchmark::DoNotOptimize(p.quads.data());
        cycle.Next();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// Stepped and queued as primitive batches, not rendered: the runtime's own share.
void BM_ParticleStepAndQueue(benchmark::State& state)
{
    World& w = TheWorld();
    Cycle cycle(state, &w, nullptr);
    for (auto _ : state) {
        w.Step();
        w.Draw();
        EndFrame();
        cycle.Next();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticleStepAndDraw(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    Cycle cycle(state, &w, nullptr);
    for (auto _ : state) {
        w.Step();
        w.Draw();
        w.env->Render(PX_TRUE);
        glFinish();
        EndFrame();
        cycle.Next();
    }
    state.counters["queued"] = w.Queued();
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// The fragment state the runtime's translucent quads draw under, set in full so
// that the reference never depends on what the previous case left: depth test
// and writes, alpha test, blending, no texture, culling, lighting or program.
void PlainDrawState()
{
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
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (GLenum unit = GL_TEXTURE0; unit < GL_TEXTURE4; ++unit) {
        glActiveTexture(unit);
        for (GLenum off : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_GEN_S,
                           GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
            glDisable(off);
    }
    glActiveTexture(GL_TEXTURE0);
    glClearDepth(1.0);
    glDepthRange(0.0, 1.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_POLYGON_STIPPLE);
    glDisable(GL_COLOR_LOGIC_OP);
    for (GLenum plane = GL_CLIP_PLANE0; plane < GL_CLIP_PLANE0 + 6; ++plane) glDisable(plane);
}

// The reference: the plain step, then its quads straight to GL in immediate
// mode, under the camera's projection (45 degrees, near 1, far 1000) at the
// distance the runtime's effects stand from it.
void BM_PlainStepAndImmediateDraw(benchmark::State& state)
{
    World& w = TheWorld();
    Plain& p = ThePlain();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    Cycle cycle(state, nullptr, &p);
    for (auto _ : state) {
        p.Step();
        PlainDrawState();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.414, 0.414, -0.414, 0.414, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -100);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBegin(GL_QUADS);
        for (int i = 0; i < kParticles; ++i) {
            const ZtPolygonVertex* q = &p.quads[size_t(i) * 4];
            glColor4ub(GLubyte(q[0].col >> 16), GLubyte(q[0].col >> 8), GLubyte(q[0].col), GLubyte(q[0].col >> 24));
            for (int k : {0, 1, 3, 2}) glVertex3f(q[k].x, q[k].y, q[k].z);
        }
        glEnd();
        glFinish();
        cycle.Next();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

}  // namespace

BENCHMARK(BM_ParticleStep)->Name("Step/ParticleRuntime");
BENCHMARK(BM_PlainStep)->Name("Step/PlainLoop");
BENCHMARK(BM_ParticleStepAndQueue)->Name("StepAndQueue/ParticleRuntime");
BENCHMARK(BM_ParticleStepAndDraw)->Name("StepAndDraw/ParticleRuntime");
BENCHMARK(BM_PlainStepAndImmediateDraw)->Name("StepAndDraw/PlainLoopImmediateGL");
BENCHMARK_MAIN();
