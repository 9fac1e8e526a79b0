// 40 grenades in flight, a frame of what their holders run for them: each
// grenade's hit view read (its collision attached and following the mesh
// through the collision server), its flight state stepped (spin, arc, scale,
// floor height), its locater rebuilt and its mesh placed and advanced. The
// plain reference in the same run: the same 40 meshes driven by a struct of
// position, velocity, scale and spin, the world matrix composed by hand, and
// one segment-against-sphere test each. Flights restart before they arrive,
// staggered, so all 40 are always in the air. Times are per frame of all 40.
#include "CcdbWriter.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectWithWeapon.h"
#include "KVEnemy_Grenade.h"
#include "KVEnemy_Gun.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "RoutePlayer.h"
#include "SMStateWeaponAction.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

constexpr int kProjectiles = 40;
// Frames a flight is set up to last. It must stay above kRestart: a relaunch every 80 frames
// leaves 10 of the 90 unflown.
constexpr int kFlight = 90;
constexpr int kRestart = 80;   // frames between launches of one grenade: never arrives

// Draw callbacks that do nothing, so no drawing work enters the times. The mesh code is given this
// object's address, hence a constant that lives as long as the program.
const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};

class BenchRoute : public RoutePlayer {
public:
    MUVECTOR GetEnemyTargetPos(PxUint32 Target) override
    {
        // The same two points are written out as aim in PlainLaunch; change them together or the
        // two benchmarks fly different arcs.
        return MUVECTOR(Target == 0 ? 10.0f : -10.0f, 2.0f, 60.0f);
    }
};

// The least a thrower needs to be. The benchmark launches the grenades itself, so the attack stays
// empty.
class BenchThrower : public KVEnemyObjectWithWeapon {
public:
    explicit BenchThrower(unsigned id) : KVEnemyObjectWithWeapon(3u, id) {}
    void DoAttack(int, int, int) override {}
    void GetDamagePatern(int, int& ActionNo) override { ActionNo = 0; }
};

// The grenade bank (model, material motion, node motions from entry 3) and
// the shapes' bank 37.
chunkfile::Bytes GrenadeBank()
{
    // The model takes position 0 and the material motion position 1. The loop then fills positions
    // 2 to 6 with node motions.
    chunkfile::List list = {meshtest::StripModelChunk(), meshtest::MaterialMotionChunk()};
    while (list.size() < 7) list.push_back(meshtest::NodeMotionChunk(0));
    return chunkfile::Pxca({list});
}
chunkfile::Bytes ShapeBank()
{
    CcdbRecord body;
    body.node = 0;
    // The plain reference compares against 0.09, the square of this 0.3, so the two belong
    // together.
    body.length[0] = 0.3f;
    const std::string ccdb = CcdbWrite({body});
    return chunkfile::Pxca({{chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()))}});
}

// Owns the setup the grenades run in: banks, draw list, collision managers and the global route
// player. Construction either completes and sets ok_, or stops early with ok_ false, so callers
// must check Ok() before using the managers.
class Sky {
public:
    Sky()
    {
        // The tests short-circuit, so nothing is loaded into a bank that did not start. Returning
        // here comes before any global is set or manager created.
        if (!bank_.Ok() || !bank_.LoadAt(KVEnemy_Grenade::kModelBank, GrenadeBank()) ||
            !bank_.LoadAt(KVEnemy_Grenade::kCollisionBank, ShapeBank()))
            return;
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretRegisterEnemyGun();
        server_ = CollisionServer::create();
        gun_ = GunCollisionManager::create();
        gun_->init();
        Resource::g_pRoutePlayer = &route_;
        ok_ = true;
    }
    ~Sky()
    {
        // After a failed construction there are no managers to release, and server_ and gun_ are
        // still null.
        if (!ok_) return;
        // The global points at the member route_, so it is cleared before that member is
        // destroyed.
        Resource::g_pRoutePlayer = nullptr;
        gun_->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
        SetWeaponActionFuncs(nullptr);
        KalvretMeshSetDrawList(nullptr);
    }
    bool Ok() const { return ok_; }
    CollisionServer* server_ = nullptr;
    GunCollisionManager* gun_ = nullptr;

private:
    // Declared first and so destroyed last. The banks are still up while the destructor's body
    // releases the managers.
    meshtest::MeshBankRunning bank_;
    BenchRoute route_;
    bool ok_ = false;
};

void Launch(KVEnemy_Grenade* g, KVEnemyObject* thrower, int i)
{
    // Eight grenades to a row, 5 units apart: number 39 starts at x = 35, z = 20. PlainLaunch uses
    // the same grid.
    g->MoveToLocater_.vPos_ = MUVECTOR(float(i % 8) * 5.0f, 1.0f, float(i / 8) * 5.0f);
    g->MoveToLocater_.qRot_ = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
    SMStateMachine* stm = g->GetActionStateMachine();
    // Each launch makes a fresh approach state, so a relaunch replaces a flight that is still
    // running. The plain version spreads the same 4.5 over kFlight frames as growth in scale.
    stm->ChangeState(SMStatePtr(new SMStateGrenadeAction_Approach(stm, g, thrower, kFlight, 4.5f)), true);
}

void GrenadesInFlight(benchmark::State& state)
{
    // Declared before the throwers and grenades, so it outlives them. The grenades, declared last,
    // go before the throwers they were given.
    Sky sky;
    if (!sky.Ok()) {
        state.SkipWithError("banks not set up");
        return;
    }
    std::vector<std::unique_ptr<BenchThrower>> throwers;
    std::vector<std::unique_ptr<KVEnemy_Grenade>> grenades;
    for (int i = 0; i < kProjectiles; ++i) {
        // Throwers take ids 100 to 139 and grenades 200 to 239, so the two ranges do not overlap.
        throwers.push_back(std::make_unique<BenchThrower>(unsigned(100 + i)));
        // Even throwers aim at target 0 and odd ones at target 1, the same split as in
        // PlainLaunch.
        throwers.back()->SetAttackTarget(unsigned(i & 1));
        grenades.push_back(std::make_unique<KVEnemy_Grenade>(throwers.back().get(), unsigned(200 + i)));
        KVEnemy_Grenade* g = grenades.back().get();
        g->OnInitialize();
        g->GetHitInfo()->AttachObject(g, KVEnemy_Grenade::kCollisionBank, KVEnemy_Grenade::kCollisionID);
        Launch(g, throwers.back().get(), i);
    }
    int frame = 0;
    int hits = 0;
    for (auto _ : state) {
        ++frame;
        // Hit state is cleared before anything moves, so a frame's hits are not mixed with those
        // of the frame before.
        sky.server_->ClearHitState();
        sky.gun_->resetState();
        for (int i = 0; i < kProjectiles; ++i) {
            KVEnemy_Grenade* g = grenades[size_t(i)].get();
            // The offset of 2 per grenade spreads 40 launches over the 80 frames, one every second
            // frame. Grenade 0 first relaunches at frame 80 and grenade 39 at frame 2. Launching
            // before OnMove gives the new flight its first step in the same frame.
            if ((frame + i * 2) % kRestart == 0) Launch(g, throwers[size_t(i)].get(), i);
            g->OnMove();
            g->OnUpdate();
        }
        // Runs once, after all the grenades have moved and before their hit views are read, so the
        // views are not read against a half-moved field.
        sky.server_->Update();
        for (auto& g : grenades) {
            g->GetHitInfo()->Update();
            hits += g->GetHitInfo()->IsHit(2) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(grenades.back()->GetLocater().mWorld_.m[12]);
}
BENCHMARK(GrenadesInFlight)->Unit(benchmark::kMicrosecond);

// The reference: plain flights over the same meshes.
struct PlainGrenade {
    MUVECTOR pos, vel;
    MUQUATER rot, spin;
    float scale = 1.0f, addScale = 0.0f;
    int rest = 0;
    // Owned by hand: the struct has no destructor, and PlainGrenadesInFlight deletes the meshes at
    // its end.
    CMesh* mesh = nullptr;
};

void PlainLaunch(PlainGrenade& p, int i)
{
    p.pos = MUVECTOR(float(i % 8) * 5.0f, 1.0f, float(i / 8) * 5.0f);
    const MUVECTOR aim((i & 1) == 0 ? 10.0f : -10.0f, 2.0f, 60.0f);
    const MUVECTOR d = aim - p.pos;
    p.vel = d * (1.0f / float(kFlight));
    // Straight flight would need d / 90 per frame. The added upward speed, 45 times the per-frame
    // gravity, makes up for the fall over the flight and gives the arc.
    p.vel.y += float(kFlight) * kProjectileGravity / 2.0f;
    p.rot = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
    const float half = 0.5f * 0.12f;
    // A turn of 0.12 radians per frame about the axis (0, 0.6, 0.8). That axis has length 1, since
    // 0.36 + 0.64 = 1, so the quaternion is a unit one, as the matrix code below needs.
    p.spin = MUQUATER(0.0f, std::sin(half) * 0.6f, std::sin(half) * 0.8f, std::cos(half));
    p.scale = 1.0f;
    // 4.5 / 90 is 0.05 per frame, so a grenade relaunched after 80 steps has grown from 1 to 5.
    p.addScale = 4.5f / float(kFlight);
    p.rest = kFlight;
}

void PlainGrenadesInFlight(benchmark::State& state)
{
    meshtest::MeshBankRunning bank;
    if (!bank.Ok()) {
        state.SkipWithError("bank not set up");
        return;
    }
    KalvretMeshSetDrawList(&kNoDraw);
    std::vector<PlainGrenade> grenades(kProjectiles);
    for (int i = 0; i < kProjectiles; ++i) {
        PlainGrenade& p = grenades[size_t(i)];
        p.mesh = new CMesh(meshtest::kBank, meshtest::kModelObject, meshtest::kBank, meshtest::kMaterialEntry);
        p.mesh->SetBankAnimationEntryPoint(meshtest::kBank, meshtest::kMotionEntry);
        p.mesh->SetAnimSet(0, 0.0f, MESH_ANIMESTATUS_LOOP, 0.0f);
        PlainLaunch(p, i);
    }
    const MUVECTOR shotFrom(0.0f, 2.0f, -10.0f), shotDir(0.0f, 0.0f, 1.0f);
    int frame = 0;
    int hits = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kProjectiles; ++i) {
            PlainGrenade& p = grenades[size_t(i)];
            if ((frame + i * 2) % kRestart == 0) PlainLaunch(p, i);
            // Stops the motion once a flight's frames are used up. With relaunches every 80
            // frames, rest does not fall below 10 here.
            if (p.rest > 0) {
                --p.rest;
                p.scale += p.addScale;
                p.rot = p.rot * p.spin;
                // Gravity changes the speed before the speed moves the position, so the first step
                // already includes one frame of pull.
                p.vel.y -= kProjectileGravity;
                p.pos += p.vel;
            }
            const MUQUATER& q = p.rot;
            const float s = p.scale;
            float* m = p.mesh->GetWorldMatrix()->m;
            // Rotation and uniform scale written straight into the mesh's matrix, with the
            // translation in elements 12 to 14. The formula holds only for a unit quaternion. For
            // the identity rotation it leaves s on the diagonal and zeros beside it.
            m[0] = s * (1 - 2 * (q.y * q.y + q.z * q.z));
            m[1] = s * 2 * (q.x * q.y + q.w * q.z);
            m[2] = s * 2 * (q.x * q.z - q.w * q.y);
            m[3] = 0.0f;
            m[4] = s * 2 * (q.x * q.y - q.w * q.z);
            m[5] = s * (1 - 2 * (q.x * q.x + q.z * q.z));
            m[6] = s * 2 * (q.y * q.z + q.w * q.x);
            m[7] = 0.0f;
            m[8] = s * 2 * (q.x * q.z + q.w * q.y);
            m[9] = s * 2 * (q.y * q.z - q.w * q.x);
            m[10] = s * (1 - 2 * (q.x * q.x + q.y * q.y));
            m[11] = 0.0f;
            m[12] = p.pos.x;
            m[13] = p.pos.y;
            m[14] = p.pos.z;
            m[15] = 1.0f;
            p.mesh->AdvanceTime(1.0f);
            p.mesh->MaterialMotionAdvanceTime(1.0f);
            // One shot segment against the grenade's sphere.
            const MUVECTOR c = p.pos - shotFrom;
            // shotDir has length 1, so t is the distance along the shot to the point nearest the
            // grenade. The grenades fly between z = 0 and 60 and the shot starts at z = -10, so t
            // is not negative and needs no check.
            const float t = c.x * shotDir.x + c.y * shotDir.y + c.z * shotDir.z;
            const MUVECTOR off = c - shotDir * t;
            // off is the part of the offset across the shot. Comparing squares avoids a root: at
            // scale 5 the radius is 1.5 and the limit 2.25.
            hits += off.x * off.x + off.y * off.y + off.z * off.z < 0.09f * s * s ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(grenades.back().pos.y);
    // The meshes are deleted while bank, declared at the top, is still running.
    for (PlainGrenade& p : grenades) delete p.mesh;
    KalvretMeshSetDrawList(nullptr);
}
BENCHMARK(PlainGrenadesInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
