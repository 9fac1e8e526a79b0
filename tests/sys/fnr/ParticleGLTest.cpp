// The particle manager and factory drawing real effects: the sample hit and
// explosion through the render groups into a pass probed by pixel, a tracker
// following a moving node, the texture cache shared between effects, and a
// missing texture making an inert effect, and effects made after the
// preload without their files.
#include "DvPrimitiveGLFixture.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "SysRenderPass.h"
#include "TpcSamples.h"
#include "fnr/npFactory.h"
#include "npParticle.h"
#include "Prim/qnPrimitive.h"

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every pass is the test's environment.
DvEnv* s_env = nullptr;
const SysRenderPassOps kPasses = {[](int) -> PxBool { return PX_TRUE; },
                                  [](int) {
                                      DvEnvSet(s_env);
                                      return s_env;
                                  },
                                  [](int) { return s_env; }, nullptr};

// An opaque green square of side 8 facing the camera that follows its
// effect's matrix for as long as the effect lives.
tpc::File Follower()
{
    tpc::Node q;
    q.flags = tpc::kFollow | tpc::kSingleColor;
    q.cycle = tpc::Cycle{1, 1, 1, 1, 0, 0, false, false, {}};
    q.lifespan = 1000;
    q.color[0] = tpc::Block::Fixed({0, 255, 0, 1});
    q.corner = {tpc::Block::Fixed({-4, 4, 0, 0}), tpc::Block::Fixed({4, 4, 0, 0}), tpc::Block::Fixed({-4, -4, 0, 0}),
                tpc::Block::Fixed({4, -4, 0, 0})};
    tpc::File f;
    f.children = {q};
    return f;
}

// A white textured square of side 8 facing +z, lit when asked.
tpc::File LitSquare(uint32_t extraFlags)
{
    tpc::File f = Follower();
    tpc::Node& q = f.children[0];
    q.flags |= tpc::kTextured | extraFlags;
    q.cuts = {tpc::Cut{0, 0.25f, 0.25f, 0.5f, 0.5f}};   // the texture's opaque middle
    q.texcoord = tpc::Block::CutSequence(0, {{0, 1}});
    q.color[0] = tpc::Block::Fixed({255, 255, 255, 1});
    return f;
}

class ParticleGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        if (IsSkipped()) return;
        root_ = fs::temp_directory_path() / ("np_gl_" + std::to_string(getpid()));
        fs::create_directories(root_);
        ASSERT_TRUE(tpc::WriteSampleEffects(root_.string()));
        const fs::path dir = root_ / "effect/particle";
        const tpc::Bytes follower = tpc::Write(Follower());
        std::ofstream(dir / "follow.tpc", std::ios::binary).write(reinterpret_cast<const char*>(follower.data()),
                                                                  std::streamsize(follower.size()));
        std::ofstream(dir / "follow.tph") << tpc::Descriptor("follow.tpc", {});
        std::ofstream(dir / "notex.tph") << tpc::Descriptor("follow.tpc", {"particle.dds", "missing.dds"});
        for (const auto& [name, flags] : {std::pair<const char*, uint32_t>{"lit", tpc::kLit}, {"plain", 0u},
                                          {"axis", tpc::kAxisBillboard}}) {
            const tpc::Bytes b = tpc::Write(LitSquare(flags));
            std::ofstream(dir / (std::string(name) + ".tpc"), std::ios::binary)
                .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
            std::ofstream(dir / (std::string(name) + ".tph")) << tpc::Descriptor(std::string(name) + ".tpc", {"particle.dds"});
        }
        std::ofstream(root_ / "effect/property.tbl", std::ios::app)
            << "[FOLLOW]\ntype = 3D\naxp = follow.tph\ntrack = 1\nzenable = 1\ndie = 0\n\n"
            << "[NOTEX]\ntype = 3D\naxp = notex.tph\n\n"
            << "[LIT]\ntype = 3D\naxp = lit.tph\nzenable = 1\n\n"
            << "[PLAIN]\ntype = 3D\naxp = plain.tph\nzenable = 1\n\n"
            << "[AXIS]\ntype = 3D\naxp = axis.tph\nzenable = 1\n";
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_STDIO));
        s_env = env_.get();
        SysRenderPass_SetOps(&kPasses);
        npFactory::destroy();
        factory_ = npFactory::instance();
        factory_->SetDataRoot(root_.string() + "/");
        factory_->Build(0);
        manager_ = new ostrelManager;
        manager_->Initialize();
        factory_->SetManager(manager_, true);   // the test-mode set-up: no soft-particle pass
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            factory_->SetManager(nullptr, false);
            npFactory::destroy();
            SysRenderPass_SetOps(nullptr);
            s_env = nullptr;
            PxFileServerFinish();
            fs::remove_all(root_);
        }
        DvPrimitiveGL::TearDown();
    }
    // Frames of the game: the update, then the draw into the pass, rendered.
    void Frames(int n)
    {
        system_->NextFrame();   // the last frame's batches go
        for (int i = 0; i < n; ++i) manager_->UpdateAll();
        manager_->DrawAll();
        Render();
    }
    // Pixels of the columns [x0, x1) that are not black.
    int Lit(int x0, int x1)
    {
        int lit = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgba p = Pixel(x, y);
                lit += p[0] + p[1] + p[2] > 30;
            }
        return lit;
    }

    fs::path       root_;
    npFactory*     factory_ = nullptr;
    ostrelManager* manager_ = nullptr;
    PxCaptureOutput out_;
};

}  // namespace

TEST_F(ParticleGL, AHitAndAnExplosionAreDrawn)
{
    // Halfway to the camera: x -10 lands at column 33, x 10 at column 95.
    ZtMatrixQNGL right = PX_UNIT_MATRIX;
    right.m[12] = 10;
    right.m[14] = 50;
    ostrelParticle* hit = factory_->CreateHit("EF_3D_HT_ENEMY", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(-10, 0, 50));
    ostrelParticle* boom = factory_->Create3D("EF_3D_EXP_M_A", right);
    ASSERT_NE(hit->GetComposite(), nullptr);
    ASSERT_NE(boom->GetComposite(), nullptr);
    EXPECT_EQ(manager_->CachedTextureCount(), 1u);   // one texture file for both
    Frames(4);
    EXPECT_GT(hit->GetComposite()->m_nStack, 5u);
    EXPECT_GT(boom->GetComposite()->m_nStack, 5u);
    const int left = Lit(0, 56), middle = Lit(60, 68), rightSide = Lit(72, 128);
    EXPECT_GT(left, 60);
    EXPECT_GT(rightSide, 250);
    EXPECT_LT(middle, left);
    // The explosion is orange: red over green over blue where it is bright.
    int orange = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 72; x < kSize; ++x) {
            const Rgba p = Pixel(x, y);
            orange += p[0] > 120 && p[0] > p[1] && p[1] > p[2];
        }
    EXPECT_GT(orange, 150);
}

// The explosion close to the camera, its quads cut to the part of the
// texture that is not clear: the same picture as the whole quads give, for
// fewer fragments shaded. An alpha test that keeps alpha 0 keeps them whole.
TEST_F(ParticleGL, QuadsCutToTheirTexturesClearCornersDrawTheSamePicture)
{
    ZtMatrixQNGL near = PX_UNIT_MATRIX;
    near.m[14] = 90;
    ostrelParticle* boom = factory_->Create3D("EF_3D_EXP_M_A", near);
    ASSERT_NE(boom->GetComposite(), nullptr);
    npTEXTURE* texture = boom->GetTextures()[0];
    ASSERT_NE(texture, nullptr);
    for (npFLOAT c : texture->m_fClear) EXPECT_FLOAT_EQ(c, 9.0f / 32 - 0.0625f / 32);   // the sample particle's
    const npFLOAT clear[4] = {texture->m_fClear[0], texture->m_fClear[1], texture->m_fClear[2], texture->m_fClear[3]};
    GLuint query = 0;
    glGenQueries(1, &query);
    // One draw of the effect as it stands: its picture, the fragments shaded,
    // and how many of the quads queued went as the cut octagon.
    int octagons = 0, quads = 0;
    auto draw = [&](std::vector<Rgba>& picture) {
        system_->NextFrame();
        manager_->DrawAll();
        octagons = quads = 0;
        for (PxSint32 e = 0; e < env_->GetEntryNum(); ++e) {
            if (env_->_getEntry(e)->_getDrawCallbackFunc() != _dvDrawPrimitive) continue;
            for (const DvPrimitiveEntryUnit* u = Work(e)->_dv_top; u; u = u->_dv_next) {
                octagons += u->_dv_num_corner == 8;
                quads += u->_dv_num_corner == 4;
            }
        }
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);   // not black, so that any blend of alpha 0 would show
        glClear(GL_COLOR_BUFFER_BIT);
        env_->Render(PX_TRUE);
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint shaded = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &shaded);
        picture.clear();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) picture.push_back(Pixel(x, y));
        return shaded;
    };
    Frames(6);
    std::vector<Rgba> cut, whole, kept;
    const GLuint cutShaded = draw(cut);
    EXPECT_GT(octagons, 10);
    EXPECT_EQ(quads, 0);
    for (npFLOAT& c : texture->m_fClear) c = 0.0f;
    const GLuint wholeShaded = draw(whole);
    EXPECT_EQ(octagons, 0);
    for (int k = 0; k < 4; ++k) texture->m_fClear[k] = clear[k];
    qnSetPrimitive3DAlphaFuncGL(GL_ALWAYS, 0.0f);
    const GLuint keptShaded = draw(kept);
    EXPECT_EQ(octagons, 0);
    qnSetPrimitive3DAlphaFuncGL(GL_GREATER, 0.0f);
    glDeleteQueries(1, &query);
    // The cut draws what the whole quads drew, but for a rounding step of the
    // filtered texel in a few pixels, where the cut's triangles interpolate the
    // coordinates a little differently from the quad's two.
    int differ = 0, lit = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(int(cut[i][c]) - int(whole[i][c])), 1) << "pixel " << i;
        differ += cut[i] != whole[i];
        lit += whole[i][0] > whole[i][2] + 40;
    }
    EXPECT_LE(differ, int(cut.size()) / 200);
    EXPECT_GT(lit, int(cut.size()) / 4);   // the explosion fills much of the picture
    // On a picture this small the cut's extra triangle edges cost about what
    // its corners save (at 640 x 480 the play's explosions shade a ninth fewer).
    EXPECT_NE(cutShaded, wholeShaded);
    EXPECT_EQ(keptShaded, wholeShaded);
}

TEST_F(ParticleGL, TheEffectFollowsAMovingNode)
{
    ZtMatrixQNGL node = PX_UNIT_MATRIX;
    node.m[12] = -20;
    ostrelParticle* p = factory_->Create3D("FOLLOW", node);
    ASSERT_NE(p->GetComposite(), nullptr);
    Frames(1);
    // 45-degree view from z 100: x -20 lands at column 33, x 20 at column 95.
    EXPECT_EQ(Pixel(33, 64), kGreen);
    EXPECT_EQ(Pixel(95, 64), kBlack);
    node.m[12] = 20;
    Frames(1);
    EXPECT_EQ(Pixel(33, 64), kBlack);
    EXPECT_EQ(Pixel(95, 64), kGreen);
    EXPECT_FLOAT_EQ(p->GetMatrix().m[12], 20.0f);
    p->SetPause(true);   // paused: the tracker is not read
    node.m[12] = -20;
    Frames(1);
    EXPECT_EQ(Pixel(95, 64), kGreen);
}

TEST_F(ParticleGL, TexturesAreSharedAndOutliveTheirFirstEffect)
{
    ZtMatrixQNGL near = PX_UNIT_MATRIX;
    near.m[14] = 80;
    ostrelParticle* first = factory_->Create3D("EF_3D_SMOKE", near);
    ostrelParticle* second = factory_->Create3D("EF_3D_SMOKE", near);
    EXPECT_EQ(manager_->CachedTextureCount(), 1u);
    EXPECT_EQ(manager_->CachedObjectCount(), 1u);
    delete first;
    Frames(9);
    EXPECT_GT(second->GetComposite()->m_nStack, 0u);
    EXPECT_GT(Lit(0, 128), 50);
}

TEST_F(ParticleGL, AfterThePreloadPlayReadsNoEffectFile)
{
    // The power-on preload reads every effect once; the effects of play are
    // made from what it kept, the data tree gone from under them.
    while (factory_->Preload() < 100) {
    }
    out_.Clear();
    fs::remove_all(root_ / "effect/particle");
    ZtMatrixQNGL node = PX_UNIT_MATRIX;
    node.m[12] = -20;
    ostrelParticle* follow = factory_->Create3D("FOLLOW", node);
    ostrelParticle* boom = factory_->Create3D("EF_3D_EXP_M_A", PX_UNIT_MATRIX);
    ASSERT_NE(follow->GetComposite(), nullptr);
    ASSERT_NE(boom->GetComposite(), nullptr);
    EXPECT_EQ(out_.Text().find("Can not load"), std::string::npos) << out_.Text();
    Frames(1);
    EXPECT_EQ(Pixel(33, 64), kGreen);
}

// The drawing warm-up behind the fade: every effect's draws are made, so
// the renderer builds their code, but only through one pixel; once it ends
// the effects draw whole again.
TEST_F(ParticleGL, TheWarmUpsEffectsAreDrawnThroughOnePixel)
{
    ASSERT_LT(factory_->WarmUp(), 100);
    manager_->DrawAll();
    EXPECT_TRUE(env_->HasDrawScissor());
    // Without the box the same draws light much of the picture.
    env_->SetDrawScissor(nullptr);
    Render();
    const int whole = Lit(0, kSize);
    EXPECT_GT(whole, 500);
    system_->NextFrame();
    ASSERT_LT(factory_->WarmUp(), 100);
    manager_->DrawAll();
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    Render();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint primitives = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
    glDeleteQueries(1, &query);
    EXPECT_GT(primitives, 20u) << "the draws are made";
    EXPECT_LE(Lit(0, kSize), 1) << "of " << whole;
    GLboolean scissor = GL_TRUE;
    glGetBooleanv(GL_SCISSOR_TEST, &scissor);
    EXPECT_EQ(scissor, GL_FALSE) << "the render gives the scissor test back";
    system_->NextFrame();
    EXPECT_FALSE(env_->HasDrawScissor()) << "the box lasts one frame";
    while (factory_->WarmUp() < 100) {
    }
    factory_->Create3D("EF_3D_EXP_M_A", PX_UNIT_MATRIX);
    Frames(4);
    EXPECT_FALSE(env_->HasDrawScissor());
    EXPECT_GT(Lit(0, kSize), 50);
}

TEST_F(ParticleGL, AMissingTextureMakesAnInertEffectThatGoes)
{
    ostrelParticle* p = factory_->Create3D("NOTEX", PX_UNIT_MATRIX);
    EXPECT_EQ(p->GetComposite(), nullptr);
    EXPECT_TRUE(p->IsFinished());
    EXPECT_NE(out_.Text().find("[ostrelManager] can not load missing.dds\n"), std::string::npos);
    EXPECT_EQ(manager_->CachedTextureCount(), 1u);   // the one before it stays cached
    manager_->UpdateAll();
    EXPECT_EQ(manager_->ParticleCount(), 0u);
}

TEST_F(ParticleGL, LitQuadsTakeTheLightsDiffuseColour)
{
    ZtMatrixQNGL left = PX_UNIT_MATRIX, right = PX_UNIT_MATRIX;
    left.m[12] = -20;
    right.m[12] = 20;
    factory_->Create3D("LIT", left);
    factory_->Create3D("PLAIN", right);
    ostrelManager::LIGHT light = {};
    light.Diffuse = {1, 0, 0, 1};
    light.Direction = {0, 0, 1};   // towards the camera, along the quads' normal
    manager_->SetLight(light);
    Frames(1);
    const Rgba lit = Pixel(33, 64), plain = Pixel(95, 64);
    EXPECT_GT(lit[0], 200u);
    EXPECT_LT(lit[1], 30u);   // green and blue taken by the red light
    EXPECT_GT(plain[1], 200u);   // unlit: white
}

// Ambient light adds its share of the quad's own colour to the diffuse part,
// the light on a channel capped at full.
TEST_F(ParticleGL, AmbientLightAddsItsShareCappedAtFull)
{
    factory_->Create3D("LIT", PX_UNIT_MATRIX);
    ostrelManager::LIGHT light = {};
    light.Diffuse = {1, 0, 0, 1};
    light.Ambient = {0.5f, 0.5f, 0, 1};
    light.Direction = {0, 0, 1};   // towards the camera, along the quad's normal
    manager_->SetLight(light);
    Frames(1);
    const Rgba p = Pixel(64, 64);
    EXPECT_GT(p[0], 200u);   // 1 + 0.5 on red: capped at the quad's own red
    EXPECT_NEAR(int(p[1]), int(p[0]) / 2, 6);   // half of the same texel's green
    EXPECT_LT(p[2], 8u);
}

TEST_F(ParticleGL, WithoutALightDirectionLitQuadsStayUnlit)
{
    factory_->Create3D("LIT", PX_UNIT_MATRIX);
    Frames(1);   // the zero direction: no lighting
    EXPECT_GT(Pixel(64, 64)[1], 200u);
}

TEST_F(ParticleGL, AnAxisBillboardTurnsAboutItsYAxisToTheCamera)
{
    // The square turned 90 degrees about Y would be edge-on; the axis
    // billboard turns it back to face the camera.
    ZtMatrixQNGL turned = PX_UNIT_MATRIX;
    PxMatrixRotateY(turned, 16384);
    factory_->Create3D("AXIS", turned);
    ostrelParticle* plain = factory_->Create3D("PLAIN", turned);
    Frames(1);
    const int lit = Lit(52, 76);
    EXPECT_GT(lit, 110);   // about 12 x 12 pixels facing us; the plain one is edge-on
    EXPECT_LT(lit, 200);
    EXPECT_GT(Pixel(64, 64)[0], 200u);
    delete plain;
}

TEST_F(ParticleGL, TheProjectionSlotReadsOpenGL)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2, 3, 4);
    glMatrixMode(GL_MODELVIEW);
    float m[16];
    EXPECT_EQ(npGetTransformFMATRIX(manager_->GetNPContext(), NP_MATRIX_PROJECTION, m), 0u);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[10], 4.0f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
