// The swinging object: a single pendulum hanging below the origin of a
// renderable's world matrix, under gravity, wind, air resistance and a spring
// back to straight down, pushed out of the colliders and kept inside a cone
// or a rectangle of angles. It draws nothing: its owner asks it for the
// matrix to draw with. B is the renderable's world matrix, "down" its -Y.
#pragma once
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "QmkSpangleBase.h"
#include "kine/qmk_kp4_joint.h"

#include <cstddef>

// The pendulum: its point stays on the sphere of radius len around the pivot.
class CSwingObject : public CSwingBase {
public:
    CSwingObject(PxFloat32 len, PxFloat32 weight, PxFloat32 spring, PxFloat32 air, PxFloat32 gravity,
                 SglJointColliData_Work* colliders, PxSint32 count);

    void SetCircleLimit(PxAngle limit);   // around straight down
    void SetSquareLimit(PxAngle minx, PxAngle maxx, PxAngle minz, PxAngle maxz);   // the absolute angles
    using CSwingBase::PreCalc;
    using CSwingBase::Calc;
    void PreCalc(const PxMatrix* body);
    void Calc(const PxMatrix* body);
    void SetMatrix(PxMatrix* m) const;   // m = m x RotXYZ(ax, 0, az)
    void SetDefPos();                    // at rest, straight down
    PxFloat32 GetLength() const { return len; }
    PxAngle GetAx() const { return ax; }
    PxAngle GetAz() const { return az; }
    const PxVector& GetLocalPos() const { return local_pos; }

private:
    PxVector  local_pos;   // the hanging point in the body frame; (0, -len, 0) at rest
    PxFloat32 len;
    PxAngle   ax, az;      // the swing angles about X and Z
    PxSint32  limittype;   // 1 square; anything else circle
    PxAngle   limit;
    PxAngle   minx, maxx, minz, maxz;
};

class SglKp4SwingObject : public QmkSpangleBase {
public:
    // The object data in memory (the image's 124-byte header with its
    // collider offset resolved into a copy on the runtime heap).
    struct _AppendUserParam {
        QmSint32           nCollision;
        SglJointCollision* pCollisionArray;   // null when nCollision <= 0
        QmFloat32          fLength, fWaight, fSpring, fAirRegist, fGravRate, fColRadius;
        QmSint32           iLimitType;        // 0 circle, else square
        QmSint32           iLimit;            // degrees
        QmSint32           iMinX, iMaxX, iMinZ, iMaxZ;
        QmSint32           iWindType;         // 0 world, 1 the parent's axes, 2 this renderable's
        QmVector           vWindVec;          // maximum wind per axis
        QmVector           vTransVec;         // the drawn model in the swung frame: translation,
        QmVector           vRotateVec;        // rotation (degrees),
        QmVector           vScaleVec;         // and scale
    };

    // The object image (and a collision image, or null) is read with its size
    // and copied. A refused image leaves the object uninitialised.
    SglKp4SwingObject(const void* pObjectData, size_t objectSize, const void* pColliData, size_t colliSize);
    ~SglKp4SwingObject() override;
    SglKp4SwingObject(const SglKp4SwingObject&) = delete;
    SglKp4SwingObject& operator=(const SglKp4SwingObject&) = delete;

    static QmUint32 GetId() { return 1; }
    QmUint32 fGetId() const { return GetId(); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    // No nodes: 0, out untouched.
    QmUint32 GetNodeConverted(QmMatrix*, const QmMatrix*, QmSint32) override { return 0; }
    using QmkSpangleBase::GetNodeConverted;

    void Pre(QmkSpangleBase* parent);
    void Exec(QmkSpangleBase* parent);   // the first step is discarded: the pendulum starts at rest
    // B x RotXYZ(ax, 0, az) x the model's translation, rotation and scale;
    // nothing when in error or not initialised.
    void GetDrawMatrix(PxMatrix* matrix) const;
    void SetDebugFlag(PxBool flag) { m_DebugFlag = flag; }
    PxFloat32 GetParameter(PxSint32 i) const { return i >= 0 && i < 3 ? m_pParam[i] : 0.0f; }
#if PX_DEBUG
    void SetDebugCollisionData(const SglJointCollision* list, PxSint32 count);
#endif

    PxBool IsInit() const { return m_InitFlag; }
    const CSwingObject* GetSwingObject() const { return m_pSObject; }
    PxSint32 GetColNum() const { return m_ColNum; }

private:
    void MakeColliders(const SglJointCollision* list, PxSint32 count, const void* image, size_t size);
    void FreeColliders();
    PxVector Wind(QmkSpangleBase* parent, const PxMatrix& body) const;

    _AppendUserParam*       _pData;           // owned copy on the runtime heap
    const void*             m_pColliBinary;   // read only by set-up
    CSwingObject*           m_pSObject;       // owned
    SglJointColliData_Src*  m_pColSrcData;
    SglJointColliData_Work* m_pColDstData;
    PxSint32                m_ColNum;
    PxBool                  m_ResetFlag;
    PxBool                  m_InitFlag;
    PxBool                  m_DebugFlag;
    PxFloat32               m_pParam[3];      // wind x, y, z
};

#if PX_DEBUG
// A green capsule at the hanging point of the pendulum drawn by M.
void SglKp4SwingObjectDebugColDisp(const PxMatrix* m, const CSwingObject* pendulum);
#endif
