// Blow-back action states.
// Sections: [entry] [per frame] [variants] [no move and after]
#include "SMStateBlowBack.h"

#include "CamCtrlMgr.h"
#include "IniFileDecl.h"
#include "KVEnemyObjectParent.h"
#include "KVEnemy_Gun.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerMgr.h"
#include "Mesh.h"
#include "ObjectExplosion.h"
#include "ObjectTypeID.h"
#include "PxMatrix.h"
#include "PxNumber.h"

namespace Kalvret::NativeData {

using IniFileDecl::g_IniFile_Common;

namespace {

constexpr int kMaxBlowBackFrame = 300;

CMesh* MeshOf(BaseObject* obj)
{
    KalvretActionMesh* am = obj ? obj->GetActionMesh() : nullptr;
    return am ? am->GetCMesh() : nullptr;
}

void SaveRotIntrp(BaseObject* obj, bool* on, PxUint32* frame)
{
    *on = obj->Locater_.GetRotIntrpEnable();
    *frame = obj->Locater_.GetRotIntrpFrame();
    obj->SetLocaterRotIntrpEnable(false);
    obj->SetLocaterRotIntrpFrame(5);
}

void RestoreRotIntrp(BaseObject* obj, bool on, PxUint32 frame)
{
    obj->SetLocaterRotIntrpEnable(on);
    obj->SetLocaterRotIntrpFrame(frame);
}

// The mesh's motion at speed 1, the attack marker gone, the path's turn reset.
void EnterStart(BaseObject* obj)
{
    if (obj->GetActionMesh()) obj->GetActionMesh()->SetMotionSpeed(1.0f);
    obj->SleepAttackMarker();
    obj->PathPlayer_.ResetRelativeRot();
}

void PlayFromStart(BaseObject* obj, int action)
{
    if (obj->GetActionMesh()) obj->GetActionMesh()->PlayAction(action, 0);
}

// A fade of EnemyVanishingFrame frames starting at most EnemyVanishFrame
// after the window closes, earlier when the action is shorter.
void NormalFadeTiming(BaseObject* obj, float* vanishStart)
{
    const float window = float(g_IniFile_Common.ComboAttackEnableFrame);
    CMesh* mesh = MeshOf(obj);
    float fade = (mesh ? mesh->GetMotionMax() : 0.0f) - window;
    if (fade > float(g_IniFile_Common.EnemyVanishFrame)) fade = float(g_IniFile_Common.EnemyVanishFrame);
    *vanishStart = window + fade - float(g_IniFile_Common.EnemyVanishingFrame);
}

// The combo frame counter runs as a 32-bit counter: a window length at the top
// of the int range (parameter file) goes on from the bottom, never fading.
void CountComboFrame(BaseObject& obj) { obj.AdditionalAttackFrame_ = PxAddWrap(obj.AdditionalAttackFrame_, 1); }

void SetMeshAlpha(BaseObject* obj, float alpha)
{
    for (CMesh* mesh : obj->MeshList_)
        if (mesh) mesh->SetAlpha(alpha);
}

}  // namespace

bool IsWeaponFlying(BaseObject* weapon)
{
    return weapon && weapon->GetActionStateMachine()->GetNowStateID() == STID_ACT_FRONT_MOVE;
}

// ---- [entry] -------------------------------------------------------------------

SMStateAction_BlowBack::SMStateAction_BlowBack(SMStateMachine* stm, BaseObject* obj, int ActionNo,
                                               const MUVECTOR& SpeedVec, float Brake, bool IsFinalBlowBack,
                                               bool IsFineShotBlowBack)
    : SMStateBase(STID_ACT_BLOWBACK, stm), pObj_(obj), ActionNo_(ActionNo), SpeedVec_(SpeedVec), Brake_(Brake),
      IsFinalBlowBack_(IsFinalBlowBack), IsFineShotBlowBack_(IsFineShotBlowBack)
{
}

void SMStateAction_BlowBack::EnterCommon(Move move, bool fromStart, bool shake)
{
    BaseObject& obj = *pObj_;
    EnterStart(&obj);
    SaveRotIntrp(&obj, &Old_IsRotIntrpEnable_, &Old_RotIntrpFrame_);

    // The object goes to where its body is: node 1 in the world, z turned over.
    if (CMesh* mesh = MeshOf(&obj)) {
        PxMatrix node, world;
        PxMatrixInit(node);
        mesh->GetNodeMatrix(&node, 1);
        PxMatrixMul(world, *mesh->GetWorldMatrix(), node);
        obj.MoveToLocater_.vPos_ = MUVECTOR(world.m[12], world.m[13], -world.m[14]);
    }

    if (IsRiderType(obj.GetType())) {
        if (KVEnemyObjectChildWithWeapon* rider = GetChildObject(&obj)) {
            const MUMATRIX& zero = rider->CurrentZeroPoint_;
            obj.MoveToLocater_.vPos_ = MUVECTOR(zero.m[12], zero.m[13], zero.m[14]);
            // A blast always re-measures the dead offset and detaches; a shot
            // only on the first death, and only when the rider asks for it.
            if (move == Move::Blast || rider->FirstDead_) {
                MUVECTOR offset(0.0f, 0.0f, 0.0f);
                if (KVEnemyObjectParent* parent = rider->GetParentObject()) {
                    MUMATRIX bone;
                    GetBoneMatrix(parent, &bone, MUVECTOR(0.0f, 0.0f, 0.0f), rider->GetAttachedBone());
                    offset = obj.MoveToLocater_.vPos_ - MUVECTOR(bone.m[12], bone.m[13], bone.m[14]);
                }
                rider->DeadPosFromZeroPoint_ = offset;
                if (move == Move::Body) rider->FirstDead_ = false;
            }
            if (move == Move::Blast) {
                ReserveDetachChildObject(rider);
                rider->IsMatrixInited_ = false;
            } else if (rider->DetachIfDead_) {
                ReserveDetachChildObject(rider);
            }
        }
    }
    if (shake && g_UseEnemyDamageShake) {
        PxVector amp(0.0f, g_IniFile_Common.CameraShakeRageShot, 0.0f);
        CamCtrlMgr_SetShake(&amp, g_IniFile_Common.CameraShakeFrame, 0, 2, 0.0f);
    }

    // Facing: yaw only.
    MUVECTOR dir = RotateVec3_FromQuaternion(obj.Locater_.qRot_, MUVECTOR(0.0f, 0.0f, 1.0f));
    dir.y = 0.0f;
    MUVECTORNormalize(&dir, dir);
    MUQUATERRotationNormalize(&obj.MoveToLocater_.qRot_, VecToVec_Quaternion(MUVECTOR(0.0f, 0.0f, 1.0f), dir));

    if (CMesh* mesh = MeshOf(&obj)) mesh->SetIKEnable(0);
    obj.IKHeightOn_ = false;
    obj.IKAimOn_ = false;
    obj.IKAimOffSpeed_ = 1.0f;

    if (fromStart || obj.AdditionalAttackNum_ < 2) {
        PlayFromStart(&obj, ActionNo_);
    } else if (obj.GetActionMesh()) {
        // A further hit of a combo starts the action part-way.
        obj.GetActionMesh()->PlayAction(ActionNo_, g_IniFile_Common.ComboDamageInterpFrame,
                                        g_IniFile_Common.ComboDamageStartFrame);
    }
}

void SMStateAction_BlowBack::SetFadeTiming(bool allowFineOrFinal)
{
    const float window = float(g_IniFile_Common.ComboAttackEnableFrame);
    const float vanishing = float(g_IniFile_Common.EnemyVanishingFrame);
    if (allowFineOrFinal && (IsFineShotBlowBack_ || IsFinalBlowBack_)) {
        const float vanish = float(IsFineShotBlowBack_ ? g_IniFile_Common.FineShotVanishFrame
                                                       : g_IniFile_Common.FinalBlowBackVanishFrame);
        pObj_->AdditionalAttackFrame_ = g_IniFile_Common.ComboAttackEnableFrame;
        VanishStartFrame_ = vanish - vanishing + window;
    } else {
        NormalFadeTiming(pObj_, &VanishStartFrame_);
    }
    MaxFrame_ = vanishing;
    CurrentVanishFrame_ = vanishing;
}

void SMStateAction_BlowBack::OnEnter()
{
    EnterCommon(Move::Body, false, false);
    SetFadeTiming(true);
}

void SMStateAction_BlowBack::OnExit() { RestoreRotIntrp(pObj_, Old_IsRotIntrpEnable_, Old_RotIntrpFrame_); }

// ---- [per frame] -----------------------------------------------------------------

void SMStateAction_BlowBack::CloseComboWindow(bool cancelCombos)
{
    pObj_->DetachAllCollision();
    if (!cancelCombos || pObj_->IsDamageFineShot_) return;
    if (pObj_->Is1PDamage_) PlMgr_cancelFineShotCombo(0);
    if (pObj_->Is2PDamage_) PlMgr_cancelFineShotCombo(1);
}

bool SMStateAction_BlowBack::FadeStep(Fade fade)
{
    const float alpha = MaxFrame_ > 0.0f ? CurrentVanishFrame_ / MaxFrame_ : 0.0f;
    if (fade == Fade::EndAtLow && alpha <= 0.01f) {
        pStm_->ChangeNextStateQueue();
        return true;
    }
    if ((fade == Fade::WhileNonNegative && alpha < 0.0f) || (fade == Fade::WhileAboveLow && alpha <= 0.01f))
        return false;
    SetMeshAlpha(pObj_, alpha);
    CurrentVanishFrame_ -= 1.0f;
    return false;
}

void SMStateAction_BlowBack::ClampToFloor(bool brake)
{
    BaseObject& obj = *pObj_;
    if (obj.CurrentHeight_ >= obj.MoveToLocater_.vPos_.y) {
        obj.MoveToLocater_.vPos_.y = obj.CurrentHeight_;
        if (brake) {
            SpeedVec_.x *= Brake_;
            SpeedVec_.z *= Brake_;
        }
    }
}

bool SMStateAction_BlowBack::CountAndCheckEnd()
{
    ++FrameCount_;
    KalvretActionMesh* am = pObj_->GetActionMesh();
    return (am && am->IsActionEnd()) || FrameCount_ > kMaxBlowBackFrame;
}

void SMStateAction_BlowBack::OnUpdate()
{
    BaseObject& obj = *pObj_;
    SpeedVec_.y -= g_IniFile_Common.EnemyDefaultG;
    obj.MoveToLocater_.vPos_.y += SpeedVec_.y;
    if (obj.AdditionalAttackFrame_ == g_IniFile_Common.ComboAttackEnableFrame) {
        CloseComboWindow(true);
    } else if (float(obj.AdditionalAttackFrame_) > VanishStartFrame_ && obj.DeadWithAlpha_) {
        if (FadeStep(Fade::EndAtLow)) return;
    }
    CountComboFrame(obj);
    ClampToFloor(false);
    if (CountAndCheckEnd()) pStm_->ChangeNextStateQueue();
}

// ---- [variants] ------------------------------------------------------------------

SMStateAction_BlowBack_WeaponWait::SMStateAction_BlowBack_WeaponWait(SMStateMachine* stm, BaseObject* obj,
                                                                     BaseObject* weapon, int ActionNo,
                                                                     const MUVECTOR& SpeedVec, float Brake,
                                                                     bool IsFinalBlowBack, bool IsFineShotBlowBack)
    : SMStateAction_BlowBack(stm, obj, ActionNo, SpeedVec, Brake, IsFinalBlowBack, IsFineShotBlowBack),
      pWeaponObj_(weapon)
{
}

void SMStateAction_BlowBack_WeaponWait::OnUpdate()
{
    BaseObject& obj = *pObj_;
    SpeedVec_.y -= g_IniFile_Common.EnemyDefaultG;
    obj.MoveToLocater_.vPos_.y += SpeedVec_.y;
    if (obj.AdditionalAttackFrame_ == g_IniFile_Common.ComboAttackEnableFrame) {
        CloseComboWindow(true);
    } else if (float(obj.AdditionalAttackFrame_) > VanishStartFrame_ && obj.DeadWithAlpha_) {
        FadeStep(Fade::WhileNonNegative);   // ends fully transparent and stays so
    }
    CountComboFrame(obj);
    ClampToFloor(false);
    if (!CountAndCheckEnd()) return;
    // A weapon still in flight keeps the body waiting.
    const CMesh* weaponMesh = MeshOf(pWeaponObj_);
    if (IsWeaponFlying(pWeaponObj_) && weaponMesh && weaponMesh->GetEnable()) return;
    pStm_->ChangeNextStateQueue();
}

SMStateAction_BlowBack_LongAlpha::SMStateAction_BlowBack_LongAlpha(SMStateMachine* stm, BaseObject* obj,
                                                                   int ActionNo, const MUVECTOR& SpeedVec,
                                                                   float Brake, bool IsFinalBlowBack)
    : SMStateAction_BlowBack(stm, obj, ActionNo, SpeedVec, Brake, IsFinalBlowBack, false)
{
}

void SMStateAction_BlowBack_LongAlpha::OnEnter()
{
    EnterCommon(Move::Body, true, false);
    // A window that is no number (or overflows) has no length: the first
    // fade step then ends the action.
    MaxFrame_ = PxFiniteOr(IniFileDecl::g_IniFile_SovietSoldier11.BossAlphaEndTime -
                               IniFileDecl::g_IniFile_SovietSoldier11.BossAlphaStartTime,
                           0.0f);
    CurrentVanishFrame_ = MaxFrame_;
}

void SMStateAction_BlowBack_LongAlpha::OnUpdate()
{
    BaseObject& obj = *pObj_;
    SpeedVec_.y -= g_IniFile_Common.EnemyDefaultG;
    obj.MoveToLocater_.vPos_.y += SpeedVec_.y;
    if (obj.AdditionalAttackFrame_ == g_IniFile_Common.ComboAttackEnableFrame) {
        CloseComboWindow(false);
    } else if (obj.AdditionalAttackFrame_ > PxSatCast<int>(IniFileDecl::g_IniFile_SovietSoldier11.BossAlphaStartTime) &&
               obj.DeadWithAlpha_) {
        if (FadeStep(Fade::EndAtLow)) return;
    }
    CountComboFrame(obj);
    ClampToFloor(false);
    if (CountAndCheckEnd()) pStm_->ChangeNextStateQueue();
}

SMStateAction_BlowBackGrenade::SMStateAction_BlowBackGrenade(SMStateMachine* stm, BaseObject* obj, int ActionNo,
                                                             const MUVECTOR& SpeedVec, float Brake, float GUntilTop,
                                                             float GAfterTop, bool FallDown, bool NeedShake)
    : SMStateAction_BlowBack(stm, obj, ActionNo, SpeedVec, Brake, false, false), BlowBackGUntilTop_(GUntilTop),
      BlowBackGAfterTop_(GAfterTop), FallDown_(FallDown), NeedShake_(NeedShake)
{
}

void SMStateAction_BlowBackGrenade::OnEnter()
{
    EnterCommon(Move::Blast, false, NeedShake_);
    pObj_->DetachAllCollision();
    SetFadeTiming(false);
    // A fade already under way continues from where it is.
    const CMesh* mesh = MeshOf(pObj_);
    if (mesh && mesh->GetAlpha() <= 0.9f) CurrentVanishFrame_ = MaxFrame_ * mesh->GetAlpha();
}

void SMStateAction_BlowBackGrenade::MoveStep()
{
    if (FallDown_)
        SpeedVec_.y -= FrameCount_ < g_IniFile_Common.EnemyGrenadeGChangeFrame ? BlowBackGUntilTop_ : BlowBackGAfterTop_;
    pObj_->MoveToLocater_.vPos_ += SpeedVec_;
}

void SMStateAction_BlowBackGrenade::OnUpdate()
{
    BaseObject& obj = *pObj_;
    MoveStep();
    if (float(obj.AdditionalAttackFrame_) > VanishStartFrame_ && obj.DeadWithAlpha_) {
        if (FadeStep(Fade::EndAtLow)) return;
    }
    CountComboFrame(obj);
    ClampToFloor(true);
    if (CountAndCheckEnd()) pStm_->ChangeNextStateQueue();
}

SMStateAction_BlowBackGrenadeWait::SMStateAction_BlowBackGrenadeWait(SMStateMachine* stm, BaseObject* obj,
                                                                     int ActionNo, const MUVECTOR& SpeedVec,
                                                                     float Brake, float GUntilTop, float GAfterTop,
                                                                     bool FallDown, BaseObject* Gun1,
                                                                     BaseObject* Gun2, bool NeedShake)
    : SMStateAction_BlowBackGrenade(stm, obj, ActionNo, SpeedVec, Brake, GUntilTop, GAfterTop, FallDown, NeedShake),
      pGun1_(Gun1), pGun2_(Gun2)
{
}

void SMStateAction_BlowBackGrenadeWait::OnUpdate()
{
    BaseObject& obj = *pObj_;
    MoveStep();
    if (float(obj.AdditionalAttackFrame_) > VanishStartFrame_ && obj.DeadWithAlpha_) FadeStep(Fade::WhileAboveLow);
    CountComboFrame(obj);
    ClampToFloor(true);
    if (!CountAndCheckEnd()) return;
    if (IsWeaponFlying(pGun1_) || IsWeaponFlying(pGun2_)) return;
    pStm_->ChangeNextStateQueue();
}

// ---- [no move and after] ---------------------------------------------------------

SMStateAction_BlowBack_NoMove::SMStateAction_BlowBack_NoMove(SMStateMachine* stm, KVEnemyObject* obj, int ActionNo)
    : SMStateBase(STID_ACT_BLOWBACK, stm), pObj_(obj), ActionNo_(ActionNo)
{
}

void SMStateAction_BlowBack_NoMove::OnEnter()
{
    BaseObject& obj = *pObj_;
    EnterStart(&obj);
    SaveRotIntrp(&obj, &Old_IsRotIntrpEnable_, &Old_RotIntrpFrame_);
    if (CMesh* mesh = MeshOf(&obj)) mesh->SetIKEnable(0);
    obj.IKHeightOn_ = false;
    obj.IKAimOn_ = false;
    obj.IKAimOffSpeed_ = 1.0f;
    PlayFromStart(&obj, ActionNo_);
    pObj_->IsDamageEnable_ = false;
    NormalFadeTiming(&obj, &VanishStartFrame_);
    MaxFrame_ = float(g_IniFile_Common.EnemyVanishingFrame);
    CurrentVanishFrame_ = MaxFrame_;
}

void SMStateAction_BlowBack_NoMove::OnUpdate()
{
    BaseObject& obj = *pObj_;
    if (obj.AdditionalAttackFrame_ == g_IniFile_Common.ComboAttackEnableFrame) {
        obj.DetachAllCollision();
        if (!obj.IsDamageFineShot_) {
            if (obj.Is1PDamage_) PlMgr_cancelFineShotCombo(0);
            if (obj.Is2PDamage_) PlMgr_cancelFineShotCombo(1);
        }
    } else if (float(obj.AdditionalAttackFrame_) > VanishStartFrame_ && obj.DeadWithAlpha_) {
        const float alpha = MaxFrame_ > 0.0f ? CurrentVanishFrame_ / MaxFrame_ : 0.0f;
        if (alpha <= 0.01f) {
            pStm_->ChangeNextStateQueue();
            return;
        }
        SetMeshAlpha(&obj, alpha);
        CurrentVanishFrame_ -= 1.0f;
    }
    CountComboFrame(obj);
    if (obj.CurrentHeight_ >= obj.MoveToLocater_.vPos_.y) obj.MoveToLocater_.vPos_.y = obj.CurrentHeight_;
    ++FrameCount_;
    KalvretActionMesh* am = obj.GetActionMesh();
    if ((am && am->IsActionEnd()) || FrameCount_ > kMaxBlowBackFrame) pStm_->ChangeNextStateQueue();
}

void SMStateAction_BlowBack_NoMove::OnExit() { RestoreRotIntrp(pObj_, Old_IsRotIntrpEnable_, Old_RotIntrpFrame_); }

void SMStateAction_BlowBackAfter::OnEnter() { PlayFromStart(pObj_, ActionNo_); }

void SMStateAction_BlowBackAfter::OnUpdate()
{
    KalvretActionMesh* am = pObj_->GetActionMesh();
    if (!am || am->IsActionEnd()) pStm_->ChangeNextStateQueue();
}

}  // namespace Kalvret::NativeData
