// A stage script's "fxBackupSetting" and "fxRestoreSetting" over the real
// managers of a play, on the play stage's scenery drawn through the game pass
// and the post-effect passes on an X window as the program configures them:
// the post-effect managers made as the power-on makes them, the lighting
// tables registered as the start-up registers them, the fog manager and the
// play's post effects as the game manager's scene hooks make them, the day
// lighting file applied. With the scene fog, colour correction and bloom on,
// the backup switches them off and the restore brings back the same picture.
// The pictures are kept as BMPs beside the tests.
#include <gtest/gtest.h>

#include "Stage04SceneGL.h"

#include "BloomMgr.h"
#include "BmpWrite.h"
#include "BriTestSupport.h"
#include "GameAtmosphere.h"
#include "LightingFile.h"
#include "LightingPeers.h"
#include "PEffectMgr.h"
#include "PostEffectStartup.h"
#include "atmos/FogMgr.h"
#include "mode/GameMgr.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Picture = std::vector<unsigned char>;   // RGBA rows from the bottom

class GameFxSettingGL : public Stage04SceneGL {
protected:
    void SetUp() override
    {
        OpenScene(PxVector(-14, 40, 0, 1), PxVector(-14, 0, -16, 1));
        if (IsSkipped() || HasFatalFailure()) return;
        for (int id = 0; id <= 33; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id);   // as the mode controller binds them
        // Power-on phase 7 under the root, the start-up's tables, the day
        // lighting, then a play's managers under a game task.
        PostEffect_CreateRenderManagers(root_);
        GameAtmosphere_Register();
        ASSERT_EQ(LoadLightingFile(0, 0, 0), 0);
        game_ = new VlTask(root_);
        new_FogMgr(game_);
        PostEffect_GameInit(game_);
        PresentationRegisterNatives();
        ownsPool_ = BriFileLoader::pFullFileBuffer_ == nullptr;   // the power-on's, when a test made one
        if (ownsPool_) BriFileLoader::AllockFileBuffer();
        vars_[0].AllocVariable(256);
        vars_[1].AllocVariable(2048);
        BriVMTask::SetStepLimit(1000000);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        BriVMTask::SetStepLimit(0);
        if (ownsPool_) BriFileLoader::FreeFileBuffer();
        else BriFileLoader::ClearFileBuffer();
        GameAtmosphere_Delete();
        CMesh_SetGroundYFunc(nullptr);
        CloseScene();
        LightingPeer::SetShadowMgr(nullptr);
        LightingPeer::SetFogMgr(nullptr);
        LightingPeer::SetLSMgr(nullptr);
        for (int id = 0; id < ENV_ID_MAX; ++id)
            if (DvEnv* e = EnvMgr_GetEnvPtr(id)) e->SetCamera(nullptr), e->SetScreen(nullptr);
    }
    // Frames as the game draws them (the shader variants are built between
    // frames): the scenery into the game pass, the managers' Draw, every
    // pass rendered. The last frame's picture.
    Picture Frame(int frames = 3)
    {
        Picture rgba;
        for (int f = 0; f < frames; ++f) {
            DvSystemBeginFrame();
            system_.ExecMain();
            EnvMgr_SetQmkCamera(ENV_ID_GAME);
            EnvMgr_SetEnv(ENV_ID_GAME);   // as the game's Draw: the managers' Draw left another current
            meshes_->BeginDraw();
            meshes_->DrawAll(env_, MESHMAN_DRAW_LIGHT | MESHMAN_DRAW_SELFSHADOW, 0, -1);
            system_.ExecDraw();
            system_.ExecPost();
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            EnvMgr_RenderEnv(-1);
            if (f == frames - 1) screen_.Read(&rgba);
            DvSystemEndFrame();
            ShaderMgrExec();
        }
        return rgba;
    }
    // The largest channel difference of two pictures, over every fourth pixel.
    static int Difference(const Picture& a, const Picture& b)
    {
        int most = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 16)
            for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
        return most;
    }
    static void Save(const char* name, const Picture& p)
    {
        WriteBmp24(name, p.data(), ToolScreen::kW, ToolScreen::kH, 4, true);
    }
    // A script of the stage, run to its end; its result.
    PxSint32 RunScript(const std::string& source)
    {
        const std::string name = "fx" + std::to_string(scripts_++) + ".bribin";
        files_.Put(name, BriAsmOrFail(source));
        BriVMTask task;
        task.SetObjectVarMgr(&vars_[0]);
        task.SetGlobalVarMgr(&vars_[1]);
        task.CreateFromFile(name);
        for (int i = 0; i < 100 && task.Update(); ++i) {}
        EXPECT_EQ(task.Stack_.Size(), 1u) << source;
        return task.Stack_.Size() ? task.Stack_.Pop().GetIntVal() : -999;
    }
    static bool GameFog() { return EnvMgr_GetEnvPtr(ENV_ID_GAME)->GetFogEnable() != 0; }

    VlTask* game_ = nullptr;
    BriMemoryFiles files_;
    BriVMVariableManager vars_[2];
    int scripts_ = 0;
    bool ownsPool_ = false;
};

}  // namespace

TEST_F(GameFxSettingGL, AScriptsBackupAndRestoreKeepFogBloomAndColourCorrection)
{
    FogMgr_FogOff();
    const Picture plain = Frame();

    // Bloom, the fog and the colour correction, each changing the picture.
    BloomParam bloom = {0.95f, 2.0f, 0.1f, 0, 0, 0, 0, 0, 0};
    BloomMgr_On(&bloom);
    const Picture bloomed = Frame();
    EXPECT_GT(Difference(bloomed, plain), 20) << "bloom";
    FogMgr_FogSet(1.0f, 0.0f, 0.0f, -35.0f, -90.0f, 0, 0);
    const Picture fogged = Frame();
    EXPECT_GT(Difference(fogged, bloomed), 40) << "the red fog";
    PEffectMgr_SetColorFilterParam(0.6f, 0.8f, 1.0f);   // a blue cast
    PEffectMgr_OnEach(PEFFECT_TYPE_COLORCORRECTION);
    const Picture before = Frame();
    EXPECT_GT(Difference(before, fogged), 40) << "the colour correction";
    Save("game-fx-before.bmp", before);

    // The backup: all three off (bloom's running flag follows its power at
    // every Main, so the frames after it draw bloom again); the fog and the
    // colour correction stay off.
    EXPECT_EQ(RunScript("call fxBackupSetting"), 0);
    EXPECT_FALSE(GameFog());
    EXPECT_FALSE(PEffectMgr_IsOnEach(PEFFECT_TYPE_COLORCORRECTION));
    EXPECT_FALSE(BloomMgr_IsEnable());
    const Picture cleared = Frame();
    Save("game-fx-backup.bmp", cleared);
    EXPECT_GT(Difference(cleared, before), 40) << "the backup shows the scene without fog and correction";

    // The restore: each switch as it was at the backup, the same picture.
    EXPECT_EQ(RunScript("call fxRestoreSetting"), 0);
    EXPECT_TRUE(GameFog());
    EXPECT_TRUE(PEffectMgr_IsOnEach(PEFFECT_TYPE_COLORCORRECTION));
    EXPECT_TRUE(BloomMgr_IsEnable());
    const Picture after = Frame();
    Save("game-fx-restore.bmp", after);
    EXPECT_LE(Difference(after, before), 2) << "the restore brings back the picture of before the backup";
}
