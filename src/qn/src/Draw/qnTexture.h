// Texture lists (GL texture names a model's materials index at draw time),
// binding a list entry or a texture-info record on a unit, and the object
// statistics: what a model holds and what one draw call would send.
#pragma once
#include "Node/qnObject.h"

// Texture slot (unit) of a material texture: 0..7 with per-slot controls;
// higher units exist where the GL limit allows.
enum QNE_TEXSLOT : Sint32 {
    QNE_TEXSLOT_0 = 0, QNE_TEXSLOT_1, QNE_TEXSLOT_2, QNE_TEXSLOT_3,
    QNE_TEXSLOT_4, QNE_TEXSLOT_5, QNE_TEXSLOT_6, QNE_TEXSLOT_7,
    QNE_TEXSLOT_MAX,
};

struct QNS_OBJECT_MEASURE {
    Sint32 nObj, nSubobj, nNode, nMtx, nVtx, nPrim, nMeshset, nMaterial, nTex;
};

extern const QNS_TEXLIST* qngCurrentTextureList;  // null until a list is set

// Bytes of a list of num entries laid out by qnSetUpTexlist: the list header
// and its entries in one block (sized for this build's pointers).
Uint32 qnEstimateTexlistSize(Sint32 num);
// Lays the list out at buf (entries zeroed, right after the header) and
// stores its address in *texlist. buf needs qnEstimateTexlistSize(num) bytes,
// aligned for a pointer.
void   qnSetUpTexlist(QNS_TEXLIST** texlist, Sint32 num, void* buf);
Sint32 qnSetTextureList(const QNS_TEXLIST* pTexList);   // returns 1
// -1 when pTexList is null or no list is current (nothing written), else 1.
Sint32 qnGetTextureList(const QNS_TEXLIST** pTexList);
// Activates unit slot and binds pTexInfo's 2D texture; slots at or beyond the
// GL unit limit do nothing. Always 1.
Sint32 qnSetTexInfo(QNE_TEXSLOT slot, const QNS_TEXINFO* pTexInfo);
// num >= 0: pTexList becomes current and its entry num is bound; num < 0
// only activates the unit.
Sint32 qnSetTexture(QNE_TEXSLOT slot, const QNS_TEXLIST* pTexList, Sint32 num);
// Entry num of the current list; out of range or no list: unit activated only.
Sint32 qnSetTextureNum(QNE_TEXSLOT slot, Sint32 num);

void   qnSetUpObjectMeasure(QNS_OBJECT_MEASURE* measure);
Sint32 qnCountSubObject(const QNS_OBJECT* obj, QNF_SUBOBJTYPE subobjtype);
void   qnCalcMeasurePrimitiveList(const QNS_PRIMLISTPTR* plistptr, Sint32* pnPrim, Sint32* pnVtx);
// Adds to each record that is not null; mtxpal and flag do not change counts.
void   qnCalcObjectMeasure(QNS_OBJECT_MEASURE* staticobjmeasure, QNS_OBJECT_MEASURE* drawobjmeasure,
                           const QNS_OBJECT* obj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                           QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
