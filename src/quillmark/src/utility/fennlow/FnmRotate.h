// The rotate family (ids 20-31): integer angles from degrees (x 182.04445,
// truncated) by a constant, a speed, an acceleration, a sine, goal legs on
// the angles or on the speed, their random forms, and an eraser that clears
// the rotation and scale of the leaf's matrix. Totals are never reduced to
// one turn.
#pragma once
#include "FnmCurve.h"

// Normal (20), Add (21), Accel (22).
class _fnmRotateNormal : public _fnkMomBase {
public:
    // The constant, speed and acceleration forms share this one class. The derived types below
    // override none of the per-frame methods, so a change to ExecCallingNow or Exec reaches ids
    // 20, 21 and 22 together.
    FNM_MODULE(_fnmRotateNormal, 20);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    // Held in integer units, where one turn is 65536: 90 degrees times 182.04445 is cut to 16384,
    // and 1 degree to 182. Two turns stay 131072, since totals are not wrapped.
    QmRotation m_Rot;
    QmRotation m_Add;  // Accel: the next frame's increment

protected:
    // Protected so that a derived constructor can choose the form. It stays 0 for the plain
    // constant.
    int m_nKind = 0;
};

class _fnmRotateAdd : public _fnmRotateNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateAdd(t, b, l); }
    static QmUint32 GetId() { return 21; }
    _fnmRotateAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

class _fnmRotateAccel : public _fnmRotateNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateAccel(t, b, l); }
    static QmUint32 GetId() { return 22; }
    // The base constructor runs first with the constant form's setup, so whatever this constructor
    // sets comes on top of it.
    _fnmRotateAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

// RandomNormal (23), RandomAdd (24), RandomAccel (25): p0-p5 ranges, p6
// random mode, p7 counter kind (Add, Accel).
class _fnmRotateRandomNormal : public _fnkMomBase {
public:
    // All three random forms keep their state here, unlike the scale family, where each random
    // form is a class of its own. A field added for one of them is carried by the others too.
    FNM_MODULE(_fnmRotateRandomNormal, 23);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmRotation m_Rot;
    // Kept as floats, while m_Rot holds whole units. A draw of 0.004 degrees is about 0.73 of a
    // unit and would become 0 if it were cut to an integer at this point.
    QmVector   m_Rnd;  // degrees
    QmVector   m_Add, m_Accel;

protected:
    int m_nKind = 0;
};

class _fnmRotateRandomAdd : public _fnmRotateRandomNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateRandomAdd(t, b, l); }
    static QmUint32 GetId() { return 24; }
    _fnmRotateRandomAdd(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

class _fnmRotateRandomAccel : public _fnmRotateRandomNormal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateRandomAccel(t, b, l); }
    static QmUint32 GetId() { return 25; }
    _fnmRotateRandomAccel(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

// Sin (26) and RandomSin (27).
class _fnmRotateSin : public _fnkMomBase {
public:
    // The plain and random sine run through the same methods. The random type adds just an id and
    // a constructor, so the difference between them has to be carried by m_bRandom.
    FNM_MODULE(_fnmRotateSin, 26);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmRotation m_Rot;
    QmFloat32  m_fSpeed = 0.0f;
    QmVector   m_Center, m_Amplitude;
    QmFloat32  m_fStartAngle = 0.0f;

protected:
    bool m_bRandom = false;
    void _SetValueRandomParam();
    void _SetResult();
};

class _fnmRotateRandomSin : public _fnmRotateSin {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateRandomSin(t, b, l); }
    static QmUint32 GetId() { return 27; }
    _fnmRotateRandomSin(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
};

// Goal (28) and RandomGoal (29).
class _fnmRotateGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmRotateGoal, 28);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    void ControlCallback(int Param0, int Param1) override;
    // All three are integer rotations, so a leg runs between unwrapped angles: a goal of 720
    // degrees is 131072, a different end from 0 even though both look the same.
    QmRotation m_Rot, m_Start, m_End;
    QmUint32   m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32  m_fTime = 0.0f, m_fCount = 0.0f, m_fSubCount = 0.0f, m_fCoefficient = 0.0f;

protected:
    // The extra flag lets the random type choose its form before the body of this constructor
    // runs. Setting m_bRandom afterwards, in the derived constructor, would be too late for
    // anything this constructor does with it.
    _fnmRotateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random);
    bool _SetParam(bool renewTime);
    bool m_bRandom = false;
    fnm::SetList m_Sets;
};

class _fnmRotateRandomGoal : public _fnmRotateGoal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmRotateRandomGoal(t, b, l); }
    static QmUint32 GetId() { return 29; }
    _fnmRotateRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmRotateGoal(t, b, l, true) {}
};

class _fnmRotateAddGoal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmRotateAddGoal, 30);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    void ControlCallback(int Param0, int Param1) override;
    // The running angle is in integer units, while the speed that feeds it is in float degrees.
    // Mixing the two without the 182.04445 factor would be wrong by that factor.
    QmRotation m_RotTotal;
    QmVector   m_Vec, m_Start, m_End;  // degrees a frame
    QmUint32   m_uSetNum = 0;
    const _fndMomParam* m_pParam = nullptr;
    QmFloat32  m_fCount = 0.0f, m_fSubCount = 0.0f;

private:
    void _SetParam();
    fnm::SetList m_Sets;
};

class _fnmRotateErase : public _fnkMomBase {
public:
    FNM_MODULE(_fnmRotateErase, 31);
    // This is the one stage the eraser overrides. It keeps no fields, works directly on the matrix
    // it is handed, and has no Exec of its own.
    void ExecCallingNow(QmMatrix* m, float) override;
};
