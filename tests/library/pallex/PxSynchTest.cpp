/*
 * Tests the locks that share the PxSynchObject interface, and PxSynchMonitor, which locks an
 * object when built and unlocks it when destroyed. The mutex, section and semaphore tests use real
 * POSIX objects and arrange counts so that no Lock has to wait. The monitor tests use a fake that
 * logs its calls, which makes the order and the timeout visible.
 */
#include "harw/PxSynch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Records the calls the monitor makes.
class FakeLockable : public PxSynchObject {
public:
    explicit FakeLockable(bool lockSucceeds) : PxSynchObject(9), ok(lockSucceeds) {}
    PxBool Lock(unsigned timeout) override
    {
        calls.push_back("lock " + std::to_string(timeout));
        return ok;
    }
    PxBool Unlock() override
    {
        calls.push_back("unlock");
        return PX_TRUE;
    }
    bool ok;
    std::vector<std::string> calls;
};

// Named semaphores are visible to the whole system, so the process id keeps test runs in parallel
// apart. POSIX wants the leading slash.
std::string UniqueName(const char* what) { return "/pxsynch-" + std::string(what) + "-" + std::to_string(getpid()); }

}  // namespace

TEST(PxSynch, TypeCodesAndTheBaseLocksNothing)
{
    PxSynchObject base(7);
    PxSynchMutex mutex;
    PxSynchCriticalSection section;
    PxSynchSynchronize synchronize;
    // The count starts at one so that the Lock in the loop below finds something to take.
    PxSynchSemaphore semaphore(0, 1);
    EXPECT_EQ(base.GetType(), 7);
    EXPECT_EQ(mutex.GetType(), 255);
    EXPECT_EQ(section.GetType(), 1);
    EXPECT_EQ(synchronize.GetType(), 2);
    EXPECT_EQ(semaphore.GetType(), 0);
    EXPECT_FALSE(base.Lock());
    EXPECT_FALSE(base.Unlock());
    EXPECT_NE(base.GetPthreadHandle(), nullptr);
    for (PxSynchObject* o : {static_cast<PxSynchObject*>(&mutex), static_cast<PxSynchObject*>(&section),
                             static_cast<PxSynchObject*>(&synchronize), static_cast<PxSynchObject*>(&semaphore)}) {
        EXPECT_FALSE(o->CheckError()) << o->GetType();
        EXPECT_TRUE(o->Lock(5)) << o->GetType();
        EXPECT_TRUE(o->Unlock()) << o->GetType();
    }
}

TEST(PxSynch, MutexReportsTheCallsResult)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // With the default type, the second Lock by the same thread could hang instead of returning an
    // error.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    PxSynchMutex mutex(&attr);
    // The mutex is already initialised, and POSIX lets the attributes go after that without any
    // effect on it.
    pthread_mutexattr_destroy(&attr);
    EXPECT_TRUE(mutex.Lock());
    EXPECT_FALSE(mutex.Lock());    // relock by the owner is refused, not a deadlock
    EXPECT_TRUE(mutex.Unlock());
}

TEST(PxSynch, UnnamedSemaphoreCountsDown)
{
    // The count runs 2, 1, 0, 1, 0; one more Lock would wait forever.
    PxSynchSemaphore sem(0, 2);
    EXPECT_TRUE(sem.Lock());
    EXPECT_TRUE(sem.Lock());
    EXPECT_TRUE(sem.Unlock());
    EXPECT_TRUE(sem.Lock());
}

TEST(PxSynch, NamedSemaphoresOfOneNameShareTheirCount)
{
    const std::string name = UniqueName("shared");
    // O_EXCL makes creation fail if the name already exists, so the count is known to start at 0.
    PxSynchSemaphore a(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
    ASSERT_FALSE(a.CheckError());
    // Without O_CREAT this opens the existing semaphore, and the mode and start value are not
    // used.
    PxSynchSemaphore b(name.c_str(), 0, 0, 0);
    ASSERT_FALSE(b.CheckError());
    EXPECT_TRUE(a.Unlock());
    EXPECT_TRUE(b.Lock());  // would wait forever were they not the same semaphore
    sem_unlink(name.c_str());
}

TEST(PxSynch, FailedSemaphoreIsInErrorAndNeverLocks)
{
    PxSynchSemaphore missing(UniqueName("missing").c_str(), 0, 0, 0);
    EXPECT_TRUE(missing.CheckError());
    EXPECT_FALSE(missing.Lock());
    EXPECT_FALSE(missing.Unlock());
    PxSynchSemaphore tooBig(0, 0xFFFFFFFFu);  // above SEM_VALUE_MAX
    EXPECT_TRUE(tooBig.CheckError());
    EXPECT_FALSE(tooBig.Lock());
}

struct MonitorCase {
    const char* name;
    bool hasObject;
    bool lockSucceeds;
    bool error;
    std::vector<std::string> calls;
};

class PxSynchMonitorTable : public ::testing::TestWithParam<MonitorCase> {};

TEST_P(PxSynchMonitorTable, UnlocksOnlyWhatItLocked)
{
    const MonitorCase& c = GetParam();
    FakeLockable obj(c.lockSucceeds);
    {
        // The inner block destroys the monitor, so a possible "unlock" is in the log before it is
        // compared. A failed Lock must not be followed by an Unlock, since the monitor does not
        // hold the object.
        PxSynchMonitor monitor(c.hasObject ? &obj : nullptr, 40);
        EXPECT_EQ(monitor.CheckError() != 0, c.error) << c.name;
    }
    EXPECT_EQ(obj.calls, c.calls) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PxSynchMonitorTable,
    ::testing::Values(MonitorCase{"null object", false, true, true, {}},
                      MonitorCase{"lock succeeds", true, true, false, {"lock 40", "unlock"}},
                      MonitorCase{"lock fails", true, false, true, {"lock 40"}}));

TEST(PxSynch, MonitorWithoutTimeoutWaitsForever)
{
    FakeLockable obj(true);
    { PxSynchMonitor monitor(&obj); }
    // 4294967295 is the largest 32-bit unsigned value, passed as the timeout when none is given.
    EXPECT_EQ(obj.calls, (std::vector<std::string>{"lock 4294967295", "unlock"}));
}

TEST(PxSynch, SafePrintfWritesTheTextUnchanged)
{
    ::testing::internal::CaptureStdout();
    // There are no arguments for %d and %s, so the text must be printed as data and not used as a
    // format. A null text prints nothing.
    safe_printf("100%d %s\n");
    safe_printf(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "100%d %s\n");
}
