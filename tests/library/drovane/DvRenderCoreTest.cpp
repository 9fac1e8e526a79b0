// Render environments, state blocks, the sort manager, light packs, cameras
// and screens, on a render system started without a window and a scene
// runtime of its own.
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "DvMathUtil.h"
#include "DvQmkSortManager.h"
#include "DvQnObjectSwitchScope.h"
#include "DvRenderTarget.h"
#include "Draw/qnMaterial.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "Light/qnLight.h"
#include "Prim/qnPrimitive.h"
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "QmkCamera.h"
#include "QmkPrimitive.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "ZtContext.h"
#include "ZtTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include <cmath>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Shared ground for most tests here: it brings up the render system, then the scene runtime, and
// takes them down in the opposite order. No environment is made current, so a test creates its own
// and calls it directly.
class RenderCoreTest : public ZtReportFixture {
protected:
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        // On failure SetUp returns here and gtest skips the test body, so no test runs against a
        // system that did not start.
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
    }
    void TearDown() override
    {
        // The runtime is shut down while its buffer still exists, since members are destroyed only
        // after TearDown has returned.
        QmkExitQuillmarkSystem();
        ZtReportFixture::TearDown();
    }

    DvSystemRunning system_{23};   // the program's user uniforms per environment
    // The 4 MiB the scene runtime works in. Its address is handed over in SetUp, so the vector
    // must keep its size.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
};

// A drawable at a fixed depth in a fixed sort group.
class DepthSpangle : public QmkSpangleBase {
public:
    // The group given to the constructor is the drawable's own. Many sort tests pass 0 here and
    // give the group that counts when they attach it.
    DepthSpangle(PxFloat32 z, PxUint32 group, int id) : z_(z), id_(id) { SetSortGroup(group); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    // The camera is ignored, so a test fixes the sort depth by the constructor alone and may sort
    // with a default camera.
    QmFloat32 GetZDistanceToCamera(QmkCamera*) override { return z_; }
    int Id() const { return id_; }

private:
    PxFloat32 z_;
    int id_;
};

// A drawable that logs each draw as id * 10 + phase; attached as environment
// entries are, it is called in both phases.
class LoggedSpangle : public DepthSpangle {
public:
    LoggedSpangle(PxFloat32 z, int id, std::vector<int>& log) : DepthSpangle(z, 0, id), log_(log)
    {
        // Draw action 2 has the drawable called in both phases; the table of draw actions further
        // down shows what the other values do.
        SetDrawActionType(2);
    }
    // Drawable 2 drawn in phase 1 logs 21 and in phase 2 logs 22, so one list of numbers shows
    // both the order and the phase.
    void ServerDraw(uint8_t phase) override { log_.push_back(Id() * 10 + phase); }

private:
    // The log belongs to the test and is held by reference, so it must be declared before the
    // drawables that write to it.
    std::vector<int>& log_;
};

// Reads one sorted list back as ids: list 1 runs from near to far, list 0 from far to near. The
// downcast is unchecked, so it is meant for managers that hold only DepthSpangle objects, and the
// manager must have been sorted.
std::vector<int> Order(const DvQmkSortManager& m, PxSint32 list)
{
    std::vector<int> ids;
    for (PxSint32 i = 0; i < m.GetRegistNum(); ++i)
        ids.push_back(static_cast<const DepthSpangle*>(m.GetSorted(list, i)->pSpangle)->Id());
    return ids;
}

}  // namespace

// ---- environments and copy-on-write --------------------------------------------------

TEST_F(RenderCoreTest, EntriesShareAnAttributeBlockUntilItIsWrittenAndKeepTheirState)
{
    DvEnv env(8);
    ASSERT_FALSE(env.CheckError());
    env.SetSortGroup(40);
    DvQmkEnvEntry* a = env._getDvQmkEntryPrimitive();
    DvQmkEnvEntry* b = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(a && b);
    // Nothing was written between the two entries, so both refer to the very same blocks and no
    // copy is spent.
    EXPECT_EQ(a->_getAttribute(), b->_getAttribute());
    EXPECT_EQ(a->_getLight(), b->_getLight());

    // Both entries have captured the block, so this write must go to a copy. Written in place it
    // would turn the group of a and b into 90 as well.
    env.SetSortGroup(90);
    DvQmkEnvEntry* c = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(c);
    EXPECT_NE(c->_getAttribute(), a->_getAttribute());
    EXPECT_EQ(a->_getAttribute()->_getSortGroup(), 40);
    EXPECT_EQ(c->_getAttribute()->_getSortGroup(), 90);
    EXPECT_EQ(c->_getSortGroup(), 90u);
    // The light pack was not written: still shared.
    EXPECT_EQ(c->_getLight(), a->_getLight());

    // A second write without a capture in between changes the copy in place.
    const DvAttribute* before = c->_getAttribute();
    env.SetSortGroup(91);
    env.SetSortGroup(92);
    // The entry c still sees 90: the write of 91 went to a new copy, and 92 then overwrote that
    // copy because no entry had captured it.
    EXPECT_EQ(before->_getSortGroup(), 90);
    EXPECT_EQ(env.GetSortGroup(), 92);
}

// With the frame's entry work used up a change cannot be copied: it says so
// and is made in the block the entries captured.
TEST_F(RenderCoreTest, AChangeWithoutEntryWorkForItsCopyChangesTheCapturedBlock)
{
    DvEnv env(4);
    env.SetSortGroup(40);
    DvQmkEnvEntry* a = env._getDvQmkEntryPrimitive();
    ASSERT_NE(a, nullptr);
    // The trap level is raised while an error report is expected and set back to
    // DV_ERRORLEVEL_ERROR once it has been seen.
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    // Entry work is drawn in pieces of 64 until the system refuses, which leaves no room for the
    // copy that the next write would need.
    while (DvSystemGetEntryWork(64)) {}
    PxCaptureOutput out;
    env.SetSortGroup(50);
    EXPECT_NE(out.Text().find("prim buffer full."), std::string::npos);
    // The entry was queued with 40 but now reads 50: without room for a copy the change reaches
    // entries already queued, and the report is the sign of it.
    EXPECT_EQ(a->_getAttribute()->_getSortGroup(), 50);
    EXPECT_EQ(env.GetSortGroup(), 50);
    env.SetSortGroup(60);   // not captured again: changed in place, no report
    EXPECT_EQ(a->_getAttribute()->_getSortGroup(), 60);
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    // A new frame makes entry work available again after the loop above used it up.
    system_.NextFrame();
}

TEST_F(RenderCoreTest, EndOfFrameCarriesTheLastStateIntoTheWorkingBlockAndEmptiesTheQueue)
{
    DvEnv env(4);
    env._getDvQmkEntryPrimitive();
    // The first entry has captured the block, so the new colour lives in a copy in this frame's
    // entry work, not in the environment's own block.
    env.SetFogColor(0x11223344u);
    env._getDvQmkEntryPrimitive();
    EXPECT_EQ(env.GetEntryNum(), 2);
    _dvEnvSystemCleanupAll();
    EXPECT_EQ(env.GetEntryNum(), 0);
    // The colour must have been copied back, because the entry work it was written to is reused in
    // the next frame.
    EXPECT_EQ(env.GetFogColor(), 0x11223344u);
}

// A fog colour from a lighting file or a script: each channel times 255,
// truncated; channels outside 0..1 saturate and NaN gives 0.
TEST(DvAttributeTest, FogColourChannelsSaturate)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        DvColorReal in;   // r, g, b, a
        // Alpha is the top byte, then red, green and blue. For the first row 0.5 * 255 = 127.5 is
        // cut to 0x7F and 0.25 * 255 = 63.75 to 0x3F; in the last row 0.999 gives 254, which is
        // 0xFE.
        PxUint32 packed;
    } cases[] = {
        {{1.0f, 0.5f, 0.25f, 1.0f}, 0xFFFF7F3Fu},
        {{-0.5f, 1.5f, 2.0f, 1.0f}, 0xFF00FFFFu},
        {{nan, 0.5f, nan, nan}, 0x00007F00u},
        {{inf, -inf, 3e38f, -3e38f}, 0x00FF00FFu},
        {{-0.0f, 1e-45f, 0.999f, 1.001f}, 0xFF0000FEu},
    };
    for (const auto& c : cases) {
        DvAttribute attr;
        attr._setFogColorReal(&c.in);
        EXPECT_EQ(attr._getFogColor(), c.packed) << std::hex << c.packed;
    }
}

TEST(DvAttributeTest, AFreshBlockAndItsFogAndDepthSetters)
{
    DvAttribute a;
    a._initialize();
    EXPECT_EQ(a._getSortGroup(), 127);
    EXPECT_EQ(a._getBlendMode(), ZT_BLEND_MODE_RATIO);
    // Neither mask can be 9, so an output the getter failed to write would be noticed.
    PxUint32 op = 9, tr = 9;
    a._getZBufferMask(&op, &tr);
    EXPECT_EQ(op, 0u);
    EXPECT_EQ(tr, 1u);   // translucent depth writes masked
    a._getZBufferTest(&op, &tr);
    EXPECT_EQ(op, 1u);
    EXPECT_EQ(tr, 1u);
    // A non-zero mask is stored as 1. The first two of the three stored values follow the opaque
    // mask and the third the translucent one, so 5 and 0 become 1, 1, 0.
    a._setZBufferMask(5, 0);
    EXPECT_EQ(std::vector<int>(a._dv_zbuffer_mask, a._dv_zbuffer_mask + 3), (std::vector<int>{1, 1, 0}));
    a._getZBufferMask(&op, &tr);
    EXPECT_EQ(op, 1u);
    EXPECT_EQ(tr, 0u);
    a._setFogParam(-2.0f, -2.0f, 0.3f, 0.9f);   // near equal to far: nothing changes
    // These four are still the values of a fresh block. The refused call dropped the minimum and
    // maximum too, not only the equal distances.
    EXPECT_EQ(a._getFogParamNear(), -1.0f);
    EXPECT_EQ(a._getFogParamFar(), -65536.0f);
    EXPECT_EQ(a._getFogParamMin(), 0.0f);
    EXPECT_EQ(a._getFogParamMax(), 0.0f);
    a._setFogParam(-2.0f, -50.0f, 0.3f, 0.9f);
    EXPECT_EQ(a._getFogParamFar(), -50.0f);
    EXPECT_EQ(a._getFogParamMax(), 0.9f);
    // 9 is 1001 in binary, and its low three bits leave 1.
    a._setTextureFilterMode(9);   // bits 0-2 only, the clamp bits kept
    a._setTextureClampMode(3);
    EXPECT_EQ(a._getTextureFilterMode(), 1u);
    EXPECT_EQ(a._getTextureClampMode(), 3u);
    a._setTextureClampMode(9);   // three bits: the mode's higher bits reach nothing beside them
    // The clamp mode is stored three bits up: 9 keeps 1, shifted to 8, and with the filter's 1 the
    // byte is 9.
    EXPECT_EQ(int(a._dv_texturemode), 0x09);
    // A second initialisation must overwrite both fields of the shared byte.
    a._initialize();
    EXPECT_EQ(a._getTextureFilterMode(), 7u);
    EXPECT_EQ(a._getTextureClampMode(), 0u);
}

namespace {
// Shadow-map surfaces of these tests: a GL texture name and nothing else.
struct NamedSurface {
    // The tests pass this record where a DvTextureSurface is expected. It is only looked at
    // through the operations below, which cast it back.
    PxUint32 name;
};
// The first operation returns the texture name, and the other two return 4 for whatever surface
// they are given. The table is static data because the render target code keeps using it until the
// operations are reset.
const DvRenderTargetSurfaceOps kNamedOps = {
    [](const DvTextureSurface* s) -> PxUint32 { return reinterpret_cast<const NamedSurface*>(s)->name; },
    [](const DvTextureSurface*) -> PxSint32 { return 4; },
    [](const DvTextureSurface*) -> PxSint32 { return 4; },
};
}  // namespace

// The control word becomes the object draw flags, the material controls,
// the shadow maps and view clipping.
TEST_F(RenderCoreTest, ControlBitsSetTheDrawFlagsMaterialControlsAndShadowMaps)
{
    DvQnObjectSwitchScope switches;
    // The operations are process-wide and are reset at the end of the test, so that later tests do
    // not read their surfaces as NamedSurface records.
    _dvSetRenderTargetSurfaceOps(&kNamedOps);
    DvEnv env(1);
    NamedSurface maps[4] = {{11}, {12}, {0}, {14}};   // map 2 has no GL texture
    for (PxSint32 i = 0; i < 4; ++i)
        env.SetShadowMapParam(i, reinterpret_cast<DvTextureSurface*>(&maps[i]), nullptr, 0, 0, 0);
    // Map 2 first got a surface with name 0 and now gets none at all; the cases that ask for it
    // expect no stage from it.
    env.SetShadowMapParam(2, nullptr, nullptr, 0, 0, 0);
    // Read after the scope has set the fragment light counts to 3 and 3, since the expected flags
    // below contain it.
    const QNF_DRAWOBJ light = DvQnGetShaderFragmentLightFlag();
    const struct Case {
        PxUint32    control;
        QNF_DRAWOBJ flags;      // besides the fragment-light flags, which bit 23 drops
        PxSint32    diffuse, ambient, alpha;   // material control modes; -1: not set
        // Control bits 0x20000 to 0x100000 ask for maps 0 to 3. Usable maps fill the stages in
        // order: asking for 1, 2 and 3 skips map 2 and gives the names 12 and 14, and with all
        // four asked for, the stages are full after 11 and 12.
        PxUint32    stage0, stage1;            // GL names of the shadow stages set up
        PxUint32    clipping;
    } cases[] = {
        {0x0, 0, -1, -1, -1, 0, 0, 1},
        {0x1, 0x100000, 1, -1, -1, 0, 0, 1},
        {0x2, 0x100000, 2, -1, -1, 0, 0, 1},
        {0x3, 0x100000, 1, -1, -1, 0, 0, 1},
        {0x10000000, 0x200000, -1, 1, -1, 0, 0, 1},
        {0x20000000, 0x200000, -1, 2, -1, 0, 0, 1},
        {0x10000020, 0x200000, -1, 1, -1, 0, 0, 1},   // black wins over the model colour
        {0x8, 0x800000, -1, -1, 3, 0, 0, 1},
        {0x4, 0x2000000, -1, -1, -1, 0, 0, 1},
        {0x10 | 0x8000 | 0x1000000, 0x80 | 0x400 | 0x20, -1, -1, -1, 0, 0, 1},
        {0x200000, 0x03FDFC00800004C0ull, -1, -1, -1, 0, 0, 1},
        {0x400000, 0x80000000ull, -1, -1, -1, 0, 0, 1},
        {0x800000, 0, -1, -1, -1, 0, 0, 1},
        {0x10000, 0, -1, -1, -1, 0, 0, 0},
        {0x20000 | 0x40000 | 0x80000 | 0x100000, 0x40000000ull, -1, -1, -1, 11, 12, 1},   // two maps at most
        {0x40000 | 0x80000 | 0x100000, 0x40000000ull, -1, -1, -1, 12, 14, 1},             // map 2 unusable
        {0x80000, 0, -1, -1, -1, 0, 0, 1},
        {0x100000, 0x20000000ull, -1, -1, -1, 14, 0, 1},
    };
    for (const Case& c : cases) {
        DvAttribute a;
        a._initialize();
        // The four channels differ, so a check on blue, red or alpha below also shows that the
        // right channel was copied.
        a._dv_model_col = DvColorReal(0.25f, 0.5f, 0.75f, 0.125f);
        a._setBlendMode(ZT_BLEND_MODE_ADDITION);
        a._setControl(0, c.control);
        // The global material controls are put to no mode and odd values before each case, so a
        // mode left by the case before cannot pass as set.
        qngMatCtrlDiffuse = qngMatCtrlAmbient = {QNE_MATCTRLMODE_NONE, {9, 9, 9}};
        qngMatCtrlAlpha = {QNE_MATCTRLMODE_NONE, 9};
        qngMatCtrlBlendMode.blendmode = QNE_MATCTRL_BLEND_ALPHA;
        for (QNS_MATCTRL_SHADOWMAP& m : qngMatCtrlShadowMap) m.texname = 0;
        // Starting from all ones shows both halves of the update: the control's own fields are
        // cleared first, and then only the bits the case asks for return.
        DvQnObjectSetDrawFlag(0, ~0ull);   // only the bits outside the control's fields survive
        a._setupControlModel(&env);
        // The constant holds the bits that must survive. For control 0x1 it is joined by 0x100000
        // and the light flags 0xF0000, which makes the low word 0x0C1FF31F.
        const QNF_DRAWOBJ expect = 0xFFFFFFFF0C00F31Full | c.flags | ((c.control & 0x800000) ? 0 : light);
        EXPECT_EQ(DvQnObjectGetDrawFlag(), expect) << std::hex << c.control;
        EXPECT_EQ(qngMatCtrlDiffuse.mode, c.diffuse < 0 ? QNE_MATCTRLMODE_NONE : QNE_MATCTRLMODE(c.diffuse))
            << std::hex << c.control;
        // The colour has a meaning only where a mode was set, so the other cases skip it.
        if (c.diffuse >= 0) {
            EXPECT_EQ(qngMatCtrlDiffuse.col.b, 0.75f);
        }
        EXPECT_EQ(qngMatCtrlAmbient.mode, c.ambient < 0 ? QNE_MATCTRLMODE_NONE : QNE_MATCTRLMODE(c.ambient))
            << std::hex << c.control;
        if (c.ambient >= 0) {
            // Bit 0x20 replaces the model colour with black, so red is 0 instead of 0.25.
            EXPECT_EQ(qngMatCtrlAmbient.col.r, (c.control & 0x20) ? 0.0f : 0.25f) << std::hex << c.control;
        }
        EXPECT_EQ(qngMatCtrlAlpha.mode, c.alpha < 0 ? QNE_MATCTRLMODE_NONE : QNE_MATCTRLMODE(c.alpha));
        if (c.alpha >= 0) {
            EXPECT_EQ(qngMatCtrlAlpha.alpha, 0.125f);
        }
        // The block's blend mode is addition in each case, but it reaches the material control
        // only when bit 0x4 is set.
        EXPECT_EQ(qngMatCtrlBlendMode.blendmode, (c.control & 0x4) ? QNE_MATCTRL_BLEND_ADD : QNE_MATCTRL_BLEND_ALPHA);
        EXPECT_EQ(qngMatCtrlShadowMap[0].texname, c.stage0) << std::hex << c.control;
        EXPECT_EQ(qngMatCtrlShadowMap[1].texname, c.stage1) << std::hex << c.control;
        EXPECT_EQ(DvQnGetViewClipping(), c.clipping) << std::hex << c.control;
    }
    _dvSetRenderTargetSurfaceOps(nullptr);
}

// Fog, the phase's depth writes, the flat layers and the primitive blend of
// a block reach the render context and the draw flags.
TEST_F(RenderCoreTest, ABlockAppliesItsFogDepthWritesFlatLayersAndPrimitiveBlend)
{
    DvQnObjectSwitchScope switches;
    DvAttribute a;
    a._initialize();
    a._setFogColor(0x80112233u);
    // The block holds its fog distances as negative z values, while the render context gets them
    // as positive distances: -10 and -110 become 10 and 110.
    a._setFogParam(-10.0f, -110.0f, 0.0f, 1.0f);
    a._enableFog();
    a._setupFogMode();
    EXPECT_TRUE(_dvSystemGetContext()->enable_fog);
    EXPECT_EQ(ZtGetSystemParam()->fog, 1u);
    // The alpha byte 0x80 is dropped on the way to the context.
    EXPECT_EQ(ZtGetSystemParam()->fog_color, 0x112233u);   // red, green and blue bytes
    EXPECT_EQ(ZtGetSystemParam()->fog_fnear, 10.0f);
    EXPECT_FLOAT_EQ(ZtGetSystemParam()->fog_ffar, 110.0f);
    // Switching fog off in the block alone changes nothing in the context; _setupFogMode carries
    // it over.
    a._disableFog();
    a._setupFogMode();
    EXPECT_FALSE(_dvSystemGetContext()->enable_fog);
    EXPECT_EQ(ZtGetSystemParam()->fog, 0u);

    // Draw-flag bit 3 is the depth-write mask of the phase being drawn.
    const struct {
        // Draw types 5 and 0x1D take the opaque mask, 2 and 0x1A the translucent one. The two
        // masks differ in each row, so taking the wrong one would turn the expected result round.
        PxUint32 drawType, opaqueMask, translucentMask;
        bool masked;
    } phases[] = {
        {5, 0, 1, false}, {5, 1, 0, true}, {2, 0, 1, true}, {2, 1, 0, false}, {0x1D, 1, 0, true}, {0x1A, 0, 1, true},
    };
    for (const auto& c : phases) {
        // Starting once from all zeros and once from all ones shows that bit 3 is both set and
        // cleared, and that the other flags are left alone.
        for (const QNF_DRAWOBJ before : {QNF_DRAWOBJ(0), ~QNF_DRAWOBJ(0)}) {
            a._setZBufferMask(c.opaqueMask, c.translucentMask);
            DvQnObjectSetDrawType(0, c.drawType);
            DvQnObjectSetDrawFlag(0, before);
            a._setupBufferMode();
            EXPECT_EQ(DvQnObjectGetDrawFlag(), (before & ~QNF_DRAWOBJ(8)) | (c.masked ? 8u : 0u))
                << c.drawType << " " << c.opaqueMask << c.translucentMask;
            // Both masks reach the context whichever phase is drawn; only the draw flag depends on
            // the phase.
            EXPECT_EQ(ZtGetSystemParam()->zbuf_mask[0], c.opaqueMask);
            EXPECT_EQ(ZtGetSystemParam()->zbuf_mask[2], c.translucentMask);
        }
    }

    // The flat control bit adds its layers to the block's own.
    a._setTextureDisable(0x800);
    a._setupTextureDisable();
    EXPECT_EQ(ZtGetSystemParam()->tex_disable, 0x800u);
    // The first argument is the set of control bits to keep and the second the bits to add, so
    // this adds the flat bit and keeps the rest.
    a._setControl(~0u, DV_ATTR_CONTROL_FLAT);
    a._setupTextureDisable();
    // The block's own 0x800 is still there beside the layers the flat bit adds.
    EXPECT_EQ(ZtGetSystemParam()->tex_disable, 0x03FDFC0000000800ull);

    const struct {
        ZtBlendMode mode;
        QNE_PRIM_BLEND blend;
    } blends[] = {
        {ZT_BLEND_MODE_ADDITION, QNE_PRIM_BLEND_ADD},          {ZT_BLEND_MODE_SUBTRACTION, QNE_PRIM_BLEND_SUBTRACT},
        {ZT_BLEND_MODE_ALPHA_WRITE, QNE_PRIM_BLEND_ALPHAWRITE}, {ZT_BLEND_MODE_ALPHA_BLEND, QNE_PRIM_BLEND_ALPHABLEND},
        {ZT_BLEND_MODE_RATIO, QNE_PRIM_BLEND_BLEND},           {ZT_BLEND_MODE_ZERO, QNE_PRIM_BLEND_BLEND},
        {ZT_BLEND_MODE_MODULATION, QNE_PRIM_BLEND_BLEND},
    };
    for (const auto& b : blends) {
        // None of the rows expects this value, so a mode that failed to write the blend would
        // show. Modes without a primitive blend of their own, such as ZERO and MODULATION, fall
        // back to BLEND.
        qngDrawPrimBlend = QNE_PRIM_BLEND_PS2_CUSTOM;
        a._setBlendMode(b.mode);
        a._setupBlendModePrimitive();
        EXPECT_EQ(qngDrawPrimBlend, b.blend) << int(b.mode);
    }
    // The blend is a global outside the switch scope, so the test sets it back by hand.
    qngDrawPrimBlend = QNE_PRIM_BLEND_BLEND;
}

TEST_F(RenderCoreTest, AFullQueueRefusesTheEntry)
{
    DvEnv env(2);
    EXPECT_NE(env._getDvQmkEntryObject(), nullptr);
    EXPECT_NE(env._getDvQmkEntryObject(), nullptr);
    EXPECT_EQ(env._getDvQmkEntryObject(), nullptr);
    // The refused third request is not counted.
    EXPECT_EQ(env.GetEntryNum(), 2);
}

// A failed creation leaves an environment that holds nothing: no entries and
// no user uniforms, also none still pointing into last frame's entry work,
// which another environment's snapshots reuse.
TEST_F(RenderCoreTest, AFailedCreationHoldsNothingAndWritesNoOtherEnvironmentsState)
{
    DvEnv env(4);
    env.SetUserUniform(0, 1.0f, 0.0f, 0.0f, 0.0f, DV_USERUNIFORMTYPE_IMMEDIATE);
    ASSERT_NE(env._getDvQmkEntryPrimitive(), nullptr);
    // The entry above captured the uniforms, so this write moves the environment to a copy in
    // entry work. That is the pointer which must not outlive the failed creation.
    env.SetUserUniform(0, 2.0f, 0.0f, 0.0f, 0.0f, DV_USERUNIFORMTYPE_IMMEDIATE);   // a copy in entry work
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    // The request is for 1,048,576 entries.
    EXPECT_FALSE(env.Create(1 << 20));   // more entries than the runtime heap holds
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    EXPECT_NE(env.CheckError(), 0u);
    EXPECT_EQ(env.GetEntryNum(), 0);
    EXPECT_EQ(env.GetUserUniformNum(), 0);
    // The next frame hands the same entry work out again, so a stale pointer in env would now lead
    // into memory that other is about to use.
    system_.NextFrame();

    DvEnv other(4);
    ASSERT_NE(other._getDvQmkEntryPrimitive(), nullptr);
    // The first entry of other captured its uniforms, so the 6 is written to a copy in the new
    // frame's entry work.
    other.SetUserUniform(0, 6.0f, 0.0f, 0.0f, 0.0f, DV_USERUNIFORMTYPE_IMMEDIATE);
    // The failed environment has no uniforms, so this write must be refused. If it still went
    // through an old pointer, the 9 could land in the copy that holds the 6.
    env.SetUserUniform(0, 9.0f, 0.0f, 0.0f, 0.0f, DV_USERUNIFORMTYPE_IMMEDIATE);
    DvQmkEnvEntry* e = other._getDvQmkEntryPrimitive();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->_getUseruniform()[0].uniform[0], 6.0f);
    DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
    // With no queue the environment refuses entries too, instead of writing through a null array.
    EXPECT_EQ(env._getDvQmkEntryPrimitive(), nullptr);
    DvNotifySetTrapLevel(DV_ERRORLEVEL_ERROR);
    system_.NextFrame();
}

TEST_F(RenderCoreTest, PushAndPopRestoreTheRenderStateAndAnEmptyPopIsRefused)
{
    DvEnv env(4);
    env.SetSortGroup(10);
    env.SetZBufferMask(1, 0);
    ASSERT_TRUE(env.PushAttribute());
    // The changes after the push must not reach the saved state, which is checked through two
    // separate fields after the pop.
    env.SetSortGroup(20);
    env.SetZBufferMask(0, 1);
    EXPECT_EQ(env.GetSortGroup(), 20);
    ASSERT_TRUE(env.PopAttribute());
    EXPECT_EQ(env.GetSortGroup(), 10);
    PxUint32 op = 9, tr = 9;
    env.GetZBufferMask(&op, &tr);
    EXPECT_EQ(op, 1u);
    EXPECT_EQ(tr, 0u);
    // The one pushed level has been popped and no light state was pushed, so both stacks are empty
    // and the pops return false.
    EXPECT_FALSE(env.PopAttribute());
    EXPECT_FALSE(env.PopLight());

    // More pushes than one stack unit holds.
    for (int i = 0; i < 40; ++i) {
        // Each level saves its own number, so popping back from 39 to 0 would show a level lost or
        // swapped where one stack unit ends and the next begins.
        env.SetSortGroup(PxUint16(i));
        ASSERT_TRUE(env.PushAttribute());
    }
    for (int i = 39; i >= 0; --i) {
        ASSERT_TRUE(env.PopAttribute());
        EXPECT_EQ(env.GetSortGroup(), i);
    }
}

TEST_F(RenderCoreTest, StacksLeftAtTheEndOfFrameAreReportedAndDropped)
{
    DvEnv env(4);
    PxHeapStatus before{}, after{};
    // Measured after the environment exists, so that a later difference can only come from memory
    // the stacks took and did not give back.
    ASSERT_TRUE(PxHeapGetStatus(&before));
    env.SetSortGroup(10);
    env._getDvQmkEntryPrimitive();   // the pushed block is then a copy in entry work
    ASSERT_TRUE(env.PushAttribute());
    ASSERT_TRUE(env.PushLight());
    PxCaptureOutput out;
    // The end of frame finds one attribute level and one light level still pushed. It reports each
    // and frees them, which the block count and the bytes in use confirm.
    _dvEnvSystemCleanupAll();
    EXPECT_THAT(out.Text(), testing::HasSubstr("Attr stack was left.\n"));
    EXPECT_THAT(out.Text(), testing::HasSubstr("Light stack was left.\n"));
    ASSERT_TRUE(PxHeapGetStatus(&after));
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.use, before.use);

    // Nothing of the last frame can be popped; its final state carries on.
    out.Clear();
    EXPECT_FALSE(env.PopAttribute());
    EXPECT_FALSE(env.PopLight());
    EXPECT_THAT(out.Text(), testing::HasSubstr("attr stack under.\n"));
    EXPECT_THAT(out.Text(), testing::HasSubstr("light stack under.\n"));
    // Dropping the stack is not a pop: the current state stays, here the group 10.
    EXPECT_EQ(env.GetSortGroup(), 10);
    out.Clear();
    _dvEnvSystemCleanupAll();
    // A second end of frame has nothing left to report, so the stacks are really empty and not
    // merely hidden.
    EXPECT_EQ(out.Text(), "");
}

TEST_F(RenderCoreTest, TheMatrixStackHoldsSixtyFourLevels)
{
    DvEnv env(1);
    PxMatrix m;
    ZtUnitMatrix(&m);
    // A value to recognise. It shows below that a push copies the top matrix instead of starting
    // from the identity.
    m.m[12] = 5.0f;
    env.SetCurrentMatrix(&m);
    // The base matrix takes one of the 64 levels, so 63 pushes fit and the next returns null.
    for (int i = 0; i < 63; ++i) ASSERT_NE(env.PushMatrix(), nullptr) << i;
    EXPECT_EQ(env.GetCurrentMatrix()->m[12], 5.0f);
    EXPECT_EQ(env.PushMatrix(), nullptr);
    for (int i = 0; i < 63; ++i) ASSERT_NE(env.PopMatrix(), nullptr);
    // The base level cannot be popped, so the environment keeps a current matrix.
    EXPECT_EQ(env.PopMatrix(), nullptr);
}

TEST_F(RenderCoreTest, EntriesTakeTheTopMatrixWhenQueued)
{
    DvEnv env(2);
    PxMatrix m;
    ZtUnitMatrix(&m);
    m.m[13] = 7.0f;
    env.SetCurrentMatrix(&m);
    DvQmkEnvEntry* e = env._getDvQmkEntryPrimitive();
    // The environment's matrix is changed after the entry was queued; the entry must still hold
    // the 7 it copied at that moment.
    m.m[13] = 9.0f;
    env.SetCurrentMatrix(&m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->_getLocalMatrix()->m[13], 7.0f);
    // The entry's matrix must start on a 64-byte boundary, the size of sixteen floats.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e->_getLocalMatrix()) % 64, 0u);
}

TEST_F(RenderCoreTest, TheForcedUserProfileIsKeptInItsOwnDrawFlagField)
{
    DvEnv env(1);
    env.SetForceDrawObjShaderUserProfile(0x1A5);
    // Only the low eight bits are kept, so 0x1A5 becomes 0xA5. The flag form places them at bit
    // 34, clear of the flag that switches depth writes off.
    EXPECT_EQ(env.GetForceDrawObjShaderUserProfile(), 0xA5u);
    EXPECT_EQ(env._getForceDrawObjShaderUserProfileFlag(), QNF_DRAWOBJ(0xA5) << 34);
    EXPECT_EQ(env._getForceDrawObjShaderUserProfileFlag() & QNF_DRAWOBJ_NO_DEPTH_WRITE, 0u);
}

// A user uniform past the count and a sampler stage past the six are
// refused; the draw switches keep only their own bits.
TEST_F(RenderCoreTest, NumbersPastTheirRangesAndForeignDrawBitsAreRefused)
{
    DvEnv env(2);
    const PxSint32 n = env.GetUserUniformNum();
    ASSERT_GT(n, 0);
    env.SetUserUniform(n - 1, 1.0f, 2.0f, 3.0f, 4.0f, DV_USERUNIFORMTYPE_CAMERAPOINT);
    // One number just past the end and one below the start. A write through either would most
    // likely show in the last or the first record, which are checked next.
    for (PxSint32 bad : {n, -1}) env.SetUserUniform(bad, 9.0f, 9.0f, 9.0f, 9.0f, DV_USERUNIFORMTYPE_CAMERAVECTOR);
    const DvUserUniform* u = env._getUseruniform();
    EXPECT_EQ(u[n - 1].type, DV_USERUNIFORMTYPE_CAMERAPOINT);
    EXPECT_EQ(u[n - 1].uniform[3], 4.0f);
    EXPECT_EQ(u[0].type, DV_USERUNIFORMTYPE_IMMEDIATE);
    EXPECT_EQ(u[0].uniform[0], 0.0f);

    PxCaptureOutput out;
    EXPECT_FALSE(env.SetStageTextureSurface(6, nullptr));
    EXPECT_FALSE(env.SetStageTextureUnit(-1, nullptr));
    // A valid stage accepts a null surface, so the two refusals above are due to the stage numbers
    // alone.
    EXPECT_TRUE(env.SetStageTextureSurface(DV_USER_SAMPLER_CUBE_2, nullptr));
    // The release configuration prints no reports.
    EXPECT_EQ(out.Text(), PX_DEBUG ? "Drovane error : Bad multi texture stage number.\n"
                                     "Drovane error : Bad multi texture stage number.\n"
                                   : "");

    // The setter gets all ones, so the value read back is exactly the field the switch may occupy:
    // here the top six bits, and bits 5 and 6 for face culling below.
    env.SetHideUserSampleredObject(~QNF_DRAWOBJ(0));
    EXPECT_EQ(env.GetHideUserSampleredObject(), QNF_DRAWOBJ(0xFC00000000000000ull));
    env.SetForceDrawObjFaceCulling(~QNF_DRAWOBJ(0));
    EXPECT_EQ(env.GetForceDrawObjFaceCulling(), QNF_DRAWOBJ(0x60));
    const PxUint32 old = DvEnvSetDebugDrawTypeMask(0);
    // The setter returns the value it replaces: first the 0 just set, then 5, which is what was
    // kept of 0x1D. The last call puts the program's own mask back.
    EXPECT_EQ(DvEnvSetDebugDrawTypeMask(0x1D), 0u);
    EXPECT_EQ(DvEnvSetDebugDrawTypeMask(old), 5u);
}

// ---- sort manager ---------------------------------------------------------------------

TEST(DvQmkSortKeyTest, DepthCodes)
{
    // Bit 39 marks depths in front. Up to 1 they are scaled by 4095, so 0.5 gives 2047.5, cut to
    // 2047. For 2 the reciprocal scaled by 2^27 is 2^26, and it is taken from 2^27 - 1 so that
    // farther gives a larger code.
    struct Case { PxFloat32 z; PxUint64 code; } cases[] = {
        {1.0f, (1ull << 39) | 4095},
        {0.5f, (1ull << 39) | 2047},
        {-1.0f, 1ull << 27},
        {0.0f, 4095ull << 27},
        {2.0f, (1ull << 39) | (((1ull << 27) - 1 - (1ull << 26)) << 12)},
    };
    for (const Case& c : cases) EXPECT_EQ(_dvQmkConvertSortKey(c.z), c.code) << "z " << c.z;
    // Behind sorts before the plane, which sorts before in front; farther is larger.
    EXPECT_LT(_dvQmkConvertSortKey(-3.0f), _dvQmkConvertSortKey(0.5f));
    // Here the two formulas meet: a depth below 1 must still sort before one above 1.
    EXPECT_LT(_dvQmkConvertSortKey(0.5f), _dvQmkConvertSortKey(2.0f));
    EXPECT_LT(_dvQmkConvertSortKey(5.0f), _dvQmkConvertSortKey(20.0f));
}

TEST_F(RenderCoreTest, SortOrdersByGroupThenDepthBothWays)
{
    DvQmkSortManager m(16);
    ASSERT_TRUE(m.Ok());
    DepthSpangle far20(20.0f, 0, 1), near5(5.0f, 0, 2), early(50.0f, 0, 3), behind(-3.0f, 0, 4), close(0.5f, 0, 5);
    ASSERT_TRUE(m.AttachSpangle(&far20, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&near5, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&early, 7, 2, 126));   // a lower group draws first whatever its depth
    ASSERT_TRUE(m.AttachSpangle(&behind, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&close, 7, 2, 127));
    QmkCamera camera;
    m.Sort(&camera);
    // Group 126 comes first in both lists although its drawable lies at depth 50. Within group 127
    // list 1 runs -3, 0.5, 5, 20, and list 0 runs the other way.
    EXPECT_EQ(Order(m, 1), (std::vector<int>{3, 4, 5, 2, 1}));
    EXPECT_EQ(Order(m, 0), (std::vector<int>{3, 1, 2, 5, 4}));
}

TEST_F(RenderCoreTest, EqualKeysKeepTheOrderTheQuicksortsPassesGiveThem)
{
    // Pictures of overlapping drawables of one key depend on it: the passes
    // over a range of one key move each middle element to the front.
    struct Case {
        // Depths in the order of attachment. A drawable's id is its index here, so the expected
        // lists can be read against this one.
        std::vector<PxFloat32> z;
        std::vector<int>       nearToFar, farToNear;
    };
    // In the second case the two drawables at depth 1 are 2 and 9, and the one at depth 9 is 5, so
    // they take the ends of each list. The other nine share a key, and their order comes from the
    // passes alone. Neither list is the other one reversed.
    const Case cases[] = {
        {{5, 5, 5, 5, 5, 5}, {2, 3, 1, 4, 0, 5}, {1, 4, 3, 0, 2, 5}},
        {{5, 5, 1, 5, 5, 9, 5, 5, 5, 1, 5, 5}, {9, 2, 0, 6, 7, 4, 8, 3, 1, 11, 10, 5}, {5, 4, 8, 3, 6, 1, 7, 0, 10, 11, 9, 2}},
    };
    for (const Case& c : cases) {
        DvQmkSortManager m(16);
        ASSERT_TRUE(m.Ok());
        std::vector<std::unique_ptr<DepthSpangle>> s;
        for (size_t i = 0; i < c.z.size(); ++i) {
            // The manager holds plain pointers to the drawables. Allocating each one separately
            // keeps its address when the vector grows.
            s.push_back(std::make_unique<DepthSpangle>(c.z[i], 0, int(i)));
            ASSERT_TRUE(m.AttachSpangle(s.back().get(), 7, 2, 127));
        }
        QmkCamera camera;
        m.Sort(&camera);
        EXPECT_EQ(Order(m, 1), c.nearToFar);
        EXPECT_EQ(Order(m, 0), c.farToNear);
    }
}

TEST_F(RenderCoreTest, OnlyARenderThatWasSortedDraws)
{
    DvQmkSortManager m(16);
    ASSERT_TRUE(m.Ok());
    std::vector<int> log;
    LoggedSpangle a(5.0f, 1, log), b(20.0f, 2, log), c(7.0f, 3, log), d(9.0f, 4, log);
    QmkCamera camera;
    ASSERT_TRUE(m.AttachSpangle(&a, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&b, 7, 2, 127));
    m.Sort(&camera);
    m.DrawOpaque(0.0f, 1);
    m.DrawTranslucent(0.0f, 0);
    // The opaque pass runs from near to far and gives 11 and 21; the translucent pass runs from
    // far to near and gives 22 and 12.
    EXPECT_EQ(log, (std::vector<int>{11, 21, 22, 12}));
    m.Release();
    // Later renders put other drawables into the blocks the earlier order
    // points at; unsorted, they draw nothing.
    for (bool sortWithoutCamera : {true, false}) {
        // One round sorts without a camera and the other does not sort at all. Both must count as
        // unsorted.
        log.clear();
        ASSERT_TRUE(m.AttachSpangle(&c, 7, 2, 127));
        ASSERT_TRUE(m.AttachSpangle(&d, 7, 2, 127));
        if (sortWithoutCamera) m.Sort(nullptr);
        m.DrawOpaque(0.0f, 1);
        m.DrawTranslucent(0.0f, 0);
        EXPECT_TRUE(log.empty()) << sortWithoutCamera;
        // The earlier order must not be readable either, since its blocks now belong to c and d.
        EXPECT_EQ(m.GetSorted(1, 0), nullptr) << sortWithoutCamera;
        m.Release();
    }
}

// Which phase calls a drawable, by its draw action, its translucency and its
// blend-override flag; the opaque pass runs first.
TEST_F(RenderCoreTest, DrawActionsChooseThePhasesADrawableIsCalledIn)
{
    const struct {
        QmkDrawActionType action;
        bool translucent, override_;
        // Action 1 is called once, in the phase its translucency picks. Action 2 is called in both
        // phases, action 8 only in the translucent one and action 4 only in the opaque one, and 16
        // in neither.
        std::vector<int> calls;   // phases, opaque pass then translucent pass
    } cases[] = {
        {2, false, false, {1, 2}}, {0, true, false, {1, 2}},
        {1, false, false, {1}},    {1, true, false, {2}},
        {2, false, true, {1, 2}},  {2, true, true, {1, 2}},   // both in one pass: the opaque one, the translucent one
        {8, false, false, {2}},    {4, false, false, {1}},    {16, false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> log;
        LoggedSpangle s(5.0f, 0, log);
        // This replaces the action that the LoggedSpangle constructor set. The id is 0, so the log
        // holds the bare phase numbers.
        s.SetDrawActionType(c.action);
        s.SetTranslucentFlag(c.translucent ? 1 : 0);
        s.SetSpangleBaseFlag(c.override_ ? 1 : 0, QMK_SPANGLE_FLAG_BLEND_OVERRIDE);
        DvQmkSortManager m(4);
        ASSERT_TRUE(m.AttachSpangle(&s, 7, 2, 127));
        QmkCamera camera;
        m.Sort(&camera);
        m.DrawOpaque(0.0f, 1);
        // The size after the first pass tells in which pass a call was made, which the phase
        // numbers alone cannot show for the override.
        const size_t opaque = log.size();
        m.DrawTranslucent(0.0f, 0);
        EXPECT_EQ(log, c.calls) << "action " << c.action << " translucent " << c.translucent;
        if (c.override_) {
            // With the override both phases are called in a single pass: all two calls lie in the
            // opaque pass when the drawable is not translucent, and none of them when it is.
            EXPECT_EQ(opaque, c.translucent ? 0u : 2u) << "action " << c.action;
        }
        m.Release();
    }
}

// The render system binds textures behind the runtime's primitive cache: the
// first scene-runtime drawable of a run has the cache resent at its next batch.
TEST_F(RenderCoreTest, ADrawableOfTheRuntimeHasThePrimitiveTextureCacheResent)
{
    // Clear the resend mark: a Begin with a texture set up takes it.
    class Texture : public QmkEssenceBase {
        QmUint32 GetMatchingId() override { return 0; }
        QmUint32 AttachChunkData(QmChunk*) override { return 0; }
    } essence;
    QmkPrimitiveSetUpTexture(&essence, 0, -1, -1);
    QmkPopCurrentTexParameter();
    QmkPrimitiveSetType(QMK_PRIM_NONE);
    QmkPrimitiveBegin(0);
    QmkPrimitiveEnd();
    // The test needs the mark to be clear here, otherwise the 1 at the end could be a leftover
    // from earlier drawing.
    ASSERT_EQ(QmkPrimitiveGetState().objectiveDraw, 0u);

    std::vector<int> log;
    LoggedSpangle s(5.0f, 0, log);
    DvQmkSortManager m(4);
    // The flag is read while attaching, so it is raised only around this one call and marks just
    // this drawable as one of the runtime's.
    _dvQmkSetSortManagerCurrentQmkFlag(true);
    ASSERT_TRUE(m.AttachSpangle(&s, 7, 2, 127));
    _dvQmkSetSortManagerCurrentQmkFlag(false);
    QmkCamera camera;
    m.Sort(&camera);
    m.DrawOpaque(0.0f, 1);
    EXPECT_EQ(log, std::vector<int>{1});
    // Drawing the marked drawable has set the resend mark, which the next batch with a texture
    // would take.
    EXPECT_EQ(QmkPrimitiveGetState().objectiveDraw, 1u);
    m.Release();
    QmkPrimitiveCleanup();
}

// Static drawables join every sorted render behind the per-render ones, as
// far as the capacity allows, until the static list is cleared.
TEST_F(RenderCoreTest, StaticDrawablesJoinEachRenderWhileThereIsRoom)
{
    // Room for three drawables in one render, per-render and static ones together.
    DvQmkSortManager m(3);
    ASSERT_TRUE(m.Ok());
    std::vector<int> log;
    LoggedSpangle a(5.0f, 1, log), b(20.0f, 2, log), s(1.5f, 3, log), t(9.0f, 4, log);
    ASSERT_TRUE(m.AttachStaticSpangle(&s));
    ASSERT_TRUE(m.AttachStaticSpangle(&t, 7, 2, 127));
    QmkCamera camera;
    // A whole render in the order the manager needs: sort, draw both phases, release. The release
    // drops the drawables of this render but not the static ones.
    const auto render = [&]() {
        log.clear();
        m.Sort(&camera);
        m.DrawOpaque(0.0f, 1);
        m.DrawTranslucent(0.0f, 0);
        m.Release();
        return log;
    };
    EXPECT_EQ(render(), (std::vector<int>{31, 41, 42, 32})) << "the static ones alone";
    ASSERT_TRUE(m.AttachSpangle(&a));
    ASSERT_TRUE(m.AttachSpangle(&b));
    // a and b take two of the three places, which leaves one for a static drawable. It goes to s,
    // attached first; t is left out of this render.
    EXPECT_EQ(render(), (std::vector<int>{31, 11, 21, 22, 12, 32})) << "one static one fits beside two";
    EXPECT_EQ(render(), (std::vector<int>{31, 41, 42, 32})) << "kept for the next render";
    // Only the clearing ends the static list; the three releases before it left it alone.
    m.ClearStaticSpangle();
    EXPECT_TRUE(render().empty());
}

// A phase draws each block once; clearing its processed bit draws it again.
TEST_F(RenderCoreTest, ClearingTheProcessedFlagDrawsAPhaseAgain)
{
    DvQmkSortManager m(4);
    std::vector<int> log;
    LoggedSpangle a(5.0f, 1, log), b(7.0f, 2, log);
    ASSERT_TRUE(m.AttachSpangle(&a));
    ASSERT_TRUE(m.AttachSpangle(&b));
    QmkCamera camera;
    m.Sort(&camera);
    m.DrawOpaque(0.0f, 1);
    // The second call adds nothing, because the first one marked each block as processed in the
    // opaque phase.
    m.DrawOpaque(0.0f, 1);
    m.DrawTranslucent(0.0f, 0);
    EXPECT_EQ(log, (std::vector<int>{11, 21, 22, 12}));
    log.clear();
    // The argument is a set of phase bits: 2 for the translucent phase, so the opaque call after
    // it still draws nothing, and 3 for both.
    m.ClearProcessedFlag(2);
    m.DrawOpaque(0.0f, 1);
    m.DrawTranslucent(0.0f, 0);
    EXPECT_EQ(log, (std::vector<int>{22, 12})) << "only the translucent phase's bit was cleared";
    log.clear();
    m.ClearProcessedFlag(3);
    m.DrawOpaque(0.0f, 1);
    EXPECT_EQ(log, (std::vector<int>{11, 21}));
    // Both distances read -1 here, also the translucent one, although its phase has not run since
    // its bits were cleared.
    EXPECT_EQ(m.GetNextOpaqueDistance(0), -1.0f);
    EXPECT_EQ(m.GetNextTranslucentDistance(0), -1.0f);
    m.Release();
}

TEST_F(RenderCoreTest, AttachmentsPastTheCapacityAreRefused)
{
    DvQmkSortManager m(4096);
    ASSERT_TRUE(m.Ok());
    std::vector<std::unique_ptr<DepthSpangle>> s;
    // One drawable more than the manager can hold, for the attachment that must fail.
    for (int i = 0; i < 4097; ++i) s.push_back(std::make_unique<DepthSpangle>(1.0f, 0, i));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(m.AttachSpangle(s[i].get()), 1u) << i;
    // Attaching returns 1 or 0, and a full manager answers 0 just as it does for a null drawable.
    // The caller has to check it, as nothing else tells that the drawable will be missing.
    EXPECT_EQ(m.AttachSpangle(s[4096].get()), 0u);
    EXPECT_EQ(m.AttachSpangle(nullptr), 0u);
    m.Release();
    // After the release there is room again, and the drawable refused before is accepted.
    EXPECT_EQ(m.AttachSpangle(s[4096].get()), 1u);
}

TEST_F(RenderCoreTest, ServersGetTheRenderSystemsSortManagerOnceRegistered)
{
    // The render system's start-up registered the maker.
    QmkSpangleServer server(64);
    ASSERT_NE(server.GetSortManager(), nullptr);
    // The size given to the server is passed on as the capacity of its sort manager.
    EXPECT_EQ(server.GetSortManager()->GetMaxNum(), 64);
    EXPECT_NE(dynamic_cast<DvQmkSortManager*>(server.GetSortManager()), nullptr);
}

TEST_F(RenderCoreTest, AnEntryIgnoringTheCameraKeepsItsLocalMatrix)
{
    DvEnv env(2);
    // Ignoring the camera wins over the camera-facing bit set with it: the draw matrix is the
    // plain local one, neither multiplied by the view nor turned.
    env.SetControl(~0u, DV_ATTR_CONTROL_IGNORE_CAMERA | DV_ATTR_CONTROL_FACE_CAMERA_X);
    PxMatrix local;
    ZtUnitMatrix(&local);
    local.m[12] = 3.0f;
    env.SetCurrentMatrix(&local);
    DvQmkEnvEntry* e = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(e);
    PxMatrix view;
    ZtUnitMatrix(&view);
    view.m[14] = -10.0f;
    e->_setDrawMatrix(&view);
    ExpectMatrixEq(*e->_getDrawMatrix(), local);

    env.SetControl(0, 0);
    DvQmkEnvEntry* f = env._getDvQmkEntryPrimitive();
    f->_setDrawMatrix(&view);
    // With the control bits cleared the draw matrix is the view times the local matrix, so z is
    // -10 + 0. The distance is that z negated, and a null camera will do because the draw matrix
    // already includes the view.
    EXPECT_EQ(f->_getDrawMatrix()->m[14], -10.0f);
    EXPECT_EQ(f->GetZDistanceToCamera(nullptr), 10.0f);
}

// The control bits choose the draw matrix: the camera-facing turns alone, in
// X, Y, Z order; otherwise the local translation or rotation kept over view x L.
TEST_F(RenderCoreTest, AnEntrysControlBitsShapeItsDrawMatrix)
{
    PxMatrix local;
    ZtUnitMatrix(&local);
    local.m[0] = 0.0f, local.m[1] = 1.0f, local.m[4] = -1.0f, local.m[5] = 0.0f;   // a quarter turn about z
    local.m[12] = 3.0f, local.m[13] = 4.0f, local.m[14] = 5.0f;
    PxMatrix view;
    ZtUnitMatrix(&view);
    view.m[5] = 0.0f, view.m[6] = 1.0f, view.m[9] = -1.0f, view.m[10] = 0.0f;       // a quarter turn about x
    view.m[12] = 10.0f, view.m[14] = -20.0f;
    PxMatrix product;
    // The view stands on the left, so the local transform applies first. The expected matrices are
    // built from this product, except the one that keeps both local parts.
    ZtMulMatrix(&product, &view, &local);
    // Applies the turns in the order listed, each one working in place on the result of the last.
    // The order matters, because turns about different axes do not commute.
    const auto faced = [&](std::initializer_list<void (*)(PxMatrix*, const PxMatrix*)> turns) {
        PxMatrix m = product;
        for (auto turn : turns) turn(&m, &m);
        return m;
    };
    // Each starts from the product and gets one part back from the local matrix: its translation
    // for bit 0x100, its rotation for bit 0x200.
    PxMatrix keptTranslation = product, keptRotation = product;
    ZtCopyMatrixTranslation(&keptTranslation, &local);
    ZtCopyMatrixRotation(&keptRotation, &local);
    // With both parts kept nothing of the view is left, so the expected matrix is the local one
    // with its fourth row cleared in the first three columns.
    PxMatrix keptBoth = local;
    keptBoth.m[3] = keptBoth.m[7] = keptBoth.m[11] = 0.0f;
    const struct {
        PxUint32 bits;
        PxMatrix draw;
    } cases[] = {
        {0, product},
        {0x1000, faced({DvMatrixFixCameraAxisX})},
        {0x2000, faced({DvMatrixFixCameraAxisY})},
        {0x4000, faced({DvMatrixFixCameraAxisZ})},
        {0x5000, faced({DvMatrixFixCameraAxisX, DvMatrixFixCameraAxisZ})},
        {0x100, keptTranslation},
        {0x200, keptRotation},
        {0x300, keptBoth},
        {0x1100, keptTranslation},   // a facing bit beside another: no turn
        {0x400, product},
        {0x80FF, product},           // bits outside 0x7F00 take no part
    };
    for (const auto& c : cases) {
        // The bits are added to the failure message, which otherwise would not tell which case
        // failed.
        SCOPED_TRACE(c.bits);
        DvEnv env(2);
        env.SetControl(0, c.bits);
        env.SetCurrentMatrix(&local);
        DvQmkEnvEntry* e = env._getDvQmkEntryPrimitive();
        ASSERT_TRUE(e);
        e->_setDrawMatrix(&view);
        ExpectMatrixEq(*e->_getDrawMatrix(), c.draw);
    }
}

// ---- light packs -----------------------------------------------------------------------

TEST_F(RenderCoreTest, LightPackSlotsGoToTheLightsInIdOrder)
{
    DvLight point, ambient, spot;
    const PxVector p(0, 0, 0, 1);
    const DvColorReal white(1, 1, 1, 1);
    point.SetLightPoint(&p, &white, 1.0f, 2.0f);
    ambient.SetLightAmbient(&white);
    spot.SetLightTargetSpot(&p, &p, &white, 10.0f, 50.0f, 1000, 2000);
    DvLightPack pack{};
    // A slot number to recognise: the ambient light has no numbered slot, so the update must leave
    // this value as it is.
    pack._dv_slot[1] = ZtLightSlot(9);
    pack._setLight(0, &point);
    pack._setLight(1, &ambient);
    pack._setLight(3, &spot);
    pack._updateLightSlot();
    EXPECT_EQ(pack._dv_slot[0], ZT_LIGHT_SLOT_0);
    EXPECT_EQ(pack._dv_slot[1], ZtLightSlot(9));
    // The spot has id 3 but gets slot 1. Slots are handed out without gaps to the lights that need
    // one, and the ambient light and the empty id 2 are passed over.
    EXPECT_EQ(pack._dv_slot[3], ZT_LIGHT_SLOT_1);
    EXPECT_EQ(ZtlGetLightType(spot._getHandle()), ZT_LIGHT_TYPE_TARGET_SPOT);

    const DvLightPack before = pack;
    {
        PxCaptureOutput out;
        pack._setLight(8, &point);   // refused and reported: nothing of the pack changes
        pack._setLight(-1, &point);
#if PX_DEBUG
        EXPECT_EQ(out.Text(), "Drovane error : Bad light ID.\nDrovane error : Bad light ID.\n");
#else
        EXPECT_EQ(out.Text(), "");   // the release configuration prints nothing
#endif
    }
    // The whole pack is compared as bytes, so a write just before or after the light array within
    // the pack would show as well.
    EXPECT_EQ(std::memcmp(&before, &pack, sizeof pack), 0);
    // Null is a valid argument for an id in range and empties the place.
    pack._setLight(2, nullptr);
    EXPECT_EQ(pack._dv_light[2], nullptr);

    // Mask 1023 with switch 0b101: the ambient light and light 0 only.
    pack._setLightAmbient(&ambient);
    // Bit 0 is the ambient light and light n has bit n + 2. So 0b101 switches on the ambient light
    // and light 0, while the spot with id 3 would need bit 5. The mask 1023 covers all ten bits
    // and takes nothing away.
    pack._dv_light_switch = 0b101;
    pack._setup(nullptr, 1023);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_AMBIENT), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_0), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_1), 0);
}

TEST_F(RenderCoreTest, LightsTakeTheViewOfTheCameraAndTheIdentityWithoutOne)
{
    DvEnv env(2);
    DvCamera camera;
    PxMatrix view;
    ZtUnitMatrix(&view);
    view.m[14] = -100.0f;
    env._setViewMatrix(&view);   // as a render with a camera leaves it
    DvLightPack withCamera{}, without{};
    withCamera._dv_light_switch = without._dv_light_switch = 1023;

    env.SetCamera(&camera);
    env._setLight(&withCamera, 1023);
    EXPECT_EQ(qngLightMtx.m[14], -100.0f);

    env.SetCamera(nullptr);
    env._setLight(&without, 1023);
    // The environment still holds the view with -100, but without a camera it must not be used.
    // Indices divisible by 5 are the diagonal of the 4 x 4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(qngLightMtx.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(RenderCoreTest, ANewLightHasItsDefaults)
{
    DvLight l;
    // A reference into the light's own handle, so the checks further down see what each setter has
    // written.
    const ZtLight& r = l._getHandle()->light;
    // The light calls itself parallel while the flag of its record is still 0, so the type is not
    // derived from the record.
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(r.flag, 0u);
    EXPECT_VECTOR_EQ(r.vec, 0, 0, -1);
    // The parameters are the squared near and far ranges, then the near range, with the far range
    // in w: 10 and 20 give 100, 400, 10 and 20.
    EXPECT_VECTOR_EQ(r.param, 100, 400, 10);
    EXPECT_EQ(r.param.w, 20.0f);
    EXPECT_EQ(r.intensity, 1.0f);
    l.SetRange(-5.0f, 30.0f);
    // A negative near range is clamped to 0 before squaring; without that, -5 would be stored as
    // 25.
    EXPECT_VECTOR_EQ(r.param, 0, 900, 0);
}

// Every set-up replaces the whole record: kind, vectors, ranges, colours.
TEST_F(RenderCoreTest, LightSetUpsReplaceTheWholeRecord)
{
    DvLight l;
    const ZtLight& r = l._getHandle()->light;
    const DvColorReal red(1, 0, 0, 1), specular(0.5f, 0.5f, 0.5f, 1);
    const PxVector down(0, -1, 0), at(1, 2, 3), target(4, 5, 6);

    l.SetLightParallel(&down, &red);
    EXPECT_EQ(r.flag, ZtUint32(ZT_LIGHT_KIND_PARALLEL));
    // A parallel light stores its direction negated, and GetVector negates it again. Code that
    // reads the record directly has to allow for that.
    EXPECT_VECTOR_EQ(r.vec, 0, 1, 0);
    EXPECT_EQ(r.vec.w, 1.0f);
    EXPECT_VECTOR_EQ(r.param, 0, 0, 0);
    EXPECT_EQ(r.param.w, 1.0f);
    EXPECT_EQ(r.specolor.r, 0.0f);
    EXPECT_EQ(r.intensity, 1.0f);
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    PxVector v(9, 9, 9, 7);
    l.GetVector(&v);
    EXPECT_VECTOR_EQ(v, 0, -1, 0);
    EXPECT_EQ(v.w, 7.0f);   // the caller's w is not written

    l.SetLightParallelSpecular(&down, &red, &specular);
    // The record has the same kind as the plain parallel light. Only the light's own type and the
    // specular colour tell them apart.
    EXPECT_EQ(r.flag, ZtUint32(ZT_LIGHT_KIND_PARALLEL));
    EXPECT_EQ(r.specolor.r, 0.5f);
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_PARALLEL_SPECULAR);

    l.SetLightTargetSpot(&at, &target, &red, 10.0f, 50.0f, 1000, 3000);
    EXPECT_EQ(r.flag, ZtUint32(ZT_LIGHT_KIND_TARGET_SPOT));
    EXPECT_VECTOR_EQ(r.vec, 1, 2, 3);
    EXPECT_VECTOR_EQ(r.vec2, 4, 5, 6);
    EXPECT_EQ(r.vec2.w, 1.0f);
    // The falloff is kept as a line: -1 / (50 - 10) = -0.025 and 50 / (50 - 10) = 1.25. So 1.25 -
    // 0.025 * d is 1 at distance 10 and 0 at 50.
    EXPECT_FLOAT_EQ(r.param.x, -0.025f);
    EXPECT_FLOAT_EQ(r.param.y, 1.25f);
    EXPECT_EQ(r.param.z, 10.0f);
    EXPECT_EQ(r.param.w, 50.0f);
    EXPECT_EQ(r.ang1, 1000);
    EXPECT_EQ(r.ang2, 3000);

    l.SetLightPseudoPoint(&at, &red, 2.0f, 3.0f);
    EXPECT_EQ(r.flag, ZtUint32(ZT_LIGHT_KIND_PSEUDO_POINT));
    EXPECT_VECTOR_EQ(r.param, 4, 9, 2);
    EXPECT_EQ(r.ang1, 0);   // the spot's angles went with the old record
    EXPECT_VECTOR_EQ(r.vec2, 0, 0, 0);
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_PSEUDO_POINT);

    l.SetLightAmbient(&red);
    // The record of an ambient light has no kind of its own, so the type can only be had from the
    // light object.
    EXPECT_EQ(r.flag, ZtUint32(ZT_LIGHT_KIND_NONE));
    EXPECT_VECTOR_EQ(r.vec, 0, 0, 0);
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_AMBIENT);

    // The RGBA forms clamp each channel to 0..1; the record forms do not.
    l.SetColorRGBA(1.5f, -0.2f, 0.5f, 2.0f);
    EXPECT_EQ(r.diffuse.r, 1.0f);
    EXPECT_EQ(r.diffuse.g, 0.0f);
    EXPECT_EQ(r.diffuse.b, 0.5f);
    EXPECT_EQ(r.diffuse.a, 1.0f);
    const DvColorReal wide(1.5f, -0.2f, 0.5f, 2.0f);
    l.SetColor(&wide);
    EXPECT_EQ(r.diffuse.r, 1.5f);
    EXPECT_EQ(r.diffuse.g, -0.2f);
    l.SetSpecularRGBA(-1.0f, 3.0f, 0.25f, 0.5f);
    EXPECT_EQ(r.specolor.r, 0.0f);
    EXPECT_EQ(r.specolor.g, 1.0f);
    EXPECT_EQ(r.specolor.b, 0.25f);
}

// The handle functions: the kind by type (the flag's upper bits kept), the
// kind read back, one range end changed with the other kept, the macros.
TEST_F(RenderCoreTest, LightHandleFunctionsSetTheKindRangesAndMacroRecords)
{
    ZtLightHandle lh;
    ZtlInitLightHandle(&lh);
    const struct {
        ZtLightType type;
        // The low bits of the flag that stand for the type. Types with kind 0 cannot be told apart
        // afterwards and read back as NONE, and so do the two numbers outside the enumeration.
        ZtUint32 kind;
        ZtLightType back;
    } kinds[] = {
        {ZT_LIGHT_TYPE_NONE, 0x00, ZT_LIGHT_TYPE_NONE},
        {ZT_LIGHT_TYPE_AMBIENT, 0x05, ZT_LIGHT_TYPE_AMBIENT},
        {ZT_LIGHT_TYPE_EMISSION, 0x06, ZT_LIGHT_TYPE_EMISSION},
        {ZT_LIGHT_TYPE_PARALLEL, 0x01, ZT_LIGHT_TYPE_PARALLEL},
        {ZT_LIGHT_TYPE_POINT, 0x02, ZT_LIGHT_TYPE_POINT},
        {ZT_LIGHT_TYPE_SPECULAR, 0x00, ZT_LIGHT_TYPE_NONE},
        {ZT_LIGHT_TYPE_PARALLEL_FIXED, 0x00, ZT_LIGHT_TYPE_NONE},
        {ZT_LIGHT_TYPE_PSEUDO_POINT, 0x12, ZT_LIGHT_TYPE_PSEUDO_POINT},
        {ZT_LIGHT_TYPE_SKY, 0x00, ZT_LIGHT_TYPE_NONE},
        {ZT_LIGHT_TYPE_PARALLEL_SPECULAR, 0x03, ZT_LIGHT_TYPE_PARALLEL_SPECULAR},
        {ZT_LIGHT_TYPE_POINT_SPECULAR, 0x04, ZT_LIGHT_TYPE_POINT_SPECULAR},
        {ZT_LIGHT_TYPE_TARGET_SPOT, 0x07, ZT_LIGHT_TYPE_TARGET_SPOT},
        {ZtLightType(12), 0x00, ZT_LIGHT_TYPE_NONE},
        {ZtLightType(-1), 0x00, ZT_LIGHT_TYPE_NONE},
    };
    for (const auto& k : kinds) {
        // The low seven bits start full and the upper byte holds a pattern. Setting the point type
        // must turn 0xAB7F into 0xAB02, clearing the old kind completely and keeping the rest.
        lh.light.flag = 0xAB00u | 0x7Fu;
        ZtlSetLightType(&lh, k.type);
        EXPECT_EQ(lh.light.flag, 0xAB00u | k.kind) << k.type;
        lh.light.flag = k.kind;
        EXPECT_EQ(ZtlGetLightType(&lh), k.back) << k.type;
    }
    lh.light.flag = 0x102;   // a kind with other bits set is no kind
    EXPECT_EQ(ZtlGetLightType(&lh), ZT_LIGHT_TYPE_NONE);

    ZtlSetLightRange(&lh, 2.0f, 5.0f);
    EXPECT_VECTOR_EQ(lh.light.param, 4, 25, 2);
    // Changing one end updates its square and its plain value together: near 3 gives 9 and 3,
    // while far keeps 25 and 5.
    ZtlSetLightRangeNear(&lh, 3.0f);
    EXPECT_VECTOR_EQ(lh.light.param, 9, 25, 3);
    EXPECT_EQ(ZtlGetLightRangeFar(&lh), 5.0f);
    ZtlSetLightRangeFar(&lh, 10.0f);
    EXPECT_VECTOR_EQ(lh.light.param, 9, 100, 3);
    EXPECT_EQ(ZtlGetLightRangeNear(&lh), 3.0f);

    const ZtVector dir(0.0f, -1.0f, 2.0f, 0.0f);
    ZtlSetLightVector(&lh, &dir);
    EXPECT_VECTOR_EQ(lh.light.vec, 0, 1, -2);
    // The caller passed w as 0, but the record gets 1.
    EXPECT_EQ(lh.light.vec.w, 1.0f);
    ZtVector back(9, 9, 9, 9);
    ZtlGetLightVector(&back, &lh);
    EXPECT_VECTOR_EQ(back, 0, -1, 2);
    // This getter writes w, unlike GetVector of DvLight, which leaves the caller's w alone.
    EXPECT_EQ(back.w, 1.0f);

    const ZtLight par = ZtlSetLightParallelMacro(1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f);
    EXPECT_EQ(par.flag, ZtUint32(ZT_LIGHT_KIND_PARALLEL));
    // The macros follow the setters: directions are negated and positions are not, and ranges are
    // stored squared and plain. The intensity differs, being 0 here but 1 after SetLightParallel.
    EXPECT_VECTOR_EQ(par.vec, -1, -2, -3);
    EXPECT_VECTOR_EQ(par.param, 0, 0, 0);
    EXPECT_EQ(par.param.w, 1.0f);
    EXPECT_EQ(par.diffuse.a, 0.4f);
    EXPECT_EQ(par.specolor.r, 0.5f);
    EXPECT_EQ(par.intensity, 0.0f);
    const ZtLight pt = ZtlSetLightPointMacro(1, 2, 3, 4, 6, 1, 1, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(pt.flag, ZtUint32(ZT_LIGHT_KIND_POINT));
    EXPECT_VECTOR_EQ(pt.vec, 1, 2, 3);
    EXPECT_VECTOR_EQ(pt.param, 16, 36, 4);
    EXPECT_EQ(pt.param.w, 6.0f);
    const ZtLight sky = ZtlSetLightSkyMacro(0, 1, 0, 0.5f, 0.25f, 0.125f);
    // A sky light has no kind in the flag, yet its direction is negated like that of a parallel
    // light. Its alpha is filled in as 1 because the macro takes only three colour values.
    EXPECT_EQ(sky.flag, 0u);
    EXPECT_VECTOR_EQ(sky.vec, 0, -1, 0);
    EXPECT_EQ(sky.diffuse.a, 1.0f);
    EXPECT_EQ(sky.specolor.r, 0.0f);
    EXPECT_EQ(ZtlSetLightAmbientMacro(0.1f, 0.2f, 0.3f, 0.4f).diffuse.b, 0.3f);
    EXPECT_EQ(ZtlSetLightEmmisionMacro(0.1f, 0.2f, 0.3f, 0.4f).specolor.a, 0.0f);
}

// The mask form switches the pack's slots and leaves the records loaded last.
TEST_F(RenderCoreTest, TheLightMaskSwitchesSlotsWithoutReloadingRecords)
{
    DvLight point, spot;
    const PxVector p(1, 2, 3, 1);
    const DvColorReal white(1, 1, 1, 1), red(1, 0, 0, 1);
    point.SetLightPoint(&p, &white, 1.0f, 2.0f);
    spot.SetLightTargetSpot(&p, &p, &white, 10.0f, 50.0f, 1000, 2000);
    DvLightPack pack{};
    // The same light object serves as the ambient light and as light 0, so the one change below
    // would reach both slots if the records were loaded again.
    pack._setLightAmbient(&point);
    pack._setLight(0, &point);
    pack._setLight(1, &spot);
    pack._updateLightSlot();
    pack._dv_light_switch = 0b1101;   // ambient, lights 0 and 1
    // This call loads the records into the context as well as setting the switches, which the mask
    // form below relies on.
    pack._setup(nullptr, 1023);
    const ZtLightParam* ctx = ZtGetLightParam();
    EXPECT_EQ(ctx->light[ZT_LIGHT_SLOT_0].flag, ZtUint32(ZT_LIGHT_KIND_POINT));
    EXPECT_EQ(ctx->light[ZT_LIGHT_SLOT_1].flag, ZtUint32(ZT_LIGHT_KIND_TARGET_SPOT));
    // The light is changed only after loading. The context must go on holding a point light and a
    // white ambient colour, with green still 1.
    point.SetLightTargetSpot(&p, &p, &red, 1.0f, 2.0f, 0, 0);
    pack._setupLightMask(0b0101);   // ambient and light 0 stay on, light 1 goes off
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_AMBIENT), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_0), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_1), 0);
    EXPECT_EQ(ctx->light[ZT_LIGHT_SLOT_0].flag, ZtUint32(ZT_LIGHT_KIND_POINT)) << "not reloaded";
    EXPECT_EQ(ctx->light[ZT_LIGHT_SLOT_AMBIENT].diffuse.g, 1.0f) << "not reloaded";
    // Opening the light library again must leave each slot switched off, including those this test
    // turned on.
    EXPECT_TRUE(_dvLightSystemOpenLibrary());
    for (ZtSint32 slot = ZT_LIGHT_SLOT_AMBIENT; slot < ZT_LIGHT_SLOT_MAX; ++slot)
        EXPECT_EQ(ZtGetLightSwitch(ZtLightSlot(slot)), 0) << slot;
}

// ---- render context ----------------------------------------------------------------------

TEST(ZtContextTest, FogParameters)
{
    ZtInitContext();
    // In the first row the slope is (1 - 0.2) / (110 - 10) = 0.008, and 0.2 / 0.008 = 25, so the
    // range widens from 10 and 110 to -15 and 135. In the second row far lies before near, and the
    // density is 1 with the range as given.
    struct Case { PxFloat32 n, f, mn, mx, start, end, density; } cases[] = {
        {-10, 110, 0.2f, 1, -15, 135, 0.008f},
        {100, 50, 0, 1, 100, 50, 1},
        {0, 1000, 0, 0.5f, 0, 1000, 0.0005f},
    };
    for (const Case& c : cases) {
        ZtSetFogParam(c.n, c.f, c.mn, c.mx);
        const ZtSystemParam* p = ZtGetSystemParam();
        EXPECT_NEAR(p->fog_fnear, c.start, 1e-3) << c.n << " " << c.f;
        EXPECT_NEAR(p->fog_ffar, c.end, 1e-3);
        EXPECT_NEAR(p->fog_density, c.density, 1e-7);
    }
}

// A flat range (min == max) or a non-finite argument has no slope: the fog
// falls back to the plain near/far range instead of 0/0 or inf.
TEST(ZtContextTest, FogParametersWithoutASlopeStayFinite)
{
    ZtInitContext();
    const PxFloat32 nan = std::numeric_limits<PxFloat32>::quiet_NaN();
    const PxFloat32 inf = std::numeric_limits<PxFloat32>::infinity();
    // Each row fails in its own way: equal limits, a NaN, an infinity, and in the last one a
    // difference of 6e38, which overflows a float although both limits are finite.
    struct Case { PxFloat32 n, f, mn, mx; } cases[] = {
        {-1, -65536, 0, 0},   // the attribute block's defaults
        {0, 100, 0.5f, 0.5f},
        {0, 100, nan, 1},
        {0, 100, 0, inf},
        {0, 3e38f, -3e38f, 3e38f},
    };
    for (const Case& c : cases) {
        ZtSetFogParam(c.n, c.f, c.mn, c.mx);
        const ZtSystemParam* p = ZtGetSystemParam();
        // The fallback still takes the absolute values, so distances given as negative z come out
        // positive.
        EXPECT_EQ(p->fog_fnear, std::fabs(c.n)) << c.n << " " << c.f << " " << c.mn << " " << c.mx;
        EXPECT_EQ(p->fog_ffar, std::fabs(c.f)) << c.mn << " " << c.mx;
        EXPECT_EQ(p->fog_density, 1.0f) << c.mn << " " << c.mx;
    }
}

TEST(ZtContextTest, SettersInvalidateOnlyOnAChange)
{
    ZtInitContext();
    // Marks the system part as up to date, so a later invalid state can only come from the setters
    // called here.
    ZtValidateContext(ZT_CONTEXT_TYPE_SYSTEM);
    ZtSetFogDisable();   // already off
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    // The scroll of a fresh context is already zero, so the call changes nothing and must not cost
    // an update.
    ZtSetTextureLayerScroll(3, 0.0f, 0.0f);
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    // A real change must invalidate the part, and the value keeps its low eight bits: 0x1FF
    // becomes 0xFF.
    ZtSetShaderUserProfile(0x1FF);
    EXPECT_FALSE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    EXPECT_EQ(ZtGetSystemParam()->shader_user_profile, 0xFFu);
}

// ---- cameras and screens --------------------------------------------------------------------

TEST_F(RenderCoreTest, ACameraStartsWithItsDefaults)
{
    DvCamera c;
    ASSERT_TRUE(c.CheckReady());
    EXPECT_EQ(c.GetQNFovy(), 8191);
    // The aspect is compared exactly: the literal is 4/3 as a float.
    EXPECT_EQ(c.GetQNAspect(), 1.3333334f);
    EXPECT_EQ(c.GetQNZNear(), 1.0f);
    EXPECT_EQ(c.GetQNZFar(), 10000.0f);
    EXPECT_VECTOR_EQ(*c.GetPosition(), 0, 0, 0);
    EXPECT_VECTOR_EQ(*c.GetTarget(), 0, 0, 1);
    // The up vector is compared with a tolerance, unlike the position and target, which must match
    // exactly.
    EXPECT_VECTOR_NEAR(*c.GetUpVector(), 0, 1, 0, 1e-6);
    EXPECT_EQ(c.GetRoll(), 0);
}

TEST_F(RenderCoreTest, ProjectionAcceptsTheNearPlaneAndRejectsPointsBehindTheEye)
{
    DvCamera c;
    DvScreen s;
    s.SetRect(0, 0, 640, 480);
    // The centre is given by hand because setting the rectangle does not move it.
    s.SetCenter(320, 240);
    // A point exactly at the near distance is in range.
    const PxVector atNear(0, 0, 1, 1);
    PxFloat32 x = -1, y = -1;
    EXPECT_TRUE(c.CalculateProjection(nullptr, &atNear, &x, &y, &s));
    // The point lies on the camera's axis, so it lands on the centre of the screen whatever the
    // field of view is.
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    const PxVector behind(0, 0, -5, 1);
    // Values to recognise: a failed projection must leave the caller's coordinates as they were.
    x = y = -7;
    EXPECT_FALSE(c.CalculateProjection(nullptr, &behind, &x, &y, &s));
    EXPECT_EQ(x, -7.0f);
    EXPECT_EQ(y, -7.0f);
    // The default far plane is at 10000, so this point lies behind it.
    const PxVector tooFar(0, 0, 20000, 1);
    EXPECT_FALSE(c.CheckInnerProjection(nullptr, &tooFar, &s));
    // No screen given and no current environment: false.
    EXPECT_FALSE(c.CheckInnerProjection(nullptr, &atNear, nullptr));
}

TEST_F(RenderCoreTest, RollIsKeptWhenTheCameraIsCopied)
{
    DvCamera a;
    a.SetRoll(16384);
    EXPECT_EQ(a.GetRoll(), 16384);
    // 16384 is a quarter turn, which carries the up vector from the y axis to the x axis.
    EXPECT_VECTOR_NEAR(*a.GetUpVector(), 1, 0, 0, 1e-5);
    // The copy must take over the roll as well as the up vector it leads to, so later roll changes
    // on the copy start from the right angle.
    DvCamera b(&a);
    EXPECT_EQ(b.GetRoll(), 16384);
    EXPECT_VECTOR_NEAR(*b.GetUpVector(), 1, 0, 0, 1e-5);
    a.AddRoll(16384);
    // Two quarter turns add up to 32768, which must come back positive; a signed 16-bit angle
    // would turn it into -32768.
    EXPECT_EQ(a.GetRoll(), 32768);
}

TEST_F(RenderCoreTest, ScreenRectangles)
{
    DvScreen s;
    PxFloat32 sx, sy, ex, ey, cx, cy;
    s.GetRect(&sx, &sy, &ex, &ey);
    s.GetCenter(&cx, &cy);
    EXPECT_EQ(ex, 640.0f);
    EXPECT_EQ(ey, 480.0f);
    EXPECT_EQ(cx, 320.0f);
    EXPECT_EQ(cy, 240.0f);
    s.SetRect(10, 20, 110, 220);
    EXPECT_EQ(s.GetWidth(), 100.0f);
    EXPECT_EQ(s.GetHeight(), 200.0f);
    s.GetCenter(&cx, &cy);
    // The centre stays at 320 although the middle of the new rectangle is at x = 60.
    EXPECT_EQ(cx, 320.0f);
    // Each argument is added to its own edge: the left one moves from 10 to 11 and the bottom one
    // from 220 to 219.
    s.AddRect(1, 1, -1, -1);
    s.GetRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 11.0f);
    EXPECT_EQ(ey, 219.0f);
    s.GetDispRect(&sx, &sy, &ex, &ey);
    // The display rectangle took the values given to SetRect but not the later change by AddRect,
    // so the two can differ.
    EXPECT_EQ(sx, 10.0f);
    EXPECT_EQ(ey, 220.0f);
}

// A copy takes both rectangles, the centre, the size and the orthographic
// rate; a null source changes nothing. A new screen's display rectangle is
// the display and its rate 1.
TEST_F(RenderCoreTest, ScreenCopiesEveryFieldAndANullSourceChangesNothing)
{
    DvScreen dst;
    PxFloat32 v[4], rx, ry;
    dst.GetDispRect(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ((std::array{v[0], v[1], v[2], v[3]}), (std::array{0.0f, 0.0f, 640.0f, 480.0f}));
    dst.GetOrthoRate(&rx, &ry);
    EXPECT_EQ(rx, 1.0f);
    EXPECT_EQ(ry, 1.0f);
    EXPECT_EQ(dst.GetTag(), PX_TAG('D', 'S', 'C', 'R'));
    EXPECT_NE(dst.CheckReady(), 0u);
    DvScreen src;
    src.SetRect(4, 8, 104, 58);
    // The edges become 4 + 1, 8 + 2, 104 - 3 and 58 - 4, which is 5, 10, 101, 54 and a size of 96
    // by 44.
    src.AddRect(1, 2, -3, -4);
    // Set after the rectangle, because SetRect would overwrite the display rectangle.
    src.SetDispRect(2.5f, 3.5f, 300, 200);
    src.SetCenter(40, 30);
    src.SetOrthoRate(0.5f, 2.0f);
    // Collects both rectangles, the centre, the size and the rate as fourteen floats, so two
    // screens can be compared in one step.
    const auto fields = [](const DvScreen& s) {
        std::array<PxFloat32, 14> f{};
        s.GetRect(&f[0], &f[1], &f[2], &f[3]);
        s.GetDispRect(&f[4], &f[5], &f[6], &f[7]);
        s.GetCenter(&f[8], &f[9]);
        s.GetSize(&f[10], &f[11]);
        s.GetOrthoRate(&f[12], &f[13]);
        return f;
    };
    const auto before = fields(dst);
    dst.CopyScreen(nullptr);
    // A copy from null must leave the default values in place instead of reading through the
    // pointer.
    EXPECT_EQ(fields(dst), before);
    dst.CopyScreen(&src);
    EXPECT_EQ(fields(dst), fields(src));
    // Checking against literals as well shows that the source really held the changed values and
    // that the two screens do not merely agree on defaults.
    EXPECT_EQ(fields(dst), (std::array<PxFloat32, 14>{5, 10, 101, 54, 2.5f, 3.5f, 300, 200, 40, 30, 96, 44, 0.5f, 2.0f}));
}
