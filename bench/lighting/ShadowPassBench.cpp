// The game pass with 60 shadow casters at 640 x 480 on an X window: with the
// shadow map (the casters drawn into pass 2 along the light, the ground and
// the casters receiving it in pass 5) beside the same casters drawn
// unshadowed, in the same run. Items are frames; each ends with glFinish.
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
#include "GameAtmosphere.h"
#include "JobMgr.h"
#include "LightMgr.h"
#include "Mesh.h"
#include "MeshMgr.h"
#include "PauseMgr.h"
#include "PxMatrix.h"
#include "ToolScreen.h"
#include "shadow/ShadowMgr.h"
#include "task/VlTask.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The one bank the scene loads and draws from: its object 0 is the ground and its object 1 the
// block that every caster repeats.
constexpr PxSint32 kStage04 = 34;
// The registered benchmark names hold the 60 as plain text, so they do not follow a change here.
// Each further ten casters add a row to the grid.
constexpr int kCasters = 60;

// The play stage's ground and 60 copies of its block set, small, on a grid.
struct Scene {
    ToolDrives drives;
    ToolScreen screen;
    bool ok = false;
    DvEnv* env = nullptr;
    std::unique_ptr<CMeshManager> meshes;
    std::vector<CMesh*> owned;
    VlTaskSystem system;
    VlTask* root = nullptr;

    // Each step that can fail returns early and leaves ok false, which TheScene turns into a null
    // pointer; ok is set only at the very end.
    Scene()
    {
        if (!drives.Open(SHOOTER_FS_DIR)) return;
        // Only a probe: without an X server the constructor gives up here, before the window is
        // tried.
        Display* d = XOpenDisplay(nullptr);
        if (!d) return;
        XCloseDisplay(d);
        if (!screen.Open("bench_shadow")) return;
        DataMgr_RegistTextureKinds();
        DataMgr_RegistModelKinds();
        DataMgr_RegistObject3DHooks();
        JobMgr_Init();
        DataMgr_Init();
        initBankName2BankNo();
        JobMgr_ReqEntryDataBank(kStage04, 0, 1);
        // The bank comes in piece by piece, so each turn runs the file, ADX and texture servers
        // and then one job. The limit of 2000 turns keeps a load that never completes from hanging
        // the run; the check after the loop tells the two endings apart.
        for (int k = 0; k < 2000 && !DataMgr_IsLoadDataBank(kStage04); ++k) {
            PxFileServerExecute();
            PxAdxSystemExecute();
            DvTextureSystemServerExecute();
            JobMgr_DoAJob();
        }
        if (!DataMgr_IsLoadDataBank(kStage04)) return;
        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(5);
        const PxVector eye(0, 30, 20, 1), target(0, 0, -30, 1);
        cam->SetLookAt(&eye, &target);
        cam->SetQNFovy(0x2000);
        cam->SetQNAspect(4.0f / 3.0f);
        cam->SetQNZNear(0.5f);
        cam->SetQNZFar(1000.0f);
        DvScreen* view = CamMgr_GetScreenPtr(5);
        view->SetRect(0, 0, ToolScreen::kW, ToolScreen::kH);
        view->SetCenter(ToolScreen::kW / 2, ToolScreen::kH / 2);
        env = EnvMgr_SetEnv(ENV_ID_GAME);
        CamMgr_SetCam(env, 5);
        EnvMgr_InitGameScreenMag();
        meshes = std::make_unique<CMeshManager>();
        meshes->Create();
        g_pMeshMan = meshes.get();
        auto* ground = new CMesh(kStage04, 0, -1, 0);
        ground->SetCategory(0);
        meshes->Add(ground);
        owned.push_back(ground);
        for (int i = 0; i < kCasters; ++i) {
            auto* m = new CMesh(kStage04, 1, -1, 0);
            m->SetCategory(1);
            PxMatrix w = PX_UNIT_MATRIX;
            PxMatrixScaleXYZ(w, 0.15f, 0.3f, 0.15f);
            // Ten blocks to a row, 7 apart in x, with rows 12 apart in z. Block 23 is column 3 of
            // row 2: x = -35 + 21 = -14, z = 5 - 24 = -19. The last, block 59, stands at x = 28, z
            // = -55.
            PxMatrixSetTranslate(w, PxVector(-35.0f + 7.0f * float(i % 10), 0, 5.0f - 12.0f * float(i / 10), 1));
            *m->GetWorldMatrix() = w;
            meshes->Add(m);
            owned.push_back(m);
        }
        FrameRateMgr_InitVideoRate();
        g_CPauseMgr.Init();
        // Both managers are created under this task, whose system Frame runs through ExecMain and
        // ExecDraw.
        root = new VlTask(&system);
        new_LightMgr(root);
        GameAtmosphere_Register();
        ShadowMgr_InitShadowTextureSize(1024);
        new_ShadowMgr(root);
        ShadowMgr_SetShadowMapKind(SHADOW_LISPSM);
        const PxVector light(0.5f, -1, -0.3f, 1);
        ShadowMgr_SetLightParam(&light, nullptr);
        ok = true;
    }
    // One frame of the game pass; with shadows also the casters' pass.
    void Frame(bool shadows)
    {
        DvSystemBeginFrame();
        system.ExecMain();
        EnvMgr_SetQmkCamera(ENV_ID_GAME);
        meshes->BeginDraw();
        // Apart from the caster block below, this flag is all that differs between the two kinds
        // of frame; the same two draw calls are made either way.
        const PxUint32 receive = shadows ? PxUint32(MESHMAN_DRAW_SELFSHADOW) : 0u;
        meshes->DrawAll(env, MESHMAN_DRAW_LIGHT | receive, 1, -1);
        meshes->DrawAll(env, MESHMAN_DRAW_LIGHT | receive, 0, -1);
        system.ExecDraw();
        // The shadow environment has to be rendered before the game environment further down,
        // because the receiving meshes there read the map it fills.
        if (shadows) {
            GameAtmosphere_DrawShadowCasters(meshes.get());
            EnvMgr_RenderEnv(ENV_ID_SHADOW0);
        }
        // Whatever target and viewport were set before, the game pass goes to the window's own
        // framebuffer at full size, with the last frame's colour and depth cleared.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_GAME);
        // Waits until GL has carried out the whole frame; without it an iteration would time
        // little more than the queueing of commands.
        glFinish();
        DvSystemEndFrame();
        ShaderMgrExec();
    }
};

Scene* TheScene()
{
    // Built on the first call and shared by both benchmarks. A failed setup is kept too, so later
    // runs are skipped without another attempt.
    static Scene* scene = new Scene;   // lives to the end of the run with its window
    return scene->ok ? scene : nullptr;
}

void Run(benchmark::State& state, bool shadows)
{
    Scene* s = TheScene();
    if (!s) {
        state.SkipWithError("no X display with GLX, or no sample tree");
        return;
    }
    // The scene is shared, so the state left by the benchmark before must be set anew, ahead of
    // the untimed frames.
    shadows ? ShadowMgr_Enable(0) : ShadowMgr_Disable(0);
    for (int i = 0; i < 4; ++i) s->Frame(shadows);   // the shader variants build in the first frames
    for (auto _ : state) s->Frame(shadows);
    state.SetItemsProcessed(state.iterations());
}

void BM_ShadowedFrame(benchmark::State& state) { Run(state, true); }
void BM_UnshadowedFrame(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(BM_ShadowedFrame)->Name("GamePass60Casters/ShadowMap")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnshadowedFrame)->Name("GamePass60Casters/Unshadowed")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
