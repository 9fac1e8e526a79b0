// BezierCurve: one cubic Bezier curve of a camera or move path, with the
// polyline arc-length approximations the paths measure distances with.
#pragma once
#include "MUMath.h"

class BezierCurve {
public:
    BezierCurve() = default;   // points unset
    BezierCurve(const MUVECTOR& p0, const MUVECTOR& p1, const MUVECTOR& p2, const MUVECTOR& p3) : Pt_{p0, p1, p2, p3} {}
    virtual ~BezierCurve() = default;
    BezierCurve(const BezierCurve&) = default;
    BezierCurve& operator=(const BezierCurve&) = default;

    MUVECTOR GetPos(float t) const;       // 0 <= t <= 1 (asserted in debug)
    MUVECTOR GetTangent(float t) const;   // d/dt, not normalised
    // Polyline length with a 0.005 parameter step; either order.
    float GetLength(float t0, float t1) const;
    // The parameter at arc length Dist, by a halving search of at most 257
    // measured pieces; Dist must not exceed GetLength(0, 1).
    float GetTFromDist(float Dist, float Eps) const;

    MUVECTOR Pt_[4];   // P0..P3

private:
    struct KnownPoint {
        float    t;      // a parameter whose point is known (-1: none)
        float    next;   // the end of the piece being measured
        MUVECTOR pos;
    };
    float Length(float t0, float t1, KnownPoint* known) const;
};
