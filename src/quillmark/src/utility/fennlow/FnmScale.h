// The scale family (ids 40-50): factors along the leaf's own axes from a
// constant, a growth, an acceleration, a sine, goal legs on the factors or on
// the growth, and the random forms, whose uniform flag may draw one factor
// for all three axes. Growths add to 1; nothing compounds in the matrix.
#pragma once
#include "FnmCurve.h"

// Normal (40), Add (41), Accel (42): which one is the member's id.
class _fnmScaleNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleNormal, 40);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    // Rewritten in full by each ExecCallingNow, with no memory of the last frame, so the scale
    // follows the counter even if that jumps.
    QmScale _Scl;

protected:
    int m_nKind = 0;  // 0 normal, 1 add, 2 accel
};

class _fnmScaleAdd : public _fnmScaleNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmScaleAdd(t, b, l); }
    static QmUint32 GetId() { return 41; }
    // Only the constructor differs from the base: it sets the kind to 1 and asks for a fourth
    // parameter word. The per-frame work is inherited.
    _fnmScaleAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

class _fnmScaleAccel : public _fnmScaleNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmScaleAccel(t, b, l); }
    static QmUint32 GetId() { return 42; }
    _fnmScaleAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

// RandomNormal (43), RandomAdd (44), RandomAccel (45).
class _fnmScaleRandomNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleRandomNormal, 43);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmScale  m_Scl;
    // The draw stays here between redraws, apart from m_Scl, which is derived from it again in
    // each frame.
    QmVector m_Rnd;
};

// Adds its growth up in m_Scl, where the non-random Add recomputes from the counter. A growth that
// may be redrawn midway has no single value that could be multiplied by the whole count.
class _fnmScaleRandomAdd : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleRandomAdd, 44);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmScale  m_Scl;
    QmVector m_Add;
};

class _fnmScaleRandomAccel : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleRandomAccel, 45);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmScale  m_Scl;
    // m_Add is the step for the next pass, worked out from m_Accel at the end of the current one.
    // It is zero until ExecCallingNow has run once.
    QmVector m_Add, m_Accel;
};

class _fnmScaleSin : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleSin, 46);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmScale   m_Scl;
    QmFloat32 m_fSpeed = 0.0f;
    // Set once in ExecCalling1st from fixed bounds. Later frames read them and only the sine
    // changes.
    QmVector  m_Center, m_Amplitude;
};

class _fnmScaleRandomSin : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleRandomSin, 47);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmScale   m_Scl;
    QmFloat32 m_fSpeed = 0.0f;
    QmVector  m_Center, m_Amplitude;
    // Needs a field because it is drawn along with the bounds. The non-random sine reads its start
    // angle straight from the parameters.
    QmFloat32 m_fStartAngle = 0.0f;

private:
    // Must run before _SetResult, which uses the speed, bounds and start angle drawn here. A frame
    // without a redraw calls _SetResult alone.
    void _SetValueRandomParam();
    void _SetResult();
};

// Goal (48) and RandomGoal (49) share the leg state; the random one draws
// its goal, leg time and coefficient at each load.
class _fnmScaleGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleGoal, 48);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    void ControlCallback(int Param0, int Param1) override;
    // m_Vec is what Exec applies; m_Start and m_End bound the current leg. All three begin at 1,
    // so the first leg leaves from the leaf's own size.
    QmVector  m_Vec, m_Start, m_End;
    QmUint32  m_uSetNum = 0;
    // Points at the words of the loaded set and is not owned. It stays null if the constructor
    // fails, so the error check has to come before any use.
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fTime = 0.0f, m_fCount = 0.0f, m_fSubCount = 0.0f, m_fCoefficient = 0.0f;

protected:
    // Takes the flag as an argument because the body already needs it, for the number of parameter
    // words, the set stride and the first load.
    _fnmScaleGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random);
    // Returns false when the leg time is not above zero, in which case m_Vec already equals the
    // goal.
    bool _SetParam(bool renewTime);
    bool m_bRandom = false;
    fnm::SetList m_Sets;
};

class _fnmScaleRandomGoal : public _fnmScaleGoal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmScaleRandomGoal(t, b, l); }
    static QmUint32 GetId() { return 49; }
    // The base constructor does all the work, including the first random draw; nothing is left to
    // do here.
    _fnmScaleRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmScaleGoal(t, b, l, true) {}
};

class _fnmScaleAddGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScaleAddGoal, 50);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    void ControlCallback(int Param0, int Param1) override;
    // The sum of the growths, and the only value here that reaches the matrix. m_Vec is the growth
    // per frame, so m_Start and m_End are growths too, not sizes.
    QmScale   m_SclTotal;
    QmVector  m_Vec, m_Start, m_End;
    QmUint32  m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fCount = 0.0f, m_fSubCount = 0.0f;

private:
    // Returns nothing, unlike the goal form's loader: it changes the leg's ends and count but
    // leaves m_Vec and the total alone.
    void _SetParam();
    fnm::SetList m_Sets;
};
