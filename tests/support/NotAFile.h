// A directory and a named pipe in place of a file, for the tests of readers
// of host files: both under one name, each in a folder of its own in a fresh
// temporary directory that goes with the fixture. ReaderWaitsOnPipe runs a
// reader and tells whether it waited in its open (for a writer that never
// comes), WriterWaitsOnPipe a writer (for a reader); a waiting one is
// released, so the test ends either way.
#pragma once
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

template <class Reader>
bool ReaderWaitsOnPipe(const std::string& pipe, Reader&& read)
{
    auto done = std::async(std::launch::async, std::forward<Reader>(read));
    const bool waited = done.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (waited) {
        // A writer that comes and goes: the open returns and the read meets the end.
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        done.wait();
    }
    return waited;
}

// The same for a writer: one that waits in its open for a reader is released
// by a reader that takes what it writes; what it wrote goes to *written.
template <class Writer>
bool WriterWaitsOnPipe(const std::string& pipe, Writer&& write, std::string* written = nullptr)
{
    auto done = std::async(std::launch::async, std::forward<Writer>(write));
    const bool waited = done.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (waited) {
        // Read while the writer writes: more than the pipe holds must not
        // hold it again.
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
        char b[4096];
        auto drain = [&] {
            for (ssize_t n; fd >= 0 && (n = ::read(fd, b, sizeof b)) > 0;)
                if (written) written->append(b, size_t(n));
        };
        while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) drain();
        drain();
        if (fd >= 0) ::close(fd);
    }
    done.get();
    return waited;
}

// Replaces whatever is at path by a named pipe or a directory; false when it
// cannot be made.
inline bool MakeNotAFile(const std::string& path, bool pipe)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    return pipe ? mkfifo(path.c_str(), 0600) == 0 : std::filesystem::create_directory(path, ignored);
}

// A fresh temporary folder as the working directory for the object's life,
// for writers that name their file from it; the previous one comes back and
// the folder goes at the end.
class InTemporaryFolder {
public:
    InTemporaryFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "workfolderXXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        root_ = tmpl;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~InTemporaryFolder()
    {
        std::error_code ignored;
        if (root_.empty()) return;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    InTemporaryFolder(const InTemporaryFolder&) = delete;
    InTemporaryFolder& operator=(const InTemporaryFolder&) = delete;

    bool Ok() const { return !root_.empty(); }
    const std::filesystem::path& Path() const { return root_; }

private:
    std::filesystem::path root_, previous_;
};

class NotAFile {
public:
    explicit NotAFile(const std::string& name = "file.bin") : name_(name)
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "notafileXXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        root_ = tmpl;
        std::filesystem::create_directories(root_ / "dir" / name_);
        std::filesystem::create_directories(root_ / "pipe");
        ok_ = mkfifo(Pipe().c_str(), 0600) == 0;
    }
    ~NotAFile()
    {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    NotAFile(const NotAFile&) = delete;
    NotAFile& operator=(const NotAFile&) = delete;

    bool Ok() const { return ok_; }
    // The folders holding the directory and the pipe, each with a closing '/'.
    std::string DirectoryFolder() const { return (root_ / "dir").string() + "/"; }
    std::string PipeFolder() const { return (root_ / "pipe").string() + "/"; }
    std::string Directory() const { return DirectoryFolder() + name_; }
    std::string Pipe() const { return PipeFolder() + name_; }
    std::vector<std::string> Paths() const { return {Directory(), Pipe()}; }
    std::vector<std::string> Folders() const { return {DirectoryFolder(), PipeFolder()}; }

    template <class Reader> bool Waits(Reader&& read) const
    {
        return ReaderWaitsOnPipe(Pipe(), std::forward<Reader>(read));
    }
    template <class Writer> bool WriterWaits(Writer&& write, std::string* written = nullptr) const
    {
        return WriterWaitsOnPipe(Pipe(), std::forward<Writer>(write), written);
    }

private:
    std::string name_;
    std::filesystem::path root_;
    bool ok_ = false;
};
