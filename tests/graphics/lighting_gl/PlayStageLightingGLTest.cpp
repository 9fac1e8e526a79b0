// The play stage's ground and blocks ("stage04") drawn through the game pass
// from a camera above the route, lit by the light manager: the sample tree's
// day and dusk lighting files applied through the lighting scene task, the
// light scene bound per mesh by the mesh manager. The ground's pixels follow
// the scene: bright and neutral by day, dim and red at dusk.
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
#include "LightingFile.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "ShaderParam.h"
#include "ToolScreen.h"
#include "task/VlTask.h"

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr PxSint32 kStage04 = 34;
constexpr int kGameCamera = 5;
using Rgb = std::array<int, 3>;

class PlayStageLightingGL : public ::testing::Test {
protected:
    void SetUp() override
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
        JobMgr_ReqEntryDataBank(kStage04, 0, 1);
        for (int k = 0; k < 2000 && !DataMgr_IsLoadDataBank(kStage04); ++k) {
            PxFileServerExecute();
            PxAdxSystemExecute();
            DvTextureSystemServerExecute();
            JobMgr_DoAJob();
        }
        ASSERT_TRUE(DataMgr_IsLoadDataBank(kStage04));

        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(kGameCamera);
        const PxVector eye(0, 12, 8, 1), target(0, 0, -30, 1);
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
        LightMgr_RegisterMeshLighting();
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        MeshMan_SetLighting(nullptr);
        system_.KillAllTask();
        system_.ExecCleanUp2();
        FrameRateMgr_Finish();
        for (CMesh* m : owned_) {
            meshes_->Remove(m);
            delete m;
        }
        g_pMeshMan = nullptr;
        meshes_.reset();
        if (env_) {
            env_->SetCamera(nullptr);
            env_->SetScreen(nullptr);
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
    // A few frames as the game draws them (the lit shader variants are built
    // between frames), then the mean colour of a patch of ground.
    Rgb Ground()
    {
        for (int f = 0; f < 3; ++f) {
            DvSystemBeginFrame();
            system_.ExecMain();
            meshes_->BeginDraw();
            meshes_->DrawAll(env_, 3, 1, -1);
            meshes_->DrawAll(env_, 3, 0, -1);
            meshes_->DrawAll(env_, 0, 4, -1);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EnvMgr_RenderEnv(ENV_ID_GAME);
            if (f == 2) screen_.Read(&rgba_);
            DvSystemEndFrame();
            ShaderMgrExec();
        }
        Rgb sum = {0, 0, 0};
        int n = 0;
        for (int y = 20; y < 60; ++y)   // rows from the bottom: the ground just ahead
            for (int x = 280; x < 360; ++x, ++n)
                for (int c = 0; c < 3; ++c) sum[c] += rgba_[size_t(4 * (y * ToolScreen::kW + x) + c)];
        return {sum[0] / n, sum[1] / n, sum[2] / n};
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

}  // namespace

TEST_F(PlayStageLightingGL, DayAndDuskScenesLightTheGroundDifferently)
{
    ASSERT_NE(g_pLightSettingFile->GetImage(0, 0), nullptr);
    ASSERT_NE(g_pLightSettingFile->GetImage(0, 1), nullptr);
    EXPECT_EQ(LoadLightingFile(0, 0, 0), 0);
    const Rgb day = Ground();
    EXPECT_EQ(LoadLightingFile(0, 1, 0), 0);
    const Rgb dusk = Ground();
    // The game pass holds the BG scene the meshes bound.
    EXPECT_EQ(LightMgr_GetLightScene(), LIGHT_SCENE_BG);
    EXPECT_EQ(env_->_getLight()->_dv_ambient, pLightMgr->GetAmbient(LIGHT_SCENE_BG));
    EXPECT_GT(day[0] + day[1] + day[2], 300) << day[0] << " " << day[1] << " " << day[2];
    EXPECT_GT(day[2], day[0] * 8 / 10);                       // neutral by day
    EXPECT_GT(dusk[0], dusk[2] * 12 / 10);                    // red at dusk
    EXPECT_GT(day[0] + day[1] + day[2], (dusk[0] + dusk[1] + dusk[2]) * 3 / 2);
    // Without a light the lit scenery is dark: the light is what draws it.
    LightMgr_SetLightOff(LIGHT_SCENE_BG, -1);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0, 0, 0, 0);
    const Rgb dark = Ground();
    EXPECT_LT(dark[0] + dark[1] + dark[2], 30);
}
