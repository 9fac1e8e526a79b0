// The light tools' windows opened through the debug window manager's menu
// commands: the light editor's bindings to the debug light records, and the
// lighting-file window's export flags, location and stage check.
#include "DebugMenu.h"
#include "DebugWindowLight.h"
#include "DebugWindowMgr.h"
#include "LightMgr.h"
#include "LightSettingFile.h"
#include "LightingFile.h"
#include "LitWriter.h"
#include "PxCaptureOutput.h"
#include "Resolution.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

class LightWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResolutionReset();
        SetResolutionType(1);
        DebugMenuInit();
        system_ = std::make_unique<VlTaskSystem>();
        new_DebugWindowMgr(new VlTask(system_.get()));
        ASSERT_NE(pDebugWindowMgr, nullptr);
        DebugLightTools_Register();
        std::memset(g_DebugLightBGBuf, 0, sizeof(DEBUG_LIGHT_BUF) * 32);
        std::memset(g_DebugLightCHARABuf, 0, sizeof(DEBUG_LIGHT_BUF) * 32);
    }
    void TearDown() override
    {
        LightMgr_SetReaders(nullptr);
        DebugWindowMgr_SetLightEditorMaker(nullptr);
        DebugWindowMgr_SetLightFileMaker(nullptr);
        system_.reset();
        DebugMenuDestroy();
        ResolutionReset();
    }
    template <class W>
    W* Open(void (*command)(void*))
    {
        int before = 0;
        while (gWindowMain->GetWindow(before)) ++before;
        command(pDebugWindowMgr);
        for (int i = 0; i < VWindowMain::kMaxWindows; ++i)
            if (auto* w = dynamic_cast<W*>(gWindowMain->GetWindow(i))) return w;
        return nullptr;
    }
    std::unique_ptr<VlTaskSystem> system_;
};

TEST_F(LightWindows, EditorBindsTheSelectedCategorysRecords)
{
    auto* w = Open<VDebugWindowLight>(DebugMenu_NewLightEditorWindow);
    ASSERT_NE(w, nullptr);
    g_DebugLightBGBuf[3].type = 2;
    g_DebugLightBGBuf[3].sw = 1;
    g_DebugLightCHARABuf[3].type = 4;
    w->m_iLightNo = 3;
    w->OnIdle();
    EXPECT_EQ(w->m_pTgt, &g_DebugLightBGBuf[3]);
    EXPECT_EQ(static_cast<VWindowCheckButton*>(w->m_pEnable[3])->m_pTarget, &g_DebugLightBGBuf[3].sw);
    // A parallel light: position, range and "CamPos" hidden.
    EXPECT_FALSE(w->m_pSetCampos->m_bVisible);
    EXPECT_FALSE(w->m_pSpinPos[0]->m_bVisible);
    // The characters: rows and details follow the category.
    w->m_iLightType = 2;
    w->OnIdle();
    EXPECT_EQ(w->m_pTgt, &g_DebugLightCHARABuf[3]);
    EXPECT_EQ(static_cast<VWindowCheckButton*>(w->m_pDisp[5])->m_pTarget, &g_DebugLightCHARABuf[5].debug_disp);
    EXPECT_TRUE(w->m_pSetCampos->m_bVisible);
    w->OnIdle();   // the components take the values one frame later
    EXPECT_TRUE(w->m_pLightTypePoint[3]->GetChecked());
    EXPECT_FALSE(w->m_pLightTypePara[3]->GetChecked());
}

TEST_F(LightWindows, AngleSpinsEditTheLowSixteenBits)
{
    auto* w = Open<VDebugWindowLight>(DebugMenu_NewLightEditorWindow);
    ASSERT_NE(w, nullptr);
    g_DebugLightBGBuf[0].rotx = ZtAngle32(0x0001FFC0);
    w->OnIdle();
    auto* spin = static_cast<VWindowSpinButtonU16*>(w->m_pSpinRot[0]);
    ASSERT_NE(spin->m_pTarget, nullptr);
    EXPECT_EQ(*spin->m_pTarget, 0xFFC0);
    *spin->m_pTarget = 0x0040;   // as a drag would
    w->OnIdle();
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].rotx), 0x00010040u);
    // Another writer's change stands: the editor writes back only what the user changed.
    g_DebugLightBGBuf[0].rotx = ZtAngle32(0x1234);
    g_DebugLightBGBuf[0].roty = ZtAngle32(0x00025678);
    w->OnIdle();
    w->OnIdle();
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].rotx), 0x1234u);
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].roty), 0x00025678u);
    EXPECT_EQ(*spin->m_pTarget, 0x1234);
    // A change of the other angle leaves this one alone.
    *static_cast<VWindowSpinButtonU16*>(w->m_pSpinRot[1])->m_pTarget = 0x4000;
    g_DebugLightBGBuf[0].rotx = ZtAngle32(0x2222);
    w->OnIdle();
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].rotx), 0x2222u);
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].roty), 0x00024000u);
}

// Drags on the detail spins of the selected light: the angle wraps in its
// sixteen bits, the colour stops at its bound.
TEST_F(LightWindows, DraggingTheDetailSpinsWrapsTheAngleAndStopsTheColourAtTwo)
{
    auto* w = Open<VDebugWindowLight>(DebugMenu_NewLightEditorWindow);
    ASSERT_NE(w, nullptr);
    g_DebugLightBGBuf[0].rotx = ZtAngle32(0x0003FFC0);
    g_DebugLightBGBuf[0].R = 1.995f;
    w->OnIdle();
    auto drag = [](VWindowButton* b) {
        b->OnClick(VBT_LEFT, 0, 10);
        b->OnDrag(VBT_LEFT, 0, 9);   // one pixel up
        b->OnClickUp(VBT_LEFT, 0, 9);
    };
    drag(w->m_pSpinRot[0]);
    w->OnIdle();
    EXPECT_EQ(PxUint32(g_DebugLightBGBuf[0].rotx), 0x00030000u);
    drag(w->m_pSpinColor[0]);
    EXPECT_EQ(g_DebugLightBGBuf[0].R, 2.0f);
    drag(w->m_pSpinColor[0]);
    EXPECT_EQ(g_DebugLightBGBuf[0].R, 2.0f);
}

TEST_F(LightWindows, ExtraTypeStepsStayInRangeAndXCloses)
{
    auto* w = Open<VDebugWindowLight>(DebugMenu_NewLightEditorWindow);
    ASSERT_NE(w, nullptr);
    LIGHT_SET slot{};
    w->m_pTgtSet = &slot;
    w->OnEvent(nullptr, 0, -1, 0);
    EXPECT_EQ(slot.ExtraType, 0);
    for (int i = 0; i < 12; ++i) w->OnEvent(nullptr, 0, 1, 0);
    EXPECT_EQ(slot.ExtraType, 9);
    // A script may leave any number in the slot: a step lands inside the range.
    const struct {
        PxSint32 from;
        int      step;
        PxSint32 to;
    } kOutside[] = {{INT_MAX, 1, 9}, {INT_MAX, -1, 9}, {INT_MIN, -1, 0}, {INT_MIN, 1, 0}, {42, -1, 9}, {-7, 1, 0}};
    for (const auto& c : kOutside) {
        slot.ExtraType = c.from;
        w->OnEvent(nullptr, 0, c.step, 0);
        EXPECT_EQ(slot.ExtraType, c.to) << c.from << " " << c.step;
    }
    w->OnEvent(nullptr, -1, 0, 0);
    EXPECT_FALSE(w->IsClosed());
    w->OnEvent(nullptr, 3, 0, 0);
    EXPECT_TRUE(w->IsClosed());
}

PxBool Location(PxSint32* olv, PxSint32* route, PxSint32* frame)
{
    *olv = 305, *route = 12, *frame = 640;
    return 1;
}

TEST_F(LightWindows, FileWindowFlagsGroupsAndLocation)
{
    bExport[5] = 0;
    auto* a = Open<VDebugWindowLightFile>(DebugMenu_NewLightFileWindow);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->m_caption, "Lighting File");
    for (unsigned f : bExport) EXPECT_EQ(f, 1u);
    a->OnEvent(nullptr, 14, 0, 0);   // the light group off
    for (int f : {20, 21, 22, 24, 25, 26}) EXPECT_EQ(bExport[f], 0u) << f;
    for (int f : {23, 27, 28}) EXPECT_EQ(bExport[f], 1u) << f;
    a->OnEvent(nullptr, 8, 0, 0);    // shadow off: the ten shadow-map flags too
    for (int f = 0; f <= 12; ++f) EXPECT_EQ(bExport[f], 0u) << f;
    a->OnIdle();
    EXPECT_STREQ(a->m_pEnableSwitch[10]->GetCaption(), " ");
    EXPECT_STREQ(a->m_pEnableSwitch[13]->GetCaption(), "*");
    EXPECT_EQ(a->m_pEnableSwitch[0], nullptr);
    a->OnEvent(nullptr, 5, 0, 0);
    a->OnEvent(nullptr, 11, 0, 0);
    EXPECT_EQ(bExport[18] + bExport[19], 2u);
    EXPECT_EQ(bExport[17], 0u);
    // A second window turns every flag on again, for both.
    auto* b = new VDebugWindowLightFile(WINDOWDEF{0, 0, 248, 576, "Lighting File"});
    for (unsigned f : bExport) EXPECT_EQ(f, 1u);
    delete b;

    EXPECT_EQ(DebugLightFileStage(), -1);
    const LightMgrReaders readers{nullptr, nullptr, nullptr, nullptr, nullptr, Location, nullptr};
    LightMgr_SetReaders(&readers);
    a->OnEvent(nullptr, 6, 0, 0);   // "[GET]"
    EXPECT_EQ(a->m_OlvId, 305);
    EXPECT_EQ(a->m_Route, 12);
    EXPECT_EQ(a->m_Frame, 640);
    EXPECT_EQ(DebugLightFileStage(), 2);
    a->OnEvent(nullptr, 15, 0, 0);
    EXPECT_TRUE(a->IsClosed());
}

// The file buttons clicked as a developer clicks them, over the lighting
// scene task's images of stage 1 (the route at location set 211). A scene
// without an image loads nothing and leaves the window's location; [SAVE]
// then writes the location the window shows, and [OVERWRITE] keeps the
// image's own.
TEST_F(LightWindows, FileButtonsLoadSaveAndOverwriteThroughTheWindow)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("lightfile_" + std::to_string(getpid()));
    fs::create_directories(root / "lighting");
    LightingFile_SetWriteRoot(root.c_str());
    CLightSettingFile* files = new_LightSettingFileMgr(new VlTask(system_.get()));
    ASSERT_EQ(g_pLightSettingFile, files);
    const std::string image = litwrite::LitFile().Lerp(15).Location(211, 1, 9).Floats("Bright", {0.7f}).Text();
    files->SetImage(1, 2, image.c_str(), int(image.size()));
    const LightMgrReaders stage1{nullptr, nullptr, nullptr, nullptr, nullptr,
                                 [](PxSint32* o, PxSint32* r, PxSint32* f) -> PxBool { return *o = 211, *r = *f = 0, 1; },
                                 nullptr};
    LightMgr_SetReaders(&stage1);
    ASSERT_EQ(DebugLightFileStage(), 1);
    auto* w = Open<VDebugWindowLightFile>(DebugMenu_NewLightFileWindow);
    ASSERT_NE(w, nullptr);
    auto click = [w](int cellX, int cellY) {
        w->ClickLeft(8 * cellX + 8, 8 * cellY + 4);
        w->ReleaseLeft(8 * cellX + 8, 8 * cellY + 4);
    };
    const auto load = [&] { click(1, 4); };
    const auto save = [&] { click(10, 4); };
    const auto overwrite = [&] { click(19, 4); };

    w->m_Scene = 2;
    load();
    EXPECT_EQ(w->m_Lerp, 15);
    EXPECT_EQ((std::vector<PxSint32>{w->m_OlvId, w->m_Route, w->m_Frame}), (std::vector<PxSint32>{211, 1, 9}));

    w->m_Scene = 3;   // no image
    w->m_Lerp = 20;
    load();
    EXPECT_EQ(w->m_Lerp, 20);
    EXPECT_EQ((std::vector<PxSint32>{w->m_OlvId, w->m_Route, w->m_Frame}), (std::vector<PxSint32>{211, 1, 9}));
    save();
    ASSERT_NE(files->GetImage(1, 3), nullptr);
    const CLightSettingFile::Location saved = files->GetLocation(1, 3);
    EXPECT_EQ((std::vector<int>{saved.OlvId, saved.route, saved.frame}), (std::vector<int>{211, 1, 9}));
    std::ifstream in(root / "lighting" / "1_03.lit", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Lerp,0,1]\n20,\n[Location,0,1]\n211,1,9,\n"), std::string::npos);

    // Another location in the window: the overwrite keeps the file's own.
    w->m_Scene = 2;
    w->m_OlvId = 400, w->m_Route = 4, w->m_Frame = 40;
    overwrite();
    const CLightSettingFile::Location kept = files->GetLocation(1, 2);
    EXPECT_EQ((std::vector<int>{kept.OlvId, kept.route, kept.frame}), (std::vector<int>{211, 1, 9}));
    EXPECT_TRUE(fs::exists(root / "lighting" / "1_02.lit"));
    w->m_Scene = 4;   // no image: nothing written
    overwrite();
    EXPECT_FALSE(fs::exists(root / "lighting" / "1_04.lit"));

    LightingFile_SetWriteRoot(nullptr);
    fs::remove_all(root);
}

TEST_F(LightWindows, FileOperationsOutsideAStageStop)
{
    auto* a = Open<VDebugWindowLightFile>(DebugMenu_NewLightFileWindow);
    ASSERT_NE(a, nullptr);
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); a->OnEvent(nullptr, 2, 0, 0); }, "StageNo>=0 && StageNo<5");
}

}  // namespace
