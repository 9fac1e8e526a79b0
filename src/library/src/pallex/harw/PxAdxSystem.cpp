// The framework's side of the middleware kit: bring-up, service, counts,
// error callback and the partition-manager server.
#include "harw/PxAdxSystem.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxTimer.h"
#include "harw/PxAfsManager.h"
#include "harw/PxClock.h"

#include "KitFramework.h"
#include "KitFs.h"
#include "KitStream.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// ---- module state: cleared by PxAdxSystemInit ----------------------------------------------
constexpr size_t kRootNameSize = 256;

// Guards initialisation, execution and shutdown. While it is set, AdxServer is not null.
PxBool             s_initialized;
PxBool             s_threadMode = PX_TRUE;   // 1 before initialisation
PxAdxInitParameter s_param;
char               DiscRootName[kRootNameSize];
char               HostRootName[kRootNameSize];
PxSint32           CurOpenADXF;
PxSint32           CurOpenADXT;
PxUint32           CurrentLayer;
PxUint64           s_execStart;
PxUint64           s_execSum;
void*              s_workROFS;
PxAdxSystemServer* AdxServer;
PxSint32         (*s_frameSync)();

void CopyRoot(char* dst, const char* src)
{
    // Terminated first, so a null source leaves an empty name.
    dst[0] = '\0';
    if (src) snprintf(dst, kRootNameSize, "%s", src);   // up to 255 characters
}

// The kit's vertical-blank wait runs on the framework's clock, so a test's
// fake clock is never slept on.
void ClockVsyncWait(void*) { PxClockWaitNextVsync(PxClockGetVsyncCount()); }
// The kit's players run on the same clock.
uint64_t ClockNow(void*) { return PxClockNowMicro(); }

}  // namespace

// ---- system ----------------------------------------------------------------------------------
PxBool PxAdxSystemInit(const PxAdxInitParameter* param, PxBool threadMode)
{
    if (!param) return PX_FALSE;
    // A repeated call succeeds but keeps the first call's parameters and thread mode.
    if (s_initialized) {
        PxErrorPrint("[ADX] Already initialize.");
        return PX_TRUE;
    }
    s_param = PxAdxInitParameter{};
    DiscRootName[0] = HostRootName[0] = '\0';
    CurOpenADXF = 0;
    CurOpenADXT = 0;
    AdxServer = new PxAdxSystemServer();
    s_param = *param;
    CopyRoot(DiscRootName, param->DiscRoot);
    CopyRoot(HostRootName, param->HostRoot);
    // The stored parameters point at the module's own copies, so the caller's strings need not
    // outlive this call.
    s_param.DiscRoot = DiscRootName;
    s_param.HostRoot = HostRootName;

    // The file system, the framework and the clock hooks are set up before the kit's libraries are
    // initialised.
    PxAdxSystemRootSetup(param->DiscRoot, param->HostRoot, threadMode, param->MediaType);
    ADXT_Init();
    AIXP_Init();
    // Replaces any callback set earlier, so a user callback has to be entered after
    // initialisation.
    ADXM_SetCbErr(&_PxAdxSystemErrorCallBack, nullptr);
    ADXT_SetNumRetry(-1);
    if (param->useROFS) {
        PxErrorPrint("PxAdxSystemInit(): ROFS is not support yet...");
        PX_TRAP();
    }
    s_workROFS = nullptr;
    if (threadMode) _PxAdxSystemInitThreadExecTime();
    s_initialized = PX_TRUE;
    // Kept for shutdown, which must take the framework down only if it was set up, and for the
    // choice of wait in _PxAdxSystemWait.
    s_threadMode = threadMode;
    return PX_TRUE;
}

void PxAdxSystemFinish()
{
    if (!s_initialized) return;
    // Shutdown runs in the reverse order of initialisation: the libraries first, then the
    // framework and the file system they were started on.
    AIXP_Finish();
    ADXT_Finish();
    if (s_threadMode) ADXM_ShutdownFramework();
    ADXLINUX_ShutdownSound();
    ADXLINUX_ShutdownFileSystem();
    if (s_workROFS) {
        PxErrorPrint("PxAdxSystemFinish(): ROFS is not support yet...");
        PX_TRAP();
    }
    // Takes back the hooks that PxAdxSystemRootSetup installed, so the kit no longer calls into
    // this module.
    KitSetVsyncWait(nullptr, nullptr);
    KitSetClock(nullptr, nullptr);
    s_initialized = PX_FALSE;
    delete AdxServer;
    AdxServer = nullptr;
}

void PxAdxSystemExecute()
{
    if (!s_initialized) return;
    AdxServer->Execute();
    ADXM_ExecMain();
}

void PxAdxSystemRootSetup(const char*, const char* hostRoot, PxBool threadMode, PxUint32 mediaType)
{
    // An empty host root counts as none, and the kit gets a null parameter instead of an empty
    // path.
    if (hostRoot && hostRoot[0] != '\0') {
        const ADXLINUX_FsParam fs{hostRoot};
        ADXLINUX_SetupFileSystem(&fs);
    } else {
        ADXLINUX_SetupFileSystem(nullptr);
    }
    if (threadMode) ADXM_SetupFramework(0, nullptr);
    // Both hooks are installed in either thread mode, as only the framework setup depends on it.
    KitSetVsyncWait(&ClockVsyncWait, nullptr);
    KitSetClock(&ClockNow, nullptr);
    s_param.MediaType = mediaType;
}

PxSint32 PxAdxSystemGetMaxOpenFile() { return s_param.maxOpenFile; }

void PxAdxSystemEntryUserErrorCallBack(PxAdxErrorCallBack callback, void* object)
{
    if (callback) ADXM_SetCbErr(callback, object);
    else ADXM_SetCbErr(&_PxAdxSystemErrorCallBack, nullptr);
}

void _PxAdxSystemIncCurrentNumberADXF() { ++CurOpenADXF; }
void _PxAdxSystemDecCurrentNumberADXF()
{
    // The floor matters because a negative count would let more files open than the limit allows.
    if (CurOpenADXF > 0) --CurOpenADXF;
}
PxSint32 _PxAdxSystemGetCurrentNumberADXF() { return CurOpenADXF; }
// The stream count is set as a total, unlike the file count, which goes up and down by one.
void _PxAdxSystemSetCurrentNumberADXT(PxSint32 count) { CurOpenADXT = count; }
PxSint32 _PxAdxSystemGetCurrentNumberADXT() { return CurOpenADXT; }

void _PxAdxSystemErrorCallBack(void*, const char* message)
{
    if (message) PxErrorPrint("[ADX] %s", message);
}

const char* _PxAdxSystemGetHostRootName() { return HostRootName; }
const char* _PxAdxSystemGetDiscRootName() { return DiscRootName; }
PxUint32 _PxAdxSystemGetMediaType() { return s_param.MediaType; }
PxUint32 _PxAdxSystemGetCurrentLayer() { return CurrentLayer; }
void _PxAdxSystemSetCurrentLayer(PxUint32 layer) { CurrentLayer = layer; }
PxBool _PxAdxSystemCheckThreadMode() { return s_threadMode; }
PxBool _PxAdxSystemCheckInitialized() { return s_initialized; }

void _PxAdxSystemInitThreadExecTime() { s_execStart = s_execSum = 0; }
void _PxAdxSystemStartThreadExecTime(void*) { s_execStart = PxTimerGetCount(); }
// Adds one span: a start of 1000 and an end of 1400 add 400. Channel 0 must not be cleared between
// start and end, or the unsigned difference wraps to a huge value.
void _PxAdxSystemEndThreadExecTime(void*) { s_execSum += PxTimerDiffCount(s_execStart, PxTimerGetCount()); }
// The start count is kept, so a span already begun is still added in full when it ends.
void PxAdxSystemResetThreadExecTime() { s_execSum = 0; }
PxUint64 PxAdxSystemGetThreadExecTime() { return PxTimerCountToMicro(s_execSum); }

void PxAdxSystemMakeMfsFileName(char* buffer, size_t bufferSize, const void* address, PxUint32 size)
{
    if (!buffer || bufferSize == 0) return;
    // Address 0x1000 and size 32 give "00001000.00000020". Eight digits are the minimum for the
    // address; a 64-bit one can take 16, so 26 bytes hold any name with its terminator.
    snprintf(buffer, bufferSize, "%08" PRIxPTR ".%08x", reinterpret_cast<uintptr_t>(address), size);
}

void _PxAdxSystemWait()
{
    // The kit is serviced before the wait, so a caller that loops on a status also moves the kit's
    // work forward.
    ADXM_ExecMain();
    if (s_threadMode) ADXM_WaitVsync();
    else if (s_frameSync) s_frameSync();
}

// Neither initialisation nor shutdown changes this pointer, so it can be registered before them
// and survives a restart. Null removes it.
void PxAdxSystemSetFrameSync(PxSint32 (*frameSync)()) { s_frameSync = frameSync; }

PxAdxSystemServer* _PxAdxSystemGetServer() { return AdxServer; }

// ---- partition-manager server ------------------------------------------------------------------
PxAdxSystemServer::PxAdxSystemServer() : _px_manager_handle(1), _px_afs_list(nullptr) {}

PxAdxSystemServer::~PxAdxSystemServer()
{
    while (_px_afs_list) {
        // The link is read before its node is freed.
        PxAfsList* next = _px_afs_list->next;
        PxHeapFree(_px_afs_list, 0);
        _px_afs_list = next;
    }
}

// Returns the handle that DeleteManager needs, or 0 if the manager is null or no node could be
// allocated. The list keeps the bare pointer, so a manager must be deleted from it before it is
// destroyed.
PxUint32 PxAdxSystemServer::EntryManager(PxAfsManager* manager)
{
    if (!manager) return 0;
    auto* node = static_cast<PxAfsList*>(PxHeapAlloc(sizeof(PxAfsList), 0));
    if (!node) return 0;
    node->manager = manager;
    node->handle = _px_manager_handle;
    // Inserting at the head is what makes Execute step the newest manager first.
    node->next = _px_afs_list;
    _px_afs_list = node;
    // 0 is reserved for failure, so after 0xFFFFFFFF the numbering goes on at 1.
    if (++_px_manager_handle == 0) _px_manager_handle = 1;
    return node->handle;
}

void PxAdxSystemServer::DeleteManager(PxUint32 handle)
{
    if (handle == 0) return;
    // link is the address of the pointer that leads to the node, either the list head or the
    // previous node's next, so removing the first node needs no special case. An unknown handle
    // changes nothing.
    for (PxAfsList** link = &_px_afs_list; *link; link = &(*link)->next) {
        if ((*link)->handle == handle) {
            PxAfsList* node = *link;
            *link = node->next;
            PxHeapFree(node, 0);
            return;
        }
    }
}

void PxAdxSystemServer::Execute()
{
    // node->next is read after _Execute returns, so a manager must stay entered while its own step
    // runs.
    for (PxAfsList* node = _px_afs_list; node; node = node->next) node->manager->_Execute();
}
