// The swing-joint renderable: set-up from the joint data, the per-frame
// steps, the node-matrix callback and the debug display.
// Sections: [set-up] [frame] [callback] [debug]
#include "kine/sgl_kp4_swingjoint.h"

#include "PxError.h"
#include "PxMatrix.h"
#include "PxMath.h"
#include "PxNumber.h"
#include "PxQuaternion.h"
#include "Math/qnMath.h"
#include "kine/qmk_kp4_joint_util.h"
#if PX_DEBUG
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#endif

#include <cstring>
#include <vector>

namespace {

PxMatrix ToPx(const QmMatrix* m)
{
    PxMatrix out;
    std::memcpy(&out, m, sizeof out);
    return out;
}

// A chain record that breaks the set-up rules: the assertion report in the
// debug configuration; release refuses the image with its message.
bool RefuseRecord(const char* expr, int record)
{
#if PX_DEBUG
    (void)record;
    _pxErrorAssertStop(expr, __FILE__, __LINE__);
#else
    PxErrorPrint("SglKp4SwingJoint : chain record %d refused (%s)", record, expr);
    return false;
#endif
}

}  // namespace

// ---- [set-up] ---------------------------------------------------------------------
SglKp4SwingJoint::SglKp4SwingJoint(const void* pJointData, size_t jointSize, const void* pColliData, size_t colliSize,
                                   PxMatrix* mtxlist, PxSint32 nodenum)
    : m_MtxList(mtxlist), m_NodeNum(nodenum), _pData(nullptr), m_pColliBinary(pColliData), m_JointNum(0),
      m_ppSJoint(nullptr), m_NodeJointStart(nullptr), m_NodeJoints(nullptr), m_pColSrcData(nullptr),
      m_pColDstData(nullptr), m_ColNum(0), m_ResetFlag(0), m_InitFlag(0), m_DebugFlag(0), m_pParam{0, 0, 0, 0}
{
    PxMatrixUnit(m_BaseMat);
    // A refused image ends set-up here with m_InitFlag and m_JointNum still 0, so the frame steps
    // have nothing to do and CallBack stops at the null m_NodeJointStart.
    if (!CreateSglSwingJointData(&_pData, pJointData, jointSize)) return;
    m_pParam[0] = _pData->vWindVec.x;
    m_pParam[1] = _pData->vWindVec.y;
    m_pParam[2] = _pData->vWindVec.z;
    m_pParam[3] = _pData->fBlendRate;
    SwingJointInit(colliSize);
}

SglKp4SwingJoint::~SglKp4SwingJoint()
{
    // Joints go before the colliders because they were built with a pointer to m_pColDstData.
    // After a refusal m_JointNum is 0 and the three arrays are null, which delete[] accepts.
    for (PxSint32 k = 0; k < m_JointNum; ++k) delete m_ppSJoint[k];
    delete[] m_ppSJoint;
    delete[] m_NodeJointStart;
    delete[] m_NodeJoints;
    FreeColliders();
    DestroySglSwingJointData(&_pData);
}

void SglKp4SwingJoint::FreeColliders()
{
    SglJointColli_FreeSet(&m_pColSrcData, &m_pColDstData, &m_ColNum);
}

// From the records in memory or, with image, from the collision image in place.
void SglKp4SwingJoint::MakeColliders(const SglJointCollision* list, PxSint32 count, const void* image, size_t size)
{
    SglJointColli_MakeSet(list, count, image, size, &m_pColSrcData, &m_pColDstData, &m_ColNum);
}

// Every record within the node list and, where linked, beside a record of the
// same length; checked before anything is made.
const char* SglKp4SwingJoint::RecordFault(const _AppendUserParam* data, PxSint32 nodeNum, PxSint32* record)
{
    const PxSint32 n = data->nParam;
    const SglKp4SwingJointParam* p = data->pParamArray;
    // This pass must finish over the whole list before the next one: it leaves each iStartNode at
    // 1 or more and each iEndNode at 0 or more, so the span subtractions below cannot overflow.
    for (PxSint32 i = 0; i < n; ++i) {
        const SglKp4SwingJointParam& r = p[i];
        *record = i;
        if (!(r.iStartNode >= 1)) return "iStartNode - 1 >= 0";   // tested without the subtraction's overflow
        if (!(r.iEndNode < nodeNum)) return "iEndNode < m_NodeNum";
        // A last joint of a type other than 1 aims at node iEndNode + 1. With 10 nodes, a record
        // ending at node 9 passes only as type 1, one ending at 8 passes either way. The sum
        // cannot overflow, as iEndNode is already known to be below nodeNum.
        if (!(r.iJointType == 1 || r.iEndNode + 1 < nodeNum)) return "iEndNode + 1 < m_NodeNum";
        // A record may hold no joint (iStartNode = iEndNode + 1); one running
        // further backward would make the joint count smaller than the joints
        // the following records make.
        if (!(r.iStartNode <= r.iEndNode + 1)) return "iStartNode <= iEndNode + 1";
    }
    for (PxSint32 i = 0; i < n; ++i) {
        const SglKp4SwingJointParam& r = p[i];
        const PxSint32 span = r.iEndNode - r.iStartNode;
        *record = i;
        // SwingJointInit finds neighbours by stepping one record's length back or forward in the
        // joint array, so a linked record needs an adjacent record of equal length; otherwise it
        // would pair wrong joints or index outside the array. The neighbour need not link back.
        if (r.iPreListConnect) {
            if (!(i > 0)) return "i > 0";
            if (!(p[i - 1].iEndNode - p[i - 1].iStartNode == span)) return "same node count as the previous";
        }
        if (r.iNextListConnect) {
            if (!(i + 1 < n)) return "i + 1 < nParam";
            if (!(p[i + 1].iEndNode - p[i + 1].iStartNode == span)) return "same node count as the next";
        }
    }
    return nullptr;
}

bool SglKp4SwingJoint::CheckRecords()
{
    PxSint32 record = 0;
    const char* fault = RecordFault(_pData, m_NodeNum, &record);
    return !fault || RefuseRecord(fault, record);
}

bool SglKp4SwingJoint::SwingJointInit(size_t colliSize)
{
    // Colliders come first because each CSwingJoint is constructed with their array and count.
    // They are made even when the records are refused below.
    if (m_pColliBinary)
        MakeColliders(nullptr, GetSglJointCollisionNum(m_pColliBinary, colliSize), m_pColliBinary, colliSize);
    else
        MakeColliders(_pData->pCollisionArray, _pData->nCollision, nullptr, 0);
    if (!m_MtxList || m_NodeNum <= 0 || !CheckRecords()) return false;

    const PxSint32 n = _pData->nParam;
    const SglKp4SwingJointParam* p = _pData->pParamArray;
    // Summed in 64 bits because records may overlap: the rules bound each chain by the node count,
    // but not the sum of the chains. The limit below keeps the later narrowing to PxSint32 exact.
    int64_t total = 0;
    for (PxSint32 i = 0; i < n; ++i) total += int64_t(p[i].iEndNode) - p[i].iStartNode + 1;
    if (total > 0x1000000) {
        PxErrorPrint("SglKp4SwingJoint : %lld joints refused", static_cast<long long>(total));
        return false;
    }
    const PxSint32 count = PxSint32(total);
    m_ppSJoint = new CSwingJoint*[size_t(count > 0 ? count : 1)]();
    PxSint32 k = 0;
    for (PxSint32 i = 0; i < n; ++i) {
        const SglKp4SwingJointParam& r = p[i];
        // Each joint takes node - 1 as its frame. The type of the fourth constructor argument
        // decides the form: the float fLength gives a fixed length to the last joint of a type 1
        // record, the integer node + 1 names the node to reach.
        for (PxSint32 node = r.iStartNode; node <= r.iEndNode; ++node) {
            // With fWaight 1.0 and fWDiff 0.25, a chain over nodes 3, 4 and 5 gets weights 1.0,
            // 0.75 and 0.5.
            const PxFloat32 w = r.fWaight - PxFloat32(node - r.iStartNode) * r.fWDiff;
            CSwingJoint* j =
                node == r.iEndNode && r.iJointType == 1
                    ? new CSwingJoint(m_MtxList, node - 1, node, r.fLength, w, r.fSpring, r.fAirRegist, r.fGravRate,
                                      m_pColDstData, m_ColNum, nullptr, nullptr, nullptr)
                    : new CSwingJoint(m_MtxList, node - 1, node, PxSint32(node + 1), w, r.fSpring, r.fAirRegist,
                                      r.fGravRate, m_pColDstData, m_ColNum, nullptr, nullptr, nullptr);
            if (r.iLimitType == 0) j->SetCircleLimit(PxDegAng(PxSint32(r.iLimit)));
            else j->SetSquareLimit(PxDegAng(PxSint32(r.iMinY)), PxDegAng(PxSint32(r.iMaxY)), PxDegAng(PxSint32(r.iMinZ)),
                                   PxDegAng(PxSint32(r.iMaxZ)));
            j->SetColRadius(r.fColRadius);
            j->SetPushColFlag(r.iPushCol);
            m_ppSJoint[k++] = j;
        }
    }
    m_JointNum = count;

    // Linking needs a second pass: a record's left neighbours belong to the next record, whose
    // joints did not exist while this record's were being made.
    k = 0;
    for (PxSint32 i = 0; i < n; ++i) {
        const SglKp4SwingJointParam& r = p[i];
        // The joint count here, 1 more than the span in RecordFault. With three records of 3
        // joints, the middle one has k = 3 to 5; its right neighbours are joints 0 to 2 and its
        // left ones 6 to 8. An unlinked record must still advance k.
        const PxSint32 span = r.iEndNode - r.iStartNode + 1;
        if (!r.iPreListConnect && !r.iNextListConnect) {
            k += span;
            continue;
        }
        for (PxSint32 m = 0; m < span; ++m, ++k) {
            CSwingJoint* right = r.iPreListConnect ? m_ppSJoint[k - span] : nullptr;
            CSwingJoint* left = r.iNextListConnect ? m_ppSJoint[k + span] : nullptr;
            m_ppSJoint[k]->SetConnectSwingJoint(nullptr, right, left, r.fConnectSpring);
        }
    }

    // The joints of each node in array order, so a callback visits only its own.
    m_NodeJointStart = new PxSint32[size_t(m_NodeNum) + 1]();
    m_NodeJoints = new PxSint32[size_t(m_JointNum > 0 ? m_JointNum : 1)];
    // A counting sort by part number. For joints with part numbers 2, 3, 2 over 5 nodes, the
    // counts go to slots 3, 4 and 3, and the running sum turns them into starts 0, 0, 0, 2, 3, 3.
    // Node 2 then owns entries 0 and 1, node 3 entry 2, and m_NodeJoints ends as 0, 2, 1.
    for (PxSint32 j = 0; j < m_JointNum; ++j) ++m_NodeJointStart[m_ppSJoint[j]->GetPartNo() + 1];
    for (PxSint32 node = 0; node < m_NodeNum; ++node) m_NodeJointStart[node + 1] += m_NodeJointStart[node];
    // A separate cursor per node, because filling advances it while m_NodeJointStart must keep the
    // starts for CallBack.
    std::vector<PxSint32> fill(size_t(m_NodeNum), 0);
    for (PxSint32 node = 0; node < m_NodeNum; ++node) fill[size_t(node)] = m_NodeJointStart[node];
    for (PxSint32 j = 0; j < m_JointNum; ++j) m_NodeJoints[fill[size_t(m_ppSJoint[j]->GetPartNo())]++] = j;

    m_InitFlag = 1;
    m_ResetFlag = 1;
    return true;
}

QmUint32 SglKp4SwingJoint::GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node)
{
    if (node < 0 || node >= m_NodeNum) {
#if PX_DEBUG
        _pxErrorAssertStop("node < m_NodeNum", __FILE__, __LINE__);
#else
        return 0;
#endif
    }
    PxMatrix c;
    if (coordinate) c = ToPx(coordinate);
    else PxMatrixUnit(c);
    PxMatrix result;
    PxMatrixMul(result, c, m_MtxList[node]);
    std::memcpy(out, &result, sizeof result);
    return 1;
}

// ---- [frame] ----------------------------------------------------------------------
// Each axis is drawn in [0, max) (max negative: (max, 0]), z first.
PxVector SglKp4SwingJoint::Wind(QmkSpangleBase* parent, const PxMatrix& body) const
{
    return SglKp4RandomWind(m_pParam, _pData->iWindType, parent, body);
}

void SglKp4SwingJoint::Pre(QmkSpangleBase* parent)
{
    if (!m_InitFlag) return;
    const PxMatrix body = ToPx(GetMatrixPtr());
    for (PxSint32 k = 0; k < m_JointNum; ++k) {
        // Drawn inside the loop, so each joint gets its own random wind.
        const PxVector w = Wind(parent, body);
        m_ppSJoint[k]->SetWind(&w);
        m_ppSJoint[k]->PreCalc(&body);
    }
    // Only once every joint has its prediction.
    for (PxSint32 k = 0; k < m_JointNum; ++k) m_ppSJoint[k]->PreCalc2();
}

void SglKp4SwingJoint::Exec(QmkSpangleBase* parent)
{
    if (CheckError() || !m_InitFlag) return;
    // The joints keep pointing at m_pColDstData, so refreshing that array is enough for them to
    // meet this frame's colliders. This and m_BaseMat must be in place before the node matrices
    // are evaluated, since CallBack steps the joints with both.
    SglJointColli_UpdateColliData(m_pColDstData, m_pColSrcData, m_ColNum, parent, this);
    m_BaseMat = ToPx(GetMatrixPtr());
}

void SglKp4SwingJoint::ExecPost(QmkSpangleBase* parent)
{
    if (m_ResetFlag) {
        // By now the first node evaluation has stepped the joints; SetDefPos replaces that result,
        // so motion starts from rest. Clearing the flag makes this happen once.
        m_ResetFlag = 0;
        for (PxSint32 k = 0; k < m_JointNum; ++k) m_ppSJoint[k]->SetDefPos();
    }
#if PX_DEBUG
    if (!m_DebugFlag || !m_InitFlag) return;
    DebugNodeDisp();
    SglJointColDebugColDisp(m_pColDstData, m_ColNum, -1);
    PxMatrix body = m_BaseMat;
    PxMatrixUnitTranslate(body);
    PxVector wind(m_pParam[0], m_pParam[1], m_pParam[2]);
    if (_pData->iWindType == 1 && parent) PxMatrixCalcVector(wind, ToPx(parent->GetMatrixPtr()), PxVector(wind));
    else if (_pData->iWindType == 2) PxMatrixCalcVector(wind, body, PxVector(wind));
    SglJointColDebugWindDisp(&m_BaseMat, &wind);
#else
    (void)parent;
#endif
}

// ---- [callback] -------------------------------------------------------------------
void SglKp4SwingJoint::CallBack(PxSint32 node, PxMatrix* matrix)
{
    if (node < 0 || node >= m_NodeNum || !m_NodeJointStart) return;
    // The share of the animated rotation kept: beyond 1 the blend would turn
    // past the animated rotation, far beyond into rotations that are no numbers.
    const PxFloat32 rate = PxClampFinite(m_pParam[3], 0.0f, 1.0f, 0.0f);
    // Overlapping chains can put several joints on one node. They run in array order on the same
    // matrix, each on what the one before left; at rate 0 the last one's rotation stands.
    for (PxSint32 at = m_NodeJointStart[node]; at < m_NodeJointStart[node + 1]; ++at) {
        CSwingJoint* j = m_ppSJoint[m_NodeJoints[at]];
        j->Calc(&m_BaseMat);
        if (rate <= 0.0f) CopyMatrixRotation(matrix, j->GetCalcMatrix());
        else BlendMatrixRotation(matrix, j->GetCalcMatrix(), rate);
    }
}

void SglKp4SwingJointCallBackFunc(PxSint32 node, PxMatrix* matrix, uintptr_t param)
{
    // The cast makes no pointer adjustment, so param must have been made from a SglKp4SwingJoint
    // pointer, not from a pointer to its base class.
    if (param) reinterpret_cast<SglKp4SwingJoint*>(param)->CallBack(node, matrix);
}

void CopyMatrixRotation(PxMatrix* dst, const PxMatrix* src) { std::memcpy(dst->m, src->m, 12 * sizeof(PxFloat32)); }

void BlendMatrixRotation(PxMatrix* dst, const PxMatrix* src, PxFloat32 rate)
{
    // Interpolating quaternions keeps the result a pure rotation; averaging the two matrices would
    // skew and shrink the axes.
    PxQuaternion qd, qs, q;
    qnMakeRotateMatrixQuaternion(qd.QNGLCast(), dst->QNGLCast());
    qnMakeRotateMatrixQuaternion(qs.QNGLCast(), src->QNGLCast());
    PxQuaternionSlerp(q, qd, qs, rate);
    PxMatrix turned;
    qnMakeQuaternionMatrix(turned.QNGLCast(), q.QNGLCast());
    std::memcpy(dst->m, turned.m, 12 * sizeof(PxFloat32));
}

// ---- [debug] ----------------------------------------------------------------------
#if PX_DEBUG
void SglKp4SwingJoint::SetDebugCollisionData(const SglJointCollision* list, PxSint32 count)
{
    MakeColliders(list, count, nullptr, 0);
    // The joints still hold the array and count they were given before, so each must be pointed at
    // the new set.
    for (PxSint32 k = 0; k < m_JointNum; ++k) m_ppSJoint[k]->SetColDataPtr(m_pColDstData, m_ColNum);
}

void SglKp4SwingJoint::DebugNodeDisp() const { SglKp4SwingJointDebugNodeDisp(&m_BaseMat, m_MtxList, m_ppSJoint, m_JointNum); }

void SglKp4SwingJointDebugNodeDisp(const PxMatrix* base, const PxMatrix* mtxlist, CSwingJoint* const* joints,
                                   PxSint32 count)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    PxUint32 zOpaque = 0, zTranslucent = 0;
    // The z-buffer test and sort group are saved here and put back at the end, so later drawing is
    // not affected.
    env->GetZBufferTest(&zOpaque, &zTranslucent);
    const PxUint16 group = env->GetSortGroup();
    env->SetZBufferTest(0, 0);
    env->SetSortGroup(PxUint16(group + 10));
    auto tipOf = [&](const CSwingJoint* j) {
        PxMatrix m;
        PxMatrixMul(m, *base, mtxlist[j->GetPartNo()]);
        PxMatrixTranslateX(m, j->GetJoint()->GetLength());
        return m;
    };
    PxMatrix identity;
    PxMatrixUnit(identity);
    for (PxSint32 k = 0; k < count; ++k) {
        const CSwingJoint* j = joints[k];
        const PxMatrix draw = tipOf(j);
        env->SetCurrentMatrix(&draw);
        DvCapsuleData cap;
        cap.pos0 = cap.pos1 = PxVector(0.0f, 0.0f, 0.0f);
        const PxFloat32 r = j->GetColRadius();
        cap.rad = PxVector(r, r, r);
        cap.col = 0xFF00FF00u;
        cap.div_l = cap.div_s = 5;
        DvLine3DDrawCapsule(&cap, true);
        // The arrow ends already include the body and node matrices, so they are drawn with the
        // identity; the capsule, centred on its own origin, needed the tip matrix.
        env->SetCurrentMatrix(&identity);
        const PxVector from(draw.m[12], draw.m[13], draw.m[14]);
        for (const CSwingJoint* other : {j->GetRSJoint(), j->GetLSJoint()}) {
            if (!other) continue;
            const PxMatrix o = tipOf(other);
            const PxVector to(o.m[12], o.m[13], o.m[14]);
            DvLine3DDrawArrow(&from, &to, true);
        }
    }
    env->SetZBufferTest(zOpaque, zTranslucent);
    env->SetSortGroup(group);
}
#endif
