// Route playing: route selection and change-over, time scripts, shakes,
// enemy aim points and the camera attachment.
#include "RoutePlayer.h"

#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxMatrix.h"
#include "PxNumber.h"

#include <cmath>
#include <vector>

namespace Res = Kalvret::NativeData::Resource;

namespace {

// Drives a stage's camera along a route, one frame per Update. A route list is set first, then
// SetRoute starts a route from frame 0 or ChangeRoute moves to another without rewinding. Update
// runs the script tasks, adds the time scripts that are due and steps both shakes; the camera
// getters then evaluate the path at the current frame. Aim points are computed on demand and
// cached until the next Update or route change. A list of live players lets a level object being
// deleted be dropped from each camera attached to it.
const RouteObjectLink* s_objectLink;   // null until the object framework registers

// Every live route player, for ForgetObject; the stage host has one. Never
// destroyed, so players and objects of static storage may go in any order.
std::vector<RoutePlayer*>& Players()
{
    static auto* players = new std::vector<RoutePlayer*>();
    return *players;
}

constexpr float kPi = 3.1415927f;

}  // namespace

void RoutePlayerSetObjectLink(const RouteObjectLink* link) { s_objectLink = link; }

// ---- shakes ----

void ShakeParam::ClearParam()
{
    StartMax_ = StartMin_ = EndMax_ = EndMin_ = 0.0f;
    CycleFrame_ = RestShakeFrameAll_ = RestShakeFrame1Cycle_ = MaxShakeFrame_ = 0.0f;
    CurrentShakeMax_ = 0.0f;
    RandomShake_ = false;
    CurrentShakeRadian_ = 0.0f;
}

void ShakeParam::StartShake(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame,
                            float ShakeFrame, bool RandomShake)
{
    StartMax_ = StartMax;
    StartMin_ = StartMin;
    EndMax_ = EndMax;
    EndMin_ = EndMin;
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // too.
    if (!(CycleFrame >= kMinCycleFrame) || !PxIsFinite(CycleFrame)) {
        // The phase (frames left of the cycle over the cycle) would be 0 / 0
        // or overflow, and a cycle that is not positive runs the frames left
        // of it away from 0 each frame: a NaN angle, and a NaN camera.
        ClearParam();
        return;
    }
    // Endless frames would make the ramp inf / inf, and an amplitude that is
    // not finite a NaN angle.
    if (!PxAllFinite(StartMax, StartMin, EndMax, EndMin, ShakeFrame)) {
        ClearParam();
        return;
    }
    CycleFrame_ = CycleFrame;
    RestShakeFrameAll_ = MaxShakeFrame_ = ShakeFrame;
    // With no frames left of a cycle, the first Update begins one and picks its amplitude.
    RestShakeFrame1Cycle_ = 0.0f;
    CurrentShakeMax_ = 0.0f;
    CurrentShakeRadian_ = 0.0f;
    RandomShake_ = RandomShake;
}

bool ShakeParam::Update()
{
    if (!(RestShakeFrameAll_ > 0.0f)) return false;
    // The amplitude changes only between cycles. With a cycle of 10, 30 frames in all, StartMax 4
    // and EndMax 1, cycles begin with 30, 20 and 10 frames left, so rate is 0, 1/3 and 2/3 and the
    // amplitudes are 4, 3 and 2 degrees.
    if (RestShakeFrame1Cycle_ <= 0.0f) {
        // In double: the differences of amplitudes near the float range's
        // ends would overflow; the results lie between their ends.
        const double rate = (double(MaxShakeFrame_) - RestShakeFrameAll_) / MaxShakeFrame_;
        // Added rather than assigned, to carry a fractional cycle over: a cycle of 2.5 ends at
        // -0.5, so the next starts at 2.0.
        RestShakeFrame1Cycle_ += CycleFrame_;
        double max = (double(EndMax_) - StartMax_) * rate + StartMax_;
        if (RandomShake_) {
            const double min = (double(EndMin_) - StartMin_) * rate + StartMin_;
            // Gives 0 to 99, so the amplitude can equal min but stops one hundredth of the span
            // short of max.
            const double r = double(Res::g_RandGen.rand() % 100u);
            max = r * (max - min) / 100.0 + min;
        }
        CurrentShakeMax_ = float(max * kPi / 180.0);
    }
    // The phase runs down from 1. In a cycle of 8 frames the angle starts near zero, has its
    // negative peak with 6 frames left and its positive peak with 2.
    CurrentShakeRadian_ = std::sin(RestShakeFrame1Cycle_ / CycleFrame_ * kPi * 2.0f) * CurrentShakeMax_;
    RestShakeFrameAll_ -= 1.0f;
    RestShakeFrame1Cycle_ -= 1.0f;
    return true;
}

// ---- the player ----

RoutePlayer::RoutePlayer()
{
    ObjectBriVMVarMgr_.AllocVariable(256);
    ObjectBriVMVarMgr_.ClearVariable();
    BriVMTaskMgr_.SetBaseVariableManager(&Res::g_GlobalBriVMVarMgr, &ObjectBriVMVarMgr_);
    MUMATRIXIdentity(&ShakeMatrix_);
    for (MUVECTOR& p : TrgPlayerPos_) p = MUVECTOR(0, 0, 0);
    Players().push_back(this);
}

RoutePlayer::~RoutePlayer()
{
    // ForgetObject walks this list, so a destroyed player must not stay in it.
    std::erase(Players(), this);
    delete ChgCamPath_;
    // Another player may have updated since and taken the global pointer; it is cleared only if it
    // is still this one.
    if (Res::g_pRoutePlayer == this) Res::g_pRoutePlayer = nullptr;
}

void RoutePlayer::ClearShakes()
{
    ShakeParamYaw_.ClearParam();
    ShakeParamPitch_.ClearParam();
    NeedShakeUpdate_ = false;
}

void RoutePlayer::Initialize()
{
    RouteList_ = nullptr;
    Route_ = nullptr;
    delete ChgCamPath_;
    ChgCamPath_ = nullptr;
    // The path player may still point at the copy just deleted, so its pointer is dropped as well.
    CamPathPlayer_.SetCameraData(nullptr);
    NowRouteNo_ = 0xFFFFFFFFu;
    RouteFrame_ = 0;
    NextTimeScript_ = 0;
    ClearShakes();
    ObjectBriVMVarMgr_.ClearVariable();
    BriVMTaskMgr_.KillAllBriVMTask();
    DetachParentObject();
}

// Selects no route: Route_ and the path player keep pointing into the previous list until SetRoute
// is called, so that list must stay alive until then.
void RoutePlayer::SetRouteListData(IRouteListData* RouteList)
{
    RouteList_ = RouteList;
    NowRouteNo_ = 0;
    RouteFrame_ = 0;
    NextTimeScript_ = 0;
    ClearShakes();
    ObjectBriVMVarMgr_.ClearVariable();
    BriVMTaskMgr_.KillAllBriVMTask();
}

// Starts the route from its beginning but leaves shakes and running script tasks alone. A path
// copy made by an earlier ChangeRoute is no longer played, yet stays owned until the next change,
// Initialize or the destructor.
void RoutePlayer::SetRoute(PxUint32 No)
{
    KALVRET_ASSERT(RouteList_ != __null && RouteList_->GetRouteData(No) != __null, "route %u of %u", No,
                   RouteList_ ? RouteList_->GetRouteDataNum() : 0u);
    Route_ = RouteList_->GetRouteData(No);
    CamPathPlayer_.SetCameraData(Route_->GetCameraPathData());
    NowRouteNo_ = No;
    RouteFrame_ = 0;
    NextTimeScript_ = 0;
    NeedUpdateTrgPos_ = true;
}

void RoutePlayer::ChangeRoute(PxUint32 No)
{
    KALVRET_ASSERT(RouteList_ != __null && RouteList_->GetRouteData(No) != __null, "route %u of %u", No,
                   RouteList_ ? RouteList_->GetRouteDataNum() : 0u);
    // Must be sampled before the switch, while the path player still holds the old path.
    CameraControlPoint P = CamPathPlayer_.GetControlPoint(RouteFrame_);
    Route_ = RouteList_->GetRouteData(No);
    NowRouteNo_ = No;
    ICameraPathData* copy = Route_->GetCameraPathData()->GetCameraPathDataCopy();
    // The key's curve belongs to the path it came from, which may be the
    // changed path deleted below: it takes the copy's curve of its index.
    P.pBezCrv_ = copy->GetBezierCurve(P.BezNo_);
    copy->AddCameraControlPoint(P);
    delete ChgCamPath_;
    ChgCamPath_ = copy;
    CamPathPlayer_.SetCameraData(ChgCamPath_);
    const IRouteTimeScriptListData* scripts = Route_->GetTimeScriptListData();
    const PxUint32 n = scripts->GetTimeScriptNum();
    // Scripts whose frame has passed are skipped. With triggers 10, 50 and 90 at frame 50, index 1
    // is next and starts on the following Update. If none remain, n stays, for which GetTimeScript
    // returns null.
    NextTimeScript_ = n;
    for (PxUint32 i = 0; i < n; ++i) {
        if (scripts->GetTimeScript(i)->TrgFrame_ >= RouteFrame_) {
            NextTimeScript_ = i;
            break;
        }
    }
    NeedUpdateTrgPos_ = true;
}

void RoutePlayer::Update()
{
    // Counting comes first, so the first Update after SetRoute works on frame 1 and starts scripts
    // with trigger 0 as well as 1.
    RouteFrame_ += 1;
    // Set before the tasks run, because scripts find their player through this pointer.
    Res::g_pRoutePlayer = this;
    BriVMTaskMgr_.Update();
    if (Route_) {
        const IRouteTimeScriptListData* scripts = Route_->GetTimeScriptListData();
        // Several scripts may start in one frame: triggers 5, 5 and 9 at frame 5 start two. The
        // loop stops at the first one not yet due, so the list has to be in ascending trigger
        // order.
        while (const RouteTimeScript* script = scripts->GetTimeScript(NextTimeScript_)) {
            if (script->TrgFrame_ > RouteFrame_) break;
            BriVMTaskMgr_.AddBriVMTaskFromFile(script->ID_, script->ScriptFileName_);
            NextTimeScript_ += 1;
        }
    }
    NeedUpdateTrgPos_ = true;
    // Both results are stored first; calling them inside the || would skip the pitch step while
    // yaw is running.
    const bool yaw = ShakeParamYaw_.Update();
    const bool pitch = ShakeParamPitch_.Update();
    if (yaw || pitch) {
        MUMATRIXRotationYawPitchRoll(&ShakeMatrix_, ShakeParamYaw_.GetRadian(), ShakeParamPitch_.GetRadian(), 0.0f);
        NeedShakeUpdate_ = true;
    } else {
        NeedShakeUpdate_ = false;
    }
}

CameraControlPoint RoutePlayer::GetCameraControlPoint() const { return CamPathPlayer_.GetControlPoint(RouteFrame_); }

void RoutePlayer::GetCameraMatrix(MUMATRIX* View, MUMATRIX* Proj)
{
    CamPathPlayer_.GetCameraMatrix(RouteFrame_, View, Proj);
    // The shake reaches the view matrix alone; GetCameraControlPoint and the aim points stay
    // unshaken.
    if (NeedShakeUpdate_) *View *= ShakeMatrix_;
}

bool RoutePlayer::GetShakeMatrix(MUMATRIX* Out) const
{
    if (NeedShakeUpdate_) {
        *Out = ShakeMatrix_;
        return true;
    }
    MUMATRIXIdentity(Out);
    return false;
}

void RoutePlayer::StartShakeYaw(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame,
                                float ShakeFrame, bool RandomShake)
{
    ShakeParamYaw_.StartShake(StartMax, StartMin, EndMax, EndMin, CycleFrame, ShakeFrame, RandomShake);
}

void RoutePlayer::StartShakePitch(float StartMax, float StartMin, float EndMax, float EndMin, float CycleFrame,
                                  float ShakeFrame, bool RandomShake)
{
    ShakeParamPitch_.StartShake(StartMax, StartMin, EndMax, EndMin, CycleFrame, ShakeFrame, RandomShake);
}

MUVECTOR RoutePlayer::GetEnemyTargetPos(PxUint32 Target)
{
    if (NeedUpdateTrgPos_) {
        const CameraControlPoint P = GetCameraControlPoint();
        const MUVECTOR camera = P.pBezCrv_->GetPos(P.BezT_);
        TrgPlayerPos_[2] = camera;
        const MUVECTOR forward = RotateVec3_FromQuaternion(P.CamInfo_.qDirection_, MUVECTOR(0, 0, 1));
        MUVECTOR side;
        // For a camera at the origin with an identity direction this gives (-1, 0, 0), so target 0
        // lies at (-4, 0, 20) and target 1 at (4, 0, 20).
        MUVECTORCross(&side, forward, MUVECTOR(0, 1, 0));
        MUVECTORNormalize(&side, side);
        side *= 4.0f;
        const MUVECTOR ahead = RotateVec3_FromQuaternion(P.CamInfo_.qDirection_, MUVECTOR(0, 0, 20));
        TrgPlayerPos_[0] = camera + side + ahead;
        TrgPlayerPos_[1] = camera - side + ahead;
        NeedUpdateTrgPos_ = false;
    }
    return TrgPlayerPos_[Target < 2 ? Target : 2];
}

void RoutePlayer::AttachParentObject(PxSint32 ObjID, PxSint32 MeshID, PxSint32 NodeID)
{
    // Without a registered link every ObjID counts as not loaded and fails the assertion.
    Kalvret::NativeData::BaseObject* obj = s_objectLink ? s_objectLink->GetObject(ObjID) : nullptr;
    KALVRET_ASSERT(obj != __null, "ObjectID = %d is not loaded", ObjID);
    pParentObj_ = obj;
    MeshID_ = MeshID;
    NodeID_ = NodeID;
    IsAttached_ = true;
}

void RoutePlayer::DetachParentObject()
{
    pParentObj_ = nullptr;
    MeshID_ = -1;
    NodeID_ = -1;
    IsAttached_ = false;
}

void RoutePlayer::ForgetObject(const Kalvret::NativeData::BaseObject* Obj)
{
    for (RoutePlayer* player : Players())
        if (player->pParentObj_ && player->pParentObj_ == Obj) player->DetachParentObject();
}

ZtMatrix RoutePlayer::GetParentMatrix() const
{
    ZtMatrix m;
    PxMatrixInit(m);
    // Unattached, or with no link, the result is the initial matrix, so callers need not test
    // IsAttached first.
    if (!IsAttached_ || !pParentObj_ || !s_objectLink) return m;
    ZtMatrix world, node;
    s_objectLink->GetMeshNodeMatrices(pParentObj_, MeshID_, NodeID_, &world, &node);
    PxMatrixMul(m, world);
    PxMatrixMul(m, node);
    return m;
}
