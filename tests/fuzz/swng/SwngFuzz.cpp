// Fuzz entry for the swing data images: the input is a SWNG image of any of
// the three kinds. Joint and object data are copied and set up over a chain
// of ten nodes and stepped for a few frames with a parent; a collision image
// serves a fixed chain in place of its colliders, whose pose must stay finite. In the debug configuration
// the faults its Parts stop on (a wrong header, chain records outside the
// nodes or unlinked, colliders of a kind that cannot be placed or on a node
// past the list) are left out, as those stop the program by design.
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "kine/qmk_kp4_joint_util.h"
#include "kine/sgl_kp4_swingjoint.h"
#include "kine/sgl_kp4_swingobject.h"
#include "kine/swingjoint.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kNodes = 10;

struct Rig {
    std::vector<unsigned char> runtime = std::vector<unsigned char>(8 << 20);
    PxMatrix list[kNodes];
    Rig() { QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size())); }
    void Evaluate(SglKp4SwingJoint* swing)
    {
        for (int n = 0; n < kNodes; ++n) {
            if (n == 0) PxMatrixUnit(list[0]);
            else {
                list[n] = list[n - 1];
                PxMatrixTranslateX(list[n], 1.0f);
            }
            if (swing) SglKp4SwingJointCallBackFunc(n, &list[n], uintptr_t(swing));
        }
    }
};

bool FiniteMatrix(const float* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

// A collider the debug configuration stops on by design.
bool Stops(const SglJointCollision& c, bool ownNodes)
{
    const bool placeable = c.type >= SGLJOINT_CAP_GLOBAL && c.type <= SGLJOINT_NONE && c.type != SGLJOINT_CAP_SGL &&
                           c.type != SGLJOINT_FLAT_SGL;
    const bool own = c.type == SGLJOINT_CAP_OWN || c.type == SGLJOINT_FLAT_OWN;
    return !placeable || (ownNodes && own && c.nodeno >= kNodes);
}

bool CollidersStop(const void* colli, size_t colliSize, const SglJointCollision* list, PxSint32 count, bool ownNodes)
{
    if (colli) {
        const PxSint32 n = GetSglJointCollisionNum(colli, colliSize);
        for (PxSint32 i = 0; i < n; ++i) {
            SglJointCollision c;
            if (GetSglJointCollisionData(colli, colliSize, i, &c) && Stops(c, ownNodes)) return true;
        }
        return false;
    }
    for (PxSint32 i = 0; i < count; ++i) {
        SglJointCollision c;
        std::memcpy(&c, &list[i], sizeof c);
        if (Stops(c, ownNodes)) return true;
    }
    return false;
}

void RunJoint(Rig& rig, const std::vector<uint8_t>& image, const std::vector<uint8_t>* colli)
{
    const void* colliData = colli ? colli->data() : nullptr;
    const size_t colliSize = colli ? colli->size() : 0;
    if (PX_DEBUG) {
        const SglSwingImageFault fault = SglSwingJointImageCheck(image.data(), image.size());
        if (fault == SGLSWING_IMAGE_HEADER) return;
        SglKp4SwingJoint::_AppendUserParam* data = nullptr;
        if (fault == SGLSWING_IMAGE_OK && CreateSglSwingJointData(&data, image.data(), image.size())) {
            PxSint32 record = 0;
            const bool stops = SglKp4SwingJoint::RecordFault(data, kNodes, &record) ||
                               CollidersStop(colliData, colliSize, data->pCollisionArray, data->nCollision, true);
            DestroySglSwingJointData(&data);
            if (stops) return;
        }
    }
    rig.Evaluate(nullptr);
    std::unique_ptr<SglKp4SwingJoint> swing(
        new SglKp4SwingJoint(image.data(), image.size(), colliData, colliSize, rig.list, kNodes));
    if (!swing) return;
    DvDummySpangle parent;
    for (int frame = 0; frame < 4; ++frame) {
        swing->Pre(&parent);
        swing->Exec(&parent);
        rig.Evaluate(swing->IsReset() ? nullptr : swing.get());
        swing->ExecPost(&parent);
    }
    if (swing->GetJointNum() < 0 || (swing->GetJointNum() > 0 && !swing->IsInit())) __builtin_trap();
    QmMatrix out;
    for (int n = 0; n < kNodes; ++n) {
        swing->GetNodeConverted(&out, nullptr, n);
        // The fixed chain pushed by any colliders stays a pose: colliders
        // whose numbers are not finite are left out.
        if (colli && !(FiniteMatrix(rig.list[n].m) && FiniteMatrix(out.m))) __builtin_trap();
    }
}

void RunObject(const std::vector<uint8_t>& image)
{
    if (PX_DEBUG) {
        const SglSwingImageFault fault = SglSwingObjectImageCheck(image.data(), image.size());
        if (fault == SGLSWING_IMAGE_HEADER) return;
        SglKp4SwingObject::_AppendUserParam* data = nullptr;
        if (fault == SGLSWING_IMAGE_OK && CreateSglSwingObjectData(&data, image.data(), image.size())) {
            const bool stops = CollidersStop(nullptr, 0, data->pCollisionArray, data->nCollision, false);
            DestroySglSwingObjectData(&data);
            if (stops) return;
        }
    }
    std::unique_ptr<SglKp4SwingObject> object(new SglKp4SwingObject(image.data(), image.size(), nullptr, 0));
    if (!object) return;
    DvDummySpangle parent;
    PxMatrix draw;
    for (int frame = 0; frame < 4; ++frame) {
        object->Pre(&parent);
        object->Exec(&parent);
        object->GetDrawMatrix(&draw);
        // The pendulum keeps a point: numbers of the image that are not
        // finite refuse it, and a step past the float range rests.
        if (object->IsInit()) {
            const PxVector& p = object->GetSwingObject()->GetLocalPos();
            if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) __builtin_trap();
        }
    }
}

// The chain a collision image serves: nodes 1 to 3, then a fixed-length joint.
std::vector<uint8_t> FixedChain()
{
    SglKp4SwingJoint::SglKp4SwingJointParam p[2] = {};
    p[0] = {1, 3, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0.1f, 1.0f, 0.1f, 1, 0, 0, 0.1f, 0, 60, 0, 0, 0, 0};
    p[1] = {6, 6, 1, 2.0f, 1.0f, 0.0f, 0.01f, 0.1f, 1.0f, 0.2f, 1, 0, 0, 0.1f, 1, 0, -10, 10, -10, 10};
    SglKp4SwingJoint::_AppendUserParam h{};
    h.nParam = 2;
    h.pParamArray = p;
    return MakeSglSwingJointImage(&h);
}

// Made once, before the first input (the seed test makes it on its first call).
Rig* s_rig = nullptr;
const std::vector<uint8_t>* s_chain = nullptr;
void Prepare()
{
    if (s_rig) return;
    s_rig = new Rig;
    s_chain = new std::vector<uint8_t>(FixedChain());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Prepare();
    Rig& rig = *s_rig;
    const std::vector<uint8_t>& chain = *s_chain;
    // A copy of exactly the input's size: a read past it is caught.
    const std::vector<uint8_t> image(data, data + size);
    SglSwingJointImageCheck(image.data(), image.size());
    SglSwingObjectImageCheck(image.data(), image.size());
    SglSwingCollisionImageCheck(image.data(), image.size());
    PxUint32 kind = 0;
    if (size >= 8) std::memcpy(&kind, data + 4, 4);
    if (kind == g_swo_header2) RunObject(image);
    else if (kind == g_swc_header2) RunJoint(rig, chain, &image);
    else RunJoint(rig, image, nullptr);   // a joint image, or one of no kind: refused
    return 0;
}
