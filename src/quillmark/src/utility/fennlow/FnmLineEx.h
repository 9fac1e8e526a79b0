// Line module (id 102, tag "MPBE"): short-lived moving lines emitted in
// batches at an interval from a point, sphere or box, each with a trail of
// its last centre points, a velocity slowed by a resistance, an acceleration
// and a colour over its age; every frame all live lines are rebuilt into one
// buffer as camera-facing ribbons and queued on the leaf's primitive
// renderable as one entry of one triangle strip a line.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkHeap;

class _fnmLineEx : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 38;

    struct _line {
        _line*      m_pPre;
        _line*      m_pNext;
        QmBool      m_bDelete;
        QmVector*   m_pCenterPos;  // m_nBeltNum points, 0 newest
        QmSint32    m_nBeltNum, m_nMode;
        QmkHeap*    m_pHeap;
        _fnmLineEx* m_pLine;
        QmVector    m_Accel, m_Velocity;
        QmFloat32   m_fCounter, m_fFrame, m_fLife, m_fResist;
        QmSint32    m_nResistOp;
        QmFloat32   m_fWidth;

        void _main(void* slot, float rate, QmMatrix* pMomMatrix, bool build);
        void _refreshPolygonLine(_qmkPrimitivePolygon* vtx, QmColor c, QmMatrix* pMomMatrix);
        void _refreshPrimitiveLine(_qmkPrimitivePoint* pts, QmColor c);
    };

    _fnmLineEx(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmLineEx() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 102; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    QmColor _getLineColor(float f);

    // ---- read by tests ----
    int CountLines() const;
    QmSint32 GetWritten() const { return m_nVertex; }
    QmSint32 GetSlots() const { return m_nSlots; }
    const _line* GetLines() const { return m_pLineTop; }
    const _qmkPrimitivePolygon* GetVertices() const { return m_pTexVtx; }

private:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }
    bool  _create();
    void  _deleteCheck();
    void  _release();
    void  SetErrorAndRelease();
    float _getBetweenValue(float min, float max) const;

    _qmkPrimEntryTex3D    m_Primitive;
    _qmkPrimitivePolygon* m_pTexVtx;
    _qmkPrimitivePoint*   m_pPointVtx;
    _line*                m_pLineTop;
    QmBool                m_bCalcPoly;
    QmFloat32             m_fCount;
    QmSint32              m_nVertex;
    QmSint32              m_nSurface;
    QmUint32              m_nBlendMode;
    QmFloat32             m_fMaxColorFrame;
    QmSint32              m_nSlots;  // lines the buffer holds
    bool                  m_bPoolWarned;
};
