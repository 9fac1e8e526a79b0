// Cubic Bezier evaluation and arc lengths, each intermediate rounded to float.
#include "BezierCurve.h"

#include "PxError.h"

#include <cmath>
#include <cstring>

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

float BezierCurve::KeptPiece(int k, float start, float end, KnownPoint* known) const
{
    if (!kept_ || std::memcmp(kept_->pt, Pt_, sizeof Pt_) != 0) {
        if (!kept_) kept_ = std::make_unique<KeptPieces>();
        std::memcpy(kept_->pt, Pt_, sizeof Pt_);
        kept_->measured = 0;
    }
    const std::uint64_t bit = std::uint64_t(1) << k;
    if (!(kept_->measured & bit)) {
        known->next = end;
        kept_->len[k] = Length(start, end, known);
        kept_->measured |= bit;
    }
    return kept_->len[k];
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
    int piece_no = 0;   // the kept piece this round measures; -1 past them
    KnownPoint known = {-1.0f, 0.0f, MUVECTOR(0, 0, 0)};
    for (;;) {
        // A piece's length depends on its ends alone (a known point is only
        // a point not evaluated twice), so a kept length is the measured one.
        float piece;
        if (piece_no >= 0) {
            piece = KeptPiece(piece_no, start, end, &known);
        } else {
            known.next = end;
            piece = Length(start, end, &known);
        }
        // The last step left the end where it was and nothing was measured:
        // the sum and so the direction stay, and every smaller step leaves the
        // end too. The rounds still to come change nothing.
        const bool settled = start == end && piece == 0.0f;
        start = end;
        len = back ? len - piece : len + piece;
        if (std::fabs(len - Dist) <= Eps || settled) return end;
        if (Dist > len) {
            end = end + step;
            back = false;
        } else {
            end = end - step;
            back = true;
        }
        if (piece_no >= 0) {
            piece_no = 2 * piece_no + (back ? 2 : 1);
            if (piece_no >= kKeptPieces) piece_no = -1;
        }
        step = step / 2.0f;
        rounds = rounds - 1;
        if (rounds == -1) return end;
    }
}
