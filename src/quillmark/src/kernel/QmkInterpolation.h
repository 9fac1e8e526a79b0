// Curve tools for paths, scales and tails: closed-form Bezier, Hermite and
// Neville interpolators over a few control values; forward-difference
// steppers along a quadratic Bezier (two additions per component a step);
// and a Kochanek-Bartels spline over timed keys.
#pragma once
#include "QmValueTypes.h"
#include "QmkBase.h"

QmFloat32 QmkInterpolationBezier4(const QmFloat32 p[4], QmFloat32 t);
QmFloat32 QmkInterpolationBezier3(const QmFloat32 p[3], QmFloat32 t);
// p = (start value, end value, start tangent, end tangent).
QmFloat32 QmkInterpolationHermite(const QmFloat32 p[4], QmFloat32 t);
// The quadratic through (0, p0), (1, p1), (2, p2).
QmFloat32 QmkInterpolationNeville3(const QmFloat32 p[3], QmFloat32 t);

// Steps along the quadratic Bezier of p0..p2 from parameter t in steps of k:
// successive Next() give B(t), B(t + k), B(t + 2k), ...
struct QmkInterpolationBezierAD3 {
    QmFloat32 _px_x;    // current value
    QmFloat32 _px_dx;   // first difference
    QmFloat32 _px_ddx;  // second difference

    QmkInterpolationBezierAD3() = default;  // no values set
    QmkInterpolationBezierAD3(const QmFloat32 p[3], QmFloat32 t, QmFloat32 k) { Create(p, t, k); }
    void Create(const QmFloat32 p[3], QmFloat32 t, QmFloat32 k);
    QmFloat32 Next()
    {
        const QmFloat32 x = _px_x;
        _px_x += _px_dx;
        _px_dx += _px_ddx;
        return x;
    }
};

// The same for x, y, z of three points; only x, y, z of the result are defined.
struct QmkInterpolationBezierAD3Point {
    QmVector _px_x, _px_dx, _px_ddx, _px_result;

    QmkInterpolationBezierAD3Point() = default;  // no values set
    QmkInterpolationBezierAD3Point(const QmVector p[3], QmFloat32 t, QmFloat32 k) { Create(p, t, k); }
    void Create(const QmVector p[3], QmFloat32 t, QmFloat32 k);
    QmVector Next();
};

class QmkInterpolationKBSpline : public QmkBase {
public:
    struct Quat {
        QmFloat32 w, x, y, z;
    };
    // pos: position; ds, dd: incoming and outgoing tangents (x, y, z used).
    struct Key {
        QmFloat32 frame;
        Quat      pos, ds, dd, angleaxis;  // angleaxis unused
        QmFloat32 tens, cont, bias, easeto, easefrom;
    };

    QmkInterpolationKBSpline();  // no keys
    QmkInterpolationKBSpline(const Key* keys, QmUint32 n);
    ~QmkInterpolationKBSpline() override;

    // Copies n keys (ascending frames) and computes the tangents: 1; 0 with
    // state 0 when the keys cannot be stored.
    QmUint32 Create(const Key* keys, QmUint32 n);
    QmUint32 GetState() const { return state; }
    static void SetKey(Key& key, QmFloat32 frame, QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 tens,
                       QmFloat32 cont, QmFloat32 bias, QmFloat32 easeto, QmFloat32 easefrom);
    // Position at time (clamped to the keys' range). Without keys: (0, 0, 0).
    void GetPosition(QmFloat32& x, QmFloat32& y, QmFloat32& z, QmFloat32 time) const;
    void GetPosition(QmVector& out, QmFloat32 time) const;

protected:
    void Initialize();
    void calcPositionDerivs();

    Key*     keys;
    QmSint32 MAX;
    QmSint32 LAST;
    QmSint32 trackLOOP;    // non-zero: closed loop
    QmSint32 trackREPEAT;  // non-zero: repeat
    QmUint32 state;        // 1: keys valid
};
