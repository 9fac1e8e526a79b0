// Collision shapes: the interface the collision server asks (Collision: does
// a ray, a segment or a sphere hit you, and where), the polygon-model shapes
// over MCDB images and the primitive shapes over the library's primitive
// objects. Character shapes are in collision_chara.h. Also the query
// condition and the shape kinds the server filters on, and the one place
// that reads a mesh for the shapes.
// Sections: [kinds and condition] [mesh reader] [interface] [models] [primitives]
#pragma once
#include "collision/collision_util.h"

class CMesh;

// ---- [kinds and condition] ---------------------------------------------------
enum COLLISIONTYPE : PxUint32 {
    COLTYPE_UNKNOWN = 0,
    COLTYPE_PRIM    = 1,   // sphere, cylinder, capsule, box
    COLTYPE_MESH    = 2,   // a polygon model, either variant
    COLTYPE_CCDB    = 3,   // bone-attached primitives
};

// flag bits
enum : PxUint32 {
    COLLCOND_SKIP_OBJID = 1,   // skip shapes whose object id is objid (objid 0: no filter)
    COLLCOND_SKIP_TYPE  = 2,   // skip shapes whose kind is type
    COLLCOND_HIT        = 4,   // set by the server when a query hits
};

// method: bits 0-3 the test mode (0 forward, 1 reverse), bits 8-15 the
// selection (0 nearest, 1 farthest, 2 and above all), bits 16-23 equal to 1
// record the hit entries. The gun-collision manager asks 0x10000 for rays
// and segments and 0x10200 for spheres.
inline PxUint32 CollisionTestMode(PxUint32 method) { return method & 0xF; }
inline PxUint32 CollisionSelection(PxUint32 method) { return (method >> 8) & 0xFF; }
inline PxBool CollisionRecords(PxUint32 method) { return ((method >> 16) & 0xFF) == 1; }

// The default constructor leaves every field unset; callers set all of them.
struct SCollisionCondition {
    PxUint32         flag;
    PxUint32         objid;
    PxUint16         type;          // a COLLISIONTYPE for COLLCOND_SKIP_TYPE
    PxUint32         method;
    PxUint32         usage;         // carried, never tested; callers pass ~0u
    PxFloat32        coefficient;   // carried, never used; callers pass 0
    SAPCollisionLine line;          // the ray of the last line query that hit
};

// ---- [mesh reader] -----------------------------------------------------------
// What the server and the shapes read of the mesh they follow: its switch,
// its world matrix and its node (bone) matrices in its model frame.
struct CollisionMeshPose {
    const PxMatrix*     world;       // null when the mesh gives none
    const ZtMatrixQNGL* nodes;       // nodeCount matrices; null when none
    PxSint32            nodeCount;
};
struct CollisionMeshReader {
    PxBool (*isEnabled)(CMesh* mesh);
    void (*getPose)(CMesh* mesh, CollisionMeshPose* pose);
};
extern const CollisionMeshReader kCMeshReader;   // CMesh's own (collision_mesh.cpp)
// The reader in use; null restores CMesh's own. Tests install one that
// answers for their generated poses.
void CollisionSetMeshReader(const CollisionMeshReader* reader);
PxBool CollisionMeshIsEnabled(CMesh* mesh);                       // 0 for null
void CollisionMeshGetPose(CMesh* mesh, CollisionMeshPose* pose);   // all null/0 for null

// ---- [interface] -------------------------------------------------------------
class IObject {
public:
    virtual PxUint32 GetObjectId() const = 0;
    virtual ~IObject() = default;
    virtual PxSint32 AddRef() = 0;
    virtual PxSint32 Release() = 0;
};

// Every shape: AddRef does nothing, Release destroys the shape at once, so a
// shape has one owner, the collision entry it is registered with.
class Collision : public virtual IObject {
public:
    // Each fills hit (when given) on a hit; condition null is no hit.
    virtual PxBool intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit) = 0;
    virtual PxBool intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition,
                             SAPCollisionHit* hit) = 0;
    virtual PxBool intersect(const SAPCollisionSphere* sphere, SCollisionCondition* condition,
                             SAPCollisionHit* hit) = 0;
    // 1 when the shape judges that the query can be skipped.
    virtual PxBool culling(const PxCollisionLine& line) = 0;
    virtual PxBool culling(const SAPCollisionSphere& sphere) = 0;
    virtual void update(CMesh* mesh) = 0;   // take the placement from the mesh
    virtual COLLISIONTYPE getType() const = 0;
    virtual void setPosition(const ZtVectorQNGL& pos) = 0;
    virtual PxBool getPosition(ZtVectorQNGL& position) const = 0;
    virtual void setRotation(const ZtQuaternionQNGL& rot) = 0;
    virtual PxBool getRotation(ZtQuaternionQNGL& rot) const = 0;
    virtual PxBool getSortCenter(ZtVectorQNGL& position) const = 0;   // getPosition in every shape
    virtual void setHit(PxUint32 hit) = 0;
    virtual PxBool isHit() const = 0;
#if PX_DEBUG
    virtual PxUint32 getPrimitiveCount() const = 0;   // polygons for a model
    virtual void drawShape() = 0;                     // into the current render environment
    virtual void drawHit() = 0;
    virtual void drawNormal() = 0;
#endif
};

// ---- [models] ----------------------------------------------------------------
// A polygon model used in place in its bank chunk; the bank must stay loaded
// while the shape exists. The plain shape takes the first polygon the library
// meets, in mesh and polygon order.
class CModelCollision : public Collision {
public:
    // Resolves the image (size bytes) once; several shapes may share it. A
    // broken image is refused with the library's error line and never hit.
    static CModelCollision* create(SAPCollisionModel* mdl, PxUint32 size);
    // Null when the bank has no such chunk; a chunk without data stops the
    // debug build on "0" and gives null in release.
    static CModelCollision* create(PxUint32 bank, PxUint32 idx);

    PxUint32 GetObjectId() const override { return m_objid; }
    PxSint32 AddRef() override { return 0; }
    PxSint32 Release() override;

    PxBool intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool intersect(const SAPCollisionSphere*, SCollisionCondition*, SAPCollisionHit*) override { return PX_FALSE; }
    PxBool culling(const PxCollisionLine& line) override;
    PxBool culling(const SAPCollisionSphere& sphere) override;
    // The mesh's world matrix and its inverse: a moving mesh carries the
    // queries into the model's frame as well as the hits out of it.
    void update(CMesh* mesh) override;
    COLLISIONTYPE getType() const override { return COLTYPE_MESH; }
    void setPosition(const ZtVectorQNGL& pos) override;
    PxBool getPosition(ZtVectorQNGL& position) const override;
    void setRotation(const ZtQuaternionQNGL& rot) override;
    PxBool getRotation(ZtQuaternionQNGL& rot) const override;
    PxBool getSortCenter(ZtVectorQNGL& position) const override { return getPosition(position); }
    void setHit(PxUint32) override {}
    PxBool isHit() const override { return PX_FALSE; }
#if PX_DEBUG
    PxUint32 getPrimitiveCount() const override;
    void drawShape() override;
    void drawHit() override;   // the last hit polygon, once
    void drawNormal() override {}
#endif

protected:
    CModelCollision(SAPCollisionModel* cmodel, PxUint32 size);
    ~CModelCollision() override = default;
    // Test mode 0 or 1 into a local hit in the model's frame; 0 for no hit.
    virtual PxBool testLine(const PxCollisionLine* line, PxUint32 mode, SAPCollisionHit* local);
    virtual PxBool testSegment(const SAPCollisionSegment* seg, PxUint32 mode, SAPCollisionHit* local);
    virtual void keepLastHit(const SAPCollisionHit& local);
    PxBool finishHit(const SAPCollisionHit& local, SAPCollisionHit* hit);
    void rebuildPlacement();

    PxUint32           m_objid;
    SAPCollisionModel* m_cmodel;      // not owned
    SAPCollisionOffset m_offset;
    SAPCollisionHit    m_last_hit;    // the model's own frame, for the debug drawing
    PxUint32           m_hitset;      // 1 while m_last_hit waits to be drawn
};

// The nearest polygon of the whole model; keeps no last hit.
class CModelZTestCollision : public CModelCollision {
public:
    static CModelZTestCollision* create(SAPCollisionModel* mdl, PxUint32 size);
    static CModelZTestCollision* create(PxUint32 bank, PxUint32 idx);   // null for no chunk or no data

protected:
    using CModelCollision::CModelCollision;
    PxBool testLine(const PxCollisionLine* line, PxUint32 mode, SAPCollisionHit* local) override;
    PxBool testSegment(const SAPCollisionSegment* seg, PxUint32 mode, SAPCollisionHit* local) override;
    void keepLastHit(const SAPCollisionHit&) override {}
};

// ---- [primitives] ------------------------------------------------------------
// A thin wrapper over a primitive object held inside the concrete shape.
// Primitives answer forward rays and segments only; the hit flag changes
// through setHit alone.
class CPrimitiveCollision : public Collision {
public:
    PxUint32 GetObjectId() const override { return m_objid; }
    PxSint32 AddRef() override { return 0; }
    PxSint32 Release() override;

    PxBool intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool intersect(const SAPCollisionSphere*, SCollisionCondition*, SAPCollisionHit*) override { return PX_FALSE; }
    PxBool culling(const PxCollisionLine& line) override;
    PxBool culling(const SAPCollisionSphere& sphere) override;
    void update(CMesh* mesh) override;
    COLLISIONTYPE getType() const override { return COLTYPE_PRIM; }
    void setPosition(const ZtVectorQNGL& pos) override { m_prim->SetPos(pos); }
    PxBool getPosition(ZtVectorQNGL& position) const override;
    void setRotation(const ZtQuaternionQNGL& rot) override { m_prim->SetRot(rot); }
    PxBool getRotation(ZtQuaternionQNGL& rot) const override;
    PxBool getSortCenter(ZtVectorQNGL& position) const override { return getPosition(position); }
    void setHit(PxUint32 hit) override { m_hit_flag = hit ? PX_TRUE : PX_FALSE; }
    PxBool isHit() const override { return m_hit_flag; }
#if PX_DEBUG
    PxUint32 getPrimitiveCount() const override { return 1; }
    void drawShape() override { m_prim->DrawShape(); }
    void drawHit() override { m_prim->DrawLastHit(); }
    void drawNormal() override {}
#endif

protected:
    explicit CPrimitiveCollision(CAPCollPrim* prim);   // prim: a member of the concrete shape, not yet constructed
    ~CPrimitiveCollision() override = default;

    PxUint32     m_objid;
    PxBool       m_hit_flag;
    CAPCollPrim* m_prim;   // lives inside the concrete shape
};

// The four concrete shapes, each in the three forms of its primitive object:
// dimensions; dimensions, position and Euler rotation; dimensions, position
// and quaternion.
template <class Prim>
class CPrimitiveCollisionOf : public CPrimitiveCollision {
public:
    template <class... Args>
    static CPrimitiveCollisionOf* create(Args&&... args)
    {
        return new CPrimitiveCollisionOf(static_cast<Args&&>(args)...);
    }
    template <class... Args>
    explicit CPrimitiveCollisionOf(Args&&... args)
        : CPrimitiveCollision(&m_shape), m_shape(static_cast<Args&&>(args)...)
    {
    }

protected:
    Prim m_shape;
};
typedef CPrimitiveCollisionOf<CAPCollPrimSphere>     CSphereCollision;       // (r, ...)
typedef CPrimitiveCollisionOf<CAPCollPrimCylinderXZ> CXZCylinderCollision;   // (h, r, s, ...)
typedef CPrimitiveCollisionOf<CAPCollPrimCapsuleXZ>  CXZCapsuleCollision;    // (h, r, ...)
typedef CPrimitiveCollisionOf<CAPCollPrimBox>        CBoxCollision;          // (w, h, d, ...)
