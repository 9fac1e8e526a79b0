// The UI slot manager: slot operations and their bounds, the pause levels,
// and the attack-marker slots of the level runtime played through it over
// the sample tree's marker layout.
#include "HudFixture.h"
#include "MeshBank.h"
#include "Mesh.h"
#include "Object/ZelSlotMgr.h"
#include "PxError.h"
#include "mode/zelmgr.h"
#include "zelMovieClip.h"

#include <unistd.h>

#include <memory>

namespace {

class ZelSlotTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        StartConfig();
        zelmgr_RegisterSlotUI();
        zelmgr_Setup(parent_);
        ASSERT_NE(g_zelmgr, nullptr);
        bank_ = std::make_unique<meshtest::MeshBankRunning>();
        ASSERT_TRUE(bank_->Ok());
    }
    void TearDown() override
    {
        Kalvret::NativeData::ZelSlotSetUI(nullptr);
        HudTest::TearDown();
        EXPECT_EQ(g_zelmgr, nullptr);
        bank_.reset();
    }
    // A mesh of the generated strip bank.
    static std::unique_ptr<CMesh> Mesh()
    {
        return std::make_unique<CMesh>(meshtest::kBank, meshtest::kModelObject, -1, -1);
    }
    std::unique_ptr<meshtest::MeshBankRunning> bank_;
    // The marker layout's own count of its plays.
    static int Plays(int slot) { return g_zelmgr->GetSlot(slot).zel->GetVariable("t").ToIntegerValue(); }
};

TEST_F(ZelSlotTest, LoadStartAndReloadFollowTheirRules)
{
    EXPECT_FALSE(zelmgr_IsExisting(7));
    zelmgr_SnipeTime(7, 600);   // empty: nothing
    EXPECT_FALSE(zelmgr_IsPlay(7));
    zelmgr_Load("UI_snaipe_mark.zel", 7);
    EXPECT_TRUE(zelmgr_IsExisting(7));
    EXPECT_FALSE(zelmgr_IsPlay(7));
    EXPECT_EQ(g_zelmgr->GetSlot(7).ap, 2);
    zelmgr_SetActivePlayer(7, 1);
    zelmgr_SetPos(7, 100, -40);
    const std::unique_ptr<CMesh> mesh = Mesh();
    zelmgr_SetTrackBone(7, mesh.get(), 1);
    zelmgr_SnipeTime(7, 600);
    EXPECT_TRUE(zelmgr_IsPlay(7));
    EXPECT_EQ(g_zelmgr->GetSlot(7).zel->GetVariable("maxTime").ToIntegerValue(), 600);
    float x = 0, y = 0;
    zelmgr_GetPos(7, &x, &y);
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, -40);
    // Reloading stops it, resets the view to 2 and ends the tracking.
    zelmgr_Load("UI_snaipe_mark.zel", 7);
    EXPECT_FALSE(zelmgr_IsPlay(7));
    EXPECT_EQ(g_zelmgr->GetSlot(7).ap, 2);
    EXPECT_EQ(g_zelmgr->GetSlot(7).track.pMesh, nullptr);
    EXPECT_FLOAT_EQ(g_zelmgr->GetSlot(7).x, 0);
    // Clear keeps the offsets and the track, and nothing plays until loaded again.
    zelmgr_SetPos(7, 5, 6);
    zelmgr_SetTrackBone(7, mesh.get(), 1);
    zelmgr_Start(7);
    zelmgr_Clear();
    EXPECT_EQ(g_zelmgr->GetSlot(7).track.pMesh, mesh.get());
    EXPECT_EQ(g_zelmgr->GetSlot(7).track.iBone, 1);
    EXPECT_FALSE(zelmgr_IsExisting(7));
    EXPECT_FALSE(zelmgr_IsPlay(7));
    EXPECT_FALSE(zelmgr_IsEnded(7));
    EXPECT_FLOAT_EQ(g_zelmgr->GetSlot(7).x, 5);
    EXPECT_EQ(g_zelmgr->GetSlot(7).ap, 0);
    zelmgr_Start(7);
    EXPECT_FALSE(zelmgr_IsPlay(7));
    // The view is selected before each started layout plays.
    zelmgr_Load("UI_snaipe_mark.zel", 9);
    zelmgr_SetActivePlayer(9, 1);
    zelmgr_SnipeTime(9, 100);
    HudTest::Frame();
    EXPECT_EQ(static_cast<WnZelInputDevice*>(zel::system_GetInputDevice())->GetDeviceActivity(), 1);
}

// A tracked mesh that is deleted ends the track: the slot plays on where it
// was, and its bone position answers nothing.
TEST_F(ZelSlotTest, ASlotForgetsItsMeshWhenTheMeshIsDeleted)
{
    std::unique_ptr<CMesh> mesh = Mesh(), other = Mesh();
    zelmgr_Load("UI_snaipe_mark.zel", 4);
    zelmgr_Load("UI_snaipe_mark.zel", 5);
    zelmgr_SetTrackBone(4, mesh.get(), 1);
    zelmgr_SetTrackBone(5, other.get(), 1);
    zelmgr_SnipeTime(4, 600);
    zelmgr_SetPos(4, 12, 34);
    mesh.reset();
    EXPECT_EQ(g_zelmgr->GetSlot(4).track.pMesh, nullptr);
    EXPECT_EQ(g_zelmgr->GetSlot(5).track.pMesh, other.get()) << "another mesh's track stays";
    float x = -1, y = -1;
    EXPECT_FALSE(g_zelmgr->GetBonePos(4, &x, &y));
    EXPECT_EQ(x, -1.0f);
    HudTest::Frame();
    zelmgr_GetPos(4, &x, &y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 34);
}

TEST_F(ZelSlotTest, DebugPausesFreezeTheSlotsAndTheLayoutPauseDoesNot)
{
    zelmgr_Load("UI_snaipe_mark.zel", 3);
    zelmgr_Reset(3);
    zelmgr_SnipeTime(3, 600);
    HudTest::Frame();
    const int before = Plays(3);
    g_CPauseMgr.PushLevel(3);
    Frames(4);
    EXPECT_EQ(Plays(3), before);
    g_CPauseMgr.PopLevel();
    g_CPauseMgr.PushLevel(5);
    HudTest::Frame();
    EXPECT_EQ(Plays(3), before + 1);
    g_CPauseMgr.PopLevel();
}

TEST_F(ZelSlotTest, AttackMarkersRunInSlotsFromOneHundredAndEndByTheirLayout)
{
    using namespace Kalvret::NativeData;
    ZelSlotMgr markers;
    markers.Init();
    for (int s = 100; s < 120; ++s) EXPECT_TRUE(zelmgr_IsExisting(s)) << s;
    EXPECT_FALSE(zelmgr_IsExisting(120));
    AttackWaitMarkerOwner enemy[2];
    const std::unique_ptr<CMesh> meshes[2] = {Mesh(), Mesh()};
    CMesh* mesh0 = meshes[0].get();
    CMesh* mesh1 = meshes[1].get();
    markers.SetNewSlot(&enemy[0], mesh0, 1, 30);
    markers.SetNewSlot(&enemy[1], mesh1, 1, 600);
    EXPECT_TRUE(zelmgr_IsPlay(100));
    EXPECT_TRUE(zelmgr_IsPlay(101));
    EXPECT_EQ(g_zelmgr->GetSlot(100).zel->GetVariable("maxTime").ToIntegerValue(), 30);
    // The first marker closes over its 30 frames, then the slots free it.
    int frames = 0;
    while (markers.IsUsed(0) && frames < 100) {
        HudTest::Frame();
        markers.Update();
        ++frames;
    }
    EXPECT_FALSE(markers.IsUsed(0));
    EXPECT_FALSE(enemy[0].IsAttackWaitMarkerOn_);
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 33);
    // Firing ends the other at once.
    markers.PlayAttackAnim(mesh1);
    EXPECT_EQ(g_zelmgr->GetSlot(101).zel->GetVariable("fire_flg").ToIntegerValue(), 1);
    Frames(3);   // the jump to the end frame, then past it
    markers.Update();
    EXPECT_FALSE(markers.IsUsed(1));
    EXPECT_FALSE(zelmgr_IsPlay(101));
}

TEST_F(ZelSlotTest, SlotNumbersOutsideTheTableAreRefused)
{
#if PX_DEBUG
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            zelmgr_Load("UI_snaipe_mark.zel", 128);
        },
        "\\(unsigned\\)slot < m_slots.size\\(\\)");
#else
    zelmgr_Load("UI_snaipe_mark.zel", 128);
    zelmgr_Start(-1);
    zelmgr_SetVariable(500, 1, "maxTime");
    float x = 7;
    zelmgr_GetPos(128, &x, nullptr);
    EXPECT_FLOAT_EQ(x, 7);
    EXPECT_FALSE(zelmgr_IsExisting(128));
    EXPECT_FALSE(zelmgr_IsEnded(-5));
#endif
}

TEST_F(ZelSlotTest, WithoutTheManagerTheFacadeDoesNothing)
{
    zelmgr_Remove();
    EXPECT_EQ(g_zelmgr, nullptr);
    zelmgr_Load("UI_snaipe_mark.zel", 1);
    zelmgr_SnipeTime(1, 10);
    EXPECT_FALSE(zelmgr_IsExisting(1));
    EXPECT_FALSE(zelmgr_IsEnded(1));
    float x = 3, y = 4;
    zelmgr_GetBonePos(1, &x, &y);
    EXPECT_FLOAT_EQ(x, 3);
}

}  // namespace
