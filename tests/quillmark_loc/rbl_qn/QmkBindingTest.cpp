// The graphics binding without GL: the resource factory's dispatch, the data
// resources and their queries, the binding's registrations and exit, the
// pre-branch chain, the primitive renderable's queue, and the camera and light
// renderables writing into the current environment.
#include "../../quillmark/kernel/QmkRuntimeFixture.h"
#include "Camera/qnCamera.h"
#include "FnkPreBranch.h"
#include "Node/qnBinChunk.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "QmkPrimitive.h"
#include "QmkQNSpangleObject.h"
#include "QmkQuery.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "QmkSpangleCamera.h"
#include "QmkSpangleLight.h"
#include "QmkSpanglePrimitive.h"
#include "QmkTestChunk.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// TearDown runs before the runtime_ member is destroyed, so the callback release happens while the
// runtime is still up. Each test gets its own 4 MiB runtime.
class QmkBindingTest : public ::testing::Test {
protected:
    void TearDown() override { FnkReleasePreBranchDrawCallback(nullptr); }
    QmkRuntime runtime_{4u << 20};
};

// Runs f with standard output captured and returns what it printed. Captures cannot nest, so f
// must not start one itself.
std::string Stdout(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Resources are deleted through the base pointer, whatever kind the factory made. Tests declare
// the chunk before the Essence, so the resource goes first, while the image bytes still exist.
struct EssenceDeleter {
    void operator()(QmkEssenceBase* e) const { delete e; }
};
using Essence = std::unique_ptr<QmkEssenceBase, EssenceDeleter>;

}  // namespace

// The decisive chunk need not come first: QHTL followed by QHOB gives a model, and QHCA followed
// by QHMC a camera motion. QHLI gives light data with or without its motion.
TEST_F(QmkBindingTest, TheFactoryMakesTheResourceOfTheDecisiveChunk)
{
    struct Case {
        std::vector<const char*> tags;
        QmUint32 tag;
        QmkMotionType motionType;
    };
    const Case cases[] = {
        {{"QHMO"}, QMK_TAG_QXMO, QMK_MOTION_NODE},
        {{"QHMM"}, QMK_TAG_QXMO, QMK_MOTION_MORPH},
        {{"QHMA"}, QMK_TAG_QXMO, QMK_MOTION_MATERIAL},
        {{"QHCA", "QHMC"}, QMK_TAG_QXMC, 0},
        {{"QHLI", "QHML"}, QMK_TAG_QXLD, 0},
        {{"QHLI"}, QMK_TAG_QXLD, 0},
        {{"QHMT"}, QMK_TAG_QXMT, 0},
        {{"QHTL", "QHOB"}, QMK_TAG_QXOB, 0},
    };
    for (const Case& c : cases) {
        QmkTestChunk chunk("QHIF", qnMakeSampleBinFile(c.tags));
        Essence e(SetUpQNDataInstance(chunk.Chunk()));
        ASSERT_NE(e, nullptr) << c.tags[0];
        EXPECT_EQ(e->GetTag(), c.tag) << c.tags[0];
        EXPECT_EQ(e->GetMatchingId(), QMK_TAG_QXIF);
        // The motion type belongs to QmkEssenceMotion, so the tag is checked before the downcast;
        // the 0 in the other rows is never compared.
        if (c.tag == QMK_TAG_QXMO) {
            EXPECT_EQ(static_cast<QmkEssenceMotion*>(e.get())->m_nMotionType, c.motionType);
        }
    }
}

TEST_F(QmkBindingTest, AnUnsupportedImageIsReportedAndGivesNoResource)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and the A of
    // the next word is one. The report is compared byte for byte.
    const char kReport[] = "\x96\xA2\x91\xCE\x89\x9E" "Assertion failed.\n";
    QmkTestChunk cameraOnly("QHIF", qnMakeSampleBinFile({"QHCA"}));
    QmkTestChunk names("QHIF", qnMakeSampleBinFile({"QHQN"}));
    QmkTestChunk empty("QHIF", qnMakeSampleBinFile({"QHMO"}, 0));
    std::vector<Uint8> notQhif = qnMakeSampleBinFile({"QHMO"});
    // Changing the first byte breaks the signature inside the image, while the outer chunk still
    // carries the right tag.
    notQhif[0] = 'X';
    QmkTestChunk bad("QHIF", notQhif);
    // A chunk whose size word is below its header size has no data.
    QmkTestChunk shortChunk("QHIF", qnMakeSampleBinFile({"QHMO"}));
    shortChunk.Chunk()->size = 8;
    for (QmkTestChunk* c : {&cameraOnly, &names, &empty, &bad, &shortChunk}) {
        // Starting from a non-null value shows that the null checked below came from the factory
        // and was not there before.
        QmkEssenceBase* e = reinterpret_cast<QmkEssenceBase*>(1);
        EXPECT_EQ(Stdout([&] { e = SetUpQNDataInstance(c->Chunk()); }), kReport);
        EXPECT_EQ(e, nullptr);
    }
}

// The factory only picks the class; AttachChunkData then fills in the motion. Both steps are
// needed before m_pMotion can be read.
TEST_F(QmkBindingTest, MotionResourcesFillTheirMotionAndAnswerItsLastFrame)
{
    QmkTestChunk chunk("QHIF", qnMakeSampleBinFile({"QHMO"}));
    Essence e(SetUpQNDataInstance(chunk.Chunk()));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->AttachChunkData(chunk.Chunk()), 1u);
    auto* m = static_cast<QmkEssenceMotion*>(e.get());
    ASSERT_NE(m->m_pMotion, nullptr);
    EXPECT_FLOAT_EQ(QmkMotionGetMaxFrame(e.get()), 10.0f);
    // The query looks at the kind of resource first, so a node motion with 10 frames still answers
    // 0 when asked as a camera motion.
    EXPECT_FLOAT_EQ(QmkCameraMotionGetMaxFrame(e.get()), 0.0f) << "a resource of another kind answers 0";
    EXPECT_FLOAT_EQ(QmkMotionGetMaxFrame(nullptr), 0.0f);
    // Texture queries on a motion resource answer 0 in the same way.
    EXPECT_EQ(QmkTexGetSurfaceNum(e.get()), 0);
    EXPECT_EQ(QmkTexGetSizeW(e.get(), 0), 0u);
}

TEST_F(QmkBindingTest, ResourcesDropTheImageTranslationWhenTheyGo)
{
    // The count is compared with a baseline, not with zero, so images kept elsewhere do not
    // disturb the test.
    const Sint32 before = qnBinGetKeptImageCount();
    {
        QmkTestChunk chunk("QHIF", qnMakeSampleLightMotionFile());
        Essence e(SetUpQNDataInstance(chunk.Chunk()));
        e->AttachChunkData(chunk.Chunk());
        EXPECT_EQ(qnBinGetKeptImageCount(), before + 1);
        // The resource is released while its chunk is still alive, so the drop in the count is due
        // to the resource and not to the chunk.
        e.reset();
        EXPECT_EQ(qnBinGetKeptImageCount(), before);
    }
}

TEST_F(QmkBindingTest, ARefusedModelImageIsReleasedWithItsResource)
{
    // The object record's material count runs past the image.
    std::vector<Uint8> bytes = qnMakeSampleBinFile({"QHTL", "QHOB"});
    // The chunk table is read back to find where the object record lies, so the test can damage
    // one field without knowing the file layout beforehand.
    QNS_BINCNK_ENTRY e[2];
    Uint32 dataOfs = 0;
    ASSERT_EQ(qnBinReadChunks(bytes.data(), Uint32(bytes.size()), e, 2, &dataOfs), 2);
    const Uint32 huge = 0x10000000;
    // The record starts at dataOfs plus the entry's own offset, and the count lies 16 bytes into
    // it. e[1] is the QHOB chunk, the second of the two. Copying bytes avoids a possibly
    // misaligned 32-bit store.
    std::memcpy(bytes.data() + dataOfs + e[1].OfsMainData + 16, &huge, 4);
    const Sint32 before = qnBinGetKeptImageCount();
    QmkTestChunk chunk("QHIF", bytes);
    Essence model(SetUpQNDataInstance(chunk.Chunk()));
    // The factory still succeeds, because it goes by the chunk tags; the bad count is noticed when
    // the data is attached.
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetTag(), QMK_TAG_QXOB);
    EXPECT_EQ(model->AttachChunkData(chunk.Chunk()), 0u);
    // A refused attach must leave no model pointer behind, since a caller could otherwise use
    // records that run past the image.
    EXPECT_EQ(static_cast<QmkEssenceModel*>(model.get())->m_pModel, nullptr);
    model.reset();
    EXPECT_EQ(qnBinGetKeptImageCount(), before);
}

TEST_F(QmkBindingTest, CameraMotionFromCallerRecordsOwnsACopyOfTheCamera)
{
    QNS_CAMERA_TARGET_UPVECTOR rec{};
    rec.Fovy = 1234;
    rec.UpVector = {0, 1, 0};
    const QNS_CAMERAPTR cam{QNF_CAMERATYPE_TARGET_UPVECTOR, &rec};
    QNS_MOTION mot{};
    mot.EndFrame = 42.0f;
    // The baseline is taken before the resource is made, so the later equality covers the resource
    // and the record it owns.
    const QmSint32 allocs = QmkHeapGetAllocNumber();
    Essence e(new QmkEssenceCameraMotion());
    auto* c = static_cast<QmkEssenceCameraMotion*>(e.get());
    EXPECT_EQ(c->AttachCameraMotionData(&mot, &cam), 1u);
    EXPECT_TRUE(c->m_bCamMotBufFlag);
    ASSERT_NE(c->m_pCamMotBuf, nullptr);
    // The copy goes down to the camera record itself: sharing the caller's pointer would leave the
    // resource tied to a local variable.
    EXPECT_NE(c->m_pCamMotBuf->pCamera, &rec);
    EXPECT_EQ(static_cast<QNS_CAMERA_TARGET_UPVECTOR*>(c->m_pCamMotBuf->pCamera)->Fovy, 1234);
    EXPECT_FLOAT_EQ(QmkCameraMotionGetMaxFrame(e.get()), 42.0f);
    e.reset();
    EXPECT_EQ(QmkHeapGetAllocNumber(), allocs) << "the owned record is freed with the resource";

    QmkTestChunk chunk("QHIF", qnMakeSampleCameraMotionFile());
    Essence f(SetUpQNDataInstance(chunk.Chunk()));
    f->AttachChunkData(chunk.Chunk());
    // For a camera from a file the pointer is set but the flag is false: the record belongs to the
    // image and must not be freed as a heap block.
    EXPECT_FALSE(static_cast<QmkEssenceCameraMotion*>(f.get())->m_bCamMotBufFlag);
    EXPECT_NE(static_cast<QmkEssenceCameraMotion*>(f.get())->m_pCamMotBuf, nullptr);

    // Caller records first, then a file: the camera is the file's from then
    // on, and only the owned record goes back to the heap.
    QmkTestChunk file("QHIF", qnMakeSampleCameraMotionFile());
    Essence g(new QmkEssenceCameraMotion());
    auto* h = static_cast<QmkEssenceCameraMotion*>(g.get());
    ASSERT_EQ(h->AttachCameraMotionData(&mot, &cam), 1u);
    const QNS_CAMERAPTR* owned = h->m_pCamMotBuf;
    // Counted after the caller's records are attached, so a fall of exactly one means the owned
    // record was freed during the second attach and nothing else was allocated in its place.
    const QmSint32 withRecord = QmkHeapGetAllocNumber();
    ASSERT_EQ(h->AttachChunkData(file.Chunk()), 1u);
    EXPECT_FALSE(h->m_bCamMotBufFlag);
    ASSERT_NE(h->m_pCamMotBuf, nullptr);
    EXPECT_NE(h->m_pCamMotBuf, owned) << "the file's camera";
    EXPECT_EQ(QmkHeapGetAllocNumber(), withRecord - 1) << "the owned record is already back";
    // With the flag false, destroying the resource must leave the file's camera alone; the owned
    // record has already been freed once.
    g.reset();
}

TEST_F(QmkBindingTest, SetUpRegistersEveryKindAndExitReleasesEveryPreBranchCallback)
{
    auto* es = new QmkEssenceServer();
    auto* ss = new QmkSpangleServer(0);
    // Setup installs both servers as the defaults and fills their tables: resource factories keyed
    // by chunk tag, renderable factories keyed by a small index.
    ASSERT_EQ(QmkSetupQuillmarkRBLSystem(es, ss), 1u);
    EXPECT_EQ(_qmkGetDefaultEssenceServer(), es);
    EXPECT_EQ(_qmkGetDefaultSpangleServer(), ss);
    EXPECT_EQ(es->_GetEssenceSetup(QMK_TAG('Q', 'H', 'I', 'F')), &SetUpQNDataInstance);
    EXPECT_EQ(es->_GetEssenceSetup(QMK_TAG('D', 'D', 'M', ' ')), &SetUpQNTextureDDMInstance);
    EXPECT_EQ(es->_GetEssenceSetup(QMK_TAG('D', 'D', 'S', ' ')), &SetUpQNTextureDDSInstance);
    EXPECT_EQ(ss->_GetSpangleSetup(0), &QmkQNSpangleObject::SetUp);
    EXPECT_EQ(ss->_GetSpangleSetup(5), &QmkSpangleCamera::SetUp);
    EXPECT_EQ(ss->_GetSpangleSetup(7), &QmkSpangleLight::SetUp);
    EXPECT_EQ(ss->_GetSpangleSetup(8), &QmkQNSpanglePrimitive::SetUp);
    // The one callback counted here was registered by the setup itself.
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 1);
    // A second callback that the binding did not add; the exit must drop it as well.
    FnkSetPreBranchExecCallback([](QmUint32) {});
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 2);
    // The servers belong to the caller and are deleted before the exit. Afterwards neither default
    // pointer may still name them.
    delete ss;
    delete es;
    EXPECT_EQ(QmkExitQuillmarkRBLSystem(), 1u);
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 0);
    EXPECT_EQ(_qmkGetDefaultEssenceServer(), nullptr);
    EXPECT_EQ(_qmkGetDefaultSpangleServer(), nullptr);
}

TEST_F(QmkBindingTest, ThePreBranchChainRunsInOrderAndReleasesTheFirstMatch)
{
    // The callbacks are plain function pointers, so the lambdas cannot capture; a static string is
    // how they report. It outlives the test body, hence the clear before use.
    static std::string calls;
    calls.clear();
    const FnkPreBranchCallback a = [](QmUint32 b) { calls += "a" + std::to_string(b); };
    const FnkPreBranchCallback b = [](QmUint32 n) { calls += "b" + std::to_string(n); };
    FnkSetPreBranchDrawCallback(a);
    // Draw and exec registrations go into one shared chain, so b lands between the two entries of
    // a.
    FnkSetPreBranchExecCallback(b);
    FnkSetPreBranchDrawCallback(a);
    FnkCallPreBranchCallbacks(3);
    EXPECT_EQ(calls, "a3b3a3");
    // Releasing through the exec call removes an a that was registered through the draw call. One
    // entry goes, the earliest, which leaves b and then the second a.
    FnkReleasePreBranchExecCallback(a);
    calls.clear();
    FnkCallPreBranchCallbacks(1);
    EXPECT_EQ(calls, "b1a1");
    FnkReleasePreBranchDrawCallback(b);
    // b is already gone, so this second release finds no match; the remaining a keeps the count at
    // 1.
    FnkReleasePreBranchDrawCallback(b);
    EXPECT_EQ(FnkGetPreBranchCallbackCount(), 1);
}

TEST_F(QmkBindingTest, CleanupTwoForgetsThePrimitiveCaches)
{
    // A local texture: the cache holds its bare address, which must not be kept once the object is
    // gone.
    QmkEssenceTextureDDM tex;
    QmkPrimitiveSetUpTexture(&tex, 2, -1, -1);
    QmkPrimitiveSetUpBlendMode(4);
    // The cleanup is run through the chain, as a branch would run it, rather than called directly.
    FnkSetPreBranchDrawCallback(QmkPrimitiveCleanup2);
    FnkCallPreBranchCallbacks(0);
    const QmkPrimitiveState s = QmkPrimitiveGetState();
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.textureNo, -1);
    EXPECT_EQ(s.blend, 0u);
}

// ---- primitive renderable -----------------------------------------------------------

TEST_F(QmkBindingTest, TheFirstEntryOfAFrameTakesNoHeapAndDrawingEmptiesTheQueue)
{
    QmkQNSpanglePrimitive prim;
    _qmkPrimEntryParticle e[3] = {};
    // The renderable is already built at this point, so the counts that follow reflect the queue
    // alone.
    const QmSint32 before = QmkHeapGetAllocNumber();
    prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_PARTICLE, &e[0]);
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);
    // A null entry is ignored: it takes no block and does not count as queued.
    prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_PARTICLE, nullptr);
    prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_PARTICLE, &e[1]);
    prim.DrawPrimitiveEntry(QMK_PRIM_ENTRY_PARTICLE, &e[2]);
    // The first entry sits in storage the renderable already has; the second and third take one
    // heap block each.
    EXPECT_EQ(QmkHeapGetAllocNumber(), before + 2);
    // Walking the links confirms that the entry without a heap block is part of the same list.
    int n = 0;
    for (const _qmkEntryPrimitive* p = prim.GetTopEntry(); p; p = p->_Next) ++n;
    EXPECT_EQ(n, 3);
    // Without a texture every entry is dropped undrawn, and the queue still empties.
    prim.ServerDraw(0);
    EXPECT_EQ(prim.GetTopEntry(), nullptr);
    // Drawing gives back both blocks. A queue that kept them would grow with every frame.
    EXPECT_EQ(QmkHeapGetAllocNumber(), before);
    EXPECT_EQ(prim.GetCurrentTexSurfaceNumber(), -1);
}

TEST_F(QmkBindingTest, PrimitiveUVsAndLeafQuad)
{
    QmkQNSpanglePrimitive prim;
    // Setting the first corner moves the opposite one along, a full unit away: U runs from 0.25 to
    // 1.25 and V from 0.5 to 1.5.
    prim.SetUV(0, 0.25f, 0.5f);
    EXPECT_FLOAT_EQ(prim.GetPrimitiveTextureU0(), 0.25f);
    EXPECT_FLOAT_EQ(prim.GetPrimitiveTextureV0(), 0.5f);
    EXPECT_FLOAT_EQ(prim.GetPrimitiveTextureU1(), 1.25f);
    EXPECT_FLOAT_EQ(prim.GetPrimitiveTextureV1(), 1.5f);
    prim.AddUV(0, 0.5f, 1.0f);
    // Vertex 3 carries the far corner, so the shift gives 1.25 + 0.5 = 1.75 and 1.5 + 1 = 2.5.
    EXPECT_FLOAT_EQ(prim.GetLeafPrimitive()[3]._Uv.u, 1.75f);
    EXPECT_FLOAT_EQ(prim.GetLeafPrimitive()[3]._Uv.v, 2.5f);
    // Width and height are half extents: a height of 2 puts the corners at y = 2 and y = -2, a
    // quad 4 units tall.
    prim.SetLeafPrimitiveWH(3.0f, 2.0f);
    EXPECT_FLOAT_EQ(prim.GetLeafPrimitive()[0]._Posx, -3.0f);
    EXPECT_FLOAT_EQ(prim.GetLeafPrimitive()[0]._Posy, 2.0f);
    EXPECT_FLOAT_EQ(prim.GetLeafPrimitive()[3]._Posy, -2.0f);
    QmColorReal c;
    c.SetRGBA(1.0f, 0.5f, 0.0f, 1.0f);
    prim.SetMaterialColor(c);
    // The material colour reaches the vertices through this call, so it has to be set beforehand.
    prim.SetUpLeafPrimitive();
    // The colour is packed with red in the top byte and alpha in the lowest. Half intensity gives
    // 0.5 * 255 = 127.5, cut to 127, or 0x7F.
    EXPECT_EQ(prim.GetLeafPrimitive()[2]._Col, 0xFF7F00FFu);
}

// The camera stands at z = 10 and looks towards the origin. An object at z = 4 is 10 - 4 = 6 away,
// both in a straight line and along the view axis.
TEST_F(QmkBindingTest, PrimitiveDistancesToTheCamera)
{
    QmkQNSpanglePrimitive prim;
    QmkCamera cam;
    cam.SetPosition(0, 0, 10);
    cam.SetTarget(0, 0, 0);
    QmMatrix m;
    QmkMatrixUnit(&m);
    // Element 14 is the z translation of the matrix.
    m.m[14] = 4.0f;
    prim.SetMatrix(&m);
    EXPECT_FLOAT_EQ(prim.GetDistanceToCamera(&cam), 6.0f);
    EXPECT_FLOAT_EQ(prim.GetZDistanceToCamera(&cam), 6.0f);
    m.m[14] = 20.0f;
    // The matrix is set again after the change to m, so the renderable does not depend on whether
    // it copied the first one.
    prim.SetMatrix(&m);
    // At z = 20 the depth along the view would be -10; the z distance stops at 0 instead of going
    // negative.
    EXPECT_FLOAT_EQ(prim.GetZDistanceToCamera(&cam), 0.0f) << "behind the camera";
    // Without a camera this class answers 0, whereas the plain renderable base answers -1.
    EXPECT_FLOAT_EQ(prim.GetDistanceToCamera(static_cast<QmkCamera*>(nullptr)), 0.0f);
}

// ---- camera renderable -----------------------------------------------------------------

TEST_F(QmkBindingTest, TheMovedTargetLies100UnitsAheadOfTheMovedEye)
{
    QmMatrix id;
    QmkMatrixUnit(&id);
    const QmVector eye(0, 0, 0), tgt(0, 0, -5);
    QmVector pos, out;
    // The given target is 5 units from the eye but the result is 100 units away: the target
    // supplies the direction, and its own distance is lost.
    QmkSpangleCamera::CalcMatrixToCamera(&pos, &out, &eye, &tgt, &id);
    EXPECT_NEAR(out.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out.y, 0.0f, 1e-4f);
    EXPECT_NEAR(out.z, -100.0f, 1e-3f);

    // Any eye and target: along the same line, by a moved world.
    QmMatrix world;
    QmkMatrixUnit(&world);
    // Element 12 is the x translation, so the eye's x goes from 10 to 13.
    world.m[12] = 3.0f;
    const QmVector eye2(10, 0, 10), tgt2(0, 5, 0);
    QmkSpangleCamera::CalcMatrixToCamera(&pos, &out, &eye2, &tgt2, &world);
    EXPECT_NEAR(pos.x, 13.0f, 1e-4f);
    const QmFloat32 dx = out.x - pos.x, dy = out.y - pos.y, dz = out.z - pos.z;
    const QmFloat32 len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(len, 100.0f, 1e-2f);
    // A translation does not turn the view, so the expected direction is the plain difference of
    // the unmoved points: (-10, 5, -10), of length 15.
    const QmFloat32 ex = -10, ey = 5, ez = -10, el = std::sqrt(ex * ex + ey * ey + ez * ez);
    EXPECT_NEAR(dx / len, ex / el, 2e-3f);
    EXPECT_NEAR(dy / len, ey / el, 2e-3f);
    EXPECT_NEAR(dz / len, ez / el, 2e-3f);
}

// Attaching writes all the camera's values once. Later frames write just those named in the
// channel mask, so values set by hand survive if the motion leaves them alone.
TEST_F(QmkBindingTest, TheCameraRenderableAppliesTheCameraAtOnceThenOnlyWhatTheMotionAnimates)
{
    QmkTestChunk chunk("QHIF", qnMakeSampleCameraMotionFile());
    Essence e(SetUpQNDataInstance(chunk.Chunk()));
    e->AttachChunkData(chunk.Chunk());
    QmkCamera* cam = QmkEnvGet()->GetCamera();
    QmkSpangleCamera sc;
    // No ServerExec has run yet; the values checked next come from the attach alone.
    EXPECT_EQ(sc.AttachResource(e.get()), 1u);
    EXPECT_EQ(cam->GetFovy(), 0x2000);
    EXPECT_FLOAT_EQ(cam->GetNearPlane(), 1.0f);
    EXPECT_FLOAT_EQ(cam->GetFarPlane(), 1000.0f);
    EXPECT_FLOAT_EQ(cam->GetAspectRatio(), 1.0f);
    EXPECT_NEAR(cam->GetPosition()->z, 10.0f, 1e-4f);
    // The eye is at z = 10 and the target is placed 100 units ahead of it, which gives -90.
    EXPECT_NEAR(cam->GetTarget()->z, -90.0f, 1e-3f);
    EXPECT_FLOAT_EQ(cam->GetUpVector()->y, 1.0f);

    // The motion animates eye x, target y and aspect: fovy set by hand stays.
    cam->SetFovy(77);
    // A value the motion does not animate, and different from the 1.0 applied at attach, so an
    // unwanted rewrite would show.
    cam->SetNearPlane(3.0f);
    sc.SetMotionFrame(10.0f);
    sc.ServerExec();
    EXPECT_EQ(cam->GetFovy(), 77);
    EXPECT_FLOAT_EQ(cam->GetNearPlane(), 3.0f);
    EXPECT_FLOAT_EQ(cam->GetAspectRatio(), 2.0f);
    EXPECT_NEAR(cam->GetPosition()->x, 10.0f, 1e-4f);
    // The three animated channels give three mask bits. Near, far and fovy are absent, which is
    // why the hand-set values stayed.
    EXPECT_EQ(QmkSpangleCamera::CalcChannelMask(static_cast<QmkEssenceCameraMotion*>(e.get())->m_pMotion),
              QMK_CAMMASK_POSITION | QMK_CAMMASK_TARGET | QMK_CAMMASK_ASPECT);
}

// Each channel yields at most one bit. 0x10000100 holds both a position and a fovy bit and gives
// position alone; 0x30000000 holds fovy and near and gives fovy. A type that matches no row gives
// 0.
TEST_F(QmkBindingTest, EachChannelTypeSetsTheFirstMaskBitWhoseTestMatches)
{
    const struct {
        Uint32 type, mask;
    } cases[] = {
        {0x100, QMK_CAMMASK_POSITION},       {0x400, QMK_CAMMASK_POSITION},
        {0x800, QMK_CAMMASK_ROTATION},       {0x4000, QMK_CAMMASK_ROTATION},
        {0x40000, QMK_CAMMASK_TARGET},       {0x100000, QMK_CAMMASK_TARGET},
        {0x10000000, QMK_CAMMASK_FOVY},      {0x200000, QMK_CAMMASK_ROLL},
        {0x400000, QMK_CAMMASK_UPTARGET},    {0x1000000, QMK_CAMMASK_UPTARGET},
        {0x2000000, QMK_CAMMASK_UPVECTOR},   {0x8000000, QMK_CAMMASK_UPVECTOR},
        {0x20000000, QMK_CAMMASK_NEAR},      {0x40000000, QMK_CAMMASK_FAR},
        {0x80000000u, QMK_CAMMASK_ASPECT},   {0x10000100, QMK_CAMMASK_POSITION},   // the earlier row wins
        {0x30000000, QMK_CAMMASK_FOVY},      {0x1, 0},
    };
    for (const auto& c : cases) {
        // A motion with a single channel, so the mask can only come from the type under test.
        QNS_SUBMOTION sub{};
        sub.fType = QNF_SUBMOTION_TYPE(c.type);
        QNS_MOTION motion{};
        motion.nSubmotion = 1;
        motion.pSubmotion = &sub;
        EXPECT_EQ(QmkSpangleCamera::CalcChannelMask(&motion), c.mask) << std::hex << c.type;
    }
    // A missing motion animates nothing, so the mask is empty rather than an error.
    EXPECT_EQ(QmkSpangleCamera::CalcChannelMask(nullptr), 0u);
}

TEST_F(QmkBindingTest, TheAppliedViewAndProjectionAreTheCamerasOwn)
{
    QmkTestChunk chunk("QHIF", qnMakeSampleCameraMotionFile());
    Essence e(SetUpQNDataInstance(chunk.Chunk()));
    e->AttachChunkData(chunk.Chunk());
    auto* ess = static_cast<QmkEssenceCameraMotion*>(e.get());
    QmkSpangleCamera sc;
    sc.AttachResource(e.get());
    QmkCamera* cam = QmkEnvGet()->GetCamera();
    // Frame -1 stands for the state straight after the attach, with no frame run; it is compared
    // with the unanimated camera record.
    for (Float frame : {-1.0f, 4.0f, 10.0f}) {
        // The bytes are used as a camera record that holds a pointer, so the buffer needs more
        // than the byte alignment it would have by default.
        alignas(8) Uint8 buf[qnsCameraMotionBufferSize];
        const QNS_CAMERAPTR* want = ess->m_pCamMotBuf;
        if (frame >= 0) {
            sc.SetMotionFrame(frame);
            sc.ServerExec();
            // The expected camera is computed from the same motion by the library itself, apart
            // from the renderable's own path through eye, target and mask.
            qnCalcCameraMotion(reinterpret_cast<QNS_CAMERAPTR*>(buf), ess->m_pCamMotBuf, ess->m_pMotion, frame);
            want = reinterpret_cast<QNS_CAMERAPTR*>(buf);
        }
        QNS_MATRIX view;
        qnMakeCameraPointerViewMatrix(&view, want);
        const QmMatrix* got = cam->GetMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got->m[i], view.m[i], 2e-3f) << "frame " << frame << " element " << i;
        QNS_MATRIX44 proj, mine;
        qnMakeCameraPointerPerspectiveMatrix(&proj, want);
        // The projection is rebuilt from the four values the camera reports, so an error in fovy,
        // aspect or either plane shows up in the elements.
        qnMakePerspectiveMatrix(&mine, cam->GetFovy(), cam->GetAspectRatio(), cam->GetNearPlane(), cam->GetFarPlane());
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(mine.m[i], proj.m[i], 1e-4f) << "frame " << frame << " element " << i;
    }
}

TEST_F(QmkBindingTest, ARotationCameraIsEvaluatedButNeverApplied)
{
    QNS_CAMERA_ROTATION rec{};
    // A value that would be plain to see if the record were applied to the camera, which is set to
    // 5 below.
    rec.Fovy = 999;
    rec.Position = {1, 2, 3};
    QNS_SUBMOTION none{};
    QNS_MOTION mot{QNF_MOTIONTYPE_CAMERA, 0, 10, 1, &none, 30, 0, 0};
    QmkEssenceCameraMotion ess;
    const QNS_CAMERAPTR ptr{QNF_CAMERATYPE_ROTATION, &rec};
    ess.AttachCameraMotionData(&mot, &ptr);
    QmkCamera* cam = QmkEnvGet()->GetCamera();
    cam->SetFovy(5);
    QmkSpangleCamera sc;
    sc.AttachResource(&ess);
    sc.ServerExec();
    EXPECT_EQ(cam->GetFovy(), 5);
    // The renderable's own record has taken on the rotation type, so the camera was evaluated; the
    // unchanged fovy shows it was not passed on.
    EXPECT_EQ(sc.GetCamera()->fType, QNF_CAMERATYPE_ROTATION);
}

TEST_F(QmkBindingTest, WithoutAMotionOrCameraTheCameraRenderableDoesNothing)
{
    QmkCamera* cam = QmkEnvGet()->GetCamera();
    cam->SetFovy(5);
    QmkSpangleCamera sc;
    // Nothing is attached at this point, so the frame has no motion and no camera to work from.
    sc.ServerExec();
    QmkEssenceCameraMotion empty;
    // Attaching reports success even when the resource holds neither motion nor camera; the frame
    // after it must cope with both being null.
    EXPECT_EQ(sc.AttachResource(&empty), 1u);
    sc.ServerExec();
    EXPECT_EQ(cam->GetFovy(), 5);
    // With nothing evaluated, the renderable's record still has the type it was created with.
    EXPECT_EQ(sc.GetCamera()->fType, QNF_CAMERATYPE_TARGET_ROLL);
}

// ---- light renderable ------------------------------------------------------------------

TEST_F(QmkBindingTest, ALightFillsOneMoreFreeRecordEachFrameAtFrameZero)
{
    QmkTestChunk chunk("QHIF", qnMakeSampleLightMotionFile());
    Essence e(SetUpQNDataInstance(chunk.Chunk()));
    e->AttachChunkData(chunk.Chunk());
    EXPECT_FLOAT_EQ(QmkLightMotionGetMaxFrame(e.get()), 10.0f);
    QmkEnv* env = QmkEnvGet();
    env->ClearLightData();
    // Each record gets an id of its own so that a write to the id field would be noticed.
    for (QmUint32 i = 0; i < env->GetLightDataNum(); ++i) env->GetLightData()[i]._LightID = QmSint32(100 + i);
    QmkSpangleLight light;
    light.AttachResource(e.get());
    // Frame 7 is set on purpose: the colour checked below is still that of frame 0, so the light
    // ignores the motion frame.
    light.SetMotionFrame(7.0f);
    // One call more than there are records: with 3 records the fourth call finds none free and
    // must leave the filled ones as they are.
    for (QmUint32 frame = 0; frame < env->GetLightDataNum() + 1; ++frame) light.ServerExec();
    for (QmUint32 i = 0; i < env->GetLightDataNum(); ++i) {
        const _qmkSpangleLightData& d = env->GetLightData()[i];
        EXPECT_EQ(d._LightSwitch, 1u);
        EXPECT_EQ(d._LightType, 1u);
        EXPECT_EQ(d._LightID, QmSint32(100 + i)) << "the id is never written";
        EXPECT_FLOAT_EQ(d._Color._r, 1.0f) << "frame 0 of the motion";
        EXPECT_FLOAT_EQ(d._Position.x, 0.0f);
        EXPECT_FLOAT_EQ(d._Position.y, 5.0f);
        EXPECT_FLOAT_EQ(d._Intensity, 1.0f);
        EXPECT_FLOAT_EQ(d._InnerRange, 2.0f);
        EXPECT_FLOAT_EQ(d._OuterRange, 20.0f);
    }
}

TEST_F(QmkBindingTest, LightsOfOtherKindsChangeNoRecord)
{
    QNS_LIGHT_TARGET_SPOT spot{};
    QNS_LIGHTPTR ptr{QNF_LIGHTTYPE_TARGET_SPOT, &spot};
    QmkEssenceLightData ess;
    ess.m_pLightPtr = &ptr;
    // The resource is put together by hand here, so the tag that the factory would give it is set
    // explicitly.
    ess.SetTag(QMK_TAG_QXLD);
    QmkEnv* env = QmkEnvGet();
    env->ClearLightData();
    QmkSpangleLight light;
    light.AttachResource(&ess);
    light.ServerExec();
    EXPECT_NE(env->GetEmptyLightData(), nullptr);
    // The first free record is still record 0: an unsupported kind does not use up a slot.
    EXPECT_EQ(env->GetEmptyLightData(), &env->GetLightData()[0]);
    QNS_LIGHT_PARALLEL par{};
    par.Direction = {0, -1, 0};
    par.Intensity = 2.0f;
    // The resource holds a pointer to ptr, so changing it in place switches the light's kind
    // without another attach.
    ptr = {QNF_LIGHTTYPE_PARALLEL, &par};
    light.ServerExec();
    EXPECT_EQ(env->GetLightData()[0]._LightType, 0u);
    EXPECT_FLOAT_EQ(env->GetLightData()[0]._Direction.y, -1.0f);
    // Detached before ess is destroyed, since the pointer names local variables that the resource
    // does not own.
    ess.m_pLightPtr = nullptr;
}

// Without a motion the record is used as it stands: each frame writes the
// same values into the next free record, and only the fields of its kind.
TEST_F(QmkBindingTest, ALightWithoutMotionWritesItsOwnFieldsIntoEachFreeRecord)
{
    QNS_LIGHT_PARALLEL par{7, {0.1f, 0.2f, 0.3f, 0.4f}, 2.5f, {0.0f, -1.0f, 0.5f}};
    QNS_LIGHT_POINT point{7, {0.5f, 0.6f, 0.7f, 0.8f}, 3.5f, {1.0f, 2.0f, 3.0f}, 4.0f, 40.0f};
    struct Case {
        QNS_LIGHTPTR ptr;
        QmUint32     type;
        bool         directional;
    };
    const Case cases[] = {{{QNF_LIGHTTYPE_PARALLEL, &par}, 0u, true}, {{QNF_LIGHTTYPE_POINT, &point}, 1u, false}};
    QmkEnv* env = QmkEnvGet();
    // Two frames fill records 0 and 1, and a third is needed to show that nothing beyond them was
    // touched.
    ASSERT_GE(env->GetLightDataNum(), 3u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        env->ClearLightData();
        for (QmUint32 i = 0; i < env->GetLightDataNum(); ++i) {
            _qmkSpangleLightData& d = env->GetLightData()[i];
            d._LightID = QmSint32(50 + i);
            // Neither light kind writes these marker values: the types are 0 and 1, and no field
            // of the two source records is -9 or -8. Whatever still holds its marker afterwards
            // was left alone.
            d._LightType = 9;
            d._Intensity = d._InnerRange = d._OuterRange = -9.0f;
            d._Position.Set(-9.0f, -9.0f, -9.0f);
            d._Direction.Set(-8.0f, -8.0f, -8.0f);
            d._Color.SetRGBA(-9.0f, -9.0f, -9.0f, -9.0f);
        }
        QNS_LIGHTPTR ptr = c.ptr;
        QmkEssenceLightData ess;
        ess.m_pLightPtr = &ptr;
        ess.SetTag(QMK_TAG_QXLD);
        QmkSpangleLight light;
        light.AttachResource(&ess);
        light.ServerExec();
        // The second frame goes to record 1, because the first one switched record 0 on and so
        // took it out of the free ones.
        light.ServerExec();
        for (QmUint32 i = 0; i < 2; ++i) {
            const _qmkSpangleLightData& d = env->GetLightData()[i];
            EXPECT_EQ(d._LightSwitch, 1u);
            EXPECT_EQ(d._LightID, QmSint32(50 + i));
            EXPECT_EQ(d._LightType, c.type);
            const QNS_RGBA& col = c.directional ? par.Color : point.Color;
            EXPECT_EQ(d._Color._r, col.r);
            EXPECT_EQ(d._Color._g, col.g);
            EXPECT_EQ(d._Color._b, col.b);
            EXPECT_EQ(d._Color._a, col.a);
            EXPECT_EQ(d._Intensity, c.directional ? 2.5f : 3.5f);
            if (c.directional) {
                EXPECT_EQ(d._Direction.x, 0.0f);
                EXPECT_EQ(d._Direction.y, -1.0f);
                EXPECT_EQ(d._Direction.z, 0.5f);
                EXPECT_EQ(d._Position.x, -9.0f) << "a parallel light has no position";
                EXPECT_EQ(d._InnerRange, -9.0f);
            } else {
                EXPECT_EQ(d._Position.x, 1.0f);
                EXPECT_EQ(d._Position.y, 2.0f);
                EXPECT_EQ(d._Position.z, 3.0f);
                EXPECT_EQ(d._InnerRange, 4.0f);
                EXPECT_EQ(d._OuterRange, 40.0f);
                EXPECT_EQ(d._Direction.x, -8.0f) << "a point light has no direction";
            }
        }
        // Record 2 is still switched off and keeps its marker type: two frames used exactly two
        // records.
        EXPECT_EQ(env->GetLightData()[2]._LightSwitch, 0u);
        EXPECT_EQ(env->GetLightData()[2]._LightType, 9u);
        ess.m_pLightPtr = nullptr;
    }
    // The environment's light records are left free again, with no record still switched on by
    // this test.
    env->ClearLightData();
}

// ---- queries ---------------------------------------------------------------------------

TEST_F(QmkBindingTest, APointOnTheViewAxisProjectsToTheScreenCentre)
{
    QmkEnv* env = QmkEnvGet();
    env->SetScreenSize(640, 480);
    QmMatrix proj;
    QmkMatrixUnit(&proj);
    // With 2 on the x and y diagonal and 1 on z, a view point (5, 0, -10) becomes (10, 0, -10).
    proj.m[0] = 2.0f;
    proj.m[5] = 2.0f;
    env->SetProjectionMatrix(&proj);
    QmMatrix view;
    QmkMatrixUnit(&view);
    env->SetCurrentMatrix(&view);
    QmFloat32 x = -1, y = -1;
    const QmVector ahead(0, 0, -10), right(5, 0, -10);
    EXPECT_TRUE(QmkCalculateProjection(nullptr, &ahead, &x, &y));
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    EXPECT_TRUE(QmkCalculateProjection(nullptr, &right, &x, &y));
    // Dividing by the projected z gives 10 / -10 = -1 half widths, so x is 320 - 320 = 0.
    EXPECT_FLOAT_EQ(x, 320.0f - (10.0f / 10.0f) * 320.0f);

    // The view turns the point before the projection: a quarter turn about Y
    // brings +X onto the view axis.
    QmMatrix turn;
    QmkMatrixUnit(&turn);
    // Column by column, x' = z and z' = -x, so the point (10, 0, 0) turns into (0, 0, -10),
    // straight ahead.
    turn.m[0] = 0.0f;
    turn.m[2] = -1.0f;
    turn.m[8] = 1.0f;
    turn.m[10] = 0.0f;
    env->SetCurrentMatrix(&turn);
    const QmVector side(10, 0, 0);
    // The outputs are reset so that the centre cannot be left over from an earlier call.
    x = y = -1;
    EXPECT_TRUE(QmkCalculateProjection(nullptr, &side, &x, &y));
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    env->SetCurrentMatrix(&view);

    // With no current environment there is no view, projection or screen size to use; the call
    // fails and leaves both outputs alone.
    QmkEnvSet(nullptr);
    x = y = 7;
    EXPECT_FALSE(QmkCalculateProjection(nullptr, &ahead, &x, &y));
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
    // Puts the runtime's own environment back as the current one.
    QmkEnvSet(_gpMyEnv);
}

// A world point through the current environment's view and projection, then
// divided by the projected z onto the screen's halves.
TEST_F(QmkBindingTest, AProjectedPointLandsOnTheScreenByItsProjectedZ)
{
    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    env->SetScreenSize(640, 481);   // an odd height: the half is 240
    QmMatrix proj, view;
    QmkMatrixUnit(&proj);
    // The x and y scales differ so that swapping them would show; z passes through unchanged.
    proj.m[0] = 2.0f, proj.m[5] = 4.0f;
    env->SetProjectionMatrix(&proj);
    QmkMatrixUnit(&view);
    view.m[14] = -10.0f;   // the eye 10 in front of the origin
    env->SetCurrentMatrix(&view);
    // Worked through: x = 1 gives 2 / -10 * 320 + 320 = 256. For (0, 1, 5) the view z is 5 - 10 =
    // -5, so y = 0.8 * 240 + 240 = 432.
    struct Case { float x, y, z, sx, sy; } cases[] = {
        {0, 0, 0, 320, 240},                                 // straight ahead: the centre
        {1, 0, 0, 2.0f / -10.0f * 320 + 320, 240},           // X / Z of the half width
        {0, 1, 5, 320, -(4.0f / -5.0f) * 240 + 240},         // Y / Z of the half height, upwards
    };
    for (const Case& c : cases) {
        QmVector p{};
        p.x = c.x, p.y = c.y, p.z = c.z;
        float sx = -1, sy = -1;
        ASSERT_TRUE(QmkCalculateProjection(nullptr, &p, &sx, &sy));
        EXPECT_FLOAT_EQ(sx, c.sx) << c.x << " " << c.y << " " << c.z;
        EXPECT_FLOAT_EQ(sy, c.sy) << c.x << " " << c.y << " " << c.z;
    }
    // A point in the eye's plane has no screen position: nothing is written.
    QmVector plane{};
    // The view moves z = 10 to 10 - 10 = 0, and the division by the projected z has no result
    // there.
    plane.z = 10.0f;
    float sx = -1, sy = -1;
    EXPECT_FALSE(QmkCalculateProjection(nullptr, &plane, &sx, &sy));
    EXPECT_EQ(sx, -1.0f);
    EXPECT_EQ(sy, -1.0f);
}

// A plain TEST without the fixture, so no runtime is started here.
TEST(QmkBindingNoRuntime, WithoutAnEnvironmentAProjectionWritesNothing)
{
    // Guards the precondition: a runtime left running by another test would make the projection
    // check meaningless.
    ASSERT_EQ(QmkEnvGet(), nullptr);
    QmVector p{};
    float sx = -1, sy = -1;
    EXPECT_FALSE(QmkCalculateProjection(nullptr, &p, &sx, &sy));
    EXPECT_EQ(sx, -1.0f);
    EXPECT_EQ(sy, -1.0f);
}
