// Chunk header, POF0 relocation (reader) and the list writers: the tool's
// encoder and the runtime's QmChunkAddress agree byte for byte, and the reader
// takes back what they write.
#include "Pof0Writer.h"
#include "QmChunk.h"
#include "QmChunkAddress.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A chunk of `size` bytes (header included) whose listed slots hold the
// offsets of targets inside it.
struct Image {
    explicit Image(uint32_t size) : bytes(size, 0)
    {
        std::memcpy(bytes.data(), "DATA", 4);
        const uint32_t data = size - 16, head = 16;
        std::memcpy(&bytes[4], &data, 4);
        std::memcpy(&bytes[8], &head, 4);
    }
    QmChunk* Chunk() { return reinterpret_cast<QmChunk*>(bytes.data()); }
    uint32_t Size() const { return uint32_t(bytes.size()); }
    uint32_t Word(uint32_t at) const
    {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    }
    void SetWord(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
    const uint8_t* Resolve(uint32_t slot) const
    {
        return reinterpret_cast<const QmChunkPtr<uint8_t>*>(&bytes[slot])->Get();
    }
    Bytes bytes;
};

// Slots whose gaps (in words, the first counted from the chunk's start) are
// the given ones; each slot's target is 8 bytes past it (or the chunk start
// for the last).
std::vector<uint32_t> SlotsForGaps(const std::vector<uint32_t>& gaps)
{
    std::vector<uint32_t> slots;
    uint32_t at = 0;
    for (uint32_t g : gaps) {
        at += 4 * g;
        slots.push_back(at);
    }
    return slots;
}

Image ImageWithSlots(const std::vector<uint32_t>& slots)
{
    Image image(slots.back() + 16);
    for (size_t i = 0; i < slots.size(); ++i) image.SetWord(slots[i], i + 1 < slots.size() ? slots[i] + 8 : 0);
    return image;
}

}  // namespace

TEST(QmChunk, HeaderReadsItsTagInReadingOrderAndFindsItsData)
{
    Image image(64);
    image.bytes[8] = 24;  // header with 8 extra bytes
    EXPECT_EQ(image.Chunk()->GetTag(), QMK_TAG('D', 'A', 'T', 'A'));
    EXPECT_EQ(image.Chunk()->GetSize(), 48u);
    EXPECT_EQ(QmkCnkGetData(image.Chunk()), image.bytes.data() + 24);
}

// Single-slot lists for the gaps at the edges of each entry length.
TEST(QmChunkPof0, GapsAtTheLengthEdgesEncodeAsOneTwoTwoAndFourBytesAndReadBack)
{
    struct Case {
        uint32_t gap;
        Bytes entry;
    };
    const Case cases[] = {
        {63, {0x7F}},
        {64, {0x80, 0x40}},
        {16383, {0xBF, 0xFF}},
        {16384, {0xC0, 0x00, 0x40, 0x00}},
    };
    for (const Case& c : cases) {
        const uint32_t slot = 4 * c.gap;
        const std::optional<Bytes> list = pof0::List({slot});
        ASSERT_TRUE(list) << c.gap;
        Bytes expected(8, 0);
        expected[0] = 8;
        std::copy(c.entry.begin(), c.entry.end(), expected.begin() + 4);
        EXPECT_EQ(*list, expected) << c.gap;

        Image image(slot + 8);
        image.SetWord(slot, 4);
        ASSERT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), list->data(), uint32_t(list->size()), 1), 1u);
        EXPECT_EQ(image.Resolve(slot), image.bytes.data() + 4) << c.gap;
    }
}

TEST(QmChunkPof0, ToolListRelocatesOnceAndUnrelocatesToTheSameBytes)
{
    const std::vector<uint32_t> slots = SlotsForGaps({4, 63, 64, 16383, 16384, 1});
    Image image = ImageWithSlots(slots);
    const Bytes original = image.bytes;
    const Bytes list = *pof0::List(slots);

    ASSERT_EQ(QmkPOF0_ManualInitialize(image.Chunk(), image.Size(), list.data(), uint32_t(list.size())), 1u);
    EXPECT_EQ(image.Chunk()->GetSystemFlag(), QMCHUNK_SYSTEMFLAG_RELOCATED);
    for (size_t i = 0; i + 1 < slots.size(); ++i) {
        EXPECT_EQ(image.Resolve(slots[i]), image.bytes.data() + slots[i] + 8) << i;
    }
    EXPECT_EQ(image.Resolve(slots.back()), image.bytes.data());  // the chunk's start, not null

    const Bytes relocated = image.bytes;
    ASSERT_EQ(QmkPOF0_ManualInitialize(image.Chunk(), image.Size(), list.data(), uint32_t(list.size())), 1u);
    EXPECT_EQ(image.bytes, relocated);  // a second load changes nothing

    ASSERT_EQ(QmkPOF0_ManualClrAdrInfo(image.Chunk(), image.Size(), list.data(), uint32_t(list.size())), 1u);
    EXPECT_EQ(image.bytes, original);
    ASSERT_EQ(QmkPOF0_ManualClrAdrInfo(image.Chunk(), image.Size(), list.data(), uint32_t(list.size())), 1u);
    EXPECT_EQ(image.bytes, original);
}

TEST(QmChunkPof0, RuntimeWriterEmitsTheToolsBytesFromARelocatedImage)
{
    QmkRuntime runtime;
    const std::vector<uint32_t> slots = SlotsForGaps({5, 63, 64, 16383, 16384, 2});
    Image image = ImageWithSlots(slots);
    const Bytes original = image.bytes;
    const Bytes list = *pof0::List(slots);
    ASSERT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), list.data(), uint32_t(list.size()), 1), 1u);

    QmChunkAddress* writer = new QmChunkAddress(image.Chunk());
    ASSERT_NE(writer, nullptr);
    std::vector<uint32_t> order = slots;
    std::reverse(order.begin(), order.end());  // any order; the writer sorts
    for (uint32_t s : order) EXPECT_EQ(writer->AttachOffsetAddressEx(s), 1u) << s;
    EXPECT_EQ(image.bytes, original);  // slots are base-relative again

    ASSERT_EQ(writer->GetSQmke(), list.size());
    std::vector<uint32_t> out(list.size() / 4 + 1, 0xDEADBEEF);
    ASSERT_EQ(writer->Out(out.data()), 1u);
    EXPECT_EQ(std::memcmp(out.data(), list.data(), list.size()), 0);
    EXPECT_EQ(out.back(), 0xDEADBEEFu);  // nothing past the list
    delete writer;
}

TEST(QmChunkPof0, WriterEdgeCases)
{
    QmkRuntime runtime;
    Image image(64);
    image.SetWord(16, 0xFFFFFFF8u);  // relocated: 8 bytes back
    image.SetWord(24, 0);            // a null pointer

    QmChunkAddress none(nullptr);
    uint32_t sink = 0x12345678;
    EXPECT_EQ(none.AttachOffsetAddress(reinterpret_cast<QmUint32*>(&image.bytes[16])), 0u);
    EXPECT_EQ(none.AttachOffsetAddressEx(16), 0u);
    EXPECT_EQ(none.GetSQmke(), 0u);
    EXPECT_EQ(none.Out(&sink), 0u);

    QmChunkAddress writer(image.Chunk());
    EXPECT_EQ(writer.GetSQmke(), 4u);
    EXPECT_EQ(writer.Out(&sink), 0u);
    EXPECT_EQ(sink, 0x12345678u);

    EXPECT_EQ(writer.AttachOffsetAddressEx(24), 1u);  // null: left out
    EXPECT_EQ(writer.GetSQmke(), 4u);
    EXPECT_EQ(writer.AttachOffsetAddress(nullptr), 1u);
    EXPECT_EQ(writer.AttachOffsetAddress(reinterpret_cast<QmUint32*>(&image.bytes[18])), 0u);  // not a word slot

    EXPECT_EQ(writer.AttachOffsetAddressEx(16), 1u);
    EXPECT_EQ(image.Word(16), 8u);  // base-relative again
    image.SetWord(16, 0xFFFFFFF8u);
    EXPECT_EQ(writer.AttachOffsetAddressEx(16), 0u);  // listed already: converted once only
    EXPECT_EQ(image.Word(16), 0xFFFFFFF8u);
    EXPECT_EQ(writer.GetSQmke(), 8u);
}

TEST(QmChunkPof0, EmptyListsAndLongEntriesForShortGapsAreRead)
{
    Image image(64);
    image.SetWord(20, 40);
    const Bytes sizeOnly = {4, 0, 0, 0};
    const Bytes endFirst = {8, 0, 0, 0, 0x00, 0x45, 0, 0};
    const Bytes twoByteShortGap = {8, 0, 0, 0, 0x80, 0x05, 0, 0};  // gap 5 in a 2-byte entry
    const Bytes original = image.bytes;
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), sizeOnly.data(), 4, 1), 1u);
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), endFirst.data(), 8, 1), 1u);
    EXPECT_EQ(image.bytes, original);
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), twoByteShortGap.data(), 8, 1), 1u);
    EXPECT_EQ(image.Resolve(20), image.bytes.data() + 40);
}

TEST(QmChunkPof0, MalformedListsAreRefusedWithoutChangingAnything)
{
    struct Case {
        const char* what;
        Bytes list;
        uint32_t listBytes;  // 0: the list's length
    };
    const Case cases[] = {
        {"size below its own word", {3, 0, 0, 0}, 0},
        {"size past the bytes given", {12, 0, 0, 0, 0x45, 0, 0, 0}, 0},
        {"entry with top bits 00", {8, 0, 0, 0, 0x3F, 0, 0, 0}, 0},
        {"entry past the size", {8, 0, 0, 0, 0x45, 0xC0, 0, 0}, 0},
        {"slot listed twice", {8, 0, 0, 0, 0x45, 0x40, 0, 0}, 0},
        {"slot past the chunk", {8, 0, 0, 0, 0x50, 0, 0, 0}, 0},
        {"target past the chunk", {8, 0, 0, 0, 0x46, 0, 0, 0}, 0},
        {"target is the slot", {8, 0, 0, 0, 0x47, 0, 0, 0}, 0},
        {"fewer bytes than the size word", {4, 0, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        Image image(64);
        image.SetWord(20, 8);   // gap 5
        image.SetWord(24, 99);  // gap 6: target past the end
        image.SetWord(28, 28);  // gap 7: points at itself
        const Bytes original = image.bytes;
        const uint32_t n = c.listBytes ? c.listBytes : uint32_t(c.list.size());
        EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), c.list.data(), n, 1), 0u) << c.what;
        EXPECT_EQ(QmkPOF0_ManualInitialize(image.Chunk(), image.Size(), c.list.data(), n), 0u) << c.what;
        EXPECT_EQ(image.bytes, original) << c.what;
    }
}

TEST(QmChunkPof0, RefusesNullsHugeBasesSlotsInTheHeaderAndSlotsInsideTheList)
{
    Image image(64);
    image.SetWord(4, 8);
    image.SetWord(32, 4);
    const Bytes headerSlot = {8, 0, 0, 0, 0x41, 0, 0, 0};
    EXPECT_EQ(QmkPOF0_ManualControl(nullptr, 64, headerSlot.data(), 8, 1), 0u);
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), 64, nullptr, 8, 1), 0u);
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), 0x80000000u, headerSlot.data(), 8, 1), 0u);
    // The raw walk may touch any word of its base; the chunk front ends keep
    // the header (its flags) out of reach.
    EXPECT_EQ(QmkPOF0_ManualInitialize(image.Chunk(), image.Size(), headerSlot.data(), 8), 0u);
    EXPECT_EQ(image.Chunk()->GetSystemFlag(), 0u);
    // A list lying inside its own base must not name its own words: slot 40 is
    // the list's size word (a valid offset, 8, taken as a slot).
    const Bytes inside = {8, 0, 0, 0, 0x4A, 0, 0, 0};
    std::memcpy(&image.bytes[40], inside.data(), inside.size());
    EXPECT_EQ(QmkPOF0_ManualControl(image.Chunk(), image.Size(), &image.bytes[40], 8, 1), 0u);
    EXPECT_EQ(image.Word(40), 8u);
}
