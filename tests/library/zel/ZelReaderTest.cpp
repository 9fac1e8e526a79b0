// The file layout, the unscrambling reader, the tag list and the field readers.
#include "ZelWriter.h"
#include "zelAllocator.h"
#include "zelReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace zel;

namespace {

// A tag over a copy of the bytes, freed with the holder.
struct TagHolder {
    explicit TagHolder(const std::vector<u8>& bytes)
    {
        tag = pool_New<TAG>();
        tag->len = u32(bytes.size());
        tag->data = static_cast<u8*>(Allocator::instance().allocate(bytes.size() + 1, 0));
        if (!bytes.empty()) memcpy(tag->data, bytes.data(), bytes.size());
    }
    ~TagHolder() { tag_Free(tag); }
    TAG* tag;
};

std::vector<u8> Bits(const char* pattern)
{
    zelw::BitWriter w;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '0' || *p == '1') w.Bits(*p == '1', 1);
    }
    return w.Data();
}

struct Read {
    int  result;
    ZEL  header;
    std::vector<std::pair<u16, std::vector<u8>>> tags;
};

Read ReadImage(const std::vector<u8>& image)
{
    Read r;
    r.result = zel_Read(image.data(), image.size(), &r.header);
    for (TAG* t = r.header.firstTag; t; t = t->next) r.tags.push_back({t->id, std::vector<u8>(t->data, t->data + t->len)});
    tag_FreeAll(r.header.firstTag);
    return r;
}

std::vector<u8> Image(const std::vector<zelw::ZelTag>& tags)
{
    zelw::ZelFile file;
    file.movie = {-20, -40, 12800, 9600};
    file.frameRate = 30;
    file.frameCount = 7;
    file.tags = tags;
    return file.Bytes();
}

}  // namespace

TEST(ZelReader, ReadsTheHeaderAndTheTagList)
{
    const std::vector<u8> image = Image({{1, {}}, {9, {1, 2, 3}}, {0, {}}, {43, {'a', 0}}});
    const Read r = ReadImage(image);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.header.fileSize, image.size());
    EXPECT_EQ(r.header.movieSize.xmin, -20);
    EXPECT_EQ(r.header.movieSize.ymin, -40);
    EXPECT_EQ(r.header.movieSize.xmax, 12800);
    EXPECT_EQ(r.header.movieSize.ymax, 9600);
    EXPECT_EQ(r.header.frameRate, 30);
    EXPECT_EQ(r.header.frameCount, 7);
    // The End tag does not stop the reading.
    ASSERT_EQ(r.tags.size(), 4u);
    EXPECT_EQ(r.tags[1].first, 9);
    EXPECT_EQ(r.tags[1].second, (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(r.tags[3].first, 43);
}

TEST(ZelReader, RejectsShortStreamsAndOtherMagics)
{
    std::vector<u8> image = Image({{1, {}}});
    EXPECT_EQ(ReadImage(std::vector<u8>(image.begin(), image.begin() + 7)).result, -1);
    for (int i = 0; i < 3; ++i) {
        std::vector<u8> bad = image;
        bad[size_t(i)] ^= 0x01;
        const Read r = ReadImage(bad);
        EXPECT_EQ(r.result, -1) << i;
        EXPECT_TRUE(r.tags.empty());
        EXPECT_EQ(r.header.fileSize, 0u);
    }
    image[3] = 0x77;   // the free byte may hold anything
    EXPECT_EQ(ReadImage(image).result, 0);
    ZEL header;
    EXPECT_EQ(zel_Read(image.data(), image.size(), nullptr), -1);
    EXPECT_EQ(zel_Read(image.data(), 8, &header), 0);   // header only: no tags
    EXPECT_EQ(header.firstTag, nullptr);
}

TEST(ZelReader, TheKeystreamIsFixedForTheDefaultSeed)
{
    // Files written today must read the same tomorrow: the first keystream
    // bytes of the default seed are pinned.
    keyStream key(c_zelKeySeedDefault);
    std::vector<u8> first;
    for (int i = 0; i < 8; ++i) first.push_back(key.Next());
    EXPECT_EQ(first, (std::vector<u8>{0xB6, 0x60, 0x2C, 0xFE, 0x1A, 0xFF, 0x97, 0x1E}));

    // A file scrambled with another seed reads as garbage unless the player uses that seed.
    zelw::ZelFile file;
    file.frameCount = 5;
    std::vector<u8> image = file.Bytes(true, 1234);
    EXPECT_NE(ReadImage(image).header.frameCount, 5);
    zel_SetKeySeed(1234);
    EXPECT_EQ(ReadImage(image).header.frameCount, 5);
    zel_SetKeySeed(c_zelKeySeedDefault);
}

TEST(ZelReader, UnscramblesWhateverTheReadSizes)
{
    std::vector<u8> plain(100);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = u8(i * 7);
    std::vector<u8> image(8);
    image.insert(image.end(), plain.begin(), plain.end());
    zelw::zelw_Scramble(image, 99);
    MemoryReader source(image.data() + 8, image.size() - 8);
    ZELReader reader(&source, 99);
    std::vector<u8> got(100);
    int at = 0;
    for (int step : {1, 3, 0, 17, 50, 29}) at += reader.Read(got.data() + at, step);
    EXPECT_EQ(at, 100);
    EXPECT_EQ(got, plain);
    EXPECT_EQ(reader.Read(got.data(), 5), 0);
}

TEST(ZelReader, LongLengthsAndTheSpriteException)
{
    std::vector<u8> big(70, 0x5A);
    zelw::ZelTag longShort{9, {1, 2}, true};   // a short body written in long form
    zelw::ZelTag sprite{39, {7, 0, 2, 0}, true};
    // The sprite's stored length (long form) is ignored: only 4 bytes are its body.
    const std::vector<u8> image = Image({{2, big}, longShort, sprite, {1, {}}, {0, {}}});
    const Read r = ReadImage(image);
    ASSERT_EQ(r.tags.size(), 5u);
    EXPECT_EQ(r.tags[0].second, big);
    EXPECT_EQ(r.tags[1].second, (std::vector<u8>{1, 2}));
    EXPECT_EQ(r.tags[2].first, 39);
    EXPECT_EQ(r.tags[2].second, (std::vector<u8>{7, 0, 2, 0}));
    EXPECT_EQ(r.tags[3].first, 1);

    // A sprite whose stored length says 120 still takes 4 bytes: the next tag
    // in the list is the first of its timeline.
    std::vector<u8> raw = {u8((39 << 6) | 0x3F), u8(39 >> 2), 120, 0, 0, 0, 5, 0, 1, 0, 0x40, 0x00};
    zelw::ZelFile file;
    std::vector<u8> head = file.Bytes(false);
    head.insert(head.end(), raw.begin(), raw.end());
    head[4] = u8(head.size());
    zelw::zelw_Scramble(head, c_zelKeySeedDefault);
    const Read s = ReadImage(head);
    ASSERT_EQ(s.tags.size(), 2u);
    EXPECT_EQ(s.tags[0].second, (std::vector<u8>{5, 0, 1, 0}));
    EXPECT_EQ(s.tags[1].first, 1);
}

TEST(ZelReader, AStreamEndingInsideATagKeepsTheTagsBefore)
{
    const std::vector<u8> image = Image({{1, {}}, {9, {1, 2, 3, 4, 5}}});
    testing::internal::CaptureStderr();
    const Read r = ReadImage(std::vector<u8>(image.begin(), image.end() - 2));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "!!Warning: Reader::Read()<length(tagid 9)\n");
    ASSERT_EQ(r.tags.size(), 1u);
    EXPECT_EQ(r.tags[0].first, 1);
    // A header cut in two or a long length cut short ends the list quietly.
    const std::vector<u8> cut = Image({{1, {}}, {9, std::vector<u8>(80, 1)}});
    EXPECT_EQ(ReadImage(std::vector<u8>(cut.begin(), cut.begin() + 8 + 20 + 2 + 1)).tags.size(), 1u);
    EXPECT_EQ(ReadImage(std::vector<u8>(cut.begin(), cut.begin() + 8 + 20 + 2 + 4)).tags.size(), 1u);
}

TEST(ZelReader, ALengthBeyondTheStreamIsRefusedWithoutAllocatingIt)
{
    // A long length near 4 GiB: refused at once, from memory and from a file.
    zelw::ZelFile file;
    std::vector<u8> image = file.Bytes(false);
    const std::vector<u8> huge = {u8((12 << 6) | 0x3F), u8(12 >> 2), 0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3};
    image.insert(image.end(), huge.begin(), huge.end());
    zelw::zelw_Scramble(image, c_zelKeySeedDefault);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadImage(image).tags.empty());
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(image.data(), 1, image.size(), f);
    rewind(f);
    ZEL header;
    EXPECT_EQ(zel_Read(f, &header), 0);
    EXPECT_EQ(header.firstTag, nullptr);
    fclose(f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!!Warning: Reader::Read()<length(tagid 12)\n!!Warning: Reader::Read()<length(tagid 12)\n");
}

TEST(ZelReader, FileAndMemoryReadTheSame)
{
    const std::vector<u8> image = Image({{1, {}}, {12, {0x96, 2, 0, 7, 1, 0}}, {0, {}}});
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    fwrite(image.data(), 1, image.size(), f);
    rewind(f);
    ZEL header;
    ASSERT_EQ(zel_Read(f, &header), 0);
    fclose(f);
    std::vector<std::pair<u16, std::vector<u8>>> fromFile;
    for (TAG* t = header.firstTag; t; t = t->next) fromFile.push_back({t->id, std::vector<u8>(t->data, t->data + t->len)});
    tag_FreeAll(header.firstTag);
    EXPECT_EQ(fromFile, ReadImage(image).tags);
}

TEST(ZelTagRead, AlignedReadsSkipAPartByteOnly)
{
    TagHolder h({0xA5, 0x12, 0x34, 0x56});
    TAG* t = h.tag;
    EXPECT_EQ(tag_GetBits(t, 3), 5u);   // 101
    EXPECT_EQ(tag_GetU8(t), 0x12);      // the rest of 0xA5 is skipped
    EXPECT_EQ(tag_GetBits(t, 8), 0x34u);
    EXPECT_EQ(t->readBit, 0);           // exactly at the byte end
    EXPECT_EQ(tag_GetU8(t), 0x56);      // no byte skipped
    EXPECT_EQ(tag_GetU8(t), 0);         // past the end: zeros
    EXPECT_EQ(tag_GetU32(t), 0u);
    EXPECT_GT(tag_GetPos(t), t->len);
}

TEST(ZelTagRead, SignedFieldsAndIntegers)
{
    TagHolder h({0x87, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06});
    TAG* t = h.tag;
    EXPECT_EQ(tag_GetSBits(t, 4), -8);   // 1000
    EXPECT_EQ(tag_GetSBits(t, 4), 7);    // 0111
    EXPECT_EQ(tag_GetBits(t, 0), 0u);
    EXPECT_EQ(tag_GetU16(t), 0x0201);
    EXPECT_EQ(tag_GetU32(t), 0x06050403u);
}

TEST(ZelTagRead, BlocksAndStringsStayInsideTheBody)
{
    TagHolder h({'a', 'b', 0, 'c', 'd'});   // the last text has no terminator of its own
    TAG* t = h.tag;
    EXPECT_STREQ(tag_GetString(t), "ab");
    EXPECT_STREQ(tag_GetString(t), "cd");
    EXPECT_STREQ(tag_GetString(t), "");
    tag_SetPos(t, 1);
    u8 buf[8] = {};
    EXPECT_EQ(tag_GetBlock(t, buf, 8), 4);
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(tag_GetBlock(t, buf, 8), 0);
    EXPECT_EQ(tag_GetBlock(t, nullptr, -3), 0);
    tag_SetPos(t, 2);
    tag_GetBits(t, 1);
    tag_SetPos(t, 6);   // past len: refused after aligning
    EXPECT_EQ(tag_GetPos(t), 3u);
    tag_SetPos(t, 5);   // the end itself is allowed
    EXPECT_EQ(tag_GetPos(t), 5u);
}

TEST(ZelTagRead, Rectangles)
{
    zelw::BitWriter w;
    w.Rect({-100, 20, 3000, 4000});
    TagHolder h(w.Data());
    SRECT r;
    tag_GetRect(h.tag, &r);
    EXPECT_EQ(r.xmin, -100);
    EXPECT_EQ(r.ymin, 20);
    EXPECT_EQ(r.xmax, 3000);
    EXPECT_EQ(r.ymax, 4000);
    tag_GetRect(nullptr, &r);
    EXPECT_EQ(r.xmax, 0);
}

TEST(ZelTagRead, Matrices)
{
    const struct {
        const char* bits;
        MATRIX      expected;
    } rows[] = {
        {"0 0 00000", c_matIdentity},
        {"1 00100 0111 1000  0 00011 011 111", {7, 0, 3, 0, -8, -1}},
        {"0 1 00011 010 110  00000", {0x10000, -2, 0, 2, 0x10000, 0}},
    };
    for (const auto& row : rows) {
        TagHolder h(Bits(row.bits));
        MATRIX m;
        EXPECT_EQ(tag_GetMatrix(h.tag, &m), 0);
        EXPECT_EQ(memcmp(&m, &row.expected, sizeof m), 0) << row.bits;
    }
    MATRIX m;
    EXPECT_EQ(tag_GetMatrix(nullptr, &m), -1);
    EXPECT_EQ(m._11, 0x10000);
}

TEST(ZelTagRead, ColourTransformsWithAndWithoutAlpha)
{
    const COLOR c = {-5, 7, 100, -3, 128, 4, 256, 0};
    for (u8 alpha : {u8(0), u8(1)}) {
        zelw::BitWriter w;
        w.CXForm(c, alpha);
        TagHolder h(w.Data());
        COLOR got;
        tag_GetCXForm(h.tag, &got, alpha);
        EXPECT_EQ(got.r0, 100);
        EXPECT_EQ(got.r1, -3);
        EXPECT_EQ(got.g0, 128);
        EXPECT_EQ(got.g1, 4);
        EXPECT_EQ(got.b0, 256);
        EXPECT_EQ(got.a0, alpha ? -5 : 256);   // not read without alpha
        EXPECT_EQ(got.a1, alpha ? 7 : 0);
    }
    // Add terms only: the multiply terms stay neutral.
    TagHolder h(Bits("1 0 0100 0011 1110 0001"));
    COLOR got;
    tag_GetCXForm(h.tag, &got, 0);
    EXPECT_EQ(got.r0, 256);
    EXPECT_EQ(got.r1, 3);
    EXPECT_EQ(got.g1, -2);
    EXPECT_EQ(got.b1, 1);
}

TEST(ZelTagRead, GradientsKeepTheirCountAndOverflowIntoTheLastSlot)
{
    zelw::BitWriter w;
    w.U8(10);
    for (int i = 0; i < 10; ++i) {
        w.U8(u32(i * 20));
        w.RGB(RGBA{u8(i), u8(i), u8(i), 0});
    }
    TagHolder h(w.Data());
    GRADIENT g;
    tag_GetGradient(h.tag, &g, 0);
    EXPECT_EQ(g.num, 10);
    EXPECT_EQ(g.ratios[6], 120);
    EXPECT_EQ(g.ratios[7], 180);   // the tenth entry
    EXPECT_EQ(g.rgba[7].r, 9);
    EXPECT_EQ(g.rgba[7].a, 255);
    tag_GetGradient(nullptr, &g, 1);
    EXPECT_EQ(g.num, 0);
}

TEST(ZelTagRead, ColoursKeepTheirByteOrder)
{
    TagHolder h({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
    RGBA c;
    tag_GetRGB(h.tag, &c);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(c.a, 255);
    tag_GetRGBA(h.tag, &c);
    EXPECT_EQ(c.r, 0x44);
    EXPECT_EQ(c.a, 0x77);
    u32 word;
    memcpy(&word, &c, 4);
    EXPECT_EQ(word, 0x77445566u);   // b, g, r, a in memory
}

TEST(ZelText, UTF16toUTF8PacksTheFirstByteLowest)
{
    const struct {
        u16 code;
        u32 packed;
    } rows[] = {{0x41, 0x41}, {0x7F, 0x7F}, {0xE9, 0xA9C3}, {0x7FF, 0xBFDF}, {0x800, 0x80A0E0}, {0x3042, 0x8281E3}, {0xFFFF, 0xBFBFEF}};
    for (const auto& row : rows) EXPECT_EQ(UTF16toUTF8(row.code), row.packed) << row.code;
}

TEST(ZelText, AddGlyph2UTF8AppendsTheStoredBytes)
{
    const u32 table[] = {0x41, UTF16toUTF8(0xE9), UTF16toUTF8(0x3042), 0x9F989FF0};
    std::string s;
    for (u16 g : {0, 1, 2, 3, 4, 9}) AddGlyph2UTF8(s, table, 4, g);
    EXPECT_EQ(s, "A\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x9F");
    AddGlyph2UTF8(s, nullptr, 4, 0);
    EXPECT_EQ(s.size(), 10u);
}

TEST(ZelText, FileNamesAndNameComparison)
{
    EXPECT_STREQ(getFilePathName("hud/score.zel"), "hud/score");
    EXPECT_STREQ(getFilePathName("a.b.c"), "a.b");
    EXPECT_STREQ(getFilePathName("plain"), "plain");
    EXPECT_EQ(strlen(getFilePathName(std::string(100, 'x').c_str())), 63u);
    EXPECT_TRUE(fast_strcmp("_x", 2, "_x", 2));
    EXPECT_FALSE(fast_strcmp("_x", 2, "_xscale", 7));
    EXPECT_FALSE(fast_strcmp("_y", 2, "_x", 2));
}

TEST(ZelReaderBits, TheByteWiseBitReader)
{
    const u8 bytes[] = {0xB4, 0x80};
    MemoryReader r(bytes, sizeof bytes);
    r.ResetBits();
    EXPECT_EQ(r.ReadBit(), 1);
    EXPECT_EQ(r.GetBits(3), 3u);      // 011
    EXPECT_EQ(r.GetSBits(4), 4);      // 0100
    EXPECT_EQ(r.GetSBits(1), -1);     // 1
    EXPECT_EQ(r.GetPos(), 2);
    EXPECT_EQ(r.GetBits(9), 0u);      // past the end
    r.GoesPos(5);
    EXPECT_EQ(r.GetPos(), 7);
}
