// Test fixture for the start-up: a fake clock, the render system without a
// window, the file server with "data+" on a temporary directory of small
// banks, the middleware file layer, the job queue and the data manager, and a
// task system with a mode controller.
#pragma once
#include "BankTable.h"
#include "ChunkFileWriter.h"
#include "ConfigMgr.h"
#include "DataMgr.h"
#include "DvSystemRunning.h"
#include "JobMgr.h"
#include "ModeCtrl.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class StartUpFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/startupXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        render_ = new DvSystemRunning;
        ASSERT_TRUE(render_->Ok());
        PxFileServerInitLibrary();
        ASSERT_TRUE(PxFileServerInit());
        ASSERT_TRUE(PxFileServerAssign("data+", PXFS_DEVICE_HOST, dir_.c_str(), PXFS_TYPE_ADX));
        PxAdxInitParameter param{};
        param.maxOpenFile = 19;
        ASSERT_TRUE(PxAdxSystemInit(&param, PX_TRUE));
        JobMgr_Init();
        DataMgr_Init();
        initBankName2BankNo();
        saved_.assign(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    }
    void TearDown() override
    {
        delete system_;
        std::copy(saved_.begin(), saved_.end(), MainModeInitFuncTbl);
        if (g_pJobMgr) JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
        PxAdxSystemFinish();
        PxFileServerFinish();
        ConfigMgr_Finish();
        delete render_;
        render_ = nullptr;
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(dir_);
    }
    // A small bank of one list of two opaque chunks for each bank of a load type.
    void WriteBanksOfTypes(std::initializer_list<PxSint32> types)
    {
        for (PxSint32 bank = 0; bank < DATA_BANK_NUM; ++bank) {
            bool wanted = false;
            for (PxSint32 t : types) wanted = wanted || DataBankTypeTable[bank].bankType == t;
            if (!wanted) continue;
            const chunkfile::Bytes data = {1, 2, 3, 4};
            const chunkfile::Bytes bytes =
                chunkfile::Pxca({{chunkfile::Chunk("DNFN", data), chunkfile::Chunk("DCCL", data)}});
            std::ofstream(dir_ / (std::string(DataBankTypeTable[bank].string) + ".bnk"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    // One frame of the program's order: the passes, one job, the servers.
    void Frame()
    {
        system_->ExecPre();
        system_->ExecMain();
        system_->ExecDraw();
        system_->ExecPost();
        system_->ExecCleanUp();
        JobMgr_DoAJob();
        PxFileServerExecute();
        PxAdxSystemExecute();
        render_->NextFrame();
        clock_.Advance(16666);
    }

    std::filesystem::path dir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    DvSystemRunning* render_ = nullptr;
    VlTaskSystem* system_ = new VlTaskSystem;
    std::vector<INITFUNCTBL_TYPE> saved_;
    PxCaptureOutput out_;
};
