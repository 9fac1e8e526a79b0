// The standard foot controller on a generated 17-node skeleton mesh standing
// on a test floor: ankles and toes planted, knees bent forward, feet above
// the floor left alone, no floor or disabled IK leaving the pose, and a
// model too small for the controller skipped.
#include "IKControler.h"
#include "IKSkeleton.h"
#include "Mesh.h"
#include "MeshBank.h"

#include "DvMatrixShot.h"
#include "DvObject3D.h"
#include "Math/qnMath.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>
#include <vector>

using namespace iktest;
using namespace meshtest;

namespace {

#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

constexpr float kTol = 1e-4f;

chunkfile::Bytes SkeletonBank() { return MakeModelBank(MakeIKSkeleton()->obj); }

struct V3 {
    float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len(V3 a) { return std::sqrt(Dot(a, a)); }
void ExpectNear(V3 got, V3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}
V3 Apply(const PxMatrix& m, V3 p)
{
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]};
}
V3 Model(CMesh& mesh, int node)
{
    PxMatrix m{};
    mesh.GetNodeMatrix(&m, node);
    return {m.m[12], m.m[13], m.m[14]};
}
V3 World(CMesh& mesh, int node) { return Apply(*mesh.GetWorldMatrix(), Model(mesh, node)); }
V3 Eff(IKControler& ik, int node)
{
    const PxVector& e = ik.GetIKTree()[node].pData->eff;
    return {e.x, e.y, e.z};
}

// The test floor: one height on the side of the mesh's node 7, another on
// the other side (split at world x = splitX); every query is kept.
struct TestFloor {
    float splitX = 0, sideHeight = 0, otherHeight = 0;
    bool  sideIsAbove = true;   // node 7's side lies at x > splitX
    std::vector<V3> queries;
};
TestFloor g_floor;

bool FloorHeight(float x, float y, float z, float* pHeight)
{
    g_floor.queries.push_back({x, y, z});
    *pHeight = ((x > g_floor.splitX) == g_floor.sideIsAbove) ? g_floor.sideHeight : g_floor.otherHeight;
    return true;
}

void Place(CMesh& mesh)
{
    PxMatrix* w = mesh.GetWorldMatrix();
    qnMakeTranslateMatrix(w->QNGLCast(), 5.0f, 0.5f, -3.0f);
    qnRotateYMatrix(w->QNGLCast(), w->QNGLCast(), 16384);
}

class SkeletonIKTest : public ::testing::Test {
protected:
    SkeletonIKTest() : bank_(SkeletonBank()) {}
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        g_floor = TestFloor{};
        IKControler_SetFloorHeightFunc(&FloorHeight);
        plain_ = Make();
        plain_->_Calc();
    }
    void TearDown() override { IKControler_SetFloorHeightFunc(nullptr); }
    std::unique_ptr<CMesh> Make()
    {
        auto mesh = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
        Place(*mesh);
        return mesh;
    }
    // Floors 0.3 above node 7 (ankle) and 2.0 above node 14, split between the legs.
    void FloorsUnderTheAnkles()
    {
        g_floor.splitX = 5.0f;
        g_floor.sideIsAbove = World(*plain_, 7).x > 5.0f;
        g_floor.sideHeight = World(*plain_, 7).y + 0.3f;
        g_floor.otherHeight = World(*plain_, 14).y + 2.0f;
    }
    // A mesh with the standard controller attached (the mesh holds the last reference).
    std::unique_ptr<CMesh> WithIK(IKControlerStandard** out, bool enable)
    {
        auto mesh = Make();
        auto* ik = new IKControlerStandard;
        mesh->SetIKControler(ik);
        ik->Release();
        mesh->SetIKEnable(enable ? 1 : 0);
        *out = ik;
        return mesh;
    }
    void ExpectPlainPose(CMesh& mesh)
    {
        for (int n = 0; n < 17; ++n) {
            PxMatrix a{}, b{};
            mesh.GetNodeMatrix(&a, n);
            plain_->GetNodeMatrix(&b, n);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], 1e-5f) << "node " << n << " element " << k;
        }
    }

    MeshBankRunning bank_;
    std::unique_ptr<CMesh> plain_;
};

TEST_F(SkeletonIKTest, FeetUnderTheFloorArePlantedWithKneesForward)
{
    FloorsUnderTheAnkles();
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, true);
    mesh->_Calc();

    // Ankle 7, toe 9, ankle 14, toe 16, each asked once, 5 above and z flipped.
    ASSERT_EQ(g_floor.queries.size(), 4u);
    const V3 a7 = World(*plain_, 7);
    ExpectNear(g_floor.queries[0], {a7.x, a7.y + 5.0f, -a7.z}, "ankle query");

    // The ankle 0.3 under the floor gets a target 1.0 above it, and reaches it.
    ExpectNear(World(*mesh, 7), {a7.x, g_floor.sideHeight + 1.0f, a7.z}, "left ankle");
    const V3 a14 = World(*plain_, 14);
    ExpectNear(World(*mesh, 14), {a14.x, g_floor.otherHeight + 1.0f, a14.z}, "right ankle");
    // Setups get the targets back in model space (the world is moved and turned).
    const V3 m7 = Model(*plain_, 7);
    ExpectNear(Eff(*ik, 7), {m7.x, g_floor.sideHeight + 1.0f - 0.5f, m7.z}, "ankle target");

    // Knees: bones keep their lengths, bent toward the thighs' Y side (forward,
    // the model's +X) and staying in the leg's plane.
    const V3 forward = {mesh->GetWorldMatrix()->m[0], mesh->GetWorldMatrix()->m[1], mesh->GetWorldMatrix()->m[2]};
    const V3 side = {mesh->GetWorldMatrix()->m[8], mesh->GetWorldMatrix()->m[9], mesh->GetWorldMatrix()->m[10]};
    for (int hip : {5, 12}) {
        SCOPED_TRACE(hip);
        const V3 h = World(*mesh, hip), k = World(*mesh, hip + 1), a = World(*mesh, hip + 2);
        EXPECT_NEAR(Len(k - h), kThigh, kTol);
        EXPECT_NEAR(Len(a - k), kShin, kTol);
        EXPECT_GT(Dot(k - h, forward), 1.0f);
        EXPECT_NEAR(Dot(k - h, side), 0.0f, 2e-3f);   // the quarter turns of the legs are not exact
    }

    // Toe 16 was under its floor: aimed from the foot joint at the floor
    // point under where it was.
    const V3 q16 = g_floor.queries[3];
    ASSERT_LT(q16.y - 5.0f, g_floor.otherHeight);
    const V3 target = {q16.x, g_floor.otherHeight, -q16.z};
    const V3 f15 = World(*mesh, 15);
    const V3 d = target - f15;
    const float l = Len(d);
    ExpectNear(World(*mesh, 16), {f15.x + kFoot * d.x / l, f15.y + kFoot * d.y / l, f15.z + kFoot * d.z / l}, "toe 16");
    EXPECT_GT(World(*mesh, 16).y, q16.y - 5.0f);   // closer to the floor than it was

    // Toe 9 stayed above its floor: left as evaluated, its own position as target.
    const V3 q9 = g_floor.queries[1];
    EXPECT_GT(q9.y - 5.0f, g_floor.sideHeight);
    ExpectNear(World(*mesh, 9), {q9.x, q9.y - 5.0f, -q9.z}, "toe 9");
    ExpectNear(Eff(*ik, 9), Model(*mesh, 9), "toe 9 target");
    EXPECT_NEAR(Len(World(*mesh, 9) - World(*mesh, 8)), kFoot, kTol);

    // The drawn object carries the same matrices.
    for (int n : {6, 7, 16}) {
        PxMatrix m{}, drawn{};
        mesh->GetNodeMatrix(&m, n);
        ASSERT_TRUE(mesh->GetObject3D()->GetNodeMatrix(&drawn, n));
        for (int k = 0; k < 16; ++k) EXPECT_EQ(drawn.m[k], m.m[k]) << n;
    }
}

TEST_F(SkeletonIKTest, FeetAboveTheFloorKeepTheirPoseAndTargetThemselves)
{
    g_floor.sideHeight = g_floor.otherHeight = -100.0f;
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, true);
    mesh->_Calc();
    EXPECT_EQ(g_floor.queries.size(), 4u);
    ExpectPlainPose(*mesh);
    for (int n : {7, 9, 14, 16}) ExpectNear(Eff(*ik, n), Model(*plain_, n), "own position");
}

TEST_F(SkeletonIKTest, DisabledIKChangesNothing)
{
    FloorsUnderTheAnkles();
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, false);
    mesh->_Calc();
    EXPECT_TRUE(g_floor.queries.empty());
    ExpectPlainPose(*mesh);
}

TEST_F(SkeletonIKTest, WithoutARegisteredFloorTheGroundCheckAnswersFalse)
{
    IKControler_SetFloorHeightFunc(nullptr);
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, true);
    mesh->_Calc();
    ExpectPlainPose(*mesh);
    for (int n : {7, 9, 14, 16}) ExpectNear(Eff(*ik, n), Model(*plain_, n), "own position");

    // Straight through the callback: a node far under any floor stays put.
    PxMatrix deep;
    qnMakeTranslateMatrix(deep.QNGLCast(), 0, -1000, 0);
    IKSetupData setup;
    EXPECT_FALSE(IKControlerStandard::IKCallbackGroundCheck(&deep, &setup, 7, ik));
    EXPECT_NEAR(setup.eff.y, -1000.0f, kTol);
}

TEST_F(SkeletonIKTest, TargetsReturnToTheOriginBeforeEachUpdate)
{
    g_floor.sideHeight = g_floor.otherHeight = -100.0f;
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, true);
    mesh->_Calc();
    ik->UpdatePre();
    for (int n : {7, 9, 14, 16}) ExpectNear(Eff(*ik, n), {0, 0, 0}, "reset");
    EXPECT_EQ(ik->GetMesh(), mesh.get());
    EXPECT_EQ(ik->GetIKTree()[5].IKFlag, IKNODE_NONE);
    EXPECT_EQ(ik->GetIKTree()[7].IKFlag, IKNODE_2BONE_CALLBACK);
    EXPECT_EQ(ik->GetIKTree()[16].IKFlag, IKNODE_1BONE_CALLBACK);
}

#if PX_DEBUG
TEST_F(SkeletonIKTest, AControllerBindsToOneMeshOnly)
{
    IKControlerStandard* ik = nullptr;
    auto mesh = WithIK(&ik, false);
    auto other = Make();
    EXPECT_STOP(other->SetIKControler(ik), "ASSERT! \"m_Mesh == NULL\"");
}
#endif

// The mesh bank's two-node strip: too small for the standard controller.
class SmallModelIKTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        g_floor = TestFloor{};
        g_floor.sideHeight = g_floor.otherHeight = 1000.0f;   // everything is under it
        IKControler_SetFloorHeightFunc(&FloorHeight);
    }
    void TearDown() override { IKControler_SetFloorHeightFunc(nullptr); }
    MeshBankRunning bank_;
};

TEST_F(SmallModelIKTest, AModelWithFewerNodesThanTheLegsIsSkipped)
{
    CMesh plain(kBank, kModelObject, -1, 0);
    plain.SetAnimSet(0, 0.0f, 0, 12.0f);
    CMesh mesh(kBank, kModelObject, -1, 0);
    auto* ik = new IKControlerStandard;
    mesh.SetIKControler(ik);
    ik->Release();
    mesh.SetIKEnable(1);
    mesh.SetAnimSet(0, 0.0f, 0, 12.0f);
    mesh._Calc();
    for (int n = 0; n < kNodes; ++n) EXPECT_EQ(ik->GetIKTree()[n].IKFlag, IKNODE_NONE);
    EXPECT_TRUE(g_floor.queries.empty());
    for (int n = 0; n < kNodes; ++n) {
        PxMatrix a{}, b{};
        mesh.GetNodeMatrix(&a, n);
        plain.GetNodeMatrix(&b, n);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(a.m[k], b.m[k], 1e-5f);
    }
    EXPECT_FLOAT_EQ(Model(mesh, 0).x, MotionX(0, 12.0f));   // the motion still shows
}

}  // namespace
