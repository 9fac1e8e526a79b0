// RoutePlayer: the rail camera of a stage. Counts route frames, plays the
// current route's camera path, starts each time script as a script task on
// its trigger frame and runs those tasks, keeps the yaw and pitch camera
// shakes, can attach the camera to a node of a level object, and gives the
// points in front of the camera at which enemies aim. Scripts reach it
// through Kalvret::NativeData::Resource::g_pRoutePlayer.
#pragma once
#include "BriVMTaskManager.h"
#include "CameraPath/CameraPathPlayer.h"
#include "KalvretDataInterface.h"
#include "ZtMath.h"

namespace Kalvret::NativeData {
class BaseObject;
}

// One damped sine shake; amplitudes in degrees, frames as floats.
class ShakeParam {
public:
    ShakeParam() { ClearParam(); }
    void ClearParam();
    // A cycle shorter than kMinCycleFrame (0 and negative ones among them)
    // or not a finite number has no usable phase, and amplitudes or frames
    // that are not finite none either: no shake, and any running one stops.
    static constexpr float kMinCycleFrame = 1.0f / 1024.0f;
    void StartShake(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame, float ShakeFrame,
                    bool RandomShake);
    bool Update();   // true while the shake runs
    float GetRadian() const { return CurrentShakeRadian_; }

private:
    float StartMax_, StartMin_, EndMax_, EndMin_;
    float CycleFrame_;
    float RestShakeFrameAll_;
    float RestShakeFrame1Cycle_;
    float MaxShakeFrame_;
    float CurrentShakeMax_;      // radians
    bool  RandomShake_;
    float CurrentShakeRadian_;
};

// What the camera attachment needs of level objects. The object framework
// registers it at start-up; until then no object can be attached.
struct RouteObjectLink {
    // The object of ObjID in the current object manager; null when not loaded.
    Kalvret::NativeData::BaseObject* (*GetObject)(PxSint32 ObjID);
    // The world matrix of mesh MeshID of the object and matrix NodeID of
    // that mesh's node-matrix set (render frame, column-major).
    void (*GetMeshNodeMatrices)(Kalvret::NativeData::BaseObject* Obj, PxSint32 MeshID, PxSint32 NodeID, ZtMatrix* World,
                                ZtMatrix* Node);
};
void RoutePlayerSetObjectLink(const RouteObjectLink* link);   // null: none

class RoutePlayer {
public:
    RoutePlayer();
    virtual ~RoutePlayer();
    RoutePlayer(const RoutePlayer&) = delete;
    RoutePlayer& operator=(const RoutePlayer&) = delete;

    virtual void Initialize();
    virtual void SetRouteListData(IRouteListData* RouteList);   // not owned
    virtual void SetRoute(PxUint32 No);
    virtual PxUint32 GetNowRoute() const { return NowRouteNo_; }
    virtual void ChangeRoute(PxUint32 No);
    virtual void Update();
    virtual void GetCameraMatrix(MUMATRIX* View, MUMATRIX* Proj);
    virtual MUVECTOR GetEnemyTargetPos(PxUint32 Target);   // 0, 1: players' aim points; else the camera
    virtual void StartShakeYaw(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame,
                               float ShakeFrame, bool RandomShake);
    virtual void StartShakePitch(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame,
                                 float ShakeFrame, bool RandomShake);
    virtual bool GetShakeMatrix(MUMATRIX* Out) const;
    virtual CameraControlPoint GetCameraControlPoint() const;
    virtual BriVMTaskManager* GetBriVMTaskManager() { return &BriVMTaskMgr_; }

    PxUint32 GetRouteFrame() const { return RouteFrame_; }
    bool IsAttached() const { return IsAttached_; }
    void AttachParentObject(PxSint32 ObjID, PxSint32 MeshID, PxSint32 NodeID);
    void DetachParentObject();
    ZtMatrix GetParentMatrix() const;
    // Detaches every route player attached to Obj; level objects call it as
    // they are deleted, so no camera follows a freed object.
    static void ForgetObject(const Kalvret::NativeData::BaseObject* Obj);

    // Read-only views for tools and tests.
    IRouteData* GetRoute() const { return Route_; }
    PxUint32 GetNextTimeScript() const { return NextTimeScript_; }
    const ShakeParam& GetShakeYaw() const { return ShakeParamYaw_; }
    const ShakeParam& GetShakePitch() const { return ShakeParamPitch_; }
    const CameraPathPlayer& GetCameraPathPlayer() const { return CamPathPlayer_; }
    BriVMVariableManager& GetObjectVariables() { return ObjectBriVMVarMgr_; }

private:
    void ClearShakes();

    IRouteListData*                  RouteList_ = nullptr;
    IRouteData*                      Route_ = nullptr;
    ICameraPathData*                 ChgCamPath_ = nullptr;   // owned
    PxUint32                         NowRouteNo_ = 0;
    PxUint32                         NextTimeScript_ = 0;
    PxUint32                         RouteFrame_ = 0;
    BriVMTaskManager                 BriVMTaskMgr_;
    BriVMVariableManager             ObjectBriVMVarMgr_;
    CameraPathPlayer                 CamPathPlayer_;
    ShakeParam                       ShakeParamYaw_;
    ShakeParam                       ShakeParamPitch_;
    MUMATRIX                         ShakeMatrix_;
    bool                             NeedShakeUpdate_ = false;
    bool                             NeedUpdateTrgPos_ = true;
    MUVECTOR                         TrgPlayerPos_[3];
    Kalvret::NativeData::BaseObject* pParentObj_ = nullptr;
    PxSint32                         MeshID_ = -1;
    PxSint32                         NodeID_ = -1;
    bool                             IsAttached_ = false;
};
