// The project's standard shader sources built on the driver for every default
// profile and a spread of feature profiles; fallbacks and failures; binding.
#include "Draw/qnDebugDraw.h"
#include "Draw/qnMaterial.h"
#include "Light/qnLight.h"
#include "qnGLFixture.h"

#include <cstring>

namespace {

// Adds nothing to the base fixture but a suite name. The tests begin with six default profiles
// registered and none built.
class qnShaderGL : public QnGLTest {};

// Starts from an all-zero profile, so each entry states only the features it turns on. The
// parameter is a plain function pointer, which means the lambdas passed in cannot capture
// anything.
QNS_SHADER_PROFILE Profile(void (*set)(QNS_SHADER_PROFILE&))
{
    QNS_SHADER_PROFILE p{};
    set(p);
    return p;
}

TEST_F(qnShaderGL, EveryProfileCompilesAndLinks)
{
    // Each profile turns on a different group of features, so that many conditional parts of the
    // sources are compiled. The order matters in one place: the checks at the end look up
    // profiles[4], the one with four vertex matrices.
    const QNS_SHADER_PROFILE profiles[] = {
        Profile([](QNS_SHADER_PROFILE& p) { p.bLighting = p.bSpecular = p.bTwoSidedLighting = QNE_TRUE; }),
        Profile([](QNS_SHADER_PROFILE& p) {
            p.bLighting = p.bSpecular = QNE_TRUE;
            p.nFragParallelLight = 2, p.nFragPointLight = 3;
            p.NormalMapType = 2, p.bBaseMap = QNE_TRUE, p.nDecalMap = 3;
            p.TexCoord[0] = 0, p.TexCoord[1] = 1, p.TexCoord[2] = 2, p.TexCoord[3] = 3, p.TexCoord[4] = -1;
        }),
        Profile([](QNS_SHADER_PROFILE& p) {
            p.bLighting = QNE_TRUE;
            p.bBaseMap = p.bSpecularMap = p.bShininessMap = p.bDualParaboloidMap = p.bEnvMaskMap = QNE_TRUE;
            p.bModulateMap = p.bAddMap = p.bOpacityMap = QNE_TRUE;
            p.TexCoord[0] = 0, p.TexCoord[4] = -2, p.TexCoord[5] = -1;
            p.nShadowMap = 2;
        }),
        Profile([](QNS_SHADER_PROFILE& p) {
            p.bUser1Map = p.bUser2Map = p.bUser3Map = p.bUser4Map = QNE_TRUE;
            p.bUser5Map = p.bUser6Map = p.bUser7Map = p.bUser8Map = QNE_TRUE;
            p.bUserSampler2D1 = p.bUserSampler2D2 = p.bUserSampler3D1 = QNE_TRUE;
            p.bUserSampler3D2 = p.bUserSamplerCube1 = p.bUserSamplerCube2 = QNE_TRUE;
            p.UserProfile = 12, p.UserProfileDrawobj = 1;
        }),
        Profile([](QNS_SHADER_PROFILE& p) {
            p.bLighting = QNE_TRUE, p.NormalMapType = 1, p.bBaseMap = QNE_TRUE;
            p.nVertexMatrixIndex = 4;
        }),
        Profile([](QNS_SHADER_PROFILE& p) { p.nVertexMatrixIndex = 7, p.TexCoord[0] = -3; }),
    };
    for (const QNS_SHADER_PROFILE& p : profiles) ASSERT_GE(qnRegistShaderProfileGL(&p), 0);
    // Taken after registration, so it includes the defaults as well as the profiles above. The
    // number built must match it exactly.
    const Sint32 all = qnGetCurrentShaderProfileNumberGL();
    // The build writes its logs to stderr. The capture is ended before the first ASSERT so that
    // the text can be shown in the failure message.
    testing::internal::CaptureStderr();
    const Sint32 r = BuildShaders();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r, 0) << log << "\n" << qnGetErrorVertexShaderSourceGL();
    // The return value alone is not enough, because a build that falls back to a weaker profile
    // also returns 0. An empty log is what shows that every profile compiled as itself.
    EXPECT_EQ(log, "");   // nothing fell back
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
    Sint32 built = 0;
    qnaGetShaderBuildNum(&built, nullptr);
    EXPECT_EQ(built, all);
    // Built entries are sorted, each a linked GLSL program with its uniforms looked up.
    for (Sint32 i = 0; i < built; ++i) {
        const QNS_SHADER_MANAGER& m = qngShaderManager[i];
        EXPECT_EQ(m.ShaderType, QNE_SHADERTYPE_GLSL);
        GLint linked = 0;
        glGetObjectParameterivARB(m.ProgramObject, GL_OBJECT_LINK_STATUS_ARB, &linked);
        EXPECT_EQ(linked, 1);
        // The search table runs parallel to the manager table: entry i of one holds the 16-byte
        // name of entry i of the other. Sorting one without the other would make lookups return
        // the wrong program.
        EXPECT_EQ(std::memcmp(&qngShaderSearchTable[i], &m.Name, 16), 0);
        if (i > 0) {
            // Strictly less, so the order is ascending and no name occurs twice.
            EXPECT_LT(qnCompareShaderName(&qngShaderSearchTable[i - 1], &qngShaderSearchTable[i]), 0);
        }
        EXPECT_EQ(qnSearchShaderManager(m.Name), &qngShaderManager[i]);
    }
    // The print program samples its base map.
    const QNS_SHADER_MANAGER* print = qnSearchShaderManager(qngPrintShaderName);
    ASSERT_NE(print, nullptr);
    // A location of -1 would mean that the uniform is not active in the linked program, in which
    // case the font texture could not be assigned to a unit.
    EXPECT_GE(print->TexBaseSamplerLocation, 0);
    EXPECT_GE(qnSearchShaderManager(qnGetShaderNameGL(&profiles[4]))->PositionMatrixLocation, 0);
}

TEST_F(qnShaderGL, ABrokenFragmentFallsBackToAWeakerBuiltProfile)
{
    // The weaker profile (no shadow map) is built from the good sources first.
    QNS_SHADER_PROFILE weak{};
    // This profile is never registered here. The lookup further down finds it among the defaults
    // that BuildShaders builds.
    weak.bBaseMap = QNE_TRUE;
    QNS_SHADER_PROFILE strong = weak;
    strong.nShadowMap = 1;
    ASSERT_EQ(BuildShaders(), 0);
    // Registered only after the good build, so it is the one profile left for the broken source,
    // and the weaker program already exists when the fallback looks for it.
    ASSERT_GE(qnRegistShaderProfileGL(&strong), 0);
    const std::string v = ReadShaderFile("qnstdshader.vert");
    std::string f = ReadShaderFile("qnstdshader.frag");
    // Broken only where shadow maps are compiled in.
    f += "\n#if QNGLD_OPT_TEX_SHADOW >= 0\nthis does not compile\n#endif\n";
    // The work buffer is sized from the lengths of both sources, so the size has to be computed
    // after the broken lines are appended.
    std::vector<char> work(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Sint32 r = qnBuildShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size()));
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(r, 0);
    // The build prints the profile to stdout. These two checks fix the heading, the column layout
    // and the order of the fields, with nShadowMap as the one that is set.
    EXPECT_NE(out.find("--- shader profile ---\nSHADER_PROFILE:bLighting          : 0\n"), std::string::npos);
    EXPECT_NE(out.find("SHADER_PROFILE:bOpacityMap        : 0\nSHADER_PROFILE:nShadowMap         : 1\n"
                       "SHADER_PROFILE:bUser1Map          : 0\n"),
              std::string::npos);
    const QNS_SHADER_MANAGER* s = qnSearchShaderManager(qnGetShaderNameGL(&strong));
    const QNS_SHADER_MANAGER* w = qnSearchShaderManager(qnGetShaderNameGL(&weak));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(w, nullptr);
    // Both names stay in the table as separate entries, but they hold the same program object, so
    // release must not treat each entry as the sole owner.
    EXPECT_EQ(s->ProgramObject, w->ProgramObject);   // shared
    // Releasing deletes the shared program once, without a GL error.
    qnReleaseShaderGL();
    // Deleting the same handle a second time would raise GL_INVALID_VALUE, so a clean error state
    // shows that the shared program was deleted once.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(glIsProgram(w->ProgramObject));
}

TEST_F(qnShaderGL, FailuresWithoutFallbackReportTheFailedObject)
{
    const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
    struct Case { const char* what; std::string vs, fs; Sint32 want; };
    // The result tells which stage failed: -1 vertex, -2 fragment, -3 link. The last source
    // compiles by itself but has no main, so the failure appears only when the program is linked.
    const Case cases[] = {
        {"vertex", v + "\nbroken(", f, -1},
        {"fragment", v, f + "\nbroken(", -2},
        {"link (a fragment stage without main)", v, "void qnNoMain() {}\n", -3},
    };
    for (const Case& c : cases) {
        // Each case starts with nothing built and only the defaults registered. A program left
        // from an earlier round could serve as a fallback and hide the failure.
        qnReleaseShaderGL();
        qnClearShaderProfilesGL();
        std::vector<char> work(qnCalcBuildShaderWorkBufferSizeGL(Uint32(c.vs.size()), Uint32(c.fs.size())));
        // Stdout is captured only to keep the profile dump out of the test's output. Stderr is
        // kept, since the info log is expected there.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Sint32 r = qnBuildShaderGL(work.data(), c.vs.data(), Uint32(c.vs.size()), c.fs.data(),
                                         Uint32(c.fs.size()));
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, c.want) << c.what;
        EXPECT_FALSE(err.empty()) << c.what << ": the info log";
        // Each stage has its own getter for the object that failed, and the result code selects
        // which one to ask.
        const GLhandleARB failed = c.want == -1   ? qnGetErrorVertexShaderObjectGL()
                                   : c.want == -2 ? qnGetErrorFragmentShaderObjectGL()
                                                  : qnGetErrorShaderProgramObjectGL();
        ASSERT_NE(failed, 0u) << c.what;
        // All six defaults are still unbuilt: the build stops at the first failure instead of
        // going on to the next profile.
        EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 6) << c.what;   // the first default stays unbuilt
        ASSERT_NE(qnGetErrorVertexShaderSourceGL(), nullptr);
        // The stored source begins with generated defines for the profile, placed ahead of the
        // text passed in. 19 is the length of the compared prefix.
        EXPECT_EQ(std::strncmp(qnGetErrorVertexShaderSourceGL(), "#define QNGLD_PROF_", 19), 0);
        glDeleteObjectARB(failed);   // the caller's to delete
    }
}

TEST_F(qnShaderGL, BuildingOneAtATimeLeavesTheRest)
{
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 6);
    const std::string v = ReadShaderFile("qnstdshader.vert"), f = ReadShaderFile("qnstdshader.frag");
    std::vector<char> work(qnCalcBuildShaderWorkBufferSizeGL(Uint32(v.size()), Uint32(f.size())));
    // Takes one profile off the unbuilt list, from 6 to 5, while the number registered stays at 6.
    // The one built first is found under the fixed shader's name.
    ASSERT_EQ(qnBuild1ShaderGL(work.data(), v.data(), Uint32(v.size()), f.data(), Uint32(f.size())), 0);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 5);
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), 6);
    EXPECT_NE(qnSearchShaderManager(qngFixedShaderName), nullptr);
    // A preset source is used in place of the arguments.
    std::vector<char> preset(work.size());
    qnaSetShaderSource(preset.data(), v.data(), f.data(), Sint32(v.size()), Sint32(f.size()));
    EXPECT_EQ(qnaIsSetShaderSource(), 1);
    // Null sources and zero lengths are accepted here only because a preset is in place. The
    // remaining five profiles are built from it.
    EXPECT_EQ(qnBuildShaderGL(nullptr, nullptr, 0, nullptr, 0), 0);
    qnaReleaseShaderSource();
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 0);
}

TEST_F(qnShaderGL, BindingUsesTheBuiltProgramOrFixedFunction)
{
    QNS_MATERIAL_STDSHADER_COLOR col{};
    QNS_MATERIAL_STDSHADER_TEXMAP_DESC tex[2]{};
    tex[0].fType = 0x2, tex[0].Blend = 0.75f;
    tex[1].fType = 0x4, tex[1].Blend = 0.25f, tex[1].TexCoord = 1;
    QNS_MATERIAL_STDSHADER_DESC desc{};
    desc.fFlag = 0x2;   // unlit
    desc.pColor = &col;
    // The union of the two texture types above, 0x2 and 0x4. The descriptor's mask and its texture
    // array are kept in step.
    desc.fTexType = 0x6;
    desc.nTex = 2;
    desc.pTexDesc = tex;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_STDSHADER, &desc};
    QNS_DRAWCALLBACK_VAL val{};
    val.pMaterial = &mp;
    // -1 stands for no previous material, so the first bind cannot skip anything as unchanged.
    val.iPrevMaterial = -1;

    // Nothing built: plain fixed-function GL.
    qnBindShaderGL(&val);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);

    // With this on, binding a material whose profile is unknown registers the profile, so that the
    // next build picks it up. It is switched off again once that build is done.
    qnaSetShaderNameAutoRegist(QNE_TRUE);
    ASSERT_EQ(BuildShaders(), 0);
    // Drops what was remembered of the previous material. Otherwise a bind of the same material
    // could be taken as unchanged, and the newly built programs would not be looked up.
    qnInitPreviousMaterialValueGL();
    qnBindShaderGL(&val);   // the profile has no program yet: registered for later, fixed program bound
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 1);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), qnSearchShaderManager(qngFixedShaderName)->ProgramObject);
    // Only the profile registered by the bind is waiting, so this second build adds its program to
    // those already there.
    ASSERT_EQ(BuildShaders(), 0);
    qnaSetShaderNameAutoRegist(QNE_FALSE);

    qnInitPreviousMaterialValueGL();
    qnBindShaderGL(&val);
    const QNS_SHADER_MANAGER* m = qngCurrentShaderManager;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), m->ProgramObject);
    GLint unit = -1;
    glGetUniformivARB(m->ProgramObject, m->TexDecalSamplerLocation, &unit);
    // The decal is the second entry of pTexDesc, so its sampler reads from unit 1.
    EXPECT_EQ(unit, 1);
    GLfloat blend = 0;
    glGetUniformfvARB(m->ProgramObject, m->TexDecalAlphaLocation, &blend);
    EXPECT_FLOAT_EQ(blend, 0.25f);
    // A changed material re-sends its blend values under the same program.
    tex[1].Blend = 0.5f;
    // The differing material numbers mark the material as changed although the pointer is the
    // same. The previous values are deliberately not reset here, so the new blend of 0.5 must get
    // through on the strength of the numbers alone.
    val.iMaterial = 1;
    val.iPrevMaterial = 0;
    qnBindShaderGL(&val);
    glGetUniformfvARB(m->ProgramObject, m->TexDecalAlphaLocation, &blend);
    EXPECT_FLOAT_EQ(blend, 0.5f);
}

TEST_F(qnShaderGL, DefaultProgramsBindWithTheirBaseMapAndLights)
{
    // Nothing built: plain fixed-function GL for every default bind.
    qnBindPrimitive2DShaderGL(QNE_TRUE);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
    qnBindPrintShaderGL();
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), 0u);
    ASSERT_EQ(BuildShaders(), 0);

    // Each default program with a base map gets sampler 0 and base alpha 1.
    const auto baseMap = [](const QNS_SHADER_MANAGER* m) {
        glUseProgramObjectARB(m->ProgramObject);
        glUniform1iARB(m->TexBaseSamplerLocation, 3);
        glUniform1fARB(m->TexBaseAlphaLocation, 0.25f);
        glUseProgramObjectARB(0);
    };
    struct Case {
        const char* what;
        QNS_SHADER_NAME name;
        void (*bind)();
    } cases[] = {
        {"print", qngPrintShaderName, [] { qnBindPrintShaderGL(); }},
        {"2D", qnGetPrimitive2DShaderName(QNE_TRUE), [] { qnBindPrimitive2DShaderGL(QNE_TRUE); }},
        {"3D", qnGetPrimitive3DShaderName(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV),
         [] { qnBindPrimitive3DShaderGL(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV); }},
    };
    for (const Case& c : cases) {
        const QNS_SHADER_MANAGER* m = qnSearchShaderManager(c.name);
        ASSERT_NE(m, nullptr) << c.what;
        ASSERT_GE(m->TexBaseSamplerLocation, 0) << c.what;
        baseMap(m);
        // A valid name is planted so that the reset to the invalid name can be seen. If the name
        // survived, a later material with the same one could skip its own setup although the
        // default bind had changed the uniforms.
        qngPreShaderName = qngFixedShaderName;   // a default bind forgets the material cache
        c.bind();
        EXPECT_EQ(std::memcmp(&qngPreShaderName, &qnsInvalidShaderName, sizeof qngPreShaderName), 0) << c.what;
        EXPECT_EQ(qngCurrentShaderManager, m) << c.what;
        EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), m->ProgramObject) << c.what;
        GLint unit = -1;
        glGetUniformivARB(m->ProgramObject, m->TexBaseSamplerLocation, &unit);
        EXPECT_EQ(unit, 0) << c.what;
        GLfloat alpha = 0;
        glGetUniformfvARB(m->ProgramObject, m->TexBaseAlphaLocation, &alpha);
        EXPECT_EQ(alpha, 1.0f) << c.what;
    }

    // A lit 3D primitive gets the light counts of the lights present.
    qnInitLight();
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnSetLightSwitch(QNE_LIGHT_1, QNE_TRUE);
    // The lights are switched on and sent before the bind, because the bind takes its counts from
    // the lights present at that moment.
    qnPutLightSettings();
    const QNS_SHADER_MANAGER* lit =
        qnSearchShaderManager(qnGetPrimitive3DShaderName(QNE_TRUE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV));
    ASSERT_NE(lit, nullptr);
    ASSERT_GE(lit->NumParallelLightLocation, 0);
    qnBindPrimitive3DShaderGL(QNE_TRUE, QNE_FALSE, QNE_PRIM_TEXCOORD_UV);
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), lit->ProgramObject);
    GLint count = -1;
    glGetUniformivARB(lit->ProgramObject, lit->NumParallelLightLocation, &count);
    // Lights 0 and 1 are on, so the parallel count is 2.
    EXPECT_EQ(count, 2);
    glDisable(GL_LIGHTING);
}

// Colouring by shader: a built profile's colour comes from its name, an
// unbuilt one is opaque black.
TEST_F(qnShaderGL, ColourByShaderFollowsTheNameOfTheProfileDrawn)
{
    QNS_MATERIAL_COLOR col{};
    QNS_MATERIAL_DESC desc{};
    desc.pColor = &col;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_MATERIAL, &desc};
    QNS_DRAWCALLBACK_VAL val{};
    val.pMaterial = &mp;
    val.DrawFlag = 0x7000;   // the colouring bits do not change the name
    const auto colour = [&] {
        // Grey is set first so that a call that leaves the colour alone is noticed: grey matches
        // neither the black nor the expected colour.
        glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
        qnPutColorShader(&val);
        std::array<GLfloat, 4> c{};
        glGetFloatv(GL_CURRENT_COLOR, c.data());
        return c;
    };
    EXPECT_EQ(colour(), (std::array<GLfloat, 4>{0, 0, 0, 1}));   // nothing built
    QNS_SHADER_PROFILE p;
    // The profile is derived from the same material that is drawn, so its name equals the one
    // looked up when colouring.
    ASSERT_EQ(qnSetupShaderProfile(&p, &mp, nullptr, 0), 0);
    ASSERT_GE(qnRegistShaderProfileGL(&p), 0);
    ASSERT_EQ(BuildShaders(), 0);
    const QNS_SHADER_NAME name = qnGetShaderNameGL(&p);
    // The 16-byte name is taken as four 32-bit words, which are the input for the colour. memcpy
    // avoids reading the structure through a pointer of another type.
    Uint32 words[4];
    std::memcpy(words, &name, sizeof words);
    qnSetDivColorRandomA(4, words);
    std::array<GLfloat, 4> expected{};
    glGetFloatv(GL_CURRENT_COLOR, expected.data());
    EXPECT_EQ(colour(), expected);
    // Guards the test itself: if the name happened to give opaque black, built and unbuilt
    // profiles could not be told apart.
    EXPECT_NE(expected, (std::array<GLfloat, 4>{0, 0, 0, 1}));
    val.DrawFlag |= QNF_DRAWOBJ_CTRL_SPECULAR;   // lit with specular: a profile that was not built
    EXPECT_EQ(colour(), (std::array<GLfloat, 4>{0, 0, 0, 1}));
}

TEST_F(qnShaderGL, PaletteAndUserUniformsReachTheProgram)
{
    QNS_SHADER_PROFILE skin{};
    skin.nVertexMatrixIndex = 2;
    skin.bLighting = QNE_TRUE;   // normals in use
    ASSERT_GE(qnRegistShaderProfileGL(&skin), 0);
    ASSERT_EQ(BuildShaders(), 0);
    QNS_SHADER_MANAGER* m = qnSearchShaderManager(qnGetShaderNameGL(&skin));
    ASSERT_NE(m, nullptr);
    // Uniforms are written to the current program at the locations held by the current manager, so
    // both must refer to the same entry before the palette is sent.
    glUseProgramObjectARB(m->ProgramObject);
    qngCurrentShaderManager = m;
    QNS_MATRIX pal[3];
    qnMakeScaleMatrix(&pal[0], 1, 1, 1);
    qnMakeScaleMatrix(&pal[1], 2, 4, 8);
    qnMakeScaleMatrix(&pal[2], 0, 0, 0);   // singular: a zero normal matrix
    // The indices choose which palette matrices are sent and in what order: slot 0 gets pal[1],
    // slot 1 gets pal[2], and pal[0] is left out.
    const Uint16 idx[2] = {1, 2};
    qnPutShaderUniformMatrices(pal, idx, 2);
    GLfloat got[16];
    glGetUniformfvARB(m->ProgramObject, m->PositionMatrixLocation, got);
    // Element 5 is the y scale, 4 in pal[1]. Reading 1 here would mean that the index list was
    // ignored and pal[0] was sent.
    EXPECT_EQ(got[5], 4.0f);
    glGetUniformfvARB(m->ProgramObject, m->NormalMatrixLocation, got);
    // Normals use the inverse of the matrix, so scales of 2 and 8 become 0.5 and 0.125. In a 3 x 3
    // matrix these are elements 0 and 8.
    EXPECT_FLOAT_EQ(got[0], 0.5f);
    EXPECT_FLOAT_EQ(got[8], 0.125f);
    // Slot 1 holds the singular matrix, which has no inverse. Its normal matrix must be zero and
    // not the result of a division by zero.
    glGetUniformfvARB(m->ProgramObject, glGetUniformLocationARB(m->ProgramObject, "qngluNormalMatrix[1]"), got);
    EXPECT_EQ(got[0], 0.0f);
    // More than 16 is refused: nothing changes.
    std::vector<Uint16> many(17, 0);
    qnPutShaderUniformMatrices(pal, many.data(), 17);
    glGetUniformfvARB(m->ProgramObject, m->PositionMatrixLocation, got);
    EXPECT_EQ(got[5], 4.0f);
}

TEST_F(qnShaderGL, PrecompiledArbProgramsAreBoundAndFedLocalParameters)
{
    // These programs need both ARB extensions, so a driver lacking either one skips the test and
    // does not fail it.
    if (!qngGLCaps.ARB_vertex_program || !qngGLCaps.ARB_fragment_program) GTEST_SKIP() << "no ARB programs";
    const char vp[] = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
    // Both programs are about as small as they can be. The fragment program reads local parameter
    // 8, the one whose value is checked after the bind.
    const char fp[] = "!!ARBfp1.0\nMOV result.color, program.local[8];\nEND\n";
    GLuint prog[2];
    glGenProgramsARB(2, prog);
    glBindProgramARB(GL_VERTEX_PROGRAM_ARB, prog[0]);
    // The length leaves out the terminating zero of the array, which is not part of the program
    // text.
    glProgramStringARB(GL_VERTEX_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(sizeof vp - 1), vp);
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, prog[1]);
    glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(sizeof fp - 1), fp);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Entered for the profile of a lit fixed-function material; the lights' counts go to vertex locals 0-2.
    QNS_MATERIAL_COLOR col{};
    QNS_MATERIAL_DESC desc{};
    desc.pColor = &col;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_MATERIAL, &desc};
    QNS_SHADER_PROFILE p;
    ASSERT_EQ(qnSetupShaderProfile(&p, &mp, nullptr, 0), 0);
    // The entry carries existing program names, so nothing is compiled for it. From here on the
    // table owns the two programs, and releasing it deletes them.
    const QNS_COMPILED_SHADER_PROFILE cs = {QNE_SHADERTYPE_VP_FP, 0, prog[0], prog[1]};
    qnRegistCompiledShaderProfileGL(&cs, &p);
    const QNS_SHADER_MANAGER* m = qnSearchShaderManager(qnGetShaderNameGL(&p));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ShaderType, QNE_SHADERTYPE_VP_FP);
    qnInitLight();
    qnSetLightSwitch(QNE_LIGHT_0, QNE_TRUE);
    qnSetLightSwitch(QNE_LIGHT_1, QNE_TRUE);
    // Sent before the bind, which copies the number of lights present into the vertex program's
    // local parameters.
    qnPutLightSettings();
    QNS_DRAWCALLBACK_VAL val{};
    val.pMaterial = &mp;
    val.iPrevMaterial = -1;
    qnInitPreviousMaterialValueGL();
    qnBindShaderGL(&val);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    GLint bound = 0;
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
    EXPECT_EQ(GLuint(bound), prog[1]);
    GLfloat local[4];
    glGetProgramLocalParameterfvARB(GL_VERTEX_PROGRAM_ARB, 0, local);
    EXPECT_EQ(local[0], 2.0f);   // two parallel lights present (configured for four)
    glGetProgramLocalParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 8, local);
    EXPECT_EQ(local[0], 1.0f);   // base blend of a fixed-function material

    // Nothing bound for a name that was never built: plain fixed-function GL.
    qnReleaseShaderGL();
    qnBindShaderGL(&val);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(glIsProgramARB(prog[0]));   // released with the entry
    glDisable(GL_LIGHTING);
}

}  // namespace
