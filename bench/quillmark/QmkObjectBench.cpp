// 200 skinned model renderables posed and drawn a frame through the scene
// runtime (model and motion resources from file images, each renderable at
// its own frame and place), against the graphics library drawing the same
// 200 figures directly (palette from the motion, then the draw), in the same
// run on a 128 x 128 framebuffer. Without a display both cases skip.
#include "Draw/qnDrawObject.h"
#include "Draw/qnTexture.h"
#include "GL/qnGL.h"
#include "GLXTestContext.h"
#include "Matrix/qnMatrixPalette.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkMath.h"
#include "QmkQNSpangleObject.h"
#include "QmkSystem.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
// Draws one grid of animated figures off screen through two paths. World sets up the context, the
// framebuffer, the library and the scene runtime once, and both cases share it, so they use the
// same model, motion, places and view. The runtime path sets a frame on each object and lets it
// draw; the direct path builds each figure's matrix palette itself and draws with it. Setup runs
// in order: context, library, runtime, resources, then the objects that use them.
constexpr int kSize = 128;
constexpr int kObjects = 200;

struct World {
    std::unique_ptr<GLXTestContext> gl;
    bool hasGL = false;
    GLuint fbo = 0, rb[2] = {};
    std::vector<Uint64> registry;
    std::vector<uint64_t> runtime = std::vector<uint64_t>(size_t(16) << 17);
    std::unique_ptr<QnSampleModel> figure = qnMakeSampleFigure();
    std::unique_ptr<QnSampleNodeMotion> bend = qnMakeSampleFigureBend();
    std::vector<uint64_t> modelChunk, motionChunk;
    QmkEssenceBase* model = nullptr;
    QmkEssenceBase* motion = nullptr;
    std::vector<QmkQNSpangleObject*> objects;
    std::vector<QmMatrix> places;
    QmMatrix view;

    // Puts a 16-byte header before the image and rounds up to whole 8-byte words: 100 bytes take
    // 15 words, while size says 116, leaving the padding out.
    static std::vector<uint64_t> Chunk(const std::vector<Uint8>& image)
    {
        std::vector<uint64_t> w((16 + image.size() + 7) / 8);
        auto* c = reinterpret_cast<QmChunk*>(w.data());
        c->tag = 0x46494851u;
        c->size = Uint32(16 + image.size());
        c->headsize = 16;
        c->systemflag = c->userflag = 0;
        std::memcpy(c->GetData(), image.data(), image.size());
        return w;
    }

    World()
    {
        gl = std::make_unique<GLXTestContext>(kSize, kSize);
        hasGL = gl->Ok();
        // With no context nothing else is built; both cases and the destructor test hasGL before
        // touching the rest.
        if (!hasGL) return;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kSize, kSize);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        glViewport(0, 0, kSize, kSize);
        QNS_CONFIG_GL qc{kSize, kSize};
        qnConfigureSystemGL(&qc);
        // The byte count becomes 64-bit words, with one over for the remainder. The 64 here and in
        // qnConfigureShaderGL must agree.
        registry.assign(qnCalcShaderManageBufferSizeGL(64) / 8 + 1, 0);
        QNS_SHADER_CONFIG sc;
        qnSetUpShaderConfigBasicGL(&sc);
        qnConfigureShaderGL(&sc, registry.data(), 64);
        QNS_MATRIX44 proj;
        // 16 units across 128 pixels make 8 pixels a unit. The view moves everything 10 units
        // back, between the planes at 0.1 and 100.
        qnMakeOrthoMatrix(&proj, -8, 8, -8, 8, 0.1f, 100.0f);
        qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
        glEnable(GL_DEPTH_TEST);

        QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size() * 8));
        QmkMatrixUnit(&view);
        view.m[14] = -10.0f;
        QmkEnvGet()->SetCurrentMatrix(&view);
        modelChunk = Chunk(qnMakeModelBinFile(figure->obj));
        motionChunk = Chunk(qnMakeMotionBinFile(bend->mot));
        auto* mc = reinterpret_cast<QmChunk*>(modelChunk.data());
        auto* oc = reinterpret_cast<QmChunk*>(motionChunk.data());
        model = SetUpQNDataInstance(mc);
        motion = SetUpQNDataInstance(oc);
        model->AttachChunkData(mc);
        motion->AttachChunkData(oc);
        for (int i = 0; i < kObjects; ++i) {
            QmMatrix m;
            QmkMatrixUnit(&m);
            // Sixteen columns one unit apart: i = 37 is column 5, row 2, at (-2.5, -4). The
            // thirteenth row holds the last 8 of the 200.
            m.m[12] = Float(i % 16) - 7.5f;
            m.m[13] = Float(i / 16) - 6.0f;
            places.push_back(m);
            auto* o = new QmkQNSpangleObject();
            o->AttachResource(model);
            o->AttachResource(motion);
            o->SetMatrix(&m);
            objects.push_back(o);
        }
    }
    // The objects go before the motion and model they share, and those before the runtime is shut
    // down. The GL names are deleted here while the context still exists, as gl is destroyed after
    // this body.
    ~World()
    {
        if (!hasGL) return;
        for (QmkQNSpangleObject* o : objects) delete o;
        delete motion;
        delete model;
        QmkExitQuillmarkSystem();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb);
        glDeleteFramebuffers(1, &fbo);
    }
};

World& TheWorld()
{
    static World w;
    return w;
}

void BM_SceneRuntimeModels(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    Float frame = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < kObjects; ++i) {
            // i % 30 puts neighbours at different poses; with frame running 0 to 29, the motion is
            // asked for frames 0 to 58.
            w.objects[size_t(i)]->SetMotionFrame(frame + Float(i % 30));
            w.objects[size_t(i)]->ServerDraw(0);
        }
        // Waits until the drawing is done, so that its time falls inside this iteration rather
        // than in a later one.
        glFinish();
        frame = frame >= 29 ? 0 : frame + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_SceneRuntimeModels)->Unit(benchmark::kMillisecond);

void BM_LibraryModelsDirect(benchmark::State& state)
{
    World& w = TheWorld();
    if (!w.hasGL) {
        state.SkipWithError("no X display with GLX");
        return;
    }
    std::vector<QNS_MATRIX> pal(size_t(w.figure->obj.nMtxPal)), stack(16);
    QNS_MATRIXSTACK stk{};
    qnSetUpMatrixStack(&stk, stack.data(), Uint32(stack.size()));
    // Taken from a runtime object so that both cases draw with the same flags.
    const QNF_DRAWOBJ flags = w.objects[0]->GetDrawFlags();
    Float frame = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qnSetTextureList(nullptr);
        for (int i = 0; i < kObjects; ++i) {
            QmMatrix base;
            QmkMatrixMul(&base, &w.view, &w.places[size_t(i)]);
            // One palette buffer serves all figures, so each draw must follow its own palette
            // before the next figure overwrites it.
            qnCalcMatrixPaletteMotion(pal.data(), nullptr, &w.figure->obj, &w.bend->mot, frame + Float(i % 30), &base,
                                      &stk, 0);
            qnDrawObject(&w.figure->obj, pal.data(), nullptr, QNF_SUBOBJTYPE_ALL, flags);
        }
        glFinish();
        frame = frame >= 29 ? 0 : frame + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_LibraryModelsDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
