// brirun: runs one compiled script as a task for up to N frames, with an
// empty object scope and 2048 global variables, and prints the log to
// standard output (the run ends with "Script End" when the code ends).
//   brirun [--frames N] [--max-steps N] FILE.bribin
// Natives of subsystems not built yet stop the run, naming themselves.
#include "BriFileLoader.h"
#include "BriVMTask.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxError.h"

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

PxSint32 ToStdout(const char* text)
{
    fputs(text, stdout);
    return 1;
}

void ExitOnStop()
{
    fflush(stdout);
    _Exit(3);
}

}  // namespace

int main(int argc, char** argv)
{
    long frames = 600;
    unsigned long long maxSteps = 10000000;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = strtol(argv[++i], nullptr, 10);
        } else if (strcmp(argv[i], "--max-steps") == 0 && i + 1 < argc) {
            maxSteps = strtoull(argv[++i], nullptr, 10);
        } else if (!file && argv[i][0] != '-') {
            file = argv[i];
        } else {
            file = nullptr;
            break;
        }
    }
    if (!file || frames < 0) {
        fprintf(stderr, "usage: brirun [--frames N] [--max-steps N] FILE.bribin\n");
        return 2;
    }
    _pxErrorSystemInit();
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_CALLBACK);
    PxErrorSetOutputCallback(ToStdout);
    KalvretSetAssertStop(ExitOnStop);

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
