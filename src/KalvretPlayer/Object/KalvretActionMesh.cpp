// KalvretActionMesh: actions by id from the shared action table, the loop
// restart, the move-speed scaling, and the effect and sound triggers.
// Sections: [trigger output] [table] [playing] [per frame]
#include "KalvretActionMesh.h"

#include "ActionData.h"
#include "DvMatrixShot.h"
#include "IniFileDecl.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "PxNumber.h"
#include "sound/SoundMgr.h"


namespace Kalvret::NativeData {

// ---- [trigger output] --------------------------------------------------------
namespace {

// The program's start-up (AppParticleInit) registers the particle factory in
// place of this default; tools without it show no effects.
void NoEffect(const char*, const PxMatrix*, const PxMatrix*) {}

void PlayTriggerSound(PxSint32 no)
{
    if (pSoundMgr) SoundMgr_Play(no);   // the facade does nothing without its manager
}

constexpr ActionMeshTriggerOut kDefaultTriggerOut = {&NoEffect, &PlayTriggerSound};
const ActionMeshTriggerOut* s_triggerOut = &kDefaultTriggerOut;

// A bone word of exactly 17 (mesh 0, bone 17) never carries an effect.
constexpr PxUint32 kNoEffectBone = 17;

}  // namespace

void KalvretActionMeshSetTriggerOut(const ActionMeshTriggerOut* out)
{
    s_triggerOut = out ? out : &kDefaultTriggerOut;
}

// ---- [table] -----------------------------------------------------------------
KalvretActionMesh::~KalvretActionMesh()
{
    delete pNullList_;
    pNullList_ = nullptr;
    Locater_ = nullptr;
    // The base takes the mesh out of the draw list and deletes it.
}

void KalvretActionMesh::LoadActionDataTable(const std::string& name, IActionMeshOwner* pObj)
{
    if (pActionDataTable_) return;
    pObj_ = pObj;
    ActionDataMng* mng = Resource::g_pActionDataMng;
    pActionDataTable_ = mng ? mng->LoadActionDataTable(name) : nullptr;
    KALVRET_ASSERT_EXP(pMesh_ != nullptr, "pMesh_ != __null", "%s", "");
    KALVRET_ASSERT_EXP(pActionDataTable_ != nullptr, "pActionDataTable_ != __null", "%s", name.c_str());
    BuildNullList();
}

// Built once, so that a due effect finds its bone by action, set and index.
void KalvretActionMesh::BuildNullList()
{
    static const std::vector<CMesh*> kNoMeshes;
    const std::vector<CMesh*>& meshes = pObj_ ? pObj_->GetActionMeshList() : kNoMeshes;

    delete pNullList_;
    pNullList_ = new std::vector<std::vector<std::vector<MatrixSet>>>(pActionDataTable_->GetActionDataNum());
    for (PxUint32 a = 0; a < pActionDataTable_->GetActionDataNum(); ++a) {
        const ActionData& action = pActionDataTable_->GetActionData(a);
        std::vector<std::vector<MatrixSet>>& sets = (*pNullList_)[a];
        sets.resize(action.GetAttrDataNum());
        for (PxUint32 s = 0; s < action.GetAttrDataNum(); ++s) {
            const AttrData& set = action.GetAttrData(s);
            sets[s].resize(set.GetEffectAttrDataNum());
            for (PxUint32 e = 0; e < set.GetEffectAttrDataNum(); ++e) {
                const PxUint32 bone = set.GetEffectAttrData(e).BoneNum_;
                const PxUint32 meshIndex = bone / 1000;
                const PxUint32 boneIndex = bone % 1000;
                if (meshIndex >= meshes.size() || !meshes[meshIndex]) continue;
                CMesh* mesh = meshes[meshIndex];
                // A bone the mesh does not have stays empty rather than point past the shot.
                const DvQnMatrixShot* shot = mesh->GetMatrixShot();
                if (!shot || !shot->m_pMtxList || boneIndex >= PxUint32(shot->m_nNode)) continue;
                sets[s][e].pBoneMat_ = &shot->m_pMtxList[boneIndex];
                sets[s][e].pParentMat_ = mesh->GetWorldMatrix();
            }
        }
    }
}

const AttrData* KalvretActionMesh::CurrentSet() const
{
    if (!pActionDataTable_) return nullptr;
    if (PlayingAction_ < 0 || PxUint32(PlayingAction_) >= pActionDataTable_->GetActionDataNum()) return nullptr;
    const ActionData& action = pActionDataTable_->GetActionData(PxUint32(PlayingAction_));
    if (GroundAttr_ < 0 || PxUint32(GroundAttr_) >= action.GetAttrDataNum()) return nullptr;
    return &action.GetAttrData(PxUint32(GroundAttr_));
}

float KalvretActionMesh::PlaySpeed() const
{
    float speed = MotionSpeed_;
    if (!pActionDataTable_ || !pObj_) return speed;
    if (PlayingAction_ < 0 || PxUint32(PlayingAction_) >= pActionDataTable_->GetActionDataNum()) return speed;
    const ActionData& action = pActionDataTable_->GetActionData(PxUint32(PlayingAction_));
    // A move action without a default speed would divide by zero: it plays at MotionSpeed_.
    if (action.GetIsMoveAction() && action.GetDefalutMoveSpeed() != 0.0f)
        speed = pObj_->GetActionMoveSpeed() / action.GetDefalutMoveSpeed() * MotionSpeed_;
    return speed;
}

// ---- [playing] ---------------------------------------------------------------
bool KalvretActionMesh::AcceptAction(int ActionID) const
{
    if (!pActionDataTable_ || (ActionID >= 0 && PxUint32(ActionID) < pActionDataTable_->GetActionDataNum())) return true;
    KALVRET_LOG("%s : object %u has no action %d", pActionDataTable_->GetFileName().c_str(), ID_, ActionID);
    return false;
}

void KalvretActionMesh::StartAction(int ActionID, float Frame)
{
    NextEffect_ = 0;
    NextSound_ = 0;
    CurrentFrame_ = Frame;
    OnlyMotion_ = false;
    PlayingAction_ = ActionID;
}

// From frame 0 with nothing counted as fired: the frame-0 triggers come in
// the next UpdateEffectAndSound.
void KalvretActionMesh::PlayAction(int ActionID, int Interpolation)
{
    if (!AcceptAction(ActionID)) return;
    StartAction(ActionID, 0.0f);
    if (!pActionDataTable_) return;
    const ActionData& action = pActionDataTable_->GetActionData(PxUint32(ActionID));
    Mesh()->SetAnimSet(PxUint32(action.GetXabMotionIdx()), float(Interpolation), 0, 0.0f);
}

void KalvretActionMesh::PlayAction(int ActionID, int Interpolation, int Frame)
{
    if (!AcceptAction(ActionID)) return;
    StartAction(ActionID, float(Frame));
    if (!pActionDataTable_) return;

    // A start part-way treats the triggers up to that frame as fired.
    if (const AttrData* set = CurrentSet()) {
        while (PxUint32(NextEffect_) < set->GetEffectAttrDataNum() &&
               float(set->GetEffectAttrData(PxUint32(NextEffect_)).TrgFrame_) <= CurrentFrame_)
            ++NextEffect_;
        while (PxUint32(NextSound_) < set->GetSoundAttrDataNum() &&
               float(set->GetSoundAttrData(PxUint32(NextSound_)).TrgFrame_) <= CurrentFrame_)
            ++NextSound_;
    }
    const ActionData& action = pActionDataTable_->GetActionData(PxUint32(ActionID));
    Mesh()->SetAnimSet(PxUint32(action.GetXabMotionIdx()), float(Interpolation), 0, CurrentFrame_);
}

bool KalvretActionMesh::IsActionEnd() const
{
    const bool motionEnd = (Mesh()->GetAnimeStatus() & MESH_ANIMESTATUS_END) != 0;
    if (!pActionDataTable_) return motionEnd;
    const AttrData* set = CurrentSet();
    const PxUint32 effects = set ? set->GetEffectAttrDataNum() : 0;
    const PxUint32 sounds = set ? set->GetSoundAttrDataNum() : 0;
    return motionEnd && PxUint32(NextEffect_) >= effects && PxUint32(NextSound_) >= sounds;
}

// ---- [per frame] -------------------------------------------------------------
void KalvretActionMesh::UpdateMotion(bool IKHeightOn, float /*Height*/)
{
    CMesh* mesh = Mesh();
    PlaceAtLocater();
    if (IKHeightOn) mesh->GetWorldMatrix()->m[13] -= 0.2f;   // row 3, column 1: the translation's y

    mesh->AdvanceTime(PlaySpeed());

    if (pActionDataTable_ && !OnlyMotion_ && PxUint32(PlayingAction_) < pActionDataTable_->GetActionDataNum() &&
        pActionDataTable_->GetActionData(PxUint32(PlayingAction_)).GetLoop() &&
        (mesh->GetAnimeStatus() & MESH_ANIMESTATUS_END)) {
        PlayAction(PlayingAction_, 0);
        mesh->SetAnimeStatus(0);
        NextEffect_ = 0;
        NextSound_ = 0;
        CurrentFrame_ = 0.0f;
    }
}

void KalvretActionMesh::UpdateEffectAndSound()
{
    if (!pActionDataTable_ || OnlyMotion_) return;
    const float speed = PlaySpeed();
    if (const AttrData* set = CurrentSet()) {
        const float alpha = Mesh()->GetAlpha();
        const std::vector<MatrixSet>* bones = nullptr;
        if (pNullList_ && PxUint32(PlayingAction_) < pNullList_->size()) {
            const auto& sets = (*pNullList_)[PxUint32(PlayingAction_)];
            if (PxUint32(GroundAttr_) < sets.size()) bones = &sets[PxUint32(GroundAttr_)];
        }
        // Due triggers are handled whether or not they show: a faded mesh skips them for good.
        while (PxUint32(NextEffect_) < set->GetEffectAttrDataNum()) {
            const PxUint32 i = PxUint32(NextEffect_);
            const MotionAttr_EffectTrgData& trg = set->GetEffectAttrData(i);
            if (CurrentFrame_ < float(trg.TrgFrame_)) break;
            const MatrixSet* bone = (bones && i < bones->size()) ? &(*bones)[i] : nullptr;
            if (alpha > IniFileDecl::g_IniFile_Common.EffectOnAlpha && trg.BoneNum_ != kNoEffectBone && bone &&
                bone->pBoneMat_ && bone->pParentMat_)
                s_triggerOut->createEffect(trg.EffectType_.c_str(), bone->pParentMat_, bone->pBoneMat_);
            ++NextEffect_;
        }
        while (PxUint32(NextSound_) < set->GetSoundAttrDataNum()) {
            const MotionAttr_SoundTrgData& trg = set->GetSoundAttrData(PxUint32(NextSound_));
            if (CurrentFrame_ < float(trg.TrgFrame_)) break;
            if (alpha > IniFileDecl::g_IniFile_Common.SoundOnAlpha && trg.SoundType_ >= 0)
                s_triggerOut->playSound(trg.SoundType_);
            ++NextSound_;
        }
    }
    // The trigger clock holds where a speed would take it past the float range.
    const float next = CurrentFrame_ + speed;
    if (PxIsFinite(next)) CurrentFrame_ = next;
}

}  // namespace Kalvret::NativeData
