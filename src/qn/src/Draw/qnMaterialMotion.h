// Material motion: a shallow copy of an object whose material table points
// at private copies of exactly the material parts a motion animates; each
// evaluation restores those parts from the source and applies the channels.
#pragma once
#include "Node/qnMotion.h"

constexpr Uint32 QNF_MATMOT_DIFFUSE_R = 0x200, QNF_MATMOT_DIFFUSE_G = 0x400, QNF_MATMOT_DIFFUSE_B = 0x800,
    QNF_MATMOT_DIFFUSE_RGB = 0xE00, QNF_MATMOT_DIFFUSE_A = 0x1000, QNF_MATMOT_SPECULAR_R = 0x2000,
    QNF_MATMOT_SPECULAR_G = 0x4000, QNF_MATMOT_SPECULAR_B = 0x8000, QNF_MATMOT_SPECULAR_RGB = 0xE000,
    QNF_MATMOT_SPECULAR_LEVEL = 0x10000, QNF_MATMOT_GLOSS = 0x20000, QNF_MATMOT_AMBIENT_R = 0x40000,
    QNF_MATMOT_AMBIENT_G = 0x80000, QNF_MATMOT_AMBIENT_B = 0x100000, QNF_MATMOT_AMBIENT_RGB = 0x1C0000,
    QNF_MATMOT_TEXTURE_PATTERN = 0x200000, QNF_MATMOT_TEXTURE_BLEND = 0x400000, QNF_MATMOT_TEXTURE_OFFSET_U = 0x800000,
    QNF_MATMOT_TEXTURE_OFFSET_V = 0x1000000, QNF_MATMOT_TEXTURE_OFFSET_UV = 0x1800000, QNF_MATMOT_USER = 0x2000000;

// The submotion's Id word read as two signed halves: the material index
// (Id0, first in memory) and the texture index (Id1).
inline Sint32 qnMaterialMotionId0(const QNS_SUBMOTION* s) { return Sint16(Uint32(s->Id) & 0xFFFF); }
inline Sint32 qnMaterialMotionId1(const QNS_SUBMOTION* s) { return Sint16(Uint32(s->Id) >> 16); }
inline Sint32 qnMakeMaterialMotionId(Sint32 id0, Sint32 id1) { return Sint32(Uint32(Uint16(id0)) | (Uint32(Uint16(id1)) << 16)); }

Uint32 qnCalcMaterialMotionObjectBufferSize(const QNS_OBJECT* obj, const QNS_MOTION* mmot);
void   qnInitMaterialMotionObject(QNS_OBJECT* mmobj, const QNS_OBJECT* obj, const QNS_MOTION* mmot);
void   qnCalcMaterialMotion(QNS_OBJECT* mmobj, const QNS_OBJECT* obj, const QNS_MOTION* mmot, Float frame);
// Bytes of one key that the material motion reads for a channel word and
// interpolation word (0 where it evaluates none); the loader checks key lists
// against it.
Sint32 qnGetMaterialMotionKeySize(QNF_SUBMOTION_TYPE fType, QNF_SMOTIPTYPE fIPType);
void   qnDrawMaterialMotionObject(const QNS_OBJECT* mmobj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                                  QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);

QNE_BOOL qnInterpolateFloat(Float* dst, const QNS_SUBMOTION* submot, Float frame);
QNE_BOOL qnInterpolateFloat2(QNS_TEXCOORD* dst, const QNS_SUBMOTION* submot, Float frame);
QNE_BOOL qnInterpolateFloat3(QNS_VECTOR* dst, const QNS_SUBMOTION* submot, Float frame);
QNE_BOOL qnInterpolateUint32(Uint32* dst, const QNS_SUBMOTION* submot, Float frame);
QNE_BOOL qnInterpolateSint32(Sint32* dst, const QNS_SUBMOTION* submot, Float frame);
