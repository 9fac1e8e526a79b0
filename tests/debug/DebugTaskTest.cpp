// The debug task and the debug ball: their menu entries, the free parameters
// and point, and what the ball prints.
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#include "DebugTask.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "GamePadFixture.h"
#include "io/Pad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct DebugTasks : ::testing::Test {
    void SetUp() override
    {
        DebugMenuInit();
        root_ = new VlTask(system_.get());
    }
    void TearDown() override
    {
        system_.reset();
        DebugMenuDestroy();
    }
    std::unique_ptr<VlTaskSystem> system_ = std::make_unique<VlTaskSystem>();
    VlTask* root_ = nullptr;
};

}  // namespace

TEST_F(DebugTasks, TheMenuHoldsTheParametersTogglesAndBallInOrderAndTheyGoWithTheTasks)
{
    EXPECT_EQ(DebugTask_GetFreeFloatParam(3), 0.0f);
    ZtVectorQNGL point = {1, 2, 3, 4};
    DebugTask_GetFreePoint(point);
    EXPECT_EQ(point.x, 0.0f);
    new_DebugTask(root_);
    ASSERT_NE(g_pDebugTask, nullptr);
    ASSERT_NE(g_pDebugBall, nullptr);
    const auto* menu = dynamic_cast<DebugMenu*>(FindMenuItem("DebugTask", nullptr));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> names;
    for (const DebugMenuItem* item : menu->m_menuItems) names.push_back(item->m_name);
    std::vector<std::string> expected;
    for (const char* n : g_sParamFloat) expected.push_back(n);
    for (const char* n : {"Elevator Point", "Extra Disp", "DebugBall", "DebugBall Size"}) expected.push_back(n);
    EXPECT_EQ(names, expected);
    // "(EMPTY 4)" is the fourth parameter, stepped as the menu steps it.
    auto* fourth = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("DebugTask", "(EMPTY 4)"));
    ASSERT_NE(fourth, nullptr);
    fourth->valueAdjust(3, 0);
    EXPECT_FLOAT_EQ(DebugTask_GetFreeFloatParam(3), 0.3f);
    // The limits hold: 9999.9 stepped up stays, as does the ball's 0.1 stepped down.
    g_pDebugTask->m_fParam[3] = 9999.9f;
    fourth->valueAdjust(1, 0);
    EXPECT_FLOAT_EQ(DebugTask_GetFreeFloatParam(3), 9999.9f);
    char text[32] = {};
    fourth->valueText(text, sizeof text);
    EXPECT_STREQ(text, "9999.90");
    auto* size = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("DebugTask", "DebugBall Size"));
    ASSERT_NE(size, nullptr);
    EXPECT_FLOAT_EQ(g_pDebugBall->m_fSize, 2.0f);
    g_pDebugBall->m_fSize = 0.1f;
    size->valueAdjust(-1, 0);
    EXPECT_FLOAT_EQ(g_pDebugBall->m_fSize, 0.1f);
    size->valueText(text, sizeof text);
    EXPECT_STREQ(text, " 0.1");
    g_pDebugBall->m_VecTgt = {5, 6, 7, 1};
    DebugTask_GetFreePoint(point);
    EXPECT_EQ(point.z, 7.0f);
    delete g_pDebugBall;
    EXPECT_EQ(FindMenuItem("DebugTask", "DebugBall"), nullptr);
    EXPECT_EQ(FindMenuItem("DebugTask", "DebugBall Size"), nullptr);   // no item left bound to the freed ball
    delete g_pDebugTask;
    EXPECT_EQ(FindMenuItem("DebugTask", nullptr), nullptr);
    EXPECT_EQ(DebugTask_GetFreeFloatParam(3), 0.0f);
}

TEST_F(DebugTasks, AnEnabledBallPrintsItsPositionAndStaysWithoutACamera)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    new_DebugTask(root_);
    g_pDebugTask->m_bElevTest = 1;   // no scene pass: nothing drawn, nothing stops
    g_pDebugTask->Draw();
    g_pDebugBall->Draw();
    EXPECT_TRUE(DvSystemRunning::Printed().empty());
    g_pDebugBall->m_bEnable = 1;
    g_pDebugBall->m_VecTgt = {1.5f, -2.0f, 30.25f, 1.0f};
    g_pDebugBall->Main();
    EXPECT_EQ(g_pDebugBall->m_VecTgt.x, 1.5f);   // the elevator never moves: the ball stays
    EXPECT_FALSE(g_pDebugBall->IsInScreen(2.0f));
    g_pDebugBall->Draw();
    const auto printed = DvSystemRunning::Printed();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.front().text, "DebugBall:    1.5,   -2.0,   30.2");
}

namespace {

// The ball over the game's pads and the camera controller, whose current
// camera is the sub camera (slot 4) while slot 5 looks elsewhere.
struct DebugBallCamera : GamePadFixture {
    void SetUp() override
    {
        GamePadFixture::SetUp();
        ASSERT_TRUE(render_.Ok());
        CamMgrInit();
        DebugMenuInit();
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        new_CamCtrlMgr(root_);
        ASSERT_NE(pCamCtrlMgr, nullptr);
    }
    void TearDown() override
    {
        system_.reset();
        DebugMenuDestroy();
        CamMgrExit();
        GamePadFixture::TearDown();
    }
    static void Place(int slot, const PxVector& eye, const PxVector& target)
    {
        DvCamera* c = CamMgr_GetCameraPtr(slot);
        c->SetPosition(&eye);
        c->SetTarget(&target);
    }
    DvSystemRunning render_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_ = nullptr;
};

constexpr unsigned kPad2R = 81;   // R of the second pad on the keyboard

}  // namespace

TEST_F(DebugBallCamera, RHeldJumpsTheBallTenUnitsBeforeTheControllersCamera)
{
    Place(5, PxVector(0, 0, 0), PxVector(0, 0, -1));
    Place(4, PxVector(100, 5, 0), PxVector(101, 5, 0));
    CamCtrlMgr_SetMainWork(0);
    new_DebugTask(root_);
    g_pDebugBall->m_bEnable = 1;
    for (int i = 0; i < 4; ++i) Frame();   // the pads are made again with their keyboard maps
    Key(kPad2R, true);
    Frame();
    Frame();
    ASSERT_TRUE(g_pPads[1]->On(0x800));
    g_pDebugBall->Main();
    EXPECT_NEAR(g_pDebugBall->m_VecTgt.x, 110.0f, 1e-4f);
    EXPECT_NEAR(g_pDebugBall->m_VecTgt.y, 5.0f, 1e-4f);
    EXPECT_NEAR(g_pDebugBall->m_VecTgt.z, 0.0f, 1e-4f);
    EXPECT_EQ(g_pDebugBall->m_VecTgtPrev.x, 0.0f);   // where it stood before the jump
    Key(kPad2R, false);
}
