// Move path playing: arrival at the start label, path trace by distance,
// the end of the path, script starts and the rotation ramps.
#include "BriTestSupport.h"
#include "BriVMTaskManager.h"
#include "Object/ObjectMovePath.h"
#include "Object/ObjectMovePathPlayer.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A straight path along +Z from z = 0 to 20 on two curves, labels at 0, 5
// and 15; scripts named by what they record.
class MovePath : public BriTest {
protected:
    void SetUp() override
    {
        BriTest::SetUp();
        m_path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 3), MUVECTOR(0, 0, 7), MUVECTOR(0, 0, 10)));
        m_path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 10), MUVECTOR(0, 0, 13), MUVECTOR(0, 0, 17), MUVECTOR(0, 0, 20)));
        m_path.AddLabel(0.0f, 0.0f);
        m_path.AddLabel(5.0f, 0.5f);
        m_path.AddLabel(15.0f, 1.5f);
        m_mgr.SetBaseVariableManager(&m_globalVars, &m_objectVars);
        m_player.SetTargetBriVMTaskManager(&m_mgr);
    }
    // A script that adds its ID to global variable 0.
    void PutScript(const std::string& name, int value)
    {
        m_files.Put(name, BriAsmOrFail("push 0\npush 0\npush global\npush " + std::to_string(value) + "\nadd\nmov global"));
    }
    int Sum() const { return m_globalVars.GetVar(0).GetIntVal(); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            m_player.Update();
            m_mgr.Update();
        }
    }

    ObjectMovePath_BinFile m_path;
    BriVMTaskManager m_mgr;
    ObjectMovePathPlayer m_player;
};

}  // namespace

TEST_F(MovePath, StartLabelReachedOnTheFirstUpdateThenTracesByDistance)
{
    m_player.SetMovePath(&m_path, 0, 0);
    m_player.SetMoveSpeed(2.0f);
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_NONE);
    m_player.Update();
    const auto& r = m_player.GetResult();
    EXPECT_EQ(r.MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(r.PathDist_, 0.0f);
    EXPECT_EQ(r.GotoLabel_, 1u);
    m_player.Update();
    EXPECT_FLOAT_EQ(m_player.GetResult().PathDist_, 2.0f);
    EXPECT_NEAR(m_player.GetResult().vPos_.z, 2.0f, 1e-3f);
    EXPECT_NEAR(m_player.GetResult().vPosDiff_.z, 2.0f, 1e-3f);
    EXPECT_NEAR(m_player.GetResult().vDir_.z, 1.0f, 1e-6f);
    for (int i = 0; i < 6; ++i) m_player.Update();   // 14: one label left ahead
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(m_player.GetResult().GotoLabel_, 2u);
    m_player.Update();   // 16: past the last label
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_ENDOFPATH);
    EXPECT_EQ(m_player.GetResult().PathDist_, 15.0f);
    EXPECT_NEAR(m_player.GetResult().vPos_.z, 15.0f, 1e-3f);
    m_player.Update();
    EXPECT_NEAR(m_player.GetResult().vPos_.z, 15.0f, 1e-3f);   // rests at the last label
}

TEST_F(MovePath, GoToLabelWalksStraightAndSpeedZeroNeverArrives)
{
    m_player.SetMovePath(&m_path, 1, 0);
    m_player.SetPosition(MUVECTOR(3, 0, 5));   // 3 to the side of label 1
    m_player.SetMoveSpeed(1.0f);
    m_player.Update();
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
    EXPECT_NEAR(m_player.GetResult().vPos_.x, 2.0f, 1e-5f);
    EXPECT_NEAR(m_player.GetResult().vDir_.x, -1.0f, 1e-6f);
    m_player.SetMoveSpeed(0.0f);
    for (int i = 0; i < 5; ++i) m_player.Update();
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
    m_player.SetMoveSpeed(1.0f);
    m_player.Update();
    m_player.Update();
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(m_player.GetResult().PathDist_, 5.0f);
}

TEST_F(MovePath, TimeScriptsFromTheStartFrameAndPositionScriptsOnePerUpdate)
{
    PutScript("early.bribin", 1);
    PutScript("start.bribin", 10);
    PutScript("pos.bribin", 100);
    m_path.AddTimeScript(1, 4, "early.bribin");
    m_path.AddTimeScript(2, 5, "start.bribin");
    m_path.AddPositionScript(3.0f, 0.3f, 3, "pos.bribin");
    m_path.AddPositionScript(3.0f, 0.3f, 4, "pos.bribin");
    m_player.SetMovePath(&m_path, 0, 5);
    m_player.SetMoveSpeed(4.0f);
    Frames(1);   // the frame-5 script starts and runs; the frame-4 one never
    EXPECT_EQ(Sum(), 10);
    Frames(1);   // distance 4 passes both position scripts: one starts
    EXPECT_EQ(Sum(), 110);
    Frames(1);   // the other one, an update later
    EXPECT_EQ(Sum(), 210);
    Frames(2);
    EXPECT_EQ(Sum(), 210);
}

// At the end of the path the label ahead steps back to the last one: a new
// position (an object taken under control again) walks back to it.
TEST_F(MovePath, AtTheEndANewPositionWalksBackToTheLastLabel)
{
    m_player.SetMovePath(&m_path, 0, 0);
    m_player.SetMoveSpeed(20.0f);
    m_player.Update();
    m_player.Update();
    ASSERT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_ENDOFPATH);
    EXPECT_EQ(m_player.GetResult().GotoLabel_, 2u);
    m_player.SetPosition(MUVECTOR(4, 0, 15));
    m_player.SetMoveSpeed(1.0f);
    m_player.Update();
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
    EXPECT_NEAR(m_player.GetResult().vPos_.x, 3.0f, 1e-5f);
    for (int i = 0; i < 3; ++i) m_player.Update();
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_EQ(m_player.GetResult().PathDist_, 15.0f);
}

// A new task manager starts the path frame and both script counters over.
TEST_F(MovePath, ANewTaskManagerStartsTheScriptsOver)
{
    PutScript("time.bribin", 1);
    PutScript("pos.bribin", 100);
    m_path.AddTimeScript(1, 0, "time.bribin");
    m_path.AddPositionScript(0.0f, 0.0f, 2, "pos.bribin");
    m_player.SetMovePath(&m_path, 0, 0);
    m_player.SetMoveSpeed(1.0f);
    Frames(3);
    EXPECT_EQ(Sum(), 101);
    EXPECT_EQ(m_player.GetPathFrame(), 3u);
    m_player.SetTargetBriVMTaskManager(&m_mgr);
    EXPECT_EQ(m_player.GetPathFrame(), 0u);
    Frames(1);   // both scripts again: the time one at frame 0, the position one behind the object
    EXPECT_EQ(Sum(), 202);
}

TEST_F(MovePath, VerticalTravelHasNoHorizontalDirection)
{
    ObjectMovePath_BinFile up;
    up.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 1, 0), MUVECTOR(0, 2, 0), MUVECTOR(0, 3, 0)));
    up.AddLabel(0.0f, 0.0f);
    up.AddLabel(3.0f, 1.0f);
    m_player.SetMovePath(&up, 0, 0);
    m_player.SetMoveSpeed(1.0f);
    m_player.Update();
    m_player.Update();
    const MUVECTOR d = m_player.GetResult().vDir_;
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
}

TEST_F(MovePath, LabelPastTheCurvesSitsAtTheEndOfTheLastCurve)
{
    ObjectMovePath_BinFile path;
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 1), MUVECTOR(0, 0, 2), MUVECTOR(0, 0, 3)));
    path.AddLabel(0.0f, 0.0f);
    path.AddLabel(10.0f, 7.0f);   // curve position past the curves, distance past their length
    EXPECT_EQ(path.GetMovePathLabel(1)->BezNo_, 0u);
    EXPECT_EQ(path.GetMovePathLabel(1)->BezT_, 1.0f);
    m_player.SetMovePath(&path, 0, 0);
    m_player.SetMoveSpeed(2.0f);
    m_player.Update();
    m_player.Update();
    m_player.Update();   // distance 4, beyond the 3 units of curve
    EXPECT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
    EXPECT_NEAR(m_player.GetResult().vPos_.z, 3.0f, 1e-5f);
}

TEST_F(MovePath, RelativeYawRampsOverItsFramesThenHolds)
{
    m_player.SetRelativeYaw(1.0f, 4);
    const float expect[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float e : expect) {
        m_player.UpdateRelativeRot(MUVECTOR(0, 0, 1));
        MUQUATER q;
        MUQUATERRotationAxis(&q, MUVECTOR(0, 1, 0), e);
        EXPECT_NEAR(m_player.GetRelativeRot().y, q.y, 1e-6f);
        EXPECT_NEAR(m_player.GetRelativeRot().w, q.w, 1e-6f);
    }
    m_player.SetRelativeRoll(0.5f, 0);   // no frames: at once
    m_player.UpdateRelativeRot(MUVECTOR(0, 0, 1));
    MUQUATER yaw, roll;
    MUQUATERRotationAxis(&yaw, MUVECTOR(0, 1, 0), 1.0f);
    MUQUATERRotationAxis(&roll, MUVECTOR(0, 0, 1), 0.5f);
    const MUQUATER both = roll * yaw;
    EXPECT_NEAR(m_player.GetRelativeRot().x, both.x, 1e-6f);
    EXPECT_NEAR(m_player.GetRelativeRot().z, both.z, 1e-6f);
}

TEST_F(MovePath, LockedDirectionBitsKeepThePreviousComponents)
{
    // Walking to label 1 from the side heads along -X; on arrival the path's
    // tangent there, (0, 0, 10.5) as it stands, is taken. Each lock bit keeps
    // that component of the direction from before; then the result is made
    // horizontal and of unit length.
    const float t = m_path.GetBezierCurve(0)->GetTangent(0.5f).z;
    ASSERT_NEAR(t, 10.5f, 1e-4f);
    const float n = std::sqrt(1.0f + t * t);
    const struct {
        PxSint32 lock;
        MUVECTOR dir;
    } cases[] = {
        {0, MUVECTOR(0, 0, 1)}, {1, MUVECTOR(-1 / n, 0, t / n)}, {2, MUVECTOR(0, 0, 1)},
        {4, MUVECTOR(0, 0, 0)}, {5, MUVECTOR(-1, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock);
        m_player.SetMovePath(&m_path, 1, 0);
        m_player.SetPosition(MUVECTOR(3, 0, 5));
        m_player.SetMoveSpeed(1.5f);
        m_player.SetDirLock(0);
        m_player.Update();
        ASSERT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_GOTOLABEL);
        m_player.SetDirLock(c.lock);
        m_player.Update();
        const auto& r = m_player.GetResult();
        ASSERT_EQ(r.MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_PATHTRACE);
        EXPECT_NEAR(r.vPos_.x, 0.0f, 1e-5f);   // the position is not locked
        EXPECT_NEAR(r.vDir_.x, c.dir.x, 1e-5f);
        EXPECT_EQ(r.vDir_.y, 0.0f);
        EXPECT_NEAR(r.vDir_.z, c.dir.z, 1e-5f);
    }
}

TEST_F(MovePath, PitchTurnsAboutUpCrossTheDirectionAfterTheYaw)
{
    m_player.SetRelativeYaw(0.3f, 0);
    m_player.SetRelativePitch(0.5f, 0);
    const MUVECTOR dir(0, 0, 1);   // pitch axis (0, 1, 0) x dir = (1, 0, 0)
    m_player.UpdateRelativeRot(dir);
    MUQUATER yaw, pitch;
    MUQUATERRotationAxis(&yaw, MUVECTOR(0, 1, 0), 0.3f);
    MUQUATERRotationAxis(&pitch, MUVECTOR(1, 0, 0), 0.5f);
    const MUQUATER want = pitch * yaw;
    const MUQUATER got = m_player.GetRelativeRot();
    EXPECT_NEAR(got.x, want.x, 1e-6f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-6f);
    EXPECT_NEAR(got.w, want.w, 1e-6f);
    m_player.ResetRelativeRot();
    m_player.UpdateRelativeRot(dir);
    EXPECT_EQ(m_player.GetRelativeRot().w, 1.0f);   // no ramp: the identity
}

TEST_F(MovePath, StatusChangesAreLoggedWithTheSourcePath)
{
    PxCaptureOutput out;
    m_player.SetMovePath(&m_path, 0, 0);
    m_player.SetMoveSpeed(10.0f);
    m_player.Update();
    m_player.Update();
    m_player.Update();
    ASSERT_EQ(m_player.GetResult().MoveStatus_, ObjectMovePathPlayer::MOVESTATUS_ENDOFPATH);
    const std::string& text = out.Text();
    const char* lines[] = {")Change Move Status GOTOLABEL to PATHTRACE\n", ")Change Move Status PATHTRACE to ENDOFPATH\n"};
#if !PX_DEBUG   // only builds with the debug menu write them
    for (const char* line : lines) EXPECT_EQ(text.find(line), std::string::npos) << line;
    return;
#endif
    for (const char* line : lines) {
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line << " in " << text;
        const size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        EXPECT_EQ(text.compare(start, 42, "KalvretPlayer/Object/ObjectMovePathPlayer("), 0) << text.substr(start, at - start);
    }
}

class MovePathDeathTest : public MovePath {};

TEST_F(MovePathDeathTest, MissingLabelStopsAtTheAssertion)
{
    EXPECT_DEATH(m_player.SetMovePath(&m_path, 7, 0), "GetMovePathLabel\\( GotoLabel \\) != __null");
}
