// Primitive entries: one list or strip of polygons, textured polygons or
// lines queued as one draw entry of the current environment, in world space
// (3D) or screen space (2D). Each call converts its vertices at once into the
// frame's vertex pool and captures the environment's blend mode, primitive
// colour, render-state block, texture, lights, user uniforms and matrix.
// List forms take a corner count per primitive; strip forms are one primitive.
// Every call answers 1 when its entry was queued.
#pragma once
#include "PxTypes.h"
#include "ZtTypes.h"
#include "ZtVertex.h"

class DvEnv;
class DvQmkEnvEntry;
class DvTextureUnit;
struct DvLightPack;
struct DvAttribute;
struct DvUserUniform;

enum _dvPrimitiveType : PxSint32 {
    _DV_PRIM_TYPE_POLYGON3D_LIST = 0, _DV_PRIM_TYPE_POLYGON3D_STRIP,
    _DV_PRIM_TYPE_TEXTURE3D_LIST, _DV_PRIM_TYPE_TEXTURE3D_STRIP,
    _DV_PRIM_TYPE_PARTICLE3D, _DV_PRIM_TYPE_PARTICLE_SPRITE3D,
    _DV_PRIM_TYPE_POLYGON2D_LIST, _DV_PRIM_TYPE_POLYGON2D_STRIP,
    _DV_PRIM_TYPE_TEXTURE2D_LIST, _DV_PRIM_TYPE_TEXTURE2D_STRIP,
    _DV_PRIM_TYPE_LINE3D_LIST, _DV_PRIM_TYPE_LINE3D_STRIP,
    _DV_PRIM_TYPE_LINE_POLYGON3D_LIST, _DV_PRIM_TYPE_LINE_POLYGON3D_STRIP,
    _DV_PRIM_TYPE_LINE_TEXTURE3D_LIST, _DV_PRIM_TYPE_LINE_TEXTURE3D_STRIP,
    _DV_PRIM_TYPE_LINE2D_LIST, _DV_PRIM_TYPE_LINE2D_STRIP,
    _DV_PRIM_TYPE_LINE_POLYGON2D_LIST, _DV_PRIM_TYPE_LINE_POLYGON2D_STRIP,
    _DV_PRIM_TYPE_LINE_TEXTURE2D_LIST, _DV_PRIM_TYPE_LINE_TEXTURE2D_STRIP,
    _DV_PRIM_TYPE_POLYGON_NORMAL3D_LIST, _DV_PRIM_TYPE_POLYGON_NORMAL3D_STRIP,
    _DV_PRIM_TYPE_TEXTURE_NORMAL3D_LIST, _DV_PRIM_TYPE_TEXTURE_NORMAL3D_STRIP,
    _DV_PRIM_TYPE_LINE_NORMAL3D_LIST, _DV_PRIM_TYPE_LINE_NORMAL3D_STRIP,
    _DV_PRIM_TYPE_LINE_TEXTURE_NORMAL3D_LIST, _DV_PRIM_TYPE_LINE_TEXTURE_NORMAL3D_STRIP,
    _DV_PRIM_TYPE_POLYLINE3D_LIST, _DV_PRIM_TYPE_POLYLINE3D_STRIP,
    _DV_PRIM_TYPE_POLYLINE_POLYGON3D_LIST, _DV_PRIM_TYPE_POLYLINE_POLYGON3D_STRIP,
    _DV_PRIM_TYPE_POLYLINE_TEXTURE3D_LIST, _DV_PRIM_TYPE_POLYLINE_TEXTURE3D_STRIP,
    _DV_PRIM_TYPE_POLYLINE2D_LIST, _DV_PRIM_TYPE_POLYLINE2D_STRIP,
    _DV_PRIM_TYPE_POLYLINE_POLYGON2D_LIST, _DV_PRIM_TYPE_POLYLINE_POLYGON2D_STRIP,
    _DV_PRIM_TYPE_POLYLINE_TEXTURE2D_LIST, _DV_PRIM_TYPE_POLYLINE_TEXTURE2D_STRIP,
};

// The draw data of one queued entry (frame entry work).
struct DvEnvEntryPrimitive {
    void*                _dv_vertices;       // frame vertex pool; cleared once drawn
    DvColor              _dv_prim_color;     // line colour of the line types
    PxFloat32            _dv_z;              // 2D types: z of the first caller vertex
    PxSint32             _dv_blend;          // ZtBlendMode at the call
    const DvAttribute*   _dv_attribute;
    DvTextureUnit*       _dv_texture_unit;   // textured types
    const DvLightPack*   _dv_light;          // normal types
    const DvUserUniform* _dv_useruniform;
    _dvPrimitiveType     _dv_primitive_type;
    PxSint32             _dv_point_corner;
    PxSint32             _dv_point_count;
    bool                 _dv_transparency;
};

#define DV_PRIMITIVE_ENTRY_FAMILY(Name)                                                                 \
    PxBool Name##List(const ZtVectorQNGL* v, PxSint32 count, PxSint32 corner, bool trans);              \
    PxBool Name##Strip(const ZtVectorQNGL* v, PxSint32 count, bool trans);                              \
    PxBool Name##List(const ZtPolygonVertex* v, PxSint32 count, PxSint32 corner, bool trans);           \
    PxBool Name##Strip(const ZtPolygonVertex* v, PxSint32 count, bool trans);                           \
    PxBool Name##List(const ZtTextureVertex* v, PxSint32 count, PxSint32 corner, bool trans);           \
    PxBool Name##Strip(const ZtTextureVertex* v, PxSint32 count, bool trans);
DV_PRIMITIVE_ENTRY_FAMILY(DvLine3DDraw)
DV_PRIMITIVE_ENTRY_FAMILY(DvLine2DDraw)
DV_PRIMITIVE_ENTRY_FAMILY(DvPolyLine3DDraw)
DV_PRIMITIVE_ENTRY_FAMILY(DvPolyLine2DDraw)
#undef DV_PRIMITIVE_ENTRY_FAMILY

PxBool DvPolygon3DDrawList(const ZtPolygonVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon3DDrawStrip(const ZtPolygonVertex* v, PxSint32 count, bool trans);
PxBool DvPolygon3DDrawList(const ZtTextureVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon3DDrawStrip(const ZtTextureVertex* v, PxSint32 count, bool trans);
PxBool DvPolygon3DDrawList(const ZtPolygonNormalVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon3DDrawStrip(const ZtPolygonNormalVertex* v, PxSint32 count, bool trans);
PxBool DvPolygon3DDrawList(const ZtTextureNormalVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon3DDrawStrip(const ZtTextureNormalVertex* v, PxSint32 count, bool trans);
PxBool DvPolygon2DDrawList(const ZtPolygonVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon2DDrawStrip(const ZtPolygonVertex* v, PxSint32 count, bool trans);
PxBool DvPolygon2DDrawList(const ZtTextureVertex* v, PxSint32 count, PxSint32 corner, bool trans);
PxBool DvPolygon2DDrawStrip(const ZtTextureVertex* v, PxSint32 count, bool trans);

// The draw callback of these entries (phase 1 opaque, 2 translucent, else both).
// While the sort manager holds runs (DvPrimitive.h), a 2D polygon entry may
// leave its begin open for the next one of the same state to draw into;
// _dvPrimitiveEntryClose ends it (_dvPrimitiveFlush calls it).
PxUint32 _drawPrimitiveEntry(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase);
void     _dvPrimitiveEntryClose();
void     _dvPrimitiveEntryRelease();   // frees what the held begin gathers in (the library closing)
// The 2D depth: the smaller of z and -(near clip distance), -1 without a camera.
PxFloat32 _dvPrimitive2DDepth(PxFloat32 z, DvEnv* env);

