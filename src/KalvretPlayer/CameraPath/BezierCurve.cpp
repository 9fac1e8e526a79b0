// Cubic Bezier evaluation and arc lengths, each intermediate rounded to float.
#include "BezierCurve.h"

#include "PxError.h"

#include <cmath>

MUVECTOR BezierCurve::GetPos(float t) const
{
    PX_ASSERT((0.0f <= t) && (t <= 1.0f));
    const float s = 1.0f - t;
    const float w0 = s * (s * s);
    const float w1 = s * s * (3.0f * t);
    const float w2 = s * (t * (3.0f * t));
    const float w3 = t * (t * t);
    return MUVECTOR(w0 * Pt_[0].x + w1 * Pt_[1].x + w2 * Pt_[2].x + w3 * Pt_[3].x,
                    w0 * Pt_[0].y + w1 * Pt_[1].y + w2 * Pt_[2].y + w3 * Pt_[3].y,
                    w0 * Pt_[0].z + w1 * Pt_[1].z + w2 * Pt_[2].z + w3 * Pt_[3].z);
}

MUVECTOR BezierCurve::GetTangent(float t) const
{
    PX_ASSERT((0.0f <= t) && (t <= 1.0f));
    const float u = t - 1.0f;
    const float w0 = -3.0f * (u * u);
    const float w1 = 3.0f * u * (3.0f * t - 1.0f);
    const float w2 = -3.0f * t * (3.0f * t - 2.0f);
    const float w3 = 3.0f * (t * t);
    return MUVECTOR(w0 * Pt_[0].x + w1 * Pt_[1].x + w2 * Pt_[2].x + w3 * Pt_[3].x,
                    w0 * Pt_[0].y + w1 * Pt_[1].y + w2 * Pt_[2].y + w3 * Pt_[3].y,
                    w0 * Pt_[0].z + w1 * Pt_[1].z + w2 * Pt_[2].z + w3 * Pt_[3].z);
}

float BezierCurve::GetLength(float t0, float t1) const { return Length(t0, t1, nullptr); }

float BezierCurve::Length(float t0, float t1, KnownPoint* known) const
{
    if (t0 > t1) {
        const float s = t0;
        t0 = t1;
        t1 = s;
    }
    // One end of each piece of the distance search is the other end of the
    // piece before: its point is taken over rather than evaluated again.
    const auto pos = [&](float t) { return known && known->t == t ? known->pos : GetPos(t); };
    MUVECTOR prev = pos(t0);
    const MUVECTOR first = prev;
    float len = 0.0f;
    float t = t0;
    for (;;) {
        const float next = t + 0.005f;
        // A step too small to move t (a parameter far outside 0..1) ends the walk.
        if (next >= t1 || next == t) break;
        t = next;
        const MUVECTOR cur = GetPos(t);
        len = len + MUVECTORLength(cur - prev);
        prev = cur;
    }
    const MUVECTOR last = pos(t1);
    if (known) {
        // The next piece starts where this one's search position ends.
        known->t = known->next;
        known->pos = known->next == t1 ? last : first;
    }
    return len + MUVECTORLength(last - prev);
}

float BezierCurve::GetTFromDist(float Dist, float Eps) const
{
    PX_ASSERT(Dist <= GetLength(0,1));
    float len = 0.0f;
    float start = 0.0f;
    float end = 0.5f;
    float step = 0.25f;
    bool back = false;
    int rounds = 256;
    KnownPoint known = {-1.0f, 0.0f, MUVECTOR(0, 0, 0)};
    for (;;) {
        known.next = end;
        const float piece = Length(start, end, &known);
        start = end;
        len = back ? len - piece : len + piece;
        if (std::fabs(len - Dist) <= Eps) return end;
        if (Dist > len) {
            end = end + step;
            back = false;
        } else {
            end = end - step;
            back = true;
        }
        step = step / 2.0f;
        rounds = rounds - 1;
        if (rounds == -1) return end;
    }
}
