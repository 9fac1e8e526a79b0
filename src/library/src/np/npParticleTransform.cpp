// Kinematic tracks: a value of a live particle following one kinematic block
// of its attribute as a fixed value, a velocity with acceleration, or a curve
// of keys (absolute values or a speed along a direction). Spreads are drawn
// once at set-up from the C library's generator.
// Sections: [random] [set-up] [update] [curves]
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

npU32 Setup(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k, int n)
{
    t->Style.Object.m_nState &= ~npSTATE(0x8000);
    t->m_pKinematics = k;
    t->Style.Object.m_nType = k->Object.m_nType;
    t->m_nLocalFrame = 0;
    const auto& s = k->Style;
    switch (k->Object.m_nType) {
    case NP_STYLE_VELOCITY:
        Spread(t->m_vecFValue, s.Velocity.m_vecInitial, s.Velocity.m_vecRange, n);
        Spread(t->Style.Velocity.m_vecVel, s.Velocity.m_vecVelocity, s.Velocity.m_vecVelrange, n);
        Spread(t->Style.Velocity.m_vecAcc, s.Velocity.m_vecAccel, s.Velocity.m_vecAccrange, n);
        break;
    case NP_STYLE_FCURVE: {
        Spread(t->m_vecFValue, s.FCurve.m_vecInitial, s.FCurve.m_vecRange, n);
        if (((s.FCurve.m_nConfig >> 8) & 0xFF) == 0) {
            npFVECTOR& d = t->Style.FCurve.m_vecDir;
            Spread(d, s.FCurve.m_vecDirection, s.FCurve.m_vecDirRange, n);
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
        break;
    }
    default:
        Spread(t->m_vecFValue, s.Fixed.m_vecInitial, s.Fixed.m_vecRange, n);
        break;
    }
    return NP_OK;
}

}  // namespace

// rand() x 2^-31, in [0, 1): the generator's largest draws would round up to 1 in float.
npFLOAT npParticleRandom()
{
    const npFLOAT u = npFLOAT(rand()) * (1.0f / 2147483648.0f);
    return u < 1.0f ? u : 0x1.fffffep-1f;
}

npU32 npParticleSetupTransformFLOAT(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 1); }
npU32 npParticleSetupTransformFVEC2(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 2); }
npU32 npParticleSetupTransformFVEC3(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 3); }
npU32 npParticleSetupTransformFVEC4(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 4); }

// ---- [update] ----------------------------------------------------------------------------
// The steps themselves are inline (npParticle_local.h) for the particle updates.
void npParticleUpdateTransformFLOAT(npPARTICLETRANSFORM* t, unsigned step)
{
    npparticle::StepTrack<1, npparticle::Count::Own, true>(t, step, 0);
}
void npParticleUpdateTransformFVEC2(npPARTICLETRANSFORM* t, unsigned step)
{
    npparticle::StepTrack<2, npparticle::Count::Own, true>(t, step, 0);
}
void npParticleUpdateTransformFVEC3(npPARTICLETRANSFORM* t, unsigned step)
{
    npparticle::StepTrack<3, npparticle::Count::Own, true>(t, step, 0);
}
// Colours advance as three components: w keeps the value drawn at set-up.
void npParticleUpdateTransformFVEC4(npPARTICLETRANSFORM* t, unsigned step)
{
    npparticle::StepTrack<4, npparticle::Count::Own, true>(t, step, 0);
}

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
