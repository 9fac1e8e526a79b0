#include "DvSystem.h"
#include "PxTimer.h"
#include "SysMain.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

class PassTask : public VlTask {
public:
    using VlTask::VlTask;
    ~PassTask() override { g_trace.push_back("CleanUp"); }
    void Pre() override { g_trace.push_back("Pre"); }
    void Main() override { g_trace.push_back("Main"); }
    void Draw() override { g_trace.push_back("Draw"); }
    void Post() override
    {
        g_trace.push_back("Post");
        if (killInPost) Kill();
    }
    bool killInPost = false;
};

}  // namespace

TEST(SysMain, TaskMainRunsThePassesItIsGiven)
{
    EXPECT_TRUE(TaskMain(0x1F));  // no task system: a successful no-op
    ASSERT_TRUE(TaskInit());
    auto* task = new PassTask(g_TaskSystem);
    g_trace.clear();
    EXPECT_TRUE(TaskMain(0));
    EXPECT_TRUE(g_trace.empty());
    TaskMain(0x1F);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Draw", "Post"}));
    g_trace.clear();
    TaskMain(0x01);
    TaskMain(0x06);
    TaskMain(0x18);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Draw", "Post"}));
    // A task killed in its Post is deleted by the clean-up pass, and only by it.
    g_trace.clear();
    task->killInPost = true;
    TaskMain(0x0F);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Draw", "Post"}));
    TaskMain(0x10);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"Pre", "Main", "Draw", "Post", "CleanUp"}));
    EXPECT_TRUE(TaskExit());
    EXPECT_EQ(g_TaskSystem, nullptr);
}

TEST(SysMain, TimedServersRunOnlyAfter8000Microseconds)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    PxTimerClear();
    clock.Advance(20000);
    UserServerExecute(0);
    const PxUint64 first = UserServerGetPrevTimer();
    EXPECT_EQ(first, 20000u);
    clock.Advance(5000);
    UserServerExecute(0);
    EXPECT_EQ(UserServerGetPrevTimer(), first);
    clock.Advance(3000);  // exactly 8000 since the last turn
    UserServerExecute(0);
    EXPECT_EQ(UserServerGetPrevTimer(), first);
    clock.Advance(1);
    UserServerExecute(0);
    EXPECT_EQ(UserServerGetPrevTimer(), first + 8001);
    clock.Advance(50000);
    UserServerExecute(0x1E0);  // whole timed group masked: the timer is not touched
    EXPECT_EQ(UserServerGetPrevTimer(), first + 8001);
    PxClockSetSource(previous);
}

namespace {
std::vector<std::string> g_servers;
void TraceServer(const char* name) { g_servers.push_back(name); }
}  // namespace

// The untimed servers run first, in their order, each unless its bit is in the
// mask; the timed group follows once more than 8000 us have passed.
TEST(SysMain, ServersRunInTheirOrderEachUnlessItsBitIsInTheMask)
{
    using Names = std::vector<std::string>;
    const Names untimed = {"DvTextureSystemServerExecute", "AfsMgr_ServerExecute", "PxFileServerExecute",
                           "PxAdxSystemExecute", "TkServerExecute"};
    const Names timed = {"JvsMgr_ExecServer", "ConfigMgr_ExecServer", "CreditMgr_ExecServer", "SoundMgr_ExecServer"};
    const auto join = [](Names a, const Names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        PxUint32 mask;
        Names ran;
    } cases[] = {
        {0, join(untimed, timed)},
        {0x100, join(untimed, {"JvsMgr_ExecServer", "ConfigMgr_ExecServer", "CreditMgr_ExecServer"})},
        {0xE2, {"AfsMgr_ServerExecute", "PxFileServerExecute", "PxAdxSystemExecute", "TkServerExecute",
                "SoundMgr_ExecServer"}},
        {PxUint32(-27), {"DvTextureSystemServerExecute", "AfsMgr_ServerExecute", "PxFileServerExecute"}},
        {0x1E0, untimed},
    };
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    PxTimerClear();
    UserServerSetTrace(TraceServer);
    for (const auto& c : cases) {
        clock.Advance(9000);
        g_servers.clear();
        UserServerExecute(c.mask);
        EXPECT_EQ(g_servers, c.ran) << "mask 0x" << std::hex << c.mask;
    }
    UserServerSetTrace(nullptr);
    PxClockSetSource(previous);
}

TEST(SysMain, DvSystemConfigureForTheGame)
{
    DvSystemConfigure cfg;
    DvSystemConfigureDefaults(&cfg, 1, 1);
    SetDvSystemConfigure(&cfg, 1360, 768);
    EXPECT_FLOAT_EQ(cfg.frame_per_second, 59.94f);
    EXPECT_EQ(cfg.frame_change_count, 1u);
    EXPECT_EQ(cfg.screen_width, 1360u);
    EXPECT_EQ(cfg.virtual_height, 768u);
    EXPECT_EQ(cfg.window_mode, 1);
    EXPECT_EQ(cfg.shader_useruniform_num, 23u);
    EXPECT_EQ(cfg.texture_manage_num, 4096);
    EXPECT_EQ(cfg.entry_buffer_size, 0x1000000);
    EXPECT_EQ(cfg.vtx_pool_size, 0x180000);
    EXPECT_EQ(cfg.print_buffer_size, 3584);
    EXPECT_EQ(cfg.print_line_buffer_size, 512);
    EXPECT_EQ(cfg.object_buffer_size, 0);
    EXPECT_EQ(cfg.system_heap_size, 0);
    EXPECT_STREQ(GetModuleDir(), "./");
}

// A clock that moves on at every read: the time stored is a read of its own,
// taken after the 8000 us test, not the time that was tested.
TEST(SysMain, TheTimeStoredIsReadAfterTheTest)
{
    struct TickingClock : PxFakeClock {
        PxUint64 NowMicro() override { return now += 3000; }
    } clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    PxTimerClear();
    clock.Advance(10000000);   // past any time an earlier test left
    UserServerExecute(0x1F);   // the untimed servers, which may read the clock too, skipped
    clock.Advance(20000);
    const PxUint64 before = PxTimerGetCount();
    UserServerExecute(0x1F);
    EXPECT_EQ(UserServerGetPrevTimer(), before + 2 * 3000);
    PxClockSetSource(previous);
}
