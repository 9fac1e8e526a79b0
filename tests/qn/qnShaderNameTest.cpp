// Shader profiles, names, the registry, profile set-up from materials, the
// 3000-byte header and the external compiler's command lines. No GL.
#include "GL/qnGL.h"
#include "Shader/qnShader.h"
#include "System/qnSystemGL.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A registry of `num` entries on an aligned block.
struct Registry {
    // Holds 64-bit words instead of bytes so that the storage handed to the registry starts on an
    // 8-byte boundary. The registry works inside this memory, so it must live as long as the
    // globals point to it.
    std::vector<Uint64> block;
    // Starts from the basic configuration and changes only the user uniform count. The result of
    // the configuration is not checked here; tests see a failure through the profile counts they
    // read afterwards.
    explicit Registry(Sint32 num, Uint32 nUserUniform = 0)
    {
        // The size is in bytes, so dividing by 8 gives whole words and the added one covers a
        // remainder: 100 bytes become 13 words, or 104 bytes.
        block.resize(qnCalcShaderManageBufferSizeGL(num) / 8 + 1);
        QNS_SHADER_CONFIG c;
        qnSetUpShaderConfigBasicGL(&c);
        c.nUserUniform = nUserUniform;
        qnConfigureShaderGL(&c, block.data(), num);
    }
    // A later test of the program must not reach the block.
    ~Registry()
    {
        // A destructor's body runs before its members are destroyed, so the globals are cleared
        // while the block still exists. The counts go to zero together with the pointers, leaving
        // no count that speaks of entries in freed memory.
        qngShaderManager = nullptr;
        qngShaderSearchTable = nullptr;
        qngShaderMaxNum = qngShaderCurrentNum = qngBuildShaderCurrentNum = 0;
    }
};

// Fixture for tests that depend on the number of texture units. No GL context reports a limit
// here, so the fixture sets one and puts the previous global back afterwards, which lets a test
// lower it freely.
class qnShaderName : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qngGLExtensions;
        // Sixteen units leave room for the textures of most cases below; those about running out
        // of units set 2 or 3 themselves.
        qngGLExtensions.max_texture_units = 16;
    }
    void TearDown() override { qngGLExtensions = saved_; }
    QNS_SUPPORTED_GL_EXTENSIONS saved_;
};

// Pins the packed form of a name to literal values, so that a change in field order or width shows
// up here even when packing and unpacking still agree with each other.
TEST_F(qnShaderName, AllZeroAndBaseMapProfilesHaveTheirNames)
{
    QNS_SHADER_PROFILE p{};
    QNS_SHADER_NAME n = qnGetShaderNameGL(&p);
    // A texture coordinate is stored plus 3 in three bits, so that negative values fit. A zero
    // coordinate is therefore binary 011, and eight of them from bit 35 to bit 58 give 0x6DB6DB <<
    // 35, which is 0x036DB6D800000000. The other fields of the empty profile add nothing.
    EXPECT_EQ(n.low, 0x036DB6D800000000ull);
    EXPECT_EQ(n.high, 0u);
    p.bBaseMap = QNE_TRUE;
    n = qnGetShaderNameGL(&p);
    // The base map flag is bit 9, which adds 0x200.
    EXPECT_EQ(n.low, 0x036DB6D800000200ull);
    // The stored bytes: low first, little-endian.
    unsigned char bytes[16];
    // Copying the name out as raw bytes checks its layout in memory as well as its arithmetic
    // value. Bit 9 is bit 1 of byte 1, hence 0x02, and the top byte of 0x036DB6D8 lands in byte 7.
    std::memcpy(bytes, &n, 16);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[7], 0x03);
}

// Sets one field at a time to an extreme or telling value, compares both halves of the name with
// the expected bits, then unpacks the name and expects the same profile back.
TEST_F(qnShaderName, FieldsStraddlingTheHalvesPackAndUnpack)
{
    // Lambdas without captures convert to plain function pointers, so each case can carry its own
    // change to the profile.
    struct Case { const char* what; void (*set)(QNS_SHADER_PROFILE&); Uint64 low, high; };
    // Bits are numbered across both halves, so bit 64 is bit 0 of high. UserProfile 63 is six ones
    // from bit 59: five fill the top of low as 31 << 59 and the sixth becomes high = 1. Likewise
    // bit 65 is high bit 1 and bit 73 is high bit 9.
    const Case cases[] = {
        {"UserProfile 63 spans bits 59-64", [](QNS_SHADER_PROFILE& p) { p.UserProfile = 63; },
         0x036DB6D800000000ull | (31ull << 59), 1},
        {"UserProfileDrawobj from bit 65", [](QNS_SHADER_PROFILE& p) { p.UserProfileDrawobj = 255; },
         0x036DB6D800000000ull, 255ull << 1},
        {"nVertexMatrixIndex from bit 73", [](QNS_SHADER_PROFILE& p) { p.nVertexMatrixIndex = 7; },
         0x036DB6D800000000ull, 7ull << 9},
        {"TexCoord[7] -3 stores 0 at bits 56-58", [](QNS_SHADER_PROFILE& p) { p.TexCoord[7] = -3; },
         0x036DB6D800000000ull & ~(7ull << 56), 0},
        {"nShadowMap 2 at bits 27-28", [](QNS_SHADER_PROFILE& p) { p.nShadowMap = 2; },
         0x036DB6D800000000ull | (2ull << 27), 0},
    };
    for (const Case& c : cases) {
        QNS_SHADER_PROFILE p{};
        c.set(p);
        const QNS_SHADER_NAME n = qnGetShaderNameGL(&p);
        EXPECT_EQ(n.low, c.low) << c.what;
        EXPECT_EQ(n.high, c.high) << c.what;
        QNS_SHADER_PROFILE back;
        // The non-zero fill makes a field that unpacking fails to write differ from the zeroed
        // original, so the byte comparison below catches it.
        std::memset(&back, 0x5A, sizeof back);
        qnGetShaderProfileGL(&back, n);
        EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0) << c.what;
    }
}

// Values that do not fit their bit field must be refused as a whole, because cutting them to the
// field's width would give the name of a different profile. A coordinate runs from -3 to 4, stored
// as 0 to 7, so 5 and -4 are the nearest values outside.
TEST_F(qnShaderName, AFieldOutOfRangeFormsNoNameAndDoesNotRegister)
{
    Registry r(16);
    // Taken after configuration, so it already counts the default profiles; the comparison at the
    // end shows that no refused profile used up an entry.
    const Sint32 before = qnGetCurrentShaderProfileNumberGL();
    struct Case { const char* what; void (*set)(QNS_SHADER_PROFILE&); };
    const Case cases[] = {
        {"user profile 64", [](QNS_SHADER_PROFILE& p) { p.UserProfile = 64; }},
        {"texture coordinate 5", [](QNS_SHADER_PROFILE& p) { p.TexCoord[0] = 5; }},
        {"texture coordinate -4", [](QNS_SHADER_PROFILE& p) { p.TexCoord[3] = -4; }},
        {"8 matrix indices", [](QNS_SHADER_PROFILE& p) { p.nVertexMatrixIndex = 8; }},
        {"a bool of 2", [](QNS_SHADER_PROFILE& p) { p.bLighting = QNE_BOOL(2); }},
    };
    for (const Case& c : cases) {
        QNS_SHADER_PROFILE p{};
        c.set(p);
        // Both calls run under one capture, so the search below asks only that the message was
        // printed at least once, not by which of them.
        testing::internal::CaptureStdout();
        const QNS_SHADER_NAME n = qnGetShaderNameGL(&p);
        const Sint32 idx = qnRegistShaderProfileGL(&p);
        const std::string out = testing::internal::GetCapturedStdout();
        // All ones in the low half marks the lack of a name; registration answers -1 for the same
        // profile.
        EXPECT_EQ(n.low, ~0ull) << c.what;
        EXPECT_EQ(idx, -1) << c.what;
        EXPECT_NE(out.find("Error in Shader Profile."), std::string::npos) << c.what;
    }
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), before);
}

// Default profiles take the first entries, so the first profile a caller registers gets index 6.
// None of them is built by configuration alone, which is why the unbuilt count is also 6.
TEST_F(qnShaderName, ConfigurationRegistersSixDefaultNamesFixedFirst)
{
    Registry r(16);
    ASSERT_EQ(qnGetCurrentShaderProfileNumberGL(), 6);
    EXPECT_EQ(qnGetUnbuildShaderProfileNumberGL(), 6);
    QNS_SHADER_PROFILE p;
    // Entry 0 unpacks to the all-zero profile, byte for byte.
    qnGetShaderProfileOneGL(&p, 0);
    const QNS_SHADER_PROFILE zero{};
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
    const QNS_SHADER_NAME* list = qnGetShaderNameListGL();
    EXPECT_EQ(list[1].low, 0x036DB6D800000200ull);   // the print profile
    // Environment-mapped 3D differs from UV only in TexCoord[0].
    const QNS_SHADER_NAME uv = qnGetPrimitive3DShaderName(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_UV);
    const QNS_SHADER_NAME env = qnGetPrimitive3DShaderName(QNE_FALSE, QNE_TRUE, QNE_PRIM_TEXCOORD_ENVIRONMENT);
    // With UV the coordinate is 0, stored as 3; with the environment map it is -1, stored as 2.
    // The exclusive or leaves just bit 35, which proves that no other field changed.
    EXPECT_EQ(uv.low ^ env.low, (3ull ^ 2ull) << 35);
    // Clearing keeps the defaults and registers nothing twice.
    qnClearShaderProfilesGL();
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), 6);
}

// Room for seven entries means six defaults and one free place, so the second new profile already
// meets a full registry.
TEST_F(qnShaderName, RegistryFindsEqualNamesAndRefusesWhenFull)
{
    Registry r(7);
    QNS_SHADER_PROFILE p{};
    p.bSpecularMap = QNE_TRUE;
    const Sint32 a = qnRegistShaderProfileGL(&p);
    EXPECT_EQ(a, 6);
    // An equal name is looked up before a place is needed: the same index comes back and the count
    // does not grow, even though the registry is now full.
    EXPECT_EQ(qnRegistShaderProfileGL(&p), a);
    p.bAddMap = QNE_TRUE;
    // The added flag changes the name, so this is a new profile with no place left, and the answer
    // is -1.
    EXPECT_EQ(qnRegistShaderProfileGL(&p), -1);
    Sint32 built = -1, all = -1;
    // The return value and the second output both give the registered total; the first output
    // counts built shaders, of which there are none without GL. Starting both at -1 shows that the
    // call really writes them.
    EXPECT_EQ(qnaGetShaderBuildNum(&built, &all), 7);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(all, 7);
}

// Configuration must reject a count above 256 before it touches the registry already in place. The
// second block is there so that a wrongly accepted call would switch to it and could be noticed by
// the final count.
TEST_F(qnShaderName, UserUniformsAbove256AreRefused)
{
    Registry r(8);
    std::vector<Uint64> block(qnCalcShaderManageBufferSizeGL(8) / 8 + 1);
    QNS_SHADER_CONFIG c;
    qnSetUpShaderConfigBasicGL(&c);
    c.nUserUniform = 257;
#if PX_DEBUG
    // In debug builds the assertion raises SIGTRAP. The exit test runs the call in a child
    // process, so the registry of this process is unaffected by it.
    EXPECT_EXIT(qnConfigureShaderGL(&c, block.data(), 8), testing::KilledBySignal(SIGTRAP), "");
#else
    testing::internal::CaptureStdout();
    // Without debug the assertion only prints, and the call goes on to return false.
    EXPECT_EQ(qnConfigureShaderGL(&c, block.data(), 8), QNE_FALSE);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nMaxUserUniform is too large.\nAssertion failed.\n");
#endif
    EXPECT_EQ(qnGetCurrentShaderProfileNumberGL(), 6);   // the earlier registry stands
}

// Indices 0 to 255 are accepted. The two builds try opposite ends, 256 in debug and -1 in release,
// and the last valid index must then still store its four values.
TEST(qnShaderUniform, UserUniformOutsideItsTableIsACallersError)
{
#if PX_DEBUG
    EXPECT_EXIT(qnSetUserUniformGL(256, 1, 2, 3, 4), testing::KilledBySignal(SIGTRAP), "");
#else
    testing::internal::CaptureStdout();
    qnSetUserUniformGL(-1, 1, 2, 3, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Assertion failed.\n");
#endif
    qnSetUserUniformGL(255, 1, 2, 3, 4);
    EXPECT_EQ(qngUserUniform[255].w, 4.0f);
}

// ---- profile set-up ---------------------------------------------------------
struct StdMaterial {
    // Builds a standard-shader material from pairs of texture kind and coordinate. The descriptor
    // points at this object's own colour and texture list, and ptr at its descriptor, so a copy
    // would keep pointing into the object it was copied from.
    QNS_MATERIAL_STDSHADER_COLOR color{};
    std::vector<QNS_MATERIAL_STDSHADER_TEXMAP_DESC> tex;
    QNS_MATERIAL_STDSHADER_DESC desc{};
    QNS_MATERIALPTR ptr{};
    StdMaterial(std::initializer_list<std::pair<Uint32, Sint32>> kinds)
    {
        color.Specular = {1, 1, 1, 1};
        color.SpecularIntensity = 1;
        for (auto [k, tc] : kinds) {
            QNS_MATERIAL_STDSHADER_TEXMAP_DESC d{};
            d.fType = k;
            d.TexCoord = tc;
            tex.push_back(d);
            // The descriptor also carries the union of the kinds of its maps, kept in step with
            // the list here.
            desc.fTexType |= k;
        }
        desc.pColor = &color;
        desc.nTex = Sint32(tex.size());
        // Taken after the loop because push_back may move the elements; an address taken earlier
        // could dangle.
        desc.pTexDesc = tex.data();
        ptr = {QNF_MATTYPE_STDSHADER, &desc};
    }
    // Sets up a profile with no vertex list, so skinning does not come into it. The return value
    // is tested with EXPECT because ASSERT can only be used in functions that return void.
    QNS_SHADER_PROFILE Profile(QNF_DRAWOBJ flag = 0)
    {
        QNS_SHADER_PROFILE p;
        EXPECT_EQ(qnSetupShaderProfile(&p, &ptr, nullptr, flag), 0);
        return p;
    }
};

// Materials that differ only in diffuse and ambient colour can share one shader, so their names
// must match. A texture map changes the shader's inputs and so must change the name.
TEST_F(qnShaderName, ColoursDoNotChangeTheNameButASpecularMapDoes)
{
    StdMaterial a({{0x2, 0}}), b({{0x2, 0}});
    b.color.Diffuse = {0.3f, 0.2f, 0.1f, 0.5f};
    b.color.Ambient = {0.9f, 0.9f, 0.9f, 1};
    QNS_SHADER_PROFILE pa = a.Profile(), pb = b.Profile();
    EXPECT_EQ(qnGetShaderNameGL(&pa).low, qnGetShaderNameGL(&pb).low);
    StdMaterial c({{0x2, 0}, {0x8, 1}});
    QNS_SHADER_PROFILE pc = c.Profile();
    EXPECT_EQ(pc.bSpecularMap, QNE_TRUE);
    // The base map takes coordinate slot 0 and the specular map slot 1, which holds the coordinate
    // set the material gave for it.
    EXPECT_EQ(pc.TexCoord[1], 1);
    EXPECT_NE(qnGetShaderNameGL(&pc).low, qnGetShaderNameGL(&pa).low);
}

// The two maps use two units before shadow maps are considered. The shadow count sits in the draw
// flags from bit 29, so 2 << 29 asks for two; with 3 units one is left and the count drops to 1,
// with 2 units it drops to 0.
TEST_F(qnShaderName, SetUpFollowsTheDrawFlags)
{
    StdMaterial m({{0x2, 0}, {0x4, 1}});
    struct Case { const char* what; QNF_DRAWOBJ flag; Sint32 units; bool base; Sint32 shadow; QNE_BOOL lit, specular; };
    const Case cases[] = {
        {"textures off drops shadow maps too", 0x800 | (2ull << 29), 16, false, 0, QNE_TRUE, QNE_TRUE},
        {"two shadow maps, room for both", 2ull << 29, 16, true, 2, QNE_TRUE, QNE_TRUE},
        {"two shadow maps, one free unit", 2ull << 29, 3, true, 1, QNE_TRUE, QNE_TRUE},
        {"two shadow maps, no free unit", 2ull << 29, 2, true, 0, QNE_TRUE, QNE_TRUE},
        {"lighting off", 0x80, 16, true, 0, QNE_FALSE, QNE_FALSE},
        {"specular off", 0x400, 16, true, 0, QNE_TRUE, QNE_FALSE},
        {"a normal-map exclusion leaves base and decal", 1ull << 42, 16, true, 0, QNE_TRUE, QNE_TRUE},
    };
    for (const Case& c : cases) {
        // Set anew for each case, since an earlier case may have lowered it.
        qngGLExtensions.max_texture_units = c.units;
        const QNS_SHADER_PROFILE p = m.Profile(c.flag);
        EXPECT_EQ(p.bBaseMap == QNE_TRUE, c.base) << c.what;
        EXPECT_EQ(p.nShadowMap, c.shadow) << c.what;
        EXPECT_EQ(p.bLighting, c.lit) << c.what;
        EXPECT_EQ(p.bSpecular, c.specular) << c.what;
    }
}

// The user profile words, the draw flags' own profile number, the user
// samplers and the skinning matrix count.
TEST_F(qnShaderName, UserProfilesSamplersAndMatrixIndicesFromMaterialFlagsAndVertexList)
{
    StdMaterial m({{0x2, 0}});
    m.desc.UserProfile = 5;
    struct Case {
        const char* what;
        Uint32 matType, user, matFlag;
        QNE_BOOL kp4;
        Sint32 profile;
    };
    const Case cases[] = {
        {"the descriptor's word needs type 0x4", QNF_MATTYPE_STDSHADER, 0, 0, QNE_TRUE, 0},
        {"type 0x4 takes it", QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE, 0, 0, QNE_TRUE, 5},
        {"user 0x200 on a lit material adds 4", QNF_MATTYPE_STDSHADER, 0x200, 0, QNE_TRUE, 4},
        {"user 0x200 unlit adds nothing", QNF_MATTYPE_STDSHADER, 0x200, 0x2, QNE_TRUE, 0},
        {"user 0x100 adds 8, lit or not", QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE, 0x100, 0x2, QNE_TRUE, 13},
        {"both bits", QNF_MATTYPE_STDSHADER, 0x300, 0, QNE_TRUE, 12},
        {"the bits switched off", QNF_MATTYPE_STDSHADER | QNF_MATTYPE_USER_PROFILE, 0x300, 0, QNE_FALSE, 5},
    };
    for (const Case& c : cases) {
        m.ptr.fType = c.matType;
        m.desc.User = c.user;
        m.desc.fFlag = c.matFlag;
        // This switch is global and is not part of what the fixture restores, so each case sets it
        // explicitly.
        EXPECT_EQ(qnaSetUseKp4UserData(c.kp4), c.kp4);
        EXPECT_EQ(m.Profile().UserProfile, c.profile) << c.what;
    }
    // The last case left the switch off; turned on again here so that neither the rest of this
    // test nor later ones inherit that. The material goes back to a plain one as well, so its user
    // profile is 0 from here on.
    qnaSetUseKp4UserData(QNE_TRUE);
    m.ptr.fType = QNF_MATTYPE_STDSHADER;
    m.desc.User = 0;
    m.desc.fFlag = 0;

    // High bits 2-9: the draw's profile number; high bits 26-31: the user
    // samplers in order, each while a unit is free (the base map takes one).
    EXPECT_EQ(m.Profile(0xABull << 34).UserProfileDrawobj, 0xAB);
    // Three units less one for the base map leave two, although all six samplers are requested.
    // The first two in order get them and the rest stay off.
    qngGLExtensions.max_texture_units = 3;
    QNS_SHADER_PROFILE p = m.Profile(0x3Full << 58);
    EXPECT_EQ(p.bUserSampler2D1, QNE_TRUE);
    EXPECT_EQ(p.bUserSampler2D2, QNE_TRUE);
    EXPECT_EQ(p.bUserSampler3D1, QNE_FALSE);
    EXPECT_EQ(p.bUserSamplerCube2, QNE_FALSE);
    // Bit 63 alone asks for the last sampler. It gets a unit although the earlier ones are absent,
    // so order matters only when units run short.
    p = m.Profile(0x20ull << 58);
    EXPECT_EQ(p.bUserSamplerCube2, QNE_TRUE);
    EXPECT_EQ(p.bUserSampler2D1, QNE_FALSE);

    // Skinning: high bit 1 with a GL vertex list whose type has matrix
    // indices: the size of the first matrix-index array.
    QNS_VTXARRAY_GL arrays[3] = {};
    // Two arrays carry type 0x4, with sizes 4 and 2. The expected result 4 shows that the first
    // one decides and that sizes are neither added up nor overwritten by a later array.
    arrays[0] = {0x1, 3, 0, 0, nullptr};
    arrays[1] = {0x4, 4, 0, 0, nullptr};
    arrays[2] = {0x4, 2, 0, 0, nullptr};
    QNS_VTXLIST_GL_DESC list{};
    list.Type = 0x5;
    list.nArray = 3;
    list.pArray = arrays;
    QNS_VTXLISTPTR vtx = {QNF_VTXTYPE_GL, &list};
    // Captures by reference, so the changes made to the list and its pointer between the calls
    // take effect in the next one.
    auto matrices = [&](QNF_DRAWOBJ flag) {
        QNS_SHADER_PROFILE q;
        EXPECT_EQ(qnSetupShaderProfile(&q, &m.ptr, &vtx, flag), 0);
        return q.nVertexMatrixIndex;
    };
    EXPECT_EQ(matrices(1ull << 33), 4);
    EXPECT_EQ(matrices(0), 0) << "without high bit 1 the shader does not skin";
    list.Type = 0x1;
    EXPECT_EQ(matrices(1ull << 33), 0) << "no matrix indices in the list";
    list.Type = 0x5;
    vtx.fType = 0x2;
    EXPECT_EQ(matrices(1ull << 33), 0) << "not a GL vertex list";
    vtx.fType = QNF_VTXTYPE_GL;
    // Set-up copies the size without a range check, so it succeeds with 8. The limit appears only
    // when a name is formed, because the field has three bits and ends at 7.
    arrays[1].Size = 8;
    QNS_SHADER_PROFILE q;
    ASSERT_EQ(qnSetupShaderProfile(&q, &m.ptr, &vtx, 1ull << 33), 0);
    // Created before the capture starts, so that only the refused registration can contribute to
    // the exact text compared below.
    Registry r(16);
    testing::internal::CaptureStdout();
    EXPECT_EQ(qnRegistShaderProfileGL(&q), -1) << "8 matrix indices form no name";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error in Shader Profile.\n");
}

// Bits 16 and 17 of the draw flags hold the parallel count, bits 18 and 19 the point count.
// 0x90000 sets bits 16 and 19, giving 1 and 2; 0x60000 sets bits 17 and 18, giving 2 and 1.
// Turning lighting off, by draw or by material, brings both to 0.
TEST_F(qnShaderName, FragmentLightCountsComeFromTheDrawFlags)
{
    StdMaterial std({{0x2, 0}});
    QNS_MATERIAL_COLOR col{};
    QNS_MATERIAL_DESC fixedDesc{};
    fixedDesc.pColor = &col;
    QNS_MATERIALPTR fixed = {QNF_MATTYPE_MATERIAL, &fixedDesc};
    struct Case { const char* what; QNS_MATERIALPTR* mat; Uint32 matFlag; QNF_DRAWOBJ flag; Sint32 parallel, point; };
    const Case cases[] = {
        {"three and three", &std.ptr, 0, 0xF0000, 3, 3},
        {"one parallel, two point", &std.ptr, 0, 0x90000, 1, 2},
        {"material bits ask for nothing", &std.ptr, 0xF0000, 0, 0, 0},
        {"lighting off by the draw", &std.ptr, 0, 0xF0080, 0, 0},
        {"unlit material", &std.ptr, 0x2, 0xF0000, 0, 0},
        {"fixed-function material", &fixed, 0, 0x60000, 2, 1},
    };
    for (const Case& c : cases) {
        // Both descriptors get the flags, since a case may point at either material.
        std.desc.fFlag = c.matFlag;
        fixedDesc.fFlag = c.matFlag;
        QNS_SHADER_PROFILE p;
        ASSERT_EQ(qnSetupShaderProfile(&p, c.mat, nullptr, c.flag), 0) << c.what;
        EXPECT_EQ(p.nFragParallelLight, c.parallel) << c.what;
        EXPECT_EQ(p.nFragPointLight, c.point) << c.what;
    }
}

// Coordinate slots are handed out in the profile's own order to maps that need one. The dual
// paraboloid map is skipped, so its coordinate 3 appears nowhere and the next map moves up to slot
// 1.
TEST_F(qnShaderName, DualParaboloidTakesNoCoordinateSlotAndEightSlotsAtMost)
{
    StdMaterial m({{0x2, 0}, {0x400, 3}, {0x800, 2}});
    QNS_SHADER_PROFILE p = m.Profile();
    EXPECT_EQ(p.bDualParaboloidMap, QNE_TRUE);
    EXPECT_EQ(p.TexCoord[0], 0);
    EXPECT_EQ(p.TexCoord[1], 2);   // the env mask, not the dual paraboloid

    StdMaterial many({{0x1, 1}, {0x2, 1}, {0x4, 1}, {0x80, 1}, {0x100, 1}, {0x8, 1}, {0x200, 1}, {0x800, 1},
                      {0x10, 2}, {0x20, 2}});
    p = many.Profile();
    EXPECT_EQ(p.bEnvMaskMap, QNE_TRUE);     // the eighth slot
    EXPECT_EQ(p.bModulateMap, QNE_FALSE);   // past eight slots
    EXPECT_EQ(p.bAddMap, QNE_FALSE);
    // With two units the limit on units bites before the limit on slots: the normal map and the
    // base map take both, and the decal finds none.
    qngGLExtensions.max_texture_units = 2;
    p = many.Profile();
    EXPECT_EQ(p.NormalMapType, 1);
    EXPECT_EQ(p.bBaseMap, QNE_TRUE);
    EXPECT_EQ(p.nDecalMap, 0);              // beyond the unit count
}

// Exclusion bits in the high half of the draw flags clear single kinds from a mask of twenty. High
// bit 11 removes kind 0x8 and high bit 15 removes kind 0x10; with no bit set the mask stays full.
TEST_F(qnShaderName, TextureKindExclusionRemovesOnlyItsKind)
{
    StdMaterial m({{0x2, 0}, {0x8, 0}, {0x10, 0}});
    // High bit 11 excludes specular maps, 15 modulate maps.
    QNS_SHADER_PROFILE p = m.Profile(1ull << (32 + 11));
    EXPECT_EQ(p.bSpecularMap, QNE_FALSE);
    EXPECT_EQ(p.bModulateMap, QNE_TRUE);
    EXPECT_EQ(p.bBaseMap, QNE_TRUE);
    EXPECT_EQ(qnGetTextureMask(1ull << (32 + 15)), 0xFFFFFu & ~0x10u);
    EXPECT_EQ(qnGetTextureMask(0), 0xFFFFFu);
}

// Fixed-function maps state their role through the environment mode and their coordinates through
// type bits. The first modulating map becomes the base map and the second the modulate map; set 1
// gives coordinate 1 and the sphere map gives -1.
TEST_F(qnShaderName, FixedFunctionTextureWithoutCoordinatesIsRefused)
{
    QNS_MATERIAL_COLOR col{};
    QNS_MATERIAL_TEXMAP_DESC t[2]{};
    t[0].EnvMode = GL_MODULATE;
    t[0].fType = 0x200;   // set 1
    t[1].EnvMode = GL_MODULATE;
    t[1].fType = 0x1;     // sphere map: modulate kind after the first
    QNS_MATERIAL_DESC d{};
    d.pColor = &col;
    d.nTex = 2;
    d.pTexDesc = t;
    QNS_MATERIALPTR mp = {QNF_MATTYPE_MATERIAL, &d};
    QNS_SHADER_PROFILE p;
    ASSERT_EQ(qnSetupShaderProfile(&p, &mp, nullptr, 0), 0);
    EXPECT_EQ(p.bBaseMap, QNE_TRUE);
    EXPECT_EQ(p.bModulateMap, QNE_TRUE);
    EXPECT_EQ(p.TexCoord[0], 1);
    EXPECT_EQ(p.TexCoord[1], -1);
    EXPECT_EQ(p.bSpecular, QNE_FALSE);
    t[1].fType = 0x10000;   // no coordinate bits
    testing::internal::CaptureStdout();
    // A map without a coordinate source makes the whole set-up fail with -1 and a message, instead
    // of falling back to some default set.
    EXPECT_EQ(qnSetupShaderProfile(&p, &mp, nullptr, 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TexCoord type error.\n");
}

// ---- header and command lines -----------------------------------------------
QNS_SHADER_PROFILE SampleProfile()
{
    QNS_SHADER_PROFILE p{};
    p.bLighting = p.bSpecular = QNE_TRUE;
    p.NormalMapType = 1;
    p.bBaseMap = QNE_TRUE;
    p.nDecalMap = 2;
    p.nShadowMap = 1;
    p.TexCoord[0] = 0;
    p.TexCoord[1] = 1;
    p.TexCoord[2] = -1;
    p.TexCoord[3] = 2;
    p.UserProfile = 5;
    p.UserProfileDrawobj = 7;
    p.nVertexMatrixIndex = 3;
    return p;
}

// Header and command line take their QNGLD_PROF values from the global configuration, so this must
// run before either is made.
void SampleConfig()
{
    // Static, because the registry keeps using the block after this function returns. Later calls
    // configure the same block again.
    static std::vector<Uint64> block(qnCalcShaderManageBufferSizeGL(8) / 8 + 1);
    QNS_SHADER_CONFIG c;
    qnSetUpShaderConfigBasicGL(&c);
    c.nMaxParallelLight = 4;
    c.nMaxPointLight = 2;
    c.nMaxSpotLight = 1;
    c.bLightAmbient = QNE_TRUE;
    c.PointLightDistAtten = QNE_ATTEN_INVQUADRATIC;
    c.FogModel = QNE_FOG_LINEAR;
    // A two-digit count, which fills the padded number field of the header without a leading
    // space.
    c.nUserUniform = 23;
    qnConfigureShaderGL(&c, block.data(), 8);
}

// Exact text for SampleConfig and SampleProfile together. Numbers are padded to two places, as in
// ( 4), (23) and (-1), while flags are a bare 0 or 1. A map that is absent has unit -1 and
// coordinate 0, so the unit, not the coordinate, tells whether it exists.
const char kSampleHeader[] =
    "#define QNGLD_PROF_NORMALIZE_VTX_NORMAL (0)\n"
    "#define QNGLD_PROF_RESCALE_NORMAL (0)\n"
    "#define QNGLD_PROF_VTX_SPECULAR (0)\n"
    "#define QNGLD_PROF_MAX_PARALLEL_LIGHT ( 4)\n"
    "#define QNGLD_PROF_MAX_POINT_LIGHT ( 2)\n"
    "#define QNGLD_PROF_MAX_SPOT_LIGHT ( 1)\n"
    "#define QNGLD_PROF_LIGHT_AMBIENT (1)\n"
    "#define QNGLD_PROF_POINTLIGHT_DISTATTEN ( 2)\n"
    "#define QNGLD_PROF_SPOTLIGHT_DISTATTEN ( 0)\n"
    "#define QNGLD_PROF_CALC_VTX_BINORMAL (0)\n"
    "#define QNGLD_PROF_FOG_MODEL ( 1)\n"
    "#define QNGLD_PROF_DISTANCE_FOG (0)\n"
    "#define QNGLD_PROF_FRAG_FOG (0)\n"
    "#define QNGLD_PROF_MAX_USER_UNIFORM (23)\n"
    "#define QNGLD_PROF_HALF_FLOAT (1)\n"
    "#define QNGLD_PROF_NO_SCALE_ENVELOPE (0)\n"
    "#define QNGLD_OPT_LIGHTING (1)\n"
    "#define QNGLD_OPT_SPECULAR (1)\n"
    "#define QNGLD_OPT_TWOSIDED_LIGHTING (0)\n"
    "#define QNGLD_OPT_TANGENT_SPACE (1)\n"
    "#define QNGLD_OPT_FRAG_LIGHTING (0)\n"
    "#define QNGLD_OPT_NUM_FRAG_PARALLEL_LIGHT ( 0)\n"
    "#define QNGLD_OPT_NUM_FRAG_POINT_LIGHT ( 0)\n"
    "#define QNGLD_OPT_TEX_NORMAL ( 0)\n"
    "#define QNGLD_OPT_NORMALMAP_AXLY ( 0)\n"
    "#define QNGLD_OPT_TEXCOORD_NORMAL ( 0)\n"
    "#define QNGLD_OPT_TEX_BASE ( 1)\n"
    "#define QNGLD_OPT_TEXCOORD_BASE ( 1)\n"
    "#define QNGLD_OPT_TEX_DECAL ( 2)\n"
    "#define QNGLD_OPT_TEXCOORD_DECAL (-1)\n"
    "#define QNGLD_OPT_TEX_DECAL2 ( 3)\n"
    "#define QNGLD_OPT_TEXCOORD_DECAL2 ( 2)\n"
    "#define QNGLD_OPT_TEX_DECAL3 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_DECAL3 ( 0)\n"
    "#define QNGLD_OPT_TEX_SPECULAR (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_SPECULAR ( 0)\n"
    "#define QNGLD_OPT_TEX_SHININESS (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_SHININESS ( 0)\n"
    "#define QNGLD_OPT_TEX_DUALPARABOLOID (-1)\n"
    "#define QNGLD_OPT_TEX_ENVMASK (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_ENVMASK ( 0)\n"
    "#define QNGLD_OPT_TEX_MODULATE (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_MODULATE ( 0)\n"
    "#define QNGLD_OPT_TEX_ADD (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_ADD ( 0)\n"
    "#define QNGLD_OPT_TEX_OPACITY (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_OPACITY ( 0)\n"
    "#define QNGLD_OPT_TEX_USER1 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER1 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER2 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER2 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER3 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER3 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER4 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER4 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER5 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER5 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER6 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER6 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER7 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER7 ( 0)\n"
    "#define QNGLD_OPT_TEX_USER8 (-1)\n"
    "#define QNGLD_OPT_TEXCOORD_USER8 ( 0)\n"
    "#define QNGLD_OPT_TEX_SHADOW ( 4)\n"
    "#define QNGLD_OPT_TEX_SHADOW2 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLER2D1 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLER2D2 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLER3D1 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLER3D2 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLERCUBE1 (-1)\n"
    "#define QNGLD_OPT_TEX_SAMPLERCUBE2 (-1)\n"
    "#define QNGLD_USER_PROFILE ( 5)\n"
    "#define QNGLD_USER_PROFILE_DRAWOBJ ( 7)\n"
    "#define QNGLD_OPT_VERTEX_BLEND ( 3)\n";

// The fixed length lets the header occupy a block of known size whatever the profile. The returned
// pointer marks the end of the defines, not of the padding.
TEST_F(qnShaderName, HeaderIsTheDefineListPaddedTo3000Bytes)
{
    SampleConfig();
    const QNS_SHADER_PROFILE p = SampleProfile();
    // Longer than the header and filled with a character the padding does not use, so that a write
    // past byte 2999 shows.
    std::vector<char> buf(3100, '#');
    const char* end = qnMakeStdShaderHeaderGL(buf.data(), &p);
    const size_t len = std::strlen(kSampleHeader);
    ASSERT_EQ(size_t(end - buf.data()), len);
    // The header has no terminating NUL, so the string is built with an explicit length.
    EXPECT_EQ(std::string(buf.data(), len), kSampleHeader);
    for (size_t i = len; i < 2999; ++i) ASSERT_EQ(buf[i], ' ') << i;
    EXPECT_EQ(buf[2999], '\n');
    EXPECT_EQ(buf[3000], '#');   // nothing written past the header
}

// A shadow count of 3 is outside the range of 0 to 2. The two shadow lines are then missing
// altogether instead of reading -1, which takes the count from 74 to 72.
TEST_F(qnShaderName, HeaderLeavesBothShadowLinesOutForAnOutOfRangeCount)
{
    SampleConfig();
    QNS_SHADER_PROFILE p = SampleProfile();
    auto defines = [](const char* text, size_t n) {
        int count = 0;
        // Steps from line to line by looking for the newline. Each define ends in one, so the last
        // step lands exactly on the end of the range and the loop stops there.
        for (const char* s = text; s < text + n; s = std::strchr(s, '\n') + 1) {
            if (std::strncmp(s, "#define QNGLD_", 14) != 0) break;
            ++count;
        }
        return count;
    };
    std::vector<char> buf(3000);
    const char* end = qnMakeStdShaderHeaderGL(buf.data(), &p);
    EXPECT_EQ(defines(buf.data(), size_t(end - buf.data())), 74);
    p.nShadowMap = 3;
    end = qnMakeStdShaderHeaderGL(buf.data(), &p);
    EXPECT_EQ(defines(buf.data(), size_t(end - buf.data())), 72);
    // This search covers the padding too, which shows that nothing of the first, longer header is
    // left behind. The text matches the name of either shadow line.
    EXPECT_EQ(std::string(buf.data(), 3000).find("TEX_SHADOW"), std::string::npos);
}

// Units and coordinate slots are counted separately. The dual paraboloid map takes unit 1 but no
// slot, so the environment mask has unit 2 and reads slot 1, whose value is 3. Two shadow maps
// follow as units 3 and 4, then the user sampler as 5.
TEST_F(qnShaderName, UnitsAndSlotsFollowTheNumberingRule)
{
    SampleConfig();
    QNS_SHADER_PROFILE p{};
    p.bBaseMap = p.bDualParaboloidMap = p.bEnvMaskMap = QNE_TRUE;
    p.TexCoord[0] = 2;
    p.TexCoord[1] = 3;
    p.nShadowMap = 2;
    p.bUserSampler2D1 = QNE_TRUE;
    std::vector<char> buf(3000);
    qnMakeStdShaderHeaderGL(buf.data(), &p);
    const std::string h(buf.data(), 3000);
    for (const char* want : {"QNGLD_OPT_TEX_BASE ( 0)\n", "QNGLD_OPT_TEXCOORD_BASE ( 2)\n",
                             "QNGLD_OPT_TEX_DUALPARABOLOID ( 1)\n", "QNGLD_OPT_TEX_ENVMASK ( 2)\n",
                             "QNGLD_OPT_TEXCOORD_ENVMASK ( 3)\n", "QNGLD_OPT_TEX_SHADOW ( 3)\n",
                             "QNGLD_OPT_TEX_SHADOW2 ( 4)\n", "QNGLD_OPT_TEX_SAMPLER2D1 ( 5)\n",
                             "QNGLD_OPT_TEX_SAMPLER2D2 (-1)\n"})
        EXPECT_NE(h.find(want), std::string::npos) << want;
}

// A call with a null buffer and size 0 only measures. The length leaves out the terminating NUL,
// so a buffer for the whole line needs one byte more.
TEST_F(qnShaderName, CommandLineIsBoundedAndReportsItsLength)
{
    SampleConfig();
    const QNS_SHADER_PROFILE p = SampleProfile();
    const Uint32 need = qnMakeCompileVertexShaderCommandForCgcWithPathGL(nullptr, 0, &p, "out.vp", "src.vert",
                                                                         "inc", "/opt/cg/cgc");
    std::vector<char> full(need + 1);
    ASSERT_EQ(qnMakeCompileVertexShaderCommandForCgcWithPathGL(full.data(), need + 1, &p, "out.vp", "src.vert",
                                                               "inc", "/opt/cg/cgc"),
              need);
    const std::string cmd(full.data());
    EXPECT_EQ(cmd.size(), need);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // without scanning the whole line.
    EXPECT_EQ(cmd.rfind("/opt/cg/cgc -oglsl -profile vp40 -o out.vp -DQNGLD_PRECOMPILE_BY_CGC "
                        "-DQNGLD_PROF_NORMALIZE_VTX_NORMAL=0 ", 0), 0u);
    // On the command line values follow an equals sign without the brackets and padding of the
    // header.
    EXPECT_NE(cmd.find(" -DQNGLD_OPT_TEXCOORD_DECAL=-1 "), std::string::npos);
    EXPECT_NE(cmd.find(" -DQNGLD_USER_PROFILE=5 "), std::string::npos);
    EXPECT_NE(cmd.find("-DQNGLD_OPT_VERTEX_BLEND=3 -Iinc src.vert"), std::string::npos);
    // A small buffer is cut and NUL-ended, and the length is still the whole line's.
    char small[32];
    // Filled with a visible character so that a missing terminator would spoil the comparison
    // below.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(qnMakeCompileFragmentShaderCommandForCgcGL(small, sizeof small, &p, "o", "s", ""),
              qnMakeCompileFragmentShaderCommandForCgcGL(nullptr, 0, &p, "o", "s", ""));
    // Of the 32 bytes, 31 hold text and the last the NUL, so the line breaks off just after the
    // dash of its first -D option. Without a compiler path the command starts with plain cgc.
    EXPECT_EQ(std::string(small), std::string("cgc -oglsl -profile fp40 -o o -"));
    // No include option for an empty path.
    std::vector<char> noinc(need + 1);
    qnMakeCompileFragmentShaderCommandForCgcGL(noinc.data(), need + 1, &p, "o", "s", "");
    EXPECT_EQ(std::string(noinc.data()).find("-I"), std::string::npos);
}

}  // namespace
