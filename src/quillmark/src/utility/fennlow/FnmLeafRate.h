// Modules that change how their leaf lives: its local time rate from sent
// values (650), a detach from its parent's movement at a given time (602),
// and a wrap that keeps it inside a box travelling in front of the camera
// (810001).
#pragma once
#include "FnmCurve.h"

class _fnmTimeRate : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTimeRate, 650);
    ~_fnmTimeRate() override;  // the leaf returns to the trunk's rate
    void ExecCallingNow(QmMatrix*, float) override;
    void SetExternControlParam(unsigned ParamNo, float Value) override;
    void ClearExternControlParam() override { m_pfExtParam = 0.0f; }
    QmFloat32 m_pfExtParam = 0.0f;
};

class _fnmDetachCoordinate : public _fnkMomBase {
public:
    FNM_MODULE(_fnmDetachCoordinate, 602);
    void Exec(QmMatrix*, float) override;
    bool m_bDone = false;
};

class _fnmTranslateWrap : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTranslateWrap, 810001);
    void ExecCallingNow(QmMatrix* m, float) override;
};
