// Collision primitives: placements, and the ray, segment and sphere tests
// against the sphere, cylinders, capsules and box. Square roots are taken
// only once a discriminant or distance test has passed.
// Sections: [placements] [culling] [rays] [segments] [spheres]
#include "collision/collision.h"

#include "PxError.h"
#include "PxQuaternion.h"
#include "collision/collision_local.h"

#include <cstring>

using namespace apcoll;

namespace {

// ---- shape bounds -------------------------------------------------------------
PxFloat32 CylinderRadius(const SAPCollisionCylinder& c)
{
    // The farthest point of a cylinder is on the rim of an end face, half the height up and the
    // larger semi-axis out. With h = 8, r = 3 and s = 2 the radius is sqrt(16 + 9) = 5.
    const PxFloat32 half = c.h * 0.5f;
    const PxFloat32 wide = c.r > c.s ? c.r : c.s;
    return std::sqrt(half * half + wide * wide);
}

// The farthest point of a capsule is the tip of an end sphere: with h = 4 and r = 1 it lies 3 from
// the middle.
PxFloat32 CapsuleRadius(const SAPCollisionCapsule& c) { return c.h * 0.5f + c.r; }

// Centre and radius of a bounding sphere whose extent vector is ext: with a
// placement, the radius is that vector through the placement's matrix, so a
// scaling placement scales it.
void CullingSphere(ZtVectorQNGL* center, PxFloat32* radius, const PxVector& ext, SAPCollisionOffset* offset)
{
    // Asking for the matrices may build them, so a culling query can change the offset's flag. A
    // null offset, or one without any flag, falls through to the sphere at the origin; either
    // output pointer may be null.
    if (APCollisionMakeOffsetMatrix(offset)) {
        if (center) PxMatrixCalcPoint(*center, offset->matrix, c_apcoll_position_0);
        if (radius) {
            PxVector e;
            PxMatrixCalcVector(e, offset->matrix, ext);
            *radius = Length(e);
        }
        return;
    }
    if (center) *center = c_apcoll_position_0;
    if (radius) *radius = Length(ext);
}

// Turning a radius into a vector lets spheres, cylinders and capsules share CullingSphere with the
// box, which passes its own three half sizes.
PxVector Diagonal(PxFloat32 r) { return Scale(UNIT_VECTOR111, r); }

// The culling sphere of a primitive without a placement, for hit records.
void SetCullingAtOrigin(SAPCollisionHit& hit, PxFloat32 radius)
{
    // The centre is still in the primitive's own frame here; PlacedLine and PlacedSegment hand the
    // record to HitToWorld after a placed hit.
    hit.cullingcenter = c_apcoll_position_0;
    hit.cullingradius = radius;
}

// ---- the placement frame --------------------------------------------------------
template <class Worker>
PxBool PlacedLine(const PxCollisionLine* line, SAPCollisionOffset* offset, SAPCollisionHit* hit, Worker worker)
{
    // The worker gets a copy of the ray, moved into the primitive's frame when there is a
    // placement, so the caller's ray stays untouched and each worker can assume a primitive
    // centred on the origin.
    PxCollisionLine local = *line;
    const PxBool placed = APCollisionMakeOffsetMatrix(offset);
    if (placed) LineToLocal(*offset, local, *line);
    // A miss leaves before HitToWorld. The workers write the record only on a hit, so after a miss
    // it still holds what the caller had in it.
    if (!worker(&local, hit)) return PX_FALSE;
    if (placed && hit) HitToWorld(*offset, *hit);
    return PX_TRUE;
}

// The segment counterpart of PlacedLine, with the same rules: test in the primitive's frame,
// convert the record only after a hit, and accept a null hit when only the answer matters.
template <class Worker>
PxBool PlacedSegment(const SAPCollisionSegment* seg, SAPCollisionOffset* offset, SAPCollisionHit* hit,
                     Worker worker)
{
    SAPCollisionSegment local = *seg;
    const PxBool placed = APCollisionMakeOffsetMatrix(offset);
    if (placed) SegmentToLocal(*offset, local, *seg);
    if (!worker(&local, hit)) return PX_FALSE;
    if (placed && hit) HitToWorld(*offset, *hit);
    return PX_TRUE;
}

// The sphere tests only answer yes or no, so the centre is moved into the primitive's frame and
// nothing has to be carried back. The radius is not converted.
PxVector CenterToLocal(const ZtVectorQNGL* center, SAPCollisionOffset* offset)
{
    PxVector c = *center;
    if (APCollisionMakeOffsetMatrix(offset)) PxMatrixCalcPoint(c, offset->imatrix, *center);
    return c;
}

// ---- shared steps of the cylinders and capsules ----------------------------------
// The side of an infinite elliptic cylinder (semi-axes r along a, s along b,
// m = (r/s)^2 folded in by the caller): the nearer root, or false.
bool NearerRoot(PxFloat32 pa, PxFloat32 pb, PxFloat32 va, PxFloat32 vb, PxFloat32 m, PxFloat32 r, PxFloat32* t)
{
    // Putting p + t * v into pa^2 + m * pb^2 = r^2 gives a quadratic in t. For pa = 5, va = -1, pb
    // = vb = 0, m = 1 and r = 3: a = 1, b = -10, c = 16, disc = 36, and t = (10 - 6) / 2 = 2,
    // which is the side at 3.
    const PxFloat32 a = va * va + m * vb * vb;
    const PxFloat32 b = 2.0f * (pa * va + m * pb * vb);
    const PxFloat32 c = pa * pa + m * pb * pb - r * r;
    const PxFloat32 disc = b * b - 4.0f * a * c;
    // A negative discriminant means the line passes the cylinder by; a is 0 when the line runs
    // parallel to the axis, and dividing by it must be avoided. The root returned may still be
    // negative, so callers check that the point lies ahead.
    if (disc < 0.0f || a == 0.0f) return false;
    *t = (-b - std::sqrt(disc)) / (2.0f * a);
    return true;
}

// A capsule's end sphere around e against the ray: the entry point, when the
// ray's line passes within r, the closest point is ahead and the start is
// not inside that sphere.
bool RayEndSphere(const PxCollisionLine& line, const PxVector& e, PxFloat32 r, PxVector* q)
{
    PxVector c;
    // From the closest point the entry lies half a chord back along the ray: with r = 5 and d = 3
    // that is sqrt(25 - 9) = 4. The step is a distance only if line.v has unit length.
    const PxFloat32 d = PxCollisionDistanceP2L(e, line, &c);
    if (r < d || !Forward(line, c)) return false;
    const PxVector fromStart = Sub(e, line.p);
    if (Dot(fromStart, fromStart) < r * r) return false;
    *q = Sub(c, Scale(line.v, std::sqrt(r * r - d * d)));
    return true;
}

// Works like RayEndSphere, but measures from the segment instead of the endless line, so no
// Forward check is needed. The caller passes u, the segment's unit direction, for the step back to
// the entry point.
bool SegmentEndSphere(const SAPCollisionSegment& seg, const PxVector& u, const PxVector& e, PxFloat32 r,
                      PxVector* q)
{
    PxCollisionSegment s;
    PxCollisionGetSegment(s, seg.st, seg.ed);
    PxVector c;
    const PxFloat32 d = PxCollisionDistanceP2SG(&c, e, s);
    if (r < d) return false;
    const PxVector fromStart = Sub(e, seg.st);
    if (Dot(fromStart, fromStart) < r * r) return false;
    *q = Sub(c, Scale(u, std::sqrt(r * r - d * d)));
    return true;
}

// The capsule's axis is component `axis` (0 x, 1 y); its end centres lie at
// +-h/2 on it. Top end first, then bottom.
PxFloat32 Component(const PxVector& v, int axis) { return axis == 0 ? v.x : v.y; }
PxVector OnAxis(int axis, PxFloat32 f) { return axis == 0 ? Vec(f, 0.0f, 0.0f) : Vec(0.0f, f, 0.0f); }
// Dropping the axis component leaves the direction straight out from the axis, which becomes the
// side normal: for axis 1, (3, 2, 4) turns into (3, 0, 4) and then (0.6, 0, 0.8).
PxVector OffAxis(int axis, const PxVector& q) { return axis == 0 ? Vec(0.0f, q.y, q.z) : Vec(q.x, 0.0f, q.z); }

// Tries the side first and the end spheres only when that fails. The end spheres lie inside the
// endless cylinder, so a nearer side point between the two ends is already the first contact.
PxBool RayVsCapsule(const PxCollisionLine* line, const SAPCollisionCapsule* capsule, SAPCollisionHit* hit, int axis)
{
    const PxCollisionLine& l = *line;
    const PxFloat32 half = capsule->h * 0.5f, r = capsule->r;
    // The side: the section's two components are the ones off the axis.
    const PxFloat32 pa = axis == 0 ? l.p.y : l.p.x, va = axis == 0 ? l.v.y : l.v.x;
    PxFloat32 t = 0.0f;
    PxVector q, n;
    bool found = false;
    // A capsule's section is a circle, so m is 1. Component z is off the axis for both
    // orientations, which is why only the other component had to be chosen.
    if (NearerRoot(pa, l.p.z, va, l.v.z, 1.0f, r, &t)) {
        q = Along(l.p, l.v, t);
        const PxFloat32 along = Component(q, axis);
        // NearerRoot may give a point behind the start, which Forward rejects. The comparisons are
        // strict because a point exactly at an end belongs to the end spheres, whose tests include
        // it.
        if (Forward(l, q) && -half < along && along < half) {
            n = Unit(OffAxis(axis, q));
            found = true;
        }
    }
    if (!found) {
        const PxVector top = OnAxis(axis, half), bottom = OnAxis(axis, -half);
        // Only the outer half of each end sphere is surface; the inner half lies within the
        // cylinder. With h = 4 the top centre is at 2, so an entry point at 1.5 is refused and the
        // bottom sphere is tried, which overwrites q.
        if (RayEndSphere(l, top, r, &q) && Component(q, axis) >= half) {
            n = Unit(Sub(q, top));
            found = true;
        } else if (RayEndSphere(l, bottom, r, &q) && Component(q, axis) <= -half) {
            n = Unit(Sub(q, bottom));
            found = true;
        }
    }
    if (!found) return PX_FALSE;
    if (hit) {
        SetPrimitiveHit(*hit, q, n);
        SetCullingAtOrigin(*hit, CapsuleRadius(*capsule));
    }
    return PX_TRUE;
}

// Follows the same order as RayVsCapsule, side before ends, but limits every contact to the
// stretch between st and ed.
PxBool SegmentVsCapsule(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule, SAPCollisionHit* hit,
                        int axis)
{
    const PxVector s = Sub(seg->ed, seg->st);
    // With a unit direction, the root t is a distance from st and can be compared with the
    // segment's length.
    const PxVector u = Unit(s);
    const PxFloat32 len = Length(s);
    const PxFloat32 half = capsule->h * 0.5f, r = capsule->r;
    const PxFloat32 pa = axis == 0 ? seg->st.y : seg->st.x, ua = axis == 0 ? u.y : u.x;
    PxFloat32 t = 0.0f;
    PxVector q, n;
    bool found = false;
    // The range check takes the place of Forward. A segment starting at x = 5 and heading for a
    // side at x = 3 has t = 2; if it is only 1 long it stops short, and the end spheres are tried.
    if (NearerRoot(pa, seg->st.z, ua, u.z, 1.0f, r, &t) && t >= 0.0f && t <= len) {
        q = Along(seg->st, u, t);
        const PxFloat32 along = Component(q, axis);
        if (-half < along && along < half) {
            n = Unit(OffAxis(axis, q));
            found = true;
        }
    }
    if (!found) {
        const PxVector top = OnAxis(axis, half), bottom = OnAxis(axis, -half);
        // As for the ray, an entry point counts only on the outer half of the sphere, at or beyond
        // the end of the axis.
        if (SegmentEndSphere(*seg, u, top, r, &q) && Component(q, axis) >= half) {
            n = Unit(Sub(q, top));
            found = true;
        } else if (SegmentEndSphere(*seg, u, bottom, r, &q) && Component(q, axis) <= -half) {
            n = Unit(Sub(q, bottom));
            found = true;
        }
    }
    if (!found) return PX_FALSE;
    if (hit) {
        SetPrimitiveHit(*hit, q, n);
        SetCullingAtOrigin(*hit, CapsuleRadius(*capsule));
    }
    return PX_TRUE;
}

// The box faces across axis k (0 x, 1 y, 2 z): start and dir are the ray (dir
// = v) or the segment (dir = ed - st); crosses(k, start_k, dir_k, extent_k)
// picks the face, +1 at +extent, -1 at -extent, or 0 for none; the crossing
// point must then lie on the face, edges included.
struct BoxAxes {
    PxFloat32 e[3];
};
PxFloat32 Get(const PxVector& v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }

template <class Crosses>
bool BoxFace(const PxVector& start, const PxVector& dir, const BoxAxes& box, int k, Crosses crosses, PxVector* q,
             PxVector* n)
{
    const PxFloat32 dk = Get(dir, k), sk = Get(start, k);
    // Motion parallel to a pair of faces cannot cross them, and the depth below divides by dk.
    if (dk == 0.0f) return false;
    const int side = crosses(k, sk, dk, box.e[k]);
    if (side == 0) return false;
    const PxFloat32 face = side > 0 ? box.e[k] : -box.e[k];
    // The other two axes follow in a cycle: k = 1 gives i = 2 and j = 0.
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    // One depth for both coordinates: a product taken first can fall among
    // the subnormals, each with its own rounding, and leave the ray.
    const PxFloat32 t = (face - sk) / dk;
    // For half sizes of 1, start (3, 0, 0) and dir (-2, 1, 0), the +x face gives t = (1 - 3) / -2
    // = 1 and y = 1, which is on the edge and therefore counts.
    const PxFloat32 a = Get(start, i) + Get(dir, i) * t;
    const PxFloat32 b = Get(start, j) + Get(dir, j) * t;
    if (a < -box.e[i] || a > box.e[i] || b < -box.e[j] || b > box.e[j]) return false;
    PxFloat32 p[3], m[3] = {0.0f, 0.0f, 0.0f};
    // The component across the face is set to the face itself, not computed, so the point lies
    // exactly on its plane.
    p[k] = face;
    p[i] = a;
    p[j] = b;
    m[k] = PxFloat32(side);
    *q = PxVector(p[0], p[1], p[2], 1.0f);
    *n = PxVector(m[0], m[1], m[2], 0.0f);
    return true;
}

template <class Crosses>
PxBool BoxFaces(const PxVector& start, const PxVector& dir, const SAPCollisionBox* box, SAPCollisionHit* hit,
                Crosses crosses)
{
    // w, h and d serve as half sizes, with faces at +-w, +-h and +-d. The h of a cylinder or
    // capsule is a full length that is halved before use.
    const BoxAxes axes = {{box->w, box->h, box->d}};
    PxVector q, n;
    // A line enters a box through one face, so the first match is the answer. On a shared edge x
    // wins over y, and y over z. A start inside the box matches no face and gives a miss.
    for (int k = 0; k < 3; ++k) {
        if (!BoxFace(start, dir, axes, k, crosses, &q, &n)) continue;
        if (hit) {
            // Only these three: the box leaves the rest of the record as it was.
            hit->flag = 1;
            hit->position = q;
            hit->normal = n;
        }
        return PX_TRUE;
    }
    return PX_FALSE;
}

}  // namespace

// ---- [placements] ------------------------------------------------------------

void APCollisionInitOffset(SAPCollisionOffset* offset)
{
    std::memset(offset, 0, sizeof *offset);
    offset->position = PxVector(0.0f, 0.0f, 0.0f, 1.0f);
    offset->rotation = PxQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    // The matrices are left at zero for now; this flag makes the first APCollisionMakeOffsetMatrix
    // call build them, so code must go through that call before reading them.
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

void APCollisionSetOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos)
{
    std::memset(offset, 0, sizeof *offset);
    if (pos) offset->position = *pos;
    offset->rotation = PxQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

void APCollisionSetOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos, const ZtQuaternionQNGL* rot)
{
    std::memset(offset, 0, sizeof *offset);
    if (pos) offset->position = *pos;
    if (rot) offset->rotation = *rot;
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

void APCollisionSetOffsetUsingRotationXYZ(SAPCollisionOffset* offset, const ZtVectorQNGL* pos,
                                          const ZtRotationQNGL* rot)
{
    std::memset(offset, 0, sizeof *offset);
    if (pos) offset->position = *pos;
    // The angles are converted once, here; the placement keeps only the quaternion.
    if (rot) PxQuaternionAngleToQuaternionXYZ(offset->rotation, *rot);
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

// Changes an offset that is already set up: nothing is cleared, and a null pos or rot keeps the
// former value.
void APCollisionUpdateOffset(SAPCollisionOffset* offset, const ZtVectorQNGL* pos, const ZtQuaternionQNGL* rot)
{
    if (pos) offset->position = *pos;
    if (rot) offset->rotation = *rot;
    // The flag is assigned, not added to. That drops APCOLL_OFFSET_VALID, without which the old
    // matrices would stay in use, and it also ends an APCOLL_OFFSET_MAKE_ALWAYS mode.
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

void APCollisionUpdateOffsetUsingRotationXYZ(SAPCollisionOffset* offset, const ZtVectorQNGL* pos,
                                             const ZtRotationQNGL* rot)
{
    if (pos) offset->position = *pos;
    if (rot) PxQuaternionAngleToQuaternionXYZ(offset->rotation, *rot);
    // As above, replacing the whole flag forces a rebuild at the next use.
    offset->flag = APCOLL_OFFSET_MAKE_ONCE;
}

// Translation comes first and rotation is multiplied in after it, so the primitive turns about its
// own origin; APCollisionLineVsSphere relies on this when it reports offset->position as the
// centre. The inverse is kept to bring rays, segments and centres into the primitive's frame.
static void MakeMatrices(SAPCollisionOffset* offset)
{
    PxMatrixInit(offset->matrix);
    PxMatrixTranslate(offset->matrix, offset->position);
    PxMatrix rotation;
    PxQuaternionQuaternionToMatrix(rotation, offset->rotation);
    PxMatrixMul(offset->matrix, rotation);
    PxMatrixInvert(offset->imatrix, offset->matrix);
}

// Answers whether a placement is in effect, and leaves its matrices ready if so. Callers skip the
// conversion on PX_FALSE, which is also the answer for a null offset.
PxBool APCollisionMakeOffsetMatrix(SAPCollisionOffset* offset)
{
    if (!offset) return PX_FALSE;
    // Checked first, so position or rotation written directly into a valid offset has no effect
    // until the flag is reset, as the update calls do.
    if (offset->flag & APCOLL_OFFSET_VALID) return PX_TRUE;
    if (offset->flag & APCOLL_OFFSET_MAKE_ONCE) {
        MakeMatrices(offset);
        offset->flag = (offset->flag & ~APCOLL_OFFSET_MAKE_ONCE) | APCOLL_OFFSET_VALID;
        return PX_TRUE;
    }
    // This mode never sets APCOLL_OFFSET_VALID, so every test rebuilds both matrices and picks up
    // values written straight into the offset, at the price of an inversion each time.
    if (offset->flag & APCOLL_OFFSET_MAKE_ALWAYS) {
        MakeMatrices(offset);
        return PX_TRUE;
    }
    // Without a flag the offset counts as no placement; both matrices still become identity, so
    // reading them gives an unmoved primitive.
    PxMatrixUnit(offset->matrix);
    PxMatrixUnit(offset->imatrix);
    return PX_FALSE;
}

// ---- [culling] -----------------------------------------------------------------

void APCollisionGetSphereCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, PxFloat32 sphere_radius,
                                     SAPCollisionOffset* offset)
{
    CullingSphere(center, radius, Diagonal(sphere_radius), offset);
}

void APCollisionGetCylinderCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionCylinder* cylinder,
                                       SAPCollisionOffset* offset)
{
    CullingSphere(center, radius, Diagonal(CylinderRadius(*cylinder)), offset);
}

void APCollisionGetCapsuleCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionCapsule* capsule,
                                      SAPCollisionOffset* offset)
{
    CullingSphere(center, radius, Diagonal(CapsuleRadius(*capsule)), offset);
}

void APCollisionGetBoxCullingInfo(ZtVectorQNGL* center, PxFloat32* radius, const SAPCollisionBox* box,
                                  SAPCollisionOffset* offset)
{
    // The half sizes already form the vector from the centre to a corner: 1, 2 and 2 give a radius
    // of 3.
    CullingSphere(center, radius, Vec(box->w, box->h, box->d), offset);
}

// ---- [rays] ----------------------------------------------------------------------

PxBool APCollisionLineVsSphere(const PxCollisionLine* line, PxFloat32 radius, SAPCollisionOffset* offset,
                               SAPCollisionHit* hit)
{
    PxCollisionLine l = *line;
    const PxBool placed = APCollisionMakeOffsetMatrix(offset);
    if (placed) LineToLocal(*offset, l, *line);
    const PxFloat32 a = Dot(l.v, l.v);
    // b is half the usual middle coefficient, so the factors 4 and 2 drop out. For p = (0, 0, 5),
    // v = (0, 0, -1) and radius 3: b = -5, c = 16, disc = 9 and t = 5 - 3 = 2, a hit at z = 3.
    // Dividing by a means v need not have unit length.
    const PxFloat32 b = Dot(l.p, l.v);
    const PxFloat32 c = Dot(l.p, l.p) - radius * radius;
    const PxFloat32 disc = b * b - a * c;
    PX_ASSERT_AT(a != 0.f, "sys/collision/collision");
    if (a == 0.0f || disc < 0.0f) return PX_FALSE;
    const PxFloat32 t = -b / a - std::sqrt(disc) / a;
    // The nearer root is negative when the sphere lies behind the start and also when the start is
    // inside it; both count as a miss.
    if (t < 0.0f) return PX_FALSE;
    if (!hit) return PX_TRUE;
    const PxVector q = Along(l.p, l.v, t);
    SetPrimitiveHit(*hit, q, Unit(q));
    hit->cullingradius = radius;
    if (placed) {
        // This test converts its record itself instead of using PlacedLine. The normal is made
        // unit length again after passing through the matrix.
        PxMatrixCalcPoint(hit->position, offset->matrix);
        PxMatrixCalcVector(hit->normal, offset->matrix);
        PxVectorUnit(hit->normal);
        hit->cullingcenter = offset->position;
    } else {
        hit->cullingcenter = c_apcoll_position_0;
    }
    return PX_TRUE;
}

PxBool _APCollisionLineVsCylinderXZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                    SAPCollisionHit* hit)
{
    const PxCollisionLine& l = *line;
    const PxFloat32 h = cylinder->h, r = cylinder->r, s = cylinder->s, half = h * 0.5f;
    // The ratio of the semi-axes divides by s, so a cylinder flattened to s = 0 is never hit.
    if (s == 0.0f) return PX_FALSE;
    const PxFloat32 ratio = r / s;
    PxFloat32 t = 0.0f;
    PxVector q, n;
    bool found = false;
    if (NearerRoot(l.p.x, l.p.z, l.v.x, l.v.z, ratio * ratio, r, &t)) {
        q = Along(l.p, l.v, t);
        if (Forward(l, q) && -half < q.y && q.y < half) {
            n = Unit(Vec(q.x, 0.0f, q.z));
            found = true;
        }
    }
    // The end faces: a point of the face plane lies on the face when the
    // ellipse's radius in its direction exceeds its distance from the axis.
    auto onFace = [&](PxFloat32 e, PxFloat32 ny) {
        // e is the start's signed height over the face plane. With half = 2, a start at y = 5 and
        // v.y = -1, e is 3 and t is 3; from y = -5 with v.y = 1, e is -3 and t is again 3.
        t = e / -l.v.y;
        q = Along(l.p, l.v, t);
        if (!Forward(l, q)) return false;
        const PxFloat32 len = Length(Vec(q.x, 0.0f, q.z));
        PxFloat32 reach = 1.0f;
        // A point exactly on the axis has no direction to divide by len; the starting reach of 1
        // exceeds its distance of 0, so it counts as on the face.
        if (len > 0.0f) {
            const PxFloat32 cx = q.x / len * r, cz = q.z / len * s;
            reach = std::sqrt(cx * cx + cz * cz);
        }
        if (!(reach > len)) return false;
        n = Vec(0.0f, ny, 0.0f);
        return true;
    };
    // An end face is tried only if the side was not hit, the start is beyond its plane and the ray
    // heads towards it. The sign tests on l.v.y also keep the division in onFace away from 0.
    if (!found && l.v.y < 0.0f && l.p.y - half > 0.0f) found = onFace(l.p.y - half, 1.0f);
    if (!found && l.v.y > 0.0f && l.p.y + half < 0.0f) found = onFace(l.p.y + half, -1.0f);
    if (!found) return PX_FALSE;
    if (hit) {
        SetPrimitiveHit(*hit, q, n);
        SetCullingAtOrigin(*hit, CylinderRadius(*cylinder));
    }
    return PX_TRUE;
}

PxBool _APCollisionLineVsCylinderYZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                    SAPCollisionHit* hit)
{
    const PxCollisionLine& l = *line;
    const PxFloat32 r = cylinder->r, s = cylinder->s, half = cylinder->h * 0.5f;
    if (s == 0.0f) return PX_FALSE;
    const PxFloat32 ratio = r / s;
    PxFloat32 t = 0.0f;
    // Only the side is tested for this orientation, which has no end faces. A ray coming in
    // through an end has its nearer side point beyond the ends or behind the start, or runs
    // parallel to the axis, and so misses.
    if (!NearerRoot(l.p.y, l.p.z, l.v.y, l.v.z, ratio * ratio, r, &t)) return PX_FALSE;
    const PxVector q = Along(l.p, l.v, t);
    if (!Forward(l, q) || !(-half < q.x && q.x < half)) return PX_FALSE;
    if (hit) {
        SetPrimitiveHit(*hit, q, Unit(Vec(0.0f, q.y, q.z)));
        SetCullingAtOrigin(*hit, CylinderRadius(*cylinder));
    }
    return PX_TRUE;
}

PxBool _APCollisionLineVsCapsuleXZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                   SAPCollisionHit* hit)
{
    // XZ names the plane of the circular section, so the capsule's axis is y, component 1.
    return RayVsCapsule(line, capsule, hit, 1);
}

PxBool _APCollisionLineVsCapsuleYZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                   SAPCollisionHit* hit)
{
    // The section lies in YZ, so the axis is x, component 0.
    return RayVsCapsule(line, capsule, hit, 0);
}

PxBool _APCollisionLineVsBox(const PxCollisionLine* line, const SAPCollisionBox* box, SAPCollisionHit* hit)
{
    // A face counts when the start lies outside it and the ray points in.
    return BoxFaces(line->p, line->v, box, hit, [](int, PxFloat32 sk, PxFloat32 dk, PxFloat32 ek) {
        // The comparisons are strict: a start exactly on a face is not outside it and does not hit
        // that face.
        if (dk < 0.0f && sk > ek) return 1;
        if (dk > 0.0f && sk < -ek) return -1;
        return 0;
    });
}

PxBool APCollisionLineVsCylinderXZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    // The worker with the leading underscore sees the ray in the cylinder's frame. With a null
    // offset the cylinder sits at the origin and the hit stays in the caller's coordinates.
    return PlacedLine(line, offset, hit, [&](const PxCollisionLine* l, SAPCollisionHit* h) {
        return _APCollisionLineVsCylinderXZ(l, cylinder, h);
    });
}

PxBool APCollisionLineVsCylinderYZ(const PxCollisionLine* line, const SAPCollisionCylinder* cylinder,
                                   SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedLine(line, offset, hit, [&](const PxCollisionLine* l, SAPCollisionHit* h) {
        return _APCollisionLineVsCylinderYZ(l, cylinder, h);
    });
}

PxBool APCollisionLineVsCapsuleXZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                  SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedLine(line, offset, hit, [&](const PxCollisionLine* l, SAPCollisionHit* h) {
        return _APCollisionLineVsCapsuleXZ(l, capsule, h);
    });
}

PxBool APCollisionLineVsCapsuleYZ(const PxCollisionLine* line, const SAPCollisionCapsule* capsule,
                                  SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedLine(line, offset, hit, [&](const PxCollisionLine* l, SAPCollisionHit* h) {
        return _APCollisionLineVsCapsuleYZ(l, capsule, h);
    });
}

PxBool APCollisionLineVsBox(const PxCollisionLine* line, const SAPCollisionBox* box, SAPCollisionOffset* offset,
                            SAPCollisionHit* hit)
{
    return PlacedLine(line, offset, hit, [&](const PxCollisionLine* l, SAPCollisionHit* h) {
        return _APCollisionLineVsBox(l, box, h);
    });
}

PxBool APCollisionLineVsPlaneXZ(const PxCollisionLine*, const SAPCollisionPlane*, ZtVectorQNGL*) { return PX_FALSE; }
PxBool APCollisionLineVsPlaneYZ(const PxCollisionLine*, const SAPCollisionPlane*, ZtVectorQNGL*) { return PX_FALSE; }

// ---- [segments] ------------------------------------------------------------------

PxBool _APCollisionSegmentVsSphere(const SAPCollisionSegment* seg, PxFloat32 radius, SAPCollisionHit* hit)
{
    PxCollisionSegment s;
    PxCollisionGetSegment(s, seg->st, seg->ed);
    PxVector c;
    const PxFloat32 d = PxCollisionDistanceP2SG(&c, c_apcoll_position_0, s);
    // Touching the sphere counts as a hit, but a segment that starts inside it is a miss even if
    // it leaves through the surface.
    if (radius < d || Dot(seg->st, seg->st) < radius * radius) return PX_FALSE;
    if (!hit) return PX_TRUE;
    const PxVector q = Sub(c, Scale(Unit(Sub(seg->ed, seg->st)), std::sqrt(radius * radius - d * d)));
    SetPrimitiveHit(*hit, q, Unit(q));
    hit->cullingcenter.x = hit->cullingcenter.y = hit->cullingcenter.z = 0.0f;
    hit->cullingradius = radius;
    return PX_TRUE;
}

PxBool _APCollisionSegmentVsCapsuleXZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                      SAPCollisionHit* hit)
{
    return SegmentVsCapsule(seg, capsule, hit, 1);
}

PxBool _APCollisionSegmentVsCapsuleYZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                      SAPCollisionHit* hit)
{
    return SegmentVsCapsule(seg, capsule, hit, 0);
}

PxBool _APCollisionSegmentVsBox(const SAPCollisionSegment* seg, const SAPCollisionBox* box, SAPCollisionHit* hit)
{
    // A face counts only when the segment crosses its plane from outside.
    const PxVector& end = seg->ed;
    // The direction is the whole segment, not a unit vector, so the depth in BoxFace runs from 0
    // to 1. From 3 to -1 against a half size of 1 it is (1 - 3) / -4 = 0.5.
    return BoxFaces(seg->st, Sub(seg->ed, seg->st), box, hit,
                    [&end](int k, PxFloat32 sk, PxFloat32, PxFloat32 ek) {
                        const PxFloat32 ed = Get(end, k);
                        // Both comparisons are strict, so a segment that starts or ends exactly on
                        // the plane of a face does not cross it.
                        if (sk > ek && ed < ek) return 1;
                        if (sk < -ek && ed > -ek) return -1;
                        return 0;
                    });
}

PxBool APCollisionSegmentVsSphere(const SAPCollisionSegment* seg, PxFloat32 radius, SAPCollisionOffset* offset,
                                  SAPCollisionHit* hit)
{
    return PlacedSegment(seg, offset, hit, [&](const SAPCollisionSegment* s, SAPCollisionHit* h) {
        return _APCollisionSegmentVsSphere(s, radius, h);
    });
}

PxBool APCollisionSegmentVsCapsuleXZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedSegment(seg, offset, hit, [&](const SAPCollisionSegment* s, SAPCollisionHit* h) {
        return _APCollisionSegmentVsCapsuleXZ(s, capsule, h);
    });
}

PxBool APCollisionSegmentVsCapsuleYZ(const SAPCollisionSegment* seg, const SAPCollisionCapsule* capsule,
                                     SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedSegment(seg, offset, hit, [&](const SAPCollisionSegment* s, SAPCollisionHit* h) {
        return _APCollisionSegmentVsCapsuleYZ(s, capsule, h);
    });
}

PxBool APCollisionSegmentVsBox(const SAPCollisionSegment* seg, const SAPCollisionBox* box,
                               SAPCollisionOffset* offset, SAPCollisionHit* hit)
{
    return PlacedSegment(seg, offset, hit, [&](const SAPCollisionSegment* s, SAPCollisionHit* h) {
        return _APCollisionSegmentVsBox(s, box, h);
    });
}

PxBool APCollisionSegmentVsPlaneXZ(const SAPCollisionSegment*, const SAPCollisionPlane*, SAPCollisionOffset*,
                                   SAPCollisionHit*)
{
    return PX_FALSE;
}

// ---- [spheres] -------------------------------------------------------------------

PxBool APCollisionSphereVsSphere(const ZtVectorQNGL* center, PxFloat32 radius, PxFloat32 objradius,
                                 SAPCollisionOffset* offset)
{
    const PxVector c = CenterToLocal(center, offset);
    // Spheres that merely touch do not overlap: radii 2 and 3 with centres 5 apart give PX_FALSE.
    // The capsule and box tests do count touching.
    return Length(c) < radius + objradius ? PX_TRUE : PX_FALSE;
}

PxBool APCollisionSphereVsSylinderXZ(const ZtVectorQNGL*, PxFloat32, SAPCollisionCylinder*, SAPCollisionOffset*)
{
    return PX_FALSE;
}

PxBool APCollisionSphereVsSylinderYZ(const ZtVectorQNGL*, PxFloat32, SAPCollisionCylinder*, SAPCollisionOffset*)
{
    return PX_FALSE;
}

// Compares the distance from the sphere's centre to the capsule's axis with the sum of the radii.
// Beyond an end, the distance is to that end's centre; between them it is the cross product's
// length over h. For h = 4 along y and c = (3, 1, 0), the cross product of (3, 3, 0) and (0, 4, 0)
// has length 12, and 12 / 4 = 3.
static PxBool SphereVsCapsule(const PxVector& c, PxFloat32 radius, const SAPCollisionCapsule& capsule, int axis)
{
    const PxFloat32 h = capsule.h, half = h * 0.5f;
    const PxVector bottom = OnAxis(axis, -half), top = OnAxis(axis, half);
    const PxFloat32 along = Component(c, axis);
    PxFloat32 dist;
    // A capsule of no length is its end sphere: the axis formula would divide by 0.
    if (along < -half || h == 0.0f) dist = Length(Sub(c, bottom));
    else if (along > half) dist = Length(Sub(c, top));
    else dist = Length(Cross(Sub(c, bottom), OnAxis(axis, h))) / h;
    return dist <= radius + capsule.r ? PX_TRUE : PX_FALSE;
}

PxBool APCollisionSphereVsCapsuleXZ(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionCapsule* capsule,
                                    SAPCollisionOffset* offset)
{
    return SphereVsCapsule(CenterToLocal(center, offset), radius, *capsule, 1);
}

PxBool APCollisionSphereVsCapsuleYZ(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionCapsule* capsule,
                                    SAPCollisionOffset* offset)
{
    return SphereVsCapsule(CenterToLocal(center, offset), radius, *capsule, 0);
}

PxBool APCollisionSphereVsBox(const ZtVectorQNGL* center, PxFloat32 radius, const SAPCollisionBox* box,
                              SAPCollisionOffset* offset)
{
    // The sphere is treated as a cube of half size radius, so near a corner the answer is
    // generous: with half sizes and radius 1, a centre at (1.9, 1.9, 1.9) overlaps on every axis,
    // though the corner is about 1.56 away.
    const PxVector c = CenterToLocal(center, offset);
    // Each axis asked whether it overlaps, so that a size that is not a number overlaps nothing.
    const auto overlaps = [radius](PxFloat32 at, PxFloat32 half) { return at + radius >= -half && at - radius <= half; };
    return overlaps(c.x, box->w) && overlaps(c.y, box->h) && overlaps(c.z, box->d) ? PX_TRUE : PX_FALSE;
}

void SAPCollisionLine_Make(PxCollisionLine& dist, const ZtVectorQNGL& position, const ZtVectorQNGL& target)
{
    dist.p = position;
    // The direction runs from target to position and is made unit length, which RayEndSphere needs
    // for its step back along the ray.
    dist.v = Unit(Sub(position, target));
}
