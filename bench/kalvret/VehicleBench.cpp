// A stage frame of object work with 4 jeeps carrying 12 riders (the
// framework's armed enemy, three a jeep) and a mounted gun each (moved and
// updated inside their jeep's update) and a tank with its track, all made by the object factory
// but the riders, beside the frame of as many generic objects
// (GenericStageFrame, same run). The jeeps roll along their paths, their
// rotors and shadows stepped, their hit views read every move; the tank turns
// its guns back and forth and places its guns and lines every frame; the
// track scrolls. Times are per frame of all 18 objects.
#include "ActionBenchDrive.h"
#include "BaseNoAutoObject.h"
#include "CcdbWriter.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemy_Tank.h"
#include "KVEnemy_Vehicle.h"
#include "ObjectExplosion.h"
#include "KalvretPlayerMgr.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "KVObj_VehicleGun.h"
#include "ObjectTypeID.h"
#include "SMStateBlain.h"
#include "collision/gun_collision.h"
#include "qnSampleModels.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

constexpr int kJeeps = 4, kRidersPerJeep = 3, kObjects = kJeeps * (2 + kRidersPerJeep) + 2;   // a gun on each jeep
constexpr int kGunType = 84, kGunBank = 120, kGunMountNode = 7;
constexpr const char* kVehicleTables[] = {"kalvret/object/m0220_jep_no.adt", KVEnemy_Tank::kActionTable,
                                          KVEnemy_TankCaterpillar::kActionTable};

chunkfile::Bytes Ccdb()
{
    CcdbRecord r;
    r.length[0] = 0.5f;
    const std::string ccdb = CcdbWrite({r});
    return chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()));
}

// The jeep's bank: collisions 0 and 1, models 0..3 at entries 2..5 (chains
// of 12 nodes), node motions from entry 6 on (8 and 38 the jeep's and its shadow's).
chunkfile::Bytes JeepBank()
{
    auto chain = qnMakeSampleChain(12);
    chunkfile::List list = {Ccdb(), Ccdb()};
    for (int m = 0; m < 4; ++m) list.push_back(meshtest::ModelChunk(chain->obj));
    while (list.size() <= 38) list.push_back(meshtest::NodeMotionChunk(0));
    return chunkfile::Pxca({list});
}

// The mounted guns' bank: collisions 0..2, material motions 3 and 4, models
// 0..2 at entries 5..7, node motions 8..10 (8 the gun's).
chunkfile::Bytes GunBank()
{
    auto chain = qnMakeSampleChain(12);
    chunkfile::List list = {Ccdb(), Ccdb(), Ccdb(), meshtest::MaterialMotionChunk(), meshtest::MaterialMotionChunk()};
    for (int m = 0; m < 3; ++m) list.push_back(meshtest::ModelChunk(chain->obj));
    while (list.size() <= 10) list.push_back(meshtest::NodeMotionChunk(0));
    return chunkfile::Pxca({list});
}

// The tank's bank: collisions 0..5, material motions 6..10 and 35, 36,
// models 0..8 at entries 11..19, node motions elsewhere up to 90.
chunkfile::Bytes TankBank()
{
    auto chain = qnMakeSampleChain(12);
    chunkfile::List list;
    for (int e = 0; e <= 90; ++e) {
        if (e <= 5) list.push_back(Ccdb());
        else if (e <= 10 || e == 35 || e == 36) list.push_back(meshtest::MaterialMotionChunk());
        else if (e <= 19) list.push_back(meshtest::ModelChunk(chain->obj));
        else list.push_back(meshtest::NodeMotionChunk(0));
    }
    return chunkfile::Pxca({list});
}

// The framework's armed enemy as a rider: its mesh on the strip bank, under control.
class BenchRider : public KVEnemyObjectChildWithWeapon {
public:
    explicit BenchRider(const IObjectData* rec) : KVEnemyObjectChildWithWeapon(rec)
    {
        TypeID_ = OBJ_TYPE_RIDER_FIRST;
        BuildFieldMesh(this);
        ObjectBriVMVarMgr_.AllocVariable(16);
    }
    ~BenchRider() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
    void OnInitialize() override
    {
        KVEnemyObjectChildWithWeapon::OnInitialize();
        MaxHP_ = 3.0f;
        StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    }
    void DoAttack(int, int, int) override {}
};

class VehicleBenchDrive {
public:
    VehicleBenchDrive()
    {
        if (!drive_.Ok()) return;
        // The vehicles' tables are the walk table under their names.
        std::ifstream in(drive_.Dir() / kActionTableName, std::ios::binary);
        const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* name : kVehicleTables) std::ofstream(drive_.Dir() / name, std::ios::binary) << table;
        if (!drive_.Bank().LoadAt(114, JeepBank()) || !drive_.Bank().LoadAt(KVEnemy_Tank::kBank, TankBank()) ||
            !drive_.Bank().LoadAt(kGunBank, GunBank()))
            return;
        server_ = CollisionServer::create();
        gun_ = GunCollisionManager::create();
        gun_->init();
        KalvretSetPlayerMgrFuncs(&kFieldPlayers);
        KalvretRegisterRiders();
        ok_ = true;
    }
    ~VehicleBenchDrive()
    {
        KalvretSetPlayerMgrFuncs(nullptr);
        SetDetachParentFunc(nullptr);
        SetChildOfObjectFunc(nullptr);
        if (gun_) {
            gun_->release();
            GunCollisionManager::destroy();
            CollisionServer::destroy();
        }
    }
    bool Ok() const { return ok_; }

private:
    WalkDrive drive_;
    CollisionServer* server_ = nullptr;
    GunCollisionManager* gun_ = nullptr;
    bool ok_ = false;
};

void VehicleStageFrame(benchmark::State& state)
{
    VehicleBenchDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("banks or drive not set up");
        return;
    }
    ObjectListData_BinFile list;
    int i = 0;
    for (int j = 0; j < kJeeps; ++j) {
        AddFieldRecord(list, i++, 60);
        for (int r = 0; r < kRidersPerJeep; ++r) AddFieldRecord(list, i++, OBJ_TYPE_RIDER_FIRST);
        AddFieldRecord(list, i++, kGunType);
    }
    AddFieldRecord(list, i++, OBJ_TYPE_TANK);
    AddFieldRecord(list, i++, OBJ_TYPE_TANK_CATERPILLAR);
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    std::vector<KVEnemy_Vehicle*> jeeps;
    std::vector<BenchRider*> riders;
    std::vector<KVObj_VehicleGun*> guns;
    KVEnemy_Tank* tank = nullptr;
    for (PxUint32 k = 0; k < list.GetObjectDataNum(); ++k) {
        const IObjectData* rec = list.GetObjectData(k);
        BaseObject* obj = rec->GetType() == OBJ_TYPE_RIDER_FIRST ? new BenchRider(rec) : CreateKalvretObject(rec);
        mgr.AddObject(obj);
        if (auto* v = dynamic_cast<KVEnemy_Vehicle*>(obj)) jeeps.push_back(v);
        if (auto* r = dynamic_cast<BenchRider*>(obj)) riders.push_back(r);
        if (auto* g = dynamic_cast<KVObj_VehicleGun*>(obj)) guns.push_back(g);
        if (auto* t = dynamic_cast<KVEnemy_Tank*>(obj)) tank = t;
        if (auto* track = dynamic_cast<KVEnemy_TankCaterpillar*>(obj)) track->PlayMaterialAnimation(0);
    }
    WakeField(mgr);
    for (size_t r = 0; r < riders.size(); ++r)
        jeeps[r / kRidersPerJeep]->AddChild(riders[r], 1 + int(r % kRidersPerJeep));
    for (size_t g = 0; g < guns.size(); ++g) jeeps[g]->AddChild(guns[g], kGunMountNode);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            const float to = (frame / 60) % 2 ? 0.6f : -0.6f;
            tank->SetLeftGunRotate(to, 30);
            tank->SetRightGunRotate(-to, 30);
        }
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(riders.back()->GetLocater().mWorld_.m[12]);
    state.counters["objects"] = double(mgr.GetAwakeObjectNum());
    mgr.ClearObject();
    Resource::g_pObjMgr = nullptr;
}
BENCHMARK(VehicleStageFrame)->Unit(benchmark::kMicrosecond);

// The reference: as many generic objects under control on their paths.
void GenericStageFrame(benchmark::State& state)
{
    WalkDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    ObjectListData_BinFile list;
    for (int i = 0; i < kObjects; ++i) AddFieldRecord(list, i, 100);
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    for (PxUint32 k = 0; k < list.GetObjectDataNum(); ++k)
        mgr.AddObject(new BaseNoAutoObject(list.GetObjectData(k), meshtest::kBank, meshtest::kModelObject,
                                           meshtest::kMotionEntry, -1, -1, kActionTableName, 1, 0, false, -1, -1));
    WakeField(mgr);
    for (auto _ : state) {
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(mgr.GetObject(PxUint32(kObjects))->GetLocater().mWorld_.m[12]);
    state.counters["objects"] = double(mgr.GetAwakeObjectNum());
    mgr.ClearObject();
    Resource::g_pObjMgr = nullptr;
}
BENCHMARK(GenericStageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
