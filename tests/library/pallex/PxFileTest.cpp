/*
 * Reads files through PxFile over three routes and checks the bytes, sizes, error codes and log
 * text that result. A synchronous call returns with its result, while Read, ReadHeap and ReadFIFO
 * queue a request that finishes as frames are stepped, so those tests poll CheckBusy and look at
 * CheckError afterwards. Tests clear the captured log just before a step, so that the text they
 * find belongs to that step. Later tests cover the helpers that open, create and append to regular
 * files; where an open could block, it runs on a second thread with a ten-second limit.
 */
#include "PxFIFO.h"
#include "PxFile.h"
#include "PxFileBase.h"
#include "PxFileFixture.h"
#include "PxHeap.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Route {
    const char* dir;
    PxSint32    type;
    bool        deferred;   // the kit finishes its work on the next service step
};
// The two "mw+" rows differ only in the deferred flag, so the same checks must hold for both
// completion timings.
const Route kRoutes[] = {
    {"std+", PXFS_TYPE_STDIO, false},
    {"mw+", PXFS_TYPE_ADX, false},
    {"mw+", PXFS_TYPE_ADX, true},
};
// 0 reaches the seek failure, 8 and 100 stay within one 2048-byte sector, and 3000 ends inside the
// second, which makes the ADX route report 4096.
const size_t kSizes[] = {0, 8, 100, 3000};

PxUint32 ReportedSize(PxSint32 type, size_t bytes)
{
    // Adding 2047 before the integer division rounds up to whole sectors: 8 gives 2055 / 2048 = 1
    // sector, 3000 gives 5047 / 2048 = 2 sectors or 4096 bytes, and 0 stays 0.
    return type == PXFS_TYPE_ADX ? PxUint32((bytes + 2047) / 2048 * 2048) : PxUint32(bytes);
}

class PxFileTest : public PxFileFixture {};

TEST_F(PxFileTest, HeapReadsSynchronousAndAsynchronousOverEveryRoute)
{
    for (const Route& r : kRoutes) {
        KitFsSetDeferred(r.deferred);
        for (size_t n : kSizes) {
            SCOPED_TRACE(std::string(r.dir) + (r.deferred ? " deferred " : " ") + std::to_string(n));
            const auto data = Pattern(n, PxUint8(n));
            WriteFile("f.bin", data);
            for (bool synch : {true, false}) {
                // A new object for each pass keeps the buffer and error state of one read from
                // satisfying the checks of the next.
                PxFile f(r.dir, "f.bin");
                ASSERT_FALSE(f.CheckError());
                EXPECT_EQ(f.GetType(), r.type);
                PxBool ok;
                if (synch) {
                    ok = f.ReadHeapSynch(nullptr, 0, 0);
                } else {
                    ASSERT_EQ(f.ReadHeap(nullptr, 0, 0), PX_TRUE);
                    // The request is only queued at this point: it must show as busy at once and
                    // need at least one frame to finish.
                    EXPECT_NE(f.CheckBusy(), 0u);
                    EXPECT_GE(FramesUntil([&] { return f.CheckBusy() == 0; }), 1);
                    ok = !f.CheckError();
                }
                if (n == 0) {
                    // Seek 0 is not below size 0.
                    EXPECT_EQ(ok, PX_FALSE);
                    EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_SEEK);
                    EXPECT_TRUE(f.CheckError());
                    // A failed read of an empty file leaves no contents to compare, so the size
                    // and buffer checks are skipped.
                    continue;
                }
                ASSERT_EQ(ok, PX_TRUE);
                EXPECT_EQ(f.GetSize(), ReportedSize(r.type, n));
                // The two sizes differ on the ADX route: a 100-byte file has GetSize 2048 and
                // GetSizeByte 100. The heap block follows the larger one.
                EXPECT_EQ(f.GetSizeByte(), n);
                ASSERT_NE(f.GetBuffer(), nullptr);
                EXPECT_EQ(PxHeapGetBlockSize(f.GetBuffer(), 0), f.GetSize());
                EXPECT_EQ(0, memcmp(f.GetBuffer(), data.data(), n));
                // The padding up to the sector end must be zero, not leftover heap contents: for
                // 3000 bytes on ADX these are indexes 3000 to 4095. On the stdio route both sizes
                // are equal and the loop does nothing.
                for (size_t i = n; i < f.GetSize(); ++i) ASSERT_EQ(static_cast<PxUint8*>(f.GetBuffer())[i], 0);
            }
        }
    }
}

TEST_F(PxFileTest, ReadPutsExactlyTheBytesAskedAtTheirOffset)
{
    const auto data = Pattern(5000);
    WriteFile("f.bin", data);
    struct Range { PxUint32 seek; PxUint32 size; };
    // The ranges probe the 2048-byte boundaries: {100, 2048} starts and ends inside sectors,
    // {2040, 20} straddles a boundary with 8 bytes before it and 12 after, {4095, 1} is the last
    // byte of the second sector, and {2048, 2952} runs from a boundary to the file's end at 5000.
    const Range ranges[] = {{0, 100}, {0, 2048}, {100, 2048}, {2040, 20}, {1, 4999}, {4095, 1}, {2048, 2952}};
    for (const Route& r : kRoutes) {
        KitFsSetDeferred(r.deferred);
        for (const Range& g : ranges) {
            for (bool synch : {true, false}) {
                SCOPED_TRACE(std::string(r.dir) + " " + std::to_string(g.seek) + "+" + std::to_string(g.size));
                PxFile f(r.dir, "f.bin");
                // The 64 extra bytes act as a guard: a route that copied whole sectors straight
                // into the caller's buffer would overwrite the 0xEE behind the requested size.
                std::vector<PxUint8> buf(g.size + 64, 0xEE);
                if (synch) {
                    ASSERT_EQ(f.ReadSynch(buf.data(), g.seek, g.size), PX_TRUE);
                } else {
                    ASSERT_EQ(f.Read(buf.data(), g.seek, g.size), PX_TRUE);
                    ASSERT_GE(FramesUntil([&] { return f.CheckBusy() == 0; }), 0);
                    ASSERT_FALSE(f.CheckError());
                }
                EXPECT_EQ(0, memcmp(buf.data(), data.data() + g.seek, g.size));
                for (size_t i = g.size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << i;
            }
        }
    }
}

TEST_F(PxFileTest, ReadPastTheEndIsClampedAndAnOffsetPastItFails)
{
    WriteFile("f.bin", Pattern(100));
    PxFile f("std+", "f.bin");
    std::vector<PxUint8> buf(200, 0xEE);
    out_.Clear();
    // 90 + 50 runs past 100, so only 10 bytes arrive and the call still succeeds. File byte 99
    // lands in buf[9], and buf[10] keeps its fill.
    EXPECT_EQ(f.ReadSynch(buf.data(), 90, 50), PX_TRUE);
    EXPECT_NE(out_.Text().find("00000000/read request size is too large. limited to file-end.\n"), std::string::npos);
    EXPECT_EQ(buf[9], Pattern(100)[99]);
    EXPECT_EQ(buf[10], 0xEE);
    out_.Clear();
    // An offset equal to the size is already out of range, so this fails with a seek error instead
    // of being clamped to zero bytes.
    EXPECT_EQ(f.ReadSynch(buf.data(), 100, 1), PX_FALSE);
    EXPECT_NE(out_.Text().find("00000000/bad seek point.\n"), std::string::npos);
    EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_SEEK);
    EXPECT_TRUE(f.CheckError());
    EXPECT_EQ(f.ReadSynch(buf.data(), 0, 1), PX_TRUE);   // a new request clears the error
    EXPECT_FALSE(f.CheckError());
}

TEST_F(PxFileTest, QueuedRequestsRunInOrderAndAFailureDropsTheRest)
{
    const auto data = Pattern(300);
    WriteFile("f.bin", data);
    for (const Route& r : kRoutes) {
        KitFsSetDeferred(r.deferred);
        PxFile f(r.dir, "f.bin");
        std::vector<PxUint8> a(10, 0xEE), b(10, 0xEE), c(10, 0xEE);
        ASSERT_TRUE(f.Read(a.data(), 0, 10));
        ASSERT_TRUE(f.Read(b.data(), 200, 10));
        // A synchronous call runs the queued requests first.
        ASSERT_EQ(f.ReadSynch(c.data(), 100, 10), PX_TRUE);
        // No frame is stepped before these comparisons: the synchronous call may return only after
        // both earlier requests have filled their buffers.
        EXPECT_EQ(0, memcmp(a.data(), data.data(), 10));
        EXPECT_EQ(0, memcmp(b.data(), data.data() + 200, 10));
        EXPECT_EQ(0, memcmp(c.data(), data.data() + 100, 10));

        std::vector<PxUint8> d(10, 0xEE);
        // Read accepts the bad offset, because the range is checked when the request runs and not
        // when it is queued. The failure therefore shows only after frames have passed.
        ASSERT_TRUE(f.Read(d.data(), 9000, 10));   // fails: past the end
        ASSERT_TRUE(f.Read(d.data(), 0, 10));      // dropped with it
        EXPECT_GE(FramesUntil([&] { return f.CheckBusy() == 0; }), 1);
        EXPECT_TRUE(f.CheckError());
        EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_SEEK);
        // The second request was valid on its own, so the untouched fill shows that it was dropped
        // and not run after the failure.
        EXPECT_EQ(d[0], 0xEE);
    }
}

TEST_F(PxFileTest, AsynchronousHeapReadClosesTheFileAndTheSynchronousOneKeepsIt)
{
    WriteFile("f.bin", Pattern(8));
    PxFile f("std+", "f.bin");
    out_.Clear();
    ASSERT_TRUE(f.ReadHeap(nullptr, 0, 0));
    EXPECT_EQ(FramesUntil([&] { return f.CheckBusy() == 0; }), 1);   // done within the first step
    EXPECT_NE(out_.Text().find("PXFS: Close\n"), std::string::npos);
    out_.Clear();
    ASSERT_TRUE(f.ReadHeapSynch(nullptr, 0, 0));
    // The log holds the bracketed path whenever the stdio route opens the file, so finding it or
    // not tells a fresh open from a reused stream.
    EXPECT_NE(out_.Text().find("[" + (dir_ / "f.bin").string() + "]\n"), std::string::npos);   // opened again
    EXPECT_EQ(out_.Text().find("PXFS: Close"), std::string::npos);
    EXPECT_EQ(f.GetSizeByte(), 8u);
    // The stream stayed open: the next request reads from it without opening it again.
    out_.Clear();
    PxUint8 byte = 0;
    ASSERT_TRUE(f.ReadSynch(&byte, 7, 1));
    EXPECT_EQ(byte, Pattern(8)[7]);
    EXPECT_EQ(out_.Text().find("[" + (dir_ / "f.bin").string() + "]\n"), std::string::npos);
}

TEST_F(PxFileTest, HeapReadTakesTheGivenHeap)
{
    WriteFile("f.bin", Pattern(100));
    alignas(64) static PxUint8 area[16384];
    PxHeap heap(area, sizeof area, 16);
    // Declared after the heap, so it is destroyed first, while the heap that its buffer came from
    // still exists.
    PxFile f("mw+", "f.bin");
    ASSERT_TRUE(f.ReadHeapSynch(&heap, 0, 0));
    const auto* p = static_cast<PxUint8*>(f.GetBuffer());
    EXPECT_TRUE(p >= area && p < area + sizeof area);
    EXPECT_EQ(PxHeapGetBlockSize(f.GetBuffer(), 0), 2048u);
}

// A heap read of a range takes a buffer of the whole file's size and puts
// the range at its start.
TEST_F(PxFileTest, HeapReadOfARangeTakesABufferOfTheFileSize)
{
    const auto data = Pattern(100);
    WriteFile("f.bin", data);
    for (bool synch : {true, false}) {
        SCOPED_TRACE(synch ? "synchronous" : "asynchronous");
        PxFile f("std+", "f.bin");
        if (synch) {
            ASSERT_EQ(f.ReadHeapSynch(nullptr, 40, 10), PX_TRUE);
        } else {
            ASSERT_EQ(f.ReadHeap(nullptr, 40, 10), PX_TRUE);
            EXPECT_GE(FramesUntil([&] { return f.CheckBusy() == 0; }), 1);
            ASSERT_FALSE(f.CheckError());
        }
        ASSERT_NE(f.GetBuffer(), nullptr);
        EXPECT_EQ(PxHeapGetBlockSize(f.GetBuffer(), 0), 100u);
        // File bytes 40 to 49 must sit at buffer indexes 0 to 9. The other 90 bytes of the block
        // are not checked.
        EXPECT_EQ(0, memcmp(f.GetBuffer(), data.data() + 40, 10));
    }
}

TEST_F(PxFileTest, ShortHostReadIsAReadError)
{
    // The file shrinks after its size was taken (far past what stdio buffered).
    WriteFile("f.bin", Pattern(100000));
    PxFile f("std+", "f.bin");
    ASSERT_TRUE(f.ReadSizeSynch());
    EXPECT_EQ(f.GetSize(), 100000u);
    // The size taken above still says 100000, so a request for 50000 to 50099 passes the range
    // check, but the host file now has only 40 bytes from there. The short count must give a read
    // error, not a clamped success.
    std::filesystem::resize_file(dir_ / "f.bin", 50040);
    std::vector<PxUint8> buf(100);
    EXPECT_EQ(f.ReadSynch(buf.data(), 50000, 100), PX_FALSE);
    EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_READ);
}

TEST_F(PxFileTest, MissingFilesFailToOpen)
{
    for (const Route& r : kRoutes) {
        PxFile f(r.dir, "none.bin");
        out_.Clear();
        EXPECT_EQ(f.ReadHeapSynch(nullptr, 0, 0), PX_FALSE);
        EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_OPEN);
        if (r.type == PXFS_TYPE_STDIO) {
            const std::string name = (dir_ / "none.bin").string();
            EXPECT_NE(out_.Text().find("PXFS: Read open error " + name + " (0)\n"), std::string::npos);
        } else {
            EXPECT_NE(out_.Text().find("00000000/[ADX] ADXF_Open: cannot open"), std::string::npos);
        }
    }
}

TEST_F(PxFileTest, BadNamesGiveAFacadeInErrorThatNeverWaits)
{
    out_.Clear();
    PxFile unknown("none+", "f.bin");
    EXPECT_EQ(out_.Text(), "00000000/Assign is not found.\n00000000/Creating PxFile was failed.\n");
    EXPECT_TRUE(unknown.CheckError());
    ASSERT_NE(unknown.GetAccessor(), nullptr);
    // The device file is not registered: nothing would step it.
    std::vector<PxUint8> buf(8);
    // A synchronous call that waited for the device file to be stepped would hang here, so each
    // must return failure at once. Read likewise refuses to queue, which keeps CheckBusy at 0.
    EXPECT_EQ(unknown.ReadSynch(buf.data(), 0, 8), PX_FALSE);
    EXPECT_EQ(unknown.ReadHeapSynch(nullptr, 0, 0), PX_FALSE);
    EXPECT_EQ(unknown.Read(buf.data(), 0, 8), PX_FALSE);
    EXPECT_EQ(unknown.CheckBusy(), 0u);
    EXPECT_TRUE(unknown.CheckError());

    out_.Clear();
    // Seventeen characters stand before the '+', one over the limit. Unlike an unknown name, this
    // leaves no accessor at all, so the calls below must cope with a null one.
    PxFile longLetter("ABCDEFGHIJKLMNOPQ+", "f");
    EXPECT_EQ(out_.Text(), "00000000/Device letter is too long.\n");
    EXPECT_TRUE(longLetter.CheckError());
    EXPECT_EQ(longLetter.GetAccessor(), nullptr);
    EXPECT_EQ(longLetter.ReadSizeSynch(), PX_FALSE);
    EXPECT_EQ(longLetter.GetBuffer(), nullptr);
    // Sixteen characters before the '+' are still a letter: it is looked up.
    out_.Clear();
    PxFile longest("ABCDEFGHIJKLMNOP+", "f");
    EXPECT_EQ(out_.Text().find("Device letter is too long."), std::string::npos);
    EXPECT_NE(longest.GetAccessor(), nullptr);

    WriteFile("plain.bin", Pattern(8));
    out_.Clear();
    PxFile plain("tmp", "x");
    // rfind with position 0 matches only at the start, so the caution must be the first text
    // logged. A name without '+' then falls back to the stdio type.
    EXPECT_EQ(out_.Text().rfind("00000000/caution: no device name.\n", 0), 0u);
    EXPECT_EQ(plain.GetType(), PXFS_TYPE_STDIO);
}

TEST_F(PxFileTest, FifoReadStreamsTheFileInPieces)
{
    const auto data = Pattern(5000);
    WriteFile("f.bin", data);
    for (bool deferred : {false, true}) {
        KitFsSetDeferred(deferred);
        PxFile f("mw+", "f.bin");
        // The ring is smaller than the 6144 bytes to be delivered, so the transfer can finish only
        // if the loop below keeps draining it.
        std::vector<PxUint8> ring(3000);
        PxFIFO fifo(ring.data(), ring.size());
        ASSERT_TRUE(f.ReadFIFO(&fifo, 1000));
        std::vector<PxUint8> got;
        // The frame limit ends the loop if the transfer stalls. At up to 700 bytes a frame, 6144
        // bytes need at least nine frames, far below 200.
        for (int frame = 0; frame < 200 && f.CheckBusy(); ++frame) {
            Frame();
            std::vector<PxUint8> piece(700);
            piece.resize(fifo.Get(piece.data(), piece.size()));
            got.insert(got.end(), piece.begin(), piece.end());
        }
        // The request can stop being busy while bytes still wait in the ring, so the remainder is
        // collected here. 8192 exceeds the ring's capacity, so one Get is enough.
        std::vector<PxUint8> rest(8192);
        rest.resize(fifo.Get(rest.data(), rest.size()));
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_FALSE(f.CheckBusy());
        // 5000 bytes take three sectors, 3 * 2048 = 6144. Only the first 5000 are compared with
        // the source.
        ASSERT_EQ(got.size(), 6144u);   // the file in whole sectors
        EXPECT_EQ(0, memcmp(got.data(), data.data(), data.size()));
    }
    EXPECT_EQ(PxFile("mw+", "f.bin").ReadFIFO(nullptr, 10), PX_FALSE);
}

TEST_F(PxFileTest, MiddlewareReadFailureIsErrorTwelve)
{
    WriteFile("f.bin", Pattern(100));
    PxFile f("mw+", "f.bin");
    KitFsFailReads(1);
    std::vector<PxUint8> buf(100);
    // The file exists and the range fits, so neither an open nor a seek error can explain the
    // failure: the code must be the read error.
    EXPECT_EQ(f.ReadSynch(buf.data(), 0, 100), PX_FALSE);
    EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_READ);
}

// A directory or a named pipe in place of a file fails to open on every
// route, at once: opening a pipe must not wait for a writer.
TEST_F(PxFileTest, DirectoryOrPipeInPlaceOfAFileFailsToOpenWithoutWaiting)
{
    std::filesystem::create_directory(dir_ / "dir.bin");
    // Mode 0600 lets the owner read and write, so a refusal cannot be put down to permissions.
    ASSERT_EQ(mkfifo((dir_ / "pipe.bin").c_str(), 0600), 0);
    for (const Route& r : kRoutes) {
        for (const char* name : {"dir.bin", "pipe.bin"}) {
            KitFsSetDeferred(r.deferred);
            PxFile f(r.dir, name);
            ASSERT_FALSE(f.CheckError()) << name;
            // A second thread is needed because a blocking open would otherwise stop the whole
            // test. The lambda borrows f, which outlives the call because read.get() runs before
            // the iteration ends.
            auto read = std::async(std::launch::async, [&f] { return f.ReadHeapSynch(nullptr, 0, 0); });
            const bool waited = read.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
            if (waited) {
                // Release the open that waits for a writer, so the test can end.
                const int fd = ::open((dir_ / "pipe.bin").c_str(), O_WRONLY | O_NONBLOCK);
                // The write end stays open until the read has returned, so that the blocked open
                // finds its partner. O_NONBLOCK makes this thread's own open fail instead of
                // waiting when no reader is there.
                read.wait();
                if (fd >= 0) ::close(fd);
            }
            EXPECT_FALSE(waited) << r.dir << name << ": the open waited";
            EXPECT_EQ(read.get(), PX_FALSE) << r.dir << name;
            EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_OPEN) << r.dir << name;
            EXPECT_EQ(f.GetBuffer(), nullptr);
        }
    }
}

// The one open of host files by name that the readers share: a regular file
// opens; a directory, a named pipe, a missing name and no name give null at once.
TEST_F(PxFileTest, TheRegularFileOpenRefusesAnythingElseWithoutWaiting)
{
    std::filesystem::create_directory(dir_ / "dir.bin");
    ASSERT_EQ(mkfifo((dir_ / "pipe.bin").c_str(), 0600), 0);
    FILE* f = std::fopen((dir_ / "file.bin").c_str(), "wb");
    std::fputs("abc", f);
    std::fclose(f);
    FILE* regular = PxFileOpenRegular((dir_ / "file.bin").c_str());
    ASSERT_NE(regular, nullptr);
    // Three bytes are read into four zeroed ones, which leaves the terminator that the string
    // comparison needs.
    char text[4] = {};
    EXPECT_EQ(std::fread(text, 1, 3, regular), 3u);
    EXPECT_STREQ(text, "abc");
    std::fclose(regular);
    EXPECT_EQ(PxFileOpenRegular(nullptr), nullptr);
    for (const char* name : {"dir.bin", "pipe.bin", "missing.bin"}) {
        const std::string path = (dir_ / name).string();
        auto open = std::async(std::launch::async, [&path] { return PxFileOpenRegular(path.c_str()); });
        const bool waited = open.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
        if (waited) {
            // This must come before open.get(), which would otherwise wait for good on an open
            // that is blocked on the pipe.
            const int fd = ::open((dir_ / "pipe.bin").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        FILE* got = open.get();
        EXPECT_FALSE(waited) << name;
        EXPECT_EQ(got, nullptr) << name;
        if (got) std::fclose(got);
    }
}

// A directory, a pipe with no reader and one with a reader in dir: each is
// refused by open, at once, and the directory stays.
void ExpectWritersRefuseNonFiles(const std::filesystem::path& dir, std::FILE* (*open)(const char*))
{
    std::filesystem::create_directory(dir / "dir.bin");
    ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    const std::string pipe = (dir / "pipe.bin").string();
    // Without a reader, a blocking open for writing would wait and a nonblocking one would fail by
    // itself. With a reader both would succeed, so that pass shows that the pipe is refused for
    // its file type.
    for (int withReader : {0, 1}) {
        const int keep = withReader ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        for (const char* name : {"dir.bin", "pipe.bin"}) {
            const std::string path = (dir / name).string();
            auto opened = std::async(std::launch::async, [&path, open] { return open(path.c_str()); });
            const bool waited = opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
            // The roles are reversed from the read tests: a blocked writer is released by opening
            // the read end, which is held until opened.get() has returned.
            const int release = waited ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
            FILE* got = opened.get();
            if (release >= 0) ::close(release);
            EXPECT_FALSE(waited) << name << " " << withReader;
            EXPECT_EQ(got, nullptr) << name << " " << withReader;
            if (got) std::fclose(got);
        }
        if (keep >= 0) ::close(keep);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dir.bin"));
}

// Opens file through open, writes text (after a seek to the start when
// asked) and closes it; false when it does not open.
bool WriteThrough(std::FILE* (*open)(const char*), const std::string& file, const char* text, bool fromStart = false)
{
    FILE* f = open(file.c_str());
    if (!f) return false;
    // A stream in append mode writes at the end wherever the position is, so the seek exposes one
    // that was merely moved to the end when opened.
    if (fromStart) std::fseek(f, 0, SEEK_SET);
    std::fputs(text, f);
    std::fclose(f);
    return true;
}

std::string FileText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    // The empty braces make the end iterator. A file that cannot be opened gives an empty string,
    // not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PxFileTest, CreateRegularWritesFilesOnlyAndNeverWaits)
{
    const std::string file = (dir_ / "made.bin").string();
    for (const char* text : {"a longer first text", "abc"})   // made, then emptied and written again
        ASSERT_TRUE(WriteThrough(PxFileCreateRegular, file, text)) << text;
    // The second text is shorter on purpose: without emptying the file first, the result would be
    // "abconger first text".
    EXPECT_EQ(FileText(file), "abc");
    EXPECT_EQ(PxFileCreateRegular(nullptr), nullptr);
    ExpectWritersRefuseNonFiles(dir_, PxFileCreateRegular);
}

TEST_F(PxFileTest, AppendRegularAddsToFilesOnlyAndNeverWaits)
{
    const std::string file = (dir_ / "log.bin").string();
    for (const char* text : {"first", "-second"})   // made, then kept and added to
        ASSERT_TRUE(WriteThrough(PxFileAppendRegular, file, text)) << text;
    ASSERT_TRUE(WriteThrough(PxFileAppendRegular, file, "!", true));   // at the end even after a seek back
    EXPECT_EQ(FileText(file), "first-second!");
    EXPECT_EQ(PxFileAppendRegular(nullptr), nullptr);
    ExpectWritersRefuseNonFiles(dir_, PxFileAppendRegular);
}

#if PX_DEBUG
TEST_F(PxFileTest, HostWriteStopsTheDebugConfiguration)
{
    // The statement runs in a child process, so the stop ends only that child. The pattern is
    // matched against its error output, with .* covering any directory before the file name.
    EXPECT_DEATH(
        {
            PxFile f("std+", "w.bin");
            f.WriteSynch("abc", 0, 3);
        },
        "PxErrorTrap: Stop @ .*PxStdFile.cpp");
}
#else
TEST_F(PxFileTest, HostWriteFailsInRelease)
{
    PxFile f("std+", "w.bin");
    out_.Clear();
    EXPECT_EQ(f.WriteSynch("abc", 0, 3), PX_FALSE);
    EXPECT_EQ(f.GetAccessor()->GetLastError(), PXFS_ERROR_WRITE);
    EXPECT_EQ(out_.Text(), "00000000/PxStdFile::_execWriteOpenLow(): not yet...\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "w.bin"));
}
#endif

}  // namespace

// The C library frees a stream whose close fails: the handle must go with
// it, so a later close or read does not touch freed memory.
TEST_F(PxFileTest, AFailedHostCloseDropsTheStreamAndTheNextRequestOpensAgain)
{
    WriteFile("c.bin", Pattern(8));
    const std::string path = (dir_ / "c.bin").string();
    PxFile f("std+", "c.bin");
    // The synchronous heap read leaves its stream open, which the descriptor search below depends
    // on; the asynchronous one would have closed it.
    ASSERT_TRUE(f.ReadHeapSynch(nullptr, 0, 0));
    // Close the descriptor under the stream: its own close then fails.
    int closed = 0;
    // Starts after the three standard descriptors and compares where each /proc/self/fd link
    // points with the file's path.
    for (int fd = 3; fd < 1024; ++fd) {
        char link[64], target[4096] = {};
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        // The && order matters: close runs only on a descriptor whose link matches. readlink adds
        // no terminator, so the zeroed buffer and the byte held back supply it.
        if (readlink(link, target, sizeof target - 1) > 0 && path == target && ::close(fd) == 0) ++closed;
    }
    // With no descriptor closed, the stream would close normally and the failure under test would
    // never occur.
    ASSERT_EQ(closed, 1);
    out_.Clear();
    EXPECT_FALSE(PxFileServerGetCurrent()->CloseAnyFile());
    EXPECT_NE(out_.Text().find("File close error.\n"), std::string::npos) << out_.Text();
    // This false has another cause than the first: the handle was dropped, so there is no stream
    // left. Closing the old one again would touch memory that the C library has already freed.
    EXPECT_FALSE(PxFileServerGetCurrent()->CloseAnyFile());   // nothing left to close
    out_.Clear();
    PxUint8 byte = 0;
    ASSERT_TRUE(f.ReadSynch(&byte, 5, 1));
    EXPECT_EQ(byte, Pattern(8)[5]);
    EXPECT_NE(out_.Text().find("[" + path + "]\n"), std::string::npos) << out_.Text();   // opened again
}
