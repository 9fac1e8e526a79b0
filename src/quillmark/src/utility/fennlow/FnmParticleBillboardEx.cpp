// Particle billboard module: start and warm-up, emission, the per-particle
// step, colour keys, the scale curve and texture-cell animation.
// Sections: [construction] [protocol] [particles] [colour and scale] [cells and angles]
#include "FnmParticleBillboardEx.h"

#include "FnkMomServer.h"
#include "PxNumber.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

namespace {

// Simulates a fixed pool of quad particles driven by a flat record of parameter words, whose
// indices this enum names. ExecCalling1st checks the record, allocates the pool and runs the
// warm-up; ExecCallingNow then emits and sweeps out the dead, and DrawCallingNow moves, ages and
// draws the living. Movement therefore happens in the draw, with the time step that ExecCallingNow
// stored. Particles pass between an idle and a used list inside one array: the life test just
// flags them, and the next sweep unlinks them.
enum : QmUint32 {
    // A jump in the numbering marks a field of several words. W_DIRX = 1 covers words 1 and 2 as
    // minimum and maximum, W_OFFSET = 9 covers x, y, z in 9 to 11, and W_VEL = 36 covers three
    // minimum and maximum pairs up to 41.
    W_ORIENT = 0, W_DIRX = 1, W_DIRY = 3, W_DIRZ = 5, W_SHAPE = 7, W_WORLD = 8, W_OFFSET = 9, W_CAMREL = 12,
    W_RADIUS = 13, W_BOX = 14, W_WIDTH = 17, W_HEIGHT = 19, W_ASPECT = 21, W_SCALE_ON = 22, W_SCALE_KEYS = 23,
    W_SCALE_LOOP = 24, W_COLOR_MODE = 25, W_BLEND = 26, W_POOL = 27, W_INTERVAL = 28, W_PER_EMIT = 29,
    W_LIMIT_MODE = 30, W_LIMIT = 31, W_ROLL = 32, W_ROT_MODE = 34, W_VEL_MODE = 35, W_VEL = 36, W_SPEED = 42,
    W_ACC = 44, W_LIFE_TEST = 50, W_LIFE = 51, W_WARMUP = 52, W_COLOR_KEYS = 53, W_COLOR_LOOP = 54,
    W_PATTERN_ON = 55, W_TEXTURE = 56, W_SURFACE = 57, W_CELL_TIME = 58, W_CELL_LOOP = 59, W_COLS = 60,
    W_ROWS = 61, W_CELL_START = 62, W_CELL_END = 63, W_CELL_DIR = 64, W_CELL_RANDOM = 65,
};
// Ties the last index, 65, to the length of 66 that the constructor demands. A word added at the
// end without raising kParamWords stops the build instead of being read past a short record.
static_assert(W_CELL_RANDOM + 1 == _fnmParticleBillboardEx::kParamWords);

// Warm-up rounds at most: a tiny interval against a long warm-up would
// otherwise hold the frame for as long as the data asks.
// Pattern cells at most (columns x rows).
constexpr QmSint32 kMaxCells = 1 << 16;

QmColorReal Unpack(QmColor c)
{
    QmColorReal r;
    r.SetColor(c);
    return r;
}

// The current camera, or null.
QmkCamera* Camera()
{
    QmkEnv* env = QmkEnvGet();
    return env ? env->GetCamera() : nullptr;
}

}  // namespace

// ---- [construction] -------------------------------------------------------------------------

_fnmParticleBillboardEx::_fnmParticleBillboardEx(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch,
                                                 _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_nSurface(0), m_nTextureNo(0), m_nBlendMode(3), m_nMaxPattern(0),
      m_nOrder(0), m_nTotalParticle(0), m_nCol(1), m_nRow(1), m_nEntryVertex(0), m_fTimeRate(0), m_fCount(0),
      m_fTotalCount(0), m_fMaxFrame(0), m_fMaxColorFrame(0), m_fMaxAnimationFrame(0), m_fScaleRateX(0),
      m_fScaleRateY(0), m_fUnitU(1), m_fUnitV(1), m_nColor(0), m_PrimData{}, m_pTexture(nullptr),
      m_pParticle(nullptr), m_pUse(nullptr), m_pIdle(nullptr), m_pEntryData(nullptr), m_pMat(nullptr),
      m_cSpline(nullptr), m_nPool(0), m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'E'));
    SetIsDraw();
    QmkMatrixUnit(&m_tMat);
    m_vCameraX = QmVector{};
    m_vCameraY = QmVector{};
    // A record too short for the block would be read past its end.
    if (!_pParam || GetParamNum() < kParamWords) {
        SetError();
        // Leaves before the scale test below, which already reads the record.
        return;
    }
    // A scale curve needs a start and an end, so fewer than two keys is an error.
    if (S(W_SCALE_ON) == 1 && FnmKeyList(_pDataInst, &_pParam[W_SCALE_KEYS]).Num() < 2) SetError();
}

_fnmParticleBillboardEx::~_fnmParticleBillboardEx() { _Release(); }

_fnkMomBase* _fnmParticleBillboardEx::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmParticleBillboardEx(trunk, branch, leaf);
}

// Runs from both ExecCallingFinished and the destructor, so each pointer is nulled after its
// release and a second pass finds nothing to free.
void _fnmParticleBillboardEx::_Release()
{
    if (m_pEntryData) QmkHeapFree(m_pEntryData);
    if (m_pParticle) QmkHeapFree(m_pParticle);
    if (m_pMat) QmkHeapFree(m_pMat);
    delete m_cSpline;
    m_pEntryData = nullptr;
    m_pParticle = nullptr;
    m_pMat = nullptr;
    m_cSpline = nullptr;
    // Both list heads point into the particle block just freed, so they are cleared and not freed
    // themselves.
    m_pUse = nullptr;
    m_pIdle = nullptr;
    m_nEntryVertex = 0;
}

QmkSpanglePrimitive* _fnmParticleBillboardEx::_Primitive()
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    if (!s || _pLeafStatus->ResType != FND_RES_PRIMITIVE) return nullptr;
    return dynamic_cast<QmkSpanglePrimitive*>(s);
}

// Counts by walking the list, so particles flagged dead but not yet swept are included.
QmSint32 _fnmParticleBillboardEx::GetUsedCount() const
{
    QmSint32 n = 0;
    for (const _stParticle* p = m_pUse; p; p = p->m_pNext) ++n;
    return n;
}

// ---- [protocol] -------------------------------------------------------------------------------

void _fnmParticleBillboardEx::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // Returns nothing, which lets a void method mark the error and leave in one statement. Blocks
    // allocated before the failure stay in their members until _Release.
    auto fail = [this]() { SetError(); };
    // 1. texture cells
    if (S(W_PATTERN_ON) == 1) {
        m_nCol = S(W_COLS);
        // A row count of zero or less copies the column count: 4 columns and 0 rows give a 4 x 4
        // sheet of 16 cells.
        m_nRow = S(W_ROWS) > 0 ? S(W_ROWS) : S(W_COLS);
        if (m_nCol < 1) m_nCol = 1;
        if (m_nRow < 1) m_nRow = 1;
        // The product is taken in 64 bits because two sides at the limit, 65536 x 65536, would
        // overflow 32.
        if (m_nCol > kMaxCells || m_nRow > kMaxCells || int64_t(m_nCol) * m_nRow > kMaxCells) return fail();
        m_nMaxPattern = m_nCol * m_nRow;
        const int texNum = GetLeafTextureCount();
        if (texNum <= 0 || S(W_TEXTURE) < 0 || S(W_TEXTURE) >= texNum) return fail();
        const QmSint32 st = S(W_CELL_START), en = S(W_CELL_END);
        if (st < 0 || st >= m_nMaxPattern || en < 0 || en >= m_nMaxPattern) return fail();
        // Directions other than 0 and 1 run as 0.
        m_nOrder = S(W_CELL_DIR) == 1 ? (st < en ? 2 : 3) : (st < en ? 0 : 1);
    }
    // 2. pool and vertices
    if (S(W_POOL) <= 0) return fail();
    // From here on sizes and bounds use m_nPool, which may be smaller than the word asks for.
    m_nPool = QmSint32(FnmFitVertexPool(QmUint32(S(W_POOL)), 4, "MPBE", &m_bPoolWarned));
    // Raw storage with no constructors run: _InitParticleList sets the links and matrix index, and
    // _CreateParticle fills the remaining fields before a particle is used.
    m_pParticle = static_cast<_stParticle*>(QmkHeapAlloc(sizeof(_stParticle) * size_t(m_nPool)));
    m_pEntryData = static_cast<_qmkPrimitivePolygon*>(QmkHeapAlloc(sizeof(_qmkPrimitivePolygon) * 4 * size_t(m_nPool)));
    if (!m_pParticle || !m_pEntryData) return fail();
    // 3-4. texture
    if (S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
    m_pTexture = GetLeafTexture(QmUint32(S(W_TEXTURE)));
    if (!m_pTexture) return fail();
    m_nTextureNo = S(W_TEXTURE);
    m_nSurface = S(W_SURFACE);
    if (_pLeafStatus && _pLeafStatus->pSpangle) _pLeafStatus->pSpangle->SetTextureSurfaceNumber(QmUint32(m_nSurface));
    // 5. orientation matrices
    if (S(W_ORIENT) == 2) {
        // One matrix per pool entry, found through m_nMatIndex, so a particle keeps its slot
        // whichever list it is on.
        m_pMat = static_cast<QmMatrix*>(QmkHeapAlloc(sizeof(QmMatrix) * size_t(m_nPool)));
        if (!m_pMat) return fail();
    }
    _InitParticleList();
    m_nBlendMode = S(W_BLEND);
    if (S(W_SCALE_ON) != 0 && !_CreateSplineObject()) return fail();
    // 9. colour keys
    const FnmKeyList colors(_pDataInst, &_pParam[W_COLOR_KEYS]);
    // Checking all keys for five words here (a duration, then four colour channels) is what allows
    // key 0 and the durations to be read below without a null test.
    if (colors.Num() == 0 || !colors.AllKeysHave(5)) return fail();
    m_fMaxColorFrame = 0.0f;
    for (QmUint32 i = 0; i < colors.Num(); ++i) {
        const float d = colors.Key(i, 5)[0].fnd_f32;
        if (d < 0.0f) return fail();
        m_fMaxColorFrame += d;
    }
    const _fndMomParam* k0 = colors.Key(0, 5);
    // The mask keeps a channel within its own eight bits, so a value above 1.0 cannot spill into
    // its neighbour when the four are packed.
    auto byte = [](float v) { return QmkF32U32(v * 255.0f) & 0xFFu; };
    m_nColor = byte(k0[1].fnd_f32) << 24 | byte(k0[2].fnd_f32) << 16 | byte(k0[3].fnd_f32) << 8 | byte(k0[4].fnd_f32);
    if (S(W_PATTERN_ON) == 1) m_fMaxAnimationFrame = float(m_nMaxPattern) * F(W_CELL_TIME);
    m_fUnitU = 1.0f / float(m_nCol);
    m_fUnitV = 1.0f / float(m_nRow);
    // Starts the counter at a full interval, so the first ExecCallingNow emits at once instead of
    // waiting one out.
    m_fCount = F(W_INTERVAL);
    // 13. warm-up
    if (F(W_INTERVAL) > 0.0001f && F(W_WARMUP) > 0.0001f) {
        // Each round stands for one interval: emit a burst, step the used list by that interval,
        // then sweep, so that entries which died are free for the next round.
        const int rounds = FnmWarmUpRounds(F(W_WARMUP), F(W_INTERVAL), m_nPool);
        for (int round = 0; round < rounds; ++round) {
            for (QmSint32 i = 0; i < S(W_PER_EMIT); ++i) {
                // The limit counts particles ever emitted, not those alive, and the total carries
                // on into ExecCallingNow. With a limit of 10 and 4 per burst, the bursts are 4, 4
                // and 2.
                if (S(W_LIMIT_MODE) == 1 && float(m_nTotalParticle) >= F(W_LIMIT)) break;
                // No emitter matrix is passed, so particles born in the warm-up get no world
                // offset at birth.
                if (!_CreateParticle(_GetIdlingParticle(), nullptr)) break;   // pool spent
            }
            for (_stParticle* p = m_pUse; p; p = p->m_pNext) _ParticlePreExec(p, F(W_INTERVAL));
            _DeleteParticle();
        }
    }
}

void _fnmParticleBillboardEx::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError()) return;
    // Kept for the draw, which does the actual stepping.
    m_fTimeRate = TimeRate;
    m_fCount += TimeRate;
    m_fTotalCount += TimeRate;
    // At most one burst per call, however much time has passed, and the excess is dropped. With an
    // interval of 2 and steps of 1.5, the counter goes 1.5, 3.0, emits, and restarts from 0, not
    // from 1.
    if (m_fCount >= F(W_INTERVAL)) {
        for (QmSint32 i = 0; i < S(W_PER_EMIT); ++i) {
            if (S(W_LIMIT_MODE) == 2 && m_fTotalCount >= F(W_LIMIT)) break;
            if (S(W_LIMIT_MODE) == 1 && m_nTotalParticle >= QmkF32S32(F(W_LIMIT))) break;
            // Reset before the pool is asked, so a burst that finds the pool empty is not retried
            // on the next call but waits a full interval.
            m_fCount = 0.0f;
            if (!_CreateParticle(_GetIdlingParticle(), pMomMatrix)) break;   // pool spent
        }
    }
    QmkCamera* cam = Camera();
    if (S(W_ORIENT) == 0 && cam) {
        QmkMatrixUnitTranslate(&m_tMat, cam->GetMatrix());
        // Transposing a rotation inverts it. The result is shared by all camera-facing particles
        // of the coming draw.
        QmkMatrixTranspose(&m_tMat, &m_tMat);
    }
    // Builds the camera's sideways and upward axes for turning velocities into roll angles. World
    // up is a starting guess: the second product replaces it with an axis at right angles to the
    // view direction, so the sideways axis must be computed first.
    if (S(W_ROT_MODE) >= 2 && cam) {
        QmVector d;
        QmkVectorSub(&d, cam->GetTarget(), cam->GetPosition());
        m_vCameraY = QmVector{};
        m_vCameraY.y = 1.0f;
        QmkVectorOuterProduct(&m_vCameraX, &d, &m_vCameraY);
        QmkVectorOuterProduct(&m_vCameraY, &m_vCameraX, &d);
        m_vCameraX.Unit();
        m_vCameraY.Unit();
    }
    // Sweeps after emitting, so entries that died in the last draw become available to the next
    // call's burst, not to this one's.
    _DeleteParticle();
}

void _fnmParticleBillboardEx::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmParticleBillboardEx::DrawCallingNow(QmMatrix* pMomMatrix, float)
{
    if (CheckError() || !m_pUse) return;
    if (!m_pTexture) {
        SetError();
        return;
    }
    QmkSpanglePrimitive* prim = _Primitive();
    // Without environment, primitive or texture the particles are not stepped either, and the
    // stored time is still cleared below.
    if (QmkEnvGet() && prim && prim->GetTexture()) {
        m_nEntryVertex = 0;
        _CacheColorKeys();
        for (_stParticle* p = m_pUse; p; p = p->m_pNext) _ParticleMainExec(p, m_fTimeRate, pMomMatrix);
        // The cached key pointers serve this loop only; at -1, a later call to _GetParticleColor
        // looks the keys up itself.
        m_nColorKeys = -1;
        if (m_nEntryVertex > 0) {
            m_PrimData._Primitive = m_pEntryData;
            // Counts vertices, not quads: three particles drawn give 12, with four corners to a
            // polygon.
            m_PrimData._Point = QmUint32(m_nEntryVertex);
            m_PrimData._Corner = 4;
            m_PrimData._Surface = -1;
            prim->SetBlendType(QmkBlendType(m_nBlendMode));
            prim->SetSpangleBaseFlag(1, QMK_SPANGLE_FLAG_WORLD_PRIMS);
            prim->DrawPrimitiveEntry(QMK_PRIM_ENTRY_TEX3D, &m_PrimData);
        }
    }
    // The step is spent, so a second draw with no ExecCallingNow in between moves nothing forward.
    m_fTimeRate = 0.0f;
}

// ---- [particles] --------------------------------------------------------------------------

void _fnmParticleBillboardEx::_InitParticleList()
{
    // Chains the whole pool in array order as idle. The matrix index is set here once and survives
    // reuse of the entry.
    for (QmSint32 i = 0; i < m_nPool; ++i) {
        m_pParticle[i].m_nMatIndex = i;
        m_pParticle[i].m_pPre = nullptr;
        m_pParticle[i].m_pNext = i + 1 < m_nPool ? &m_pParticle[i + 1] : nullptr;
    }
    m_pIdle = m_nPool > 0 ? &m_pParticle[0] : nullptr;
    m_pUse = nullptr;
}

_fnmParticleBillboardEx::_stParticle* _fnmParticleBillboardEx::_GetIdlingParticle()
{
    return FnmTakeIdle(m_pIdle);
}

void _fnmParticleBillboardEx::_DeleteParticle()
{
    FnmReleaseDead(m_pUse, m_pIdle, [](const _stParticle* p) { return p->m_bDelete; });
}

float _fnmParticleBillboardEx::_getBetweenValue(float min, float max)
{
    return PxLerpFinite(min, max, _fnkGetEasyRndFloatAuto());
}

// Expects an entry already taken off the idle list, or null when none is left; the 0 returned for
// null is what ends a burst in the callers.
int _fnmParticleBillboardEx::_CreateParticle(_stParticle* p, QmMatrix* pMomMatrix)
{
    if (!p) return 0;
    // 1. orientation
    if (S(W_ORIENT) == 2 && m_pMat) {
        QmVector dir;
        dir.x = _getBetweenValue(F(W_DIRX), F(W_DIRX + 1));
        dir.y = _getBetweenValue(F(W_DIRY), F(W_DIRY + 1));
        dir.z = _getBetweenValue(F(W_DIRZ), F(W_DIRZ + 1));
        dir.w = 0.0f;
        QmkVectorUnit(&dir, &dir);
        QmVector from{};
        from.z = 1.0f;
        QmQuaternion q;
        // Turns +Z, the normal of the flat quad, onto the random direction.
        _createQuaternion(&q, &from, &dir);
        QmkQuaternionQuaternionToMatrix(&m_pMat[p->m_nMatIndex], &q);
    }
    // 2. emitter point
    QmVector P{};
    QmkCamera* cam = Camera();
    // The offset is read in camera terms: x to the side, y along world up, z against the view
    // direction. For a camera at the origin looking along -Z, an offset z of -10 puts the point at
    // z = -10, in front. It is resolved once at birth, so later camera moves do not carry the
    // particle along.
    if (S(W_CAMREL) && cam) {
        QmVector f, r, up{};
        up.y = 1.0f;
        QmkVectorSub(&f, cam->GetTarget(), cam->GetPosition());
        f.Unit();
        QmkVectorOuterProduct(&r, &f, &up);
        r.Unit();
        const QmVector* c = cam->GetPosition();
        P.x = c->x + r.x * F(W_OFFSET) - f.x * F(W_OFFSET + 2);
        P.y = c->y + r.y * F(W_OFFSET) + F(W_OFFSET + 1) - f.y * F(W_OFFSET + 2);
        P.z = c->z + r.z * F(W_OFFSET) - f.z * F(W_OFFSET + 2);
    } else {
        P.x = F(W_OFFSET), P.y = F(W_OFFSET + 1), P.z = F(W_OFFSET + 2);
    }
    // 3. position by shape
    QmVector pos = P;
    const float sx = F(W_BOX), sy = F(W_BOX + 1), sz = F(W_BOX + 2);
    switch (S(W_SHAPE)) {
    // On the sphere's surface, always at the full radius; the default case fills the ball instead.
    case 1: {
        QmVector d;
        FnmRandomDirection(&d);
        pos.x += d.x * F(W_RADIUS), pos.y += d.y * F(W_RADIUS), pos.z += d.z * F(W_RADIUS);
        break;
    }
    case 2:
        // Shifting by half the size centres the box on the emitter point.
        pos.x += QmkRandom(sx) - sx / 2, pos.y += QmkRandom(sy) - sy / 2, pos.z += QmkRandom(sz) - sz / 2;
        break;
    case 3: {
        // Picks a point on the box's surface. Half the face number names the fixed axis and its
        // low bit the side: face 5 gives axis 2 at -sz/2, while x and y are random.
        const QmUint32 face = QmkRandomI(6);
        QmVector o{};
        const QmUint32 axis = face / 2;
        const float half[3] = {sx / 2, sy / 2, sz / 2}, size[3] = {sx, sy, sz};
        float* out[3] = {&o.x, &o.y, &o.z};
        for (QmUint32 a = 0; a < 3; ++a)
            *out[a] = a == axis ? ((face & 1) ? -half[a] : half[a]) : QmkRandom(size[a]) - half[a];
        pos.x += o.x, pos.y += o.y, pos.z += o.z;
        break;
    }
    default: {
        // The distance itself is drawn at random, so points gather more densely towards the centre
        // than in an even fill.
        const float radius = QmkRandom(F(W_RADIUS));
        QmVector d;
        FnmRandomDirection(&d);
        pos.x += d.x * radius, pos.y += d.y * radius, pos.z += d.z * radius;
        break;
    }
    }
    pos.w = 1.0f;
    // 4. velocity (modes other than 0 and 1: at rest)
    p->m_vVel = QmVector{};
    if (S(W_VEL_MODE) == 1) {
        QmVector d;
        QmkVectorSub(&d, &pos, &P);
        // pos has w = 1 and P has w = 0, so the difference is reset to a pure direction.
        d.w = 0.0f;
        const float speed = F(W_SPEED) + QmkRandom(F(W_SPEED + 1) - F(W_SPEED));
        // A particle born on the emitter point has no outward direction to normalise, so it gets a
        // random one.
        if (QmkVectorGetScalar(&d) < 0.0001f) FnmRandomDirection(&d);
        else d.Unit();
        p->m_vVel.x = d.x * speed, p->m_vVel.y = d.y * speed, p->m_vVel.z = d.z * speed;
    } else if (S(W_VEL_MODE) == 0) {
        p->m_vVel.x = _getBetweenValue(F(W_VEL), F(W_VEL + 1));
        p->m_vVel.y = _getBetweenValue(F(W_VEL + 2), F(W_VEL + 3));
        p->m_vVel.z = _getBetweenValue(F(W_VEL + 4), F(W_VEL + 5));
    }
    // 5. world emission
    if (S(W_WORLD) == 1 && pMomMatrix) {
        // Adds the emitter's place once, at birth, so the particle then stays behind when the
        // emitter moves. In other modes the draw adds it every frame. It comes after the velocity
        // step, which needs the offset from P alone.
        pos.x += pMomMatrix->m[12], pos.y += pMomMatrix->m[13], pos.z += pMomMatrix->m[14];
    }
    p->m_vPos = pos;
    // 6. acceleration
    p->m_vAcc = QmVector{};
    p->m_vAcc.x = _getBetweenValue(F(W_ACC), F(W_ACC + 1));
    p->m_vAcc.y = _getBetweenValue(F(W_ACC + 2), F(W_ACC + 3));
    p->m_vAcc.z = _getBetweenValue(F(W_ACC + 4), F(W_ACC + 5));
    // 7. size
    const float w = _getBetweenValue(F(W_WIDTH), F(W_WIDTH + 1));
    // With the aspect kept, the height follows the width relative to its minimum: widths 2 to 4, a
    // drawn 3 and a height of 5 give 5 * 1.5 = 7.5.
    const float h = S(W_ASPECT) ? F(W_HEIGHT) * (w / F(W_WIDTH)) : _getBetweenValue(F(W_HEIGHT), F(W_HEIGHT + 1));
    // 8. roll
    p->m_nAngle = QmkF32S32(_getBetweenValue(F(W_ROLL), F(W_ROLL + 1)) * 182.04445f);
    // 9-10. cells
    p->m_fAnime = S(W_CELL_RANDOM) ? QmkRandom(F(W_CELL_TIME)) : F(W_CELL_TIME);
    if (S(W_PATTERN_ON) == 1) p->m_nTexPattern = S(W_CELL_RANDOM) ? _getRandomPattern() : S(W_CELL_START);
    else p->m_nTexPattern = 0;
    // 11. corners
    const float cx[4] = {-w / 2, -w / 2, w / 2, w / 2}, cy[4] = {h / 2, -h / 2, h / 2, -h / 2};
    // Angles count 65536 to a turn, so a roll of 90 degrees is 16384. Negating in unsigned
    // arithmetic avoids signed overflow.
    const QmAngle back = QmAngle(0u - QmUint32(p->m_nAngle));   // wraps as angles do
    const float c = QmkCos(back), s = QmkSin(back);
    for (int i = 0; i < 4; ++i) {
        // Mode 1 bakes the roll into the corners once, which is why the draw adds no turn for it.
        // At 90 degrees a corner at (-1, 1) becomes (-1, -1).
        if (S(W_ROT_MODE) == 1) {
            p->m_vDef[i][0] = cx[i] * c + cy[i] * s;
            p->m_vDef[i][1] = -cx[i] * s + cy[i] * c;
        } else {
            p->m_vDef[i][0] = cx[i];
            p->m_vDef[i][1] = cy[i];
        }
    }
    // 12. alive, at the front of the used list
    p->m_bDelete = 0;
    p->m_fDeleteParam = F(W_LIFE);
    p->m_fCounter = 0.0f;
    p->m_fFrame = 0.0f;
    p->m_pPre = nullptr;
    p->m_pNext = m_pUse;
    if (m_pUse) m_pUse->m_pPre = p;
    m_pUse = p;
    ++m_nTotalParticle;
    return 1;
}

// The warm-up's step: the draw's motion without vertices or cell animation, and with the life test
// first.
void _fnmParticleBillboardEx::_ParticlePreExec(_stParticle* p, float dt)
{
    if (_CheckDelete(p, dt)) return;
    // The colour time kept to its keys' length as it grows, so a long warm-up
    // leaves no large time to wrap; the scale time takes the curve length off
    // once on reaching it.
    p->m_fFrame += dt;
    _CheckColorFrame(p);
    p->m_fCounter += dt;
    FnmWarmUpScaleTime(&p->m_fCounter, m_fMaxFrame, S(W_SCALE_LOOP) == 1);
    // Velocity is updated before position, in the same order as in the draw. From rest, an
    // acceleration of 2 over a step of 1 moves the particle by 2.
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
}

// Flags but does not unlink, so callers can go on walking the list. Test 0 counts time down (a
// life of 3 ends on the third step of 1), test 1 ends at or above a speed, test 2 at or below one.
// Other values leave the particle alive for good, holding its pool entry.
int _fnmParticleBillboardEx::_CheckDelete(_stParticle* p, float dt)
{
    bool dead = false;
    switch (S(W_LIFE_TEST)) {
    case 0:
        p->m_fDeleteParam -= dt;
        dead = p->m_fDeleteParam <= 0.0f;
        break;
    case 1: dead = QmkVectorGetScalar(&p->m_vVel) >= p->m_fDeleteParam; break;
    case 2: dead = QmkVectorGetScalar(&p->m_vVel) <= p->m_fDeleteParam; break;
    default: break;
    }
    if (dead) p->m_bDelete = 1;
    return dead ? 1 : 0;
}

// Advances one particle and writes its four vertices. Motion comes before the life test, and a
// particle that dies in this step writes none.
void _fnmParticleBillboardEx::_ParticleMainExec(_stParticle* p, float dt, QmMatrix* pMomMatrix)
{
    // 1. texture coordinates
    float u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
    if (S(W_PATTERN_ON) == 1) {
        // A cell whose time is used up, even exactly, gives way to the next with a full cell time.
        // Any overshoot is lost, and one call moves on by one cell at most.
        if (p->m_fAnime > dt) {
            p->m_fAnime -= dt;
            _SetUVParam(p->m_nTexPattern, u, v);
        } else {
            p->m_fAnime = F(W_CELL_TIME);
            _SetPatternAnimation(p, u, v);
        }
    }
    // 2. scale
    QmVector sc{};
    sc.x = sc.y = sc.z = 1.0f;
    if (S(W_SCALE_ON) == 1) {
        p->m_fCounter += dt;
        // Past the end a looping curve restarts at 0 without keeping the remainder; otherwise it
        // holds its last value.
        if (p->m_fCounter > m_fMaxFrame) p->m_fCounter = S(W_SCALE_LOOP) == 1 ? 0.0f : m_fMaxFrame;
        if (m_cSpline) m_cSpline->GetPosition(sc, p->m_fCounter);
        else _GetLinearScale(&sc, p->m_fCounter);
    }
    // 3. corners
    QmVector c[4];
    if (S(W_ORIENT) == 1) {
        QmVector r{}, d, up{};
        up.y = 1.0f;
        if (QmkCamera* cam = Camera()) {
            QmkVectorSub(&d, cam->GetTarget(), cam->GetPosition());
            QmkVectorOuterProduct(&r, &d, &up);
            r.Unit();
        }
        // The left corner's x is negative, so k flips the axis and side 1 lands on the left. For
        // width 2, k is -1: corners 0 and 1 sit at minus the axis, 2 and 3 at plus. The axis is
        // horizontal, so y needs no scaling.
        const float k = p->m_vDef[0][0] * sc.x;
        r.x *= k, r.z *= k;
        for (int i = 0; i < 4; ++i) {
            const float side = i < 2 ? 1.0f : -1.0f;
            c[i] = QmVector{};
            c[i].x = side * r.x, c[i].y = p->m_vDef[i][1] * sc.y, c[i].z = side * r.z, c[i].w = 1.0f;
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            c[i] = QmVector{};
            c[i].x = p->m_vDef[i][0] * sc.x, c[i].y = p->m_vDef[i][1] * sc.y, c[i].w = 1.0f;
        }
    }
    // 4. motion
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
    // 5. transform, each factor acting before those already in it. A camera-
    // facing particle that turns with nothing is the camera's rotation moved to
    // its place: written straight, the product's numbers but for a zero's sign.
    QmMatrix T;
    // Nothing is left to turn here: mode 1 has its roll in the corners already, and mode 0 has an
    // angle of zero.
    const bool upright = S(W_ROT_MODE) == 1 || (S(W_ROT_MODE) == 0 && p->m_nAngle == 0);
    if (S(W_ORIENT) == 0 && upright) {
        const bool mom = S(W_WORLD) != 1 && pMomMatrix;
        const float* b = m_tMat.m;
        float* d = T.m;
        for (int j = 0; j < 3; ++j) d[4 * j] = b[4 * j], d[4 * j + 1] = b[4 * j + 1], d[4 * j + 2] = b[4 * j + 2], d[4 * j + 3] = 0.0f;
        d[12] = b[12] + (mom ? p->m_vPos.x + pMomMatrix->m[12] : p->m_vPos.x);
        d[13] = b[13] + (mom ? p->m_vPos.y + pMomMatrix->m[13] : p->m_vPos.y);
        d[14] = b[14] + (mom ? p->m_vPos.z + pMomMatrix->m[14] : p->m_vPos.z);
        d[15] = 1.0f;
    } else {
        _ParticleMatrix(&T, p, pMomMatrix);
    }
    // 6. life
    if (_CheckDelete(p, dt)) return;
    // 7. colour
    p->m_fFrame += dt;
    _CheckColorFrame(p);
    const QmColor col = _GetParticleColor(p->m_fFrame);
    // 8. vertices
    if (m_nEntryVertex + 4 > 4 * m_nPool) return;
    // The check above keeps the write inside the buffer, which holds four vertices per pool entry.
    _qmkPrimitivePolygon* out = &m_pEntryData[m_nEntryVertex];
    for (int i = 0; i < 4; ++i) {
        _MatrixCalcPoint(&c[i], &T, nullptr);
        out[i].SetXYZ(c[i].x, c[i].y, c[i].z);
        out[i].SetUV(u[i], v[i]);
        out[i].SetCol(col);
    }
    m_nEntryVertex += 4;
}

void _fnmParticleBillboardEx::_ParticleMatrix(QmMatrix* pT, _stParticle* p, QmMatrix* pMomMatrix)
{
    QmMatrix& T = *pT;
    QmkMatrixUnit(&T);
    // In world mode the emitter's place went into the position at birth; adding it here would
    // count it twice.
    if (S(W_WORLD) != 1 && pMomMatrix) QmkMatrixSetTranslate(&T, static_cast<const QmMatrix*>(pMomMatrix));
    QmkMatrixTranslate(&T, &p->m_vPos, &T);
    // Joins before the orientation, so this roll acts on the quad after it has been turned. The
    // velocity roll further down joins last and so turns the quad in its own plane first.
    if (S(W_ROT_MODE) == 0) QmkMatrixRotateZ(&T, p->m_nAngle, &T);
    if (S(W_ORIENT) == 0) QmkMatrixMul(&T, &m_tMat, nullptr);
    else if (S(W_ORIENT) == 2 && m_pMat) QmkMatrixMul(&T, &m_pMat[p->m_nMatIndex], nullptr);
    if (S(W_ROT_MODE) >= 2) {
        p->m_nAngle = _Vector2Angle(&p->m_vVel);
        QmkMatrixRotateZ(&T, p->m_nAngle, &T);
    }
}

void _fnmParticleBillboardEx::_MatrixCalcPoint(QmVector* dst, const QmMatrix* m, QmVector* src)
{
    // Copied first because dst may be the source itself, and writing x would spoil the y and z
    // sums.
    const QmVector s = src ? *src : *dst;
    const float* e = m->m;
    dst->x = e[0] * s.x + e[4] * s.y + e[8] * s.z + e[12];
    dst->y = e[1] * s.x + e[5] * s.y + e[9] * s.z + e[13];
    dst->z = e[2] * s.x + e[6] * s.y + e[10] * s.z + e[14];
}

// ---- [colour and scale] ---------------------------------------------------------------------

void _fnmParticleBillboardEx::_CheckColorFrame(_stParticle* p)
{
    // A total length near zero counts as not looping, as there is nothing to wrap around.
    FnmKeepTime(&p->m_fFrame, m_fMaxColorFrame, S(W_COLOR_LOOP) && m_fMaxColorFrame > 0.0001f);
}

QmColor _fnmParticleBillboardEx::_GetParticleColor(float t)
{
    const QmSint32 mode = S(W_COLOR_MODE);
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // Takes the material's colour and ignores the keys, with opaque white when there is no
    // renderable.
    if (mode == 1) return s ? s->GetMaterialColor()->GetColor() : 0xFFFFFFFFu;
    FnmKeyList list;
    if (m_nColorKeys < 0) list = FnmKeyList(_pDataInst, &_pParam[W_COLOR_KEYS]);
    const QmUint32 num = m_nColorKeys < 0 ? list.Num() : QmUint32(m_nColorKeys);
    auto key = [&](QmUint32 i) { return m_nColorKeys < 0 ? list.Key(i, 5) : m_pColorKey[i]; };
    QmColorReal col = m_nColorKeys < 0 ? Unpack(m_nColor) : m_cColorBase;
    if (num > 1 && m_fMaxColorFrame >= 0.0001f) {
        bool taken = false;
        for (QmUint32 i = 0; i + 1 < num; ++i) {
            const _fndMomParam* a = key(i);
            const _fndMomParam* b = key(i + 1);
            if (!a || !b) break;
            // Key i + 1's duration is the time taken to blend from key i. With durations 0, 10 and
            // 20 and t = 15, the first span takes off 10, and the remaining 5 of 20 gives r = 0.25
            // between keys 1 and 2. A span of zero is stepped over for t from 0 up, so it is never
            // divided by.
            if (b[0].fnd_f32 > t) {
                const float r = t / b[0].fnd_f32;
                col.SetRGBA(a[1].fnd_f32 + r * (b[1].fnd_f32 - a[1].fnd_f32), a[2].fnd_f32 + r * (b[2].fnd_f32 - a[2].fnd_f32),
                            a[3].fnd_f32 + r * (b[3].fnd_f32 - a[3].fnd_f32), a[4].fnd_f32 + r * (b[4].fnd_f32 - a[4].fnd_f32));
                taken = true;
                break;
            }
            t -= b[0].fnd_f32;
        }
        // Time beyond the last span holds the last key's colour.
        if (!taken) {
            if (const _fndMomParam* l = key(num - 1))
                col.SetRGBA(l[1].fnd_f32, l[2].fnd_f32, l[3].fnd_f32, l[4].fnd_f32);
        }
    }
    if ((mode == 2 || mode == 3) && s) {
        const QmColorReal m = Unpack(s->GetMaterialColor()->GetColor());
        if (mode == 2) col.SetRGBA(col._r + m._r, col._g + m._g, col._b + m._b, col._a + m._a);
        else col.SetRGBA(col._r * m._r, col._g * m._g, col._b * m._b, col._a * m._a);
    }
    if (mode != 0) _fnkColorRealClipUnderZero(&col);
    return col.GetColor();
}

void _fnmParticleBillboardEx::_CacheColorKeys()
{
    m_nColorKeys = -1;
    const FnmKeyList keys(_pDataInst, &_pParam[W_COLOR_KEYS]);
    // Too many keys for the table leaves the count at -1, which sends each particle to its own
    // lookup.
    if (keys.Num() > kColorKeyTable) return;
    for (QmUint32 i = 0; i < keys.Num(); ++i) m_pColorKey[i] = keys.Key(i, 5);
    m_cColorBase = Unpack(m_nColor);
    m_nColorKeys = QmSint32(keys.Num());
}

int _fnmParticleBillboardEx::_CreateSplineObject()
{
    const FnmKeyList keys(_pDataInst, &_pParam[W_SCALE_KEYS]);
    // When no spline object comes back, the draw falls back on _GetLinearScale with the two rates
    // set here.
    return FnmScaleKeys(keys, &m_fMaxFrame, &m_fScaleRateX, &m_fScaleRateY, &m_cSpline) ? 1 : 0;
}

void _fnmParticleBillboardEx::_GetLinearScale(QmVector* out, float t)
{
    const FnmKeyList keys(_pDataInst, &_pParam[W_SCALE_KEYS]);
    const _fndMomParam* k0 = keys.Key(0, 3);
    const float x0 = k0 ? k0[1].fnd_f32 : 1.0f, y0 = k0 ? k0[2].fnd_f32 : 1.0f;
    out->x = x0 + t * m_fScaleRateX;
    out->y = y0 + t * m_fScaleRateY;
    // Has no effect on the quad, whose corners are scaled in x and y alone.
    out->z = 0.0f;
}

// ---- [cells and angles] -----------------------------------------------------------------------

void _fnmParticleBillboardEx::_SetUVParam(int cell, float* u, float* v)
{
    // Cells run along the rows. In a sheet of 4 columns and 2 rows, cell 6 is column 2, row 1,
    // covering u 0.5 to 0.75 and v 0.5 to 1.
    const int col = cell % m_nCol, row = cell / m_nCol;
    const float l = float(col) * m_fUnitU, r = float(col + 1) * m_fUnitU;
    const float t = float(row) * m_fUnitV, b = float(row + 1) * m_fUnitV;
    u[0] = l, v[0] = t;
    u[1] = l, v[1] = b;
    u[2] = r, v[2] = t;
    u[3] = r, v[3] = b;
}

void _fnmParticleBillboardEx::_SetPatternAnimation(_stParticle* p, float* u, float* v)
{
    p->m_nTexPattern =
        FnmNextCell(p->m_nTexPattern, m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern, S(W_CELL_LOOP) != 0);
    _SetUVParam(p->m_nTexPattern, u, v);
}

int _fnmParticleBillboardEx::_getRandomPattern()
{
    return FnmRandomCell(m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern);
}

QmAngle _fnmParticleBillboardEx::_Vector2Angle(const QmVector* v)
{
    return FnmVelocityRoll(v, &m_vCameraX, &m_vCameraY, S(W_ROT_MODE) == 2);
}

// Builds the rotation that takes a onto b, both expected at unit length because their inner
// product is used as a cosine.
void _fnmParticleBillboardEx::_createQuaternion(QmQuaternion* q, const QmVector* a, const QmVector* b)
{
    QmVector axis;
    QmkVectorOuterProduct(&axis, a, b);
    const float d = QmkVectorInnerProduct(a, b);
    QmAngle angle = 0;
    if (d < 1.0f) {
        const float rest = 1.0f - d * d;
        // An arc cosine made from an arc tangent plus a quarter turn: d = 0 gives 16383, about 90
        // degrees. At d = -1 the root is zero, so the quarter turn is put in directly to avoid
        // dividing by it.
        angle = (rest > 0.0f ? QmkArcTan(-d / QmkSqrt(rest)) : 16384) + 16383;
    }
    const QmAngle half = angle / 2;
    float s, c;
    QmkSinCos(&s, &c, half);
    const float len = QmkVectorGetScalar(&axis);
    // Parallel or opposite vectors have a zero cross product and so no axis to turn about; the
    // result is then the quaternion of a zero rotation.
    if (c < 0.0001f || len <= 0.0f) {
        QmRotation zero{};
        QmkRotationToQuaternionXYZ(q, &zero);
        return;
    }
    // The cross product is not of unit length, so dividing by len normalises the axis.
    q->x = axis.x * s / len;
    q->y = axis.y * s / len;
    q->z = axis.z * s / len;
    q->w = c;
}
