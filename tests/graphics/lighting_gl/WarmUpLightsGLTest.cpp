// The meshes' warm-up under the lights a stage will give: the play stage's
// ground and blocks and a soldier (its material lit per fragment) drawn in
// the game's order under the light manager's first light, one parallel light
// a scene, and then under the day scene's two. A draw under a light count it
// has not drawn at asks for a program of its own, which the shader manager
// builds between frames and the renderer compiles at its first draw.
#include <gtest/gtest.h>

#include "Stage04SceneGL.h"

#include "LightingFile.h"
#include "Shader/qnShader.h"

#include <utility>
#include <vector>

namespace {

constexpr PxSint32 kSoldierBank = 19;

class WarmUpLightsGL : public Stage04SceneGL {
protected:
    void SetUp() override
    {
        OpenScene(PxVector(0, 12, 8, 1), PxVector(0, 0, -30, 1));
        if (IsSkipped() || HasFatalFailure()) return;
        LightMgr_RegisterMeshLighting();
        LoadBank(kSoldierBank);
        if (HasFatalFailure()) return;
        auto* soldier = new CMesh(kSoldierBank, 0, -1, 0);
        soldier->SetCategory(1);
        PxMatrix* w = soldier->GetWorldMatrix();
        w->m[12] = 0.0f, w->m[13] = 0.0f, w->m[14] = -20.0f;
        ASSERT_EQ(meshes_->Add(soldier), 1);
        owned_.push_back(soldier);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        CloseScene();
    }
    static void Draws(void* self)
    {
        auto* t = static_cast<WarmUpLightsGL*>(self);
        t->meshes_->DrawAll(t->env_, 3, 1, -1);
        t->meshes_->DrawAll(t->env_, 3, 0, -1);
        t->meshes_->DrawAll(t->env_, 0, 4, -1);
        t->meshes_->DrawAll(t->env_, 1, 5, -1);
        t->meshes_->DrawAll(t->env_, 0, 6, -1);
    }
    // One frame as the game draws it, with the warm-up after its own draws
    // when asked; the shader manager builds what was asked for after it.
    // registered_ and pending_: the names registered, and those of them not
    // built, when the frame had rendered.
    void Frame(bool warm)
    {
        DvSystemBeginFrame();
        system_.ExecMain();
        meshes_->BeginDraw();
        Draws(this);
        if (warm) LightMgr_WarmUpMeshes(meshes_.get(), owned_, PxVector(0, 12, -2, 1), &Draws, this);
        RenderOnWindow(ENV_ID_GAME);
        DvSystemEndFrame();
        pending_ = qnaGetShaderBuildNum(nullptr, &registered_);
        ShaderMgrExec();
    }
    // Every slot of the lit scenes (switch and light) and the current scene.
    using Slot = std::pair<PxBool, const DvLight*>;
    static std::vector<Slot> Slots()
    {
        std::vector<Slot> all;
        for (PxSint32 scene = LIGHT_SCENE_BG; scene < LIGHT_SCENE_MAX; ++scene) {
            const LIGHT_SET* set = LightMgr_GetLightSetPtr(scene);
            for (int i = 0; i < SCENE_LIGHT_MAX; ++i) all.emplace_back(set[i].Enable, set[i].pLight);
        }
        all.emplace_back(PxBool(LightMgr_GetLightScene()), nullptr);
        return all;
    }
    // Frames under the manager's first lights until no program is pending.
    void SettleUnderOneLight()
    {
        for (int f = 0; f < 3; ++f) Frame(false);
        ASSERT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    }
    Sint32 registered_ = 0, pending_ = 0;
};

TEST_F(WarmUpLightsGL, WithoutTheWarmUpTheDayScenesTwoLightsAskForAProgramInPlay)
{
    SettleUnderOneLight();
    const Sint32 before = registered_;
    ASSERT_EQ(LoadLightingFile(0, 0, 0), 0);
    Frame(false);
    Frame(false);
    EXPECT_GT(registered_, before);
}

TEST_F(WarmUpLightsGL, AfterTheWarmUpUnderOneLightTheDayScenesTwoLightsBuildNoProgram)
{
    SettleUnderOneLight();
    const std::vector<unsigned char> plain = rgba_;
    const std::vector<Slot> slots = Slots();
    Frame(true);
    EXPECT_TRUE(rgba_ == plain) << "the warm-up drew a pixel";
    EXPECT_EQ(Slots(), slots);
    EXPECT_EQ(pending_, 0) << "the warm-up's draws left a program to build after the frame";
    const Sint32 warmed = registered_;

    ASSERT_EQ(LoadLightingFile(0, 0, 0), 0);
    Frame(false);
    EXPECT_EQ(registered_, warmed);
    Frame(false);   // and the scene's lights once applied
    EXPECT_EQ(registered_, warmed);
}

}  // namespace
