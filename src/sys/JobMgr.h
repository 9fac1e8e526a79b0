// The job queue: slow chores (loading and freeing data banks, job flags,
// page collection) queued as jobs and carried out one step per frame.
// CJobQue is the queue over a fixed pool of nodes; CJobManager adds the
// requests, the 32 job flags and the flush loop. One manager, g_pJobMgr,
// reached through the JobMgr_ functions, which require it to exist.
#pragma once
#include "PxTypes.h"

enum JOB_CATEGORY : PxSint32 {
    JOB_CATEGORY_NONE              = 0,
    JOB_CATEGORY_MALLOC            = 1,
    JOB_CATEGORY_DATABANK          = 2,
    JOB_CATEGORY_FLAG              = 3,
    JOB_CATEGORY_OVERLAY           = 4,   // declared; no request uses it
    JOB_CATEGORY_GARBAGECOLLECTION = 5,
    JOB_CATEGORY_MAX               = 6,
};

enum JOB_KIND : PxSint32 {
    JOB_KIND_NONE      = 0,
    JOB_KIND_ENTRY     = 1,
    JOB_KIND_FREE      = 2,
    JOB_KIND_TYPE_FREE = 3,
    JOB_KIND_ALL_FREE  = 4,
    JOB_KIND_VLS_FREE  = 5,   // declared; no request uses it
    JOB_KIND_MAX       = 6,
};

enum JOB_STATUS : PxSint32 {
    JOB_STATUS_NOWORK     = 0,
    JOB_STATUS_FINISHED   = 1,
    JOB_STATUS_WORKING    = 2,
    JOB_STATUS_RESCHEDULE = 3,
    JOB_STATUS_EXIT       = 4,
    JOB_STATUS_MAX        = 5,
};

constexpr PxSint32 JOB_FLAG_MAX = 32;
constexpr PxSint32 JOB_QUE_MAX  = 512;
// AddJob's answer when every node of the pool is in use: nothing was queued.
constexpr PxSint32 JOB_REQ_NO_NODE = -1;

// A job: its kind and a 32-bit parameter word whose fields depend on the
// category. The records share one layout; the field helpers below read them.
struct COMMON_JOB {
    PxSint32 JobKind;
    PxSint32 Param;
};
typedef COMMON_JOB DATABANK_JOB;   // BankNo 0-15 (signed), MallocSpace 16-27, bForceFree 28-29, bModelBindGL 30-31
typedef COMMON_JOB MALLOC_JOB;     // MallocSpace 0-15
typedef COMMON_JOB FLAG_JOB;       // FlagNo 0-15, Value 16-31 (both signed)

inline PxSint32 DbJobBankNo(const DATABANK_JOB& j) { return PxSint16(PxUint32(j.Param) & 0xFFFF); }
inline PxUint32 DbJobMallocSpace(const DATABANK_JOB& j) { return (PxUint32(j.Param) >> 16) & 0xFFF; }
inline PxUint32 DbJobForceFree(const DATABANK_JOB& j) { return (PxUint32(j.Param) >> 28) & 0x3; }
inline PxUint32 DbJobModelBindGL(const DATABANK_JOB& j) { return (PxUint32(j.Param) >> 30) & 0x3; }
inline PxSint32 DbJobParam(PxSint32 bankno, PxUint32 mallocSpace, PxUint32 forceFree, PxUint32 bindGL)
{
    return PxSint32((PxUint32(bankno) & 0xFFFF) | ((mallocSpace & 0xFFF) << 16) | ((forceFree & 0x3) << 28) |
                    ((bindGL & 0x3) << 30));
}
inline PxSint32 FlagJobFlagNo(const FLAG_JOB& j) { return PxSint16(PxUint32(j.Param) & 0xFFFF); }
inline PxSint32 FlagJobValue(const FLAG_JOB& j) { return PxSint16(PxUint32(j.Param) >> 16); }

struct JOB_ENTRY_QUE {
    JOB_CATEGORY   JobCategory;
    COMMON_JOB     Job;
    JOB_ENTRY_QUE* pNext;
    JOB_ENTRY_QUE* pPrev;
};

// A row of a request table; a table ends with a row whose Category is 0.
struct REQJOBDATA {
    JOB_CATEGORY Category;
    JOB_KIND     Kind;
    PxSint32     Param;
};

class CJobQue {
public:
    CJobQue();
    virtual ~CJobQue();
    CJobQue(const CJobQue&) = delete;
    CJobQue& operator=(const CJobQue&) = delete;

    void Init();
    JOB_ENTRY_QUE* GetQue();                     // null when all 512 are in use
    PxSint32 ReturnQue(JOB_ENTRY_QUE* node);     // 0 for null
    PxSint32 AddList(JOB_ENTRY_QUE* node);       // at the tail; 0 for null
    PxSint32 AddListTop(JOB_ENTRY_QUE* node);    // at the head
    PxSint32 RemoveList(JOB_ENTRY_QUE* node);    // unlinks; the node's own links stay
    // The first queued node with the same category, kind and whole Param.
    JOB_ENTRY_QUE* SearchList(const JOB_ENTRY_QUE* node) const;
    JOB_ENTRY_QUE* SearchListBackward(const JOB_ENTRY_QUE* node) const;
    JOB_ENTRY_QUE* GetNextQue(JOB_ENTRY_QUE* node) const;   // the head for null
    void RemoveFlagJob(PxSint32 FlagNo);
    PxBool RemoveDataBankRequestJob(PxSint32 bankno);
    PxBool RemoveDataBankAllRequestJob();
    PxBool RemoveDataBankTypeRequestJob(PxSint32 banktype);
    PxSint32 CancelAllJob();                     // queued jobs only; their number
    // 0 queued, 1 cancelled against a queued opposite request, JOB_REQ_NO_NODE refused.
    PxSint32 AddJob(JOB_CATEGORY category, JOB_KIND kind, PxSint32 param, PxBool cancel_enable, PxBool ontop);
    PxSint32 DoAJob();                           // one step; 0 when the queue is empty
    PxSint32 GetNumQueuedJob() const { return m_CurBuf; }   // the executing job included
    void DispInfo() const;

    // For diagnostics and tests.
    const JOB_ENTRY_QUE* GetFirst() const { return m_pFirst; }
    const JOB_ENTRY_QUE* GetExec() const { return m_pExec; }

protected:
    virtual void SetFlagFromJob(PxSint32 FlagNo, PxSint32 Value) = 0;

private:
    template <class Pred>
    PxBool RemoveIf(Pred pred);
    JOB_ENTRY_QUE* TakeHead();

    JOB_ENTRY_QUE  m_QueBuf[JOB_QUE_MAX];
    JOB_ENTRY_QUE* m_QueBufPtr[JOB_QUE_MAX];
    PxSint32       m_CurBuf;
    JOB_ENTRY_QUE* m_pFirst;
    JOB_ENTRY_QUE* m_pLast;
    JOB_ENTRY_QUE* m_pExec;
};

class CJobManager : public CJobQue {
public:
    CJobManager();
    ~CJobManager() override;

    void Init();
    void Finish() {}
    PxSint32 Flush();   // steps until the queue is empty, with every server in between; 0
    // Flags 0..31; another number is reported, reads 0 and writes nothing.
    PxSint32 GetFlag(PxSint32 FlagNo) const;
    void SetFlag(PxSint32 FlagNo, PxSint32 Value);
    PxSint32 ReqJob(JOB_CATEGORY Category, JOB_KIND Kind, PxSint32 Param, PxBool ontop);
    const REQJOBDATA* ReqJobTable(const REQJOBDATA* pTable, JOB_KIND AllKind);
    PxSint32 ReqEntryDataBank(PxSint32 bankno, PxSint32 MallocSpace, PxSint32 bModelBindGL);
    PxSint32 ReqFreeDataBank(PxSint32 bankno, PxSint32 bForceFree);
    PxSint32 ReqFreeAllDataBank();
    PxSint32 ReqFreeAllDataBank(PxSint32 banktype);
    PxSint32 ReqFreeSpaceMalloc(PxSint32 MallocSpace);
    PxSint32 ReqSetFlag(PxSint32 FlagNo, PxSint32 Value, PxBool cancel_same);
    PxSint32 ReqEntryGarbageCollection();

protected:
    void SetFlagFromJob(PxSint32 FlagNo, PxSint32 Value) override { SetFlag(FlagNo, Value); }

private:
    PxSint32 m_FlagBuf[JOB_FLAG_MAX];
};

extern CJobManager* g_pJobMgr;

void JobMgr_Init();
void JobMgr_Finish();
PxSint32 JobMgr_DoAJob();
PxSint32 JobMgr_Flush();
PxSint32 JobMgr_GetNumQueuedJob();
PxSint32 JobMgr_GetFlag(PxSint32 FlagNo);
void JobMgr_SetFlag(PxSint32 FlagNo, PxSint32 Value);
PxSint32 JobMgr_ReqEntryDataBank(PxSint32 bankno, PxSint32 MallocSpace, PxSint32 bModelBindGL);
PxSint32 JobMgr_ReqFreeDataBank(PxSint32 bankno, PxSint32 bForceFree);
PxSint32 JobMgr_ReqFreeAllDataBank();                    // queues, then flushes
PxSint32 JobMgr_ReqFreeAllDataBank(PxSint32 banktype);   // queues, then flushes
PxSint32 JobMgr_ReqFreeSpaceMalloc(PxSint32 MallocSpace);
PxSint32 JobMgr_ReqSetFlag(PxSint32 FlagNo, PxSint32 Value, PxBool cancel_same);
PxSint32 JobMgr_ReqEntryGarbageCollection();
PxSint32 JobMgr_ReqJob(JOB_CATEGORY Category, JOB_KIND Kind, PxSint32 Param, PxBool ontop);
const REQJOBDATA* JobMgr_ReqJobTable(const REQJOBDATA* pTable, JOB_KIND AllKind);

// The memory-swap collection that a garbage-collection job and the mode
// changes run, within about `frames` frames. The program entry registers it
// (harw/HarwEntry.cpp, before the task tree is made); without it nothing is
// collected.
typedef void (*JobMgrGarbageCollector)(int frames);
void JobMgr_SetGarbageCollector(JobMgrGarbageCollector collect);   // null unregisters
void JobMgr_GarbageCollectionOnce(int frames);
