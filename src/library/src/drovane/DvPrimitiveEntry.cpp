// Primitive entries: conversion into the frame's vertex pool at queue time,
// the captured environment state, and the draw callback by type.
// Sections: [types and conversion] [queueing] [entry points] [drawing] [held 2D begin]
#include "DvPrimitiveEntry.h"
#include "DvAttribute.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvNotify.h"
#include "DvPrimitive.h"
#include "DvPrimitive_local.h"
#include "DvQmkSortManager.h"
#include "DvSystem.h"
#include "DvTextureLink.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "System/qnSystem.h"
#include "ZtContext.h"

// ---- [types and conversion] -------------------------------------------------------
namespace {
bool Is2D(PxSint32 t) { return (t >= 6 && t <= 9) || (t >= 16 && t <= 21) || (t >= 36 && t <= 41); }
// Sets the smallest count Queue accepts. The gap from 22 to 25 holds the polygons with normals,
// which need a third vertex like other polygons.
bool IsLine(PxSint32 t) { return (t >= 10 && t <= 21) || (t >= 26 && t <= 41); }
// Queue captures a texture unit for these types. The rest keep the null of the cleared record, and
// the draw then skips its texture setup.
bool IsTextured(PxSint32 t) { return (t >= 2 && t <= 5) || t == 8 || t == 9 || t == 20 || t == 21 || t == 24 || t == 25; }
bool IsNormal(PxSint32 t) { return t >= 22 && t <= 29; }
// The types whose draw sets the GL line width from the captured attribute block and puts it back
// to 1 afterwards.
bool IsPolyline2D(PxSint32 t) { return t >= 36 && t <= 39; }

// Moves alpha from the top byte to the bottom one: 0x80FF4020 (alpha 80, red FF, green 40, blue
// 20) becomes 0xFF402080.
QNS_RGBA8888 Rgba(ZtPackColor c) { return {PrimCnvPackedColor(c)}; }

// Stored vertex size of a type and input; 0: not converted here.
template <class In> size_t StoredSize(PxSint32 t);
// Each specialization must agree with the Store overload of the same input: the size is the stride
// Queue reserves and steps by, so a Store that writes a larger struct would run into the next
// vertex and, at the last one, past the reserved space.
template <> size_t StoredSize<ZtVectorQNGL>(PxSint32 t)
{
    if (t == 10 || t == 11) return sizeof(QNS_PRIM3D_P);
    if (t == 16 || t == 17 || t == 36 || t == 37) return sizeof(QNS_PRIM2D_P);
    return 0;
}
// Line types 12 and 13 are stored as bare positions although the input has colours, because they
// draw in the one colour of the record. Types 18, 19, 38 and 39 keep a colour per vertex.
template <> size_t StoredSize<ZtPolygonVertex>(PxSint32 t)
{
    if (t == 0 || t == 1) return sizeof(QNS_PRIM3D_PC);
    if (t == 6 || t == 7 || t == 18 || t == 19 || t == 38 || t == 39) return sizeof(QNS_PRIM2D_PC);
    if (t == 12 || t == 13) return sizeof(QNS_PRIM3D_P);
    if (t == 16 || t == 17 || t == 36 || t == 37) return sizeof(QNS_PRIM2D_P);
    return 0;
}
template <> size_t StoredSize<ZtTextureVertex>(PxSint32 t)
{
    if (t == 2 || t == 3) return sizeof(QNS_PRIM3D_PCT);
    if (t == 8 || t == 9) return sizeof(QNS_PRIM2D_PCT);
    return 0;
}
template <> size_t StoredSize<ZtPolygonNormalVertex>(PxSint32 t) { return t == 22 || t == 23 ? sizeof(QNS_PRIM3D_PN) : 0; }
template <> size_t StoredSize<ZtTextureNormalVertex>(PxSint32 t) { return t == 24 || t == 25 ? sizeof(QNS_PRIM3D_PNT) : 0; }

// One vertex into its stored form for type t.
void Store(void* out, const ZtVectorQNGL& v, PxSint32 t)
{
    // The else branch takes any other type as a 2D line, which holds because Queue calls Store
    // after StoredSize has answered a nonzero size. The 2D form has no z; the record carries one
    // depth for the whole entry.
    if (t == 10 || t == 11) *static_cast<QNS_PRIM3D_P*>(out) = {{v.x, v.y, v.z}};
    else *static_cast<QNS_PRIM2D_P*>(out) = {{v.x, v.y}};
}
// The last branch serves the types left over from StoredSize's list: 6, 7, 18, 19, 38 and 39. A
// type added there needs its own branch here unless it is stored as QNS_PRIM2D_PC.
void Store(void* out, const ZtPolygonVertex& v, PxSint32 t)
{
    if (t == 0 || t == 1) *static_cast<QNS_PRIM3D_PC*>(out) = {{v.x, v.y, v.z}, Rgba(v.col)};
    else if (t == 12 || t == 13) *static_cast<QNS_PRIM3D_P*>(out) = {{v.x, v.y, v.z}};
    else if (t == 16 || t == 17 || t == 36 || t == 37) *static_cast<QNS_PRIM2D_P*>(out) = {{v.x, v.y}};
    else *static_cast<QNS_PRIM2D_PC*>(out) = {{v.x, v.y}, Rgba(v.col)};
}
void Store(void* out, const ZtTextureVertex& v, PxSint32 t)
{
    if (t == 2 || t == 3) *static_cast<QNS_PRIM3D_PCT*>(out) = {{v.x, v.y, v.z}, Rgba(v.col), {v.u, v.v}};
    else *static_cast<QNS_PRIM2D_PCT*>(out) = {{v.x, v.y}, Rgba(v.col), {v.u, v.v}};
}
void Store(void* out, const ZtPolygonNormalVertex& v, PxSint32)
{
    *static_cast<QNS_PRIM3D_PN*>(out) = {{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}};
}
void Store(void* out, const ZtTextureNormalVertex& v, PxSint32)
{
    *static_cast<QNS_PRIM3D_PNT*>(out) = {{v.x, v.y, v.z}, {v.nx, v.ny, v.nz}, {v.u, v.v}};
}

template <class In> bool HasColour() { return !std::is_same_v<In, ZtVectorQNGL>; }
template <class In> PxUint32 FirstColour(const In* v)
{
    // The branch is chosen at compile time, so the colour access is not instantiated for plain
    // vectors. Queue takes the environment's colour for those, and the 0 goes unused.
    if constexpr (std::is_same_v<In, ZtVectorQNGL>) return 0;
    else return v[0].col;
}

// ---- [queueing] -------------------------------------------------------------------
template <class In>
PxBool Queue(const In* v, PxSint32 count, PxSint32 corner, bool trans, _dvPrimitiveType type)
{
    const PxSint32 t = PxSint32(type);
    // A line needs at least 2 vertices and a polygon at least 3, both in the whole call and in
    // each primitive. With least 2, a polygon call of count 3 and corner 3 passes, and corner 2 is
    // refused.
    const PxSint32 least = IsLine(t) ? 1 : 2;
    if (!v || count <= least || corner <= least) return PX_FALSE;
    DvEnv* env = DvEnvGet();
    if (!env) return PX_FALSE;
    // The record comes from frame entry work and is not released here, even when no draw entry can
    // be had further down.
    auto* rec = static_cast<DvEnvEntryPrimitive*>(DvSystemGetEntryWork(sizeof(DvEnvEntryPrimitive)));
    if (!rec) return PX_FALSE;
    *rec = DvEnvEntryPrimitive{};
    const size_t size = StoredSize<In>(t);
    // A type without a stored form is reported, yet its entry is still queued with null vertices
    // and the call answers 1. A vertex pool that has no room ends the same way, without the
    // report. The draw skips its loops on null vertices.
    if (size == 0) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
    } else if (auto* out = static_cast<unsigned char*>(DvSystemVtxPoolBegin(size * size_t(count)))) {
        for (PxSint32 i = 0; i < count; ++i) Store(out + size * size_t(i), v[i], t);
        // The pool is closed with the address just past the last vertex written, and nothing else
        // may reserve from it between Begin and End.
        DvSystemVtxPoolEnd(out + size * size_t(count));
        rec->_dv_vertices = out;
    }
    rec->_dv_primitive_type = type;
    rec->_dv_point_corner = corner;
    rec->_dv_point_count = count;
    rec->_dv_transparency = trans;
    rec->_dv_blend = env->GetBlendMode();
    rec->_dv_attribute = env->_getAttribute();
    // Lines of plain vectors and 2D polylines of polygon vertices take the
    // environment's colour; other lines their first vertex's.
    const bool envColour = !HasColour<In>() || (IsPolyline2D(t) && std::is_same_v<In, ZtPolygonVertex>);
    // One colour serves the whole entry, however many primitives it holds: a 3D line list of
    // polygon vertices whose first vertex is red draws all its lines red.
    rec->_dv_prim_color = envColour ? env->GetPrimitiveColor() : FirstColour(v);
    // The first vertex's z stands for all of them, as the stored 2D vertices have dropped theirs.
    // _dvPrimitive2DDepth limits it at draw time.
    if (Is2D(t)) rec->_dv_z = v[0].z;
    if (IsTextured(t)) rec->_dv_texture_unit = env->_getCurrentTextureUnit();
    if (IsNormal(t)) {
        rec->_dv_light = env->_getLight();
        rec->_dv_useruniform = env->_getUseruniform();
    }
    // The draw entry is requested last, so a call refused earlier leaves no entry behind without a
    // callback.
    DvQmkEnvEntry* e = env->_getDvQmkEntryPrimitive();
    if (!e) return PX_FALSE;
    e->_setDrawCallback(_drawPrimitiveEntry, rec);
    // Screen-space entries draw with their local matrix, without the camera.
    if (Is2D(t)) e->_setControlFlag(DV_ATTR_CONTROL_IGNORE_CAMERA);
    return PX_TRUE;
}

constexpr _dvPrimitiveType T(PxSint32 v) { return _dvPrimitiveType(v); }
}  // namespace

// ---- [entry points] ---------------------------------------------------------------
#define DV_PRIMITIVE_ENTRY_DEFINE(Name, In, list)                                                        \
    PxBool Name##List(const In* v, PxSint32 count, PxSint32 corner, bool trans)                          \
    {                                                                                                     \
        return Queue(v, count, corner, trans, T(list));                                                   \
    }                                                                                                     \
    PxBool Name##Strip(const In* v, PxSint32 count, bool trans) { return Queue(v, count, count, trans, T(list + 1)); }
// The number is the LIST value of the family and the strip form uses the next one. A strip passes
// its count as the corner too, which makes it exactly one primitive.
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon3DDraw, ZtPolygonVertex, 0)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon3DDraw, ZtTextureVertex, 2)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon3DDraw, ZtPolygonNormalVertex, 22)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon3DDraw, ZtTextureNormalVertex, 24)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon2DDraw, ZtPolygonVertex, 6)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolygon2DDraw, ZtTextureVertex, 8)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine3DDraw, ZtVectorQNGL, 10)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine3DDraw, ZtPolygonVertex, 12)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine3DDraw, ZtTextureVertex, 14)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine2DDraw, ZtVectorQNGL, 16)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine2DDraw, ZtPolygonVertex, 18)
DV_PRIMITIVE_ENTRY_DEFINE(DvLine2DDraw, ZtTextureVertex, 20)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine3DDraw, ZtVectorQNGL, 30)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine3DDraw, ZtPolygonVertex, 32)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine3DDraw, ZtTextureVertex, 34)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine2DDraw, ZtVectorQNGL, 36)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine2DDraw, ZtPolygonVertex, 38)
DV_PRIMITIVE_ENTRY_DEFINE(DvPolyLine2DDraw, ZtTextureVertex, 40)
#undef DV_PRIMITIVE_ENTRY_DEFINE

// ---- [drawing] --------------------------------------------------------------------
PxFloat32 _dvPrimitive2DDepth(PxFloat32 z, DvEnv* env)
{
    // View space looks down negative z, so the smaller value is the farther one. With the near
    // clip at 1, z 0 becomes -1, while z -5 stays -5; a 2D entry is thus kept from lying in front
    // of the near plane.
    DvCamera* camera = env ? env->GetCamera() : nullptr;
    const PxFloat32 limit = camera ? -camera->GetQNZNear() : -1.0f;
    return z < limit ? z : limit;
}

namespace {
QNS_RGBA Real(DvColor c)
{
    // Reads the caller's order, alpha in the top byte, and not the stored RGBA order: 0x80FF4020
    // gives red 1.0, green 0.25, blue 0.13 and alpha 0.5, rounded.
    return {PxFloat32((c >> 16) & 0xFF) / 255.0f, PxFloat32((c >> 8) & 0xFF) / 255.0f, PxFloat32(c & 0xFF) / 255.0f,
            PxFloat32((c >> 24) & 0xFF) / 255.0f};
}

// A 2D line strip with per-vertex colours at depth d, skipped outside the 2D clip as the library's 2D draw does.
void LineStrip2DPC(const QNS_PRIM2D_PC* v, PxSint32 n, PxFloat32 d)
{
    // The clip values are distances and d is a negative depth, hence the signs. With near 1 and
    // far 1000, d -5 is drawn, while -0.5 and -2000 are skipped.
    if (!(-qngClip2d.f_clip <= d && d <= -qngClip2d.n_clip)) return;
    glBegin(GL_LINE_STRIP);
    for (PxSint32 k = 0; k < n; ++k) {
        // The colour is set before the position because GL gives a vertex the colour current when
        // it is issued. The casts keep the low byte of each shift.
        glColor4ub(GLubyte(v[k].Col.rgba >> 24), GLubyte(v[k].Col.rgba >> 16), GLubyte(v[k].Col.rgba >> 8),
                   GLubyte(v[k].Col.rgba));
        dvqnVertexGL2D(v[k].Pos.x, v[k].Pos.y, d);
    }
    glEnd();
}
}  // namespace

// ---- [held 2D begin] ----------------------------------------------------------------
// While the sort manager holds runs, a 2D polygon entry leaves its begin open,
// and the next such entry of the same format, blending and texture adds its
// strips to it: setting the same state again would set nothing. The strips of
// the entries an open begin takes are drawn with one call when it closes.
namespace {
// The state two entries must share to draw within one begin. Any further state that a 2D polygon
// draw comes to depend on must be added here, or an entry could be drawn with the settings of the
// one before it.
struct Open2D {
    bool           open;
    QNE_PRIM2D_FMT fmt;
    QNE_PRIM_ALPHABLEND blend;
    PxSint32       mode;   // ZtBlendMode
    DvTextureUnit* texture;
    bool operator==(const Open2D&) const = default;
};
Open2D              s_open2D{};
DvPrimitive2DArrays s_strips2D;   // of the entries drawn into the open begin, or of the one being drawn

// An entry's 2D strips gathered at depth d, none outside the 2D clip (as the
// library's 2D draw skips them).
void Gather2DStrips(const DvEnvEntryPrimitive* rec, PxFloat32 d)
{
    const auto* bytes = static_cast<const unsigned char*>(rec->_dv_vertices);
    const PxSint32 corner = rec->_dv_point_corner;
    // Vertices that do not fill a whole primitive are left out: 10 vertices with corner 4 give 2
    // strips and the last 2 are not drawn.
    const PxSint32 prims = corner > 0 ? rec->_dv_point_count / corner : 0;
    if (!bytes || !(-qngClip2d.f_clip <= d && d <= -qngClip2d.n_clip)) return;
    for (PxSint32 i = 0; i < prims; ++i) {
        // Tells the two formats apart for types 6 to 9 alone, the ones the caller sends here: 8
        // and 9 are textured, 6 and 7 are not.
        if (rec->_dv_primitive_type >= 8) {
            const auto* v = reinterpret_cast<const QNS_PRIM2D_PCT*>(bytes) + size_t(i * corner);
            s_strips2D.Add(v, corner, d, false, false);
        } else {
            const auto* v = reinterpret_cast<const QNS_PRIM2D_PC*>(bytes) + size_t(i * corner);
            s_strips2D.Add(v, corner, d, false, false);
        }
    }
}
}  // namespace

void _dvPrimitiveEntryClose()
{
    // Makes the call harmless when nothing is held, so _dvPrimitiveFlush can be called for every
    // entry. Otherwise the gathered strips must be drawn before the end call, while the begin's
    // state is still in force.
    if (!s_open2D.open) return;
    s_open2D.open = false;
    s_strips2D.Draw();
    qnEndDrawPrimitive2D();
}

void _dvPrimitiveEntryRelease() { s_strips2D.Release(); }

PxUint32 _drawPrimitiveEntry(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase)
{
    auto* rec = entry ? static_cast<DvEnvEntryPrimitive*>(entry->_getDrawBuffer()) : nullptr;
    if (!rec) return 0;
    ZtSendContext();
    // An entry that belongs to the other phase answers 0 before any flush, so it neither breaks up
    // a held run nor loses its vertices.
    if ((phase == 1 && rec->_dv_transparency) || (phase == 2 && !rec->_dv_transparency)) return 0;
    const PxSint32 t = PxSint32(rec->_dv_primitive_type);
    const bool polygon2D = t >= 6 && t <= 9;
    const Open2D key{true, t >= 8 ? QNE_PRIM2D_FMT_PCT : QNE_PRIM2D_FMT_PC,
                     rec->_dv_transparency ? QNE_PRIM_ALPHABLEND_ON : QNE_PRIM_ALPHABLEND_OFF, rec->_dv_blend,
                     rec->_dv_texture_unit};
    // The joining entry adds its strips at its own depth and skips the flush, blend, matrix and
    // begin calls below. Its strips are drawn when _dvPrimitiveEntryClose runs.
    if (polygon2D && s_open2D.open && key == s_open2D) {
        if (rec->_dv_texture_unit) _dvTextureLinkSetup(rec->_dv_texture_unit);
        Gather2DStrips(rec, _dvPrimitive2DDepth(rec->_dv_z, env));
        rec->_dv_vertices = nullptr;
        return 1;
    }
    // This must come before the state calls below, which would otherwise change the blending or
    // texture under strips still waiting. It also closes an open 2D begin with a different key, so
    // the begin below is not nested in it.
    _dvPrimitiveFlush();   // what is held of the entries before draws first
    if (rec->_dv_texture_unit) _dvTextureLinkSetup(rec->_dv_texture_unit);
    switch (rec->_dv_blend) {
    case ZT_BLEND_MODE_ADDITION: qnSetPrimitiveBlend(QNE_PRIM_BLEND_ADD); break;
    case ZT_BLEND_MODE_SUBTRACTION: qnSetPrimitiveBlend(QNE_PRIM_BLEND_SUBTRACT); break;
    case ZT_BLEND_MODE_RATIO: qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND); break;
    default:
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
        qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
        break;
    }
    // The cast relies on PxMatrix and QNS_MATRIX having the same layout. Without a draw matrix,
    // the one set earlier stays in force.
    if (const PxMatrix* m = entry->_getDrawMatrix()) qnSetPrimitive3DMatrix(reinterpret_cast<const QNS_MATRIX*>(m));
    static const QNS_RGBA kWhite = {1, 1, 1, 1};
    static const QNS_RGB kAmbient = {1, 1, 1};
    qnSetPrimitive3DMaterial(&kWhite, &kAmbient, 0.0f);
    if (IsTextured(t) && rec->_dv_texture_unit) {
        if (const QNS_TEXLIST* list = _dvTextureLinkList(rec->_dv_texture_unit)) qnSetPrimitiveTexNum(list, 0);
    }
    if (IsPolyline2D(t) && rec->_dv_attribute) glLineWidth(rec->_dv_attribute->_getPrimitiveSize());

    const PxSint32 corner = rec->_dv_point_corner;
    const PxSint32 prims = corner > 0 ? rec->_dv_point_count / corner : 0;
    const QNE_PRIM_ALPHABLEND blend = rec->_dv_transparency ? QNE_PRIM_ALPHABLEND_ON : QNE_PRIM_ALPHABLEND_OFF;
    const auto* bytes = static_cast<const unsigned char*>(rec->_dv_vertices);
    const PxFloat32 d = _dvPrimitive2DDepth(rec->_dv_z, env);
    // Polygons of list and strip types alike draw as triangle strips, one per primitive, so a list
    // with corner 4 must give each quad in strip order. Primitive i starts at vertex i * corner:
    // with corner 4, the third one starts at vertex 8.
    auto tris3D = [&](QNE_PRIM3D_FMT fmt, QNE_PRIM_LIGHT light, size_t size) {
        qnBeginDrawPrimitive3D(fmt, blend, light, QNE_PRIM_CULL_NONE);
        for (PxSint32 i = 0; bytes && i < prims; ++i)
            qnDrawPrimitive3D(QNE_PRIM_TRIANGLE_STRIP, bytes + size * size_t(i * corner), corner);
        qnEndDrawPrimitive3D();
    };
    switch (t) {
    case 0: case 1: tris3D(QNE_PRIM3D_FMT_PC, QNE_PRIM_LIGHT_DISABLE, sizeof(QNS_PRIM3D_PC)); break;
    case 2: case 3: tris3D(QNE_PRIM3D_FMT_PCT, QNE_PRIM_LIGHT_DISABLE, sizeof(QNS_PRIM3D_PCT)); break;
    case 22: case 23: tris3D(QNE_PRIM3D_FMT_PN, QNE_PRIM_LIGHT_ENABLE, sizeof(QNS_PRIM3D_PN)); break;
    case 24: case 25: tris3D(QNE_PRIM3D_FMT_PNT, QNE_PRIM_LIGHT_ENABLE, sizeof(QNS_PRIM3D_PNT)); break;
    case 6: case 7: case 8: case 9:
        qnBeginDrawPrimitive2D(t >= 8 ? QNE_PRIM2D_FMT_PCT : QNE_PRIM2D_FMT_PC, blend);
        Gather2DStrips(rec, d);
        // When runs are held, the begin stays open and the key is recorded, so later entries can
        // match it and _dvPrimitiveEntryClose knows there is a begin to end. Otherwise the strips
        // are drawn and the begin ended here.
        if (_dvPrimitiveRunsHeld()) {
            s_open2D = key;
        } else {
            s_strips2D.Draw();
            qnEndDrawPrimitive2D();
        }
        break;
    case 10: case 11: case 12: case 13: {
        const QNS_RGBA col = Real(rec->_dv_prim_color);
        qnBeginDrawPrimitiveLine3D(&col, blend);
        for (PxSint32 i = 0; bytes && i < prims; ++i)
            qnDrawPrimitiveLine3D(QNE_PRIM_LINE_STRIP,
                                  reinterpret_cast<const QNS_PRIM3D_P*>(bytes + sizeof(QNS_PRIM3D_P) * size_t(i * corner)),
                                  corner);
        qnEndDrawPrimitiveLine3D();
        break;
    }
    case 16: case 17: case 36: case 37: {
        const QNS_RGBA col = Real(rec->_dv_prim_color);
        qnBeginDrawPrimitiveLine2D(&col, blend);
        for (PxSint32 i = 0; bytes && i < prims; ++i)
            qnDrawPrimitiveLine2D(QNE_PRIM_LINE_STRIP,
                                  reinterpret_cast<const QNS_PRIM2D_P*>(bytes + sizeof(QNS_PRIM2D_P) * size_t(i * corner)),
                                  corner, d);
        qnEndDrawPrimitiveLine2D();
        break;
    }
    // These keep a colour per vertex, so they use the 2D begin for format and blending and issue
    // their strips through LineStrip2DPC. The line cases above take a single colour instead.
    case 18: case 19: case 38: case 39:
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, blend);
        for (PxSint32 i = 0; bytes && i < prims; ++i)
            LineStrip2DPC(reinterpret_cast<const QNS_PRIM2D_PC*>(bytes + sizeof(QNS_PRIM2D_PC) * size_t(i * corner)),
                          corner, d);
        qnEndDrawPrimitive2D();
        break;
    default: DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); break;
    }
    // Line width is global GL state, so it goes back to GL's default of 1, or later lines would
    // inherit the polyline's width.
    if (IsPolyline2D(t)) glLineWidth(1.0f);
    rec->_dv_vertices = nullptr;   // an entry draws at most once
    return 1;
}
