// The model records qn works on: the object with its node tree, subobjects,
// meshsets, material, vertex-list and primitive-list tables, texture lists,
// the draw-callback record and the flag words. These are native records with
// real pointers; model files are translated into them by qnObjectLoader
// (see qnObjectFile.h for the on-disk layout), so a model built in code and a
// model read from a file are the same thing.
// Sections: [flags] [object and nodes] [materials] [vertex and primitive lists]
//           [textures] [draw callback]
#pragma once
#include "Math/qnMath.h"

// ---- [flags] ---------------------------------------------------------------
typedef Uint32 QNF_OBJECTTYPE;
typedef Uint32 QNF_SUBOBJTYPE;
typedef Uint32 QNF_NODETYPE;
typedef Uint32 QNF_MATTYPE;
typedef Uint32 QNF_VTXTYPE;
typedef Uint32 QNF_PRIMTYPE;
typedef Uint32 QNF_NODESTATUS;
typedef Uint64 QNF_DRAWOBJ;
typedef Uint32 QNF_MATFLAG;
typedef Uint32 QNF_MATCOLFLAG;
typedef Uint32 QNF_MATLOGICFLAG;
typedef Uint32 QNF_TEXMAPTYPE;
typedef Uint32 QNF_TEXTURETYPE;
typedef Uint32 QNF_TEXFILETYPE;
typedef Uint32 QNF_TEXFLAG;
typedef Uint32 QNF_VTXARRAYTYPE;
typedef Uint32 QNF_PRIMINDEXTYPE;

constexpr Uint32 QNF_OBJECTTYPE_BIND_PER_ARRAY = 0x40;
constexpr Uint32 QNF_OBJECTTYPE_COPIED = 0x80;
constexpr Uint32 QNF_OBJECTTYPE_MORPH = 0x100;
constexpr Uint32 QNF_OBJECTTYPE_COMMON_VERTEX = 0x10000;
constexpr Uint32 QNF_OBJECTTYPE_BUFFER_OBJECT = 0x1000000;

constexpr Uint32 QNF_SUBOBJTYPE_OPAQUE = 0x1;
constexpr Uint32 QNF_SUBOBJTYPE_TRANSLUCENT = 0x2;
constexpr Uint32 QNF_SUBOBJTYPE_OPAQUE2 = 0x4;
constexpr Uint32 QNF_SUBOBJTYPE_DRAWTYPE_MASK = 0x7;
constexpr Uint32 QNF_SUBOBJTYPE_RIGID = 0x100;
constexpr Uint32 QNF_SUBOBJTYPE_BLEND = 0x200;
constexpr Uint32 QNF_SUBOBJTYPE_MATRIX_MASK = 0x300;
constexpr Uint32 QNF_SUBOBJTYPE_ALL = 0x80000000;

constexpr Uint32 QNF_NODETYPE_NO_TRANSLATION = 0x1;
constexpr Uint32 QNF_NODETYPE_NO_ROTATION = 0x2;
constexpr Uint32 QNF_NODETYPE_NO_SCALING = 0x4;
constexpr Uint32 QNF_NODETYPE_NO_INVINITMTX = 0x8;
constexpr Uint32 QNF_NODETYPE_HIDE = 0x10;
constexpr Uint32 QNF_NODETYPE_HIDE_TREE = 0x20;
constexpr Uint32 QNF_NODETYPE_INVINIT_TRANSLATION = 0x40;
constexpr Uint32 QNF_NODETYPE_INVINIT_ORTHO = 0x80;
constexpr Uint32 QNF_NODETYPE_ROTATE_MASK = 0xF00;
constexpr Uint32 QNF_NODETYPE_ROTATE_XYZ = 0x000;
constexpr Uint32 QNF_NODETYPE_ROTATE_XZY = 0x100;
constexpr Uint32 QNF_NODETYPE_ROTATE_ZXY = 0x400;
constexpr Uint32 QNF_NODETYPE_BASE_ORIENTATION = 0x1000;
constexpr Uint32 QNF_NODETYPE_SIIK_EFFECTOR = 0x2000;
constexpr Uint32 QNF_NODETYPE_SIIK_1BONE_JOINT = 0x4000;
constexpr Uint32 QNF_NODETYPE_SIIK_2BONE_JOINT1 = 0x8000;
constexpr Uint32 QNF_NODETYPE_SIIK_2BONE_JOINT2 = 0x10000;
constexpr Uint32 QNF_NODETYPE_SIIK_ZPREF = 0x20000;
constexpr Uint32 QNF_NODETYPE_NORMALIZE_X = 0x40000;
constexpr Uint32 QNF_NODETYPE_NORMALIZE_Y = 0x80000;
constexpr Uint32 QNF_NODETYPE_NORMALIZE_Z = 0x100000;
constexpr Uint32 QNF_NODETYPE_BOUNDING_BOX = 0x200000;
constexpr Uint32 QNF_NODETYPE_NO_BOX_CLIP = 0x400000;
// Any of the three IK joint bits.
constexpr Uint32 QNF_NODETYPE_SIIK_JOINT_MASK =
    QNF_NODETYPE_SIIK_1BONE_JOINT | QNF_NODETYPE_SIIK_2BONE_JOINT1 | QNF_NODETYPE_SIIK_2BONE_JOINT2;

constexpr Uint32 QNF_NODESTATUS_HIDE = 0x1;
constexpr Uint32 QNF_NODESTATUS_CULLED = 0x400;

constexpr Uint32 QNF_MATTYPE_MATERIAL = 0x1;
constexpr Uint32 QNF_MATTYPE_STDSHADER = 0x2;
constexpr Uint32 QNF_MATTYPE_USER_PROFILE = 0x4;

constexpr Uint32 QNF_VTXTYPE_GL = 0x1;
constexpr Uint32 QNF_VTXTYPE_BUFFER_OBJECT = 0x10;
constexpr Uint32 QNF_VTXTYPE_COMMON_MASK = 0xFF0000;
constexpr Uint32 QNF_PRIMTYPE_GL = 0x1;
constexpr Uint32 QNF_PRIMTYPE_BUFFER_OBJECT = 0x2;
constexpr Uint32 QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R = 0x10000;
constexpr Uint32 QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2 = 0x20000;
constexpr Uint32 QNF_PRIMTYPE_COMMON_TRIANGLE_LIST = 0x40000;
constexpr Uint32 QNF_PRIMTYPE_COMMON_QUAD_LIST = 0x80000;
constexpr Uint32 QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST = 0x100000;

constexpr Uint32 QNF_TEXFILETYPE_NO_FILE = 0x100;
constexpr Uint32 QNF_TEXFILETYPE_NEAREST = 0x200;
constexpr Uint32 QNF_TEXFILETYPE_GLOBAL_INDEX = 0x400;
constexpr Uint32 QNF_TEXFILETYPE_BANK = 0x800;

// ---- [object and nodes] ----------------------------------------------------
struct QNS_MATERIALPTR;
struct QNS_VTXLISTPTR;
struct QNS_PRIMLISTPTR;
struct QNS_MESHSET;

struct QNS_NODE {
    QNF_NODETYPE   fType;
    Sint16         iMatrix;      // palette slot, -1 for none
    Sint16         iParent;      // -1 for a root
    Sint16         iChild;       // first child, -1 for none
    Sint16         iSibling;     // next sibling, -1 for none
    QNS_VECTOR     Translation;  // initial pose, relative to the parent
    QNS_ROTATE_A32 Rotation;     // in the order of the rotate bits
    QNS_VECTOR     Scaling;
    QNS_MATRIX     InvInitMtx;   // inverse of the initial world matrix
    QNS_VECTOR     Center;       // bounding sphere and box, node space
    Float          Radius;       // 0: no sphere test
    Uint32         User;
    Float          SIIKBoneLength;  // IK joints: bone length; otherwise BoundingBoxX
    Float          BoundingBoxY;
    Float          BoundingBoxZ;
};
static_assert(sizeof(QNS_NODE) == 144 && offsetof(QNS_NODE, InvInitMtx) == 48 &&
              offsetof(QNS_NODE, SIIKBoneLength) == 132);

struct QNS_MESHSET {
    QNS_VECTOR Center;
    Float      Radius;
    Sint32     iNode;
    Sint32     iMatrix;
    Sint32     iMaterial;
    Sint32     iVtxList;
    Sint32     iPrimList;
    Uint32     Reserved2, Reserved1, Reserved0;
};
static_assert(sizeof(QNS_MESHSET) == 48);

struct QNS_SUBOBJ {
    QNF_SUBOBJTYPE fType;
    Sint32         nMeshset;
    QNS_MESHSET*   pMeshsetList;
    Sint32         nTex;
    Sint32*        pTexNumList;
};

struct QNS_OBJECT {
    QNS_VECTOR       Center;
    Float            Radius;
    Sint32           nMaterial;
    QNS_MATERIALPTR* pMatPtrList;
    Sint32           nVtxList;
    QNS_VTXLISTPTR*  pVtxListPtrList;
    Sint32           nPrimList;
    QNS_PRIMLISTPTR* pPrimListPtrList;
    Sint32           nNode;
    Sint32           MaxNodeDepth;  // as recorded; not read by the library
    QNS_NODE*        pNodeList;     // node 0 is the root
    Sint32           nMtxPal;
    Sint32           nSubobj;
    QNS_SUBOBJ*      pSubobjList;
    Sint32           nTex;
    QNF_OBJECTTYPE   fType;
    Sint32           Version;
    Float            BoundingBoxX, BoundingBoxY, BoundingBoxZ;
};

// ---- [materials] -----------------------------------------------------------
struct QNS_MATERIAL_COLOR {
    QNF_MATCOLFLAG fFlag;
    QNS_RGBA       Ambient, Diffuse, Specular, Emission;
    Float          Shininess;
    Uint32         VtxColMaterial;  // GL face-colour parameter vertex colours drive
};
struct QNS_MATERIAL_STDSHADER_COLOR {
    QNF_MATCOLFLAG fFlag;
    QNS_RGBA       Ambient, Diffuse, Specular, Emission;
    Float          Shininess;
    Float          SpecularIntensity;
};
static_assert(sizeof(QNS_MATERIAL_COLOR) == 76 && sizeof(QNS_MATERIAL_STDSHADER_COLOR) == 76);

struct QNS_MATERIAL_LOGIC {
    QNF_MATLOGICFLAG fFlag;
    Uint16   SrcFactorRGB, DstFactorRGB, SrcFactorA, DstFactorA;
    QNS_RGBA BlendColor;
    Uint16   BlendOp, LogicOp, AlphaFunc, DepthFunc;
    Float    AlphaRef;
};
static_assert(sizeof(QNS_MATERIAL_LOGIC) == 40);

struct QNS_TEXTURE_COMBINE {
    Uint16 CombineRGB, Source0RGB, Operand0RGB, Source1RGB, Operand1RGB, Source2RGB, Operand2RGB;
    Uint16 CombineAlpha, Source0Alpha, Operand0Alpha, Source1Alpha, Operand1Alpha, Source2Alpha,
        Operand2Alpha;
};
struct QNS_TEXTURE_FILTERMODE { Uint16 MagFilter, MinFilter; Float Anisotropy; };
struct QNS_TEXTURE_LOD_PARAM  { Sint32 BaseLevel, MaxLevel; Float MinLOD, MaxLOD, LODBias; };
static_assert(sizeof(QNS_TEXTURE_COMBINE) == 28 && sizeof(QNS_TEXTURE_FILTERMODE) == 8 &&
              sizeof(QNS_TEXTURE_LOD_PARAM) == 20);

struct QNS_TEXINFO {
    Uint32      TexName;  // GL texture name
    Uint32      GlobalIndex;
    Uint32      Bank;
    QNF_TEXFLAG Flag;
};
static_assert(sizeof(QNS_TEXINFO) == 16);

struct QNS_MATERIAL_TEXMAP_DESC {
    QNF_TEXMAPTYPE          fType;
    Sint32                  iTexIdx;
    Sint32                  EnvMode;
    QNS_TEXTURE_COMBINE*    pCombine;     // may be null
    QNS_RGBA                EnvColor;
    QNS_TEXCOORD            Offset, Scale;
    Sint32                  WrapS, WrapT;
    QNS_RGBA*               pBorderColor; // may be null
    QNS_TEXTURE_FILTERMODE* pFilterMode;  // may be null
    QNS_TEXTURE_LOD_PARAM*  pLODParam;    // may be null
    QNS_TEXINFO*            pTexInfo;     // overrides iTexIdx when set
    Uint32                  Reserved1, Reserved0;
};

struct QNS_MATERIAL_STDSHADER_TEXMAP_DESC {
    QNF_TEXTURETYPE         fType;
    Sint32                  iTexIdx;
    Sint32                  TexCoord;  // set 0..; -1, -2 generated environment coordinates
    Float                   Blend;
    QNS_TEXCOORD            Offset, Scale;
    Sint32                  WrapS, WrapT;
    QNS_RGBA*               pBorderColor;
    QNS_TEXTURE_FILTERMODE* pFilterMode;
    QNS_TEXTURE_LOD_PARAM*  pLODParam;
    QNS_TEXINFO*            pTexInfo;
    Uint32                  Reserved1, Reserved0;
};

struct QNS_MATERIAL_DESC {
    QNF_MATFLAG               fFlag;
    Uint32                    User;
    QNS_MATERIAL_COLOR*       pColor;
    QNS_MATERIAL_COLOR*       pBackColor;  // back faces, with flag 0x10
    QNS_MATERIAL_LOGIC*       pLogic;
    Sint32                    nTex;
    QNS_MATERIAL_TEXMAP_DESC* pTexDesc;
};

struct QNS_MATERIAL_STDSHADER_DESC {
    QNF_MATFLAG                         fFlag;
    Uint32                              User;
    QNS_MATERIAL_STDSHADER_COLOR*       pColor;
    QNS_MATERIAL_LOGIC*                 pLogic;
    QNF_TEXTURETYPE                     fTexType;
    Sint32                              nTex;
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC* pTexDesc;
    Uint32                              UserProfile;  // valid with QNF_MATTYPE_USER_PROFILE
};

struct QNS_MATERIALPTR {
    QNF_MATTYPE fType;
    void*       pMaterial;  // QNS_MATERIAL_STDSHADER_DESC with 0x2, else QNS_MATERIAL_DESC
};

// ---- [vertex and primitive lists] ------------------------------------------
// Array-type bits of a GL vertex list's arrays (one per array) and of its
// Type word (their union, plus the two frame bits).
constexpr Uint32 QNF_VTXARRAY_POSITION = 0x1;
constexpr Uint32 QNF_VTXARRAY_WEIGHT = 0x2;     // generic attribute 1, normalised
constexpr Uint32 QNF_VTXARRAY_MTXIDX = 0x4;     // generic attribute 5
constexpr Uint32 QNF_VTXARRAY_NORMAL = 0x8;
constexpr Uint32 QNF_VTXARRAY_COLOR = 0x10;
constexpr Uint32 QNF_VTXARRAY_COLOR2 = 0x20;
constexpr Uint32 QNF_VTXARRAY_TANGENT = 0x40;   // generic attribute 6
constexpr Uint32 QNF_VTXARRAY_BINORMAL = 0x80;  // generic attribute 7
constexpr Uint32 QNF_VTXARRAY_TEXCOORD0 = 0x100;  // 0x200, 0x400, 0x800 for units 1 to 3
constexpr Uint32 QNF_VTXARRAY_RELATIVE = 0x80000000u;  // morph targets: differences
constexpr Uint32 QNF_VTXLIST_NEGATE_TANGENT = 0x10000000;
constexpr Uint32 QNF_VTXLIST_CONSTANT_FRAME = 0x40000000;

struct QNS_VTXARRAY_GL {
    Uint32 Type;      // one array-type bit
    Sint32 Size;      // components
    Uint32 DataType;  // GL type
    Sint32 Stride;
    void*  Pointer;   // data; once bound, the byte offset into the buffer
};

struct QNS_VTXLIST_GL_DESC {
    Uint32           Type;
    Sint32           nVertex;
    Sint32           nArray;
    QNS_VTXARRAY_GL* pArray;
    Sint32           VertexBufferSize;
    void*            pVertexBuffer;
    Sint32           nMatrix;
    Uint16*          pMatrixIndices;
    Uint32           BufferName;
};

struct QNS_PRIMLIST_GL_DESC {
    Uint32  Mode;
    Sint32* pCounts;
    Uint32  DataType;
    void**  pIndices;  // nPrim pointers to each primitive's first index
    Sint32  nPrim;
    Sint32  IndexBufferSize;
    void*   pIndexBuffer;
    Uint32  BufferName;
};

struct QNS_VTXLIST_COMMON_ARRAY {
    QNF_VTXARRAYTYPE fType;
    Sint32           Number;
    Uint32           Size;   // bytes per element
    void*            pList;  // null when unused
};
struct QNS_VTXLIST_COMMON_DESC { QNS_VTXLIST_COMMON_ARRAY List0, List1, List2, List3; };

// Common-format element kinds (the fType of a slot) and element records.
constexpr Uint32 QNF_VTXARRAYTYPE_P = 0x1;
constexpr Uint32 QNF_VTXARRAYTYPE_N = 0x2;
constexpr Uint32 QNF_VTXARRAYTYPE_PN = 0x3;
constexpr Uint32 QNF_VTXARRAYTYPE_COLOR = 0x8;
constexpr Uint32 QNF_VTXARRAYTYPE_COLOR2 = 0x10;
constexpr Uint32 QNF_VTXARRAYTYPE_TEXCOORD0 = 0x20;
constexpr Uint32 QNF_VTXARRAYTYPE_TEXCOORD1 = 0x40;
constexpr Uint32 QNF_VTXARRAYTYPE_TEXCOORD2 = 0x60;
constexpr Uint32 QNF_VTXARRAYTYPE_PW2 = 0x401;
constexpr Uint32 QNF_VTXARRAYTYPE_PNW2 = 0x403;
constexpr Uint32 QNF_VTXARRAYTYPE_PW4 = 0x1001;
constexpr Uint32 QNF_VTXARRAYTYPE_PNW4 = 0x1003;
constexpr Uint32 QNF_VTXARRAYTYPE_WEIGHT_MASK = 0x3E00;

struct QNS_COMMON_WEIGHT2 { Sint32 Index0, Index1; Float Ratio; };
struct QNS_COMMON_WEIGHT  { Sint32 Index; Float Ratio; };
struct QNS_COMMON_PN      { QNS_VECTOR Pos, Nrm; };
struct QNS_COMMON_PW2     { QNS_VECTOR Pos; QNS_COMMON_WEIGHT2 Wgt; };
struct QNS_COMMON_PNW2    { QNS_VECTOR Pos, Nrm; QNS_COMMON_WEIGHT2 Wgt; };
struct QNS_COMMON_PW4     { QNS_VECTOR Pos; QNS_COMMON_WEIGHT Wgt[4]; };
struct QNS_COMMON_PNW4    { QNS_VECTOR Pos, Nrm; QNS_COMMON_WEIGHT Wgt[4]; };
struct QNS_COMMON_TEXCOORD2 { QNS_TEXCOORD Tex[2]; };
static_assert(sizeof(QNS_COMMON_PN) == 24 && sizeof(QNS_COMMON_PW2) == 24 && sizeof(QNS_COMMON_PNW2) == 36 &&
              sizeof(QNS_COMMON_PW4) == 44 && sizeof(QNS_COMMON_PNW4) == 56 && sizeof(QNS_COMMON_TEXCOORD2) == 16);

// Common-format primitive lists; 16-bit indices, nIndexSetSize per vertex.
struct QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R {
    QNF_PRIMINDEXTYPE fType;
    Sint32            nIndexSetSize;
    Sint32            nStrip;
    Uint16*           pLengthList;  // vertices of each strip
    Uint16*           pStripList;
};
struct QNS_PRIMLIST_COMMON_TRIANGLE_LIST {
    QNF_PRIMINDEXTYPE fType;
    Sint32            nIndexSetSize;
    Sint32            nTriangle;
    Uint16*           pTriangleList;
};
struct QNS_PRIMLIST_COMMON_QUAD_LIST {
    QNF_PRIMINDEXTYPE fType;
    Sint32            nIndexSetSize;
    Sint32            nQuad;
    Uint16*           pQuadList;
};
struct QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST {
    QNF_PRIMINDEXTYPE fType;
    Sint32            nIndexSetSize;
    Sint32            nTriangle;
    Uint16*           pTriangleList;
    Sint32            nQuad;
    Uint16*           pQuadList;
};

struct QNS_VTXLISTPTR {
    QNF_VTXTYPE fType;
    void*       pVtxList;  // QNS_VTXLIST_GL_DESC or QNS_VTXLIST_COMMON_DESC
};
struct QNS_PRIMLISTPTR {
    QNF_PRIMTYPE fType;
    void*        pPrimList;  // QNS_PRIMLIST_GL_DESC or a common primitive list
};

// ---- [textures] ------------------------------------------------------------
struct QNS_TEXFILE {
    QNF_TEXFILETYPE fType;
    char*           Filename;  // relative to the texture directory
    Uint16          MinFilter, MagFilter;
    Uint32          GlobalIndex, Bank;
};
struct QNS_TEXFILELIST { Sint32 nTex; QNS_TEXFILE* pTexFileList; };
struct QNS_TEXLIST     { Sint32 nTex; QNS_TEXINFO* pTexInfoList; };

// ---- [draw callback] -------------------------------------------------------
struct QNS_DRAWCALLBACK_VAL {
    Sint32           iMaterial;
    Sint32           iPrevMaterial;  // -1 at the start of a draw
    Sint32           iVtxList;
    Sint32           iPrevVtxList;
    Sint32           iNode;
    Sint32           iMeshset;
    Sint32           iSubobject;
    QNS_MATERIALPTR* pMaterial;
    QNS_VTXLISTPTR*  pVtxListPtr;
    QNS_OBJECT*      pObject;
    QNS_MATRIX*      pMatrixPalette;
    QNF_NODESTATUS*  pNodeStatusList;
    QNF_SUBOBJTYPE   DrawSubobjType;
    QNF_DRAWOBJ      DrawFlag;
    QNE_BOOL         bModified;
    QNE_BOOL         bReDraw;
};
typedef QNE_BOOL (*QNS_MATERIALCALLBACK_FUNC)(QNS_DRAWCALLBACK_VAL*);

// ---- node names ----------------------------------------------------------------
enum QNE_NODENAME_SORTTYPE : Sint32 {
    QNE_NODENAME_SORTTYPE_INDEX = 0,  // entries sorted by node index
    QNE_NODENAME_SORTTYPE_NAME  = 1,  // entries sorted by name (strcmp order)
};
struct QNS_NODENAME { Sint32 iNode; const char* Name; };
struct QNS_NODENAMELIST {
    QNE_NODENAME_SORTTYPE SortType;
    Sint32                nNode;
    QNS_NODENAME*         pNodeNameList;
};

// ---- checks ------------------------------------------------------------------
// Checks a model before the library walks it: node links in range and forming
// a tree in depth-first pre-order (no loops), palette slots below nMtxPal,
// meshset node, material, list and slot indices in range. Prints what is wrong
// and returns QNE_FALSE. The walks check as they go as well, so a model that
// skipped this check still cannot make them loop or write outside the palette.
QNE_BOOL qnCheckObject(const QNS_OBJECT* obj);
// The node part of qnCheckObject, run by every walk before it starts: links
// in range and forward (child and sibling after the node, parent before it),
// each child and sibling naming the right parent, palette slots below nMtxPal,
// IK joints with the children their chain needs. *pDepth (may be null)
// receives the depth of the deepest tree level reached from node 0.
QNE_BOOL qnCheckNodeTree(const QNS_OBJECT* obj, Sint32* pDepth);
