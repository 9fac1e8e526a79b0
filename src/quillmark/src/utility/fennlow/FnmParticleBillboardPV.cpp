// Particle entry billboard module: start, emission and simulation in the
// execute pass, one particle entry a live particle, queued in the draw pass.
// Sections: [construction] [protocol] [particles] [cells, colour, roll]
#include "FnmParticleBillboardPV.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

namespace {

// Offsets into the parameter block. W_WIDTH, W_HEIGHT, W_ROLL and W_SPEED start low/high pairs,
// W_VEL and W_ACC three pairs each, W_OFFSET and W_BOX three values by axis. The key-list words
// are passed to FnmKeyList by address, with the offset put through _W first.
enum : QmUint32 {
    W_SHAPE = 0, W_COORD = 1, W_OFFSET = 2, W_CAMREL = 5, W_RADIUS = 6, W_BOX = 7, W_WIDTH = 10, W_HEIGHT = 12,
    W_ASPECT = 14, W_SCALE_ON = 15, W_SCALE_KEYS = 16, W_SCALE_LOOP = 17, W_COLOR_MODE = 18, W_BLEND = 19,
    W_POOL = 20, W_INTERVAL = 21, W_PER_EMIT = 22, W_LIMIT_MODE = 23, W_LIMIT = 24, W_ROLL = 25, W_ROT_MODE = 27,
    W_VEL_MODE = 28, W_VEL = 29, W_SPEED = 35, W_ACC = 37, W_LIFE_TEST = 43, W_LIFE = 44, W_WARMUP = 45,
    W_COLOR_KEYS = 46, W_COLOR_LOOP = 47, W_PATTERN_ON = 48, W_TEXTURE = 49, W_SURFACE = 50, W_CELL_TIME = 51,
    W_CELL_LOOP = 52, W_COLS = 53, W_ROWS = 54, W_CELL_START = 55, W_CELL_END = 56, W_CELL_DIR = 57, W_CELL_RANDOM = 58,
};
// Keeps the table and the length checked by the constructor in step; a word added at the end must
// raise kParamWords too.
static_assert(W_CELL_RANDOM + 1 == _fnmParticleBillboardPV::kParamWords);

constexpr QmSint32 kMaxCells = 1 << 16;

// Gives null when there is no environment, so callers need a single test before using the camera.
QmkCamera* Camera()
{
    QmkEnv* env = QmkEnvGet();
    return env ? env->GetCamera() : nullptr;
}

}  // namespace

// ---- [construction] ------------------------------------------------------------------------

_fnmParticleBillboardPV::_fnmParticleBillboardPV(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch,
                                                 _fnkLeafStatus* leaf)
    : _fnmParticleBillboardPV(trunk, branch, leaf, false)
{
}

// The slant flag is fixed here for the object's life. It decides which entry buffer is allocated,
// how entries are filled and which queue function draws them, so those three places have to agree.
// SetUp in this file builds the plain kind.
_fnmParticleBillboardPV::_fnmParticleBillboardPV(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch,
                                                 _fnkLeafStatus* leaf, bool slant)
    : _fnkMomBase(trunk, branch, leaf), m_vCameraX{}, m_vCameraY{}, m_vMatScale{}, m_nSurface(0), m_nTextureNo(0),
      m_nBlendMode(3), m_nMaxPattern(0), m_nOrder(0), m_nTotalParticle(0), m_nCol(1), m_nRow(1), m_nEntry(0),
      m_fTimeRate(0), m_fCount(0), m_fTotalCount(0), m_fMaxFrame(0), m_fMaxColorFrame(0), m_fScaleRateX(0),
      m_fScaleRateY(0), m_fUnitU(1), m_fUnitV(1), m_PrimData{}, m_pTexture(nullptr), m_pParticle(nullptr),
      m_pUse(nullptr), m_pIdle(nullptr), m_pEntryData(nullptr), m_cSpline(nullptr), m_nPool(0), m_bPoolWarned(false), m_bSlant(slant), m_LightPrimData{},
      m_pLightEntryData(nullptr)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'P'));
    SetIsDraw();
    m_vMatScale.x = m_vMatScale.y = m_vMatScale.z = 1.0f;
    // The slanted kind carries one word more, the one _CreateParticle reads at kSlantWord, so its
    // block must be longer by one. The return keeps the scale test below from reading a missing or
    // short block.
    if (!_pParam || GetParamNum() < kParamWords + (slant ? 1 : 0)) {
        SetError();
        return;
    }
    if (S(W_SCALE_ON) == 1 && FnmKeyList(_pDataInst, &_pParam[_W(W_SCALE_KEYS)]).Num() < 2) SetError();
}

_fnmParticleBillboardPV::~_fnmParticleBillboardPV() { _Release(); }

_fnkMomBase* _fnmParticleBillboardPV::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmParticleBillboardPV(trunk, branch, leaf);
}

// Only one of the two entry buffers is allocated in an object, so each is tested on its own.
// Clearing the pointers lets the destructor run this again after ExecCallingFinished, and the null
// m_pParticle stops any later execute pass.
void _fnmParticleBillboardPV::_Release()
{
    if (m_pEntryData) QmkHeapFree(m_pEntryData);
    if (m_pLightEntryData) QmkHeapFree(m_pLightEntryData);
    if (m_pParticle) QmkHeapFree(m_pParticle);
    delete m_cSpline;
    m_pEntryData = nullptr;
    m_pLightEntryData = nullptr;
    m_pParticle = nullptr;
    m_cSpline = nullptr;
    m_pUse = m_pIdle = nullptr;
    m_nEntry = 0;
}

float _fnmParticleBillboardPV::_getBetweenValue(float min, float max) const { return QmkRandomRange(min, max); }

// ---- [protocol] ------------------------------------------------------------------------------

void _fnmParticleBillboardPV::ExecCalling1st(QmMatrix*, float)
{
    if (CheckError()) return;
    // Sets the error and leaves the buffers where they are; _Release frees them later, so the
    // checks below can leave at any point.
    auto fail = [this]() { SetError(); };
    if (S(W_PATTERN_ON) == 1) {
        m_nCol = S(W_COLS) < 1 ? 1 : S(W_COLS);
        m_nRow = S(W_ROWS) > 0 ? S(W_ROWS) : m_nCol;
        // Each side is tested before the product is formed in 64 bits, so the 32-bit product on
        // the next line cannot overflow.
        if (m_nCol > kMaxCells || m_nRow > kMaxCells || int64_t(m_nCol) * m_nRow > kMaxCells) return fail();
        m_nMaxPattern = m_nCol * m_nRow;
        const QmSint32 st = S(W_CELL_START), en = S(W_CELL_END);
        if (GetLeafTextureCount() <= 0 || S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
        if (st < 0 || st >= m_nMaxPattern || en < 0 || en >= m_nMaxPattern) return fail();
        // Packs direction and range order into one code for FnmNextCell and FnmRandomCell: 0 or 1
        // normally, 2 or 3 when W_CELL_DIR is 1, the lower of each pair when the start lies before
        // the end. Start 0 and end 7 give 0 or 2; equal cells count as not before and give 1 or 3.
        m_nOrder = S(W_CELL_DIR) == 1 ? (st < en ? 2 : 3) : (st < en ? 0 : 1);
    }
    if (S(W_POOL) <= 0) return fail();
    // One entry a particle; the renderable expands each into four vertices.
    m_nPool = QmSint32(FnmFitVertexPool(QmUint32(S(W_POOL)), 4, m_bSlant ? "MPBN" : "MPBP", &m_bPoolWarned));
    m_pParticle = static_cast<_stParticlePV*>(QmkHeapAlloc(sizeof(_stParticlePV) * size_t(m_nPool)));
    if (m_bSlant)
        m_pLightEntryData = static_cast<_qmkPrimitiveLightParticle*>(
            QmkHeapAlloc(sizeof(_qmkPrimitiveLightParticle) * size_t(m_nPool)));
    else
        m_pEntryData = static_cast<_qmkPrimitiveParticle*>(QmkHeapAlloc(sizeof(_qmkPrimitiveParticle) * size_t(m_nPool)));
    // One entry buffer is null by design, so the start fails only if both are missing.
    if (!m_pParticle || (!m_pEntryData && !m_pLightEntryData)) return fail();
    if (S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
    m_pTexture = GetLeafTexture(QmUint32(S(W_TEXTURE)));
    if (!m_pTexture) return fail();
    m_nTextureNo = S(W_TEXTURE);
    m_nSurface = S(W_SURFACE);
    // Links the pool into the idle list in array order, the last slot ending in null. The slots
    // hold no other valid data until _CreateParticle fills them.
    for (QmSint32 i = 0; i < m_nPool; ++i) {
        m_pParticle[i].m_pPre = nullptr;
        m_pParticle[i].m_pNext = i + 1 < m_nPool ? &m_pParticle[i + 1] : nullptr;
    }
    m_pIdle = &m_pParticle[0];
    m_pUse = nullptr;
    m_nBlendMode = S(W_BLEND);
    if (S(W_SCALE_ON) != 0 && !_CreateSplineObject()) return fail();
    const FnmKeyList colors(_pDataInst, &_pParam[_W(W_COLOR_KEYS)]);
    if (colors.Num() == 0 || !colors.AllKeysHave(5)) return fail();
    m_fMaxColorFrame = 0.0f;
    for (QmUint32 i = 0; i < colors.Num(); ++i) {
        // Word 0 of a colour key is its duration. The total is the length FnmKeepTime and
        // FnmParticleColor work with, and refusing negative durations keeps it from falling below
        // zero.
        const float d = colors.Key(i, 5)[0].fnd_f32;
        if (d < 0.0f) return fail();
        m_fMaxColorFrame += d;
    }
    m_fUnitU = 1.0f / float(m_nCol);
    m_fUnitV = 1.0f / float(m_nRow);
    // A full counter makes the first execute pass emit straight away.
    m_fCount = F(W_INTERVAL);
    // Each round emits a batch and then ages all live particles by one interval, which spreads
    // their ages as if the module had been running. The interval is the step length, so one near
    // zero skips the warm-up.
    if (F(W_INTERVAL) > 0.0001f && F(W_WARMUP) > 0.0001f) {
        const int rounds = FnmWarmUpRounds(F(W_WARMUP), F(W_INTERVAL), m_nPool);
        for (int round = 0; round < rounds; ++round) {
            for (QmSint32 i = 0; i < S(W_PER_EMIT); ++i) {
                // Tested for each particle, so warm-up stops right at the limit. The break leaves
                // the inner loop only; later rounds go on ageing the particles that exist.
                if (S(W_LIMIT_MODE) == 1 && float(m_nTotalParticle) >= F(W_LIMIT)) break;
                if (!_CreateParticle(_GetIdlingParticle(), nullptr)) break;   // pool spent
            }
            for (_stParticlePV* p = m_pUse; p; p = p->m_pNext) _ParticlePreExec(p, F(W_INTERVAL));
            _DeleteParticle();
        }
    }
}

// One frame: advance the timers, take the scale from the matrix, emit, update the camera axes,
// then step the particles and rebuild the entries from zero. Emission comes first, so new
// particles are stepped and drawn in the frame they appear.
void _fnmParticleBillboardPV::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pParticle) return;
    m_fTimeRate = TimeRate;
    m_fCount += TimeRate;
    m_fTotalCount += TimeRate;
    m_vMatScale.x = m_vMatScale.y = m_vMatScale.z = 1.0f;
    if (pMomMatrix) {
        QmVector axis;
        for (QmUint32 c = 0; c < 3; ++c) {
            QmkMatrixGetRotateColumn(&axis, pMomMatrix, c);
            (&m_vMatScale.x)[c] = QmkVectorGetScalar(&axis);
        }
    }
    if (m_fCount >= F(W_INTERVAL)) {
        // Checked once for the batch. Under mode 1, with a limit of 10 and 4 a batch, totals run
        // 4, 8, 12 and then stop. Mode 2 compares the elapsed time instead.
        const bool allowed = !(S(W_LIMIT_MODE) == 2 && m_fTotalCount >= F(W_LIMIT)) &&
                             !(S(W_LIMIT_MODE) == 1 && m_nTotalParticle >= QmkF32S32(F(W_LIMIT)));
        if (allowed)
            for (QmSint32 i = 0; i < S(W_PER_EMIT); ++i)
                if (!_CreateParticle(_GetIdlingParticle(), pMomMatrix)) break;   // pool spent
        // Restarts from zero without carrying the excess over, so a pass emits one batch at most
        // however large the time rate is.
        m_fCount = 0.0f;
    }
    QmkCamera* cam = Camera();
    // Only velocity-driven roll needs these axes, and _ParticleMainExec asks for it under the same
    // mode test. X is formed from the view direction and world up, Y from X and the view
    // direction.
    if (S(W_ROT_MODE) > 0 && cam) {
        QmVector d;
        QmkVectorSub(&d, cam->GetTarget(), cam->GetPosition());
        m_vCameraY = QmVector{};
        m_vCameraY.y = 1.0f;
        QmkVectorOuterProduct(&m_vCameraX, &d, &m_vCameraY);
        QmkVectorOuterProduct(&m_vCameraY, &m_vCameraX, &d);
        m_vCameraX.Unit();
        m_vCameraY.Unit();
    }
    m_nEntry = 0;
    // Coordinates 0 and 2 keep positions in the matrix's own space and transform them every frame,
    // so live particles move with it. For the others no matrix is passed on: 1 and 3 took its
    // translation once at birth. If the matrix shifts by 5, the first kind shifts along and the
    // second stays behind.
    const bool local = S(W_COORD) == 0 || S(W_COORD) == 2;
    for (_stParticlePV* p = m_pUse; p; p = p->m_pNext) _ParticleMainExec(p, local ? pMomMatrix : nullptr, TimeRate);
    // Has to follow the walk: the step only sets m_bDelete, and unlinking during the loop would
    // disturb the links it is following.
    _DeleteParticle();
}

void _fnmParticleBillboardPV::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmParticleBillboardPV::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_pUse) return;
    if (!m_pTexture) {
        SetError();
        return;
    }
    // The cast yields null for a missing or different kind of spangle, and the draw pass then
    // queues nothing.
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (prim && m_nEntry > 0) {
        if (m_bSlant) FnmQueueLightParticles(prim, &m_LightPrimData, m_pLightEntryData, m_nEntry, m_nBlendMode);
        else FnmQueueParticles(prim, &m_PrimData, m_pEntryData, m_nEntry, m_nBlendMode);
    }
    m_fTimeRate = 0.0f;
}

// ---- [particles] -------------------------------------------------------------------------------

_fnmParticleBillboardPV::_stParticlePV* _fnmParticleBillboardPV::_GetIdlingParticle()
{
    return FnmTakeIdle(m_pIdle);
}

void _fnmParticleBillboardPV::_DeleteParticle()
{
    FnmReleaseDead(m_pUse, m_pIdle, [](const _stParticlePV* p) { return p->m_bDelete; });
}

// Works out a centre P, scatters the start position around it by shape, then sets motion, size,
// roll, cell and life and links the particle in. M may be null, as in the warm-up; the turn and
// shift that need it are then skipped. Returns 0 for a null p, which is how callers learn that the
// pool is spent.
int _fnmParticleBillboardPV::_CreateParticle(_stParticlePV* p, QmMatrix* M)
{
    if (!p) return 0;
    QmVector P{};
    QmkCamera* cam = Camera();
    if (S(W_CAMREL) && cam) {
        QmVector f, r, up{};
        up.y = 1.0f;
        QmkVectorSub(&f, cam->GetTarget(), cam->GetPosition());
        f.Unit();
        QmkVectorOuterProduct(&r, &f, &up);
        r.Unit();
        const QmVector* c = cam->GetPosition();
        // The offset is measured from the camera: x along its right, y along world up, z against
        // the view direction. An offset of (0, 0, -10) therefore lies 10 units in front of the
        // camera.
        P.x = c->x + r.x * F(W_OFFSET) - f.x * F(W_OFFSET + 2);
        P.y = c->y + r.y * F(W_OFFSET) + F(W_OFFSET + 1) - f.y * F(W_OFFSET + 2);
        P.z = c->z + r.z * F(W_OFFSET) - f.z * F(W_OFFSET + 2);
    } else {
        P.x = F(W_OFFSET), P.y = F(W_OFFSET + 1), P.z = F(W_OFFSET + 2);
    }
    QmVector pos = P;
    const float size[3] = {F(W_BOX), F(W_BOX + 1), F(W_BOX + 2)};
    float* out[3] = {&pos.x, &pos.y, &pos.z};
    // Shape 1 uses the full radius in a random direction, 2 fills a box, 3 covers the faces of a
    // box, and any other value takes a random distance up to the radius.
    switch (S(W_SHAPE)) {
    case 1: {
        QmVector d;
        FnmRandomDirection(&d);
        pos.x += d.x * F(W_RADIUS), pos.y += d.y * F(W_RADIUS), pos.z += d.z * F(W_RADIUS);
        break;
    }
    case 2:
        // Taking off half the size centres the box on P: a size of 4 gives offsets from -2 to 2.
        for (int a = 0; a < 3; ++a) *out[a] += QmkRandom(size[a]) - size[a] / 2;
        break;
    case 3: {
        // Halving the face number picks the axis and its lowest bit the side. Face 5 is axis 2 on
        // the negative side, so z is fixed at minus half its size while x and y are random. Each
        // face is equally likely, whatever its area.
        const QmUint32 face = QmkRandomI(6), axis = face / 2;
        for (QmUint32 a = 0; a < 3; ++a)
            *out[a] += a == axis ? ((face & 1) ? -size[a] / 2 : size[a] / 2) : QmkRandom(size[a]) - size[a] / 2;
        break;
    }
    default: {
        const float radius = QmkRandom(F(W_RADIUS));
        QmVector d;
        FnmRandomDirection(&d);
        pos.x += d.x * radius, pos.y += d.y * radius, pos.z += d.z * radius;
        break;
    }
    }
    pos.w = 1.0f;
    p->m_vVel = QmVector{};
    if (S(W_VEL_MODE) == 1) {
        QmVector d;
        // Outward means away from P, so this must be measured before the matrix translation is
        // added to pos further down; otherwise the shift would bend the direction.
        QmkVectorSub(&d, &pos, &P);
        d.w = 0.0f;
        const float speed = F(W_SPEED) + QmkRandom(F(W_SPEED + 1) - F(W_SPEED));
        // A particle lying on the centre, as with radius 0, has no outward direction to normalise
        // and gets a random one.
        if (QmkVectorGetScalar(&d) < 0.0001f) FnmRandomDirection(&d);
        else d.Unit();
        p->m_vVel.x = d.x * speed, p->m_vVel.y = d.y * speed, p->m_vVel.z = d.z * speed;
    } else if (S(W_VEL_MODE) == 0) {
        p->m_vVel.x = _getBetweenValue(F(W_VEL), F(W_VEL + 1));
        p->m_vVel.y = _getBetweenValue(F(W_VEL + 2), F(W_VEL + 3));
        p->m_vVel.z = _getBetweenValue(F(W_VEL + 4), F(W_VEL + 5));
        if ((S(W_COORD) == 2 || S(W_COORD) == 3) && M) {
            QmVector turned;
            QmkMatrixCalcVector(&turned, M, &p->m_vVel);
            p->m_vVel = turned;
        }
    }
    if ((S(W_COORD) == 1 || S(W_COORD) == 3) && M) pos.x += M->m[12], pos.y += M->m[13], pos.z += M->m[14];
    p->m_vPos = pos;
    p->m_vAcc = QmVector{};
    p->m_vAcc.x = _getBetweenValue(F(W_ACC), F(W_ACC + 1));
    p->m_vAcc.y = _getBetweenValue(F(W_ACC + 2), F(W_ACC + 3));
    p->m_vAcc.z = _getBetweenValue(F(W_ACC + 4), F(W_ACC + 5));
    p->m_fWidth = _getBetweenValue(F(W_WIDTH), F(W_WIDTH + 1));
    // With the aspect switch on, the height follows the drawn width: low width 4, height word 6
    // and a drawn width of 8 give 12. The high height word is then unused.
    p->m_fHeight = S(W_ASPECT) ? F(W_HEIGHT) * (p->m_fWidth / F(W_WIDTH)) : _getBetweenValue(F(W_HEIGHT), F(W_HEIGHT + 1));
    p->m_Angle = QmkF32S32(_getBetweenValue(F(W_ROLL), F(W_ROLL + 1)) * 182.04445f);
    p->m_NormalSlant = m_bSlant ? QmkF32S32(_pParam[kSlantWord].fnd_f32 * 182.04445f) : 0;
    if (S(W_CELL_RANDOM)) {
        p->m_nPattern = S(W_PATTERN_ON) == 1 ? _getRandomPattern() : 0;
        // A random first wait makes particles of one batch change cells at different times;
        // afterwards each cell lasts the full W_CELL_TIME.
        p->m_fAnime = QmkRandom(F(W_CELL_TIME));
    } else {
        p->m_nPattern = S(W_PATTERN_ON) == 1 ? S(W_CELL_START) : 0;
        p->m_fAnime = F(W_CELL_TIME);
    }
    p->m_bDelete = 0;
    // One field with two meanings, set by W_LIFE_TEST: the time left for test 0, a speed threshold
    // for tests 1 and 2.
    p->m_fParam = F(W_LIFE);
    p->m_fCounter = p->m_fFrame = 0.0f;
    // Linked in at the head, so the newest particle comes first in the walk. The old head's back
    // link must be set before m_pUse moves on.
    p->m_pPre = nullptr;
    p->m_pNext = m_pUse;
    if (m_pUse) m_pUse->m_pPre = p;
    m_pUse = p;
    ++m_nTotalParticle;
    return 1;
}

// Test 0 counts the life down, so it must be called once a step; a second call would age the
// particle twice. Test 1 ends it once its speed reaches the threshold, test 2 once it has fallen
// to it. Any other value lets it live on.
bool _fnmParticleBillboardPV::_Dead(_stParticlePV* p, float dt)
{
    bool dead = false;
    switch (S(W_LIFE_TEST)) {
    case 0:
        p->m_fParam -= dt;
        dead = p->m_fParam <= 0.0f;
        break;
    case 1: dead = QmkVectorGetScalar(&p->m_vVel) >= p->m_fParam; break;
    case 2: dead = QmkVectorGetScalar(&p->m_vVel) <= p->m_fParam; break;
    default: break;
    }
    if (dead) p->m_bDelete = 1;
    return dead;
}

// The warm-up step: life, colour and scale times and motion, but no cells, roll or entry. Life is
// tested before the motion here, so the speed tests see the velocity of the round before.
void _fnmParticleBillboardPV::_ParticlePreExec(_stParticlePV* p, float dt)
{
    if (_Dead(p, dt)) return;
    // The colour time kept to its keys' length as it grows (as the colour step
    // does); the scale time takes the curve length off once on reaching it.
    p->m_fFrame += dt;
    FnmKeepTime(&p->m_fFrame, m_fMaxColorFrame, S(W_COLOR_LOOP) != 0);
    p->m_fCounter += dt;
    FnmWarmUpScaleTime(&p->m_fCounter, m_fMaxFrame, S(W_SCALE_LOOP) == 1);
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
}

void _fnmParticleBillboardPV::_ParticleMainExec(_stParticlePV* p, QmMatrix* M, float dt)
{
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (S(W_PATTERN_ON) == 1) {
        // The cell changes when the remaining time is no longer above dt. The wait then restarts
        // in full, so one pass advances one cell at most.
        if (p->m_fAnime > dt) {
            p->m_fAnime -= dt;
        } else {
            p->m_fAnime = F(W_CELL_TIME);
            _SetPatternAnimation(p);
        }
        u0 = float(p->m_nPattern % m_nCol) * m_fUnitU, v0 = float(p->m_nPattern / m_nCol) * m_fUnitV;
        u1 = u0 + m_fUnitU, v1 = v0 + m_fUnitV;
    }
    QmVector sc{};
    sc.x = sc.y = 1.0f;
    if (S(W_SCALE_ON) != 0) {
        p->m_fCounter += dt;
        // Past the end of the curve the time goes back to 0 when looping, dropping the excess, or
        // stays on the last value.
        if (p->m_fCounter > m_fMaxFrame) p->m_fCounter = S(W_SCALE_LOOP) == 1 ? 0.0f : m_fMaxFrame;
        if (m_cSpline) {
            m_cSpline->GetPosition(sc, p->m_fCounter);
        } else {
            const FnmKeyList keys(_pDataInst, &_pParam[_W(W_SCALE_KEYS)]);
            const _fndMomParam* k0 = keys.Key(0, 3);
            // Without a spline the scale is a straight line from the first key: a value of 1 and a
            // rate of 0.1 give 1.5 at time 5.
            sc.x = (k0 ? k0[1].fnd_f32 : 1.0f) + p->m_fCounter * m_fScaleRateX;
            sc.y = (k0 ? k0[2].fnd_f32 : 1.0f) + p->m_fCounter * m_fScaleRateY;
        }
    }
    sc.x *= m_vMatScale.x, sc.y *= m_vMatScale.y;
    // Velocity is updated before position, so the new velocity already counts in this step: from
    // rest, acceleration 2 and dt 1 move the particle by 2. The roll and the speed tests below
    // also see the updated velocity.
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
    if (S(W_ROT_MODE) > 0) p->m_Angle = _Vector2Angle(&p->m_vVel);
    // A particle that dies in this step leaves before the colour and the entry, so it is not drawn
    // again.
    if (_Dead(p, dt)) return;
    const QmColorReal col = _GetParticleColor(p, dt);
    if (m_nEntry >= m_nPool) return;
    QmVector at = p->m_vPos;
    // Only the copy is transformed. Writing the result back to m_vPos would apply the matrix again
    // every frame.
    if (M) QmkMatrixCalcPoint(&at, M, &p->m_vPos);
    if (m_bSlant)
        m_pLightEntryData[m_nEntry++].Set(at.x, at.y, at.z, p->m_fWidth * sc.x, p->m_fHeight * sc.y, u0, v0, u1, v1,
                                          col.GetColor(), p->m_Angle, m_nSurface, p->m_NormalSlant);
    else
        m_pEntryData[m_nEntry++].Set(at.x, at.y, at.z, p->m_fWidth * sc.x, p->m_fHeight * sc.y, u0, v0, u1, v1,
                                     col.GetColor(), p->m_Angle, m_nSurface);
}

int _fnmParticleBillboardPV::_CreateSplineObject()
{
    const FnmKeyList keys(_pDataInst, &_pParam[_W(W_SCALE_KEYS)]);
    // The spline pointer may stay null on success; _ParticleMainExec then uses the two rates set
    // here instead.
    return FnmScaleKeys(keys, &m_fMaxFrame, &m_fScaleRateX, &m_fScaleRateY, &m_cSpline) ? 1 : 0;
}

// ---- [cells, colour, roll] --------------------------------------------------------------------

void _fnmParticleBillboardPV::_SetPatternAnimation(_stParticlePV* p)
{
    p->m_nPattern = FnmNextCell(p->m_nPattern, m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern, S(W_CELL_LOOP) != 0);
}

int _fnmParticleBillboardPV::_getRandomPattern()
{
    // Takes the same order code as FnmNextCell, so the random start cell and the animation work
    // from one description of the range.
    return FnmRandomCell(m_nOrder, S(W_CELL_START), S(W_CELL_END), m_nMaxPattern);
}

QmColorReal _fnmParticleBillboardPV::_GetParticleColor(_stParticlePV* p, float dt)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    // Passes the particle's own m_fFrame by address, the time the warm-up has already advanced, so
    // colours go on from there instead of starting over.
    return FnmParticleColor(FnmKeyList(_pDataInst, &_pParam[_W(W_COLOR_KEYS)]), S(W_COLOR_MODE), S(W_COLOR_LOOP) != 0,
                            m_fMaxColorFrame, s, &p->m_fFrame, dt);
}

QmAngle _fnmParticleBillboardPV::_Vector2Angle(const QmVector* v)
{
    return FnmVelocityRoll(v, &m_vCameraX, &m_vCameraY, S(W_ROT_MODE) == 1);
}
