// Network module host for the simulated cabinet.
#include "OsinfoSimHost.h"
#include "PxFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

OsinfoSimHost::OsinfoSimHost(std::string root) : m_root(std::move(root))
{
    m_interfaces.push_back({"eth0", 0x41, 0, 0, 0});
    m_interfaces.push_back({"eth1", 0x41, 0, 0, 0});
}

std::string OsinfoSimHost::Resolve(const char* path) const
{
    if (!path || path[0] != '/' || strstr(path, "/..") || m_root.empty()) return std::string();
    return m_root + path;
}

// ---- files --------------------------------------------------------------------------------
PxSint32 OsinfoSimHost::ReadFile(const char* path, char* out, PxUint32 size)
{
    if (!out || size == 0) return -1;
    if (path && strcmp(path, "/proc/net/route") == 0) {
        const std::string text = RouteTableText();
        const PxUint32 n = PxUint32(text.size()) < size - 1 ? PxUint32(text.size()) : size - 1;
        memcpy(out, text.data(), n);
        out[n] = 0;
        return PxSint32(n);
    }
    const std::string full = Resolve(path);
    if (full.empty()) return -1;
    // A directory or a named pipe in place of the file is no file.
    FILE* file = PxFileOpenRegular(full.c_str());
    if (!file) return -1;
    const size_t done = fread(out, 1, size - 1, file);
    fclose(file);
    out[done] = 0;
    return PxSint32(done);
}

PxSint32 OsinfoSimHost::WriteFile(const char* path, const char* text)
{
    const std::string full = Resolve(path);
    if (full.empty() || !text) return -1;
    // Never waits: a pipe without a reader refuses at once, one with a reader
    // (or a directory) is no file and is left alone.
    const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
        close(fd);
        return -1;
    }
    const size_t len = strlen(text);
    size_t done = 0;
    while (done < len) {
        const ssize_t n = write(fd, text + done, len - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    close(fd);
    return done == len ? 0 : -1;
}

PxSint32 OsinfoSimHost::RemoveFile(const char* path)
{
    const std::string full = Resolve(path);
    return !full.empty() && unlink(full.c_str()) == 0 ? 0 : -1;
}

PxBool OsinfoSimHost::FileExists(const char* path)
{
    const std::string full = Resolve(path);
    struct stat st;
    return !full.empty() && stat(full.c_str(), &st) == 0 ? 1 : 0;
}

PxSint32 OsinfoSimHost::ListDirectory(const char* path, void (*entry)(void*, const char*, PxBool), void* ctx)
{
    const std::string full = Resolve(path);
    if (full.empty() || !entry) return -1;
    DIR* dir = opendir(full.c_str());
    if (!dir) return -1;
    while (dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        const std::string child = full + "/" + e->d_name;
        const bool isDir = stat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        entry(ctx, e->d_name, isDir ? 1 : 0);
    }
    closedir(dir);
    return 0;
}

// ---- programs -------------------------------------------------------------------------------
namespace {

bool Absolute(const char* const* argv) { return argv && argv[0] && argv[0][0] == '/'; }

// In the child after fork: only calls that are safe there.
[[noreturn]] void ExecChild(const char* const* argv, int out)
{
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        dup2(null, 2);
    }
    execv(argv[0], const_cast<char* const*>(argv));
    _exit(127);
}

}  // namespace

PxSint32 OsinfoSimHost::Run(const char* const* argv, char* out, PxUint32 size)
{
    if (!Absolute(argv) || !out || size == 0) return -1;
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFd[0]);
        close(pipeFd[1]);
        return -1;
    }
    if (pid == 0) ExecChild(argv, pipeFd[1]);
    close(pipeFd[1]);
    PxUint32 done = 0;
    char sink[256];
    for (;;) {
        // Read to the end so the program never blocks on a full pipe.
        char* at = done < size - 1 ? out + done : sink;
        const size_t room = done < size - 1 ? size - 1 - done : sizeof sink;
        const ssize_t n = read(pipeFd[0], at, room);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (at != sink) done += PxUint32(n);
    }
    close(pipeFd[0]);
    out[done] = 0;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PxSint32 OsinfoSimHost::Start(const char* const* argv)
{
    if (!Absolute(argv)) return -1;
    // Detach the way a daemon does: the first child starts a new session and
    // forks the program, then leaves at once so nothing is left to reap.
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) ExecChild(argv, -1);
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// The process table the module reads lies under the simulated root, so its
// process ids name nothing on this machine: they are never signalled.
PxSint32 OsinfoSimHost::Kill(PxSint32, PxSint32) { return -1; }

// ---- simulated interfaces and routes -------------------------------------------------------
OsinfoSimHost::Interface* OsinfoSimHost::Find(const char* device)
{
    for (Interface& i : m_interfaces)
        if (device && i.name == device) return &i;
    return nullptr;
}

PxSint32 OsinfoSimHost::NetRequest(JxNetRequest request, const char* device, PxUint32* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Interface* i = Find(device);
    if (!i || !value) return -ENODEV;
    switch (request) {
    case JX_NET_GET_FLAGS: *value = i->flags; break;
    case JX_NET_SET_FLAGS: i->flags = *value; break;
    case JX_NET_GET_ADDR: *value = i->addr; break;
    case JX_NET_SET_ADDR: i->addr = *value; break;
    case JX_NET_GET_NETMASK: *value = i->netmask; break;
    case JX_NET_SET_NETMASK: i->netmask = *value; break;
    case JX_NET_SET_BROADCAST: i->broadcast = *value; break;
    default: return -EINVAL;
    }
    return 0;
}

PxSint32 OsinfoSimHost::AddRoute(const JxRoute& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Find(route.device)) return -ENODEV;
    m_routes.push_back(route);
    return 0;
}

PxSint32 OsinfoSimHost::DeleteRoute(const JxRoute& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (strncmp(it->device, route.device, sizeof it->device) == 0 && it->destination == route.destination &&
            (route.destination == 0 || it->mask == route.mask)) {
            m_routes.erase(it);
            return 0;
        }
    }
    return -ESRCH;
}

std::string OsinfoSimHost::RouteTableText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string text = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    char line[160];
    for (const JxRoute& r : m_routes) {
        snprintf(line, sizeof line, "%.15s\t%08X\t%08X\t%04X\t0\t0\t0\t%08X\t0\t0\t0\n", r.device, r.destination,
                 r.gateway, r.flags, r.mask);
        text += line;
    }
    return text;
}
