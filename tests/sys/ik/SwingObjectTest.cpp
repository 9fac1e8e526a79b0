// The swinging object: a pendulum at rest below its pivot, a tilted pivot
// swinging it back to world down, the limits on its absolute angles, the
// first frame discarded, and the drawing matrix.
#include "SwingRig.h"

#include "DvEnv.h"
#include "DvQmkSortManager.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "PxMath.h"
#include "PxNumber.h"
#include "kine/sgl_kp4_swingobject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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
    EXPECT_EQ(object_->GetSwingObject()->GetSpeed().Length(), 0.0f);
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
    // The wall from the object data or, in the debug configuration, set afterwards.
    std::vector<int> modes = {0, 1};
#if PX_DEBUG
    modes.push_back(2);
#endif
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        const bool walled = mode != 0;
        auto p = Pendulum();
        p.vWindVec.Set(0.02f, 0, 0, 0);   // gentle: a plane catches the point only within its radius
        if (mode == 1) {
            p.nCollision = 1;
            p.pCollisionArray = &wall;
        }
        Make(p);
#if PX_DEBUG
        if (mode == 2) object_->SetDebugCollisionData(&wall, 1);
#endif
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

// Object data comes from a file: a number of it that is not finite refuses
// the image (the object stays uninitialised and leaves the drawing matrix
// alone), and finite ones so large that the step overflows leave the
// pendulum at rest instead of at a point that is no number.
TEST_F(SwingObjectTest, ObjectDataOfHostileNumbersKeepsThePendulumAndItsDrawingFinite)
{
    using Param = SglKp4SwingObject::_AppendUserParam;
    const struct {
        const char* name;
        void (*set)(Param&, float);
    } fields[] = {
        {"fLength", [](Param& p, float v) { p.fLength = v; }},
        {"fWaight", [](Param& p, float v) { p.fWaight = v; }},
        {"fSpring", [](Param& p, float v) { p.fSpring = v; }},
        {"fAirRegist", [](Param& p, float v) { p.fAirRegist = v; }},
        {"fGravRate", [](Param& p, float v) { p.fGravRate = v; }},
        {"fColRadius", [](Param& p, float v) { p.fColRadius = v; }},
        {"vWindVec.x", [](Param& p, float v) { p.vWindVec.x = v; }},
        {"vTransVec.y", [](Param& p, float v) { p.vTransVec.y = v; }},
        {"vScaleVec.z", [](Param& p, float v) { p.vScaleVec.z = v; }},
    };
    PxCaptureOutput out;
    for (const auto& field : fields) {
        for (float v : {NAN, INFINITY, -INFINITY, 3e38f}) {
            SCOPED_TRACE(::testing::Message() << field.name << " " << v);
            auto p = Pendulum();
            field.set(p, v);
            out.Clear();
            Make(p);
            EXPECT_EQ(SglSwingObjectImageCheck(image_.data(), image_.size()),
                      std::isfinite(v) ? SGLSWING_IMAGE_OK : SGLSWING_IMAGE_NUMBER);
            EXPECT_EQ(object_->IsInit(), std::isfinite(v) ? 1 : 0);
            if (!std::isfinite(v)) {
                EXPECT_NE(out.Text().find("CreateSglSwingObjectData : a number of the image is not finite\n"),
                          std::string::npos);
            }
            PxMatrix tilt;
            PxMatrixUnit(tilt);
            PxMatrixRotateZ(tilt, 4000);
            SetBody(tilt);
            Frames(30);
            PxMatrix draw;
            PxMatrixUnit(draw);
            object_->GetDrawMatrix(&draw);
            EXPECT_TRUE(PxAllFinite(draw.m, 16));
            if (object_->IsInit()) {
                const PxVector h = Hanging();
                EXPECT_TRUE(PxAllFinite(h.x, h.y, h.z));
            }
        }
    }
}

// A pendulum as long as the float range allows, its point pushed by a
// collider as large, keeps its length: the pull back onto its sphere must
// not overflow into a point at the pivot or one that is no number.
TEST_F(SwingObjectTest, ALongPendulumPushedFarKeepsItsLength)
{
    const float len = 3e38f;
    for (const PxVector& at : {V(0, -len, 0), V(0, 0, 0), V(0, -len / 2, 0)}) {
        SCOPED_TRACE(::testing::Message() << at.y);
        auto p = Pendulum(len);
        SglJointCollision ball = Ball(at, 1e38f);
        p.nCollision = 1;
        p.pCollisionArray = &ball;
        p.vWindVec.Set(0.01f, 0, 0, 0);
        Make(p);
        Frames(6);
        const PxVector& l = object_->GetSwingObject()->GetLocalPos();
        const PxVector scaled(l.x / len, l.y / len, l.z / len);
        EXPECT_NEAR(scaled.Length(), 1.0f, 1e-4f) << l.x << " " << l.y << " " << l.z;
    }
}

// A cone of 20 degrees: the wind carries the point to the cone's edge on its
// own side and no further.
TEST_F(SwingObjectTest, AConeHoldsThePointAtItsEdgeOnTheWindsSide)
{
    auto p = Pendulum();
    p.iLimit = 20;
    p.vWindVec.Set(4, 0, 0, 0);   // pushes +x
    Make(p);
    float widest = 0.0f;
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        const PxVector at = object_->GetSwingObject()->GetLocalPos();
        EXPECT_NEAR(at.Length(), 2.0f, 1e-4f) << f;
        const float degrees = std::acos(std::clamp(-at.y / 2.0f, -1.0f, 1.0f)) * 57.29578f;
        EXPECT_LE(degrees, 20.05f) << f;
        if (degrees > widest) {
            widest = degrees;
            EXPECT_GT(at.x, 0.0f) << f;
        }
    }
    EXPECT_NEAR(widest, 20.0f, 0.05f);
}

TEST_F(SwingObjectTest, ItsWindIsTheObjectDatasVector)
{
    auto p = Pendulum();
    p.vWindVec.Set(1.5f, -2.0f, 3.25f, 0);
    Make(p);
    EXPECT_EQ(object_->GetParameter(0), 1.5f);
    EXPECT_EQ(object_->GetParameter(1), -2.0f);
    EXPECT_EQ(object_->GetParameter(2), 3.25f);
}

#if PX_DEBUG
// The hanging point's capsule is queued over the scene (no depth test, sort
// group raised by 10), and the environment's settings are put back.
TEST_F(SwingObjectTest, TheDebugCapsuleDrawsOverTheSceneAndPutsTheSettingsBack)
{
    DvSystemRunning system;
    ASSERT_TRUE(system.Ok());
    Make(Pendulum());
    DvEnv env(256);
    DvEnv* previous = DvEnvGet();
    DvEnvSet(&env);
    DvSystemBeginFrame();
    env.SetZBufferTest(1, 1);
    env.SetSortGroup(3);
    const PxMatrix base = PX_UNIT_MATRIX;
    SglKp4SwingObjectDebugColDisp(&base, object_->GetSwingObject());
    ASSERT_GT(env.GetEntryNum(), 0);
    for (PxSint32 i = 0; i < env.GetEntryNum(); ++i) {
        const DvAttribute* a = env._getEntry(i)->_getAttribute();
        ASSERT_NE(a, nullptr);
        PxUint32 opaque = 9, translucent = 9;
        a->_getZBufferTest(&opaque, &translucent);
        EXPECT_EQ(opaque, 0u) << i;
        EXPECT_EQ(translucent, 0u) << i;
        EXPECT_EQ(a->_getSortGroup(), 13) << i;
    }
    PxUint32 opaque = 0, translucent = 0;
    env.GetZBufferTest(&opaque, &translucent);
    EXPECT_EQ(opaque, 1u);
    EXPECT_EQ(translucent, 1u);
    EXPECT_EQ(env.GetSortGroup(), 3);
    DvSystemEndFrame();
    if (previous) DvEnvSet(previous);
}
#endif
