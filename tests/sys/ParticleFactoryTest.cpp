// The particle factory and manager without a display: the property table,
// render groups and flags of each creation kind, trackers and their
// placements, the draw order by group, depth and priority, deletion of
// finished effects, pausing, preloading and the effect slots. Effects here
// have no textures and are inert; the GL tests draw real ones.
#include "ConfigMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxMatrix.h"
#include "TpcSamples.h"
#include "fnr/npFactory.h"
#include "fnr/ostrelSlotManager.h"
#include "fnr/ostrelTracker.h"
#include "npParticle.h"
#include "sound/SoundMgr.h"
#include "task/VlTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// live.tph names an emitter file of a root alone and no texture: such an
// effect runs (and finishes at its first update) without a display.
constexpr const char kTable[] =
    "; effects\n"
    "[PROPERTY]\naxpDir = fsys+effect/particle/ ignored\n\n"
    "[HIT_A]\ntype = HIT\naxp = missing.tph\n\n"
    "[HIT_Z]\ntype = HIT\naxp = live.tph\nzenable = 0\npriority = 5\n\n"
    "[SOFT]\ntype = 3D\naxp = live.tph\nzenable = 1\nshader = 1\n\n"
    "[TRACKED]\ntype = 3D\naxp = live.tph\ntrack = 1\nzenable = 1\ndie = 0\nzsort = 0\nnorotate = 1\n"
    "sound = SND_NOT_IN_TABLE\nzbias = 0.5\n\n"
    "[FLASH]\ntype = 2D\naxp = flash.tph\n\n"
    "[HIT_A]\ntype = HIT\naxp = live.tph\n";

// A data tree with the table, the factory reading from it, a fresh manager.
class ParticleFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = fs::temp_directory_path() / ("np_factory_" + std::to_string(getpid()));
        fs::create_directories(root_ / "effect/particle");
        Write("effect/property.tbl", kTable);
        Write("effect/particle/live.tph", tpc::Descriptor("live.tpc", {}));
        const tpc::Bytes tree = tpc::Write(tpc::File{});
        Write("effect/particle/live.tpc", std::string(tree.begin(), tree.end()));
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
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
        PxFileServerFinish();
        fs::remove_all(root_);
    }
    // An effect whose tracker placed it: its world matrix is read at its update.
    static void Place(ostrelParticle* p) { p->Update(); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }

    fs::path       root_;
    npFactory*     factory_ = nullptr;
    ostrelManager* manager_ = nullptr;
    PxCaptureOutput out_;
};

// Records the calls of a group's render attribute.
struct Recorder : ostrelRenderAttribute {
    Recorder(std::string* log, int group, float eyeZ) : log_(log), group_(group), eyeZ_(eyeZ) {}
    void Begin() override { *log_ += "B" + std::to_string(group_) + " "; }
    void End() override { *log_ += "E" + std::to_string(group_) + " "; }
    void BeginComposit(ostrelParticle* p) override { *log_ += p->GetEffectName() + " "; }
    void GetCamera(ZtMatrixQNGL* m) override
    {
        *m = PX_UNIT_MATRIX;
        m->m[14] = -eyeZ_;   // a view from z = eyeZ looking down -z
    }
    std::string* log_;
    int          group_;
    float        eyeZ_;
};

}  // namespace

// One block carved into the library's pools at the game's capacities.
TEST_F(ParticleFactory, InitializeGivesThePoolsTheGamesCapacitiesFromOneBlock)
{
    factory_->SetManager(nullptr, false);   // the library's pools go with it
    PxCaptureOutput out;
    manager_ = new ostrelManager;
    manager_->Initialize();
    factory_->SetManager(manager_, false);
    // The block's size follows from the records' sizes on this build (pointers of 64 bits).
    const std::string said = "ostrelManager::Initialize() Allocated memory [" +
                             std::to_string(manager_->BlockSize() >> 20) + "MB]\n";
    EXPECT_NE(out.Text().find(said), std::string::npos) << out.Text();
    EXPECT_GE(manager_->BlockSize(), size_t(11678488));
    npPOOLSTATS stats{};
    npParticleGetPoolStats(&stats);
    EXPECT_EQ(stats.components, 2176u);
    EXPECT_EQ(stats.subjects, 4096u);
    EXPECT_EQ(stats.frameEmits, 4096u);
    EXPECT_EQ(stats.keys, 32768u);
    std::vector<npTEXTURE*> taken;
    for (npTEXTURE* t = nullptr; npCreateTextureFromRef(manager_->GetNPContext(), nullptr, &t) == 0;) taken.push_back(t);
    EXPECT_EQ(taken.size(), 512u);
    for (npTEXTURE* t : taken) npDestroyTexture(manager_->GetNPContext(), t);
}

TEST_F(ParticleFactory, ReadsTheTable)
{
    EXPECT_EQ(factory_->GetBaseDir(), "fsys+effect/particle/");
    EXPECT_EQ(factory_->PropertyCount(), 5u);
    const npFactory::property& a = factory_->GetProperty("HIT_A", 2);
    EXPECT_EQ(a.axp, "live.tph");   // a later section replaces the earlier one
    EXPECT_EQ(a.type, 2);
    EXPECT_TRUE(a.die);
    EXPECT_TRUE(a.zsort);
    EXPECT_FALSE(a.zenable_defined);
    EXPECT_EQ(a.sound, -1);
    const npFactory::property& z = factory_->GetProperty("HIT_Z", 2);
    EXPECT_FALSE(z.zenable);
    EXPECT_TRUE(z.zenable_defined);
    EXPECT_EQ(z.priority, 5);
    const npFactory::property& t = factory_->GetProperty("TRACKED", 3);
    EXPECT_TRUE(t.track && t.norotate && !t.die && !t.zsort);
    EXPECT_EQ(t.sound, -1);   // a sound name the table lacks plays nothing
    EXPECT_FLOAT_EQ(t.zbias, 0.5f);
    std::vector<std::string> names;
    factory_->EnumID(names);
    EXPECT_EQ(names, (std::vector<std::string>{"FLASH", "HIT_A", "HIT_Z", "SOFT", "TRACKED"}));
    EXPECT_EQ(npFactory::StrToType("HIT"), 2);
    EXPECT_EQ(npFactory::StrToType("hit"), 0);
}

TEST_F(ParticleFactory, BuildReadsAgainOnlyForAnotherLevel)
{
    Write("effect/property.tbl", "[PROPERTY]\n[ONLY]\naxp = o.tph\n");
    factory_->Build(0);
    EXPECT_EQ(factory_->PropertyCount(), 5u);
    factory_->Build(1);
    EXPECT_EQ(factory_->PropertyCount(), 1u);
}

TEST_F(ParticleFactory, AFirstSectionThatIsAnEffectIsNotLoaded)
{
    Write("effect/property.tbl", "[FIRST]\naxp = f.tph\n[SECOND]\naxp = s.tph\n");
    factory_->Build(1);
    EXPECT_EQ(factory_->PropertyCount(), 1u);
    EXPECT_EQ(factory_->GetBaseDir(), "./");
}

// On a 4:3 screen the override table replaces descriptors of known effects
// only; its first section is the global one, and unknown names are reported.
TEST_F(ParticleFactory, TheFourThreeTableOverridesOnlyDescriptorsOfKnownEffects)
{
    Write("effect/property_vga.tbl",
          "[SOFT]\naxp = first.tph\n"   // the global section, whatever its name
          "[HIT_Z]\naxp = vga.tph\npriority = 9\n"
          "[SOFT]\nshader = 0\n"
          "[NOWHERE]\naxp = n.tph\n");
    const struct {
        PxUint32 w, h;
        const char* hitZ;
    } screens[] = {{1360, 768, "live.tph"}, {640, 480, "vga.tph"}};
    int level = 1;
    for (const auto& c : screens) {
        SCOPED_TRACE(c.w);
        ConfigMgr_Init(c.w, c.h);
        out_.Clear();
        factory_->Build(level);
        level ^= 1;
        EXPECT_EQ(factory_->PropertyCount(), 5u);
        const npFactory::property& z = factory_->GetProperty("HIT_Z", 2);
        EXPECT_EQ(z.axp, c.hitZ);
        EXPECT_EQ(z.priority, 5);   // only the descriptor is taken
        EXPECT_EQ(factory_->GetProperty("SOFT", 3).axp, "live.tph");
        EXPECT_EQ(factory_->GetProperty("SOFT", 3).shader, 1);
        const bool vga = c.w == 640;
        EXPECT_EQ(out_.Text().find("NOWHERE is Missing\n") != std::string::npos, vga) << out_.Text();
        EXPECT_EQ(out_.Text().find("HIT_Z is Missing"), std::string::npos);
    }
    ConfigMgr_Finish();
}

// Group, identifier and flags by kind; every effect here is inert.
TEST_F(ParticleFactory, CreatesEachKindInItsGroupWithItsFlags)
{
    ostrelParticle* hit = factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(1, 2, 3));
    ostrelParticle* hitZ = factory_->CreateHit("HIT_Z", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(1, 2, 3));
    ostrelParticle* soft = factory_->Create3D("SOFT", PX_UNIT_MATRIX);
    ostrelParticle* flash = factory_->Create2D("FLASH");
    ASSERT_TRUE(hit && hitZ && soft && flash);
    EXPECT_EQ(hit->GetRenderGroup(), EFUT_MGR_GAME_3D);         // no zenable: soft particles
    EXPECT_FALSE(hit->IsZEnable());
    EXPECT_EQ(hitZ->GetRenderGroup(), EFUT_MGR_GAME_3D_GAME);
    EXPECT_EQ(hitZ->GetPriority(), 5);
    EXPECT_EQ(soft->GetRenderGroup(), EFUT_MGR_GAME_3D);       // a shader: soft particles
    EXPECT_TRUE(soft->IsUseShader());
    EXPECT_EQ(flash->GetRenderGroup(), EFUT_MGR_GAME_2D);
    EXPECT_EQ(flash->GetIdentifer(), "2D");
    EXPECT_EQ(hit->GetIdentifer(), "3D");
    EXPECT_EQ(hit->GetEffectName(), "HIT_A");
    EXPECT_TRUE(hit->IsEnable());
    EXPECT_TRUE(hit->IsDieFinished());
    EXPECT_NE(hit->GetComposite(), nullptr);
    EXPECT_FALSE(hit->IsFinished());
    EXPECT_EQ(flash->GetComposite(), nullptr);   // inert: its descriptor is missing
    EXPECT_TRUE(flash->IsFinished());
    EXPECT_NE(out_.Text().find("[ostrelManager]Can not load"), std::string::npos);
    EXPECT_EQ(manager_->CachedObjectCount(), 1u);   // one emitter file, shared
    EXPECT_EQ(manager_->Find("2D"), flash);
    std::vector<ostrelParticle*> threeD;
    manager_->Enum(threeD, "3D");
    EXPECT_EQ(threeD.size(), 3u);
    EXPECT_EQ(manager_->ParticleCount(), 4u);
}

// The hit matrix: x = up x n, y = n x x, z = n; up switches at |n.up| >= 0.8.
struct HitMatrixCase {
    ZtVectorQNGL n;
    float x[3], y[3];
};

void PrintTo(const HitMatrixCase& c, std::ostream* os) { *os << "n (" << c.n.x << ", " << c.n.y << ", " << c.n.z << ")"; }

class ParticleHitMatrix : public ::testing::TestWithParam<HitMatrixCase> {};

TEST_P(ParticleHitMatrix, ColumnsFromTheNormal)
{
    const HitMatrixCase& c = GetParam();
    ZtMatrixQNGL m;
    npFactory::BuildMatrix(m, c.n, ZtVectorQNGL(4, 5, 6));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.m[i], c.x[i], 1e-6) << i;
        EXPECT_NEAR(m.m[4 + i], c.y[i], 1e-6) << i;
    }
    EXPECT_EQ(m.m[8], c.n.x);
    EXPECT_EQ(m.m[14], 6.0f);
    EXPECT_EQ(m.m[15], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleHitMatrix,
                         ::testing::Values(HitMatrixCase{ZtVectorQNGL(0, 1, 0), {-1, 0, 0}, {0, 0, 1}},
                                           HitMatrixCase{ZtVectorQNGL(0, 0, 1), {1, 0, 0}, {0, 1, 0}},
                                           // |n.up| exactly 0.8 switches too.
                                           HitMatrixCase{ZtVectorQNGL(0.6f, 0.8f, 0), {-0.8f, 0.6f, 0}, {0, 0, 1}},
                                           // Length 2, 90 degrees from up: x length 2, y length 4.
                                           HitMatrixCase{ZtVectorQNGL(2, 0, 0), {0, 0, -2}, {0, 4, 0}}));

TEST_F(ParticleFactory, PlacementsOfEachKind)
{
    ZtMatrixQNGL m;
    ostrelParticle* hit = factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(1, 2, 3), 2.0f);
    hit->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[0], 2.0f);   // axes scaled, position not
    EXPECT_EQ(m.m[12], 1.0f);

    ZtMatrixQNGL world = PX_UNIT_MATRIX, bone = PX_UNIT_MATRIX;
    PxMatrixTranslateXYZ(world, 10, 0, 0);
    PxMatrixRotateY(bone, 16384);
    PxMatrixTranslateXYZ(bone, 0, 1, 0);
    ostrelParticle* copied = factory_->Create3D("SOFT", world, bone);   // no track: a copy of world x bone
    ostrelParticle* tracked = factory_->Create3D("TRACKED", world, bone);
    ostrelParticle* at = factory_->Create3DAt("TRACKED", world, bone);
    world.m[12] = 20;   // the node moves
    copied->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[12], 10.0f);
    EXPECT_EQ(m.m[13], 1.0f);
    EXPECT_NEAR(m.m[2], -1.0f, 1e-6);
    tracked->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[12], 20.0f);   // follows
    EXPECT_EQ(m.m[2], 0.0f);     // norotate
    at->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[12], 10.0f);   // a copy whatever track says
    ostrelParticle* followed = factory_->Create3D("TRACKED", world);
    world.m[13] = 7;
    followed->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[13], 7.0f);
}

TEST(ParticleTracker, MatrixTrackerWithoutRotation)
{
    ZtMatrixQNGL m = PX_UNIT_MATRIX, out;
    PxMatrixTranslateXYZ(m, 1, 2, 3);
    PxMatrixRotateY(m, 16384);
    ostrelMatrixTracker(m, true).GetMatrix(out);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out.m[i], PX_UNIT_MATRIX.m[i]) << i;
    EXPECT_EQ(out.m[12], 1.0f);
    EXPECT_EQ(out.m[14], 3.0f);
}

TEST(ParticleTracker, BoneTrackerFollowsTheBoneFromWhereItWas)
{
    ZtMatrixQNGL bone = PX_UNIT_MATRIX, m = PX_UNIT_MATRIX, out;
    PxMatrixTranslateXYZ(bone, 0, 1, 0);
    PxMatrixRotateX(m, 8192);
    PxMatrixTranslateXYZ(m, 2, 0, 0);
    ostrelMatrixTracker2 keep(m, bone, true), turn(m, bone, false);
    bone.m[13] += 5;   // the bone moves by (0, 5, 0)
    keep.GetMatrix(out);
    EXPECT_NEAR(out.m[12], m.m[12], 1e-5);
    EXPECT_NEAR(out.m[13], m.m[13] + 5, 1e-5);
    EXPECT_EQ(out.m[5], m.m[5]);   // orientation unchanged
    PxMatrixRotateY(bone, 16384);
    turn.GetMatrix(out);
    EXPECT_NEAR(out.m[13], m.m[13] + 5, 1e-5);
    EXPECT_NEAR(out.m[0], 0.0f, 1e-5);   // turned with the bone
}

// The node's place on the mesh: the bone's matrix taken into the world, both
// followed as they move; without rotation only the place is kept.
TEST(ParticleTracker, WorldAndBoneTrackerPlacesTheBoneInTheWorld)
{
    ZtMatrixQNGL world = PX_UNIT_MATRIX, bone = PX_UNIT_MATRIX, out;
    PxMatrixTranslateXYZ(world, 10, 0, 0);
    PxMatrixRotateY(world, 16384);
    PxMatrixTranslateXYZ(bone, 1, 2, 0);
    ostrelMatrixTrackerWB turn(world, bone, false), keep(world, bone, true);
    auto expectAt = [&](const ZtMatrixQNGL& m) {
        PxVector local, at;
        PxMatrixGetTranslate(local, bone);
        PxMatrixCalcPoint(at, world, local);
        EXPECT_NEAR(m.m[12], at.x, 1e-5);
        EXPECT_NEAR(m.m[13], at.y, 1e-5);
        EXPECT_NEAR(m.m[14], at.z, 1e-5);
    };
    turn.GetMatrix(out);
    expectAt(out);
    EXPECT_NEAR(out.m[12], 10.0f, 1e-5);   // the bone's x turned onto the world's z
    EXPECT_NEAR(std::fabs(out.m[14]), 1.0f, 1e-5);
    EXPECT_NEAR(out.m[0], world.m[0], 1e-5);   // turned with the world
    world.m[13] = 4;   // both are followed
    bone.m[12] = 3;
    turn.GetMatrix(out);
    expectAt(out);
    keep.GetMatrix(out);
    expectAt(out);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(out.m[i], PX_UNIT_MATRIX.m[i]) << i;
}

TEST_F(ParticleFactory, DrawOrderByGroupDepthAndPriority)
{
    std::string log;
    // Group 0 looks from the origin, so the tie's depths stay 1e-8 apart
    // (a view from far away would round them to one value).
    for (int g = 0; g < 3; ++g) manager_->SetRenderAttribute(g, new Recorder(&log, g, g == 0 ? 0.0f : 100.0f));
    auto place = [&](const char* name, int group, float z, int priority, bool zsort) {
        ZtMatrixQNGL m = PX_UNIT_MATRIX;
        m.m[14] = z;
        ostrelParticle* p = factory_->Create3D("SOFT", m);
        p->SetEffectName(name);
        p->SetRenderGroup(group);
        p->SetPriority(priority);
        p->SetZSortEnable(zsort);
        Place(p);
        return p;
    };
    for (ostrelParticle* p : {place("near", 0, 0.5f, 0, true), place("far", 0, 0.25f, 9, true),
                              place("tieLow", 0, 0.1f, 2, true), place("tieHigh", 0, 0.1f + 1e-8f, 5, true),
                              place("unsorted", 0, -50.0f, 99, false), place("overlay", 2, 0, 0, true)})
        (void)p;
    manager_->DrawAll();
    EXPECT_EQ(log, "B2 overlay E2 B0 tieHigh tieLow far near unsorted E0 ");
    for (int g = 0; g < 3; ++g) manager_->SetRenderAttribute(g, nullptr);
}

TEST_F(ParticleFactory, FinishedEffectsThatDieAreDeletedByTheNextUpdate)
{
    ostrelParticle* keep = factory_->Create3D("TRACKED", PX_UNIT_MATRIX);   // die = 0
    factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0));
    ostrelParticle* running = factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0));
    running->SetPause(true);   // paused: not updated, so not finished
    ostrelParticle* inert = factory_->Create2D("FLASH");
    inert->SetPause(true);   // inert counts as finished, paused or not
    EXPECT_EQ(manager_->ParticleCount(), 4u);
    manager_->UpdateAll();
    EXPECT_EQ(manager_->ParticleCount(), 2u);
    EXPECT_TRUE(keep->IsFinished());
    EXPECT_EQ(manager_->Find("2D"), nullptr);
    running->SetPause(false);
    manager_->UpdateAll();
    EXPECT_EQ(manager_->ParticleCount(), 1u);
    EXPECT_EQ(manager_->Find("3D"), keep);
    manager_->ClearParticles();
    EXPECT_EQ(manager_->ParticleCount(), 0u);
}

TEST_F(ParticleFactory, PauseReachesOnlyExistingThreeDEffects)
{
    ostrelParticle* hit = factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0));
    ostrelParticle* flash = factory_->Create2D("FLASH");
    factory_->Pause3D(true);
    ostrelParticle* later = factory_->Create3D("SOFT", PX_UNIT_MATRIX);
    EXPECT_TRUE(hit->IsPause());
    EXPECT_FALSE(flash->IsPause());
    EXPECT_FALSE(later->IsPause());
    factory_->Pause3D(false);
    EXPECT_FALSE(hit->IsPause());
}

TEST_F(ParticleFactory, PreloadCountsToOneHundred)
{
    Write("effect/property.tbl", "[PROPERTY]\n[A]\naxp = a.tph\n[B]\naxp = b.tph\n[C]\naxp = c.tph\n");
    factory_->Build(1);
    EXPECT_EQ(factory_->Preload(), 33);
    EXPECT_EQ(factory_->Preload(), 66);
    EXPECT_EQ(factory_->Preload(), 100);
    EXPECT_EQ(factory_->Preload(), 100);
    EXPECT_EQ(manager_->ParticleCount(), 0u);   // each is deleted at once
}

// A sound name of the table becomes its number; making the effect requests
// that sound (here refused, the manager having no ports, and so logged), an
// unknown name none.
TEST_F(ParticleFactory, AnEffectsSoundIsRequestedWhenItIsMade)
{
    Write("effect/property.tbl", "[PROPERTY]\n[BANG]\ntype = 3D\naxp = live.tph\nsound = SND_HIT_ROCK\n"
                                 "[QUIET]\ntype = 3D\naxp = live.tph\nsound = SND_NOT_IN_TABLE\n");
    factory_->Build(1);
    const PxSint32 rock = SoundMgr_StringToID("SND_HIT_ROCK");
    ASSERT_GE(rock, 0);
    EXPECT_EQ(factory_->GetProperty("BANG", 3).sound, rock);
    EXPECT_EQ(factory_->GetProperty("QUIET", 3).sound, -1);
#if PX_DEBUG
    ASSERT_EQ(pSoundMgr, nullptr);
    const fs::path before = fs::current_path();
    fs::current_path(root_);   // the request log is written beside
    pSoundMgr = new CSoundMgr;
    EXPECT_NE(factory_->Create3D("BANG", PX_UNIT_MATRIX), nullptr);
    EXPECT_NE(factory_->Create3D("QUIET", PX_UNIT_MATRIX), nullptr);
    delete pSoundMgr;   // closes the log
    pSoundMgr = nullptr;
    fs::current_path(before);
    std::ifstream in(root_ / "sound.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string request = "reqID=" + std::to_string(rock) + "\n";
    EXPECT_NE(log.find(request), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;   // one request only
#endif
}

TEST_F(ParticleFactory, WithoutAManagerNothingIsCreated)
{
    factory_->SetManager(nullptr, false);
    EXPECT_EQ(factory_->Create2D("FLASH"), nullptr);
    EXPECT_EQ(factory_->CreateHit("HIT_A", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0)), nullptr);
}

TEST_F(ParticleFactory, SetManagerGivesTheThreeGroupsTheirEnvironments)
{
    for (int g = 0; g < 3; ++g) EXPECT_NE(manager_->GetRenderAttribute(g), nullptr) << g;
    EXPECT_EQ(manager_->GetRenderAttribute(3), nullptr);
    auto* soft = dynamic_cast<npRendererAttribute*>(manager_->GetRenderAttribute(1));
    ASSERT_NE(soft, nullptr);
    EXPECT_TRUE(soft->IsSoftParticle());
    EXPECT_EQ(soft->GetLight(), 3);
    EXPECT_EQ(dynamic_cast<npRendererAttribute*>(manager_->GetRenderAttribute(2))->GetLight(), -1);
    factory_->SetManager(nullptr, false);   // the library has one set of pools: the first goes first
    manager_ = new ostrelManager;
    manager_->Initialize();
    factory_->SetManager(manager_, true);
    EXPECT_FALSE(dynamic_cast<npRendererAttribute*>(manager_->GetRenderAttribute(1))->IsSoftParticle());
}

// ---- slots ----------------------------------------------------------------------------------
TEST_F(ParticleFactory, SlotsReplaceDestroyAndEmitOut)
{
    VlTaskSystem tasks;
    VlTask parent(&tasks);
    oslmgr_Create2D(0, "FLASH");   // no slot manager: ignored
    EXPECT_EQ(manager_->ParticleCount(), 0u);
    oslmgr_Initialize(&parent);
    ASSERT_NE(g_ostrelSlotManager, nullptr);
    oslmgr_Create2D(3, "FLASH");
    ostrelParticle* first = g_ostrelSlotManager->Get(3);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsDieFinished());   // slot effects never delete themselves
    manager_->UpdateAll();
    EXPECT_EQ(manager_->ParticleCount(), 1u);
    ZtMatrixQNGL world = PX_UNIT_MATRIX, node = PX_UNIT_MATRIX;
    oslmgr_Create(3, "SOFT", &world, &node);   // the old effect goes first
    EXPECT_EQ(manager_->ParticleCount(), 1u);
    EXPECT_EQ(g_ostrelSlotManager->Get(3)->GetEffectName(), "SOFT");
    oslmgr_Create3D(255, "TRACKED", 1, 2, 3);
    ZtMatrixQNGL m;
    g_ostrelSlotManager->Get(255)->GetTracker()->GetMatrix(m);
    EXPECT_EQ(m.m[13], 2.0f);
    oslmgr_EmitOut(7);   // empty: nothing
    oslmgr_EmitOut(255);
    EXPECT_EQ(manager_->ParticleCount(), 2u);
    oslmgr_Destroy(3);
    EXPECT_EQ(g_ostrelSlotManager->Get(3), nullptr);
    EXPECT_EQ(manager_->ParticleCount(), 1u);
    oslmgr_Clear();
    EXPECT_EQ(manager_->ParticleCount(), 0u);
    oslmgr_Create2D(1, "FLASH");
    oslmgr_Uninitialize();
    EXPECT_EQ(g_ostrelSlotManager, nullptr);
    EXPECT_EQ(manager_->ParticleCount(), 0u);
}

#if PX_DEBUG
// The stops print on standard error.
void ToStderr()
{
    _pxErrorSystemInit();
    PxErrorSetOutputMode(PX_ERROR_OUTPUT_STDERR);
    dup2(2, 1);
}

TEST_F(ParticleFactory, BadSlotsAndASecondSlotManagerStop)
{
    VlTaskSystem tasks;
    VlTask parent(&tasks);
    oslmgr_Initialize(&parent);
    EXPECT_DEATH((ToStderr(), oslmgr_Destroy(256)), "\\(unsigned\\)slot < m_pParticles.size\\(\\)");
    EXPECT_DEATH((ToStderr(), oslmgr_Destroy(-1)), "\\(unsigned\\)slot < m_pParticles.size\\(\\)");
    EXPECT_DEATH((ToStderr(), oslmgr_Initialize(&parent)), "g_ostrelSlotManager == NULL");
    EXPECT_DEATH((ToStderr(), factory_->Create2D("NOPE")), "ite != m_propertyList.end\\(\\)");
    factory_->Create2D("FLASH");
    EXPECT_DEATH((ToStderr(), manager_->ClearCachedTextures()), "m_particleList.empty\\(\\)");
    EXPECT_DEATH((ToStderr(), factory_->Build(2)), "violence < 2");
    oslmgr_Uninitialize();
}

TEST_F(ParticleFactory, ASlotManagerDeletedWithItsParentTaskLeavesNoneBehind)
{
    VlTaskSystem tasks;
    {
        VlTask parent(&tasks);
        oslmgr_Initialize(&parent);
        oslmgr_Create2D(0, "FLASH");
    }
    EXPECT_EQ(g_ostrelSlotManager, nullptr);
    EXPECT_EQ(manager_->ParticleCount(), 0u);
    oslmgr_Destroy(0);   // ignored
}
#else
TEST_F(ParticleFactory, ANameTheTableLacksMakesAnInertEffectThatStays)
{
    ostrelParticle* p = factory_->Create2D("NOPE");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsDieFinished());
    manager_->UpdateAll();
    EXPECT_EQ(manager_->ParticleCount(), 1u);
}
#endif

// The drawing warm-up at the start of play: every effect of the table once in
// its group, kept through its frames however soon it finishes, then removed.
TEST_F(ParticleFactory, WarmUpRunsEveryEffectForItsFramesThenRemovesThem)
{
    const size_t others = manager_->ParticleCount();
    ostrelParticle* kept = factory_->CreateHit("HIT_Z", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0));
    kept->SetDieFinished(false);
    EXPECT_EQ(factory_->WarmUp(), 100 / npFactory::kWarmUpFrames);
    ASSERT_EQ(manager_->ParticleCount(), others + 1 + 5) << "one of each table entry";
    std::vector<ostrelParticle*> threeD;
    manager_->Enum(threeD, "3D");
    ostrelParticle* flash = manager_->Find("2D");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetRenderGroup(), EFUT_MGR_GAME_2D);
    EXPECT_TRUE(flash->IsFinished()) << "inert, yet kept";
    std::vector<int> seen;
    for (ostrelParticle* p : threeD) {
        if (p == kept) continue;
        EXPECT_FALSE(p->IsDieFinished());
        seen.push_back(p->GetRenderGroup());
    }
    std::sort(seen.begin(), seen.end());
    // HIT_A and SOFT soft particles, HIT_Z and TRACKED (zenable given) in the game pass.
    EXPECT_EQ(seen, (std::vector<int>{EFUT_MGR_GAME_3D_GAME, EFUT_MGR_GAME_3D_GAME, EFUT_MGR_GAME_3D,
                                      EFUT_MGR_GAME_3D}));
    for (int frame = 2; frame < npFactory::kWarmUpFrames; ++frame)
        EXPECT_EQ(factory_->WarmUp(), frame * 100 / npFactory::kWarmUpFrames) << frame;
    EXPECT_EQ(manager_->ParticleCount(), others + 1 + 5) << "finished effects stay to the end";
    EXPECT_EQ(factory_->WarmUp(), 100);
    EXPECT_EQ(manager_->ParticleCount(), others + 1) << "only the play's own effect is left";
    EXPECT_EQ(manager_->Find("3D"), kept);
    // Once a run: the next play starts at once.
    EXPECT_EQ(factory_->WarmUp(), 100);
    EXPECT_EQ(manager_->ParticleCount(), others + 1);
}

// The play ends while the warm-up runs (its effects go with every other):
// the next play's warm-up makes them again and removes only its own.
TEST_F(ParticleFactory, ClearingTheParticlesMidWarmUpStartsTheWarmUpAgain)
{
    ASSERT_EQ(manager_->ParticleCount(), 0u);
    EXPECT_LT(factory_->WarmUp(), 100);
    EXPECT_LT(factory_->WarmUp(), 100);
    ASSERT_EQ(manager_->ParticleCount(), 5u);
    factory_->ClearParticles();
    EXPECT_EQ(manager_->ParticleCount(), 0u);
    EXPECT_FALSE(factory_->IsWarmingUp());
    ostrelParticle* kept = factory_->CreateHit("HIT_Z", ZtVectorQNGL(0, 0, 1), ZtVectorQNGL(0, 0, 0));
    kept->SetDieFinished(false);
    EXPECT_EQ(factory_->WarmUp(), 100 / npFactory::kWarmUpFrames) << "from its first frame";
    EXPECT_EQ(manager_->ParticleCount(), 1u + 5u);
    while (factory_->WarmUp() < 100) {
    }
    EXPECT_EQ(manager_->ParticleCount(), 1u);
    EXPECT_EQ(manager_->Find("3D"), kept);
}

TEST_F(ParticleFactory, WarmUpWithoutAManagerOrWithANewOneLeavesNothing)
{
    factory_->SetManager(nullptr, false);
    EXPECT_EQ(factory_->WarmUp(), 100);
    auto* manager = new ostrelManager;
    manager->Initialize();
    factory_->SetManager(manager, false);
    EXPECT_LT(factory_->WarmUp(), 100);
    EXPECT_EQ(manager->ParticleCount(), 5u);
    // The manager goes midway (the particle library has one set-up at a time):
    // its effects went with it; the warm-up starts again on the next one.
    factory_->SetManager(nullptr, false);
    EXPECT_EQ(factory_->WarmUp(), 100);
    auto* next = new ostrelManager;
    next->Initialize();
    factory_->SetManager(next, false);
    EXPECT_EQ(next->ParticleCount(), 0u);
    EXPECT_LT(factory_->WarmUp(), 100);
    EXPECT_EQ(next->ParticleCount(), 5u);
}
