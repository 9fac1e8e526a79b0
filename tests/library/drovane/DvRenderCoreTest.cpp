// Render environments, state blocks, the sort manager, light packs, cameras
// and screens, on a render system started without a window and a scene
// runtime of its own.
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvLight.h"
#include "DvQmkSortManager.h"
#include "DvScreen.h"
#include "DvSystemRunning.h"
#include "Light/qnLight.h"
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "QmkCamera.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "ZtContext.h"
#include "ZtTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <vector>

namespace {

class RenderCoreTest : public ZtReportFixture {
protected:
    void SetUp() override
    {
        ZtReportFixture::SetUp();
        ASSERT_TRUE(system_.Ok());
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
    }
    void TearDown() override
    {
        QmkExitQuillmarkSystem();
        ZtReportFixture::TearDown();
    }

    DvSystemRunning system_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(4 << 20);
};

// A drawable at a fixed depth in a fixed sort group.
class DepthSpangle : public QmkSpangleBase {
public:
    DepthSpangle(PxFloat32 z, PxUint32 group, int id) : z_(z), id_(id) { SetSortGroup(group); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    QmFloat32 GetZDistanceToCamera(QmkCamera*) override { return z_; }
    int Id() const { return id_; }

private:
    PxFloat32 z_;
    int id_;
};

// A drawable that logs each draw as id * 10 + phase; attached as environment
// entries are, it is called in both phases.
class LoggedSpangle : public DepthSpangle {
public:
    LoggedSpangle(PxFloat32 z, int id, std::vector<int>& log) : DepthSpangle(z, 0, id), log_(log)
    {
        SetDrawActionType(2);
    }
    void ServerDraw(uint8_t phase) override { log_.push_back(Id() * 10 + phase); }

private:
    std::vector<int>& log_;
};

std::vector<int> Order(const DvQmkSortManager& m, PxSint32 list)
{
    std::vector<int> ids;
    for (PxSint32 i = 0; i < m.GetRegistNum(); ++i)
        ids.push_back(static_cast<const DepthSpangle*>(m.GetSorted(list, i)->pSpangle)->Id());
    return ids;
}

}  // namespace

// ---- environments and copy-on-write --------------------------------------------------

TEST_F(RenderCoreTest, EntriesShareAnAttributeBlockUntilItIsWrittenAndKeepTheirState)
{
    DvEnv env(8);
    ASSERT_FALSE(env.CheckError());
    env.SetSortGroup(40);
    DvQmkEnvEntry* a = env._getDvQmkEntryPrimitive();
    DvQmkEnvEntry* b = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->_getAttribute(), b->_getAttribute());
    EXPECT_EQ(a->_getLight(), b->_getLight());

    env.SetSortGroup(90);
    DvQmkEnvEntry* c = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(c);
    EXPECT_NE(c->_getAttribute(), a->_getAttribute());
    EXPECT_EQ(a->_getAttribute()->_getSortGroup(), 40);
    EXPECT_EQ(c->_getAttribute()->_getSortGroup(), 90);
    EXPECT_EQ(c->_getSortGroup(), 90u);
    // The light pack was not written: still shared.
    EXPECT_EQ(c->_getLight(), a->_getLight());

    // A second write without a capture in between changes the copy in place.
    const DvAttribute* before = c->_getAttribute();
    env.SetSortGroup(91);
    env.SetSortGroup(92);
    EXPECT_EQ(before->_getSortGroup(), 90);
    EXPECT_EQ(env.GetSortGroup(), 92);
}

TEST_F(RenderCoreTest, EndOfFrameCarriesTheLastStateIntoTheWorkingBlockAndEmptiesTheQueue)
{
    DvEnv env(4);
    env._getDvQmkEntryPrimitive();
    env.SetFogColor(0x11223344u);
    env._getDvQmkEntryPrimitive();
    EXPECT_EQ(env.GetEntryNum(), 2);
    _dvEnvSystemCleanupAll();
    EXPECT_EQ(env.GetEntryNum(), 0);
    EXPECT_EQ(env.GetFogColor(), 0x11223344u);
}

// A fog colour from a lighting file or a script: each channel times 255,
// truncated; channels outside 0..1 saturate and NaN gives 0.
TEST(DvAttributeTest, FogColourChannelsSaturate)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        DvColorReal in;   // r, g, b, a
        PxUint32 packed;
    } cases[] = {
        {{1.0f, 0.5f, 0.25f, 1.0f}, 0xFFFF7F3Fu},
        {{-0.5f, 1.5f, 2.0f, 1.0f}, 0xFF00FFFFu},
        {{nan, 0.5f, nan, nan}, 0x00007F00u},
        {{inf, -inf, 3e38f, -3e38f}, 0x00FF00FFu},
        {{-0.0f, 1e-45f, 0.999f, 1.001f}, 0xFF0000FEu},
    };
    for (const auto& c : cases) {
        DvAttribute attr;
        attr._setFogColorReal(&c.in);
        EXPECT_EQ(attr._getFogColor(), c.packed) << std::hex << c.packed;
    }
}

TEST_F(RenderCoreTest, AFullQueueRefusesTheEntry)
{
    DvEnv env(2);
    EXPECT_NE(env._getDvQmkEntryObject(), nullptr);
    EXPECT_NE(env._getDvQmkEntryObject(), nullptr);
    EXPECT_EQ(env._getDvQmkEntryObject(), nullptr);
    EXPECT_EQ(env.GetEntryNum(), 2);
}

TEST_F(RenderCoreTest, PushAndPopRestoreTheRenderStateAndAnEmptyPopIsRefused)
{
    DvEnv env(4);
    env.SetSortGroup(10);
    env.SetZBufferMask(1, 0);
    ASSERT_TRUE(env.PushAttribute());
    env.SetSortGroup(20);
    env.SetZBufferMask(0, 1);
    EXPECT_EQ(env.GetSortGroup(), 20);
    ASSERT_TRUE(env.PopAttribute());
    EXPECT_EQ(env.GetSortGroup(), 10);
    PxUint32 op = 9, tr = 9;
    env.GetZBufferMask(&op, &tr);
    EXPECT_EQ(op, 1u);
    EXPECT_EQ(tr, 0u);
    EXPECT_FALSE(env.PopAttribute());
    EXPECT_FALSE(env.PopLight());

    // More pushes than one stack unit holds.
    for (int i = 0; i < 40; ++i) {
        env.SetSortGroup(PxUint16(i));
        ASSERT_TRUE(env.PushAttribute());
    }
    for (int i = 39; i >= 0; --i) {
        ASSERT_TRUE(env.PopAttribute());
        EXPECT_EQ(env.GetSortGroup(), i);
    }
}

TEST_F(RenderCoreTest, StacksLeftAtTheEndOfFrameAreReportedAndDropped)
{
    DvEnv env(4);
    PxHeapStatus before{}, after{};
    ASSERT_TRUE(PxHeapGetStatus(&before));
    env.SetSortGroup(10);
    env._getDvQmkEntryPrimitive();   // the pushed block is then a copy in entry work
    ASSERT_TRUE(env.PushAttribute());
    ASSERT_TRUE(env.PushLight());
    PxCaptureOutput out;
    _dvEnvSystemCleanupAll();
    EXPECT_THAT(out.Text(), testing::HasSubstr("Attr stack was left.\n"));
    EXPECT_THAT(out.Text(), testing::HasSubstr("Light stack was left.\n"));
    ASSERT_TRUE(PxHeapGetStatus(&after));
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.use, before.use);

    // Nothing of the last frame can be popped; its final state carries on.
    out.Clear();
    EXPECT_FALSE(env.PopAttribute());
    EXPECT_FALSE(env.PopLight());
    EXPECT_THAT(out.Text(), testing::HasSubstr("attr stack under.\n"));
    EXPECT_THAT(out.Text(), testing::HasSubstr("light stack under.\n"));
    EXPECT_EQ(env.GetSortGroup(), 10);
    out.Clear();
    _dvEnvSystemCleanupAll();
    EXPECT_EQ(out.Text(), "");
}

TEST_F(RenderCoreTest, TheMatrixStackHoldsSixtyFourLevels)
{
    DvEnv env(1);
    PxMatrix m;
    ZtUnitMatrix(&m);
    m.m[12] = 5.0f;
    env.SetCurrentMatrix(&m);
    for (int i = 0; i < 63; ++i) ASSERT_NE(env.PushMatrix(), nullptr) << i;
    EXPECT_EQ(env.GetCurrentMatrix()->m[12], 5.0f);
    EXPECT_EQ(env.PushMatrix(), nullptr);
    for (int i = 0; i < 63; ++i) ASSERT_NE(env.PopMatrix(), nullptr);
    EXPECT_EQ(env.PopMatrix(), nullptr);
}

TEST_F(RenderCoreTest, EntriesTakeTheTopMatrixWhenQueued)
{
    DvEnv env(2);
    PxMatrix m;
    ZtUnitMatrix(&m);
    m.m[13] = 7.0f;
    env.SetCurrentMatrix(&m);
    DvQmkEnvEntry* e = env._getDvQmkEntryPrimitive();
    m.m[13] = 9.0f;
    env.SetCurrentMatrix(&m);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->_getLocalMatrix()->m[13], 7.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e->_getLocalMatrix()) % 64, 0u);
}

TEST_F(RenderCoreTest, TheForcedUserProfileIsKeptInItsOwnDrawFlagField)
{
    DvEnv env(1);
    env.SetForceDrawObjShaderUserProfile(0x1A5);
    EXPECT_EQ(env.GetForceDrawObjShaderUserProfile(), 0xA5u);
    EXPECT_EQ(env._getForceDrawObjShaderUserProfileFlag(), QNF_DRAWOBJ(0xA5) << 34);
    EXPECT_EQ(env._getForceDrawObjShaderUserProfileFlag() & QNF_DRAWOBJ_NO_DEPTH_WRITE, 0u);
}

// ---- sort manager ---------------------------------------------------------------------

TEST(DvQmkSortKeyTest, DepthCodes)
{
    struct Case { PxFloat32 z; PxUint64 code; } cases[] = {
        {1.0f, (1ull << 39) | 4095},
        {0.5f, (1ull << 39) | 2047},
        {-1.0f, 1ull << 27},
        {0.0f, 4095ull << 27},
        {2.0f, (1ull << 39) | (((1ull << 27) - 1 - (1ull << 26)) << 12)},
    };
    for (const Case& c : cases) EXPECT_EQ(_dvQmkConvertSortKey(c.z), c.code) << "z " << c.z;
    // Behind sorts before the plane, which sorts before in front; farther is larger.
    EXPECT_LT(_dvQmkConvertSortKey(-3.0f), _dvQmkConvertSortKey(0.5f));
    EXPECT_LT(_dvQmkConvertSortKey(0.5f), _dvQmkConvertSortKey(2.0f));
    EXPECT_LT(_dvQmkConvertSortKey(5.0f), _dvQmkConvertSortKey(20.0f));
}

TEST_F(RenderCoreTest, SortOrdersByGroupThenDepthBothWays)
{
    DvQmkSortManager m(16);
    ASSERT_TRUE(m.Ok());
    DepthSpangle far20(20.0f, 0, 1), near5(5.0f, 0, 2), early(50.0f, 0, 3), behind(-3.0f, 0, 4), close(0.5f, 0, 5);
    ASSERT_TRUE(m.AttachSpangle(&far20, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&near5, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&early, 7, 2, 126));   // a lower group draws first whatever its depth
    ASSERT_TRUE(m.AttachSpangle(&behind, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&close, 7, 2, 127));
    QmkCamera camera;
    m.Sort(&camera);
    EXPECT_EQ(Order(m, 1), (std::vector<int>{3, 4, 5, 2, 1}));
    EXPECT_EQ(Order(m, 0), (std::vector<int>{3, 1, 2, 5, 4}));
}

TEST_F(RenderCoreTest, EqualKeysKeepTheOrderTheQuicksortsPassesGiveThem)
{
    // Pictures of overlapping drawables of one key depend on it: the passes
    // over a range of one key move each middle element to the front.
    struct Case {
        std::vector<PxFloat32> z;
        std::vector<int>       nearToFar, farToNear;
    };
    const Case cases[] = {
        {{5, 5, 5, 5, 5, 5}, {2, 3, 1, 4, 0, 5}, {1, 4, 3, 0, 2, 5}},
        {{5, 5, 1, 5, 5, 9, 5, 5, 5, 1, 5, 5}, {9, 2, 0, 6, 7, 4, 8, 3, 1, 11, 10, 5}, {5, 4, 8, 3, 6, 1, 7, 0, 10, 11, 9, 2}},
    };
    for (const Case& c : cases) {
        DvQmkSortManager m(16);
        ASSERT_TRUE(m.Ok());
        std::vector<std::unique_ptr<DepthSpangle>> s;
        for (size_t i = 0; i < c.z.size(); ++i) {
            s.push_back(std::make_unique<DepthSpangle>(c.z[i], 0, int(i)));
            ASSERT_TRUE(m.AttachSpangle(s.back().get(), 7, 2, 127));
        }
        QmkCamera camera;
        m.Sort(&camera);
        EXPECT_EQ(Order(m, 1), c.nearToFar);
        EXPECT_EQ(Order(m, 0), c.farToNear);
    }
}

TEST_F(RenderCoreTest, OnlyARenderThatWasSortedDraws)
{
    DvQmkSortManager m(16);
    ASSERT_TRUE(m.Ok());
    std::vector<int> log;
    LoggedSpangle a(5.0f, 1, log), b(20.0f, 2, log), c(7.0f, 3, log), d(9.0f, 4, log);
    QmkCamera camera;
    ASSERT_TRUE(m.AttachSpangle(&a, 7, 2, 127));
    ASSERT_TRUE(m.AttachSpangle(&b, 7, 2, 127));
    m.Sort(&camera);
    m.DrawOpaque(0.0f, 1);
    m.DrawTranslucent(0.0f, 0);
    EXPECT_EQ(log, (std::vector<int>{11, 21, 22, 12}));
    m.Release();
    // Later renders put other drawables into the blocks the earlier order
    // points at; unsorted, they draw nothing.
    for (bool sortWithoutCamera : {true, false}) {
        log.clear();
        ASSERT_TRUE(m.AttachSpangle(&c, 7, 2, 127));
        ASSERT_TRUE(m.AttachSpangle(&d, 7, 2, 127));
        if (sortWithoutCamera) m.Sort(nullptr);
        m.DrawOpaque(0.0f, 1);
        m.DrawTranslucent(0.0f, 0);
        EXPECT_TRUE(log.empty()) << sortWithoutCamera;
        EXPECT_EQ(m.GetSorted(1, 0), nullptr) << sortWithoutCamera;
        m.Release();
    }
}

TEST_F(RenderCoreTest, AttachmentsPastTheCapacityAreRefused)
{
    DvQmkSortManager m(4096);
    ASSERT_TRUE(m.Ok());
    std::vector<std::unique_ptr<DepthSpangle>> s;
    for (int i = 0; i < 4097; ++i) s.push_back(std::make_unique<DepthSpangle>(1.0f, 0, i));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(m.AttachSpangle(s[i].get()), 1u) << i;
    EXPECT_EQ(m.AttachSpangle(s[4096].get()), 0u);
    EXPECT_EQ(m.AttachSpangle(nullptr), 0u);
    m.Release();
    EXPECT_EQ(m.AttachSpangle(s[4096].get()), 1u);
}

TEST_F(RenderCoreTest, ServersGetTheRenderSystemsSortManagerOnceRegistered)
{
    // The render system's start-up registered the maker.
    QmkSpangleServer server(64);
    ASSERT_NE(server.GetSortManager(), nullptr);
    EXPECT_EQ(server.GetSortManager()->GetMaxNum(), 64);
    EXPECT_NE(dynamic_cast<DvQmkSortManager*>(server.GetSortManager()), nullptr);
}

TEST_F(RenderCoreTest, AnEntryIgnoringTheCameraKeepsItsLocalMatrix)
{
    DvEnv env(2);
    env.SetControl(~0u, DV_ATTR_CONTROL_IGNORE_CAMERA | DV_ATTR_CONTROL_FACE_CAMERA_X);
    PxMatrix local;
    ZtUnitMatrix(&local);
    local.m[12] = 3.0f;
    env.SetCurrentMatrix(&local);
    DvQmkEnvEntry* e = env._getDvQmkEntryPrimitive();
    ASSERT_TRUE(e);
    PxMatrix view;
    ZtUnitMatrix(&view);
    view.m[14] = -10.0f;
    e->_setDrawMatrix(&view);
    ExpectMatrixEq(*e->_getDrawMatrix(), local);

    env.SetControl(0, 0);
    DvQmkEnvEntry* f = env._getDvQmkEntryPrimitive();
    f->_setDrawMatrix(&view);
    EXPECT_EQ(f->_getDrawMatrix()->m[14], -10.0f);
    EXPECT_EQ(f->GetZDistanceToCamera(nullptr), 10.0f);
}

// ---- light packs -----------------------------------------------------------------------

TEST_F(RenderCoreTest, LightPackSlotsGoToTheLightsInIdOrder)
{
    DvLight point, ambient, spot;
    const PxVector p(0, 0, 0, 1);
    const DvColorReal white(1, 1, 1, 1);
    point.SetLightPoint(&p, &white, 1.0f, 2.0f);
    ambient.SetLightAmbient(&white);
    spot.SetLightTargetSpot(&p, &p, &white, 10.0f, 50.0f, 1000, 2000);
    DvLightPack pack{};
    pack._dv_slot[1] = ZtLightSlot(9);
    pack._setLight(0, &point);
    pack._setLight(1, &ambient);
    pack._setLight(3, &spot);
    pack._updateLightSlot();
    EXPECT_EQ(pack._dv_slot[0], ZT_LIGHT_SLOT_0);
    EXPECT_EQ(pack._dv_slot[1], ZtLightSlot(9));
    EXPECT_EQ(pack._dv_slot[3], ZT_LIGHT_SLOT_1);
    EXPECT_EQ(ZtlGetLightType(spot._getHandle()), ZT_LIGHT_TYPE_TARGET_SPOT);

    pack._setLight(8, &point);   // refused
    pack._setLight(2, nullptr);
    EXPECT_EQ(pack._dv_light[2], nullptr);

    // Mask 1023 with switch 0b101: the ambient light and light 0 only.
    pack._setLightAmbient(&ambient);
    pack._dv_light_switch = 0b101;
    pack._setup(nullptr, 1023);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_AMBIENT), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_0), 1);
    EXPECT_EQ(ZtGetLightSwitch(ZT_LIGHT_SLOT_1), 0);
}

TEST_F(RenderCoreTest, LightsTakeTheViewOfTheCameraAndTheIdentityWithoutOne)
{
    DvEnv env(2);
    DvCamera camera;
    PxMatrix view;
    ZtUnitMatrix(&view);
    view.m[14] = -100.0f;
    env._setViewMatrix(&view);   // as a render with a camera leaves it
    DvLightPack withCamera{}, without{};
    withCamera._dv_light_switch = without._dv_light_switch = 1023;

    env.SetCamera(&camera);
    env._setLight(&withCamera, 1023);
    EXPECT_EQ(qngLightMtx.m[14], -100.0f);

    env.SetCamera(nullptr);
    env._setLight(&without, 1023);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(qngLightMtx.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
}

TEST_F(RenderCoreTest, ANewLightHasItsDefaults)
{
    DvLight l;
    const ZtLight& r = l._getHandle()->light;
    EXPECT_EQ(l.GetLightType(), DV_LIGHT_TYPE_PARALLEL);
    EXPECT_EQ(r.flag, 0u);
    EXPECT_VECTOR_EQ(r.vec, 0, 0, -1);
    EXPECT_VECTOR_EQ(r.param, 100, 400, 10);
    EXPECT_EQ(r.param.w, 20.0f);
    EXPECT_EQ(r.intensity, 1.0f);
    l.SetRange(-5.0f, 30.0f);
    EXPECT_VECTOR_EQ(r.param, 0, 900, 0);
}

// ---- render context ----------------------------------------------------------------------

TEST(ZtContextTest, FogParameters)
{
    ZtInitContext();
    struct Case { PxFloat32 n, f, mn, mx, start, end, density; } cases[] = {
        {-10, 110, 0.2f, 1, -15, 135, 0.008f},
        {100, 50, 0, 1, 100, 50, 1},
        {0, 1000, 0, 0.5f, 0, 1000, 0.0005f},
    };
    for (const Case& c : cases) {
        ZtSetFogParam(c.n, c.f, c.mn, c.mx);
        const ZtSystemParam* p = ZtGetSystemParam();
        EXPECT_NEAR(p->fog_fnear, c.start, 1e-3) << c.n << " " << c.f;
        EXPECT_NEAR(p->fog_ffar, c.end, 1e-3);
        EXPECT_NEAR(p->fog_density, c.density, 1e-7);
    }
}

TEST(ZtContextTest, SettersInvalidateOnlyOnAChange)
{
    ZtInitContext();
    ZtValidateContext(ZT_CONTEXT_TYPE_SYSTEM);
    ZtSetFogDisable();   // already off
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    ZtSetTextureLayerScroll(3, 0.0f, 0.0f);
    EXPECT_TRUE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    ZtSetShaderUserProfile(0x1FF);
    EXPECT_FALSE(ZtCheckContextValid(ZT_CONTEXT_TYPE_SYSTEM));
    EXPECT_EQ(ZtGetSystemParam()->shader_user_profile, 0xFFu);
}

// ---- cameras and screens --------------------------------------------------------------------

TEST_F(RenderCoreTest, ACameraStartsWithItsDefaults)
{
    DvCamera c;
    ASSERT_TRUE(c.CheckReady());
    EXPECT_EQ(c.GetQNFovy(), 8191);
    EXPECT_EQ(c.GetQNAspect(), 1.3333334f);
    EXPECT_EQ(c.GetQNZNear(), 1.0f);
    EXPECT_EQ(c.GetQNZFar(), 10000.0f);
    EXPECT_VECTOR_EQ(*c.GetPosition(), 0, 0, 0);
    EXPECT_VECTOR_EQ(*c.GetTarget(), 0, 0, 1);
    EXPECT_VECTOR_NEAR(*c.GetUpVector(), 0, 1, 0, 1e-6);
    EXPECT_EQ(c.GetRoll(), 0);
}

TEST_F(RenderCoreTest, ProjectionAcceptsTheNearPlaneAndRejectsPointsBehindTheEye)
{
    DvCamera c;
    DvScreen s;
    s.SetRect(0, 0, 640, 480);
    s.SetCenter(320, 240);
    // A point exactly at the near distance is in range.
    const PxVector atNear(0, 0, 1, 1);
    PxFloat32 x = -1, y = -1;
    EXPECT_TRUE(c.CalculateProjection(nullptr, &atNear, &x, &y, &s));
    EXPECT_FLOAT_EQ(x, 320.0f);
    EXPECT_FLOAT_EQ(y, 240.0f);
    const PxVector behind(0, 0, -5, 1);
    x = y = -7;
    EXPECT_FALSE(c.CalculateProjection(nullptr, &behind, &x, &y, &s));
    EXPECT_EQ(x, -7.0f);
    EXPECT_EQ(y, -7.0f);
    const PxVector tooFar(0, 0, 20000, 1);
    EXPECT_FALSE(c.CheckInnerProjection(nullptr, &tooFar, &s));
    // No screen given and no current environment: false.
    EXPECT_FALSE(c.CheckInnerProjection(nullptr, &atNear, nullptr));
}

TEST_F(RenderCoreTest, RollIsKeptWhenTheCameraIsCopied)
{
    DvCamera a;
    a.SetRoll(16384);
    EXPECT_EQ(a.GetRoll(), 16384);
    EXPECT_VECTOR_NEAR(*a.GetUpVector(), 1, 0, 0, 1e-5);
    DvCamera b(&a);
    EXPECT_EQ(b.GetRoll(), 16384);
    EXPECT_VECTOR_NEAR(*b.GetUpVector(), 1, 0, 0, 1e-5);
    a.AddRoll(16384);
    EXPECT_EQ(a.GetRoll(), 32768);
}

TEST_F(RenderCoreTest, ScreenRectangles)
{
    DvScreen s;
    PxFloat32 sx, sy, ex, ey, cx, cy;
    s.GetRect(&sx, &sy, &ex, &ey);
    s.GetCenter(&cx, &cy);
    EXPECT_EQ(ex, 640.0f);
    EXPECT_EQ(ey, 480.0f);
    EXPECT_EQ(cx, 320.0f);
    EXPECT_EQ(cy, 240.0f);
    s.SetRect(10, 20, 110, 220);
    EXPECT_EQ(s.GetWidth(), 100.0f);
    EXPECT_EQ(s.GetHeight(), 200.0f);
    s.GetCenter(&cx, &cy);
    EXPECT_EQ(cx, 320.0f);
    s.AddRect(1, 1, -1, -1);
    s.GetRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 11.0f);
    EXPECT_EQ(ey, 219.0f);
    s.GetDispRect(&sx, &sy, &ex, &ey);
    EXPECT_EQ(sx, 10.0f);
    EXPECT_EQ(ey, 220.0f);
}
