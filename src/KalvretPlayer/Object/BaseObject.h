// BaseObject: the base of every level object. Placement (four locaters),
// move-path player, own script tasks and object-scope variables, the brain
// and action machines, the action mesh and the hit view; the five lifecycle
// operations the object manager calls. Asleep after creation; while asleep
// nothing of the object runs.
#pragma once
#include "BriVMTaskManager.h"
#include "KalvretActionMesh.h"
#include "KalvretDataInterface.h"
#include "ObjectHitInfoAdapter.h"
#include "ObjectLocater.h"
#include "ObjectMovePathPlayer.h"
#include "RcCollisionMng.h"
#include "SMStateMachine.h"

#include <vector>

class CMesh;
class IKControler;

namespace Kalvret::NativeData {

class BaseObject : public IRcFloorObject, public IActionMeshOwner, public IHitInfoOwner {
public:
    static constexpr PxUint32 kNoFloorBits = RcCollisionMng::kNoFloorBits;

    // From a stage object record (not owned; lives as long as the stage data).
    explicit BaseObject(const IObjectData* record);
    // Made at run time (weapons, grenades, rockets): no record.
    BaseObject(unsigned int Type, unsigned int ID);
    // Frees what the base owns; the mesh, IK and hit view belong to the
    // subclass. Forgets itself as the object whose scripts ran last and as
    // the object a route camera is attached to.
    ~BaseObject() override;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    virtual const IObjectData* GetObjectData() const { return pObjData_; }
    virtual void OnInitialize();
    virtual void OnAwake();    // requires an action mesh
    virtual void OnMove();     // machines, then the scripts while under control
    virtual void OnUpdate();
    virtual void OnSleep();
    virtual void SleepAttackMarker() {}
    virtual void DetachAllCollision() {}
    // Beaten by the players (its hit points used up); the object manager logs
    // the first frame of it once a waking.
    virtual bool IsBeaten() const { return false; }

    unsigned int GetType() const { return TypeID_; }
    unsigned int GetID() const { return ID_; }
    const ObjectLocater& GetLocater() const { return Locater_; }

    // MoveToLocater_'s matrices, then Locater_ = MoveToLocater_.
    void UpdateLocater();
    void SetLocaterRotIntrpEnable(bool on);        // all four locaters
    void SetLocaterRotIntrpFrame(unsigned int n);  // all four locaters
    // Turns node BaseNode (set with parent BaseParentNode) so that a ray from
    // node AimNode along vAimDir (aim-node frame) passes through vTargetPos
    // (world), blended by AimRate 0..1. False, changing nothing, without a
    // mesh or when the target lies nearer than the ray can reach.
    bool SetNodeAim(int BaseNode, int BaseParentNode, int AimNode, ZtVectorQNGL vAimDir, ZtVectorQNGL vTargetPos,
                    float AimRate);
    int GetQuickShotFrame() const { return QuickShotFrame_; }
    void SetQuickShotFrame(int frames) { QuickShotFrame_ = frames; }

    // What the floor pass reads and writes.
    PxSint32 GetCircleShadowType() const override;
    void GetFloorProbeMatrices(ZtMatrix* World, ZtMatrix* Node1) const override;
    bool IsNoCollision() const override { return NoCollision_; }
    bool IsAttached() const override { return IsAttached_; }
    float GetLocaterY() const override { return MoveToLocater_.vPos_.y; }
    void SetLocaterY(float y) override { MoveToLocater_.vPos_.y = y; }
    void SetCurrentHeight(float Height) override { CurrentHeight_ = Height; }
    void SetGroundAttr(PxSint32 Attr) override;

    // What the action mesh and the hit view read.
    const std::vector<CMesh*>& GetActionMeshList() const override { return MeshList_; }
    float GetActionMoveSpeed() const override { return PathPlayer_.GetMoveSpeed(); }
    KalvretActionMesh* GetHitActionMesh() const override { return pActionMesh_; }

    // Plays an action on the action mesh; nothing without one.
    void PlayMeshAction(int ActionID, int Interpolation);

    KalvretActionMesh* GetActionMesh() const { return pActionMesh_; }
    BriVMTaskManager* GetBriVMTaskManager() { return &BriVMTaskMgr_; }
    BriVMVariableManager* GetObjectVariableManager() { return &ObjectBriVMVarMgr_; }
    SMStateMachine* GetBlainStateMachine() { return &StmBlain_; }
    SMStateMachine* GetActionStateMachine() { return &StmAction_; }
    ObjectMovePathPlayer* GetPathPlayer() { return &PathPlayer_; }
    ObjectHitInfoAdapter* GetHitInfo() const { return HitInfo_; }
    // Every hit view the object owns (the base's and any of a subclass), for
    // whoever asks where the object can be shot.
    virtual void CollectHitInfos(std::vector<const ObjectHitInfoAdapter*>* out) const
    {
        if (HitInfo_) out->push_back(HitInfo_);
    }
    float GetCurrentHeight() const { return CurrentHeight_; }
    int GetFirstRender() const { return FirstRender_; }

    // Fields in declaration order; states, natives and subclasses use them directly.
    unsigned int          TypeID_;
    unsigned int          ID_;
    const IObjectData*    pObjData_;                    // null for objects made at run time
    ObjectLocater         Locater_;                     // current placement; the mesh follows it
    int                   QuickShotFrame_ = 0;          // frames a kill still counts as quick
    bool                  NoCollision_ = false;         // floor pass only records the height
    bool                  BeatenNoted_ = false;         // logged as beaten since it last woke
    ObjectLocater         MoveFromLocater_;             // placement at the start of the move
    ObjectLocater         MoveToLocater_;               // built during the move; see UpdateLocater
    ObjectLocater         CalcTempLocater_;             // working placement for states
    int                   FirstRender_ = 0;             // updates left before the mesh shows
    bool                  UsePathTrace_ = false;        // false: the path does not move the object
    float                 PathTraceSpeed_ = 0.0f;
    int                   PathTraceAction_ = 0;
    int                   PathTraceActionIntrp_ = 0;
    float                 GotoPathLabelSpeed_ = 0.0f;
    int                   GotoPathLabelAction_ = 0;
    int                   GotoPathLabelActionIntrp_ = 0;
    float                 CurrentHeight_;               // no-floor pattern until measured
    bool                  IsSitting_ = false;
    bool                  IKHeightOn_ = false;
    bool                  IKAimOn_ = false;
    float                 IKAimOnSpeed_ = 0.001f;       // aim rate gained per update while on
    float                 IKAimOffSpeed_ = 0.01f;       // aim rate lost per update while off
    float                 IKAimRate_ = 0.0f;            // 0..1
    int                   FineShotType_ = -1;           // -1 none, 0 quick, 1 justice, 2 heroic
    bool                  IsDamageFineShot_ = false;
    bool                  Is1PDamage_ = false;
    bool                  Is2PDamage_ = false;
    bool                  IsDamageGun_ = false;
    ObjectMovePathPlayer  PathPlayer_;
    BriVMTaskManager      BriVMTaskMgr_;
    BriVMVariableManager  ObjectBriVMVarMgr_;           // the subclass allocates the variables
    SMStateMachine        StmAction_;                   // what the body does now
    SMStateMachine        StmBlain_;                    // who controls the object
    KalvretActionMesh*    pActionMesh_ = nullptr;       // not owned by the base
    IKControler*          pIK_ = nullptr;               // not owned by the base
    ObjectHitInfoAdapter* HitInfo_ = nullptr;           // not owned by the base
    std::vector<CMesh*>   MeshList_;                    // meshes that flash on a hit; not owned
    int                   AdditionalAttackFrame_ = 0;
    int                   AdditionalAttackNum_ = 0;
    bool                  NeedKalvretPosUpdate_ = true; // false while riding a parent
    bool                  IsAttached_ = false;
    bool                  DeadWithAlpha_ = true;

private:
    void BindScopes();
    void UpdateMesh();       // OnUpdate's mesh step
    void ResetHitDamage();   // OnSleep's hit-view step
};

}  // namespace Kalvret::NativeData
