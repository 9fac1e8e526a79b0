// Motion modules of the game: the model motion type set (10103), the
// engine's model motion set that hands a motion type with every frame and
// carries a loop's overshoot into the next loop, and the camera no-aspect
// motion set (5000), the engine's motion set without sprite leaves that
// raises a process-wide flag whenever an entry is started by transfer.
#pragma once
#include "FnmMotion.h"
#include "FnrGameMom.h"

class _fnmModelMotionTypeSet : public _fnmMotionSequencer {
public:
    FNM_MODULE(_fnmModelMotionTypeSet, 10103);
    ~_fnmModelMotionTypeSet() override;
    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void Exec(QmMatrix* m, float rate) override;
    void SetExternControlParam(unsigned no, float value) override { m_pfExtParam.Set(no, value); }
    void ClearExternControlParam() override;

    FnrExternSlots<2> m_pfExtParam;   // replace: start frame, play speed
    QmSint32 m_nObjSetId = -1;
    QmUint32 m_bRenewMat = 0;
    QmMatrix m_MoveMat, m_MoveMatTemp;
    QmSint32 m_nSetChangedNum = 0;

private:
    void _SetMotionInfo();
    void _CalculateMotionMoved();
    bool m_bHeldAtEnd = false;
};

// Set when an entry starts by transfer, cleared by the next ExecCallingNow
// (or destruction) of any instance.
extern QmUint32 gChgCameraNoAspectMotion;

class _fnmCameraNoAspectMotionSet : public _fnmMotionSet {
public:
    FNM_MODULE(_fnmCameraNoAspectMotionSet, 5000);
    ~_fnmCameraNoAspectMotionSet() override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    static QmUint32 IsChgCameraNoAspectMotion() { return gChgCameraNoAspectMotion; }

    QmSint32 m_nObjSetId = -1;

protected:
    void _SetMotionInfo(bool advance) override;
};
