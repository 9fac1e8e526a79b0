// Scratch ribbon.
#include "FnrScratchMom.h"

#include "FnmGeometry.h"
#include "QmkHeap.h"
#include "QmkMath.h"
#include "zt_harw/ZtScalar.h"

#include <cmath>

using namespace fnm;

// p1 ring vertex count, p2-p3 module time window, p5-p7 and p9-p11 the two
// points' offsets from node 0, p12 U per unit of distance, p13 first seed,
// p14 spread, p15 stretch.
_fnmScratch::_fnmScratch(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l), m_pVtx{}, m_Primitive{}, m_nVtx(0), m_NowVtx(0), m_RandSeed(0), m_SumUV(0.0f),
      m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr), m_bPoolWarned(false)
{
    SetTag(QMK_TAG('S', 'C', 'R', 'T'));
    SetIsDraw();
    Words(this, kParamWords);
}

_fnmScratch::~_fnmScratch() { _Release(); }

void _fnmScratch::_Release()
{
    if (m_pVtx[0]) QmkHeapFree(m_pVtx[0]);
    m_pVtx[0] = nullptr;
}

void _fnmScratch::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const _fndMomParam* w = GetParam();
    m_RandSeed = S(w, 13);
    // The pair written last uses the index after the write index: an odd or
    // too small ring would be written past its end.
    if (S(w, 1) < 2 || S(w, 1) % 2 != 0) {
        SetError();
        return;
    }
    m_nVtx = QmSint32(FnmFitVertexPool(QmUint32(S(w, 1)) / 2, 2, "SCRT", &m_bPoolWarned)) * 2;
    m_pVtx[0] = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * size_t(m_nVtx)));
    if (!m_pVtx[0]) {
        SetError();
        return;
    }
    for (QmSint32 k = 0; k < m_nVtx; ++k)
        m_pVtx[0][k].SetXYZUVC(30.0f * float(k % 2), 0.0f, float(k), float(k), float(k % 2), 0xFFFFFFFFu);
}

void _fnmScratch::ExecCallingNow(QmMatrix* pMomMatrix, float)
{
    QmkSpangleBase* coord = _pBranchStatus ? _pBranchStatus->pCoordSpangle : nullptr;
    if (CheckError() || !m_pVtx[0] || !coord) return;
    const _fndMomParam* w = GetParam();
    const float t = GetMyCounter();
    // Written as a test for inside: a NaN bound holds no time.
    if (!(t >= F(w, 2) && t <= F(w, 3))) return;

    QmMatrix base, node, m;
    QmkMatrixUnit(&base);
    const QmUint32 target = m_pBranchCtrl ? m_pBranchCtrl->CoordTarget : 0;
    if (target == 1 && _pTrunkStatus) base = _pTrunkStatus->MasterMatrix;
    else if (target == 2 && pMomMatrix) base = *pMomMatrix;
    QmkMatrixUnit(&node);
    coord->GetNodeMatrix(&node, 0u);
    QmkMatrixMul(&m, &base, &node);
    auto point = [&](QmUint32 off) {
        QmMatrix p;
        QmkMatrixTranslateXYZ(&p, F(w, off), F(w, off + 1), F(w, off + 2), &m);
        QmVector v;
        QmkMatrixGetTranslate(&v, &p);
        return v;
    };
    const QmVector p1 = point(5), p2 = point(9);

    // A private sequence: the shared generators are put back as they were.
    const ZtUint64 oldF = ZtRandomSeed(ZtUint64(m_RandSeed)), oldI = ZtRandomSeedI(ZtUint64(m_RandSeed));
    const float f = ZtRandom(1.0f);
    ZtRandomSeed(oldF);
    ZtRandomSeedI(oldI);
    // A 32-bit counter: a first seed at the top of the range wraps.
    m_RandSeed = QmSint32(QmUint32(m_RandSeed) + 1u) % 10000;

    _qmkPrimitivePolygon* v = m_pVtx[0];
    if (m_NowVtx == 0) {
        m_SumUV = 0.0f;
    } else {
        const _qmkPrimitivePolygon& last = v[m_NowVtx - 2];
        const float dx = p1.x - last._Posx, dy = p1.y - last._Posy, dz = p1.z - last._Posz;
        m_SumUV += std::sqrt(dx * dx + dy * dy + dz * dz) * (F(w, 15) * f + 1.0f);
    }
    const float s = f * F(w, 14);
    const QmVector dv((p1.x - p2.x) * s, (p1.y - p2.y) * s, (p1.z - p2.z) * s);
    QmkSpangleBase* leaf = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    const QmColor col = leaf ? leaf->GetMaterialColor()->GetColor() : 0xFFFFFFFFu;
    const float u = m_SumUV * F(w, 12);
    v[m_NowVtx].SetXYZUVC(p1.x + dv.x, p1.y + dv.y, p1.z + dv.z, u, 0.0f, col);
    v[m_NowVtx + 1].SetXYZUVC(p2.x - dv.x, p2.y - dv.y, p2.z - dv.z, u, 1.0f, col);
    m_NowVtx = (m_NowVtx + 2) % m_nVtx;
}

void _fnmScratch::ExecCallingFinished(QmMatrix*, float) { _Release(); }

// The strip drawn is the ring from its start to the write index.
void _fnmScratch::DrawCallingNow(QmMatrix*, float)
{
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (!prim || !m_pVtx[0]) return;
    m_Primitive[0]._Primitive = m_pVtx[0];
    m_Primitive[0]._Point = QmUint32(m_NowVtx < m_nVtx ? m_NowVtx : m_nVtx);
    m_Primitive[0]._Corner = 0;
    m_Primitive[0]._Surface = -1;
    prim->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_Primitive[0]);
}
