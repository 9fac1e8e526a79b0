// The route player: time-script firing order, the change-over rule, shakes,
// enemy aim points, the camera attachment, and the route and key natives
// driven from scripts.
#include "BriTestSupport.h"
#include "GunMgr.h"
#include "KalvretNativeData.h"
#include "KalvretPlayerInit.h"
#include "RouteListData.h"
#include "RoutePlayer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Res = Kalvret::NativeData::Resource;

namespace {

CameraControlPoint Key(PxUint32 frame, float dist)
{
    CameraControlPoint k{};
    k.TrgFrame_ = frame;
    k.BezDist_ = dist;
    k.PosItpBias1_ = k.PosItpBias2_ = k.DirItpBias1_ = k.DirItpBias2_ = 1.0f;
    k.CamInfo_.qDirection_ = MUQUATER(0, 0, 0, 1);
    k.CamInfo_.Aspect_ = 1.0f;
    k.CamInfo_.FovY_ = 60.0f;
    k.CamInfo_.NearClip_ = 1.0f;
    k.CamInfo_.FarClip_ = 500.0f;
    return k;
}

// Routes along +Z from the origin, 300 units over 300 frames; route 1 looks
// to +X from its own keys.
class Route : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        if (Res::g_GlobalBriVMVarMgr.GetSize() == 0) Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
        Res::g_GlobalBriVMVarMgr.ClearVariable();
        Res::g_RandGen.SetSeed(1234);
        KalvretRegisterRouteNatives();
        for (int r = 0; r < 2; ++r) {
            RouteData_BinFile& route = m_routes.AddRoute();
            CameraPathData_BinFile& cam = route.CameraPath();
            cam.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 100), MUVECTOR(0, 0, 200), MUVECTOR(0, 0, 300)));
            CameraControlPoint a = Key(0, 0), b = Key(300, 300);
            a.pBezCrv_ = b.pBezCrv_ = cam.GetBezierCurve(0);
            if (r == 1) {
                MUQUATERRotationAxis(&a.CamInfo_.qDirection_, MUVECTOR(0, 1, 0), 1.5707964f);
                b.CamInfo_.qDirection_ = a.CamInfo_.qDirection_;
                b.CamInfo_.FovY_ = 30.0f;
            }
            cam.AppendCameraControlPoint(a);
            cam.AppendCameraControlPoint(b);
        }
        m_player = std::make_unique<RoutePlayer>();
        Res::g_pRoutePlayer = m_player.get();
        m_player->Initialize();
        m_player->SetRouteListData(&m_routes);
        m_player->SetRoute(0);
    }
    void TearDown() override
    {
        m_player.reset();
        GunMgr_SetFuncs(nullptr);
        BriTest::TearDown();
    }
    // A script that adds value to global variable 0.
    void PutAdder(const std::string& name, int value)
    {
        m_files.Put(name, BriAsmOrFail("push 0\npush 0\npush global\npush " + std::to_string(value) + "\nadd\nmov global"));
    }
    int Sum() const { return Res::g_GlobalBriVMVarMgr.GetVar(0).GetIntVal(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) m_player->Update();
    }

    RouteListData_BinFile m_routes;
    std::unique_ptr<RoutePlayer> m_player;
};

}  // namespace

TEST_F(Route, TimeScriptsFireInListOrderAndRunTheNextFrame)
{
    PutAdder("five.bribin", 1);
    PutAdder("three.bribin", 10);
    auto& scripts = static_cast<RouteData_BinFile*>(m_routes.GetRouteData(0))->TimeScripts();
    scripts.AddTimeScript(1, 5, "five.bribin");
    scripts.AddTimeScript(2, 3, "three.bribin");
    Frames(4);
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 0u);   // the frame-3 script waits behind frame 5
    Frames(1);
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 2u);
    EXPECT_EQ(Sum(), 0);
    Frames(1);
    EXPECT_EQ(Sum(), 11);
    EXPECT_EQ(m_player->GetRouteFrame(), 6u);
}

TEST_F(Route, ChangeRouteKeepsTheFrameAndStartsScriptsFromIt)
{
    PutAdder("at99.bribin", 1);
    PutAdder("at100.bribin", 10);
    auto& scripts = static_cast<RouteData_BinFile*>(m_routes.GetRouteData(1))->TimeScripts();
    scripts.AddTimeScript(1, 99, "at99.bribin");
    scripts.AddTimeScript(2, 100, "at100.bribin");
    Frames(100);
    const CameraControlPoint before = m_player->GetCameraControlPoint();
    m_player->ChangeRoute(1);
    EXPECT_EQ(m_player->GetRouteFrame(), 100u);
    EXPECT_EQ(m_player->GetNowRoute(), 1u);
    EXPECT_EQ(m_player->GetNextTimeScript(), 1u);
    // The camera holds its state at the change and blends to the new keys.
    const CameraControlPoint now = m_player->GetCameraControlPoint();
    EXPECT_FLOAT_EQ(now.BezDist_, before.BezDist_);
    EXPECT_FLOAT_EQ(now.CamInfo_.FovY_, 60.0f);
    Frames(1);   // frame 101: the frame-100 script starts
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 1u);
    const CameraControlPoint later = m_player->GetCameraControlPoint();
    EXPECT_LT(later.CamInfo_.FovY_, 60.0f);
    EXPECT_GT(later.BezDist_, before.BezDist_);
    Frames(1);
    EXPECT_EQ(Sum(), 10);   // the frame-99 script never starts
    m_player->ChangeRoute(0);   // a second change drops the first changed path
    EXPECT_EQ(m_player->GetNowRoute(), 0u);
    Frames(1);
}

TEST_F(Route, ShakeRunsItsFramesThenDrops)
{
    m_player->StartShakeYaw(2.0f, 1.0f, 0.0f, 0.0f, 5.0f, 10.0f, false);
    MUMATRIX m;
    float first = 1;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        EXPECT_TRUE(m_player->GetShakeMatrix(&m)) << i;
        if (i == 0) first = m_player->GetShakeYaw().GetRadian();
        if (i == 1) {
            EXPECT_LT(m_player->GetShakeYaw().GetRadian(), 0.0f);   // swings negative first
        }
    }
    EXPECT_NEAR(first, 0.0f, 1e-6f);
    Frames(1);
    EXPECT_FALSE(m_player->GetShakeMatrix(&m));
    EXPECT_EQ(m.m[0], 1.0f);
    EXPECT_EQ(m.m[1], 0.0f);
}

TEST_F(Route, AShakeWithoutACycleIsNoShake)
{
    MUMATRIX m;
    // Cycles too short to divide by as well: the phase would overflow; and
    // cycles that are not positive, whose phase runs away (-3e38 gives an
    // angle that is no number on the second frame).
    for (const float cycle : {0.0f, -0.0f, std::nanf(""), INFINITY, -INFINITY, 1e-38f, 1e-44f, -1e-44f, 1e-4f, -3e38f,
                              -5.0f, -ShakeParam::kMinCycleFrame}) {
        SCOPED_TRACE(cycle);
        m_player->StartShakeYaw(2.0f, 1.0f, 2.0f, 1.0f, 5.0f, 10.0f, false);
        Frames(2);
        ASSERT_TRUE(m_player->GetShakeMatrix(&m));
        m_player->StartShakeYaw(2.0f, 1.0f, 2.0f, 1.0f, cycle, 10.0f, false);   // replaces the running one
        Frames(1);
        EXPECT_FALSE(m_player->GetShakeMatrix(&m));
        EXPECT_EQ(m_player->GetShakeYaw().GetRadian(), 0.0f);

        // Beside a running pitch shake the yaw stays 0 and the matrix a number.
        m_player->StartShakePitch(2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 10.0f, false);
        m_player->StartShakeYaw(2.0f, 1.0f, 2.0f, 1.0f, cycle, 10.0f, true);
        Frames(2);
        ASSERT_TRUE(m_player->GetShakeMatrix(&m));
        EXPECT_EQ(m_player->GetShakeYaw().GetRadian(), 0.0f);
        EXPECT_NE(m_player->GetShakePitch().GetRadian(), 0.0f);
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m.m[i])) << i;
        m_player->StartShakePitch(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false);
    }
}

// The shortest cycle taken still swings by finite angles.
TEST_F(Route, AShortCycleShakesByFiniteAngles)
{
    m_player->StartShakeYaw(2.0f, 1.0f, 2.0f, 1.0f, ShakeParam::kMinCycleFrame, 10.0f, false);
    MUMATRIX m;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        ASSERT_TRUE(m_player->GetShakeMatrix(&m)) << i;
        EXPECT_TRUE(std::isfinite(m_player->GetShakeYaw().GetRadian())) << i;
        for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(m.m[k])) << i;
    }
}

// A script's shake values that are not finite give no shake; amplitudes at
// the ends of the float range swing by finite angles.
TEST_F(Route, ShakeValuesOutsideTheFloatsGiveNoShakeAndExtremeOnesFiniteAngles)
{
    const float inf = INFINITY, nan = std::nanf("");
    struct Case {
        const char* what;
        float startMax, startMin, endMax, endMin, frames;
        bool random, shakes;
    };
    const Case cases[] = {
        {"endless frames", 2, 1, 2, 1, inf, false, false},
        {"frames not a number", 2, 1, 2, 1, nan, false, false},
        {"start amplitude infinite", inf, 1, 2, 1, 10, false, false},
        {"start minimum not a number", 2, nan, 2, 1, 10, true, false},
        {"end amplitude infinite", 2, 1, -inf, 1, 10, false, false},
        {"end minimum infinite", 2, 1, 2, inf, 10, true, false},
        {"amplitudes at the range's ends", 3e38f, -3e38f, -3e38f, 3e38f, 10, false, true},
        {"random between the range's ends", 3e38f, -3e38f, -3e38f, 3e38f, 10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_player->StartShakeYaw(c.startMax, c.startMin, c.endMax, c.endMin, 5.0f, c.frames, c.random);
        MUMATRIX m;
        for (int i = 0; i < 4; ++i) {
            Frames(1);
            EXPECT_EQ(m_player->GetShakeMatrix(&m), c.shakes) << i;
            EXPECT_TRUE(std::isfinite(m_player->GetShakeYaw().GetRadian())) << i;
            for (int k = 0; k < 16; ++k) EXPECT_TRUE(std::isfinite(m.m[k])) << i;
        }
        m_player->StartShakeYaw(0, 0, 0, 0, 0, 0, false);
    }
}

TEST_F(Route, RandomShakeWithEqualBoundsIsAFixedShake)
{
    RoutePlayer fixed;
    fixed.StartShakePitch(3.0f, 1.0f, 2.0f, 0.5f, 4.0f, 12.0f, false);
    m_player->StartShakePitch(3.0f, 3.0f, 2.0f, 2.0f, 4.0f, 12.0f, true);
    for (int i = 0; i < 12; ++i) {
        fixed.Update();
        Frames(1);
        EXPECT_FLOAT_EQ(m_player->GetShakePitch().GetRadian(), fixed.GetShakePitch().GetRadian()) << i;
    }
    MUMATRIX view, proj, plain, shake;
    m_player->StartShakeYaw(5.0f, 5.0f, 5.0f, 5.0f, 8.0f, 4.0f, false);
    Frames(2);
    m_player->GetCameraMatrix(&view, &proj);
    ASSERT_TRUE(m_player->GetShakeMatrix(&shake));
    m_player->GetCameraPathPlayer().GetCameraMatrix(m_player->GetRouteFrame(), &plain, &proj);
    MUMATRIXMultiply(&plain, plain, shake);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.m[i], plain.m[i]) << i;
}

// Each oscillation of a random shake draws one number r (0..99) and swings
// to r% of the way from the minimum to the maximum, both ramped: over 8
// frames of 4-frame cycles, the second one starts half-way, at 4..15 degrees.
// Its second frame is three quarters through the sine: the full negative swing.
TEST_F(Route, ARandomShakeSwingsByADrawnShareBetweenItsRampedBounds)
{
    for (PxUint32 seed : {1234u, 99u, 7u}) {
        SCOPED_TRACE(seed);
        Res::g_RandGen.SetSeed(seed);
        KalvretRand draws;
        draws.SetSeed(seed);
        ShakeParam shake;
        shake.StartShake(10.0f, 2.0f, 20.0f, 6.0f, 4.0f, 8.0f, true);
        const float bounds[2][2] = {{2.0f, 10.0f}, {4.0f, 15.0f}};
        for (const auto& b : bounds) {
            const float r = float(draws.rand() % 100u);
            const float degrees = r * (b[1] - b[0]) / 100.0f + b[0];
            ASSERT_TRUE(shake.Update());
            ASSERT_TRUE(shake.Update());
            EXPECT_NEAR(shake.GetRadian(), -degrees * 3.1415927f / 180.0f, 1e-5f) << r;
            shake.Update();
            shake.Update();
        }
    }
}

TEST_F(Route, EnemyAimPointsSitBesideAndAheadOfTheCamera)
{
    Frames(50);
    const MUVECTOR cam = m_player->GetEnemyTargetPos(2);
    EXPECT_NEAR(cam.z, 50.0f, 0.01f);
    const MUVECTOR seven = m_player->GetEnemyTargetPos(7);
    EXPECT_EQ(seven.z, cam.z);
    const MUVECTOR p1 = m_player->GetEnemyTargetPos(0), p2 = m_player->GetEnemyTargetPos(1);
    EXPECT_NEAR(p1.x, -4.0f, 1e-5f);
    EXPECT_NEAR(p2.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p1.z, cam.z + 20.0f, 1e-4f);
}

namespace {

Kalvret::NativeData::BaseObject* const kObject = reinterpret_cast<Kalvret::NativeData::BaseObject*>(0x1000);
Kalvret::NativeData::BaseObject* FindObject(PxSint32 id) { return id == 5 ? kObject : nullptr; }
void Matrices(Kalvret::NativeData::BaseObject*, PxSint32 mesh, PxSint32 node, ZtMatrix* world, ZtMatrix* nodeM)
{
    ZtUnitMatrix(world);
    ZtUnitMatrix(nodeM);
    world->m[12] = float(mesh) * 10.0f;   // the world moves by x, the node by y
    nodeM->m[13] = float(node);
}
constexpr RouteObjectLink kLink = {FindObject, Matrices};

PxBool PressedShot(PxUint8 pid, PxUint8 org) { return pid == 0 && !org; }
PxBool PressedNone(PxUint8, PxUint8) { return 0; }
PxBool HeldSide(PxUint8 pid, PxUint8) { return pid == 0; }
PxBool HeldStart(PxUint8 pid, PxUint8) { return pid == 1; }
constexpr GunMgrFuncs kInput = {nullptr,     PressedShot, nullptr,     HeldSide,
                                HeldStart,   PressedShot, PressedNone, PressedNone};

}  // namespace

TEST_F(Route, NativesDriveTheRoutePlayerAndReadTheButtons)
{
    RoutePlayerSetObjectLink(&kLink);
    GunMgr_SetFuncs(&kInput);
    auto task = Run("push 1\ncall ChangeRoute\npop\n"
                    "push 5\npush 2\npush 3\ncall AttachCamera\npop\n"
                    "push 0xFF0000\ncall IsKeyTrg\n"
                    "push 0xFF0000\ncall IsKeyPush\n"
                    "push 1\ncall IsKeyPush\n"
                    "push 2.0\npush 1.0\npush 0.0\npush 0.0\npush 5.0\npush 10.0\npush 0\ncall StartShakeYaw\npop\n"
                    "push 4\ncall Route_KillBriVMTask\npop");
    RoutePlayerSetObjectLink(nullptr);
    EXPECT_EQ(m_player->GetNowRoute(), 1u);
    EXPECT_TRUE(m_player->IsAttached());
    ZtMatrix parent = m_player->GetParentMatrix();
    EXPECT_EQ(parent.m[12], 0.0f);   // the link is gone: identity
    RoutePlayerSetObjectLink(&kLink);
    parent = m_player->GetParentMatrix();
    RoutePlayerSetObjectLink(nullptr);
    EXPECT_EQ(parent.m[12], 20.0f);
    EXPECT_EQ(parent.m[13], 3.0f);
    ASSERT_EQ(task->Stack_.Size(), 3u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);                                  // IsKeyPush(1)
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0x10000 | 0x60000 | 0x800000);       // held
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0x10000);                            // went down
    Frames(1);
    MUMATRIX m;
    EXPECT_TRUE(m_player->GetShakeMatrix(&m));
    m_player->DetachParentObject();
    EXPECT_FALSE(m_player->IsAttached());
}

TEST_F(Route, KeyRowsAnswerNothingPressedWithoutTheGunManager)
{
    auto task = Run("push 0xFF0000\ncall IsKeyPush\npush 0xFF0000\ncall IsKeyTrg");
    ASSERT_EQ(task->Stack_.Size(), 2u);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
    EXPECT_EQ(task->Stack_.Pop().GetIntVal(), 0);
}

// What each of the three set-up calls resets, and what it leaves: a stage
// change runs all three, a script's SetRoute only the last.
TEST_F(Route, SetUpCallsResetTheirOwnState)
{
    // Adds 1 to global variable 0 and stays, a frame's sleep at a time.
    m_files.Put("at2.bribin", BriAsmOrFail("push 0\npush 0\npush global\npush 1\nadd\nmov global\n"
                                          "top: push 1\ncall Sleep\npop\njmp top"));
    static_cast<RouteData_BinFile*>(m_routes.GetRouteData(0))->TimeScripts().AddTimeScript(1, 2, "at2.bribin");
    MUMATRIX m;
    const auto running = [&] {
        m_player->StartShakeYaw(2.0f, 2.0f, 2.0f, 2.0f, 4.0f, 50.0f, false);
        m_player->GetObjectVariables().SetVar(9, BriVMStackValue(7));
        RoutePlayerSetObjectLink(&kLink);
        m_player->AttachParentObject(5, 1, 1);
        RoutePlayerSetObjectLink(nullptr);
        Frames(3);   // the frame-2 script is running
        ASSERT_TRUE(m_player->GetShakeMatrix(&m));
        ASSERT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 1u);
    };

    running();
    m_player->SetRoute(1);   // only the route and its frames
    EXPECT_EQ(m_player->GetNowRoute(), 1u);
    EXPECT_EQ(m_player->GetRouteFrame(), 0u);
    EXPECT_EQ(m_player->GetNextTimeScript(), 0u);
    EXPECT_TRUE(m_player->GetShakeMatrix(&m));
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 1u);
    EXPECT_EQ(m_player->GetObjectVariables().GetVar(9).GetIntVal(), 7);
    EXPECT_TRUE(m_player->IsAttached());

    Frames(2);
    m_player->SetRouteListData(&m_routes);   // frames, shakes, variables, tasks; not the route nor the camera
    EXPECT_EQ(m_player->GetNowRoute(), 0u);
    EXPECT_EQ(m_player->GetRouteFrame(), 0u);
    EXPECT_EQ(m_player->GetNextTimeScript(), 0u);
    EXPECT_EQ(m_player->GetRoute(), m_routes.GetRouteData(1));
    EXPECT_FALSE(m_player->GetShakeMatrix(&m));
    Frames(1);
    EXPECT_FALSE(m_player->GetShakeMatrix(&m)) << "the shake itself is gone";
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 0u);
    EXPECT_EQ(m_player->GetObjectVariables().GetVar(9).GetIntVal(), 0);
    EXPECT_TRUE(m_player->IsAttached());

    m_player->SetRoute(0);
    running();
    m_player->ChangeRoute(1);   // a changed path held
    m_player->Initialize();   // everything, and no route
    EXPECT_EQ(m_player->GetNowRoute(), 0xFFFFFFFFu);
    EXPECT_EQ(m_player->GetRouteFrame(), 0u);
    EXPECT_EQ(m_player->GetNextTimeScript(), 0u);
    EXPECT_EQ(m_player->GetRoute(), nullptr);
    EXPECT_FALSE(m_player->GetShakeMatrix(&m));
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 0u);
    EXPECT_EQ(m_player->GetObjectVariables().GetVar(9).GetIntVal(), 0);
    EXPECT_FALSE(m_player->IsAttached());
    const ZtMatrix parent = m_player->GetParentMatrix();
    EXPECT_EQ(parent.m[12], 0.0f);
    Frames(1);   // unbound: frames count, nothing fires
    EXPECT_EQ(m_player->GetBriVMTaskManager()->GetTaskNum(), 0u);
    EXPECT_EQ(Sum(), 2);   // the script ran once in each play above
}

class RouteDeathTest : public Route {};

TEST_F(RouteDeathTest, UnknownRoutesAndObjectsStop)
{
    EXPECT_DEATH(m_player->SetRoute(2), "msg\\[ route 2 of 2 \\]");
    EXPECT_DEATH(m_player->AttachParentObject(5, 0, 0), "ObjectID = 5 is not loaded");
    EXPECT_DEATH(Run("push 9\ncall ChangeRoute"), "route 9 of 2");
}
