// Ribbon tail modules (tag "MBBT"): the billboard tail (id 122) remembers the
// path of one point (the leaf, or a node of the branch's coordinate model)
// and builds a camera-facing strip around it; the blur belt (id 120)
// remembers the paths of two nodes and spans the strip between them. Both
// run their history through splines (the tail also through straight lines),
// rebuild the strip every frame, fade it out after their life and queue it on
// the leaf's primitive renderable as one world-space triangle strip.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;
struct _fndBranchControl;

class _fnmBillboardTail : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 28;

    _fnmBillboardTail(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmBillboardTail() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 122; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingAfter(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    // Control 0 would carry a vector's address in a 32-bit word: on this
    // system the displacement comes through ControlCallbackVector instead.
    void ControlCallback(int Param0, int Param1) override;
    // Control 0: every key position moved by *v.
    void ControlCallbackVector(int Param0, const QmVector* v);

    // ---- read by tests ----
    QmSint32 GetVertexNum() const { return m_nVertex; }
    QmSint32 GetPositionNum() const { return m_nVertex_2; }
    QmSint32 GetPeriod() const { return m_nPeriod; }
    QmSint32 GetNewestKey() const { return m_nKey; }
    const QmVector* GetKeys() const { return m_pKeyPos; }
    const QmVector* GetPositions() const { return m_pPos; }
    const _qmkPrimitivePolygon* GetVertices() const { return m_pVtx; }
    QmFloat32 GetFadeAlpha() const { return m_fFadeAlpha; }

private:
    QmSint32  S(QmUint32 i) const { return _pParam[i].fnd_s32; }
    QmFloat32 F(QmUint32 i) const { return _pParam[i].fnd_f32; }
    void     _Release();
    void     _SetInit();
    void     _UpdateVertex(float TimeRate, QmMatrix* pMomMatrix);
    void     _FadeOut();
    void     _GetNodeWorldPos(QmVector* out, QmMatrix* pMomMatrix);
    void     _GetLinearPosition(QmVector* out, int i);
    QmColor  _GetUseColor(float alpha, QmColor keep);
    void     _CalculateFBUV(const QmVector* position, float* u, float* v);
    void     _SetSplineKey(int k);

    QmkBlendType          m_nBlendMode;
    QmSint32              m_nVertex, m_nVertex_2, m_nKey, m_nMaxKey, m_nPeriod;
    QmSint32              m_nSegments;  // p5, cut to the vertex pool
    QmFloat32             m_fCount, m_fFadeAlpha, m_fWidth_2, m_fSlide, m_fBufferW, m_fBufferH;
    QmBool                m_bSpline;
    _qmkPrimEntryTex3D    m_Primitive;
    QmkSpanglePrimitive*  m_pQmkPrimitive;
    QmkEssenceBase*       m_pTex;
    _qmkPrimitivePolygon* m_pVtx;
    QmFloat32*            m_pAlpha;
    QmVector*             m_pKeyPos;
    QmBool*               m_pKeyUse;
    QmVector*             m_pPos;
    void*                 m_pKey;  // QmkInterpolationKBSpline::Key[m_nMaxKey]
    QmFloat32*            m_pTime;
    QmkInterpolationKBSpline* m_cSpline;
    const _fndBranchControl*  m_pBranchCtrl;
    bool                  m_bPoolWarned;
};
