// Screen texture module (id 611, tag "MPBE"): one textured rectangle over the
// screen whose four corners move in pixels and change colour along linear key
// tracks, with texture coordinates that may scroll in a frame window; queued
// each frame on the leaf's primitive renderable as a 2-D textured polygon.
#pragma once
#include "FnmGeometry.h"
#include "QmkSpanglePrimitive.h"

class _fnmTexScreen : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 19;
    static constexpr QmUint32 kTrackWords = 16;  // words of a corner's track set

    // A linear key track of four values.
    struct _ElementCtrl {
        QmBool    bMove;
        QmFloat32 StartElem[4], EndElem[4], CurElem[4], VaryElem[4];
        QmSint32  StartFrame, EndFrame, CurFrame, MaxFrame;
        QmFloat32 m_fCount, m_fSubCount;

        void _InitElement();
        void _CalcCurElemnt(int frame, float rate);
    };
    static_assert(sizeof(_ElementCtrl) == 92 && offsetof(_ElementCtrl, StartFrame) == 68);

    _fnmTexScreen(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    ~_fnmTexScreen() override;  // frees the vertices and tracks

    static _fnkMomBase* SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
    static QmUint32     GetId() { return 611; }

    void ExecCalling1st(QmMatrix* pMomMatrix, float TimeRate) override;
    void ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;
    void DrawCallingNow(QmMatrix* pMomMatrix, float TimeRate) override;

    const _qmkPrimitivePolygon* GetVertices() const { return m_pVtx; }

protected:
    // For modules that give the corners another way: at least minWords words.
    _fnmTexScreen(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf, QmUint32 minWords);
    // Fills the four position and colour tracks from the record; false (the
    // module then refuses itself) when a set is missing or short.
    virtual bool _SetTracks(const _fndMomParam* p);
    virtual QmUint32 _MatColorWord() const { return 18; }   // the material colour switch
    virtual bool     _UseMatrix() const { return QmUint32(m_nMode) <= 1; }

    void _refreshPolygon(bool scroll, QmMatrix* unused);

    _qmkPrimEntryTex2D    m_Primitive;
    _qmkPrimitivePolygon* m_pVtx;
    _ElementCtrl*         m_ElementPos;
    _ElementCtrl*         m_ElementCol;
    QmSint32  m_nMode, m_nSortGroup;
    QmFloat32 m_fZValue;
    QmBool    m_bPunch;
    QmFloat32 m_fUSpeed, m_fVSpeed;
    QmSint32  m_nUVStart, m_nUVEnd;
    QmBool    m_bDraw;
    QmUint32  m_nBlendMode;
    QmBool    m_bGetMatColor;
};
