// The enemy kinds' stage with what the projectiles and their throwers add:
// the grenade bank (model 0, material motion 1, motions from entry 3), the
// rocket bank (material motion 0, 3-D objects 0 and 1, motions from entry 5), the
// grenadier's and rocket soldiers' model banks, and a running route player
// whose aim points the tests place.
#pragma once
#include "EnemyKindFixture.h"
#include "KVEnemy_Grenade.h"
#include "KVEnemy_RPGBullet.h"
#include "RoutePlayer.h"

namespace kindtest {

class AimRoute : public RoutePlayer {
public:
    MUVECTOR GetEnemyTargetPos(PxUint32 Target) override { return Aim[Target < 2 ? Target : 2]; }
    MUVECTOR Aim[3] = {{10.0f, 2.0f, 40.0f}, {-10.0f, 2.0f, 40.0f}, {0.0f, 2.0f, 60.0f}};
};

// Bank entries 0.. as given, then node motions up to entry last.
inline chunkfile::Bytes ProjectileBank(const chunkfile::List& head, int last)
{
    chunkfile::List list = head;
    while (int(list.size()) <= last) list.push_back(meshtest::NodeMotionChunk(0));
    return chunkfile::Pxca({list});
}

class ProjectileKinds : public EnemyKinds {
protected:
    void SetUp() override
    {
        EnemyKinds::SetUp();
        const chunkfile::Bytes model = meshtest::ModelChunk(chain_->obj);
        ASSERT_TRUE(bank_.LoadAt(KVEnemy_Grenade::kModelBank,
                                 ProjectileBank({model, meshtest::MaterialMotionChunk()}, 6)));
        ASSERT_TRUE(bank_.LoadAt(KVEnemy_RPGBullet::kModelBank,
                                 ProjectileBank({meshtest::MaterialMotionChunk(), model, model}, 8)));
        const chunkfile::Bytes one = meshtest::MakeModelsBank({&chain_->obj}, 3);
        for (int b : kThrowerBanks) ASSERT_TRUE(bank_.LoadAt(b, one));
        const chunkfile::Bytes weapon = meshtest::MakeModelsBank({&strip_->obj, &strip_->obj}, 3);
        for (int b : kWeaponBanks2) ASSERT_TRUE(bank_.LoadAt(b, weapon));
        const std::vector<uint8_t> bytes = AdtWriteTable(KindTable());
        for (const char* name : kThrowerTables)
            std::ofstream(dir_ / "kalvret/object" / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Res::g_pRoutePlayer = &route_;
    }
    void TearDown() override
    {
        Res::g_pRoutePlayer = nullptr;
        EnemyKinds::TearDown();
    }
    static constexpr int kThrowerBanks[] = {21, 113, 104, 24, 103, 142};
    static constexpr int kWeaponBanks2[] = {32};
    static constexpr const char* kThrowerTables[] = {"m0040_sno_no.adt", "m0070_sfu_no.adt", "m0120_sfu_no.adt",
                                                     "m0090_sfu_no.adt", "m0110_sno_no.adt", "m0180_sno_no.adt"};
    AimRoute route_;
};

}  // namespace kindtest
