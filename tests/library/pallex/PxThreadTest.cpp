/*
 * Tests PxThread and the service that numbers and lists the threads. The fixture sets the service
 * up in a static area before each test and closes and resets it afterwards; tests that need no
 * service, or their own, do without the fixture. Small subclasses record what their bodies did,
 * and most of them start and join in their own destructor. Semaphores and atomic flags order the
 * threads, so no test depends on sleeping for a certain time.
 */
#include "PxCaptureOutput.h"
#include "PxHeap.h"
#include "harw/PxThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The service's heap lives in here, so the area must outlast the service. It is aligned to 16 like
// the heap, which lets a test expect the heap's top at the very first byte.
alignas(16) unsigned char s_serviceArea[256];

class PxThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const PxThreadInitParam param{s_serviceArea, sizeof s_serviceArea};
        ASSERT_TRUE(PxThreadServerInitialize(&param));
    }
    void TearDown() override
    {
        PxThreadServerClose();
        // Closing leaves threads switched to the Core forms; without the reset the next test would
        // start in that state.
        PxThreadServerReset();
    }
};

// Records its body and clean-up, optionally waiting for a go signal first.
class Probe : public PxThread {
public:
    // The semaphore is not owned and has to outlive the thread. Without one the body runs as soon
    // as the thread is started.
    explicit Probe(PxSynchSemaphore* go = nullptr) : go_(go) {}
    ~Probe() override
    {
        // The body must run while this part of the object exists.
        Start();
        // After a test has already started and joined the thread, both calls return without
        // effect. Left to the base destructor, the start would come too late: by then a virtual
        // call no longer reaches this class's Run and Cleanup.
        Join();
    }
    void Run() override
    {
        if (go_) go_->Lock();
        log += "run ";
    }
    void Cleanup() override { log += "cleanup"; }
    // A plain string, written by the thread; tests read it once Join or the close of the service
    // has waited for the thread to end.
    std::string log;

private:
    PxSynchSemaphore* go_;
};

// Has no time limit, so a flag that is never set hangs the test.
void YieldUntil(const std::atomic<bool>& flag)
{
    while (!flag) std::this_thread::yield();
}

}  // namespace

TEST_F(PxThreadTest, ServiceHeapSitsInTheCallersArea)
{
    PxThreadService* service = PxThreadServerGet();
    ASSERT_NE(service, nullptr);
    ASSERT_NE(service->GetHeap(), nullptr);
    EXPECT_EQ(service->GetHeap()->GetTop(), s_serviceArea);
    EXPECT_EQ(service->GetHeap()->GetAlign(), 16u);
    EXPECT_TRUE(service->GetHeap()->CheckConsistency());
    EXPECT_FALSE(PxThread::IsCoreServiceEnabled());
}

TEST_F(PxThreadTest, InitializeTwiceCreatesTheServiceOnce)
{
    PxThreadService* first = PxThreadServerGet();
    const PxThreadInitParam other{nullptr, 0};
    EXPECT_TRUE(PxThreadServerInitialize(&other));  // already there: the parameter is not looked at
    EXPECT_EQ(PxThreadServerGet(), first);
}

// Runs without the fixture, because an existing service would make PxThreadServerInitialize
// succeed without looking at its parameter.
TEST(PxThreadService, InitializeFailsWithoutAUsableArea)
{
    PxCaptureOutput out;
    alignas(16) static unsigned char small[100];
    const PxThreadInitParam none{nullptr, 256};
    const PxThreadInitParam tooSmall{small, sizeof small};
    const PxSint32 objects = PxBase::GetObjectNumber();
    EXPECT_FALSE(PxThreadServerInitialize(nullptr));
    EXPECT_FALSE(PxThreadServerInitialize(&none));
    // The null cases fail silently; only an area that is present but too small prints a message.
    EXPECT_EQ(out.Text(), "");
    EXPECT_FALSE(PxThreadServerInitialize(&tooSmall));
    EXPECT_EQ(out.Text(), "00000000/too small heap area @ 0\n");
    EXPECT_EQ(PxThreadServerGet(), nullptr);
    EXPECT_EQ(PxBase::GetObjectNumber(), objects);  // the failed service was deleted
    EXPECT_FALSE(PxThreadServerClose());
}

TEST_F(PxThreadTest, ThreadsCreatedInARowGetIds16And17)
{
    // The numbers hold because the fixture's service is fresh and no other thread was created
    // before these two.
    PxThread a;
    PxThread b;
    EXPECT_EQ(a.GetID(), 16u);
    EXPECT_EQ(b.GetID(), 17u);
    EXPECT_FALSE(a.CheckError());
    PxThreadService* service = PxThreadServerGet();
    EXPECT_EQ(service->GetThreadListRootCore(), &b);  // newest first
    EXPECT_EQ(b.GetNext(), &a);
}

namespace {
class WrapService : public PxThreadService {
public:
    using PxThreadService::PxThreadService;
    // Sets the id that the next call hands out, which spares the test 2^64 calls to reach the
    // wrap.
    void SetNext(PxUint64 id) { m_base_id = id; }
};
}  // namespace

TEST(PxThreadService, IdCounterRestartsAt16AfterAWrap)
{
    alignas(16) static unsigned char area[256];
    const PxThreadInitParam param{area, sizeof area};
    WrapService service(&param);
    EXPECT_EQ(service.GetNextID(), 16u);
    EXPECT_EQ(service.GetNextIDCore(), 17u);
    // The largest id is still handed out, and the counter then goes back to 16, not to 0, which is
    // the id of a thread without a service.
    service.SetNext(UINT64_MAX);
    EXPECT_EQ(service.GetNextID(), UINT64_MAX);
    EXPECT_EQ(service.GetNextID(), 16u);
}

TEST_F(PxThreadTest, BodyAndCleanupRunOnceAfterStart)
{
    Probe t;
    EXPECT_FALSE(t.CheckStart());
    t.Start();
    t.Start();  // a second start does nothing
    t.Join();
    EXPECT_EQ(t.log, "run cleanup");
    EXPECT_TRUE(t.CheckStart());
    EXPECT_TRUE(t.CheckKill());
    // The terminate flag is a request to stop, not a sign of having ended; a body that returns by
    // itself leaves it unset.
    EXPECT_FALSE(t.CheckTerminate());
}

TEST_F(PxThreadTest, JoinAfterTheBodyEndedReturnsAtOnce)
{
    Probe t;
    t.Start();
    while (!t.CheckKill()) std::this_thread::yield();
    // The end was signalled before anyone waited, so Join has to look at the state and not wait
    // for a new signal. The second call shows that joining does not use that state up.
    t.Join();
    t.Join();
    EXPECT_EQ(t.log, "run cleanup");
}

namespace {
// Joins another thread from its own body.
class Joiner : public PxThread {
public:
    explicit Joiner(PxThread* target) : target_(target) {}
    ~Joiner() override
    {
        Start();
        Join();
    }
    void Run() override
    {
        // Set just before the call, so it tells the test that the join is about to happen, not
        // that the thread is already waiting.
        started = true;
        target_->Join();
        joined = true;
    }
    std::atomic<bool> started{false}, joined{false};

private:
    PxThread* target_;
};
}  // namespace

TEST_F(PxThreadTest, AnyNumberOfThreadsCanJoinAThreadTheyDidNotCreate)
{
    // The count of 0 holds the target inside its body until go.Unlock(), so both joiners arrive
    // while it is still alive. The semaphore is declared before the target and is therefore
    // destroyed after it.
    PxSynchSemaphore go(0, 0);
    Probe target(&go);
    target.Start();
    Joiner j1(&target), j2(&target);
    j1.Start();
    j2.Start();
    YieldUntil(j1.started);
    YieldUntil(j2.started);
    EXPECT_FALSE(target.CheckKill());
    go.Unlock();  // let the target's body end
    j1.Join();
    j2.Join();
    EXPECT_TRUE(j1.joined);
    EXPECT_TRUE(j2.joined);
    target.Join();
    EXPECT_EQ(target.log, "run cleanup");
}

TEST_F(PxThreadTest, DestroyingANeverStartedThreadStartsItSoItCanEnd)
{
    // The count is compared at the end, so an object left behind by the thread would show.
    const PxSint32 objects = PxBase::GetObjectNumber();
    auto* t = new PxThread(0);
    EXPECT_EQ(PxThreadServerGet()->GetThreadListRootCore(), t);
    delete t;  // would wait forever at the start gate otherwise
    EXPECT_EQ(PxThreadServerGet()->GetThreadListRootCore(), nullptr);
    EXPECT_EQ(PxBase::GetObjectNumber(), objects);
}

namespace {
// Writes to a log that outlives it.
class Recorder : public PxThread {
public:
    explicit Recorder(std::string* log) : log_(log) {}
    // Unlike Probe, this class writes to a string outside itself, so a body that first runs in
    // this destructor can still be checked afterwards.
    ~Recorder() override
    {
        Start();
        Join();
    }
    void Run() override { *log_ += "run "; }
    void Cleanup() override { *log_ += "cleanup"; }

private:
    std::string* log_;
};
}  // namespace

TEST_F(PxThreadTest, NeverStartedDerivedThreadRunsItsBodyOnceAtDestruction)
{
    std::string log;
    { Recorder t(&log); }
    EXPECT_EQ(log, "run cleanup");
    EXPECT_EQ(PxThreadServerGet()->GetThreadListRootCore(), nullptr);
}

namespace {
class Poller : public PxThread {
public:
    // Join does not ask the body to stop, so a request must have been made before destruction, as
    // closing the service does.
    ~Poller() override
    {
        Start();
        Join();
    }
    void Run() override
    {
        running = true;
        while (!CheckTerminate()) std::this_thread::yield();
        // Reached only by leaving the loop, so it tells a body that saw the request from one that
        // was cancelled.
        polls_ended = true;
    }
    std::atomic<bool> running{false}, polls_ended{false};
};
}  // namespace

TEST_F(PxThreadTest, CloseStopsRunningAndNeverStartedThreads)
{
    Poller running;
    Probe idle;
    running.Start();
    YieldUntil(running.running);
    // The close asks the poller to stop, starts the idle thread so that it can pass its gate and
    // end, and waits for both. That is why the flags and idle.log can be read below without a
    // Join.
    EXPECT_TRUE(PxThreadServerClose());
    EXPECT_TRUE(running.polls_ended);
    EXPECT_TRUE(running.CheckKill());
    EXPECT_TRUE(idle.CheckStart());
    EXPECT_TRUE(idle.CheckKill());
    EXPECT_EQ(idle.log, "run cleanup");
    EXPECT_EQ(PxThreadServerGet(), nullptr);
    EXPECT_TRUE(PxThread::IsCoreServiceEnabled());  // after close threads use the Core forms
    EXPECT_FALSE(PxThreadServerClose());
    PxThreadServerReset();
    EXPECT_FALSE(PxThread::IsCoreServiceEnabled());
}

TEST(PxThreadNoService, ThreadWithoutAServiceHasIdZeroAndStillRuns)
{
    // Depends on earlier tests having closed their service; the id would not be 0 otherwise.
    ASSERT_EQ(PxThreadServerGet(), nullptr);
    Probe t;
    EXPECT_EQ(t.GetID(), 0u);
    t.Start();
    t.Join();
    EXPECT_EQ(t.log, "run cleanup");
}

namespace {
class Blocked : public PxThread {
public:
    void Run() override
    {
        entered = true;
        gate.Lock();  // never posted: a cancellation point
    }
    std::atomic<bool> entered{false};
    PxSynchSemaphore gate{0, 0};
};
}  // namespace

TEST_F(PxThreadTest, ExitCancelsAndReleasesJoiners)
{
    auto t = std::make_unique<Blocked>();
    t->Start();
    // Makes sure the cancel meets a thread inside its body and not one still held at the start
    // gate.
    YieldUntil(t->entered);
    // The body never returns by itself. Exit sets the terminate flag and marks the thread as
    // ended, so the Join below has nothing left to wait for.
    t->Exit();
    EXPECT_TRUE(t->CheckKill());
    EXPECT_TRUE(t->CheckTerminate());
    t->Join();
    t.reset();  // waits for the cancelled thread to be gone
    EXPECT_EQ(PxThreadServerGet()->GetThreadListRootCore(), nullptr);
}

namespace {
class Counter : public PxThread {
public:
    Counter(PxSynchObject* lock, long* count) : lock_(lock), count_(count) {}
    ~Counter() override
    {
        Start();
        Join();
    }
    void Run() override
    {
        for (int i = 0; i < 20000; ++i) {
            // Built anew in each round, so the lock is released between increments and the threads
            // can alternate. The increment is a separate read and write on a plain long, and
            // updates would be lost without the lock.
            PxSynchMonitor monitor(lock_);
            *count_ = *count_ + 1;
        }
    }

private:
    PxSynchObject* lock_;
    long* count_;
};
}  // namespace

TEST_F(PxThreadTest, MonitorsKeepCountersExactAcrossThreads)
{
    PxSynchCriticalSection section;
    PxSynchSynchronize synchronize;
    for (PxSynchObject* lock : {static_cast<PxSynchObject*>(&section), static_cast<PxSynchObject*>(&synchronize)}) {
        long count = 0;
        {
            // The end of this block joins all four threads through their destructors, so count is
            // final when it is read: 4 * 20000 = 80000.
            Counter a(lock, &count), b(lock, &count), c(lock, &count), d(lock, &count);
            a.Start();
            b.Start();
            c.Start();
            d.Start();
        }
        EXPECT_EQ(count, 80000) << lock->GetType();
    }
}

TEST_F(PxThreadTest, AttributesAndSchedulingReachThePosixThread)
{
    PxThread t(512 * 1024);
    EXPECT_EQ(t.GetStackSize(), 512u * 1024u);
    t.SetRetunCode(-3);
    EXPECT_EQ(t.GetRetunCode(), -3);
    int policy = -1;
    sched_param param{};
    // The thread has not been started, yet its POSIX thread exists since construction and can be
    // queried. The policy begins at -1 to show that the call filled it in.
    EXPECT_EQ(t.GetPthreadSchedParam(&policy, &param), 0);
    EXPECT_EQ(policy, SCHED_OTHER);
    // Hands back the values just read, so no special rights are needed.
    EXPECT_EQ(t.SetPthreadSchedParam(SCHED_OTHER, &param), 0);
    // GetPthreadID names the thread behind the object, PxThreadGetCurrentID the thread that calls
    // it, which here is the test's own.
    EXPECT_FALSE(pthread_equal(t.GetPthreadID(), PxThreadGetCurrentID()));
    EXPECT_TRUE(pthread_equal(pthread_self(), PxThreadGetCurrentID()));
}
