// The game manager's Draw pass on screen (Xvfb with Mesa): what it queues
// into each render pass (the fade and the seven-segment digits into the
// overlay pass, the meshes by category into the game pass, nothing into the
// shadow-map passes while the shadow maps are off), the overlay rendered as
// the program renders it and probed, and the fade kept as a BMP file.
#include "BmpWrite.h"
#include "ConfigMgr.h"
#include "DebugInfo.h"
#include "DvDCpuMeter.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightMgr.h"
#include "GL/qnGL.h"
#include "GLXTestContext.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "RenderSystemGLRig.h"
#include "ShaderParam.h"
#include "TpcSamples.h"
#include "zt_harw/ZtPrint.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelManager.h"
#include "harw/PxClock.h"
#include "mode/GameMgr.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 320, kH = 240;

class GameDrawGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx_ = std::make_unique<GLXTestContext>(kW, kH);
        if (!ctx_->Ok()) GTEST_SKIP() << "no X display with GLX";
        rig_.Start(kW, kH, 23);
        ASSERT_FALSE(HasFatalFailure());
        EnvMgrInit();
        screen_ = std::make_unique<DvScreen>();
        screen_->SetRect(0, 0, kW, kH);
        screen_->SetCenter(kW / 2, kH / 2);
        for (int id : {int(ENV_ID_OVERLAY), int(ENV_ID_GAME)}) {
            EnvMgr_GetEnvPtr(id)->SetCamera(rig_.Camera());
            EnvMgr_GetEnvPtr(id)->SetScreen(screen_.get());
        }
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(PxUint32(kW), PxUint32(kH));
        ConfigMgr_DeviceStart();   // the operator's difficulty for the difficulty file
        tasks_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(tasks_.get());
        New_ShaderParamControlerSet(parent_);
        mgr_ = new CGameMgr(parent_);
        started_ = true;
    }
    void TearDown() override
    {
        if (!started_) return;
        tasks_.reset();
        ConfigMgr_Finish();
        FrameRateMgr_Finish();
        PxClockSetSource(previousClock_);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EnvMgrExit();
        screen_.reset();
        rig_.Stop();
        ctx_.reset();
    }
    void Fade(float r, float g, float b, float a, int erase)
    {
        const DvColorReal c(r, g, b, a);
        g_pShaderParamFade->Set(&c, erase, 65515, 0);
        g_pShaderParamFade->Update(1);
    }
    PxSint32 Entries(int pass) { return EnvMgr_GetEnvPtr(pass)->GetEntryNum(); }
    // The overlay rendered over a cleared window, as the program's frame
    // does (the queue is spent), and one pixel of the window.
    std::array<int, 3> RenderOverlayAt(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_OVERLAY);
        return PixelAt(x, y);
    }
    static std::array<int, 3> PixelAt(int x, int y)
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, kH - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<GLXTestContext> ctx_;
    bool started_ = false;
    RenderSystemGLRig rig_;
    std::unique_ptr<DvScreen> screen_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    std::unique_ptr<VlTaskSystem> tasks_;
    VlTask* parent_ = nullptr;
    CGameMgr* mgr_ = nullptr;
};

}  // namespace

TEST_F(GameDrawGL, FadeIsQueuedOnlyWhenVisible)
{
    struct Case {
        float a;
        int erase;
        PxSint32 entries;
    };
    const Case cases[] = {{0.5f, 0, 1}, {0.01f, 0, 0}, {0.02f, 0, 1}, {1.0f, 1, 0}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        rig_.System().NextFrame();
        Fade(1.0f, 0.0f, 0.0f, c.a, c.erase);
        const PxSint32 before = Entries(ENV_ID_OVERLAY);
        mgr_->Draw();
        EXPECT_EQ(Entries(ENV_ID_OVERLAY) - before, c.entries) << c.a << " erase " << c.erase;
        RenderOverlayAt(0, 0);
    }
}

TEST_F(GameDrawGL, FadeCoversTheScreenBlendedByItsAlpha)
{
    rig_.System().NextFrame();
    Fade(1.0f, 0.0f, 0.0f, 0.5f, 0);
    mgr_->Draw();
    RenderOverlayAt(0, 0);
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{kW / 2, kH / 2}, std::pair{kW - 2, kH - 2}}) {
        const std::array<int, 3> p = PixelAt(x, y);
        EXPECT_NEAR(p[0], 127, 3) << x << "," << y;   // half red over the black clear
        EXPECT_LE(p[1] + p[2], 4);
    }
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    EXPECT_TRUE(WriteBmp24("game-fade.bmp", rgb.data(), kW, kH, 3, true));
}

// The quad goes into the environment handed in, at its sort group, whichever
// pass was current before.
TEST_F(GameDrawGL, AFadeIsQueuedIntoTheEnvironmentItIsGiven)
{
    rig_.System().NextFrame();
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    const PxSint32 game = Entries(ENV_ID_GAME), overlay = Entries(ENV_ID_OVERLAY);
    DrawFade(EnvMgr_GetEnvPtr(ENV_ID_GAME), 7, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(Entries(ENV_ID_GAME) - game, 1);
    EXPECT_EQ(Entries(ENV_ID_OVERLAY) - overlay, 0);
    EXPECT_EQ(DvEnvGet(), EnvMgr_GetEnvPtr(ENV_ID_GAME));
    EXPECT_EQ(EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetSortGroup(), 7);
    EnvMgr_RenderEnv(ENV_ID_GAME);
    RenderOverlayAt(0, 0);
}

TEST_F(GameDrawGL, AFadeColourPastItsRangeDrawsAtTheEndOfTheRange)
{
    // A script's fade of 1e10 is past any integer: each channel ends at its
    // top byte instead of an undefined conversion.
    rig_.System().NextFrame();
    Fade(1.0e10f, 0.0f, 0.0f, 1.0e10f, 0);
    mgr_->Draw();
    RenderOverlayAt(0, 0);
    const std::array<int, 3> p = PixelAt(kW / 2, kH / 2);
    EXPECT_NEAR(p[0], 255, 3);
    EXPECT_LE(p[1] + p[2], 4);
}

TEST_F(GameDrawGL, SevenSegmentDigitsQueueTheirSegments)
{
    const std::pair<int, PxSint32> cases[] = {{8, 7}, {1, 2}, {7, 3}, {0, 6}, {4, 4}, {10, 0}, {-1, 0}};
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    for (const auto& [digit, segments] : cases) {
        rig_.System().NextFrame();
        const PxSint32 before = Entries(ENV_ID_OVERLAY);
        Draw7SegNumber(40, 40, static_cast<signed char>(digit), int(0xFFFFFFFFu));
        EXPECT_EQ(Entries(ENV_ID_OVERLAY) - before, segments) << digit;
        RenderOverlayAt(0, 0);
    }
    rig_.System().NextFrame();
    Draw7SegNumber(40, 40, 8, int(0xFF00FF00u));
    const std::array<int, 3> middle = RenderOverlayAt(40 + 30 - 6, 40 + 50);   // the middle bar of the 8
    EXPECT_GT(middle[1], 200);
}

// The digit leans: each corner moves left by half its height over the
// digit's foot, so a 7's top bar, 100 pixels over the foot, lies 50 pixels
// left of the foot's column while its foot stays in place.
TEST_F(GameDrawGL, SevenSegmentDigitsSlantByHalfTheirHeight)
{
    EnvMgr_SetEnv(ENV_ID_OVERLAY);
    struct Probe {
        int x, y;
        bool lit;
    };
    // The 7 at (100, 40): its top bar from x 100 - 50 to 160 - 50 at y 40;
    // its right bar's foot at x 160, y 140.
    const Probe probes[] = {{70, 40, true}, {130, 40, false}, {158, 136, true}, {110, 136, false}};
    rig_.System().NextFrame();
    Draw7SegNumber(100, 40, 7, int(0xFF00FF00u));
    RenderOverlayAt(0, 0);
    for (const Probe& p : probes) {
        const std::array<int, 3> px = PixelAt(p.x, p.y);
        EXPECT_EQ(px[1] > 200, p.lit) << p.x << "," << p.y << " green " << px[1];
    }
}

TEST_F(GameDrawGL, MeshesGoToTheGamePassAndNoneToTheShadowMaps)
{
    meshtest::MeshBankRunning bank(meshtest::MakeCubeBank(), false);
    ASSERT_TRUE(bank.Ok());
    ASSERT_NE(g_pMeshMan, nullptr);
    std::vector<std::unique_ptr<CMesh>> meshes;
    for (int category : {0, 1, 4, 5, 6}) {
        meshes.push_back(std::make_unique<CMesh>(meshtest::kBank, meshtest::kModelObject, -1, 0));
        meshes.back()->SetCategory(category);
        g_pMeshMan->Add(meshes.back().get());
    }
    rig_.System().NextFrame();
    Fade(0, 0, 0, 0, 0);
    const PxSint32 game = Entries(ENV_ID_GAME), shadow0 = Entries(ENV_ID_SHADOW0), shadow1 = Entries(ENV_ID_SHADOW1);
    mgr_->Draw();
    EXPECT_GE(Entries(ENV_ID_GAME) - game, 5);   // every category's mesh
    EXPECT_EQ(Entries(ENV_ID_SHADOW0), shadow0);   // the shadow maps are off
    EXPECT_EQ(Entries(ENV_ID_SHADOW1), shadow1);
    RenderOverlayAt(0, 0);
    for (auto& m : meshes) g_pMeshMan->Remove(m.get());
}

// The debug overlay picture of the sample tree ("image/2d_test.dds" beside
// the tests' working directory) over the whole screen, once switched on.
TEST_F(GameDrawGL, DebugPictureCoversTheOverlayWhenSwitchedOn)
{
    rig_.System().NextFrame();
    Fade(0, 0, 0, 0, 0);
    PxSint32 before = Entries(ENV_ID_OVERLAY);
    mgr_->Draw();
    EXPECT_EQ(Entries(ENV_ID_OVERLAY), before);   // off: nothing
    RenderOverlayAt(0, 0);
    rig_.System().NextFrame();
    mgr_->SetDebugScreen(1);
    before = Entries(ENV_ID_OVERLAY);
    mgr_->Draw();
    EXPECT_EQ(Entries(ENV_ID_OVERLAY) - before, 1);
    RenderOverlayAt(0, 0);
    int drawn = 0;
    for (int y = 0; y < kH; y += 8)
        for (int x = 0; x < kW; x += 8) {
            const std::array<int, 3> p = PixelAt(x, y);
            drawn += p[0] + p[1] + p[2] > 0;
        }
    EXPECT_GT(drawn, (kW / 8) * (kH / 8) / 4);   // the seeded pattern has dark texels too
}

namespace {

// A textured, half-transparent red square of side 20 facing +z, lit when
// asked, blended by its alpha (source alpha, one minus source alpha).
tpc::File HalfSquare(uint32_t lit)
{
    tpc::Node q;
    q.flags = tpc::kFollow | tpc::kSingleColor | tpc::kTextured | tpc::kTransparency | lit;
    q.cycle = tpc::Cycle{1, 1, 1, 1, 0, 0, false, false, {}};
    q.lifespan = 1000;
    q.alpha = tpc::Block::Fixed({0.5f, 0, 0, 0});
    q.color[0] = tpc::Block::Fixed({255, 0, 0, 1});
    q.corner = {tpc::Block::Fixed({-10, 10, 0, 0}), tpc::Block::Fixed({10, 10, 0, 0}), tpc::Block::Fixed({-10, -10, 0, 0}),
                tpc::Block::Fixed({10, -10, 0, 0})};
    q.cuts = {tpc::Cut{0, 0.25f, 0.25f, 0.5f, 0.5f}};   // the texture's middle
    q.texcoord = tpc::Block::CutSequence(0, {{0, 1}});
    tpc::File f;
    f.children = {q};
    return f;
}

}  // namespace

// The game's Draw pass hands the particles the effect light (white light from
// above, full white ambient): a lit particle looks as its unlit twin does,
// its own colour at its own transparency over what lies behind it.
TEST_F(GameDrawGL, LitParticlesKeepTheirColourAndTransparencyInTheGamePass)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("game_lit_" + std::to_string(getpid()));
    fs::create_directories(root);
    ASSERT_TRUE(tpc::WriteSampleEffects(root.string()));
    for (const auto& [name, lit] : {std::pair<const char*, uint32_t>{"lithalf", tpc::kLit}, {"plainhalf", 0u}}) {
        const tpc::Bytes b = tpc::Write(HalfSquare(lit));
        const fs::path dir = root / "effect/particle";
        std::ofstream(dir / (std::string(name) + ".tpc"), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        std::ofstream(dir / (std::string(name) + ".tph")) << tpc::Descriptor(std::string(name) + ".tpc", {"particle.dds"});
        std::ofstream(root / "effect/property.tbl", std::ios::app)
            << "[" << name << "]\ntype = 3D\naxp = " << name << ".tph\nzenable = 1\n\n";
    }
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root.c_str(), PXFS_TYPE_STDIO));
    npFactory::destroy();
    npFactory* factory = npFactory::instance();
    factory->SetDataRoot(root.string() + "/");
    factory->Build(0);
    auto* manager = new ostrelManager;
    manager->Initialize();
    factory->SetManager(manager, true);
    ZtMatrixQNGL left = PX_UNIT_MATRIX, right = PX_UNIT_MATRIX;
    left.m[12] = -30;
    right.m[12] = 30;
    ASSERT_NE(factory->Create3D("lithalf", left)->GetComposite(), nullptr);
    ASSERT_NE(factory->Create3D("plainhalf", right)->GetComposite(), nullptr);
    manager->UpdateAll();

    rig_.System().NextFrame();
    Fade(0, 0, 0, 0, 0);
    mgr_->Draw();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EnvMgr_RenderEnv(ENV_ID_GAME);
    // x -30 and 30 at distance 100 under a 45-degree view land at columns 73 and 247.
    const std::array<int, 3> lit = PixelAt(73, kH / 2), plain = PixelAt(247, kH / 2), between = PixelAt(kW / 2, kH / 2);
    EXPECT_GT(plain[0], 90);   // half red over the black clear
    EXPECT_LT(plain[0], 140);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(lit[c], plain[c], 2) << c;
    EXPECT_LE(lit[1] + lit[2], 4);
    EXPECT_EQ(between, (std::array<int, 3>{0, 0, 0}));
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    glReadPixels(0, 0, kW, kH, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    EXPECT_TRUE(WriteBmp24("game-lit-particle.bmp", rgb.data(), kW, kH, 3, true));

    factory->SetManager(nullptr, false);
    npFactory::destroy();
    PxFileServerFinish();
    fs::remove_all(root);
}

// A receiving draw leaves the game pass's shadow-caster bits as its last mesh
// set them; the game pass clears them after each receiving category, so the
// blob shadows and particles that follow sample no shadow map. Without a
// receiving category the bits are left alone.
TEST_F(GameDrawGL, AReceivingDrawLeavesNoShadowCasterBitsInTheGamePass)
{
    ASSERT_NE(g_pShaderParamSwitchSelfShadow, nullptr);
    constexpr PxUint32 kCasterBits = 0x1E0000u;
    struct Case {
        int receiveChara, receiveBg;
        PxUint32 bitsAfter;
    };
    const Case cases[] = {{0, 0, kCasterBits}, {1, 0, 0u}, {0, 1, 0u}, {1, 1, 0u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "receive chara " << c.receiveChara << " bg " << c.receiveBg);
        rig_.System().NextFrame();
        Fade(0, 0, 0, 0, 0);
        g_pShaderParamSwitchSelfShadow->Set(0, 0, c.receiveChara, c.receiveBg);
        DvEnv* game = EnvMgr_GetEnvPtr(ENV_ID_GAME);
        game->SetControl(~kCasterBits, kCasterBits);   // as a receiving mesh leaves them
        mgr_->Draw();
        EXPECT_EQ(game->GetControl() & kCasterBits, c.bitsAfter);
        RenderOverlayAt(0, 0);
        EnvMgr_RenderEnv(ENV_ID_GAME);
    }
    g_pShaderParamSwitchSelfShadow->Set(0, 0, 0, 0);
}

#if PX_DEBUG
namespace {
// The texts queued this frame that begin with prefix.
std::vector<DvPrintedText> PrintedFrom(const char* prefix)
{
    std::vector<DvPrintedText> found;
    for (const DvPrintedText& t : DvSystemRunning::Printed())
        if (t.text.rfind(prefix, 0) == 0) found.push_back(t);
    return found;
}
}  // namespace

// The "Game Info" display: the difficulty line in debug characters of 18 at
// (300, 100), the continue countdown at (300, 200) in the characters the
// print had; the print's size is its own again afterwards.
TEST_F(GameDrawGL, TheGameInfoDisplayPrintsTheDifficultyInLargeCharacters)
{
    // Where a text of one character size lands, printed alone.
    const auto place = [&](int size, int x, int y) {
        rig_.System().NextFrame();
        ZtSetPrintSize(size);
        ZtPrint(x, y, "%s", "@");
        const auto at = PrintedFrom("@");
        ZtSetPrintSize(12);
        rig_.System().NextFrame();
        return at.empty() ? DvPrintedText{-1, -1, ""} : DvPrintedText{at[0].x, at[0].y, ""};
    };
    const DvPrintedText large = place(18, 300, 100), normal = place(12, 300, 200);
    ASSERT_NE(large.x, place(12, 300, 100).x) << "the two sizes must place the line apart";

    DebugInfo.GameInfo = 1;
    mgr_->SetGameMode(GM_CONT);
    mgr_->SetNexModeTimerFrames(450.0f);
    rig_.System().NextFrame();
    Fade(0, 0, 0, 0, 0);
    ZtSetPrintSize(12);
    mgr_->Draw();
    const auto diff = PrintedFrom("game diff: "), cont = PrintedFrom("continue : [5 (450.000)]");
    DebugInfo.GameInfo = 0;
    ASSERT_EQ(diff.size(), 1u);
    EXPECT_EQ(diff[0].x, large.x);
    EXPECT_EQ(diff[0].y, large.y);
    ASSERT_EQ(cont.size(), 1u);
    EXPECT_EQ(cont[0].x, normal.x);
    EXPECT_EQ(cont[0].y, normal.y);
    EXPECT_EQ(ZtGetPrintWidth(), 12);
    EXPECT_EQ(ZtGetPrintHeight(), 12);
    RenderOverlayAt(0, 0);
}

// The stage-select display: the start-up entry and the invitation in debug
// characters 12 wide and 16 high.
TEST_F(GameDrawGL, TheStageSelectTextsUseCharactersTwelveBySixteen)
{
    constexpr int kDebugMenuPass = 35;
    EnvMgr_GetEnvPtr(kDebugMenuPass)->SetCamera(rig_.Camera());
    EnvMgr_GetEnvPtr(kDebugMenuPass)->SetScreen(screen_.get());
    ASSERT_TRUE(EnvMgr_IsEnableRender(kDebugMenuPass));
    rig_.System().NextFrame();
    ZtSetPrintWidth(12);
    ZtSetPrintHeight(16);
    ZtPrint(100, 132, "%s", "@");
    const auto ref = PrintedFrom("@");
    ZtSetPrintSize(12);
    ZtPrint(100, 132, "%s", "#");
    const auto square = PrintedFrom("#");
    ASSERT_EQ(ref.size(), 1u);
    ASSERT_EQ(square.size(), 1u);
    ASSERT_NE(ref[0].y, square[0].y) << "the two cells must place the line apart";

    mgr_->SetGameMode(GM_STAGESELECT);
    rig_.System().NextFrame();
    Fade(0, 0, 0, 0, 0);
    mgr_->Draw();
    const auto push = PrintedFrom("Push START (or Click L-MB)"), entry = PrintedFrom("StartUp Bri=> ");
    ASSERT_EQ(push.size(), 1u);
    EXPECT_EQ(push[0].x, ref[0].x);
    EXPECT_EQ(push[0].y, ref[0].y);
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(ZtGetPrintWidth(), 12);
    EXPECT_EQ(ZtGetPrintHeight(), 12);
    RenderOverlayAt(0, 0);
    EnvMgr_RenderEnv(kDebugMenuPass);
}

// The pause manager's display is part of the game's Draw: the name of the
// level in effect, or "Pause !" while the developers' pause is on, where a
// debug print at (400, 240) lands.
TEST_F(GameDrawGL, TheDrawShowsThePauseLevel)
{
    rig_.System().NextFrame();
    ZtPrint(400, 240, "%s", "@");
    const auto at = PrintedFrom("@");
    ASSERT_EQ(at.size(), 1u);

    struct Case {
        bool debugPause;
        PxUint16 level;
        const char* text;
    };
    const Case cases[] = {{false, 2, "Continue Pause !"}, {false, 5, "Zel Pause !"}, {true, 0, "Pause !"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_CPauseMgr.Init();
        g_CPauseMgr.SetLevel(c.level);
        if (c.debugPause) {
            g_CPauseMgr.PauseRequest();
            g_CPauseMgr.Main();
        }
        rig_.System().NextFrame();
        Fade(0, 0, 0, 0, 0);
        mgr_->Draw();
        const auto shown = PrintedFrom(c.text);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].x, at[0].x);
        EXPECT_EQ(shown[0].y, at[0].y);
        RenderOverlayAt(0, 0);
    }
    g_CPauseMgr.Init();
    rig_.System().NextFrame();
    mgr_->Draw();
    EXPECT_TRUE(PrintedFrom("Pause").empty() && PrintedFrom("Continue").empty()) << "nothing at level 0";
    RenderOverlayAt(0, 0);
}

// The CPU meter marks the game scene's work between its steps: after the
// pass set-up, the meshes, the shadow maps and the blob shadows.
TEST_F(GameDrawGL, TheSceneMarksTheCpuMeterBetweenItsSteps)
{
    const bool own = DvDCpuMeterInit(DV_DCPU_POSITION_DL1);   // else the rig's
    ASSERT_NE(_dvDCpuMeterGet(), nullptr);
    DvDCpuMeterEnable();
    rig_.System().NextFrame();
    DvDCpuMeterBeginFrame();
    Fade(0, 0, 0, 0, 0);
    const PxSint32 before = _dvDCpuMeterGet()->GetEntryNum();
    mgr_->Draw();
    EXPECT_EQ(_dvDCpuMeterGet()->GetEntryNum() - before, 4);
    DvDCpuMeterEndFrame();
    if (own) DvDCpuMeterFinish();
    RenderOverlayAt(0, 0);
}
#endif

// A play starts from fixed shader settings, whatever a previous play's
// scripts left: no self shadows, blob shadows straight down at full density,
// the bloom and colour values, and a clear fade in sort group 65515.
TEST_F(GameDrawGL, APlayStartsFromTheInitialShaderSettings)
{
    const DvColorReal red(1, 0, 0, 1);
    g_pShaderParamFade->Set(&red, 1, 7, 0);
    g_pShaderParamSwitchSelfShadow->Set(1, 1, 1, 1);
    g_pShaderParamCircleShadow->Set(0.2f, 1.0f, 0.0f, 0.0f, 0);
    g_pShaderParamBloom->Set(0.9f, 1.0f, 2.0f, 0);
    g_pShaderParamBright->Set(0.5f, 0);
    g_pShaderParamContrast->Set(0.5f, 0);
    g_pShaderParamSaturation->Set(0.2f, 0);
    g_pShaderParamColorFilter->Set(0.1f, 0.2f, 0.3f, 0);
    mgr_->initGraphicsSetting();

    DvColorReal fade;
    int erase = -1, group = -1;
    g_pShaderParamFade->Get(&fade, &erase, &group);
    EXPECT_EQ(std::vector<float>({fade.r, fade.g, fade.b, fade.a}), std::vector<float>(4, 0.0f));
    EXPECT_EQ(erase, 0);
    EXPECT_EQ(group, 65515);
    int cc = -1, cb = -1, rc = -1, rb = -1;
    g_pShaderParamSwitchSelfShadow->Get(&cc, &cb, &rc, &rb);
    EXPECT_EQ(std::vector<int>({cc, cb, rc, rb}), std::vector<int>(4, 0));
    EXPECT_EQ(g_pShaderParamCircleShadow->IsDensity(), 1.0f);
    EXPECT_EQ(std::vector<float>({g_pShaderParamCircleShadow->GetFloat(1), g_pShaderParamCircleShadow->GetFloat(2),
                                  g_pShaderParamCircleShadow->GetFloat(3)}),
              std::vector<float>({0.0f, -1.0f, 0.0f}));
    float threshold = 0, width = 0, power = -1;
    g_pShaderParamBloom->Get(&threshold, &width, &power);
    EXPECT_EQ(std::vector<float>({threshold, width, power}), std::vector<float>({0.45f, 3.0f, 0.0f}));
    EXPECT_EQ(g_pShaderParamBright->Get(), 0.0f);
    EXPECT_EQ(g_pShaderParamContrast->Get(), 0.0f);
    EXPECT_EQ(g_pShaderParamSaturation->Get(), 1.0f);
    float r = 0, g = 0, b = 0;
    g_pShaderParamColorFilter->Get(&r, &g, &b);
    EXPECT_EQ(std::vector<float>({r, g, b}), std::vector<float>(3, 1.0f));
}

// The shadow takes the direction of the last enabled parallel light of the
// character scene, negated; switched-off slots and point lights give none.
TEST_F(GameDrawGL, TheShadowFollowsTheLastEnabledParallelLightOfTheCharacters)
{
    new_LightMgr(parent_);
    ASSERT_TRUE(LightMgr_InitLight());
    const PxVector down(0, -1, 0, 0), along(1, 0, 0, 0), at(0, 5, 0, 1);
    // A light along x in `slot` beside the one down in slot 3, then switched
    // off or made a point light; the shadow looks away from the light.
    enum { PARALLEL, OFF, POINT };
    struct Case { const char* what; PxSint32 slot; int then; PxVector want; };
    const Case cases[] = {
        {"a later parallel light wins", 7, PARALLEL, PxVector(-1, 0, 0)},
        {"an earlier one loses", 1, PARALLEL, PxVector(0, 1, 0)},
        {"a later light switched off", 7, OFF, PxVector(0, 1, 0)},
        {"a later point light", 7, POINT, PxVector(0, 1, 0)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LightMgr_InitLight());
        ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, 3, 1, 1, 1, &down, 0, -1, -1));
        ASSERT_TRUE(LightMgr_SetParallelLight(LIGHT_SCENE_CHARA, c.slot, 1, 1, 1, &along, 0, -1, -1));
        LightMgr_SetLightOn(LIGHT_SCENE_CHARA, 3);
        LightMgr_SetLightOn(LIGHT_SCENE_CHARA, c.slot);
        if (c.then == OFF) LightMgr_SetLightOff(LIGHT_SCENE_CHARA, c.slot);
        if (c.then == POINT) {
            ASSERT_TRUE(LightMgr_SetPointLight(LIGHT_SCENE_CHARA, c.slot, 1, 1, 1, &at, 10, 20, 0));
            ASSERT_TRUE(LightMgr_GetLightOn(LIGHT_SCENE_CHARA, c.slot));
        }
        mgr_->SetGameMode(GM_GMOVRLOOP);
        mgr_->Main();
        const PxVector& got = mgr_->GetShadowLightDir();
        EXPECT_NEAR(got.x, c.want.x, 1e-5f) << c.what;
        EXPECT_NEAR(got.y, c.want.y, 1e-5f) << c.what;
        EXPECT_NEAR(got.z, c.want.z, 1e-5f) << c.what;
    }
}
