// Line module: emission, the lines' frames and trails, ribbons and colours.
#include "FnmLineEx.h"

#include "PxMath.h"
#include "PxNumber.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"

namespace {

// Emits batches of moving lines, ages them and turns their trails into ribbon vertices.
// ExecCalling1st has to succeed first: it checks the parameter words, sizes and allocates the
// vertex buffer and may run a pre-roll. ExecCallingNow then emits through _create, frees the lines
// that ran out in the call before and lets the rest move and write themselves through _main, and
// DrawCallingNow queues what was written. The live lines form one doubly linked list owned by the
// module. A failed allocation goes through SetErrorAndRelease, after which the later stages return
// early.
constexpr int kMaxPreRoll = 4096;

// Normalises a random point of the cube from -1 to 1, so directions lean towards the cube's
// corners. The draws run z, y, x; another order would hand the same random numbers to different
// axes.
void RandomDirection(QmVector* d)
{
    d->z = QmkRandom(2.0f) - 1.0f;
    d->y = QmkRandom(2.0f) - 1.0f;
    d->x = QmkRandom(2.0f) - 1.0f;
    d->w = 0.0f;
    d->Unit();
}

}  // namespace

_fnmLineEx::_fnmLineEx(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_Primitive{}, m_pTexVtx(nullptr), m_pPointVtx(nullptr), m_pLineTop(nullptr),
      m_bCalcPoly(0), m_fCount(0), m_nVertex(0), m_nSurface(0), m_nBlendMode(3), m_fMaxColorFrame(0), m_nSlots(0),
      m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'E'));
    SetIsDraw();
    // A short parameter block only sets the error here; ExecCalling1st tests it before reading any
    // word.
    if (!_pParam || GetParamNum() < kParamWords) SetError();
}

_fnmLineEx::~_fnmLineEx() { _release(); }

_fnkMomBase* _fnmLineEx::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmLineEx(trunk, branch, leaf);
}

float _fnmLineEx::_getBetweenValue(float min, float max) const { return QmkRandomRange(min, max); }

int _fnmLineEx::CountLines() const
{
    int n = 0;
    for (const _line* l = m_pLineTop; l; l = l->m_pNext) ++n;
    return n;
}

// Marks every line and lets _deleteCheck do the freeing, so lines are unlinked and freed in one
// place. The pointers are cleared afterwards, which makes a second call, as from the destructor
// after ExecCallingFinished, do nothing.
void _fnmLineEx::_release()
{
    for (_line* l = m_pLineTop; l; l = l->m_pNext) l->m_bDelete = 1;
    _deleteCheck();
    m_pLineTop = nullptr;
    if (m_pTexVtx) QmkHeapFree(m_pTexVtx);
    if (m_pPointVtx) QmkHeapFree(m_pPointVtx);
    m_pTexVtx = nullptr;
    m_pPointVtx = nullptr;
    m_nVertex = 0;
}

void _fnmLineEx::SetErrorAndRelease()
{
    _release();
    SetError();
}

void _fnmLineEx::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    m_nSurface = S(12);
    m_nBlendMode = _pParam[13].fnd_u32;
    // An interval of 0 would divide by zero, a ribbon needs two points, and a
    // life of no number would keep every line for ever.
    const FnmKeyList keys(_pDataInst, &_pParam[36]);
    // The interval test is written as a negation so that NaN fails it too. A batch size S(18) of 0
    // passes and simply emits nothing. Each colour key needs 5 words: a duration and four
    // channels.
    if (!(F(15) > 0.0f) || !PxIsFinite(F(16)) || S(1) < 1 || (S(0) != 0 && S(1) < 2) || S(18) < 0 || keys.Num() == 0 ||
        !keys.AllKeysHave(5)) {
        SetErrorAndRelease();
        return;
    }
    // Estimates how many lines can be alive together. A life of 30 and an interval of 10 give 3 +
    // 1 = 4 batches; with 2 lines a batch that is 8 slots, and with 5 points a line each slot
    // takes 10 vertices.
    const double sets = double(QmkF32S32(F(16) / F(15))) + 1.0;
    const double lines = double(S(18)) * (sets > 0 ? sets : 1.0);
    const double perLine = 2.0 * double(S(1));
    // Slots beyond the vertex pool are cut: lines past them are not drawn.
    m_nSlots = lines * perLine <= double(FNM_VERTEX_POOL_MAX)
                   ? QmSint32(lines)
                   : QmSint32(FnmFitVertexPool(FNM_VERTEX_POOL_MAX + 1, QmUint32(perLine), "MLIN", &m_bPoolWarned));
    if (m_nSlots < 1) m_nSlots = 1;
    const size_t points = size_t(S(1)) * size_t(m_nSlots);
    if (S(0) != 0) {
        // The slot count was raised to at least 1 above, so a single ribbon too long for the pool
        // is still caught here.
        if (points * 2 > FNM_VERTEX_POOL_MAX) {
            SetErrorAndRelease();
            return;
        }
        m_pTexVtx = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * points * 2));
        if (!m_pTexVtx) {
            SetErrorAndRelease();
            return;
        }
        // UVs are written once, as they are the same in each slot: u is 0 and 1 across the ribbon,
        // v runs from 0 at the newest point to 1 at the oldest. The divisor is not 0 because
        // ribbons need two points.
        for (QmSint32 k = 0; k < m_nSlots; ++k)
            for (QmSint32 i = 0; i < S(1); ++i) {
                const float v = float(i) / float(S(1) - 1);
                m_pTexVtx[size_t(2 * S(1)) * size_t(k) + size_t(2 * i)].SetUV(0.0f, v);
                m_pTexVtx[size_t(2 * S(1)) * size_t(k) + size_t(2 * i + 1)].SetUV(1.0f, v);
            }
    } else {
        m_pPointVtx = static_cast<_qmkPrimitivePoint*>(QmkHeapAlloc(sizeof(_qmkPrimitivePoint) * points));
        if (!m_pPointVtx) {
            SetErrorAndRelease();
            return;
        }
    }
    m_fMaxColorFrame = 0.0f;
    for (QmUint32 i = 0; i < keys.Num(); ++i) {
        const float d = keys.Key(i, 5)[0].fnd_f32;
        if (d < 0.0f) {
            SetErrorAndRelease();
            return;
        }
        // The sum of all key durations is the period _getLineColor wraps by when the colour loops.
        m_fMaxColorFrame += d;
    }
    // Starting with a full interval makes the first step emit at once instead of waiting for one
    // interval.
    m_fCount = F(15);
    m_bCalcPoly = 0;
    // The pre-roll moves the lines in steps of 1 without building vertices, which is why it can
    // pass a null matrix. F(17) of 2.5 gives three steps (0, 1, 2), and the cap bounds the time a
    // huge value can take. A failed _create ends it through CheckError.
    if (F(17) > 0.0001f)
        for (int f = 0; float(f) < F(17) && f < kMaxPreRoll && !CheckError(); ++f) ExecCallingNow(nullptr, 1.0f);
    m_bCalcPoly = 1;
}

// One step of the module. A rate of 0 returns before anything changes, so the vertices and their
// count from the last step stay ready for drawing.
void _fnmLineEx::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || TimeRate == 0.0f) return;
    m_fCount += TimeRate;
    // Emission ends once the module's counter passes F(14), and -1 means no end. At most one batch
    // leaves per call and the excess time is dropped: at interval 10 and rate 3 the count runs 3,
    // 6, 9, 12, so batches come 12 apart.
    if ((F(14) >= GetMyCounter() || F(14) == -1.0f) && m_fCount >= F(15)) {
        for (QmSint32 i = 0; i < S(18); ++i)
            if (!_create()) return;
        m_fCount = 0.0f;
    }
    // Lines are only marked in _main and freed here one step later, so a line is still written in
    // the step in which its life runs out.
    _deleteCheck();
    m_nVertex = 0;
    for (_line* l = m_pLineTop; l; l = l->m_pNext) {
        // Lines past the buffer's slots still live but are not written.
        void* slot = nullptr;
        if (m_nVertex < m_nSlots) {
            // Slots are packed in list order, newest line first, so a line's slot changes as
            // others come and go. When slots run short it is the oldest lines that get none.
            if (S(0) != 0) slot = m_pTexVtx + size_t(2 * S(1)) * size_t(m_nVertex);
            else slot = m_pPointVtx + size_t(S(1)) * size_t(m_nVertex);
        }
        l->_main(slot, TimeRate, pMomMatrix, m_bCalcPoly && slot);
        if (slot) ++m_nVertex;
    }
}

void _fnmLineEx::ExecCallingFinished(QmMatrix*, float) { _release(); }

// Only ribbons (form 1) write the buffer's positions and colours; the other
// forms leave it holding just its UVs, so they queue nothing.
void _fnmLineEx::DrawCallingNow(QmMatrix*, float)
{
    if (!m_pLineTop || m_nVertex == 0 || CheckError() || S(0) != 1 || !m_pTexVtx) return;
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (!prim) return;
    // The entry covers all written vertices, cut into strips of one line each: 3 lines of 5 points
    // are 30 vertices in strips of 10.
    m_Primitive = _qmkPrimEntryTex3D{m_pTexVtx, QmUint32(m_nVertex * S(1) * 2), QmUint32(S(1) * 2), -1};
    prim->SetBlendType(m_nBlendMode);
    prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_Primitive);
}

// Builds one line from the parameters and puts it at the head of the list. Returns false after
// releasing the whole module when memory runs out.
bool _fnmLineEx::_create()
{
    QmVector B{};
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    if (S(6) && cam) {
        QmVector f, r, up{};
        up.y = 1.0f;
        QmkVectorSub(&f, cam->GetTarget(), cam->GetPosition());
        f.Unit();
        QmkVectorOuterProduct(&r, &f, &up);
        r.Unit();
        const QmVector* p = cam->GetPosition();
        // The offset follows the camera: F(3) along the cross product of view and up, F(4) along
        // world y, F(5) against the view. F(5) of -10 therefore lies 10 units ahead of the camera.
        B.x = p->x + r.x * F(3) - f.x * F(5);
        B.y = p->y + r.y * F(3) + F(4) - f.y * F(5);
        B.z = p->z + r.z * F(3) - f.z * F(5);
    } else {
        B.x = F(3), B.y = F(4), B.z = F(5);
    }
    QmVector P = B;
    const float bx = F(8), by = F(9), bz = F(10);
    switch (S(2)) {
    case 1: {
        QmVector d;
        RandomDirection(&d);
        P.x += d.x * F(7), P.y += d.y * F(7), P.z += d.z * F(7);
        break;
    }
    case 2:
        P.z = B.z - bz / 2 + QmkRandom(bz);
        P.y = B.y - by / 2 + QmkRandom(by);
        P.x = B.x - bx / 2 + QmkRandom(bx);
        break;
    case 3: {
        // Picks one of the six box faces with no regard to its area, then a random point on it;
        // the picked axis is fixed at half the box size from the base point.
        const QmUint32 face = QmkRandomI(6);
        if (face <= 1) {
            P.x = B.x + (face == 0 ? bx / 2 : -bx / 2);
            P.z = B.z - bz / 2 + QmkRandom(bz);
            P.y = B.y - by / 2 + QmkRandom(by);
        } else if (face <= 3) {
            P.y = B.y + (face == 2 ? by / 2 : -by / 2);
            P.z = B.z - bz / 2 + QmkRandom(bz);
            P.x = B.x - bx / 2 + QmkRandom(bx);
        } else {
            P.z = B.z + (face == 4 ? bz / 2 : -bz / 2);
            P.y = B.y - by / 2 + QmkRandom(by);
            P.x = B.x - bx / 2 + QmkRandom(bx);
        }
        break;
    }
    default: {
        // The distance is drawn evenly from the radius, so start points crowd towards the centre.
        const float s = QmkRandom(F(7));
        QmVector d;
        RandomDirection(&d);
        P.x += d.x * s, P.y += d.y * s, P.z += d.z * s;
        break;
    }
    }
    // Kinds other than 0 and 1: at rest.
    QmVector V{};
    if (S(19) == 1) {
        QmVector d;
        QmkVectorSub(&d, &P, &B);
        d.w = 0.0f;
        const float speed = F(26) + QmkRandom(F(27) - F(26));
        // A line that starts on the base point, as with a radius of 0, has no outward direction to
        // normalise and gets a random one.
        if (QmkVectorGetScalar(&d) < 0.0001f) RandomDirection(&d);
        else d.Unit();
        V.x = d.x * speed, V.y = d.y * speed, V.z = d.z * speed;
    } else if (S(19) == 0) {
        V.z = _getBetweenValue(F(24), F(25));
        V.y = _getBetweenValue(F(22), F(23));
        V.x = _getBetweenValue(F(20), F(21));
    }
    QmVector A{};
    A.z = _getBetweenValue(F(32), F(33));
    A.y = _getBetweenValue(F(30), F(31));
    A.x = _getBetweenValue(F(28), F(29));
    const QmSint32 n = S(1) > 2 ? S(1) : 2;
    auto* trail = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * size_t(n)));
    auto* line = trail ? static_cast<_line*>(QmkHeapAlloc(sizeof(_line))) : nullptr;
    if (!line) {
        if (trail) QmkHeapFree(trail);
        SetErrorAndRelease();
        return false;
    }
    *line = _line{};
    line->m_pLine = this;
    line->m_pHeap = nullptr;
    line->m_nMode = S(0);
    line->m_nBeltNum = S(1);
    line->m_fLife = F(16);
    line->m_fResist = F(34);
    line->m_nResistOp = S(35);
    line->m_fWidth = F(11) / 2.0f;
    line->m_Accel = A;
    line->m_Velocity = V;
    line->m_pCenterPos = trail;
    // The whole trail starts on the spawn point, so a ribbon has no length at first and grows as
    // _main shifts points down.
    for (QmSint32 i = 0; i < n; ++i) trail[i] = P;
    line->m_pNext = m_pLineTop;
    if (m_pLineTop) m_pLineTop->m_pPre = line;
    m_pLineTop = line;
    return true;
}

void _fnmLineEx::_deleteCheck()
{
    for (_line* l = m_pLineTop; l;) {
        // The successor is read before the line may be freed. The line owns its trail, so both go
        // together.
        _line* next = l->m_pNext;
        if (l->m_bDelete) {
            if (l->m_pPre) l->m_pPre->m_pNext = l->m_pNext;
            else m_pLineTop = l->m_pNext;
            if (l->m_pNext) l->m_pNext->m_pPre = l->m_pPre;
            QmkHeapFree(l->m_pCenterPos);
            QmkHeapFree(l);
        }
        l = next;
    }
}

// Colour at age f, packed with red in the top byte and alpha in the lowest. Channels are masked,
// not clamped, so they must stay within 0 to 1: 1.0 gives 255, while 257 would wrap to 1.
QmColor _fnmLineEx::_getLineColor(float f)
{
    const FnmKeyList keys(_pDataInst, &_pParam[36]);
    auto pack = [](float r, float g, float b, float a) {
        auto ch = [](float v) { return QmkF32U32(v * 255.0f) & 0xFFu; };
        return ch(r) << 24 | ch(g) << 16 | ch(b) << 8 | ch(a);
    };
    const _fndMomParam* k0 = keys.Key(0, 5);
    if (!k0) return 0xFFFFFFFFu;
    if (keys.Num() == 1) return pack(k0[1].fnd_f32, k0[2].fnd_f32, k0[3].fnd_f32, k0[4].fnd_f32);
    if (S(37)) PxTimeWrap(f, m_fMaxColorFrame);  // keys of no time do not loop
    for (QmUint32 i = 0; i + 1 < keys.Num(); ++i) {
        const _fndMomParam* a = keys.Key(i, 5);
        const _fndMomParam* b = keys.Key(i + 1, 5);
        // A segment lasts for the duration of the key it ends on. With durations 10, 20, 30 an age
        // of 25 uses up the 20 and lies 5/30 of the way from the second key to the third. When
        // looping, the first key's 10 shows as a hold on the last colour.
        const float d = b[0].fnd_f32;
        // The strict test skips keys of no duration, so the division below never sees 0.
        if (d > f) {
            const float r = f / d;
            return pack(a[1].fnd_f32 + (b[1].fnd_f32 - a[1].fnd_f32) * r, a[2].fnd_f32 + (b[2].fnd_f32 - a[2].fnd_f32) * r,
                        a[3].fnd_f32 + (b[3].fnd_f32 - a[3].fnd_f32) * r, a[4].fnd_f32 + (b[4].fnd_f32 - a[4].fnd_f32) * r);
        }
        f -= d;
    }
    const _fndMomParam* l = keys.Key(keys.Num() - 1, 5);
    return pack(l[1].fnd_f32, l[2].fnd_f32, l[3].fnd_f32, l[4].fnd_f32);
}

// ---- a line ---------------------------------------------------------------------------------

void _fnmLineEx::_line::_main(void* slot, float rate, QmMatrix* pMomMatrix, bool build)
{
    m_fFrame += rate;
    const QmColor c = m_pLine->_getLineColor(m_fFrame);
    // The factor on the start velocity changes linearly with age. A resistance of -0.1 brings it
    // to 0 at age 10; after that the line runs backwards, unless m_nResistOp is 1 and holds it at
    // 0.
    float k = m_fResist * m_fFrame + 1.0f;
    if (m_nResistOp == 1 && k <= 0.0f) k = 0.0f;
    QmVector step;
    step.x = (m_Velocity.x * k + m_Accel.x * m_fFrame) * rate;
    step.y = (m_Velocity.y * k + m_Accel.y * m_fFrame) * rate;
    step.z = (m_Velocity.z * k + m_Accel.z * m_fFrame) * rate;
    // Shifts from the old end, since going upwards would copy the newest point over the whole
    // trail. There is one shift per call whatever the rate, so the trail covers the last
    // m_nBeltNum calls.
    for (QmSint32 i = m_nBeltNum - 1; i >= 1; --i) m_pCenterPos[i] = m_pCenterPos[i - 1];
    m_pCenterPos[0].x += step.x, m_pCenterPos[0].y += step.y, m_pCenterPos[0].z += step.z;
    m_fLife -= rate;
    if (m_fLife <= 0.0f) m_bDelete = 1;
    if (!build || !slot) return;
    if (m_nMode == 0) _refreshPrimitiveLine(static_cast<_qmkPrimitivePoint*>(slot), c);
    else if (m_nMode == 1) _refreshPolygonLine(static_cast<_qmkPrimitivePolygon*>(slot), c, pMomMatrix);
}

void _fnmLineEx::_line::_refreshPolygonLine(_qmkPrimitivePolygon* vtx, QmColor c, QmMatrix* pMomMatrix)
{
    QmVector D{};
    D.z = -1.0f;
    QmkEnv* env = QmkEnvGet();
    if (QmkCamera* cam = env ? env->GetCamera() : nullptr) {
        QmVector view;
        QmkVectorSub(&view, cam->GetTarget(), cam->GetPosition());
        QmMatrix inv;
        // The trail points are in the module's own space, so the view direction is brought there
        // with the inverse matrix before it is crossed with them.
        if (pMomMatrix) QmkMatrixInvert(&inv, pMomMatrix);
        else QmkMatrixUnit(&inv);
        QmkMatrixCalcVector(&D, &inv, &view);
        D.Unit();
    }
    for (QmSint32 i = 0; i < m_nBeltNum; ++i) {
        QmVector t, side;
        // The direction runs from the older point to the newer. The last point has no older
        // neighbour and reuses the segment before it, which needs at least two points;
        // ExecCalling1st ensures that for ribbons.
        if (i + 1 < m_nBeltNum) QmkVectorSub(&t, &m_pCenterPos[i], &m_pCenterPos[i + 1]);
        else QmkVectorSub(&t, &m_pCenterPos[i - 1], &m_pCenterPos[i]);
        QmkVectorOuterProduct(&side, &D, &t);
        side.Unit();
        // m_fWidth is already half of F(11), so a width of 4 moves the two edge vertices 2 units
        // to either side.
        QmkVectorMul(&side, m_fWidth, nullptr);
        const QmVector& p = m_pCenterPos[i];
        vtx[2 * i].SetXYZ(p.x + side.x, p.y + side.y, p.z + side.z);
        vtx[2 * i + 1].SetXYZ(p.x - side.x, p.y - side.y, p.z - side.z);
        vtx[2 * i].SetCol(c);
        vtx[2 * i + 1].SetCol(c);
    }
}

void _fnmLineEx::_line::_refreshPrimitiveLine(_qmkPrimitivePoint* pts, QmColor)
{
    for (QmSint32 i = 0; i < m_nBeltNum; ++i) pts[i].Set(m_pCenterPos[i].x, m_pCenterPos[i].y, m_pCenterPos[i].z);
}
