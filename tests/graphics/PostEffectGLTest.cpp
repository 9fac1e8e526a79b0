// The post-effect managers over real render passes on a 640 x 480 window:
// the chain's routing through passes 9 to 13, colour correction on a known
// colour, bloom, glare, motion blur, the dynamic environment map, the
// planar reflection and the render debug displays, probed by pixel; and
// their parameter rules and facades.
#include "GL/qnGL.h"
#include "BloomMgr.h"
#include "BlurMgr.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvQmkSortManager.h"
#include "DvTextureLink.h"
#include "DvRenderTarget.h"
#include "DebugInfo.h"
#include "DvScreen.h"
#include "DvQnObjectSwitch.h"
#include "DynamicEnvmapMgr.h"
#include "EnvMgr.h"
#include "EnvMgrDebug.h"
#include "FrameRateMgr.h"
#include "GLXTestContext.h"
#include "GameAtmosphere.h"
#include "GlareMgr.h"
#include "LightingPeers.h"
#include "MeshMgr.h"
#include "PEffectMgr.h"
#include "PostEffectStartup.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "PxTimer.h"
#include "QmkDataTransfer.h"
#include "ReflectMgr.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr int kW = 640, kH = 480;
using Rgb = std::array<int, 3>;

std::string s_shaderDir = QN_SHADER_DIR "/";
const char* Letter(int id) { return id == 1 ? "SHD+" : "SYS+"; }
const char* Directory(int id) { return id == 1 ? s_shaderDir.c_str() : "/nonexistent/"; }

class PostEffectGL : public ::testing::Test {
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
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        ResolutionReset();
        SetResolutionType(1);
        rig_.Start(kW, kH, 0);
        ASSERT_FALSE(HasFatalFailure());
        UseShaderDirectory(QN_SHADER_DIR "/");
        FrameRateMgr_InitVideoRate();
        EnvMgrInit();
        CamMgrInit();
        for (int id = 0; id < CAMMGR_SLOT_2D_FIRST; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id);
        for (int id = CAMMGR_SLOT_2D_FIRST; id < ENV_ID_MAX; ++id) {
            EnvMgr_GetEnvPtr(id)->SetCamera(CamMgr_GetCameraPtr(0));
            EnvMgr_GetEnvPtr(id)->SetScreen(CamMgr_GetScreenPtr(0));
        }
        DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        game->SetLookAt(&eye, &target);
        game->SetQNZNear(1.0f);
        game->SetQNZFar(1000.0f);
        EnvMgr_InitGameScreenMag();
        EnvMgr_SetRenderCopyTex(ENV_ID_GAME, 1, 1);
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        while (glGetError() != GL_NO_ERROR) {}
        Tick();
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        system_.reset();
        EXPECT_EQ(pEffectMgr, nullptr);
        EXPECT_EQ(BloomMgr_Get(), nullptr);
        EXPECT_EQ(pGlareMgr, nullptr);
        CamMgrExit();
        EnvMgrExit();
        FrameRateMgr_Finish();
        ShaderMgrSetFileServers(nullptr);
        PxFileServerFinish();
        rig_.Stop();
        ResolutionReset();
        PxClockSetSource(previousClock_);
    }
    void UseShaderDirectory(const std::string& dir)
    {
        PxFileServerFinish();
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        s_shaderDir = dir;
        ASSERT_TRUE(PxFileServerAssign("SHD+", PXFS_DEVICE_HOST, dir.c_str(), PXFS_TYPE_STDIO));
        static const ShaderMgrFileServers servers = {Letter, Directory};
        ShaderMgrSetFileServers(&servers);
    }
    // One video frame of the frame-rate manager's clock.
    void Tick()
    {
        clock_.Advance(16666);
        FrameRateMgr_ExecServer();
    }
    // The task tree's Main and Draw, every pass rendered, the frame ended.
    void Frame(bool main = true)
    {
        if (main) system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        RenderAll();
    }
    void RenderAll()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(-1);
        glFinish();
    }
    void NextFrame()
    {
        rig_.System().NextFrame();
        Tick();
    }
    static PxFloat32 GameW() { return EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen()->GetWidth(); }
    static PxFloat32 GameH() { return EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen()->GetHeight(); }
    // A 2-D quad in a pass, in the pass's screen pixels; colour 0xAARRGGBB.
    static void Quad(int id, PxFloat32 x0, PxFloat32 y0, PxFloat32 x1, PxFloat32 y1, PxUint32 col, PxFloat32 z = -10)
    {
        DvEnv* env = EnvMgr_SetEnv(id);
        env->SetCurrentMatrix(&PX_UNIT_MATRIX);
        ZtPolygonVertex v[4] = {};
        const PxFloat32 xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = z, v[i].col = col;
        DvPrimitiveBegin();
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
        DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
    // The whole game pass one colour.
    static void Fill(PxUint32 col) { Quad(ENV_ID_GAME, 0, 0, GameW(), GameH(), col); }
    // A 3-D quad facing the z axis at depth z, half-size s, centred on the axis.
    static void Quad3D(int id, PxFloat32 s, PxFloat32 z, PxUint32 col)
    {
        EnvMgr_SetEnv(id)->SetCurrentMatrix(&PX_UNIT_MATRIX);
        ZtPolygonVertex v[4] = {};
        const PxFloat32 xs[4] = {-s, s, -s, s}, ys[4] = {-s, -s, s, s};
        for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = z, v[i].col = col;
        DvPrimitiveBegin();
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_3D, false);
        DvPrimitiveSetPolygonVertex(v, 4, 4, &PX_UNIT_MATRIX);
        DvPrimitiveEnd();
    }
    // RGB at window pixel (x, y), y from the top.
    static Rgb Pixel(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static int Sum(const Rgb& c) { return c[0] + c[1] + c[2]; }
    // RGB of a texture at (x, y) from its bottom row.
    static Rgb TexPixel(DvTextureSurface* s, int x, int y)
    {
        const PxSint32 w = _dvRenderTargetSurfaceWidth(s), h = _dvRenderTargetSurfaceHeight(s);
        std::vector<unsigned char> img(size_t(w) * size_t(h) * 4);
        glBindTexture(GL_TEXTURE_2D, _dvRenderTargetSurfaceName(s));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const size_t o = (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {img[o], img[o + 1], img[o + 2]};
    }
    static PxSint32 Entries(int id) { return EnvMgr_GetEnvPtr(id)->GetEntryNum(); }

    static inline GLXTestContext* s_ctx = nullptr;
    RenderSystemGLRig rig_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_ = nullptr;
};

// The colour-correction program's formula on one colour (0..1).
std::array<float, 3> ColourCorrect(std::array<float, 3> c, float bright, float contrast, float sat, float r, float g,
                                   float b)
{
    for (float& x : c) x = (x + bright - 0.5f) * (1 + contrast) + 0.5f;
    const float l = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    const float f[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) c[i] = std::min(1.0f, std::max(0.0f, (l + (c[i] - l) * sat) * f[i]));
    return c;
}

::testing::AssertionResult Close(const Rgb& got, const Rgb& expected, int tol)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - expected[i]) > tol)
            return ::testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") vs ("
                                                 << expected[0] << ", " << expected[1] << ", " << expected[2] << ")";
    return ::testing::AssertionSuccess();
}
}  // namespace

// ---- the chain ---------------------------------------------------------------------
TEST_F(PostEffectGL, ColourCorrectionMapsAKnownColourAndReachesTheFrameBuffer)
{
    PostEffect_CreateRenderManagers(root_);
    ASSERT_NE(pEffectMgr, nullptr);
    PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    PEffectMgr_SetBrightParam(0.1f);
    PEffectMgr_SetContrastParam(0.5f);
    PEffectMgr_SetSaturationParam(0.5f);
    PEffectMgr_SetColorFilterParam(1.0f, 0.8f, 1.0f);
    Fill(0xFF669933u);   // (0.4, 0.6, 0.2)
    Frame();
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 1);
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT0), 0);
    const auto e = ColourCorrect({0.4f, 0.6f, 0.2f}, 0.1f, 0.5f, 0.5f, 1.0f, 0.8f, 1.0f);
    const Rgb expected = {int(e[0] * 255 + 0.5f), int(e[1] * 255 + 0.5f), int(e[2] * 255 + 0.5f)};
    EXPECT_TRUE(Close(Pixel(320, 240), expected, 3)) << Pixel(320, 240)[0] << " " << Pixel(320, 240)[1];
    EXPECT_TRUE(Close(Pixel(10, 470), expected, 3));
    // The getters read the program's slots back.
    PxFloat32 v = 0, r = 0, g = 0, b = 0;
    PEffectMgr_GetBrightParam(&v);
    EXPECT_FLOAT_EQ(v, 0.1f);
    PEffectMgr_GetColorFilterParam(&r, &g, &b);
    EXPECT_FLOAT_EQ(g, 0.8f);
}

TEST_F(PostEffectGL, NoEffectOnLeavesTheMagnifiedGameSceneAndStillTakesTheView)
{
    PostEffect_CreateRenderManagers(root_);
    Fill(0xFF336699u);
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    const PxVector eye(5, 0, 100, 1), target(0, 0, 0, 1);
    game->SetLookAt(&eye, &target);
    Frame();
    for (int p = ENV_ID_POSTEFFECT0; p <= ENV_ID_POSTEFFECT_OUT; ++p) EXPECT_EQ(Entries(p), 0) << p;
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{0x33, 0x66, 0x99}), 1));
    EXPECT_EQ(pEffectMgr->GetBackBlurPreView().m[12], game->GetMatrix()->m[12]);
}

// A colour program over the game picture texel for pixel: the picture is put
// straight into the game pass's texture (a ramp whose every pixel differs
// from its neighbours, every channel value present), the passes after the
// game pass rendered, and the whole display read back. Neutral parameters
// copy it byte for byte; others give the program's formula on every pixel.
// The texture keeps its linear filters for the draws after it.
TEST_F(PostEffectGL, AColourProgramMeetsTheGamePictureTexelForPixelOverARamp)
{
    PostEffect_CreateRenderManagers(root_);
    DvTextureSurface* game = EnvMgr_GetRenderTex(ENV_ID_GAME, 0);
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(_dvRenderTargetSurfaceWidth(game), kW);
    ASSERT_EQ(_dvRenderTargetSurfaceHeight(game), kH);
    std::vector<unsigned char> ramp(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = &ramp[(size_t(y) * kW + size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y * 3 + (x >> 8));
            p[2] = static_cast<unsigned char>(x * 7 + y * 13);
            p[3] = 255;
        }
    }
    const GLuint name = _dvRenderTargetSurfaceName(game);
    struct Case {
        const char* what;
        float bright, contrast, sat, r, g, b;
    };
    const Case cases[] = {
        {"neutral", 0, 0, 1, 1, 1, 1},
        {"corrected", 0.05f, 0.3f, 0.6f, 1.0f, 0.85f, 0.95f},
    };
    for (const Case& c : cases) {
        PEffectMgr_OffAll();
        PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
        PEffectMgr_SetBrightParam(c.bright);
        PEffectMgr_SetContrastParam(c.contrast);
        PEffectMgr_SetSaturationParam(c.sat);
        PEffectMgr_SetColorFilterParam(c.r, c.g, c.b);
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, ramp.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int id = ENV_ID_GAME + 1; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
        glFinish();
        std::vector<unsigned char> shown(ramp.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, shown.data());
        int wrong = 0, first = -1;
        for (size_t i = 0; i < size_t(kW) * kH; ++i) {
            const unsigned char* in = &ramp[i * 4];
            const auto e = ColourCorrect({in[0] / 255.0f, in[1] / 255.0f, in[2] / 255.0f}, c.bright, c.contrast, c.sat,
                                         c.r, c.g, c.b);
            for (int k = 0; k < 3; ++k) {
                const int expected = int(e[size_t(k)] * 255 + 0.5f);
                // Neutral: the very bytes; else the GPU's float rounding, within 1.
                if (std::abs(shown[i * 4 + size_t(k)] - expected) > (c.bright == 0 ? 0 : 1)) {
                    if (first < 0) first = int(i);
                    ++wrong;
                    break;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.what << ": first at pixel " << first % kW << ", " << first / kW << " from the bottom";
        GLint minFilter = 0, magFilter = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(minFilter, GL_LINEAR) << c.what;
        EXPECT_EQ(magFilter, GL_LINEAR) << c.what;
        NextFrame();
    }
    PEffectMgr_OffAll();
}

// The back buffer after the passes up to the post-effect output pass, and
// after all of them: a one-pass effect draws the whole display, so the game
// picture is not magnified under it first; other chains keep it.
TEST_F(PostEffectGL, AOnePassEffectCoversTheDisplaySoTheGamePictureIsNotMagnifiedUnderIt)
{
    struct Case {
        std::vector<POSTEFFECT_EFFECT_TYPE_ENUM> on;
        bool magnified;   // the game picture reaches the display before the output pass
    };
    const Case cases[] = {
        {{}, true},
        {{PEFFECT_TYPE_COLORCORRECTION}, false},
        {{PEFFECT_TYPE_MONOCHROME, PEFFECT_TYPE_COLORCORRECTION}, false},
        {{PEFFECT_TYPE_BLUR}, true},
    };
    PostEffect_CreateRenderManagers(root_);
    const Rgb marker = {0xFF, 0x00, 0xFF}, scene = {0x33, 0x66, 0x99};
    for (const Case& c : cases) {
        for (int t = 0; t < PEFFECT_TYPE_MAX; ++t) PEffectMgr_OffEach(t);
        for (POSTEFFECT_EFFECT_TYPE_ENUM t : c.on) PEffectMgr_OnEach(t);
        if (!c.on.empty()) PEffectMgr_SetMonoParam(0.0f);
        Fill(0xFF336699u);
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int id = 0; id < ENV_ID_POSTEFFECT_OUT; ++id) EnvMgr_RenderEnv(id);
        glFinish();
        const Rgb before = Pixel(320, 240);
        EXPECT_TRUE(Close(before, c.magnified ? scene : marker, 1))
            << c.on.size() << " types: " << before[0] << " " << before[1] << " " << before[2];
        for (int id = ENV_ID_POSTEFFECT_OUT; id < ENV_ID_MAX; ++id) EnvMgr_RenderEnv(id);
        glFinish();
        EXPECT_TRUE(Close(Pixel(320, 240), scene, 3)) << c.on.size() << " types";
        EXPECT_TRUE(Close(Pixel(5, 5), scene, 3)) << c.on.size() << " types";
        NextFrame();
    }
    for (int t = 0; t < PEFFECT_TYPE_MAX; ++t) PEffectMgr_OffEach(t);
}

// Which passes a set of types fills, as the chain routes them.
struct RouteCase {
    std::vector<POSTEFFECT_EFFECT_TYPE_ENUM> on;
    std::array<int, 5> entries;   // passes 9 .. 13
    bool viewTaken;               // every type fitted: the view matrix is taken
};

TEST_F(PostEffectGL, TheChainRoutesTypesThroughTheFivePassesInTypeOrder)
{
    PostEffect_CreateRenderManagers(root_);
    const RouteCase cases[] = {
        {{PEFFECT_TYPE_COLORCORRECTION}, {0, 0, 0, 0, 1}, true},
        {{PEFFECT_TYPE_COLORCORRECTION, PEFFECT_TYPE_BLUR}, {1, 1, 0, 0, 1}, true},
        {{PEFFECT_TYPE_BLUR, PEFFECT_TYPE_DOF}, {1, 1, 1, 1, 1}, true},
        {{PEFFECT_TYPE_BLUR, PEFFECT_TYPE_COLORCORRECTION, PEFFECT_TYPE_DOF}, {1, 1, 0, 0, 1}, false},
        {{PEFFECT_TYPE_MONOCHROME, PEFFECT_TYPE_SEPIA, PEFFECT_TYPE_COLORCORRECTION, PEFFECT_TYPE_SOLARIZATION,
          PEFFECT_TYPE_POSTARIZATION, PEFFECT_TYPE_MOSAIC},
         {1, 1, 1, 1, 1},
         false},
        {{PEFFECT_TYPE_BUMP, PEFFECT_TYPE_BLUR, PEFFECT_TYPE_COLORCORRECTION}, {1, 1, 1, 1, 1}, true},
    };
    for (const RouteCase& c : cases) {
        PEffectMgr_OffAll();
        for (auto t : c.on) PEffectMgr_OnEach(t);
        DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
        const PxVector eye(PxFloat32(std::rand() % 50 + 1), 0, 100, 1), target(0, 0, 0, 1);
        game->SetLookAt(&eye, &target);
        const PxFloat32 before = pEffectMgr->GetBackBlurPreView().m[12];
        system_->ExecMain();
        pEffectMgr->Draw();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Entries(ENV_ID_POSTEFFECT0 + i), c.entries[size_t(i)]) << c.on.size() << " " << i;
        const PxFloat32 after = pEffectMgr->GetBackBlurPreView().m[12];
        if (c.viewTaken) {
            EXPECT_EQ(after, game->GetMatrix()->m[12]);
        } else {
            EXPECT_EQ(after, before);
        }
        NextFrame();
    }
    EXPECT_EQ(pEffectMgr->GetInputEnv(0, 5), -1);
    EXPECT_EQ(pEffectMgr->GetOutputEnv(PEFFECT_TYPE_DOF, 2, 3), -1);
    EXPECT_EQ(pEffectMgr->GetOutputEnv(PEFFECT_TYPE_BLUR, 2, 0), 10);
    EXPECT_EQ(pEffectMgr->GetOutputEnv(PEFFECT_TYPE_BLUR, 1, 0), 13);
}

// What each batch of the chain reads: its source pass's colour, its program
// and its extra textures in their units' order. -1 for the game pass's depth.
TEST_F(PostEffectGL, EveryBatchReadsItsSourceWithItsProgramAndExtraTextures)
{
    PostEffect_CreateRenderManagers(root_);
    constexpr int kDepth = -1;
    struct Read {
        int pass, source, program;
        std::vector<int> extra;   // pass colours, or kDepth
    };
    struct Case {
        std::vector<POSTEFFECT_EFFECT_TYPE_ENUM> on;
        std::vector<Read> reads;
    } cases[] = {
        {{PEFFECT_TYPE_BLUR, PEFFECT_TYPE_DOF},
         {{9, 5, 5, {}}, {10, 9, 6, {}}, {11, 10, 5, {}}, {12, 11, 6, {}}, {13, 10, 13, {kDepth, 12}}}},
        {{PEFFECT_TYPE_BUMP, PEFFECT_TYPE_BLUR, PEFFECT_TYPE_COLORCORRECTION},
         {{9, 5, 21, {}}, {10, 5, 24, {9, kDepth}}, {11, 10, 5, {}}, {12, 11, 6, {}}, {13, 12, 2, {}}}},
        {{PEFFECT_TYPE_FOG}, {{13, 5, 28, {kDepth}}}},
        {{PEFFECT_TYPE_BACKBLUR}, {{13, 5, 27, {kDepth}}}},
        {{PEFFECT_TYPE_LIGHTSCATTERING}, {{13, 5, 26, {kDepth}}}},
    };
    auto unitOf = [](int pass) { return _dvTextureLinkUnitOfSurface(EnvMgr_GetRenderTex(pass, 0)); };
    DvTextureUnit* depth = _dvTextureLinkUnitOfSurface(EnvMgr_GetRenderDepth(ENV_ID_GAME, 0));
    ASSERT_NE(depth, nullptr);
    for (const Case& c : cases) {
        PEffectMgr_OffAll();
        for (auto t : c.on) PEffectMgr_OnEach(t);
        system_->ExecMain();
        pEffectMgr->Draw();
        for (const Read& r : c.reads) {
            SCOPED_TRACE(std::to_string(c.on.size()) + " types, pass " + std::to_string(r.pass));
            DvEnv* env = EnvMgr_GetEnvPtr(r.pass);
            ASSERT_EQ(env->GetEntryNum(), 1);
            const auto* w = static_cast<const DvPrimitiveEntryWork*>(env->_getEntry(0)->_getDrawBuffer());
            ASSERT_TRUE(w && w->_dv_top);
            const DvPrimitiveEntryUnit& u = *w->_dv_top;
            EXPECT_EQ(u._dv_texunit, unitOf(r.source));
            EXPECT_EQ(u._dv_shader._shader_program_no, pEffectMgr->GetShader(r.program)._shader_program_no);
            ASSERT_EQ(u._dv_texunit_ext_num, r.extra.empty() ? -1 : PxSint32(r.extra.size()));   // -1: none set
            for (size_t k = 0; k < r.extra.size(); ++k)
                EXPECT_EQ(u._dv_texunit_ext[k], r.extra[k] == kDepth ? depth : unitOf(r.extra[k])) << "unit " << 4 + k;
        }
        NextFrame();
    }
}

// The back blur turns the picture by the camera's move since the last frame:
// the previous view after undoing this one, and the camera's depth range.
TEST_F(PostEffectGL, BackBlurTakesTheCamerasMoveSinceTheLastFrameAndItsDepthRange)
{
    PostEffect_CreateRenderManagers(root_);
    PEffectMgr_OffAll();
    PEffectMgr_OnEach(PEFFECT_TYPE_BACKBLUR);
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    const PxVector eye0(10, 5, 100, 1), eye1(-20, 8, 90, 1), target(0, 0, 0, 1);
    game->SetLookAt(&eye0, &target);
    system_->ExecMain();
    pEffectMgr->Draw();
    const PxMatrix before = *game->GetMatrix();
    NextFrame();
    game->SetLookAt(&eye1, &target);
    system_->ExecMain();
    pEffectMgr->Draw();
    PxMatrix inv, want;
    PxMatrixInvert(inv, *game->GetMatrix());
    PxMatrixMul(want, before, inv);
    const DvEnv* env = EnvMgr_GetEnvPtr(ENV_ID_POSTEFFECT_OUT);
    ASSERT_EQ(env->GetEntryNum(), 1);
    const auto* w = static_cast<const DvPrimitiveEntryWork*>(env->_getEntry(0)->_getDrawBuffer());
    ASSERT_TRUE(w && w->_dv_top);
    const PxFloat32* f = w->_dv_top->_dv_shader._uniform_value_argf;
    const int elems[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(f[k], want.m[elems[k]]) << "preview[" << k << "]";
    EXPECT_EQ(f[13], game->GetQNZNear());
    EXPECT_EQ(f[14], game->GetQNZFar());
    EXPECT_NE(game->GetQNZNear(), game->GetQNZFar());
    NextFrame();
}

TEST_F(PostEffectGL, ATypeWhoseProgramDidNotBuildIsNeverDrawnAndTheOthersStillFit)
{
    // A shader tree without the sepia pair.
    const fs::path dir = fs::temp_directory_path() / ("pfx_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(QN_SHADER_DIR))
        if (e.path().stem() != "Sepia") fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    UseShaderDirectory(dir.string() + "/");
    PostEffect_CreateRenderManagers(root_);
    EXPECT_FALSE(pEffectMgr->IsDrawable(PEFFECT_TYPE_SEPIA) && pEffectMgr->IsStartedEachEffect(PEFFECT_TYPE_SEPIA));
    PEffectMgr_OnEach(PEFFECT_TYPE_SEPIA);
    PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    EXPECT_FALSE(pEffectMgr->IsDrawable(PEFFECT_TYPE_SEPIA));
    EXPECT_EQ(pEffectMgr->Get_ActiveNum(), 1);
    Fill(0xFF808080u);
    Frame();
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT0), 0);
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 1);
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{128, 128, 128}), 2));
    fs::remove_all(dir);
}

TEST_F(PostEffectGL, EveryChainProgramBuildsWithItsSamplers)
{
    PostEffect_CreateRenderManagers(root_);
    for (int i = 0; i < PEFFECT_PROGRAM_NUM; ++i) {
        const DvPrimitiveShader& s = pEffectMgr->GetShader(i);
        EXPECT_GT(s._shader_program_no, 0) << PEffectProgramName[i];
        EXPECT_GE(s._uniform_location_texture, 0) << PEffectProgramName[i];
    }
    // The texture-unit samplers: depth, emboss and blur inputs.
    EXPECT_GE(pEffectMgr->GetShader(13)._uniform_location_argi[0], 0);
    EXPECT_GE(pEffectMgr->GetShader(13)._uniform_location_argi[1], 0);
    EXPECT_GE(pEffectMgr->GetShader(24)._uniform_location_argi[0], 0);
    EXPECT_GE(pEffectMgr->GetShader(28)._uniform_location_argi[1], 0);
    for (int k = 0; k < 18; ++k) EXPECT_GE(pEffectMgr->GetShader(27)._uniform_location_argf[k], 0) << k;
    for (int k = 1; k <= 3; ++k) EXPECT_GE(pEffectMgr->GetShader(26)._uniform_location_argi[k], 0) << k;
    for (int i = 0; i < 4; ++i) EXPECT_GT(pGlareMgr->GetShader(i)._shader_program_no, 0) << i;
    for (int i = 0; i < BLOOM_STEP_NUM; ++i) EXPECT_GT(BloomMgr_Get()->GetShader(i)._shader_program_no, 0) << i;
    EXPECT_TRUE(pGlareMgr->IsBuilt());
    EXPECT_TRUE(BloomMgr_Get()->IsBuilt());
}

TEST_F(PostEffectGL, EveryTypeDrawsIntoTheLastPassWithoutAGLError)
{
    PostEffect_CreateRenderManagers(root_);
    AddFogParam fog = {0, 0, 50, 100, 1, 1, 1, 1, 0, 0};
    PEffectMgr_SetAddFogParam(&fog);
    for (int t = 0; t < PEFFECT_TYPE_MAX; ++t) {
        PEffectMgr_OffAll();
        PEffectMgr_OnEach(t);
        Quad(ENV_ID_GAME, 0, 0, GameW() / 2, GameH(), 0xFF202020u);
        Quad(ENV_ID_GAME, GameW() / 2, 0, GameW(), GameH(), 0xFFE0E0E0u);
        Frame();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << t;
        EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 1) << t;
        NextFrame();
    }
}

TEST_F(PostEffectGL, LightScatteringKeepsThePictureUpright)
{
    PostEffect_CreateRenderManagers(root_);
    PEffectMgr_OnEach(PEFFECT_TYPE_LIGHTSCATTERING);
    // The defaults but a short depth scale: the scene is dimmed, not gone.
    LightScatteringParam ls = {{0, 0, 0}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, {0, 0, 1}, -0.7f, 1, 5, 0};
    PEffectMgr_SetLightScatteringParam(&ls);
    glUseProgramObjectARB(0);
    Quad(ENV_ID_GAME, 0, 0, GameW(), GameH() / 2, 0xFFFF0000u);
    Quad(ENV_ID_GAME, 0, GameH() / 2, GameW(), GameH(), 0xFF0000FFu);
    Frame();
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 1);
    const Rgb top = Pixel(320, 60), bottom = Pixel(320, 420);
    EXPECT_GT(top[0], top[2] + 100) << top[0] << " " << top[2];
    EXPECT_GT(bottom[2], bottom[0] + 100) << bottom[0] << " " << bottom[2];
    // Scattered in either configuration: dimmed and hazed.
    EXPECT_FALSE(Close(top, Rgb{255, 0, 0}, 2));
}

// ---- parameters --------------------------------------------------------------------
TEST_F(PostEffectGL, ParameterRulesOfThePostEffectManager)
{
    PostEffect_CreateRenderManagers(root_);
    // Blur weights: exp(-(i + 0.5)^2 / 32), summing to half the rate.
    BlurParam bp = {4, 1};
    PEffectMgr_SetBlurParam(&bp);
    float sum = 0;
    for (int i = 0; i < 8; ++i) sum += pEffectMgr->GetShader(5)._uniform_value_argf[4 + i];
    EXPECT_NEAR(sum, 0.5f, 1e-5f);
    EXPECT_NEAR(pEffectMgr->GetShader(5)._uniform_value_argf[5] / pEffectMgr->GetShader(5)._uniform_value_argf[4],
                std::exp(-(2.25f - 0.25f) / 32.0f), 1e-5f);
    // The curve takes the width squared: a negative width blurs as its size.
    const float first = pEffectMgr->GetShader(5)._uniform_value_argf[4];
    bp = {-4, 1};
    PEffectMgr_SetBlurParam(&bp);
    EXPECT_FLOAT_EQ(pEffectMgr->GetShader(5)._uniform_value_argf[4], first);
    // A width of 0 passes the picture through instead of dividing by zero.
    bp = {0, 1};
    PEffectMgr_SetBlurParam(&bp);
    EXPECT_FLOAT_EQ(pEffectMgr->GetShader(5)._uniform_value_argf[4], 0.5f);
    // Depth of field: distances put in order, width raised to 0.05 for the blur.
    DoFParam dof = {0, 0, 0, 0, 0};
    PEffectMgr_SetDoFParam(&dof);
    auto d = [](float z) { return 1000.0f / 999.0f - 1000.0f / (999.0f * z); };
    EXPECT_NEAR(pEffectMgr->GetShader(13)._uniform_value_argf[0], d(1.01f), 1e-5f);
    EXPECT_NEAR(pEffectMgr->GetShader(13)._uniform_value_argf[1], d(1.02f), 1e-5f);
    EXPECT_NEAR(pEffectMgr->GetShader(13)._uniform_value_argf[2], 1.0f / (d(1.01f) - d(1.0f)), 1.0f);
    // Light scattering: Mg clamped in the uniforms only.
    LightScatteringParam ls = {{-1, 0, 0}, {0.1f, 0.1f, 0.1f}, {1, 1, 1}, {0, 0, 1}, 2.0f, 1, 100, 0};
    PEffectMgr_SetLightScatteringParam(&ls);
    EXPECT_FLOAT_EQ(pEffectMgr->GetShader(26)._uniform_value_argf[1], 0.0f);
    EXPECT_FLOAT_EQ(pEffectMgr->GetShader(26)._uniform_value_argf[2], 2.0f);
    EXPECT_FLOAT_EQ(pEffectMgr->GetShader(26)._uniform_value_argf[3], 2.0f);
    glUseProgramObjectARB(0);
    // Fog: the getter returns the switch and reads the slots back.
    AddFogParam fog = {1, 10, 20, 30, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}, back{};
    PEffectMgr_SetAddFogParam(&fog);
    EXPECT_FALSE(PEffectMgr_GetAddFogParam(&back));
    EXPECT_EQ(back.bYFog, 1);
    EXPECT_FLOAT_EQ(back.FogEnd, 30);
    EXPECT_FLOAT_EQ(back.FogColorB, 0.6f);
    PEffectMgr_OnEach(PEFFECT_TYPE_FOG);
    EXPECT_TRUE(PEffectMgr_GetAddFogParam(&back));
    // Back blur round trip, and types outside 0..24 refused.
    const BBlurParam bb = {1, 2, 3, 4};
    BBlurParam bbBack{};
    PEffectMgr_SetBackBlurParam(&bb);
    PEffectMgr_GetBackBlurParam(&bbBack);
    EXPECT_FLOAT_EQ(bbBack.Scale, 3);
    PEffectMgr_OnEach(25);
    PEffectMgr_OnEach(-1);
    PEffectMgr_OnEach(1000);
    EXPECT_FALSE(PEffectMgr_IsOnEach(25));
    // The lighting code reaches the same manager through its peers.
    LightingPeer::PEffectMgr_SetBrightParam(0.25f);
    PxFloat32 v = 0;
    PEffectMgr_GetBrightParam(&v);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

// A camera whose near and far planes meet: the far plane is raised by 1e-7,
// which a float far of 100 would round away; the depths stay numbers.
TEST_F(PostEffectGL, DepthOfFieldUnderACameraWithNearEqualToFarStaysFinite)
{
    PostEffect_CreateRenderManagers(root_);
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    for (const float plane : {1.0f, 100.0f, 5000.0f}) {
        SCOPED_TRACE(plane);
        game->SetQNZNear(plane);
        game->SetQNZFar(plane);
        const DoFParam dof = {4, 2, 3, 4, 5};
        PEffectMgr_SetDoFParam(&dof);
        const float* v = pEffectMgr->GetShader(13)._uniform_value_argf;
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(v[k])) << "slot " << k << " = " << v[k];
        }
        // The span is 1e-7: d(z) = far (1 - near / z) / 1e-7, rising with z.
        EXPECT_LT(v[0], v[1]);
    }
}

// Effect files send summed values, which can be no number: such a distance is
// out of order and put in order like one too small; a scattering coefficient
// counts as 0 and Mg as 0, so no uniform is left without a number.
TEST_F(PostEffectGL, DistancesAndScatteringValuesThatAreNoNumberAreOrdered)
{
    PostEffect_CreateRenderManagers(root_);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto d = [](float z) { return 1000.0f / 999.0f - 1000.0f / (999.0f * z); };
    const struct {
        DoFParam dof;
        float    ne, fs, fe;
    } cases[] = {
        {{4, 2, nan, nan, nan}, 2.01f, 2.02f, 2.03f},
        {{4, 2, 3, nan, 5}, 3, 3.01f, 5},
        {{4, 2, 3, 4, nan}, 3, 4, 4.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ne + c.fs + c.fe);
        PEffectMgr_SetDoFParam(&c.dof);
        const float* v = pEffectMgr->GetShader(13)._uniform_value_argf;
        EXPECT_NEAR(v[0], d(c.ne), 1e-5f);
        EXPECT_NEAR(v[1], d(c.fs), 1e-5f);
        EXPECT_NEAR(v[2], 1.0f / (d(c.ne) - d(2)), 1.0f);
        EXPECT_NEAR(v[3], 1.0f / (d(c.fe) - d(c.fs)), std::fabs(1e-3f / (d(c.fe) - d(c.fs))));
    }
    LightScatteringParam ls = {{nan, 0.2f, 0.3f}, {0.1f, nan, 0.1f}, {1, 1, 1}, {0, 0, 1}, nan, 1, 100, 0};
    PEffectMgr_SetLightScatteringParam(&ls);
    const float* v = pEffectMgr->GetShader(26)._uniform_value_argf;
    EXPECT_FLOAT_EQ(v[1], 0.07957747f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_FLOAT_EQ(v[3], 0.0f);
    const GLhandleARB prog = GLhandleARB(pEffectMgr->GetShader(26)._shader_program_no);
    const GLint rm = pEffectMgr->GetShader(26)._uniform_location_argi[3];
    if (prog && rm >= 0) {
        GLfloat got[3] = {-1, -1, -1};
        glGetUniformfvARB(prog, rm, got);
        EXPECT_FLOAT_EQ(got[0], 0.1f);
        EXPECT_FLOAT_EQ(got[1], 0.2f);
        EXPECT_FLOAT_EQ(got[2], 0.4f);
    } else {
        ADD_FAILURE() << "the scattering program or its RMScattering uniform is missing";
    }
    glUseProgramObjectARB(0);
}

TEST_F(PostEffectGL, MonochromeFadeFollowsVideoFrames)
{
    PostEffect_CreateRenderManagers(root_);
    PEffectMgr_SetMonoParamFade(0, 1, 0);
    EXPECT_TRUE(PEffectMgr_IsOnEach(PEFFECT_TYPE_MONOCHROME));
    EXPECT_FALSE(pEffectMgr->IsFading());
    EXPECT_FLOAT_EQ(pEffectMgr->GetMonoRate(), 1.0f);
    PEffectMgr_SetMonoParamFade(1, 0, 30);
    for (int i = 0; i < 29; ++i) {
        system_->ExecMain();
        Tick();
    }
    EXPECT_TRUE(pEffectMgr->IsFading());
    EXPECT_NEAR(pEffectMgr->GetMonoRate(), 1.0f / 30.0f, 1e-4f);
    system_->ExecMain();
    EXPECT_FALSE(pEffectMgr->IsFading());
    EXPECT_FLOAT_EQ(pEffectMgr->GetMonoRate(), 0.0f);
}

TEST_F(PostEffectGL, PrefetchSwitchesTheFourEffectsOneCallEach)
{
    PostEffect_CreateRenderManagers(root_);
    const POSTEFFECT_EFFECT_TYPE_ENUM order[] = {PEFFECT_TYPE_DOF, PEFFECT_TYPE_FOG, PEFFECT_TYPE_BACKBLUR,
                                                 PEFFECT_TYPE_COLORCORRECTION};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PEffectMgr_Prefetch(), 25 * i);
        EXPECT_TRUE(PEffectMgr_IsOnEach(order[i]));
        EXPECT_EQ(pEffectMgr->Get_ActiveNum(), 1);
    }
    EXPECT_EQ(PEffectMgr_Prefetch(), 100);
    EXPECT_EQ(PEffectMgr_Prefetch(), 100);
    EXPECT_EQ(pEffectMgr->Get_ActiveNum(), 0);
}

TEST_F(PostEffectGL, OffBeforeMainDoesNotStopThatFramesChain)
{
    PostEffect_CreateRenderManagers(root_);
    PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    PEffectMgr_Off();
    system_->ExecMain();
    pEffectMgr->Draw();
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 1);
    NextFrame();
    system_->ExecMain();
    PEffectMgr_Off();
    pEffectMgr->Draw();
    EXPECT_EQ(Entries(ENV_ID_POSTEFFECT_OUT), 0);
}

// ---- bloom and glare ---------------------------------------------------------------
TEST_F(PostEffectGL, BloomBrightensAroundABrightQuadAndLeavesDarkAreas)
{
    PostEffect_CreateRenderManagers(root_);
    auto scene = [&] {
        Fill(0xFF101010u);
        Quad(ENV_ID_GAME, GameW() * 0.4f, GameH() * 0.4f, GameW() * 0.6f, GameH() * 0.6f, 0xFFFFFFFFu, -5);
    };
    scene();
    Frame();
    const Rgb near0 = Pixel(320, 240 + 60), far0 = Pixel(20, 20);
    NextFrame();
    BloomParam p = {0.5f, 4.0f, 1.0f, 0, 0, 0, 0, 0, 0};
    BloomMgr_On(&p);
    EXPECT_FLOAT_EQ(p.Saturation, 1.0f);   // the post-effect manager's colour values filled in
    scene();
    Frame();
    EXPECT_TRUE(BloomMgr_IsEnable());
    EXPECT_EQ(Entries(ENV_ID_BLOOM_OUT), 1);
    EXPECT_EQ(Entries(25), 0);   // the two smallest levels are not drawn
    const Rgb near1 = Pixel(320, 240 + 60), far1 = Pixel(20, 20);
    EXPECT_GT(Sum(near1), Sum(near0) + 30) << near0[0] << " -> " << near1[0];
    EXPECT_TRUE(Close(far1, far0, 2));
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{255, 255, 255}), 1));
}

TEST_F(PostEffectGL, BloomParameterRules)
{
    PostEffect_CreateRenderManagers(root_);
    CBloomMgr* b = BloomMgr_Get();
    // Power 0 (the default): off at the first Main even after On.
    BloomMgr_On(nullptr);
    EXPECT_TRUE(BloomMgr_IsEnable());
    system_->ExecMain();
    EXPECT_FALSE(BloomMgr_IsEnable());
    // Power 0.5, width 8: level sums 0.25, 0.5, 1 (eight weights).
    BloomParam p = {0.5f, 8.0f, 0.5f, 9, 9, 9, 9, 9, 9};
    BloomMgr_SetParam(&p);
    for (int level = 1; level <= 3; ++level) {
        float s = 0;
        for (int i = 0; i < 8; ++i) s += b->GetShader(2 * level - 1)._uniform_value_argf[4 + i];
        EXPECT_NEAR(s, 0.25f * float(1 << (level - 1)), 1e-5f) << level;
    }
    // Width 0.01 comes back 0.05, with the colour values of the chain.
    p = {0.5f, 0.01f, 1.0f, 0, 0, 0, 0, 0, 0};
    BloomMgr_SetParam(&p);
    EXPECT_FLOAT_EQ(p.BloomWidth, 0.05f);
    EXPECT_FLOAT_EQ(p.Saturation, 1.0f);
    BloomParam got{};
    BloomMgr_GetParam(&got);
    EXPECT_FLOAT_EQ(got.BloomWidth, 0.05f);
    // The lighting code's script command reaches the same manager.
    LightingPeer::BloomParam lp = {0.5f, 4.0f, 2.0f, 0, 0, 0, 0, 0, 0};
    LightingPeer::BloomMgr_On(&lp);
    EXPECT_TRUE(BloomMgr_IsEnable());
    system_->ExecMain();
    EXPECT_TRUE(BloomMgr_IsEnable());
    BloomMgr_GetParam(&got);
    EXPECT_FLOAT_EQ(got.BloomPower, 2.0f);
#if PX_DEBUG
    // A debug item's edit of the requested threshold is applied at the next Main.
    b->RequestedParam().BloomLimit = 0.7f;
    system_->ExecMain();
    BloomMgr_GetParam(&got);
    EXPECT_FLOAT_EQ(got.BloomLimit, 0.7f);
#endif
    // A smooth change shorter than a frame is SetParam at once, the caller's
    // record filled in as SetParam fills it; a longer one is only recorded.
    BloomParam soon = {0.4f, 0.01f, 3.0f, 9, 9, 9, 9, 9, 9};
    BloomMgr_SetSmoothChange(&soon, 0.5f);
    EXPECT_FALSE(BloomMgr_IsSmoothChanging());
    EXPECT_FLOAT_EQ(soon.BloomWidth, 0.05f);
    EXPECT_FLOAT_EQ(soon.Saturation, 1.0f);
    BloomMgr_GetParam(&got);
    EXPECT_FLOAT_EQ(got.BloomPower, 3.0f);
    BloomParam later = {0.6f, 4.0f, 1.0f, 0, 0, 0, 0, 0, 0};
    BloomMgr_SetSmoothChange(&later, 10);
    EXPECT_TRUE(BloomMgr_IsSmoothChanging());
    BloomMgr_GetParam(&got);
    EXPECT_FLOAT_EQ(got.BloomPower, 3.0f);
    BloomMgr_StopSmoothing();
    // A smooth change while off records nothing.
    BloomMgr_Off();
    BloomMgr_SetSmoothChange(&p, 10);
    EXPECT_FALSE(BloomMgr_IsSmoothChanging());
}

TEST_F(PostEffectGL, GlareStreaksFromABrightPoint)
{
    PostEffect_CreateRenderManagers(root_);
    auto scene = [&] {
        Fill(0xFF080808u);
        const PxFloat32 cx = GameW() / 2, cy = GameH() / 2;
        Quad(ENV_ID_GAME, cx - 4, cy - 4, cx + 4, cy + 4, 0xFFFFFFFFu, -5);
    };
    scene();
    Frame();
    const Rgb along0 = Pixel(320 + 40, 240), diag0 = Pixel(320 + 28, 240 + 28);
    NextFrame();
    GlareParam gp = {3, 2, 0.5f};
    GlareMgr_On(&gp);
    scene();
    Frame();
    EXPECT_EQ(Entries(ENV_ID_GLARE_OUT), 1);
    const Rgb along1 = Pixel(320 + 40, 240), along2 = Pixel(320, 240 - 40), diag1 = Pixel(320 + 28, 240 + 28);
    EXPECT_GT(Sum(along1), Sum(along0) + 20) << along1[0];
    EXPECT_GT(Sum(along2), Sum(along0) + 20) << along2[0];
    // Streaks, not a round glow: along the axes brighter than on the diagonal.
    EXPECT_GT(Sum(along1), Sum(diag1) + 10) << diag1[0];
    EXPECT_TRUE(Close(Pixel(20, 20), (Rgb{8, 8, 8}), 2));
    (void)diag0;
}

TEST_F(PostEffectGL, GlareParameterRulesAndModes)
{
    PostEffect_CreateRenderManagers(root_);
    GlareParam p = {0.01f, 1, 0.5f};
    GlareMgr_SetParam(&p);
    EXPECT_FLOAT_EQ(p.GlareWidth, 0.05f);
    p = {5, 1, 0.5f};
    GlareMgr_SetParam(&p);
    float s = 0;
    for (int i = 0; i < 8; ++i) s += pGlareMgr->GetGaussianFactor()[i];
    EXPECT_NEAR(s, 0.5f, 1e-5f);
    EXPECT_NEAR(pGlareMgr->GetGaussianFactor()[1] / pGlareMgr->GetGaussianFactor()[0], std::exp(-2.0f / 50.0f), 1e-5f);
    // The weights sum to half the power; with the tone glare on, to one half whatever the power.
    const auto weightSum = [] {
        float sum = 0;
        for (int i = 0; i < 8; ++i) sum += pGlareMgr->GetGaussianFactor()[i];
        return sum;
    };
    p = {5, 3, 0.5f};
    GlareMgr_SetParam(&p);
    EXPECT_NEAR(weightSum(), 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(pGlareMgr->GetShader(1)._uniform_value_argf[4], pGlareMgr->GetGaussianFactor()[0]);
    EXPECT_FLOAT_EQ(pGlareMgr->GetShader(3)._uniform_value_argf[2], 3.0f);
    GlareMgr_ToneGlareOn(nullptr);
    GlareMgr_SetParam(&p);
    EXPECT_NEAR(weightSum(), 0.5f, 1e-5f);
    GlareMgr_ToneGlareOff();
    p = {5, 1, 0.5f};
    GlareMgr_SetParam(&p);
    // Tone glare on while the glare is on: the glare goes off at Main.
    GlareMgr_On(nullptr);
    GlareMgr_ToneGlareOn(nullptr);
    system_->ExecMain();
    EXPECT_FALSE(pGlareMgr->IsActive());
    EXPECT_TRUE(GlareMgr_GetTGSwitch());
    // The tone glare draws through the same four passes, with the tone rate and tint of the moment.
    GlareMgr_SetToneRate(0.25f);
    GlareMgr_SetTint(0.75f);
    pGlareMgr->Draw();
    EXPECT_FLOAT_EQ(pGlareMgr->GetShader(0)._uniform_value_argf[3], 0.25f);
    EXPECT_FLOAT_EQ(pGlareMgr->GetShader(0)._uniform_value_argf[4], 0.25f);
    for (int pass = ENV_ID_GLARE_BRIGHT; pass <= ENV_ID_GLARE_OUT; ++pass) EXPECT_EQ(Entries(pass), 1) << pass;
    NextFrame();
    // While the glare is on the tone glare is forced off.
    GlareMgr_On(nullptr);
    system_->ExecMain();
    EXPECT_TRUE(pGlareMgr->IsActive());
    EXPECT_FALSE(GlareMgr_GetTGSwitch());
    // A smooth change shorter than a frame applies at once; a longer one is recorded until stopped.
    // Applied as SetParam applies it: the caller's record comes back with the width raised.
    GlareParam soon = {0.01f, 2, 0.25f};
    GlareMgr_SetSmoothChange(&soon, 0.5f);
    EXPECT_FALSE(GlareMgr_IsSmoothChanging());
    EXPECT_EQ(pGlareMgr->GetLastParam().GlarePower, 2.0f);
    EXPECT_EQ(pGlareMgr->GetLastParam().GlareLimit, 0.25f);
    EXPECT_FLOAT_EQ(soon.GlareWidth, 0.05f);
    p = {5, 1, 0.5f};
    GlareMgr_SetSmoothChange(&p, 10.0f);
    EXPECT_TRUE(GlareMgr_IsSmoothChanging());
    EXPECT_EQ(pGlareMgr->GetLastParam().GlarePower, 2.0f) << "nothing applied by the record";
    GlareMgr_StopSmoothing();
    EXPECT_FALSE(GlareMgr_IsSmoothChanging());
    GlareMgr_SetParam(&p);
    // Power 0 turns both off.
    p = {5, 0, 0.5f};
    GlareMgr_On(&p);
    system_->ExecMain();
    EXPECT_FALSE(GlareMgr_GetParam(nullptr));
    GlareMgr_SetSmoothChange(&p, 10);
    EXPECT_FALSE(GlareMgr_IsSmoothChanging());
    // The chain's "Clear" switches the glare off too.
    p = {5, 1, 0.5f};
    GlareMgr_On(&p);
    PEffectMgr_ClearAllEffect(nullptr);
    EXPECT_FALSE(pGlareMgr->IsActive());
}

// The horizontal texel steps of the blur and compose shaders follow the game
// screen's aspect; the vertical ones stay 1/512 and 1/64.
TEST_F(PostEffectGL, GlareTexelStepsFollowTheGameScreensAspect)
{
    PostEffect_CreateRenderManagers(root_);
    DvScreen* game = EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen();
    PxFloat32 w0 = 0, h0 = 0;
    game->GetSize(&w0, &h0);
    for (auto [w, h] : {std::pair{640.0f, 480.0f}, {1280.0f, 720.0f}, {1280.0f, 1024.0f}}) {
        SCOPED_TRACE(w);
        game->SetRect(0, 0, w, h);
        GlareMgr_CalcCommonParam();
        const float a = w / h;
        for (int blur : {1, 2}) {
            const DvPrimitiveShader& s = pGlareMgr->GetShader(blur);
            EXPECT_FLOAT_EQ(s._uniform_value_argf[0], (1.0f / 512) / a);
            EXPECT_FLOAT_EQ(s._uniform_value_argf[1], 1.0f / 512);
            EXPECT_FLOAT_EQ(s._uniform_value_argf[2], (1.0f / 64) / a);
            EXPECT_FLOAT_EQ(s._uniform_value_argf[3], 1.0f / 64);
        }
        EXPECT_FLOAT_EQ(pGlareMgr->GetShader(3)._uniform_value_argf[0], (1.0f / 512) / a);
        EXPECT_FLOAT_EQ(pGlareMgr->GetShader(3)._uniform_value_argf[1], 1.0f / 512);
    }
    game->SetRect(0, 0, w0, h0);
    GlareMgr_CalcCommonParam();
}

// Each level's texel step doubles from 1/256 (across: divided by the game
// screen's aspect); the compose step takes the steps the loop leaves, 1/8.
TEST_F(PostEffectGL, BloomTexelStepsDoubleByLevelAndFollowTheAspect)
{
    PostEffect_CreateRenderManagers(root_);
    DvScreen* game = EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetScreen();
    PxFloat32 w0 = 0, h0 = 0;
    game->GetSize(&w0, &h0);
    const CBloomMgr* b = BloomMgr_Get();
    for (auto [w, h] : {std::pair{640.0f, 480.0f}, {1280.0f, 720.0f}, {1280.0f, 1024.0f}}) {
        SCOPED_TRACE(w);
        game->SetRect(0, 0, w, h);
        BloomMgr_CalcCommonParam();
        const float a = w / h;
        EXPECT_FLOAT_EQ(b->GetShader(0)._uniform_value_argf[1], (1.0f / 256) / a);
        EXPECT_FLOAT_EQ(b->GetShader(0)._uniform_value_argf[2], 1.0f / 256);
        for (int step = 1; step <= 10; ++step) {
            const float t = float(1 << ((step - 1) / 2)) / 256;
            const float* v = b->GetShader(step)._uniform_value_argf;
            EXPECT_FLOAT_EQ(v[0], t / a) << step;
            EXPECT_FLOAT_EQ(v[1], t) << step;
            EXPECT_FLOAT_EQ(v[2], 8 * t / a) << step;
            EXPECT_FLOAT_EQ(v[3], 8 * t) << step;
        }
        EXPECT_FLOAT_EQ(b->GetShader(11)._uniform_value_argf[0], (1.0f / 8) / a);
        EXPECT_FLOAT_EQ(b->GetShader(11)._uniform_value_argf[1], 1.0f / 8);
        EXPECT_EQ(b->GetShader(11)._num_argi, 4);
        EXPECT_EQ(b->GetShader(11)._uniform_value_argi[1], 5);
    }
    game->SetRect(0, 0, w0, h0);
    BloomMgr_CalcCommonParam();
}

// ---- motion blur -------------------------------------------------------------------
TEST_F(PostEffectGL, MotionBlurMixesThePreviousFrameByItsRate)
{
    new_BlurMgr(root_);
    ASSERT_NE(pBlurMgr, nullptr);
    Fill(0xFFFF0000u);
    Frame();
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{255, 0, 0}), 1));
    NextFrame();
    BlurMgr_SetRate(0.5f);
    Fill(0xFF0000FFu);
    Frame();
    // Alpha int(0.5 x 255) = 127 of the previous (red) frame over the blue one.
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{127, 0, 128}), 3));
    NextFrame();
    BlurMgr_SetRate(0.0f);
    Fill(0xFF00FF00u);
    Frame();
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{0, 255, 0}), 1));
    // Rate 1: the previous (green) frame fully over the new one.
    NextFrame();
    BlurMgr_SetRate(1.0f);
    Fill(0xFFFFFFFFu);
    Frame();
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{0, 255, 0}), 1));
}

TEST_F(PostEffectGL, MotionBlurRateFollowsItsRequest)
{
    new_BlurMgr(root_);
    BlurMgr_SetRate(0);
    BlurMgr_ReqRate(0.5f, PxUint32(30));
    for (int i = 0; i < 15; ++i) {
        system_->ExecMain();
        Tick();
    }
    EXPECT_NEAR(pBlurMgr->GetRate(), 0.25f, 1e-4f);
    // A second request takes its speed from the first request's target.
    BlurMgr_ReqRate(0.2f, PxUint32(10));
    EXPECT_NEAR(pBlurMgr->GetReqSpeed(), 0.03f, 1e-6f);
    for (int i = 0; i < 40; ++i) {
        system_->ExecMain();
        Tick();
    }
    EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 0.2f);
    // Out of range and a zero frame count: clamped, set at once.
    BlurMgr_ReqRate(7.0f, PxUint32(0));
    EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 1.0f);
    LightingPeer::BlurMgr_ReqRate(-3.0f, 0);
    EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 0.0f);
}

// An infinite speed reaches the request in the next update that has frames to
// run; an update without any leaves the rate as it was.
TEST_F(PostEffectGL, MotionBlurInfiniteSpeedJumpsAndAFramelessUpdateKeepsTheRate)
{
    new_BlurMgr(root_);
    const PxFloat32 inf = std::numeric_limits<PxFloat32>::infinity();
    for (const PxFloat32 from : {0.0f, 0.9f}) {
        SCOPED_TRACE(from);
        BlurMgr_SetRate(from);
        BlurMgr_ReqRate(0.5f, inf);
        FrameRateMgr_ExecServer();   // no time went by: no video frame to run
        ASSERT_EQ(FrameRateMgr_GetDiffByVcntf(), 0.0f);
        system_->ExecMain();
        EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), from);
        Tick();
        system_->ExecMain();
        EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 0.5f);
    }
}

// ---- dynamic environment map -------------------------------------------------------
TEST_F(PostEffectGL, MotionBlurRatesAndSpeedsThatAreNoNumberAreRefused)
{
    new_BlurMgr(root_);
    BlurMgr_SetRate(0.4f);
    const PxFloat32 nan = std::nanf("");
    BlurMgr_SetRate(nan);
    BlurMgr_ReqRate(nan, PxUint32(10));
    BlurMgr_ReqRate(0.1f, nan);
    LightingPeer::BlurMgr_ReqRate(nan, 5);
    system_->ExecMain();
    EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 0.4f);
    EXPECT_FLOAT_EQ(pBlurMgr->GetReqRate(), 0.4f);
    // The next request is followed as if none of them had come.
    BlurMgr_ReqRate(0.0f, PxUint32(20));
    EXPECT_NEAR(pBlurMgr->GetReqSpeed(), 0.02f, 1e-6f);
    for (int i = 0; i < 20; ++i) {
        system_->ExecMain();
        Tick();
    }
    EXPECT_FLOAT_EQ(pBlurMgr->GetRate(), 0.0f);
}

TEST_F(PostEffectGL, TheEnvironmentMapRendersBothHemispheres)
{
    new_DynamicEnvmapMgr(root_, 0);
    CDynamicEnvmapMgr* m = DynamicEnvmapMgr_Get();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetTexture(), nullptr);
    DynamicEnvmapMgr_InitEnvMapTexSize(256);   // too late: no change
    EXPECT_EQ(TEX_ENVMAP_W, 128);
    EXPECT_NE(QmkBufferManagerGetData(30, nullptr), nullptr);
    // Off: the game pass renders as without the manager, the map untouched.
    Quad3D(ENV_ID_GAME, 1.0e6f, -20, 0xFFFF0000u);
    Frame();
    EXPECT_TRUE(Close(TexPixel(m->GetTexture(), 32, 64), (Rgb{0, 0, 0}), 0));
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{255, 0, 0}), 1));
    NextFrame();
    const DynamicEnvmapParam on = {1, {0, 0, 0, 1}};
    DynamicEnvmapMgr_Set(&on);
    EXPECT_TRUE(DynamicEnvmapMgr_IsEnable());
    // The map camera sees a half turn: a quad fills a half only when it is
    // very wide for its distance.
    Quad3D(ENV_ID_GAME, 1.0e6f, -20, 0xFFFF0000u);   // ahead of -z
    Quad3D(ENV_ID_GAME, 1.0e6f, 20, 0xFF00FF00u);    // ahead of +z
    Frame();
    const Rgb left = TexPixel(m->GetTexture(), 32, 64), right = TexPixel(m->GetTexture(), 96, 64);
    EXPECT_TRUE(Close(left, (Rgb{255, 0, 0}), 2)) << left[0] << " " << left[1] << " " << left[2];
    EXPECT_TRUE(Close(right, (Rgb{0, 255, 0}), 2)) << right[0] << " " << right[1] << " " << right[2];
    // The game view after the map renders: its own camera and screen, nothing
    // forced, the nearer quad in front.
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{0, 255, 0}), 1));
    DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
    EXPECT_EQ(game->GetCamera(), CamMgr_GetCameraPtr(ENV_ID_GAME));
    EXPECT_EQ(game->GetScreen(), CamMgr_GetScreenPtr(ENV_ID_GAME));
    EXPECT_EQ(game->GetForceDrawObjShaderUserProfile(), 0u);
    EXPECT_EQ(game->GetForceDrawObjFaceCulling(), 0u);
    EXPECT_EQ(game->GetHideUserSampleredObject(), 0u);
    EXPECT_NE(DvQnGetViewClipping(), 0u);
    DynamicEnvmapMgr_Clear();
    DynamicEnvmapParam back{};
    DynamicEnvmapMgr_GetParam(&back);
    EXPECT_FALSE(back.m_bSwitch);
    EXPECT_EQ(back.m_TargetPos.x, 0.0f);
}

// A point that is not finite (from an effect's data) keeps the last one: the
// map goes on rendering from there, and the switch still follows.
TEST_F(PostEffectGL, ANonFiniteMapPointKeepsTheLastOne)
{
    new_DynamicEnvmapMgr(root_, 0);
    CDynamicEnvmapMgr* m = DynamicEnvmapMgr_Get();
    ASSERT_NE(m, nullptr);
    const float nan = std::nanf("");
    for (const ZtVectorQNGL bad : {ZtVectorQNGL(nan, 0, 0), ZtVectorQNGL(0, INFINITY, 0), ZtVectorQNGL(0, 0, -INFINITY)}) {
        const DynamicEnvmapParam at = {1, {1.5f, 2.0f, 0.0f, 1}};
        DynamicEnvmapMgr_Set(&at);
        const DynamicEnvmapParam on = {1, bad};
        DynamicEnvmapMgr_Set(&on);
        DynamicEnvmapParam back{};
        DynamicEnvmapMgr_GetParam(&back);
        EXPECT_TRUE(back.m_bSwitch);
        EXPECT_EQ(back.m_TargetPos.x, 1.5f);
        EXPECT_EQ(back.m_TargetPos.y, 2.0f);
        EXPECT_EQ(back.m_TargetPos.z, 0.0f);
    }
    Quad3D(ENV_ID_GAME, 1.0e6f, -20, 0xFFFF0000u);
    Frame();
    const Rgb left = TexPixel(m->GetTexture(), 32, 64);
    EXPECT_TRUE(Close(left, (Rgb{255, 0, 0}), 2)) << left[0] << " " << left[1] << " " << left[2];
    const DynamicEnvmapParam off = {0, {nan, nan, nan, 1}};
    DynamicEnvmapMgr_Set(&off);
    EXPECT_FALSE(DynamicEnvmapMgr_IsEnable());
}

TEST_F(PostEffectGL, AMapLargerThanTheGameTargetIsNotRendered)
{
    DynamicEnvmapMgr_InitEnvMapTexSize(1024);   // larger than the 640 x 480 game target
    new_DynamicEnvmapMgr(root_, 0);
    CDynamicEnvmapMgr* m = DynamicEnvmapMgr_Get();
    ASSERT_NE(m, nullptr);
    const DynamicEnvmapParam on = {1, {0, 0, 0, 1}};
    DynamicEnvmapMgr_Set(&on);
    Quad3D(ENV_ID_GAME, 1.0e6f, -20, 0xFFFF0000u);
    Frame();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(Close(TexPixel(m->GetTexture(), 100, 100), (Rgb{0, 0, 0}), 0));
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{255, 0, 0}), 1));   // the game view as ever
    system_.reset();
    EXPECT_EQ(DynamicEnvmapMgr_Get(), nullptr);
    DynamicEnvmapMgr_InitEnvMapTexSize(128);
    system_ = std::make_unique<VlTaskSystem>();
}

// ---- planar reflection -------------------------------------------------------------
// The game camera at (0, 10, 20), looking at the origin, up along y.
static DvCamera* GameCameraAboveTheFloor()
{
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    const PxVector eye(0, 10, 20, 1), target(0, 0, 0, 1);
    game->SetLookAt(&eye, &target);
    game->SetUpVector(0, 1, 0);
    return game;
}

TEST_F(PostEffectGL, AFloorReflectionMirrorsTheCamera)
{
    new_ReflectMgr(root_);
    DvCamera* game = GameCameraAboveTheFloor();
    const PxVector eye(0, 10, 20, 1), target(0, 0, 0, 1);
    const ReflectPlane floor = {{0, 0, 0, 1}, {0, 2, 0, 0}};
    ASSERT_TRUE(ReflectMgr_StartReflect(&floor, 1, ENV_ID_REFLECT1, ENV_ID_REFLECT1, 2, 7));
    system_->ExecMain();
    DvCamera* r = CamMgr_GetCameraPtr(ENV_ID_REFLECT1);
    PxVector p, t, u;
    r->GetPosition(&p);
    r->GetTarget(&t);
    r->GetUpVector(&u);
    EXPECT_NEAR(p.y, -10, 1e-4);
    EXPECT_NEAR(p.z, 20, 1e-4);
    EXPECT_NEAR(t.y, 0, 1e-4);
    EXPECT_NEAR(u.y, -1, 1e-4);
    ReflectPlane got{};
    PxSint32 env = -1, kind = -1;
    EXPECT_TRUE(ReflectMgr_IsReflect(1, &env, &kind, &got));
    EXPECT_EQ(env, ENV_ID_REFLECT1);
    EXPECT_EQ(kind, 7);
    EXPECT_FLOAT_EQ(got.m_V.y, 1.0f);   // normalised when stored
    EXPECT_EQ(_dvRenderTargetSurfaceWidth(EnvMgr_GetRenderTex(ENV_ID_REFLECT1, 0)), 512);
    // Hidden: no answer, nothing written.
    ReflectMgr_SetReflectDrawFlag(1, 0);
    env = -5;
    EXPECT_FALSE(ReflectMgr_IsReflect(1, &env, nullptr, nullptr));
    EXPECT_EQ(env, -5);
    // Kind 3 about the y axis with the camera at (0, 5, 10): normal (0, 0, 1), plane point (0, 0, 3).
    const PxVector eye3(0, 5, 10, 1);
    game->SetLookAt(&eye3, &target);
    const ReflectPlane axis = {{0, 0, 0, 1}, {0, 1, 0, 0}};
    ASSERT_TRUE(ReflectMgr_StartReflect(&axis, 2, ENV_ID_REFLECT0, ENV_ID_REFLECT0, 3, 0));
    system_->ExecMain();
    EXPECT_TRUE(ReflectMgr_IsReflect(2, nullptr, nullptr, &got));
    EXPECT_NEAR(got.m_V.z, 1.0f, 1e-5f);
    CamMgr_GetCameraPtr(ENV_ID_REFLECT0)->GetPosition(&p);
    EXPECT_NEAR(p.z, -4.0f, 1e-4f);   // 10 mirrored about z = 3
    // With the debug switch on nothing is updated or answered, but the targets stay.
    DebugInfo.refNoExec = 1;
    game->SetLookAt(&eye, &target);
    system_->ExecMain();
    EXPECT_FALSE(ReflectMgr_IsReflect(2, nullptr, nullptr, nullptr));
    CamMgr_GetCameraPtr(ENV_ID_REFLECT0)->GetPosition(&p);
    EXPECT_NEAR(p.z, -4.0f, 1e-4f);
    EXPECT_NE(EnvMgr_GetRenderTex(ENV_ID_REFLECT0, 0), nullptr);
    DebugInfo.refNoExec = 0;
    // Starting a slot again releases its first target before the second start.
    ASSERT_TRUE(ReflectMgr_StartReflect(&floor, 1, ENV_ID_REFLECT1, ENV_ID_REFLECT1, 1, 0));
    EXPECT_EQ(_dvRenderTargetSurfaceWidth(EnvMgr_GetRenderTex(ENV_ID_REFLECT1, 0)), 128);
    // Bad slots and kinds.
    EXPECT_FALSE(ReflectMgr_StartReflect(&floor, 3, ENV_ID_REFLECT0, 0, 1, 0));
    EXPECT_FALSE(ReflectMgr_StartReflect(&floor, 0, ENV_ID_GAME, 0, 1, 0));
    EXPECT_FALSE(ReflectMgr_StartReflect(&floor, 0, ENV_ID_REFLECT0, 0, 9, 0));
    EXPECT_TRUE(ReflectMgr_FinishReflect(0));
}

// Each kind's target size, and its camera: mirrored about the floor, or for
// kind 4 the game camera as it is; the lens always the game camera's.
TEST_F(PostEffectGL, EachKindGivesItsTargetSizeAndItsCamera)
{
    new_ReflectMgr(root_);
    DvCamera* game = GameCameraAboveTheFloor();
    game->SetQNFovy(PxAngle(5000));
    game->SetQNZNear(2.5f);
    game->SetQNZFar(777.0f);
    const ReflectPlane floor = {{0, 0, 0, 1}, {0, 1, 0, 0}};
    struct Case { PxSint32 kind, size; PxFloat32 eyeY, upY; };
    const Case cases[] = {{1, 128, -10, -1}, {2, 512, -10, -1}, {4, 1024, 10, 1}, {5, 1024, -10, -1}};
    for (const Case& c : cases) {
        DvCamera* r = CamMgr_GetCameraPtr(ENV_ID_REFLECT1);
        r->SetQNFovy(PxAngle(1));
        r->SetQNZNear(1.0f);
        r->SetQNZFar(2.0f);
        ASSERT_TRUE(ReflectMgr_StartReflect(&floor, 1, ENV_ID_REFLECT1, ENV_ID_REFLECT1, c.kind, 0)) << c.kind;
        EXPECT_EQ(_dvRenderTargetSurfaceWidth(EnvMgr_GetRenderTex(ENV_ID_REFLECT1, 0)), c.size) << c.kind;
        EXPECT_EQ(_dvRenderTargetSurfaceHeight(EnvMgr_GetRenderTex(ENV_ID_REFLECT1, 0)), c.size) << c.kind;
        system_->ExecMain();
        PxVector p, u;
        r->GetPosition(&p);
        r->GetUpVector(&u);
        EXPECT_NEAR(p.y, c.eyeY, 1e-4) << c.kind;
        EXPECT_NEAR(p.z, 20, 1e-4) << c.kind;
        EXPECT_NEAR(u.y, c.upY, 1e-4) << c.kind;
        EXPECT_EQ(r->GetQNFovy(), game->GetQNFovy()) << c.kind;
        EXPECT_EQ(r->GetQNZNear(), 2.5f) << c.kind;
        EXPECT_EQ(r->GetQNZFar(), 777.0f) << c.kind;
    }
    EXPECT_TRUE(ReflectMgr_FinishReflect(1));
    EXPECT_EQ(EnvMgr_GetRenderTex(ENV_ID_REFLECT1, 0), nullptr);
}

TEST_F(PostEffectGL, AReflectionWithoutItsCameraLeavesTheOthersMirrored)
{
    new_ReflectMgr(root_);
    DvCamera* game = CamMgr_GetCameraPtr(ENV_ID_GAME);
    const PxVector eye(0, 10, 20, 1), target(0, 0, 0, 1);
    game->SetLookAt(&eye, &target);
    const ReflectPlane floor = {{0, 0, 0, 1}, {0, 1, 0, 0}};
    // Slot 0 names a camera slot that holds no camera; slot 1 is whole.
    ASSERT_EQ(CamMgr_GetCameraPtr(CAMMGR_SLOT_NUM), nullptr);
    EXPECT_FALSE(ReflectMgr_StartReflect(&floor, 0, ENV_ID_REFLECT0, CAMMGR_SLOT_NUM, 1, 0));
    ASSERT_TRUE(ReflectMgr_StartReflect(&floor, 1, ENV_ID_REFLECT1, ENV_ID_REFLECT1, 1, 0));
    system_->ExecMain();
    PxVector p;
    CamMgr_GetCameraPtr(ENV_ID_REFLECT1)->GetPosition(&p);
    EXPECT_NEAR(p.y, -10, 1e-4);
}

TEST_F(PostEffectGL, AReflectionOfSizeClassZeroMirrorsAMarkerBehindTheScene)
{
    new_ReflectMgr(root_);
    const ReflectPlane floor = {{0, 0, 0, 1}, {0, 1, 0, 0}};
    ASSERT_TRUE(ReflectMgr_StartReflect(&floor, 0, ENV_ID_REFLECT0, ENV_ID_REFLECT0, 0, 0));
    DvTextureSurface* tex = EnvMgr_GetRenderTex(ENV_ID_REFLECT0, 0);
    ASSERT_NE(tex, nullptr);
    const PxSint32 w = _dvRenderTargetSurfaceWidth(tex), h = _dvRenderTargetSurfaceHeight(tex);
    EXPECT_EQ(w, PxSint32(GameW()) / 8);
    // The reflection pass holds a marker over its left quarter.
    Quad(ENV_ID_REFLECT0, 0, 0, PxFloat32(w), PxFloat32(h), 0xFF000000u);
    Quad(ENV_ID_REFLECT0, 0, 0, PxFloat32(w) / 4, PxFloat32(h), 0xFFFFFF00u, -5);
    Frame();
    // Pasted behind the empty game scene, mirrored: the marker lands on the right.
    EXPECT_TRUE(Close(Pixel(630, 240), (Rgb{255, 255, 0}), 2));
    EXPECT_TRUE(Close(Pixel(10, 240), (Rgb{0, 0, 0}), 2));
    EXPECT_TRUE(Close(Pixel(320, 240), (Rgb{0, 0, 0}), 2));
}

// ---- render debug displays ---------------------------------------------------------
TEST_F(PostEffectGL, DebugDisplayTablesOfColoursAndCells)
{
    EXPECT_EQ(EnvMgrPerfColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(EnvMgrPerfColor(1000), 0xFFFF8000u);
    EXPECT_EQ(EnvMgrPerfColor(2000), 0xFFFF0000u);
    EXPECT_EQ(EnvMgrTexCheckCellSize(480), 64.0f);
    EXPECT_EQ(EnvMgrTexCheckCellSize(1080), 256.0f);
    EXPECT_EQ(EnvMgrTexCheckCellSize(600), 128.0f);
    EXPECT_EQ(EnvMgrTexCheckCellSize(240), 32.0f);
}

#if PX_DEBUG
TEST_F(PostEffectGL, TheSharedBufferViewShowsBufferZeroInItsCell)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<unsigned char> green(16 * 16 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i] = 0, green[i + 1] = 255, green[i + 2] = 0, green[i + 3] = 255;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, green.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    QNS_TEXINFO info = {name, 0, 0, 0};
    QNS_TEXLIST list = {1, &info};
    QmkBufferManagerAttach(&list, 0, 1);
    gQmkTexDebug = 1;
    RenderAll();
    gQmkTexDebug = 0;
    EXPECT_EQ(TEXCHECKDISPSIZE, 64.0f);
    EXPECT_TRUE(Close(Pixel(32, 96), (Rgb{0, 255, 0}), 1));
    EXPECT_TRUE(Close(Pixel(96, 96), (Rgb{0, 0, 0}), 1));
    EXPECT_TRUE(Close(Pixel(32, 32), (Rgb{0, 0, 0}), 1));
    QmkBufferManagerDetach(0);
    glDeleteTextures(1, &name);
}
#endif

#if PX_DEBUG
TEST_F(PostEffectGL, TheShadowMapViewShowsTheStoredDepthAndKeepsTheComparison)
{
    EnvMgrDebugSetShadowQuery([](PxSint32 id) -> PxBool { return id == 1; });
    EnvMgr_SetRenderTex(ENV_ID_SHADOW1, 64, 64, 0);
    const GLuint name = _dvRenderTargetSurfaceName(EnvMgr_GetRenderDepth(ENV_ID_SHADOW1, 0));
    ASSERT_NE(name, 0u);
    g_DebugShadowChk = 1;
    RenderAll();   // pass 3 clears its depth to the far plane
    g_DebugShadowChk = 0;
    EnvMgrDebugSetShadowQuery(nullptr);
    // 64-pixel cells on 480 lines: shadow 1 in cell (2, 0), shadow 0 (off) nowhere.
    EXPECT_TRUE(Close(Pixel(160, 32), (Rgb{255, 255, 255}), 2));
    EXPECT_TRUE(Close(Pixel(32, 32), (Rgb{0, 0, 0}), 1));
    EXPECT_TRUE(Close(Pixel(160, 96), (Rgb{0, 0, 0}), 1));
    GLint mode = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(mode, GLint(GL_COMPARE_R_TO_TEXTURE));
    EXPECT_EQ(wrap, GLint(GL_CLAMP_TO_BORDER));
    EnvMgr_ClearRenderTex(ENV_ID_SHADOW1);
}
#endif

#if PX_DEBUG
// Lit pixels (any channel above 100) of the window in rows [y0, y1) and columns [x0, x1), from the top left.
int LitPixels(int x0, int y0, int x1, int y1)
{
    std::vector<unsigned char> img(size_t(kW) * kH * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, img.data());
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &img[(size_t(kH - 1 - y) * kW + size_t(x)) * 3];
            n += p[0] > 100 || p[1] > 100 || p[2] > 100;
        }
    return n;
}

TEST_F(PostEffectGL, TheRenderTimeTableIsPrintedOnlyWhileItsSwitchIsOn)
{
    RenderAll();   // every pass's time and entries recorded
    NextFrame();
    g_debugPerf = 1;
    EnvMgr_DispPerf(kW / 2, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    rig_.System().NextFrame();   // the frame's end draws the queued print
    // The title at (x, y) and 36 rows below it, right of x; nothing left of
    // it nor below the table (the print maps its rows onto the display).
    EXPECT_GT(LitPixels(kW / 2, 0, kW, 8), 20);
    EXPECT_GT(LitPixels(kW / 2 + 16, 8, kW, kH), 36 * 40);
    EXPECT_EQ(LitPixels(0, 0, kW / 2, kH), 0);
    EXPECT_EQ(LitPixels(0, kH - 40, kW, kH), 0);
    g_debugPerf = 0;
    EnvMgr_DispPerf(kW / 2, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    rig_.System().NextFrame();
    EXPECT_EQ(LitPixels(0, 0, kW, kH), 0);
    // The model statistics after the game pass: eleven lines at the left,
    // whole on a display of 480 lines.
    g_DispMeasure = 1;
    Fill(0xFF808080u);
    EnvMgr_RenderEnv(ENV_ID_GAME);
    g_DispMeasure = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    rig_.System().NextFrame();
    EXPECT_GT(LitPixels(10, kH - 88, 200, kH), 9 * 40);
    EXPECT_EQ(LitPixels(0, 0, kW, kH - 88), 0);
}
#endif

// ---- facades without managers ------------------------------------------------------
TEST_F(PostEffectGL, FacadesAnswerNeutralWithoutTheirManagers)
{
    PxFloat32 v = 7, r = 7, g = 7, b = 7;
    PEffectMgr_GetBrightParam(&v);
    PEffectMgr_GetColorFilterParam(&r, &g, &b);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(r + g + b, 0.0f);
    AddFogParam fog = {3, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(PEffectMgr_GetAddFogParam(&fog));
    EXPECT_EQ(fog.bYFog, 3);
    EXPECT_FALSE(PEffectMgr_IsOnEach(PEFFECT_TYPE_FOG));
    BloomParam bp{};
    bp.BloomWidth = 3;
    EXPECT_FALSE(BloomMgr_GetParam(&bp));
    EXPECT_EQ(bp.BloomWidth, 3.0f);
    EXPECT_FALSE(BloomMgr_IsEnable());
    EXPECT_FALSE(GlareMgr_GetParam(nullptr));
    EXPECT_FALSE(DynamicEnvmapMgr_IsEnable());
    EXPECT_FALSE(DynamicEnvmapMgr_RenderDynamicEnvmap());
    EXPECT_FALSE(ReflectMgr_IsReflect(0, nullptr, nullptr, nullptr));
    PEffectMgr_ClearAllEffect(nullptr);
    BlurMgr_ReqRate(0.5f, PxUint32(10));
    EXPECT_EQ(pBlurMgr, nullptr);
}

// ---- the lighting code's peers -----------------------------------------------------
// Every manager the lighting code hands values to registers its whole table,
// as the program makes them: the post-effect managers at power-on, the
// atmosphere's tables at start-up, motion blur with a play. A getter left
// empty answers 0, and a script's backup would then save "off".
TEST_F(PostEffectGL, EveryLightingPeerIsRegisteredWhole)
{
    EXPECT_EQ(LightingPeer::EmptyPeers(),
              (std::vector<std::string>{"PEffectMgr", "BloomMgr", "BlurMgr", "ShadowMgr", "FogMgr", "LSMgr"}));
    PostEffect_CreateRenderManagers(root_);
    GameAtmosphere_Register();
    PostEffect_GameInit(root_);
    EXPECT_EQ(LightingPeer::EmptyPeers(), std::vector<std::string>{});
    LightingPeer::SetShadowMgr(nullptr);
    LightingPeer::SetFogMgr(nullptr);
    LightingPeer::SetLSMgr(nullptr);
    MeshMan_SetLighting(nullptr);
}
