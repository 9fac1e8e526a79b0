// PxAfsManager: one archive partition (an archive file of many files,
// addressed by partition id and file id) whose directory the kit loads.
// Busy while loading; Ready once loading ended; Error when construction or
// loading failed. Files inside it can be used once it is Ready.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

struct PxAfsParameter {
    PxSint32 PartitionID;
    PxSint32 MaxFileNumber;   // files in the archive
    void*    PartitionInfo;   // work area for the directory, or null to have one allocated
};

class PxAfsManager : public PxBase {
public:
    // dir + file name the archive through the file server.
    PxAfsManager(const char* dir, const char* file, const PxAfsParameter* param);
    ~PxAfsManager() override;
    PxAfsManager(const PxAfsManager&) = delete;
    PxAfsManager& operator=(const PxAfsManager&) = delete;

    void   Load();
    PxBool LoadSynch();   // 1 when loaded without error
    PxBool CheckLoad() const { return CheckBusy() ? PX_FALSE : PX_TRUE; }
    void   _Execute();    // polls the load while Busy
    PxSint32 GetId() const { return _px_afs_pt_id; }
    const char* _GetDirectory() const { return _px_afs_dir; }
    const char* _GetFileName() const { return _px_afs_file; }
    const char* _GetPartitionName() const { return _px_afs_partition_name; }
    PxSint32 _GetStatus() const { return _px_afs_status; }   // 0; kept for the kit's use

    // Work-area bytes for a partition of n files.
    static size_t WorkSize(PxSint32 files) { return size_t(2 * files + 284) & ~size_t(3); }

private:
    PxBool _checkArchive();   // the archive's own file count against the parameter's

    PxSint32 _px_afs_status;
    char*    _px_afs_dir;
    char*    _px_afs_file;
    char*    _px_afs_partition_name;
    PxSint32 _px_afs_inside_num;
    PxSint32 _px_afs_pt_id;
    PxBool   _px_afs_user_work;
    void*    _px_afs_pt_info;
    PxUint32 _px_handle;
};
