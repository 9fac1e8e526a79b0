// 100 armed enemies' frame of object work beside 100 generic objects'
// (GenericObjectFrame/100 in the same run): each enemy under control on its
// path with its action table stepped, holding a gun object it drives, its
// hit view read every move (knock-back, aim and marker tests included), and
// a blow-back sequence of one enemy in ten restarted each second. Times are
// per frame of all 100.
#include "ActionBenchDrive.h"
#include "KVEnemyObjectWithWeapon.h"
#include "KalvretPlayerMgr.h"
#include "ObjectListData.h"
#include "ObjectManager.h"
#include "SMStateBlain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Kalvret::NativeData;
using namespace actionbench;

namespace {

constexpr int kEnemies = 100;

class BenchGun : public BaseObject {
public:
    explicit BenchGun(unsigned id) : BaseObject(1000u, id) { BuildFieldMesh(this); }
    ~BenchGun() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
};

class BenchSoldier : public KVEnemyObjectWithWeapon {
public:
    BenchSoldier(const IObjectData* rec, BenchGun* gun) : KVEnemyObjectWithWeapon(rec)
    {
        BuildFieldMesh(this);
        pGun_ = gun;
        ObjectBriVMVarMgr_.AllocVariable(16);
        for (int& a : JusticeShotAction_) a = 0;
    }
    ~BenchSoldier() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
    void OnInitialize() override
    {
        KVEnemyObjectWithWeapon::OnInitialize();
        MaxHP_ = 3.0f;
        StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
    }
    void DoAttack(int, int, int) override {}
};

void ArmedEnemyFrame(benchmark::State& state)
{
    WalkDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("bank or drive not set up");
        return;
    }
    KalvretSetPlayerMgrFuncs(&kFieldPlayers);
    ObjectListData_BinFile list;
    for (int i = 0; i < kEnemies; ++i) AddFieldRecord(list, i, 0);
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    std::vector<std::unique_ptr<BenchGun>> guns;
    std::vector<BenchSoldier*> soldiers;
    for (PxUint32 i = 0; i < list.GetObjectDataNum(); ++i) {
        guns.push_back(std::make_unique<BenchGun>(5000 + i));
        soldiers.push_back(new BenchSoldier(list.GetObjectData(i), guns.back().get()));
        mgr.AddObject(soldiers.back());
    }
    for (BenchSoldier* s : soldiers) {
        s->OnInitialize();
        s->OnSleep();
        mgr.AwakeObject(s->GetID());
    }
    mgr.MoveObject();
    mgr.UpdateObject();
    for (BenchSoldier* s : soldiers) {
        s->UsePathTrace_ = true;
        s->PathTraceSpeed_ = s->GotoPathLabelSpeed_ = 0.01f;
    }
    int frame = 0;
    for (auto _ : state) {
        // One enemy in ten starts a blow-back each second: the damage layers run too.
        if (++frame % 60 == 0) {
            for (size_t i = size_t(frame / 60) % 10; i < soldiers.size(); i += 10) {
                BenchSoldier* s = soldiers[i];
                SMStateMachine* brain = s->GetBlainStateMachine();
                brain->ChangeState(SMStatePtr(new SMStateBlain_SampleSoldier_Damage(
                                       brain, s->GetActionStateMachine(), s, MUVECTOR(0, 0, 0), 0.0f, 0, -1, false, false)),
                                   true);
                s->AdditionalAttackFrame_ = 0;
            }
        }
        mgr.MoveObject();
        mgr.UpdateObject();
        // Sleeps the blow-backs asked for are undone, so the count stays.
        for (BenchSoldier* s : soldiers)
            if (!mgr.IsObjectAwake(s->GetID())) mgr.AwakeObject(s->GetID());
    }
    benchmark::DoNotOptimize(soldiers.back()->GetLocater().mWorld_.m[12]);
    mgr.ClearObject();
    guns.clear();
    Resource::g_pObjMgr = nullptr;
    KalvretSetPlayerMgrFuncs(nullptr);
}
BENCHMARK(ArmedEnemyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
