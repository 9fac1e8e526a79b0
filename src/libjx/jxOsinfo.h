// OS information and network settings of the cabinet: the two Ethernet
// ports (eth0, eth1), their addresses, routes and name servers, the DHCP
// client, the processor kind and a description of the machine. Everything
// goes through the host of jxOsinfoHost.h.
#pragma once
#include "PxTypes.h"
#include "jxSysData.h"

extern PxSint32 jxOsinfoDebugLevel;   // messages above 0; nothing raises it

struct JX_NETWORK_PROPERTY {
    PxUint32 Flag;          // bit 0: the address comes from DHCP
    PxUint32 IpAddress;     // IPv4 addresses in network byte order
    PxUint32 Netmask;
    PxUint32 Gateway;
    PxUint32 PrimaryDns;
    PxUint32 SecondaryDns;
};

struct JX_SYSTEM_INFORMATION {
    char     KernelRelease[32];
    PxUint8  BootVersionMajor;
    PxUint8  BootVersionMinor;
    PxUint16 BootVersionBuild;
    char     BootVersion[24];
    PxUint32 MemorySize;          // MiB
    char     DiskModel[64];
    PxUint32 DiskCapacity;        // MiB
    char     BaseBoardSerial[64];
    char     BaseBoardFirmVersion[64];
    PxUint32 BaseBoardSramSize;   // bytes
    char     GraphicsCard[64];
    char     SoundCard[64];
    char     VideoBiosVersion[64];
};

// The device name of interface 0 ("eth0") or 1 ("eth1") into 16 bytes; 0 or -1.
PxSint32 NetworkInterfaceName(PxSint32 n, char* out16);

PxSint32 jxOsinfoGetBoardType();                         // 1 Pentium 4, 2 Celeron, 0 other, -1 unknown
PxSint32 jxOsinfoGetSystemInformation(JX_SYSTEM_INFORMATION* info);   // 1, or 0 without /proc/meminfo

// DHCP client state: 0 configured, -2 still asking, -1 not running.
PxSint32 jxOsinfoGetDhcpStatusNic(PxSint32 n, PxSint32* pid);
PxSint32 jxOsinfoGetDhcpStatusEth0Ex(PxSint32* pid);
PxSint32 jxOsinfoGetDhcpStatusEth0();
PxSint32 jxOsinfoExecDhcpNic(PxSint32 n);                // 0 started, -1
PxSint32 jxOsinfoExecDhcpEth0();
PxSint32 jxOsinfoRequestDhcpEth0(void* any);             // -2 for null
PxSint32 jxOsinfoKillDhcpEth0();
PxSint32 jxOsinfoGetParamByDhcpNic(PxSint32 n, PxSint32 mode);   // mode 0 query, 1 restart
PxSint32 jxOsinfoGetParamByDhcp(PxSint32 mode);

PxSint32 jxOsinfoModifyNetworkAdrNic(PxSint32 n, PxUint32 ip, PxUint32 mask);
PxSint32 jxOsinfoModifyNetworkAdr(PxUint32 ip, PxUint32 mask);
PxSint32 jxOsinfoModifyNetworkPropertyNic(PxSint32 n, const JX_NETWORK_PROPERTY* property);
PxSint32 jxOsinfoModifyNetworkProperty(const JX_NETWORK_PROPERTY* property);
PxSint32 jxOsinfoGetNetworkPropertyNicEx(PxSint32 n, JX_SYSDATAwH_NETWORK* record);
PxSint32 jxOsinfoGetNetworkPropertyEth0(JX_SYSDATAwH_NETWORK* record);
PxSint32 jxOsinfoGetNetworkPropertyNic(PxSint32 n, JX_NETWORK_PROPERTY* out);
PxSint32 jxOsinfoGetNetworkProperty(JX_NETWORK_PROPERTY* out);

PxSint32 GetIpAddressNic(PxSint32 n, PxUint32* ip);
PxSint32 SetIpAddressNic(PxSint32 n, PxUint32 ip, PxUint32 mask);
// The routing table's text into 10240 bytes (longer text is dropped); 0 or -1.
PxSint32 getRoutingTablesString(char* out10240);
