// What the runtime's own files share for the per-particle step: tracks
// advanced inline by their style, the object update with its inheritance
// matrix, and the emitter's runs of quads.
#pragma once
#include "PxNumber.h"
#include "npParticle.h"

#include <cmath>

namespace npparticle {

constexpr npFLOAT kDt = 0.005f;   // time units to the velocity time base

// The velocity style over n components for the time step (0 on the track's
// first update); its local time is the caller's to count.
template <int n>
inline void StepVelocity(npPARTICLETRANSFORM* t, unsigned step)
{
    const npFLOAT dt = npFLOAT(step) * kDt;
    npFVECTOR& vel = t->Style.Velocity.m_vecVel;
    const npFVECTOR& acc = t->Style.Velocity.m_vecAcc;
    npFVECTOR& value = t->m_vecFValue;
    const npFLOAT vx = vel.x + dt * acc.x;
    vel.x = vx;
    value.x += dt * vx;
    if constexpr (n > 1) {
        const npFLOAT vy = vel.y + dt * acc.y;
        vel.y = vy;
        value.y += dt * vy;
    }
    if constexpr (n > 2) {
        const npFLOAT vz = vel.z + dt * acc.z;
        vel.z = vz;
        value.z += dt * vz;
    }
}

inline npS32 TruncFloat(npFLOAT v) { return npParticleTrunc(v); }

// The hold repeat: the frame clamped to [start, end].
inline npS32 HoldFrame(npS32 f, npS32 start, npS32 end)
{
    return f < start ? start : f > end ? (end > start ? end : start) : f;
}

// A curve track of n components for the time step s (0 on its first
// update); its local time is the caller's to count. `absolute`: the result is
// the value whatever the curve's config (transparency curves).
template <int n>
[[gnu::always_inline]] inline void StepCurve(npPARTICLETRANSFORM* t, unsigned s, bool absolute)
{
    const npPARTICLEFCURVE& c = t->m_pKinematics->Style.FCurve;
    const npPARTICLEFKEY* keys = c.m_pKeyFrames;
    const npS32 count = npS32(c.m_nKeys);
    if (!keys || count < 1) return;
    const npU32 config = c.m_nConfig;
    const npS32 len = npParticleClampS32(int64_t(t->m_nFrameLength) - s);
    const bool ratio = (config & 0xFF) != 0;
    auto T = [&](npS32 k) {
        return ratio ? TruncFloat(npFLOAT(len) * keys[k].Unit.m_fRatio) : keys[k].Unit.m_nFrame;
    };
    // The repeat functions, with the last key's time as the end (none needs it).
    npS32 frame = t->m_nLocalFrame;
    switch ((config >> 24) & 0xFF) {
    case 1: frame = HoldFrame(frame, 0, T(count - 1)); break;   // npParticleConstRepeatFrame
    case 2: frame = npParticleNormalRepeatFrame(t, 0, T(count - 1)); break;
    case 3: frame = npParticleMirrorRepeatFrame(t, 0, T(count - 1)); break;
    default: break;   // npParticleNoRepeatFrame
    }
    // The segment from key i while the frame is below its end, else the next
    // one (a key at most an update), else the last key's value. Times in
    // fractions of the life are kept for the segment and the length.
    auto& fc = t->Style.FCurve;
    npS32& i = fc.m_nCurrKey;
    if (i < 0 || i >= count) {
        i = 0;
        fc.m_nKeyLength = -1;
    }
    bool segment = false;
    npS32 t0 = 0, t1 = 0;
    if (i + 1 < count) {
        bool kept = ratio && len >= 0 && fc.m_nKeyLength == len;
        t0 = kept ? fc.m_nKeyTime[0] : T(i);
        t1 = kept ? fc.m_nKeyTime[1] : T(i + 1);
        if (npU32(frame) < npU32(t1)) {
            segment = true;
        } else if (i + 1 < count - 1) {
            ++i;
            segment = true;
            t0 = t1;
            t1 = T(i + 1);
            kept = false;
        }
        if (!kept && ratio && len >= 0) {
            fc.m_nKeyLength = len;
            fc.m_nKeyTime[0] = t0;
            fc.m_nKeyTime[1] = t1;
        }
    }
    npFVECTOR out = keys[count - 1].Style.m_vecFValue;   // past the last key: its value
    if (segment) {
        const npFVECTOR* p = &keys[i].Style.m_vecFValue;
        const npFVECTOR* q = &keys[i + 1].Style.m_vecFValue;
        if (((config >> 16) & 0xFF) == 1) InterpolateKey<n, true>(&out, p, t0, q, t1, frame);
        else InterpolateKey<n, false>(&out, p, t0, q, t1, frame);
    }
    const npFLOAT* result = &out.x;
    npFLOAT* value = &t->m_vecFValue.x;
    if (absolute || ((config >> 8) & 0xFF) != 0) {
        for (int k = 0; k < n; ++k) value[k] = result[k];
    } else {
        const npFLOAT move = result[0] * npFLOAT(s) * kDt;
        const npFLOAT* dir = &t->Style.FCurve.m_vecDir.x;
        for (int k = 0; k < n; ++k) value[k] += move * dir[k];
    }
}

// How a fixed track counts its time.
enum class Count {
    Own,          // counted on its own (a track or an object updated alone)
    Age,          // the owner's age, passed in (both start at 0 and take the same steps)
};

// A track of n components stepped by its style (n 4: a colour, which advances
// as three; n 1: transparency). A fixed track only counts time. A curve is
// stepped here with `inlineCurve`, else through the track functions.
template <int n, Count count, bool inlineCurve = false>
[[gnu::always_inline]] inline void StepTrack(npPARTICLETRANSFORM* t, unsigned step, npS32 age)
{
    constexpr int m = n < 4 ? n : 3;
    const npSTATE style = t->Style.Object.m_nType;
    if (style == NP_STYLE_FIXED) {
        if constexpr (count == Count::Age) t->m_nLocalFrame = age;
        else t->m_nLocalFrame = npParticleClampS32(int64_t(t->m_nLocalFrame) + step);
    } else if (style == NP_STYLE_VELOCITY) {
        StepVelocity<m>(t, t->m_nLocalFrame == 0 ? 0u : step);
        t->m_nLocalFrame = npParticleClampS32(int64_t(t->m_nLocalFrame) + step);
    } else if constexpr (inlineCurve) {
        if (style == NP_STYLE_FCURVE) StepCurve<m>(t, t->m_nLocalFrame == 0 ? 0u : step, n == 1);
        t->m_nLocalFrame = npParticleClampS32(int64_t(t->m_nLocalFrame) + step);
    } else if constexpr (n == 1) {
        npParticleUpdateTransformFLOAT(t, step);
    } else if constexpr (n == 2) {
        npParticleUpdateTransformFVEC2(t, step);
    } else if constexpr (n == 3) {
        npParticleUpdateTransformFVEC3(t, step);
    } else {
        npParticleUpdateTransformFVEC4(t, step);
    }
}

// 65536 units a turn from degrees, truncated (npParticleDegreeToAngle).
inline PxAngle DegreeToAngle(npFLOAT degrees)
{
    return PxTruncOr<PxAngle>(degrees * 0.017453292f * 10430.378f, 0);
}

inline npFLOAT AxisLength(const PxMatrix& m, int c)
{
    return std::sqrt(m.m[4 * c] * m.m[4 * c] + m.m[4 * c + 1] * m.m[4 * c + 1] + m.m[4 * c + 2] * m.m[4 * c + 2]);
}

// The node's world matrix from its birth matrix and its parent's current one,
// by the inheritance behaviours of its flags f.
inline void InheritMatrix(npPARTICLEOBJECT* o, const PxMatrix& parent, npSTATE f)
{
    const bool R = f & NP_ATTR_INHERIT_ROT, S = f & NP_ATTR_INHERIT_SCALE, F = f & NP_ATTR_AT_EMISSION;
    const PxMatrix& src = F ? o->m_matOrigin : parent;
    const PxMatrix& pos = (f & NP_ATTR_FOLLOW) ? parent : o->m_matOrigin;
    PxMatrix& w = o->m_matGlobal;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) w.m[4 * c + r] = r == c ? 1.0f : 0.0f;
        if (!R && !S) continue;
        const npFLOAT len = AxisLength(src, c);
        if (R && S) {
            for (int r = 0; r < 3; ++r) w.m[4 * c + r] = src.m[4 * c + r];
        } else if (R) {
            // An axis of no length stays a unit axis.
            if (len != 0.0f)
                for (int r = 0; r < 3; ++r) w.m[4 * c + r] = src.m[4 * c + r] / len;
        } else {
            w.m[4 * c + c] = len;
        }
    }
    w.m[12] = pos.m[12];
    w.m[13] = pos.m[13];
    w.m[14] = pos.m[14];
    w.m[15] = 1.0f;
}

// Scale clamped to 0 or more and the uniform behaviour (`scale`; a caller
// knows when they would change nothing), and the attribute's acceleration:
// the end of the object update.
template <bool scale = true>
inline void FinishObject(npPARTICLEOBJECT* o, unsigned step, npSTATE f)
{
    if constexpr (scale) {
        npFVECTOR& s = o->m_vecScale.m_vecFValue;
        if (s.x < 0) s.x = 0;
        if (s.y < 0) s.y = 0;
        if (s.z < 0) s.z = 0;
        if (f & NP_ATTR_UNIFORM_SCALE) s.y = s.z = s.x;
    }
    if (f & NP_ATTR_ACCELERATION) {
        const npFLOAT dt = npFLOAT(step) * kDt;
        const npFVECTOR& a = o->m_pAttr->m_vecAccel;
        o->m_vecVel.x += dt * a.x;
        o->m_vecVel.y += dt * a.y;
        o->m_vecVel.z += dt * a.z;
        o->m_vecAcc.x += dt * o->m_vecVel.x;
        o->m_vecAcc.y += dt * o->m_vecVel.y;
        o->m_vecAcc.z += dt * o->m_vecVel.z;
    }
}

// The object update: its tracks' time counted as `count` says.
template <Count count>
inline void UpdateObject(npPARTICLEOBJECT* o, unsigned step)
{
    const npSTATE f = o->m_pAttr->Node.Object.m_nState;
    if (o->Node.m_pParent) InheritMatrix(o, reinterpret_cast<npPARTICLEOBJECT*>(o->Node.m_pParent)->m_matGlobal, f);
    const npS32 age = o->m_nLocalFrame;
    StepTrack<3, count>(&o->m_vecTrans, step, age);
    StepTrack<3, count>(&o->m_vecRot, step, age);
    StepTrack<3, count>(&o->m_vecScale, step, age);
    FinishObject(o, step, f);
}

// Updates the quads among an emitter's children from `child` on until one
// that is not a quad, releasing those that have finished: the child loop's
// run of quads, without a call a quad. Answers the child it stopped at.
npPARTICLENODE* UpdateQuadRun(npPARTICLECOMPOSITE* c, npPARTICLENODE* child, unsigned step);

}  // namespace npparticle
