// Key location and the key interpolators of every layout, the Bezier solver
// and Euler-to-quaternion conversion. Leaf functions: no state, no allocation.
// Sections: [helpers] [constant] [linear] [bezier and spline] [quaternion]
//           [trigger]
#include "Node/qnMotion.h"

#include "Math/qnMath_local.h"

#include <cmath>

// ---- [helpers] -------------------------------------------------------------
namespace {

// Every Float-to-integer step in these helpers and interpolators goes through here, so they all
// round the same way.
inline Sint32 Trunc32(Float v) { return qnTruncToS32(v); }

// Whole frame of the 16-bit layouts: truncated, low 16 bits as a signed value.
inline Sint16 WholeFrame16(Float frame)
{
    return Sint16(Uint16(Uint32(Trunc32(frame))));
}

// Last key whose time is at or before the frame (key 0 before all keys).
template <class K> Sint32 LocateKey(const K* keys, Sint32 nKey, Float frame)
{
    // Invariant: lo is 0 or a key at or before the frame, and hi is nKey or a key after it. Keys
    // must be sorted by time and nKey must be at least 1, because callers index with the result.
    // With keys at 0, 10, 20, 30 and frame 20, mid 2 passes (20 >= 20), mid 3 fails, and 2 is
    // returned.
    Uint32 lo = 0, hi = Uint32(nKey);
    while (hi - lo > 1) {
        const Uint32 mid = (lo + hi) / 2;
        // The >= makes a key take effect exactly on its own time, and among keys with equal times
        // the last one wins.
        if (frame >= keys[mid].Frame) lo = mid;
        else hi = mid;
    }
    return Sint32(lo);
}

// Same search as LocateKey, but on the truncated frame, so 10.9 is looked up as 10. Truncation
// goes towards zero, so -0.5 already counts as having reached a key at 0.
template <class K> Sint32 LocateKey16(const K* keys, Sint32 nKey, Float frame)
{
    const Sint16 whole = WholeFrame16(frame);
    Uint32 lo = 0, hi = Uint32(nKey);
    while (hi - lo > 1) {
        const Uint32 mid = (lo + hi) / 2;
        if (whole >= keys[mid].Frame) lo = mid;
        else hi = mid;
    }
    return Sint32(lo);
}

inline QNS_QUATERNION EulerQuat(const QNS_ROTATE_A32& r, Uint32 rtype)
{
    QNS_QUATERNION q;
    qnRotXYZtoQuat(&q, r.x, r.y, r.z, rtype);
    return q;
}

// The 16-bit components are widened in the call without any rescaling, so both angle sizes share
// the same unit.
inline QNS_QUATERNION EulerQuat(const QNS_ROTATE_A16& r, Uint32 rtype)
{
    QNS_QUATERNION q;
    qnRotXYZtoQuat(&q, r.x, r.y, r.z, rtype);
    return q;
}

}  // namespace

void qnRotXYZtoQuat(QNS_QUATERNION* dst, Angle32 rx, Angle32 ry, Angle32 rz, Uint32 rtype)
{
    // Only the rotate bits count, so a whole node type word can be passed: 0x1400 masks to 0x400
    // and selects ZXY. XYZ is the value 0 and shares the default with any rotate value not listed.
    switch (rtype & QNF_NODETYPE_ROTATE_MASK) {
    case QNF_NODETYPE_ROTATE_XZY: qnMakeRotateXZYQuaternion(dst, rx, ry, rz); break;
    case QNF_NODETYPE_ROTATE_ZXY: qnMakeRotateZXYQuaternion(dst, rx, ry, rz); break;
    default: qnMakeRotateXYZQuaternion(dst, rx, ry, rz); break;
    }
}

// ---- [constant] ------------------------------------------------------------
void qnInterpolateConstantF1(const void* vk, Sint32 nKey, Float frame, Float* val)
{
    // The key layout is not checked here: the caller must pick the function that matches the keys
    // behind the pointer. The same holds for every interpolator below. Frames before key 0 give
    // key 0's value, and frames after the last key hold the last value.
    const auto* k = static_cast<const QNS_MOTION_KEY_TRANSLATION_X*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

void qnInterpolateConstantF2(const void* vk, Sint32 nKey, Float frame, QNS_TEXCOORD* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_TEXCOORD*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

void qnInterpolateConstantF3(const void* vk, Sint32 nKey, Float frame, QNS_VECTOR* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_FLOAT3*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

void qnInterpolateConstantA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_X*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

void qnInterpolateConstantA32_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

// Uses the whole-frame search, so the value can change only when the truncated frame does.
void qnInterpolateConstantA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_X_A16*>(vk);
    *val = k[LocateKey16(k, nKey, frame)].Value;
}

void qnInterpolateConstantA16_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A16* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ_A16*>(vk);
    *val = k[LocateKey16(k, nKey, frame)].Value;
}

void qnInterpolateConstantQuat_4(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_QUATERNION*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

void qnInterpolateConstantU1(const void* vk, Sint32 nKey, Float frame, Uint32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_UINT32*>(vk);
    *val = k[LocateKey(k, nKey, frame)].Value;
}

// Frame 12.7 is searched as 12.0, so a key timed after 12 has no effect yet. The whole frame is
// turned back into a Float so that the ordinary LocateKey can be used.
void qnInterpolateConstantS32_1(const void* vk, Sint32 nKey, Float frame, Sint32* val)
{
    // The hide switch is searched on the 16-bit whole frame.
    const auto* k = static_cast<const QNS_MOTION_KEY_SINT32*>(vk);
    *val = k[LocateKey(k, nKey, Float(WholeFrame16(frame)))].Value;
}

// ---- [linear] --------------------------------------------------------------
namespace {

// Weight of the earlier key: 1 on key k's time, 0 on key k+1's.
inline Float LinearWeight(Float frame, Float f1, Float f2)
{
    // With keys at 10 and 20, frame 12.5 gives -7.5 / -10 = 0.75. Nothing is clamped: frame 5,
    // before key 0, gives 1.5 and extends the first segment backwards. From key 0 onwards
    // LocateKey returns a pair with f1 <= frame < f2, so the divisor is not zero.
    return (frame - f2) / (f1 - f2);
}

}  // namespace

void qnInterpolateLinearF1(const void* vk, Sint32 nKey, Float frame, Float* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_TRANSLATION_X*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    // The last key has no successor to blend with, so its value is held. This also covers a track
    // with a single key, and must come before any read of k[i + 1].
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    *val = k[i].Value * t + k[i + 1].Value * (1.0f - t);
}

void qnInterpolateLinearF2(const void* vk, Sint32 nKey, Float frame, QNS_TEXCOORD* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_TEXCOORD*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    const QNS_TEXCOORD p = k[i].Value, q = k[i + 1].Value;
    *val = {p.u * t + q.u * (1.0f - t), p.v * t + q.v * (1.0f - t)};
}

void qnInterpolateLinearF3(const void* vk, Sint32 nKey, Float frame, QNS_VECTOR* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_FLOAT3*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    const Float u = 1.0f - t;
    const QNS_VECTOR p = k[i].Value, q = k[i + 1].Value;
    *val = {p.x * t + q.x * u, p.y * t + q.y * u, p.z * t + q.z * u};
}

// The blend is done in Float and then truncated, so halfway between 3 and 4 yields 3, not 4.
void qnInterpolateLinearU1(const void* vk, Sint32 nKey, Float frame, Uint32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_UINT32*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    *val = Uint32(Trunc32(Float(k[i].Value) * t + Float(k[i + 1].Value) * (1.0f - t)));
}

// The angles are blended as plain numbers with no wrapping, so a track from 0 to 131072 really
// passes through 65536 at its midpoint.
void qnInterpolateLinearA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_X*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    *val = Trunc32(Float(k[i].Value) * t + Float(k[i + 1].Value) * (1.0f - t));
}

void qnInterpolateLinearA32_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    const Float t = LinearWeight(frame, k[i].Frame, k[i + 1].Frame);
    const QNS_ROTATE_A32 p = k[i].Value, q = k[i + 1].Value;
    // Starts from the later key and adds back the earlier key's share of the difference. For a =
    // 100, b = 300 and t = 0.25, d is -200 and the result is 300 - 50 = 250.
    const auto axis = [t](Angle32 a, Angle32 b) {
        // Subtracting as unsigned avoids signed overflow. From b = 0x80000000 to a = 0x7FFFFFFF
        // the difference becomes -1 instead of nearly 2^32.
        const Sint32 d = Sint32(Uint32(a) - Uint32(b));  // wraps
        return Trunc32(Float(b) + Float(d) * t);
    };
    *val = {axis(p.x, q.x), axis(p.y, q.y), axis(p.z, q.z)};
}

namespace {

// 16-bit angles blend the short way: the difference is wrapped to 16 bits.
inline Angle16 Blend16(Angle16 p, Angle16 q, Sint32 a)
{
    // For p = 0x7FF0 and q = 0x8010 the wrapped difference is -32. At half weight (a = 32768) that
    // adds -16 to q and gives 0x8000, the midpoint across the wrap.
    const Sint16 d = Sint16(Uint16(Uint16(p) - Uint16(q)));
    // The product is formed in 64 bits because a weight above 65536, which a frame before key 0
    // produces, could overflow 32 bits. The casts then keep the low 16 bits of the sum.
    return Angle16(Uint16(Uint32(Sint32((Sint64(d) * a) >> 16) + q)));
}

// Weight of the earlier key in 16.16 fixed point, where 65536 means 1. It takes the unrounded
// frame, so motion stays smooth between whole frames even though the key was located on the whole
// one. Keys at 10 and 20 with frame 12.5 give 49152, or 0.75.
inline Sint32 Weight16(Float frame, Sint16 f1, Sint16 f2)
{
    return Trunc32((frame - Float(f2)) * 65536.0f / Float(Sint32(f1) - Sint32(f2)));
}

}  // namespace

void qnInterpolateLinearA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_X_A16*>(vk);
    const Sint32 i = LocateKey16(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    *val = Blend16(k[i].Value, k[i + 1].Value, Weight16(frame, k[i].Frame, k[i + 1].Frame));
}

void qnInterpolateLinearA16_3(const void* vk, Sint32 nKey, Float frame, QNS_ROTATE_A16* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ_A16*>(vk);
    const Sint32 i = LocateKey16(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    // One weight serves all three axes, while each axis wraps its own difference in Blend16.
    const Sint32 a = Weight16(frame, k[i].Frame, k[i + 1].Frame);
    const QNS_ROTATE_A16 p = k[i].Value, q = k[i + 1].Value;
    *val = {Blend16(p.x, q.x, a), Blend16(p.y, q.y, a), Blend16(p.z, q.z, a)};
}

// ---- [bezier and spline] ---------------------------------------------------
Float qnSolveBezier(Float f0, Float h0, Float f1, Float h1, Float frame)
{
    // Finds the curve parameter t at which the time curve reaches the frame. Its control points
    // are f0, f0 + h0, f1 + h1 and f1, so the handles are offsets from their own keys and h1 is
    // normally negative. A, B and C are the cubic, quadratic and linear coefficients. With D = 30,
    // h0 = 10 and h1 = -10, A and B are 0 and C is 30, a straight line.
    const Float D = f1 - f0;
    const Float A = -2.0f * (D + h1 - h0) - (h1 - h0);
    const Float B = 3.0f * (D + h1 - 2.0f * h0);
    const Float C = 3.0f * h0;
    // One tolerance with two uses: how close in frames counts as a hit, and the smallest slope
    // that a Newton step may divide by.
    const Float eps = D / 65536.0f;
    const Float tiny = 1.0f / 4294967296.0f;  // 2^-32
    const auto g = [&](Float t) { return f0 + t * (t * (t * A + B) + C) - frame; };
    const auto dg = [&](Float t) { return (3.0f * A * t + 2.0f * B) * t + C; };

    // The first guess treats the curve as straight, which is already exact when the handles sit at
    // thirds of the segment. Comparing squares in the next test avoids taking an absolute value.
    Float t = (frame - f0) / D;
    Float gt = g(t);
    if (eps * eps > gt * gt) return t;
    if (eps > dg(t)) {
        // The slope is too flat or negative for a useful Newton step, so start from the end on the
        // root's side: a negative g means the curve has not yet reached the frame, so t must grow.
        t = gt < 0.0f ? 1.0f : 0.0f;
    } else {
        const Float delta = gt / dg(t);
        // The squared step is compared with 2^-32, so iteration stops once t would move by less
        // than 2^-16.
        if (delta * delta < tiny) return t;
        t -= delta;
        // A large first step could leave the segment, so it is pulled back to 0..1 before
        // iterating.
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
    }
    for (int i = 0; i < 7; ++i) {
        const Float d = dg(t);
        // Gives up on Newton where the curve is flat. Running out of the seven rounds also leads
        // to the bisection below.
        if (eps > d) break;
        const Float delta = g(t) / d;
        if (delta * delta < tiny) return t;
        t -= delta;
    }
    // Bisection needs no slope. left is the highest probe found before the frame, and half is the
    // next offset from it. For a root at 0.7, t goes 0.5, 0.75, 0.625 and so on. After 16 rounds
    // the offset is 2^-17, which bounds the error for a rising curve with the frame inside the
    // segment.
    Float left = 0.0f, half = 0.5f;
    t = 0.5f;
    for (int i = 0; i < 16; ++i) {
        if (g(t) < 0.0f) left = t;
        half /= 2.0f;
        t = left + half;
    }
    return t;
}

namespace {

// Two cubics share one parameter: the handles' x parts give t from the frame, then the y parts
// give the value at that t. Key i + 1 must exist, so callers deal with the last key first.
template <class K> Float BezierSegment(const K* k, Sint32 i, Float frame)
{
    const K& a = k[i];
    const K& b = k[i + 1];
    const Float t = qnSolveBezier(a.Frame, a.Bhandle.Out.x, b.Frame, b.Bhandle.In.x, frame);
    const Float P = Float(a.Value), Q = Float(b.Value);
    const Float bb = a.Bhandle.Out.y;
    const Float d = b.Bhandle.In.y - bb;
    const Float c = (Q - P) + d;
    // Horner form of the value curve with control points P, P + Out.y, Q + In.y and Q. At t = 1 it
    // reduces to P + c - d, which is Q.
    return P + t * (t * (t * (-2.0f * c - d) + 3.0f * (c - bb)) + 3.0f * bb);
}

// Cubic Hermite segment. It takes the difference dq rather than the second value, so that angle
// callers can wrap it first.
inline Float SplineSegment(Float P, Float dq, Float f1, Float f2, Float outSlope, Float inSlope, Float frame)
{
    const Float D = f2 - f1;
    const Float s = (frame - f1) / D;
    // Slopes are stored per frame, while s runs from 0 to 1, so they are scaled by the segment
    // length. With D = 10, dq = 10 and both slopes 1, the higher terms cancel and the curve is a
    // straight line.
    const Float m0 = D * outSlope;
    const Float m1 = D * inSlope;
    return P + s * (s * (s * (m0 + m1 - 2.0f * dq) + (3.0f * dq - 2.0f * m0 - m1)) + m0);
}

}  // namespace

void qnInterpolateBezierF1(const void* vk, Sint32 nKey, Float frame, Float* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_FLOAT_BEZIER*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    *val = BezierSegment(k, i, frame);
}

// The key angles enter the curve as plain numbers, without wrapping, and only the final result is
// truncated.
void qnInterpolateBezierA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ANGLE32_BEZIER*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    *val = Trunc32(BezierSegment(k, i, frame));
}

void qnInterpolateSISplineF1(const void* vk, Sint32 nKey, Float frame, Float* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_FLOAT_SI_SPLINE*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    *val = SplineSegment(k[i].Value, k[i + 1].Value - k[i].Value, k[i].Frame, k[i + 1].Frame,
                         k[i].Shandle.Out, k[i + 1].Shandle.In, frame);
}

void qnInterpolateSISplineA32_1(const void* vk, Sint32 nKey, Float frame, Angle32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ANGLE32_SI_SPLINE*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    // Wrapped in unsigned arithmetic, as in the three-axis linear blend, so the subtraction cannot
    // overflow.
    const Sint32 dq = Sint32(Uint32(k[i + 1].Value) - Uint32(k[i].Value));
    *val = Trunc32(SplineSegment(Float(k[i].Value), Float(dq), k[i].Frame, k[i + 1].Frame,
                                 k[i].Shandle.Out, k[i + 1].Shandle.In, frame));
}

void qnInterpolateSISplineA16_1(const void* vk, Sint32 nKey, Float frame, Angle16* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ANGLE16_SI_SPLINE*>(vk);
    const Sint32 i = LocateKey16(k, nKey, frame);
    if (i == nKey - 1) { *val = k[i].Value; return; }
    // Takes the short way round: from 0xFFF0 to 0x0010 the difference is 32, not -65504. The curve
    // may then run past the 16-bit range, which is why only the low 16 bits of v are stored.
    const Sint16 dq = Sint16(Uint16(Uint16(k[i + 1].Value) - Uint16(k[i].Value)));
    const Float v = SplineSegment(Float(k[i].Value), Float(dq), Float(k[i].Frame), Float(k[i + 1].Frame),
                                  k[i].Shandle.Out, k[i + 1].Shandle.In, frame);
    *val = Angle16(Uint16(Uint32(Trunc32(v))));
}

// ---- [quaternion] ----------------------------------------------------------
namespace {

// Chosen at compile time, so each public function below gets its own instance of InterpolateQuat.
enum class Blend { Lerp, Slerp, Squad };

// These overloads let one template body read three key layouts. A quaternion key has no Euler
// order, so it ignores the rotate type.
inline QNS_QUATERNION KeyQuat(const QNS_MOTION_KEY_QUATERNION& k, Uint32) { return k.Value; }
inline QNS_QUATERNION KeyQuat(const QNS_MOTION_KEY_ROTATION_XYZ& k, Uint32 rtype) { return EulerQuat(k.Value, rtype); }
inline QNS_QUATERNION KeyQuat(const QNS_MOTION_KEY_ROTATION_XYZ_A16& k, Uint32 rtype) { return EulerQuat(k.Value, rtype); }

// One body for the nine quaternion members; i is the located key.
template <Blend mode, class K>
void InterpolateQuat(const K* k, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype, Sint32 i)
{
    if (i == nKey - 1) {
        *val = KeyQuat(k[i], rtype);
        return;
    }
    // Here t is the weight of the later key, the opposite of LinearWeight: keys at 10 and 20 with
    // frame 12.5 give 0.25.
    const Float f1 = Float(k[i].Frame), f2 = Float(k[i + 1].Frame);
    const Float t = (frame - f1) / (f2 - f1);
    const QNS_QUATERNION q1 = KeyQuat(k[i], rtype), q2 = KeyQuat(k[i + 1], rtype);
    if (mode == Blend::Lerp) {
        qnLerpQuaternion(val, &q1, &q2, t);
    } else if (mode == Blend::Squad && i > 0 && i < nKey - 2) {
        // Squad needs a key on each side of the segment. With four keys only the middle segment (i
        // = 1) qualifies, and the first and last segments fall through to Slerp.
        const QNS_QUATERNION q0 = KeyQuat(k[i - 1], rtype), q3 = KeyQuat(k[i + 2], rtype);
        QNS_QUATERNION qa, qb;
        // qa is the inner control point at q1 and qb the one at q2, each computed from its key and
        // that key's two neighbours. Squad takes them between the two end keys.
        qnSplineQuaternion(&qa, &q0, &q1, &q2);
        qnSplineQuaternion(&qb, &q1, &q2, &q3);
        qnSquadQuaternion(val, &q1, &qa, &qb, &q2, t);
    } else {
        qnSlerpQuaternion(val, &q1, &q2, t);
    }
}

template <Blend mode, class K> void Quat32(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype)
{
    const K* k = static_cast<const K*>(vk);
    InterpolateQuat<mode>(k, nKey, frame, val, rtype, LocateKey(k, nKey, frame));
}

// Differs from Quat32 in locating the key on the whole frame. The blend weight still comes from
// the unrounded frame.
template <Blend mode> void Quat16(const void* vk, Sint32 nKey, Float frame, QNS_QUATERNION* val, Uint32 rtype)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_ROTATION_XYZ_A16*>(vk);
    InterpolateQuat<mode>(k, nKey, frame, val, rtype, LocateKey16(k, nKey, frame));
}

}  // namespace

// r carries the rotate bits that give the order in which the Euler keys are converted. Both ends
// of a segment are converted first, and the blend itself is done on quaternions.
void qnInterpolateLerpA16_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat16<Blend::Lerp>(vk, n, f, v, r); }
void qnInterpolateSlerpA16_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat16<Blend::Slerp>(vk, n, f, v, r); }
void qnInterpolateSquadA16_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat16<Blend::Squad>(vk, n, f, v, r); }
void qnInterpolateLerpA32_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat32<Blend::Lerp, QNS_MOTION_KEY_ROTATION_XYZ>(vk, n, f, v, r); }
void qnInterpolateSlerpA32_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat32<Blend::Slerp, QNS_MOTION_KEY_ROTATION_XYZ>(vk, n, f, v, r); }
void qnInterpolateSquadA32_3(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v, Uint32 r) { Quat32<Blend::Squad, QNS_MOTION_KEY_ROTATION_XYZ>(vk, n, f, v, r); }
// The 0 only fills the rotate type parameter, which quaternion keys ignore.
void qnInterpolateLerpQuat_4(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v) { Quat32<Blend::Lerp, QNS_MOTION_KEY_QUATERNION>(vk, n, f, v, 0); }
void qnInterpolateSlerpQuat_4(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v) { Quat32<Blend::Slerp, QNS_MOTION_KEY_QUATERNION>(vk, n, f, v, 0); }
void qnInterpolateSquadQuat_4(const void* vk, Sint32 n, Float f, QNS_QUATERNION* v) { Quat32<Blend::Squad, QNS_MOTION_KEY_QUATERNION>(vk, n, f, v, 0); }

// ---- [trigger] -------------------------------------------------------------
QNE_BOOL qnInterpolateTriggerU1(const void* vk, Sint32 nKey, Float frame, Uint32* val)
{
    const auto* k = static_cast<const QNS_MOTION_KEY_UINT32*>(vk);
    const Sint32 i = LocateKey(k, nKey, frame);
    // A key fires from its own time up to and including the trigger time after it. If that global
    // held 1, a key at 10 would fire for frames 10 to 11. Since LocateKey returns the latest key,
    // a following key starts its own window even if the previous one is still open. A frame before
    // key 0 also passes this test while the trigger time is not negative.
    if (frame > k[i].Frame + qngNodeUserMotionTriggerTime) {
        *val = 0;
        // Callers must use the return value to tell an expired trigger from a key whose value is
        // 0, since both store 0.
        return QNE_FALSE;
    }
    *val = k[i].Value;
    return QNE_TRUE;
}
