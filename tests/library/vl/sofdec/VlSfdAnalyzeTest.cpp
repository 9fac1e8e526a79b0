/*
 * Checks the analysis of a movie's head, which yields size, rate and whether the movie is
 * playable. With data in memory, Start parses at once. With a file, SetBuffer must come before
 * Start, and then Main has to be called frame after frame until CheckFinish, while the file server
 * fills the buffer. Get returns null until there is a result. The later tests look at what the
 * buffer held before, at files that are missing, and at who owns the buffer afterwards.
 */
#include "PxHeap.h"
#include "VlSfdFixture.h"
#include "sofdec/VlSfdAnalyze.h"

#include <fstream>
#include <functional>

namespace {

using VlSfdAnalyzeTest = VlSfdFixture;

TEST_F(VlSfdAnalyzeTest, MemoryHeadsOfAtLeast20480Bytes)
{
    EXPECT_EQ(VlSfd_CalcAnalyzeBufferSize(), 20480u);
    // The size differs from the 720 by 416 of a default movie, so the values below must come from
    // this head.
    kitmedia::Movie m;
    m.width = 320;
    m.height = 240;
    std::vector<uint8_t> data = kitmedia::BuildMovie(m);
    VlSfdAnalyze exact(data.data(), 20480);
    EXPECT_FALSE(exact.CheckError());
    EXPECT_EQ(exact.Get(), nullptr);
    ASSERT_TRUE(exact.Start());   // parsed within the call
    ASSERT_NE(exact.Get(), nullptr);
    EXPECT_EQ(exact.Get()->width, 320);
    EXPECT_EQ(exact.Get()->height, 240);
    EXPECT_EQ(exact.Get()->playable, 1);
    EXPECT_EQ(data[0], 'K');   // the data is the caller's, untouched
    // One byte below the minimum puts the object in its error state from the constructor on, and
    // Start then refuses.
    VlSfdAnalyze shorter(data.data(), 20479);
    EXPECT_TRUE(shorter.CheckError());
    EXPECT_FALSE(shorter.Start());
    VlSfdAnalyze none(static_cast<const void*>(nullptr), 20480);
    EXPECT_TRUE(none.CheckError());
}

TEST_F(VlSfdAnalyzeTest, FileHeadIsReadThroughTheFileServer)
{
    WriteMovie("m.sfd", kitmedia::Movie{});
    VlSfdAnalyze a("mv+", "m.sfd");
    EXPECT_FALSE(a.Start());          // no buffer yet
    ASSERT_TRUE(a.SetBuffer());
    ASSERT_TRUE(a.Start());
    EXPECT_TRUE(a.CheckBusy());
    // The predicate calls Main itself, so each test for the end also moves the analysis on.
    EXPECT_GE(FramesUntil([&] {
                  a.Main();
                  return a.CheckFinish() != 0;
              }),
              1);
    ASSERT_NE(a.Get(), nullptr);
    EXPECT_EQ(a.Get()->width, 720);
    EXPECT_EQ(a.Get()->height, 416);
    EXPECT_EQ(a.Get()->ftype, 1);
    EXPECT_EQ(a.Get()->fps, 30000);
    EXPECT_TRUE(a.Start());   // finished: nothing more to read
    EXPECT_FALSE(a.CheckBusy());
    VlSfdAnalyze noName("mv+", nullptr);
    EXPECT_TRUE(noName.CheckError());
}

TEST_F(VlSfdAnalyzeTest, FileOf20479BytesIsNotAMovie)
{
    std::vector<uint8_t> head = kitmedia::BuildMovie(kitmedia::Movie{});
    head.resize(20479);
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "short.sfd").string(), head));
    VlSfdAnalyze a("mv+", "short.sfd");
    ASSERT_TRUE(a.SetBuffer());
    ASSERT_TRUE(a.Start());
    FramesUntil([&] {
        a.Main();
        return a.CheckFinish() != 0;
    });
    ASSERT_NE(a.Get(), nullptr);
    // Unlike memory that is too short, a short file is no error: the analysis finishes and gives a
    // result that is not playable.
    EXPECT_EQ(a.Get()->playable, 0);   // the head is cut short
    EXPECT_EQ(a.Get()->width, 0);
}

// A file shorter than the head fills only its own sectors of the buffer:
// what an earlier analysis left beyond them (a whole head, with its end
// mark) is never read as this movie's.
TEST_F(VlSfdAnalyzeTest, AShortFileIsNotParsedWithWhatTheBufferHeldBefore)
{
    kitmedia::Movie whole;
    whole.width = 320;
    whole.height = 240;
    std::vector<uint8_t> cut = kitmedia::BuildMovie(whole);
    // Only 4096 of the 20480 bytes are left, so the last 16384 bytes of the buffer keep what the
    // first analysis put there.
    cut.resize(4096);
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "cut.sfd").string(), cut));
    WriteMovie("m.sfd", kitmedia::Movie{});
    const auto analyse = [&](VlSfdAnalyze& a, auto setBuffer) {
        EXPECT_TRUE(setBuffer(a));
        EXPECT_TRUE(a.Start());
        FramesUntil([&] {
            a.Main();
            return a.CheckFinish() != 0;
        });
    };
    std::vector<uint8_t> mine(20480, 0);
    std::vector<uint8_t> area(64 * 1024);
    PxHeap heap(area.data(), PxUint32(area.size()), 16);
    const struct {
        const char* what;
        std::function<PxBool(VlSfdAnalyze&)> setBuffer;
    } buffers[] = {
        {"the caller's buffer again", [&](VlSfdAnalyze& a) { return a.SetBuffer(mine.data()); }},
        {"the same heap block again", [&](VlSfdAnalyze& a) { return a.SetBuffer(&heap); }},
    };
    for (const auto& b : buffers) {
        {
            // The inner scope destroys this object before the second one asks for a buffer, so the
            // heap can hand out the same block again.
            VlSfdAnalyze first("mv+", "m.sfd");
            analyse(first, b.setBuffer);
            ASSERT_NE(first.Get(), nullptr) << b.what;
            // Without a whole head from the first pass the buffer would hold nothing misleading,
            // and the checks on the second would prove little.
            ASSERT_EQ(first.Get()->playable, 1) << b.what;
        }
        VlSfdAnalyze a("mv+", "cut.sfd");
        analyse(a, b.setBuffer);
        ASSERT_NE(a.Get(), nullptr) << b.what;
        EXPECT_EQ(a.Get()->playable, 0) << b.what;
        EXPECT_EQ(a.Get()->width, 0) << b.what;
    }
}

TEST_F(VlSfdAnalyzeTest, MissingFileIsRetriedEveryFrameWithoutAMessage)
{
    {
        VlSfdAnalyze a("mv+", "missing.sfd");
        ASSERT_TRUE(a.SetBuffer());
        ASSERT_TRUE(a.Start());
        out_.Clear();
        for (int i = 0; i < 10; ++i) {
            Frame();
            a.Main();
        }
        EXPECT_FALSE(a.CheckFinish());
        EXPECT_FALSE(a.CheckError());
        EXPECT_TRUE(a.CheckBusy());
        EXPECT_EQ(out_.Text().find("[vlsfd]"), std::string::npos) << out_.Text();
    }
    // The retry picks the file up once it is there.
    VlSfdAnalyze late("mv+", "late.sfd");
    ASSERT_TRUE(late.SetBuffer());
    ASSERT_TRUE(late.Start());
    // Lets a few tries fail before the file exists, so the finish below can only come from a later
    // retry.
    for (int i = 0; i < 3; ++i) {
        Frame();
        late.Main();
    }
    WriteMovie("late.sfd", kitmedia::Movie{});
    EXPECT_GE(FramesUntil([&] {
                  late.Main();
                  return late.CheckFinish() != 0;
              }),
              1);
}

TEST_F(VlSfdAnalyzeTest, BuffersGoBackWhereTheyCameFrom)
{
    WriteMovie("m.sfd", kitmedia::Movie{});
    std::vector<uint8_t> area(64 * 1024);
    PxHeap heap(area.data(), PxUint32(area.size()), 16);
    PxHeapStatus before{};
    heap.GetStatus(&before);
    {
        VlSfdAnalyze a("mv+", "m.sfd");
        ASSERT_TRUE(a.SetBuffer(&heap));
        PxHeapStatus during{};
        heap.GetStatus(&during);
        EXPECT_GE(during.use, 20480u);
        ASSERT_TRUE(a.Start());
        FramesUntil([&] {
            a.Main();
            return a.CheckFinish() != 0;
        });
        // The object is still alive here, so the release cannot be the work of its destructor.
        PxHeapStatus after{};
        heap.GetStatus(&after);
        EXPECT_EQ(after.use, before.use);   // released at Finish, to the same heap
    }
    // The fill differs from the 'K' at the start of a head, so the check at the end shows that the
    // head was read into this very buffer.
    std::vector<uint8_t> mine(20480, 0xEE);
    {
        VlSfdAnalyze a("mv+", "m.sfd");
        ASSERT_TRUE(a.SetBuffer(mine.data()));
        // A null buffer is accepted only because one is already set; the call changes nothing and
        // mine stays in use.
        EXPECT_TRUE(a.SetBuffer(static_cast<void*>(nullptr)));   // already Ready
        ASSERT_TRUE(a.Start());
        FramesUntil([&] {
            a.Main();
            return a.CheckFinish() != 0;
        });
        EXPECT_EQ(a.Get()->width, 720);
    }
    EXPECT_EQ(mine[0], 'K');   // the caller's buffer held the head and is still the caller's
    VlSfdAnalyze b("mv+", "m.sfd");
    EXPECT_FALSE(b.SetBuffer(static_cast<PxHeap*>(nullptr)));
}

}  // namespace
