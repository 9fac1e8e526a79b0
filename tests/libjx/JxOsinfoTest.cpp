// Network settings and system information against fake files, a recording
// command runner and a fake interface table: nothing touches this machine.
#include "JxBoardFixture.h"
#include "jxOsinfo.h"
#include "jxOsinfoHost.h"

#include <arpa/inet.h>

#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks network configuration and system information with the outside world replaced by
// FakeOsinfoHost, which serves files, command output and interface settings from maps and logs
// what it is asked to do. A test fills those maps, calls the library, then compares results, logs
// and changed state. A DHCP client exists here as a command line under /proc: starting one adds
// the entry and stopping one removes it, so later process scans see the effect. The JxOsinfo
// fixture installs the fake host and clock before each test and removes them afterwards. Addresses
// are kept in network byte order, as inet_aton delivers them.
PxUint32 Ip(const char* text)
{
    in_addr a;
    inet_aton(text, &a);
    return a.s_addr;
}

// An interface that no test has mentioned is created from these defaults on first use, so it is up
// and has no address.
struct NetState {
    PxUint32 flags = JX_NET_FLAG_UP, addr = 0, netmask = 0, broadcast = 0;
};

class FakeOsinfoHost : public JxOsinfoHost {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> outputs;          // program path -> its output
    std::vector<std::vector<std::string>> runs, starts;
    // Process id and signal, in the order the calls were made.
    std::vector<std::pair<PxSint32, PxSint32>> kills;
    std::vector<std::string> netLog;
    std::map<std::string, NetState> net;
    std::vector<JxRoute> added, deleted;
    bool startMakesClient = true;                        // a started client appears in /proc
    std::set<std::string> unwritable;

    // Linux ends each argument in cmdline with a zero byte. The byte is added as a one-character
    // string because the literal "\0" would count as empty and append nothing.
    void AddProcess(int pid, std::vector<std::string> args)
    {
        std::string cmdline;
        for (const std::string& a : args) cmdline += a + std::string(1, '\0');
        files["/proc/" + std::to_string(pid) + "/cmdline"] = cmdline;
    }

    // Copies at most size - 1 bytes and adds a zero, so size must be at least 1. The returned
    // count matters for command lines, whose text contains zero bytes of its own.
    PxSint32 ReadFile(const char* path, char* out, PxUint32 size) override
    {
        auto it = files.find(path);
        if (it == files.end()) return -1;
        const PxUint32 n = PxUint32(it->second.size()) < size - 1 ? PxUint32(it->second.size()) : size - 1;
        memcpy(out, it->second.data(), n);
        out[n] = 0;
        return PxSint32(n);
    }
    PxSint32 WriteFile(const char* path, const char* text) override
    {
        if (unwritable.count(path)) return -1;
        files[path] = text;
        return 0;
    }
    PxSint32 RemoveFile(const char* path) override { return files.erase(path) ? 0 : -1; }
    PxBool FileExists(const char* path) override { return files.count(path) ? 1 : 0; }
    // Derives the listing from the file names instead of storing directories. "/proc/meminfo" is
    // reported as the file "meminfo", and "/proc/412/cmdline" as the directory "412". Paths other
    // than /proc fail.
    PxSint32 ListDirectory(const char* path, void (*entry)(void*, const char*, PxBool), void* ctx) override
    {
        if (std::string(path) != "/proc") return -1;
        std::set<std::string> seen;
        for (const auto& [name, text] : files) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (name.rfind("/proc/", 0) != 0) continue;
            const std::string rest = name.substr(6);
            const size_t slash = rest.find('/');
            if (slash == std::string::npos) {
                entry(ctx, rest.c_str(), 0);
            } else if (seen.insert(rest.substr(0, slash)).second) {
                entry(ctx, rest.substr(0, slash).c_str(), 1);
            }
        }
        return 0;
    }
    // Records the arguments and returns the prepared output, cut to fit the buffer. A program
    // without prepared output succeeds with an empty text. Three arguments with -k in the middle
    // stand for stopping a client, so its process and id file disappear as well.
    PxSint32 Run(const char* const* argv, char* out, PxUint32 size) override
    {
        std::vector<std::string> args;
        for (const char* const* a = argv; *a; ++a) args.push_back(*a);
        runs.push_back(args);
        if (args.size() == 3 && args[1] == "-k") DropClient(args[2]);
        const std::string text = outputs[args[0]];
        const PxUint32 n = PxUint32(text.size()) < size - 1 ? PxUint32(text.size()) : size - 1;
        memcpy(out, text.data(), n);
        out[n] = 0;
        return 0;
    }
    // The device is the last argument, with or without options before it, so the new process is
    // registered under args.back(). No process id file is written, which leaves the new client in
    // the state of still asking for an address.
    PxSint32 Start(const char* const* argv) override
    {
        std::vector<std::string> args;
        for (const char* const* a = argv; *a; ++a) args.push_back(*a);
        starts.push_back(args);
        if (startMakesClient) AddProcess(900, {"dhcpcd-bin", args.back()});
        return 0;
    }
    // Removes the process but not its id file, unlike the -k path in Run.
    PxSint32 Kill(PxSint32 pid, PxSint32 signal) override
    {
        kills.emplace_back(pid, signal);
        files.erase("/proc/" + std::to_string(pid) + "/cmdline");
        return 0;
    }
    PxSint32 NetRequest(JxNetRequest request, const char* device, PxUint32* value) override
    {
        NetState& s = net[device];
        // Indexed by the request value, so the order has to match the enumerators of JxNetRequest.
        static const char* names[] = {"get-flags", "set-flags", "get-addr", "set-addr", "get-mask", "set-mask", "set-brd"};
        netLog.push_back(std::string(names[request]) + " " + device);
        switch (request) {
        case JX_NET_GET_FLAGS: *value = s.flags; break;
        case JX_NET_SET_FLAGS: s.flags = *value; break;
        case JX_NET_GET_ADDR: *value = s.addr; break;
        case JX_NET_SET_ADDR: s.addr = *value; break;
        case JX_NET_GET_NETMASK: *value = s.netmask; break;
        case JX_NET_SET_NETMASK: s.netmask = *value; break;
        case JX_NET_SET_BROADCAST: s.broadcast = *value; break;
        }
        return 0;
    }
    PxSint32 AddRoute(const JxRoute& route) override
    {
        added.push_back(route);
        return 0;
    }
    PxSint32 DeleteRoute(const JxRoute& route) override
    {
        deleted.push_back(route);
        return 0;
    }

private:
    // Removes the processes that name both the client program and this device, then the id file.
    // Requiring both keeps an unrelated process such as the watch on eth0.
    void DropClient(const std::string& device)
    {
        for (auto it = files.begin(); it != files.end();) {
            if (it->first.rfind("/proc/", 0) == 0 && it->second.find("dhcpcd") != std::string::npos &&
                it->second.find(device) != std::string::npos) {
                // Erasing invalidates the iterator, so the loop continues from the one that erase
                // returns and advances by hand only when nothing was removed.
                it = files.erase(it);
            } else {
                ++it;
            }
        }
        files.erase("/var/run/dhcpcd-" + device + ".pid");
    }
};

class JxOsinfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousClock = PxClockSetSource(&m_clock);
        jxOsinfoSetHost(&m_host);
        jxOsinfoSetProgramPaths("/opt/net/dhcpcd", "/opt/pci/lspci");
        m_host.AddProcess(1, {"/sbin/init"});
        // This process names eth0 without being a DHCP client. A search that looked at the
        // interface name alone would take it for one.
        m_host.AddProcess(77, {"/usr/bin/watch", "eth0"});
    }
    void TearDown() override
    {
        // The library holds a pointer to m_host, which is destroyed with the fixture, so the
        // pointer has to be cleared first.
        jxOsinfoSetHost(nullptr);
        PxClockSetSource(m_previousClock);
    }
    // Provides two routes for eth0 and one for eth1 in the kernel's format, where addresses appear
    // as hexadecimal numbers in little-endian order: 0101A8C0 is 192.168.1.1. The second line,
    // with destination 0 and flags 3, is the default route through that gateway.
    void StaticRoutes()
    {
        m_host.files["/proc/net/route"] =
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
            "eth0\t0001A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
            "eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
            "eth1\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
    }

    PxFakeClock m_clock;
    PxClockSource* m_previousClock = nullptr;
    FakeOsinfoHost m_host;
};

}  // namespace

TEST_F(JxOsinfo, InterfaceNames)
{
    char name[16];
    memset(name, 'x', sizeof name);
    EXPECT_EQ(NetworkInterfaceName(0, name), 0);
    EXPECT_STREQ(name, "eth0");
    EXPECT_EQ(name[15], 0);
    EXPECT_EQ(NetworkInterfaceName(0x101, name), 0);   // only the low byte counts
    EXPECT_STREQ(name, "eth1");
    EXPECT_EQ(NetworkInterfaceName(2, name), -1);
    // On failure the name is emptied, so the earlier "eth1" does not remain in the buffer.
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(NetworkInterfaceName(0, nullptr), -1);
}

TEST_F(JxOsinfo, InterfaceTwoFailsEverywhere)
{
    PxUint32 ip = 0;
    JX_NETWORK_PROPERTY p{};
    JX_SYSDATAwH_NETWORK r{};
    PxSint32 pid = 0;
    EXPECT_EQ(jxOsinfoGetDhcpStatusNic(2, &pid), -1);
    EXPECT_EQ(jxOsinfoExecDhcpNic(2), -1);
    EXPECT_EQ(jxOsinfoGetParamByDhcpNic(2, 0), -1);
    EXPECT_EQ(jxOsinfoModifyNetworkAdrNic(2, 1, 1), -1);
    EXPECT_EQ(jxOsinfoModifyNetworkPropertyNic(2, &p), -1);
    EXPECT_EQ(jxOsinfoGetNetworkPropertyNicEx(2, &r), -1);
    EXPECT_EQ(jxOsinfoGetNetworkPropertyNic(2, &p), -1);
    EXPECT_EQ(GetIpAddressNic(2, &ip), -1);
    EXPECT_EQ(SetIpAddressNic(2, 1, 1), -1);
    // The interface number is rejected before any request, command or client start reaches the
    // host.
    EXPECT_TRUE(m_host.netLog.empty());
    EXPECT_TRUE(m_host.runs.empty());
    EXPECT_TRUE(m_host.starts.empty());
}

TEST_F(JxOsinfo, NetmaskKeepsOnlyTheLeadingOnes)
{
    JxMessageCapture capture;
    jxOsinfoDebugLevel = 1;
    ASSERT_EQ(SetIpAddressNic(0, Ip("192.168.5.20"), Ip("255.255.0.255")), 0);
    jxOsinfoDebugLevel = 0;
    const NetState& s = m_host.net["eth0"];
    EXPECT_EQ(s.addr, Ip("192.168.5.20"));
    EXPECT_EQ(s.netmask, Ip("255.255.0.0"));
    EXPECT_EQ(s.broadcast, Ip("192.168.255.255"));
    EXPECT_EQ(s.flags, JX_NET_FLAG_UP | JX_NET_FLAG_RUNNING);
    EXPECT_EQ(capture.Text(), "[err]CalcNetmask Netmask: FFFF0000\n");
    // The order matters on Linux, where setting the address also resets the mask to a default.
    // Mask and broadcast therefore have to follow the address.
    EXPECT_EQ(m_host.netLog, (std::vector<std::string>{"get-flags eth0", "set-flags eth0", "set-addr eth0", "set-mask eth0",
                                                       "set-brd eth0", "get-flags eth0", "set-flags eth0"}));
}

TEST_F(JxOsinfo, AddressOfAnInterfaceThatIsDown)
{
    m_host.net["eth1"].flags = 0;
    m_host.net["eth1"].addr = Ip("10.9.9.9");
    PxUint32 ip = 0;
    ASSERT_EQ(GetIpAddressNic(1, &ip), 0);
    EXPECT_EQ(ip, Ip("0.0.0.1"));
    m_host.net["eth1"].flags = JX_NET_FLAG_UP;
    ASSERT_EQ(GetIpAddressNic(1, &ip), 0);
    EXPECT_EQ(ip, Ip("10.9.9.9"));
}

TEST_F(JxOsinfo, DhcpStateFromProcessesAndTheProcessIdFile)
{
    PxSint32 pid = 0;
    // The watch process from SetUp names eth0, yet no client is found.
    EXPECT_EQ(jxOsinfoGetDhcpStatusNic(0, &pid), -1);
    // The client is not the first process naming the interface.
    m_host.AddProcess(412, {"dhcpcd-bin", "-d", "eth0"});
    // A client process without an id file means that it is still asking for an address; the
    // process id comes from the scan.
    EXPECT_EQ(jxOsinfoGetDhcpStatusNic(0, &pid), -2);
    EXPECT_EQ(pid, 412);
    m_host.files["/var/run/dhcpcd-eth0.pid"] = "413\n";
    EXPECT_EQ(jxOsinfoGetDhcpStatusEth0Ex(&pid), 0);
    // Once the id file exists, its number replaces the one found by the scan, 413 instead of 412.
    EXPECT_EQ(pid, 413);
    EXPECT_EQ(jxOsinfoGetDhcpStatusNic(1, &pid), -1);   // another interface
    // A leftover file alone counts as not running.
    m_host.files.erase("/proc/412/cmdline");
    EXPECT_EQ(jxOsinfoGetDhcpStatusEth0(), -1);
}

TEST_F(JxOsinfo, StartingTheClientRunsAnAbsolutePathWithoutAShell)
{
    EXPECT_EQ(jxOsinfoExecDhcpNic(0), 0);
    EXPECT_EQ(jxOsinfoExecDhcpNic(1), 0);
    // The second client gets an extra -R argument, which the one on eth0 does not.
    EXPECT_EQ(m_host.starts, (std::vector<std::vector<std::string>>{{"/opt/net/dhcpcd", "eth0"},
                                                                     {"/opt/net/dhcpcd", "-R", "eth1"}}));
    EXPECT_EQ(jxOsinfoRequestDhcpEth0(nullptr), -2);
    // A relative program path is not taken.
    jxOsinfoSetProgramPaths("dhcpcd", nullptr);
    int dummy = 0;
    EXPECT_EQ(jxOsinfoRequestDhcpEth0(&dummy), 0);
    // The refused path leaves the earlier absolute one in force.
    EXPECT_EQ(m_host.starts.back()[0], "/opt/net/dhcpcd");
}

TEST_F(JxOsinfo, StartingAClientThatNeverAppearsIsBounded)
{
    // Start still reports success but adds no process, so the library has to give up by itself.
    // The wait lasts 10 s on the fake clock and may exceed that by less than 0.1 s.
    m_host.startMakesClient = false;
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(jxOsinfoExecDhcpNic(0), -1);
    EXPECT_GE(m_clock.now - before, 10000000u);
    EXPECT_LT(m_clock.now - before, 10100000u);
}

TEST_F(JxOsinfo, DhcpQueryAndRestart)
{
    // The second argument may be 0 to query or 1 to restart. Any other value, here 2, is refused
    // before the interface is touched.
    EXPECT_EQ(jxOsinfoGetParamByDhcpNic(0, 2), -2);
    EXPECT_TRUE(m_host.netLog.empty());

    m_host.AddProcess(500, {"dhcpcd-bin", "eth0"});
    m_host.files["/var/run/dhcpcd-eth0.pid"] = "500";
    // A process together with its id file counts as a finished configuration, so a plain query
    // returns 0 and runs nothing.
    EXPECT_EQ(jxOsinfoGetParamByDhcp(0), 0);
    EXPECT_TRUE(m_host.runs.empty());
    // Restart: the client is stopped, the interface reset, a new client started.
    EXPECT_EQ(jxOsinfoGetParamByDhcp(1), -2);
    ASSERT_EQ(m_host.runs.size(), 1u);
    EXPECT_EQ(m_host.runs[0], (std::vector<std::string>{"/opt/net/dhcpcd", "-k", "eth0"}));
    EXPECT_EQ(m_host.net["eth0"].addr, Ip("0.0.0.1"));
    EXPECT_EQ(m_host.net["eth0"].netmask, Ip("255.255.255.0"));
    ASSERT_EQ(m_host.added.size(), 1u);
    EXPECT_EQ(m_host.added[0].gateway, Ip("0.0.0.1"));
    EXPECT_EQ(m_host.added[0].flags, JX_ROUTE_UP | JX_ROUTE_GATEWAY);
    EXPECT_STREQ(m_host.added[0].device, "eth0");
    // The -k command removed process 500 and its id file, and the start added a new process
    // without one. That is why the restart returned -2.
    EXPECT_EQ(m_host.starts.size(), 1u);
    // Still asking: -2 at once.
    EXPECT_EQ(jxOsinfoGetParamByDhcp(0), -2);
}

TEST_F(JxOsinfo, StaticConfigurationReplacesRoutesAndNameServers)
{
    StaticRoutes();
    m_host.AddProcess(610, {"dhcpcd-bin", "eth0"});   // still asking: it is stopped first
    m_host.files["/etc/resolv.conf"] = "nameserver 9.9.9.9\n";
    JX_NETWORK_PROPERTY p{};
    p.IpAddress = Ip("192.168.1.50");
    p.Netmask = Ip("255.255.255.0");
    p.Gateway = Ip("192.168.1.1");
    p.PrimaryDns = Ip("192.168.1.2");
    p.SecondaryDns = Ip("192.168.1.3");
    JxMessageCapture capture;
    ASSERT_EQ(jxOsinfoModifyNetworkProperty(&p), 0);
    // A client that has no id file yet is ended with a signal rather than with the -k command.
    EXPECT_EQ(m_host.kills, (std::vector<std::pair<PxSint32, PxSint32>>{{610, SIGTERM}}));
    // The third line of the table belongs to eth1 and must not be deleted.
    ASSERT_EQ(m_host.deleted.size(), 2u);
    // Route fields are compared as the raw numbers from the table, without conversion.
    EXPECT_EQ(m_host.deleted[0].destination, 0x0001A8C0u);
    EXPECT_EQ(m_host.deleted[0].mask, 0x00FFFFFFu);
    EXPECT_EQ(m_host.deleted[1].destination, 0u);
    // An ordinary route is reported with its netmask, the default route with its gateway.
    EXPECT_EQ(capture.Text(), "[err]jx_osinfo:DelAllRouteNic: destination 0001A8C0 netmask 00FFFFFF\n"
                              "[err]jx_osinfo:DelAllRouteNic: destination default gateway 0101A8C0\n");
    EXPECT_EQ(m_host.net["eth0"].addr, Ip("192.168.1.50"));
    ASSERT_EQ(m_host.added.size(), 1u);
    EXPECT_EQ(m_host.added[0].gateway, Ip("192.168.1.1"));
    EXPECT_EQ(m_host.files["/etc/resolv.conf"], "nameserver 192.168.1.2\nnameserver 192.168.1.3\n");

    // eth1 keeps the resolver file and ignores the name servers.
    ASSERT_EQ(jxOsinfoModifyNetworkPropertyNic(1, &p), 0);
    EXPECT_EQ(m_host.files["/etc/resolv.conf"], "nameserver 192.168.1.2\nnameserver 192.168.1.3\n");
    EXPECT_EQ(jxOsinfoModifyNetworkProperty(nullptr), -2);
    m_host.unwritable.insert("/etc/resolv.conf");
    // A name server file that cannot be written makes the whole call fail.
    EXPECT_EQ(jxOsinfoModifyNetworkProperty(&p), -1);
}

TEST_F(JxOsinfo, ReadingAStaticConfiguration)
{
    StaticRoutes();
    NetState& s = m_host.net["eth0"];
    s.addr = Ip("192.168.1.50");
    s.netmask = Ip("255.255.255.0");
    // The result -3 is a marker within this table, not a return value. It selects the row with the
    // unparsable second server, for which the fields are not compared. The second row shows that a
    // repeated server is not reported twice: the secondary stays 0.
    const struct { const char* conf; PxUint32 primary, secondary; PxSint32 result; } cases[] = {
        {"nameserver 1.1.1.1\nnameserver 8.8.4.4\n", Ip("1.1.1.1"), Ip("8.8.4.4"), -1},
        {"search lan\nnameserver 1.1.1.1\nnameserver 1.1.1.1\n", Ip("1.1.1.1"), 0, -1},
        {"nameserver 1.1.1.1\nnameserver bogus\n", Ip("1.1.1.1"), 0, -3},
        {"domain lan\n", 0, 0, -1},
    };
    for (const auto& c : cases) {
        m_host.files["/etc/resolv.conf"] = c.conf;
        JX_NETWORK_PROPERTY p;
        // The 0xEE filling shows that fields expected to be 0 are really written.
        memset(&p, 0xEE, sizeof p);
        const PxSint32 r = jxOsinfoGetNetworkProperty(&p);
        if (c.result == -3) {   // the second line does not parse: the read fails
            EXPECT_EQ(r, -1) << c.conf;
            continue;
        }
        EXPECT_EQ(r, -1) << c.conf;   // a static configuration
        // Bit 0 of Flag is clear for a static configuration and set for DHCP.
        EXPECT_EQ(p.Flag & 1u, 0u);
        EXPECT_EQ(p.IpAddress, Ip("192.168.1.50"));
        EXPECT_EQ(p.Netmask, Ip("255.255.255.0"));
        // The gateway comes from the default route, where 0101A8C0 stands for 192.168.1.1.
        EXPECT_EQ(p.Gateway, Ip("192.168.1.1"));
        EXPECT_EQ(p.PrimaryDns, c.primary) << c.conf;
        EXPECT_EQ(p.SecondaryDns, c.secondary) << c.conf;
    }
    JX_SYSDATAwH_NETWORK r;
    memset(&r, 0, sizeof r);
    r.m_Crc = 0x12345678;
    m_host.files.erase("/etc/resolv.conf");
    // This call reports success for a static configuration, where jxOsinfoGetNetworkProperty
    // returns -1. A missing resolver file simply means no name servers.
    ASSERT_EQ(jxOsinfoGetNetworkPropertyEth0(&r), 0);
    EXPECT_EQ(r.m_Crc, 0x12345678u);   // the header is left alone
    EXPECT_EQ(r.m_PrimaryDns, 0u);
    EXPECT_EQ(jxOsinfoGetNetworkPropertyEth0(nullptr), -2);
}

TEST_F(JxOsinfo, ReadingADhcpConfiguration)
{
    m_host.AddProcess(700, {"dhcpcd-bin", "eth0"});
    m_host.net["eth0"].addr = Ip("10.0.0.7");
    JX_NETWORK_PROPERTY p{};
    EXPECT_EQ(jxOsinfoGetNetworkProperty(&p), -2);   // no address yet
    EXPECT_EQ(p.Flag & 1u, 1u);
    EXPECT_EQ(p.IpAddress, 0u);
    m_host.files["/var/run/dhcpcd-eth0.pid"] = "700";
    EXPECT_EQ(jxOsinfoGetNetworkProperty(&p), 0);
    EXPECT_EQ(p.IpAddress, Ip("10.0.0.7"));
}

TEST_F(JxOsinfo, StoppingTheEth0Client)
{
    // The result 1 means that there was nothing to stop, as opposed to 0 for a client that was
    // stopped.
    EXPECT_EQ(jxOsinfoKillDhcpEth0(), 1);   // none runs
    m_host.AddProcess(801, {"dhcpcd-bin", "eth1"});
    EXPECT_EQ(jxOsinfoKillDhcpEth0(), 1);   // none for eth0
    m_host.AddProcess(802, {"dhcpcd-bin", "eth0"});
    EXPECT_EQ(jxOsinfoKillDhcpEth0(), 0);
    // Client 802 has no id file and receives the signal. Client 803 below has one and is stopped
    // with the -k command, followed by a 2 s wait on the fake clock.
    EXPECT_EQ(m_host.kills, (std::vector<std::pair<PxSint32, PxSint32>>{{802, SIGTERM}}));
    m_host.AddProcess(803, {"dhcpcd-bin", "eth0"});
    m_host.files["/var/run/dhcpcd-eth0.pid"] = "803";
    const PxUint64 before = m_clock.now;
    EXPECT_EQ(jxOsinfoKillDhcpEth0(), 0);
    EXPECT_EQ(m_host.runs.back(), (std::vector<std::string>{"/opt/net/dhcpcd", "-k", "eth0"}));
    EXPECT_EQ(m_clock.now - before, 2000000u);
}

TEST_F(JxOsinfo, RoutingTableText)
{
    char text[10240];
    EXPECT_EQ(getRoutingTablesString(text), -1);
    m_host.files["/proc/net/route"] = std::string(12000, 'r');
    ASSERT_EQ(getRoutingTablesString(text), 0);
    // The 12000 characters are cut to the buffer's 10240, one of which is the terminator.
    EXPECT_EQ(strlen(text), 10239u);
}

TEST_F(JxOsinfo, ProcessorKind)
{
    EXPECT_EQ(jxOsinfoGetBoardType(), -1);
    // A Pentium 4 gives 1, a Celeron 2 and an unknown model name 0. Text without a model name line
    // gives -1, the same as a missing file.
    const struct { const char* cpuinfo; PxSint32 kind; } cases[] = {
        {"processor\t: 0\nmodel name\t: Intel(R) Pentium(R) 4 CPU 2.80GHz\n", 1},
        {"model name\t: Intel(R) Celeron(R) CPU 2.40GHz\n", 2},
        {"model name\t: Something Else\n", 0},
        {"vendor_id\t: GenuineIntel\n", -1},
    };
    for (const auto& c : cases) {
        m_host.files["/proc/cpuinfo"] = c.cpuinfo;
        EXPECT_EQ(jxOsinfoGetBoardType(), c.kind) << c.cpuinfo;
    }
}

TEST_F(JxOsinfo, SystemInformationFromFilesAndTheLister)
{
    JX_SYSTEM_INFORMATION info;
    // Here 0 means failure and 1 success, unlike the other calls tested in this file, where 0 is
    // success.
    EXPECT_EQ(jxOsinfoGetSystemInformation(&info), 0);   // no /proc/meminfo
    m_host.files["/proc/sys/kernel/osrelease"] = "2.6.18-arcade\n";
    m_host.files["/proc/meminfo"] = "MemTotal:       514984 kB\nMemFree:  1000 kB\n";
    m_host.files["/proc/pci"] = "PCI devices found:\n  Bus  1, device   0, function  0:\n"
                                "    VGA compatible controller: nVidia Corporation NV34 (rev 161).\n";
    m_host.files["/proc/driver/nvidia/cards/0"] = "Model: \t\t GeForce FX 5200\nVideo BIOS: \t\t04.34.20.56.00\n";
    m_host.files["/proc/ide/hdb/capacity"] = "78165360\n";
    m_host.files["/proc/ide/hdb/model"] = "DISK MODEL 40G";
    m_host.files["/boot/version"] = "01020034";
    m_host.outputs["/opt/pci/lspci"] = "00:1f.5 Multimedia audio controller: Intel Corporation 82801EB AC'97 Audio\n";
    ASSERT_EQ(jxOsinfoGetSystemInformation(&info), 1);
    // The line end of the kernel release is kept, while the video BIOS version below comes without
    // one.
    EXPECT_STREQ(info.KernelRelease, "2.6.18-arcade\n");
    // Kilobytes are divided by 1024 and the rest is dropped: 514984 / 1024 = 502.9, reported as
    // 502.
    EXPECT_EQ(info.MemorySize, 502u);
    EXPECT_STREQ(info.GraphicsCard, "Corporation\n");
    EXPECT_STREQ(info.VideoBiosVersion, "04.34.20.56.00");
    // The whole lister line, cut to the field's 63 characters.
    EXPECT_EQ(std::string(info.SoundCard), std::string("00:1f.5 Multimedia audio controller: Intel Corporation 82801EB AC'97").substr(0, 63));
    // The capacity counts 512-byte sectors, 2048 to a mebibyte: 78165360 / 2048 = 38166.7, cut to
    // 38166.
    EXPECT_EQ(info.DiskCapacity, 38166u);
    EXPECT_STREQ(info.DiskModel, "DISK MODEL 40G");
    EXPECT_EQ(info.BootVersionMajor, 1);
    EXPECT_EQ(info.BootVersionMinor, 2);
    // The text splits into 01, 02 and 0034. The last part is read as hexadecimal, giving 0x34, and
    // printed again with four digits.
    EXPECT_EQ(info.BootVersionBuild, 0x34);
    EXPECT_STREQ(info.BootVersion, "1.02(BUILD 0034)");
    // No base board is started in this fixture, so the version shows a placeholder and the serial
    // stays empty.
    EXPECT_STREQ(info.BaseBoardFirmVersion, "-.--");
    EXPECT_STREQ(info.BaseBoardSerial, "");
    EXPECT_EQ(m_host.runs, (std::vector<std::vector<std::string>>{{"/opt/pci/lspci"}}));
}

// With no host set, the calls below return their failure value, which is 0 for the system
// information and -1 for the others.
TEST_F(JxOsinfo, WithoutAHostNothingIsTouched)
{
    jxOsinfoSetHost(nullptr);
    PxUint32 ip = 0;
    JX_NETWORK_PROPERTY p{};
    JX_SYSTEM_INFORMATION info;
    EXPECT_EQ(GetIpAddressNic(0, &ip), -1);
    EXPECT_EQ(SetIpAddressNic(0, 1, 1), -1);
    EXPECT_EQ(jxOsinfoExecDhcpNic(0), -1);
    EXPECT_EQ(jxOsinfoGetDhcpStatusNic(0, nullptr), -1);
    EXPECT_EQ(jxOsinfoGetNetworkProperty(&p), -1);
    EXPECT_EQ(jxOsinfoModifyNetworkProperty(&p), -1);
    EXPECT_EQ(jxOsinfoGetSystemInformation(&info), 0);
    EXPECT_EQ(jxOsinfoGetBoardType(), -1);
}

namespace {
// Joins the simulated board with the fake host, so that one query can draw on both.
class JxOsinfoBoard : public JxBoardFixture {
protected:
    FakeOsinfoHost m_net;
};
}  // namespace

TEST_F(JxOsinfoBoard, SystemInformationReportsThePresentBaseBoard)
{
    Start();
    jxOsinfoSetHost(&m_net);
    jxOsinfoSetProgramPaths("/opt/net/dhcpcd", "/opt/pci/lspci");
    m_net.files["/proc/meminfo"] = "MemTotal: 1048576 kB\n";
    m_net.files["/proc/modules"] = "nvidia 1 0\nbasebd 2 0\n";
    m_net.outputs["/opt/pci/lspci"] = "02:00.0 Bridge: PowerQUICC MPC8272 host bridge\n"
                                      "00:1f.5 Multimedia audio controller: Vendor%Creative%SB Live%x\n";
    JX_SYSTEM_INFORMATION info;
    ASSERT_EQ(jxOsinfoGetSystemInformation(&info), 1);
    // Cleared before the checks because m_net belongs to the fixture and the library must not keep
    // a pointer to it.
    jxOsinfoSetHost(nullptr);
    EXPECT_EQ(info.MemorySize, 1024u);
    EXPECT_STREQ(info.BaseBoardSerial, "HBBS-01A00000001");
    EXPECT_STREQ(info.BaseBoardFirmVersion, "1.05");
    EXPECT_EQ(info.BaseBoardSramSize, 0x40000u);
    // When the lister line contains percent signs, the third part between them is taken and a line
    // end added: "SB Live" here. A line without them is copied whole, up to the field's length.
    EXPECT_STREQ(info.SoundCard, "SB Live\n");
}
