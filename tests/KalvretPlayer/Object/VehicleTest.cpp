// Vehicles, the tank and its track over real meshes and hit states: every
// bank a vehicle or the tank loads from holds chains of numbered nodes (node k
// at x = k) at the model numbers, motion entries, material entries and
// collision entries their tables name. Riders of the framework's own armed
// kind ride a jeep. Shots go at a mesh's root frame by frame; what reached
// the players and the effects is read back through the seams.
#include "AdtWriter.h"
#include "BaseNoAutoObject.h"
#include "EnemyStageFixture.h"
#include "CcdbWriter.h"
#include "DvMatrixShot.h"
#include "FrameRateMgr.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemy_Gun.h"
#include "KVEnemy_Tank.h"
#include "KVEnemy_Vehicle.h"
#include "KVObj_HindMissile.h"
#include "KVObj_VehicleGun.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "ObjectData.h"
#include "ObjectExplosion.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "ObjectTypeID.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"
#include "qnSampleModels.h"
#include "collision/gun_collision.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;
using IniFileDecl::g_IniFile_Common;
using IniFileDecl::g_IniFile_Tank;

namespace {

constexpr int kRiderCcdb = 5;   // the strip bank's collision entry
constexpr const char* kRiderTable = "kalvret/object/vehicle_rider.adt";
// These double as row indices into RiderTable(), so the order here and the order of its actions
// must stay the same. TestRider::DoAttack passes kRiderAttack and kRiderFail on as action numbers.
enum : int { kRiderIdle, kRiderAttack, kRiderFail };
// The banks filled with VehicleBank(). The tank's own bank is loaded apart from these in SetUp,
// and types 120 and 123 take their bodies and collisions from bank 35.
constexpr int kVehicleBanks[] = {114, 115, 116, 118, 119, 120, 132, 133, 135, 139};
// The order and the count matter: TheFactoryMakesEveryVehicleWithItsTypesTable compares its case
// table with this one in size. SetUp also uses this list to write the action tables, so a type
// added here gets its file before it is made.
constexpr int kVehicleTypes[] = {60, 61, 62, 63, 69, 75, 88, 92, 97, 118, 119, 120, 121, 122, 123};
// Guns of types 84, 85, 134 and 139 have no action table, so the code that walks this list has to
// test the table pointer for null before using it.
constexpr int kGunTypes[] = {70, 71, 76, 77, 84, 85, 134, 139};
// The highest rotor bone in the type table is 55 (type 88), so a chain has to hold at least 56
// nodes. With 60 the valid indices run from 0 to 59.
constexpr int kChainNodes = 60;   // past every rotor bone

// Builds a collision chunk with a single body on node 0. That is why shots are aimed at a mesh's
// root: the other nodes of the chain have no body to hit.
chunkfile::Bytes Ccdb()
{
    CcdbRecord body;
    body.node = 0;
    body.length[0] = 0.3f;
    const std::string ccdb = CcdbWrite({body});
    return chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()));
}

// The vehicles' (and the missile's) banks: collisions 0..2, models 0..3 at
// entries 13 to 16, material motions at the mounted guns' and the missile's
// material entries, node motions at every other entry up to 40 (3, 5, 6, 7,
// 8, 9, 10, 11, 12, 18, 22, 23, 28 and 38 are the tables' motion entries).
chunkfile::Bytes VehicleBank(int bank)
{
    // Picks the entries that must hold material motions instead of what their number would
    // otherwise give. Gun type 70, for example, reads its material from entry 4 of bank 115 and
    // type 71 from entry 3.
    auto material = [bank](int e) {
        switch (bank) {
        case 115: case 116: case 120: return e == 3 || e == 4;
        case 132: case 139: return e == 2;
        case 133: return e == 1;
        default: return false;
        }
    };
    auto chain = qnMakeSampleChain(kChainNodes);
    chunkfile::List list;
    for (int e = 0; e <= 40; ++e) {
        // The material test has to come before the collision range. In banks 132 and 139 entry 2
        // is a material motion, and with the tests swapped it would become a collision chunk,
        // leaving the mounted gun without its material.
        if (material(e)) list.push_back(meshtest::MaterialMotionChunk());
        else if (e <= 2) list.push_back(Ccdb());
        else if (e >= 13 && e <= 16) list.push_back(meshtest::ModelChunk(chain->obj));
        else list.push_back(meshtest::NodeMotionChunk(0));
    }
    return chunkfile::Pxca({list});
}

// object_Tank: collisions 0..5, material motions at 6..10 (the guns' 6 and
// 7, the track's 8 and two more) and 35, 36 (the lines'), models 0..8 at
// entries 11..19, node motions at every other entry up to 90.
chunkfile::Bytes TankBank()
{
    // Twelve nodes are enough for the tank: the guns sit on body nodes 7 and 8 and the two lines
    // on nodes 2 and 3.
    auto chain = qnMakeSampleChain(12);
    chunkfile::List list;
    // The branches rely on their order: once 0 to 5 are taken, e <= 10 means 6 to 10, and once
    // those are taken, e <= 19 means 11 to 19. The run goes past entry 88, the body entry of
    // vehicle type 123, which lives in this bank too.
    for (int e = 0; e <= 90; ++e) {
        if (e <= 5) list.push_back(Ccdb());
        else if (e <= 10 || e == 35 || e == 36) list.push_back(meshtest::MaterialMotionChunk());
        else if (e <= 19) list.push_back(meshtest::ModelChunk(chain->obj));
        else list.push_back(meshtest::NodeMotionChunk(0));
    }
    return chunkfile::Pxca({list});
}

// Every action table a vehicle or the tank loads: four looping actions.
AdtTable VehicleTable()
{
    // Four actions are needed because the factory test reads action data up to index 3, where it
    // checks the jeep's default move speed.
    AdtTable t;
    const std::vector<AdtSet> one(1);
    t.actions = {{"idle", 0, true, one}, {"run", 0, true, one}, {"turn", 0, true, one}, {"stop", 0, true, one}};
    return t;
}
AdtTable RiderTable()
{
    AdtTable t;
    const std::vector<AdtSet> one(1);
    // Only idle loops. Attack and fail play through once, so a rider's attack comes to an end and
    // its queued states can go on.
    t.actions = {{"idle", 0, true, one}, {"attack", 1, false, one}, {"fail", 2, false, one}};
    return t;
}

// The shared log of what the code under test reported. The callbacks below append to it in call
// order and the tests compare the whole vector, so an extra, missing or reordered call fails them.
// It is a global because the callbacks are plain functions without a context argument.
std::vector<std::string> g_out;
bool g_rage = false;
void Out(const std::string& s) { g_out.push_back(s); }
// Builds the player manager's function table. The lambdas capture nothing and reach the test
// through g_out and g_rage only. A typical entry reads "score0:10": the player's number, then the
// value.
const KalvretPlayerMgrFuncs kPlayers = [] {
    KalvretPlayerMgrFuncs f{};
    f.addScore = [](PxSint32 pid, PxSint32 score) { Out("score" + std::to_string(pid) + ":" + std::to_string(score)); };
    f.isRageMode = [](PxSint32) { return g_rage; };
    f.onHitShot = [](PxSint32 pid, PxSint32 kind) { Out("shot" + std::to_string(pid) + ":" + std::to_string(kind)); };
    f.addMedals = [](PxSint32 pid, PxSint32 n) { Out("medal" + std::to_string(pid) + ":" + std::to_string(n)); };
    // Players count as alive and open to damage here, and damagePlayer below reports success, so
    // nothing on the player's side holds back an attack in these tests.
    f.checkPlayerAlive = [](PxSint32, PxBool) { return PxBool(1); };
    f.damagePlayer = [](PxSint32 pid, const char* name, PxBool) {
        Out("damage" + std::to_string(pid) + ":" + name);
        return PxBool(1);
    };
    f.canDamagePlayer = [](PxSint32) { return PxBool(1); };
    return f;
}();
// The entries are positional: the first logs with the prefix "hit:", the second with "fx:". They
// must follow the member order of KalvretEffectFuncs.
const KalvretEffectFuncs kEffects = {
    [](const char* name, const ZtVectorQNGL&, const ZtVectorQNGL&, float) { Out(std::string("hit:") + name); },
    [](const char* name, const PxMatrix&, const PxMatrix&) { Out(std::string("fx:") + name); },
};

// A rider of the framework's own armed kind on the strip bank: one attack,
// its damage at frame 10.
class TestRider : public KVEnemyObjectChildWithWeapon {
public:
    // Does by hand what the factory does for the real kinds: it makes the mesh, hands it to
    // MeshList_, loads the action table and creates the hit info. The table file must already
    // exist, which SetUp sees to before a test can make a rider.
    explicit TestRider(const IObjectData* rec) : KVEnemyObjectChildWithWeapon(rec)
    {
        TypeID_ = OBJ_TYPE_RIDER_FIRST;
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, GetID(), -1, -1);
        pActionMesh_->SetEnable(false);
        pActionMesh_->PlayMotion(0, 0, 0);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        pActionMesh_->LoadActionDataTable(kRiderTable, this);
        HitInfo_ = new ObjectHitInfoAdapter();
        HitInfo_->Initialize();
        ObjectBriVMVarMgr_.AllocVariable(16);
    }
    // Releases the two objects the constructor allocated. The pointer in MeshList_ was obtained
    // from pActionMesh_ and is not deleted separately.
    ~TestRider() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
    void OnInitialize() override
    {
        // The base class runs first so that the hit points and the attack target set below
        // override whatever it leaves there. The target 1P is why the rider's shot is logged as
        // "damage0" and not "damage1".
        KVEnemyObjectChildWithWeapon::OnInitialize();
        MaxHP_ = 3.0f;
        AtkTarget_ = ATK_TARGET_1P;
        StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    }
    void OnAwake() override
    {
        KVEnemyObjectChildWithWeapon::OnAwake();
        // The collision is bound on waking, not in the constructor. A rider that has never been
        // woken therefore has no shape attached by this class.
        HitInfo_->AttachObject(this, meshtest::kBank, kRiderCcdb);
    }
    // Queues an attack as three states: the first raises the attack flag and replaces the current
    // state at once, the next plays the attack with its damage at frame 10, and the last lowers
    // the flag. If the last one were not queued, IsDoAttack_ would stay set after the attack. The
    // unnamed arguments are ignored.
    void DoAttack(int, int Frame, int) override
    {
        SMStateMachine& stm = StmAction_;
        stm.ChangeState(SMStatePtr(new SMStateAction_DoAttackFlagUp(&stm, this)), true);
        stm.PushStateQueue(SMStatePtr(new SMStateAction_AttackPlayer(&stm, this, kRiderAttack, kRiderFail, 0, 10,
                                                                      int(GetAttackTarget()), "T01_GUN", Frame)));
        stm.PushStateQueue(SMStatePtr(new SMStateAction_DoAttackFlagDown(&stm, this)));
    }
};

// The fixture for every test here. SetUp loads the banks, writes the action tables and starts the
// stage; a test then makes objects with Make, wakes them with Wake and plays single frames with
// Frame. What the objects did is read from g_out and from their own fields. The order make, wake,
// frame matters, because an object comes out of Make asleep.
class VehicleKinds : public enemystage::EnemyStage {
protected:
    void SetUp() override
    {
        // Banks and table files must be in place before the first object is made, since making one
        // reads both. The helpers are wrapped in ASSERT_NO_FATAL_FAILURE because a fatal failure
        // inside a called function only leaves that function, and SetUp would otherwise carry on.
        EnemyStage::SetUp();
        KalvretRegisterVehicleNatives();
        ASSERT_TRUE(bank_.Ok());
        for (int b : kVehicleBanks) ASSERT_TRUE(bank_.LoadAt(b, VehicleBank(b))) << b;
        ASSERT_TRUE(bank_.LoadAt(KVEnemy_Tank::kBank, TankBank()));
        ASSERT_NO_FATAL_FAILURE(MakeDrive());
        std::vector<std::string> tables = {KVEnemy_Tank::kActionTable, KVEnemy_TankCaterpillar::kActionTable};
        for (int t : kVehicleTypes) tables.push_back(KVEnemy_Vehicle::FindTypeParam(t)->actionTable);
        // The guns name their tables with the prefix "../fs/", six characters long, while
        // WriteFile takes the path behind it. "../fs/kalvret/object/m0270_shp_fg.adt" becomes
        // "kalvret/object/m0270_shp_fg.adt". Guns without a table are skipped.
        for (int t : kGunTypes)
            if (const char* adt = KVObj_VehicleGun::FindTypeParam(t)->actionTable) tables.push_back(adt + 6);   // past "../fs/"
        const std::vector<uint8_t> bytes = AdtWriteTable(VehicleTable());
        for (const std::string& name : tables) WriteFile(name, bytes);
        WriteFile(kRiderTable, AdtWriteTable(RiderTable()));
        ASSERT_NO_FATAL_FAILURE(StartStage(&kPlayers, &kEffects, 7));
        // Keeps the tank parameters as they stand once the stage has started; TearDown puts this
        // copy back, so a test may change them freely.
        savedTank_ = g_IniFile_Tank;
        // The score values differ from each other so that a log line tells which rule gave it: 10
        // is the plain hit and 25 the boss bonus that follows it.
        g_IniFile_Common.ScoreHitEnemy = 10;
        g_IniFile_Common.ScoreHitBossEnemy = 25;
        g_IniFile_Common.FlashFrame = 3;
        const float flash[4] = {0.5f, 1.0f, 0.25f, 0.125f};   // a, r, g, b
        std::copy(std::begin(flash), std::end(flash), g_IniFile_Common.FlashColor);
        // This is the step by which the mounted guns' and the tank lines' materials advance per
        // update, so the tests below expect a material time that is 0.5 higher after one OnUpdate.
        g_IniFile_Common.DrumCanMatAnimSpeed = 0.5f;
        // Cleared first, so a field that is not set below is zero and not a leftover. The 70 hit
        // points are also what the vehicle table expects for the types other than 63, 88 and 97,
        // and what the track takes. The guns get 40 and 50 so that left and right cannot be mixed
        // up unnoticed.
        g_IniFile_Tank = {};
        g_IniFile_Tank.MaxHP = 70.0f;
        g_IniFile_Tank.MaxHPLeftGun = 40.0f;
        g_IniFile_Tank.MaxHPRightGun = 50.0f;
        g_IniFile_Tank.QuickShotFrame = 120;
        // Reset last, so that nothing logged while the stage was starting reaches the test.
        g_out.clear();
        g_rage = false;
    }
    void TearDown() override
    {
        // The stage goes down before the tank parameters are put back, so whatever it destroys
        // still sees the values the test ran with.
        EnemyStage::TearDown();
        g_IniFile_Tank = savedTank_;
    }

    ObjectData_BinFile& Record(int id, int type)
    {
        // The record lives in recs_ and the object is given a pointer to it. The returned
        // reference stays valid while later records are added, because growing a deque at its end
        // does not move the elements it already holds.
        ObjectData_BinFile& rec = recs_.emplace_back();
        rec.Set(id, type);
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        // A straight path of three units along z with one label at its start. It gives the object
        // something to trace, which is why Wake turns path tracing off.
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 2), MUVECTOR(0, 0, 3)));
        path.AddLabel(0.0f, 0.0f);
        return rec;
    }
    // An object of the type made by the factory, registered and asleep as after the stage's creation.
    template <class T>
    T* Make(int type, int id)
    {
        BaseObject* obj = CreateKalvretObject(&Record(id, type));
        // The cast checks that the factory chose the expected class. On a mismatch the object is
        // deleted here, as the manager has not been given it yet, and the caller gets null.
        // Callers that go on to use the pointer after a doubtful type assert on it first.
        T* as = dynamic_cast<T*>(obj);
        EXPECT_NE(as, nullptr) << "type " << type;
        if (!as) {
            delete obj;
            return nullptr;
        }
        // The object is registered before it is initialised, then put to sleep at once. From here
        // on it is deleted through the manager, not by the test.
        mgr_.AddObject(as);
        as->OnInitialize();
        as->OnSleep();
        return as;
    }
    // Woken, its path still (the root stays where it is shot at), shown.
    void Wake(BaseObject* obj)
    {
        obj->OnAwake();
        // Path tracing and the motion are stopped so that the root is still where the shot is
        // aimed when the shot is fired. Both are set after OnAwake, since waking restores an
        // object's starting values.
        obj->UsePathTrace_ = false;
        obj->GetActionMesh()->SetMotionSpeed(0.0f);
        // Three updates, because a woken object stays hidden for the first two and shows its
        // meshes on the third. The log is then cleared so that a test starts from an empty one.
        for (int i = 0; i < 3; ++i) obj->OnUpdate();
        g_out.clear();
    }
    TestRider* MakeRider(int id)
    {
        // Riders are built directly and not by the factory. Unlike the result of Make, a rider
        // comes back awake; a test that needs it asleep has to call OnSleep itself.
        auto* r = new TestRider(&Record(id, OBJ_TYPE_RIDER_FIRST));
        mgr_.AddObject(r);
        r->OnInitialize();
        r->OnSleep();
        r->OnAwake();
        r->GetActionMesh()->SetMotionSpeed(0.0f);
        return r;
    }

    // One shot of a frame. The player number in who comes back in the log: a hit by 1 on a jeep
    // gives "score1:10" and "shot1:0".
    struct Shot {
        PxUint32 who;
        PxSint32 damage;
        GC_ATK_TYPE type;
        KalvretMesh* at;   // null: the object's own mesh
    };
    // One frame: the update that places the meshes, the shots at a mesh's root, then the move.
    void Frame(BaseObject* obj, std::vector<Shot> shots = {})
    {
        // The meshes have to be placed first, because the shots are aimed at the roots' positions
        // of this frame. The log is cleared after the shots and just before OnMove, so g_out holds
        // only what the move made of the hits.
        PlaceForShots(obj);
        for (const Shot& shot : shots)
            ShootThrough(RootOf((shot.at ? shot.at : obj->GetActionMesh())->GetCMesh()), shot.who, shot.damage, shot.type);
        g_out.clear();
        obj->OnMove();
    }
    static Shot Gun(PxUint32 who, PxSint32 damage = 1, KalvretMesh* at = nullptr)
    {
        return {who, damage, GC_ATK_TYPE_GUN, at};
    }

    meshtest::MeshBankRunning bank_{chunkfile::List{Ccdb()}};
    IniFileDecl::IniFile_Tank savedTank_;
    // A deque and not a vector: the objects keep using their records, and a vector would move them
    // when it grows.
    std::deque<ObjectData_BinFile> recs_;
};

using Outs = std::vector<std::string>;

}  // namespace

// ---- vehicles -----------------------------------------------------------------------

TEST_F(VehicleKinds, TheFactoryMakesEveryVehicleWithItsTypesTable)
{
    // Two meshes mean a body and a shadow, one mesh a body alone. A rotor of -1 means the type has
    // none. The three types with a rotor are also the three with 1000000 hit points.
    const struct {
        int type;
        size_t meshes;
        int rotor, rotorParent;
        bool boss;
        float maxHP;
        int intrp;
    } cases[] = {
        {60, 2, -1, -1, false, 70.0f, 3},  {61, 2, -1, -1, false, 70.0f, 2}, {62, 2, -1, -1, false, 70.0f, 2},
        {63, 1, 48, 2, true, 1000000.0f, 1}, {69, 2, -1, -1, true, 70.0f, 1}, {75, 2, -1, -1, true, 70.0f, 1},
        {88, 1, 55, 2, true, 1000000.0f, 1}, {92, 1, -1, -1, false, 70.0f, 0}, {97, 1, 53, 2, true, 1000000.0f, 1},
        {118, 2, -1, -1, false, 70.0f, 0}, {119, 2, -1, -1, false, 70.0f, 0}, {120, 2, -1, -1, false, 70.0f, 0},
        {121, 2, -1, -1, false, 70.0f, 0}, {122, 2, -1, -1, false, 70.0f, 0}, {123, 2, -1, -1, false, 70.0f, 0},
    };
    // Stops the test when a type has been added to kVehicleTypes but not to this table, so a new
    // vehicle cannot go unchecked.
    ASSERT_EQ(std::size(cases), std::size(kVehicleTypes));
    // The ID is raised before use, so the first case, type 60, becomes object 101 and the third,
    // type 62, object 103. The lookups further down rely on these numbers; reordering the cases
    // would make them find other vehicles.
    int id = 100;
    for (const auto& c : cases) {
        EXPECT_EQ(GetObjectTypeKind(c.type), ObjectTypeKind::OwnClass) << c.type;
        auto* v = Make<KVEnemy_Vehicle>(c.type, ++id);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->MeshList_.size(), c.meshes) << c.type;
        EXPECT_EQ(v->ShadowMesh_ != nullptr, c.meshes == 2) << c.type;
        EXPECT_EQ(v->RoterBone_, c.rotor) << c.type;
        EXPECT_EQ(v->RoterParentBone_, c.rotorParent) << c.type;
        EXPECT_EQ(v->IsBoss_, c.boss) << c.type;
        EXPECT_EQ(v->MaxHP_, c.maxHP) << c.type;
        EXPECT_EQ(v->PathTraceActionIntrp_, c.intrp) << c.type;
        EXPECT_EQ(v->GotoPathLabelActionIntrp_, c.intrp) << c.type;
        EXPECT_EQ(v->QuickShotFrame_, -1);
        EXPECT_EQ(v->PathTraceSpeed_, 0.25f);
        EXPECT_EQ(v->PathTraceAction_, 0);
        EXPECT_TRUE(v->UsePathTrace_);
        EXPECT_FALSE(v->FlashEnable_);
        EXPECT_EQ(v->GetActionMesh()->GetCMesh()->GetCategory(), 1);
        EXPECT_EQ(v->GetActionMesh()->GetCMesh()->GetType(), c.type);
        EXPECT_EQ(v->GetActionMesh()->GetCMesh()->GetObjDataBankNo(), KVEnemy_Vehicle::FindTypeParam(c.type)->bodyBank);
        EXPECT_EQ(v->GetActionMesh()->GetActionTable()->GetFileName(), KVEnemy_Vehicle::FindTypeParam(c.type)->actionTable);
    }
    // Spot values of the table: bodies, shadows and collisions.
    const struct {
        int type, bodyBank, bodyModel, bodyEntry, shadowEntry, colBank, colID;
    } rows[] = {{60, 114, 0, 8, 38, 114, 0},   {62, 119, 1, 7, 18, 119, 0},   {63, 120, 2, 10, -1, 120, 2},
                {75, 116, 2, 28, 11, 116, 2},  {92, 135, 0, 3, -1, -1, -1},   {97, 139, 1, 6, -1, 139, 1},
                {120, 35, 6, 87, 48, 35, 3},   {123, 35, 7, 88, 48, 35, 4}};
    for (const auto& r : rows) {
        const KVEnemy_Vehicle::TypeParam* p = KVEnemy_Vehicle::FindTypeParam(r.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bodyBank, r.bodyBank) << r.type;
        EXPECT_EQ(p->bodyModel, r.bodyModel) << r.type;
        EXPECT_EQ(p->bodyEntry, r.bodyEntry) << r.type;
        EXPECT_EQ(p->shadowEntry, r.shadowEntry) << r.type;
        EXPECT_EQ(p->colBank, r.colBank) << r.type;
        EXPECT_EQ(p->colID, r.colID) << r.type;
    }
    // Number 64 lies between real vehicle types but is none itself. The lookup answers null for it
    // and does not fall back to a neighbour.
    EXPECT_EQ(KVEnemy_Vehicle::FindTypeParam(64), nullptr);
    // The flash colour is stored alpha first in the parameters.
    const KVEnemy_Vehicle* jeep = dynamic_cast<KVEnemy_Vehicle*>(mgr_.GetObject(101));
    EXPECT_EQ(jeep->FlashColor_.r, 1.0f);
    EXPECT_EQ(jeep->FlashColor_.g, 0.25f);
    EXPECT_EQ(jeep->FlashColor_.b, 0.125f);
    EXPECT_EQ(jeep->FlashColor_.a, 0.5f);
    // The jeep's and the trucks' move actions carry their default speeds.
    const ActionDataTable* jeepTable = jeep->GetActionMesh()->GetActionTable();
    EXPECT_FLOAT_EQ(jeepTable->GetActionData(2).GetDefalutMoveSpeed(), 0.8764f);
    EXPECT_FLOAT_EQ(jeepTable->GetActionData(3).GetDefalutMoveSpeed(), 0.8764f);
    EXPECT_FALSE(jeepTable->GetActionData(1).GetIsMoveAction());
    // Object 103 is the vehicle of type 62. Its move actions are 1 and 2, whereas the jeep's are 2
    // and 3.
    const ActionDataTable* truck = mgr_.GetObject(103)->GetActionMesh()->GetActionTable();
    EXPECT_FLOAT_EQ(truck->GetActionData(1).GetDefalutMoveSpeed(), 0.8656f);
    EXPECT_FLOAT_EQ(truck->GetActionData(2).GetDefalutMoveSpeed(), 0.8656f);
    // The tank and its track.
    EXPECT_NE(Make<KVEnemy_Tank>(58, 200), nullptr);
    EXPECT_NE(Make<KVEnemy_TankCaterpillar>(59, 201), nullptr);
}

// The sample tree's banks and tables carry every vehicle and the tank: each
// is made, woken, shown and (but the helicopter's inside) shot.
TEST_F(VehicleKinds, TheSampleTreeCarriesEveryVehicleAndTheTank)
{
    const std::filesystem::path fs = SHOOTER_SAMPLE_FS;
    const struct {
        int bank;
        const char* name;
    } banks[] = {{35, "object_Tank"},     {114, "object_Jeep2"},    {115, "object_Boat01"},
                 {116, "object_Boat02"},  {118, "object_Track01"},  {119, "object_Track02"},
                 {120, "object_Iroquois2"}, {132, "object_Hind"},   {133, "object_HeliMissile"},
                 {135, "object_HeliInterior"}, {139, "object_Hind2"}};
    for (const auto& b : banks) {
        std::ifstream in(fs / "bank" / (std::string(b.name) + ".bnk"), std::ios::binary);
        // The extra parentheses around the first iterator are needed. Without them the line would
        // be read as the declaration of a function.
        const chunkfile::Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened gives an empty image. Checking for it here names the bank
        // that is absent, before the load gets to see the data.
        ASSERT_FALSE(image.empty()) << b.name;
        ASSERT_TRUE(bank_.LoadAt(b.bank, image)) << b.name;
    }
    std::vector<std::string> tables = {KVEnemy_Tank::kActionTable, KVEnemy_TankCaterpillar::kActionTable};
    for (int t : kVehicleTypes) tables.push_back(KVEnemy_Vehicle::FindTypeParam(t)->actionTable);
    for (int t : kGunTypes)
        if (const char* adt = KVObj_VehicleGun::FindTypeParam(t)->actionTable) tables.push_back(adt + 6);
    // SetUp has already written made-up tables under these names, and copy_file reports an error
    // for an existing target unless it is told to overwrite.
    for (const std::string& name : tables) std::filesystem::copy_file(fs / name, dir_ / name, std::filesystem::copy_options::overwrite_existing);

    int id = 300;
    std::vector<int> types(std::begin(kVehicleTypes), std::end(kVehicleTypes));
    types.push_back(OBJ_TYPE_TANK);
    types.push_back(OBJ_TYPE_TANK_CATERPILLAR);
    for (int type : kGunTypes) types.push_back(type);
    for (int type : types) {
        // Asking for BaseObject accepts whatever class the factory returns, so one loop can run
        // over vehicles, the tank, its track and the guns.
        BaseObject* obj = Make<BaseObject>(type, ++id);
        ASSERT_NE(obj, nullptr) << type;
        Wake(obj);
        EXPECT_TRUE(obj->GetActionMesh()->GetCMesh()->GetEnable()) << type;
        if (const ActionDataTable* table = obj->GetActionMesh()->GetActionTable()) {
            EXPECT_EQ(table->GetActionDataNum(), 4u) << type;
        } else {
            EXPECT_TRUE(type >= 84) << "only the helicopters' guns go without a table: " << type;
        }
        if (auto* gun = dynamic_cast<KVObj_VehicleGun*>(obj)) {
            EXPECT_TRUE(gun->GetActionMesh()->GetCMesh()->GetNodeHide(gun->FlashNode_)) << "the flash node is in the model: " << type;
        }
        EXPECT_EQ(CanBeShot(obj), type != 92) << type;
        if (auto* v = dynamic_cast<KVEnemy_Vehicle*>(obj); v && v->RoterBone_ >= 0) {
            const DvQnMatrixShot* shot = v->GetActionMesh()->GetCMesh()->GetMatrixShot();
            // Node indices start at zero, so the model must have more nodes than the rotor's
            // index. With exactly that many, the rotor's node would be one past the end.
            EXPECT_GT(shot->m_nNode, v->RoterBone_) << "the rotor's node is in the model: " << type;
        }
        obj->OnSleep();   // out of the next one's line of fire
    }
    // The missile: its drawn mesh shows, its carrier is hidden again by the first move.
    auto* missile = Make<KVObj_HindMissile>(89, ++id);
    ASSERT_NE(missile, nullptr);
    Wake(missile);
    Frame(missile);
    EXPECT_TRUE(missile->MissileMesh_->GetCMesh()->GetEnable());
    EXPECT_FALSE(missile->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_EQ(missile->MissileMesh_->GetCMesh()->GetObjDataBankNo(), 133);
}

TEST_F(VehicleKinds, AHitScoresReportsAndSparksUnlessARageOrAreaHitAndASuicideGivesNothingButTheFlash)
{
    // The jeep is no boss, so a hit gives the plain 10 points without the 25 on top. The four
    // shots change one condition each: a plain gun hit, the same in rage, a bow hit by the other
    // player, and a suicide hit with the flash enabled.
    auto* jeep = Make<KVEnemy_Vehicle>(60, 10);
    Wake(jeep);
    Frame(jeep, {Gun(0)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "shot0:0", "hit:EF_3D_HT_IRON"}));
    EXPECT_EQ(jeep->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u) << "no flash until a script enables it";
    g_rage = true;
    Frame(jeep, {Gun(0)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "shot0:0"}));
    g_rage = false;
    Frame(jeep, {{1, 1, GC_ATK_TYPE_BOW, nullptr}});
    EXPECT_EQ(g_out, (Outs{"score1:10", "shot1:0"}));
    // Set by hand in place of the script native. The flash lasts three frames, the common
    // FlashFrame, and takes its colour from the common parameters.
    jeep->FlashEnable_ = true;
    Frame(jeep, {{0, 1, GC_ATK_TYPE_SUICIDE, nullptr}});
    EXPECT_EQ(g_out, Outs{});
    EXPECT_EQ(jeep->GetActionMesh()->GetCMesh()->GetFlashFrame(), 3u);
    DvColorReal flash;
    jeep->GetActionMesh()->GetCMesh()->GetFlashCol(&flash);
    EXPECT_EQ(flash.r, 1.0f);
    EXPECT_EQ(flash.a, 0.5f);
}

TEST_F(VehicleKinds, ABossVehicleAddsTheBossBonusUntilBothPlayersDamageReachesItsHitPoints)
{
    auto* ship = Make<KVEnemy_Vehicle>(69, 11);
    Wake(ship);
    // Both players' damage counts together: 30 and 30 make 60 of 70, so the second hit still
    // scores. The next 10 bring the sum to exactly 70, and that hit already gives no points.
    Frame(ship, {Gun(0, 30)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_IRON"}));
    Frame(ship, {Gun(1, 30)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0", "hit:EF_3D_HT_IRON"}));
    Frame(ship, {Gun(1, 10)});   // 70 of 70 by both players: no score, the report and the spark go on
    EXPECT_EQ(g_out, (Outs{"shot1:0", "hit:EF_3D_HT_IRON"}));
    Frame(ship, {Gun(0, 1)});
    EXPECT_EQ(g_out, (Outs{"shot0:0", "hit:EF_3D_HT_IRON"}));

    // The gunship's hit points are the boss value: it keeps scoring.
    ship->OnSleep();   // out of the line of fire
    auto* hind = Make<KVEnemy_Vehicle>(88, 12);
    Wake(hind);
    // 500 damage is far beyond the 70 of the ship above but small against 1000000, so the score
    // lines stay.
    Frame(hind, {Gun(0, 500)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_IRON"}));
}

TEST_F(VehicleKinds, TheHelicopterInteriorDrawsAndMovesButIsNeverHit)
{
    auto* inside = Make<KVEnemy_Vehicle>(92, 13);
    Wake(inside);
    EXPECT_TRUE(inside->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_FALSE(CanBeShot(inside));
    // The jeep is the counter-check: it shows that CanBeShot can answer true in this stage, so the
    // false above comes from the interior, whose table row has no collision.
    auto* jeep = Make<KVEnemy_Vehicle>(60, 14);
    Wake(jeep);
    EXPECT_TRUE(CanBeShot(jeep));
}

TEST_F(VehicleKinds, TheRotorJumpsByARandomAngleEachFrameAndTheShadowFollowsNodeOne)
{
    auto* heli = Make<KVEnemy_Vehicle>(63, 15);
    Wake(heli);
    CMesh* body = heli->GetActionMesh()->GetCMesh();
    for (int f = 0; f < 4; ++f) {
        // Copies the random generator just before the update, so that the test can draw the number
        // the rotor is about to use. This holds only while the rotor's draw is the first one the
        // update takes from the shared generator.
        KalvretRand copy = Res::g_RandGen;
        heli->OnUpdate();
        // The chain's nodes carry no rotation of their own: the rotor's is the jump alone.
        PxMatrix expect;
        PxMatrixInit(expect);
        // The draw is cut to 0 to 99 and spread over almost half a turn. A draw of 250 leaves 50,
        // which gives 50 * 3.14 / 100 = 1.57 radians.
        PxMatrixRotateYRadian(expect, float(copy.rand() % 100u) * 3.14f / 100.0f);
        PxMatrix rotor;
        body->GetNodeMatrix(&rotor, 48);
        // Only the nine rotation elements are compared. The translation is left out because the
        // chain places node 48 away from the origin.
        for (int e : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(rotor.m[e], expect.m[e], 1e-5) << "frame " << f << " " << e;
    }
    PxMatrix blade;
    // Node 47 is the rotor's neighbour in the chain. Its first element being 1 shows that the jump
    // was not written to a whole range of nodes.
    body->GetNodeMatrix(&blade, 47);
    EXPECT_FLOAT_EQ(blade.m[0], 1.0f) << "the other nodes keep their pose";

    auto* jeep = Make<KVEnemy_Vehicle>(60, 16);
    Wake(jeep);
    jeep->Locater_.vPos_ = jeep->MoveToLocater_.vPos_ = MUVECTOR(3, 4, 5);
    jeep->OnUpdate();
    const float start = jeep->ShadowMesh_->GetMotionTime();
    jeep->OnUpdate();
    EXPECT_FLOAT_EQ(jeep->ShadowMesh_->GetMotionTime(), start + 1.0f);
    PxMatrix node, expect;
    jeep->GetActionMesh()->GetCMesh()->GetNodeMatrix(&node, 1);
    PxMatrixMul(expect, *jeep->GetActionMesh()->GetCMesh()->GetWorldMatrix(), node);
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(jeep->ShadowMesh_->GetWorldMatrix()->m[e], expect.m[e]) << e;
    // Guards the comparison above. If node 1 lay on the root, a shadow that just followed the
    // body's root would pass as well.
    EXPECT_NE(expect.m[12], jeep->GetActionMesh()->GetCMesh()->GetWorldMatrix()->m[12]) << "node 1 lies off the root";
}

TEST_F(VehicleKinds, AWokenVehicleStartsAfreshAndShowsBodyAndShadowTwoFramesLater)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 17);
    Wake(jeep);
    // Variable, damage and blend value are changed on purpose so that the wake below has something
    // to undo. The 7 must go back to 3, the value the table gives for type 60.
    jeep->GetObjectVariableManager()->SetVar(5, BriVMStackValue(9));
    Frame(jeep, {Gun(0, 20)});
    jeep->PathTraceActionIntrp_ = 7;
    ASSERT_EQ(jeep->GetHitInfo()->GetTotalDamage(), 20.0f);
    jeep->OnSleep();
    EXPECT_FALSE(jeep->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_FALSE(jeep->ShadowMesh_->GetEnable());

    jeep->OnAwake();
    EXPECT_EQ(jeep->GetObjectVariableManager()->GetVar(5).GetIntVal(), 0);
    EXPECT_EQ(jeep->GetHitInfo()->GetTotalDamage(), 0.0f);
    EXPECT_EQ(jeep->PathTraceActionIntrp_, 3);
    // The countdown starts at 2. Two updates use it up with body and shadow still hidden, and the
    // third shows them.
    EXPECT_EQ(jeep->GetFirstRender(), 2);
    for (int f = 0; f < 2; ++f) {
        jeep->OnUpdate();
        EXPECT_FALSE(jeep->GetActionMesh()->GetCMesh()->GetEnable()) << f;
        EXPECT_FALSE(jeep->ShadowMesh_->GetEnable()) << f;
    }
    jeep->OnUpdate();
    EXPECT_TRUE(jeep->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_TRUE(jeep->ShadowMesh_->GetEnable());
    EXPECT_TRUE(CanBeShot(jeep)) << "collision bound again";
}

// A vehicle put to sleep holding an attack token gives it back, and a wake
// clears the kill flag a script left set; a call to attack only prints its line.
TEST_F(VehicleKinds, SleepGivesBackTheAttackTokenWakeClearsTheKillFlagAndAttackOnlyPrints)
{
    auto* truck = Make<KVEnemy_Vehicle>(62, 18);
    Wake(truck);
    // Targeting both players makes the flag take a token for each of them. Sleeping must bring
    // both global counters back to 0, or the attacks of other objects would still see them taken.
    truck->SetAttackTarget(ATK_TARGET_BOTH);
    truck->SetAttackFlag(1);
    ASSERT_TRUE(truck->IsAttacking_1P());
    ASSERT_TRUE(truck->IsAttacking_2P());
    truck->KillFlag_ = true;
    truck->OnSleep();
    EXPECT_FALSE(truck->IsAttacking());
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(Res::GLOBAL_VAR_ATTACK_P1).GetIntVal(), 0);
    EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetVar(Res::GLOBAL_VAR_ATTACK_P2).GetIntVal(), 0);
    truck->OnAwake();
    EXPECT_FALSE(truck->KillFlag_);

    // The output is captured only around this one call, so the text holds nothing but what
    // DoAttack printed.
    PxCaptureOutput out;
    truck->DoAttack(1, 30, 10);
    // The line number is matched as any digits, so edits in that source do not break the test. The
    // match covers the whole text and the dot does not cross a line end, so a second printed line
    // would fail it.
    EXPECT_TRUE(std::regex_match(out.Text(), std::regex(".*KVEnemy_Vehicle\\.cpp\\([0-9]+\\)DoAttack of Vehicle is Called \\.\n")))
        << out.Text();
    EXPECT_FALSE(truck->IsAttacking());
}

TEST_F(VehicleKinds, RidersRideFireThroughTheirVehicleSleepWithItAndAreLeftWhenItIsDeleted)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 20);
    Wake(jeep);
    TestRider* riders[3] = {MakeRider(21), MakeRider(22), MakeRider(23)};
    // Attached by the script native, at the jeep's nodes 4, 5 and 6; twice is once.
    for (int i = 0; i < 3; ++i)
        Run("push " + std::to_string(riders[i]->GetID()) + "\npush 20\npush " + std::to_string(4 + i) +
            "\ncall ChildObj_AttachParentObj\npop");
    // Rider 21 is already at node 4. Attaching it again at node 9 must neither add a second entry
    // to the child list nor move it, which the next two checks confirm.
    Run("push 21\npush 20\npush 9\ncall ChildObj_AttachParentObj\npop");
    ASSERT_EQ(jeep->ChildList_.size(), 3u);
    EXPECT_EQ(riders[0]->GetAttachedBone(), 4);

    // The riders move with the jeep's nodes.
    jeep->MoveToLocater_.vPos_ = MUVECTOR(10, 0, 0);
    jeep->OnUpdate();
    for (int i = 0; i < 3; ++i) {
        MUMATRIX bone;
        GetBoneMatrix(jeep, &bone, MUVECTOR(0, 0, 0), 4 + i);
        EXPECT_FLOAT_EQ(riders[i]->MoveToLocater_.vPos_.x, bone.m[12]) << i;
        EXPECT_FLOAT_EQ(riders[i]->MoveToLocater_.vPos_.z, bone.m[14]) << i;
    }
    EXPECT_NE(riders[0]->MoveToLocater_.vPos_.x, riders[2]->MoveToLocater_.vPos_.x) << "three different nodes";

    // A rider fires while the jeep alone moves and updates it.
    riders[1]->GetActionMesh()->SetMotionSpeed(1.0f);
    // The rider's motion had been stopped by MakeRider and was set running again above; otherwise
    // the attack would never reach its damage frame.
    riders[1]->DoAttack(0, 0, 0);
    int damages = 0;
    // The rider itself is neither moved nor updated here, so whatever it does comes through the
    // jeep's calls. Forty frames are well past frame 10, so an attack that hit twice would also be
    // noticed.
    for (int f = 0; f < 40; ++f) {
        g_out.clear();
        jeep->OnMove();
        jeep->OnUpdate();
        for (const std::string& o : g_out) damages += o == "damage0:T01_GUN";
    }
    EXPECT_EQ(damages, 1);
    EXPECT_FALSE(riders[1]->IsDoAttack_);

    // Asleep with the jeep, reserved in child-list order.
    jeep->OnSleep();
    for (TestRider* r : riders) EXPECT_EQ(mgr_.GetSleepReserveList().count(r->GetID()), 1u) << r->GetID();

    // A script detaches one in the frame's object phase.
    Run("push 22\ncall ChildObj_DetachParentObj\npop");
    // The native only puts the detachment on a list. The rider stays attached until
    // DetachReservedChildObject runs, so the child list does not change while the objects are
    // being walked.
    EXPECT_TRUE(riders[1]->IsAttached_);
    DetachReservedChildObject();
    EXPECT_FALSE(riders[1]->IsAttached_);
    EXPECT_EQ(jeep->ChildList_.size(), 2u);

    // The jeep deleted: the riders left keep their place and never follow it.
    const MUMATRIX anchor = riders[0]->CurrentZeroPoint_;
    // The deletion is carried out by the manager's UpdateObject, so the jeep pointer must not be
    // used past that call.
    mgr_.DeleteObject(20);
    mgr_.UpdateObject();
    ASSERT_FALSE(mgr_.IsObjectExist(20));
    // Rider 1 was detached before and is no longer in the jeep's care, so only the other two are
    // checked for having been let go.
    for (TestRider* r : {riders[0], riders[2]}) {
        EXPECT_EQ(r->GetParentObject(), nullptr);
        EXPECT_FALSE(r->IsAttached_);
    }
    riders[0]->OnAwake();
    riders[0]->OnUpdate();
    EXPECT_EQ(riders[0]->MoveToLocater_.vPos_.x, anchor.m[12]);
}

TEST_F(VehicleKinds, ThroughTheManagerAVehiclesRidersSleepInTheSameFrameAndWakeWithItsShow)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 24);
    TestRider* riders[2] = {MakeRider(25), MakeRider(26)};
    // The riders are put to sleep before they are added, so that the jeep and both riders start
    // from the same state and wake together through the manager.
    for (TestRider* r : riders) {
        r->OnSleep();
        jeep->AddChild(r, 4);
    }
    for (unsigned id : {24u, 25u, 26u}) mgr_.AwakeObject(id);
    mgr_.MoveObject();
    mgr_.UpdateObject();
    ASSERT_EQ(mgr_.GetAwakeObjectNum(), 3u);
    // The body shows on the third update after the wake, through SetEnableAllObject.
    for (int f = 0; f < 2; ++f) {
        // The updates count as follows: the one above is the first after the wake, the two in this
        // loop are the second and third. Each check runs before its round's update, so both still
        // find the body hidden, and the check after the loop finds it shown.
        EXPECT_FALSE(jeep->GetActionMesh()->GetCMesh()->GetEnable()) << f;
        mgr_.MoveObject();
        mgr_.UpdateObject();
    }
    EXPECT_TRUE(jeep->GetActionMesh()->GetCMesh()->GetEnable());
    EXPECT_TRUE(jeep->ShadowMesh_->GetEnable());

    // Only the jeep is named here. That 25 and 26 are asleep after the same single frame shows
    // that the jeep took them along.
    mgr_.SleepObject(24);
    mgr_.MoveObject();
    mgr_.UpdateObject();
    for (unsigned id : {24u, 25u, 26u}) EXPECT_TRUE(mgr_.IsObjectSleep(id)) << id;
    EXPECT_TRUE(riders[0]->IsAttached_) << "asleep, still riding";
    EXPECT_FALSE(jeep->ShadowMesh_->GetEnable());
}

// ---- tank ---------------------------------------------------------------------------

TEST_F(VehicleKinds, TheTanksGunsTurnInEqualStepsAndRestartFromTheAngleReached)
{
    auto* tank = Make<KVEnemy_Tank>(58, 30);
    Wake(tank);
    // A turn to 1.0 in 4 frames moves 0.25 per OnMove. The fifth move checks that the gun stops at
    // its target and does not run past it.
    tank->SetLeftGunRotate(1.0f, 4);
    std::vector<float> left;
    for (int f = 0; f < 5; ++f) {
        tank->OnMove();
        left.push_back(tank->LeftRot_);
    }
    EXPECT_EQ(left, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));

    tank->SetLeftGunRotate(1.0f, 4);   // from 1.0: stays
    tank->OnMove();
    // From 1.0 towards 0.0 in 4 frames, two moves reach 0.5. The new order below starts from there
    // and has two frames, so it passes 0.25 and ends at 0.
    tank->SetLeftGunRotate(0.0f, 4);
    tank->OnMove();
    tank->OnMove();
    ASSERT_FLOAT_EQ(tank->LeftRot_, 0.5f);
    tank->SetLeftGunRotate(0.0f, 2);
    tank->OnMove();
    EXPECT_FLOAT_EQ(tank->LeftRot_, 0.25f);
    tank->OnMove();
    EXPECT_FLOAT_EQ(tank->LeftRot_, 0.0f);

    // A frame count of zero or less has no steps to divide the turn into, so the gun takes the
    // angle on the next move: 0.7 for 0 frames and -2.3 for -3. The right gun keeps -2.3 and the
    // placement check below uses it.
    for (int frames : {0, -3}) {
        tank->SetRightGunRotate(float(frames) + 0.7f, frames);
        tank->OnMove();
        EXPECT_FLOAT_EQ(tank->RightRot_, float(frames) + 0.7f) << frames;
    }

    // A script's angle that is no number is refused: the gun stays where it is.
    tank->SetLeftGunRotate(NAN, 2);
    for (int f = 0; f < 3; ++f) tank->OnMove();
    EXPECT_EQ(tank->LeftRot_, 0.0f);
    // Turns wider than the float range step finitely to their end.
    tank->SetLeftGunRotate(3e38f, 1);
    tank->OnMove();
    // The way from 3e38 to -3e38 is 6e38, more than a float can hold, so a plain difference of the
    // two would be infinite. Four moves are made for three steps, to see the gun stay at the end.
    tank->SetLeftGunRotate(-3e38f, 3);
    for (int f = 0; f < 4; ++f) {
        tank->OnMove();
        EXPECT_TRUE(std::isfinite(tank->LeftRot_)) << f;
    }
    EXPECT_EQ(tank->LeftRot_, -3e38f);
    tank->SetLeftGunRotate(0.0f, 0);
    tank->OnMove();

    // Each gun sits on its body node, turned about its X axis.
    tank->SetLeftGunRotate(0.5f, 0);
    tank->OnMove();
    tank->MoveToLocater_.vPos_ = MUVECTOR(0, 0, 20);
    tank->OnUpdate();
    CMesh* body = tank->GetActionMesh()->GetCMesh();
    const struct {
        KalvretActionMesh* gun;
        int node;
        float rot;
    } guns[] = {{tank->pLeftGun_, 7, 0.5f}, {tank->pRightGun_, 8, tank->RightRot_}};
    for (const auto& g : guns) {
        // The expected pose is the body's world matrix times the gun's node, then the turn about
        // X. The order counts: the turn has to happen in the node's frame and not in the world's.
        PxMatrix node, expect;
        body->GetNodeMatrix(&node, g.node);
        PxMatrixMul(expect, *body->GetWorldMatrix(), node);
        PxMatrixRotateXRadian(expect, g.rot);
        for (int e = 0; e < 16; ++e) EXPECT_NEAR(g.gun->GetCMesh()->GetWorldMatrix()->m[e], expect.m[e], 1e-5) << g.node;
        EXPECT_FLOAT_EQ(g.gun->GetCMesh()->GetMotionTime(), 1.0f) << "restarted and advanced one frame";
    }
    for (auto [line, node] : {std::pair{tank->pMainLine_, 2}, std::pair{tank->pCanonLine_, 3}}) {
        PxMatrix m, expect;
        body->GetNodeMatrix(&m, node);
        PxMatrixMul(expect, *body->GetWorldMatrix(), m);
        for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(line->GetWorldMatrix()->m[e], expect.m[e]) << node;
    }
}

TEST_F(VehicleKinds, EachTankPartFlashesScoresAndSparksOnItsOwn)
{
    auto* tank = Make<KVEnemy_Tank>(58, 31);
    Wake(tank);
    EXPECT_TRUE(tank->pLeftGun_->GetCMesh()->GetNodeHide(3));
    EXPECT_TRUE(tank->pMainLine_->GetNodeHide(1));
    // Waking sets the counter to INT_MAX and the three updates in Wake each take one off.
    EXPECT_EQ(tank->QuickShotFrame_, INT_MAX - 3) << "counted down by the updates";
    // Index 1 is the left gun's colour. It gets a green that differs from the common flash colour,
    // so the check below can tell the part's own colour from the default.
    tank->DamageFlashColor_[1] = DvColorReal(0.0f, 1.0f, 0.0f, 1.0f);

    Frame(tank, {Gun(0, 1, tank->pLeftGun_)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_IRON"}));
    EXPECT_EQ(tank->pLeftGun_->GetCMesh()->GetFlashFrame(), 3u);
    EXPECT_EQ(tank->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u);
    DvColorReal col;
    tank->pLeftGun_->GetCMesh()->GetFlashCol(&col);
    EXPECT_EQ(col.g, 1.0f);
    EXPECT_EQ(col.r, 0.0f);
    // The damage goes to the part that was hit. The body's total stays at 0, so gun hits do not
    // wear down the tank itself.
    EXPECT_EQ(tank->HitInfoLeftGun_->GetTotalDamage(), 1.0f);
    EXPECT_EQ(tank->GetHitInfo()->GetTotalDamage(), 0.0f);

    g_rage = true;
    Frame(tank, {Gun(1, 1, tank->pRightGun_)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0"}));
    g_rage = false;

    // Body and gun in one frame: two parts, the body first; a shown node makes the body's spark the boss one.
    tank->pMainLine_->SetNodeHide(1, PX_FALSE);
    tank->FlashEnable_[0] = false;
    // The shot at the gun is listed first, yet the body's lines are expected first: the log
    // follows the order in which the tank goes through its parts, not the order of the shots.
    Frame(tank, {Gun(1, 1, tank->pRightGun_), Gun(0, 1)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_BOSS", "score1:10", "score1:25",
                           "shot1:0", "hit:EF_3D_HT_IRON"}));

    // The score limit is the body's hit points: a gun past its own maximum still scores.
    Frame(tank, {Gun(0, 45, tank->pLeftGun_)});
    EXPECT_LT(tank->MaxHPLeftGun_ - tank->HitInfoLeftGun_->GetTotalDamage(), 0.0f);
    // The left gun has now taken 1 + 45 + 1 = 47, over its own 40 but under the body's 70, so the
    // hit still scores.
    Frame(tank, {Gun(0, 1, tank->pLeftGun_)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_IRON"}));
    Frame(tank, {Gun(0, 30, tank->pLeftGun_)});   // 77 of 70
    // With the 30 above the gun stands at 77, past the body's 70, so this hit brings only the
    // report and the spark.
    Frame(tank, {Gun(0, 1, tank->pLeftGun_)});
    EXPECT_EQ(g_out, (Outs{"shot0:0", "hit:EF_3D_HT_IRON"}));
}

TEST_F(VehicleKinds, TheTanksPartsLiveFromTheirWakeToTheirSleep)
{
    auto* tank = Make<KVEnemy_Tank>(58, 32);
    EXPECT_EQ(tank->MeshList_.size(), 5u);
    EXPECT_EQ(tank->MeshList_[1], tank->pLeftGun_->GetCMesh());
    EXPECT_EQ(tank->MeshList_[4], tank->pCanonLine_);
    Wake(tank);
    EXPECT_EQ(tank->MaxHP_, 70.0f);
    EXPECT_EQ(tank->MaxHPLeftGun_, 40.0f);
    EXPECT_EQ(tank->MaxHPRightGun_, 50.0f);
    for (CMesh* m : tank->MeshList_) EXPECT_TRUE(m->GetEnable());
    // The guns' and lines' materials run at the common speed.
    const float mat = tank->pMainLine_->GetMaterialMotionTime();
    tank->OnUpdate();
    EXPECT_FLOAT_EQ(tank->pMainLine_->GetMaterialMotionTime(), mat + 0.5f);

    tank->SetLeftGunRotate(1.0f, 0);
    Frame(tank, {Gun(0, 5, tank->pLeftGun_)});
    // Lowered by hand so that the wake has something to restore: it must read 40 from the
    // parameters again.
    tank->MaxHPLeftGun_ = 10.0f;
    tank->OnSleep();
    for (CMesh* m : tank->MeshList_) EXPECT_FALSE(m->GetEnable());
    // The shot is made with the collision classes directly and not through Frame. The state of
    // earlier hits is cleared first so that only this attack counts, and a result of 0 means that
    // it met nothing.
    server_->ClearHitState();
    gun_->resetState();
    server_->Update();
    const PxVector p = RootOf(tank->pLeftGun_->GetCMesh());
    HitState* state = nullptr;
    EXPECT_EQ(gun_->attack(AlongZ(p), 0, 1, &state), 0)
        << "a sleeping gun cannot be hit";

    tank->OnAwake();
    EXPECT_EQ(tank->LeftRot_, 0.0f);
    EXPECT_EQ(tank->MaxHPLeftGun_, 40.0f);
    EXPECT_EQ(tank->HitInfoLeftGun_->GetTotalDamage(), 0.0f);
    // No update has run since OnAwake here, so the counter still has its full starting value.
    EXPECT_EQ(tank->QuickShotFrame_, INT_MAX);
    Frame(tank, {Gun(0, 2, tank->pLeftGun_)});
    EXPECT_EQ(tank->HitInfoLeftGun_->GetTotalDamage(), 2.0f) << "bound again";
}

TEST_F(VehicleKinds, TheTrackScrollsOnlyOnceStartedAtItsSpeedAndScoresAsIron)
{
    auto* track = Make<KVEnemy_TankCaterpillar>(59, 33);
    Wake(track);
    EXPECT_EQ(track->MaxHP_, 70.0f);
    EXPECT_EQ(track->QuickShotFrame_, 0);
    CMesh* mesh = track->GetActionMesh()->GetCMesh();
    // The resting time is read and not assumed, so the check holds whatever frame the material
    // starts on.
    const float rest = mesh->GetMaterialMotionTime();
    for (int f = 0; f < 3; ++f) track->OnUpdate();
    EXPECT_EQ(mesh->GetMaterialMotionTime(), rest) << "at rest until a script starts it";
    Frame(track, {Gun(1)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0", "hit:EF_3D_HT_IRON"}));
    EXPECT_EQ(mesh->GetFlashFrame(), 0u) << "the track never flashes";

    // Starts animation 2 at frame 3. From there the time grows by the speed at each update: 3.5
    // and 4.0 at speed 0.5, then 6.0 at speed 2, and speed 0 holds it there.
    track->PlayMaterialAnimationFrame(2, 3);
    EXPECT_EQ(track->PlayingMaterialAnim_, 2);
    EXPECT_EQ(mesh->GetMaterialMotionTime(), 3.0f);
    track->SetMaterialAnimationSpeed(0.5f);
    track->OnUpdate();
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 3.5f);
    track->OnUpdate();
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 4.0f);
    track->SetMaterialAnimationSpeed(2.0f);
    track->OnUpdate();
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 6.0f) << "faster with speed";
    track->SetMaterialAnimationSpeed(0.0f);
    track->OnUpdate();
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 6.0f) << "speed 0 freezes it";
    track->PlayMaterialAnimation(0);
    EXPECT_EQ(mesh->GetMaterialMotionTime(), 0.0f);
    EXPECT_EQ(mesh->GetMaterialAnimeStatus() & 3u, 2u) << "looping";
    // A script's speed past any motion's length, either way, or no number.
    for (float speed : {1e30f, -1e30f, 3e38f, NAN}) {
        // The animation is restarted at frame 0 for each speed, so one bad value cannot spoil the
        // next round.
        track->PlayMaterialAnimationFrame(2, 0);
        track->SetMaterialAnimationSpeed(speed);
        for (int f = 0; f < 3; ++f) track->OnUpdate();
        EXPECT_TRUE(std::isfinite(mesh->GetMaterialMotionTime())) << speed;
    }
}

// ---- natives ------------------------------------------------------------------------

namespace {

// The values a script left on its stack, top first.
std::vector<BriVMStackValue> Stack(const std::unique_ptr<BriVMTask>& task)
{
    // Takes the values off the task's stack until it is empty. The result of the last native
    // called comes first, so with two calls s[1] belongs to the first.
    std::vector<BriVMStackValue> values;
    while (task->Stack_.Size()) values.push_back(task->Stack_.Pop());
    return values;
}

}  // namespace

TEST_F(VehicleKinds, TankGunNativesTurnTheGunsAndKeepTheirHitPoints)
{
    auto* tank = Make<KVEnemy_Tank>(58, 40);
    Wake(tank);
    // The arguments are the object's ID, the side, the angle and the number of frames. The native
    // leaves one integer 0, which the later calls remove with a pop.
    auto s = Stack(Run("push 40\npush 1\npush 0.5\npush 30\ncall Obj_SetTankGunRotate"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_TRUE(s[0].IsInt());
    EXPECT_EQ(s[0].GetIntVal(), 0);
    EXPECT_EQ(tank->TargetRightRot_, 0.5f);
    EXPECT_EQ(tank->TargetRightFrame_, 30);
    // Ten of thirty frames make a third of the turn, so the gun stands at 0.5 / 3, about 0.167.
    for (int f = 0; f < 10; ++f) tank->OnMove();
    const float reached = tank->RightRot_;
    EXPECT_NEAR(reached, 0.5f / 3.0f, 1e-6);
    Run("push 40\npush 7\npush 0.0\npush 10\ncall Obj_SetTankGunRotate\npop");   // any nonzero side is the right gun
    EXPECT_EQ(tank->DefaultRightRot_, reached) << "restarts from the angle reached";
    EXPECT_EQ(tank->TargetRightFrame_, 10);
    Run("push 40\npush 0\npush -1.0\npush 0\ncall Obj_SetTankGunRotate\npop");
    tank->OnMove();
    EXPECT_EQ(tank->LeftRot_, -1.0f);

    // Side 0 is the left gun and side 1 the right. The right gun is asked last and so comes first
    // in s: 50, then 40.
    s = Stack(Run("push 40\npush 0\ncall Obj_GetTankGunMaxHP\npush 40\npush 1\ncall Obj_GetTankGunMaxHP"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0].IsFloat());
    EXPECT_EQ(s[0].GetFloatVal(), 50.0f);
    EXPECT_EQ(s[1].GetFloatVal(), 40.0f);
    s = Stack(Run("push 40\npush 0\npush 100.0\ncall Obj_SetTankGunMaxHP"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].GetFloatVal(), 100.0f);
    EXPECT_EQ(tank->MaxHPLeftGun_, 100.0f);
    EXPECT_EQ(tank->MaxHPRightGun_, 50.0f);

    // 40 of 100 left: 30 damage written for each player.
    s = Stack(Run("push 40\npush 0\npush 40.0\ncall Obj_SetTankGunNowHP"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].GetFloatVal(), 40.0f);
    EXPECT_EQ(tank->HitInfoLeftGun_->GetDamage(0), 30.0f);
    EXPECT_EQ(tank->HitInfoLeftGun_->GetDamage(1), 30.0f);
    EXPECT_EQ(tank->HitInfoRightGun_->GetTotalDamage(), 0.0f);
    // The damage rises from 60 to 64, so 36 of the 100 hit points are left. The right gun still
    // has its full 50.
    Frame(tank, {Gun(0, 4, tank->pLeftGun_)});
    s = Stack(Run("push 40\npush 0\ncall Obj_GetTankGunNowHP\npush 40\npush 1\ncall Obj_GetTankGunNowHP"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].GetFloatVal(), 50.0f);
    EXPECT_EQ(s[1].GetFloatVal(), 36.0f);
    // Hit points that are no number or endless are refused, as for the body.
    const float damage = tank->HitInfoLeftGun_->GetTotalDamage();
    for (const char* bad : {"nan", "-nan", "inf", "-inf"}) {
        SCOPED_TRACE(bad);
        Run("push 40\npush 0\npush " + std::string(bad) + "\ncall Obj_SetTankGunNowHP\npush 40\npush 0\npush " + bad +
            "\ncall Obj_SetTankGunMaxHP");
        EXPECT_EQ(tank->MaxHPLeftGun_, 100.0f);
        EXPECT_EQ(tank->HitInfoLeftGun_->GetTotalDamage(), damage);
    }

    // A tank ID that is not loaded: the object manager's stop, in every configuration.
    EXPECT_DEATH(Run("push 999\npush 0\ncall Obj_GetTankGunMaxHP"), "No Loaded : ID = 999");
    EXPECT_DEATH(Run("push 999\npush 0\npush 1.0\ncall Obj_SetTankGunNowHP"), "No Loaded : ID = 999");
}

TEST_F(VehicleKinds, TankFlashAndCollisionNativesSetEachPart)
{
    auto* tank = Make<KVEnemy_Tank>(58, 41);
    Wake(tank);
    auto s = Stack(Run("push 41\npush 2\npush 0.1\npush 0.2\npush 0.3\ncall Obj_TankSetDamageFlashColor\n"
                       "push 41\npush 1\npush 0\ncall Obj_SetTankFlashEnable"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].GetIntVal(), 0);
    EXPECT_EQ(s[1].GetIntVal(), 0);
    // The script gives only red, green and blue. The alpha is filled in from the common
    // parameters, where it is stored first.
    const DvColorReal& c = tank->DamageFlashColor_[2];
    EXPECT_FLOAT_EQ(c.r, 0.1f);
    EXPECT_FLOAT_EQ(c.g, 0.2f);
    EXPECT_FLOAT_EQ(c.b, 0.3f);
    EXPECT_EQ(c.a, 0.5f) << "the common flash alpha";
    EXPECT_EQ(tank->DamageFlashColor_[1].r, 1.0f) << "the other parts keep theirs";
    EXPECT_FALSE(tank->FlashEnable_[1]);
    EXPECT_TRUE(tank->FlashEnable_[0] && tank->FlashEnable_[2]);
    Frame(tank, {Gun(0, 1, tank->pLeftGun_)});
    EXPECT_EQ(tank->pLeftGun_->GetCMesh()->GetFlashFrame(), 0u) << "the left gun's flash is off";
    Run("push 41\npush 3\npush 1\ncall Obj_SetTankFlashEnable\npop");   // no part 3: logged, nothing set

    // Body collision off, guns on; then the other way round.
    Run("push 41\npush 0\npush 1\ncall Obj_SetTankCollision\npop");
    // The body's shape is switched off at this point, so the hit can only come from the gun's own.
    Frame(tank, {Gun(0, 1, tank->pRightGun_)});
    EXPECT_EQ(tank->HitInfoRightGun_->GetTotalDamage(), 1.0f);
    EXPECT_FALSE(CanBeShot(tank)) << "the body is off";
    Run("push 41\npush 1\npush 0\ncall Obj_SetTankCollision\npop");
    EXPECT_TRUE(CanBeShot(tank));
    EXPECT_EQ(tank->HitInfoRightGun_->GetTotalDamage(), 1.0f) << "detaching keeps the damage";
    server_->ClearHitState();
    gun_->resetState();
    // The update places the gun's mesh, and the attack is then made at its root. Had the gun's
    // shape still been active, this shot would have met it.
    tank->OnUpdate();
    server_->Update();
    const PxVector p = RootOf(tank->pRightGun_->GetCMesh());
    HitState* state = nullptr;
    EXPECT_EQ(gun_->attack(AlongZ(p), 0, 1, &state), 0)
        << "the guns are off";
}

TEST_F(VehicleKinds, TrackNativesStartRestartAndPaceTheMaterialAnimation)
{
    auto* track = Make<KVEnemy_TankCaterpillar>(59, 42);
    Wake(track);
    CMesh* mesh = track->GetActionMesh()->GetCMesh();
    auto s = Stack(Run("push 42\npush 1\ncall Obj_TankPlayMaterialAnim"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].GetIntVal(), 0);
    EXPECT_EQ(track->PlayingMaterialAnim_, 1);
    EXPECT_EQ(mesh->GetMaterialMotionTime(), 0.0f);
    // Both calls run in one script: animation 2 from frame 4, then speed 0.25. One update later
    // the time is 4.25.
    s = Stack(Run("push 42\npush 2\npush 4\ncall Obj_TankPlayMaterialAnimFrame\npush 42\npush 0.25\n"
                  "call Obj_TankSetMaterialAnimSpeed"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(track->PlayingMaterialAnim_, 2);
    EXPECT_EQ(track->MaterialAnimSpeed_, 0.25f);
    track->OnUpdate();
    EXPECT_FLOAT_EQ(mesh->GetMaterialMotionTime(), 4.25f);
}

TEST_F(VehicleKinds, VehicleFlashNativesPickTheFieldByKind)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 43);
    // The prop is of another class and keeps its flash switch in UseFlash_, whereas the vehicle's
    // is FlashEnable_. The same native has to pick the right field from the object's kind.
    auto* prop = Make<BaseNoAutoObject>(137, 44);   // a truck prop
    ASSERT_NE(prop, nullptr);
    prop->UseFlash_ = false;
    // No pops here, so the four calls leave four results. The 5 shows that a nonzero value other
    // than 1 also switches the flash on. The colour is passed as red, green, blue, alpha.
    auto s = Stack(Run("push 43\npush 5\ncall VehicleObj_SetFlashEnable\npush 44\npush 1\ncall VehicleObj_SetFlashEnable\n"
                       "push 43\npush 0.1\npush 0.2\npush 0.3\npush 0.4\ncall VehicleObj_SetFlashColor\n"
                       "push 44\npush 0.5\npush 0.6\npush 0.7\npush 0.8\ncall VehicleObj_SetFlashColor"));
    ASSERT_EQ(s.size(), 4u);
    for (const BriVMStackValue& v : s) EXPECT_EQ(v.GetIntVal(), 0);
    EXPECT_TRUE(jeep->FlashEnable_);
    EXPECT_TRUE(prop->UseFlash_);
    EXPECT_FLOAT_EQ(jeep->FlashColor_.r, 0.1f);
    EXPECT_FLOAT_EQ(jeep->FlashColor_.a, 0.4f);
    EXPECT_FLOAT_EQ(prop->FlashColor_.g, 0.6f);
    EXPECT_FLOAT_EQ(prop->FlashColor_.a, 0.8f);
    Run("push 43\npush 0\ncall VehicleObj_SetFlashEnable\npop");
    EXPECT_FALSE(jeep->FlashEnable_);
    // The flash then shows on a hit.
    Run("push 43\npush 1\ncall VehicleObj_SetFlashEnable\npop");
    // The jeep is woken after the script has set the flag, so the flash on the hit below also
    // shows that a wake leaves the flag alone.
    Wake(jeep);
    Frame(jeep, {Gun(1)});
    EXPECT_EQ(jeep->GetActionMesh()->GetCMesh()->GetFlashFrame(), 3u);
}

#if PX_DEBUG
TEST_F(VehicleKinds, NativesOnAnotherKindStopOnTheKindCheck)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 45);
    Make<KVEnemy_Vehicle>(88, 46);
    // Each case names a native and an object that it must not accept. The messages are regular
    // expressions, so the parentheses in them are escaped.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"push 45\npush 0\npush 1.0\npush 1\ncall Obj_SetTankGunRotate", "pTargetObj->GetType\\(\\) == OBJ_TYPE_TANK\""},
        {"push 45\npush 0.5\ncall Obj_TankSetMaterialAnimSpeed", "OBJ_TYPE_TANK_CATERPILLAR\""},
        {"push 46\npush 1\ncall VehicleObj_SetFlashEnable", "ASSERT!"},   // the gunship is not in the list
        {"push 49\npush 48\npush 1\ncall ChildObj_AttachParentObj", "ASSERT! \"ok\""},   // a prop carries no riders
    };
    // The last case needs these two: 48 is the prop that may not carry riders and 49 the rider.
    // They have to exist before the loop, because each script runs in a child process that starts
    // from the state reached here.
    Make<KVEnemy_Vehicle>(118, 48);
    MakeRider(49);
    // A death test compares only what the child writes to standard error. The dup2 call sends
    // standard output there as well, so that the assertion text can be found.
    for (const auto& c : cases)
        EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); Run(c.source); }, c.message) << c.source;
    Run("push 49\npush 45\npush 1\ncall ChildObj_AttachParentObj\npop");   // a jeep does
    EXPECT_EQ(jeep->ChildList_.size(), 1u);
    // A type id that is not a vehicle's stops the vehicle's construction.
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); KVEnemy_Vehicle v(&Record(47, 64)); }, "ASSERT! \"false\"");
}
#else
TEST_F(VehicleKinds, NativesOnAnotherKindAreIgnoredInRelease)
{
    auto* jeep = Make<KVEnemy_Vehicle>(60, 45);
    auto* hind = Make<KVEnemy_Vehicle>(88, 46);
    // The three results are read from the top: the hit points asked of a jeep come back as the
    // float 0, the flash call on the gunship as the integer 0. Neither vehicle may have changed.
    auto s = Stack(Run("push 45\npush 0\npush 1.0\npush 1\ncall Obj_SetTankGunRotate\npush 46\npush 1\n"
                       "call VehicleObj_SetFlashEnable\npush 45\npush 1\ncall Obj_GetTankGunMaxHP"));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].GetFloatVal(), 0.0f);
    EXPECT_EQ(s[1].GetIntVal(), 0);
    EXPECT_FALSE(hind->FlashEnable_);
    EXPECT_FALSE(jeep->FlashEnable_);

    // A vehicle prop is no parent: the rider stays unattached; a jeep takes it.
    auto* prop = Make<KVEnemy_Vehicle>(118, 48);
    TestRider* rider = MakeRider(49);
    Run("push 49\npush 48\npush 1\ncall ChildObj_AttachParentObj\npop");
    EXPECT_TRUE(prop->ChildList_.empty());
    EXPECT_FALSE(rider->IsAttached_);
    Run("push 49\npush 45\npush 1\ncall ChildObj_AttachParentObj\npop");
    EXPECT_EQ(jeep->ChildList_.size(), 1u);
}
#endif

// ---- mounted guns and the gunship missile ---------------------------------------------

TEST_F(VehicleKinds, TheFactoryMakesEveryMountedGunAndTheMissileWithTheirTables)
{
    // A type with an empty effect name is one that never sparks; type 134 is the only one here.
    // Four types have no action table, shown by the null pointer.
    const struct {
        int type, bank, flashNode;
        const char* effect;
        const char* table;
    } cases[] = {
        {70, 115, 3, "EF_3D_HT_BOSS", "../fs/kalvret/object/m0270_shp_fg.adt"},
        {71, 115, 3, "EF_3D_HT_BOSS", "../fs/kalvret/object/m0270_shp_bg.adt"},
        {76, 116, 3, "EF_3D_HT_BOSS", "../fs/kalvret/object/m0275_shp_fg.adt"},
        {77, 116, 3, "EF_3D_HT_BOSS", "../fs/kalvret/object/m0275_shp_bg.adt"},
        {84, 120, 3, "EF_3D_HT_BOSS", nullptr},
        {85, 120, 3, "EF_3D_HT_BOSS", nullptr},
        {134, 132, 6, "", nullptr},
        {139, 139, 6, "EF_3D_HT_BOSS", nullptr},
    };
    ASSERT_EQ(std::size(cases), std::size(kGunTypes));
    int id = 500;
    for (const auto& c : cases) {
        EXPECT_EQ(GetObjectTypeKind(c.type), ObjectTypeKind::OwnClass) << c.type;
        auto* gun = Make<KVObj_VehicleGun>(c.type, ++id);
        ASSERT_NE(gun, nullptr);
        CMesh* mesh = gun->GetActionMesh()->GetCMesh();
        EXPECT_EQ(mesh->GetObjDataBankNo(), c.bank) << c.type;
        EXPECT_EQ(mesh->GetType(), c.type);
        EXPECT_EQ(mesh->GetCategory(), 1);
        EXPECT_EQ(gun->FlashNode_, c.flashNode) << c.type;
        EXPECT_TRUE(mesh->GetNodeHide(c.flashNode)) << c.type;
        EXPECT_EQ(gun->HitEffect_, c.effect) << c.type;
        const ActionDataTable* table = gun->GetActionMesh()->GetActionTable();
        // Checks that a table is present exactly when one is expected; the name is compared only
        // when both sides have one, so the types without a table do not reach a null pointer.
        EXPECT_EQ(table != nullptr, c.table != nullptr) << c.type;
        if (table && c.table) {
            EXPECT_EQ(table->GetFileName(), c.table);
        }
        EXPECT_FALSE(gun->FlashEnable_);
        EXPECT_EQ(gun->MaxHP_, 100.0f);
        EXPECT_EQ(gun->QuickShotFrame_, 0);
        EXPECT_EQ(gun->PathTraceSpeed_, 0.25f);
        EXPECT_EQ(gun->PathTraceActionIntrp_, 1);
        EXPECT_EQ(gun->GotoPathLabelActionIntrp_, 1);
        EXPECT_EQ(gun->WeaponRadius_, 0.01f);
        EXPECT_EQ(gun->AttackWaitMarkerOn_, 50);
        EXPECT_EQ(gun->AttackWaitType_, 0);
        EXPECT_EQ(gun->MeshList_.size(), 1u);
    }
    // Spot values of the model column: model, motion entry, material and collision.
    const struct {
        int type, model, entry, matEntry, colID;
    } rows[] = {{70, 1, 18, 4, 1}, {71, 0, 12, 3, 0}, {85, 0, 9, 4, 1}, {134, 0, 5, 2, 0}};
    for (const auto& r : rows) {
        const KVObj_VehicleGun::TypeParam* p = KVObj_VehicleGun::FindTypeParam(r.type);
        EXPECT_EQ(p->model, r.model) << r.type;
        EXPECT_EQ(p->entry, r.entry) << r.type;
        EXPECT_EQ(p->matBank, p->bank) << r.type;
        EXPECT_EQ(p->matEntry, r.matEntry) << r.type;
        EXPECT_EQ(p->colBank, p->bank) << r.type;
        EXPECT_EQ(p->colID, r.colID) << r.type;
    }
    // Type 69 is a vehicle, the boat that such a gun rides, and must not be found among the guns.
    EXPECT_EQ(KVObj_VehicleGun::FindTypeParam(69), nullptr);

    auto* missile = Make<KVObj_HindMissile>(89, 520);
    ASSERT_NE(missile, nullptr);
    // The two meshes are the carrier, which holds the pose, and the missile that is drawn. The
    // tests below reach the drawn one through MissileMesh_.
    EXPECT_EQ(missile->MeshList_.size(), 2u);
    EXPECT_EQ(missile->MissileMesh_->GetCMesh()->GetObjDataBankNo(), 133);
    EXPECT_EQ(missile->GetActionMesh()->GetActionTable(), nullptr);
    EXPECT_EQ(missile->MaxHP_, 5000.0f);
    EXPECT_EQ(missile->PathTraceActionIntrp_, 0);
    EXPECT_EQ(missile->CurrentScale_, 1.0f);
    EXPECT_EQ(missile->EndScale_, 1.0f);
    EXPECT_EQ(missile->P1Damage_ + missile->P2Damage_, 0);
}

TEST_F(VehicleKinds, AMountedGunScoresReportsAndSparksByItsFlashNodeAndNeverDies)
{
    auto* gun = Make<KVObj_VehicleGun>(71, 530);
    Wake(gun);
    EXPECT_TRUE(gun->GetActionMesh()->GetCMesh()->GetEnable());
    Frame(gun, {Gun(1)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0", "hit:EF_3D_HT_IRON"}));
    EXPECT_EQ(gun->GetActionMesh()->GetCMesh()->GetFlashFrame(), 0u) << "no flash until a script enables it";
    // The spark depends on this node: while it is hidden a hit gives the iron effect, once it is
    // shown the gun's own effect from the table.
    gun->GetActionMesh()->GetCMesh()->SetNodeHide(gun->FlashNode_, PX_FALSE);   // a script shows the flash node
    Frame(gun, {Gun(1)});
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0", "hit:EF_3D_HT_BOSS"}));
    g_rage = true;
    Frame(gun, {Gun(0)});
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0"}));
    g_rage = false;
    // Flash enabled by the script native: every hit flashes, whoever hits.
    Run("push 530\npush 1\ncall VehicleObj_SetFlashEnable\npop");
    EXPECT_TRUE(gun->FlashEnable_);
    // Three hits of 1 came before, so the total is 103 of 100. The points stop with this very hit,
    // while the report, the spark and the flash go on.
    Frame(gun, {Gun(0, 100)});   // damage past the hit points: no score, the gun lives on
    EXPECT_EQ(g_out, (Outs{"shot0:0", "hit:EF_3D_HT_BOSS"}));
    EXPECT_EQ(gun->GetActionMesh()->GetCMesh()->GetFlashFrame(), 3u);
    Frame(gun, {Gun(1)});
    EXPECT_EQ(g_out, (Outs{"shot1:0", "hit:EF_3D_HT_BOSS"}));
    EXPECT_EQ(mgr_.GetSleepReserveList().count(530), 0u) << "its destruction is the script's";
    gun->OnSleep();

    // The first gunship's gun never sparks, its flash node hidden or shown; the second's does.
    for (int type : {134, 139}) {
        auto* g = Make<KVObj_VehicleGun>(type, 530 + type);
        Wake(g);
        // The first round runs with the flash node hidden and expects iron. The node is shown at
        // the end of the round, so the second expects the boss spark. Type 134 expects no spark in
        // either.
        for (const char* spark : {"hit:EF_3D_HT_IRON", "hit:EF_3D_HT_BOSS"}) {
            Frame(g, {Gun(0)});
            Outs expected = {"score0:10", "score0:25", "shot0:0"};
            if (type == 139) expected.push_back(spark);
            EXPECT_EQ(g_out, expected) << type;
            g->GetActionMesh()->GetCMesh()->SetNodeHide(g->FlashNode_, PX_FALSE);
        }
        g->OnSleep();
    }
}

TEST_F(VehicleKinds, AMountedGunRidesItsBoatTakesHitsThroughItAndStaysPutWhenTheBoatIsDeleted)
{
    auto* boat = Make<KVEnemy_Vehicle>(69, 540);
    auto* gun = Make<KVObj_VehicleGun>(70, 541);
    Wake(boat);
    Wake(gun);
    Run("push 541\npush 540\npush 2\ncall ChildObj_AttachParentObj\npop");
    ASSERT_EQ(boat->ChildList_.size(), 1u);
    // Only the boat is moved. The gun's position must come out at the boat's node 2, which shows
    // that the boat's update carries it along.
    boat->MoveToLocater_.vPos_ = MUVECTOR(10, 0, 0);
    boat->OnUpdate();
    MUMATRIX bone;
    GetBoneMatrix(boat, &bone, MUVECTOR(0, 0, 0), 2);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.x, bone.m[12]);
    EXPECT_FLOAT_EQ(gun->MoveToLocater_.vPos_.z, bone.m[14]);

    // While attached the manager's move leaves the hits to the boat's update.
    boat->OnSleep();   // out of the line of fire
    boat->OnAwake();
    boat->UsePathTrace_ = false;
    boat->GetActionMesh()->SetMotionSpeed(0.0f);
    gun->GetActionMesh()->SetMotionSpeed(0.0f);
    for (int i = 0; i < 3; ++i) boat->OnUpdate();
    // The boat's own shape is taken away, as it could stop the shot that is meant for the gun.
    boat->HitInfo_->DetachObject();
    server_->ClearHitState();
    gun_->resetState();
    boat->OnUpdate();
    server_->Update();
    const PxVector p = RootOf(gun->GetActionMesh()->GetCMesh());
    HitState* state = nullptr;
    ASSERT_NE(gun_->attack(AlongZ(p), 0, 1, &state), 0);
    g_out.clear();
    // An attached gun does nothing with its hits in its own move, so the log stays empty here. The
    // boat's update below handles them once; if both did, the hit would score twice.
    gun->OnMove();
    EXPECT_EQ(g_out, Outs{});
    CMesh* gunMesh = gun->GetActionMesh()->GetCMesh();
    const float scroll = gunMesh->GetMaterialMotionTime();
    boat->OnUpdate();
    EXPECT_EQ(g_out, (Outs{"score0:10", "score0:25", "shot0:0", "hit:EF_3D_HT_IRON"}));
    EXPECT_FLOAT_EQ(gunMesh->GetMaterialMotionTime(), scroll + 0.5f) << "its material scrolls with the boat's update";

    // The boat deleted: the gun keeps its last anchor and its own hit handling.
    const float x = gun->MoveToLocater_.vPos_.x;
    mgr_.DeleteObject(540);
    mgr_.UpdateObject();
    ASSERT_FALSE(mgr_.IsObjectExist(540));
    EXPECT_EQ(gun->GetParentObject(), nullptr);
    EXPECT_FALSE(gun->IsAttached_);
    Wake(gun);   // the boat's sleep took its riders along
    Frame(gun, {Gun(1)});
    EXPECT_EQ(gun->MoveToLocater_.vPos_.x, x);
    EXPECT_EQ(g_out, (Outs{"score1:10", "score1:25", "shot1:0", "hit:EF_3D_HT_IRON"}));
    const float alone = gunMesh->GetMaterialMotionTime();
    gun->OnUpdate();
    EXPECT_FLOAT_EQ(gunMesh->GetMaterialMotionTime(), alone + 0.5f) << "and on its own update once left";
}

TEST_F(VehicleKinds, TheMissileGrowsByTheScaleNativeAndRidesNodeOneOfItsCarrier)
{
    auto* missile = Make<KVObj_HindMissile>(89, 550);
    Wake(missile);
    auto s = Stack(Run("push 550\npush 10\npush 1.0\npush 3.0\ncall MissileObj_SetScale"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].GetIntVal(), 0);
    EXPECT_EQ(missile->MaxFrame_, 10);
    std::vector<float> scales;
    // The first update still shows the starting scale and each later one adds 0.2, a tenth of the
    // way from 1 to 3. The eleventh reaches 3.0 and the twelfth checks that the scale stays there.
    for (int i = 0; i < 12; ++i) {
        missile->OnMove();
        missile->OnUpdate();
        scales.push_back(missile->CurrentScale_);
        // The drawn mesh: the carrier's world x its node 1 x the scale.
        CMesh* carrier = missile->GetActionMesh()->GetCMesh();
        PxMatrix node, m;
        carrier->GetNodeMatrix(&node, 1);
        PxMatrixMul(m, *carrier->GetWorldMatrix(), node);
        const PxMatrix& w = *missile->MissileMesh_->GetCMesh()->GetWorldMatrix();
        EXPECT_NEAR(w.m[0], m.m[0] * scales.back(), 1e-5f) << i;
        EXPECT_NEAR(w.m[12], m.m[12], 1e-5f) << i;
    }
    const std::vector<float> expected = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 2.2f, 2.4f, 2.6f, 2.8f, 3.0f, 3.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(scales[i], expected[i], 1e-5f) << i;
    // With no frames to spread the change over, the next update goes straight to the end value 0.5
    // and the start value 2.0 is never seen.
    missile->SetScale(0, 2.0f, 0.5f);
    missile->OnUpdate();
    EXPECT_EQ(missile->CurrentScale_, 0.5f);
    // Scales that are no numbers are refused; a span wider than the float
    // range still steps finitely.
    missile->SetScale(4, NAN, 2.0f);
    missile->SetScale(4, 1.0f, INFINITY);
    missile->OnUpdate();
    EXPECT_EQ(missile->CurrentScale_, 0.5f);
    // The span is 6e38, which is infinite as a float difference. Two frames give three values: the
    // start, the middle at 0 and the end.
    missile->SetScale(2, -3e38f, 3e38f);
    for (float expect : {-3e38f, 0.0f, 3e38f}) {
        missile->OnUpdate();
        EXPECT_FLOAT_EQ(missile->CurrentScale_, expect);
    }
    // Only the missile mesh shows: the carrier stays hidden past the wake's countdown.
    EXPECT_TRUE(missile->MissileMesh_->GetCMesh()->GetEnable());
    EXPECT_FALSE(missile->GetActionMesh()->GetCMesh()->GetEnable());
    // Put to sleep: hidden, its own shape out of the line of fire.
    missile->OnSleep();
    EXPECT_FALSE(missile->MissileMesh_->GetCMesh()->GetEnable());
    ASSERT_NE(missile->MissileHitInfo_->GetHitState(), nullptr);
    // The hit state still exists after the sleep but is no longer valid, so shots pass through
    // while the object can be woken again.
    EXPECT_FALSE(missile->MissileHitInfo_->GetHitState()->isValid());
}

TEST_F(VehicleKinds, TheMissileFliesWithItsGunshipUntilDetachedAndIsLeftWhenItIsDeleted)
{
    auto* hind = Make<KVEnemy_Vehicle>(88, 560);
    auto* missile = Make<KVObj_HindMissile>(89, 561);
    Wake(hind);
    Wake(missile);
    // The gunship's shape is not needed in this test, which follows positions only.
    hind->HitInfo_->DetachObject();
    Run("push 561\npush 560\npush 4\ncall ChildObj_AttachParentObj\npop");
    // Starts far to the left so that the first position is sure to be greater. The second round
    // then compares against the first one.
    float last = -1e9f;
    for (float x : {5.0f, 9.0f}) {
        hind->MoveToLocater_.vPos_ = MUVECTOR(x, 2, 0);
        for (int i = 0; i < 2; ++i) hind->OnUpdate();
        MUMATRIX bone;
        GetBoneMatrix(hind, &bone, MUVECTOR(0, 0, 0), 4);
        EXPECT_FLOAT_EQ(missile->MoveToLocater_.vPos_.x, bone.m[12]) << x;
        EXPECT_GT(missile->MissileMesh_->GetCMesh()->GetWorldMatrix()->m[12], last) << "it moves with the gunship";
        last = missile->MissileMesh_->GetCMesh()->GetWorldMatrix()->m[12];
    }
    // Detached by the script: the gunship flies on, the missile keeps its last anchor.
    Run("push 561\ncall ChildObj_DetachParentObj\npop");
    // The script call has only reserved the detachment; it takes effect here. In a running stage
    // this belongs to the frame's object phase.
    DetachReservedChildObject();
    EXPECT_FALSE(missile->IsAttached_);
    const float anchor = missile->MoveToLocater_.vPos_.x;
    // The gunship flies on to 20 while the missile's position is compared with the anchor read
    // just before, so any following would show.
    hind->MoveToLocater_.vPos_ = MUVECTOR(20, 2, 0);
    hind->OnUpdate();
    missile->OnMove();
    missile->OnUpdate();
    EXPECT_EQ(missile->MoveToLocater_.vPos_.x, anchor);

    // Attached again and its gunship deleted: never followed.
    Run("push 561\npush 560\npush 4\ncall ChildObj_AttachParentObj\npop");
    hind->OnUpdate();
    const float kept = missile->MoveToLocater_.vPos_.x;
    mgr_.DeleteObject(560);
    mgr_.UpdateObject();
    EXPECT_EQ(missile->GetParentObject(), nullptr);
    EXPECT_FALSE(missile->IsAttached_);
    missile->OnUpdate();
    EXPECT_EQ(missile->MoveToLocater_.vPos_.x, kept);
}

TEST_F(VehicleKinds, TheMissileCountsHitsLikeARockAndItsDestroyerGetsTheRewardAndAMedal)
{
    // A normal hit counts 1 and a rage hit 3. The two rewards differ, 500 for the destruction and
    // 300 on top in rage, so the log shows which of them was paid.
    g_IniFile_Common.DamageHitRockNormal = 1;
    g_IniFile_Common.DamageHitRockRage = 3;
    g_IniFile_Common.ScoreEnemyBulletBreak = 500;
    g_IniFile_Common.ScoreBeatEnemyRage = 300;
    auto* missile = Make<KVObj_HindMissile>(89, 570);
    Wake(missile);
    KalvretMesh* at = missile->MissileMesh_;
    // The missile reports and sparks before it scores, unlike the vehicles, which score first.
    // There is no boss bonus of 25 either.
    Frame(missile, {Gun(1, 1, at)});
    EXPECT_EQ(g_out, (Outs{"shot1:0", "hit:EF_3D_HT_BOSS", "score1:10"}));
    EXPECT_EQ(missile->P2Damage_, 1);
    EXPECT_FLOAT_EQ(missile->MissileHitInfo_->GetTotalDamage(), 1.0f);
    // Hit points lowered by a script: a rage hit by player 0 ends it.
    missile->MaxHP_ = 3.0f;
    EXPECT_FALSE(missile->IsBeaten());
    g_rage = true;
    // Player 1 has counted 1 so far. The rage hit adds 3 for player 0, which makes 4 against the
    // lowered maximum of 3 and ends the missile. In rage there is no spark, but the extra 300
    // points are paid.
    Frame(missile, {Gun(0, 1, at)});
    EXPECT_TRUE(missile->IsBeaten()) << "beaten by the missile's own counts";
    EXPECT_EQ(g_out, (Outs{"shot0:0", "score0:10", "score0:500", "medal0:1", "score0:300", "fx:EF_3D_EXP_MISSILE"}));
    EXPECT_EQ(missile->P1Damage_, 3);
    // The missile does not go to sleep inside its own move. It only puts itself on the manager's
    // list, so the test calls OnSleep by hand.
    EXPECT_EQ(mgr_.GetSleepReserveList().count(570), 1u);
    missile->OnSleep();
    EXPECT_FALSE(missile->MissileMesh_->GetCMesh()->GetEnable());

    // Woken again its counts stay: the next hit destroys it, player 1 (outside rage) the destroyer.
    g_rage = false;
    Wake(missile);
    EXPECT_EQ(missile->MaxHP_, 5000.0f) << "a wake restores the constant";
    // The wake has set the maximum back to 5000, so it has to be lowered again. The counts from
    // before, 3 and 1, are already past it, and a single hit is enough to set off the destruction.
    missile->MaxHP_ = 3.0f;
    Frame(missile, {Gun(1, 1, at)});
    EXPECT_EQ(g_out, (Outs{"shot1:0", "hit:EF_3D_HT_BOSS", "score1:10", "score1:500", "medal1:1", "fx:EF_3D_EXP_MISSILE"}));
    EXPECT_EQ(missile->P2Damage_, 2);
}

#if PX_DEBUG
TEST_F(VehicleKinds, TheMissileNativeStopsOnAnotherKind)
{
    Make<KVEnemy_Vehicle>(88, 580);
    // Object 580 is a gunship and not a missile. The script runs in the death test's child
    // process, so the stop does not end the other tests.
    EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); Run("push 580\npush 3\npush 1.0\npush 2.0\ncall MissileObj_SetScale"); },
                 "pObj->GetType\\(\\) == OBJ_TYPE_HELI_MISSILE");
}
#endif

TEST_F(VehicleKinds, AMountedGunNeverAttacksByItselfItsFireIsTheScriptsDamageToAPlayer)
{
    auto* gun = Make<KVObj_VehicleGun>(84, 590);
    Wake(gun);
    // The call must have no effect, neither at once nor later, so thirty frames are played before
    // the log is checked.
    gun->DoAttack(0, 0, 0);
    for (int f = 0; f < 30; ++f) {
        gun->OnMove();
        gun->OnUpdate();
    }
    EXPECT_EQ(g_out, Outs{});
    EXPECT_FALSE(gun->IsAttacking());
    // The stage script fires for it: the player manager's facade takes the damage.
    Run("push 1\npush \"HELI_GUN\"\npush 0\ncall Damage\npop");
    // The damage came from the script's own native with player 1 and the name as arguments. The
    // gun took no part in it, so one line is all there may be.
    EXPECT_EQ(g_out, Outs{"damage1:HELI_GUN"});
}
