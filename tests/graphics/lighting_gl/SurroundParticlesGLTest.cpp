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
#include "DebugMenuFacade.h"
#include "DvTextureSystem.h"
#include "EnvMgr.h"
#include "LightMenuRecorder.h"
#include "LightMgr.h"
#include "ToolScreen.h"
#include "surround/surroundParticlesRender.h"
#include "task/VlTask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    // Whole boxes come off exactly, however far the eye is against the box:
    // the place stays inside one box, never past it or at infinity.
    g_sprRender->Setup(1, PxVector(0.7f, 2e-38f, 150, 1), PxVector(0, 0, 0, 1), PxVector(0, 0, 0, 1));
    const PxVector far = g_sprRender->EyeInBox(PxVector(3e7f, 100, -3e38f, 1));
    EXPECT_TRUE(std::fabs(far.x) < 0.7f) << far.x;
    EXPECT_TRUE(std::fabs(far.y) < 2e-38f) << far.y;
    EXPECT_TRUE(std::fabs(far.z) < 150.0f) << far.z;
    g_sprRender->Setup(-5, PxVector(1, 1, 1, 1), PxVector(0, 0, 0, 1), PxVector(0, 0, 0, 1));
    EXPECT_EQ(g_sprRender->m_numInstances, 0u);
    // A file that cannot be read changes neither the field nor the record.
    g_sprRender->m_editData.numInstance = 77;
    surroundParticle_CreateFromFile("/nonexistent/none.spd");
    EXPECT_EQ(g_sprRender->m_editData.numInstance, 77);
}


// Ranges from a parameter file whose ends lie too far apart for a float
// (max - min overflows) still give finite particles inside the range.
TEST_F(SurroundGL, RangesWiderThanAFloatGiveFiniteParticles)
{
    const PxVector lo(-3e38f, -3e38f, -3e38f, 1), hi(3e38f, 3e38f, 3e38f, 1), zero(0, 0, 0, 1);
    g_sprRender->Setup(64, PxVector(10, 10, 10, 1), lo, hi, lo, hi, zero, zero, -3e38f, 3e38f);
    ASSERT_EQ(g_sprRender->m_numInstances, 64u);
    std::vector<SPR_VERTEX> v(64 * 4);
    glBindBuffer(GL_ARRAY_BUFFER, g_sprRender->m_FBO);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(v.size() * sizeof(SPR_VERTEX)), v.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    int bad = 0;
    for (const SPR_VERTEX& x : v)
        for (const float* f : {x.p1, x.s0, x.s1})
            for (int c = 0; c < 3; ++c) bad += std::isfinite(f[c]) ? 0 : 1;
    for (const SPR_VERTEX& x : v) bad += std::isfinite(x.ct[1]) ? 0 : 1;
    EXPECT_EQ(bad, 0);
}


#if PX_DEBUG
// The editor's items as the debug menu receives them.
using SprMenuItem = LightMenuItem;
std::vector<LightMenuItem>& s_sprItems = LightMenuItems();
const LightMgrDebugMenu& kSprMenu = LightMenuRecorder();
DebugMenuFacadeFuncs SprFacade()
{
    DebugMenuFacadeFuncs f{};
    f.addAdjustFixS32 = [](const char* p, const char* i, int* v, int, float, float, float, const char*, DebugMenuFunc,
                           void*) { s_sprItems.push_back({p, i, v, 0, nullptr, nullptr}); };
    return f;
}
// A menu's rows as the menu builds them: its own items, and each sub-menu
// where its first item is registered.
std::vector<std::string> SprRows(const std::string& path)
{
    std::vector<std::string> rows;
    for (const SprMenuItem& m : s_sprItems) {
        std::string row;
        if (m.path == path) row = m.item;
        else if (m.path.rfind(path + "|", 0) == 0) row = m.path.substr(path.size() + 1, m.path.find('|', path.size() + 1) - path.size() - 1);
        else continue;
        if (m.path != path && std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
        rows.push_back(row);
    }
    return rows;
}
const SprMenuItem* SprItem(const std::string& path, const std::string& item) { return LightMenuFind(path, item); }
void RunItem(const std::string& path, const std::string& item)
{
    const SprMenuItem* m = SprItem(path, item);
    ASSERT_NE(m, nullptr) << path << " " << item;
    ASSERT_NE(m->command, nullptr) << path << " " << item;
    m->command(m->data);
}

// The editor from the menu: its starting record, its items bound to the
// record, the texture list of the particle directory, the screen division,
// and the sixteen slots saved and loaded (a missing slot applies the record
// as it stands).
TEST_F(SurroundGL, TheEditorSavesAndLoadsItsSlotsAndAppliesTheRecord)
{
    surroundParticle_Delete();
    s_sprItems.clear();
    LightMgr_SetDebugMenu(&kSprMenu);
    const DebugMenuFacadeFuncs facade = SprFacade();
    DebugMenuFacade_Set(&facade);
    surroundParticle_Create(root_);
    DebugMenuFacade_Set(nullptr);
    LightMgr_SetDebugMenu(nullptr);
    ASSERT_NE(g_sprRender, nullptr);
    SPR_SERIALIZED_DATA& p = g_sprRender->m_editData;
    EXPECT_EQ(p.numInstance, 1000);
    EXPECT_EQ(p.boxSize.y, 50.0f);
    EXPECT_EQ(p.velMin.y, -6.0f);
    EXPECT_EQ(p.blendop, 0u);

    // The texture list: every "*.dds" of the directory, the first the record's.
    const std::string dir = "../fs/effect/particle/";
    std::vector<std::string> dds;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".dds") dds.push_back(e.path().filename().string());
    ASSERT_FALSE(dds.empty());
    EXPECT_EQ(g_sprRender->m_textureList.size(), dds.size());
    ASSERT_FALSE(g_sprRender->m_textureList.empty());
    EXPECT_STREQ(p.texture, g_sprRender->m_textureList[0].c_str());
    for (const std::string& name : dds) EXPECT_NE(SprItem("Surround|Texture", name), nullptr) << name;

    const struct {
        const char* path;
        const char* item;
        const void* target;
        PxSint32 value;
    } bound[] = {
        {"Surround", "Visible", &g_sprRender->m_debugVisible, 0},
        {"Surround", "OffsetZ", &p.offset.z, 0},
        {"Surround", "ScaleY", &p.scale.y, 0},
        {"Surround", "AlphaThreshold", &p.alphaThreshold, 0},
        {"Surround|Combine", "INV", &p.scrBlend, 7},
        {"Surround|SrcBlend", "GL_ONE_MINUS_SRC_ALPHA", &p.blendsrc, 0x303},
        {"Surround|DestBlend", "GL_SRC_ALPHA_SATURATE", &p.blenddest, 0x308},
        {"Surround|BlendFunc", "GL_FUNC_REVERSE_SUBTRACT", &p.blendop, 32779},
        {"Surround|Instantiate", "Depth", &p.boxSize.z, 0},
        {"Surround|Instantiate", "Vel-Min Y", &p.velMin.y, 0},
        {"Surround|Instantiate", "Morph-Max Z", &p.sclAmpMax.z, 0},
        {"Surround|Instantiate", "Angle-Min", &p.rotSclMin, 0},
    };
    for (const auto& b : bound) {
        const SprMenuItem* m = SprItem(b.path, b.item);
        ASSERT_NE(m, nullptr) << b.path << " " << b.item;
        EXPECT_EQ(m->target, b.target) << b.item;
        EXPECT_EQ(m->value, b.value) << b.item;
    }

    // The rows in the menus' order.
    const std::vector<std::string> top = {"Visible",   "OffsetX",   "OffsetY",    "OffsetZ",        "ScaleX",
                                          "ScaleY",    "TimeScale", "ATimeScale", "NearClip",       "AlphaThreshold",
                                          "Reload",    "Combine",   "Texture",    "SrcBlend",       "DestBlend",
                                          "BlendFunc", "ScreenDiv", "Instantiate", "Save",          "Load"};
    EXPECT_EQ(SprRows("Surround"), top);
    const std::vector<std::string> make = {
        "Apply",       "Quads",       "Width",       "Height",      "Depth",       "Vel-Max X",   "Vel-Max Y",
        "Vel-Max Z",   "Vel-Min X",   "Vel-Min Y",   "Vel-Min Z",   "Scale-Max X", "Scale-Max Y", "Scale-Max Z",
        "Scale-Min X", "Scale-Min Y", "Scale-Min Z", "Morph-Max X", "Morph-Max Y", "Morph-Max Z", "Morph-Min X",
        "Morph-Min Y", "Morph-Min Z", "Angle-Max",   "Angle-Min"};
    EXPECT_EQ(SprRows("Surround|Instantiate"), make);
    const std::vector<std::string> combine = {"RATIO", "ADD", "SUB", "INV"};
    EXPECT_EQ(SprRows("Surround|Combine"), combine);
    EXPECT_EQ(SprRows("Surround|Save").size(), 16u);
    EXPECT_EQ(SprRows("Surround|Load").back(), "slot 15");

    // Screen division 2: the off-screen pass at half the screen at once.
    RunItem("Surround|ScreenDiv", "2");
    EXPECT_EQ(p.scrDiv, 2);
    EXPECT_EQ(g_sprRender->m_rtWidth, ToolScreen::kW / 2);

    // A slot saved, the record changed, the slot loaded back and applied.
    const std::string slot = surroundParticlesRender::GetEditFileName(15);
    std::remove(slot.c_str());
    p.numInstance = 321;
    p.boxSize.x = 75.0f;
    RunItem("Surround|Save", "slot 15");
    std::FILE* f = std::fopen(slot.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    p.numInstance = 12;
    RunItem("Surround|Instantiate", "Apply");
    EXPECT_EQ(g_sprRender->m_numInstances, 12u);
    RunItem("Surround|Load", "slot 15");
    EXPECT_EQ(p.numInstance, 321);
    EXPECT_EQ(p.boxSize.x, 75.0f);
    EXPECT_EQ(g_sprRender->m_numInstances, 321u);
    EXPECT_EQ(g_sprRender->m_boxSize.x, 75.0f);
    std::remove(slot.c_str());

    // A missing slot applies the record as it stands.
    p.numInstance = 7;
    RunItem("Surround|Load", "slot 15");
    EXPECT_EQ(p.numInstance, 7);
    EXPECT_EQ(g_sprRender->m_numInstances, 7u);

    // A texture command selects the texture and names it in the record.
    const std::string last = g_sprRender->m_textureList.back();
    RunItem("Surround|Texture", last);
    EXPECT_STREQ(p.texture, last.c_str());
    EXPECT_NE(g_sprRender->m_pTexture, nullptr);
}
#endif

}  // namespace
