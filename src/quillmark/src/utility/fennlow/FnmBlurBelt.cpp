// Blur belt module: two key histories, the spanned strip, widening, colours
// per edge and the fade.
#include "FnmBlurBelt.h"
#include "PxNumber.h"

#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

#include <initializer_list>
#include <new>

namespace {

using Key = QmkInterpolationKBSpline::Key;

}  // namespace

// The constructor only nulls the pointers and checks the record's length. ExecCalling1st then
// allocates the belt, ExecCallingNow records both edges as keys and rebuilds the strip from them,
// and DrawCallingNow hands the strip to the leaf's renderable. A short record sets the error bit,
// which each of these tests before it reads a parameter.
_fnmBlurBelt::_fnmBlurBelt(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_nPair(0), m_nMaxKey(0), m_nKey(0), m_nFadeAlpha(0), m_fCount(0),
      m_fLastCount(0), m_Primitive{}, m_pQmkPrimitive(nullptr), m_pTex(nullptr), m_pVtx(nullptr), m_pAlpha(nullptr),
      m_pPos1(nullptr), m_pPos2(nullptr), m_pKey1(nullptr), m_pKey2(nullptr), m_pTime(nullptr), m_pUse(nullptr),
      m_cSpline1(nullptr), m_cSpline2(nullptr), m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr),
      m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'B', 'B', 'T'));
    SetIsDraw();
    if (!_pParam || GetParamNum() < kParamWords) SetError();
}

_fnmBlurBelt::~_fnmBlurBelt() { _Release(); }

_fnkMomBase* _fnmBlurBelt::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmBlurBelt(trunk, branch, leaf);
}

// Frees and nulls together, so ExecCallingFinished and the destructor may both run it. A null
// m_pVtx afterwards also stops ExecCallingNow and DrawCallingNow.
void _fnmBlurBelt::_Release()
{
    delete m_cSpline1;
    delete m_cSpline2;
    m_cSpline1 = m_cSpline2 = nullptr;
    for (void** p : {reinterpret_cast<void**>(&m_pVtx), reinterpret_cast<void**>(&m_pAlpha),
                     reinterpret_cast<void**>(&m_pPos1), reinterpret_cast<void**>(&m_pPos2), &m_pKey1, &m_pKey2,
                     reinterpret_cast<void**>(&m_pTime), reinterpret_cast<void**>(&m_pUse)}) {
        if (*p) QmkHeapFree(*p);
        *p = nullptr;
    }
}

void _fnmBlurBelt::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // S(5) and S(4) count gaps, so one more pair and one more key are asked for below. An S(4) of
    // 0 passes but leaves a single key, with which no belt is ever placed or drawn.
    if (S(5) < 1 || S(4) < 0 || S(4) > 1 << 20) {
        SetError();
        return;
    }
    m_nPair = QmSint32(FnmFitVertexPool(QmUint32(S(5)) + 1, 2, "MBBT", &m_bPoolWarned));
    m_nMaxKey = S(4) + 1;
    const float top = F(16) > F(27) ? F(16) : F(27);
    // A fade time of 0 or less fades at once.
    m_nFadeAlpha = F(3) > 0.0f ? QmkF32S32(top * 255.0f / F(3)) : 255;
    // Raised by 1 until it takes 255 away within the fade time: the steps but
    // the last few at once.
    if (F(3) > 0.0f && float(m_nFadeAlpha) * F(3) < 255.0f) {
        // With a top alpha of 0.5 and a fade time of 10 the first step is 12, and 12 * 10 falls
        // short of 255. The jump sets 23, and the loop goes on to 26, the first step whose product
        // reaches 255.
        const QmSint32 below = PxSubSat(QmkF32S32(QmkFloor(255.0f / F(3))), 2);
        if (below > m_nFadeAlpha) m_nFadeAlpha = below;
        // The limit of 8 rounds ends the loop when a tiny fade time keeps the product under 255
        // even with the step saturated.
        for (int last = 0; float(m_nFadeAlpha) * F(3) < 255.0f && last < 8; ++last)
            m_nFadeAlpha = PxAddSat(m_nFadeAlpha, 1);
    }
    m_pQmkPrimitive = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (m_pQmkPrimitive) m_pQmkPrimitive->SetBlendType(_pParam[8].fnd_u32);
    const size_t keys = size_t(m_nMaxKey), verts = size_t(2 * m_nPair);
    m_pVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * verts));
    m_pAlpha = static_cast<QmSint32*>(QmkHeapAlloc(sizeof(QmSint32) * verts));
    m_pPos1 = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * keys));
    m_pPos2 = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * keys));
    m_pKey1 = QmkHeapAlloc(sizeof(Key) * keys);
    m_pKey2 = QmkHeapAlloc(sizeof(Key) * keys);
    m_pTime = static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * keys));
    m_pUse = static_cast<QmBool*>(QmkHeapAlloc(sizeof(QmBool) * keys));
    m_cSpline1 = new QmkInterpolationKBSpline();
    m_cSpline2 = new QmkInterpolationKBSpline();
    m_pTex = GetLeafTextureCount() > 0 ? GetLeafTexture(0) : nullptr;
    // One test covers all the allocations and also a leaf without a texture. What was obtained by
    // then stays in the members until _Release frees it.
    if (!m_pVtx || !m_pAlpha || !m_pPos1 || !m_pPos2 || !m_pKey1 || !m_pKey2 || !m_pTime || !m_pUse || !m_cSpline1 ||
        !m_cSpline2 || !m_pTex) {
        SetError();
        return;
    }
    for (size_t k = 0; k < keys; ++k) {
        new (&static_cast<Key*>(m_pKey1)[k]) Key{};
        new (&static_cast<Key*>(m_pKey2)[k]) Key{};
        m_pPos1[k] = m_pPos2[k] = QmVector{};
        m_pTime[k] = 0.0f;
    }
    _SetInit();
}

// Starts the belt afresh, after allocation and whenever the clock stands at the window's start.
// Clearing m_pUse is enough to forget the old path: old keys stay in memory but are overwritten
// before a spline reads them.
void _fnmBlurBelt::_SetInit()
{
    m_nKey = 0;
    m_fCount = F(1);
    for (QmSint32 k = 0; k < m_nMaxKey; ++k) m_pUse[k] = 0;
    const QmSint32 N = m_nPair;
    for (QmSint32 j = 0; j < N; ++j) {
        // Alpha drops by F(6) a pair from the newest end and stops at 0: from 1.0 with F(6) at
        // 0.25 the pairs get 255, 191, 127, 63 and 0.
        const int a1 = QmkF32S32((F(16) - float(j) * F(6)) * 255.0f), a2 = QmkF32S32((F(27) - float(j) * F(6)) * 255.0f);
        m_pAlpha[2 * j] = a1 < 0 ? 0 : a1;
        m_pAlpha[2 * j + 1] = a2 < 0 ? 0 : a2;
        for (int e = 0; e < 2; ++e) {
            _qmkPrimitivePolygon& v = m_pVtx[2 * j + e];
            v.SetXYZ(0, 0, 0);
            v.SetCol(_GetUseColor(e, float(m_pAlpha[2 * j + e]) / 255.0f, 0xFFFFFFFFu));
            const float u = S(7) == 0 ? (N > 1 ? float(j) / float(N - 1) : 0.0f) : 0.0f;
            v.SetUV(u, e == 0 ? 0.0f : 1.0f);
        }
    }
    if (S(7) == 0) m_pVtx[2 * N - 2]._Uv.u = m_pVtx[2 * N - 1]._Uv.u = 1.0f;
}

void _fnmBlurBelt::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pVtx) return;
    QmkSpangleBase* coord = _pBranchStatus ? _pBranchStatus->pCoordSpangle : nullptr;
    if (!coord) return;
    const float c = S(0) == 0 ? GetMyCounter() : coord->GetMotionFrame(0);
    if (F(1) > c) return;
    // Restarting here keeps a motion that returns to F(1) from drawing a strip between its last
    // pose and its first.
    if (c <= F(1) + 0.0001f) _SetInit();
    m_fLastCount = QmkFloor(m_fCount);
    m_fCount += TimeRate;
    if (F(2) >= m_fCount || F(2) < 0.0f) {
        _UpdateVertex(TimeRate, pMomMatrix);
    } else if (m_fCount <= F(2) + F(3)) {
        // The update has to come first, because with S(31) at 1 to 3 it writes unfaded colours,
        // which _FadeOut then lowers.
        _UpdateVertex(TimeRate, pMomMatrix);
        _FadeOut();
    }
}

void _fnmBlurBelt::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmBlurBelt::ExecCallingAfter(QmMatrix*, float) { (void)CheckError(); }

void _fnmBlurBelt::DrawCallingNow(QmMatrix*, float)
{
    // The key count is tested before m_pUse[1], which does not exist in a history of one key.
    // Until a second key is in use the vertices are still the zeros of _SetInit.
    if (CheckError() || !m_pVtx || m_nMaxKey < 2 || !m_pUse[1] || !m_pQmkPrimitive) return;
    m_Primitive = _qmkPrimEntryTex3D{m_pVtx, QmUint32(2 * m_nPair), 0, -1};
    m_pQmkPrimitive->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    m_pQmkPrimitive->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_Primitive);
}

void _fnmBlurBelt::_GetNodeWorldPos2(QmVector* e1, QmVector* e2, QmMatrix* pMomMatrix)
{
    QmMatrix base;
    QmkMatrixUnit(&base);
    const QmUint32 target = m_pBranchCtrl ? m_pBranchCtrl->CoordTarget : 0;
    if (target == 1 && _pTrunkStatus) base = _pTrunkStatus->MasterMatrix;
    else if (target == 2 && pMomMatrix) base = *pMomMatrix;
    QmkSpangleBase* coord = _pBranchStatus->pCoordSpangle;
    auto edge = [&](QmVector* out, QmSint32 node, QmUint32 off) {
        QmMatrix n, m;
        QmkMatrixUnit(&n);
        coord->GetNodeMatrix(&n, QmUint32(node));
        QmkMatrixMul(&m, &base, &n);
        QmkMatrixTranslateXYZ(&m, F(off), F(off + 1), F(off + 2), &m);
        QmkMatrixGetTranslate(out, &m);
    };
    edge(e1, S(9), 10);
    // A negative second node reuses the first, so two offsets on one node can span the belt.
    edge(e2, S(20) < 0 ? S(9) : S(20), 21);
}

void _fnmBlurBelt::_RevisionVertex(QmVector* e, const QmVector* w, int j, QmSint32 kind, float amount)
{
    const int N = m_nPair;
    float k = 0.0f;
    if (kind == 1) k = float(j) / float(N) * amount;
    else if (kind == 2) k = 2.0f * amount * float(j <= N / 2 ? j : N - j - 1) / float(N);
    e->x += w->x * k, e->y += w->y * k, e->z += w->z * k;
}

void _fnmBlurBelt::_PullToCamera(QmVector* p)
{
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (!cam || F(32) == 0.0f) return;
    QmVector v;
    QmkVectorSub(&v, cam->GetPosition(), p);
    v.Unit();
    p->x += v.x * F(32), p->y += v.y * F(32), p->z += v.z * F(32);
}

void _fnmBlurBelt::_UpdateVertex(float TimeRate, QmMatrix* pMomMatrix)
{
    QmVector e1, e2;
    _GetNodeWorldPos2(&e1, &e2, pMomMatrix);
    Key* k1 = static_cast<Key*>(m_pKey1);
    Key* k2 = static_cast<Key*>(m_pKey2);
    auto store = [&](QmSint32 k, float t) {
        m_pPos1[k] = e1, m_pPos2[k] = e2, m_pTime[k] = t;
        QmkInterpolationKBSpline::SetKey(k1[k], t, e1.x, e1.y, e1.z, 0, 0, 0, 0, 0);
        QmkInterpolationKBSpline::SetKey(k2[k], t, e2.x, e2.y, e2.z, 0, 0, 0, 0, 0);
    };
    if (!m_pUse[0]) {
        store(0, 0.0f);
        m_pUse[0] = 1;
        return;
    }
    float tk = m_fCount - F(1);
    // A paused frame aims one frame ahead and, by the test on TimeRate below, leaves its key
    // unmarked. The next running frame writes over that key, so edges that move during a pause
    // show without lengthening the history.
    if (TimeRate < 0.0001f) tk += 1.0f;
    // Keys are one a frame: the newest index is the time rounded up, but never past a gap.
    const QmSint32 whole = QmkF32S32(tk);
    m_nKey = whole + (tk - float(whole) != 0.0f ? 1 : 0);
    if (m_nKey < 1) m_nKey = 1;
    // At rate 1 the first call fills key 0 and the second has tk at 2, yet it must take key 1,
    // since the splines read keys 0 to m_nKey without holes.
    for (QmSint32 i = 1; i < m_nKey && i < m_nMaxKey; ++i)
        if (!m_pUse[i]) {
            m_nKey = i;
            break;
        }
    float s;
    if (m_nKey >= m_nMaxKey) {
        // A full history drops its oldest key only when the count reaches a new whole frame. At
        // rate 0.5 the step from 7 to 7.5 just rewrites the last key, while 7.5 to 8 shifts first,
        // because the floor of 7.5 is 7.
        if (m_fCount - m_fLastCount >= 1.0f) {
            for (QmSint32 k = 0; k + 1 < m_nMaxKey; ++k) {
                m_pPos1[k] = m_pPos1[k + 1], m_pPos2[k] = m_pPos2[k + 1], m_pTime[k] = m_pTime[k + 1];
                k1[k] = k1[k + 1], k2[k] = k2[k + 1];
            }
        }
        m_nKey = m_nMaxKey - 1;
        // The frames between two pairs: an S(4) of 30 over 15 pairs gives 2. While the history is
        // still filling, the time so far is divided instead, so the belt grows to its length.
        s = float(S(4)) / float(m_nPair);
    } else {
        s = tk / float(m_nPair);
    }
    store(m_nKey, tk);
    if (TimeRate > 0.0001f) m_pUse[m_nKey] = 1;
    if (m_nMaxKey < 2 || !m_pUse[1]) return;
    m_cSpline1->Create(k1, QmUint32(m_nKey + 1));
    m_cSpline2->Create(k2, QmUint32(m_nKey + 1));
    const float U0 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureU0() : 0.0f;
    const float U1 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureU1() : 1.0f;
    const float V0 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureV0() : 0.0f;
    const float V1 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureV1() : 1.0f;
    float t = tk;
    for (QmSint32 j = 0; j < m_nPair; ++j) {
        QmVector a, b, w;
        m_cSpline1->GetPosition(a, t);
        m_cSpline2->GetPosition(b, t);
        QmkVectorSub(&w, &b, &a);
        w.Unit();
        _RevisionVertex(&a, &w, int(j), S(17), F(18));
        _RevisionVertex(&b, &w, int(j), S(28), F(29));
        _qmkPrimitivePolygon& v0 = m_pVtx[2 * j];
        _qmkPrimitivePolygon& v1 = m_pVtx[2 * j + 1];
        if (S(31) != 0) {
            v0.SetCol(_GetUseColor(0, float(m_pAlpha[2 * j]) / 255.0f, v0._Col));
            v1.SetCol(_GetUseColor(1, float(m_pAlpha[2 * j + 1]) / 255.0f, v1._Col));
        }
        if (S(7) == 2) {
            float u1, v1u, u2, v2;
            _CalculateFBUV(&a, &u1, &v1u);
            _CalculateFBUV(&b, &u2, &v2);
            QmVector g{};
            g.x = u2 - u1, g.y = v2 - v1u;
            g.Unit();
            u1 += g.x * F(19), v1u += g.y * F(19);
            u2 += g.x * F(30), v2 += g.y * F(30);
            v0.SetUV(u1, v1u);
            v1.SetUV(u2, v2);
        } else if (S(7) == 1) {
            // The texture rectangle of the renderable laid along the belt.
            const float u = U0 + (U1 - U0) * (m_nPair > 1 ? float(j) / float(m_nPair - 1) : 0.0f);
            v0.SetUV(u, V0);
            v1.SetUV(u, V1);
        }
        _PullToCamera(&a);
        _PullToCamera(&b);
        v0.SetXYZ(a.x, a.y, a.z);
        v1.SetXYZ(b.x, b.y, b.z);
        t -= s;
        if (t < 0.0f) t = 0.0f;
    }
    _AfterUpdateVertex();
}

// Subtracts from the stored m_pAlpha, not from the last faded value, so the frames do not pile up:
// 3 frames past F(2) with a step of 26 take 78 away, 255 to 177. Alpha is the lowest byte of the
// colour, and whatever _GetUseColor put there is replaced.
void _fnmBlurBelt::_FadeOut()
{
    // Alphas and steps from data may lie at the int range: saturate, never overflow.
    const QmSint32 step = PxMulSat(QmkF32S32(m_fCount - F(2)), m_nFadeAlpha);
    for (QmSint32 i = 0; i < 2 * m_nPair; ++i) {
        QmSint32 a = PxSubSat(m_pAlpha[i], step);
        if (a < 0) a = 0;
        m_pVtx[i]._Col = (m_pVtx[i]._Col & 0xFFFFFF00u) | (QmUint32(a) & 0xFFu);
    }
}

// The parameters of edge 2 lie 11 words after those of edge 1, hence 13 and 24. The alpha comes in
// as an argument because m_pAlpha already holds it with the fall along the belt. An S(31) outside
// 0 to 3 gives keep back, so the vertex colour stays.
QmColor _fnmBlurBelt::_GetUseColor(int edge, float alpha, QmColor keep)
{
    const QmUint32 w = edge == 0 ? 13 : 24;
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    QmColorReal M{};
    if (s) M = *s->GetMaterialColor();
    QmColorReal c;
    switch (S(31)) {
    case 0: c.SetRGBA(F(w), F(w + 1), F(w + 2), alpha); break;
    case 1: c = M; break;
    case 2: c.SetRGBA(M._r + F(w), M._g + F(w + 1), M._b + F(w + 2), M._a + alpha); break;
    case 3: c.SetRGBA(M._r * F(w), M._g * F(w + 1), M._b * F(w + 2), M._a * alpha); break;
    default: return keep;
    }
    return c.GetColor();
}

// The screen-buffer mapping: the position's screen pixel within the buffer
// rectangle (p33-p36), as texture coordinates 0..1 across it.
void _fnmBlurBelt::_CalculateFBUV(const QmVector* position, float* u, float* v)
{
    QmkEnv* env = QmkEnvGet();
    *u = *v = 0.0f;
    const float bw = F(34) - F(33), bh = F(36) - F(35);
    if (!env || !env->GetCurrentMatrix() || bw == 0.0f || bh == 0.0f) return;
    QmVector e;
    QmkMatrixCalcPoint(&e, env->GetCurrentMatrix(), position);
    const float* P = env->GetProjectionMatrix()->m;
    const float cx = P[0] * e.x + P[4] * e.y + P[8] * e.z + P[12];
    const float cy = P[1] * e.x + P[5] * e.y + P[9] * e.z + P[13];
    const float w = P[3] * e.x + P[7] * e.y + P[11] * e.z + P[15];
    if (w == 0.0f) return;
    // The divide by w gives -1 to 1, which becomes pixels here: on a screen 640 wide, 0 lands on
    // 320, and a buffer from 0 to 640 makes that 0.5. y is negated because pixel rows run
    // downwards.
    const float wh = float(env->GetScreenSizeW() >> 1), hh = float(env->GetScreenSizeH() >> 1);
    *u = ((cx / w) * wh + wh - F(33)) / bw;
    *v = (-(cy / w) * hh + hh - F(35)) / bh;
}
