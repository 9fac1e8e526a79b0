// CMesh: one drawable, animated instance of a bank model. Up to two levels of
// detail share one pose: the node matrices are built on the CPU (motion, or
// two motions blended during a transition, into a posture shot, then into a
// matrix shot) and copied into both level objects, so drawing, collision and
// IK read the same matrices. The mesh also carries the per-instance draw
// settings that the mesh manager applies.
// Sections: [construction] [draw settings] [node motion] [material motion]
//           [node matrices] [IK] [drawing]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ZtTypes.h"

#include <vector>

class DvEnv;
class DvLight;
class DvModel;
class DvMotion;
class DvObject3D;
class IKControler;
struct DvPostureShot;
struct DvQnMatrixShot;

// Draw-flag bits of CMesh::SetDrawFlag.
enum : PxUint32 {
    MESH_DRAWFLAG_NO_CAST_SHADOW    = 1,
    MESH_DRAWFLAG_NO_RECEIVE_SHADOW = 2,
    MESH_DRAWFLAG_NO_CIRCLE_SHADOW  = 4,
};

// Node-motion status bits; the other bits belong to the owner.
enum : PxUint32 {
    MESH_ANIMESTATUS_END  = 1,   // a motion that does not loop reached an end
    MESH_ANIMESTATUS_LOOP = 2,
};

constexpr int LODLEVEL_MAX = 2;

// The height of the level object that owns a mesh. The object framework
// registers it at start-up; while none is registered every mesh answers 0.
typedef float (*CMeshGroundYFunc)(void* pBaseObject);
void CMesh_SetGroundYFunc(CMeshGroundYFunc func);   // null unregisters

class CMesh;

// Keepers of mesh pointers they do not own hear of each mesh as it is
// deleted (before it goes) and forget it. A listener is a function and its
// context; adding one twice keeps one, removing an unknown one does nothing.
typedef void (*CMeshGoneFunc)(const CMesh* mesh, void* context);
void CMesh_AddGoneListener(CMeshGoneFunc func, void* context);
void CMesh_RemoveGoneListener(CMeshGoneFunc func, void* context);

// Every mesh that exists now, in the order they were made (a deleted mesh
// leaves the list, the later ones keep their order).
const std::vector<CMesh*>& CMesh_LiveMeshes();

class CMesh {
public:
    // ---- [construction] ---------------------------------------------------------
    // Model entry objectNo of bank DataBankNo. MaterialMotionDataBankNo -1: no
    // material motion; else entry MaterialMotionObjectNo of that bank animates a
    // copy of the model and is material motion number 0.
    CMesh(int DataBankNo, int objectNo, int MaterialMotionDataBankNo, int MaterialMotionObjectNo);
    ~CMesh();
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Level 0 or 1; a level-1 model must have the level-0 model's node count.
    void SetLodObject(int LodLevel, int DataBankNo, int objectNo, int MaterialMotionDataBankNo,
                      int MaterialMotionObjectNo);
    void SetLodLevel(int level);   // 1 only once a level-1 object exists
    DvObject3D* GetObject3D() { return m_Obj; }
    DvObject3D* GetLodObject3D(int level) { return m_LodObj[level]; }   // null when unset
    PxSint32 GetObjDataBankNo() const { return m_ObjDataBankNo; }
    PxSint32 GetObjDataBankNoIndex() const { return m_ObjDataBankNoIndex; }

    // The owner writes the placement through this pointer every frame.
    PxMatrix* GetWorldMatrix() { return &m_WorldMatrix; }
    void  SetBaseObject(void* pBaseObject) { m_pBaseObject = pBaseObject; }   // not owned
    void* GetBaseObject() const { return m_pBaseObject; }
    float GetGroundY() const;   // the owner's current height; 0 without an owner

    // ---- [draw settings] --------------------------------------------------------
    void   SetEnable(PxBool bEnable) { m_bEnable = bEnable; }
    PxBool GetEnable() const { return m_bEnable; }
    void   SetCategory(int category) { m_Category = category; }   // 0 background, 1 enemy, 4 object, 5 hand, 6 other
    int    GetCategory() const { return m_Category; }
    void   SetType(int type) { m_Type = type; }
    int    GetType() const { return m_Type; }
    void   SetSky(PxBool bSky) { m_bSky = bSky; }
    PxBool IsSky() const { return m_bSky; }
    void   SetCircleShadowType(int type) { m_CircleShadowType = type; }   // 0 none, 1..5
    int    GetCircleShadowType() const { return m_CircleShadowType; }
    void   SetAlpha(float alpha) { m_Alpha = alpha; }
    float  GetAlpha() const { return m_Alpha; }

    PxUint32 SetDrawFlag(PxUint32 flag, PxBool OnOff);   // returns the new flag word
    PxBool   IsDrawFlagOn(PxUint32 flag) const { return (m_DrawFlag & flag) ? 1 : 0; }
    void     ForceDisableCastShadow(PxBool IsDisable) { SetDrawFlag(MESH_DRAWFLAG_NO_CAST_SHADOW, IsDisable); }
    void     ForceDisableCircleShadow(PxBool IsDisable) { SetDrawFlag(MESH_DRAWFLAG_NO_CIRCLE_SHADOW, IsDisable); }

    // Frame calls of the manager's draws; the colour's alpha is the strength.
    void   Flash(PxUint32 Frame, DvColorReal* pCol);
    void   SetFlashFrame(PxUint32 Frame) { m_FlashFrame = Frame; }
    PxUint32 GetFlashFrame() const { return m_FlashFrame; }
    void   SetFlashCol(const DvColorReal* pCol);
    void   GetFlashCol(DvColorReal* pCol) const;

    // ---- [node motion] ----------------------------------------------------------
    // Motion number n is then entry objectNo + n of bank DataBankNo.
    void SetBankAnimationEntryPoint(int DataBankNo, int objectNo);
    // Starts a motion at trackPosition, blending from the previous one over
    // transitionTime AdvanceTime calls (the first two motions never blend).
    // option replaces status bits 0-1.
    void SetAnimSet(PxUint32 MotionNo, float transitionTime, PxUint32 option, float trackPosition);
    // Frames forward (or backwards); nothing before the first SetAnimSet.
    void AdvanceTime(float TimeDelta);
    float    GetMotionTime() const { return m_MotFrame; }
    float    GetMotionMax() const;   // end frame of the current motion (one must be set)
    PxBool   IsInMotionLink() const { return m_bMotBlend; }
    void     SetAnimeStatus(PxUint32 status) { m_AnimeStatus = status; }
    PxUint32 GetAnimeStatus() const { return m_AnimeStatus; }

    // ---- [material motion] ------------------------------------------------------
    void SetMaterialMotion(PxUint32 MaterialMotNo, PxUint32 option, float trackPosition);
    void MaterialMotionAdvanceTime(float TimeDelta);   // nothing when the motion is missing
    float    GetMaterialMotionTime() const { return m_MaterialMotFrame; }
    PxUint32 GetMaterialAnimeStatus() const { return m_MaterialAnimeStatus; }
    DvModel* GetMaterialModel() { return m_pMaterialModel; }   // null without material motion

    // ---- [node matrices] --------------------------------------------------------
    void Calc() {}
    void _Calc();
    void GetNodeMatrix(PxMatrix* pMatrix, int NodeNumber) const;   // model space
    // Overrides one node's pose from a model-space matrix until the next _Calc;
    // only the current level's object shows it.
    void SetNodeMatrix(PxMatrix* pMatrix, int NodeNumber, int NodeNumberParent);
    DvPostureShot*  GetPostureShot() { return m_pPostureShot; }
    DvQnMatrixShot* GetMatrixShot() { return m_pMatrixShot; }
    const DvQnMatrixShot* GetMatrixShot() const { return m_pMatrixShot; }
    // Hides a node in the current level's object only; the flag is kept for both.
    PxBool SetNodeHide(int node, PxBool hide);
    PxBool GetNodeHide(int node) const;
    int    GetNodeHideCount() const { return m_NodeHideNum; }

    // ---- [IK] -------------------------------------------------------------------
    // Attaching (referenced, set up for this mesh) leaves IK disabled; null detaches.
    void SetIKControler(IKControler* ctrl);
    IKControler* GetIKControler() const { return m_pIKCtrl; }
    void   SetIKEnable(PxBool flag);   // stays 0 without a controller
    PxBool GetIKEnable() const { return m_ikEnable; }
    void   SetIKManualUpdate(PxBool flag) { m_ikManualUpdate = flag; }
    PxBool GetIKManualUpdate() const { return m_ikManualUpdate; }
    void   UpdateIK();   // manual mode only
    void   _UpdateIK();

    // ---- [drawing] --------------------------------------------------------------
    // pMat null: at the world matrix. Only the mesh manager draws meshes.
    PxBool Draw(DvEnv* env, PxMatrix* pMat);

private:
    void MakePosture(DvObject3D* pObj);

    PxBool    m_bEnable;
    PxUint32  m_DrawFlag;
    PxSint32  m_Category;
    PxSint32  m_Type;
    PxUint32  m_AnimeStatus;
    PxMatrix  m_WorldMatrix;
    DvObject3D* m_Obj;
    PxSint32  m_ObjDataBankNo;
    PxSint32  m_ObjDataBankNoIndex;
    DvModel*  m_pMaterialModel;
    DvObject3D* m_LodObj[LODLEVEL_MAX];                 // owned
    PxSint32  m_LodObjDataBankNo[LODLEVEL_MAX];
    PxSint32  m_LodObjDataBankNoIndex[LODLEVEL_MAX];
    DvModel*  m_pLodMaterialModel[LODLEVEL_MAX];        // owned
    DvMotion* m_pMot;                                   // bank entry, not owned
    PxBool    m_bMotBlend;
    PxSint32  m_MotId;
    PxFloat32 m_MotFrame;
    PxSint32  m_MotDataBankNo;
    PxSint32  m_MotEntryPoint;
    PxFloat32 m_MotTransitionTime;                      // in AdvanceTime calls
    PxFloat32 m_MotTransitionCnt;
    DvMotion* m_pMotOld;
    PxFloat32 m_MotFrameOld;                            // frozen during the transition
    PxUint32  m_MaterialMotNo;
    PxSint32  m_MaterialMotDataBankNo;                  // -1 for none
    PxSint32  m_MaterialMotEntryPoint;
    PxFloat32 m_MaterialMotFrame;
    PxUint32  m_MaterialAnimeStatus;
    DvPostureShot*  m_pPostureShot;                     // owned, global heap
    DvQnMatrixShot* m_pMatrixShot;                      // owned, global heap
    PxUint32  m_FlashFrame;
    DvColorReal m_FlashCol;
    PxFloat32 m_Alpha;
    PxBool    m_bSky;
    PxBool*   m_pNodeHide;                              // owned; null without nodes
    PxSint32  m_NodeHideNum;
    PxSint32  m_CircleShadowType;
    void*     m_pBaseObject;                            // not owned
    [[maybe_unused]] DvLight* m_pLight[4];                            // kept for the layout; unused
    [[maybe_unused]] DvLight* m_pLightAmbient;
    IKControler* m_pIKCtrl;                             // referenced
    PxBool    m_ikEnable;
    PxBool    m_ikManualUpdate;
};

// An object of bank model mdl_name whose model is a copy animated by the
// material motion m_mot; the copy goes to *mat_mdl (owned by the caller).
DvObject3D* DuplicateObject3DWithMaterialAnim(int mdl_bank, int mdl_name, DvMotion* m_mot, DvModel** mat_mdl);
