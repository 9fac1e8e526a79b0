// The surround particle field on an X window: its programs built from the
// sample tree's sources, the sample tree's "snow.spd" loaded, the particles
// drawn into their off-screen pass (pass 6) and composited over the window
// by the particle pass (pass 7). The field fills its pass, and it wraps
// around the camera: moving the eye by one box leaves the same picture.
#include <gtest/gtest.h>

#include "BmpWrite.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystem.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "EnvMgr.h"
#include "ToolScreen.h"
#include "surround/surroundParticlesRender.h"
#include "task/VlTask.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class SurroundGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drives_.Open(SHOOTER_FS_DIR));
        Display* d = XOpenDisplay(nullptr);
        if (!d) GTEST_SKIP() << "no X display";
        XCloseDisplay(d);
        ASSERT_TRUE(screen_.Open("test_graphics_lighting_gl"));
        CamMgrInit();
        for (int slot : {5, 6, 7}) {
            DvScreen* s = CamMgr_GetScreenPtr(slot);
            s->SetRect(0, 0, ToolScreen::kW, ToolScreen::kH);
            s->SetCenter(ToolScreen::kW / 2, ToolScreen::kH / 2);
        }
        CamMgr_SetCam(EnvMgr_GetEnvPtr(ENV_ID_PARTICLE), ENV_ID_PARTICLE);
        LookFrom(0, 0, 0);
        root_ = new VlTask(&system_);
        surroundParticle_Create(root_);
        ASSERT_NE(g_sprRender, nullptr);
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        surroundParticle_Delete();
        system_.KillAllTask();
        system_.ExecCleanUp2();
        for (int id : {ENV_ID_SURROUND, ENV_ID_PARTICLE})
            if (DvEnv* e = EnvMgr_GetEnvPtr(id)) {
                e->SetCamera(nullptr);
                e->SetScreen(nullptr);
            }
        CamMgrExit();
    }
    static void LookFrom(float x, float y, float z)
    {
        DvCamera* cam = CamMgr_GetCameraPtr(5);
        const PxVector eye(x, y, z, 1), target(x, y, z - 10, 1);
        cam->SetLookAt(&eye, &target);
        cam->SetQNFovy(0x2000);
        cam->SetQNAspect(4.0f / 3.0f);
        cam->SetQNZNear(0.5f);
        cam->SetQNZFar(1000.0f);
    }
    // One frame: the renderer's Draw queues both passes, pass 6 renders off
    // screen, pass 7 composites over a black window.
    void Frame()
    {
        DvSystemBeginFrame();
        for (int k = 0; k < 50 && g_sprRender->m_pTexture && !g_sprRender->m_pTexture->SubTextureIsReady(); ++k)
            DvTextureSystemServerExecute();
        system_.ExecDraw();
        EnvMgr_RenderEnv(ENV_ID_SURROUND);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, ToolScreen::kW, ToolScreen::kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EnvMgr_RenderEnv(ENV_ID_PARTICLE);
        screen_.Read(&rgba_);
        DvSystemEndFrame();
    }
    // Pixels of pass 6's colour target with any particle on them.
    int OffscreenCovered(std::vector<float>* out = nullptr) const
    {
        DvTextureSurface* t = EnvMgr_GetRenderTex(ENV_ID_SURROUND, 0);
        if (!t) return -1;
        std::vector<float> px(size_t(4) * t->GetWidth() * t->GetHeight());
        glBindTexture(GL_TEXTURE_2D, t->_getTexName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += px[i + 3] > 0.01f ? 1 : 0;
        if (out) *out = px;
        return n;
    }
    int WindowCovered() const
    {
        int n = 0;
        for (size_t i = 0; i < rgba_.size(); i += 4) n += rgba_[i] + rgba_[i + 1] + rgba_[i + 2] > 30 ? 1 : 0;
        return n;
    }

    ToolDrives drives_;
    ToolScreen screen_;
    VlTaskSystem system_;
    VlTask* root_ = nullptr;
    std::vector<unsigned char> rgba_;
};

TEST_F(SurroundGL, ProgramsAndTheBuiltInField)
{
    EXPECT_NE(g_sprRender->m_Shader, 0u);
    EXPECT_GT(g_sprRender->m_Shader_disp._shader_program_no, 0);
    for (int i = 7; i < 12; ++i) EXPECT_GE(g_sprRender->m_VarLoc[i], 0) << i;   // the five attributes
    EXPECT_EQ(g_sprRender->m_numInstances, 1u);
    EXPECT_EQ(g_sprRender->m_boxSize.x, 150.0f);
    EXPECT_FALSE(g_sprRender->IsVisible());
    EXPECT_EQ(g_sprRender->m_rtWidth, ToolScreen::kW / 4);   // construction's division 4
    g_sprRender->SetupRenderBuffer(0);
    EXPECT_EQ(g_sprRender->m_rtWidth, ToolScreen::kW);
    g_sprRender->SetupRenderBuffer(4);
    EXPECT_EQ(g_sprRender->m_rtHeight, 120);
    // The same name is read once.
    const int reads = g_sprRender->m_textureReads;
    g_sprRender->SetTexture("02_spark.dds");
    g_sprRender->SetTexture("02_spark.dds");
    EXPECT_EQ(g_sprRender->m_textureReads, reads);
}

TEST_F(SurroundGL, FieldFillsItsPassAndWrapsAroundTheCamera)
{
    std::srand(1);   // the field's particles come from the platform's generator
    surroundParticle_CreateFromFile((std::string(SHOOTER_FS_DIR) + "/effect/particle/snow.spd").c_str());
    ASSERT_EQ(g_sprRender->m_numInstances, 3000u);
    ASSERT_EQ(g_sprRender->m_rtWidth, ToolScreen::kW / 2);
    g_sprRender->m_editData.timeScale = 0.0f;   // a frozen clock: the same picture every frame
    g_sprRender->SetTimeScale(0.0f);
    surroundParticle_Enable(1);
#if PX_DEBUG
    g_sprRender->m_debugVisible = 1;   // the editor's switch rules in the debug configuration
#endif
    Frame();
    Frame();
    std::vector<float> here;
    const int covered = OffscreenCovered(&here);
    const int total = (ToolScreen::kW / 2) * (ToolScreen::kH / 2);
    EXPECT_GT(covered, total / 200) << "particles over the pass";
    EXPECT_LT(covered, total) << "with gaps between them";
    EXPECT_GT(WindowCovered(), ToolScreen::kW * ToolScreen::kH / 200) << "the composite";
    WriteBmp24((::testing::TempDir() + "atmos_surround.bmp").c_str(), rgba_.data(), ToolScreen::kW, ToolScreen::kH, 4,
               true);
    // One whole box away (120 across, 80 up): the same field around the eye.
    LookFrom(120, 80, -240);
    Frame();
    std::vector<float> moved;
    OffscreenCovered(&moved);
    ASSERT_EQ(moved.size(), here.size());
    size_t differ = 0;
    for (size_t i = 3; i < here.size(); i += 4) differ += std::fabs(here[i] - moved[i]) > 0.02f ? 1 : 0;
    EXPECT_LT(differ, here.size() / 4 / 200);
    // Half a box away: other particles around the eye.
    LookFrom(60, 0, 0);
    Frame();
    OffscreenCovered(&moved);
    differ = 0;
    for (size_t i = 3; i < here.size(); i += 4) differ += std::fabs(here[i] - moved[i]) > 0.02f ? 1 : 0;
    EXPECT_GT(differ, here.size() / 4 / 50);
    // Invisible: nothing is queued, the pass keeps no particles.
    surroundParticle_Enable(0);
#if PX_DEBUG
    g_sprRender->m_debugVisible = 0;
#endif
    Frame();
    EXPECT_EQ(WindowCovered(), 0);
}

TEST_F(SurroundGL, SettersClampAndTheClockFreezes)
{
    g_sprRender->SetNearClip(5);
    EXPECT_EQ(g_sprRender->m_nearClip, 1.0f);
    EXPECT_EQ(g_sprRender->m_editData.nearClip, 5.0f);
    g_sprRender->SetNearClip(std::nanf(""));   // a script's number that is none
    EXPECT_EQ(g_sprRender->m_nearClip, 1.0f);
    g_sprRender->SetTimeScale(-2);
    EXPECT_EQ(g_sprRender->m_timeScale, 0.0f);
    EXPECT_EQ(g_sprRender->Clock(4000), 0.0f);
    g_sprRender->SetTimeScale(2000);
    EXPECT_EQ(g_sprRender->Clock(4000), 0.0f);
    g_sprRender->SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(g_sprRender->Clock(4000), 2.0f);
    // A tiny scale from a parameter file runs the clock at its (tiny) rate.
    g_sprRender->SetTimeScale(1e-30f);
    EXPECT_FLOAT_EQ(g_sprRender->Clock(4000), 4e-30f);
    g_sprRender->SetTimeScale(std::nanf(""));
    EXPECT_EQ(g_sprRender->Clock(4000), 0.0f);
    g_sprRender->Setup(1, PxVector(150, 150, 150, 1), PxVector(0, 0, 0, 1), PxVector(0, 0, 0, 1));
    EXPECT_FLOAT_EQ(g_sprRender->EyeInBox(PxVector(200, -200, 0, 1)).x, -50.0f);
    EXPECT_FLOAT_EQ(g_sprRender->EyeInBox(PxVector(200, -200, 0, 1)).y, 50.0f);
    g_sprRender->Setup(-5, PxVector(1, 1, 1, 1), PxVector(0, 0, 0, 1), PxVector(0, 0, 0, 1));
    EXPECT_EQ(g_sprRender->m_numInstances, 0u);
    // A file that cannot be read changes neither the field nor the record.
    g_sprRender->m_editData.numInstance = 77;
    surroundParticle_CreateFromFile("/nonexistent/none.spd");
    EXPECT_EQ(g_sprRender->m_editData.numInstance, 77);
}

}  // namespace
