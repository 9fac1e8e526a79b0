// Camera path data and its player: ordered key insertion, copies that own
// their curves, Hermite easing of distance and direction, and positions by
// arc length.
#include "CameraPathPlayer.h"
#include "PxCaptureOutput.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The default bias of 1 on both ends makes the easing between two keys linear, so a test can work
// out the expected distance by plain proportion. Passing 0 turns the distance easing into the
// smooth step. The identity quaternion looks along +Z.
CameraControlPoint Key(PxUint32 frame, float dist, float posBias = 1.0f)
{
    CameraControlPoint k{};
    k.TrgFrame_ = frame;
    k.BezDist_ = dist;
    k.PosItpBias1_ = k.PosItpBias2_ = posBias;
    k.DirItpBias1_ = k.DirItpBias2_ = 1.0f;
    k.CamInfo_.qDirection_ = MUQUATER(0, 0, 0, 1);
    k.CamInfo_.Aspect_ = 1.0f;
    k.CamInfo_.FovY_ = 60.0f;
    k.CamInfo_.NearClip_ = 1.0f;
    k.CamInfo_.FarClip_ = 100.0f;
    return k;
}

// Two straight curves along +Z of lengths 30 and 30.
void AddLine(CameraPathData_BinFile& path)
{
    // Control points are evenly spaced, so the curve parameter is proportional to arc length: a
    // distance of 25 lies at z = 25 on the first curve, and a distance of 35 lies 5 into the
    // second, at z = 35.
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(0, 0, 10), MUVECTOR(0, 0, 20), MUVECTOR(0, 0, 30)));
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 30), MUVECTOR(0, 0, 40), MUVECTOR(0, 0, 50), MUVECTOR(0, 0, 60)));
}

}  // namespace

TEST(CameraPathData, InsertionKeepsFrameOrder)
{
    // The field at is the index the insertion must return among keys at 100, 200, 300 and 400,
    // which all have distance 10. On an equal frame the distance decides: 300 with distance 5 goes
    // before the existing key, at 2, and with distance 20 after it, at 3.
    struct Case {
        PxUint32 frame;
        float dist;
        PxUint32 at;
    } cases[] = {{5, 0, 0}, {500, 0, 4}, {150, 0, 1}, {300, 5, 2}, {300, 20, 3}, {250, 0, 2}};
    for (const Case& c : cases) {
        // Each case gets a fresh path, since a key left from an earlier case would shift the later
        // indices.
        CameraPathData_BinFile path;
        for (PxUint32 f : {100u, 200u, 300u, 400u}) path.AppendCameraControlPoint(Key(f, 10.0f));
        EXPECT_EQ(path.AddCameraControlPoint(Key(c.frame, c.dist)), c.at) << c.frame << " " << c.dist;
        ASSERT_EQ(path.GetCameraControlPointNum(), 5u);
        for (PxUint32 i = 1; i < 5; ++i) {
            // Less-or-equal, because the two cases at frame 300 leave two keys on the same frame.
            EXPECT_LE(path.GetCameraControlPoint(i - 1)->TrgFrame_, path.GetCameraControlPoint(i)->TrgFrame_);
        }
    }
}

TEST(CameraPathData, CopyPointsAtItsOwnCurvesAndOutlivesTheSource)
{
    // The source lives on the heap so that it can be destroyed in the middle of the test, while
    // the copy is still in use.
    auto source = std::make_unique<CameraPathData_BinFile>();
    AddLine(*source);
    CameraControlPoint k = Key(0, 40.0f);
    k.BezNo_ = 1;
    k.pBezCrv_ = source->GetBezierCurve(1);
    source->AppendCameraControlPoint(k);
    // The caller owns the returned copy and deletes it through the interface pointer.
    std::unique_ptr<ICameraPathData> copy(source->GetCameraPathDataCopy());
    EXPECT_EQ(copy->GetCameraControlPoint(0)->pBezCrv_, copy->GetBezierCurve(1));
    source.reset();
    // This read goes through the key's curve pointer after the source is gone; a pointer carried
    // over unchanged would dangle here. 60 is the end of the second curve.
    EXPECT_EQ(copy->GetCameraControlPoint(0)->pBezCrv_->Pt_[3].z, 60.0f);
    // Two curves and one key were added, so curve 2 and key 1 are the first indices out of range:
    // a length answers -1 and a pointer answers null.
    EXPECT_EQ(copy->GetBezierCurveLength(2), -1.0f);
    EXPECT_EQ(copy->GetBezierCurve(2), nullptr);
    EXPECT_EQ(copy->GetCameraControlPoint(1), nullptr);
}

TEST(CameraPathPlayer, HermiteEasing)
{
    // The last two slopes shape the ease. Slopes of 1 and 1 give a straight line, while 0 and 0
    // give 3t² - 2t³, which at 0.25 is 0.1875 - 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 1, 1, 1, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(HermiteInterpolate(0, 1, 0, 0, 0.25f), 3 * 0.0625f - 2 * 0.015625f);
    // At t = 0 and t = 1 the slope terms vanish, so the end values come out exactly, whatever the
    // slopes are.
    EXPECT_EQ(HermiteInterpolate(2, 5, 7, 9, 0.0f), 2.0f);
    EXPECT_EQ(HermiteInterpolate(2, 5, 7, 9, 1.0f), 5.0f);
    EXPECT_EQ(Lerp(2, 6, 0.25f), 3.0f);
}

TEST(CameraPathPlayer, DistanceFromFrameEasesBetweenKeysAndHoldsOutside)
{
    // With bias 0, frame 25 of 100 eases to 0.15625, and 50 times that is 7.8125. Frame 500 lies
    // past the last key and holds its distance of 50.
    struct Case {
        float bias;
        PxUint32 frame;
        float dist;
    } cases[] = {{1, 25, 12.5f}, {0, 25, 7.8125f}, {1, 0, 0.0f}, {1, 100, 50.0f}, {1, 500, 50.0f}, {1, 3, 0.0f}};
    for (const Case& c : cases) {
        CameraPathData_BinFile path;
        AddLine(path);
        // Frame 3 doubles as the marker for this case: the first key moves to frame 10, so that
        // the frame asked for comes before it and must hold distance 0.
        if (c.frame == 3) path.AppendCameraControlPoint(Key(10, 0.0f, c.bias));   // before the first key
        else path.AppendCameraControlPoint(Key(0, 0.0f, c.bias));
        path.AppendCameraControlPoint(Key(100, 50.0f, c.bias));
        CameraPathPlayer player;
        player.SetCameraData(&path);
        EXPECT_NEAR(player.GetDistanceFromFrame(c.frame), c.dist, 1e-5f) << c.bias << " " << c.frame;
    }
}

TEST(CameraPathPlayer, ControlPointPositionLensAndDirection)
{
    CameraPathData_BinFile path;
    AddLine(path);
    CameraControlPoint a = Key(0, 0.0f), b = Key(100, 50.0f);
    b.CamInfo_.FovY_ = 40.0f;
    MUQUATERRotationAxis(&b.CamInfo_.qDirection_, MUVECTOR(0, 1, 0), 1.0f);
    path.AppendCameraControlPoint(a);
    path.AppendCameraControlPoint(b);
    CameraPathPlayer player;
    player.SetCameraData(&path);

    // Frame 50 is halfway between the keys, so distance, lens and turn are all halfway too: 25, 50
    // degrees and half a radian about Y. Distance 25 is still inside the first curve, which is 30
    // long.
    const CameraControlPoint mid = player.GetControlPoint(50);
    EXPECT_EQ(mid.TrgFrame_, 50u);
    EXPECT_FLOAT_EQ(mid.BezDist_, 25.0f);
    ASSERT_EQ(mid.pBezCrv_, path.GetBezierCurve(0));
    EXPECT_NEAR(mid.pBezCrv_->GetPos(mid.BezT_).z, 25.0f, 0.01f);
    EXPECT_FLOAT_EQ(mid.CamInfo_.FovY_, 50.0f);
    MUQUATER half;
    MUQUATERRotationAxis(&half, MUVECTOR(0, 1, 0), 0.5f);
    EXPECT_NEAR(mid.CamInfo_.qDirection_.y, half.y, 1e-5f);
    EXPECT_EQ(mid.PosItpBias1_, 1.0f);
    EXPECT_FALSE(mid.LookAtTangent_);

    // Frame 70 gives distance 35. The first curve uses up 30, so the search must step to the
    // second and go 5 into it.
    const CameraControlPoint late = player.GetControlPoint(70);   // on the second curve
    EXPECT_EQ(late.pBezCrv_, path.GetBezierCurve(1));
    EXPECT_NEAR(late.pBezCrv_->GetPos(late.BezT_).z, 35.0f, 0.01f);
    const CameraControlPoint after = player.GetControlPoint(1000);
    // The frame is held at the last key as well: the result says 100, not the 1000 that was asked
    // for.
    EXPECT_EQ(after.TrgFrame_, 100u);
    EXPECT_FLOAT_EQ(after.CamInfo_.FovY_, 40.0f);
    // The inverse lookup: distance 25 of 50 falls halfway through the 100 frames.
    EXPECT_EQ(player.GetFrameFromDistance(25.0f), 50u);
}

// The lens eases along the first key's direction slopes (0 and 0: the
// smooth step); the returned key eases linearly and looks where it was told.
TEST(CameraPathPlayer, TheLensEasesByTheDirectionSlopesAndTheReturnedKeyIsLinear)
{
    CameraPathData_BinFile path;
    AddLine(path);
    CameraControlPoint a = Key(0, 0.0f, 0.0f), b = Key(100, 50.0f, 0.5f);
    a.DirItpBias1_ = a.DirItpBias2_ = 0.0f;
    a.LookAtTangent_ = true;
    b.CamInfo_.FovY_ = 40.0f;
    // The second key's slopes differ from the first's so that a mix-up shows. If its 0.5 were
    // taken as the end slope, the ease at 0.25 would be about 0.133 instead of 0.15625.
    b.DirItpBias1_ = b.DirItpBias2_ = 0.5f;
    b.LookAtTangent_ = true;
    path.AppendCameraControlPoint(a);
    path.AppendCameraControlPoint(b);
    CameraPathPlayer player;
    player.SetCameraData(&path);
    const CameraControlPoint k = player.GetControlPoint(25);
    EXPECT_NEAR(k.CamInfo_.FovY_, 60.0f - 20.0f * (3 * 0.0625f - 2 * 0.015625f), 1e-4f);
    EXPECT_NEAR(k.BezDist_, 7.8125f, 1e-5f);
    for (float bias : {k.PosItpBias1_, k.PosItpBias2_, k.DirItpBias1_, k.DirItpBias2_}) EXPECT_EQ(bias, 1.0f);
    EXPECT_FALSE(k.LookAtTangent_);
}

TEST(CameraPathPlayer, LookAtTangentFollowsThePathAndLensStillBlends)
{
    CameraPathData_BinFile path;
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(10, 0, 0), MUVECTOR(20, 0, 0), MUVECTOR(30, 0, 0)));
    CameraControlPoint a = Key(0, 0.0f), b = Key(10, 30.0f);
    // Only the first key of the pair sets the flag, and that is enough for the frames between
    // them. Both keys look along +Z, so a plain blend of directions could not give +X.
    a.LookAtTangent_ = true;
    b.CamInfo_.FovY_ = 80.0f;
    path.AppendCameraControlPoint(a);
    path.AppendCameraControlPoint(b);
    CameraPathPlayer player;
    player.SetCameraData(&path);
    const CameraControlPoint k = player.GetControlPoint(5);
    const MUVECTOR look = RotateVec3_FromQuaternion(k.CamInfo_.qDirection_, MUVECTOR(0, 0, 1));
    EXPECT_NEAR(look.x, 1.0f, 1e-5f);   // along +X, whatever the keys' directions say
    EXPECT_FLOAT_EQ(k.CamInfo_.FovY_, 70.0f);

    MUMATRIX view, proj;
    player.GetCameraMatrix(k, &view, &proj);
    // The eye sits on the path; a point 5 ahead along it is 5 in front of the camera.
    const MUVECTOR eye = k.pBezCrv_->GetPos(k.BezT_);
    const MUVECTOR p(eye.x + 5, eye.y, eye.z);
    // Vectors are rows here, so view depth is the dot product with the third column, plus the
    // translation in row 3.
    const float zView = p.x * view(0, 2) + p.y * view(1, 2) + p.z * view(2, 2) + view(3, 2);
    EXPECT_NEAR(zView, 5.0f, 1e-4f);
}

TEST(CameraPathPlayer, DistancePastThePathClampsToTheEndOfTheLastCurve)
{
    CameraPathData_BinFile path;
    AddLine(path);
    path.AppendCameraControlPoint(Key(0, 0.0f));
    CameraPathPlayer player;
    player.SetCameraData(&path);
    // Null and 0 differ from the expected results, so the checks at the end prove that the call
    // wrote both outputs.
    BezierCurve* curve = nullptr;
    float t = 0;
    {
        PxCaptureOutput out;
        player.GetPositionFromDist(1000.0f, &curve, &t);
#if PX_DEBUG   // only the builds with the debug menu write the line
        EXPECT_NE(out.Text().find("KalvretPlayer/CameraPath/CameraPathPlayer("), std::string::npos) << out.Text();
        EXPECT_NE(out.Text().find(")!!!!Dist too long!!!!\n"), std::string::npos) << out.Text();
#else
        EXPECT_EQ(out.Text().find("Dist too long"), std::string::npos) << out.Text();
#endif
    }
    // The clamp holds in every build; only the log line depends on the debug setting.
    EXPECT_EQ(curve, path.GetBezierCurve(1));
    EXPECT_EQ(t, 1.0f);
}

TEST(CameraPathPlayer, TangentsFaceAlongThePathAtAFrameOrADistance)
{
    // A straight piece along +X, then one along +Z.
    CameraPathData_BinFile path;
    path.AddBezierCurve(BezierCurve(MUVECTOR(0, 0, 0), MUVECTOR(10, 0, 0), MUVECTOR(20, 0, 0), MUVECTOR(30, 0, 0)));
    path.AddBezierCurve(BezierCurve(MUVECTOR(30, 0, 0), MUVECTOR(30, 0, 10), MUVECTOR(30, 0, 20), MUVECTOR(30, 0, 30)));
    path.AppendCameraControlPoint(Key(0, 0.0f));
    // 60 frames cover 60 units with linear easing, so frame numbers equal distances here, and the
    // pieces meet at 30.
    path.AppendCameraControlPoint(Key(60, 60.0f));
    CameraPathPlayer player;
    player.SetCameraData(&path);
    struct Case { const char* what; MUQUATER q; float x, z; } cases[] = {
        {"frame 15, on the first piece", player.GetTangentFromFrame(15), 1, 0},
        {"frame 45, on the second piece", player.GetTangentFromFrame(45), 0, 1},
        {"a frame past the last key: at its end", player.GetTangentFromFrame(500), 0, 1},
        {"distance 10", player.GetTangentFromDistance(10.0f), 1, 0},
        {"distance 50", player.GetTangentFromDistance(50.0f), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MUVECTOR look = RotateVec3_FromQuaternion(c.q, MUVECTOR(0, 0, 1));
        EXPECT_NEAR(look.x, c.x, 1e-4f);
        EXPECT_NEAR(look.z, c.z, 1e-4f);
    }
}

TEST(CameraPathPlayerDeathTest, ATangentPastTheLastKeysDistanceStopsAtTheAssertion)
{
    _pxErrorSystemInit();
    CameraPathData_BinFile path;
    AddLine(path);
    path.AppendCameraControlPoint(Key(0, 0.0f));
    path.AppendCameraControlPoint(Key(100, 50.0f));
    CameraPathPlayer player;
    player.SetCameraData(&path);
    // The limit is the last key's distance, not the path's length: 50.5 is still on the 60 long
    // path but beyond the key at 50. The expected text is a regular expression, hence the escaped
    // brackets.
    EXPECT_DEATH(player.GetTangentFromDistance(50.5f), "Kalvret Player Assertion!!!  exp -> \\(GetMaxDistance\\(\\) >= Dist\\)");
}

TEST(CameraPathPlayerDeathTest, PathWithoutCurvesOrKeysStopsAtTheAssertion)
{
    _pxErrorSystemInit();
    CameraPathData_BinFile path;
    path.AppendCameraControlPoint(Key(0, 0.0f));
    CameraPathPlayer player;
    player.SetCameraData(&path);
    BezierCurve* curve;
    float t;
    // One key but no curve leaves no position to find. The __null is what NULL expands to under
    // GCC and Clang, so the expected text is tied to those compilers.
    EXPECT_DEATH(player.GetPositionFromDist(1.0f, &curve, &t), "!!!Kalvret Player Assertion!!!  exp -> \\(OutBezCrv != __null\\)");
    CameraPathData_BinFile empty;
    player.SetCameraData(&empty);
    EXPECT_DEATH(player.GetLastFrameNum(), "Kalvret Player Assertion");
}
