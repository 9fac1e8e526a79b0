// The UV modules (ids 300-303): texture coordinates of the leaf's renderable
// scrolled linearly, by a sine, by the direction the camera looks from, or
// set from values a send-parameter module hands over. The leaf clears the
// renderable's UV state every frame, so an added offset lasts one frame.
#pragma once
#include "FnmCurve.h"

// The vector form of the helper library's direction-to-rotation.
void _fnkVectorToRotation(QmRotation* rot, const QmVector* v);

class _fnmUvScrollByCameraDirection : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUvScrollByCameraDirection, 300);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix*, float) override;
    QmFloat32 m_fUV[2] = {0.0f, 0.0f};
    QmVector  m_NormalVec;

private:
    bool m_bShort = false;  // a record too short to read at all
    fnm::SetList m_U, m_V;
};

class _fnmUvScrollNormal : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUvScrollNormal, 301);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix*, float) override;
    QmFloat32 m_fUV[2] = {0.0f, 0.0f};
};

class _fnmUvScrollSin : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUvScrollSin, 302);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix*, float) override;
    QmFloat32 m_fUV[2] = {0.0f, 0.0f};
    QmFloat32 m_fSpeed = 0.0f;
    QmFloat32 m_fCenter[2] = {0.0f, 0.0f}, m_fAmplitude[2] = {0.0f, 0.0f};
};

class _fnmUvSet : public _fnkMomBase {
public:
    FNM_MODULE(_fnmUvSet, 303);
    void ExecCallingNow(QmMatrix*, float) override;
    void SetExternControlParam(unsigned ParamNo, float Value) override;
    void ClearExternControlParam() override;
    QmFloat32 m_pfExtParam[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
