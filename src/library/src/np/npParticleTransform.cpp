// Kinematic tracks: a value of a live particle following one kinematic block
// of its attribute as a fixed value, a velocity with acceleration, or a curve
// of keys (absolute values or a speed along a direction). Spreads are drawn
// once at set-up from the C library's generator.
// Sections: [random] [set-up] [set-up and update by family] [curves]
#include "npParticle.h"
#include "npParticle_local.h"

#include <cmath>
#include <cstdlib>

namespace {

npFLOAT* Comp(npFVECTOR& v) { return &v.x; }
const npFLOAT* Comp(const npFVECTOR& v) { return &v.x; }

// ---- [random] ------------------------------------------------------------------
// initial + (u - 0.5) range for each component with a range; none drawn otherwise.
void Spread(npFVECTOR& out, const npFVECTOR& initial, const npFVECTOR& range, int n)
{
    out = initial;
    for (int c = 0; c < n; ++c) {
        const npFLOAT r = Comp(range)[c];
        if (r != 0.0f) Comp(out)[c] = Comp(initial)[c] + (npParticleRandom() - 0.5f) * r;
    }
}

// ---- [set-up] --------------------------------------------------------------------
// Divides the first n components by the largest of their magnitudes, so that
// their squares neither vanish nor overflow in the normalisation; false for
// the zero vector (and one that cannot be scaled), which stays as it is.
bool ScaleForUnit(npFVECTOR& v, int n)
{
    npFLOAT big = 0;
    for (int c = 0; c < n; ++c) big = std::fmax(big, std::fabs(Comp(v)[c]));
    if (!(big > 0) || !std::isfinite(big)) return false;
    for (int c = 0; c < n; ++c) Comp(v)[c] /= big;
    return true;
}

// The per-style set-ups: the value and the style's own state, drawn in order.
void SetupFixed(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k, int n)
{
    Spread(t->m_vecFValue, k->Style.Fixed.m_vecInitial, k->Style.Fixed.m_vecRange, n);
}

void SetupVelocity(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k, int n)
{
    const auto& v = k->Style.Velocity;
    Spread(t->m_vecFValue, v.m_vecInitial, v.m_vecRange, n);
    Spread(t->Style.Velocity.m_vecVel, v.m_vecVelocity, v.m_vecVelrange, n);
    Spread(t->Style.Velocity.m_vecAcc, v.m_vecAccel, v.m_vecAccrange, n);
}

void SetupFCurve(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k, int n)
{
    const auto& c = k->Style.FCurve;
    Spread(t->m_vecFValue, c.m_vecInitial, c.m_vecRange, n);
    if (((c.m_nConfig >> 8) & 0xFF) == 0) {
        npFVECTOR& d = t->Style.FCurve.m_vecDir;
        Spread(d, c.m_vecDirection, c.m_vecDirRange, n);
        if (n == 2 && ScaleForUnit(d, 2)) {
            npFVEC2 v = {d.x, d.y};
            npNormalizeFVEC2(&v, &v);
            d.x = v.x;
            d.y = v.y;
        } else if (n == 3 && ScaleForUnit(d, 3)) {
            npFVEC3 v = {d.x, d.y, d.z};
            npNormalizeFVEC3(&v, &v);
            d.x = v.x;
            d.y = v.y;
            d.z = v.z;
        } else if (n == 4 && ScaleForUnit(d, 4)) {
            npNormalizeFVEC4(&d, &d);
        }
    }
    t->Style.FCurve.m_nCurrKey = 0;
    t->Style.FCurve.m_nKeyLength = -1;
}

// What every set-up does first: state bit cleared, kinematics and style taken, time 0.
void Begin(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k)
{
    t->Style.Object.m_nState &= ~npSTATE(0x8000);
    t->m_pKinematics = k;
    t->Style.Object.m_nType = k->Object.m_nType;
    t->m_nLocalFrame = 0;
}

}  // namespace

// rand() x 2^-31, in [0, 1): the generator's largest draws would round up to 1 in float.
npFLOAT npParticleRandom()
{
    const npFLOAT u = npFLOAT(rand()) * (1.0f / 2147483648.0f);
    return u < 1.0f ? u : 0x1.fffffep-1f;
}

// ---- [set-up and update by family] ---------------------------------------------
// The runtime steps its tracks inline (npParticle_local.h) through the same
// style steps; these are the tracks' functions. A colour (n 4) advances as three.
#define NP_TRACK_FAMILY(family, n)                                                                       \
    npU32 npParticleSetupFixedTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k)    \
    {                                                                                                    \
        SetupFixed(t, k, n);                                                                             \
        return NP_OK;                                                                                    \
    }                                                                                                    \
    npU32 npParticleSetupVelocityTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) \
    {                                                                                                    \
        SetupVelocity(t, k, n);                                                                          \
        return NP_OK;                                                                                    \
    }                                                                                                    \
    npU32 npParticleSetupFCurveTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k)   \
    {                                                                                                    \
        SetupFCurve(t, k, n);                                                                            \
        return NP_OK;                                                                                    \
    }                                                                                                    \
    void npParticleUpdateFixedTransform##family(npPARTICLETRANSFORM*, unsigned) {}                       \
    void npParticleUpdateVelocityTransform##family(npPARTICLETRANSFORM* t, unsigned step)                \
    {                                                                                                    \
        npparticle::StepVelocity<(n < 4 ? n : 3)>(t, step);                                              \
    }                                                                                                    \
    void npParticleUpdateFCurveTransform##family(npPARTICLETRANSFORM* t, unsigned step)                  \
    {                                                                                                    \
        npparticle::StepCurve<(n < 4 ? n : 3)>(t, step, n == 1);                                         \
    }                                                                                                    \
    npU32 npParticleSetupTransform##family(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k)         \
    {                                                                                                    \
        Begin(t, k);                                                                                     \
        switch (k->Object.m_nType) {                                                                     \
        case NP_STYLE_VELOCITY: return npParticleSetupVelocityTransform##family(t, k);                   \
        case NP_STYLE_FCURVE: return npParticleSetupFCurveTransform##family(t, k);                       \
        default: return npParticleSetupFixedTransform##family(t, k);                                     \
        }                                                                                                \
    }                                                                                                    \
    void npParticleUpdateTransform##family(npPARTICLETRANSFORM* t, unsigned step)                        \
    {                                                                                                    \
        const unsigned s = t->m_nLocalFrame == 0 ? 0u : step;                                           \
        if (t->Style.Object.m_nType == NP_STYLE_VELOCITY) npParticleUpdateVelocityTransform##family(t, s); \
        else if (t->Style.Object.m_nType == NP_STYLE_FCURVE) npParticleUpdateFCurveTransform##family(t, s); \
        t->m_nLocalFrame = npParticleClampS32(int64_t(t->m_nLocalFrame) + step);                         \
    }
NP_TRACK_FAMILY(FLOAT, 1)
NP_TRACK_FAMILY(FVEC2, 2)
NP_TRACK_FAMILY(FVEC3, 3)
NP_TRACK_FAMILY(FVEC4, 4)
#undef NP_TRACK_FAMILY

// ---- [curves] ----------------------------------------------------------------------
npS32 npParticleNoRepeatFrame(npPARTICLETRANSFORM* t, npS32, npS32) { return t->m_nLocalFrame; }

npS32 npParticleConstRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    return npparticle::HoldFrame(t->m_nLocalFrame, start, end);
}

npS32 npParticleNormalRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    if (end <= start) return start;
    if (t->m_nLocalFrame >= end) {
        t->m_nLocalFrame %= end;
        t->Style.FCurve.m_nCurrKey = 0;
        t->Style.FCurve.m_nKeyLength = -1;
    }
    return t->m_nLocalFrame;
}

// Back and forth over [start, end]; the segment search restarts each turn.
npS32 npParticleMirrorRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    if (end <= start) return start;
    const int64_t span = int64_t(end) - start;
    const int64_t f = (int64_t(t->m_nLocalFrame) - start) % (2 * span);
    if (f == 0) {
        t->Style.FCurve.m_nCurrKey = 0;
        t->Style.FCurve.m_nKeyLength = -1;
    }
    return npParticleClampS32(f <= span ? start + f : end - (f - span));
}
