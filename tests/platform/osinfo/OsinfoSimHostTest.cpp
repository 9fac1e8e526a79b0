// The network module's PC host: files under a root, programs without a
// shell, and the simulated interfaces and routes driven by the module.
#include "NotAFile.h"
#include "OsinfoSimHost.h"
#include "harw/PxClock.h"
#include "jxOsinfo.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the simulated host against a temporary directory that stands in for the filesystem root.
// The fixture creates both, then installs the host and a fake clock globally, so the jxOsinfo
// calls in the last test act on the host the test inspects. The file and program tests call the
// host directly. Ip yields addresses in network byte order, the form in which the property fields
// are set and compared.
PxUint32 Ip(const char* text)
{
    in_addr a;
    inet_aton(text, &a);
    return a.s_addr;
}

class OsinfoSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/osinfosimXXXXXX";
        m_root = mkdtemp(pattern);
        for (const char* dir : {"/proc/sys/kernel", "/etc", "/var/run"})
            std::filesystem::create_directories(m_root + dir);
        m_host = std::make_unique<OsinfoSimHost>(m_root);
        m_previousClock = PxClockSetSource(&m_clock);
        jxOsinfoSetHost(m_host.get());
    }
    void TearDown() override
    {
        // Both globals are unhooked here, before the fixture destroys m_host and m_clock;
        // otherwise later code would be left with dangling pointers.
        jxOsinfoSetHost(nullptr);
        PxClockSetSource(m_previousClock);
        std::filesystem::remove_all(m_root);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(m_root + path) << text; }
    std::string ReadBack(const std::string& path)
    {
        std::ifstream in(m_root + path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_root;
    std::unique_ptr<OsinfoSimHost> m_host;
    PxFakeClock m_clock;
    PxClockSource* m_previousClock = nullptr;
};

}  // namespace

TEST_F(OsinfoSim, FilesAreReadAndWrittenUnderTheRoot)
{
    Write("/proc/sys/kernel/osrelease", "6.1.0-sim\n");
    char text[64];
    EXPECT_EQ(m_host->ReadFile("/proc/sys/kernel/osrelease", text, sizeof text), 10);
    EXPECT_STREQ(text, "6.1.0-sim\n");
    // A buffer of 4 takes three characters and the terminator, so the count is 3 of the file's 10
    // and the text is cut to 6.1.
    EXPECT_EQ(m_host->ReadFile("/proc/sys/kernel/osrelease", text, 4), 3);
    EXPECT_STREQ(text, "6.1");
    EXPECT_EQ(m_host->ReadFile("/etc/../../etc/passwd", text, sizeof text), -1);
    EXPECT_EQ(m_host->ReadFile("relative", text, sizeof text), -1);
    EXPECT_EQ(m_host->WriteFile("/etc/resolv.conf", "nameserver 127.0.0.1\n"), 0);
    EXPECT_TRUE(m_host->FileExists("/etc/resolv.conf"));
    EXPECT_EQ(m_host->RemoveFile("/etc/resolv.conf"), 0);
    EXPECT_FALSE(m_host->FileExists("/etc/resolv.conf"));
}

// A directory or a named pipe in place of a file under the root reads as no
// file, and takes no write, at once.
TEST(OsinfoSimFiles, ADirectoryOrAPipeInPlaceOfAFileIsNoFile)
{
    const NotAFile notAFile("osrelease");
    ASSERT_TRUE(notAFile.Ok());
    for (std::string root : notAFile.Folders()) {
        root.pop_back();   // the closing '/'
        OsinfoSimHost host(root);
        char text[64] = "kept";
        PxSint32 read = 0;
        EXPECT_FALSE(notAFile.Waits([&] { read = host.ReadFile("/osrelease", text, sizeof text); })) << root;
        EXPECT_EQ(read, -1) << root;
        PxSint32 wrote = 0;
        std::string written;
        EXPECT_FALSE(notAFile.WriterWaits([&] { wrote = host.WriteFile("/osrelease", "text\n"); }, &written)) << root;
        EXPECT_EQ(wrote, -1) << root;
        EXPECT_TRUE(written.empty()) << root;
    }
}

TEST_F(OsinfoSim, ProgramsRunByAbsolutePathOnly)
{
    const char* echo[] = {"/bin/echo", "a b", "$HOME", nullptr};
    char out[64];
    EXPECT_EQ(m_host->Run(echo, out, sizeof out), 0);
    EXPECT_STREQ(out, "a b $HOME\n");   // arguments reach the program as they are
    const char* relative[] = {"echo", "x", nullptr};
    EXPECT_EQ(m_host->Run(relative, out, sizeof out), -1);
    EXPECT_EQ(m_host->Start(relative), -1);
    const char* failing[] = {"/bin/false", nullptr};
    EXPECT_EQ(m_host->Run(failing, out, sizeof out), 1);
    const char* missing[] = {"/nonexistent/program", nullptr};
    // An absolute path with no program behind it yields 127, the status shells use for a command
    // not found; a relative path yields -1 instead.
    EXPECT_EQ(m_host->Run(missing, out, sizeof out), 127);
    const char* detached[] = {"/bin/true", nullptr};
    EXPECT_EQ(m_host->Start(detached), 0);
    // In POSIX, kill with pid 0 signals the caller's whole process group, which would include this
    // test, so 0 must be refused.
    EXPECT_EQ(m_host->Kill(0, 15), -1);
}

TEST_F(OsinfoSim, StaticConfigurationRunsOnTheSimulatedInterfaces)
{
    JX_NETWORK_PROPERTY p{};
    p.IpAddress = Ip("192.0.2.10");
    p.Netmask = Ip("255.255.255.0");
    p.Gateway = Ip("192.0.2.1");
    p.PrimaryDns = Ip("192.0.2.53");
    std::filesystem::create_directories(m_root + "/proc");
    ASSERT_EQ(jxOsinfoModifyNetworkProperty(&p), 0);
    EXPECT_EQ(ReadBack("/etc/resolv.conf"), "nameserver 192.0.2.53\n");
    EXPECT_NE(m_host->RouteTableText().find("eth0\t00000000\t010200C0\t0003"), std::string::npos);

    JX_NETWORK_PROPERTY back{};
    EXPECT_EQ(jxOsinfoGetNetworkProperty(&back), -1);   // static: no DHCP
    // The property is filled in although the call returned -1, so that result does not mean
    // nothing was written.
    EXPECT_EQ(back.IpAddress, p.IpAddress);
    EXPECT_EQ(back.Netmask, p.Netmask);
    EXPECT_EQ(back.Gateway, p.Gateway);
    EXPECT_EQ(back.PrimaryDns, p.PrimaryDns);

    // A second configuration replaces the default route.
    p.Gateway = Ip("192.0.2.254");
    ASSERT_EQ(jxOsinfoModifyNetworkProperty(&p), 0);
    EXPECT_EQ(jxOsinfoGetNetworkProperty(&back), -1);
    EXPECT_EQ(back.Gateway, Ip("192.0.2.254"));
}
