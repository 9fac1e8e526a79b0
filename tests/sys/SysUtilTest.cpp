/*
 * Exercises small system helpers on real input: UTF-8 to UTF-16 conversion, path separators,
 * whole-file reads into heap blocks, data tree name checks and the reference count of
 * ReferenceBase. The file tests build a temporary directory, mount it under a drive prefix through
 * the file server, read from it and remove it after the server has finished. Blocks from the
 * readers belong to the caller and go back through std::free. The assertion tests exist in debug
 * builds alone and run in a child process.
 */
#include "NotAFile.h"
#include "PxFileServer.h"
#include "ReferenceBase.h"
#include "SysUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(SysUtil, UTF8toUTF16)
{
    // bufsz counts the terminator too: 4 keeps "abc" of "abcdef", and 1 leaves room for the
    // terminator alone. C3 A9 gives (3 << 6) | 0x29 = 0xE9; with the second byte missing, just the
    // 3 is left.
    struct Case { const char* in; size_t bufsz; std::u16string out; } cases[] = {
        {"A\xE3\x81\x82", 8, u"A\u3042"},
        {"\xC3\xA9", 8, u"\u00E9"},
        {"\xC3", 8, std::u16string(1, char16_t(0x03))},   // cut short: stops at the terminator
        {"abc", 1, u""},
        {"abcdef", 4, u"abc"},
    };
    for (const Case& c : cases) {
        PxWchar buf[16];
        // No zero is in the buffer beforehand, so the comparison ends where the call itself wrote
        // a terminator.
        std::fill(std::begin(buf), std::end(buf), PxWchar(0xFFFF));
        UTF8toUTF16(buf, c.bufsz, c.in);
        EXPECT_EQ(std::u16string(buf), c.out) << c.in;
    }
}

TEST(SysUtil, ToUnixPath)
{
    char dest[32] = "keep";
    EXPECT_STREQ(toUnixPath("a\\b\\c.txt", dest), "a/b/c.txt");
    char untouched[8] = "keep";
    EXPECT_EQ(toUnixPath(nullptr, untouched), nullptr);
    EXPECT_STREQ(untouched, "keep");
}

TEST(SysUtil, ReadFileHeapThroughADrivePrefix)
{
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/sysutilXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    FILE* f = std::fopen((dir / "data.bin").c_str(), "wb");
    std::fwrite("hello", 1, 5, f);
    std::fclose(f);
    std::fclose(std::fopen((dir / "empty.bin").c_str(), "wb"));
    PxFileServerInitLibrary();
    ASSERT_TRUE(PxFileServerInit());
    ASSERT_TRUE(PxFileServerAssign("test+", PXFS_DEVICE_HOST, tmpl, PXFS_TYPE_STDIO));
    size_t size = 99;
    void* block = ReadFileHeap("test+", "data.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(static_cast<char*>(block), 5), "hello");
    std::free(block);
    // An empty file is a success with size 0; null is kept for a file that cannot be read.
    block = ReadFileHeap("test+", "empty.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(block);
    EXPECT_EQ(ReadFileHeap("test+", "missing.bin", &size), nullptr);
    // This reader takes a host path without a prefix and ends the text with a zero that the size
    // does not count.
    void* text = ReadFileHeapStd((dir / "data.bin").c_str(), &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(static_cast<char*>(text), "hello");
    std::free(text);
    PxFileServerFinish();
    std::filesystem::remove_all(dir);
}

// A directory has no contents to read and a named pipe would hold the game
// until a writer came: both are refused at once, like a missing file.
TEST(SysUtil, ADirectoryOrAPipeInPlaceOfAFileIsRefusedWithoutWaiting)
{
    char tmpl[] = "/tmp/sysutilXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    std::filesystem::create_directory(dir / "dir.bin");
    ASSERT_EQ(mkfifo((dir / "pipe.bin").c_str(), 0600), 0);
    PxFileServerInitLibrary();
    ASSERT_TRUE(PxFileServerInit());
    ASSERT_TRUE(PxFileServerAssign("test+", PXFS_DEVICE_HOST, tmpl, PXFS_TYPE_STDIO));
    const std::string pipe = (dir / "pipe.bin").string();
    for (const char* name : {"dir.bin", "pipe.bin"}) {
        const std::string host = (dir / name).string();
        // The marker 1 is neither null nor a block, so a null afterwards proves the call ran and
        // refused. The frees below skip it.
        void* heap = reinterpret_cast<void*>(1);
        void* std = reinterpret_cast<void*>(1);
        size_t size = 77;
        EXPECT_FALSE(ReaderWaitsOnPipe(pipe, [&] { heap = ReadFileHeap("test+", name, &size); })) << name;
        EXPECT_FALSE(ReaderWaitsOnPipe(pipe, [&] { std = ReadFileHeapStd(host.c_str(), &size); })) << name;
        EXPECT_EQ(heap, nullptr) << name;
        EXPECT_EQ(std, nullptr) << name;
        // A refused read leaves the caller's size as it was.
        EXPECT_EQ(size, 77u) << name;
        if (heap != reinterpret_cast<void*>(1)) std::free(heap);
        if (std != reinterpret_cast<void*>(1)) std::free(std);
    }
    PxFileServerFinish();
    std::filesystem::remove_all(dir);
}

namespace {

struct Counted : ReferenceBase {
    explicit Counted(bool* gone) : gone_(gone) {}
    // The flag lives outside the object, so it can still be read after the delete.
    ~Counted() override { *gone_ = true; }
    bool* gone_;
};

// Takes a reference while it is being destroyed, with its count at 0.
struct Revived : ReferenceBase {
    ~Revived() override { AddRef(); }
};

}  // namespace

TEST(ReferenceBase, LastReleaseDeletes)
{
    bool gone = false;
    auto* c = new Counted(&gone);
    c->AddRef();
    // A new object already holds one reference, so one AddRef makes 2 and the second Release
    // deletes.
    EXPECT_EQ(c->GetRef(), 2);
    c->Release();
    EXPECT_EQ(c->GetRef(), 1);
    EXPECT_FALSE(gone);
    c->Release();
    EXPECT_TRUE(gone);
}

TEST(SysUtil, NamesMustStayInsideTheDataTree)
{
    // A component that is exactly ".." refuses the name, even in "a/.." which would not leave the
    // tree; longer runs of dots are plain names. A backslash separates like a slash.
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"System.cbc", true},      {"sub/dir/a.sfd", true},    {"..a.sfd", true},      {"a..", true},
        {"a/.../b", true},         {"../a.sfd", false},        {"a/../../b", false},   {"a/..", false},
        {"..", false},             {"/etc/passwd", false},     {"\\x", false},         {"a\\..\\b", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsDataTreeName(c.name), c.inside ? PX_TRUE : PX_FALSE) << c.name;
    EXPECT_EQ(IsDataTreeName(nullptr), PX_FALSE);
}

#if PX_DEBUG
TEST(ReferenceBaseDeathTest, DestroyingAReferencedObjectFailsTheAssertion)
{
    bool gone = false;
    // The object dies at the closing brace with its first reference still held, so the count is 1.
    EXPECT_DEATH({ Counted held(&gone); }, "sys/reference:[0-9]+: .*Assertion `m_ref<=0' failed");
}

TEST(ReferenceBaseDeathTest, AReferenceTakenFromADeadObjectFailsTheAssertion)
{
    // Release takes the count from 1 to 0 and deletes; the AddRef in the destructor then meets the
    // 0.
    EXPECT_DEATH({ (new Revived)->Release(); }, "sys/reference:[0-9]+: .*Assertion `m_ref>0' failed");
}
#endif
