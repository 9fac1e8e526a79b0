/*
 * Tests walking a stream of chunks laid end to end, and the registry that picks hooks by tag. A
 * search steps from header to header by header size plus data size, and stops at the end chunk, at
 * the byte limit or at a header it cannot step over. The registry tests attach plugins, walk a
 * stream and compare a text log of the hook calls. That log is one global string, so it has to be
 * cleared before each sequence that is checked. Streams come from the chunkfile helpers and are
 * read in place from an Aligned block.
 */
#include "ChunkFileWriter.h"
#include "PxChunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using chunkfile::Bytes;

// Streams are read in place from 4-byte aligned memory, as from a heap block.
struct Aligned {
    // Rounds the length up to whole words and adds four zero words, so a 16-byte header read just
    // past the stream stays inside the block and finds zeros. An empty input skips memcpy because
    // data() may then be null.
    explicit Aligned(const Bytes& b) : words((b.size() + 3) / 4 + 4, 0) { if (!b.empty()) memcpy(words.data(), b.data(), b.size()); size = PxUint32(b.size()); }
    PxChunk* Chunk(size_t offset = 0) { return reinterpret_cast<PxChunk*>(reinterpret_cast<PxUint8*>(words.data()) + offset); }
    std::vector<PxUint32> words;
    PxUint32 size;
};

Bytes Data(size_t n, PxUint8 seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = PxUint8(seed + i);
    return b;
}

TEST(PxChunk, EndChunkBytesAndTagByteOrder)
{
    PxUint8 bytes[16];
    // Filling with 0xEE first means the zeros in the expected bytes have to be written too, not
    // just left over.
    memset(bytes, 0xEE, sizeof bytes);
    auto* end = reinterpret_cast<PxChunk*>(bytes);
    EXPECT_EQ(PxCnkWriteEOFCInfo(end), PX_TRUE);
    EXPECT_EQ(PxCnkWriteEOFCInfo(nullptr), PX_FALSE);
    const Bytes expected = {'E', 'O', 'F', 'C', 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(bytes, bytes + 16), expected);
    // The two getters read the same four bytes in opposite orders. GetTag puts the first letter in
    // the highest byte, as PX_TAG does, while PxCnkGetTag has it in the lowest. The two setters
    // differ in the same way, so getter and setter must come from the same pair.
    EXPECT_EQ(end->GetTag(), 0x454F4643u);
    EXPECT_EQ(PxCnkGetTag(end), 0x43464F45u);
    end->SetTag(PX_TAG('D', 'A', 'T', 'A'));
    EXPECT_EQ(0, memcmp(bytes, "DATA", 4));
    PxCnkSetTag(end, 0x43464F45u);
    EXPECT_EQ(0, memcmp(bytes, "EOFC", 4));
    EXPECT_EQ(PxCnkSearch(end, PX_CHUNK_TAG_EOFC, 0), end);
}

TEST(PxChunk, AccessorsFollowTheHeader)
{
    Aligned s(chunkfile::Chunk("QHIF", Data(5), Data(8, 100), 0x0103, 0x7777));
    PxChunk* c = s.Chunk();
    EXPECT_EQ(c->GetSize(), 5u);
    EXPECT_EQ(PxCnkGetHeadSize(c), 24u);
    EXPECT_EQ(c->GetTargetPlatform(), 3u);
    EXPECT_EQ(PxCnkGetTargetPlatform(c), 3u);
    EXPECT_EQ(static_cast<PxUint8*>(c->GetData())[0], 1);   // data after the extra header
    // The next header is 24 + 5 = 29 bytes on. The header size already includes the 8 extra bytes
    // and the step adds no padding, so a header can start at an odd address.
    EXPECT_EQ(PxCnkGetNext(c), s.Chunk(29));
    c->SetTargetPlatform(0x15);
    // The platform takes the low four bits only: 0x15 is cut to 5, and the 0x0100 above it is
    // kept.
    EXPECT_EQ(c->GetSystemFlag(), 0x0105);
}

TEST(PxChunk, SearchLooksOnlyAtChunksInsideTheSize)
{
    // Two 48-byte chunks and the end chunk.
    Aligned s(chunkfile::Stream({chunkfile::Chunk("AAAA", Data(32)), chunkfile::Chunk("BBBB", Data(32))}));
    const PxUint32 b = PX_TAG('B', 'B', 'B', 'B');
    struct Case { PxUint32 size; bool found; };
    // The second chunk's header ends at 64 but its data ends at 96, and it is found only when the
    // whole chunk fits. A size of 0 means no limit, which leaves the end chunk to stop the walk.
    for (const Case c : {Case{64, false}, Case{95, false}, Case{96, true}, Case{0, true}, Case{112, true}}) {
        EXPECT_EQ(PxCnkSearch(s.Chunk(), b, c.size) == s.Chunk(48), c.found) << c.size;
    }
    EXPECT_EQ(PxCnkSearch(s.Chunk(), PX_TAG('A', 'A', 'A', 'A'), 64), s.Chunk());
    EXPECT_EQ(PxCnkSearch(s.Chunk(), PX_CHUNK_TAG_EOFC, 112), s.Chunk(96));
    // The end chunk is held to the same rule: it spans 96 to 112, so a limit of 111 hides it.
    EXPECT_EQ(PxCnkSearch(s.Chunk(), PX_CHUNK_TAG_EOFC, 111), nullptr);
    EXPECT_EQ(PxCnkSearch(s.Chunk(), PX_TAG('N', 'O', 'N', 'E'), 0), nullptr);
    EXPECT_EQ(PxCnkSearch(nullptr, b, 0), nullptr);
    EXPECT_EQ(s.Chunk()->Search(b, 0), s.Chunk(48));
}

TEST(PxChunk, SearchNumCountsMatchesFromZero)
{
    Aligned s(chunkfile::Stream({chunkfile::Chunk("MESH", Data(4)), chunkfile::Chunk("TEXR", Data(8)),
                                 chunkfile::Chunk("MESH", Data(12))}));
    const PxUint32 mesh = PX_TAG('M', 'E', 'S', 'H');
    EXPECT_EQ(PxCnkSearchNum(s.Chunk(), mesh, 0, s.size), s.Chunk());
    // The chunks take 20, 24 and 28 bytes, which puts the second match at 44. A number past the
    // last match or below zero gives null.
    EXPECT_EQ(PxCnkSearchNum(s.Chunk(), mesh, 1, s.size), s.Chunk(20 + 24));
    EXPECT_EQ(PxCnkSearchNum(s.Chunk(), mesh, 2, s.size), nullptr);
    EXPECT_EQ(PxCnkSearchNum(s.Chunk(), mesh, -1, s.size), nullptr);
    EXPECT_EQ(s.Chunk()->SearchNum(mesh, 1, 0), s.Chunk(44));
}

TEST(PxChunk, MalformedStreamsEndTheWalk)
{
    // A header that would not advance, with no end chunk after it.
    Bytes stuck = chunkfile::Chunk("ZERO", {});
    // With header size and data size both 0 the next header would be this one again. No limit is
    // given, so the walk has to notice that in order to end.
    stuck[8] = 0;
    Aligned a(stuck);
    EXPECT_EQ(PxCnkSearch(a.Chunk(), PX_CHUNK_TAG_EOFC, 0), nullptr);
    // A chunk claiming more data than the buffer holds.
    Bytes big = chunkfile::Stream({chunkfile::Chunk("BIGG", Data(8))});
    // Byte 6 is the third byte of the size field, so this adds 65536 to the 8 data bytes of a
    // 40-byte stream.
    big[6] = 1;
    Aligned b(big);
    EXPECT_EQ(PxCnkSearch(b.Chunk(), PX_TAG('B', 'I', 'G', 'G'), b.size), nullptr);
    PxChunkUtility u;
    EXPECT_EQ(u.CnkListGetSize(b.Chunk(), b.size), 0u);
    EXPECT_EQ(u.CnkListInitialize(b.Chunk(), nullptr, 0, b.size), PX_FALSE);
}

// ---- registry -----------------------------------------------------------------------
std::string s_calls;

// Appends one entry for each hook call, such as initA:AAAA:7p, made of the hook, the tag as it
// lies in memory, the parameter, and a p only if a pointer was passed. Entries stand in the order
// of the calls.
PxBool Record(const char* what, PxChunk* chunk, PxChunkUtility*, void* pointer, PxUint32 parameter)
{
    const auto* t = reinterpret_cast<const char*>(chunk);
    s_calls += std::string(what) + ":" + std::string(t, 4) + ":" + std::to_string(parameter) +
               (pointer ? "p" : "") + " ";
    return PX_TRUE;
}
PxBool InitA(PxChunk* c, PxChunkUtility* u, void* p, PxUint32 n) { return Record("initA", c, u, p, n); }
PxBool InitB(PxChunk* c, PxChunkUtility* u, void* p, PxUint32 n) { return Record("initB", c, u, p, n); }
PxBool Rel(PxChunk* c, PxChunkUtility* u, void* p, PxUint32 n) { return Record("rel", c, u, p, n); }
PxBool Clr(PxChunk* c, PxChunkUtility* u, void* p, PxUint32 n) { return Record("clr", c, u, p, n); }

TEST(PxChunkUtility, ListWalksRunTheHooksOfEachTagBeforeTheEnd)
{
    Aligned s(chunkfile::Stream({chunkfile::Chunk("AAAA", Data(4)), chunkfile::Chunk("XXXX", Data(4)),
                                 chunkfile::Chunk("BBBB", Data(4))}));
    PxChunkUtility u;
    const _t_PxChunkPlugin a = {PX_TAG('A', 'A', 'A', 'A'), &InitA, &Rel, &Clr};
    const _t_PxChunkPlugin b = {PX_TAG('B', 'B', 'B', 'B'), &InitB, nullptr, nullptr};
    const _t_PxChunkPlugin a2 = {PX_TAG('A', 'A', 'A', 'A'), &InitB, nullptr, nullptr};
    EXPECT_EQ(u.PluginAttach(&a), PX_TRUE);
    EXPECT_EQ(u.PluginAttach(&b), PX_TRUE);
    EXPECT_EQ(u.PluginAttach(&a2), PX_TRUE);   // shadowed by the first
    EXPECT_EQ(u.PluginAttach(nullptr), PX_FALSE);
    int marker = 0;
    s_calls.clear();
    // XXXX has no plugin and is stepped over without failing the walk. The second AAAA plugin adds
    // no call, because the earliest one attached wins.
    EXPECT_EQ(u.CnkListInitialize(s.Chunk(), &marker, 7, s.size), PX_TRUE);
    EXPECT_EQ(s_calls, "initA:AAAA:7p initB:BBBB:7p ");
    s_calls.clear();
    EXPECT_EQ(u.CnkListRelease(s.Chunk(), nullptr, 1), PX_TRUE);
    EXPECT_EQ(u.CnkListClrAdrInfo(s.Chunk(), nullptr, 2), PX_TRUE);
    // BBBB was registered with null release and clear hooks, so these walks pass over it and still
    // succeed.
    EXPECT_EQ(s_calls, "rel:AAAA:1 clr:AAAA:2 ");
    // Removal takes one entry at a time, earliest first, and so uncovers the second AAAA plugin.
    // Two entries give two successes and then a failure.
    EXPECT_EQ(u.PluginRemove(PX_TAG('A', 'A', 'A', 'A')), PX_TRUE);
    s_calls.clear();
    u.CnkInitialize(s.Chunk(), nullptr, 0);
    EXPECT_EQ(s_calls, "initB:AAAA:0 ");
    EXPECT_EQ(u.PluginRemove(PX_TAG('A', 'A', 'A', 'A')), PX_TRUE);
    EXPECT_EQ(u.PluginRemove(PX_TAG('A', 'A', 'A', 'A')), PX_FALSE);
    EXPECT_EQ(u.CnkInitialize(nullptr, nullptr, 0), PX_FALSE);
    EXPECT_EQ(u.CnkListInitialize(nullptr, nullptr, 0), PX_FALSE);
}

TEST(PxChunkUtility, SearchNextAndSizeOverAStream)
{
    PxChunkUtility u;
    Aligned only(chunkfile::EndChunk());
    EXPECT_EQ(u.CnkListGetSize(only.Chunk()), 16u);
    // The list search stops before the end chunk and cannot return it, unlike PxCnkSearch, which
    // can.
    EXPECT_EQ(u.CnkListSearch(only.Chunk(), PX_CHUNK_TAG_EOFC, 0), nullptr);
    EXPECT_EQ(u.CnkListGetNext(only.Chunk()), nullptr);
    EXPECT_EQ(u.CnkListGetSize(nullptr), 0u);

    Aligned s(chunkfile::Stream({chunkfile::Chunk("AAAA", Data(4)), chunkfile::Chunk("AAAA", Data(6))}));
    EXPECT_EQ(u.CnkListGetSize(s.Chunk()), 20u + 22u + 16u);
    EXPECT_EQ(u.CnkListGetSize(s.Chunk(), 57), 0u);   // the end chunk is cut off
    EXPECT_EQ(u.CnkListSearch(s.Chunk(), PX_TAG('A', 'A', 'A', 'A'), 1), s.Chunk(20));
    EXPECT_EQ(u.CnkListGetNext(s.Chunk()), s.Chunk(20));
}

TEST(PxChunkUtility, CopyKeepsEveryByteAndRunsClearThenInitialize)
{
    // A chunk of 23 bytes: a word copy would lose its last 3.
    const Bytes stream = chunkfile::Stream({chunkfile::Chunk("AAAA", Data(7, 0x40))});
    Aligned s(stream);
    PxChunkUtility u;
    const _t_PxChunkPlugin a = {PX_TAG('A', 'A', 'A', 'A'), &InitA, nullptr, &Clr};
    u.PluginAttach(&a);
    // The four bytes after the 39 of the stream are guards: a copy rounded up to whole words would
    // write byte 39 and change its 0xEE.
    std::vector<PxUint8> dst(stream.size() + 4, 0xEE);
    s_calls.clear();
    EXPECT_EQ(u.CnkListCopy(dst.data(), s.Chunk(), s.size), PX_TRUE);
    EXPECT_EQ(Bytes(dst.begin(), dst.begin() + long(stream.size())), stream);
    EXPECT_EQ(dst[stream.size()], 0xEE);
    // CnkListCopy takes no pointer or parameter for the hooks, so both of them see null and 0.
    EXPECT_EQ(s_calls, "clr:AAAA:0 initA:AAAA:0 ");
    EXPECT_EQ(u.CnkListCopy(nullptr, s.Chunk()), PX_FALSE);
}

TEST(PxChunkUtility, PrintListsEveryBucket)
{
    PxChunkUtility u;
    const _t_PxChunkPlugin a = {PX_TAG('A', 'A', 'A', 'B'), &InitA, nullptr, &Clr};
    u.PluginAttach(&a);
    testing::internal::CaptureStdout();
    u.PluginPrintAllInformation();
    const std::string out = testing::internal::GetCapturedStdout();
    // 256 leaves 1 when divided by 5, so a tag's bucket is the sum of its bytes modulo 5: 285 for
    // EOFC gives 0 and 261 for AAAB gives 1. The text expected below rests on these two places.
    ASSERT_EQ(PX_CHUNK_TAG_EOFC % 5, 0u);
    ASSERT_EQ(PX_TAG('A', 'A', 'A', 'B') % 5, 1u);
    // Tags print from the low byte up and so come out reversed. The EOFC entry is there although
    // the test attached only one plugin, and an empty bucket prints just its heading.
    EXPECT_EQ(out,
              "//***** PxChunkUtility Debug Informations. *****//\n"
              "Hash list No.0\n"
              "\tTag         : CFOE\n"
              "\tInitializer : Not found\n"
              "\tReleaser    : Not found\n"
              "\tClrAdrInfo  : Not found\n"
              "\n"
              "Hash list No.1\n"
              "\tTag         : BAAA\n"
              "\tInitializer : Exist\n"
              "\tReleaser    : Not found\n"
              "\tClrAdrInfo  : Exist\n"
              "\n"
              "Hash list No.2\nHash list No.3\nHash list No.4\n");
}

}  // namespace
