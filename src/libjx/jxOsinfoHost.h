// The network and system-information module's seam to the machine. It reads
// files under a root the host chooses, runs programs by absolute path with an
// argument vector (never through a shell), and makes the interface and route
// requests. Nothing is registered by default: every operation then fails and
// nothing on the machine is read or changed. Tests install a fake.
#pragma once
#include "PxTypes.h"

enum JxNetRequest : PxSint32 {
    JX_NET_GET_FLAGS,
    JX_NET_SET_FLAGS,
    JX_NET_GET_ADDR,
    JX_NET_SET_ADDR,
    JX_NET_GET_NETMASK,
    JX_NET_SET_NETMASK,
    JX_NET_SET_BROADCAST,
};

// Interface flags as the requests carry them.
constexpr PxUint32 JX_NET_FLAG_UP = 0x01;
constexpr PxUint32 JX_NET_FLAG_RUNNING = 0x40;
// Route flags.
constexpr PxUint32 JX_ROUTE_UP = 0x1;
constexpr PxUint32 JX_ROUTE_GATEWAY = 0x2;

struct JxRoute {
    PxUint32 destination;   // network byte order
    PxUint32 gateway;
    PxUint32 mask;
    PxUint32 flags;
    char     device[16];
};

class JxOsinfoHost {
public:
    virtual ~JxOsinfoHost() = default;
    // Reads up to size - 1 bytes of a file and ends them with a zero byte;
    // the count, or -1 when it cannot be opened.
    virtual PxSint32 ReadFile(const char* path, char* out, PxUint32 size) = 0;
    virtual PxSint32 WriteFile(const char* path, const char* text) = 0;   // 0 or -1
    virtual PxSint32 RemoveFile(const char* path) = 0;                    // 0 or -1
    virtual PxBool   FileExists(const char* path) = 0;
    // Calls `entry` for each entry of a directory; 0, or -1 when it cannot be read.
    virtual PxSint32 ListDirectory(const char* path, void (*entry)(void* ctx, const char* name, PxBool isDirectory),
                                   void* ctx) = 0;
    // Runs argv[0] (an absolute path) with the vector, capturing up to
    // size - 1 bytes of its standard output; its exit status, or -1.
    virtual PxSint32 Run(const char* const* argv, char* out, PxUint32 size) = 0;
    // Starts argv[0] detached from the caller; 0 or -1.
    virtual PxSint32 Start(const char* const* argv) = 0;
    virtual PxSint32 Kill(PxSint32 pid, PxSint32 signal) = 0;            // 0 or -1
    // An interface request; 0, or a negative error number.
    virtual PxSint32 NetRequest(JxNetRequest request, const char* device, PxUint32* value) = 0;
    virtual PxSint32 AddRoute(const JxRoute& route) = 0;                 // 0 or a negative error number
    virtual PxSint32 DeleteRoute(const JxRoute& route) = 0;
};

JxOsinfoHost* jxOsinfoSetHost(JxOsinfoHost* host);   // returns the previous one
JxOsinfoHost* jxOsinfoGetHost();

// Programs the module runs: absolute paths, settings of the system.
void jxOsinfoSetProgramPaths(const char* dhcpClient, const char* pciLister);
