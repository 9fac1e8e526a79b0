// The object kinds' factory, the enemy base's attack tokens and damage
// choice, the generic stage object over the strip bank, and the natives on
// one object by ID.
#include "BaseNoAutoObject.h"
#include "BriCallFunc.h"
#include "BriTestSupport.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "IniFileDecl.h"
#include "KVEnemyObject.h"
#include "KVEnemy_Gun.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"
#include "ObjectFactory.h"
#include "ObjectData.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "SMStateBlain.h"
#include "ZtMath.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <unistd.h>

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;

// ---- factory ------------------------------------------------------------------------

TEST(ObjectCoreFactory, TypeTableNamesKindsAndGaps)
{
    struct Case { int type; ObjectTypeKind kind; };
    const Case cases[] = {
        {0, ObjectTypeKind::OwnClass},   {32, ObjectTypeKind::OwnClass},  {48, ObjectTypeKind::OwnClass},
        {87, ObjectTypeKind::OwnClass},  {200, ObjectTypeKind::OwnClass}, {205, ObjectTypeKind::OwnClass},
        {52, ObjectTypeKind::Generic},   {86, ObjectTypeKind::Generic},   {107, ObjectTypeKind::Generic},
        {116, ObjectTypeKind::Generic},  {140, ObjectTypeKind::Generic},  {15, ObjectTypeKind::None},
        {53, ObjectTypeKind::None},      {64, ObjectTypeKind::None},      {141, ObjectTypeKind::None},
        {199, ObjectTypeKind::None},     {206, ObjectTypeKind::None},     {-1, ObjectTypeKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(GetObjectTypeKind(c.type), c.kind);
        GenericObjectParam p;
        EXPECT_EQ(GetGenericObjectParam(c.type, &p), c.kind == ObjectTypeKind::Generic);
    }
}

TEST(ObjectCoreFactory, GenericRowsCarryTheirParameters)
{
    GenericObjectParam vekko, bottle, door107, door116, rock;
    ASSERT_TRUE(GetGenericObjectParam(52, &vekko) && GetGenericObjectParam(86, &bottle));
    EXPECT_STREQ(vekko.AdtFile, "m0530_vko_no.adt");
    EXPECT_STREQ(bottle.AdtFile, vekko.AdtFile);   // one table on two banks
    EXPECT_NE(vekko.ModelBank, bottle.ModelBank);
    EXPECT_EQ(vekko.CirecleShadowType, 3);

    ASSERT_TRUE(GetGenericObjectParam(107, &door107) && GetGenericObjectParam(116, &door116));
    EXPECT_EQ((std::array{door107.ModelBank, door107.ModelID, door107.MotionEntryPoint, door107.ColBank, door107.ColID}),
              (std::array{38, 9, 29, 38, 9}));
    EXPECT_EQ((std::array{door116.ModelID, door116.MotionEntryPoint, door116.ColID}), (std::array{0, 20, 0}));
    EXPECT_EQ(door107.category, 0);

    ASSERT_TRUE(GetGenericObjectParam(104, &rock));
    EXPECT_EQ((std::array{rock.ModelID, rock.MotionEntryPoint, rock.ColID, rock.MatBank, rock.MatID}),
              (std::array{5, 21, 5, 36, 9}));
    EXPECT_TRUE(rock.UseFlash);
    EXPECT_EQ(GetObjectAdtPath(rock.AdtFile), "../fs/kalvret/object/m102_rock_fl.adt");
}

#if PX_DEBUG
TEST(ObjectCoreFactoryDeathTest, UnknownTypeStopsOnTheFrameworkAssertion)
{
    ObjectListData_BinFile list;
    list.AddObject().Set(1, 53);
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); CreateKalvretObject(list.GetObjectData(0)); }, "ASSERT! \"false\"");
}
#else
TEST(ObjectCoreFactory, UnknownTypeGivesNoObjectInRelease)
{
    ObjectListData_BinFile list;
    list.AddObject().Set(1, 206);
    EXPECT_EQ(CreateKalvretObject(list.GetObjectData(0)), nullptr);
}
#endif

// ---- enemy base -----------------------------------------------------------------------

namespace {

class TestEnemy : public KVEnemyObject {
public:
    TestEnemy(unsigned id, unsigned target) : KVEnemyObject(0u, id) { AtkTarget_ = target; }
    void DoAttack(int, int, int) override {}
};

class ObjectCoreEnemy : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        Res::g_GlobalBriVMVarMgr.ClearVariable();
    }
    static int Var(PxUint32 no) { return Res::g_GlobalBriVMVarMgr.GetVar(no).GetIntVal(); }
};

}  // namespace

TEST_F(ObjectCoreEnemy, StartsWithTheBaseValues)
{
    TestEnemy e(3, ATK_TARGET_NONE);
    EXPECT_EQ(std::bit_cast<PxUint32>(e.MaxHP_), 0x7F7FFFFFu);
    EXPECT_EQ(e.MedalNum_, -1);
    EXPECT_EQ(e.AttackWaitCurrentCount_, 0x7FFFFFFF);
    EXPECT_EQ(e.TextHandle_, 0xFFFFFFFFu);
    EXPECT_EQ(e.VoiceHandle_.value, -1);
}

TEST_F(ObjectCoreEnemy, OneEnemyHoldsEachPlayersToken)
{
    TestEnemy e7(7, ATK_TARGET_1P), e9(9, ATK_TARGET_1P), e2p(11, ATK_TARGET_2P);
    e7.SetAttackFlag(1);
    EXPECT_EQ((std::array{Var(1024), Var(1025), Var(1026)}), (std::array{1, 7, 0}));
    EXPECT_TRUE(e7.IsAttacking_1P() && e7.IsAttacking());
    EXPECT_FALSE(e9.IsAttackPermission(false));
    EXPECT_TRUE(e2p.IsAttackPermission(false));   // the other player's token is free
    e7.SetAttackFlag(0);
    EXPECT_TRUE(e9.IsAttackPermission(false));
    EXPECT_EQ(Var(1025), 7);   // the holder's ID stays
}

TEST_F(ObjectCoreEnemy, BothTargetsTakeAndFreeBothTokens)
{
    TestEnemy both(5, ATK_TARGET_BOTH), p2(6, ATK_TARGET_2P);
    both.SetAttackFlag(3);
    EXPECT_EQ((std::array{Var(1024), Var(1025), Var(1026), Var(1027)}), (std::array{3, 5, 3, 5}));
    EXPECT_FALSE(p2.IsAttackPermission(false));
    // A non-holder frees the token anyway.
    p2.SetAttackFlag(0);
    EXPECT_TRUE(both.IsAttacking_1P());
    EXPECT_FALSE(both.IsAttacking_2P());
    both.SetAttackFlag(0);
    EXPECT_FALSE(both.IsAttacking());
    EXPECT_EQ(Var(1025), 5);
}

// The token variables name the holder, but a token counts only for a player
// the enemy's current target concerns.
TEST_F(ObjectCoreEnemy, HeldTokensCountOnlyForThePlayersOfTheTarget)
{
    TestEnemy e(5, ATK_TARGET_BOTH);
    e.SetAttackFlag(1);
    const struct {
        unsigned target;
        bool p1, p2;
    } cases[] = {{ATK_TARGET_BOTH, true, true}, {ATK_TARGET_1P, true, false}, {ATK_TARGET_2P, false, true}};
    for (const auto& c : cases) {
        e.SetAttackTarget(c.target);
        EXPECT_EQ(e.IsAttacking_1P(), c.p1) << c.target;
        EXPECT_EQ(e.IsAttacking_2P(), c.p2) << c.target;
        EXPECT_TRUE(e.IsAttacking()) << c.target;
    }
}

using ObjectCoreEnemyDeathTest = ObjectCoreEnemy;

TEST_F(ObjectCoreEnemyDeathTest, TokensNeedATargetAndPermission)
{
    TestEnemy none(1, ATK_TARGET_NONE), a(2, ATK_TARGET_1P), b(3, ATK_TARGET_BOTH);
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); none.IsAttackPermission(false); }, "GetAttackTarget\\(\\) != ATK_TARGET_NONE");
    a.SetAttackFlag(1);
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); b.SetAttackFlag(1); }, "IsAttackPermission\\( false \\) == true");
}

TEST(ObjectCoreDamage, PartsKindOfEachBone)
{
    const std::pair<int, int> cases[] = {{0, 1}, {3, 1}, {4, 4}, {10, 4}, {11, 5}, {17, 5}, {18, 1}, {20, 1},
                                         {21, 2}, {27, 2}, {28, 0}, {31, 0}, {32, 3}, {38, 3}, {39, 1}};
    for (auto [bone, kind] : cases) EXPECT_EQ(GetDamagePartsKind(bone), kind) << bone;
}

// A bone outside the soldier skeleton is kind 1; the debug configuration
// stops there, and at a list without two ordinary reactions.
TEST(ObjectCoreDamage, ABoneOutsideTheSkeletonIsKindOneAndStopsTheDebugConfiguration)
{
#if PX_DEBUG
    EXPECT_DEATH((dup2(2, 1), GetDamagePartsKind(40)), "ASSERT! \"false\"");
    EXPECT_DEATH((dup2(2, 1), GetDamagePartsKind(-1)), "ASSERT! \"false\"");
    int list[] = {1, 2, 3};
    EXPECT_DEATH((dup2(2, 1), GetDefautDamageMotion(1, list, 3, 1, false)), "ASSERT! \"FinalAction > 1\"");
#else
    EXPECT_EQ(GetDamagePartsKind(40), 1);
    EXPECT_EQ(GetDamagePartsKind(-1), 1);
    EXPECT_EQ(GetDamagePartsKind(0x7FFFFFFF), 1);
#endif
}

TEST(ObjectCoreDamage, DefaultDamageMotionFollowsTheDraws)
{
    int list[] = {10, 11, 12, 20, 21};
    KalvretRand ref;
    auto run = [&](int current, bool final) {
        Res::g_RandGen.SetSeed(77);
        ref.SetSeed(77);
        return GetDefautDamageMotion(current, list, 5, 3, final);
    };
    // Final: one draw into the final entries.
    EXPECT_EQ(run(10, true), list[ref.rand() % 2 + 3]);
    // Ordinary, first draw differs from the current action.
    const int first = run(-1, false);
    EXPECT_EQ(first, list[ref.rand() % 3]);
    // All ordinary entries equal to the current action: that action comes back after two draws.
    int same[] = {4, 4, 4, 20, 21};
    Res::g_RandGen.SetSeed(5);
    ref.SetSeed(5);
    EXPECT_EQ(GetDefautDamageMotion(4, same, 5, 3, false), 4);
    ref.rand();
    ref.rand();
    EXPECT_EQ(Res::g_RandGen.rand(), ref.rand());   // exactly two numbers were drawn
}

// ---- generic stage object over the strip bank ------------------------------------------

namespace {

class ObjectCoreGeneric : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        Res::g_GlobalBriVMVarMgr.ClearVariable();
        KalvretRegisterObjectNatives();
        KalvretRegisterObjectStateNatives();
        Res::g_pObjMgr = &m_mgr;
        g_pMeshMan = new CMeshManager();
        KalvretAttachMeshManager(true);
    }
    void TearDown() override
    {
        m_mgr.ClearObject();
        KalvretAttachMeshManager(false);
        delete g_pMeshMan;
        g_pMeshMan = nullptr;
        Res::g_pObjMgr = nullptr;
        Res::g_pTargetObj = nullptr;
        BriTest::TearDown();
    }
    // Three models of a node chain, then node motions up to entry last.
    static chunkfile::List ChainModels(const QnSampleModel& chain, int last)
    {
        chunkfile::List models;
        for (int e = 0; e <= last; ++e)
            models.push_back(e <= 2 ? meshtest::ModelChunk(chain.obj) : meshtest::NodeMotionChunk(0));
        return models;
    }
    // A generic object of type on the strip bank, without collision or table.
    BaseNoAutoObject* Make(int id, int type)
    {
        ObjectData_BinFile& rec0 = m_records.emplace_back();   // a deque: earlier records stay put
        rec0.Set(id, type);
        ObjectMovePath_BinFile& path = rec0.AddMovePath();
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(3, 0, 0), MUVECTOR(7, 0, 0), MUVECTOR(10, 0, 0)));
        path.AddLabel(0.0f, 0.0f);
        const IObjectData* rec = &m_records.back();
        auto* obj = new BaseNoAutoObject(rec, meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, -1, -1, "",
                                         1, 2, false, -1, -1);
        m_mgr.AddObject(obj);
        obj->OnInitialize();
        obj->OnSleep();
        return obj;
    }

    meshtest::MeshBankRunning m_bank;
    std::deque<ObjectData_BinFile> m_records;
    ObjectManager m_mgr;
};

}  // namespace

TEST_F(ObjectCoreGeneric, TypeAdjustmentsOfTheRecordForm)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* plain = Make(1, 52);
    BaseNoAutoObject* door = Make(2, 107);
    BaseNoAutoObject* rock = Make(3, 101);
    BaseNoAutoObject* heli = Make(4, 96);
    EXPECT_EQ(plain->HitEffect_, "EF_3D_HT_ENEMY");
    EXPECT_TRUE(plain->DeadEffectName_.empty());
    EXPECT_EQ(std::bit_cast<PxUint32>(plain->MaxHP_), 0x7F7FFFFFu);
    EXPECT_EQ(door->MaxHP_, 0.0f);
    EXPECT_EQ(rock->DeadEffectName_, "EF_3D_EXP_M_A");
    EXPECT_EQ(rock->MedalNum_, 1);
    EXPECT_TRUE(rock->IsRock_ && !plain->IsRock_);
    EXPECT_EQ((std::array{heli->RoterBone_, heli->RoterParentBone_}), (std::array{39, 2}));
    EXPECT_EQ(plain->GetActionMesh()->GetCMesh()->GetCircleShadowType(), 2);
    ASSERT_EQ(plain->MeshList_.size(), 1u);
    EXPECT_EQ(plain->MeshList_[0], plain->GetActionMesh()->GetCMesh());
}

// The players' boat, the jeep and truck props list a shadow model after the
// main one; the boat also hits with wood and has no hit points.
TEST_F(ObjectCoreGeneric, ShadowModelsAndTheBoatsHitOfTheRecordForm)
{
    ASSERT_TRUE(m_bank.Ok());
    const std::unique_ptr<QnSampleModel> chain = qnMakeSampleChain(3);
    const chunkfile::List models = ChainModels(*chain, 18);
    for (int bank : {119, 131, 144}) {
        ASSERT_TRUE(m_bank.LoadAt(bank, chunkfile::Pxca({models})));
    }
    constexpr float kNoLimit = std::numeric_limits<float>::max();
    const struct {
        int type;
        const char* hit;
        float maxHP;
        size_t meshes;
    } rows[] = {
        {68, "EF_3D_HT_WOOD_N", 0.0f, 2},  {135, "EF_3D_HT_ENEMY", kNoLimit, 2}, {136, "EF_3D_HT_ENEMY", kNoLimit, 2},
        {137, "EF_3D_HT_ENEMY", kNoLimit, 2}, {138, "EF_3D_HT_ENEMY", kNoLimit, 2}, {116, "EF_3D_HT_ENEMY", 0.0f, 1},
        {104, "EF_3D_HT_ENEMY", kNoLimit, 1},
    };
    int id = 10;
    for (const auto& r : rows) {
        BaseNoAutoObject* obj = Make(++id, r.type);
        EXPECT_EQ(obj->HitEffect_, r.hit) << r.type;
        EXPECT_EQ(obj->MaxHP_, r.maxHP) << r.type;
        ASSERT_EQ(obj->MeshList_.size(), r.meshes) << r.type;
        if (r.meshes == 2) {
            EXPECT_EQ(obj->MeshList_[1], obj->ShadowMesh_) << r.type;
        }
    }
}

// Type 96 turns its rotor node 39 by a new random angle each update (one draw
// of the stage's generator an update); the jeep prop 135 carries a shadow model
// that is listed after the main model, shown while awake and follows the main
// model's node 1; a material motion loops and advances each update.
TEST_F(ObjectCoreGeneric, TheRotorTheShadowModelAndTheMaterialMotionRunEachUpdate)
{
    ASSERT_TRUE(m_bank.Ok());
    const std::unique_ptr<QnSampleModel> chain = qnMakeSampleChain(41);
    chunkfile::List models = ChainModels(*chain, 7);
    models.push_back(meshtest::MaterialMotionChunk());   // entry 8
    ASSERT_TRUE(m_bank.LoadAt(140, chunkfile::Pxca({models})));
    ASSERT_TRUE(m_bank.LoadAt(144, chunkfile::Pxca({models})));
    const auto make = [&](int id, int type, int matBank = -1, int matID = -1) {
        ObjectData_BinFile& rec = m_records.emplace_back();
        rec.Set(id, type);
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 2), MUVECTOR(0, 0, 3)));
        path.AddLabel(0.0f, 0.0f);
        auto* obj = new BaseNoAutoObject(&m_records.back(), 140, 0, 3, -1, -1, "", 1, 0, false, matBank, matID);
        m_mgr.AddObject(obj);
        obj->OnInitialize();
        obj->OnSleep();
        obj->OnAwake();
        obj->StmBlain_.Update();
        return obj;
    };
    BaseNoAutoObject* heli = make(1, 96);
    BaseNoAutoObject* still = make(2, 99);
    BaseNoAutoObject* jeep = make(3, 135);
    KalvretRand ref;
    for (int f = 0; f < 3; ++f) {
        Res::g_RandGen.SetSeed(PxUint32(40 + f));
        ref.SetSeed(PxUint32(40 + f));
        still->OnUpdate();
        jeep->OnUpdate();
        EXPECT_EQ(Res::g_RandGen.rand(), ref.rand()) << "no draw without a rotor";
        Res::g_RandGen.SetSeed(PxUint32(40 + f));
        ref.SetSeed(PxUint32(40 + f));
        heli->OnUpdate();
        ref.rand();
        EXPECT_EQ(Res::g_RandGen.rand(), ref.rand()) << "one draw an update";
    }
    PxMatrix turned, plain;
    heli->GetActionMesh()->GetCMesh()->GetNodeMatrix(&turned, 39);
    still->GetActionMesh()->GetCMesh()->GetNodeMatrix(&plain, 39);
    float diff = 0.0f;
    for (int i = 0; i < 16; ++i) diff = std::max(diff, std::fabs(turned.m[i] - plain.m[i]));
    EXPECT_GT(diff, 1e-3f) << "node 39 turned";

    ASSERT_NE(jeep->ShadowMesh_, nullptr);
    ASSERT_EQ(jeep->MeshList_.size(), 2u);
    EXPECT_EQ(jeep->MeshList_[1], jeep->ShadowMesh_);
    EXPECT_TRUE(jeep->ShadowMesh_->GetEnable());
    const auto listed = [](const CMesh* mesh) {
        for (PxUint32 i = 0; i < g_pMeshMan->Count(); ++i)
            if (g_pMeshMan->Get(i) == mesh) return true;
        return false;
    };
    EXPECT_TRUE(listed(jeep->ShadowMesh_));
    CMesh* main = jeep->GetActionMesh()->GetCMesh();
    PxMatrix expect = *main->GetWorldMatrix();
    PxMatrixMul(expect, main->GetMatrixShot()->m_pMtxList[1]);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(jeep->ShadowMesh_->GetWorldMatrix()->m[i], expect.m[i]) << i;
    jeep->OnSleep();
    EXPECT_FALSE(jeep->ShadowMesh_->GetEnable());
    EXPECT_FALSE(listed(jeep->ShadowMesh_));

    // With a material motion, its motion 0 loops and advances by DrumCanMatAnimSpeed an update.
    const float savedSpeed = IniFileDecl::g_IniFile_Common.DrumCanMatAnimSpeed;
    IniFileDecl::g_IniFile_Common.DrumCanMatAnimSpeed = 0.5f;
    BaseNoAutoObject* glowing = make(4, 99, 140, 8);
    CMesh* glow = glowing->GetActionMesh()->GetCMesh();
    ASSERT_NE(glow->GetMaterialModel(), nullptr);
    glowing->OnUpdate();
    glowing->OnUpdate();
    EXPECT_FLOAT_EQ(glow->GetMaterialMotionTime(), 1.0f);
    EXPECT_EQ(glow->GetMaterialAnimeStatus() & MESH_ANIMESTATUS_LOOP, MESH_ANIMESTATUS_LOOP);
    IniFileDecl::g_IniFile_Common.DrumCanMatAnimSpeed = savedSpeed;
}

TEST_F(ObjectCoreGeneric, WakePutsTheObjectUnderScriptControlWithItsPathDefaults)
{
    ASSERT_TRUE(m_bank.Ok());
    struct Case { int id, type; float speed; int action; };
    const Case cases[] = {{1, 52, 1.0f, 1}, {2, 100, 0.0f, 1}, {3, 93, 1.0f, 0}};
    for (const Case& c : cases) Make(c.id, c.type);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* obj = static_cast<BaseNoAutoObject*>(m_mgr.GetObject(unsigned(c.id)));
        obj->KillFlag_ = true;
        obj->OnAwake();
        obj->StmBlain_.Update();
        EXPECT_EQ(obj->StmBlain_.GetNowStateID(), STID_BLA_KALVRET_UNDER_CONTROL);
        EXPECT_TRUE(obj->UsePathTrace_);
        EXPECT_EQ((std::array{obj->PathTraceSpeed_, obj->GotoPathLabelSpeed_}), (std::array{c.speed, c.speed}));
        EXPECT_EQ((std::array{obj->PathTraceAction_, obj->GotoPathLabelAction_}), (std::array{c.action, c.action}));
        EXPECT_EQ(obj->PathTraceActionIntrp_, 1);
        EXPECT_FALSE(obj->KillFlag_);
    }
}

TEST_F(ObjectCoreGeneric, HitPointAndMeshNativesActOnTheObject)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* rock = Make(5, 101);
    // A maximum never set is the largest float.
    auto unset = Run("push 5\ncall Obj_GetMaxHP");
    ASSERT_EQ(unset->Stack_.Size(), 1u);
    EXPECT_EQ(unset->Stack_.Pop().GetFloatVal(), 3.4028235e38f);
    auto task = Run("push 5\npush 30.0\ncall Obj_SetMaxHP\npush 5\ncall Obj_GetMaxHP\n"
                    "push 5\npush 0\npush 0\ncall Obj_SetSelfShadow\npush 5\npush 0\npush 0\ncall Obj_SetCircleShadow\n"
                    "push 5\npush 3\ncall Obj_SetMedal\npush 5\ncall Obj_SetDead\npush 5\ncall Obj_IsDamageState");
    ASSERT_EQ(task->Stack_.Size(), 7u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 1);   // no hit points left
    task->Stack_.Pop();
    task->Stack_.Pop();
    task->Stack_.Pop();
    task->Stack_.Pop();
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), 30.0f);
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), 30.0f);
    EXPECT_TRUE(rock->KillFlag_);
    EXPECT_EQ(rock->MaxHP_, 0.0f);
    EXPECT_EQ(rock->MedalNum_, 3);
    CMesh* mesh = rock->MeshList_[0];
    EXPECT_TRUE(mesh->IsDrawFlagOn(1) && mesh->IsDrawFlagOn(4));
    Run("push 5\npush 0\npush 1\ncall Obj_SetSelfShadow");
    EXPECT_FALSE(mesh->IsDrawFlagOn(1));
    EXPECT_TRUE(mesh->IsDrawFlagOn(4));
}

TEST_F(ObjectCoreGeneric, PathNativesSetTheFieldsAndTurnInRadians)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(6, 52);
    Run("push 6\npush 2.5\ncall Obj_SetPathTraceSpeed\npush 6\npush 4\ncall Obj_SetGotoPathLabelAction\n"
        "push 6\npush 0\npush 20.0\ncall Obj_SetIKAiming\npush 6\npush 1\ncall Obj_SetIsSitting");
    EXPECT_EQ(obj->PathTraceSpeed_, 2.5f);
    EXPECT_EQ(obj->GotoPathLabelAction_, 4);
    EXPECT_FALSE(obj->IKAimOn_);
    EXPECT_EQ(obj->IKAimOffSpeed_, 0.05f);
    EXPECT_EQ(obj->IKAimOnSpeed_, 0.001f);
    EXPECT_TRUE(obj->IsSitting_);
}

// Degrees in, radians and frames to the path player's ramps: 90 over 30
// frames is a quarter turn about the axis on the 30th update, half of it on
// the 15th. An angle that is not finite (or turns into one in radians) is
// refused and the ramp before runs on.
TEST_F(ObjectCoreGeneric, RelativeTurnsRampInRadiansAndRefuseAnglesThatAreNotFinite)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(6, 52);
    const MUVECTOR dir(0, 0, 1);
    const auto turnAfter = [&](int updates) {
        for (int i = 0; i < updates; ++i) obj->PathPlayer_.UpdateRelativeRot(dir);
        return obj->PathPlayer_.GetRelativeRot();
    };
    struct Case { const char* native; MUVECTOR axis; };
    const Case cases[] = {{"Obj_SetRelativeYaw", MUVECTOR(0, 1, 0)},
                          {"Obj_SetRelativePitch", MUVECTOR(1, 0, 0)},   // (0, 1, 0) x (0, 0, 1)
                          {"Obj_SetRelativeRoll", MUVECTOR(0, 0, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        obj->PathPlayer_.ResetRelativeRot();
        Run(std::string("push 6\npush 90.0\npush 30\ncall ") + c.native);
        MUQUATER q = turnAfter(15);
        const float half = std::sin(1.5707964f / 4.0f);
        EXPECT_NEAR(q.x, c.axis.x * half, 1e-6f);
        EXPECT_NEAR(q.y, c.axis.y * half, 1e-6f);
        EXPECT_NEAR(q.z, c.axis.z * half, 1e-6f);
        q = turnAfter(15);
        const float quarter = std::sin(1.5707964f / 2.0f);
        EXPECT_NEAR(q.x, c.axis.x * quarter, 1e-6f);
        EXPECT_NEAR(q.y, c.axis.y * quarter, 1e-6f);
        EXPECT_NEAR(q.z, c.axis.z * quarter, 1e-6f);
        EXPECT_NEAR(q.w, std::cos(1.5707964f / 2.0f), 1e-6f);
        for (const char* bad : {"nan", "-nan", "inf", "-inf", "3e38", "-3e38"}) {
            SCOPED_TRACE(bad);
            Run(std::string("push 6\npush ") + bad + "\npush 0\ncall " + c.native);
            q = turnAfter(3);
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
            EXPECT_NEAR(q.w, std::cos(1.5707964f / 2.0f), 1e-6f) << "the quarter turn holds";
        }
    }
}

// The state natives read the action and brain machines' state ids.
namespace {
class IdState : public SMStateBase {
public:
    explicit IdState(PxSint32 id) : SMStateBase(id, nullptr) {}
    void OnEnter() override {}
    void OnUpdate() override {}
    void OnExit() override {}
};
void Enter(SMStateMachine& stm, PxSint32 id)
{
    stm.ChangeState(new IdState(id), true);
    stm.Update();
}
}  // namespace

TEST_F(ObjectCoreGeneric, BlowBackAndKnockBackByTheActionStateId)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(7, 52);
    struct Case { PxSint32 state; int blowBack, knockBack; };
    const Case cases[] = {{STID_ACT_BLOWBACK, 1, 0}, {0x90008, 1, 0}, {0x80123, 1, 0},
                          {STID_ACT_KNOCKBACK, 0, 1}, {0x70007, 0, 0}, {0xA0007, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.state);
        Enter(obj->StmAction_, c.state);
        ASSERT_EQ(obj->StmAction_.GetNowStateID(), c.state);
        auto task = Run("push 7\ncall Obj_IsBlowBack\npush 7\ncall Obj_IsKnockBack");
        ASSERT_EQ(task->Stack_.Size(), 2u);
        EXPECT_EQ(task->Stack_.Pop().GetIntVal(), c.knockBack);
        EXPECT_EQ(task->Stack_.Pop().GetIntVal(), c.blowBack);
    }
}

TEST_F(ObjectCoreGeneric, DamageStateByTheBrainGroupFirstThenTheHitPoints)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(8, 52);
    obj->MaxHP_ = 30.0f;
    const auto damaged = [&] {
        auto task = Run("push 8\ncall Obj_IsDamageState");
        return task->Stack_.Size() == 1 ? task->Stack_.Pop().GetIntVal() : -1;
    };
    EXPECT_EQ(damaged(), 0);
    Enter(obj->StmBlain_, 0x40009);   // a hit soldier's group, hit points left
    EXPECT_EQ(damaged(), 1);
    Enter(obj->StmBlain_, 0x50004);
    EXPECT_EQ(damaged(), 0);
    obj->MaxHP_ = 0.0f;               // none left, in any state
    EXPECT_EQ(damaged(), 1);
}

TEST_F(ObjectCoreGeneric, DistanceFromTheMainCameraInLevelCoordinates)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(9, 52);
    CamMgrInit();
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    ASSERT_NE(camera, nullptr);
    Res::g_pTargetObj = obj;
    // The camera in renderer coordinates, the object in level ones (z negated).
    struct Case { float camZ, y; int horizontal; float dist; };
    const Case cases[] = {{0, 10.0f, 0, 5.0f}, {0, 10.0f, 1, 5.0f}, {0, 6.0f, 0, 6.4031243f}, {0, 6.0f, 1, 5.0f},
                          {4, 10.0f, 0, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camZ << " " << c.y << " " << c.horizontal);
        camera->SetPosition(0.0f, 10.0f, c.camZ);
        obj->Locater_.vPos_ = MUVECTOR(3.0f, c.y, -4.0f);
        auto task = Run("push 9\npush " + std::to_string(c.horizontal) + "\ncall Obj_GetDistFromCam");
        ASSERT_EQ(task->Stack_.Size(), 1u);
        const BriVMStackValue v = task->Stack_.Pop();
        EXPECT_TRUE(v.IsFloat());
        EXPECT_FLOAT_EQ(v.GetFloatVal(), c.dist);
    }
    CamMgrExit();
}

using ObjectCoreGenericDeathTest = ObjectCoreGeneric;

// Asked outside any object's scripts it stops, before the lookup.
TEST_F(ObjectCoreGenericDeathTest, DistanceFromTheCameraNeedsTheRunningObject)
{
    Res::g_pTargetObj = nullptr;
    EXPECT_DEATH(Run("push 99\npush 0\ncall Obj_GetDistFromCam"),
                 "exp -> \\(Kalvret::NativeData::Resource::g_pTargetObj != __null\\)");
}

// Medals are for the kinds that carry them (the rider 20, the first boss 81,
// the soldier 14 and the rock dust 101 to 104); another kind stops the debug
// build before anything is set, and release sets it unchecked.
TEST_F(ObjectCoreGenericDeathTest, AMedalCountForAnotherKindStopsTheDebugBuild)
{
    ASSERT_TRUE(m_bank.Ok());
    struct Case { int type; bool medals; };
    const Case cases[] = {{14, true}, {20, true}, {81, true}, {101, true}, {104, true},
                          {13, false}, {16, false}, {22, false}, {80, false}, {100, false}, {105, false}, {52, false}};
    int id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        BaseNoAutoObject* obj = Make(++id, c.type);
        const std::string call = "push " + std::to_string(id) + "\npush 7\ncall Obj_SetMedal";
#if PX_DEBUG
        if (!c.medals) {
            EXPECT_DEATH((dup2(2, 1), Run(call)), "ASSERT! \"t == kObjTypeSovietSoldier01B .* on file .*BriObjectNativeFunc");
            continue;
        }
#endif
        Run(call);
        EXPECT_EQ(obj->MedalNum_, 7);
    }
}

// Code = mesh x 1000 + bone; the bone's world translation.
// The action and motion rows start part-way at the frame they are given; the
// motion length is the playing motion's last frame; the node row hides and
// shows a node of the listed mesh; the speed row is read back.
TEST_F(ObjectCoreGeneric, ActionMotionSpeedAndNodeNativesActOnTheObjectsMeshes)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(11, 52);
    KalvretActionMesh* main = obj->GetActionMesh();
    CMesh* mesh = obj->MeshList_[0];
    Run("push 11\npush 2\npush 0\npush 7\ncall Obj_PlayActionFrame");
    EXPECT_EQ(main->GetPlayingAction(), 2);
    EXPECT_EQ(main->GetCurrentFrame(), 7.0f);
    Run("push 11\npush 1\npush 0\npush 12\ncall Obj_PlayMotionFrame");
    EXPECT_TRUE(main->IsOnlyMotion());
    EXPECT_EQ(mesh->GetMotionTime(), 12.0f);
    Run("push 11\npush 2\npush 0\ncall Obj_PlayMotion");
    EXPECT_EQ(mesh->GetMotionTime(), 0.0f);
    auto task = Run("push 11\ncall Obj_GetMotionLength\npush 11\npush 0.5\ncall Obj_SetMotionSpeed\n"
                    "push 11\ncall Obj_GetMotionSpeed\npush 11\npush 0\npush 1\npush 1\ncall Obj_SetNodeHide");
    ASSERT_EQ(task->Stack_.Size(), 4u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), 0.5f);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), meshtest::kMotionEnd);
    EXPECT_TRUE(mesh->GetNodeHide(1));
    EXPECT_FALSE(mesh->GetNodeHide(0));
    Run("push 11\npush 0\npush 1\npush 0\ncall Obj_SetNodeHide");
    EXPECT_FALSE(mesh->GetNodeHide(1));
}

// The action and motion rows stop on the mesh's assertion, in every
// configuration, when the main mesh has no CMesh.
TEST_F(ObjectCoreGenericDeathTest, ActionAndMotionRowsStopWithoutTheMainMeshsCMesh)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(12, 52);
    KalvretActionMesh bare;
    KalvretActionMesh* const main = obj->pActionMesh_;
    obj->pActionMesh_ = &bare;
    for (const char* call : {"push 12\npush 1\npush 0\ncall Obj_PlayAction",
                             "push 12\npush 1\npush 0\npush 3\ncall Obj_PlayActionFrame",
                             "push 12\npush 1\npush 0\ncall Obj_PlayMotion",
                             "push 12\npush 1\npush 0\npush 3\ncall Obj_PlayMotionFrame"})
        EXPECT_DEATH(Run(call), "exp -> \\(pMesh_ != __null\\)") << call;
    obj->pActionMesh_ = main;
}

TEST_F(ObjectCoreGeneric, BonePositionOfTheMeshAndBoneTheCodeNames)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(10, 52);
    CMesh* mesh = obj->MeshList_[0];
    // A quarter turn about Y (x to -z) at (5, 0, 7), column-major.
    const float turned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 7, 1};
    std::copy(std::begin(turned), std::end(turned), mesh->GetWorldMatrix()->m);
    PxMatrix node;
    ZtUnitMatrix(&node);
    node.m[12] = 2, node.m[13] = 3, node.m[14] = 4;
    mesh->SetNodeMatrix(&node, 1, 0);
    auto task = Run("push 10\npush 1\ncall Obj_GetObjBoneX\npush 10\npush 1\ncall Obj_GetObjBoneY\n"
                    "push 10\npush 1\ncall Obj_GetObjBoneZ\npush 10\npush 1001\ncall Obj_GetObjBoneY\n"
                    "push 10\npush 7\ncall Obj_GetObjBoneY");
    ASSERT_EQ(task->Stack_.Size(), 5u);
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), 0.0f);   // bone 7: the strip has two
    EXPECT_EQ(task->Stack_.Pop().GetFloatVal(), 0.0f);   // mesh 1: the object has one
    EXPECT_FLOAT_EQ(task->Stack_.Pop().GetFloatVal(), 5.0f);   // (9, 3, 5) = W (2, 3, 4)
    EXPECT_FLOAT_EQ(task->Stack_.Pop().GetFloatVal(), 3.0f);
    EXPECT_FLOAT_EQ(task->Stack_.Pop().GetFloatVal(), 9.0f);

    // Codes naming no mesh or bone of the object, also floats past the int
    // range and not numbers, push 0.0 on every axis.
    const BriVMStackValue hostile[] = {
        BriVMStackValue(-1),     BriVMStackValue(-1000),  BriVMStackValue(-999),
        BriVMStackValue(2001),   BriVMStackValue(INT32_MIN), BriVMStackValue(INT32_MAX),
        BriVMStackValue(3e38f),  BriVMStackValue(std::numeric_limits<float>::quiet_NaN()),
        BriVMStackValue(-std::numeric_limits<float>::infinity()),
    };
    for (const BriVMStackValue& code : hostile) {
        for (int row : {188, 189, 190}) {
            BriVMTask t;
            t.Stack_.Push(BriVMStackValue(10));
            t.Stack_.Push(code);
            GetBriCallFunc_FromBinHex(row)(t);
            if (t.Stack_.Size() == 1u) {
                EXPECT_EQ(t.Stack_.Pop().GetFloatVal(), 0.0f) << row << " " << code.GetVal();
            } else {
                ADD_FAILURE() << row << " leaves one value";
            }
        }
    }
}

TEST_F(ObjectCoreGeneric, ShowAllSwitchesEveryCategoryAndNeedsNoManager)
{
    auto categories = [] {
        std::array<int, MESHMAN_CATEGORY_NUM> on{};
        for (int c = 0; c < MESHMAN_CATEGORY_NUM; ++c) on[size_t(c)] = g_pMeshMan->GetDrawCategory(c) ? 1 : 0;
        return on;
    };
    g_pMeshMan->SetDrawCategory(3, 0);
    auto task = Run("push 5\ncall MeshMan_ShowAll");
    EXPECT_EQ(categories(), (std::array<int, MESHMAN_CATEGORY_NUM>{1, 1, 1, 1, 1, 1, 1}));
    Run("push 0\ncall MeshMan_ShowAll");
    EXPECT_EQ(categories(), (std::array<int, MESHMAN_CATEGORY_NUM>{}));
    CMeshManager* const saved = g_pMeshMan;
    g_pMeshMan = nullptr;
    task = Run("push 1\ncall MeshMan_ShowAll");
    g_pMeshMan = saved;
    ASSERT_EQ(task->Stack_.Size(), 1u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(categories(), (std::array<int, MESHMAN_CATEGORY_NUM>{}));
}

// The natives that store one value on the object, each read back.
TEST_F(ObjectCoreGeneric, SettersStoreTheirValueOnTheObject)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(11, 52);
    Run("push 11\npush 0x12345\ncall Obj_SetVoiceHandle\npush 11\npush 77\ncall Obj_SetTextHandle\n"
        "push 11\npush 0\ncall Obj_SetUseAlphaIfDead\npush 11\npush 1\ncall Obj_SetIKStanding\n"
        "push 11\npush 12\ncall Obj_SetRotIntrpFrame\npush 11\npush 1\ncall Obj_SetRotIntrpEnable\n"
        "push 11\npush 2.75\ncall Obj_SetPathTraceActionIntrp\npush 11\npush 6\ncall Obj_SetGotoPathLabelActionIntrp\n"
        "push 11\npush 3\ncall Obj_SetPathTraceAction\npush 11\npush 1.5\ncall Obj_SetGotoPathLabelSpeed");
    EXPECT_EQ(obj->VoiceHandle_.value, 0x12345);
    EXPECT_EQ(obj->TextHandle_, 77u);
    EXPECT_FALSE(obj->DeadWithAlpha_);
    EXPECT_TRUE(obj->IKHeightOn_);
    EXPECT_FALSE(obj->MeshList_[0]->GetIKEnable());   // no IK controller: the mesh keeps it off
    for (const ObjectLocater* l : {&obj->Locater_, &obj->MoveFromLocater_, &obj->MoveToLocater_, &obj->CalcTempLocater_}) {
        EXPECT_TRUE(l->GetRotIntrpEnable());
        EXPECT_EQ(l->GetRotIntrpFrame(), 12u);
    }
    EXPECT_EQ(obj->PathTraceActionIntrp_, 2);   // an int argument: truncated
    EXPECT_EQ(obj->GotoPathLabelActionIntrp_, 6);
    EXPECT_EQ(obj->PathTraceAction_, 3);
    EXPECT_EQ(obj->GotoPathLabelSpeed_, 1.5f);
    Run("push 11\npush 5\ncall Obj_SetUseAlphaIfDead");
    EXPECT_TRUE(obj->DeadWithAlpha_);
}

TEST_F(ObjectCoreGeneric, GotoLabelAndTaskKillReachThePathPlayerAndTheObjectsTasks)
{
    ASSERT_TRUE(m_bank.Ok());
    BaseNoAutoObject* obj = Make(12, 52);
    m_files.Put("stay.bribin", BriAsmOrFail("push 100\ncall Sleep\npop"));
    obj->BriVMTaskMgr_.AddBriVMTaskFromFile(4, "stay.bribin");
    obj->BriVMTaskMgr_.AddBriVMTaskFromFile(5, "stay.bribin");
    ObjectMovePath_BinFile path;   // the strip's path with a second label at its end
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(3, 0, 0), MUVECTOR(7, 0, 0), MUVECTOR(10, 0, 0)));
    path.AddLabel(0.0f, 0.0f);
    path.AddLabel(10.0f, 1.0f);
    obj->PathPlayer_.SetMovePath(&path, 0, 0);
    obj->PathPlayer_.SetMoveSpeed(1.0f);
    for (int i = 0; i < 4; ++i) obj->PathPlayer_.Update();   // label 0, then 3 along the strip's path
    ASSERT_EQ(obj->PathPlayer_.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    ASSERT_NEAR(obj->PathPlayer_.GetResult().vPos_.x, 3.0f, 1e-3f);
    Run("push 12\npush 0\ncall Obj_SetGotoLabel\npush 12\npush 4\ncall Obj_KillBriVMTask\n"
        "push 12\npush 9\ncall Obj_KillBriVMTask");
    obj->PathPlayer_.Update();   // walking straight back to label 0
    EXPECT_EQ(obj->PathPlayer_.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
    EXPECT_NEAR(obj->PathPlayer_.GetResult().vPos_.x, 2.0f, 1e-3f);
    EXPECT_EQ(obj->BriVMTaskMgr_.GetBriVMTask(4), nullptr);   // outside a pass: at once
    EXPECT_NE(obj->BriVMTaskMgr_.GetBriVMTask(5), nullptr);
}

// Object natives on an object that is not loaded stop at the object
// manager's assertion, whatever arguments they take.
namespace {
struct MissingCase {
    const char* call;
    int args;
    bool isFloat;
};
constexpr MissingCase kMissingCases[] = {
    {"Obj_GetMaxHP", 0, true},       {"Obj_SetMaxHP", 1, true},        {"Obj_GetNowHP", 0, false},
    {"Obj_SetNowHP", 1, false},      {"Obj_IsBlowBack", 0, false},     {"Obj_IsDamageState", 0, false},
    {"Obj_SetDead", 0, false},       {"Obj_SetMedal", 1, false},       {"Obj_SetVanish", 1, false},
    {"Obj_SetMaxBlowBack", 1, false}, {"Obj_SetMaxKnockBack", 1, false}, {"Obj_SetCollisionToWall", 1, false},
    {"Obj_SetCollisionToEnemy", 1, false}, {"Obj_IsKnockBack", 0, false}, {"Obj_SetVoiceHandle", 1, false},
    {"Obj_SetTextHandle", 1, false}, {"Obj_SetUseAlphaIfDead", 1, false},
    {"Obj_SetMovePath", 3, false},   {"Obj_SetPathTraceSpeed", 1, false}, {"Obj_SetRelativeYaw", 2, false},
    {"Obj_GetLocaterY", 0, true},    {"Obj_GetHeight", 0, true},       {"Obj_SetIKAiming", 2, false},
    {"Obj_PlayAction", 2, false},    {"Obj_PlayMotionFrame", 3, false}, {"Obj_GetMotionSpeed", 0, true},
    {"Obj_GetMotionLength", 0, true}, {"Obj_SetNodeHide", 3, false},   {"Obj_GetObjBoneY", 1, true},
};
std::string MissingCall(const MissingCase& c)
{
    std::string src = "push 99\n";
    for (int i = 0; i < c.args; ++i) src += "push 1\n";
    return src + "call " + c.call;
}
}  // namespace

// In every configuration.
TEST_F(ObjectCoreGenericDeathTest, ObjectNativesStopForAMissingObject)
{
    for (const MissingCase& c : kMissingCases)
        EXPECT_DEATH(Run(MissingCall(c)), "exp -> \\(0\\) msg\\[ No Loaded : ID = 99 \\]") << c.call;
}

// Two natives that look nothing up: they take their own arguments off the
// stack (one and two) and leave what lies below, object or no object.
TEST_F(ObjectCoreGeneric, AutoModeAndItemDropTakeTheirArgumentsWithoutALookUp)
{
    auto task = Run("push 7\npush 99\ncall Obj_SetAutoMode\npush 8\npush 99\npush 1\ncall Obj_SetItemDrop");
    ASSERT_EQ(task->Stack_.Size(), 4u);
    for (int below : {0, 8, 0, 7}) {
        const BriVMStackValue v = task->Stack_.Pop();
        EXPECT_FALSE(v.IsFloat());
        EXPECT_EQ(v.GetIntVal(), below);
    }
}

// ---- node matrices and blast directions -----------------------------------------

namespace {

// The strip's mesh placed by hand: world W (column-major elements), node 1
// at its bind pose (0, 1, 0) above node 0.
CMesh* PlaceMesh(BaseNoAutoObject* obj, const float (&world)[16])
{
    CMesh* mesh = obj->GetActionMesh()->GetCMesh();
    std::copy(std::begin(world), std::end(world), mesh->GetWorldMatrix()->m);
    return mesh;
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// A quarter turn about Y (x to -z) at (5, 0, 7).
constexpr float kTurned[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5, 0, 7, 1};

void ExpectMatrix(const MUMATRIX& m, const std::array<float, 16>& want)
{
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(m.m[e], want[size_t(e)], 1e-5f) << "element " << e;
}

}  // namespace

TEST_F(ObjectCoreGeneric, BoneMatrixMirrorsZAndTurnsHalfAboutY)
{
    BaseNoAutoObject* obj = Make(1, 100);
    CMesh* mesh = PlaceMesh(obj, kIdentity);
    MUMATRIX m;
    // Identity world and node, an offset: the half turn with the offset.
    GetBoneMatrix(obj, &m, MUVECTOR(1, 2, 3), 0);
    ExpectMatrix(m, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1});
    // A node that is a pure translation: its z turns over.
    PxMatrix t;
    ZtUnitMatrix(&t);
    t.m[12] = 2, t.m[13] = 3, t.m[14] = 4;
    mesh->SetNodeMatrix(&t, 1, 0);
    GetBoneMatrix(obj, &m, MUVECTOR(0, 0, 0), 1);
    ExpectMatrix(m, {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 2, 3, -4, 1});
    // A turned, moved mesh: (S W S) (S A S) (R p + offset), worked by hand.
    t.m[12] = 0, t.m[13] = 1, t.m[14] = 0;
    mesh->SetNodeMatrix(&t, 1, 0);
    PlaceMesh(obj, kTurned);
    GetBoneMatrix(obj, &m, MUVECTOR(0, 0, 1), 1);
    ExpectMatrix(m, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 1, -7, 1});
}


TEST_F(ObjectCoreGenericDeathTest, BoneMatrixOfANodeTheModelLacksStops)
{
    BaseNoAutoObject* obj = Make(1, 100);
    MUMATRIX m;
    // The strip has two nodes; reading a third would run past its matrix shot.
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); GetBoneMatrix(obj, &m, MUVECTOR(0, 0, 0), 2); },
                 "GetBoneMatrix : Bone = 2");
}

TEST_F(ObjectCoreGeneric, BlastDirectionClassesAroundTheNodesFacing)
{
    BaseNoAutoObject* obj = Make(1, 100);
    PlaceMesh(obj, kIdentity);   // node 1 at (0, 1, 0) faces -z of the object frame
    // Blast positions in the engine's handedness; only the front draws.
    struct Case { float x, z; int dir; };
    const Case cases[] = {
        {-5, 5, 4},  {-5, 0, 5}, {-5, -5, 6}, {0, -5, 7}, {5, -5, 8}, {5, 0, 9}, {5, 5, 10},
        {-2.4f, 5, 4},   // 25.6 degrees off the front: the front diagonal
        {-1.9f, 5, -1},  // 20.8 degrees: still the front
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blast at " << c.x << ", " << c.z);
        KalvretRand ref;
        Res::g_RandGen.SetSeed(321);
        ref.SetSeed(321);
        const int dir = GetGrenadeDamageDir(obj, ZtVectorQNGL(c.x, 0, c.z, 1));
        if (c.dir < 0) {
            EXPECT_EQ(dir, int(ref.rand() & 3u));
        } else {
            EXPECT_EQ(dir, c.dir);
        }
        EXPECT_EQ(Res::g_RandGen.rand(), ref.rand());   // one draw for the front, none otherwise
    }
    // The turned mesh faces +x of the object frame from (5, -7): ahead is
    // engine (8, 7), behind engine (2, 7).
    PlaceMesh(obj, kTurned);
    Res::g_RandGen.SetSeed(9);
    EXPECT_LE(GetGrenadeDamageDir(obj, ZtVectorQNGL(8, 0, 7, 1)), 3);
    EXPECT_EQ(GetGrenadeDamageDir(obj, ZtVectorQNGL(2, 0, 7, 1)), 7);
}
