// The movie manager's drawing: a generated movie's planes composed into
// colour through the render environment, its quad placed by picture type,
// and the black backdrop while a movie gets ready.
#include "DvPrimitiveGLFixture.h"
#include "ConfigMgr.h"
#include "DebugMenuFacade.h"
#include "DvSfdRender.h"
#include "FrameRateMgr.h"
#include "KitFormats.h"
#include "KitMediaWriter.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"
#include "movie/SofdecMgr.h"
#include "sofdec/VlSfdServer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMovieW = 1360, kMovieH = 768;   // the sprite resolution: one texel a pixel

// A global because the hook below is a plain function pointer and cannot capture the fixture. The
// hook reads it on each call, so it follows the environment of the current test.
DvEnv* s_env = nullptr;
// Must match the device name that SetUp assigns to the shader directory, or the shader files are
// not found.
const char* ShaderLetter(int) { return "SHD+"; }
const char* ShaderDirectory(int) { return QN_SHADER_DIR "/"; }

// Plays a generated movie through the real render side and compares pixels with colours worked out
// from the movie's samples. SetUp adds the file, movie and shader services to the base GL fixture.
// Frame moves the movie on, while DrawAndRender draws its present state without moving it. The
// system_ used for drawing is the base fixture's; the manager's tasks live in tasks_.
class SofdecMgrDrawGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        // An ASSERT or a skip in the base SetUp returns only from that function, so the result has
        // to be tested here before anything is built on it.
        if (IsSkipped() || HasFatalFailure()) return;
        char tmpl[] = "/tmp/sofdecdrawXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        kitmedia::Movie m;
        m.width = kMovieW;
        m.height = kMovieH;
        m.frameCount = 60;
        std::filesystem::create_directories(root_ / "sfd");
        ASSERT_TRUE(kitmedia::WriteFile((root_ / "sfd" / "m.sfd").string(), kitmedia::BuildMovie(m)));
        // The generator's seed is kept so that Expected can compute the same samples again.
        seed_ = m.seed;

        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_ADX));
        ASSERT_TRUE(PxFileServerAssign("SHD+", PXFS_DEVICE_HOST, QN_SHADER_DIR "/", PXFS_TYPE_STDIO));
        PxAdxInitParameter adx{};
        adx.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&adx, PX_TRUE), PX_TRUE);
        // Static, as are the hooks below, because they are handed over by address and used long
        // after SetUp returns.
        static const ShaderMgrFileServers servers = {ShaderLetter, ShaderDirectory};
        ShaderMgrSetFileServers(&servers);
        s_env = env_.get();
        // The manager gets its render environment only for SFD_ENV_ID and null for other ids. The
        // second hook loads its shaders by file name.
        static const SofdecMgrHooks hooks = {[](int id) { return id == SFD_ENV_ID ? s_env : nullptr; },
                                             [](const char* name) { return SetShadersFromFile(name, nullptr); }};
        SofdecMgr_SetHooks(&hooks);
        // The display has the movie's own size, so a full-screen quad shows one texel on each
        // pixel.
        render_.SetDisplaySize(PxFloat32(kMovieW), PxFloat32(kMovieH));
        VlSfdSetRender(&render_);
        ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(kMovieW, kMovieH);
        ConfigMgr_DeviceStart();
        SetResolutionType(20);
        tasks_ = std::make_unique<VlTaskSystem>();
        new_SofdecMgr(new VlTask(tasks_.get()));
        ASSERT_NE(pSofdecMgr, nullptr);
        // Set last, so TearDown takes the movie services down only after a complete set-up.
        ready_ = true;
    }
    void TearDown() override
    {
        if (ready_) {
            // The manager goes first and lets go of its movies; the server passes after it do the
            // deleting, and only then is the library finished.
            tasks_.reset();
            for (int i = 0; i < 3; ++i) VlSfdSystemServer();   // the movies handed back
            VlSfdSystemFinish();
            // The compose shader is deleted before the base TearDown runs and while the manager's
            // hooks are still set.
            SofdecMgr_DeleteShader();
            VlSfdSetRender(nullptr);
            SofdecMgr_SetHooks(nullptr);
            ShaderMgrSetFileServers(nullptr);
            FrameRateMgr_Finish();
            ConfigMgr_Finish();
            PxAdxSystemFinish();
            PxFileServerFinish();
            PxClockSetSource(previousClock_);
            std::filesystem::remove_all(root_);
        }
        DvPrimitiveGL::TearDown();
    }
    void Frame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        FrameRateMgr_ExecServer();
        tasks_->ExecMain();
        VlSfdSystemServer();
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    template <class Done>
    bool Until(Done done)
    {
        // Gives up after 400 frames, so a movie that gets stuck fails the test instead of hanging
        // it.
        for (int n = 0; n < 400; ++n) {
            if (done()) return true;
            Frame();
        }
        return false;
    }
    const SMovieData& Slot() const { return pSofdecMgr->Slot(0); }
    // A new render frame: the last one's entries gone, then the manager's draw.
    void DrawAndRender()
    {
        system_->NextFrame();
        pSofdecMgr->Draw();
        Render();
    }
    // The frame's colour at a pixel of a quad spanning y0..y1 over the whole
    // width, by the compose program's video-range matrix on the nearest
    // samples; false where a plane's gradient wraps nearby (a filter would
    // blend across the wrap).
    bool Expected(int px, int py, float y0, float y1, PxUint32 fno, Rgba* out) const
    {
        // Takes the pixel's centre. The width ratio is 1, so tx equals px.
        const int tx = int(std::floor((float(px) + 0.5f) * kMovieW / float(kMovieW)));
        // Maps the row through the quad. For the 4:3 quad, row 3 gives (3.5 + 96) / 960 * 768 =
        // 79.6, so texel row 79; for the full quad it is row 3 itself.
        const int ty = int(std::floor((float(py) + 0.5f - y0) / (y1 - y0) * float(kMovieH)));
        // Accepts a sample only if its 3 x 3 neighbourhood spans less than 24 levels. Coordinates
        // are held at 0, since a negative one would turn into a huge unsigned value.
        const auto smooth = [](auto f, int x, int y) {
            int lo = 255, hi = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int v = f(uint32_t(std::max(0, x + dx)), uint32_t(std::max(0, y + dy)));
                    lo = std::min(lo, v), hi = std::max(hi, v);
                }
            return hi - lo < 24;
        };
        const auto Y = [&](uint32_t x, uint32_t y) { return KitMovieSampleY(x, y, fno, seed_); };
        const auto Cr = [&](uint32_t x, uint32_t y) { return KitMovieSampleCr(x, y, fno, seed_); };
        const auto Cb = [&](uint32_t x, uint32_t y) { return KitMovieSampleCb(x, y, fno, seed_); };
        // The chroma planes have half the size in both directions, hence the halved coordinates.
        // One rough plane is enough to reject the pixel.
        if (!smooth(Y, tx, ty) || !smooth(Cr, tx / 2, ty / 2) || !smooth(Cb, tx / 2, ty / 2)) return false;
        // Video range puts black at 16 and white at 235: 16 / 255 is the 0.0627451 taken off, and
        // (235 - 16) / 255 * 1.164383 comes to 1. Chroma is centred on 128 / 255 = 0.5019608.
        const float y = 1.164383f * (float(Y(tx, ty)) / 255.0f - 0.0627451f);
        const float cr = float(Cr(tx / 2, ty / 2)) / 255.0f - 0.5019608f;
        const float cb = float(Cb(tx / 2, ty / 2)) / 255.0f - 0.5019608f;
        const float rgb[3] = {y + 1.596027f * cr, y - 0.391762f * cb - 0.812968f * cr, y + 2.017232f * cb};
        // Some sample combinations fall outside 0 to 1 after the matrix, so they are clamped as an
        // 8-bit target would clamp them.
        for (int c = 0; c < 3; ++c) (*out)[c] = unsigned(std::lround(std::clamp(rgb[c], 0.0f, 1.0f) * 255.0f));
        (*out)[3] = 255;
        return true;
    }

    std::filesystem::path root_;
    PxUint32 seed_ = 0;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    DvSfdRender render_;
    std::unique_ptr<VlTaskSystem> tasks_;
    bool ready_ = false;
};

TEST_F(SofdecMgrDrawGL, PlayingFrameIsComposedFromItsPlanesWhereTheQuadLies)
{
    struct Case {
        PxSint32 type;
        float y0, y1;   // the quad's top and bottom on the 1360 x 768 display
    };
    // A 4:3 picture overhangs by (960 - 768) / 2 = 96 above and below.
    for (const Case& c : {Case{SFDTYPE_FULL, 0.0f, 768.0f}, Case{SFDTYPE_4_3, -96.0f, 864.0f}}) {
        SCOPED_TRACE(c.type);
        // Loaded looping, so the 60-frame movie cannot end during the waits.
        SofdecMgr_Load(0, "m.sfd", PX_TRUE, c.type);
        ASSERT_TRUE(Until([&] { return Slot().m_PlayMode == SFDPLAY_READY; }));
        SofdecMgr_Play(0);
        ASSERT_TRUE(Until([&] { return Slot().m_PlayMode == SFDPLAY_PLAY && Slot().m_SfdData->CheckReady(); }));
        for (int i = 0; i < 5; ++i) Frame();   // a later frame than the first
        // A program number above 0 shows that the compose shader was really built, which the
        // colour checks depend on.
        ASSERT_GT(pSofdecMgr->GetCompose()._shader_program_no, 0);
        // Read right before drawing, with no Frame in between, so the expected colours belong to
        // the picture on the screen.
        const PxUint32 fno = PxUint32(Slot().m_SfdData->GetCurrentFrameNoPerFile());
        DrawAndRender();
        int probed = 0;
        // Probes a sparse grid; the unequal steps spread the samples over different rows and
        // columns.
        for (int py = 3; py < kSize; py += 11) {
            for (int px = 2; px < kSize; px += 13) {
                Rgba want{};
                if (!Expected(px, py, c.y0, c.y1, fno, &want)) continue;
                const Rgba got = Pixel(px, py);
                ++probed;
                // Allows 6 levels for the rounding and filtering of the GPU.
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(int(got[k]), int(want[k]), 6) << "pixel " << px << "," << py << " channel " << k;
            }
        }
        // Keeps the test from passing with nearly all pixels skipped by Expected.
        EXPECT_GT(probed, 40);
        SofdecMgr_Release(0);
        Frame();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(SofdecMgrDrawGL, BackdropOnlyOnceAMovieIsRequested)
{
    // Only alpha can tell the backdrop from the empty target, as both are black.
    const Rgba opaqueBlack = {0, 0, 0, 255};
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), kBlack) << "empty slot";
    SofdecMgr_Load(0, "m.sfd", PX_FALSE, SFDTYPE_FULL);
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), kBlack) << "loaded, no play request";
    // No Frame runs in this test, so the analysis cannot advance and the slot stays in STANDBY,
    // where the backdrop is due.
    SofdecMgr_Play(0);
    ASSERT_EQ(Slot().m_PlayMode, SFDPLAY_STANDBY);
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), opaqueBlack) << "requested, still analysing";
    EXPECT_EQ(Pixel(kSize - 1, kSize - 1), opaqueBlack);
    SofdecMgr_Release(0);
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), kBlack) << "released";
}

// The backdrop lies in the movie pass's own space, the sprite screen: at
// 800 x 480 (sprite space 1360 x 768 mapped onto the window) it covers the
// window whole, not only the display size's share of the sprite screen.
TEST_F(SofdecMgrDrawGL, TheBackdropCoversTheSpriteScreenAtADisplayOfAnotherSize)
{
    // The manager was made at 1360 x 768 and is kept, so the backdrop has to follow the sprite
    // size in force when it is drawn.
    ConfigMgr_Init(800, 480);
    SetResolutionType(4);
    PxUint32 sw = 0, sh = 0;
    GetSpriteResolution(&sw, &sh);
    ASSERT_EQ(sw, 1360u);
    ASSERT_EQ(sh, 768u);
    // Maps the whole sprite space onto the test window, so the window's corners are the corners of
    // the sprite screen.
    screen_->SetRect(0, 0, PxFloat32(sw), PxFloat32(sh));
    screen_->SetCenter(PxFloat32(sw / 2), PxFloat32(sh / 2));
    screen_->SetDispRect(0, 0, kSize, kSize);
    SofdecMgr_Load(0, "m.sfd", PX_FALSE, SFDTYPE_FULL);
    SofdecMgr_Play(0);
    ASSERT_EQ(Slot().m_PlayMode, SFDPLAY_STANDBY);
    DrawAndRender();
    const Rgba opaqueBlack = {0, 0, 0, 255};
    // A backdrop of only 800 x 480 would end at 59 percent of the width and 62.5 percent of the
    // height, leaving three of these corners uncovered.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{kSize - 2, 2}, std::pair{2, kSize - 2},
                               std::pair{kSize - 2, kSize - 2}})
        EXPECT_EQ(Pixel(x, y), opaqueBlack) << x << "," << y;
    SofdecMgr_Release(0);
    // Puts back the settings that SetUp made.
    SetResolutionType(20);
    ConfigMgr_Init(kMovieW, kMovieH);
}

#if PX_DEBUG
// The manager's two toggles join the "Debug" menu; "Sofdec NoDraw" on keeps
// even the backdrop of a requested movie off the screen.
std::vector<std::string> g_sofdecMenu;
// Filled by the menu callback below, which has to be a plain function and so cannot capture
// locals.
int* g_sofdecNoDraw = nullptr;

TEST_F(SofdecMgrDrawGL, TheNoDrawToggleOfTheDebugMenuKeepsTheSlotsOffTheScreen)
{
    static DebugMenuFacadeFuncs menu{};
    menu.addToggleInt = [](const char* m, const char* name, int* value) {
        g_sofdecMenu.push_back(std::string(m) + "|" + name);
        if (std::string(name) == "Sofdec NoDraw") g_sofdecNoDraw = value;
    };
    g_sofdecMenu.clear();
    g_sofdecNoDraw = nullptr;
    DebugMenuFacade_Set(&menu);
    // The manager from SetUp was made with no menu in place, so a second one is needed to see the
    // registration. The menu is removed right after, so the toggles must be added during
    // construction.
    new_SofdecMgr(new VlTask(tasks_.get()));   // the last one made answers the facade
    DebugMenuFacade_Set(nullptr);
    EXPECT_EQ(g_sofdecMenu, (std::vector<std::string>{"Debug|Sofdec NoDraw", "Debug|Sofdec DispInfo"}));
    ASSERT_NE(g_sofdecNoDraw, nullptr);
    SofdecMgr_Load(0, "m.sfd", PX_FALSE, SFDTYPE_FULL);
    SofdecMgr_Play(0);
    ASSERT_EQ(Slot().m_PlayMode, SFDPLAY_STANDBY);
    const Rgba opaqueBlack = {0, 0, 0, 255};
    *g_sofdecNoDraw = 1;
    // The slot is requested and in STANDBY, which would bring up the backdrop, so an untouched
    // pixel can only come from the toggle. The second draw proves it by changing nothing else.
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), kBlack) << "NoDraw on";
    *g_sofdecNoDraw = 0;
    DrawAndRender();
    EXPECT_EQ(Pixel(10, 10), opaqueBlack) << "NoDraw off";
    SofdecMgr_Release(0);
}
#endif

}  // namespace
