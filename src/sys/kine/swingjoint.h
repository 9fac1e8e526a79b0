// SwingJoint: binds a swing-joint renderable to one model. It owns the
// drawable object and a node-matrix buffer whose list the joints swing, runs
// the frame's order around the evaluation of the model's node matrices, and
// offers a parent renderable (matrix and object) for wind and for colliders
// attached to the parent. Nothing in the game creates one: the developer
// viewer and the tests do.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "QmkSpangleBase.h"

#include <cstddef>

class DvModel;
class DvMotion;
class DvObject3D;
class DvTexture;
class SglKp4SwingJoint;
struct DvQnMatrixShot;

// The parent renderable handed to the swing joints: its world matrix is the
// parent's, and its nodes are those of the parent's drawable object.
class DvDummySpangle : public QmkSpangleBase {
public:
    DvDummySpangle() = default;
    ~DvDummySpangle() override = default;
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    // With an object: coordinate x the object's node matrix; without, out is
    // left as it is. 1 either way.
    QmUint32 GetNodeConverted(QmMatrix* out, const QmMatrix* coordinate, QmSint32 node) override;
    using QmkSpangleBase::GetNodeConverted;

    DvObject3D* m_Obj = nullptr;   // not owned
};

class SwingJoint {
public:
    // The joint image (jointSize bytes) and a collision image or null; the
    // model, its motion (or null: the base pose) and its texture. The joints'
    // lengths and rest directions come from the first evaluation.
    SwingJoint(const void* pJointData, size_t jointSize, DvModel* pModel, DvMotion* pMotion, DvTexture* pTexture,
               const void* pColliData = nullptr, size_t colliSize = 0);
    ~SwingJoint();
    SwingJoint(const SwingJoint&) = delete;
    SwingJoint& operator=(const SwingJoint&) = delete;

    // Once a frame, in this order. The first Exec evaluates the plain pose and
    // puts the joints to rest.
    void Pre();
    void Exec();
    void Draw();   // the model at the body matrix, in the current render environment

    void SetMatrix(const PxMatrix* matrix);        // the swinging model's world matrix
    void SetFrameMotion(PxFloat32 frame) { m_Frame = frame; }
    void SetParentMatrix(const PxMatrix* matrix);
    void SetParentObject(DvObject3D* object) { m_Parent.m_Obj = object; }
    void SetDebugModeEnable(PxBool flag);

    SglKp4SwingJoint* GetSwingJoint() const { return m_SwingJoint; }   // null when the runtime heap had no room
    DvObject3D* GetObject() const { return m_Object; }
    const DvQnMatrixShot* GetMatrixShot() const { return m_MatShot; }
    PxFloat32 GetFrame() const { return m_Frame; }

private:
    void Evaluate();

    DvObject3D*       m_Object;       // owned: destroyed through its manager
    DvQnMatrixShot*   m_MatShot;      // the node-matrix buffer on the framework heap
    PxFloat32         m_Frame;
    SglKp4SwingJoint* m_SwingJoint;   // owned
    DvDummySpangle    m_Parent;
};
