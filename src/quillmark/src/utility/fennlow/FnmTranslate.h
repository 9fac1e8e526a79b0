// The translate family (ids 0-11): a constant, a velocity, an acceleration, a
// sine, goal legs on the position or on the velocity, a spline, and the
// random forms of each, moving the leaf's matrix every frame. Accumulation
// lives in the module, never in the matrix (the leaf rebuilds it each frame).
#pragma once
#include "FnmCurve.h"
#include "QmkInterpolation.h"

// The same bit means different things in the two groups: 0x0001 is a light frame in a plain member
// but a computed frame in a random one, so test a flag word only with the constants of its own
// group. In a random member the bits combine, 0x0001 | 0x0002 = 0x0003 being a computed frame of a
// light kind.
enum : uint16_t {
    FNM_TRANS_LIGHT = 0x0001,         // plain members: a light frame kind, Exec does nothing
    FNM_RND_COMPUTED = 0x0001,        // random members: a frame has been computed
    FNM_RND_LIGHT = 0x0002,           // random members: a light frame kind
};

// Keeps no fields and does not override ExecCallingNow: a constant has no per-frame value to work
// out, so nothing is carried in this class from one frame to the next.
class _fnmTranslateNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateNormal, 0);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
};

// Add (1) and Accel (2): the closed form of t on the counter kind.
class _fnmTranslateAdd : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateAdd, 1);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    // Because the offset comes from t and not from a running sum, m_Vec does not depend on its
    // value in the frame before, and a skipped frame leaves no drift.
    QmVector m_Vec, m_BaseVec;

protected:
    // Protected so that the derived acceleration class can reach it; a plain Add keeps the false
    // given here.
    bool m_bAccel = false;
};

// Overrides none of the virtual methods, so each call runs Add's code. A change to Add's methods
// therefore changes both ids.
class _fnmTranslateAccel : public _fnmTranslateAdd {
public:
    // Creates the module with new, so whoever receives the pointer has to see to its release.
    // SetUp and GetId are declared here so that, named through this class, they give an Accel with
    // id 2.
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmTranslateAccel(t, b, l); }
    static QmUint32 GetId() { return 2; }
    _fnmTranslateAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

class _fnmTranslateSin : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateSin, 6);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmVector  m_Vec;
    QmFloat32 m_fSpeed = 0.0f;
    // Centre and amplitude are held per axis, but the single m_fSpeed serves all three, so the
    // axes swing at the same rate and differ only in range and midpoint.
    QmVector  m_Center, m_Amplitude;
};

// Has no Draw override, so drawing falls to the base class, as it does in the other two goal
// classes. ControlCallback is the extra entry through which a control event reaches the module
// outside the frame calls.
class _fnmTranslateGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateGoal, 8);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    QmVector  m_Vec, m_Start, m_End;
    // Starts at 1, so a new module counts its start as local until something clears this.
    QmUint32  m_bStartLocal = 1;
    QmUint32  m_uSetNum = 0;
    // Null from construction until a set is taken up; it points at const words, so the module
    // reads the record and does not change it.
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fCount = 0.0f, m_fSubCount = 0.0f;

private:
    // Reports success or failure, unlike the AddGoal version, which returns nothing.
    bool _SetParam();
    fnm::SetList m_Sets;
    const _fndBranchControl* m_pBranchCtrl;
};

class _fnmTranslateSpline : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateSpline, 9);
    void ExecCalling1st(QmMatrix* m, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmkInterpolationKBSpline m_Spline;
    QmVector m_Vec;
    // A copy held by value, so it stays valid after the matrix passed to a call has gone or been
    // rebuilt.
    QmMatrix m_1stCallMat;
    _TRANS_VEC_TYPE m_nVecType = _TRANS_VEC_TYPE_LOCAL;

private:
    // SetList hands out its records by index, Words(i) for i below Num().
    fnm::SetList m_Keys;
};

// The legs act on the velocity, so two vectors are needed: the current one and m_VecTotal, the
// running sum. The sum has to stay in the module because the leaf's matrix starts afresh each
// frame.
class _fnmTranslateAddGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateAddGoal, 10);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    QmVector  m_VecTotal, m_Vec, m_Start, m_End;
    QmUint32  m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fCount = 0.0f, m_fSubCount = 0.0f;

private:
    void _SetParam();
    fnm::SetList m_Sets;
};

// RandomNormal (3), RandomAdd (4), RandomAccel (5).
class _fnmTranslateRandomNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateRandomNormal, 3);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmVector m_Vec, m_Rnd;
};

// Stands apart from _fnmTranslateAdd: its velocity is kept in m_Add and the sum in m_Vec, with no
// closed form to fall back on, so the state must survive between frames.
class _fnmTranslateRandomAdd : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateRandomAdd, 4);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmVector m_Vec, m_Add;
};

// Derives straight from the base and not from RandomAdd, though the plain Accel does derive from
// Add. A change to RandomAdd's methods has to be repeated here if both should follow it.
class _fnmTranslateRandomAccel : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateRandomAccel, 5);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmVector m_Vec, m_Add, m_Accel;
};

class _fnmTranslateRandomSin : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateRandomSin, 7);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void Draw(QmMatrix* m, float TimeRate) override;
    QmVector  m_Vec;
    QmFloat32 m_fSpeed = 0.0f;
    QmVector  m_Center, m_Amplitude;
    // Kept as a field because the angle must stay the same between frames for the sine to run on
    // smoothly.
    QmFloat32 m_fStartAngle = 0.0f;

private:
    void _SetValueRandomParam();
    void _SetResult();
};

class _fnmTranslateRandomGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateRandomGoal, 11);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    QmVector  m_Vec, m_Start, m_End;
    QmUint32  m_bStartLocal = 1;
    QmUint32  m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32 m_fTime = 0.0f, m_fCount = 0.0f, m_fSubCount = 0.0f, m_fCoefficient = 0.0f;

private:
    // Takes a flag that Goal's version lacks, so each caller must decide whether the leg's time is
    // renewed along with the set.
    bool _SetParam(bool renewTime);
    fnm::SetList m_Sets;
    const _fndBranchControl* m_pBranchCtrl;
};
