/*
 * Reads the kernel's link to the running program and cuts the path at its last slash: /opt/app/run
 * gives /opt/app.
 */
#include "harw/PxProgramDir.h"

#include <climits>
#include <unistd.h>

std::string PxProgramDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string dir(path, size_t(n));
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return std::string();
    dir.resize(slash == 0 ? 1 : slash);
    return dir;
}
