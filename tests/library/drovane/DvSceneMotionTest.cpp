// Camera and light motions over the sample camera and light files: the
// containers, a camera taking a motion's camera or its offset view, and a
// light taking an animated light.
#include "DvCamera.h"
#include "DvLight.h"
#include "DvModelTestSupport.h"
#include "Camera/qnCamera.h"
#include "Light/qnLight.h"
#include "Node/qnBinChunk.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Googletest builds a new fixture for each test, so every test starts from freshly made file
// images. A container made by the helpers gets a raw pointer into the fixture's vectors, and the
// test hands it back through DvModelManagerScope::Release before the fixture goes away.
class SceneMotionTest : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the images and destroyed after them.
    DvModelManagerScope scope_;
    std::vector<Uint8> camImage_ = qnMakeSampleCameraMotionFile();
    std::vector<Uint8> litImage_ = qnMakeSampleLightMotionFile();
    DvCameraMotion* NewCameraMotion() { return new DvCameraMotion(camImage_.data(), PxUint32(camImage_.size())); }
    DvLightMotion*  NewLightMotion() { return new DvLightMotion(litImage_.data(), PxUint32(litImage_.size())); }
};

// Compares x, y and z only; w is left unchecked, so points and directions can both be passed.
void ExpectXYZ(const PxVector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

// The view of a target/up-vector camera with the sample's up vector.
PxMatrix ViewOf(const PxVector& eye, const PxVector& target)
{
    // A new wrapper each time, so whatever is not set here stays at its default. The matrix is
    // returned by value because GetMatrix points to storage that need not outlive the local
    // camera.
    DvQnCamera c;
    c.SetPosition(eye.x, eye.y, eye.z);
    c.SetTarget(target.x, target.y, target.z);
    c.SetUpVector(0, 1, 0);
    return *c.GetMatrix();
}

// a x b, affine, column-major.
PxMatrix Mul(const PxMatrix& a, const PxMatrix& b)
{
    PxMatrix r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Element (row, c) is stored at 4 * c + row, so this sums row `row` of a against
            // column c of b. For example, r.m[12] is a.m[0]*b.m[12] + a.m[4]*b.m[13] +
            // a.m[8]*b.m[14] + a.m[12]*b.m[15].
            for (int k = 0; k < 4; ++k) s += a.m[4 * k + row] * b.m[4 * c + k];
            r.m[4 * c + row] = s;
        }
    }
    return r;
}

void ExpectMatrixNear(const PxMatrix& got, const PxMatrix& want)
{
    // The index in a failure message reads as column i / 4 and row i % 4, so element 14 is column
    // 3, row 2.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 1e-4f) << "element " << i;
}

}  // namespace

// ---- camera motions ----------------------------------------------------------------------

TEST_F(SceneMotionTest, CameraMotionIsAReadyContainerWithItsOwnFrame)
{
    DvCameraMotion* m = NewCameraMotion();
    // ASSERT rather than EXPECT, since the reads that follow make sense only on a ready container.
    ASSERT_TRUE(m->CheckReady());
    EXPECT_EQ(m->GetTag(), PX_TAG('D', 'C', 'M', 'T'));
    EXPECT_EQ(m->GetTTL(), 0);
    ASSERT_NE(m->GetQnMotion(), nullptr);
    EXPECT_EQ(m->GetMinMotionFrame(), 0.0f);
    EXPECT_EQ(m->GetMaxMotionFrame(), 10.0f);
    EXPECT_EQ(m->GetFrame(), 0.0f);
    m->SetFrame(3.5f);
    // AddFrame moves on from the stored frame instead of replacing it: 3.5 + 2.0 = 5.5, exact in
    // binary, so plain equality holds.
    m->AddFrame(2.0f);
    EXPECT_EQ(m->GetFrame(), 5.5f);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, CameraMotionWithoutAnImageIsNotReadyAndReadsZeroFrames)
{
    auto* m = new DvCameraMotion(nullptr, 0);
    EXPECT_FALSE(m->CheckReady());
    EXPECT_EQ(m->GetMinMotionFrame(), 0.0f);
    EXPECT_EQ(m->GetMaxMotionFrame(), 0.0f);
    // A camera given it changes nothing.
    DvCamera cam;
    // The answer is true although nothing was applied, so callers cannot tell from it whether the
    // camera moved; the untouched target (0, 0, 1) shows that it did not.
    EXPECT_TRUE(cam.ExecMotion(m, false));
    ExpectXYZ(*cam.GetTarget(), 0, 0, 1);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, CameraTakesTheMotionsCameraAtItsFrame)
{
    DvCameraMotion* m = NewCameraMotion();
    ASSERT_TRUE(m->CheckReady());
    // Over frames 0 to 10 the eye's x follows the frame number and the target's y runs at half
    // that rate, so frame 5 gives 5 and 2.5. Frame 15 holds the values of frame 10.
    struct Case {
        float frame;
        float eyeX, targetY;
    } cases[] = {{0, 0, 0}, {5, 5, 2.5f}, {10, 10, 5}, {15, 10, 5}};   // clamped past the end
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A new camera per case, so a motion that applied nothing could not pass on values left by
        // the case before.
        DvCamera cam;
        m->SetFrame(c.frame);
        EXPECT_TRUE(cam.ExecMotion(m, false));
        ExpectXYZ(*cam.GetPosition(), c.eyeX, 0, 10);
        ExpectXYZ(*cam.GetTarget(), 0, c.targetY, 0);
        EXPECT_EQ(cam.GetQNFovy(), 0x2000);
        EXPECT_EQ(cam.GetQNAspect(), 2.0f);
        EXPECT_EQ(cam.GetQNZFar(), 1000.0f);
        // The view matrix follows the new camera.
        ExpectMatrixNear(*cam.GetMatrix(), ViewOf(PxVector(c.eyeX, 0, 10, 1), PxVector(0, c.targetY, 0, 1)));
    }
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, AspectDisableKeepsTheAspectSetBefore)
{
    DvCameraMotion* m = NewCameraMotion();
    m->SetFrame(5);
    DvCamera cam;
    // 1.5 differs from the motion's 2.0, so the checks can tell a kept aspect from a taken one.
    cam.SetQNAspect(1.5f);
    // The flag holds back the aspect alone; the position still comes from the motion, as the check
    // at x = 5 shows.
    cam.ExecMotion(m, true);
    EXPECT_EQ(cam.GetQNAspect(), 1.5f);
    ExpectXYZ(*cam.GetPosition(), 5, 0, 10);
    // The same frame with the flag off now brings in 2.0, so the flag acts per call and leaves no
    // state behind.
    cam.ExecMotion(m, false);
    EXPECT_EQ(cam.GetQNAspect(), 2.0f);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, NullOrEmptyMotionChangesNothing)
{
    DvCamera cam;
    cam.SetPosition(1, 2, 3);
    // A copy, not the pointer, since later calls may rewrite the matrix that GetMatrix points to.
    const PxMatrix before = *cam.GetMatrix();
    EXPECT_TRUE(cam.ExecMotion(nullptr, false));
    EXPECT_TRUE(cam.ExecOffsetMotion(nullptr));
    // An image that is no camera file: a ready container without a camera.
    std::vector<Uint8> junk(64, 'x');
    auto* m = new DvCameraMotion(junk.data(), PxUint32(junk.size()));
    EXPECT_EQ(m->GetMaxMotionFrame(), 0.0f);
    EXPECT_TRUE(cam.ExecMotion(m, false));
    EXPECT_TRUE(cam.ExecOffsetMotion(m));
    ExpectXYZ(*cam.GetPosition(), 1, 2, 3);
    ExpectMatrixNear(*cam.GetMatrix(), before);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, OffsetMotionMultipliesTheMotionsViewOntoThePlainView)
{
    DvCameraMotion* m = NewCameraMotion();
    DvCamera cam;
    cam.SetPosition(0, 3, 0);
    cam.SetTarget(4, 3, 0);
    // Copied before any offset is applied; both products below are built on this matrix.
    const PxMatrix plain = *cam.GetMatrix();
    m->SetFrame(5);
    EXPECT_TRUE(cam.ExecOffsetMotion(m));
    // The order matters: the motion's view is the left factor and the camera's plain view the
    // right one, so with column vectors a point passes through the plain view first. Swapping the
    // factors gives a different matrix.
    ExpectMatrixNear(*cam.GetMatrix(), Mul(ViewOf(PxVector(5, 0, 10, 1), PxVector(0, 2.5f, 0, 1)), plain));
    // The camera itself stays; a second call starts again from the plain view.
    ExpectXYZ(*cam.GetPosition(), 0, 3, 0);
    m->SetFrame(10);
    cam.ExecOffsetMotion(m);
    // Had the second call built on the first result, the view of frame 5 would still be a factor
    // here.
    ExpectMatrixNear(*cam.GetMatrix(), Mul(ViewOf(PxVector(10, 0, 10, 1), PxVector(0, 5, 0, 1)), plain));
    // Any change of the camera brings back its plain view.
    cam.SetPosition(0, 3, 0);
    // SetPosition was given the position the camera already had, so even a set that alters no
    // value drops the offset.
    ExpectMatrixNear(*cam.GetMatrix(), plain);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, CameraWrapperTakesTheFirstCameraOfACameraImage)
{
    const PxUint32 size = PxUint32(camImage_.size());
    DvQnCamera cam(camImage_.data(), size);
    ExpectXYZ(*cam.GetPosition(), 0, 0, 10);
    ExpectXYZ(*cam.GetTarget(), 0, 0, 0);
    EXPECT_EQ(cam.GetFovy(), 0x2000);
    // The camera record itself holds aspect 1, while a camera driven by the motion in this same
    // file reads 2.0. The wrapper therefore takes the stored camera without running the motion.
    EXPECT_EQ(cam.GetAspect(), 1.0f);
    EXPECT_EQ(cam.GetZFar(), 1000.0f);
    ExpectMatrixNear(*cam.GetMatrix(), ViewOf(PxVector(0, 0, 10, 1), PxVector(0, 0, 0, 1)));
    // An image without a camera is no camera image: the camera stays.
    DvQnCamera other;
    EXPECT_FALSE(other.SetUp(litImage_.data(), PxUint32(litImage_.size())));
    ExpectXYZ(*other.GetTarget(), 0, 0, 1);
    // 8191 is the wrapper's default and lies just one below the file's 0x2000 (8192), so the
    // comparison must be exact to tell a kept value from a loaded one.
    EXPECT_EQ(other.GetFovy(), 8191);
    EXPECT_TRUE(other.SetUp(camImage_.data(), size));
    ExpectXYZ(*other.GetPosition(), 0, 0, 10);
    // Both images are released only after the last read through either wrapper; the vectors still
    // own the bytes.
    qnBinReleaseImage(camImage_.data());
    qnBinReleaseImage(litImage_.data());
}

// ---- light motions ----------------------------------------------------------------------

TEST_F(SceneMotionTest, LightOverALibraryFileIsAReadyDefaultLight)
{
    // The capture has to exist before the light is built, because the debug message is printed
    // during construction.
    PxCaptureOutput out;
    auto* l = new DvLight(litImage_.data(), PxUint32(litImage_.size()), DV_LIGHT_TYPE_POINT);
#if PX_DEBUG
    EXPECT_EQ(out.Text(), "Drovane error : Not implemented function.\n");   // lights are not read from images
#else
    EXPECT_EQ(out.Text(), "");
#endif
    ASSERT_TRUE(l->CheckReady());
    EXPECT_FALSE(l->CheckError());
    EXPECT_NE(l->GetChunk(), nullptr);
    EXPECT_EQ(l->GetTTL(), 0);
    // The image is not read: the default light.
    EXPECT_EQ(l->GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(l->GetRangeNear(), 10.0f);
    EXPECT_EQ(l->GetRangeFar(), 20.0f);
    DvModelManagerScope::Release(l);
}

TEST_F(SceneMotionTest, LightMotionIsAReadyContainerWithItsOwnFrame)
{
    DvLightMotion* m = NewLightMotion();
    ASSERT_TRUE(m->CheckReady());
    EXPECT_EQ(m->GetTag(), PX_TAG('D', 'L', 'M', 'T'));
    EXPECT_EQ(m->GetTTL(), 0);
    // ASSERT, because the next line dereferences this pointer.
    ASSERT_NE(m->GetMotion(), nullptr);
    EXPECT_NE(m->GetMotion()->m_pLightPtr, nullptr);
    EXPECT_EQ(m->GetMinMotionFrame(), 0.0f);
    EXPECT_EQ(m->GetMaxMotionFrame(), 10.0f);
    m->SetFrame(1);
    m->AddFrame(0.5f);
    EXPECT_EQ(m->GetFrame(), 1.5f);
    auto* bad = new DvLightMotion(nullptr, 0);
    EXPECT_FALSE(bad->CheckReady());
    EXPECT_EQ(bad->GetMaxMotionFrame(), 0.0f);
    DvModelManagerScope::Release(bad);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, LightTakesTheAnimatedLightAtTheMotionsFrame)
{
    DvLightMotion* m = NewLightMotion();
    DvLight light;
    // Frame 5 is midway between red and blue, giving (0.5, 0, 0.5). From here to frame 10 the
    // intensity goes from 2 to 3 and x from 5 to 10.
    m->SetFrame(5);
    EXPECT_EQ(light.ExecMotion(m), PX_TRUE);
    EXPECT_EQ(light.GetLightType(), DV_LIGHT_TYPE_POINT);
    DvColorReal c;
    light.GetColor(&c);
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    EXPECT_NEAR(c.g, 0.0f, 1e-6f);
    EXPECT_NEAR(c.b, 0.5f, 1e-6f);
    EXPECT_EQ(c.a, 1.0f);
    PxVector p;
    light.GetPoint(&p);
    ExpectXYZ(p, 5, 5, 0);
    EXPECT_NEAR(light.GetIntensity(), 2.0f, 1e-6f);
    EXPECT_EQ(light.GetRangeNear(), 2.0f);
    EXPECT_EQ(light.GetRangeFar(), 20.0f);

    m->SetFrame(10);
    // Driving the same light again replaces its values rather than adding to them: x becomes 10,
    // not 15.
    light.ExecMotion(m);
    light.GetColor(&c);
    EXPECT_NEAR(c.r, 0.0f, 1e-6f);
    EXPECT_NEAR(c.b, 1.0f, 1e-6f);
    light.GetPoint(&p);
    ExpectXYZ(p, 10, 5, 0);
    EXPECT_NEAR(light.GetIntensity(), 3.0f, 1e-6f);
    DvModelManagerScope::Release(m);
}

// A light the motion makes no finite light of (a key or a record value of
// NaN or infinity in the file) leaves the light as it was and answers 0; the
// frames where the motion's light is finite still drive it.
TEST_F(SceneMotionTest, LightMotionOfNoFiniteLightChangesNothingAndAnswersZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QNS_LIGHT_POINT point{};
    const QNS_RGBA red = {1, 0, 0, 1};
    const QNS_VECTOR at = {0, 5, 0};
    qnSetUpPointLight(&point, &red, 1.0f, &at, 2.0f, 20.0f);
    // Frame 5 sits on a key whose neighbours are finite, so interpolation there cannot pick up the
    // NaN. The key at 6 keeps the bad value confined to the stretch from 6 to 10.
    const QNS_MOTION_KEY_TRANSLATION_X posX[4] = {{0, 0}, {5, 5}, {6, 6}, {10, nan}};
    QNS_SUBMOTION sub = {QNF_SUBMOTION_TRANSLATION_X, QNF_SMOTIPTYPE_LINEAR | QNF_MOTIONTYPE_CLAMP, 0, 0, 10, 0, 10,
                         4, Sint32(sizeof posX[0]), posX};
    const QNS_MOTION mot{QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP, 0, 10, 1, &sub, 30, 0, 0};
    // The motion points to sub, and sub points to posX, so these locals must stay alive until the
    // file has been built from them.
    std::vector<Uint8> image = qnMakeLightBinFile({QNF_LIGHTTYPE_POINT, &point}, mot);
    auto* m = new DvLightMotion(image.data(), PxUint32(image.size()));
    ASSERT_TRUE(m->CheckReady());
    DvLight light;
    m->SetFrame(5);
    EXPECT_EQ(light.ExecMotion(m), PX_TRUE);
    PxVector p;
    light.GetPoint(&p);
    ExpectXYZ(p, 5, 5, 0);
    m->SetFrame(10);
    EXPECT_EQ(light.ExecMotion(m), PX_FALSE);
    light.GetPoint(&p);
    // x is still 5, the value from the last frame that succeeded, and not the 0 of the light's own
    // record: a refused frame neither resets the light nor writes part of it.
    ExpectXYZ(p, 5, 5, 0);
    EXPECT_EQ(light.GetLightType(), DV_LIGHT_TYPE_POINT);
    DvModelManagerScope::Release(m);
}

TEST_F(SceneMotionTest, LightMotionNotReadyOrNullChangesNothingAndAnswersZero)
{
    DvLight light;
    DvColorReal before;
    light.GetColor(&before);
    auto* bad = new DvLightMotion(nullptr, 0);
    EXPECT_EQ(light.ExecMotion(bad), PX_FALSE);
    // Null answers PX_FALSE here, whereas a camera's ExecMotion answers true for null; the two
    // return values cannot be read alike.
    EXPECT_EQ(light.ExecMotion(nullptr), PX_FALSE);
    DvColorReal after;
    light.GetColor(&after);
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(light.GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    DvModelManagerScope::Release(bad);
}

// Directional kinds become parallel lights along target - position, or +Z
// turned by the rotation.
TEST(LightMotionKinds, DirectionalLightsBecomeParallelLights)
{
    // These tests use TEST without the fixture, so each one opens its own manager scope before
    // making containers.
    DvModelManagerScope scope;
    const QNS_RGBA white = {1, 1, 1, 1};
    QNS_LIGHT_TARGET_DIRECTIONAL dir{};
    const QNS_VECTOR pos = {0, 4, 0}, tgt = {0, 0, 0};
    // The expected direction is target minus position, (0,0,0) - (0,4,0) = (0,-4,0); its length of
    // 4 is kept, not normalised.
    qnSetUpTargetDirectionalLight(&dir, &white, 0.5f, &pos, &tgt, 1, 2, 3, 4);
    QNS_LIGHT_ROTATION_DIRECTIONAL rot{};
    const QNS_ROTATE_A32 quarterY = {0, 0x4000, 0};   // +Z turned to +X
    qnSetUpRotationDirectionalLight(&rot, &white, 0.25f, &pos, QNE_ROTATETYPE_XYZ, &quarterY, 1, 2, 3, 4);
    // A quarter turn about every axis takes +Z to a different axis in each order.
    const QNS_ROTATE_A32 quarterAll = {0x4000, 0x4000, 0x4000};
    // The letters name the order in which the turns are applied. XYZ takes +Z to -Y, leaves it
    // there under Y, then Z turns it to +X. XZY goes to -Y, then +X, then -Z. ZXY leaves +Z alone
    // under Z, X takes it to -Y, and Y changes nothing. Three different results mean a mixed-up
    // order cannot pass.
    QNS_LIGHT_ROTATION_DIRECTIONAL xyz{}, xzy{}, zxy{};
    qnSetUpRotationDirectionalLight(&xyz, &white, 0.5f, &pos, QNE_ROTATETYPE_XYZ, &quarterAll, 1, 2, 3, 4);
    qnSetUpRotationDirectionalLight(&xzy, &white, 0.5f, &pos, QNE_ROTATETYPE_XZY, &quarterAll, 1, 2, 3, 4);
    qnSetUpRotationDirectionalLight(&zxy, &white, 0.5f, &pos, QNE_ROTATETYPE_ZXY, &quarterAll, 1, 2, 3, 4);
    // No submotions and a null list, so the light comes out as it was set up, and the loop needs
    // no SetFrame.
    const QNS_MOTION still{QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP, 0, 10, 0, nullptr, 30, 0, 0};
    struct Case {
        QNS_LIGHTPTR ptr;
        float x, y, z, intensity;
    } cases[] = {{{QNF_LIGHTTYPE_TARGET_DIRECTIONAL, &dir}, 0, -4, 0, 0.5f},
                 {{QNF_LIGHTTYPE_ROTATION_DIRECTIONAL, &rot}, 1, 0, 0, 0.25f},
                 {{QNF_LIGHTTYPE_ROTATION_DIRECTIONAL, &xyz}, 1, 0, 0, 0.5f},
                 {{QNF_LIGHTTYPE_ROTATION_DIRECTIONAL, &xzy}, 0, 0, -1, 0.5f},
                 {{QNF_LIGHTTYPE_ROTATION_DIRECTIONAL, &zxy}, 0, -1, 0, 0.5f}};
    for (const Case& c : cases) {
        // The image belongs to this pass of the loop, so the container over it is released before
        // the pass ends.
        std::vector<Uint8> image = qnMakeLightBinFile(c.ptr, still);
        auto* m = new DvLightMotion(image.data(), PxUint32(image.size()));
        DvLight light;
        EXPECT_EQ(light.ExecMotion(m), PX_TRUE);
        EXPECT_EQ(light.GetLightType(), DV_LIGHT_TYPE_PARALLEL);
        PxVector v;
        light.GetVector(&v);
        ExpectXYZ(v, c.x, c.y, c.z);
        EXPECT_EQ(light.GetIntensity(), c.intensity);
        DvModelManagerScope::Release(m);
    }
}

// A spot turned by rotation angles is not taken: the light keeps its record.
TEST(LightMotionKinds, ARotationSpotLeavesTheLightAsItWas)
{
    DvModelManagerScope scope;
    const QNS_RGBA red = {1, 0, 0, 1};
    const QNS_VECTOR pos = {1, 2, 3};
    const QNS_ROTATE_A32 turn = {0x1000, 0x2000, 0x3000};
    QNS_LIGHT_ROTATION_SPOT spot{};
    // Type, colour, intensity, position and range all differ from those given to the light below,
    // so anything taken from the spot would show.
    qnSetUpRotationSpotLight(&spot, &red, 4.0f, &pos, QNE_ROTATETYPE_XYZ, &turn, 0x800, 0x1000, 5, 50);
    const QNS_MOTION still{QNF_MOTIONTYPE_LIGHT | QNF_MOTIONTYPE_CLAMP, 0, 10, 0, nullptr, 30, 0, 0};
    std::vector<Uint8> image = qnMakeLightBinFile({QNF_LIGHTTYPE_ROTATION_SPOT, &spot}, still);
    auto* m = new DvLightMotion(image.data(), PxUint32(image.size()));
    ASSERT_TRUE(m->CheckReady());
    DvLight light;
    const PxVector at(7, 8, 9, 1);
    const DvColorReal green(0, 1, 0, 1);
    light.SetLightPoint(&at, &green, 3, 30);
    // A copy of the whole record, taken after the light has been made a point light, so a fall
    // back to the default parallel light would show as well.
    const ZtLight before = light._getHandle()->light;
    // PX_TRUE even though nothing is taken, unlike the light that is not finite, which answers
    // PX_FALSE. PX_TRUE alone does not prove that the light changed.
    EXPECT_EQ(light.ExecMotion(m), PX_TRUE);
    // Comparing the bytes covers the whole record at once, so a partial write shows even in fields
    // this test does not name.
    EXPECT_EQ(std::memcmp(&light._getHandle()->light, &before, sizeof before), 0);
    EXPECT_EQ(light.GetLightType(), DV_LIGHT_TYPE_POINT);
    DvModelManagerScope::Release(m);
}
