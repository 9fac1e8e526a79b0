// 60 soldiers of the kinds, mixed (every kind and rider variant in turn),
// against 60 soldiers of the armed-enemy base alone (ArmedBaseFrame/60 in the
// same run) on the same 40-node model, gun and field: each under control on
// its path, driving its weapon held on node 38, its hit view read every
// move, and one soldier in ten starting an attack of its kind each second.
// The kinds add their IK controller, level of detail, action tables and
// attack states. Times are per frame of all 60.
#include "EnemyBenchDrive.h"
#include "ObjectResourceFactory.h"
#include "SMStateBlain.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <vector>

using namespace Kalvret::NativeData;
using namespace enemybench;

namespace {

constexpr int kSoldiers = 60;
constexpr unsigned kTypes[] = {0, 20, 1, 2, 22, 4, 24, 5, 7, 9, 12, 32, 13, 14, 16};
constexpr int kKindBanks[][2] = {{20, 1}, {22, 1}, {23, 1}, {100, 2}, {102, 1}, {105, 1},
                                 {106, 1}, {111, 2}, {112, 1}, {117, 1}};
constexpr int kWeaponBanks[] = {28, 29, 30, 33, 41, 107, 108};
constexpr const char* kTables[] = {"m0010_sno_no.adt", "m0020_sno_no.adt", "m0030_sno_no.adt", "m0050_smu_no.adt",
                                   "m0060_smu_no.adt", "m0080_sno_no.adt", "m0100_sno_no.adt", "m0130_vno_no.adt",
                                   "m0140_vno_no.adt", "m0150_vmu_no.adt", "m0170_vfu_no.adt", "base.adt"};

// The kinds' banks (40-node chains), the weapons' (strips) and every kind's
// action table.
class KindsDrive : public EnemyDrive {
public:
    KindsDrive()
    {
        if (!bank_.Ok()) return;
        const chunkfile::Bytes one = meshtest::MakeModelsBank({&chain_->obj}, 3);
        const chunkfile::Bytes two = meshtest::MakeModelsBank({&chain_->obj, &chain_->obj}, 3);
        for (const auto& b : kKindBanks)
            if (!bank_.LoadAt(b[0], b[1] == 1 ? one : two)) return;
        const chunkfile::Bytes weapon = meshtest::MakeModelsBank({&strip_->obj, &strip_->obj}, 3);
        for (int b : kWeaponBanks)
            if (!bank_.LoadAt(b, weapon)) return;
        ok_ = Start(std::vector<const char*>(std::begin(kTables), std::end(kTables)));
    }
};

// The armed-enemy base alone on kind 01's model and weapon: no IK, no level
// of detail, no gun collision, the base's own empty attack.
class BaseSoldier : public KVEnemyObjectWithWeapon {
public:
    explicit BaseSoldier(const IObjectData* rec) : KVEnemyObjectWithWeapon(rec)
    {
        ObjectBriVMVarMgr_.AllocVariable(256);
        pActionMesh_ = new KalvretActionMesh();
        pActionMesh_->LoadModel(19, 0, 2, 0, GetID(), -1, -1);
        pActionMesh_->AttachLocater(&Locater_);
        MeshList_.push_back(pActionMesh_->GetCMesh());
        HitInfo_ = new ObjectHitInfoAdapter();
        HitInfo_->Initialize();
    }
    ~BaseSoldier() override
    {
        delete HitInfo_;
        delete pActionMesh_;
    }
    void OnInitialize() override
    {
        KVEnemyObjectWithWeapon::OnInitialize();
        MaxHP_ = 3.0f;
        StmBlain_.ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(&StmBlain_, this)), true);
        if (!pGun_) {
            pGun_ = new KVEnemy_Gun(this, Resource::g_pObjMgr->GetFreeObjectID(), 1000, 28, 0, 2, -1);
            Resource::g_pObjMgr->AddObject(pGun_);
            MeshList_.push_back(pGun_->GetActionMesh()->GetCMesh());
        }
        pActionMesh_->LoadActionDataTable("kalvret/object/base.adt", this);
    }
    void DoAttack(int, int, int) override {}
};

// 60 soldiers on a 10-unit grid walking straight ahead; kinds: every type in turn.
void SoldiersFrame(benchmark::State& state, bool kinds)
{
    KindsDrive drive;
    if (!drive.Ok()) {
        state.SkipWithError("banks, drive or collision not set up");
        return;
    }
    ObjectListData_BinFile list;
    for (int i = 0; i < kSoldiers; ++i) {
        ObjectData_BinFile& rec = list.AddObject();
        rec.Set(kSoldiers - i, PxSint32(kTypes[size_t(i) % std::size(kTypes)]));
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        const MUVECTOR a(float(i % 10) * 10.0f, 0.0f, float(i / 10) * 10.0f);
        const MUVECTOR d(0.0f, 0.0f, 1.0f);
        path.AddBezierCurve(BezierCurve(a, a + d * 300.0f, a + d * 600.0f, a + d * 1000.0f));
        path.AddLabel(0.0f, 0.0f);
        path.AddLabel(999.0f, 0.999f);
    }
    ObjectManager mgr;
    Resource::g_pObjMgr = &mgr;
    Resource::g_RandGen.SetSeed(1);
    const std::vector<KVEnemyObjectWithWeapon*> soldiers =
        MakeSoldiers(state, list, mgr, [kinds](const IObjectData* rec) -> BaseObject* {
            return kinds ? CreateKalvretObject(rec) : new BaseSoldier(rec);
        });
    if (soldiers.empty()) {
        Resource::g_pObjMgr = nullptr;
        return;
    }
    WakeSoldiers(soldiers, mgr);
    mgr.MoveObject();
    mgr.UpdateObject();
    for (KVEnemyObjectWithWeapon* s : soldiers) {
        s->SetAttackTarget(ATK_TARGET_1P);
        s->PathTraceSpeed_ = s->GotoPathLabelSpeed_ = 0.01f;
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 60 == 0) {
            for (size_t i = size_t(frame / 60) % 10; i < soldiers.size(); i += 10) soldiers[i]->DoAttack(0, 0, 0);
        }
        mgr.MoveObject();
        mgr.UpdateObject();
    }
    benchmark::DoNotOptimize(soldiers.back()->GetLocater().mWorld_.m[12]);
    mgr.ClearObject();
    Resource::g_pObjMgr = nullptr;
}

void SoldierKindsFrame(benchmark::State& state) { SoldiersFrame(state, true); }
void ArmedBaseFrame(benchmark::State& state) { SoldiersFrame(state, false); }
BENCHMARK(SoldierKindsFrame)->Arg(kSoldiers)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArmedBaseFrame)->Arg(kSoldiers)->Unit(benchmark::kMicrosecond);

}  // namespace
