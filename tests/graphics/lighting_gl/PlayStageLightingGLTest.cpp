// The play stage's ground and blocks ("stage04") drawn through the game pass
// from a camera above the route, lit by the light manager: the sample tree's
// day and dusk lighting files applied through the lighting scene task, the
// light scene bound per mesh by the mesh manager. The ground's pixels follow
// the scene: bright and neutral by day, dim and red at dusk.
#include <gtest/gtest.h>

#include "Stage04SceneGL.h"

#include "LightingFile.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

class PlayStageLightingGL : public Stage04SceneGL {
protected:
    void SetUp() override
    {
        OpenScene(PxVector(0, 12, 8, 1), PxVector(0, 0, -30, 1));
        if (IsSkipped() || HasFatalFailure()) return;
        LightMgr_RegisterMeshLighting();
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        CloseScene();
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
            RenderOnWindow(ENV_ID_GAME);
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
