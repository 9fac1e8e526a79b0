// Chunk images: the bounded walk, the resource size, and records translated
// once per image.
#include "Node/qnBinChunk.h"
#include "Node/qnMotion.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 4-byte aligned copy, as the loaders want it.
struct File {
    // Rounds the byte count up to whole words, so 5 bytes take 2 words and the vector zeroes the 3
    // spare bytes; size keeps the unrounded 5, which is what the bounds checks are measured
    // against.
    explicit File(const std::vector<Uint8>& b) : words((b.size() + 3) / 4), size(Uint32(b.size()))
    {
        // An empty vector may give a null data(), and memcpy must not get a null pointer even for
        // 0 bytes.
        if (!b.empty()) std::memcpy(words.data(), b.data(), b.size());
    }
    void* Data() { return words.data(); }
    std::vector<Uint32> words;
    Uint32 size;
};

// Writes v in the host's byte order and checks no bounds: at + 4 must lie within b.
void Put32(std::vector<Uint8>& b, size_t at, Uint32 v) { std::memcpy(b.data() + at, &v, 4); }

}  // namespace

TEST(qnBinChunk, WalkListsTheDataChunksUpToQEND)
{
    File f(qnMakeSampleBinFile({"QHOB", "QHTL", "QHMO"}, 7));
    QNS_BINCNK_ENTRY e[8];
    Uint32 dataOfs = 0;
    ASSERT_EQ(qnBinReadChunks(f.Data(), f.size, e, 8, &dataOfs), 3);
    EXPECT_EQ(dataOfs, 32u);
    EXPECT_EQ(e[0].Id, qnBinTag('Q', 'H', 'O', 'B'));
    EXPECT_EQ(e[2].Id, qnBinTag('Q', 'H', 'M', 'O'));
    // nChunk bounds the walk before QEND does.
    File two(qnMakeSampleBinFile({"QHOB", "QHTL", "QHMO"}, 2));
    // With no entry array and no offset pointer the walk still returns its count.
    EXPECT_EQ(qnBinReadChunks(two.Data(), two.size, nullptr, 0, nullptr), 2);
}

TEST(qnBinChunk, ResourceSizeIsTheEndChunkPlus16)
{
    const std::vector<Uint8> b = qnMakeSampleBinFile({"QHMO"});
    File f(b);
    EXPECT_EQ(qnBinGetResourceSize(f.Data(), f.size), b.size());
    EXPECT_EQ(qnBinGetResourceSize(f.Data(), f.size - 1), 0u);   // QEND cut short
}

TEST(qnBinChunk, ImagesThatDoNotFitAreBad)
{
    const std::vector<Uint8> good = qnMakeSampleBinFile({"QHMO", "QHMA"});
    struct Case {
        const char* what;
        void (*edit)(std::vector<Uint8>&);
    };
    // The edits aim at fixed places: byte 12 holds the data start, and the first chunk lies at 32
    // with its tag at +0, its step at +4 and its main record offset at +8. 0xFFFFFFF0 is -16 as a
    // signed number, and 0x7FFFFFF0 overflows a signed 32-bit sum once 16 is added.
    const Case kCases[] = {
        {"not QHIF", [](std::vector<Uint8>& b) { b[0] = 'X'; }},
        {"data start past the end", [](std::vector<Uint8>& b) { Put32(b, 12, 0x7FFFFFF0); }},
        {"negative data start", [](std::vector<Uint8>& b) { Put32(b, 12, 0xFFFFFFF0); }},
        {"chunk step past the end", [](std::vector<Uint8>& b) { Put32(b, 32 + 4, 0x10000000); }},
        {"main record past the end", [](std::vector<Uint8>& b) { Put32(b, 32 + 8, 0x10000000); }},
        {"a lower-case tag is no chunk kind", [](std::vector<Uint8>& b) { std::memcpy(b.data() + 32, "qhmo", 4); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<Uint8> b = good;
        c.edit(b);
        File f(b);
        QNS_BINCNK_ENTRY e[4];
        const Sint32 n = qnBinReadChunks(f.Data(), f.size, e, 4, nullptr);
        // The first letter of the case name picks the expectation, so a new or renamed case must
        // start with 'a' just when the walk should still succeed. There both chunks are listed,
        // and it is the record lookup that refuses the unknown tag.
        if (c.what[0] == 'a') {
            ASSERT_EQ(n, 2);
            EXPECT_EQ(qnBinGetRecord(f.Data(), f.size, e[0].Id, e[0].OfsMainData), nullptr);
        } else {
            EXPECT_EQ(n, -1);
            // The failed walk gives no entry to rely on, so the tag and an offset are made up
            // here; the lookup has to refuse the image by itself.
            EXPECT_EQ(qnBinGetRecord(f.Data(), f.size, qnBinTag('Q', 'H', 'M', 'O'), 16), nullptr);
        }
        // f's memory goes at the end of this pass and the next File may get the same address, so
        // nothing is left kept for it.
        qnBinReleaseImage(f.Data());
    }
}

TEST(qnBinChunk, ARecordIsTranslatedOnceAndKeptUntilReleased)
{
    File f(qnMakeSampleBinFile({"QHMA"}));
    const std::vector<Uint32> before = f.words;
    QNS_BINCNK_ENTRY e;
    ASSERT_EQ(qnBinReadChunks(f.Data(), f.size, &e, 1, nullptr), 1);
    // Counts are compared with this starting value, so images kept from elsewhere do not upset the
    // test.
    const Sint32 kept = qnBinGetKeptImageCount();
    auto* m = static_cast<QNS_MOTION*>(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->StartFrame, 0.0f);
    EXPECT_EQ(m->EndFrame, 10.0f);
    EXPECT_EQ(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData), m);   // a second set-up changes nothing
    EXPECT_EQ(f.words, before);                                             // the image is never written
    EXPECT_EQ(qnBinGetKeptImageCount(), kept + 1);
    qnBinReleaseImage(f.Data());
    EXPECT_EQ(qnBinGetKeptImageCount(), kept);
}

TEST(qnBinChunk, OtherBytesAtAKeptAddressAreTranslatedAfresh)
{
    // One motion file refused (a submotion count past the image), the same
    // file, and one with another end frame: all three of one size.
    const std::vector<Uint8> good = qnMakeSampleBinFile({"QHMO"});
    File f(good);
    QNS_BINCNK_ENTRY e;
    Uint32 dataOfs = 0;
    ASSERT_EQ(qnBinReadChunks(f.Data(), f.size, &e, 1, &dataOfs), 1);
    // OfsMainData counts from the data start, so the record's place in the file is the sum of
    // both. Within the record the end frame is at +8 and the submotion count at +12.
    const size_t record = size_t(dataOfs) + e.OfsMainData;
    std::vector<Uint8> bad = good, later = good;
    Put32(bad, record + 12, 0x10000000);
    const Float end = 25.0f;
    std::memcpy(later.data() + record + 8, &end, 4);
    const Sint32 kept = qnBinGetKeptImageCount();

    // Copying into the existing words keeps the address and f.size as they were, so the bytes are
    // all that tells the three files apart.
    std::memcpy(f.words.data(), bad.data(), bad.size());
    EXPECT_EQ(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData), nullptr);
    std::memcpy(f.words.data(), good.data(), good.size());  // loaded where the refused one lay, unreleased
    auto* m = static_cast<QNS_MOTION*>(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->EndFrame, 10.0f);
    std::memcpy(f.words.data(), later.data(), later.size());
    auto* l = static_cast<QNS_MOTION*>(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->EndFrame, 25.0f);
    EXPECT_EQ(m->EndFrame, 10.0f);  // a record handed out before stays readable
    EXPECT_EQ(qnBinGetRecord(f.Data(), f.size, e.Id, e.OfsMainData), l);
    // Three contents passed through this address, yet it counts as one kept image, and the single
    // release below brings the count back. Neither m nor l is read after that release.
    EXPECT_EQ(qnBinGetKeptImageCount(), kept + 1);
    qnBinReleaseImage(f.Data());
    EXPECT_EQ(qnBinGetKeptImageCount(), kept);
}
