/*
 * Checks how the file server turns a directory with an assign letter, such as "data+", and a file
 * name into a host name, and how its list of assigns is edited. There is one current server per
 * process: PxFileServerInitLibrary and PxFileServerInit must run before the other calls, and
 * PxFileServerFinish ends it. The fixture does this around its tests and captures the messages,
 * which are compared as exact text. The ROFS tests manage the server themselves, because the
 * outcome differs between debug and release builds.
 */
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxHeap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives a test a fresh server with an empty message capture. out_ is a member, so it exists before
// SetUp and outlives TearDown, and also collects what the server prints while starting and
// finishing.
class PxFileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        // Drops anything printed during start-up, so that a test can compare the whole text.
        out_.Clear();
    }
    void TearDown() override { PxFileServerFinish(); }

    // The host name of dir + file, or "<-1>" when it cannot be built.
    std::string Name(const char* dir, const char* file, PxSint32* device = nullptr)
    {
        char* name = nullptr;
        const PxSint32 d = PxFileServerCreateDirectName(&name, dir, file);
        if (device) *device = d;
        if (d == -1) {
            EXPECT_EQ(name, nullptr);
            return "<-1>";
        }
        std::string s = name;
        // The name comes from the heap and belongs to the caller, so it is copied into the string
        // before it is freed.
        PxHeapFree(name, 0);
        return s;
    }

    PxCaptureOutput out_;
};

TEST_F(PxFileServerTest, JoinsPrefixesDirectoriesAndFiles)
{
    ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, "../fs", PXFS_TYPE_ADX));
    ASSERT_TRUE(PxFileServerAssign("data+", PXFS_DEVICE_HOST, "..\\fs\\bank\\", PXFS_TYPE_ADX));
    ASSERT_TRUE(PxFileServerAssign("SE+", PXFS_DEVICE_HOST, "../fs/se/harw/", PXFS_TYPE_ADX));
    ASSERT_TRUE(PxFileServerAssign("host+", PXFS_DEVICE_HOST, "/base", PXFS_TYPE_STDIO));
    ASSERT_TRUE(PxFileServerAssign("bare+", PXFS_DEVICE_HOST, "", PXFS_TYPE_ADX));
    ASSERT_TRUE(PxFileServerAssign("mem+", PXFS_DEVICE_MEMORY, "ignored", PXFS_TYPE_STDIO));
    ASSERT_TRUE(PxFileServerAssign("memx+", PXFS_DEVICE_MEMORY, "ignored", PXFS_TYPE_ADX));
    struct Case { const char* dir; const char* file; const char* name; PxSint32 device; };
    // Letters match in either case, backslashes become slashes, and one separator is put between
    // the parts: "data+" with prefix "..\fs\bank\" and "x.bnk" gives "../fs/bank/x.bnk". With an
    // empty prefix the ADX type gives a relative name, "sub/f". Memory assigns ignore the given
    // prefix, and there the STDIO type keeps a leading slash where ADX has none. A directory
    // without '+' is a plain path, gets a leading slash and reports device 0.
    const Case cases[] = {
        {"fsys+font/", "a.bin", "../fs/font/a.bin", 1},
        {"FSYS+font", "a.bin", "../fs/font/a.bin", 1},
        {"fsys+\\font\\", "a.bin", "../fs/font/a.bin", 1},
        {"data+", "x.bnk", "../fs/bank/x.bnk", 1},
        {"se+", "p.cbc", "../fs/se/harw/p.cbc", 1},
        {"host+sub", "f", "/base/sub/f", 1},
        {"bare+/sub/", "f", "sub/f", 1},
        {"bare+", "f", "f", 1},
        {"mem+", "f", "/f", 5},
        {"memx+d", "f", "d/f", 5},
        {"tmp", "a", "/tmp/a", 0},
        {"/tmp/", "a", "/tmp/a", 0},
        {"", "a", "/a", 0},
        {"dir\\sub", "a", "/dir/sub/a", 0},
    };
    for (const Case& c : cases) {
        PxSint32 device = -2;
        EXPECT_EQ(Name(c.dir, c.file, &device), c.name) << c.dir;
        EXPECT_EQ(device, c.device) << c.dir;
    }
    EXPECT_EQ(PxFileServerGetCurrent()->GetAccessType("Fsys+"), PXFS_TYPE_ADX);
    EXPECT_EQ(PxFileServerGetCurrent()->GetAccessType("host+"), PXFS_TYPE_STDIO);
    // An unknown letter gives type 0.
    EXPECT_EQ(PxFileServerGetCurrent()->GetAccessType("none+"), 0);
    // A memory name must fit its 32 bytes.
    EXPECT_EQ(Name("mem+", "a-name-of-more-than-thirty-two-bytes"), "<-1>");
}

TEST_F(PxFileServerTest, NameAndLetterLimits)
{
    // 16 characters with the '+' are accepted, 17 are not.
    EXPECT_EQ(PxFileServerAssign("ABCDEFGHIJKLMNO+", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_STDIO), PX_TRUE);
    // The successful assign prints a message too, which must not end up in the next comparison.
    out_.Clear();
    EXPECT_EQ(PxFileServerAssign("ABCDEFGHIJKLMNOP+", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_STDIO), PX_FALSE);
    EXPECT_EQ(out_.Text(), "00000000/assign letter is too long.\n");
    out_.Clear();
    EXPECT_EQ(PxFileServerAssign("fsys", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_STDIO), PX_FALSE);
    EXPECT_EQ(PxFileServerAssign("", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_STDIO), PX_FALSE);
    // Here the letter is well formed and the device number 2 is what gets refused.
    EXPECT_EQ(PxFileServerAssign("dev+", 2, "/x", PXFS_TYPE_STDIO), PX_FALSE);
    EXPECT_EQ(out_.Text(), "00000000/Illegal letter delimitation.\n00000000/Illegal letter delimitation.\n"
                           "00000000/illegal device type.\n");
    EXPECT_EQ(Name("ABCDEFGHIJKLMNO+", "f"), "/x/f");
    // Names: up to 16 characters before the '+', or a plain path of up to 16.
    out_.Clear();
    // Lookup allows one character more than assigning does. Sixteen before the '+' therefore
    // passes the length check and fails as not found, with a message, while seventeen fails
    // silently.
    EXPECT_EQ(Name("ABCDEFGHIJKLMNOP+", "f"), "<-1>");
    EXPECT_EQ(out_.Text(), "00000000/Assign is not found.\n");   // 16 characters: a name, never an assign
    out_.Clear();
    EXPECT_EQ(Name("ABCDEFGHIJKLMNOPQ+", "f"), "<-1>");
    EXPECT_EQ(Name("0123456789abcdef", "f"), "/0123456789abcdef/f");
    EXPECT_EQ(Name("0123456789abcdefg", "f"), "<-1>");
    EXPECT_EQ(out_.Text(), "");   // no message for overlong names
}

TEST_F(PxFileServerTest, AssignReplaceAndUnassignKeepTheListOrder)
{
    PxFileServer* s = PxFileServerGetCurrent();
    PxFileServerAssign("data+", PXFS_DEVICE_HOST, "/one", PXFS_TYPE_ADX);
    PxFileServerAssign("bgm+", PXFS_DEVICE_HOST, "/bgm", PXFS_TYPE_ADX);
    out_.Clear();
    // Replacing matches the letter in either case and keeps the entry's place: DATA stays at the
    // head although BGM was added after it. Letters are stored in upper case without the '+'.
    EXPECT_EQ(PxFileServerAssign("DATA+", PXFS_DEVICE_MEMORY, "/two", PXFS_TYPE_STDIO), PX_TRUE);
    EXPECT_EQ(out_.Text(), "00000000/assign already exists, replacing.\n00000000/assigned: DATA as PXFS_DEVICE_MEMORY.\n");
    const PxFileDeviceAssign* a = s->GetAssignHead();
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->_letter, "DATA");
    EXPECT_STREQ(a->_prefix, "");   // the memory device keeps no prefix
    ASSERT_NE(a->_next, nullptr);
    EXPECT_STREQ(a->_next->_letter, "BGM");
    EXPECT_EQ(a->_next->_next, nullptr);
    out_.Clear();
    EXPECT_EQ(PxFileServerUnassign("bgm+"), PX_TRUE);
    // The entry is already gone, so a second removal fails with a message and leaves the list
    // alone.
    EXPECT_EQ(PxFileServerUnassign("bgm+"), PX_FALSE);
    EXPECT_EQ(PxFileServerUnassign("ABCDEFGHIJKLMNOPQ+"), PX_FALSE);
    EXPECT_EQ(out_.Text(), "00000000/unassigned: BGM as /bgm.\n00000000/assign is not found.\n"
                           "00000000/assign letter is too long.\n");
}

TEST_F(PxFileServerTest, VolumeAndDirectoryCallsOnHostLetters)
{
    PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, "../fs", PXFS_TYPE_ADX);
    out_.Clear();
    // A volume change on a host letter succeeds without printing; the four messages checked below
    // come from the four calls after it.
    EXPECT_EQ(PxFileServerVolumeChange("fsys+"), PX_TRUE);
    EXPECT_EQ(PxFileServerVolumeChange("none+"), PX_FALSE);
    EXPECT_EQ(PxFileServerDirectoryGet("fsys+", "", nullptr, 0), 0);
    EXPECT_EQ(PxFileServerDirectorySet("fsys+", nullptr), 0);
    EXPECT_EQ(PxFileServerDirectoryGet("ABCDEFGHIJKLMNOPQ+", "", nullptr, 0), 0);
    EXPECT_EQ(out_.Text(), "00000000/assign is not found.\n00000000/not rofs letter..\n"
                           "00000000/not rofs letter.\n00000000/assign letter is too long.\n");
    EXPECT_EQ(PxFileServerSetRofsScrambleKey("key"), PX_TRUE);
    // A null key is accepted as well.
    EXPECT_EQ(PxFileServerSetRofsScrambleKey(nullptr), PX_TRUE);
}

TEST_F(PxFileServerTest, OneServerAtATime)
{
    PxFileServer* first = PxFileServerGetCurrent();
    // A second init is refused and leaves the running server in place.
    EXPECT_EQ(PxFileServerInit(), PX_FALSE);
    EXPECT_EQ(out_.Text(), "00000000/fileserver already exists.\n");
    EXPECT_EQ(PxFileServerGetCurrent(), first);
    EXPECT_EQ(PxFileServerFinish(), PX_TRUE);
    out_.Clear();
    // Starts as a non-null value, so the null check below proves that the failing call cleared it.
    char* name = reinterpret_cast<char*>(1);
    EXPECT_EQ(PxFileServerCreateDirectName(&name, "data+", "x"), -1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(PxFileServerAssign("data+", PXFS_DEVICE_HOST, "/x", 0), PX_FALSE);
    EXPECT_EQ(PxFileServerGetCurrent(), nullptr);
    EXPECT_EQ(out_.Text(), "00000000/fileserver does not exist.\n00000000/fileserver does not exist.\n");
    // Starts a server again so that TearDown has one to finish.
    PxFileServerInit();
}

#if PX_DEBUG
TEST(PxFileServerDeathTest, RofsAssignStops)
{
    // The server is created inside the statement, so it lives only in the child process and the
    // parent has nothing to finish.
    EXPECT_DEATH(
        {
            PxFileServerInitLibrary();
            PxFileServerInit();
            PxFileServerAssign("rofs+", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_ROFS);
        },
        "PxErrorTrap: Stop @ .*PxFileServer.cpp");
}
#else
TEST(PxFileServer, RofsIsNamedButRefusedWithoutStopping)
{
    PxCaptureOutput out;
    PxFileServerInitLibrary();
    PxFileServerInit();
    // In release the assign returns true even though it prints that ROFS is not supported, and the
    // entry can be looked up afterwards.
    EXPECT_EQ(PxFileServerAssign("rofs+", PXFS_DEVICE_HOST, "/x", PXFS_TYPE_ROFS), PX_TRUE);
    char* name = nullptr;
    EXPECT_EQ(PxFileServerCreateDirectName(&name, "rofs+", "f.bin"), PXFS_DEVICE_HOST);
    // The name is built from "ROFS:" and the file; the prefix "/x" does not appear in it.
    EXPECT_STREQ(name, "ROFS:f.bin");
    PxHeapFree(name, 0);
    EXPECT_EQ(PxFileServerVolumeChange("rofs+"), PX_TRUE);
    EXPECT_EQ(PxFileServerDirectoryGet("rofs+", "", nullptr, 0), 0);
    // Must come before the text checks, because the second message is printed when the server is
    // destroyed.
    PxFileServerFinish();
    EXPECT_NE(out.Text().find("PxFileServer::Assign(): ROFS is not support yet..."), std::string::npos);
    EXPECT_NE(out.Text().find("PxFileServer::~PxFileServer(): ROFS is not support yet..."), std::string::npos);
}
#endif

}  // namespace
