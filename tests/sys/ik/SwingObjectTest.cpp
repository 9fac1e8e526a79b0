// The swinging object: a pendulum at rest below its pivot, a tilted pivot
// swinging it back to world down, the limits on its absolute angles, the
// first frame discarded, and the drawing matrix.
#include "SwingRig.h"

#include "PxMath.h"
#include "kine/sgl_kp4_swingobject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace swingtest;

namespace {

SglKp4SwingObject::_AppendUserParam Pendulum(float length = 2.0f)
{
    SglKp4SwingObject::_AppendUserParam p{};
    p.fLength = length;
    p.fWaight = 1.0f;
    p.fSpring = 0.0f;
    p.fAirRegist = 0.1f;
    p.fGravRate = 1.0f;
    p.fColRadius = 0.1f;
    p.iLimit = 180;
    p.vWindVec.Set(0, 0, 0, 0);
    p.vTransVec.Set(0, 0, 0, 0);
    p.vRotateVec.Set(0, 0, 0, 0);
    p.vScaleVec.Set(1, 1, 1, 0);
    return p;
}

class SwingObjectTest : public SwingRig {
protected:
    void Make(const SglKp4SwingObject::_AppendUserParam& p)
    {
        image_ = MakeSglSwingObjectImage(&p);
        object_.reset(new SglKp4SwingObject(image_.data(), image_.size(), nullptr, 0));
        ASSERT_NE(object_, nullptr);
    }
    void SetBody(const PxMatrix& m)
    {
        QmMatrix q;
        std::memcpy(&q, &m, sizeof q);
        object_->SetMatrix(&q);
    }
    void Frames(int n)
    {
        for (int f = 0; f < n; ++f) {
            object_->Pre(nullptr);
            object_->Exec(nullptr);
        }
    }
    // The hanging point in the world.
    PxVector Hanging() const
    {
        PxMatrix m;
        std::memcpy(&m, object_->GetMatrixPtr(), sizeof m);
        PxVector p;
        PxMatrixCalcPoint(p, m, object_->GetSwingObject()->GetLocalPos());
        return p;
    }
    void TearDown() override
    {
        object_.reset();
        SwingRig::TearDown();
    }
    std::unique_ptr<SglKp4SwingObject> object_;
};

}  // namespace

TEST_F(SwingObjectTest, AtRestThePointStaysStraightBelowThePivot)
{
    Make(Pendulum());
    ASSERT_TRUE(object_->IsInit());
    EXPECT_EQ(SglKp4SwingObject::GetId(), 1u);
    Frames(200);
    const CSwingObject* p = object_->GetSwingObject();
    EXPECT_EQ(p->GetAx(), 0);
    EXPECT_EQ(p->GetAz(), 0);
    EXPECT_NEAR(p->GetLocalPos().x, 0.0f, 1e-5f);
    EXPECT_NEAR(p->GetLocalPos().y, -2.0f, 1e-5f);
    PxMatrix draw;
    PxMatrixUnit(draw);
    draw.m[5] = 7.0f;
    object_->GetDrawMatrix(&draw);
    EXPECT_EQ(draw.m[5], 1.0f);   // the pivot's matrix: no swing, no offsets
    QmMatrix out;
    EXPECT_EQ(object_->GetNodeConverted(&out, nullptr, 0), 0u);
}

// A pivot turned 30 degrees: the rest is down its own -Y, gravity pulls to
// the world's; without a spring the point ends below the pivot in the world.
TEST_F(SwingObjectTest, ATiltedPivotSwingsBackUnderGravity)
{
    Make(Pendulum());
    PxMatrix body;
    PxMatrixUnit(body);
    PxMatrixTranslateY(body, 5.0f);
    PxMatrixRotateZ(body, PxDegAng(30));
    SetBody(body);
    Frames(1);   // the first step is discarded: at rest in the body frame
    EXPECT_EQ(object_->GetSwingObject()->GetAz(), 0);
    EXPECT_GT(Hanging().x, 0.9f);   // 2 sin 30 degrees to the side
    Frames(1500);
    EXPECT_NEAR(Hanging().x, 0.0f, 0.01f);
    EXPECT_NEAR(Hanging().y, 3.0f, 0.01f);
    EXPECT_NEAR(std::abs(object_->GetSwingObject()->GetAz()), PxDegAng(30), 40);
}

TEST_F(SwingObjectTest, AConeOfNoAngleHoldsThePointStraightDown)
{
    auto p = Pendulum();
    p.iLimit = 0;
    p.vWindVec.Set(3, 0, 2, 0);
    Make(p);
    for (int f = 0; f < 100; ++f) {
        Frames(1);
        EXPECT_NEAR(object_->GetSwingObject()->GetLocalPos().x, 0.0f, 1e-4f) << f;
        EXPECT_NEAR(object_->GetSwingObject()->GetLocalPos().z, 0.0f, 1e-4f) << f;
    }
}

// The square limits bound the absolute angles, whatever the rest.
TEST_F(SwingObjectTest, ASquareLimitBoundsTheAbsoluteAngles)
{
    auto p = Pendulum();
    p.iLimitType = 1;
    p.iMinX = -5;
    p.iMaxX = 5;
    p.iMinZ = -10;
    p.iMaxZ = 10;
    p.vWindVec.Set(4, 0, -4, 0);   // pushes +x and -z
    Make(p);
    PxAngle maxX = 0, maxZ = 0;
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        maxX = std::max(maxX, PxAngle(std::abs(object_->GetSwingObject()->GetAx())));
        maxZ = std::max(maxZ, PxAngle(std::abs(object_->GetSwingObject()->GetAz())));
    }
    EXPECT_EQ(maxX, PxDegAng(5));
    EXPECT_EQ(maxZ, PxDegAng(10));
}

TEST_F(SwingObjectTest, TheDrawMatrixPlacesTheModelInTheSwungFrame)
{
    auto p = Pendulum();
    p.vTransVec.Set(0, -2, 0, 0);
    p.vRotateVec.Set(0, 90, 0, 0);
    p.vScaleVec.Set(2, 2, 2, 0);
    Make(p);
    PxMatrix body;
    PxMatrixUnit(body);
    PxMatrixTranslateX(body, 10.0f);
    SetBody(body);
    Frames(2);
    PxMatrix draw;
    object_->GetDrawMatrix(&draw);
    PxVector at;
    PxMatrixCalcPoint(at, draw, V(1, 0, 0));   // scaled, turned about Y, hung below the pivot
    EXPECT_NEAR(at.x, 10.0f, 1e-4f);
    EXPECT_NEAR(at.y, -2.0f, 1e-4f);
    EXPECT_NEAR(at.z, -2.0f, 1e-3f);

    object_->SetError();
    PxMatrix untouched;
    PxMatrixUnit(untouched);
    untouched.m[13] = 42.0f;
    object_->GetDrawMatrix(&untouched);
    EXPECT_EQ(untouched.m[13], 42.0f);
}

// A wall on the object's own frame (it has no nodes: its world matrix) holds
// the point that the wind would carry past it.
TEST_F(SwingObjectTest, AWallOfTheObjectDataHoldsThePoint)
{
    SglJointCollision wall{};
    wall.type = SGLJOINT_FLAT_OWN;
    wall.nodeno = 3;
    wall.pos0 = V(0.5f, 0, 0);
    wall.pos1 = V(-1, 0, 0);
    for (bool walled : {false, true}) {
        SCOPED_TRACE(walled);
        auto p = Pendulum();
        p.vWindVec.Set(0.02f, 0, 0, 0);   // gentle: a plane catches the point only within its radius
        if (walled) {
            p.nCollision = 1;
            p.pCollisionArray = &wall;
        }
        Make(p);
        EXPECT_EQ(object_->GetColNum(), walled ? 1 : 0);
        PxMatrix body;
        PxMatrixUnit(body);
        PxMatrixTranslateY(body, 5.0f);
        SetBody(body);
        float furthest = 0.0f;
        for (int f = 0; f < 300; ++f) {
            Frames(1);
            furthest = std::max(furthest, Hanging().x);
        }
        if (walled) {
            EXPECT_LT(furthest, 0.5f);
        } else {
            EXPECT_GT(furthest, 0.55f);
        }
    }
}
