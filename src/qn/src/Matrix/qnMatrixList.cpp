// Matrix lists (one world matrix per node, in index order, no stack) from
// the initial pose, a motion or a pose list; IK chains from a pose list; a
// palette from a list; and the world matrix of one node found by walking up
// its ancestors.
// Sections: [lists] [pose-list IK] [palette from a list] [single node]
#include "Matrix/qnMatrix_local.h"

using namespace qnlocal;

namespace {

// Parent's entry, or the base for a root.
inline const QNS_MATRIX* ParentEntry(const QNS_MATRIX* list, const QNS_NODE& n, const QNS_MATRIX* base)
{
    // Index-order walks read the parent's entry from the same list they are filling, so a parent
    // must have been written before its child is reached. A negative iParent marks a root.
    return n.iParent >= 0 ? &list[n.iParent] : base;
}

// Either flag marks the head of an IK chain, the node at which the list walks solve the whole
// chain at once.
inline bool IsJoint1Or1Bone(Uint32 fType)
{
    return fType & (QNF_NODETYPE_SIIK_2BONE_JOINT1 | QNF_NODETYPE_SIIK_1BONE_JOINT);
}

// R(q) * S(sx, 1, 1): a joint's local matrix from its pose.
inline void JointLocalFromPose(QNS_MATRIX* m, const QNS_TRS& p)
{
    // No translation is set here. The solvers read the bone scale back from m[0], which equals
    // Scaling.x as long as the rotation leaves the X axis in place.
    qnMakeQuaternionMatrix(m, &p.Rotation);
    qnScaleMatrix(m, m, p.Scaling.x, 1.0f, 1.0f);
}

// R(q) * S(s) with translation base * t: an effector's matrix from its pose.
inline void EffectorFromPose(QNS_MATRIX* m, const QNS_TRS& p, const QNS_MATRIX* base)
{
    // The pose's translation is a point in base space, not an offset from the parent joint, so it
    // goes through base while rotation and scale stay local.
    qnMakeQuaternionMatrix(m, &p.Rotation);
    qnScaleMatrix(m, m, p.Scaling.x, p.Scaling.y, p.Scaling.z);
    SetBaseTranslation(m, base, {p.Translation.x, p.Translation.y, p.Translation.z});
}

// Is node i written by a chain above it (a second joint, or an effector
// under a one-bone joint or a second joint)?
inline bool WrittenByChain(const QNS_NODE* nodes, Sint32 i)
{
    // A second joint is skipped on its flag alone, but an effector only when IsChainEffector
    // confirms the chain. An effector outside a chain is still evaluated as a plain node.
    const Uint32 f = nodes[i].fType;
    if (f & QNF_NODETYPE_SIIK_2BONE_JOINT2) return true;
    return (f & QNF_NODETYPE_SIIK_EFFECTOR) && IsChainEffector(nodes, i);
}

}  // namespace

// ---- [lists] ---------------------------------------------------------------
QNE_BOOL qnCalcMatrixList(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_MATRIX* basemtx)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& n = obj->pNodeList[i];
        // The entry starts as a copy of the parent's world matrix and NodeTransform then applies
        // the node's own step in place.
        mtxlist[i] = *ParentEntry(mtxlist, n, base);
        NodeTransform(&mtxlist[i], n, base);
    }
    return QNE_TRUE;
}

QNE_BOOL qnCalcMatrixListMotion(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                const QNS_MATRIX* basemtx)
{
    // On a motion that is not a node motion the list is left untouched.
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    Float G;
    // When no motion frame can be derived from frame, the initial pose is written instead, and its
    // result is returned.
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame))
        return qnCalcMatrixList(mtxlist, obj, basemtx);
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    // Node 0 is read before the loop, so an empty object has to leave here.
    if (obj->nNode == 0) return QNE_TRUE;
    const QNS_MATRIX* base = Base(basemtx);
    const QNS_NODE* nodes = obj->pNodeList;
    mtxlist[0] = *base;
    // Node 0 starts the cursor at 0. The value returned by each plain node's evaluation is handed
    // to the next one, which ties these calls to index order.
    Sint32 cursor = qnCalcNodeMotionCore(&mtxlist[0], nullptr, base, &nodes[0], 0, mot, 0, G, obj);
    for (Sint32 i = 1; i < obj->nNode; ++i) {
        const QNS_NODE& n = nodes[i];
        if (IsJoint1Or1Bone(n.fType)) {
            const bool two = n.fType & QNF_NODETYPE_SIIK_2BONE_JOINT1;
            // A two-bone chain runs i, j2, e through the iChild links. With one bone the effector
            // is the direct child and j2 stays -1, never used as an index.
            const Sint32 j2 = two ? n.iChild : -1;
            const Sint32 e = two ? nodes[j2].iChild : n.iChild;
            mtxlist[i] = *ParentEntry(mtxlist, n, base);
            QNS_MATRIX L1 = qngUnitMatrix, L2 = qngUnitMatrix;
            // E refers to the effector's own list entry, so it is written ahead of its turn.
            // WrittenByChain later keeps the loop from overwriting it.
            QNS_MATRIX& E = mtxlist[e];
            E = qngUnitMatrix;
            // With unit matrices as both parent and base the core yields purely local matrices,
            // which is what the solvers expect. The returned cursor is dropped in this branch, so
            // the next plain node starts from where the last plain one left it.
            qnCalcNodeMotionCore(&L1, nullptr, &qngUnitMatrix, &n, i, mot, cursor, G, obj);
            if (two) qnCalcNodeMotionCore(&L2, nullptr, &qngUnitMatrix, &nodes[j2], j2, mot, cursor, G, obj);
            qnCalcNodeMotionCore(&E, nullptr, &qngUnitMatrix, &nodes[e], e, mot, cursor, G, obj);
            // The core ran on a unit base, so E still holds the raw target position. It must be
            // moved into the real base before the solver compares it with the joint.
            SetBaseTranslation(&E, base, {E.m[12], E.m[13], E.m[14]});
            // On entry mtxlist[i] holds the parent's world matrix. The solver turns it into the
            // joint's matrix and also fills the j2 entry and the effector.
            if (two)
                qnCalc2BoneSIIK(&mtxlist[i], &L1, &mtxlist[j2], &L2, &E, n.SIIKBoneLength,
                                nodes[j2].SIIKBoneLength,
                                (nodes[j2].fType & QNF_NODETYPE_SIIK_ZPREF) ? QNE_TRUE : QNE_FALSE);
            else
                qnCalc1BoneSIIK(&mtxlist[i], &L1, &E, n.SIIKBoneLength);
            // This has to follow the solver, which builds E's 3x3 part from the last joint. The
            // copy replaces rotation and scale but keeps the solved position.
            if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(&E, base);
            continue;
        }
        // These entries were filled when the chain's head was visited. Evaluating them again as
        // plain nodes would destroy the IK result.
        if (WrittenByChain(nodes, i)) continue;
        mtxlist[i] = *ParentEntry(mtxlist, n, base);
        cursor = qnCalcNodeMotionCore(&mtxlist[i], nullptr, base, &n, i, mot, cursor, G, obj);
    }
    return QNE_TRUE;
}

QNE_BOOL qnCalcMatrixListTRSList(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_TRS* trslist,
                                 const QNS_MATRIX* basemtx)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    const QNS_NODE* nodes = obj->pNodeList;
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& n = nodes[i];
        if (n.fType & QNF_NODETYPE_SIIK_2BONE_JOINT1) {
            const Sint32 j2 = n.iChild, e = nodes[j2].iChild;
            // The solver works in place on the first joint, so its entry must hold the parent's
            // matrix before the call. The entries of j2 and e are pure outputs.
            mtxlist[i] = *ParentEntry(mtxlist, n, base);
            qnCalcMatrixTRSList2BoneSIIK(&mtxlist[i], &mtxlist[j2], &mtxlist[e], obj, trslist, basemtx, i);
            continue;
        }
        if (n.fType & QNF_NODETYPE_SIIK_1BONE_JOINT) {
            mtxlist[i] = *ParentEntry(mtxlist, n, base);
            qnCalcMatrixTRSList1BoneSIIK(&mtxlist[i], &mtxlist[n.iChild], obj, trslist, basemtx, i);
            continue;
        }
        if (WrittenByChain(nodes, i)) continue;
        mtxlist[i] = *ParentEntry(mtxlist, n, base);
        // Plain nodes take their pose by node index, so trslist needs an entry for each node of
        // the object, not just for the animated ones.
        PoseTransform(&mtxlist[i], n, trslist[i], base);
    }
    return QNE_TRUE;
}

// ---- [pose-list IK] --------------------------------------------------------
QNE_BOOL qnCalcMatrixTRSList1BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* effmtx, const QNS_OBJECT* obj,
                                      const QNS_TRS* trslist, const QNS_MATRIX* basemtx, Sint32 j)
{
    const QNS_NODE* nodes = obj->pNodeList;
    // The child must lie after the joint, which also rejects a missing child: with j = 4 and
    // iChild = -1, -1 <= 4 returns QNE_FALSE before anything is written.
    if (j < 0 || j >= obj->nNode || nodes[j].iChild <= j || nodes[j].iChild >= obj->nNode) return QNE_FALSE;
    const Sint32 e = nodes[j].iChild;
    const QNS_MATRIX* base = Base(basemtx);
    QNS_MATRIX L1;
    JointLocalFromPose(&L1, trslist[j]);
    // effmtx carries the target into the solver and the solved effector out of it. On entry
    // jnt1mtx must already hold the matrix of the joint's parent.
    EffectorFromPose(effmtx, trslist[e], base);
    qnCalc1BoneSIIK(jnt1mtx, &L1, effmtx, nodes[j].SIIKBoneLength);
    if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(effmtx, base);
    return QNE_TRUE;
}

QNE_BOOL qnCalcMatrixTRSList2BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt2mtx, QNS_MATRIX* effmtx,
                                      const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                                      Sint32 j1)
{
    const QNS_NODE* nodes = obj->pNodeList;
    const Sint32 n = obj->nNode;
    // Each index is checked before it is used to read the next one, so the chain must satisfy j1 <
    // j2 < e < nNode. On failure the three output matrices are untouched.
    if (j1 < 0 || j1 >= n) return QNE_FALSE;
    const Sint32 j2 = nodes[j1].iChild;
    if (j2 <= j1 || j2 >= n) return QNE_FALSE;
    const Sint32 e = nodes[j2].iChild;
    if (e <= j2 || e >= n) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    QNS_MATRIX L1, L2;
    JointLocalFromPose(&L1, trslist[j1]);
    JointLocalFromPose(&L2, trslist[j2]);
    EffectorFromPose(effmtx, trslist[e], base);
    // The bend direction comes from the ZPREF flag of the second joint, not of the first. It flips
    // the sign of both turns about Z.
    qnCalc2BoneSIIK(jnt1mtx, &L1, jnt2mtx, &L2, effmtx, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                    (nodes[j2].fType & QNF_NODETYPE_SIIK_ZPREF) ? QNE_TRUE : QNE_FALSE);
    if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(effmtx, base);
    return QNE_TRUE;
}

// ---- [palette from a list] -------------------------------------------------
QNE_BOOL qnCalcMatrixPaletteMatrixList(QNS_MATRIX* mtxpal, const QNS_OBJECT* obj, const QNS_MATRIX* mtxlist,
                                       const QNS_MATRIX* basemtx)
{
    if (!qnCheckNodeTree(obj, nullptr)) return QNE_FALSE;
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        const QNS_NODE& n = obj->pNodeList[i];
        // A node with iMatrix -1 owns no palette slot.
        if (n.iMatrix == -1) continue;
        // basemtx is multiplied on top of the list. If the list was already built with that base,
        // pass null here, or the base is applied twice.
        if (basemtx) {
            QNS_MATRIX w;
            qnMultiplyMatrix(&w, basemtx, &mtxlist[i]);
            WriteSlot(mtxpal, n, &w);
        } else {
            WriteSlot(mtxpal, n, &mtxlist[i]);
        }
    }
    return QNE_TRUE;
}

// ---- [single node] ---------------------------------------------------------
namespace {

// Where the pose of a single-node evaluation comes from.
struct SingleNode {
    const QNS_OBJECT* obj;
    const QNS_NODE*   nodes;
    const QNS_MATRIX* base;
    // A non-null trs selects the pose list; otherwise mot, G and cursor drive the evaluation.
    const QNS_MOTION* mot;     // motion source, or
    const QNS_TRS*    trs;     // pose-list source
    Float             G;
    // Carried from one core call to the next within a single evaluation, starting at 0.
    Sint32            cursor;
};

// One node's own step on m (which holds the parent's world matrix).
void PlainStep(SingleNode& s, Sint32 i, QNS_MATRIX* m)
{
    const QNS_NODE& n = s.nodes[i];
    if (s.trs) {
        PoseTransform(m, n, s.trs[i], s.base);
    } else {
        // EvalNode finishes the ancestors before it calls this, so the cursor advances from the
        // root downwards.
        s.cursor = qnCalcNodeMotionCore(m, nullptr, s.base, &n, i, s.mot, s.cursor, s.G, s.obj);
    }
}

// A chain node's local matrix on a unit matrix: the core, or the pose's
// T * R * S.
void ChainLocal(SingleNode& s, Sint32 i, QNS_MATRIX* m)
{
    *m = qngUnitMatrix;
    if (s.trs) {
        const QNS_TRS& p = s.trs[i];
        // For the effector EvalChain replaces this translation with one taken through the base,
        // and qnCalc2BoneSIIK clears it for the second joint.
        qnTranslateMatrix(m, m, p.Translation.x, p.Translation.y, p.Translation.z);
        qnQuaternionMatrix(m, m, &p.Rotation);
        qnScaleMatrix(m, m, p.Scaling.x, p.Scaling.y, p.Scaling.z);
    } else {
        s.cursor = qnCalcNodeMotionCore(m, nullptr, &qngUnitMatrix, &s.nodes[i], i, s.mot, s.cursor, s.G, s.obj);
    }
}

// Declared early because EvalChain and EvalNode call each other: a chain needs its parent's
// matrix, and that parent may itself belong to another chain.
void EvalNode(SingleNode& s, Sint32 i, QNS_MATRIX* out);

// Finds the chain node i belongs to: j1, j2 (-1 for one bone) and e.
bool FindChain(const QNS_NODE* nodes, Sint32 i, Sint32* j1, Sint32* j2, Sint32* e)
{
    // The chain can be entered from any of its members, so the links are followed down through
    // iChild or up through iParent as the node's flag requires.
    const QNS_NODE& n = nodes[i];
    if (n.fType & QNF_NODETYPE_SIIK_1BONE_JOINT) {
        *j1 = i; *j2 = -1; *e = n.iChild;
    } else if (n.fType & QNF_NODETYPE_SIIK_2BONE_JOINT1) {
        *j1 = i; *j2 = n.iChild; *e = nodes[n.iChild].iChild;
    } else if ((n.fType & QNF_NODETYPE_SIIK_2BONE_JOINT2) && n.iParent >= 0 && n.iChild >= 0) {
        *j1 = n.iParent; *j2 = i; *e = n.iChild;
    } else if ((n.fType & QNF_NODETYPE_SIIK_EFFECTOR) && IsChainEffector(nodes, i)) {
        const Sint32 p = n.iParent;
        if (nodes[p].fType & QNF_NODETYPE_SIIK_1BONE_JOINT) {
            *j1 = p; *j2 = -1; *e = i;
        } else {
            // A second joint without a parent cannot form a chain. The effector is then evaluated
            // as a plain node.
            if (nodes[p].iParent < 0) return false;
            *j1 = nodes[p].iParent; *j2 = p; *e = i;
        }
    } else {
        return false;
    }
    return true;
}

void EvalChain(SingleNode& s, Sint32 want, Sint32 j1, Sint32 j2, Sint32 e, QNS_MATRIX* out)
{
    const QNS_NODE* nodes = s.nodes;
    // With one bone jnt2 and L2 stay unset. They are not read, because want is a node index and
    // cannot match j2 = -1.
    QNS_MATRIX jnt1, jnt2, L1, L2, E;
    // The first joint starts from its parent's world matrix, evaluated before the chain's own
    // nodes so that the cursor has passed the ancestors first.
    if (nodes[j1].iParent >= 0) EvalNode(s, nodes[j1].iParent, &jnt1);
    else jnt1 = *s.base;
    ChainLocal(s, j1, &L1);
    if (j2 >= 0) ChainLocal(s, j2, &L2);
    ChainLocal(s, e, &E);
    // Either way the target ends up in base space. A motion leaves it in E's translation, while a
    // pose supplies it directly.
    if (!s.trs) {
        SetBaseTranslation(&E, s.base, {E.m[12], E.m[13], E.m[14]});
    } else {
        const QNS_TRS& p = s.trs[e];
        SetBaseTranslation(&E, s.base, {p.Translation.x, p.Translation.y, p.Translation.z});
    }
    if (j2 >= 0)
        qnCalc2BoneSIIK(&jnt1, &L1, &jnt2, &L2, &E, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                        (nodes[j2].fType & QNF_NODETYPE_SIIK_ZPREF) ? QNE_TRUE : QNE_FALSE);
    else
        qnCalc1BoneSIIK(&jnt1, &L1, &E, nodes[j1].SIIKBoneLength);
    // Done after solving, since the solver rewrites E's 3x3 part.
    if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(&E, s.base);
    *out = want == j1 ? jnt1 : (want == j2 ? jnt2 : E);
}

void EvalNode(SingleNode& s, Sint32 i, QNS_MATRIX* out)
{
    Sint32 j1, j2, e;
    // Chain members are tested first because their matrices cannot be built by parent then own
    // step. Asking for an effector thus jumps past both joints to the parent of j1.
    if (FindChain(s.nodes, i, &j1, &j2, &e)) {
        EvalChain(s, i, j1, j2, e, out);
        return;
    }
    const Sint32 p = s.nodes[i].iParent;
    // The recursion climbs to the root or to a chain, and the steps are applied as it unwinds. Its
    // depth grows with the number of ancestors.
    if (p >= 0) EvalNode(s, p, out);
    else *out = *s.base;
    PlainStep(s, i, out);
}

void ApplyStatic(const QNS_NODE* nodes, Sint32 i, QNS_MATRIX* m, const QNS_MATRIX* base)
{
    // Ancestors go first: for node 7 under 3 under 0 the order is 0, 3, 7. On entry m must hold
    // the base. No chain is solved in the initial pose.
    if (nodes[i].iParent >= 0) ApplyStatic(nodes, nodes[i].iParent, m, base);
    NodeTransform(m, nodes[i], base);
}

inline bool CheckSingle(const QNS_OBJECT* obj, Sint32 nodeidx)
{
    // nodeidx is compared with nNode only after the tree has passed its check. An empty object
    // fails for any index.
    return qnCheckNodeTree(obj, nullptr) && nodeidx >= 0 && nodeidx < obj->nNode;
}

}  // namespace

QNE_BOOL qnCalcNodeMatrix(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MATRIX* basemtx)
{
    if (!CheckSingle(obj, nodeidx)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    // Built in a local copy, so base stays intact during the walk even if mtx is the same matrix.
    QNS_MATRIX m = *base;
    ApplyStatic(obj->pNodeList, nodeidx, &m, base);
    *mtx = m;
    return QNE_TRUE;
}

QNE_BOOL qnCalcNodeMatrixMotion(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MOTION* mot,
                                Float frame, const QNS_MATRIX* basemtx)
{
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    Float G;
    // The fallback to the initial pose makes its own index check, so CheckSingle is needed only
    // after it.
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame))
        return qnCalcNodeMatrix(mtx, obj, nodeidx, basemtx);
    if (!CheckSingle(obj, nodeidx)) return QNE_FALSE;
    SingleNode s = {obj, obj->pNodeList, Base(basemtx), mot, nullptr, G, 0};
    EvalNode(s, nodeidx, mtx);
    return QNE_TRUE;
}

QNE_BOOL qnCalcNodeMatrixTRSList(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_TRS* trslist,
                                 const QNS_MATRIX* basemtx)
{
    if (!CheckSingle(obj, nodeidx)) return QNE_FALSE;
    // The null motion and the set trslist select the pose source. G and cursor are placeholders
    // that this path does not read.
    SingleNode s = {obj, obj->pNodeList, Base(basemtx), nullptr, trslist, 0.0f, 0};
    EvalNode(s, nodeidx, mtx);
    return QNE_TRUE;
}
