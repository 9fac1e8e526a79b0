// The swing joints bound to a model: the set-up from the first evaluation
// and the frame around the node-matrix evaluation.
#include "kine/swingjoint.h"

#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "PxHeap.h"
#include "PxMatrix.h"
#include "kine/sgl_kp4_swingjoint.h"

#include <cstring>

namespace {
// Copies the bytes of one 16-float matrix type into another. The memcpy avoids reading an object
// through an unrelated pointer type, and the assert stops the build if either type is not 64
// bytes.
template <class To, class From>
To Same16(const From& m)
{
    static_assert(sizeof(To) == 64 && sizeof(From) == 64);
    To out;
    std::memcpy(&out, &m, sizeof out);
    return out;
}
}  // namespace

QmUint32 DvDummySpangle::GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node)
{
    // The result is 1 even without an object, so a caller cannot tell from it whether out was
    // changed.
    if (!m_Obj) return 1;
    PxMatrix placed = Same16<PxMatrix>(*out);
    PxMatrix c;
    // A null coordinate counts as the identity, so the object always receives a valid matrix.
    if (coordinate) c = Same16<PxMatrix>(*coordinate);
    else PxMatrixUnit(c);
    m_Obj->GetNodeConverted(&placed, &c, node);
    *out = Same16<QmMatrix>(placed);
    return 1;
}

// The order matters: the buffer is initialised and evaluated first, because the joints are built
// from its matrix list. Without a model or heap room the constructor stops early, leaving
// m_MatShot and m_SwingJoint null, which the other methods test for.
SwingJoint::SwingJoint(const void* pJointData, size_t jointSize, DvModel* pModel, DvMotion* pMotion,
                       DvTexture* pTexture, const void* pColliData, size_t colliSize)
    : m_Object(new DvObject3D(pModel, pMotion, pTexture)), m_MatShot(nullptr), m_Frame(0.0f), m_SwingJoint(nullptr)
{
    if (pModel) m_MatShot = static_cast<DvQnMatrixShot*>(PxHeapAlloc(DvMatrixShotGetSize(pModel)));
    if (!m_MatShot) return;
    DvInitMatrixShot(m_MatShot, pModel);
    if (pMotion) m_Frame = pMotion->GetStartMotionFrame();
    Evaluate();
    m_SwingJoint = new SglKp4SwingJoint(pJointData, jointSize, pColliData, colliSize, m_MatShot->m_pMtxList,
                                        m_MatShot->m_nNode);
}

SwingJoint::~SwingJoint()
{
    // The joints were built on the buffer's matrix list, so they go before the buffer is freed.
    delete m_SwingJoint;
    m_SwingJoint = nullptr;
    if (m_Object) m_Object->Destroy();
    m_Object = nullptr;
    if (m_MatShot) PxHeapFree(m_MatShot);
    m_MatShot = nullptr;
}

// The node matrices at the frame (the base pose without a motion).
void SwingJoint::Evaluate()
{
    DvModel* model = m_Object->GetModel();
    DvMotion* motion = m_Object->GetMotion();
    if (motion) DvMatrixShotMakeByMotion(m_MatShot, model, motion, m_Frame, m_Object->GetNodeFlag());
    else DvMatrixShotMakeByModel(m_MatShot, model, m_Object->GetNodeFlag());
}

void SwingJoint::Pre()
{
    if (m_SwingJoint) m_SwingJoint->Pre(&m_Parent);
}

// The callback is the process-wide model function: installed for this
// evaluation only, on this model's joint nodes only, and the previous one put
// back after it.
void SwingJoint::Exec()
{
    if (!m_MatShot) return;
    if (m_SwingJoint) m_SwingJoint->Exec(&m_Parent);
    const DvModelFunction previous = DvCallbackGetModelFunction();
    // While the joints are in reset no callback is installed, so the evaluation below gives the
    // plain pose.
    const bool swing = m_SwingJoint && m_SwingJoint->IsInit() && !m_SwingJoint->IsReset();
    if (swing) {
        DvCallbackSetModelFunction(SglKp4SwingJointCallBackFunc);
        // The joint set travels as an integer, the callback's user value on each joint's node.
        for (PxSint32 k = 0; k < m_SwingJoint->GetJointNum(); ++k)
            m_Object->AddCallback(m_SwingJoint->GetJoint(k)->GetPartNo(), reinterpret_cast<uintptr_t>(m_SwingJoint));
    }
    Evaluate();
    m_Object->DeleteAllCallback();
    if (swing && previous) DvCallbackSetModelFunction(previous);
    // The object gets the matrices just evaluated, swing included, before ExecPost runs.
    m_Object->CopyNodeMatrix(m_MatShot->m_pMtxList, m_MatShot->m_nNode);
    if (m_SwingJoint) m_SwingJoint->ExecPost(&m_Parent);
}

void SwingJoint::Draw()
{
    // With joints the model is drawn at their body matrix; without them the object draws with its
    // own placement.
    if (!m_Object) return;
    if (m_SwingJoint) {
        const PxMatrix body = Same16<PxMatrix>(*m_SwingJoint->GetMatrixPtr());
        m_Object->Draw(&body);
    }
    else m_Object->Draw();
}

void SwingJoint::SetMatrix(const PxMatrix* matrix)
{
    // Without joints the call is dropped before matrix is read; otherwise matrix must not be null.
    if (!m_SwingJoint) return;
    const QmMatrix m = Same16<QmMatrix>(*matrix);
    m_SwingJoint->SetMatrix(&m);
}

void SwingJoint::SetParentMatrix(const PxMatrix* matrix)
{
    const QmMatrix m = Same16<QmMatrix>(*matrix);
    m_Parent.SetMatrix(&m);
}

void SwingJoint::SetDebugModeEnable(PxBool flag)
{
    if (m_SwingJoint) m_SwingJoint->SetDebugFlag(flag);
}
