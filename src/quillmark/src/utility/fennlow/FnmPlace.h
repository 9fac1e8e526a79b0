// Placement modules (ids 60-63): the leaves of one generation placed by
// their index in it, on a fan or circle, along a line, at one of a list of
// authored locations, or along a polygonal outline with an orientation. The
// offset is applied to the leaf matrix every frame.
#pragma once
#include "FnmCurve.h"

class _fnmPlaceFanShaped : public _fnkMomBase {
public:
    FNM_MODULE(_fnmPlaceFanShaped, 60);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float TimeRate) override;
    QmAngle m_nAng = 0;
};

class _fnmPlaceLineShaped : public _fnkMomBase {
public:
    FNM_MODULE(_fnmPlaceLineShaped, 61);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float) override;
    QmVector m_Pos;
};

class _fnmPlaceSelectLocation : public _fnkMomBase {
public:
    FNM_MODULE(_fnmPlaceSelectLocation, 62);
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix*, float TimeRate) override;
    void ExecCallingAfter(QmMatrix*, float) override { fnm::KeepOrStop(this); }
    void Exec(QmMatrix* m, float) override;
    QmMatrix m_Mat;
    QmUint32 m_uSelected = 0;

private:
    void _SetRandomParam();
    fnm::SetList m_Locations;
};

class _fnmPlacePolygonShaped : public _fnkMomBase {
public:
    struct _stVertex {
        QmVector m_vPos;
        QmSint32 m_nNum;
        QmSint32 m_nWay;
    };
    FNM_MODULE(_fnmPlacePolygonShaped, 63);
    ~_fnmPlacePolygonShaped() override;
    void ExecCalling1st(QmMatrix*, float) override;
    void ExecCallingNow(QmMatrix* m, float) override;
    QmVector   m_vPos, m_vNormal, m_vNormal2;
    QmRotation m_Rot;
    QmSint32   m_nParaNum = 0;
    _stVertex* m_pVertex = nullptr;

private:
    void _Establishment(const QmVector* up, const QmVector* front);
    fnm::SetList m_Vertices;
};
