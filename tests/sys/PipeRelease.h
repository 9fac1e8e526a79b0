// Runs a reader over a path that may name a named pipe and tells whether the
// reader waited in its open (for a writer that never comes); a waiting reader
// is released, so the test ends either way.
#pragma once
#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <unistd.h>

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
