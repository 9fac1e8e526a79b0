// Attack-marker slots over a recording stand-in of the UI slot manager:
// slot order, one marker per mesh, one finished slot freed per update, the
// enemies' marker flags, and the stop on a 21st marker.
#include "Object/ZelSlotMgr.h"
#include "PxError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

// What the stand-in saw, one line per call, and which UI slots have ended.
struct FakeUI {
    std::vector<std::string> calls;
    bool                     ended[128] = {};
    std::string Joined() const
    {
        std::string s;
        for (const std::string& c : calls) s += (s.empty() ? "" : " ") + c;
        return s;
    }
};
FakeUI* s_fake;

void Log(const std::string& line) { s_fake->calls.push_back(line); }
constexpr ZelSlotUI kFake = {
    [](const char* name, PxSint32 slot) { Log(std::string("load:") + name + "@" + std::to_string(slot)); },
    [](PxSint32 slot) { Log("stop@" + std::to_string(slot)); },
    [](PxSint32 slot) { Log("reset@" + std::to_string(slot)); },
    [](PxSint32 slot, CMesh*, PxSint32 bone) { Log("track@" + std::to_string(slot) + ":" + std::to_string(bone)); },
    [](PxSint32 slot, PxSint32 frames) { Log("time@" + std::to_string(slot) + ":" + std::to_string(frames)); },
    [](PxSint32 slot) { Log("death@" + std::to_string(slot)); },
    [](PxSint32 slot) { Log("fire@" + std::to_string(slot)); },
    [](PxSint32 slot) { return s_fake->ended[slot]; },
};

// Meshes are only compared and passed on: distinct addresses stand for them.
CMesh* Mesh(int i)
{
    static char storage[64];
    return reinterpret_cast<CMesh*>(&storage[i]);
}

class ZelSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        _pxErrorSystemInit();   // the stop's line on the default output
        s_fake = &fake;
        ZelSlotSetUI(&kFake);
        mgr.Init();
        fake.calls.clear();
    }
    void TearDown() override { ZelSlotSetUI(nullptr); }
    FakeUI                fake;
    ZelSlotMgr            mgr;
    AttackWaitMarkerOwner enemy[21];
};

}  // namespace

TEST_F(ZelSlots, InitLoadsTheMarkerIntoUiSlots100To119)
{
    fake.calls.clear();
    mgr.Init();
    ASSERT_EQ(fake.calls.size(), 20u);
    EXPECT_EQ(fake.calls[0], "load:UI_snaipe_mark.zel@100");
    EXPECT_EQ(fake.calls[19], "load:UI_snaipe_mark.zel@119");
}

TEST_F(ZelSlots, MarkerIsRewoundTrackedAndStartedWithItsFrames)
{
    mgr.SetNewSlot(&enemy[0], Mesh(0), 31, 600);
    EXPECT_EQ(fake.Joined(), "reset@100 track@100:31 time@100:600");
    EXPECT_TRUE(enemy[0].IsAttackWaitMarkerOn_);
    EXPECT_TRUE(mgr.IsUsed(0));
    EXPECT_EQ(mgr.GetMesh(0), Mesh(0));
    EXPECT_EQ(mgr.GetOwner(0), &enemy[0]);
}

TEST_F(ZelSlots, TwentyEnemiesFillTheSlotsInOrder)
{
    for (int i = 0; i < 20; ++i) mgr.SetNewSlot(&enemy[i], Mesh(i), 31, 100 + i);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(mgr.GetMesh(i), Mesh(i)) << i;
        EXPECT_TRUE(enemy[i].IsAttackWaitMarkerOn_) << i;
    }
    // A freed slot in the middle is the next one taken.
    mgr.ReleaseSlot(Mesh(7));
    EXPECT_FALSE(enemy[7].IsAttackWaitMarkerOn_);
    mgr.SetNewSlot(&enemy[20], Mesh(20), 5, 1);
    EXPECT_EQ(mgr.GetOwner(7), &enemy[20]);
}

TEST_F(ZelSlots, OneMarkerPerMesh)
{
    mgr.SetNewSlot(&enemy[0], Mesh(0), 31, 50);
    mgr.SetNewSlot(&enemy[1], Mesh(1), 31, 50);
    fake.calls.clear();
    mgr.SetNewSlot(&enemy[0], Mesh(0), 12, 20);
    EXPECT_EQ(fake.Joined(), "stop@100 reset@100 track@100:12 time@100:20");
    EXPECT_TRUE(enemy[0].IsAttackWaitMarkerOn_);
    EXPECT_TRUE(mgr.IsUsed(1));
    // Same mesh, another enemy: the first enemy's flag goes down with its slot.
    mgr.SetNewSlot(&enemy[2], Mesh(0), 31, 9);
    EXPECT_FALSE(enemy[0].IsAttackWaitMarkerOn_);
    EXPECT_EQ(mgr.GetOwner(0), &enemy[2]);
}

TEST_F(ZelSlots, FinishedSlotsAreFreedOnePerUpdateLowestFirst)
{
    for (int i = 0; i < 4; ++i) mgr.SetNewSlot(&enemy[i], Mesh(i), 31, 10);
    fake.calls.clear();
    fake.ended[103] = fake.ended[101] = true;
    mgr.Update();
    EXPECT_EQ(fake.Joined(), "stop@101");
    EXPECT_FALSE(enemy[1].IsAttackWaitMarkerOn_);
    EXPECT_TRUE(enemy[3].IsAttackWaitMarkerOn_);
    mgr.Update();
    EXPECT_FALSE(enemy[3].IsAttackWaitMarkerOn_);
    EXPECT_EQ(fake.Joined(), "stop@101 stop@103");
    mgr.Update();   // free slots are not asked about, even when their layout has ended
    EXPECT_EQ(fake.calls.size(), 2u);
    EXPECT_TRUE(mgr.IsUsed(0) && mgr.IsUsed(2));
}

TEST_F(ZelSlots, DamageAndFireGoToTheMeshsSlotOnly)
{
    mgr.SetNewSlot(&enemy[0], Mesh(0), 31, 10);
    mgr.SetNewSlot(&enemy[1], Mesh(1), 31, 10);
    fake.calls.clear();
    mgr.PlayDamagedAnim(Mesh(1));
    mgr.PlayAttackAnim(Mesh(0));
    mgr.PlayDamagedAnim(Mesh(5));   // no marker: nothing
    mgr.PlayAttackAnim(nullptr);
    EXPECT_EQ(fake.Joined(), "death@101 fire@100");
}

TEST_F(ZelSlots, ReleaseAllClearsEveryFlagAndInitForgetsWithoutStopping)
{
    for (int i = 0; i < 3; ++i) mgr.SetNewSlot(&enemy[i], Mesh(i), 31, 10);
    fake.calls.clear();
    mgr.ReleaseAllSlot();
    EXPECT_EQ(fake.Joined(), "stop@100 stop@101 stop@102");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(enemy[i].IsAttackWaitMarkerOn_) << i;

    mgr.SetNewSlot(&enemy[0], Mesh(0), 31, 10);
    fake.calls.clear();
    mgr.Init();
    EXPECT_FALSE(mgr.IsUsed(0));
    EXPECT_TRUE(enemy[0].IsAttackWaitMarkerOn_);   // Init touches no enemy
    EXPECT_EQ(fake.calls[0], "load:UI_snaipe_mark.zel@100");
}

TEST_F(ZelSlots, WithoutAUiSlotManagerSlotsNeverEnd)
{
    ZelSlotSetUI(nullptr);
    mgr.SetNewSlot(&enemy[0], Mesh(0), 31, 10);
    mgr.Update();
    EXPECT_TRUE(mgr.IsUsed(0));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ZelSlots, DestructorReleasesEverySlot)
{
    {
        ZelSlotMgr local;
        local.SetNewSlot(&enemy[4], Mesh(4), 31, 10);
    }
    EXPECT_FALSE(enemy[4].IsAttackWaitMarkerOn_);
}

TEST_F(ZelSlots, TwentyFirstMarkerStops)
{
    for (int i = 0; i < 20; ++i) mgr.SetNewSlot(&enemy[i], Mesh(i), 31, 10);
    EXPECT_DEATH(mgr.SetNewSlot(&enemy[20], Mesh(20), 31, 10), "!!!Kalvret Player Assertion!!!  exp -> \\(false\\)");
}
