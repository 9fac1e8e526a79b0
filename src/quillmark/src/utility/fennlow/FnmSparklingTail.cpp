// Sparkling tail module: the position history and its curve, particles
// scattered along it, their step and entries, and the slide.
// Sections: [construction] [protocol] [particles] [cells, colour, roll]
#include "FnmSparklingTail.h"

#include "FnkMomServer.h"
#include "PxNumber.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkMath.h"

#include <initializer_list>
#include <new>

namespace {

// Word offsets into _pParam, read through S() and F(). Where numbers are skipped, the words
// between belong to the entry before: W_COUNT is a pair in 2 and 3, W_OFFSET three axes in 5 to 7,
// and W_VEL and W_ACC three pairs each.
enum : QmUint32 {
    W_CURVE = 0, W_DELAY = 1, W_COUNT = 2, W_NODE = 4, W_OFFSET = 5, W_WIDTH = 8, W_HEIGHT = 10, W_ASPECT = 12,
    W_SCALE_ON = 13, W_SCALE_KEYS = 14, W_SCALE_LOOP = 15, W_COLOR_MODE = 16, W_BLEND = 17, W_POOL = 18,
    W_LIMIT_MODE = 19, W_LIMIT = 20, W_ROLL = 21, W_ROT_MODE = 23, W_VEL_MODE = 24, W_VEL = 25, W_SPEED = 31,
    W_ACC = 33, W_LIFE_TEST = 39, W_LIFE = 40, W_COLOR_KEYS = 41, W_COLOR_LOOP = 42, W_PATTERN_ON = 43,
    W_TEXTURE = 44, W_TEX_INDEX = 45, W_CELL_TIME = 46, W_CELL_LOOP = 47, W_COLS = 48, W_ROWS = 49,
    W_CELL_START = 50, W_CELL_END = 51, W_CELL_DIR = 52, W_CELL_RANDOM = 53,
};
// Ties the highest offset to the length the constructor tests, so that one test covers each offset
// above. A word added at the end must raise kParamWords too.
static_assert(W_CELL_RANDOM + 1 == _fnmSparklingTail::kParamWords);

// Upper limit for the columns, the rows and their product.
constexpr QmSint32 kMaxCells = 1 << 16;
using Key = QmkInterpolationKBSpline::Key;

}  // namespace

// ---- [construction] ------------------------------------------------------------------------------

_fnmSparklingTail::_fnmSparklingTail(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_PrimData{}, m_pTexture(nullptr), m_pParticle(nullptr), m_pUse(nullptr),
      m_pIdle(nullptr), m_cBezier{}, m_cPointSpline(nullptr), m_pKey(nullptr), m_pTime(nullptr), m_cScaleSpline(nullptr),
      m_pKeyPos(nullptr), m_pEntryData(nullptr), m_vCameraX{}, m_vCameraY{}, m_nTotalParticle(0), m_nBlendMode(3),
      m_nMaxPattern(0), m_nOrder(0), m_nKey(0), m_nResist(0), m_nCol(1), m_nRow(1), m_nEntry(0), m_fTimeRate(0),
      m_fTotalCount(0), m_fMaxFrame(0), m_fMaxColorFrame(0), m_fMaxAnimationFrame(0), m_fUnitU(1), m_fUnitV(1),
      m_fScaleRateX(0), m_fScaleRateY(0), m_bPause(0), m_nPool(0),
      m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr), m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'T'));
    SetIsDraw();
    // With too few words the error state is set before one is read, and ExecCalling1st then
    // returns without allocating.
    if (!_pParam || GetParamNum() < kParamWords) {
        SetError();
        return;
    }
    if (S(W_SCALE_ON) == 1 && FnmKeyList(_pDataInst, &_pParam[W_SCALE_KEYS]).Num() < 2) SetError();
}

// _Release may have run already from ExecCallingFinished. It leaves its pointers null, so a second
// pass frees nothing twice.
_fnmSparklingTail::~_fnmSparklingTail() { _Release(); }

_fnkMomBase* _fnmSparklingTail::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmSparklingTail(trunk, branch, leaf);
}

// Frees what ExecCalling1st built, and copes with a half-finished setup because each pointer is
// tested or may be null. Afterwards ExecCallingNow stops at the null m_pKeyPos and DrawCallingNow
// at the null m_pUse.
void _fnmSparklingTail::_Release()
{
    for (void** p : {reinterpret_cast<void**>(&m_pKeyPos), reinterpret_cast<void**>(&m_pTime), &m_pKey,
                     reinterpret_cast<void**>(&m_pParticle), reinterpret_cast<void**>(&m_pEntryData)}) {
        if (*p) QmkHeapFree(*p);
        *p = nullptr;
    }
    delete m_cPointSpline;
    delete m_cScaleSpline;
    m_cPointSpline = m_cScaleSpline = nullptr;
    // Both lists run through the particle block just freed, so their heads must go with it.
    m_pUse = m_pIdle = nullptr;
    m_nEntry = 0;
}

float _fnmSparklingTail::_getBetweenValue(float min, float max) const
{
    return PxLerpFinite(min, max, _fnkGetEasyRndFloatAuto());
}

// ---- [protocol] -----------------------------------------------------------------------------------

void _fnmSparklingTail::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // Blocks allocated before a failure stay in their members, and _Release frees them later.
    auto fail = [this]() { SetError(); };
    if (S(W_PATTERN_ON) == 1) {
        m_nCol = S(W_COLS) < 1 ? 1 : S(W_COLS);
        // A row count of 0 or less means a square sheet: 4 columns and 0 rows make 16 cells.
        m_nRow = S(W_ROWS) > 0 ? S(W_ROWS) : m_nCol;
        // The sides are tested first and the product is taken in 64 bits: 65536 by 65536 passes
        // the side tests, but its product would not fit in 32 bits.
        if (m_nCol > kMaxCells || m_nRow > kMaxCells || int64_t(m_nCol) * m_nRow > kMaxCells) return fail();
        m_nMaxPattern = m_nCol * m_nRow;
        const QmSint32 st = S(W_CELL_START), en = S(W_CELL_END);
        if (GetLeafTextureCount() <= 0 || S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
        if (st < 0 || st >= m_nMaxPattern || en < 0 || en >= m_nMaxPattern) return fail();
        // Bit 0 of the order says that the start cell is not below the end cell, bit 1 that
        // W_CELL_DIR is 1. Start 2 and end 7 with direction 1 give order 2. Equal cells count as
        // not below.
        m_nOrder = S(W_CELL_DIR) == 1 ? (st < en ? 2 : 3) : (st < en ? 0 : 1);
    }
    // Needed again because the test above runs only with the pattern on, while a texture is
    // required in both cases.
    if (S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
    m_pTexture = GetLeafTexture(QmUint32(S(W_TEXTURE)));
    if (!m_pTexture || S(W_POOL) <= 0) return fail();
    // The fitted count, not the raw word, sizes both blocks below and limits the entries written
    // in _ParticleMainExec.
    m_nPool = QmSint32(FnmFitVertexPool(QmUint32(S(W_POOL)), 4, "MPBT", &m_bPoolWarned));
    m_pParticle = static_cast<_stParticlePV*>(QmkHeapAlloc(sizeof(_stParticlePV) * size_t(m_nPool)));
    m_pEntryData = static_cast<_qmkPrimitiveParticle*>(QmkHeapAlloc(sizeof(_qmkPrimitiveParticle) * size_t(m_nPool)));
    if (!m_pParticle || !m_pEntryData) return fail();
    // Chains the whole block into the idle list in array order. The remaining fields stay unset
    // until _CreateParticle fills them.
    for (QmSint32 i = 0; i < m_nPool; ++i) {
        m_pParticle[i].m_pPre = nullptr;
        m_pParticle[i].m_pNext = i + 1 < m_nPool ? &m_pParticle[i + 1] : nullptr;
    }
    m_pIdle = &m_pParticle[0];
    m_nBlendMode = S(W_BLEND);
    // Length of the position history for each curve: two points for the line, three for the
    // Bezier, five for the spline.
    switch (S(W_CURVE)) {
    case 0: m_nKey = 2; break;
    case 1: m_nKey = 3; break;
    case 2: m_nKey = 5; break;
    default: return fail();
    }
    m_pKeyPos = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * size_t(m_nKey)));
    if (!m_pKeyPos) return fail();
    for (QmSint32 k = 0; k < m_nKey; ++k) m_pKeyPos[k] = QmVector{};
    if (S(W_CURVE) == 2) {
        m_pKey = QmkHeapAlloc(sizeof(Key) * 5);
        m_pTime = static_cast<QmFloat32*>(QmkHeapAlloc(sizeof(QmFloat32) * 5));
        if (!m_pKey || !m_pTime) return fail();
        for (int k = 0; k < 5; ++k) {
            // The heap returns raw memory, so each key is constructed in place before it is used.
            new (&static_cast<Key*>(m_pKey)[k]) Key{};
            // Keys sit at 0, 0.2, 0.4, 0.6 and 0.8. ExecCallingNow takes m_pTime[1] as the length
            // of the newest stretch.
            m_pTime[k] = 0.2f * float(k);
        }
        m_cPointSpline = new QmkInterpolationKBSpline(static_cast<Key*>(m_pKey), 5);
        if (!m_cPointSpline) return fail();
    }
    if (S(W_SCALE_ON) != 0 && !_CreateScaleSplineObject()) return fail();
    const FnmKeyList colors(_pDataInst, &_pParam[W_COLOR_KEYS]);
    if (colors.Num() == 0 || !colors.AllKeysHave(5)) return fail();
    for (QmUint32 i = 0; i < colors.Num(); ++i) {
        // Word 0 of a colour key is its duration. A negative one is refused, and the sum becomes
        // the length of the colour cycle.
        const float d = colors.Key(i, 5)[0].fnd_f32;
        if (d < 0.0f) return fail();
        m_fMaxColorFrame += d;
    }
    m_fMaxAnimationFrame = float(m_nMaxPattern) * F(W_CELL_TIME);
    // Size of one cell in texture coordinates: four columns give 0.25. With the pattern off, the
    // grid is still 1 by 1 and the whole texture is used.
    m_fUnitU = 1.0f / float(m_nCol);
    m_fUnitV = 1.0f / float(m_nRow);
}

// Records the current position, scatters new particles along the newest stretch of the path,
// refreshes the camera axes and reclaims dead particles. Living particles are not moved here: dt
// is stored, and DrawCallingNow steps them with it.
void _fnmSparklingTail::ExecCallingNow(QmMatrix* pMomMatrix, float dt)
{
    if (CheckError() || !m_pKeyPos) return;
    m_fTimeRate = dt;
    const bool moving = dt >= 0.0001f;
    // The first still frame runs through and sets m_bPause at the end; later still frames leave
    // here until time moves again.
    if (moving) m_bPause = 0;
    else if (m_bPause) return;
    m_fTotalCount += dt;
    if (m_fTotalCount < F(W_DELAY)) return;
    // Key 0 is the newest position. Copying from the old end down keeps each key from being
    // overwritten before it has been passed on.
    if (moving)
        for (QmSint32 i = m_nKey - 1; i >= 1; --i) m_pKeyPos[i] = m_pKeyPos[i - 1];
    if (_pBranchStatus && _pBranchStatus->pCoordSpangle && S(W_NODE) >= 0) {
        _GetNodeWorldPos(&m_pKeyPos[0], pMomMatrix);
    } else {
        m_pKeyPos[0] = QmVector{};
        m_pKeyPos[0].x = pMomMatrix->m[12] + F(W_OFFSET), m_pKeyPos[0].y = pMomMatrix->m[13] + F(W_OFFSET + 1);
        m_pKeyPos[0].z = pMomMatrix->m[14] + F(W_OFFSET + 2);
    }
    // Real keys: the first position, then one more for each move of the
    // history; a still frame renews key 0 in place and adds none.
    if (m_nResist < m_nKey && (moving || m_nResist == 0)) ++m_nResist;
    // Mode 2 stops by elapsed time, mode 1 by the number of particles ever created. The test comes
    // before the batch, so with a limit of 10, 9 created and a batch of 4, the total reaches 13.
    const bool limited = (S(W_LIMIT_MODE) == 2 && m_fTotalCount >= F(W_LIMIT)) ||
                         (S(W_LIMIT_MODE) == 1 && m_nTotalParticle >= QmkF32S32(F(W_LIMIT)));
    if (!limited) {
        const QmSint32 lo = S(W_COUNT), hi = S(W_COUNT + 1);
        // Both ends count: 3 to 5 is a span of 3. A reversed range gives a span of 0 or less, for
        // which 1 is used, leaving the lower end as the base.
        const int64_t span = int64_t(hi) - lo + 1;   // counts from data: no overflow
        const int64_t drawn = !moving ? 1 : lo + int64_t(QmkRandomI(QmUint32(span > 0 && span <= 0x7FFFFFFF ? span : 1)));
        // The spacing follows the count drawn; particles beyond the pool's
        // idle ones are dropped (the rest of the stretch stays empty).
        const QmSint32 count = QmSint32(drawn < 0 ? 0 : drawn);
        // A count of 0 is replaced here only to avoid the division; the loops below still create
        // nothing.
        const float    part = 1.0f / float(count > 0 ? count : 1);
        // With one real position there is no stretch to fill, so a single particle goes there. The
        // pool may be empty, which _CreateParticle accepts as a null pointer.
        if (m_nResist == 1) {
            _CreateParticle(_GetIdlingParticle(), &m_pKeyPos[0]);
        } else if (m_nResist < m_nKey || S(W_CURVE) == 0) {
            // Also used by the curved modes while their history is short, because the older keys
            // are still zero and would bend the curve towards the origin. A count of 4 places
            // particles at 0, 0.25, 0.5 and 0.75 from key 0 towards key 1.
            for (QmSint32 i = 0; i < count; ++i) {
                _stParticlePV* p = _GetIdlingParticle();
                if (!p) break;
                QmVector at;
                _GetLinearPoint(&at, part * float(i));
                _CreateParticle(p, &at);
            }
        } else if (S(W_CURVE) == 1) {
            // Halving the step keeps the particles on the newer half of the curve: a count of 4
            // steps by 0.125. Earlier frames have already filled the older half.
            m_cBezier.Create(m_pKeyPos, 0.0f, 0.5f * part);
            for (QmSint32 i = 0; i < count; ++i) {
                _stParticlePV* p = _GetIdlingParticle();
                if (!p) break;
                const QmVector at = m_cBezier.Next();
                _CreateParticle(p, &at);
            }
        } else {
            Key* keys = static_cast<Key*>(m_pKey);
            // The history moved this frame, so the spline is built again from the current
            // positions at fixed times.
            for (int k = 0; k < 5; ++k)
                QmkInterpolationKBSpline::SetKey(keys[k], m_pTime[k], m_pKeyPos[k].x, m_pKeyPos[k].y, m_pKeyPos[k].z, 0, 0,
                                                 0, 0, 0);
            m_cPointSpline->Create(keys, 5);
            // Only the stretch from key 0 to key 1 is filled: a count of 4 gives steps of 0.05
            // within 0 to 0.2.
            const float step = m_pTime[1] * part;
            for (QmSint32 i = 0; i < count; ++i) {
                _stParticlePV* p = _GetIdlingParticle();
                if (!p) break;
                QmVector at;
                m_cPointSpline->GetPosition(at, step * float(i));
                _CreateParticle(p, &at);
            }
        }
    }
    // Set only now, so the first still frame has finished its work before the pause begins.
    if (!moving) m_bPause = 1;
    QmkEnv* env = QmkEnvGet();
    if (S(W_ROT_MODE) >= 1 && env && env->GetCamera()) {
        QmkCamera* cam = env->GetCamera();
        QmVector d;
        QmkVectorSub(&d, cam->GetTarget(), cam->GetPosition());
        m_vCameraY = QmVector{};
        m_vCameraY.y = 1.0f;
        // The view direction crossed with world up gives the sideways axis, and that crossed with
        // the view direction gives the screen's up axis. _Vector2Angle measures the velocity
        // against these two.
        QmkVectorOuterProduct(&m_vCameraX, &d, &m_vCameraY);
        QmkVectorOuterProduct(&m_vCameraY, &m_vCameraX, &d);
        m_vCameraX.Unit();
        m_vCameraY.Unit();
    }
    // Particles marked dead while drawing are taken out here, outside the walk over the list. The
    // slots they free can serve from the next update on, as this frame's creation is over.
    _DeleteParticle();
}

void _fnmSparklingTail::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmSparklingTail::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_pUse) return;
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (QmkEnvGet() && prim && prim->GetTexture()) {
        // Entries are rebuilt from the start of the array on each draw, in the order of the used
        // list, newest particle first.
        m_nEntry = 0;
        for (_stParticlePV* p = m_pUse; p; p = p->m_pNext) _ParticleMainExec(p, m_fTimeRate);
        FnmQueueParticles(prim, &m_PrimData, m_pEntryData, m_nEntry, m_nBlendMode);
    }
    // The stored time is used up, so another draw before the next update shows the particles again
    // without ageing them.
    m_fTimeRate = 0.0f;
}

void _fnmSparklingTail::ControlCallback(int, int) {}

void _fnmSparklingTail::ControlCallbackVector(int Param0, const QmVector* v)
{
    if (Param0 != 0 || !v || !m_pKeyPos) return;
    // Shifts the history and the living particles together. Moving only one would tear the tail,
    // or stretch new particles from the old place to the new one.
    for (QmSint32 k = 0; k < m_nKey; ++k) m_pKeyPos[k].x += v->x, m_pKeyPos[k].y += v->y, m_pKeyPos[k].z += v->z;
    for (_stParticlePV* p = m_pUse; p; p = p->m_pNext) p->m_vPos.x += v->x, p->m_vPos.y += v->y, p->m_vPos.z += v->z;
}

// ---- [particles] --------------------------------------------------------------------------------

void _fnmSparklingTail::_GetLinearPoint(QmVector* out, float t)
{
    // Uses only the two newest keys whatever the curve, so it works as soon as the history holds
    // two positions.
    QmkVectorInterpolate(out, &m_pKeyPos[0], &m_pKeyPos[1], t);
}

// The node's world position by the branch's coordinate target (as the ribbon
// tail follows a node), plus the offset in world axes.
void _fnmSparklingTail::_GetNodeWorldPos(QmVector* out, QmMatrix* pMomMatrix)
{
    QmMatrix base;
    QmkMatrixUnit(&base);
    // Target 1 starts from the trunk's master matrix, target 2 from the module's own. Other
    // targets, or a missing source, leave the unit matrix.
    const QmUint32 target = m_pBranchCtrl ? m_pBranchCtrl->CoordTarget : 0;
    if (target == 1 && _pTrunkStatus) base = _pTrunkStatus->MasterMatrix;
    else if (target == 2 && pMomMatrix) base = *pMomMatrix;
    QmMatrix node = base;
    _pBranchStatus->pCoordSpangle->GetNodeConverted(&node, &base, S(W_NODE));
    *out = QmVector{};
    out->x = node.m[12] + F(W_OFFSET), out->y = node.m[13] + F(W_OFFSET + 1), out->z = node.m[14] + F(W_OFFSET + 2);
}

_fnmSparklingTail::_stParticlePV* _fnmSparklingTail::_GetIdlingParticle()
{
    // Null once the pool is used up; the creation loops then stop for this frame.
    return FnmTakeIdle(m_pIdle);
}

void _fnmSparklingTail::_DeleteParticle()
{
    FnmReleaseDead(m_pUse, m_pIdle, [](const _stParticlePV* p) { return p->m_bDelete; });
}

// Fills each field a reused slot may still hold from its former life and puts the particle at the
// head of the used list. Returns 0 for a null slot and 1 otherwise.
int _fnmSparklingTail::_CreateParticle(_stParticlePV* p, const QmVector* position)
{
    if (!p) return 0;
    p->m_bDelete = 0;
    p->m_vPos = *position;
    p->m_vVel = QmVector{};
    // Mode 1 takes a random direction and one drawn speed, mode 0 draws each axis by itself, and
    // other modes leave the particle with acceleration alone.
    if (S(W_VEL_MODE) == 1) {
        QmVector d{};
        d.x = QmkRandom(2.0f) - 1.0f, d.y = QmkRandom(2.0f) - 1.0f, d.z = QmkRandom(2.0f) - 1.0f;
        d.Unit();
        QmkVectorMul(&p->m_vVel, F(W_SPEED) + QmkRandom(F(W_SPEED + 1) - F(W_SPEED)), &d);
    } else if (S(W_VEL_MODE) == 0) {
        p->m_vVel.x = _getBetweenValue(F(W_VEL), F(W_VEL + 1));
        p->m_vVel.y = _getBetweenValue(F(W_VEL + 2), F(W_VEL + 3));
        p->m_vVel.z = _getBetweenValue(F(W_VEL + 4), F(W_VEL + 5));
    }
    p->m_vAcc = QmVector{};
    p->m_vAcc.x = _getBetweenValue(F(W_ACC), F(W_ACC + 1));
    p->m_vAcc.y = _getBetweenValue(F(W_ACC + 2), F(W_ACC + 3));
    p->m_vAcc.z = _getBetweenValue(F(W_ACC + 4), F(W_ACC + 5));
    p->m_fWidth = _getBetweenValue(F(W_WIDTH), F(W_WIDTH + 1));
    // With the aspect kept, the height follows the drawn width: base width 2, base height 4 and a
    // drawn width of 3 give 6. The second height word is then not used.
    p->m_fHeight = S(W_ASPECT) ? F(W_HEIGHT) * p->m_fWidth / F(W_WIDTH) : _getBetweenValue(F(W_HEIGHT), F(W_HEIGHT + 1));
    p->m_Angle = QmkF32S32(_getBetweenValue(F(W_ROLL), F(W_ROLL + 1)) * 182.04445f);
    if (S(W_CELL_RANDOM) && S(W_PATTERN_ON) == 1) {
        p->m_nPattern = _getRandomPattern();
        // A random part of the cell time keeps particles born together from changing cells in
        // step.
        p->m_fAnime = QmkRandom(F(W_CELL_TIME));
    } else {
        p->m_nPattern = S(W_PATTERN_ON) == 1 ? S(W_CELL_START) : 0;
        p->m_fAnime = F(W_CELL_TIME);
    }
    p->m_fCounter = p->m_fFrame = 0.0f;
    // Its meaning depends on W_LIFE_TEST: remaining time for test 0, a speed threshold for tests 1
    // and 2.
    p->m_fParam = F(W_LIFE);
    p->m_pPre = nullptr;
    p->m_pNext = m_pUse;
    if (m_pUse) m_pUse->m_pPre = p;
    m_pUse = p;
    // Never lowered when particles die, so limit mode 1 counts births and not the particles alive.
    ++m_nTotalParticle;
    return 1;
}

// Steps one particle by dt and, if it survives, writes its draw entry. A dead particle is only
// marked, since the caller is still walking the list and needs its link.
void _fnmSparklingTail::_ParticleMainExec(_stParticlePV* p, float dt)
{
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (S(W_PATTERN_ON) == 1) {
        // At most one cell change per call, and the time left over is dropped: a cell time of 2
        // with dt 5 moves on by one cell.
        if (p->m_fAnime > dt) {
            p->m_fAnime -= dt;
        } else {
            p->m_fAnime = F(W_CELL_TIME);
            _SetPatternAnimation(p);
        }
        // Cells are numbered row by row: cell 6 on a sheet of 4 columns and 2 rows is column 2,
        // row 1, so u starts at 0.5 and v at 0.5.
        u0 = float(p->m_nPattern % m_nCol) * m_fUnitU, v0 = float(p->m_nPattern / m_nCol) * m_fUnitV;
        u1 = u0 + m_fUnitU, v1 = v0 + m_fUnitV;
    }
    QmVector sc{};
    sc.x = sc.y = 1.0f;
    if (S(W_SCALE_ON) != 0) {
        p->m_fCounter += dt;
        // Past the last key a looping scale restarts at 0 without the overshoot, while the others
        // hold the final scale.
        if (p->m_fCounter > m_fMaxFrame) p->m_fCounter = S(W_SCALE_LOOP) == 1 ? 0.0f : m_fMaxFrame;
        if (m_cScaleSpline) {
            m_cScaleSpline->GetPosition(sc, p->m_fCounter);
        } else {
            // Without a spline the scale is a straight line from the first key's values, with 1
            // standing in if that key cannot be read.
            const _fndMomParam* k0 = FnmKeyList(_pDataInst, &_pParam[W_SCALE_KEYS]).Key(0, 3);
            sc.x = (k0 ? k0[1].fnd_f32 : 1.0f) + p->m_fCounter * m_fScaleRateX;
            sc.y = (k0 ? k0[2].fnd_f32 : 1.0f) + p->m_fCounter * m_fScaleRateY;
        }
    }
    // The velocity is updated before the position, so acceleration acts in the same step: from
    // rest, acceleration 2 and dt 1 move the particle by 2.
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
    bool dead = false;
    switch (S(W_LIFE_TEST)) {
    // Test 0 counts time down, test 1 ends the particle once it is fast enough and test 2 once it
    // is slow enough. Other values never end it.
    case 0:
        p->m_fParam -= dt;
        dead = p->m_fParam <= 0.0f;
        break;
    case 1: dead = QmkVectorGetScalar(&p->m_vVel) >= p->m_fParam; break;
    case 2: dead = QmkVectorGetScalar(&p->m_vVel) <= p->m_fParam; break;
    default: break;
    }
    if (dead) {
        p->m_bDelete = 1;
        return;
    }
    const QmColorReal col = _getParticleColor(p, dt);
    // Replaces the roll drawn at birth with the direction of travel; in mode 0 the birth roll
    // stays.
    if (S(W_ROT_MODE) > 0) p->m_Angle = _Vector2Angle(&p->m_vVel);
    // m_pEntryData holds m_nPool entries, so this bounds the write below.
    if (m_nEntry >= m_nPool) return;
    m_pEntryData[m_nEntry++].Set(p->m_vPos.x, p->m_vPos.y, p->m_vPos.z, p->m_fWidth * sc.x, p->m_fHeight * sc.y, u0, v0,
                                 u1, v1, col.GetColor(), p->m_Angle, S(W_TEX_INDEX));
}

int _fnmSparklingTail::_CreateScaleSplineObject()
{
    const FnmKeyList keys(_pDataInst, &_pParam[W_SCALE_KEYS]);
    // Fills the scale length, the two straight-line rates and the spline pointer.
    // _ParticleMainExec uses the rates when the pointer is still null. A result of 0 makes
    // ExecCalling1st fail.
    return FnmScaleKeys(keys, &m_fMaxFrame, &m_fScaleRateX, &m_fScaleRateY, &m_cScaleSpline) ? 1 : 0;
}

// ---- [cells, colour, roll] -----------------------------------------------------------------------

void _fnmSparklingTail::_SetPatternAnimation(_stParticlePV* p)
{
    // Uses the order worked out in ExecCalling1st, so start, end and order must describe the same
    // cell range.
    p->m_nPattern = FnmNextCell(p->m_nPattern, m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern, S(W_CELL_LOOP) != 0);
}

int _fnmSparklingTail::_getRandomPattern()
{
    return FnmRandomCell(m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern);
}

QmColorReal _fnmSparklingTail::_getParticleColor(_stParticlePV* p, float dt)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // m_fFrame is handed over by address as the particle's own colour clock, so particles of
    // different age show different colours from the same keys.
    return FnmParticleColor(FnmKeyList(_pDataInst, &_pParam[W_COLOR_KEYS]), S(W_COLOR_MODE), S(W_COLOR_LOOP) != 0,
                            m_fMaxColorFrame, s, &p->m_fFrame, dt);
}

QmAngle _fnmSparklingTail::_Vector2Angle(const QmVector* v)
{
    // Relies on the camera axes of the last update; without a camera they keep their former
    // values.
    return FnmVelocityRoll(v, &m_vCameraX, &m_vCameraY, S(W_ROT_MODE) == 1);
}
