// ObjectMovePathPlayer: moves a level object along one of its move paths:
// a straight walk to a label, then along the curves by arc length until the
// last label. Position scripts start as the object passes them, time scripts
// when the path frame reaches them; both become tasks of the object's task
// manager. Three eased relative rotations (yaw, pitch, roll) run beside.
#pragma once
#include "KalvretDataInterface.h"

class BriVMTaskManager;

class ObjectMovePathPlayer {
public:
    enum : PxSint32 {
        MOVESTATUS_NONE = -1,
        MOVESTATUS_PATHTRACE = 0,
        MOVESTATUS_GOTOLABEL = 1,
        MOVESTATUS_ENDOFPATH = 2,
    };

    struct ResultData {
        PxSint32               MoveStatus_;
        float                  MoveSpeed_;       // distance per update
        MUVECTOR               vPos_;
        MUVECTOR               vDir_;            // horizontal, unit length (or zero) after an update
        MUVECTOR               vUp_;
        MUVECTOR               vRight_;
        float                  Rool_;
        PxSint32               DirLock_;         // bits 0..2 keep x, y, z of the previous direction
        const IObjectMovePath* pObjPathData_;    // not owned
        float                  PathDist_;
        PxUint32               GotoLabel_;       // label walked to, or the next label ahead
        bool                   PitchLock_;
        MUVECTOR               vOldPos_;
        MUVECTOR               vPosDiff_;
    };

    ObjectMovePathPlayer() { Initialize(); }
    void Initialize();

    void SetTargetBriVMTaskManager(BriVMTaskManager* Mgr);   // not owned
    void SetMovePath(const IObjectMovePath* Path, PxUint32 StartLabel, PxUint32 StartFrame);
    void SetGotoLabel(PxUint32 Label);
    void SetPosition(const MUVECTOR& Pos);
    void SetMoveSpeed(float Speed) { SrcParam_.MoveSpeed_ = Speed; }
    float GetMoveSpeed() const { return SrcParam_.MoveSpeed_; }
    void SetRool(float Rool) { SrcParam_.Rool_ = Rool; }
    void SetDirLock(PxSint32 Lock) { SrcParam_.DirLock_ = Lock; }
    void SetPitchLock(bool Lock) { SrcParam_.PitchLock_ = Lock; }

    void Update();
    const ResultData& GetResult() const { return LastUpdateParam_; }
    // No curve (and t = -1) when Dist lies past the whole path.
    void GetPositionFromDist(float Dist, const BezierCurve** OutCurve, float* OutT) const;
    PxUint32 GetPathFrame() const { return PathFrame_; }

    void SetRelativeYaw(float Rad, PxUint32 Frame);
    void SetRelativePitch(float Rad, PxUint32 Frame);
    void SetRelativeRoll(float Rad, PxUint32 Frame);
    void UpdateRelativeRot(const MUVECTOR& PathDir);
    const MUQUATER& GetRelativeRot() const { return RelativeRot_; }
    void ResetRelativeRot();

private:
    // One of the three ramps, over its own fields.
    struct Ramp {
        bool&     Need;
        float&    DefRad;
        float&    CurRad;
        float&    TrgRad;
        PxUint32& CurFrame;
        PxUint32& MaxFrame;
    };
    Ramp YawRamp() { return {NeedYaw_, YawDefRad_, YawCurRad_, YawTrgRad_, YawCurFrame_, YawMaxFrame_}; }
    Ramp PitchRamp()
    {
        return {NeedPitch_, PitchDefRad_, PitchCurRad_, PitchTrgRad_, PitchCurFrame_, PitchMaxFrame_};
    }
    Ramp RollRamp() { return {NeedRoll_, RollDefRad_, RollCurRad_, RollTrgRad_, RollCurFrame_, RollMaxFrame_}; }
    static void StartRamp(const Ramp& ramp, float Rad, PxUint32 Frame);
    static void StepRamp(const Ramp& ramp);

    void UpdatePosition();
    void SearchPosScript(float LabelDist);
    // Point and tangent of a label; a label past the curves sits at the end
    // of the last curve, and one of a path without curves at the origin.
    void LabelPoint(const ObjectMovePathLabel& label, MUVECTOR* pos, MUVECTOR* dir) const;
    const ObjectMovePathLabel* LastLabel() const;
    void StartScript(PxUint32 ID, const std::string& ScriptFileName);

    BriVMTaskManager* pTargetBriVMTaskMgr_;
    PxUint32          NextTimeScript_;
    PxUint32          PathFrame_;
    PxUint32          NextPosScript_;
    ResultData        LastUpdateParam_;
    ResultData        SrcParam_;
    MUVECTOR          GotoLbl_vMoveDir_;
    float             GotoLbl_Dist_;
    MUQUATER          RelativeRot_;
    bool              NeedYaw_;
    float             YawDefRad_, YawCurRad_, YawTrgRad_;
    PxUint32          YawCurFrame_, YawMaxFrame_;
    bool              NeedPitch_;
    float             PitchDefRad_, PitchCurRad_, PitchTrgRad_;
    PxUint32          PitchCurFrame_, PitchMaxFrame_;
    bool              NeedRoll_;
    float             RollDefRad_, RollCurRad_, RollTrgRad_;
    PxUint32          RollCurFrame_, RollMaxFrame_;
};
