// The particle runtime's start-up fills the players' effect seam: shot
// marks, screen flashes and placed effects are made by the particle factory
// from the sample tree's property table, and a kept effect is destroyed once;
// the level runtime's kept effects (a rocket's trail) likewise.
#include "AppParticle.h"
#include "KalvretEffect.h"
#include "PlayerEffect.h"
#include "PxFileServer.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

size_t Live(const ostrelManager& manager, const char* group)
{
    std::vector<ostrelParticle*> all;
    manager.Enum(all, group);
    return all.size();
}

}  // namespace

TEST(AppParticleSeams, ThePlayersEffectsAreMadeByTheParticleFactory)
{
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    npFactory::destroy();
    AppParticleInit(SHOOTER_SAMPLE_FS "/");
    ostrelManager* manager = npFactory::instance()->GetManager();
    ASSERT_NE(manager, nullptr);
    const size_t before3D = Live(*manager, "3D"), before2D = Live(*manager, "2D");

    PlayerEffect_CreateHit("EF_3D_HT_ENEMY", PxVector(0, 0, -1), PxVector(0, 0, 10));
    PlayerEffect_Create3D("EF_3D_EXP_M_A", PX_UNIT_MATRIX);
    EXPECT_EQ(Live(*manager, "3D"), before3D + 2);
    PlayerEffect_Create2D("EF_2D_DMG_GUN", 10, 20);
    PlayerEffect_Create2DScreen("EF_2D_DMG_GUN", 1);
    PlayerEffectHandle kept = PlayerEffect_Create2DScreenKept("EF_2D_DMG_GUN", -1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Live(*manager, "2D"), before2D + 3);
    PlayerEffect_Destroy(kept);
    EXPECT_EQ(Live(*manager, "2D"), before2D + 2);
    PlayerEffect_Destroy(kept);   // already gone: only compared, never followed
    EXPECT_EQ(Live(*manager, "2D"), before2D + 2);

    // The trail follows the matrix it was given until its creator ends it.
    PxMatrix rocket = PX_UNIT_MATRIX;
    KalvretEffectHandle trail = KalvretEffect_Create3DKept("EF_3D_EMY_MISSILE", &rocket);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(Live(*manager, "3D"), before3D + 3);
    KalvretEffect_Destroy(trail);
    EXPECT_EQ(Live(*manager, "3D"), before3D + 2);
    KalvretEffect_Destroy(trail);
    EXPECT_EQ(Live(*manager, "3D"), before3D + 2);

    AppParticleExit();
    PlayerEffect_Create2D("EF_2D_DMG_GUN", 0, 0);   // no seam: nothing made, nothing read
    EXPECT_EQ(KalvretEffect_Create3DKept("EF_3D_EMY_MISSILE", &rocket), nullptr);
    npFactory::destroy();
    PxFileServerFinish();
}
