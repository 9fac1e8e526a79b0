// Checks of model data before the library walks it. A bad model fails the
// one operation that meets it (with a message in the debug configuration)
// instead of looping or writing outside the caller's tables.
#include "Node/qnObject.h"

#include "PxError.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The format attribute lets the compiler check the arguments against the format string in every
// configuration, also where the body ignores them.
QNE_BOOL Bad(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The result is QNE_FALSE in both configurations, so a check can report and leave in one
// statement: return Bad(...).
QNE_BOOL Bad(const char* fmt, ...)
{
#if PX_DEBUG
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof(text), fmt, ap);
    va_end(ap);
    PxErrorPrint("qn: bad model data: %s", text);
#else
    (void)fmt;
#endif
    return QNE_FALSE;
}

// Half-open range: with n = 0 no index passes, so an empty table refuses every reference to it.
inline bool InRange(Sint32 v, Sint32 n) { return v >= 0 && v < n; }

}  // namespace

// One pass over the nodes proves the links; the depth walk runs only when pDepth is given. On
// failure or for an empty tree *pDepth stays 0.
QNE_BOOL qnCheckNodeTree(const QNS_OBJECT* obj, Sint32* pDepth)
{
    if (pDepth) *pDepth = 0;
    const Sint32 n = obj->nNode;
    if (n < 0) return Bad("node count %d", n);
    if (n == 0) return QNE_TRUE;
    const QNS_NODE* nodes = obj->pNodeList;
    if (!nodes) return Bad("no node list for %d nodes", n);
    for (Sint32 i = 0; i < n; ++i) {
        const QNS_NODE& nd = nodes[i];
        // A parent must come before its children: node 3 may name 0, 1, 2 or -1. Climbing
        // therefore always lowers the index and ends.
        if (nd.iParent != -1 && !(nd.iParent >= 0 && nd.iParent < i))
            return Bad("node %d: parent %d", i, nd.iParent);
        // The range tests stand before the lookup, so nodes[] is not indexed with an unchecked
        // child.
        if (nd.iChild != -1 && !(nd.iChild > i && nd.iChild < n && nodes[nd.iChild].iParent == i))
            return Bad("node %d: child %d", i, nd.iChild);
        if (nd.iSibling != -1 &&
            !(nd.iSibling > i && nd.iSibling < n && nodes[nd.iSibling].iParent == nd.iParent))
            return Bad("node %d: sibling %d", i, nd.iSibling);
        if (nd.iMatrix != -1 && !InRange(nd.iMatrix, obj->nMtxPal))
            return Bad("node %d: matrix %d of %d", i, nd.iMatrix, obj->nMtxPal);
        if ((nd.fType & QNF_NODETYPE_SIIK_1BONE_JOINT) && nd.iChild < 0)
            return Bad("node %d: IK joint without effector", i);
        // The child's own iChild is only tested for presence here; its range is checked when the
        // loop reaches that node.
        if ((nd.fType & QNF_NODETYPE_SIIK_2BONE_JOINT1) && (nd.iChild < 0 || nodes[nd.iChild].iChild < 0))
            return Bad("node %d: two-bone IK joint without its chain", i);
    }
    if (nodes[0].iParent != -1) return Bad("node 0 has a parent");
    if (pDepth) {
        // Links only go forward and name their parent, so this walk ends.
        Sint32 depth = 1, maxDepth = 1, i = 0;
        // Goes down first, then sideways, then up. With node 0 over 1 and 2, and 3 under 2, depth
        // runs 1, 2, 2, 3 and the result is 3.
        for (;;) {
            if (nodes[i].iChild >= 0) {
                i = nodes[i].iChild;
                if (++depth > maxDepth) maxDepth = depth;
                continue;
            }
            // Climbing out of a root sets i to -1, so i is tested before nodes[i] is read.
            while (i >= 0 && nodes[i].iSibling < 0) {
                i = nodes[i].iParent;
                --depth;
            }
            if (i < 0) break;
            i = nodes[i].iSibling;
        }
        *pDepth = maxDepth;
    }
    return QNE_TRUE;
}

QNE_BOOL qnCheckObject(const QNS_OBJECT* obj)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    // Runs before the loops and range tests below, which use these counts as limits.
    if (obj->nMaterial < 0 || obj->nVtxList < 0 || obj->nPrimList < 0 || obj->nSubobj < 0 || obj->nMtxPal < 0)
        return Bad("negative table size");
    if ((obj->nMaterial && !obj->pMatPtrList) || (obj->nVtxList && !obj->pVtxListPtrList) ||
        (obj->nPrimList && !obj->pPrimListPtrList) || (obj->nSubobj && !obj->pSubobjList))
        return Bad("missing table");
    for (Sint32 s = 0; s < obj->nSubobj; ++s) {
        const QNS_SUBOBJ& so = obj->pSubobjList[s];
        if (so.nMeshset < 0 || (so.nMeshset && !so.pMeshsetList)) return Bad("subobject %d: meshsets", s);
        if (so.nTex < 0 || (so.nTex && !so.pTexNumList)) return Bad("subobject %d: textures", s);
        for (Sint32 m = 0; m < so.nMeshset; ++m) {
            const QNS_MESHSET& ms = so.pMeshsetList[m];
            // A meshset must name a real node, while its matrix may be -1.
            if (!InRange(ms.iNode, obj->nNode)) return Bad("subobject %d meshset %d: node %d", s, m, ms.iNode);
            if (ms.iMatrix != -1 && !InRange(ms.iMatrix, obj->nMtxPal))
                return Bad("subobject %d meshset %d: matrix %d", s, m, ms.iMatrix);
            if (!InRange(ms.iMaterial, obj->nMaterial))
                return Bad("subobject %d meshset %d: material %d", s, m, ms.iMaterial);
            if (!InRange(ms.iVtxList, obj->nVtxList))
                return Bad("subobject %d meshset %d: vertex list %d", s, m, ms.iVtxList);
            if (!InRange(ms.iPrimList, obj->nPrimList))
                return Bad("subobject %d meshset %d: primitive list %d", s, m, ms.iPrimList);
        }
    }
    return QNE_TRUE;
}
