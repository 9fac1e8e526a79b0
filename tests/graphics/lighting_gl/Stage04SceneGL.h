// The play stage's scenery ("stage04": its ground and the blocks beside it)
// loaded from the sample tree and seen by the game camera on an X window,
// with the light manager, its shader parameter controllers and the lighting
// files running on a task system of the fixture's own.
#pragma once
#include <gtest/gtest.h>

#include "BankTable.h"
#include "CamMgr.h"
#include "DataMgr.h"
#include "DataMgrHooks.h"
#include "DataMgrModels.h"
#include "DataMgrObject3D.h"
#include "DataMgrTextures.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "DvTextureSystem.h"
#include "FrameRateMgr.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "LightSettingFile.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "ShaderParam.h"
#include "ToolScreen.h"
#include "task/VlTask.h"

#include <memory>
#include <vector>

class Stage04SceneGL : public ::testing::Test {
protected:
    static constexpr PxSint32 kStage04 = 34;
    static constexpr int kGameCamera = 5;

    // Skips without an X display; else every step asserts.
    void OpenScene(const PxVector& eye, const PxVector& target)
    {
        ASSERT_TRUE(drives_.Open(SHOOTER_FS_DIR));
        if (!XOpenDisplayProbe()) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(screen_.Open("test_graphics_lighting_gl"));
        DataMgr_RegistTextureKinds();
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        JobMgr_Init();
        DataMgr_Init();
        initBankName2BankNo();
        LoadBank(kStage04);
        if (HasFatalFailure()) return;

        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(kGameCamera);
        cam->SetLookAt(&eye, &target);
        cam->SetQNFovy(0x2000);
        cam->SetQNAspect(4.0f / 3.0f);
        cam->SetQNZNear(0.5f);
        cam->SetQNZFar(1000.0f);
        DvScreen* view = CamMgr_GetScreenPtr(kGameCamera);
        view->SetRect(0, 0, ToolScreen::kW, ToolScreen::kH);
        view->SetCenter(ToolScreen::kW / 2, ToolScreen::kH / 2);
        env_ = EnvMgr_SetEnv(ENV_ID_GAME);
        CamMgr_SetCam(env_, kGameCamera);
        EnvMgr_InitGameScreenMag();

        meshes_ = std::make_unique<CMeshManager>();
        meshes_->Create();
        g_pMeshMan = meshes_.get();
        for (PxSint32 object : {0, 1}) {
            auto* mesh = new CMesh(kStage04, object, -1, 0);
            mesh->SetCategory(0);
            ASSERT_EQ(meshes_->Add(mesh), 1);
            owned_.push_back(mesh);
        }

        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        root_ = new VlTask(&system_);
        new_LightMgr(root_);
        New_ShaderParamControlerSet(root_);
        new_LightSettingFileMgr(root_);
        while (LightSettingFileMgr_IncrementalLoad() < 100) {
        }
    }
    // The pass queued for env drawn onto the cleared window, which is read into rgba_.
    void RenderOnWindow(int env)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(env);
        screen_.Read(&rgba_);
    }
    // A bank of the sample tree, loaded as the game loads it.
    static void LoadBank(PxSint32 bank)
    {
        JobMgr_ReqEntryDataBank(bank, 0, 1);
        for (int k = 0; k < 2000 && !DataMgr_IsLoadDataBank(bank); ++k) {
            PxFileServerExecute();
            PxAdxSystemExecute();
            DvTextureSystemServerExecute();
            JobMgr_DoAJob();
        }
        ASSERT_TRUE(DataMgr_IsLoadDataBank(bank));
    }
    void CloseScene()
    {
        MeshMan_SetLighting(nullptr);
        system_.KillAllTask();
        system_.ExecCleanUp2();
        FrameRateMgr_Finish();
        for (CMesh* m : owned_) {
            meshes_->Remove(m);
            delete m;
        }
        owned_.clear();
        g_pMeshMan = nullptr;
        meshes_.reset();
        for (int id : {ENV_ID_SHADOW0, ENV_ID_SHADOW1, ENV_ID_GAME})
            if (DvEnv* e = EnvMgr_GetEnvPtr(id)) {
                e->SetCamera(nullptr);
                e->SetScreen(nullptr);
            }
        CamMgrExit();
        JobMgr_ReqFreeAllDataBank();
        JobMgr_Finish();
        DataMgr_Finish();
    }
    static bool XOpenDisplayProbe()
    {
        Display* d = XOpenDisplay(nullptr);
        if (d) XCloseDisplay(d);
        return d != nullptr;
    }

    ToolDrives drives_;
    ToolScreen screen_;
    DvEnv* env_ = nullptr;
    std::unique_ptr<CMeshManager> meshes_;
    std::vector<CMesh*> owned_;
    VlTaskSystem system_;
    VlTask* root_ = nullptr;
    std::vector<unsigned char> rgba_;
};
