// Immediate primitives and the debug print, probed in the framebuffer.
#include "Draw/qnFog.h"
#include "Prim/qnPrimitive.h"
#include "Prim/qnPrint.h"
#include "qnGLFixture.h"

#include <cmath>
#include <cstring>

namespace {

// Each test starts from the same perspective projection, clip range and BLEND mode. Tests draw
// through the primitive calls and read back pixels or GL state, so one that changes a library
// setting puts it back before it ends.
class qnPrimitiveGL : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        QNS_MATRIX44 p;
        qnMakePerspectiveMatrix(&p, 0x2000, 1.0f, 1.0f, 1000.0f);
        qnSetProjection(&p, QNE_PROJECTION_TYPE_PERSPECTIVE);
        // The clip range repeats the matrix's near and far distances, 1 and 1000. The priority
        // tests depend on it: -1 and -999 must draw, while -0.999 and -1000.5 must not.
        qnSetClipZ(1.0f, 1000.0f);
        qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    }
    // A small red triangle whose only covered pixel centre is (x, y).
    void Dot(float x, float y, float pri, Uint32 rgba = 0xFF0000FF)
    {
        // The legs are 1.2 pixels long from a corner at +0.1. Centre (0.5, 0.5) lies 0.4 along
        // each axis, and 0.4 + 0.4 is under 1.2, so it is covered. The next centres, at 1.5, lie
        // beyond the 1.3 vertices.
        const QNS_PRIM2D_PC v[3] = {{{x + 0.1f, y + 0.1f}, {rgba}}, {{x + 1.3f, y + 0.1f}, {rgba}},
                                    {{x + 0.1f, y + 1.3f}, {rgba}}};
        qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_OFF);
        qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_LIST, v, 3, pri);
        qnEndDrawPrimitive2D();
    }
    // Counts over the whole framebuffer, so a stray pixel anywhere shows up. Row order does not
    // matter because only a total is returned. Any colour with red above 128 counts, white
    // included.
    int RedPixels()
    {
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 128 ? 1 : 0;
        return n;
    }
};

TEST_F(qnPrimitiveGL, A2DVertexLandsOnItsPixelAtAnyPriority)
{
    // Fixed function runs first, because once BuildShaders has succeeded the later draws have
    // programs to use.
    for (bool shaders : {false, true}) {
        if (shaders) {
            ASSERT_EQ(BuildShaders(), 0);
        }
        for (float pri : {-1.0f, -37.5f, -999.0f}) {
            // Without this clear the dot of the previous priority would still be red at the same
            // pixel, and the checks would pass even if nothing were drawn.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            Dot(10.0f, 20.0f, pri);
            EXPECT_EQ(Pixel(10, 20)[0], 255u) << "pri " << pri << " shaders " << shaders;
            EXPECT_EQ(Pixel(11, 20)[0], 0u);
            EXPECT_EQ(Pixel(10, 21)[0], 0u);
            // The neighbour checks and the total together pin the dot to a single pixel. A shift
            // would fail the first check, and a larger footprint would fail this one.
            EXPECT_EQ(RedPixels(), 1) << "pri " << pri;
            // The vertex is sent at the view depth it was given.
            QNS_VECTOR v;
            // (64, 64) is the middle of the 128 pixel screen, so view x must come out near 0 at
            // any depth. The depth itself is compared exactly, since it is passed through and not
            // computed.
            qnMapPrimitive2DVertex(64.0f, 64.0f, pri, &v);
            EXPECT_NEAR(v.x, 0.0f, 1e-4f);
            EXPECT_EQ(v.z, pri);
        }
    }
}

// The clip coordinate of view coordinate v along a row of P (s, k, p), its
// sums rounded one at a time or fused, as the driver may form it.
float Clip(float v, float s, float k, float p, float z, bool fused)
{
    // As written, the plain form rounds k * z before adding it, while the fused form adds it
    // unrounded. The two can differ in the last bit, which is enough to push a border vertex past
    // w.
    return fused ? std::fma(k, z, s * v) + p : (s * v + k * z) + p;
}

TEST_F(qnPrimitiveGL, A2DVertexOnTheScreensEdgeStaysInsideTheClipVolume)
{
    // The cases below overwrite the global screen and projection directly. Both are copied here
    // and put back at the end, and since the loop uses only EXPECT checks, a failure does not skip
    // the restore.
    const QNS_SCREEN saved = qngScreen;
    const QNS_MATRIX44 savedP = qngProjectionMatrix;
    struct Case { float w, h; Angle32 fovy; bool offCentre; };
    for (const Case& c : {Case{128, 128, 0x2000, false}, Case{640, 480, 0x2000, false}, Case{1360, 768, 0x1C00, false},
                          Case{640, 480, 0x2000, true}}) {
        qngScreen.w = c.w, qngScreen.h = c.h, qngScreen.cx = c.w / 2, qngScreen.cy = c.h / 2;
        qnMakePerspectiveMatrix(&qngProjectionMatrix, c.fovy, c.w / c.h, 1.0f, 10000.0f);
        // m[8] and m[9] multiply z in the x and y rows. Nonzero values shift the view sideways and
        // bring the k * z term of Clip into play with its own rounding.
        if (c.offCentre) qngProjectionMatrix.m[8] = 0.125f, qngProjectionMatrix.m[9] = -0.0625f;
        const float* P = qngProjectionMatrix.m;
        int moved = 0;
        // The depth grows by a factor of 1.37 from -1 until it passes -10000, which gives 30
        // depths spread evenly by ratio. Many different mantissas are tried, and rounding depends
        // on those.
        for (float pri = -1.0f; pri > -10000.0f; pri *= 1.37f) {
            for (int i = 0; i <= 64; ++i) {
                // Points round the screen's border, and just beyond and inside it.
                const float t = c.w * float(i) / 64, u = c.h * float(i) / 64;
                // Each step gives one point on each of the four borders, one half a pixel beyond
                // the left and the right, and one half a pixel inside the top. Steps 0 and 64 also
                // reach the corners.
                const float pts[][2] = {{t, 0}, {t, c.h}, {0, u}, {c.w, u}, {-0.5f, u}, {c.w + 0.5f, u}, {t, 0.5f}};
                for (const auto& xy : pts) {
                    QNS_VECTOR v;
                    qnMapPrimitive2DVertex(xy[0], xy[1], pri, &v);
                    const float wc = P[11] * pri + P[15];
                    // Pixels become the range -1 to 1, with y flipped because screen y grows
                    // downwards. On a 640 x 480 screen, x = 0 gives (0 - 320) * 2 / 640 = -1 and y
                    // = 0 gives 240 * 2 / 480 = 1.
                    const float nx = (xy[0] - qngScreen.cx) * 2.0f / c.w, ny = (qngScreen.cy - xy[1]) * 2.0f / c.h;
                    // The projection solved backwards for view x and y: multiply by w, take off
                    // the z and constant terms, divide by the scale. The result is later compared
                    // for equality, so reordering these operations can break the test.
                    const float fx = (nx * wc - P[8] * pri - P[12]) / P[0], fy = (ny * wc - P[9] * pri - P[13]) / P[5];
                    const bool onScreen = std::fabs(nx) <= 1.0f && std::fabs(ny) <= 1.0f;
                    for (bool fused : {false, true}) {
                        const float w = fused ? std::fma(P[11], pri, P[15]) : wc;
                        const float cx = Clip(v.x, P[0], P[8], P[12], pri, fused);
                        const float cy = Clip(v.y, P[5], P[9], P[13], pri, fused);
                        // Points beyond the border are meant to fall outside the clip volume and
                        // are skipped here. For the rest no tolerance is allowed: a border point
                        // has |x| equal to w before rounding, so a single step too far would put
                        // it outside.
                        if (onScreen) {
                            EXPECT_LE(std::fabs(cx), w) << xy[0] << "," << xy[1] << " pri " << pri << " fused " << fused;
                            EXPECT_LE(std::fabs(cy), w) << xy[0] << "," << xy[1] << " pri " << pri << " fused " << fused;
                        }
                    }
                    // A coordinate off the border is the mapping's own; on it, a step or two away.
                    const auto check = [&](float got, float formula, float n) {
                        // The 0.999 limit separates the border from the point half a pixel inside
                        // it. At a height of 768 that point has n = 1 - 1/768, about 0.9987, so it
                        // must match exactly. A much taller screen would need a limit closer to 1.
                        if (std::fabs(n) > 1.0f || std::fabs(n) < 0.999f) {
                            EXPECT_EQ(got, formula);
                        } else {
                            // A relative 5e-7 is a handful of float steps, so the inward nudge is
                            // accepted but a visible displacement is not.
                            EXPECT_NEAR(got, formula, std::fabs(formula) * 5e-7f);
                        }
                    };
                    check(v.x, fx, nx);
                    check(v.y, fy, ny);
                    EXPECT_EQ(v.z, pri);
                    moved += v.x != fx || v.y != fy;
                }
            }
        }
        // If no vertex ever differed from the plain formula, the formula alone would have
        // satisfied the clip checks and the case would show nothing about the border handling.
        EXPECT_GT(moved, 0) << c.w << "x" << c.h << ": the border's rounding never came out";
    }
    qngScreen = saved;
    qngProjectionMatrix = savedP;
}

TEST_F(qnPrimitiveGL, PrioritiesOutsideTheClipRangeDrawNothing)
{
    // Just in front of the near plane, at the eye itself, and just past the far plane. The first
    // test covers the counterpart, where -1 and -999 do draw.
    for (float pri : {-0.999f, 0.0f, -1000.5f}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Dot(30.0f, 30.0f, pri);
        EXPECT_EQ(RedPixels(), 0) << pri;
    }
}

TEST_F(qnPrimitiveGL, BeginAppliesItsStateAndEndRestoresWrites)
{
    // Each setter is given a value that can be told apart in the GL state read after Begin. No
    // vertices are sent in this test; only the state is examined.
    qnSetPrimitive2DDepthFuncGL(GL_ALWAYS);
    qnSetPrimitive2DAlphaMaskGL(GL_FALSE);
    qnSetPrimitive2DAlphaFuncGL(GL_GEQUAL, 0.5f);
    qnSetFogSwitch(QNE_TRUE);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_ALPHAWRITE);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_P, QNE_PRIM_ALPHABLEND_ON);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));   // alpha write: the test is off for the batch
    // Zero and one keep the destination colour, while one and zero replace the destination alpha
    // with that of the source. This is the state behind the "alpha write" row of the blend test.
    EXPECT_EQ(Int(GL_BLEND_SRC_RGB), GL_ZERO);
    EXPECT_EQ(Int(GL_BLEND_DST_RGB), GL_ONE);
    EXPECT_EQ(Int(GL_BLEND_SRC_ALPHA), GL_ONE);
    EXPECT_EQ(Int(GL_BLEND_DST_ALPHA), GL_ZERO);
    EXPECT_EQ(Int(GL_DEPTH_FUNC), GL_ALWAYS);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[3]);
    qnEndDrawPrimitive2D();
    // End switches the alpha test and the alpha channel's write mask back on, so that neither
    // leaks into later drawing.
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[3]);
    // 3D: alpha blend acts as blend; culling by the argument; the stored matrix.
    QNS_MATRIX m;
    qnMakeTranslateMatrix(&m, 1, 2, 3);
    qnSetPrimitive3DMatrix(&m);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_ALPHABLEND);
    // A format with normals and lighting requested, so Begin must enable both GL lighting and the
    // normal array. QNE_PRIM_CULL_L is expected to cull GL_FRONT.
    qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_PN, QNE_PRIM_ALPHABLEND_ON, QNE_PRIM_LIGHT_ENABLE, QNE_PRIM_CULL_L);
    EXPECT_EQ(Int(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(Int(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(Int(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // GL matrices are stored by column, so element 14 is the z translation, here the 3 from (1, 2,
    // 3).
    EXPECT_EQ(mv[14], 3.0f);
    qnEndDrawPrimitive3D();
    // These settings are held by the library between batches and would shape later draws, so the
    // changed ones are set again here.
    qnSetFogSwitch(QNE_FALSE);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    qnSetPrimitive2DDepthFuncGL(GL_LEQUAL);
    qnSetPrimitive2DAlphaMaskGL(GL_TRUE);
    qnSetPrimitive2DAlphaFuncGL(GL_GREATER, 0.0f);
    qnSetPrimitive3DMatrix(&qngUnitMatrix);
}

// A half-transparent source over a grey destination whose alpha is a
// quarter, in each blend mode; in 3D the two modes made for 2D blend as BLEND.
TEST_F(qnPrimitiveGL, BlendModesCombineSourceAndDestinationAsNamed)
{
    using Px = std::array<unsigned, 4>;
    const Uint32 src = 0x4080C080;   // (64, 128, 192, 128)
    // With source alpha 128, about a half, blend red is 64/2 + 128/2 = 96 and add red is 64/2 +
    // 128 = 160. Subtract takes the same 32, 64 and 96 away from 128 and leaves the alpha at 64.
    const Px blend{96, 128, 160, 96}, add{160, 192, 224, 128}, subtract{96, 64, 32, 64};
    struct Case {
        const char* name;
        QNE_PRIM_BLEND mode;
        QNE_PRIM_ALPHABLEND on;
        bool threeD;
        Px want;
    };
    // "alpha blend" weights by the destination alpha of a quarter: red is 64/4 + 128 * 3/4 = 112
    // and blue 192/4 + 96 = 144, with alpha kept at 64. "off" asks for ADD but must store the
    // source unchanged.
    const Case cases[] = {
        {"blend", QNE_PRIM_BLEND_BLEND, QNE_PRIM_ALPHABLEND_ON, false, blend},
        {"add", QNE_PRIM_BLEND_ADD, QNE_PRIM_ALPHABLEND_ON, false, add},
        {"subtract", QNE_PRIM_BLEND_SUBTRACT, QNE_PRIM_ALPHABLEND_ON, false, subtract},
        {"alpha write", QNE_PRIM_BLEND_ALPHAWRITE, QNE_PRIM_ALPHABLEND_ON, false, {128, 128, 128, 128}},
        {"alpha blend", QNE_PRIM_BLEND_ALPHABLEND, QNE_PRIM_ALPHABLEND_ON, false, {112, 128, 144, 64}},
        {"custom", QNE_PRIM_BLEND_PS2_CUSTOM, QNE_PRIM_ALPHABLEND_ON, false, blend},
        {"off", QNE_PRIM_BLEND_ADD, QNE_PRIM_ALPHABLEND_OFF, false, {64, 128, 192, 128}},
        {"3D add", QNE_PRIM_BLEND_ADD, QNE_PRIM_ALPHABLEND_ON, true, add},
        {"3D subtract", QNE_PRIM_BLEND_SUBTRACT, QNE_PRIM_ALPHABLEND_ON, true, subtract},
        {"3D alpha write", QNE_PRIM_BLEND_ALPHAWRITE, QNE_PRIM_ALPHABLEND_ON, true, blend},
        {"3D alpha blend", QNE_PRIM_BLEND_ALPHABLEND, QNE_PRIM_ALPHABLEND_ON, true, blend},
    };
    const QNS_PRIM2D_PC quad2d[4] = {{{0, 0}, {src}}, {{128, 0}, {src}}, {{0, 128}, {src}}, {{128, 128}, {src}}};
    // The quad spans both sides of the view axis and the matrix below moves it to z = -10, so it
    // covers the centre pixel that is read back.
    const QNS_PRIM3D_PC quad3d[4] = {{{-20, -20, 0}, {src}}, {{20, -20, 0}, {src}}, {{-20, 20, 0}, {src}},
                                     {{20, 20, 0}, {src}}};
    QNS_MATRIX m;
    qnMakeTranslateMatrix(&m, 0, 0, -10);
    qnSetPrimitive3DMatrix(&m);
    for (const Case& c : cases) {
        // The destination is laid down anew for each case, as otherwise the result of one mode
        // would be the background of the next.
        glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 64 / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qnSetPrimitiveBlend(c.mode);
        if (c.threeD) {
            qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_PC, c.on, QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
            qnDrawPrimitive3D(QNE_PRIM_TRIANGLE_STRIP, quad3d, 4);
            qnEndDrawPrimitive3D();
        } else {
            qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, c.on);
            qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, quad2d, 4, -10.0f);
            qnEndDrawPrimitive2D();
        }
        const Px got = Pixel(64, 64);
        // A tolerance of 2 is needed because 128/255 is slightly more than a half: blend red comes
        // to about 95.9 before it is stored.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(double(got[i]), double(c.want[i]), 2.0) << c.name << " channel " << i;
    }
    // The clear colour is GL state that stays set. Pixel checks elsewhere expect a cleared
    // background with zero alpha.
    glClearColor(0, 0, 0, 0);
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    qnSetPrimitive3DMatrix(&qngUnitMatrix);
}

// A point batch without a colour keeps the current one; a 3D textured batch
// binds the texture even with texturing switched off.
TEST_F(qnPrimitiveGL, PointsKeepTheCurrentColourAnd3DTexturedBatchesBindTheTexture)
{
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    qnBeginDrawPrimitivePoint2D(QNE_PRIM2D_POINT_FMT_P, nullptr, QNE_PRIM_ALPHABLEND_OFF);
    GLfloat col[4];
    glGetFloatv(GL_CURRENT_COLOR, col);
    EXPECT_EQ(col[1], 1.0f);
    EXPECT_EQ(col[0], 0.0f);
    // A point at (20.5, 30.5) sits on the centre of pixel (20, 30), so it covers that pixel
    // without depending on an edge rule.
    const QNS_PRIM2D_P dot = {{20.5f, 30.5f}};
    qnDrawPrimitivePoint2D(&dot, 1, -10.0f);
    qnEndDrawPrimitivePoint2D();
    EXPECT_EQ(Pixel(20, 30), (std::array<unsigned, 4>{0, 255, 0, 255}));

    GLuint tex = 0;
    glGenTextures(1, &tex);
    QNS_TEXINFO info = {tex, 0, 0, 0};
    QNS_TEXLIST list = {1, &info};
    qnSetPrimitiveTexNum(&list, 0);
    // Number 0 selects the texture, then -1 switches texturing off while the earlier choice stays
    // remembered. Texture 0 is bound next, so the binding seen after Begin can only have come from
    // Begin.
    qnSetPrimitiveTexNum(&list, -1);
    glBindTexture(GL_TEXTURE_2D, 0);
    qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF, QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
    EXPECT_EQ(GLuint(Int(GL_TEXTURE_BINDING_2D)), tex);
    qnEndDrawPrimitive3D();
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "2D draws untextured";
    qnEndDrawPrimitive2D();
    glDeleteTextures(1, &tex);
}

TEST_F(qnPrimitiveGL, TexturingFollowsTheTextureNumber)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const unsigned char green[4] = {0, 255, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, green);
    // GL's default minification filter needs mipmaps. With only level 0 loaded the texture would
    // be incomplete and would not be sampled as intended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    QNS_TEXINFO info = {tex, 0, 0, 0};
    QNS_TEXLIST list = {1, &info};
    qnSetPrimitiveTexState(QNE_PRIM_TEXBLEND_MODULATE, QNE_PRIM_TEXCOORD_UV, QNE_PRIM_TEXWRAP_REGION_CLAMP,
                           QNE_PRIM_TEXWRAP_CLAMP);
    qnSetPrimitiveTexNum(&list, 0);
    ASSERT_EQ(BuildShaders(), 0);
    // White vertices modulated by the green texel give green, while white alone means that no
    // texture was applied. One quad can therefore tell the two states apart.
    const QNS_PRIM2D_PCT quad[4] = {{{0, 0}, {0xFFFFFFFF}, {0, 0}}, {{16, 0}, {0xFFFFFFFF}, {1, 0}},
                                    {{0, 16}, {0xFFFFFFFF}, {0, 1}}, {{16, 16}, {0xFFFFFFFF}, {1, 1}}};
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF);
    GLint wrap[2] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    EXPECT_EQ(wrap[0], GL_REPEAT);   // a region clamp repeats
    EXPECT_EQ(wrap[1], GL_CLAMP_TO_EDGE);
    qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, quad, 4, -10.0f);
    qnEndDrawPrimitive2D();
    EXPECT_EQ(Pixel(8, 8), (std::array<unsigned, 4>{0, 255, 0, 255}));
    // Texturing off: the same batch draws the vertex colour.
    qnSetPrimitiveTexNum(nullptr, 3);
    EXPECT_EQ(qngDrawPrimTexture, QNE_FALSE);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PCT, QNE_PRIM_ALPHABLEND_OFF);
    qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, quad, 4, -10.0f);
    qnEndDrawPrimitive2D();
    EXPECT_EQ(Pixel(8, 8), (std::array<unsigned, 4>{255, 255, 255, 255}));
    qnSetPrimitiveTexNum(&list, -1);
    EXPECT_EQ(qngDrawPrimTexture, QNE_FALSE);
    glDeleteTextures(1, &tex);
}

TEST_F(qnPrimitiveGL, A3DTriangleUnderTheStoredMatrix)
{
    QNS_MATRIX m;
    qnMakeTranslateMatrix(&m, 0, 0, -10);
    qnSetPrimitive3DMatrix(&m);
    const QNS_RGBA blue = {0, 0, 1, 1};
    const QNS_RGB amb = {0, 0, 0};
    qnSetPrimitive3DMaterial(&blue, &amb, 0);
    // The vertices carry neither colour nor normal, so the blue read back must come from the
    // material set above.
    const QNS_PRIM3D_P tri[3] = {{{-1, -1, 0}}, {{1, -1, 0}}, {{0, 1, 0}}};
    for (bool shaders : {false, true}) {
        if (shaders) {
            ASSERT_EQ(BuildShaders(), 0);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qnBeginDrawPrimitive3D(QNE_PRIM3D_FMT_P, QNE_PRIM_ALPHABLEND_OFF, QNE_PRIM_LIGHT_DISABLE, QNE_PRIM_CULL_NONE);
        qnDrawPrimitive3D(QNE_PRIM_TRIANGLE_LIST, tri, 3);
        qnEndDrawPrimitive3D();
        EXPECT_EQ(Pixel(64, 64), (std::array<unsigned, 4>{0, 0, 255, 255})) << shaders;
        // The corner lies outside the triangle, and its zero alpha shows that the background was
        // left as cleared.
        EXPECT_EQ(Pixel(2, 2)[3], 0u);
    }
    qnSetPrimitive3DMatrix(&qngUnitMatrix);
}

// ---- debug print -------------------------------------------------------------------
class qnPrintGL : public QnGLTest {
protected:
    // Room for 64 queued characters. The array is a fixture member so that it stays alive from
    // qnInitPrint to qnExitPrint.
    QNS_PRINT_BUF buf[64];
    void SetUp() override
    {
        QnGLTest::SetUp();
        qnInitPrint(buf, 64, nullptr);
    }
    void TearDown() override
    {
        // Teardown reverses SetUp: the print is closed before the base fixture it was started on.
        qnExitPrint();
        QnGLTest::TearDown();
    }
    // Counts body (white) and edge (black, opaque) pixels inside and outside a box.
    struct Counts { int body = 0, edge = 0, outside = 0; };
    Counts Count(int x0, int y0, int x1, int y1)
    {
        std::vector<unsigned char> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        Counts c;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // glReadPixels returns the bottom row first while print cells count from the top,
                // so y = 0 reads row kSize - 1. The box includes x0 and y0 but not x1 and y1.
                const unsigned char* p = &px[((kSize - 1 - y) * kSize + x) * 4];
                const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                // Any nonzero alpha counts as drawn, so the framebuffer must have been cleared to
                // zero alpha before the print.
                const bool drawn = p[3] != 0;
                if (!inside) c.outside += drawn ? 1 : 0;
                else if (drawn && p[0] > 128) ++c.body;
                else if (drawn) ++c.edge;
            }
        }
        return c;
    }
};

TEST_F(qnPrintGL, FontTextureHoldsTheIndexColours)
{
    // Body pixels white and opaque, edges black and opaque, the rest clear.
    std::vector<unsigned char> tex(128 * 128 * 4);
    // Reads whichever texture is bound, so it relies on qnInitPrint in SetUp leaving the font
    // texture bound.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
    int seen[4] = {};
    for (int i = 0; i < 128 * 128; ++i) {
        const unsigned char* t = &tex[i * 4];
        const int idx = qngPrintTex[i];
        // The check comes before idx is used as an array index. In the table 0 is clear, 1 an edge
        // and 2 the body.
        ASSERT_LT(idx, 3);
        ++seen[idx];
        EXPECT_EQ(t[0], idx == 2 ? 255 : 0) << i;
        EXPECT_EQ(t[3], idx == 0 ? 0 : 255) << i;
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
}

TEST_F(qnPrintGL, CharacterLandsInItsCell)
{
    QNS_MATRIX44 proj;
    qnMakePerspectiveMatrix(&proj, 0x2000, 1.0f, 1.0f, 100.0f);
    qnSetProjection(&proj, QNE_PROJECTION_TYPE_PERSPECTIVE);
    for (bool shaders : {false, true}) {
        if (shaders) {
            ASSERT_EQ(BuildShaders(), 0);
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        qnSetPrintColor(0xFFFFFFFF);
        EXPECT_EQ(qnPrint(2, 3, "%c", 'A'), 1);
        qnFlushPrint();
        EXPECT_EQ(qnGetPrintCount(), 0);
        // Cells are 16 x 16 pixels, so column 2, row 3 covers x from 32 to 47 and y from 48 to 63.
        const Counts c = Count(32, 48, 48, 64);
        EXPECT_EQ(c.outside, 0) << shaders;
        // 'A' has 18 body pixels at 8 x 8, each drawn 2 x 2 in a 16 x 16 cell.
        EXPECT_EQ(c.body, 18 * 4) << shaders;
        EXPECT_GT(c.edge, c.body) << shaders;
        // The projection is restored.
        GLfloat pm[16];
        glGetFloatv(GL_PROJECTION_MATRIX, pm);
        QNS_MATRIX44 conv;
        qnConvertProjectionMatrixGL(&conv, &qngProjectionMatrix);
        // The GL matrix must again equal the library's own projection, converted for GL, byte for
        // byte. A flush that left its own projection loaded would distort the next drawing.
        EXPECT_EQ(std::memcmp(pm, conv.m, sizeof pm), 0);
    }
}

// The print draws over everything, but the draws after it (the next
// frame's scenery, whose material sets no depth function) still test depth
// as they did before it.
TEST_F(qnPrintGL, AFlushLeavesTheDepthFunctionAsItFoundIt)
{
    // Two functions are tried because a flush that ended by setting one fixed function would still
    // pass with that one.
    for (const GLenum func : {GLenum(GL_LESS), GLenum(GL_LEQUAL)}) {
        glDepthFunc(func);
        // A character has to be queued, since an empty flush returns without touching any state
        // and would prove nothing.
        EXPECT_EQ(qnPrint(1, 1, "%c", 'A'), 1);
        qnFlushPrint();
        EXPECT_EQ(Int(GL_DEPTH_FUNC), GLint(func));
    }
    glDepthFunc(GL_LESS);
}

TEST_F(qnPrintGL, FlushWithNothingQueuedTouchesNoState)
{
    glShadeModel(GL_SMOOTH);
    glEnable(GL_CULL_FACE);
    qnFlushPrint();
    EXPECT_EQ(Int(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glDisable(GL_CULL_FACE);
    // A full buffer draws exactly its capacity.
    for (int i = 0; i < 70; ++i) qnCharacter(i % 8, i / 8, 'H');
    EXPECT_EQ(qnGetPrintCount(), 64);
    qnFlushPrint();
    const Counts c = Count(0, 0, 128, 128);
    EXPECT_EQ(c.body, 64 * 17 * 4);   // 'H' has 17 body pixels
}

}  // namespace
