// Camera path playing: key search, Hermite easing of distance and direction,
// arc-length positioning and the left-handed camera matrices.
#include "CameraPathPlayer.h"

#include "KalvretAssert.h"

// Turns a route frame into a camera: the frame picks its neighbouring keys, easing gives a path
// distance, and the distance gives a place on a curve. GetControlPoint runs that chain and adds
// the blended lens and direction; the matrix functions build on its result. The player keeps only
// the path pointer, so frames may be asked for in any order. The easing here gets ends 0 and 1
// from its callers: slopes 1 and 1 return the ratio itself, slopes 0 and 0 turn 0.25 into 0.15625.
float HermiteInterpolate(float From, float To, float FromBias, float ToBias, float Ratio)
{
    const float r = Ratio;
    const float r2 = r * r;
    const float r3 = r * r2;
    // w0 and w1 sum to 1 and weigh the end values. w2 and w3 are 0 at ratios 0 and 1, so the
    // slopes bend the way between the ends without moving them.
    const float w0 = 2.0f * r3 - 3.0f * r2 + 1.0f;
    const float w1 = -2.0f * r3 + 3.0f * r2;
    const float w2 = r3 - 2.0f * r2 + r;
    const float w3 = r3 - r2;
    return w0 * From + w1 * To + w2 * FromBias + w3 * ToBias;
}

float Lerp(float Lhs, float Rhs, float p) { return Lhs + (Rhs - Lhs) * p; }

namespace {

// Needs Lhs frame <= Frame < Rhs frame, because the subtractions are unsigned and the difference
// is a divisor. Frame 15 between keys at 10 and 30 gives 5 / 20 = 0.25.
float Ratio(PxUint32 Frame, const CameraControlPoint& Lhs, const CameraControlPoint& Rhs)
{
    const float inv = 1.0f / float(Rhs.TrgFrame_ - Lhs.TrgFrame_);
    return float(Frame - Lhs.TrgFrame_) * inv;
}

}  // namespace

const CameraControlPoint& CameraPathPlayer::LastKey() const
{
    KALVRET_ASSERT0(pCamPath_ != __null && pCamPath_->GetCameraControlPointNum() > 0);
    return *pCamPath_->GetCameraControlPoint(pCamPath_->GetCameraControlPointNum() - 1);
}

PxUint32 CameraPathPlayer::GetLastFrameNum() const { return LastKey().TrgFrame_; }

// This is the last key's distance, not the sum of the curve lengths.
float CameraPathPlayer::GetMaxDistance() const { return LastKey().BezDist_; }

// Before the first key Lhs is null, from the last key on Rhs is null, and in between both are set;
// they are not both null. Callers rely on this to pick the key to hold.
void CameraPathPlayer::GetFollowControlPointFromFrame(PxUint32 Frame, CameraControlPoint** Lhs,
                                                      CameraControlPoint** Rhs) const
{
    LastKey();   // the path has a key
    CameraControlPoint* first = pCamPath_->GetCameraControlPoint(0);
    if (Frame < first->TrgFrame_) {
        *Lhs = nullptr;
        *Rhs = first;
        return;
    }
    for (PxUint32 i = 0;; ++i) {
        *Lhs = pCamPath_->GetCameraControlPoint(i);
        *Rhs = pCamPath_->GetCameraControlPoint(i + 1);
        // Two keys on one frame form an empty interval that is skipped. With frames 0, 10, 10, 20,
        // frame 10 starts from the second key at 10, so the camera can jump there.
        if (!*Rhs || ((*Lhs)->TrgFrame_ <= Frame && Frame < (*Rhs)->TrgFrame_)) return;
    }
}

float CameraPathPlayer::GetDistanceFromFrame(PxUint32 Frame) const
{
    CameraControlPoint *lhs, *rhs;
    GetFollowControlPointFromFrame(Frame, &lhs, &rhs);
    if (!lhs) return rhs->BezDist_;
    if (!rhs) return lhs->BezDist_;
    const float h = HermiteInterpolate(0.0f, 1.0f, lhs->PosItpBias1_, lhs->PosItpBias2_, Ratio(Frame, *lhs, *rhs));
    float d = (rhs->BezDist_ - lhs->BezDist_) * h + lhs->BezDist_;
    // Steep slopes can push h outside 0 to 1. Slopes 6 and 0 at ratio 0.5 give 1.25, which between
    // distances 0 and 100 would be 125; the limits bring it back onto the path.
    if (d < 0.0f) d = 0.0f;
    const float max = GetMaxDistance();
    if (d > max) d = max;
    return d;
}

// Searches by halving steps and assumes that distance does not fall as frames rise. For a last
// frame of 100 it starts at 50 and moves by 25, 12, 6, 3 and 1, so without an exact hit the result
// is a nearby frame.
PxUint32 CameraPathPlayer::GetFrameFromDistance(float Dist) const
{
    PxUint32 detect = GetLastFrameNum() / 2;
    PxUint32 step = detect / 2;
    for (;;) {
        const float d = GetDistanceFromFrame(detect);
        if (d > Dist) {
            detect = detect - step;
        } else if (Dist > d) {
            detect = detect + step;
        } else {
            return detect;
        }
        step = step / 2;
        if (step == 0) return detect;
    }
}

void CameraPathPlayer::GetPositionFromDist(float Dist, BezierCurve** OutCurve, float* OutT) const
{
    BezierCurve* OutBezCrv = nullptr;
    *OutT = -1.0f;
    float total = 0.0f;
    for (PxUint32 i = 0; pCamPath_->GetBezierCurveLength(i) >= 0.0f; ++i) {
        const float len = pCamPath_->GetBezierCurveLength(i);
        total = total + len;
        // With curves of length 10 and 20 and Dist 15, total reaches 30 on the second curve, and
        // 20 - (30 - 15) = 5 is the arc length to go into it. A Dist of exactly 10 stays at the
        // end of the first curve.
        if (total >= Dist) {
            BezierCurve* curve = pCamPath_->GetBezierCurve(i);
            *OutCurve = curve;
            *OutT = curve->GetTFromDist(len - (total - Dist), 0.0001f);
            return;
        }
    }
    if (PX_DEBUG) KALVRET_LOG("!!!!Dist too long!!!!");
    const PxUint32 n = pCamPath_->GetBezierCurveNum();
    OutBezCrv = n ? pCamPath_->GetBezierCurve(n - 1) : nullptr;
    KALVRET_ASSERT0(OutBezCrv != __null);
    *OutCurve = OutBezCrv;
    *OutT = 1.0f;
}

// Builds a new key for the frame by value; its curve pointer still refers to the path's own curve.
CameraControlPoint CameraPathPlayer::GetControlPoint(PxUint32 Frame) const
{
    const PxUint32 last = GetLastFrameNum();
    if (Frame > last) Frame = last;
    CameraControlPoint out{};
    const float dist = GetDistanceFromFrame(Frame);
    GetPositionFromDist(dist, &out.pBezCrv_, &out.BezT_);
    out.TrgFrame_ = Frame;
    out.BezDist_ = dist;
    out.BezNo_ = 0;
    // The position search returns only a pointer, so the index is found by comparing addresses.
    for (PxUint32 i = 0; i < pCamPath_->GetBezierCurveNum(); ++i) {
        if (pCamPath_->GetBezierCurve(i) == out.pBezCrv_) out.BezNo_ = i;
    }
    CameraControlPoint *lhs, *rhs;
    GetFollowControlPointFromFrame(Frame, &lhs, &rhs);
    if (lhs && rhs) {
        // Same ratio as the distance but other slopes, so the view can lead or trail the movement.
        const float h = HermiteInterpolate(0.0f, 1.0f, lhs->DirItpBias1_, lhs->DirItpBias2_, Ratio(Frame, *lhs, *rhs));
        const CameraInfo& a = lhs->CamInfo_;
        const CameraInfo& b = rhs->CamInfo_;
        out.CamInfo_.Aspect_ = Lerp(a.Aspect_, b.Aspect_, h);
        out.CamInfo_.FovY_ = Lerp(a.FovY_, b.FovY_, h);
        out.CamInfo_.NearClip_ = Lerp(a.NearClip_, b.NearClip_, h);
        out.CamInfo_.FarClip_ = Lerp(a.FarClip_, b.FarClip_, h);
        if (lhs->LookAtTangent_) {
            out.CamInfo_.qDirection_ = VecToVec_Quaternion(MUVECTOR(0, 0, 1), out.pBezCrv_->GetTangent(out.BezT_));
        } else {
            MUQUATERSlerp(&out.CamInfo_.qDirection_, a.qDirection_, b.qDirection_, h);
        }
    } else {
        // Outside the key range the one neighbour's camera is held as stored, even if its
        // LookAtTangent_ is set.
        out.CamInfo_ = (lhs ? lhs : rhs)->CamInfo_;
    }
    // Slopes of 1 and 1 make the easing linear. The tangent flag is cleared because the direction
    // is already worked out in qDirection_.
    out.PosItpBias1_ = out.PosItpBias2_ = 1.0f;
    out.DirItpBias1_ = out.DirItpBias2_ = 1.0f;
    out.LookAtTangent_ = false;
    return out;
}

void CameraPathPlayer::GetCameraMatrix(const CameraControlPoint& Key, MUMATRIX* View, MUMATRIX* Proj) const
{
    const MUVECTOR eye = Key.pBezCrv_->GetPos(Key.BezT_);
    const MUVECTOR dir = RotateVec3_FromQuaternion(Key.CamInfo_.qDirection_, MUVECTOR(0, 0, 1));
    const MUVECTOR up = RotateVec3_FromQuaternion(Key.CamInfo_.qDirection_, MUVECTOR(0, 1, 0));
    MUMATRIXLookAtLH(View, eye, eye + dir, up);
    // The key stores degrees and the projection takes radians: 60 becomes about 1.047.
    MUMATRIXPerspectiveFovLH(Proj, Key.CamInfo_.FovY_ * 3.1415927f / 180.0f, Key.CamInfo_.Aspect_,
                             Key.CamInfo_.NearClip_, Key.CamInfo_.FarClip_);
}

void CameraPathPlayer::GetCameraMatrix(PxUint32 Frame, MUMATRIX* View, MUMATRIX* Proj) const
{
    GetCameraMatrix(GetControlPoint(Frame), View, Proj);
}

MUQUATER CameraPathPlayer::GetTangentFromFrame(PxUint32 Frame) const
{
    const PxUint32 last = GetLastFrameNum();
    if (Frame > last) Frame = last;
    BezierCurve* curve;
    float t;
    GetPositionFromDist(GetDistanceFromFrame(Frame), &curve, &t);
    return VecToVec_Quaternion(MUVECTOR(0, 0, 1), curve->GetTangent(t));
}

MUQUATER CameraPathPlayer::GetTangentFromDistance(float Dist) const
{
    // Unlike the frame version, which limits its input, a distance past the last key stops the
    // program.
    KALVRET_ASSERT0(GetMaxDistance() >= Dist);
    BezierCurve* curve;
    float t;
    GetPositionFromDist(Dist, &curve, &t);
    return VecToVec_Quaternion(MUVECTOR(0, 0, 1), curve->GetTangent(t));
}
