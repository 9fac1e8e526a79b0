// Lightning module: centres, poly-line, ribbon and texture segments.
#include "FnmThunder.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"
#include "QmkQuery.h"

#include <new>

namespace {

// Builds a jagged ribbon along a spline, turned to the camera, and hands it to a primitive
// renderable as textured strips. The constructor checks the record and fixes point, segment and
// colour settings; ExecCalling1st then allocates the work arrays. In ExecCallingNow the data runs
// from key positions to spline centres, jittered points and finally two vertices a point, all in
// the module's local space. DrawCallingNow copies those vertices into a run per segment. The
// status bits carry early decisions to later frames, and BUILT holds drawing back until vertices
// exist.
enum : uint16_t {
    BUILT = 0x01, RANDOM_START = 0x02, RANDOM_MIDDLE = 0x04, RANDOM_END = 0x08, RANDOM_WIDTH = 0x10,
    REFRESH_CENTRE = 0x20, REFRESH_LINE = 0x40,
};

using Key = QmkInterpolationKBSpline::Key;

float Jitter(float amplitude) { return (QmkRandom(2.0f) - 1.0f) * amplitude; }

void FreeIf(void* p)
{
    if (p) QmkHeapFree(p);
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

const _fndMomParam* _fnmThunder::Set(QmUint32 word, QmUint32 need) const
{
    // Resolves a set-reference word to its parameters, or null when the set is absent or shorter
    // than need. The word index is not checked here, so the constructor tests GetParamNum before
    // its first call.
    _fndMomParamSet* set = _pDataInst ? _pDataInst->GetParamSet(&_pParam[word]) : nullptr;
    return set && set->ParamNum >= need ? set->pParam.Get() : nullptr;
}

_fnmThunder::_fnmThunder(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_pPrimitive(nullptr), m_nBlendMode(3), m_Spline(nullptr), m_pKey(nullptr),
      m_uKeyNum(0), m_pCenter(nullptr), m_pVtx(nullptr), m_pSegVtx(nullptr), m_pPolyInfo(nullptr), m_uPolyLineNum(0),
      m_fPolyLineNum(0), m_fWidthBase(0), m_fWidthTolerance(0), m_tColor{}, m_uTexSurfNum(0), m_uPolyNum4Tex(0),
      m_fCenterCount(0), m_fPolyLineCount(0), m_fGradeS2M(0), m_fGradeM2E(0), m_fTexTilingNum(0), m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'T', 'H', 'U'));
    SetIsDraw();
    QmkMatrixUnit(&m_InvMomMat);
    // Every word and set the module reads must be there: a short record or set is refused.
    if (!_pParam || GetParamNum() < kParamWords || !Set(6, 2) || !Set(7, kZoneWords) || !Set(8, kZoneWords) ||
        !Set(9, kZoneWords) || !Set(10, 2) || !Set(11, 2)) {
        SetError();
        return;
    }
    const FnmKeyList keys(_pDataInst, &_pParam[12]);
    // The record stores links, and points are one more: 20 gives 21. A stored 0 gives 1 and
    // 0xFFFFFFFF wraps to 0; the test below refuses both.
    const QmUint32 n = _pParam[0].fnd_u32 + 1;
    if (n <= 1 || keys.Num() <= 1 || !keys.AllKeysHave(kKeyWords) || _pParam[2].fnd_s32 <= 0) {
        SetError();
        return;
    }
    // Two vertices a point, and a shared pair doubled per segment: at most the pool.
    m_uPolyLineNum = FnmFitVertexPool(n, 4, "MTHU", &m_bPoolWarned);
    m_fPolyLineNum = float(m_uPolyLineNum);
    m_uKeyNum = keys.Num();
    m_nBlendMode = _pParam[4].fnd_u32;
    m_uTexSurfNum = _pParam[2].fnd_u32;
    // Links per texture segment, rounded down; the last segment takes the remainder. With 23
    // points and 4 segments this is 22 / 4 = 5, and the last gets 7.
    m_uPolyNum4Tex = (m_uPolyLineNum - 1) / m_uTexSurfNum;
    // More segments than links: 3 points and 5 segments give 2 / 5 = 0, so the count becomes 3. A
    // zero length would be a divisor in ExecCalling1st.
    if (m_uPolyNum4Tex == 0) {
        m_uTexSurfNum = m_uPolyLineNum;
        m_uPolyNum4Tex = 1;
    }
    for (int z = 0; z < 3; ++z) {
        const _fndMomParam* w = Set(7 + QmUint32(z), kZoneWords);
        _ColorInfo& c = m_tColor[z];
        // Base and tolerance alternate from word 3 on: red 3 and 4, green 5 and 6, blue 7 and 8,
        // alpha 9 and 10.
        c.ColBase.SetRGBA(w[3].fnd_f32, w[5].fnd_f32, w[7].fnd_f32, w[9].fnd_f32);
        c.ColTolerance.SetRGBA(w[4].fnd_f32, w[6].fnd_f32, w[8].fnd_f32, w[10].fnd_f32);
        _ClipColorTolerance(&c.ColTolerance, &c.ColBase);
        const QmColorReal& t = c.ColTolerance;
        // Without tolerance the colour is final here; otherwise _RefreshPolyLine picks it.
        // Shifting RANDOM_START by 0, 1 and 2 gives 0x02, 0x04 and 0x08, so the three zone bits
        // must stay adjacent and in zone order.
        if (t._r == 0.0f && t._g == 0.0f && t._b == 0.0f && t._a == 0.0f)
            c.Col = c.ColBase;
        else
            SetUserStatus(uint16_t(RANDOM_START << z));
    }
    m_fWidthBase = Set(6, 2)[0].fnd_f32;
    m_fWidthTolerance = Set(6, 2)[1].fnd_f32;
    if (m_fWidthTolerance != 0.0f) SetUserStatus(RANDOM_WIDTH);
}

_fnmThunder::~_fnmThunder() { _release(); }

_fnkMomBase* _fnmThunder::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmThunder(trunk, branch, leaf);
}

void _fnmThunder::_ClipColorTolerance(QmColorReal* tolerance, const QmColorReal* base)
{
    QmFloat32* t[4] = {&tolerance->_r, &tolerance->_g, &tolerance->_b, &tolerance->_a};
    const QmFloat32 b[4] = {base->_r, base->_g, base->_b, base->_a};
    // Narrows the tolerance until base minus and plus tolerance stay within 0 to 1, for a base in
    // that range. Base 0.25 with 0.5 is cut to 0.25 by the first test, base 0.75 with 0.5 to 0.25
    // by the second.
    for (int i = 0; i < 4; ++i) {
        if (*t[i] > b[i]) *t[i] = b[i];
        if (b[i] + *t[i] > 1.0f) *t[i] = 1.0f - b[i];
    }
}

// Runs from the destructor, from ExecCallingFinished and after a failed allocation. Clearing the
// pointers lets it run twice without freeing twice, and a null m_pVtx makes ExecCallingNow and
// DrawCallingNow return early.
void _fnmThunder::_release()
{
    FreeIf(m_pVtx);
    FreeIf(m_pSegVtx);
    FreeIf(m_pPolyInfo);
    FreeIf(m_pCenter);
    FreeIf(m_pKey);
    FreeIf(m_pPrimitive);
    delete m_Spline;
    m_pVtx = m_pSegVtx = nullptr;
    m_pPolyInfo = nullptr;
    m_pCenter = nullptr;
    m_pKey = nullptr;
    m_pPrimitive = nullptr;
    m_Spline = nullptr;
}

// ---- protocol -------------------------------------------------------------------------------

void _fnmThunder::ExecCalling1st(QmMatrix* pMomMatrix, float)
{
    if (CheckError()) return;
    QmkMatrixInvert(&m_InvMomMat, pMomMatrix);
    const QmUint32 n = m_uPolyLineNum;
    m_pKey = QmkHeapAlloc(sizeof(Key) * m_uKeyNum);
    m_pCenter = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * m_uKeyNum));
    m_pPolyInfo = static_cast<_PolyLineInfo*>(QmkHeapAlloc(sizeof(_PolyLineInfo) * n));
    m_pVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * 2 * n));
    // Neighbouring segments both store the pair they share, one extra pair per join: 21 points in
    // 4 segments need 24 pairs, and there is room for 25.
    m_pSegVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * 2 * (n + m_uTexSurfNum)));
    m_pPrimitive = static_cast<_qmkPrimEntryTex3D*>(QmkHeapAlloc(sizeof(_qmkPrimEntryTex3D) * m_uTexSurfNum));
    m_Spline = new QmkInterpolationKBSpline();
    if (!m_pKey || !m_pCenter || !m_pPolyInfo || !m_pVtx || !m_pSegVtx || !m_pPrimitive || !m_Spline) {
        _release();
        SetError();
        return;
    }
    for (QmUint32 k = 0; k < m_uKeyNum; ++k) {
        new (&static_cast<Key*>(m_pKey)[k]) Key{};
        m_pCenter[k] = QmVector{};
    }
    const _fndMomParam* grade = Set(11, 2);
    m_fGradeS2M = float(grade[0].fnd_u32);
    m_fGradeM2E = float(grade[1].fnd_u32);
    m_fTexTilingNum = float(_pParam[3].fnd_s32);
    QmUint32 run = 0, seg = 0;
    float v = 0.0f, step = 0.0f;
    for (QmUint32 i = 0; i < n; ++i) {
        _PolyLineInfo& p = m_pPolyInfo[i];
        p = _PolyLineInfo{};
        p.pInfoParam = Set(i == 0 ? 7 : (i == n - 1 ? 9 : 8), kZoneWords);
        // With 10 points and grades of 3 and 3, points 0 to 2 step along the start gradient, 6 to
        // 9 along the end one and 3 to 5 along neither. In 64 bits the bound can go negative for a
        // grade above the point count, where unsigned subtraction would wrap.
        p.nColPos = i < grade[0].fnd_u32 ? -1 : (int64_t(i) >= int64_t(n) - int64_t(grade[1].fnd_u32) - 1 ? 1 : 0);
        if (run == 0) {
            v = 0.0f;
            // V restarts at 0 with a segment. The last one spreads the tiling over the points
            // left, and a lone point gets step 0 instead of a division by zero.
            if (seg + 1 < m_uTexSurfNum) {
                run = m_uPolyNum4Tex;
                step = m_fTexTilingNum / float(m_uPolyNum4Tex);
            } else {
                run = n - i;
                step = n - i > 1 ? m_fTexTilingNum / float(n - i - 1) : 0.0f;
            }
            ++seg;
        }
        m_pVtx[2 * i].SetUV(0.0f, v);
        m_pVtx[2 * i + 1].SetUV(1.0f, v);
        v += step;
        --run;
        if (!CheckUserStatus(RANDOM_WIDTH)) p.fWidth = m_fWidthBase;
    }
    // An interval of zero or less means the shape is randomised once, here. Otherwise a flag is
    // set, and since the counters start at 0 the first ExecCallingNow does it.
    const _fndMomParam* refresh = Set(10, 2);
    if (refresh[0].fnd_f32 <= 0.0f) _RefreshCenterPos(pMomMatrix, true);
    else SetUserStatus(REFRESH_CENTRE);
    if (refresh[1].fnd_f32 <= 0.0f) _RefreshPolyLine();
    else SetUserStatus(REFRESH_LINE);
}

void _fnmThunder::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pVtx) return;
    QmkMatrixInvert(&m_InvMomMat, pMomMatrix);
    const _fndMomParam* refresh = Set(10, 2);
    if (CheckUserStatus(REFRESH_CENTRE)) {
        // With an interval of 3 and a TimeRate of 1, new positions are picked on frames 1, 4 and
        // 7.
        if (m_fCenterCount <= 0.0f) {
            _RefreshCenterPos(pMomMatrix, true);
            m_fCenterCount = refresh[0].fnd_f32;
        } else {
            _RefreshCenterPos(pMomMatrix, false);
        }
        m_fCenterCount -= TimeRate;
    } else {
        _RefreshCenterPos(pMomMatrix, false);
    }
    if (CheckUserStatus(REFRESH_LINE)) {
        if (m_fPolyLineCount <= 0.0f) {
            _RefreshPolyLine();
            m_fPolyLineCount = refresh[1].fnd_f32;
        }
        m_fPolyLineCount -= TimeRate;
    }
    // While time stands still the built vertices are kept. The BUILT test lets the first frame
    // through even at TimeRate 0.
    if (CheckUserStatus(BUILT) && TimeRate == 0.0f) return;
    SetUserStatus(BUILT);
    _Refresh();
}

void _fnmThunder::ExecCallingFinished(QmMatrix*, float) { _release(); }

// ---- centres, poly-line, ribbon --------------------------------------------------------------

void _fnmThunder::_RefreshCenterPos(QmMatrix* pMomMatrix, bool random)
{
    const FnmKeyList keys(_pDataInst, &_pParam[12]);
    Key* out = static_cast<Key*>(m_pKey);
    QmkSpangleBase* coord = _pBranchStatus ? _pBranchStatus->pCoordSpangle : nullptr;
    for (QmUint32 k = 0; k < m_uKeyNum; ++k) {
        const _fndMomParam* w = keys.Key(k, kKeyWords);
        QmVector& c = m_pCenter[k];
        // Picked positions are stored unconverted. Without random they are reused, so the jitter
        // holds between refreshes while the conversion below follows the moving matrix.
        if (random) {
            c = QmVector{};
            c.x = w[3].fnd_f32, c.y = w[5].fnd_f32, c.z = w[7].fnd_f32;
            if (w[4].fnd_f32 != 0.0f || w[6].fnd_f32 != 0.0f || w[8].fnd_f32 != 0.0f) {
                c.z += Jitter(w[8].fnd_f32);
                c.y += Jitter(w[6].fnd_f32);
                c.x += Jitter(w[4].fnd_f32);
            }
        }
        // Kinds other than -1, 0, 1 and 2 take the position as it is.
        QmVector local = c;
        // Brings the position into local space. Kind 1 is a world position; kind 2 is an offset
        // along world axes from the module's origin, so the matrix translation is added first;
        // kind -1 hangs on a node of the coordinate renderable and stays unconverted when there is
        // none.
        switch (w[1].fnd_s32) {
        case 1: QmkMatrixCalcPoint(&local, &m_InvMomMat, &c); break;
        case 2: {
            QmVector t = c;
            t.x += pMomMatrix->m[12], t.y += pMomMatrix->m[13], t.z += pMomMatrix->m[14];
            QmkMatrixCalcPoint(&local, &m_InvMomMat, &t);
            break;
        }
        case -1:
            if (coord) {
                QmMatrix node;
                QmkMatrixUnit(&node);
                coord->GetNodeConverted(&node, pMomMatrix, w[2].fnd_s32);
                QmVector world;
                QmkMatrixCalcPoint(&world, &node, &c);
                QmkMatrixCalcPoint(&local, &m_InvMomMat, &world);
            }
            break;
        default: break;
        }
        QmkInterpolationKBSpline::SetKey(out[k], w[0].fnd_f32, local.x, local.y, local.z, w[9].fnd_f32, w[10].fnd_f32,
                                         w[11].fnd_f32, w[12].fnd_f32, w[13].fnd_f32);
    }
    m_Spline->Create(out, m_uKeyNum);
    for (QmUint32 j = 0; j < m_uPolyLineNum; ++j) {
        // Spreads the points evenly with both ends included: 5 points sample at 0, 0.25, 0.5, 0.75
        // and 1.
        float t = float(j) / float(m_uPolyLineNum - 1);
        if (t > 1.0f) t = 1.0f;
        m_Spline->GetPosition(m_pPolyInfo[j].Center, t);
    }
}

void _fnmThunder::_SetRandomColor(QmColorReal* out, const QmColorReal* base, const QmColorReal* tolerance)
{
    out->_a = base->_a + Jitter(tolerance->_a);
    out->_b = base->_b + Jitter(tolerance->_b);
    out->_g = base->_g + Jitter(tolerance->_g);
    out->_r = base->_r + Jitter(tolerance->_r);
}

void _fnmThunder::_RefreshPolyLine()
{
    for (int z = 0; z < 3; ++z)
        if (CheckUserStatus(uint16_t(RANDOM_START << z)))
            _SetRandomColor(&m_tColor[z].Col, &m_tColor[z].ColBase, &m_tColor[z].ColTolerance);
    // Keeps the divisions below finite. The huge step never shows: with start grade 0 no point has
    // nColPos -1, and with end grade 0 just the last point steps, after its colour is stored.
    if (m_fGradeS2M == 0.0f) m_fGradeS2M = 0.001f;
    if (m_fGradeM2E == 0.0f) m_fGradeM2E = 0.001f;
    const QmColorReal &s = m_tColor[0].Col, &m = m_tColor[1].Col, &e = m_tColor[2].Col;
    QmColorReal s2m, m2e;
    s2m.SetRGBA((m._r - s._r) / m_fGradeS2M, (m._g - s._g) / m_fGradeS2M, (m._b - s._b) / m_fGradeS2M, (m._a - s._a) / m_fGradeS2M);
    m2e.SetRGBA((e._r - m._r) / m_fGradeM2E, (e._g - m._g) / m_fGradeM2E, (e._b - m._b) / m_fGradeM2E, (e._a - m._a) / m_fGradeM2E);
    QmColorReal c = s;
    for (QmUint32 i = 0; i < m_uPolyLineNum; ++i) {
        _PolyLineInfo& p = m_pPolyInfo[i];
        if (CheckUserStatus(RANDOM_WIDTH)) p.fWidth = m_fWidthBase + Jitter(m_fWidthTolerance);
        const _fndMomParam* w = p.pInfoParam;
        p.VecC2P = QmVector{};
        if (w[0].fnd_f32 != 0.0f || w[1].fnd_f32 != 0.0f || w[2].fnd_f32 != 0.0f) {
            p.VecC2P.z = Jitter(w[2].fnd_f32);
            p.VecC2P.y = Jitter(w[1].fnd_f32);
            p.VecC2P.x = Jitter(w[0].fnd_f32);
        }
        // The point takes the running colour before the step is added. Start red 0.2, middle 0.8
        // and grade 3 give a step of 0.2, so points 0 to 3 get 0.2, 0.4, 0.6 and 0.8.
        p.Col = c;
        const QmColorReal* step = p.nColPos == -1 ? &s2m : (p.nColPos == 1 ? &m2e : nullptr);
        if (step) {
            c.AddR(step->_r);
            c.AddG(step->_g);
            c.AddB(step->_b);
            c.AddA(step->_a);
        }
    }
}

void _fnmThunder::_Refresh()
{
    // View direction in the same local space as the points; without an environment or camera it
    // stays (0, 0, -1).
    QmVector D{};
    D.z = -1.0f;
    if (QmkEnv* env = QmkEnvGet(); env && env->GetCamera()) {
        QmkCamera* cam = env->GetCamera();
        QmVector v;
        QmkVectorSub(&v, cam->GetTarget(), cam->GetPosition());
        QmkMatrixCalcVector(&D, &m_InvMomMat, &v);
        D.Unit();
    }
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    const bool material = _pLeafStatus && _pLeafStatus->GetUseMaterialColor() && s;
    for (QmUint32 i = 0; i < m_uPolyLineNum; ++i) {
        _PolyLineInfo& p = m_pPolyInfo[i];
        QmkVectorAdd(&p.PolyPos, &p.Center, &p.VecC2P);
    }
    for (QmUint32 i = 0; i < m_uPolyLineNum; ++i) {
        _PolyLineInfo& p = m_pPolyInfo[i];
        QmVector d, side;
        if (i > 0) QmkVectorSub(&d, &p.PolyPos, &m_pPolyInfo[i - 1].PolyPos);
        else QmkVectorSub(&d, &m_pPolyInfo[1].Center, &p.PolyPos);
        // The cross product is at right angles to view and line, which turns the ribbon's flat
        // side to the camera. fWidth goes to both sides, so 3 gives a ribbon 6 wide.
        QmkVectorOuterProduct(&side, &D, &d);
        side.Unit();
        QmkVectorMul(&side, p.fWidth, nullptr);
        QmColorReal col = p.Col;
        if (material) {
            SetColor(&col, _COLOR_BLEND_MODE(_pParam[5].fnd_s32), s->GetMaterialColor(), &p.Col);
            _fnkColorRealClipUnderZero(&col);
        }
        const QmColor packed = col.GetColor();
        m_pVtx[2 * i].SetXYZ(p.PolyPos.x + side.x, p.PolyPos.y + side.y, p.PolyPos.z + side.z);
        m_pVtx[2 * i + 1].SetXYZ(p.PolyPos.x - side.x, p.PolyPos.y - side.y, p.PolyPos.z - side.z);
        m_pVtx[2 * i].SetCol(packed);
        m_pVtx[2 * i + 1].SetCol(packed);
    }
}

// ---- drawing ------------------------------------------------------------------------------------

void _fnmThunder::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_pVtx || !CheckUserStatus(BUILT)) return;
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (!prim) return;
    QmSint32 surface = prim->GetTextureSurfaceNumber();
    const QmSint32 surfaces = QmkTexGetSurfaceNum(prim->GetTexture());
    prim->SetBlendType(m_nBlendMode);
    // A pair two segments share ends one at V = tiling and starts the next at
    // V = 0: each segment gets its own copy of its pairs.
    _qmkPrimitivePolygon* out = m_pSegVtx;
    for (QmUint32 i = 0; i < m_uTexSurfNum; ++i) {
        const QmUint32 first = i * m_uPolyNum4Tex;
        if (first >= m_uPolyLineNum) break;
        // One pair more than the links, so a segment ends on the pair the next begins with. With
        // 21 points in 4 segments they start at 0, 5, 10 and 15, with 6 pairs each.
        const QmUint32 pairs = i + 1 < m_uTexSurfNum ? m_uPolyNum4Tex + 1 : m_uPolyLineNum - first;
        for (QmUint32 k = 0; k < pairs; ++k) {
            const float v = pairs > 1 ? m_fTexTilingNum * float(k) / float(pairs - 1) : 0.0f;
            out[2 * k] = m_pVtx[2 * (first + k)];
            out[2 * k + 1] = m_pVtx[2 * (first + k) + 1];
            out[2 * k]._Uv.v = v;
            out[2 * k + 1]._Uv.v = v;
        }
        m_pPrimitive[i] = _qmkPrimEntryTex3D{out, 2 * pairs, 0, surface};
        prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_pPrimitive[i]);
        out += 2 * pairs;
        // Consecutive segments take consecutive surfaces and wrap: starting at 2 of 4, they use 2,
        // 3, 0, 1.
        if (++surface >= surfaces) surface = 0;
    }
}
