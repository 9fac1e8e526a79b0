// Collision primitive objects: the library's shapes in object form. Each
// object owns its shape's placement and the hit record of its last
// successful query, and answers one set of virtual operations, so a caller
// holds any kind behind CAPCollPrim: ask CheckCulling first, CheckCollision
// only when it answers 1, then read the hit back.
// Also the screen-to-world ray of the collision server's screen query.
#pragma once
#include "collision/collision_model.h"

class DvScreen;
class DvCamera;

class CAPCollPrim {
public:
    // Each constructor leaves the placement's matrices built (flag 1). The
    // hit record is zero until the first hit.
    CAPCollPrim();
    CAPCollPrim(const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrim(const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);   // X-Y-Z Euler angles
    virtual ~CAPCollPrim() = default;

    // The last hit in world space; the base copies the record.
    virtual void GetLastHitPos(ZtVectorQNGL& pos);
    virtual void GetLastHitNormal(ZtVectorQNGL& nrm);
    // The world-space culling sphere.
    virtual PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) = 0;
    // 1 when the ray or sphere may meet the shape, 0 when it certainly
    // misses; no hit record is written.
    virtual PxBool CheckCulling(const PxCollisionLine& line) = 0;
    virtual PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) = 0;
    // The exact tests; a hit fills the hit record, a miss leaves it.
    virtual PxBool CheckCollision(const PxCollisionLine& line) = 0;
    virtual PxBool CheckCollision(const SAPCollisionSegment& seg) = 0;
    // Debug drawing into the current render environment.
    virtual void DrawShape() = 0;
    virtual void DrawLastHit();

    // matrix = mat, imatrix its inverse, position and rotation taken from it
    // (a scale in mat stays in the matrices, not in position or rotation).
    void SetMatrix(const ZtMatrixQNGL& mat);
    // Each rebuilds the matrices at once.
    void SetPos(const ZtVectorQNGL& pos);
    void SetRot(const ZtQuaternionQNGL& rot);
    void SetRot(const ZtRotationQNGL& rot);   // X-Y-Z Euler angles
    void GetPos(ZtVectorQNGL& pos) const;
    void GetRot(ZtQuaternionQNGL& rot) const;
    void GetRot(ZtRotationQNGL& rot) const;   // as Z-X-Y Euler angles
    void GetHitInfo(SAPCollisionHit& hit) const;   // as stored (a model's hit in its own frame)

protected:
    SAPCollisionOffset m_offset;
    SAPCollisionHit    m_hit;
};

// A polygon model. The image stays the caller's and must outlive the
// object; the constructor resolves it (once per image, size bytes). A
// broken image is refused with an error line and the object then never hits.
class CAPCollPrimModel : public CAPCollPrim {
public:
    CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size);
    CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);

    // The model's hits are stored in its own frame; these move them out.
    void GetLastHitPos(ZtVectorQNGL& pos) override;
    void GetLastHitNormal(ZtVectorQNGL& nrm) override;
    PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) override;
    PxBool CheckCulling(const PxCollisionLine& line) override;
    PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) override;
    PxBool CheckCollision(const PxCollisionLine& line) override;        // the nearest polygon
    PxBool CheckCollision(const SAPCollisionSegment& seg) override;     // the nearest polygon
    void DrawShape() override;

protected:
    SAPCollisionModel* m_Model;   // not owned
};

class CAPCollPrimSphere : public CAPCollPrim {
public:
    explicit CAPCollPrimSphere(PxFloat32 r);
    CAPCollPrimSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrimSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);

    PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) override;
    PxBool CheckCulling(const PxCollisionLine& line) override;
    PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) override;
    PxBool CheckCollision(const PxCollisionLine& line) override;
    PxBool CheckCollision(const SAPCollisionSegment& seg) override;
    void DrawShape() override;

protected:
    PxFloat32 m_radius;
};

// Culling against the bounding sphere of m_cull_radius, computed once.
class CAPCollPrimCylinderXZ : public CAPCollPrim {
public:
    CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s);
    CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);

    PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) override;
    PxBool CheckCulling(const PxCollisionLine& line) override;
    PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) override;
    PxBool CheckCollision(const PxCollisionLine& line) override;
    // There is no segment test: 0, and a programming error in debug.
    PxBool CheckCollision(const SAPCollisionSegment& seg) override;
    void DrawShape() override;

protected:
    SAPCollisionCylinder m_cylinder;
    PxFloat32            m_cull_radius;   // sqrt((h/2)^2 + max(r, s)^2)
};

class CAPCollPrimCapsuleXZ : public CAPCollPrim {
public:
    CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r);
    CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);

    PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) override;
    PxBool CheckCulling(const PxCollisionLine& line) override;
    PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) override;
    PxBool CheckCollision(const PxCollisionLine& line) override;
    PxBool CheckCollision(const SAPCollisionSegment& seg) override;
    void DrawShape() override;

protected:
    SAPCollisionCapsule m_capsule;
    PxFloat32           m_cull_radius;   // h/2 + r
};

// Half-extents w (X), h (Y), d (Z); culling uses the exact tests.
class CAPCollPrimBox : public CAPCollPrim {
public:
    CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d);
    CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot);
    CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot);

    PxBool GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius) override;
    PxBool CheckCulling(const PxCollisionLine& line) override;
    PxBool CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius) override;
    PxBool CheckCollision(const PxCollisionLine& line) override;
    PxBool CheckCollision(const SAPCollisionSegment& seg) override;
    void DrawShape() override;

protected:
    SAPCollisionBox m_box;
    PxFloat32       m_cull_radius;   // |(w, h, d)|; kept, not read
};

// The distance of pos along the ray: v . (pos - p), exact for a unit v.
PxFloat32 APCollisionCalcDistanceLineNormal(PxCollisionLine* line, ZtVectorQNGL* pos);

// The ray from the eye through display pixel (x, y) (from the top-left):
// pos = the view-space point (x', y', -1 / tan(fovy / 2)) at which the
// vertical half-extent is 1, taken to world space by the inverse of the
// camera's view matrix; vel = unit(pos - eye). fovy in 16-bit angle units.
// Always 1.
PxBool _APCollisionCalcWorldPoint(ZtVectorQNGL* pos, ZtVectorQNGL* vel, PxFloat32 x, PxFloat32 y, ZtAngle32 fovy,
                                  const ZtMatrixQNGL& view, const ZtVectorQNGL& eye);
// The same with the camera's field of view, view matrix (identity while the
// camera has none) and position; the screen is not used. Always 1.
PxBool APCollisionCalcWorldPoint(ZtVectorQNGL* pos, ZtVectorQNGL* vel, PxFloat32 x, PxFloat32 y, DvScreen* screen,
                                 DvCamera* camera);
