// The frame's debug displays on the debug print: the section profiler and the
// object-count and bank lists.
#include "AppMain.h"
#include "AppPerf.h"
#include "DataMgr.h"
#include "DvDPrint.h"
#include "PxHeap.h"
#include "StartUpFixture.h"
#include "task/VlTask.h"

#include <cstdio>

namespace {

using Runs = std::vector<DvPrintedText>;

std::string PerfLine(const char* name, double current, double peek)
{
    char line[128];
    std::snprintf(line, sizeof line, "%48s : %4.4f, %4.4f", name, current, peek);
    return line;
}

struct AppDebugDispFixture : StartUpFixture {
    void SetUp() override
    {
        StartUpFixture::SetUp();
        DvDPrintSetSize(8);
        perf::sm_log.clear();
    }
    // Milliseconds of the profiler's timer for a span of the fake clock.
    static double Milli(PxUint64 micro) { return double(PxTimerMicroToCount(0, micro)) * 1000.0 / double(PxTimerGetFrequency(0)); }
};

}  // namespace

TEST_F(AppDebugDispFixture, SectionsSetOrAddTheirCountsAndDrawKeepsThePeaks)
{
    PxTimerInitialize(0, nullptr);
    for (int i = 0; i < 2; ++i) {
        perfSet add("added", 1);
        clock_.Advance(1000);
    }
    {
        perfSet last("B-set", 0);
        clock_.Advance(3000);
    }
    {
        perfSet last("B-set", 0);
        clock_.Advance(2000);
    }
    EXPECT_EQ(perf::sm_log.size(), 2u);
    EXPECT_EQ(perf::sm_log["added"].current, PxTimerMicroToCount(0, 2000));
    EXPECT_EQ(perf::sm_log["B-set"].current, PxTimerMicroToCount(0, 2000));
    perf::draw();
    // In name order, 16 pixels apart, from (200, 16).
    EXPECT_EQ(DvSystemRunning::Printed(), (Runs{{200, 16, PerfLine("B-set", Milli(2000), Milli(2000))},
                                                {200, 32, PerfLine("added", Milli(2000), Milli(2000))}}));
    perf::resetAll();
    EXPECT_EQ(perf::sm_log["added"].current, 0u);
    EXPECT_EQ(perf::sm_log["added"].peek, PxTimerMicroToCount(0, 2000));
    perf::flatAll();
    EXPECT_EQ(perf::sm_log["added"].peek, 0u);
}

TEST_F(AppDebugDispFixture, ObjectCountsAndLoadedBanks)
{
    WriteBanksOfTypes({0});
    ReqAllBankType(0);
    JobMgr_Flush();
    ASSERT_EQ(DataMgr_GetLoadDataBankNum(), 2);
    AppDispObjectCount();
    PxHeapStatus heap{};
    PxHeapGetStatus(&heap);
    char count[32], use[32], objects[48], tasks[48];
    std::snprintf(count, sizeof count, "PxHeap::Count(%9d)", int(heap.count));
    std::snprintf(use, sizeof use, "PxHeap::Use  (%9d)", int(heap.use));
    std::snprintf(objects, sizeof objects, "PxBase::GetObjectNumber(%d)", PxBase::GetObjectNumber());
    std::snprintf(tasks, sizeof tasks, "VlTask::GetTaskNumber(%d)", VlTask::GetTaskNumber());
    const Runs counts = {{0, 400, "DataMgr_GetLoadDataBankNum(2)"}, {0, 408, objects}, {0, 416, tasks},
                         {0, 432, count}, {0, 440, use}};
    EXPECT_EQ(DvSystemRunning::Printed(), counts);
    render_->NextFrame();
    AppDispBankInfo();
    const Runs banks = {{400, 80, String_GetDataBank(0)}, {400, 88, String_GetDataBank(4)}};
    EXPECT_EQ(DvSystemRunning::Printed(), banks);
}
