// Collision library: does a ray (a start point and a direction, t >= 0; the
// functions call it a line), a segment or a sphere meet a shape placed in the
// world? The shapes are a sphere, an elliptic cylinder and a capsule, upright
// (XZ: axis along local Y) or lying (YZ: axis along local X), a box and a
// rectangle; each is centred on its local origin and put into the world by a
// placement record. A query moves the ray, segment or sphere into the shape's
// frame, tests there and moves the hit back. Plain records, free functions,
// no state. Polygon models are in collision_model.h.
// Sections: [records] [placements] [rays] [segments] [spheres] [culling]
#pragma once
#include "PxCollisionDistance.h"
#include "PxMathTypes.h"
#include "ZtTypes.h"

// ---- [records] ---------------------------------------------------------------
typedef PxCollisionLine SAPCollisionLine;   // p start, v direction (any length unless a test says)

// The default constructors leave the fields unset.
struct SAPCollisionSegment {
    PxVector st;   // start
    PxVector ed;   // end
};

struct SAPCollisionSphere {
    PxFloat32 radius;
    PxVector  center;
};

// Dimensions in world units; every shape is centred on its local origin.
struct SAPCollisionCylinder {
    PxFloat32 h;   // height along the axis, -h/2..h/2
    PxFloat32 r;   // semi-axis along the section's first axis (X for XZ, Y for YZ)
    PxFloat32 s;   // semi-axis along Z; 0 is never hit
};
struct SAPCollisionCapsule {
    PxFloat32 h;   // distance between the two end-sphere centres
    PxFloat32 r;
};
struct SAPCollisionBox {
    PxFloat32 h;   // half-extent along Y
    PxFloat32 w;   // half-extent along X
    PxFloat32 d;   // half-extent along Z
};
struct SAPCollisionPlane {   // no query tests it
    PxFloat32 h;
    PxFloat32 w;
};

// Placement flag bits; 0 means no placement (the shape sits at the origin of
// the caller's frame).
enum : PxUint32 {
    APCOLL_OFFSET_VALID      = 1,   // matrix and imatrix are current
    APCOLL_OFFSET_MAKE_ONCE  = 2,   // build them at the next use, then VALID
    APCOLL_OFFSET_MAKE_ALWAYS = 4,  // rebuild them at every use
};

// Changing position or rotation directly without setting flag back to 2
// leaves the old matrices in use.
struct SAPCollisionOffset {
    PxUint32     flag;
    PxUint32     reserved1, reserved2, reserved3;   // zero
    PxVector     position;                          // where the local origin lies
    PxQuaternion rotation;                          // orientation of the local frame
    PxMatrix     matrix;                            // local to world: T(position) R(rotation)
    PxMatrix     imatrix;                           // world to local
};

struct SAPCollisionHit {
    PxUint32  flag;            // 1 hit; a model's back face may report 0
    PxUint32  material;        // polygon material; 0 for primitives
    DvColor   vertexcolor;     // never written by a query
    PxUint32  mesh;            // model mesh index; ~0u for primitives
    PxUint32  polygon;         // polygon index in the mesh; ~0u for primitives
    PxFloat32 cullingradius;   // the shape's culling sphere
    PxFloat32 reserved1, reserved2;
    PxVector  cullingcenter;
    PxVector  position;        // point hit
    PxVector  normal;          // unit surface normal there
    PxUint32  node;            // bone hit, written by the character shapes only
};

inline constexpr PxVector c_apcoll_position_0(0.0f, 0.0f, 0.0f, 1.0f);
inline constexpr PxVector c_apcoll_normal_x(1.0f, 0.0f, 0.0f, 1.0f);
inline constexpr PxVector c_apcoll_normal_y(0.0f, 1.0f, 0.0f, 1.0f);
inline constexpr PxVector c_apcoll_normal_z(0.0f, 0.0f, 1.0f, 1.0f);
inline constexpr PxVector UNIT_VECTOR111(0.57735026f, 0.57735026f, 0.57735026f, 1.0f);

// ---- [placements] ------------------------------------------------------------
// Each leaves flag = 2: the matrices are built at the next use.
void APCollisionInitOffset(SAPCollisionOffset* offset);   // origin, no rotation, matrices zero
// Clears the record, copies what is given (all four floats); the rotation is
// (0, 0, 0, 1) in the first form and stays zero when missing in the others.
void APCollisionSetOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos);
void APCollisionSetOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos, const ZtQuaternionQNGL* rot);
void APCollisionSetOffsetUsingRotationXYZ(SAPCollisionOffset* offset, const ZtVectorQNGL* pos,
                                          const ZtRotationQNGL* rot);
// Keeps the record and replaces what is given.
void APCollisionUpdateOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos, const ZtQuaternionQNGL* rot);
void APCollisionUpdateOffsetUsingRotationXYZ(SAPCollisionOffset* offset, const ZtVectorQNGL* pos,
                                             const ZtRotationQNGL* rot);
// Makes the matrices current as the flag asks; 1 when a query is to use
// them, 0 for no record or no placement (the matrices then become identity).
PxBool APCollisionMakeOffsetMatrix(SAPCollisionOffset* offset);

// ---- [rays] ------------------------------------------------------------------
// Every test: 1 when the shapes meet. offset and hit may be null; without a
// hit record a test answers the same and writes nothing. Hits are in the
// caller's frame. The workers with a leading underscore take no placement.
// A zero direction is a caller error: debug stops on "a != 0.f"; release misses.
PxBool APCollisionLineVsSphere(const PxCollisionLine* line, PxFloat32 radius, SAPCollisionOffset* offset,
                               SAPCollisionHit* hit);
PxBool APCollisionLineVsCylinderXZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionLineVsCylinderYZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit);   // no end faces
PxBool APCollisionLineVsCapsuleXZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                  SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionLineVsCapsuleYZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                  SAPCollisionOffset* offset, SAPCollisionHit* hit);
// The box writes flag, position and normal only; the placement step still
// moves whatever cullingcenter held.
PxBool APCollisionLineVsBox(const PxCollisionLine* line, const SAPCollisionBox* box, SAPCollisionOffset* offset,
                            SAPCollisionHit* hit);
PxBool APCollisionLineVsPlaneXZ(const PxCollisionLine* line, const SAPCollisionPlane* plane, ZtVectorQNGL* cpos);  // 0
PxBool APCollisionLineVsPlaneYZ(const PxCollisionLine* line, const SAPCollisionPlane* plane, ZtVectorQNGL* cpos);  // 0

PxBool _APCollisionLineVsCylinderXZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                    SAPCollisionHit* hit);
PxBool _APCollisionLineVsCylinderYZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                    SAPCollisionHit* hit);
PxBool _APCollisionLineVsCapsuleXZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                   SAPCollisionHit* hit);
PxBool _APCollisionLineVsCapsuleYZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                   SAPCollisionHit* hit);
PxBool _APCollisionLineVsBox(const PxCollisionLine* line, const SAPCollisionBox* box, SAPCollisionHit* hit);

// ---- [segments] --------------------------------------------------------------
PxBool APCollisionSegmentVsSphere(const SAPCollisionSegment* seg, PxFloat32 radius, SAPCollisionOffset* offset,
                                  SAPCollisionHit* hit);
PxBool APCollisionSegmentVsCapsuleXZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionSegmentVsCapsuleYZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionSegmentVsBox(const SAPCollisionSegment* seg, const SAPCollisionBox* box,
                               SAPCollisionOffset* offset, SAPCollisionHit* hit);
PxBool APCollisionSegmentVsPlaneXZ(const SAPCollisionSegment* segment, const SAPCollisionPlane* plane,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit);   // 0

PxBool _APCollisionSegmentVsSphere(const SAPCollisionSegment* seg, PxFloat32 radius, SAPCollisionHit* hit);
PxBool _APCollisionSegmentVsCapsuleXZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                      SAPCollisionHit* hit);
PxBool _APCollisionSegmentVsCapsuleYZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                      SAPCollisionHit* hit);
PxBool _APCollisionSegmentVsBox(const SAPCollisionSegment* seg, const SAPCollisionBox* box, SAPCollisionHit* hit);

// ---- [spheres] ---------------------------------------------------------------
// A sphere (centre, radius) against a placed shape; no hit record.
PxBool APCollisionSphereVsSphere(const ZtVectorQNGL* center, PxFloat32 radius, PxFloat32 objradius,
                                 SAPCollisionOffset* offset);   // touching is not overlapping
PxBool APCollisionSphereVsSylinderXZ(const ZtVectorQNGL* center, PxFloat32 radius, SAPCollisionCylinder* cylinder,
                                     SAPCollisionOffset* offset);   // 0
PxBool APCollisionSphereVsSylinderYZ(const ZtVectorQNGL* center, PxFloat32 radius, SAPCollisionCylinder* cylinder,
                                     SAPCollisionOffset* offset);   // 0
PxBool APCollisionSphereVsCapsuleXZ(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionCapsule* capsule,
                                    SAPCollisionOffset* offset);   // touching overlaps
PxBool APCollisionSphereVsCapsuleYZ(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionCapsule* capsule,
                                    SAPCollisionOffset* offset);
// The sphere counts as its bounding cube.
PxBool APCollisionSphereVsBox(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionBox* box,
                              SAPCollisionOffset* offset);

// ---- [culling] ---------------------------------------------------------------
// The bounding sphere of a placed shape in the caller's frame: the centre is
// the placement's origin, the radius is scaled by the placement's matrix.
// Either output may be null.
void APCollisionGetSphereCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, PxFloat32 sphere_radius,
                                     SAPCollisionOffset* offset);
void APCollisionGetCylinderCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionCylinder* cylinder,
                                       SAPCollisionOffset* offset);
void APCollisionGetCapsuleCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionCapsule* capsule,
                                      SAPCollisionOffset* offset);
void APCollisionGetBoxCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionBox* box,
                                  SAPCollisionOffset* offset);

// dist.p = position, dist.v = unit(position - target): from the target
// toward the position.
void SAPCollisionLine_Make(PxCollisionLine& dist, const ZtVectorQNGL& position, const ZtVectorQNGL& target);
