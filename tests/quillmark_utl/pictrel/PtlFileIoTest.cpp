// Data blocks: header checks on attach, bounded reads, strings.
#include "ptl_fileio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Pictrel;

namespace {

// A block header with the given fields, then `payload`, then `extra` bytes.
std::vector<uint8_t> Block(const char magic[4], const char type[4], int32_t size, const std::vector<uint8_t>& payload,
                           size_t extra = 0)
{
    PtDiskBlockHeader h;
    std::memcpy(h.magic, magic, 4);
    std::memcpy(h.type, type, 4);
    // The four bytes differ, so a version read in the wrong byte order could not equal the
    // expected value.
    h.version = 0x01020304;
    // The size is written as given and not checked against the payload, which lets a case claim
    // more bytes than follow, or a negative number.
    h.size = size;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    out.insert(out.end(), payload.begin(), payload.end());
    out.resize(out.size() + extra, 0);
    return out;
}

// A well-formed block: the size field equals the payload length, so reads end exactly where the
// payload does.
std::vector<uint8_t> Payload(const std::vector<uint8_t>& p) { return Block("DBLK", "SCNE", int32_t(p.size()), p); }

std::vector<uint8_t> StringBytes(const std::string& s, const char* marker = "S>")
{
    std::vector<uint8_t> out(4 + s.size());
    out[0] = uint8_t(marker[0]);
    out[1] = uint8_t(marker[1]);
    // The length takes 16 bits, low byte first, so "hello" gives 05 00. The characters follow
    // without a terminator. A text longer than 65535 bytes would have its length cut to the low 16
    // bits.
    out[2] = uint8_t(s.size() & 0xFF);
    out[3] = uint8_t(s.size() >> 8);
    std::memcpy(out.data() + 4, s.data(), s.size());
    return out;
}

// The cases sit on both sides of each limit: 15 and 16 header bytes held, 99 and 100 of 100
// payload bytes, and 0x1000000 bytes against one more. A refused block must stay closed with a
// null buffer.
TEST(PtlDataBlock, AttachChecksMagicSizeLimitAndTheBytesHeld)
{
    struct Case {
        const char*          name;
        std::vector<uint8_t> bytes;
        size_t               held;   // bytes handed to Attach
        bool                 ok;
    };
    const std::vector<uint8_t> none;
    std::vector<Case> cases = {
        {"empty payload", Block("DBLK", "SCNE", 0, none), 16, true},
        {"wrong magic", Block("DBLX", "SCNE", 0, none), 16, false},
        {"header cut short", Block("DBLK", "SCNE", 0, none), 15, false},
        {"payload beyond the bytes held", Block("DBLK", "SCNE", 100, none, 99), 16 + 99, false},
        {"payload exactly the bytes held", Block("DBLK", "SCNE", 100, none, 100), 16 + 100, true},
        {"16 MiB payload", Block("DBLK", "SCNE", 0x1000000, none, 0x1000000), 16 + 0x1000000, true},
        {"16 MiB + 1 payload", Block("DBLK", "SCNE", 0x1000001, none, 0x1000001), 16 + 0x1000001, false},
    };
    for (const Case& c : cases) {
        CDirectDataBlock block;
        EXPECT_EQ(block.Attach(c.bytes.data(), c.held), c.ok) << c.name;
        EXPECT_EQ(block.IsOpen(), c.ok) << c.name;
        if (c.ok) {
            PtDiskBlockHeader h;
            // The expected size is taken from the case's own header, so the table need not state
            // it twice.
            std::memcpy(&h, c.bytes.data(), sizeof h);
            EXPECT_EQ(block.GetBlockSize(), h.size) << c.name;
            EXPECT_EQ(block.GetReadSize(), h.size) << c.name;
            // The buffer points into the caller's bytes just past the 16-byte header. Nothing is
            // copied, so those bytes have to outlive the block's use.
            EXPECT_EQ(block.GetBuffer(), c.bytes.data() + 16) << c.name;
        } else {
            EXPECT_EQ(block.GetBuffer(), nullptr) << c.name;
        }
    }
}

TEST(PtlDataBlock, AttachStoresTypeAndVersion)
{
    // Block copies the type with memcpy, so the zero and the C behind it both reach the header.
    const auto bytes = Block("DBLK", "TE\0C", 0, {});
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    // Room for the four type characters and a terminator.
    char type[5];
    EXPECT_TRUE(block.GetHeader(type));
    // A zero inside the type ends it, so it can match no four-letter type.
    EXPECT_STREQ(type, "TE");
    EXPECT_EQ(block.GetVersion(), 0x01020304u);
    EXPECT_EQ(block.GetPosition(), 0);
}

TEST(PtlDataBlock, NegativePayloadAttachesButEveryReadFails)
{
    const auto bytes = Block("DBLK", "SCNE", -4, {}, 8);
    CDirectDataBlock block;
    // Attach accepts a size of -4, so the reads have to refuse it. They do so although 8 bytes
    // follow the header, and v keeps its 7.
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    PtInt v = 7;
    EXPECT_FALSE(block.ReadInt(&v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(block.IsEof());
}

TEST(PtlDataBlock, ShortReadCopiesWhatIsLeftAndStopsAtTheEnd)
{
    std::vector<uint8_t> p;
    for (uint8_t i = 1; i <= 10; ++i) p.push_back(i);
    const auto bytes = Payload(p);
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    PtInt v[3] = {0, 0, 0};
    // Three ints ask for 12 bytes and 10 are left. The read returns false, yet it copies the 10
    // bytes and moves to the end, so after a failure the caller's array may be partly filled.
    EXPECT_FALSE(block.ReadInt(v, 3));
    EXPECT_EQ(block.GetPosition(), 10);
    EXPECT_TRUE(block.IsEof());
    EXPECT_EQ(v[0], 0x04030201);
    EXPECT_EQ(v[1], 0x08070605);
    EXPECT_EQ(v[2], 0x00000A09);   // the two bytes left, nothing past them
    EXPECT_EQ(block.Read(v, 4, 1), 0u);
}

TEST(PtlDataBlock, ReadReturnsWholeItems)
{
    const auto bytes = Payload(std::vector<uint8_t>(10, 0xAB));
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    uint8_t buf[16] = {};
    EXPECT_EQ(block.Read(buf, 4, 4), 2u);   // 10 bytes copied, 2 whole items
    EXPECT_EQ(buf[9], 0xAB);
    // Still the initial zero: 16 bytes were asked for, but copying stopped after the 10 held.
    EXPECT_EQ(buf[10], 0);
}

TEST(PtlDataBlock, SeekStaysWithinTheBlock)
{
    const auto bytes = Payload(std::vector<uint8_t>(8, 0));
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    // Seek returns the position it ended at, held between 0 and the block size of 8. So 100
    // becomes 8 and -3 becomes 0. Position 8 counts as the end, and seeking back from it clears
    // that state.
    EXPECT_EQ(block.Seek(5), 5);
    EXPECT_FALSE(block.IsEof());
    EXPECT_EQ(block.Seek(100), 8);
    EXPECT_TRUE(block.IsEof());
    EXPECT_EQ(block.Seek(-3), 0);
    EXPECT_FALSE(block.IsEof());
    // Offsets past the int range stop at the block size too, not where
    // their low 32 bits would point.
    for (const long far : {0x80000000L, 0x100000003L, 0x7FFFFFFFFFFFFFFFL}) {
        // Cut to 32 bits, 0x100000003 would land on position 3 instead of 8. The literals need a
        // long of 64 bits.
        EXPECT_EQ(block.Seek(far), 8) << far;
        EXPECT_TRUE(block.IsEof()) << far;
    }
    EXPECT_EQ(block.Seek(-0x100000003L), 0);
}

TEST(PtlDataBlock, StringsAllocatedForTheCaller)
{
    // The three strings lie back to back and each read starts where the last one stopped. The
    // empty string therefore has to consume its 4 bytes, or the third read would not meet the bad
    // marker.
    std::vector<uint8_t> p = StringBytes("hello");
    const auto empty = StringBytes("");
    p.insert(p.end(), empty.begin(), empty.end());
    const auto bad = StringBytes("xy", "S<");
    p.insert(p.end(), bad.begin(), bad.end());
    const auto bytes = Payload(p);
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));

    char* text = nullptr;
    ASSERT_TRUE(block.ReadStringAlloc(&text));
    EXPECT_STREQ(text, "hello");
    char* const before = text;
    // An empty string counts as success but neither allocates nor clears the pointer, so text
    // still owns "hello" and is deleted once. A caller can tell an empty string from a read one
    // only by setting the pointer to null first.
    EXPECT_TRUE(block.ReadStringAlloc(&text));   // empty: the pointer stays
    EXPECT_EQ(text, before);
    delete[] text;
    char* none = nullptr;
    EXPECT_FALSE(block.ReadStringAlloc(&none));   // wrong marker
    EXPECT_EQ(none, nullptr);
}

TEST(PtlDataBlock, StringCutShortFails)
{
    std::vector<uint8_t> p = StringBytes("abcdef");
    // The length field still says 6 while three characters remain. The read fails, but it hands
    // back the shortened text with a terminator.
    p.resize(p.size() - 3);
    const auto bytes = Payload(p);
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    char* text = nullptr;
    EXPECT_FALSE(block.ReadStringAlloc(&text));
    ASSERT_NE(text, nullptr);   // the caller owns what was allocated
    EXPECT_STREQ(text, "abc");
    delete[] text;
    EXPECT_TRUE(block.IsEof());
}

TEST(PtlDataBlock, FixedBufferStringNeverWritesPastItsSize)
{
    std::vector<uint8_t> p = StringBytes("four");
    const auto longer = StringBytes("eight!!!");
    p.insert(p.end(), longer.begin(), longer.end());
    const auto bytes = Payload(p);
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));

    char buf[12];
    // The '#' fill tells bytes that were never written from zeros that were.
    std::memset(buf, '#', sizeof buf);
    // Four characters and the terminator fill the size of 5 exactly.
    EXPECT_TRUE(block.ReadString(buf, 5));
    EXPECT_STREQ(buf, "four");
    std::memset(buf, '#', sizeof buf);
    EXPECT_FALSE(block.ReadString(buf, 8));   // needs 9 with the terminator
    // On refusal the 8 bytes the call was allowed are zeroed, so the caller finds an empty string
    // and not old text. The byte after them keeps its '#'.
    EXPECT_EQ(std::string(buf, 8), std::string(8, '\0'));
    EXPECT_EQ(buf[8], '#');
}

TEST(PtlDataBlock, HeaderTextOfFourCharactersAtMost)
{
    CDirectDataBlock block;
    // Five characters do not fit the type field. A shorter text is accepted and reads back without
    // filler.
    EXPECT_FALSE(block.SetHeader("SCENE"));
    EXPECT_TRUE(block.SetHeader("TEX"));
    char type[5];
    block.GetHeader(type);
    EXPECT_STREQ(type, "TEX");
}

TEST(PtlDataBlock, DetachForgetsTheBuffer)
{
    const auto bytes = Payload(std::vector<uint8_t>(4, 1));
    CDirectDataBlock block;
    ASSERT_TRUE(block.Attach(bytes.data(), bytes.size()));
    // Detach resets the size along with the buffer, so a later read fails instead of following the
    // old pointer.
    block.Detach();
    EXPECT_FALSE(block.IsOpen());
    EXPECT_EQ(block.GetBuffer(), nullptr);
    EXPECT_EQ(block.GetBlockSize(), 0);
    PtInt v;
    EXPECT_FALSE(block.ReadInt(&v));
}

TEST(PtlDataBlock, OwnedBlockAllocatesAndFrees)
{
    CDataBlock block;
    // Free reports whether a block was open: false here, true once Initialize has succeeded.
    EXPECT_FALSE(block.Free());   // not open
    ASSERT_TRUE(block.Initialize(6, true, 2));
    EXPECT_TRUE(block.IsOpen());
    EXPECT_EQ(block.GetBlockSize(), 6);
    uint8_t buf[6];
    // The buffer starts at 0xFF, so the zeros found after the read must come from the block, whose
    // new memory is zero-filled.
    std::memset(buf, 0xFF, sizeof buf);
    EXPECT_EQ(block.Read(buf, 1, 6), 6u);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), std::vector<uint8_t>(6, 0));
    EXPECT_TRUE(block.Free());
    EXPECT_FALSE(block.IsOpen());
    // A negative size is refused, here on a block that has been freed and could otherwise be set
    // up again.
    EXPECT_FALSE(block.Initialize(-1, true, 0));
}

}  // namespace
