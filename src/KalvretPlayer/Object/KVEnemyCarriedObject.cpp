// The carried objects' shared construction, lifecycle and placement.
#include "KVEnemyCarriedObject.h"

#include "KVEnemy_Gun.h"
#include "KalvretActionMesh.h"
#include "Mesh.h"

#include <cstring>

namespace Kalvret::NativeData {

namespace {
constexpr PxUint32 kVarNum = 256;
constexpr int kCategory = 1;
}  // namespace

KVEnemyCarriedObject::KVEnemyCarriedObject(unsigned int Type, unsigned int ID) : BaseObject(Type, ID)
{
    // Done in the constructor because OnInitialize only clears the variables and relies on their
    // storage already being there.
    ObjectBriVMVarMgr_.AllocVariable(kVarNum);
}

KVEnemyCarriedObject::~KVEnemyCarriedObject()
{
    // Both pointers are nulled after the delete because the base destructor still runs after this
    // body.
    delete HitInfo_;
    HitInfo_ = nullptr;
    delete pActionMesh_;
    pActionMesh_ = nullptr;
}

CMesh* KVEnemyCarriedObject::LoadMesh(int BankID, int ModelID, int MotionEP, int MatBankID, int MatEP)
{
    // The pointer is overwritten without a delete, so this runs once per object, and before
    // FinishSetUp, which uses the mesh at once.
    pActionMesh_ = new KalvretActionMesh();
    pActionMesh_->LoadModel(BankID, ModelID, MotionEP, 0, GetID(), MatBankID, MatEP);
    CMesh* mesh = pActionMesh_->GetCMesh();
    mesh->SetType(int(GetType()));
    mesh->SetCategory(kCategory);
    mesh->SetBaseObject(this);
    return mesh;
}

void KVEnemyCarriedObject::FinishSetUp(int ShadowType)
{
    pActionMesh_->AttachLocater(&Locater_);
    // OnInitialize and OnSleep use the hit view without a null check, so set-up has to be finished
    // before either runs.
    HitInfo_ = new ObjectHitInfoAdapter();
    HitInfo_->Initialize();
    NoCollision_ = true;
    SetLocaterRotIntrpEnable(false);
    pActionMesh_->GetCMesh()->SetCircleShadowType(ShadowType);
}

void KVEnemyCarriedObject::OnInitialize()
{
    BaseObject::OnInitialize();
    ObjectBriVMVarMgr_.ClearVariable();
    HitInfo_->Initialize();
}

void KVEnemyCarriedObject::HoldOn(BaseObject* pHolder, int BoneNum)
{
    StmBlain_.ChangeState(SMStatePtr(new SMState_NULL(&StmBlain_)), true);
    StmAction_.ChangeState(
        SMStatePtr(new SMStateGunAction_Held(&StmAction_, this, pHolder, MUVECTOR(0.0f, 0.0f, 0.0f), BoneNum)), true);
}

void KVEnemyCarriedObject::OnMove()
{
    // Copied before the machines run, since a state they update may move the locater.
    MoveFromLocater_ = Locater_;
    StmBlain_.Update();
    StmAction_.Update();
    BriVMTaskMgr_.Update();
}

CMesh* KVEnemyCarriedObject::PlaceMesh(bool CountFirstRender)
{
    // Must come before the matrix copy below, or the mesh would be drawn with the previous
    // placement.
    UpdateLocater();
    CMesh* mesh = pActionMesh_->GetCMesh();
    if (CountFirstRender) {
        // With a count of 2, the first two calls only lower it to 1 and 0; the third finds 0 and
        // shows the mesh if it is hidden.
        if (FirstRender_ > 0) {
            --FirstRender_;
        } else if (!mesh->GetEnable()) {
            pActionMesh_->SetEnable(true);
        }
    }
    // Both are 16 floats, row by row, for row vectors.
    std::memcpy(mesh->GetWorldMatrix()->m, Locater_.GetWorldMatrix()->m, sizeof(float) * 16);
    mesh->AdvanceTime(1.0f);
    return mesh;
}

void KVEnemyCarriedObject::OnSleep()
{
    HitInfo_->DetachObject();
    pActionMesh_->SetEnable(false);
    BaseObject::OnSleep();
}

}  // namespace Kalvret::NativeData
