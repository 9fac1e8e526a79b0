// Frame mapping by play mode and the channel evaluators of node motions.
#include "Node/qnMotion.h"

#include <cmath>

// Turns a play-time frame into channel values for node motions. qnCalcMotionFrame maps the frame
// by a play mode and tells whether to evaluate at all; the channel evaluators then take the mapped
// frame, pick an interpolator from the submotion's channel and interpolation words, and write only
// the outputs that channel covers. The key-size functions give the stride that the same pairs of
// words imply, so both sides must change together. The only shared state is the user-motion
// callback pointer and the trigger time defined here.
QNS_NODEUSRMOT_CALLBACK_FUNC qngNodeUserMotionCallbackFunc = nullptr;
Float qngNodeUserMotionTriggerTime = 1.0f;

namespace {

// Whole periods of x toward minus infinity, as the loop and mirror modes
// count them; a zero-length range (x not finite) counts none.
inline Sint32 Periods(Float x)
{
    // The negated comparison also catches NaN, so 0/0 from an empty range ends here together with
    // infinities. The 2.0e9 limit keeps the cast below within Sint32.
    if (!(std::fabs(x) < 2.0e9f)) return 0;
    // The cast truncates toward zero, hence the extra step down for negatives: 2.75 gives 2, while
    // -0.25 gives 0 and then -1.
    Sint32 n = Sint32(x);
    if (x < 0.0f) n -= 1;
    return n;
}

// fIPType also carries the submotion's own play mode, so it must be masked before it is compared
// with a kind.
inline Uint32 Kind(const QNS_SUBMOTION* s) { return s->fIPType & QNF_SMOTIPTYPE_MASK; }
// Compares the whole key-kind field, so a word with both angle bits set does not count as 16-bit
// and is evaluated as 32-bit.
inline bool Is16(const QNS_SUBMOTION* s) { return (s->fType & QNF_SUBMOTION_KEYKIND_MASK) == QNF_SUBMOTION_ANGLE16; }

}  // namespace

Sint32 qnCalcMotionFrame(Float* dstframe, Uint32 fType, Float startframe, Float endframe, Float frame)
{
    const Float S = startframe, E = endframe, F = frame;
    // Trigger motions skip the play mode: the frame passes through unmapped and the range is
    // extended past its end. With S = 0, E = 10 and a trigger time of 1, frames from 0 up to but
    // not including 11 are accepted.
    if (fType & QNF_MOTIONTYPE_TRIGGER) {
        *dstframe = F;
        return (S <= F && F < E + qngNodeUserMotionTriggerTime) ? 1 : 0;
    }
    switch (fType & QNF_MOTIONTYPE_PLAYMODE_MASK) {
    // The range is half open, so E itself returns 0. *dstframe is written even then.
    case QNF_MOTIONTYPE_ONCE:
        *dstframe = F;
        return (S <= F && F < E) ? 1 : 0;
    case QNF_MOTIONTYPE_CLAMP:
        *dstframe = F < S ? S : (F >= E ? E : F);
        return 1;
    case QNF_MOTIONTYPE_LOOP: {
        // Frames already in range are passed through untouched, without rounding from the division
        // and multiplication below.
        if (S <= F && F < E) {
            *dstframe = F;
            return 1;
        }
        const Float L = E - S;
        // With S = 10 and E = 30, frame 75 gives 65 / 20 = 3.25, so n = 3 and the result is 15;
        // frame 5 gives -0.25, so n = -1 and the result is 25. Frame E counts one full period and
        // lands on S. An empty range gives n = 0 and leaves the frame as it is.
        const Sint32 n = Periods((F - S) / L);
        *dstframe = F - L * Float(n);
        return 1;
    }
    case QNF_MOTIONTYPE_MIRROR: {
        const Float L = E - S;
        const Sint32 n = Periods((F - S) / L);
        // Odd periods run backwards. With S = 10 and E = 30, frame 35 has n = 1 and gives 10 - 25
        // + 40 = 25, five frames back from the end. The bit test also holds for negative n: frame
        // 5 has n = -1 and gives 10 + 5 + 0 = 15.
        if (n & 1) *dstframe = S - (F - S) + L * Float(n + 1);
        else *dstframe = F - L * Float(n);
        return 1;
    }
    // Reached when no play mode bit is set, or several, since the masked field is compared as a
    // whole.
    default:
        *dstframe = F;
        return 0;
    }
}

Sint32 qnGetFloatKeySize(QNF_SMOTIPTYPE fIPType)
{
    switch (fIPType & QNF_SMOTIPTYPE_MASK) {
    case QNF_SMOTIPTYPE_LINEAR:
    case QNF_SMOTIPTYPE_CONSTANT: return Sint32(sizeof(QNS_MOTION_KEY_TRANSLATION_X));
    case QNF_SMOTIPTYPE_BEZIER: return Sint32(sizeof(QNS_MOTION_KEY_FLOAT_BEZIER));
    case QNF_SMOTIPTYPE_SISPLINE: return Sint32(sizeof(QNS_MOTION_KEY_FLOAT_SI_SPLINE));
    default: return 0;
    }
}

Sint32 qnGetFloat3KeySize(QNF_SMOTIPTYPE fIPType)
{
    const Uint32 kind = fIPType & QNF_SMOTIPTYPE_MASK;
    return kind == QNF_SMOTIPTYPE_LINEAR || kind == QNF_SMOTIPTYPE_CONSTANT ? Sint32(sizeof(QNS_MOTION_KEY_FLOAT3)) : 0;
}

Sint32 qnGetAngleKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType)
{
    // The camera and light angle evaluators test bit 0x8, then bit 0x10.
    const Uint32 kind = fIPType & QNF_SMOTIPTYPE_MASK;
    // 32-bit angle keys have the same sizes as float keys, so the float table serves both.
    if (fType & QNF_SUBMOTION_ANGLE32) return qnGetFloatKeySize(fIPType);
    if (!(fType & QNF_SUBMOTION_ANGLE16)) return 0;
    if (kind == QNF_SMOTIPTYPE_LINEAR || kind == QNF_SMOTIPTYPE_CONSTANT) return Sint32(sizeof(QNS_MOTION_KEY_ROTATION_X_A16));
    return kind == QNF_SMOTIPTYPE_SISPLINE ? Sint32(sizeof(QNS_MOTION_KEY_ANGLE16_SI_SPLINE)) : 0;
}

// The channel groups are tested in a fixed order and the first one present decides. Quaternion and
// three-angle sizes do not depend on the interpolation word; qnCalcMotionRotate is what turns down
// kinds it cannot evaluate.
Sint32 qnGetNodeMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType)
{
    const Uint32 kind = fIPType & QNF_SMOTIPTYPE_MASK;
    const bool lc = kind == QNF_SMOTIPTYPE_LINEAR || kind == QNF_SMOTIPTYPE_CONSTANT;
    const auto scalar = [&]() -> Sint32 {
        if (lc) return 8;
        if (kind == QNF_SMOTIPTYPE_BEZIER) return 24;
        if (kind == QNF_SMOTIPTYPE_SISPLINE) return 16;
        return 0;
    };
    const bool a16 = (fType & QNF_SUBMOTION_KEYKIND_MASK) == QNF_SUBMOTION_ANGLE16;
    if (Uint32 r = fType & QNF_SUBMOTION_ROTATION_MASK) {
        if (r == QNF_SUBMOTION_QUATERNION) return 20;
        if (r == QNF_SUBMOTION_ROTATION_XYZ) return a16 ? 8 : 16;
        if (r == QNF_SUBMOTION_ROTATION_X || r == QNF_SUBMOTION_ROTATION_Y || r == QNF_SUBMOTION_ROTATION_Z) {
            if (!a16) return scalar();
            return lc ? 4 : (kind == QNF_SMOTIPTYPE_SISPLINE ? 12 : 0);
        }
        // Two-axis combinations such as X with Y (0x1800) have no layout.
        return 0;
    }
    if (Uint32 t = fType & QNF_SUBMOTION_TRANSLATION_MASK)
        return t == QNF_SUBMOTION_TRANSLATION_XYZ ? (lc ? 16 : 0) : scalar();
    if (Uint32 s = fType & QNF_SUBMOTION_SCALING_MASK)
        return s == QNF_SUBMOTION_SCALING_XYZ ? (lc ? 16 : 0) : scalar();
    // The trigger interpolation has a key layout only for integer user data.
    if (fType & QNF_SUBMOTION_USER_UINT32) return (lc || kind == QNF_SMOTIPTYPE_TRIGGER) ? 8 : 0;
    if (fType & QNF_SUBMOTION_USER_FLOAT) return scalar();
    if (fType & QNF_SUBMOTION_NODEHIDE) return kind == QNF_SMOTIPTYPE_CONSTANT ? 8 : 0;
    return 0;
}

namespace {

// One float of a single-axis channel by the float members.
bool EvalF1(const QNS_SUBMOTION* s, Float frame, Float* out)
{
    switch (Kind(s)) {
    case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearF1(s->pKeyList, s->nKeyFrame, frame, out); return true;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF1(s->pKeyList, s->nKeyFrame, frame, out); return true;
    case QNF_SMOTIPTYPE_BEZIER:   qnInterpolateBezierF1(s->pKeyList, s->nKeyFrame, frame, out); return true;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineF1(s->pKeyList, s->nKeyFrame, frame, out); return true;
    default: return false;
    }
}

// Translation and scaling share their evaluation; axis values are the
// group's X, Y, Z and XYZ words.
Sint32 EvalVector(const QNS_SUBMOTION* s, Float frame, QNS_VECTOR* v, Uint32 group, Uint32 x, Uint32 y,
                  Uint32 z, Uint32 xyz)
{
    // The interpolators require at least one key, so an empty list must stop here.
    if (s->nKeyFrame < 1) return 0;
    const Uint32 ch = s->fType & group;
    if (ch == xyz) {
        switch (Kind(s)) {
        case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearF3(s->pKeyList, s->nKeyFrame, frame, v); return 1;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF3(s->pKeyList, s->nKeyFrame, frame, v); return 1;
        default: return 0;
        }
    }
    // Only the selected component is written, so separate X, Y and Z channels can fill one vector
    // in turn. A two-axis word matches none of them and leaves the vector untouched.
    Float* dst = ch == x ? &v->x : ch == y ? &v->y : ch == z ? &v->z : nullptr;
    if (!dst) return 0;
    return EvalF1(s, frame, dst) ? 1 : 0;
}

}  // namespace

Sint32 qnCalcMotionTranslate(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* tv)
{
    return EvalVector(submot, frame, tv, QNF_SUBMOTION_TRANSLATION_MASK, QNF_SUBMOTION_TRANSLATION_X,
                      QNF_SUBMOTION_TRANSLATION_Y, QNF_SUBMOTION_TRANSLATION_Z, QNF_SUBMOTION_TRANSLATION_XYZ);
}

Sint32 qnCalcMotionScale(const QNS_SUBMOTION* submot, Float frame, QNS_VECTOR* sv)
{
    return EvalVector(submot, frame, sv, QNF_SUBMOTION_SCALING_MASK, QNF_SUBMOTION_SCALING_X,
                      QNF_SUBMOTION_SCALING_Y, QNF_SUBMOTION_SCALING_Z, QNF_SUBMOTION_SCALING_XYZ);
}

// The return value tells the caller which output to read, as the same Euler channel yields angles
// under linear or constant interpolation but a quaternion under lerp, slerp or squad. On 0 neither
// output is written.
Sint32 qnCalcMotionRotate(const QNS_SUBMOTION* s, Float frame, QNS_ROTATE_A32* rv, QNS_QUATERNION* rq,
                          Uint32 rtype)
{
    if (s->nKeyFrame < 1) return 0;
    const Uint32 ch = s->fType & QNF_SUBMOTION_ROTATION_MASK;
    const Uint32 kind = Kind(s);
    const void* k = s->pKeyList;
    const Sint32 n = s->nKeyFrame;
    if (ch == QNF_SUBMOTION_QUATERNION) {
        switch (kind) {
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantQuat_4(k, n, frame, rq); return 2;
        case QNF_SMOTIPTYPE_LERP:     qnInterpolateLerpQuat_4(k, n, frame, rq); return 2;
        case QNF_SMOTIPTYPE_SLERP:    qnInterpolateSlerpQuat_4(k, n, frame, rq); return 2;
        case QNF_SMOTIPTYPE_SQUAD:    qnInterpolateSquadQuat_4(k, n, frame, rq); return 2;
        default: return 0;
        }
    }
    if (ch == QNF_SUBMOTION_ROTATION_XYZ) {
        if (Is16(s)) {
            // Holds the 16-bit result until it is widened into rv. The quaternion cases and the
            // default return early, so it is never copied unset.
            QNS_ROTATE_A16 a;
            switch (kind) {
            case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearA16_3(k, n, frame, &a); break;
            case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA16_3(k, n, frame, &a); break;
            case QNF_SMOTIPTYPE_LERP:     qnInterpolateLerpA16_3(k, n, frame, rq, rtype); return 2;
            case QNF_SMOTIPTYPE_SLERP:    qnInterpolateSlerpA16_3(k, n, frame, rq, rtype); return 2;
            case QNF_SMOTIPTYPE_SQUAD:    qnInterpolateSquadA16_3(k, n, frame, rq, rtype); return 2;
            default: return 0;
            }
            *rv = {a.x, a.y, a.z};
            return 1;
        }
        switch (kind) {
        case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearA32_3(k, n, frame, rv); return 1;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA32_3(k, n, frame, rv); return 1;
        case QNF_SMOTIPTYPE_LERP:     qnInterpolateLerpA32_3(k, n, frame, rq, rtype); return 2;
        case QNF_SMOTIPTYPE_SLERP:    qnInterpolateSlerpA32_3(k, n, frame, rq, rtype); return 2;
        case QNF_SMOTIPTYPE_SQUAD:    qnInterpolateSquadA32_3(k, n, frame, rq, rtype); return 2;
        default: return 0;
        }
    }
    Angle32* dst = ch == QNF_SUBMOTION_ROTATION_X ? &rv->x
                 : ch == QNF_SUBMOTION_ROTATION_Y ? &rv->y
                 : ch == QNF_SUBMOTION_ROTATION_Z ? &rv->z : nullptr;
    if (!dst) return 0;
    // 16-bit single angles have no Bezier form, matching the size of 0 that qnGetNodeMotionKeySize
    // gives for that pair.
    if (Is16(s)) {
        Angle16 a;
        switch (kind) {
        case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearA16_1(k, n, frame, &a); break;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA16_1(k, n, frame, &a); break;
        case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA16_1(k, n, frame, &a); break;
        default: return 0;
        }
        *dst = a;
        return 1;
    }
    switch (kind) {
    case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearA32_1(k, n, frame, dst); return 1;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA32_1(k, n, frame, dst); return 1;
    case QNF_SMOTIPTYPE_BEZIER:   qnInterpolateBezierA32_1(k, n, frame, dst); return 1;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA32_1(k, n, frame, dst); return 1;
    default: return 0;
    }
}

QNE_BOOL qnCalcMotionUserData(QNS_NODEUSRMOT_CALLBACK_VAL* val, const QNS_SUBMOTION* s, Float frame)
{
    // Without a registered callback nobody would receive the value, so the keys are not evaluated.
    // This function only fills the value and does not call the callback.
    if (!qngNodeUserMotionCallbackFunc || s->nKeyFrame < 1) return QNE_FALSE;
    // Clears the union shared with FValue, so an interpolation that is not handled below still
    // reports 0, or 0.0 when read as a float.
    val->IValue = 0;
    if (s->fType & QNF_SUBMOTION_USER_UINT32) {
        switch (Kind(s)) {
        case QNF_SMOTIPTYPE_LINEAR:   qnInterpolateLinearU1(s->pKeyList, s->nKeyFrame, frame, &val->IValue); break;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantU1(s->pKeyList, s->nKeyFrame, frame, &val->IValue); break;
        case QNF_SMOTIPTYPE_TRIGGER:
            // A trigger channel can decline a frame; QNE_FALSE then tells the caller there is
            // nothing to report.
            if (!qnInterpolateTriggerU1(s->pKeyList, s->nKeyFrame, frame, &val->IValue)) return QNE_FALSE;
            break;
        default: break;
        }
    } else if (s->fType & QNF_SUBMOTION_USER_FLOAT) {
        EvalF1(s, frame, &val->FValue);
    }
    return QNE_TRUE;
}

Sint32 qnCalcMotionNodeHide(const QNS_SUBMOTION* s, Float frame)
{
    // Returning 0 for an unsuitable channel looks the same to the caller as a key whose stored
    // value is 0.
    if (s->nKeyFrame < 1 || !(s->fType & QNF_SUBMOTION_NODEHIDE) || Kind(s) != QNF_SMOTIPTYPE_CONSTANT) return 0;
    Sint32 v;
    qnInterpolateConstantS32_1(s->pKeyList, s->nKeyFrame, frame, &v);
    return v;
}
