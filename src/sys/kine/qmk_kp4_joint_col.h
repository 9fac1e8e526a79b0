// Colliders of the swing joints and the swinging object: capsules and planes
// in world coordinates or attached to a node of the parent or the owning
// renderable. Each owner converts its collider records once into sources and
// rewrites a work array from them every frame in world coordinates; the
// joints push their tips out of it (sphere test) and check their movement
// against its capsules (segment test). Also the debug displays of colliders,
// wind and axes.
#pragma once
#include "PxCollision.h"
#include "PxMathTypes.h"
#include "PxTypes.h"

#include <cstddef>

class QmkSpangleBase;

// Kinds of a collider record.
enum eColliDataType : PxSint32 {
    SGLJOINT_CAP_GLOBAL = 0,    // capsule in world coordinates
    SGLJOINT_CAP_PARENT = 1,    // capsule on a node of the parent renderable
    SGLJOINT_CAP_SGL = 2,       // capsule on another renderable by id: not supported
    SGLJOINT_CAP_OWN = 3,       // capsule on a node of the owning renderable
    SGLJOINT_FLAT_GLOBAL = 4,   // plane in world coordinates
    SGLJOINT_FLAT_PARENT = 5,
    SGLJOINT_FLAT_SGL = 6,      // not supported
    SGLJOINT_FLAT_OWN = 7,
    SGLJOINT_NONE = 8,          // an unusable collider: skipped by the tests, shown by the display
    SGLJOINT_MAX = 9,
};

enum eColliWorkType : PxSint32 {
    SGLJOINTCOL_CAP = 0,
    SGLJOINTCOL_FLAT = 1,
    SGLJOINTCOL_NONE = 2,
};

// The collider record of the swing data images (72 bytes, little-endian).
struct SglJointCollision {
    PxSint32  type;      // eColliDataType
    PxSint32  sglid;     // kinds 2 and 6 only
    PxSint32  nodeno;    // node of the attachment; negative: the renderable's own matrix
    PxFloat32 rad;       // capsule radius
    PxFloat32 sprate;    // speed lost on contact: a tip keeps 1 - sprate
    PxFloat32 refrate;   // share of the push-out added to the speed
    PxVector  offset;    // frame offset from the node, in the node's frame (w ignored)
    PxVector  pos0;      // capsule: first end; plane: a point of it
    PxVector  pos1;      // capsule: second end; plane: its normal (any length)
};
static_assert(sizeof(SglJointCollision) == 72);
static_assert(offsetof(SglJointCollision, rad) == 12 && offsetof(SglJointCollision, offset) == 24 &&
              offsetof(SglJointCollision, pos0) == 40 && offsetof(SglJointCollision, pos1) == 56);

// A record in the collider's own frame.
struct SglJointColliData_Src {
    eColliDataType type;
    PxSint32       sglid;
    PxSint32       nodeno;
    PxFloat32      rad;
    PxFloat32      sprate;
    PxFloat32      refrate;
    PxVectorXYZ    offset;
    PxVectorXYZ    pos0;
    PxVectorXYZ    pos1;
};

// A collider of this frame in world coordinates. For a plane c1 is its point
// and c2 its normal (not normalised); r is not written.
struct SglJointColliData_Work {
    eColliWorkType     type;
    PxCollisionCapsule cap;
    PxFloat32          sprate;    // the speed kept: 1 - the record's sprate
    PxFloat32          refrate;
};

// The record as a source entry.
void SglJointColli_MakeSource(SglJointColliData_Src* dst, const SglJointCollision* src);

// All count work entries rewritten from the sources for this frame; parent
// and own are the parent and the owning renderable. An unsupported kind (2,
// 6 or not a kind at all) and an attachment without its renderable stop the
// debug configuration with the trap report; the release configuration makes
// such a collider unusable (NONE) and reports it once.
void SglJointColli_UpdateColliData(SglJointColliData_Work* work, const SglJointColliData_Src* sources, PxSint32 count,
                                   QmkSpangleBase* parent, QmkSpangleBase* own);

// Points given in a node's frame (shifted by offset in that frame) placed in
// the world: dst = O + rot(M) src with M the target's world matrix times the
// node's matrix (nodeno >= 0) times the offset. Either pair may be null.
// False (release) without a target.
PxBool SglJointColli_VectorNodeConvert(PxVector* dst0, PxVector* dst1, const PxVector* src0, const PxVector* src1,
                                       QmkSpangleBase* target, PxSint32 nodeno, const PxVector* offset);
// The same for a plane: dst0 its point, dst1 its normal turned into the world.
PxBool SglJointColli_FlatNodeConvert(PxVector* dst0, PxVector* dst1, const PxVector* src0, const PxVector* src1,
                                     QmkSpangleBase* target, PxSint32 nodeno, const PxVector* offset);

// 1 when the sphere touches a collider: retpos (may be null) = pos plus the
// sum of every collider's push-out; sprate and refrate the means of the
// touched colliders' rates (0 without a touch).
PxBool SglJointColli_IsHitCollision_Sphere(const SglJointColliData_Work* work, PxSint32 count, const PxVector* pos,
                                           PxFloat32 radius, PxVector* retpos, PxFloat32* sprate, PxFloat32* refrate);
// 1 when the segment passes within radius of a capsule: sprate = the first
// such capsule's kept-speed rate.
PxBool SglJointColli_IsHitCollision_Line(const SglJointColliData_Work* work, PxSint32 count,
                                         const PxCollisionLine* segment, PxFloat32 radius, PxFloat32* sprate);

#if PX_DEBUG
// Drawn in the current render environment. highlighted: -1 none.
void SglJointColDebugColDisp(const SglJointColliData_Work* work, PxSint32 count, PxSint32 highlighted);
void SglJointColDebugWindDisp(const PxMatrix* base, const PxVector* wind);
void SglJointColDebugAxisDisp(const PxMatrix* base);
#endif
