// Fuzz entry for the polygon-model reader: the input is an MCDB image. What
// resolves is then asked every query, placed and unplaced, from rays,
// segments and spheres around it; every hit must name a polygon that exists
// and be a finite point on its ray or segment.
#include "PxMatrix.h"
#include "collision/collision_model.h"
#include "../FuzzExact.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

// A hit names a polygon that exists and is a finite point on its ray (or
// its segment, from p with the vector v to its end), in the model's frame
// (a placed query's hit is not moved back), to the precision of the numbers
// involved.
void CheckHit(const SAPCollisionModel* model, const SAPCollisionOffset* offset, const SAPCollisionHit& hit,
              PxVector p, PxVector v, bool segment)
{
    if (offset) {
        const PxVector wp = p, wv = v;
        PxMatrixCalcPoint(p, offset->imatrix, wp);
        PxMatrixCalcVector(v, offset->imatrix, wv);
    }
    unsigned meshes = 0;
    APCollisionModelGetMeshCount(model, &meshes);
    if (hit.mesh >= meshes) __builtin_trap();
    if (hit.polygon >= APCollisionModelGetMeshViews(model)[hit.mesh].polygoncount) __builtin_trap();
    const PxVector& at = hit.position;
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) __builtin_trap();
    const double rx = double(at.x) - p.x, ry = double(at.y) - p.y, rz = double(at.z) - p.z;
    const double vv = double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z;
    const double t = (rx * v.x + ry * v.y + rz * v.z) / vv;
    const double ox = rx - t * v.x, oy = ry - t * v.y, oz = rz - t * v.z;
    const double off = std::sqrt(ox * ox + oy * oy + oz * oz), reach = std::sqrt(vv) * std::fabs(t) + 1.0;
    // The scale of the numbers involved: the model's culling sphere, the
    // query's start and the hit itself (a float far out holds few digits).
    const auto size = [](const PxVector& a) {
        const double s = std::fabs(double(a.x)) + std::fabs(double(a.y)) + std::fabs(double(a.z));
        return std::isfinite(s) ? s : 0.0;
    };
    const double radius = std::isfinite(hit.cullingradius) ? std::fabs(double(hit.cullingradius)) : 0.0;
    const double extent = size(hit.cullingcenter) + radius + size(p) + size(at);
    const double tol = 1e-3 * (reach + extent), slack = tol / std::sqrt(vv);
    if (off > tol || t < -slack || (segment && t > 1.0 + slack)) __builtin_trap();
}

void Ask(const SAPCollisionModel* model, SAPCollisionOffset* offset)
{
    typedef PxBool (*RayQuery)(const PxCollisionLine*, const SAPCollisionModel*, SAPCollisionOffset*,
                               SAPCollisionHit*);
    const RayQuery rays[] = {APCollisionLineVsModel, APCollisionLineVsModelZTest, APCollisionLineVsModelReverse,
                             APCollisionLineVsModelReverseZTest};
    ZtVectorQNGL center;
    float radius = 0.0f;
    APCollisionModelGetCullingInfo(model, offset, &center, &radius);
    const PxVector from[] = {V(0, 0, 30), V(0, 30, 0), V(30, 0, 0), V(-7, -9, -30), center};
    const PxVector dirs[] = {V(0, 0, -1), V(0, -1, 0), V(-1, 0, 0), V(0.2f, 0.3f, 1), V(1, 1, 1)};
    SAPCollisionHit hit;
    for (int i = 0; i < 5; ++i) {
        const PxCollisionLine line = {from[i], dirs[i]};
        for (RayQuery q : rays) {
            if (q(&line, model, offset, &hit)) CheckHit(model, offset, hit, line.p, line.v, false);
        }
        const SAPCollisionSegment seg = {from[i], V(-from[i].x, -from[i].y, -from[i].z)};
        const PxVector toEnd = V(seg.ed.x - seg.st.x, seg.ed.y - seg.st.y, seg.ed.z - seg.st.z);
        if (APCollisionSegmentVsModel(&seg, model, offset, &hit)) CheckHit(model, offset, hit, seg.st, toEnd, true);
        if (APCollisionSegmentVsModelZTest(&seg, model, offset, &hit)) CheckHit(model, offset, hit, seg.st, toEnd, true);
        APCollisionModelCheckCulling(model, offset, &line);
        APCollisionModelCheckCulling(model, offset, &from[i], 2.0f);
        APCollisionSphereVsModel(&from[i], 1.5f, model, offset);
        unsigned meshcnt = 0, polycnt = 0;
        APCollisionLineVsModelGetInfo(&line, model, offset, &meshcnt, &polycnt);
        APCollisionLineVsModelZTestGetInfo(&line, model, offset, &meshcnt, &polycnt);
        ZtVectorQNGL far;
        APCollisionModelGetMostFarVertexFromPlane(&from[i], &dirs[i], model, offset, &far);
    }
    unsigned meshes = 0, material = 0;
    APCollisionModelGetMeshCount(model, &meshes);
    for (unsigned m = 0; m <= meshes; ++m) APCollisionMeshCheckInVolume(&center, model, m, offset, &material);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    const fuzzsupport::Exact words(data, size);   // reads past the input are caught
    auto* model = reinterpret_cast<SAPCollisionModel*>(words.As<uint32_t>());
    if (APCollisionModelResolveAddress(model, uint32_t(size))) {
        if (!APCollisionModelResolveAddress(model, uint32_t(size)) || model->addressoffset != 0) __builtin_trap();
        Ask(model, nullptr);
        SAPCollisionOffset offset;
        const ZtVectorQNGL at(3, -2, 1);
        const ZtQuaternionQNGL turn(0.0f, 0.38268343f, 0.0f, 0.92387953f);
        APCollisionSetOffset(&offset, &at, &turn);
        Ask(model, &offset);
    }
    APCollisionModelReleaseAddress(model);
    return 0;
}
