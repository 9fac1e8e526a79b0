// Immediate primitive batches: the batch state machine, vertex units in the
// frame's memory and the draw callback.
// Sections: [module state] [batch] [vertices] [drawing] [2D arrays] [runs]
#include "DvPrimitive.h"
#include "DvPrimitive_local.h"
#include "DvAttribute.h"
#include "DvPrimitiveEntry.h"
#include "DvEnv.h"
#include "DvNotify.h"
#include "DvQmkSortManager.h"
#include "DvSystem.h"
#include "DvTextureLink.h"
#include "GL/qnGL.h"
#include "Prim/qnPrimitive.h"
#include "PxError.h"
#include "PxHeap.h"
#include "System/qnSystemGL.h"
#include "ZtContext.h"

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

// ---- [module state] ---------------------------------------------------------------
namespace {
// True from a successful Begin until End or the end of the frame. While it is true the work and
// entry pointers below are non-null, so code behind RequireOpen uses them unchecked.
bool                  _dv_prim_begin = false;
DvPrimitiveEntryWork* _dv_prim_current_work = nullptr;
// Tail of the open batch's unit list, null until the first unit is added. It can be a unit still
// without vertices, which AddUnit then fills instead of linking a new one.
DvPrimitiveEntryUnit* _dv_prim_last_unit = nullptr;
DvQmkEnvEntry*        _dv_prim_current_entry = nullptr;

// Scratch of the run being drawn: 4 position, 4 colour and 2 texture floats a
// vertex, and the first vertex and count of each strip. Grown as runs need,
// freed when the library closes.
std::vector<GLfloat> s_runVertices;
// Parallel to s_runCount. Both count in vertices, not floats, and only as many leading elements as
// Run3DVertices returns belong to the current run.
std::vector<GLint>   s_runFirst;
std::vector<GLsizei> s_runCount;

// The run not drawn yet: its units in order, each with its entry's draw matrix.
// Held across entries only between _dvPrimitiveHoldRuns(true) and (false).
struct RunUnit {
    // Neither pointer is owned. They refer to the batch's unit and its entry's matrix, so the run
    // must be flushed while both are still alive.
    const DvPrimitiveEntryUnit* unit;
    const PxMatrix*             drawMatrix;
};
// Each unit in here has passed Runs, Drawable and SameState against the front one, so the draw
// functions read the shared state from the front unit alone.
std::vector<RunUnit> s_run;
DvPrimitive2DArrays  s_run2D;   // the 2D primitives of the unit or run being drawn
bool                 s_holdRuns = false;
// Read only when _dvPrimitiveHoldRuns is called, so a change takes effect at the next hold and
// leaves a hold already in force as it is.
bool                 s_holdAllowed = true;   // debug switch: false draws every entry on its own

// Only forgets the pointers. The records live in the system's entry work, so nothing is freed
// here, and a finished batch stays drawable afterwards.
void ClearState()
{
    _dv_prim_begin = false;
    _dv_prim_current_work = nullptr;
    _dv_prim_last_unit = nullptr;
    _dv_prim_current_entry = nullptr;
}

// Guard at the top of each setter: a call outside Begin and End is reported and changes nothing.
bool RequireOpen()
{
    if (_dv_prim_begin) return true;
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_PRIM_NOT_BEGIN);
    return false;
}

DvAttribute* EntryAttribute()
{
    // The batch's block is the environment's block at Begin; the batch's modes
    // are written into it, as every entry sharing it sees.
    return _dv_prim_current_entry ? const_cast<DvAttribute*>(_dv_prim_current_entry->_getAttribute()) : nullptr;
}

// Tests the low bit of the enum value, so textured types must keep odd values and untextured ones
// even: 3 counts as textured, 2 does not. A new type has to follow that parity.
bool IsTextured(ZtPrimitiveType t) { return (PxSint32(t) & 1) != 0; }
}  // namespace

void _dvPrimitiveLowOpenLibrary() { ClearState(); }
// Swapping with an empty temporary gives the capacity back, which clear() would keep. A run still
// held is dropped here, not drawn.
void _dvPrimitiveLowCloseLibrary()
{
    ClearState();
    std::vector<GLfloat>().swap(s_runVertices);
    std::vector<GLint>().swap(s_runFirst);
    std::vector<GLsizei>().swap(s_runCount);
    std::vector<RunUnit>().swap(s_run);
    s_run2D.Release();
    _dvPrimitiveEntryRelease();
    s_holdRuns = false;
}
PxBool _dvPrimitiveIsOpen() { return _dv_prim_begin ? PX_TRUE : PX_FALSE; }

// The unfinished batch never had its drawable flag set, so _dvDrawPrimitive skips it: a batch
// without an End does not appear on screen.
void _dvPrimitiveEndFrame()
{
    if (!_dv_prim_begin) return;
    // The open batch's records go with the frame's entry work: a later Begin
    // must not find it open.
    DvNotify(DV_ERRORLEVEL_WARNING, DV_ERRNO_PRIM_END_MISMATCH);
    ClearState();
}

// ---- [batch] ----------------------------------------------------------------------
PxBool DvPrimitiveBegin()
{
    // A nested Begin is refused and the outer batch stays open and unchanged, so calls that follow
    // still go to the outer one.
    if (_dv_prim_begin) {
        DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_PRIM_BEGIN_REENTER);
        return PX_FALSE;
    }
    DvEnv* env = DvEnvGet();
    if (!env) return PX_FALSE;
    DvQmkEnvEntry* entry = env->_getDvQmkEntryPrimitive();
    if (!entry) return PX_FALSE;
    auto* work = static_cast<DvPrimitiveEntryWork*>(DvSystemGetEntryWork(sizeof(DvPrimitiveEntryWork)));
    // Without a record the entry gets a null callback, so it holds no pointer to a batch that was
    // never made.
    if (!work) {
        entry->_setDrawCallback(nullptr, nullptr);
        return PX_FALSE;
    }
    entry->_setDrawCallback(_dvDrawPrimitive, work);
    const DvAttribute* attr = entry->_getAttribute();
    // The storage arrives as raw memory, so each field is set by hand. Drawable stays false until
    // End, which keeps a half-built batch from being drawn.
    work->_dv_drawable = false;
    work->_dv_top = nullptr;
    work->_dv_texunit = nullptr;
    for (DvTextureUnit*& u : work->_dv_texunit_ext) u = nullptr;
    // A negative count makes the extra-stage loops run zero times, as 0 does. SameState still
    // tells -1 from 0, so textured units that differ only in this do not share a run.
    work->_dv_texunit_ext_num = -1;
    work->_dv_prim_type = ZT_PRIM_TYPE_MAX;
    work->_dv_trans = false;
    // The batch starts from the modes in the entry's attribute block, so one that sets none draws
    // with those. Without a block it falls back to ratio blending and zero for clamp and filter.
    work->_dv_blend = attr ? PxSint32(attr->_dv_blendmode) : PxSint32(ZT_BLEND_MODE_RATIO);
    work->_dv_clamp = ZtTextureClampMode(attr ? attr->_getTextureClampMode() : 0);
    work->_dv_filter = ZtTextureSampleMode(attr ? attr->_getTextureFilterMode() : 0);
    work->_dv_texel_copy = false;
    DvPrimitiveShader& s = work->_dv_shader;
    // These defaults mean no shader: DrawUnit needs a program number above 0, and UseShader passes
    // over each location below 0.
    s._shader_program_no = -1;
    s._uniform_location_texture = -1;
    s._num_argi = 0;
    s._num_argf = 0;
    for (int i = 0; i < 4; ++i) s._uniform_location_argi[i] = s._uniform_value_argi[i] = -1;
    for (int i = 0; i < 32; ++i) {
        s._uniform_location_argf[i] = -1;
        s._uniform_value_argf[i] = -1.0f;
    }
    _dv_prim_begin = true;
    _dv_prim_current_work = work;
    _dv_prim_last_unit = nullptr;
    _dv_prim_current_entry = entry;
    return PX_TRUE;
}

PxBool DvPrimitiveEnd()
{
    if (!RequireOpen()) return PX_FALSE;
    // The only place that makes a batch visible to the draw callback. A batch closed without units
    // is valid: its list is empty and the callback's loop has nothing to visit.
    _dv_prim_current_work->_dv_drawable = true;
    ClearState();
    return PX_TRUE;
}

// Like the other setters this changes the batch's current state, which AddUnit copies into a unit.
// It affects units added afterwards, so one batch can mix types by setting the type between vertex
// calls.
PxBool DvPrimitiveSetType(ZtPrimitiveType type, bool trans)
{
    if (!RequireOpen()) return PX_FALSE;
    _dv_prim_current_work->_dv_prim_type = type;
    _dv_prim_current_work->_dv_trans = trans;
    return PX_TRUE;
}

PxBool DvPrimitiveSetTexture(DvTexture* texture, PxSint32 index)
{
    if (!RequireOpen()) return PX_FALSE;
    // A null result is stored as it is. Units added with it are skipped by Drawable if their type
    // samples stage 0, while polygons and lines still draw.
    _dv_prim_current_work->_dv_texunit = _dvTextureLinkUnitOfTexture(texture, index);
    return PX_TRUE;
}

PxBool DvPrimitiveSetTextureSurface(DvTextureSurface* surface)
{
    if (!RequireOpen()) return PX_FALSE;
    _dv_prim_current_work->_dv_texunit = _dvTextureLinkUnitOfSurface(surface);
    return PX_TRUE;
}

PxBool DvPrimitiveSetTextureSurfaceMulti(DvTextureSurface* surface, PxSint32 stage)
{
    if (!RequireOpen()) return PX_FALSE;
    // A stage outside 0 to 7 is ignored and the call still returns PX_TRUE. Stage n is later bound
    // to GL texture unit 4 + n, so stage 2 ends up on unit 6.
    if (stage >= 0 && stage < 8) _dv_prim_current_work->_dv_texunit_ext[stage] = _dvTextureLinkUnitOfSurface(surface);
    return PX_TRUE;
}

PxBool DvPrimitiveSetTextureMultiNum(PxSint32 count)
{
    if (!RequireOpen()) return PX_FALSE;
    // A count outside 0 to 7 turns the extra stages off rather than being clamped: 8 gives 0, not
    // 7.
    _dv_prim_current_work->_dv_texunit_ext_num = count < 0 || count > 7 ? 0 : count;
    return PX_TRUE;
}

PxBool DvPrimitiveSetTextureFilterMode(ZtTextureSampleMode mode)
{
    if (!RequireOpen()) return PX_FALSE;
    _dv_prim_current_work->_dv_filter = mode;
    // The mode goes to two places. The batch's copy is fixed in each unit as it is added, while
    // the attribute block holds a single value, so there the last call wins.
    if (DvAttribute* a = EntryAttribute()) a->_setTextureFilterMode(PxUint32(mode));
    return PX_TRUE;
}

PxBool DvPrimitiveSetTexelCopy(bool on)
{
    if (!RequireOpen()) return PX_FALSE;
    // Only the TEXTURE_SHADER case of DrawUnit acts on this, and only while qngDrawPrimTexture is
    // set. For the run types it merely keeps differing units out of one run.
    _dv_prim_current_work->_dv_texel_copy = on;
    return PX_TRUE;
}

PxBool DvPrimitiveSetBlendMode(PxSint32 mode)
{
    if (!RequireOpen()) return PX_FALSE;
    // SetupBlend and SetupTextureParameter read the unit's copy of this mode, not the attribute
    // block, so units in one batch can blend differently.
    _dv_prim_current_work->_dv_blend = mode;
    if (DvAttribute* a = EntryAttribute()) a->_setBlendMode(ZtBlendMode(mode));
    return PX_TRUE;
}

PxBool DvPrimitiveSetTextureClampMode(ZtTextureClampMode mode)
{
    if (!RequireOpen()) return PX_FALSE;
    _dv_prim_current_work->_dv_clamp = mode;
    if (DvAttribute* a = EntryAttribute()) a->_setTextureClampMode(PxUint32(mode));
    return PX_TRUE;
}

PxBool DvPrimitiveSetShader(const DvPrimitiveShader* shader)
{
    if (!RequireOpen()) return PX_FALSE;
    // The whole struct is copied, so the caller's may go away after the call. Null leaves the
    // shader set earlier in place.
    if (shader) _dv_prim_current_work->_dv_shader = *shader;
    return PX_TRUE;
}

PxBool DvPrimitiveDropsZeroAlpha() { return qnPrimitive3DDropsZeroAlpha() ? PX_TRUE : PX_FALSE; }

// ---- [vertices] -------------------------------------------------------------------
namespace {
// Returns the unit the next vertices go into, filled with the batch's current state. A tail unit
// still without vertices, left by a failed vertex allocation, is reused, so the failure does not
// pile up empty units in the list.
DvPrimitiveEntryUnit* AddUnit()
{
    DvPrimitiveEntryUnit* unit = _dv_prim_last_unit;
    if (!unit || unit->_dv_vertices) {
        unit = static_cast<DvPrimitiveEntryUnit*>(DvSystemGetEntryWork(sizeof(DvPrimitiveEntryUnit)));
        if (!unit) {
#if PX_DEBUG
            PxPrint("not enough entry work\n");
            PxPrint("Assertion failed.\n");
#endif
            return nullptr;
        }
        unit->_dv_next = nullptr;
        unit->_dv_vertices = nullptr;
        // The top and the tail are set together by the first unit, so whenever the top is non-null
        // there is a tail to link from. Appending at the tail keeps the units in call order, which
        // is also their draw order.
        if (!_dv_prim_current_work->_dv_top) _dv_prim_current_work->_dv_top = unit;
        else _dv_prim_last_unit->_dv_next = unit;
        _dv_prim_last_unit = unit;
    }
    const DvPrimitiveEntryWork& w = *_dv_prim_current_work;
    // A snapshot of the batch's state. It is also taken for a reused unit, whose earlier copy may
    // be out of date if setters ran since.
    unit->_dv_texunit = w._dv_texunit;
    std::memcpy(unit->_dv_texunit_ext, w._dv_texunit_ext, sizeof unit->_dv_texunit_ext);
    unit->_dv_texunit_ext_num = w._dv_texunit_ext_num;
    unit->_dv_prim_type = w._dv_prim_type;
    unit->_dv_trans = w._dv_trans;
    unit->_dv_blend = w._dv_blend;
    unit->_dv_clamp = w._dv_clamp;
    unit->_dv_filter = w._dv_filter;
    unit->_dv_texel_copy = w._dv_texel_copy;
    unit->_dv_shader = w._dv_shader;
    return unit;
}

template <class Stored, class In, class Fill>
PxBool AddVertices(const In* vertices, PxSint32 count, PxSint32 corner, const PxMatrix* matrix, Fill fill)
{
    // Shared body of the two vertex setters: Stored is the layout kept for drawing, In the
    // caller's layout, and fill converts one vertex. The caller's array is not needed after the
    // return.
    if (!RequireOpen()) return PX_FALSE;
    // No vertices to store: no unit, so none claims vertices it does not have.
    if (!vertices || count <= 0) return PX_FALSE;
    DvPrimitiveEntryUnit* unit = AddUnit();
    if (!unit) return PX_FALSE;
    unit->_dv_num_vertices = count;
    // Corner is the number of vertices per primitive. Ten vertices with corner 4 make 10 / 4 = 2
    // primitives when drawn, and the last two vertices are left over.
    unit->_dv_num_corner = corner;
    if (matrix) unit->_dv_matrix = *matrix;
    else ZtUnitMatrix(&unit->_dv_matrix);
    const size_t n = size_t(count);
    // Begin and End bracket the writing: room for all n vertices is asked for first, and End is
    // told the address just past the last one written.
    auto* out = static_cast<Stored*>(DvSystemVtxPoolBegin(n * sizeof(Stored)));
    if (!out) {
        // The unit is already linked into the list, so its counts are zeroed and its vertex
        // pointer stays null. Drawable then skips it, and the next vertex call reuses it.
        unit->_dv_num_vertices = unit->_dv_num_corner = 0;
        return PX_FALSE;
    }
    for (size_t i = 0; i < n; ++i) fill(out[i], vertices[i]);
    DvSystemVtxPoolEnd(out + n);
    // Set last, since a non-null pointer is what marks the unit as filled: from here on AddUnit
    // starts a new one.
    unit->_dv_vertices = out;
    return PX_TRUE;
}
}  // namespace

PxBool DvPrimitiveSetTextureVertex(const ZtTextureVertex* vertices, PxSint32 count, PxSint32 corner,
                                   const PxMatrix* matrix)
{
    // Drawing picks the vertex layout from the primitive type alone, so this setter goes with the
    // textured types and DvPrimitiveSetPolygonVertex with the polygon and line types.
    return AddVertices<QNS_PRIM3D_PCT>(vertices, count, corner, matrix, [](QNS_PRIM3D_PCT& o, const ZtTextureVertex& v) {
        o.Pos = {v.x, v.y, v.z};
        o.Col.rgba = PrimCnvPackedColor(v.col);
        o.Tex = {v.u, v.v};
    });
}

PxBool DvPrimitiveSetPolygonVertex(const ZtPolygonVertex* vertices, PxSint32 count, PxSint32 corner,
                                   const PxMatrix* matrix)
{
    return AddVertices<QNS_PRIM3D_PC>(vertices, count, corner, matrix, [](QNS_PRIM3D_PC& o, const ZtPolygonVertex& v) {
        o.Pos = {v.x, v.y, v.z};
        o.Col.rgba = PrimCnvPackedColor(v.col);
    });
}

// ---- [drawing] --------------------------------------------------------------------
void dvqnVertexGL2D(PxFloat32 x, PxFloat32 y, PxFloat32 z)
{
    // The mapped point is sent as an immediate-mode vertex, so the call belongs between glBegin
    // and glEnd, after the colour and texture coordinate meant for that vertex.
    QNS_VECTOR v;
    qnMapPrimitive2DVertex(x, y, z, &v);
    glVertex3f(v.x, v.y, v.z);
}

namespace {
const QNS_RGBA kDiffuse3D = {1.0f, 1.0f, 1.0f, 0.7f};
const QNS_RGB  kAmbient3D = {0.2f, 0.2f, 0.2f};

void Color(QNS_RGBA8888 c)
{
    // Red is in the top byte and alpha in the lowest: 0xFF8000C0 gives red 255, green 128, blue 0
    // and alpha 192. The casts to GLubyte cut off the higher bytes.
    glColor4ub(GLubyte(c.rgba >> 24), GLubyte(c.rgba >> 16), GLubyte(c.rgba >> 8), GLubyte(c.rgba));
}

QNS_RGBA ColorReal(QNS_RGBA8888 c)
{
    // Same byte order as Color, scaled to 0 to 1: a byte of 0x80 becomes 128 / 255, about 0.502.
    return {PxFloat32((c.rgba >> 24) & 0xFF) / 255.0f, PxFloat32((c.rgba >> 16) & 0xFF) / 255.0f,
            PxFloat32((c.rgba >> 8) & 0xFF) / 255.0f, PxFloat32(c.rgba & 0xFF) / 255.0f};
}

// GL texture unit `unit` made active (and client-active where the driver has
// that many coordinate sets); false when the driver has no such unit.
bool ActiveUnit(PxSint32 unit)
{
    if (unit >= qngGLCaps.textureImageUnits) return false;
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    // A driver can have more image units than coordinate sets, and glClientActiveTexture accepts
    // only units that have a set. The units above can still be bound and sampled by a shader.
    if (unit < qngGLCaps.textureCoordUnits) glClientActiveTexture(GL_TEXTURE0 + GLenum(unit));
    return true;
}

void BindExtraStages(const DvPrimitiveEntryUnit& u, bool shaderSetup)
{
    for (PxSint32 i = 0; i < u._dv_texunit_ext_num && i < 8; ++i) {
        // Units are numbered without gaps, so once one is missing the higher ones are too and the
        // loop can stop.
        if (!ActiveUnit(4 + i)) break;
        glBindTexture(GL_TEXTURE_2D, _dvTextureLinkGLName(u._dv_texunit_ext[i]));
        if (shaderSetup) {
            // Enabling GL_TEXTURE_2D and setting the texture environment are fixed-function calls,
            // valid only on units with a coordinate set. A shader samples the higher units without
            // them.
            if (4 + i < qngGLCaps.textureCoordUnits) {
                glEnable(GL_TEXTURE_2D);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            }
            // Wrap modes belong to the texture object, not to the unit, so the clamping stays with
            // the texture after this draw.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    // Texture calls act on the active unit, so unit 0 is selected again even when the loop stopped
    // early or did not run.
    ActiveUnit(0);
}

// The unit's blend mode into the primitive state: every draw sets its own,
// so an additive batch never leaks into the next untextured one.
void SetupBlend(const DvPrimitiveEntryUnit& u)
{
    // A local attribute carries the mode into the primitive state, so the environment's shared
    // block is neither read nor changed.
    DvAttribute blend;
    blend._initialize();
    blend._setBlendMode(ZtBlendMode(u._dv_blend));
    blend._setupBlendModePrimitive();
}

void SetupTextureParameter(const DvPrimitiveEntryUnit& u)
{
    // Each axis has its own clamp bit: with only the U bit set, the texture is clamped across and
    // repeats down.
    qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV,
                           (u._dv_clamp & ZT_TEXTURE_CLAMP_MODE_U) ? QNE_PRIM_TEXWRAP_CLAMP : QNE_PRIM_TEXWRAP_REPEAT,
                           (u._dv_clamp & ZT_TEXTURE_CLAMP_MODE_V) ? QNE_PRIM_TEXWRAP_CLAMP : QNE_PRIM_TEXWRAP_REPEAT);
    DvAttribute blend;
    blend._initialize();
    blend._setBlendMode(ZtBlendMode(u._dv_blend));
    blend._setupBlendModePrimitive();
    if (!u._dv_texunit) return;
    // Indexed by filter mode, each row giving the two values handed to _dvTextureLinkSetFilter:
    // mode 1 passes 4 and 1. A mode outside 0 to 4 leaves the texture's filter as it was.
    static constexpr PxSint32 kFilter[5][2] = {{0, 0}, {4, 1}, {3, 0}, {5, 1}, {8, 1}};
    const PxSint32 f = PxSint32(u._dv_filter);
    if (f >= 0 && f < 5) _dvTextureLinkSetFilter(u._dv_texunit, kFilter[f][0], kFilter[f][1]);
}

void UseShader(const DvPrimitiveShader& s)
{
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (qngGLCaps.ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    // Uniform calls act on the program in use, so it is selected before any value is set. The
    // sampler is pointed at texture unit 0, where stage 0 is bound.
    glUseProgramObjectARB(GLhandleARB(s._shader_program_no));
    if (s._uniform_location_texture >= 0) glUniform1iARB(s._uniform_location_texture, 0);
    // The counts are capped at the array sizes, 4 integers and 32 floats, and a location below 0
    // is skipped, so a shader may leave some arguments out.
    for (PxSint32 i = 0; i < s._num_argi && i < 4; ++i)
        if (s._uniform_location_argi[i] >= 0) glUniform1iARB(s._uniform_location_argi[i], s._uniform_value_argi[i]);
    for (PxSint32 i = 0; i < s._num_argf && i < 32; ++i)
        if (s._uniform_location_argf[i] >= 0) glUniform1fARB(s._uniform_location_argf[i], s._uniform_value_argf[i]);
}

void DrawCube(const QNS_PRIM3D_PCT* v, PxSint32 count)
{
    // Direction vectors that select the cube map texels, one per face corner. Faces run +X, -X,
    // +Y, -Y, +Z, -Z, and kS must keep the same face and corner order.
    static const PxFloat32 kDir[6][4][3] = {
        {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
        {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},     {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}},
    };
    // Where each face lands in the rectangle, as fractions of its width and height: an unfolded
    // cross, four faces wide and three high. With a left edge at 0 and a width of 400, the first
    // face covers x from 200 to 300.
    static const PxFloat32 kS[6][4][2] = {
        {{0.75f, 0.666f}, {0.5f, 0.666f}, {0.5f, 0.333f}, {0.75f, 0.333f}},
        {{0.25f, 0.666f}, {0.0f, 0.666f}, {0.0f, 0.333f}, {0.25f, 0.333f}},
        {{0.25f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.333f}, {0.25f, 0.333f}},
        {{0.25f, 0.666f}, {0.5f, 0.666f}, {0.5f, 1.0f}, {0.25f, 1.0f}},
        {{0.5f, 0.666f}, {0.25f, 0.666f}, {0.25f, 0.333f}, {0.5f, 0.333f}},
        {{1.0f, 0.666f}, {0.75f, 0.666f}, {0.75f, 0.333f}, {1.0f, 0.333f}},
    };
    // Each group of four vertices gives one rectangle: the first is its origin, the second sets
    // the width and the third the height. The group's four colours are repeated on the corners of
    // each face.
    for (PxSint32 g = 0; g + 4 <= count; g += 4) {
        const QNS_PRIM3D_PCT* q = v + g;
        glBegin(GL_QUADS);
        for (int f = 0; f < 6; ++f) {
            for (int k = 0; k < 4; ++k) {
                Color(q[k].Col);
                glTexCoord3fv(kDir[f][k]);
                dvqnVertexGL2D(q[0].Pos.x + (q[1].Pos.x - q[0].Pos.x) * kS[f][k][0],
                               q[0].Pos.y + (q[2].Pos.y - q[0].Pos.y) * kS[f][k][1], q[0].Pos.z);
            }
        }
        glEnd();
    }
}

void ResetForCube(PxUint32 cubeName)
{
    // The cube draw issues its own glBegin without qnBeginDrawPrimitive2D, so the fixed-function
    // state it relies on is set here by hand.
    glUseProgramObjectARB(0);
    if (qngGLCaps.ARB_vertex_program) glDisable(GL_VERTEX_PROGRAM_ARB);
    if (qngGLCaps.ARB_fragment_program) glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    // Source times one plus destination times zero: blending is enabled, yet the cube's colour
    // simply replaces what was there.
    glBlendFunc(GL_ONE, GL_ZERO);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    static const GLfloat kWhite[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kWhite);
    for (GLenum c : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}) glDisable(c);
    // The loop leaves the last coordinate unit client-active, which the ActiveUnit(0) call after
    // it undoes.
    for (PxSint32 i = 0; i < 4 && i < qngGLCaps.textureCoordUnits; ++i) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(i));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    ActiveUnit(0);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeName);
}

// A unit's 2D primitives gathered: quads for 4 corners, other corner counts
// as strips, each at the depth of its first vertex. Polygons are flat shaded
// in the first vertex's colour; textured ones take each vertex's.
template <class V>
void Gather2D(const V* v, PxSint32 corner, PxSint32 prims)
{
    constexpr bool flat = std::is_same_v<V, QNS_PRIM3D_PC>;
    for (PxSint32 i = 0; i < prims; ++i) {
        const V* q = v + i * corner;
        s_run2D.Add(q, corner, q[0].Pos.z, corner == 4, flat);
    }
}

// The matrix a unit's vertices go through: the entry's draw matrix times the unit's own.
void UnitMatrix(QNS_MATRIX* pm, const DvPrimitiveEntryUnit& u, const PxMatrix* drawMatrix)
{
    // A null draw matrix counts as identity, so the unit's own matrix is copied unchanged.
    if (drawMatrix) {
        qnMultiplyMatrix(pm, reinterpret_cast<const QNS_MATRIX*>(drawMatrix),
                         reinterpret_cast<const QNS_MATRIX*>(&u._dv_matrix));
    } else {
        std::memcpy(pm, &u._dv_matrix, sizeof *pm);
    }
}

}  // namespace

// ---- [2D arrays] ------------------------------------------------------------------
namespace {
// The colours as glColor4ub hands them on: each byte over 255.
constexpr std::array<GLfloat, 256> kByteToFloat = [] {
    // Built at compile time with one entry for each byte value, so unpacking a colour costs four
    // lookups and no divisions. Entry 128 is 128 / 255, the same value ColorReal computes.
    std::array<GLfloat, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = GLfloat(i) / 255.0f;
    return t;
}();

}  // namespace

DvPrimitive2DArrays::Map::Map(PxFloat32 depth)
{
    // Copies what the 2D mapping needs from the projection and the screen for one depth, so the
    // terms are worked out once and not per vertex. A Map does not follow later changes: another
    // depth, projection or screen size needs a new one.
    const PxFloat32* P = qngProjectionMatrix.m;
    cx = qngScreen.cx, cy = qngScreen.cy, w = qngScreen.w, h = qngScreen.h;
    // The clip-space w at this depth, for a projection whose w does not depend on x or y. With
    // P[11] = -1 and P[15] = 0, a depth of -5 gives 5.
    wc = P[11] * depth + P[15];
    zx = P[8] * depth, zy = P[9] * depth;
    px = P[12], py = P[13], sx = P[0], sy = P[5];
    kx = P[8], ky = P[9];
    z = depth;
    clipW = qnPrimitive2DClipW(qngProjectionMatrix, depth);
}

void DvPrimitive2DArrays::Colour(GLfloat* out, PxUint32 rgba)
{
    // Red comes from the top byte and goes out first, the order glColorPointer and glColor4fv
    // expect.
    out[0] = kByteToFloat[rgba >> 24];
    out[1] = kByteToFloat[(rgba >> 16) & 0xFF];
    out[2] = kByteToFloat[(rgba >> 8) & 0xFF];
    out[3] = kByteToFloat[rgba & 0xFF];
}

void DvPrimitive2DArrays::Draw()
{
    if (count_ == 0) return;
    // A vertex is 3 position and 4 colour floats, plus 2 texture floats when textured, so 36 or 28
    // bytes. That fixes the colour at float 3 and the texture coordinates at float 7.
    const GLsizei stride = GLsizei((textured_ ? 9 : 7) * sizeof(GLfloat));
    const GLfloat* base = vertices_.data();
    glClientActiveTexture(GL_TEXTURE0);
    // Remembered so the client arrays can be put back after the draw. The coordinate array's
    // switch is kept per client unit, so unit 0 has to be selected before asking.
    const GLboolean vertexArray = glIsEnabled(GL_VERTEX_ARRAY), colourArray = glIsEnabled(GL_COLOR_ARRAY),
                    texArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, base + 3);
    if (textured_) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + 7);
    } else if (texArray) {
        // A coordinate array left on would make GL read through a pointer that has nothing to do
        // with these vertices.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Quads lie back to back, so one range covers them all. Strips must not run into each other,
    // so each needs its own first vertex and count.
    if (quads_) glDrawArrays(GL_QUADS, 0, GLsizei(count_));
    else glMultiDrawArrays(GL_TRIANGLE_STRIP, first_.data(), strip_.data(), GLsizei(first_.size()));
    if (!vertexArray) glDisableClientState(GL_VERTEX_ARRAY);
    if (!colourArray) glDisableClientState(GL_COLOR_ARRAY);
    if (texArray) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    else if (textured_) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // GL leaves the current colour undefined after a draw from a colour array, so the last
    // vertex's values are set, as immediate-mode drawing would have left them. For 8 textured
    // vertices that is float (8 - 1) * 9 = 63.
    const GLfloat* last = base + (count_ - 1) * size_t(stride / sizeof(GLfloat));
    glColor4fv(last + 3);
    if (textured_) glTexCoord2fv(last + 7);
    // Emptied only after the last read through base. clear() keeps the capacity, so the next batch
    // of primitives can usually gather without allocating.
    vertices_.clear();
    first_.clear();
    strip_.clear();
    count_ = 0;
}

void DvPrimitive2DArrays::Release()
{
    // Unlike the clear() calls in Draw this returns the memory. Primitives gathered but not drawn
    // are lost.
    std::vector<GLfloat>().swap(vertices_);
    std::vector<GLint>().swap(first_);
    std::vector<GLsizei>().swap(strip_);
    count_ = 0;
}

// ---- [runs] -----------------------------------------------------------------------
namespace {
// Consecutive units of the plain polygon types that share every piece of state
// their draw reads (all but the matrix and the vertices) draw as one run: the
// state is set once, 3D vertices go through their unit's matrix here and the
// whole run is one array draw of its strips, 2D quads one begin/end. While the
// sort manager holds runs back, a run stays open across batch entries until
// something else is to be drawn or set.

bool Runs(ZtPrimitiveType t)
{
    return t == ZT_PRIM_TYPE_TEXTURE_3D || t == ZT_PRIM_TYPE_POLYGON_3D || t == ZT_PRIM_TYPE_TEXTURE_2D ||
           t == ZT_PRIM_TYPE_POLYGON_2D;
}

bool Is3D(ZtPrimitiveType t) { return t == ZT_PRIM_TYPE_TEXTURE_3D || t == ZT_PRIM_TYPE_POLYGON_3D; }

bool SameState(const DvPrimitiveEntryUnit& a, const DvPrimitiveEntryUnit& b)
{
    // The shader and the translucency flag are not compared: none of the run types uses the
    // shader, and translucency only decides in which phase _dvDrawPrimitive takes a unit.
    if (a._dv_prim_type != b._dv_prim_type || a._dv_blend != b._dv_blend || a._dv_clamp != b._dv_clamp ||
        a._dv_filter != b._dv_filter || a._dv_texunit != b._dv_texunit || a._dv_texel_copy != b._dv_texel_copy)
        return false;
    // An untextured draw does not read the extra stages, so differences there must not split a
    // run.
    if (!IsTextured(a._dv_prim_type)) return true;
    if (a._dv_texunit_ext_num != b._dv_texunit_ext_num) return false;
    for (PxSint32 i = 0; i < a._dv_texunit_ext_num && i < 8; ++i)
        if (a._dv_texunit_ext[i] != b._dv_texunit_ext[i]) return false;
    return true;
}

// The drawn types that sample stage 0's texture.
bool SamplesStageZero(ZtPrimitiveType t)
{
    return t == ZT_PRIM_TYPE_TEXTURE_3D || t == ZT_PRIM_TYPE_TEXTURE_2D || t == ZT_PRIM_TYPE_TEXTURE_SHADER ||
           t == ZT_PRIM_TYPE_TEXTURE_SHADER_3D || t == ZT_PRIM_TYPE_CUBETEXTURE_2D;
}

// A unit without vertices, or textured without a stage-0 texture, draws nothing.
bool Drawable(const DvPrimitiveEntryUnit& u)
{
    // The test for at least one corner also protects the divisions by corner in DrawUnit,
    // Run3DVertices and DrawRun2D, which do not check it again.
    return u._dv_vertices && u._dv_num_vertices >= 1 && u._dv_num_corner >= 1 &&
           (u._dv_texunit || !SamplesStageZero(u._dv_prim_type));
}

// Untextured vertices use the same stride and leave the last two floats unused, so a single buffer
// layout serves both kinds.
constexpr size_t kRunStride = 10;   // floats a vertex

// A 3D strip whose every vertex has alpha 0 draws nothing where the alpha test
// drops alpha 0 (the colour's alpha multiplies the texture's): it is not sent.
template <class V>
bool Unseen(const V* v, PxSint32 count, bool dropsZero)
{
    if (!dropsZero) return false;
    // Alpha is the low byte, so 0xFFFFFF00 counts as unseen. One vertex with alpha is enough to
    // keep the strip, because its alpha fades across the neighbouring triangles.
    for (PxSint32 i = 0; i < count; ++i)
        if (v[i].Col.rgba & 0xFF) return false;
    return true;
}

template <class V>
size_t Run3DVertices()
{
    const bool dropsZero = DvPrimitiveDropsZeroAlpha();
    // First pass: an upper bound, counted before unseen strips are dropped. A unit of 10 vertices
    // with corner 4 adds 2 strips and 8 vertices, which is 80 floats.
    size_t vertices = 0, strips = 0;
    for (const RunUnit& r : s_run) {
        const PxSint32 prims = r.unit->_dv_num_vertices / r.unit->_dv_num_corner;
        vertices += size_t(prims) * size_t(r.unit->_dv_num_corner);
        strips += size_t(prims);
    }
    if (s_runVertices.size() < vertices * kRunStride) s_runVertices.resize(vertices * kRunStride);
    // The two vectors are always resized together, so checking one size covers both.
    if (s_runFirst.size() < strips) {
        s_runFirst.resize(strips);
        s_runCount.resize(strips);
    }
    // Taken after the resize, which may move the storage. The pointer stays good through the
    // second pass because nothing grows there.
    GLfloat* out = s_runVertices.data();
    size_t next = 0, strip = 0;
    for (const RunUnit& r : s_run) {
        const DvPrimitiveEntryUnit& u = *r.unit;
        QNS_MATRIX pm;
        UnitMatrix(&pm, u, r.drawMatrix);
        const GLfloat* m = pm.m;
        const PxSint32 corner = u._dv_num_corner;
        const PxSint32 prims = u._dv_num_vertices / corner;
        const auto* all = static_cast<const V*>(u._dv_vertices);
        for (PxSint32 p = 0; p < prims; ++p) {
            const V* v = all + p * corner;
            // Skipped before out, next and strip move on, so the strips that are kept stay packed
            // without gaps.
            if (Unseen(v, corner, dropsZero)) continue;
            for (PxSint32 i = 0; i < corner; ++i, out += kRunStride) {
                const GLfloat x = v[i].Pos.x, y = v[i].Pos.y, z = v[i].Pos.z;
                // Column-major matrix times the position with w = 1; the translation sits in m[12]
                // to m[14]. All four results are stored, so a matrix with a projective last row
                // still comes out right.
                out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
                out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
                out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
                out[3] = m[3] * x + m[7] * y + m[11] * z + m[15];
                const PxUint32 c = v[i].Col.rgba;
                out[4] = kByteToFloat[c >> 24];
                out[5] = kByteToFloat[(c >> 16) & 0xFF];
                out[6] = kByteToFloat[(c >> 8) & 0xFF];
                out[7] = kByteToFloat[c & 0xFF];
                if constexpr (std::is_same_v<V, QNS_PRIM3D_PCT>) {
                    out[8] = v[i].Tex.u;
                    out[9] = v[i].Tex.v;
                }
            }
            // Counted in kept vertices: three visible strips of 4 start at 0, 4 and 8.
            s_runFirst[strip] = GLint(next);
            s_runCount[strip] = corner;
            next += size_t(corner);
            ++strip;
        }
    }
    return strip;
}

void DrawRun3D()
{
    const DvPrimitiveEntryUnit& u = *s_run.front().unit;
    const bool tex = u._dv_prim_type == ZT_PRIM_TYPE_TEXTURE_3D;
    ZtSendContext();
    if (tex) {
        BindExtraStages(u, false);
        // A texture unit without a list selects number -1 instead of 0.
        const QNS_TEXLIST* list = _dvTextureLinkList(u._dv_texunit);
        qnSetPrimitiveTexNum(list, list ? 0 : -1);
    }
    const size_t strips = tex ? Run3DVertices<QNS_PRIM3D_PCT>() : Run3DVertices<QNS_PRIM3D_PC>();
    // The vertices are in view space already.
    qnSetPrimitive3DMatrix(&qngUnitMatrix);
    qnSetPrimitive3DMaterial(&kDiffuse3D, &kAmbient3D, 0.5f);
    if (tex) SetupTextureParameter(u);
    else SetupBlend(u);
    qnBeginDrawPrimitive3D(tex ? QNE_PRIM3D_FMT_PCT : QNE_PRIM3D_FMT_PC, QNE_PRIM_ALPHABLEND_ON,
                           QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
    // The vertex array goes back to the state found here, while the colour and coordinate arrays
    // are simply left disabled after the draw.
    const GLboolean vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    const GLfloat* base = s_runVertices.data();
    constexpr GLsizei stride = kRunStride * sizeof(GLfloat);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Four components, because Run3DVertices stores w as well. Position, colour and texture
    // coordinates start at floats 0, 4 and 8 of a 40-byte vertex.
    glVertexPointer(4, GL_FLOAT, stride, base);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, base + 4);
    if (tex) {
        // The coordinate array calls act on the client-active unit, so unit 0 is selected first.
        // It stays selected for the matching disable after the draw.
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, base + 8);
    }
    // The strip count can be 0 when each strip of the run was unseen; the call then draws nothing.
    glMultiDrawArrays(GL_TRIANGLE_STRIP, s_runFirst.data(), s_runCount.data(), GLsizei(strips));
    if (tex) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (!vertexArray) glDisableClientState(GL_VERTEX_ARRAY);
    qnEndDrawPrimitive3D();
}

// 2D primitives of a run's units: one array draw under one set-up.
void DrawRun2D()
{
    // The matrices kept with the units are not used here: 2D positions go through the screen
    // mapping only, so units with different matrices can share this draw.
    const DvPrimitiveEntryUnit& u = *s_run.front().unit;
    ZtSendContext();
    if (u._dv_prim_type == ZT_PRIM_TYPE_TEXTURE_2D) {
        BindExtraStages(u, false);
        const QNS_TEXLIST* list = _dvTextureLinkList(u._dv_texunit);
        qnSetPrimitiveTexNum(list, list ? 0 : -1);
        SetupTextureParameter(u);
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON);
        for (const RunUnit& r : s_run)
            Gather2D(static_cast<const QNS_PRIM3D_PCT*>(r.unit->_dv_vertices), r.unit->_dv_num_corner,
                     r.unit->_dv_num_vertices / r.unit->_dv_num_corner);
        s_run2D.Draw();
        qnEndDrawPrimitive2D();
        return;
    }
    SetupBlend(u);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON);
    glShadeModel(GL_FLAT);
    for (const RunUnit& r : s_run)
        Gather2D(static_cast<const QNS_PRIM3D_PC*>(r.unit->_dv_vertices), r.unit->_dv_num_corner,
                 r.unit->_dv_num_vertices / r.unit->_dv_num_corner);
    s_run2D.Draw();
    qnEndDrawPrimitive2D();
    // The shade model outlasts the draw, so smooth is set again before anything else is drawn.
    glShadeModel(GL_SMOOTH);
}

// An unseen strip of a unit drawn vertex by vertex is left out, the current
// colour and coordinates left as its last vertex would have left them.
bool SkipUnseen(const QNS_PRIM3D_PCT* v, PxSint32 corner, bool dropsZero)
{
    if (!Unseen(v, corner, dropsZero)) return false;
    Color(v[corner - 1].Col);
    glTexCoord2f(v[corner - 1].Tex.u, v[corner - 1].Tex.v);
    return true;
}
bool SkipUnseen(const QNS_PRIM3D_PC* v, PxSint32 corner, bool dropsZero)
{
    if (!Unseen(v, corner, dropsZero)) return false;
    Color(v[corner - 1].Col);
    return true;
}

// A texel copy's draw (DvPrimitiveSetTexelCopy): the first texture point
// sampled and the blend, the alpha test and the depth test off until End,
// which puts back the texture's filters and the tests the 2D set-up enabled.
class TexelCopy {
public:
    // Stage 0's texture must already be bound to unit 0, since the filters are read from and
    // written to whatever is bound there.
    explicit TexelCopy(bool on) : on_(on)
    {
        if (!on_) return;
        glActiveTexture(GL_TEXTURE0);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Whether blending is on depends on the unit's blend mode, so it is remembered. The two
        // tests are not queried and go back on regardless.
        blend_ = glIsEnabled(GL_BLEND);
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_DEPTH_TEST);
    }
    void End()
    {
        if (!on_) return;
        // Cleared first, so the destructor does nothing after an explicit End.
        on_ = false;
        glActiveTexture(GL_TEXTURE0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_);
        if (blend_) glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_DEPTH_TEST);
    }
    ~TexelCopy() { End(); }

private:
    bool      on_;
    GLint     min_ = GL_LINEAR, mag_ = GL_LINEAR;
    GLboolean blend_ = GL_FALSE;
};

void DrawUnit(const DvPrimitiveEntryUnit& u, const PxMatrix* drawMatrix)
{
    // Draws one unit with its own set-up: used for a run of a single unit and for the types that
    // never form runs. The caller has already set up the unit's texture. Returning here for an
    // undrawable unit also keeps the division by corner below from seeing zero.
    if (!Drawable(u)) return;
    ZtSendContext();
    const PxSint32 corner = u._dv_num_corner;
    const PxSint32 prims = u._dv_num_vertices / corner;
    const ZtPrimitiveType type = u._dv_prim_type;
    if (IsTextured(type)) {
        BindExtraStages(u, false);
        const QNS_TEXLIST* list = _dvTextureLinkList(u._dv_texunit);
        qnSetPrimitiveTexNum(list, list ? 0 : -1);
    }
    QNS_MATRIX pm;
    UnitMatrix(&pm, u, drawMatrix);
    // Two views of the same memory; only the one matching the primitive type may be read.
    const auto* pct = static_cast<const QNS_PRIM3D_PCT*>(u._dv_vertices);
    const auto* pc = static_cast<const QNS_PRIM3D_PC*>(u._dv_vertices);
    switch (type) {
    case ZT_PRIM_TYPE_TEXTURE_3D:
    case ZT_PRIM_TYPE_POLYGON_3D: {
        const bool tex = type == ZT_PRIM_TYPE_TEXTURE_3D;
        // Here the matrix goes to the primitive library with untransformed vertices. DrawRun3D
        // does the opposite, because one array draw cannot change matrices between units.
        qnSetPrimitive3DMatrix(&pm);
        qnSetPrimitive3DMaterial(&kDiffuse3D, &kAmbient3D, 0.5f);
        if (tex) SetupTextureParameter(u);
        else SetupBlend(u);
        qnBeginDrawPrimitive3D(tex ? QNE_PRIM3D_FMT_PCT : QNE_PRIM3D_FMT_PC, QNE_PRIM_ALPHABLEND_ON,
                               QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
        const bool dropsZero = DvPrimitiveDropsZeroAlpha();
        for (PxSint32 i = 0; i < prims; ++i) {
            if (tex ? SkipUnseen(pct + i * corner, corner, dropsZero) : SkipUnseen(pc + i * corner, corner, dropsZero))
                continue;
            qnDrawPrimitive3D(QNE_PRIM_TRIANGLE_STRIP, tex ? static_cast<const void*>(pct + i * corner) : pc + i * corner,
                              corner);
        }
        qnEndDrawPrimitive3D();
        break;
    }
    case ZT_PRIM_TYPE_TEXTURE_2D:
        SetupTextureParameter(u);
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON);
        Gather2D(pct, corner, prims);
        s_run2D.Draw();
        qnEndDrawPrimitive2D();
        break;
    case ZT_PRIM_TYPE_POLYGON_2D:
        SetupBlend(u);
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON);
        glShadeModel(GL_FLAT);
        Gather2D(pc, corner, prims);
        s_run2D.Draw();
        qnEndDrawPrimitive2D();
        glShadeModel(GL_SMOOTH);
        break;
    case ZT_PRIM_TYPE_LINE_3D: {
        qnSetPrimitive3DMatrix(&pm);
        // The line set-up takes one colour, so it gets the first vertex's; each strip then sets
        // its own before its glBegin.
        const QNS_RGBA first = ColorReal(pc[0].Col);
        qnBeginDrawPrimitiveLine3D(&first, QNE_PRIM_ALPHABLEND_ON);
        glShadeModel(GL_FLAT);
        // Corner is the number of points in one connected line: 6 vertices with corner 2 are three
        // separate segments, with corner 3 two bent lines.
        for (PxSint32 i = 0; i < prims; ++i) {
            Color(pc[i * corner].Col);
            glBegin(GL_LINE_STRIP);
            // GL reads three floats starting at Pos.x, so Pos must stay x, y and z in a row
            // without padding.
            for (PxSint32 k = 0; k < corner; ++k) glVertex3fv(&pc[i * corner + k].Pos.x);
            glEnd();
        }
        qnEndDrawPrimitiveLine3D();
        glShadeModel(GL_SMOOTH);
        break;
    }
    case ZT_PRIM_TYPE_LINE_2D: {
        const QNS_RGBA first = ColorReal(pc[0].Col);
        qnBeginDrawPrimitiveLine2D(&first, QNE_PRIM_ALPHABLEND_ON);
        glShadeModel(GL_FLAT);
        for (PxSint32 i = 0; i < prims; ++i) {
            const QNS_PRIM3D_PC* q = pc + i * corner;
            Color(q[0].Col);
            glBegin(GL_LINE_STRIP);
            // The points of a line all use the first one's depth, as the 2D polygons do.
            for (PxSint32 k = 0; k < corner; ++k) dvqnVertexGL2D(q[k].Pos.x, q[k].Pos.y, q[0].Pos.z);
            glEnd();
        }
        qnEndDrawPrimitiveLine2D();
        glShadeModel(GL_SMOOTH);
        break;
    }
    case ZT_PRIM_TYPE_TEXTURE_SHADER: {
        if (u._dv_shader._shader_program_no <= 0) break;   // no program: nothing to draw with
        SetupTextureParameter(u);
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON);
        UseShader(u._dv_shader);
        glShadeModel(GL_FLAT);
        // Made after the 2D set-up, which enables the tests a texel copy has to turn off.
        TexelCopy copy(u._dv_texel_copy && qngDrawPrimTexture);
        // Room for one primitive, refilled on each pass: the 2D vertex has no depth, which is
        // passed separately from the first corner. If the allocation fails nothing is drawn, but
        // the closing calls after the loop still run.
        auto* tmp = static_cast<QNS_PRIM2D_PCT*>(PxHeapAlloc(size_t(corner) * sizeof(QNS_PRIM2D_PCT)));
        if (tmp) {
            for (PxSint32 i = 0; i < prims; ++i) {
                const QNS_PRIM3D_PCT* q = pct + i * corner;
                for (PxSint32 k = 0; k < corner; ++k) tmp[k] = {{q[k].Pos.x, q[k].Pos.y}, q[k].Col, q[k].Tex};
                BindExtraStages(u, true);
                qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, tmp, corner, q[0].Pos.z);
            }
        }
        // Called explicitly so the filters and tests are back before the 2D draw is closed; the
        // destructor would run only at the end of the case.
        copy.End();
        qnEndDrawPrimitive2D();
        glUseProgramObjectARB(0);
        glShadeModel(GL_SMOOTH);
        PxHeapFree(tmp);
        break;
    }
    case ZT_PRIM_TYPE_TEXTURE_SHADER_3D:
        if (u._dv_shader._shader_program_no <= 0) break;
        SetupTextureParameter(u);
        qnSetPrimitive3DMatrix(&pm);
        qnSetPrimitive3DMaterial(&kDiffuse3D, &kAmbient3D, 0.5f);
        qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_PCT, QNE_PRIM_ALPHABLEND_ON, QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
        UseShader(u._dv_shader);
        // Done once for all strips, with the wrap and environment set-up included because a shader
        // samples these stages.
        BindExtraStages(u, true);
        for (PxSint32 i = 0; i < prims; ++i) {
            if (!SkipUnseen(pct + i * corner, corner, DvPrimitiveDropsZeroAlpha() != 0))
                qnDrawPrimitive3D(QNE_PRIM_TRIANGLE_STRIP, pct + i * corner, corner);
        }
        qnEndDrawPrimitive3D();
        glUseProgramObjectARB(0);
        break;
    case ZT_PRIM_TYPE_CUBETEXTURE_2D:
        // DrawCube reads its vertices in groups of four, so any other corner count draws nothing.
        if (corner != 4) break;
        ResetForCube(_dvTextureLinkGLName(u._dv_texunit));
        DrawCube(pct, prims * 4);
        // An enabled cube map takes precedence over a 2D texture on the same unit, so leaving it
        // on would hide the textures of later draws.
        glDisable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        qnEndDrawPrimitive2D();
        break;
    default: DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); break;
    }
}
}  // namespace

void _dvPrimitiveFlush()
{
    _dvPrimitiveEntryClose();
    if (s_run.empty()) return;
    // A lone unit gains nothing from the shared array path, so it takes DrawUnit. Two or more are
    // drawn together, and the front unit's type decides between 3D and 2D for them all.
    if (s_run.size() == 1) DrawUnit(*s_run.front().unit, s_run.front().drawMatrix);
    else if (Is3D(s_run.front().unit->_dv_prim_type)) DrawRun3D();
    else DrawRun2D();
    // Emptied only after drawing, since the run functions read s_run themselves.
    s_run.clear();
}

void _dvPrimitiveHoldRuns(PxBool hold)
{
    // Ending a hold draws what is still open, so no unit waits past this call. Starting one draws
    // nothing and only lets the next entries add to the run.
    if (!hold) _dvPrimitiveFlush();
    s_holdRuns = hold && s_holdAllowed;
}

PxBool _dvPrimitiveAllowHeldRuns(PxBool allow)
{
    // The previous setting is returned so a caller can put it back afterwards.
    const PxBool old = s_holdAllowed ? PX_TRUE : PX_FALSE;
    s_holdAllowed = allow != 0;
    return old;
}

PxBool _dvPrimitiveRunsHeld() { return s_holdRuns ? PX_TRUE : PX_FALSE; }

PxBool _dvPrimitiveIsBatchEntry(const DvQmkEnvEntry* entry)
{
    if (!entry) return PX_FALSE;
    // An entry is recognised by its callback, so one whose Begin found no memory, and so has a
    // null callback, is not a batch entry.
    const DvQmkEnvEntryFunc f = entry->_getDrawCallbackFunc();
    return f == _dvDrawPrimitive || f == _drawPrimitiveEntry ? PX_TRUE : PX_FALSE;
}

PxUint32 _dvDrawPrimitive(DvQmkEnvEntry* entry, DvEnv*, PxUint32 phase)
{
    // Returns 0 when there is no finished batch to draw and 1 otherwise, even if the phase leaves
    // out all its units.
    auto* work = entry ? static_cast<DvPrimitiveEntryWork*>(entry->_getDrawBuffer()) : nullptr;
    if (!work || !work->_dv_drawable) return 0;
    const DvAttribute* attr = entry->_getAttribute();
    const PxUint32 control = attr ? attr->_getControl() : 0;
    const bool forceTrans = (control & DV_ATTR_CONTROL_ALPHA) != 0;
    // Opaque wins over alpha: with both controls set, each unit counts as opaque whatever its own
    // flag says.
    const bool forceOpaque = (control & (DV_ATTR_CONTROL_OPAQUE_ONLY | DV_ATTR_CONTROL_OPAQUE_ONLY2)) != 0;
    const PxMatrix* drawMatrix = entry->_getDrawMatrix();
    DvTextureUnit* seen = nullptr;
    bool first = true;
    for (const DvPrimitiveEntryUnit* u = work->_dv_top; u; u = u->_dv_next) {
        const bool trans = (u->_dv_trans || forceTrans) && !forceOpaque;
        // Phase 1 draws the opaque units, phase 2 the translucent ones, and any other value draws
        // both. A unit with its flag off under the alpha control therefore waits for phase 2.
        if ((phase == 1 && trans) || (phase == 2 && !trans)) continue;
        const bool joins = !s_run.empty() && Runs(u->_dv_prim_type) && SameState(*s_run.front().unit, *u);
        // The open run is drawn before the next unit's texture is set up, so that set-up cannot
        // disturb it, and draw order is kept.
        if (!joins) _dvPrimitiveFlush();
        // A unit that joins the open run has its texture: set up again, it binds the same one.
        if ((first || u->_dv_texunit != seen) && u->_dv_texunit) _dvTextureLinkSetup(u->_dv_texunit);
        seen = u->_dv_texunit;
        first = false;
        if (Runs(u->_dv_prim_type)) {
            // Undrawable units are left out here, so s_run never holds one and the run functions
            // need no check of their own.
            if (Drawable(*u)) s_run.push_back({u, drawMatrix});
        } else {
            DrawUnit(*u, drawMatrix);
        }
    }
    // Without a hold the run ends with its entry, so the pointers in s_run do not outlive this
    // call. Under a hold they do, until the next flush.
    if (!s_holdRuns) _dvPrimitiveFlush();
    return 1;
}
