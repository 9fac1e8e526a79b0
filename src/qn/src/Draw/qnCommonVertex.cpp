// Common-format vertex lists in immediate mode: up to four element lists
// addressed by one 16-bit index each per vertex, weighted positions and
// normals blended from the palette as they are sent.
#include "Draw/qnDebugDraw.h"
#include "Draw/qnDrawObject.h"
#include "Draw/qnMaterial.h"
#include "Draw/qnVertexData.h"

#include <cstdio>

namespace {
// Palette entries the drawn object holds; weights naming others are refused.
Sint32 PaletteSize()
{
    // The limit comes from the object installed in the draw callback state, not from the palette
    // argument. With no object it is 0, so Blend refuses whatever weighted element it is given.
    const QNS_OBJECT* obj = qngDrawCallBackVal.pObject;
    return obj ? obj->nMtxPal : 0;
}

// Blended position and normal of a weighted element; false when a weight
// names no palette entry.
template <int N>
bool Blend(const QNS_MATRIX* pal, const Sint32 (&idx)[N], const Float (&ratio)[N], const QNS_VECTOR& pos,
           const QNS_VECTOR* nrm, QNS_VECTOR* p, QNS_VECTOR* n)
{
    // The indices are checked before the outputs are touched, so a refused vertex leaves p and n
    // as they were. An index is checked even when its ratio is 0.
    const Sint32 size = PaletteSize();
    for (int k = 0; k < N; ++k)
        if (idx[k] < 0 || idx[k] >= size) return false;
    *p = {0, 0, 0};
    if (n) *n = {0, 0, 0};
    for (int k = 0; k < N; ++k) {
        QNS_VECTOR r;
        qnTransformVector(&r, &pal[idx[k]], &pos);
        // p is both the running sum and the destination, which is why it is cleared first. The
        // ratios are used as given and not normalised: 0.25 and 0.75 give a true average, while
        // ratios summing to 0.5 would pull the point halfway to the origin.
        qnScaleAddVector(p, p, &r, ratio[k]);
        if (n && nrm) {
            qnTransformNormalVector(&r, &pal[idx[k]], nrm);
            qnScaleAddVector(n, n, &r, ratio[k]);
        }
    }
    return true;
}

// Position (and normal) of a position kind element, blended when weighted
// and a palette is given. False when nothing can be sent.
bool PositionOf(Uint32 kind, const Uint8* e, const QNS_MATRIX* pal, QNS_VECTOR* p, QNS_VECTOR* n, bool* hasN)
{
    *hasN = false;
    switch (kind) {
    case QNF_VTXARRAYTYPE_P: *p = *reinterpret_cast<const QNS_VECTOR*>(e); return true;
    case QNF_VTXARRAYTYPE_PN: {
        const auto& r = *reinterpret_cast<const QNS_COMMON_PN*>(e);
        *p = r.Pos, *n = r.Nrm, *hasN = true;
        return true;
    }
    case QNF_VTXARRAYTYPE_PW2:
    case QNF_VTXARRAYTYPE_PNW2: {
        const bool withN = kind == QNF_VTXARRAYTYPE_PNW2;
        // The fields are packed: position at byte 0, the normal, if the kind has one, at 12, and
        // the weights right after, at 24 with a normal or 12 without.
        const QNS_VECTOR pos = *reinterpret_cast<const QNS_VECTOR*>(e);
        const QNS_VECTOR* nrm = withN ? reinterpret_cast<const QNS_VECTOR*>(e + 12) : nullptr;
        const auto& w = *reinterpret_cast<const QNS_COMMON_WEIGHT2*>(e + (withN ? 24 : 12));
        *hasN = withN;
        // Without a palette the stored position and normal go out unblended, and the current
        // modelview matrix alone places them.
        if (!pal) {
            *p = pos;
            if (nrm) *n = *nrm;
            return true;
        }
        const Sint32 idx[2] = {w.Index0, w.Index1};
        // Only the first ratio is stored and the second is the remainder, so the pair sums to 1: a
        // Ratio of 0.3 gives 0.3 and 0.7.
        const Float ratio[2] = {w.Ratio, 1.0f - w.Ratio};
        return Blend<2>(pal, idx, ratio, pos, nrm, p, withN ? n : nullptr);
    }
    case QNF_VTXARRAYTYPE_PW4:
    case QNF_VTXARRAYTYPE_PNW4: {
        const bool withN = kind == QNF_VTXARRAYTYPE_PNW4;
        const QNS_VECTOR pos = *reinterpret_cast<const QNS_VECTOR*>(e);
        const QNS_VECTOR* nrm = withN ? reinterpret_cast<const QNS_VECTOR*>(e + 12) : nullptr;
        const auto* w = reinterpret_cast<const QNS_COMMON_WEIGHT*>(e + (withN ? 24 : 12));
        *hasN = withN;
        if (!pal) {
            *p = pos;
            if (nrm) *n = *nrm;
            return true;
        }
        const Sint32 idx[4] = {w[0].Index, w[1].Index, w[2].Index, w[3].Index};
        // Here the four ratios are all stored, so their sum depends on the data; nothing is
        // derived as in the two-weight case.
        const Float ratio[4] = {w[0].Ratio, w[1].Ratio, w[2].Ratio, w[3].Ratio};
        return Blend<4>(pal, idx, ratio, pos, nrm, p, withN ? n : nullptr);
    }
    // Colours, texture coordinates and lone normals end up here, which lets NormalLinesOfSet pass
    // a kind it does not handle and simply skip it.
    default: return false;
    }
}

Uint32 ElementSize(Uint32 kind)
{
    // Sizes are in bytes and match the offsets PositionOf reads. A PNW2 element is 12 + 12 + 12 =
    // 36, and a PNW4 element is 12 + 12 + 4 * 8 = 56. The whole value is compared, so a kind with
    // extra bits gets 0 and Element refuses it.
    switch (kind) {
    case QNF_VTXARRAYTYPE_P: case QNF_VTXARRAYTYPE_N: return 12;
    case QNF_VTXARRAYTYPE_PN: return 24;
    case QNF_VTXARRAYTYPE_COLOR: case QNF_VTXARRAYTYPE_COLOR2: return 16;
    case QNF_VTXARRAYTYPE_TEXCOORD0: case QNF_VTXARRAYTYPE_TEXCOORD1: return 8;
    case QNF_VTXARRAYTYPE_TEXCOORD2: return 16;
    case QNF_VTXARRAYTYPE_PW2: return 24;
    case QNF_VTXARRAYTYPE_PNW2: return 36;
    case QNF_VTXARRAYTYPE_PW4: return 44;
    case QNF_VTXARRAYTYPE_PNW4: return 56;
    default: return 0;
    }
}

// Element i of a slot, or null (with the data message) when out of range.
// Elements are read at the size their kind fixes; a slot whose stored
// element is smaller than that is refused as well.
const Uint8* Element(const QNS_VTXLIST_COMMON_ARRAY& s, Uint32 i)
{
    const Uint32 size = ElementSize(s.fType);
    // An empty slot or unknown kind is skipped without a message; only a bad index or a too small
    // stored element is reported.
    if (!s.pList || size == 0) return nullptr;
    if (Sint64(i) >= Sint64(s.Number) || s.Size < size) {
        std::printf("Data Error.\n");
        return nullptr;
    }
    return static_cast<const Uint8*>(s.pList) + size_t(i) * size;
}

void SendSet(const QNS_VTXLIST_COMMON_ARRAY* const slots[4], const Uint16* set, Sint32 setSize,
             const QNS_MATRIX* pal, bool colours)
{
    // Slots are sent from the last to the first because glVertex emits the vertex with the
    // attributes current at that moment, so a position in List0 must follow the normals, colours
    // and texture coordinates in later slots. A set size of 3 visits slots 2, 1, 0; indices past
    // the fourth are ignored.
    for (Sint32 j = (setSize < 4 ? setSize : 4) - 1; j >= 0; --j) {
        const QNS_VTXLIST_COMMON_ARRAY& s = *slots[j];
        const Uint8* e = Element(s, set[j]);
        if (!e) continue;
        switch (s.fType) {
        case QNF_VTXARRAYTYPE_N: glNormal3fv(reinterpret_cast<const GLfloat*>(e)); break;
        case QNF_VTXARRAYTYPE_COLOR:
            // When colours are off, the colour already current in GL stays in force, such as one
            // chosen per primitive before the vertices.
            if (colours) glColor4fv(reinterpret_cast<const GLfloat*>(e));
            break;
        case QNF_VTXARRAYTYPE_COLOR2:
            if (colours) glSecondaryColor3fv(reinterpret_cast<const GLfloat*>(e));
            break;
        case QNF_VTXARRAYTYPE_TEXCOORD0: glMultiTexCoord2fv(GL_TEXTURE0, reinterpret_cast<const GLfloat*>(e)); break;
        case QNF_VTXARRAYTYPE_TEXCOORD1: glMultiTexCoord2fv(GL_TEXTURE1, reinterpret_cast<const GLfloat*>(e)); break;
        // One element holds two coordinate pairs: the first 8 bytes go to texture unit 0, the next
        // 8 to unit 1.
        case QNF_VTXARRAYTYPE_TEXCOORD2:
            glMultiTexCoord2fv(GL_TEXTURE0, reinterpret_cast<const GLfloat*>(e));
            glMultiTexCoord2fv(GL_TEXTURE1, reinterpret_cast<const GLfloat*>(e + 8));
            break;
        default: {
            QNS_VECTOR p, n;
            bool hasN;
            if (!PositionOf(s.fType, e, pal, &p, &n, &hasN)) break;
            // The normal has to precede glVertex3fv, or it would apply to the following vertex
            // instead.
            if (hasN) glNormal3fv(&n.x);
            glVertex3fv(&p.x);
            break;
        }
        }
    }
}

void NormalLinesOfSet(const QNS_VTXLIST_COMMON_ARRAY* const slots[4], const Uint16* set, Sint32 setSize,
                      const QNS_MATRIX* pal)
{
    // Both are local to one index set, so a normal found for one vertex is not carried over to the
    // next.
    bool haveN = false;
    QNS_VECTOR cur{};
    // The order is the same as in SendSet, so a normal list in a later slot is remembered before
    // the position in an earlier slot needs it.
    for (Sint32 j = (setSize < 4 ? setSize : 4) - 1; j >= 0; --j) {
        const QNS_VTXLIST_COMMON_ARRAY& s = *slots[j];
        const Uint8* e = Element(s, set[j]);
        if (!e) continue;
        if (s.fType == QNF_VTXARRAYTYPE_N) {
            cur = *reinterpret_cast<const QNS_VECTOR*>(e);
            haveN = true;
            continue;
        }
        QNS_VECTOR p, n;
        bool ownN;
        if (!PositionOf(s.fType, e, pal, &p, &n, &ownN)) continue;
        // A normal stored with the position wins over one from a separate list. With neither, no
        // line is drawn for this vertex.
        if (!ownN) {
            if (!haveN) continue;
            n = cur;
        }
        QNS_VECTOR d, tip;
        // Normalising first gives each line the length qngNormalLength, even where blending has
        // shortened or stretched the normal.
        qnNormalizeVector(&d, &n);
        qnScaleAddVector(&tip, &p, &d, qngNormalLength);
        // Both ends are sent together, so skipped vertices cannot break the pairing that GL_LINES
        // relies on.
        glVertex3fv(&tip.x);
        glVertex3fv(&p.x);
    }
}

// Traversal of one primitive list, separated from what is done with it, so the surface and the
// normal lines visit the same index sets. It only borrows the list pointer.
struct Walk {
    const QNS_PRIMLISTPTR* pp;
    // Calls group(mode, count) once per glBegin group and vertex(set) per
    // vertex, with item(prim) before each strip, triangle or quad.
    template <class Group, class Item, class Vertex> bool Run(Group group, Item item, Vertex vertex) const
    {
        const Uint32 t = pp->fType;
        if (t == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R || t == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2) {
            const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(pp->pPrimList);
            // The strips lie end to end, so this pointer is not reset between them. With lengths 4
            // and 3 and a set size of 2, the second strip starts at entry 8.
            const Uint16* set = l->pStripList;
            for (Sint32 s = 0; s < l->nStrip; ++s) {
                group(GL_TRIANGLE_STRIP, true);
                // The item callback runs after the group has been opened, so with glBegin active
                // it may only make GL calls that are allowed between glBegin and glEnd.
                item(s);
                for (Sint32 v = 0; v < l->pLengthList[s]; ++v, set += l->nIndexSetSize) vertex(set, l->nIndexSetSize);
                group(GL_TRIANGLE_STRIP, false);
            }
            return true;
        }
        auto list = [&](GLenum mode, Sint32 per, Sint32 n, const Uint16* set, Sint32 setSize) {
            // An empty list opens no group at all; otherwise all its primitives share a single
            // one.
            if (n <= 0) return;
            group(mode, true);
            for (Sint32 p = 0; p < n; ++p) {
                item(p);
                for (Sint32 v = 0; v < per; ++v, set += setSize) vertex(set, setSize);
            }
            group(mode, false);
        };
        if (t == QNF_PRIMTYPE_COMMON_TRIANGLE_LIST) {
            const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(pp->pPrimList);
            list(GL_TRIANGLES, 3, l->nTriangle, l->pTriangleList, l->nIndexSetSize);
            return true;
        }
        if (t == QNF_PRIMTYPE_COMMON_QUAD_LIST) {
            const auto* l = static_cast<const QNS_PRIMLIST_COMMON_QUAD_LIST*>(pp->pPrimList);
            list(GL_QUADS, 4, l->nQuad, l->pQuadList, l->nIndexSetSize);
            return true;
        }
        if (t == QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST) {
            const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(pp->pPrimList);
            list(GL_TRIANGLES, 3, l->nTriangle, l->pTriangleList, l->nIndexSetSize);
            // The quads form a second group, and their item numbers start again from 0.
            list(GL_QUADS, 4, l->nQuad, l->pQuadList, l->nIndexSetSize);
            return true;
        }
        return false;
    }
};

// One of the five primitive-list types, as a whole value: a type with the
// bits of two of them, or any other bit, draws nothing.
bool KnownPrimType(Uint32 t)
{
    return t == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R || t == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2 ||
           t == QNF_PRIMTYPE_COMMON_TRIANGLE_LIST || t == QNF_PRIMTYPE_COMMON_QUAD_LIST ||
           t == QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST;
}

bool Usable(const QNS_VTXLISTPTR* vp, const QNS_PRIMLISTPTR* pp)
{
    // The vertex type needs just one of the common-format bits, whereas the primitive type has to
    // match a known value exactly, since Walk picks the record to cast to by that value.
    return vp && (vp->fType & QNF_VTXTYPE_COMMON_MASK) && vp->pVtxList && pp && pp->pPrimList &&
           KnownPrimType(pp->fType);
}
}  // namespace

void qnDrawObjectCommonVertex(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                              const QNS_MATRIX* mtxpal, QNF_DRAWOBJ flag)
{
    qnDisableClientArraysGL();
    if (!Usable(vlistptr, plistptr)) return;
    const auto* vl = static_cast<const QNS_VTXLIST_COMMON_DESC*>(vlistptr->pVtxList);
    const QNS_VTXLIST_COMMON_ARRAY* slots[4] = {&vl->List0, &vl->List1, &vl->List2, &vl->List3};
    // Both strip types use the same record and traversal; only this one is wound clockwise.
    const bool clockwise = plistptr->fType == QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R;
    if (clockwise) glFrontFace(GL_CW);
    // The palette matrices have already transformed the blended vertices, so the modelview matrix
    // is set to identity to keep it from being applied a second time. It stays identity on return.
    if ((vl->List0.fType & QNF_VTXARRAYTYPE_WEIGHT_MASK) && mtxpal) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Bits 12 to 14 of the flag choose the colouring: 0x3000 gives 3, where qnPutColorStrip is
    // called for each primitive. Mode 0 sends the stored colours; other values do neither.
    const Sint32 mode = Sint32((flag >> 12) & 7);
    const QNS_DRAWCALLBACK_VAL& val = qngDrawCallBackVal;
    Walk{plistptr}.Run(
        [](GLenum m, bool begin) { begin ? glBegin(m) : glEnd(); },
        [&](Sint32 p) {
            if (mode == 3) qnPutColorStrip(p, val.iMeshset, val.iSubobject);
        },
        [&](const Uint16* set, Sint32 n) { SendSet(slots, set, n, mtxpal, mode == 0); });
    // This sets counter-clockwise outright rather than the earlier value, so the caller is
    // expected to work with that winding.
    if (clockwise) glFrontFace(GL_CCW);
}

void qnDrawObjectCommonVertexNormal(const QNS_VTXLISTPTR* vlistptr, const QNS_PRIMLISTPTR* plistptr,
                                    const QNS_MATRIX* mtxpal)
{
    if (!Usable(vlistptr, plistptr)) return;
    const auto* vl = static_cast<const QNS_VTXLIST_COMMON_DESC*>(vlistptr->pVtxList);
    const QNS_VTXLIST_COMMON_ARRAY* slots[4] = {&vl->List0, &vl->List1, &vl->List2, &vl->List3};
    if ((vl->List0.fType & QNF_VTXARRAYTYPE_WEIGHT_MASK) && mtxpal) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    glColor4fv(&qngNormalColor.r);
    // One line group spans the whole list, which is why the group callback below is empty: glBegin
    // may not be nested.
    glBegin(GL_LINES);
    Walk{plistptr}.Run([](GLenum, bool) {}, [](Sint32) {},
                       [&](const Uint16* set, Sint32 n) { NormalLinesOfSet(slots, set, n, mtxpal); });
    glEnd();
}
