// The particle runtime's records: vectors, the emitter tree built from an
// emitter file (attributes, kinematics, emission cycles, curve keys), the
// live nodes (tracks, emitters, quads, composites, frame emitters), and the
// system, context and texture records. Everything lives in pool blocks
// handed out by the library (npParticle.h); nothing here allocates.
#pragma once
#include "PxMathTypes.h"

#include <cstddef>
#include <cstdint>

class DvTextureSurface;

typedef char     npCHAR;
typedef int32_t  npS32;
typedef uint32_t npU32;
typedef float    npFLOAT;
typedef uint32_t npSTATE;
typedef size_t   npSIZE;
typedef void     npVOID;
typedef uint32_t npCOLOR;

struct npFVEC2 { npFLOAT x, y; };
struct npFVEC3 { npFLOAT x, y, z; };
struct npFVEC4 { npFLOAT x, y, z, w; };
typedef npFVEC4 npFVECTOR;
struct npUVEC4 { npU32 x, y, z, w; };
struct npFRGBA { npFLOAT r, g, b, a; };

// Status codes of the library.
enum : npU32 {
    NP_OK          = 0,
    NP_ERR_ALREADY = 1,   // already initialised, or nothing to do
    NP_ERR_GL      = 6,   // an OpenGL error is pending in the context
    NP_ERR_BUFFER  = 8,   // buffer too small
    NP_ERR_EMPTY   = 9,   // pool empty or no context
};

// Node kinds (m_nType of attributes and live nodes).
enum : npSTATE { NP_NODE_EMITTER = 0, NP_NODE_QUAD = 1 };
// Track and kinematics styles.
enum : npSTATE { NP_STYLE_FIXED = 0, NP_STYLE_VELOCITY = 1, NP_STYLE_FCURVE = 2 };
// Emission cycle styles.
enum : npSTATE { NP_CYCLE_CONSTANT = 0, NP_CYCLE_SEQUENCE = 1 };

// Run-time state bits of live nodes and composites.
enum : npSTATE {
    NP_STATE_FINISHED = 0x8000,
    NP_STATE_EMITOUT  = 0x10000,   // composite: emit no more
    NP_STATE_REPEAT   = 0x20000,   // composite: start over when finished
};

// Run-time behaviours of attributes (m_nState). They keep the file's bit
// values; the add-parent-roll behaviour comes from a quad's extra flags.
enum : npSTATE {
    NP_ATTR_BILLBOARD       = 0x00000001,
    NP_ATTR_ADD_PARENT_ROLL = 0x00000004,
    NP_ATTR_TEXTURED        = 0x00000010,
    NP_ATTR_TRANSPARENCY    = 0x00000040,
    NP_ATTR_UNIFORM_SCALE   = 0x00000100,
    NP_ATTR_LIT_CAMERA      = 0x00000200,
    NP_ATTR_ACCELERATION    = 0x00000400,
    NP_ATTR_LIT             = 0x00000800,
    NP_ATTR_MORTAL          = 0x00004000,
    NP_ATTR_AXIS_BILLBOARD  = 0x00200000,
    NP_ATTR_SORT_DISTANCE   = 0x00400000,
    NP_ATTR_UNSORTED        = 0x00800000,
    NP_ATTR_SINGLE_COLOR    = 0x01000000,
    NP_ATTR_AT_EMISSION     = 0x02000000,
    NP_ATTR_INHERIT_SCALE   = 0x08000000,
    NP_ATTR_FOLLOW          = 0x40000000,
    NP_ATTR_INHERIT_ROT     = 0x80000000,
};
// The file bits that carry a behaviour; others are dropped.
constexpr npSTATE NP_ATTR_FILE_MASK = 0xCBE04F51u;
constexpr npSTATE NP_ATTR_INHERIT_ANY = NP_ATTR_FOLLOW | NP_ATTR_INHERIT_ROT | NP_ATTR_INHERIT_SCALE | NP_ATTR_AT_EMISSION;

struct npOBJECT {
    npSTATE m_nType;    // component kind, or the style of kinematics and cycles
    npSTATE m_nState;   // flags; for attributes the run-time behaviours
    npS32   m_nRefs;
    npU32   m_nUser;
};

struct npPARTICLENODE {
    npOBJECT        Object;
    npPARTICLENODE* m_pParent;
    npPARTICLENODE* m_pSibling;
    npPARTICLENODE* m_pChild;   // first child
};

// ---- emitter tree ------------------------------------------------------------
// One curve key; a curve's keys are one contiguous run of the key pool.
struct npPARTICLEFKEY {
    union {
        npFVECTOR m_vecFValue;
        npUVEC4   m_vecUValue;
    } Style;
    union {
        npS32   m_nFrame;   // time units
        npFLOAT m_fRatio;   // fraction of the life
    } Unit;
    npPARTICLEFKEY* m_pNext;
};

struct npPARTICLEFIXED {
    npFVECTOR m_vecInitial, m_vecRange;
};
struct npPARTICLEVELOCITY {
    npFVECTOR m_vecInitial, m_vecRange, m_vecVelocity, m_vecVelrange, m_vecAccel, m_vecAccrange, m_vecRateofChange;
};
// m_nConfig bytes: 0 key-time unit (1 fraction of the life, 0 time units),
// 1 absolute (0xFF) or speed (0), 2 interpolation (0 stepwise, 1 linear),
// 3 repeat (0 none, 1 hold, 2 loop).
struct npPARTICLEFCURVE {
    npFVECTOR       m_vecInitial, m_vecRange, m_vecDirection, m_vecDirRange;
    npU32           m_nConfig;
    npU32           m_nKeys;
    npPARTICLEFKEY* m_pKeyFrames;
};
constexpr npU32 npCurveConfig(npU32 ratio, npU32 absolute, npU32 interp, npU32 repeat)
{
    return ratio | (absolute << 8) | (interp << 16) | (repeat << 24);
}

struct npPARTICLEKINEMATICS {
    npOBJECT Object;   // m_nType: the style
    union {
        npPARTICLEFIXED    Fixed;
        npPARTICLEVELOCITY Velocity;
        npPARTICLEFCURVE   FCurve;
    } Style;
};

struct npPARTICLECNSTCYCLE {
    npU32 m_bEach, m_bDelay;
    npS32 m_nInterval, m_nRange;
};
struct npPARTICLESEQCYCLE {
    npU32           m_nKeys;
    npPARTICLEFKEY* m_pKeyFrames;   // value x: particles; m_nFrame: wait before the key
};
struct npPARTICLEFRAMECYCLE {
    npOBJECT Object;   // m_nType: 0 constant, 1 sequence
    union {
        npPARTICLECNSTCYCLE Constant;
        npPARTICLESEQCYCLE  Sequence;
    } Style;
    npS32 m_nCycle;    // -1 endless
    npS32 m_nRate;
    npS32 m_nLength;   // time units
};

struct npPARTICLEATTRIBUTE {
    npPARTICLENODE       Node;
    npPARTICLEFRAMECYCLE Cycle;
    npPARTICLEKINEMATICS Translate, Rotate, Scale;
    npFVECTOR            m_vecAccel;   // gravity acceleration; w 1
    npS32                m_nLifespan, m_nLiferange;   // time units
};
typedef npPARTICLEATTRIBUTE npPARTICLEEMITCYCLE;

struct npPARTICLEQUAD {
    npPARTICLEATTRIBUTE  Attr;
    npPARTICLEKINEMATICS Alpha;
    npPARTICLEKINEMATICS Vertex[4];
    npPARTICLEKINEMATICS Color[4];
    npPARTICLEKINEMATICS TexCoord[2];
    npU32                m_nTexture;   // index into the effect's texture list
    npU32                m_nPriority;
    npU32                m_nSrcBlend, m_nDstBlend;   // OpenGL factors
};

// A component block holds either kind.
union npPARTICLECOMPONENT {
    npPARTICLENODE      Node;
    npPARTICLEATTRIBUTE Attr;
    npPARTICLEQUAD      Quad;
};

// ---- live nodes ----------------------------------------------------------------
struct npPARTICLETRANSFORM {
    union {
        npOBJECT Object;   // m_nType: the style
        struct {
            npOBJECT  Object;
            npFVECTOR m_vecVel, m_vecAcc;
        } Velocity;
        struct {
            npOBJECT  Object;
            npFVECTOR m_vecDir;
            npS32     m_nCurrKey;
            // The times of keys m_nCurrKey and m_nCurrKey + 1 of a curve timed in
            // fractions of the life, taken at the length m_nKeyLength (-1: none).
            npS32     m_nKeyLength;
            npS32     m_nKeyTime[2];
        } FCurve;
    } Style;
    npFVECTOR                   m_vecFValue;
    const npPARTICLEKINEMATICS* m_pKinematics;
    npS32                       m_nFrameLength;   // the owner's lifespan
    npS32                       m_nLocalFrame;
};

struct npPARTICLEOBJECT {
    npPARTICLENODE             Node;
    PxMatrix                   m_matOrigin;   // parent's world matrix at birth
    PxMatrix                   m_matGlobal;   // world matrix, rebuilt each update
    npPARTICLETRANSFORM        m_vecTrans, m_vecRot, m_vecScale;
    npFVECTOR                  m_vecVel, m_vecAcc;
    const npPARTICLEATTRIBUTE* m_pAttr;
    npS32                      m_nLifespan;
    npS32                      m_nLocalFrame;
};

struct npPARTICLEFRAMEEMIT {
    union {
        npOBJECT Object;   // m_nType: the cycle style; m_nState 0x8000: finished
        struct {
            npOBJECT Object;
            npS32    m_nCycle, m_nRate, m_nInterval;
        } Constant;
        struct {
            npOBJECT Object;
            npS32    m_nCycle, m_nStep;
        } Sequence;
    } Style;
    const npPARTICLEATTRIBUTE* m_pAttr;
    npS32                      m_nLocalFrame;
    npPARTICLEFRAMEEMIT*       m_pNext;
};

struct npPARTICLEEMITTER {
    npPARTICLEOBJECT     Object;
    npPARTICLEFRAMEEMIT* m_pFirst;
};

struct npPARTICLEVERTEX {
    npFLOAT x, y, z, nx, ny, nz, u, v;
    npU32   color;   // 0xAARRGGBB
};

struct npPARTICLEPRIMITIVE {
    npPARTICLEOBJECT    Object;
    npFLOAT             m_fAlphaRate;
    npU32               m_nPrimType;
    npU32               m_nStride;
    npFLOAT             m_fZValue;   // squared camera distance when sorted by distance
    npPARTICLETRANSFORM m_vecAlpha;
};

struct npPARTICLEQUADSURFACE {
    npPARTICLEPRIMITIVE Primitive;
    npPARTICLETRANSFORM m_vecCorner[4];
    npPARTICLETRANSFORM m_vecColor[4];
    npPARTICLETRANSFORM m_vecTexCoord[2];
    npPARTICLEVERTEX    m_aVertex[4];
    npU32               m_nPlan;   // what the updates take of the attribute and the tracks' styles; set at birth
};

constexpr npU32 NP_COMPOSITE_STACK_MAX = 236;   // quads drawn per update

struct npPARTICLECOMPOSITE {
    npPARTICLEEMITTER    Root;
    npFVECTOR            m_vecScale;   // applied to the whole effect when drawn
    npFVECTOR            m_vecTrans;
    npU32                m_nStack;
    npPARTICLEPRIMITIVE* m_pStack[NP_COMPOSITE_STACK_MAX];
};

union npPARTICLESUBJECT {
    npPARTICLEOBJECT      Object;
    npPARTICLEEMITTER     Emitter;
    npPARTICLEPRIMITIVE   Primitive;
    npPARTICLEQUADSURFACE Quad;
    npPARTICLECOMPOSITE   Composite;
};

// ---- system, context, textures -------------------------------------------------
struct npTEXTURE {
    npOBJECT          Object;   // m_nType 3 while in use; m_nRefs extra references
    npCHAR            m_szName[32];
    npU32             m_nBindID;
    npVOID*           m_pBuf;
    npU32             m_nSize;
    DvTextureSurface* m_pTexSurf;   // the owner's surface
    npTEXTURE*        m_pNext;
    // Of each corner of the texture ((0, 0), (1, 0), (0, 1), (1, 1) in its
    // coordinates), the part u + v < m_fClear[k] (u, v measured from that
    // corner) that samples as alpha 0 at every level under linear filtering,
    // repeated or clamped; 0 where nothing is known.
    npFLOAT           m_fClear[4];
};

constexpr npU32 NP_MATRIX_PALLET = 258;
enum : npU32 { NP_MATRIX_PROJECTION = 0, NP_MATRIX_VIEW = 1, NP_MATRIX_WORLD = 2 };
enum : npU32 { NP_RS_SRCBLEND = 3, NP_RS_DSTBLEND = 4, NP_RS_LIGHTING = 10 };

struct npCONTEXT {
    npOBJECT   Object;
    npSTATE    m_pRenderState[14];
    npSTATE    m_nVertexFormat;   // 4 textured, 2 untextured
    PxMatrix   m_matPallet[NP_MATRIX_PALLET];
    npU32      m_hResult;
    npSTATE    m_nUsage, m_nPool;
    npCOLOR    m_nColor;
    npFLOAT    m_fDepth;
    npU32      m_nStencil;
    npTEXTURE* m_pTextureHeap;
    npTEXTURE* m_pTextureList;
    npFRGBA    m_LightDiff, m_LightAmb;
    npFVEC3    m_LightVec;
};

struct npSYSTEMDESC {
    npSIZE MaxContext;
};

struct npSYSTEM {
    npOBJECT   Object;
    npCONTEXT* m_pBuf;
    npSIZE     m_nNum;
};

// ---- readers ---------------------------------------------------------------------
struct TPH_CONTENTS {
    npCHAR asTpcName[512];
    npCHAR asTexName[64][512];
    npS32  texCount;
    npS32  zBuff;
    npU32  fps;   // time units of one authored frame; 100 by default
};
typedef TPH_CONTENTS _TPH_CONTENTS;

enum NP_TPC_COORDINATESYSTEM : npU32 { NP_TPC_LEFT_HANDED = 0, NP_TPC_RIGHT_HANDED = 1 };
struct __NP_TPC_DESC {
    NP_TPC_COORDINATESYSTEM coordinateSystem;
    npU32                   fps;   // frames-to-units factor; 0 keeps the current one
};
typedef __NP_TPC_DESC NP_TPC_DESC;
