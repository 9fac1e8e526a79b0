// Camera slots: ids, defaults at two displays, the 2-D layers, projection.
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "QmkSystem.h"
#include "Resolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr PxUint32 kVga = 1, kSxga = 17;   // 640 x 480, 1280 x 1024

struct Rect { PxFloat32 sx, sy, ex, ey; };
// The two rectangles of a screen can differ: this one is in the units a slot draws in, DispRect's
// is the area it covers on the display. On a 2-D layer at 1280 x 1024 they read 640 x 480 and 1280
// x 1024.
Rect DrawRect(const DvScreen* s) { Rect r; s->GetRect(&r.sx, &r.sy, &r.ex, &r.ey); return r; }
Rect DispRect(const DvScreen* s) { Rect r; s->GetDispRect(&r.sx, &r.sy, &r.ex, &r.ey); return r; }
void ExpectRect(const Rect& r, PxFloat32 w, PxFloat32 h, int slot)
{
    EXPECT_EQ(r.sx, 0.0f) << slot;
    EXPECT_EQ(r.sy, 0.0f) << slot;
    EXPECT_EQ(r.ex, w) << slot;
    EXPECT_EQ(r.ey, h) << slot;
}

// Brings up the systems the slots and environments need but makes no slots: each test calls Start
// first, with the display it wants.
class CamMgrFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));   // environments need it
        // The display type is set through a free function and outlives a test, so it is reset on
        // both sides of each one.
        ResolutionReset();
    }
    void TearDown() override
    {
        QmkExitQuillmarkSystem();
        // Also runs after a test that has already deleted the slots, so it has to accept that
        // there is no manager.
        CamMgrExit();
        ResolutionReset();
        ConfigMgr_Finish();
    }
    // The display type and the screen-ratio class (from its size) the slots are made at.
    void Start(PxUint32 type, PxUint32 ratioW, PxUint32 ratioH)
    {
        // Display type and ratio class come before CamMgrInit because the slots take their sizes
        // when they are made; a later change does not reach them.
        SetResolutionType(type);
        ConfigMgr_Init(ratioW, ratioH);
        CamMgrInit();
        ASSERT_NE(g_CamMgr, nullptr);
    }
    DvSystemRunning system_;
    // The 4 MiB Quillmark works in. As a member it is built before SetUp and freed after TearDown,
    // so it outlasts the system using it. The parentheses make the number a size; braces would
    // make it a list of one element.
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
};

}  // namespace

TEST_F(CamMgrFixture, IdsOutsideTheSlotsGiveNothingAndLeaveTheEnvironmentAlone)
{
    Start(kVga, 640, 480);
    EXPECT_EQ(CAMMGR_SLOT_NUM, PX_DEBUG ? 36 : 35);
    DvEnv env(8);
    // CAMMGR_SLOT_NUM is the first id past the end, and 36 is past the end with either slot count.
    // One environment serves every id, so a binding left behind by a refused call would show.
    for (int id : {-1, CAMMGR_SLOT_NUM, 36, 1000}) {
        EXPECT_EQ(CamMgr_GetCameraPtr(id), nullptr) << id;
        EXPECT_EQ(CamMgr_GetScreenPtr(id), nullptr) << id;
        EXPECT_EQ(CamMgr_SetCam(&env, id), PX_FALSE) << id;
        EXPECT_EQ(env.GetCamera(), nullptr) << id;
        EXPECT_EQ(env.GetScreen(), nullptr) << id;
    }
    EXPECT_EQ(CamMgr_SetCam(nullptr, 5), PX_FALSE);

    // The last slot exists and binds; the environment then follows the slot.
    const int last = CAMMGR_SLOT_NUM - 1;
    ASSERT_NE(CamMgr_GetCameraPtr(last), nullptr);
    EXPECT_NE(CamMgr_GetCameraPtr(last), CamMgr_GetCameraPtr(last - 1));
    EXPECT_EQ(CamMgr_SetCam(&env, last), PX_TRUE);
    EXPECT_EQ(env.GetCamera(), CamMgr_GetCameraPtr(last));
    EXPECT_EQ(env.GetScreen(), CamMgr_GetScreenPtr(last));
    // Written through the slot and read through the environment: the binding refers to the slot's
    // camera and is no copy.
    CamMgr_GetCameraPtr(last)->SetQNFovy(1234);
    EXPECT_EQ(env.GetCamera()->GetQNFovy(), 1234);
}

TEST_F(CamMgrFixture, EverySlotStartsWithTheSameDefaultsAt640x480)
{
    Start(kVga, 640, 480);
    for (int i = 0; i < CAMMGR_SLOT_NUM; ++i) {
        DvCamera* c = CamMgr_GetCameraPtr(i);
        const DvScreen* s = CamMgr_GetScreenPtr(i);
        ASSERT_TRUE(c && s) << i;
        EXPECT_EQ(c->GetQNAspect(), 1.3333334f) << i;
        // Angles count 65536 to the turn, so 8191 is just under 45 degrees.
        EXPECT_EQ(c->GetQNFovy(), 8191) << i;
        EXPECT_EQ(c->GetQNZNear(), 1.0f) << i;
        EXPECT_EQ(c->GetQNZFar(), 10000.0f) << i;
        EXPECT_EQ(c->GetRoll(), 0) << i;
        const PxVector* p = c->GetPosition();
        EXPECT_EQ(p->x, 0.0f);
        EXPECT_EQ(p->y, 0.0f);
        EXPECT_EQ(p->z, 10.0f) << i;
        EXPECT_EQ(c->GetTarget()->z, 0.0f) << i;
        EXPECT_EQ(c->GetUpVector()->y, 1.0f) << i;
        PxFloat32 cx, cy;
        s->GetCenter(&cx, &cy);
        EXPECT_EQ(cx, 320.0f) << i;
        EXPECT_EQ(cy, 240.0f) << i;
        ExpectRect(DrawRect(s), 640, 480, i);
        ExpectRect(DispRect(s), 640, 480, i);
    }
}

TEST_F(CamMgrFixture, TheTwoDLayersMeasureSpritePixelsOverTheWholeDisplay)
{
    // A 4:3 class on a 1280 x 1024 display: sprites are 640 x 480.
    Start(kSxga, 640, 480);
    for (int i = 0; i < CAMMGR_SLOT_NUM; ++i) {
        const DvScreen* s = CamMgr_GetScreenPtr(i);
        PxFloat32 cx, cy;
        s->GetCenter(&cx, &cy);
        // The aspect follows the display, 1280 / 1024, and not the 4:3 ratio class, on the 2-D
        // layers too.
        EXPECT_EQ(CamMgr_GetCameraPtr(i)->GetQNAspect(), 1.25f) << i;
        ExpectRect(DispRect(s), 1280, 1024, i);
        if (i < CAMMGR_SLOT_2D_FIRST) {
            ExpectRect(DrawRect(s), 1280, 1024, i);
            EXPECT_EQ(cx, 640.0f) << i;
            EXPECT_EQ(cy, 512.0f) << i;
        } else {
            ExpectRect(DrawRect(s), 640, 480, i);
            EXPECT_EQ(s->GetWidth(), 640.0f) << i;
            EXPECT_EQ(cx, 320.0f) << i;
            EXPECT_EQ(cy, 240.0f) << i;
        }
    }
}

TEST_F(CamMgrFixture, ASecondInitKeepsTheSlotsAndTheirSettings)
{
    Start(kVga, 640, 480);
    DvCamera* cam = CamMgr_GetCameraPtr(5);
    cam->SetPosition(1.0f, 2.0f, 3.0f);
    CamMgr_GetScreenPtr(5)->SetCenter(10.0f, 20.0f);
    SetResolutionType(kSxga);   // a later change of display does not reach the slots either
    CamMgrInit();
    // The same pointer with the same values: the second init neither makes the slots anew nor
    // resets them.
    EXPECT_EQ(CamMgr_GetCameraPtr(5), cam);
    EXPECT_EQ(cam->GetPosition()->z, 3.0f);
    PxFloat32 cx, cy;
    CamMgr_GetScreenPtr(5)->GetCenter(&cx, &cy);
    EXPECT_EQ(cx, 10.0f);
    // Slot 0 was not touched by the test; made anew at the new display it would read 1.25.
    EXPECT_EQ(CamMgr_GetCameraPtr(0)->GetQNAspect(), 1.3333334f);
}

TEST_F(CamMgrFixture, ScreenPositionsAreFractionsOfTheDrawRectangle)
{
    Start(kSxga, 640, 480);
    ZtVectorQNGL out(9.0f, 9.0f, 9.0f);
    const ZtVectorQNGL origin(0.0f, 0.0f, 0.0f);
    // One scene slot and two 2-D layers: their rectangles differ in units, but a fraction of
    // either puts the origin at one half.
    for (int slot : {5, CAMMGR_SLOT_2D_FIRST, CAMMGR_SLOT_NUM - 1}) {
        ASSERT_EQ(CamMgr_GetScreenPos(out, origin, slot), PX_TRUE) << slot;
        EXPECT_FLOAT_EQ(out.x, 0.5f) << slot;
        EXPECT_FLOAT_EQ(out.y, 0.5f) << slot;
        EXPECT_EQ(out.z, 0.0f) << slot;
    }
    // A point to the camera's right and below the axis lands right of and
    // below the centre; the camera looks down -Z from (0, 0, 10).
    ASSERT_EQ(CamMgr_GetScreenPos(out, ZtVectorQNGL(1.0f, -1.0f, 0.0f), 5), PX_TRUE);
    EXPECT_GT(out.x, 0.5f);
    EXPECT_GT(out.y, 0.5f);
    // Equal steps right and down cover the same number of pixels n, so the fractions are n / 1280
    // and n / 1024.
    EXPECT_NEAR(out.x - 0.5f, (out.y - 0.5f) * 1024.0f / 1280.0f, 1e-5f);

    // The camera stands at z = 10 with clips at 1 and 10000: z = 9.5 is 0.5 ahead and z = -20000
    // is 20010 ahead. At distance 10 the view reaches about 5.2 sideways, far short of 100.
    struct Case { ZtVectorQNGL pos; int slot; const char* what; } failures[] = {
        {{0.0f, 0.0f, 20.0f}, 5, "behind the camera"},
        {{0.0f, 0.0f, 9.5f}, 5, "nearer than the near clip"},
        {{0.0f, 0.0f, -20000.0f}, 5, "beyond the far clip"},
        {{100.0f, 0.0f, 0.0f}, 5, "outside the rectangle"},
        {{0.0f, 0.0f, 0.0f}, -1, "no such slot"},
        {{0.0f, 0.0f, 0.0f}, CAMMGR_SLOT_NUM, "no such slot"},
    };
    for (const Case& c : failures) EXPECT_EQ(CamMgr_GetScreenPos(out, c.pos, c.slot), PX_FALSE) << c.what;
}

// At 1280 x 768 the 2-D layers are 1360 x 768 sprite pixels over the
// display: a point a quarter of the display right of the centre stands a
// quarter of the layer right of its centre, on the layer as on the scene's
// screen at the render width. Without a screen, with a screen of no extent
// or outside near..far nothing is written.
TEST_F(CamMgrFixture, APointOnTheSceneIsPlacedOnALayerByTheirRectangles)
{
    constexpr PxUint32 kWxga = 13;
    Start(kWxga, 1280, 768);
    DvCamera* camera = CamMgr_GetCameraPtr(5);
    DvScreen* scene = CamMgr_GetScreenPtr(5);
    DvScreen* layer = CamMgr_GetScreenPtr(33);
    ASSERT_TRUE(camera && scene && layer);
    ASSERT_EQ(DrawRect(layer).ex, 1360.0f);
    // 10 ahead of the camera, right of the axis by a quarter of the view's width.
    const float tanHalf = std::tan(float(8191) / 65536.0f * 3.14159265f);
    // Half the view's height at distance 10 is about 4.14, half its width 4.14 * 1.667 = 6.90, and
    // half of that, 3.45, is a quarter of the full width.
    const PxVector quarter(10.0f * tanHalf * (1280.0f / 768.0f) * 0.5f, 0.0f, 0.0f, 1.0f);
    for (float sceneWidth : {1280.0f, 800.0f}) {
        SCOPED_TRACE(sceneWidth);
        // Rectangle and centre are set apart, so both must change for the axis to stay in the
        // middle. At width 800 the point falls on 600 and at 1280 on 960, both 0.75 of the width,
        // hence 1020 on the layer.
        scene->SetRect(0, 0, sceneWidth, sceneWidth * 768.0f / 1280.0f);
        scene->SetCenter(sceneWidth / 2, sceneWidth * 768.0f / 1280.0f / 2);
        PxFloat32 x = -1, y = -1;
        PxBool inside = PX_FALSE;
        ASSERT_EQ(CamMgr_ProjectOnLayer(camera, scene, layer, quarter, &x, &y, &inside), PX_TRUE);
        EXPECT_NEAR(x, 1360.0f * 0.75f, 0.05f);
        EXPECT_NEAR(y, 384.0f, 0.05f);
        EXPECT_EQ(inside, PX_TRUE);
    }
    PxFloat32 x = -1, y = -1;
    PxBool inside = PX_TRUE;
    // Unlike CamMgr_GetScreenPos, which fails for a point outside the rectangle, this call
    // succeeds and reports it through the inside flag.
    ASSERT_EQ(CamMgr_ProjectOnLayer(camera, scene, layer, PxVector(100, 0, 0, 1), &x, &y, &inside), PX_TRUE);
    EXPECT_GT(x, 1360.0f);
    EXPECT_EQ(inside, PX_FALSE) << "off the scene, still placed";
    DvScreen flat;
    // Left and right edge are both 5: a width of zero leaves nothing to take a fraction of.
    flat.SetRect(5, 0, 5, 768);
    const PxVector behind(0, 0, 20, 1), ahead(0, 0, 0, 1);
    struct Case { const DvScreen* scene; const DvScreen* layer; PxVector pos; const char* what; } failures[] = {
        {scene, layer, behind, "behind the camera"},
        {nullptr, layer, ahead, "no scene screen"},
        {scene, nullptr, ahead, "no layer"},
        {&flat, layer, ahead, "a scene of no width"},
    };
    for (const Case& c : failures) {
        // Set again for each case, so that a failing call that writes either output is noticed.
        x = y = -7;
        EXPECT_EQ(CamMgr_ProjectOnLayer(camera, c.scene, c.layer, c.pos, &x, &y), PX_FALSE) << c.what;
        EXPECT_EQ(x, -7.0f) << c.what;
        EXPECT_EQ(y, -7.0f) << c.what;
    }
    EXPECT_EQ(CamMgr_ProjectOnLayer(nullptr, scene, layer, ahead, &x, &y), PX_FALSE);
}

TEST_F(CamMgrFixture, ExitDeletesTheSlotsAndTheFacadeThenAnswersNothing)
{
    Start(kVga, 640, 480);
    CamMgrExit();
    EXPECT_EQ(g_CamMgr, nullptr);
    ZtVectorQNGL out;
    DvEnv env(8);
    // Without a manager the calls answer with false or null, just as they do for an id outside the
    // slots.
    EXPECT_EQ(CamMgr_GetScreenPos(out, ZtVectorQNGL(0.0f, 0.0f, 0.0f), 5), PX_FALSE);
    EXPECT_EQ(CamMgr_GetCameraPtr(5), nullptr);
    EXPECT_EQ(CamMgr_SetCam(&env, 5), PX_FALSE);
    CamMgrExit();   // a second exit does nothing
}
