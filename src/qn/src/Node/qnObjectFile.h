// The model and motion records exactly as they lie in a model file image:
// 32-bit little-endian words, 4-byte alignment, and every pointer a 32-bit
// offset from the start of the image (0 = none). The library never works on
// these: qnObjectLoader translates an image into the native records of
// qnObject.h and qnMotion.h; the writer in tools/qnwriter produces them.
// Records without pointers (QNS_NODE, QNS_MESHSET, colours, logic, keys,
// vertex and index data) have one layout and are used from the image in place.
#pragma once
#include "Node/qnMotion.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "model images are little-endian");

typedef Uint32 QNS_FILE_OFFSET;  // offset from the image start, 0 = none

#pragma pack(push, 4)

struct QNS_OBJECT_FILE {
    QNS_VECTOR      Center;
    Float           Radius;
    Sint32          nMaterial;
    QNS_FILE_OFFSET pMatPtrList;
    Sint32          nVtxList;
    QNS_FILE_OFFSET pVtxListPtrList;
    Sint32          nPrimList;
    QNS_FILE_OFFSET pPrimListPtrList;
    Sint32          nNode;
    Sint32          MaxNodeDepth;
    QNS_FILE_OFFSET pNodeList;
    Sint32          nMtxPal;
    Sint32          nSubobj;
    QNS_FILE_OFFSET pSubobjList;
    Sint32          nTex;
    Uint32          fType;
    Sint32          Version;
    Float           BoundingBoxX, BoundingBoxY, BoundingBoxZ;
};
static_assert(sizeof(QNS_OBJECT_FILE) == 88);
static_assert(offsetof(QNS_OBJECT_FILE, pMatPtrList) == 20 && offsetof(QNS_OBJECT_FILE, pVtxListPtrList) == 28 &&
              offsetof(QNS_OBJECT_FILE, pPrimListPtrList) == 36 && offsetof(QNS_OBJECT_FILE, pNodeList) == 48 &&
              offsetof(QNS_OBJECT_FILE, pSubobjList) == 60 && offsetof(QNS_OBJECT_FILE, fType) == 68 &&
              offsetof(QNS_OBJECT_FILE, BoundingBoxZ) == 84);

struct QNS_SUBOBJ_FILE {
    Uint32          fType;
    Sint32          nMeshset;
    QNS_FILE_OFFSET pMeshsetList;
    Sint32          nTex;
    QNS_FILE_OFFSET pTexNumList;
};
static_assert(sizeof(QNS_SUBOBJ_FILE) == 20 && offsetof(QNS_SUBOBJ_FILE, pTexNumList) == 16);

// QNS_MATERIALPTR, QNS_VTXLISTPTR and QNS_PRIMLISTPTR share this shape.
struct QNS_TYPEDPTR_FILE {
    Uint32          fType;
    QNS_FILE_OFFSET pRecord;
};
static_assert(sizeof(QNS_TYPEDPTR_FILE) == 8);

struct QNS_MATERIAL_DESC_FILE {
    Uint32          fFlag;
    Uint32          User;
    QNS_FILE_OFFSET pColor;
    QNS_FILE_OFFSET pBackColor;
    QNS_FILE_OFFSET pLogic;
    Sint32          nTex;
    QNS_FILE_OFFSET pTexDesc;
};
static_assert(sizeof(QNS_MATERIAL_DESC_FILE) == 28 && offsetof(QNS_MATERIAL_DESC_FILE, pTexDesc) == 24);

// 32 bytes with the user-profile word (material type 0x4), else 28.
struct QNS_MATERIAL_STDSHADER_DESC_FILE {
    Uint32          fFlag;
    Uint32          User;
    QNS_FILE_OFFSET pColor;
    QNS_FILE_OFFSET pLogic;
    Uint32          fTexType;
    Sint32          nTex;
    QNS_FILE_OFFSET pTexDesc;
    Uint32          UserProfile;
};
static_assert(sizeof(QNS_MATERIAL_STDSHADER_DESC_FILE) == 32 &&
              offsetof(QNS_MATERIAL_STDSHADER_DESC_FILE, pTexDesc) == 24);
constexpr Uint32 QNS_MATERIAL_STDSHADER_DESC_FILE_SIZE = 28;  // without the user-profile word

struct QNS_MATERIAL_TEXMAP_DESC_FILE {
    Uint32          fType;
    Sint32          iTexIdx;
    Sint32          EnvMode;
    QNS_FILE_OFFSET pCombine;
    QNS_RGBA        EnvColor;
    QNS_TEXCOORD    Offset, Scale;
    Sint32          WrapS, WrapT;
    QNS_FILE_OFFSET pBorderColor;
    QNS_FILE_OFFSET pFilterMode;
    QNS_FILE_OFFSET pLODParam;
    QNS_FILE_OFFSET pTexInfo;
    Uint32          Reserved1, Reserved0;
};
static_assert(sizeof(QNS_MATERIAL_TEXMAP_DESC_FILE) == 80 && offsetof(QNS_MATERIAL_TEXMAP_DESC_FILE, pCombine) == 12 &&
              offsetof(QNS_MATERIAL_TEXMAP_DESC_FILE, pBorderColor) == 56 &&
              offsetof(QNS_MATERIAL_TEXMAP_DESC_FILE, pTexInfo) == 68);

struct QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE {
    Uint32          fType;
    Sint32          iTexIdx;
    Sint32          TexCoord;
    Float           Blend;
    QNS_TEXCOORD    Offset, Scale;
    Sint32          WrapS, WrapT;
    QNS_FILE_OFFSET pBorderColor;
    QNS_FILE_OFFSET pFilterMode;
    QNS_FILE_OFFSET pLODParam;
    QNS_FILE_OFFSET pTexInfo;
    Uint32          Reserved1, Reserved0;
};
static_assert(sizeof(QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE) == 64 &&
              offsetof(QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE, pBorderColor) == 40 &&
              offsetof(QNS_MATERIAL_STDSHADER_TEXMAP_DESC_FILE, pTexInfo) == 52);

struct QNS_VTXARRAY_GL_FILE {
    Uint32          Type;
    Sint32          Size;
    Uint32          DataType;
    Sint32          Stride;
    QNS_FILE_OFFSET Pointer;
};
static_assert(sizeof(QNS_VTXARRAY_GL_FILE) == 20);

struct QNS_VTXLIST_GL_DESC_FILE {
    Uint32          Type;
    Sint32          nVertex;
    Sint32          nArray;
    QNS_FILE_OFFSET pArray;
    Sint32          VertexBufferSize;
    QNS_FILE_OFFSET pVertexBuffer;
    Sint32          nMatrix;
    QNS_FILE_OFFSET pMatrixIndices;
    Uint32          BufferName;
};
static_assert(sizeof(QNS_VTXLIST_GL_DESC_FILE) == 36 && offsetof(QNS_VTXLIST_GL_DESC_FILE, pMatrixIndices) == 28);

struct QNS_PRIMLIST_GL_DESC_FILE {
    Uint32          Mode;
    QNS_FILE_OFFSET pCounts;
    Uint32          DataType;
    QNS_FILE_OFFSET pIndices;  // nPrim offsets, one per primitive
    Sint32          nPrim;
    Sint32          IndexBufferSize;
    QNS_FILE_OFFSET pIndexBuffer;
    Uint32          BufferName;
};
static_assert(sizeof(QNS_PRIMLIST_GL_DESC_FILE) == 32 && offsetof(QNS_PRIMLIST_GL_DESC_FILE, pIndexBuffer) == 24);

struct QNS_VTXLIST_COMMON_ARRAY_FILE {
    Uint32          fType;
    Sint32          Number;
    Uint32          Size;
    QNS_FILE_OFFSET pList;
};
struct QNS_VTXLIST_COMMON_DESC_FILE { QNS_VTXLIST_COMMON_ARRAY_FILE List[4]; };
static_assert(sizeof(QNS_VTXLIST_COMMON_ARRAY_FILE) == 16 && sizeof(QNS_VTXLIST_COMMON_DESC_FILE) == 64);

// Common primitive lists: fType, nIndexSetSize, then one or two
// (count, offset) pairs; strips carry a length list before the strip data.
struct QNS_PRIMLIST_COMMON_HEAD_FILE { Uint32 fType; Sint32 nIndexSetSize; };
struct QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R_FILE {
    Uint32 fType; Sint32 nIndexSetSize; Sint32 nStrip; QNS_FILE_OFFSET pLengthList; QNS_FILE_OFFSET pStripList;
};
struct QNS_PRIMLIST_COMMON_LIST_FILE {  // triangle list (16 bytes) and quad list (16 bytes)
    Uint32 fType; Sint32 nIndexSetSize; Sint32 nItem; QNS_FILE_OFFSET pList;
};
struct QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST_FILE {
    Uint32 fType; Sint32 nIndexSetSize; Sint32 nTriangle; QNS_FILE_OFFSET pTriangleList;
    Sint32 nQuad; QNS_FILE_OFFSET pQuadList;
};
static_assert(sizeof(QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R_FILE) == 20 && sizeof(QNS_PRIMLIST_COMMON_LIST_FILE) == 16 &&
              sizeof(QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST_FILE) == 24);

struct QNS_TEXFILE_FILE {
    Uint32          fType;
    QNS_FILE_OFFSET Filename;
    Uint16          MinFilter, MagFilter;
    Uint32          GlobalIndex, Bank;
};
struct QNS_TEXFILELIST_FILE { Sint32 nTex; QNS_FILE_OFFSET pTexFileList; };
struct QNS_TEXLIST_FILE { Sint32 nTex; QNS_FILE_OFFSET pTexInfoList; };
static_assert(sizeof(QNS_TEXFILE_FILE) == 20 && offsetof(QNS_TEXFILE_FILE, GlobalIndex) == 12);
static_assert(sizeof(QNS_TEXFILELIST_FILE) == 8 && sizeof(QNS_TEXLIST_FILE) == 8);

struct QNS_MOTION_FILE {
    Uint32          fType;
    Float           StartFrame, EndFrame;
    Sint32          nSubmotion;
    QNS_FILE_OFFSET pSubmotion;
    Float           FrameRate;
    Uint32          Reserved0, Reserved1;
};
static_assert(sizeof(QNS_MOTION_FILE) == 32 && offsetof(QNS_MOTION_FILE, pSubmotion) == 16);

struct QNS_SUBMOTION_FILE {
    Uint32          fType;
    Uint32          fIPType;
    Sint32          Id;
    Float           StartFrame, EndFrame;
    Float           StartKeyFrame, EndKeyFrame;
    Sint32          nKeyFrame;
    Sint32          KeySize;
    QNS_FILE_OFFSET pKeyList;
};
static_assert(sizeof(QNS_SUBMOTION_FILE) == 40 && offsetof(QNS_SUBMOTION_FILE, pKeyList) == 36);

struct QNS_NODENAME_FILE { Sint32 iNode; QNS_FILE_OFFSET Name; };
struct QNS_NODENAMELIST_FILE { Sint32 SortType; Sint32 nNode; QNS_FILE_OFFSET pNodeNameList; };
static_assert(sizeof(QNS_NODENAME_FILE) == 8 && sizeof(QNS_NODENAMELIST_FILE) == 12);

// Morph targets: a list of targets, each a table of typed vertex-list
// pointers (one per vertex list of the object) to GL vertex lists.
struct QNS_MORPHTARGETPTR_FILE { Sint32 nVtxList; QNS_FILE_OFFSET pMorphTarget; };
struct QNS_MORPHTARGETLIST_FILE { Sint32 nMorphTarget; QNS_FILE_OFFSET pMorphTargetPtrList; };
static_assert(sizeof(QNS_MORPHTARGETPTR_FILE) == 8 && sizeof(QNS_MORPHTARGETLIST_FILE) == 8);

#pragma pack(pop)

// Records used in place from the image keep their one layout.
static_assert(sizeof(QNS_NODE) == 144 && sizeof(QNS_MESHSET) == 48 && sizeof(QNS_MATERIAL_COLOR) == 76 &&
              sizeof(QNS_MATERIAL_LOGIC) == 40 && sizeof(QNS_TEXINFO) == 16);

// Bytes of one element of a GL vertex-array or index type, 0 for a type the
// library does not know.
Sint32 qnGetGLTypeSize(Uint32 glType);
// Whether the CPU paths (skinning, blending, morphs, normal display) can read
// an array of this kind, element by element at its stride: positions as
// three or four floats or four shorts (x, y, z, w); normals, tangents and
// binormals as three floats, shorts or signed bytes; a stride, when given,
// no shorter than the element. Other kinds are not read that way: true.
bool qnIsCpuReadableVertexArray(Uint32 kind, Sint32 size, Uint32 dataType, Sint32 stride);
