// The particle-emitter tool over the mesh test bank and an effect table of
// inert effects: its panel, the emitters a hit places on a node, their cycle
// on a fake clock, the panel's choices taken by the next emitters, and the
// tool's registration with the objects' hit adapter.
#include "DebugTF.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "TpcSamples.h"
#include "collision/collision_server.h"
#include "collision/gun_collision.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelManager.h"
#include "fnr/ostrelSlotManager.h"
#include "ConfigMgr.h"
#include "DvMatrixShot.h"
#include "Resolution.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char kTable[] =
    "[PROPERTY]\naxpDir = fsys+effect/particle/ ignored\n\n"
    "[SPARK]\ntype = 3D\naxp = live.tph\ndie = 1\n\n"
    "[SMOKE]\ntype = 3D\naxp = live.tph\ntrack = 1\n\n";

class EmitterTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        root_ = fs::temp_directory_path() / ("debugtf_" + std::to_string(getpid()));
        fs::create_directories(root_ / "effect/particle");
        std::ofstream(root_ / "effect/property.tbl") << kTable;
        std::ofstream(root_ / "effect/particle/live.tph") << tpc::Descriptor("live.tpc", {});
        const tpc::Bytes tree = tpc::Write(tpc::File{});
        std::ofstream(root_ / "effect/particle/live.tpc", std::ios::binary)
            .write(reinterpret_cast<const char*>(tree.data()), std::streamsize(tree.size()));
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_STDIO));
        npFactory::destroy();
        factory_ = npFactory::instance();
        factory_->SetDataRoot(root_.string() + "/");
        factory_->Build(0);
        manager_ = new ostrelManager;
        manager_->Initialize();
        factory_->SetManager(manager_, false);
        previousClock_ = PxClockSetSource(&clock_);
        clock_.Advance(1000000);
        mesh_ = std::make_unique<CMesh>(meshtest::kBank, meshtest::kModelObject, -1, -1);
        entry_ = std::make_unique<CollisionEntry>(nullptr, mesh_.get(), 0);
        other_ = std::make_unique<CollisionEntry>(nullptr, mesh_.get(), 0);
        system_ = std::make_unique<VlTaskSystem>();
        root_task_ = new VlTask(system_.get());
    }
    void TearDown() override
    {
        debugtf_Uninit();
        system_.reset();
        EXPECT_EQ(g_pDebugTF, nullptr);
        mesh_.reset();
        PxClockSetSource(previousClock_);
        oslmgr_Uninitialize();
        factory_->SetManager(nullptr, false);
        npFactory::destroy();
        fs::remove_all(root_);
    }
    // A hit on node part at the world point pos.
    std::unique_ptr<HitState> Hit(const CollisionEntry* entry, PxUint32 part, const PxVector& pos)
    {
        auto hit = std::make_unique<HitState>(entry);
        hit->setPartID(0, part);
        hit->setPosition(0, pos);
        hit->setNormal(0, PxVector(0.0f, 0.0f, 1.0f));
        return hit;
    }
    // The tool on, its panel's pointer worked out once (the pointer rests at
    // the origin, off the panel at (960, 400)), as its first frame does.
    void Start()
    {
        debugtf_Init(root_task_);
        g_pDebugTF->m_ctrl->update();
    }
    void Ms(PxUint64 ms) { clock_.Advance(ms * 1000); }
    // The cycle slider set as a drag over it would, then its change event.
    void SetCycle(float seconds)
    {
        g_pDebugTF->m_ctrl->m_cycleSlider->setValue(seconds / 10.0f);
        g_pDebugTF->m_ctrl->onChangeSlider(nullptr);
    }

    meshtest::MeshBankRunning bank_;
    fs::path root_;
    npFactory* factory_ = nullptr;
    ostrelManager* manager_ = nullptr;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    std::unique_ptr<CMesh> mesh_;
    std::unique_ptr<CollisionEntry> entry_, other_;   // two targets on the same mesh
    std::unique_ptr<VlTaskSystem> system_;
    VlTask* root_task_ = nullptr;
    PxCaptureOutput quiet_;
};

// The panel inside the overlay's space of every screen the switch bank
// offers: at (960, 400) where there is room, moved in where there is not.
void ExpectInside(const UInterface* u, int w, int h, const std::string& where)
{
    EXPECT_GE(u->screenX(), 0) << where << " " << u->getText();
    EXPECT_GE(u->screenY(), 0) << where << " " << u->getText();
    EXPECT_LE(u->screenX() + u->getWidth(), w) << where << " " << u->getText();
    EXPECT_LE(u->screenY() + u->getHeight(), h) << where << " " << u->getText();
    for (const UInterface* child : u->getChildren()) ExpectInside(child, w, h, where);
}

TEST_F(EmitterTool, ThePanelLiesInsideEveryScreenOfTheSwitchBank)
{
    for (PxUint8 bank = 0; bank < 8; ++bank) {
        const PxUint32 type = ResolutionTypeFromSwitchBank(PxUint8(bank << 5));
        SetResolutionType(type);
        PxUint32 dw = 0, dh = 0, sw = 0, sh = 0;
        GetResolution(&dw, &dh);
        ConfigMgr_Init(dw, dh);
        GetSpriteResolution(&sw, &sh);
        Start();
        const UInterface* panel = g_pDebugTF->m_ctrl;
        if (sw >= 960 + 224 && sh >= 400 + 320) {
            EXPECT_EQ(panel->screenX(), 960);
            EXPECT_EQ(panel->screenY(), 400);
        }
        ExpectInside(panel, int(sw), int(sh), GetResolutionName(type));
        debugtf_Uninit();
        ConfigMgr_Finish();
    }
    ResolutionReset();
}

TEST_F(EmitterTool, PanelListsTheFactorysEffectsAndShowsTheChoices)
{
    debugtf_MenuTrigger(root_task_);
    ASSERT_TRUE(debugtf_IsEnable());
    SpawnerCtrl* c = g_pDebugTF->m_ctrl;
    ASSERT_EQ(c->m_effectList->items().size(), 2u);
    EXPECT_EQ(c->getEffectName(), c->m_effectList->items()[0]->getText());
    EXPECT_EQ(c->m_cycleVal->getText(), "");
    EXPECT_EQ(c->m_name0->getText(), "Emitter Cycle");
    EXPECT_EQ(c->m_clear->getText(), "Clear");
    SetCycle(0.5f);
    EXPECT_EQ(c->m_cycleVal->getText(), "0.5000");
    c->onClickList(c->m_effectList->items()[1]);
    EXPECT_EQ(c->getEffectName(), c->m_effectList->items()[1]->getText());
    debugtf_MenuTrigger(root_task_);
    EXPECT_FALSE(debugtf_IsEnable());
}

// The panel prints its texts in 8-pixel cells from 4 pixels in and cuts
// them at the widget's edge: each label fits its own widget whole, clear of
// the next one on its row.
TEST_F(EmitterTool, EveryLabelOfThePanelFitsItsWidgetWhole)
{
    Start();
    SetCycle(10.0f);
    const SpawnerCtrl* c = g_pDebugTF->m_ctrl;
    const UInterface* labels[] = {c->m_name0, c->m_name1, c->m_cycleVal, c->m_clear};
    for (const UInterface* u : labels) {
        EXPECT_LE(4 + 8 * int(u->getText().size()), u->getWidth()) << u->getText();
    }
    EXPECT_LE(c->m_name0->screenX() + c->m_name0->getWidth(), c->m_cycleVal->screenX());
}

TEST_F(EmitterTool, HitPlacesAnEmitterThatFollowsTheNodeAndTakesThePanelsChoices)
{
    Start();
    SpawnerCtrl* c = g_pDebugTF->m_ctrl;
    const std::string chosen = c->m_effectList->items()[1]->getText();
    c->onClickList(c->m_effectList->items()[1]);
    SetCycle(0.5f);
    // Node 1 of the strip is at y 1; a hit 0.25 above it.
    const PxMatrix* bone = &mesh_->GetMatrixShot()->m_pMtxList[1];
    const PxVector at(bone->m[12], bone->m[13] + 0.25f, bone->m[14]);
    auto hit = Hit(entry_.get(), 1, at);
    debugtf_Hit(hit.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 1u);
    Emitter* e = g_pDebugTF->m_emitterList[0];
    EXPECT_EQ(e->m_id, chosen);
    EXPECT_EQ(e->m_interval, 500u);
    EXPECT_NEAR(e->m_pos.y, 0.25f, 1e-5);

    system_->ExecMain();   // the first spawn
    ASSERT_EQ(e->m_particleList.size(), 1u);
    EXPECT_EQ(e->m_particleList.front()->GetEffectName(), chosen);
    EXPECT_FALSE(e->m_particleList.front()->IsDieFinished());
    Ms(500);
    system_->ExecMain();   // 500 ms: not more than the cycle
    EXPECT_EQ(e->m_particleList.size(), 1u);
    Ms(1);
    system_->ExecMain();
    EXPECT_EQ(e->m_particleList.size(), 2u);
    // The target moves: the emitter's placement follows its world matrix.
    PxMatrixTranslateXYZ(*mesh_->GetWorldMatrix(), 10.0f, 0.0f, 0.0f);
    system_->ExecMain();
    EXPECT_NEAR(e->m_matrix.m[12], at.x + 10.0f, 1e-4);
    EXPECT_NEAR(e->m_matrix.m[13], at.y, 1e-4);

    // A new choice on the panel goes to the next emitter.
    c->onClickList(c->m_effectList->items()[0]);
    SetCycle(0.0f);
    debugtf_Hit(hit.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 2u);
    EXPECT_EQ(g_pDebugTF->m_emitterList[1]->m_id, c->m_effectList->items()[0]->getText());
    EXPECT_EQ(g_pDebugTF->m_emitterList[1]->m_interval, Emitter::kOnce);
}

// A shot reaches the tool from the player's shot handling and from the
// target's hit adapter (once or twice a frame): one emitter. The hit state
// gives the shot's data in the record of the player who fired, the other's
// holding that player's last hit.
TEST_F(EmitterTool, OneShotPlacesOneEmitterWhereThePlayerWhoFiredHit)
{
    Start();
    const PxMatrix* bone = &mesh_->GetMatrixShot()->m_pMtxList[1];
    const PxVector first(bone->m[12], bone->m[13] + 0.25f, bone->m[14]);
    auto hit = Hit(entry_.get(), 1, first);
    hit->setAttacker(0);
    for (int i = 0; i < 3; ++i) debugtf_Hit(hit.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 1u);

    // Player 2 hits node 0 of the same target, 0.5 above it.
    const PxMatrix* bone2 = &mesh_->GetMatrixShot()->m_pMtxList[0];
    const PxVector second(bone2->m[12], bone2->m[13] + 0.5f, bone2->m[14]);
    hit->setPartID(1, 0);
    hit->setPosition(1, second);
    hit->setNormal(1, PxVector(0.0f, 1.0f, 0.0f));
    hit->setAttacker(1);
    debugtf_Hit(hit.get());
    debugtf_Hit(hit.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 2u);
    Emitter* e = g_pDebugTF->m_emitterList[1];
    EXPECT_EQ(e->m_mBone, bone2);
    EXPECT_NEAR(e->m_pos.y, 0.5f, 1e-5);
    system_->ExecMain();
    EXPECT_NEAR(e->m_matrix.m[13], second.y, 1e-4);

    // The same spot again with another effect chosen: an emitter of its own.
    SpawnerCtrl* c = g_pDebugTF->m_ctrl;
    c->onClickList(c->m_effectList->items()[1]);
    debugtf_Hit(hit.get());
    EXPECT_EQ(g_pDebugTF->m_emitterList.size(), 3u);
}

// The target's mesh goes (an enemy deleted, the stage cleaned up) while its
// emitter runs: the emitter stays where the mesh last put it.
TEST_F(EmitterTool, AnEmitterWhoseMeshGoesKeepsItsLastPlacement)
{
    Start();
    SetCycle(0.5f);
    PxMatrixTranslateXYZ(*mesh_->GetWorldMatrix(), 3.0f, 0.0f, 0.0f);
    const PxMatrix* bone = &mesh_->GetMatrixShot()->m_pMtxList[1];
    auto hit = Hit(entry_.get(), 1, PxVector(bone->m[12] + 3.0f, bone->m[13], bone->m[14]));
    debugtf_Hit(hit.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 1u);
    Emitter* e = g_pDebugTF->m_emitterList[0];
    system_->ExecMain();
    const PxMatrix last = e->m_matrix;
    EXPECT_NEAR(last.m[12], 3.0f, 1e-4);
    EXPECT_NEAR(last.m[13], 1.0f, 1e-4);

    mesh_.reset();
    Ms(501);
    system_->ExecMain();   // reads the placement again and spawns
    EXPECT_EQ(e->m_particleList.size(), 2u);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(e->m_matrix.m[i], last.m[i]) << "element " << i;
}

TEST_F(EmitterTool, ShortCyclesSpawnOnceAndNoEmitterHoldsMoreThanEight)
{
    Start();
    SetCycle(0.05f);   // 50 ms: below 100, once only
    auto hit = Hit(entry_.get(), 0, PxVector(0.0f, 0.0f, 0.0f));
    debugtf_Hit(hit.get());
    for (int i = 0; i < 5; ++i) {
        system_->ExecMain();
        Ms(1000);
    }
    EXPECT_EQ(g_pDebugTF->m_emitterList[0]->m_particleList.size(), 1u);

    SetCycle(0.2f);   // 200 ms
    debugtf_Hit(hit.get());
    Emitter* e = g_pDebugTF->m_emitterList[1];
    std::vector<ostrelParticle*> first;
    for (int i = 0; i < 9; ++i) {
        system_->ExecMain();
        if (i == 0) first.assign(e->m_particleList.begin(), e->m_particleList.end());
        Ms(201);
    }
    EXPECT_EQ(e->m_particleList.size(), Emitter::kMaxParticles);
    EXPECT_EQ(std::find(e->m_particleList.begin(), e->m_particleList.end(), first[0]), e->m_particleList.end());
}

TEST_F(EmitterTool, RefusedHitsClearAndClean)
{
    Start();
    auto a = Hit(entry_.get(), 1, PxVector(0.0f, 1.0f, 0.0f));
    auto b = Hit(other_.get(), 0, PxVector(0.0f, 0.0f, 0.0f));
    CollisionEntry noMesh(nullptr, nullptr, 0);
    auto none = Hit(&noMesh, 0, PxVector(0.0f, 0.0f, 0.0f));
    auto beyond = Hit(entry_.get(), meshtest::kNodes, PxVector(0.0f, 0.0f, 0.0f));
    debugtf_Hit(nullptr);
    debugtf_Hit(none.get());
    debugtf_Hit(beyond.get());   // a part equal to the node count
    EXPECT_TRUE(g_pDebugTF->m_emitterList.empty());

    ASSERT_LT(g_pDebugTF->m_ctrl->cursorX(), 0);
    debugtf_Hit(a.get());
    debugtf_Hit(b.get());
    a->setPosition(0, PxVector(0.0f, 1.5f, 0.0f));   // a second shot at the first target
    debugtf_Hit(a.get());
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 3u);
    debugtf_Clear(a.get());   // only the first target's emitters go
    ASSERT_EQ(g_pDebugTF->m_emitterList.size(), 1u);
    EXPECT_EQ(g_pDebugTF->m_emitterList[0]->GetHitState(), b.get());
    g_pDebugTF->m_ctrl->onClickClear(nullptr);
    EXPECT_TRUE(g_pDebugTF->m_emitterList.empty());

    // Off and on again: no emitters, the slider at 0.
    SetCycle(3.0f);
    debugtf_Hit(b.get());
    debugtf_MenuTrigger(root_task_);
    debugtf_MenuTrigger(root_task_);
    ASSERT_TRUE(debugtf_IsEnable());
    EXPECT_TRUE(g_pDebugTF->m_emitterList.empty());
    EXPECT_FLOAT_EQ(g_pDebugTF->m_ctrl->getEmitterCycle(), 0.0f);
}

}  // namespace
