// Test fixture of the camera controller: the render system without a window,
// the camera slots at 640 x 480, frame-rate control on a fake clock, a data
// bank of camera tracks, and a task tree whose root plays the stage: when
// asked, it writes slot 5 every frame before the controller (its child) runs.
#pragma once
#include "BankDrive.h"
#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "ChunkFileWriter.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DvCamera.h"
#include "DvSystemRunning.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "PauseMgr.h"
#include "PxTimer.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "qnBinFileWriter.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace camtest {

constexpr PxSint32 kBank = 19;
// Bank entries: tracks of end frame 100 and 60, a track of 10, a chunk of another kind.
constexpr PxSint32 kTrack100 = 0, kTrack60 = 1, kTrack10 = 2, kNotACamera = 3;

inline PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

// The stage's part of the frame: writes the placement into slot 5.
class StageWriter : public VlTask {
public:
    using VlTask::VlTask;
    void Main() override
    {
        if (!write) return;
        DvCamera* c = CamMgr_GetCameraPtr(5);
        c->SetPosition(&eye);
        c->SetTarget(&target);
        c->SetUpVector(&up);
    }
    bool write = false;
    PxVector eye = V(0, 0, 10), target = V(0, 0, 0), up = V(0, 1, 0);
};

class CamCtrlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive_ = std::make_unique<BankDrive>("camctrl");
        ASSERT_TRUE(drive_->Ok());
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        ResolutionReset();
        SetResolutionType(1);
        ConfigMgr_Init(640, 480);
        CamMgrInit();
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.InitLevel();
        DataMgr_RegistModelKinds();
        JobMgr_Init();
        DataMgr_Init();
        LoadBank();
        system_ = std::make_unique<VlTaskSystem>();
        stage_ = new StageWriter(system_.get());
        new_CamCtrlMgr(stage_);
        ASSERT_NE(pCamCtrlMgr, nullptr);
        ctrl_ = pCamCtrlMgr;
    }
    void TearDown() override
    {
        system_.reset();
        EXPECT_EQ(pCamCtrlMgr, nullptr);
        g_CPauseMgr.InitLevel();
        FrameRateMgr_Finish();
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        for (PxUint32 kind = 1; kind <= 26; ++kind) DataMgr_RegistKindHandler(kind, nullptr);
        CamMgrExit();
        ConfigMgr_Finish();
        ResolutionReset();
        QmkExitQuillmarkSystem();
        render_.reset();
        drive_.reset();
    }
    void LoadBank()
    {
        const chunkfile::Bytes bytes = chunkfile::Pxca({{chunkfile::Chunk("DCAM", qnMakeCameraTrackFile(100.0f)),
                                                          chunkfile::Chunk("DCAM", qnMakeCameraTrackFile(60.0f)),
                                                          chunkfile::Chunk("DCAM", qnMakeCameraTrackFile(10.0f)),
                                                          chunkfile::Chunk("SWJT", std::vector<uint8_t>(16, 0))}});
        drive_->WriteBank(kBank, bytes);
        BankDrive::LoadBank(kBank);
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kBank));
    }
    void FreeBank()
    {
        JobMgr_ReqFreeDataBank(kBank, 1);
        for (int steps = 0; JobMgr_DoAJob() != JOB_STATUS_NOWORK && steps < 100; ++steps) {}
        ASSERT_FALSE(DataMgr_IsLoadDataBank(kBank));
    }
    // One update of `frames` video frames: frame-rate control, then the Main pass.
    void Frame(int frames = 1)
    {
        drive_->Clock().Advance(PxUint64(16666) * PxUint64(frames));
        FrameRateMgr_ExecServer();
        system_->ExecMain();
    }
    // The stage writes this placement every frame from now on.
    void Stage(const PxVector& eye, const PxVector& target, const PxVector& up = V(0, 1, 0))
    {
        stage_->write = true;
        stage_->eye = eye;
        stage_->target = target;
        stage_->up = up;
    }
    static DvCamera* Main() { return CamMgr_GetCameraPtr(5); }
    static DvCamera* Sub() { return CamMgr_GetCameraPtr(4); }
    static PxVector Eye(DvCamera* c = Main()) { return *c->GetPosition(); }
    static PxVector Target(DvCamera* c = Main()) { return *c->GetTarget(); }
    static PxVector Up(DvCamera* c = Main()) { return *c->GetUpVector(); }

    std::unique_ptr<BankDrive> drive_;
    std::unique_ptr<DvSystemRunning> render_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    std::unique_ptr<VlTaskSystem> system_;
    StageWriter* stage_ = nullptr;
    CCamCtrlMgr* ctrl_ = nullptr;
};

// A camera placed as given, for the expected results of camera operations.
inline void Reference(DvCamera* c, const PxVector& eye, const PxVector& target, const PxVector& up = V(0, 1, 0))
{
    c->SetPosition(&eye);
    c->SetTarget(&target);
    c->SetUpVector(&up);
}

inline void ExpectNear(const PxVector& got, const PxVector& want, float tol, const char* what = "")
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

}  // namespace camtest
