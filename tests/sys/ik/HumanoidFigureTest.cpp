// The sample tree's generated soldier figures read back through the bank
// loader: every kind's model has the node layout the kinds and the foot IK
// address (ankles 1 above the ground, the leg chains, the weapon node on the
// right hand), its motions play and move the bones they name, the standard
// foot controller plants the feet of a figure, and the soldiers' collision
// bank holds character collision on the figure's nodes.
#include "IKControler.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MkfsSoldiers.h"
#include "qnHumanoid.h"

#include "DataContainer.h"
#include "DvObject3D.h"
#include "collision/collision_chara.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

using namespace meshtest;

namespace {

chunkfile::Bytes SampleTreeBank(int bank)
{
    const std::string path = std::string(SHOOTER_SAMPLE_FS "/bank/") + DataBankTypeTable[bank].string + ".bnk";
    std::ifstream in(path, std::ios::binary);
    return chunkfile::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FigurePos {
    float x, y, z;
};
FigurePos FigureNodePos(CMesh& mesh, int node)
{
    PxMatrix m{};
    mesh.GetNodeMatrix(&m, node);
    return {m.m[12], m.m[13], m.m[14]};
}

// A floor above the ankles (1.0) and the toes.
bool FigureFloorHeight(float, float, float, float* height)
{
    *height = 1.6f;
    return true;
}

}  // namespace

TEST(HumanoidFigure, EveryKindLoadsWithItsLayoutAndMotions)
{
    for (const mkfs::SoldierKind& kind : mkfs::SoldierKinds()) {
        SCOPED_TRACE(kind.name);
        const chunkfile::Bytes image = SampleTreeBank(kind.bank);
        ASSERT_FALSE(image.empty());
        MeshBankRunning bank(image);
        ASSERT_TRUE(bank.Ok());
        CMesh mesh(kBank, 0, -1, 0);
        ASSERT_NE(mesh.GetObject3D(), nullptr);
        EXPECT_EQ(mesh.GetObject3D()->GetNodeCount(), kind.nodes);
        mesh.SetBankAnimationEntryPoint(kBank, kind.motionEntry);
        mesh.SetAnimSet(kQnHumanoidIdle, 0.0f, 0, 0.0f);
        mesh._Calc();
        // The bind pose under the idle motion's first frame keeps the legs.
        for (int ankle : {7, 14}) EXPECT_NEAR(FigureNodePos(mesh, ankle).y, 1.0f, 2e-3f) << ankle;
        EXPECT_NEAR(FigureNodePos(mesh, 5).x, 1.0f, 2e-3f);    // left thigh at +x
        EXPECT_NEAR(FigureNodePos(mesh, 12).x, -1.0f, 2e-3f);  // right thigh
        EXPECT_GT(FigureNodePos(mesh, 29).y, 16.0f);           // the head on top
        EXPECT_GT(FigureNodePos(mesh, 9).z, FigureNodePos(mesh, 7).z);   // toes forward (+z)
        // The weapon node hangs below the right hand.
        const FigurePos hand = FigureNodePos(mesh, 35), weapon = FigureNodePos(mesh, kind.weaponNode);
        EXPECT_NEAR(std::hypot(weapon.x - hand.x, weapon.y - hand.y, weapon.z - hand.z), std::hypot(0.5f, 0.2f),
                    1e-3f);

        // Every motion is there and moves the figure out of its bind pose
        // somewhere in its first 8 frames; walking swings the thighs apart,
        // dying lays the body down.
        for (int m = 0; m < kQnHumanoidMotionCount; ++m) {
            SCOPED_TRACE(qnHumanoidMotionName(m));
            mesh.SetAnimSet(PxUint32(m), 0.0f, 0, 8.0f);
            mesh._Calc();
            float moved = 0.0f;
            for (int n = 0; n < kQnHumanoidNodes; ++n) {
                const FigurePos p = FigureNodePos(mesh, n);
                const QNS_VECTOR bind = qnHumanoidNodePosition(n);
                moved = std::max(moved, std::hypot(p.x - bind.x, p.y - bind.y, p.z - bind.z));
            }
            EXPECT_GT(moved, 0.2f);
        }
        mesh.SetAnimSet(kQnHumanoidWalk, 0.0f, 0, 0.0f);
        mesh._Calc();
        const float leftKnee = FigureNodePos(mesh, 6).z, rightKnee = FigureNodePos(mesh, 13).z;
        EXPECT_GT(std::fabs(leftKnee - rightKnee), 1.5f);
        mesh.SetAnimSet(kQnHumanoidDeath, 0.0f, 0, 40.0f);
        mesh._Calc();
        EXPECT_LT(FigureNodePos(mesh, 29).y, 3.0f);
        EXPECT_LT(FigureNodePos(mesh, 29).z, -12.0f);   // fallen backward
    }
}

TEST(HumanoidFigure, FootIKPlantsTheFiguresFeet)
{
    MeshBankRunning bank(SampleTreeBank(mkfs::FindSoldierKind(0)->bank));
    ASSERT_TRUE(bank.Ok());
    IKControler_SetFloorHeightFunc(&FigureFloorHeight);
    CMesh mesh(kBank, 0, -1, 0);
    mesh.SetBankAnimationEntryPoint(kBank, 2);
    mesh.SetAnimSet(kQnHumanoidIdle, 0.0f, 0, 0.0f);
    auto* ik = new IKControlerStandard;
    mesh.SetIKControler(ik);
    ik->Release();
    mesh.SetIKEnable(1);
    mesh._Calc();
    // The layout has the controller's nodes: both ankles lifted to 1.0 above
    // the floor, knees bent, the thighs where they were.
    for (int ankle : {7, 14}) {
        SCOPED_TRACE(ankle);
        EXPECT_NEAR(FigureNodePos(mesh, ankle).y, 2.6f, 1e-3f);
        EXPECT_NEAR(FigureNodePos(mesh, ankle - 2).y, 8.0f, 1e-3f);
        const FigurePos thigh = FigureNodePos(mesh, ankle - 2), knee = FigureNodePos(mesh, ankle - 1), foot = FigureNodePos(mesh, ankle);
        EXPECT_NEAR(std::hypot(knee.x - thigh.x, knee.y - thigh.y, knee.z - thigh.z), 3.5f, 1e-3f);
        EXPECT_NEAR(std::hypot(foot.x - knee.x, foot.y - knee.y, foot.z - knee.z), 3.5f, 1e-3f);
    }
    IKControler_SetFloorHeightFunc(nullptr);
}

TEST(HumanoidFigure, CollisionBankCoversTheFigureAndTheWeapons)
{
    MeshBankRunning bank(SampleTreeBank(mkfs::FindSoldierKind(0)->bank));
    ASSERT_TRUE(bank.Ok());
    ASSERT_TRUE(bank.LoadAt(mkfs::kSoldierCollisionBank, SampleTreeBank(mkfs::kSoldierCollisionBank)));
    for (int entry = 0; entry < mkfs::kSoldierCollisionEntries; ++entry) {
        SCOPED_TRACE(entry);
        ASSERT_EQ(DataMgr_GetKind(mkfs::kSoldierCollisionBank, entry), PxUint32(DATA_KIND_CCDB));
        auto* chunk = static_cast<CDataContainer*>(DataMgr_GetData(mkfs::kSoldierCollisionBank, entry));
        ASSERT_NE(chunk, nullptr);
        const SAPCharacterCollisionData* data = CCharaCollisionCheckData(chunk->GetData(), chunk->GetDataSize());
        ASSERT_NE(data, nullptr);
        ASSERT_GT(data->cnt, 0u);
        std::set<PxUint32> nodes;
        for (PxUint32 i = 0; i < data->cnt; ++i) {
            nodes.insert(data->collision[i].node);
            EXPECT_LE(data->collision[i].shape, PxUint32(CCDB_SHAPE_BOX));
            EXPECT_GT(data->collision[i].length1, 0.0f);
        }
        if (entry < 12 || entry > 14) {
            EXPECT_EQ(nodes, std::set<PxUint32>{0});   // the weapon's one node
            continue;
        }
        // Head (damage part 0) and chest everywhere; arms (2, 3) and legs
        // (4, 5) on the whole bodies.
        EXPECT_TRUE(nodes.count(29) && nodes.count(19));
        EXPECT_EQ(nodes.count(22) + nodes.count(33) + nodes.count(5) + nodes.count(12), entry == 12 ? 0u : 4u);
        EXPECT_LT(*nodes.rbegin(), PxUint32(kQnHumanoidNodes));
    }
}

// The grenadier's, rocket, flame and kind-11 soldiers' figures and their
// weapons' and projectiles' banks, as the kinds load them: the figure with
// its motions from entry 1; each weapon with its two motions from entry 2; the grenade with its material entry 1 and motions 3 and 4;
// the launcher with the rocket's seat (node 5) at its mouth and motions 3
// and 4; the rocket with its material entry 0 (a model: drawn plain), its
// exhaust nodes 2 and 3 and its motion 5.
TEST(HumanoidFigure, KindFiguresAndProjectilesHaveWhatTheKindsLoad)
{
    for (const mkfs::KindFigure& figure : mkfs::KindFigures()) {
        SCOPED_TRACE(figure.name);
        MeshBankRunning bank(SampleTreeBank(figure.bank));
        ASSERT_TRUE(bank.Ok());
        CMesh mesh(kBank, 0, -1, 0);
        ASSERT_NE(mesh.GetObject3D(), nullptr);
        EXPECT_EQ(mesh.GetObject3D()->GetNodeCount(), kQnHumanoidNodes);
        for (int m = 0; m < kQnHumanoidMotionCount; ++m)
            EXPECT_EQ(DataMgr_GetKind(kBank, 1 + m), PxUint32(DATA_KIND_DMOT)) << m;
    }
    // A weapon shot out of the hand plays its motion 1.
    for (const mkfs::WeaponBank& weapon : mkfs::WeaponBanks()) {
        SCOPED_TRACE(weapon.bank);
        MeshBankRunning bank(SampleTreeBank(weapon.bank));
        ASSERT_TRUE(bank.Ok());
        for (int entry : {2, 3}) EXPECT_EQ(DataMgr_GetKind(kBank, entry), PxUint32(DATA_KIND_DMOT)) << entry;
    }
    std::set<uint32_t> colours;
    for (const mkfs::KindFigure& figure : mkfs::KindFigures()) colours.insert(figure.colour);
    for (const mkfs::SoldierKind& kind : mkfs::SoldierKinds()) colours.insert(kind.colour);
    EXPECT_EQ(colours.size(), mkfs::KindFigures().size() + mkfs::SoldierKinds().size());

    {
        MeshBankRunning bank(SampleTreeBank(mkfs::kGrenadeBank));
        ASSERT_TRUE(bank.Ok());
        CMesh grenade(kBank, 0, kBank, 1);
        ASSERT_NE(grenade.GetObject3D(), nullptr);
        EXPECT_GE(grenade.GetObject3D()->GetNodeCount(), 1);
        for (int entry : {3, 4}) EXPECT_EQ(DataMgr_GetKind(kBank, entry), PxUint32(DATA_KIND_DMOT)) << entry;
    }
    MeshBankRunning bank(SampleTreeBank(mkfs::kRocketBank));
    ASSERT_TRUE(bank.Ok());
    CMesh launcher(kBank, 0, -1, 0);
    ASSERT_NE(launcher.GetObject3D(), nullptr);
    ASSERT_GT(launcher.GetObject3D()->GetNodeCount(), 5);
    launcher.SetBankAnimationEntryPoint(kBank, 3);
    launcher.SetAnimSet(0, 0.0f, 0, 0.0f);
    launcher._Calc();
    EXPECT_GT(FigureNodePos(launcher, 5).z, FigureNodePos(launcher, 0).z + 2.0f);   // the mouth, ahead
    CMesh rocket(kBank, 1, kBank, 0);
    ASSERT_NE(rocket.GetObject3D(), nullptr);
    EXPECT_GT(rocket.GetObject3D()->GetNodeCount(), 3);
    EXPECT_EQ(rocket.GetMaterialModel(), nullptr);
    for (int entry : {3, 4, 5}) EXPECT_EQ(DataMgr_GetKind(kBank, entry), PxUint32(DATA_KIND_DMOT)) << entry;
}
