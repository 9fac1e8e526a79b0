// A stage for the enemy kinds over real meshes: 40-node chain models in the
// kinds' and weapons' banks, every character-collision entry of bank 37, the
// kinds' action tables (actions 0..199 on one 30-frame motion), the object
// manager, and the players, effects and shots read back through the seams.
// Shared by the weapon and kind tests.
#pragma once
#include "AdtWriter.h"
#include "EnemyStageFixture.h"
#include "CcdbWriter.h"
#include "FrameRateMgr.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemy_Gun.h"
#include "KVObj_HumanWithGun.h"
#include "KalvretEffect.h"
#include "KalvretHud.h"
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
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"
#include "qnSampleModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kindtest {

using namespace Kalvret::NativeData;
namespace Res = Kalvret::NativeData::Resource;
using IniFileDecl::g_IniFile_Common;

constexpr int kActions = 200;
constexpr int kNodes = 40;

// Every action plays the one 30-frame motion once; an attack lasts 30 updates.
inline AdtTable KindTable()
{
    AdtTable t;
    const std::vector<AdtSet> one(1);
    for (int i = 0; i < kActions; ++i) t.actions.push_back({"a" + std::to_string(i), 0, false, one});
    return t;
}

inline chunkfile::List CollisionEntries(int n)
{
    CcdbRecord body;
    body.node = 0;
    body.length[0] = 0.3f;
    // Entry i holds the same sphere i + 1 times: it hits as every other
    // entry does, and its count of primitives names it.
    chunkfile::List list;
    for (int i = 0; i < n; ++i) {
        const std::string ccdb = CcdbWrite(std::vector<CcdbRecord>(size_t(i) + 1, body));
        list.push_back(chunkfile::Chunk("CCDB", chunkfile::Bytes(ccdb.begin(), ccdb.end())));
    }
    return list;
}

// What reached the players and the effects, as text.
inline std::vector<std::string> g_out;
inline bool g_alive[2] = {true, true};
inline void Out(const std::string& s) { g_out.push_back(s); }
inline const KalvretPlayerMgrFuncs kPlayers = [] {
    KalvretPlayerMgrFuncs f{};
    f.addScore = [](PxSint32 pid, PxSint32 score) { Out("score" + std::to_string(pid) + ":" + std::to_string(score)); };
    f.isRageMode = [](PxSint32) { return false; };
    f.onHitShot = [](PxSint32 pid, PxSint32 kind) { Out("shot" + std::to_string(pid) + ":" + std::to_string(kind)); };
    f.addMedals = [](PxSint32 pid, PxSint32 n) { Out("medal" + std::to_string(pid) + ":" + std::to_string(n)); };
    f.checkPlayerAlive = [](PxSint32 pid, PxBool) { return PxBool(g_alive[pid]); };
    f.damagePlayer = [](PxSint32 pid, const char* name, PxBool) {
        Out("damage" + std::to_string(pid) + ":" + name);
        return PxBool(1);
    };
    f.canDamagePlayer = [](PxSint32 pid) { return PxBool(g_alive[pid]); };
    f.getFineShotCombo = [](PxSint32, bool) { return PxSint32(0); };
    f.cancelFineShotCombo = [](PxSint32) {};
    return f;
}();
// The kept effects alive, by handle; a destroy of any other handle is out.
inline std::map<std::intptr_t, std::string> g_kept;
inline std::intptr_t g_keptLast = 0;
inline const KalvretEffectFuncs kEffects = {
    [](const char* name, const ZtVectorQNGL&, const ZtVectorQNGL&, float) { Out(std::string("hit:") + name); },
    [](const char* name, const PxMatrix&, const PxMatrix&) { Out(std::string("fx:") + name); },
    [](const char* name, const PxMatrix*) {
        Out(std::string("fx:") + name);
        g_kept[++g_keptLast] = name;
        return KalvretEffectHandle(g_keptLast);
    },
    [](KalvretEffectHandle effect) {
        if (g_kept.erase(std::intptr_t(effect)) == 0) Out("fx destroyed twice or unknown");
    },
};

// The kinds' model banks: models 0 and 1 (the level of detail) before
// motion entry 2, or model 0 alone before motion entry 1.
struct KindBank {
    int bank;
    int motionEntry;
};
inline constexpr KindBank kKindBanks[] = {
    {20, 1}, {22, 1}, {23, 1}, {100, 2}, {102, 1}, {105, 1}, {106, 1}, {111, 2}, {112, 1}, {117, 1},
};
// The weapons: a strip (node 1 above the root) with motions from entry 2.
inline constexpr int kWeaponBanks[] = {28, 29, 30, 33, 41, 107, 108};
inline constexpr const char* kTables[] = {
    "m0010_sno_no.adt", "m0020_sno_no.adt", "m0030_sno_no.adt", "m0050_smu_no.adt", "m0060_smu_no.adt",
    "m0080_sno_no.adt", "m0100_sno_no.adt", "m0130_vno_no.adt", "m0140_vno_no.adt", "m0150_vmu_no.adt",
    "m0170_vfu_no.adt", "soldier.adt",
};

// A kind's parameter record, restored when the fixture ends.
template <class Record>
class SavedRecord {
public:
    explicit SavedRecord(Record& live) : live_(live), saved_(live) {}
    ~SavedRecord() { live_ = saved_; }
    SavedRecord(const SavedRecord&) = delete;
    SavedRecord& operator=(const SavedRecord&) = delete;

private:
    Record& live_;
    Record saved_;
};

// A kind's record zeroed but for what the kind tests share: one hit beats
// the soldier, weapon radius 5, the attack marker on at 30, every reaction
// drawn from the lists, and attack entry i (of the first n) firing at frame
// 50 + i after i + 1 frames of blend.
template <class Record>
void FillKindRecord(Record& r, int n)
{
    r = {};
    r.MaxHP = 1.0f;
    r.WeaponRadius = 5.0f;
    r.DefaultAttackWaitMarkerOn = 30;
    r.DamageActionChangeRate = 100;
    for (int i = 0; i < n; ++i) {
        r.AttackFrame[i] = PxUint32(50 + i);
        r.AttackInterpFrame[i] = PxUint32(i + 1);
    }
}

class EnemyKinds : public enemystage::EnemyStage {
protected:
    void SetUp() override
    {
        EnemyStage::SetUp();
        ASSERT_TRUE(bank_.Ok());
        const chunkfile::Bytes one = meshtest::MakeModelsBank({&chain_->obj}, 3);
        const chunkfile::Bytes two = meshtest::MakeModelsBank({&chain_->obj, &chain_->obj}, 3);
        for (const KindBank& b : kKindBanks) ASSERT_TRUE(bank_.LoadAt(b.bank, b.motionEntry == 1 ? one : two));
        const chunkfile::Bytes weapon = meshtest::MakeModelsBank({&strip_->obj, &strip_->obj}, 3);
        for (int b : kWeaponBanks) ASSERT_TRUE(bank_.LoadAt(b, weapon));
        ASSERT_TRUE(bank_.LoadAt(KVEnemy_Gun::kCollisionBank, chunkfile::Pxca({CollisionEntries(15)})));
        ASSERT_NO_FATAL_FAILURE(MakeDrive());
        const std::vector<uint8_t> bytes = AdtWriteTable(KindTable());
        for (const char* name : kTables) WriteFile(std::filesystem::path("kalvret/object") / name, bytes);
        ASSERT_NO_FATAL_FAILURE(StartStage(&kPlayers, &kEffects, 1));
        KalvretRegisterEnemyGun();
        g_IniFile_Common.ScoreHitEnemy = 10;
        g_IniFile_Common.ScoreBeatEnemy = 100;
        g_IniFile_Common.ScoreQuickShot = 40;
        g_IniFile_Common.ScoreJusticeShot = 130;
        g_IniFile_Common.ScoreHiroicShot = 180;
        g_IniFile_Common.ComboAttackEnableNum = 5;
        g_IniFile_Common.ComboAttackEnableFrame = 5;
        g_IniFile_Common.EnemyVanishFrame = 45;
        g_IniFile_Common.EnemyVanishingFrame = 4;
        g_IniFile_Common.FinalBlowBackVanishFrame = 10;
        g_IniFile_Common.FineShotVanishFrame = 12;
        g_IniFile_Common.WeaponDefaultG = 0.0327f;
        g_IniFile_Common.FlashFrame = 2;
        for (PxSint32* r : {&g_IniFile_Common.HitShakeY_Rand, &g_IniFile_Common.HitShakeRotX_Rand,
                            &g_IniFile_Common.HitShakeRotY_Rand, &g_IniFile_Common.HitShakeRotZ_Rand})
            *r = 1;
        g_out.clear();
        g_kept.clear();
        g_alive[0] = g_alive[1] = true;
    }

    // An object of the type made by the factory from its own record
    // (IDs 999, 998, ..., below the weapons' IDs above the highest; a
    // straight path along z), registered with the manager.
    BaseObject* Make(unsigned type)
    {
        ObjectData_BinFile& rec = recs_.emplace_back();
        rec.Set(PxSint32(1000 - recs_.size()), PxSint32(type));
        ObjectMovePath_BinFile& path = rec.AddMovePath();
        path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 2), MUVECTOR(0, 0, 3)));
        path.AddLabel(0.0f, 0.0f);
        BaseObject* obj = CreateKalvretObject(&rec);
        if (obj) mgr_.AddObject(obj);
        return obj;
    }
    // Initialised as at the stage load, woken, and shown (two updates).
    void Wake(BaseObject* s)
    {
        s->OnInitialize();
        s->OnSleep();
        s->OnAwake();
        s->GetActionMesh()->SetMotionSpeed(0.0f);   // the root stays at the origin, where the shots go
        s->OnUpdate();
        s->OnUpdate();
        g_out.clear();
    }
    // One frame: the update that places the meshes for the collision pass,
    // the shots (by player who, damage, on whose root), then the move.
    struct Shot {
        PxUint32 who;
        PxSint32 damage;
        BaseObject* at;   // null: the object itself
        GC_ATK_TYPE type = GC_ATK_TYPE_GUN;
    };
    void Frame(BaseObject* s, std::vector<Shot> shots = {})
    {
        PlaceForShots(s);
        for (const Shot& shot : shots) ShootThrough(RootOf(shot.at ? shot.at : s), shot.who, shot.damage, shot.type);
        s->OnMove();
    }
    void Frames(BaseObject* s, int n)
    {
        for (int i = 0; i < n; ++i) Frame(s);
    }
    bool Sleeping(const BaseObject* s) const { return mgr_.GetSleepReserveList().count(s->GetID()) != 0; }
    // A soldier of the type made, woken and aiming at player 1.
    KVEnemyObjectWithWeapon* MakeAwake(unsigned type)
    {
        auto* s = dynamic_cast<KVEnemyObjectWithWeapon*>(Make(type));
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        Wake(s);
        s->SetAttackTarget(ATK_TARGET_1P);
        return s;
    }
    // The reactions GetDamagePatern gives over 60 draws for a hit on bone, in
    // the posture, on the final hit or not, while action playing plays.
    static std::set<int> DamageActions(KVEnemyObjectWithWeapon* s, int bone, bool sitting, bool final, int playing)
    {
        s->IsSitting_ = sitting;
        s->IsDamageEnable_ = true;
        s->AdditionalAttackNum_ = final ? g_IniFile_Common.ComboAttackEnableNum : 1;
        s->GetActionMesh()->PlayAction(playing, 0);
        std::set<int> got;
        for (int i = 0; i < 60; ++i) {
            int action = -1;
            s->GetDamagePatern(bone, action);
            got.insert(action);
        }
        return got;
    }
    static bool Contains(const std::string& s) { return std::find(g_out.begin(), g_out.end(), s) != g_out.end(); }

    std::unique_ptr<QnSampleModel> chain_ = qnMakeSampleChain(kNodes);
    std::unique_ptr<QnSampleModel> strip_ = qnMakeSampleSkinnedStrip();
    meshtest::MeshBankRunning bank_{meshtest::MakeModelsBank({&chain_->obj, &chain_->obj}, 3)};   // bank 19
    std::deque<ObjectData_BinFile> recs_;   // outlive the objects made from them
};

}  // namespace kindtest
