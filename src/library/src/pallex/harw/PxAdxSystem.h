// The framework's side of the middleware kit: bring-up and shutdown, the
// per-frame service (archive partitions, then the kit), the stored roots,
// the count of open middleware files against its limit, the error callback,
// and the server that steps the archive partition managers.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

class PxAfsManager;

struct PxAdxInitParameter {
    const char* DiscRoot;      // stored only
    const char* HostRoot;      // names are relative to it when set
    PxBool      useROFS;       // not supported
    void*       workROFS;
    PxSint32    maxOpenFile;   // open middleware files and streams at once
    PxSint32    maxVolume;
    PxSint32    maxDirEntry;
    PxUint32    MediaType;
};

typedef void (*PxAdxErrorCallBack)(void* object, const char* message);

PxBool   PxAdxSystemInit(const PxAdxInitParameter* param, PxBool threadMode);
void     PxAdxSystemFinish();
void     PxAdxSystemExecute();
void     PxAdxSystemRootSetup(const char* discRoot, const char* hostRoot, PxBool threadMode, PxUint32 mediaType);
PxSint32 PxAdxSystemGetMaxOpenFile();
void     PxAdxSystemEntryUserErrorCallBack(PxAdxErrorCallBack callback, void* object);   // null: the default

void     _PxAdxSystemIncCurrentNumberADXF();
void     _PxAdxSystemDecCurrentNumberADXF();   // not below 0
PxSint32 _PxAdxSystemGetCurrentNumberADXF();
void     _PxAdxSystemSetCurrentNumberADXT(PxSint32 count);
PxSint32 _PxAdxSystemGetCurrentNumberADXT();
void     _PxAdxSystemErrorCallBack(void* object, const char* message);   // "[ADX] %s"
const char* _PxAdxSystemGetHostRootName();
const char* _PxAdxSystemGetDiscRootName();
PxUint32 _PxAdxSystemGetMediaType();
PxUint32 _PxAdxSystemGetCurrentLayer();
void     _PxAdxSystemSetCurrentLayer(PxUint32 layer);
PxBool   _PxAdxSystemCheckThreadMode();
PxBool   _PxAdxSystemCheckInitialized();

// Execution-time watch, in timer counts; the sum reads in microseconds.
void     _PxAdxSystemInitThreadExecTime();
void     _PxAdxSystemStartThreadExecTime(void* object);
void     _PxAdxSystemEndThreadExecTime(void* object);
void     PxAdxSystemResetThreadExecTime();
PxUint64 PxAdxSystemGetThreadExecTime();

// "%08lx.%08x" of an address and a size: the name of a file held in memory.
// Written only when buffer is not null, cut to bufferSize bytes.
void PxAdxSystemMakeMfsFileName(char* buffer, size_t bufferSize, const void* address, PxUint32 size);

// One wait of a synchronous middleware operation: the kit's service, then a
// vertical blank in thread mode or the frame synchronisation of the graphics
// engine, which registers it here (none: no wait).
void _PxAdxSystemWait();
void PxAdxSystemSetFrameSync(PxSint32 (*frameSync)());

// Steps the entered partition managers, newest first.
class PxAdxSystemServer : public PxBase {
public:
    PxAdxSystemServer();
    ~PxAdxSystemServer() override;   // frees its nodes, not the managers
    PxAdxSystemServer(const PxAdxSystemServer&) = delete;
    PxAdxSystemServer& operator=(const PxAdxSystemServer&) = delete;

    PxUint32 EntryManager(PxAfsManager* manager);   // its handle; 0 for null
    void     DeleteManager(PxUint32 handle);
    void     Execute();

private:
    struct PxAfsList {
        PxAfsManager* manager;
        PxUint32      handle;
        PxAfsList*    next;
    };
    PxUint32   _px_manager_handle;
    PxAfsList* _px_afs_list;
};

PxAdxSystemServer* _PxAdxSystemGetServer();   // null outside Init/Finish
