// GL state after the capability probe, the projection upload, the material
// step, fog and lights, read back from the context.
#include "Draw/qnFog.h"
#include "Draw/qnMaterial.h"
#include "Light/qnLight.h"
#include "qnGLFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

namespace {

// Each test puts known values into engine records or switches, calls the engine function that
// sends them, and then queries GL, so a wrong or refused value shows as a mismatch or a GL error.
// The material tests build a draw value with Val and pass it to qnPutMaterialCore or to the
// narrower colour and texture calls; the light tests fill slots, switch them on and send them all
// with qnPutLightSettings. Material controls, the unit limit, the fog switch and the current
// texture list live outside the draw value, so tests that change them mostly put them back at the
// end. GL state set directly between calls serves as a marker: if it is still there afterwards,
// the engine sent nothing.
class qnSystemGL : public QnGLTest {};

TEST_F(qnSystemGL, CapabilityTableMatchesTheDriver)
{
    const QNS_GL_CAPS& c = qngGLCaps;
    // An unfilled table would make the comparisons below meaningless, so the test stops here
    // instead of going on.
    ASSERT_TRUE(c.filled);
    EXPECT_EQ(c.textureImageUnits, Int(GL_MAX_TEXTURE_IMAGE_UNITS));
    // The smaller of the two GL limits counts, because a fixed-function texture needs both a unit
    // and a coordinate set. The image-unit limit above is a separate number and may be larger.
    EXPECT_EQ(c.textureCoordUnits, std::min(Int(GL_MAX_TEXTURE_UNITS), Int(GL_MAX_TEXTURE_COORDS)));
    // The material code takes its unit limit from this field, and the texture test further down
    // lowers it to force the overflow case. It has to start out equal to the table's image-unit
    // count.
    EXPECT_EQ(qngGLExtensions.max_texture_units, c.textureImageUnits);
    const std::string ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(c.ARB_shader_objects == QNE_TRUE, ext.find("GL_ARB_shader_objects ") != std::string::npos);
    // Padding both the list and the name with spaces matches whole names: a longer extension name
    // that begins the same way does not count, and a name at either end of the list is still
    // found.
    EXPECT_EQ(c.NV_fence == QNE_TRUE, (" " + ext + " ").find(" GL_NV_fence ") != std::string::npos);
    // Without the extension that raises the exponent limit, GL's own limit of 128 applies, and the
    // shininess clamping in the material tests depends on this number.
    if (!c.NV_light_max_exponent) {
        EXPECT_EQ(qngGLExtensions.max_shininess, 128.0f);
    }
    // The probe left no error, and its answer is what the driver does.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, 0x8DEC, 1);
    // The parameter is tried on the driver itself: the call either passes or raises an error, and
    // the table must give the same answer. glGetError also clears that error, so it does not leak
    // into later checks.
    EXPECT_EQ(glGetError() == GL_NO_ERROR, c.texParam8DEC == QNE_TRUE);
    glDeleteTextures(1, &tex);
}

TEST_F(qnSystemGL, ProjectionUploadMapsNearToMinusOneAndFarToOne)
{
    QNS_MATRIX44 p;
    // Near plane 2 and far plane 50; the two depths fed to ndcZ below are these distances along
    // negative z, since the eye looks down that axis.
    qnMakePerspectiveMatrix(&p, 0x2000, 1.0f, 2.0f, 50.0f);
    qnSetProjection(&p, QNE_PROJECTION_TYPE_PERSPECTIVE);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // GL returns matrices column by column, so m[10] and m[14] form clip z and m[11] and m[15]
    // clip w for a point on the axis. With planes 2 and 50 a GL perspective has m[10] = -52/48,
    // m[14] = -200/48 and m[11] = -1: z = -2 gives (2.1667 - 4.1667) / 2 = -1, and z = -50 gives
    // (54.1667 - 4.1667) / 50 = 1.
    auto ndcZ = [&](float z) { return (m[10] * z + m[14]) / (m[11] * z + m[15]); };
    EXPECT_NEAR(ndcZ(-2.0f), -1.0f, 1e-5f);
    EXPECT_NEAR(ndcZ(-50.0f), 1.0f, 1e-5f);
    // The engine's own copy must stay bit for bit what the caller passed, whatever form of it was
    // sent to GL.
    EXPECT_EQ(std::memcmp(&qngProjectionMatrix, &p, sizeof p), 0);
    // The upload leaves the projection stack selected. Code that follows with model-view work must
    // select that stack itself, as the next line does for the tests after this one.
    EXPECT_EQ(Int(GL_MATRIX_MODE), GL_PROJECTION);
    glMatrixMode(GL_MODELVIEW);
}

// ---- materials -----------------------------------------------------------------
struct FixedMaterial {
    // The records sit inside the struct and are joined by the pointers set in the constructor: ptr
    // leads to desc, and desc to color, back and logic. A copied FixedMaterial would still point
    // into the one it was copied from, and the original has to outlive any draw value built from
    // it.
    QNS_MATERIAL_COLOR color{};
    QNS_MATERIAL_COLOR back{};
    QNS_MATERIAL_LOGIC logic{};
    QNS_MATERIAL_DESC desc{};
    QNS_MATERIALPTR ptr{};
    FixedMaterial()
    {
        color.Ambient = {0.1f, 0.2f, 0.3f, 1.0f};
        color.Diffuse = {0.4f, 0.5f, 0.6f, 0.8f};
        color.Specular = {0.5f, 0.5f, 0.5f, 1.0f};
        color.Emission = {0.0f, 0.0f, 0.1f, 1.0f};
        // Chosen above the plain GL limit of 128, so that the clamping shows in the read-back.
        color.Shininess = 200.0f;
        // The back record takes everything from the front and then differs in diffuse alone.
        // Reading the back face's diffuse therefore tells which record was sent.
        back = color;
        back.Diffuse = {0.9f, 0.0f, 0.0f, 1.0f};
        // These two bits ask for the alpha test and the depth test. The bits for blending (0x1),
        // separate alpha factors (0x2) and the logic op (0x4) stay clear, so tests that need those
        // set the flags themselves.
        logic.fFlag = 0x8 | 0x10;
        logic.AlphaFunc = GL_GEQUAL;
        logic.AlphaRef = 0.25f;
        logic.DepthFunc = GL_LESS;
        desc.pColor = &color;
        desc.pBackColor = &back;
        desc.pLogic = &logic;
        ptr = {QNF_MATTYPE_MATERIAL, &desc};
    }
};

class qnMaterialGL : public QnGLTest {
protected:
    // All other fields are zero, so bModified starts false. A prev of -1 stands for the first
    // material of a draw call and makes the engine apply everything; a real index there lets it
    // skip what it already sent. The material is held by pointer, so changes made to it after this
    // call are still seen. The flag is wider than 32 bits.
    QNS_DRAWCALLBACK_VAL Val(QNS_MATERIALPTR* m, Sint32 idx, Sint32 prev, QNF_DRAWOBJ flag = 0)
    {
        QNS_DRAWCALLBACK_VAL v{};
        v.iMaterial = idx;
        v.iPrevMaterial = prev;
        v.pMaterial = m;
        v.DrawFlag = flag;
        return v;
    }
    // GL fills four values for a colour but one for the shininess, so the array is zeroed first
    // and callers read element 0 for scalars. The face must be GL_FRONT or GL_BACK, because GL has
    // no query for both at once.
    static std::array<float, 4> Material(GLenum face, GLenum what)
    {
        std::array<float, 4> c{};
        glGetMaterialfv(face, what, c.data());
        return c;
    }
};

TEST_F(qnMaterialGL, FlagsColoursAndLogicReachGL)
{
    FixedMaterial fm;
    // A cullMode of -1 marks rows where culling is off and the mode is not compared.
    struct Case {
        const char* what;
        Uint32 matflag;
        QNF_DRAWOBJ drawflag;
        GLboolean cull;
        GLint cullMode;
        GLboolean lighting, depthMask, twoSide;
        GLboolean colorMask[4];
    };
    // The rows pit the material's flags against the draw's. Material flag 0x1 alone turns culling
    // off, yet with draw flag 0x40 front faces are culled, so the draw flag wins; draw flag 0x20
    // likewise turns off the culling that a plain material has. In the last row the colour mask is
    // all zero although the material asks for nothing of the kind.
    const Case cases[] = {
        {"plain", 0, 0, GL_TRUE, GL_BACK, GL_TRUE, GL_TRUE, GL_FALSE, {1, 1, 1, 1}},
        {"two-sided material", 0x1, 0, GL_FALSE, -1, GL_TRUE, GL_TRUE, GL_FALSE, {1, 1, 1, 1}},
        {"draw flags cull front", 0x1, 0x40, GL_TRUE, GL_FRONT, GL_TRUE, GL_TRUE, GL_FALSE, {1, 1, 1, 1}},
        {"draw flags cull none", 0, 0x20, GL_FALSE, -1, GL_TRUE, GL_TRUE, GL_FALSE, {1, 1, 1, 1}},
        {"unlit, no depth write, red and alpha off", 0x2 | 0x100 | 0x200 | 0x1000, 0, GL_TRUE, GL_BACK, GL_FALSE,
         GL_FALSE, GL_FALSE, {0, 1, 1, 0}},
        {"draw flags: no lighting, no depth, depth only", 0x8, 0x80 | 0x8 | 0x80000000u, GL_TRUE, GL_BACK, GL_FALSE,
         GL_FALSE, GL_TRUE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // One material is reused for all rows with only its flags changed. Passing -1 as the
        // previous material keeps a row from being skipped as already applied.
        fm.desc.fFlag = c.matflag;
        QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1, c.drawflag);
        ASSERT_TRUE(qnPutMaterialCore(&v)) << c.what;
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.cull) << c.what;
        // The culling mode is compared just where culling is on; otherwise it may hold whatever an
        // earlier row left.
        if (c.cull) {
            EXPECT_EQ(Int(GL_CULL_FACE_MODE), c.cullMode) << c.what;
        }
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), c.lighting) << c.what;
        EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), c.depthMask) << c.what;
        EXPECT_EQ(Int(GL_LIGHT_MODEL_TWO_SIDE), c.twoSide) << c.what;
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(mask[i], c.colorMask[i]) << c.what << " channel " << i;
    }
    // Logic record: alpha test and depth test with their functions; no blending.
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(Int(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    EXPECT_FLOAT_EQ(Float1(GL_ALPHA_TEST_REF), 0.25f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(Int(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Colours on both faces; shininess held to the GL limit.
    const auto amb = Material(GL_FRONT, GL_AMBIENT), dif = Material(GL_BACK, GL_DIFFUSE);
    EXPECT_FLOAT_EQ(amb[2], 0.3f);
    // The last row set material flag 0x8, which lights both sides but does not ask for the
    // separate back record as 0x10 does. The back face therefore has the front's diffuse alpha of
    // 0.8 and not the back record's 1.0.
    EXPECT_FLOAT_EQ(dif[3], 0.8f);
    // With a limit of 128 the stored 200 reads back as 128; a driver with a higher limit may keep
    // the full 200.
    EXPECT_FLOAT_EQ(Material(GL_FRONT, GL_SHININESS)[0], std::min(200.0f, qngGLExtensions.max_shininess));
    // High bit 0 turns the alpha test off.
    QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1, 1ull << 32);
    // The logic record still asks for the alpha test here, so this shows the draw flag overruling
    // the material. The flag is bit 32, which is why the shift is done on a 64-bit one.
    qnPutMaterialCore(&v);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

// A model file's shininess outside what GL takes is held to 0..the limit,
// never sent as an error (which stops the debug program at the frame's end).
TEST_F(qnMaterialGL, ShininessFromTheFileIsHeldToWhatGLTakes)
{
    const Float max = qngGLExtensions.max_shininess;
    // Values below the range and NaN go to 0, values above it go to the limit, and 12.5 passes
    // unchanged. NaN needs a row of its own because it compares false with both ends of a range
    // and can slip through a plain clamp.
    const struct {
        Float stored, sent;
    } cases[] = {{-5.0f, 0.0f}, {std::nanf(""), 0.0f}, {-INFINITY, 0.0f}, {INFINITY, max}, {3e38f, max}, {12.5f, 12.5f}};
    for (const auto& c : cases) {
        FixedMaterial fm;
        fm.color.Shininess = c.stored;
        QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
        // Errors left by earlier calls are drained first, since GL keeps them until they are read.
        // What glGetError reports after the call then belongs to the call.
        while (glGetError() != GL_NO_ERROR) {}
        ASSERT_TRUE(qnPutMaterialCore(&v)) << c.stored;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.stored;
        EXPECT_FLOAT_EQ(Material(GL_FRONT, GL_SHININESS)[0], c.sent) << c.stored;
    }
}

TEST_F(qnMaterialGL, BackColourGoesToBackFacesWithSeparateBackColour)
{
    FixedMaterial fm;
    // Flag 0x10 by itself both selects the back record for back faces and turns two-sided lighting
    // on; GL would not use the back colour without the latter. Diffuse red tells the faces apart:
    // 0.4 in front, 0.9 behind.
    fm.desc.fFlag = 0x10;
    QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
    qnPutMaterialCore(&v);
    EXPECT_FLOAT_EQ(Material(GL_FRONT, GL_DIFFUSE)[0], 0.4f);
    EXPECT_FLOAT_EQ(Material(GL_BACK, GL_DIFFUSE)[0], 0.9f);
    EXPECT_EQ(Int(GL_LIGHT_MODEL_TWO_SIDE), GL_TRUE);
}

// The depth mask works as a probe. It is changed in GL behind the engine's back, and the material
// always wants it on: if it still reads off after a call, the engine skipped its flags, and if it
// reads on, they were sent again.
TEST_F(qnMaterialGL, CacheSkipsTheSameMaterialUntilModified)
{
    FixedMaterial fm;
    QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 3, -1);
    qnPutMaterialCore(&v);
    // The probe depends on the first call having turned depth writes on. Otherwise a skipped call
    // and an applied one would look alike further down.
    ASSERT_EQ(Int(GL_DEPTH_WRITEMASK), GL_TRUE);
    glDepthMask(GL_FALSE);   // a callback's change, not reported
    // The previous index now equals the current one, which is how the draw loop says that nothing
    // has changed since the last material.
    v.iPrevMaterial = 3;
    qnPutMaterialCore(&v);   // same material: nothing applied
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_FALSE);
    v.iMaterial = 4;         // another material sharing flags and records: still nothing re-applied
    qnPutMaterialCore(&v);
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_FALSE);
    v.bModified = QNE_TRUE;  // reported: the flags apply again
    qnPutMaterialCore(&v);
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_TRUE);
    glDepthMask(GL_FALSE);
    v = Val(&fm.ptr, 3, -1); // a new draw call applies again
    qnPutMaterialCore(&v);
    EXPECT_EQ(Int(GL_DEPTH_WRITEMASK), GL_TRUE);
}

// All four controls are loaded before the loop, but each acts only in rows whose draw flag asks
// for it. The first row, with no flags, shows that a loaded control alone changes nothing.
TEST_F(qnMaterialGL, ColourControlsFollowTheDrawFlags)
{
    QNS_MATERIAL_STDSHADER_COLOR col{};
    col.fFlag = 0x2;
    col.Ambient = {0.2f, 0.2f, 0.2f, 0.7f};
    col.Diffuse = {0.5f, 0.5f, 0.5f, 0.8f};
    col.Specular = {0.5f, 0.25f, 1.0f, 0.6f};
    // The intensity scales red, green and blue but not alpha: 0.5, 0.25, 1.0 becomes 1.0, 0.5, 2.0
    // while alpha stays 0.6. GL stores material colours unclamped, so the 2.0 can be read back.
    col.SpecularIntensity = 2.0f;
    QNS_MATERIAL_STDSHADER_DESC desc{};
    desc.pColor = &col;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_STDSHADER, &desc};
    qnSetMaterialControlAlpha(QNE_MATCTRLMODE_MODULATE, 0.5f);
    qnSetMaterialControlAmbient(QNE_MATCTRLMODE_REPLACE, 0.9f, 0.8f, 0.7f);
    qnSetMaterialControlSpecularGL(QNE_MATCTRLMODE_ADD, 0.1f, 0.1f, 0.1f);
    qnSetMaterialControlDiffuse(QNE_MATCTRLMODE_MODULATE, 2.0f, 1.0f, 0.5f);
    struct Case { const char* what; QNF_DRAWOBJ flag; std::array<float, 4> amb, dif, spe; };
    // Worked rows: alpha modulation gives 0.8 * 0.5 = 0.4 on the diffuse colour and leaves ambient
    // and specular alpha alone. Diffuse modulation gives 0.5 * 2, 0.5 * 1 and 0.5 * 0.5. The
    // specular addition comes after the intensity, so red is 0.5 * 2 + 0.1 = 1.1. With 0x400 set
    // as well, the result is black with alpha 1 and the addition is lost.
    const Case cases[] = {
        {"stored, specular times its intensity", 0, {0.2f, 0.2f, 0.2f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.8f},
         {1.0f, 0.5f, 2.0f, 0.6f}},
        {"alpha modulated", 0x800000, {0.2f, 0.2f, 0.2f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.4f}, {1.0f, 0.5f, 2.0f, 0.6f}},
        {"ambient replaced with alpha 1", 0x200000, {0.9f, 0.8f, 0.7f, 1.0f}, {0.5f, 0.5f, 0.5f, 0.8f},
         {1.0f, 0.5f, 2.0f, 0.6f}},
        {"diffuse modulated, alpha kept", 0x100000, {0.2f, 0.2f, 0.2f, 0.7f}, {1.0f, 0.5f, 0.25f, 0.8f},
         {1.0f, 0.5f, 2.0f, 0.6f}},
        {"specular added", 0x400000, {0.2f, 0.2f, 0.2f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.8f}, {1.1f, 0.6f, 2.1f, 0.6f}},
        {"specular off wins", 0x400000 | 0x400, {0.2f, 0.2f, 0.2f, 0.7f}, {0.5f, 0.5f, 0.5f, 0.8f},
         {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        QNS_DRAWCALLBACK_VAL v = Val(&mp, 0, -1, c.flag);
        // The colour step is called directly, without going through qnPutMaterialCore and its
        // check for an unchanged material.
        qnPutMaterialColorGL(GL_FRONT_AND_BACK, &v, &col);
        // Specular is read from the back face and the others from the front, so one pass also
        // shows that GL_FRONT_AND_BACK reached both.
        const auto amb = Material(GL_FRONT, GL_AMBIENT), dif = Material(GL_FRONT, GL_DIFFUSE),
                   spe = Material(GL_BACK, GL_SPECULAR);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(amb[i], c.amb[i], 1e-6f) << c.what << " ambient " << i;
            EXPECT_NEAR(dif[i], c.dif[i], 1e-6f) << c.what << " diffuse " << i;
            EXPECT_NEAR(spe[i], c.spe[i], 1e-6f) << c.what << " specular " << i;
        }
    }
    // Controls outlive the draw value, so they are cleared here; a later draw with one of these
    // flags would otherwise pick up the values of this test.
    qnSetMaterialControlAlpha(QNE_MATCTRLMODE_NONE, 0);
    qnSetMaterialControlAmbient(QNE_MATCTRLMODE_NONE, 0, 0, 0);
    qnSetMaterialControlSpecularGL(QNE_MATCTRLMODE_NONE, 0, 0, 0);
    qnSetMaterialControlDiffuse(QNE_MATCTRLMODE_NONE, 0, 0, 0);
}

TEST_F(qnMaterialGL, BlendControlBlendsAnOpaqueMaterial)
{
    FixedMaterial fm;
    // With no logic flags the material itself asks for no blending. Whatever blending appears in
    // the loop comes from the draw flag 0x2000000 together with the control's mode.
    fm.logic.fFlag = 0;
    struct Case { QNE_MATCTRL_BLEND mode; GLint dst; GLint eq; };
    // All three modes weight the source by its alpha. They differ in what happens to the
    // destination: alpha keeps 1 - alpha of it, add keeps all of it, and subtract takes the
    // weighted source away from it, which is what the reversed equation means.
    const Case cases[] = {{QNE_MATCTRL_BLEND_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
                          {QNE_MATCTRL_BLEND_ADD, GL_ONE, GL_FUNC_ADD},
                          {QNE_MATCTRL_BLEND_SUBTRACT, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}};
    for (const Case& c : cases) {
        qnSetMaterialControlBlendMode(c.mode);
        QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1, 0x2000000);
        qnPutMaterialCore(&v);
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.mode;
        EXPECT_EQ(Int(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << c.mode;
        EXPECT_EQ(Int(GL_BLEND_DST_RGB), c.dst) << c.mode;
        EXPECT_EQ(Int(GL_BLEND_EQUATION_RGB), c.eq) << c.mode;
    }
    QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
    // The control still holds the subtract mode, but this draw lacks the flag, so blending has to
    // go off again.
    qnPutMaterialCore(&v);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The material's own separate factors and equation.
    fm.logic.fFlag = 0x1 | 0x2;
    // Colour and alpha get different source factors, ONE and ZERO. Reading ZERO back for alpha
    // shows that the separate factors were sent and not the colour pair twice.
    fm.logic.SrcFactorRGB = GL_ONE, fm.logic.DstFactorRGB = GL_ONE;
    fm.logic.SrcFactorA = GL_ZERO, fm.logic.DstFactorA = GL_ONE;
    fm.logic.BlendOp = GL_MAX;
    v = Val(&fm.ptr, 0, -1);
    qnPutMaterialCore(&v);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(Int(GL_BLEND_SRC_ALPHA), GL_ZERO);
    EXPECT_EQ(Int(GL_BLEND_EQUATION_RGB), GL_MAX);
    // The mode is left at alpha blending for whichever draw next sets the blend flag.
    qnSetMaterialControlBlendMode(QNE_MATCTRL_BLEND_ALPHA);
}

TEST_F(qnMaterialGL, TexturesStopAtTheUnitLimitBeforeShadowMaps)
{
    GLuint tex[4];
    glGenTextures(4, tex);
    for (GLuint t : tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        // One texel with no data is enough, as the contents are not looked at. Binding is what
        // turns a generated name into a texture object, which the engine's texture call insists
        // on.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    QNS_TEXINFO info[3] = {{tex[0], 0, 0, 0}, {tex[1], 0, 0, 0}, {tex[2], 0, 0, 0}};
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC d[3]{};
    // Each texture gets a kind bit of its own, so that a draw flag can later leave out one of
    // them.
    const Uint32 kinds[3] = {0x2, 0x4, 0x8};
    for (int i = 0; i < 3; ++i) {
        d[i].fType = kinds[i];
        d[i].pTexInfo = &info[i];
        d[i].WrapS = d[i].WrapT = GL_CLAMP_TO_EDGE;
        d[i].Offset = {0.25f, 0.5f};
    }
    QNS_MATERIAL_STDSHADER_COLOR col{};
    QNS_MATERIAL_STDSHADER_DESC desc{};
    desc.pColor = &col;
    desc.nTex = 3;
    desc.pTexDesc = d;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_STDSHADER, &desc};
    // The shadow map is a control and not part of the material. It is drawn in when the draw sets
    // bit 29, and it takes the unit after the last material texture.
    qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP_1, tex[3], nullptr, 0.5f, 0.5f, 0.5f);
    // Querying a unit's binding means making that unit active, and it stays active afterwards.
    // Code after a call to this has to select its own unit before reading unit state such as the
    // texture matrix.
    auto bound = [](GLenum unit) {
        glActiveTexture(unit);
        GLint b = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b);
        return GLuint(b);
    };

    // Room for all: textures on units 0-2, the shadow map on unit 3, offsets in the texture matrix.
    QNS_DRAWCALLBACK_VAL v = Val(&mp, 0, -1, 1u << 29);
    qnPutMaterialCore(&v);
    EXPECT_EQ(bound(GL_TEXTURE0), tex[0]);
    EXPECT_EQ(bound(GL_TEXTURE2), tex[2]);
    EXPECT_EQ(bound(GL_TEXTURE3), tex[3]);
    glActiveTexture(GL_TEXTURE1);
    GLfloat tm[16];
    glGetFloatv(GL_TEXTURE_MATRIX, tm);
    // Elements 12 and 13 are the translation of a column-by-column matrix, so they hold the
    // texture's s and t offset.
    EXPECT_FLOAT_EQ(tm[12], 0.25f);
    EXPECT_FLOAT_EQ(tm[13], 0.5f);
    // The texture matrices were loaded in between, so this shows that the engine selects the
    // model-view stack again when it is done.
    EXPECT_EQ(Int(GL_MATRIX_MODE), GL_MODELVIEW);

    // A texture-kind exclusion skips only its kind; the units close up.
    for (GLenum u = GL_TEXTURE0; u <= GL_TEXTURE3; ++u) glActiveTexture(u), glBindTexture(GL_TEXTURE_2D, 0);
    // This bit leaves out the kind 0x8, which is tex[2]. The other two stay on units 0 and 1, and
    // unit 2 stays empty because this draw does not ask for the shadow map either.
    v = Val(&mp, 0, -1, 1ull << (32 + 11));
    qnPutMaterialCore(&v);
    EXPECT_EQ(bound(GL_TEXTURE1), tex[1]);
    EXPECT_EQ(bound(GL_TEXTURE2), 0u);

    // Two units: the third texture and the shadow map are not bound.
    for (GLenum u = GL_TEXTURE0; u <= GL_TEXTURE3; ++u) glActiveTexture(u), glBindTexture(GL_TEXTURE_2D, 0);
    // The limit is global, so it is put back right after the call and before the checks.
    const Sint32 saved = qngGLExtensions.max_texture_units;
    qngGLExtensions.max_texture_units = 2;
    v = Val(&mp, 0, -1, 1u << 29);
    qnPutMaterialCore(&v);
    qngGLExtensions.max_texture_units = saved;
    // With two units tex[0] and tex[1] fill both. tex[2] would need unit 2 and the shadow map unit
    // 3, and both units still hold the 0 bound beforehand.
    EXPECT_EQ(bound(GL_TEXTURE1), tex[1]);
    EXPECT_EQ(bound(GL_TEXTURE2), 0u);
    EXPECT_EQ(bound(GL_TEXTURE3), 0u);

    glActiveTexture(GL_TEXTURE0);
    // The control is emptied before the textures are deleted, so it does not go on naming a
    // deleted one.
    qnSetMaterialControlShadowMapGL(QNE_SHADOWMAP_1, 0, nullptr, 0, 0, 0);
    glDeleteTextures(4, tex);
}

TEST_F(qnMaterialGL, EnvironmentMappingOffsetAndBiasControls)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    QNS_TEXINFO info = {tex, 0, 0, 0};
    QNS_MATERIAL_TEXMAP_DESC d{};
    d.fType = QNF_TEXMAPTYPE_ENVIRONMENT;
    d.EnvMode = GL_MODULATE;
    d.pTexInfo = &info;
    d.WrapS = d.WrapT = GL_REPEAT;
    d.Offset = {0.5f, 0.25f};
    // The fields are base level, maximum level, minimum LOD, maximum LOD and bias.
    QNS_TEXTURE_LOD_PARAM lod = {0, 1000, -2.0f, 8.0f, 1.5f};
    d.pLODParam = &lod;
    QNS_DRAWCALLBACK_VAL v{};
    QNS_MATRIX ctrl;
    // A translation by zero is an identity matrix. The values written over it leave m[5] at 1 and
    // m[8] and m[9] at 0, which the expected planes below rely on.
    qnMakeTranslateMatrix(&ctrl, 0.0f, 0.0f, 0.0f);
    // Read by rows, the matrix now has s = (2, 3, 0, 4) and t = (5, 1, 0, 6). All values but the
    // leftover identity elements differ, so a transposed or shifted read would show.
    ctrl.m[0] = 2.0f, ctrl.m[4] = 3.0f, ctrl.m[12] = 4.0f, ctrl.m[1] = 5.0f, ctrl.m[13] = 6.0f;
    auto texMatrix = [] {
        GLfloat m[16];
        glGetFloatv(GL_TEXTURE_MATRIX, m);
        return std::array<float, 16>{m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7],
                                     m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
    };

    // Sphere map: s and t generated, the texture matrix the offset times the (s, 1 - t) flip.
    v.DrawFlag = 0;
    qnPutMaterialTextureOneGL(QNE_TEXSLOT_1, &v, &d);
    // The call leaves the slot's unit active, and the queries that follow depend on that.
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    GLint mode = 0;
    glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP);
    auto m = texMatrix();
    EXPECT_FLOAT_EQ(m[5], -1.0f);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    // The flip turns t into 1 - t and the offset is added afterwards, giving 1.25 - t. In the
    // opposite order the result would be 1 - (t + 0.25), and this element would be 0.75.
    EXPECT_FLOAT_EQ(m[13], 0.25f + 1.0f);
    GLfloat bias = 0;
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
    EXPECT_EQ(bias, 1.5f);
    GLint maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(maxLevel, 1000);   // 1000 leaves GL's own value

    // Position source under the control: eye-linear s, t, q from the control's rows.
    qnSetMaterialControlEnvTexMatrix(QNE_MATCTRL_TEXCOORDSRC_POSITION, &ctrl);
    // This draw flag is what brings the environment control into play.
    v.DrawFlag = 0x1000000;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(10, 20, 30);   // the planes are set under an identity model-view all the same
    qnPutMaterialTextureOneGL(QNE_TEXSLOT_1, &v, &d);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_Q));
    glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_EYE_LINEAR);
    GLfloat plane[4];
    glGetTexGenfv(GL_S, GL_EYE_PLANE, plane);
    // GL multiplies an eye plane by the inverse of the current model-view matrix when it is set.
    // Under the translation above, the last element would become 4 - 2 * 10 - 3 * 20 = -76;
    // getting 4 back proves that an identity was in place at that moment.
    EXPECT_EQ((std::array<float, 4>{plane[0], plane[1], plane[2], plane[3]}), (std::array<float, 4>{2, 3, 0, 4}));
    glGetTexGenfv(GL_T, GL_EYE_PLANE, plane);
    EXPECT_EQ((std::array<float, 4>{plane[0], plane[1], plane[2], plane[3]}), (std::array<float, 4>{5, 1, 0, 6}));
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[12], 10.0f);   // the caller's model-view is back
    glLoadIdentity();

    // Offset control on the slot: REPLACE takes the control offset.
    qnSetMaterialControlTextureOffset(QNE_TEXSLOT_1, QNE_MATCTRLMODE_REPLACE, 0.125f, 0.0f);
    d.fType = 0x100;   // explicit coordinates: generation off
    v.DrawFlag = 0x10000000;
    qnPutMaterialTextureOneGL(QNE_TEXSLOT_1, &v, &d);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    m = texMatrix();
    // The control's 0.125 and 0 stand in place of the texture's own 0.5 and 0.25. The zero in t
    // also shows that explicit coordinates do not get the sphere map's flip, which would leave a 1
    // there.
    EXPECT_FLOAT_EQ(m[12], 0.125f);
    EXPECT_FLOAT_EQ(m[13], 0.0f);
    // Both controls go back to neutral before the next part, which uses other draw flags on the
    // same engine state.
    qnSetMaterialControlTextureOffset(QNE_TEXSLOT_1, QNE_MATCTRLMODE_NONE, 0, 0);
    qnSetMaterialControlEnvTexMatrix(QNE_MATCTRL_TEXCOORDSRC_NORMAL, nullptr);

    // Standard-shader texture: the kind's bias control adds, and the bias is always set.
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC sd{};
    sd.fType = QNF_TEXTURETYPE_BASE;
    sd.pTexInfo = &info;
    sd.WrapS = sd.WrapT = GL_REPEAT;
    // The texture has no LOD record of its own, so its bias counts as 0 and the control's -0.75 is
    // the whole result.
    qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_BASE, QNE_MATCTRLMODE_ADD, -0.75f);
    v.DrawFlag = 0x4000000;
    qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT_0, &v, &sd);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
    EXPECT_EQ(bias, -0.75f);
    // The LOD bias belongs to the texture unit and not to the texture. If the engine skipped it
    // for a texture without a bias, the -0.75 of the draw before would carry over to this one.
    v.DrawFlag = 0;
    qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT_0, &v, &sd);
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &bias);
    EXPECT_EQ(bias, 0.0f);
    qnSetMaterialControlTextureLodBiasGL(QNE_TEXTURETYPE_BASE, QNE_MATCTRLMODE_NONE, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &tex);
}

// A model file's filter and level numbers as GL takes them: no error, and
// the values GL keeps stay finite and inside GL's ranges.
TEST_F(qnMaterialGL, TextureFilterAndLevelNumbersFromTheFileAreHeldToWhatGLTakes)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    QNS_TEXINFO info = {tex, 0, 0, 0};
    const float maxAniso = qngGLCaps.maxAnisotropy;
    // Each input stands next to the value GL should hold afterwards. A NaN or infinitely negative
    // anisotropy becomes 1, one above the limit becomes the limit, and negative mipmap levels
    // become 0. The LOD numbers have no expected value; they are merely required to be finite.
    const struct {
        Float aniso, wantAniso;
        Sint32 base, wantBase, maxLevel, wantMax;
        Float minLod, maxLod, bias;
    } cases[] = {
        {std::nanf(""), 1.0f, 0, 0, 4, 4, std::nanf(""), std::nanf(""), std::nanf("")},
        {-INFINITY, 1.0f, -3, 0, -1, 0, -INFINITY, INFINITY, -INFINITY},
        {INFINITY, maxAniso, 2, 2, 3, 3, 3e38f, -3e38f, 1e30f},
        {3e38f, maxAniso, 1, 1, 5, 5, -1.0f, 6.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aniso);
        // The order is magnification filter, minification filter, anisotropy.
        QNS_TEXTURE_FILTERMODE filter = {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, c.aniso};
        QNS_TEXTURE_LOD_PARAM lod = {c.base, c.maxLevel, c.minLod, c.maxLod, c.bias};
        QNS_MATERIAL_TEXMAP_DESC d{};
        d.EnvMode = GL_MODULATE;
        d.pTexInfo = &info;
        d.WrapS = d.WrapT = GL_REPEAT;
        d.pFilterMode = &filter;
        d.pLODParam = &lod;
        QNS_MATERIAL_STDSHADER_TEXMAP_DESC sd{};
        sd.fType = QNF_TEXTURETYPE_BASE;
        sd.pTexInfo = &info;
        sd.WrapS = sd.WrapT = GL_REPEAT;
        sd.pFilterMode = &filter;
        sd.pLODParam = &lod;
        QNS_DRAWCALLBACK_VAL v{};
        // Every row goes through both texture paths, the fixed-function one first and then the
        // standard-shader one, with the same filter and LOD records behind each.
        for (int stdShader = 0; stdShader < 2; ++stdShader) {
            while (glGetError() != GL_NO_ERROR) {}
            if (stdShader) qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT_0, &v, &sd);
            else qnPutMaterialTextureOneGL(QNE_TEXSLOT_0, &v, &d);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << stdShader;
            // Starting from -1 means a query that wrote nothing could not pass for a level, since
            // all expected levels are 0 or more.
            GLint base = -1, maxLevel = -1;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, &base);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            EXPECT_EQ(base, c.wantBase) << stdShader;
            EXPECT_EQ(maxLevel, c.wantMax) << stdShader;
            GLfloat f[4] = {};
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, &f[0]);
            glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, &f[1]);
            glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &f[2]);
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(f[i])) << stdShader << " " << i;
            // Without the extension this query would itself be a GL error, so the anisotropy is
            // compared just where the driver has it.
            if (qngGLCaps.EXT_texture_filter_anisotropic) {
                glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &f[3]);
                EXPECT_EQ(f[3], c.wantAniso) << stdShader;
            }
        }
    }
    glDeleteTextures(1, &tex);
}

// A model file's GL names (blend factors and equation, logic op, test
// functions, the colour-material face parameter, texture modes, wraps,
// filters and combiners) that GL would refuse are not sent: no error, which
// stops the debug program at the frame's end, and GL keeps its state.
TEST_F(qnMaterialGL, GLNamesFromTheFileThatGLRefusesAreNotSent)
{
    // A value the test relies on GL refusing in each place it is used. It also marks the spoiled
    // field, so the expectations can be worked out from the record itself.
    const Uint16 kBad = 0x1234;
    // Each case changes one field of an otherwise valid record, so a failure points to that field
    // and the remaining ones must still be sent.
    struct LogicCase {
        const char* what;
        void (*spoil)(QNS_MATERIAL_LOGIC&);
    };
    const LogicCase logic[] = {
        {"source factor", [](QNS_MATERIAL_LOGIC& l) { l.SrcFactorRGB = 0x1234; }},
        {"destination factor", [](QNS_MATERIAL_LOGIC& l) { l.DstFactorRGB = 0x1234; }},
        {"separate alpha factor", [](QNS_MATERIAL_LOGIC& l) { l.fFlag |= 0x2, l.DstFactorA = 0x1234; }},
        {"equation", [](QNS_MATERIAL_LOGIC& l) { l.BlendOp = 0x1234; }},
        {"logic op", [](QNS_MATERIAL_LOGIC& l) { l.LogicOp = 0x1234; }},
        {"alpha function", [](QNS_MATERIAL_LOGIC& l) { l.AlphaFunc = 0x1234; }},
        {"depth function", [](QNS_MATERIAL_LOGIC& l) { l.DepthFunc = 0x1234; }},
    };
    for (const LogicCase& c : logic) {
        FixedMaterial fm;
        // Blending, logic op, alpha test and depth test are all on. Separate alpha factors are off
        // except in the case that spoils one of them, which adds the flag 0x2 itself, since the
        // factor would not matter without it.
        fm.logic = {0x1 | 0x4 | 0x8 | 0x10, GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ZERO, {0, 0, 0, 0},
                    GL_FUNC_ADD, GL_XOR, GL_GREATER, GL_LEQUAL, 0.5f};
        // GL is first set to values that differ from all those in the record. Afterwards each
        // state is either the marker, meaning it was held back, or the record's value, meaning it
        // was sent.
        glDepthFunc(GL_ALWAYS);
        glAlphaFunc(GL_NEVER, 0.0f);
        glLogicOp(GL_SET);
        glBlendFunc(GL_ZERO, GL_ZERO);
        glBlendEquation(GL_MAX);
        c.spoil(fm.logic);
        while (glGetError() != GL_NO_ERROR) {}
        QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
        qnPutMaterialCore(&v);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
        const QNS_MATERIAL_LOGIC& l = fm.logic;
        EXPECT_EQ(Int(GL_DEPTH_FUNC), l.DepthFunc == kBad ? GL_ALWAYS : GL_LEQUAL) << c.what;
        EXPECT_EQ(Int(GL_ALPHA_TEST_FUNC), l.AlphaFunc == kBad ? GL_NEVER : GL_GREATER) << c.what;
        EXPECT_EQ(Int(GL_LOGIC_OP_MODE), l.LogicOp == kBad ? GL_SET : GL_XOR) << c.what;
        EXPECT_EQ(Int(GL_BLEND_EQUATION_RGB), l.BlendOp == kBad ? GL_MAX : GL_FUNC_ADD) << c.what;
        // The factors go to GL together, so one bad factor holds back the whole set: the source
        // factor stays at the marker GL_ZERO even when the bad one is the destination or the alpha
        // factor.
        const bool factorsBad = l.SrcFactorRGB == kBad || l.DstFactorRGB == kBad || l.DstFactorA == kBad;
        EXPECT_EQ(Int(GL_BLEND_SRC_RGB), factorsBad ? GL_ZERO : GL_SRC_ALPHA) << c.what;
        // A refused function or factor does not cancel the feature. Blending and the depth test
        // still come on and work with the value GL had before.
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.what;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.what;
    }
    // While the logic op is on, GL uses it in place of blending, so it must not stay on for later
    // drawing.
    glDisable(GL_COLOR_LOGIC_OP);

    // The fixed-function colour record's face parameter.
    {
        FixedMaterial fm;
        fm.color.fFlag = 0x1;
        fm.color.VtxColMaterial = kBad;
        // This also covers a material that has no logic record at all.
        fm.desc.pLogic = nullptr;
        // The marker is neither the bad value nor the GL_DIFFUSE tried afterwards, so both
        // outcomes can be told apart.
        glColorMaterial(GL_FRONT_AND_BACK, GL_EMISSION);
        while (glGetError() != GL_NO_ERROR) {}
        QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
        qnPutMaterialCore(&v);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "colour material";
        EXPECT_EQ(Int(GL_COLOR_MATERIAL_PARAMETER), GL_EMISSION);
        fm.color.VtxColMaterial = GL_DIFFUSE;
        v = Val(&fm.ptr, 0, -1);
        qnPutMaterialCore(&v);
        EXPECT_EQ(Int(GL_COLOR_MATERIAL_PARAMETER), GL_DIFFUSE);
        // Left on, colour material would let the current vertex colour overwrite the material
        // colours that other tests read back.
        glDisable(GL_COLOR_MATERIAL);
    }

    // Texture modes, wraps, filters and combiners, on both texture kinds.
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    QNS_TEXINFO info = {tex, 0, 0, 0};
    struct TexCase {
        const char* what;
        Sint32 env, wrapS, wrapT;
        QNS_TEXTURE_FILTERMODE filter;
        Uint16 combineRGB, operand0Alpha;
    };
    // The wrap value 0x12901 has GL_REPEAT, 0x2901, in its low 16 bits: cutting it to 16 bits
    // before the check would make it look valid. GL takes no mipmap filter for magnification, and
    // an alpha combiner accepts alpha operands alone, so GL_SRC_COLOR there is refused though it
    // is a proper name elsewhere.
    const TexCase texCases[] = {
        {"valid", GL_COMBINE, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT, {GL_NEAREST, GL_LINEAR_MIPMAP_NEAREST, 1.0f},
         GL_ADD, GL_ONE_MINUS_SRC_ALPHA},
        {"environment mode", kBad, GL_REPEAT, GL_REPEAT, {GL_LINEAR, GL_LINEAR, 1.0f}, GL_MODULATE, GL_SRC_ALPHA},
        {"wrap s", GL_MODULATE, kBad, GL_REPEAT, {GL_LINEAR, GL_LINEAR, 1.0f}, GL_MODULATE, GL_SRC_ALPHA},
        {"wrap t past 16 bits", GL_MODULATE, GL_REPEAT, 0x12901, {GL_LINEAR, GL_LINEAR, 1.0f}, GL_MODULATE,
         GL_SRC_ALPHA},
        {"magnification", GL_MODULATE, GL_REPEAT, GL_REPEAT, {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, 1.0f}, GL_MODULATE,
         GL_SRC_ALPHA},
        {"minification", GL_MODULATE, GL_REPEAT, GL_REPEAT, {GL_LINEAR, kBad, 1.0f}, GL_MODULATE, GL_SRC_ALPHA},
        {"combiner", GL_COMBINE, GL_REPEAT, GL_REPEAT, {GL_LINEAR, GL_LINEAR, 1.0f}, kBad, GL_SRC_ALPHA},
        {"combiner operand", GL_COMBINE, GL_REPEAT, GL_REPEAT, {GL_LINEAR, GL_LINEAR, 1.0f}, GL_MODULATE,
         GL_SRC_COLOR},
    };
    for (const TexCase& c : texCases) {
        QNS_TEXTURE_FILTERMODE filter = c.filter;
        // First comes the colour function with its three source and operand pairs, then the alpha
        // function with its three. The case under test supplies the colour function and the
        // operand of the first alpha pair.
        QNS_TEXTURE_COMBINE combine = {c.combineRGB, GL_TEXTURE,  GL_SRC_COLOR,     GL_PREVIOUS, GL_SRC_COLOR,
                                       GL_CONSTANT,  GL_SRC_ALPHA, GL_REPLACE,      GL_TEXTURE,  c.operand0Alpha,
                                       GL_PRIMARY_COLOR, GL_SRC_ALPHA, GL_TEXTURE0, GL_ONE_MINUS_SRC_ALPHA};
        QNS_MATERIAL_TEXMAP_DESC d{};
        d.EnvMode = c.env;
        d.pTexInfo = &info;
        d.WrapS = c.wrapS;
        d.WrapT = c.wrapT;
        d.pFilterMode = &filter;
        d.pCombine = &combine;
        QNS_MATERIAL_STDSHADER_TEXMAP_DESC sd{};
        sd.fType = QNF_TEXTURETYPE_BASE;
        sd.pTexInfo = &info;
        sd.WrapS = c.wrapS;
        sd.WrapT = c.wrapT;
        sd.pFilterMode = &filter;
        QNS_DRAWCALLBACK_VAL v{};
        for (int stdShader = 0; stdShader < 2; ++stdShader) {
            // The markers are set again for each path, because both work on the same texture and
            // unit and the first would otherwise leave its values for the second.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
            while (glGetError() != GL_NO_ERROR) {}
            if (stdShader) qnPutMaterialStdShaderTextureOneGL(QNE_TEXSLOT_0, &v, &sd);
            else qnPutMaterialTextureOneGL(QNE_TEXSLOT_0, &v, &d);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what << " " << stdShader;
            GLint wrapS = 0, mag = 0, env = 0;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
            // Wrap s, the magnification filter and the environment mode are compared with their
            // markers. Wrap t, minification and the combiners are covered by the absence of an
            // error.
            EXPECT_EQ(wrapS, c.wrapS == kBad ? GL_CLAMP_TO_BORDER : c.wrapS) << c.what << " " << stdShader;
            EXPECT_EQ(mag, c.filter.MagFilter == GL_LINEAR_MIPMAP_LINEAR ? GL_LINEAR : c.filter.MagFilter)
                << c.what << " " << stdShader;
            // The standard-shader description sets no environment mode, so there is nothing to
            // compare on that path.
            if (!stdShader) {
                EXPECT_EQ(env, c.env == kBad ? GL_DECAL : c.env) << c.what;
            }
        }
    }
    // GL_MODULATE is GL's default for the unit, which this texture test leaves behind.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDeleteTextures(1, &tex);
}

TEST_F(qnMaterialGL, UnboundTextureNameIsReportedAndLeavesTheUnit)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // A name well past the one just generated, and one that has not been bound, so that GL knows
    // no texture by it.
    QNS_TEXINFO bad = {tex + 1000, 0, 0, 0};
    // The capture encloses just the one call, so the comparison below sees the whole output, line
    // end included. The call answers 1 even for a bad name, so the message is the sign that it was
    // turned down.
    testing::internal::CaptureStdout();
    EXPECT_EQ(qnSetTexInfo(QNE_TEXSLOT_0, &bad), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Texture is not bound.\n");
    // The binding from before the call stays: the bad name is stopped before it reaches GL, which
    // in the compatibility profile would create a new texture for it.
    EXPECT_EQ(GLuint(Int(GL_TEXTURE_BINDING_2D)), tex);
    // A slot at the unit limit does nothing and still answers 1.
    EXPECT_EQ(qnSetTexInfo(QNE_TEXSLOT(qngGLExtensions.max_texture_units), &bad), 1);
    // The slot equal to the limit is one past the last unit. The active unit must not move, since
    // selecting a unit that does not exist may be a GL error.
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    glDeleteTextures(1, &tex);
}

TEST_F(qnMaterialGL, TextureListEntriesAreBoundByIndexOnTheirUnit)
{
    GLuint tex[2] = {};
    glGenTextures(2, tex);
    // Each name is bound once so that it becomes a real texture; the list calls below would
    // otherwise be given names GL does not know.
    for (GLuint t : tex) glBindTexture(GL_TEXTURE_2D, t);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The list is laid out inside this buffer, so the buffer must live as long as the list is in
    // use. 64-bit elements give it 8-byte alignment, and the added element makes up for the
    // rounding down of the division.
    std::vector<Uint64> buf(qnEstimateTexlistSize(2) / 8 + 1);
    QNS_TEXLIST* list = nullptr;
    qnSetUpTexlist(&list, 2, buf.data());
    list->pTexInfoList[0].TexName = tex[0];
    list->pTexInfoList[1].TexName = tex[1];
    QNS_TEXLIST other{};
    // An empty list serves as the current one at first, to show whether a later call replaced it.
    qnSetTextureList(&other);
    // A negative index only makes the unit active: the current list stays.
    EXPECT_EQ(qnSetTexture(QNE_TEXSLOT_1, list, -1), 1);
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(Int(GL_TEXTURE_BINDING_2D), 0);
    const QNS_TEXLIST* current = nullptr;
    EXPECT_EQ(qnGetTextureList(&current), 1);
    EXPECT_EQ(current, &other);
    // Index 1 makes the list current and binds its entry on the unit.
    EXPECT_EQ(qnSetTexture(QNE_TEXSLOT_1, list, 1), 1);
    // Index 1 is taken so that the entry's place in the list counts; binding the first entry by
    // mistake would give tex[0].
    EXPECT_EQ(GLuint(Int(GL_TEXTURE_BINDING_2D)), tex[1]);
    EXPECT_EQ(qnGetTextureList(&current), 1);
    EXPECT_EQ(current, list);
    // By index on the current list; past its entries nothing is bound.
    EXPECT_EQ(qnSetTextureNum(QNE_TEXSLOT_0, 0), 1);
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(GLuint(Int(GL_TEXTURE_BINDING_2D)), tex[0]);
    EXPECT_EQ(qnSetTextureNum(QNE_TEXSLOT_1, 2), 1);
    EXPECT_EQ(Int(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    // The list has entries 0 and 1, so index 2 is just past the end. The unit still becomes
    // active, and it keeps tex[1] from the earlier call.
    EXPECT_EQ(GLuint(Int(GL_TEXTURE_BINDING_2D)), tex[1]);
    // The engine keeps a pointer to the current list, as the comparisons above show. Both lists
    // are local to this test, so the pointer is cleared before they go away.
    qnSetTextureList(nullptr);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(2, tex);
}

// ---- fog -------------------------------------------------------------------------
TEST_F(qnMaterialGL, FogFollowsSwitchAndMaterial)
{
    qnSetFogRange(10.0f, 20.0f);
    // The fog mode reaches GL as soon as the range is set, while the range itself is held by the
    // engine until fog is applied.
    EXPECT_EQ(Int(GL_FOG_MODE), GL_LINEAR);
    // The range is sent only when fog is applied.
    EXPECT_NE(Float1(GL_FOG_START), 10.0f);
    FixedMaterial fm;
    // The switch is stored by the engine, and the next material that is put carries it to GL.
    qnSetFogSwitch(QNE_TRUE);
    QNS_DRAWCALLBACK_VAL v = Val(&fm.ptr, 0, -1);
    qnPutMaterialCore(&v);
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(Float1(GL_FOG_START), 10.0f);
    EXPECT_EQ(Float1(GL_FOG_END), 20.0f);
    // The general switch is still on, so this shows the material flag winning over it.
    fm.desc.fFlag = 0x4;   // no fog for this material
    v = Val(&fm.ptr, 0, -1);
    qnPutMaterialCore(&v);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // Turning fog off also rewrites its numbers: it starts at the clip distance, ends one unit
    // past it and has density 0, replacing the 10 and 20 sent before.
    EXPECT_EQ(Float1(GL_FOG_START), qngClip3d.f_clip);
    EXPECT_EQ(Float1(GL_FOG_END), qngClip3d.f_clip + 1.0f);
    EXPECT_EQ(Float1(GL_FOG_DENSITY), 0.0f);
    fm.desc.fFlag = 0;
    v = Val(&fm.ptr, 0, -1);
    qnPutMaterialCore(&v);
    // The material's refusal did not touch the general switch, so the next material without the
    // flag has fog again.
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    // Exponential mode survives a density change; a range brings linear back.
    qnSetFogExp2GL(0.5f);
    qnSetFogDensityGL(0.25f);
    EXPECT_EQ(Int(GL_FOG_MODE), GL_EXP2);
    qnPutFogSwitchGL(QNE_TRUE);
    // The later density of 0.25 replaces the 0.5 that came with the mode, and it is read after the
    // switch call that applies the fog.
    EXPECT_EQ(Float1(GL_FOG_DENSITY), 0.25f);
    qnSetFogSwitch(QNE_FALSE);
    qnPutFogSwitchGL(qnGetFogSwitch());
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // Turned off through this call the start is expected at 10000, whereas the material path above
    // is compared with qngClip3d.
    EXPECT_EQ(Float1(GL_FOG_START), 10000.0f);
}

// ---- lights ------------------------------------------------------------------------
class qnLightGL : public QnGLTest {
protected:
    // After the base set-up, each test starts with freshly initialised light slots and a null
    // light matrix. The expected positions and directions are compared with the values as they
    // were set, so a matrix left from an earlier test would shift them.
    void SetUp() override
    {
        QnGLTest::SetUp();
        qnInitLight();
        qnSetLightMatrix(nullptr);
    }
    // GL writes four values for colours and positions, three for the spot direction and one for
    // cutoff, exponent and attenuation; the rest stay zero. The index is the GL light's, which
    // need not be the engine slot's.
    static std::array<float, 4> Light(int n, GLenum what)
    {
        std::array<float, 4> v{};
        glGetLightfv(GL_LIGHT0 + GLenum(n), what, v.data());
        return v;
    }
};

TEST_F(qnLightGL, GroupsTakeGLLightsParallelPointSpot)
{
    // The kinds are mixed on purpose so that slot order and GL order differ. Parallel lights go
    // first, then points, then spots: slots 1 and 3 become GL lights 0 and 1, slot 0 becomes 2,
    // and slot 2 becomes 3.
    qnSetLightType(QNE_LIGHT_0, QNF_LIGHTTYPE_POINT);
    qnSetLightType(QNE_LIGHT_1, QNF_LIGHTTYPE_PARALLEL);
    qnSetLightType(QNE_LIGHT_2, QNF_LIGHTTYPE_TARGET_SPOT);
    qnSetLightType(QNE_LIGHT_3, QNF_LIGHTTYPE_PARALLEL);
    qnSetLightPosition(QNE_LIGHT_0, 7, 0, 0);
    qnSetLightDirection(QNE_LIGHT_1, 0, -1, 0);
    qnSetLightPosition(QNE_LIGHT_2, 0, 0, 5);
    qnSetLightTarget(QNE_LIGHT_2, 0, 0, 1);
    qnSetLightAngle(QNE_LIGHT_2, 0x1000, 0x2000);
    qnSetLightDirection(QNE_LIGHT_3, 1, 0, 0);
    for (int i = 0; i < 4; ++i) qnSetLightSwitch(QNE_LIGHT(i), QNE_TRUE);
    qnPutLightSettings();
    EXPECT_EQ(qngNumParallelLight, 2);
    EXPECT_EQ(qngNumPointLight, 1);
    EXPECT_EQ(qngNumSpotLight, 1);
    // GL 0 and 1: slots 1 and 3 (position is minus the direction, w 0).
    EXPECT_EQ(Light(0, GL_POSITION), (std::array<float, 4>{0, 1, 0, 0}));
    EXPECT_EQ(Light(1, GL_POSITION), (std::array<float, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(Light(2, GL_POSITION), (std::array<float, 4>{7, 0, 0, 1}));   // slot 0
    // From (0, 0, 5) towards (0, 0, 1) the unit direction is (0, 0, -1).
    EXPECT_EQ(Light(3, GL_SPOT_DIRECTION)[2], -1.0f);                      // slot 2 towards its target
    // A cutoff of 180 is GL's way of saying that a light has no cone.
    EXPECT_EQ(Light(1, GL_SPOT_CUTOFF)[0], 180.0f);
    // The second, outer angle gives the cutoff: with 0x10000 units to a full turn, 0x2000 is 45
    // degrees. The inner 0x1000 would be 22.5.
    EXPECT_EQ(Light(3, GL_SPOT_CUTOFF)[0], 45.0f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + GLenum(i))) << i;
    for (int i = 4; i < 8; ++i) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + GLenum(i))) << i;
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    // GL transforms light positions by the model-view matrix at the time they are set. The engine
    // leaves the unit matrix there, so callers have to load their own again after this call.
    EXPECT_EQ(std::memcmp(mv, qngUnitMatrix.m, sizeof mv), 0);
}

// What each of the other kinds sends: where the light sits, where its cone
// points, its cone and its attenuation. The slot's attenuation is set first,
// so that a kind that sends none shows 1, 0, 0 instead.
TEST_F(qnLightGL, EachKindSendsItsPositionConeAndAttenuation)
{
    using V4 = std::array<float, 4>;
    struct Case {
        const char* name;
        void (*load)();
        V4 position, spot, cone, attenuation;   // cone: exponent, cutoff
    };
    // Static storage lets the loaders below use it: they are stored as plain function pointers, so
    // they cannot capture locals.
    static const QNS_RGBA kWhite = {1, 1, 1, 1};
    const Case cases[] = {
        {"target directional",
         [] {
             QNS_LIGHT_TARGET_DIRECTIONAL l{};
             const QNS_VECTOR pos = {0, 3, 4}, tgt = {0, 0, 0};
             // The light sits at (0, 3, 4) and looks at the origin, a distance of 5. GL gets the
             // unit vector back towards the light, (0, 0.6, 0.8), with w 0 for a directional
             // light.
             qnSetUpTargetDirectionalLight(&l, &kWhite, 1, &pos, &tgt, 5, 9, 1, 2);
             qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_TARGET_DIRECTIONAL);
         },
         {0, 0.6f, 0.8f, 0}, {0, 0, -1, 0}, {0, 180, 0, 0}, {1, 0, 0, 0}},
        {"rotation directional",
         [] {
             QNS_LIGHT_ROTATION_DIRECTIONAL l{};
             const QNS_VECTOR pos = {7, 7, 7};
             // 0x4000 is a quarter turn. About y it takes the resting direction (0, 0, -1) to (-1,
             // 0, 0), and the position sent is its opposite. The 7, 7, 7 does not show in the
             // result, because a directional light has no place.
             const QNS_ROTATE_A32 rot = {0, 0x4000, 0};
             qnSetUpRotationDirectionalLight(&l, &kWhite, 1, &pos, QNE_ROTATETYPE_XYZ, &rot, 5, 9, 1, 2);
             qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_ROTATION_DIRECTIONAL);
         },
         {1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 180, 0, 0}, {1, 0, 0, 0}},
        {"rotation spot",
         [] {
             QNS_LIGHT_ROTATION_SPOT l{};
             const QNS_VECTOR pos = {1, 2, 3};
             // A quarter turn about x takes (0, 0, -1) to (0, 1, 0). Being a spot, this light
             // keeps its position with w 1, and its outer angle 0x2000 becomes a cutoff of 45.
             const QNS_ROTATE_A32 rot = {0x4000, 0, 0};
             qnSetUpRotationSpotLight(&l, &kWhite, 1, &pos, QNE_ROTATETYPE_XYZ, &rot, 0x1000, 0x2000, 2, 10);
             qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_ROTATION_SPOT);
         },
         {1, 2, 3, 1}, {0, 1, 0, 0}, {0, 45, 0, 0}, {1, 0, 0.25f, 0}},
        {"standard GL",
         [] {
             QNS_LIGHT_STANDARD_GL l{};
             const QNS_RGBA amb = {0.1f, 0.1f, 0.1f, 1}, dif = {0.5f, 0.25f, 1, 0.75f};
             // The w of 0.5 is neither a direction nor a plain point; it must reach GL as it
             // stands, without being rounded to 0 or 1 and without a division.
             const QNS_VECTOR4D pos = {1, 2, 3, 0.5f};
             const QNS_VECTOR dir = {0, -1, 0};
             // Exponent 10 and cutoff 30 are already in GL's units and pass through, as do the
             // attenuation terms 2, 3 and 4.
             qnSetUpStandardLightGL(&l, &amb, &dif, &dif, &pos, &dir, 10, 30, 2, 3, 4);
             qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_STANDARD_GL);
         },
         {1, 2, 3, 0.5f}, {0, -1, 0, 0}, {10, 30, 0, 0}, {2, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qnInitLight();
        // This has to come before the loader: a kind that brings its own attenuation then
        // overwrites these values, and one that brings none must not let 5, 6, 7 through.
        qnSetLightAttenuationGL(QNE_LIGHT_0, 5, 6, 7);
        c.load();
        qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
        qnPutLightSettings();
        const V4 pos = Light(0, GL_POSITION), spot = Light(0, GL_SPOT_DIRECTION);
        const V4 got[4] = {pos,
                           {spot[0], spot[1], spot[2], 0},
                           {Light(0, GL_SPOT_EXPONENT)[0], Light(0, GL_SPOT_CUTOFF)[0], 0, 0},
                           {Light(0, GL_CONSTANT_ATTENUATION)[0], Light(0, GL_LINEAR_ATTENUATION)[0],
                            Light(0, GL_QUADRATIC_ATTENUATION)[0], 0}};
        const V4 want[4] = {c.position, c.spot, c.cone, c.attenuation};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[k][i], want[k][i], 1e-5f) << "row " << k << " [" << i << "]";
    }
    // The standard GL light keeps its record's colours, alpha included.
    EXPECT_EQ(Light(0, GL_DIFFUSE), (std::array<float, 4>{0.5f, 0.25f, 1, 0.75f}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(qnLightGL, AFifthLightOfAGroupIsSwitchedOff)
{
    for (int i = 0; i < 5; ++i) qnSetLightSwitch(QNE_LIGHT(i), QNE_TRUE);
    qnPutLightSettings();
    // All five slots count as parallel straight after initialisation, so the group's four places
    // are taken by slots 0 to 3.
    EXPECT_EQ(qngNumParallelLight, 4);
    // The switch is cleared in the engine's own data as well as in GL. The slot therefore stays
    // off even if a place becomes free later, until it is switched on again.
    EXPECT_EQ(qngLight.LightData[4].bEnable, QNE_FALSE);
    EXPECT_EQ(qngLight.LightData[3].bEnable, QNE_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT4));
}

TEST_F(qnLightGL, IntensityScalesColoursAndAmbientIsSent)
{
    qnSetAmbientColor(0.3f, 0.2f, 0.1f);
    qnSetLightColor(QNE_LIGHT_0, 0.5f, 0.5f, 0.5f);
    qnSetLightIntensity(QNE_LIGHT_0, 2.0f);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
    // The colour is 0.5 * 2 = 1, while alpha stays 1 and is not doubled. The same colour also goes
    // out as specular.
    EXPECT_EQ(Light(0, GL_DIFFUSE), (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(Light(0, GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
    GLfloat amb[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, amb);
    EXPECT_FLOAT_EQ(amb[0], 0.3f);
    EXPECT_FLOAT_EQ(amb[3], 1.0f);
    EXPECT_EQ(Light(0, GL_CONSTANT_ATTENUATION)[0], 1.0f);
    EXPECT_EQ(Light(0, GL_QUADRATIC_ATTENUATION)[0], 0.0f);
}

TEST_F(qnLightGL, ShaderTablesNeverHoldAnInfinity)
{
    struct Case { Float fs, fe; Angle32 inner, outer; Float wantFall, wantAngle; };
    // In the first row the fall-off scale is 1 / (30 - 10) = 0.05, and the angle scale is 1 / (cos
    // 45 - cos 22.5), about -4.61; 9.58738e-05 turns angle units into radians. Equal values would
    // divide by zero and give 1e12 and -1e12. With the outer cone narrower than the inner, the
    // quotient would turn positive, and the large negative value is used there too.
    const Case cases[] = {
        {10, 30, 0x1000, 0x2000, 0.05f, Float(1.0 / (std::cos(0x2000 * 9.58738e-05) - std::cos(0x1000 * 9.58738e-05)))},
        {10, 10, 0x1000, 0x1000, 1e12f, -1e12f},   // equal fall-off and equal angles: the sentinels
        {10, 30, 0x2000, 0x1000, 0.05f, -1e12f},   // outer narrower than inner
    };
    for (const Case& c : cases) {
        qnInitLight();
        QNS_LIGHT_TARGET_SPOT s{};
        const QNS_RGBA col = {1, 1, 1, 1};
        const QNS_VECTOR pos = {0, 0, 0}, tgt = {0, 0, -1};
        qnSetUpTargetSpotLight(&s, &col, 1, &pos, &tgt, c.inner, c.outer, c.fs, c.fe);
        qnSetLight(QNE_LIGHT_5, &s, QNF_LIGHTTYPE_TARGET_SPOT);
        qnSetLightSwitch(QNE_LIGHT_5, QNE_TRUE);
        QNS_LIGHT_POINT p{};
        qnSetUpPointLight(&p, &col, 1, &pos, c.fs, c.fe);
        qnSetLight(QNE_LIGHT_6, &p, QNF_LIGHTTYPE_POINT);
        qnSetLightSwitch(QNE_LIGHT_6, QNE_TRUE);
        qnPutLightSettings();
        // The lights sit in slots 5 and 6 but are read at index 0: the tables are filled by place
        // within the group, not by slot.
        EXPECT_FLOAT_EQ(qngPointLightFallOffScale[0], c.wantFall);
        EXPECT_FLOAT_EQ(qngSpotLightFallOffScale[0], c.wantFall);
        EXPECT_TRUE(std::isfinite(qngSpotLightAngleScale[0]));
        // The tolerance grows with the expected value, since at 1e12 neighbouring floats are many
        // thousands apart.
        EXPECT_NEAR(qngSpotLightAngleScale[0], c.wantAngle, std::fabs(c.wantAngle) * 1e-3f);
        EXPECT_EQ(qngPointLightFallOffEnd[0], c.fe);
    }
}

TEST_F(qnLightGL, SpotCutoffOutsideWhatGLTakesIsHeld)
{
    // A cone wider than a hemisphere: GL would refuse a cutoff of 135 degrees.
    qnSetLightType(QNE_LIGHT_0, QNF_LIGHTTYPE_ROTATION_SPOT);
    // 0x6000 units are 135 degrees. GL takes a cutoff of 0 to 90, or exactly 180.
    qnSetLightAngle(QNE_LIGHT_0, 0x4000, 0x6000);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The result has to be 90, the widest cone, and not 180, which would turn the spot into a
    // light without a cone.
    EXPECT_EQ(Light(0, GL_SPOT_CUTOFF)[0], 90.0f);
}

// A standard GL record from a model file may carry any float: a cone or an
// exponent that is not a number is sent as no cone and no exponent.
TEST_F(qnLightGL, SpotValuesThatAreNotNumbersAreNotSent)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    QNS_LIGHT_STANDARD_GL l{};
    const QNS_RGBA white = {1, 1, 1, 1};
    const QNS_VECTOR4D pos = {0, 0, 1, 1};
    const QNS_VECTOR dir = {0, 0, -1};
    // The two NaN arguments are the exponent and the cutoff; the attenuation after them is the
    // plain 1, 0, 0, so nothing else in the record can be refused.
    qnSetUpStandardLightGL(&l, &white, &white, &white, &pos, &dir, nan, nan, 1, 0, 0);
    qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_STANDARD_GL);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Without a cone the cutoff is 180, and exponent 0 means no fading towards the edge, so the
    // light still shines evenly all round.
    EXPECT_EQ(Light(0, GL_SPOT_CUTOFF)[0], 180.0f);
    EXPECT_EQ(Light(0, GL_SPOT_EXPONENT)[0], 0.0f);
}

// GL refuses a negative attenuation (the light would keep another slot's) and
// keeps one that is not a number: a negative term is sent as 0, one that is
// not a number as the plain light's term.
TEST_F(qnLightGL, AttenuationsGLWouldRefuseAreHeld)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    QNS_LIGHT_STANDARD_GL l{};
    const QNS_RGBA white = {1, 1, 1, 1};
    const QNS_VECTOR4D pos = {0, 0, 1, 1};
    const QNS_VECTOR dir = {0, 0, -1};
    // Each attenuation term is a case of its own: a constant that is not a number, a negative
    // linear term and a valid quadratic one.
    qnSetUpStandardLightGL(&l, &white, &white, &white, &pos, &dir, 0, 180, nan, -1, 0.5f);
    qnSetLight(QNE_LIGHT_0, &l, QNF_LIGHTTYPE_STANDARD_GL);
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnPutLightSettings();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The plain light's terms are 1, 0, 0, so the constant becomes 1. The linear -1 becomes 0, and
    // the quadratic 0.5 passes unchanged, which shows that the terms are checked one by one.
    EXPECT_EQ(Light(0, GL_CONSTANT_ATTENUATION)[0], 1.0f);
    EXPECT_EQ(Light(0, GL_LINEAR_ATTENUATION)[0], 0.0f);
    EXPECT_EQ(Light(0, GL_QUADRATIC_ATTENUATION)[0], 0.5f);
}

}  // namespace
