// The base-board driver's requests and records, as the driver defines them.
// Shared by the transport and by any device that stands in for the driver.
#pragma once
#include "PxTypes.h"

#include <cstddef>

// Driver request numbers.
enum : PxUint32 {
    BC_IOCTL_GET_VERSION   = 0x8004BC02u,  // 4 version bytes out
    BC_IOCTL_START         = 0x300u,       // old and 0.15: start the command interface
    BC_IOCTL_WRITE_HOST    = 0x100u,       // old: write a host command
    BC_IOCTL_HOST_STATUS   = 0x101u,       // old: host-command area status, bit 31 busy
    BC_IOCTL_READ_TARGET   = 0x201u,       // old: read one target command (32 bytes)
    BC_IOCTL_SEND_COMMAND  = 0xC020BC06u,  // 0.15+: send, word 0 out = bit 31 | id
    BC_IOCTL_POLL_ACK      = 0xC020BC07u,  // 0.15+: poll the acknowledgement of word 0's id
    BC_IOCTL_SHM_ALLOC     = 0xBC0Au,      // 1.00: size in, offset out
    BC_IOCTL_SHM_FREE      = 0xBC0Bu,      // 1.00: offset in
    BC_IOCTL_SET_POSITION  = 0x400u,       // window position (value argument)
    BC_IOCTL_SRAM_WRITE    = 0x600u,       // BC_SRAM_WRITE
    BC_IOCTL_SRAM_READ     = 0x601u,       // BC_SRAM_READ
    BC_IOCTL_SRAM_SIZE     = 0x8004BC0Cu,  // 32-bit size out
};

// Driver versions: byte 0 (major) highest.
constexpr PxUint32 BC_DRIVER_VERSION_015 = 0x00150000u;
constexpr PxUint32 BC_DRIVER_VERSION_100 = 0x01000000u;

// Shared-memory window: 512 KiB; the board sees it at this address plus the offset.
constexpr PxUint32 BC_SHM_SIZE = 0x80000u;
constexpr PxUint32 BC_SHM_BOARD_ADDRESS = 0x00F00000u;

// A command: word 0 the code (bits 0-23), words 1-7 its arguments.
struct BC_COMMAND {
    PxUint32 data[8];
};
static_assert(sizeof(BC_COMMAND) == 32);

// An acknowledgement: word 0 id / bit 31 answered, word 1 the result
// (negative failure, 0 not yet, positive done), words 2-7 result words 0-5.
struct BC_ACK {
    PxUint32 data[8];
};
static_assert(sizeof(BC_ACK) == 32);

constexpr PxUint32 BC_ACK_DONE = 0x80000000u;
constexpr PxUint32 BC_RESULT_WORDS = 6;

// SRAM copies. The driver on the cabinet took 32-bit addresses; this is the
// native record of our driver interface (in-process, never persisted).
struct BC_SRAM_WRITE {
    PxUint32    dst;     // SRAM offset
    PxUint32    len;
    const void* src;
};
struct BC_SRAM_READ {
    void*    dst;
    PxUint32 src;        // SRAM offset
    PxUint32 len;
};
