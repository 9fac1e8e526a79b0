// Middleware kit stand-in, file side: host files and files inside archive
// partitions, served in 2048-byte sectors.
//
// Archive partition layout (all words little-endian u32):
//   sector 0, byte 0   magic "PKAR" (the four bytes in reading order)
//   sector 0, byte 4   file count N
//   byte 8 + 8i        file i: first sector, size in bytes
// The table takes the first ceil((8 + 8N) / 2048) sectors; each file starts
// on a sector boundary after it. tools/kitarchive writes this layout.
//
// Operations finish at once, or (deferred mode) on the next ADXM_ExecMain;
// the callers poll the status either way.
#pragma once
#include <cstdint>

constexpr int32_t ADXF_SECTOR_SIZE = 2048;

// Read state of a file (ADXF_GetStat).
enum : int32_t {
    ADXF_STAT_STOP    = 1,   // open, nothing read yet
    ADXF_STAT_READING = 2,
    ADXF_STAT_READEND = 3,
    ADXF_STAT_ERROR   = 4,
};

// Load state of a partition (ADXF_GetPtStat).
enum : int32_t {
    ADXF_PTSTAT_NONE    = 0,
    ADXF_PTSTAT_LOADING = 2,
    ADXF_PTSTAT_LOADED  = 3,
    ADXF_PTSTAT_ERROR   = 4,
};

constexpr uint32_t KIT_ARCHIVE_MAGIC = 0x52414B50u;   // "PKAR" read as a little-endian word
constexpr int32_t  KIT_MAX_PARTITIONS = 256;          // partition ids 0..255
constexpr int32_t  KIT_MAX_FILES_DEFAULT = 32;        // handles open at once

// File-system set-up record: names are host paths, relative to rtdir when set.
struct ADXLINUX_FsParam {
    const char* rtdir;
};
void ADXLINUX_SetupFileSystem(const ADXLINUX_FsParam* param);
void ADXLINUX_ShutdownFileSystem();

struct KitFile;
typedef KitFile* ADXF;

// Opens. The no-wait forms give a handle at once (null on failure) that
// ADXF_IsOpened reports open later; the blocking forms give an open handle.
// The directory record is accepted and ignored.
ADXF    ADXF_OpenNw(const char* fname, void* dirRecord);
ADXF    ADXF_OpenAfsNw(int32_t partitionId, int32_t fileId);
ADXF    ADXF_Open(const char* fname, void* dirRecord);
ADXF    ADXF_OpenAfs(int32_t partitionId, int32_t fileId);
int32_t ADXF_IsOpened(ADXF file);
void    ADXF_Close(ADXF file);                 // null is ignored

int32_t ADXF_GetFsizeSct(ADXF file);           // size in whole sectors; -1 for null
int32_t ADXF_GetFsizeByte(ADXF file);          // exact size; -1 for null
// Moves the read position in sectors: type 0 from the start, 1 from the
// current position, 2 from the end. The new position, or -1 when refused.
int32_t ADXF_Seek(ADXF file, int32_t sector, int32_t type);
// Starts reading whole sectors at the position into buf, which must hold
// count sectors; sectors past the end are not read. The last sector of a
// file is padded with zero bytes. Gives the sectors taken, -1 when refused.
int32_t ADXF_ReadNw(ADXF file, int32_t count, void* buf);
int32_t ADXF_GetStat(ADXF file);               // ADXF_STAT_*

// Starts loading the directory of an archive as a partition. The kit keeps
// the directory itself; the work area is reserved for it and left untouched.
// 1 when started, 0 when refused (bad id).
int32_t ADXF_LoadPartitionNw(int32_t partitionId, const char* fname, void* dirRecord, void* work);
int32_t ADXF_GetPtStat(int32_t partitionId);   // ADXF_PTSTAT_*

// ---- inside the kit: players read their headers through these ------------------
// Reads up to size bytes from the start of a file (synchronously, as the
// kit's own decoder would). Bytes read, or -1 when the file cannot be opened
// or read.
int32_t KitFsLoadHead(const char* fname, void* buf, int32_t size);
int32_t KitFsLoadHeadAfs(int32_t partitionId, int32_t fileId, void* buf, int32_t size);

// ---- test hooks ---------------------------------------------------------------
void    KitFsSetDeferred(bool deferred);   // finish operations on the next service step
void    KitFsSetMaxFiles(int32_t count);   // 1..64; the kit refuses opens beyond it
void    KitFsFailReads(int32_t count);     // the next count reads end in ADXF_STAT_ERROR
int32_t KitFsOpenCount();                  // handles open now
bool    KitFsIsReady();
