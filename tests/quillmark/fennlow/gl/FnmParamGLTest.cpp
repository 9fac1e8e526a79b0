// Parameter modules against a real GL context: the fog module's state in GL,
// and the ring sample's quads drawn on their circle, not at its centre.
#include "../../../fuzz/FuzzExact.h"
#include "../../kernel/QmkRuntimeFixture.h"
#include "FbdaSamples.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "FnmParamRegister.h"
#include "Prim/qnPrimitive.h"
#include "QmkEnv.h"
#include "QmkMath.h"
#include "QmkRBLSystem.h"
#include "QmkServer.h"
#include "Draw/qnFog.h"
#include "qnGLFixture.h"

#include <cstring>

namespace {

// Runs effects written as text through the whole path, from parser to binary image to trunk to GL,
// and then asks GL what happened. SetUp installs a camera and the servers, and Play builds an
// effect and steps it frame by frame. The trunk is gone when Play returns, so the tests look at
// what outlives it: the fog state and the pixels of the last frame. LitAt relies on the same
// projection that SetUp installs, so the two must change together.
class FnmParamGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        // The base fixture may skip the test. Nothing below is then created, and TearDown makes
        // the same check before it releases anything.
        if (IsSkipped()) return;
        qnMakeOrthoMatrix(&proj_, -4, 4, -4, 4, 0.1f, 100.0f);
        qnSetProjection(&proj_, QNE_PROJECTION_TYPE_ORTHO);
        QmMatrix view;
        QmkMatrixUnit(&view);
        // Moves the world 10 units down -z, so the plane z = 0 lies between the near (0.1) and far
        // (100) planes.
        view.m[14] = -10.0f;
        QmkEnv* env = QmkEnvGet();
        env->SetCurrentMatrix(&view);
        env->SetScreenSize(kSize, kSize);
        QmMatrix p;
        std::memcpy(p.m, proj_.m, sizeof p.m);
        env->SetProjectionMatrix(&p);
        essences_ = new QmkEssenceServer();
        spangles_ = new QmkSpangleServer(0);
        QmkSetupQuillmarkRBLSystem(essences_, spangles_);
        moms_ = new FnkMomServer();
        FnmRegisterParamMomentums(moms_);
        FnkSetDefaultMomentumServer(moms_);
    }
    void TearDown() override
    {
        // Releases in the reverse order of SetUp: the default server is unset before moms_ is
        // deleted, and the RBL system is shut down before the two servers it was given.
        if (!IsSkipped()) {
            FnkEraseDefaultMomentumServer();
            delete moms_;
            QmkExitQuillmarkRBLSystem();
            delete spangles_;
            delete essences_;
        }
        QnGLTest::TearDown();
    }
    // Whether the pixel of world point (x, y) has any colour.
    bool LitAt(float x, float y)
    {
        // Maps the world range -4..4 onto 0..kSize: x = 2.5 gives 6.5 / 8 = 0.8125 of the width.
        // Points must stay below 4, where the index would reach kSize. GL counts rows from the
        // bottom, so y needs no flip.
        const int px = int((x + 4.0f) / 8.0f * float(kSize)), py = int((y + 4.0f) / 8.0f * float(kSize));
        uint8_t rgba[4] = {};
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return (rgba[0] | rgba[1] | rgba[2]) != 0;
    }
    // Plays `text` (with `pack`) for `frames` frames and leaves the last drawn.
    void Play(const std::string& text, const std::vector<fbda::Resource>& pack, int frames)
    {
        const fbda::Bytes d = fbda::Write(*fbda::Parse(text, nullptr));
        const fbda::Bytes p = fbda::WritePack(pack);
        const fuzzsupport::Exact data(d), packImage(p);
        FnkDataInst inst(data.As<QmChunk>(), QmUint32(d.size()), 0, 0);
        if (!pack.empty()) {
            ASSERT_EQ(inst.AttachResource(packImage.As<QmChunk>(), QmUint32(p.size())), 1u);
        }
        FnkTrunk trunk(1.0f);
        ASSERT_TRUE(trunk.Start(&inst, 0, nullptr, nullptr, nullptr));
        for (int f = 0; f < frames; ++f) {
            // Clearing comes before the draw and not after it, so the last frame is still there
            // for LitAt.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            trunk.ServerExec(1.0f);
            trunk.ServerDraw();
            trunk.ServerPostExec();
        }
    }
    QmkRuntime runtime_{8u << 20};
    QNS_MATRIX44 proj_;
    QmkEssenceServer* essences_ = nullptr;
    QmkSpangleServer* spangles_ = nullptr;
    FnkMomServer* moms_ = nullptr;
};

}  // namespace

TEST_F(FnmParamGLTest, TheFogModuleSetsSwitchColourAndRangeOnTheDrawPass)
{
    const std::string fx = "trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8\nmomlist id=0\n"
                           "mom name=FogSet params=%d\n";
    std::string on = fx;
    // The "%d" is only a marker swapped out by text replacement. The values are switch, near, far,
    // red, green and blue.
    on.replace(on.find("%d"), 2, "1,-10.0,50.0,0.25,0.5,0.75");
    Play(on, {}, 2);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLfloat c[4] = {}, end = 0, start = 0;
    glGetFloatv(GL_FOG_COLOR, c);
    glGetFloatv(GL_FOG_END, &end);
    glGetFloatv(GL_FOG_START, &start);
    EXPECT_NEAR(c[0], 0.25f, 1e-3f);
    EXPECT_NEAR(c[2], 0.75f, 1e-3f);
    EXPECT_FLOAT_EQ(start, 10.0f);  // the absolute value of near
    EXPECT_FLOAT_EQ(end, 50.0f);
    // Switched off, it still sets the colour and the range (kept by the
    // library for the next time fog is on).
    std::string off = fx;
    off.replace(off.find("%d"), 2, "0,20.0,-80.0,0.5,0.125,1.0");
    Play(off, {}, 1);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    glGetFloatv(GL_FOG_COLOR, c);
    EXPECT_NEAR(c[0], 0.5f, 1e-3f);
    EXPECT_NEAR(c[1], 0.125f, 1e-3f);
    // With fog off the range is read from the library's own variables, not from GL.
    EXPECT_FLOAT_EQ(qngFogStart, 20.0f);
    EXPECT_FLOAT_EQ(qngFogEnd, 80.0f);   // the absolute value of far
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FnmParamGLTest, TheRingSampleDrawsItsQuadsOnTheCircle)
{
    for (const fbda::SampleEffect& s : fbda::SampleEffects()) {
        if (s.name != "ring") continue;
        Play(s.text, s.pack, 1);
        EXPECT_TRUE(LitAt(2.5f, 0.0f));
        EXPECT_TRUE(LitAt(-2.5f, 0.0f));
        // The point at 60 degrees on the circle of radius 2.5: 2.5 * cos 60 = 1.25 and 2.5 * sin
        // 60 = 2.165.
        EXPECT_TRUE(LitAt(1.25f, 2.165f));
        EXPECT_FALSE(LitAt(0.0f, 0.0f));
        EXPECT_FALSE(LitAt(3.9f, 3.9f));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return;
    }
    // Reached only when no sample has the name, so a renamed sample fails the test instead of
    // passing it unchecked.
    FAIL() << "no ring sample";
}
