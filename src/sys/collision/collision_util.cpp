// Collision primitive objects over the library's free functions, and the
// screen-to-world ray.
// Sections: [base] [model] [sphere] [cylinder] [capsule] [box] [free functions]
#include "collision/collision_util.h"

#include "DvCamera.h"
#include "DvEnv.h"
#include "DvPrimitive.h"
#include "DvPrimitiveShape.h"
#include "PxError.h"
#include "PxQuaternion.h"
#include "Resolution.h"
#include "ZtScalar.h"
#include "collision/collision_local.h"

#include <cstring>

using namespace apcoll;

namespace {

// Each shape class holds its own geometry and forwards its queries to the matching APCollision
// functions, along with two pieces of base state: the placement m_offset and the hit record m_hit.
// Constructors and setters finish the placement's matrices before they return, so a query or a
// drawing can follow at once. Culling passes no hit record; the exact tests that reach the library
// pass m_hit, which the hit getters and DrawLastHit read afterwards. Drawing done here runs inside
// a scoped helper that restores the render environment. The last functions turn a display pixel
// into a world-space point and a unit direction.
constexpr DvColor kShapeColour = 0xFF2020FFu;   // a 255, r 32, g 32, b 255

// One primitive batch around a shape's drawing, the environment's matrix
// pushed before and popped after; its primitive colour put back.
struct ShapeDraw {
    DvEnv*  env;
    bool    pushed = false;
    // Saved on entry, so a drawing may change the primitive colour freely; the destructor writes
    // it back only if it differs.
    DvColor colour = 0;
    ShapeDraw() : env(DvEnvGet())
    {
        if (!env) return;
        colour = env->GetPrimitiveColor();
        DvPrimitiveBegin();
        // A failed push leaves pushed false, but the batch is already open by then. The destructor
        // therefore skips the pop and still ends the batch.
        pushed = env->PushMatrix() != nullptr;
    }
    ~ShapeDraw()
    {
        if (!env) return;
        if (env->GetPrimitiveColor() != colour) env->SetPrimitiveColor(colour);
        if (pushed) env->PopMatrix();
        DvPrimitiveEnd();
    }
    // False both without an environment and after a failed push. Current and Placed dereference
    // env, so callers test this first and return.
    bool Ok() const { return pushed; }
    PxMatrix& Current() { return *env->GetCurrentMatrix(); }
    // The placement combined with the current matrix: current x placement.
    PxMatrix Placed(const PxMatrix& placement)
    {
        PxMatrix m;
        // The product goes into a local, so a caller can assign the result to Current() although
        // Current() is also an input.
        PxMatrixMul(m, Current(), placement);
        return m;
    }
};

}  // namespace

// ---- [base] ----------------------------------------------------------------------

CAPCollPrim::CAPCollPrim()
{
    // No hit exists yet, so the getters read zeros until an exact test succeeds.
    std::memset(&m_hit, 0, sizeof m_hit);
    APCollisionInitOffset(&m_offset);
    APCollisionMakeOffsetMatrix(&m_offset);
}

CAPCollPrim::CAPCollPrim(const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot)
{
    std::memset(&m_hit, 0, sizeof m_hit);
    APCollisionSetOffset(&m_offset, &pos, &rot);
    APCollisionMakeOffsetMatrix(&m_offset);
}

// Differs from the quaternion form only in the call that sets the offset: the angles are applied
// in X-Y-Z order.
CAPCollPrim::CAPCollPrim(const ZtVectorQNGL& pos, const ZtRotationQNGL& rot)
{
    std::memset(&m_hit, 0, sizeof m_hit);
    APCollisionSetOffsetUsingRotationXYZ(&m_offset, &pos, &rot);
    APCollisionMakeOffsetMatrix(&m_offset);
}

void CAPCollPrim::GetLastHitPos(ZtVectorQNGL& pos) { pos = m_hit.position; }
void CAPCollPrim::GetLastHitNormal(ZtVectorQNGL& nrm) { nrm = m_hit.normal; }

// Marks the last hit with a solid cube two units wide. The position comes from the virtual getter,
// not from m_hit directly, so a model's hit, stored in its own frame, is drawn in world space too.
void CAPCollPrim::DrawLastHit()
{
    ShapeDraw draw;
    if (!draw.Ok()) return;
    ZtVectorQNGL at;
    GetLastHitPos(at);
    PxMatrixTranslate(draw.Current(), PxVector(at.x, at.y, at.z));
    DvSolidData box{};
    box.pos0 = PxVector(1.0f, 1.0f, 1.0f);
    box.pos1 = PxVector(-1.0f, -1.0f, -1.0f);
    box.col = 0xFFFFFF00u;
    DvPolygon3DDrawSolid(&box, false);
}

// Takes a whole matrix as the placement and derives the other fields from it, the reverse of
// SetPos and SetRot, which start from position or rotation and rebuild the matrices.
void CAPCollPrim::SetMatrix(const ZtMatrixQNGL& mat)
{
    m_offset.matrix = mat;
    PxMatrixInvert(m_offset.imatrix, mat);
    PxMatrixGetTranslate(m_offset.position, mat);
    // The rotation of the unscaled axes: a scale stays in the matrices only.
    PxMatrix axes = mat;
    // Elements 4c to 4c+2 are the image of axis c. Scaling each to length 1 leaves pure rotation
    // for the quaternion: under a uniform scale of 2 an unrotated X axis is (2, 0, 0) and becomes
    // (1, 0, 0). The work is done on a copy, so m_offset.matrix keeps its scale.
    for (int c = 0; c < 3; ++c) {
        PxVector column(axes.m[4 * c], axes.m[4 * c + 1], axes.m[4 * c + 2]);
        PxVectorUnit(column);
        axes.m[4 * c] = column.x;
        axes.m[4 * c + 1] = column.y;
        axes.m[4 * c + 2] = column.z;
    }
    PxQuaternionMatrixToQuaternion(m_offset.rotation, axes);
    // Both matrices were filled in directly above, so the offset is marked valid here without
    // going through APCollisionMakeOffsetMatrix.
    m_offset.flag = APCOLL_OFFSET_VALID;
}

void CAPCollPrim::SetPos(const ZtVectorQNGL& pos)
{
    // The null stands for the rotation, which a move does not supply. The matrices must be rebuilt
    // straight after, because the drawing code and the model's hit getters read m_offset.matrix.
    APCollisionUpdateOffset(&m_offset, &pos, nullptr);
    APCollisionMakeOffsetMatrix(&m_offset);
}

void CAPCollPrim::SetRot(const ZtQuaternionQNGL& rot)
{
    APCollisionUpdateOffset(&m_offset, nullptr, &rot);
    APCollisionMakeOffsetMatrix(&m_offset);
}

void CAPCollPrim::SetRot(const ZtRotationQNGL& rot)
{
    APCollisionUpdateOffsetUsingRotationXYZ(&m_offset, nullptr, &rot);
    APCollisionMakeOffsetMatrix(&m_offset);
}

void CAPCollPrim::GetPos(ZtVectorQNGL& pos) const { pos = m_offset.position; }
void CAPCollPrim::GetRot(ZtQuaternionQNGL& rot) const { rot = m_offset.rotation; }
// These angles are in Z-X-Y order while SetRot reads X-Y-Z, so a result with several nonzero
// angles generally cannot be passed back to SetRot. Use the quaternion forms to save and restore a
// rotation.
void CAPCollPrim::GetRot(ZtRotationQNGL& rot) const { PxQuaternionQuaternionToAngleZXY(rot, m_offset.rotation); }
void CAPCollPrim::GetHitInfo(SAPCollisionHit& hit) const { hit = m_hit; }

// ---- [model] ---------------------------------------------------------------------

CAPCollPrimModel::CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size) : m_Model(model)
{
    // The result of resolving is not examined here, so construction completes even for a refused
    // image.
    APCollisionModelResolveAddress(m_Model, size);
}

CAPCollPrimModel::CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size, const ZtVectorQNGL& pos,
                                   const ZtQuaternionQNGL& rot)
    : CAPCollPrim(pos, rot), m_Model(model)
{
    APCollisionModelResolveAddress(m_Model, size);
}

CAPCollPrimModel::CAPCollPrimModel(SAPCollisionModel* model, PxUint32 size, const ZtVectorQNGL& pos,
                                   const ZtRotationQNGL& rot)
    : CAPCollPrim(pos, rot), m_Model(model)
{
    APCollisionModelResolveAddress(m_Model, size);
}

// The conversion uses the placement at the time of this call, not at the time of the hit. Read the
// hit before moving the object, or the reported point moves with it.
void CAPCollPrimModel::GetLastHitPos(ZtVectorQNGL& pos) { PxMatrixCalcPoint(pos, m_offset.matrix, m_hit.position); }
// A normal is a direction, so it takes the vector transform instead of the point transform used
// for the position.
void CAPCollPrimModel::GetLastHitNormal(ZtVectorQNGL& nrm) { PxMatrixCalcVector(nrm, m_offset.matrix, m_hit.normal); }

// Hands on the library's answer, where the other shapes return PX_TRUE unconditionally. Check it
// before using center and radius.
PxBool CAPCollPrimModel::GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius)
{
    return APCollisionModelGetCullingInfo(m_Model, &m_offset, &center, &radius);
}

PxBool CAPCollPrimModel::CheckCulling(const PxCollisionLine& line)
{
    return APCollisionModelCheckCulling(m_Model, &m_offset, &line);
}

PxBool CAPCollPrimModel::CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius)
{
    return APCollisionModelCheckCulling(m_Model, &m_offset, &center, radius);
}

PxBool CAPCollPrimModel::CheckCollision(const PxCollisionLine& line)
{
    return APCollisionLineVsModelZTest(&line, m_Model, &m_offset, &m_hit);
}

PxBool CAPCollPrimModel::CheckCollision(const SAPCollisionSegment& seg)
{
    return APCollisionSegmentVsModelZTest(&seg, m_Model, &m_offset, &m_hit);
}

void CAPCollPrimModel::DrawShape() { APCollisionModelDraw(m_Model, &m_offset); }

// ---- [sphere] --------------------------------------------------------------------

CAPCollPrimSphere::CAPCollPrimSphere(PxFloat32 r) : m_radius(r) {}
CAPCollPrimSphere::CAPCollPrimSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtQuaternionQNGL& rot)
    : CAPCollPrim(pos, rot), m_radius(r) {}
CAPCollPrimSphere::CAPCollPrimSphere(PxFloat32 r, const ZtVectorQNGL& pos, const ZtRotationQNGL& rot)
    : CAPCollPrim(pos, rot), m_radius(r) {}

PxBool CAPCollPrimSphere::GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius)
{
    APCollisionGetSphereCullingInfo(&center, &radius, m_radius, &m_offset);
    return PX_TRUE;
}

PxBool CAPCollPrimSphere::CheckCulling(const PxCollisionLine& line)
{
    // The same test as the exact one below, but the null hit pointer keeps the record of the last
    // real hit intact.
    return APCollisionLineVsSphere(&line, m_radius, &m_offset, nullptr);
}

PxBool CAPCollPrimSphere::CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius)
{
    // The first radius belongs to the caller's sphere, the second to this shape; both are plain
    // floats, so the compiler will not notice a swap.
    return APCollisionSphereVsSphere(&center, radius, m_radius, &m_offset);
}

PxBool CAPCollPrimSphere::CheckCollision(const PxCollisionLine& line)
{
    return APCollisionLineVsSphere(&line, m_radius, &m_offset, &m_hit);
}

PxBool CAPCollPrimSphere::CheckCollision(const SAPCollisionSegment& seg)
{
    return APCollisionSegmentVsSphere(&seg, m_radius, &m_offset, &m_hit);
}

void CAPCollPrimSphere::DrawShape()
{
    ShapeDraw draw;
    if (!draw.Ok()) return;
    draw.Current() = draw.Placed(m_offset.matrix);
    DvSphereData sphere{};
    sphere.rad = PxVector(m_radius, m_radius, m_radius);
    sphere.col = kShapeColour;
    sphere.div_l = sphere.div_s = 8;
    DvLine3DDrawSphere(&sphere, false);
}

// ---- [cylinder] ------------------------------------------------------------------

static PxFloat32 CylinderCullRadius(PxFloat32 h, PxFloat32 r, PxFloat32 s)
{
    // The farthest points lie on the end rims, half the height up and the larger semi-axis out.
    // For h = 6, r = 4, s = 2 that is sqrt(9 + 16) = 5.
    const PxFloat32 half = h * 0.5f, wide = r > s ? r : s;
    return std::sqrt(half * half + wide * wide);
}

CAPCollPrimCylinderXZ::CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s)
    : m_cylinder{h, r, s}, m_cull_radius(CylinderCullRadius(h, r, s)) {}
CAPCollPrimCylinderXZ::CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos,
                                             const ZtQuaternionQNGL& rot)
    : CAPCollPrim(pos, rot), m_cylinder{h, r, s}, m_cull_radius(CylinderCullRadius(h, r, s)) {}
CAPCollPrimCylinderXZ::CAPCollPrimCylinderXZ(PxFloat32 h, PxFloat32 r, PxFloat32 s, const ZtVectorQNGL& pos,
                                             const ZtRotationQNGL& rot)
    : CAPCollPrim(pos, rot), m_cylinder{h, r, s}, m_cull_radius(CylinderCullRadius(h, r, s)) {}

PxBool CAPCollPrimCylinderXZ::GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius)
{
    APCollisionGetCylinderCullingInfo(&center, &radius, &m_cylinder, &m_offset);
    return PX_TRUE;
}

PxBool CAPCollPrimCylinderXZ::CheckCulling(const PxCollisionLine& line)
{
    // The bounding sphere shares the cylinder's placement because the shape is centred on its
    // origin. A ray can pass through the sphere and still miss the cylinder, so a 1 here needs
    // CheckCollision to settle it.
    return APCollisionLineVsSphere(&line, m_cull_radius, &m_offset, nullptr);
}

PxBool CAPCollPrimCylinderXZ::CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius)
{
    return APCollisionSphereVsSphere(&center, radius, m_cull_radius, &m_offset);
}

PxBool CAPCollPrimCylinderXZ::CheckCollision(const PxCollisionLine& line)
{
    return APCollisionLineVsCylinderXZ(&line, &m_cylinder, &m_offset, &m_hit);
}

PxBool CAPCollPrimCylinderXZ::CheckCollision(const SAPCollisionSegment&)
{
    PX_ASSERT(0);
    // m_hit is untouched, so the getters still report any earlier hit after this answer.
    return PX_FALSE;
}

void CAPCollPrimCylinderXZ::DrawShape()
{
    ShapeDraw draw;
    if (!draw.Ok()) return;
    // DvLine3DDraw takes no colour argument, so the side lines rely on this one; the ellipses
    // carry their own.
    draw.env->SetPrimitiveColor(kShapeColour);
    // Taken before the loop below overwrites the current matrix, since both ends and the side
    // lines build on the combined placement.
    const PxMatrix m = draw.Placed(m_offset.matrix);
    PxMatrix top, bottom;
    PxMatrixTranslateY(top, m_cylinder.h * 0.5f, m);
    PxMatrixTranslateY(bottom, -m_cylinder.h * 0.5f, m);
    DvCircleData ellipse{};
    ellipse.w_out = m_cylinder.r;
    ellipse.h_out = m_cylinder.s;
    ellipse.col_out = ellipse.col_in = kShapeColour;
    ellipse.div = 8;
    for (const PxMatrix* end : {&top, &bottom}) {
        // The turn brings the circle's second axis onto Z, so r runs along X and s along Z,
        // matching the side points computed below.
        PxMatrixRotateX(draw.Current(), 16384, *end);   // a quarter turn: the XZ plane
        DvLine3DDrawCircle(&ellipse, false);
    }
    // The side points are transformed here by top and bottom, which already contain the
    // environment's matrix. Resetting the current matrix keeps it from being applied twice.
    PxMatrixInit(draw.Current());
    for (int k = 0; k < 8; ++k) {
        // A full turn is 65536 units, so 8192 is 45 degrees and eight steps go once round. With r
        // = 3 and s = 2, k = 0 gives (0, 0, 2) and k = 2 gives (3, 0, 0).
        const PxVector p(m_cylinder.r * ZtSin(k * 8192), 0.0f, m_cylinder.s * ZtCos(k * 8192));
        PxVector a, b;
        PxMatrixCalcPoint(a, top, p);
        PxMatrixCalcPoint(b, bottom, p);
        DvLine3DDraw(&a, &b, false);
    }
}

// ---- [capsule] -------------------------------------------------------------------

CAPCollPrimCapsuleXZ::CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r) : m_capsule{h, r}, m_cull_radius(h * 0.5f + r) {}
// h is the distance between the two cap centres, so the tips lie r beyond h/2. For h = 4 and r = 1
// the bounding radius is 3.
CAPCollPrimCapsuleXZ::CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos,
                                           const ZtQuaternionQNGL& rot)
    : CAPCollPrim(pos, rot), m_capsule{h, r}, m_cull_radius(h * 0.5f + r) {}
CAPCollPrimCapsuleXZ::CAPCollPrimCapsuleXZ(PxFloat32 h, PxFloat32 r, const ZtVectorQNGL& pos,
                                           const ZtRotationQNGL& rot)
    : CAPCollPrim(pos, rot), m_capsule{h, r}, m_cull_radius(h * 0.5f + r) {}

PxBool CAPCollPrimCapsuleXZ::GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius)
{
    APCollisionGetCapsuleCullingInfo(&center, &radius, &m_capsule, &m_offset);
    return PX_TRUE;
}

PxBool CAPCollPrimCapsuleXZ::CheckCulling(const PxCollisionLine& line)
{
    return APCollisionLineVsSphere(&line, m_cull_radius, &m_offset, nullptr);
}

PxBool CAPCollPrimCapsuleXZ::CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius)
{
    return APCollisionSphereVsSphere(&center, radius, m_cull_radius, &m_offset);
}

PxBool CAPCollPrimCapsuleXZ::CheckCollision(const PxCollisionLine& line)
{
    // The exact test is given the capsule itself, so it can reject a ray that CheckCulling let
    // through near the sides, where the bounding sphere is wider than the shape.
    return APCollisionLineVsCapsuleXZ(&line, &m_capsule, &m_offset, &m_hit);
}

PxBool CAPCollPrimCapsuleXZ::CheckCollision(const SAPCollisionSegment& seg)
{
    return APCollisionSegmentVsCapsuleXZ(&seg, &m_capsule, &m_offset, &m_hit);
}

void CAPCollPrimCapsuleXZ::DrawShape()
{
    ShapeDraw draw;
    if (!draw.Ok()) return;
    draw.Current() = draw.Placed(m_offset.matrix);
    DvCapsuleData capsule{};
    // The end points are the cap centres in the shape's own frame; the current matrix set above
    // carries them into place.
    capsule.pos0 = PxVector(0.0f, m_capsule.h * 0.5f, 0.0f);
    capsule.pos1 = PxVector(0.0f, -m_capsule.h * 0.5f, 0.0f);
    capsule.rad = PxVector(m_capsule.r, m_capsule.r, m_capsule.r);
    capsule.col = kShapeColour;
    capsule.div_l = capsule.div_s = 8;
    DvLine3DDrawCapsule(&capsule, false);
}

// ---- [box] -----------------------------------------------------------------------

static PxFloat32 BoxCullRadius(PxFloat32 w, PxFloat32 h, PxFloat32 d) { return std::sqrt(w * w + h * h + d * d); }

// The arguments come width first, but m_box is initialised height first. Keep the swap when
// editing any of the three constructors, or X and Y extents change places.
CAPCollPrimBox::CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d)
    : m_box{h, w, d}, m_cull_radius(BoxCullRadius(w, h, d)) {}
CAPCollPrimBox::CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d, const ZtVectorQNGL& pos,
                               const ZtQuaternionQNGL& rot)
    : CAPCollPrim(pos, rot), m_box{h, w, d}, m_cull_radius(BoxCullRadius(w, h, d)) {}
CAPCollPrimBox::CAPCollPrimBox(PxFloat32 w, PxFloat32 h, PxFloat32 d, const ZtVectorQNGL& pos,
                               const ZtRotationQNGL& rot)
    : CAPCollPrim(pos, rot), m_box{h, w, d}, m_cull_radius(BoxCullRadius(w, h, d)) {}

PxBool CAPCollPrimBox::GetCullingInfo(ZtVectorQNGL& center, PxFloat32& radius)
{
    APCollisionGetBoxCullingInfo(&center, &radius, &m_box, &m_offset);
    return PX_TRUE;
}

PxBool CAPCollPrimBox::CheckCulling(const PxCollisionLine& line)
{
    return APCollisionLineVsBox(&line, &m_box, &m_offset, nullptr);
}

PxBool CAPCollPrimBox::CheckCulling(const ZtVectorQNGL& center, PxFloat32 radius)
{
    return APCollisionSphereVsBox(&center, radius, &m_box, &m_offset);
}

PxBool CAPCollPrimBox::CheckCollision(const PxCollisionLine& line)
{
    return APCollisionLineVsBox(&line, &m_box, &m_offset, &m_hit);
}

PxBool CAPCollPrimBox::CheckCollision(const SAPCollisionSegment& seg)
{
    return APCollisionSegmentVsBox(&seg, &m_box, &m_offset, &m_hit);
}

void CAPCollPrimBox::DrawShape()
{
    ShapeDraw draw;
    if (!draw.Ok()) return;
    draw.Current() = draw.Placed(m_offset.matrix);
    const PxFloat32 w = m_box.w, h = m_box.h, d = m_box.d;
    // The sizes are half-extents, so w = 2 draws a box 4 wide, unlike the cylinder and capsule,
    // whose h is a full length. Corners 0 to 3 go round the bottom and corner 4 + i sits directly
    // above corner i.
    const PxVector c[8] = {{-w, -h, -d}, {w, -h, -d}, {w, -h, d}, {-w, -h, d},
                           {-w, h, -d},  {w, h, -d},  {w, h, d},  {-w, h, d}};
    // Three edges per pass make the box's twelve. The modulo closes each ring: at i = 3 it joins
    // corner 3 to 0 and corner 7 to 4.
    for (int i = 0; i < 4; ++i) {
        DvLine3DDraw(&c[i], &c[(i + 1) % 4], false);           // bottom
        DvLine3DDraw(&c[4 + i], &c[4 + (i + 1) % 4], false);   // top
        DvLine3DDraw(&c[i], &c[4 + i], false);                 // sides
    }
}

// ---- [free functions] ------------------------------------------------------------

PxFloat32 APCollisionCalcDistanceLineNormal(PxCollisionLine* line, ZtVectorQNGL* pos)
{
    // Any sideways offset drops out, and a point behind the start gives a negative result. With p
    // at the origin and v = (0, 0, 1), the point (3, 0, 5) gives 5.
    return Dot(line->v, Sub(*pos, line->p));
}

PxBool _APCollisionCalcWorldPoint(ZtVectorQNGL* pos, ZtVectorQNGL* vel, PxFloat32 x, PxFloat32 y, ZtAngle32 fovy,
                                  const ZtMatrixQNGL& view, const ZtVectorQNGL& eye)
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    const PxFloat32 width = PxFloat32(w), height = PxFloat32(h);
    // Maps the pixel column to -aspect..aspect. At 1280 x 720, x = 0 gives -1.78, x = 640 gives 0
    // and x = 1280 gives 1.78.
    pos->x = (x / (width * 0.5f) - 1.0f) * (width / height);
    // Display rows count downwards while view Y points up, hence the flip: at height 720, y = 0
    // gives 1 and y = 720 gives -1.
    pos->y = 1.0f - y / (height * 0.5f);
    // The view looks along negative Z. A 90 degree field is 16384 units, its half 8192 has tangent
    // 1, and z is -1; a narrower field puts the plane farther away.
    pos->z = -1.0f / ZtTan(fovy >> 1);
    pos->w = 1.0f;
    PxMatrix toWorld;
    PxMatrixInvert(toWorld, view);
    // Converts pos in place. It has to come before the subtraction below, because eye is in world
    // space.
    PxMatrixCalcPoint(*pos, toWorld);
    *vel = Sub(*pos, eye);
    vel->w = 1.0f;
    // Unit length lets APCollisionCalcDistanceLineNormal return true distances along this ray.
    // They count from pos, which lies in front of the eye, if pos is used as the start.
    PxVectorUnit(*vel);
    return PX_TRUE;
}

PxBool APCollisionCalcWorldPoint(ZtVectorQNGL* pos, ZtVectorQNGL* vel, PxFloat32 x, PxFloat32 y, DvScreen*,
                                 DvCamera* camera)
{
    // The camera itself must not be null, but its matrix may be. In that case the point keeps its
    // view-space coordinates, while the eye still comes from the camera's position.
    const PxMatrix* view = camera->GetMatrix();
    PxVector eye;
    camera->GetPosition(&eye);
    return _APCollisionCalcWorldPoint(pos, vel, x, y, ZtAngle32(camera->GetQNFovy()), view ? *view : PX_UNIT_MATRIX,
                                      eye);
}
