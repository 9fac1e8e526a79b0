// The soldier kind family's frames: construction, initialisation, the
// weapon blow-back draw, the attack frame and the damage-pattern frame.
// Sections: [construction] [initialisation] [attack] [damage pattern] [registration]
#include "KVEnemy_SoldierKind.h"

#include "IKControler.h"
#include "KVEnemy_Gun.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "Mesh.h"
#include "Object/ActionData.h"
#include "ObjectManager.h"
#include "ObjectResourceFactory.h"
#include "PxNumber.h"
#include "SMStateAttack.h"
#include "SMStateBlain.h"

#include <map>
#include <numbers>
#include <string>

namespace Kalvret::NativeData {

namespace Res = Resource;
using IniFileDecl::g_IniFile_Common;

namespace {
constexpr PxUint32 kObjectVarNum = 256;
constexpr int kEnemyCategory = 1;
constexpr int kBlobShadow = 2;
constexpr float kPathSpeed = 0.25f;
}  // namespace

// ---- [construction] ----------------------------------------------------------------

void SoldierKindConstruct(KVEnemyObjectWithWeapon* pObj, const SoldierKindRow& row, const SoldierRecordView& rec)
{
    // Only reports. Construction goes on with the record's values whether or not the file was
    // found.
    SoldierKindReportMissingRecord(row.record);
    // A constructor that throws does not get its own destructor run, so the catch block releases
    // what was built so far. SoldierKindDestroy takes any part of it, provided the mesh, hit view
    // and IK pointers were null before this point.
    try {
        pObj->ObjectBriVMVarMgr_.AllocVariable(kObjectVarNum);
        pObj->pActionMesh_ = new KalvretActionMesh();
        pObj->pActionMesh_->LoadModel(row.BankID, row.ModelID, row.MotionEntryPoint, 0, pObj->GetID(), -1, -1);
        pObj->PathTraceAction_ = pObj->GotoPathLabelAction_ = row.PathAction;
        CMesh* mesh = pObj->pActionMesh_->GetCMesh();
        mesh->SetCategory(kEnemyCategory);
        mesh->SetType(int(pObj->GetType()));
        mesh->SetBaseObject(pObj);
        if (row.LodBankID >= 0) mesh->SetLodObject(1, row.LodBankID, row.LodObject, -1, -1);
        pObj->pActionMesh_->SetEnable(false);
        pObj->pActionMesh_->PlayMotion(0, 0, 0);
        pObj->pActionMesh_->AttachLocater(&pObj->Locater_);
        auto* ik = new IKControlerStandard();
        // The soldier keeps its own reference in pIK_ beside the one the mesh holds.
        // SoldierKindDestroy gives it back.
        pObj->pIK_ = ik;
        mesh->SetIKControler(ik);
        mesh->SetIKManualUpdate(true);
        mesh->SetIKEnable(pObj->IKHeightOn_);
        pObj->HitInfo_ = new ObjectHitInfoAdapter();
        pObj->HitInfo_->Initialize();
        pObj->MeshList_.push_back(mesh);
    } catch (...) {
        SoldierKindDestroy(pObj);
        throw;
    }
    // A null weapon is what makes the first SoldierKindInitialize build one.
    pObj->pGun_ = nullptr;
    std::copy(std::begin(row.DamageVoice), std::end(row.DamageVoice), pObj->DamageVoice_);
    // This and the other record values below are copied once per soldier, so a reload of the
    // record reaches only soldiers built later. MaxHP and QuickShotFrame are read again at each
    // initialisation.
    pObj->WeaponRadius_ = rec.WeaponRadius;
    std::copy(std::begin(row.GrenadeDamageAction), std::end(row.GrenadeDamageAction), pObj->GrenadeDamageAction_);
    std::copy(std::begin(row.JusticeShotAction), std::end(row.JusticeShotAction), pObj->JusticeShotAction_);
    pObj->AttackWaitType_ = rec.AttackWaitType;
    pObj->AttackWaitMarkerOn_ = rec.DefaultAttackWaitMarkerOn;
    pObj->DamageActionChangeRate_ = rec.DamageActionChangeRate;
    pObj->pActionMesh_->GetCMesh()->SetCircleShadowType(kBlobShadow);
}

// Serves both the failed construction and the destructors, so each pointer may be null, and each
// is cleared once released.
void SoldierKindDestroy(KVEnemyObjectWithWeapon* pObj)
{
    CMesh* mesh = pObj->pActionMesh_ ? pObj->pActionMesh_->GetCMesh() : nullptr;
    // The slot is looked up by the mesh, so it has to be released while the mesh still exists.
    if (Res::g_pZelSlotMgr && mesh) Res::g_pZelSlotMgr->ReleaseSlot(mesh);
    delete pObj->HitInfo_;
    pObj->HitInfo_ = nullptr;
    // The mesh holds a reference of the controller: it goes with the mesh.
    delete pObj->pActionMesh_;
    pObj->pActionMesh_ = nullptr;
    // Gives up the soldier's own reference and does not delete, as the controller is reference
    // counted.
    if (pObj->pIK_) pObj->pIK_->Release();
    pObj->pIK_ = nullptr;
}

// ---- [initialisation] --------------------------------------------------------------

void SoldierKindInitialize(KVEnemyObjectWithWeapon* pObj, const SoldierKindRow& row, const SoldierRecordView& rec)
{
    pObj->ObjectBriVMVarMgr_.ClearVariable();
    pObj->HitInfo_->Initialize();
    pObj->MaxHP_ = rec.MaxHP;
    pObj->QuickShotFrame_ = rec.QuickShotFrame;
    pObj->AtkWait_ = 0;
    // When the flag is off, the path actions keep their values from construction or from a later
    // change.
    if (row.PathActionAtInit) pObj->PathTraceAction_ = pObj->GotoPathLabelAction_ = row.PathAction;
    pObj->UsePathTrace_ = true;
    pObj->PathTraceSpeed_ = kPathSpeed;
    pObj->PathTraceActionIntrp_ = 1;
    pObj->GotoPathLabelSpeed_ = kPathSpeed;
    pObj->GotoPathLabelActionIntrp_ = 1;
    SMStateMachine* brain = pObj->GetBlainStateMachine();
    SMStateMachine* action = pObj->GetActionStateMachine();
    brain->ChangeState(SMStatePtr(new SMStateBlain_KalvretUnderControl(brain, pObj)), true);
    action->ChangeState(SMStatePtr(new SMState_NULL(action)), true);
    // If there is no object manager yet, pGun_ stays null and a later initialisation tries again.
    // The weapon's mesh joins MeshList_ only here, so repeated runs add no duplicate.
    if (!pObj->pGun_ && Res::g_pObjMgr) {
        const SoldierWeapon& w = row.Weapon;
        auto* gun = new KVEnemy_Gun(pObj, Res::g_pObjMgr->GetFreeObjectID(), w.ObjType, w.BankID, w.ModelID,
                                    w.MotionEP, w.ColID);
        pObj->pGun_ = gun;
        Res::g_pObjMgr->AddObject(gun);
        pObj->MeshList_.push_back(gun->GetActionMesh()->GetCMesh());
    }
    const std::string table = GetObjectAdtPath(row.ActionTable);
    pObj->pActionMesh_->LoadActionDataTable(table, pObj);
    // The speeds belong to the shared table: every soldier of the kind sets them again.
    if (ActionDataTable* t = Res::g_pActionDataMng ? Res::g_pActionDataMng->LoadActionDataTable(table) : nullptr) {
        // Set in array order, so if both entries named the same action the second speed would
        // stand.
        for (const SoldierMoveSpeed& m : row.MoveSpeed)
            if (m.action >= 0) t->SetActionMoveSpeed(m.action, m.speed);
    }
    SoldierKindDrawWeaponBlowBack(pObj, rec);
    pObj->HitInfo_->AttachObject(pObj, KVEnemy_Gun::kCollisionBank, row.GunHitEntry);
}

void SoldierKindDrawWeaponBlowBack(KVEnemyObjectWithWeapon* pObj, const SoldierRecordView& rec)
{
    // One of ten steps from Min towards Max; Max itself only when both agree.
    const auto draw = [&](int pair, int j) {
        // pair is the index of a Max array and pair + 1 its Min; j picks the variant. With Min 1
        // and Max 3, a remainder of 4 gives 1.8, and the highest, 9, gives 2.8.
        const float max = rec.BlowBack[pair][j];
        const float min = rec.BlowBack[pair + 1][j];
        return PxStepBetween(min, max, float(Res::g_RandGen.rand() % 10u), 10.0f);
    };
    for (int j = 0; j < 3; ++j) {
        // Each draw is its own statement because C++ leaves the order of evaluating function
        // arguments open. Written inside the MUVECTOR call, the axes could get the random numbers
        // in a different order on another compiler.
        const float x = draw(0, j);
        const float y = draw(2, j);
        const float z = draw(4, j);
        pObj->WeaponDamageDir_[j] = MUVECTOR(x, y, z);
    }
    constexpr float kPi = std::numbers::pi_v<float>;
    // Degrees to radians; past about 1e38 degrees the float product overflows.
    const auto radians = [](float deg) {
        // At 1.2e38 degrees the float product would be about 3.8e38, above the float limit of
        // about 3.4e38, though the result, about 2.1e36, fits. The double version is the fallback
        // for that case.
        return PxFiniteOr(deg * kPi / 180.0f, float(double(deg) * double(kPi) / 180.0));
    };
    for (int j = 0; j < 3; ++j) {
        const float x = radians(draw(6, j));
        const float y = radians(draw(8, j));
        const float z = radians(draw(10, j));
        pObj->WeaponDamageRot_[j] = MUVECTOR(x, y, z);
    }
}

// ---- [attack] ----------------------------------------------------------------------

void SoldierKindAttackFrame(KVEnemyObject* pObj, const std::function<SMStateBase*(SMStateMachine* stm)>& make)
{
    // The old queue is emptied first, or its states would run ahead of the new attack. If the
    // forced change is then refused, the function returns with the queue empty and make is not
    // called.
    SMStateMachine* stm = pObj->GetActionStateMachine();
    while (stm->ReserveStateQueue()) stm->PopStateQueue();
    if (!stm->ChangeState(SMStatePtr(new SMStateAction_DoAttackFlagUp(stm, pObj)), true)) return;
    // make runs here, before the function returns, so a caller may pass a lambda that captures its
    // locals by reference.
    stm->PushStateQueue(SMStatePtr(make(stm)));
    stm->PushStateQueue(SMStatePtr(new SMStateAction_DoAttackFlagDown(stm, pObj)));
}

// The loop stops before the last row, which is returned when nothing else matched, so count must
// be at least 1. The first of two rows with the same type wins.
const SoldierAttackRow& FindSoldierAttackRow(const SoldierAttackRow* rows, int count, int Type)
{
    for (int i = 0; i + 1 < count; ++i)
        if (unsigned(rows[i].Type) == unsigned(Type)) return rows[i];
    return rows[count - 1];
}

void SoldierKindDoAttackRow(KVEnemyObject* pObj, const SoldierAttackRow& row, const SoldierRecordView& rec,
                            const char* AtkName, int Frame, int DamageEnableCheckFrame)
{
    // The tables name entries inside their own records; a smaller record
    // (a table's bug) falls back on entry 0.
    const int i = row.Index >= 0 && row.Index < rec.AttackNum ? row.Index : 0;
    const PxUint32 interp = rec.AttackInterpFrame[i];
    const PxUint32 frame = rec.AttackFrame[i];
    // The target is fixed when the attack is queued. A switch made before the attack state runs
    // does not change it.
    const int target = int(pObj->GetAttackTarget());
    SoldierKindAttackFrame(pObj, [&](SMStateMachine* stm) -> SMStateBase* {
        // Any negative number selects the delayed form, not just -1.
        if (row.ActionFailNo < 0) {
            return new SMStateAction_AttackPlayerDelay(stm, pObj, row.ActionHitNo, int(interp), frame, target, AtkName,
                                                       Frame, DamageEnableCheckFrame);
        }
        return new SMStateAction_AttackPlayer(stm, pObj, row.ActionHitNo, row.ActionFailNo, int(interp), frame,
                                              target, AtkName, Frame);
    });
}

// ---- [damage pattern] --------------------------------------------------------------

int SoldierKindGetDamagePatern(KVEnemyObject* pObj, int HitPart, const SoldierDamageTable& table)
{
    const int part = GetDamagePartsKind(HitPart);
    // Keeps the index inside the six-entry tables: a part kind of -1 or 6 is treated as 1.
    const int k = part >= 0 && part < 6 ? part : 1;
    if (pObj->ForcedDamageAction_[k] >= 0) {
        // With the flag off, later calls without a forced action count as final until something
        // sets it again.
        pObj->IsDamageEnable_ = false;
        return pObj->ForcedDamageAction_[k];
    }
    // An ordinary reaction needs both damage enabled and room left in the combo. With
    // ComboAttackEnableNum at 3, a count of 2 is still ordinary and 3 is final.
    const bool final =
        !(pObj->IsDamageEnable_ && pObj->AdditionalAttackNum_ < g_IniFile_Common.ComboAttackEnableNum);
    const int current = pObj->GetActionMesh() ? pObj->GetActionMesh()->GetPlayingAction() : -1;
    // The sitting table is read only when the kind has Posture set, so other kinds may leave it
    // empty.
    const SoldierDamageList& list = table.Posture && pObj->IsSitting_ ? table.Sitting[k] : table.Standing[k];
    int actions[5];
    // Handed over as a local copy, so the constant table stays as it is whatever the call does
    // with the array.
    std::copy(std::begin(list.Action), std::end(list.Action), actions);
    return GetDefautDamageMotion(current, actions, list.MaxAction, list.FinalAction, final);
}

// ---- [registration] ----------------------------------------------------------------

namespace {
std::map<std::string, unsigned int> s_reportedLoad;   // by kind: the load already reported

// Objects that are not enemies get true here. An enemy without a hit view counts as undamaged.
bool EnemyAlive(BaseObject* obj)
{
    const auto* enemy = dynamic_cast<const KVEnemyObject*>(obj);
    if (!enemy) return true;
    const float damage = obj->GetHitInfo() ? obj->GetHitInfo()->GetTotalDamage() : 0.0f;
    // Damage equal to MaxHP_ already means dead: 99 of 100 is alive, 100 of 100 is not.
    return damage < enemy->MaxHP_;
}
}  // namespace

void SoldierKindReportMissingRecord(const char* kind)
{
    unsigned int load = 0;
    if (IniFileDecl::IniFileDecl_FileFound(kind, &load)) return;
    const auto it = s_reportedLoad.find(kind);
    // Only the latest reported load is remembered per kind. The first soldier built after load 1
    // logs the line, the next ones are silent, and a load 2 that still lacks the file logs it once
    // more.
    if (it != s_reportedLoad.end() && it->second == load) return;
    s_reportedLoad[kind] = load;
    KALVRET_LOG("%s.oni : not in the data tree, the coded defaults are used", kind);
}

void KalvretRegisterSoldierKinds() { KalvretSetObjectAliveFunc(EnemyAlive); }

}  // namespace Kalvret::NativeData
