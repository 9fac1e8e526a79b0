// The render passes on a 640 x 480 window: every pass rendered in id order,
// the game pass rendered at the game render width and magnified over the
// display, ping-pong targets, the pass-5 rules and the one-frame requests.
#include "GL/qnGL.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvEnvEntryModel.h"
#include "DvModel.h"
#include "DvNotify.h"
#include "DvObject3D.h"
#include "DvPrimitive.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvRenderTarget.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "EnvMgr.h"
#include "JvsMgr.h"
#include "GLXTestContext.h"
#include "QmkDataTransfer.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"
#include "ZtContext.h"
#include "qnBinFileWriter.h"
#include "qnGLFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {
constexpr int kW = 640, kH = 480;
using Rgba = std::array<unsigned, 4>;

// The surfaces these tests make: a GL texture of a size.
struct TestSurface {
    GLuint name;
    PxSint32 w, h;
};
const TestSurface* AsTest(const DvTextureSurface* s) { return reinterpret_cast<const TestSurface*>(s); }
std::vector<PxUint32> g_made;   // format codes of the surfaces made, in order

DvTextureSurface* Create(PxUint32 w, PxUint32 h, PxUint32 code)
{
    g_made.push_back(code);
    auto* s = new TestSurface{0, PxSint32(w), PxSint32(h)};
    const bool depth = (code >> 24) == 0xF7 || (code >> 24) == 0xF8;
    glGenTextures(1, &s->name);
    glBindTexture(GL_TEXTURE_2D, s->name);
    glTexImage2D(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT24 : GL_RGBA8, GLsizei(w), GLsizei(h), 0,
                 depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return reinterpret_cast<DvTextureSurface*>(s);
}
void Destroy(DvTextureSurface* s)
{
    auto* t = reinterpret_cast<TestSurface*>(s);
    glDeleteTextures(1, &t->name);
    delete t;
}
const EnvMgrSurfaceOps kEnvOps = {Create, Destroy};
const DvRenderTargetSurfaceOps kTargetOps = {
    [](const DvTextureSurface* s) -> PxUint32 { return s ? AsTest(s)->name : 0; },
    [](const DvTextureSurface* s) -> PxSint32 { return s ? AsTest(s)->w : 0; },
    [](const DvTextureSurface* s) -> PxSint32 { return s ? AsTest(s)->h : 0; },
};

std::vector<int> g_renderOrder;
PxUint32 RecordPass(DvQmkEnvEntry*, DvEnv*, PxUint32 phase)
{
    if (phase == 1) g_renderOrder.push_back(EnvMgr_GetCurrentRenderEnvID());
    return 1;
}

class EnvMgrGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new GLXTestContext(kW, kH); }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        ResolutionReset();
        SetResolutionType(0);   // qvga lowers the game render width to 320
        SetResolutionType(1);   // vga: 640 x 480 displayed
        rig_.Start(kW, kH, 0);
        ASSERT_FALSE(HasFatalFailure());
        EnvMgrSetSurfaceOps(&kEnvOps);
        _dvSetRenderTargetSurfaceOps(&kTargetOps);
        g_made.clear();
        g_renderOrder.clear();
        EnvMgrInit();
        // Slot i of the camera manager to pass i: one camera, a screen each.
        for (int id = 0; id < ENV_ID_MAX; ++id) {
            screens_[id] = std::make_unique<DvScreen>();
            screens_[id]->SetRect(0, 0, kW, kH);
            screens_[id]->SetCenter(kW / 2, kH / 2);
            EnvMgr_GetEnvPtr(id)->SetCamera(rig_.Camera());
            EnvMgr_GetEnvPtr(id)->SetScreen(screens_[id].get());
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        while (glGetError() != GL_NO_ERROR) {}
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EnvMgrExit();
        screens_ = {};
        EnvMgrSetSurfaceOps(nullptr);
        _dvSetRenderTargetSurfaceOps(nullptr);
        rig_.Stop();
        ResolutionReset();
    }
    // A 2D polygon quad (pixels of the pass's own screen) queued in a pass.
    void Quad(int id, PxFloat32 x0, PxFloat32 y0, PxFloat32 x1, PxFloat32 y1, PxUint32 col)
    {
        EnvMgr_SetEnv(id);
        ZtPolygonVertex v[4] = {};
        const PxFloat32 xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = -10.0f, v[i].col = col;
        ASSERT_TRUE(DvPrimitiveBegin());
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
        ASSERT_TRUE(DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX));
        ASSERT_TRUE(DvPrimitiveEnd());
    }
    void Recorder(int id)
    {
        DvQmkEnvEntry* e = EnvMgr_GetEnvPtr(id)->_getDvQmkEntryPrimitive();
        ASSERT_NE(e, nullptr);
        e->_setDrawCallback(RecordPass, nullptr);
    }
    // RGBA at pixel (x, y) of the window, y from the top.
    static Rgba Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }

    static inline GLXTestContext* s_ctx = nullptr;
    RenderSystemGLRig rig_;   // the 36 passes' entries come from its scene-runtime heap, as large as the game's
    std::array<std::unique_ptr<DvScreen>, ENV_ID_MAX> screens_;
};
}  // namespace

TEST_F(EnvMgrGL, EveryPassRendersInIdOrder)
{
    for (int id = ENV_ID_MAX - 1; id >= 0; --id) Recorder(id);
    EnvMgr_RenderEnv(-1);
    std::vector<int> expected;
    for (int id = 0; id < ENV_ID_MAX; ++id) expected.push_back(id);
    EXPECT_EQ(g_renderOrder, expected);
    EXPECT_EQ(EnvMgr_GetCurrentRenderEnvID(), -1);
#if PX_DEBUG
    for (int id = 0; id < ENV_ID_MAX; ++id) EXPECT_EQ(g_EnvMgr->GetRenderPerf(id).entry, 1u) << id;
#endif
}

#if PX_DEBUG
TEST_F(EnvMgrGL, TheDebugDrawTypeMaskHoldsWhileEachPassButTheDebugPassRenders)
{
    static std::vector<PxUint32> masks;
    masks.clear();
    for (int id = 0; id < ENV_ID_MAX; ++id) {
        EnvMgr_GetEnvPtr(id)->_getDvQmkEntryPrimitive()->_setDrawCallback(
            [](DvQmkEnvEntry*, DvEnv*, PxUint32 phase) -> PxUint32 {
                if (phase == 1) masks.push_back(DvEnvGetDebugDrawTypeMask());
                return 1;
            },
            nullptr);
    }
    const DEBUG_ENV_DRAW kept = gDebugEnvDraw;
    // "NONE" (0) in passes 0-34; the debug pass keeps the mask it found (3),
    // which still draws its entry.
    gDebugEnvDraw.maskType = 2;
    DvEnvSetDebugDrawTypeMask(3);
    EnvMgr_RenderEnv(-1);
    gDebugEnvDraw = kept;
    std::vector<PxUint32> expected(ENV_ID_MAX, 0u);
    expected[ENV_ID_DEBUG] = 3u;
    EXPECT_EQ(masks, expected);
    EXPECT_EQ(DvEnvGetDebugDrawTypeMask(), 3u);
    DvEnvSetDebugDrawTypeMask(0);
}
#endif

TEST_F(EnvMgrGL, APassWithoutCameraIsSkippedButTheOthersRender)
{
    EnvMgr_GetEnvPtr(12)->SetCamera(nullptr);
    for (int id = 0; id < ENV_ID_MAX; ++id) Recorder(id);
    EnvMgr_RenderEnv(-1);
    EXPECT_EQ(g_renderOrder.size(), 35u);
    EXPECT_EQ(std::find(g_renderOrder.begin(), g_renderOrder.end(), 12), g_renderOrder.end());
    EXPECT_FALSE(EnvMgr_IsEnableRender(12));
    EXPECT_EQ(EnvMgr_GetEnvPtr(99), nullptr);
    EXPECT_EQ(EnvMgr_SetEnv(36), nullptr);
    EXPECT_EQ(EnvMgr_GetEnvPtr(-1), EnvMgr_GetEnvPtr(EnvMgr_GetCurrEnv()));
}

// The model draw counters a pass reads after it rendered count that pass's
// draws: a model drawn in the pass before the game pass, and in earlier
// frames, is not counted again.
TEST_F(EnvMgrGL, TheModelDrawCountersCountTheLastPassOnly)
{
    std::vector<Uint8> image = qnMakeSampleBinFile({"QHOB"});
    auto* model = new DvModel(image.data(), PxUint32(image.size()), false);
    ASSERT_NE(model->GetQnObject(), nullptr);
    auto* object = new DvObject3D(model);
    const PxVector at(0, 0, 0, 1), scale(20, 20, 20, 1);
    PxSint32 requested = -1, culled = -1;
    for (int frame = 0; frame < 2; ++frame) {
        for (const int id : {ENV_ID_GAMEPRE, ENV_ID_GAME}) {
            EnvMgr_SetEnv(id);
            object->Draw(&at, nullptr, &scale);
        }
        for (int id = 0; id <= ENV_ID_GAME; ++id) EnvMgr_RenderEnv(id);
        DvDrawModel_GetCullingInfo(&requested, &culled);
        EXPECT_EQ(requested, 1) << "frame " << frame;
        EXPECT_EQ(culled, 0) << "frame " << frame;
        rig_.System().NextFrame();
    }
    object->Destroy();
    model->Destroy();
    rig_.System().NextFrame();
}

TEST_F(EnvMgrGL, PassGettersAnswerNothingForIdsOutsideThePassTable)
{
    // Targets in every pass and a curtain colour: what lies around the pass
    // table is not null, so a getter that reads there is seen.
    EnvMgr_SetCurtain(1, 0xFFFFFFFFu);
    for (int id = 0; id < ENV_ID_MAX; ++id) {
        if (id == ENV_ID_GAME) continue;
        ASSERT_TRUE(EnvMgr_SetRenderTex(id, 4, 4, 0));
        ASSERT_TRUE(EnvMgr_SetRenderTex(id, 4, 4, 1));
        ASSERT_TRUE(EnvMgr_SetRenderCopyTex(id, 4, 4));
    }
    for (int id : {-1, -37, int(ENV_ID_MAX), int(ENV_ID_MAX) + 1, 1000}) {
        EXPECT_EQ(EnvMgr_GetRenderTex(id, 0), nullptr) << id;
        EXPECT_EQ(EnvMgr_GetRenderTex(id, 1), nullptr) << id;
        EXPECT_EQ(EnvMgr_GetRenderDepth(id, 0), nullptr) << id;
        EXPECT_EQ(EnvMgr_GetRenderDepth(id, 1), nullptr) << id;
        EXPECT_EQ(EnvMgr_GetRenderCopyTex(id), nullptr) << id;
        EXPECT_EQ(EnvMgr_GetRenderCopyDepth(id), nullptr) << id;
        EXPECT_FALSE(EnvMgr_IsEnableRender(id)) << id;
        EXPECT_EQ(EnvMgr_GetFBOPtr(id), nullptr) << id;
    }
    EXPECT_NE(EnvMgr_GetRenderTex(ENV_ID_MAX - 1, 1), nullptr);
    EXPECT_TRUE(EnvMgr_IsEnableRender(ENV_ID_MAX - 1));
    EnvMgr_SetCurtain(0, 0);
}

TEST_F(EnvMgrGL, TheGamePassRendersAtTheGameWidthAndIsMagnifiedOverTheDisplay)
{
    EnvMgr_InitGameScreenMag();
    // Pass 5 renders 320 x 240 into its own texture; the rest of the list is its
    // depth texture, its copy texture and pass 7's depth texture.
    EXPECT_EQ(g_made, (std::vector<PxUint32>{0xF5000000, 0xF7000000, 0xF5000000, 0xF7000000}));
    const TestSurface* tex = AsTest(EnvMgr_GetRenderTex(ENV_ID_GAME, 0));
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->w, 320);
    EXPECT_EQ(tex->h, 240);
    // A quad over the left half of the game screen, in its own 320 x 240 pixels.
    Quad(ENV_ID_GAME, 0, 0, 160, 240, 0xFFFF0000u);
    EnvMgr_RenderEnv(ENV_ID_GAME);
    // Magnified: the left half of the whole display; the right half shows the
    // back colour (0.1, 0.1, 0.3) the game pass was cleared with.
    const Rgba back = {26, 26, 76, 255};
    EXPECT_EQ(Pixel(40, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(300, 440), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(340, 40), back);
    EXPECT_EQ(Pixel(600, 440), back);
    // The copy texture received the rendered image.
    const TestSurface* copy = AsTest(EnvMgr_GetRenderCopyTex(ENV_ID_GAME));
    ASSERT_NE(copy, nullptr);
    std::vector<unsigned char> img(320 * 240 * 4);
    glBindTexture(GL_TEXTURE_2D, copy->name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(img[(120 * 320 + 80) * 4], 255);
    EXPECT_EQ(img[(120 * 320 + 240) * 4], 26);
}

TEST_F(EnvMgrGL, PassFiveIgnoresTheOrdinaryTargetCalls)
{
    EXPECT_TRUE(EnvMgr_SetRenderTex(ENV_ID_GAME, 64, 64, 0));
    EXPECT_TRUE(EnvMgr_SetRenderCopyTex(ENV_ID_GAME, 64, 64));
    EXPECT_TRUE(g_made.empty());
    EnvMgr_InitGameScreenMag();
    DvTextureSurface* t = EnvMgr_GetRenderTex(ENV_ID_GAME, 0);
    EXPECT_TRUE(EnvMgr_ClearRenderTex(ENV_ID_GAME));
    EXPECT_EQ(EnvMgr_GetRenderTex(ENV_ID_GAME, 0), t);
}

TEST_F(EnvMgrGL, TwoSlotsAlternateAndClearingOneReattachesTheOther)
{
    ASSERT_TRUE(EnvMgr_SetRenderTex(ENV_ID_POSTEFFECT0, 32, 32, 0));
    ASSERT_TRUE(EnvMgr_SetRenderTex(ENV_ID_POSTEFFECT0, 32, 32, 1));
    DvFBOFrameBuffer* fbo = EnvMgr_GetFBOPtr(ENV_ID_POSTEFFECT0);
    ASSERT_NE(fbo, nullptr);
    std::vector<PxUint32> used;
    for (int frame = 0; frame < 3; ++frame) {
        Quad(ENV_ID_POSTEFFECT0, 0, 0, 8, 8, 0xFFFFFFFFu);
        EnvMgr_RenderEnv(ENV_ID_POSTEFFECT0);
        used.push_back(g_EnvMgr->GetPingPong(ENV_ID_POSTEFFECT0));
        EXPECT_EQ(fbo->_getTexture(DV_FBO_COLOR_ATTACHMENT0), EnvMgr_GetRenderTex(ENV_ID_POSTEFFECT0, used.back()));
        rig_.System().NextFrame();
    }
    EXPECT_EQ(used, (std::vector<PxUint32>{1, 0, 1}));
    EnvMgr_ClearRenderTex(ENV_ID_POSTEFFECT0);
    EXPECT_EQ(EnvMgr_GetRenderTex(ENV_ID_POSTEFFECT0, 0), nullptr);
    EXPECT_EQ(fbo->_getTexture(DV_FBO_COLOR_ATTACHMENT0), EnvMgr_GetRenderTex(ENV_ID_POSTEFFECT0, 1));
}

TEST_F(EnvMgrGL, PassesSixAndSevenDrawOverWhatTheirTargetHolds)
{
    EnvMgr_InitGameScreenMag();   // pass 7 draws into pass 5's 320 x 240 colour texture
    screens_[ENV_ID_PARTICLE]->SetRect(0, 0, 320, 240);
    screens_[ENV_ID_PARTICLE]->SetCenter(160, 120);
    for (int id : {int(ENV_ID_SURROUND), int(ENV_ID_GAMEPOST)}) {
        screens_[id]->SetRect(0, 0, 320, 240);
        screens_[id]->SetCenter(160, 120);
        ASSERT_TRUE(EnvMgr_SetRenderTex(id, 320, 240, 0));
    }
    // Pass 6 never clears its depth texture: it starts at the far plane here.
    const std::vector<float> far(320 * 240, 1.0f);
    glBindTexture(GL_TEXTURE_2D, AsTest(EnvMgr_GetRenderDepth(ENV_ID_SURROUND, 0))->name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 320, 240, GL_DEPTH_COMPONENT, GL_FLOAT, far.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const struct {
        int id;
        bool keepsColour;
    } cases[] = {{ENV_ID_SURROUND, true}, {ENV_ID_PARTICLE, true}, {ENV_ID_GAMEPOST, false}};
    for (const auto& c : cases) {
        // A strip on the left one frame, one on the right the next.
        Quad(c.id, 0, 0, 100, 240, 0xFFFF0000u);
        EnvMgr_RenderEnv(c.id);
        rig_.System().NextFrame();
        Quad(c.id, 200, 0, 300, 240, 0xFF00FF00u);
        EnvMgr_RenderEnv(c.id);
        rig_.System().NextFrame();
        const int target = c.id == ENV_ID_PARTICLE ? int(ENV_ID_GAME) : c.id;
        const TestSurface* tex = AsTest(EnvMgr_GetRenderTex(target, 0));
        ASSERT_NE(tex, nullptr) << c.id;
        std::vector<unsigned char> img(320 * 240 * 4);
        glBindTexture(GL_TEXTURE_2D, tex->name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const unsigned char* left = &img[(120 * 320 + 50) * 4];
        const unsigned char* right = &img[(120 * 320 + 250) * 4];
        EXPECT_EQ(left[0] == 255 && left[1] == 0, c.keepsColour) << c.id;
        EXPECT_EQ(right[1], 255) << c.id;
    }
}

// An empty pass clears once and then skips its empty frames. One that had
// cleared into the window before it got its targets clears them at its next
// render all the same: a new texture never shows what it held unset (here a
// red colour and a depth of 0 written into it first).
TEST_F(EnvMgrGL, APassGivenNewTargetsClearsThemAtItsNextEmptyRender)
{
    auto setColour = [](GLuint name) {
        std::vector<unsigned char> img(32 * 32 * 4, 0);
        for (size_t i = 0; i < img.size(); i += 4) img[i] = 255, img[i + 3] = 255;
        glBindTexture(GL_TEXTURE_2D, name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    auto setDepth = [](const TestSurface* t) {
        const std::vector<float> nearest(size_t(t->w) * size_t(t->h), 0.0f);
        glBindTexture(GL_TEXTURE_2D, t->name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->w, t->h, GL_DEPTH_COMPONENT, GL_FLOAT, nearest.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    auto colourAt = [](GLuint name) {
        std::vector<unsigned char> img(32 * 32 * 4);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return std::vector<unsigned char>(img.begin() + (16 * 32 + 16) * 4, img.begin() + (16 * 32 + 16) * 4 + 4);
    };
    auto depthAt = [](const TestSurface* t) {   // at the middle
        std::vector<float> img(size_t(t->w) * size_t(t->h));
        glBindTexture(GL_TEXTURE_2D, t->name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return img[size_t(t->h / 2) * size_t(t->w) + size_t(t->w / 2)];
    };
    DvSystemSetBackColor(DvColorReal(0, 0, 1, 1));
    struct Case {
        const char* what;
        int id;
        bool copy;   // the copy texture made after the render texture
    };
    const Case cases[] = {{"a shadow map", ENV_ID_SHADOW0, false}, {"a colour pass", ENV_ID_GAMEPOST, false},
                          {"a copy texture", ENV_ID_GAMEPOST, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screens_[c.id]->SetRect(0, 0, 32, 32);
        screens_[c.id]->SetCenter(16, 16);
        if (c.copy) {
            ASSERT_TRUE(EnvMgr_SetRenderTex(c.id, 32, 32, 0));
            EnvMgr_RenderEnv(c.id);
            rig_.System().NextFrame();
        }
        EnvMgr_RenderEnv(c.id);   // empty: cleared once, then skipped
        rig_.System().NextFrame();
        ASSERT_TRUE(EnvMgr_GetEnvPtr(c.id)->_getNoDispElement());
        if (c.copy) {
            ASSERT_TRUE(EnvMgr_SetRenderCopyTex(c.id, 32, 32));
            setColour(AsTest(EnvMgr_GetRenderCopyTex(c.id))->name);
        } else {
            ASSERT_TRUE(EnvMgr_SetRenderTex(c.id, 32, 32, 0));
            if (DvTextureSurface* t = EnvMgr_GetRenderTex(c.id, 0)) setColour(AsTest(t)->name);
            if (DvTextureSurface* t = EnvMgr_GetRenderDepth(c.id, 0)) setDepth(AsTest(t));
        }
        EnvMgr_RenderEnv(c.id);
        rig_.System().NextFrame();
        const std::vector<unsigned char> blue = {0, 0, 255, 255};
        if (c.copy) {
            EXPECT_EQ(colourAt(AsTest(EnvMgr_GetRenderCopyTex(c.id))->name), blue);
        } else {
            if (DvTextureSurface* t = EnvMgr_GetRenderTex(c.id, 0)) {
                EXPECT_EQ(colourAt(AsTest(t)->name), blue);
            }
            if (DvTextureSurface* t = EnvMgr_GetRenderDepth(c.id, 0)) {
                EXPECT_EQ(depthAt(AsTest(t)), 1.0f);
            }
        }
        EnvMgr_ClearRenderCopyTex(c.id);
        EnvMgr_ClearRenderTex(c.id);
    }
    // The particle pass gets a depth texture of its own from the game
    // screen's set-up, after the frames it had rendered empty.
    EnvMgr_RenderEnv(ENV_ID_PARTICLE);
    rig_.System().NextFrame();
    EnvMgr_RenderEnv(ENV_ID_PARTICLE);
    rig_.System().NextFrame();
    EnvMgr_InitGameScreenMag();
    DvTextureSurface* depth = EnvMgr_GetRenderDepth(ENV_ID_PARTICLE, 0);
    ASSERT_NE(depth, nullptr);
    setDepth(AsTest(depth));
    EnvMgr_RenderEnv(ENV_ID_PARTICLE);
    EXPECT_EQ(depthAt(AsTest(depth)), 1.0f) << "the particle pass's depth";
}

TEST_F(EnvMgrGL, TheCurtainCoversOneFrameAfterPassThirtyTwo)
{
    EnvMgr_SetCurtain(1, 0xFF0000FFu);
    Quad(ENV_ID_OVERLAY, 0, 0, 100, 100, 0xFF00FF00u);
    for (int id = 0; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
    EXPECT_EQ(Pixel(300, 300), (Rgba{0, 0, 255, 255}));   // the curtain
    EXPECT_EQ(Pixel(50, 50), (Rgba{0, 255, 0, 255}));     // pass 33 draws over it
    EXPECT_FALSE(EnvMgr_IsCurtain());
}

TEST_F(EnvMgrGL, AnAfterCopyTakesOneFrameIntoSharedBufferZero)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    QNS_TEXINFO info = {name, 0, 0, 0};
    QNS_TEXLIST list = {1, &info};
    auto texel = [&](int x, int y) {
        std::vector<unsigned char> img(size_t(kW) * kH * 4);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const unsigned char* p = &img[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    // Without shared buffer 0 a request only ends.
    EnvMgr_SetAfterCopy(1);
    for (int id = 0; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
    EXPECT_FALSE(EnvMgr_IsAfterCopy());

    QmkBufferManagerAttach(&list, 0, 1);
    // Drawn in pass 32: copied; drawn in pass 33: after the copy.
    Quad(ENV_ID_SPRITE, 0, 0, 100, 100, 0xFF0000FFu);
    Quad(ENV_ID_OVERLAY, 200, 200, 300, 300, 0xFF00FF00u);
    EnvMgr_SetAfterCopy(1);
    for (int id = 0; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
    EXPECT_FALSE(EnvMgr_IsAfterCopy());
    EXPECT_EQ(texel(50, 50), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(texel(250, 250)[1], 0u);
    // The next frame, without a request, leaves the copy as it was.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Quad(ENV_ID_SPRITE, 0, 0, 100, 100, 0xFF00FF00u);
    for (int id = 0; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
    EXPECT_EQ(texel(50, 50), (Rgba{0, 0, 255, 255}));
    QmkBufferManagerDetach(0);
    glDeleteTextures(1, &name);
}

TEST_F(EnvMgrGL, UIOffsetShiftsOnlyTheDisplayRectangleOfPassThirtyThree)
{
    EXPECT_TRUE(EnvMgr_SetUIEnvOffset(16, 8));
    PxFloat32 sx, sy, ex, ey;
    screens_[ENV_ID_OVERLAY]->GetDispRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 16.0f);
    EXPECT_EQ(ey, PxFloat32(kH + 8));
    screens_[ENV_ID_OVERLAY]->GetRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 0.0f);
    EXPECT_TRUE(EnvMgr_SetUIEnvOffset(0, 0));
    screens_[ENV_ID_OVERLAY]->GetDispRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 0.0f);
    EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->SetScreen(nullptr);
    EXPECT_FALSE(EnvMgr_SetUIEnvOffset(1, 1));
}

TEST_F(EnvMgrGL, TheSystemScreenOffsetShiftsPassThirtyThree)
{
    // Each call moves the UI to the next of four places 4 pixels off centre
    // (the counter is shared, so the cycle may begin at any of them).
    PxFloat32 sx, sy, ex, ey;
    for (int i = 0; i < 4; ++i) {
        SetScrOffset();
        screens_[ENV_ID_OVERLAY]->GetDispRect(&sx, &sy, &ex, &ey);
        EXPECT_EQ(std::fabs(sx) + std::fabs(sy), 4.0f) << i;
        EXPECT_EQ(ex - sx, PxFloat32(kW)) << i;
        EXPECT_EQ(ey - sy, PxFloat32(kH)) << i;
    }
    screens_[ENV_ID_OVERLAY]->GetRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 0.0f);
    EXPECT_EQ(sy, 0.0f);
}

TEST_F(EnvMgrGL, TheCameraSlotsTwoDLayersStretchSpritePixelsOverTheDisplay)
{
    ConfigMgr_Init(800, 480);   // the 5:3 class: sprites are 1360 x 768 over the 640 x 480 display
    CamMgrInit();
    ASSERT_TRUE(CamMgr_SetCam(EnvMgr_GetEnvPtr(ENV_ID_OVERLAY), ENV_ID_OVERLAY));
    // A cross of two 32-pixel lines at sprite (682, 388): display (320.9, 242.5).
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    const ZtVectorQNGL cross[4] = {{666, 388, -1}, {698, 388, -1}, {682, 372, -1}, {682, 404, -1}};
    ASSERT_TRUE(DvLine2DDrawList(cross, 4, 2, false));
    EnvMgr_RenderEnv(ENV_ID_OVERLAY);
    const Rgba white = {255, 255, 255, 255};
    int row = 0, column = 0;
    for (int x = 290; x < 350; ++x) row += Pixel(x, 242) == white;
    for (int y = 220; y < 265; ++y) column += Pixel(320, y) == white;
    // 32 sprite pixels are 15 display pixels across and 20 down.
    EXPECT_GE(row, 14);
    EXPECT_LE(row, 17);
    EXPECT_GE(column, 19);
    EXPECT_LE(column, 22);
    EXPECT_EQ(Pixel(313, 242), white);
    EXPECT_NE(Pixel(310, 242), white);
    EXPECT_NE(Pixel(331, 242), white);   // unstretched, the line would reach x = 337
    EXPECT_NE(Pixel(200, 100), white);
    CamMgrExit();
    ConfigMgr_Finish();
}
