// Move path playing: go to label, path trace, end of path; script starts and
// the relative rotation ramps.
#include "ObjectMovePathPlayer.h"

#include "BriVMTaskManager.h"
#include "KalvretAssert.h"

// Steps a position along a path as a small state machine: GOTOLABEL walks straight to a label,
// PATHTRACE follows the curves by distance, ENDOFPATH holds the last label. Setters write
// SrcParam_; Update advances it and copies it to LastUpdateParam_, so GetResult shows a change
// only after the next Update. A path and a task manager must both be set before Update, the
// manager first, because setting it rewinds the frame and both script cursors. The rotation ramps
// run apart from this and advance only in UpdateRelativeRot.
void ObjectMovePathPlayer::Initialize()
{
    ResultData& s = SrcParam_;
    s.MoveStatus_ = MOVESTATUS_NONE;
    s.MoveSpeed_ = 0.0f;
    s.vPos_ = MUVECTOR(0, 0, 0);
    s.vDir_ = MUVECTOR(0, 0, 1);
    s.vUp_ = MUVECTOR(0, 1, 0);
    s.vRight_ = MUVECTOR(1, 0, 0);
    s.Rool_ = 0.0f;
    s.DirLock_ = 0;
    s.pObjPathData_ = nullptr;
    s.PathDist_ = 0.0f;
    s.GotoLabel_ = 0xFFFFFFFFu;
    s.PitchLock_ = false;
    s.vOldPos_ = MUVECTOR(0, 0, 0);
    s.vPosDiff_ = MUVECTOR(0, 0, 0);
    LastUpdateParam_ = SrcParam_;
    pTargetBriVMTaskMgr_ = nullptr;
    NextTimeScript_ = 0;
    NextPosScript_ = 0;
    PathFrame_ = 0;
    GotoLbl_vMoveDir_ = MUVECTOR(0, 0, 1);
    GotoLbl_Dist_ = 0.0f;
    RelativeRot_ = MUQUATER(0, 0, 0, 1);
    // The ramp fields have no initialisers in the class, so this call gives them their first
    // values during construction.
    ResetRelativeRot();
}

void ObjectMovePathPlayer::SetTargetBriVMTaskManager(BriVMTaskManager* Mgr)
{
    pTargetBriVMTaskMgr_ = Mgr;
    PathFrame_ = 0;
    NextTimeScript_ = 0;
    NextPosScript_ = 0;
}

void ObjectMovePathPlayer::SearchPosScript(float LabelDist)
{
    const IObjectMovePath* path = SrcParam_.pObjPathData_;
    const PxUint32 n = path->GetObjectPositionScriptNum();
    // The count itself means no script is left, as a lookup at that index finds nothing.
    NextPosScript_ = n;
    for (PxUint32 i = 0; i < n; ++i) {
        // The first match in list order wins, so scripts must be stored by ascending distance. The
        // 0.01 keeps a script lying just before the label: for a label at 5.0, one at 4.995 is
        // still taken and one at 4.98 is skipped.
        if (path->GetObjectPositionScript(i)->BezDist_ + 0.01f >= LabelDist) {
            NextPosScript_ = i;
            return;
        }
    }
}

void ObjectMovePathPlayer::LabelPoint(const ObjectMovePathLabel& label, MUVECTOR* pos, MUVECTOR* dir) const
{
    const IObjectMovePath* path = SrcParam_.pObjPathData_;
    const BezierCurve* curve = label.pBezCrv_;
    float t = label.BezT_;
    if (!curve && path->GetBezierCurveNum() > 0) {
        curve = path->GetBezierCurve(path->GetBezierCurveNum() - 1);
        t = 1.0f;
    }
    if (!curve) {
        *pos = MUVECTOR(0, 0, 0);
        *dir = MUVECTOR(0, 0, 1);
        return;
    }
    *pos = curve->GetPos(t);
    *dir = curve->GetTangent(t);
}

const ObjectMovePathLabel* ObjectMovePathPlayer::LastLabel() const
{
    const IObjectMovePath* path = SrcParam_.pObjPathData_;
    const PxUint32 n = path->GetMovePathLabelNum();
    return n ? path->GetMovePathLabel(n - 1) : nullptr;
}

void ObjectMovePathPlayer::SetGotoLabel(PxUint32 Label)
{
    KALVRET_ASSERT0(SrcParam_.pObjPathData_ != __null);
    const PxUint32 GotoLabel = Label;
    KALVRET_ASSERT0(SrcParam_.pObjPathData_->GetMovePathLabel( GotoLabel ) != __null);
    const ObjectMovePathLabel* label = SrcParam_.pObjPathData_->GetMovePathLabel(GotoLabel);
    SrcParam_.MoveStatus_ = MOVESTATUS_GOTOLABEL;
    SrcParam_.GotoLabel_ = Label;
    // The cursor follows the label, so going to an earlier label lets the scripts beyond it start
    // again.
    SearchPosScript(label->BezDist_);
    MUVECTOR point, tangent;
    LabelPoint(*label, &point, &tangent);
    const MUVECTOR d = point - SrcParam_.vPos_;
    // Direction and distance are fixed here for the whole walk; a position changed later needs
    // this computed anew, which is why SetPosition comes back through this method.
    MUVECTORNormalize(&GotoLbl_vMoveDir_, d);
    GotoLbl_Dist_ = MUVECTORLength(d);
}

void ObjectMovePathPlayer::SetMovePath(const IObjectMovePath* Path, PxUint32 StartLabel, PxUint32 StartFrame)
{
    SrcParam_.pObjPathData_ = Path;
    // Needs the path stored just above, since the label is looked up in it.
    SetGotoLabel(StartLabel);
    PathFrame_ = StartFrame;
    const PxUint32 n = Path->GetTimeScriptNum();
    NextTimeScript_ = n;
    for (PxUint32 i = 0; i < n; ++i) {
        // Scripts before the start frame are skipped and one on that frame is kept: with frames
        // 50, 100, 200 and a start at 100 the cursor becomes 1.
        if (Path->GetTimeScript(i)->TrgFrame_ >= StartFrame) {
            NextTimeScript_ = i;
            break;
        }
    }
    const ObjectMovePathLabel* pPathLbl = Path->GetMovePathLabel(StartLabel);
    KALVRET_ASSERT0(pPathLbl != __null);
    SearchPosScript(pPathLbl->BezDist_);
}

void ObjectMovePathPlayer::SetPosition(const MUVECTOR& Pos)
{
    SrcParam_.vPos_ = Pos;
    // This restarts the straight walk even while the curves are being traced; the target is then
    // the next label ahead.
    SetGotoLabel(SrcParam_.GotoLabel_);
}

void ObjectMovePathPlayer::StartScript(PxUint32 ID, const std::string& ScriptFileName)
{
    pTargetBriVMTaskMgr_->AddBriVMTaskFromFile(ID, ScriptFileName);
}

void ObjectMovePathPlayer::Update()
{
    KALVRET_ASSERT0(SrcParam_.pObjPathData_ != __null);
    KALVRET_ASSERT0(pTargetBriVMTaskMgr_ != __null);
    UpdatePosition();
    LastUpdateParam_ = SrcParam_;
    const IObjectMovePath* path = SrcParam_.pObjPathData_;
    // Every script due starts in the same update. UpdatePosition has already advanced the frame,
    // so the first update after a start at frame 0 compares with 1 and starts scripts for frames 0
    // and 1.
    while (const ObjectTimeScript* script = path->GetTimeScript(NextTimeScript_)) {
        if (script->TrgFrame_ > PathFrame_) break;
        StartScript(script->ID_, script->ScriptFileName_);
        ++NextTimeScript_;
    }
}

void ObjectMovePathPlayer::UpdatePosition()
{
    ResultData& s = SrcParam_;
    const IObjectMovePath* path = s.pObjPathData_;
    s.vOldPos_ = s.vPos_;
    const MUVECTOR oldDir = s.vDir_;
    switch (s.MoveStatus_) {
    case MOVESTATUS_GOTOLABEL: {
        // With 5 left and speed 2 the distance goes 3, 1, -1, so the third update arrives; the
        // point snaps to the label and the overshoot of 1 is dropped.
        GotoLbl_Dist_ -= s.MoveSpeed_;
        if (GotoLbl_Dist_ <= 0.0f) {
            const ObjectMovePathLabel* label = path->GetMovePathLabel(s.GotoLabel_);
            LabelPoint(*label, &s.vPos_, &s.vDir_);
            s.MoveStatus_ = MOVESTATUS_PATHTRACE;
            s.PathDist_ = label->BezDist_;
            // With no label after this one the index stays put, and the next trace step finds that
            // label reached and ends the path.
            if (path->GetMovePathLabel(s.GotoLabel_ + 1)) s.GotoLabel_ += 1;
            if (PX_DEBUG) KALVRET_LOG("Change Move Status GOTOLABEL to PATHTRACE");
            GotoLbl_vMoveDir_ = MUVECTOR(0, 0, 0);
            GotoLbl_Dist_ = -1.0f;
        } else {
            s.vPos_ += GotoLbl_vMoveDir_ * s.MoveSpeed_;
            s.vDir_ = GotoLbl_vMoveDir_;
        }
        break;
    }
    case MOVESTATUS_PATHTRACE: {
        s.PathDist_ += s.MoveSpeed_;
        // One fast step may pass several labels; the index can run one beyond the last, which is
        // how the end is detected.
        while (const ObjectMovePathLabel* label = path->GetMovePathLabel(s.GotoLabel_)) {
            if (label->BezDist_ > s.PathDist_) break;
            s.GotoLabel_ += 1;
        }
        if (path->GetMovePathLabel(s.GotoLabel_)) {
            const BezierCurve* curve;
            float t;
            GetPositionFromDist(s.PathDist_, &curve, &t);
            if (curve) {
                s.vPos_ = curve->GetPos(t);
                s.vDir_ = curve->GetTangent(t);
            } else {
                // A label past the curves: the end of the last curve.
                const ObjectMovePathLabel end = {nullptr, 1.0f, s.PathDist_, 0};
                LabelPoint(end, &s.vPos_, &s.vDir_);
            }
        } else {
            const ObjectMovePathLabel* last = LastLabel();
            s.MoveStatus_ = MOVESTATUS_ENDOFPATH;
            // Brings the index back from one beyond the end to the last label, so SetPosition
            // still has a valid target.
            s.GotoLabel_ -= 1;
            LabelPoint(*last, &s.vPos_, &s.vDir_);
            s.PathDist_ = last->BezDist_;
            if (PX_DEBUG) KALVRET_LOG("Change Move Status PATHTRACE to ENDOFPATH");
        }
        const ObjectPositionScript* script = path->GetObjectPositionScript(NextPosScript_);
        // Uses the same 0.01 margin as SearchPosScript. At most one position script starts per
        // step; a second one at the same distance waits for a later trace step.
        if (script && script->BezDist_ <= s.PathDist_ + 0.01f) {
            StartScript(script->ID_, script->ScriptFileName_);
            ++NextPosScript_;
        }
        break;
    }
    case MOVESTATUS_ENDOFPATH:
        LabelPoint(*LastLabel(), &s.vPos_, &s.vDir_);
        break;
    default:
        if (PX_DEBUG) KALVRET_LOG("Illigal Move Status.  Value =%d", s.MoveStatus_);
        s.vPos_ = MUVECTOR(0, 0, 0);
        s.vDir_ = MUVECTOR(0, 0, 1);
        break;
    }
    s.vPosDiff_ = s.vPos_ - s.vOldPos_;
    // Locked components are put back before normalising, so they can still be rescaled: old x 0.6
    // locked into a new direction (0, 0, 1) gives (0.6, 0, 1), and x ends near 0.51.
    if (s.DirLock_ & 1) s.vDir_.x = oldDir.x;
    if (s.DirLock_ & 2) s.vDir_.y = oldDir.y;
    if (s.DirLock_ & 4) s.vDir_.z = oldDir.z;
    s.vDir_.y = 0.0f;
    MUVECTORNormalize(&s.vDir_, s.vDir_);
    PathFrame_ += 1;
}

void ObjectMovePathPlayer::GetPositionFromDist(float Dist, const BezierCurve** OutCurve, float* OutT) const
{
    KALVRET_ASSERT0(SrcParam_.pObjPathData_ != __null);
    const IObjectMovePath* path = SrcParam_.pObjPathData_;
    *OutCurve = nullptr;
    *OutT = -1.0f;
    float total = 0.0f;
    for (PxUint32 i = 0; i < path->GetBezierCurveNum(); ++i) {
        const float len = path->GetBezierCurveLength(i);
        total = total + len;
        // With curve lengths 10 and 5, distance 12 stops at the second curve with total 15, and 5
        // - (15 - 12) = 2 is the distance into it. Exactly 10 still belongs to the end of the
        // first curve.
        if (total >= Dist) {
            *OutCurve = path->GetBezierCurve(i);
            *OutT = (*OutCurve)->GetTFromDist(len - (total - Dist), 1e-10f);
            return;
        }
    }
}

void ObjectMovePathPlayer::StartRamp(const Ramp& ramp, float Rad, PxUint32 Frame)
{
    ramp.TrgRad = Rad;
    ramp.MaxFrame = Frame;
    ramp.CurFrame = 0;
    // Starting from the current angle lets a new ramp take over from an unfinished one without a
    // jump.
    ramp.DefRad = ramp.CurRad;
    ramp.Need = true;
}

void ObjectMovePathPlayer::StepRamp(const Ramp& ramp)
{
    // From 0 to 1 in 4 frames gives 0.25, 0.5, 0.75, 1. A length of 0 frames goes straight to the
    // target and never divides by zero.
    if (ramp.CurFrame < ramp.MaxFrame) {
        ramp.CurFrame += 1;
        ramp.CurRad = (ramp.TrgRad - ramp.DefRad) * float(ramp.CurFrame) / float(ramp.MaxFrame) + ramp.DefRad;
    } else {
        ramp.CurRad = ramp.TrgRad;
    }
}

void ObjectMovePathPlayer::SetRelativeYaw(float Rad, PxUint32 Frame) { StartRamp(YawRamp(), Rad, Frame); }
void ObjectMovePathPlayer::SetRelativePitch(float Rad, PxUint32 Frame) { StartRamp(PitchRamp(), Rad, Frame); }
void ObjectMovePathPlayer::SetRelativeRoll(float Rad, PxUint32 Frame) { StartRamp(RollRamp(), Rad, Frame); }

void ObjectMovePathPlayer::UpdateRelativeRot(const MUVECTOR& PathDir)
{
    RelativeRot_ = MUQUATER(0, 0, 0, 1);
    MUVECTOR pitchAxis;
    MUVECTORCross(&pitchAxis, MUVECTOR(0, 1, 0), PathDir);
    const struct {
        Ramp     ramp;
        MUVECTOR axis;
    } steps[] = {{YawRamp(), MUVECTOR(0, 1, 0)}, {PitchRamp(), pitchAxis}, {RollRamp(), PathDir}};
    for (const auto& step : steps) {
        // Need stays set after a ramp has finished, so its final angle is applied on each call
        // until ResetRelativeRot.
        if (!step.ramp.Need) continue;
        StepRamp(step.ramp);
        MUQUATER q;
        MUQUATERRotationAxis(&q, step.axis, step.ramp.CurRad);
        // Rotations do not commute: the order yaw, pitch, roll and the side of this product
        // together decide the result.
        RelativeRot_ = q * RelativeRot_;
    }
}

void ObjectMovePathPlayer::ResetRelativeRot()
{
    // The list holds copies of the ramps, but their members are references, so the writes reach
    // the player's own fields.
    for (const Ramp& ramp : {YawRamp(), PitchRamp(), RollRamp()}) {
        ramp.Need = false;
        ramp.DefRad = ramp.CurRad = ramp.TrgRad = 0.0f;
        ramp.CurFrame = ramp.MaxFrame = 0;
    }
}
