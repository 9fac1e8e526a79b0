// Cabinet-wide system records kept in the backup devices. Only the network
// record is defined so far; the other records join it here.
#pragma once
#include "PxTypes.h"

#include <cstddef>

// Network settings of one Ethernet port, 32 bytes. Addresses are IPv4 in
// network byte order, as the C library's address parser gives them.
#pragma pack(push, 1)
struct JX_SYSDATAwH_NETWORK {
    PxUint32 m_Crc;
    PxUint8  Rsv04[4];
    PxUint32 m_Flag;          // bit 0: the address comes from DHCP
    PxUint32 m_IpAddress;
    PxUint32 m_SubnetMask;
    PxUint32 m_Gateway;
    PxUint32 m_PrimaryDns;
    PxUint32 m_SecondaryDns;
};
#pragma pack(pop)
static_assert(sizeof(JX_SYSDATAwH_NETWORK) == 32);
static_assert(offsetof(JX_SYSDATAwH_NETWORK, m_Flag) == 8 && offsetof(JX_SYSDATAwH_NETWORK, m_SecondaryDns) == 28);
