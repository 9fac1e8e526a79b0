// The matrix palette of an object's initial pose (a stack walk over the node
// tree), node-status lists and their producers, palette multiplication, the
// node-hide motion, node-name lookup and the user-motion settings.
#include "Matrix/qnMatrix_local.h"

#include <cstring>

using namespace qnlocal;

// Root scale estimated from node 0 by the last walk that asked for status;
// the clip test of later walks without a flag keeps receiving it.
Float qngRootScale = 1.0f;

namespace {

// What stays the same during one walk, so that the recursion passes just a reference and a node
// index. A null status turns off the status work.
struct PaletteWalk {
    QNS_MATRIX*       pal;
    QNF_NODESTATUS*   status;
    QNF_SETNODESTATUS flag;
    const QNS_NODE*   nodes;
    const QNS_MATRIX* base;
    QNS_MATRIXSTACK*  mstk;
};

void VisitStatic(const PaletteWalk& w, Sint32 i)
{
    // Siblings are handled by the loop and children by recursion, so the matrix stack grows with
    // the depth of the tree, not with its number of nodes.
    for (; i >= 0; i = w.nodes[i].iSibling) {
        const QNS_NODE& n = w.nodes[i];
        // Each node works on its own stack entry, so the pop below brings back the parent's matrix
        // for the next sibling.
        qnPushMatrix(w.mstk, nullptr);
        QNS_MATRIX* m = qnGetCurrentMatrix(w.mstk);
        NodeTransform(m, n, w.base);
        WriteSlot(w.pal, n, m);
        if (w.status) {
            // Node 0 is visited first, so the scale is ready before the first clip test of this
            // walk.
            if (i == 0 && w.flag) qngRootScale = qnEstimateMatrixScaling(m);
            qnCalcClipSetNodeStatus(w.status, w.nodes, i, m, qngRootScale, w.flag);
        }
        // Children must be visited before the pop, because they build on this node's matrix.
        if (n.iChild >= 0) VisitStatic(w, n.iChild);
        qnPopMatrix(w.mstk);
    }
}

}  // namespace

QNE_BOOL qnCalcMatrixPalette(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                             const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, QNF_SETNODESTATUS flag)
{
    if (!CheckWalk(obj, mstk)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    // The base replaces the current matrix of the caller's stack, even for an empty object. Pushes
    // and pops in the walk are balanced.
    qnSetCurrentMatrix(mstk, base);
    if (obj->nNode == 0) return QNE_TRUE;
    const PaletteWalk w = {mtxpal, nodestatlist, flag, obj->pNodeList, base, mstk};
    VisitStatic(w, 0);
    return QNE_TRUE;
}

namespace {

void MultiplyMatrices(QNS_MATRIX* dst, const QNS_MATRIX* src, const QNS_MATRIX* srclist, Sint32 num)
{
    const QNS_MATRIX s = *src;  // src may lie in the destination list
    for (Sint32 i = 0; i < num; ++i) {
        // Without a source list each destination entry becomes a plain copy of src.
        if (srclist) qnMultiplyMatrix(&dst[i], &s, &srclist[i]);
        else dst[i] = s;
    }
}

}  // namespace

void qnCalcMatrixPaletteMultiplyMatrix(QNS_MATRIX* dstpal, const QNS_MATRIX* src, const QNS_MATRIX* srcpal,
                                       Sint32 num)
{
    MultiplyMatrices(dstpal, src, srcpal, num);
}

void qnCalcMatrixListMultiplyMatrix(QNS_MATRIX* dstlist, const QNS_MATRIX* src, const QNS_MATRIX* srclist,
                                    Sint32 num)
{
    MultiplyMatrices(dstlist, src, srclist, num);
}

void qnSetUpNodeStatusList(QNF_NODESTATUS* nodestatlist, Sint32 num, QNF_SETNODESTATUS flag)
{
    qnSetUpNodeStatusList2(nodestatlist, nullptr, num, flag);
}

void qnSetUpNodeStatusList2(QNF_NODESTATUS* nodestatlist, Float* nodedepth, Sint32 num, QNF_SETNODESTATUS flag)
{
    // Either list may be null and is then skipped. Status values are overwritten, not merged, so
    // this belongs before qnCalcNodeHideMotion, which adds its bit to what is there.
    for (Sint32 i = 0; i < num; ++i) {
        if (nodestatlist) nodestatlist[i] = flag;
        if (nodedepth) nodedepth[i] = 0.0f;
    }
}

namespace {

// World matrix of a node from its palette-like matrix and InvInitMtx: the
// inverse bind matrix is undone by its cheapest valid inverse.
void UndoInvInit(QNS_MATRIX* world, const QNS_MATRIX* slot, const QNS_NODE& n, bool translationForm)
{
    // Without an inverse bind matrix the slot already is the world matrix.
    if (n.fType & QNF_NODETYPE_NO_INVINITMTX) {
        *world = *slot;
        return;
    }
    QNS_MATRIX init;
    // The slot holds world * InvInit, so multiplying by the inverse on the right restores world.
    // For a pure translation of (0, 5, 0) that is a translation by (0, -5, 0), with no matrix
    // inversion.
    if (translationForm && (n.fType & QNF_NODETYPE_INVINIT_TRANSLATION)) {
        const Float* t = &n.InvInitMtx.m[12];
        qnTranslateMatrix(world, slot, -t[0], -t[1], -t[2]);
        return;
    }
    // With translationForm off, nodes flagged as translations also come here and are undone by one
    // of the two inversions.
    if (n.fType & QNF_NODETYPE_INVINIT_ORTHO) qnInvertOrthoMatrix(&init, &n.InvInitMtx);
    else qnInvertMatrix(&init, &n.InvInitMtx);
    qnMultiplyMatrix(world, slot, &init);
}

}  // namespace

QNE_BOOL qnCalcNodeStatusListInitialPose(QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                         const QNS_MATRIX* basemtx, QNF_SETNODESTATUS flag)
{
    return qnCalcNodeStatusListInitialPose2(nodestatlist, nullptr, obj, basemtx, flag);
}

QNE_BOOL qnCalcNodeStatusListInitialPose2(QNF_NODESTATUS* nodestatlist, Float* nodedepth, const QNS_OBJECT* obj,
                                          const QNS_MATRIX* basemtx, QNF_SETNODESTATUS flag)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    // Depths are produced along with the status, so a null status list leaves nodedepth unwritten
    // too.
    if (!nodestatlist) return QNE_TRUE;  // no status work, and so no depths
    const QNS_MATRIX* base = Base(basemtx);
    Float r = 1.0f;
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& n = obj->pNodeList[i];
        QNS_MATRIX world;
        // In the initial pose the bind matrix and its inverse cancel, so each palette matrix
        // equals base. Undoing InvInitMtx from base gives the node's world matrix directly,
        // without walking parents or using a stack.
        UndoInvInit(&world, base, n, true);
        // The scale comes from node 0 and serves the nodes after it. It is local, so qngRootScale
        // is not changed, and without a flag it stays 1.
        if (i == 0 && flag) r = qnEstimateMatrixScaling(&world);
        qnCalcClipSetNodeStatus2(nodestatlist, nodedepth, obj->pNodeList, i, &world, r, flag);
    }
    return QNE_TRUE;
}

namespace {

void VisitStatusFromPalette(QNF_NODESTATUS* list, const QNS_MATRIX* pal, const QNS_NODE* nodes, Sint32 i,
                            QNF_SETNODESTATUS flag)
{
    for (; i >= 0; i = nodes[i].iSibling) {
        const QNS_NODE& n = nodes[i];
        // A node without a slot has no matrix to recover, so its status is left as it was, but its
        // children are still visited.
        if (n.iMatrix != -1) {
            QNS_MATRIX world;
            UndoInvInit(&world, &pal[n.iMatrix], n, false);
            // This walk passes a fixed scale of 1 and does not estimate one from the root.
            qnCalcClipSetNodeStatus(list, nodes, i, &world, 1.0f, flag);
        }
        if (n.iChild >= 0) VisitStatusFromPalette(list, pal, nodes, n.iChild, flag);
    }
}

}  // namespace

QNE_BOOL qnCalcNodeStatusListMatrixPalette(QNF_NODESTATUS* nodestatlist, const QNS_MATRIX* mtxpal,
                                           const QNS_OBJECT* obj, QNF_SETNODESTATUS flag)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    // The walk starts at node 0, so an empty object must not enter it.
    if (nodestatlist && obj->nNode > 0) VisitStatusFromPalette(nodestatlist, mtxpal, obj->pNodeList, 0, flag);
    return QNE_TRUE;
}

QNE_BOOL qnCalcNodeHideMotion(QNF_NODESTATUS* nodestatlist, Sint32 nNode, const QNS_MOTION* mot, Float frame)
{
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    if (!nodestatlist) return QNE_TRUE;
    Float G;
    // If no frame can be derived nothing is hidden, and the call still counts as a success.
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame)) return QNE_TRUE;
    for (Sint32 k = 0; k < mot->nSubmotion; ++k) {
        const QNS_SUBMOTION& s = mot->pSubmotion[k];
        // Both ends of the sub-motion's range are included.
        if (!(s.fType & QNF_SUBMOTION_NODEHIDE) || !(s.StartFrame <= G && G <= s.EndFrame)) continue;
        Uint32 play = s.fIPType;
        // At its exact end frame a sub-motion of a clamped motion uses the clamp type instead of
        // its own. With EndFrame 30, G = 30 is clamped while G = 29.5 still follows fIPType.
        if ((mot->fType & QNF_MOTIONTYPE_CLAMP) && G == s.EndFrame) play = QNF_MOTIONTYPE_CLAMP;
        Float f;
        if (!qnCalcMotionFrame(&f, play, s.StartKeyFrame, s.EndKeyFrame, G)) continue;
        if (!qnCalcMotionNodeHide(&s, f)) continue;
        // nNode is the length of nodestatlist, so this test guards the write below. The remaining
        // channels are still processed.
        if (s.Id < 0 || s.Id >= nNode) {
#if PX_DEBUG
            PxErrorPrint("qn: bad model data: hide channel for node %d of %d", s.Id, nNode);
#endif
            continue;
        }
        // The bit is only ever added. To show a node again the caller has to set the list up
        // afresh before this call.
        nodestatlist[s.Id] |= QNF_NODESTATUS_HIDE;
    }
    return QNE_TRUE;
}

Sint32 qnGetNodeIndex(const QNS_NODENAMELIST* list, const char* name)
{
    const QNS_NODENAME* e = list->pNodeNameList;
    if (list->SortType == QNE_NODENAME_SORTTYPE_INDEX) {
        // Sorted by index, the list gives no order for names, so it is searched from the start and
        // the first match wins.
        for (Sint32 i = 0; i < list->nNode; ++i)
            if (std::strcmp(e[i].Name, name) == 0) return e[i].iNode;
        return -1;
    }
    if (list->SortType != QNE_NODENAME_SORTTYPE_NAME) return -1;
    // Binary search over the half-open range [lo, hi), which needs names in strcmp order. With 5
    // entries mid is 2; a greater name moves lo to 3, and the next mid is 4.
    Sint32 lo = 0, hi = list->nNode;
    while (lo < hi) {
        const Sint32 mid = (lo + hi) >> 1;
        const int c = std::strcmp(name, e[mid].Name);
        if (c == 0) return e[mid].iNode;
        if (c > 0) lo = mid + 1;
        else hi = mid;
    }
    return -1;
}

const char* qnGetNodeName(const QNS_NODENAMELIST* list, Sint32 index)
{
    const QNS_NODENAME* e = list->pNodeNameList;
    // The roles are reversed here: a list sorted by name needs the linear search, one sorted by
    // index the binary search. The returned name belongs to the list and is not a copy.
    if (list->SortType == QNE_NODENAME_SORTTYPE_NAME) {
        for (Sint32 i = 0; i < list->nNode; ++i)
            if (e[i].iNode == index) return e[i].Name;
        return nullptr;
    }
    if (list->SortType != QNE_NODENAME_SORTTYPE_INDEX) return nullptr;
    Sint32 lo = 0, hi = list->nNode;
    while (lo < hi) {
        const Sint32 mid = (lo + hi) >> 1;
        if (e[mid].iNode == index) return e[mid].Name;
        if (index > e[mid].iNode) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

void qnSetNodeUserMotionCallback(QNS_NODEUSRMOT_CALLBACK_FUNC func)
{
    // The callback is one global shared by all objects and stays in force until it is set again.
    qngNodeUserMotionCallbackFunc = func;
}

QNS_NODEUSRMOT_CALLBACK_FUNC qnGetNodeUserMotionCallback()
{
    return qngNodeUserMotionCallbackFunc;
}

void qnSetNodeUserMotionTriggerTime(Float t)
{
    qngNodeUserMotionTriggerTime = t;
}
