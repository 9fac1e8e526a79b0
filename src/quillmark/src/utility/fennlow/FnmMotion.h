// Model and motion modules (ids 230, 500-502): which model the leaf shows,
// a sequencer of motion infos for model, camera, sprite and light leaves, a
// model sequencer that also carries the model along with one of its nodes,
// and a plain frame counter. They act through the renderable's resource,
// motion-frame and motion-link operations.
#pragma once
#include "FnmCurve.h"

class _fnmModelSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmModelSet, 230);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    QmkEssenceBase* m_pModel = nullptr;
    QmkEssenceBase* m_pLastModel = nullptr;
    QmSint32  m_nModelCount = 0, m_nModel = 0;
    QmFloat32 m_fCount = 0.0f;

private:
    bool _Attach();
};

enum : uint16_t {
    FNM_MOTION_NOT_FIRST = 0x1,
    FNM_MOTION_LINKING   = 0x2,
    FNM_MOTION_RELEASE   = 0x4,
    FNM_MOTION_BACKWARDS = 0x8,
};

// What both sequencers share: the info list and its order, the frame
// window, loops and waits, and the motion link.
class _fnmMotionSequencer : public _fnkMomBase {
public:
    _fnmMotionSequencer(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, QmUint32 listWord,
                        QmUint32 infoWords);
    void ExecCallingAfter(QmMatrix*, float) override;

    QmUint32  m_uInfoNum = 0, m_uInfoNumMax = 0;
    QmSint32  m_nInfoLoopNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fFrame = 0.0f, m_fFrameEnd = 0.0f, m_fFrameCut = 0.0f;
    QmSint32  m_nLoopNum = 0;
    QmFloat32 m_fMotLinkRate = 0.0f, m_fMotLinkSpeed = 1.0f, m_fMotLinkFrame = 0.0f;
    QmFloat32 m_fLoopWait = 0.0f, m_fShiftInfoWait = 0.0f;
    QmkEssenceBase* m_pInstHMT = nullptr;

protected:
    bool _Advance();            // false when the sequence has ended
    void _DetermineInfoNum();
    void _Notice(QmUint32 switchWord);
    void _SetMotionLink(QmUint32 switchWord, QmFloat32 linkFrame);
    void _LinkStep(float TimeRate);
    QmkEssenceBase* _Resource(int list, QmUint32 no);  // entry no of the leaf's resource list
    QmUint32 _ResourceNum(int list);
    QmkSpangleBase* _Renderable();
    fnm::SetList m_Infos;
};

class _fnmMotionSet : public _fnmMotionSequencer {
public:
    FNM_MODULE(_fnmMotionSet, 500);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    QmFloat32 m_fFrameStart = 0.0f, m_fFrameSpeed = 0.0f;

protected:
    // Starts the current info; advance: chooses the next one first (the
    // transfer of a finished info), else reloads the one selected.
    virtual void _SetMotionInfo(bool advance);
};

// A motion-moved node's place for translate mode 0-6: the node's own place,
// or with x, y, z (modes 1-3) or two of them (4-6) taken from (px, py, pz).
QmVector FnmNodeStepPlace(const QmVector& node, float px, float py, float pz, QmSint32 mode);

class _fnmModelMotionSet : public _fnmMotionSequencer {
public:
    FNM_MODULE(_fnmModelMotionSet, 501);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void Exec(QmMatrix* m, float) override;
    void SetExternControlParam(unsigned ParamNo, float Value) override;
    void ClearExternControlParam() override;
    QmFloat32 m_pfExtParam[2] = {0.0f, 0.0f};  // start frame, speed
    QmUint32  m_bRenewMat = 0;
    QmMatrix  m_MoveMat, m_MoveMatTemp;
    QmSint32  m_nSetChangedNum = 0;

private:
    void _SetMotionInfo();
    void _CalculateMotionMoved();
    bool m_bHeldAtEnd = false;
};

class _fnmMotionFrameSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmMotionFrameSet, 502);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void Exec(QmMatrix*, float) override {}
};
