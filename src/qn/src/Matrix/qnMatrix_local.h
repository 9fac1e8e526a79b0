// Helpers shared by the matrix files of qn only: the per-node transform
// steps every walk follows, and the checks a walk makes before it starts.
#pragma once
#include "Matrix/qnMatrixPalette.h"

#include "PxError.h"

// Root scale estimated from node 0 by the last walk that asked for status.
extern Float qngRootScale;

namespace qnlocal {

inline const QNS_MATRIX* Base(const QNS_MATRIX* basemtx) { return basemtx ? basemtx : &qngUnitMatrix; }

// Hands a user channel's key at frame f to the installed user-motion callback.
inline void CallNodeUserMotion(const QNS_SUBMOTION& sm, Float f, Sint32 NodeIdx, Float G, const QNS_MOTION* pMot,
                               Sint32 k, const QNS_OBJECT* pObj)
{
    QNS_NODEUSRMOT_CALLBACK_VAL val;
    if (!qnCalcMotionUserData(&val, &sm, f)) return;
    val.iNode = NodeIdx;
    val.Frame = G;
    val.pMotion = pMot;
    val.iSubmot = k;
    val.fSubmotType = sm.fType;
    val.fSubmotIPType = sm.fIPType;
    val.pObject = pObj;
    qngNodeUserMotionCallbackFunc(&val);
}

inline void Copy3x3(QNS_MATRIX* dst, const QNS_MATRIX* src)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) dst->m[4 * c + r] = src->m[4 * c + r];
}

// Rescales column c (rows 0..2) to unit length. A column of length 0 (a
// parent scaled to nothing) has no direction to keep and stays 0.
inline void qnNormalizeColumn(QNS_MATRIX* m, int c)
{
    Float* v = &m->m[4 * c];
    const Float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(sq > 0.0f)) return;
    const Float n = qnInvertSqrt(sq);
    v[0] *= n;
    v[1] *= n;
    v[2] *= n;
}

inline void NormalizeColumns(QNS_MATRIX* m, Uint32 fType)
{
    if (fType & QNF_NODETYPE_NORMALIZE_X) qnNormalizeColumn(m, 0);
    if (fType & QNF_NODETYPE_NORMALIZE_Y) qnNormalizeColumn(m, 1);
    if (fType & QNF_NODETYPE_NORMALIZE_Z) qnNormalizeColumn(m, 2);
}

// The inherited-orientation step: the base's 3x3 part, or the normalise bits.
inline void InheritOrientation(QNS_MATRIX* m, Uint32 fType, const QNS_MATRIX* base)
{
    if (fType & QNF_NODETYPE_BASE_ORIENTATION) Copy3x3(m, base);
    else NormalizeColumns(m, fType);
}

// Euler angles in the node's order; zero angles are skipped.
inline void RotateEuler(QNS_MATRIX* m, const QNS_ROTATE_A32& r, Uint32 fType)
{
    switch (fType & QNF_NODETYPE_ROTATE_MASK) {
    case QNF_NODETYPE_ROTATE_XZY: qnRotateXZYMatrix(m, m, r.x, r.y, r.z); break;
    case QNF_NODETYPE_ROTATE_ZXY: qnRotateZXYMatrix(m, m, r.x, r.y, r.z); break;
    default: qnRotateXYZMatrix(m, m, r.x, r.y, r.z); break;
    }
}

// Translation column set to base * t (absolute position in base space).
inline void SetBaseTranslation(QNS_MATRIX* m, const QNS_MATRIX* base, const QNS_VECTOR& t)
{
    QNS_VECTOR p;
    qnTransformVector(&p, base, &t);
    qnCopyVectorMatrixTranslation(m, &p);
}

// The static-pose transform of one node (translation, inherited orientation,
// rotation, scaling), applied to m which holds the parent's matrix.
inline void NodeTransform(QNS_MATRIX* m, const QNS_NODE& n, const QNS_MATRIX* base)
{
    if (!(n.fType & QNF_NODETYPE_NO_TRANSLATION)) {
        if (n.fType & QNF_NODETYPE_SIIK_EFFECTOR) SetBaseTranslation(m, base, n.Translation);
        else qnTranslateMatrix(m, m, n.Translation.x, n.Translation.y, n.Translation.z);
    }
    InheritOrientation(m, n.fType, base);
    if (!(n.fType & QNF_NODETYPE_NO_ROTATION)) RotateEuler(m, n.Rotation, n.fType);
    if (!(n.fType & QNF_NODETYPE_NO_SCALING)) qnScaleMatrix(m, m, n.Scaling.x, n.Scaling.y, n.Scaling.z);
}

// The pose transform: T(pose translation), inherited orientation, R(q), S.
inline void PoseTransform(QNS_MATRIX* m, const QNS_NODE& n, const QNS_TRS& p, const QNS_MATRIX* base)
{
    qnTranslateMatrix(m, m, p.Translation.x, p.Translation.y, p.Translation.z);
    InheritOrientation(m, n.fType, base);
    qnQuaternionMatrix(m, m, &p.Rotation);
    qnScaleMatrix(m, m, p.Scaling.x, p.Scaling.y, p.Scaling.z);
}

// Palette slot of a node: its world matrix, times InvInitMtx unless the node
// says not to (chain nodes always take it).
inline void WriteSlot(QNS_MATRIX* pal, const QNS_NODE& n, const QNS_MATRIX* world, bool honourNoInv = true)
{
    if (n.iMatrix == -1) return;
    if (honourNoInv && (n.fType & QNF_NODETYPE_NO_INVINITMTX)) pal[n.iMatrix] = *world;
    else qnMultiplyMatrix(&pal[n.iMatrix], world, &n.InvInitMtx);
}

// The checks of a stack walk: a valid tree, and room on the stack for its
// deepest level above the current index.
inline bool CheckWalk(const QNS_OBJECT* obj, const QNS_MATRIXSTACK* mstk)
{
    Sint32 depth = 0;
    if (!qnCheckNodeTree(obj, &depth)) return false;
    if (Uint64(mstk->StackIdx) + Uint64(depth) >= Uint64(mstk->nMtx)) {
#if PX_DEBUG
        PxErrorPrint("qn: matrix stack of %u holds no tree of depth %d", mstk->nMtx, depth);
#endif
        return false;
    }
    return true;
}

inline bool IsNodeMotion(const QNS_MOTION* mot) { return mot && (mot->fType & QNF_MOTIONTYPE_NODE); }

// Is node i an effector whose chain starts above it (its parent a one-bone
// joint, or a second joint)?
inline bool IsChainEffector(const QNS_NODE* nodes, Sint32 i)
{
    const Sint32 p = nodes[i].iParent;
    return p >= 0 && (nodes[p].fType & (QNF_NODETYPE_SIIK_1BONE_JOINT | QNF_NODETYPE_SIIK_2BONE_JOINT2));
}

}  // namespace qnlocal
