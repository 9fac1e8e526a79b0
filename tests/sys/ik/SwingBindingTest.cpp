// The swing joints bound to a model through the render system: the sample
// chain's node matrices evaluated with the callback on the joints' nodes, the
// first frame's plain pose, the model function put back after each
// evaluation, colliders on the parent's nodes, the debug display and the
// release of everything the binding took.
#include "SwingRig.h"

#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvSystemRunning.h"
#include "QmkHeap.h"
#include "kine/swingjoint.h"
#include "qnBinFileWriter.h"
#include "qnSampleModels.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace swingtest;

namespace {

constexpr int kLinks = 6;

void Untouched(PxSint32, PxMatrix*, uintptr_t) {}

class SwingBindingTest : public SwingRig {
protected:
    void SetUp() override
    {
        SwingRig::SetUp();
        ASSERT_TRUE(system_.Ok());
        const auto chain = qnMakeSampleChain(kLinks);
        modelImage_ = qnMakeModelBinFile(chain->obj);
        model_ = new DvModel(modelImage_.data(), PxUint32(modelImage_.size()), false);
        ASSERT_FALSE(model_->CheckError());
        ASSERT_EQ(model_->GetNodeCount(), kLinks + 1);
    }
    void TearDown() override
    {
        swing_.reset();
        model_->Destroy();
        DvSystemBeginFrame();
        DvSystemEndFrame();
        SwingRig::TearDown();
    }
    void Bind(const std::vector<uint8_t>& image, const std::vector<uint8_t>& colli = {})
    {
        image_ = image;
        swing_ = std::make_unique<SwingJoint>(image_.data(), image_.size(), model_, nullptr, nullptr,
                                              colli.empty() ? nullptr : colli.data(), colli.size());
        ASSERT_NE(swing_->GetSwingJoint(), nullptr);
    }
    void Frame()
    {
        swing_->Pre();
        swing_->Exec();
    }
    PxVector NodeOf(int n) const
    {
        const PxMatrix& m = swing_->GetMatrixShot()->m_pMtxList[n];
        return V(m.m[12], m.m[13], m.m[14]);
    }

    DvSystemRunning system_;
    std::vector<Uint8> modelImage_;
    DvModel* model_ = nullptr;
    std::unique_ptr<SwingJoint> swing_;
};

}  // namespace

TEST_F(SwingBindingTest, TheChainOfTheSampleModelSwingsDownAndTheFirstFrameIsPlain)
{
    const QmSint32 blocks = QmkHeapGetAllocNumber();
    Bind(JointImage({Chain(1, kLinks - 1)}));
    ASSERT_TRUE(swing_->GetSwingJoint()->IsInit());
    EXPECT_EQ(swing_->GetSwingJoint()->GetJointNum(), kLinks - 1);
    EXPECT_FLOAT_EQ(NodeOf(kLinks).x, float(kLinks));   // the base pose: the lengths come from it
    DvCallbackSetModelFunction(Untouched);
    Frame();
    EXPECT_FALSE(swing_->GetSwingJoint()->IsReset());
    EXPECT_FLOAT_EQ(NodeOf(kLinks).y, 0.0f);
    for (int f = 0; f < 200; ++f) Frame();
    EXPECT_EQ(DvCallbackGetModelFunction(), &Untouched);   // the swing's callback only for its evaluation
    EXPECT_LT(NodeOf(kLinks).y, -2.0f);
    for (int n = 2; n <= kLinks; ++n) EXPECT_NEAR((NodeOf(n) - NodeOf(n - 1)).Length(), 1.0f, 1e-3f) << n;
    // The drawable object draws the swung matrices.
    PxMatrix drawn;
    ASSERT_EQ(swing_->GetObject()->GetNodeMatrix(&drawn, kLinks), 1);
    EXPECT_NEAR(drawn.m[13], NodeOf(kLinks).y, 1e-5f);
    swing_.reset();
    EXPECT_EQ(QmkHeapGetAllocNumber(), blocks);
}

// A collider on a node of the parent's object is placed from the parent's
// world matrix and that node; the joints' body matrix moves the chain.
TEST_F(SwingBindingTest, ParentCollidersAndTheBodyMatrixPlaceTheChain)
{
    SglJointCollision onParent = Ball(V(0, 0, 0), 0.5f);
    onParent.type = SGLJOINT_CAP_PARENT;
    onParent.nodeno = 2;
    onParent.offset = V(0, 1, 0);
    Bind(JointImage({Chain(1, kLinks - 1)}, {onParent}));
    DvObject3D parent(model_);
    PxMatrix parentWorld, body;
    PxMatrixUnit(parentWorld);
    PxMatrixTranslateZ(parentWorld, -5.0f);
    PxMatrixUnit(body);
    PxMatrixTranslateY(body, 10.0f);
    swing_->SetParentObject(&parent);
    swing_->SetParentMatrix(&parentWorld);
    swing_->SetMatrix(&body);
    Frame();
    Frame();
    const SglJointColliData_Work& w = swing_->GetSwingJoint()->GetColWork()[0];
    EXPECT_EQ(w.type, SGLJOINTCOL_CAP);
    EXPECT_NEAR(w.cap.c1.x, 2.0f, 1e-5f);
    EXPECT_NEAR(w.cap.c1.y, 1.0f, 1e-5f);
    EXPECT_NEAR(w.cap.c1.z, -5.0f, 1e-5f);
    for (int f = 0; f < 100; ++f) Frame();
    EXPECT_LT(NodeOf(kLinks).y, -2.0f);   // the list stays in model space: the fall is the body's gravity
}

TEST_F(SwingBindingTest, TheDebugDisplayQueuesItsShapesInTheDebugConfigurationOnly)
{
    Bind(JointImage({Chain(1, 2)}, {Ball(V(2, -2, 0), 0.5f)}, V(0.5f, 0, 0)));
    DvEnv env(256);
    DvEnv* previous = DvEnvGet();
    DvEnvSet(&env);
    swing_->SetDebugModeEnable(1);
    Frame();
    Frame();
#if PX_DEBUG
    EXPECT_GT(env.GetEntryNum(), 0);
#else
    EXPECT_EQ(env.GetEntryNum(), 0);   // release has no debug display
#endif
    if (previous) DvEnvSet(previous);
}

#if PX_DEBUG
// Capsules and planes are drawn; an unusable collider only names itself.
TEST_F(SwingBindingTest, TheColliderDisplayDrawsEachKindAndNamesAnUnusableOne)
{
    DvEnv env(512);
    DvEnv* previous = DvEnvGet();
    DvEnvSet(&env);
    DvSystemBeginFrame();
    SglJointColliData_Work work[3] = {};
    work[0].type = SGLJOINTCOL_CAP;
    work[0].cap.c1 = V(0, 0, 0);
    work[0].cap.c2 = V(1, 0, 0);
    work[0].cap.r = 0.5f;
    work[1].type = SGLJOINTCOL_FLAT;
    work[1].cap.c1 = V(0, -1, 0);
    work[1].cap.c2 = V(0, 3, 0);
    work[2].type = SGLJOINTCOL_NONE;
    PxUint32 zOpaque = 7, zTranslucent = 7;
    env.SetZBufferTest(1, 1);
    SglJointColDebugColDisp(work, 2, 1);
    const PxSint32 drawn = env.GetEntryNum();
    EXPECT_GT(drawn, 0);
    env.GetZBufferTest(&zOpaque, &zTranslucent);
    EXPECT_EQ(zOpaque, 1u);   // put back
    SglJointColDebugColDisp(work + 2, 1, -1);
    EXPECT_EQ(env.GetEntryNum(), drawn);
    const std::vector<DvPrintedText> printed = DvSystemRunning::Printed();
    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(),
                            [](const DvPrintedText& t) { return t.text == "Error Collision !!"; }));
    const PxMatrix base = PX_UNIT_MATRIX;
    const PxVector calm = V(0.0005f, 0, 0), wind = V(0.1f, 0, 0);
    SglJointColDebugWindDisp(&base, &calm);
    EXPECT_EQ(env.GetEntryNum(), drawn);
    SglJointColDebugWindDisp(&base, &wind);
    SglJointColDebugAxisDisp(&base);
    EXPECT_GT(env.GetEntryNum(), drawn);
    DvSystemEndFrame();
    if (previous) DvEnvSet(previous);
}
#endif

// Each evaluation takes its callbacks off the drawable's nodes again: the
// object draws, and evaluates later, without the swing.
TEST_F(SwingBindingTest, CallbacksLastOneEvaluation)
{
    Bind(JointImage({Chain(1, kLinks - 1)}));
    for (int f = 0; f < 3; ++f) {
        Frame();
        const DvQnTree* flags = swing_->GetObject()->GetNodeFlag();
        ASSERT_NE(flags, nullptr);
        for (int n = 0; n <= kLinks; ++n) EXPECT_EQ(flags[n].system_flag & DV_OBJECT3D_NODE_CALLBACK, 0u) << f << n;
    }
    EXPECT_LT(NodeOf(kLinks).y, 0.0f);   // the later frames did swing
}

// Without a parent object the stand-in parent leaves the matrix as it is;
// with one it places the coordinate on the parent's node.
TEST_F(SwingBindingTest, TheStandInParentConvertsOnlyWithAnObject)
{
    Bind(JointImage({Chain(1, kLinks - 1)}));
    DvDummySpangle parent;
    QmMatrix out, coordinate;
    for (int i = 0; i < 16; ++i) {
        out.m[i] = float(i + 1);
        coordinate.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    coordinate.m[13] = 2.0f;
    const QmMatrix before = out;
    EXPECT_EQ(parent.GetNodeConverted(&out, &coordinate, 3), 1u);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    parent.m_Obj = swing_->GetObject();
    swing_->Exec();
    EXPECT_EQ(parent.GetNodeConverted(&out, &coordinate, 3), 1u);
    EXPECT_FLOAT_EQ(out.m[12], NodeOf(3).x);
    EXPECT_FLOAT_EQ(out.m[13], NodeOf(3).y + 2.0f);
}
