// Character collision shape: the CCDB check, the placements per node, the
// bounding sphere and the ray, segment and sphere queries.
// Sections: [reader] [construction] [update] [queries] [debug draws]
#include "collision/collision_chara.h"
#include "collision/collision_local.h"

#include "DataContainer.h"
#include "DataMgr.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxQuaternion.h"

#include <cmath>
#include <cstring>

using namespace apcoll;

// ---- [reader] --------------------------------------------------------------------

SAPCharacterCollisionData* CCharaCollisionCheckData(void* data, PxUint32 size)
{
    if (!data) return nullptr;
    // The count is copied out of bytes 4 to 7 only when the header fits, so a shorter block is
    // reported with 0 records instead of being read past its end.
    PxUint32 cnt = 0;
    if (size >= CCDB_HEADER_SIZE) std::memcpy(&cnt, static_cast<const char*>(data) + 4, sizeof cnt);
    // The size test comes first because size - CCDB_HEADER_SIZE would wrap for a short block.
    // Dividing the remaining bytes by the record size, instead of multiplying cnt, keeps a huge
    // count from overflowing into a value that passes.
    if (size < CCDB_HEADER_SIZE || cnt > CCDB_NODE_MAX ||
        cnt > (size - CCDB_HEADER_SIZE) / sizeof(SAPCharacterCollisionNode)) {
        PxErrorPrint("CCharaCollision: CCDB data broken (%u bytes, %u records)", size, cnt);
        return nullptr;
    }
    // The result is the same memory, not a copy: the block must outlive the shape and stay
    // writable, since updatePose changes box records in place.
    return static_cast<SAPCharacterCollisionData*>(data);
}

// ---- [construction] --------------------------------------------------------------

CCharaCollision::CCharaCollision(PxSint32 bank_id, PxSint32 data_id)
{
    CDataContainer* data = CollisionBankChunk(bank_id, data_id, DATA_KIND_CCDB);
    PX_ASSERT(data != NULL);
    // With no chunk, release goes on with null and size 0. init then leaves m_pData null, and
    // update and the intersect queries return at once.
    init(data ? data->GetData() : nullptr, data ? data->GetDataSize() : 0);
}

CCharaCollision::CCharaCollision(void* data, PxUint32 size) { init(data, size); }

// Both constructors end here. Afterwards, a non-null m_pData with records implies one placement
// per record in m_pOffset, under the same index; the loops rely on this and don't test m_pOffset
// again.
void CCharaCollision::init(void* data, PxUint32 size)
{
    m_objid = CreateObjectId();
    m_pOffset = nullptr;
    m_pData = CCharaCollisionCheckData(data, size);
    if (m_pData && m_pData->cnt) {
        m_pOffset = static_cast<SAPCollisionOffset*>(PxHeapAlloc(sizeof(SAPCollisionOffset) * m_pData->cnt));
        // Zeroed placements have flag 0, so Placed rejects them until updatePose has filled them.
        if (m_pOffset) std::memset(m_pOffset, 0, sizeof(SAPCollisionOffset) * m_pData->cnt);
        else m_pData = nullptr;   // the heap's own message said why
    }
    m_HitFlag = PX_FALSE;
    std::memset(&m_HitInfo, 0, sizeof m_HitInfo);
    std::memset(&m_HitCondition, 0, sizeof m_HitCondition);
    // The radius stays 0 until the first update, so nothing hits before it.
    bounds_.radius = 0.0f;
    // This leaves flag 2 and zero matrices. The steps below put in the identity and its inverse
    // and mark them VALID, so the sphere can be queried without a rebuild.
    APCollisionInitOffset(&bounds_.offset);
    PxMatrixUnit(bounds_.offset.matrix);
    PxMatrixInvert(bounds_.offset.imatrix, bounds_.offset.matrix);
    bounds_.offset.flag = APCOLL_OFFSET_VALID;
}

CCharaCollision::~CCharaCollision()
{
    // Only the placements are owned. The record block stays with whoever supplied it.
    if (m_pOffset) PxHeapFree(m_pOffset);
}

PxSint32 CCharaCollision::Release()
{
    // The object must come from new, and the caller's pointer is dead after this call.
    delete this;
    return 0;
}

// ---- [update] --------------------------------------------------------------------

namespace {

// matrix, its inverse, and position and rotation taken back from it.
void PlaceBy(SAPCollisionOffset& offset, const PxMatrix& m)
{
    // The matrix keeps any scale the pose carries, and the queries work from it. Setting flag to 2
    // later would rebuild it from position and rotation alone and lose that scale.
    offset.matrix = m;
    PxMatrixInvert(offset.imatrix, m);
    PxMatrixGetTranslate(offset.position, m);
    offset.position.w = 1.0f;
    PxMatrix axes = m;
    // The three axis columns are made unit length in a copy, because a quaternion can't hold
    // scale. A column (0, 2, 0) becomes (0, 1, 0) here while offset.matrix keeps the 2.
    for (int c = 0; c < 3; ++c) {
        PxVector column(axes.m[4 * c], axes.m[4 * c + 1], axes.m[4 * c + 2]);
        PxVectorUnit(column);
        axes.m[4 * c] = column.x;
        axes.m[4 * c + 1] = column.y;
        axes.m[4 * c + 2] = column.z;
    }
    PxQuaternionMatrixToQuaternion(offset.rotation, axes);
    offset.flag = APCOLL_OFFSET_VALID;
}

// The initialisers follow field order, height first, so length2 is the distance between the
// end-sphere centres and length1 the radius.
SAPCollisionCapsule Capsule(const SAPCharacterCollisionNode& r) { return SAPCollisionCapsule{r.length2, r.length1}; }
SAPCollisionCylinder Cylinder(const SAPCharacterCollisionNode& r)
{
    // length1 fills both semi-axes, so the section is always a circle.
    return SAPCollisionCylinder{r.length2, r.length1, r.length1};
}
// The order is h, w, d: length2 is the half-extent along Y, length1 along X and length3 along Z.
SAPCollisionBox Box(const SAPCharacterCollisionNode& r) { return SAPCollisionBox{r.length2, r.length1, r.length3}; }

// Only an exact VALID counts. updatePose clears the flag of each record it can't place, and that
// is how the queries know to pass over it.
bool Placed(const SAPCollisionOffset& offset) { return offset.flag == APCOLL_OFFSET_VALID; }

// Lengths and offsets past this leave squared distances without a finite
// value; such a record is as unusable as one that holds no number.
constexpr PxFloat32 kLongest = 1e18f;

// For scale: 1e18 squared is 1e36, which a float holds, while 1e20 squared overflows. The rotation
// is only checked for finite parts here; updatePose checks its length.
bool Usable(const SAPCharacterCollisionNode& r)
{
    const PxFloat32 sizes[] = {r.length1, r.length2, r.length3, r.offset.x, r.offset.y, r.offset.z};
    for (const PxFloat32 v : sizes)
        if (!(std::fabs(v) < kLongest)) return false;   // NaN too
    return PxAllFinite(r.rotation.x, r.rotation.y, r.rotation.z, r.rotation.w);
}

bool FinitePoint(const PxVector& p) { return PxAllFinite(p.x, p.y, p.z); }

// The placed record whose hit from test lies nearest origin, with its node.
template <class Test>
bool NearestHit(const SAPCharacterCollisionData& data, SAPCollisionOffset* offsets, const PxVector& origin, Test test,
                SAPCollisionHit* best)
{
    // Squared distances order hits as true distances do, so no root is needed. This start value is
    // never compared, because the first hit is taken through found.
    PxFloat32 bestDist = 0.0f;
    bool found = false;
    for (PxUint32 i = 0; i < data.cnt; ++i) {
        const SAPCharacterCollisionNode& rec = data.collision[i];
        SAPCollisionOffset* place = &offsets[i];
        if (!Placed(*place)) continue;
        // Cleared for each record because a test may fill only some fields, as the box does;
        // nothing from an earlier record can leak into this hit.
        SAPCollisionHit local{};
        if (!test(rec, place, &local) || !FinitePoint(local.position)) continue;
        const PxVector d = Sub(local.position, origin);
        const PxFloat32 dist = Dot(d, d);
        // The strict comparison keeps the earlier record when two hits are equally far.
        if (!found || dist < bestDist) {
            *best = local;
            // Written after the copy, since the primitive tests don't set node and the copy would
            // overwrite it with 0.
            best->node = rec.node;
            bestDist = dist;
            found = true;
        }
    }
    return found;
}

}  // namespace

void CCharaCollision::update(CMesh* mesh)
{
    PX_ASSERT(mesh != NULL);
    if (!mesh || !m_pData) return;
    CollisionMeshPose pose;
    CollisionMeshGetPose(mesh, &pose);
    // Without a world matrix the placements and bounds of the last update stay in force.
    if (!pose.world) return;
    updatePose(*pose.world, pose.nodes, pose.nodeCount);
}

// Places each record in the world, then rebuilds the one bounding sphere that the ray and segment
// queries test first. It must run after each pose change, or queries answer for the old pose.
void CCharaCollision::updatePose(const PxMatrix& world, const ZtMatrixQNGL* nodes, PxSint32 nodeCount)
{
    if (!m_pData || !nodes) return;   // no pose yet
    const struct {
        PxSint32 m_nNode;
    } shot = {nodes ? nodeCount : 0};
    constexpr PxFloat32 kBig = 3.4028235e38f;
    // The box starts inside out, so the first record's fmin and fmax replace both corners whatever
    // its position.
    PxVector lo(kBig, kBig, kBig), hi(-kBig, -kBig, -kBig);
    bool any = false;
    for (PxUint32 i = 0; i < m_pData->cnt; ++i) {
        SAPCharacterCollisionNode& rec = m_pData->collision[i];
        SAPCollisionOffset& place = m_pOffset[i];
        // Widened to 64 bits so that one signed range check catches both a negative index and a
        // very large one.
        const PxSint64 node = rec.node;
        if (!(0 <= node && node < shot.m_nNode)) {
            PX_ASSERT(0 <= node && node < shot.m_nNode);
            place.flag = 0;
            continue;
        }
        // A record holding numbers that are not finite would take every shot
        // and blast at a point that is no number: it is left out.
        if (!Usable(rec)) {
            // The flag may still be VALID from an earlier update, so skipping the record isn't
            // enough; it has to be cleared.
            place.flag = 0;
            continue;
        }
        // The stored rotation is taken as a unit quaternion; one that cannot
        // be made unit would leave the primitive without an inverse.
        const PxQuaternion& q = rec.rotation;
        const PxFloat32 qlen = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        // Written as a negated range so that odd lengths fail too: (0, 0, 0, 0) gives 0, and parts
        // of 1e20 give infinity. A rotation of (0, 0, 0, 2) passes and is divided down to (0, 0,
        // 0, 1).
        if (!(qlen > 1e-6f && qlen < 1e6f)) {
            place.flag = 0;
            continue;
        }
        const PxQuaternion unit(q.x / qlen, q.y / qlen, q.z / qlen, q.w / qlen);
        PxMatrix local;
        PxQuaternionQuaternionToMatrix(local, unit);
        // The offset is put in as the translation beside the rotation, so it is measured along the
        // node's axes and isn't turned by the record's own rotation.
        PxMatrixSetTranslate(local, rec.offset);
        PxMatrix m;
        PxMatrixMul(m, world, nodes[node]);
        // The order takes a point from the primitive's frame to the node, and from there through
        // world. Swapping factors would apply the offset in the wrong frame.
        PxMatrixMul(m, m, local);
        if (!PxAllFinite(m.m, 16)) {   // a pose that is no number
            place.flag = 0;
            continue;
        }
        // Has to precede the culling calls below, which read the placement's matrix to scale the
        // radius. It also sets VALID, which the later failure check takes back.
        PlaceBy(place, m);

        ZtVectorQNGL c;
        PxFloat32 r = 0.0f;
        switch (rec.shape) {
        case CCDB_SHAPE_SPHERE: APCollisionGetSphereCullingInfo(&c, &r, rec.length1, &place); break;
        case CCDB_SHAPE_CAPSULE: {
            const SAPCollisionCapsule cap = Capsule(rec);
            APCollisionGetCapsuleCullingInfo(&c, &r, &cap, &place);
            break;
        }
        case CCDB_SHAPE_CYLINDER: {
            const SAPCollisionCylinder cyl = Cylinder(rec);
            APCollisionGetCylinderCullingInfo(&c, &r, &cyl, &place);
            break;
        }
        case CCDB_SHAPE_BOX: {
            // Half-extents are made positive in the stored record itself, so the queries and debug
            // draws read the corrected values too. Repeating this at each update changes nothing
            // further.
            rec.length1 = std::fabs(rec.length1);
            rec.length2 = std::fabs(rec.length2);
            rec.length3 = std::fabs(rec.length3);
            const SAPCollisionBox box = Box(rec);
            APCollisionGetBoxCullingInfo(&c, &r, &box, &place);
            break;
        }
        default:
            // The rectangle and unknown codes have no volume; release skips them.
            PX_ASSERT(0);
            // Leaves before the bounds grow but after PlaceBy, so the flag stays VALID. The
            // queries turn such records down by their shape code, while drawRecord can still draw
            // a rectangle.
            continue;
        }
        if (!FinitePoint(c) || !(std::fabs(r) < kLongest)) {
            place.flag = 0;
            continue;
        }
        lo = Vec(std::fmin(lo.x, c.x - r), std::fmin(lo.y, c.y - r), std::fmin(lo.z, c.z - r));
        hi = Vec(std::fmax(hi.x, c.x + r), std::fmax(hi.y, c.y + r), std::fmax(hi.z, c.z + r));
        any = true;
    }
    // The sphere goes round the box that holds all the primitives' own spheres. Two of radius 1 at
    // x = 0 and x = 4 give corners (-1, -1, -1) and (5, 1, 1), so the centre is (2, 0, 0) and the
    // radius the root of 11, about 3.32. With nothing placed the radius is 0.
    const PxVector center = any ? Scale(Add(lo, hi), 0.5f) : Vec(0.0f, 0.0f, 0.0f);
    bounds_.radius = any ? Length(Sub(hi, center)) : 0.0f;
    bounds_.offset.position = center;
    // A pure translation, as the radius is already in world units and must not be scaled again.
    PxMatrixUnit(bounds_.offset.matrix);
    PxMatrixSetTranslate(bounds_.offset.matrix, center);
    PxMatrixInvert(bounds_.offset.imatrix, bounds_.offset.matrix);
    bounds_.offset.flag = APCOLL_OFFSET_VALID;
}

PxBool CCharaCollision::getPosition(ZtVectorQNGL& position) const
{
    // The centre of the bounding sphere, which is the origin before the first update.
    position = bounds_.offset.position;
    return PX_TRUE;
}

PxBool CCharaCollision::getRotation(ZtQuaternionQNGL& rot) const
{
    // The bounding sphere isn't turned with the character, so the answer is the identity whatever
    // the pose.
    rot = ZtQuaternionQNGL(0.0f, 0.0f, 0.0f, 1.0f);
    return PX_TRUE;
}

// ---- [queries] -------------------------------------------------------------------

PxBool CCharaCollision::culling(const PxCollisionLine& line)
{
    // PX_TRUE means the ray can leave this shape out; a shape without placements has nothing to
    // meet.
    if (!m_pOffset) return PX_TRUE;
    if (Dot(line.v, Sub(m_pOffset[0].position, line.p)) < 0.0f) return PX_TRUE;
    return APCollisionLineVsSphere(&line, bounds_.radius, &bounds_.offset, nullptr) ? PX_FALSE : PX_TRUE;
}

// Keeps copies, so the caller's condition and hit may go away afterwards. The condition is
// dereferenced, which is why each query rejects a null one first. A query that misses never gets
// here, so the previous hit stays stored.
void CCharaCollision::takeHit(SCollisionCondition* condition, const SAPCollisionHit& hit)
{
    m_HitFlag = PX_TRUE;
    m_HitCondition = *condition;
    m_HitInfo = hit;
}

PxBool CCharaCollision::intersect(const PxCollisionLine* line, SCollisionCondition* condition, SAPCollisionHit* hit)
{
    if (!condition || !m_pData) return PX_FALSE;
    // A ray that starts inside the bounding sphere goes straight to the records; only one from
    // outside has to meet the sphere first. The null hit record asks for the answer alone.
    if (Length(Sub(line->p, bounds_.offset.position)) > bounds_.radius &&
        !APCollisionLineVsSphere(line, bounds_.radius, &bounds_.offset, nullptr))
        return PX_FALSE;
    if (CollisionTestMode(condition->method) != 0) return PX_FALSE;
    SAPCollisionHit best{};
    const bool found = NearestHit(*m_pData, m_pOffset, line->p,
        [&](const SAPCharacterCollisionNode& rec, SAPCollisionOffset* place, SAPCollisionHit* local) -> PxBool {
            switch (rec.shape) {
            case CCDB_SHAPE_SPHERE: return APCollisionLineVsSphere(line, rec.length1, place, local);
            case CCDB_SHAPE_CAPSULE: {
                const SAPCollisionCapsule cap = Capsule(rec);
                return APCollisionLineVsCapsuleYZ(line, &cap, place, local);
            }
            case CCDB_SHAPE_CYLINDER: {
                const SAPCollisionCylinder cyl = Cylinder(rec);
                return APCollisionLineVsCylinderYZ(line, &cyl, place, local);
            }
            case CCDB_SHAPE_BOX: {
                const SAPCollisionBox box = Box(rec);
                return APCollisionLineVsBox(line, &box, place, local);
            }
            case CCDB_SHAPE_RECTANGLE: PX_ASSERT(0); return PX_FALSE;
            default: return PX_FALSE;
            }
        }, &best);
    if (!found) return PX_FALSE;
    // The caller's record is written only on a hit and may be null; on a miss it keeps its old
    // contents.
    if (hit) *hit = best;
    takeHit(condition, best);
    return PX_TRUE;
}

PxBool CCharaCollision::intersect(const SAPCollisionSegment* seg, SCollisionCondition* condition,
                                  SAPCollisionHit* hit)
{
    if (!condition || !m_pData) return PX_FALSE;
    // Same early way out as for the ray, judged from the segment's start point.
    if (Length(Sub(seg->st, bounds_.offset.position)) > bounds_.radius &&
        !APCollisionSegmentVsSphere(seg, bounds_.radius, &bounds_.offset, nullptr))
        return PX_FALSE;
    const PxUint32 mode = CollisionTestMode(condition->method);
    // Mode 1 stops a debug build here; in release it is a miss, like every other mode except 0.
    if (mode == 1) PX_ASSERT(0);
    if (mode != 0) return PX_FALSE;
    SAPCollisionHit best{};
    const bool found = NearestHit(*m_pData, m_pOffset, seg->st,
        [&](const SAPCharacterCollisionNode& rec, SAPCollisionOffset* place, SAPCollisionHit* local) -> PxBool {
            switch (rec.shape) {
            case CCDB_SHAPE_SPHERE: return APCollisionSegmentVsSphere(seg, rec.length1, place, local);
            case CCDB_SHAPE_CAPSULE:
            case CCDB_SHAPE_CYLINDER: {   // a cylinder is tested as a capsule
                // The capsule's rounded ends reach past the cylinder's flat ones. With length2 = 2
                // and length1 = 0.5 the cylinder ends at x = 1, while a segment can hit up to x =
                // 1.5.
                const SAPCollisionCapsule cap = Capsule(rec);
                return APCollisionSegmentVsCapsuleYZ(seg, &cap, place, local);
            }
            case CCDB_SHAPE_BOX: {
                const SAPCollisionBox box = Box(rec);
                return APCollisionSegmentVsBox(seg, &box, place, local);
            }
            default: return PX_FALSE;
            }
        }, &best);
    if (!found) return PX_FALSE;
    if (hit) *hit = best;
    takeHit(condition, best);
    return PX_TRUE;
}

PxBool CCharaCollision::intersect(const SAPCollisionSphere* sphere, SCollisionCondition* condition,
                                  SAPCollisionHit* hit)
{
    if (!condition || !m_pData) return PX_FALSE;
    const PxUint32 mode = CollisionTestMode(condition->method);
    if (mode == 1) PX_ASSERT(0);
    if (mode != 0) return PX_FALSE;
    // Stops at the first overlapping record in stored order, not the nearest, so the order of the
    // data decides which node is reported. No bounding sphere test comes before the loop.
    for (PxUint32 i = 0; i < m_pData->cnt; ++i) {
        const SAPCharacterCollisionNode& rec = m_pData->collision[i];
        SAPCollisionOffset* place = &m_pOffset[i];
        if (!Placed(*place)) continue;
        PxBool overlap = PX_FALSE;
        switch (rec.shape) {
        case CCDB_SHAPE_SPHERE:
            overlap = APCollisionSphereVsSphere(&sphere->center, sphere->radius, rec.length1, place);
            break;
        case CCDB_SHAPE_CAPSULE: {
            const SAPCollisionCapsule cap = Capsule(rec);
            overlap = APCollisionSphereVsCapsuleYZ(&sphere->center, sphere->radius, &cap, place);
            break;
        }
        case CCDB_SHAPE_CYLINDER: {
            // The radius is the larger of the two lengths, so a long cylinder is tested much wider
            // than it is: length1 = 0.2 and length2 = 1 give a radius of 1.
            const SAPCollisionCapsule cap{rec.length2, std::fmax(rec.length1, rec.length2)};
            overlap = APCollisionSphereVsCapsuleYZ(&sphere->center, sphere->radius, &cap, place);
            break;
        }
        case CCDB_SHAPE_BOX: {
            const SAPCollisionBox box = Box(rec);
            overlap = APCollisionSphereVsBox(&sphere->center, sphere->radius, &box, place);
            break;
        }
        case CCDB_SHAPE_RECTANGLE: PX_ASSERT(0); continue;
        default: continue;
        }
        if (!overlap) continue;
        // The overlap tests return no hit record, so one is made up here. Its position is the
        // primitive's origin, not a point on the surface, and cullingradius stays 0.
        SAPCollisionHit h{};
        h.flag = 1;
        h.mesh = ~0u;
        h.polygon = ~0u;
        h.position = place->position;
        h.cullingcenter = place->position;
        const PxVector toward = Sub(sphere->center, place->position);
        // Points from the primitive's origin to the sphere's centre: an offset of (3, 4, 0) gives
        // (0.6, 0.8, 0). When the two coincide there is no direction to normalise, so up is used.
        h.normal = Dot(toward, toward) > 0.0f ? Unit(toward) : Vec(0.0f, 1.0f, 0.0f);
        h.node = rec.node;
        if (hit) *hit = h;
        takeHit(condition, h);
        return PX_TRUE;
    }
    return PX_FALSE;
}

// ---- [debug draws] ---------------------------------------------------------------
#if PX_DEBUG
void CCharaCollision::drawRecord(const SAPCharacterCollisionNode& rec, PxUint32 i)
{
    DvEnv* env = DvEnvGet();
    if (!env || !Placed(m_pOffset[i])) return;
    // The points below are in the primitive's own frame; this matrix carries them into the world,
    // scale included.
    env->SetCurrentMatrix(&m_pOffset[i].matrix);
    const PxFloat32 l1 = rec.length1, l2 = rec.length2, l3 = rec.length3;
    switch (rec.shape) {
    case CCDB_SHAPE_SPHERE: {
        const PxVector r = Vec(l1, l1, l1);
        DvLine3DDrawSphere(&r, 3, 3, true);
        break;
    }
    case CCDB_SHAPE_CAPSULE: {
        const PxVector a = Vec(-l2 / 2, 0, 0), b = Vec(l2 / 2, 0, 0), r = Vec(l1, l1, l1);
        DvLine3DDrawCapsule(&a, &b, &r, 3, 3, true);
        break;
    }
    case CCDB_SHAPE_CYLINDER: {
        // Drawn as the box that encloses the cylinder, with its length along X as in the queries.
        const PxVector a = Vec(l2 / 2, l1, l1), b = Vec(-l2 / 2, -l1, -l1);
        DvLine3DDrawSolid(&a, &b, true);
        break;
    }
    case CCDB_SHAPE_BOX: {
        const PxVector a = Vec(-l1, -l2, -l3), b = Vec(l1, l2, l3);
        DvLine3DDrawSolid(&a, &b, true);
        break;
    }
    case CCDB_SHAPE_RECTANGLE: {
        // Here length1 and length2 are full sides, halved about the centre, unlike the box, whose
        // lengths are half-extents. The rectangle lies in the local XY plane.
        const PxVector c[4] = {Vec(-l1 / 2, -l2 / 2, 0), Vec(l1 / 2, -l2 / 2, 0), Vec(l1 / 2, l2 / 2, 0),
                               Vec(-l1 / 2, l2 / 2, 0)};
        // The remainder joins the last corner back to the first and closes the outline.
        for (int k = 0; k < 4; ++k) DvLine3DDraw(&c[k], &c[(k + 1) % 4], true);
        break;
    }
    default: break;
    }
}

void CCharaCollision::drawShape()
{
    DvEnv* env = DvEnvGet();
    if (!m_pData || !env) return;
    env->SetPrimitiveColor(isHit() ? 0xFFFF8080u : 0xFF80FF80u);
    for (PxUint32 i = 0; i < m_pData->cnt; ++i) drawRecord(m_pData->collision[i], i);
}

void CCharaCollision::drawHit()
{
    DvEnv* env = DvEnvGet();
    if (!m_pData || !env || m_HitInfo.flag == 0) return;
    for (PxUint32 i = 0; i < m_pData->cnt; ++i) {
        // The stored hit names a node, not a record, so when several records share a node the
        // first of them is drawn, whichever was hit.
        if (m_pData->collision[i].node != m_HitInfo.node) continue;
        env->SetPrimitiveColor(0xFFFF8080u);
        drawRecord(m_pData->collision[i], i);
        return;
    }
}
#endif
