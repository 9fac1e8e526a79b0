// The palette walk under a node motion: the per-node motion core shared by
// every matrix path under a motion, the IK chain step of the walk, and the
// object clip test under a motion.
#include "Matrix/qnMatrix_local.h"

using namespace qnlocal;

Sint32 qngSubMotIdx = 0;

// Starts from the node's static values, lets each submotion with this node's Id that is live at G
// overwrite them, then applies translation, orientation, rotation and scaling to M in that order.
// Entries must be sorted by rising Id and nodes asked for in rising index order, since the
// returned cursor is where the next node starts looking.
Sint32 qnCalcNodeMotionCore(QNS_MATRIX* M, Sint32* pHideFlag, const QNS_MATRIX* B, const QNS_NODE* pNode,
                            Sint32 NodeIdx, const QNS_MOTION* pMot, Sint32 SubMotIdx, Float G,
                            const QNS_OBJECT* pObj)
{
    const QNS_NODE& n = *pNode;
    QNS_VECTOR t = n.Translation, s = n.Scaling;
    QNS_ROTATE_A32 r = (n.fType & QNF_NODETYPE_SIIK_JOINT_MASK) ? QNS_ROTATE_A32{0, 0, 0} : n.Rotation;
    QNS_QUATERNION q = {0.0f, 0.0f, 0.0f, 1.0f};
    Sint32 tflag = (n.fType & QNF_NODETYPE_NO_TRANSLATION) ? 0 : 1;
    Sint32 rflag = (n.fType & QNF_NODETYPE_NO_ROTATION) ? 0 : 1;
    Sint32 sflag = (n.fType & QNF_NODETYPE_NO_SCALING) ? 0 : 1;
    if (pHideFlag) *pHideFlag = 0;
    const Uint32 rtype = n.fType & QNF_NODETYPE_ROTATE_MASK;

    // If no later Id turns up, the start index is returned and the next call skips these entries
    // again. With Ids 0, 0, 2, node 0 returns 2, node 1 returns 2, and node 2 runs off the end and
    // also returns 2.
    Sint32 cursor = SubMotIdx;
    for (Sint32 k = SubMotIdx; k < pMot->nSubmotion; ++k) {
        const QNS_SUBMOTION& sm = pMot->pSubmotion[k];
        if (sm.Id > NodeIdx) {
            cursor = k;
            break;
        }
        // Both ends of the frame range count as inside; the negated test also drops a NaN frame.
        if (sm.Id < NodeIdx || sm.fType == 0 || !(sm.StartFrame <= G && G <= sm.EndFrame)) continue;
        Uint32 play = sm.fIPType;
        // On the exact end frame of a clamped motion the submotion's own play type is overridden
        // by clamping.
        if ((pMot->fType & QNF_MOTIONTYPE_CLAMP) && G == sm.EndFrame) play = QNF_MOTIONTYPE_CLAMP;
        Float f;
        if (!qnCalcMotionFrame(&f, play, sm.StartKeyFrame, sm.EndKeyFrame, G)) continue;
        if (sm.fType & QNF_SUBMOTION_ROTATION_MASK) {
            rflag |= qnCalcMotionRotate(&sm, f, &r, &q, rtype);
        } else if (sm.fType & QNF_SUBMOTION_TRANSLATION_MASK) {
            tflag |= qnCalcMotionTranslate(&sm, f, &t);
        } else if (sm.fType & QNF_SUBMOTION_SCALING_MASK) {
            sflag |= qnCalcMotionScale(&sm, f, &s);
        } else if (sm.fType & QNF_SUBMOTION_USER_MASK) {
            CallNodeUserMotion(sm, f, NodeIdx, G, pMot, k, pObj);
        } else if (sm.fType & QNF_SUBMOTION_NODEHIDE) {
            if (pHideFlag) *pHideFlag = qnCalcMotionNodeHide(&sm, f);
        }
    }

    // An effector's translation is a position in base space, so it replaces the column instead of
    // being added along the parent's axes.
    if (tflag == 1) {
        if (n.fType & QNF_NODETYPE_SIIK_EFFECTOR) SetBaseTranslation(M, B, t);
        else qnTranslateMatrix(M, M, t.x, t.y, t.z);
    }
    // Runs after the translation, which still needs the parent's axes, and before the node's own
    // rotation and scaling, which must not be normalised away.
    if (n.fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(M, B);
    NormalizeColumns(M, n.fType);
    // Bit 2 means a channel filled q, and it wins over the static Euler flag: 1 | 2 gives 3, which
    // fails the first test and takes the quaternion.
    if (rflag == 1) RotateEuler(M, r, n.fType);
    else if (rflag & 2) qnQuaternionMatrix(M, M, &q);
    if (sflag == 1) qnScaleMatrix(M, M, s.x, s.y, s.z);
    return cursor;
}

namespace {

struct MotionWalk {
    QNS_MATRIX*       pal;
    QNF_NODESTATUS*   status;
    QNF_SETNODESTATUS flag;
    const QNS_OBJECT* obj;
    const QNS_NODE*   nodes;
    const QNS_MATRIX* base;
    QNS_MATRIXSTACK*  mstk;
    const QNS_MOTION* mot;
    Float             G;       // mapped motion frame
    Sint32            cursor;  // submotion cursor, only moves forward
};

void VisitMotion(MotionWalk& w, Sint32 i);

// Walks the sibling chain from i with m pushed as the current matrix.
void VisitWith(MotionWalk& w, const QNS_MATRIX* m, Sint32 i)
{
    if (i < 0) return;
    qnPushMatrix(w.mstk, m);
    VisitMotion(w, i);
    qnPopMatrix(w.mstk);
}

void ChainStatus(MotionWalk& w, Sint32 i, const QNS_MATRIX* world)
{
    if (w.status) qnCalcClipSetNodeStatus(w.status, w.nodes, i, world, qngRootScale, w.flag);
}

// IK chain at joint j1 (two-bone when the joint says so), then the rest of
// the chain's subtrees and j1's later siblings.
void ChainStep(MotionWalk& w, Sint32 j1)
{
    const QNS_NODE* nodes = w.nodes;
    const bool two = nodes[j1].fType & QNF_NODETYPE_SIIK_2BONE_JOINT1;
    const Sint32 j2 = two ? nodes[j1].iChild : -1;
    const Sint32 e = two ? nodes[j2].iChild : nodes[j1].iChild;

    QNS_MATRIX jnt1 = *qnGetCurrentMatrix(w.mstk);
    // Started from unit matrices with a unit base, the core yields plain local transforms, as the
    // IK solvers expect. The order joint, second joint, effector keeps the cursor moving forward.
    QNS_MATRIX L1 = qngUnitMatrix, L2 = qngUnitMatrix, LE = qngUnitMatrix, jnt2;
    w.cursor = qnCalcNodeMotionCore(&L1, nullptr, &qngUnitMatrix, &nodes[j1], j1, w.mot, w.cursor, w.G, w.obj);
    if (two)
        w.cursor = qnCalcNodeMotionCore(&L2, nullptr, &qngUnitMatrix, &nodes[j2], j2, w.mot, w.cursor, w.G, w.obj);
    w.cursor = qnCalcNodeMotionCore(&LE, nullptr, &qngUnitMatrix, &nodes[e], e, w.mot, w.cursor, w.G, w.obj);
    // Under the unit base the effector's translation is still in base space; this turns it into
    // the world target. With a base moved by (10, 0, 0) and no turn, (1, 2, 3) becomes (11, 2, 3).
    SetBaseTranslation(&LE, w.base, {LE.m[12], LE.m[13], LE.m[14]});
    if (two)
        qnCalc2BoneSIIK(&jnt1, &L1, &jnt2, &L2, &LE, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                        (nodes[j2].fType & QNF_NODETYPE_SIIK_ZPREF) ? QNE_TRUE : QNE_FALSE);
    else
        qnCalc1BoneSIIK(&jnt1, &L1, &LE, nodes[j1].SIIKBoneLength);
    // Waits until the solver has run, because it replaces the effector's solved orientation and
    // keeps only its position.
    if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(&LE, w.base);

    WriteSlot(w.pal, nodes[j1], &jnt1, false);
    if (two) WriteSlot(w.pal, nodes[j2], &jnt2, false);
    WriteSlot(w.pal, nodes[e], &LE, false);
    ChainStatus(w, j1, &jnt1);
    if (two) ChainStatus(w, j2, &jnt2);
    ChainStatus(w, e, &LE);

    // Each subtree hangs from its true parent: the effector's siblings are children of the last
    // joint, the second joint's siblings are children of j1. This order also visits nodes depth
    // first, as the forward-only cursor needs.
    VisitWith(w, &LE, nodes[e].iChild);
    VisitWith(w, two ? &jnt2 : &jnt1, nodes[e].iSibling);
    if (two) VisitWith(w, &jnt1, nodes[j2].iSibling);
    // j1's later siblings start from the parent's matrix, the current one.
    if (nodes[j1].iSibling >= 0) VisitMotion(w, nodes[j1].iSibling);
}

void VisitMotion(MotionWalk& w, Sint32 i)
{
    for (; i >= 0; i = w.nodes[i].iSibling) {
        const QNS_NODE& n = w.nodes[i];
        if (n.fType & (QNF_NODETYPE_SIIK_2BONE_JOINT1 | QNF_NODETYPE_SIIK_1BONE_JOINT)) {
            qnPushMatrix(w.mstk, nullptr);
            ChainStep(w, i);
            qnPopMatrix(w.mstk);
            // ChainStep walks the joint's later siblings itself, so the loop must end here or they
            // would be visited twice.
            return;
        }
        qnPushMatrix(w.mstk, nullptr);
        QNS_MATRIX* m = qnGetCurrentMatrix(w.mstk);
        Sint32 hide = 0;
        w.cursor = qnCalcNodeMotionCore(m, &hide, w.base, &n, i, w.mot, w.cursor, w.G, w.obj);
        WriteSlot(w.pal, n, m);
        if (w.status) {
            // The root scale has to be set before the status call below and before any child reads
            // it.
            if (i == 0 && w.flag) qngRootScale = qnEstimateMatrixScaling(m);
            if (hide) w.status[i] |= QNF_NODESTATUS_HIDE;
            qnCalcClipSetNodeStatus(w.status, w.nodes, i, m, qngRootScale, w.flag);
        }
        if (n.iChild >= 0) VisitMotion(w, n.iChild);
        qnPopMatrix(w.mstk);
    }
}

}  // namespace

QNE_BOOL qnCalcMatrixPaletteMotion(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                   const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                                   QNS_MATRIXSTACK* mstk, QNF_SETNODESTATUS flag)
{
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    Float G;
    // No frame to play at this time: the static pose is written instead.
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame))
        return qnCalcMatrixPalette(mtxpal, nodestatlist, obj, basemtx, mstk, flag);
    if (!CheckWalk(obj, mstk)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    qnSetCurrentMatrix(mstk, base);
    if (obj->nNode == 0) return QNE_TRUE;
    MotionWalk w = {mtxpal, nodestatlist, flag, obj, obj->pNodeList, base, mstk, mot, G, 0};
    VisitMotion(w, 0);
    return QNE_TRUE;
}

QNF_OBJECTSTATUS qnCheckObjectClipMotionCore(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                             const QNS_MATRIX* basemtx)
{
    QNS_MATRIX m = *Base(basemtx);
    if (obj->nNode > 0 && obj->pNodeList) {
        // The root's matrix under the motion, without its inverse bind matrix.
        qngSubMotIdx = qnCalcNodeMotionCore(&m, nullptr, Base(basemtx), &obj->pNodeList[0], 0, mot, 0, frame, obj);
    }
    QNF_CLIP r = qnCalcClip(&obj->Center, obj->Radius, &m);
    if (r & QNF_CLIP_OUTSIDE) r |= QNF_OBJECTSTATUS_INVISIBLE;
    return r & 0x3;
}

QNF_OBJECTSTATUS qnCheckObjectClipMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                         const QNS_MATRIX* basemtx)
{
    if (!mot) return qnCheckObjectClip(obj, basemtx);
    // All bits set marks a motion of the wrong kind; the normal result has only its two low bits.
    if (!(mot->fType & QNF_MOTIONTYPE_NODE)) return 0xFFFFFFFFu;
    Float G;
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame))
        return qnCheckObjectClip(obj, basemtx);
    return qnCheckObjectClipMotionCore(obj, mot, G, basemtx);
}
