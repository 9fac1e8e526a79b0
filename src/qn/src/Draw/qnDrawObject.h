// Drawing a QNS_OBJECT through GL: subobjects in order, their meshsets in
// order (or sorted by material and depth), for each the material step and
// then the vertex list bound as client arrays and the primitive list drawn in
// one call. The entry points differ in where the matrices come from: a
// palette, one base matrix (the bind pose), several of either (instances),
// and a CPU path that blends vertices between palette matrices. Common-format
// vertex lists are drawn in immediate mode (qnCommonVertex.cpp).
// Sections: [state] [object draws] [building blocks] [common format]
#pragma once
#include "Node/qnObject.h"

// ---- [state] -----------------------------------------------------------------
// Filled by the loops and handed to the material step for every pass.
extern QNS_DRAWCALLBACK_VAL qngDrawCallBackVal;
// Meshsets a subobject may hold for the sorted draw; a larger one is drawn in
// stored order (with a message).
constexpr Sint32 qnsSortMeshsetMax = 1024;

// ---- [object draws] ----------------------------------------------------------
// subobjtype: QNF_SUBOBJTYPE mask, 0x80000000 for all; flag: QNF_DRAWOBJ.
void qnDrawObject(const QNS_OBJECT* obj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                  QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
void qnDrawObjectInitialPose(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, const QNF_NODESTATUS* nodestatlist,
                             QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
// nodedepth: one view-space depth per node (larger is nearer).
void qnDrawObjectInitialPoseSort(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx,
                                 const QNF_NODESTATUS* nodestatlist, const Float* nodedepth,
                                 QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
void qnDrawMultiObject(const QNS_OBJECT* obj, const QNS_MATRIX** mtxpalptrlist,
                       const QNF_NODESTATUS** nodestatlistptrlist, QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag,
                       Sint32 num);
void qnDrawMultiObjectInitialPoseBaseMatrixList(const QNS_OBJECT* obj, const QNS_MATRIX* basemtxlist,
                                                const QNF_NODESTATUS** nodestatlistptrlist,
                                                QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag, Sint32 num);

// ---- [building blocks] -------------------------------------------------------
// Client arrays of a GL vertex list for palette drawing (weights and matrix
// indices to the shader in standard-shader mode).
void qnDrawObjectVertexList(const QNS_VTXLISTPTR* vlistptr, QNF_DRAWOBJ flag);
// The same with weights and matrix indices always off.
void qnDrawObjectVertexListInitialPose(const QNS_VTXLISTPTR* vlistptr, QNF_DRAWOBJ flag);
void qnDrawObjectPrimitiveList(const QNS_PRIMLISTPTR* plistptr, QNF_DRAWOBJ flag);
// One meshset blended on the CPU from the palette.
void qnDrawObjectVertexBlend(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                             const QNS_MATRIX* mtxpal, QNF_DRAWOBJ flag);

// ---- [common format] ---------------------------------------------------------
// mtxpal null: no skinning. Palette indices of weighted elements must be below
// the drawn object's nMtxPal; an element naming another is not sent.
void qnDrawObjectCommonVertex(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                              const QNS_MATRIX* mtxpal, QNF_DRAWOBJ flag);
void qnDrawObjectCommonVertexNormal(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                                    const QNS_MATRIX* mtxpal);
