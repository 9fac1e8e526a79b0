/*
 * Checks the job queue from request to execution. Requests link entries into one queue, where some
 * of them first remove queued entries that they cancel; JobMgr_DoAJob then works from the head and
 * JobMgr_Flush runs the queue until it is empty. Queue copies the linked entries into Row values,
 * so order, kind and packed parameter are compared together, while flag jobs serve as work whose
 * effect is easy to read back. The fixture gives each of its tests a new manager, and the tests
 * that touch databank records also call DataMgr_Init. The last tests differ by build: bad numbers
 * stop a debug build and are ignored in a release build.
 */
#include "DataMgr.h"
#include "JobMgr.h"
#include "PxCaptureOutput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The queued jobs from head to tail as (category, kind, param).
struct Row {
    PxSint32 category, kind, param;
    // Compares all three fields; comparing vectors of rows with EXPECT_EQ needs it.
    bool operator==(const Row&) const = default;
};
// Copies the values out, so the result stays usable after jobs have run and their nodes were
// reused. An empty queue gives an empty vector.
std::vector<Row> Queue(const CJobQue& q)
{
    std::vector<Row> rows;
    for (const JOB_ENTRY_QUE* n = q.GetFirst(); n; n = n->pNext) rows.push_back({n->JobCategory, n->Job.JobKind, n->Job.Param});
    return rows;
}

// DataMgr_Finish runs after every test of this fixture, including those that never called
// DataMgr_Init, so it has to cope with that.
class JobMgrTest : public ::testing::Test {
protected:
    void SetUp() override { JobMgr_Init(); }
    void TearDown() override
    {
        JobMgr_Finish();
        DataMgr_Finish();
    }
    CJobManager& mgr() { return *g_pJobMgr; }
    PxCaptureOutput out_;
};

TEST_F(JobMgrTest, EntryAndFreeCancelOnlyWhenTheirWordsMatch)
{
    struct Case {
        const char* name;
        bool freeFirst;
        PxSint32 space, bind;
        PxSint32 entryAnswer;
        std::vector<Row> queue;
    };
    // The arguments are bank, space, forced and bind, packed into one word.
    const PxSint32 eBind = DbJobParam(5, 0, 0, 1);
    const Case cases[] = {
        // The free removes the queued entry and is queued itself.
        {"entry then free", false, 0, 0, 0, {{JOB_CATEGORY_DATABANK, JOB_KIND_FREE, 5}}},
        // The entry cancels the queued free: nothing is left.
        {"free then entry", true, 0, 0, 1, {}},
        {"free then bound entry", true, 0, 1, 0,
         {{JOB_CATEGORY_DATABANK, JOB_KIND_FREE, 5}, {JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, eBind}}},
        {"free then entry in space 2", true, 2, 0, 0,
         {{JOB_CATEGORY_DATABANK, JOB_KIND_FREE, 5}, {JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, DbJobParam(5, 2, 0, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty queue; the free left by the first row would otherwise be found
        // by the second.
        JobMgr_Init();
        if (c.freeFirst) {
            EXPECT_EQ(JobMgr_ReqFreeDataBank(5, 0), 0);
            // The answer is 1 when the entry cancelled a queued free and 0 when it was queued.
            // They cancel only if both words are equal: bank 5 with space 0 and bind 0 packs to
            // plain 5, as the free does, while a bind or a space makes another word.
            EXPECT_EQ(JobMgr_ReqEntryDataBank(5, c.space, c.bind), c.entryAnswer);
        } else {
            EXPECT_EQ(JobMgr_ReqEntryDataBank(5, c.space, c.bind), 0);
            EXPECT_EQ(JobMgr_ReqFreeDataBank(5, 0), 0);
        }
        EXPECT_EQ(Queue(mgr()), c.queue);
        EXPECT_EQ(JobMgr_GetNumQueuedJob(), PxSint32(c.queue.size()));
    }
}

TEST_F(JobMgrTest, ForcedFreeCarriesItsFieldsAndRemovesOnlyItsBanksEntries)
{
    JobMgr_ReqEntryDataBank(5, 0, 0);
    JobMgr_ReqEntryDataBank(6, 0, 1);
    JobMgr_ReqEntryDataBank(5, 3, 1);
    // Unlike an entry meeting a free, the free goes by bank alone: both entries of bank 5 go,
    // though one has space 3 and bind 1, and bank 6 stays.
    EXPECT_EQ(JobMgr_ReqFreeDataBank(5, 1), 0);
    const PxSint32 forced = DbJobParam(5, 0, 1, 0);
    // The bank sits in the low bits and the forced mark is bit 28.
    EXPECT_EQ(forced, 0x10000005);
    EXPECT_EQ(Queue(mgr()), (std::vector<Row>{{JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, DbJobParam(6, 0, 0, 1)},
                                             {JOB_CATEGORY_DATABANK, JOB_KIND_FREE, forced}}));
}

TEST_F(JobMgrTest, SetFlagWithCancelKeepsOnlyTheLastRequestOfThatFlag)
{
    JobMgr_ReqSetFlag(3, 10, PX_TRUE);
    JobMgr_ReqSetFlag(4, 11, PX_TRUE);
    // Cancels the request for value 10, leaving 4=11, 3=12 and 4=13. Flag 4 then ends as 13
    // because the later job runs last.
    JobMgr_ReqSetFlag(3, 12, PX_TRUE);
    JobMgr_ReqSetFlag(4, 13, PX_FALSE);   // without cancel both of flag 4 stay
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 3);
    JobMgr_Flush();
    EXPECT_EQ(JobMgr_GetFlag(3), 12);
    EXPECT_EQ(JobMgr_GetFlag(4), 13);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
}

TEST_F(JobMgrTest, JobsRunInQueueOrderOneStepPerCallAndNoWorkCostsNothing)
{
    JobMgr_ReqSetFlag(1, 1, PX_FALSE);
    JobMgr_ReqFreeSpaceMalloc(2);              // nothing to do: costs no call
    JobMgr_ReqSetFlag(1, 2, PX_FALSE);
    // A flag job packs the value above bit 16 and the flag number below it, so this sets flag 2 to
    // 7. It goes to the head and therefore runs before the three requests made earlier.
    mgr().ReqJob(JOB_CATEGORY_FLAG, JOB_KIND_ENTRY, (7 << 16) | 2, PX_TRUE);   // on top
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);
    EXPECT_EQ(JobMgr_GetFlag(2), 7);
    EXPECT_EQ(JobMgr_GetFlag(1), 0);
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);
    EXPECT_EQ(JobMgr_GetFlag(1), 1);
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);   // the malloc job, then flag 2, in one call
    EXPECT_EQ(JobMgr_GetFlag(1), 2);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_NOWORK);
}

TEST_F(JobMgrTest, EntryOfALoadedBankAnswersNoWorkAndTheNextJobRunsInTheSameCall)
{
    DataMgr_Init();
    DataBankEntryInfo[5].SetEntryStatus(DATABANK_ENTRY_LOADED);   // as if loaded: a reference is all it takes
    // Stands in for the loaded data. It is a local, so the global record that points to it is
    // reset before the test ends.
    DATABANKDATAELM none{};
    DataBankEntryInfo[5].pData = &none;
    JobMgr_ReqEntryDataBank(5, 0, 0);
    JobMgr_ReqSetFlag(9, 4, PX_FALSE);
    // The entry only adds a reference and reports no work, so the same call goes on to the flag
    // job.
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);
    EXPECT_EQ(JobMgr_GetFlag(9), 4);
    EXPECT_EQ(DataBankEntryInfo[5].RefCount(), 1u);
    DataBankEntryInfo[5] = DATABANKENTRYINFO{};
}

TEST_F(JobMgrTest, TypeRequestsAndFreeAllRemoveTheQueuedEntriesTheyCover)
{
    DataMgr_Init();
    JobMgr_ReqEntryDataBank(0, 0, 0);     // type 0
    JobMgr_ReqEntryDataBank(19, 0, 0);    // type 1
    JobMgr_ReqEntryDataBank(20, 0, 0);    // type 1
    JobMgr_ReqSetFlag(2, 5, PX_FALSE);
    // Drops the queued entries of type 1, banks 19 and 20, and appends one free carrying the type
    // as its parameter. Bank 0 and the flag job keep their places.
    mgr().ReqFreeAllDataBank(1);
    EXPECT_EQ(Queue(mgr()), (std::vector<Row>{{JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, 0},
                                             {JOB_CATEGORY_FLAG, JOB_KIND_ENTRY, (5 << 16) | 2},
                                             {JOB_CATEGORY_DATABANK, JOB_KIND_TYPE_FREE, 1}}));
    // Without a type every queued entry is dropped, but the type free already queued stays ahead
    // of the new one.
    mgr().ReqFreeAllDataBank();
    EXPECT_EQ(Queue(mgr()), (std::vector<Row>{{JOB_CATEGORY_FLAG, JOB_KIND_ENTRY, (5 << 16) | 2},
                                             {JOB_CATEGORY_DATABANK, JOB_KIND_TYPE_FREE, 1},
                                             {JOB_CATEGORY_DATABANK, JOB_KIND_ALL_FREE, 0}}));
    // Answers how many jobs were removed.
    EXPECT_EQ(mgr().CancelAllJob(), 3);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
}

TEST_F(JobMgrTest, ReqJobTableTakesEachRowsKindOrTheKindForAll)
{
    const REQJOBDATA table[] = {
        {JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, 3},
        {JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, 4},
        {JOB_CATEGORY_NONE, JOB_KIND_NONE, 0},
    };
    // JOB_KIND_NONE keeps each row's own kind. The answer points at the row that ended the table,
    // not past it.
    EXPECT_EQ(JobMgr_ReqJobTable(table, JOB_KIND_NONE), &table[2]);
    EXPECT_EQ(Queue(mgr()), (std::vector<Row>{{2, 1, 3}, {2, 1, 4}}));
    JobMgr_Init();
    JobMgr_ReqJobTable(table, JOB_KIND_FREE);
    EXPECT_EQ(Queue(mgr()), (std::vector<Row>{{2, 2, 3}, {2, 2, 4}}));
}

TEST_F(JobMgrTest, AFullPoolRefusesWithADistinctAnswerAndQueuesNothing)
{
    // The modulo keeps flag numbers within 0 to 31, and without cancel each request holds a node
    // of its own until the pool is used up.
    for (PxSint32 i = 0; i < JOB_QUE_MAX; ++i) ASSERT_EQ(JobMgr_ReqSetFlag(i % 32, i, PX_FALSE), 0);
    out_.Clear();
    EXPECT_EQ(JobMgr_ReqEntryGarbageCollection(), JOB_REQ_NO_NODE);
    EXPECT_NE(out_.Text().find("no free node"), std::string::npos);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), JOB_QUE_MAX);
    JobMgr_Flush();
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
    EXPECT_EQ(JobMgr_ReqEntryGarbageCollection(), 0);   // the nodes came back
}

TEST_F(JobMgrTest, GarbageCollectionJobRunsTheRegisteredCollectorAndFinishes)
{
    // Static because a lambda passed as a plain function pointer cannot capture a local; cleared
    // since it would keep its contents if the test were repeated.
    static std::vector<int> frames;
    frames.clear();
    JobMgr_ReqEntryGarbageCollection();
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);   // none registered: nothing collected
    JobMgr_SetGarbageCollector([](int f) { frames.push_back(f); });
    JobMgr_ReqEntryGarbageCollection();
    EXPECT_EQ(JobMgr_DoAJob(), JOB_STATUS_FINISHED);
    JobMgr_SetGarbageCollector(nullptr);
    EXPECT_EQ(frames, std::vector<int>{8});
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
}

#if PX_DEBUG
// Each EXPECT_DEATH statement runs in a child process, so the manager here survives to be
// finished. Errors go to standard error because that is the output the patterns are matched
// against.
TEST(JobMgrDeathTest, FlagNumbersOutsideTheFlagsStop)
{
    JobMgr_Init();
    _pxErrorSystemInit();
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
    EXPECT_DEATH(JobMgr_GetFlag(32), "CJobManager::GetFlag : FlagNo\\[32\\] >= JOB_FLAG_MAX");
    EXPECT_DEATH(JobMgr_SetFlag(-1, 1), "CJobManager::SetFlag : FlagNo\\[-1\\] >= JOB_FLAG_MAX");
    EXPECT_DEATH(JobMgr_ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, -1, PX_FALSE), "PxErrorTrap: Stop");
    JobMgr_Finish();
}
#else
TEST(JobMgrRelease, FlagNumbersOutsideTheFlagsReadZeroAndWriteNothing)
{
    JobMgr_Init();
    JobMgr_SetFlag(0, 5);
    JobMgr_SetFlag(32, 9);
    JobMgr_SetFlag(-1, 9);
    EXPECT_EQ(JobMgr_GetFlag(0), 5);
    EXPECT_EQ(JobMgr_GetFlag(32), 0);
    EXPECT_EQ(JobMgr_GetFlag(-3), 0);
    // The answer is 0, the same as for an accepted request, so only the queue count shows that the
    // job was dropped.
    EXPECT_EQ(JobMgr_ReqJob(JOB_CATEGORY_DATABANK, JOB_KIND_ENTRY, -1, PX_FALSE), 0);
    EXPECT_EQ(JobMgr_GetNumQueuedJob(), 0);
    JobMgr_Finish();
}
#endif

}  // namespace
