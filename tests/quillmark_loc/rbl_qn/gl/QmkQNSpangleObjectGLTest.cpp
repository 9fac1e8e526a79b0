// The model resource and the model renderable against a real context: what
// each resource kind does to the renderable, the previous motion, UV layers,
// the hidden-sampler mask, texture-surface swapping, instanced drawing and
// the after-draw callback.
#include "../../../fuzz/FuzzExact.h"
#include "../../../quillmark/kernel/QmkRuntimeFixture.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnTexture.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkQNSpangleObject.h"
#include "QmkShaderSetting.h"
#include "QmkTestChunk.h"
#include "qnBinFileWriter.h"
#include "qnGLFixture.h"
#include "qnSampleModels.h"
#include "Draw/qnCopyObject.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws through a small orthographic scene and judges the result from pixels read back, draw flags
// and GL state. SetUp places the view, wraps a sample cube in an in-memory chunk and attaches that
// chunk to model_, which most tests then hand to their own renderable before calling ServerDraw.
// The environment, the callbacks and the current texture list are shared by the process, so
// whatever a test changes must be put back, either by TearDown or by the test itself.
class QmkQNSpangleObjectGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // The base may skip the test instead of failing it. Returning here keeps the calls below
        // from running without the base's set-up.
        if (IsSkipped()) return;
        QNS_MATRIX44 proj;
        qnMakeOrthoMatrix(&proj, -2, 2, -2, 2, 0.1f, 100.0f);
        qnSetProjection(&proj, QNE_PROJECTION_TYPE_ORTHO);
        QmMatrix view;
        QmkMatrixUnit(&view);
        // Element 14 is the z translation, so the view moves the world 10 units away. A cube at
        // the origin then lies between the near plane at 0.1 and the far plane at 100.
        view.m[14] = -10.0f;
        QmkEnvGet()->SetCurrentMatrix(&view);
        glEnable(GL_DEPTH_TEST);
        cube_ = qnMakeSampleCube();
        file_ = std::make_unique<QmkTestChunk>("QHIF", qnMakeModelBinFile(cube_->obj));
        // The resource is made from the chunk and then filled from the same chunk, so file_ has to
        // exist first and must outlive model_.
        model_.reset(SetUpQNDataInstance(file_->Chunk()));
        ASSERT_EQ(model_->AttachChunkData(file_->Chunk()), 1u);
    }
    void TearDown() override
    {
        qnSetMaterialCallback(nullptr);
        qnSetTextureList(nullptr);
        QmkQNSpangleObject::QmkObjectSetCallback(nullptr, nullptr);
        QmkEnvGet()->SetHideUserSampleredObject(0);
        // The resource goes before the chunk it was filled from, and both go before the base tears
        // down, while the GL objects they may hold can still be released.
        model_.reset();
        file_.reset();
        QnGLTest::TearDown();
    }
    // Counts the pixels of the kSize by kSize target with any red, green or blue. Alpha is left
    // out, so a pixel that differs from black only in alpha counts as unlit. The tests compare
    // against loose bounds such as 100, not exact coverage, which may vary between drivers.
    long Lit()
    {
        std::vector<Uint8> px(size_t(4 * kSize * kSize));
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        long n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += (px[i] | px[i + 1] | px[i + 2]) != 0;
        return n;
    }
    struct Deleter {
        void operator()(QmkEssenceBase* e) const { delete e; }
    };
    // Declared first, so it is built before the resources below and destroyed after them. Moving
    // it down would let them outlive the runtime.
    QmkRuntime runtime_{4u << 20};
    std::unique_ptr<QnSampleModel> cube_;
    std::unique_ptr<QmkTestChunk> file_;
    std::unique_ptr<QmkEssenceBase, Deleter> model_;
};

// A node motion resource from the caller's record.
struct MotionRes {
    explicit MotionRes(QNS_MOTION* m) : ess(QMK_MOTION_NODE) { ess.m_pMotion = m; }
    QmkEssenceMotion ess;
};

}  // namespace

TEST_F(QmkQNSpangleObjectGLTest, AnUnsupportedResourceIsReportedAndRefused)
{
    QmkQNSpangleObject obj;
    QmkEssenceBase* light = new QmkEssenceLightData();
    testing::internal::CaptureStdout();
    EXPECT_EQ(obj.AttachResource(light), 0u);
    // The literal is split before "Assertion" because a hex escape takes every hex digit that
    // follows: unsplit, the A would be read as part of the last byte.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x96\xA2\x8E\xC0\x91\x95" "Assertion failed.\n");
    // The refused resource was not taken over, so the test deletes it. The same renderable then
    // still accepts a model.
    delete light;
    EXPECT_EQ(obj.AttachResource(model_.get()), 1u);
    EXPECT_EQ(obj.GetMeasure().nObj, 1);
}

// The previous motion changes only when a different one is attached. Attaching a, a, b, a gives
// previous motions a, a, a, b: the first attach has nothing before it and uses itself, and the
// repeat does not count as a change.
TEST_F(QmkQNSpangleObjectGLTest, TheFirstNodeMotionIsAlsoThePreviousOne)
{
    QNS_MOTION a{}, b{};
    a.EndFrame = b.EndFrame = 10;
    MotionRes ma(&a), mb(&b);
    QmkQNSpangleObject obj;
    obj.AttachResource(model_.get());
    obj.AttachResource(&ma.ess);
    EXPECT_EQ(obj.GetMotion(), &a);
    EXPECT_EQ(obj.GetOldMotion(), &a);
    obj.AttachResource(&ma.ess);
    EXPECT_EQ(obj.GetOldMotion(), &a) << "the same motion again leaves the previous one";
    obj.AttachResource(&mb.ess);
    EXPECT_EQ(obj.GetMotion(), &b);
    EXPECT_EQ(obj.GetOldMotion(), &a);
    obj.AttachResource(&ma.ess);
    EXPECT_EQ(obj.GetOldMotion(), &b);
}

// SetUV and AddUV number the layers from 1 and keep 0 for all of them, while GetUVOffset counts
// from 0. AddUV(3) therefore changes index 2, from 0.25 to 0.75, and index 3 keeps its 0.25. A
// layer out of range is ignored and does not even mark the UV set as used.
TEST_F(QmkQNSpangleObjectGLTest, UVLayerZeroSetsEveryLayerAndLayerNineNothing)
{
    QmkQNSpangleObject obj;
    obj.SetUV(9, 1.0f, 1.0f);
    EXPECT_FALSE(obj.IsUseUVSet());
    obj.SetUV(0, 0.25f, 0.5f);
    for (QmUint32 i = 0; i < QMK_OBJECT_UV_LAYERS; ++i) EXPECT_FLOAT_EQ(obj.GetUVOffset(i).u, 0.25f);
    obj.AddUV(3, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(obj.GetUVOffset(2).u, 0.75f);
    EXPECT_FLOAT_EQ(obj.GetUVOffset(3).u, 0.25f);
    // Clearing drops the offsets as well as the in-use mark, so a later AddUV does not build on
    // old values.
    obj.ClearUV();
    EXPECT_FALSE(obj.IsUseUVSet());
    EXPECT_FLOAT_EQ(obj.GetUVOffset(2).u, 0.0f);
}

// Each row sets the two environment switches and the renderable's own shadow settings, draws once
// and looks at the resulting flags. Kind 1 gives 0x20000000 and kind 2 gives 0x40000000, so
// 0x60000000 in the last column means that neither receiving bit may be set.
TEST_F(QmkQNSpangleObjectGLTest, ShadowPassesAndReceivedShadowMapsSetTheirDrawFlags)
{
    QmkEnv* env = QmkEnvGet();
    const struct {
        const char* what;
        QmUint32 drawShadowMap, mapKind, flags;
        bool selfDisable, enable, drawn;
        QNF_DRAWOBJ want, none;   // bits set, bits clear
    } cases[] = {
        {"receives kind 1", 0, 1, 0, false, false, true, 0x20000000, 0x40000000},
        {"receives kind 2", 0, 2, 0, false, false, true, 0x40000000, 0x20000000},
        {"no depth writes: receives none", 0, 1, QMK_SPANGLE_FLAG_NO_DEPTH_WRITE, false, false, true, 0, 0x60000000},
        {"self-shadow off: receives none", 0, 2, 0, true, false, true, 0, 0x60000000},
        {"casting in a shadow pass", 1, 0, 0, false, true, true, 0x80000CC0 | 0x40, 0x60000000},
        {"no motion, not enabled: no cast", 1, 0, 0, false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        // A fresh renderable for each row, so that flags from the row before cannot satisfy this
        // one.
        QmkQNSpangleObject obj;
        obj.AttachResource(model_.get());
        obj.m_ShadowSelfDisable = c.selfDisable;
        obj.m_ShadowEnable = c.enable;
        obj.SetSpangleBaseFlag(1, c.flags);
        env->SetCurrentDrawShadowMapSwitch(c.drawShadowMap);
        env->SetCurrentMapShadowMapSwitch(c.mapKind);
        obj.ServerDraw(0);
        const QNF_DRAWOBJ f = obj.GetDrawFlags();
        // A renderable left out of the shadow pass returns before its flags are worked out, so
        // they keep their initial 0. That is how the test tells a skipped draw from one with few
        // flags.
        if (!c.drawn) {
            EXPECT_EQ(f, 0u) << c.what;
        } else {
            EXPECT_EQ(f & c.want, c.want) << c.what;
            EXPECT_EQ(f & c.none, 0u) << c.what;
        }
        // Checked after every row, the casting one included: polygon offset left on would shift
        // the depth of everything drawn later.
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL)) << c.what;
    }
    // TearDown does not reset these two switches, so they are put back here.
    env->SetCurrentDrawShadowMapSwitch(0);
    env->SetCurrentMapShadowMapSwitch(0);
}

// One draw gathers bits from four sources. User sampler n sets bit 58 + n, so sampler 1 sets bit
// 59 and bit 58 stays clear. The profile fills eight bits from bit 34, so 0x105 arrives as 0x05.
// Of the forced culling value 0x61 only 0x60 gets through.
TEST_F(QmkQNSpangleObjectGLTest, DrawFlagsCarryTheFragmentLightSamplersAndProfiles)
{
    QmkQNSpangleObject obj;
    obj.AttachResource(model_.get());
    QmkFragLightSet(0xF0000);
    obj.SetUserSampler(1, 77);
    obj.SetUserSampler(6, 88);  // no such sampler: ignored
    obj.SetShaderDrawUserProfile(0x105);
    QmkEnvGet()->SetForceFaceCulling(0x60 | 0x1);
    obj.ServerDraw(0);
    const QNF_DRAWOBJ f = obj.GetDrawFlags();
    EXPECT_EQ(f & 0xF0000, 0xF0000u);
    EXPECT_EQ(f & (0x0400000000000000ull << 1), 0x0400000000000000ull << 1);
    EXPECT_EQ(f & 0x0400000000000000ull, 0u);
    EXPECT_EQ((f >> 34) & 0xFF, 0x05u);
    EXPECT_EQ(f & 0x61, 0x60u);
    // Besides the flag bit, the texture name itself must reach the material code's table, in the
    // slot of the same number.
    EXPECT_EQ(qngMatCtrlUserSamplerTexName[1].texname, 77u);
    // Forced culling and the fragment light setting are global and outlive this renderable, and
    // TearDown leaves them alone.
    QmkEnvGet()->SetForceFaceCulling(0);
    QmkFragLightInit();
}

TEST_F(QmkQNSpangleObjectGLTest, TheMaterialHookSwitchesDepthAndAlphaForTheDrawOnly)
{
    // A depth buffer at its nearest: only a draw without the depth test shows.
    const struct {
        const char* what;
        QmUint32 flags;
        bool shows;
    } cases[] = {
        {"depth test on", 0, false},
        {"depth test off", QMK_SPANGLE_FLAG_NO_DEPTH_TEST, true},
        {"depth writes off, test on", QMK_SPANGLE_FLAG_NO_DEPTH_WRITE, false},
    };
    for (const auto& c : cases) {
        // With the depth buffer cleared to 0.0, the cube's fragments all lie behind it and fail
        // the test. Pixels can then appear only if the draw turned the depth test off. The clear
        // value goes back to 1.0 at once, because later clears use it too.
        glClearDepth(0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        QmkQNSpangleObject obj;
        obj.AttachResource(model_.get());
        // The alpha mask flag is added to every row, so that the colour mask check below has
        // something to be restored.
        obj.SetSpangleBaseFlag(1, c.flags | QMK_SPANGLE_FLAG_ALPHA_MASK);
        obj.ServerDraw(0);
        EXPECT_EQ(Lit() > 100, c.shows) << c.what;
        // Undone after the draw.
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.what;
        GLboolean mask[4] = {}, depth = GL_FALSE;
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
        EXPECT_TRUE(mask[3]) << c.what;
        // A depth mask left off would also make the next glClear skip the depth buffer, and the
        // following row would start from old depths.
        EXPECT_TRUE(depth) << c.what;
    }
}

TEST_F(QmkQNSpangleObjectGLTest, TheHiddenSamplerMaskSuppressesExactlyTheUsersOfThatSampler)
{
    QmkQNSpangleObject user, plain;
    user.AttachResource(model_.get());
    plain.AttachResource(model_.get());
    user.SetUserSampler(0, 5);
    // This is bit 58, the flag that user sampler 0 puts into the draw flags. A renderable whose
    // flags share a bit with the mask is not drawn.
    QmkEnvGet()->SetHideUserSampleredObject(0x0400000000000000ull);
    // Turning depth writes off makes the draw need a material hook, so the early exit is tested in
    // the case where a hook could be left set.
    user.SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_NO_DEPTH_WRITE);
    user.ServerDraw(0);
    EXPECT_EQ(Lit(), 0);
    EXPECT_EQ(qnGetMaterialCallback(), nullptr) << "no hook left behind";
    // The mask is still in force here. Without a user sampler the flags do not meet it, and the
    // cube appears.
    plain.ServerDraw(0);
    EXPECT_GT(Lit(), 100);
}

TEST_F(QmkQNSpangleObjectGLTest, ASurfaceNumberDrawsTextureZeroWithThatSurfacesImage)
{
    QmkEssenceTextureDDM tex;
    const fuzzsupport::Exact buf(qnEstimateTexlistSize(4));   // exactly the size asked for
    qnSetUpTexlist(&tex.m_pTexList, 4, buf.Data());
    // The names 100 to 103 tell the entries apart, so the list checked below shows which image
    // landed where.
    for (Uint32 i = 0; i < 4; ++i) tex.m_pTexList->pTexInfoList[i].TexName = 100 + i;
    tex.SetTag(QMK_TAG_TEX);
    QmkQNSpangleObject obj;
    obj.AttachResource(model_.get());
    obj.AttachResource(&tex);
    obj.SetTextureSurfaceNumber(3);
    obj.SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_NO_DEPTH_TEST);  // draws nothing visible that matters here
    QmkEnvGet()->SetHideUserSampleredObject(~0ull);              // stop before the draw: only the list is set
    obj.ServerDraw(0);
    const QNS_TEXLIST* current = nullptr;
    ASSERT_EQ(qnGetTextureList(&current), 1);
    // The swap is made in a list other than the resource's own. Surface 3 puts name 103 into entry
    // 0, while entries 1 and 3 keep 101 and 103.
    ASSERT_NE(current, tex.m_pTexList);
    EXPECT_EQ(current->pTexInfoList[0].TexName, 103u);
    EXPECT_EQ(current->pTexInfoList[1].TexName, 101u);
    EXPECT_EQ(current->pTexInfoList[3].TexName, 103u);
    // Surface 0 needs no swap, so the resource's own list is set directly.
    obj.SetTextureSurfaceNumber(0);
    obj.ServerDraw(0);
    qnGetTextureList(&current);
    EXPECT_EQ(current, tex.m_pTexList);
    // The list lives in buf, which is declared after tex and so is destroyed before it. Clearing
    // the pointer keeps tex from going out of scope with a dangling one.
    tex.m_pTexList = nullptr;
}

TEST_F(QmkQNSpangleObjectGLTest, InstancesDrawEveryMatrixWithoutCallbackOrStatistics)
{
    // Static because a lambda with a capture does not convert to a plain function pointer. Static
    // storage survives a repeated run in the same process, hence the reset on the next line.
    static int calls = 0;
    calls = 0;
    QmkQNSpangleObject::QmkObjectSetCallback([](QmkQNSpangleObject*, void*) { ++calls; }, nullptr);
    static QNS_OBJECT_MEASURE counted{};
    counted = {};
    QmkSetObjectMeasureHook([](const QNS_OBJECT_MEASURE* m) { counted.nObj += m->nObj; });
    QmkQNSpangleObject obj;
    obj.AttachResource(model_.get());
    obj.ServerDraw(0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(counted.nObj, 1);
    const long single = Lit();

    QmMatrix at[2];
    QmkMatrixUnit(&at[0]);
    QmkMatrixUnit(&at[1]);
    // Element 12 is the x translation. The view is 4 units wide, so the cubes are centred at 0.2
    // and 0.8 of the target's width and leave the middle empty.
    at[0].m[12] = -1.2f;
    at[1].m[12] = 1.2f;
    ASSERT_EQ(obj.InitMultiDrawObject(2, at), 1u);
    EXPECT_EQ(obj.InitMultiDrawObject(2, at), 0u) << "already prepared";
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    obj.ServerDraw(0);
    // Both counts still stand at 1 from the single draw above: the instanced path neither calls
    // the after-draw callback nor reports to the measure hook.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(counted.nObj, 1);
    // Two cubes should light about twice the pixels of one. The bound of one and a half times
    // leaves room for rasterization, yet one cube alone cannot reach it.
    EXPECT_GT(Lit(), single * 3 / 2) << "two cubes";
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2)[0] | Pixel(kSize / 2, kSize / 2)[1], 0u) << "not at the renderable's own place";
    // TearDown clears the object callback but not this hook, so it is removed here.
    QmkSetObjectMeasureHook(nullptr);
}

TEST_F(QmkQNSpangleObjectGLTest, NodeMatricesAndTheirRange)
{
    QmkQNSpangleObject obj;
    QmMatrix m;
    // The suffix matters: a plain 0 converts equally well to an unsigned index and to a null name
    // pointer, which makes the overloaded call ambiguous.
    EXPECT_EQ(obj.GetNodeMatrix(&m, 0u), 0u) << "no model";
    obj.AttachResource(model_.get());
    EXPECT_EQ(obj.GetNodeMatrix(&m, 0u), 1u);
    EXPECT_EQ(obj.GetNodeMatrix(&m, QmUint32(cube_->obj.nNode)), 0u);
    // This is -1 as an unsigned number. A range check done in signed arithmetic would let it
    // through as less than nNode.
    EXPECT_EQ(obj.GetNodeMatrix(&m, 0xFFFFFFFFu), 0u);
    char name[] = "root";
    EXPECT_EQ(obj.GetNodeMatrix(&m, name), 0u) << "no node-name list";
    QmkCamera cam;
    cam.SetPosition(0, 0, 10);
    cam.SetTarget(0, 0, 0);
    // The camera stands at z = 10 and looks at the origin, where the model is, so the distance is
    // 10. A null camera gives 0.
    EXPECT_NEAR(obj.GetZDistanceToCamera(&cam), 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(obj.GetZDistanceToCamera(nullptr), 0.0f);
}

// A node the renderable cannot give leaves the identity, as the base
// renderable does: callers multiply by the answer without looking at it.
TEST_F(QmkQNSpangleObjectGLTest, ANodeThatCannotBeGivenIsTheIdentity)
{
    QmkQNSpangleObject obj;
    QmkCordinateObject cord;
    char name[] = "root";
    // The lambdas capture by reference and see the objects as they are when called. The order of
    // the rows therefore matters: the first must run before a model is attached, and the rest need
    // one.
    const std::vector<std::pair<const char*, std::function<QmUint32(QmMatrix*)>>> cases = {
        {"no model", [&](QmMatrix* m) { return obj.GetNodeMatrix(m, 0u); }},
        {"past the last node", [&](QmMatrix* m) { return obj.GetNodeMatrix(m, QmUint32(cube_->obj.nNode)); }},
        {"node -1", [&](QmMatrix* m) { return obj.GetNodeMatrix(m, 0xFFFFFFFFu); }},
        {"no node-name list", [&](QmMatrix* m) { return obj.GetNodeMatrix(m, name); }},
        {"above 5000", [&](QmMatrix* m) { return cord.GetNodeMatrix(m, 5001u); }},
    };
    for (const auto& [what, get] : cases) {
        SCOPED_TRACE(what);
        if (std::string(what) == "past the last node") {
            obj.AttachResource(model_.get());
            cord.AttachResource(model_.get());
        }
        QmMatrix m;
        // Filled with 7 first, so that a matrix the call never wrote cannot pass for an identity.
        for (float& v : m.m) v = 7.0f;
        EXPECT_EQ(get(&m), 0u);
        // The diagonal of a 4 by 4 matrix sits at 0, 5, 10 and 15, the multiples of 5.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }
}

TEST_F(QmkQNSpangleObjectGLTest, AModelWithMorphTargetsDrawsFromTheFileObject)
{
    auto quad = qnMakeSampleMorphQuad();
    QmkTestChunk file("QHIF", qnMakeModelBinFile(quad->obj, nullptr, &quad->targets));
    std::unique_ptr<QmkEssenceBase, Deleter> m(SetUpQNDataInstance(file.Chunk()));
    ASSERT_EQ(m->AttachChunkData(file.Chunk()), 1u);
    auto* res = static_cast<QmkEssenceModel*>(m.get());
    // With targets in the file the resource keeps using the file's own object, whereas a model
    // without targets gets a separate GL-buffer copy, as the next test relies on.
    EXPECT_EQ(res->m_pModel, res->m_pModelSrc);
    ASSERT_NE(res->m_pMorphTarget, nullptr);
    EXPECT_NE(res->m_pMorphObj, nullptr);
    EXPECT_NE(res->m_fMorphPallet, nullptr);
    QmkQNSpangleObject obj;
    obj.AttachResource(m.get());
    obj.ServerDraw(0);
    EXPECT_GT(Lit(), 50);
}

// A renderable that attaches morph targets turns the shared resource to the
// file's object; the others on it read their model until their next draw: the
// GL-buffer copy must still be there, whatever the heap hands out meanwhile.
TEST_F(QmkQNSpangleObjectGLTest, AMorphAttachLeavesTheOtherRenderablesAModelToRead)
{
    auto quad = qnMakeSampleMorphQuad();
    QmkTestChunk file("QHIF", qnMakeModelBinFile(quad->obj));  // no targets in the file: a GL-buffer copy
    std::unique_ptr<QmkEssenceBase, Deleter> m(SetUpQNDataInstance(file.Chunk()));
    ASSERT_EQ(m->AttachChunkData(file.Chunk()), 1u);
    auto* res = static_cast<QmkEssenceModel*>(m.get());
    ASSERT_NE(res->m_pModel, res->m_pModelSrc);
    // The size is taken now, while the copy is in use, so that the allocation below can ask for a
    // block of the same size, the one a freed copy would most likely give back.
    const Uint32 copyBytes = qnCalcBindBufferObjectSizeGL(res->m_pModelSrc, 0);
    QmkEssenceMorphTarget targets;
    targets.m_pMorphTarget = &quad->targets;

    QmkQNSpangleObject other, morphing;
    other.AttachResource(m.get());
    morphing.AttachResource(m.get());
    QNS_OBJECT* const read = other.GetModel();
    QmMatrix before;
    ASSERT_EQ(other.GetNodeMatrix(&before, 0u), 1u);
    QmkCamera cam;
    cam.SetPosition(0, 0, 10);
    cam.SetTarget(0, 0, 0);
    const QmFloat32 z = other.GetZDistanceToCamera(&cam);

    morphing.AttachResource(&targets);
    // The attach changes the shared resource, not just the renderable that asked for it. The other
    // renderable still holds the pointer it read earlier.
    EXPECT_EQ(res->m_pModel, res->m_pModelSrc);
    EXPECT_EQ(morphing.GetModel(), res->m_pModelSrc);
    // Whatever the runtime heap gives out now is not the copy the other still reads.
    void* reuse = QmkHeapAlloc(copyBytes);
    ASSERT_NE(reuse, nullptr);
    // If the copy had been freed and its block handed out again, this fill would overwrite it, and
    // the node count, matrix and distance below would come out wrong.
    std::memset(reuse, 0xA5, copyBytes);
    EXPECT_EQ(other.GetModel(), read);
    EXPECT_EQ(read->nNode, quad->obj.nNode);
    QmMatrix after;
    ASSERT_EQ(other.GetNodeMatrix(&after, 0u), 1u);
    EXPECT_EQ(std::memcmp(after.m, before.m, sizeof after.m), 0);
    EXPECT_FLOAT_EQ(other.GetZDistanceToCamera(&cam), z);
    QmkHeapFree(reuse);

    // Drawing is the point at which a renderable picks up the resource's current model, so from
    // here on it uses the file's object too.
    other.ServerDraw(0);  // follows the resource
    EXPECT_EQ(other.GetModel(), res->m_pModelSrc);
    EXPECT_GT(Lit(), 50);
}

// A model the morph set-up refuses (the common vertex format) has no morph
// object: the resource, and a renderable that attaches targets later, draw
// the model as it is.
TEST_F(QmkQNSpangleObjectGLTest, AModelTheMorphSetUpRefusesIsDrawnWithoutAMorph)
{
    auto common = qnMakeSampleCommonQuad();
    auto morph = qnMakeSampleMorphQuad();
    {
        // The targets come from a different sample, the morph quad, and are paired with a model in
        // the common format. The set-up has to refuse the pair without failing the whole chunk.
        QmkTestChunk file("QHIF", qnMakeModelBinFile(common->obj, nullptr, &morph->targets));
        std::unique_ptr<QmkEssenceBase, Deleter> m(SetUpQNDataInstance(file.Chunk()));
        ASSERT_EQ(m->AttachChunkData(file.Chunk()), 1u);
        auto* res = static_cast<QmkEssenceModel*>(m.get());
        EXPECT_EQ(res->m_pMorphObj, nullptr);
        QmkQNSpangleObject obj;
        obj.AttachResource(m.get());
        obj.ServerDraw(0);
        EXPECT_GT(Lit(), 50);
    }
    // Targets attached to a renderable of a model without them.
    QmkTestChunk file("QHIF", qnMakeModelBinFile(common->obj));
    std::unique_ptr<QmkEssenceBase, Deleter> m(SetUpQNDataInstance(file.Chunk()));
    ASSERT_EQ(m->AttachChunkData(file.Chunk()), 1u);
    QmkEssenceMorphTarget targets;
    targets.m_pMorphTarget = &morph->targets;
    QmkQNSpangleObject obj;
    obj.AttachResource(m.get());
    obj.AttachResource(&targets);
    // The attach finds no morph object it can make, and a null here must leave the draw on the
    // plain model.
    EXPECT_EQ(obj.GetMorphObject(), nullptr);
    obj.ServerDraw(0);
    EXPECT_GT(Lit(), 50);
}
