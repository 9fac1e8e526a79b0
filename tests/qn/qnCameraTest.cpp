// Camera view matrices, conversion to the up-vector form and camera motion.
#include "Camera/qnCamera.h"
#include "qnTestModels.h"

namespace {

// Takes a matrix as it is written on paper, row by row, and stores it column by column: row r,
// column c goes to m[4 * c + r]. The -10 in the third row and fourth column of a view matrix thus
// lands in m[14]. Entries not given stay 0; more than 4 rows or columns are not caught.
QNS_MATRIX Rows(std::initializer_list<std::initializer_list<Float>> rows)
{
    QNS_MATRIX m{};
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (Float v : row) m.m[4 * c++ + r] = v;
        ++r;
    }
    return m;
}

void ExpectVec(const QNS_VECTOR& v, Float x, Float y, Float z)
{
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

TEST(qnCamera, TargetCamerasLookingDownMinusZ)
{
    // Target stays at the origin from the zero initialisation, so the camera looks down -Z and its
    // view matrix is a plain shift by -10.
    QNS_CAMERA_TARGET_UPVECTOR up{};
    up.Position = {0, 0, 10};
    up.UpVector = {0, 1, 0};
    QNS_MATRIX m;
    qnMakeTargetUpVectorCameraViewMatrix(&m, &up);
    const QNS_MATRIX want = Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -10}, {0, 0, 0, 1}});
    EXPECT_MATRIX_NEAR(m, want, 1e-5f);

    QNS_CAMERA_TARGET_ROLL roll{};
    roll.Position = {0, 0, 10};
    QNS_CAMERAPTR ptr{QNF_CAMERATYPE_TARGET_ROLL, &roll};
    qnMakeCameraPointerViewMatrix(&m, &ptr);
    EXPECT_MATRIX_NEAR(m, want, 1e-5f);

    // 0x4000 is a quarter turn, a whole turn being 0x10000. The second row of the view matrix is
    // the camera's up direction, now (-1, 0, 0), and the converted camera must report that same
    // vector.
    roll.Roll = 0x4000;
    qnMakeCameraPointerViewMatrix(&m, &ptr);
    EXPECT_MATRIX_NEAR(m, Rows({{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, -10}, {0, 0, 0, 1}}), 1e-5f);
    QNS_CAMERA_TARGET_UPVECTOR conv{};
    qnConvertCameraPointerUpVectorCamera(&conv, &ptr);
    ExpectVec(conv.UpVector, -1, 0, 0);
    ExpectVec(conv.Position, 0, 0, 10);

    QNS_CAMERA_TARGET_UPTARGET ut{};
    ut.Position = {0, 0, 10};
    // UpTarget is a point, not a direction: less the position it gives (0, 5, 0), which is up +Y.
    // Its length of 5 must not scale the matrix.
    ut.UpTarget = {0, 5, 10};
    qnMakeTargetUpTargetCameraViewMatrix(&m, &ut);
    EXPECT_MATRIX_NEAR(m, want, 1e-5f);
}

TEST(qnCamera, RotationCameraIsTheInverseOfItsPlacement)
{
    QNS_CAMERA_ROTATION rc{};
    rc.Position = {1, 2, 3};
    QNS_CAMERAPTR ptr{QNF_CAMERATYPE_ROTATION, &rc};
    QNS_MATRIX m;
    qnMakeCameraPointerViewMatrix(&m, &ptr);
    EXPECT_MATRIX_NEAR(m, Rows({{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}, {0, 0, 0, 1}}), 1e-5f);
    QNS_CAMERA_TARGET_UPVECTOR conv{};
    qnConvertCameraPointerUpVectorCamera(&conv, &ptr);
    ExpectVec(conv.UpVector, 0, 1, 0);
    // A rotation camera has no target, so the conversion sets one a unit ahead of the eye: from
    // (1, 2, 3) along -Z to (1, 2, 2).
    ExpectVec(conv.Target, 1, 2, 2);

    // Each supported order: view times placement is the identity.
    for (QNE_ROTATETYPE t : {QNE_ROTATETYPE_XYZ, QNE_ROTATETYPE_XZY, QNE_ROTATETYPE_ZXY}) {
        rc.RotType = t;
        // Three different angles, none of them 0, so that turning in the wrong order gives another
        // matrix and the product misses the identity.
        rc.Rotation = {0x1000, 0x2345, -0x0800};
        qnMakeCameraPointerViewMatrix(&m, &ptr);
        QNS_MATRIX place;
        qnMakeTranslateMatrix(&place, 1, 2, 3);
        // The last branch takes whatever is not named before it, so an order added to the loop
        // needs a branch of its own here. The matrix is both input and output of each call.
        if (t == QNE_ROTATETYPE_XZY) qnRotateXZYMatrix(&place, &place, 0x1000, 0x2345, -0x0800);
        else if (t == QNE_ROTATETYPE_ZXY) qnRotateZXYMatrix(&place, &place, 0x1000, 0x2345, -0x0800);
        else qnRotateXYZMatrix(&place, &place, 0x1000, 0x2345, -0x0800);
        QNS_MATRIX prod;
        qnMultiplyMatrix(&prod, &m, &place);
        EXPECT_MATRIX_NEAR(prod, qngUnitMatrix, 1e-4f) << "order " << t;
    }
}

// Angles from a model file at the ends of their 32 bits turn the camera as
// any angle does (whole turns wrap), never through an overflowing negation.
TEST(qnCamera, RotationAnglesAtTheEndsOfTheirRangeWrap)
{
    QNS_CAMERA_ROTATION rc{};
    rc.Position = {1, 2, 3};
    QNS_CAMERAPTR ptr{QNF_CAMERATYPE_ROTATION, &rc};
    // At 0x10000 to the turn, INT32_MIN is exactly -32768 turns and so no rotation at all, but its
    // negation does not fit 32 bits. INT32_MAX lies one unit short of a whole turn and INT32_MIN +
    // 1 one unit past it; 0x4000 is an ordinary angle to compare with.
    const Angle32 ends[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, 0x4000};
    for (QNE_ROTATETYPE t : {QNE_ROTATETYPE_XYZ, QNE_ROTATETYPE_XZY, QNE_ROTATETYPE_ZXY}) {
        for (const Angle32 a : ends) {
            for (int axis = 0; axis < 3; ++axis) {
                SCOPED_TRACE(::testing::Message() << "order " << t << " angle " << a << " axis " << axis);
                rc.RotType = t;
                // One axis at a time gets the angle under test while the others keep ordinary
                // values, so a failure names the axis at fault.
                rc.Rotation = {axis == 0 ? a : 0x1000, axis == 1 ? a : 0x2345, axis == 2 ? a : -0x0800};
                QNS_MATRIX m;
                qnMakeCameraPointerViewMatrix(&m, &ptr);
                QNS_MATRIX place;
                qnMakeTranslateMatrix(&place, 1, 2, 3);
                const QNS_ROTATE_A32& r = rc.Rotation;
                if (t == QNE_ROTATETYPE_XZY) qnRotateXZYMatrix(&place, &place, r.x, r.y, r.z);
                else if (t == QNE_ROTATETYPE_ZXY) qnRotateZXYMatrix(&place, &place, r.x, r.y, r.z);
                else qnRotateXYZMatrix(&place, &place, r.x, r.y, r.z);
                QNS_MATRIX prod;
                qnMultiplyMatrix(&prod, &m, &place);
                EXPECT_MATRIX_NEAR(prod, qngUnitMatrix, 1e-4f);
                QNS_CAMERA_TARGET_UPVECTOR conv{};
                qnConvertCameraPointerUpVectorCamera(&conv, &ptr);
                // The direction is left to the matrix check above; this asks that the conversion
                // still gives a unit up vector.
                EXPECT_NEAR(qnLengthVector(&conv.UpVector), 1.0f, 1e-4f);
            }
        }
    }
}

TEST(qnCamera, BufferSizesAndUnknownTypes)
{
    EXPECT_EQ(qnEstimateCameraBufferSize(QNF_CAMERATYPE_TARGET_ROLL), 48u);
    EXPECT_EQ(qnEstimateCameraBufferSize(QNF_CAMERATYPE_ROTATION), 48u);
    EXPECT_EQ(qnEstimateCameraBufferSize(QNF_CAMERATYPE_TARGET_UPVECTOR), 56u);
    // An unknown type is given the 56 bytes of the up-vector camera, the larger of the two sizes
    // seen here.
    EXPECT_EQ(qnEstimateCameraBufferSize(0x1234), 56u);
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    QNS_CAMERAPTR ptr{0x1234, &cam};
    QNS_MATRIX m = qngUnitMatrix;
    // A marker: a camera type that is not known must leave the caller's matrix alone, so the 7 has
    // to survive the call.
    m.m[12] = 7;
    qnMakeCameraPointerViewMatrix(&m, &ptr);
    EXPECT_EQ(m.m[12], 7.0f);
}

TEST(qnCamera, MotionCopiesTheCameraThenAppliesItsChannels)
{
    QNS_CAMERA_TARGET_ROLL cam{};
    cam.User = 99;
    cam.Fovy = 0x2000;
    cam.Position = {0, 0, 10};
    const QNS_CAMERAPTR src{QNF_CAMERATYPE_TARGET_ROLL, &cam};
    // Frame 0 holds 0 and frame 10 holds 5, so a linear channel read at frame 10 gives 5.
    const QNS_MOTION_KEY_TRANSLATION_X xs[2] = {{0, 0}, {10, 5}};
    const QNS_MOTION_KEY_ROTATION_X_A16 fov16[2] = {{0, 0x100}, {10, 0x200}};
    QNS_SUBMOTION subs[2] = {
        {QNF_SUBMOTION_CAMERA_TARGET_X, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0, 10, 0, 10, 2, 8, xs},
        // 16-bit angle keys with the Bezier kind: no such interpolator, the value stays.
        {QNF_SUBMOTION_CAMERA_FOVY | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_BEZIER | QNF_MOTIONTYPE_CLAMP, 0, 0, 10, 0,
         10, 2, 4, fov16},
    };
    QNS_MOTION mot{QNF_MOTIONTYPE_CAMERA | QNF_MOTIONTYPE_CLAMP, 0, 10, 2, subs, 30, 0, 0};
    // The result is a typed pointer followed by the camera record in one block. The alignment
    // suits the pointer inside it, and the 8 spare bytes are there to show a write past the end.
    alignas(8) Uint8 buf[qnsCameraMotionBufferSize + 8];
    std::memset(buf, 0xAB, sizeof buf);
    auto* dst = reinterpret_cast<QNS_CAMERAPTR*>(buf);
    qnCalcCameraMotion(dst, &src, &mot, 10.0f);  // the submotion's range ends at this frame
    ASSERT_EQ(dst->fType, QNF_CAMERATYPE_TARGET_ROLL);
    // The copied camera is reached through a pointer into the same buffer, so the result is good
    // for as long as buf lives and stays where it is.
    ASSERT_EQ(dst->pCamera, buf + sizeof(QNS_CAMERAPTR));
    const auto* out = static_cast<const QNS_CAMERA_TARGET_ROLL*>(dst->pCamera);
    EXPECT_FLOAT_EQ(out->Target.x, 5.0f);
    EXPECT_EQ(out->Fovy, 0x2000);
    EXPECT_EQ(out->User, 99u);
    // Nothing past the typed pointer and the 48-byte record.
    EXPECT_EQ(buf[sizeof(QNS_CAMERAPTR) + 48], 0xAB);

    // The same submotions under a motion that is not of the camera kind are not applied. Target.x
    // falls from 5 back to the source's 0, which also shows that each call copies the camera
    // afresh over the last result.
    mot.fType = QNF_MOTIONTYPE_NODE;
    qnCalcCameraMotion(dst, &src, &mot, 10.0f);
    EXPECT_FLOAT_EQ(static_cast<const QNS_CAMERA_TARGET_ROLL*>(dst->pCamera)->Target.x, 0.0f);
}

TEST(qnCamera, UpVectorCameraMoves)
{
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Position = {0, 0, 10};
    cam.UpVector = {0, 1, 0};
    QNS_VECTOR v;
    // The result is an offset in world axes without the eye position added: 3 forward gives z =
    // -3, not 7. The camera is not changed by it.
    qnTransformUpVectorCameraLocal(&v, &cam, 1, 2, 3);  // left, up, forward
    ExpectVec(v, -1, 2, -3);
    // From here each call works on the camera the one before left, so the order matters: the eye
    // goes from z = 10 to 6, swings a quarter turn to x = 6, and then the target moves 1 towards
    // it.
    qnApproachTargetUpVectorCamera(&cam, 4);
    ExpectVec(cam.Position, 0, 0, 6);
    qnRotateUpVectorCameraLevelAroundTarget(&cam, 0x4000);
    ExpectVec(cam.Position, 6, 0, 0);
    qnMoveTargetUpVectorCamera(&cam, 1);
    ExpectVec(cam.Target, 1, 0, 0);  // towards the eye
}

// A quarter turn of each operation on the camera at (0, 0, 10) looking at
// the origin with up +Y (it looks down -Z, its right is +X).
TEST(qnCamera, QuarterTurnsOfTheUpVectorCameraOperations)
{
    // Pitch and yaw keep the eye and swing the target at its distance of 10; pitch leaves the up
    // vector as it was, here along the line of sight. Roll turns up to +X, whereas a Roll of
    // 0x4000 in a roll camera gives -X, so the two signs are opposite. Going over the target
    // carries the up vector along. The local move adds (-1, 2, -3) to both eye and target.
    const struct {
        const char* name;
        void (*op)(QNS_CAMERA_TARGET_UPVECTOR*);
        QNS_VECTOR pos, target, up;
    } cases[] = {
        {"pitch looks up", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnPitchUpVectorCamera(c, 0x4000); },
         {0, 0, 10}, {0, 10, 10}, {0, 1, 0}},
        {"yaw turns right", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnYawUpVectorCamera(c, 0x4000); },
         {0, 0, 10}, {10, 0, 10}, {0, 1, 0}},
        {"roll turns the up vector", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnRollUpVectorCamera(c, 0x4000); },
         {0, 0, 10}, {0, 0, 0}, {1, 0, 0}},
        {"around the target about up", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnRotateUpVectorCameraAroundTargetH(c, 0x4000); },
         {10, 0, 0}, {0, 0, 0}, {0, 1, 0}},
        {"over the target", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnRotateUpVectorCameraAroundTargetV(c, 0x4000); },
         {0, 10, 0}, {0, 0, 0}, {0, 0, -1}},
        {"move locally", [](QNS_CAMERA_TARGET_UPVECTOR* c) { qnMoveUpVectorCameraLocal(c, 1, 2, 3); },
         {-1, 2, 7}, {-1, 2, -3}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh camera, so unlike the test above no result depends on the
        // case before.
        QNS_CAMERA_TARGET_UPVECTOR cam{};
        cam.Position = {0, 0, 10};
        cam.UpVector = {0, 1, 0};
        c.op(&cam);
        ExpectVec(cam.Position, c.pos.x, c.pos.y, c.pos.z);
        ExpectVec(cam.Target, c.target.x, c.target.y, c.target.z);
        ExpectVec(cam.UpVector, c.up.x, c.up.y, c.up.z);
    }
    // The level approach moves in the horizontal plane only.
    QNS_CAMERA_TARGET_UPVECTOR cam{};
    cam.Position = {3, 0, 4};
    cam.Target = {0, 5, 0};
    cam.UpVector = {0, 1, 0};
    // Height does not count: the level distance from (3, 4) to the target is 5, so a step of 4
    // leaves a fifth of it, (0.6, 0.8). Measured in space the distance would be about 7.07 and the
    // result another.
    qnApproachTargetUpVectorCameraLevel(&cam, 4);
    ExpectVec(cam.Position, 0.6f, 0, 0.8f);
}

TEST(qnCamera, SixteenBitAngleKeysSignExtend)
{
    const QNS_MOTION_KEY_ROTATION_X_A16 keys[2] = {{0, -0x1000}, {10, -0x1000}};
    QNS_SUBMOTION sub{QNF_SUBMOTION_CAMERA_ROLL | QNF_SUBMOTION_ANGLE16, QNF_SMOTIPTYPE_CONSTANT | QNF_MOTIONTYPE_CLAMP,
                      0, 0, 10, 0, 10, 2, 4, keys};
    // The starting value has a bit set above the low 16. Storing just the low half of the key
    // would leave 0x1F000, and widening without the sign would give 0xF000; both are the same turn
    // as -0x1000 but fail the exact comparison.
    Angle32 a = 0x12345;
    qnCalcMotionCameraAngle(&sub, 5.0f, &a);
    EXPECT_EQ(a, Angle32(-0x1000));
}

}  // namespace
