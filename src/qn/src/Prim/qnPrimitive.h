// Immediate primitives: coloured, textured or lit triangles, strips, lines
// and points drawn at once between a Begin and its End. 2D primitives take
// pixels and a priority (a view depth, so they sort against 3D geometry); 3D
// primitives take model positions under a matrix the caller sets. Settings
// are global and applied by the next Begin.
// Sections: [enumerations and vertices] [settings] [batches]
#pragma once
#include "Shader/qnShader.h"

// ---- [enumerations and vertices] -------------------------------------------------
enum QNE_PRIM_BLEND : Sint32 {
    QNE_PRIM_BLEND_ADD = 0, QNE_PRIM_BLEND_BLEND = 1, QNE_PRIM_BLEND_SUBTRACT = 2,
    QNE_PRIM_BLEND_ALPHAWRITE = 3, QNE_PRIM_BLEND_ALPHABLEND = 4, QNE_PRIM_BLEND_PS2_CUSTOM = 5,
};
enum QNE_PRIM_ALPHABLEND : Sint32 { QNE_PRIM_ALPHABLEND_OFF = 0, QNE_PRIM_ALPHABLEND_ON = 1 };
enum QNE_PRIM_TEXBLEND : Sint32 { QNE_PRIM_TEXBLEND_MODULATE = 0, QNE_PRIM_TEXBLEND_REPLACE = 1 };
enum QNE_PRIM_TEXWRAP : Sint32 {
    QNE_PRIM_TEXWRAP_REPEAT = 0, QNE_PRIM_TEXWRAP_CLAMP = 1,
    QNE_PRIM_TEXWRAP_REGION_REPEAT = 2, QNE_PRIM_TEXWRAP_REGION_CLAMP = 3,
};
enum QNE_PRIM2D_FMT : Sint32 { QNE_PRIM2D_FMT_P = 0, QNE_PRIM2D_FMT_PC = 1, QNE_PRIM2D_FMT_PCT = 2 };
enum QNE_PRIM2D_POINT_FMT : Sint32 { QNE_PRIM2D_POINT_FMT_P = 0, QNE_PRIM2D_POINT_FMT_PC = 1 };
enum QNE_PRIM3D_FMT : Sint32 {
    QNE_PRIM3D_FMT_P = 0, QNE_PRIM3D_FMT_PN = 1, QNE_PRIM3D_FMT_PC = 2, QNE_PRIM3D_FMT_PNT = 3, QNE_PRIM3D_FMT_PCT = 4,
};
enum QNE_PRIM3D_POINT_FMT : Sint32 { QNE_PRIM3D_POINT_FMT_P = 0, QNE_PRIM3D_POINT_FMT_PC = 1 };
enum QNE_PRIM_LIGHT : Sint32 { QNE_PRIM_LIGHT_DISABLE = 0, QNE_PRIM_LIGHT_ENABLE = 1, QNE_PRIM_LIGHT_SPECULAR = 2 };
enum QNE_PRIM_CULL : Sint32 { QNE_PRIM_CULL_NONE = 0, QNE_PRIM_CULL_R = 1, QNE_PRIM_CULL_L = 2 };
enum QNE_PRIM_TRIANGLE : Sint32 { QNE_PRIM_TRIANGLE_LIST = 0, QNE_PRIM_TRIANGLE_STRIP = 1 };
enum QNE_PRIM_LINE : Sint32 { QNE_PRIM_LINE_LIST = 0, QNE_PRIM_LINE_STRIP = 1 };

struct QNS_PRIM2D_P   { QNS_VECTOR2D Pos; };
struct QNS_PRIM2D_PC  { QNS_VECTOR2D Pos; QNS_RGBA8888 Col; };
struct QNS_PRIM2D_PCT { QNS_VECTOR2D Pos; QNS_RGBA8888 Col; QNS_TEXCOORD Tex; };
struct QNS_PRIM3D_P   { QNS_VECTOR Pos; };
struct QNS_PRIM3D_PC  { QNS_VECTOR Pos; QNS_RGBA8888 Col; };
struct QNS_PRIM3D_PCT { QNS_VECTOR Pos; QNS_RGBA8888 Col; QNS_TEXCOORD Tex; };
struct QNS_PRIM3D_PN  { QNS_VECTOR Pos; QNS_VECTOR Nrm; };
struct QNS_PRIM3D_PNT { QNS_VECTOR Pos; QNS_VECTOR Nrm; QNS_TEXCOORD Tex; };
static_assert(sizeof(QNS_PRIM2D_P) == 8 && sizeof(QNS_PRIM2D_PC) == 12 && sizeof(QNS_PRIM2D_PCT) == 20);
static_assert(sizeof(QNS_PRIM3D_P) == 12 && sizeof(QNS_PRIM3D_PC) == 16 && sizeof(QNS_PRIM3D_PCT) == 24);
static_assert(sizeof(QNS_PRIM3D_PN) == 24 && sizeof(QNS_PRIM3D_PNT) == 32 && offsetof(QNS_PRIM3D_PNT, Tex) == 24);

// ---- [settings] ------------------------------------------------------------------
extern QNE_PRIM_BLEND    qngDrawPrimBlend;      // BLEND
extern QNE_BOOL          qngDrawPrimTexture;    // off
extern Uint32            qngDrawPrimTexName;    // 0
extern QNE_PRIM_TEXCOORD qngDrawPrimTexCoord;   // UV
extern Sint32            qngDrawPrimTexBlend;   // GL_MODULATE
extern Sint32            qngDrawPrimTexSWarp, qngDrawPrimTexTWarp;  // GL_REPEAT

void qnSetPrimitiveBlend(QNE_PRIM_BLEND blend);
// A list and num >= 0 (below the list's count): its entry's texture, texturing
// on; a null list or a negative num: texturing off.
void qnSetPrimitiveTexNum(const QNS_TEXLIST* texlist, Sint32 num);
void qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND blend, QNE_PRIM_TEXCOORD coord, QNE_PRIM_TEXWRAP uwrap,
                            QNE_PRIM_TEXWRAP vwrap);
void qnPutPrimitiveTexParameter();
void qnPutPrimitiveNoTexture();
void qnSetPrimitive2DAlphaFuncGL(Uint32 func, Float ref);
void qnSetPrimitive3DAlphaFuncGL(Uint32 func, Float ref);
// True when the 3-D primitives' alpha test drops every fragment of alpha 0.
QNE_BOOL qnPrimitive3DDropsZeroAlpha();
void qnSetPrimitive2DDepthFuncGL(Uint32 func);
void qnSetPrimitive3DDepthFuncGL(Uint32 func);
void qnSetPrimitive2DDepthMaskGL(Uint8 mask);
void qnSetPrimitive3DDepthMaskGL(Uint8 mask);
void qnSetPrimitive2DAlphaMaskGL(Uint8 mask);
void qnSetPrimitive3DAlphaMaskGL(Uint8 mask);
void qnSetPrimitive3DMaterial(const QNS_RGBA* diffuse, const QNS_RGB* ambient, Float specular);
void qnSetPrimitive3DMaterialGL(const QNS_RGBA* diffuse, const QNS_RGBA* ambient, const QNS_RGBA* specular,
                                Float shininess, const QNS_RGBA* emission);
void qnSetPrimitive3DMatrix(const QNS_MATRIX* mtx);
void qnChangePrimitive3DMatrix(const QNS_MATRIX* mtx);   // model-view at once, inside a batch

// ---- [batches] -------------------------------------------------------------------
void qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT fmt, QNE_PRIM_ALPHABLEND blend);
// vertices: records of the open format. Skipped unless -far <= pri <= -near
// of the 2D clip record.
void qnDrawPrimitive2D(QNE_PRIM_TRIANGLE type, const void* vertices, Sint32 count, Float pri);
void qnEndDrawPrimitive2D();
void qnBeginDrawPrimitiveLine2D(const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend);
void qnDrawPrimitiveLine2D(QNE_PRIM_LINE type, const QNS_PRIM2D_P* vertices, Sint32 count, Float pri);
void qnEndDrawPrimitiveLine2D();
void qnBeginDrawPrimitivePoint2D(QNE_PRIM2D_POINT_FMT fmt, const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend);
void qnDrawPrimitivePoint2D(const void* vertices, Sint32 count, Float pri);
void qnEndDrawPrimitivePoint2D();

void qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT fmt, QNE_PRIM_ALPHABLEND blend, QNE_PRIM_LIGHT light, QNE_PRIM_CULL cull);
void qnDrawPrimitive3D(QNE_PRIM_TRIANGLE type, const void* vertices, Sint32 count);
void qnEndDrawPrimitive3D();
void qnBeginDrawPrimitiveLine3D(const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend);
void qnDrawPrimitiveLine3D(QNE_PRIM_LINE type, const QNS_PRIM3D_P* vertices, Sint32 count);
void qnEndDrawPrimitiveLine3D();
void qnBeginDrawPrimitivePoint3D(QNE_PRIM3D_POINT_FMT fmt, const QNS_RGBA* col, QNE_PRIM_ALPHABLEND blend);
void qnDrawPrimitivePoint3D(const void* vertices, Sint32 count);
void qnEndDrawPrimitivePoint3D();
// The view position a 2D vertex is sent at: projects onto pixel (x, y) at view depth pri.
void qnMapPrimitive2DVertex(Float x, Float y, Float pri, QNS_VECTOR* out);

// A 2D vertex on the screen's edge maps onto the clip volume's boundary, and
// the division can leave it a rounding step outside: the software renderer
// then sends the whole draw through its clipper, at a third more cost for a
// draw of small quads. v is a view coordinate projecting to s·v + k·z + p
// against clipW, n its screen position (-1 to 1 across the screen); on the
// screen, v comes back stepped inside by the steps that put it out, elsewhere
// unchanged. The vertex covers the same pixels either way.
Float qnKeepPrimitive2DInsideEdge(Float v, Float n, Float s, Float k, Float p, Float z, Float clipW);
inline Float qnKeepPrimitive2DInside(Float v, Float n, Float s, Float k, Float p, Float z, Float clipW)
{
    return n > -0.999f && n < 0.999f ? v : qnKeepPrimitive2DInsideEdge(v, n, s, k, p, z, clipW);
}
// The clip w of view depth z that both ways of forming P·v give (the smaller).
Float qnPrimitive2DClipW(const QNS_MATRIX44& P, Float z);
