// Fuzz entry for the character collision reader: the input is a CCDB
// payload. What the check accepts is placed on a generated eight-node pose
// (when its records name nodes of it, as a mesh's owner guarantees, and, in
// the debug build, which stops on any other, only shape codes 0 to 3) and
// asked rays, segments and spheres from around it; every hit must name a
// node that a record carries.
#include "PxMatrix.h"
#include "collision/collision_chara.h"
#include "../FuzzExact.h"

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

void Check(const SAPCharacterCollisionData* d, PxBool got, const SAPCollisionHit& hit)
{
    if (got && !NamesNode(d, hit.node)) __builtin_trap();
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
            Check(d, shape->intersect(&line, &cond, &hit), hit);
            shape->culling(line);
            const SAPCollisionSegment seg{from[i], PxVector(-from[i].x, -from[i].y, -from[i].z)};
            Check(d, shape->intersect(&seg, &cond, &hit), hit);
            const SAPCollisionSphere sphere{2.5f, from[i]};
            Check(d, shape->intersect(&sphere, &cond, &hit), hit);
            const SAPCollisionSphere inside{1.0f, PxVector(2, 1, 0)};
            Check(d, shape->intersect(&inside, &cond, &hit), hit);
        }
    }
    shape->Release();
    return 0;
}
