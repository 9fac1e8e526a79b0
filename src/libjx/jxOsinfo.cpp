// OS information and network settings. The cabinet's shell pipelines are
// done here directly over the files and program output they read, and the
// DHCP client runs from a configured absolute path with an argument vector.
// Sections: [host] [text] [processes] [dhcp] [addresses] [routes] [properties] [system]
#include "jxOsinfo.h"
#include "bcLib.h"
#include "harw/PxClock.h"
#include "jxMessage.h"
#include "jxMisc.h"
#include "jxOsinfoHost.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Reads and changes the settings of two Ethernet ports and collects a description of the machine.
// Files, programs, interfaces and routes are reached through one shared host pointer, so a host
// must be installed before the calls can do real work. Text that comes back is cut into lines and
// fields and then parsed as numbers. The DHCP state, worked out from the process list and the
// client's process-id file, decides whether a client is stopped, started or left alone. A manual
// change runs in a fixed order: stop the client, delete routes, set the address, add the gateway,
// write the name servers.
PxSint32 jxOsinfoDebugLevel = 0;

namespace {

constexpr const char* kModule = "jx_osinfo";
constexpr const char* kResolvConf = "/etc/resolv.conf";
constexpr const char* kRouteTable = "/proc/net/route";
// Also the size of the buffer that callers of getRoutingTablesString must supply, terminating zero
// included.
constexpr PxUint32 kRouteTextSize = 10240;

// ---- [host] ---------------------------------------------------------------------------------
JxOsinfoHost* s_host = nullptr;
// Program paths (constant-initialised: nothing here runs before main).
char s_dhcpClient[256] = "/sbin/dhcpcd";
// Both paths keep these defaults until jxOsinfoSetProgramPaths accepts a replacement.
char s_pciLister[256] = "/sbin/lspci";

// Debug-level messages to standard error.
template <class... A>
void Debug(const char* fmt, A... args)
{
    if (jxOsinfoDebugLevel > 0) jxMessagePrint(JX_MESSAGE_STDERR, fmt, args...);
}

// Longer files are cut to the limit without an error, and an empty file still counts as read. The
// text is left unchanged on failure. The buffer has one byte more than the limit because the host
// spends the last one on the terminating zero.
bool ReadText(const char* path, std::string& text, PxUint32 limit = 65536)
{
    if (!s_host) return false;
    std::vector<char> buffer(limit + 1, 0);
    const PxSint32 n = s_host->ReadFile(path, buffer.data(), limit + 1);
    if (n < 0) return false;
    text.assign(buffer.data(), size_t(n) < limit ? size_t(n) : limit);
    return true;
}

// Runs a program; false when it could not run. Output cut to `limit` bytes.
bool RunProgram(std::initializer_list<const char*> args, std::string* output = nullptr, PxUint32 limit = 65536)
{
    if (!s_host) return false;
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    std::vector<char> buffer(limit + 1, 0);
    // Only a negative result is a failure here; a program that ran and exited with a non-zero
    // status still returns true with its output.
    if (s_host->Run(argv.data(), buffer.data(), limit + 1) < 0) return false;
    // The host returns an exit status and not a length, so the output ends at the first zero byte.
    // The buffer starts zeroed, which makes that hold for short or empty output.
    if (output) output->assign(buffer.data(), strnlen(buffer.data(), limit));
    return true;
}

void SleepMilli(PxUint32 milli) { PxClockSleepMicro(PxUint64(milli) * 1000u); }

// ---- [text] ---------------------------------------------------------------------------------
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The pattern is a plain substring, not a regular expression, and matching lines keep their order.
std::vector<std::string> Grep(const std::string& pattern, const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : Lines(text))
        if (line.find(pattern) != std::string::npos) out.push_back(line);
    return out;
}

// The n-th white-space separated field (from 1); a field counts only when
// white space follows it, as the cabinet's helper read fields.
bool Awk(PxSint32 n, const std::string& text, std::string& out)
{
    if (n < 1) return false;
    PxSint32 index = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isspace(PxUint8(text[i]))) ++i;
        const size_t start = i;
        while (i < text.size() && !isspace(PxUint8(text[i]))) ++i;
        // Reaching the end of the text inside a field means no white space follows it, so "a b"
        // has a field 1 but no field 2. Field adds a space to the line to make its last field
        // count.
        if (i == start || i >= text.size()) return false;
        if (++index == n) {
            out = text.substr(start, i - start);
            if (out.size() > 510) {
                Debug("%s:%s: output overflow\n", kModule, "awk");
                return false;
            }
            return true;
        }
    }
    return false;
}

// A field as the awk program prints it: the line's end also ends a field.
std::string Field(const std::string& line, PxSint32 n)
{
    std::string out;
    return Awk(n, line + " ", out) ? out : std::string();
}

// The bytes are laid down in memory order, so the result is in network byte order whatever the
// processor's own order is.
PxUint32 Address(PxUint8 a, PxUint8 b, PxUint8 c, PxUint8 d)
{
    const PxUint8 bytes[4] = {a, b, c, d};
    PxUint32 v;
    memcpy(&v, bytes, 4);
    return v;
}

std::string CopyText(const std::string& text, size_t field)
{
    return text.substr(0, text.size() < field - 1 ? text.size() : field - 1);
}

// The field is cleared first and at most size - 1 bytes are copied, so the text is cut to fit and
// a terminating zero remains. CopyText with 65 followed by a 64-byte field therefore keeps 63
// characters.
void Store(char* field, size_t size, const std::string& text)
{
    memset(field, 0, size);
    memcpy(field, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

// ---- [processes] ----------------------------------------------------------------------------
// "pid command line" for each process whose command line holds the pattern.
bool Pgrep(const std::string& pattern, std::string& out)
{
    out.clear();
    if (!s_host) return false;
    std::vector<std::string> pids;
    auto entry = [](void* ctx, const char* name, PxBool isDirectory) {
        // Directories under /proc with purely numeric names are the processes; other entries are
        // passed over.
        if (!isDirectory || !*name) return;
        for (const char* p = name; *p; ++p)
            if (*p < '0' || *p > '9') return;
        static_cast<std::vector<std::string>*>(ctx)->push_back(name);
    };
    if (s_host->ListDirectory("/proc", entry, &pids) < 0) return false;
    bool found = false;
    for (const std::string& pid : pids) {
        char cmdline[512];
        const std::string path = "/proc/" + pid + "/cmdline";
        const PxSint32 n = s_host->ReadFile(path.c_str(), cmdline, sizeof cmdline);
        // A process may end between the listing and this read, and kernel threads have an empty
        // command line; both are skipped.
        if (n <= 0) continue;
        std::string line(cmdline, size_t(n));
        // The kernel separates the arguments with zero bytes; as spaces they form one searchable
        // line that strtol and Field can also read.
        for (char& c : line)
            if (c == 0) c = ' ';
        if (line.find(pattern) == std::string::npos) continue;
        const std::string row = pid + " " + line + "\n";
        // The result stays below 512 bytes. The first row that does not fit ends the search, so
        // matching processes after it are not reported.
        if (out.size() + row.size() >= 512) break;
        out += row;
        found = true;
    }
    return found;
}

}  // namespace

// The pointer is only stored, never deleted here, so the caller keeps ownership and must keep the
// host alive while it is installed. The returned previous host lets a caller put it back.
JxOsinfoHost* jxOsinfoSetHost(JxOsinfoHost* host)
{
    JxOsinfoHost* previous = s_host;
    s_host = host;
    return previous;
}

JxOsinfoHost* jxOsinfoGetHost() { return s_host; }

// Each path is judged on its own. A null, relative or too long path (256 characters or more) is
// ignored without a message and the earlier setting stays.
void jxOsinfoSetProgramPaths(const char* dhcpClient, const char* pciLister)
{
    // Only absolute paths: nothing is looked up through a search path.
    if (dhcpClient && dhcpClient[0] == '/' && strlen(dhcpClient) < sizeof s_dhcpClient) strcpy(s_dhcpClient, dhcpClient);
    if (pciLister && pciLister[0] == '/' && strlen(pciLister) < sizeof s_pciLister) strcpy(s_pciLister, pciLister);
}

PxSint32 NetworkInterfaceName(PxSint32 n, char* out)
{
    if (!out) {
        Debug("%s: Arg Error.\n", "NetworkInterfaceName");
        return -1;
    }
    // Only the low byte of the number counts: 256 selects eth0, while -1 becomes 255 and is
    // refused. Other functions test PxUint8(n) in the same way so that they agree with the name
    // chosen here.
    const PxUint8 low = PxUint8(n);
    if (low > 1) {
        memset(out, 0, 4);
        return -1;
    }
    // All 16 bytes are set, not just the name, because Route later copies the full 16 bytes into a
    // route's device field.
    memset(out, 0, 16);
    strcpy(out, low == 0 ? "eth0" : "eth1");
    return 0;
}

namespace {

// The interface's name, or false (with the module's message).
bool InterfaceName(PxSint32 n, char* name, const char* step)
{
    if (NetworkInterfaceName(n, name) != 0) {
        Debug("%s:%s: failed NetworkInterfaceName\n", kModule, step);
        return false;
    }
    return true;
}

std::string PidFile(const char* name) { return std::string("/var/run/dhcpcd-") + name + ".pid"; }

// Polls until the client's state reads `state`, for at most `milli` ms.
bool WaitState(PxSint32 n, PxSint32 state, PxUint32 milli)
{
    // The bound counts rounds: 3000 allows 3001 checks with a 1 ms sleep after each failed one.
    // The time spent scanning the processes in each check comes on top.
    for (PxUint32 t = 0; t <= milli; ++t) {
        if (jxOsinfoGetDhcpStatusNic(n, nullptr) == state) return true;
        SleepMilli(1);
    }
    return false;
}

PxSint32 NetRequest(JxNetRequest request, const char* name, PxUint32* value, const char* step)
{
    // Without a host the request fails with -1, which the message then shows as errno 1.
    const PxSint32 r = s_host ? s_host->NetRequest(request, name, value) : -1;
    if (r < 0) Debug("%s:%s: failed ioctl errno %d\n", kModule, step, -r);
    return r;
}

}  // namespace

// ---- [dhcp] -----------------------------------------------------------------------------------
PxSint32 jxOsinfoGetDhcpStatusNic(PxSint32 n, PxSint32* pid)
{
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoGetDhcpStatusNic")) return -1;
    std::string list;
    Pgrep(name, list);
    bool running = false;
    PxSint32 process = 0;
    for (const std::string& line : Lines(list)) {
        if (line.find("dhcpcd-bin") != std::string::npos) {
            running = true;
            process = PxSint32(strtol(line.c_str(), nullptr, 10));
            break;
        }
    }
    const std::string pidFile = PidFile(name);
    const bool hasFile = s_host && s_host->FileExists(pidFile.c_str());
    if (hasFile) {
        std::string text;
        // The file's number replaces the one from the process list, so the pid handed back may
        // come from a leftover file when the state is -1.
        if (ReadText(pidFile.c_str(), text, 64)) process = PxSint32(strtol(text.c_str(), nullptr, 10));
    }
    if (pid) *pid = process;
    if (!running) return -1;
    return hasFile ? 0 : -2;
}

PxSint32 jxOsinfoGetDhcpStatusEth0Ex(PxSint32* pid) { return jxOsinfoGetDhcpStatusNic(0, pid); }
PxSint32 jxOsinfoGetDhcpStatusEth0() { return jxOsinfoGetDhcpStatusNic(0, nullptr); }

// Starts the client detached and then polls until its process shows up, with or without the
// process-id file. Success means the client is running, not that it has obtained an address;
// callers check the state for that.
PxSint32 jxOsinfoExecDhcpNic(PxSint32 n)
{
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoExecDhcpNic")) return -1;
    const char* client = s_dhcpClient;
    const char* eth0[] = {client, name, nullptr};
    const char* eth1[] = {client, "-R", name, nullptr};
    if (!s_host || s_host->Start(PxUint8(n) == 0 ? eth0 : eth1) < 0) {
        Debug("%s: fork error.\n", "jxOsinfoExecDhcpNic");
        return -1;
    }
    // The client has started once it runs; a client that already wrote its
    // process-id file counts too. Bounded, unlike a wait for one state only.
    for (PxUint32 t = 0; t <= PxUint32(BC_CMD_TIMEOUT_MSEC); ++t) {
        const PxSint32 state = jxOsinfoGetDhcpStatusNic(n, nullptr);
        if (state == -2 || state == 0) return 0;
        SleepMilli(1);
    }
    return -1;
}

PxSint32 jxOsinfoExecDhcpEth0() { return jxOsinfoExecDhcpNic(0); }
// The argument is only tested for null; what it points to is not used.
PxSint32 jxOsinfoRequestDhcpEth0(void* any) { return any ? jxOsinfoExecDhcpEth0() : -2; }

// Returns 1 when no eth0 client is found and -1 when its process id cannot be parsed. With a
// process-id file the client program is asked to stop its own instance, and 0 is returned after a
// fixed 2 s whatever that run gave. Without the file the process is signalled directly and the
// host's result is returned.
PxSint32 jxOsinfoKillDhcpEth0()
{
    std::string list;
    if (!Pgrep("dhcpcd", list)) return 1;
    const std::vector<std::string> eth0 = Grep("eth0", list);
    if (eth0.empty()) return 1;
    // The host is not null here, since Pgrep returns false without one.
    if (s_host->FileExists(PidFile("eth0").c_str())) {
        RunProgram({s_dhcpClient, "-k", "eth0"});
        SleepMilli(2000);
        return 0;
    }
    for (const std::string& line : eth0) {
        if (line.find("dhcpcd-bin") == std::string::npos) continue;
        char* end = nullptr;
        const long pid = strtol(line.c_str(), &end, 10);
        if (end == line.c_str() || pid <= 0) return -1;
        return s_host->Kill(PxSint32(pid), SIGTERM);
    }
    return 1;
}

// ---- [addresses] --------------------------------------------------------------------------------
PxSint32 GetIpAddressNic(PxSint32 n, PxUint32* ip)
{
    char name[16];
    if (!ip || !InterfaceName(n, name, "GetIpAddressNic")) return -1;
    PxUint32 flags = 0;
    if (NetRequest(JX_NET_GET_FLAGS, name, &flags, "GetIpAddressNic") < 0) return -1;
    if (!(flags & JX_NET_FLAG_UP)) {
        *ip = Address(0, 0, 0, 1);
        return 0;
    }
    return NetRequest(JX_NET_GET_ADDR, name, ip, "GetIpAddressNic") < 0 ? -1 : 0;
}

// Address and mask are in network byte order. The interface is taken down, given its address,
// netmask and broadcast address, and then brought up. The first failed request ends the sequence,
// so a failure after the first step can leave the interface down.
PxSint32 SetIpAddressNic(PxSint32 n, PxUint32 ip, PxUint32 mask)
{
    constexpr const char* step = "SetIpAddressNic";
    char name[16];
    if (!InterfaceName(n, name, step)) return -1;
    PxUint32 flags = 0;
    if (NetRequest(JX_NET_GET_FLAGS, name, &flags, step) < 0) return -1;
    flags &= ~JX_NET_FLAG_UP;
    if (NetRequest(JX_NET_SET_FLAGS, name, &flags, step) < 0) return -1;
    if (NetRequest(JX_NET_SET_ADDR, name, &ip, step) < 0) return -1;

    // Only the leading run of one bits makes the netmask.
    const PxUint32 wanted = ntohl(mask);
    PxUint32 ones = 0;
    while (ones < 32 && (wanted & (0x80000000u >> ones))) ++ones;
    // Zero ones is handled apart because shifting a 32-bit value by 32 is undefined in C++.
    const PxUint32 hostMask = ones == 0 ? 0 : 0xFFFFFFFFu << (32 - ones);
    if (hostMask != wanted) Debug("CalcNetmask Netmask: %08X\n", hostMask);
    PxUint32 netmask = htonl(hostMask);
    if (NetRequest(JX_NET_SET_NETMASK, name, &netmask, step) < 0) return -1;
    PxUint32 broadcast = ip | ~netmask;
    if (NetRequest(JX_NET_SET_BROADCAST, name, &broadcast, step) < 0) return -1;
    // The flags are read afresh, so anything the driver changed since the interface went down is
    // kept when the two bits are added.
    if (NetRequest(JX_NET_GET_FLAGS, name, &flags, step) < 0) return -1;
    flags |= JX_NET_FLAG_UP | JX_NET_FLAG_RUNNING;
    if (NetRequest(JX_NET_SET_FLAGS, name, &flags, step) < 0) return -1;
    return 0;
}

// ---- [routes] -----------------------------------------------------------------------------------
PxSint32 getRoutingTablesString(char* out)
{
    if (!out) return -1;
    std::string text;
    if (!ReadText(kRouteTable, text, kRouteTextSize - 1)) return -1;
    Store(out, kRouteTextSize, text);
    return 0;
}

namespace {

// Routing-table lines of the interface with tabs read as spaces.
std::vector<std::string> RouteLines(const char* name)
{
    std::vector<std::string> out;
    std::vector<char> text(kRouteTextSize);
    if (getRoutingTablesString(text.data()) != 0) return out;
    // The table is searched by substring. A failed read gives an empty list, so callers see it as
    // an interface without routes.
    for (std::string line : Grep(name, text.data())) {
        for (char& c : line)
            if (c == '\t') c = ' ';
        out.push_back(line);
    }
    return out;
}

// The kernel prints each address as the raw 32-bit word it holds, so the parsed value is already
// in network byte order. On a little-endian machine 0101A8C0 is 192.168.1.1. An empty field gives
// 0.
PxUint32 Hex(const std::string& field) { return PxUint32(strtoul(field.c_str(), nullptr, 16)); }

// The name must point to at least 16 readable bytes, as filled by NetworkInterfaceName.
JxRoute Route(const char* name, PxUint32 destination, PxUint32 gateway, PxUint32 mask, PxUint32 flags)
{
    JxRoute r{destination, gateway, mask, flags, {}};
    memcpy(r.device, name, 16);
    return r;
}

// Walks a snapshot of the table, so deleting entries does not disturb the loop. The first refused
// deletion ends it and leaves the later routes in place; the outcome is only reported as a debug
// message.
void DelAllRouteNic(const char* name)
{
    constexpr const char* step = "DelAllRouteNic";
    bool failed = false, deleted = false;
    for (const std::string& line : RouteLines(name)) {
        // In the kernel's table field 2 is the destination, 3 the gateway, 4 the flags and 8 the
        // netmask, counted from 1. A destination of 0 marks the default route.
        const PxUint32 destination = Hex(Field(line, 2));
        const PxUint32 flags = Hex(Field(line, 4));
        if (!(flags & JX_ROUTE_UP)) continue;
        JxRoute route;
        PxUint32 value;
        if (destination != 0) {
            value = Hex(Field(line, 8));
            jxMessagePrint(JX_MESSAGE_STDERR, "%s:%s: destination %08X netmask %08X\n", kModule, step, destination, value);
            route = Route(name, destination, 0, value, JX_ROUTE_UP);
        } else {
            value = Hex(Field(line, 3));
            jxMessagePrint(JX_MESSAGE_STDERR, "%s:%s: destination default gateway %08X\n", kModule, step, value);
            route = Route(name, 0, 0, 0, JX_ROUTE_UP);
        }
        if (s_host->DeleteRoute(route) < 0) {
            failed = true;
            break;
        }
        if (value != 0) deleted = true;
    }
    if (failed || !deleted) Debug("%s: delete all route table error.\n", step);
}

PxUint32 DefaultGateway(const char* name, bool& found)
{
    found = false;
    for (const std::string& line : RouteLines(name)) {
        if (Hex(Field(line, 2)) != 0 || !(Hex(Field(line, 4)) & (JX_ROUTE_UP | JX_ROUTE_GATEWAY))) continue;
        found = true;
        return Hex(Field(line, 3));
    }
    return 0;
}

// Stops any DHCP client of the interface and waits up to 3 s for it to go.
void StopDhcp(PxSint32 n, const char* name)
{
    PxSint32 pid = 0;
    const PxSint32 state = jxOsinfoGetDhcpStatusNic(n, &pid);
    if (state == -2) {
        const PxSint32 r = s_host->Kill(pid, SIGTERM);
        if (r != 0) Debug("%s: kill %d returns %d?\n", "jxOsinfoModifyNetworkAdrNic", pid, r);
    } else if (state == 0) {
        RunProgram({s_dhcpClient, "-k", name});
    } else {
        return;
    }
    // Waiting matters because the caller goes on to change routes and the address, which a client
    // still running could change again. The result is not used: the caller carries on after the
    // time limit.
    WaitState(n, -1, 3000);
}

}  // namespace

// ---- [properties] -------------------------------------------------------------------------------
PxSint32 jxOsinfoGetParamByDhcpNic(PxSint32 n, PxSint32 mode)
{
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoGetParamByDhcpNic")) return -1;
    if (mode >= 2) return -2;
    const PxSint32 state = jxOsinfoGetDhcpStatusNic(n, nullptr);
    if (state == -2) return -2;
    if (state == 0) {
        if (mode == 0) return 0;
        RunProgram({s_dhcpClient, "-k", name});
        if (!WaitState(n, -1, 3000)) Debug("%s: DHCP client kill failed\n", "jxOsinfoGetParamByDhcpNic");
    }
    // Gives the interface a placeholder address and brings it up. The default route has to come
    // after this, because Linux drops an interface's routes when it goes down.
    SetIpAddressNic(n, Address(0, 0, 0, 1), Address(255, 255, 255, 0));
    if (s_host) s_host->AddRoute(Route(name, 0, Address(0, 0, 0, 1), 0, JX_ROUTE_UP | JX_ROUTE_GATEWAY));
    return jxOsinfoExecDhcpNic(n) < 0 ? -1 : -2;
}

PxSint32 jxOsinfoGetParamByDhcp(PxSint32 mode) { return jxOsinfoGetParamByDhcpNic(0, mode); }

// Returns 0 even when setting the address fails or no host is installed; only a bad interface
// number gives -1.
PxSint32 jxOsinfoModifyNetworkAdrNic(PxSint32 n, PxUint32 ip, PxUint32 mask)
{
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoModifyNetworkAdrNic")) return -1;
    if (!s_host) return 0;
    StopDhcp(n, name);
    DelAllRouteNic(name);
    // The name servers belong to eth0 alone, so changing eth1 leaves the file as it is.
    if (PxUint8(n) == 0) s_host->RemoveFile(kResolvConf);
    if (SetIpAddressNic(n, ip, mask) != 0) Debug("%s: set ip address error.\n", "jxOsinfoModifyNetworkAdrNic");
    return 0;
}

PxSint32 jxOsinfoModifyNetworkAdr(PxUint32 ip, PxUint32 mask) { return jxOsinfoModifyNetworkAdrNic(0, ip, mask); }

PxSint32 jxOsinfoModifyNetworkPropertyNic(PxSint32 n, const JX_NETWORK_PROPERTY* p)
{
    if (!p) return -2;
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoModifyNetworkPropertyNic")) return -1;
    // This call deletes the interface's old routes and takes it down for a moment, so the new
    // gateway can only be added afterwards.
    jxOsinfoModifyNetworkAdrNic(n, p->IpAddress, p->Netmask);
    if (p->Gateway != 0 && s_host)
        s_host->AddRoute(Route(name, 0, p->Gateway, 0, JX_ROUTE_UP | JX_ROUTE_GATEWAY));
    if (PxUint8(n) == 1) return 0;
    std::string conf;
    char line[64];
    // An address of 0 means none. If both are 0 the file is still written, but empty.
    for (PxUint32 dns : {p->PrimaryDns, p->SecondaryDns}) {
        if (dns == 0) continue;
        // Network byte order puts the first octet at the lowest address, so the bytes print in
        // dotted order on any processor.
        const PxUint8* b = reinterpret_cast<const PxUint8*>(&dns);
        snprintf(line, sizeof line, "nameserver %d.%d.%d.%d\n", b[0], b[1], b[2], b[3]);
        conf += line;
    }
    if (!s_host || s_host->WriteFile(kResolvConf, conf.c_str()) < 0) {
        Debug("%s: fopen failed. (fpConf)\n", "jxOsinfoModifyNetworkPropertyNic");
        return -1;
    }
    return 0;
}

PxSint32 jxOsinfoModifyNetworkProperty(const JX_NETWORK_PROPERTY* p) { return jxOsinfoModifyNetworkPropertyNic(0, p); }

// Only bit 0 of m_Flag is changed, so the caller must set the other bits beforehand. Without a
// DHCP client an unreadable address is an error; with one it becomes 0, since the address may not
// have arrived yet.
PxSint32 jxOsinfoGetNetworkPropertyNicEx(PxSint32 n, JX_SYSDATAwH_NETWORK* r)
{
    if (!r) return -2;
    char name[16];
    if (!InterfaceName(n, name, "jxOsinfoGetNetworkPropertyNicEx")) return -1;
    const PxSint32 state = jxOsinfoGetDhcpStatusNic(n, nullptr);
    PxUint32 ip = 0;
    if (state == -1) {
        r->m_Flag &= ~1u;
        if (GetIpAddressNic(n, &ip) != 0) {
            jxMessagePrint(JX_MESSAGE_STDOUT, "Failed GetIpAddress()");
            return -1;
        }
    } else {
        r->m_Flag |= 1u;
        if (state == 0 && GetIpAddressNic(n, &ip) != 0) ip = 0;
    }
    r->m_IpAddress = ip;

    PxUint32 flags = 0, netmask = 0;
    if (NetRequest(JX_NET_GET_FLAGS, name, &flags, "GetNetmaskNic") == 0 && (flags & JX_NET_FLAG_UP))
        NetRequest(JX_NET_GET_NETMASK, name, &netmask, "GetNetmaskNic");
    r->m_SubnetMask = netmask;
    bool found = false;
    r->m_Gateway = DefaultGateway(name, found);

    PxSint32 result = 0;
    r->m_PrimaryDns = r->m_SecondaryDns = 0;
    std::string conf;
    if (PxUint8(n) == 0 && ReadText(kResolvConf, conf)) {
        const std::vector<std::string> servers = Grep("nameserver", conf);
        in_addr a;
        if (!servers.empty() && inet_aton(Field(servers[0], 2).c_str(), &a)) r->m_PrimaryDns = a.s_addr;
        if (servers.size() >= 2) {
            if (inet_aton(Field(servers[1], 2).c_str(), &a)) {
                // A second server equal to the first is reported as none. An unreadable second
                // entry makes the result -1, though the rest of the record is filled in, while an
                // unreadable first entry only leaves 0.
                r->m_SecondaryDns = a.s_addr == r->m_PrimaryDns ? 0 : a.s_addr;
            } else {
                result = -1;
            }
        }
    }
    return result;
}

PxSint32 jxOsinfoGetNetworkPropertyEth0(JX_SYSDATAwH_NETWORK* r) { return jxOsinfoGetNetworkPropertyNicEx(0, r); }

// Returns 0 only for a DHCP address that has arrived, -2 for DHCP without one, and -1 when bit 0
// is clear. In that last case the output is already filled with the static settings; when the
// inner query fails it is not touched.
PxSint32 jxOsinfoGetNetworkPropertyNic(PxSint32 n, JX_NETWORK_PROPERTY* out)
{
    JX_SYSDATAwH_NETWORK r;
    memset(&r, 0, sizeof r);
    const PxSint32 result = jxOsinfoGetNetworkPropertyNicEx(n, &r);
    if (result != 0) return result;
    if (!out) return -2;
    out->Flag = r.m_Flag;
    out->IpAddress = r.m_IpAddress;
    out->Netmask = r.m_SubnetMask;
    out->Gateway = r.m_Gateway;
    out->PrimaryDns = r.m_PrimaryDns;
    out->SecondaryDns = r.m_SecondaryDns;
    if (!(r.m_Flag & 1u)) return -1;
    return r.m_IpAddress == 0 ? -2 : 0;
}

PxSint32 jxOsinfoGetNetworkProperty(JX_NETWORK_PROPERTY* out) { return jxOsinfoGetNetworkPropertyNic(0, out); }

// ---- [system] -----------------------------------------------------------------------------------
PxSint32 jxOsinfoGetBoardType()
{
    std::string text;
    if (!ReadText("/proc/cpuinfo", text)) return -1;
    const std::vector<std::string> names = Grep("model name", text);
    if (names.empty()) return -1;
    // The model lines of all processors are searched together, and Pentium 4 is tested before
    // Celeron.
    std::string all;
    for (const std::string& line : names) all += line + "\n";
    if (all.find("Pentium(R) 4") != std::string::npos) return 1;
    if (all.find("Celeron(R)") != std::string::npos) return 2;
    return 0;
}

namespace {

// The sound-card text: lister lines holding the pattern, each cut at "%" to
// its third field when it has one, as the cabinet's pipeline did.
std::string SoundLines(const std::string& listing, const std::string& pattern)
{
    std::string out;
    for (const std::string& line : Grep(pattern, listing)) {
        if (line.find('%') == std::string::npos) {
            out += line + "\n";
            continue;
        }
        size_t start = 0;
        // Moves past two percent signs: "a%b%c%d" gives "c". With a single sign there is no third
        // field and an empty line is added.
        for (int f = 1; f < 3 && start != std::string::npos; ++f) {
            start = line.find('%', start);
            if (start != std::string::npos) ++start;
        }
        std::string field;
        if (start != std::string::npos) field = line.substr(start, line.find('%', start) - start);
        out += field + "\n";
    }
    return out;
}

}  // namespace

// The structure is cleared first and most sources are optional: one that cannot be read leaves its
// fields zero or empty. Only a missing /proc/meminfo stops the work early, with just the kernel
// release possibly filled.
PxSint32 jxOsinfoGetSystemInformation(JX_SYSTEM_INFORMATION* info)
{
    if (!info) return 0;
    memset(info, 0, sizeof *info);
    std::string text;

    if (ReadText("/proc/sys/kernel/osrelease", text, 16)) Store(info->KernelRelease, sizeof info->KernelRelease, text);

    if (!ReadText("/proc/meminfo", text)) return 0;
    const std::vector<std::string> mem = Grep("MemTotal", text);
    // The kernel gives the size in kB, so 515000 becomes 502 MiB, rounded down.
    if (!mem.empty()) info->MemorySize = PxUint32(strtoul(Field(mem[0], 2).c_str(), nullptr, 10) / 1024);

    if (ReadText("/proc/pci", text)) {
        // The line after the bus 1 device 0 header, numbered as grep -n -A 1 shows it.
        const std::vector<std::string> lines = Lines(text);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].find("Bus  1, device   0, function  0:") == std::string::npos) continue;
            // The number is that of the following line, counted from 1. When that line is
            // indented, the prefix forms a field of its own, so field 6 is the line's fifth word.
            const std::string shown = std::to_string(i + 2) + "-" + lines[i + 1];
            const std::string name = Field(shown, 6);
            if (!name.empty()) Store(info->GraphicsCard, sizeof info->GraphicsCard, CopyText(name + "\n", 65));
            break;
        }
    }

    if (ReadText("/proc/driver/nvidia/cards/0", text)) {
        for (const std::string& line : Grep("Video BIOS:", text)) {
            const size_t tab = line.find('\t');
            // Skips the tab and one character after it. The length test keeps substr from throwing
            // on a line that ends at the tab.
            if (tab != std::string::npos && tab + 2 <= line.size())
                Store(info->VideoBiosVersion, sizeof info->VideoBiosVersion, CopyText(line.substr(tab + 2), 65));
            break;
        }
    }

    std::string listing;
    const bool listed = RunProgram({s_pciLister}, &listing);
    if (listed) {
        std::string sound = SoundLines(listing, "Multimedia audio controller: %Creative");
        // The first pattern is the narrower one; a result under 10 bytes counts as no match, and
        // any multimedia audio controller is taken instead.
        if (sound.size() < 10) sound = SoundLines(listing, "Multimedia audio controller:");
        Store(info->SoundCard, sizeof info->SoundCard, CopyText(sound, 65));
    }

    // The capacity is in 512-byte sectors, 2048 to the MiB: 78140160 sectors give 38154.
    if (ReadText("/proc/ide/hdb/capacity", text))
        info->DiskCapacity = PxUint32(strtoul(text.c_str(), nullptr, 10) / 2048);
    if (ReadText("/proc/ide/hdb/model", text, 64)) Store(info->DiskModel, sizeof info->DiskModel, text);

    if (ReadText("/boot/version", text, 8) && !text.empty()) {
        // Eight hexadecimal digits fill the 32 bits exactly: "01020304" gives major 1, minor 2 and
        // build 0304, shown as "1.02(BUILD 0304)".
        const PxUint32 v = PxUint32(strtoul(text.c_str(), nullptr, 16));
        info->BootVersionMajor = PxUint8(v >> 24);
        info->BootVersionMinor = PxUint8(v >> 16);
        info->BootVersionBuild = PxUint16(v);
        char version[64];
        snprintf(version, sizeof version, "%X.%02X(BUILD %04X)", info->BootVersionMajor, info->BootVersionMinor,
                 info->BootVersionBuild);
        Store(info->BootVersion, sizeof info->BootVersion, version);
    }

    std::string modules;
    // The base board is queried only when the lister shows its device and the driver module is
    // loaded. Otherwise the serial stays empty, the memory size stays 0 and the firmware version
    // reads "-.--".
    const bool board = listed && listing.find("MPC8272") != std::string::npos &&
                       ReadText("/proc/modules", modules) && modules.find("basebd") != std::string::npos;
    if (board) {
        char serial[32] = {};
        if (jxOsinfoGetBaseBoardSerialId(serial) != 0) strcpy(serial, "Unknown");
        Store(info->BaseBoardSerial, sizeof info->BaseBoardSerial, serial);
        char firm[32] = {};
        if (jxOsinfoGetBaseBoardFirmVersion(firm) != 0) strcpy(firm, "Unknown");
        Store(info->BaseBoardFirmVersion, sizeof info->BaseBoardFirmVersion, firm);
        jxOsinfoGetBaseBoardSramSize(&info->BaseBoardSramSize);
    } else {
        Store(info->BaseBoardFirmVersion, sizeof info->BaseBoardFirmVersion, "-.--");
    }
    return 1;
}
