// Node-following particle module: emission from the nodes, the follow, drag,
// fade and camera pull, and the particle entries.
// Sections: [construction] [protocol] [particles] [colour and roll]
#include "FnmParticleBillboardND.h"

#include "FnkMomServer.h"
#include "QmkCamera.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkInterpolation.h"
#include "QmkMath.h"

#include <initializer_list>

namespace {

// Offsets into _pParam, read through S() and F(). Where the next name is two further on, as with
// W_WIDTH and W_HEIGHT, the entry is a low/high pair for _Range. W_VEL and W_ACC hold three such
// pairs, one for each axis. The key-list words are not read as numbers but handed to FnmKeyList by
// address.
enum : QmUint32 {
    W_SURFACE_START = 0, W_DECAY = 1, W_WIDTH = 3, W_HEIGHT = 5, W_ASPECT = 7, W_SCALE_ON = 8, W_SCALE_KEYS = 9,
    W_SCALE_LOOP = 10, W_COLOR_MODE = 11, W_BLEND = 12, W_POOL = 13, W_INTERVAL = 14, W_LIMIT_MODE = 15, W_LIMIT = 16,
    W_ROLL = 17, W_ROT_MODE = 19, W_VEL_MODE = 20, W_VEL = 21, W_ACC = 27, W_DRAG = 33, W_DRAG_FLOOR = 34, W_LIFE = 35,
    W_FADE = 37, W_WARMUP = 38, W_COLOR_KEYS = 39, W_COLOR_LOOP = 40, W_PATTERN_ON = 41, W_TEXTURE = 42,
    W_SURFACE = 43, W_CELL_TIME = 44, W_CELL_LOOP = 45, W_COLS = 46, W_ROWS = 47, W_CELL_START = 48, W_CELL_END = 49,
    W_CELL_RANDOM = 50, W_NODES = 51,
};
// Ties the last offset to the length the constructor checks. If a word were added here without
// raising kParamWords, S() and F() could read past a parameter block that had passed that check.
static_assert(W_NODES + 1 == _fnmParticleBillboardND::kParamWords);

// Columns and rows are each held to this limit before they are multiplied, and the product is
// tested in 64 bits, so m_nMaxPattern fits its 32-bit field. A 256 by 256 sheet gives 65536 cells
// and passes; 257 by 256 is refused.
constexpr QmSint32 kMaxCells = 1 << 16;
constexpr QmUint32 kMaxNodes = 1024;

// Turns v in place. The temporary keeps the input whole until the full result exists, so callers
// may pass one vector as both source and target.
void Turn(QmVector* v, const QmMatrix* m)
{
    QmVector t;
    QmkMatrixCalcVector(&t, m, v);
    *v = t;
}

}  // namespace

// ---- [construction] -------------------------------------------------------------------------

_fnmParticleBillboardND::_fnmParticleBillboardND(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch,
                                                 _fnkLeafStatus* leaf)
    : _fnkMomBase(trunk, branch, leaf), m_vCameraX{}, m_vCameraY{}, m_vMatScale{}, m_nSurface(0), m_nBlendMode(3),
      m_nMaxPattern(0), m_nTotalParticle(0), m_nCol(1), m_nRow(1), m_nEntry(0), m_fTimeRate(0), m_fCount(0),
      m_fTotalCount(0), m_fMaxFrame(0), m_fMaxColorFrame(0), m_fScaleRateX(0), m_fScaleRateY(0), m_fUnitU(1),
      m_fUnitV(1), m_PrimData{}, m_pTexture(nullptr), m_pParticle(nullptr), m_pUse(nullptr), m_pIdle(nullptr),
      m_pEntryData(nullptr), m_cSpline(nullptr), m_bGetNodeMov(0), m_pNodePos(nullptr), m_pNodeMov(nullptr),
      m_pNodeCam(nullptr), m_nNode(0), m_nPool(0), m_pBranchCtrl(_pDataInst ? _pDataInst->GetBranchControl() : nullptr),
      m_bPoolWarned(false)
{
    SetTag(QMK_TAG('M', 'P', 'B', 'N'));
    SetIsDraw();
    m_vMatScale.x = m_vMatScale.y = m_vMatScale.z = 1.0f;
    // This test has to stand before the scale test below, which already reads _pParam. After an
    // error here the object still exists, but the start, execute and draw passes return at once
    // through CheckError.
    if (!_pParam || GetParamNum() < kParamWords) {
        SetError();
        return;
    }
    if (S(W_SCALE_ON) == 1 && FnmKeyList(_pDataInst, &_pParam[W_SCALE_KEYS]).Num() < 2) SetError();
}

_fnmParticleBillboardND::~_fnmParticleBillboardND() { _Release(); }

_fnkMomBase* _fnmParticleBillboardND::SetUp(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
{
    return new _fnmParticleBillboardND(trunk, branch, leaf);
}

// Runs from ExecCallingFinished and again from the destructor, so each pointer is nulled once
// freed and a second run finds nothing to do. m_pUse and m_pIdle point into the m_pParticle block
// and must be cleared with it; the draw pass takes a null m_pUse as its sign to leave.
void _fnmParticleBillboardND::_Release()
{
    for (QmVector** a : {&m_pNodePos, &m_pNodeMov, &m_pNodeCam}) {
        if (*a) QmkHeapFree(*a);
        *a = nullptr;
    }
    delete m_cSpline;
    m_cSpline = nullptr;
    if (m_pParticle) QmkHeapFree(m_pParticle);
    if (m_pEntryData) QmkHeapFree(m_pEntryData);
    m_pParticle = nullptr;
    m_pEntryData = nullptr;
    m_pUse = m_pIdle = nullptr;
    m_nEntry = 0;
}

// Takes the index of the low word and reads the high one right after it, so w must be the first
// word of a pair.
float _fnmParticleBillboardND::_Range(QmUint32 w) const { return QmkRandomRange(F(w), F(w + 1)); }

// Chooses the space the node matrices are placed in: the trunk's master matrix for target 1, the
// caller's matrix for target 2, otherwise unit. A missing trunk or matrix also ends in unit, so
// out is filled on each path.
void _fnmParticleBillboardND::_GetUseMatrix(QmMatrix* out, const QmMatrix* pMomMatrix)
{
    const QmUint32 target = m_pBranchCtrl ? m_pBranchCtrl->CoordTarget : 0;
    if (target == 1 && _pTrunkStatus) *out = _pTrunkStatus->MasterMatrix;
    else if (target == 2 && pMomMatrix) *out = *pMomMatrix;
    else QmkMatrixUnit(out);
}

bool _fnmParticleBillboardND::_NodeMatrix(const _fndMomParam* node, QmMatrix* N)
{
    // Both callers ignore the return value, so N is made a unit matrix first and stays usable when
    // there is no coordinate spangle.
    QmkMatrixUnit(N);
    QmkSpangleBase* coord = _pBranchStatus ? _pBranchStatus->pCoordSpangle : nullptr;
    if (!coord) return false;
    coord->GetNodeMatrix(N, node[0].fnd_u32);
    return true;
}

// ---- [protocol] ---------------------------------------------------------------------------------

void _fnmParticleBillboardND::ExecCalling1st(QmMatrix* pMomMatrix, float)
{
    if (CheckError()) return;
    // Marks the error and leaves. Buffers already allocated stay in their members and are freed
    // later by _Release, so a failing step needs no clean-up of its own.
    auto fail = [this]() { SetError(); };
    if (S(W_PATTERN_ON) == 1) {
        m_nCol = S(W_COLS) < 1 ? 1 : S(W_COLS);
        // A row count of zero or less copies the column count: 4 columns and 0 rows make a 4 by 4
        // sheet, whose valid cells are 0 to 15.
        m_nRow = S(W_ROWS) > 0 ? S(W_ROWS) : m_nCol;
        if (m_nCol > kMaxCells || m_nRow > kMaxCells || int64_t(m_nCol) * m_nRow > kMaxCells) return fail();
        m_nMaxPattern = m_nCol * m_nRow;
        const QmSint32 st = S(W_CELL_START), en = S(W_CELL_END);
        if (GetLeafTextureCount() <= 0 || S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
        if (st < 0 || st >= m_nMaxPattern || en < 0 || en >= m_nMaxPattern) return fail();
    }
    const FnmKeyList nodes(_pDataInst, &_pParam[W_NODES]);
    // Every node's values are read each frame: a short node set is refused.
    if (S(W_POOL) <= 0 || nodes.Num() == 0 || nodes.Num() > kMaxNodes || !nodes.AllKeysHave(kNodeWords)) return fail();
    m_nNode = nodes.Num();
    // From here on m_nPool, not the W_POOL word, is the capacity. Both the particle and the entry
    // buffer are sized by it, one entry a particle.
    m_nPool = QmSint32(FnmFitVertexPool(QmUint32(S(W_POOL)), 4, "MPBN", &m_bPoolWarned));
    m_pParticle = static_cast<_stParticleND*>(QmkHeapAlloc(sizeof(_stParticleND) * size_t(m_nPool)));
    m_pEntryData = static_cast<_qmkPrimitiveParticle*>(QmkHeapAlloc(sizeof(_qmkPrimitiveParticle) * size_t(m_nPool)));
    m_pNodePos = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * m_nNode));
    m_pNodeMov = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * m_nNode));
    m_pNodeCam = static_cast<QmVector*>(QmkHeapAlloc(sizeof(QmVector) * m_nNode));
    if (!m_pParticle || !m_pEntryData || !m_pNodePos || !m_pNodeMov || !m_pNodeCam) return fail();
    // The heap blocks are plain memory, and these vectors are read before they are sure to be
    // written: the first execute pass computes no movement, and a node with no camera pull keeps
    // its zero vector for good.
    for (QmUint32 i = 0; i < m_nNode; ++i) m_pNodePos[i] = m_pNodeMov[i] = m_pNodeCam[i] = QmVector{};
    if (S(W_TEXTURE) < 0 || S(W_TEXTURE) >= GetLeafTextureCount()) return fail();
    m_pTexture = GetLeafTexture(QmUint32(S(W_TEXTURE)));
    if (!m_pTexture) return fail();
    m_nSurface = S(W_SURFACE);
    // Chains the whole pool into the idle list. With a pool of 3 the links run 0, 1, 2, null. The
    // other fields stay unset until _CreateParticleND fills them.
    for (QmSint32 i = 0; i < m_nPool; ++i) {
        m_pParticle[i].m_pPre = nullptr;
        m_pParticle[i].m_pNext = i + 1 < m_nPool ? &m_pParticle[i + 1] : nullptr;
    }
    m_pIdle = &m_pParticle[0];
    m_nBlendMode = S(W_BLEND);
    if (S(W_SCALE_ON) != 0) {
        const FnmKeyList keys(_pDataInst, &_pParam[W_SCALE_KEYS]);
        if (!FnmScaleKeys(keys, &m_fMaxFrame, &m_fScaleRateX, &m_fScaleRateY, &m_cSpline)) return fail();
    }
    const FnmKeyList colors(_pDataInst, &_pParam[W_COLOR_KEYS]);
    if (colors.Num() == 0 || !colors.AllKeysHave(5)) return fail();
    for (QmUint32 i = 0; i < colors.Num(); ++i) {
        // The first of a colour key's five words is its duration. The sum is the length of the
        // colour cycle, so durations 10, 20 and 30 give 60; a negative one would shorten it and is
        // refused.
        const float d = colors.Key(i, 5)[0].fnd_f32;
        if (d < 0.0f) return fail();
        m_fMaxColorFrame += d;
    }
    m_fUnitU = 1.0f / float(m_nCol);
    m_fUnitV = 1.0f / float(m_nRow);
    // Starts the counter full, so the first execute pass emits at once instead of waiting out an
    // interval.
    m_fCount = F(W_INTERVAL);
    if (!_pBranchStatus || !_pBranchStatus->pCoordSpangle) return fail();
    // Warm-up runs the emission ahead in steps of one interval. Particles made in the first of
    // three rounds end up three intervals old, those of the last round one, because each round
    // steps the new particles along with the old.
    if (F(W_INTERVAL) > 0.0001f && F(W_WARMUP) > 0.0001f) {
        QmMatrix use;
        _GetUseMatrix(&use, pMomMatrix);
        const int rounds = FnmWarmUpRounds(F(W_WARMUP), F(W_INTERVAL), m_nPool);
        for (int round = 0; round < rounds; ++round) {
            if (S(W_LIMIT_MODE) == 1 && float(m_nTotalParticle) >= F(W_LIMIT)) break;
            for (QmUint32 i = 0; i < m_nNode; ++i) {
                // Node words as used here and in _CreateParticleND: 0 node number, 1 start radius,
                // 2 to 4 spread vector, 5 camera pull, 6 particles an emission, 7 and 8 switches
                // that turn velocity and acceleration by the node matrix.
                const _fndMomParam* node = nodes.Key(i, kNodeWords);
                QmMatrix N, W;
                _NodeMatrix(node, &N);
                QmkMatrixMul(&W, &use, &N);
                QmVector q, d{};
                QmkMatrixGetTranslate(&q, &W);
                d.x = node[2].fnd_f32, d.y = node[3].fnd_f32, d.z = node[4].fnd_f32;
                Turn(&d, &N);
                for (QmSint32 k = 0; k < node[6].fnd_s32; ++k) {
                    const float r = QmkRandom(1.0f);
                    QmVector at = q;
                    at.x += d.x * r, at.y += d.y * r, at.z += d.z * r;
                    if (!_CreateParticleND(_GetIdlingParticle(), &at, node, int(i), &N)) break;   // pool spent
                }
                m_pNodePos[i] = q;
            }
            for (_stParticleND* p = m_pUse; p; p = p->m_pNext) _ParticlePreExec(p, F(W_INTERVAL));
            _DeleteParticle();
        }
    }
}

// One frame: advance the timers, refresh each node's position, movement and pull while emitting
// from it, update the camera axes, then step the particles and rebuild the entries. The nodes must
// come before the particles, since _ParticleMainExec reads the movement and pull stored here. New
// particles are stepped in the same frame.
void _fnmParticleBillboardND::ExecCallingNow(QmMatrix* pMomMatrix, float TimeRate)
{
    if (CheckError() || !m_pParticle) return;
    if (!_pBranchStatus || !_pBranchStatus->pCoordSpangle) {
        SetError();
        return;
    }
    m_fTimeRate = TimeRate;
    m_fCount += TimeRate;
    m_fTotalCount += TimeRate;
    m_vMatScale.x = m_vMatScale.y = m_vMatScale.z = 1.0f;
    if (pMomMatrix) {
        QmVector axis;
        // The length of a matrix column is the scale on that axis, so a column of (0, 2, 0) gives
        // 2. Only x and y go on into the entry sizes.
        for (QmUint32 c = 0; c < 3; ++c) {
            QmkMatrixGetRotateColumn(&axis, pMomMatrix, c);
            (&m_vMatScale.x)[c] = QmkVectorGetScalar(&axis);
        }
    }
    bool emit = false;
    if (m_fCount >= F(W_INTERVAL)) {
        // Settled once before the node loop, so the nodes emit together or not at all. Mode 2
        // limits by elapsed time, mode 1 by the number ever created. With a limit of 10 and 8
        // particles an emission, the second emission still runs and the total reaches 16.
        emit = !(S(W_LIMIT_MODE) == 2 && m_fTotalCount >= F(W_LIMIT)) &&
               !(S(W_LIMIT_MODE) == 1 && m_nTotalParticle >= QmkF32S32(F(W_LIMIT)));
        // The counter restarts at zero and drops any excess, also when a limit has blocked the
        // emission. With interval 3 and a rate of 2 it goes 0, 2, 4, so it fires on every second
        // pass.
        m_fCount = 0.0f;
    }
    QmkEnv* env = QmkEnvGet();
    QmkCamera* cam = env ? env->GetCamera() : nullptr;
    QmMatrix use;
    _GetUseMatrix(&use, pMomMatrix);
    const FnmKeyList nodes(_pDataInst, &_pParam[W_NODES]);
    for (QmUint32 i = 0; i < m_nNode; ++i) {
        const _fndMomParam* node = nodes.Key(i, kNodeWords);
        if (!node) continue;
        QmMatrix N, W;
        _NodeMatrix(node, &N);
        QmkMatrixMul(&W, &use, &N);
        QmVector q;
        QmkMatrixGetTranslate(&q, &W);
        // Builds an offset of length node[5] from the node towards the camera; a negative value
        // pushes away. With pull 2 and the camera straight along z the offset is (0, 0, 2).
        // Without a camera the last offset stays.
        if (QmkAbs(node[5].fnd_f32) > 0.0001f && cam) {
            QmVector v;
            QmkVectorSub(&v, cam->GetPosition(), &q);
            v.Unit();
            QmkVectorMul(&m_pNodeCam[i], node[5].fnd_f32, &v);
        }
        // Must run before m_pNodePos is overwritten below. The flag skips the first pass, where
        // the stored position is still zero or left from the warm-up and the difference would
        // throw the particles by a false movement.
        if (m_bGetNodeMov) QmkVectorSub(&m_pNodeMov[i], &q, &m_pNodePos[i]);
        if (emit) {
            QmVector d{};
            d.x = node[2].fnd_f32, d.y = node[3].fnd_f32, d.z = node[4].fnd_f32;
            Turn(&d, &W);
            for (QmSint32 k = 0; k < node[6].fnd_s32; ++k) {
                // One random value serves all three axes, so the start point lies on the line from
                // the node along d and not somewhere in a box.
                const float r = QmkRandom(1.0f);
                QmVector at = q;
                at.x += d.x * r, at.y += d.y * r, at.z += d.z * r;
                if (!_CreateParticleND(_GetIdlingParticle(), &at, node, int(i), &N)) break;   // pool spent
            }
        }
        m_pNodePos[i] = q;
    }
    m_bGetNodeMov = 1;
    // The axes _Vector2Angle measures against: X from the view direction and world up, Y from X
    // and the view direction, so both stand square to the view. They have to be current before the
    // particles are stepped below.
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
    // The step only flags dead particles. Unlinking waits for _DeleteParticle after the walk, so
    // the m_pNext links being followed stay intact.
    for (_stParticleND* p = m_pUse; p; p = p->m_pNext) _ParticleMainExec(p, TimeRate);
    _DeleteParticle();
}

void _fnmParticleBillboardND::ExecCallingFinished(QmMatrix*, float) { _Release(); }

void _fnmParticleBillboardND::DrawCallingNow(QmMatrix*, float)
{
    if (CheckError() || !m_pUse) return;
    if (!m_pTexture) {
        SetError();
        return;
    }
    // A leaf without a primitive spangle gives null here; nothing is queued and no error is
    // raised.
    auto* prim = dynamic_cast<QmkSpanglePrimitive*>(_pLeafStatus ? _pLeafStatus->pSpangle : nullptr);
    if (prim && m_nEntry > 0) {
        FnmQueueParticles(prim, &m_PrimData, m_pEntryData, m_nEntry, m_nBlendMode);
    }
    m_fTimeRate = 0.0f;
}

// ---- [particles] ------------------------------------------------------------------------------

_fnmParticleBillboardND::_stParticleND* _fnmParticleBillboardND::_GetIdlingParticle()
{
    return FnmTakeIdle(m_pIdle);
}

void _fnmParticleBillboardND::_DeleteParticle()
{
    FnmReleaseDead(m_pUse, m_pIdle, [](const _stParticleND* p) { return (p->m_uFlag & 0x01) != 0; });
}

// Fills a slot and puts it on the used list. The slot may be raw memory or a dead particle, so any
// field the steps read must be set here. A null p means the pool is spent; the 0 returned ends the
// caller's loop for that node.
int _fnmParticleBillboardND::_CreateParticleND(_stParticleND* p, const QmVector* point, const _fndMomParam* node, int i,
                                               const QmMatrix* N)
{
    if (!p) return 0;
    p->m_uFlag = 0;
    QmVector d;
    FnmRandomDirection(&d);
    // With the switch on, particles start at the full radius, on a shell around the point;
    // otherwise at a random distance up to it.
    const float radius = S(W_SURFACE_START) ? node[1].fnd_f32 : QmkRandom(node[1].fnd_f32);
    p->m_vPos = *point;
    p->m_vPos.x += d.x * radius, p->m_vPos.y += d.y * radius, p->m_vPos.z += d.z * radius;
    p->m_vVel = QmVector{};
    if (S(W_VEL_MODE) == 1) {
        QmVector dir;
        QmkVectorSub(&dir, &p->m_vPos, point);
        dir.w = 0.0f;
        // With a radius near zero the particle sits on its start point and there is no outward
        // direction to normalise, so a random one is taken.
        if (QmkVectorGetScalar(&dir) < 0.0001f) FnmRandomDirection(&dir);
        else dir.Unit();
        QmkVectorMul(&p->m_vVel, QmkRandomRange(F(W_VEL), F(W_VEL + 1)), &dir);
    } else if (S(W_VEL_MODE) == 0) {
        p->m_vVel.x = _Range(W_VEL), p->m_vVel.y = _Range(W_VEL + 2), p->m_vVel.z = _Range(W_VEL + 4);
        if (node[7].fnd_s32 == 1) Turn(&p->m_vVel, N);
    }
    p->m_vAcc = QmVector{};
    p->m_vAcc.x = _Range(W_ACC), p->m_vAcc.y = _Range(W_ACC + 2), p->m_vAcc.z = _Range(W_ACC + 4);
    if (node[8].fnd_s32 == 1) Turn(&p->m_vAcc, N);
    p->m_fWidth = _Range(W_WIDTH);
    // Keeps the proportions by scaling the height with the drawn width: low width 10, height word
    // 20 and a drawn width of 15 give 30.
    p->m_fHeight = S(W_ASPECT) ? F(W_HEIGHT) * (p->m_fWidth / F(W_WIDTH)) : _Range(W_HEIGHT);
    p->m_Angle = QmkF32S32(_Range(W_ROLL) * 182.04445f);
    // The cell words are checked only with patterns on; off, the cell is 0.
    const bool cells = S(W_PATTERN_ON) == 1;
    const QmSint32 st = S(W_CELL_START), en = S(W_CELL_END);
    if (S(W_CELL_RANDOM)) {
        // Both ends are included: start 2 and end 5 ask for one of 4 values, giving cells 2 to 5.
        // A start beyond the end falls back to the start cell and keeps the unsigned count from
        // wrapping.
        p->m_nPattern = !cells ? 0 : st > en ? st : st + QmSint32(QmkRandomI(QmUint32(en - st + 1)));
        p->m_fAnime = QmkRandom(F(W_CELL_TIME));
    } else {
        p->m_nPattern = cells ? st : 0;
        p->m_fAnime = F(W_CELL_TIME);
    }
    p->m_fFollowRate = 1.0f;
    p->m_fAttenuation = _Range(W_DECAY);
    p->m_fFrame = p->m_fSclFrame = p->m_fColFrame = 0.0f;
    p->m_fDelFrame = _Range(W_LIFE);
    p->m_nNodeId = i;
    p->m_pPre = nullptr;
    p->m_pNext = m_pUse;
    if (m_pUse) m_pUse->m_pPre = p;
    m_pUse = p;
    // Counts creations and is not lowered when particles die, so limit mode 1 caps the module's
    // whole output, not the number alive.
    ++m_nTotalParticle;
    return 1;
}

// The warm-up step. Unlike _ParticleMainExec it adds acceleration into m_vVel, and it leaves
// m_fFrame alone, so drag starts from age zero afterwards. Node following, cells and entries are
// left out.
void _fnmParticleBillboardND::_ParticlePreExec(_stParticleND* p, float dt)
{
    if (F(W_LIFE) >= 0.0f) {
        p->m_fDelFrame -= dt;
        if (p->m_fDelFrame <= 0.0f) {
            p->m_uFlag |= 0x01;
            return;
        }
    }
    // The colour time kept to its keys' length as it grows (as the colour step
    // does); the scale time takes the curve length off once on reaching it.
    p->m_fColFrame += dt;
    FnmKeepTime(&p->m_fColFrame, m_fMaxColorFrame, S(W_COLOR_LOOP) != 0);
    p->m_fSclFrame += dt;
    FnmWarmUpScaleTime(&p->m_fSclFrame, m_fMaxFrame, S(W_SCALE_LOOP) == 1);
    p->m_vVel.x += p->m_vAcc.x * dt, p->m_vVel.y += p->m_vAcc.y * dt, p->m_vVel.z += p->m_vAcc.z * dt;
    p->m_vPos.x += p->m_vVel.x * dt, p->m_vPos.y += p->m_vVel.y * dt, p->m_vPos.z += p->m_vVel.z * dt;
}

// Adds the node's movement by the current weight, then lowers the weight by a fixed amount a call,
// whatever the time rate. A decay of 0.25 gives weights 1, 0.75, 0.5, 0.25 and then none.
void _fnmParticleBillboardND::_AddNodeMove(_stParticleND* p)
{
    const QmVector& mov = m_pNodeMov[p->m_nNodeId];
    p->m_vPos.x += mov.x * p->m_fFollowRate, p->m_vPos.y += mov.y * p->m_fFollowRate, p->m_vPos.z += mov.z * p->m_fFollowRate;
    p->m_fFollowRate -= p->m_fAttenuation;
    if (p->m_fFollowRate < 0.0f) p->m_fFollowRate = 0.0f;
}

void _fnmParticleBillboardND::_ParticleMainExec(_stParticleND* p, float dt)
{
    p->m_fFrame += dt;
    // The low life word doubles as a switch: below zero the countdown is skipped and the particle
    // does not die of age.
    if (F(W_LIFE) >= 0.0f) {
        p->m_fDelFrame -= dt;
        if (p->m_fDelFrame <= 0.0f) {
            p->m_uFlag |= 0x01;
            return;
        }
    }
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    if (S(W_PATTERN_ON) == 1) {
        p->m_fAnime -= dt;
        if (p->m_fAnime <= 0.0f) {
            p->m_fAnime = F(W_CELL_TIME);
            const int next = p->m_nPattern + 1;
            // Past the end cell a looping animation returns to the start, otherwise the last cell
            // is held. Start 2 and end 5 run 2, 3, 4, 5, then 2 again or 5 for good.
            if (next > S(W_CELL_END) || next >= m_nMaxPattern) {
                if (S(W_CELL_LOOP)) p->m_nPattern = S(W_CELL_START);
            } else {
                p->m_nPattern = next;
            }
        }
        // Cells are numbered along the rows: with 4 columns, cell 5 is column 1 of row 1, so u0 is
        // 0.25.
        u0 = float(p->m_nPattern % m_nCol) * m_fUnitU, v0 = float(p->m_nPattern / m_nCol) * m_fUnitV;
        u1 = u0 + m_fUnitU, v1 = v0 + m_fUnitV;
    }
    QmVector sc{};
    sc.x = sc.y = 1.0f;
    if (S(W_SCALE_ON) != 0) {
        p->m_fSclFrame += dt;
        if (p->m_fSclFrame > m_fMaxFrame) p->m_fSclFrame = S(W_SCALE_LOOP) == 1 ? 0.0f : m_fMaxFrame;
        if (m_cSpline) {
            m_cSpline->GetPosition(sc, p->m_fSclFrame);
        } else {
            const _fndMomParam* k0 = FnmKeyList(_pDataInst, &_pParam[W_SCALE_KEYS]).Key(0, 3);
            sc.x = (k0 ? k0[1].fnd_f32 : 1.0f) + p->m_fSclFrame * m_fScaleRateX;
            sc.y = (k0 ? k0[2].fnd_f32 : 1.0f) + p->m_fSclFrame * m_fScaleRateY;
        }
    }
    // Drag grows with age: at -0.1 the velocity is halved at age 5 and gone at age 10. Beyond that
    // it would turn backwards, to -0.5 of its value at age 15, unless the floor switch holds k at
    // -1.
    float k = F(W_DRAG) * p->m_fFrame;
    if (S(W_DRAG_FLOOR) == 1 && k < -1.0f) k = -1.0f;
    // Acceleration enters as acceleration times age and m_vVel is left unchanged, so drag scales
    // the velocity share alone. Adding acceleration into m_vVel here as well would count it twice.
    p->m_vPos.x += (p->m_vVel.x * (1.0f + k) + p->m_vAcc.x * p->m_fFrame) * dt;
    p->m_vPos.y += (p->m_vVel.y * (1.0f + k) + p->m_vAcc.y * p->m_fFrame) * dt;
    p->m_vPos.z += (p->m_vVel.z * (1.0f + k) + p->m_vAcc.z * p->m_fFrame) * dt;
    // On its first step a particle skips the follow and only gets flag 0x02. An emitted particle
    // was placed at the node's current position, so this frame's movement is already in it.
    if (p->m_fFollowRate > 0.0001f && (p->m_uFlag & 0x02)) _AddNodeMove(p);
    else p->m_uFlag |= 0x02;
    if (S(W_ROT_MODE) > 0) p->m_Angle = _Vector2Angle(&p->m_vVel);
    QmColor col = _GetParticleColor(p, dt).GetColor();
    // Fades the lowest byte, the alpha, over the last W_FADE of life: alpha 200 with 4 left of a
    // fade of 10 becomes 80. Particles without a life limit do not fade.
    if (F(W_FADE) > p->m_fDelFrame && F(W_LIFE) >= 0.0f && F(W_FADE) > 0.0f) {
        const QmUint32 a = QmUint32(QmkF32S32(float(col & 0xFF) * (p->m_fDelFrame / F(W_FADE)))) & 0xFF;
        col = (col & 0xFFFFFF00u) | a;
    }
    if (m_nEntry >= m_nPool) return;
    // The pull goes into the entry only. Added to m_vPos it would build up frame after frame.
    const QmVector& pull = m_pNodeCam[p->m_nNodeId];
    m_pEntryData[m_nEntry++].Set(p->m_vPos.x + pull.x, p->m_vPos.y + pull.y, p->m_vPos.z + pull.z,
                                 p->m_fWidth * sc.x * m_vMatScale.x, p->m_fHeight * sc.y * m_vMatScale.y, u0, v0, u1,
                                 v1, col, p->m_Angle, m_nSurface);
}

// ---- [colour and roll] ----------------------------------------------------------------------------

QmColorReal _fnmParticleBillboardND::_GetParticleColor(_stParticleND* p, float dt)
{
    QmkSpangleBase* s = _pLeafStatus ? _pLeafStatus->pSpangle : nullptr;
    return FnmParticleColor(FnmKeyList(_pDataInst, &_pParam[W_COLOR_KEYS]), S(W_COLOR_MODE), S(W_COLOR_LOOP) != 0,
                            m_fMaxColorFrame, s, &p->m_fColFrame, dt);
}

QmAngle _fnmParticleBillboardND::_Vector2Angle(const QmVector* v)
{
    return FnmVelocityRoll(v, &m_vCameraX, &m_vCameraY, S(W_ROT_MODE) == 1);
}
