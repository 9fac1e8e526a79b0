// Billboard tail module: key history, ribbon positions, the strip with its
// texture seams, colours and the fade.
// Sections: [construction] [protocol] [history and strip] [colour, fade, mapping]
#include "FnmBillboardTail.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

#include <new>

namespace {

using Key = QmkInterpolationKBSpline::Key;

// Sets the caller's pointer to null after freeing, so _Release can run at the finish and again in
// the destructor without freeing a buffer twice.
template <class T> void FreeIf(T*& p)
{
    if (p) QmkHeapFree(p);
    p = nullptr;
}

// Null when there is no environment, so callers test the result before reading a position from it.
QmkCamera* Camera()
{
    QmkEnv* env = QmkEnvGet();
    return env ? env->GetCamera() : nullptr;
}

// position += unit(camera - position) x d
void PullToCamera(QmVector* p, float d)
{
    // Without a camera, or with a distance of 0, the position stays as it is. A negative distance
    // would push it away from the camera.
    QmkCamera* cam = Camera();
    if (!cam || d == 0.0f) return;
    QmVector v;
    QmkVectorSub(&v, cam->GetPosition(), p);
    v.Unit();
    p->x += v.x * d, p->y += v.y * d, p->z += v.z * d;
}

// The squared distance is enough here, since the results are only compared with each other.
float Dist2(const _qmkPrimitivePolygon& a, const QmVector& b)
{
    const float dx = a._Posx - b.x, dy = a._Posy - b.y, dz = a._Posz - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// ---- [construction] ---------------------------------------------------------------------------

_fnmBillboardTail::_fnmBillboardTail(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_nBlendMode(3), m_nVertex(0), m_nVertex_2(0), m_nKey(0), m_nMaxKey(0),
      m_nPeriod(0), m_nSegments(0), m_fCount(0), m_fFadeAlpha(0), m_fWidth_2(0), m_fSlide(0), m_fBufferW(0),
      m_fBufferH(0), m_bSpline(0), m_Primitive{}, m_pQmkPrimitive(nullptr), m_pTex(nullptr), m_pVtx(nullptr),
      m_pAlpha(nullptr), m_pKeyPos(nullptr), m_pKeyUse(nullptr), m_pPos(nullptr), m_pKey(nullptr), m_pTime(nullptr),
      m_cSpline(nullptr), m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr), m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'B', 'B', 'T'));
    SetIsDraw();
    // S and F index the parameter block without a bounds check, so a short block is refused here,
    // and the error state then stops the other callbacks before they read it.
    if (!_pParam || GetParamNum() < kParamWords) SetError();
}

_fnmBillboardTail::~_fnmBillboardTail() { _Release(); }

// Does not return null for bad parameters: the object comes back with its error set, and its
// callbacks do nothing.
_fnkMomBase* _fnmBillboardTail::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmBillboardTail(trunk, branch, leaf);
}

// Runs from both ExecCallingFinished and the destructor. The cleared m_pVtx afterwards turns
// ExecCallingNow and DrawCallingNow into no-ops, and the cleared m_pKeyPos does the same for
// ControlCallbackVector.
void _fnmBillboardTail::_Release()
{
    delete m_cSpline;
    m_cSpline = nullptr;
    FreeIf(m_pTime);
    FreeIf(m_pPos);
    FreeIf(m_pKeyPos);
    FreeIf(m_pKeyUse);
    FreeIf(m_pKey);
    FreeIf(m_pAlpha);
    FreeIf(m_pVtx);
}

// ---- [protocol] -----------------------------------------------------------------------------

void _fnmBillboardTail::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    const QmSint32 rep = S(27), seg = S(5);
    // Repetitions, segments and keys from data must leave a strip to draw.
    if (rep <= 0 || seg < 1 || S(4) < 0 || S(4) > 1 << 20) {
        SetError();
        return;
    }
    // Segments rounded up to whole repetitions; cut so the strip fits the vertex pool.
    const int64_t roundedUp = seg % rep ? int64_t(seg) + rep - seg % rep : seg;
    // The strip takes 2 x rounded + 2 x rep vertices, so rounded may be at most half the pool less
    // rep, cut down to a multiple of rep. Below one segment per repetition there is nothing left
    // to build.
    const int64_t maxRounded = (int64_t(FNM_VERTEX_POOL_MAX) / 2 - rep) / rep * rep;
    if (maxRounded < rep) {
        SetError();
        return;
    }
    int64_t rounded = roundedUp;
    if (rounded > maxRounded) {
        FnmFitVertexPool(QmUint32(rounded + 1), 2, "MBBT", &m_bPoolWarned);
        rounded = maxRounded;
    }
    // Keeps the count from the data unless the pool forced a cut; the width step m_fSlide is
    // derived from this value and not from the rounded one.
    m_nSegments = rounded == roundedUp ? seg : QmSint32(rounded);
    // At least one slot, since p4 was checked to be 0 or more. With a single slot no strip is
    // built or drawn.
    m_nMaxKey = S(4) + 1;
    m_nVertex_2 = QmSint32(rounded) + 1;
    m_nPeriod = m_nVertex_2 / rep;
    // Two vertices per position plus an extra pair at each of the rep - 1 seams. For 10 segments
    // and 3 repetitions: rounded 12, 13 positions, period 4, and 26 + 6 - 2 = 30 vertices, with
    // seams at positions 4 and 8.
    m_nVertex = 2 * m_nVertex_2 + 2 * rep - 2;
    m_fFadeAlpha = F(3) != 0.0f ? F(20) / F(3) : 1.0f;
    // Raised by 1/255 until it takes a whole alpha away within the fade time:
    // the steps but the last few at once. A fade time of 0 or less never fades.
    constexpr float kStep = 0.003921569f;
    if (F(3) > 0.0f && m_fFadeAlpha * F(3) < 1.0f) {
        // Stops two steps short so that rounding cannot overshoot; the loop below adds the rest.
        // With p3 = 10 and p20 = 0.5 the rate starts at 0.05, floor(12.75) - 2 = 10 steps bring it
        // to about 0.089, and three more to about 0.101, which is over 1 in 10 counts.
        const float steps = QmkFloor((1.0f / F(3) - m_fFadeAlpha) * 255.0f) - 2.0f;
        if (steps > 0.0f) m_fFadeAlpha += steps * kStep;
        for (int last = 0; m_fFadeAlpha * F(3) < 1.0f && last < 8; ++last) m_fFadeAlpha += kStep;
    }
    m_bSpline = S(13) == 0;
    m_nBlendMode = _pParam[8].fnd_u32;
    // Buffers allocated before a failure are not freed here; they stay in the members until
    // _Release.
    m_pVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * size_t(m_nVertex)));
    // One alpha per vertex pair, seam pairs included.
    m_pAlpha = static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * size_t(m_nVertex / 2)));
    m_pKeyPos = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * size_t(m_nMaxKey)));
    m_pKeyUse = static_cast<QmBool*>(QmkHeapAlloc(sizeof(QmBool) * size_t(m_nMaxKey)));
    m_pPos = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * size_t(m_nVertex_2)));
    if (!m_pVtx || !m_pAlpha || !m_pKeyPos || !m_pKeyUse || !m_pPos) {
        SetError();
        return;
    }
    // ControlCallbackVector adds to every slot, used or not, so the unused ones need a defined
    // value too.
    for (QmSint32 k = 0; k < m_nMaxKey; ++k) m_pKeyPos[k] = QmVector{};
    if (m_bSpline) {
        m_pKey = QmkHeapAlloc(sizeof(Key) * size_t(m_nMaxKey));
        m_pTime = static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * size_t(m_nMaxKey)));
        m_cSpline = new QmkInterpolationKBSpline();
        if (!m_pKey || !m_pTime || !m_cSpline) {
            SetError();
            return;
        }
        for (QmSint32 k = 0; k < m_nMaxKey; ++k) {
            // The heap block is raw memory, so each key is constructed in place before SetKey or
            // an assignment touches it.
            new (&static_cast<Key*>(m_pKey)[k]) Key{};
            m_pTime[k] = 0.0f;
        }
    }
    // The leaf's first texture.
    m_pTex = GetLeafTextureCount() > 0 ? GetLeafTexture(0) : nullptr;
    if (!m_pTex) {
        SetError();
        return;
    }
    m_fWidth_2 = F(10) / 2.0f;
    // Half the width lost per segment: from 8 to 2 over 10 segments gives 0.3, taking the half
    // width from 4 to 1.
    m_fSlide = (F(10) - F(11)) / (2.0f * float(m_nSegments));
    m_fBufferW = F(24) - F(23);
    m_fBufferH = F(26) - F(25);
    // Needs the buffers, the counts and the period from above, as it fills the whole vertex array.
    _SetInit();
    // Null when the leaf's renderable is not a primitive one. The strip is then still computed,
    // with a 0..1 texture range, but not drawn.
    m_pQmkPrimitive = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
}

void _fnmBillboardTail::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pVtx) return;
    const bool coord = _pBranchStatus && _pBranchStatus->pCoordSpangle;
    // With a coordinate object and p0 set, the module runs at once; otherwise it waits for the
    // leaf counter to reach p1 and clears the history on that frame. If the counter steps past p1
    // by more than the tolerance, the state from ExecCalling1st still stands, as m_fCount has not
    // moved while waiting.
    if (!(coord && S(0) != 0)) {
        const float c = GetMyCounter();
        if (F(1) > c) return;
        if (c <= F(1) + 0.0001f) _SetInit();
    }
    // A negative p2 means an endless life. With p2 = 30 and p3 = 10 the strip is shown in full up
    // to count 30, fades up to 40, and the module finishes after that.
    if (F(2) >= m_fCount || F(2) < 0.0f) {
        _UpdateVertex(TimeRate, pMomMatrix);
    } else if (m_fCount <= F(2) + F(3)) {
        _UpdateVertex(TimeRate, pMomMatrix);
        // Must follow _UpdateVertex, which may write unfaded colours again; the fade then replaces
        // their alpha.
        _FadeOut();
    } else {
        SetFinish();
    }
    m_fCount += TimeRate;
}

void _fnmBillboardTail::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmBillboardTail::ExecCallingAfter(QmMatrix*, float) { (void)CheckError(); }

void _fnmBillboardTail::DrawCallingNow(QmMatrix*, float)
{
    // Two keys are needed to span a strip. The test of m_nMaxKey comes first because slot 1 does
    // not exist when there is only one.
    if (CheckError() || !m_pVtx || m_nMaxKey < 2 || !m_pKeyUse[1] || !m_pQmkPrimitive) return;
    m_Primitive = _qmkPrimEntryTex3D{m_pVtx, QmUint32(m_nVertex), 0, -1};
    m_pQmkPrimitive->SetBlendType(m_nBlendMode);
    m_pQmkPrimitive->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
    m_pQmkPrimitive->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_Primitive);
}

void _fnmBillboardTail::ControlCallback(int, int) {}

void _fnmBillboardTail::ControlCallbackVector(int Param0, const QmVector* v)
{
    if (Param0 != 0 || !v || !m_pKeyPos) return;
    // Moves the whole history and leaves the key times alone. The strip itself follows at the next
    // _UpdateVertex, which rebuilds the positions from these keys.
    for (QmSint32 k = 0; k < m_nMaxKey; ++k) {
        m_pKeyPos[k].x += v->x, m_pKeyPos[k].y += v->y, m_pKeyPos[k].z += v->z;
        if (m_bSpline) _SetSplineKey(k);
    }
}

// ---- [history and strip] -------------------------------------------------------------------------

void _fnmBillboardTail::_SetSplineKey(int k)
{
    if (!m_bSpline || !m_pKey) return;
    const QmVector& p = m_pKeyPos[k];
    QmkInterpolationKBSpline::SetKey(static_cast<Key*>(m_pKey)[k], m_pTime[k], p.x, p.y, p.z, 0, 0, 0, 0, 0);
}

// Empties the history and resets the clock to p1, then writes starting colours and texture
// coordinates. The key positions are left in place, since m_pKeyUse decides which of them count.
void _fnmBillboardTail::_SetInit()
{
    m_nKey = 0;
    m_fCount = F(1);
    for (QmSint32 k = 0; k < m_nMaxKey; ++k) m_pKeyUse[k] = 0;
    const QmSint32 pairs = m_nVertex / 2, P = m_nPeriod;
    int n = 0;
    for (QmSint32 k = 0; k < pairs; ++k) {
        // A seam pair repeats the position before it, so it does not advance the alpha step. With
        // a period of 4, pairs 4 and 5 both get p20 - 4 x p6.
        if (k > 0 && k % (P + 1) != 0) ++n;
        const float a = F(20) - float(n) * F(6);
        m_pAlpha[k] = a < 0.0f ? 0.0f : a;
        const QmColor col = _GetUseColor(m_pAlpha[k], 0xFFFFFFFFu);
        for (int s = 0; s < 2; ++s) {
            m_pVtx[2 * k + s].SetXYZ(0, 0, 0);
            m_pVtx[2 * k + s].SetCol(col);
        }
    }
    const float du = float(S(27)) / float(m_nVertex_2 - 1 > 0 ? m_nVertex_2 - 1 : 1);
    int c = 0;
    for (QmSint32 k = 0; k < pairs; ++k) {
        float u = 0.0f;
        if (S(7) == 0) {
            // The pair that closes a repetition gets exactly 1, and the counter restarts so the
            // seam pair gets 0. With 13 positions and 3 repetitions du is 0.25, giving 0, 0.25,
            // 0.5, 0.75, 1, then 0 again.
            if (c == P) {
                u = 1.0f;
                c = -1;
            } else {
                u = float(c) * du;
            }
            ++c;
        }
        m_pVtx[2 * k].SetUV(u, 0.0f);
        m_pVtx[2 * k + 1].SetUV(u, 1.0f);
    }
}

void _fnmBillboardTail::_GetNodeWorldPos(QmVector* out, QmMatrix* pMomMatrix)
{
    // The frame the node is converted in: the trunk's master matrix for target 1, the matrix
    // passed in for target 2, otherwise the unit matrix. The caller has already checked that the
    // coordinate object exists.
    QmMatrix base;
    QmkMatrixUnit(&base);
    const QmUint32 target = m_pBranchCtrl ? m_pBranchCtrl->CoordTarget : 0;
    if (target == 1 && _pTrunkStatus) base = _pTrunkStatus->MasterMatrix;
    else if (target == 2 && pMomMatrix) base = *pMomMatrix;
    QmMatrix node = base;
    _pBranchStatus->pCoordSpangle->GetNodeConverted(&node, &base, S(9));
    QmVector off{}, turned;
    off.x = F(14), off.y = F(15), off.z = F(16);
    // The offset p14-p16 is turned with the node, then added to the node's translation, so it
    // follows the node's orientation.
    QmkMatrixCalcVector(&turned, &node, &off);
    out->x = node.m[12] + turned.x, out->y = node.m[13] + turned.y, out->z = node.m[14] + turned.z;
    out->w = 1.0f;
}

void _fnmBillboardTail::_GetLinearPosition(QmVector* out, int i)
{
    // Index 0 is the newest key and higher indices run back in time. With m_nKey = 6 and 12
    // positions f is 0.5, so i = 3 gives x = 4.5, halfway between keys 4 and 5.
    const float f = float(m_nKey) / float(m_nVertex_2);
    const float x = float(m_nKey) - float(i) * f;
    if (x < 0.0f) {
        *out = m_pKeyPos[0];
        return;
    }
    const int n = int(QmkFloor(x));
    const float phi = x - float(n);
    const QmVector& a = m_pKeyPos[n];
    // At the newest key there is no following slot in use, so it is blended with itself.
    const QmVector& b = n + 1 <= m_nKey ? m_pKeyPos[n + 1] : a;
    QmkVectorInterpolate(out, &a, &b, phi);
}

void _fnmBillboardTail::_UpdateVertex(float TimeRate, QmMatrix* pMomMatrix)
{
    QmVector point{};
    if (_pBranchStatus && _pBranchStatus->pCoordSpangle && S(9) >= 0) _GetNodeWorldPos(&point, pMomMatrix);
    else QmkMatrixGetTranslate(&point, pMomMatrix);
    // The first call only records the starting point; there is no direction to build a strip from
    // yet.
    if (!m_pKeyUse[0]) {
        m_pKeyPos[0] = point;
        if (m_bSpline) {
            m_pTime[0] = 0.0f;
            _SetSplineKey(0);
        }
        m_pKeyUse[0] = 1;
        return;
    }
    const float tk = m_fCount - F(1);
    // The history grows only while time moves. In a pause the newest key is overwritten with the
    // current point instead.
    if (TimeRate > 0.0001f && m_nKey < m_nMaxKey && m_pKeyUse[m_nKey]) ++m_nKey;
    if (m_nKey > 0 && m_nKey - 1 < m_nMaxKey && !m_pKeyUse[m_nKey - 1]) --m_nKey;
    float s;
    // The history is full: the oldest key drops out and the rest move down one, leaving the last
    // slot for the new point. m_pKeyUse needs no shift, as all the slots are in use by then.
    if (m_nKey >= m_nMaxKey) {
        if (QmkAbs(TimeRate) > 0.0001f) {
            for (QmSint32 k = 0; k + 1 < m_nMaxKey; ++k) {
                m_pKeyPos[k] = m_pKeyPos[k + 1];
                if (m_bSpline) {
                    m_pTime[k] = m_pTime[k + 1];
                    static_cast<Key*>(m_pKey)[k] = static_cast<Key*>(m_pKey)[k + 1];
                }
            }
        }
        m_nKey = m_nMaxKey - 1;
        s = float(S(4)) / float(m_nVertex_2);
    } else {
        // The time to step back per strip position, so the strip stretches as the history fills
        // up.
        s = float(m_nKey) / float(m_nVertex_2);
    }
    m_pKeyPos[m_nKey] = point;
    m_pKeyUse[m_nKey] = 1;
    if (m_bSpline) {
        m_pTime[m_nKey] = tk;
        _SetSplineKey(m_nKey);
    }
    if (m_nMaxKey < 2 || !m_pKeyUse[1]) return;
    // Rebuilt on each update because keys are added, shifted or moved between frames.
    if (m_bSpline) m_cSpline->Create(static_cast<Key*>(m_pKey), QmUint32(m_nKey + 1));
    const QmSint32 N = m_nVertex_2;
    float t = tk;
    for (QmSint32 i = 0; i < N; ++i) {
        if (m_bSpline) m_cSpline->GetPosition(m_pPos[i], t);
        else if (i == 0) m_pPos[i] = m_pKeyPos[m_nKey];
        else _GetLinearPosition(&m_pPos[i], int(i));
        PullToCamera(&m_pPos[i], F(22));
        t -= s;
        // Keeps the samples from running to before the first key's time while the history is still
        // short.
        if (t < 0.0f) t = 0.0f;
    }
    const float U0 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureU0() : 0.0f;
    const float U1 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureU1() : 1.0f;
    const float V0 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureV0() : 0.0f;
    const float V1 = m_pQmkPrimitive ? m_pQmkPrimitive->GetPrimitiveTextureV1() : 1.0f;
    const float r = S(27) > 1 ? (U1 - U0) / float(m_nPeriod) : (U1 - U0) / float(N);
    QmkCamera* cam = Camera();
    QmVector camPos{};
    if (cam) camPos = *cam->GetPosition();
    QmVector side{};
    QmSint32 j = 0, q = 0;
    float h = m_fWidth_2;
    for (QmSint32 i = 0; i < N; ++i) {
        // The side vector is perpendicular to both the path and the line of sight. Unless p12 is
        // 1, the one from the newest position serves the whole strip.
        if (i == 0 || S(12) == 1) {
            QmVector d, look;
            // The last position has no successor and takes the direction from its predecessor.
            // There are at least two positions, since at least one segment is required.
            if (i + 1 < N) QmkVectorSub(&d, &m_pPos[i], &m_pPos[i + 1]);
            else QmkVectorSub(&d, &m_pPos[i - 1], &m_pPos[i]);
            QmkVectorSub(&look, &m_pPos[i], &camPos);
            QmkVectorOuterProduct(&side, &d, &look);
        }
        h -= m_fSlide;
        QmVector sv = side;
        sv.Unit();
        QmkVectorMul(&sv, h, nullptr);
        QmVector A, B;
        QmkVectorSub(&A, &m_pPos[i], &sv);
        QmkVectorAdd(&B, &m_pPos[i], &sv);
        _qmkPrimitivePolygon& v0 = m_pVtx[2 * j];
        _qmkPrimitivePolygon& v1 = m_pVtx[2 * j + 1];
        // The side vector can change sign where the path bends relative to the view. Putting the
        // corner nearer to the previous first vertex first keeps the edges from crossing and
        // twisting the strip.
        if (S(12) == 1 && i > 0 && !(Dist2(m_pVtx[2 * j - 2], B) > Dist2(m_pVtx[2 * j - 2], A))) {
            v0.SetXYZ(B.x, B.y, B.z);
            v1.SetXYZ(A.x, A.y, A.z);
        } else {
            v0.SetXYZ(A.x, A.y, A.z);
            v1.SetXYZ(B.x, B.y, B.z);
        }
        // Modes other than 0 can depend on the leaf's material colour, which may change, so they
        // are evaluated each frame. Mode 0 keeps the colours from _SetInit.
        if (S(21) != 0) {
            const QmColor col = _GetUseColor(m_pAlpha[i], v0._Col);
            v0.SetCol(col);
            v1.SetCol(col);
        }
        if (S(7) == 1) {
            const float u = q == m_nPeriod ? U1 : U0 + float(q) * r;
            v0.SetUV(u, V0);
            v1.SetUV(u, V1);
        } else if (S(7) == 2) {
            // The cast relies on x, y and z lying next to each other in the vertex; _CalculateFBUV
            // reads only these three.
            _CalculateFBUV(reinterpret_cast<const QmVector*>(&v0._Posx), &v0._Uv.u, &v0._Uv.v);
            _CalculateFBUV(reinterpret_cast<const QmVector*>(&v1._Posx), &v1._Uv.u, &v1._Uv.v);
        }
        // The seam pair takes the positions only: its colour stays the one it was given at the start.
        if (i > 0 && i % m_nPeriod == 0 && i < N - 1 && 2 * j + 3 < m_nVertex) {
            // Doubling the position lets the texture jump from U1 to U0 in place. With a single
            // pair the whole texture would run backwards across the next segment.
            _qmkPrimitivePolygon& c0 = m_pVtx[2 * j + 2];
            _qmkPrimitivePolygon& c1 = m_pVtx[2 * j + 3];
            c0.SetXYZ(v0._Posx, v0._Posy, v0._Posz);
            c1.SetXYZ(v1._Posx, v1._Posy, v1._Posz);
            if (S(7) == 1 || S(7) == 2) {
                c0.SetUV(U0, v0._Uv.v);
                c1.SetUV(U0, v1._Uv.v);
            }
            // The seam pair counts as step 0 of the new repetition; the increments below then lead
            // to step 1 and to the pair after the seam.
            q = 0;
            ++j;
        }
        ++j;
        ++q;
    }
}

// ---- [colour, fade, mapping] ----------------------------------------------------------------------

QmColor _fnmBillboardTail::_GetUseColor(float alpha, QmColor keep)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    QmColorReal M{};
    if (s) M = *s->GetMaterialColor();
    QmColorReal c;
    // p21 picks the source: the fixed colour p17-p19, the material colour, their sum, or their
    // product.
    switch (S(21)) {
    case 0: c.SetRGBA(F(17), F(18), F(19), alpha); break;
    case 1: c.SetRGBA(M._r, M._g, M._b, M._a * alpha); break;
    case 2: c.SetRGBA(M._r + F(17), M._g + F(18), M._b + F(19), M._a + alpha); break;
    case 3: c.SetRGBA(M._r * F(17), M._g * F(18), M._b * F(19), M._a * alpha); break;
    // For other modes the caller's colour stays: opaque white from _SetInit, the vertex's present
    // colour from _UpdateVertex.
    default: return keep;
    }
    return c.GetColor();
}

void _fnmBillboardTail::_FadeOut()
{
    for (QmSint32 k = 0; k < m_nVertex / 2; ++k) {
        // Computed from the stored starting alpha and not from the last faded one, so the result
        // depends only on the time since p2. An alpha of 0.8, three counts in at a rate of 0.1,
        // leaves 0.5.
        int a = QmkF32S32((m_pAlpha[k] - (m_fCount - F(2)) * m_fFadeAlpha) * 255.0f);
        // Without this a negative value would wrap in the low byte: -1 would become 255, fully
        // opaque.
        if (a < 0) a = 0;
        m_pVtx[2 * k]._Col = (m_pVtx[2 * k]._Col & 0xFFFFFF00u) | (QmUint32(a) & 0xFFu);
        m_pVtx[2 * k + 1]._Col = m_pVtx[2 * k]._Col;
    }
}

// The screen-buffer mapping: the position's screen pixel within the buffer
// rectangle (p23-p26), as texture coordinates 0..1 across it.
void _fnmBillboardTail::_CalculateFBUV(const QmVector* position, float* u, float* v)
{
    QmkEnv* env = QmkEnvGet();
    *u = *v = 0.0f;
    if (!env || !env->GetCurrentMatrix()) return;
    QmVector e;
    QmVector p{};
    p.x = position->x, p.y = position->y, p.z = position->z;
    QmkMatrixCalcPoint(&e, env->GetCurrentMatrix(), &p);
    const float* P = env->GetProjectionMatrix()->m;
    // Only x, y and w of the projection are worked out, as depth plays no part in the mapping.
    const float cx = P[0] * e.x + P[4] * e.y + P[8] * e.z + P[12];
    const float cy = P[1] * e.x + P[5] * e.y + P[9] * e.z + P[13];
    const float w = P[3] * e.x + P[7] * e.y + P[11] * e.z + P[15];
    // Each of these is a divisor below; if one is zero the coordinates stay at 0.
    if (w == 0.0f || m_fBufferW == 0.0f || m_fBufferH == 0.0f) return;
    const float wh = float(env->GetScreenSizeW() >> 1), hh = float(env->GetScreenSizeH() >> 1);
    // From -1..1 to pixels, with y turned to run downwards. On a screen 640 wide, cx / w = 0.5
    // gives pixel 480, and in a rectangle from 0 to 640 that is u = 0.75.
    const float sx = (cx / w) * wh + wh, sy = -(cy / w) * hh + hh;
    *u = (sx - F(23)) / m_fBufferW;
    *v = (sy - F(25)) / m_fBufferH;
}
