// brirun: runs one compiled script as a task for up to N frames, with an
// empty object scope and 2048 global variables, and prints the log to
// standard output (the run ends with "Script End" when the code ends).
//   brirun [--frames N] [--max-steps N] FILE.bribin
// Natives that the game registers at start-up (objects, players, game flow)
// are not there: calling one stops the run, naming it.
#include "BriFileLoader.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxError.h"
#include "ToolLevelRuntime.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string s_hostPath;   // the file given on the command line
std::string s_scriptPath; // what the loader asks for

// Serves the one file named on the command line under the script directory.
void* RunOpen(const char* path)
{
    if (s_scriptPath != path) return nullptr;
    return BriHostFileIO()->open(s_hostPath.c_str());
}

constexpr const char kUsage[] =
    "usage: brirun [--frames N] [--max-steps N] FILE.bribin\n"
    "Runs a compiled script (from briasm) as a task for up to N frames (600)\n"
    "and prints its log; the run ends with \"Script End\" when the code ends.\n"
    "--max-steps bounds the instructions run in one frame (10000000; 0 none).\n"
    "Exit status: 0 ended, 1 still running, 2 a bad command line, 3 stopped\n"
    "(an assertion, a step bound, or a native the game registers).\n";

int Usage(const char* problem, const char* arg)
{
    if (problem) fprintf(stderr, "brirun: %s%s\n", problem, arg ? arg : "");
    fputs(kUsage, stderr);
    return 2;
}

// A whole non-negative decimal number, or false.
bool Number(const char* text, unsigned long long* out)
{
    if (!text[0] || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    *out = strtoull(text, &end, 10);
    return errno == 0 && *end == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long frames = 600;
    unsigned long long maxSteps = 10000000;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
        if (strcmp(argv[i], "--frames") == 0 || strcmp(argv[i], "--max-steps") == 0) {
            unsigned long long n = 0;
            if (i + 1 >= argc || !Number(argv[i + 1], &n)) return Usage("a number must follow ", argv[i]);
            if (argv[i][2] == 'f') {
                if (n > 0x7FFFFFFF) return Usage("too many frames: ", argv[i + 1]);
                frames = long(n);
            } else {
                maxSteps = n;
            }
            ++i;
        } else if (argv[i][0] == '-' || argv[i][0] == 0) {
            return Usage("unknown option ", argv[i]);   // a file that begins with '-' is given as ./-name
        } else if (file) {
            return Usage("one file only, not also ", argv[i]);
        } else {
            file = argv[i];
        }
    }
    if (!file) return Usage(nullptr, nullptr);
    ToolMessagesToStdout();

    s_hostPath = file;
    const char* slash = strrchr(file, '/');
    const std::string name = slash ? slash + 1 : file;
    s_scriptPath = std::string(BriFileLoader::kScriptDir) + name;
    BriFileIO io = *BriHostFileIO();
    io.open = RunOpen;
    BriFileLoader::SetFileIO(&io);

    namespace Res = Kalvret::NativeData::Resource;
    Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    Res::g_RandGen.SetSeed(0xDEADBEEF);
    BriVMVariableManager objectVars;
    objectVars.AllocVariable(256);
    objectVars.ClearVariable();
    BriVMTask::SetStepLimit(maxSteps);

    BriFileLoader::AllockFileBuffer();
    int code = 1;
    {
        BriVMTask task;
        task.SetObjectVarMgr(&objectVars);
        task.SetGlobalVarMgr(&Res::g_GlobalBriVMVarMgr);
        task.CreateFromFile(name);
        for (long frame = 0; frame < frames; ++frame) {
            if (task.Update() == 0) {
                code = 0;
                break;
            }
        }
        if (code != 0) printf("brirun: still running after %ld frames\n", frames);
        PxErrorSetOutputMode(0);   // the script's log ends the output
    }
    BriFileLoader::FreeFileBuffer();
    fflush(stdout);
    return code;
}
