// The external shader compiler through posix_spawn.
#include "ShaderCompiler.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
ShaderCompilerRunner* s_runner = nullptr;

bool IsExecutableFile(const char* path)
{
    struct stat st{};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool CopyOut(const std::string& from, char* path, size_t size)
{
    if (from.size() + 1 > size) return false;
    std::memcpy(path, from.c_str(), from.size() + 1);
    return true;
}
}  // namespace

bool ShaderCompilerResolve(const char* name, char* path, size_t size)
{
    if (!name || !*name || !path || size == 0) return false;
    if (name[0] == '/') return IsExecutableFile(name) && CopyOut(name, path, size);
    if (std::strchr(name, '/') || name[0] == '-' || std::strcmp(name, "..") == 0 || std::strcmp(name, ".") == 0)
        return false;
    const char* env = std::getenv("PATH");
    const std::string dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        // Only absolute PATH entries: an empty or relative one would depend on
        // the working directory.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = dir + "/" + name;
            if (IsExecutableFile(candidate.c_str())) return CopyOut(candidate, path, size);
        }
        start = end + 1;
    }
    return false;
}

bool ShaderCompilerCheckPathArg(const char* arg)
{
    if (!arg || !*arg || arg[0] == '-') return false;
    for (const char* p = arg; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) return false;
    return true;
}

int ShaderCompilerRun(const char* path, const char* const argv[])
{
    if (s_runner) return s_runner->Run(path, argv);
    if (!path || !argv || !argv[0]) return -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, path, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ShaderCompilerSetRunner(ShaderCompilerRunner* runner) { s_runner = runner; }
