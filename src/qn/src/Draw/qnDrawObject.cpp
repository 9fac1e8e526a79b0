// The object draw loops and the GL vertex/primitive list binders.
// Sections: [helpers] [binders] [cpu blend] [loops] [entry points]
#include "Draw/qnDrawObject.h"

#include "Draw/qnDebugDraw.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnVertexData.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

// Draws objects by walking their subobjects and meshsets, putting each meshset's material and then
// sending its vertex and primitive lists to GL. An entry point fills this shared record through
// Start, builds a Draw whose kind tells where the matrices come from, and calls Run, which passes
// the meshsets to Meshset and on to the path for that kind. Vertices come from arrays that stay
// bound and locked while meshsets share a list, or from a CPU blend that computes each one. The
// record tells the material and debug colour code what is being drawn, so a draw started inside
// another would overwrite it.
QNS_DRAWCALLBACK_VAL qngDrawCallBackVal;

// ---- [helpers] ---------------------------------------------------------------
void qnDisableClientArraysGL()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    // The generic attributes that BindVertexList uses: 6 tangent, 7 binormal, 1 weight, 5 matrix
    // index.
    for (GLuint a : {6u, 7u, 1u, 5u}) glDisableVertexAttribArray(a);
    for (Sint32 u = 0; u < 4 && u < qngGLCaps.textureCoordUnits; ++u) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // The client active texture is GL state that outlives this call, so unit 0 is selected again
    // for code that sets a texture coordinate array without choosing a unit.
    glClientActiveTexture(GL_TEXTURE0);
}

bool qnCheckMatrixTable(const QNS_VTXLIST_GL_DESC* vl)
{
    // The limit protects the fixed matrix arrays of qnDrawObjectVertexBlend: a count equal to
    // qnsBlendMatrixMax passes, one more is refused. A list without matrices needs no index table.
    if (vl->nMatrix <= qnsBlendMatrixMax && (vl->nMatrix == 0 || vl->pMatrixIndices)) return true;
    std::printf("qn: vertex list with %d blend matrices (at most %d): not drawn\n", int(vl->nMatrix),
                int(qnsBlendMatrixMax));
    return false;
}

bool qnCheckReadableArrays(const qnVertexArrays& a)
{
    // An absent array passes, as there is nothing to read. Only the position is demanded, by the
    // test below.
    auto readable = [](const qnArrayRef& r, Uint32 kind) {
        return !r.data || qnIsCpuReadableVertexArray(kind, r.size, r.type, r.stride);
    };
    if (a.position.data && readable(a.position, QNF_VTXARRAY_POSITION) && readable(a.normal, QNF_VTXARRAY_NORMAL) &&
        readable(a.tangent, QNF_VTXARRAY_TANGENT) && readable(a.binormal, QNF_VTXARRAY_BINORMAL))
        return true;
    std::printf("NO SUPPORT VERTEX TYPE\n");
    return false;
}

bool qnCheckBlendArrays(const qnVertexArrays& a, const QNS_VTXLIST_GL_DESC* vl)
{
    // The component count of the index array is the number of matrices per vertex. One weight
    // fewer is stored: three matrices need a weight array of size 2, and a single matrix needs no
    // weight array.
    const Sint32 n = a.mtxidx.size;
    const bool ok = a.mtxidx.data && a.mtxidx.type == GL_UNSIGNED_BYTE && n >= 1 && n <= 4 &&
                    (n == 1 || (a.weight.data && a.weight.type == GL_UNSIGNED_BYTE && a.weight.size == n - 1));
    if (!ok) {
        std::printf("NO SUPPORT VERTEX TYPE\n");
        return false;
    }
    if (!qnCheckReadableArrays(a)) return false;
    // The largest index byte of every vertex, element by element at the
    // array's stride (one run of bytes when they are packed).
    const size_t nVertex = size_t(vl->nVertex > 0 ? vl->nVertex : 0), step = a.mtxidx.Step();
    Uint8 top = 0;
    // When packed, the indices of 100 vertices with n = 3 are one run of 300 bytes. Otherwise the
    // bytes between elements belong to other data and must not count towards the maximum.
    if (step == size_t(n)) {
        for (size_t i = 0; i < nVertex * size_t(n); ++i) top = std::max(top, a.mtxidx.data[i]);
    } else {
        for (size_t v = 0; v < nVertex; ++v)
            for (Sint32 j = 0; j < n; ++j) top = std::max(top, a.mtxidx.Byte(Uint32(v), j));
    }
    // The index bytes point into the list's own matrix table, not into the palette. With 20
    // matrices a top index of 19 passes and 20 fails; with no matrices even index 0 fails.
    if (top < vl->nMatrix) return true;
    std::printf("qn: matrix index %u past the vertex list's %d matrices: not drawn\n", unsigned(top), int(vl->nMatrix));
    return false;
}

namespace {
constexpr QNF_DRAWOBJ kStdShader = QNF_DRAWOBJ_STDSHADER;

// Bits 12 to 14 of the flag: 0x1000 gives mode 1, lines instead of filled polygons, and 0x3000
// gives mode 3, random colours per primitive. Any mode but 0 also switches the vertex colours off.
Sint32 DebugMode(QNF_DRAWOBJ flag) { return Sint32((flag >> 12) & 7); }

bool Selected(QNF_SUBOBJTYPE type, QNF_SUBOBJTYPE mask)
{
    // The type holds two separate groups of bits, and the subobject must share a bit with the mask
    // in both. A match in the draw type alone does not select it.
    return (type & mask & QNF_SUBOBJTYPE_DRAWTYPE_MASK) && (type & mask & QNF_SUBOBJTYPE_MATRIX_MASK);
}

// Without a status list no node counts as hidden.
bool Hidden(const QNF_NODESTATUS* st, Sint32 node) { return st && (st[node] & QNF_NODESTATUS_HIDE); }

// The one vertex list whose arrays are bound and locked, -1 for none.
class ArrayLock {
public:
    ~ArrayLock() { Release(); }
    bool Holds(Sint32 i) const { return m_held == i; }
    void Release()
    {
        // With nothing held this does nothing, so callers may release before any step that changes
        // the arrays without knowing whether a lock is in force.
        if (m_held < 0) return;
        if (qngGLCaps.EXT_compiled_vertex_array) glUnlockArraysEXT();
        m_held = -1;
    }
    void Take(Sint32 i, Sint32 nVertex)
    {
        if (qngGLCaps.EXT_compiled_vertex_array && nVertex > 0) glLockArraysEXT(0, nVertex);
        // Recorded even where the extension is missing, because Holds also saves binding the same
        // list again.
        m_held = i;
    }

private:
    Sint32 m_held = -1;
};

void LoadModelView(const QNS_MATRIX* m)
{
    // A null matrix means identity. The matrix mode is left at model-view.
    glMatrixMode(GL_MODELVIEW);
    if (m) glLoadMatrixf(m->m);
    else glLoadIdentity();
}

const QNS_VTXLIST_GL_DESC* GLList(const QNS_VTXLISTPTR* vp)
{
    return static_cast<const QNS_VTXLIST_GL_DESC*>(vp->pVtxList);
}

void RandomPair(GLfloat c[2][3])
{
    // Each call takes six numbers from std::rand, so drawing in mode 3 shifts the sequence for
    // other users of rand.
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j) c[k][j] = GLfloat(std::rand()) / (GLfloat(RAND_MAX) + 1.0f);
}
}  // namespace

// ---- [binders] ---------------------------------------------------------------
namespace {
void BindVertexList(const QNS_VTXLISTPTR* vp, QNF_DRAWOBJ flag, bool blendAttribs)
{
    if (!vp || !(vp->fType & QNF_VTXTYPE_GL) || !vp->pVtxList) return;
    const QNS_VTXLIST_GL_DESC* vl = GLList(vp);
    const bool inBuffer = vp->fType & QNF_VTXTYPE_BUFFER_OBJECT;
    const bool debug = DebugMode(flag) != 0;
    const Uint32 t = vl->Type;
    // Must come before the pointer calls below, as each of them takes up the buffer bound at that
    // moment. With a buffer the pointers are offsets into it; with 0 they are client memory
    // addresses.
    glBindBuffer(GL_ARRAY_BUFFER, inBuffer ? vl->BufferName : 0);
    auto state = [](GLenum a, bool on) { on ? glEnableClientState(a) : glDisableClientState(a); };
    auto attrib = [](GLuint a, bool on) { on ? glEnableVertexAttribArray(a) : glDisableVertexAttribArray(a); };
    // Each array is set on or off explicitly, so one that this list lacks does not stay enabled
    // from the list bound before.
    state(GL_VERTEX_ARRAY, t & QNF_VTXARRAY_POSITION);
    state(GL_NORMAL_ARRAY, t & QNF_VTXARRAY_NORMAL);
    // The debug modes colour through the current colour, which an enabled colour array would
    // override.
    state(GL_COLOR_ARRAY, !debug && (t & QNF_VTXARRAY_COLOR));
    state(GL_SECONDARY_COLOR_ARRAY, !debug && (t & QNF_VTXARRAY_COLOR2));
    attrib(6, t & QNF_VTXARRAY_TANGENT);
    attrib(7, t & QNF_VTXARRAY_BINORMAL);
    for (Sint32 u = 0; u < 4 && u < qngGLCaps.textureCoordUnits; ++u) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        state(GL_TEXTURE_COORD_ARRAY, t & (QNF_VTXARRAY_TEXCOORD0 << u));
    }
    // The list has one tangent frame for all its vertices: normal +z, tangent +x or -x, binormal
    // +y. These current values take effect only where the matching arrays are disabled.
    if (t & QNF_VTXLIST_CONSTANT_FRAME) {
        glNormal3f(0, 0, 1);
        glVertexAttrib3f(6, (t & QNF_VTXLIST_NEGATE_TANGENT) ? -1.0f : 1.0f, 0, 0);
        glVertexAttrib3f(7, 0, 1, 0);
    }
    // Weights and matrix indices are of use only to a shader that blends; the initial pose and the
    // fixed pipeline leave both attributes off.
    attrib(1, blendAttribs && (t & QNF_VTXARRAY_WEIGHT));
    attrib(5, blendAttribs && (t & QNF_VTXARRAY_MTXIDX));
    for (Sint32 k = 0; k < vl->nArray; ++k) {
        const QNS_VTXARRAY_GL& a = vl->pArray[k];
        switch (a.Type) {
        case QNF_VTXARRAY_POSITION: glVertexPointer(a.Size, a.DataType, a.Stride, a.Pointer); break;
        case QNF_VTXARRAY_WEIGHT:
            // GL_TRUE normalises integer weights, so a byte of 255 arrives as 1.0. The matrix
            // indices below are passed with GL_FALSE, so a 7 stays 7.0.
            if (blendAttribs) glVertexAttribPointer(1, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer);
            break;
        case QNF_VTXARRAY_MTXIDX:
            if (blendAttribs) {
                // In a buffer object the indices go as four components; the
                // stride stays that of the stored element.
                GLint size = a.Size;
                GLsizei stride = a.Stride;
                if (inBuffer) {
                    // A zero stride means packed by the component count, which is about to grow.
                    // Two index bytes per vertex get stride 2 here; left at 0, GL would step by 4
                    // once the size is 4.
                    if (!stride) stride = GLsizei(a.Size * (a.DataType == GL_UNSIGNED_BYTE ? 1 : 2));
                    // Rounds up to a multiple of four: sizes 1 to 4 become 4, while 5 would become
                    // 8 and is cut back to 4 by the next line.
                    size = (size + 3) & ~3;
                    if (size > 4) size = 4;
                }
                glVertexAttribPointer(5, size, a.DataType, GL_FALSE, stride, a.Pointer);
            }
            break;
        case QNF_VTXARRAY_NORMAL: glNormalPointer(a.DataType, a.Stride, a.Pointer); break;
        case QNF_VTXARRAY_COLOR:
            if (!debug) glColorPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            break;
        case QNF_VTXARRAY_COLOR2:
            if (!debug) glSecondaryColorPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            break;
        case QNF_VTXARRAY_TANGENT: glVertexAttribPointer(6, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer); break;
        case QNF_VTXARRAY_BINORMAL: glVertexAttribPointer(7, a.Size, a.DataType, GL_TRUE, a.Stride, a.Pointer); break;
        case 0x100: case 0x200: case 0x400: case 0x800: {
            const Sint32 u = a.Type == 0x100 ? 0 : a.Type == 0x200 ? 1 : a.Type == 0x400 ? 2 : 3;
            if (u >= qngGLCaps.textureCoordUnits) break;
            // glTexCoordPointer acts on the client active unit, so the unit has to be chosen
            // first.
            glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
            glTexCoordPointer(a.Size, a.DataType, a.Stride, a.Pointer);
            break;
        }
        default: break;
        }
    }
}
}  // namespace

void qnDrawObjectVertexList(const QNS_VTXLISTPTR* vlistptr, QNF_DRAWOBJ flag)
{
    // Blend attributes are bound only for the standard shader. Without it blended meshsets take
    // the CPU path in Draw.
    BindVertexList(vlistptr, flag, flag & kStdShader);
}

void qnDrawObjectVertexListInitialPose(const QNS_VTXLISTPTR* vlistptr, QNF_DRAWOBJ flag)
{
    // The initial pose draws the stored vertices as they are, so the blend attributes stay off
    // even with the standard shader.
    BindVertexList(vlistptr, flag, false);
}

void qnDrawObjectPrimitiveList(const QNS_PRIMLISTPTR* plistptr, QNF_DRAWOBJ flag)
{
    if (!plistptr || !(plistptr->fType & QNF_PRIMTYPE_GL) || !plistptr->pPrimList) return;
    const auto* pl = static_cast<const QNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    const bool inBuffer = plistptr->fType & QNF_PRIMTYPE_BUFFER_OBJECT;
    // Decides how the index pointers are read: as offsets into the bound buffer, or as client
    // addresses when 0 is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, inBuffer ? pl->BufferName : 0);
    if (pl->nPrim <= 0) return;
    if (DebugMode(flag) != 3) {
        // Sends all primitives of the list in one call, reading counts and index pointers from its
        // two parallel tables.
        glMultiDrawElements(pl->Mode, pl->pCounts, pl->DataType, const_cast<const void* const*>(pl->pIndices),
                            pl->nPrim);
        return;
    }
    // Each primitive on its own in two alternating random colours.
    qnMappedBuffer ibuf;
    const Uint8* ibase = nullptr;
    if (inBuffer) {
        // The indices are read on the CPU here, so an index buffer has to be mapped. The vertices
        // still come from the arrays bound earlier, through glArrayElement.
        ibase = static_cast<const Uint8*>(ibuf.Map(GL_ELEMENT_ARRAY_BUFFER, pl->BufferName, GL_READ_ONLY));
        if (!ibase) return;
    }
    const QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    for (Sint32 p = 0; p < pl->nPrim; ++p) {
        qnPutColorStrip(p, val.iMeshset, val.iSubobject);
        GLfloat col[2][3];
        RandomPair(col);
        const Uint8* idx = qnPrimIndexBase(pl, p, ibase);
        glBegin(pl->Mode);
        for (Sint32 k = 0; k < pl->pCounts[p]; ++k) {
            // The colour comes before glArrayElement, which emits the vertex with the current
            // colour. Even positions in the primitive take the first colour, odd ones the second.
            glColor3fv(col[k & 1]);
            glArrayElement(GLint(qnReadIndex(idx, pl->DataType, k)));
        }
        glEnd();
    }
}

// ---- [cpu blend] -------------------------------------------------------------
namespace {
// Tightly packed attribute arrays sent per vertex through glArrayElement.
void PointAttribArrays(const QNS_VTXLIST_GL_DESC* vl, const Uint8* base, bool debug)
{
    const Uint32 t = vl->Type;
    auto state = [](GLenum a, bool on) { on ? glEnableClientState(a) : glDisableClientState(a); };
    // Only colours and texture coordinates are pointed at here. Positions and tangent frames are
    // blended and sent by the caller, so their arrays are left out.
    state(GL_COLOR_ARRAY, !debug && (t & QNF_VTXARRAY_COLOR));
    state(GL_SECONDARY_COLOR_ARRAY, !debug && (t & QNF_VTXARRAY_COLOR2));
    for (Sint32 u = 0; u < 4 && u < qngGLCaps.textureCoordUnits; ++u) {
        glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
        state(GL_TEXTURE_COORD_ARRAY, t & (QNF_VTXARRAY_TEXCOORD0 << u));
    }
    for (Sint32 k = 0; k < vl->nArray; ++k) {
        const QNS_VTXARRAY_GL& a = vl->pArray[k];
        // For a mapped buffer the stored pointer is an offset: base plus offset gives the address.
        // Without a base it is an address already.
        const void* p = base ? base + qnPointerOffset(a.Pointer) : a.Pointer;
        switch (a.Type) {
        case QNF_VTXARRAY_COLOR:
            if (!debug) glColorPointer(a.Size, a.DataType, a.Stride, p);
            break;
        case QNF_VTXARRAY_COLOR2:
            if (!debug) glSecondaryColorPointer(a.Size, a.DataType, a.Stride, p);
            break;
        case 0x100: case 0x200: case 0x400: case 0x800: {
            const Sint32 u = a.Type == 0x100 ? 0 : a.Type == 0x200 ? 1 : a.Type == 0x400 ? 2 : 3;
            if (u >= qngGLCaps.textureCoordUnits) break;
            glClientActiveTexture(GL_TEXTURE0 + GLenum(u));
            glTexCoordPointer(a.Size, a.DataType, a.Stride, p);
            break;
        }
        default: break;
        }
    }
}

// Half of 65535 and half of 255, the spans of 16-bit and 8-bit integers, so signed components
// scale to about -1 to 1: 32767 / 32767.5 is 0.99998 and 127 / 127.5 is 0.996.
constexpr Float kShortDir = 1.0f / 32767.5f;
constexpr Float kByteDir = 1.0f / 127.5f;
}  // namespace

void qnDrawObjectVertexBlend(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                             const QNS_MATRIX* mtxpal, QNF_DRAWOBJ flag)
{
    if (!vlistptr || !(vlistptr->fType & QNF_VTXTYPE_GL) || !vlistptr->pVtxList || !mtxpal) return;
    if (!plistptr || !(plistptr->fType & QNF_PRIMTYPE_GL) || !plistptr->pPrimList) return;
    const QNS_VTXLIST_GL_DESC* vl = GLList(vlistptr);
    const auto* pl = static_cast<const QNS_PRIMLIST_GL_DESC*>(plistptr->pPrimList);
    // Has to pass before the matrix loop below, which fills local arrays of fixed size.
    if (!qnCheckMatrixTable(vl)) return;

    // Both are declared at function scope because the array pointers and index reads below go into
    // the mapped memory until the last primitive is drawn.
    qnMappedBuffer vbuf, ibuf;
    const Uint8* vbase = nullptr;
    if (vlistptr->fType & QNF_VTXTYPE_BUFFER_OBJECT) {
        vbase = static_cast<const Uint8*>(vbuf.Map(GL_ARRAY_BUFFER, vl->BufferName, GL_READ_ONLY));
        if (!vbase) return;
    }
    // Unbinds after mapping and before PointAttribArrays, so that GL takes the pointers set there
    // as plain addresses into the mapped memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const bool debug = DebugMode(flag) != 0;
    // With the vertex array off, glArrayElement emits no vertex and only sets colours and texture
    // coordinates. The blended position then goes out through glVertex3fv.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    for (GLuint a : {6u, 7u, 1u, 5u}) glDisableVertexAttribArray(a);
    PointAttribArrays(vl, vbase, debug);

    qnVertexArrays a;
    a.Find(vl, vbase);
    // Checks formats and index range once for the whole list, so the loop below can use the index
    // bytes on M and N without testing them.
    if (!qnCheckBlendArrays(a, vl)) return;
    const Uint8* ibase = nullptr;
    if (plistptr->fType & QNF_PRIMTYPE_BUFFER_OBJECT) {
        ibase = static_cast<const Uint8*>(ibuf.Map(GL_ELEMENT_ARRAY_BUFFER, pl->BufferName, GL_READ_ONLY));
        if (!ibase) return;
    }

    QNS_MATRIX M[qnsBlendMatrixMax], N[qnsBlendMatrixMax];
    for (Sint32 i = 0; i < vl->nMatrix; ++i) {
        // Gathers the palette matrices in the order of the list's table, so a vertex's index byte
        // selects directly. With a table of {4, 9}, index 1 means mtxpal[9].
        M[i] = mtxpal[vl->pMatrixIndices[i]];
        // Starts from the unit matrix because the inversion writes only the upper-left 3x3. A
        // singular matrix gives nine zeros, and so adds nothing to the blended directions.
        N[i] = qngUnitMatrix;
        qnInvertTransposeMatrix33(&N[i], &M[i]);
    }
    const Sint32 n = a.mtxidx.size;
    const bool frame = vl->Type & QNF_VTXLIST_CONSTANT_FRAME;
    const bool negT = vl->Type & QNF_VTXLIST_NEGATE_TANGENT;
    const bool mode3 = DebugMode(flag) == 3;
    const QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    const Uint32 nVertex = Uint32(vl->nVertex > 0 ? vl->nVertex : 0);

    for (Sint32 p = 0; p < pl->nPrim; ++p) {
        GLfloat col[2][3];
        if (mode3) {
            qnPutColorStrip(p, val.iMeshset, val.iSubobject);
            RandomPair(col);
        }
        const Uint8* idx = qnPrimIndexBase(pl, p, ibase);
        glBegin(pl->Mode);  // the list's own mode, as the GPU path draws it
        for (Sint32 k = 0; k < pl->pCounts[p]; ++k) {
            const Uint32 v = qnReadIndex(idx, pl->DataType, k);
            // An index past the list is left out and the primitive goes on with its next one, so
            // nothing is read beyond the arrays.
            if (v >= nVertex) continue;
            // Comes before the debug colour and before glVertex3fv: it sets the stored attributes,
            // the colour may then replace one, and the vertex takes whatever is current.
            glArrayElement(GLint(v));
            if (mode3) glColor3fv(col[k & 1]);
            QNS_VECTOR pos, nrm{}, tan{}, bin{};
            a.position.Position(v, &pos);
            if (a.normal.data) a.normal.Direction(v, &nrm, kShortDir, kByteDir);
            if (a.tangent.data) a.tangent.Direction(v, &tan, kShortDir, kByteDir);
            if (a.binormal.data) a.binormal.Direction(v, &bin, kShortDir, kByteDir);
            Float w[4];
            a.Weights(v, n, w);
            QNS_VECTOR sp{}, sn{}, st{}, sb{}, r;
            for (Sint32 j = 0; j < n; ++j) {
                const Uint8 mi = a.mtxidx.Byte(v, j);
                qnTransformVector(&r, &M[mi], &pos);
                // The position is the weighted sum of the results of all matrices: with weights
                // 0.75 and 0.25 and transformed x values of 4 and 8, x becomes 3 + 2 = 5.
                qnScaleAddVector(&sp, &sp, &r, w[j]);
                const QNS_MATRIX& Nm = N[mi];
                if (frame) {
                    // The frame is the same three axes for every vertex, and transforming an axis
                    // just picks a matrix column: elements 0 to 2 for x, 4 to 6 for y, 8 to 10 for
                    // z.
                    const QNS_VECTOR z = {Nm.m[8], Nm.m[9], Nm.m[10]}, x = {Nm.m[0], Nm.m[1], Nm.m[2]},
                                     y = {Nm.m[4], Nm.m[5], Nm.m[6]};
                    qnScaleAddVector(&sn, &sn, &z, w[j]);
                    qnScaleAddVector(&st, &st, &x, w[j]);
                    qnScaleAddVector(&sb, &sb, &y, w[j]);
                    continue;
                }
                if (a.normal.data) qnTransformNormalVector(&r, &Nm, &nrm), qnScaleAddVector(&sn, &sn, &r, w[j]);
                if (a.tangent.data) qnTransformNormalVector(&r, &Nm, &tan), qnScaleAddVector(&st, &st, &r, w[j]);
                if (a.binormal.data) qnTransformNormalVector(&r, &Nm, &bin), qnScaleAddVector(&sb, &sb, &r, w[j]);
            }
            // Negating the finished sum equals negating every term, and matches the -1 tangent
            // that BindVertexList sets for the same flag.
            if (frame && negT) st = {-st.x, -st.y, -st.z};
            // Sent before glVertex3fv, which closes the vertex. The sums are not brought to unit
            // length here, and a direction the list lacks leaves the current value alone.
            if (frame || a.normal.data) glNormal3fv(&sn.x);
            if (frame || a.tangent.data) glVertexAttrib3fv(6, &st.x);
            if (frame || a.binormal.data) glVertexAttrib3fv(7, &sb.x);
            glVertex3fv(&sp.x);
        }
        glEnd();
    }
}

// ---- [loops] -----------------------------------------------------------------
namespace {
// Palette and Multi take matrices from one palette or one per instance. InitialPose and Sorted
// draw everything under one base matrix, MultiBase under one per instance.
enum class Kind { Palette, InitialPose, Sorted, Multi, MultiBase };

// The inputs of one draw call and the lock on its arrays. The comments name the kinds that use a
// field; for the others it keeps its default.
struct Draw {
    Draw(const QNS_OBJECT* o, QNF_SUBOBJTYPE m, QNF_DRAWOBJ f, Kind k) : obj(o), mask(m), flag(f), kind(k) {}
    const QNS_OBJECT*      obj;
    QNF_SUBOBJTYPE         mask;
    QNF_DRAWOBJ            flag;
    Kind                   kind;
    const QNS_MATRIX*      pal = nullptr;       // Palette
    const QNF_NODESTATUS*  status = nullptr;    // Palette, InitialPose, Sorted
    const Float*           depth = nullptr;     // Sorted
    const QNS_MATRIX**     pals = nullptr;      // Multi
    const QNS_MATRIX*      bases = nullptr;     // MultiBase
    const QNF_NODESTATUS** statuses = nullptr;  // Multi, MultiBase
    Sint32                 num = 1;
    ArrayLock              lock;

    bool Std() const { return flag & kStdShader; }
    // Only the standard shader in debug mode 0 blends on the GPU. A blended meshset without it, or
    // with it in a debug mode, is blended on the CPU.
    bool CpuBlend(bool blended) const { return blended && (!Std() || DebugMode(flag) != 0); }
    bool InstanceHidden(Sint32 k, Sint32 node) const { return statuses && Hidden(statuses[k], node); }

    void BindLocked(Sint32 iVtxList, const QNS_VTXLISTPTR* vp, bool initialPose)
    {
        // Meshsets in a row with the same list bind it once: lists 5, 5, 7 cause two binds. The
        // index alone is enough as key because a Draw binds either always or never in initial
        // pose.
        if (lock.Holds(iVtxList)) return;
        // The arrays must be unlocked before their pointers change, since the lock promises GL
        // that they stay as they are.
        lock.Release();
        if (initialPose) qnDrawObjectVertexListInitialPose(vp, flag);
        else qnDrawObjectVertexList(vp, flag);
        lock.Take(iVtxList, GLList(vp)->nVertex);
    }

    void Common(const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp, const QNS_MATRIX* palette)
    {
        // The common draw switches the client arrays off behind the lock.
        lock.Release();
        // With normal display on, common vertices get lines for normals only; if just the tangent
        // flag is set, nothing is drawn.
        if (!(flag & QNF_DRAWOBJ_NORMAL_DISPLAY)) qnDrawObjectCommonVertex(vp, pp, palette, flag);
        else if (flag & 0x100) qnDrawObjectCommonVertexNormal(vp, pp, palette);
    }

    // One pass of a palette meshset.
    void PaletteMeshset(const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp, bool blended, Sint32 iVtxList)
    {
        if (vp->fType & QNF_VTXTYPE_GL) {
            if (flag & QNF_DRAWOBJ_NORMAL_DISPLAY) {
                lock.Release();
                qnDrawObjectNormal(vp, pp, pal, flag);
            } else if (CpuBlend(blended)) {
                // The CPU blend disables arrays and points others elsewhere, so the list held as
                // bound is given up first and the next GPU meshset binds afresh.
                lock.Release();
                qnDrawObjectVertexBlend(vp, pp, pal, flag);
            } else {
                const QNS_VTXLIST_GL_DESC* vl = GLList(vp);
                // Sent on every pass, even when the arrays stay bound: the material has just been
                // put, and each vertex list has its own choice of palette matrices.
                if (Std() && vl->nMatrix > 0) qnPutShaderUniformMatrices(pal, vl->pMatrixIndices, vl->nMatrix);
                BindLocked(iVtxList, vp, false);
                qnDrawObjectPrimitiveList(pp, flag);
            }
        } else if (vp->fType & QNF_VTXTYPE_COMMON_MASK) {
            Common(vp, pp, pal);
        }
    }

    // One pass of an initial-pose meshset (model-view already loaded).
    void InitialMeshset(const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp, Sint32 iVtxList)
    {
        if (vp->fType & QNF_VTXTYPE_GL) {
            if (!(pp->fType & QNF_PRIMTYPE_GL)) {
                std::printf("Assertion failed.\n");
                return;
            }
            if (flag & QNF_DRAWOBJ_NORMAL_DISPLAY) {
                lock.Release();
                // The null palette makes the lines use the model-view matrix already loaded.
                qnDrawObjectNormal(vp, pp, nullptr, flag);
                return;
            }
            BindLocked(iVtxList, vp, true);
            qnDrawObjectPrimitiveList(pp, flag);
        } else if (vp->fType & QNF_VTXTYPE_COMMON_MASK) {
            Common(vp, pp, nullptr);
        }
    }

    void MultiMeshset(const QNS_MESHSET& ms, const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp, bool rigid,
                      bool blended)
    {
        const bool gl = vp->fType & QNF_VTXTYPE_GL;
        const bool normals = flag & QNF_DRAWOBJ_NORMAL_DISPLAY;
        // The instances differ only in their matrices, so the arrays are bound once ahead of the
        // loop. The CPU blend sets its own and needs the lock gone.
        if (gl && !normals) {
            if (CpuBlend(blended)) lock.Release();
            else BindLocked(ms.iVtxList, vp, false);
        }
        for (Sint32 k = 0; k < num; ++k) {
            const QNS_MATRIX* p = pals[k];
            // An instance with no palette, or with this node hidden, is passed over; the others
            // are still drawn.
            if (!p || InstanceHidden(k, ms.iNode)) continue;
            if (rigid && ms.iMatrix >= 0) LoadModelView(&p[ms.iMatrix]);
            if (gl) {
                if (normals) {
                    qnDrawObjectNormal(vp, pp, p, flag);
                } else if (CpuBlend(blended)) {
                    qnDrawObjectVertexBlend(vp, pp, p, flag);
                } else {
                    const QNS_VTXLIST_GL_DESC* vl = GLList(vp);
                    if (Std() && vl->nMatrix > 0) qnPutShaderUniformMatrices(p, vl->pMatrixIndices, vl->nMatrix);
                    qnDrawObjectPrimitiveList(pp, flag);
                }
            } else if (vp->fType & QNF_VTXTYPE_COMMON_MASK) {
                Common(vp, pp, p);
            }
        }
    }

    void MultiBaseMeshset(const QNS_MESHSET& ms, const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp)
    {
        const bool gl = vp->fType & QNF_VTXTYPE_GL;
        const bool normals = flag & QNF_DRAWOBJ_NORMAL_DISPLAY;
        if (gl && !(pp->fType & QNF_PRIMTYPE_GL)) {
            std::printf("Assertion failed.\n");
            return;
        }
        // Bound once for all instances; only the model-view matrix changes between them.
        if (gl && !normals) BindLocked(ms.iVtxList, vp, true);
        for (Sint32 k = 0; k < num; ++k) {
            if (InstanceHidden(k, ms.iNode)) continue;
            LoadModelView(&bases[k]);
            if (gl) {
                if (normals) qnDrawObjectNormal(vp, pp, nullptr, flag);
                else qnDrawObjectPrimitiveList(pp, flag);
            } else if (vp->fType & QNF_VTXTYPE_COMMON_MASK) {
                Common(vp, pp, nullptr);
            }
        }
    }

    void Meshset(const QNS_SUBOBJ& so, Sint32 m)
    {
        const QNS_MESHSET& ms = so.pMeshsetList[m];
        const bool multi = kind == Kind::Multi || kind == Kind::MultiBase;
        // With several instances a node may be hidden in one and visible in another, so those
        // kinds test it per instance later.
        if (!multi && Hidden(status, ms.iNode)) return;
        QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
        val.iMeshset = m;
        val.iNode = ms.iNode;
        val.iMaterial = ms.iMaterial;
        // The record must be complete before qnPutMaterial, which receives it as its only
        // argument.
        val.pMaterial = &obj->pMatPtrList[ms.iMaterial];
        val.iVtxList = ms.iVtxList;
        val.pVtxListPtr = &obj->pVtxListPtrList[ms.iVtxList];
        val.bModified = QNE_FALSE;
        // Cleared only here, ahead of the loop: the pass repeats for as long as bReDraw is found
        // set, so whoever sets it to ask for another pass must also clear it.
        val.bReDraw = QNE_FALSE;
        const QNS_VTXLISTPTR* vp = val.pVtxListPtr;
        const QNS_PRIMLISTPTR* pp = &obj->pPrimListPtrList[ms.iPrimList];
        const bool rigid = so.fType & QNF_SUBOBJTYPE_RIGID;
        const bool blended = so.fType & QNF_SUBOBJTYPE_BLEND;
        if (kind == Kind::Palette && rigid && ms.iMatrix >= 0) LoadModelView(&pal[ms.iMatrix]);
        do {
            const QNE_BOOL ok = qnPutMaterial(&val);
            if (ok) {
                // Updated only when the material was accepted, so the previous indices name the
                // last meshset whose material was really put.
                val.iPrevMaterial = ms.iMaterial;
                val.iPrevVtxList = ms.iVtxList;
                // A meshset with an empty list still puts its material but draws nothing.
                if (vp->pVtxList && pp->pPrimList) {
                    switch (kind) {
                    case Kind::Palette: PaletteMeshset(vp, pp, blended, ms.iVtxList); break;
                    case Kind::InitialPose:
                    case Kind::Sorted: InitialMeshset(vp, pp, ms.iVtxList); break;
                    case Kind::Multi: MultiMeshset(ms, vp, pp, rigid, blended); break;
                    case Kind::MultiBase: MultiBaseMeshset(ms, vp, pp); break;
                    }
                }
            } else if (kind == Kind::Palette) {
                break;  // a refused material ends the meshset here
            }
        } while (val.bReDraw);
    }

    void Run()
    {
        for (Sint32 s = 0; s < obj->nSubobj; ++s) {
            const QNS_SUBOBJ& so = obj->pSubobjList[s];
            if (!Selected(so.fType, mask)) continue;
            qngDrawCallBackVal.iSubobject = s;
            // The palette matrices of a blended subobject are applied to each vertex, so the
            // model-view matrix must be identity or it would transform them a second time. Rigid
            // meshsets load their own matrix later.
            if ((kind == Kind::Palette || kind == Kind::Multi) && (so.fType & QNF_SUBOBJTYPE_BLEND))
                LoadModelView(nullptr);
            if (kind == Kind::Sorted) Sorted(so);
            else
                for (Sint32 m = 0; m < so.nMeshset; ++m) Meshset(so, m);
        }
        lock.Release();
    }

    void Sorted(const QNS_SUBOBJ& so);
};

Sint32                s_sortOrder[qnsSortMeshsetMax];
// qsort passes no context to its comparison, so the meshset list and depths reach CompareMeshsets
// through these statics. Together with the shared order table this allows one sort at a time.
const QNS_MESHSET*    s_sortMeshsets = nullptr;
const Float*          s_sortDepth = nullptr;
constexpr bool        kSortOn = true;  // nothing in this system turns the sort off

int CompareMeshsets(const void* a, const void* b)
{
    const QNS_MESHSET& x = s_sortMeshsets[*static_cast<const Sint32*>(a)];
    const QNS_MESHSET& y = s_sortMeshsets[*static_cast<const Sint32*>(b)];
    // Higher material index first, which keeps equal materials together, then larger node depth
    // first. Meshsets with (material, depth) of (2, 9), (5, 1), (5, 4) are drawn as (5, 4), (5,
    // 1), (2, 9).
    if (x.iMaterial != y.iMaterial) return x.iMaterial > y.iMaterial ? -1 : 1;
    if (!s_sortDepth) return 0;
    const Float dx = s_sortDepth[x.iNode], dy = s_sortDepth[y.iNode];
    return dx > dy ? -1 : dx < dy ? 1 : 0;
}

void Draw::Sorted(const QNS_SUBOBJ& so)
{
    // The order table has a fixed size. A larger subobject is still drawn in full, in list order.
    if (so.nMeshset > qnsSortMeshsetMax) {
        std::printf("qn: subobject of %d meshsets (sort holds %d): drawn unsorted\n", int(so.nMeshset),
                    int(qnsSortMeshsetMax));
        for (Sint32 m = 0; m < so.nMeshset; ++m) Meshset(so, m);
        return;
    }
    for (Sint32 m = 0; m < so.nMeshset; ++m) s_sortOrder[m] = m;
    if (kSortOn && so.nMeshset > 1) {
        // Set again for each subobject, because the numbers being sorted are positions in that
        // subobject's own meshset list.
        s_sortMeshsets = so.pMeshsetList;
        s_sortDepth = depth;
        std::qsort(s_sortOrder, size_t(so.nMeshset), sizeof(Sint32), CompareMeshsets);
    }
    for (Sint32 i = 0; i < so.nMeshset; ++i) Meshset(so, s_sortOrder[i]);
}

// The common start; false when there is nothing to draw.
bool Start(const QNS_OBJECT* obj, QNF_SUBOBJTYPE* mask, QNF_DRAWOBJ flag, const QNS_MATRIX* pal,
           const QNF_NODESTATUS* status)
{
    // Returns before touching the record or GL state, so a refused draw leaves both as they were.
    if ((flag & QNF_DRAWOBJ_NODRAW) || !obj || obj->nSubobj <= 0 || !obj->pSubobjList) return false;
    QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    val.pObject = const_cast<QNS_OBJECT*>(obj);
    val.pMatrixPalette = const_cast<QNS_MATRIX*>(pal);
    val.pNodeStatusList = const_cast<QNF_NODESTATUS*>(status);
    // Keeps the mask as the caller gave it; the expansion of ALL below changes only the caller's
    // variable, which then goes to the Draw.
    val.DrawSubobjType = *mask;
    val.DrawFlag = flag;
    // No real index is -1, so the first meshset never looks like a repeat of the previous material
    // or vertex list.
    val.iPrevMaterial = -1;
    val.iPrevVtxList = -1;
    // Selected tests individual bits in two groups, so ALL is replaced by an explicit set: bits 0
    // to 2, 8 and 9.
    if (*mask == QNF_SUBOBJTYPE_ALL) *mask = 0x307;
    glShadeModel(GL_SMOOTH);
    // Set on every draw, so lines from a mode 1 draw do not carry over into the next one.
    glPolygonMode(GL_FRONT_AND_BACK, DebugMode(flag) == 1 ? GL_LINE : GL_FILL);
    return true;
}
}  // namespace

// ---- [entry points] ----------------------------------------------------------
void qnDrawObject(const QNS_OBJECT* obj, const QNS_MATRIX* mtxpal, const QNF_NODESTATUS* nodestatlist,
                  QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    if (!Start(obj, &subobjtype, flag, mtxpal, nodestatlist)) return;
    Draw d{obj, subobjtype, flag, Kind::Palette};
    // Not checked for null here; rigid meshsets with a matrix index read straight from it.
    d.pal = mtxpal;
    d.status = nodestatlist;
    d.Run();
}

void qnDrawObjectInitialPose(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx, const QNF_NODESTATUS* nodestatlist,
                             QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    if (!Start(obj, &subobjtype, flag, nullptr, nodestatlist)) return;
    // Loaded once for the whole object, since Run and Meshset load no matrix for this kind. A null
    // base means identity.
    LoadModelView(basemtx);
    Draw d{obj, subobjtype, flag, Kind::InitialPose};
    d.status = nodestatlist;
    d.Run();
}

void qnDrawObjectInitialPoseSort(const QNS_OBJECT* obj, const QNS_MATRIX* basemtx,
                                 const QNF_NODESTATUS* nodestatlist, const Float* nodedepth,
                                 QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag)
{
    if (!Start(obj, &subobjtype, flag, nullptr, nodestatlist)) return;
    LoadModelView(basemtx);
    Draw d{obj, subobjtype, flag, Kind::Sorted};
    d.status = nodestatlist;
    // Indexed by node number. Without depths the sort goes by material alone, and the order within
    // one material is left to qsort.
    d.depth = nodedepth;
    d.Run();
}

void qnDrawMultiObject(const QNS_OBJECT* obj, const QNS_MATRIX** mtxpalptrlist,
                       const QNF_NODESTATUS** nodestatlistptrlist, QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag,
                       Sint32 num)
{
    // Checked first because the call to Start reads element 0. The shared record keeps the palette
    // and status list of that first instance throughout, while drawing uses each instance's own.
    if (num < 1 || !mtxpalptrlist) return;
    if (!Start(obj, &subobjtype, flag, mtxpalptrlist[0], nodestatlistptrlist ? nodestatlistptrlist[0] : nullptr))
        return;
    Draw d{obj, subobjtype, flag, Kind::Multi};
    d.pals = mtxpalptrlist;
    d.statuses = nodestatlistptrlist;
    d.num = num;
    d.Run();
}

void qnDrawMultiObjectInitialPoseBaseMatrixList(const QNS_OBJECT* obj, const QNS_MATRIX* basemtxlist,
                                                const QNF_NODESTATUS** nodestatlistptrlist,
                                                QNF_SUBOBJTYPE subobjtype, QNF_DRAWOBJ flag, Sint32 num)
{
    if (num < 1 || !basemtxlist) return;
    // The record gets a null palette, as the instances are placed by their base matrices alone.
    if (!Start(obj, &subobjtype, flag, nullptr, nodestatlistptrlist ? nodestatlistptrlist[0] : nullptr)) return;
    Draw d{obj, subobjtype, flag, Kind::MultiBase};
    d.bases = basemtxlist;
    d.statuses = nodestatlistptrlist;
    d.num = num;
    d.Run();
}
