// The light scattering manager's widget panel through the real toolkit on a
// 640 x 480 GL context: opened from the manager's "Open UiCtrl" menu command
// with its widgets on their pages and rows, edits read back into the
// manager's settings by its next Main, the clock run and normalised, and the
// panel gone after "Finish" or with the manager.
#include "DebugMenu.h"
#include "DebugMenuFacade.h"
#include "DebugMenuItems.h"
#include "GLXTestContext.h"
#include "LSUiCtrl.h"
#include "LightMgr.h"
#include "Resolution.h"
#include "UiCtrl.h"
#include "task/VlTask.h"

#include "DebugInfo.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

constexpr int kPanelW = 640, kPanelH = 480;

const LightMgrDebugMenu kMenu = {
    [](const char* path, const char* item, PxBool* flag) { DebugMenuAddToggle(path, item, flag); },
    [](const char* path, const char* item, PxSint32* target, PxSint32 value) { DebugMenuAddSet(path, item, target, value); },
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format) { DebugMenuAddAdjustB(path, item, value, step, lower, upper, format); },
    nullptr,
    [](const char* path, const char* item, void (*command)(void*), void* data) {
        DebugMenuAddCommand(path, item, command, data);
    },
    [](const char* path) { DebugMenuDelete(path, nullptr); },
};

class LSPanelGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_ctx = new GLXTestContext(kPanelW, kPanelH); }
    static void TearDownTestSuite()
    {
        delete s_ctx;
        s_ctx = nullptr;
    }
    void SetUp() override
    {
        if (!s_ctx->Ok()) GTEST_SKIP() << "no X display with GLX";
        ResolutionReset();
        SetResolutionType(1);
        glViewport(0, 0, kPanelW, kPanelH);
        while (glGetError() != GL_NO_ERROR) {}
        DebugMenuInit();
        LightMgr_SetDebugMenu(&kMenu);
        LSMgr_SetUiFuncs(LSUiCtrl_Funcs());
        system_ = std::make_unique<VlTaskSystem>();
        new_LSMgr(new VlTask(system_.get()));
        ASSERT_NE(g_pLSMgr, nullptr);
    }
    void TearDown() override
    {
        if (!s_ctx || !s_ctx->Ok()) return;
        system_.reset();
        EXPECT_EQ(g_pLSMgr, nullptr);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        ExitUiCtrl();
        DebugInfo.uiCtrlExec = 0;
        LSMgr_SetUiFuncs(nullptr);
        LightMgr_SetDebugMenu(nullptr);
        DebugMenuDestroy();
    }
    // The menu's command, as the debug menu runs it.
    static void OpenFromMenu()
    {
        auto* open = dynamic_cast<DebugMenuCommand*>(FindMenuItem("LightScattering", "Open UiCtrl"));
        ASSERT_NE(open, nullptr);
        open->m_pFunc(open->m_pData);
    }
    // A widget's place: (50, 27 x row) from the top left, in the toolkit's y-up frame.
    template <class W>
    static void ExpectAt(const char* name, int row)
    {
        auto* w = dynamic_cast<W*>(g_AppUIManager.FindItem(name));
        ASSERT_NE(w, nullptr) << name;
        uiSint32 x, y;
        g_AppUIManager.ConvertPosition(LS_UI_X, LS_UI_ROW * row, x, y);
        uiSint32 px, py;
        if constexpr (std::is_same_v<W, uiCText>) {
            px = w->m_position.x, py = w->m_position.y;
        } else {
            w->getPosition(px, py);
        }
        EXPECT_EQ(px, x) << name;
        EXPECT_EQ(py, y) << name;
    }
    LS_Param& Param() { return *g_pLSMgr->GetLightScatteringParam(nullptr); }

    static GLXTestContext* s_ctx;
    std::unique_ptr<VlTaskSystem> system_;
};
GLXTestContext* LSPanelGL::s_ctx = nullptr;

TEST_F(LSPanelGL, OpensWithItsWidgetsOnTheirPagesAndRowsFromTheSettings)
{
    EXPECT_EQ(g_AppUIManager.FindItem(LS_UI_MARK), nullptr);
    OpenFromMenu();
    EXPECT_TRUE(DebugInfo.uiCtrlExec);
    EXPECT_EQ(g_AppUIManager.m_Width, float(kPanelW));
    EXPECT_EQ(g_AppUIManager.m_Height, float(kPanelH));
    ExpectAt<uiCText>(LS_UI_MARK, 7);
    ExpectAt<uiCSliderEdit>(LS_UI_SOLAR_INTENSITY, 8);
    ExpectAt<uiCSliderEdit>(LS_UI_OS_SCALE, 20);
    ExpectAt<uiCButton>("UI_CB_LS_Finish", 22);
    ExpectAt<uiCText>("UI_CB_LS_Time_Name", 8);
    ExpectAt<uiCSliderEdit>(LS_UI_TIME_A_DAY, 9);
    ExpectAt<uiCTextEdit>(LS_UI_MONTH, 11);
    ExpectAt<uiCTextEdit>(LS_UI_STD_LONGITUDE, 23);
    ExpectAt<uiCSliderEdit>(LS_UI_NORTH_ROTATE, 25);
    ExpectAt<uiCText>("UI_CB_LS_Sensitivity_Name", 12);
    for (const char* name : {LS_UI_TIMER, LS_UI_WAVELENGTH, LS_UI_SENSITIVITY})
        EXPECT_NE(g_AppUIManager.FindItem(name), nullptr) << name;
    // Page 0 shows; the other pages' widgets wait hidden.
    EXPECT_FALSE(g_AppUIManager.FindItem(LS_UI_SOLAR_INTENSITY)->getHideEnable());
    EXPECT_TRUE(g_AppUIManager.FindItem(LS_UI_TIMER)->getHideEnable());
    EXPECT_TRUE(g_AppUIManager.FindItem(LS_UI_WAVELENGTH)->getHideEnable());

    const LS_Param& p = Param();
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue(LS_UI_SOLAR_INTENSITY), p.m_solarIntensity);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue(LS_UI_RS_SCALE), 0.5f);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue(LS_UI_TIME_A_DAY), float(p.m_hour * 60 + p.m_minute));
    EXPECT_EQ(UI_GetTextEditIValue(LS_UI_MONTH), p.m_month);
    EXPECT_NEAR(UI_GetTextEditFValue(LS_UI_LONGITUDE), p.m_longitude, 1e-4f);
    EXPECT_FALSE(UI_GetCheckButtonValue(LS_UI_TIMER));
    float rgb[3];
    ASSERT_TRUE(LSUiCtrl_Funcs()->getColorSliderValue(LS_UI_WAVELENGTH, rgb));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rgb[i], p.m_waveLength[i], 1e-4f);
    EXPECT_FALSE(LSUiCtrl_Funcs()->getColorSliderValue(LS_UI_TIMER, rgb));

    // Opened and read back untouched, the settings stay as they were.
    const LS_Param before = p;
    g_pLSMgr->Main();
    EXPECT_FLOAT_EQ(Param().m_rsScale, before.m_rsScale);
    EXPECT_FLOAT_EQ(Param().m_solarIntensity, before.m_solarIntensity);
    EXPECT_EQ(Param().m_hour, before.m_hour);
    EXPECT_EQ(Param().m_day, before.m_day);
    EXPECT_FLOAT_EQ(Param().m_latitude, before.m_latitude);
}

TEST_F(LSPanelGL, EditsReachTheSettingsInTheNextFrame)
{
    OpenFromMenu();
    g_pLSMgr->Main();   // the first frame takes the clock from the time slider (none written yet)
    UI_SetSliderEditValue(LS_UI_SOLAR_INTENSITY, 0.5f);
    UI_SetSliderEditValue(LS_UI_TURBIDITY, 4.0f);
    UI_SetTextEditFValue(LS_UI_LATITUDE, 51.5f);
    static_cast<uiCColorSlider*>(g_AppUIManager.FindItem(LS_UI_SENSITIVITY))->setColor(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_FLOAT_EQ(Param().m_solarIntensity, 0.025f);   // nothing before the frame
    g_pLSMgr->Main();
    EXPECT_FLOAT_EQ(Param().m_solarIntensity, 0.5f);
    EXPECT_FLOAT_EQ(Param().m_turbidity, 4.0f);
    EXPECT_FLOAT_EQ(Param().m_latitude, 51.5f);
    EXPECT_NEAR(Param().m_visualSensitivity[1], 0.4f, 1e-5f);
    EXPECT_NEAR(Param().m_visualSensitivity[2], 0.6f, 1e-5f);

    // The time slider moves the clock, wins over the fields that frame and
    // writes them anew.
    UI_SetSliderEditValue(LS_UI_TIME_A_DAY, 95.7f);
    UI_SetTextEditIValue(LS_UI_MONTH, 7);
    g_pLSMgr->Main();
    EXPECT_EQ(Param().m_hour, 1);
    EXPECT_EQ(Param().m_minute, 35);
    EXPECT_EQ(Param().m_month, 1);
    EXPECT_EQ(UI_GetTextEditIValue(LS_UI_HOUR), 1);
    EXPECT_EQ(UI_GetTextEditIValue(LS_UI_MONTH), 1);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue(LS_UI_TIME_A_DAY), 95.0f);
    UI_SetTextEditIValue(LS_UI_MONTH, 7);   // a field edited alone is taken
    g_pLSMgr->Main();
    EXPECT_EQ(Param().m_month, 7);
    EXPECT_EQ(Param().m_hour, 1);

    // The running clock crosses midnight into the next day; the fields follow.
    UI_SetTextEditIValue(LS_UI_HOUR, 23);
    UI_SetTextEditIValue(LS_UI_MINUTE, 59);
    UI_SetTextEditIValue(LS_UI_DAY, 31);
    UI_SetCheckButtonValue(LS_UI_TIMER, true);
    g_pLSMgr->Main();
    EXPECT_EQ(Param().m_month, 8);
    EXPECT_EQ(Param().m_day, 1);
    EXPECT_EQ(Param().m_hour, 0);
    EXPECT_EQ(Param().m_minute, 0);
    EXPECT_EQ(UI_GetTextEditIValue(LS_UI_MONTH), 8);
    EXPECT_EQ(UI_GetTextEditIValue(LS_UI_DAY), 1);
    EXPECT_FLOAT_EQ(UI_GetSliderEditValue(LS_UI_TIME_A_DAY), 0.0f);
    g_pLSMgr->Main();
    EXPECT_EQ(Param().m_minute, 1);
    // The model takes the new date: the sun is below the horizon after midnight.
    EXPECT_LT(g_pLSMgr->Model().getSolarElevation(), 0.0f);
}

TEST_F(LSPanelGL, FinishClosesItAndTheSettingsAreLeftAlone)
{
    OpenFromMenu();
    auto* finish = static_cast<uiCButtonCallback*>(g_AppUIManager.FindItem("UI_CB_LS_Finish"));
    ASSERT_NE(finish, nullptr);
    finish->callback();
    EXPECT_EQ(g_AppUIManager.FindItem(LS_UI_MARK), nullptr);
    EXPECT_EQ(g_AppUIManager.FindItem(LS_UI_SOLAR_INTENSITY), nullptr);
    LSMgr_SetSolarIntensity(0.75f);
    g_pLSMgr->Main();
    EXPECT_FLOAT_EQ(Param().m_solarIntensity, 0.75f);
}

TEST_F(LSPanelGL, TheManagerTakesItsPanelAlongButNotAnotherOne)
{
    OpenFromMenu();
    system_.reset();
    EXPECT_EQ(g_AppUIManager.FindItem(LS_UI_MARK), nullptr);
    EXPECT_EQ(FindMenuItem("LightScattering", nullptr), nullptr);

    system_ = std::make_unique<VlTaskSystem>();
    new_LSMgr(new VlTask(system_.get()));
    UiCtrlSample_Open();
    system_.reset();
    EXPECT_NE(g_AppUIManager.FindItem("SampleLevel"), nullptr);
}

}  // namespace
