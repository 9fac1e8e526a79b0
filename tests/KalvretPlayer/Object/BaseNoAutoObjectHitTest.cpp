// The generic stage object's hit handling over real hit states: a rock-dust
// object on the strip bank with its character collision, shot frame by
// frame; scores, medals and effects read back through the seams.
#include "BaseNoAutoObject.h"
#include "CcdbWriter.h"
#include "IniFileDecl.h"
#include "KalvretEffect.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "ObjectData.h"
#include "ObjectManager.h"
#include "PxCaptureOutput.h"
#include "collision/gun_collision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;
using IniFileDecl::g_IniFile_Common;

namespace {

constexpr int kCcdbEntry = 5;   // after the model, three motions and the material motion

chunkfile::List CharacterChunk()
{
    CcdbRecord body;
    body.node = 0;
    body.length[0] = 0.3f;
    const std::string ccdb = CcdbWrite({body});
    return {chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end()))};
}

const KalvretMeshDrawList kNoDraw = {[](CMesh*) {}, [](CMesh*) {}};
const SAPCollisionSegment kAtBody{PxVector(0, 0, 10), PxVector(0, 0, -10)};

// What reached the player manager and the effect factory, as text.
std::vector<std::string> g_out;
bool g_rage = false;
const KalvretPlayerMgrFuncs kPlayers = {
    [](PxSint32 pid, PxSint32 score) { g_out.push_back("score" + std::to_string(pid) + ":" + std::to_string(score)); },
    [](PxSint32) { return g_rage; },
    [](PxSint32 pid, PxSint32) { g_out.push_back("shot" + std::to_string(pid)); },
    [](PxSint32 pid, PxSint32 n) { g_out.push_back("medal" + std::to_string(pid) + ":" + std::to_string(n)); },
    nullptr,
};
const KalvretEffectFuncs kEffects = {
    [](const char* name, const ZtVectorQNGL&, const ZtVectorQNGL&, float) { g_out.push_back(std::string("hit:") + name); },
    [](const char* name, const PxMatrix&, const PxMatrix&) { g_out.push_back(std::string("fx:") + name); },
};

class ObjectCoreGenericHit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        server_ = CollisionServer::create();
        gun_ = GunCollisionManager::create();
        gun_->init();
        KalvretMeshSetDrawList(&kNoDraw);
        KalvretSetPlayerMgrFuncs(&kPlayers);
        KalvretSetEffectFuncs(&kEffects);
        saved_ = g_IniFile_Common;
        g_IniFile_Common.ScoreHitEnemy = 10;
        g_IniFile_Common.ScoreHitRock = 5;
        g_IniFile_Common.ScoreBeatEnemy = 100;
        g_IniFile_Common.ScoreBreakRock = 50;
        g_IniFile_Common.ScoreBeatEnemyRage = 300;
        g_IniFile_Common.FlashFrame = 3;
        const float flash[4] = {0.5f, 1.0f, 0.25f, 0.125f};   // alpha first
        std::copy(std::begin(flash), std::end(flash), g_IniFile_Common.FlashColor);
        g_out.clear();
        g_rage = false;
        Res::g_pObjMgr = &mgr_;

        rec_.Set(8, 101);   // rock dust: breaks with a medal
        ObjectMovePath_BinFile& path = rec_.AddMovePath();
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 2), MUVECTOR(0, 0, 3)));
        path.AddLabel(0.0f, 0.0f);
        obj_ = new BaseNoAutoObject(&rec_, meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry,
                                    meshtest::kBank, kCcdbEntry, "", 1, 0, false, -1, -1);
        mgr_.AddObject(obj_);
        obj_->OnInitialize();
        obj_->OnSleep();
        obj_->OnAwake();
        obj_->UsePathTrace_ = false;
        obj_->GetActionMesh()->SetMotionSpeed(0.0f);   // root kept at the origin
        obj_->MaxHP_ = 10.0f;
        obj_->OnUpdate();   // the mesh shows (and can be hit) from the third update after the wake
        obj_->OnUpdate();
    }
    void TearDown() override
    {
        mgr_.ClearObject();
        Res::g_pObjMgr = nullptr;
        Res::g_pTargetObj = nullptr;
        g_IniFile_Common = saved_;
        KalvretSetEffectFuncs(nullptr);
        KalvretSetPlayerMgrFuncs(nullptr);
        KalvretMeshSetDrawList(nullptr);
        gun_->release();
        GunCollisionManager::destroy();
        CollisionServer::destroy();
    }
    // One frame without a shot.
    void NoShot()
    {
        server_->ClearHitState();
        gun_->resetState();
        obj_->OnUpdate();
        server_->Update();
        g_out.clear();
        obj_->OnMove();
    }
    // One frame: the mesh placed, the shot by attacker (damage), then the object's move.
    void Shot(PxUint32 attacker, PxSint32 damage, GC_ATK_TYPE type = GC_ATK_TYPE_GUN)
    {
        server_->ClearHitState();
        gun_->resetState();
        obj_->OnUpdate();
        server_->Update();
        HitState* state = nullptr;
        ASSERT_NE(gun_->attack(kAtBody, attacker, damage, &state), 0);
        if (state) state->setAttackType(attacker, type);
        g_out.clear();
        obj_->OnMove();
    }

    meshtest::MeshBankRunning bank_{CharacterChunk()};
    CollisionServer* server_ = nullptr;
    GunCollisionManager* gun_ = nullptr;
    IniFileDecl::IniFile_Common saved_;
    ObjectData_BinFile rec_;
    ObjectManager mgr_;
    BaseNoAutoObject* obj_ = nullptr;
};

using Out = std::vector<std::string>;

}  // namespace

TEST_F(ObjectCoreGenericHit, HitsScoreUntilTheDamageReachesTheHitPointsThenTheRockBreaksOnce)
{
    Shot(1, 4);
    EXPECT_EQ(g_out, (Out{"score1:10", "score1:5", "hit:EF_3D_HT_ENEMY", "shot1"}));
    Shot(1, 4);
    EXPECT_EQ(g_out, (Out{"score1:10", "score1:5", "hit:EF_3D_HT_ENEMY", "shot1"}));
    Shot(1, 4);   // 12 of 10: no hit score, the break
    EXPECT_EQ(g_out, (Out{"hit:EF_3D_HT_ENEMY", "shot1", "score1:100", "score1:50", "medal1:1", "fx:EF_3D_EXP_M_A"}));
    EXPECT_EQ(obj_->MedalNum_, 0);
    EXPECT_EQ(obj_->GetFirstRender(), 5000000);
    EXPECT_EQ(mgr_.GetSleepReserveList().count(8), 1u);
}

TEST_F(ObjectCoreGenericHit, RageAndAreaHitsMakeNoHitEffectAndASuicideBreakCreditsNobody)
{
    g_rage = true;
    Shot(0, 1);
    EXPECT_EQ(g_out, (Out{"score0:10", "score0:5", "shot0"}));
    g_rage = false;
    Shot(0, 1, GC_ATK_TYPE_BOW);
    EXPECT_EQ(g_out, (Out{"score0:10", "score0:5", "shot0"}));
    Shot(0, 20, GC_ATK_TYPE_SUICIDE);
    EXPECT_EQ(g_out, (Out{"fx:EF_3D_EXP_M_A"}));   // broken all the same
    EXPECT_EQ(obj_->MedalNum_, 1);
}

// A flashing object flashes for FlashFrame frames in the common colour, read
// alpha first; hit points lowered below the damage taken break the object at
// its next hit, not before, and the break goes to the player of that hit.
TEST_F(ObjectCoreGenericHit, AHitFlashesInTheCommonColourAndOnlyAHitBreaks)
{
    obj_->UseFlash_ = true;
    Shot(1, 4);
    CMesh* mesh = obj_->GetActionMesh()->GetCMesh();
    EXPECT_EQ(mesh->GetFlashFrame(), 3u);
    DvColorReal c;
    mesh->GetFlashCol(&c);
    EXPECT_EQ((std::array{c.r, c.g, c.b, c.a}), (std::array{1.0f, 0.25f, 0.125f, 0.5f}));

    obj_->MaxHP_ = 2.0f;   // below the 4 already taken
    NoShot();
    EXPECT_EQ(g_out, Out{});
    EXPECT_EQ(mgr_.GetSleepReserveList().count(8), 0u);
    Shot(0, 1);
    EXPECT_EQ(g_out, (Out{"hit:EF_3D_HT_ENEMY", "shot0", "score0:100", "score0:50", "medal0:1", "fx:EF_3D_EXP_M_A"}));
    EXPECT_EQ(mgr_.GetSleepReserveList().count(8), 1u);
}

// The manager's move pass logs the frame the object is first beaten (no
// hit points left), once; the next wake may log it again.
TEST_F(ObjectCoreGenericHit, TheMovePassLogsTheFirstBeatenFrameOnceAWaking)
{
    const auto pass = [&](bool wake) {
        PxCaptureOutput out;
        if (wake) mgr_.AwakeObject(8);
        mgr_.UpdateObject();
        mgr_.MoveObject();
        return out.Text();
    };
    const auto beaten = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("Object Beaten : ID = 8 Type = 101\n"); at != std::string::npos;
             at = text.find("Object Beaten : ID = 8 Type = 101\n", at + 1))
            ++n;
        return n;
    };
    pass(true);
    obj_->MaxHP_ = 10.0f;
    EXPECT_EQ(beaten(pass(false)), 0u);
    obj_->MaxHP_ = 0.0f;   // as a script's Obj_SetDead leaves it
    EXPECT_EQ(beaten(pass(false)), 1u);
    EXPECT_EQ(beaten(pass(false)), 0u);
    EXPECT_EQ(beaten(pass(true)), 1u);
}
