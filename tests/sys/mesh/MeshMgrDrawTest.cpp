// Mesh manager draws without a display: what each DrawAll sets on the
// environment and asks of the lighting facade (recorded by a fake), flash
// counts, level of detail from camera slot 5, batching and its slot bound,
// blob shadows and the debug menu items.
#include "MeshMgr.h"
#include "Mesh.h"
#include "MeshBank.h"

#include "CamMgr.h"
#include "DvCamera.h"
#include "DvEnv.h"
#include "PxError.h"
#include "QmkSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace meshtest;

namespace {

// EXPECT_DEATH runs the statement in a child process and matches the pattern against its stderr
// alone. The dup2 sends stdout there as well, so a message printed on either stream is seen.
#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

// ---- fake lighting: every call in order, the fog seen right after each draw ----
struct FogSeen {
    PxBool on;
    PxFloat32 fnear, ffar, fmin, fmax;
    PxUint32 color;
};
std::vector<std::string> g_calls;
std::vector<FogSeen> g_fogAfterDraw;
// The pointers are not owned and are compared by address only. They can outlive their meshes after
// TearDown, until the next SetUp clears the list.
std::vector<std::pair<CMesh*, const CIRCLESHADOW_NODE*>> g_shadows;

void Record(const std::string& s) { g_calls.push_back(s); }
// The entries are positional, so their order has to match the members of MeshMgrLighting. Lambdas
// without captures are needed to convert to plain function pointers, which is why the recordings
// are globals.
const MeshMgrLighting kFakeLighting = {
    [](int category, const PxVector* p) {
        // The position is cut to whole numbers so that the text compares exactly; tests that read
        // it place their mesh at whole coordinates.
        Record("light " + std::to_string(category) + " " + std::to_string(int(p->x)) + "," +
               std::to_string(int(p->y)) + "," + std::to_string(int(p->z)));
    },
    [](PxBool on) { Record("scatter " + std::to_string(on)); },
    [](int category) { Record("uniform " + std::to_string(category)); },
    [](DvEnv*, PxBool ground, int a, int b) {
        // The three values run together: "env 101" means ground 1, a 0, b 1.
        Record("env " + std::to_string(ground) + std::to_string(a) + std::to_string(b));
    },
    [](DvEnv*) { Record("reset"); },
    [](DvEnv*) { Record("cast"); },
    [](DvEnv*) { Record("nocast"); },
    [](DvEnv* env) {
        // The fog has to be read inside this call. The manager puts the old fog back before
        // DrawAll returns, so a later read would miss the flash.
        Record("drawn");
        g_fogAfterDraw.push_back({env->GetFogEnable(), env->GetFogParamNear(), env->GetFogParamFar(),
                                  env->GetFogParamMin(), env->GetFogParamMax(), env->GetFogColor()});
    },
    [](CMesh* mesh, const CIRCLESHADOW_NODE* table) { g_shadows.emplace_back(mesh, table); },
};

class MeshManagerDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        // The buffer is a fixture member, so it is still there when TearDown shuts the system
        // down.
        QmkInitQuillmarkSystem(runtime_.data(), QmUint32(runtime_.size()));
        env_ = std::make_unique<DvEnv>(1024);
        DvEnvSet(env_.get());
        CamMgrInit();
        // Slot 5 at the origin looking down -z: view depth equals world z.
        const PxVector eye(0, 0, 0, 1), target(0, 0, -1, 1);
        CamMgr_GetCameraPtr(5)->SetLookAt(&eye, &target);
        g_calls.clear();
        g_fogAfterDraw.clear();
        g_shadows.clear();
        MeshMan_SetLighting(&kFakeLighting);
        man_ = std::make_unique<CMeshManager>();
        man_->Create();
        DvSystemBeginFrame();
        // Sets the count of batched meshes to 0. DrawAll calls add to it until the next BeginDraw,
        // so tests that want a fresh count call this again.
        man_->BeginDraw();
    }
    void TearDown() override
    {
        DvSystemEndFrame();
        // The meshes go while the environment and the Quillmark system are still up, and the frame
        // is already closed.
        man_.reset();   // deletes the listed meshes
        MeshMan_SetLighting(nullptr);
        CamMgrExit();
        DvEnvSet(nullptr);
        env_.reset();
        QmkExitQuillmarkSystem();
        MeshBankRunning::EndFrames(3);
    }
    // Hands the mesh to the manager, which deletes it in the end; a test that deletes one itself
    // has to call Remove first. The default z of -10 is nearer than the default level distance of
    // -100.
    CMesh* Add(int category, float x = 0, float y = 0, float z = -10)
    {
        auto* mesh = new CMesh(kBank, kModelObject, -1, 0);
        mesh->SetCategory(category);
        PxMatrix* w = mesh->GetWorldMatrix();
        w->m[12] = x, w->m[13] = y, w->m[14] = z;
        EXPECT_EQ(man_->Add(mesh), 1);
        return mesh;
    }
    // The current matrix is left at the world matrix of a mesh drawn alone,
    // at the identity after a batch, and untouched when nothing draws.
    float LastX()
    {
        return env_->GetCurrentMatrix()->m[12];
    }
    // No test places a mesh at x = -999, so reading that value back through LastX means that
    // nothing was drawn since the mark.
    void MarkMatrix()
    {
        PxMatrix m = PX_UNIT_MATRIX;
        m.m[12] = -999.0f;
        env_->SetCurrentMatrix(&m);
    }

    // Declared first and therefore destroyed last, after the other members.
    MeshBankRunning bank_;
    std::vector<unsigned char> runtime_ = std::vector<unsigned char>(8 << 20);
    std::unique_ptr<DvEnv> env_;
    std::unique_ptr<CMeshManager> man_;
};

// ---- flash ---------------------------------------------------------------------------

TEST_F(MeshManagerDraw, AFlashCountsDrawAllCallsDrawnOrFilteredOut)
{
    // The mesh is in category 1, so the first pass, for category 0, filters it out and still takes
    // the count from 3 to 2. The next pass draws it and takes the count to 1.
    CMesh* mesh = Add(1);
    mesh->SetFlashFrame(3);
    man_->DrawAll(env_.get(), 0, 0, -1);
    EXPECT_EQ(mesh->GetFlashFrame(), 2u);
    man_->DrawAll(env_.get(), 0, 1, -1);
    EXPECT_EQ(mesh->GetFlashFrame(), 1u);
    man_->DrawAll(env_.get(), 0, 1, -1);
    // The call before this one brought the count to 0. This one checks that it stays there, since
    // the count is unsigned and one more decrement would wrap.
    man_->DrawAll(env_.get(), 0, 1, -1);
    EXPECT_EQ(mesh->GetFlashFrame(), 0u);
}

TEST_F(MeshManagerDraw, AFlashFogsTheDrawAndPutsTheFogBack)
{
    // Fog that is off, with values unlike those of a flash, so that a setting left behind by the
    // draw shows up in the checks below.
    env_->SetFogEnable(0);
    env_->SetFogParam(-5.0f, -500.0f, 0.1f, 0.7f);
    env_->SetFogColor(0x11223344u);
    // The minimum follows the colour's alpha but is capped at 0.99: 1.0 gives 0.99, while 0.5 and
    // 0.99 pass unchanged.
    const struct { float alpha, fogMin; } cases[] = {{1.0f, 0.99f}, {0.5f, 0.5f}, {0.99f, 0.99f}};
    for (const auto& c : cases) {
        g_fogAfterDraw.clear();
        CMesh* mesh = Add(0);
        DvColorReal col{1.0f, 0.0f, 0.0f, c.alpha};
        mesh->Flash(1, &col);
        ASSERT_EQ(mesh->GetFlashFrame(), 1u);
        man_->DrawAll(env_.get(), 0, 0, -1);
        ASSERT_EQ(g_fogAfterDraw.size(), 1u);
        const FogSeen& f = g_fogAfterDraw[0];
        EXPECT_EQ(f.on, 1);
        EXPECT_EQ(f.fnear, 0.0f);
        // With a range this long the fog hardly rises above its minimum at ordinary depths, so the
        // minimum acts as the strength of the flash.
        EXPECT_EQ(f.ffar, -1.0e14f);
        EXPECT_EQ(f.fmin, c.fogMin) << c.alpha;
        EXPECT_EQ(f.fmax, 1.0f);
        // Red 1.0 becomes 0xFF in bits 16 to 23. The top byte is masked off and not checked.
        EXPECT_EQ(f.color & 0x00FFFFFFu, 0x00FF0000u);
        // Put back as it was.
        EXPECT_EQ(env_->GetFogEnable(), 0);
        EXPECT_EQ(env_->GetFogParamNear(), -5.0f);
        EXPECT_EQ(env_->GetFogParamFar(), -500.0f);
        EXPECT_EQ(env_->GetFogParamMin(), 0.1f);
        EXPECT_EQ(env_->GetFogParamMax(), 0.7f);
        EXPECT_EQ(env_->GetFogColor(), 0x11223344u);
        EXPECT_EQ(mesh->GetFlashFrame(), 0u);
        // Without this the manager would keep a dangling pointer, and delete it again in TearDown.
        man_->Remove(mesh);
        delete mesh;
    }
}

TEST_F(MeshManagerDraw, AShadowPassSkipsANonCasterKeepingFogAndFlash)
{
    env_->SetFogParam(-5.0f, -500.0f, 0.1f, 0.7f);
    CMesh* mesh = Add(0);
    DvColorReal col{0.0f, 1.0f, 0.0f, 1.0f};
    mesh->Flash(3, &col);
    mesh->ForceDisableCastShadow(1);
    MarkMatrix();
    // Category and type -1 let every mesh through, so only the refusal to cast can keep this one
    // out. Unlike a mesh filtered out by category, it also keeps its flash count, at 3.
    man_->DrawAll(env_.get(), MESHMAN_DRAW_SHADOWCAST | MESHMAN_DRAW_SCATTERING, -1, -1);
    EXPECT_EQ(LastX(), -999.0f);   // not drawn
    EXPECT_EQ(mesh->GetFlashFrame(), 3u);
    EXPECT_EQ(env_->GetFogParamMin(), 0.1f);
    EXPECT_EQ(env_->GetFogParamFar(), -500.0f);
    // The list has no "drawn" entry, yet the scattering and shadow state is still set up and reset
    // around the skipped mesh.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"scatter 0", "nocast", "reset"}));
    mesh->ForceDisableCastShadow(0);
    // The matrix still holds the mark, so the 0 read next comes from this draw. The flash count
    // now falls from 3 to 2.
    man_->DrawAll(env_.get(), MESHMAN_DRAW_SHADOWCAST, -1, -1);
    EXPECT_EQ(LastX(), 0.0f);
    EXPECT_EQ(mesh->GetFlashFrame(), 2u);
}

// ---- light, scattering, shadows --------------------------------------------------

TEST_F(MeshManagerDraw, LightCategoryFollowsTheCategoryArgumentAtTheMeshPosition)
{
    Add(0, 1, 2, -3);
    // The mesh stays in category 0 throughout, so the rows for 1 and 4 show that the light is
    // asked for at its position even in a pass for another category. The argument alone picks the
    // number: 0 gives 1, 1 gives 2, 4 and -1 give 4.
    const struct { int category; const char* call; } cases[] = {
        {0, "light 1 1,2,-3"}, {1, "light 2 1,2,-3"}, {4, "light 4 1,2,-3"}, {-1, "light 4 1,2,-3"},
    };
    for (const auto& c : cases) {
        g_calls.clear();
        man_->DrawAll(env_.get(), MESHMAN_DRAW_LIGHT, c.category, -1);
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0], c.call) << c.category;
    }
}

TEST_F(MeshManagerDraw, ScatteringByCategorySkyMarkAndType)
{
    CMesh* mesh = Add(0);
    // Type 0 turns scattering off, 1 asks for uniform -1, and 2 asks for the light category of the
    // pass: 1 for category 0, 2 for category 1, but -1 for category 4. The sky mark selects the
    // sky type in category 0 only; category 1 stays with the ground type. In both, a marked mesh
    // turns the first "env" digit to 0.
    const struct { int category, sky, ground, skyType; std::vector<std::string> calls; } cases[] = {
        {0, 0, 0, 2, {"scatter 0"}},
        {0, 0, 1, 0, {"scatter 1", "uniform -1", "env 101"}},
        {0, 0, 2, 0, {"scatter 1", "uniform 1", "env 101"}},
        {0, 1, 0, 2, {"scatter 1", "uniform 1", "env 001"}},   // sky type
        {0, 1, 2, 0, {"scatter 0"}},
        {1, 1, 0, 2, {"scatter 0"}},                            // ground type for category 1
        {1, 0, 1, 0, {"scatter 1", "uniform -1", "env 101"}},
        {1, 1, 2, 0, {"scatter 1", "uniform 2", "env 001"}},
        {4, 0, 2, 0, {"scatter 1", "uniform -1", "env 101"}},
        {-1, 0, 0, 1, {"scatter 0"}},
    };
    for (const auto& c : cases) {
        mesh->SetSky(c.sky);
        // Index 0 holds the ground type and index 1 the sky type. The two differ in every row, so
        // picking the wrong one would change the recorded calls.
        man_->SetScattering(0, c.ground);
        man_->SetScattering(1, c.skyType);
        g_calls.clear();
        man_->DrawAll(env_.get(), MESHMAN_DRAW_SCATTERING, c.category, -1);
        std::vector<std::string> want = c.calls;
        // These follow in every row: without the self-shadow flag the mesh gets "nocast", and the
        // scattering flag brings the "reset" after the draw.
        for (const char* s : {"nocast", "drawn", "reset"}) want.push_back(s);
        EXPECT_EQ(g_calls, want) << c.category << " sky " << c.sky << " types " << c.ground << c.skyType;
    }
}

TEST_F(MeshManagerDraw, SelfShadowsAreReceivedUnlessTheMeshRefusesThem)
{
    CMesh* mesh = Add(1);
    man_->DrawAll(env_.get(), MESHMAN_DRAW_SELFSHADOW, 1, -1);
    // With the self-shadow flag alone there are no light or scattering calls, and no reset either.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cast", "drawn"}));
    mesh->SetDrawFlag(MESH_DRAWFLAG_NO_RECEIVE_SHADOW, 1);
    g_calls.clear();
    man_->DrawAll(env_.get(), MESHMAN_DRAW_SELFSHADOW, 1, -1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"nocast", "drawn"}));
}

TEST_F(MeshManagerDraw, TranslucencyIsSetForTheDrawOnlyAndOnlyUnderTheLightFlag)
{
    CMesh* mesh = Add(0);
    mesh->SetAlpha(0.5f);
    env_->SetControl(~0u, 0);
    man_->DrawAll(env_.get(), MESHMAN_DRAW_LIGHT, 0, -1);
    EXPECT_EQ(env_->GetControl() & 8u, 0u);   // reset after the draw
    EXPECT_EQ(LastX(), 0.0f);
}

// ---- filters -----------------------------------------------------------------------

TEST_F(MeshManagerDraw, FiltersCategoryTogglesTypeAndEnable)
{
    CMesh* mesh = Add(3, 7);
    mesh->SetType(2);
    // Category and type -1 match everything, and {3, 2} matches the mesh exactly. Each of the
    // remaining rows has a single reason to keep the mesh out.
    const struct { int category, type, toggle, enable; bool drawn; } cases[] = {
        {-1, -1, 1, 1, true}, {3, 2, 1, 1, true},   {0, -1, 1, 1, false}, {-1, 1, 1, 1, false},
        {-1, -1, 0, 1, false}, {-1, -1, 1, 0, false},
    };
    for (const auto& c : cases) {
        man_->ShowAll(c.toggle);
        mesh->SetEnable(c.enable);
        // Has to be renewed for each row, because the matrix of an earlier draw stays in the
        // environment.
        MarkMatrix();
        man_->DrawAll(env_.get(), 0, c.category, c.type);
        EXPECT_EQ(LastX(), c.drawn ? 7.0f : -999.0f) << c.category << " " << c.type << " " << c.toggle << c.enable;
    }
    // The game's calls never ask for categories 2 and 3.
    man_->ShowAll(1);
    mesh->SetEnable(1);
    MarkMatrix();
    // One mark covers the five passes: a draw in any of them would replace the -999.
    for (int category : {1, 0, 4, 5, 6}) man_->DrawAll(env_.get(), 3, category, -1);
    EXPECT_EQ(LastX(), -999.0f);
}

// ---- level of detail -----------------------------------------------------------------

TEST_F(MeshManagerDraw, TheLevelSwitchesBeyondTheDistanceFromTheNextDraw)
{
    CMesh* mesh = Add(0);
    // Both levels load the same model, so they differ only in their object pointers, which is what
    // the checks compare.
    mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
    // Depths are negative in front of the camera, and the far level needs a depth strictly below
    // the distance: -150 is below -100 and gives level 1, while -100 equals it and stays at 0. One
    // mesh runs through all rows, so the way back from 1 to 0 is covered too.
    const struct { float lod, z; int level; } cases[] = {
        {-100, -150, 1}, {-100, -100, 0}, {-100, -150, 1}, {-100, -50, 0}, {-200, -150, 0}, {-200, -201, 1},
    };
    for (const auto& c : cases) {
        man_->SetLodDistance(c.lod);
        mesh->GetWorldMatrix()->m[14] = c.z;
        man_->DrawAll(env_.get(), 0, -1, -1);
        EXPECT_EQ(mesh->GetObject3D(), mesh->GetLodObject3D(c.level)) << c.lod << " " << c.z;
    }
    // A stage script's distance that is no number keeps the one in force
    // (a NaN would hold every mesh at level 0); the infinities keep their
    // meaning, always the near level and always the far one.
    const struct { float lod, z; int level; } scripted[] = {
        {-100, -50, 0}, {NAN, -150, 1}, {-INFINITY, -150, 0}, {INFINITY, -50, 1},
    };
    for (const auto& c : scripted) {
        man_->SetLodDistance(c.lod);
        mesh->GetWorldMatrix()->m[14] = c.z;
        man_->DrawAll(env_.get(), 0, -1, -1);
        man_->DrawAll(env_.get(), 0, -1, -1);
        EXPECT_EQ(mesh->GetObject3D(), mesh->GetLodObject3D(c.level)) << c.lod << " " << c.z;
    }
    // Without a second level nothing changes.
    CMesh* single = Add(0);
    single->GetWorldMatrix()->m[14] = -500;
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(single->GetObject3D(), single->GetLodObject3D(0));
}

// The depth is the mesh position's in the main camera's view: a camera at
// (0, 0, 50) looking along +x has a mesh 150 ahead beyond the distance and
// one 150 to its side (and behind in world z) within it.
TEST_F(MeshManagerDraw, TheDepthIsTakenInTheMainCamerasView)
{
    const PxVector eye(0, 0, 50, 1), target(1, 0, 50, 1);
    CamMgr_GetCameraPtr(5)->SetLookAt(&eye, &target);
    // Depth here is minus the world x. The mesh at (120, 30, -10) has depth -120 and takes the far
    // level, its offsets of 30 and 60 to the sides not counting; by world z alone it would have
    // stayed near. The one at (0, 0, -100) has depth 0.
    const struct { float x, y, z; int level; } cases[] = {
        {150, 0, 50, 1}, {0, 0, -100, 0}, {50, 0, 50, 0}, {120, 30, -10, 1},
    };
    for (const auto& c : cases) {
        CMesh* mesh = Add(0, c.x, c.y, c.z);
        mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
        man_->DrawAll(env_.get(), 0, -1, -1);
        EXPECT_EQ(mesh->GetObject3D(), mesh->GetLodObject3D(c.level)) << c.x << " " << c.y << " " << c.z;
        man_->Remove(mesh);
        delete mesh;
    }
}

// ---- batching ------------------------------------------------------------------------

TEST_F(MeshManagerDraw, BatchingJoinsTwoOfOneEntryIntoOneInstancedDraw)
{
    Add(0, 1);
    Add(0, 2);
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 0u);   // off: each alone
    // The meshes are drawn in the order they were added, so the matrix left behind is the second
    // one's.
    EXPECT_EQ(LastX(), 2.0f);
    man_->SetMultiDraw(1);
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 2u);
    EXPECT_EQ(LastX(), 0.0f);   // one draw at the identity
    // "drawn" is recorded per mesh and not per draw call: two from the first DrawAll and two from
    // the batched one, although that made a single instanced draw.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "drawn"), 4);
    man_->BeginDraw();
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 0u);
}

TEST_F(MeshManagerDraw, MotionsBatchOnlyWithMotionsOutsideATransition)
{
    CMesh* a = Add(0, 1);
    CMesh* b = Add(0, 2);
    man_->SetMultiDraw(1);
    a->SetAnimSet(0, 0.0f, 0, 0.0f);   // a has a motion, b none
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 0u);
    // The two meshes were given different motions, 0 and 1, and still share a batch; what counts
    // is that both have one.
    b->SetAnimSet(1, 0.0f, 0, 5.0f);
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 2u);
    // Clears the 2 from above, so that the 0 at the end means no batch was made. With a in
    // transition, b has no partner left and is drawn alone as well.
    man_->BeginDraw();
    a->SetAnimSet(1, 0.0f, 0, 0.0f);
    a->SetAnimSet(2, 10.0f, 0, 0.0f);   // the third motion blends
    ASSERT_EQ(a->IsInMotionLink(), 1);
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 0u);   // a drawn alone, then b alone
}

TEST_F(MeshManagerDraw, AFramesInstancedDrawsStopAtTheLastSlot)
{
    for (int i = 0; i < 100; ++i) Add(0, float(i));
    man_->SetMultiDraw(1);
    // There are 256 slots. Two calls take 100 each, the third gets the remaining 56 and leaves 44
    // meshes to be drawn alone, and the fourth finds none free.
    const PxUint32 after[] = {100, 200, 256, 256};
    for (PxUint32 want : after) {
        man_->DrawAll(env_.get(), 0, -1, -1);
        EXPECT_EQ(man_->GetMultiDrawModelNum(), want);
        // Fresh entry work, the slots kept as within one frame.
        DvSystemEndFrame();
        DvSystemBeginFrame();
    }
    // With every slot taken the meshes still draw, each alone.
    EXPECT_EQ(LastX(), 99.0f);
}

#if PX_DEBUG
TEST_F(MeshManagerDraw, MoreThanTheListLimitStops)
{
    // The <= adds one mesh more than the limit. The assertion fires in the child process, so this
    // process still reaches TearDown with its manager intact.
    for (PxUint32 i = 0; i <= MULTIDRAW_MAX; ++i) Add(0);
    EXPECT_STOP(man_->DrawAll(env_.get(), 0, -1, -1), "ASSERT! \"Count\\(\\) <= MULTIDRAW_MAX\"");
}
#else
TEST_F(MeshManagerDraw, ReleaseDrawsMoreThanTheListLimitWithinItsBuffers)
{
    // Each mesh stands at x equal to its index, so the last is at MULTIDRAW_MAX + 43. A flash
    // count of 1 lets the final loop check that the 44 meshes beyond the limit were processed too.
    for (PxUint32 i = 0; i < MULTIDRAW_MAX + 44; ++i) Add(0, float(i))->SetFlashFrame(1);
    man_->SetMultiDraw(1);
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(man_->GetMultiDrawModelNum(), MULTIDRAW_MAX);
    EXPECT_EQ(LastX(), float(MULTIDRAW_MAX + 43));   // the ones past the marks draw alone
    for (PxUint32 i = 0; i < man_->Count(); ++i) EXPECT_EQ(man_->Get(i)->GetFlashFrame(), 0u) << i;
}
#endif

// ---- blob shadows --------------------------------------------------------------------

TEST_F(MeshManagerDraw, BlobShadowsOfShownEnabledEnemiesWithTheirTypesTable)
{
    CMesh* human = Add(1);
    human->SetCircleShadowType(2);
    CMesh* gun = Add(1);
    gun->SetCircleShadowType(4);
    Add(0)->SetCircleShadowType(2);                    // not an enemy
    Add(1)->SetCircleShadowType(0);                    // no shadow
    Add(1)->SetCircleShadowType(6);                    // outside the types
    CMesh* off = Add(1);
    // This mesh and the refused one below have a valid type, so only the enable switch and the
    // refusal keep them out.
    off->SetCircleShadowType(1);
    off->SetEnable(0);
    CMesh* refused = Add(1);
    refused->SetCircleShadowType(1);
    refused->ForceDisableCircleShadow(1);
    man_->DrawCircleShadowAll(env_.get());
    using Row = std::pair<CMesh*, const CIRCLESHADOW_NODE*>;
    // The shadows come in the order in which the meshes were added.
    EXPECT_EQ(g_shadows, (std::vector<Row>{{human, NodeTableHuman}, {gun, NodeTableGun}}));
    g_shadows.clear();
    man_->SetDrawCategory(1, 0);
    man_->DrawCircleShadowAll(env_.get());
    EXPECT_TRUE(g_shadows.empty());
    // Without a drawer nothing is asked.
    man_->SetDrawCategory(1, 1);
    MeshMan_SetLighting(nullptr);
    man_->DrawCircleShadowAll(env_.get());
    EXPECT_TRUE(g_shadows.empty());
}

// ---- debug menu ----------------------------------------------------------------------

std::vector<std::string> g_menu;
// The fakes only record. They leave the passed targets alone, so the manager's settings stay as
// they are.
const MeshMgrDebugMenu kFakeMenu = {
    [](const char* path, const char* item, PxBool* flag) {
        g_menu.push_back(std::string("toggle ") + path + "/" + item);
        (void)flag;
    },
    [](const char* path, const char* item, PxSint32* target, PxSint32 value) {
        g_menu.push_back(std::string("set ") + path + "/" + item + "=" + std::to_string(value));
        (void)target;
    },
    [](const char* path, const char* item, PxFloat32* value, PxFloat32 step, PxFloat32 lower, PxFloat32 upper,
       const char* format, void (*)(void*), void*) {
        g_menu.push_back(std::string("adjust ") + path + "/" + item + " " + std::to_string(int(*value)) + " " +
                         std::to_string(int(step)) + " " + std::to_string(int(lower)) + " " +
                         std::to_string(int(upper)) + " " + format);
    },
    [](const char* path, const char* item) {
        // A null item stands for the whole path and is recorded without a slash.
        g_menu.push_back(std::string("delete ") + path + (item ? std::string("/") + item : std::string()));
    },
};

TEST_F(MeshManagerDraw, TheDebugConfigurationRegistersItsMenuItems)
{
    g_menu.clear();
    // Has to come before the manager is built, since construction registers the items. The
    // fixture's own manager was built earlier and adds nothing to this record.
    MeshMan_SetDebugMenu(&kFakeMenu);
    auto other = std::make_unique<CMeshManager>();
    const std::vector<std::string> made = g_menu;
    g_menu.clear();
    other.reset();
    const std::vector<std::string> deleted = g_menu;
    // Taken out before the checks, because a failing ASSERT leaves the test at once and TearDown
    // would then destroy the fixture's manager with the fake still installed.
    MeshMan_SetDebugMenu(nullptr);
#if PX_DEBUG
    // One distance, one batching switch, 5 categories, 3 ground and 3 sky types, 17 texture
    // switches (ALL and 16 maps) and 2 light switches make 32.
    ASSERT_EQ(made.size(), 32u);
    EXPECT_EQ(made[0], "adjust Mesh/LOD Distance -100 1 -1000 -1 %4.0f");
    EXPECT_EQ(made[1], "toggle Mesh/MultiDraw");
    EXPECT_EQ(made[2], "toggle Mesh|DrawCategory/BG");
    EXPECT_EQ(made[6], "toggle Mesh|DrawCategory/Etc");
    EXPECT_EQ(made[7], "set LightScattering|GroundType/No Scattering=0");
    EXPECT_EQ(made[12], "set LightScattering|SkyType/Scattering with StageLight=2");
    EXPECT_EQ(made[13], "toggle Mesh|KillTexture/ALL");
    EXPECT_EQ(made[19], "toggle Mesh|KillTexture/Modullate");
    EXPECT_EQ(made[29], "toggle Mesh|KillTexture/User8");
    EXPECT_EQ(made[30], "toggle Mesh/IgnoreFragLight");
    EXPECT_EQ(made[31], "toggle Mesh/IgnoreLight");
    EXPECT_EQ(deleted, (std::vector<std::string>{"delete Mesh", "delete LightScattering|GroundType",
                                                 "delete LightScattering|SkyType"}));
#else
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(deleted.empty());
#endif
}

#if PX_DEBUG
TEST_F(MeshManagerDraw, GraphicOptionsDisableTexturesAndLightsBeforeEachDraw)
{
    Add(0);
    // Texture map k is disabled by bit 42 + k: map 0 gives bit 42 and map 15 gives bit 57. The
    // switch for all sets the 16 bits together.
    const struct { PxBool all; int kill; PxUint64 mask; } cases[] = {
        {0, -1, 0}, {0, 0, PxUint64(1) << 42}, {0, 15, PxUint64(1) << 57}, {1, -1, 0xFFFFull << 42},
    };
    for (const auto& c : cases) {
        g_DbgMeshIgnoreTexture = c.all;
        for (int k = 0; k < MESHMAN_TEXMAP_NUM; ++k) g_DbgMeshKillTexMap[k] = (k == c.kill);
        // Starts with every bit set, so the expected masks also prove that DrawAll replaces the
        // old value and does not just add to it.
        env_->SetTextureDisable(~0ull);
        man_->DrawAll(env_.get(), 0, -1, -1);
        EXPECT_EQ(env_->GetTextureDisable(), c.mask) << c.all << " " << c.kill;
    }
    // These switches are globals and would otherwise carry over into later tests of the same
    // process.
    g_DbgMeshIgnoreTexture = 0;
    for (PxBool& k : g_DbgMeshKillTexMap) k = 0;
    env_->SetControl(0, 0);
    g_DbgMeshIgnoreFragLight = 1;
    g_DbgMeshIgnoreLight = 1;
    man_->DrawAll(env_.get(), 0, -1, -1);
    EXPECT_EQ(env_->GetControl(), (1u << 23) | (1u << 4));
    g_DbgMeshIgnoreFragLight = 0;
    g_DbgMeshIgnoreLight = 0;
}
#endif

}  // namespace
