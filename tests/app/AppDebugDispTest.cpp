// The frame's debug displays on the debug print: the section profiler and the
// object-count and bank lists.
#include "AppMain.h"
#include "AppPerf.h"
#include "DataMgr.h"
#include "DvDPrint.h"
#include "PxHeap.h"
#include "Resolution.h"
#include "StartUpFixture.h"
#include "task/VlTask.h"

#include <algorithm>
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

// Every size of the switch bank: each line of the table whole on the
// display, at the usual place where it fits (1360 x 768), as near to it as
// the display allows elsewhere.
TEST_F(AppDebugDispFixture, TheTimingTableStandsWholeOnEverySwitchBankSize)
{
    PxTimerInitialize(0, nullptr);
    perf::set("CheckAllRC src/app/mode/KalvretStage.cpp(219)", PxTimerMicroToCount(0, 1234));
    perf::set("RenderMain@app/app(671)", PxTimerMicroToCount(0, 999999));   // a long frame: 999.9990 ms
    const int cell = DvDPrintGetWidth();
    for (PxUint8 bank = 0; bank < 8; ++bank) {
        ResolutionReset();
        SetResolutionType(ResolutionTypeFromSwitchBank(PxUint8(bank << 5)));
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        render_->NextFrame();
        perf::draw();
        perf::drawTimes(16.6667, 1234.5678);
        Runs runs = DvSystemRunning::Printed();
        ASSERT_EQ(runs.size(), 4u) << w << "x" << h;
        for (const DvPrintedText& r : runs) {
            EXPECT_GE(r.x, 0) << w << "x" << h << " " << r;
            EXPECT_LE(r.x + int(r.text.size()) * cell, int(w)) << w << "x" << h << " " << r;
            EXPECT_LE(r.y + DvDPrintGetHeight(), int(h)) << w << "x" << h << " " << r;
        }
        // The frame's times: below the table, at (50, 600) and (50, 620) where
        // the display has the rows, else raised to its foot (the print puts
        // its texts on the grid of its cells).
        const int timesY = std::min(600, int(h) - 20 - DvDPrintGetHeight());
        const auto onGrid = [](int v) { return v - v % 8; };
        EXPECT_EQ(runs[2], (DvPrintedText{onGrid(50), onGrid(timesY), "spent   = 16.6667"})) << w << "x" << h;
        EXPECT_EQ(runs[3], (DvPrintedText{onGrid(50), onGrid(timesY + 20), "average = 1234.5678"})) << w << "x" << h;
        EXPECT_EQ(runs[0].y, 16);
        EXPECT_EQ(runs[1].y, 32);
        EXPECT_EQ(runs[0].x, runs[1].x);
        if (w >= 200 + runs[1].text.size() * size_t(cell)) {
            EXPECT_EQ(runs[0].x, 200) << w << "x" << h;
        } else {
            EXPECT_EQ(runs[1].x + int(runs[1].text.size()) * cell, int(w)) << w << "x" << h;
        }
    }
    ResolutionReset();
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
