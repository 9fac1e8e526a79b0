// Debug drawing: lines along vertex normals, tangents and binormals in place
// of the surfaces; flat colouring of the surfaces by strip, meshset, material,
// weight count, texture count or shader, and the wire colour; the bounding
// volumes of an object, its nodes and meshsets coloured by their clip result.
// Sections: [settings] [matrices] [colouring] [normals] [bounding volumes]
#pragma once
#include "Node/qnMotion.h"

// ---- [settings] --------------------------------------------------------------
extern Float    qngNormalLength, qngTangentLength, qngBinormalLength;  // 1.0
extern QNS_RGBA qngNormalColor;     // white
extern QNS_RGBA qngTangentColor;    // red
extern QNS_RGBA qngBinormalColor;   // green
extern QNS_RGBA qngWireColor;       // white
extern QNS_RGBA qngObjCircumCol;    // (1, 1, 1, 0.3)
extern QNS_RGBA qngNodeCircumCol[8];
extern QNS_RGBA qnsMsstCircumCol[8];
constexpr Sint32 qnsCircumPointNum = 120;
extern QNS_VECTOR qngCircumPoint[qnsCircumPointNum];
extern Uint32   qnsDrawCsFlag;

void qnSetNormalLength(Float len);
void qnSetTangentLength(Float len);
void qnSetBinormalLength(Float len);
void qnSetNormalColor(Float r, Float g, Float b, Float a);
void qnSetTangentColor(Float r, Float g, Float b, Float a);
void qnSetBinormalColor(Float r, Float g, Float b, Float a);
void qnSetWireColor(Float r, Float g, Float b, Float a);

// ---- [matrices] --------------------------------------------------------------
// Inverse transpose of the upper-left 3x3 of src into the same elements of
// dst (the others untouched); nine zeros when src is singular.
void qnInvertTransposeMatrix33(QNS_MATRIX* dst, const QNS_MATRIX* src);
// The cofactors only: right directions, lengths scaled by the determinant.
void qnInvertTransposeMatrix33NotNormalized(QNS_MATRIX* dst, const QNS_MATRIX* src);

// ---- [colouring] -------------------------------------------------------------
void qnPutWireColor();
void qnPutFixedMaterialGL();
void qnSetDivColor(Float r, Float g, Float b, Float a);
void qnSetDivColorRandom(Uint32 seed);
void qnSetDivColorRandomA(Sint32 n, const Uint32* seeds);
void qnPutColorStrip(Sint32 iStrip, Sint32 iMeshset, Sint32 iSubobj);
void qnPutColorMeshset(Sint32 iMeshset, Sint32 iSubobj);
void qnPutColorMaterial(Sint32 iMaterial);
void qnPutColorNWeight(const QNS_VTXLISTPTR* vlistptr);
void qnPutColorNTexture(Sint32 nTexture);

// ---- [normals] ---------------------------------------------------------------
// Lines for one GL vertex list and its GL primitive list; flag 0x100 normals,
// 0x200 tangents and binormals. mtxpal null: the model-view matrix.
void qnDrawObjectNormal(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr, const QNS_MATRIX* mtxpal,
                        QNF_DRAWOBJ flag);

// ---- [bounding volumes] ------------------------------------------------------
void qnInitCircumsphere();
void qnSetCircumsphereColor(Uint32 dstflag, Sint32 colnum, const QNS_RGBA* col);
void qnSetClipBoundColor(Uint32 dstflag, Sint32 colnum, const QNS_RGBA* col);
// Colour slot of a clip result (0x1 added for hidden shapes).
Sint32 qnEstCircumColNum(Uint32 clip);
void qnDrawCircumsphereCore(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx, const QNS_RGBA* col,
                            QNE_BOOL trans);
void qnDrawClipBoxCore(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx,
                       const QNS_RGBA* col, QNE_BOOL trans);
void qnDrawCircumsphere(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawClipBound(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawCircumsphereMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                              QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawClipBoundMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                           QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawCircumsphereTRSList(const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                               QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawClipBoundTRSList(const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                            QNS_MATRIXSTACK* mstk, Uint32 flag);
void qnDrawClipSphere(const QNS_VECTOR* center, Float radius, const QNS_MATRIX* mtx);
void qnDrawClipBox(const QNS_VECTOR* center, Float sx, Float sy, Float sz, const QNS_MATRIX* mtx);
