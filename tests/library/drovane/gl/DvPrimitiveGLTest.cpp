// Immediate primitive batches rendered through an environment into a 128 x 128
// framebuffer: pixels probed for the quad order, the primitive count, flat
// colour, phases and the failures the batch reports; runs, held runs and 2D
// primitives against the library's calls a vertex.
#include "DvCamera.h"
#include "DvDCpuMeter.h"
#include "PxTimer.h"
#include "DvEnv.h"
#include "DvNotify.h"
#include "DvPrimitive.h"
#include "DvPrimitiveEntry.h"
#include "DvQmkSortManager.h"
#include "DvScreen.h"
#include "DvTexture.h"
#include "Prim/qnPrimitive.h"
#include "DvSystemRunning.h"
#include "PxCaptureOutput.h"
#include "QmkServer.h"
#include "QmkSystem.h"
#include "ZtTestSupport.h"
#include "qnGLFixture.h"
#include "DvPrimitiveGLFixture.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

TEST_F(DvPrimitiveGL, TenVerticesOfFourCornersDrawTwoQuads)
{
    std::vector<ZtPolygonVertex> v;
    for (const auto& q : {Rect(10, 10, 40, 40, 0xFFFF0000u), Rect(60, 10, 90, 40, 0xFF00FF00u)}) v.insert(v.end(), q.begin(), q.end());
    // The last two would start a third quad over the lower half.
    v.push_back(V(10, 70, 0xFF0000FFu));
    v.push_back(V(90, 70, 0xFF0000FFu));
    ASSERT_TRUE(Batch(v.data(), PxSint32(v.size()), 4));
    Render();
    EXPECT_EQ(Pixel(25, 25), kRed);
    EXPECT_EQ(Pixel(75, 25), kGreen);
    for (int y = 45; y < 128; y += 8)
        for (int x = 0; x < 128; x += 8) ASSERT_EQ(Pixel(x, y), kBlack) << x << "," << y;
}

TEST_F(DvPrimitiveGL, QuadsAreSentInTheOrderZeroOneThreeTwo)
{
    const auto q = Rect(20, 20, 100, 100, 0xFFFF0000u);
    ASSERT_TRUE(Batch(q.data(), 4, 4));
    Render();
    // Sent 0, 1, 2, 3 the quad would be a bow-tie, empty at the middle of its sides.
    EXPECT_EQ(Pixel(22, 60), kRed);
    EXPECT_EQ(Pixel(98, 60), kRed);
    EXPECT_EQ(Pixel(60, 22), kRed);
    EXPECT_EQ(Pixel(60, 98), kRed);
    EXPECT_EQ(Pixel(10, 60), kBlack);
}

TEST_F(DvPrimitiveGL, A2DPolygonQuadTakesTheColourOfItsFirstVertex)
{
    auto q = Rect(20, 20, 100, 100, 0xFF00FF00u);
    q[1].col = q[2].col = q[3].col = 0xFFFF0000u;
    ASSERT_TRUE(Batch(q.data(), 4, 4));
    Render();
    for (auto [x, y] : {std::pair{24, 24}, {96, 24}, {24, 96}, {96, 96}, {60, 60}}) EXPECT_EQ(Pixel(x, y), kGreen) << x << "," << y;
}

TEST_F(DvPrimitiveGL, StripsOfOtherCornerCountsDrawEachPrimitive)
{
    // Two 3-corner primitives: one triangle each.
    const ZtPolygonVertex v[6] = {V(10, 10, 0xFFFF0000u), V(50, 10, 0xFFFF0000u), V(10, 50, 0xFFFF0000u),
                                  V(70, 70, 0xFF0000FFu), V(110, 70, 0xFF0000FFu), V(70, 110, 0xFF0000FFu)};
    ASSERT_TRUE(Batch(v, 6, 3));
    Render();
    EXPECT_EQ(Pixel(15, 15), kRed);
    EXPECT_EQ(Pixel(75, 75), kBlue);
    EXPECT_EQ(Pixel(45, 45), kBlack);   // beyond the first triangle's diagonal
}

TEST_F(DvPrimitiveGL, AVertexCallWithoutVerticesAddsNoUnitAndDrawsNothing)
{
    // The first frame's red quad stays in the vertex pool where the next
    // frame's first vertices would go.
    const auto red = Rect(20, 20, 60, 60, 0xFFFF0000u);
    ASSERT_TRUE(Batch(red.data(), 4, 4));
    system_->NextFrame();
    const struct {
        const ZtPolygonVertex* v;
        PxSint32 count;
        ZtPrimitiveType type;
    } cases[] = {
        {nullptr, 4, ZT_PRIM_TYPE_POLYGON_2D},
        {red.data(), 0, ZT_PRIM_TYPE_POLYGON_2D},
        {red.data(), -4, ZT_PRIM_TYPE_POLYGON_2D},
        {red.data(), 0, ZT_PRIM_TYPE_LINE_2D},   // a line unit reads its first vertex's colour
        {nullptr, 2, ZT_PRIM_TYPE_LINE_3D},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(DvPrimitiveBegin());
        DvPrimitiveSetType(c.type, false);
        EXPECT_FALSE(DvPrimitiveSetPolygonVertex(c.v, c.count, 4, &PX_UNIT_MATRIX)) << c.count;
        EXPECT_FALSE(DvPrimitiveSetTextureVertex(nullptr, c.count, 4, &PX_UNIT_MATRIX)) << c.count;
        ASSERT_TRUE(DvPrimitiveEnd());
        EXPECT_EQ(Work(0)->_dv_top, nullptr) << c.count;
        Render();
        EXPECT_EQ(Pixel(40, 40), kBlack) << c.count;
        system_->NextFrame();
    }
    // A good call after a bad one is the batch's only unit.
    const auto green = Rect(20, 20, 60, 60, 0xFF00FF00u);
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    EXPECT_FALSE(DvPrimitiveSetPolygonVertex(nullptr, 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(green.data(), 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    ASSERT_NE(Work(0)->_dv_top, nullptr);
    EXPECT_EQ(Work(0)->_dv_top->_dv_next, nullptr);
    Render();
    EXPECT_EQ(Pixel(40, 40), kGreen);
}

TEST_F(DvPrimitiveGL, ASecondBeginReportsReentryAndKeepsTheOpenBatch)
{
    PxCaptureOutput out;
    const auto q = Rect(20, 20, 60, 60, 0xFFFF0000u);
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q.data(), 4, 4, &PX_UNIT_MATRIX));
    EXPECT_FALSE(DvPrimitiveBegin());
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Primitive begin re-entered."), std::string::npos) << out.Text();
#endif
    EXPECT_TRUE(DvPrimitiveEnd());
    EXPECT_EQ(env_->GetEntryNum(), 1);
    Render();
    EXPECT_EQ(Pixel(40, 40), kRed);
    out.Clear();
    EXPECT_FALSE(DvPrimitiveEnd());
    EXPECT_FALSE(DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false));
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Primitive begin is missing."), std::string::npos) << out.Text();
#endif
}

// With the frame's entry work used up, a vertex call gets no unit: it fails
// (the debug configuration says so first) and the batch keeps and draws the
// units it had.
TEST_F(DvPrimitiveGL, AVertexCallWithoutEntryWorkFailsAndTheEarlierUnitsDraw)
{
    const auto a = Rect(20, 20, 60, 60, 0xFF00FF00u), b = Rect(70, 70, 110, 110, 0xFFFF0000u);
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(a.data(), 4, 4, &PX_UNIT_MATRIX));
    const PxSint32 left = DvSystemGetEntryFreeSize();
    ASSERT_GE(left, 0);
    if (left > 0) {
        ASSERT_NE(DvSystemGetEntryWork(size_t(left)), nullptr);
    }
    ASSERT_EQ(DvSystemGetEntryFreeSize(), 0);
    {
        PxCaptureOutput out;
        EXPECT_FALSE(DvPrimitiveSetPolygonVertex(b.data(), 4, 4, &PX_UNIT_MATRIX));
#if PX_DEBUG   // the release configuration prints nothing
        EXPECT_NE(out.Text().find("not enough entry work\nAssertion failed.\n"), std::string::npos) << out.Text();
#endif
    }
    ASSERT_TRUE(DvPrimitiveEnd());
    const DvPrimitiveEntryWork* w = Work(0);
    ASSERT_TRUE(w && w->_dv_top);
    EXPECT_EQ(w->_dv_top->_dv_next, nullptr);
    Render();
    EXPECT_EQ(Pixel(40, 40), kGreen);
    EXPECT_EQ(Pixel(90, 90), kBlack);
}

TEST_F(DvPrimitiveGL, ABatchLeftOpenIsReportedAtTheEndOfTheFrameAndTheNextFrameWorks)
{
    PxCaptureOutput out;
    ASSERT_TRUE(DvPrimitiveBegin());
    EXPECT_TRUE(_dvPrimitiveIsOpen());
    system_->NextFrame();
    EXPECT_FALSE(_dvPrimitiveIsOpen());
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Primitive end mismatched."), std::string::npos) << out.Text();
#endif
    const auto q = Rect(20, 20, 60, 60, 0xFF00FF00u);
    ASSERT_TRUE(Batch(q.data(), 4, 4));
    Render();
    EXPECT_EQ(Pixel(40, 40), kGreen);
}

TEST_F(DvPrimitiveGL, EachUnitKeepsTheStateOfItsVertexCall)
{
    const auto q = Rect(20, 20, 60, 60, 0xFF00FF00u);
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q.data(), 4, 4, &PX_UNIT_MATRIX));
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_ADDITION);
    DvPrimitiveSetTextureMultiNum(9);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q.data(), 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    const DvPrimitiveEntryWork* w = Work(0);
    ASSERT_TRUE(w && w->_dv_top && w->_dv_top->_dv_next);
    EXPECT_EQ(w->_dv_top->_dv_blend, ZT_BLEND_MODE_RATIO);
    EXPECT_EQ(w->_dv_top->_dv_next->_dv_blend, ZT_BLEND_MODE_ADDITION);
    EXPECT_EQ(w->_dv_top->_dv_texunit_ext_num, -1);
    EXPECT_EQ(w->_dv_top->_dv_next->_dv_texunit_ext_num, 0);   // 9 is out of range: stored as 0
    EXPECT_EQ(w->_dv_top->_dv_next->_dv_next, nullptr);
}

TEST_F(DvPrimitiveGL, AUnitWithoutATypeReportsNotImplementedWhenDrawnAndOthersStillDraw)
{
    PxCaptureOutput out;
    const auto a = Rect(10, 10, 50, 50, 0xFFFF0000u), b = Rect(70, 70, 110, 110, 0xFF00FF00u);
    ASSERT_TRUE(DvPrimitiveBegin());
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(a.data(), 4, 4, &PX_UNIT_MATRIX));   // no type yet
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(b.data(), 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    Render();
    EXPECT_EQ(Pixel(30, 30), kBlack);
    EXPECT_EQ(Pixel(90, 90), kGreen);
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Not implemented function."), std::string::npos) << out.Text();
#endif
}

TEST_F(DvPrimitiveGL, PhasesFollowTranslucencyUnlessTheBlockForcesOpaque)
{
    // Only the opaque phase runs: a translucent unit is not drawn...
    const PxUint32 old = DvEnvSetDebugDrawTypeMask(2);
    const auto q = Rect(20, 20, 60, 60, 0xFFFF0000u);
    ASSERT_TRUE(Batch(q.data(), 4, 4, true));
    Render();
    EXPECT_EQ(Pixel(40, 40), kBlack);
    // ...unless its block forces it opaque.
    system_->NextFrame();
    env_->SetControl(~0u, DV_ATTR_CONTROL_OPAQUE_ONLY);
    ASSERT_TRUE(Batch(q.data(), 4, 4, true));
    Render();
    EXPECT_EQ(Pixel(40, 40), kRed);
    DvEnvSetDebugDrawTypeMask(old);
}

TEST_F(DvPrimitiveGL, DebugDrawTypeMaskSkipsAPhase)
{
    const auto q = Rect(20, 20, 60, 60, 0xFFFF0000u);
    const PxUint32 old = DvEnvSetDebugDrawTypeMask(5);
    ASSERT_TRUE(Batch(q.data(), 4, 4, false));
    Render();
    EXPECT_EQ(Pixel(40, 40), kBlack);   // opaque phase skipped
    system_->NextFrame();
    ASSERT_TRUE(Batch(q.data(), 4, 4, true));
    Render();
    EXPECT_EQ(Pixel(40, 40), kRed);     // translucent phase still drawn
    DvEnvSetDebugDrawTypeMask(old);
}

TEST_F(DvPrimitiveGL, AnEmptyEnvironmentClearsOnceThenIsSkipped)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    EXPECT_TRUE(env_->Render(PX_TRUE));
    EXPECT_TRUE(env_->_getNoDispElement());
    // A second empty render touches nothing: a depth value left behind stays.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    EXPECT_TRUE(env_->Render(PX_TRUE));
    GLfloat d = 0;
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    EXPECT_NEAR(d, 0.25f, 1e-3f);
    env_->SetSupressRenderSkip(PX_TRUE);
    EXPECT_TRUE(env_->Render(PX_TRUE));
    glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    EXPECT_NEAR(d, 1.0f, 1e-3f);
}

TEST_F(DvPrimitiveGL, OrthographicBoxFromTheScissorWithoutAScreen)
{
    env_->SetScreen(nullptr);
    camera_->SetQNFovy(0);
    PxCaptureOutput out;
    for (int w : {640, 641}) {
        glScissor(0, 0, w, 480);
        env_->SetSupressRenderSkip(PX_TRUE);
        env_->Render(PX_TRUE);
        // x' = 2x / (right - left): -320 .. 320 either way.
        EXPECT_FLOAT_EQ(qngProjectionMatrix.m[0], 2.0f / 640.0f) << w;
        EXPECT_FLOAT_EQ(qngProjectionMatrix.m[5], 2.0f / 480.0f) << w;
    }
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Env does not have any screen."), std::string::npos);
#endif
    glScissor(0, 0, kSize, kSize);
}

// ---- primitive entries ----------------------------------------------------------------

TEST_F(DvPrimitiveGL, EntryMinimumsAreChecked)
{
    const ZtPolygonVertex v[2] = {V(0, 0, 0xFFFFFFFFu), V(10, 10, 0xFFFFFFFFu)};
    EXPECT_FALSE(DvPolygon3DDrawList(v, 2, 2, false));
    EXPECT_EQ(env_->GetEntryNum(), 0);
    EXPECT_TRUE(DvLine3DDrawList(v, 2, 2, false));
    EXPECT_EQ(env_->GetEntryNum(), 1);
    EXPECT_FALSE(DvLine2DDrawList(static_cast<const ZtPolygonVertex*>(nullptr), 4, 2, false));
}

TEST_F(DvPrimitiveGL, A2DPolygonInFrontOfTheNearPlaneDrawsOnIt)
{
    // z = -0.5 lies in front of the near plane at 1: drawn at depth -1, so seen.
    auto q = Rect(20, 20, 60, 60, 0xFF00FF00u);
    for (auto& v : q) v.z = -0.5f;
    EXPECT_EQ(_dvPrimitive2DDepth(-0.5f, env_.get()), -1.0f);
    EXPECT_EQ(_dvPrimitive2DDepth(-30.0f, env_.get()), -30.0f);
    ASSERT_TRUE(DvPolygon2DDrawStrip(q.data(), 4, false));
    Render();
    EXPECT_EQ(Pixel(40, 40), kGreen);
    EXPECT_EQ(Pixel(80, 80), kBlack);
    env_->SetCamera(nullptr);
    EXPECT_EQ(_dvPrimitive2DDepth(-0.25f, env_.get()), -1.0f);
}

TEST_F(DvPrimitiveGL, LineColoursComeFromTheFirstVertexOrTheEnvironment)
{
    const ZtPolygonVertex v[3] = {V(10, 10, 0xFF00FF00u), V(100, 10, 0xFFFF0000u), V(100, 100, 0xFFFF0000u)};
    env_->SetPrimitiveColor(0xFF0000FFu);
    ASSERT_TRUE(DvLine3DDrawStrip(v, 3, false));
    ASSERT_TRUE(DvPolyLine2DDrawStrip(v, 3, false));
    const ZtVectorQNGL p[2] = {ZtVectorQNGL(0, 0, 0, 1), ZtVectorQNGL(1, 1, 0, 1)};
    ASSERT_TRUE(DvLine2DDrawList(p, 2, 2, false));
    auto rec = [&](int i) { return static_cast<const DvEnvEntryPrimitive*>(env_->_getEntry(i)->_getDrawBuffer()); };
    EXPECT_EQ(rec(0)->_dv_prim_color, 0xFF00FF00u);   // a 3D line of polygon vertices: its first vertex
    EXPECT_EQ(rec(1)->_dv_prim_color, 0xFF0000FFu);   // a 2D polyline: the environment's colour
    EXPECT_EQ(rec(2)->_dv_prim_color, 0xFF0000FFu);   // plain vectors: the environment's colour
    EXPECT_EQ(env_->_getEntry(1)->_getControlFlag(), PxUint32(DV_ATTR_CONTROL_IGNORE_CAMERA));
}

TEST_F(DvPrimitiveGL, A2DLineDrawsAndAnEntryDrawsOnlyOnce)
{
    const ZtPolygonVertex v[2] = {V(10, 64, 0xFFFF0000u), V(118, 64, 0xFFFF0000u)};
    ASSERT_TRUE(DvLine2DDrawStrip(v, 2, false));
    Render();
    EXPECT_EQ(Pixel(64, 64), kRed);
    glClear(GL_COLOR_BUFFER_BIT);
    env_->SetSupressRenderSkip(PX_TRUE);
    env_->Render(PX_TRUE);   // the same frame again: nothing left to draw
    EXPECT_EQ(Pixel(64, 64), kBlack);
}

TEST_F(DvPrimitiveGL, A3DPolylineIsNotImplementedAndDrawsNothing)
{
    PxCaptureOutput out;
    const ZtPolygonVertex v[2] = {V(10, 64, 0xFFFF0000u), V(118, 64, 0xFFFF0000u)};
    EXPECT_TRUE(DvPolyLine3DDrawStrip(v, 2, false));
#if PX_DEBUG   // the release configuration prints no reports
    EXPECT_NE(out.Text().find("Not implemented function."), std::string::npos);
#endif
    Render();
    EXPECT_EQ(Pixel(64, 64), kBlack);
}

TEST_F(DvPrimitiveGL, A2DPolylineDrawsAtThePrimitiveSizeAndLaterLinesOnePixelWide)
{
    env_->SetPrimitiveColor(0xFFFF0000u);
    env_->SetPrimitiveSize(7.0f);
    const ZtVectorQNGL wide[2] = {ZtVectorQNGL(10, 40, kDepth, 1), ZtVectorQNGL(118, 40, kDepth, 1)};
    const ZtVectorQNGL thin[2] = {ZtVectorQNGL(10, 90, kDepth, 1), ZtVectorQNGL(118, 90, kDepth, 1)};
    ASSERT_TRUE(DvPolyLine2DDrawStrip(wide, 2, false));
    ASSERT_TRUE(DvLine2DDrawStrip(thin, 2, false));   // a plain line: the size is not its width
    Render();
    int wideRows = 0, thinRows = 0;
    for (int y = 30; y < 50; ++y) wideRows += Pixel(64, y) == kRed;
    for (int y = 80; y < 100; ++y) thinRows += Pixel(64, y) == kRed;
    EXPECT_EQ(wideRows, 7);
    EXPECT_EQ(thinRows, 1);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(DvPrimitiveGL, NormalPolygonsDrawLitAndNotInTheirVertexColours)
{
    ZtPolygonNormalVertex q[4]{};
    const PxFloat32 corners[4][2] = {{-10, 10}, {10, 10}, {-10, -10}, {10, -10}};
    for (int i = 0; i < 4; ++i) {
        q[i].x = corners[i][0], q[i].y = corners[i][1], q[i].z = 0;
        q[i].nz = 1;
        q[i].col = 0xFF00FF00u;   // not used by the lit types
    }
    ASSERT_TRUE(DvPolygon3DDrawStrip(q, 4, false));
    EXPECT_EQ(static_cast<const DvEnvEntryPrimitive*>(env_->_getEntry(0)->_getDrawBuffer())->_dv_primitive_type,
              _DV_PRIM_TYPE_POLYGON_NORMAL3D_STRIP);
    Render();
    // Lit with the white material and no light of the environment's: at most
    // the ambient grey, but drawn (the material's alpha is written); unlit it
    // would show flat white, or green from the vertices.
    const Rgba c = Pixel(64, 64);
    EXPECT_EQ(c[3], 255u);
    EXPECT_LT(c[0], 128u);
    EXPECT_EQ(c[1], c[0]);
    EXPECT_EQ(c[2], c[0]);
    EXPECT_EQ(Pixel(2, 2), kBlack) << "only the quad";
}

// ---- user uniforms ---------------------------------------------------------------------

TEST_F(DvPrimitiveGL, UserUniformsAreSentByTypeAndAMatrixPastTheEndIsRefused)
{
    const PxSint32 n = env_->GetUserUniformNum();
    ASSERT_GE(n, 8);
    // A point is moved into view space: the camera at z = 100 looking down -z.
    env_->SetUserUniform(0, 1.0f, 2.0f, 3.0f, 7.0f, DV_USERUNIFORMTYPE_CAMERAPOINT);
    env_->SetUserUniform(1, 1.0f, 2.0f, 3.0f, 7.0f, DV_USERUNIFORMTYPE_IMMEDIATE);
    // A matrix that would need uniforms n-3 .. n.
    env_->SetUserUniform(n - 3, 1.0f, 0.0f, 0.0f, 0.0f, DV_USERUNIFORMTYPE_CAMERAMATRIX0);
    for (int i = 0; i < 4; ++i) qngUserUniform[n - 3 + i] = {-9.0f, -9.0f, -9.0f, -9.0f};
    PxCaptureOutput out;
    env_->Render(PX_TRUE);   // the view matrix in place
    env_->_setUseruniform(env_->_getUseruniform());
    EXPECT_NE(out.Text().find("uniform number [" + std::to_string(n) + "] out of range."), std::string::npos)
        << out.Text();
    EXPECT_FLOAT_EQ(qngUserUniform[0].x, 1.0f);
    EXPECT_FLOAT_EQ(qngUserUniform[0].y, 2.0f);
    EXPECT_FLOAT_EQ(qngUserUniform[0].z, 3.0f - 100.0f);
    EXPECT_FLOAT_EQ(qngUserUniform[0].w, 7.0f);
    EXPECT_FLOAT_EQ(qngUserUniform[1].z, 3.0f);
    EXPECT_FLOAT_EQ(qngUserUniform[n - 3].x, -9.0f);   // nothing sent for the four
}

// ---- the CPU meter on screen -------------------------------------------------------------

TEST_F(DvPrimitiveGL, TheCpuMeterDrawsItsBarWhateverProjectionWasLeft)
{
    std::memset(&qngProjectionMatrix, 0, sizeof qngProjectionMatrix);   // no pass set one
    // The meter's screen is the 640 x 480 display over this 128 x 128 target: its
    // lower left corner shows. Bottom left runs up from (32, 432), 6 wide.
    ASSERT_TRUE(DvDCpuMeterInit(DV_DCPU_POSITION_DL1));
    DvDCpuMeterBeginFrame();
    const PxUint64 start = PxTimerSystemGetCount();
    while (DvDCpuMeterGetCount() < 40 && PxTimerSystemGetCount() - start < 2000000) {}
    DvDCpuMeterCheckFrame(0xFF00FF00u);
    glClear(GL_COLOR_BUFFER_BIT);
    DvDCpuMeterEndFrame();
    // Screen y 423 (inside the bar, 412 .. 432) is row 127 - (480 - 423) of the target.
    EXPECT_EQ(Pixel(34, 70), kGreen);
    EXPECT_EQ(Pixel(45, 70), kBlack);
    DvDCpuMeterFinish();
}

// ---- textured batches ----------------------------------------------------------------------

TEST_F(DvPrimitiveGL, ATexturedBatchDrawsItsSurface)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    ASSERT_NE(surface->_getTexName(), 0u);
    std::vector<unsigned char> blue(16 * 16 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, surface->_getTexName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    ZtTextureVertex v[4] = {};
    const float xs[4] = {20, 80, 20, 80}, ys[4] = {20, 20, 80, 80};
    for (int i = 0; i < 4; ++i) {
        v[i].x = xs[i], v[i].y = ys[i], v[i].z = kDepth, v[i].col = 0xFFFFFFFFu;
        v[i].u = (i & 1) ? 1.0f : 0.0f, v[i].v = (i & 2) ? 1.0f : 0.0f;
    }
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, false);
    ASSERT_TRUE(DvPrimitiveSetTextureSurface(surface));
    DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_POINT);
    ASSERT_TRUE(DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    EXPECT_EQ(Work(0)->_dv_texunit, surface->_getTextureUnit());
    Render();
    EXPECT_EQ(Pixel(50, 50), kBlue);
    EXPECT_EQ(Pixel(90, 90), kBlack);
    qnSetPrimitiveTexNum(nullptr, -1);
    surface->Destroy();
}

// The batch's filter and clamp modes reach the texture when its unit draws:
// a 16 x 16 texture red on its left half and blue on its right, stretched
// over 60 pixels with u from 0 to `uEnd`. Point sampling keeps the colours
// apart, bilinear mixes them at the seam; clamp on U (bit 1) stretches the
// right edge past u 1, clamp on V only (bit 0) lets U repeat.
TEST_F(DvPrimitiveGL, TheFilterAndClampModesReachTheTexture)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    ASSERT_NE(surface->_getTexName(), 0u);
    std::vector<unsigned char> halves(16 * 16 * 4);
    for (size_t i = 0; i < halves.size(); i += 4) {
        const bool right = (i / 4) % 16 >= 8;
        halves[i + (right ? 2 : 0)] = halves[i + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, surface->_getTexName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, halves.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const auto draw = [&](ZtTextureSampleMode filter, PxUint32 clamp, float uEnd) {
        ZtTextureVertex v[4] = {};
        const float xs[4] = {20, 80, 20, 80}, ys[4] = {20, 20, 80, 80};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i], v[i].y = ys[i], v[i].z = kDepth, v[i].col = 0xFFFFFFFFu;
            v[i].u = (i & 1) ? uEnd : 0.0f, v[i].v = (i & 2) ? 1.0f : 0.0f;
        }
        system_->NextFrame();
        ASSERT_TRUE(DvPrimitiveBegin());
        DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, false);
        ASSERT_TRUE(DvPrimitiveSetTextureSurface(surface));
        DvPrimitiveSetTextureFilterMode(filter);
        DvPrimitiveSetTextureClampMode(ZtTextureClampMode(clamp));
        ASSERT_TRUE(DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX));
        ASSERT_TRUE(DvPrimitiveEnd());
        Render();
    };
    // The seam at u 0.5 lies at x 50: the pixel right of it samples u 0.508.
    draw(ZT_TEXTURE_SAMPLE_MODE_POINT, 0, 1.0f);
    EXPECT_EQ(Pixel(50, 50), kBlue);
    EXPECT_EQ(Pixel(49, 50), kRed);
    draw(ZT_TEXTURE_SAMPLE_MODE_BILINEAR, 0, 1.0f);
    const Rgba mixed = Pixel(50, 50);
    EXPECT_GT(mixed[0], 40u) << "bilinear mixes red in at the seam";
    EXPECT_GT(mixed[2], 40u);
    // u runs to 2: at x 57 it is 1.24, red when U repeats, the right edge's
    // blue when U is clamped.
    struct Case { PxUint32 clamp; Rgba at57; };
    for (const Case& c : {Case{0, kRed}, Case{ZT_TEXTURE_CLAMP_MODE_V, kRed}, Case{ZT_TEXTURE_CLAMP_MODE_U, kBlue},
                          Case{ZT_TEXTURE_CLAMP_MODE_UV, kBlue}}) {
        draw(ZT_TEXTURE_SAMPLE_MODE_POINT, c.clamp, 2.0f);
        EXPECT_EQ(Pixel(57, 50), c.at57) << "clamp mode " << c.clamp;
        EXPECT_EQ(Pixel(30, 50), kRed) << "clamp mode " << c.clamp;
    }
    qnSetPrimitiveTexNum(nullptr, -1);
    surface->Destroy();
}

// A cube map unfolded into a 4 x 3 cross: -X, +Z, +X, -Z across the middle
// row, +Y above and -Y below +Z; a unit of 3 corners draws nothing.
TEST_F(DvPrimitiveGL, ACubeTextureUnitDrawsTheUnfoldedCross)
{
    auto* cube = new DvTextureSurface(8, 8, 0xF9000000u, nullptr, 0);
    ASSERT_NE(cube->_getTexName(), 0u);
    const Rgba faces[6] = {kRed, kGreen, kBlue, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->_getTexName());
    for (int f = 0; f < 6; ++f) {
        std::vector<unsigned char> texels(8 * 8 * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = (unsigned char)(faces[f][i % 4]);
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    // Top left, right edge, bottom edge, bottom right: a 96 x 72 rectangle of 24-pixel cells.
    ZtTextureVertex v[4] = {};
    const float xs[4] = {8, 104, 8, 104}, ys[4] = {16, 16, 88, 88};
    for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].z = kDepth, v[i].col = 0xFFFFFFFFu;
    ZtTextureVertex three[3] = {v[0], v[1], v[2]};
    for (ZtTextureVertex& t : three) t.x += 200;   // would land off the cross if it drew
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_CUBETEXTURE_2D, false);
    ASSERT_TRUE(DvPrimitiveSetTextureSurface(cube));
    ASSERT_TRUE(DvPrimitiveSetTextureVertex(three, 3, 3, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    Render();
    const struct {
        int x, y;
        Rgba colour;
    } probes[] = {
        {20, 52, faces[1]}, {44, 52, faces[4]}, {68, 52, faces[0]}, {92, 52, faces[5]},
        {44, 28, faces[2]}, {44, 76, faces[3]},
        {20, 28, kBlack},   {92, 76, kBlack},   {120, 52, kBlack},
    };
    for (const auto& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    qnSetPrimitiveTexNum(nullptr, -1);
    cube->Destroy();
}

// A textured unit whose stage 0 has no texture (a render target that was
// never made, say) draws nothing, not its vertex colours over the screen;
// a polygon unit of the same batch still draws.
TEST_F(DvPrimitiveGL, ATexturedUnitWithoutAStageZeroTextureDrawsNothing)
{
    // Vertex colour through, for the shader types.
    const char* vs = "void main() { gl_Position = ftransform(); gl_FrontColor = gl_Color; }";
    const char* fs = "void main() { gl_FragColor = gl_Color; }";
    GLuint program = glCreateProgram();
    for (auto [kind, text] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, {GLenum(GL_FRAGMENT_SHADER), fs}}) {
        const GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        glAttachShader(program, sh);
        glDeleteShader(sh);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    DvPrimitiveShader shader{};
    shader._shader_program_no = PxSint32(program);
    shader._uniform_location_texture = -1;

    const struct {
        ZtPrimitiveType type;
        bool world;   // world coordinates about the origin, else screen pixels
    } cases[] = {
        {ZT_PRIM_TYPE_TEXTURE_2D, false},      {ZT_PRIM_TYPE_TEXTURE_3D, true},
        {ZT_PRIM_TYPE_TEXTURE_SHADER, false},  {ZT_PRIM_TYPE_TEXTURE_SHADER_3D, true},
        {ZT_PRIM_TYPE_CUBETEXTURE_2D, false},
    };
    for (const auto& c : cases) {
        ZtTextureVertex v[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (c.world) v[i].x = (i & 1) ? 30.0f : -30.0f, v[i].y = (i & 2) ? -30.0f : 30.0f;
            else v[i].x = (i & 1) ? 100.0f : 20.0f, v[i].y = (i & 2) ? 100.0f : 20.0f, v[i].z = kDepth;
            v[i].col = 0xFFFFFFFFu;
            v[i].u = (i & 1) ? 1.0f : 0.0f, v[i].v = (i & 2) ? 1.0f : 0.0f;
        }
        const auto green = Rect(4, 4, 12, 12, 0xFF00FF00u);
        ASSERT_TRUE(DvPrimitiveBegin());
        DvPrimitiveSetType(c.type, false);
        DvPrimitiveSetShader(&shader);
        ASSERT_TRUE(DvPrimitiveSetTextureSurface(nullptr));
        ASSERT_TRUE(DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX));
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
        ASSERT_TRUE(DvPrimitiveSetPolygonVertex(green.data(), 4, 4, &PX_UNIT_MATRIX));
        ASSERT_TRUE(DvPrimitiveEnd());
        Render();
        EXPECT_EQ(Pixel(60, 60), kBlack) << "type " << int(c.type);
        EXPECT_EQ(Pixel(8, 8), kGreen) << "type " << int(c.type);
        system_->NextFrame();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glUseProgram(0);
    glDeleteProgram(program);
}

// ---- runs of units ---------------------------------------------------------------------------
// Consecutive units of one state draw together; each still goes through its
// own matrix, in order, and a unit of another state or phase keeps its own.

namespace {
// Pixels lit in the first of two RGBA frames, and pixels where the two differ.
struct FrameCompare {
    size_t lit = 0, differ = 0;
};
FrameCompare CompareFrames(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    FrameCompare c;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        c.lit += a[i] | a[i + 1] | a[i + 2] ? 1 : 0;
        c.differ += std::memcmp(&a[i], &b[i], 4) != 0 ? 1 : 0;
    }
    return c;
}

// A 3D quad of half-size h about the origin, in strip order, in the plane z = 0.
std::array<ZtPolygonVertex, 4> Quad3D(PxFloat32 h, PxUint32 col)
{
    std::array<ZtPolygonVertex, 4> q{};
    const PxFloat32 xs[4] = {-h, h, -h, h}, ys[4] = {h, h, -h, -h};
    for (int i = 0; i < 4; ++i) q[size_t(i)].x = xs[i], q[size_t(i)].y = ys[i], q[size_t(i)].col = col;
    return q;
}

PxMatrix At(PxFloat32 x, PxFloat32 y)
{
    PxMatrix m = PX_UNIT_MATRIX;
    m.m[12] = x, m.m[13] = y;
    return m;
}

struct Unit3D {
    PxFloat32 x, y, h;
    PxUint32  col;
    PxSint32  blend;
    bool      trans;
};

void Queue3D(const std::vector<Unit3D>& units, bool oneBatch)
{
    if (oneBatch) {
        ASSERT_TRUE(DvPrimitiveBegin());
    }
    for (const Unit3D& u : units) {
        if (!oneBatch) {
            ASSERT_TRUE(DvPrimitiveBegin());
        }
        DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_3D, u.trans);
        DvPrimitiveSetBlendMode(u.blend);
        const auto q = Quad3D(u.h, u.col);
        const PxMatrix m = At(u.x, u.y);
        ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q.data(), 4, 4, &m));
        if (!oneBatch) {
            ASSERT_TRUE(DvPrimitiveEnd());
        }
    }
    if (oneBatch) {
        ASSERT_TRUE(DvPrimitiveEnd());
    }
}
}  // namespace

TEST_F(DvPrimitiveGL, UnitsOfOneStateDrawEachThroughItsOwnMatrixInOrder)
{
    // Three quads across the screen, then a fourth over the first two's meeting
    // corner: drawn last, it covers them there. At distance 100 a world unit is
    // about 1.55 pixels; (0, 0) is pixel (64, 64) and y grows up.
    const PxSint32 R = ZT_BLEND_MODE_RATIO;
    Queue3D({{-20, 0, 6, 0xFFFF0000u, R, false},
             {0, 0, 6, 0xFF00FF00u, R, false},
             {20, 20, 6, 0xFF0000FFu, R, false},
             {-10, 0, 3, 0xFFFFFFFFu, R, false}},
            true);
    ASSERT_NE(Work(0)->_dv_top, nullptr);
    Render();
    EXPECT_EQ(Pixel(33, 58), kRed);     // (-20, 4)
    EXPECT_EQ(Pixel(64, 70), kGreen);   // (0, -4)
    EXPECT_EQ(Pixel(95, 33), kBlue);    // (20, 20)
    EXPECT_EQ(Pixel(49, 64), (Rgba{255, 255, 255, 255}));   // (-10, 0): the last unit on top
    EXPECT_EQ(Pixel(95, 95), kBlack);
}

// The block's depth writes and depth test of the phase being drawn reach the
// 2-D and 3-D primitives: a near red quad queued before a far green one keeps
// the centre only while the near one writes depth and the far one is tested.
TEST_F(DvPrimitiveGL, TheBlocksDepthWritesAndTestOfThePhaseReachThePrimitives)
{
    const struct {
        bool trans;
        PxUint32 maskOpaque, maskTrans, testOpaque, testTrans;
        Rgba centre;
    } cases[] = {
        {false, 0, 1, 1, 1, kRed},     // the defaults: opaque writes and tests
        {false, 0, 1, 0, 1, kGreen},   // no opaque test: always drawn
        {false, 1, 0, 1, 1, kGreen},   // opaque writes masked: nothing to test against
        {false, 0, 1, 1, 0, kRed},     // the translucent settings leave the opaque phase
        {true, 0, 1, 1, 1, kGreen},    // the defaults mask translucent writes
        {true, 0, 0, 1, 1, kRed},
        {true, 0, 0, 1, 0, kGreen},
        {true, 1, 0, 0, 1, kRed},      // the opaque settings leave the translucent phase
    };
    const PxSint32 R = ZT_BLEND_MODE_RATIO;
    for (const bool threeD : {true, false}) {
        for (const auto& c : cases) {
            system_->NextFrame();
            env_->SetZBufferMask(c.maskOpaque, c.maskTrans);
            env_->SetZBufferTest(c.testOpaque, c.testTrans);
            // 3-D: world z and half-size; 2-D: depth and half-size in pixels about (64, 64).
            const struct {
                PxFloat32 z, h;
                PxUint32 col;
                PxUint16 group;
            } quads[2][2] = {{{20, 6, 0xFFFF0000u, 1}, {-20, 12, 0xFF00FF00u, 2}},
                             {{-10, 10, 0xFFFF0000u, 1}, {-30, 20, 0xFF00FF00u, 2}}};
            for (const auto& q : quads[threeD ? 0 : 1]) {
                env_->SetSortGroup(q.group);   // the near quad is drawn first
                ASSERT_TRUE(DvPrimitiveBegin());
                DvPrimitiveSetType(threeD ? ZT_PRIM_TYPE_POLYGON_3D : ZT_PRIM_TYPE_POLYGON_2D, c.trans);
                DvPrimitiveSetBlendMode(R);
                if (threeD) {
                    const auto v = Quad3D(q.h, q.col);
                    PxMatrix m = At(0, 0);
                    m.m[14] = q.z;
                    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(v.data(), 4, 4, &m));
                } else {
                    auto v = Rect(64 - q.h, 64 - q.h, 64 + q.h, 64 + q.h, q.col);
                    for (auto& corner : v) corner.z = q.z;
                    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(v.data(), 4, 4, &PX_UNIT_MATRIX));
                }
                ASSERT_TRUE(DvPrimitiveEnd());
            }
            Render();
            EXPECT_EQ(Pixel(64, 64), c.centre)
                << threeD << " " << c.trans << c.maskOpaque << c.maskTrans << c.testOpaque << c.testTrans;
            EXPECT_EQ(Pixel(64, 78), kGreen) << threeD;   // outside the near quad
        }
    }
}

// A 3D quad whose every corner has alpha 0 draws nothing under the alpha test
// that drops alpha 0: it is not sent, in a run or on its own, and the current
// colour is left as its draw would have left it. An alpha test that keeps
// alpha 0 keeps it.
TEST_F(DvPrimitiveGL, QuadsOfAlphaZeroAreNotSentWhereTheAlphaTestDropsThem)
{
    const PxSint32 R = ZT_BLEND_MODE_RATIO, A = ZT_BLEND_MODE_ADDITION;
    GLuint query = 0;
    glGenQueries(1, &query);
    auto shaded = [&] {
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, query);
        Render();
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint n = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
        system_->NextFrame();
        return n;
    };
    struct Case {
        const char*         name;
        std::vector<Unit3D> units;
        bool                oneBatch;
    };
    const Case cases[] = {
        {"in a run", {{-20, 0, 6, 0x00FF0000u, R, true}, {0, 0, 6, 0xFF00FF00u, R, true}, {20, 0, 6, 0x00FFFFFFu, R, true}},
         true},
        {"alone, additive", {{-20, 0, 6, 0x00FF0000u, A, true}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Queue3D(c.units, c.oneBatch);
        const GLuint dropped = shaded();
        const Rgba left = Pixel(33, 64), middle = Pixel(64, 64), right = Pixel(95, 64);
        GLfloat current[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, current);
        qnSetPrimitive3DAlphaFuncGL(GL_ALWAYS, 0.0f);
        Queue3D(c.units, c.oneBatch);
        const GLuint kept = shaded();
        GLfloat keptCurrent[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, keptCurrent);
        qnSetPrimitive3DAlphaFuncGL(GL_GREATER, 0.0f);
        // Blended at alpha 0 the kept quads change no pixel either.
        EXPECT_EQ(Pixel(33, 64), left);
        EXPECT_EQ(Pixel(95, 64), right);
        EXPECT_EQ(left, kBlack);
        EXPECT_EQ(middle, c.units.size() > 1 ? kGreen : kBlack);
        if (c.units.size() > 1) {   // the green quad of the three is shaded
            EXPECT_GT(dropped, 0u);
            EXPECT_LT(2 * dropped, kept);
        } else {
            EXPECT_EQ(dropped, 0u);
            EXPECT_GT(kept, 0u);
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(current[k], keptCurrent[k]) << k;
    }
    glDeleteQueries(1, &query);
}

TEST_F(DvPrimitiveGL, AUnitOfAnotherStateOrPhaseInsideARunKeepsItsOwn)
{
    struct Case {
        const char*         name;
        std::vector<Unit3D> units;
        PxUint32            mask;   // debug draw type mask: 2 skips the translucent phase
        Rgba                overlap, second;
    };
    const PxSint32 R = ZT_BLEND_MODE_RATIO, A = ZT_BLEND_MODE_ADDITION;
    const Case cases[] = {
        // An additive unit between two of the ratio mode adds over the first.
        {"blend", {{-5, 0, 8, 0xFFFF0000u, R, true}, {5, 0, 8, 0xFF00FF00u, A, true}, {30, 0, 3, 0xFFFF0000u, R, true}},
         0, Rgba{255, 255, 0, 255}, kGreen},
        // A translucent unit between two opaque ones is left out of the opaque phase.
        {"phase", {{-5, 0, 8, 0xFFFF0000u, R, false}, {5, 0, 8, 0xFF00FF00u, R, true}, {30, 0, 3, 0xFFFF0000u, R, false}},
         2, kRed, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PxUint32 old = DvEnvSetDebugDrawTypeMask(c.mask);
        Queue3D(c.units, true);
        Render();
        EXPECT_EQ(Pixel(64, 64), c.overlap);   // (0, 0): both of the first two
        EXPECT_EQ(Pixel(76, 64), c.second);    // (8, 0): the second only
        EXPECT_EQ(Pixel(110, 64), kRed);       // (30, 0): the third, after the odd one
        DvEnvSetDebugDrawTypeMask(old);
        system_->NextFrame();
    }
}

TEST_F(DvPrimitiveGL, ARunDrawsTheSamePixelsAsItsUnitsOneBatchEach)
{
    // Translucent quads of odd sizes and places, apart (batches of their own
    // are sorted among themselves), seen by a camera off the axis: every pixel
    // as the units' own batches draw them.
    const PxVector eye(13, -7, 90, 1), target(2, 3, 0, 1);
    camera_->SetLookAt(&eye, &target);
    const PxSint32 R = ZT_BLEND_MODE_RATIO, A = ZT_BLEND_MODE_ADDITION;
    const std::vector<Unit3D> units = {{-17.3f, 4.1f, 5.0f, 0x80FF4020u, R, true},   {-3.9f, -6.2f, 4.0f, 0xC020FF40u, R, true},
                                       {8.45f, 2.7f, 5.1f, 0x604080FFu, R, true},    {21.7f, -13.3f, 5.5f, 0xFFFFFF00u, R, true},
                                       {-25.2f, -21.9f, 4.6f, 0x90FFFFFFu, A, true}, {-9.0f, -20.4f, 4.4f, 0x70FF00FFu, A, true}};
    auto frame = [&](bool oneBatch) {
        Queue3D(units, oneBatch);
        Render();
        std::vector<unsigned char> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        system_->NextFrame();
        return pixels;
    };
    const auto apart = frame(false), together = frame(true);
    const FrameCompare c = CompareFrames(apart, together);
    EXPECT_GT(c.lit, 1000u);
    EXPECT_EQ(c.differ, 0u);
}

TEST_F(DvPrimitiveGL, ARunOf2DQuadsDrawsEachUnit)
{
    const auto a = Rect(10, 10, 40, 40, 0xFFFF0000u), b = Rect(60, 10, 90, 40, 0xFF00FF00u),
               c = Rect(10, 60, 40, 90, 0xFF0000FFu);
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, false);
    for (const auto* q : {&a, &b, &c}) ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q->data(), 4, 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    Render();
    EXPECT_EQ(Pixel(25, 25), kRed);
    EXPECT_EQ(Pixel(75, 25), kGreen);
    EXPECT_EQ(Pixel(25, 75), kBlue);
    EXPECT_EQ(Pixel(75, 75), kBlack);
}

TEST_F(DvPrimitiveGL, ARunOfTextured3DUnitsSamplesItsSurfaceAtEachPlace)
{
    auto* surface = new DvTextureSurface(16, 16, 0xF5000000u, nullptr, 0);
    ASSERT_NE(surface->_getTexName(), 0u);
    std::vector<unsigned char> blue(16 * 16 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, surface->_getTexName());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    ZtTextureVertex v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i].x = (i & 1) ? 6.0f : -6.0f, v[i].y = (i & 2) ? -6.0f : 6.0f, v[i].col = 0xFFFFFFFFu;
        v[i].u = (i & 1) ? 1.0f : 0.0f, v[i].v = (i & 2) ? 1.0f : 0.0f;
    }
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_3D, false);
    ASSERT_TRUE(DvPrimitiveSetTextureSurface(surface));
    DvPrimitiveSetTextureFilterMode(ZT_TEXTURE_SAMPLE_MODE_POINT);
    for (PxFloat32 x : {-20.0f, 20.0f}) {
        const PxMatrix m = At(x, 0);
        ASSERT_TRUE(DvPrimitiveSetTextureVertex(v, 4, 4, &m));
    }
    ASSERT_TRUE(DvPrimitiveEnd());
    Render();
    EXPECT_EQ(Pixel(33, 64), kBlue);
    EXPECT_EQ(Pixel(95, 64), kBlue);
    EXPECT_EQ(Pixel(64, 64), kBlack);
    qnSetPrimitiveTexNum(nullptr, -1);
    surface->Destroy();
}

TEST_F(DvPrimitiveGL, RunsHeldAcrossEntriesDrawTheSamePixelsAsEntriesOnTheirOwn)
{
    // Translucent batches and primitive entries of a few states, overlapping,
    // so that any change of order shows in the blend.
    const PxSint32 R = ZT_BLEND_MODE_RATIO, A = ZT_BLEND_MODE_ADDITION;
    auto queue = [&] {
        for (int i = 0; i < 12; ++i) {
            const PxFloat32 x = PxFloat32(8 + i * 7), y = PxFloat32(10 + (i % 4) * 9);
            const PxUint32 col = (0x60u + PxUint32(i) * 12u) << 24 | PxUint32(i * 0x151A2Bu & 0xFFFFFFu);
            const auto q = Rect(x, y, x + 20, y + 24, col);
            if (i % 3 == 2) {
                ASSERT_TRUE(DvPolygon2DDrawStrip(q.data(), 4, true));
                continue;
            }
            ASSERT_TRUE(DvPrimitiveBegin());
            DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
            DvPrimitiveSetBlendMode(i % 5 == 4 ? A : R);
            ASSERT_TRUE(DvPrimitiveSetPolygonVertex(q.data(), 4, 4, &PX_UNIT_MATRIX));
            ASSERT_TRUE(DvPrimitiveEnd());
        }
        Queue3D({{-20, -20, 6, 0x80FF8000u, R, true}, {-14, -16, 6, 0x8000FF80u, R, true}}, true);
        Queue3D({{-17, -24, 5, 0x908080FFu, A, true}}, true);
    };
    auto frame = [&](PxBool hold) {
        const PxBool old = _dvPrimitiveAllowHeldRuns(hold);
        queue();
        Render();
        _dvPrimitiveAllowHeldRuns(old);
        std::vector<unsigned char> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        system_->NextFrame();
        return pixels;
    };
    const auto apart = frame(PX_FALSE), held = frame(PX_TRUE);
    const FrameCompare c = CompareFrames(apart, held);
    EXPECT_GT(c.lit, 2000u);
    EXPECT_EQ(c.differ, 0u);
}

// ---- 2D primitives against the library's own calls -------------------------------------------

namespace {
// Translucent strips with a colour at each corner: a list entry of three
// overlapping quads (left) and a polygon batch of two overlapping flat quads
// and a triangle (right).
std::vector<ZtPolygonVertex> Strips2D(PxFloat32 x0, PxSint32 count, PxSint32 corner, PxUint32 seed)
{
    std::vector<ZtPolygonVertex> v;
    for (PxSint32 i = 0; i < count * corner; ++i) {
        const PxSint32 k = i % corner, p = i / corner;
        const PxFloat32 x = x0 + PxFloat32(p * 9 + (k & 1) * 23) + 0.3f * PxFloat32(k),
                        y = PxFloat32(12 + p * 11 + (k / 2) * 27) - 0.45f * PxFloat32(k);
        seed = seed * 1103515245u + 12345u;
        v.push_back(V(x, y, 0x70000000u + (seed >> 8 & 0x3FFFFFFFu)));
    }
    return v;
}

struct Reference2D {
    std::vector<ZtPolygonVertex> list, quads, triangle;
};

// The reference entry: the same vertices through the library's 2D draw and
// one GL call a vertex, as the strips and quads are to be drawn.
PxUint32 DrawReference2D(DvQmkEnvEntry* entry, DvEnv* env, PxUint32 phase)
{
    if (phase != 2) return 0;
    const auto* r = static_cast<const Reference2D*>(entry->_getDrawBuffer());
    ZtSendContext();
    qnSetPrimitiveBlend(QNE_PRIM_BLEND_BLEND);
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON);
    const PxFloat32 d = _dvPrimitive2DDepth(kDepth, env);
    for (size_t s = 0; s + 4 <= r->list.size(); s += 4) {
        QNS_PRIM2D_PC v[4];
        for (int k = 0; k < 4; ++k) {
            const ZtPolygonVertex& q = r->list[s + size_t(k)];
            v[k] = {{q.x, q.y}, {PrimCnvPackedColor(q.col)}};
        }
        qnDrawPrimitive2D(QNE_PRIM_TRIANGLE_STRIP, v, 4, d);
    }
    qnEndDrawPrimitive2D();
    qnBeginDrawPrimitive2D(QNE_PRIM2D_FMT_PC, QNE_PRIM_ALPHABLEND_ON);
    glShadeModel(GL_FLAT);
    auto colour = [](PxUint32 c) { glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24)); };
    glBegin(GL_QUADS);
    for (size_t s = 0; s + 4 <= r->quads.size(); s += 4) {
        colour(r->quads[s].col);
        for (int k : {0, 1, 3, 2}) dvqnVertexGL2D(r->quads[s + size_t(k)].x, r->quads[s + size_t(k)].y, kDepth);
    }
    glEnd();
    colour(r->triangle[0].col);
    glBegin(GL_TRIANGLE_STRIP);
    for (const ZtPolygonVertex& v : r->triangle) dvqnVertexGL2D(v.x, v.y, kDepth);
    glEnd();
    qnEndDrawPrimitive2D();
    glShadeModel(GL_SMOOTH);
    return 1;
}
}  // namespace

TEST_F(DvPrimitiveGL, TwoDEntriesAndBatchesDrawTheSamePixelsAsTheLibrarysCallsAVertex)
{
    Reference2D r{Strips2D(8, 3, 4, 7), Strips2D(70, 2, 4, 11), Strips2D(72, 1, 3, 13)};
    auto read = [&] {
        Render();
        std::vector<unsigned char> pixels(size_t(kSize) * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        system_->NextFrame();
        return pixels;
    };
    ASSERT_TRUE(DvPolygon2DDrawList(r.list.data(), PxSint32(r.list.size()), 4, true));
    ASSERT_TRUE(DvPrimitiveBegin());
    DvPrimitiveSetType(ZT_PRIM_TYPE_POLYGON_2D, true);
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(r.quads.data(), PxSint32(r.quads.size()), 4, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveSetPolygonVertex(r.triangle.data(), 3, 3, &PX_UNIT_MATRIX));
    ASSERT_TRUE(DvPrimitiveEnd());
    const auto engine = read();
    DvQmkEnvEntry* e = env_->_getDvQmkEntryPrimitive();
    ASSERT_NE(e, nullptr);
    e->_setDrawCallback(DrawReference2D, &r);
    e->_setControlFlag(DV_ATTR_CONTROL_IGNORE_CAMERA);
    const auto reference = read();
    const FrameCompare c = CompareFrames(reference, engine);
    EXPECT_GT(c.lit, 2000u);
    EXPECT_EQ(c.differ, 0u);
}
