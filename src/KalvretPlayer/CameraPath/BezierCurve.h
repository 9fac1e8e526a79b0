// BezierCurve: one cubic Bezier curve of a camera or move path, with the
// polyline arc-length approximations the paths measure distances with.
#pragma once
#include "MUMath.h"

#include <cstdint>
#include <memory>

class BezierCurve {
public:
    BezierCurve() = default;   // points unset
    BezierCurve(const MUVECTOR& p0, const MUVECTOR& p1, const MUVECTOR& p2, const MUVECTOR& p3) : Pt_{p0, p1, p2, p3} {}
    virtual ~BezierCurve() = default;
    // Copies take the points; the measured pieces are measured again.
    BezierCurve(const BezierCurve& o) : Pt_{o.Pt_[0], o.Pt_[1], o.Pt_[2], o.Pt_[3]} {}
    BezierCurve& operator=(const BezierCurve& o)
    {
        for (int i = 0; i < 4; ++i) Pt_[i] = o.Pt_[i];
        return *this;
    }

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

    // The first rounds of every distance search measure the same pieces
    // ([0, 0.5], then [0.5, 0.75] or [0.5, 0.25], ...): their lengths, kept
    // for the points they were measured on. Piece k's pieces after it are
    // 2k + 1 (forward) and 2k + 2 (back).
    static constexpr int kKeptPieces = 63;   // the first six rounds
    struct KeptPieces {
        MUVECTOR pt[4];
        std::uint64_t measured = 0;   // bit k: len[k] holds piece k
        float len[kKeptPieces];
    };
    float KeptPiece(int k, float start, float end, KnownPoint* known) const;
    mutable std::unique_ptr<KeptPieces> kept_;
};
