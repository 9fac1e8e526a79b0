/*
 * Checks the small services around the main loop: scanning arguments for test mode, end and cursor
 * requests, the JVS switch, page collection, the flag file, parsing of environment values and the
 * frame log. Much of what they act on is process-wide (flags, the application pointer, clock
 * source, page collector, log settings), so tests set what they depend on and put back the clock,
 * collector and log settings they replace. For page collection, the service calls a scripted
 * collector that also advances a fake clock, which makes the time in the captured stderr line
 * exact. Flag file tests each work in a temporary directory of their own.
 */
#include "AppServices.h"
#include "PallexApplication.h"
#include "PxError.h"
#include "PxTimer.h"
#include "harw/PxClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

PxBool ScanArgs(std::vector<std::string> args)
{
    // Cleared on each call, so a match from an earlier scan cannot carry over into this result.
    bTestMode = 0;
    args.insert(args.begin(), "shooter");
    // The pointers refer to the strings inside args, so they are taken only after the insert,
    // which moves the strings.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return AppScanTestModeArg(int(argv.size()), argv.data());
}

fs::path TempDir()
{
    // mkdtemp writes the final name over the X's, so this must be a writable array; the returned
    // path copies it before the array goes away.
    char tmpl[] = "/tmp/shooter-test-XXXXXX";
    return fs::path(mkdtemp(tmpl));
}

}  // namespace

TEST(AppServices, TestModeIsAPrefixMatch)
{
    EXPECT_TRUE(ScanArgs({"-t"}));
    EXPECT_TRUE(ScanArgs({"-vga", "-test"}));
    // The match is case-sensitive and needs the dash: "t", "--" and "-T" all fail.
    EXPECT_FALSE(ScanArgs({"t", "--", "-T"}));
    EXPECT_FALSE(ScanArgs({}));
    EXPECT_EQ(AppIsTestModeRun(), 0u);
}

// An application without a window, for the services that act on it.
class BareApp : public PallexApplicationBase {
public:
    BareApp() : PallexApplicationBase(nullptr, 0, 0, 0, 0, 0, 0, nullptr) {}
    PxBool OneTimeSceneInit() override { return PX_TRUE; }
    PxBool Initialize() override { return PX_TRUE; }
    PxBool Process() override { return PX_TRUE; }
    PxBool Finalize() override { return PX_TRUE; }
    PxBool BeginFrame() override { return PX_TRUE; }
    PxBool EndFrame() override { return PX_TRUE; }
    PxBool GenerateWindow(void*) override { return PX_TRUE; }
    PxBool ChangeMouseCursorDisplay(unsigned) override { return PX_TRUE; }
};

TEST(AppServices, EndRequestAndCursorActOnTheApplication)
{
    AppFinishApplication(15);   // no application yet: nothing to end
    EXPECT_EQ(AppDisplayMouseCursor(1), PX_FALSE);
    // Constructing the application is what sets g_pApp, so the two calls above have to come before
    // this line.
    BareApp app;
    ASSERT_EQ(g_pApp, &app);
    EXPECT_FALSE(app.GetEndFlag());
    AppFinishApplication(15);
    EXPECT_TRUE(app.GetEndFlag());
    // Each call gives the previous disable state.
    app.SetDisableMouseCursor(1);
    EXPECT_EQ(AppDisplayMouseCursor(1), PX_TRUE);   // was hidden, now shown
    EXPECT_EQ(AppDisplayMouseCursor(0), PX_FALSE);  // was shown, now hidden
    EXPECT_EQ(app.SetDisableMouseCursor(0), PX_TRUE);
}

TEST(AppServices, JvsEnableNeedsJvsHardware)
{
    bHaveJvs = 0;
    bEnableJvs = 0;
    // Without the hardware flag the request to enable is dropped and the switch stays at 0.
    AppSetJvsEnable(1);
    EXPECT_EQ(AppCheckJvsEnable(), 0u);
    bHaveJvs = 1;
    AppSetJvsEnable(1);
    EXPECT_EQ(AppCheckJvsEnable(), 1u);
    AppSetJvsEnable(0);
    EXPECT_EQ(AppCheckJvsEnable(), 0u);
}

// A page service that answers from a script and lets the clock run on by
// a fixed step with each call.
struct PageScript {
    // Must hold at least one entry, because the collector indexes up to size() - 1.
    std::vector<int> answers;   // the last one repeats
    PxUint64 stepMicro = 0;
    size_t calls = 0;
};
// The collector is a plain function taking only a page count, so its script and clock reach it
// through these two pointers; both must be set before it runs.
PageScript* g_pages = nullptr;
PxFakeClock* g_pageClock = nullptr;

int ScriptedCollect(int pages)
{
    EXPECT_EQ(pages, 256);
    const std::vector<int>& a = g_pages->answers;
    // With answers {256, 0} the calls give 256, 0, 0 and so on.
    const int n = a[std::min(g_pages->calls, a.size() - 1)];
    ++g_pages->calls;
    g_pageClock->Advance(g_pages->stepMicro);
    return n;
}

TEST(AppServices, GarbageCollectionStopsAtFewPagesOrAtItsTimeBudget)
{
    struct Case {
        int frames;
        std::vector<int> answers;
        PxUint64 stepMicro;
        const char* line;
    };
    // A call that returns 128 pages or fewer ends the run, while 129 continues: 256 + 256 + 129 +
    // 128 = 769 pages in 4 calls, at 4 KB a page 3076 KB. Otherwise the run ends once the elapsed
    // time reaches the budget: with one frame and 5000 us a call, 15000 is below 16666 and 20000
    // is not, so 4 calls. Reaching it exactly also ends the run, and a budget of 0 still makes one
    // call.
    const Case cases[] = {
        {1, {100}, 0, "AppGarbageCollectionOnce:[100(400KB)][100][0us][1]\n"},   // few pages: one call
        {8, {256, 256, 129, 128}, 0, "AppGarbageCollectionOnce:[769(3076KB)][128][0us][4]\n"},
        {8, {256, 0}, 0, "AppGarbageCollectionOnce:[256(1024KB)][0][0us][2]\n"},
        // Every call takes much back: the budget of frames x 16666 us ends it.
        {1, {256}, 5000, "AppGarbageCollectionOnce:[1024(4096KB)][256][20000us][4]\n"},
        {2, {256}, 5000, "AppGarbageCollectionOnce:[1792(7168KB)][256][35000us][7]\n"},
        {1, {256}, 16666, "AppGarbageCollectionOnce:[256(1024KB)][256][16666us][1]\n"},
        {0, {256}, 0, "AppGarbageCollectionOnce:[256(1024KB)][256][0us][1]\n"},
    };
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    const AppPageCollectFunc service = AppSetPageCollector(ScriptedCollect);
    g_pageClock = &clock;
    for (const Case& c : cases) {
        // A fresh script starts again at call 0, but the clock runs on from case to case, so the
        // expected times are elapsed times.
        PageScript script{c.answers, c.stepMicro};
        g_pages = &script;
        testing::internal::CaptureStderr();
        AppGarbageCollectionOnce(c.frames);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.frames << " frames, " << c.stepMicro << " us";
    }
    AppSetPageCollector(service);
    g_pages = nullptr;
    // The fake clock is a local, so the earlier source must be back before it goes out of scope.
    PxClockSetSource(previous);
}

// On a PC the kernel keeps swap to itself: the service takes nothing back.
TEST(AppServices, GarbageCollectionOnThisMachineMakesOneCall)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    PxTimerInitialize(nullptr);
    testing::internal::CaptureStderr();
    AppGarbageCollectionOnce(8);
    // Zero pages is under the limit, so one call ends the run despite the budget of 8 frames;
    // nothing advances the fake clock, hence 0us.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "AppGarbageCollectionOnce:[0(0KB)][0][0us][1]\n");
    PxClockSetSource(previous);
}

TEST(AppServices, FlagFileIsCreatedAndTouched)
{
    const fs::path dir = TempDir();
    const fs::path flag = dir / "test";
    EXPECT_EQ(AppTouchFlagFile(flag.c_str()), 0);
    EXPECT_TRUE(fs::exists(flag));
    struct stat before;
    stat(flag.c_str(), &before);
    EXPECT_EQ(AppTouchFlagFile(flag.c_str()), 0);
    EXPECT_TRUE(fs::is_regular_file(flag));
    fs::remove_all(dir);
}

TEST(AppServices, FlagFileMissingDirectoryIsIgnored)
{
    const fs::path dir = TempDir();
    // A missing parent directory counts as success, and the directory is not created.
    EXPECT_EQ(AppTouchFlagFile((dir / "absent" / "test").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "absent"));
    fs::remove_all(dir);
}

TEST(AppServices, FlagFileDoesNotFollowALink)
{
    const fs::path dir = TempDir();
    const fs::path target = dir / "victim";
    const fs::path link = dir / "test";
    fs::create_symlink(target, link);
    EXPECT_NE(AppTouchFlagFile(link.c_str()), 0);
    // The link's target does not exist beforehand, so opening through the link with creation would
    // make it appear here.
    EXPECT_FALSE(fs::exists(target));
    fs::remove_all(dir);
}

TEST(AppServices, FrameLogPeriodFromTheEnvironmentValue)
{
    // Only plain digits from 0 to 1000000 are taken; everything else, including a number too large
    // for 64 bits, gives the default. Zero is a valid value of its own, not a fallback.
    const struct {
        const char* value;
        PxUint32 period;
    } cases[] = {
        {nullptr, APP_FRAME_LOG_DEFAULT}, {"", APP_FRAME_LOG_DEFAULT},     {"1", 1},
        {"0", 0},                         {"10", 10},                      {"1000000", 1000000},
        {"1000001", APP_FRAME_LOG_DEFAULT}, {"99999999999999999999", APP_FRAME_LOG_DEFAULT},
        {"-5", APP_FRAME_LOG_DEFAULT},    {"5x", APP_FRAME_LOG_DEFAULT},   {" 5", APP_FRAME_LOG_DEFAULT},
    };
    // Streaming a null char pointer is not allowed, so the unset case needs a text of its own.
    for (const auto& c : cases) EXPECT_EQ(AppFrameLogPeriod(c.value), c.period) << (c.value ? c.value : "(unset)");
}

TEST(AppServices, EnvironmentSwitchOnlyForOne)
{
    const struct {
        const char* value;
        PxBool on;
    } cases[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"10", 0}, {"1 ", 0}, {"yes", 0}};
    // The whole string must be "1"; a longer one such as "10" or "1 " leaves the switch off.
    for (const auto& c : cases) EXPECT_EQ(AppEnvSwitch(c.value), c.on) << (c.value ? c.value : "(unset)");
}

TEST(AppServices, FrameLineEveryPeriodCountingFromOne)
{
    // The program's log settings (before the error system's start nothing
    // is written).
    const PxErrorOutputLevel level = PxErrorGetOutputLevel();
    const PxUint32 mode = PxErrorGetOutputMode();
    PxErrorSetOutputLevel(PX_ERROR_LEVEL_ALL);
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
    PxUint64 frames = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 7; ++i) AppFrameLogCount(&frames, 1, 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "frame 3\nframe 6\n");
    EXPECT_EQ(frames, 7u);
    testing::internal::CaptureStderr();
    // Period 0 turns the lines off, but the count still advances from 7 to 12.
    for (int i = 0; i < 5; ++i) AppFrameLogCount(&frames, 1, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(frames, 12u);
    // Frames that catch up overrun video frames count every game pass: the
    // line tells the game's own time, and a period passed over still logs.
    testing::internal::CaptureStderr();
    for (const PxUint32 passes : {3u, 3u, 1u, 2u}) AppFrameLogCount(&frames, passes, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "frame 15\nframe 18\nframe 19\nframe 21\n");
    testing::internal::CaptureStderr();
    // From 21 the count goes to 24, 27 and 30. The step to 27 passes no multiple of 4; the step to
    // 30 passes 28, and the line shows the count reached, 30.
    for (const PxUint32 passes : {3u, 3u, 3u}) AppFrameLogCount(&frames, passes, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "frame 24\nframe 30\n");
    PxErrorSetOutputLevel(level);
    PxErrorSetOutputMode(mode);
}
