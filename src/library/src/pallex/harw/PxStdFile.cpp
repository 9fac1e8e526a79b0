// PxStdFile: open, size, seek and read through standard I/O.
#include "harw/PxStdFile.h"
#include "PxError.h"
#include "PxFile.h"
#include "PxFileServer.h"
#include "PxHeap.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream of a descriptor opened without waiting, when it is a regular
// file (emptied first when asked); closed and null otherwise.
std::FILE* RegularStream(int fd, const char* mode, bool empty)
{
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (empty && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}

}  // namespace

std::FILE* PxFileOpenRegular(const char* name)
{
    if (!name) return nullptr;   // no name is no file (open's argument may not be null)
    return RegularStream(::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC), "rb", false);
}

std::FILE* PxFileCreateRegular(const char* name)
{
    if (!name) return nullptr;
    // A pipe without a reader refuses a non-blocking open at once; one with a
    // reader opens, and is no regular file.
    return RegularStream(::open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644), "wb", true);
}

std::FILE* PxFileAppendRegular(const char* name)
{
    if (!name) return nullptr;
    return RegularStream(::open(name, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644), "ab", false);
}

PxStdFile::PxStdFile(const char* dir, const char* file)
    : PxFileBase(dir, file), _px_hFile(nullptr), _px_pFileName(nullptr)
{
    if (GetState() != 0) {
        const size_t size = strlen(GetFilename()) + 1;
        _px_pFileName = static_cast<char*>(PxHeapAlloc(size, 0));
        if (_px_pFileName) memcpy(_px_pFileName, GetFilename(), size);
    }
}

PxStdFile::~PxStdFile()
{
    if (_px_pFileName) PxHeapFree(_px_pFileName, 0);
    _px_pFileName = nullptr;
    _closeFile();
}

PxBool PxStdFile::_closeFile()
{
    if (!_px_hFile) return PX_FALSE;
    // fclose releases the stream even when it fails: the handle is gone
    // either way, and keeping it would close freed memory next time.
    const int rc = fclose(_px_hFile);
    _px_hFile = nullptr;
    if (rc != 0) {
        PxErrorPrint("File close error.");
        return PX_FALSE;
    }
    PxLogPrint("PXFS: Close");
    return PX_TRUE;
}

PxBool PxStdFile::_execReadOpenLow()
{
    switch (_px_mode) {
    case 0:
        if (_px_hFile) return PX_TRUE;
        [[fallthrough]];
    case 1: {
        const char* name = _px_pFileName ? _px_pFileName : "";
        PxLogPrint("[%s]", name);
        _px_hFile = PxFileOpenRegular(name);
        if (!_px_hFile) {
            PxLogPrint("PXFS: Read open error %s (%d)", name, 0);
            return _procError(PXFS_ERROR_OPEN);
        }
        return PX_TRUE;
    }
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxStdFile::_execReadSizeLow()
{
    switch (_px_mode) {
    case 0:
        if (_px_filesize >= 0) return PX_TRUE;
        [[fallthrough]];
    case 1: {
        if (!_px_hFile) return _procError(PXFS_ERROR_SIZE);
        const long at = ftell(_px_hFile);
        long size = -1;
        if (at >= 0 && fseek(_px_hFile, 0, SEEK_END) == 0) size = ftell(_px_hFile);
        if (at >= 0) fseek(_px_hFile, at, SEEK_SET);
        if (size < 0 || size > 0x7FFFFFFF) return _procError(PXFS_ERROR_SIZE);
        _px_filesize = PxSint32(size);
        _px_filesizebyte = PxSint32(size);
        PxLogPrint("PXFS: Get size of %s = %d.", _px_pFileName, _px_filesize);
        return PX_TRUE;
    }
    default:
        return _procError(PXFS_ERROR_STEP);
    }
}

PxBool PxStdFile::_execSeekLow()
{
    if (_px_mode != 0) return _procError(PXFS_ERROR_STEP);
    if (!_px_hFile || fseek(_px_hFile, long(_px_cur_req.seek), SEEK_SET) != 0) return _procError(PXFS_ERROR_SEEK);
    PxLogPrint("PXFS: Seek at %d on %s.", PxSint32(_px_cur_req.seek), _px_pFileName);
    return PX_TRUE;
}

PxBool PxStdFile::_execReadLow()
{
    if (_px_mode != 0) return _procError(PXFS_ERROR_STEP);
    if (!_px_hFile) return _procError(PXFS_ERROR_READ);
    const size_t got = fread(_px_cur_req.buf, 1, _px_cur_req.size, _px_hFile);
    // A short read is a failure: the caller's bytes past it would be stale.
    if (got != _px_cur_req.size) return _procError(PXFS_ERROR_READ);
    PxLogPrint("PXFS: Read %d byte on %s.", PxSint32(_px_cur_req.size), _px_pFileName);
    return PX_TRUE;
}

// Writing and FIFO reading do not exist on this device: the debug
// configuration stops; release fails the request instead of claiming success.
PxBool PxStdFile::_execWriteOpenLow()
{
    PxErrorPrint("PxStdFile::_execWriteOpenLow(): not yet...");
    PX_TRAP();
    return _procError(PXFS_ERROR_WRITE);
}

PxBool PxStdFile::_execWriteLow()
{
    PxErrorPrint("PxStdFile::_execWriteLow(): not yet...");
    PX_TRAP();
    return _procError(PXFS_ERROR_WRITE);
}

PxBool PxStdFile::_execFIFOReadLow()
{
    PxErrorPrint("PxStdFile::_execFIFOReadLow(): not yet...");
    PX_TRAP();
    return _procError(PXFS_ERROR_READ);
}
