// The armed enemy: shots on the body and on the weapon, blasts, the
// knock-back shake, the aim at the camera and the attack-wait marker.
// Sections: [awake and sleep] [shared steps] [move] [blasts] [update]
#include "KVEnemyObjectWithWeapon.h"

#include "CamCtrlMgr.h"
#include "CamMgr.h"
#include "DvMatrixShot.h"
#include "DvCamera.h"
#include "FrameRateMgr.h"
#include "IniFileDecl.h"
#include "KVEnemy_Gun.h"
#include "KalvretEffect.h"
#include "KalvretHud.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "SMStateBlain.h"
#include "SMStateWeaponAction.h"
#include "collision/gun_collision.h"

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {

// The model's aim chain: node 18 turns (parent 3) so node 38 points at the camera.
constexpr int kAimBaseNode = 18;
constexpr int kAimParentNode = 3;
constexpr int kAimNode = 38;
constexpr int kMarkerBone = 31;
constexpr int kMainCameraSlot = 5;
constexpr PxSint32 kBlastSound = 146;
constexpr int kPushNode = 2;

// These two types take the blast path through OnGrenadeDamage. WeaponShotBy, on the other side,
// accepts only GC_ATK_TYPE_GUN.
bool IsBlastType(GC_ATK_TYPE t) { return t == GC_ATK_TYPE_BOW || t == GC_ATK_TYPE_SUICIDE; }

// A missing adapter or state reads as a gunshot, so it can never start the blast path.
GC_ATK_TYPE AttackTypeOf(const ObjectHitInfoAdapter* hit, PxUint32 pid)
{
    const HitState* state = hit ? hit->GetHitState() : nullptr;
    return state ? state->getAttackType(pid) : GC_ATK_TYPE_GUN;
}

}  // namespace

KVEnemyObjectWithWeapon::KVEnemyObjectWithWeapon(const IObjectData* record) : KVEnemyObject(record) {}

KVEnemyObjectWithWeapon::KVEnemyObjectWithWeapon(unsigned int Type, unsigned int ID) : KVEnemyObject(Type, ID) {}

// ---- [awake and sleep] -----------------------------------------------------------

void KVEnemyObjectWithWeapon::OnAwake()
{
    // Every wake restarts the soldier from its record.
    OnInitialize();
    KVEnemyObject::OnAwake();
    KillFlag_ = false;
    IsDamageFineShot_ = Is1PDamage_ = Is2PDamage_ = IsDamageGun_ = false;
    PathPlayer_.ResetRelativeRot();
    if (pGun_) pGun_->OnAwake();
    // While true, a lethal hit or a blast may start a reaction. Fine shots and blasts clear it, as
    // does the hit that exceeds the combo limit, and waking sets it again.
    IsDamageEnable_ = true;
    AdditionalAttackFrame_ = 0;
    AdditionalAttackNum_ = 0;
    // -1 means no fine shot yet. Later values are 0 for a quick shot, 1 for a justice shot and 2
    // for a heroic shot.
    FineShotType_ = -1;
}

void KVEnemyObjectWithWeapon::OnSleep()
{
    // Marker, collision, mesh and attack flag are all released before the base goes to sleep, so a
    // sleeping soldier can neither be hit nor stay counted as attacking.
    SleepAttackMarker();
    if (HitInfo_) HitInfo_->DetachObject();
    if (pActionMesh_) pActionMesh_->SetEnable(false);
    if (IsAttacking()) SetAttackFlag(0);
    BaseObject::OnSleep();
    if (pGun_) pGun_->OnSleep();
}

void KVEnemyObjectWithWeapon::DetachAllCollision()
{
    if (HitInfo_) HitInfo_->DetachObject();
    if (pGun_ && pGun_->GetHitInfo()) pGun_->GetHitInfo()->DetachObject();
}

// ---- [shared steps] --------------------------------------------------------------

void KVEnemyObjectWithWeapon::AddHitScore(PxSint32 pid)
{
    PlMgr_addScore(pid, g_IniFile_Common.ScoreHitEnemy);
    // Paid for hits after the first counted one. Callers must add the score before they raise
    // AdditionalAttackNum_, or the first hit would earn it too.
    if (AdditionalAttackNum_ > 0) PlMgr_addScore(pid, g_IniFile_Common.ScoreAdditionalAttack);
}

void KVEnemyObjectWithWeapon::AddComboBonus(PxSint32 pid)
{
    // The product saturates, so a very long combo stops at the limit instead of wrapping to a
    // negative score. A combo value of 4 at a rate of 100 adds 400.
    PlMgr_addScore(pid, PxMulSat(PlMgr_getFineShotComboWithout1Combo(pid), g_IniFile_Common.ScoreAddComboRate));
}

// The calls here are made only for the hit that takes AdditionalAttackNum_ from 0 to 1, so later
// combo hits do not pay for the same soldier again. The caller decides whether medals go with the
// score.
void KVEnemyObjectWithWeapon::AddBeatBonus(PxSint32 pid, bool medals)
{
    KALVRET_LOG("Beaten Object : ID = %u by P%d", GetID(), int(pid));
    PlMgr_addScore(pid, g_IniFile_Common.ScoreBeatEnemy);
    if (medals && MedalNum_ > 0) PlMgr_addMedals(pid, MedalNum_);
}

void KVEnemyObjectWithWeapon::MakeHitEffect(const char* name, const ObjectHitInfoAdapter* hit, PxSint32 pid)
{
    const HitState* state = hit ? hit->GetHitState() : nullptr;
    if (!state) return;
    KalvretEffect_CreateHit(name, state->getPosition(PxUint32(pid)), state->getNormal(PxUint32(pid)));
}

void KVEnemyObjectWithWeapon::CameraShake(float strength)
{
    if (!g_UseEnemyDamageShake) return;
    PxVector amp(0.0f, strength, 0.0f);
    CamCtrlMgr_SetShake(&amp, g_IniFile_Common.CameraShakeFrame, 0, 2, 0.0f);
}

void KVEnemyObjectWithWeapon::SetLethalDamage(PxSint32 pid)
{
    // Puts this player's damage just past the limit, e.g. 3.01 for a MaxHP_ of 3, which lands on
    // the lethal side of the GetTotalDamage() < MaxHP_ tests.
    if (HitInfo_) HitInfo_->SetDamage(unsigned(pid), MaxHP_ + 0.01f);
}

void KVEnemyObjectWithWeapon::PlayVoice(int voice)
{
    // A negative number means no voice, so unset entries of the voice tables can be passed
    // straight in.
    if (voice < 0) return;
    if (pSoundMgr) VoiceHandle_ = SoundMgr_Play(voice);
}

void KVEnemyObjectWithWeapon::MarkDamagedBy(PxSint32 pid) { (pid == 0 ? Is1PDamage_ : Is2PDamage_) = true; }

// Only raises the request: UpdateKnockBackSink and UpdateAimAndShake do the shaking in the next
// update. The height IK is forced on meanwhile, and its former setting is kept in BackUpIKHeight_
// to be put back afterwards.
void KVEnemyObjectWithWeapon::StartKnockBack()
{
    if (!pActionMesh_) return;
    BackUpIKHeight_ = IKHeightOn_;
    IKHeightOn_ = true;
    isKnockBack_ = 1;
}

void KVEnemyObjectWithWeapon::FlashMeshes(const std::vector<CMesh*>& meshes)
{
    // The parameter holds alpha first, then red, green and blue, so the indices are shifted
    // against the colour's fields.
    const float* c = g_IniFile_Common.FlashColor;
    DvColorReal color;
    color.r = c[1];
    color.g = c[2];
    color.b = c[3];
    color.a = c[0];
    for (CMesh* mesh : meshes)
        if (mesh) mesh->Flash(IniFileDecl::CommonFlashFrames(), &color);
}

// Drops the actions still queued by the interrupted behaviour, then puts the earlier brain state
// at the front of the queue so that it comes next after the damage state.
void KVEnemyObjectWithWeapon::RequeueBrain(const SMStatePtr& before)
{
    while (StmAction_.ReserveStateQueue()) StmAction_.PopStateQueue();
    StmBlain_.InsertStateQueue(0, before);
}

bool KVEnemyObjectWithWeapon::ForceDamageState(SMStateBase* damage)
{
    // The current state must be read before ChangeState replaces it. If the change is refused,
    // both queues stay untouched. The raw pointer goes into an SMStatePtr at once, so callers must
    // not keep or delete it.
    const SMStatePtr before = StmBlain_.GetNowState();
    if (!StmBlain_.ChangeState(SMStatePtr(damage), true)) return false;
    RequeueBrain(before);
    return true;
}

void KVEnemyObjectWithWeapon::StartFineShotReaction(BaseObject* weaponToWait)
{
    int action;
    // A forced action wins over everything. Otherwise a sitting soldier takes entry 2, and a
    // standing one takes entry 0 or 1 by the lowest random bit: a draw of 7 gives entry 1.
    if (ForcedDamageAction_[0] >= 0) {
        action = ForcedDamageAction_[0];
    } else if (IsSitting_) {
        action = JusticeShotAction_[2];
    } else {
        action = JusticeShotAction_[Res::g_RandGen.rand() & 1u];
    }
    const MUVECTOR none(0.0f, 0.0f, 0.0f);
    // With a weapon to wait for, the reaction uses the state that also receives that weapon; null
    // selects the plain damage state.
    if (weaponToWait) {
        ForceDamageState(new SMStateBlain_SampleSoldier_Damage_WeaponWait(&StmBlain_, &StmAction_, this, weaponToWait,
                                                                          none, 0.0f, action, -1, false, true));
    } else {
        ForceDamageState(new SMStateBlain_SampleSoldier_Damage(&StmBlain_, &StmAction_, this, none, 0.0f, action, -1,
                                                               false, true));
    }
}

bool KVEnemyObjectWithWeapon::StartBeatReaction(bool rocketSoldier, BaseObject* rocket)
{
    int action = 0;
    // Part 3 stands in when no hit part is known, as when KillFlag_ brings the soldier here
    // without a hit. HitInfo_ must not be null; OnMoveBodyHit has checked it.
    const int part = HitInfo_->IsHit(2) && HitInfo_->GetLastHitPartsNum() > 0 ? HitInfo_->GetLastHitPartsID(0) : 3;
    GetDamagePatern(part, action);
    // The count already includes the present hit. With ComboAttackEnableNum at 3, hits 1 and 3
    // always react, hit 2 only if DrawsDamageActionChange agrees, and hit 3 also passes true for
    // num == enable.
    const int num = AdditionalAttackNum_;
    const int enable = g_IniFile_Common.ComboAttackEnableNum;
    // The first and the final hit always react; those between by chance.
    if (num != 1 && num != enable && !DrawsDamageActionChange()) return false;
    const MUVECTOR none(0.0f, 0.0f, 0.0f);
    if (rocketSoldier) {
        return ForceDamageState(new SMStateBlain_SampleSoldier_Damage_WeaponWait(&StmBlain_, &StmAction_, this, rocket,
                                                                          none, 0.0f, action, -1, num == enable, false));
    }
    return ForceDamageState(new SMStateBlain_SampleSoldier_Damage(&StmBlain_, &StmAction_, this, none, 0.0f, action,
                                                                  -1, num == enable, false));
}

void KVEnemyObjectWithWeapon::ShootWeaponOut(BaseObject* weapon)
{
    // One index serves both tables, so direction and rotation stay a matching pair. A forced value
    // outside 0 to 2 falls back to a random one: a draw of 8 gives entry 2.
    const int v = ForcedWeaponDamage_ >= 0 && ForcedWeaponDamage_ < 3 ? ForcedWeaponDamage_
                                                                      : int(Res::g_RandGen.rand() % 3u);
    SMStateMachine* stm = weapon->GetActionStateMachine();
    stm->ChangeState(SMStatePtr(new SMStateGunAction_Damage(stm, weapon, this, WeaponDamageDir_[v],
                                                            WeaponDamageRot_[v], WeaponRadius_)),
                     true);
}

bool KVEnemyObjectWithWeapon::CheckGrenadeDamage()
{
    if (!HitInfo_) return false;
    // In the plain soldier's OnMove this is the only refresh of HitInfo_, and OnMoveBodyHit later
    // reads the same result. It must therefore run even when no blast follows.
    HitInfo_->Update();
    // Once damage is disabled a blast is no longer taken as one, and the hit falls through to the
    // ordinary weapon and body handling.
    if (!IsDamageEnable_ || !HitInfo_->IsHit(2)) return false;
    if (!IsBlastType(AttackTypeOf(HitInfo_, 0)) && !IsBlastType(AttackTypeOf(HitInfo_, 1))) return false;
    OnGrenadeDamage();
    return true;
}

// A fine shot on a weapon by h: scores, effect, notice, lethal damage, voice.
void KVEnemyObjectWithWeapon::AwardFineShot(PxSint32 h, const ObjectHitInfoAdapter* weaponHit, bool withHitScore)
{
    const bool heroic = QuickShotFrame_ > 0;
    PlMgr_onHitShot(h, heroic ? HITSHOT_HEROIC_SHOT : HITSHOT_JUSTICE_SHOT);
    // Callers that have not already called AddHitScore and MarkDamagedBy pass true. The count was
    // raised before this call, so > 1 here matches the > 0 test in AddHitScore: a second hit has 1
    // before and 2 after, and both earn the extra score.
    if (withHitScore) {
        PlMgr_addScore(h, g_IniFile_Common.ScoreHitEnemy);
        if (AdditionalAttackNum_ > 1) PlMgr_addScore(h, g_IniFile_Common.ScoreAdditionalAttack);
    }
    PlMgr_addScore(h, heroic ? g_IniFile_Common.ScoreHiroicShot : g_IniFile_Common.ScoreJusticeShot);
    AddComboBonus(h);
    if (AdditionalAttackNum_ == 1) AddBeatBonus(h, !withHitScore);
    // In rage mode a further score takes the place of the hit effect.
    if (PlMgr_isRageMode(h)) {
        PlMgr_addScore(h, g_IniFile_Common.ScoreBeatEnemyRage);
    } else {
        MakeHitEffect(heroic ? "EF_3D_HT_HEROIC" : "EF_3D_HT_JUSTICE", weaponHit, h);
    }
    KalvretFineShot(h, heroic ? 2 : 1);
    SetLethalDamage(h);
    if (withHitScore) MarkDamagedBy(h);
    PlayVoice(DamageVoice_[heroic ? 3 : 2]);
    FineShotType_ = heroic ? 2 : 1;
}

// ---- [move] ------------------------------------------------------------------------

void KVEnemyObjectWithWeapon::OnMove()
{
    if (CheckGrenadeDamage()) {
        BaseObject::OnMove();
        return;
    }
    // The weapon is checked before the body. A fine shot on the gun sets lethal damage and clears
    // IsDamageEnable_, so a body hit in the same frame still scores but cannot start a second
    // reaction over the first.
    OnMoveWeaponShot();
    OnMoveBodyHit(false, nullptr);
    BaseObject::OnMove();
}

PxSint32 KVEnemyObjectWithWeapon::WeaponShotBy(const ObjectHitInfoAdapter* weaponHit)
{
    if (!weaponHit) return -1;
    // Player 0 is tried first, so when both shoot the weapon in one frame the shot is credited to
    // player 0 alone. -1 means no gunshot.
    for (PxSint32 p = 0; p < 2; ++p)
        if (weaponHit->IsHit(PxUint32(p)) && AttackTypeOf(weaponHit, PxUint32(p)) == GC_ATK_TYPE_GUN) return p;
    return -1;
}

void KVEnemyObjectWithWeapon::OnMoveWeaponShot()
{
    ObjectHitInfoAdapter* gunHit = pGun_ ? pGun_->GetHitInfo() : nullptr;
    if (!gunHit) return;
    gunHit->Update();
    const PxSint32 h = WeaponShotBy(gunHit);
    if (h < 0) return;

    AddHitScore(h);
    if (!PlMgr_isRageMode(h)) MakeHitEffect("EF_3D_HT_ENEMY", gunHit, h);
    MarkDamagedBy(h);
    // With ComboAttackEnableNum at 5 the bound is 4: counts 0 to 3 still allow a fine shot, 4 and
    // above do not.
    if (AdditionalAttackNum_ >= PxSubSat(g_IniFile_Common.ComboAttackEnableNum, 1) || IsDamageGun_) {
        // Shot once already, or too late in the combo: only the hit counts.
        PlMgr_onHitShot(h, HITSHOT_NORMAL);
        SetLethalDamage(h);
        return;
    }
    // Raised after AddHitScore and before AwardFineShot, because the first tests for earlier hits
    // and the second for this one being the first.
    ++AdditionalAttackNum_;
    AwardFineShot(h, gunHit, false);
    IsDamageFineShot_ = IsDamageGun_ = true;
    CameraShake(g_IniFile_Common.CameraShakeFineShot);
    ShootWeaponOut(pGun_);
    if (IsDamageEnable_) {
        // Cleared before the reaction starts, which ends the combo: body hits that follow add
        // their hit score but find damage disabled.
        IsDamageEnable_ = false;
        StartFineShotReaction(nullptr);
    }
    SetLethalDamage(h);
}

KVEnemyObjectWithWeapon::BodyHit KVEnemyObjectWithWeapon::OnMoveBodyHit(bool rocketSoldier, BaseObject* rocket,
                                                                         bool survivedReaction)
{
    // KillFlag_ lets the lethal path run without any shot. Then no player hit, first stays -1, and
    // the scores and notices below are skipped.
    if (!HitInfo_ || !(HitInfo_->IsHit(2) || KillFlag_)) return BodyHit::None;
    // Hit score, effect and damage mark go to each player who hit. Everything paid once goes to
    // first, which is player 0 when both hit.
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        if (!HitInfo_->IsHit(unsigned(pid))) continue;
        AddHitScore(pid);
        if (!PlMgr_isRageMode(pid)) MakeHitEffect("EF_3D_HT_ENEMY", HitInfo_, pid);
        MarkDamagedBy(pid);
    }
    const PxSint32 first = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;

    if (HitInfo_->GetTotalDamage() < MaxHP_) {
        CameraShake(g_IniFile_Common.CameraShakeNormal);
        // Without survivedReaction the wounded soldier still shakes the camera and may flash, but
        // gets no knock-back and no normal-shot notice.
        if (survivedReaction) {
            StartKnockBack();
            if (first >= 0) PlMgr_onHitShot(first, HITSHOT_NORMAL);
        }
        if (!rocketSoldier) FlashMeshes(MeshList_);   // the rocket soldier flashes its own set
        return BodyHit::Wounded;
    }
    if (!IsDamageEnable_) return BodyHit::None;

    // Only the first lethal hit pays the beat bonus and plays a voice. It is a quick shot if
    // QuickShotFrame_ has not run out and no fine shot was made before; later hits just extend the
    // combo.
    if (AdditionalAttackNum_ == 0) {
        if (QuickShotFrame_ > 0 && FineShotType_ == -1) {
            if (first >= 0) {
                PlMgr_onHitShot(first, HITSHOT_QUICK_SHOT);
                PlMgr_addScore(first, g_IniFile_Common.ScoreQuickShot);
                AddComboBonus(first);
                AddBeatBonus(first, !rocketSoldier);
                KalvretFineShot(first, 0);
                MakeHitEffect("EF_3D_HT_QUICK", HitInfo_, first);
            }
            PlayVoice(DamageVoice_[1]);
            FineShotType_ = 0;
            IsDamageFineShot_ = true;
        } else {
            if (first >= 0) {
                AddBeatBonus(first, !rocketSoldier);
                PlMgr_onHitShot(first, HITSHOT_NORMAL);
            }
            PlayVoice(DamageVoice_[0]);
        }
    }
    CameraShake(g_IniFile_Common.CameraShakeNormal);
    ++AdditionalAttackNum_;
    // With a limit of 3, hits 1 to 3 may react, and the 4th only switches damage off.
    // BodyHit::None is returned although the hit was counted, so it does not mean that nothing was
    // hit.
    if (AdditionalAttackNum_ > g_IniFile_Common.ComboAttackEnableNum) {
        IsDamageEnable_ = false;
        return BodyHit::None;
    }
    return StartBeatReaction(rocketSoldier, rocket) ? BodyHit::Reacting : BodyHit::None;
}

// ---- [blasts] ----------------------------------------------------------------------

void KVEnemyObjectWithWeapon::OnGrenadeDamage()
{
    if (!IsDamageEnable_) return;
    // Clearing this first makes the blast count once: CheckGrenadeDamage refuses further blasts
    // until the next wake. Setting IsDamageGun_ likewise rules out a fine shot on the weapon
    // afterwards.
    IsDamageEnable_ = false;
    IsDamageFineShot_ = IsDamageGun_ = true;
    ++AdditionalAttackNum_;

    const HitState* state = HitInfo_ ? HitInfo_->GetHitState() : nullptr;
    // If either player's slot holds the suicide type, the whole blast is treated as one, even when
    // the other slot holds a bow hit.
    const bool suicide =
        AttackTypeOf(HitInfo_, 0) == GC_ATK_TYPE_SUICIDE || AttackTypeOf(HitInfo_, 1) == GC_ATK_TYPE_SUICIDE;
    PxVector origin(0.0f, 0.0f, 0.0f);
    if (suicide) {
        if (state) origin = state->getAttackOrigin(HitInfo_->IsHit(0) ? 0u : 1u);
        // Nobody's shot: both players share the explosion's score.
        for (PxSint32 pid = 0; pid < 2; ++pid) PlMgr_addScore(pid, g_IniFile_Common.ScoreExplosionHitEnemy);
        SetLethalDamage(0);
        SetLethalDamage(1);
    } else {
        const PxSint32 h = HitInfo_->IsHit(0) ? 0 : HitInfo_->IsHit(1) ? 1 : -1;
        if (h >= 0) {
            // The count was raised above, so 1 means the blast itself beat the soldier. After
            // earlier lethal hits only the blast score below is added.
            if (AdditionalAttackNum_ == 1) AddBeatBonus(h, true);
            PlMgr_addScore(h, g_IniFile_Common.ScoreBeatEnemyRage);
            if (state) origin = state->getAttackOrigin(PxUint32(h));
            PlMgr_onHitShot(h, HITSHOT_NORMAL);
            SetLethalDamage(h);
        }
        if (pSoundMgr) SoundMgr_Play(kBlastSound);
    }

    const int dir = GetGrenadeDamageDir(this, origin);
    const int action = GrenadeDamageAction_[dir];

    MUVECTOR push(0.0f, 0.0f, 0.0f);
    if (!ForcedGrenadeDamageAction_) {
        // Away from the blast, from node 2 (the object's place on a model without it).
        MUVECTOR body = MoveToLocater_.vPos_;
        CMesh* mesh = pActionMesh_ ? pActionMesh_->GetCMesh() : nullptr;
        const DvQnMatrixShot* shot = mesh ? mesh->GetMatrixShot() : nullptr;
        // A node count above 2 is what makes node 2 exist, since nodes count from 0.
        if (shot && shot->m_nNode > kPushNode) {
            MUMATRIX bone;
            GetBoneMatrix(this, &bone, MUVECTOR(0.0f, 0.0f, 0.0f), kPushNode);
            body = MUVECTOR(bone.m[12], bone.m[13], bone.m[14]);
        }
        push = MUVECTOR(body.x - origin.x, 0.0f, body.z + origin.z);
        MUVECTORNormalize(&push, push);
    }
    // Picks a voice from entries 1 to 3, never entry 0: a draw of 5 gives 5 % 3 + 1 = 3.
    const int k = int(Res::g_RandGen.rand() % 3u) + 1;
    if (DamageVoice_[k] >= 0) PlayVoice(DamageVoice_[k]);

    ForceDamageState(new SMStateBlain_SampleSoldier_GrenadeDamage(
        &StmBlain_, &StmAction_, this, push, 0.9f, g_IniFile_Common.EnemyGrenadeGUntilTop,
        g_IniFile_Common.EnemyGrenadeGAfterTop, action, -1, !ForcedGrenadeDamageAction_, !suicide));
}

// ---- [update] ----------------------------------------------------------------------

void KVEnemyObjectWithWeapon::UpdateKnockBackSink()
{
    // Runs before BaseObject::OnUpdate so that the lowered position is already in place for that
    // update. With a draw of 57, a range of 10, Bias1 0.1 and Bias2 0.5, the soldier drops by 7 *
    // 0.1 + 0.5 = 1.2.
    if (!isKnockBack_) return;
    const PxUint32 r = Res::g_RandGen.rand();
    // A range of 0 in the parameter file leaves the bias alone.
    MoveToLocater_.vPos_.y -=
        float(PxModOrZero(r, PxUint32(g_IniFile_Common.HitShakeY_Rand))) * g_IniFile_Common.HitShakeY_Bias1 +
        g_IniFile_Common.HitShakeY_Bias2;
}

void KVEnemyObjectWithWeapon::UpdateAim()
{
    // The rate moves by a fixed step per update and is held between 0 and 1, so the aim blends in
    // and out instead of snapping. With an on-speed of 0.25 it is full after four updates.
    if (IKAimOn_) {
        IKAimRate_ += IKAimOnSpeed_;
        if (IKAimRate_ > 1.0f) IKAimRate_ = 1.0f;
    } else {
        IKAimRate_ -= IKAimOffSpeed_;
        if (IKAimRate_ < 0.0f) IKAimRate_ = 0.0f;
    }
    // At rate 0 the node keeps the pose its motion gave it. The aim also continues while the rate
    // is still falling after IKAimOn_ went off.
    if (IKAimRate_ > 0.0f) {
        if (DvCamera* camera = CamMgr_GetCameraPtr(kMainCameraSlot)) {
            const PxVector* eye = camera->GetPosition();
            SetNodeAim(kAimBaseNode, kAimParentNode, kAimNode, ZtVectorQNGL(1.0f, 0.0f, 0.0f),
                       ZtVectorQNGL(eye->x, eye->y, eye->z), IKAimRate_);
        }
    }
}

void KVEnemyObjectWithWeapon::UpdateAimAndShake()
{
    UpdateAim();
    if (!isKnockBack_) return;
    // Drawn in the order z, y, x.
    const auto draw = [](PxSint32 range, PxSint32 base) {
        // For example a draw of 27 with range 10 and base -5 gives 7 - 5 = 2, and the results run
        // from -5 to 4. A range of 0 leaves just the base.
        return PxAddSat(PxSint32(PxModOrZero(Res::g_RandGen.rand(), PxUint32(range))), base);
    };
    // Three separate statements fix the order of the draws. Written as arguments of one call, C++
    // would leave their order open and the same random sequence could give other angles.
    const PxSint32 rz = draw(g_IniFile_Common.HitShakeRotZ_Rand, g_IniFile_Common.HitShakeRotZ_Base);
    const PxSint32 ry = draw(g_IniFile_Common.HitShakeRotY_Rand, g_IniFile_Common.HitShakeRotY_Base);
    const PxSint32 rx = draw(g_IniFile_Common.HitShakeRotX_Rand, g_IniFile_Common.HitShakeRotX_Base);
    CMesh* mesh = pActionMesh_ ? pActionMesh_->GetCMesh() : nullptr;
    if (mesh) {
        PxMatrix rot = PX_UNIT_MATRIX, node = PX_UNIT_MATRIX;
        PxMatrixRotateZXY(rot, PxAngle(rx), PxAngle(ry), PxAngle(rz));
        // Reads the node after UpdateAim has turned it, so the shake is added to the aimed pose.
        // Shaking first would let the aim work on a node already disturbed.
        mesh->GetNodeMatrix(&node, kAimBaseNode);
        PxMatrixMul(node, rot);
        mesh->SetNodeMatrix(&node, kAimBaseNode, kAimParentNode);
    }
    // While frames are skipped to catch up, the shake repeats next update.
    if (FrameRateMgr_GetSkipFrames() == 0) {
        // Ends the knock-back and gives the height IK back the setting saved by StartKnockBack.
        // This also happens without a mesh, so the request cannot stay raised for lack of one.
        IKHeightOn_ = BackUpIKHeight_;
        isKnockBack_ = 0;
    }
}

void KVEnemyObjectWithWeapon::UpdateAttackMarker(int bone)
{
    // The marker is only for a soldier still below lethal damage with no marker on. With
    // AttackWaitMarkerOn_ at 60, a wait count of 61 is too early and 60 requests the slot.
    if (!HitInfo_ || HitInfo_->GetTotalDamage() >= MaxHP_ || IsAttackWaitMarkerOn_) return;
    if (AttackWaitCurrentCount_ > AttackWaitMarkerOn_) return;
    if (Res::g_pZelSlotMgr && pActionMesh_ && pActionMesh_->GetCMesh())
        Res::g_pZelSlotMgr->SetNewSlot(this, pActionMesh_->GetCMesh(), bone, AttackWaitCurrentCount_);
}

void KVEnemyObjectWithWeapon::OnUpdate()
{
    UpdateKnockBackSink();
    BaseObject::OnUpdate();
    UpdateAimAndShake();
    // Foot IK comes after the aim and the shake, which change the node matrices. The gun is then
    // driven from here, once the holder's pose for this update is complete.
    if (pIK_ && pActionMesh_ && pActionMesh_->GetCMesh()) pActionMesh_->GetCMesh()->UpdateIK();
    if (pGun_) {
        pGun_->OnMove();
        pGun_->OnUpdate();
    }
    if (pActionMesh_) pActionMesh_->UpdateEffectAndSound();
    UpdateAttackMarker(kMarkerBone);
}

}  // namespace Kalvret::NativeData
