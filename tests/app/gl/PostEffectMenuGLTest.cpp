// The post-effect managers' debug-menu items in the real menu (debug
// configuration): the type toggles switch the chain's types, the "Clear"
// command switches them and the glare off, the render debug displays'
// "QmkTexCheck" is in the "Env" folder, and the folders leave with the
// managers.
#include "GL/qnGL.h"
#include "BloomMgr.h"
#include "CamMgr.h"
#include "DebugMenuFacade.h"
#include "EnvMgr.h"
#include "EnvMgrDebug.h"
#include "GLXTestContext.h"
#include "GlareMgr.h"
#include "PEffectMgr.h"
#include "PostEffectStartup.h"
#include "PxFileServer.h"
#include "RenderSystemGLRig.h"
#include "Resolution.h"
#include "ShaderMgr.h"
#include "task/VlTask.h"
#if PX_DEBUG
#include "DebugMenu.h"
#include "DebugMenuItems.h"
#endif

#include <gtest/gtest.h>

#include <memory>

#if PX_DEBUG
namespace {
// Id 1 gives the "SHD+" that SetUp assigns to the shader directory; any other id gives "SYS+",
// whose directory below does not exist, so files can come only from the shader tree.
const char* Letter(int id) { return id == 1 ? "SHD+" : "SYS+"; }
const char* Directory(int id) { return id == 1 ? QN_SHADER_DIR "/" : "/nonexistent/"; }

class PostEffectMenuGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx_ = std::make_unique<GLXTestContext>(640, 480);
        if (!ctx_->Ok()) GTEST_SKIP() << "no X display with GLX";
        ResolutionReset();
        SetResolutionType(1);
        rig_.Start(640, 480, 0);
        // A fatal assertion inside a helper returns from that helper alone, so SetUp has to look
        // for the failure itself before it goes on.
        ASSERT_FALSE(HasFatalFailure());
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("SHD+", PXFS_DEVICE_HOST, QN_SHADER_DIR "/", PXFS_TYPE_STDIO));
        // Static, so the table outlives SetUp for as long as the shader manager may hold its
        // address; TearDown takes it back with nullptr.
        static const ShaderMgrFileServers servers = {Letter, Directory};
        ShaderMgrSetFileServers(&servers);
        // The menu has to exist before the environment and the post-effect managers put their
        // folders into it.
        DebugMenuInit();
        EnvMgrInit();
        EnvMgrSetDebugMenu();
        CamMgrInit();
        // Camera slot n gets environment n.
        for (int id = 0; id < CAMMGR_SLOT_NUM; ++id) CamMgr_SetCam(EnvMgr_GetEnvPtr(id), id);
        EnvMgr_InitGameScreenMag();
        system_ = std::make_unique<VlTaskSystem>();
        PostEffect_CreateRenderManagers(new VlTask(system_.get()));
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped; without a context nothing after it was started,
        // so there is nothing to undo.
        if (!ctx_->Ok()) return;
        // The tasks end first, while the menu, the environments and the GL context their managers
        // use are still there.
        system_.reset();
        CamMgrExit();
        EnvMgrDeleteDebugMenu();
        EnvMgrExit();
        DebugMenuDestroy();
        ShaderMgrSetFileServers(nullptr);
        PxFileServerFinish();
        rig_.Stop();
        ResolutionReset();
    }
    // Works an item as a user would: it must accept the selection before process acts on it. A
    // failed assertion here leaves only this helper, and the calling test goes on.
    static void Decide(DebugMenuItem* item)
    {
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->select(*g_pDebugMenuContext));
        item->process(*g_pDebugMenuContext);
    }

    // Members are destroyed in reverse order, so the context, declared first, goes last.
    std::unique_ptr<GLXTestContext> ctx_;
    RenderSystemGLRig rig_;
    std::unique_ptr<VlTaskSystem> system_;
};
}  // namespace

TEST_F(PostEffectMenuGL, TheItemsDriveTheManagersAndLeaveWithThem)
{
    Decide(FindMenuItem("PostEffect|Type", "ColorCorrection"));
    EXPECT_TRUE(PEffectMgr_IsOnEach(PEFFECT_TYPE_COLORCORRECTION));
    // Post sees a type on: the stored parameters are applied every frame from then on.
    system_->ExecMain();
    system_->ExecPost();
    EXPECT_TRUE(pEffectMgr->IsDebugEnable());
    EXPECT_NE(FindMenuItem("PostEffect|Bloom", "Power"), nullptr);
    EXPECT_NE(FindMenuItem("PostEffect|ToneGlare", "Enable"), nullptr);
    EXPECT_NE(FindMenuItem("PostEffect|AddFog", "YFog"), nullptr);
    EXPECT_EQ(FindMenuItem("PostEffect|Type", "average"), nullptr);
    Decide(FindMenuItem("PostEffect|Glare", "Enable"));
    EXPECT_TRUE(pGlareMgr->IsActive());
    Decide(FindMenuItem("PostEffect", "Clear"));
    EXPECT_FALSE(PEffectMgr_IsOnEach(PEFFECT_TYPE_COLORCORRECTION));
    EXPECT_FALSE(pEffectMgr->IsDebugEnable());
    EXPECT_FALSE(pGlareMgr->IsActive());
    // The shared-buffer views' switch.
    Decide(FindMenuItem("Env", "QmkTexCheck"));
    EXPECT_EQ(gQmkTexDebug, 1);
    // A global that outlives the fixture: put back so that later tests start with the views off.
    gQmkTexDebug = 0;
    // Killing the tasks is followed by the clean-up pass; after both, the folder is gone and the
    // manager's pointer is null.
    system_->KillAllTask();
    system_->ExecCleanUp2();
    EXPECT_EQ(FindMenuItem("PostEffect", nullptr), nullptr);
    EXPECT_EQ(pEffectMgr, nullptr);
}

// The glare's items, the same in both folders: steps of 0.02 within their
// limits; an edited width is applied at the next Main.
TEST_F(PostEffectMenuGL, GlareItemsStepWithinTheirLimitsAndApplyAtMain)
{
    struct Item {
        const char* name;
        float       lower, upper;
    } items[] = {{"Threshold", 0.01f, 0.99f}, {"Width", 0.5f, 8.0f}, {"Power", 0.1f, 10.0f},
                 {"ToneRate", 0.0f, 1.0f}, {"Tint", 0.0f, 1.0f}};
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        // The cast gives null for a missing item and for one of another type, so the assertions
        // below catch both.
        auto* glare = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("PostEffect|Glare", it.name));
        auto* tone = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("PostEffect|ToneGlare", it.name));
        ASSERT_NE(glare, nullptr);
        ASSERT_NE(tone, nullptr);
        // Both folders edit the same float, so a change made in one shows in the other.
        EXPECT_EQ(glare->m_pValue, tone->m_pValue);
        EXPECT_FLOAT_EQ(glare->m_adjustAmount, 0.02f);
        EXPECT_FLOAT_EQ(glare->m_lowerLimit, it.lower);
        EXPECT_FLOAT_EQ(glare->m_upperLimit, it.upper);
        EXPECT_STREQ(glare->m_format, "%4.2f");
    }
    auto* width = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("PostEffect|Glare", "Width"));
    ASSERT_NE(width, nullptr);
    // One Main first, so that the last parameters hold the stored width before the edit.
    system_->ExecMain();
    const float before = pGlareMgr->GetLastParam().GlareWidth;
    // One step up adds 1.0 x 0.02 to the stored value; the applied width stays as it was until the
    // next Main.
    width->valueAdjust(1.0f, 0);
    EXPECT_FLOAT_EQ(pGlareMgr->GetLastParam().GlareWidth, before);
    system_->ExecMain();
    EXPECT_FLOAT_EQ(pGlareMgr->GetLastParam().GlareWidth, before + 0.02f);
    auto* power = dynamic_cast<DebugMenuAdjustFloat*>(FindMenuItem("PostEffect|ToneGlare", "Power"));
    ASSERT_NE(power, nullptr);
    power->valueAdjust(1.0f, 0);
    system_->ExecMain();
    // Edited through the ToneGlare folder, yet read from the glare manager: the power goes from
    // 1.00 to 1.02 in one step.
    EXPECT_FLOAT_EQ(pGlareMgr->GetLastParam().GlarePower, 1.02f);
}
#endif
