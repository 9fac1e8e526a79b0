// Light records and their handle functions.
#include "ZtLight.h"

#include <iterator>

namespace {

// Kind of each ZtLightType, by the type's number.
constexpr ZtUint32 kKindOfType[] = {
    ZT_LIGHT_KIND_NONE,              // NONE
    ZT_LIGHT_KIND_AMBIENT,           // AMBIENT
    ZT_LIGHT_KIND_EMISSION,          // EMISSION
    ZT_LIGHT_KIND_PARALLEL,          // PARALLEL
    ZT_LIGHT_KIND_POINT,             // POINT
    ZT_LIGHT_KIND_NONE,              // SPECULAR
    ZT_LIGHT_KIND_NONE,              // PARALLEL_FIXED
    ZT_LIGHT_KIND_PSEUDO_POINT,      // PSEUDO_POINT
    ZT_LIGHT_KIND_NONE,              // SKY
    ZT_LIGHT_KIND_PARALLEL_SPECULAR, // PARALLEL_SPECULAR
    ZT_LIGHT_KIND_POINT_SPECULAR,    // POINT_SPECULAR
    ZT_LIGHT_KIND_TARGET_SPOT,       // TARGET_SPOT
};
// Ties the table's length to the last type: 12 entries for the numbers 0 to 11. Adding or dropping
// a row alone stops the build, but swapping two rows does not, so the rows must stay in the order
// of the enum.
static_assert(std::size(kKindOfType) == ZT_LIGHT_TYPE_TARGET_SPOT + 1);

// Takes x, y and z and puts 1 in w, whatever w the source holds. The position and target functions
// use it both to store and to read back.
ZtVectorQNGL Point(const ZtVector* v) { return ZtVectorQNGL(v->x, v->y, v->z, 1.0f); }

void SetRange(ZtLight* l, ZtFloat32 rnear, ZtFloat32 rfar)
{
    // Near 10 and far 50 give (100, 2500, 10, 50). The plain distances stay in z and w so that the
    // getters, and the setters that change one end, need no square root.
    l->param = ZtVectorQNGL(rnear * rnear, rfar * rfar, rnear, rfar);
}

ZtLight Record(ZtUint32 kind, const ZtVectorQNGL& vec, const ZtVectorQNGL& param, const ZtColor& diffuse,
               const ZtColor& specular)
{
    // Starting from zero is what leaves vec2 and both angles at 0, since no later line here sets
    // them.
    ZtLight l{};
    l.flag = kind;
    l.vec = vec;
    l.param = param;
    l.diffuse = diffuse;
    l.specolor = specular;
    l.intensity = 0.0f;
    return l;
}

}  // namespace

void ZtlInitLightHandle(ZtLightHandle* lh) { lh->light = ZtLight{}; }
// The record holds plain values and owns nothing, so there is nothing to free and the handle can
// be filled again afterwards.
void ZtlDestroyLightHandle(ZtLightHandle* lh) { lh->light = ZtLight{}; }

ZtBool ZtlCreateLightHandle(ZtLightHandle* lh, const ZtLight* light)
{
    // Copies the whole record, the flag's upper bits included, so later changes to *light do not
    // reach the handle.
    lh->light = light ? *light : ZtLight{};
    return 1;
}

void ZtlSetLightType(ZtLightHandle* lh, ZtLightType type)
{
    // The range test comes before the lookup because an enum variable can hold numbers outside the
    // table. SPECULAR, PARALLEL_FIXED and SKY are inside it but map to kind 0, so they read back
    // as NONE.
    const ZtUint32 kind = (type >= 0 && size_t(type) < std::size(kKindOfType)) ? kKindOfType[type] : 0u;
    // Only the low byte is replaced: flag 0x305 set to POINT becomes 0x302. The other fields are
    // not converted, so vec must be set again when a light changes between a direction and a
    // position.
    lh->light.flag = (lh->light.flag & ~0xFFu) | kind;
}

ZtLightType ZtlGetLightType(const ZtLightHandle* lh)
{
    // Compares the whole flag, not just its low byte: 0x01 gives PARALLEL, but 0x101 falls to the
    // default.
    switch (lh->light.flag) {
    case ZT_LIGHT_KIND_AMBIENT: return ZT_LIGHT_TYPE_AMBIENT;
    case ZT_LIGHT_KIND_EMISSION: return ZT_LIGHT_TYPE_EMISSION;
    case ZT_LIGHT_KIND_PARALLEL: return ZT_LIGHT_TYPE_PARALLEL;
    case ZT_LIGHT_KIND_POINT: return ZT_LIGHT_TYPE_POINT;
    case ZT_LIGHT_KIND_PSEUDO_POINT: return ZT_LIGHT_TYPE_PSEUDO_POINT;
    case ZT_LIGHT_KIND_PARALLEL_SPECULAR: return ZT_LIGHT_TYPE_PARALLEL_SPECULAR;
    case ZT_LIGHT_KIND_POINT_SPECULAR: return ZT_LIGHT_TYPE_POINT_SPECULAR;
    case ZT_LIGHT_KIND_TARGET_SPOT: return ZT_LIGHT_TYPE_TARGET_SPOT;
    default: return ZT_LIGHT_TYPE_NONE;
    }
}

void ZtlSetLightAmbientColor(ZtLightHandle* lh, const ZtColor* c) { lh->light.diffuse = *c; }
void ZtlSetLightEmissionColor(ZtLightHandle* lh, const ZtColor* c) { lh->light.diffuse = *c; }
void ZtlSetLightDiffuseColor(ZtLightHandle* lh, const ZtColor* c) { lh->light.diffuse = *c; }
void ZtlGetLightAmbientColor(ZtColor* c, const ZtLightHandle* lh) { *c = lh->light.diffuse; }
void ZtlGetLightEmissionColor(ZtColor* c, const ZtLightHandle* lh) { *c = lh->light.diffuse; }
void ZtlGetLightDiffuseColor(ZtColor* c, const ZtLightHandle* lh) { *c = lh->light.diffuse; }
void ZtlSetLightSpecularColor(ZtLightHandle* lh, const ZtColor* c) { lh->light.specolor = *c; }
void ZtlGetLightSpecularColor(ZtColor* c, const ZtLightHandle* lh) { *c = lh->light.specolor; }

// Shares vec with ZtlSetLightPosition, so the later of the two calls wins. A light shining
// straight down, (0, -1, 0), is stored as (0, 1, 0, 1).
void ZtlSetLightVector(ZtLightHandle* lh, const ZtVector* v) { lh->light.vec = ZtVectorQNGL(-v->x, -v->y, -v->z, 1.0f); }

void ZtlGetLightVector(ZtVector* v, const ZtLightHandle* lh)
{
    // The kind is not checked: on a point light this returns the negated position.
    const ZtVectorQNGL& s = lh->light.vec;
    *v = ZtVectorQNGL(-s.x, -s.y, -s.z, 1.0f);
}

void ZtlSetLightPosition(ZtLightHandle* lh, const ZtVector* p) { lh->light.vec = Point(p); }
void ZtlGetLightPosition(ZtVector* p, const ZtLightHandle* lh) { *p = Point(&lh->light.vec); }
void ZtlSetLightTarget(ZtLightHandle* lh, const ZtVector* t) { lh->light.vec2 = Point(t); }
void ZtlGetLightTarget(ZtVector* t, const ZtLightHandle* lh) { *t = Point(&lh->light.vec2); }

void ZtlSetLightRange(ZtLightHandle* lh, ZtFloat32 rnear, ZtFloat32 rfar) { SetRange(&lh->light, rnear, rfar); }
// Takes the far end from param.w and rebuilds all four values: (100, 2500, 10, 50) with near 20
// becomes (400, 2500, 20, 50).
void ZtlSetLightRangeNear(ZtLightHandle* lh, ZtFloat32 rnear) { SetRange(&lh->light, rnear, lh->light.param.w); }
void ZtlSetLightRangeFar(ZtLightHandle* lh, ZtFloat32 rfar) { SetRange(&lh->light, lh->light.param.z, rfar); }
ZtFloat32 ZtlGetLightRangeNear(const ZtLightHandle* lh) { return lh->light.param.z; }
ZtFloat32 ZtlGetLightRangeFar(const ZtLightHandle* lh) { return lh->light.param.w; }

// Both angles are stored as given, with no check that the inner one is the smaller.
void ZtlSetLightInnerAngle(ZtLightHandle* lh, ZtSint32 angle) { lh->light.ang1 = angle; }
void ZtlSetLightOuterAngle(ZtLightHandle* lh, ZtSint32 angle) { lh->light.ang2 = angle; }
ZtSint32 ZtlGetLightInnerAngle(const ZtLightHandle* lh) { return lh->light.ang1; }
ZtSint32 ZtlGetLightOuterAngle(const ZtLightHandle* lh) { return lh->light.ang2; }
void ZtlSetLightIntensity(ZtLightHandle* lh, ZtFloat32 intensity) { lh->light.intensity = intensity; }
ZtFloat32 ZtlGetLightIntensity(const ZtLightHandle* lh) { return lh->light.intensity; }

ZtLight ZtlSetLightParallelMacro(ZtFloat32 vx, ZtFloat32 vy, ZtFloat32 vz, ZtFloat32 dr, ZtFloat32 dg,
                                 ZtFloat32 db, ZtFloat32 da, ZtFloat32 sr, ZtFloat32 sg, ZtFloat32 sb,
                                 ZtFloat32 sa)
{
    // Reverses the direction just as ZtlSetLightVector does, so ZtlGetLightVector returns (vx, vy,
    // vz).
    return Record(ZT_LIGHT_KIND_PARALLEL, ZtVectorQNGL(-vx, -vy, -vz, 1.0f), ZtVectorQNGL(0, 0, 0, 1),
                  ZtColor(dr, dg, db, da), ZtColor(sr, sg, sb, sa));
}

ZtLight ZtlSetLightPointMacro(ZtFloat32 px, ZtFloat32 py, ZtFloat32 pz, ZtFloat32 rnear, ZtFloat32 rfar,
                              ZtFloat32 dr, ZtFloat32 dg, ZtFloat32 db, ZtFloat32 da, ZtFloat32 sr, ZtFloat32 sg,
                              ZtFloat32 sb, ZtFloat32 sa)
{
    ZtLight l = Record(ZT_LIGHT_KIND_POINT, ZtVectorQNGL(px, py, pz, 1.0f), ZtVectorQNGL(0, 0, 0, 1),
                       ZtColor(dr, dg, db, da), ZtColor(sr, sg, sb, sa));
    // Replaces the (0, 0, 0, 1) passed to Record, which is only a filler here.
    SetRange(&l, rnear, rfar);
    return l;
}

ZtLight ZtlSetLightSkyMacro(ZtFloat32 vx, ZtFloat32 vy, ZtFloat32 vz, ZtFloat32 dr, ZtFloat32 dg, ZtFloat32 db)
{
    // Kind 0 makes ZtlGetLightType report NONE, yet the reversed direction and the colour are
    // still in the record. Alpha is fixed at 1.
    return Record(ZT_LIGHT_KIND_NONE, ZtVectorQNGL(-vx, -vy, -vz, 1.0f), ZtVectorQNGL(0, 0, 0, 1),
                  ZtColor(dr, dg, db, 1.0f), ZtColor(0, 0, 0, 0));
}

ZtLight ZtlSetLightAmbientMacro(ZtFloat32 r, ZtFloat32 g, ZtFloat32 b, ZtFloat32 a)
{
    // The colour goes into diffuse, where ZtlGetLightAmbientColor looks for it.
    return Record(ZT_LIGHT_KIND_AMBIENT, ZtVectorQNGL(0, 0, 0, 1), ZtVectorQNGL(0, 0, 0, 1), ZtColor(r, g, b, a),
                  ZtColor(0, 0, 0, 0));
}

ZtLight ZtlSetLightEmmisionMacro(ZtFloat32 r, ZtFloat32 g, ZtFloat32 b, ZtFloat32 a)
{
    return Record(ZT_LIGHT_KIND_EMISSION, ZtVectorQNGL(0, 0, 0, 1), ZtVectorQNGL(0, 0, 0, 1), ZtColor(r, g, b, a),
                  ZtColor(0, 0, 0, 0));
}
