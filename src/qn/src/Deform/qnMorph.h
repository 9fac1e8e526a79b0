// Morph (blend-shape) objects: a copy of an object whose morphed vertex
// arrays have storage of their own, reset from the object and moved by the
// weighted targets each frame; weights from the game, a morph motion, or a
// blend of two weight palettes.
#pragma once
#include "Node/qnMotion.h"

struct QNS_MORPHTARGETPTR {
    Sint32          nVtxList;
    QNS_VTXLISTPTR* pMorphTarget;  // one entry per vertex list of the object; takes part with type 0x2
};
struct QNS_MORPHTARGETLIST {
    Sint32              nMorphTarget;
    QNS_MORPHTARGETPTR* pMorphTargetPtrList;
};
typedef QNS_OBJECT QNS_MORPHOBJ;  // an object with type bit 0x100

typedef Uint32 QNF_CALCMORPH;
constexpr QNF_CALCMORPH QNF_CALCMORPH_POSITION = 0x1, QNF_CALCMORPH_NORMAL = 0x2, QNF_CALCMORPH_TANGENT = 0x4,
    QNF_CALCMORPH_BINORMAL = 0x8, QNF_CALCMORPH_COLOR = 0x10, QNF_CALCMORPH_COLOR2 = 0x20,
    QNF_CALCMORPH_TEXCOORD0 = 0x40, QNF_CALCMORPH_TEXCOORD1 = 0x80, QNF_CALCMORPH_TEXCOORD2 = 0x100,
    QNF_CALCMORPH_TEXCOORD3 = 0x200, QNF_CALCMORPH_NORMALIZE_NORMAL = 0x400, QNF_CALCMORPH_NORMALIZE_TANGENT = 0x800,
    QNF_CALCMORPH_NORMALIZE_BINORMAL = 0x1000, QNF_CALCMORPH_COPY_OBJECT = 0x2000, QNF_CALCMORPH_BUFFER = 0x10000;
constexpr QNF_CALCMORPH QNF_CALCMORPH_ALL_CHANNELS = 0x3FF;
constexpr Uint32 QNF_SUBMOTION_MORPH_WEIGHT = 0x1000000;
constexpr Uint32 QNF_TARGETTYPE_MORPH = 0x2;  // a target's entry for a list takes part

struct QNS_MOTION_KEY_MORPH_WEIGHT           { Float Frame; Float Value; };
struct QNS_MOTION_KEY_MORPH_WEIGHT_BEZIER    { Float Frame; Float Value; QNS_MOTION_BEZIER_HANDLE Bhandle; };
struct QNS_MOTION_KEY_MORPH_WEIGHT_SI_SPLINE { Float Frame; Float Value; QNS_MOTION_SI_SPLINE_HANDLE Shandle; };
static_assert(sizeof(QNS_MOTION_KEY_MORPH_WEIGHT) == 8 && sizeof(QNS_MOTION_KEY_MORPH_WEIGHT_BEZIER) == 24 &&
              sizeof(QNS_MOTION_KEY_MORPH_WEIGHT_SI_SPLINE) == 16);

// The same obj, mtgt and flags go to the set-up and every evaluation.
Uint32 qnCalcMorphObjectBufferSize(const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt, QNF_CALCMORPH flag);
Uint32 qnInitMorphObject(QNS_MORPHOBJ* mobj, const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt,
                         QNF_CALCMORPH flag);
void   qnCalcMorphObject(QNS_MORPHOBJ* mobj, const QNS_OBJECT* obj, const QNS_MORPHTARGETLIST* mtgt,
                         const Float* mwpal, QNF_CALCMORPH flag);
void   qnDrawMorphObject(const QNS_MORPHOBJ* mobj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                         QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
void     qnCalcMorphMotion(Float* mwpal, const QNS_MORPHTARGETLIST* mtgt, const QNS_MOTION* mot, Float frame);
// Bytes of one weight key for a channel word and interpolation word (0 where
// none is evaluated); the loader checks key lists against it.
Sint32   qnGetMorphMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);
QNE_BOOL qnCalcMorphMotionWeight(const QNS_SUBMOTION* submot, Float frame, Float* weight);
void     qnBlendMorphWeightPalette(Float* dstmwpal, const Float* srcmwpal0, Float ratio0, const Float* srcmwpal1,
                                   Float ratio1, const QNS_MORPHTARGETLIST* mtgt);
void qnConvertPosition4sTo3f(QNS_VECTOR* dst, const Sint16* src, Sint32 nVertex);
void qnConvertNormal3bTo3f(QNS_VECTOR* dst, const Sint8* src, Sint32 nVertex);
void qnConvertNormal3sTo3f(QNS_VECTOR* dst, const Sint16* src, Sint32 nVertex);
