// The sound archives: the music and the voice archive mounted at start-up as
// archive partitions 0 and 1, so that the sound manager can stream a file of
// either by partition number and file index. They stay mounted until exit.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"

class PxAfsManager;

struct AFSPTFILE {
    const char* devname;    // drive of the file server
    const char* filename;
    PxSint32    insideFiles;   // files the archive must hold
};

constexpr PxSint32 AFS_PARTITION_NUM = 2;
extern const AFSPTFILE AfsPtFileTbl[AFS_PARTITION_NUM];   // row = partition number

class CAfsMgr : public PxBase {
public:
    CAfsMgr();             // mounts both archives, one after the other
    ~CAfsMgr() override;   // unmounts them, partition 0 first
    CAfsMgr(const CAfsMgr&) = delete;
    CAfsMgr& operator=(const CAfsMgr&) = delete;

    void Exec() {}   // the kit's own server does the archive work
    PxAfsManager* GetPartition(PxSint32 partition) const;   // null out of range

    PxAfsManager* afsInfo[AFS_PARTITION_NUM];   // owned

private:
    void Init();
    void Exit();
};

extern CAfsMgr* g_AfsMgr;

void AfsMgr_Init();            // once, before the data-bank and sound managers
void AfsMgr_Finish();          // at exit, after the sound manager is gone
void AfsMgr_ServerExecute();   // the server-glue hook (archive bit 0x10)
