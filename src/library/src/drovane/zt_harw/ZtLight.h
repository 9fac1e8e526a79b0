// One light in the form the render context sends to the graphics library
// (ZtLightQNGL, held in a ZtLightHandle) and the Ztl functions that read and
// write it. The kind sits in the low byte of `flag`:
//   0 none (switched on, no parameters)   1 parallel     2 point
//   3 parallel with specular              4 point with specular
//   5 ambient   6 emission   7 spot toward a target   0x12 pseudo point
// Parallel kinds keep in `vec` the reversed light direction (from the scene
// toward the light); the others keep their position there.
#pragma once
#include "ZtTypes.h"

struct ZtLightQNGL {
    ZtUint32     flag;       // kind in bits 0-7
    ZtVectorQNGL vec;        // position, or reversed direction (parallel kinds)
    ZtVectorQNGL vec2;       // spot target
    ZtSint32     ang1, ang2; // spot inner and outer angle
    ZtColorQNGL  diffuse;    // also the colour of ambient and emission lights
    ZtFloat32    intensity;
    ZtColorQNGL  specolor;
    // x, y: squared near and far range (point kinds) or the spot's linear
    // fall-off -1/(far - near), far/(far - near); z, w: near and far range.
    ZtVectorQNGL param;
};
typedef ZtLightQNGL ZtLight;
static_assert(std::is_trivial_v<ZtLightQNGL>);

struct ZtLightHandle {
    ZtLightQNGL light;
};

enum ZtLightType : ZtSint32 {
    ZT_LIGHT_TYPE_NONE              = 0,
    ZT_LIGHT_TYPE_AMBIENT           = 1,
    ZT_LIGHT_TYPE_EMISSION          = 2,
    ZT_LIGHT_TYPE_PARALLEL          = 3,
    ZT_LIGHT_TYPE_POINT             = 4,
    ZT_LIGHT_TYPE_SPECULAR          = 5,
    ZT_LIGHT_TYPE_PARALLEL_FIXED    = 6,
    ZT_LIGHT_TYPE_PSEUDO_POINT      = 7,
    ZT_LIGHT_TYPE_SKY               = 8,
    ZT_LIGHT_TYPE_PARALLEL_SPECULAR = 9,
    ZT_LIGHT_TYPE_POINT_SPECULAR    = 10,
    ZT_LIGHT_TYPE_TARGET_SPOT       = 11,
};

// Kinds in the low byte of ZtLightQNGL::flag.
enum : ZtUint32 {
    ZT_LIGHT_KIND_NONE              = 0x00,
    ZT_LIGHT_KIND_PARALLEL          = 0x01,
    ZT_LIGHT_KIND_POINT             = 0x02,
    ZT_LIGHT_KIND_PARALLEL_SPECULAR = 0x03,
    ZT_LIGHT_KIND_POINT_SPECULAR    = 0x04,
    ZT_LIGHT_KIND_AMBIENT           = 0x05,
    ZT_LIGHT_KIND_EMISSION          = 0x06,
    ZT_LIGHT_KIND_TARGET_SPOT       = 0x07,
    ZT_LIGHT_KIND_PSEUDO_POINT      = 0x12,
};

void   ZtlInitLightHandle(ZtLightHandle* lh);      // zeroes the record
void   ZtlDestroyLightHandle(ZtLightHandle* lh);   // zeroes the record
ZtBool ZtlCreateLightHandle(ZtLightHandle* lh, const ZtLight* light);   // copy, or zero for null; 1

// Other types give kind 0; the flag's upper bits are kept.
void        ZtlSetLightType(ZtLightHandle* lh, ZtLightType type);
ZtLightType ZtlGetLightType(const ZtLightHandle* lh);   // NONE for any other flag value

// Ambient, emission and diffuse colours are one field.
void ZtlSetLightAmbientColor(ZtLightHandle* lh, const ZtColor* c);
void ZtlSetLightEmissionColor(ZtLightHandle* lh, const ZtColor* c);
void ZtlSetLightDiffuseColor(ZtLightHandle* lh, const ZtColor* c);
void ZtlGetLightAmbientColor(ZtColor* c, const ZtLightHandle* lh);
void ZtlGetLightEmissionColor(ZtColor* c, const ZtLightHandle* lh);
void ZtlGetLightDiffuseColor(ZtColor* c, const ZtLightHandle* lh);
void ZtlSetLightSpecularColor(ZtLightHandle* lh, const ZtColor* c);
void ZtlGetLightSpecularColor(ZtColor* c, const ZtLightHandle* lh);

// The direction is stored reversed: vec = (-x, -y, -z, 1); read back reversed, w 1.
void ZtlSetLightVector(ZtLightHandle* lh, const ZtVector* v);
void ZtlGetLightVector(ZtVector* v, const ZtLightHandle* lh);
void ZtlSetLightPosition(ZtLightHandle* lh, const ZtVector* p);   // w 1
void ZtlGetLightPosition(ZtVector* p, const ZtLightHandle* lh);   // w 1
void ZtlSetLightTarget(ZtLightHandle* lh, const ZtVector* t);     // w 1
void ZtlGetLightTarget(ZtVector* t, const ZtLightHandle* lh);     // w 1

// param = (near^2, far^2, near, far); one end changes with the other kept.
void      ZtlSetLightRange(ZtLightHandle* lh, ZtFloat32 rnear, ZtFloat32 rfar);
void      ZtlSetLightRangeNear(ZtLightHandle* lh, ZtFloat32 rnear);
void      ZtlSetLightRangeFar(ZtLightHandle* lh, ZtFloat32 rfar);
ZtFloat32 ZtlGetLightRangeNear(const ZtLightHandle* lh);
ZtFloat32 ZtlGetLightRangeFar(const ZtLightHandle* lh);

void      ZtlSetLightInnerAngle(ZtLightHandle* lh, ZtSint32 angle);
void      ZtlSetLightOuterAngle(ZtLightHandle* lh, ZtSint32 angle);
ZtSint32  ZtlGetLightInnerAngle(const ZtLightHandle* lh);
ZtSint32  ZtlGetLightOuterAngle(const ZtLightHandle* lh);
void      ZtlSetLightIntensity(ZtLightHandle* lh, ZtFloat32 intensity);
ZtFloat32 ZtlGetLightIntensity(const ZtLightHandle* lh);

// Ready-made records (target and angles zero; intensity 0).
ZtLight ZtlSetLightParallelMacro(ZtFloat32 vx, ZtFloat32 vy, ZtFloat32 vz, ZtFloat32 dr, ZtFloat32 dg,
                                 ZtFloat32 db, ZtFloat32 da, ZtFloat32 sr, ZtFloat32 sg, ZtFloat32 sb,
                                 ZtFloat32 sa);
ZtLight ZtlSetLightPointMacro(ZtFloat32 px, ZtFloat32 py, ZtFloat32 pz, ZtFloat32 rnear, ZtFloat32 rfar,
                              ZtFloat32 dr, ZtFloat32 dg, ZtFloat32 db, ZtFloat32 da, ZtFloat32 sr, ZtFloat32 sg,
                              ZtFloat32 sb, ZtFloat32 sa);
ZtLight ZtlSetLightSkyMacro(ZtFloat32 vx, ZtFloat32 vy, ZtFloat32 vz, ZtFloat32 dr, ZtFloat32 dg, ZtFloat32 db);
// Kinds ambient (5) and emission (6).
ZtLight ZtlSetLightAmbientMacro(ZtFloat32 r, ZtFloat32 g, ZtFloat32 b, ZtFloat32 a);
ZtLight ZtlSetLightEmmisionMacro(ZtFloat32 r, ZtFloat32 g, ZtFloat32 b, ZtFloat32 a);
