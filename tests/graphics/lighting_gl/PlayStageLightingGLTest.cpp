// The play stage's ground and blocks ("stage04") drawn through the game pass
// from a camera above the route, lit by the light manager: the sample tree's
// day and dusk lighting files applied through the lighting scene task, the
// light scene bound per mesh by the mesh manager. The ground's pixels follow
// the scene: bright and neutral by day, dim and red at dusk, over the ground's
// own green.
#include <gtest/gtest.h>

#include "Stage04SceneGL.h"

#include "LightingFile.h"
#include "Shader/qnShader.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;
// The ground's vertex colours under the probed patch: half a light tile
// (80, 140, 60), half a dark one (60, 95, 40).
constexpr Rgb kGroundColour = {70, 117, 50};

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
        Frames();
        return Mean(280, 20, 80, 40);   // rows from the bottom: the ground just ahead
    }
    void Frames()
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
    }
    // The mean colour of a w x h patch, x0 from the left, y0 rows from the bottom.
    Rgb Mean(int x0, int y0, int w, int h) const
    {
        Rgb sum = {0, 0, 0};
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x, ++n)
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
    EXPECT_GT(day[0] + day[1] + day[2], 150) << day[0] << " " << day[1] << " " << day[2];
    // The light's tint: each channel over the ground's own colour there.
    const auto tint = [](const Rgb& c, int ch) { return c[size_t(ch)] * 1000 / kGroundColour[size_t(ch)]; };
    for (int ch : {1, 2}) {   // neutral by day
        EXPECT_LT(tint(day, 0), tint(day, ch) * 12 / 10) << day[0] << " " << day[1] << " " << day[2];
        EXPECT_LT(tint(day, ch), tint(day, 0) * 12 / 10) << day[0] << " " << day[1] << " " << day[2];
        EXPECT_GT(tint(dusk, 0), tint(dusk, ch) * 14 / 10) << dusk[0] << " " << dusk[1] << " " << dusk[2];   // red at dusk
    }
    EXPECT_GT(day[0] + day[1] + day[2], (dusk[0] + dusk[1] + dusk[2]) * 3 / 2);
    // Without a light the lit scenery is dark: the light is what draws it.
    LightMgr_SetLightOff(LIGHT_SCENE_BG, -1);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0, 0, 0, 0);
    const Rgb dark = Ground();
    EXPECT_LT(dark[0] + dark[1] + dark[2], 30);
}

// The scenery's vertex colours are its lit colours: under the day light the
// ground ahead is green and the nearest block on the left keeps its warm
// colour, with the lit program built and bound (not the unlit fallback).
TEST_F(PlayStageLightingGL, TheLitSceneryKeepsItsVertexColours)
{
    ASSERT_EQ(LoadLightingFile(0, 0, 0), 0);
    const Rgb ground = Ground();
    ASSERT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    EXPECT_GT(ground[1], ground[0] + 30) << ground[0] << " " << ground[1] << " " << ground[2];
    EXPECT_GT(ground[1], ground[2] + 30) << ground[0] << " " << ground[1] << " " << ground[2];
    const Rgb block = Mean(10, 260, 60, 60);
    EXPECT_GT(block[0], block[2] + 20) << block[0] << " " << block[1] << " " << block[2];
    // Still lit: without the lights the coloured ground goes dark.
    LightMgr_SetLightOff(LIGHT_SCENE_BG, -1);
    LightMgr_SetGlobalAmbient(LIGHT_SCENE_BG, 0, 0, 0, 0);
    const Rgb dark = Ground();
    EXPECT_LT(dark[0] + dark[1] + dark[2], 30);
}
