// 12 rocket soldiers riding 4 vehicles (kind 07b, three a vehicle, moved and
// updated inside their vehicle's update on the seat's bone) against the same
// 12 rocket soldiers standing on their own (kind 07, RocketStandingFrame/12
// in the same run) on the same 40-node model, launcher, rocket and field:
// each driving its launcher and rocket, reading its three hit views every
// move, and one soldier in four firing its rocket at the player each second.
// The vehicles roll along x. Times are per frame of all the objects.
#include "EnemyBenchDrive.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemy_RPGBullet.h"
#include "ObjectResourceFactory.h"
#include "RoutePlayer.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Kalvret::NativeData;
using namespace enemybench;

namespace {

constexpr int kRiders = 12;
constexpr int kSeats = 3;
constexpr unsigned kRocketRiderType = 26, kRocketSoldierType = 6;
constexpr int kSoldierBank = 113, kVehicleBank = 20;

class AimRoute : public RoutePlayer {
public:
    MUVECTOR GetEnemyTargetPos(PxUint32 Target) override { return MUVECTOR(Target == 0 ? 10.0f : -10.0f, 2.0f, 60.0f); }
};

// A vehicle of the framework's parent on the 40-node chain.
class SeatVehicle : public KVEnemyObjectParent {
public:
    explicit SeatVehicle(unsigned id) : KVEnemyObjectParent(60u, id)
    {
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(kVehicleBank, 0, 1, 0, id, -1, -1);
        pActionMesh_->PlayMotion(0, 0, 0);
        pActionMesh_->SetMotionSpeed(0.0f);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        MUMATRIX unit;
        for (int i = 0; i < 16; ++i) unit.m[i] = i % 5 == 0 ? 1.0f : 0.0f;
        MoveToLocater_.vPos_ = MUVECTOR(0, 0, 0);
        MoveToLocater_.vScale_ = MUVECTOR(1, 1, 1);
        MoveToLocater_.SetRotMatrix(unit);
        UpdateLocater();
    }
    ~SeatVehicle() override { delete pActionMesh_; }
    void SetEnableAllObject() override { pActionMesh_->SetEnable(true); }
    void DoAttack(int, int, int) override {}
};

// The soldier's and the vehicle's banks (40-node chains), the rocket's bank
// (material motion 0, models 1 and 2, node motions to entry 8), the kind's
// action table, the riders registered and a route player to aim at.
class RocketDrive : public EnemyDrive {
public:
    RocketDrive()
    {
        if (!bank_.Ok()) return;
        const chunkfile::Bytes one = meshtest::MakeModelsBank({&chain_->obj}, 3);
        if (!bank_.LoadAt(kSoldierBank, one) || !bank_.LoadAt(kVehicleBank, one)) return;
        const chunkfile::Bytes model = meshtest::ModelChunk(chain_->obj);
        chunkfile::List rocket = {meshtest::MaterialMotionChunk(), model, model};
        while (rocket.size() < 9) rocket.push_back(meshtest::NodeMotionChunk(0));
        if (!bank_.LoadAt(KVEnemy_RPGBullet::kModelBank, chunkfile::Pxca({rocket}))) return;
        if (!Start({"m0070_sfu_no.adt"})) return;
        Resource::g_pRoutePlayer = &route_;
        KalvretRegisterRiders();
        ok_ = true;
    }
    ~RocketDrive() { Resource::g_pRoutePlayer = nullptr; }

private:
    AimRoute route_;
};

// 12 soldiers made by the factory; riding: seated three a vehicle on nodes 4
// to 6 of 4 vehicles rolling along x, else standing on a 10-unit grid.
void RocketFrame(benchmark::State& state, bool riding)
{
    RocketDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("banks, drive or collision not set up");
        return;
    }
    ObjectListData_BinFile list;
    for (int i = 0; i < kRiders; ++i) {
        ObjectData_BinFile& rec = list.AddObject();
        rec.Set(100 + i, PxSint32(riding ? kRocketRiderType : kRocketSoldierType));
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        const MUVECTOR a(float(i % 4) * 10.0f, 0.0f, float(i / 4) * 10.0f);
        path.AddBezierCurve(BezierCurve(a, a, a, a + MUVECTOR(0.0f, 0.0f, 0.001f)));
        path.AddLabel(0.0f, 0.0f);
    }
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    Resource::g_RandGen.SetSeed(1);
    const std::vector<KVEnemyObjectWithWeapon*> soldiers = MakeSoldiers(state, list, mgr, CreateKalvretObject);
    if (soldiers.empty()) {
        Resource::g_pObjMgr = nullptr;
        return;
    }
    std::vector<SeatVehicle*> vehicles;
    if (riding) {
        for (unsigned v = 0; v < kRiders / kSeats; ++v) {
            auto* vehicle = new SeatVehicle(10 + v);
            mgr.AddObject(vehicle);
            vehicles.push_back(vehicle);
        }
    }
    WakeSoldiers(soldiers, mgr);
    for (SeatVehicle* v : vehicles) mgr.AwakeObject(v->GetID());
    for (size_t i = 0; riding && i < soldiers.size(); ++i)
        vehicles[i / kSeats]->AddChild(static_cast<KVEnemyObjectChildWithWeapon*>(soldiers[i]), 4 + int(i % kSeats));
    mgr.MoveObject();
    mgr.UpdateObject();
    for (KVEnemyObjectWithWeapon* s : soldiers) s->SetAttackTarget(ATK_TARGET_1P);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (frame % 60 == 0)
            for (size_t i = size_t(frame / 60) % 4; i < soldiers.size(); i += 4) soldiers[i]->DoAttack(0, 0, 0);
        for (size_t v = 0; v < vehicles.size(); ++v)
            vehicles[v]->MoveToLocater_.vPos_ = MUVECTOR(float(frame % 600) * 0.05f, 0.0f, float(v) * 10.0f);
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(soldiers.back()->GetLocater().mWorld_.m[12]);
    mgr.ClearObject();
    Resource::g_pObjMgr = nullptr;
}

void RocketRidersFrame(benchmark::State& state) { RocketFrame(state, true); }
void RocketStandingFrame(benchmark::State& state) { RocketFrame(state, false); }
BENCHMARK(RocketRidersFrame)->Arg(kRiders)->Unit(benchmark::kMicrosecond);
BENCHMARK(RocketStandingFrame)->Arg(kRiders)->Unit(benchmark::kMicrosecond);

}  // namespace
