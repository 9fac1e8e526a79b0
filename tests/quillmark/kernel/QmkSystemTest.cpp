// Runtime start-up and shut-down on a 16 MiB work area.
#include "QmkCamera.h"
#include "QmkDataTransfer.h"
#include "QmkEnv.h"
#include "QmkHeap.h"
#include "QmkRuntimeFixture.h"

#include <gtest/gtest.h>

TEST(QmkSystem, StartUpOn16MiBGivesTheDefaultEnvironmentWith64LevelsAnd3Lights)
{
    QmkRuntime runtime(16u << 20);
    ASSERT_EQ(_gpQmkInit, 1u);
    ASSERT_NE(_gpQmkHeap, nullptr);
    EXPECT_EQ(_gpQmkHeap->GetTop(), runtime.Area());
    EXPECT_EQ(_gpQmkHeap->GetSize(), 16u << 20);
    EXPECT_EQ(_gpQmkHeap->GetAlign(), 32u);
    EXPECT_EQ(_qmkHeapGetGlobal(), _gpQmkHeap);

    QmkEnv* env = QmkEnvGet();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env, _gpMyEnv);
    EXPECT_EQ(env->GetTag(), QMK_TAG('Q', 'P', 'S', 'B'));
    EXPECT_EQ(env->CheckError(), 0u);
    EXPECT_EQ(env->GetLightDataNum(), 3u);
    // One level is in use from the start, so 63 pushes succeed and the next one fails, which ends
    // the loop.
    int pushes = 0;
    while (env->PushMatrix()) pushes++;
    EXPECT_EQ(pushes, 63);  // 64 levels
    // The environment, its parts and the registries live in the work area.
    const auto* area = static_cast<const uint8_t*>(runtime.Area());
    const auto* at = reinterpret_cast<const uint8_t*>(env);
    EXPECT_TRUE(at > area && at < area + (16u << 20));
    EXPECT_NE(_qmkGetDataTransfer(), nullptr);
    EXPECT_NE(_qmkGetBufferManager(), nullptr);
}

// The fixture has already started the runtime, so the second start-up with another area must leave
// the heap and the environment where they are.
TEST(QmkSystem, StartUpAndShutDownAreIdempotent)
{
    QmkRuntime runtime;
    QmkHeap* heap = _gpQmkHeap;
    QmkEnv* env = _gpMyEnv;
    // This area has to differ from the fixture's, or a restart on it could not be told from a call
    // that did nothing.
    std::vector<uint8_t> other(1u << 20);
    QmkInitQuillmarkSystem(other.data(), QmUint32(other.size()));
    EXPECT_EQ(_gpQmkHeap, heap);
    EXPECT_EQ(_gpMyEnv, env);
    EXPECT_EQ(QmkEnvGet(), env);
}

TEST(QmkSystem, ShutDownLeavesNoRuntimeAndNoDanglingCurrentEnvironment)
{
    {
        // The inner scope ends the runtime's life, so the checks after it see the state left by
        // shut-down.
        QmkRuntime runtime;
        ASSERT_NE(QmkEnvGet(), nullptr);
        // The runtime's address serves just as a recognisable non-null pointer; the entry under id
        // 7 must be gone after shut-down.
        QmkTransferAttachData(&runtime, 7, 1, 2);
        ASSERT_EQ(QmkTransferGetData(7, nullptr, nullptr), &runtime);
    }
    EXPECT_EQ(_gpQmkInit, 0u);
    EXPECT_EQ(_gpQmkHeap, nullptr);
    EXPECT_EQ(_gpMyEnv, nullptr);
    EXPECT_EQ(QmkEnvGet(), nullptr);
    EXPECT_EQ(_qmkHeapGetGlobal(), nullptr);
    EXPECT_EQ(QmkTransferGetData(7, nullptr, nullptr), nullptr);
    EXPECT_EQ(QmkHeapAlloc(16), nullptr);
    QmkExitQuillmarkSystem();  // a second shut-down does nothing
    EXPECT_EQ(_gpQmkInit, 0u);
}

TEST(QmkSystem, RuntimeObjectsAreRefusedBeforeStartUpAndComeFromTheHeapAfter)
{
    // This has to run before the fixture object exists, because the refusal depends on there being
    // no heap.
    EXPECT_EQ(new QmkCamera(), nullptr);  // no runtime heap: no object, no constructor
    QmkRuntime runtime;
    QmkCamera* camera = new QmkCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(QmkHeapGetBlockType(camera), QMK_HEAP_BLOCK_USE);
    delete camera;
}

TEST(QmkSystem, AnAreaTooSmallStartsARuntimeWhoseAllocationsFail)
{
    // 64 bytes cannot hold the heap, yet start-up still marks the runtime as initialised. Callers
    // must therefore check the environment or their allocations, not the init flag.
    std::vector<uint8_t> tiny(64);
    QmkStderr err;
    QmkInitQuillmarkSystem(tiny.data(), QmUint32(tiny.size()));
    EXPECT_EQ(err.Text(), "too small heap area @ 0");
    EXPECT_EQ(_gpQmkInit, 1u);
    EXPECT_EQ(QmkEnvGet(), nullptr);
    EXPECT_EQ(QmkHeapAlloc(16), nullptr);
    // No fixture object owns this runtime, so it is shut down by hand; otherwise _gpQmkInit would
    // stay 1 and later start-ups would be ignored.
    QmkExitQuillmarkSystem();
}
