// The data-bank manager's 3-D object hooks over DvObject3D: an object of a
// bank's model and texture, duplicates that share them, and release through
// the object manager.
#include "DataMgrHooks.h"
#include "DataMgrObject3D.h"
#include "DvModel.h"
#include "DvObject3D.h"
#include "DvObjectManager.h"
#include "DvSystemRunning.h"
#include "qnBinFileWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The hook table is global, so it is emptied on both sides of a test. The render system is checked
// first because the model is built on top of it.
class DataMgrObject3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(render_.Ok());
        DataMgr_SetEngineHooks(nullptr);
        DataMgr_RegistObject3DHooks();
        model_ = new DvModel(image_.data(), PxUint32(image_.size()), false);
    }
    void TearDown() override
    {
        // The model is released and a frame is run while the render system still exists; the
        // member itself goes only after TearDown.
        model_->Destroy();
        render_.NextFrame();
        DataMgr_SetEngineHooks(nullptr);
    }
    DvSystemRunning render_;
    // Kept as a member so that the bytes the model is built from outlive it.
    std::vector<Uint8> image_ = qnMakeSampleBinFile({"QHOB"});
    DvModel* model_ = nullptr;
};

TEST_F(DataMgrObject3DTest, OnlyTheObjectHooksAreSetAndOthersAreKept)
{
    // Value-initialised, so FetchEnd is the one hook set. Registering again must add the three
    // object hooks without overwriting it.
    DataMgrEngineHooks other{};
    other.FetchEnd = +[] {};
    DataMgr_SetEngineHooks(&other);
    DataMgr_RegistObject3DHooks();
    const DataMgrEngineHooks& h = DataMgr_GetEngineHooks();
    EXPECT_NE(h.CreateObject3D, nullptr);
    EXPECT_NE(h.DuplicateObject3D, nullptr);
    EXPECT_NE(h.DestroyObject3D, nullptr);
    EXPECT_EQ(h.FetchEnd, other.FetchEnd);
}

TEST_F(DataMgrObject3DTest, ObjectsAndDuplicatesShareTheModelAndGoWithTheManager)
{
    const DataMgrEngineHooks& h = DataMgr_GetEngineHooks();
    // Taken as a baseline, since the fixture's model already exists.
    const PxSint32 before = DvObjectManagerGetContainerCount();
    DvObject3D* o = h.CreateObject3D(model_, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetModel(), model_);
    EXPECT_FALSE(o->IsDuplicated());
    DvObject3D* d = h.DuplicateObject3D(o);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetModel(), model_);
    EXPECT_TRUE(d->IsDuplicated());
    // One container for the object and one for its duplicate; the shared model adds none.
    EXPECT_EQ(DvObjectManagerGetContainerCount(), before + 2);
    EXPECT_EQ(h.CreateObject3D(nullptr, nullptr), nullptr);
    EXPECT_EQ(h.DuplicateObject3D(nullptr), nullptr);
    // The duplicate goes before the object it came from, and a null object is accepted.
    h.DestroyObject3D(d);
    h.DestroyObject3D(o);
    h.DestroyObject3D(nullptr);
    // Destroy does not drop the containers at once; the count is compared after two frames have
    // passed.
    render_.NextFrame();
    render_.NextFrame();
    EXPECT_EQ(DvObjectManagerGetContainerCount(), before);
    EXPECT_EQ(DvObjectManagerGetDestroyedContainerCount(), 0);
}

}  // namespace
