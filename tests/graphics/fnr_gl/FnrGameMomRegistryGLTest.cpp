// The effect manager's start-up with the game's registration hook, as the
// program's entry sets it: the game's modules sit beside the engine's in the
// default registry, and a game module whose manager is not running is
// refused with its message when an effect plays it.
#include "DvSystemRunning.h"
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "fnr/FnrGameMom.h"
#include "fnr/FnvMgr.h"
#include "qnGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The game modules built into the registration.
constexpr QmUint32 kBuiltGameIds[] = {370,   371,   372,   400,   5000,  5001,  5003,  5004,  5021,  5022,  5031,  5032,
                                      5080,  10100, 10102, 10103, 10150, 10151, 10152, 10153, 10154, 10155, 10157, 10310, 10311, 810003, 810004};

class FnrGameMomRegistryGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_glCtx = new QnGLContext; }
    static void TearDownTestSuite()
    {
        delete s_glCtx;
        s_glCtx = nullptr;
    }
    void SetUp() override
    {
        if (!s_glCtx->Ok()) GTEST_SKIP() << "no X display with GLX";
        PxTimerSystemInitialize(nullptr);
        render_ = std::make_unique<DvSystemRunning>();
        ASSERT_TRUE(render_->Ok());
    }
    void TearDown() override
    {
        FnvMgrExit();
        FnvMgrSetMomentumHook(nullptr);
        render_.reset();
    }
    static inline QnGLContext* s_glCtx = nullptr;
    std::unique_ptr<DvSystemRunning> render_;
};

}  // namespace

TEST_F(FnrGameMomRegistryGL, StartUpRegistersTheGameModulesBesideTheEngines)
{
    PxCaptureOutput out;
    FnrRegisterGameMomentumHook();
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnkMomServer* registry = _fnkGetDefaultMomentumServer();
    ASSERT_EQ(registry, GetFnkMomServer());
    for (QmUint32 id : kBuiltGameIds) EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    for (QmUint32 id : {0u, 613u, 401u, 810001u}) EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    EXPECT_EQ(registry->_GetMomentumSetup(100), nullptr);
    EXPECT_FALSE(FnrAttachGameMomentums(registry)) << "each id is held once";
}

TEST_F(FnrGameMomRegistryGL, WithoutTheHookOnlyTheEnginesModulesAreThereAndSettingItLateFillsTheRegistry)
{
    PxCaptureOutput out;
    FnvMgrSetMomentumHook(nullptr);
    ASSERT_NE(FnvMgrInit(), nullptr);
    EXPECT_EQ(GetFnkMomServer()->_GetMomentumSetup(5001), nullptr);
    FnrRegisterGameMomentumHook();
    for (QmUint32 id : kBuiltGameIds) EXPECT_NE(GetFnkMomServer()->_GetMomentumSetup(id), nullptr) << id;
}

TEST_F(FnrGameMomRegistryGL, AModuleOfAManagerNotRunningIsRefusedThroughTheRealFacades)
{
    FnrRegisterGameMomentumHook();
    ASSERT_NE(FnvMgrInit(), nullptr);
    FnrSetGameMgrCalls(nullptr);
    std::string error;
    const auto effect = fbda::Parse("trunk id=0\nbranch id=0 flags=1\nleaf id=0\nmomlist id=0\n"
                                    "mom id=5001 params=15\nmom id=400\n",
                                    &error);
    ASSERT_TRUE(effect) << error;
    const fbda::Bytes bytes = fbda::Write(*effect);
    std::vector<uint64_t> image(bytes.size() / 8 + 1);
    std::memcpy(image.data(), bytes.data(), bytes.size());
    PxCaptureOutput out;
    {
        FnkDataInst data(reinterpret_cast<QmChunk*>(image.data()), PxUint32(bytes.size()), 0, 0);
        FnkTrunk trunk(1.0f);
        ASSERT_TRUE(trunk.Start(&data, 0, nullptr, nullptr, nullptr));
        for (int i = 0; i < 3; ++i) {
            trunk.ServerExec(1.0f);
            trunk.ServerPostExec();
        }
    }
    EXPECT_NE(out.Text().find("FNR: module 5001 needs the post effect manager, which is not running"), std::string::npos)
        << out.Text();
    EXPECT_NE(out.Text().find("FNR: module 400 needs the fog manager, which is not running"), std::string::npos);
}
