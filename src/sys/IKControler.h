// Inverse kinematics over a mesh's skeleton: the node evaluation with IK
// hooks, the one-bone aim and two-bone (law of cosines) solvers with their
// up-vector rules, the controller a mesh holds, and the standard controller
// that keeps soldiers' feet out of the stage floor. Everything works in the
// mesh's model space; bones lie along their local X axis.
// Sections: [setup records] [solvers] [controllers] [floor]
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ReferenceBase.h"

class CMesh;
class DvModel;
class DvObject3D;
struct DvPostureShot;
struct DvQnMatrixShot;
struct QNS_OBJECT;
struct QNS_TRS;

// ---- [setup records] ---------------------------------------------------------------
// The IK role of one node.
enum eIKNodeFlag : PxSint32 {
    IKNODE_NONE           = 0,   // evaluated normally
    IKNODE_CALLBACK       = 1,   // evaluated normally, then told through the callback
    IKNODE_2BONE_JNT1     = 2,   // first joint of a two-bone chain: solved here
    IKNODE_2BONE_JNT2     = 3,   // second joint: its matrix comes from the solve at joint 1
    IKNODE_1BONE_JNT      = 4,   // one-bone joint: aimed here
    IKNODE_2BONE_CALLBACK = 5,   // effector; joints are the two nodes before it
    IKNODE_1BONE_CALLBACK = 6,   // effector; the joint is the node before it
};

// How the twist about the bone axis is chosen.
enum eIKUpVecType : PxSint32 {
    IKUPVEC_ANGLE  = 0,   // a fixed angle, upvec_angle
    IKUPVEC_VEC    = 1,   // toward a model-space position, upvec_vec
    IKUPVEC_MOTION = 2,   // toward joint 1's own animated Y side
};

// One chain's setup. Constructing leaves every value unset.
struct IKSetupData {
    PxVector     eff;          // target, model space
    PxVector     eff_offset;   // kept with the setup; the solvers do not read it
    eIKUpVecType upvec_type;
    PxVector     upvec_vec;    // IKUPVEC_VEC: a position the bend plane turns toward
    PxSint32     upvec_angle;  // IKUPVEC_ANGLE: 65536 a turn
    PxSint32     add_angle;    // extra twist about the bone axis, always applied
    PxBool       zpref;        // set: the middle joint bends to the up vector's side
};

// Answers whether to solve the chain (effector kinds; ignored for
// IKNODE_CALLBACK, which gets a null setup). mat is the node's model-space
// matrix as just evaluated.
typedef bool (*IKCallbackFunc)(ZtMatrixQNGL* mat, IKSetupData* ikdata, int nodeno, void* data);

// One entry per model node; all zero when constructed.
struct IKNodeTree {
    eIKNodeFlag    IKFlag = IKNODE_NONE;
    IKSetupData*   pData = nullptr;      // the chain's setup, not owned
    IKCallbackFunc func = nullptr;
    void*          funcdata = nullptr;
};

// ---- [solvers] ---------------------------------------------------------------------
// Node matrices of the model's object from the posture, base unit; 1.
PxSint32 IKMatrixShotMakeByPostureShot(DvQnMatrixShot* motion_shot, const DvModel* model,
                                       const DvPostureShot* posture_shot, const IKNodeTree* nodeFlag);
// Nodes in list order (parents first), with the IK roles of nodeflag (null:
// none). basemtx null: unit. A role whose chain the node table cannot hold
// (missing child, joints before node 0, no setup) is evaluated normally.
void IKNnCalcMatrixListTRSList(PxMatrix* mtxlist, const QNS_OBJECT* obj, const QNS_TRS* trslist,
                               const PxMatrix* basemtx, const IKNodeTree* nodeflag);
// Two-bone chain at node jnt1idx. On entry jnt1 holds the parent's matrix
// times joint 1's translation; on return both joint matrices are solved
// toward ikdata->eff. A target out of reach straightens the chain toward it.
void IKCalc2Bone(IKSetupData* ikdata, PxMatrix* jnt1, PxMatrix* jnt2, const QNS_OBJECT* obj,
                 const QNS_TRS* trslist, int jnt1idx);
// The same toward eff_pos + ikdata->eff, with the motion up vector (5, 3, 0).
void IKCalc2BoneEffOffset(const PxVector* eff_pos, IKSetupData* ikdata, PxMatrix* jnt1, PxMatrix* jnt2,
                          const QNS_OBJECT* obj, const QNS_TRS* trslist, int jnt1idx);
// One-bone joint: X axis aimed at ikdata->eff, then twisted.
void IKCalc1Bone(IKSetupData* ikdata, PxMatrix* jnt1, const QNS_OBJECT* obj, const QNS_TRS* trslist,
                 int jnt1idx);
// Twists jnt1 about its X axis so that its Z axis becomes the normal of the
// plane through eff and upvec (both in the frame of jnt1inv) and its Y axis
// lies on upvec's side.
void SetUpVectorRotation(PxMatrix* jnt1, const PxMatrix* jnt1inv, const QNS_TRS* jnt1trs, const PxVector* eff,
                         const PxVector* upvec);

// ---- [controllers] -----------------------------------------------------------------
// Reference counted; a mesh keeps a reference and calls Setup once when the
// controller is attached, then Update after each motion evaluation while IK
// is enabled.
class IKControler : public ReferenceBase {
public:
    ~IKControler() override;
    virtual void SetupData() = 0;   // fills the node entries
    // Binds to the mesh and its current object, once; allocates the node
    // entries and the matrix shot (global heap), then calls SetupData.
    virtual void Setup(CMesh* pMesh);
    // Evaluates the mesh's posture with IK and copies the matrices into the
    // object and the mesh's matrix shot: that copy's result, 0 when unbound.
    virtual PxSint32 Update();
    virtual void UpdatePre() = 0;   // before each evaluation

    CMesh*      GetMesh() const { return m_Mesh; }
    IKNodeTree* GetIKTree() const { return m_ikTree; }   // one per node; null before Setup

protected:
    IKControler() = default;

    IKNodeTree*     m_ikTree = nullptr;      // one per node, owned
    DvQnMatrixShot* m_ikMatShot = nullptr;   // owned, global heap
    CMesh*          m_Mesh = nullptr;        // the mesh served; it outlives the controller's use
    DvObject3D*     m_Obj = nullptr;         // that mesh's current object
};

// The soldiers' feet: legs 5-6-7 and 12-13-14 (two-bone), feet 8-9 and
// 15-16 (one-bone), solved when the floor is above the ankle (plus 1.0) or
// the toe. A model with fewer nodes gets no IK entries: its pose is left.
class IKControlerStandard : public IKControler {
public:
    static constexpr int kSetupNum = 4;
    static constexpr int kNodeNumNeeded = 17;

    IKControlerStandard() = default;
    void SetupData() override;
    void UpdatePre() override;   // the targets back to (0, 0, 0)
    // data is the controller. Sets ikdata->eff to the node's position, lifted
    // to the floor (plus the clearance) when the floor is above it: true then.
    static bool IKCallbackGroundCheck(ZtMatrixQNGL* mat, IKSetupData* ikdata, int nodeno, void* data);

private:
    IKSetupData m_ikSetupData[kSetupNum];
};

// ---- [floor] -----------------------------------------------------------------------
// The stage floor under a point of the floor's frame (z negated against a
// mesh's world): writes the height (about -1.7e38 off the floor) and answers
// whether a floor triangle lies under the point. The level runtime registers
// it at start-up; while none is registered, or no floor is loaded, the
// ground check finds no floor.
typedef bool (*IKFloorHeightFunc)(float x, float y, float z, float* pHeight);
void IKControler_SetFloorHeightFunc(IKFloorHeightFunc func);   // null unregisters
