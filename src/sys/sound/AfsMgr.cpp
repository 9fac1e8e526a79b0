// Sound archives: mount at start-up, unmount at exit.
#include "sound/AfsMgr.h"
#include "SysMain.h"
#include "harw/PxAfsManager.h"

const AFSPTFILE AfsPtFileTbl[AFS_PARTITION_NUM] = {
    {"bgm+", "bgm.afs", 30},
    {"bgm+", "voice.afs", 516},
};

CAfsMgr* g_AfsMgr = nullptr;

CAfsMgr::CAfsMgr() : afsInfo{}
{
    SetTag(PX_TAG('A', 'F', 'S', 'M'));
    Init();
}

CAfsMgr::~CAfsMgr() { Exit(); }

// Each partition's table of contents is loaded before the next archive is
// opened; the per-frame servers run meanwhile so that the kit completes it.
void CAfsMgr::Init()
{
    for (PxSint32 pt = 0; pt < AFS_PARTITION_NUM; ++pt) {
        const AFSPTFILE& row = AfsPtFileTbl[pt];
        PxAfsParameter param{pt, row.insideFiles, nullptr};
        afsInfo[pt] = new PxAfsManager(row.devname, row.filename, &param);
        // A refused archive (missing, or another file count) was reported by
        // its manager; its load could never end, so it is not started.
        if (afsInfo[pt]->CheckError()) continue;
        afsInfo[pt]->Load();
        while (!afsInfo[pt]->CheckLoad()) UserServerExecute(0);
    }
}

void CAfsMgr::Exit()
{
    for (PxAfsManager*& pt : afsInfo) {
        delete pt;
        pt = nullptr;
    }
}

PxAfsManager* CAfsMgr::GetPartition(PxSint32 partition) const
{
    return partition >= 0 && partition < AFS_PARTITION_NUM ? afsInfo[partition] : nullptr;
}

void AfsMgr_Init()
{
    if (!g_AfsMgr) g_AfsMgr = new CAfsMgr;
}

void AfsMgr_Finish()
{
    delete g_AfsMgr;
    g_AfsMgr = nullptr;
}

void AfsMgr_ServerExecute()
{
    if (g_AfsMgr) g_AfsMgr->Exec();
}
