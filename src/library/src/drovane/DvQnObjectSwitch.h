// The process-wide switches every model draw of the engine passes to the
// graphics library (draw flags, draw type, circumsphere, matrix-calculation,
// duplicate and view-clipping switches, per-fragment light counts) and the
// statistics of what was drawn. Each and-or setter computes
// new = (old AND and) OR or.
#pragma once
#include "Draw/qnMaterial.h"
#include "Draw/qnTexture.h"
#include "PxTypes.h"

// Draw-flag fields the engine writes (64-bit masks: the upper word is live).
constexpr QNF_DRAWOBJ DV_DRAWFLAG_DEPTH_WRITE_MASK = 0x8ull;           // set: no depth writes
constexpr QNF_DRAWOBJ DV_DRAWFLAG_FRAGLIGHT_MASK   = 0xF0000ull;       // parallel 16-17, point 18-19
constexpr QNF_DRAWOBJ DV_DRAWFLAG_LODBIAS          = 1ull << 26;
constexpr QNF_DRAWOBJ DV_DRAWFLAG_TEXOFFSET        = 1ull << 28;
constexpr QNF_DRAWOBJ DV_DRAWFLAG_STDSHADER        = 1ull << 33;       // vertex blending in the shader
// The shader user profile has one field, bits 34-41, whoever sets it: the
// render context's profile and an environment's forced profile are both
// merged there in this form, never as a bare number.
constexpr PxSint32    DV_DRAWFLAG_USER_PROFILE_SHIFT = QNF_DRAWOBJ_USERPROFILE_SHIFT;
constexpr QNF_DRAWOBJ DV_DRAWFLAG_USER_PROFILE_MASK  = 0xFFull << DV_DRAWFLAG_USER_PROFILE_SHIFT;
// Texture kinds excluded: bit 11 and bits 42-57.
constexpr QNF_DRAWOBJ DV_DRAWFLAG_TEX_DISABLE_MASK = 0x800ull | (0xFFFFull << QNF_DRAWOBJ_TEXEXCLUDE_SHIFT);
constexpr QNF_DRAWOBJ DV_DRAWFLAG_USER_SAMPLER_MASK = 0x3Full << QNF_DRAWOBJ_USERSAMPLER_SHIFT;

inline constexpr QNF_DRAWOBJ DvDrawFlagUserProfile(PxUint32 profile)
{
    return QNF_DRAWOBJ(profile & 0xFFu) << DV_DRAWFLAG_USER_PROFILE_SHIFT;
}

// ---- switches (initial values in brackets) ----
void        DvQnObjectSetDrawFlag(QNF_DRAWOBJ andMask, QNF_DRAWOBJ orMask);   // [0xF0000]
QNF_DRAWOBJ DvQnObjectGetDrawFlag();
// Draw type: bits 0-2 sub-object kinds (5 opaque phase, 2 translucent
// phase), bit 8 rigid, bit 9 vertex-blended sub-objects. [0x307]
void     DvQnObjectSetDrawType(PxUint32 andMask, PxUint32 orMask);
PxUint32 DvQnObjectGetDrawType();
void     DvQnObjectSetCsFlag(PxUint32 andMask, PxUint32 orMask);          // [0]
PxUint32 DvQnObjectGetCsFlag();
// Counts 0..3 each (higher bits dropped), kept in draw-flag position. [3, 3]
void        DvQnSetShaderFragmentLightNum(PxSint32 parallel, PxSint32 point);
void        DvQnGetShaderFragmentLightNum(PxSint32* parallel, PxSint32* point);
QNF_DRAWOBJ DvQnGetShaderFragmentLightFlag();
void     DvQnObjectSetCalcMtxFlag(PxUint32 flag);                        // [1]
PxUint32 DvQnObjectGetCalcMtxFlag();
void     DvQnObjectSetDuplicateFlag(PxUint32 flag);                      // [0]
PxUint32 DvQnObjectGetDuplicateFlag();
void     DvQnSetViewClipping(PxUint32 flag);                             // [1]
PxUint32 DvQnGetViewClipping();

// ---- statistics: accumulated until reset ----
void    DvQnResetObjectMeasureParam();
void    DvQnGetObjectMeasureParam(QNS_OBJECT_MEASURE* out);   // null ignored
PxSint32 DvQnGetObjectMeasureNvtx();
void    _AddObjectMeasureParam(const QNS_OBJECT_MEASURE* add);  // null ignored
// What one draw of the object with this node-status list and draw type
// sends, added num times; nothing for a null object.
void DvQnAddObjectMeasureParam(const QNS_OBJECT* object, const QNF_NODESTATUS* nodeStatus, PxUint32 drawType,
                               PxSint32 num);
