// Immediate primitive drawing of the scene runtime over the graphics library's
// primitive batches and plain GL: one process-wide current state (primitive
// type, texture, blend, attribute bits) and six kinds of geometry: 3-D
// triangle strips, camera-facing particles, lit particles, screen-space
// textured rectangles and strips, untextured screen-space strips and coloured
// 3-D line lists. Not reentrant; draw pass only, with the caller's GL context.
// A batch: SetType, SetUpTexture (textured types), SetUpBlendMode, Begin, draw
// calls of the matching kind, End. Line lists and untextured 2-D strips open
// their own batch state.
#pragma once
#include "QmValueTypes.h"

class QmkEssenceBase;

struct _qmkUVValue {
    QmFloat32 u, v;
};

// Vertices callers build arrays of: field order and widths are fixed.
struct _qmkPrimitivePolygon {
    QmFloat32   _Posx, _Posy, _Posz;  // 2-D draws: pixels, origin top left, y down; z ignored
    QmColor     _Col;                 // 0xRRGGBBAA
    _qmkUVValue _Uv;

    void SetXYZ(QmFloat32 x, QmFloat32 y, QmFloat32 z) { _Posx = x; _Posy = y; _Posz = z; }
    void SetCol(QmColor col) { _Col = col; }
    void SetUV(QmFloat32 u, QmFloat32 v) { _Uv.u = u; _Uv.v = v; }
    void SetXYZC(QmFloat32 x, QmFloat32 y, QmFloat32 z, QmColor col) { SetXYZ(x, y, z); _Col = col; }
    void SetXYZUVC(QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 u, QmFloat32 v, QmColor col)
    {
        SetXYZ(x, y, z);
        SetUV(u, v);
        _Col = col;
    }
    QmFloat32 GetX() const { return _Posx; }
    QmFloat32 GetY() const { return _Posy; }
    QmFloat32 GetZ() const { return _Posz; }
};
static_assert(sizeof(_qmkPrimitivePolygon) == 24 && offsetof(_qmkPrimitivePolygon, _Uv) == 16);

struct _qmkPrimitivePoint {
    QmFloat32 _x, _y, _z;
    void Set(QmFloat32 x, QmFloat32 y, QmFloat32 z) { _x = x; _y = y; _z = z; }
};
static_assert(sizeof(_qmkPrimitivePoint) == 12);

struct _qmkPrimitiveParticle {
    QmFloat32 _x, _y, _z;          // centre
    QmColor   _col;
    QmFloat32 _w, _h;              // full width and height
    QmFloat32 _u0, _v0, _u1, _v1;  // texture rectangle
    QmAngle   _rz;                 // roll about the view axis
    QmSint32  _tex;                // carried for the caller; not read by the drawer
    void Set(QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w, QmFloat32 h, QmFloat32 u0, QmFloat32 v0,
             QmFloat32 u1, QmFloat32 v1, QmColor col, QmAngle rz, QmSint32 tex)
    {
        _x = x; _y = y; _z = z; _col = col; _w = w; _h = h;
        _u0 = u0; _v0 = v0; _u1 = u1; _v1 = v1; _rz = rz; _tex = tex;
    }
};
static_assert(sizeof(_qmkPrimitiveParticle) == 48 && offsetof(_qmkPrimitiveParticle, _rz) == 40);

struct _qmkPrimitiveLightParticle : _qmkPrimitiveParticle {
    QmAngle _nSlant;  // tilt of the corner normals
    void Set(QmFloat32 x, QmFloat32 y, QmFloat32 z, QmFloat32 w, QmFloat32 h, QmFloat32 u0, QmFloat32 v0,
             QmFloat32 u1, QmFloat32 v1, QmColor col, QmAngle rz, QmSint32 tex, QmAngle slant)
    {
        _qmkPrimitiveParticle::Set(x, y, z, w, h, u0, v0, u1, v1, col, rz, tex);
        _nSlant = slant;
    }
};
static_assert(sizeof(_qmkPrimitiveLightParticle) == 52);

// Immediate primitive types.
enum : uint8_t {
    QMK_PRIM_TEX3D = 0,         // textured 3-D strips
    QMK_PRIM_PARTICLE = 1,      // textured particles
    QMK_PRIM_TEX2D = 2,         // textured 2-D polygons
    QMK_PRIM_POLY2D = 6,        // untextured 2-D polygons
    QMK_PRIM_LIGHTPARTICLE = 10,
    QMK_PRIM_NONE = 11,
};

// Attribute bits in force between Begin and End.
enum : QmUint32 {
    QMK_PRIM_ATTR_NO_ALPHA_WRITE = 0x04,
    QMK_PRIM_ATTR_NO_DEPTH_WRITE = 0x10,
    QMK_PRIM_ATTR_NO_DEPTH_TEST = 0x40,
};

void QmkPrimitiveSetType(uint8_t type);
// texture: a texture resource ("TEX "); one without a filled list selects no
// texture, so the batch draws untextured. UserParam0/1 are not read.
void QmkPrimitiveSetUpTexture(QmkEssenceBase* texture, QmUint32 number, QmSint32 UserParam0, QmSint32 UserParam1);
void QmkPrimitiveSetUpBlendMode(QmUint32 blend);  // 3 blend, 4 add, 5 subtract; others keep the last
void QmkPrimitiveSetUpAlphaMaskMode(QmUint32 flag);
void QmkPrimitiveBegin(QmUint32 attributes);
void QmkPrimitiveEnd();        // undoes the attributes, type none, fog switch restored
void QmkPrimitiveCleanup();    // forgets the texture, blend and attribute caches
void QmkPopCurrentTexParameter();  // someone bound textures behind the cache: the next Begin restores ours

// 3-D draws: model-view = environment current matrix x matrix (identity when
// null); nothing while the environment draws a shadow map or disables primitives.
void QmkPrimitiveDrawPolygonStrip(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix);
void QmkPrimitiveDrawPolygonStrip(_qmkPrimitivePolygon* prim, QmUint32 count, QmUint32 corner, QmMatrix* matrix);
void QmkPrimitiveDrawParticle(_qmkPrimitiveParticle* prim, QmUint32 count, QmMatrix* matrix);
void QmkPrimitiveDrawLightParticle(_qmkPrimitiveLightParticle* prim, QmUint32 count, QmMatrix* matrix);
// 2-D draws in pixels; nothing without a current environment.
void QmkPrimitiveDrawTexturePolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix);
void QmkPrimitiveDrawTexturePolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmUint32 corner,
                                           QmMatrix* matrix);
void QmkPrimitiveDrawPolygonStrip2D(_qmkPrimitivePolygon* prim, QmUint32 count, QmMatrix* matrix);
// Pairs of points as separate segments.
void QmkPrimitiveDrawLineStrip(_qmkPrimitivePoint* prim, QmColorReal* colour, QmUint32 count, QmMatrix* matrix);

// Sends a vertex that lands on pixel (x, y) under the 2-D batch's identity
// model-view, by the environment's projection and screen size.
void QmkVertexGL(QmFloat32 x, QmFloat32 y, QmFloat32 z);

// ---- state, for tests and the drawers that restore it ----
struct QmkPrimitiveState {
    uint8_t         type;
    QmUint32        changed;
    QmUint32        attributes;
    QmkEssenceBase* texture;
    QmSint32        textureNo;
    QmUint32        blend;
    QmUint32        fogSwitch;
    QmUint32        objectiveDraw;
};
QmkPrimitiveState QmkPrimitiveGetState();
