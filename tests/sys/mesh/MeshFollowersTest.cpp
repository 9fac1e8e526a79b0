// Effects that follow a mesh's world matrix or one of its node matrices (an
// effect slot of the stage scripts, a kept effect of an object) outlive the
// mesh safely: when the mesh goes, each keeps the placement it had and never
// reads the mesh again. Checked under AddressSanitizer for the freed reads.
#include "DvMatrixShot.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "TpcSamples.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelSlotManager.h"
#include "fnr/ostrelTracker.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace meshtest;

namespace {

namespace fs = std::filesystem;

// live.tph names an emitter file of a root alone and no texture: enough for
// an effect that exists and is placed by its tracker, without a display.
constexpr const char kTable[] =
    "[PROPERTY]\naxpDir = fsys+effect/particle/\n\n"
    "[TRACKED]\ntype = 3D\naxp = live.tph\ntrack = 1\ndie = 0\n\n"
    "[TRACKED_NOROT]\ntype = 3D\naxp = live.tph\ntrack = 1\ndie = 0\nnorotate = 1\n\n";

class MeshFollowers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        root_ = fs::temp_directory_path() / ("mesh_followers_" + std::to_string(getpid()));
        fs::create_directories(root_ / "effect/particle");
        Write("effect/property.tbl", kTable);
        Write("effect/particle/live.tph", tpc::Descriptor("live.tpc", {}));
        const tpc::Bytes tree = tpc::Write(tpc::File{});
        Write("effect/particle/live.tpc", std::string(tree.begin(), tree.end()));
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_STDIO));
        npFactory::destroy();
        factory_ = npFactory::instance();
        factory_->SetDataRoot(root_.string() + "/");
        factory_->Build(0);
        manager_ = new ostrelManager;
        manager_->Initialize();
        factory_->SetManager(manager_, false);
    }
    void TearDown() override
    {
        oslmgr_Uninitialize();
        factory_->SetManager(nullptr, false);
        npFactory::destroy();
        manager_ = nullptr;
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }
    // A mesh placed at (5, 6, 7), turned a quarter about y, its nodes posed.
    static std::unique_ptr<CMesh> PlacedMesh()
    {
        auto mesh = std::make_unique<CMesh>(kBank, kModelObject, -1, 0);
        PxMatrix& w = *mesh->GetWorldMatrix();
        w = PX_UNIT_MATRIX;
        w.m[0] = 0.0f, w.m[2] = -1.0f, w.m[8] = 1.0f, w.m[10] = 0.0f;
        w.m[12] = 5.0f, w.m[13] = 6.0f, w.m[14] = 7.0f;
        mesh->_Calc();
        return mesh;
    }
    static ZtMatrixQNGL Placement(ostrelParticle* p)
    {
        ZtMatrixQNGL m;
        p->GetTracker()->GetMatrix(m);
        return m;
    }
    static void ExpectSame(const ZtMatrixQNGL& a, const ZtMatrixQNGL& b)
    {
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.m[i], b.m[i]) << "element " << i;
    }

    MeshBankRunning bank_;
    fs::path        root_;
    npFactory*      factory_ = nullptr;
    ostrelManager*  manager_ = nullptr;
    PxCaptureOutput out_;
};

}  // namespace

// A script slot on node 1 of an object whose mesh the stage clean-up (or a
// location-set change) deletes while the slot still runs.
TEST_F(MeshFollowers, ASlotOnANodeKeepsItsLastPlacementWhenTheMeshGoes)
{
    for (const char* name : {"TRACKED", "TRACKED_NOROT"}) {
        SCOPED_TRACE(name);
        VlTaskSystem tasks;
        VlTask parent(&tasks);
        oslmgr_Initialize(&parent);
        auto mesh = PlacedMesh();
        const DvQnMatrixShot* shot = mesh->GetMatrixShot();
        ASSERT_NE(shot, nullptr);
        ASSERT_GE(shot->m_nNode, 2);
        oslmgr_Create(4, name, mesh->GetWorldMatrix(), &shot->m_pMtxList[1]);
        ostrelParticle* p = g_ostrelSlotManager->Get(4);
        ASSERT_NE(p, nullptr);
        const ZtMatrixQNGL before = Placement(p);
        EXPECT_FLOAT_EQ(before.m[12], 5.0f);   // node 1 at y = 1 under the placement
        EXPECT_FLOAT_EQ(before.m[13], 7.0f);
        EXPECT_FLOAT_EQ(before.m[14], 7.0f);

        mesh.reset();
        ASSERT_EQ(g_ostrelSlotManager->Get(4), p);   // the slot runs on
        ExpectSame(Placement(p), before);
        p->Update();
        oslmgr_Uninitialize();
    }
}

// Kept effects on the world matrices of two meshes: only the one whose mesh
// goes lets go; the other still follows its mesh.
TEST_F(MeshFollowers, OnlyTheFollowersOfTheMeshThatGoesLetGo)
{
    auto going = PlacedMesh(), staying = PlacedMesh();
    ostrelParticle* onGoing = factory_->Create3D("TRACKED", *going->GetWorldMatrix());
    ostrelParticle* onStaying = factory_->Create3D("TRACKED", *staying->GetWorldMatrix());
    ASSERT_NE(onGoing, nullptr);
    ASSERT_NE(onStaying, nullptr);
    const ZtMatrixQNGL before = Placement(onGoing);

    going.reset();
    ExpectSame(Placement(onGoing), before);
    staying->GetWorldMatrix()->m[12] = -3.0f;
    EXPECT_FLOAT_EQ(Placement(onStaying).m[12], -3.0f);
    delete onGoing;
    delete onStaying;
}

// A manager that is gone hears of no mesh; the one that replaced it does.
TEST_F(MeshFollowers, OnlyTheLiveManagerHearsOfAMesh)
{
    auto mesh = PlacedMesh();
    factory_->SetManager(nullptr, false);   // deletes the first
    auto* second = new ostrelManager;
    second->Initialize();
    factory_->SetManager(second, false);
    manager_ = second;
    ostrelParticle* p = factory_->Create3D("TRACKED", *mesh->GetWorldMatrix());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetOwner(), second);
    const ZtMatrixQNGL before = Placement(p);
    mesh.reset();
    ExpectSame(Placement(p), before);
    delete p;
}
