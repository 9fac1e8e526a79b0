// Fuzz entry for the character collision reader: the input is a CCDB
// payload. What the check accepts is placed on a generated eight-node pose
// (when its records name nodes of it, as a mesh's owner guarantees, and, in
// the debug build, which stops on any other, only shape codes 0 to 3) and
// asked rays, segments and spheres from around it; every hit must name a
// node that a record carries and be a finite point, on its ray or segment.
#include "PxMatrix.h"
#include "collision/collision_chara.h"
#include "../FuzzExact.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kNodes = 8;

bool NamesNode(const SAPCharacterCollisionData* d, PxUint32 node)
{
    for (PxUint32 i = 0; i < d->cnt; ++i) {
        if (d->collision[i].node == node) return true;
    }
    return false;
}

bool Finite(const PxVector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The largest length or offset of the records, the scale float arithmetic in
// a primitive's frame works at.
double Extent(const SAPCharacterCollisionData* d)
{
    double e = 0.0;
    for (PxUint32 i = 0; i < d->cnt; ++i) {
        const SAPCharacterCollisionNode& r = d->collision[i];
        for (const float v : {r.length1, r.length2, r.length3, r.offset.x, r.offset.y, r.offset.z})
            if (std::isfinite(v)) e = std::fmax(e, std::fabs(double(v)));
    }
    return e;
}

// A hit names a node a record carries and is a point: on the ray (or the
// segment, from st with the vector to its end) when it answers one, to the
// precision of the numbers involved.
void Check(const SAPCharacterCollisionData* d, PxBool got, const SAPCollisionHit& hit, const PxVector* from = nullptr,
           const PxVector* along = nullptr, bool segment = false)
{
    if (!got) return;
    if (!NamesNode(d, hit.node) || !Finite(hit.position)) __builtin_trap();
    if (!from) return;
    const PxVector rel(hit.position.x - from->x, hit.position.y - from->y, hit.position.z - from->z);
    const double vv = double(along->x) * along->x + double(along->y) * along->y + double(along->z) * along->z;
    const double t = (double(rel.x) * along->x + double(rel.y) * along->y + double(rel.z) * along->z) / vv;
    const double ox = rel.x - t * along->x, oy = rel.y - t * along->y, oz = rel.z - t * along->z;
    const double off = std::sqrt(ox * ox + oy * oy + oz * oz), reach = std::sqrt(vv) * std::fabs(t) + 1.0;
    // Off the line by no more than float precision at the scale involved;
    // along it, an entry point near a tangent is the root of r^2 - d^2,
    // which single precision knows only to within the primitive's size.
    const double extent = Extent(d), tol = 1e-3 * (reach + extent), slack = (tol + extent) / std::sqrt(vv);
    if (off > tol || t < -slack || (segment && t > 1.0 + slack)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu) return 0;
    const fuzzsupport::Exact words(data, size);   // reads past the input are caught
    SAPCharacterCollisionData* d = CCharaCollisionCheckData(words.As<uint32_t>(), uint32_t(size));
    auto* shape = new CCharaCollision(words.As<uint32_t>(), uint32_t(size));
    if (d) {
        if (d->cnt > CCDB_NODE_MAX || size < CCDB_HEADER_SIZE + size_t(d->cnt) * sizeof(SAPCharacterCollisionNode))
            __builtin_trap();
        bool placeable = true;
        for (PxUint32 i = 0; i < d->cnt; ++i) {
            placeable = placeable && d->collision[i].node < PxUint32(kNodes);
            if (PX_DEBUG) placeable = placeable && d->collision[i].shape <= CCDB_SHAPE_BOX;
        }
        if (placeable) {
            PxMatrix nodes[kNodes];
            for (int i = 0; i < kNodes; ++i) {
                PxMatrixUnit(nodes[i]);
                PxMatrixRotateY(nodes[i], PxAngle(i * 5000));
                PxMatrixSetTranslate(nodes[i], PxVector(float(i), float(i % 3), -float(i % 2)));
            }
            PxMatrix world;
            PxMatrixUnit(world);
            PxMatrixSetTranslate(world, PxVector(0.5f, -1.0f, 2.0f));
            shape->updatePose(world, nodes, kNodes);
        }
        SCollisionCondition cond{};
        cond.method = 0x10000;
        const PxVector from[] = {PxVector(0, 0, 30), PxVector(3, 30, 1), PxVector(-30, 1, 0), PxVector(2, 1, 0)};
        const PxVector dirs[] = {PxVector(0, 0, -1), PxVector(0, -1, 0), PxVector(1, 0.1f, 0), PxVector(0.3f, 1, 0.2f)};
        for (int i = 0; i < 4; ++i) {
            SAPCollisionHit hit{};
            const PxCollisionLine line{from[i], dirs[i]};
            Check(d, shape->intersect(&line, &cond, &hit), hit, &line.p, &line.v);
            shape->culling(line);
            const SAPCollisionSegment seg{from[i], PxVector(-from[i].x, -from[i].y, -from[i].z)};
            const PxVector toEnd(seg.ed.x - seg.st.x, seg.ed.y - seg.st.y, seg.ed.z - seg.st.z);
            Check(d, shape->intersect(&seg, &cond, &hit), hit, &seg.st, &toEnd, true);
            const SAPCollisionSphere sphere{2.5f, from[i]};
            Check(d, shape->intersect(&sphere, &cond, &hit), hit);
            const SAPCollisionSphere inside{1.0f, PxVector(2, 1, 0)};
            Check(d, shape->intersect(&inside, &cond, &hit), hit);
        }
    }
    shape->Release();
    return 0;
}
