// The collision server over primitive spheres on generated meshes: the
// selection and its tie-breaks, recording, the working segment, the filters,
// the lists and the per-frame steps.
#include "CcdbWriter.h"
#include "CollisionMeshSupport.h"
#include "CollisionTestSupport.h"
#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "DvScreen.h"
#include "DebugMenuFacade.h"
#include "DvSystemRunning.h"
#include "QmkSystem.h"
#include "Resolution.h"
#include "SysRenderPass.h"
#include "collision/collision_server.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Each test runs against a server of its own. SphereAt keeps the meshes in meshes_ and gives the
// server plain pointers to them, so the meshes must outlive the entries. TearDown runs before the
// members are destroyed, and the members go in reverse order: the meshes first and reader_ last.
class CollisionServerTest : public ::testing::Test {
protected:
    void SetUp() override { server_ = CollisionServer::create(); }
    void TearDown() override
    {
        // The entries go while meshes_ still holds the meshes they point to. A test that replaces
        // the server must put the new one in server_ first, or this call goes to the wrong object.
        server_->Clear();
        CollisionServer::destroy();
    }

    // A sphere of radius 1 on a new mesh at (0, 0, z); Update places it.
    const CollisionEntry* SphereAt(float z, float x = 0.0f)
    {
        // Held by unique_ptr so that a growing vector moves only the pointers. The mesh addresses
        // already given to the server stay valid.
        meshes_.push_back(std::make_unique<TestMesh>());
        meshes_.back()->MoveTo(x, 0.0f, z);
        // With radius 1, a ray coming down the z axis meets the sphere at z + 1. This is where the
        // expected 11 for z 10 and 1 for z 0 come from in the tests below.
        const CollisionEntry* e = server_->Add(CSphereCollision::create(1.0f), meshes_.back()->AsMesh(), 1);
        server_->Update();
        return e;
    }
    // Goes from the entry back to the test's own mesh, so a test can move or disable it after it
    // was added.
    TestMesh* MeshOf(const CollisionEntry* e) { return TestMesh::From(e->mesh); }

    // The start lies above the small spheres, so a larger z means nearer: a sphere at z 10 is met
    // after 89 units and one at z 0 after 99.
    PxCollisionLine DownZ() const { return PxCollisionLine{PxVector(0, 0, 100), PxVector(0, 0, -1)}; }

    TestMeshReaderScope reader_;
    CollisionServer* server_ = nullptr;
    std::vector<std::unique_ptr<TestMesh>> meshes_;
};

TEST_F(CollisionServerTest, SelectionPicksNearestFarthestOrLastAndBreaksTiesByListOrder)
{
    // far (z 0), near (z 10), near again at the same place: list order 0, 1, 2.
    const CollisionEntry* far = SphereAt(0.0f);
    const CollisionEntry* nearA = SphereAt(10.0f);
    const CollisionEntry* nearB = SphereAt(10.0f);
    const struct {
        // The digit worth 0x100 selects: 0 nearest, 1 farthest, 2 and above all. Adding 0x10000,
        // as later tests do, also records the hits.
        PxUint32 method;
        const CollisionEntry* want;
    } cases[] = {
        {0x000, nearA},   // nearer than far; the tie keeps the earlier one
        {0x100, far},     // the first taken; nothing hits farther
        {0x200, nearB},   // every hit taken: the last in list order
        {0x700, nearB},   // any selection above 2 is all
    };
    for (const auto& c : cases) {
        PxCollisionLine ray = DownZ();
        // Built anew for each case, because a successful query writes its hit bit and its ray into
        // the condition.
        SCollisionCondition cond = Condition(c.method);
        SAPCollisionHit hit{};
        Collision* obj = nullptr;
        ASSERT_TRUE(server_->CheckCollision(&ray, &cond, &hit, &obj)) << std::hex << c.method;
        const CollisionEntry* want = c.want;
        EXPECT_EQ(obj, want->collision) << std::hex << c.method;
        EXPECT_EQ(cond.flag, PxUint32(COLLCOND_HIT));
        // The condition also carries the ray that was asked, so a caller can read the shot back
        // from it.
        EXPECT_TRUE(Near(cond.line.p, ray.p));
        EXPECT_TRUE(Near(hit.position, PxVector(0, 0, want == far ? 1.0f : 11.0f)));
    }
}

// A shape that answers with a point that is no number (a radius from bad
// data) never takes the shot from the shapes that really lie on the ray.
TEST_F(CollisionServerTest, AHitThatIsNoPointIsNeverTaken)
{
    const CollisionEntry* good = SphereAt(10.0f);
    meshes_.push_back(std::make_unique<TestMesh>());
    meshes_.back()->MoveTo(0.0f, 0.0f, 20.0f);
    // The bad sphere is placed to win if its answer were accepted: at z 20 it lies nearer the
    // start than the good one at z 10, and it is last in the list, which decides the "all"
    // selection.
    server_->Add(CSphereCollision::create(std::nanf("")), meshes_.back()->AsMesh(), 1);
    server_->Update();
    // Each selection has its own rule for taking a hit. Ordered comparisons with a NaN are false,
    // so a check that works for one rule need not hold for another, and all three are run.
    for (const PxUint32 method : {0x000u, 0x100u, 0x200u}) {
        PxCollisionLine ray = DownZ();
        SCollisionCondition cond = Condition(method);
        SAPCollisionHit hit{};
        Collision* obj = nullptr;
        ASSERT_TRUE(server_->CheckCollision(&ray, &cond, &hit, &obj)) << std::hex << method;
        EXPECT_EQ(obj, good->collision) << std::hex << method;
        EXPECT_TRUE(Near(hit.position, PxVector(0, 0, 11))) << std::hex << method;
    }
}

TEST_F(CollisionServerTest, FarthestTakesTheLaterEntryOnATie)
{
    // Both spheres lie at the same place, so the distances are equal and only the list order can
    // decide. Farthest lets an equal hit replace the one it has; nearest keeps the first.
    const CollisionEntry* a = SphereAt(10.0f);
    const CollisionEntry* b = SphereAt(10.0f);
    PxCollisionLine ray = DownZ();
    SCollisionCondition cond = Condition(0x100);
    Collision* obj = nullptr;
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, &obj));
    EXPECT_EQ(obj, b->collision);
    // The whole condition is assigned again, so the hit bit and the ray left by the first query do
    // not carry over.
    cond = Condition(0x000);
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, &obj));
    EXPECT_EQ(obj, a->collision);
}

TEST_F(CollisionServerTest, RecordingNearestKeepsOnlyTheBestWithTheHitBit)
{
    SphereAt(0.0f);
    const CollisionEntry* nearE = SphereAt(10.0f);
    PxCollisionLine ray = DownZ();
    SCollisionCondition cond = Condition(0x10000);
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, nullptr));
    // The far sphere comes first in the list and is the best hit until the near one is tried. It
    // must not stay in the record: only the final winner is entered.
    ASSERT_EQ(server_->getHitEntries().size(), 1u);
    EXPECT_EQ(server_->getHitEntries()[0], nearE);
    // The entry gets the condition as it stands after the hit, with the bit set. The "all"
    // selection differs here, as the next test shows.
    EXPECT_EQ(nearE->condition.flag & COLLCOND_HIT, PxUint32(COLLCOND_HIT));
    EXPECT_TRUE(Near(nearE->condition.line.v, ray.v));
    EXPECT_TRUE(Near(nearE->hit_info.position, PxVector(0, 0, 11)));
    EXPECT_EQ(nearE->hit_info.flag, 1u);
}

TEST_F(CollisionServerTest, RecordingAllKeepsEveryTakenEntryWithTheCallersCondition)
{
    const CollisionEntry* a = SphereAt(0.0f);
    const CollisionEntry* b = SphereAt(10.0f);
    PxCollisionLine ray = DownZ();
    // 0x10000 for recording plus 0x200 for taking every hit.
    SCollisionCondition cond = Condition(0x10200);
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, nullptr));
    ASSERT_EQ(server_->getHitEntries().size(), 2u);
    // The record follows the list order, not the distance: a is hit at z 1 and b at z 11, yet a
    // comes first.
    EXPECT_EQ(server_->getHitEntries()[0], a);
    EXPECT_EQ(server_->getHitEntries()[1], b);
    EXPECT_EQ(a->condition.flag, 0u);   // recorded before the hit bit was set
    // Each entry keeps its own hit point, even though the caller would get only that of the last
    // hit taken.
    EXPECT_TRUE(Near(a->hit_info.position, PxVector(0, 0, 1)));
    // A second query appends; ClearHitState empties.
    cond = Condition(0x10200);
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, nullptr));
    // The same two entries are in the list twice now. Queries neither empty the record nor look
    // for duplicates, so whoever records has to clear it between uses.
    EXPECT_EQ(server_->getHitEntries().size(), 4u);
    server_->ClearHitState();
    EXPECT_TRUE(server_->getHitEntries().empty());
}

TEST_F(CollisionServerTest, EachTakenSegmentHitShortensTheSegment)
{
    // List order: near then far. With "all" the far sphere lies beyond the
    // shortened segment; in the other order both are taken.
    const struct {
        bool nearFirst;
        // The segment runs from z 100 to z -100. Near first: the hit at z 11 becomes the working
        // end, and the far sphere, whose top is at z 1, is out of reach, so one is recorded. Far
        // first: the end moves to z 1, the near sphere at z 11 is still within it, and two are
        // recorded.
        size_t recorded;
    } cases[] = {{true, 1}, {false, 2}};
    for (const auto& c : cases) {
        // Takes out the spheres of the previous case. Their meshes stay in meshes_ until the test
        // ends, but no entry uses them.
        server_->Clear();
        if (c.nearFirst) {
            SphereAt(10.0f);
            SphereAt(0.0f);
        } else {
            SphereAt(0.0f);
            SphereAt(10.0f);
        }
        SAPCollisionSegment seg{PxVector(0, 0, 100), PxVector(0, 0, -100)};
        SCollisionCondition cond = Condition(0x10200);
        // The record has to start empty in each case, since its size is what is compared.
        server_->ClearHitEntry();
        SAPCollisionHit hit{};
        ASSERT_TRUE(server_->CheckCollision(&seg, &cond, &hit, nullptr));
        EXPECT_EQ(server_->getHitEntries().size(), c.recorded) << c.nearFirst;
        // The same in both orders: the near sphere is either the only hit taken or the last one.
        EXPECT_TRUE(Near(hit.position, PxVector(0, 0, 11)));
        EXPECT_TRUE(Near(seg.ed, PxVector(0, 0, -100)));   // the caller's segment stays
    }
}

TEST_F(CollisionServerTest, FiltersSkipByObjectIdOrTypeAndObjectIdZeroFiltersNothing)
{
    const CollisionEntry* nearE = SphereAt(10.0f);
    const CollisionEntry* far = SphereAt(0.0f);
    // The id is read from the shape itself, so the cases do not depend on how ids are given out.
    const PxUint32 nearId = nearE->collision->GetObjectId();
    const struct {
        PxUint32 flag, objid;
        PxUint16 type;
        // With the near sphere's id skipped, the ray goes on to the far one at z 0. Skipping
        // primitives removes both spheres and leaves no hit. With both filter bits set and type
        // mesh, the type matches neither sphere, so only the id filter has an effect.
        const CollisionEntry* want;   // null: no hit
    } cases[] = {
        {COLLCOND_SKIP_OBJID, 0, 0, nearE},
        {COLLCOND_SKIP_OBJID, nearId, 0, far},
        {COLLCOND_SKIP_TYPE, 0, COLTYPE_MESH, nearE},
        {COLLCOND_SKIP_TYPE, 0, COLTYPE_PRIM, nullptr},
        {COLLCOND_SKIP_OBJID | COLLCOND_SKIP_TYPE, nearId, COLTYPE_MESH, far},
        {8, nearId, COLTYPE_PRIM, nearE},   // other bits are not filters
    };
    for (const auto& c : cases) {
        PxCollisionLine ray = DownZ();
        SCollisionCondition cond = Condition(0, c.flag, c.objid, c.type);
        Collision* obj = nullptr;
        EXPECT_EQ(server_->CheckCollision(&ray, &cond, nullptr, &obj), c.want ? PX_TRUE : PX_FALSE);
        // On a miss obj keeps the null it was given, so the same line checks both outcomes.
        EXPECT_EQ(obj, c.want ? c.want->collision : nullptr);
    }
}

TEST_F(CollisionServerTest, AMissLeavesConditionHitRecordAndHitListAlone)
{
    // The sphere stands at x 50, far off the ray along x 0.
    SphereAt(0.0f, 50.0f);
    PxCollisionLine ray = DownZ();
    // The hit bit is set before the query and is still there after the miss. The return value
    // alone tells whether this query hit; a condition that is used again may carry an old bit.
    SCollisionCondition cond = Condition(0x10000, COLLCOND_HIT);
    cond.line = PxCollisionLine{PxVector(7, 7, 7), PxVector(1, 0, 0)};
    SAPCollisionHit hit{};
    hit.material = 0x55;
    // Only a marker address to compare with later. It does not point to a shape and must not be
    // used as one.
    Collision* obj = reinterpret_cast<Collision*>(&hit);
    EXPECT_FALSE(server_->CheckCollision(&ray, &cond, &hit, &obj));
    EXPECT_EQ(cond.flag, PxUint32(COLLCOND_HIT));
    EXPECT_TRUE(Near(cond.line.p, PxVector(7, 7, 7)));
    EXPECT_EQ(hit.material, 0x55u);
    EXPECT_EQ(obj, reinterpret_cast<Collision*>(&hit));
    // Recording was asked for, but a miss has nothing to enter.
    EXPECT_TRUE(server_->getHitEntries().empty());
}

TEST_F(CollisionServerTest, ADisabledMeshIsSkippedByQueriesAndUpdateButKeepsItsPlace)
{
    const CollisionEntry* e = SphereAt(10.0f);
    // The switch belongs to the mesh, not to the entry. The entry stays in the enabled list, so
    // GetCount still gives 1, whereas invalidate takes it out.
    MeshOf(e)->enabled = false;
    MeshOf(e)->MoveTo(0.0f, 0.0f, 20.0f);
    server_->Update();
    PxCollisionLine ray = DownZ();
    SCollisionCondition cond = Condition(0);
    EXPECT_FALSE(server_->CheckCollision(&ray, &cond, nullptr, nullptr));
    EXPECT_EQ(server_->GetCount(), 1);
    MeshOf(e)->enabled = true;
    SAPCollisionHit hit{};
    // The mesh is enabled again but Update has not run since, so the shape still stands at z 10
    // and is met at z 11.
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, &hit, nullptr));
    EXPECT_TRUE(Near(hit.position, PxVector(0, 0, 11)));   // not moved while disabled
    server_->Update();
    // This Update is the first to see the mesh enabled at z 20, and the hit moves to z 21.
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, &hit, nullptr));
    EXPECT_TRUE(Near(hit.position, PxVector(0, 0, 21)));
}

TEST_F(CollisionServerTest, NullMeshEntriesAreNeverAsked)
{
    const CollisionEntry* e = server_->Add(CSphereCollision::create(1.0f), nullptr, 1);
    // Placed by hand right on the ray, so the geometry alone would give a hit. The miss can come
    // only from the null mesh.
    e->collision->setPosition(PxVector(0, 0, 10));
    PxCollisionLine ray = DownZ();
    SCollisionCondition cond = Condition(0);
    EXPECT_FALSE(server_->CheckCollision(&ray, &cond, nullptr, nullptr));
    server_->Update();   // must not reach the shape
}

TEST_F(CollisionServerTest, InvalidatedEntriesAreSkippedAndComeBackLast)
{
    const CollisionEntry* a = SphereAt(10.0f);
    const CollisionEntry* b = SphereAt(10.0f);
    // True only when the entry really changes lists: a second invalidate answers false, and
    // validate below behaves the same way.
    EXPECT_TRUE(server_->invalidate(a));
    EXPECT_FALSE(server_->invalidate(a));
    EXPECT_FALSE(a->isValid());
    // GetCount covers the enabled entries only.
    EXPECT_EQ(server_->GetCount(), 1);
    PxCollisionLine ray = DownZ();
    SCollisionCondition cond = Condition(0);
    Collision* obj = nullptr;
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, &obj));
    // With both enabled, a would win the tie as the earlier entry. Here it is out of the list, so
    // b is taken.
    EXPECT_EQ(obj, b->collision);
    EXPECT_TRUE(server_->validate(a));
    EXPECT_FALSE(server_->validate(a));
    // Behind b now: the nearest tie goes to b.
    ASSERT_TRUE(server_->CheckCollision(&ray, &cond, nullptr, &obj));
    EXPECT_EQ(obj, b->collision);
    EXPECT_EQ(server_->GetValidEntries().back(), a);
}

TEST_F(CollisionServerTest, RemoveAndClearReleaseShapesOnce)
{
    // Clearing an empty server is no failure. TearDown relies on this after tests that removed
    // everything themselves.
    EXPECT_TRUE(server_->Clear());
    const CollisionEntry* a = SphereAt(10.0f);
    const CollisionEntry* b = SphereAt(0.0f);
    server_->invalidate(b);
    EXPECT_TRUE(server_->Remove(a));
    // The first call took the entry out, so the same pointer is no longer found and the answer is
    // false.
    EXPECT_FALSE(server_->Remove(a));
    EXPECT_TRUE(server_->Remove(b));   // from the disabled list
    EXPECT_EQ(server_->GetCount(), 0);
    EXPECT_TRUE(server_->GetInvalidEntries().empty());
}

TEST_F(CollisionServerTest, ClearHitStateClearsEveryEnabledShapesFlag)
{
    const CollisionEntry* a = SphereAt(10.0f);
    // Set by hand, because this flag on the shape is separate from the list of recorded hits.
    // ClearHitState has to reset both.
    a->collision->setHit(1);
    EXPECT_TRUE(a->collision->isHit());
    server_->ClearHitState();
    EXPECT_FALSE(a->collision->isHit());
}

TEST_F(CollisionServerTest, SingletonInstanceMakesOneAndCreateReplacesIt)
{
    EXPECT_EQ(CollisionServer::instance(), server_);
    CollisionServer* again = CollisionServer::create();
    EXPECT_EQ(CollisionServer::instance(), again);
    // TearDown works through server_, so it must name the instance that is current now.
    server_ = again;
}

TEST_F(CollisionServerTest, BankShapesNeedALoadedBank)
{
    // No bank 3 is loaded. The answer is null for both values of the last argument, so a caller
    // has to check it before adding the shape.
    EXPECT_EQ(CollisionServer::createMCDB(3, 0, PX_TRUE), nullptr);
    EXPECT_EQ(CollisionServer::createMCDB(3, 0, PX_FALSE), nullptr);
}

}  // namespace

namespace {

TEST_F(CollisionServerTest, AScreenPointShootsFromTheCameraAndTheDisplayEdgesCountAsInside)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    const PxVector eye(0, 0, 100), target(0, 0, 0);
    DvCamera* camera = new DvCamera(&eye, &target, 0);
    meshes_.push_back(std::make_unique<TestMesh>());
    // The eye is 100 from the centre and the radius is 90, so every ray within about 64 degrees of
    // the view axis meets the sphere. The corner points hit as well, and the misses below come
    // from the range check rather than from the geometry.
    const CollisionEntry* big = server_->Add(CSphereCollision::create(90.0f), meshes_.back()->AsMesh(), 1);
    server_->Update();
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    // The range runs from 0 to w and from 0 to h with both ends included. It is checked in
    // fractions: half a unit past h is already outside.
    const struct {
        float x, y;
        bool hit;
    } cases[] = {
        {float(w) / 2, float(h) / 2, true}, {0, 0, true}, {float(w), float(h), true},
        {float(w) + 1, float(h), false}, {-1, 0, false}, {0, float(h) + 0.5f, false},
    };
    for (const auto& c : cases) {
        SCollisionCondition cond = Condition(0);
        SAPCollisionHit hit{};
        Collision* obj = nullptr;
        EXPECT_EQ(server_->CheckCollision(c.x, c.y, nullptr, camera, &cond, &hit, &obj), c.hit ? PX_TRUE : PX_FALSE)
            << c.x << ", " << c.y;
        EXPECT_EQ(obj, c.hit ? big->collision : nullptr);
        if (c.hit) {
            // The ray starts at the eye for every point of the display, corners included.
            EXPECT_TRUE(Near(cond.line.p, eye));
        }
    }
    SCollisionCondition cond = Condition(0);
    SAPCollisionHit hit{};
    ASSERT_TRUE(server_->CheckCollision(float(w) / 2, float(h) / 2, nullptr, camera, &cond, &hit, nullptr));
    // The middle of the display looks straight down the z axis, so the ray meets the big sphere at
    // z 90. The wider tolerance allows for the rounding on the way through the camera.
    EXPECT_TRUE(Near(hit.position, PxVector(0, 0, 90), 1e-3f));
    // The camera is ended with Destroy rather than delete.
    camera->Destroy();
}

}  // namespace

#if PX_DEBUG
namespace {

TEST_F(CollisionServerTest, TheDebugTaskLivesUnderItsParentAndCountsByKind)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    auto system = std::make_unique<VlTaskSystem>();
    VlTask* root = new VlTask(system.get());
    server_->InitDebug(root);
    ASSERT_NE(server_->GetDebugTask(), nullptr);
    EXPECT_FALSE(server_->dmenu_showcount);
    SphereAt(0.0f);
    SphereAt(5.0f);
    // One collision image with three records: it has to count as one entry but three primitives,
    // while a sphere counts one of each.
    const std::string chunk = CcdbWrite({CcdbRecord{}, CcdbRecord{}, CcdbRecord{}});
    // Words instead of bytes give the image 4-byte alignment, and the extra word makes room for a
    // size that is no multiple of 4.
    std::vector<uint32_t> words(chunk.size() / 4 + 1);
    std::memcpy(words.data(), chunk.data(), chunk.size());
    // The entry has no mesh. Queries would pass over it, but the debug count includes it.
    server_->Add(new CCharaCollision(words.data(), PxUint32(chunk.size())), nullptr, 1);
    const CollisionServer::SCount c = server_->GetCount_Debug();
    EXPECT_EQ(c.entries[COLTYPE_PRIM], 2);
    EXPECT_EQ(c.primitives[COLTYPE_PRIM], 2);
    EXPECT_EQ(c.entries[COLTYPE_CCDB], 1);
    EXPECT_EQ(c.primitives[COLTYPE_CCDB], 3);
    EXPECT_EQ(c.entries[COLTYPE_MESH], 0);

    server_->dmenu_showcount = PX_TRUE;
    system->ExecMain();
    // The parent's end takes the task with it and the server forgets it.
    root->Kill();
    system->ExecCleanUp();
    EXPECT_EQ(server_->GetDebugTask(), nullptr);
    // Once the server has forgotten the old task, a new one may be made. While a task exists,
    // InitDebug stops with an assertion.
    server_->InitDebug(new VlTask(system.get()));
    EXPECT_NE(server_->GetDebugTask(), nullptr);
    server_->UninitDebug();
    // UninitDebug makes the server forget the task at once, before the clean-up pass has run.
    EXPECT_EQ(server_->GetDebugTask(), nullptr);
    system->ExecCleanUp();
}

// A global because the functions in the table below are plain function pointers and can capture
// nothing. Null stands for a display without pass 34.
DvEnv* g_debugPass = nullptr;
const SysRenderPassOps kDebugPassOps = {
    nullptr,
    [](int id) -> DvEnv* {
        // This function also makes the pass current, while the second one below only looks it up.
        // The last check of the drawing test, that debug is current, depends on this difference.
        if (id != 34 || !g_debugPass) return nullptr;
        DvEnvSet(g_debugPass);
        return g_debugPass;
    },
    [](int id) -> DvEnv* { return id == 34 ? g_debugPass : nullptr; },
    nullptr,
};

TEST_F(CollisionServerTest, TheShapesAreDrawnIntoPass34WithoutTouchingAnotherPassesBlending)
{
    DvSystemRunning render;
    ASSERT_TRUE(render.Ok());
    // Four MiB of working memory for the system. The vector is declared outside the inner block,
    // so it is still there when QmkExitQuillmarkSystem runs.
    std::vector<unsigned char> runtime(4 << 20);
    QmkInitQuillmarkSystem(runtime.data(), QmUint32(runtime.size()));
    CamMgrInit();
    {
        DvEnv game(64), debug(64);
        // Both passes start with the same blending, so a change to ADDITION shows which of them
        // the debug task touched.
        game.SetBlendMode(ZT_BLEND_MODE_RATIO);
        debug.SetBlendMode(ZT_BLEND_MODE_RATIO);
        DvEnvSet(&game);
        SphereAt(0.0f);
        auto system = std::make_unique<VlTaskSystem>();
        VlTask* root = new VlTask(system.get());

        // Without pass 34 nothing is drawn, and the current pass keeps its blending.
        server_->InitDebug(root);
        // Switched on after InitDebug, here and again for the second task below, so each task
        // draws with the switch known to be on.
        server_->dmenu_showcolli = PX_TRUE;
        system->ExecDraw();
        EXPECT_EQ(game.GetBlendMode(), ZT_BLEND_MODE_RATIO);
        EXPECT_EQ(game.GetEntryNum(), 0);
        server_->UninitDebug();
        system->ExecCleanUp();

        // With it, the debug task prepares it (game camera, whole display) and draws there.
        g_debugPass = &debug;
        SysRenderPass_SetOps(&kDebugPassOps);
        server_->InitDebug(root);
        EXPECT_EQ(debug.GetCamera(), CamMgr_GetCameraPtr(5));
        ASSERT_EQ(debug.GetScreen(), CamMgr_GetScreenPtr(34));
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        PxFloat32 sx, sy, ex, ey, cx, cy;
        debug.GetScreen()->GetRect(&sx, &sy, &ex, &ey);
        debug.GetScreen()->GetCenter(&cx, &cy);
        // On a display of 1280 by 720 this would be 0, 0, 1280, 720 and the centre 640, 360.
        EXPECT_EQ(std::vector<PxFloat32>({sx, sy, ex, ey, cx, cy}),
                  std::vector<PxFloat32>({0, 0, PxFloat32(w), PxFloat32(h), PxFloat32(w) * 0.5f, PxFloat32(h) * 0.5f}));
        debug.GetScreen()->GetDispRect(&sx, &sy, &ex, &ey);
        EXPECT_EQ(std::vector<PxFloat32>({sx, sy, ex, ey}), std::vector<PxFloat32>({0, 0, PxFloat32(w), PxFloat32(h)}));
        // The game's pass is made current again, so the debug task has to switch to its own pass
        // by itself when it draws.
        DvEnvSet(&game);
        server_->dmenu_showcolli = PX_TRUE;
        system->ExecDraw();
        EXPECT_EQ(game.GetBlendMode(), ZT_BLEND_MODE_RATIO);
        EXPECT_EQ(game.GetEntryNum(), 0);
        EXPECT_EQ(debug.GetBlendMode(), ZT_BLEND_MODE_ADDITION);
        EXPECT_GT(debug.GetEntryNum(), 0);
        EXPECT_EQ(DvEnvGet(), &debug);

        server_->UninitDebug();
        system->ExecCleanUp();
        // The task is gone before the pass table and the pass are taken away. The current pass is
        // then reset, because both passes are local to this block and end with it.
        SysRenderPass_SetOps(nullptr);
        g_debugPass = nullptr;
        DvEnvSet(nullptr);
    }
    CamMgrExit();
    QmkExitQuillmarkSystem();
}

// The menu as the debug task leaves it: what was added and what was deleted.
std::vector<std::string> g_menuAdded, g_menuDeleted;
DebugMenuFacadeFuncs RecordingMenu()
{
    DebugMenuFacadeFuncs f{};
    f.addToggleInt = [](const char* menu, const char* name, int*) {
        g_menuAdded.push_back(std::string(menu) + "|" + name);
    };
    f.remove = [](const char* menu, const char* name) {
        // A null name means the whole folder. It is recorded without a bar, so it can be told from
        // the removal of a single item.
        g_menuDeleted.push_back(std::string(menu) + (name ? std::string("|") + name : std::string()));
    };
    return f;
}

TEST_F(CollisionServerTest, TheDebugTaskTakesItsWholeMenuFolderWithIt)
{
    // Static, so the table stays in place for as long as the facade may hold its address.
    static const DebugMenuFacadeFuncs kMenu = RecordingMenu();
    g_menuAdded.clear();
    g_menuDeleted.clear();
    DebugMenuFacade_Set(&kMenu);
    auto system = std::make_unique<VlTaskSystem>();
    server_->InitDebug(new VlTask(system.get()));
    EXPECT_EQ(g_menuAdded, (std::vector<std::string>{"Collision|Gun|ShowColli", "Collision|Gun|ShowCount",
                                                     "Collision|Gun|ShowDetail", "Collision|Gun|Hit Polygon"}));
    server_->UninitDebug();
    system->ExecCleanUp();
    // Taken away only after the clean-up pass, so that a removal made while the task ends is still
    // recorded.
    DebugMenuFacade_Set(nullptr);
    // The four items sit under "Collision|Gun", yet one removal of the top folder is expected, not
    // one for each item.
    EXPECT_EQ(g_menuDeleted, (std::vector<std::string>{"Collision"}));
}

TEST_F(CollisionServerTest, ASecondDebugTaskStops)
{
    auto system = std::make_unique<VlTaskSystem>();
    VlTask* root = new VlTask(system.get());
    server_->InitDebug(root);
    // The statement runs in a child process, and the pattern is matched against its stderr only.
    // dup2 sends stdout there too, so the message is found whichever of the two it is written to.
    EXPECT_DEATH((dup2(2, 1), server_->InitDebug(root)), "ASSERT! \"task == NULL\" on file .*collision_server.cpp");
    // The second call happened in the child only; here the first task is still present and has to
    // be ended.
    server_->UninitDebug();
}

}  // namespace
#endif
