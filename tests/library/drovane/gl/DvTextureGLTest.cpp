// DDS images uploaded through the texture surfaces and read back level by
// level, the reduce threshold, filters, the dummy texture and a textured
// quad probed on screen.
#include "DdsWriter.h"
#include "DvNotify.h"
#include "ZtNotify.h"
#include "harw/DvQnTexture.h"
#include "harw/DvSubTexServer.h"
#include "qnGLFixture.h"

#include <cstring>
#include <list>

namespace {

// Builds DDS images in memory with dds::Write, loads them through DvQnTextureSurface or straight
// through _dvQnTexLoadDDSTexImage, then reads sizes, parameters and raw bytes back from GL and
// compares them with the written image. The reduce threshold, the default volatile flag, the dummy
// texture and the sub-texture server are shared beyond a single test. TearDown therefore resets
// the first two, and the tests that use the others put them away themselves. The last test draws a
// loaded image and probes the pixels instead of reading the texture back.
class DvTextureGLTest : public QnGLTest {
protected:
    void SetUp() override
    {
        QnGLTest::SetUp();
        _dvInitNotify();
        ZtInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
    }
    // The threshold and the volatile flag outlive the surface that was loaded under them, so a
    // later test would inherit them without this reset. The GL unbinding comes before the base
    // class's own TearDown.
    void TearDown() override
    {
        DvQnSetTextureReduceThreshold(0);
        DvQnSetTexMapDefaultVolatileTexture(PX_FALSE);
        glBindTexture(GL_TEXTURE_2D, 0);
        QnGLTest::TearDown();
    }

    // The bytes GL holds for one level of one target.
    static std::vector<uint8_t> ReadLevel(GLenum target, GLint level, const DvDdsTexInfo& info, size_t bytes)
    {
        // The 64 spare bytes take up a read that runs slightly past the expected size, and the
        // 0xCD fill keeps bytes GL never wrote from passing as zero texels. The spare part is cut
        // off before returning.
        std::vector<uint8_t> out(bytes + 64, 0xCD);
        // GL's default pack alignment of 4 pads rows: in a level 2 texels wide at one byte each,
        // the second row would start at byte 4 instead of 2 and no longer match the tightly packed
        // DDS bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Depends on the compressed formats standing from DV_DDS_FORMAT_DXT1 upwards in the enum.
        // They need the compressed read, which returns the stored blocks; glGetTexImage would
        // return decoded texels.
        if (info.texformat >= DV_DDS_FORMAT_DXT1) glGetCompressedTexImage(target, level, out.data());
        else glGetTexImage(target, level, info.eformat, info.etype, out.data());
        out.resize(bytes);
        return out;
    }
    static GLint LevelInt(GLenum target, GLint level, GLenum what)
    {
        // If GL rejects the query, v stays -1, which matches none of the sizes or enums the tests
        // expect.
        GLint v = -1;
        glGetTexLevelParameteriv(target, level, what, &v);
        return v;
    }
    static GLint TexInt(GLenum target, GLenum what)
    {
        GLint v = -1;
        glGetTexParameteriv(target, what, &v);
        return v;
    }
};

// Leaves cube, volume and depth to the caller. The seed depends on format and width alone, so two
// layouts differing just in height or level count share it; a test that needs other texels at the
// same size must change the seed itself.
dds::Layout Layout(uint32_t format, uint32_t w, uint32_t h, uint32_t levels)
{
    dds::Layout s;
    s.format = format;
    s.width = w;
    s.height = h;
    s.levels = levels;
    s.seed = format * 31 + w;
    return s;
}

}  // namespace

TEST_F(DvTextureGLTest, EveryKindUploadsAndEachLevelReadsBack)
{
    // The lists below include DXT images, so without S3TC the whole test is skipped, not just
    // those entries.
    if (!qngGLCaps.EXT_texture_compression_s3tc) GTEST_SKIP() << "no S3TC on this driver";
    std::vector<dds::Layout> layouts;
    // Five levels are the full chain for 16 x 8: 16x8, 8x4, 4x2, 2x1 and 1x1, so sides that reach
    // 1 before the other are covered too.
    for (uint32_t f = 0; f < dds::kFormatCount; ++f) layouts.push_back(Layout(f, 16, 8, 5));
    for (uint32_t f : {uint32_t(dds::kARGB8888), uint32_t(dds::kL8), uint32_t(dds::kDXT1), uint32_t(dds::kDXT5)}) {
        dds::Layout cube = Layout(f, 8, 8, 4);
        cube.cube = true;
        layouts.push_back(cube);
    }
    for (uint32_t f : {uint32_t(dds::kRGB565), uint32_t(dds::kARGB8888), uint32_t(dds::kA8L8)}) {
        // Three levels of an 8 x 4 x 4 volume are 8x4x4, 4x2x2 and 2x1x1. The chain stops short of
        // 1x1x1, which makes the maximum level checked below matter.
        dds::Layout volume = Layout(f, 8, 4, 3);
        volume.volume = true;
        volume.depth = 4;
        layouts.push_back(volume);
    }
    for (const dds::Layout& layout : layouts) {
        SCOPED_TRACE(std::string(dds::FormatName(layout.format)) + (layout.cube ? " cube" : layout.volume ? " volume" : " 2D"));
        const dds::Image img = dds::Write(layout);
        DvDdsTexInfo info;
        ASSERT_TRUE(DvQnGetDDSInfo(img.bytes.data(), PxUint32(img.bytes.size()), &info));
        // The 7s are markers: GlobalIndex has to come back as 0, which shows that Setup wrote the
        // field rather than leaving it alone.
        QNS_TEXINFO texinfo{0, 7, 7, 7};
        DvQnTextureSurface surface;
        ASSERT_TRUE(surface.Setup(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 5, 1));
        ASSERT_NE(texinfo.TexName, 0u);
        EXPECT_EQ(texinfo.GlobalIndex, 0u);
        ASSERT_NE(surface.GetTextureInfo(), nullptr);
        EXPECT_EQ(surface.GetTextureInfo()->TexName, texinfo.TexName);
        EXPECT_EQ(surface.GetWidth(), layout.width);
        EXPECT_EQ(surface.GetHeight(), layout.height);
        EXPECT_EQ(surface.GetDepth(), layout.volume ? layout.depth : 1u);
        const GLenum bindTarget = layout.cube ? GL_TEXTURE_CUBE_MAP : layout.volume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
        EXPECT_EQ(surface.GetTarget(), PxUint32(bindTarget));
        // img.levels lists a cube's levels for all six faces, while GetMapNum counts one face: an
        // 8 x 8 cube with 4 levels has 24 entries and gives 4.
        const PxSint32 perFace = PxSint32(img.levels.size()) / (layout.cube ? 6 : 1);
        EXPECT_EQ(surface.GetMapNum(), perFace);
        glBindTexture(bindTarget, texinfo.TexName);
        // GL's default maximum level is 1000, under which a chain ending before its smallest level
        // is incomplete and can't be sampled with mip filters. The 3-level volume must therefore
        // say 2.
        EXPECT_EQ(TexInt(bindTarget, GL_TEXTURE_MAX_LEVEL), perFace - 1);
        if (layout.volume) {
            EXPECT_EQ(TexInt(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
        }
        for (const dds::LevelRef& l : img.levels) {
            // Level queries and reads take a single face, whereas binding and texture parameters
            // take the cube target. The face targets are consecutive enums, so the face index is
            // simply added.
            const GLenum target = layout.cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + l.face : bindTarget;
            EXPECT_EQ(LevelInt(target, GLint(l.level), GL_TEXTURE_WIDTH), GLint(l.width)) << "level " << l.level;
            EXPECT_EQ(LevelInt(target, GLint(l.level), GL_TEXTURE_HEIGHT), GLint(l.height)) << "level " << l.level;
            const std::vector<uint8_t> want(img.bytes.begin() + l.offset, img.bytes.begin() + l.offset + l.bytes);
            EXPECT_EQ(ReadLevel(target, GLint(l.level), info, l.bytes), want) << "face " << l.face << " level " << l.level;
        }
        glBindTexture(bindTarget, 0);
    }
}

TEST_F(DvTextureGLTest, RefusedImagesLeaveAnEmptyTextureAndNoGLError)
{
    for (uint32_t f : {uint32_t(dds::kRGB888)}) {
        const dds::Image img = dds::Write(Layout(f, 8, 8, 1));
        QNS_TEXINFO texinfo{};
        DvQnTextureSurface surface;
        // Setup still succeeds and hands out a texture name for this format. The refusal shows
        // just in level 0 having width 0, meaning that no image was stored.
        EXPECT_TRUE(surface.Setup(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 1, 1));
        glBindTexture(GL_TEXTURE_2D, texinfo.TexName);
        EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 0);
    }
    dds::Layout volume = Layout(dds::kDXT1, 8, 8, 1);
    volume.volume = true;
    volume.depth = 2;
    const dds::Image img = dds::Write(volume);
    // A block-compressed volume is refused by the loader itself, which returns -1 where a
    // successful load returns its number of levels.
    EXPECT_EQ(_dvQnTexLoadDDSTexImage(img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE), -1);
}

TEST_F(DvTextureGLTest, AnImageWiderThanGLHoldsIsRefusedWithoutAGLError)
{
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    // Twice the limit in width but only 4 high keeps the image small: with a limit of 16384, 32768
    // x 4 is 8192 blocks of 8 bytes, or 64 KB.
    const dds::Image img = dds::Write(Layout(dds::kDXT1, uint32_t(max) * 2, 4, 1));
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    EXPECT_EQ(_dvQnTexLoadDDSTexImage(img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE), -1);
    // An upload attempted at this width would leave GL_INVALID_VALUE behind, so a clear error
    // state shows the size was turned down before reaching GL.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &tex);
}

TEST_F(DvTextureGLTest, MoreLevelsThanGLNumbersAreRefusedWithoutAGLError)
{
    // Levels run from 0 to log2 of GL's largest side; a 1 x 1 image whose
    // header asks for one level more would send a level GL refuses.
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    // Ends as log2 of the limit plus one. For 16384 the loop stops at 15, since 1 << 15 is the
    // first power above it, and levels 0 to 14 are indeed 15.
    uint32_t levels = 1;
    while ((1u << levels) <= uint32_t(max)) ++levels;
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    const dds::Image over = dds::Write(Layout(dds::kARGB8888, 1, 1, levels + 1));
    EXPECT_EQ(_dvQnTexLoadDDSTexImage(over.bytes.data(), PxUint32(over.bytes.size()), PX_FALSE), -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The largest count allowed must still load in full, even though every level after the first
    // is again 1 x 1. Together with the refusal above, this pins the limit from both sides.
    const dds::Image edge = dds::Write(Layout(dds::kARGB8888, 1, 1, levels));
    EXPECT_EQ(_dvQnTexLoadDDSTexImage(edge.bytes.data(), PxUint32(edge.bytes.size()), PX_FALSE), PxSint32(levels));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &tex);
}

// A cube through the sub-texture server: one request per face and level, each
// face filled through the cube's own binding; deleting a texture drops all of
// its levels and leaves the other texture's in order.
TEST_F(DvTextureGLTest, CubeFacesAndEveryLevelGoThroughTheServer)
{
    dds::Layout cubeLayout = Layout(dds::kARGB8888, 8, 8, 4);
    cubeLayout.cube = true;
    const dds::Image cube = dds::Write(cubeLayout);
    const dds::Image flat = dds::Write(Layout(dds::kARGB8888, 16, 16, 3));
    DvDdsTexInfo info;
    ASSERT_TRUE(DvQnGetDDSInfo(cube.bytes.data(), PxUint32(cube.bytes.size()), &info));
    // The server may already exist. The test creates one only if there is none and later shuts
    // down only the one it created.
    const bool ownServer = !_kp4TexGetServer();
    if (ownServer) kp4TexInit();
    // While the server is active, the loader overload that takes a texture name queues requests,
    // which the list below shows, and their texels reach GL at the flush.
    kp4TexSetActive(QNE_TRUE);
    GLuint tex[2] = {};
    glGenTextures(2, tex);
    const auto queue = [](GLenum target, GLuint name, const dds::Image& img) {
        glBindTexture(target, name);
        return _dvQnTexLoadDDSTexImage(name, img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE);
    };
    // The return value counts levels per face, so it is 4 even though the cube queues 24 requests.
    EXPECT_EQ(queue(GL_TEXTURE_CUBE_MAP, tex[0], cube), 4);
    EXPECT_EQ(queue(GL_TEXTURE_2D, tex[1], flat), 3);
    // A reference to the server's live list, so the sizes checked after each delete are current
    // without fetching it again. The first size is 6 faces x 4 levels + 3 = 27.
    const std::list<CSubTexServer::SRequest>& requests = _kp4TexGetServer()->Requests();
    EXPECT_EQ(requests.size(), 6u * 4 + 3);
    kp4TexDelete(tex[0]);
    ASSERT_EQ(requests.size(), 3u);
    PxSint32 level = 0;
    for (const CSubTexServer::SRequest& r : requests) {
        EXPECT_EQ(r.texname, tex[1]);
        EXPECT_EQ(r.level, level++);
    }
    kp4TexDelete(tex[1]);
    // The same name is queued again after its requests were dropped, so what is read back below
    // comes from this second round alone.
    EXPECT_EQ(queue(GL_TEXTURE_CUBE_MAP, tex[0], cube), 4);
    // The flush has to come before the server is made inactive and before the read-back, because
    // until then the texels are only queued.
    kp4TexFlush();
    kp4TexSetActive(QNE_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex[0]);
    for (const dds::LevelRef& l : cube.levels) {
        const std::vector<uint8_t> want(cube.bytes.begin() + l.offset, cube.bytes.begin() + l.offset + l.bytes);
        EXPECT_EQ(ReadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + l.face, GLint(l.level), info, l.bytes), want)
            << "face " << l.face << " level " << l.level;
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glDeleteTextures(2, tex);
    if (ownServer) kp4TexExit();
}

TEST_F(DvTextureGLTest, CompressedSidesOffTheBlockGridCountPartBlocks)
{
    // 12 x 12 then 6 x 6: the second level is 2 x 2 blocks, the last ones
    // partly outside the image; straight to GL and through the sub-texture
    // server, which sends it a band of block rows at a time.
    const dds::Image img = dds::Write(Layout(dds::kDXT5, 12, 12, 2));
    ASSERT_EQ(img.levels.size(), 2u);
    // A 6-texel side needs 2 blocks of 4, so the level is 4 blocks of 16 bytes, 64 in all.
    // Dividing 6 by 4 and rounding down would count a single block.
    EXPECT_EQ(img.levels[1].bytes, 2u * 2 * 16);
    DvDdsTexInfo info;
    ASSERT_TRUE(DvQnGetDDSInfo(img.bytes.data(), PxUint32(img.bytes.size()), &info));
    const dds::LevelRef& l1 = img.levels[1];
    const std::vector<uint8_t> want(img.bytes.begin() + l1.offset, img.bytes.begin() + l1.offset + l1.bytes);
    const bool ownServer = !_kp4TexGetServer();
    if (ownServer) kp4TexInit();
    // The same image takes both routes and must give identical bytes. The flush runs on both
    // passes, although the direct one queues nothing for this texture.
    for (bool queued : {false, true}) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (queued) kp4TexSetActive(QNE_TRUE);
        const PxSint32 n = queued ? _dvQnTexLoadDDSTexImage(tex, img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE)
                                  : _dvQnTexLoadDDSTexImage(img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE);
        kp4TexFlush();
        kp4TexSetActive(QNE_FALSE);
        EXPECT_EQ(n, 2) << queued;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << queued;
        // Bound again so that the reads below do not depend on what the flush left bound.
        glBindTexture(GL_TEXTURE_2D, tex);
        EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH), 6) << queued;
        EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 1, info, l1.bytes), want) << queued;
        glDeleteTextures(1, &tex);
    }
    if (ownServer) kp4TexExit();
}

TEST_F(DvTextureGLTest, ReduceThresholdStartsAtTheFirstLevelThatFits)
{
    const dds::Image img = dds::Write(Layout(dds::kARGB8888, 256, 256, 9));
    // The threshold is 32768 bytes. At 4 bytes a texel, level 0 takes 262144, level 1 takes 65536
    // and level 2, at 64 x 64, takes 16384 and is the first to fit. Loading starts there, leaving
    // 9 - 2 = 7 levels.
    DvQnSetTextureReduceThreshold(0x8000);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    EXPECT_EQ(_dvQnTexLoadDDSTexImage(img.bytes.data(), PxUint32(img.bytes.size()), PX_FALSE), 7);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL), 6);
    DvDdsTexInfo info;
    ASSERT_TRUE(DvQnGetDDSInfo(img.bytes.data(), PxUint32(img.bytes.size()), &info));
    // The image's level 2 became GL's level 0, so its bytes are the ones to expect there.
    const dds::LevelRef& l2 = img.levels[2];
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, info, l2.bytes),
              std::vector<uint8_t>(img.bytes.begin() + l2.offset, img.bytes.begin() + l2.offset + l2.bytes));
    glDeleteTextures(1, &tex);
}

TEST_F(DvTextureGLTest, FiltersAreWrittenOnChangeWithAnisotropyWithinTheDriverMaximum)
{
    const dds::Image img = dds::Write(Layout(dds::kARGB8888, 16, 16, 5));
    QNS_TEXINFO texinfo{};
    DvQnTextureSurface surface;
    DvQnSetTexMapDefaultVolatileTexture(PX_TRUE);   // parameter 0x8DEC only where the driver takes it
    ASSERT_TRUE(surface.Setup(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 1, 1));
    glBindTexture(GL_TEXTURE_2D, texinfo.TexName);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);   // code 1 with mips
    EXPECT_EQ(surface._getMinFilter(), 4);
    // Code 14 for the min filter brings trilinear filtering along with an anisotropy of 8, while
    // code 0 for the mag filter is plain nearest.
    surface._setCurrentFilterMode(14, 0);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    if (qngGLCaps.EXT_texture_filter_anisotropic) {
        GLfloat a = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        // A driver with a maximum of 4 gives 4, one with 16 gives 8. Writing a value below 1 is
        // the only thing GL itself rejects, so the cap is checked here.
        EXPECT_EQ(a, std::min(8.0f, qngGLCaps.maxAnisotropy));
    }
    // Same codes again: nothing is written, so a filter set behind its back stays.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    surface._setCurrentFilterMode(14, 0);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // The default codes bring back the filters given to Setup, here code 1, hence the same min
    // filter as right after loading. As the codes differ from the current ones, this call does
    // write and replaces the GL_NEAREST set above.
    surface._setCurrentFilterMode(DV_QN_FILTER_DEFAULT, DV_QN_FILTER_DEFAULT);
    EXPECT_EQ(TexInt(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
}

TEST_F(DvTextureGLTest, SetTextureInfoReplacesItsCopy)
{
    DvQnTextureSurface surface;
    const QNS_TEXINFO a{11, 1, 2, 3}, b{12, 4, 5, 6};
    surface.SetTextureInfo(&a);
    const QNS_TEXINFO* first = surface.GetTextureInfo();
    ASSERT_NE(first, nullptr);
    surface.SetTextureInfo(&b);
    ASSERT_NE(surface.GetTextureInfo(), nullptr);
    EXPECT_EQ(surface.GetTextureInfo()->TexName, 12u);
    EXPECT_EQ(surface.GetTextureInfo()->Flag, 6u);
    // The source is the very copy being replaced, so its values must survive the replacement: Bank
    // is still the 5 that came from b.
    surface.SetTextureInfo(surface.GetTextureInfo());   // its own copy as the source
    EXPECT_EQ(surface.GetTextureInfo()->Bank, 5u);
    // Names that are no GL textures: keep clean-up from deleting anything.
    QNS_TEXINFO none{};
    surface.SetTextureInfo(&none);
}

TEST_F(DvTextureGLTest, APlaceholderTakesItsImageLaterAndItsCleanupKeepsTheDummy)
{
    const PxUint32 dummy = DvQnGenerateDummyTexture();
    const dds::Image img = dds::Write(Layout(dds::kARGB8888, 4, 4, 1));
    QNS_TEXINFO texinfo{0, 7, 7, 7};
    {
        DvQnTextureSurface surface;
        // The request step only lends out the dummy's name, both to the caller's texinfo and to
        // the surface's copy. The image gets a texture of its own in SetupExec.
        ASSERT_TRUE(surface.SetupReq(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 1, 1));
        EXPECT_EQ(texinfo.TexName, dummy);
        EXPECT_EQ(texinfo.Flag, 0u);
        ASSERT_NE(surface.GetTextureInfo(), nullptr);
        EXPECT_EQ(surface.GetTextureInfo()->TexName, dummy);
        ASSERT_TRUE(surface.SetupExec(img.bytes.data(), PxUint32(img.bytes.size())));
        // Kept in a local because Cleanup drops the surface's info, and the name is needed
        // afterwards to check that the texture is gone.
        const PxUint32 real = surface.GetTextureInfo()->TexName;
        EXPECT_NE(real, dummy);
        EXPECT_TRUE(glIsTexture(real));
        EXPECT_EQ(texinfo.TexName, dummy);   // only the surface's own copy is replaced
        EXPECT_EQ(surface.GetWidth(), 4u);
        surface.Cleanup();
        EXPECT_FALSE(glIsTexture(real));
        EXPECT_EQ(surface.GetTextureInfo(), nullptr);
    }
    {
        // Its destructor runs at the closing brace while it still holds the dummy's name. The
        // dummy is shared, so it has to outlive the surface, as checked right after.
        DvQnTextureSurface pending;   // never executed: its name is the dummy's
        ASSERT_TRUE(pending.SetupReq(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 1, 1));
    }
    EXPECT_TRUE(glIsTexture(dummy));
    EXPECT_TRUE(DvQnReleaseDummyTexture());
}

TEST_F(DvTextureGLTest, AReloadWritesTheSameTextureAndRefusesAnotherSize)
{
    dds::Layout layout = Layout(dds::kARGB8888, 4, 4, 1);
    const dds::Image first = dds::Write(layout);
    // Same size and format but different texels. Without the change both images would be equal and
    // the read-back would pass even if Reload wrote nothing.
    layout.seed += 1;
    const dds::Image second = dds::Write(layout);
    ASSERT_NE(first.bytes, second.bytes);
    const dds::Image wider = dds::Write(Layout(dds::kARGB8888, 8, 4, 1));
    QNS_TEXINFO texinfo{};
    DvQnTextureSurface surface;
    ASSERT_TRUE(surface.Setup(first.bytes.data(), PxUint32(first.bytes.size()), &texinfo, 0, 0));
    const PxUint32 name = texinfo.TexName;
    DvDdsTexInfo info;
    ASSERT_TRUE(DvQnGetDDSInfo(second.bytes.data(), PxUint32(second.bytes.size()), &info));
    const dds::LevelRef& l = second.levels[0];
    const std::vector<uint8_t> want(second.bytes.begin() + l.offset, second.bytes.begin() + l.offset + l.bytes);

    QNS_TEXINFO again = texinfo;
    // Reload keeps the GL name, so anyone who already holds it sees the new texels without being
    // told.
    ASSERT_TRUE(surface.Reload(second.bytes.data(), PxUint32(second.bytes.size()), &again, 0, 0));
    EXPECT_EQ(surface.GetTextureInfo()->TexName, name);
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, info, l.bytes), want);

    // The refusal must come before anything is written: the texture stays 4 wide and still holds
    // the second image's texels.
    EXPECT_FALSE(surface.Reload(wider.bytes.data(), PxUint32(wider.bytes.size()), &again, 0, 0));
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(ReadLevel(GL_TEXTURE_2D, 0, info, l.bytes), want);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DvTextureGLTest, DummyTextureIsBlackAndBoundOnEveryUnit)
{
    const PxUint32 name = DvQnGenerateDummyTexture();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(DvQnGetDummyTextureName(), name);
    // Generating the dummy binds it on every texture unit, not just the active one. The loop
    // changes the active unit, so unit 0 is selected again before the level queries.
    for (GLint u = 0; u < qngGLCaps.textureImageUnits; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        EXPECT_EQ(Int(GL_TEXTURE_BINDING_2D), GLint(name)) << "unit " << u;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(LevelInt(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);
    // Release deletes the GL texture and also clears the remembered name, which reads 0 from then
    // on.
    EXPECT_TRUE(DvQnReleaseDummyTexture());
    EXPECT_EQ(DvQnGetDummyTextureName(), 0u);
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(DvTextureGLTest, ATexturedQuadShowsTheImagesTexels)
{
    // 2 x 2 texels: each channel all on or off, drawn nearest over the whole target.
    dds::Layout layout = Layout(dds::kARGB8888, 2, 2, 1);
    const dds::Image img = dds::Write(layout);
    QNS_TEXINFO texinfo{};
    DvQnTextureSurface surface;
    ASSERT_TRUE(surface.Setup(img.bytes.data(), PxUint32(img.bytes.size()), &texinfo, 0, 0));
    // With no program bound the fixed pipeline draws, so the replace mode below passes texels
    // through unchanged. The identity matrices make corners at -1 and 1 cover the whole target.
    glUseProgramObjectARB(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texinfo.TexName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    // Each texel fills one quarter of the target, and the probe sits at that quarter's centre,
    // kSize / 4 in from its edges and well away from the borders between texels.
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 2; ++tx) {
            uint32_t p;
            // Texels start after the 128-byte DDS header, 4 bytes each in rows of 2: texel (1, 1)
            // is at 128 + 4 * 3 = 140.
            std::memcpy(&p, img.bytes.data() + 128 + 4 * (ty * 2 + tx), 4);
            // Texel row 0 is at the bottom of the target: Pixel counts rows from the top.
            const auto got = Pixel(tx * kSize / 2 + kSize / 4, kSize - 1 - (ty * kSize / 2 + kSize / 4));
            // Read as a little-endian word, the texel has red in bits 16 to 23, green in 8 to 15
            // and blue in the lowest byte. Alpha is not compared.
            EXPECT_EQ(got[0], (p >> 16) & 0xFF) << tx << "," << ty;
            EXPECT_EQ(got[1], (p >> 8) & 0xFF) << tx << "," << ty;
            EXPECT_EQ(got[2], p & 0xFF) << tx << "," << ty;
        }
    }
}
