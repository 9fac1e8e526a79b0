// Middleware kit stand-in, file side: host files read with POSIX calls,
// archive partitions in the kit's own layout (see KitFs.h).
#include "KitFs.h"
#include "KitFramework.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// One slot of the fixed table s_file; an ADXF handle points straight at it. Closing the file
// zeroes the slot and leaves it free for a later open, so a handle must not be used after its
// close.
struct KitFile {
    bool    used;
    // What ADXF_IsOpened reports. The descriptor is already open before this is set.
    bool    opened;
    int     fd;
    int64_t base;       // byte offset of the file in its host file
    int64_t size;       // bytes
    int32_t sctPos;     // read position in sectors
    int32_t stat;
    int32_t readCount;  // sectors of the read in flight
    // The caller's buffer, not owned. In deferred mode it must stay valid until the state leaves
    // ADXF_STAT_READING.
    void*   readBuf;
};

namespace {

// One row of an archive's table, in host byte order. The sector counts from the start of the
// archive.
struct KitPtEntry {
    uint32_t sector;
    uint32_t size;
};

struct KitPartition {
    int32_t     stat;
    // Work for Service: set when a load is requested, cleared as soon as FinishLoad takes it up.
    bool        pending;
    // Needed after the load too, because every open from the partition opens the archive again by
    // this name.
    char        name[1024];
    KitPtEntry* entry;    // heap array of count entries; null until loaded
    int32_t     count;
};

// ---- module state: cleared by set-up and shutdown --------------------------------
constexpr int32_t kMaxHandles = 64;
constexpr size_t  kNameMax = 1024;

bool         s_ready;
bool         s_deferred;
// Stays within 1..kMaxHandles, so an open that passes the limit check finds a free slot.
int32_t      s_maxFiles = KIT_MAX_FILES_DEFAULT;
int32_t      s_failReads;
char         s_root[kNameMax];
KitFile      s_file[kMaxHandles];
KitPartition s_pt[KIT_MAX_PARTITIONS];

uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Opens a host file for reading: a regular file only. The open never waits
// (a named pipe would hold the caller until a writer came). The descriptor,
// or -1 when it cannot be opened, -2 when it is no regular file.
int OpenRegular(const char* path, struct stat* st)
{
    // O_CLOEXEC keeps the descriptor from passing to a program started by exec.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // Checks the opened descriptor, not the path, so the answer is about the very file that will
    // be read.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -2;
    }
    // Waiting is switched back on once the file is known to be a regular one.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Host path of a kit name: below the root when one is set and the name is relative.
bool HostPath(char* out, size_t size, const char* fname)
{
    int n;
    if (s_root[0] != '\0' && fname[0] != '/') {
        n = snprintf(out, size, "%s/%s", s_root, fname);
    } else {
        n = snprintf(out, size, "%s", fname);
    }
    // snprintf gives the full length wanted, so a result of size or more means a cut path. It is
    // refused, since a cut path could name another file.
    return n >= 0 && size_t(n) < size;
}

int32_t OpenCount()
{
    int32_t n = 0;
    for (const KitFile& f : s_file) n += f.used ? 1 : 0;
    return n;
}

// Reads exactly the asked bytes or fails. A short read goes on from where it stopped, a signal
// just repeats the call, and the end of the file before the last byte counts as failure. Zero
// bytes succeed at once. The offset is passed each time, so the descriptor's own position plays no
// part.
bool ReadAll(int fd, void* buf, size_t bytes, int64_t at)
{
    auto* dst = static_cast<uint8_t*>(buf);
    while (bytes > 0) {
        const ssize_t n = pread(fd, dst, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        dst += n;
        bytes -= size_t(n);
        at += n;
    }
    return true;
}

// Common path of the opens. With whole set, the size comes from the host file and the size
// argument is ignored; otherwise base and size mark out a part of an archive. Each handle gets its
// own descriptor, even for files of the same archive.
ADXF OpenHost(const char* call, const char* fname, int64_t base, int64_t size, bool whole)
{
    if (!s_ready) {
        KitReportError("%s: the file system is not set up.", call);
        return nullptr;
    }
    // Checked before the host file is opened, so a refusal here has no descriptor to close.
    if (OpenCount() >= s_maxFiles) {
        KitReportError("%s: too many open files (%d).", call, s_maxFiles);
        return nullptr;
    }
    char path[kNameMax];
    if (!fname || !HostPath(path, sizeof path, fname)) {
        KitReportError("%s: bad file name.", call);
        return nullptr;
    }
    struct stat st;
    const int fd = OpenRegular(path, &st);
    if (fd == -1) {
        KitReportError("%s: cannot open '%s'.", call, path);
        return nullptr;
    }
    // Sizes are reported as int32_t, hence the limit. For a file in a partition it applies to the
    // whole archive.
    if (fd < 0 || st.st_size > INT32_MAX) {
        if (fd >= 0) ::close(fd);
        KitReportError("%s: '%s' is not a readable file.", call, path);
        return nullptr;
    }
    KitFile* f = std::find_if(std::begin(s_file), std::end(s_file), [](const KitFile& k) { return !k.used; });
    *f = KitFile{};
    f->used = true;
    f->fd = fd;
    f->base = base;
    f->size = whole ? int64_t(st.st_size) : size;
    f->stat = ADXF_STAT_STOP;
    return f;
}

ADXF OpenInPartition(const char* call, int32_t partitionId, int32_t fileId)
{
    // The state is tested before the table is touched: only a loaded partition has a checked
    // table. While a reload is pending, opens are refused.
    if (partitionId < 0 || partitionId >= KIT_MAX_PARTITIONS || s_pt[partitionId].stat != ADXF_PTSTAT_LOADED) {
        KitReportError("%s: partition %d is not loaded.", call, partitionId);
        return nullptr;
    }
    const KitPartition& pt = s_pt[partitionId];
    if (fileId < 0 || fileId >= pt.count) {
        KitReportError("%s: no file %d in partition %d.", call, fileId, partitionId);
        return nullptr;
    }
    const KitPtEntry& e = pt.entry[fileId];
    // Sector 3 gives byte offset 6144 in the archive.
    return OpenHost(call, pt.name, int64_t(e.sector) * ADXF_SECTOR_SIZE, e.size, false);
}

// Carries out the read recorded in the handle. For a file of 5000 bytes, one sector at position 2
// starts at byte 4096: 904 bytes come from the file and the other 1144 are zeroed.
void FinishRead(KitFile* f)
{
    const int64_t at = int64_t(f->sctPos) * ADXF_SECTOR_SIZE;
    const int64_t bytes = int64_t(f->readCount) * ADXF_SECTOR_SIZE;
    const int64_t fromFile = std::clamp<int64_t>(f->size - at, 0, bytes);
    // An injected failure leaves the buffer and the position alone. After a real one the position
    // is also unmoved, so the read can be tried again.
    if (s_failReads > 0) {
        --s_failReads;
        f->stat = ADXF_STAT_ERROR;
        KitReportError("ADXF_ReadNw: read error (injected).");
        return;
    }
    // The offset includes base, so a file in an archive is read from its own start.
    if (!ReadAll(f->fd, f->readBuf, size_t(fromFile), f->base + at)) {
        f->stat = ADXF_STAT_ERROR;
        KitReportError("ADXF_ReadNw: read error.");
        return;
    }
    memset(static_cast<uint8_t*>(f->readBuf) + fromFile, 0, size_t(bytes - fromFile));
    f->sctPos += f->readCount;
    f->stat = ADXF_STAT_READEND;
}

void FreePartition(KitPartition& pt)
{
    delete[] pt.entry;
    // The reset puts the state back to ADXF_PTSTAT_NONE.
    pt = KitPartition{};
}

// Reads and checks the whole table into a local array and hands it to the partition only when
// every row is good. Opens require the loaded state, so a failed load never exposes a half-read
// table.
void FinishLoad(int32_t partitionId)
{
    KitPartition& pt = s_pt[partitionId];
    // Cleared first, so a failed load is not tried again at every service step.
    pt.pending = false;
    char path[kNameMax];
    struct stat st;
    const int fd = HostPath(path, sizeof path, pt.name) ? OpenRegular(path, &st) : -1;
    // The size is looked at only after a successful open, since st is not filled otherwise. Eight
    // bytes are the magic and the count.
    bool ok = fd >= 0 && st.st_size >= 8;
    uint8_t head[8];
    uint32_t count = 0;
    if (ok) {
        ok = ReadAll(fd, head, sizeof head, 0) && LoadLE32(head) == KIT_ARCHIVE_MAGIC;
        count = ok ? LoadLE32(head + 4) : 0;
        // The sum is made in 64 bits. In 32 bits a count of 0x20000000 would wrap round to 8 and
        // pass the size test.
        ok = ok && 8 + 8 * uint64_t(count) <= uint64_t(st.st_size) && count <= uint32_t(INT32_MAX / 8);
    }
    KitPtEntry* entry = nullptr;
    if (ok) {
        // An empty archive still gets an array of one, so a loaded partition has a non-null table.
        entry = new KitPtEntry[count ? count : 1];
        // Rounded up to whole sectors: 255 files need 2048 bytes, one sector; 256 files need 2056,
        // two sectors.
        const uint64_t tableSectors = (8 + 8 * uint64_t(count) + ADXF_SECTOR_SIZE - 1) / ADXF_SECTOR_SIZE;
        for (uint32_t i = 0; ok && i < count; ++i) {
            uint8_t rec[8];
            ok = ReadAll(fd, rec, sizeof rec, 8 + 8 * int64_t(i));
            entry[i].sector = LoadLE32(rec);
            entry[i].size = LoadLE32(rec + 4);
            // A file must start after the table, end inside the archive and have a size that fits
            // int32_t. Opens rely on this and do not check the row again.
            ok = ok && entry[i].sector >= tableSectors &&
                 uint64_t(entry[i].sector) * ADXF_SECTOR_SIZE + entry[i].size <= uint64_t(st.st_size) &&
                 entry[i].size <= uint32_t(INT32_MAX);
        }
    }
    if (fd >= 0) ::close(fd);
    if (!ok) {
        delete[] entry;
        pt.stat = ADXF_PTSTAT_ERROR;
        KitReportError("ADXF_LoadPartitionNw: '%s' is not a valid archive.", pt.name);
        return;
    }
    // The table of an earlier load under this id is given up only now that the new one is
    // complete.
    delete[] pt.entry;
    pt.entry = entry;
    pt.count = int32_t(count);
    pt.stat = ADXF_PTSTAT_LOADED;
}

// One service step: finish what was left pending.
void Service()
{
    for (KitFile& f : s_file) {
        if (!f.used) continue;
        // Handles from the no-wait opens become open here in deferred mode; for the others this
        // changes nothing.
        f.opened = true;
        if (f.stat == ADXF_STAT_READING) FinishRead(&f);
    }
    for (int32_t id = 0; id < KIT_MAX_PARTITIONS; ++id) {
        if (s_pt[id].pending) FinishLoad(id);
    }
}

}  // namespace

void ADXLINUX_SetupFileSystem(const ADXLINUX_FsParam* param)
{
    KitTrace("ADXLINUX_SetupFileSystem");
    // Without a root, names are used as they are given.
    s_root[0] = '\0';
    if (param && param->rtdir) snprintf(s_root, sizeof s_root, "%s", param->rtdir);
    s_ready = true;
    KitRegisterService(&Service);
}

void ADXLINUX_ShutdownFileSystem()
{
    KitTrace("ADXLINUX_ShutdownFileSystem");
    // Closes every file still open, so all handles held by callers end here. A deferred read that
    // is still waiting is dropped.
    for (KitFile& f : s_file) {
        if (f.used) ::close(f.fd);
        f = KitFile{};
    }
    for (KitPartition& pt : s_pt) FreePartition(pt);
    s_ready = false;
}

ADXF ADXF_OpenNw(const char* fname, void*)
{
    ADXF f = OpenHost("ADXF_OpenNw", fname, 0, 0, true);
    if (f) f->opened = !s_deferred;
    return f;
}

ADXF ADXF_OpenAfsNw(int32_t partitionId, int32_t fileId)
{
    ADXF f = OpenInPartition("ADXF_OpenAfsNw", partitionId, fileId);
    if (f) f->opened = !s_deferred;
    return f;
}

ADXF ADXF_Open(const char* fname, void*)
{
    ADXF f = OpenHost("ADXF_Open", fname, 0, 0, true);
    // The blocking form reports open at once, even in deferred mode.
    if (f) f->opened = true;
    return f;
}

ADXF ADXF_OpenAfs(int32_t partitionId, int32_t fileId)
{
    ADXF f = OpenInPartition("ADXF_OpenAfs", partitionId, fileId);
    if (f) f->opened = true;
    return f;
}

int32_t ADXF_IsOpened(ADXF file) { return file && file->opened ? 1 : 0; }

void ADXF_Close(ADXF file)
{
    // An empty slot is left alone, so its descriptor number 0 is not closed by mistake.
    if (!file || !file->used) return;
    ::close(file->fd);
    *file = KitFile{};
}

int32_t ADXF_GetFsizeSct(ADXF file)
{
    if (!file) return -1;
    // Rounds up: 2048 bytes are one sector, 2049 are two.
    return int32_t((file->size + ADXF_SECTOR_SIZE - 1) / ADXF_SECTOR_SIZE);
}

int32_t ADXF_GetFsizeByte(ADXF file) { return file ? int32_t(file->size) : -1; }

int32_t ADXF_Seek(ADXF file, int32_t sector, int32_t type)
{
    // Refused during a read, because FinishRead takes the position only when the read is carried
    // out.
    if (!file || file->stat == ADXF_STAT_READING) return -1;
    int64_t to = sector;
    if (type == 1) to += file->sctPos;
    else if (type == 2) to += ADXF_GetFsizeSct(file);
    else if (type != 0) return -1;
    // A position past the end is allowed; a read there takes no sectors.
    if (to < 0 || to > INT32_MAX) return -1;
    file->sctPos = int32_t(to);
    return file->sctPos;
}

int32_t ADXF_ReadNw(ADXF file, int32_t count, void* buf)
{
    if (!file || !buf || count < 0 || file->stat == ADXF_STAT_READING) return -1;
    const int32_t left = std::max(0, ADXF_GetFsizeSct(file) - file->sctPos);
    file->readCount = std::min(count, left);
    file->readBuf = buf;
    file->stat = ADXF_STAT_READING;
    // Outside deferred mode the read is over before the return. The count returned is what was
    // requested of the file, so success must be looked up with ADXF_GetStat.
    if (!s_deferred) FinishRead(file);
    return file->readCount;
}

int32_t ADXF_GetStat(ADXF file) { return file ? file->stat : ADXF_STAT_ERROR; }

int32_t ADXF_LoadPartitionNw(int32_t partitionId, const char* fname, void*, void*)
{
    if (partitionId < 0 || partitionId >= KIT_MAX_PARTITIONS) {
        KitReportError("ADXF_LoadPartitionNw: bad partition id %d.", partitionId);
        return 0;
    }
    KitPartition& pt = s_pt[partitionId];
    // The id is valid, so this failure shows in the partition's state and the call still returns
    // 1.
    if (!s_ready) {
        pt.stat = ADXF_PTSTAT_ERROR;
        KitReportError("ADXF_LoadPartitionNw: the file system is not set up.");
        return 1;
    }
    pt.stat = ADXF_PTSTAT_LOADING;
    pt.pending = true;
    // A missing or too long name becomes empty, so FinishLoad ends in the error state instead of
    // opening a cut name.
    if (!fname || snprintf(pt.name, sizeof pt.name, "%s", fname) >= int(sizeof pt.name)) pt.name[0] = '\0';
    if (!s_deferred) FinishLoad(partitionId);
    return 1;
}

int32_t ADXF_GetPtStat(int32_t partitionId)
{
    if (partitionId < 0 || partitionId >= KIT_MAX_PARTITIONS) return ADXF_PTSTAT_ERROR;
    return s_pt[partitionId].stat;
}

namespace {

// Takes over the handle and closes it whether or not the read succeeds. A file shorter than size
// gives fewer bytes, and a negative size counts as 0.
int32_t LoadHead(ADXF f, void* buf, int32_t size)
{
    if (!f) return -1;
    const int32_t n = int32_t(std::clamp<int64_t>(f->size, 0, std::max(size, 0)));
    const bool ok = ReadAll(f->fd, buf, size_t(n), f->base);
    ADXF_Close(f);
    return ok ? n : -1;
}

}  // namespace

int32_t KitFsLoadHead(const char* fname, void* buf, int32_t size)
{
    return LoadHead(OpenHost("KitFsLoadHead", fname, 0, 0, true), buf, size);
}

int32_t KitFsLoadHeadAfs(int32_t partitionId, int32_t fileId, void* buf, int32_t size)
{
    return LoadHead(OpenInPartition("KitFsLoadHead", partitionId, fileId), buf, size);
}

// Applies to later calls; work already pending still waits for the next service step.
void KitFsSetDeferred(bool deferred) { s_deferred = deferred; }
void KitFsSetMaxFiles(int32_t count) { s_maxFiles = std::clamp(count, int32_t(1), kMaxHandles); }
void KitFsFailReads(int32_t count) { s_failReads = count; }
int32_t KitFsOpenCount() { return OpenCount(); }
bool KitFsIsReady() { return s_ready; }
