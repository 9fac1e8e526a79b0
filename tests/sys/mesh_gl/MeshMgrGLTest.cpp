// Mesh manager on a 128 x 128 framebuffer: cube meshes (scaled by 20, +z face
// cyan) of a generated bank drawn into the game-scene environment, which
// draws through camera slot 5 (eye at z 100 looking at the origin), with the
// game's per-frame order of draws.
#include "BmpWrite.h"
#include "CamMgr.h"
#include "DvPrimitiveGLFixture.h"
#include "DvScreen.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "MeshMgr.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace meshtest;

namespace {

const Rgba kCyan = {0, 255, 255, 255};
constexpr int kGameCamera = 5;

class MeshManagerGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bank_ = std::make_unique<MeshBankRunning>(MakeCubeBank(), false);
        ASSERT_TRUE(bank_->Ok());
        // The game pass draws through slot 5, set up as the fixture's camera.
        CamMgrInit();
        DvCamera* cam = CamMgr_GetCameraPtr(kGameCamera);
        const PxVector eye(0, 0, 100, 1), target(0, 0, 0, 1);
        cam->SetLookAt(&eye, &target);
        cam->SetQNFovy(0x2000);
        cam->SetQNAspect(1.0f);
        cam->SetQNZNear(1.0f);
        cam->SetQNZFar(1000.0f);
        DvScreen* screen = CamMgr_GetScreenPtr(kGameCamera);
        screen->SetRect(0, 0, kSize, kSize);
        screen->SetCenter(kSize / 2, kSize / 2);
        ASSERT_TRUE(CamMgr_SetCam(env_.get(), kGameCamera));
        man_ = std::make_unique<CMeshManager>();
        man_->Create();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            man_.reset();
            CamMgrExit();
            bank_.reset();
        }
        DvPrimitiveGL::TearDown();
    }
    CMesh* Add(int category, float x, float y = 0, float z = 0)
    {
        auto* mesh = new CMesh(kBank, kModelObject, -1, 0);
        mesh->SetCategory(category);
        PxMatrix* w = mesh->GetWorldMatrix();
        w->m[0] = w->m[5] = w->m[10] = 20.0f;
        w->m[12] = x, w->m[13] = y, w->m[14] = z;
        EXPECT_EQ(man_->Add(mesh), 1);
        return mesh;
    }
    // The game's draws of one frame into the game-scene pass; no shadow map
    // is enabled without a shadow manager. With warm, the warm-up of those
    // meshes after the frame's own draws; entries_ keeps the frame's entries.
    void GameFrame(const std::vector<CMesh*>* warm = nullptr)
    {
        DvEnv* env = env_.get();
        DvSystemBeginFrame();
        man_->BeginDraw();
        Draws(this);
        if (warm) man_->WarmUp(*warm, PxVector(0, 0, 0), &Draws, this);
        man_->DrawCircleShadowAll(env);
        entries_ = env->GetEntryNum();
        Render();
        DvSystemEndFrame();
    }
    static void Draws(void* self)
    {
        auto* t = static_cast<MeshManagerGL*>(self);
        DvEnv* env = t->env_.get();
        t->man_->DrawAll(env, 3, 1, -1);
        t->man_->DrawAll(env, 3, 0, -1);
        t->man_->DrawAll(env, 0, 4, -1);
        t->man_->DrawAll(env, 1, 5, -1);
        t->man_->DrawAll(env, 0, 6, -1);
    }
    std::vector<Rgba> Picture()
    {
        std::vector<Rgba> all;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) all.push_back(Pixel(x, y));
        return all;
    }
    PxSint32 entries_ = 0;
    // Column and row of a world point on the plane z = 10 (a cube's front face at z 0).
    static int Col(float x) { return int(kSize / 2 + x * (kSize / 2) / (90.0f * 0.41421356f)); }
    static int Row(float y) { return int(kSize / 2 - y * (kSize / 2) / (90.0f * 0.41421356f)); }
    Rgba At(float x, float y = 0) { return Pixel(Col(x), Row(y)); }
    static bool Tinted(const Rgba& p) { return p[0] > 64 && p[1] < 224 && p[2] < 224; }

    std::unique_ptr<MeshBankRunning> bank_;
    std::unique_ptr<CMeshManager> man_;
};

TEST_F(MeshManagerGL, TheGameOrderDrawsItsCategoriesAndLeavesTwoAndThreeOut)
{
    const struct { int category; float x, y; bool drawn; } cases[] = {
        {0, -25, 25, true}, {1, 0, 25, true},  {2, 25, 25, false}, {3, -25, 0, false},
        {4, 0, 0, true},    {5, 25, 0, true},  {6, -25, -25, true},
    };
    for (const auto& c : cases) Add(c.category, c.x, c.y);
    GameFrame();
    for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), c.drawn ? kCyan : kBlack) << "category " << c.category;
    man_->ShowAll(0);
    GameFrame();
    for (const auto& c : cases) EXPECT_EQ(At(c.x, c.y), kBlack) << c.category;
}

TEST_F(MeshManagerGL, AFlashTintsForItsCountOfDrawsAndTheFogComesBack)
{
    CMesh* enemy = Add(1, -20);
    Add(0, 20);   // drawn after the flashing mesh in every frame
    env_->SetFogEnable(0);
    DvColorReal red{1.0f, 0.0f, 0.0f, 0.5f};
    enemy->Flash(7, &red);

    GameFrame();   // five draws a frame: 7 -> 2
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    EXPECT_TRUE(WriteBmp24("meshmgr-flash.bmp", rgba.data(), kSize, kSize, 4, true));   // to look at
    EXPECT_TRUE(Tinted(At(-20))) << At(-20)[0] << "," << At(-20)[1] << "," << At(-20)[2];
    EXPECT_EQ(At(20), kCyan);
    EXPECT_EQ(enemy->GetFlashFrame(), 2u);
    EXPECT_EQ(env_->GetFogEnable(), 0);

    GameFrame();   // drawn by the first call at 2, then 1 -> 0
    EXPECT_TRUE(Tinted(At(-20)));
    EXPECT_EQ(enemy->GetFlashFrame(), 0u);

    GameFrame();
    EXPECT_EQ(At(-20), kCyan);
    EXPECT_EQ(At(20), kCyan);
}

TEST_F(MeshManagerGL, AMeshBeyondTheDistanceSwitchesToItsSecondLevelFromTheNextFrame)
{
    // Level 1 is the cube with its node hidden, so the switch shows as nothing drawn.
    CMesh* mesh = Add(0, 0, 0, -50);   // view depth -150
    mesh->SetLodObject(1, kBank, kModelObject, -1, 0);
    mesh->SetLodLevel(1);
    ASSERT_EQ(mesh->SetNodeHide(0, 1), 1);
    mesh->SetLodLevel(0);

    GameFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kCyan);   // drawn at level 0, then switched
    GameFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kBlack);

    mesh->GetWorldMatrix()->m[14] = 0.0f;   // depth -100: not beyond
    GameFrame();
    GameFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kCyan);

    man_->SetLodDistance(-90.0f);
    GameFrame();
    GameFrame();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2), kBlack);
}

TEST_F(MeshManagerGL, TwoMeshesOfOneEntryDrawAsOneInstancedBatch)
{
    Add(0, -20);
    Add(0, 20);
    man_->SetMultiDraw(1);
    GameFrame();
    EXPECT_EQ(man_->GetMultiDrawModelNum(), 2u);
    EXPECT_EQ(At(-20), kCyan);
    EXPECT_EQ(At(20), kCyan);
    EXPECT_EQ(At(0), kBlack);
}

TEST_F(MeshManagerGL, ATranslucentMeshDrawsAtItsAlphaOnlyWhileBelowTheLimit)
{
    // The model material alpha reaches the written alpha (the cube's material does not blend).
    CMesh* mesh = Add(0, -20);
    Add(0, 20);
    mesh->SetAlpha(0.5f);
    GameFrame();
    const Rgba p = At(-20);
    EXPECT_EQ((Rgba{p[0], p[1], p[2], 0}), (Rgba{0, 255, 255, 0}));
    EXPECT_NEAR(double(p[3]), 128.0, 2.0);
    EXPECT_EQ(At(20), kCyan);   // the next draw is opaque again
    mesh->SetAlpha(0.99f);
    GameFrame();
    EXPECT_EQ(At(-20), kCyan);
}

TEST_F(MeshManagerGL, TheWarmUpDrawsEveryMeshNotShownAtEachLevelWithoutAPixel)
{
    // Shown: one listed mesh. Not shown: one listed but disabled, one never
    // listed (a sleeping object's), one with a second level; the shown mesh's
    // second level is drawn too. All in view, where a drawn pixel would show.
    CMesh* shown = Add(0, -25);
    shown->SetLodObject(1, kBank, kModelObject, -1, 0);
    CMesh* disabled = Add(1, 0, 25);
    disabled->SetEnable(0);
    auto sleeping = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
    sleeping->SetCategory(4);
    PxMatrix* w = sleeping->GetWorldMatrix();
    w->m[0] = w->m[5] = w->m[10] = 20.0f;
    w->m[13] = -25.0f;
    const PxMatrix sleepingPlace = *w;
    auto levels = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
    levels->SetCategory(5);
    levels->SetLodObject(1, kBank, kModelObject, -1, 0);
    levels->SetLodLevel(0);
    levels->SetEnable(0);

    GameFrame();
    const std::vector<Rgba> plain = Picture();
    const PxSint32 plainEntries = entries_;
    EXPECT_EQ(At(-25), kCyan);
    EXPECT_EQ(At(0, 25), kBlack);
    EXPECT_EQ(At(0, -25), kBlack);

    const std::vector<CMesh*> all = {shown, disabled, sleeping.get(), levels.get()};
    GameFrame(&all);
    // Level 0: disabled, sleeping, levels; level 1: shown, levels.
    EXPECT_EQ(entries_, plainEntries + 5);
    EXPECT_EQ(Picture(), plain);
    // Each mesh as it was; the list as it was.
    EXPECT_EQ(man_->Count(), 2u);
    EXPECT_EQ(man_->Get(0), shown);
    EXPECT_EQ(man_->Get(1), disabled);
    EXPECT_EQ(disabled->GetEnable(), 0);
    EXPECT_EQ(sleeping->GetEnable(), 1);   // a mesh is made enabled; this one was never listed
    EXPECT_EQ(levels->GetEnable(), 0);
    EXPECT_EQ(levels->GetObject3D(), levels->GetLodObject3D(0));
    EXPECT_EQ(shown->GetObject3D(), shown->GetLodObject3D(0));
    EXPECT_EQ(0, std::memcmp(sleeping->GetWorldMatrix(), &sleepingPlace, sizeof sleepingPlace));
    EXPECT_EQ(shown->GetWorldMatrix()->m[12], -25.0f);

    // The next frame without the warm-up draws what the list shows, as before.
    GameFrame();
    EXPECT_EQ(entries_, plainEntries);
    EXPECT_EQ(Picture(), plain);
}

TEST_F(MeshManagerGL, EveryMeshMadeIsListedAsLiveUntilItIsDeleted)
{
    const size_t before = CMesh_LiveMeshes().size();
    auto a = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
    auto b = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
    ASSERT_EQ(CMesh_LiveMeshes().size(), before + 2);
    EXPECT_EQ(CMesh_LiveMeshes()[before], a.get());
    EXPECT_EQ(CMesh_LiveMeshes()[before + 1], b.get());
    a.reset();
    ASSERT_EQ(CMesh_LiveMeshes().size(), before + 1);
    EXPECT_EQ(CMesh_LiveMeshes()[before], b.get());
}

}  // namespace
