// The effect manager's start-up with the game's registration hook, as the
// program's entry sets it: all 124 modules, the engine's and the game's, in
// the default registry and no other id, and a game module whose manager is not running is
// refused with its message when an effect plays it.
#include "../../fuzz/FuzzExact.h"
#include "DvSystemRunning.h"
#include "FbdaWriter.h"
#include "FnkMomServer.h"
#include "FnkTrunk.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "FnmLensFlare.h"
#include "FnmTranslate.h"
#include "fnr/FnrGameMom.h"
#include "fnr/FnrLightMom.h"
#include "fnr/FnrTextureCopyMom.h"
#include "fnr/FnvMgr.h"
#include "qnGLFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

// Every module id the start-up registers: the engine's parameter modules,
// its geometry modules and the game's own.
constexpr QmUint32 kParamIds[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  810001, 21,  20,
                                  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  41,  42,  50,     48,  40,
                                  45,  44,  49,  43,  47,  46,  60,  61,  62,  63,  450, 451, 452,    150, 612,
                                  300, 373, 374, 602, 302, 301, 303, 401, 200, 201, 202, 203, 204,    205, 206,
                                  207, 502, 500, 501, 230, 250, 253, 256, 251, 254, 255, 550, 650,    607, 702,
                                  701, 709, 712, 708, 700, 706, 705, 711, 704, 707, 703, 710};
constexpr QmUint32 kGeometryIds[] = {101, 103, 106, 120, 105, 122, 611, 102, 600, 613};
constexpr QmUint32 kBuiltGameIds[] = {5080,  370,   371,   372,   400,   5000,  5021,  5022,  810003,
                                      810004, 5001, 5031,  5003,  5004,  5032,  10100, 10102, 10103,
                                      10150, 10151, 10152, 10153, 10154, 10155, 10157, 10310, 10311};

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
    std::set<QmUint32> ids(std::begin(kParamIds), std::end(kParamIds));
    ids.insert(std::begin(kGeometryIds), std::end(kGeometryIds));
    ids.insert(std::begin(kBuiltGameIds), std::end(kBuiltGameIds));
    EXPECT_EQ(std::size(kParamIds), 87u);
    EXPECT_EQ(ids.size(), 124u);
    for (QmUint32 id : ids) EXPECT_NE(registry->_GetMomentumSetup(id), nullptr) << id;
    // Nothing else: a leaf refuses every other id.
    int registered = 0;
    for (QmUint32 id = 0; id < 820000; ++id) registered += registry->_GetMomentumSetup(id) != nullptr;
    EXPECT_EQ(registered, 124);
    EXPECT_EQ(registry->_GetMomentumSetup(0), FnkMomentumSetup(_fnmTranslateNormal::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(613), FnkMomentumSetup(_fnmLensFlare::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(10311), FnkMomentumSetup(_fnmLightScatteringAssist::SetUp));
    EXPECT_EQ(registry->_GetMomentumSetup(810004), FnkMomentumSetup(_fnmTextureCopy::SetUp));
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
    const fuzzsupport::Exact image(bytes);
    PxCaptureOutput out;
    {
        FnkDataInst data(image.As<QmChunk>(), PxUint32(bytes.size()), 0, 0);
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
