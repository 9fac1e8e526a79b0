/*
 * Checks that archives built in memory have the exact bytes expected and that reading them back
 * finds the right chunk for a list and slot number. Expected bytes come from one example laid out
 * by hand and from the chunkfile helpers, and the writer's output is compared with them whole. For
 * reading, the bytes are copied into a Loaded block, initialised in place and then queried. The
 * relocated mark in the header decides whether queries answer and whether hooks run again, so the
 * order of initialise, query and clear matters. Hook counters are globals, and a test zeroes those
 * it reads before it starts.
 */
#include "ChunkFileWriter.h"
#include "PxChunkArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using chunkfile::Bytes;

// Fills n bytes counting up from the seed, wrapping past 255, so a copy that is shifted or cut
// short differs from what is expected.
Bytes Data(size_t n, PxUint8 seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = PxUint8(seed + i);
    return b;
}

// Shifting by 0, 8, 16 and 24 puts the low byte first whatever the host's byte order: 72 becomes
// the bytes 72, 0, 0, 0.
void LE32(Bytes& out, PxUint32 v)
{
    for (int i = 0; i < 4; ++i) out.push_back(PxUint8(v >> (8 * i)));
}

void Tag(Bytes& out, const char* t)
{
    for (int i = 0; i < 4; ++i) out.push_back(PxUint8(t[i]));
}

// An archive loaded into a heap-like, 4-byte aligned block.
struct Loaded {
    // The two extra words cover the remainder lost in the division and leave at least one zero
    // word after the data. The worked example of 104 bytes gets 28 words, while size keeps the
    // true byte count for the calls that need a limit.
    explicit Loaded(const Bytes& b) : words(b.size() / 4 + 2, 0), size(PxUint32(b.size())) { memcpy(words.data(), b.data(), b.size()); }
    PxChunk* Archive() { return reinterpret_cast<PxChunk*>(words.data()); }
    PxUint8* Base() { return reinterpret_cast<PxUint8*>(words.data()); }
    Bytes AsBytes() const { return Bytes(reinterpret_cast<const PxUint8*>(words.data()), reinterpret_cast<const PxUint8*>(words.data()) + size); }
    std::vector<PxUint32> words;
    PxUint32 size;
};

// One list of two 24-byte chunks, no header data, padding 4.
Bytes WorkedExample()
{
    Bytes e;
    // The size field counts what follows the 16-byte header: 8 for L and reserved, 8 for the one
    // list entry, 8 for the two slots and 2 * 24 for the chunks, which makes 72.
    Tag(e, "PXCA"); LE32(e, 72); LE32(e, 16); LE32(e, 0);
    LE32(e, 1); LE32(e, 0);        // L, reserved
    // Offsets count from the start of the archive header, not from its data. The list entry sits
    // at 24, its slots at 32 and 36, and the chunks at 40 and 64.
    LE32(e, 32); LE32(e, 2);       // the list entry
    LE32(e, 40); LE32(e, 64);      // the slots
    for (const char* t : {"AAAA", "BBBB"}) {
        Tag(e, t); LE32(e, 8); LE32(e, 16); LE32(e, 0);
        const Bytes d = Data(8, PxUint8(t[0]));
        e.insert(e.end(), d.begin(), d.end());
    }
    // The end chunk stands at 16 + 72 = 88, outside the archive's own size, and brings the stream
    // to 104 bytes.
    Tag(e, "EOFC"); LE32(e, 0); LE32(e, 16); LE32(e, 0);
    return e;
}

// Sizes the buffer from GetSize and fills it with 0xEE, so a byte that Out leaves unwritten,
// padding included, fails the comparison with the expected stream. Call it after the last attach
// or padding change, because the size is read once at the top.
Bytes WriteWithPxChunkArray(PxChunkArray& w)
{
    const PxUint32 size = w.GetSize();
    std::vector<PxUint32> out(size / 4 + 1, 0xEEEEEEEE);
    EXPECT_EQ(w.AttachOutAdr(out.data()), PX_TRUE);
    EXPECT_EQ(w.Out(), PX_TRUE);
    const auto* b = reinterpret_cast<const PxUint8*>(out.data());
    return Bytes(b, b + size);
}

TEST(PxChunkArray, WritersReproduceTheWorkedExampleByteForByte)
{
    const Bytes expected = WorkedExample();
    ASSERT_EQ(expected.size(), 104u);
    const Bytes a = chunkfile::Chunk("AAAA", Data(8, 'A'));
    const Bytes b = chunkfile::Chunk("BBBB", Data(8, 'B'));
    // Both writers are held against the hand-laid bytes, so a layout mistake they had in common
    // would still show.
    EXPECT_EQ(chunkfile::Pxca({{a, b}}), expected);

    PxChunkArray w;
    EXPECT_EQ(w.GetSize(), 0u);
    EXPECT_EQ(w.Out(), PX_FALSE);   // no list
    EXPECT_EQ(w.AttachChunk(reinterpret_cast<const PxChunk*>(a.data()), 0), PX_TRUE);
    EXPECT_EQ(w.AttachChunk(reinterpret_cast<const PxChunk*>(b.data()), 0), PX_TRUE);
    EXPECT_EQ(w.GetSize(), 104u);
    EXPECT_EQ(WriteWithPxChunkArray(w), expected);
}

TEST(PxChunkArray, WriterLayoutCases)
{
    const Bytes a = chunkfile::Chunk("AAAA", Data(8));
    const Bytes odd = chunkfile::Chunk("ODDD", Data(5, 0x90));   // 21 bytes
    const auto* ca = reinterpret_cast<const PxChunk*>(a.data());
    const auto* co = reinterpret_cast<const PxChunk*>(odd.data());
    const Bytes header = Data(8, 0x30);

    PxChunkArray w;
    // Both refused values must leave the padding as it was: the first output below is still
    // rounded to 4.
    EXPECT_EQ(w.SetPaddingSize(6), PX_FALSE);
    EXPECT_EQ(w.SetPaddingSize(0), PX_FALSE);
    w.AttachChunk(co, 0);
    w.AttachChunk(nullptr, 0);   // an empty slot
    // List 1 takes an 8-byte table entry but no slot, which is how d0 below comes to 3 entries and
    // 3 slots.
    w.AttachChunk(ca, 2);        // list 1 exists with no slots
    EXPECT_EQ(w.AttachChunk(ca, -1), PX_FALSE);
    EXPECT_EQ(w.AttachHeaderData(nullptr, 4), PX_FALSE);
    // This buffer is a temporary that is gone by the time Out runs, so the header written has to
    // be the one attached next.
    EXPECT_EQ(w.AttachHeaderData(Data(4).data(), 4), PX_TRUE);
    EXPECT_EQ(w.AttachHeaderData(header.data(), header.size()), PX_TRUE);   // replaces
    const Bytes out4 = WriteWithPxChunkArray(w);
    EXPECT_EQ(out4, chunkfile::Pxca({{odd, std::nullopt}, {}, {a}}, header));
    // The odd chunk keeps all its bytes, then zero padding to 4.
    const PxUint32 d0 = 16 + 8 + 8 + 24 + 12;   // header, L and reserved, 3 entries, 3 slots
    EXPECT_EQ(Bytes(out4.begin() + d0, out4.begin() + d0 + 21), odd);
    // The odd chunk ends at 68 + 21 = 89, so 3 zero bytes bring the next one to 92. The buffer
    // started as 0xEE, which proves the writer stored this zero itself.
    EXPECT_EQ(out4[d0 + 21], 0);

    EXPECT_EQ(w.SetPaddingSize(16), PX_TRUE);
    // Writing leaves the attachments in place, so the same writer can be laid out again. The
    // tables still end at 68 and only the chunk offsets move.
    const Bytes out16 = WriteWithPxChunkArray(w);
    EXPECT_EQ(out16, chunkfile::Pxca({{odd, std::nullopt}, {}, {a}}, header, 16));
    Loaded l(out16);
    ASSERT_EQ(PxPXCA_Initialize(l.Archive(), nullptr, nullptr, 0, l.size), PX_TRUE);
    EXPECT_EQ(PxPXCA_GetCnk(l.Archive(), 0, 0), reinterpret_cast<PxChunk*>(l.Base() + 80));   // 68 rounded to 16
    EXPECT_EQ(PxPXCA_GetCnk(l.Archive(), 2, 0), reinterpret_cast<PxChunk*>(l.Base() + 112));  // 101 rounded to 16

    EXPECT_EQ(w.ClearAllChunk(), PX_TRUE);
    // Header data was attached earlier and not taken off, yet without lists the size is 0, the
    // same as for a new writer.
    EXPECT_EQ(w.GetSize(), 0u);
}

TEST(PxChunkArray, ReaderAddressesListsAndSlotsOfTheWorkedExample)
{
    Loaded l(WorkedExample());
    PxChunk* archive = l.Archive();
    EXPECT_EQ(PxPXCA_GetNumList(archive), 0);   // not initialised yet
    ASSERT_EQ(PxPXCA_Initialize(archive, nullptr, nullptr, 0, l.size), PX_TRUE);
    EXPECT_EQ(archive->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED, 0x100);
    EXPECT_EQ(PxPXCA_GetNumList(archive), 1);
    EXPECT_EQ(PxPXCA_GetNumCnkUnderList(archive, 0), 2);
    EXPECT_EQ(PxPXCA_GetNumCnkUnderList(archive, 1), 0);
    EXPECT_EQ(PxPXCA_GetNumCnkAll(archive), 2);
    EXPECT_EQ(PxPXCA_GetCnk(archive, 0, 0), reinterpret_cast<PxChunk*>(l.Base() + 40));
    EXPECT_EQ(PxPXCA_GetCnk(archive, 0, 1), reinterpret_cast<PxChunk*>(l.Base() + 64));
    EXPECT_EQ(PxPXCA_GetCnk(archive, 0, 1)->GetTag(), PX_TAG('B', 'B', 'B', 'B'));
    EXPECT_EQ(PxPXCA_GetCnk(archive, 0, 2), nullptr);
    EXPECT_EQ(PxPXCA_GetCnk(archive, 1, 0), nullptr);
    EXPECT_EQ(PxPXCA_GetCnk(archive, -1, 0), nullptr);

    // The words keep their offsets: a second relocation changes nothing.
    const Bytes once = l.AsBytes();
    Bytes expected = WorkedExample();
    // The system flag is a 16-bit field at offset 12, low byte first, so 0x100 shows up as 1 in
    // byte 13. Initialising changes that byte alone; the slots stay offsets.
    expected[13] = 0x01;
    EXPECT_EQ(once, expected);
    EXPECT_EQ(PxPXCA_Initialize(archive, nullptr, nullptr, 0, l.size), PX_TRUE);
    EXPECT_EQ(l.AsBytes(), once);
    EXPECT_EQ(PxPXCA_ClrAdrInfo(archive, nullptr), PX_TRUE);
    // Clearing takes the mark off and gives back the exact file bytes. A second clear also
    // succeeds, and the queries then answer as they did before initialising.
    EXPECT_EQ(l.AsBytes(), WorkedExample());
    EXPECT_EQ(PxPXCA_ClrAdrInfo(archive, nullptr), PX_TRUE);
    EXPECT_EQ(PxPXCA_GetCnk(archive, 0, 0), nullptr);
}

TEST(PxChunkArray, ReaderRefusesWrongTagsAndBadOffsets)
{
    const Bytes good = WorkedExample();
    struct Case { const char* what; size_t at; PxUint8 value; PxUint32 size; };
    // Each row patches one byte. The fields are stored low byte first with values below 256, so
    // one byte replaces the whole value. The slots are at 32 and 36 and the first chunk's header
    // at 40, which puts its data size at 44 and its header size at 48. Writing 40 at byte 44 makes
    // that chunk end at 40 + 16 + 40 = 96, past the archive's end at 88. Writing 60 at byte 36
    // starts the second chunk before the first one ends at 64.
    const Case cases[] = {
        {"tag", 0, 'Q', 104},
        {"archive longer than loaded", 0, 0, 87},
        {"loaded shorter than a header", 0, 0, 15},
        {"headsize below 16", 8, 8, 104},
        {"list count past the end", 16, 200, 104},
        {"list not where the layout puts it", 24, 36, 104},
        {"slot count past the end", 28, 50, 104},
        {"slot past the end", 36, 84, 104},
        {"slot inside the tables", 32, 28, 104},
        {"slot not on a word", 32, 42, 104},
        {"chunk data past the end", 44, 40, 104},
        {"chunk headsize below 16", 48, 4, 104},
        {"two slots share a chunk", 36, 40, 104},
        {"a chunk overlaps the one before", 36, 60, 104},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        b[c.at] = c.value;
        Loaded l(b);
        EXPECT_EQ(PxPXCA_Initialize(l.Archive(), nullptr, nullptr, 0, c.size), PX_FALSE) << c.what;
        // A refused archive must also look empty, so a caller that ignores the result finds no
        // lists to walk.
        EXPECT_EQ(PxPXCA_GetNumList(l.Archive()), 0) << c.what;
    }
    Loaded ok(good);
    // The archive chunk ends at 16 + 72 = 88, so 88 loaded bytes are just enough.
    EXPECT_EQ(PxPXCA_Initialize(ok.Archive(), nullptr, nullptr, 0, 88), PX_TRUE);   // the end chunk is not needed
    EXPECT_EQ(PxPXCA_Initialize(nullptr, nullptr, nullptr, 0, 104), PX_FALSE);
    EXPECT_EQ(PxPXCA_ClrAdrInfo(nullptr, nullptr), PX_FALSE);
    // A relocated bit already in the file does not skip the checks.
    Bytes flagged = good;
    flagged[13] = 0x01;
    flagged[36] = 200;
    Loaded f(flagged);
    // The mark alone makes this query answer. Initialising still inspects the second slot, now 200
    // against an end of 88, refuses the archive and takes the mark away, which is why the queries
    // after it find nothing.
    EXPECT_EQ(PxPXCA_GetNumList(f.Archive()), 1);   // a caller that skipped the check
    EXPECT_EQ(PxPXCA_Initialize(f.Archive(), nullptr, nullptr, 0, 104), PX_FALSE);
    EXPECT_EQ(PxPXCA_GetNumList(f.Archive()), 0);
    EXPECT_EQ(PxPXCA_GetCnk(f.Archive(), 0, 0), nullptr);
}

int s_inits;
int s_clears;
// The comma expression counts the call and then returns PX_TRUE, so counting does not report a
// failure to the walk.
PxBool CountInit(PxChunk*, PxChunkUtility*, void*, PxUint32) { return ++s_inits, PX_TRUE; }
PxBool CountClear(PxChunk*, PxChunkUtility*, void*, PxUint32) { return ++s_clears, PX_TRUE; }

TEST(PxChunkArray, RegistryHooksRunOncePerRelocation)
{
    const Bytes a = chunkfile::Chunk("AAAA", Data(8));
    Loaded stream(chunkfile::Pxca({{a, std::nullopt, a}, {a}}));
    PxChunkUtility u;
    const _t_PxChunkPlugin hooks = {PX_TAG('A', 'A', 'A', 'A'), &CountInit, nullptr, &CountClear};
    u.PluginAttach(&hooks);
    const _t_PxChunkPlugin pxca = PxPXCA_GetPluginInfo();
    EXPECT_EQ(pxca.Tag, PX_CHUNK_TAG_PXCA);
    u.PluginAttach(&pxca);
    s_inits = s_clears = 0;
    EXPECT_EQ(u.CnkListInitialize(stream.Archive(), nullptr, 0, stream.size), PX_TRUE);
    // The PXCA hook goes into the archive and runs the registry's hooks on the chunks inside.
    // Three chunks fill four slots: the empty slot is counted by GetNumCnkAll but gets no hook
    // call.
    EXPECT_EQ(s_inits, 3);
    EXPECT_EQ(PxPXCA_Initialize(stream.Archive(), &u, nullptr, 0, stream.size), PX_TRUE);
    EXPECT_EQ(s_inits, 3);
    EXPECT_EQ(PxPXCA_GetNumCnkAll(stream.Archive()), 4);
    std::vector<PxUint8> copy(stream.size);
    // The counts and flags show the source being cleared, copied and initialised again: three
    // clear calls, init calls going from 3 to 6, no mark in the copy and the mark back on the
    // source. Whoever uses the copy has to initialise it first.
    EXPECT_EQ(u.CnkListCopy(copy.data(), stream.Archive(), stream.size), PX_TRUE);
    EXPECT_EQ(s_clears, 3);
    EXPECT_EQ(s_inits, 6);
    EXPECT_EQ(copy[13], 0);   // the copy is in file form
    EXPECT_EQ(stream.Archive()->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED, 0x100);
}

int s_releases;
PxBool CountRelease(PxChunk*, PxChunkUtility*, void*, PxUint32) { return ++s_releases, PX_TRUE; }

// An outer archive whose bytes carry the relocated mark holds an inner one,
// also marked, whose list table runs far past its end. Initialising the outer
// skips the hooks (it counts as relocated), so nothing ever checked the inner
// one: the release walk and the queries must not trust its mark.
TEST(PxChunkArray, AMarkFromTheFileVouchesForNoInnerArchive)
{
    const Bytes a = chunkfile::Chunk("AAAA", Data(8));
    Bytes inner = chunkfile::Pxca({{a, a}});
    inner.resize(inner.size() - PX_CHUNK_HEADER_SIZE);   // the archive chunk without its end chunk
    inner[13] |= 0x01;                                    // marked
    for (int i = 0; i < 4; ++i) inner[16 + i] = 0xFF;     // list count
    Bytes outer = chunkfile::Pxca({{a, inner}});
    outer[13] |= 0x01;
    Loaded stream(outer);
    PxChunkUtility u;
    const _t_PxChunkPlugin pxca = PxPXCA_GetPluginInfo();
    const _t_PxChunkPlugin hooks = {PX_TAG('A', 'A', 'A', 'A'), &CountInit, &CountRelease, &CountClear};
    u.PluginAttach(&pxca);
    u.PluginAttach(&hooks);
    s_inits = s_releases = s_clears = 0;
    ASSERT_EQ(u.CnkListInitialize(stream.Archive(), nullptr, 0, stream.size), PX_TRUE);
    EXPECT_EQ(s_inits, 0);
    PxChunk* innerChunk = PxPXCA_GetCnk(stream.Archive(), 0, 1);
    ASSERT_NE(innerChunk, nullptr);
    EXPECT_EQ(PxPXCA_GetNumList(innerChunk), 0);
    EXPECT_EQ(PxPXCA_GetCnk(innerChunk, 0, 0), nullptr);
    EXPECT_EQ(u.CnkListRelease(stream.Archive(), nullptr, 0, stream.size), PX_TRUE);
    EXPECT_EQ(s_releases, 1);   // the outer archive's own chunk only
    // Clearing removes the outer mark, and this is what lets the next initialise run its checks
    // and hooks instead of skipping them.
    EXPECT_EQ(u.CnkListClrAdrInfo(stream.Archive(), nullptr, 0, stream.size), PX_TRUE);
    EXPECT_EQ(s_clears, 1);
    // Once the outer archive is initialised for real, the inner one is checked and refused.
    ASSERT_EQ(u.CnkListInitialize(stream.Archive(), nullptr, 0, stream.size), PX_TRUE);
    EXPECT_EQ(s_inits, 1);
    // The outer call succeeds and runs the hook on its own chunk although the inner archive is
    // refused, so the lost mark, not the return value, tells that the inner one is unusable.
    EXPECT_EQ(innerChunk->systemflag & PX_CHUNK_SYSTEMFLAG_RELOCATED, 0);
}

TEST(PxChunkArray, PrintShowsListsSlotsAndSizes)
{
    const Bytes a = chunkfile::Chunk("AAAA", Data(8));
    // The printout puts five slots on a row, so the sixth wraps to a second one. The empty slot
    // prints as dashes and still takes a place.
    std::vector<chunkfile::Slot> six(6, a);
    six[1] = std::nullopt;
    Loaded l(chunkfile::Pxca({six, {}}));
    ASSERT_EQ(PxPXCA_Initialize(l.Archive(), nullptr, nullptr, 0, l.size), PX_TRUE);
    testing::internal::CaptureStdout();
    EXPECT_EQ(PxPXCA_PrintCnkInformation(l.Archive(), l.size), PX_TRUE);
    const std::string out = testing::internal::GetCapturedStdout();
    // This is the size field from the header: 8 + 2 * 8 + 6 * 4 + 5 * 24 = 168. With 16 for the
    // header and 16 for the end chunk the printed total is 200.
    const PxUint32 dataSize = l.Archive()->size;
    EXPECT_EQ(out, "//***** PXCA Informations. *****//\n"
                   "List No.000(  6) : [AAAA] [----] [AAAA] [AAAA] [AAAA] \n"
                   "                   [AAAA] \n"
                   "List No.001(  0) : \n"
                   "\nSize\n"
                   "  Header : 16\n"
                   "  Data   : " + std::to_string(dataSize) + "\n"
                   "  EOFC   : 16\n"
                   "  Total  : " + std::to_string(16 + dataSize + 16) + "\n");
    testing::internal::CaptureStdout();
    // Holding back the last 16 bytes puts the end chunk outside the given size, so it is reported
    // as none and the total drops by 16.
    PxPXCA_PrintCnkInformation(l.Archive(), l.size - 16);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("  EOFC   : none\n  Total  : " + std::to_string(16 + dataSize) + "\n"), std::string::npos);
    EXPECT_EQ(PxPXCA_PrintCnkInformation(nullptr, 0), PX_FALSE);
}

}  // namespace
