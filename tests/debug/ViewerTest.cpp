// The model viewer over the sample tank bank: a model and motions chosen
// through an object window and the browser, playback of motion 0 then 1,
// frame-step clicks and drags, the repeat drawing, and the banks freed when
// the viewer ends.
#include "BankDrive.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "PauseMgr.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "DvObject3D.h"
#include "DvTexture.h"
#include "Viewer.h"
#include "harw/PxAdxSystem.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <memory>

namespace {

namespace fs = std::filesystem;

class ModelViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("viewer");
        ASSERT_TRUE(drive_->Ok());
        fs::create_directories(drive_->Dir() / "tree" / "bank");
        fs::create_directories(drive_->Dir() / "tree" / "viewer");
        fs::copy_file(fs::path(SHOOTER_SAMPLE_FS) / "bank" / "object_Tank.bnk", drive_->Dir() / "object_Tank.bnk");
        fs::copy_file(fs::path(SHOOTER_SAMPLE_FS) / "bank" / "object_Tank.bnk",
                      drive_->Dir() / "tree" / "bank" / "object_Tank.bnk");
        const std::string tree = (drive_->Dir() / "tree").string() + "/";
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, tree.c_str(), PXFS_TYPE_STDIO));
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, tree.c_str(), PXFS_TYPE_STDIO));
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>(2, nullptr, 0, nullptr, 0x180000);
        ASSERT_TRUE(render_->Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        ResolutionReset();
        SetResolutionType(type_);
        ConfigMgr_Init(640, 480);
        CamMgrInit();
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        EnvMgrInit();
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        viewer_ = new CViewer(root_);
    }
    void TearDown() override
    {
        system_.reset();
        EXPECT_EQ(gWindowMain, nullptr);
        EnvMgrExit();
        FrameRateMgr_Finish();
        if (g_pJobMgr) {
            JobMgr_ReqFreeAllDataBank();
            JobMgr_Flush();
        }
        JobMgr_Finish();
        DataMgr_Finish();
        for (PxUint32 k = 1; k < DATA_KIND_NUM; ++k) DataMgr_RegistKindHandler(k, nullptr);
        DataMgr_SetEngineHooks(nullptr);
        for (int i = 0; i < 3; ++i) render_->NextFrame();   // the late deletions
        CamMgrExit();
        ConfigMgr_Finish();
        ResolutionReset();
        QmkEraseDefaultSpangleServer();
        server_.reset();
        QmkExitQuillmarkSystem();
        render_.reset();
        drive_.reset();
    }
    ObjectCtrlWindow* ObjectWindow(int i)
    {
        for (int w = 0; w < VWindowMain::kMaxWindows; ++w) {
            auto* o = dynamic_cast<ObjectCtrlWindow*>(gWindowMain->GetWindow(w));
            if (o && o->m_TgtObj == viewer_->m_Objs[i]) return o;
        }
        return nullptr;
    }
    // Row r of a list window clicked.
    static void Click(ListBoxWidget* w, int r) { w->ClickLeft(30, w->m_ListY + 16 * r); }
    // Object i's row chosen, then the browser rows in turn.
    void Choose(int object, int row, std::initializer_list<int> browserRows)
    {
        Click(ObjectWindow(object), row);
        for (int r : browserRows) Click(viewer_->m_FileSelectWindow, r);
    }
    // Object 1 with the sample model and its first motion.
    CViewerObject* ObjectWithOneMotion()
    {
        Choose(1, 0, {1, 36, 2});
        Click(ObjectWindow(1), 1);
        Click(viewer_->m_FileSelectWindow, 1);
        return viewer_->m_Objs[1];
    }

    PxUint32 type_ = 1;   // the display: 640 x 480
    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(16 << 20);
    std::unique_ptr<QmkSpangleServer> server_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_ = nullptr;
    CViewer* viewer_ = nullptr;
    PxCaptureOutput quiet_;
};

TEST_F(ModelViewer, StartsWithThreeEmptyObjectsAndItsWindows)
{
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(viewer_->m_Objs[i], nullptr);
        EXPECT_EQ(viewer_->m_Objs[i]->GetObject(), nullptr);
        ASSERT_NE(ObjectWindow(i), nullptr);
    }
    EXPECT_EQ(viewer_->m_Objs[3], nullptr);
    EXPECT_FALSE(viewer_->m_FileSelectWindow->GetDisplay());
    EXPECT_STREQ(viewer_->m_FileSelectWindow->GetCurrentPath(), "/");
    EXPECT_NE(pCamCtrlMgr, nullptr);
    EXPECT_NE(pLightMgr, nullptr);
}

// At 640 x 480 (the fixture's display) every window, laid out for
// 1024 x 768, stands whole on the screen: its frame (4 pixels round it) and
// its title row inside.
TEST_F(ModelViewer, EveryWindowStandsWholeOnTheDisplay)
{
    int windows = 0;
    for (int i = 0; i < VWindowMain::kMaxWindows; ++i) {
        const VWindow* w = gWindowMain->GetWindow(i);
        if (!w) continue;
        ++windows;
        int x, y, wx, hy;
        w->GetGeo(x, y, wx, hy);
        SCOPED_TRACE(w->m_caption);
        EXPECT_GE(x - 4, 0);
        EXPECT_GE(y - 4, 0);
        EXPECT_LE(x + wx + 4, 640);
        EXPECT_LE(y + hy + 4, 480);
        EXPECT_GE(hy, 16);
    }
    EXPECT_EQ(windows, 6);
}

// The browser stands 320 pixels left of the display's right edge on every
// display; the other windows keep to their layout and stay whole.
class ModelViewerAtSize : public ModelViewer, public ::testing::WithParamInterface<PxUint32> {
protected:
    ModelViewerAtSize() { type_ = GetParam(); }
};

TEST_P(ModelViewerAtSize, TheBrowserKeepsToTheRightEdge)
{
    PxUint32 W = 0, H = 0;
    GetResolution(&W, &H);
    int x, y, w, h;
    viewer_->m_FileSelectWindow->GetGeo(x, y, w, h);
    EXPECT_EQ(x, int(W) - 320) << W << " x " << H;
    EXPECT_EQ(w, 300);
    if (H >= 16 + 540 + 4) {   // a lower display shortens it
        EXPECT_EQ(y, 16);
    }
    for (int i = 0; i < VWindowMain::kMaxWindows; ++i) {
        const VWindow* win = gWindowMain->GetWindow(i);
        if (!win) continue;
        win->GetGeo(x, y, w, h);
        SCOPED_TRACE(win->m_caption);
        EXPECT_GE(x - 4, 0);
        EXPECT_GE(y - 4, 0);
        EXPECT_LE(x + w + 4, int(W));
        EXPECT_LE(y + h + 4, int(H));
    }
}

// 640 x 480, 1024 x 768, 1280 x 768, 1360 x 768.
INSTANTIATE_TEST_SUITE_P(Displays, ModelViewerAtSize, ::testing::Values(1u, 10u, 13u, 20u));

TEST_F(ModelViewer, ModelAndMotionsFromTheTankBank)
{
    // Model: "<BANK>" (row 0 of the empty viewer directory), object_Tank
    // (bank 35, row 36), then Model0.hqo.
    Click(ObjectWindow(0), 0);
    EXPECT_TRUE(viewer_->m_FileSelectWindow->GetDisplay());
    EXPECT_STREQ(viewer_->m_FileSelectWindow->m_caption, "FileSelect[MDL   :---------Object]");
    Choose(0, 0, {1, 36, 1});
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_NE(o->GetObject(), nullptr);
    EXPECT_EQ(o->GetModelType(), 1);
    EXPECT_GE(viewer_->m_BankReadFlag[35], 1);
    PxSint32 type;
    char* text;
    ObjectWindow(0)->Get(0, type, text);
    EXPECT_STREQ(text, "MDL :Model0.hqo");

    // Motion 0 and motion 1: the bank view lists the motions for ".hqm".
    Click(ObjectWindow(0), 1);
    Click(viewer_->m_FileSelectWindow, 1);   // Motion0.hqm, entry 46
    Click(ObjectWindow(0), 2);
    Click(viewer_->m_FileSelectWindow, 2);   // Motion1.hqm, entry 47
    ASSERT_TRUE(o->IsExistMotion(0));
    ASSERT_TRUE(o->IsExistMotion(1));
    EXPECT_EQ(o->m_MotionElementNo[0], 46);
    EXPECT_EQ(o->m_MotionElementNo[1], 47);
    EXPECT_FLOAT_EQ(o->GetMotionMaxFrameNo(0), 30.0f);

    // Motion 0 then motion 1 in a loop, 30 frames each at speed 1.
    viewer_->AllResetMotionFrame();
    for (int i = 0; i < 30; ++i) o->CalcMotion();
    EXPECT_EQ(o->m_CurrentAnim, 1);
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(1), 0.0f);
    for (int i = 0; i < 30; ++i) o->CalcMotion();
    EXPECT_EQ(o->m_CurrentAnim, 0);
    // The motion moves the root: node 1 is above it.
    EXPECT_GT(o->GetRootTrans().y, 0.5f);

    // A new model clears both motions.
    Choose(0, 0, {1});
    EXPECT_FALSE(o->IsExistMotion(0));
    EXPECT_NE(o->GetObject(), nullptr);
}

TEST_F(ModelViewer, ModelTextureAndMotionFromFiles)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    viewer_->m_FileSelectWindow->SetCurrentPath("/");
    Choose(0, 0, {1});   // "..", "figure.hqo", "motion", "<BANK>"
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_NE(o->GetObject(), nullptr);
    EXPECT_EQ(o->GetModelType(), 0);
    EXPECT_STREQ(o->m_MdlName, "//figure.hqo");
    EXPECT_GT(o->m_MdlSize, 0);
    ASSERT_EQ(o->m_NumTexs, 1);
    EXPECT_STREQ(o->m_TexName[0], "figure.dds");
    ASSERT_NE(o->m_TexSurf[0], nullptr);
    EXPECT_FALSE(o->m_TexSurf[0]->CheckError());
    const PxUint32 dds = PxUint32(fs::file_size(drive_->Dir() / "tree" / "viewer" / "figure.dds"));
    EXPECT_EQ(std::memcmp(o->m_TexCnk[0], "PVRT", 4), 0);
    PxUint32 length;
    std::memcpy(&length, static_cast<char*>(o->m_TexCnk[0]) + 4, 4);
    EXPECT_GE(length, dds);
    EXPECT_EQ((length + 8) % 16, 0u);

    Click(ObjectWindow(0), 1);
    Click(viewer_->m_FileSelectWindow, 1);   // "motion"
    EXPECT_STREQ(viewer_->m_FileSelectWindow->GetCurrentPath(), "//motion");
    Click(viewer_->m_FileSelectWindow, 1);   // "bend.hqm"
    ASSERT_TRUE(o->IsExistMotion(0));
    EXPECT_GT(o->m_MotSize[0], 0);
    EXPECT_FLOAT_EQ(o->GetMotionMaxFrameNo(0), 30.0f);
    EXPECT_NE(o->GetObject(), nullptr);   // the model rebuilt with it
    PxSint32 type;
    char* text;
    ObjectWindow(0)->Get(1, type, text);
    EXPECT_STREQ(text, "MOT0:bend.hqm");
}

// A texture name from the model file that climbs out of the viewer's tree is
// read neither as it stands nor with ".keep" appended.
TEST_F(ModelViewer, TextureNamesOutsideTheTreeAreNotRead)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path model = drive_->Dir() / "tree" / "viewer" / "figure.hqo";
    std::string bytes;
    {
        std::ifstream in(model, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = bytes.find(std::string("figure.dds") + '\0');
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 10, "../out.dds");   // the same length: the chunk stays whole
    {
        std::ofstream out(model, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    fs::copy_file(drive_->Dir() / "tree" / "viewer" / "figure.dds", drive_->Dir() / "tree" / "out.dds.keep");
    fs::copy_file(drive_->Dir() / "tree" / "viewer" / "figure.dds", drive_->Dir() / "tree" / "out.dds");
    viewer_->m_FileSelectWindow->SetCurrentPath("/");
    Choose(0, 0, {1});   // "figure.hqo"
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_NE(o->GetObject(), nullptr);   // still drawn, without the texture
    ASSERT_EQ(o->m_NumTexs, 1);
    EXPECT_STREQ(o->m_TexName[0], "../out.dds");
    EXPECT_EQ(o->m_TexSurf[0], nullptr);
    EXPECT_EQ(o->m_TexCnk[0], nullptr);
}

// A texture found in neither form is skipped: the model is drawn without
// it, and the object still releases.
TEST_F(ModelViewer, AMissingTextureIsSkippedAndTheModelReleases)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    fs::remove(drive_->Dir() / "tree" / "viewer" / "figure.dds");
    viewer_->m_FileSelectWindow->SetCurrentPath("/");
    Choose(0, 0, {1});   // "figure.hqo"
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_NE(o->GetObject(), nullptr);
    ASSERT_EQ(o->m_NumTexs, 1);
    EXPECT_EQ(o->m_TexSurf[0], nullptr);
    // Drawing never meets a texture without surfaces (the debug configuration stops there).
    const DvTexture* drawn = o->GetObject()->GetTexture();
    EXPECT_TRUE(!drawn || drawn->GetTextureSurfaceCount() > 0);
    for (int i = 0; i < 2; ++i) {
        system_->ExecMain();
        system_->ExecDraw();
        render_->NextFrame();
    }
    EXPECT_NE(o->GetObject(), nullptr);
    o->ClearAllResources();
    EXPECT_EQ(o->GetObject(), nullptr);
    EXPECT_EQ(o->m_NumTexs, 0);
}

TEST(ViewerModelFile, TextureNamesAreBoundsChecked)
{
    // A chunk chain: "QHTL" whose list header and entry lie in the chunk.
    std::vector<PxUint8> image = {'Q', 'H', 'T', 'L', 32, 0, 0, 0};
    auto word = [&](PxUint32 v) {
        for (int k = 0; k < 4; ++k) image.push_back(PxUint8(v >> (8 * k)));
    };
    word(12);                  // list header at chunk offset 12
    word(0), word(20);         // list header: entries at 20
    word(0), word(28);         // entry 0 (20 bytes apart): name at 28
    for (char c : std::string("t.dds")) image.push_back(PxUint8(c));
    image.push_back(0);
    image.resize(8 + 32, 0);
    char* names[2] = {};
    EXPECT_EQ(ViewerModelTextureNames(image.data(), PxUint32(image.size()), 1, names), 1);
    ASSERT_NE(names[0], nullptr);
    EXPECT_STREQ(names[0], "t.dds");
    delete[] names[0];
    // Cut anywhere, or with offsets beyond the chunk: no names, no overrun.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        std::vector<PxUint8> part(image.begin(), image.begin() + long(cut));
        char* n[2] = {};
        const int found = ViewerModelTextureNames(part.data(), PxUint32(part.size()), 1, n);
        EXPECT_EQ(found, cut >= 34 ? 1 : 0) << cut;   // the name ends at 33
        for (char* p : n) delete[] p;
    }
    image[8] = 0xF0;   // the list header beyond the chunk
    char* n[2] = {};
    EXPECT_EQ(ViewerModelTextureNames(image.data(), PxUint32(image.size()), 1, n), 0);
    const std::vector<PxUint8> end = {'Q', 'E', 'N', 'D', 0, 0, 0, 0};
    EXPECT_EQ(ViewerModelTextureNames(end.data(), PxUint32(end.size()), 1, n), 0);
}

TEST_F(ModelViewer, SpeedAndWrappingWithOneMotion)
{
    CViewerObject* o = ObjectWithOneMotion();
    ASSERT_TRUE(o->IsExistMotion(0));
    o->SetFrame(0, 29.0f);
    Click(viewer_->m_FrameSpeedCtrlWindow, 5);   // 2.0
    EXPECT_FLOAT_EQ(viewer_->FrameSpeed(), 2.0f);
    o->CalcMotion();
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 1.0f);
    o->SetFrame(0, 75.0f);
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 15.0f);

    // Frame-step mode: speed 0 stands still; clicks and drags step.
    Click(viewer_->m_GlobalCtrlWindow, 5);
    EXPECT_TRUE(viewer_->IsFrameStep());
    Click(viewer_->m_FrameSpeedCtrlWindow, 0);   // 1.0
    o->SetFrame(0, 0.0f);
    o->CalcMotion();
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 0.0f);
    CViewer::RootWindowClickFunc(viewer_, 100, 100);
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 1.0f);
    CViewer::RootWindowDragFunc(viewer_, 125, 95, 100, 100);   // 25 right, 5 up: (2 + 0) frames
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 3.0f);
    CViewer::RootWindowDragFunc(viewer_, 130, 100, 100, 100);   // 5 right, 5 down: each part truncates to 0
    EXPECT_FLOAT_EQ(o->GetMotionFrameNo(0), 3.0f);
}

// Copies are drawn at their places, and every object is back where it was.
TEST_F(ModelViewer, RepeatedCopiesLeaveTheObjectsWhereTheyWere)
{
    Choose(0, 0, {1, 36, 1});
    g_NumObjRepeat = 12;
    g_ModelsOffset = PxVector(1.0f, 2.0f, 3.0f);
    viewer_->m_Objs[0]->SetPos(5.0f, 0.0f, 0.0f);
    viewer_->m_Objs[1]->SetPos(0.0f, 0.0f, -4.0f);
    system_->ExecMain();
    system_->ExecDraw();
    render_->NextFrame();
    g_NumObjRepeat = 1;
    PxVector p0, p1;
    viewer_->m_Objs[0]->GetPos(p0);
    viewer_->m_Objs[1]->GetPos(p1);
    EXPECT_EQ(p0.x, 5.0f);
    EXPECT_EQ(p0.z, 0.0f);
    EXPECT_EQ(p1.y, 0.0f);
    EXPECT_EQ(p1.z, -4.0f);
}

// "FollowCharactor": in the first frame the camera takes the objects' root
// height too, afterwards it follows on the ground plane only, keeping its
// offset to the objects.
TEST_F(ModelViewer, FollowingTheObjectsMatchesTheHeightOnceThenOnlyXAndZ)
{
    CViewerObject* o = ObjectWithOneMotion();
    ASSERT_TRUE(o->IsExistMotion(0));
    Click(viewer_->m_FrameSpeedCtrlWindow, 3);   // 0: the root stands still
    const PxVector a = o->GetRootTrans();
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    ASSERT_NE(cam, nullptr);
    g_CameraChaseMotion = 1;
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        system_->ExecMain();
        cam->SetTarget(a.x + 1.0f, a.y + 3.0f, a.z + 2.0f);
        cam->SetPosition(a.x + 1.0f, a.y + 33.0f, a.z + 32.0f);
        system_->ExecDraw();
        render_->NextFrame();
        const PxVector t = *cam->GetTarget();
        const PxVector p = *cam->GetPosition();
        EXPECT_FLOAT_EQ(t.x, a.x);
        EXPECT_FLOAT_EQ(t.z, a.z);
        EXPECT_FLOAT_EQ(t.y, first ? a.y : a.y + 3.0f);
        EXPECT_FLOAT_EQ(p.x, a.x);
        EXPECT_FLOAT_EQ(p.z, a.z + 30.0f);
        EXPECT_FLOAT_EQ(p.y, first ? a.y + 30.0f : a.y + 33.0f);
    }
    g_CameraChaseMotion = g_CameraChaseMotion_old = 0;
}

TEST_F(ModelViewer, FramesDrawAndTheEndFreesTheBanks)
{
    Choose(0, 0, {1, 36, 1});
    Choose(1, 0, {2});   // the bank loaded again
    Click(ObjectWindow(1), 1);
    Click(viewer_->m_FileSelectWindow, 3);   // and once more for a motion
    EXPECT_EQ(viewer_->m_BankReadFlag[35], 4);   // the motion's rebuild loads the model again
    g_NumObjRepeat = 4;
    for (int i = 0; i < 3; ++i) {
        system_->ExecMain();
        system_->ExecDraw();
        render_->NextFrame();
    }
    g_NumObjRepeat = 1;
    EXPECT_EQ(viewer_->m_Counter, 3);
    EXPECT_TRUE(DataMgr_IsLoadDataBank(35));
    delete viewer_;
    viewer_ = nullptr;
    EXPECT_FALSE(DataMgr_IsLoadDataBank(35));
    EXPECT_EQ(gWindowMain, nullptr);
}

}  // namespace

// A motion file's start and end frames are taken as they come: a range too
// narrow for the frame's precision, or one below zero stepped backwards,
// must not keep the frame step turning for ever.
TEST_F(ModelViewer, MotionFramesThatCannotWrapStayAtTheStart)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path motion = drive_->Dir() / "tree" / "viewer" / "motion" / "bend.hqm";
    struct Case {
        float start, end;
        float set;    // SetFrame
        float step;   // then AddFrame2
    };
    const Case cases[] = {
        {0.0f, 1e-30f, 1.0f, 0.0f},     // the end is lost in the frame's precision
        {-10.0f, -5.0f, -10.0f, -3.0f},  // below zero: adding the end moves away
    };
    for (const Case& c : cases) {
        {
            std::fstream f(motion, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(164);   // the motion record's start and end frames
            f.write(reinterpret_cast<const char*>(&c.start), 4);
            f.write(reinterpret_cast<const char*>(&c.end), 4);
        }
        viewer_->m_FileSelectWindow->SetCurrentPath("/");
        Choose(0, 0, {1});   // "figure.hqo"
        Click(ObjectWindow(0), 1);
        Click(viewer_->m_FileSelectWindow, 1);   // "motion"
        Click(viewer_->m_FileSelectWindow, 1);   // "bend.hqm"
        CViewerObject* o = viewer_->m_Objs[0];
        ASSERT_TRUE(o->IsExistMotion(0));
        ASSERT_EQ(o->GetMotionMaxFrameNo(0), c.end);
        ASSERT_EQ(o->GetMotionStartFrameNo(0), c.start);
        EXPECT_EXIT(
            {
                alarm(5);   // a step that never ends is the fault
                o->SetFrame(0, c.set);
                o->AddFrame2(c.step);
                std::_Exit(o->GetMotionFrameNo(0) == c.start ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.start << " " << c.end;
    }
}

// The object window shows a motion's start and end as integers; ends from
// the file that are not numbers or lie past the int range show as 0.
TEST_F(ModelViewer, TheObjectWindowShowsFramesFromTheFileAsIntegers)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path motion = drive_->Dir() / "tree" / "viewer" / "motion" / "bend.hqm";
    struct Case {
        float start, end;
        const char* shown;
    };
    const Case cases[] = {
        {2.5f, 60.9f, "[2,60] "},
        {-3.5f, 3e38f, "[-3,0] "},
        {NAN, INFINITY, "[0,0] "},
        {-INFINITY, 2147483648.0f, "[0,0] "},
    };
    for (const Case& c : cases) {
        {
            std::fstream f(motion, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(164);   // the motion record's start and end frames
            f.write(reinterpret_cast<const char*>(&c.start), 4);
            f.write(reinterpret_cast<const char*>(&c.end), 4);
        }
        viewer_->m_FileSelectWindow->SetCurrentPath("/");
        Choose(0, 0, {1});   // "figure.hqo"
        Click(ObjectWindow(0), 1);
        Click(viewer_->m_FileSelectWindow, 1);   // "motion"
        Click(viewer_->m_FileSelectWindow, 1);   // "bend.hqm"
        ASSERT_TRUE(viewer_->m_Objs[0]->IsExistMotion(0));
        char line[96];
        ObjectWindow(0)->FrameLine(0, line, sizeof line);
        const std::string text = line;
        EXPECT_EQ(text.substr(text.find('[')), c.shown) << text;
        ObjectWindow(0)->Draw(1);
    }
}

// A cycle short against the frame step (an end just after the start in the
// motion file) takes its whole cycles off at once: with "MotionCycleOffset"
// on, a step is not one repeat offset per cycle, and a drag back below the
// start is not one addition per cycle.
TEST_F(ModelViewer, ManyCyclesInOneStepCostNoMoreThanAFew)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path motion = drive_->Dir() / "tree" / "viewer" / "motion" / "bend.hqm";
    const float start = 0.0f, end = 1e-5f;
    {
        std::fstream f(motion, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(164);   // the motion record's start and end frames
        f.write(reinterpret_cast<const char*>(&start), 4);
        f.write(reinterpret_cast<const char*>(&end), 4);
    }
    Choose(0, 0, {1});   // "figure.hqo"
    Click(ObjectWindow(0), 1);
    Click(viewer_->m_FileSelectWindow, 1);   // "motion"
    Click(viewer_->m_FileSelectWindow, 1);   // "bend.hqm"
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_TRUE(o->IsExistMotion(0));
    ASSERT_EQ(o->GetMotionMaxFrameNo(0), end);
    EXPECT_EXIT(
        {
            alarm(3);   // 200000 repeat offsets per step is the fault
            g_MotionRepeatType = 1;
            bool ok = true;
            for (const float step : {2.0f, 1.5f, -2.0f, 0.5f}) {
                o->AddFrame2(step);
                const float f = o->GetMotionFrameNo(0);
                ok = ok && f >= start && f < end;
                PxVector p;
                o->GetPos(p);
                ok = ok && std::isfinite(p.x) && std::isfinite(p.z);
            }
            o->SetFrame(0, 1000.0f);
            ok = ok && o->GetMotionFrameNo(0) >= start && o->GetMotionFrameNo(0) < end;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    g_MotionRepeatType = 0;
}

// A motion file whose start or end frame is no number: the frames the
// object plays and hands to its model stay numbers.
TEST_F(ModelViewer, MotionFramesFromTheFileThatAreNoNumberStayNumbers)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path motion = drive_->Dir() / "tree" / "viewer" / "motion" / "bend.hqm";
    const struct {
        float start, end;
    } cases[] = {{NAN, 30.0f}, {-INFINITY, 30.0f}, {0.0f, NAN}, {INFINITY, -INFINITY}};
    for (const auto& c : cases) {
        {
            std::fstream f(motion, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(164);   // the motion record's start and end frames
            f.write(reinterpret_cast<const char*>(&c.start), 4);
            f.write(reinterpret_cast<const char*>(&c.end), 4);
        }
        viewer_->m_FileSelectWindow->SetCurrentPath("/");
        Choose(0, 0, {1});   // "figure.hqo"
        Click(ObjectWindow(0), 1);
        Click(viewer_->m_FileSelectWindow, 1);   // "motion"
        Click(viewer_->m_FileSelectWindow, 1);   // "bend.hqm"
        CViewerObject* o = viewer_->m_Objs[0];
        ASSERT_TRUE(o->IsExistMotion(0));
        // Past the motion's end at speed 1: the wrap adds the start frame.
        for (int i = 0; i < 40; ++i) {
            system_->ExecMain();
            system_->ExecDraw();
            render_->NextFrame();
            EXPECT_TRUE(std::isfinite(o->GetMotionFrameNo(0))) << c.start << " " << c.end << " " << i;
        }
        o->SetFrame(0, 5.0f);
        EXPECT_TRUE(std::isfinite(o->GetMotionFrameNo(0))) << c.start << " " << c.end;
        const PxVector root = o->GetRootTrans();
        EXPECT_TRUE(std::isfinite(root.x) && std::isfinite(root.y) && std::isfinite(root.z));
    }
}

// The model file's texture count sizes the object's texture tables: a count
// past what the file could name is not taken as it stands.
TEST_F(ModelViewer, ATextureCountPastTheFileIsNotTakenAsItStands)
{
    fs::copy(fs::path(SHOOTER_SAMPLE_FS) / "viewer", drive_->Dir() / "tree" / "viewer", fs::copy_options::recursive);
    const fs::path model = drive_->Dir() / "tree" / "viewer" / "figure.hqo";
    const PxUint32 size = PxUint32(fs::file_size(model));
    const PxSint32 count = 1000000;
    {
        std::fstream f(model, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1456);   // the object record's texture count
        PxSint32 was = 0;
        f.seekg(1456);
        f.read(reinterpret_cast<char*>(&was), 4);
        ASSERT_EQ(was, 1);
        f.seekp(1456);
        f.write(reinterpret_cast<const char*>(&count), 4);
    }
    viewer_->m_FileSelectWindow->SetCurrentPath("/");
    Choose(0, 0, {1});   // "figure.hqo"
    CViewerObject* o = viewer_->m_Objs[0];
    ASSERT_NE(o->GetObject(), nullptr);
    // Every texture needs a 20-byte entry of the file's texture list.
    EXPECT_LE(o->m_NumTexs, PxSint32(size / 20));
    ASSERT_GE(o->m_NumTexs, 1);
    EXPECT_STREQ(o->m_TexName[0], "figure.dds");
    EXPECT_NE(o->m_TexSurf[0], nullptr);
    for (int i = 0; i < 2; ++i) {
        system_->ExecMain();
        system_->ExecDraw();
        render_->NextFrame();
    }
    o->ClearAllResources();
    EXPECT_EQ(o->m_NumTexs, 0);
}
