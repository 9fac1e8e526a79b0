// The platform's external shader compiler: found by name and run as an
// argument vector, never through a shell, so no file or directory name can
// change what runs. Most machines have none; callers then build from source
// in the process. Tests install a fake runner in place of the spawn.
#pragma once
#include <cstddef>

// An absolute name must be a regular executable file; a bare name (no '/')
// is searched on PATH; any other name is refused. Writes the absolute path
// (cut names are refused) and returns true when found.
bool ShaderCompilerResolve(const char* name, char* path, size_t size);

// True for a text that may stand as one argument naming a file: not empty,
// no leading '-' (it would read as an option), no control characters.
bool ShaderCompilerCheckPathArg(const char* arg);

// Runs path with argv (argv[0] first, null-ended) and waits for it. The exit
// status, or -1 when it could not start or was ended by a signal.
int ShaderCompilerRun(const char* path, const char* const argv[]);

struct ShaderCompilerRunner {
    virtual ~ShaderCompilerRunner() = default;
    virtual int Run(const char* path, const char* const argv[]) = 0;
};
// null: the real spawn again.
void ShaderCompilerSetRunner(ShaderCompilerRunner* runner);
