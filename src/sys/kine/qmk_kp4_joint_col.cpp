// Swing-joint colliders: sources, the per-frame world placement, the sphere
// and segment tests, and their debug displays.
// Sections: [sources] [placement] [tests] [debug display]
#include "kine/qmk_kp4_joint_col.h"

#include "PxError.h"
#include "PxMatrix.h"
#include "PxNumber.h"
#include "PxVector.h"
#include "QmkSpangleBase.h"

#include <cstring>
#if PX_DEBUG
#include "DvDPrint.h"
#include "DvEnv.h"
#include "DvPrimitiveShape.h"
#include "ZtPrint.h"
#endif

namespace {

PxVector FromXYZ(const PxVectorXYZ& v) { return PxVector(v.x, v.y, v.z); }
PxVectorXYZ ToXYZ(const PxVector& v) { return PxVectorXYZ{v.x, v.y, v.z}; }

// A collider that cannot be placed: a trap in the debug configuration; in
// release it is skipped from then on, reported once a run.
void Unplaceable(SglJointColliData_Work* work, const char* why, PxSint32 value)
{
#if PX_DEBUG
    (void)work;
    (void)why;
    (void)value;
    PX_TRAP();
#else
    static bool reported = false;
    if (!reported) PxErrorPrint("SglJointColli_UpdateColliData : %s (%d): the collider is skipped", why, int(value));
    reported = true;
    // Both tests pass over this type. The next update starts again from the source's type, so a
    // collider that can be placed by then comes back.
    work->type = SGLJOINTCOL_NONE;
#endif
}

bool FinitePoint(const PxVector& v) { return PxAllFinite(v.x, v.y, v.z); }

// A collider placed from numbers that are not finite (or whose ends lie too
// far apart to measure) would push tips to points that are no number, and a
// plane whose normal has no length that can be measured (zero, or too short
// or too long to square) would touch every tip without pushing it: either is
// unusable for the frame, as the debug display shows.
bool Usable(const SglJointColliData_Work& w)
{
    // The rates and both points are checked for either kind. For a plane, c2 is the normal and not
    // a second end.
    if (!PxAllFinite(w.sprate, w.refrate) || !FinitePoint(w.cap.c1) || !FinitePoint(w.cap.c2)) return false;
    // Finite ends are not enough: 1e20 apart, their distance squares to 1e40, past the float
    // range. A capsule of length zero passes, since the sphere test takes it as a ball.
    if (w.type == SGLJOINTCOL_CAP) return PxIsFinite(w.cap.r) && PxIsFinite((w.cap.c2 - w.cap.c1).Length());
    const PxVector& n = w.cap.c2;
    // Squared by hand so that underflow shows: a normal 1e-30 long is not zero, yet its square
    // comes out as 0 and the plane is refused.
    const PxFloat32 square = n.x * n.x + n.y * n.y + n.z * n.z;
    return square > 0.0f && PxIsFinite(square);
}

}  // namespace

// ---- [sources] --------------------------------------------------------------------
void SglJointColli_MakeSource(SglJointColliData_Src* dst, const SglJointCollision* src)
{
    // The kind is cast without a check; an unknown value is caught by the default case of
    // SglJointColli_UpdateColliData.
    dst->type = eColliDataType(src->type);
    dst->sglid = src->sglid;
    dst->nodeno = src->nodeno;
    dst->rad = src->rad;
    dst->sprate = src->sprate;
    dst->refrate = src->refrate;
    dst->offset = ToXYZ(src->offset);
    dst->pos0 = ToXYZ(src->pos0);
    dst->pos1 = ToXYZ(src->pos1);
}

// ---- [placement] ------------------------------------------------------------------
PxBool SglJointColli_VectorNodeConvert(PxVector* dst0, PxVector* dst1, const PxVector* src0, const PxVector* src1,
                                       QmkSpangleBase* target, PxSint32 nodeno, const PxVector* offset)
{
    // Without a target neither output is written, so the caller must look at the result before it
    // uses the points.
    if (!target) {
        PX_TRAP();
        return 0;
    }
    const QmMatrix world = *target->GetMatrixPtr();
    QmMatrix placed = world;
    // A negative node number means the renderable itself: placed then keeps the world matrix it
    // was given above.
    if (nodeno >= 0) target->GetNodeConverted(&placed, &world, nodeno);
    PxMatrix m;
    // The bytes are copied as they are, so the two matrix types must agree in layout, and QmMatrix
    // must not be smaller than PxMatrix.
    std::memcpy(&m, &placed, sizeof m);
    // The offset has to go in before the origin is read; that way it is part of the origin, and
    // both points move with it.
    if (offset) PxMatrixTranslate(m, *offset);
    PxVector origin;
    PxMatrixGetTranslate(origin, m);
    // From here the matrix only turns and scales; the translation comes back once, through the
    // origin added to each point.
    PxMatrixUnitTranslate(m);
    PxVector turned;
    if (src0 && dst0) {
        PxMatrixCalcVector(turned, m, *src0);
        *dst0 = origin + turned;
    }
    if (src1 && dst1) {
        PxMatrixCalcVector(turned, m, *src1);
        *dst1 = origin + turned;
    }
    return 1;
}

// A plane's second vector is a direction and must not take the node's translation. So the normal's
// tip is placed as a point and the placed base is subtracted: with the node moved to (5,0,0) and
// not turned, base (0,0,0) and normal (0,1,0) give (5,0,0) and (5,1,0), and the normal is (0,1,0)
// again. Both sources are read without a null check.
PxBool SglJointColli_FlatNodeConvert(PxVector* dst0, PxVector* dst1, const PxVector* src0, const PxVector* src1,
                                     QmkSpangleBase* target, PxSint32 nodeno, const PxVector* offset)
{
    const PxVector tip = *src0 + *src1;
    if (!SglJointColli_VectorNodeConvert(dst0, dst1, src0, &tip, target, nodeno, offset)) return 0;
    *dst1 -= *dst0;
    return 1;
}

// Has to run before the frame's tests, which read only the work array. Entry i is always made from
// source i, so both arrays need at least count entries. The parent and own pointers may be null as
// long as no source is attached to them.
void SglJointColli_UpdateColliData(SglJointColliData_Work* work, const SglJointColliData_Src* sources, PxSint32 count,
                                   QmkSpangleBase* parent, QmkSpangleBase* own)
{
    for (PxSint32 i = 0; i < count; ++i) {
        const SglJointColliData_Src& s = sources[i];
        SglJointColliData_Work& w = work[i];
        // The source gives the share lost, the work entry the share kept: 0.3 becomes 0.7.
        // CSwingJoint::Calc multiplies the speed or the move by it.
        w.sprate = 1.0f - s.sprate;
        w.refrate = s.refrate;
        const PxVector offset = FromXYZ(s.offset), p0 = FromXYZ(s.pos0), p1 = FromXYZ(s.pos1);
        switch (s.type) {
        // Global points are in world units already, so the node number and the offset are not
        // used.
        case SGLJOINT_CAP_GLOBAL:
            w.cap.c1 = p0;
            w.cap.c2 = p1;
            w.cap.r = s.rad;
            w.type = SGLJOINTCOL_CAP;
            break;
        case SGLJOINT_CAP_PARENT:
        case SGLJOINT_CAP_OWN: {
            QmkSpangleBase* target = s.type == SGLJOINT_CAP_PARENT ? parent : own;
            if (!SglJointColli_VectorNodeConvert(&w.cap.c1, &w.cap.c2, &p0, &p1, target, s.nodeno, &offset)) {
                Unplaceable(&w, "no renderable to attach to", s.type);
                break;
            }
            w.cap.r = s.rad;
            w.type = SGLJOINTCOL_CAP;
            break;
        }
        // The radius is left unwritten for planes; neither the tests nor the display read it for
        // this type.
        case SGLJOINT_FLAT_GLOBAL:
            w.cap.c1 = p0;
            w.cap.c2 = p1;
            w.type = SGLJOINTCOL_FLAT;
            break;
        case SGLJOINT_FLAT_PARENT:
        case SGLJOINT_FLAT_OWN: {
            QmkSpangleBase* target = s.type == SGLJOINT_FLAT_PARENT ? parent : own;
            if (!SglJointColli_FlatNodeConvert(&w.cap.c1, &w.cap.c2, &p0, &p1, target, s.nodeno, &offset)) {
                Unplaceable(&w, "no renderable to attach to", s.type);
                break;
            }
            w.type = SGLJOINTCOL_FLAT;
            break;
        }
        case SGLJOINT_NONE: w.type = SGLJOINTCOL_NONE; break;
        default: Unplaceable(&w, "unsupported collider kind", s.type); break;
        }
        // Checked last, on the placed numbers, because a matrix can spoil good source data. The
        // type is set anew on every update, so one bad frame does not turn the collider off for
        // good.
        if (w.type != SGLJOINTCOL_NONE && !Usable(w)) w.type = SGLJOINTCOL_NONE;
    }
}

// ---- [tests] ----------------------------------------------------------------------
// The pushes of several colliders add up; the rates are their means.
PxBool SglJointColli_IsHitCollision_Sphere(const SglJointColliData_Work* work, PxSint32 count, const PxVector* pos,
                                           PxFloat32 radius, PxVector* retpos, PxFloat32* sprate, PxFloat32* refrate)
{
    // Each push is measured from the original position, not from where an earlier collider moved
    // the tip. Pushes of (1,0,0) and (0,2,0) therefore move it by (1,2,0).
    PxVector push(0.0f, 0.0f, 0.0f);
    PxSint32 hits = 0;
    *sprate = 0.0f;
    *refrate = 0.0f;
    const PxCollisionSphere tip = {*pos, radius};
    for (PxSint32 i = 0; i < count; ++i) {
        const SglJointColliData_Work& w = work[i];
        if (w.type == SGLJOINTCOL_CAP) {
            PxVector touch;
            PxBool hit = 0;
            // With both ends in one place the capsule has no axis to measure against, so it is
            // tested as a ball of the same radius.
            if ((w.cap.c1 - w.cap.c2).Length() <= 0.0f) {
                const PxCollisionSphere ball = {w.cap.c1, w.cap.r};
                hit = PxCollisionCheckSSTV(tip, ball, &touch);
            } else {
                hit = PxCollisionCheckSCTV(tip, w.cap, &touch);
            }
            if (!hit) continue;
            // A push at the float range's end that no longer adds up is left out.
            const PxVector next = push + (touch - *pos);
            // Skipping here also keeps this collider out of the hit count and the means of the
            // rates.
            if (!FinitePoint(next) || !FinitePoint(*pos + next)) continue;
            push = next;
        } else if (w.type == SGLJOINTCOL_FLAT) {
            PxVector foot;
            const PxCollisionPlane plane = {w.cap.c1, w.cap.c2};
            // Written as a negated "less than" so that a distance that is not a number is skipped
            // too.
            if (!(PxCollisionDistanceP2PL(*pos, plane, &foot) < radius)) continue;
            // Always onto the normal's side, also from just behind the plane.
            PxVector n = w.cap.c2;
            // Only the copy is made unit length. Usable has already refused normals that have no
            // length to divide by.
            n.Unit();
            // The goal is the point one radius above the foot. With the plane at y = 0, its normal
            // up and radius 0.1, a tip at y = 0.05 is pushed by 0.05 and one at y = -0.05 by 0.15.
            const PxVector next = push + (foot + n * radius - *pos);
            if (!FinitePoint(next) || !FinitePoint(*pos + next)) continue;
            push = next;
        } else {
            continue;
        }
        *sprate += w.sprate;
        *refrate += w.refrate;
        ++hits;
    }
    // Leaves before the division by the hit count; retpos is untouched and both rates are 0.
    if (hits == 0) return 0;
    if (retpos) *retpos = *pos + push;
    *sprate /= PxFloat32(hits);
    *refrate /= PxFloat32(hits);
    return 1;
}

// Only the first capsule in reach counts, even when a later one is nearer.
PxBool SglJointColli_IsHitCollision_Line(const SglJointColliData_Work* work, PxSint32 count,
                                         const PxCollisionLine* segment, PxFloat32 radius, PxFloat32* sprate)
{
    *sprate = 0.0f;
    for (PxSint32 i = 0; i < count; ++i) {
        const SglJointColliData_Work& w = work[i];
        // Planes take no part in the segment test; they act only through the sphere test.
        if (w.type != SGLJOINTCOL_CAP) continue;
        // The work entry holds two end points, while the segment wants a start and a vector.
        const PxCollisionSegment axis = {w.cap.c1, w.cap.c2 - w.cap.c1};
        // The whole move is measured, not just its end, so a tip that would jump clean through a
        // capsule in one frame is still caught.
        const PxFloat32 d = PxCollisionDistanceSG2SG(nullptr, nullptr, axis, *segment);
        // Radii of 0.1 and 1.0 hit at any distance below 1.1; exactly 1.1 is no hit.
        if (radius + w.cap.r > d) {
            *sprate = w.sprate;
            return 1;
        }
    }
    // The rate is still 0 here. Used without looking at the result, it would hold the tip at the
    // start of its move.
    return 0;
}

// ---- [debug display] --------------------------------------------------------------
#if PX_DEBUG
namespace {
constexpr DvColor kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr DvColor kWhite = 0xFFFFFFFFu, kWindColor = 0xFF80FFFFu;

PxMatrix Identity()
{
    PxMatrix m;
    PxMatrixUnit(m);
    return m;
}

// A 10 x 10 grid of unit squares in the plane around its point, and the normal.
void DrawPlane(const PxVector& point, const PxVector& normal)
{
    PxVector n = normal;
    n.Unit();
    PxVector a(1.0f, 0.0f, 0.0f);
    const PxFloat32 along = a.Dot(&n);
    // The helper axis must not be parallel to the normal, or the outer product below is zero: for
    // a normal along X, Z is taken instead.
    if (along == 1.0f || along == -1.0f) a = PxVector(0.0f, 0.0f, 1.0f);
    PxVector b, c;
    // b is square to the normal and c to both, so the two span the plane. Their lengths depend on
    // the normal's and are evened out afterwards.
    PxVectorOuterProduct(b, a, normal);
    PxVectorOuterProduct(c, b, normal);
    a = c;
    a.Unit();
    b.Unit();
    // Eleven lines, from -5 to +5 along b, close the ten rows of squares; the second loop does the
    // same along a.
    for (int j = 0; j <= 10; ++j) {
        const PxVector from = point - a * 5.0f - b * 5.0f + b * PxFloat32(j);
        const PxVector to = point + a * 5.0f - b * 5.0f + b * PxFloat32(j);
        DvLine3DDraw(&from, &to, true);
    }
    for (int j = 0; j <= 10; ++j) {
        const PxVector from = point - b * 5.0f - a * 5.0f + a * PxFloat32(j);
        const PxVector to = point + b * 5.0f - a * 5.0f + a * PxFloat32(j);
        DvLine3DDraw(&from, &to, true);
    }
    const PxVector tip = point + n * 3.0f;
    DvLine3DDrawArrow(&point, &tip, true);
}
}  // namespace

// An index outside the array, such as -1, highlights nothing. The depth test and sort group are
// put back at the end, but the current matrix and primitive colour stay changed.
void SglJointColDebugColDisp(const SglJointColliData_Work* work, PxSint32 count, PxSint32 highlighted)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    const PxMatrix identity = Identity();
    env->SetCurrentMatrix(&identity);
    PxUint32 zOpaque = 0, zTranslucent = 0;
    env->GetZBufferTest(&zOpaque, &zTranslucent);
    const PxUint16 group = env->GetSortGroup();
    // Capsules are drawn without the depth test and in a later sort group, so models do not hide
    // them.
    auto overlay = [&] {
        env->SetZBufferTest(0, 0);
        env->SetSortGroup(PxUint16(group + 10));
    };
    overlay();
    env->SetPrimitiveColor(kRed);
    for (PxSint32 i = 0; i < count; ++i) {
        const SglJointColliData_Work& w = work[i];
        if (w.type == SGLJOINTCOL_FLAT) {
            // Planes go back to the caller's depth test and sort group for their grid, then return
            // to the overlay state for the next collider.
            env->SetZBufferTest(zOpaque, zTranslucent);
            env->SetSortGroup(group);
            if (i == highlighted) env->SetPrimitiveColor(kYellow);
            DrawPlane(w.cap.c1, w.cap.c2);
            overlay();
            if (i == highlighted) env->SetPrimitiveColor(kRed);
        } else if (w.type == SGLJOINTCOL_NONE) {
            // Reached for sources of no kind as well as for colliders refused by the update. The
            // text has one fixed place, so several of them look like one.
            DvDPrintSetColor(kRed);
            ZtPrint(80, 80, "Error Collision !!");
            DvDPrintSetColor(kWhite);
        } else {
            DvCapsuleData cap;
            cap.pos0 = w.cap.c1;
            cap.pos1 = w.cap.c2;
            cap.rad = PxVector(w.cap.r, w.cap.r, w.cap.r);
            cap.col = i == highlighted ? kYellow : kRed;
            cap.div_l = cap.div_s = 5;
            DvLine3DDrawCapsule(&cap, true);
        }
    }
    env->SetZBufferTest(zOpaque, zTranslucent);
    env->SetSortGroup(group);
}

void SglJointColDebugWindDisp(const PxMatrix* base, const PxVector* wind)
{
    DvEnv* env = DvEnvGet();
    // Wind too weak to give a visible arrow is left out.
    if (!env || wind->Length() < 0.001f) return;
    const PxMatrix identity = Identity();
    env->SetCurrentMatrix(&identity);
    env->SetPrimitiveColor(kWindColor);
    PxVector from;
    PxMatrixGetTranslate(from, *base);
    from.y += 10.0f;
    // Drawn a hundred times its size: a wind of 0.05 gives an arrow 5 units long.
    const PxVector to = from + *wind * 100.0f;
    DvLine3DDrawArrow(&from, &to, true);
}

void SglJointColDebugAxisDisp(const PxMatrix* base)
{
    DvEnv* env = DvEnvGet();
    if (!env) return;
    const PxMatrix identity = Identity();
    env->SetCurrentMatrix(&identity);
    PxVector p;
    PxMatrixGetTranslate(p, *base);
    const PxVector axes[3] = {PxVector(10, 0, 0), PxVector(0, 10, 0), PxVector(0, 0, 10)};
    const DvColor colours[3] = {kRed, kGreen, kBlue};
    for (int k = 0; k < 3; ++k) {
        PxVector v;
        // The axes take the matrix's scale as well as its rotation, so an arrow is 10 units long
        // only when the scale is 1.
        PxMatrixCalcVector(v, *base, axes[k]);
        const PxVector tip = p + v;
        env->SetPrimitiveColor(colours[k]);
        DvLine3DDrawArrow(&p, &tip, true);
    }
    env->SetPrimitiveColor(kWindColor);
}
#endif
