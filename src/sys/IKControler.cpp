// IK controllers: the base that binds to a mesh and runs the evaluation with
// IK after each motion evaluation, the standard foot controller with its
// ground check, and the seam to the stage floor.
// Sections: [helpers] [controller] [standard controller] [floor]
#include "IKControler.h"

#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "Math/qnMath.h"
#include "Mesh.h"
#include "PxError.h"
#include "PxHeap.h"

#include <cstring>

// ---- [helpers] -------------------------------------------------------------------
// The report carries the expression as the system writes it.
#if PX_DEBUG
#define IK_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
#define IK_ASSERT(cond, text) ((void)0)
#endif

namespace {

IKFloorHeightFunc s_floorHeightFunc = nullptr;

// The floor's answer off its bounds, and with no floor to ask.
float NoFloorHeight()
{
    const PxUint32 bits = 0xFEFFFFFFu;   // -1.7014117e38
    float h;
    std::memcpy(&h, &bits, sizeof h);
    return h;
}

}  // namespace

// ---- [controller] ----------------------------------------------------------------
IKControler::~IKControler()
{
    delete[] m_ikTree;
    if (m_ikMatShot) PxHeapFree(m_ikMatShot);
}

void IKControler::Setup(CMesh* pMesh)
{
    IK_ASSERT(m_Mesh == nullptr, "m_Mesh == NULL");
    IK_ASSERT(m_Obj == nullptr, "m_Obj == NULL");
    IK_ASSERT(m_ikMatShot == nullptr, "m_ikMatShot == NULL");
    IK_ASSERT(m_ikTree == nullptr, "m_ikTree == NULL");
    // Bound once: a second binding would leak the first shot and tree.
    if (m_Mesh || m_Obj || m_ikMatShot || m_ikTree || !pMesh) return;
    m_Mesh = pMesh;
    m_Obj = pMesh->GetObject3D();
    const DvModel* model = m_Obj ? m_Obj->GetModel() : nullptr;
    if (!model) return;
    const size_t size = DvMatrixShotGetSize(model);
    m_ikMatShot = static_cast<DvQnMatrixShot*>(PxHeapAlloc(size));
    if (!m_ikMatShot) {
        PxErrorPrintFatal("IKControler: no memory for the matrix shot (%zu bytes).", size);
        return;
    }
    DvInitMatrixShot(m_ikMatShot, model);
    m_ikTree = new IKNodeTree[size_t(m_ikMatShot->m_nNode)]();
    SetupData();
}

PxSint32 IKControler::Update()
{
    IK_ASSERT(m_Mesh != nullptr, "m_Mesh != NULL");
    IK_ASSERT(m_Obj != nullptr, "m_Obj != NULL");
    IK_ASSERT(m_ikMatShot != nullptr, "m_ikMatShot != NULL");
    IK_ASSERT(m_ikTree != nullptr, "m_ikTree != NULL");
    if (!m_Mesh || !m_ikMatShot || !m_ikTree) return 0;
    m_Obj = m_Mesh->GetObject3D();
    IK_ASSERT(m_Obj != nullptr, "m_Obj != NULL");
    if (!m_Obj) return 0;

    UpdatePre();
    const PxSint32 nodes = m_ikMatShot->m_nNode;
    // The entries and the shot hold the bound model's nodes; another level's
    // model of a different size would overrun them.
    if (!m_Obj->GetModel() || m_Obj->GetModel()->GetNodeCount() != nodes) return 0;
    IKMatrixShotMakeByPostureShot(m_ikMatShot, m_Obj->GetModel(), m_Mesh->GetPostureShot(), m_ikTree);
    m_Obj->CopyNodeMatrix(m_ikMatShot->m_pMtxList, nodes);
    DvQnMatrixShot* meshShot = m_Mesh->GetMatrixShot();
    IK_ASSERT(meshShot->m_nNode == m_ikMatShot->m_nNode, "m_Mesh->GetMatrixShot()->m_nNode == m_ikMatShot->m_nNode");
    return DvCopyMatrixShotMatrix(meshShot, 0, m_ikMatShot->m_pMtxList, nodes);
}

// ---- [standard controller] -------------------------------------------------------
namespace {

// Effector node, kind and setup of each chain; the joints are the nodes
// right before the effector (legs 5-6-7, 12-13-14; feet 8-9, 15-16).
struct StandardChain {
    int         node;
    eIKNodeFlag flag;
    int         setup;
};
constexpr StandardChain kStandardChains[] = {
    {7, IKNODE_2BONE_CALLBACK, 0},
    {9, IKNODE_1BONE_CALLBACK, 1},
    {14, IKNODE_2BONE_CALLBACK, 2},
    {16, IKNODE_1BONE_CALLBACK, 3},
};
static_assert(IKControlerStandard::kNodeNumNeeded == 16 + 1);

}  // namespace

void IKControlerStandard::SetupData()
{
    for (IKSetupData& d : m_ikSetupData) {
        d.eff.Init();
        d.upvec_type = IKUPVEC_MOTION;
        d.add_angle = 0;
        d.zpref = 1;
    }
    // A skeleton without the soldiers' leg nodes gets no entries, rather
    // than entries written past its node count.
    if (!m_ikMatShot || m_ikMatShot->m_nNode < kNodeNumNeeded) {
#if PX_DEBUG
        PxErrorPrint("IKControlerStandard: %d nodes, %d needed; IK is skipped.",
                     m_ikMatShot ? m_ikMatShot->m_nNode : 0, kNodeNumNeeded);
#endif
        return;
    }
    for (const StandardChain& c : kStandardChains) {
        IKNodeTree& t = m_ikTree[c.node];
        t.IKFlag = c.flag;
        t.pData = &m_ikSetupData[c.setup];
        t.func = &IKControlerStandard::IKCallbackGroundCheck;
        t.funcdata = this;
    }
}

void IKControlerStandard::UpdatePre()
{
    for (IKSetupData& d : m_ikSetupData) d.eff.Set(0.0f, 0.0f, 0.0f);
}

bool IKControlerStandard::IKCallbackGroundCheck(ZtMatrixQNGL* mat, IKSetupData* ikdata, int nodeno, void* data)
{
    auto* self = static_cast<IKControlerStandard*>(data);
    if (!mat || !ikdata || !self || !self->GetMesh()) return false;
    const PxMatrix& W = *self->GetMesh()->GetWorldMatrix();
    const PxVector node(mat->m[12], mat->m[13], mat->m[14]);
    PxVector p;
    qnTransformVector(reinterpret_cast<QNS_VECTOR*>(&p), W.QNGLCast(), reinterpret_cast<const QNS_VECTOR*>(&node));
    p.w = 1.0f;

    // The ankles keep 1.0 above the floor, the toes touch it.
    const float clearance = (nodeno == 7 || nodeno == 14) ? 1.0f : 0.0f;
    // The floor measures z the other way; its answer flag is not used: off
    // the floor the height is far below anything.
    float height = NoFloorHeight();
    if (s_floorHeightFunc) s_floorHeightFunc(p.x, p.y + 5.0f, -p.z, &height);
    const float h = height + clearance;
    bool solve = false;
    if (h > p.y) {
        p.y = h;
        solve = true;
    }
    PxMatrix inv;
    qnInvertMatrix(inv.QNGLCast(), W.QNGLCast());
    PxVector eff;
    qnTransformVector(reinterpret_cast<QNS_VECTOR*>(&eff), inv.QNGLCast(), reinterpret_cast<const QNS_VECTOR*>(&p));
    ikdata->eff.Set(eff.x, eff.y, eff.z);
    return solve;
}

// ---- [floor] ---------------------------------------------------------------------
void IKControler_SetFloorHeightFunc(IKFloorHeightFunc func) { s_floorHeightFunc = func; }
