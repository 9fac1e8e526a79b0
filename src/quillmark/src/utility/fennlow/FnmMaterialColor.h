// Material-colour modules (ids 200-207): one colour a frame from a constant,
// a sine, random draws, goal legs per channel, or a table looked up by the
// leaf's distance to the camera or by the camera's view angle, handed to the
// leaf's renderable as its material colour (target 0) or general colour by a
// blend mode. The leaf resets both colours every frame.
#pragma once
#include "FnmCurve.h"

class _fnmMaterialColorNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmMaterialColorNormal, 200);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix*, float) override;
    QmColorReal m_Col{1.0f, 1.0f, 1.0f, 1.0f};

protected:
    _fnmMaterialColorNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, QmUint32 targetWord);
    QmUint32 m_uTargetWord = 4;  // the blend-mode word follows it
};

class _fnmMaterialColorSin : public _fnmMaterialColorNormal {
public:
    FNM_MODULE(_fnmMaterialColorSin, 201);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    QmFloat32   m_fSpeed = 0.0f;
    QmColorReal m_Amplitude{0.0f, 0.0f, 0.0f, 0.0f};
};

class _fnmMaterialColorRandomNormal : public _fnmMaterialColorNormal {
public:
    FNM_MODULE(_fnmMaterialColorRandomNormal, 202);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;

private:
    void _Draw();
};

class _fnmMaterialColorRandomSin : public _fnmMaterialColorNormal {
public:
    FNM_MODULE(_fnmMaterialColorRandomSin, 203);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    QmFloat32   m_fSpeed = 0.0f;
    QmColorReal m_LowCol{0.0f, 0.0f, 0.0f, 0.0f}, m_Amplitude{0.0f, 0.0f, 0.0f, 0.0f};
    QmFloat32   m_fStartAngle = 0.0f;

private:
    void _SetValueRandomParam();
    void _SetResult();
};

// Goal (204) and RandomGoal (205): four independent channels of goal legs.
class _fnmMaterialColorGoal : public _fnmMaterialColorNormal {
public:
    struct _stColorInfo {
        const _fndMomParam* m_pParam;  // null: the channel has stopped
        QmFloat32 m_fCol, m_fStartCol, m_fEndCol;
        QmUint32  m_uSetNum;
        QmFloat32 m_fTime, m_fCount, m_fSubCount, m_fCoefficient;
    };
    FNM_MODULE(_fnmMaterialColorGoal, 204);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ControlCallback(int Param0, int Param1) override;
    _stColorInfo m_pColInfo[4];

protected:
    _fnmMaterialColorGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, bool random);
    bool _SetParam(int c, bool renewTime);
    bool m_bRandom = false;
    fnm::SetList m_Sets[4];
};

class _fnmMaterialColorRandomGoal : public _fnmMaterialColorGoal {
public:
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) { return new _fnmMaterialColorRandomGoal(t, b, l); }
    static QmUint32 GetId() { return 205; }
    _fnmMaterialColorRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmMaterialColorGoal(t, b, l, true) {}
    void ControlCallback(int, int) override {}
};

// SetByCamDist (206) and SetByCamDire (207): a table of (key, r, g, b, a).
class _fnmMaterialColorSetByCamDist : public _fnmMaterialColorNormal {
public:
    FNM_MODULE(_fnmMaterialColorSetByCamDist, 206);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float) override;

protected:
    _fnmMaterialColorSetByCamDist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, QmUint32 words, QmUint32 targetWord);
    void _Lookup(float key);
    fnm::SetList m_Table;
};

class _fnmMaterialColorSetByCamDire : public _fnmMaterialColorSetByCamDist {
public:
    FNM_MODULE(_fnmMaterialColorSetByCamDire, 207);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float) override;
    QmVector m_NormalVec;
};
