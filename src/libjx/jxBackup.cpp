// Backup records over the main-board EEPROM and the base-board SRAM.
// Sections: [devices] [state] [raw] [images] [duplicated]
#include "jxBackup.h"
#include "bcLib.h"
#include "jxEeprom.h"
#include "jxHost.h"
#include "jxMessage.h"
#include "jxMisc.h"

#include <cstring>

const char* jxBackupVersion = "\njxBackup Ver.0.05 Build:" __DATE__ " " __TIME__ "\n";
// Level 1 reports failed checks; level 2 also prints each checked record and its matching
// identifiers.
PxSint32 jxBackupDebugLevel = 0;

// ---- [devices] ------------------------------------------------------------------------------
namespace {
// A multiple of 4, so that every chunk after the first keeps the word alignment of the start
// address.
constexpr PxUint32 kSramStep = 256;

// The transport wants word-aligned buffers; a caller's packed record may not be.
template <typename Step>
bool Bounced(PxUint32 length, Step step)
{
    alignas(4) PxUint8 bounce[kSramStep];
    for (PxUint32 done = 0; done < length;) {
        // The last chunk takes what is left: 600 bytes go as 256, 256 and 88. A length of 0 never
        // calls the step and counts as success.
        const PxUint32 n = length - done < kSramStep ? length - done : kSramStep;
        // Stops at the first failed chunk; the chunks before it have already been transferred.
        if (!step(bounce, done, n)) return false;
        done += n;
    }
    return true;
}
}  // namespace

// A word-aligned destination is filled by one direct transfer, any other through the bounce
// buffer. Every driver failure becomes JX_BACKUP_ERR_SRAM, which lies outside the range
// IsDeviceError tests, so duplicated records go on to their other image after it.
PxSint32 jxBackupWrapper_BbBuSramRead(PxUint32 address, void* dst, PxUint32 length)
{
    if ((uintptr_t(dst) & 3u) == 0) return bcSramCopyFrom(dst, address, length) < 0 ? JX_BACKUP_ERR_SRAM : 0;
    PxUint8* out = static_cast<PxUint8*>(dst);
    const bool ok = Bounced(length, [&](PxUint8* bounce, PxUint32 done, PxUint32 n) {
        if (bcSramCopyFrom(bounce, address + done, n) < 0) return false;
        // Copied out only once the chunk has arrived, so a failed chunk leaves its part of the
        // destination as it was.
        memcpy(out + done, bounce, n);
        return true;
    });
    return ok ? 0 : JX_BACKUP_ERR_SRAM;
}

PxSint32 jxBackupWrapper_BbBuSramWrite(const void* src, PxUint32 address, PxUint32 length)
{
    if ((uintptr_t(src) & 3u) == 0) return bcSramCopyTo(address, src, length) < 0 ? JX_BACKUP_ERR_SRAM : 0;
    const PxUint8* in = static_cast<const PxUint8*>(src);
    const bool ok = Bounced(length, [&](PxUint8* bounce, PxUint32 done, PxUint32 n) {
        memcpy(bounce, in + done, n);
        return bcSramCopyTo(address + done, bounce, n) >= 0;
    });
    return ok ? 0 : JX_BACKUP_ERR_SRAM;
}

const JX_BACKUP_DEVINFO jxBackupDevInfo_MbEeprom = {JX_EEPROM_SIZE, 1, jxEepromRead, jxEepromWrite, jxEepromCopy};
// Without a copy function, jxBackupCopy answers JX_BACKUP_ERR_UNSUPPORTED for the SRAM, whatever
// its size.
const JX_BACKUP_DEVINFO jxBackupDevInfo_BbBuSram = {0x40000, 4, jxBackupWrapper_BbBuSramRead,
                                                    jxBackupWrapper_BbBuSramWrite, nullptr};
const JX_BACKUP_DEVINFO jxBackupDevInfo_BbBuSram_2M = {0x200000, 4, jxBackupWrapper_BbBuSramRead,
                                                       jxBackupWrapper_BbBuSramWrite, nullptr};
// Has a size for the address check but no functions, so a valid request ends in
// JX_BACKUP_ERR_UNSUPPORTED and one out of range in JX_BACKUP_ERR_ADDRESS.
const JX_BACKUP_DEVINFO jxBackupDevInfo_BbEeprom = {0x2000, 1, nullptr, nullptr, nullptr};

const char* jxBackupDeviceName(const JX_BACKUP_DEVINFO* device)
{
    // Devices are told apart by the address of their description, so a copy of one of these
    // structures counts as unknown.
    if (device == &jxBackupDevInfo_BbEeprom) return "the base board's EEPROM";
    if (device != &jxBackupDevInfo_MbEeprom && device != &jxBackupDevInfo_BbBuSram &&
        device != &jxBackupDevInfo_BbBuSram_2M)
        return "an unknown device";
    return jxHostStoreName(device == &jxBackupDevInfo_MbEeprom ? JxBackupStore::MainBoardEeprom
                                                                : JxBackupStore::BaseBoardSram);
}

// ---- [state] --------------------------------------------------------------------------------
namespace {
// The CRC table is filled by jxBackupInit and zeroed by jxBackupExit. Records with a CRC must be
// written and checked between the two, since both jxBackupRecordValidate and
// jxBackupRecordCheckValid compute through it.
struct BackupState {
    PxSint32 initialised;
    PxUint32 crcTable[256];
};
BackupState s_state;

// The do-while makes the macro one statement, so it can stand in an if with an else. The arguments
// are evaluated only when the level is reached.
#define BACKUP_MESSAGE(level, ...) \
    do { if (jxBackupDebugLevel >= (level)) jxMessagePrint(JX_MESSAGE_STDERR, __VA_ARGS__); } while (0)

// Covers the image from byte 4 to its end, leaving out the CRC word itself. The size must be at
// least 4 or the subtraction wraps; callers ensure that with FitsHeader.
PxUint32 ImageCrc(const JX_BACKUP_RECORD* record, const PxUint8* image)
{
    return jxCrc32RGet(s_state.crcTable, record->m_Size - 4, image + 4, 0xFFFFFFFFu);
}

// Built byte by byte, so neither the alignment of the image nor the byte order of the machine
// matters: 78 56 34 12 reads as 0x12345678.
PxUint32 GetLe32(const PxUint8* p)
{
    return PxUint32(p[0]) | (PxUint32(p[1]) << 8) | (PxUint32(p[2]) << 16) | (PxUint32(p[3]) << 24);
}

void PutLe32(PxUint8* p, PxUint32 v)
{
    p[0] = PxUint8(v);
    p[1] = PxUint8(v >> 8);
    p[2] = PxUint8(v >> 16);
    p[3] = PxUint8(v >> 24);
}

// The identifier field follows the CRC word when there is one.
PxUint32 IdOffset(const JX_BACKUP_RECORD* record) { return record->m_bCrc ? 4u : 0u; }

// The error range of the EEPROM driver: a device failure, not a bad image.
bool IsDeviceError(PxSint32 r) { return r <= -1 && r >= -9; }
}  // namespace

PxSint32 jxBackupInit()
{
    memset(&s_state, 0, sizeof s_state);
    jxCrc32RCreateTable(s_state.crcTable);
    s_state.initialised = 1;
    return 0;
}

PxSint32 jxBackupExit()
{
    memset(&s_state, 0, sizeof s_state);
    return 0;
}

// ---- [raw] ----------------------------------------------------------------------------------
PxSint32 jxBackupIsValidAddress(const JX_BACKUP_DEVINFO* device, PxUint32 address, PxUint32 length)
{
    if (!device) return 0;
    // An alignment of 4 gives mask 3, which picks out the bits that must be zero. An alignment of
    // 0 is taken as no restriction.
    const PxUint32 mask = device->m_Align ? device->m_Align - 1 : 0;
    // The length is tested first so that the subtraction cannot wrap, and address + length is
    // never formed, so it cannot overflow. With size 0x40000 and length 8 the last valid address
    // is 0x3FFF8.
    if (length > device->m_Size || address > device->m_Size - length) return 0;
    return (address & mask) == 0 && (length & mask) == 0 ? 1 : 0;
}

PxSint32 jxBackupRead(const JX_BACKUP_DEVINFO* device, PxUint32 address, void* dst, PxUint32 length)
{
    if (!device || !dst) return JX_BACKUP_ERR_NULL;
    if (!jxBackupIsValidAddress(device, address, length)) {
        BACKUP_MESSAGE(1, "jxBackupRead: invalid address.\n");
        return JX_BACKUP_ERR_ADDRESS;
    }
    if (!device->m_pfRead) return JX_BACKUP_ERR_UNSUPPORTED;
    // The driver's result is handed on unchanged; callers here treat negative values as failure.
    return device->m_pfRead(address, dst, length);
}

PxSint32 jxBackupWrite(const JX_BACKUP_DEVINFO* device, const void* src, PxUint32 address, PxUint32 length)
{
    if (!device || !src) return JX_BACKUP_ERR_NULL;
    if (!jxBackupIsValidAddress(device, address, length)) {
        BACKUP_MESSAGE(1, "jxBackupWrite: invalid address.\n");
        return JX_BACKUP_ERR_ADDRESS;
    }
    if (!device->m_pfWrite) return JX_BACKUP_ERR_UNSUPPORTED;
    return device->m_pfWrite(src, address, length);
}

PxSint32 jxBackupCopy(const JX_BACKUP_DEVINFO* device, PxUint32 source, PxUint32 destination, PxUint32 length)
{
    if (!device) return JX_BACKUP_ERR_NULL;
    // Both ranges are measured against the one device, as a copy stays inside it.
    if (!jxBackupIsValidAddress(device, source, length) || !jxBackupIsValidAddress(device, destination, length)) {
        BACKUP_MESSAGE(1, "jxBackupCopy: invalid address.\n");
        return JX_BACKUP_ERR_ADDRESS;
    }
    if (!device->m_pfCopy) return JX_BACKUP_ERR_UNSUPPORTED;
    return device->m_pfCopy(source, destination, length);
}

// ---- [images] -------------------------------------------------------------------------------
void jxBackupCopyString(const char* source, char* destination, PxUint32 room)
{
    if (!destination || room == 0) return;
    PxUint32 i = 0;
    // Stops one short of the room to leave space for the NUL. A null source yields an empty
    // string.
    for (; source && i + 1 < room && source[i]; ++i)
        destination[i] = source[i] >= 0x20 && source[i] < 0x7F ? source[i] : '?';
    destination[i] = '\0';
}

namespace {
// An image too small for its own header fields cannot be checked or stamped.
bool FitsHeader(const JX_BACKUP_RECORD* record)
{
    // With both header fields the smallest image is 4 + 8 = 12 bytes.
    return record->m_Size >= IdOffset(record) + (record->m_bUniqId ? 8u : 0u);
}
}  // namespace

// Stamps the header into the caller's buffer, the identifier before the CRC, because the CRC
// covers the identifier field. In the other order the stored CRC would not match on the next read.
PxSint32 jxBackupRecordValidate(const JX_BACKUP_RECORD* record, void* image)
{
    if (!record || !image) return JX_BACKUP_ERR_NULL;
    if (!FitsHeader(record)) return JX_BACKUP_ERR_ADDRESS;
    PxUint8* p = static_cast<PxUint8*>(image);
    if (record->m_bUniqId) {
        char* field = reinterpret_cast<char*>(p + IdOffset(record));
        // Clearing all 8 bytes first and copying at most 7 leaves the field NUL-terminated and
        // free of old bytes: "ABC" is stored as three letters and five zeros.
        memset(field, 0, 8);
        memcpy(field, record->m_strUniqId, strnlen(record->m_strUniqId, 7));
    }
    if (record->m_bCrc) PutLe32(p, ImageCrc(record, p));
    return 0;
}

// Leaves the image unchanged and runs both checks even when the first fails. An identifier
// mismatch replaces a CRC error, so an image that fails both reports JX_BACKUP_ERR_ID.
PxSint32 jxBackupRecordCheckValid(const JX_BACKUP_RECORD* record, const void* image)
{
    if (!record || !image) return JX_BACKUP_ERR_NULL;
    if (!FitsHeader(record)) return JX_BACKUP_ERR_ADDRESS;
    const PxUint8* p = static_cast<const PxUint8*>(image);
    char recordId[8], storedId[8];
    if (jxBackupDebugLevel >= 2) {
        jxBackupCopyString(record->m_bUniqId ? record->m_strUniqId : "(none)", recordId, sizeof recordId);
        jxMessagePrint(JX_MESSAGE_STDERR, "  Record = { StartAdr=%08X, Size=%X, bCrc=%c, UniqId=%s }\n",
                       record->m_StartAdr, record->m_Size, record->m_bCrc ? 'y' : 'n', recordId);
    }
    PxSint32 result = 0;
    if (record->m_bCrc) {
        const PxUint32 computed = ImageCrc(record, p), stored = GetLe32(p);
        if (computed != stored) {
            BACKUP_MESSAGE(1, "jxBackupRecordCheckValid: crc error. NewCrc=%08X OldCrc=%08X\n", computed, stored);
            result = JX_BACKUP_ERR_CRC;
        }
    }
    if (record->m_bUniqId) {
        const char* field = reinterpret_cast<const char*>(p + IdOffset(record));
        // The messages use cleaned copies, since a damaged field may hold unprintable bytes or
        // lack a NUL.
        jxBackupCopyString(record->m_strUniqId, recordId, sizeof recordId);
        jxBackupCopyString(field, storedId, sizeof storedId);
        if (strncmp(record->m_strUniqId, field, 8) != 0) {
            BACKUP_MESSAGE(1, "jxBackupRecordCheckValid: id error. NewId=%s OldId=%s\n", recordId, storedId);
            result = JX_BACKUP_ERR_ID;
        } else {
            BACKUP_MESSAGE(2, "  NewId=%s OldId=%s\n", recordId, storedId);
        }
    }
    return result;
}

// The image is filled before it is checked, so after a CRC or identifier error the buffer holds
// the rejected bytes.
PxSint32 jxBackupRecordRead(const JX_BACKUP_RECORD* record, void* image)
{
    if (!record) return JX_BACKUP_ERR_NULL;
    const PxSint32 r = jxBackupRead(record->m_pDevInfo, record->m_StartAdr, image, record->m_Size);
    if (r < 0) return r;
    return jxBackupRecordCheckValid(record, image);
}

// Changes the caller's buffer, because the header is stamped in place before the write. Positive
// driver results are folded to 0.
PxSint32 jxBackupRecordWrite(void* image, const JX_BACKUP_RECORD* record)
{
    const PxSint32 v = jxBackupRecordValidate(record, image);
    if (v < 0) return v;
    const PxSint32 r = jxBackupWrite(record->m_pDevInfo, image, record->m_StartAdr, record->m_Size);
    return r < 0 ? r : 0;
}

PxSint32 jxBackupRecordCopy(const JX_BACKUP_RECORD* source, const JX_BACKUP_RECORD* destination)
{
    if (!source || !destination) return JX_BACKUP_ERR_NULL;
    // Only the start address is taken from the source; device and length are the destination's.
    // Both records must therefore lie on one device, and the header bytes are carried over
    // unchecked.
    return jxBackupCopy(destination->m_pDevInfo, source->m_StartAdr, destination->m_StartAdr, destination->m_Size);
}

// ---- [duplicated] ---------------------------------------------------------------------------
namespace {

PxSint32 ReadDup(const JX_BACKUP_RECORD* dup, void* image, bool idMismatchFinal)
{
    if (!dup) return JX_BACKUP_ERR_NULL;
    // A good primary is the record; only a bad one reads the copy.
    PxSint32 r = jxBackupRecordRead(&dup[0], image);
    // After a device failure the copy is not tried, and nothing is written back.
    if (r == 0 || IsDeviceError(r)) return r;
    if (idMismatchFinal && r == JX_BACKUP_ERR_ID) return r;
    r = jxBackupRecordRead(&dup[1], image);
    if (r != 0) return r;
    // Reached only when the copy passed its checks: the primary is rewritten from it, with its own
    // header stamped. If that write fails its error is returned, although the image already holds
    // the good data.
    return jxBackupRecordWrite(image, &dup[0]);
}

}  // namespace

// A foreign identifier in the primary is treated like any bad image: the copy is read and, if
// good, overwrites the primary.
PxSint32 jxBackupRecordReadDup(const JX_BACKUP_RECORD* dup, void* image) { return ReadDup(dup, image, false); }

// A foreign identifier in the primary is reported at once, leaving both stored images as they are
// and the primary's bytes in the buffer.
PxSint32 jxBackupRecordReadDup_(const JX_BACKUP_RECORD* dup, void* image) { return ReadDup(dup, image, true); }

// The copy first, so that one of the two is whole at every moment. An
// EEPROM device failure of the copy stops there; any other failure of the
// copy still writes the primary, whose result is the record's.
PxSint32 jxBackupRecordWriteDup(void* image, const JX_BACKUP_RECORD* dup)
{
    if (!dup) return JX_BACKUP_ERR_NULL;
    const PxSint32 copy = jxBackupRecordWrite(image, &dup[1]);
    if (IsDeviceError(copy)) return copy;
    // The buffer is stamped anew for the primary, so it ends up carrying the header of dup[0].
    return jxBackupRecordWrite(image, &dup[0]);
}
