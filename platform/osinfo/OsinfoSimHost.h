// The network module's host on a PC: files under a root directory (the
// cabinet's /proc, /etc, /var/run and /boot as a tree of plain files),
// programs started by absolute path with an argument vector, and simulated
// Ethernet interfaces and routes. The routing table file "/proc/net/route" is
// served from the simulated routes.
#pragma once
#include "jxOsinfoHost.h"

#include <mutex>
#include <string>
#include <vector>

class OsinfoSimHost : public JxOsinfoHost {
public:
    // `root` is prepended to every path the module reads or writes.
    explicit OsinfoSimHost(std::string root);

    PxSint32 ReadFile(const char* path, char* out, PxUint32 size) override;
    PxSint32 WriteFile(const char* path, const char* text) override;
    PxSint32 RemoveFile(const char* path) override;
    PxBool   FileExists(const char* path) override;
    PxSint32 ListDirectory(const char* path, void (*entry)(void*, const char*, PxBool), void* ctx) override;
    PxSint32 Run(const char* const* argv, char* out, PxUint32 size) override;
    PxSint32 Start(const char* const* argv) override;
    PxSint32 Kill(PxSint32 pid, PxSint32 signal) override;
    PxSint32 NetRequest(JxNetRequest request, const char* device, PxUint32* value) override;
    PxSint32 AddRoute(const JxRoute& route) override;
    PxSint32 DeleteRoute(const JxRoute& route) override;

    // The routing table as "/proc/net/route" shows it.
    std::string RouteTableText() const;

private:
    struct Interface {
        std::string name;
        PxUint32 flags, addr, netmask, broadcast;
    };
    // The path under the root; empty for a path that could leave it.
    std::string Resolve(const char* path) const;
    Interface* Find(const char* device);

    std::string m_root;
    mutable std::mutex m_mutex;
    std::vector<Interface> m_interfaces;
    std::vector<JxRoute> m_routes;
};
