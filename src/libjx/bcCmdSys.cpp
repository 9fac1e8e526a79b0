// Composite base-board operations: system information, the flash parameter
// block (MAC address, network record, boot line) and the property areas.
#include "bcCmd.h"
#include "bcCmd_local.h"
#include "bcLib.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Reads and rewrites what the base board keeps about itself: its system information, the flash
// parameter block and the property areas. The operations share one pattern: allocate a block in
// the shared-memory window, have the board fill it, copy between the window and local memory, and
// free the block. Writers go through RewriteParamBlock, which reads, edits and flashes the
// parameter block as a whole. The boot settings in s_boot go into the boot line, so they have to
// be set before bcCmdSysNetworkPropertyWrite for that line to carry them.
BC_BOOT_SETTINGS s_boot;   // zero until the system sets them

// Offsets inside the flash parameter block.
constexpr PxUint32 kBootLine = 0x000;
constexpr PxUint32 kMac = 0x100;
constexpr PxUint32 kIdString = 0x110;
constexpr PxUint32 kNetworkWord = 0x130;
constexpr PxUint32 kNetworkFields = 0x140;

// Turns the byte order of one 32-bit word round in place: 12 34 56 78 becomes 78 56 34 12. It
// works on bytes, so p needs no alignment.
void ReverseWord(PxUint8* p)
{
    PxUint8 t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

// Board memory into the window: request once, then poll until answered.
PxSint32 MemRead(PxUint32 shmOffset, PxUint32 address, PxUint32 count)
{
    const PxSint32 id = bcCmdMemReadReq(shmOffset, address, count);
    return bcCmdPollUntilDone(bcCmdMemReadRet, id);
}

}  // namespace

void bcCmdSetBootSettings(const BC_BOOT_SETTINGS* settings)
{
    if (settings) {
        s_boot = *settings;
        // Settings come from outside: make every text end inside its field.
        s_boot.HostName[sizeof s_boot.HostName - 1] = 0;
        s_boot.HostAddress[sizeof s_boot.HostAddress - 1] = 0;
        s_boot.ImageName[sizeof s_boot.ImageName - 1] = 0;
        s_boot.UserName[sizeof s_boot.UserName - 1] = 0;
        s_boot.Password[sizeof s_boot.Password - 1] = 0;
    } else {
        // A null pointer returns the settings to their start state, and later boot lines then have
        // empty names.
        memset(&s_boot, 0, sizeof s_boot);
    }
}

PxSint32 bcCmdSysInfoGet(BC_SYS_INFO* info)
{
    if (!info) return 0;
    const PxUint32 block = bcShmAlloc(1024);
    if (!block) return 0;
    const PxSint32 id = bcCmdSend(BC_CMD_SYS_INFO, block, 1024);
    // The id is not checked here, because bcWaitAck answers a negative id with a negative result,
    // which ends in ok = 0.
    const PxSint32 r = bcWaitAck(id, nullptr, 0);
    PxSint32 ok = 0;
    if (r > 0 && bcShmCopyFrom(info, block, sizeof *info) == PxSint32(sizeof *info)) {
        PxUint8* bytes = reinterpret_cast<PxUint8*>(info);
        // Six words in two runs, bytes 32-43 and 64-75, are turned round; the rest of the record
        // stays as the board wrote it.
        for (PxUint32 offset : {32u, 36u, 40u, 64u, 68u, 72u}) ReverseWord(bytes + offset);
        ok = 1;
    }
    bcShmFree(block);
    return ok;
}

PxSint32 bcCmdSysFlashWrite(PxUint32 flashOffset, PxUint32 shmOffset, PxUint32 count, PxUint32 fourth)
{
    const PxSint32 id = bcCmdSend(BC_CMD_SYS_FLASH_WRITE, flashOffset, shmOffset, count, fourth);
    const PxSint32 r = bcWaitAck(id, nullptr, 0);
    // A zero result is folded into -1 too, so callers need only test for above 0.
    return r > 0 ? r : -1;
}

// Returns 1 only when all three reads succeed. The id string and MAC address are stored before the
// property areas are read, so after a 0 the record may be partly filled and must not be used.
PxSint32 bcCmdSysBaseboardPropertyRead(BC_BASEBOARD_PROPERTY* property)
{
    if (!property) return 0;
    const PxUint32 block = bcShmAlloc(512);
    if (!block) return 0;
    PxSint32 ok = 0;
    PxUint8 bytes[512];
    if (MemRead(block, BC_FLASH_PARAM_ADDRESS, 512) >= 0 && bcShmCopyFrom(bytes, block, 512) == 512) {
        for (PxUint32 i = 0; i < 32; ++i) {
            const PxUint8 c = bytes[kIdString + i];
            // A byte with bit 7 set, such as 0xFF, becomes 0 and so ends the text there.
            property->IdString[i] = (c & 0x80u) ? 0 : char(c);
        }
        property->IdString[31] = 0;
        memcpy(property->MacAddress, bytes + kMac, 6);
        // The same block and local buffer are reused for each area, so whatever is needed from the
        // previous read must already be copied out.
        if (MemRead(block, BC_PROPERTY_AREA1, 256) >= 0 && bcShmCopyFrom(bytes, block, 256) == 256) {
            memcpy(&property->Word[0], bytes + 0xC0, 4);
            memcpy(&property->Word[1], bytes + 0xC4, 4);
            if (MemRead(block, BC_PROPERTY_AREA2, 256) >= 0 && bcShmCopyFrom(bytes, block, 256) == 256) {
                memcpy(&property->Word[2], bytes + 0xC0, 4);
                memcpy(&property->Word[3], bytes + 0xC4, 4);
                ok = 1;
            }
        }
    }
    bcShmFree(block);
    return ok;
}

void bcCmdMakeBootLine(const BC_NETWORK_PROPERTY* p, char* line)
{
    // Formatted in full, then cut to the block's 255 characters.
    char full[512];
    snprintf(full, sizeof full,
             "motfcc(0,0)%s:target/config/ads827x/%s h=%s e=%d.%d.%d.%d:%02x%02x%02x%02x u=%s pw=%s tn=ads827x",
             s_boot.HostName, s_boot.ImageName, s_boot.HostAddress, p->IpAddress[0], p->IpAddress[1],
             p->IpAddress[2], p->IpAddress[3], p->Netmask[0], p->Netmask[1], p->Netmask[2], p->Netmask[3],
             s_boot.UserName, s_boot.Password);
    memset(line, 0, 256);
    memcpy(line, full, strnlen(full, 255));
}

namespace {

// Reads the 64 KiB parameter block, lets `change` edit it, and flashes it
// back: 1 only when the flash write was sent and the board took it.
template <class Change>
PxSint32 RewriteParamBlock(Change change)
{
    const PxUint32 block = bcShmAlloc(BC_FLASH_PARAM_SIZE);
    if (!block) return 0;
    // A failed read has to stop here: going on would flash whatever the window block happened to
    // hold over the whole parameter block.
    if (MemRead(block, BC_FLASH_PARAM_ADDRESS, BC_FLASH_PARAM_SIZE) < 0) {
        bcShmFree(block);
        return 0;
    }
    change(block);
    const PxSint32 flashed = bcCmdSysFlashWrite(BC_FLASH_PARAM_OFFSET, block, BC_FLASH_PARAM_SIZE, 0);
    bcShmFree(block);
    return flashed > 0 ? 1 : 0;
}

}  // namespace

PxSint32 bcCmdSysMacWrite(const PxUint8* mac)
{
    if (!mac) return 0;
    return RewriteParamBlock([mac](PxUint32 block) { bcShmCopyTo(block + kMac, mac, 6); });
}

PxSint32 bcCmdSysNetworkPropertyWrite(const BC_NETWORK_PROPERTY* property)
{
    if (!property) return 0;
    return RewriteParamBlock([property](PxUint32 block) {
        char line[256];
        bcCmdMakeBootLine(property, line);
        // The 256 bytes fill 0x000-0x0FF and end just before the MAC address at 0x100.
        bcShmCopyTo(block + kBootLine, line, sizeof line);
        bcShmCopyTo(block + kNetworkWord, &property->NetworkWord, 4);
        const PxUint8* fields = reinterpret_cast<const PxUint8*>(property) + 4;
        // The 20 bytes after NetworkWord go over in five 4-byte writes, to 0x140-0x153.
        for (PxUint32 i = 0; i < 20; i += 4) bcShmCopyTo(block + kNetworkFields + i, fields + i, 4);
    });
}

PxSint32 bcCmdSysNetworkPropertyRead(BC_NETWORK_PROPERTY* property)
{
    if (!property) return 0;
    const PxUint32 block = bcShmAlloc(BC_FLASH_PARAM_SIZE);
    if (!block) {
        memset(property, 0, sizeof *property);
        return 0;
    }
    PxSint32 ok = 0;
    if (MemRead(block, BC_FLASH_PARAM_ADDRESS, BC_FLASH_PARAM_SIZE) >= 0) {
        PxUint32 word = 0;
        PxUint8 fields[20];
        // Both parts are read into locals first, so the caller's record gets either a complete set
        // or, on any failure, all zeros.
        if (bcShmCopyFrom(&word, block + kNetworkWord, 4) == 4 &&
            bcShmCopyFrom(fields, block + kNetworkFields, sizeof fields) == PxSint32(sizeof fields)) {
            property->NetworkWord = word;
            memcpy(reinterpret_cast<PxUint8*>(property) + 4, fields, sizeof fields);
            ok = 1;
        }
    }
    if (!ok) memset(property, 0, sizeof *property);
    bcShmFree(block);
    return ok;
}
