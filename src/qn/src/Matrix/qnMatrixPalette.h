// Node trees into matrices: the palette walk of the initial pose and under a
// node motion, node-status lists, one- and two-bone IK, matrix lists and
// single-node matrices, pose lists with blending and linking, node names and
// the user-motion settings.
// A null base matrix stands for the unit matrix everywhere; a null status
// list skips all status work (and the depths with it). Functions that
// walk a tree return QNE_FALSE without writing when the model's node data is
// bad (qnCheckNodeTree), when the matrix stack is too shallow for the tree,
// or when the motion is not a node motion; otherwise QNE_TRUE.
// The walks keep module-level context: not re-entrant, one thread, and a
// callback must not start another walk.
// Sections: [palette and status] [motion and IK] [matrix lists] [poses]
#pragma once
#include "Node/qnMotion.h"
#include "System/qnSystem.h"

// ---- [palette and status] --------------------------------------------------
QNE_BOOL qnCalcMatrixPalette(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                             const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk, QNF_SETNODESTATUS flag);
// dst[i] = src * srclist[i] (or src when srclist is null), i < num; in place allowed.
void qnCalcMatrixPaletteMultiplyMatrix(QNS_MATRIX* dstpal, const QNS_MATRIX* src, const QNS_MATRIX* srcpal,
                                       Sint32 num);
void qnCalcMatrixListMultiplyMatrix(QNS_MATRIX* dstlist, const QNS_MATRIX* src, const QNS_MATRIX* srclist,
                                    Sint32 num);
void qnSetUpNodeStatusList(QNF_NODESTATUS* nodestatlist, Sint32 num, QNF_SETNODESTATUS flag);
void qnSetUpNodeStatusList2(QNF_NODESTATUS* nodestatlist, Float* nodedepth, Sint32 num, QNF_SETNODESTATUS flag);
QNE_BOOL qnCalcNodeStatusListInitialPose(QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                         const QNS_MATRIX* basemtx, QNF_SETNODESTATUS flag);
QNE_BOOL qnCalcNodeStatusListInitialPose2(QNF_NODESTATUS* nodestatlist, Float* nodedepth, const QNS_OBJECT* obj,
                                          const QNS_MATRIX* basemtx, QNF_SETNODESTATUS flag);
QNE_BOOL qnCalcNodeStatusListMatrixPalette(QNF_NODESTATUS* nodestatlist, const QNS_MATRIX* mtxpal,
                                           const QNS_OBJECT* obj, QNF_SETNODESTATUS flag);
// Sets the hide bit of every node a hide channel hides at frame; never clears.
// The motion's Ids must be valid nodes of the list (nNode entries).
QNE_BOOL qnCalcNodeHideMotion(QNF_NODESTATUS* nodestatlist, Sint32 nNode, const QNS_MOTION* mot, Float frame);

Sint32      qnGetNodeIndex(const QNS_NODENAMELIST* pNodeNameList, const char* NodeName);  // -1 if absent
const char* qnGetNodeName(const QNS_NODENAMELIST* pNodeNameList, Sint32 NodeIndex);       // null if absent

void  qnSetNodeUserMotionCallback(QNS_NODEUSRMOT_CALLBACK_FUNC func);  // null removes it
QNS_NODEUSRMOT_CALLBACK_FUNC qnGetNodeUserMotionCallback();
void  qnSetNodeUserMotionTriggerTime(Float t);

// ---- [motion and IK] -------------------------------------------------------
QNE_BOOL qnCalcMatrixPaletteMotion(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                   const QNS_MOTION* mot, Float frame, const QNS_MATRIX* basemtx,
                                   QNS_MATRIXSTACK* mstk, QNF_SETNODESTATUS flag);
// One node's transform under the motion applied to pNodeMtx (the parent's
// matrix on entry); frame is the mapped motion frame; returns the submotion
// cursor for the next node. pHideFlag may be null; pObj goes to the
// user-motion callback record.
Sint32 qnCalcNodeMotionCore(QNS_MATRIX* pNodeMtx, Sint32* pHideFlag, const QNS_MATRIX* pBaseMtx,
                            const QNS_NODE* pNode, Sint32 NodeIdx, const QNS_MOTION* pMot, Sint32 SubMotIdx,
                            Float frame, const QNS_OBJECT* pObj);
// Chains solved in place: on entry jnt1mtx holds J1's parent world matrix,
// the mot matrices the joints' local matrices and effmtx the effector's local
// orientation with its world target as translation; on return world matrices.
// A target at the joint, or (for the first turn) on its local Z axis, skips
// that aiming turn instead of dividing by zero.
void qnCalc1BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt1motmtx, QNS_MATRIX* effmtx, Float lbone1);
void qnCalc2BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt1motmtx, QNS_MATRIX* jnt2mtx, QNS_MATRIX* jnt2motmtx,
                     QNS_MATRIX* effmtx, Float lbone1, Float lbone2, QNE_BOOL zpref);
void qnAdjustMatrixXaxis(QNS_MATRIX* mtx, const QNS_VECTOR* pos);
void qnCalcCosineTheorem(Float* sin, Float* cos, Float a, Float b, Float c);
void qnCalcCosineTheorem2(Float* sin0, Float* cos0, Float* sin1, Float* cos1, Float a, Float b, Float c);
void qnRotateXMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c);
void qnRotateYMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c);
void qnRotateZMatrixSinCosFast(QNS_MATRIX* mtx, Float s, Float c);
// Below this length a target counts as lying at the joint or on its axis.
constexpr Float QN_SIIK_EPSILON = 1.0e-6f;

extern Sint32 qngSubMotIdx;  // submotion cursor after the last object test under a motion
QNF_OBJECTSTATUS qnCheckObjectClipMotion(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                         const QNS_MATRIX* basemtx);
QNF_OBJECTSTATUS qnCheckObjectClipMotionCore(const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                             const QNS_MATRIX* basemtx);

// ---- [matrix lists] (one world matrix per node, in index order) ------------
QNE_BOOL qnCalcMatrixList(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcMatrixListMotion(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame,
                                const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcMatrixListTRSList(QNS_MATRIX* mtxlist, const QNS_OBJECT* obj, const QNS_TRS* trslist,
                                 const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcMatrixTRSList1BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* effmtx, const QNS_OBJECT* obj,
                                      const QNS_TRS* trslist, const QNS_MATRIX* basemtx, Sint32 jnt1idx);
QNE_BOOL qnCalcMatrixTRSList2BoneSIIK(QNS_MATRIX* jnt1mtx, QNS_MATRIX* jnt2mtx, QNS_MATRIX* effmtx,
                                      const QNS_OBJECT* obj, const QNS_TRS* trslist, const QNS_MATRIX* basemtx,
                                      Sint32 jnt1idx);
QNE_BOOL qnCalcMatrixPaletteMatrixList(QNS_MATRIX* mtxpal, const QNS_OBJECT* obj, const QNS_MATRIX* mtxlist,
                                       const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcNodeMatrix(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcNodeMatrixMotion(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MOTION* mot,
                                Float frame, const QNS_MATRIX* basemtx);
QNE_BOOL qnCalcNodeMatrixTRSList(QNS_MATRIX* mtx, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_TRS* trslist,
                                 const QNS_MATRIX* basemtx);

// ---- [poses] (one QNS_TRS per node) ----------------------------------------
enum QNE_MOTIONBLEND : Sint32 {
    QNE_MOTIONBLEND_REPLACE_ALL     = 0,
    QNE_MOTIONBLEND_ADD_TRANSLATION = 1,
    QNE_MOTIONBLEND_ADD_ALL         = 2,
};

QNE_BOOL qnCalcTRS(QNS_TRS* trs, const QNS_OBJECT* obj, Sint32 nodeidx);
QNE_BOOL qnCalcTRSList(QNS_TRS* trslist, const QNS_OBJECT* obj);
QNE_BOOL qnCalcTRSMotion(QNS_TRS* trs, const QNS_OBJECT* obj, Sint32 nodeidx, const QNS_MOTION* mot, Float frame);
QNE_BOOL qnCalcTRSListMotion(QNS_TRS* trslist, const QNS_OBJECT* obj, const QNS_MOTION* mot, Float frame);
Sint32 qnCalcNodeMotionTRSCore(Sint32* tflag, Sint32* rflag, Sint32* sflag, QNS_VECTOR* tv, QNS_VECTOR* sv,
                               QNS_QUATERNION* rq, QNS_QUATERNION* invrq, const QNS_NODE* pNode, Sint32 NodeIdx,
                               const QNS_MOTION* pMot, Sint32 SubMotIdx, Float frame, const QNS_OBJECT* pObj);
QNE_BOOL qnBlendMotion(QNS_TRS* dstpose, const QNS_TRS* srcpose, const QNS_OBJECT* obj, const QNS_MOTION* mot,
                       Float frame, QNE_MOTIONBLEND blendmode);
QNE_BOOL qnBlendMotionNode(QNS_TRS* dsttrs, const QNS_TRS* srctrs, const QNS_OBJECT* obj, Sint32 inode,
                           const QNS_MOTION* mot, Float frame, QNE_MOTIONBLEND blendmode);
void qnLinkMotion(QNS_TRS* dstpose, const QNS_TRS* pose0, const QNS_TRS* pose1, Sint32 nnode, Float ratio);
QNE_BOOL qnCalcMatrixPaletteTRSList(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                    const QNS_TRS* trslist, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk,
                                    QNF_SETNODESTATUS flag);
QNE_BOOL qnCalcMatrixPaletteLinkMotion(QNS_MATRIX* mtxpal, QNF_NODESTATUS* nodestatlist, const QNS_OBJECT* obj,
                                       const QNS_MOTION* mot0, Float frame0, const QNS_MOTION* mot1, Float frame1,
                                       Float ratio, const QNS_MATRIX* basemtx, QNS_MATRIXSTACK* mstk,
                                       QNF_SETNODESTATUS flag);
