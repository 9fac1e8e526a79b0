// A sprite viewer instance of the sample tree's sprite files drawn in the
// sprite pass of a 128 x 128 framebuffer and probed by pixel: its position,
// scale and rotation, the visible switch and the wide mode's stretch.
#include "BankDrive.h"
#include "ConfigMgr.h"
#include "Prim/qnPrimitive.h"
#include "DebugMenu.h"
#include "DvPrimitiveGLFixture.h"
#include "DvTextureSystem.h"
#include "FrameRateMgr.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "SpriteViewer.h"
#include "SysRenderPass.h"
#include "task/VlTask.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

DvEnv* s_pass = nullptr;
std::vector<int> s_passes;

PxBool AnyPass(int) { return PX_TRUE; }
DvEnv* SetPass(int id)
{
    s_passes.push_back(id);
    DvEnvSet(s_pass);
    return s_pass;
}
const SysRenderPassOps kOps = {&AnyPass, &SetPass, nullptr, nullptr};

using Rgb = std::array<int, 3>;
constexpr Rgb kOrange = {0xFF, 0x8C, 0x00}, kBlue = {0x28, 0x5A, 0xFF}, kNone = {0, 0, 0};

class SpriteViewerGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        drive_ = std::make_unique<BankDrive>("sprgl");
        ASSERT_TRUE(drive_->Ok());
        const fs::path tree = drive_->Dir() / "tree";
        fs::create_directories(tree / "viewer");
        fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer" / "sprite", tree / "viewer" / "sprite", fs::copy_options::recursive);
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (tree.string() + "/").c_str(), PXFS_TYPE_STDIO));
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, (tree.string() + "/").c_str(), PXFS_TYPE_STDIO));
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
        ResolutionReset();
        SetResolutionType(1);   // 640 x 480
        s_pass = env_.get();
        s_passes.clear();
        SysRenderPass_SetOps(&kOps);
        DebugMenuInit();
        tasks_ = std::make_unique<VlTaskSystem>();
        viewer_ = new CSpriteViewer(new VlTask(tasks_.get()));
        for (const char* f : {"badge.csc", "badge.csa", "badge.ddm"})
            viewer_->OnSelectFile((std::string("/viewer/sprite/") + f).c_str());
        viewer_->OnRequestPlay();
        for (int i = 0; i < 5 && !Ready(); ++i) Frame();
        ASSERT_TRUE(Ready());
        // The face (256, 192)-(512, 384) quartered and moved to (24, 28)-(88, 76).
        Sprite()->m_fScaleX = Sprite()->m_fScaleY = 0.25f;
        Sprite()->m_iPosX = -40, Sprite()->m_iPosY = -20;
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            tasks_.reset();
            DebugMenuDestroy();
            SysRenderPass_SetOps(nullptr);
            FrameRateMgr_Finish();
            for (int i = 0; i < 3; ++i) system_->NextFrame();
            qnSetPrimitiveTexNum(nullptr, -1);
            drive_.reset();
        }
        DvPrimitiveGL::TearDown();
    }
    CSpriteViewerPlayer* Sprite() { return dynamic_cast<CSpriteViewerPlayer*>(viewer_->GetChild()); }
    bool Ready() { return Sprite() && Sprite()->IsReady(); }
    void Frame()
    {
        for (int i = 0; i < 4; ++i) PxFileServerExecute();
        DvTextureSystemServerExecute();
        tasks_->ExecPre();
        tasks_->ExecMain();
        tasks_->ExecDraw();
        tasks_->ExecCleanUp();
        Render();
        system_->NextFrame();
    }
    Rgb At(int x, int y)
    {
        const auto p = Pixel(x, y);
        return {int(p[0]), int(p[1]), int(p[2])};
    }
    static bool Near(const Rgb& a, const Rgb& b)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 8) return false;
        return true;
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<VlTaskSystem> tasks_;
    CSpriteViewer* viewer_ = nullptr;
};

TEST_F(SpriteViewerGL, TheInstanceDrawsWhereItsMenuPutsIt)
{
    Frame();
    EXPECT_NE(std::find(s_passes.begin(), s_passes.end(), 32), s_passes.end());
    const struct {
        int x, y;
        Rgb colour;
    } kPlaced[] = {{30, 50, kOrange}, {50, 32, kOrange}, {62, 50, kBlue}, {84, 72, kBlue},
                   {20, 50, kNone},   {92, 50, kNone},   {40, 24, kNone},  {40, 80, kNone}};
    for (const auto& c : kPlaced) EXPECT_TRUE(Near(At(c.x, c.y), c.colour)) << c.x << "," << c.y;

    // Half a turn about the origin, moved back onto the same box: the halves change sides.
    Sprite()->m_fRotate = 180.0f;
    Sprite()->m_iPosX = 152, Sprite()->m_iPosY = 124;
    Frame();
    EXPECT_TRUE(Near(At(30, 50), kBlue));
    EXPECT_TRUE(Near(At(84, 50), kOrange));

    Sprite()->m_bVisible = 0;
    Frame();
    EXPECT_TRUE(Near(At(30, 50), kNone));
    EXPECT_TRUE(Near(At(84, 50), kNone));
}

// The mark's pulse is |sin| of 1024 angle units a frame: after hours of
// frames the angle wraps round instead of overflowing.
TEST_F(SpriteViewerGL, TheMarkPulsesOnAfterHoursOfFrames)
{
    Sprite()->m_bMark = 1;
    Sprite()->m_iCounter = 2097151;   // the next frame is 2^21, whose angle is a whole number of turns
    Frame();
    EXPECT_TRUE(Near(At(30, 50), kNone));   // |sin| of 0: black
    for (int i = 0; i < 16; ++i) Frame();   // half the 32-frame period later: |sin| 1
    EXPECT_TRUE(Near(At(30, 50), kOrange));
}

TEST_F(SpriteViewerGL, WideModeStretchesPositionAndSizeFrom1024x768)
{
    viewer_->m_bWideMode = 1;
    Frame();
    // 640 / 1024 = 0.625 of everything: (15, 17.5)-(55, 47.5), halves at x 35.
    EXPECT_TRUE(Near(At(20, 30), kOrange));
    EXPECT_TRUE(Near(At(50, 30), kBlue));
    EXPECT_TRUE(Near(At(62, 50), kNone));
    EXPECT_TRUE(Near(At(30, 52), kNone));
}

// The sprite pass maps the sprite space (640 x 480 on a 4:3 screen) onto
// the display: on every 4:3 screen the stretch is the same one, to the
// sprite space, whatever the display's own size.
TEST_F(SpriteViewerGL, WideModeStretchesAlikeOnEveryFourByThreeScreen)
{
    viewer_->m_bWideMode = 1;
    for (PxUint32 type : {1u, 10u, 17u}) {   // 640 x 480, 1024 x 768, 1280 x 1024
        SetResolutionType(type);
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        ConfigMgr_Init(w, h);
        Frame();
        EXPECT_TRUE(Near(At(20, 30), kOrange)) << GetResolutionName(type);
        EXPECT_TRUE(Near(At(50, 30), kBlue)) << GetResolutionName(type);
        EXPECT_TRUE(Near(At(62, 50), kNone)) << GetResolutionName(type);
        EXPECT_TRUE(Near(At(30, 52), kNone)) << GetResolutionName(type);
        ConfigMgr_Finish();
    }
    ResolutionReset();
}

}  // namespace
