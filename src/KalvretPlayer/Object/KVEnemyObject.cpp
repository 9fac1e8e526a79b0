// KVEnemyObject: construction, the attack tokens and the damage-choice helpers.
#include "KVEnemyObject.h"

#include "KVEnemy_Gun.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxError.h"

namespace Kalvret::NativeData {

namespace Res = Resource;

KVEnemyObject::KVEnemyObject(const IObjectData* record) : BaseObject(record) {}

KVEnemyObject::KVEnemyObject(unsigned int Type, unsigned int ID) : BaseObject(Type, ID) {}

KVEnemyObject::~KVEnemyObject()
{
    // The attack-flag states write into this enemy as they go: they go now,
    // not with the base's members.
    StmAction_.Clear();
    StmBlain_.Clear();
    // The slot manager may already be gone when the enemy is destroyed, and without a marker
    // switched on there is no slot to search for.
    if (!Res::g_pZelSlotMgr || !IsAttackWaitMarkerOn_) return;
    for (PxSint32 slot = 0; slot < ZelSlotMgr::kSlotNum; ++slot)
        if (Res::g_pZelSlotMgr->IsUsed(slot) && Res::g_pZelSlotMgr->GetOwner(slot) == this)
            Res::g_pZelSlotMgr->ReleaseSlot(Res::g_pZelSlotMgr->GetMesh(slot));
}

void KVEnemyObject::OnAwake()
{
    IsDoAttack_ = false;
    BaseObject::OnAwake();
}

void KVEnemyObject::SleepAttackMarker()
{
    // Either the manager or the mesh may be absent; the counter below is reset regardless.
    if (Res::g_pZelSlotMgr && pActionMesh_ && pActionMesh_->GetCMesh())
        Res::g_pZelSlotMgr->PlayDamagedAnim(pActionMesh_->GetCMesh());
    AttackWaitCurrentCount_ = 0x7FFFFFFF;
}

// ---- attack tokens ----
namespace {
// ATK_TARGET_NONE satisfies neither this test nor the next, so an enemy without a target holds no
// token and changes none.
bool Concerns1P(unsigned int target) { return target == ATK_TARGET_1P || target == ATK_TARGET_BOTH; }
bool Concerns2P(unsigned int target) { return target == ATK_TARGET_2P || target == ATK_TARGET_BOTH; }
PxSint32 Var(PxUint32 no) { return Res::g_GlobalBriVMVarMgr.GetVar(no).GetIntVal(); }
void SetVar(PxUint32 no, PxSint32 value) { Res::g_GlobalBriVMVarMgr.SetVar(no, BriVMStackValue(value)); }
}  // namespace

bool KVEnemyObject::IsAttacking_1P() const
{
    // Both the flag and the ID are needed: releasing a token clears only the flag, so the ID
    // variable goes on naming the last holder.
    return Concerns1P(AtkTarget_) && Var(Res::GLOBAL_VAR_ATTACK_P1) != 0 &&
           PxUint32(Var(Res::GLOBAL_VAR_ATTACK_P1_ID)) == GetID();
}

bool KVEnemyObject::IsAttacking_2P() const
{
    return Concerns2P(AtkTarget_) && Var(Res::GLOBAL_VAR_ATTACK_P2) != 0 &&
           PxUint32(Var(Res::GLOBAL_VAR_ATTACK_P2_ID)) == GetID();
}

// The argument is ignored. A target of both players needs both tokens free, and one taken token is
// enough to refuse. The holder is not compared, so an enemy that already has the token is refused
// too.
bool KVEnemyObject::IsAttackPermission(bool) const
{
    KALVRET_ASSERT_EXP(AtkTarget_ != ATK_TARGET_NONE, "GetAttackTarget() != ATK_TARGET_NONE", "%s", "");
    if (Concerns1P(AtkTarget_) && Var(Res::GLOBAL_VAR_ATTACK_P1) != 0) return false;
    if (Concerns2P(AtkTarget_) && Var(Res::GLOBAL_VAR_ATTACK_P2) != 0) return false;
    return true;
}

void KVEnemyObject::SetAttackFlag(int Flg)
{
    KALVRET_ASSERT_EXP(AtkTarget_ != ATK_TARGET_NONE, "GetAttackTarget() != ATK_TARGET_NONE", "%s", "");
    // The IDs may stay behind, because IsAttacking_1P and IsAttacking_2P look at the flag first.
    if (Flg == 0) {
        if (Concerns1P(AtkTarget_)) SetVar(Res::GLOBAL_VAR_ATTACK_P1, 0);
        if (Concerns2P(AtkTarget_)) SetVar(Res::GLOBAL_VAR_ATTACK_P2, 0);
        return;
    }
    KALVRET_ASSERT_EXP(IsAttackPermission(false), "IsAttackPermission( false ) == true", "%s", "");
    if (Concerns1P(AtkTarget_)) {
        SetVar(Res::GLOBAL_VAR_ATTACK_P1, Flg);
        // Script variables hold signed integers; the ID is cast back to unsigned when compared, so
        // even a value with the top bit set still matches.
        SetVar(Res::GLOBAL_VAR_ATTACK_P1_ID, PxSint32(GetID()));
    }
    if (Concerns2P(AtkTarget_)) {
        SetVar(Res::GLOBAL_VAR_ATTACK_P2, Flg);
        SetVar(Res::GLOBAL_VAR_ATTACK_P2_ID, PxSint32(GetID()));
    }
}

// ---- damage choice ----
int GetDamagePartsKind(int DamageBone)
{
    if (DamageBone >= 4 && DamageBone <= 10) return 4;
    if (DamageBone >= 11 && DamageBone <= 17) return 5;
    if (DamageBone >= 21 && DamageBone <= 27) return 2;
    if (DamageBone >= 28 && DamageBone <= 31) return 0;
    if (DamageBone >= 32 && DamageBone <= 38) return 3;
    // Has to come after the narrower ranges, since it covers them all; what reaches it is 0 to 3,
    // 18 to 20 and 39.
    if (DamageBone >= 0 && DamageBone <= 39) return 1;
    PX_ASSERT(false);
    return 1;
}

bool KVEnemyObject::DrawsDamageActionChange() const
{
    // The remainder is 0 to 99, so a rate of 80 accepts 0 to 79, which is 80 draws in 100, and a
    // rate of 100 or more accepts every draw.
    return PxSint32(Res::g_RandGen.rand() % 100u) < DamageActionChangeRate_;
}

int GetDefautDamageMotion(int CurrentAction, int* ActionList, int MaxAction, int FinalAction, bool IsFinalBlowBack)
{
    // The list comes from the kinds' own tables; a bad split is their bug.
    PX_ASSERT(FinalAction > 1);
    // With one ordinary entry the redraw below would take a remainder by FinalAction - 1, which is
    // zero.
    if (FinalAction <= 1) return ActionList[0];
    const PxUint32 r = Res::g_RandGen.rand();
    if (IsFinalBlowBack) {
        // A list without final entries falls back to its last ordinary one, which also keeps the
        // divisor below above zero.
        if (MaxAction <= FinalAction) return ActionList[FinalAction - 1];
        // With MaxAction 8 and FinalAction 6 the remainder is 0 or 1, giving index 6 or 7.
        return ActionList[r % PxUint32(MaxAction - FinalAction) + PxUint32(FinalAction)];
    }
    const PxUint32 i = r % PxUint32(FinalAction);
    if (ActionList[i] != CurrentAction) return ActionList[i];
    // The second draw leaves out the last ordinary entry so that j + 1 stays inside the ordinary
    // part. With FinalAction 4 and the current action at index 1, j is 0 to 2, and a j of 1 moves
    // on to index 2. The result differs from the current action as long as neighbouring entries
    // differ.
    const PxUint32 j = Res::g_RandGen.rand() % PxUint32(FinalAction - 1);
    if (ActionList[j] != CurrentAction) return ActionList[j];
    return ActionList[j + 1];
}

int GetGrenadeDamageDir(BaseObject* pObj, const ZtVectorQNGL& vPos)
{
    MUMATRIX m;
    GetBoneMatrix(pObj, &m, MUVECTOR(0.0f, 0.0f, 0.0f), 1);
    MUVECTOR front(m.m[8], 0.0f, m.m[10]);   // the node's Z row on the ground
    // When the node points almost straight up or down, its ground projection is too short to give
    // a direction, so world +Z stands in as the front.
    if (MUVECTORLength(front) > 0.01f) {
        MUVECTORNormalize(&front, front);
    } else {
        front = MUVECTOR(0.0f, 0.0f, 1.0f);
    }
    // Blast positions come in the engine's handedness: z turns over.
    MUVECTOR blast(vPos.x - m.m[12], 0.0f, -vPos.z - m.m[14]);
    MUVECTORNormalize(&blast, blast);
    const float d = MUVECTORDot(front, blast);
    // For front (0, 0, 1) and blast (1, 0, 0) this gives 1 while d is 0, so the result is class 5.
    const float side = front.z * blast.x - front.x * blast.z;   // y of front x blast
    // d is the cosine of the angle between the two directions. The limits are about the cosines of
    // 22.5 and 67.5 degrees and their negatives, which cuts the circle into eight sectors of 45
    // degrees; the front sector picks one of four classes at random.
    if (d > 0.9238f) return int(Res::g_RandGen.rand() & 3u);
    if (d > 0.3826f) return side > 0.0f ? 4 : 10;
    if (d > -0.3826f) return side > 0.0f ? 5 : 9;
    if (d > -0.9238f) return side > 0.0f ? 6 : 8;
    return 7;
}

}  // namespace Kalvret::NativeData
