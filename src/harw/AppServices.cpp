// Process-wide services of the entry file.
#include "AppServices.h"
#include "harw/PxProgramDir.h"
#include "PallexApplication.h"
#include "PxError.h"
#include "PxTimer.h"
#include "pgswap.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps process-wide flags in plain globals and wraps the application object, the page service and
// a few POSIX calls in small functions. The JVS functions gate the enable flag on the presence
// flag, so presence has to be set before an enable request can take effect. Page collection goes
// through a replaceable function pointer, while the frame log keeps its count in the caller's
// variable. The parsers of environment values fall back to a default or to off on input they don't
// accept.
PxUint32 bHaveJvs = 0;
PxUint32 bEnableJvs = 0;
PxUint32 bTestMode = 0;

void AppFinishApplication(int)
{
    if (g_pApp) g_pApp->setEndFlag();
}

PxBool AppDisplayMouseCursor(unsigned disp) { return g_pApp ? g_pApp->SetDisableMouseCursor(!disp) : PX_FALSE; }

PxUint32 AppCheckJvsHave() { return bHaveJvs; }

void AppSetJvsEnable(unsigned flag)
{
    // A request made while bHaveJvs is 0 is dropped, not remembered, and any nonzero flag is
    // stored as 1.
    if (bHaveJvs) bEnableJvs = flag ? 1 : 0;
}

PxUint32 AppCheckJvsEnable() { return bHaveJvs ? bEnableJvs : 0; }
PxUint32 AppIsTestModeRun() { return bTestMode; }

PxBool AppScanTestModeArg(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // Only the first two characters are compared, so "-test" matches as well. A scan without a
        // match leaves an earlier 1 in place.
        if (argv[i] && std::strncmp(argv[i], "-t", 2) == 0) bTestMode = 1;
    }
    return bTestMode;
}

namespace {
AppPageCollectFunc s_collectPages = pgswap_collect;
}  // namespace

AppPageCollectFunc AppSetPageCollector(AppPageCollectFunc func)
{
    const AppPageCollectFunc previous = s_collectPages;
    s_collectPages = func ? func : pgswap_collect;
    return previous;
}

void AppGarbageCollectionOnce(int frames)
{
    const PxUint64 start = PxTimerGetCount();
    int total = 0, last = 0, calls = 0;
    PxUint32 elapsed = 0;
    const PxUint32 budget = PxUint32(frames) * 16666u;
    do {
        last = s_collectPages(256);
        total += last;
        elapsed = PxUint32(PxTimerCountToMicro(PxTimerGetCount() - start));
        // The limits are tested after the call, so one request is made even with frames at 0, and
        // the last one may overrun the budget. Returns of 256, 256 and 100 end the loop at 612
        // pages, printed as 2448KB.
        ++calls;
    } while (last > 128 && elapsed < budget);
    fprintf(stderr, "AppGarbageCollectionOnce:[%d(%dKB)][%d][%dus][%d]\n", total, total * 4, last, int(elapsed),
            calls);
}

void AppGarbageCollectionAlways() {}

void LT_app_alloc_cb(int, int, int) {}
void LT_app_free_cb(int, int, int) {}

int AppTouchFlagFile(const char* path)
{
    // O_NONBLOCK keeps the open from waiting for a reader if the path is a FIFO.
    const int fd = open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return errno == ENOENT ? 0 : -1;   // no directory: as touch would, nothing to do
    // Opening an existing file without writing leaves its times alone; the null argument sets both
    // to now.
    const int r = futimens(fd, nullptr);
    close(fd);
    return r == 0 ? 0 : -1;
}

std::string AppEnterProgramDir()
{
    const std::string dir = PxProgramDirectory();
    return !dir.empty() && chdir(dir.c_str()) == 0 ? dir : std::string();
}

PxUint32 AppFrameLogPeriod(const char* value)
{
    if (!value || !*value) return APP_FRAME_LOG_DEFAULT;
    PxUint32 n = 0;
    for (const char* p = value; *p; ++p) {
        if (*p < '0' || *p > '9') return APP_FRAME_LOG_DEFAULT;
        n = n * 10 + PxUint32(*p - '0');
        // Checking after each digit keeps n at 1000000 or less before the next multiplication, so
        // a long digit string can't wrap around 32 bits.
        if (n > 1000000) return APP_FRAME_LOG_DEFAULT;
    }
    return n;
}

PxBool AppEnvSwitch(const char* value)
{
    return value && value[0] == '1' && value[1] == '\0' ? PX_TRUE : PX_FALSE;
}

void AppFrameLogCount(PxUint64* frames, PxUint32 passes, PxUint32 period)
{
    const PxUint64 before = *frames;
    *frames += passes;
    // Comparing quotients catches a multiple that was stepped over: with period 600, going from
    // 599 to 601 changes 0 to 1 and logs 601. The zero test must come first, as it prevents a
    // division by zero.
    if (period != 0 && *frames / period != before / period)
        PxLogPrint("frame %llu", static_cast<unsigned long long>(*frames));
}
