// The heads-up display on screen (Xvfb with Mesa): the sample tree's layouts
// played by the display task through the game's renderer into the overlay
// pass, rendered as the program renders its passes, the window read back,
// probed where the gauges and the ranking table must draw, and kept as BMP
// files for a look. Play in the 4:3 class with both players' gauges, life,
// rage and ammunition; the attract mode's ranking screen in the wide class;
// the name entry's marks in the 4:3 class; an attack marker of the UI
// slots following a mesh's bone.
#include "BmpWrite.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvMatrixShot.h"
#include "PxMatrix.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "mode/zelmgr.h"
#include "ConfigMgr.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "GL/qnGL.h"
#include "GLXTestContext.h"
#include "GunMgr.h"
#include "KalvretPlayerMgr.h"
#include "MkfsHud.h"
#include "PxTimer.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "WnZelDevice.h"
#include "harw/PxClock.h"
#include "mode/uiObjectmgr.h"
#include "mode/uiObjmgr.h"
#include "mode/zelMasterFunctions.h"
#include "task/VlTask.h"
#include "zelApp.h"
#include "zelSystem.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using Rgba = std::array<int, 4>;

struct Players {
    PxSint32 now = -1;
    PxSint32 life[2] = {0, 0}, rage[2] = {0, 0}, ammo[2] = {0, 0}, combo[2] = {0, 0};
    PxFloat32 aimX[2] = {0.5f, 0.5f};
} s_players;

KalvretPlayerMgrFuncs PlayerFuncs()
{
    KalvretPlayerMgrFuncs f{nullptr, nullptr, nullptr, nullptr, nullptr};
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) -> PxBool { return s_players.now == 2 || s_players.now == pid; };
    f.getNowPlayer = [](PxBool) { return s_players.now; };
    f.getPlayerParam = [](PxSint32 pid, PxSint32 kind, PxSint32) {
        if (pid < 0 || pid > 1) return 0;
        return kind == 1 ? s_players.life[pid] : kind == 12 ? s_players.rage[pid] : kind == 11 ? s_players.ammo[pid] : 0;
    };
    f.getFineShotCombo = [](PxSint32 pid, bool) { return pid == 0 || pid == 1 ? s_players.combo[pid] : 0; };
    f.getPlayerShot2DPosition = [](PxSint32 pid, PxFloat32* x, PxFloat32* y, PxBool* shot, PxBool* in) {
        if (x) *x = pid == 0 || pid == 1 ? s_players.aimX[pid] : 0.0f;
        if (y) *y = 0.5f;
        if (shot) *shot = 0;
        if (in) *in = 1;
    };
    return f;
}

class HudScreenGL : public ::testing::Test {
protected:
    // The window at the class's size; resolution type 1 is 640 x 480, 20 is 1360 x 768.
    void Start(int w, int h, PxUint32 resolutionType)
    {
        w_ = w;
        h_ = h;
        ctx_ = std::make_unique<GLXTestContext>(w, h);
        if (!ctx_->Ok()) GTEST_SKIP() << "no X display with GLX";
        char pattern[] = "/tmp/hudglXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        previousDir_ = std::filesystem::current_path();
        std::filesystem::create_directories(root_ / "bin");
        std::filesystem::current_path(root_ / "bin");
        ASSERT_TRUE(MkfsWriteHudLayouts(root_ / "fs"));
        ResolutionReset();
        SetResolutionType(resolutionType);
        rig_.Start(w, h, 23);
        ASSERT_FALSE(HasFatalFailure());
        EnvMgrInit();
        screen_ = std::make_unique<DvScreen>();
        screen_->SetRect(0, 0, w, h);
        screen_->SetCenter(w / 2, h / 2);
        EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->SetCamera(rig_.Camera());
        EnvMgr_GetEnvPtr(ENV_ID_OVERLAY)->SetScreen(screen_.get());
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        ConfigMgr_Init(PxUint32(w), PxUint32(h));
        ConfigMgr_DeviceStart();   // the ranking table's region defaults
        players_ = PlayerFuncs();
        KalvretSetPlayerMgrFuncs(&players_);
        zel::system_Init();
        zel::system_SetRenderer(GetZelCustomRenderer());
        zel::system_SetInputDevice(GetZelCustomInput());
        zel::system_SetExportNameFunc(MakeExportNameOnlyName);
        SetZelMasterFunctions();
        tasks_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(tasks_.get());
        started_ = true;
    }
    void TearDown() override
    {
        if (started_) {
            tasks_.reset();
            zel::system_Uninit();   // the layouts' textures go with the display
            KalvretSetPlayerMgrFuncs(nullptr);
            ConfigMgr_Finish();
            FrameRateMgr_Finish();
            PxClockSetSource(previousClock_);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            EnvMgrExit();
            screen_.reset();
            rig_.Stop();
            ResolutionReset();
        }
        if (!root_.empty()) {
            std::filesystem::current_path(previousDir_);
            std::filesystem::remove_all(root_);
            root_.clear();
        }
        started_ = false;   // a test may run the fixture at more than one size
        ctx_.reset();
    }
    // One frame: the task passes (the display plays its parts; `layout`, when
    // given, is played first), the overlay pass rendered over a cleared
    // window, the UI player's frame end.
    void Frame(zel::Decoder* layout = nullptr)
    {
        rig_.System().NextFrame();
        if (layout) zelApp_Play(layout, 65505);
        tasks_->ExecMain();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w_, h_);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_OVERLAY);
        zel::system_Update();
    }
    Rgba Pixel(int x, int y) const
    {
        unsigned char p[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, h_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2], p[3]};
    }
    static bool Near(const Rgba& a, int r, int g, int b)
    {
        return std::abs(a[0] - r) <= 2 && std::abs(a[1] - g) <= 2 && std::abs(a[2] - b) <= 2;
    }
    // The window as a BMP beside the tests, and its count of drawn pixels.
    size_t SaveBmp(const char* path) const
    {
        std::vector<uint8_t> rgb(size_t(w_) * h_ * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w_, h_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        // Beside the tests: the run's own directory goes at the end.
        EXPECT_TRUE(WriteBmp24((previousDir_ / path).c_str(), rgb.data(), w_, h_, 3, true));
        size_t drawn = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) drawn += rgb[i] || rgb[i + 1] || rgb[i + 2];
        return drawn;
    }

    std::unique_ptr<GLXTestContext> ctx_;
    int w_ = 0, h_ = 0;
    bool started_ = false;
    std::filesystem::path root_, previousDir_;
    RenderSystemGLRig rig_;
    std::unique_ptr<DvScreen> screen_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    KalvretPlayerMgrFuncs players_{nullptr, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<VlTaskSystem> tasks_;
    VlTask* parent_ = nullptr;
};

TEST_F(HudScreenGL, PlayShowsBothPlayersGaugesLifeRageAndAmmunition)
{
    Start(640, 480, 1);
    if (IsSkipped()) return;
    ASSERT_EQ(ConfigMgr_GetScreenRatio(), 1);
    s_players = Players{};
    s_players.now = 2;
    s_players.life[0] = 5;   // half the bar
    s_players.life[1] = 10;
    s_players.rage[0] = 60;
    s_players.ammo[0] = 12;
    s_players.ammo[1] = 18;
    uiObjmgr_Setup(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    for (int i = 0; i < 25; ++i) Frame();   // the gauges slide in (22 frames to player 2 home in 4:3)
    const size_t drawn = SaveBmp("hud-play-4x3.bmp");
    EXPECT_GT(drawn, 2000u);
    // Player 1's life bar (placed at 130, 419, half scale): green for half its
    // 100 pixels, the gauge's dark frame after that.
    EXPECT_TRUE(Near(Pixel(150, 430), 0x30, 0xD0, 0x40)) << Pixel(150, 430)[0] << "," << Pixel(150, 430)[1];
    EXPECT_FALSE(Near(Pixel(210, 430), 0x30, 0xD0, 0x40));
    EXPECT_TRUE(Near(Pixel(600, 430), 0x30, 0xD0, 0x40));   // player 2: full
    // Player 1's rage at 60 of 100.
    EXPECT_TRUE(Near(Pixel(60, 367), 0xE0, 0x40, 0x20));
    EXPECT_FALSE(Near(Pixel(130, 367), 0xE0, 0x40, 0x20));
    // Ammunition columns: 12 of 18 rounds (the column shortens from its foot), and a full one.
    EXPECT_TRUE(Near(Pixel(42, 395), 0xF0, 0xD0, 0x20));
    EXPECT_TRUE(Near(Pixel(612, 395), 0xF0, 0xD0, 0x20));
    EXPECT_TRUE(Near(Pixel(320, 240), 0, 0, 0));   // the middle of the screen is the scene's
}

TEST_F(HudScreenGL, PlayInTheWideClassPutsTheGaugesOnTheirSides)
{
    Start(1360, 768, 20);
    if (IsSkipped()) return;
    ASSERT_NE(ConfigMgr_GetScreenRatio(), 1);
    s_players = Players{};
    s_players.now = 2;
    s_players.life[0] = 5;
    s_players.life[1] = 10;
    s_players.rage[0] = 60;
    s_players.ammo[0] = 12;
    s_players.ammo[1] = 18;
    uiObjmgr_Setup(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    for (int i = 0; i < 12; ++i) Frame();   // 11 frames to slide in
    EXPECT_GT(SaveBmp("hud-play-wide.bmp"), 8000u);
    // Life at (240, 662) and (1120, 662); rage at (50, 536); the ammunition
    // columns at (50, 536) and (1310, 536) at three quarters.
    EXPECT_TRUE(Near(Pixel(300, 684), 0x30, 0xD0, 0x40));
    EXPECT_FALSE(Near(Pixel(400, 684), 0x30, 0xD0, 0x40));
    EXPECT_TRUE(Near(Pixel(1300, 684), 0x30, 0xD0, 0x40));
    EXPECT_TRUE(Near(Pixel(100, 558), 0xE0, 0x40, 0x20));
    EXPECT_FALSE(Near(Pixel(300, 558), 0xE0, 0x40, 0x20));
    EXPECT_TRUE(Near(Pixel(65, 600), 0xF0, 0xD0, 0x20));
    EXPECT_FALSE(Near(Pixel(65, 630), 0xF0, 0xD0, 0x20));   // a third of the rounds gone
    EXPECT_TRUE(Near(Pixel(1325, 630), 0xF0, 0xD0, 0x20));
}

TEST_F(HudScreenGL, EachPlayersFineShotComboShowsWholeOnTheScreenInBothClasses)
{
    // The counter's panel of the sample layout, in pixels of its colour in
    // each half: both halves show the same panel, none of it off the screen.
    const struct {
        int w, h;
        PxUint32 type;
    } sizes[] = {{640, 480, 1}, {1360, 768, 20}};
    for (const auto& s : sizes) {
        Start(s.w, s.h, s.type);
        if (IsSkipped()) return;
        s_players = Players{};
        s_players.now = 2;
        s_players.life[0] = s_players.life[1] = 10;
        s_players.combo[0] = s_players.combo[1] = 3;
        uiObjmgr_Setup(parent_);
        ASSERT_NE(g_uimgr, nullptr);
        for (int i = 0; i < 25; ++i) Frame();
        std::vector<uint8_t> rgba(size_t(w_) * h_ * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        size_t half[2] = {0, 0};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * w_ + x) * 4];
                if (Near({p[0], p[1], p[2], p[3]}, 0x40, 0xA0, 0xFF)) ++half[x < w_ / 2 ? 0 : 1];
            }
        EXPECT_GT(half[0], 0u) << s.w;
        EXPECT_EQ(half[0], half[1]) << s.w;
        SaveBmp(s.type == 1 ? "hud-fineshot-4x3.bmp" : "hud-fineshot-wide.bmp");
        TearDown();
    }
}

TEST_F(HudScreenGL, TheAttractRankingScreenDrawsItsTableAndMarksTheNewRow)
{
    Start(1360, 768, 20);
    if (IsSkipped()) return;
    s_players = Players{};
    uiObjmgr_Setup(parent_);   // the attract mode's display: the centred invitation
    ASSERT_NE(g_uimgr, nullptr);
    // The ranking screen borrows layout 33 and marks the rows the last game took.
    zel::Decoder* table = uiObjmgr_GetZel(33);
    ASSERT_NE(table, nullptr);
    table->SetVariable("p1", zel::Variable(PxSint32(2)));
    table->SetVariable("p2", zel::Variable(PxSint32(-1)));
    for (int i = 0; i < 3; ++i) {
        rig_.System().NextFrame();
        zelApp_Play(table, 65505);
        tasks_->ExecMain();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w_, h_);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_OVERLAY);
        zel::system_Update();
    }
    const size_t drawn = SaveBmp("hud-attract-ranking.bmp");
    EXPECT_GT(drawn, size_t(1360 * 768 * 9 / 10));
    EXPECT_TRUE(Near(Pixel(20, 20), 0x10, 0x18, 0x30));     // the table's backdrop
    EXPECT_TRUE(Near(Pixel(980, 214), 0x30, 0x60, 0x30));   // row 3 marked (y 192..236)
    EXPECT_TRUE(Near(Pixel(980, 170), 0x10, 0x18, 0x30));
    EXPECT_TRUE(Near(Pixel(980, 20), 0x10, 0x18, 0x30));    // the other mark stays hidden
    // Each row's bar (560 pixels from x 400 at y 126 + 52 r) as long as its
    // score against the best one.
    const RANKDATA* rows = ConfigMgr_GetRankDataPtr();
    ASSERT_GT(rows[0].score, 0);
    for (int r = 0; r < 10; ++r) {
        const int end = 400 + int(560.0 * rows[r].score / rows[0].score);
        EXPECT_TRUE(Near(Pixel(end - 4, 129 + 52 * r), 0xC0, 0xA0, 0x40)) << r;
        EXPECT_FALSE(Near(Pixel(end + 4, 129 + 52 * r), 0xC0, 0xA0, 0x40)) << r;
    }
    // The centred invitation lies on top at the bottom (its underline at 710..716).
    EXPECT_TRUE(Near(Pixel(500, 712), 0x60, 0x60, 0x60));
}

// The name entry in the 4:3 class (placed at y 63, scaled 0.47): each
// entering player's bar marks the letter under his aim, player 1's green
// below the row (y 224..228), player 2's blue above it (198..202), centred
// on the aim's column (26 across the window).
TEST_F(HudScreenGL, TheNameEntryMarksTheLetterUnderEachPlayersAim)
{
    Start(640, 480, 1);
    if (IsSkipped()) return;
    s_players = Players{};
    const int letter[2] = {3, 20};   // D and U
    for (int p = 0; p < 2; ++p) s_players.aimX[p] = (float(letter[p]) + 0.5f) / 26.0f;
    uiObjmgr_Setup(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    // The name entry's layout as the display places it, both players entering.
    zel::Decoder* entry = uiObjmgr_GetZel(32);
    ASSERT_NE(entry, nullptr);
    entry->SetVariable("player", zel::Variable(PxSint32(2)));
    for (int i = 0; i < 3; ++i) Frame(entry);
    SaveBmp("hud-name-entry-4x3.bmp");   // for a look: the shade is black
    const int d = int((letter[0] + 0.5) * 640 / 26), u = int((letter[1] + 0.5) * 640 / 26);
    EXPECT_TRUE(Near(Pixel(d, 226), 0x40, 0xFF, 0x40)) << Pixel(d, 226)[0] << "," << Pixel(d, 226)[1];
    EXPECT_TRUE(Near(Pixel(u, 200), 0x40, 0x80, 0xFF)) << Pixel(u, 200)[0] << "," << Pixel(u, 200)[2];
    EXPECT_FALSE(Near(Pixel(u, 226), 0x40, 0xFF, 0x40));
    EXPECT_FALSE(Near(Pixel(d, 200), 0x40, 0x80, 0xFF));
    EXPECT_FALSE(Near(Pixel(d + 640 / 26, 226), 0x40, 0xFF, 0x40));   // the next letter has none
}

// The UI slot manager's marker follows the bone of a cube mesh seen by the
// game scene's camera: drawn at the bone's projection plus the slot's
// offset, before and after the camera moves.
TEST_F(HudScreenGL, AMarkerFollowsItsBoneOnScreen)
{
    Start(640, 480, 1);
    if (IsSkipped()) return;
    meshtest::MeshBankRunning bank(meshtest::MakeCubeBank(), false);
    ASSERT_TRUE(bank.Ok());
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    const PxVector target(0, 0, 0, 1);
    PxVector eye(0, 0, 400, 1);
    camera->SetLookAt(&eye, &target);
    camera->SetQNFovy(0x2000);
    camera->SetQNAspect(4.0f / 3.0f);
    camera->SetQNZNear(1.0f);
    camera->SetQNZFar(1000.0f);
    ASSERT_TRUE(CamMgr_SetCam(EnvMgr_GetEnvPtr(5), 5));   // the scene's camera and screen, as the mode controller sets them
    DvScreen* overlay = CamMgr_GetScreenPtr(33);
    ASSERT_NE(overlay, nullptr);
    overlay->SetRect(0, 0, w_, h_);
    overlay->SetCenter(w_ / 2, h_ / 2);
    {
        CMesh mesh(meshtest::kBank, meshtest::kModelObject, -1, 0);
        PxMatrix* world = mesh.GetWorldMatrix();
        world->m[12] = 30.0f;   // a little right of the screen's centre
        zelmgr_Setup(parent_);
        ASSERT_NE(g_zelmgr, nullptr);
        zelmgr_Load("UI_snaipe_mark.zel", 100);
        zelmgr_Reset(100);
        zelmgr_SetPos(100, 0, -40);   // 40 above the bone once tracking
        zelmgr_SetTrackBone(100, &mesh, 0);
        zelmgr_SnipeTime(100, 6000);
        for (int view = 0; view < 2; ++view) {
            float bx = 0, by = 0;
            ASSERT_TRUE(g_zelmgr->GetBonePos(100, &bx, &by));
            Frame();
            float x = 0, y = 0;
            zelmgr_GetPos(100, &x, &y);
            EXPECT_FLOAT_EQ(x, bx);
            EXPECT_FLOAT_EQ(y, by - 40);
            if (view == 0) {
                EXPECT_GT(bx, w_ / 2.0f);   // right of the centre
                SaveBmp("hud-marker.bmp");
            }
            // The ring (80 across, red) is drawn centred there, and not at the bone.
            const Rgba ring = Pixel(int(x), int(y));
            EXPECT_GT(ring[0], 0x80) << view;
            EXPECT_LT(ring[1], 0x40) << view;
            EXPECT_LT(Pixel(int(x), int(y) + 60)[0], 0x20) << view;
            eye = PxVector(-150, 0, 400, 1);   // the camera moves left: the bone goes right
            camera->SetLookAt(&eye, &target);
        }
        zelmgr_Remove();
    }
    CamMgrExit();
}

// The marker is drawn where the scene shows its bone at every class: the
// overlay pass takes the camera manager's slot 33 as the mode controller
// gives it (the sprite layer's rectangle shown over the whole display), the
// scene's camera sees the bone on the display at the display's aspect. The
// wide sizes other than 1360 x 768 show the sprite layer narrower than it is.
TEST_F(HudScreenGL, AMarkerSitsOnItsBoneAtEachScreenSize)
{
    const struct {
        int w, h;
        PxUint32 type;
    } sizes[] = {{640, 480, 1}, {1024, 768, 10}, {1280, 768, 13}, {800, 480, 4}, {1360, 768, 20}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
        Start(size.w, size.h, size.type);
        if (IsSkipped()) return;
        CamMgrInit();
        {
            meshtest::MeshBankRunning bank(meshtest::MakeCubeBank(), false);
            ASSERT_TRUE(bank.Ok());
            // The passes' cameras and screens as the mode controller gives them.
            ASSERT_TRUE(CamMgr_SetCam(EnvMgr_GetEnvPtr(ENV_ID_OVERLAY), 33));
            DvCamera* camera = CamMgr_GetCameraPtr(5);
            ASSERT_NE(camera, nullptr);
            const PxVector eye(0, 0, 400, 1), target(0, 0, 0, 1);
            camera->SetLookAt(&eye, &target);
            camera->SetQNFovy(0x2000);
            camera->SetQNAspect(float(w_) / float(h_));   // the stage's camera in the wide class
            ASSERT_TRUE(CamMgr_SetCam(EnvMgr_GetEnvPtr(5), 5));
            // The scene drawn at the render width and shown over the display.
            PxUint32 gw = 0, gh = 0;
            GetRenderResolution(&gw, &gh);
            if (gw < PxUint32(w_)) {
                CamMgr_GetScreenPtr(5)->SetRect(0, 0, float(gw), float(gh));
                CamMgr_GetScreenPtr(5)->SetCenter(float(gw) / 2, float(gh) / 2);
            }
            CMesh mesh(meshtest::kBank, meshtest::kModelObject, -1, 0);
            mesh.GetWorldMatrix()->m[12] = 90.0f;   // well right of the centre
            zelmgr_Setup(parent_);
            ASSERT_NE(g_zelmgr, nullptr);
            zelmgr_Load("UI_snaipe_mark.zel", 100);
            zelmgr_Reset(100);
            zelmgr_SetTrackBone(100, &mesh, 0);
            zelmgr_SnipeTime(100, 6000);
            Frame();
            // The bone where the scene shows it on the display.
            const PxMatrix& bone = mesh.GetMatrixShot()->m_pMtxList[0];
            PxVector point(bone.m[12], bone.m[13], bone.m[14], 1.0f);
            PxMatrixCalcPoint(point, *mesh.GetWorldMatrix());
            DvScreen display;
            display.SetRect(0, 0, float(w_), float(h_));
            display.SetCenter(w_ / 2.0f, h_ / 2.0f);
            float bx = 0, by = 0;
            ASSERT_TRUE(camera->CalculateProjection(nullptr, &point, &bx, &by, &display));
            EXPECT_GT(bx, w_ * 0.6f);
            int left = -1, right = -1;
            for (int x = 0; x < w_; ++x) {
                const Rgba p = Pixel(x, int(by));
                if (p[0] > 0x80 && p[1] < 0x40) {
                    if (left < 0) left = x;
                    right = x;
                }
            }
            EXPECT_GE(left, 0) << "the ring is drawn on the bone's row";
            EXPECT_NEAR((left + right + 1) / 2.0f, bx, 2.0f) << left << ".." << right;
            if (size.type == 13) SaveBmp("hud-marker-wxga.bmp");
            zelmgr_Remove();
        }
        CamMgrExit();
        TearDown();
    }
}

}  // namespace
