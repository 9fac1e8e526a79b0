// The job queue and its manager. Nodes come from a fixed pool through a
// stack of free-node pointers, so queuing never allocates.
// Sections: [queue] [steps] [manager] [facade]
#include "JobMgr.h"
#include "DataMgr.h"
#include "DvDPrint.h"
#include "PxError.h"
#include "SysMain.h"
#include "ZtPrint.h"

// Packs requests into a category, a kind and one parameter word, keeps them in a doubly linked
// list and carries them out step by step in DoAJob. The job being worked on sits in m_pExec,
// outside the list, so searches and cancels see only jobs still waiting. The manager adds the
// flags and the request functions, which remove contradicting jobs before queuing. The JobMgr_
// functions forward to the single g_pJobMgr, so JobMgr_Init must come first; queued jobs then run
// only through DoAJob or Flush.
CJobManager* g_pJobMgr = nullptr;

// ---- [queue] ------------------------------------------------------------------

CJobQue::CJobQue() { Init(); }
CJobQue::~CJobQue() = default;

// m_CurBuf counts the nodes handed out and is also the index of the next free pointer, so slots
// m_CurBuf to JOB_QUE_MAX - 1 hold the free nodes. Jobs still waiting or in m_pExec are forgotten,
// not run.
void CJobQue::Init()
{
    m_CurBuf = 0;
    for (PxSint32 i = 0; i < JOB_QUE_MAX; ++i) {
        m_QueBuf[i] = JOB_ENTRY_QUE{};
        m_QueBufPtr[i] = &m_QueBuf[i];
    }
    m_pFirst = m_pLast = m_pExec = nullptr;
}

JOB_ENTRY_QUE* CJobQue::GetQue()
{
    if (m_CurBuf >= JOB_QUE_MAX) return nullptr;
    return m_QueBufPtr[m_CurBuf++];
}

// Pushes the node back on the free stack, so the last one returned is the next handed out: with
// m_CurBuf at 3 it goes into slot 2, and the next GetQue takes it from there. A linked node must
// pass through RemoveList first, because its links are not touched here.
PxSint32 CJobQue::ReturnQue(JOB_ENTRY_QUE* node)
{
    if (!node) return 0;
    if (m_CurBuf <= 0) {
        // Only a node that did not come from the pool can get here.
        PxPrint("CJobQue::ReturnQue : no match\n");
        PX_TRAP();
        return 0;
    }
    m_QueBufPtr[--m_CurBuf] = node;
    return 1;
}

PxSint32 CJobQue::AddList(JOB_ENTRY_QUE* node)
{
    if (!node) return 0;
    node->pNext = nullptr;
    node->pPrev = m_pLast;
    if (m_pLast) m_pLast->pNext = node;
    else m_pFirst = node;
    m_pLast = node;
    return 1;
}

PxSint32 CJobQue::AddListTop(JOB_ENTRY_QUE* node)
{
    if (!node) return 0;
    node->pPrev = nullptr;
    node->pNext = m_pFirst;
    if (m_pFirst) m_pFirst->pPrev = node;
    else m_pLast = node;
    m_pFirst = node;
    return 1;
}

// A missing neighbour marks the node as an end of the list, and m_pFirst or m_pLast moves instead.
// The node must really be linked: one with two null links would set both ends to null and lose the
// whole list. Its own pPrev and pNext keep their old values.
PxSint32 CJobQue::RemoveList(JOB_ENTRY_QUE* node)
{
    if (!node) return 0;
    if (node->pPrev) node->pPrev->pNext = node->pNext;
    else m_pFirst = node->pNext;
    if (node->pNext) node->pNext->pPrev = node->pPrev;
    else m_pLast = node->pPrev;
    return 1;
}

namespace {
// The whole parameter word has to match, so two loads of one bank with different options count as
// different jobs.
bool SameJob(const JOB_ENTRY_QUE* a, const JOB_ENTRY_QUE* b)
{
    return a->JobCategory == b->JobCategory && a->Job.JobKind == b->Job.JobKind && a->Job.Param == b->Job.Param;
}
}  // namespace

JOB_ENTRY_QUE* CJobQue::SearchList(const JOB_ENTRY_QUE* node) const
{
    for (JOB_ENTRY_QUE* q = m_pFirst; q; q = q->pNext) {
        if (SameJob(q, node)) return q;
    }
    return nullptr;
}

// Walks from the tail, so among equal jobs the one nearest the end is found; AddJob relies on this
// to undo that one and leave earlier ones alone.
JOB_ENTRY_QUE* CJobQue::SearchListBackward(const JOB_ENTRY_QUE* node) const
{
    for (JOB_ENTRY_QUE* q = m_pLast; q; q = q->pPrev) {
        if (SameJob(q, node)) return q;
    }
    return nullptr;
}

// Null asks for the head, so a walk can start with null and feed each result back in. A null
// result is the end and must stop the walk, or it starts over.
JOB_ENTRY_QUE* CJobQue::GetNextQue(JOB_ENTRY_QUE* node) const { return node ? node->pNext : m_pFirst; }

template <class Pred>
PxBool CJobQue::RemoveIf(Pred pred)
{
    PxBool removed = PX_FALSE;
    for (JOB_ENTRY_QUE* q = m_pFirst; q;) {
        // Read before the node goes back to the pool, so the walk never depends on a node it has
        // given up.
        JOB_ENTRY_QUE* next = q->pNext;
        if (pred(q)) {
            RemoveList(q);
            ReturnQue(q);
            removed = PX_TRUE;
        }
        q = next;
    }
    return removed;
}

void CJobQue::RemoveFlagJob(PxSint32 FlagNo)
{
    for (JOB_ENTRY_QUE* q = m_pLast; q;) {
        JOB_ENTRY_QUE* prev = q->pPrev;
        if (q->JobCategory == JOB_CATEGORY_FLAG && FlagJobFlagNo(q->Job) == FlagNo) {
            RemoveList(q);
            ReturnQue(q);
        }
        q = prev;
    }
}

namespace {
bool IsBankEntry(const JOB_ENTRY_QUE* q)
{
    return q->JobCategory == JOB_CATEGORY_DATABANK && q->Job.JobKind == JOB_KIND_ENTRY;
}
}  // namespace

PxBool CJobQue::RemoveDataBankRequestJob(PxSint32 bankno)
{
    return RemoveIf([bankno](const JOB_ENTRY_QUE* q) { return IsBankEntry(q) && DbJobBankNo(q->Job) == bankno; });
}

PxBool CJobQue::RemoveDataBankAllRequestJob()
{
    return RemoveIf([](const JOB_ENTRY_QUE* q) { return IsBankEntry(q); });
}

// A waiting job holds only its bank number, so the type is looked up in the data manager at the
// time of this call.
PxBool CJobQue::RemoveDataBankTypeRequestJob(PxSint32 banktype)
{
    return RemoveIf([banktype](const JOB_ENTRY_QUE* q) {
        return IsBankEntry(q) && DataMgr_GetDataBankType(DbJobBankNo(q->Job)) == banktype;
    });
}

// The predicate accepts every waiting job and counts it on the way. The job in m_pExec is not in
// the list: it is neither cancelled nor counted.
PxSint32 CJobQue::CancelAllJob()
{
    PxSint32 n = 0;
    RemoveIf([&n](const JOB_ENTRY_QUE*) { ++n; return true; });
    return n;
}

// Returns 0 when the job was queued, 1 when it cancelled a waiting opposite and nothing was
// queued, and JOB_REQ_NO_NODE when the pool is used up. With cancelling on, a flag job replaces
// the waiting jobs for the same flag, so only the newest value is applied, from its new place in
// the queue.
PxSint32 CJobQue::AddJob(JOB_CATEGORY category, JOB_KIND kind, PxSint32 param, PxBool cancel_enable, PxBool ontop)
{
    JOB_ENTRY_QUE probe{};
    probe.JobCategory = category;
    probe.Job.JobKind = kind;
    probe.Job.Param = param;
    if (category == JOB_CATEGORY_FLAG && cancel_enable) {
        RemoveFlagJob(FlagJobFlagNo(probe.Job));
    } else if (cancel_enable && (kind == JOB_KIND_ENTRY || kind == JOB_KIND_FREE)) {
        // An entry and a free with the same word undo each other.
        probe.Job.JobKind = kind == JOB_KIND_ENTRY ? JOB_KIND_FREE : JOB_KIND_ENTRY;
        if (JOB_ENTRY_QUE* opposite = SearchListBackward(&probe)) {
            RemoveList(opposite);
            ReturnQue(opposite);
            return 1;
        }
        // The kind was swapped only for the search; the node below copies probe.Job, so the
        // requested kind has to be back by then.
        probe.Job.JobKind = kind;
    }
    JOB_ENTRY_QUE* node = GetQue();
    if (!node) {
        // The queue drains on this same thread, so waiting for a node would hang.
        PxErrorPrint("CJobQue::AddJob : no free node (category %d kind %d param %d)", category, kind, param);
        return JOB_REQ_NO_NODE;
    }
    node->JobCategory = category;
    node->Job = probe.Job;
    if (ontop) AddListTop(node);
    else AddList(node);
    return 0;
}

// ---- [steps] ------------------------------------------------------------------

JOB_ENTRY_QUE* CJobQue::TakeHead()
{
    JOB_ENTRY_QUE* head = m_pFirst;
    if (head) RemoveList(head);
    return head;
}

// Runs jobs until one reports something other than NOWORK. A status not handled below leaves the
// job in m_pExec, and the next call continues it before anything else. NOWORK is returned only
// once the list and m_pExec are both empty, which is what Flush waits for.
PxSint32 CJobQue::DoAJob()
{
    if (!m_pExec) m_pExec = TakeHead();
    PxSint32 status = JOB_STATUS_NOWORK;
    while (m_pExec) {
        switch (m_pExec->JobCategory) {
        case JOB_CATEGORY_DATABANK:
            status = DataMgr_DoAJob(&m_pExec->Job);
            break;
        case JOB_CATEGORY_FLAG:
            SetFlagFromJob(FlagJobFlagNo(m_pExec->Job), FlagJobValue(m_pExec->Job));
            status = JOB_STATUS_FINISHED;
            break;
        case JOB_CATEGORY_GARBAGECOLLECTION:
            JobMgr_GarbageCollectionOnce(8);
            status = JOB_STATUS_FINISHED;
            break;
        case JOB_CATEGORY_MALLOC:
            status = JOB_STATUS_NOWORK;
            break;
        default:
            PxPrint("[CJobQue::DoAJob] invalid job_category[%d]\n", m_pExec->JobCategory);
            PX_TRAP();
            status = JOB_STATUS_NOWORK;
            break;
        }
        // The node is given back before the next head is taken, so after a finished job m_pExec
        // may already hold the following one, out of reach of the cancel functions.
        if (status == JOB_STATUS_NOWORK || status == JOB_STATUS_FINISHED || status == JOB_STATUS_EXIT) {
            ReturnQue(m_pExec);
            m_pExec = TakeHead();
        } else if (status == JOB_STATUS_RESCHEDULE) {
            // Goes behind all waiting jobs, then the new head is taken. If nothing else waits,
            // that is this same job, and it is tried again on the next call.
            AddList(m_pExec);
            m_pExec = TakeHead();
        }
        // Jobs with nothing to do cost no frame: the next one runs now.
        if (status != JOB_STATUS_NOWORK) break;
    }
    return status;
}

void CJobQue::DispInfo() const
{
    // Jobs that free banks in red, the others in white; the print state is
    // given back afterwards.
    const PxBool pushed = DvDPrintPush();
    PxSint32 lines = 0;
    // The running job is shown first, because it is no longer in the list. At most 33 jobs are
    // walked; those of a category without a case print nothing but still count.
    const JOB_ENTRY_QUE* q = m_pExec ? m_pExec : m_pFirst;
    while (q && lines < 33) {
        const PxSint32 kind = q->Job.JobKind;
        const bool freeing = kind == JOB_KIND_FREE || kind == JOB_KIND_TYPE_FREE || kind == JOB_KIND_ALL_FREE ||
                             kind == JOB_KIND_VLS_FREE;
        DvDPrintSetColor(freeing ? 0xFFFF0000u : 0xFFFFFFFFu);
        switch (q->JobCategory) {
        case JOB_CATEGORY_DATABANK:
            ZtPrintConsole("DATABNK: %s(%d)\n", "", DbJobBankNo(q->Job));
            break;
        case JOB_CATEGORY_FLAG:
            ZtPrintConsole("FLAG\n");
            break;
        case JOB_CATEGORY_GARBAGECOLLECTION:
            ZtPrintConsole("GARBAGECOLLECTION\n");
            break;
        default:
            break;
        }
        ++lines;
        // m_pExec keeps a stale pNext from when it was unlinked, so the walk goes from it to the
        // head of the list instead.
        q = (q == m_pExec) ? m_pFirst : q->pNext;
    }
    if (pushed) DvDPrintPop();
}

// ---- [manager] ----------------------------------------------------------------

CJobManager::CJobManager() { Init(); }
CJobManager::~CJobManager() { Finish(); }

void CJobManager::Init()
{
    CJobQue::Init();
    for (PxSint32& f : m_FlagBuf) f = 0;
}

// Blocks until all waiting jobs are done, including those queued by others or added meanwhile.
// UserServerExecute runs after each step that did not report NOWORK.
PxSint32 CJobManager::Flush()
{
    while (DoAJob() != JOB_STATUS_NOWORK) UserServerExecute(0);
    return 0;
}

// A number outside the 32 flags stops the debug build; release reads 0 and
// writes nothing rather than lending flag 0, whose value it would overwrite.
PxSint32 CJobManager::GetFlag(PxSint32 FlagNo) const
{
    if (FlagNo < 0 || FlagNo >= JOB_FLAG_MAX) {
        PxPrint("CJobManager::GetFlag : FlagNo[%d] >= JOB_FLAG_MAX\n", FlagNo);
        PX_TRAP();
        return 0;
    }
    return m_FlagBuf[FlagNo];
}

void CJobManager::SetFlag(PxSint32 FlagNo, PxSint32 Value)
{
    if (FlagNo < 0 || FlagNo >= JOB_FLAG_MAX) {
        PxPrint("CJobManager::SetFlag : FlagNo[%d] >= JOB_FLAG_MAX\n", FlagNo);
        PX_TRAP();
        return;
    }
    m_FlagBuf[FlagNo] = Value;
}

PxSint32 CJobManager::ReqJob(JOB_CATEGORY Category, JOB_KIND Kind, PxSint32 Param, PxBool ontop)
{
    if (!PX_VERIFY(Param >= 0)) return 0;
    // Cancelling is always on here. Only a result of 0 means the load was really queued; a load
    // that cancelled a waiting free, or found no node, leaves the failure mark as it is.
    const PxSint32 result = AddJob(Category, Kind, Param, PX_TRUE, ontop);
    // A new load of a bank that failed before: its waiters wait for this one.
    if (result == 0 && Category == JOB_CATEGORY_DATABANK && Kind == JOB_KIND_ENTRY) {
        DATABANK_JOB job{};
        job.Param = Param;
        DataMgr_ClearFailDataBank(DbJobBankNo(job));
    }
    return result;
}

// Any AllKind other than JOB_KIND_NONE overrides the kind of every entry, so one table can serve
// for both loading and freeing. The table must end with JOB_CATEGORY_NONE; the returned pointer is
// that end entry.
const REQJOBDATA* CJobManager::ReqJobTable(const REQJOBDATA* pTable, JOB_KIND AllKind)
{
    if (!pTable) return nullptr;
    for (; pTable->Category != JOB_CATEGORY_NONE; ++pTable) {
        ReqJob(pTable->Category, AllKind != JOB_KIND_NONE ? AllKind : pTable->Kind, pTable->Param, PX_FALSE);
    }
    return pTable;
}

PxSint32 CJobManager::ReqEntryDataBank(PxSint32 bankno, PxSint32 MallocSpace, PxSint32 bModelBindGL)
{
    return ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY,
                  DbJobParam(bankno, PxUint32(MallocSpace), 0, bModelBindGL ? 1u : 0u), PX_FALSE);
}

PxSint32 CJobManager::ReqFreeDataBank(PxSint32 bankno, PxSint32 bForceFree)
{
    // AddJob pairs a load with a free only when their whole words match, and loads carry options
    // in theirs. Removing by bank number first catches them all; the free is still queued, since
    // the bank may already be loaded.
    RemoveDataBankRequestJob(bankno);
    const PxSint32 param = bForceFree ? DbJobParam(bankno, 0, PxUint32(bForceFree), 0) : bankno;
    return ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_FREE, param, PX_FALSE);
}

PxSint32 CJobManager::ReqFreeAllDataBank()
{
    RemoveDataBankAllRequestJob();
    return ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_ALL_FREE, 0, PX_FALSE);
}

PxSint32 CJobManager::ReqFreeAllDataBank(PxSint32 banktype)
{
    RemoveDataBankTypeRequestJob(banktype);
    return ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_TYPE_FREE, banktype, PX_FALSE);
}

PxSint32 CJobManager::ReqFreeSpaceMalloc(PxSint32 MallocSpace)
{
    return ReqJob(JOB_CATEGORY_MALLOC, JOB_KIND_FREE, MallocSpace, PX_FALSE);
}

// Packs the flag number into the low 16 bits and the value into the high 16: flag 3 with value 1
// gives 0x00010003. A value with bit 15 set makes the word negative, which ReqJob would refuse, so
// this calls AddJob directly. The flag changes only when the job's turn comes, unlike with
// SetFlag.
PxSint32 CJobManager::ReqSetFlag(PxSint32 FlagNo, PxSint32 Value, PxBool cancel_same)
{
    const PxSint32 param = PxSint32((PxUint32(FlagNo) & 0xFFFF) | ((PxUint32(Value) & 0xFFFF) << 16));
    return AddJob(JOB_CATEGORY_FLAG, JOB_KIND_ENTRY, param, cancel_same, PX_FALSE);
}

PxSint32 CJobManager::ReqEntryGarbageCollection()
{
    return ReqJob(JOB_CATEGORY_GARBAGECOLLECTION, JOB_KIND_ENTRY, 0, PX_FALSE);
}

// ---- [facade] -----------------------------------------------------------------

void JobMgr_Init()
{
    // A second call starts over: waiting jobs and flag values of the old manager are dropped.
    delete g_pJobMgr;
    g_pJobMgr = new CJobManager;
}

void JobMgr_Finish()
{
    delete g_pJobMgr;
    g_pJobMgr = nullptr;
}

// The queue's facade needs its manager; without one, a refused answer.
#define JOBMGR_REQUIRED(fail) \
    if (!PX_VERIFY(g_pJobMgr)) return fail

PxSint32 JobMgr_DoAJob() { JOBMGR_REQUIRED(0); return g_pJobMgr->DoAJob(); }
PxSint32 JobMgr_Flush() { JOBMGR_REQUIRED(0); return g_pJobMgr->Flush(); }
PxSint32 JobMgr_GetNumQueuedJob() { JOBMGR_REQUIRED(0); return g_pJobMgr->GetNumQueuedJob(); }
PxSint32 JobMgr_GetFlag(PxSint32 FlagNo) { JOBMGR_REQUIRED(0); return g_pJobMgr->GetFlag(FlagNo); }
// The empty argument turns the macro's return into a plain one, as a void function needs.
void JobMgr_SetFlag(PxSint32 FlagNo, PxSint32 Value) { JOBMGR_REQUIRED(); g_pJobMgr->SetFlag(FlagNo, Value); }

PxSint32 JobMgr_ReqEntryDataBank(PxSint32 bankno, PxSint32 MallocSpace, PxSint32 bModelBindGL)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqEntryDataBank(bankno, MallocSpace, bModelBindGL);
}

PxSint32 JobMgr_ReqFreeDataBank(PxSint32 bankno, PxSint32 bForceFree)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqFreeDataBank(bankno, bForceFree);
}

// Unlike the manager's own method, this waits until the whole queue has drained. The result is
// that of the request, not of the flush.
PxSint32 JobMgr_ReqFreeAllDataBank()
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    const PxSint32 r = g_pJobMgr->ReqFreeAllDataBank();
    g_pJobMgr->Flush();
    return r;
}

PxSint32 JobMgr_ReqFreeAllDataBank(PxSint32 banktype)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    const PxSint32 r = g_pJobMgr->ReqFreeAllDataBank(banktype);
    g_pJobMgr->Flush();
    return r;
}

PxSint32 JobMgr_ReqFreeSpaceMalloc(PxSint32 MallocSpace)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqFreeSpaceMalloc(MallocSpace);
}

PxSint32 JobMgr_ReqSetFlag(PxSint32 FlagNo, PxSint32 Value, PxBool cancel_same)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqSetFlag(FlagNo, Value, cancel_same);
}

PxSint32 JobMgr_ReqEntryGarbageCollection()
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqEntryGarbageCollection();
}

PxSint32 JobMgr_ReqJob(JOB_CATEGORY Category, JOB_KIND Kind, PxSint32 Param, PxBool ontop)
{
    JOBMGR_REQUIRED(JOB_REQ_NO_NODE);
    return g_pJobMgr->ReqJob(Category, Kind, Param, ontop);
}

const REQJOBDATA* JobMgr_ReqJobTable(const REQJOBDATA* pTable, JOB_KIND AllKind)
{
    JOBMGR_REQUIRED(nullptr);
    return g_pJobMgr->ReqJobTable(pTable, AllKind);
}

namespace {
JobMgrGarbageCollector s_garbageCollector = nullptr;   // the entry's; null: none
}  // namespace

// Kept apart from the manager, so the registration outlives JobMgr_Init and JobMgr_Finish.
void JobMgr_SetGarbageCollector(JobMgrGarbageCollector collect) { s_garbageCollector = collect; }

// Garbage collection jobs come through here with 8 frames; without a collector nothing is done and
// the job still counts as finished.
void JobMgr_GarbageCollectionOnce(int frames)
{
    if (s_garbageCollector) s_garbageCollector(frames);
}
