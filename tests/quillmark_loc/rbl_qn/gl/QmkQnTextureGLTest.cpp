// The scene runtime's DDS upload, texture-file lists and DDM archives against
// a real GL context: levels uploaded and read back, refusals, bounded walks
// and file names kept inside the texture directory.
#include "DdsWriter.h"
#include "QmkQnTexture.h"
#include "QmkQnUtil.h"
#include "qnGLFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Uploads DDS images built in memory and asks GL what arrived. Bound makes and binds a fresh
// texture for the loader to fill, Level and Param query whichever texture is bound, and made_
// collects the names for TearDown to delete. Names made by the loaders themselves must be added to
// made_ by the test.
class QmkQnTextureGLTest : public QnGLTest {
protected:
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        for (GLuint t : made_) glDeleteTextures(1, &t);
        qnuTexSetFilePath("");
        QnGLTest::TearDown();
    }
    GLuint Bound()
    {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        made_.push_back(t);
        return t;
    }
    static GLint Level(GLint level, GLenum what)
    {
        // Starts at -1, a value no width or height can have, so a query that GL rejects is not
        // mistaken for an empty level, which reports 0.
        GLint v = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
        return v;
    }
    static GLint Param(GLenum what)
    {
        GLint v = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
        return v;
    }
    std::vector<GLuint> made_;
};

dds::Bytes Dds(uint32_t format, uint32_t w, uint32_t h, uint32_t levels)
{
    dds::Layout s;
    s.format = format;
    s.width = w;
    s.height = h;
    s.levels = levels;
    return dds::Write(s).bytes;
}

}  // namespace

// The levels run 64 x 16, 32 x 8, 16 x 4 and then 8 x 2, which is lower than a 4 x 4 block. Upload
// stops after level 2, yet the result is the header's count of 7.
TEST_F(QmkQnTextureGLTest, CompressedLevelsUnderABlockAreNotUploadedYetTheCountIsReturned)
{
    const dds::Bytes b = Dds(dds::kDXT1, 64, 16, 7);
    Bound();
    Sint32 w = 0, h = 0;
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(b.data(), Uint32(b.size()), &w, &h), 7);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(Param(GL_TEXTURE_MAX_LEVEL), 2);
    EXPECT_EQ(Level(2, GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(Level(2, GL_TEXTURE_HEIGHT), 4);
}

TEST_F(QmkQnTextureGLTest, UncompressedLevelsGoDownToOneTexelEachOnA4ByteBoundary)
{
    dds::Layout s;
    s.format = dds::kL8;
    s.width = 4;
    s.height = 1;
    s.levels = 3;
    const dds::Image img = dds::Write(s);
    Bound();
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(img.bytes.data(), Uint32(img.bytes.size()), nullptr, nullptr), 3);
    EXPECT_EQ(Param(GL_TEXTURE_MAX_LEVEL), 2);
    for (const dds::LevelRef& l : img.levels) {
        // The levels hold 4, 2 and 1 bytes, so without padding the last would start 2 bytes after
        // the one before it.
        EXPECT_EQ(l.offset % 4, 0u);
        std::vector<uint8_t> got(l.bytes + 8, 0xCD);
        // By default GL pads each row it packs to 4 bytes. With an alignment of 1 the rows come
        // back tight, and the 8 spare bytes in the buffer are cut off before the comparison.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, GLint(l.level), GL_LUMINANCE, GL_UNSIGNED_BYTE, got.data());
        got.resize(l.bytes);
        EXPECT_EQ(got, std::vector<uint8_t>(img.bytes.begin() + l.offset, img.bytes.begin() + l.offset + l.bytes));
    }
}

TEST_F(QmkQnTextureGLTest, RefusedAndEmptyImages)
{
    Bound();
    const dds::Bytes rgb = Dds(dds::kRGB888, 4, 4, 1);
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(rgb.data(), Uint32(rgb.size()), nullptr, nullptr), -1);
    const dds::Bytes big = Dds(dds::kARGB8888, 16, 16, 5);
    // The fifth level is 1 x 1 with 4 bytes a pixel, so taking 4 bytes off removes exactly that
    // level and leaves the others whole.
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(big.data(), Uint32(big.size()) - 4, nullptr, nullptr), -1);   // last level cut
    dds::Bytes none = Dds(dds::kARGB8888, 4, 4, 2);
    none[28] = 0;   // the count flag with a count of 0: nothing uploaded, no GL error
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(none.data(), Uint32(none.size()), nullptr, nullptr), 0);
    // All three loads aimed at the same texture, so a width of 0 shows that none of them left a
    // first level behind.
    EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 0);
}

TEST_F(QmkQnTextureGLTest, ArchiveLoadsEachSurfaceChunkIntoTheNextEntry)
{
    dds::Bytes ddm = dds::Ddm({Dds(dds::kARGB8888, 4, 4, 1), Dds(dds::kRGB565, 8, 8, 2), Dds(dds::kDXT5, 16, 16, 3)});
    const dds::Bytes other = {'D', 'S', 'F', 'N', 4, 0, 0, 0, 'a', 'b', 'c', 0};
    // Puts a 12-byte chunk of another kind right after the 16-byte archive header: a tag, a length
    // of 4 and 4 bytes of data. Counting and loading must step over it and still find three
    // surfaces.
    ddm.insert(ddm.begin() + 16, other.begin(), other.end());
    EXPECT_EQ(smpDdmGetTextureCount(ddm.data(), Uint32(ddm.size())), 3);
    EXPECT_EQ(smpPvmGetTextureCount(ddm.data(), Uint32(ddm.size())), -1);
    QNS_TEXINFO entries[3] = {};
    QNS_TEXLIST list{3, entries};
    Sint32 w[3] = {}, h[3] = {};
    EXPECT_EQ(smpDdmLoadMemory(&list, ddm.data(), Uint32(ddm.size()), w, h), 0);
    for (int i = 0; i < 3; ++i) {
        made_.push_back(entries[i].TexName);
        glBindTexture(GL_TEXTURE_2D, entries[i].TexName);
        EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 4 << i) << i;
        EXPECT_EQ(w[i], 4 << i);
    }
    // The third surface is still bound. It has 3 levels, so its filter is the one that blends
    // between levels.
    EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    // A count beyond the chunks held and beyond the list: the walk stops at the archive's end.
    ddm[10] = 9;
    QNS_TEXINFO two[2] = {};
    QNS_TEXLIST small{2, two};
    EXPECT_EQ(smpDdmLoadMemory(&small, ddm.data(), Uint32(ddm.size()), nullptr, nullptr), 0);
    made_.push_back(two[0].TexName);
    made_.push_back(two[1].TexName);
    // Three surfaces meet a list of two: the load succeeds and fills both entries without writing
    // past the second.
    EXPECT_NE(two[1].TexName, 0u);
    dds::Bytes notDdm = ddm;
    notDdm[0] = 'X';
    EXPECT_EQ(smpDdmLoadMemory(&small, notDdm.data(), Uint32(notDdm.size()), nullptr, nullptr), -1);
}

TEST_F(QmkQnTextureGLTest, FileListsLoadFromTheTextureDirectoryOnly)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qmktex" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const dds::Bytes b = Dds(dds::kARGB8888, 8, 8, 4);
    {
        std::FILE* f = std::fopen((dir / "a.dds").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
        // Closed before the load, because buffered data might not be in the file yet.
        std::fclose(f);
    }
    ASSERT_EQ(qnuTexSetFilePath((dir.string() + "/").c_str()), 1);
    char name[] = "a.dds";
    QNS_TEXFILE files[2] = {};
    files[0].fType = QNU_TEXFILE_KEEP_BANK;
    files[0].Filename = name;
    files[0].MinFilter = 12;
    files[0].MagFilter = 1;
    files[0].Bank = 3;
    files[0].GlobalIndex = 9;
    files[1].fType = QNU_TEXFILE_NO_FILE;
    files[1].GlobalIndex = 5;
    files[1].Bank = 6;
    QNS_TEXFILELIST fl{2, files};
    QNS_TEXINFO entries[2] = {};
    QNS_TEXLIST tl{2, entries};
    ASSERT_EQ(qnuTexLoadFile(&tl, &fl), 1);
    made_.push_back(entries[0].TexName);
    glBindTexture(GL_TEXTURE_2D, entries[0].TexName);
    EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(Param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    if (qngGLCaps.EXT_texture_filter_anisotropic) {
        GLfloat a = 0;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        EXPECT_EQ(a, std::min(8.0f, qngGLCaps.maxAnisotropy));
    }
    EXPECT_EQ(entries[0].Bank, 3u);
    // This file type hands over the bank but not the global index: the 9 given above does not
    // arrive and the entry keeps its 0. The entry without a file does take its index of 5.
    EXPECT_EQ(entries[0].GlobalIndex, 0u);
    EXPECT_EQ(entries[1].GlobalIndex, 5u);
    EXPECT_EQ(entries[1].TexName, 0u);   // no file: the name stays

    // The names climb out of the directory, start at the root, climb out after first going down,
    // use a backslash, or simply do not exist. Each is refused and leaves the texture name at 0.
    for (const char* bad : {"../a.dds", "/etc/passwd", "x/../../a.dds", "x\\a.dds", "missing.dds"}) {
        QNS_TEXFILE f{};
        f.Filename = const_cast<char*>(bad);
        QNS_TEXINFO e{};
        EXPECT_EQ(qnuTexLoadFileOne(&e, &f), -1) << bad;
        EXPECT_EQ(e.TexName, 0u) << bad;
    }
    // Two files do not fit a list of one entry, so the whole call is refused.
    QNS_TEXLIST shortList{1, entries};
    EXPECT_EQ(qnuTexLoadFile(&shortList, &fl), -1);   // fewer entries than files
    std::filesystem::remove_all(dir);
}

TEST_F(QmkQnTextureGLTest, ABitCountShorterThanItsMasksPixelsIsRefused)
{
    // Eight bits a pixel with the masks of a 32-bit format: the data holds a
    // quarter of what the format reads.
    dds::Bytes b = Dds(dds::kL8, 64, 64, 1);
    const uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};   // r, g, b, a
    // In a DDS file the four channel masks start at byte 92, just after the bit count, which stays
    // at 8. The data is 64 x 64 = 4096 bytes, while the masks describe pixels that need 16384.
    std::memcpy(b.data() + 92, masks, sizeof masks);
    Bound();
    // An exact heap block, so that the sanitizer sees a read past it.
    const std::unique_ptr<uint8_t[]> heap(new uint8_t[b.size()]);
    std::memcpy(heap.get(), b.data(), b.size());
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(heap.get(), Uint32(b.size()), nullptr, nullptr), -1);
    EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), 0);
}

TEST_F(QmkQnTextureGLTest, AnImageWiderOrTallerThanGLHoldsIsRefusedWithoutAGLError)
{
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    // One side is twice the limit and the other is tiny, so the file stays small. With a limit of
    // 16384 the first image is 32768 x 4, which is 8192 blocks of 8 bytes, or 64 KiB.
    const struct {
        uint32_t format, w, h;
    } cases[] = {
        {dds::kDXT1, uint32_t(max) * 2, 4},
        {dds::kL8, 1, uint32_t(max) * 2},
    };
    for (const auto& c : cases) {
        const dds::Bytes b = Dds(c.format, c.w, c.h, 1);
        Bound();
        EXPECT_EQ(qnuTexLoadDDSTexImage2D(b.data(), Uint32(b.size()), nullptr, nullptr), -1) << c.w << "x" << c.h;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.w << "x" << c.h;
    }
    // The largest side GL holds still loads.
    const dds::Bytes edge = Dds(dds::kDXT1, uint32_t(max), 4, 1);
    Bound();
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(edge.data(), Uint32(edge.size()), nullptr, nullptr), 1);
    EXPECT_EQ(Level(0, GL_TEXTURE_WIDTH), max);
}

TEST_F(QmkQnTextureGLTest, MoreLevelsThanGLHoldsAreRefusedWithoutAGLError)
{
    // GL numbers levels up to log2 of its largest side: a 1 x 1 image whose
    // header asks for one level more would leave a GL error behind.
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    // With a largest side of 16384 the loop ends at 15, which stands for levels 0 to 14. The image
    // asking for 16 is refused, and the one asking for 15 loads with a maximum level of 14.
    uint32_t levels = 1;
    while ((1u << levels) <= uint32_t(max)) ++levels;   // the levels GL holds
    const dds::Bytes over = Dds(dds::kARGB8888, 1, 1, levels + 1);
    Bound();
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(over.data(), Uint32(over.size()), nullptr, nullptr), -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const dds::Bytes edge = Dds(dds::kARGB8888, 1, 1, levels);
    Bound();
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(edge.data(), Uint32(edge.size()), nullptr, nullptr), Sint32(levels));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Param(GL_TEXTURE_MAX_LEVEL), GLint(levels) - 1);
}

TEST_F(QmkQnTextureGLTest, CompressedSidesOffTheBlockGridCountPartBlocks)
{
    // 12 x 12 then 6 x 6: the second level is 2 x 2 blocks, the last ones
    // partly outside the image, as block-compressed images are laid out.
    dds::Bytes b = Dds(dds::kDXT1, 12, 12, 1);
    const uint32_t two = 2, flags = 0x20000 | 0x1007;
    // Byte 28 holds the level count, and 0x20000 in the flags at byte 8 says that the count is to
    // be used. The writer was asked for one level, so both are patched by hand.
    std::memcpy(b.data() + 28, &two, 4);
    std::memcpy(b.data() + 8, &flags, 4);
    // A DXT1 block takes 8 bytes, so the first level needs 9 x 8 = 72 after the 128-byte header.
    // The second adds 4 x 8 = 32 for a total of 232.
    b.resize(128 + 72);   // 3 x 3 blocks
    for (int i = 0; i < 32; ++i) b.push_back(uint8_t(0x40 + i));   // 2 x 2 blocks
    Bound();
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(b.data(), Uint32(b.size()), nullptr, nullptr), 2);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Level(1, GL_TEXTURE_WIDTH), 6);
    std::vector<uint8_t> level1(32);
    glGetCompressedTexImage(GL_TEXTURE_2D, 1, level1.data());
    // The bytes added for the second level all differ, so a level read from the wrong offset would
    // not match.
    EXPECT_EQ(level1, std::vector<uint8_t>(b.end() - 32, b.end()));
    // Cut short by a byte, the second level is past the image.
    b.pop_back();
    Bound();
    // Now 231 bytes remain where 232 are needed. Rounding 6 / 4 down to one block would ask for
    // less and accept the image.
    EXPECT_EQ(qnuTexLoadDDSTexImage2D(b.data(), Uint32(b.size()), nullptr, nullptr), -1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
