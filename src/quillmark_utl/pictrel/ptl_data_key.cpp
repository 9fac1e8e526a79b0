// Key-frame evaluation. A track walks its keys from the first on every call
// (tracks are a few keys long; nothing is cached): the first key after the
// frame ends the walk, and the key before it decides how its segment is
// interpolated. A segment of a type the track does not evaluate is skipped
// and the walk goes on, so the next segment may be evaluated at a negative
// distance. Looped tracks first wrap frames past their last key.
#include "ptl_data.h"
#include "PxNumber.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Pictrel {

namespace {

// Frames past the last key of a looped track fold back into first..last key,
// keeping the fractional part: keys at 0 and 60 at 130.5 give 10.5.
template <class Key> PtFloat WrapFrame(const Key* keys, PtInt count, PtBool loop, PtFloat now)
{
    if (!loop || count <= 1) return now;
    const PtInt last = keys[count - 1].info.frame;
    if (last <= 0 || !(now > PtFloat(last))) return now;
    const PtInt first = keys[0].info.frame;
    const int64_t period = int64_t(last) - first;
    if (period == 0) return now;   // no period: played as not looped
    const PtFloat d = now - PtFloat(first);
    if (!(std::fabs(d) < 9.0e18f)) return now;   // beyond any whole count of periods
    const int64_t whole = int64_t(d);             // toward zero
    return PtFloat(first) + d - PtFloat(whole / period * period);
}

struct Step {
    enum Kind { First, Segment, Last } kind;
    PtInt next;   // Segment: the segment runs from key next-1 to key next
};

template <class Key, class Evaluates> Step Walk(const Key* keys, PtInt count, PtFloat now, Evaluates evaluates)
{
    for (PtInt i = 0; i < count; ++i) {
        if (!(PtFloat(keys[i].info.frame) > now)) continue;
        if (i == 0) return {Step::First, 0};
        if (evaluates(keys[i - 1].info.comptype)) return {Step::Segment, i};
    }
    return {Step::Last, count - 1};
}

bool EvaluatesAll(TCOMPTYPE t) { return t == PT_COMP_LINEAR || t == PT_COMP_CONSTANT || t == PT_COMP_HERMITE; }
bool EvaluatesLinearConstant(TCOMPTYPE t) { return t == PT_COMP_LINEAR || t == PT_COMP_CONSTANT; }

// Distance into the segment and its length (the difference of the integer frames).
// Two keys on one frame make a segment of length 0, reachable only past a
// skipped segment; it holds the previous key's value (no division by 0).
template <class Key> void SegmentSpan(const Key& prev, const Key& next, PtFloat now, PtFloat* dist, PtFloat* len)
{
    *dist = now - PtFloat(prev.info.frame);
    *len = PtFloat(int64_t(next.info.frame) - prev.info.frame);
}

PtFloat Blend(const TKEYINFO& prev, PtFloat dist, PtFloat len, PtFloat nextValue, PtFloat prevValue)
{
    if (prev.comptype == PT_COMP_HERMITE) {
        return CalcHermite(dist, len, nextValue, prevValue, prev.hermite[0], prev.hermite[1]);
    }
    return CalcLinear(dist, len, nextValue, prevValue);
}

// Cut toward zero; values outside the int range saturate, NaN gives 0.
PtInt TruncToInt(PtFloat v) { return PxSatCast<PtInt>(v); }

PtByte TruncToChannel(PtFloat v) { return PxSatCast<PtByte>(v); }

}  // namespace

PtBool CKeyFrameFloat::CalcFrame(PtFloat* result, PtFloat nowframe) const
{
    if (m_count <= 0 || !m_data) return false;
    const TKEYFRAMEF* keys = m_data.get();
    nowframe = WrapFrame(keys, m_count, m_loop, nowframe);
    const Step step = Walk(keys, m_count, nowframe, EvaluatesAll);
    if (step.kind != Step::Segment) {
        *result = keys[step.next].value;
        return true;
    }
    const TKEYFRAMEF& prev = keys[step.next - 1];
    const TKEYFRAMEF& next = keys[step.next];
    PtFloat dist, len;
    SegmentSpan(prev, next, nowframe, &dist, &len);
    if (prev.info.comptype == PT_COMP_CONSTANT || len == 0) {
        *result = prev.value;
        return true;
    }
    *result = Blend(prev.info, dist, len, next.value, prev.value);
    return true;
}

PtBool CKeyFrameInt::CalcFrame(PtInt* result, PtFloat nowframe) const
{
    if (m_count <= 0 || !m_data) return false;
    const TKEYFRAMEI* keys = m_data.get();
    nowframe = WrapFrame(keys, m_count, m_loop, nowframe);
    const Step step = Walk(keys, m_count, nowframe, EvaluatesAll);
    if (step.kind != Step::Segment) {
        *result = keys[step.next].value;
        return true;
    }
    const TKEYFRAMEI& prev = keys[step.next - 1];
    const TKEYFRAMEI& next = keys[step.next];
    PtFloat dist, len;
    SegmentSpan(prev, next, nowframe, &dist, &len);
    if (prev.info.comptype == PT_COMP_CONSTANT || len == 0) {
        *result = prev.value;
        return true;
    }
    *result = TruncToInt(Blend(prev.info, dist, len, PtFloat(next.value), PtFloat(prev.value)));
    return true;
}

PtBool CKeyFrameColor::CalcFrame(TCOLOR* result, PtFloat nowframe) const
{
    if (m_count <= 0 || !m_data) return false;
    const TKEYFRAMEC* keys = m_data.get();
    nowframe = WrapFrame(keys, m_count, m_loop, nowframe);
    const Step step = Walk(keys, m_count, nowframe, EvaluatesLinearConstant);
    if (step.kind != Step::Segment) {
        *result = keys[step.next].value;
        return true;
    }
    const TKEYFRAMEC& prev = keys[step.next - 1];
    const TKEYFRAMEC& next = keys[step.next];
    PtFloat dist, len;
    SegmentSpan(prev, next, nowframe, &dist, &len);
    if (prev.info.comptype == PT_COMP_CONSTANT || len == 0) {
        *result = prev.value;
        return true;
    }
    TCOLOR c;
    c.r = TruncToChannel(CalcLinear(dist, len, next.value.r, prev.value.r));
    c.g = TruncToChannel(CalcLinear(dist, len, next.value.g, prev.value.g));
    c.b = TruncToChannel(CalcLinear(dist, len, next.value.b, prev.value.b));
    c.a = TruncToChannel(CalcLinear(dist, len, next.value.a, prev.value.a));
    *result = c;
    return true;
}

// ---- pattern track ---------------------------------------------------------------

namespace {

// Applies pattern `pos`: the picture's position into *texno and, when the
// picture exists, its crop into *result. False (nothing written) when the
// pattern does not exist.
bool ApplyPattern(TCROPDATA* result, PtInt* texno, const CTexCrops* list, const CPatternList* pat, PtInt pos)
{
    const TPATTERN* p = pat->GetPattern(pos);
    if (!p) return false;
    *texno = list->GetTextureID(p->texindex);
    if (const CCropList* crops = list->GetCropList(*texno)) *result = *crops->GetCropFromID(p->cropindex);
    return true;
}

}  // namespace

PtBool CKeyFrameInt::CalcCrop(TCROPDATA* result, PtInt* texno, const CTexCrops* list, const CPatternList* pat,
                              PtFloat nowframe) const
{
    if (m_count <= 0 || !m_data || !list || !pat) return false;
    const TKEYFRAMEI* keys = m_data.get();
    nowframe = WrapFrame(keys, m_count, m_loop, nowframe);
    const Step step = Walk(keys, m_count, nowframe, EvaluatesAll);
    if (step.kind == Step::First) {
        ApplyPattern(result, texno, list, pat, keys[0].value);
        return true;
    }
    if (step.kind == Step::Last) return ApplyPattern(result, texno, list, pat, keys[m_count - 1].value);

    const TKEYFRAMEI& prev = keys[step.next - 1];
    const TKEYFRAMEI& next = keys[step.next];
    PtFloat dist, len;
    SegmentSpan(prev, next, nowframe, &dist, &len);
    if (prev.info.comptype == PT_COMP_CONSTANT || len == 0) {
        ApplyPattern(result, texno, list, pat, prev.value);
        return true;
    }
    // Blend the two crops' coordinates; the picture stays the previous key's.
    const TPATTERN* from = pat->GetPattern(prev.value);
    const TPATTERN* to = pat->GetPattern(next.value);
    if (!from || !to) return true;
    *texno = list->GetTextureID(from->texindex);
    const CCropList* fromList = list->GetCropList(*texno);
    const CCropList* toList = list->GetCropListFromID(to->texindex);
    if (!fromList || !toList) return true;
    const TCROPDATA& a = *fromList->GetCropFromID(from->cropindex);
    const TCROPDATA& b = *toList->GetCropFromID(to->cropindex);
    result->u1 = Blend(prev.info, dist, len, b.u1, a.u1);
    result->v1 = Blend(prev.info, dist, len, b.v1, a.v1);
    result->u2 = Blend(prev.info, dist, len, b.u2, a.u2);
    result->v2 = Blend(prev.info, dist, len, b.v2, a.v2);
    return true;
}

}  // namespace Pictrel
