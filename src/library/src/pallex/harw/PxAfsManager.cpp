// PxAfsManager: partition construction, the archive check and loading.
#include "harw/PxAfsManager.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "harw/PxAdxSystem.h"

#include "KitFs.h"

#include <cstring>

namespace {

// A null string is copied as an empty one, so null comes back only when the heap has no room. The
// copy belongs to the manager, whose destructor frees it.
char* CopyString(const char* s)
{
    if (!s) s = "";
    const size_t size = strlen(s) + 1;
    auto* copy = static_cast<char*>(PxHeapAlloc(size, 0));
    if (copy) memcpy(copy, s, size);
    return copy;
}

}  // namespace

PxAfsManager::PxAfsManager(const char* dir, const char* file, const PxAfsParameter* param)
    : _px_afs_status(0),
      _px_afs_dir(nullptr),
      _px_afs_file(nullptr),
      _px_afs_partition_name(nullptr),
      _px_afs_inside_num(0),
      _px_afs_pt_id(-1),
      _px_afs_user_work(PX_FALSE),
      _px_afs_pt_info(nullptr),
      _px_handle(0)
{
    ResetReady();
    if (!param || !_PxAdxSystemCheckInitialized()) {
        SetError();
        return;
    }
    _px_afs_pt_id = param->PartitionID;
    _px_afs_inside_num = param->MaxFileNumber;
    if (param->PartitionInfo) {
        // The caller's work area is borrowed: the flag keeps the destructor from freeing it, and
        // it must stay valid while the partition is in use.
        _px_afs_pt_info = param->PartitionInfo;
        _px_afs_user_work = PX_TRUE;
    } else {
        // A negative file count is sized as zero. WorkSize rounds down to a multiple of four: 10
        // files give 304 bytes, 11 give 306 & ~3 = 304.
        _px_afs_pt_info = PxHeapAlloc(WorkSize(_px_afs_inside_num < 0 ? 0 : _px_afs_inside_num), 0);
    }
    PxFileServer* server = PxFileServerGetCurrent();
    if (!server) {
        PxErrorPrint("File server does not exist.");
        SetError();
        return;
    }
    if (server->SetFilename(&_px_afs_partition_name, dir, file) == -1) {
        SetError();
        return;
    }
#if PX_DEBUG
    if (!_checkArchive()) {
        PxErrorPrint("AFS File is invaild.");
        SetError();
        return;
    }
#endif
    _px_afs_dir = CopyString(dir);
    _px_afs_file = CopyString(file);
    // Registration comes last, so a construction that failed above is not entered with the server
    // and leaves _px_handle at 0.
    if (PxAdxSystemServer* adx = _PxAdxSystemGetServer()) _px_handle = adx->EntryManager(this);
}

PxAfsManager::~PxAfsManager()
{
    if (!_px_afs_user_work && _px_afs_pt_info) PxHeapFree(_px_afs_pt_info, 0);
    if (_px_afs_dir) PxHeapFree(_px_afs_dir, 0);
    if (_px_afs_file) PxHeapFree(_px_afs_file, 0);
    if (_px_afs_partition_name) PxHeapFree(_px_afs_partition_name, 0);
    if (PxAdxSystemServer* adx = _PxAdxSystemGetServer()) adx->DeleteManager(_px_handle);
}

// Reads the first sector without blocking, polls until the read ends, then compares the stored
// file count with MaxFileNumber.
PxBool PxAfsManager::_checkArchive()
{
    ADXF handle = ADXF_Open(_px_afs_partition_name, nullptr);
    if (!handle) return PX_FALSE;
    auto* sector = static_cast<PxUint8*>(PxHeapAlloc(ADXF_SECTOR_SIZE, 0));
    // A failed allocation makes ok false, which skips both the wait and the decoding, so a null
    // sector is not dereferenced.
    PxBool ok = sector != nullptr && ADXF_ReadNw(handle, 1, sector) == 1;
    while (ok) {
        const PxSint32 stat = ADXF_GetStat(handle);
        if (stat == ADXF_STAT_STOP || stat == ADXF_STAT_READEND) break;
        if (stat != ADXF_STAT_READING) ok = PX_FALSE;
        if (!ok) break;
        _Execute();
        _PxAdxSystemWait();
    }
    ADXF_Close(handle);
    if (ok) {
        // The second little-endian word of the first sector is the file count.
        const PxUint32 count = PxUint32(sector[4]) | PxUint32(sector[5]) << 8 | PxUint32(sector[6]) << 16 |
                               PxUint32(sector[7]) << 24;
        // Bytes 2C 01 00 00 decode to 300, which passes only when MaxFileNumber is 300 too.
        ok = count == PxUint32(_px_afs_inside_num);
    }
    if (sector) PxHeapFree(sector, 0);
    return ok;
}

void PxAfsManager::Load()
{
    if (CheckReady()) return;
    // Busy must be set for _Execute to poll at all; without it the end of the load would go
    // unnoticed.
    SetBusy();
    ResetError();
    ADXF_LoadPartitionNw(_px_afs_pt_id, _px_afs_partition_name, nullptr, _px_afs_pt_info);
}

PxBool PxAfsManager::LoadSynch()
{
    if (CheckReady()) return PX_TRUE;
    Load();
    for (;;) {
        // The loop polls by itself, so the wait ends even if nothing else calls _Execute
        // meanwhile.
        _Execute();
        if (CheckLoad()) return CheckError() ? PX_FALSE : PX_TRUE;
        _PxAdxSystemWait();
    }
}

void PxAfsManager::_Execute()
{
    if (!CheckBusy()) return;
    const PxSint32 stat = ADXF_GetPtStat(_px_afs_pt_id);
    if (stat == ADXF_PTSTAT_LOADING) return;
    // Whatever status is not LOADING ends the load. Ready is set on failure as well, so success
    // has to be read from the error flag.
    ResetBusy();
    SetReady();
    if (stat == ADXF_PTSTAT_ERROR) {
        PxErrorPrint("[ADX] AFS partition loading is failed. ( id = %d )", _px_afs_pt_id);
        SetError();
    } else {
        PxLogPrint("[ADX] AFS partition loading is completed. ( id = %d )", _px_afs_pt_id);
    }
}
