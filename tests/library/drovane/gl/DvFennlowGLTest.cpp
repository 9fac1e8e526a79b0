// Effect-trunk entries rendered through an environment: the trunk is switched
// to sorted drawing when queued, draws once per render, and its drawables,
// attached to the sort manager while it draws, are drawn in both phases.
// Without a registered drawer the entry is queued and draws nothing.
#include "DvFennlow.h"
#include "DvPrimitiveGLFixture.h"

#include <vector>

namespace {

// A drawable of both phases that counts the phases it is drawn in.
class CountingSpangle : public QmkSpangleBase {
public:
    CountingSpangle() { SetDrawActionType(2); }
    QmUint32 AttachResource(QmkEssenceBase*) override { return 0; }
    void ServerDraw(uint8_t phase) override { phases.push_back(phase); }
    std::vector<int> phases;
};

// The test's stand-in for the effect engine: the trunk is its drawable.
struct FakeEngine {
    static inline std::vector<std::pair<FnkTrunk*, PxUint32>> sortManagement;
    static inline std::vector<FnkTrunk*> drawn;
    static inline CountingSpangle* drawable = nullptr;
    static void SetSortManagement(FnkTrunk* t, PxUint32 flag) { sortManagement.emplace_back(t, flag); }
    static void ServerDraw(FnkTrunk* t)
    {
        drawn.push_back(t);
        if (drawable) _qmkGetDefaultSpangleServer()->GetSortManager()->AttachSpangle(drawable);
    }
};

FnkTrunk* Trunk(int tag) { return reinterpret_cast<FnkTrunk*>(static_cast<uintptr_t>(0x7F0000001000ull + tag)); }

class DvFennlowGL : public DvPrimitiveGL {
protected:
    void SetUp() override
    {
        DvPrimitiveGL::SetUp();
        FakeEngine::sortManagement.clear();
        FakeEngine::drawn.clear();
        FakeEngine::drawable = &spangle_;
    }
    void TearDown() override
    {
        DvFennlowSetDrawer(nullptr);
        FakeEngine::drawable = nullptr;
        DvPrimitiveGL::TearDown();
    }
    CountingSpangle spangle_;
};

const DvFennlowDrawer kDrawer = {&FakeEngine::SetSortManagement, &FakeEngine::ServerDraw};

TEST_F(DvFennlowGL, ATrunkIsSortedWhenQueuedAndItsDrawablesDrawInBothPhases)
{
    DvFennlowSetDrawer(&kDrawer);
    ASSERT_TRUE(DvFennlowDraw(Trunk(1)));
    ASSERT_EQ(env_->GetEntryNum(), 1);
    DvQmkEnvEntry* e = env_->_getEntry(0);
    EXPECT_EQ(e->_getSortType(), 5u);
    // The record keeps the whole 64-bit address.
    EXPECT_EQ(static_cast<DvFennlowEntryWork*>(e->_getDrawBuffer())->_dv_trunk, Trunk(1));
    ASSERT_EQ(FakeEngine::sortManagement.size(), 1u);
    EXPECT_EQ(FakeEngine::sortManagement[0], std::make_pair(Trunk(1), 1u));
    EXPECT_TRUE(FakeEngine::drawn.empty());

    Render();
    EXPECT_EQ(FakeEngine::drawn, std::vector<FnkTrunk*>{Trunk(1)});
    EXPECT_EQ(spangle_.phases, (std::vector<int>{1, 2}));
}

TEST_F(DvFennlowGL, WithoutADrawerTheEntryIsQueuedAndDrawsNothing)
{
    ASSERT_TRUE(DvFennlowDraw(Trunk(2)));
    ASSERT_EQ(env_->GetEntryNum(), 1);
    Render();
    EXPECT_TRUE(FakeEngine::sortManagement.empty());
    EXPECT_TRUE(FakeEngine::drawn.empty());
    EXPECT_TRUE(spangle_.phases.empty());
}

TEST_F(DvFennlowGL, AnIncompleteDrawerIsNoDrawer)
{
    const DvFennlowDrawer half = {&FakeEngine::SetSortManagement, nullptr};
    DvFennlowSetDrawer(&half);
    EXPECT_EQ(DvFennlowGetDrawer(), nullptr);
    DvFennlowSetDrawer(&kDrawer);
    EXPECT_NE(DvFennlowGetDrawer(), nullptr);
}

TEST_F(DvFennlowGL, NoEnvironmentOrAFullQueueQueuesNothing)
{
    DvFennlowSetDrawer(&kDrawer);
    DvEnvSet(nullptr);
    EXPECT_FALSE(DvFennlowDraw(Trunk(3)));
    DvEnvSet(env_.get());
    for (PxSint32 i = 0; i < env_->GetEntrySize(); ++i) ASSERT_TRUE(DvFennlowDraw(Trunk(4)));
    EXPECT_FALSE(DvFennlowDraw(Trunk(5)));
    EXPECT_EQ(env_->GetEntryNum(), env_->GetEntrySize());
}

}  // namespace
