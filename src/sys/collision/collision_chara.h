// Character collision: primitives (sphere, capsule, cylinder, box) fixed to
// the nodes (bones) of a character's mesh, from a "CCDB" chunk read in place
// in its bank. A hit reports the node, which the game takes as the part hit.
// The only shape that answers sphere queries and whose hit flag follows the
// queries.
//
// 64-bit: the chunk holds no pointers; the reader checks the record count
// against the chunk's size and 256 and then reads the records where they lie.
// A box record's negative lengths are made positive in the chunk at the
// first update, so the bank memory is written.
// Sections: [records] [shape]
#pragma once
#include "PxError.h"
#include "collision/collision_shape.h"

#include <cstddef>

// ---- [records] ---------------------------------------------------------------
constexpr PxUint32 CCDB_NODE_MAX = 256;

enum : PxUint32 {
    CCDB_SHAPE_SPHERE    = 0,   // radius1
    CCDB_SHAPE_CAPSULE   = 1,   // radius1, axis length2 along local X
    CCDB_SHAPE_CYLINDER  = 2,   // radius1, height length2 along local X
    CCDB_SHAPE_BOX       = 3,   // half-extents length1 (X), length2 (Y), length3 (Z)
    CCDB_SHAPE_RECTANGLE = 4,   // length1 wide, length2 high in XY; drawn, never hit
};

struct SAPCharacterCollisionNode {
    PxUint32     node;       // mesh node that carries the primitive
    PxUint32     shape;      // CCDB_SHAPE_*; others are skipped
    PxFloat32    length1;    // radius1 of the round shapes
    PxFloat32    length2;
    PxFloat32    length3;
    PxUint32     reserved1, reserved2, reserved3;
    PxVector     offset;     // centre in the node's frame
    PxQuaternion rotation;   // in the node's frame
};
static_assert(sizeof(SAPCharacterCollisionNode) == 64 && offsetof(SAPCharacterCollisionNode, shape) == 4 &&
              offsetof(SAPCharacterCollisionNode, length1) == 8 && offsetof(SAPCharacterCollisionNode, length3) == 16 &&
              offsetof(SAPCharacterCollisionNode, offset) == 32 && offsetof(SAPCharacterCollisionNode, rotation) == 48);

// The record type has room for 256 nodes; a chunk may stop after cnt.
struct SAPCharacterCollisionData {
    PxUint32                  tag;   // "CCDB"; not read
    PxUint32                  cnt;
    PxUint32                  reserved1, reserved2;
    SAPCharacterCollisionNode collision[CCDB_NODE_MAX];
};
static_assert(offsetof(SAPCharacterCollisionData, cnt) == 4 && offsetof(SAPCharacterCollisionData, collision) == 16);
constexpr PxUint32 CCDB_HEADER_SIZE = offsetof(SAPCharacterCollisionData, collision);

// The chunk's data of size bytes as character data, or null with an error
// line when the record count does not fit the chunk or exceeds 256.
SAPCharacterCollisionData* CCharaCollisionCheckData(void* data, PxUint32 size);

// ---- [shape] -----------------------------------------------------------------
class CCharaCollision : public Collision {
public:
    struct SSphere {
        PxFloat32          radius;   // 0 until the first update
        SAPCollisionOffset offset;   // position: the centre; rotation always none
    };

    // The chunk of the bank must exist (debug stops on "data != NULL"); a
    // chunk that fails its check leaves the shape without data: never hit.
    CCharaCollision(PxSint32 bank_id, PxSint32 data_id);
    // Over a chunk's data of size bytes that the caller keeps loaded.
    CCharaCollision(void* data, PxUint32 size);

    PxUint32 GetObjectId() const override { return m_objid; }
    PxSint32 AddRef() override { return 0; }
    PxSint32 Release() override;

    PxBool intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    // No contact point: the hit holds the first overlapping primitive's
    // centre, the unit direction from it toward the sphere's centre, and its
    // node.
    PxBool intersect(const SAPCollisionSphere* sphere, SCollisionCondition* condition, SAPCollisionHit* hit) override;
    PxBool culling(const PxCollisionLine& line) override;
    PxBool culling(const SAPCollisionSphere&) override { return PX_FALSE; }
    void update(CMesh* mesh) override;   // debug stops on a null mesh
    // The placements from a world matrix and node matrices (model frame);
    // nothing while there are no node matrices.
    // A record naming a node outside 0..nodeCount-1 stops the debug build on
    // "0 <= node && node < shot.m_nNode" and is left out in release.
    void updatePose(const PxMatrix& world, const ZtMatrixQNGL* nodes, PxSint32 nodeCount);
    COLLISIONTYPE getType() const override { return COLTYPE_CCDB; }
    void setPosition(const ZtVectorQNGL&) override { PX_ASSERT(PX_FALSE); }   // follows its mesh only
    PxBool getPosition(ZtVectorQNGL& position) const override;   // the bounding centre
    void setRotation(const ZtQuaternionQNGL&) override { PX_ASSERT(PX_FALSE); }
    PxBool getRotation(ZtQuaternionQNGL& rot) const override;    // always none
    PxBool getSortCenter(ZtVectorQNGL& position) const override { return getPosition(position); }
    void setHit(PxUint32 hit) override { m_HitFlag = hit ? PX_TRUE : PX_FALSE; }
    PxBool isHit() const override { return m_HitFlag; }
#if PX_DEBUG
    PxUint32 getPrimitiveCount() const override { return m_pData ? m_pData->cnt : 0; }
    void drawShape() override;
    void drawHit() override;   // the last node hit, until another hit replaces it
    void drawNormal() override {}
#endif

    const SSphere& GetBounds() const { return bounds_; }
    const SAPCollisionHit& GetHitInfo() const { return m_HitInfo; }
    const SCollisionCondition& GetHitCondition() const { return m_HitCondition; }

protected:
    ~CCharaCollision() override;
    void init(void* data, PxUint32 size);
    void takeHit(SCollisionCondition* condition, const SAPCollisionHit& hit);
#if PX_DEBUG
    void drawRecord(const SAPCharacterCollisionNode& rec, PxUint32 i);
#endif

    SSphere                    bounds_;
    PxUint32                   m_objid;
    SAPCharacterCollisionData* m_pData;     // in place in its bank; not owned; null: no data
    SAPCollisionOffset*        m_pOffset;   // cnt placements, flag 0 until placed
    PxBool                     m_HitFlag;
    SAPCollisionHit            m_HitInfo;
    SCollisionCondition        m_HitCondition;
};
