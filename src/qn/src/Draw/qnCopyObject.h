// A second layout of an object in one caller buffer: an independent copy, or
// a copy whose vertex and index data live in GL buffer objects; uploading an
// object's lists into buffer objects in place, and deleting them again.
// Every routine returns the bytes it uses and writes only when its
// destination is not null, so a call with null is the size query. Records
// are laid one after another, each at its own alignment (this build's record
// sizes, pointers included); raw data is padded to 4 bytes.
#pragma once
#include "Node/qnObject.h"

typedef Uint32 QNF_COPYOBJ;  // accepted, no effect
typedef Uint32 QNF_BINDOBJ;
constexpr QNF_BINDOBJ QNF_BINDOBJ_KEEP_BLEND_CLIENT = 0x1;  // weighted lists stay in client memory
constexpr QNF_BINDOBJ QNF_BINDOBJ_PER_ARRAY = 0x2;          // arrays moved one by one

Uint32 qnCalcObjectSize(const QNS_OBJECT* obj);
Uint32 qnCopyObject(QNS_OBJECT* dstobj, const QNS_OBJECT* srcobj, QNF_COPYOBJ flag);
Uint32 qnCopyMaterialList(QNS_MATERIALPTR* dstmatptr, const QNS_MATERIALPTR* srcmatptr, Sint32 nMaterial,
                          QNF_COPYOBJ flag);
Uint32 qnCopyVertexList(QNS_VTXLISTPTR* dstvlist, const QNS_VTXLISTPTR* srcvlist, Sint32 nVtxList, QNF_COPYOBJ flag);
Uint32 qnCopyPrimitiveList(QNS_PRIMLISTPTR* dstplist, const QNS_PRIMLISTPTR* srcplist, Sint32 nPrimList,
                           QNF_COPYOBJ flag);
Uint32 qnCopySubobjList(QNS_SUBOBJ* pSubobjListDst, const QNS_SUBOBJ* pSubobjListSrc, Sint32 nSubobj,
                        QNF_COPYOBJ flag);

Uint32 qnCalcBindBufferObjectSizeGL(const QNS_OBJECT* obj, QNF_BINDOBJ flag);
Uint32 qnBindBufferObjectGL(QNS_OBJECT* dstobj, const QNS_OBJECT* srcobj, QNF_BINDOBJ flag);
Uint32 qnBindBufferVertexListGL(QNS_VTXLISTPTR* dstvlist, const QNS_VTXLISTPTR* srcvlist, Sint32 nVtxList,
                                QNF_BINDOBJ flag);
Uint32 qnBindBufferPrimitiveListGL(QNS_PRIMLISTPTR* dstplist, const QNS_PRIMLISTPTR* srcplist, Sint32 nPrimList,
                                   QNF_BINDOBJ flag);
void   qnBindBufferObjectDirectGL(QNS_OBJECT* obj, QNF_BINDOBJ flag);
void   qnBindBufferVertexDescGL(QNS_VTXLIST_GL_DESC* desc, QNF_BINDOBJ flag);
void   qnBindBufferPrimitiveDescGL(QNS_PRIMLIST_GL_DESC* desc, QNF_BINDOBJ flag);
void   qnDeleteBufferObjectGL(QNS_OBJECT* obj);

// Bytes of one element of array a (its stride, or its packed size when 0).
Sint32 qnVertexArrayStride(const QNS_VTXARRAY_GL& a);
// Bytes of array a's data over nVertex vertices: nVertex - 1 strides and one
// element, the span a loaded list is checked to hold (an interleaved array's
// last element ends before its stride does). Never more than
// qnVertexArrayStride(a) x nVertex, which copies reserve; 0 for no vertices.
Sint64 qnVertexArrayExtent(const QNS_VTXARRAY_GL& a, Sint32 nVertex);
