// Interpolators, Bezier steppers and the Kochanek-Bartels spline.
#include "QmkInterpolation.h"

#include <cmath>
#include <new>

// ---- closed forms ----------------------------------------------------------------------
QmFloat32 QmkInterpolationBezier4(const QmFloat32 p[4], QmFloat32 t)
{
    // The four weights add up to 1, so t = 0 gives p[0] and t = 1 gives p[3]. t is not clamped; a
    // value outside 0..1 runs on along the same cubic.
    const QmFloat32 s = 1.0f - t;
    return s * s * s * p[0] + 3.0f * s * s * t * p[1] + 3.0f * s * t * t * p[2] + t * t * t * p[3];
}

QmFloat32 QmkInterpolationBezier3(const QmFloat32 p[3], QmFloat32 t)
{
    const QmFloat32 s = 1.0f - t;
    return s * s * p[0] + 2.0f * s * t * p[1] + t * t * p[2];
}

QmFloat32 QmkInterpolationHermite(const QmFloat32 p[4], QmFloat32 t)
{
    // tm is t - 1, not 1 - t. Squared it makes no difference, but in the last term its sign
    // counts. At t = 1 every term with tm drops out and p[1] keeps the weight 1 * (3 - 2) = 1.
    const QmFloat32 tm = t - 1.0f;
    return tm * tm * (2.0f * t + 1.0f) * p[0] + t * t * (3.0f - 2.0f * t) * p[1] + t * tm * tm * p[2] +
           t * t * tm * p[3];
}

QmFloat32 QmkInterpolationNeville3(const QmFloat32 p[3], QmFloat32 t)
{
    // Neville's scheme: a is the line through the first two points and b the line through the last
    // two, both taken at t; the return blends them into the quadratic. For p = (0, 1, 4) and t =
    // 3, a = 3 and b = 7, giving 7 + 1 * 4 / 2 = 9.
    const QmFloat32 a = p[1] + (p[1] - p[0]) * (t - 1.0f);
    const QmFloat32 b = p[2] + (p[2] - p[1]) * (t - 2.0f);
    return b + (t - 2.0f) * (b - a) / 2.0f;
}

// ---- forward differences -----------------------------------------------------------------
void QmkInterpolationBezierAD3::Create(const QmFloat32 p[3], QmFloat32 t, QmFloat32 k)
{
    const QmFloat32 s = 1.0f - t;
    _px_x = s * s * p[0] + 2.0f * t * s * p[1] + t * t * p[2];
    // This is B(t + k) - B(t) multiplied out per control value. The second difference below is
    // constant for a quadratic, so Next() needs no further products. For p = (0, 0, 1), t = 0, k =
    // 0.5 the state is 0, 0.25, 0.5 and Next() returns 0, 0.25, 1.
    _px_dx = (2.0f * t * k + k * k - 2.0f * k) * p[0] + (2.0f * k - 4.0f * t * k - 2.0f * k * k) * p[1] +
             (2.0f * t * k + k * k) * p[2];
    _px_ddx = 2.0f * k * k * (p[0] - 2.0f * p[1] + p[2]);
}

void QmkInterpolationBezierAD3Point::Create(const QmVector p[3], QmFloat32 t, QmFloat32 k)
{
    const QmFloat32 xs[3] = {p[0].x, p[1].x, p[2].x};
    const QmFloat32 ys[3] = {p[0].y, p[1].y, p[2].y};
    const QmFloat32 zs[3] = {p[0].z, p[1].z, p[2].z};
    // Each axis gets its own scalar stepper; their states are then regrouped by order of
    // difference, so that Next() can advance all axes with two vector additions.
    const QmkInterpolationBezierAD3 x(xs, t, k), y(ys, t, k), z(zs, t, k);
    _px_x.Set(x._px_x, y._px_x, z._px_x);
    _px_dx.Set(x._px_dx, y._px_dx, z._px_dx);
    _px_ddx.Set(x._px_ddx, y._px_ddx, z._px_ddx);
}

QmVector QmkInterpolationBezierAD3Point::Next()
{
    // The value is saved before stepping, so the first call returns the point at t itself. The
    // position must take the old first difference before that one is advanced, or the curve runs
    // ahead.
    _px_result.Set(&_px_x);
    _px_x.Add(&_px_dx);
    _px_dx.Add(&_px_ddx);
    return _px_result;
}

// ---- Kochanek-Bartels spline ---------------------------------------------------------------
namespace {

typedef QmkInterpolationKBSpline::Key Key;
typedef QmkInterpolationKBSpline::Quat Quat;

void SetXYZ(Quat& q, QmFloat32 x, QmFloat32 y, QmFloat32 z)
{
    q.x = x;
    q.y = y;
    q.z = z;
}

// a / b, and 0 for keys on one frame (b = 0): their tangents are only read
// in segments of no length, at u = 0, where a NaN would still show.
QmFloat32 SpanRatio(QmFloat32 a, QmFloat32 b) { return b != 0.0f ? a / b : 0.0f; }

// Fills both tangents of a key from its two neighbours. The frames are unrolled first so that fp
// <= f <= fn holds even where the neighbours lie across the loop's seam.
void CompDeriv(const Key& prev, Key& key, const Key& next, QmFloat32 lastFrame)
{
    const QmFloat32 fp = prev.frame;
    QmFloat32 f = key.frame, fn = next.frame;
    if (fp > f) {
        // The previous key lies in the former lap.
        f += lastFrame;
        fn += lastFrame;
    } else if (f > fn) {
        // The next key lies in the following lap. With keys at 0, 10, 30 and the last key between
        // 10 and 10, fn becomes 40, so ks = 20 / 30 and kd = 10 / 30.
        fn += lastFrame;
    }
    const QmFloat32 t = key.tens, c = key.cont, b = key.bias;
    const QmFloat32 in0 = (1 - t) * (1 - c) * (1 + b), out0 = (1 - t) * (1 + c) * (1 - b);
    const QmFloat32 in1 = (1 - t) * (1 + c) * (1 + b), out1 = (1 - t) * (1 - c) * (1 - b);
    // These factors correct for uneven key spacing; evenly spaced keys give 1/2 for both. With
    // tension, continuity and bias 0 each tangent is then (next - prev) / 2.
    const QmFloat32 ks = SpanRatio(f - fp, fn - fp), kd = SpanRatio(fn - f, fn - fp);
    const QmFloat32 ix = key.pos.x - prev.pos.x, iy = key.pos.y - prev.pos.y, iz = key.pos.z - prev.pos.z;
    const QmFloat32 ox = next.pos.x - key.pos.x, oy = next.pos.y - key.pos.y, oz = next.pos.z - key.pos.z;
    SetXYZ(key.ds, (in0 * ix + out0 * ox) * ks, (in0 * iy + out0 * oy) * ks, (in0 * iz + out0 * oz) * ks);
    SetXYZ(key.dd, (in1 * ix + out1 * ox) * kd, (in1 * iy + out1 * oy) * kd, (in1 * iz + out1 * oz) * kd);
}

// (1 - tension) x (D/2 + (1/4 - g1 / (2 g2)) D + 3/2 (E - D/2)) per axis.
QmFloat32 EndTangent(QmFloat32 tension, QmFloat32 d, QmFloat32 e, QmFloat32 g1, QmFloat32 g2)
{
    // With even spacing g1 / (2 g2) is 1/4 and the middle term vanishes, leaving 1.5 e - d / 4. On
    // a straight, even run d = 2 e, and the result is e, the plain step between the keys.
    return (1 - tension) * (d / 2 + (0.25f - SpanRatio(g1, 2 * g2)) * d + 1.5f * (e - d / 2));
}

void CompDerivFirst(Key& k0, const Key& k1, const Key& k2)
{
    // Only the outgoing tangent is set, since on an open track no segment ends at the first key.
    const QmFloat32 f1 = k1.frame - k0.frame, f2 = k2.frame - k0.frame;
    SetXYZ(k0.dd, EndTangent(k0.tens, k2.pos.x - k0.pos.x, k1.pos.x - k0.pos.x, f1, f2),
           EndTangent(k0.tens, k2.pos.y - k0.pos.y, k1.pos.y - k0.pos.y, f1, f2),
           EndTangent(k0.tens, k2.pos.z - k0.pos.z, k1.pos.z - k0.pos.z, f1, f2));
}

void CompDerivLast(const Key& ka, const Key& kb, Key& kc)
{
    const QmFloat32 g1 = kc.frame - kb.frame, g2 = kc.frame - ka.frame;
    SetXYZ(kc.ds, EndTangent(kc.tens, kc.pos.x - ka.pos.x, kc.pos.x - kb.pos.x, g1, g2),
           EndTangent(kc.tens, kc.pos.y - ka.pos.y, kc.pos.y - kb.pos.y, g1, g2),
           EndTangent(kc.tens, kc.pos.z - ka.pos.z, kc.pos.z - kb.pos.z, g1, g2));
}

// Eases u by the segment's ease-from a and ease-to b (scaled down when their
// sum passes 1). With b = 0 the middle part reaches u = 1 (it gives 1 there),
// where the last part would divide by 0.
QmFloat32 Ease(QmFloat32 u, QmFloat32 a, QmFloat32 b)
{
    const QmFloat32 s = a + b;
    if (s == 0.0f) return u;
    if (s > 1.0f) {
        a /= s;
        b /= s;
    }
    // This k makes the pieces meet: at u = a both the first and the middle one give k * a. For a =
    // b = 0.5, k is 1; u = 0.25 eases to 0.125 and u = 0.5 stays 0.5. With a = 0 the first branch,
    // which divides by a, is not entered for u >= 0.
    const QmFloat32 k = 1.0f / (2.0f - a - b);
    if (u < a) return k * u * u / a;
    if (u < 1.0f - b || b == 0.0f) return k * (2.0f * u - a);
    return 1.0f - k * (1.0f - u) * (1.0f - u) / b;
}

}  // namespace

QmkInterpolationKBSpline::QmkInterpolationKBSpline() { Initialize(); }

QmkInterpolationKBSpline::QmkInterpolationKBSpline(const Key* k, QmUint32 n)
{
    // Must come before Create, which deletes whatever keys points to.
    Initialize();
    Create(k, n);
}

QmkInterpolationKBSpline::~QmkInterpolationKBSpline() { delete[] keys; }

void QmkInterpolationKBSpline::Initialize()
{
    SetTag(QMK_TAG('P', 'X', 'I', 'K'));
    keys = nullptr;
    MAX = LAST = 0;
    // Create leaves both flags alone. trackLOOP is read when the tangents are computed, so a
    // change after Create affects GetPosition but not the stored tangents.
    trackLOOP = trackREPEAT = 0;
    state = 0;
}

QmUint32 QmkInterpolationKBSpline::Create(const Key* k, QmUint32 n)
{
    // The old keys go first, so a failed Create leaves an empty spline, not the former one.
    delete[] keys;
    keys = nullptr;
    MAX = LAST = 0;
    state = 0;
    // The count must fit the signed MAX. n = 0 is accepted: MAX is 0, LAST is -1, state is 1, and
    // GetPosition yields the origin.
    if (n > 0x7FFFFFFFu) return 0;
    if (n > 0) {
        keys = new (std::nothrow) Key[n];
        if (!keys) return 0;
        for (QmUint32 i = 0; i < n; ++i) keys[i] = k[i];
    }
    MAX = QmSint32(n);
    LAST = MAX - 1;
    state = 1;
    calcPositionDerivs();
    return 1;
}

// Prepares a key for Create; the tangents are zeroed here and computed there. angleaxis is not
// written. Note the order of the last two arguments: easeto comes before easefrom.
void QmkInterpolationKBSpline::SetKey(Key& key, QmFloat32 frame, QmFloat32 x, QmFloat32 y, QmFloat32 z,
                                      QmFloat32 tens, QmFloat32 cont, QmFloat32 bias, QmFloat32 easeto,
                                      QmFloat32 easefrom)
{
    key.frame = frame;
    key.pos.w = 0.0f;
    SetXYZ(key.pos, x, y, z);
    SetXYZ(key.ds, 0, 0, 0);
    SetXYZ(key.dd, 0, 0, 0);
    key.tens = tens;
    key.cont = cont;
    key.bias = bias;
    key.easeto = easeto;
    key.easefrom = easefrom;
}

void QmkInterpolationKBSpline::calcPositionDerivs()
{
    if (MAX < 2) return;
    if (MAX == 2) {
        const QmFloat32 dx = keys[1].pos.x - keys[0].pos.x, dy = keys[1].pos.y - keys[0].pos.y,
                        dz = keys[1].pos.z - keys[0].pos.z;
        // With two keys both tangents are the chord scaled by 1 - tension; continuity, bias and
        // trackLOOP play no part. At tension 0 the Hermite weights then reduce to plain linear
        // motion in the eased u.
        const QmFloat32 t0 = 1 - keys[0].tens, t1 = 1 - keys[1].tens;
        SetXYZ(keys[0].dd, t0 * dx, t0 * dy, t0 * dz);
        SetXYZ(keys[1].ds, t1 * dx, t1 * dy, t1 * dz);
        return;
    }
    const QmFloat32 lastFrame = keys[LAST].frame;
    for (QmSint32 n = 1; n < LAST; ++n) CompDeriv(keys[n - 1], keys[n], keys[n + 1], lastFrame);
    if (trackLOOP) {
        // On a closed loop the first and last key stand for the same point, so both take keys[LAST
        // - 1] and keys[1] as neighbours.
        CompDeriv(keys[LAST - 1], keys[0], keys[1], lastFrame);
        CompDeriv(keys[LAST - 1], keys[LAST], keys[1], lastFrame);
    } else {
        CompDerivFirst(keys[0], keys[1], keys[2]);
        CompDerivLast(keys[LAST - 2], keys[LAST - 1], keys[LAST]);
    }
}

void QmkInterpolationKBSpline::GetPosition(QmFloat32& x, QmFloat32& y, QmFloat32& z, QmFloat32 time) const
{
    if (MAX < 1 || !keys) {
        x = y = z = 0.0f;
        return;
    }
    const Key& first = keys[0];
    const Key& last = keys[LAST];
    if (time < 0.0f) time = 0.0f;
    // Keeps the end time just inside the last segment. For keys from 0 to 30, time 30 becomes
    // 29.9999; the fmod below would otherwise fold it back to the first key.
    if (time >= last.frame) time = last.frame - 0.0001f;
    if ((trackLOOP || trackREPEAT) && last.frame > first.frame) {
        time = std::fmod(time, last.frame - first.frame) + first.frame;
    }
    const Key* at = nullptr;
    if (time < first.frame || MAX == 1) at = &first;
    else if (time > last.frame) at = &last;
    if (at) {
        x = at->pos.x;
        y = at->pos.y;
        z = at->pos.z;
        return;
    }
    // Finds the segment, stopping at LAST - 1 so that keys[n + 1] exists. For frames 0, 10, 30,
    // time 15 gives n = 1 and u = 0.25 before easing; time 10 stays in segment 0 with u = 1.
    QmSint32 n = 0;
    while (n < LAST - 1 && keys[n + 1].frame < time) n++;
    const Key& k0 = keys[n];
    const Key& k1 = keys[n + 1];
    // A segment of no length stays at its first key.
    const QmFloat32 span = k1.frame - k0.frame;
    const QmFloat32 u = Ease(span > 0.0f ? (time - k0.frame) / span : 0.0f, k0.easefrom, k1.easeto);
    const QmFloat32 u2 = u * u, u3 = u2 * u;
    // Hermite weights: the segment leaves k0 along its outgoing tangent dd and arrives at k1 along
    // its incoming tangent ds. At u = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    const QmFloat32 h0 = 2 * u3 - 3 * u2 + 1, h1 = 3 * u2 - 2 * u3, h2 = u3 - 2 * u2 + u, h3 = u3 - u2;
    x = h0 * k0.pos.x + h1 * k1.pos.x + h2 * k0.dd.x + h3 * k1.ds.x;
    y = h0 * k0.pos.y + h1 * k1.pos.y + h2 * k0.dd.y + h3 * k1.ds.y;
    z = h0 * k0.pos.z + h1 * k1.pos.z + h2 * k0.dd.z + h3 * k1.ds.z;
}

void QmkInterpolationKBSpline::GetPosition(QmVector& out, QmFloat32 time) const
{
    GetPosition(out.x, out.y, out.z, time);
}
