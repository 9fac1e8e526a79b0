// DDS headers, sizes and level walks read without GL: every format and kind
// the writer makes, the refusals, and images cut short.
#include "DdsWriter.h"
#include "DvNotify.h"
#include "GL/qnGL.h"
#include "PxCaptureOutput.h"
#include "ZtNotify.h"
#include "harw/DvQnTexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the DDS readers on images built in memory by dds::Write, whose own level list serves as
// the expected answer. Tests either read a well-formed image back, or damage chosen bytes of a
// finished one and check both the refusal and the captured report text. The fixture puts both
// notify systems into a known state around each test, with trap levels raised so that an error
// report prints and returns. The closing tests cover the chunk headers around an image and the
// filter codes chosen for its level count.
class DvDdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _dvInitNotify();
        ZtInitNotify();
        DvNotifySetTrapLevel(DV_ERRORLEVEL_MAX);   // reports are checked, not stops
        ZtSetErrorTrapLevel(ZT_ERRORLEVEL_MAX);
    }
    // The initialisers run again here so that the raised trap levels do not carry over into tests
    // outside this fixture.
    void TearDown() override
    {
        _dvInitNotify();
        ZtInitNotify();
    }

    // What the debug configuration prints for a refused header; nothing in release.
    static std::string BadFormatText() { return PX_DEBUG ? "Drovane error : Bad texture format.\n" : ""; }
};

// The readers take 32-bit sizes, so the vector's size_t is narrowed here; the images in these
// tests are far too small to lose anything.
PxUint32 Size(const dds::Bytes& b) { return PxUint32(b.size()); }

}  // namespace

TEST_F(DvDdsTest, EveryFormatAndKindIsReadWithItsLevels)
{
    struct Case {
        uint32_t format;
        bool cube, volume;
        // For the compressed formats bits is the average per pixel: a DXT1 block holds 4x4 pixels
        // in 8 bytes, so 64 / 16 = 4, while the 16-byte blocks of DXT3 and DXT5 give 8.
        PxUint32 texformat, bits, iformat;
    };
    const Case kCases[] = {
        {dds::kRGB332, false, false, 0, 8, GL_RGB},          {dds::kA8, false, false, 1, 8, GL_ALPHA},
        {dds::kRGB565, false, false, 2, 16, GL_RGB},         {dds::kXRGB1555, false, false, 3, 16, GL_RGB},
        {dds::kARGB1555, false, false, 4, 16, GL_RGBA},      {dds::kARGB4444, false, false, 5, 16, GL_RGBA},
        {dds::kXRGB4444, false, false, 6, 16, GL_RGB},       {dds::kARGB8888, false, false, 7, 32, GL_RGBA},
        {dds::kXRGB8888, false, false, 8, 32, GL_RGB},       {dds::kA2RGB10, false, false, 9, 32, GL_RGBA},
        {dds::kL8, false, false, 10, 8, GL_LUMINANCE8},      {dds::kA8L8, false, false, 11, 16, GL_LUMINANCE8_ALPHA8},
        {dds::kDXT1, false, false, 12, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
        {dds::kDXT3, false, false, 13, 8, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
        {dds::kDXT5, false, false, 14, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {dds::kARGB8888, true, false, 7, 32, GL_RGBA},       {dds::kDXT5, true, false, 14, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {dds::kRGB565, false, true, 2, 16, GL_RGB},          {dds::kDXT1, false, true, 12, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(dds::FormatName(c.format)) + (c.cube ? " cube" : c.volume ? " volume" : ""));
        dds::Layout layout;
        layout.format = c.format;
        layout.width = 16;
        layout.height = 8;
        layout.levels = 5;
        layout.cube = c.cube;
        layout.volume = c.volume;
        // Depth is set for every kind, yet only a volume may report it; flat and cube images must
        // come back with depth 1.
        layout.depth = 4;
        const dds::Image img = dds::Write(layout);
        DvDdsTexInfo info;
        ASSERT_TRUE(DvQnGetDDSInfo(img.bytes.data(), Size(img.bytes), &info));
        EXPECT_EQ(info.texformat, c.texformat);
        EXPECT_EQ(info.pixelbitsize, c.bits);
        EXPECT_EQ(info.iformat, c.iformat);
        EXPECT_EQ(info.texdimension, c.cube ? DV_QN_SAMPLER_CUBE : c.volume ? DV_QN_SAMPLER_3D : DV_QN_SAMPLER_2D);
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 8u);
        EXPECT_EQ(info.depth, c.volume ? 4u : 1u);
        // This is the count the header states, so it stays 5 for compressed formats too, although
        // the level walk below stops after 2.
        EXPECT_EQ(info.mmcount, 5);
        // Pixels begin after the 4-byte magic and the 124-byte header.
        EXPECT_EQ(info.pixelTop, img.bytes.data() + 128);
        // Compressed faces stop at the first level under a block: 16x8, 8x4.
        const bool compressed = c.texformat >= DV_DDS_FORMAT_DXT1;
        const PxSint32 perFace = compressed ? 2 : 5, faces = c.cube ? 6 : 1;
        // The longest walk here is an uncompressed cube, 6 faces of 5 levels, so 30 entries are
        // used at most. The count is asserted because a shorter walk would leave the loop reading
        // entries that were never filled.
        DvDdsLevel levels[64];
        ASSERT_EQ(DvQnGetDDSLevels(img.bytes.data(), Size(img.bytes), levels, 64), perFace * faces);
        for (PxSint32 f = 0; f < faces; ++f) {
            for (PxSint32 L = 0; L < perFace; ++L) {
                // Entries run face by face, with all levels of one face together: in an
                // uncompressed cube, face 2 level 3 is entry 2 * 5 + 3 = 13.
                const DvDdsLevel& got = levels[f * perFace + L];
                const dds::LevelRef& want = img.levels[size_t(f * perFace + L)];
                EXPECT_EQ(got.face, want.face);
                EXPECT_EQ(got.level, want.level);
                EXPECT_EQ(got.width, want.width);
                EXPECT_EQ(got.height, want.height);
                EXPECT_EQ(got.depth, want.depth);
                EXPECT_EQ(got.offset, want.offset) << "face " << f << " level " << L;
                EXPECT_EQ(got.bytes, want.bytes) << "face " << f << " level " << L;
            }
        }
        ASSERT_EQ(img.levels.size(), size_t(perFace * faces));
        const dds::LevelRef& last = img.levels.back();
        // The total rounds the last level up to a multiple of 4 bytes, so a 1x1 level of an 8-bit
        // format, 1 byte long, counts as 4.
        EXPECT_EQ(DvQnGetDDSSize(img.bytes.data(), Size(img.bytes)), last.offset + ((last.bytes + 3) & ~size_t(3)));
    }
}

TEST_F(DvDdsTest, SizeOfA256DXT1WithNineLevelsCountsSevenLevels)
{
    dds::Layout layout;
    layout.format = dds::kDXT1;
    layout.width = layout.height = 256;
    layout.levels = 9;
    const dds::Image img = dds::Write(layout);
    // The header's 128 bytes come first, then 64 x 64 blocks of 8 bytes = 32768 for the top level,
    // and a quarter of that for each level down to 4x4, a single block of 8. The 2x2 and 1x1
    // levels named by the header add nothing.
    EXPECT_EQ(DvQnGetDDSSize(img.bytes.data(), Size(img.bytes)), 128u + 32768 + 8192 + 2048 + 512 + 128 + 32 + 8);
    // A null array with capacity 0 asks for the count alone.
    EXPECT_EQ(DvQnGetDDSLevels(img.bytes.data(), Size(img.bytes), nullptr, 0), 7);
}

TEST_F(DvDdsTest, RefusedHeadersReportABadFormat)
{
    struct Case {
        const char* what;
        // Each edit changes a finished image, so the rest of the header stays valid and the
        // refusal comes from the edited fields. A plain function pointer is enough because the
        // lambdas capture nothing.
        void (*edit)(dds::Bytes&);
    };
    const Case kCases[] = {
        {"unknown four-character code", [](dds::Bytes& b) { std::memcpy(b.data() + 84, "DXT2", 4); }},
        {"five cube faces", [](dds::Bytes& b) { b[113] = 0x7E; }},   // +Z missing
        {"masks of no row", [](dds::Bytes& b) { b[92] ^= 0x01; }},
        {"bit count 12", [](dds::Bytes& b) { b[88] = 12; }},
        {"bit count 8 under the masks of 32-bit pixels", [](dds::Bytes& b) { b[88] = 8; }},
        {"level count beyond any size", [](dds::Bytes& b) { b[28] = 0xE8; b[29] = 0x03; }},
        {"sides whose level size wraps 64 bits", [](dds::Bytes& b) { b[15] = 0x50; b[19] = 0x40; b[28] = 32; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        dds::Layout layout;
        // The first letter of the case's name picks the image: 'u' gives DXT1, whose
        // four-character code can then be spoiled, and 'f' gives a cube. A new case whose name
        // starts with either letter gets that image too.
        layout.format = c.what[0] == 'u' ? dds::kDXT1 : dds::kARGB8888;
        layout.cube = c.what[0] == 'f';
        layout.levels = 3;
        dds::Image img = dds::Write(layout);
        c.edit(img.bytes);
        PxCaptureOutput out;
        DvDdsTexInfo info;
        EXPECT_FALSE(DvQnGetDDSInfo(img.bytes.data(), Size(img.bytes), &info));
        EXPECT_EQ(DvQnGetDDSSize(img.bytes.data(), Size(img.bytes)), 0u);
        // The info call and the size call each report once, hence the text twice; in release both
        // halves are empty and nothing may be printed.
        EXPECT_EQ(out.Text(), BadFormatText() + BadFormatText());
    }
}

TEST_F(DvDdsTest, A24BitImageIsRefused)
{
    dds::Layout layout;
    layout.format = dds::kRGB888;
    const dds::Image img = dds::Write(layout);
    PxCaptureOutput out;
    DvDdsTexInfo info;
    EXPECT_FALSE(DvQnGetDDSInfo(img.bytes.data(), Size(img.bytes), &info));
    EXPECT_EQ(out.Text(), BadFormatText());
}

TEST_F(DvDdsTest, WithoutTheMagicNothingIsReported)
{
    dds::Bytes b = dds::Write(dds::Layout{}).bytes;
    // This breaks the magic "DDS " itself. Such data is refused silently, whereas a bad format
    // behind a good magic is reported.
    b[2] = 'X';
    PxCaptureOutput out;
    DvDdsTexInfo info;
    EXPECT_FALSE(DvQnGetDDSInfo(b.data(), Size(b), &info));
    EXPECT_EQ(DvQnGetDDSSize(b.data(), Size(b)), 0u);
    EXPECT_EQ(out.Text(), "");
}

TEST_F(DvDdsTest, FourCCWithOtherPixelFlagsIsReadThroughTheMasks)
{
    dds::Layout layout;
    layout.format = dds::kARGB8888;
    dds::Bytes b = dds::Write(layout).bytes;
    // Flag 4 marks a four-character code and 0x40 marks RGB masks. With both set the masks must
    // win, so the "DXT1" written below is ignored.
    b[80] = 4 | 0x40;
    std::memcpy(b.data() + 84, "DXT1", 4);
    DvDdsTexInfo info;
    ASSERT_TRUE(DvQnGetDDSInfo(b.data(), Size(b), &info));
    // Comparing with the writer's constant relies on it having the same number as the reader's
    // texformat, 7 in the table of the first test.
    EXPECT_EQ(info.texformat, PxUint32(dds::kARGB8888));
}

TEST_F(DvDdsTest, AnImageCutShortIsRefusedAtEveryLength)
{
    dds::Layout layout;
    layout.format = dds::kARGB4444;
    layout.width = 8;
    layout.height = 8;
    layout.levels = 4;
    layout.cube = true;
    const dds::Image img = dds::Write(layout);
    const PxUint32 need = DvQnGetDDSSize(img.bytes.data(), Size(img.bytes));
    ASSERT_EQ(need, img.bytes.size());
    DvDdsTexInfo info;
    EXPECT_TRUE(DvQnGetDDSInfo(img.bytes.data(), need, &info));
    // Starting at 3 and stepping by 7 gives lengths shorter than the magic, lengths inside the
    // header such as 122, and from 129 on lengths inside the pixel data.
    for (PxUint32 n = 3; n < need; n += 7) {
        // Only the bytes given are copied: anything beyond them would be a read past the end.
        std::vector<PxUint8> cut(img.bytes.begin(), img.bytes.begin() + n);
        EXPECT_FALSE(DvQnGetDDSInfo(cut.data(), n, &info)) << n;
        // A refused image gives -1, which a caller can tell from a level count.
        EXPECT_EQ(DvQnGetDDSLevels(cut.data(), n, nullptr, 0), -1) << n;
    }
}

TEST_F(DvDdsTest, TextureChunksFindTheirImageByTag)
{
    const dds::Bytes image = dds::Write(dds::Layout{}).bytes;
    const dds::Bytes dsck = dds::Dsck(image);
    const dds::Bytes gbix = dds::Gbix(image);
    PxUint32 size = 0;
    EXPECT_EQ(DvQnSkipTexSurfaceHeader(image.data(), Size(image), &size), image.data());
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(DvQnSkipTexSurfaceHeader(dsck.data(), Size(dsck), &size), dsck.data() + 16);
    EXPECT_EQ(size, dsck.size() - 16);
    // The inner chunk starts 16 bytes into the GBIX data. Passed from there, its own 8-byte header
    // is skipped; passed from the GBIX tag, as further down, the same bytes are refused.
    const PxUint8* pvrt = gbix.data() + 16;
    EXPECT_EQ(DvQnSkipTexSurfaceHeader(pvrt, PxUint32(gbix.size() - 16), &size), pvrt + 8);
    // The callback is a lambda without captures, so its counter has to be static. It is cleared
    // separately because a static's initial value is set only once, and a repeated run in the same
    // process would otherwise keep the old count.
    static int s_reports;
    s_reports = 0;
    ZtSetErrorCallback([](ZtErrorLevel level, ZtErrno number) {
        s_reports += level == ZT_ERRORLEVEL_ERROR && number == ZT_ERRNO_BAD_TEXTURE_DATA;
    });
    EXPECT_EQ(DvQnSkipTexSurfaceHeader(gbix.data(), Size(gbix), &size), nullptr);
    EXPECT_EQ(DvQnSkipTexSurfaceHeader(dsck.data(), 16, &size), nullptr);   // no room for the image
    EXPECT_EQ(s_reports, 2);
    // The callback is taken out again so that later reports do not reach this test's counter.
    ZtSetErrorCallback(nullptr);
}

TEST_F(DvDdsTest, MinificationCodesAdaptToTheLevelCount)
{
    struct Case {
        PxUint16 code;
        PxSint32 levels;
        PxBool   trilinear;
        PxUint16 want;
    };
    // With one level, 5 falls to 1 and 14 to 12. With more, 0 rises to 2, and 1 rises to 4, or to
    // 5 when the trilinear default is on. Codes 6 and 15 come back unchanged.
    const Case kCases[] = {
        {5, 1, PX_FALSE, 1}, {14, 1, PX_FALSE, 12}, {3, 1, PX_FALSE, 0}, {6, 1, PX_FALSE, 6},
        {0, 2, PX_FALSE, 2}, {1, 2, PX_FALSE, 4},   {1, 2, PX_TRUE, 5},  {9, 9, PX_TRUE, 11},
        {12, 3, PX_FALSE, 13}, {15, 3, PX_TRUE, 15},
    };
    for (const Case& c : kCases) {
        DvQnSetTexMapDefaultTriLinear(c.trilinear);
        EXPECT_EQ(DvQnAdaptMinFilter(c.code, c.levels), c.want) << c.code << " with " << c.levels << " levels";
    }
    // The trilinear default outlives the test and TearDown does not set it, so it is switched off
    // here.
    DvQnSetTexMapDefaultTriLinear(PX_FALSE);
    EXPECT_EQ(DvQnMinFilterGL(12), PxUint32(GL_LINEAR));
    // Codes 12 and 15 map to plain GL filters without mipmaps; 12 differs by also asking for
    // anisotropy 8, while 1 means none.
    EXPECT_EQ(DvQnMinFilterAnisotropy(12), 8.0f);
    EXPECT_EQ(DvQnMinFilterGL(15), PxUint32(GL_NEAREST));
    EXPECT_EQ(DvQnMinFilterAnisotropy(15), 1.0f);
    EXPECT_EQ(DvQnMagFilterGL(1), PxUint32(GL_LINEAR));
    EXPECT_EQ(DvQnMagFilterGL(2), PxUint32(GL_NEAREST));
}
