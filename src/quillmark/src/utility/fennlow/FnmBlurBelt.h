// Blur belt module (id 120, tag "MBBT"): the ribbon tail's sibling that
// remembers the paths of two nodes of the branch's coordinate model (the two
// ends of a blade, say) and spans a strip between them, through splines,
// widened, coloured per edge, faded after its life, queued on the leaf's
// primitive renderable as one world-space triangle strip.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;
struct _fndBranchControl;

class _fnmBlurBelt : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 37;

    _fnmBlurBelt(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmBlurBelt() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 120; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingAfter(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    // ---- read by tests ----
    QmSint32 GetPairNum() const { return m_nPair; }
    QmSint32 GetNewestKey() const { return m_nKey; }
    QmSint32 GetFadeStep() const { return m_nFadeAlpha; }
    const _qmkPrimitivePolygon* GetVertices() const { return m_pVtx; }

protected:
    // Runs at the end of every vertex update that placed the belt (two keys
    // or more); a derived module may rewrite the vertices there.
    virtual void _AfterUpdateVertex() {}
    _qmkPrimitivePolygon* _Vertices() { return m_pVtx; }
    QmSint32              _VertexNum() const { return 2 * m_nPair; }

private:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }
    void    _Release();
    void    _SetInit();
    void    _UpdateVertex(float TimeRate, QmMatrix* pMomMatrix);
    void    _FadeOut();
    void    _GetNodeWorldPos2(QmVector* e1, QmVector* e2, QmMatrix* pMomMatrix);
    void    _RevisionVertex(QmVector* e, const QmVector* w, int j, QmSint32 kind, float amount);
    QmColor _GetUseColor(int edge, float alpha, QmColor keep);
    void    _CalculateFBUV(const QmVector* position, float* u, float* v);
    void    _PullToCamera(QmVector* p);

    QmSint32  m_nPair, m_nMaxKey, m_nKey, m_nFadeAlpha;
    QmFloat32 m_fCount, m_fLastCount;
    _qmkPrimEntryTex3D        m_Primitive;
    QmkSpanglePrimitive*      m_pQmkPrimitive;
    QmkEssenceBase*           m_pTex;
    _qmkPrimitivePolygon*     m_pVtx;
    QmSint32*                 m_pAlpha;  // 0..255 a vertex
    QmVector*                 m_pPos1;
    QmVector*                 m_pPos2;
    void*                     m_pKey1;  // QmkInterpolationKBSpline::Key[m_nMaxKey]
    void*                     m_pKey2;
    QmFloat32*                m_pTime;
    QmBool*                   m_pUse;
    QmkInterpolationKBSpline* m_cSpline1;
    QmkInterpolationKBSpline* m_cSpline2;
    const _fndBranchControl*  m_pBranchCtrl;
    bool                      m_bPoolWarned;
};
