// Lightning module (id 600, tag "MTHU"): a spline through a few jittered key
// positions, sampled into a poly-line of jittered points, widened into a
// camera-facing ribbon whose colour runs from a start through a middle to an
// end colour. Centres and poly-line may be re-randomised at intervals; the
// ribbon is split into texture segments queued as 3-D strips on the leaf's
// primitive renderable, each segment with its own surface.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class QmkInterpolationKBSpline;

class _fnmThunder : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 13;
    static constexpr QmUint32 kZoneWords = 11, kKeyWords = 14;

    struct _PolyLineInfo {
        QmVector            Center;   // spline position
        QmVector            VecC2P;   // jitter
        QmVector            PolyPos;  // Center + VecC2P
        const _fndMomParam* pInfoParam;
        QmFloat32           fWidth;   // half width
        QmColorReal         Col;
        QmSint32            nColPos;  // -1 start gradient, 0 middle, 1 end gradient
    };
    struct _ColorInfo {
        QmColorReal Col, ColBase, ColTolerance;
    };

    _fnmThunder(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmThunder() override;

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 600; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingFinished(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    // ---- read by tests ----
    QmUint32 GetPointNum() const { return m_uPolyLineNum; }
    QmUint32 GetSegmentNum() const { return m_uTexSurfNum; }
    QmUint32 GetPointsPerSegment() const { return m_uPolyNum4Tex; }
    const _PolyLineInfo* GetPoints() const { return m_pPolyInfo; }
    const _qmkPrimitivePolygon* GetVertices() const { return m_pVtx; }
    const _qmkPrimEntryTex3D* GetEntries() const { return m_pPrimitive; }
    static void _ClipColorTolerance(QmColorReal* tolerance, const QmColorReal* base);

private:
    void _RefreshCenterPos(QmMatrix* pMomMatrix, bool random);
    void _RefreshPolyLine();
    void _Refresh();
    void _SetRandomColor(QmColorReal* out, const QmColorReal* base, const QmColorReal* tolerance);
    void _release();
    const _fndMomParam* Set(QmUint32 word, QmUint32 need) const;

    _qmkPrimEntryTex3D*       m_pPrimitive;
    QmUint32                  m_nBlendMode;
    QmkInterpolationKBSpline* m_Spline;
    void*                     m_pKey;  // QmkInterpolationKBSpline::Key[m_uKeyNum]
    QmUint32                  m_uKeyNum;
    QmVector*                 m_pCenter;
    _qmkPrimitivePolygon*     m_pVtx;     // 2 a point: positions, colours, U
    _qmkPrimitivePolygon*     m_pSegVtx;  // each segment's own run, shared pairs doubled
    _PolyLineInfo*            m_pPolyInfo;
    QmUint32                  m_uPolyLineNum;
    QmFloat32                 m_fPolyLineNum;
    QmFloat32                 m_fWidthBase, m_fWidthTolerance;
    _ColorInfo                m_tColor[3];
    QmMatrix                  m_InvMomMat;
    QmUint32                  m_uTexSurfNum, m_uPolyNum4Tex;
    QmFloat32                 m_fCenterCount, m_fPolyLineCount;
    QmFloat32                 m_fGradeS2M, m_fGradeM2E;
    QmFloat32                 m_fTexTilingNum;
    bool                      m_bPoolWarned;
};
