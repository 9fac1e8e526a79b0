// Fuzz entry: the input bytes are served as a compiled script, loaded into a
// task manager and run for a bounded number of frames and instructions.
// Orderly stops (the level runtime's assertion, framework traps) are the
// expected end of a bad input: they jump back here instead of ending the
// process, so only real faults (overruns, undefined behaviour, leaks) remain
// for the sanitizers. Everything a run allocates is reachable from this frame.
#include "BriFileLoader.h"
#include "BriVMTaskManager.h"
#include "KalvretAssert.h"
#include "KalvretNativeData.h"
#include "PxError.h"

#include <csetjmp>
#include <csignal>
#include <cstring>

namespace {

constexpr int kFrames = 16;
constexpr PxUint64 kStepsPerSlice = 4096;

const PxUint8* s_data;
size_t s_size;
int s_handle;   // the one open "file"
sigjmp_buf s_jump;

void* FuzzOpen(const char* path) { return strcmp(path, "../fs/kalvret/fuzz.bribin") == 0 ? &s_handle : nullptr; }
PxSint64 FuzzLength(void*) { return PxSint64(s_size); }
PxUint32 FuzzRead(void*, PxUint32 offset, void* dst, PxUint32 size)
{
    if (offset >= s_size) return 0;
    const size_t n = size < s_size - offset ? size : s_size - offset;
    memcpy(dst, s_data + offset, n);
    return PxUint32(n);
}
void FuzzClose(void*) {}
constexpr BriFileIO kFuzzIO = {FuzzOpen, FuzzLength, FuzzRead, FuzzClose};

void JumpBack() { siglongjmp(s_jump, 1); }
void OnTrap(int) { siglongjmp(s_jump, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Res = Kalvret::NativeData::Resource;
    static BriVMVariableManager* s_objectVars;
    if (!s_objectVars) {
        s_objectVars = new BriVMVariableManager;
        s_objectVars->AllocVariable(256);
        Res::g_GlobalBriVMVarMgr.AllocVariable(Res::GLOBAL_VAR_NUM);
    }
    s_objectVars->ClearVariable();
    Res::g_GlobalBriVMVarMgr.ClearVariable();
    Res::g_RandGen.SetSeed(0xDEADBEEF);

    s_data = data;
    s_size = size;
    const PxUint32 savedMode = PxErrorGetOutputMode();
    PxErrorSetOutputMode(0);
    const BriFileIO* const savedIO = BriFileLoader::GetFileIO();
    BriFileLoader::SetFileIO(&kFuzzIO);
    KalvretSetAssertStop(JumpBack);
    BriVMTask::SetStepLimit(kStepsPerSlice);
    struct sigaction trap = {}, savedTrap = {};
    trap.sa_handler = OnTrap;
    sigaction(SIGTRAP, &trap, &savedTrap);
    // The pool is made once and kept: a 12 MiB block per input would
    // dominate the run time.
    if (!BriFileLoader::pFullFileBuffer_) BriFileLoader::AllockFileBuffer();
    BriFileLoader::ClearFileBuffer();

    BriVMTaskManager* const mgr = new BriVMTaskManager;
    mgr->SetBaseVariableManager(&Res::g_GlobalBriVMVarMgr, s_objectVars);
    if (sigsetjmp(s_jump, 1) == 0) {
        mgr->AddBriVMTaskFromFile(1, "fuzz.bribin");
        for (int frame = 0; frame < kFrames && mgr->GetTaskNum() != 0; ++frame) mgr->Update();
    }
    delete mgr;

    BriFileLoader::ClearFileBuffer();
    sigaction(SIGTRAP, &savedTrap, nullptr);
    BriVMTask::SetStepLimit(0);
    KalvretSetAssertStop(nullptr);
    BriFileLoader::SetFileIO(savedIO);
    PxErrorSetOutputMode(savedMode);
    return 0;
}
