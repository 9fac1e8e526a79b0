// Kinematic tracks: a value of a live particle following one kinematic block
// of its attribute as a fixed value, a velocity with acceleration, or a curve
// of keys (absolute values or a speed along a direction). Spreads are drawn
// once at set-up from the C library's generator.
// Sections: [random] [set-up] [curves] [update]
#include "npParticle.h"

#include <cstdlib>

namespace {

constexpr npFLOAT kDt = 0.005f;   // time units to the velocity time base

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
            if (n == 2 && (d.x != 0 || d.y != 0)) {
                npFVEC2 v = {d.x, d.y};
                npNormalizeFVEC2(&v, &v);
                d.x = v.x;
                d.y = v.y;
            } else if (n == 3) {
                npFVEC3 v = {d.x, d.y, d.z};
                npNormalizeFVEC3(&v, &v);
                d.x = v.x;
                d.y = v.y;
                d.z = v.z;
            } else if (n == 4 && (d.x != 0 || d.y != 0 || d.z != 0 || d.w != 0)) {
                npNormalizeFVEC4(&d, &d);
            }
        }
        t->Style.FCurve.m_nCurrKey = 0;
        break;
    }
    default:
        Spread(t->m_vecFValue, s.Fixed.m_vecInitial, s.Fixed.m_vecRange, n);
        break;
    }
    return NP_OK;
}

// ---- [curves] ----------------------------------------------------------------------
using RepeatFunc = npS32 (*)(npPARTICLETRANSFORM*, npS32, npS32);
constexpr RepeatFunc kRepeat[4] = {&npParticleNoRepeatFrame, &npParticleConstRepeatFrame,
                                   &npParticleNormalRepeatFrame, &npParticleMirrorRepeatFrame};

void Interpolate(npFLOAT* out, const npFVECTOR& p, npS32 t0, const npFVECTOR& q, npS32 t1, npS32 frame, int n,
                 bool linear)
{
    for (int c = 0; c < n; ++c) {
        const npFLOAT pc = Comp(p)[c], qc = Comp(q)[c];
        if (!linear) out[c] = frame < t1 ? pc : qc;
        else if (t1 == t0) out[c] = qc;   // a segment of no length takes the later key
        else out[c] = pc + (qc - pc) * npFLOAT(int64_t(frame) - t0) / npFLOAT(int64_t(t1) - t0);
    }
}

void UpdateCurve(npPARTICLETRANSFORM* t, unsigned step, int n, bool alwaysAbsolute)
{
    const npPARTICLEFCURVE& c = t->m_pKinematics->Style.FCurve;
    const npPARTICLEFKEY* keys = c.m_pKeyFrames;
    const npS32 count = npS32(c.m_nKeys);
    if (!keys || count < 1) return;
    const npS32 len = npParticleClampS32(int64_t(t->m_nFrameLength) - step);
    const bool ratio = (c.m_nConfig & 0xFF) != 0;
    auto T = [&](npS32 k) {
        return ratio ? npParticleTrunc(double(npFLOAT(len) * keys[k].Unit.m_fRatio)) : keys[k].Unit.m_nFrame;
    };
    const npU32 repeat = (c.m_nConfig >> 24) & 0xFF;
    const npS32 frame = kRepeat[repeat < 4 ? repeat : 0](t, 0, T(count - 1));
    const bool linear = ((c.m_nConfig >> 16) & 0xFF) == 1;
    npS32& i = t->Style.FCurve.m_nCurrKey;
    if (i < 0 || i >= count) i = 0;
    npFLOAT result[4] = {};
    if (i + 1 < count && npU32(frame) < npU32(T(i + 1))) {
        Interpolate(result, keys[i].Style.m_vecFValue, T(i), keys[i + 1].Style.m_vecFValue, T(i + 1), frame, n,
                    linear);
    } else if (i + 1 < count - 1) {
        ++i;
        Interpolate(result, keys[i].Style.m_vecFValue, T(i), keys[i + 1].Style.m_vecFValue, T(i + 1), frame, n,
                    linear);
    } else {
        for (int k = 0; k < n; ++k) result[k] = Comp(keys[count - 1].Style.m_vecFValue)[k];
    }
    npFLOAT* value = Comp(t->m_vecFValue);
    if (alwaysAbsolute || ((c.m_nConfig >> 8) & 0xFF) != 0) {
        for (int k = 0; k < n; ++k) value[k] = result[k];
    } else {
        const npFLOAT move = result[0] * npFLOAT(step) * kDt;
        const npFLOAT* dir = Comp(t->Style.FCurve.m_vecDir);
        for (int k = 0; k < n; ++k) value[k] += move * dir[k];
    }
}

// ---- [update] ----------------------------------------------------------------------------
void Update(npPARTICLETRANSFORM* t, unsigned step, int n, bool alwaysAbsolute)
{
    if (npParticleAdvanceFixed(t, step)) return;
    const unsigned s = t->m_nLocalFrame == 0 ? 0 : step;
    if (t->Style.Object.m_nType == NP_STYLE_VELOCITY) {
        const npFLOAT dt = npFLOAT(s) * kDt;
        npFLOAT* vel = Comp(t->Style.Velocity.m_vecVel);
        const npFLOAT* acc = Comp(t->Style.Velocity.m_vecAcc);
        npFLOAT* value = Comp(t->m_vecFValue);
        for (int c = 0; c < n; ++c) {
            vel[c] += dt * acc[c];
            value[c] += dt * vel[c];
        }
    } else if (t->Style.Object.m_nType == NP_STYLE_FCURVE) {
        UpdateCurve(t, s, n, alwaysAbsolute);
    }
    t->m_nLocalFrame = npParticleClampS32(int64_t(t->m_nLocalFrame) + step);
}

}  // namespace

npFLOAT npParticleRandom() { return npFLOAT(rand()) * (1.0f / 2147483648.0f); }

npU32 npParticleSetupTransformFLOAT(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 1); }
npU32 npParticleSetupTransformFVEC2(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 2); }
npU32 npParticleSetupTransformFVEC3(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 3); }
npU32 npParticleSetupTransformFVEC4(npPARTICLETRANSFORM* t, const npPARTICLEKINEMATICS* k) { return Setup(t, k, 4); }

void npParticleUpdateTransformFLOAT(npPARTICLETRANSFORM* t, unsigned step) { Update(t, step, 1, true); }
void npParticleUpdateTransformFVEC2(npPARTICLETRANSFORM* t, unsigned step) { Update(t, step, 2, false); }
void npParticleUpdateTransformFVEC3(npPARTICLETRANSFORM* t, unsigned step) { Update(t, step, 3, false); }
// Colours advance as three components: w keeps the value drawn at set-up.
void npParticleUpdateTransformFVEC4(npPARTICLETRANSFORM* t, unsigned step) { Update(t, step, 3, false); }

npS32 npParticleNoRepeatFrame(npPARTICLETRANSFORM* t, npS32, npS32) { return t->m_nLocalFrame; }

npS32 npParticleConstRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    const npS32 f = t->m_nLocalFrame;
    return f < start ? start : f > end ? (end > start ? end : start) : f;
}

npS32 npParticleNormalRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    if (end <= start) return start;
    if (t->m_nLocalFrame >= end) {
        t->m_nLocalFrame %= end;
        t->Style.FCurve.m_nCurrKey = 0;
    }
    return t->m_nLocalFrame;
}

// Back and forth over [start, end]; the segment search restarts each turn.
npS32 npParticleMirrorRepeatFrame(npPARTICLETRANSFORM* t, npS32 start, npS32 end)
{
    if (end <= start) return start;
    const int64_t span = int64_t(end) - start;
    const int64_t f = (int64_t(t->m_nLocalFrame) - start) % (2 * span);
    if (f == 0) t->Style.FCurve.m_nCurrKey = 0;
    return npParticleClampS32(f <= span ? start + f : end - (f - span));
}
