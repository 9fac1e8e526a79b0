// Scratch ribbon (5032): a trail left by two points fixed to node 0 of the
// effect's coordinate renderable, one vertex pair a frame in a ring, spread
// and stretched by a private random sequence, U growing with the distance
// travelled; queued as a world-space textured strip on the leaf's primitive
// renderable.
#pragma once
#include "FnrGameMom.h"
#include "QmkPrimitive.h"
#include "QmkSpanglePrimitive.h"

struct _fndBranchControl;

class _fnmScratch : public _fnkMomBase {
public:
    static constexpr QmUint32 kParamWords = 16;

    _fnmScratch(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
    ~_fnmScratch() override;
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    {
        return new _fnmScratch(t, b, l);
    }
    static QmUint32 GetId() { return 5032; }

    void ExecCalling1st(QmMatrix* m, float rate) override;
    void ExecCallingNow(QmMatrix* m, float rate) override;
    void ExecCallingFinished(QmMatrix* m, float rate) override;
    void ExecCallingAfter(QmMatrix*, float) override {}
    void DrawCallingNow(QmMatrix* m, float rate) override;

    _qmkPrimitivePolygon* m_pVtx[3];       // the first is used: m_nVtx vertices, runtime heap
    _qmkPrimEntryTex3D    m_Primitive[3];   // the first is used
    QmSint32  m_nVtx;       // ring size, even, 2 or more
    QmSint32  m_NowVtx;     // the next pair's first index
    QmSint32  m_RandSeed;   // the next frame's seed, 0..9999
    QmFloat32 m_SumUV;      // distance travelled, stretched

private:
    void _Release();
    const _fndBranchControl* m_pBranchCtrl;
    bool                     m_bPoolWarned;
};
