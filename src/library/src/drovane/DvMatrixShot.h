// Matrix shots and posture shots. A matrix shot is one caller buffer holding
// what the graphics library needs to draw one pose of a model: a matrix per
// node, the model's matrix palette, and a flag, a status word and a depth per
// node. A posture shot holds one pose as a TRS record per node. This module
// lays both out in caller buffers and fills them from the initial pose, a
// motion, two linked motions, a blend or a posture. The headers hold
// pointers: their sizes come from sizeof, and every array starts on a
// 16-byte boundary of a 16-byte-aligned buffer.
#pragma once
#include "Node/qnMotion.h"
#include "Node/qnObject.h"
#include "PxMathTypes.h"
#include "PxTypes.h"

#include <cstdint>

class DvModel;
class DvMotion;

typedef PxUint16 ZtNodeFlag;     // 4: hidden node
constexpr ZtNodeFlag ZT_NODE_FLAG_HIDE = 4;
typedef QNS_TRS ZtPosture;

struct alignas(16) DvQnMatrixShot {
    PxSint32        m_nNode;
    PxSint32        m_nMtxPal;
    PxMatrix*       m_pMtxList;      // m_nNode node matrices, right after the header
    PxMatrix*       m_pMtxPalette;   // m_nMtxPal palette matrices
    ZtNodeFlag*     m_pFlag;         // m_nNode flags
    QNF_NODESTATUS* m_pNnNodeStat;   // m_nNode status words
    PxFloat32*      m_pNodeDepth;    // m_nNode depths; null in a copy
};
typedef DvQnMatrixShot DvMatrixShot;
static_assert(sizeof(DvQnMatrixShot) % 16 == 0);

struct alignas(16) DvPostureShot {
    PxSint32    num_node;
    ZtPosture*  posture;   // num_node TRS records, right after the header
    ZtNodeFlag* flag;      // num_node flags; not initialised here
};
static_assert(sizeof(DvPostureShot) % 16 == 0);

// Node flags handed to the matrix makers: bits 0x40000 and 0x80000 of
// system_flag select the node for the model function, builtin_flag is its
// parameter (wide enough for an address).
struct _tDvQnTree {
    PxUint32  system_flag;
    uintptr_t builtin_flag;
};
typedef _tDvQnTree DvQnTree;
constexpr PxUint32 DV_QNTREE_CALLBACK_MASK = 0x40000 | 0x80000;

// The model function: called for each flagged node with its number, its
// freshly built matrix (whatever it writes there the children inherit) and
// the node's builtin_flag.
typedef void (*DvModelFunction)(PxSint32 node, PxMatrix* mtx, uintptr_t param);
// Installs func; null leaves the installed one. True.
PxBool          DvCallbackSetModelFunction(DvModelFunction func);
DvModelFunction DvCallbackGetModelFunction();

// ---- sizes and layout ----
// A null model stops with the framework's error trap.
size_t DvMatrixShotGetSize(const DvModel* model);
void   DvInitMatrixShot(DvMatrixShot* shot, const DvModel* model);
// A copy of an existing shot without depths; 0 for null.
size_t   DvMatrixShotGetSizeMatrixShot(const DvMatrixShot* shot);
PxSint32 DvMatrixShotCopy(DvMatrixShot* dst, const DvMatrixShot* src);   // 0 when either is null, else 1
size_t   DvPostureShotGetSize(const DvModel* model);
void     DvInitPostureShot(DvPostureShot* ps, const DvModel* model);

// ---- matrix-shot makers (node matrices only; nodeFlag may be null) ----
PxSint32 DvMatrixShotMakeByModel(DvMatrixShot* shot, const DvModel* model, const DvQnTree* nodeFlag);
PxSint32 DvMatrixShotMakeByMotion(DvMatrixShot* shot, const DvModel* model, const DvMotion* motion,
                                  PxFloat32 frame, const DvQnTree* nodeFlag);
PxSint32 DvMatrixShotMakeByMotionLink(DvMatrixShot* shot, const DvModel* model, const DvMotion* motion1,
                                      PxFloat32 frame1, const DvMotion* motion2, PxFloat32 frame2,
                                      PxFloat32 rate, const DvQnTree* nodeFlag);
PxSint32 DvMatrixShotMakeByPostureShot(DvMatrixShot* shot, const DvModel* model, const DvPostureShot* posture,
                                       const DvQnTree* nodeFlag);
PxSint32 DvMatrixShotMakeByPostureShotLink(DvMatrixShot* shot, const DvModel* model, const DvPostureShot* posture,
                                           const DvMotion* motion, PxFloat32 frame, PxFloat32 rate);
// Copies count matrices into node matrices top .. top + count - 1; 0 (with
// ZT_ERRNO_BAD_NODE_COUNT) when the range passes the node count.
PxSint32        DvCopyMatrixShotMatrix(DvMatrixShot* dst, int top, const PxMatrix* matrices, int count);
const PxMatrix* DvMatrixShotGetMatrix(const DvMatrixShot* shot, int n);
PxSint32        DvMatrixShotSetMatrix(DvMatrixShot* shot, const DvModel* model, int n, const PxMatrix* matrix);

// ---- posture-shot makers (TRS records only; each 1) ----
PxSint32 DvPostureShotMakeByModel(DvPostureShot* ps, const DvModel* model);
PxSint32 DvPostureShotMakeByMotion(DvPostureShot* ps, const DvModel* model, const DvMotion* motion,
                                   PxFloat32 frame);
PxSint32 DvPostureShotMakeByMotionLink(DvPostureShot* ps, const DvModel* model, const DvMotion* motion1,
                                       PxFloat32 frame1, const DvMotion* motion2, PxFloat32 frame2, PxFloat32 rate);
PxSint32 DvPostureShotMakeByPostureShotLink(DvPostureShot* dest, const DvModel* model, const DvPostureShot* src,
                                            const DvMotion* motion, PxFloat32 frame, PxFloat32 rate);
PxSint32 DvPostureShotMakeByMotionBlend(DvPostureShot* dest, const DvModel* model, const DvPostureShot* src,
                                        const DvMotion* motion, PxFloat32 frame);

// A TRS list of the motion at the frame; a motion that moves no node (none,
// or one of another kind) gives the model's initial pose instead.
void DvQnCalcTRSListMotion(QNS_TRS* list, const QNS_OBJECT* obj, const QNS_MOTION* motion, PxFloat32 frame);

// Node matrices from a TRS list, walking the node table in order (parents
// first), with the inverse-kinematics nodes solved by the library and each
// flagged node's matrix handed to the model function. basemtx null: unit.
void DvQnCalcMatrixListTRSList(float (*mtxlist)[16], const QNS_OBJECT* obj, const QNS_TRS* trslist,
                               float (*basemtx)[16], const DvQnTree* nodeflag);
