// Test rig of the swing joints: the scene runtime's heap, a chain of nodes
// along +X (node k at x = k, each the parent of the next, identity
// rotations) evaluated parent before child as the render system evaluates a
// model, with the swing callback on the joints' nodes, and joint images
// made by the system's exporter from records in memory.
#pragma once
#include "PxMatrix.h"
#include "QmkSystem.h"
#include "kine/qmk_kp4_joint_util.h"
#include "kine/sgl_kp4_swingjoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace swingtest {

inline PxVector V(float x, float y, float z) { return PxVector(x, y, z); }

// A chain record over nodes start..end with the values the tests vary.
inline SglKp4SwingJoint::SglKp4SwingJointParam Chain(int start, int end, float gravity = 1.0f, float air = 0.1f,
                                                      float spring = 0.0f, int limit = 180)
{
    SglKp4SwingJoint::SglKp4SwingJointParam p{};
    p.iStartNode = start;
    p.iEndNode = end;
    p.iJointType = 0;
    p.fLength = 1.0f;
    p.fWaight = 1.0f;
    p.fWDiff = 0.0f;
    p.fSpring = spring;
    p.fAirRegist = air;
    p.fGravRate = gravity;
    p.fColRadius = 0.1f;
    p.iPushCol = 1;
    p.fConnectSpring = 0.1f;
    p.iLimitType = 0;
    p.iLimit = limit;
    return p;
}

inline SglJointCollision Ball(const PxVector& centre, float radius, float sprate = 0.0f, float refrate = 0.0f)
{
    SglJointCollision c{};
    c.type = SGLJOINT_CAP_GLOBAL;
    c.nodeno = -1;
    c.rad = radius;
    c.sprate = sprate;
    c.refrate = refrate;
    c.offset = V(0, 0, 0);
    c.pos0 = c.pos1 = centre;
    return c;
}

inline std::vector<uint8_t> JointImage(std::vector<SglKp4SwingJoint::SglKp4SwingJointParam> records,
                                       std::vector<SglJointCollision> colliders = {}, PxVector wind = V(0, 0, 0),
                                       float blend = 0.0f, int windType = 0)
{
    SglKp4SwingJoint::_AppendUserParam h{};
    h.nParam = PxSint32(records.size());
    h.pParamArray = records.data();
    h.nCollision = PxSint32(colliders.size());
    h.pCollisionArray = colliders.empty() ? nullptr : colliders.data();
    h.iWindType = windType;
    h.fBlendRate = blend;
    h.vWindVec.Set(wind.x, wind.y, wind.z, 0.0f);
    return MakeSglSwingJointImage(&h);
}

class SwingRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        Reset(6);
    }
    void TearDown() override
    {
        joint_.reset();
        QmkExitQuillmarkSystem();
    }
    // nodes nodes along +X, the root at the origin.
    void Reset(int nodes)
    {
        list_.assign(size_t(nodes), PxMatrix{});
        PxMatrixUnit(root_);
        Evaluate(nullptr);
    }
    // Node matrices parent before child; the callback right after each joint's node.
    void Evaluate(SglKp4SwingJoint* swing)
    {
        for (size_t n = 0; n < list_.size(); ++n) {
            if (n == 0) {
                list_[0] = root_;
            } else {
                PxMatrixCopy(list_[n], list_[n - 1]);
                PxMatrixTranslateX(list_[n], 1.0f);
            }
            if (swing && Swung(*swing, PxSint32(n))) SglKp4SwingJointCallBackFunc(PxSint32(n), &list_[n], uintptr_t(swing));
        }
    }
    static bool Swung(const SglKp4SwingJoint& s, PxSint32 node)
    {
        for (PxSint32 k = 0; k < s.GetJointNum(); ++k)
            if (s.GetJoint(k)->GetPartNo() == node) return true;
        return false;
    }
    void Make(const std::vector<uint8_t>& image, const std::vector<uint8_t>& colli = {})
    {
        image_ = image;
        joint_.reset(new SglKp4SwingJoint(image_.data(), image_.size(), colli.empty() ? nullptr : colli.data(),
                                          colli.size(), list_.data(), PxSint32(list_.size())));
        ASSERT_NE(joint_, nullptr);
    }
    // One frame in the owner's order; the first frame evaluates without the callback.
    void Frame(QmkSpangleBase* parent = nullptr)
    {
        joint_->Pre(parent);
        joint_->Exec(parent);
        Evaluate(joint_->IsReset() ? nullptr : joint_.get());
        joint_->ExecPost(parent);
    }
    PxVector Node(int n) const { return V(list_[size_t(n)].m[12], list_[size_t(n)].m[13], list_[size_t(n)].m[14]); }

    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
    std::vector<PxMatrix> list_;
    PxMatrix root_;
    std::vector<uint8_t> image_;
    std::unique_ptr<SglKp4SwingJoint> joint_;
};

}  // namespace swingtest
