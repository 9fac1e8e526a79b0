// Light motion: a copy of a light record with its channels animated.
#include "Light/qnLight.h"

#include <cstring>

namespace {
// Where one record kind keeps the animatable fields (null: the kind lacks it).
struct LightFields {
    // These point into the record given to FieldsOf, so a write through one changes that record in
    // place, and the table is usable only while the record stays alive.
    QNS_RGBA*       color = nullptr;
    Float*          intensity = nullptr;
    QNS_VECTOR*     vector = nullptr;   // direction of a parallel light, else the position
    QNS_VECTOR*     target = nullptr;
    Sint32*         inner = nullptr;    // angle (Angle32) or range (Float) by kind
    Sint32*         outer = nullptr;
    // Tells Apply which type sits behind inner and outer. Angle channels are skipped when it is
    // true and range channels when it is false, so integer bits never land in a Float range or the
    // reverse.
    bool            ranges = false;
    Float*          fallStart = nullptr;
    Float*          fallEnd = nullptr;
    QNE_ROTATETYPE* rotType = nullptr;
    QNS_ROTATE_A32* rotation = nullptr;
};

template <class T>
void Common(LightFields& f, T* l)
{
    f.color = &l->Color;
    f.intensity = &l->Intensity;
}

// The switch compares the whole masked word, so a type with two kind bits set matches no case and
// returns all null pointers. Apply tests for null in each branch, so such a record simply stays
// unchanged.
LightFields FieldsOf(QNF_LIGHTTYPE type, void* rec)
{
    LightFields f;
    switch (type & QNF_LIGHTTYPE_MASK) {
    case QNF_LIGHTTYPE_PARALLEL: {
        auto* l = static_cast<QNS_LIGHT_PARALLEL*>(rec);
        Common(f, l);
        f.vector = &l->Direction;
        break;
    }
    case QNF_LIGHTTYPE_POINT: {
        auto* l = static_cast<QNS_LIGHT_POINT*>(rec);
        Common(f, l);
        f.vector = &l->Position;
        f.fallStart = &l->FallOffStart, f.fallEnd = &l->FallOffEnd;
        break;
    }
    case QNF_LIGHTTYPE_TARGET_SPOT: {
        auto* l = static_cast<QNS_LIGHT_TARGET_SPOT*>(rec);
        Common(f, l);
        f.vector = &l->Position, f.target = &l->Target;
        f.inner = &l->InnerAngle, f.outer = &l->OuterAngle;
        f.fallStart = &l->FallOffStart, f.fallEnd = &l->FallOffEnd;
        break;
    }
    case QNF_LIGHTTYPE_ROTATION_SPOT: {
        auto* l = static_cast<QNS_LIGHT_ROTATION_SPOT*>(rec);
        Common(f, l);
        f.vector = &l->Position, f.rotType = &l->RotType, f.rotation = &l->Rotation;
        f.inner = &l->InnerAngle, f.outer = &l->OuterAngle;
        f.fallStart = &l->FallOffStart, f.fallEnd = &l->FallOffEnd;
        break;
    }
    case QNF_LIGHTTYPE_TARGET_DIRECTIONAL: {
        auto* l = static_cast<QNS_LIGHT_TARGET_DIRECTIONAL*>(rec);
        Common(f, l);
        f.vector = &l->Position, f.target = &l->Target;
        // The casts only carry the addresses through the shared Sint32 pointers; Apply turns them
        // back into Float pointers, guarded by ranges, before anything is written.
        f.inner = reinterpret_cast<Sint32*>(&l->InnerRange), f.outer = reinterpret_cast<Sint32*>(&l->OuterRange);
        f.ranges = true;
        f.fallStart = &l->FallOffStart, f.fallEnd = &l->FallOffEnd;
        break;
    }
    case QNF_LIGHTTYPE_ROTATION_DIRECTIONAL: {
        auto* l = static_cast<QNS_LIGHT_ROTATION_DIRECTIONAL*>(rec);
        Common(f, l);
        f.vector = &l->Position, f.rotType = &l->RotType, f.rotation = &l->Rotation;
        f.inner = reinterpret_cast<Sint32*>(&l->InnerRange), f.outer = reinterpret_cast<Sint32*>(&l->OuterRange);
        f.ranges = true;
        f.fallStart = &l->FallOffStart, f.fallEnd = &l->FallOffEnd;
        break;
    }
    default: break;  // standard GL records have no channels of their own
    }
    return f;
}

Uint32 Kind(const QNS_SUBMOTION& s) { return s.fIPType & QNF_SMOTIPTYPE_MASK; }

// For an interpolation kind not listed it returns false and leaves *v alone, which is why Apply
// can pass a record field directly and ignore the result: the field keeps its previous value.
bool EvalF1(const QNS_SUBMOTION& s, Float frame, Float* v)
{
    switch (Kind(s)) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF1(s.pKeyList, s.nKeyFrame, frame, v); return true;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF1(s.pKeyList, s.nKeyFrame, frame, v); return true;
    case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierF1(s.pKeyList, s.nKeyFrame, frame, v); return true;
    case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineF1(s.pKeyList, s.nKeyFrame, frame, v); return true;
    default: return false;
    }
}

// Three-component keys are evaluated for linear and constant interpolation only; Bezier and spline
// kinds return false with *v unchanged.
bool EvalF3(const QNS_SUBMOTION& s, Float frame, QNS_VECTOR* v)
{
    switch (Kind(s)) {
    case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearF3(s.pKeyList, s.nKeyFrame, frame, v); return true;
    case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantF3(s.pKeyList, s.nKeyFrame, frame, v); return true;
    default: return false;
    }
}

// The width flag in fType selects the key layout, with the 32-bit flag tested first. 16-bit keys
// have no Bezier case, and a channel with neither flag returns false without touching *v.
bool EvalAngle(const QNS_SUBMOTION& s, Float frame, Angle32* v)
{
    if (s.fType & QNF_SUBMOTION_ANGLE32) {
        switch (Kind(s)) {
        case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearA32_1(s.pKeyList, s.nKeyFrame, frame, v); return true;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA32_1(s.pKeyList, s.nKeyFrame, frame, v); return true;
        case QNF_SMOTIPTYPE_BEZIER: qnInterpolateBezierA32_1(s.pKeyList, s.nKeyFrame, frame, v); return true;
        case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA32_1(s.pKeyList, s.nKeyFrame, frame, v); return true;
        default: return false;
        }
    }
    if (s.fType & QNF_SUBMOTION_ANGLE16) {
        // The 16-bit interpolators write an Angle16, so the value goes through a local and is
        // widened afterwards; writing straight to v would fill just half of the 32-bit word.
        Angle16 a = 0;
        switch (Kind(s)) {
        case QNF_SMOTIPTYPE_LINEAR: qnInterpolateLinearA16_1(s.pKeyList, s.nKeyFrame, frame, &a); break;
        case QNF_SMOTIPTYPE_CONSTANT: qnInterpolateConstantA16_1(s.pKeyList, s.nKeyFrame, frame, &a); break;
        case QNF_SMOTIPTYPE_SISPLINE: qnInterpolateSISplineA16_1(s.pKeyList, s.nKeyFrame, frame, &a); break;
        default: return false;
        }
        *v = Angle32(a);
        return true;
    }
    return false;
}

// Only XZY and ZXY have a node bit of their own here; every other order gives 0, the same word as
// XYZ.
Uint32 RotateBits(QNE_ROTATETYPE t)
{
    return t == QNE_ROTATETYPE_XZY ? QNF_NODETYPE_ROTATE_XZY : t == QNE_ROTATETYPE_ZXY ? QNF_NODETYPE_ROTATE_ZXY : 0;
}

// One channel into its field; the first matching test of the channel word wins.
void Apply(const QNS_SUBMOTION& s, Float f, LightFields& L)
{
    // Each branch first checks that the record kind has the field, so a channel meant for another
    // kind is ignored, for example a target channel on a point light.
    const Uint32 ch = s.fType;
    if (const Uint32 c = ch & 0xE00000) {
        if (!L.color) return;
        if (c == 0xE00000) {
            // The key has three components, so they pass through a vector and are copied back one
            // by one; the alpha of the colour is not animated.
            QNS_VECTOR v = {L.color->r, L.color->g, L.color->b};
            if (EvalF3(s, f, &v)) L.color->r = v.x, L.color->g = v.y, L.color->b = v.z;
        } else if (c == 0x200000) {
            EvalF1(s, f, &L.color->r);
        } else if (c == 0x400000) {
            EvalF1(s, f, &L.color->g);
        } else if (c == 0x800000) {
            EvalF1(s, f, &L.color->b);
        }
    } else if (ch & 0x2000000) {
        if (L.intensity) EvalF1(s, f, L.intensity);
    } else if (ch & QNF_SUBMOTION_TRANSLATION_MASK) {
        // For a parallel light L.vector is the direction, so translation keys animate where the
        // light points rather than a place.
        if (L.vector) qnCalcMotionTranslate(&s, f, L.vector);
    } else if (ch & 0x4000000) {
        if (L.fallStart) EvalF1(s, f, L.fallStart);
    } else if (ch & 0x8000000) {
        if (L.fallEnd) EvalF1(s, f, L.fallEnd);
    } else if (const Uint32 t = ch & 0x1C0000) {
        // 0x1C0000 is the x, y and z bits together and takes one three-component key; a single bit
        // takes a one-value key. A pair such as 0xC0000 matches no case and changes nothing.
        if (!L.target) return;
        if (t == 0x1C0000) EvalF3(s, f, L.target);
        else if (t == 0x40000) EvalF1(s, f, &L.target->x);
        else if (t == 0x80000) EvalF1(s, f, &L.target->y);
        else if (t == 0x100000) EvalF1(s, f, &L.target->z);
    } else if (ch & 0x10000000) {
        if (L.inner && !L.ranges) EvalAngle(s, f, L.inner);
    } else if (ch & 0x20000000) {
        if (L.outer && !L.ranges) EvalAngle(s, f, L.outer);
    } else if (ch & QNF_SUBMOTION_ROTATION_MASK) {
        if (!L.rotation) return;
        // Works on a copy seeded with the current rotation, which is stored back only when the
        // evaluation returns 1. FieldsOf sets rotType together with rotation, so the null test
        // above covers both.
        QNS_ROTATE_A32 r = *L.rotation;
        QNS_QUATERNION q;
        // Quaternion keys change nothing a light keeps.
        if (qnCalcMotionRotate(&s, f, &r, &q, RotateBits(*L.rotType)) == 1) *L.rotation = r;
    } else if (ch & 0x40000000) {
        if (L.inner && L.ranges) EvalF1(s, f, reinterpret_cast<Float*>(L.inner));
    } else if (ch & 0x80000000u) {
        if (L.outer && L.ranges) EvalF1(s, f, reinterpret_cast<Float*>(L.outer));
    }
}
}  // namespace

// The order of tests must stay in step with Apply, because a word with several channel bits is
// evaluated as the first match. For 0x2200000 both take the red bit before the intensity bit, so
// the size is that of one float key.
Sint32 qnGetLightMotionKeySize(QNF_SUBMOTION_TYPE ch, QNF_SMOTIPTYPE ip)
{
    // The channels in the order Apply tests them.
    const Uint32 keyKind = ch & QNF_SUBMOTION_KEYKIND_MASK;
    if (const Uint32 c = ch & 0xE00000) return c == 0xE00000 ? qnGetFloat3KeySize(ip) : qnGetFloatKeySize(ip);
    if (ch & 0x2000000) return qnGetFloatKeySize(ip);
    // Other channel bits are stripped and only the translation and key-kind bits are passed on, so
    // the node sizing sees a plain translation channel.
    if (ch & QNF_SUBMOTION_TRANSLATION_MASK) return qnGetNodeMotionKeySize((ch & QNF_SUBMOTION_TRANSLATION_MASK) | keyKind, ip);
    if (ch & (0x4000000 | 0x8000000)) return qnGetFloatKeySize(ip);
    if (const Uint32 t = ch & 0x1C0000) return t == 0x1C0000 ? qnGetFloat3KeySize(ip) : qnGetFloatKeySize(ip);
    if (ch & (0x10000000 | 0x20000000)) return qnGetAngleKeySize(ch, ip);
    if (ch & QNF_SUBMOTION_ROTATION_MASK) return qnGetNodeMotionKeySize((ch & QNF_SUBMOTION_ROTATION_MASK) | keyKind, ip);
    if (ch & (0x40000000 | 0x80000000u)) return qnGetFloatKeySize(ip);
    return 0;
}

// Frames are mapped twice: the motion turns frame into G, then each submotion turns G into its own
// key frame f.
void qnCalcLightMotion(QNS_LIGHTPTR* dstptr, const QNS_LIGHTPTR* litptr, const QNS_MOTION* mot, Float frame)
{
    const Uint32 size = qnEstimateLightBufferSize(litptr->fType);
    dstptr->fType = litptr->fType;
    dstptr->pLight = reinterpret_cast<char*>(dstptr) + sizeof(QNS_LIGHTPTR);
    // The plain copy comes first so that each early return below still leaves a complete,
    // unanimated record in dstptr.
    std::memcpy(dstptr->pLight, litptr->pLight, size);
    if (!mot || !(mot->fType & QNF_MOTIONTYPE_LIGHT)) return;
    Float G;
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame)) return;
    // Channels act on a working copy, written back as a whole at the end.
    alignas(8) unsigned char work[sizeof(QNS_LIGHT_STANDARD_GL)];
    // The buffer has the size of the largest record, 100 bytes. Channels build on each other in
    // it, so separate red and green submotions both show in the result.
    std::memcpy(work, litptr->pLight, size);
    LightFields L = FieldsOf(litptr->fType, work);
    for (Sint32 i = 0; i < mot->nSubmotion; ++i) {
        const QNS_SUBMOTION& s = mot->pSubmotion[i];
        // Both ends of the range count: with 10 to 20, G = 20 is evaluated and 20.5 is skipped. A
        // skipped channel leaves its field at the value it already has.
        if (s.fType == 0 || s.nKeyFrame < 1 || !(s.StartFrame <= G && G <= s.EndFrame)) continue;
        Float f;
        if (!qnCalcMotionFrame(&f, s.fIPType, s.StartKeyFrame, s.EndKeyFrame, G)) continue;
        // Submotions run in list order, so when two drive the same field the later one wins.
        Apply(s, f, L);
    }
    std::memcpy(dstptr->pLight, work, size);
}
