// Texture lists, binding on texture units, and object statistics.
#include "Draw/qnTexture.h"
#include "GL/qnGL.h"
#include "System/qnSystemGL.h"

#include <cstdio>
#include <cstring>

// Keeps one current texture list, binds its entries on texture units, and counts what an object
// holds and what a draw of it would send. A binding by list number runs from qnSetTexture through
// qnSetTextureNum, which looks the entry up in the shared current list, to qnSetTexInfo, where the
// GL calls are made. The list is held by pointer and not copied, so it must outlive its use here.
// The statistics make no GL calls and only add to the records given, so a record is cleared with
// qnSetUpObjectMeasure before the first count.
const QNS_TEXLIST* qngCurrentTextureList = nullptr;

// The list header holds a pointer, so its size is this build's, not the
// 8 bytes of a 32-bit image; entries follow it at once.
static_assert(sizeof(QNS_TEXINFO) == 16);
// qnSetUpTexlist places the entries at exactly this offset, so a header size that broke their
// alignment would give misaligned entry pointers.
static_assert(sizeof(QNS_TEXLIST) % alignof(QNS_TEXINFO) == 0);

Uint32 qnEstimateTexlistSize(Sint32 num)
{
    // A negative count is taken as 0, as in qnSetUpTexlist, so the size and the layout agree.
    // Three entries need the header plus 48 bytes.
    if (num < 0) num = 0;
    return Uint32(sizeof(QNS_TEXLIST) + size_t(num) * sizeof(QNS_TEXINFO));
}

void qnSetUpTexlist(QNS_TEXLIST** texlist, Sint32 num, void* buf)
{
    if (num < 0) num = 0;
    auto* list = static_cast<QNS_TEXLIST*>(buf);
    auto* entries = reinterpret_cast<QNS_TEXINFO*>(static_cast<char*>(buf) + sizeof(QNS_TEXLIST));
    // Zeroed entries have texture name 0, which qnSetTexInfo refuses to bind until a real name is
    // filled in.
    std::memset(entries, 0, size_t(num) * sizeof(QNS_TEXINFO));
    list->nTex = num;
    list->pTexInfoList = entries;
    *texlist = list;
}

Sint32 qnSetTextureList(const QNS_TEXLIST* pTexList)
{
    // Null is accepted and leaves no current list: lookups by number then only activate the unit.
    qngCurrentTextureList = pTexList;
    return 1;
}

Sint32 qnGetTextureList(const QNS_TEXLIST** pTexList)
{
    if (!pTexList || !qngCurrentTextureList) return -1;
    *pTexList = qngCurrentTextureList;
    return 1;
}

Sint32 qnSetTexInfo(QNE_TEXSLOT slot, const QNS_TEXINFO* pTexInfo)
{
    // Tested before glActiveTexture, which raises a GL error for a unit the driver lacks.
    if (slot < 0 || slot >= qngGLExtensions.max_texture_units) return 1;
    // The unit becomes active before the record is looked at, so a null record still selects it
    // and leaves its present texture bound.
    glActiveTexture(GL_TEXTURE0 + GLenum(slot));
    if (!pTexInfo) return 1;
    // False for name 0 and also for a name that was generated but never yet bound, so a texture
    // must have been bound once elsewhere before it can be used here.
    if (!glIsTexture(pTexInfo->TexName)) {
        std::printf("Texture is not bound.\n");
        return 1;
    }
    glBindTexture(GL_TEXTURE_2D, pTexInfo->TexName);
    return 1;
}

Sint32 qnSetTexture(QNE_TEXSLOT slot, const QNS_TEXLIST* pTexList, Sint32 num)
{
    // A negative number leaves the current list as it was; pTexList is then ignored.
    if (num < 0) return qnSetTexInfo(slot, nullptr);
    qngCurrentTextureList = pTexList;
    return qnSetTextureNum(slot, num);
}

Sint32 qnSetTextureNum(QNE_TEXSLOT slot, Sint32 num)
{
    const QNS_TEXLIST* l = qngCurrentTextureList;
    // Each failed lookup goes through the null record, so the unit is activated even when nothing
    // can be bound.
    if (num < 0 || !l || num >= l->nTex || !l->pTexInfoList) return qnSetTexInfo(slot, nullptr);
    return qnSetTexInfo(slot, &l->pTexInfoList[num]);
}

// ---- statistics ---------------------------------------------------------------

void qnSetUpObjectMeasure(QNS_OBJECT_MEASURE* measure)
{
    *measure = QNS_OBJECT_MEASURE{};
}

namespace {
Uint32 SelectionMask(QNF_SUBOBJTYPE subobjtype)
{
    // ALL is swapped for a fixed set of bits. Another choice is used as the mask unchanged, so it
    // must carry bits from both groups that Selected tests.
    return subobjtype == QNF_SUBOBJTYPE_ALL ? 0x307u : subobjtype;
}

bool Selected(const QNS_SUBOBJ& s, Uint32 mask)
{
    // One shared bit is needed in each group: a mask with draw-type bits alone selects nothing.
    return (s.fType & mask & QNF_SUBOBJTYPE_DRAWTYPE_MASK) && (s.fType & mask & QNF_SUBOBJTYPE_MATRIX_MASK);
}

Sint32 Sum16(const Uint16* p, Sint32 n)
{
    Sint32 s = 0;
    for (Sint32 i = 0; p && i < n; ++i) s += p[i];
    return s;
}

Sint32 MaterialTexCount(const QNS_MATERIALPTR& m)
{
    if (!m.pMaterial) return 0;
    // The record is untyped, so fType decides the cast; the standard-shader bit is tested first
    // and wins if both are set.
    if (m.fType & QNF_MATTYPE_STDSHADER) return static_cast<const QNS_MATERIAL_STDSHADER_DESC*>(m.pMaterial)->nTex;
    if (m.fType & QNF_MATTYPE_MATERIAL) return static_cast<const QNS_MATERIAL_DESC*>(m.pMaterial)->nTex;
    return 0;
}
}  // namespace

Sint32 qnCountSubObject(const QNS_OBJECT* obj, QNF_SUBOBJTYPE subobjtype)
{
    const Uint32 mask = SelectionMask(subobjtype);
    Sint32 n = 0;
    for (Sint32 i = 0; i < obj->nSubobj; ++i) n += Selected(obj->pSubobjList[i], mask) ? 1 : 0;
    return n;
}

void qnCalcMeasurePrimitiveList(const QNS_PRIMLISTPTR* plistptr, Sint32* pnPrim, Sint32* pnVtx)
{
    if (!plistptr || !plistptr->pPrimList) return;
    const void* p = plistptr->pPrimList;
    switch (plistptr->fType) {
    case QNF_PRIMTYPE_GL:
    // Only pCounts is read, straight from memory, so a list kept in buffer objects needs no
    // mapping here.
    case QNF_PRIMTYPE_GL | QNF_PRIMTYPE_BUFFER_OBJECT: {
        const auto* l = static_cast<const QNS_PRIMLIST_GL_DESC*>(p);
        *pnPrim += l->nPrim;
        // Without counts the primitives are still added, but no vertices.
        for (Sint32 i = 0; l->pCounts && i < l->nPrim; ++i) *pnVtx += l->pCounts[i];
        break;
    }
    // A strip is one primitive whatever its length: strips of 5 and 4 add 2 primitives and 9
    // vertices.
    case QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R:
    case QNF_PRIMTYPE_COMMON_TRIANGLE_STRIP_R2: {
        const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_STRIP_R*>(p);
        *pnPrim += l->nStrip;
        *pnVtx += Sum16(l->pLengthList, l->nStrip);
        break;
    }
    case QNF_PRIMTYPE_COMMON_TRIANGLE_LIST: {
        const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_LIST*>(p);
        *pnPrim += l->nTriangle;
        *pnVtx += 3 * l->nTriangle;
        break;
    }
    case QNF_PRIMTYPE_COMMON_QUAD_LIST: {
        const auto* l = static_cast<const QNS_PRIMLIST_COMMON_QUAD_LIST*>(p);
        *pnPrim += l->nQuad;
        *pnVtx += 4 * l->nQuad;
        break;
    }
    // Two triangles and three quads add 5 primitives and 6 + 12 = 18 vertices.
    case QNF_PRIMTYPE_COMMON_TRIANGLE_QUAD_LIST: {
        const auto* l = static_cast<const QNS_PRIMLIST_COMMON_TRIANGLE_QUAD_LIST*>(p);
        *pnPrim += l->nTriangle + l->nQuad;
        *pnVtx += 3 * l->nTriangle + 4 * l->nQuad;
        break;
    }
    default: break;
    }
}

void qnCalcObjectMeasure(QNS_OBJECT_MEASURE* st, QNS_OBJECT_MEASURE* dr, const QNS_OBJECT* obj,
                         const QNS_MATRIX* /*mtxpal*/, const QNF_NODESTATUS* nodestatlist, QNF_SUBOBJTYPE subobjtype,
                         QNF_DRAWOBJ /*flag*/)
{
    // An index outside the table gives null, which qnCalcMeasurePrimitiveList skips.
    auto primList = [&](Sint32 idx) -> const QNS_PRIMLISTPTR* {
        return (idx >= 0 && idx < obj->nPrimList) ? &obj->pPrimListPtrList[idx] : nullptr;
    };
    // The static record takes the whole object, regardless of hidden nodes and of the sub-object
    // choice.
    if (st) {
        st->nObj += 1;
        st->nSubobj += obj->nSubobj;
        st->nNode += obj->nNode;
        st->nMaterial += obj->nMaterial;
        st->nTex += obj->nTex;
        st->nMtx += obj->nMtxPal;
        for (Sint32 s = 0; s < obj->nSubobj; ++s) {
            const QNS_SUBOBJ& so = obj->pSubobjList[s];
            st->nMeshset += so.nMeshset;
            for (Sint32 m = 0; m < so.nMeshset; ++m)
                qnCalcMeasurePrimitiveList(primList(so.pMeshsetList[m].iPrimList), &st->nPrim, &st->nVtx);
        }
    }
    if (!dr) return;
    auto hidden = [&](Sint32 node) {
        return nodestatlist && node >= 0 && node < obj->nNode && (nodestatlist[node] & QNF_NODESTATUS_HIDE);
    };
    for (Sint32 n = 0; n < obj->nNode; ++n) dr->nNode += hidden(n) ? 0 : 1;
    const Uint32 mask = SelectionMask(subobjtype);
    // Counts material changes in draw order, across sub-objects, and not distinct materials: 2, 2,
    // 5, 2 counts three.
    Sint32 prevMaterial = -1;
    bool counted = false;
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const QNS_SUBOBJ& so = obj->pSubobjList[s];
        if (!Selected(so, mask)) continue;
        dr->nSubobj += 1;
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const QNS_MESHSET& ms = so.pMeshsetList[m];
            // Skipped before the material test, so a hidden meshset does not break a run of one
            // material.
            if (hidden(ms.iNode)) continue;
            counted = true;
            dr->nMeshset += 1;
            if (ms.iMaterial != prevMaterial) {
                dr->nMaterial += 1;
                if (ms.iMaterial >= 0 && ms.iMaterial < obj->nMaterial)
                    dr->nTex += MaterialTexCount(obj->pMatPtrList[ms.iMaterial]);
                prevMaterial = ms.iMaterial;
            }
            // A rigid meshset counts one matrix; otherwise the count comes from the matrix table
            // of its GL vertex list.
            if (so.fType & QNF_SUBOBJTYPE_RIGID) {
                dr->nMtx += 1;
            } else if (ms.iVtxList >= 0 && ms.iVtxList < obj->nVtxList) {
                const QNS_VTXLISTPTR& v = obj->pVtxListPtrList[ms.iVtxList];
                if ((v.fType & QNF_VTXTYPE_GL) && v.pVtxList)
                    dr->nMtx += static_cast<const QNS_VTXLIST_GL_DESC*>(v.pVtxList)->nMatrix;
            }
            qnCalcMeasurePrimitiveList(primList(ms.iPrimList), &dr->nPrim, &dr->nVtx);
        }
    }
    // The object counts as drawn only if at least one meshset passed both the selection and the
    // hidden test.
    if (counted) dr->nObj += 1;
}
