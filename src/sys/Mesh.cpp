// CMesh: levels of detail over bank models, node motion with transitions,
// material motion, node matrices through posture and matrix shots, node hide,
// the IK hook and the draw call of the mesh manager.
// Sections: [helpers] [construction] [draw settings] [node motion]
//           [material motion] [node matrices] [IK] [drawing]
#include "Mesh.h"

#include "DataMgr.h"
#include "DvEnv.h"
#include "DvMatrixShot.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "IKControler.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxNumber.h"
#include "ZtMath.h"
#include "trvmath.h"

#include <algorithm>
#include <cstring>
#include <vector>

// ---- [helpers] -------------------------------------------------------------------
// The report carries the expression as the system writes it.
#if PX_DEBUG
#define MESH_ASSERT(cond, text) \
    do { if (!(cond)) _pxErrorAssertStop(text, __FILE__, __LINE__); } while (0)
#else
#define MESH_ASSERT(cond, text) ((void)0)
#endif

namespace {

CMeshGroundYFunc s_groundYFunc = nullptr;

struct GoneListener {
    CMeshGoneFunc func;
    void* context;
    bool operator==(const GoneListener&) const = default;
};
std::vector<GoneListener>& GoneListeners()
{
    static std::vector<GoneListener> listeners;
    return listeners;
}

std::vector<CMesh*>& LiveMeshes()
{
    static std::vector<CMesh*> meshes;
    return meshes;
}

// A motion entry of a bank; null when the entry is missing or holds no motion,
// so a bad motion number in stage data never reads another kind as a motion.
DvMotion* BankMotion(PxSint32 bank, PxSint32 entry)
{
    const PxUint32 kind = DataMgr_GetKind(bank, entry);
    if (kind != DATA_KIND_DMOT && kind != DATA_KIND_DMAT) return nullptr;
    return static_cast<DvMotion*>(DataMgr_GetData(bank, entry));
}

// The shots are needed by every later call: running out of the global heap
// stops here, with the sizes, rather than at the first use of a null shot.
void* AllocShot(size_t size, const char* what)
{
    void* p = PxHeapAlloc(size);
    if (!p) {
        PxErrorPrintFatal("CMesh: no memory for the %s shot (%zu bytes).", what, size);
        _pxErrorTrapStop(__FILE__, __LINE__);
    }
    return p;
}

// Wrap (loop bit) or clamp (end bit) a frame against [0, end].
// frame += delta, unless the sum is not finite (a speed from a script or a
// table that is not a number, or past the float range): then the frame holds,
// so that the motion goes on once the speed is a number again.
void StepFrame(PxFloat32* frame, PxFloat32 delta)
{
    const PxFloat32 next = *frame + delta;
    if (PxIsFinite(next)) *frame = next;
}

void WrapFrame(PxFloat32* frame, PxUint32* status, float end)
{
    if (*frame > end) {
        if (*status & MESH_ANIMESTATUS_LOOP) {
            *frame -= end;
        } else {
            *frame = end;
            *status |= MESH_ANIMESTATUS_END;
        }
    }
    if (*frame < 0.0f) {
        if (*status & MESH_ANIMESTATUS_LOOP) {
            *frame += end;
        } else {
            *frame = 0.0f;
            *status |= MESH_ANIMESTATUS_END;
        }
    }
}

}  // namespace

void CMesh_SetGroundYFunc(CMeshGroundYFunc func) { s_groundYFunc = func; }

void CMesh_AddGoneListener(CMeshGoneFunc func, void* context)
{
    const GoneListener l{func, context};
    std::vector<GoneListener>& all = GoneListeners();
    if (func && std::find(all.begin(), all.end(), l) == all.end()) all.push_back(l);
}

void CMesh_RemoveGoneListener(CMeshGoneFunc func, void* context)
{
    std::vector<GoneListener>& all = GoneListeners();
    all.erase(std::remove(all.begin(), all.end(), GoneListener{func, context}), all.end());
}

const std::vector<CMesh*>& CMesh_LiveMeshes() { return LiveMeshes(); }

DvObject3D* DuplicateObject3DWithMaterialAnim(int mdl_bank, int mdl_name, DvMotion* m_mot, DvModel** mat_mdl)
{
    DvObject3D* orgObject3D = DataMgr_GetObject3D(mdl_bank, mdl_name);
    MESH_ASSERT(orgObject3D != nullptr, "orgObject3D != NULL");
    MESH_ASSERT(mat_mdl != nullptr, "mat_mdl != NULL");
    if (!orgObject3D || !mat_mdl) return nullptr;
    *mat_mdl = new DvModel(orgObject3D->GetModel(), m_mot);
    return new DvObject3D(*mat_mdl, orgObject3D->GetTexture());
}

// ---- [construction] --------------------------------------------------------------
CMesh::CMesh(int DataBankNo, int objectNo, int MaterialMotionDataBankNo, int MaterialMotionObjectNo)
    : m_bEnable(1), m_DrawFlag(0), m_Category(0), m_Type(-1), m_AnimeStatus(0), m_WorldMatrix(),
      m_Obj(nullptr), m_ObjDataBankNo(0), m_ObjDataBankNoIndex(0), m_pMaterialModel(nullptr), m_LodObj{},
      m_LodObjDataBankNo{}, m_LodObjDataBankNoIndex{}, m_pLodMaterialModel{}, m_pMot(nullptr), m_bMotBlend(0),
      m_MotId(0), m_MotFrame(0.0f), m_MotDataBankNo(0), m_MotEntryPoint(1), m_MotTransitionTime(0.0f),
      m_MotTransitionCnt(0.0f), m_pMotOld(nullptr), m_MotFrameOld(0.0f), m_MaterialMotNo(0),
      m_MaterialMotDataBankNo(-1), m_MaterialMotEntryPoint(0), m_MaterialMotFrame(0.0f), m_MaterialAnimeStatus(0),
      m_pPostureShot(nullptr), m_pMatrixShot(nullptr), m_FlashFrame(0), m_FlashCol{1.0f, 1.0f, 1.0f, 1.0f},
      m_Alpha(1.0f), m_bSky(0), m_pNodeHide(nullptr), m_NodeHideNum(0), m_CircleShadowType(0),
      m_pBaseObject(nullptr), m_pLight{}, m_pLightAmbient(nullptr), m_pIKCtrl(nullptr), m_ikEnable(0),
      m_ikManualUpdate(0)
{
    ZtUnitMatrix(&m_WorldMatrix);

    SetLodObject(0, DataBankNo, objectNo, MaterialMotionDataBankNo, MaterialMotionObjectNo);
    SetLodLevel(0);

    SetBankAnimationEntryPoint(DataBankNo, 1);
    m_MaterialMotDataBankNo = MaterialMotionDataBankNo;
    m_MaterialMotEntryPoint = MaterialMotionObjectNo;

    // Release builds keep going without an object; the shots then stay null
    // and every operation that needs them does nothing.
    DvModel* model = m_LodObj[0] ? m_LodObj[0]->GetModel() : nullptr;
    if (model) {
        m_pPostureShot = static_cast<DvPostureShot*>(AllocShot(DvPostureShotGetSize(model), "posture"));
        DvInitPostureShot(m_pPostureShot, model);
        m_pMatrixShot = static_cast<DvQnMatrixShot*>(AllocShot(DvMatrixShotGetSize(model), "matrix"));
        DvInitMatrixShot(m_pMatrixShot, model);
    }

    _Calc();

    const DvQnMatrixShot* objShot = m_LodObj[0] ? m_LodObj[0]->GetMatrixShot() : nullptr;
    const PxSint32 nodes = objShot ? objShot->m_nNode : 0;
    if (nodes >= 1) {
        m_pNodeHide = new PxBool[nodes]();
        m_NodeHideNum = nodes;
    }
    LiveMeshes().push_back(this);
}

CMesh::~CMesh()
{
    // A copy: a listener may remove itself.
    const std::vector<GoneListener> listeners = GoneListeners();
    for (const GoneListener& l : listeners) l.func(this, l.context);
    std::vector<CMesh*>& live = LiveMeshes();
    live.erase(std::find(live.begin(), live.end(), this));
    for (int i = 0; i < LODLEVEL_MAX; ++i) {
        if (m_LodObj[i]) {
            m_LodObj[i]->Destroy();
            m_LodObj[i] = nullptr;
        }
        if (m_pLodMaterialModel[i]) {
            m_pLodMaterialModel[i]->Destroy();
            m_pLodMaterialModel[i] = nullptr;
        }
    }
    m_Obj = nullptr;
    m_pMaterialModel = nullptr;
    // Both came from the global heap: returned there whatever engine heap the
    // render system was started with.
    if (m_pMatrixShot) PxHeapFree(m_pMatrixShot);
    if (m_pPostureShot) PxHeapFree(m_pPostureShot);
    m_pMatrixShot = nullptr;
    m_pPostureShot = nullptr;
    delete[] m_pNodeHide;
    m_pNodeHide = nullptr;
    if (m_pIKCtrl) {
        m_pIKCtrl->Release();
        m_pIKCtrl = nullptr;
    }
}

void CMesh::SetLodObject(int LodLevel, int DataBankNo, int objectNo, int MaterialMotionDataBankNo,
                         int MaterialMotionObjectNo)
{
    MESH_ASSERT(LodLevel < LODLEVEL_MAX, "LodLevel < LODLEVEL_MAX");
    if (LodLevel < 0 || LodLevel >= LODLEVEL_MAX) return;
    m_LodObjDataBankNo[LodLevel] = DataBankNo;
    m_LodObjDataBankNoIndex[LodLevel] = objectNo;
    m_pLodMaterialModel[LodLevel] = nullptr;
    // An entry that holds no motion leaves the plain model: the material copy
    // of a model without its motion would have no object and draw nothing.
    DvMotion* mot =
        MaterialMotionDataBankNo == -1 ? nullptr : BankMotion(MaterialMotionDataBankNo, MaterialMotionObjectNo);
    if (!mot) {
        m_LodObj[LodLevel] = DataMgr_DuplicateObject3D(DataBankNo, objectNo);
    } else {
        m_LodObj[LodLevel] =
            DuplicateObject3DWithMaterialAnim(DataBankNo, objectNo, mot, &m_pLodMaterialModel[LodLevel]);
    }
    MESH_ASSERT(m_LodObj[LodLevel] != nullptr, "m_LodObj[LodLevel] != NULL");
}

void CMesh::SetLodLevel(int level)
{
    if (level < 0 || level >= LODLEVEL_MAX) return;
    m_Obj = m_LodObj[level];
    m_ObjDataBankNo = m_LodObjDataBankNo[level];
    m_ObjDataBankNoIndex = m_LodObjDataBankNoIndex[level];
    m_pMaterialModel = m_pLodMaterialModel[level];
}

float CMesh::GetGroundY() const
{
    if (!m_pBaseObject || !s_groundYFunc) return 0.0f;
    return s_groundYFunc(m_pBaseObject);
}

// ---- [draw settings] -------------------------------------------------------------
PxUint32 CMesh::SetDrawFlag(PxUint32 flag, PxBool OnOff)
{
    if (OnOff) m_DrawFlag |= flag;
    else m_DrawFlag &= ~flag;
    return m_DrawFlag;
}

void CMesh::Flash(PxUint32 Frame, DvColorReal* pCol)
{
    SetFlashFrame(Frame);
    SetFlashCol(pCol);
}

void CMesh::SetFlashCol(const DvColorReal* pCol)
{
    m_FlashCol.r = pCol->r;
    m_FlashCol.g = pCol->g;
    m_FlashCol.b = pCol->b;
    m_FlashCol.a = pCol->a;
}

void CMesh::GetFlashCol(DvColorReal* pCol) const
{
    pCol->r = m_FlashCol.r;
    pCol->g = m_FlashCol.g;
    pCol->b = m_FlashCol.b;
    pCol->a = m_FlashCol.a;
}

// ---- [node motion] ---------------------------------------------------------------
void CMesh::SetBankAnimationEntryPoint(int DataBankNo, int objectNo)
{
    m_MotDataBankNo = DataBankNo;
    m_MotEntryPoint = objectNo;
}

void CMesh::SetAnimSet(PxUint32 MotionNo, float transitionTime, PxUint32 option, float trackPosition)
{
    if (!m_pMotOld) transitionTime = 0.0f;
    m_pMotOld = m_pMot;
    m_MotFrameOld = m_MotFrame;
    if (!m_pMotOld) transitionTime = 0.0f;

    // Motion numbers from tables and scripts: past the range is a missing motion, not an overflow.
    m_MotId = PxAddSat(PxSint32(MotionNo), m_MotEntryPoint);
    m_MotFrame = trackPosition;
    m_MotTransitionCnt = 0.0f;
    m_MotTransitionTime = transitionTime;
    m_AnimeStatus = (m_AnimeStatus & ~PxUint32(3)) | (option & 3);

    m_pMot = BankMotion(m_MotDataBankNo, m_MotId);
    MESH_ASSERT(m_pMot != nullptr, "m_pMot != NULL");
    if (m_Obj) {
        m_Obj->SetMotion(m_pMot);
        m_Obj->SetFrameMotion(m_MotFrame);
    }
    // Without a motion (release keeps going past the check) there is nothing
    // to blend into, and AdvanceTime would never end the transition.
    m_bMotBlend = (m_pMot && transitionTime > 0.1f) ? 1 : 0;
    if (m_Obj) m_Obj->ResetLink();
    _Calc();
}

void CMesh::AdvanceTime(float TimeDelta)
{
    if (!m_pMot) return;
    const float end = m_pMot->GetMaxMotionFrame();
    if (m_Obj) m_Obj->SetFrameMotion(m_MotFrame);
    StepFrame(&m_MotFrame, TimeDelta);
    WrapFrame(&m_MotFrame, &m_AnimeStatus, end);

    if (m_bMotBlend) {
        m_MotTransitionCnt += 1.0f;
        if (m_MotTransitionCnt >= m_MotTransitionTime) m_bMotBlend = 0;
    }
    if (m_Obj) {
        if (m_bMotBlend) m_Obj->SetLink(m_MotTransitionCnt / m_MotTransitionTime);
        else m_Obj->ResetLink();
    }
    _Calc();
}

float CMesh::GetMotionMax() const
{
    MESH_ASSERT(m_pMot != nullptr, "m_pMot != NULL");
    return m_pMot ? m_pMot->GetMaxMotionFrame() : 0.0f;
}

// ---- [material motion] -----------------------------------------------------------
void CMesh::SetMaterialMotion(PxUint32 MaterialMotNo, PxUint32 option, float trackPosition)
{
    m_MaterialMotNo = MaterialMotNo;
    m_MaterialMotFrame = trackPosition;
    m_MaterialAnimeStatus = (m_MaterialAnimeStatus & ~PxUint32(3)) | (option & 3);
}

void CMesh::MaterialMotionAdvanceTime(float TimeDelta)
{
    DvMotion* mot = BankMotion(m_MaterialMotDataBankNo, PxAddSat(PxSint32(m_MaterialMotNo), m_MaterialMotEntryPoint));
    if (!mot) return;
    StepFrame(&m_MaterialMotFrame, TimeDelta);
    WrapFrame(&m_MaterialMotFrame, &m_MaterialAnimeStatus, mot->GetMaxMotionFrame());
    if (m_pMaterialModel) m_pMaterialModel->ExecMaterialMotion(mot, m_MaterialMotFrame);
}

// ---- [node matrices] -------------------------------------------------------------
void CMesh::MakePosture(DvObject3D* pObj)
{
    DvModel* model = pObj->GetModel();
    if (m_bMotBlend) {
        DvPostureShotMakeByMotionLink(m_pPostureShot, model, m_pMot, m_MotFrame, m_pMotOld, m_MotFrameOld,
                                      m_MotTransitionCnt / m_MotTransitionTime);
    } else if (m_pMot) {
        DvPostureShotMakeByMotion(m_pPostureShot, model, m_pMot, m_MotFrame);
    } else {
        DvPostureShotMakeByModel(m_pPostureShot, model);
    }
}

void CMesh::_Calc()
{
    if (!m_pPostureShot || !m_pMatrixShot) return;
    for (int level = 0; level < LODLEVEL_MAX; ++level) {
        DvObject3D* pObj = m_LodObj[level];
        if (!pObj) continue;
        const PxSint32 modelNodes = pObj->GetModel() ? pObj->GetModel()->GetNodeCount() : -1;
        MESH_ASSERT(modelNodes == m_pPostureShot->num_node, "pObj->GetModel()->GetNodeCount() == m_pPostureShot->num_node");
        MESH_ASSERT(modelNodes == m_pMatrixShot->m_nNode, "pObj->GetModel()->GetNodeCount() == m_pMatrixShot->m_nNode");
        // A level whose model does not match the shots would overrun them.
        if (modelNodes != m_pPostureShot->num_node || modelNodes != m_pMatrixShot->m_nNode) continue;
        const int nodes = m_pMatrixShot->m_nNode;
        for (int node = 0; node < nodes; ++node)
            pObj->SetNodeCalculateMatrixType(node, DV_OBJECT3D_NODE_CALCULATE_TYPE_NON);
        MakePosture(pObj);
        DvMatrixShotMakeByPostureShot(m_pMatrixShot, pObj->GetModel(), m_pPostureShot, pObj->GetNodeFlag());
        pObj->CopyNodeMatrix(m_pMatrixShot->m_pMtxList, nodes);
    }
    if (!m_ikManualUpdate) _UpdateIK();
}

void CMesh::GetNodeMatrix(PxMatrix* pMatrix, int NodeNumber) const
{
    if (!m_pMatrixShot || NodeNumber < 0 || NodeNumber >= m_pMatrixShot->m_nNode) return;
    *pMatrix = m_pMatrixShot->m_pMtxList[NodeNumber];
}

void CMesh::SetNodeMatrix(PxMatrix* pMatrix, int NodeNumber, int NodeNumberParent)
{
    if (!m_pMatrixShot || !m_pPostureShot || !m_Obj) return;
    if (NodeNumber < 0 || NodeNumber >= m_pPostureShot->num_node) return;
    PxMatrix parent;
    ZtUnitMatrix(&parent);
    GetNodeMatrix(&parent, NodeNumberParent);
    PxMatrix inv;
    ZtInvertMatrix(&inv, &parent);
    PxMatrix local;
    PxMatrixMul4x4(&local, &inv, pMatrix);

    ZtPosture& pose = m_pPostureShot->posture[NodeNumber];
    pose.Translation.x = local.m[12];
    pose.Translation.y = local.m[13];
    pose.Translation.z = local.m[14];
    qnMakeRotateMatrixQuaternion(&pose.Rotation, local.QNGLCast());

    DvMatrixShotMakeByPostureShot(m_pMatrixShot, m_Obj->GetModel(), m_pPostureShot, m_Obj->GetNodeFlag());
    m_Obj->CopyNodeMatrix(m_pMatrixShot->m_pMtxList, m_pMatrixShot->m_nNode);
}

PxBool CMesh::SetNodeHide(int node, PxBool hide)
{
    if (node < 0 || node >= m_NodeHideNum) return 0;
    m_pNodeHide[node] = hide;
    return m_Obj ? m_Obj->SetNodeHide(node, hide != 0) : 0;
}

PxBool CMesh::GetNodeHide(int node) const
{
    if (node < 0 || node >= m_NodeHideNum) return 0;
    return m_pNodeHide[node];
}

// ---- [IK] ------------------------------------------------------------------------
void CMesh::SetIKControler(IKControler* ctrl)
{
    // Referenced before the old one goes, so attaching the same one again is safe.
    if (ctrl) ctrl->AddRef();
    if (m_pIKCtrl) m_pIKCtrl->Release();
    m_pIKCtrl = ctrl;
    m_ikEnable = 0;
    if (ctrl) ctrl->Setup(this);
}

void CMesh::SetIKEnable(PxBool flag) { m_ikEnable = m_pIKCtrl ? flag : 0; }

void CMesh::_UpdateIK()
{
    if (m_pIKCtrl && m_ikEnable) m_pIKCtrl->Update();
}

void CMesh::UpdateIK()
{
    MESH_ASSERT(m_ikManualUpdate, "m_ikManualUpdate");
    if (m_ikManualUpdate) _UpdateIK();
}

// ---- [drawing] -------------------------------------------------------------------
PxBool CMesh::Draw(DvEnv* env, PxMatrix* pMat)
{
    env->SetCurrentMatrix(pMat ? pMat : &m_WorldMatrix);
    return m_Obj ? m_Obj->Draw() : 0;
}
