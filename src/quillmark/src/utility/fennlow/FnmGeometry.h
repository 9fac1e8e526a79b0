// What the geometry modules share: reading parameter words and their key
// lists through the data instance (bounded by the record and the image), the
// bound on the vertices one module queues a frame, the particle modules'
// pools, cells, colours and rolls, and the registration of every geometry
// module with a module registry.
#pragma once
#include "FnkMomBase.h"
#include "PxMath.h"

#include <algorithm>
#include <cmath>

class FnkMomServer;
class QmkSpangleBase;
class QmkInterpolationKBSpline;
class QmkSpanglePrimitive;
struct _qmkPrimEntryParticle;
struct _qmkPrimitiveParticle;
struct _qmkPrimEntryLightParticle;
struct _qmkPrimitiveLightParticle;

// Vertices one module may queue in one frame. A count derived from data that
// would pass it is cut to what fits, and the module says so once.
constexpr QmUint32 FNM_VERTEX_POOL_MAX = 65536;

// The number of items of `perItem` vertices each that fit the pool: `wanted`
// when they all fit, else as many as fit, with one "[Fnk][Wrn]" line the first
// time `*warned` is clear (it is then set).
QmUint32 FnmFitVertexPool(QmUint32 wanted, QmUint32 perItem, const char* who, bool* warned);

// A key list: a set word whose words each point to a key's set of values.
class FnmKeyList {
public:
    FnmKeyList() = default;
    FnmKeyList(FnkDataInst* inst, const _fndMomParam* word);
    bool     Valid() const { return _pSet != nullptr; }
    QmUint32 Num() const { return _pSet ? _pSet->ParamNum : 0; }
    // Key i's values, or null when the key is missing or holds fewer than `need` words.
    const _fndMomParam* Key(QmUint32 i, QmUint32 need) const;
    // True when every key holds at least `need` words.
    bool AllKeysHave(QmUint32 need) const;

private:
    FnkDataInst*     _pInst = nullptr;
    _fndMomParamSet* _pSet = nullptr;
};

// Warm-up rounds a particle module runs at start: its warm-up time over its
// interval, at most 4096 and at most about four million particle steps over
// the whole pool, so that no data can stall the start.
inline int FnmWarmUpRounds(float warmUp, float interval, QmSint32 pool)
{
    if (!(interval > 0.0001f) || !(warmUp > 0.0001f)) return 0;
    const double wanted = std::ceil(double(warmUp) / double(interval));
    const double budget = double((1 << 22) / (pool > 0 ? pool : 1));
    const double rounds = std::min({wanted, 4096.0, budget > 1.0 ? budget : 1.0});
    return int(rounds);
}

// A particle's colour or scale time kept to its length: wrapped into it in
// constant time when `loop` (a length of no time does not loop), else held
// at it once reached.
inline void FnmKeepTime(float* t, float length, bool loop)
{
    if (!(loop && PxTimeWrap(*t, length)) && *t >= length) *t = length;
}

// A particle's scale time in the warm-up, once it reaches the curve length:
// held there, or for a looping curve the length taken off once (a step longer
// than the curve leaves it past the length: the frame's step resets it to 0).
// A length of no time does not loop.
inline void FnmWarmUpScaleTime(float* t, float length, bool loop)
{
    if (!(*t >= length)) return;
    *t = loop && length > 0.0f ? *t - length : length;
}

// The particle modules' pools: each particle (a T with m_pPre and m_pNext)
// is on the used list or the idle list. FnmTakeIdle takes the first idle one
// (null when none is left); FnmReleaseDead moves every used particle for
// which dead(p) holds back to the idle list.
template <class T>
T* FnmTakeIdle(T*& idle)
{
    T* p = idle;
    if (p) idle = p->m_pNext;
    return p;
}

template <class T, class Dead>
void FnmReleaseDead(T*& use, T*& idle, Dead dead)
{
    for (T* p = use; p;) {
        T* next = p->m_pNext;
        if (dead(p)) {
            if (p->m_pPre) p->m_pPre->m_pNext = p->m_pNext;
            else use = p->m_pNext;
            if (p->m_pNext) p->m_pNext->m_pPre = p->m_pPre;
            p->m_pPre = nullptr;
            p->m_pNext = idle;
            idle = p;
        }
        p = next;
    }
}

// A random unit direction for a particle (x, y, then z drawn in [-1, 1), w 0).
void FnmRandomDirection(QmVector* d);

// A particle module's scale keys: two keys (frame, x, y) give a straight
// rate a frame (*rateX, *rateY), more keys (frame, x, y, tension,
// continuity, bias, ease in, ease out) a new spline in *spline; *maxFrame
// gets the keys' total frames. False when the keys fit neither form.
bool FnmScaleKeys(const FnmKeyList& keys, float* maxFrame, float* rateX, float* rateY,
                  QmkInterpolationKBSpline** spline);

// Queues `count` particle entries on `prim` as world-space particles with
// blend mode `blend`; *data holds the entry until it is drawn.
void FnmQueueParticles(QmkSpanglePrimitive* prim, _qmkPrimEntryParticle* data, _qmkPrimitiveParticle* entries,
                       QmSint32 count, QmSint32 blend);
// The same for light particles (each with its slant).
void FnmQueueLightParticles(QmkSpanglePrimitive* prim, _qmkPrimEntryLightParticle* data,
                            _qmkPrimitiveLightParticle* entries, QmSint32 count, QmSint32 blend);

// The particle modules' cell animation over a grid of `cells` cells, run in
// `order` 0 (forwards), 1 (forwards, wrapping), 2 (backwards, wrapping) or 3
// (backwards) from `start` to `end`, again from `start` when `loop` is set.
// FnmNextCell: the cell after n; FnmRandomCell: a cell of the run at random.
int FnmNextCell(int n, int order, int start, int end, int cells, bool loop);
int FnmRandomCell(int order, int start, int end, int cells);

// A particle's colour from the colour keys (frame, r, g, b, a), its own
// colour frame *frame advanced by dt and kept to maxFrame (wrapped when
// `loop`), with colour mode 1 (the material colour of `s`), 2 (keys plus it)
// or 3 (keys times it); channels clipped under zero unless mode is 0.
QmColorReal FnmParticleColor(const FnmKeyList& keys, QmSint32 mode, bool loop, float maxFrame,
                             QmkSpangleBase* s, float* frame, float dt);

// The screen roll of a particle flying along *v, seen along the camera axes
// camX and camY: the arc cosine when `arcCos`, else the stepped estimate.
QmAngle FnmVelocityRoll(const QmVector* v, const QmVector* camX, const QmVector* camY, bool arcCos);

// Registers every geometry module; false when one was refused (an id held already).
bool FnmAttachGeometryMomentum(FnkMomServer* server);
