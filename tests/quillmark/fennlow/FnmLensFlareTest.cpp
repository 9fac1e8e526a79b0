// The lens flare module: elements on the line from the light through the
// screen centre, their movement, alpha bands and the halation.
#include "FnmLensFlare.h"
#include "FnmMaterialColor.h"
#include "FnmTestSupport.h"
#include "QmkMath.h"

#include <cmath>
#include <string>

namespace {

class LensFlareTest : public fnmtest::Geometry {
protected:
    LensFlareTest()
    {
        QmkEnv* env = QmkEnvGet();
        env->SetScreenSize(200, 100);
        QmMatrix proj;
        QmkMatrixUnit(&proj);
        proj.m[0] = proj.m[5] = 0.1f;
        env->SetProjectionMatrix(&proj);
        QmMatrix view;
        QmkMatrixUnit(&view);
        view.m[12] = 3.0f, view.m[13] = 2.0f, view.m[14] = -10.0f;  // the light off the centre
        env->SetCurrentMatrix(&view);
    }
    // An element at `pos` on the line, moving by `speed` from frame `from`.
    static std::string Element(float pos, float speed = 0.0f, float from = -1.0f)
    {
        char buf[200];
        std::snprintf(buf, sizeof buf, "[0,%.2f,%.2f,%.2f,0.0,1.0,1.0,1.0,20.0,0.0,10.0,1.0,5.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0]",
                      pos, speed, from);
        return buf;
    }
    _fnmLensFlare* Start613(const std::string& fields, const std::string& leaf = "x0=0")
    {
        if (!Start("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 flags=2 " + leaf +
                   "\nres list=DTX index=0\nmomlist id=0\nmom id=613 " + fields + "\n"))
            return nullptr;
        Frame();
        return Mom<_fnmLensFlare>();
    }
    static float Cx(const _fnmLensFlare::_Polygon& p) { return (p.Vtx[0].GetX() + p.Vtx[3].GetX()) / 2; }
    static float Cy(const _fnmLensFlare::_Polygon& p) { return (p.Vtx[0].GetY() + p.Vtx[3].GetY()) / 2; }
};

TEST_F(LensFlareTest, ElementsLieOnTheLineFromTheLightThroughTheCentre)
{
    _fnmLensFlare* m = Start613("p.elements=[" + Element(0.0f) + "," + Element(1.0f) + "," + Element(2.0f) + "," +
                                Element(0.5f) + "]");
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(m->CheckError());
    ASSERT_EQ(m->GetElementNum(), 4);
    // The view moves the light by (3, 2), the projection scales it by 0.1:
    // (0.3 x 100 + 100, -0.2 x 50 + 50) on the 200 x 100 screen.
    const float lx = 130.0f, ly = 40.0f;
    const auto* e = m->GetElements();
    EXPECT_FLOAT_EQ(Cx(e[0]), lx);
    EXPECT_FLOAT_EQ(Cy(e[0]), ly);
    EXPECT_FLOAT_EQ(Cx(e[1]), 100.0f);
    EXPECT_FLOAT_EQ(Cy(e[1]), 50.0f);
    EXPECT_FLOAT_EQ(Cx(e[2]), 200.0f - lx) << "mirrored across the centre";
    EXPECT_FLOAT_EQ(Cy(e[2]), 100.0f - ly);
    EXPECT_FLOAT_EQ(Cx(e[3]), (lx + 100.0f) / 2);
    EXPECT_EQ(e[0].Entry._Point, 4u);
    EXPECT_EQ(e[0].Entry._Surface, 0);
    EXPECT_EQ(e[0].Entry._bUseMatrix, 0u);
}

TEST_F(LensFlareTest, AnElementMovesFromItsStartFrameOnly)
{
    _fnmLensFlare* m = Start613("p.elements=[" + Element(0.0f, 0.1f, 3.0f) + "," + Element(0.0f, 0.1f, -1.0f) + "]");
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < 5; ++i) Frame();
    // Draw counter 0..5: the first moves at 3, 4, 5.
    EXPECT_NEAR(m->GetTexPos(0), 0.3f, 1e-5f);
    EXPECT_EQ(m->GetTexPos(1), 0.0f);
}

TEST_F(LensFlareTest, AlphaFallsInBandsFromTheLight)
{
    _fndMomParam e[20] = {};
    const float words[20] = {0, 0, 0, 0, 0, 1, 1, 1, 1.0f, 0.0f, 0.5f, 0.5f, 0.25f, 1.0f, 1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 20; ++i) e[i].fnd_f32 = words[i];
    EXPECT_EQ(_fnmLensFlare::_ElementAlpha(255, 0.1f, e), 255);
    EXPECT_EQ(_fnmLensFlare::_ElementAlpha(255, 0.375f, e), 191);
    EXPECT_EQ(_fnmLensFlare::_ElementAlpha(255, 0.75f, e), 63);
    EXPECT_EQ(_fnmLensFlare::_ElementAlpha(255, 1.5f, e), 0);
}

// The light's z axis is the world's (the leaf does not turn): the camera seen
// from the light at an angle a to it fades every element by
// (cos a - 1) x 90 / span + 1, down to 0.
TEST_F(LensFlareTest, TheFacingFadeFollowsTheAngleBetweenTheLightAndTheCamera)
{
    struct Case { float x, z; int span; QmUint32 alpha; } cases[] = {
        {0, 50, 90, 255},   // straight on
        {50, 50, 90, 180},  // 45 degrees: 255 x 0.7071
        {50, 50, 45, 105},  // 45 degrees over a span of 45: 255 x 0.4142
        {50, 0, 90, 0},     // 90 degrees
        {50, 0, 0, 255},    // no span: no fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z) + " span " + std::to_string(c.span));
        QmkEnvGet()->GetCamera()->SetPosition(c.x, 0, c.z);
        _fnmLensFlare* m = Start613("p.facing=" + std::to_string(c.span) + " p.elements=[" + Element(0.0f) + "]");
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        EXPECT_EQ(m->GetElements()[0].Vtx[0]._Col & 0xFFu, c.alpha);
    }
}

TEST_F(LensFlareTest, WithoutReachTheHalationIsQueuedTransparent)
{
    _fnmLensFlare* m = Start613("p.reach=0.0 p.strength=1.0 p.elements=[" + Element(0.0f) + "]");
    ASSERT_NE(m, nullptr);
    const auto& h = m->GetHalation();
    EXPECT_EQ(h.Vtx[0]._Col, 0xFFFFFF00u);
    EXPECT_EQ(h.Vtx[3].GetX(), 200.0f);
    EXPECT_EQ(h.Vtx[3].GetY(), 100.0f);
    m = Start613("p.reach=4.0 p.strength=0.5 p.elements=[" + Element(0.0f) + "]");
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->GetHalation().Vtx[0]._Col & 0xFF, 0u);
    EXPECT_LE(m->GetHalation().Vtx[0]._Col & 0xFF, 127u);
}

// The halation's alpha on the Part's rule: the light 31.623 pixels from the
// centre of the 200 x 100 screen, half a width 100 pixels; faded by the last
// element's facing factor and held within 0 and the strength.
TEST_F(LensFlareTest, TheHalationFadesWithTheLightsDistanceFromTheCentre)
{
    struct Case { const char* fields; float camx, camz; QmUint32 alpha; } cases[] = {
        {"p.reach=4.0 p.strength=0.5", 0, 50, 117},               // 127.5 x (1 - 31.623 / 400)
        {"p.reach=4.0 p.strength=0.5 p.facing=90", 50, 50, 82},   // 117 x 0.7071
        {"p.reach=-1.0 p.strength=0.5", 0, 50, 127},              // past the strength: held at it
        {"p.reach=0.1 p.strength=1.0", 0, 50, 0},                 // beyond the reach: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        QmkEnvGet()->GetCamera()->SetPosition(c.camx, 0, c.camz);
        _fnmLensFlare* m = Start613(std::string(c.fields) + " p.elements=[" + Element(0.0f) + "]");
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        const auto& h = m->GetHalation();
        for (int v = 0; v < 4; ++v) EXPECT_EQ(h.Vtx[v]._Col, 0xFFFFFF00u | c.alpha) << "vertex " << v;
        EXPECT_EQ(h.Entry._Point, 4u);
    }
}

// The element's size points, given far one first, are sorted by distance
// and held outside; the camera's two scale points scale that. The light lies
// 0.31623 half-widths from the centre, the camera 50 from the light.
TEST_F(LensFlareTest, TheSizeFollowsTheScreenDistanceAndTheCameraDistance)
{
    struct Case { float pos; const char* camscale; float scale; } cases[] = {
        {0.0f, "0,1,1,1", 1.0f},        // on the light: below the near point
        {1.0f, "0,1,1,1", 1.58114f},    // 1 + (0.31623 - 0.2) / 0.4 x 2
        {2.0f, "0,1,1,1", 3.0f},        // beyond the far point
        {0.0f, "0,1,100,2", 1.5f},      // the camera halfway between its points
        {1.0f, "100,4,200,8", 6.32456f},   // the camera nearer than both: the near factor
        {0.0f, "10,2,20,0.5", 0.5f},    // farther than both: the far factor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos) + " camscale " + c.camscale);
        char element[200];
        std::snprintf(element, sizeof element,
                      "[0,%.2f,0.0,-1.0,0.6,3.0,0.2,1.0,20.0,0.0,10.0,1.0,5.0,1.0,1.0,1.0,1.0,1.0,1.0,1.0]", c.pos);
        _fnmLensFlare* m = Start613(std::string("p.camscale=") + c.camscale + " p.elements=[" + element + "]");
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        EXPECT_NEAR(m->GetScale(), c.scale, 1e-4f);
    }
}

// A grey element (0.5 on each channel) combined with the leaf's material
// colour (0.2, 0.4, 0.8, alpha 0.5, set by the module before it) in the
// module's mode, kept within 0..1; the alpha byte is the band's: the
// material's 127 on the light. Without that module the grey stays as drawn.
TEST_F(LensFlareTest, TheElementColourIsCombinedWithTheMaterialColourInTheModulesMode)
{
    ASSERT_TRUE(moms->AttachMomentum(_fnmMaterialColorNormal::SetUp, _fnmMaterialColorNormal::GetId));
    struct Case { const char* material; int mode; QmColor colour; } cases[] = {
        {"mom id=200 params=0.2,0.4,0.8,0.5,0,0\n", 0, 0x1933667Fu},   // multiplied: 0.1, 0.2, 0.4
        {"mom id=200 params=0.2,0.4,0.8,0.5,0,0\n", 1, 0xB2E5FF7Fu},   // added: 0.7, 0.9 and 1.3 held at 1
        {"mom id=200 params=0.2,0.4,0.8,0.5,0,0\n", 2, 0x4C19007Fu},   // subtracted: 0.3, 0.1 and -0.3 held at 0
        {"", 1, 0x7F7F7FFFu},
    };
    const std::string element = "[0,0.0,0.0,-1.0,0.0,1.0,1.0,1.0,20.0,0.0,10.0,1.0,5.0,1.0,0.5,0.5,0.5,0.5,0.5,0.5]";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.material) + " mode " + std::to_string(c.mode));
        ASSERT_TRUE(Start("trunk id=0\nbranch id=0 flags=1\nleaf id=0 restype=8 x0=0\nres list=DTX index=0\nmomlist id=0\n" +
                          std::string(c.material) + "mom id=613 p.colormode=" + std::to_string(c.mode) +
                          " p.elements=[" + element + "]\n"));
        Frame();
        const _fnmLensFlare* m = nullptr;
        for (_fnkMomBase* b = Leaf()->_getMomList(); b; b = b->_getNext())
            if (b->GetTag() == QMK_TAG('M', 'L', 'F', 'L')) m = static_cast<const _fnmLensFlare*>(b);
        ASSERT_NE(m, nullptr);
        ASSERT_FALSE(m->CheckError());
        EXPECT_EQ(m->GetElements()[0].Vtx[0]._Col, c.colour);
    }
}

TEST_F(LensFlareTest, ShortElementSetsAreRefused)
{
    _fnmLensFlare* m = Start613("p.elements=[[0,0.5,0.0]]");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->CheckError());
    EXPECT_EQ(m->GetElementNum(), 0);
}

}  // namespace
