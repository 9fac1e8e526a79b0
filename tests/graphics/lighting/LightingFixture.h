// The light manager under a task system over the render system started
// without a window: the render passes, the frame-rate manager on a fake
// clock (one elapsed frame a step), the data banks on a temporary drive, and
// helpers reading what the game pass holds.
#pragma once
#include "BankDrive.h"
#include "DataMgr.h"
#include "DataMgrModels.h"
#include "DvEnv.h"
#include "DvSystemRunning.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightMgr.h"
#include "PauseMgr.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class LightingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("lighting");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>(2);
        ASSERT_TRUE(render_->Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        server_ = std::make_unique<QmkSpangleServer>(4096);
        QmkSetDefaultSpangleServer(server_.get());
        DataMgr_RegistModelKinds();
        JobMgr_Init();
        DataMgr_Init();
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        EnvMgrInit();
        system_ = std::make_unique<VlTaskSystem>();
        root_ = new VlTask(system_.get());
        mgr_ = new_LightMgr(root_);
        ASSERT_EQ(pLightMgr, mgr_);
        Frame();   // the first step of the frame-rate manager reports no time
    }
    void TearDown() override
    {
        LightMgr_SetReaders(nullptr);
        system_.reset();
        EXPECT_EQ(pLightMgr, nullptr);
        EnvMgrExit();
        FrameRateMgr_Finish();
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        QmkEraseDefaultSpangleServer();
        server_.reset();
        QmkExitQuillmarkSystem();
        render_.reset();
        drive_.reset();
    }
    // One video frame at the nominal rate: every pass of the task tree.
    void Frame()
    {
        drive_->Clock().Advance(16666);
        FrameRateMgr_ExecServer();
        system_->ExecPre();
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        system_->ExecCleanUp();
        render_->NextFrame();
    }
    static DvEnv* Game() { return EnvMgr_GetEnvPtr(ENV_ID_GAME); }
    static const DvLightPack& Pack() { return *Game()->_getLight(); }
    static DvColorReal Colour(const DvLight* l)
    {
        DvColorReal c{};
        l->GetColor(&c);
        return c;
    }
    static PxVector Vector(const DvLight* l)
    {
        PxVector v(0, 0, 0);
        l->GetVector(&v);
        return v;
    }
    static PxVector Point(const DvLight* l)
    {
        PxVector v(0, 0, 0);
        l->GetPoint(&v);
        return v;
    }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(16 << 20);
    std::unique_ptr<QmkSpangleServer> server_;
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_ = nullptr;
    CLightMgr* mgr_ = nullptr;
};
