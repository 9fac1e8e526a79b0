// Opening the simulated cabinet's state files.
#include "HbbStateFile.h"
#include "PxError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens the cabinet's state files by checking the open descriptor rather than the path, so the
// file that was checked is the one that gets used. HbbOpenStateImage builds on HbbOpenStateFile to
// create, size and read an image, and takes errno ENOENT from it as the signal to create. On
// success the caller owns the descriptor; on failure it is already closed.
int HbbOpenStateFile(const std::string& path, int flags, std::string* error)
{
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = errno == ELOOP ? "is a symbolic link" : strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "is not a regular file";
        close(fd);
        // Set after close, which may change errno itself.
        errno = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

int HbbOpenStateImage(const std::string& path, PxUint8* bytes, PxUint32 size, std::string* error)
{
    int fd = HbbOpenStateFile(path, O_RDWR, error);
    const bool created = fd < 0 && errno == ENOENT;
    if (created) {
        fd = HbbOpenStateFile(path, O_RDWR | O_CREAT | O_EXCL, error);
        if (fd >= 0)
            PxErrorPrint("hbbsim: %s is missing (a first start, or it was deleted): a blank one is made",
                         path.c_str());
    }
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        if (error) *error = strerror(errno);
        close(fd);
        return -1;
    }
    if (!created && st.st_size < off_t(size))
        PxErrorPrint("hbbsim: %s is truncated: %lld of %u bytes; the rest reads as zeros", path.c_str(),
                     static_cast<long long>(st.st_size), size);
    // Growth fills with zeros: a 100-byte file for a 256-byte image keeps its 100 bytes. A longer
    // file keeps its tail.
    if (st.st_size < off_t(size) && ftruncate(fd, off_t(size)) != 0) {
        if (error) *error = std::string("cannot size it: ") + strerror(errno);
        close(fd);
        return -1;
    }
    // pread may deliver less than asked, so it repeats from the bytes already done.
    for (PxUint32 done = 0; done < size;) {
        const ssize_t n = pread(fd, bytes + done, size - done, off_t(done));
        if (n <= 0) {
            if (error) *error = n < 0 ? strerror(errno) : "it ends early";
            close(fd);
            return -1;
        }
        done += PxUint32(n);
    }
    return fd;
}
