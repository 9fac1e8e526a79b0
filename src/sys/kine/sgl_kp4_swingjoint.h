// The swing-joint renderable: chains of consecutive nodes of one model's
// node-matrix list, set up from a joint-data image, one CSwingJoint a node.
// Its owner steps it (Pre, Exec, the node-matrix evaluation with the callback
// below on the joints' nodes, ExecPost); the swung rotations are written into
// the node matrices during that evaluation, so every child node follows.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "QmkSpangleBase.h"
#include "kine/qmk_kp4_joint.h"

#include <cstddef>
#include <cstdint>

class SglKp4SwingJoint : public QmkSpangleBase {
public:
    // One chain record of the joint data (80 bytes, no pointers): nodes
    // iStartNode..iEndNode, each the parent of the next.
    struct SglKp4SwingJointParam {
        QmSint32  iStartNode;         // at least 1: node iStartNode - 1 is the first joint's frame
        QmSint32  iEndNode;           // below the node count
        QmSint32  iJointType;         // 1: the last joint is fLength long; else it reaches iEndNode + 1
        QmFloat32 fLength;
        QmFloat32 fWaight;            // weight of the first joint
        QmFloat32 fWDiff;             // weight lost from one joint to the next
        QmFloat32 fSpring;
        QmFloat32 fAirRegist;
        QmFloat32 fGravRate;
        QmFloat32 fColRadius;
        QmSint32  iPushCol;           // the movement-segment test
        QmSint32  iPreListConnect;    // springs to the same-index joints of the previous record
        QmSint32  iNextListConnect;   // ... of the next record
        QmFloat32 fConnectSpring;
        QmSint32  iLimitType;         // 0 circle, else square
        QmSint32  iLimit;             // degrees
        QmSint32  iMinY, iMaxY, iMinZ, iMaxZ;
    };
    // The joint data in memory (the image's 40-byte header with its two
    // offsets resolved into copies on the runtime heap).
    struct _AppendUserParam {
        QmSint32               nParam;
        SglKp4SwingJointParam* pParamArray;
        QmSint32               nCollision;
        SglJointCollision*     pCollisionArray;   // null when nCollision <= 0
        QmSint32               iWindType;         // 0 world, 1 the parent's axes, 2 this renderable's
        QmFloat32              fBlendRate;        // share of the animated rotation kept; <= 0 none
        QmVector               vWindVec;          // maximum wind per axis
    };

    // The joint image (and a collision image, or null for the joint data's
    // colliders) is read with its size and copied: the caller may release
    // it. mtxlist and nodenum are the model's node-matrix list, which must
    // outlive this object. A refused image or chain record leaves the object
    // without joints (not initialised): the debug configuration stops on a
    // header or chain-record fault with the trap or assertion report.
    SglKp4SwingJoint(const void* pJointData, size_t jointSize, const void* pColliData, size_t colliSize,
                     PxMatrix* mtxlist, PxSint32 nodenum);
    ~SglKp4SwingJoint() override;
    SglKp4SwingJoint(const SglKp4SwingJoint&) = delete;
    SglKp4SwingJoint& operator=(const SglKp4SwingJoint&) = delete;

    static QmUint32 GetId() { return 0; }
    QmUint32 fGetId() const { return GetId(); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    // out = (coordinate, or the identity) x list[node]; 1. A node outside the
    // list stops the debug configuration; release answers 0, out untouched.
    QmUint32 GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node) override;
    using QmkSpangleBase::GetNodeConverted;

    // ---- the frame, in this order; parent is the parent renderable ----
    void Pre(QmkSpangleBase* parent);       // wind, prediction, neighbour springs
    void Exec(QmkSpangleBase* parent);      // colliders of this frame, the body matrix
    void ExecPost(QmkSpangleBase* parent);  // the first frame puts the joints to rest; debug display
    void Draw(QmkSpangleBase*) {}

    // The node-matrix evaluation's callback for a joint's node: the joints of
    // that node step and their rotation replaces (or blends with) the node's.
    void CallBack(PxSint32 node, PxMatrix* matrix);

    void SetDebugFlag(PxBool flag) { m_DebugFlag = flag; }
    PxFloat32 GetParameter(PxSint32 i) const { return i >= 0 && i < 4 ? m_pParam[i] : 0.0f; }
#if PX_DEBUG
    // The colliders replaced by a converted copy of count records.
    void SetDebugCollisionData(const SglJointCollision* list, PxSint32 count);
#endif

    // The first set-up rule the chain records break over a list of nodeNum
    // nodes (the expression the report names, record set to its index), or
    // null when they keep them all.
    static const char* RecordFault(const _AppendUserParam* data, PxSint32 nodeNum, PxSint32* record);

    PxBool IsInit() const { return m_InitFlag; }
    PxBool IsReset() const { return m_ResetFlag; }
    PxSint32 GetJointNum() const { return m_JointNum; }
    CSwingJoint* GetJoint(PxSint32 i) const { return i >= 0 && i < m_JointNum ? m_ppSJoint[i] : nullptr; }
    PxSint32 GetColNum() const { return m_ColNum; }
    const SglJointColliData_Work* GetColWork() const { return m_pColDstData; }
    const _AppendUserParam* GetData() const { return _pData; }

private:
    bool SwingJointInit(size_t colliSize);   // the collision image is m_pColliBinary
    bool CheckRecords();
    void MakeColliders(const SglJointCollision* list, PxSint32 count, const void* image, size_t size);
    void FreeColliders();
    PxVector Wind(QmkSpangleBase* parent, const PxMatrix& body) const;
#if PX_DEBUG
    void DebugNodeDisp() const;
#endif

    PxMatrix*                m_MtxList;     // not owned
    PxSint32                 m_NodeNum;
    _AppendUserParam*        _pData;        // owned copy on the runtime heap
    const void*              m_pColliBinary;   // read only by set-up
    PxSint32                 m_JointNum;
    CSwingJoint**            m_ppSJoint;    // chain after chain, node after node
    PxSint32*                m_NodeJointStart;   // joints of node n: m_NodeJoints[start[n] .. start[n + 1]]
    PxSint32*                m_NodeJoints;       // in array order
    PxMatrix                 m_BaseMat;     // the body matrix of this frame's Exec
    SglJointColliData_Src*   m_pColSrcData;
    SglJointColliData_Work*  m_pColDstData;
    PxSint32                 m_ColNum;
    PxBool                   m_ResetFlag;
    PxBool                   m_InitFlag;
    PxBool                   m_DebugFlag;
    PxFloat32                m_pParam[4];   // wind x, y, z and the blend rate
};
static_assert(sizeof(SglKp4SwingJoint::SglKp4SwingJointParam) == 80);

// The model function installed while a swing-joint owner evaluates its node
// matrices; param carries the SglKp4SwingJoint.
void SglKp4SwingJointCallBackFunc(PxSint32 node, PxMatrix* matrix, uintptr_t param);

// The first 12 floats (the three axis columns) of src into dst; dst's
// translation stays.
void CopyMatrixRotation(PxMatrix* dst, const PxMatrix* src);
// dst's rotation = slerp from src's rotation (rate 0) toward dst's (rate 1);
// any scale is lost.
void BlendMatrixRotation(PxMatrix* dst, const PxMatrix* src, PxFloat32 rate);

#if PX_DEBUG
// For each joint a green capsule at its tip and arrows to its neighbours' tips.
void SglKp4SwingJointDebugNodeDisp(const PxMatrix* base, const PxMatrix* mtxlist, CSwingJoint* const* joints,
                                   PxSint32 count);
#endif
