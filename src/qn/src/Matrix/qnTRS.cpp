// Pose lists (one QNS_TRS per node): the initial pose, poses under a motion,
// blending a motion into poses, linking two pose lists, the palette walk of a
// pose list (with IK) and the palette of two motions linked by a ratio.
// Sections: [pose core] [poses] [blend and link] [palette from poses]
//           [linked motions]
#include "Matrix/qnMatrix_local.h"

#include <cstring>

using namespace qnlocal;

// ---- [pose core] -----------------------------------------------------------
namespace {

// Initial-pose angles: IK joints keep only their twist about the bone (X).
inline QNS_ROTATE_A32 PoseAngles(const QNS_NODE& n)
{
    if (n.fType & QNF_NODETYPE_SIIK_JOINT_MASK) return {n.Rotation.x, 0, 0};
    return n.Rotation;
}

inline QNS_QUATERNION PoseQuat(const QNS_NODE& n)
{
    QNS_QUATERNION q = {0.0f, 0.0f, 0.0f, 1.0f};
    if (n.fType & QNF_NODETYPE_NO_ROTATION) return q;
    const QNS_ROTATE_A32 r = PoseAngles(n);
    qnRotXYZtoQuat(&q, r.x, r.y, r.z, n.fType);
    return q;
}

// Assigns x, y and z one by one because the pose holds QNS_VECTORFAST while the callers have
// QNS_VECTOR.
inline void WritePose(QNS_TRS* p, const QNS_VECTOR& t, const QNS_QUATERNION& q, const QNS_VECTOR& s)
{
    p->Translation.x = t.x; p->Translation.y = t.y; p->Translation.z = t.z;
    p->Rotation = q;
    p->Scaling.x = s.x; p->Scaling.y = s.y; p->Scaling.z = s.z;
}

// Takes translation and scaling as stored, even when the node's type has the no-translation or
// no-scaling bit; only the no-rotation bit has an effect, through PoseQuat.
inline void InitialPose(QNS_TRS* p, const QNS_NODE& n)
{
    WritePose(p, n.Translation, PoseQuat(n), n.Scaling);
}

inline QNS_VECTOR Vec(const QNS_VECTORFAST& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Fills tv, sv and rq with the initial pose first, then lets the live submotions overwrite them,
// so the outputs are usable even with no channel. The three flags start at 0 and report only what
// the motion supplied, which is how the blend and link code tells driven components from static
// ones. Ids must rise through the submotion list, and a cursor handed on must go to a later node.
Sint32 qnCalcNodeMotionTRSCore(Sint32* tflag, Sint32* rflag, Sint32* sflag, QNS_VECTOR* tv, QNS_VECTOR* sv,
                               QNS_QUATERNION* rq, QNS_QUATERNION* invrq, const QNS_NODE* pNode, Sint32 NodeIdx,
                               const QNS_MOTION* pMot, Sint32 SubMotIdx, Float G, const QNS_OBJECT* pObj)
{
    const QNS_NODE& n = *pNode;
    *tv = n.Translation;
    *sv = n.Scaling;
    // Kept beside rq so that angles a channel leaves alone keep their initial values when the
    // quaternion is rebuilt.
    QNS_ROTATE_A32 r = PoseAngles(n);
    *rq = PoseQuat(n);
    // Must be taken before the loop, while rq still holds the initial rotation; ADD_ALL uses it to
    // cancel that rotation.
    if (invrq) {
        if (n.fType & QNF_NODETYPE_NO_ROTATION) *invrq = {0.0f, 0.0f, 0.0f, 1.0f};
        else qnInvertQuaternion(invrq, rq);
    }
    *tflag = *rflag = *sflag = 0;
    const Uint32 rtype = n.fType & QNF_NODETYPE_ROTATE_MASK;

    // Unless an entry with a larger Id is met, the start index goes back unchanged; entries of
    // earlier nodes are then passed over by the Id test. Hide channels match no branch below,
    // since a pose has no place for them.
    Sint32 cursor = SubMotIdx;
    for (Sint32 k = SubMotIdx; k < pMot->nSubmotion; ++k) {
        const QNS_SUBMOTION& sm = pMot->pSubmotion[k];
        if (sm.Id > NodeIdx) {
            cursor = k;
            break;
        }
        if (sm.Id < NodeIdx || sm.fType == 0 || !(sm.StartFrame <= G && G <= sm.EndFrame)) continue;
        Float f;
        if (!qnCalcMotionFrame(&f, sm.fIPType, sm.StartKeyFrame, sm.EndKeyFrame, G)) continue;
        if (sm.fType & QNF_SUBMOTION_ROTATION_MASK) {
            *rflag |= qnCalcMotionRotate(&sm, f, &r, rq, rtype);
        } else if (sm.fType & QNF_SUBMOTION_TRANSLATION_MASK) {
            *tflag |= qnCalcMotionTranslate(&sm, f, tv);
        } else if (sm.fType & QNF_SUBMOTION_SCALING_MASK) {
            *sflag |= qnCalcMotionScale(&sm, f, sv);
        } else if (sm.fType & QNF_SUBMOTION_USER_MASK) {
            CallNodeUserMotion(sm, f, NodeIdx, G, pMot, k, pObj);
        }
    }
    // Only Euler channels ran, so the quaternion is built from r now, once, after the last angle
    // channel. With bit 2 set, rq was already written by a channel.
    if (*rflag == 1) qnRotXYZtoQuat(rq, r.x, r.y, r.z, rtype);
    return cursor;
}

// ---- [poses] ---------------------------------------------------------------
QNE_BOOL qnCalcTRS(QNS_TRS* trs, const QNS_OBJECT* obj, Sint32 nodeidx)
{
    if (nodeidx < 0 || nodeidx >= obj->nNode) return QNE_FALSE;
    InitialPose(trs, obj->pNodeList[nodeidx]);
    return QNE_TRUE;
}

QNE_BOOL qnCalcTRSList(QNS_TRS* trslist, const QNS_OBJECT* obj)
{
    for (Sint32 i = 0; i < obj->nNode; ++i) InitialPose(&trslist[i], obj->pNodeList[i]);
    return QNE_TRUE;
}

QNE_BOOL qnCalcTRSMotion(QNS_TRS* trs, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MOTION* mot, Float frame)
{
    if (!IsNodeMotion(mot) || nodeidx < 0 || nodeidx >= obj->nNode) return QNE_FALSE;
    Float G;
    // A motion with no playable frame falls back to the initial pose, and that still counts as
    // success.
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame))
        return qnCalcTRS(trs, obj, nodeidx);
    Sint32 tf, rf, sf;
    QNS_VECTOR t, s;
    QNS_QUATERNION q;
    qnCalcNodeMotionTRSCore(&tf, &rf, &sf, &t, &s, &q, nullptr, &obj->pNodeList[nodeidx], nodeidx, mot, 0, G, obj);
    WritePose(trs, t, q, s);
    return QNE_TRUE;
}

QNE_BOOL qnCalcTRSListMotion(QNS_TRS* trslist, const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame)
{
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    Float G;
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame)) return qnCalcTRSList(trslist, obj);
    Sint32 cursor = 0;
    // Nodes are taken in rising index order so that the cursor from one node is a valid start for
    // the next; the submotion list is then not scanned from its beginning for each node.
    for (Sint32 i = 0; i < obj->nNode; ++i) {
        Sint32 tf, rf, sf;
        QNS_VECTOR t, s;
        QNS_QUATERNION q;
        cursor = qnCalcNodeMotionTRSCore(&tf, &rf, &sf, &t, &s, &q, nullptr, &obj->pNodeList[i], i, mot, cursor,
                                         G, obj);
        WritePose(&trslist[i], t, q, s);
    }
    return QNE_TRUE;
}

// ---- [blend and link] ------------------------------------------------------
namespace {

// Blends node i of the motion into dst from src; returns the next cursor.
Sint32 BlendNode(QNS_TRS* dst, const QNS_TRS* src, const QNS_OBJECT* obj, Sint32 i, const QNS_MOTION* mot, Float G,
                 Sint32 cursor, QNE_MOTIONBLEND mode)
{
    const QNS_NODE& n = obj->pNodeList[i];
    Sint32 tf, rf, sf;
    QNS_VECTOR t, s;
    QNS_QUATERNION q, q0inv;
    cursor = qnCalcNodeMotionTRSCore(&tf, &rf, &sf, &t, &s, &q, &q0inv, &n, i, mot, cursor, G, obj);
    const QNS_TRS srcPose = *src;  // dst may be src
    const QNS_VECTOR ts = Vec(srcPose.Translation), ss = Vec(srcPose.Scaling);
    const QNS_VECTOR tn = n.Translation, sn = n.Scaling;
    const bool any = tf || rf || sf;
    switch (mode) {
    case QNE_MOTIONBLEND_REPLACE_ALL:
        // One live channel is enough to replace the whole node: with only a rotation channel,
        // translation and scaling come from the initial pose, not from src. A node with no live
        // channel keeps src.
        if (any) WritePose(dst, t, q, s);
        else *dst = srcPose;
        break;
    case QNE_MOTIONBLEND_ADD_TRANSLATION:
        // Only the motion's offset from the initial translation is added, while rotation and
        // scaling are replaced. With src 5, motion 3 and initial 1 on an axis, the result is 5 + 3
        // - 1 = 7.
        if (any) WritePose(dst, {ts.x + t.x - tn.x, ts.y + t.y - tn.y, ts.z + t.z - tn.z}, q, s);
        else *dst = srcPose;
        break;
    case QNE_MOTIONBLEND_ADD_ALL: {
        // Here each component is judged by its own flag, so one without a channel keeps the source
        // value.
        const QNS_VECTOR tr = tf ? QNS_VECTOR{ts.x + t.x - tn.x, ts.y + t.y - tn.y, ts.z + t.z - tn.z} : ts;
        QNS_QUATERNION qr = srcPose.Rotation;
        if (rf) {
            // The inverse removes the initial rotation and q puts the motion's in its place, so a
            // motion that stays at the initial rotation leaves src unchanged. Quaternion products
            // do not commute, so the order of the two calls matters.
            qnMultiplyQuaternion(&qr, &qr, &q0inv);
            qnMultiplyQuaternion(&qr, &qr, &q);
        }
        // Scaling is combined as a ratio to the initial scaling: src 2, motion 3 and initial 1.5
        // give 2 * 3 / 1.5 = 4. The node's own scaling must be non-zero on each axis, as it is the
        // divisor.
        const QNS_VECTOR sr = sf ? QNS_VECTOR{ss.x * s.x / sn.x, ss.y * s.y / sn.y, ss.z * s.z / sn.z} : ss;
        WritePose(dst, tr, qr, sr);
        break;
    }
    // An unknown mode leaves dst as it was; the cursor still moves on.
    default:
        break;
    }
    return cursor;
}

}  // namespace

QNE_BOOL qnBlendMotion(QNS_TRS* dstpose, const QNS_TRS* srcpose, const QNS_OBJECT* obj, const QNS_MOTION* mot,
                       Float frame, QNE_MOTIONBLEND blendmode)
{
    if (!IsNodeMotion(mot)) return QNE_FALSE;
    Float G;
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        // Nothing plays, so the source pose passes through unchanged. memmove allows the two lists
        // to overlap.
        if (dstpose != srcpose && obj->nNode > 0)
            std::memmove(dstpose, srcpose, sizeof(QNS_TRS) * size_t(obj->nNode));
        return QNE_TRUE;
    }
    Sint32 cursor = 0;
    // In place works because entry i is read in full before it is written. A dstpose shifted one
    // entry past srcpose would not: writing entry 0 would overwrite source entry 1.
    for (Sint32 i = 0; i < obj->nNode; ++i)
        cursor = BlendNode(&dstpose[i], &srcpose[i], obj, i, mot, G, cursor, blendmode);
    return QNE_TRUE;
}

QNE_BOOL qnBlendMotionNode(QNS_TRS* dsttrs, const QNS_TRS* srctrs, const QNS_OBJECT* obj, Sint32 inode,
                           const QNS_MOTION* mot, Float frame, QNE_MOTIONBLEND blendmode)
{
    if (!IsNodeMotion(mot) || inode < 0 || inode >= obj->nNode) return QNE_FALSE;
    Float G;
    if (!qnCalcMotionFrame(&G, mot->fType, mot->StartFrame, mot->EndFrame, frame)) {
        if (dsttrs != srctrs) *dsttrs = *srctrs;
        return QNE_TRUE;
    }
    // Scans from submotion 0, as no earlier node has supplied a cursor.
    BlendNode(dsttrs, srctrs, obj, inode, mot, G, 0, blendmode);
    return QNE_TRUE;
}

void qnLinkMotion(QNS_TRS* dstpose, const QNS_TRS* pose0, const QNS_TRS* pose1, Sint32 nnode, Float ratio)
{
    for (Sint32 i = 0; i < nnode; ++i) {
        // Copied first so that dstpose may be pose0 or pose1.
        const QNS_TRS a = pose0[i], b = pose1[i];
        QNS_TRS& d = dstpose[i];
        // Ratio 0 gives pose0 and ratio 1 gives pose1; going from 2 to 6 at 0.25 gives 2 + 4 *
        // 0.25 = 3. The ratio is not clamped here, so values outside 0 to 1 extrapolate.
        d.Translation.x = a.Translation.x + (b.Translation.x - a.Translation.x) * ratio;
        d.Translation.y = a.Translation.y + (b.Translation.y - a.Translation.y) * ratio;
        d.Translation.z = a.Translation.z + (b.Translation.z - a.Translation.z) * ratio;
        d.Scaling.x = a.Scaling.x + (b.Scaling.x - a.Scaling.x) * ratio;
        d.Scaling.y = a.Scaling.y + (b.Scaling.y - a.Scaling.y) * ratio;
        d.Scaling.z = a.Scaling.z + (b.Scaling.z - a.Scaling.z) * ratio;
        qnSlerpQuaternion(&d.Rotation, &a.Rotation, &b.Rotation, ratio);
    }
}

// ---- [palette from poses] --------------------------------------------------
namespace {

struct PoseWalk {
    QNS_MATRIX*       pal;
    QNF_NODESTATUS*   status;
    QNF_SETNODESTATUS flag;
    const QNS_NODE*   nodes;
    const QNS_TRS*    trs;
    const QNS_MATRIX* base;
    QNS_MATRIXSTACK*  mstk;
};

void VisitPose(const PoseWalk& w, Sint32 i);

void VisitPoseWith(const PoseWalk& w, const QNS_MATRIX* m, Sint32 i)
{
    if (i < 0) return;
    qnPushMatrix(w.mstk, m);
    VisitPose(w, i);
    qnPopMatrix(w.mstk);
}

void PoseChain(const PoseWalk& w, Sint32 j1)
{
    const QNS_NODE* nodes = w.nodes;
    const bool two = !(nodes[j1].fType & QNF_NODETYPE_SIIK_1BONE_JOINT);
    const Sint32 j2 = two ? nodes[j1].iChild : -1;
    const Sint32 e = two ? nodes[j2].iChild : nodes[j1].iChild;
    QNS_MATRIX jnt1 = *qnGetCurrentMatrix(w.mstk), jnt2, L1, L2, E;
    // Joints contribute their rotation and X scale only; their pose translations and Y and Z
    // scales are not read.
    qnMakeQuaternionMatrix(&L1, &w.trs[j1].Rotation);
    qnScaleMatrix(&L1, &L1, w.trs[j1].Scaling.x, 1.0f, 1.0f);
    if (two) {
        qnMakeQuaternionMatrix(&L2, &w.trs[j2].Rotation);
        qnScaleMatrix(&L2, &L2, w.trs[j2].Scaling.x, 1.0f, 1.0f);
    }
    const QNS_TRS& pe = w.trs[e];
    qnMakeQuaternionMatrix(&E, &pe.Rotation);
    qnScaleMatrix(&E, &E, pe.Scaling.x, pe.Scaling.y, pe.Scaling.z);
    // The effector's pose translation is a position in base space, so it goes through the base
    // matrix and not through the parent joint.
    SetBaseTranslation(&E, w.base, Vec(pe.Translation));
    if (two)
        qnCalc2BoneSIIK(&jnt1, &L1, &jnt2, &L2, &E, nodes[j1].SIIKBoneLength, nodes[j2].SIIKBoneLength,
                        (nodes[j2].fType & QNF_NODETYPE_SIIK_ZPREF) ? QNE_TRUE : QNE_FALSE);
    else
        qnCalc1BoneSIIK(&jnt1, &L1, &E, nodes[j1].SIIKBoneLength);
    if (nodes[e].fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(&E, w.base);

    WriteSlot(w.pal, nodes[j1], &jnt1, false);
    if (two) WriteSlot(w.pal, nodes[j2], &jnt2, false);
    WriteSlot(w.pal, nodes[e], &E, false);
    if (w.status) {
        qnCalcClipSetNodeStatus(w.status, nodes, j1, &jnt1, qngRootScale, w.flag);
        if (two) qnCalcClipSetNodeStatus(w.status, nodes, j2, &jnt2, qngRootScale, w.flag);
        qnCalcClipSetNodeStatus(w.status, nodes, e, &E, qngRootScale, w.flag);
    }
    VisitPoseWith(w, &E, nodes[e].iChild);
    // The effector's siblings are children of the last joint and the second joint's siblings are
    // children of j1, so each list starts from that parent's matrix.
    VisitPoseWith(w, two ? &jnt2 : &jnt1, nodes[e].iSibling);
    if (two) VisitPoseWith(w, &jnt1, nodes[j2].iSibling);
    if (nodes[j1].iSibling >= 0) VisitPose(w, nodes[j1].iSibling);
}

void VisitPose(const PoseWalk& w, Sint32 i)
{
    for (; i >= 0; i = w.nodes[i].iSibling) {
        const QNS_NODE& n = w.nodes[i];
        if (n.fType & (QNF_NODETYPE_SIIK_1BONE_JOINT | QNF_NODETYPE_SIIK_2BONE_JOINT1)) {
            qnPushMatrix(w.mstk, nullptr);
            PoseChain(w, i);
            qnPopMatrix(w.mstk);
            // PoseChain has already walked the later siblings.
            return;
        }
        qnPushMatrix(w.mstk, nullptr);
        QNS_MATRIX* m = qnGetCurrentMatrix(w.mstk);
        PoseTransform(m, n, w.trs[i], w.base);
        WriteSlot(w.pal, n, m);
        if (w.status) {
            if (i == 0 && w.flag) qngRootScale = qnEstimateMatrixScaling(m);
            qnCalcClipSetNodeStatus(w.status, w.nodes, i, m, qngRootScale, w.flag);
        }
        if (n.iChild >= 0) VisitPose(w, n.iChild);
        qnPopMatrix(w.mstk);
    }
}

}  // namespace

QNE_BOOL qnCalcMatrixPaletteTRSList(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                    const QNS_TRS* trslist, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk,
                                    QNF_SETNODESTATUS flag)
{
    // Checked before the stack or the palette is touched, so a failed call changes neither.
    if (!CheckWalk(obj, mstk)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    qnSetCurrentMatrix(mstk, base);
    if (obj->nNode == 0) return QNE_TRUE;
    const PoseWalk w = {mtxpal, nodestatlist, flag, obj->pNodeList, trslist, base, mstk};
    VisitPose(w, 0);
    return QNE_TRUE;
}

// ---- [linked motions] ------------------------------------------------------
namespace {

struct LinkWalk {
    QNS_MATRIX*       pal;
    QNF_NODESTATUS*   status;
    QNF_SETNODESTATUS flag;
    const QNS_OBJECT* obj;
    const QNS_MATRIX* base;
    QNS_MATRIXSTACK*  mstk;
    const QNS_MOTION* mot[2];
    Float             G[2];
    Sint32            cursor[2];
    Float             ratio;
};

// Samples both motions for each node and mixes the local values before building the matrix. IK
// joints and effectors take the same steps as plain nodes: no chain is solved here.
void VisitLink(LinkWalk& w, Sint32 i)
{
    const QNS_NODE* nodes = w.obj->pNodeList;
    for (; i >= 0; i = nodes[i].iSibling) {
        const QNS_NODE& n = nodes[i];
        Sint32 tf[2], rf[2], sf[2];
        QNS_VECTOR t[2], s[2];
        QNS_QUATERNION q[2];
        // Each motion has its own submotion list, so the two cursors advance separately. A motion
        // without a channel supplies the initial value, so the mix is then between the other
        // motion's channel and the initial pose.
        for (int k = 0; k < 2; ++k)
            w.cursor[k] = qnCalcNodeMotionTRSCore(&tf[k], &rf[k], &sf[k], &t[k], &s[k], &q[k], nullptr, &n, i,
                                                  w.mot[k], w.cursor[k], w.G[k], w.obj);
        const Float a = 1.0f - w.ratio, b = w.ratio;
        qnPushMatrix(w.mstk, nullptr);
        QNS_MATRIX* m = qnGetCurrentMatrix(w.mstk);
        // With no channel in either motion both values are the node's own, and using t[0] directly
        // avoids rounding from the weights. At ratio 0.25, 4 and 8 mix to 0.75 * 4 + 0.25 * 8 = 5.
        if (tf[0] || tf[1])
            qnTranslateMatrix(m, m, a * t[0].x + b * t[1].x, a * t[0].y + b * t[1].y, a * t[0].z + b * t[1].z);
        else
            qnTranslateMatrix(m, m, t[0].x, t[0].y, t[0].z);
        InheritOrientation(m, n.fType, w.base);
        QNS_QUATERNION qr = q[0];
        if (rf[0] || rf[1]) qnSlerpQuaternion(&qr, &q[0], &q[1], w.ratio);
        qnQuaternionMatrix(m, m, &qr);
        if (sf[0] || sf[1])
            qnScaleMatrix(m, m, a * s[0].x + b * s[1].x, a * s[0].y + b * s[1].y, a * s[0].z + b * s[1].z);
        else
            qnScaleMatrix(m, m, s[0].x, s[0].y, s[0].z);
        WriteSlot(w.pal, n, m);
        if (w.status) {
            if (i == 0 && w.flag) qngRootScale = qnEstimateMatrixScaling(m);
            qnCalcClipSetNodeStatus(w.status, nodes, i, m, qngRootScale, w.flag);
        }
        if (n.iChild >= 0) VisitLink(w, n.iChild);
        qnPopMatrix(w.mstk);
    }
}

}  // namespace

QNE_BOOL qnCalcMatrixPaletteLinkMotion(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                       const QNS_MOTION* mot0, Float frame0, const QNS_MOTION* mot1, Float frame1,
                                       Float ratio, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk,
                                       QNF_SETNODESTATUS flag)
{
    const bool node0 = IsNodeMotion(mot0), node1 = IsNodeMotion(mot1);
    // With only one usable motion it plays alone at full weight and the ratio is ignored; with
    // none, nothing is written.
    if (!node0 || !node1) {
        if (node0) return qnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot0, frame0, basemtx, mstk, flag);
        if (node1) return qnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot1, frame1, basemtx, mstk, flag);
        return QNE_FALSE;
    }
    Float G0, G1;
    if (!qnCalcMotionFrame(&G0, mot0->fType, mot0->StartFrame, mot0->EndFrame, frame0))
        return qnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot1, frame1, basemtx, mstk, flag);
    if (!qnCalcMotionFrame(&G1, mot1->fType, mot1->StartFrame, mot1->EndFrame, frame1))
        return qnCalcMatrixPaletteMotion(mtxpal, nodestatlist, obj, mot0, G0, basemtx, mstk, flag);
    if (!CheckWalk(obj, mstk)) return QNE_FALSE;
    const QNS_MATRIX* base = Base(basemtx);
    qnSetCurrentMatrix(mstk, base);
    if (obj->nNode == 0) return QNE_TRUE;
    LinkWalk w = {mtxpal, nodestatlist, flag, obj, base, mstk, {mot0, mot1}, {G0, G1}, {0, 0}, ratio};
    VisitLink(w, 0);
    return QNE_TRUE;
}
