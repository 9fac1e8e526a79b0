// A frame of post-processing at 640 x 480: the sample scene in the game pass
// with the post-effect chain (colour correction), bloom and glare, every pass
// rendered and finished; against the same frame with no effect (the game
// pass magnified over the display) and a plain full-screen copy of a
// 640 x 480 texture to the window, in the same run.
#include "BloomMgr.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvScreen.h"
#include "GlareMgr.h"
#include "PEffectMgr.h"
#include "PostEffectStartup.h"
#include "ToolScreen.h"
#include "task/VlTask.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
constexpr int kW = ToolScreen::kW, kH = ToolScreen::kH;

void Quad(float x0, float y0, float x1, float y1, unsigned col)
{
    EnvMgr_SetEnv(ENV_ID_GAME)->SetCurrentMatrix(&PX_UNIT_MATRIX);
    ZtPolygonVertex v[4] = {};
    const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = -10.0f, v[i].col = col;
    DvPrimitiveBegin();
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
    DvPrimitiveEnd();
}

// The render system on a window with the managers as at power-on.
struct Stage {
    ToolDrives drives;
    ToolScreen screen;
    std::unique_ptr<VlTaskSystem> tasks;
    bool ok = false;

    Stage()
    {
        if (!drives.Open(PFX_DATA_DIR) || !screen.Open("bench_postfx")) return;
        CamMgrInit();
        for (int id = 0; id < ENV_ID_MAX; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id < CAMMGR_SLOT_NUM ? id : 0);
        EnvMgr_InitGameScreenMag();
        tasks = std::make_unique<VlTaskSystem>();
        PostEffect_CreateRenderManagers(new VlTask(tasks.get()));
        DvSystemBeginFrame();
        ok = pEffectMgr && BloomMgr_Get() && pGlareMgr;
    }
    ~Stage()
    {
        if (!ok) return;
        DvSystemEndFrame();
        tasks.reset();
        CamMgrExit();
    }
    void Frame()
    {
        const DvScreen* s = EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen();
        const float w = s->GetWidth(), h = s->GetHeight();
        Quad(0, 0, w, h, 0xFF202040u);
        Quad(w * 0.4f, h * 0.4f, w * 0.6f, h * 0.6f, 0xFFFFFFFFu);
        Quad(w * 0.1f, h * 0.7f, w * 0.2f, h * 0.9f, 0xFFE02020u);
        tasks->ExecMain();
        tasks->ExecDraw();
        tasks->ExecPost();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EnvMgr_RenderEnv(-1);
        glFinish();
        DvSystemEndFrame();
        DvSystemBeginFrame();
    }
};

Stage* TheStage()
{
    static Stage* stage = new Stage;
    return stage;
}

// Which of the three are on: bit 0 the chain's colour correction, bit 1 bloom, bit 2 glare.
void BM_Effects(benchmark::State& state)
{
    Stage* s = TheStage();
    if (!s->ok) return state.SkipWithError("no display");
    const long on = state.range(0);
    PEffectMgr_OffAll();
    if (on & 1) PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    BloomParam b = {0.5f, 4.0f, (on & 2) ? 1.0f : 0.0f, 0, 0, 0, 0, 0, 0};
    BloomMgr_SetParam(&b);
    GlareParam g = {3.0f, 1.0f, 0.5f};
    GlareMgr_SetParam(&g);
    if (on & 4) GlareMgr_On(nullptr);
    else GlareMgr_Off();
    for (auto _ : state) s->Frame();
    state.SetItemsProcessed(state.iterations());
}

void BM_NoEffect(benchmark::State& state)
{
    Stage* s = TheStage();
    if (!s->ok) return state.SkipWithError("no display");
    PEffectMgr_OffAll();
    BloomMgr_Off();
    BloomParam b = {0.5f, 4.0f, 0.0f, 0, 0, 0, 0, 0, 0};
    BloomMgr_SetParam(&b);
    GlareMgr_Off();
    for (auto _ : state) s->Frame();
    state.SetItemsProcessed(state.iterations());
}

// The plain reference: one 640 x 480 texture drawn over the window as a
// textured quad, finished.
void BM_PlainFullScreenCopy(benchmark::State& state)
{
    Stage* s = TheStage();
    if (!s->ok) return state.SkipWithError("no display");
    std::vector<unsigned char> pixels(size_t(kW) * kH * 4, 0x80);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glUseProgramObjectARB(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    for (auto _ : state) {
        glBegin(GL_TRIANGLE_STRIP);
        glTexCoord2f(0, 0), glVertex2f(-1, -1);
        glTexCoord2f(1, 0), glVertex2f(1, -1);
        glTexCoord2f(0, 1), glVertex2f(-1, 1);
        glTexCoord2f(1, 1), glVertex2f(1, 1);
        glEnd();
        glFinish();
    }
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

BENCHMARK(BM_Effects)->Name("Frame/ChainBloomGlare")->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effects)->Name("Frame/ColourCorrection")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effects)->Name("Frame/Bloom")->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effects)->Name("Frame/Glare")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoEffect)->Name("Frame/NoEffect")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFullScreenCopy)->Name("Reference/PlainFullScreenCopy")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
