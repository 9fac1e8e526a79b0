// Immediate primitive batches: a caller opens a batch in the current render
// environment, sets its state, adds vertex units (each keeps a snapshot of
// the state) and closes it. The batch becomes one draw entry, sorted with the
// others and drawn when the environment renders. Records, units and vertices
// live in per-frame memory. One batch is open at a time for the whole engine.
#pragma once
#include "DvPrimitiveShader.h"
#include "PxMathTypes.h"
#include "ZtTypes.h"
#include "ZtVertex.h"

class DvTexture;
class DvTextureSurface;
class DvTextureUnit;
class DvQmkEnvEntry;
class DvEnv;

enum ZtPrimitiveType : PxSint32 {
    ZT_PRIM_TYPE_TEXTURE_3D = 1,
    ZT_PRIM_TYPE_POLYGON_3D = 2,
    ZT_PRIM_TYPE_TEXTURE_2D = 3,
    ZT_PRIM_TYPE_POLYGON_2D = 4,
    ZT_PRIM_TYPE_LINE_TEXTURE_3D = 5,
    ZT_PRIM_TYPE_LINE_3D = 6,
    ZT_PRIM_TYPE_LINE_TEXTURE_2D = 7,
    ZT_PRIM_TYPE_LINE_2D = 8,
    ZT_PRIM_TYPE_TEXTURE_NORMAL_3D = 9,
    ZT_PRIM_TYPE_POLYGON_NORMAL_3D = 10,
    ZT_PRIM_TYPE_LINE_TEXTURE_NORMAL_3D = 11,
    ZT_PRIM_TYPE_LINE_NORMAL_3D = 12,
    ZT_PRIM_TYPE_POLYLINE_TEXTURE_3D = 13,
    ZT_PRIM_TYPE_POLYLINE_3D = 14,
    ZT_PRIM_TYPE_POLYLINE_TEXTURE_2D = 15,
    ZT_PRIM_TYPE_POLYLINE_2D = 16,
    ZT_PRIM_TYPE_POLYLINE_TEXTURE_NORMAL_3D = 17,
    ZT_PRIM_TYPE_POLYLINE_NORMAL_3D = 18,
    ZT_PRIM_TYPE_PARTICLE = 19,
    ZT_PRIM_TYPE_PADDING0 = 20,
    ZT_PRIM_TYPE_TEXTURE_SHADER = 21,
    ZT_PRIM_TYPE_POLYGON_SHADER = 22,
    ZT_PRIM_TYPE_TEXTURE_SHADER_3D = 23,
    ZT_PRIM_TYPE_POLYGON_SHADER_3D = 24,
    ZT_PRIM_TYPE_CUBETEXTURE_2D = 25,
    ZT_PRIM_TYPE_PADDING1 = 26,
    ZT_PRIM_TYPE_MAX = 27,   // no type set
};

enum ZtTextureSampleMode : PxSint32 {
    ZT_TEXTURE_SAMPLE_MODE_POINT = 0,
    ZT_TEXTURE_SAMPLE_MODE_BILINEAR = 1,
    ZT_TEXTURE_SAMPLE_MODE_POINT_TRILINEAR = 2,
    ZT_TEXTURE_SAMPLE_MODE_BILINEAR_TRILINEAR = 3,
    ZT_TEXTURE_SAMPLE_MODE_ANISOTROPIC = 4,
};

enum ZtTextureClampMode : PxSint32 {
    ZT_TEXTURE_CLAMP_MODE_NONE = 0,
    ZT_TEXTURE_CLAMP_MODE_V = 1,
    ZT_TEXTURE_CLAMP_MODE_U = 2,
    ZT_TEXTURE_CLAMP_MODE_UV = 3,
};

// One vertex call: its vertices and a snapshot of the batch state.
struct DvPrimitiveEntryUnit {
    void*                 _dv_vertices;       // frame vertex pool; null until filled
    PxSint32              _dv_num_vertices;
    PxSint32              _dv_num_corner;     // vertices per primitive
    PxMatrix              _dv_matrix;
    DvPrimitiveEntryUnit* _dv_next;
    DvTextureUnit*        _dv_texunit;
    DvTextureUnit*        _dv_texunit_ext[8];
    PxSint32              _dv_texunit_ext_num;
    ZtPrimitiveType       _dv_prim_type;
    bool                  _dv_trans;
    PxSint32              _dv_blend;          // ZtBlendMode
    ZtTextureClampMode    _dv_clamp;
    ZtTextureSampleMode   _dv_filter;
    bool                  _dv_texel_copy;     // see DvPrimitiveSetTexelCopy
    DvPrimitiveShader     _dv_shader;
};

// One batch, the draw data of its entry.
struct DvPrimitiveEntryWork {
    bool                  _dv_drawable;       // set by DvPrimitiveEnd
    DvPrimitiveEntryUnit* _dv_top;
    DvTextureUnit*        _dv_texunit;
    DvTextureUnit*        _dv_texunit_ext[8];
    PxSint32              _dv_texunit_ext_num;   // -1 after Begin: none
    ZtPrimitiveType       _dv_prim_type;
    bool                  _dv_trans;
    PxSint32              _dv_blend;
    ZtTextureClampMode    _dv_clamp;
    ZtTextureSampleMode   _dv_filter;
    bool                  _dv_texel_copy;
    DvPrimitiveShader     _dv_shader;
};

// Every call answers 1 on success. Setters, vertex calls and End without an
// open batch report DV_ERRNO_PRIM_NOT_BEGIN and answer 0.
PxBool DvPrimitiveBegin();
PxBool DvPrimitiveEnd();
PxBool DvPrimitiveSetType(ZtPrimitiveType type, bool trans);
PxBool DvPrimitiveSetTexture(DvTexture* texture, PxSint32 index);
PxBool DvPrimitiveSetTextureSurface(DvTextureSurface* surface);
PxBool DvPrimitiveSetTextureSurfaceMulti(DvTextureSurface* surface, PxSint32 stage);   // stage 0..7; others ignored
PxBool DvPrimitiveSetTextureMultiNum(PxSint32 count);   // outside 0..7 stored as 0
PxBool DvPrimitiveSetTextureFilterMode(ZtTextureSampleMode mode);
PxBool DvPrimitiveSetBlendMode(PxSint32 mode);   // ZtBlendMode
// A shader quad that covers its target pixel for texel of its first texture
// (pixel centre i at texel centre i) with a program that reads only that
// texel and writes alpha 1: drawn with point sampling and without blending,
// the alpha test or the depth test, which give it the same pixels (a linear
// filter at a texel's centre returns the texel). Off after Begin.
PxBool DvPrimitiveSetTexelCopy(bool on);
PxBool DvPrimitiveSetTextureClampMode(ZtTextureClampMode mode);
PxBool DvPrimitiveSetShader(const DvPrimitiveShader* shader);
// True when the 3-D units leave every fragment of alpha 0 undrawn (their alpha
// test drops it before blending and depth writes), so that a part of a unit
// whose alpha is 0 everywhere may be left out without changing a pixel.
PxBool DvPrimitiveDropsZeroAlpha();
// matrix is required (the unit matrix for none) and copied. Null vertices or
// a count below 1 add no unit and answer 0.
PxBool DvPrimitiveSetTextureVertex(const ZtTextureVertex* vertices, PxSint32 count, PxSint32 corner,
                                   const PxMatrix* matrix);
PxBool DvPrimitiveSetPolygonVertex(const ZtPolygonVertex* vertices, PxSint32 count, PxSint32 corner,
                                   const PxMatrix* matrix);

// The draw callback of a batch's entry (phase 1 opaque, 2 translucent, else both).
// Consecutive units of one state draw as one run; while runs are held, the last
// run of an entry stays open for the next batch entry's units to join and is
// drawn by _dvPrimitiveFlush, which the holder calls before anything else sets
// GL state or draws. Not holding, every call draws all it has.
PxUint32 _dvDrawPrimitive(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase);
void     _dvPrimitiveHoldRuns(PxBool hold);   // the sort manager's draw loops; false flushes
void     _dvPrimitiveFlush();
PxBool   _dvPrimitiveRunsHeld();
PxBool   _dvPrimitiveAllowHeldRuns(PxBool allow);   // debug switch, on at start; answers the last setting
// A batch entry or a primitive entry (DvPrimitiveEntry.h): what may join a held run.
PxBool   _dvPrimitiveIsBatchEntry(const DvQmkEnvEntry* entry);

// The colour as the stored vertices hold it: RGBA8888, red in the top byte.
inline PxUint32 PrimCnvPackedColor(PxUint32 c) { return (c << 8) | (c >> 24); }

// The screen position (pixels) at view depth z to the view-space vertex that
// lands on it under the library's screen and projection.
void dvqnVertexGL2D(PxFloat32 x, PxFloat32 y, PxFloat32 z);

// Engine open and close clear the batch state. The end of each frame reports
// a batch left open (DV_ERRNO_PRIM_END_MISMATCH, warning) and clears the
// state too: its records live in the frame's entry work, reset with it.
void   _dvPrimitiveLowOpenLibrary();
void   _dvPrimitiveLowCloseLibrary();
void   _dvPrimitiveEndFrame();
PxBool _dvPrimitiveIsOpen();
