// Camera modules (ids 450-452, 550, 612, 150): the environment's camera
// moved to the leaf (eye, target, roll) or given a field of view from sent
// values, and the leaf placed relative to the camera (a lens in front of the
// eye, a turn towards it). All act inside their window only.
#pragma once
#include "FnmCurve.h"

class _fnmCameraPosition : public _fnkMomBase {
public:
    FNM_MODULE(_fnmCameraPosition, 450);
    void ExecCallingNow(QmMatrix* m, float) override;
    QmVector m_vOffset, m_CameraPosition;
};

class _fnmCameraTarget : public _fnkMomBase {
public:
    FNM_MODULE(_fnmCameraTarget, 451);
    void ExecCallingNow(QmMatrix* m, float) override;
    QmVector m_CameraTarget;
};

class _fnmCameraRoll : public _fnkMomBase {
public:
    FNM_MODULE(_fnmCameraRoll, 452);
    void ExecCallingNow(QmMatrix*, float) override;
    void SetExternControlParam(unsigned ParamNo, float Value) override;
    void ClearExternControlParam() override { m_pfExtParam = 0.0f; }
    QmFloat32 m_pfExtParam = 0.0f;
};

class _fnmScreenPerspective : public _fnkMomBase {
public:
    FNM_MODULE(_fnmScreenPerspective, 550);
    void ExecCallingNow(QmMatrix*, float) override;
    void SetExternControlParam(unsigned ParamNo, float Value) override;
    void ClearExternControlParam() override { m_pfExtParam = 0.0f; }
    QmFloat32 m_pfExtParam = 0.0f;
};

class _fnmCameraContactLens : public _fnkMomBase {
public:
    FNM_MODULE(_fnmCameraContactLens, 612);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    QmVector m_Vec;
    QmMatrix m_Mat;

private:
    void _execMode4(QmMatrix* m);
};

class _fnmTurnCamera : public _fnkMomBase {
public:
    FNM_MODULE(_fnmTurnCamera, 150);
    void ExecCallingNow(QmMatrix* m, float) override;
    virtual void RefreshDependCamera(QmMatrix* m) { ExecCallingNow(m, 0.0f); }
};
