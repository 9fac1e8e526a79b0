// The send-parameter family (ids 700-712): a curve reduced to one number a
// frame, handed to the first module after it in the leaf's chain that is not
// itself a sender, through that module's SetExternControlParam, once for
// every number of its target list. Add, Accel and their random forms send
// their value through a clamp (none, on, or wrapped into the range).
#pragma once
#include "FnmCurve.h"
#include "QmkInterpolation.h"

// What every sender shares: the target list (p0), the receiver found at the
// first frame, and the value of the frame.
class _fnmSendParamBase : public _fnkMomBase {
public:
    _fnmSendParamBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words);
    void ExecCalling1st(QmMatrix* m, float TimeRate) final;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix*, float TimeRate) final;

    _fnkMomBase* m_pTaregt = nullptr;
    QmFloat32    m_fValue = 0.0f;

protected:
    // The member's first-frame work, once its receiver is known.
    virtual void _Start(float TimeRate) { (void)TimeRate; }
    // The number sent this frame.
    virtual float _SendValue(float TimeRate) { (void)TimeRate; return m_fValue; }
    float _Clamped(QmUint32 modeWord) const;  // the clamp words follow the mode word
    fnm::SetList m_Targets;
};

#define FNM_SEND_MODULE(Class, Id, Words)                                                         \
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)      \
    {                                                                                           \
        return new Class(t, b, l);                                                              \
    }                                                                                           \
    static QmUint32 GetId() { return Id; }                                                      \
    static constexpr QmUint32 kWords = Words;                                                   \
    Class(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)

class _fnmSendParamNormal : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamNormal, 700, 2);
    void _Start(float) override;
};

// Add (701) and Accel (702): p1 rate, p2 counter kind, p3-p5 clamp.
class _fnmSendParamAdd : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamAdd, 701, 6);
    void ExecCallingNow(QmMatrix*, float) override;
    float _SendValue(float) override { return _Clamped(3); }

protected:
    bool m_bAccel = false;
};

class _fnmSendParamAccel : public _fnmSendParamAdd {
public:
    FNM_SEND_MODULE(_fnmSendParamAccel, 702, 6);
};

// Sin (703) and RandomSin (707).
class _fnmSendParamSin : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamSin, 703, 6);
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void _Start(float) override;
    QmFloat32 m_fSpeed = 0.0f, m_fCenter = 0.0f, m_fAmplitude = 0.0f, m_fStartAngle = 0.0f;

protected:
    _fnmSendParamSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words) : _fnmSendParamBase(t, b, l, words) {}
    void _SetValueRandomParam();
    void _SetResult();
    bool m_bRandom = false;
};

class _fnmSendParamRandomSin : public _fnmSendParamSin {
public:
    FNM_SEND_MODULE(_fnmSendParamRandomSin, 707, 11);
};

// RandomNormal (704), RandomAdd (705), RandomAccel (706): p1, p2 range, p3
// random mode, then (Add, Accel) p4 counter kind and p5-p7 clamp.
class _fnmSendParamRandomNormal : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamRandomNormal, 704, 4);
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void _Start(float) override;
    float _SendValue(float) override { return m_nKind ? _Clamped(5) : m_fValue; }
    QmFloat32 m_fAdd = 0.0f, m_fAccel = 0.0f;

protected:
    _fnmSendParamRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, int kind);
    float _Draw();
    int m_nKind = 0;  // 0 normal, 1 add, 2 accel
};

class _fnmSendParamRandomAdd : public _fnmSendParamRandomNormal {
public:
    FNM_SEND_MODULE(_fnmSendParamRandomAdd, 705, 8);
};

class _fnmSendParamRandomAccel : public _fnmSendParamRandomNormal {
public:
    FNM_SEND_MODULE(_fnmSendParamRandomAccel, 706, 8);
};

// Goal (708), AddGoal (709), RandomGoal (711): goal legs on one number; the
// first frame folds a late start on a looping list into one cycle.
class _fnmSendParamGoal : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamGoal, 708, 3);
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    void _Start(float) override;
    float _SendValue(float) override { return m_nKind == 1 ? m_fValueTotal : m_fValue; }
    QmFloat32 m_fValueTotal = 0.0f, m_fStart = 0.0f, m_fEnd = 0.0f;
    QmUint32  m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fTime = 0.0f, m_fCount = 0.0f, m_fSubCount = 0.0f, m_fCoefficient = 0.0f;

protected:
    _fnmSendParamGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, int kind);
    bool _SetParam(bool renewTime);
    int m_nKind = 0;  // 0 goal, 1 add goal, 2 random goal
    fnm::SetList m_Sets;
};

class _fnmSendParamAddGoal : public _fnmSendParamGoal {
public:
    FNM_SEND_MODULE(_fnmSendParamAddGoal, 709, 3);
};

class _fnmSendParamRandomGoal : public _fnmSendParamGoal {
public:
    FNM_SEND_MODULE(_fnmSendParamRandomGoal, 711, 4);
};

class _fnmSendParamSpline : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamSpline, 710, 3);
    void ExecCallingNow(QmMatrix*, float) override;
    void _Start(float) override;
    QmkInterpolationKBSpline m_Spline;

private:
    fnm::SetList m_Keys;
};

class _fnmSendParamEqualSpace : public _fnmSendParamBase {
public:
    FNM_SEND_MODULE(_fnmSendParamEqualSpace, 712, 3);
    void _Start(float) override;
    float _SendValue(float TimeRate) override { return m_fValue * TimeRate; }
};
