// The sandbox modes (debug configuration) over the heads-up display of the
// sample tree: the fine-shot bands of a mouse release, the ranking test that
// leaves the table as it found it, and the stage test without its file.
#include "HudFixture.h"
#if PX_DEBUG
#include "Brindole/BriFileLoader.h"
#include "ConfigMgr.h"
#include "PxCaptureOutput.h"
#include "AppModes.h"
#include "DevPadTest.h"
#include "ModeCtrl.h"
#include "KalvretNativeData.h"
#include "Object/ObjectManager.h"
#include "MeshMgr.h"
#include "KalvretPlayerInit.h"
#include "Object/BaseObject.h"
#include "ObjectFactory.h"
#include "PxFileServer.h"
#include "RoutePlayer.h"
#include "TextMgr.h"
#include "dev/Sandbox.h"
#include "mode/player.h"
#include "mode/playermgr.h"
#include "mode/uiObjmgr.h"

#include <cstring>
#include <map>
#include <vector>
#include <filesystem>
#include <unistd.h>

namespace {

TEST_F(HudTest, FenwithReleasesShowTheFineShotOfTheirBand)
{
    StartConfig();
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    auto* fenwith = new TestFenwith(parent_);
    ASSERT_NE(g_uimgr, nullptr);
    struct Case { int x, player, kind; };   // kind -1: no display
    const Case cases[] = {{100, 0, 2}, {200, 0, 1}, {400, 0, 0}, {600, 0, -1}, {700, 1, 2}, {900, 1, 1},
                          {1100, 1, 0}, {1200, 1, -1}, {170, -1, -1}, {1360, -1, -1}, {1500, -1, -1}};
    for (const Case& c : cases) {
        TestFenwith::OnRelease(c.x);
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(bool(uiobjemgr_isFineShot(p, k)), p == c.player && k == c.kind) << c.x << " " << p << k;
    }
    fenwith->Kill();
    tasks_->ExecCleanUp();
    EXPECT_EQ(g_uimgr, nullptr);
    std::filesystem::current_path(previous);
}

TEST_F(HudTest, FenwithReleasesReportTheHitShotOfTheirBand)
{
    StartConfig();
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    auto* fenwith = new TestFenwith(parent_);
    ASSERT_NE(pPlayerMgr, nullptr);
    CPlayer* players[2] = {pPlayerMgr->Player(0), pPlayerMgr->Player(1)};
    ASSERT_TRUE(players[0] && players[1]);
    // The mode puts both players in play itself, so that a reported hit counts.
    for (CPlayer* p : players) EXPECT_TRUE(p->CheckPlayerGameMode(0));
    struct Case { int x, player, shot, fine; };   // player -1: nothing reported; fine: the fine-shot kind or -1
    const Case cases[] = {{100, 0, HITSHOT_HEROIC_SHOT, 2}, {200, 0, HITSHOT_JUSTICE_SHOT, 1},
                          {400, 0, HITSHOT_QUICK_SHOT, 0},  {600, 0, HITSHOT_NORMAL, -1},
                          {700, 1, HITSHOT_HEROIC_SHOT, 2}, {900, 1, HITSHOT_JUSTICE_SHOT, 1},
                          {1100, 1, HITSHOT_QUICK_SHOT, 0}, {1200, 1, HITSHOT_NORMAL, -1},
                          {170, -1, 0, -1},                 {1360, -1, 0, -1}, {1500, -1, 0, -1}};
    auto fine = [&](int p, int kind) {   // over every stage
        PxSint32 n = 0;
        for (PxSint32 stage = 0; stage < STAGE_MAX; ++stage) n += players[p]->GetFineShotCount(stage, kind);
        return n;
    };
    for (const Case& c : cases) {
        PxSint32 fineBefore[2][3];
        for (int p = 0; p < 2; ++p) {
            for (int k = 0; k < 3; ++k) fineBefore[p][k] = fine(p, k);
            players[p]->onHitShot(HITSHOT_OTHER);   // marks the last hit without counting
        }
        TestFenwith::OnRelease(c.x);
        for (int p = 0; p < 2; ++p) {
            const bool reported = p == c.player;
            EXPECT_EQ(players[p]->GetLastHitState().type, reported ? c.shot : HITSHOT_OTHER) << c.x << " player " << p;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(fine(p, k) - fineBefore[p][k], reported && k == c.fine ? 1 : 0)
                    << c.x << " player " << p << " kind " << k;
        }
    }
    fenwith->Kill();
    tasks_->ExecCleanUp();
    std::filesystem::current_path(previous);
}

// The mode's layout and the gauges (the fine-shot combo) print as a play does: in
// the caption font of the sprite space, over the layouts' panels. Without a
// font the text manager prints nothing at all.
TEST_F(HudTest, FenwithPrintsInTheGamesCaptionFont)
{
    ExpectCaptionFont([](VlTask* parent) { new TestFenwith(parent); });
}

// As the menu makes it: the mode's own players and gauges over frames, no
// game around them. Its players wait in play (the hold mode), so nothing
// starts the whole-game continue, which would ask the game manager.
TEST_F(HudTest, FenwithRunsItsFramesWithoutAskingForAGame)
{
    StartConfig();
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    auto* fenwith = new TestFenwith(parent_);
    ASSERT_NE(pPlayerMgr, nullptr);
    Frames(30);
    EXPECT_TRUE(g_game.messages.empty()) << "message " << (g_game.messages.empty() ? 0 : g_game.messages[0]);
    for (PxSint32 pid = 0; pid < 2; ++pid) EXPECT_EQ(pPlayerMgr->Player(pid)->GetPlayerMode(), PM_GAME_HOLD) << pid;
    EXPECT_EQ(PlMgr_GetNowPlayer(0), PID_Both);
    fenwith->Kill();
    tasks_->ExecCleanUp();
    std::filesystem::current_path(previous);
}

TEST_F(HudTest, QtvlIterationsLeaveTheRankingAsTheyFoundIt)
{
    StartConfig();
    PxCaptureOutput out;
    RANKDATA before[CONFIG_RANK_MAX];
    std::memcpy(before, ConfigMgr_GetRankDataPtr(), sizeof before);
    auto* qtvl = new TestQTVL(parent_);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(qtvl->Iterate()) << out.Text();
    EXPECT_EQ(std::memcmp(before, ConfigMgr_GetRankDataPtr(), sizeof before), 0);
    EXPECT_NE(out.Text().find("testcode : 1P = "), std::string::npos);
}

TEST_F(HudTest, DulmarWithoutItsStageRunsNothing)
{
    PxCaptureOutput out;
    auto* dulmar = new TestDulmar(parent_);
    EXPECT_FALSE(dulmar->m_running);
    dulmar->Main();
    EXPECT_NE(out.Text().find("test_stage.olvbin cannot be read"), std::string::npos);
}

// The stage's figures as plain objects that count their frames (the figure
// kinds need their banks, which this fixture does not load).
std::vector<unsigned> g_madeTypes;
std::map<unsigned, int> g_moves;   // OnMove passes by object ID
int g_madeWithoutMeshManager = 0;   // a figure kind loads its model in its constructor, through g_pMeshMan
class CountingObject : public Kalvret::NativeData::BaseObject {
public:
    explicit CountingObject(const IObjectData* record) : BaseObject(record)
    {
        ObjectBriVMVarMgr_.AllocVariable(16);
        g_madeWithoutMeshManager += g_pMeshMan == nullptr;
    }
    void OnAwake() override { FirstRender_ = 2; }   // no mesh to show
    void OnMove() override
    {
        ++g_moves[GetID()];
        BaseObject::OnMove();
    }
};

// Without a script pool (as in this fixture) the mode makes one and frees it;
// after a power-on, which made the pool for the run, it uses that one and
// leaves it. Outside a game it makes the mesh manager and frees it too.
TEST_F(HudTest, DulmarRunsTheTestStagesRouteAndObjectsAndLeavesNoManager)
{
    namespace Res = Kalvret::NativeData::Resource;
    StartConfig();
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(chdir((std::filesystem::path(SHOOTER_SAMPLE_FS) / ".." / "bin").c_str()), 0);
    ASSERT_TRUE(std::filesystem::is_regular_file("../fs/kalvret/test_stage.olvbin"));
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, "../fs/", PXFS_TYPE_STDIO));
    Kalvret::NativeData::ObjectFactorySetCreateFunc([](const IObjectData* record) -> Kalvret::NativeData::BaseObject* {
        g_madeTypes.push_back(record->GetType());
        return new CountingObject(record);
    });
    KalvretRegisterObjectNatives();   // the route's scripts wake the objects
    for (const bool poweredOn : {false, true}) {
        SCOPED_TRACE(poweredOn ? "after a power-on" : "without a pool");
        g_madeTypes.clear();
        g_moves.clear();
        g_madeWithoutMeshManager = 0;
        if (poweredOn) BriFileLoader::AllockFileBuffer();
        const PxUint8* pool = BriFileLoader::pFullFileBuffer_;
        Res::g_RandGen.SetSeed(1);
        ASSERT_EQ(Res::g_pObjMgr, nullptr);   // outside a stage
        auto* dulmar = new TestDulmar(parent_);
        ASSERT_TRUE(dulmar->m_running);
        EXPECT_EQ(Res::g_RandGen.GetSeed(), 91444800u);
        EXPECT_EQ(Res::g_GlobalBriVMVarMgr.GetSize(), 2048u);
        ASSERT_NE(BriFileLoader::pFullFileBuffer_, nullptr);
        if (poweredOn) {
            EXPECT_EQ(BriFileLoader::pFullFileBuffer_, pool);
        }
        // The mode made an object manager, current while it runs, with the file's three soldiers.
        Kalvret::NativeData::ObjectManager* mgr = Res::g_pObjMgr;
        ASSERT_NE(mgr, nullptr);
        EXPECT_EQ(g_madeTypes, (std::vector<unsigned>{1, 5, 7}));
        // Outside a game the mode made the mesh manager the figures load their models through.
        EXPECT_EQ(g_madeWithoutMeshManager, 0);
        EXPECT_NE(g_pMeshMan, nullptr);
        EXPECT_EQ(mgr->GetAllObjectList().size(), 3u);
        EXPECT_EQ(Res::g_pRoutePlayer, dulmar->m_pRoute);
        EXPECT_EQ(Res::g_pKalvretData, dulmar->m_pData);
        // Its frames step the route, whose script of frame 1 wakes the three, and the awake objects.
        for (int i = 0; i < 10; ++i) dulmar->Main();
        EXPECT_GE(dulmar->m_pRoute->GetRouteFrame(), 9u);
        for (unsigned id : {1u, 2u, 3u}) {
            EXPECT_TRUE(mgr->IsObjectAwake(id)) << id;
            EXPECT_GE(g_moves[id], 5) << id;
        }
        dulmar->Kill();
        tasks_->ExecCleanUp();
        EXPECT_EQ(Res::g_pObjMgr, nullptr);
        EXPECT_EQ(g_pMeshMan, nullptr);
        EXPECT_EQ(Res::g_pRoutePlayer, nullptr);
        EXPECT_EQ(Res::g_pKalvretData, nullptr);
        EXPECT_EQ(BriFileLoader::pFullFileBuffer_, poweredOn ? pool : nullptr) << "the pool the mode found stays";
        BriFileLoader::FreeFileBuffer();
    }
    Kalvret::NativeData::ObjectFactorySetCreateFunc(nullptr);
    PxFileServerUnassign("SYS+");
    std::filesystem::current_path(previous);
}

// The mode menu's "DEVPADTEST" row makes the pad test mode.
TEST(DebugModeRows, ThePadTestRowMakesThePadTestMode)
{
    const std::vector<INITFUNCTBL_TYPE> saved(MainModeInitFuncTbl, MainModeInitFuncTbl + MainModeTableRows + 1);
    AppRegisterModes();
    EXPECT_STREQ(MainModeInitFuncTbl[MAINMODE_DEVPADTEST].name, "DEVPADTEST");
    ASSERT_NE(MainModeInitFuncTbl[MAINMODE_DEVPADTEST].func0, nullptr);
    {
        VlTaskSystem tasks;
        CModeCtrl* ctrl = new CModeCtrl(&tasks, MainModeInitFuncTbl, MAINMODE_DEVPADTEST);
        auto* mode = dynamic_cast<CDevPadTest*>(ctrl->pMode);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->m_SubMode, 0);
        delete ctrl;
    }
    ModeCtrl = nullptr;
    std::copy(saved.begin(), saved.end(), MainModeInitFuncTbl);
}

}  // namespace
#endif
