// CPU skinning: a pliable object is a private float copy of an object's
// blended vertex lists, laid out in one caller block; each frame the skinned
// positions and frames are written into it from the matrix palette, and the
// blended subobjects are drawn from it as rigid lists under one matrix.
#pragma once
#include "Node/qnObject.h"

typedef Uint32 QNF_CALCPLIABLE;
constexpr QNF_CALCPLIABLE QNF_CALCPLIABLE_BUFFER = 0x2;  // skinned data in GL buffer objects

struct QNS_PLIABLEOBJ {
    QNF_CALCPLIABLE   flag;
    const QNS_OBJECT* pObject;  // not modified; must outlive the pliable object
    Uint32            Size;     // bytes of the whole block, head included
    QNS_VTXLISTPTR*   pBuffer;  // one entry per vertex list of the object
};

// The block: head, the table, one node word per list, then per skinned list
// its descriptor, array records and (without the buffer flag) its data.
// A list with more than 16 matrices or more than 4 indices a vertex is not
// skinned (message; its entry stays {0, null}).
Uint32 qnCalcPliableObjectBufferSize(const QNS_OBJECT* obj, QNF_CALCPLIABLE flag);
Uint32 qnInitPliableObject(QNS_PLIABLEOBJ* pobj, const QNS_OBJECT* obj, QNF_CALCPLIABLE flag);
void   qnCalcPliableObject(QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* mtxpal, QNF_CALCPLIABLE flag);
void   qnCalcPliableObjectNodeStatusList(QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* mtxpal,
                                         const QNF_NODESTATUS* nodestatlist, QNF_CALCPLIABLE flag);
void   qnDrawPliableObject(const QNS_PLIABLEOBJ* pobj, const QNS_MATRIX* drawmtx, const QNF_NODESTATUS* nodestatlist,
                           QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag);
void   qnDrawMultiPliableObject(QNS_PLIABLEOBJ** pobjptrlist, const QNS_MATRIX** drawmtxptrlist,
                                const QNF_NODESTATUS** nodestatlistptrlist, QNF_SUBOBJTYPE subobjtype,
                                QNF_DRAWOBJ flag, Sint32 num);
void   qnDeleteBufferPliableObjectGL(QNS_PLIABLEOBJ* pobj);
void   qnExitPliableObject(QNS_PLIABLEOBJ* pobj);
