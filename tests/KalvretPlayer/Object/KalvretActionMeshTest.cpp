// The action mesh over a real mesh of the generated strip bank (node motion
// k moves the root to x = 100k + frame) and an action table read through the
// cache from a temporary system drive: placement and the draw list, actions
// and their motion frames, the trigger clock, loop restarts, move speed,
// ground attributes, faded meshes, the bone-matrix table, refused ids.
#include "AdtWriter.h"
#include "DvMatrixShot.h"
#include "KalvretNativeData.h"
#include "Mesh.h"
#include "MeshBank.h"
#include "Object/ActionData.h"
#include "Object/IniFileDecl.h"
#include "Object/KalvretActionMesh.h"
#include "Object/ObjectLocater.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "qnSampleModels.h"
#include "sound/SoundMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

// The framework's messages (standard output and error) where death tests read them.
#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

constexpr const char* kTableName = "kalvret/object/strip.adt";
enum : int { kIdle, kWalk, kShot, kActionNum };

// idle: motion 0, loops; effects at 0 (mesh 0 bone 1), 13 (mesh 1 bone 1),
// 20 (bone word 17) and 21 (mesh 0 bone 5, which the strip lacks); sounds at 0 and 13.
// walk: motion 1, once; eight sets, set a has one sound at frame 10 + a.
// shot: motion 2, once; a sound at 40, past the motion's end frame 30.
AdtTable Table()
{
    AdtTable t;
    AdtSet idle;
    idle.effects = {{0, 30, 1, "fx_start"}, {13, 30, 1001, "fx_second_mesh"}, {20, 30, 17, "fx_never"},
                    {21, 30, 5, "fx_no_bone"}};
    idle.sounds = {{0, "SND_E_DMG_SMALL"}, {13, "SND_E_FS_ROCK"}};
    t.actions.push_back({"idle", 0, true, {idle}});
    AdtAction walk{"walk", 1, false, {}};
    const char* steps[] = {"SND_E_FS_SAND", "SND_E_FS_SAND", "SND_E_FS_ROCK", "SND_E_FS_METAL",
                           "SND_E_FS_WOOD", "SND_E_FS_WATER", "SND_E_FS_ROCK", "SND_E_FS_SAND"};
    for (uint32_t a = 0; a < 8; ++a) {
        AdtSet s;
        s.sounds.push_back({10 + a, steps[a]});
        walk.sets.push_back(s);
    }
    t.actions.push_back(walk);
    AdtSet shot;
    shot.sounds = {{40, "SND_E_DMG_SMALL"}};
    t.actions.push_back({"shot", 2, false, {shot}});
    return t;
}

struct Fired {
    int             tick;
    std::string     effect;   // empty for a sound
    PxSint32        sound;
    const PxMatrix* base;
    const PxMatrix* bone;
};
std::vector<Fired> g_fired;
int g_tick = 0;

const ActionMeshTriggerOut kRecorder = {
    [](const char* name, const PxMatrix* base, const PxMatrix* bone) {
        g_fired.push_back({g_tick, name, -1, base, bone});
    },
    [](PxSint32 no) { g_fired.push_back({g_tick, "", no, nullptr, nullptr}); },
};

std::vector<CMesh*> g_drawList;
const KalvretMeshDrawList kDrawList = {
    [](CMesh* m) {
        if (std::find(g_drawList.begin(), g_drawList.end(), m) == g_drawList.end()) g_drawList.push_back(m);
    },
    [](CMesh* m) {
        auto it = std::find(g_drawList.begin(), g_drawList.end(), m);
        if (it != g_drawList.end()) g_drawList.erase(it);
    },
};

class TestOwner : public IActionMeshOwner {
public:
    const std::vector<CMesh*>& GetActionMeshList() const override { return meshes; }
    float GetActionMoveSpeed() const override { return speed; }
    std::vector<CMesh*> meshes;
    float speed = 0.0f;
};

PxSint32 Sound(const char* name) { return SoundMgr_StringToID(name); }

class ObjectCoreActionMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bank_.Ok());
        char tmpl[] = "/tmp/actmeshXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ / "kalvret/object");
        const std::vector<uint8_t> bytes = AdtWriteTable(Table());
        std::ofstream(dir_ / kTableName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir_.string() + "/").c_str(), PXFS_TYPE_STDIO));
        Resource::g_pActionDataMng = &mng_;
        KalvretMeshSetDrawList(&kDrawList);
        KalvretActionMeshSetTriggerOut(&kRecorder);
        g_fired.clear();
        g_drawList.clear();
        g_tick = 0;
        savedCommon_ = IniFileDecl::g_IniFile_Common;
        IniFileDecl::g_IniFile_Common.EffectOnAlpha = 0.5f;
        IniFileDecl::g_IniFile_Common.SoundOnAlpha = 0.1f;

        locater_.vPos_ = MUVECTOR{3.0f, 4.0f, 5.0f};
        locater_.vScale_ = MUVECTOR{1.0f, 1.0f, 1.0f};
        locater_.qRot_ = MUQUATER(0.0f, 0.0f, 0.0f, 1.0f);
        locater_.UpdateMatrix();
    }
    void TearDown() override
    {
        mesh_.reset();
        second_.reset();
        KalvretActionMeshSetTriggerOut(nullptr);
        KalvretMeshSetDrawList(nullptr);
        Resource::g_pActionDataMng = nullptr;
        mng_.InitMng();
        IniFileDecl::g_IniFile_Common = savedCommon_;
        std::filesystem::remove_all(dir_);
    }

    // The object's set-up: model, disabled, a first raw motion, the locater,
    // then (with its mesh list complete) the table.
    KalvretActionMesh& Make(bool withTable = true)
    {
        mesh_ = std::make_unique<KalvretActionMesh>();
        mesh_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, 42, -1, -1);
        mesh_->SetEnable(false);
        mesh_->PlayMotion(0, 0, 0);
        mesh_->AttachLocater(&locater_);
        owner_.meshes.insert(owner_.meshes.begin(), mesh_->GetCMesh());
        if (withTable) mesh_->LoadActionDataTable(kTableName, &owner_);
        return *mesh_;
    }
    // A plain second mesh of the object, made before the table is loaded.
    void AddSecondMesh()
    {
        second_ = std::make_unique<KalvretMesh>();
        second_->LoadModel(meshtest::kBank, meshtest::kModelObject, meshtest::kMotionEntry, 0, 42, -1, -1);
        owner_.meshes.push_back(second_->GetCMesh());
    }
    // n frames of the object's update.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++g_tick;
            mesh_->UpdateMotion(false, 0.0f);
            mesh_->UpdateEffectAndSound();
        }
    }
    float RootX() const
    {
        PxMatrix m{};
        mesh_->GetCMesh()->GetNodeMatrix(&m, 0);
        return m.m[12];
    }
    std::vector<int> TicksOf(PxSint32 sound) const
    {
        std::vector<int> ticks;
        for (const Fired& f : g_fired)
            if (f.effect.empty() && f.sound == sound) ticks.push_back(f.tick);
        return ticks;
    }
    std::vector<std::string> Effects() const
    {
        std::vector<std::string> names;
        for (const Fired& f : g_fired)
            if (!f.effect.empty()) names.push_back(f.effect);
        return names;
    }

    meshtest::MeshBankRunning bank_;
    IniFileDecl::IniFile_Common savedCommon_;
    std::filesystem::path dir_;
    ActionDataMng mng_;
    ObjectLocater locater_;
    TestOwner owner_;
    std::unique_ptr<KalvretActionMesh> mesh_;
    std::unique_ptr<KalvretMesh> second_;
};

}  // namespace

TEST_F(ObjectCoreActionMesh, EnablingMovesTheMeshInAndOutOfTheDrawListAndDeletionTakesItOut)
{
    KalvretActionMesh& mesh = Make();
    EXPECT_EQ(mesh.GetID(), 42u);
    EXPECT_EQ(mesh.GetGroundAttr(), 1u);
    EXPECT_TRUE(g_drawList.empty());
    mesh.SetEnable(true);
    mesh.SetEnable(true);
    ASSERT_EQ(g_drawList, std::vector<CMesh*>{mesh.GetCMesh()});
    EXPECT_TRUE(mesh.GetCMesh()->GetEnable());
    mesh.SetEnable(false);
    EXPECT_TRUE(g_drawList.empty());
    EXPECT_FALSE(mesh.GetCMesh()->GetEnable());
    mesh.SetEnable(true);
    mesh_.reset();
    EXPECT_TRUE(g_drawList.empty());
}

TEST_F(ObjectCoreActionMesh, TheMeshFollowsTheLocaterAndSitsLowerWithIKHeight)
{
    KalvretActionMesh& mesh = Make();
    mesh.PlayAction(kIdle, 0);
    mesh.UpdateMotion(false, 123.0f);
    const PxMatrix* world = mesh.GetCMesh()->GetWorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(world->m[i], locater_.mWorld_.m[i]) << i;
    mesh.UpdateMotion(true, 0.0f);
    EXPECT_FLOAT_EQ(world->m[13], locater_.mWorld_.m[13] - 0.2f);
    EXPECT_EQ(world->m[12], locater_.mWorld_.m[12]);
}

TEST_F(ObjectCoreActionMesh, AnActionPlaysItsMotionFromItsFrame)
{
    KalvretActionMesh& mesh = Make();
    mesh.PlayAction(kWalk, 0);
    EXPECT_EQ(mesh.GetPlayingAction(), kWalk);
    EXPECT_FALSE(mesh.IsOnlyMotion());
    Frames(5);
    EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(1, 5.0f));
    EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), 5.0f);

    mesh.PlayAction(kShot, 0, 12);
    EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(2, 12.0f));
    mesh.SetMotionSpeed(0.5f);
    EXPECT_EQ(mesh.GetMostionSpeed(), 0.5f);
    Frames(4);
    EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(2, 14.0f));
    EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), 14.0f);

    // A raw motion fires nothing and never restarts, also over a looping action.
    mesh.PlayAction(kIdle, 0);
    Frames(2);
    mesh.PlayMotion(0, 0, 0);
    EXPECT_TRUE(mesh.IsOnlyMotion());
    g_fired.clear();
    Frames(70);
    EXPECT_TRUE(g_fired.empty());
    EXPECT_TRUE(mesh.IsMotionEnd());
}

TEST_F(ObjectCoreActionMesh, TriggersFireAtTheirFramesAndALoopFiresItsFirstFrameAgain)
{
    AddSecondMesh();
    KalvretActionMesh& mesh = Make();
    mesh.PlayAction(kIdle, 0);
    Frames(40);
    // Tick t handles the clock's frame t - 1; the motion passes its end
    // frame 30 on tick 31, which restarts the action in the same tick.
    EXPECT_EQ(TicksOf(Sound("SND_E_DMG_SMALL")), (std::vector<int>{1, 31}));
    EXPECT_EQ(TicksOf(Sound("SND_E_FS_ROCK")), (std::vector<int>{14}));
    // The two-node strip has neither bone 17 nor bone 5: neither shows.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"fx_start", "fx_second_mesh", "fx_start"}));
    EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), 10.0f);
    EXPECT_FALSE(mesh.IsActionEnd());

    // Effects are placed on the bone's node matrix under its mesh's world matrix.
    const Fired& first = *std::find_if(g_fired.begin(), g_fired.end(), [](const Fired& f) { return !f.effect.empty(); });
    EXPECT_EQ(first.base, mesh.GetCMesh()->GetWorldMatrix());
    EXPECT_EQ(first.bone, &mesh.GetCMesh()->GetMatrixShot()->m_pMtxList[1]);
    const Fired& onSecond = *std::find_if(g_fired.begin(), g_fired.end(), [](const Fired& f) { return f.effect == "fx_second_mesh"; });
    EXPECT_EQ(onSecond.tick, 14);
    EXPECT_EQ(onSecond.base, second_->GetCMesh()->GetWorldMatrix());
    EXPECT_EQ(onSecond.bone, &second_->GetCMesh()->GetMatrixShot()->m_pMtxList[1]);
}

TEST_F(ObjectCoreActionMesh, TheBoneTableHasOneEntryPerTriggerEmptyWhereTheOwnerLacksTheMeshOrBone)
{
    KalvretActionMesh& mesh = Make();   // no second mesh
    const auto* table = mesh.GetNullListTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), size_t(kActionNum));
    ASSERT_EQ((*table)[kIdle].size(), 8u);
    for (const auto& set : (*table)[kIdle]) {
        ASSERT_EQ(set.size(), 4u);
        EXPECT_NE(set[0].pBoneMat_, nullptr);
        EXPECT_EQ(set[1].pBoneMat_, nullptr);   // mesh 1
        EXPECT_EQ(set[3].pBoneMat_, nullptr);   // bone 5
        EXPECT_EQ(set[3].pParentMat_, nullptr);
    }
    mesh.PlayAction(kIdle, 0);
    Frames(25);
    // The empty entry makes nothing and the triggers after it still come.
    EXPECT_EQ(Effects(), (std::vector<std::string>{"fx_start"}));
    EXPECT_EQ(TicksOf(Sound("SND_E_FS_ROCK")), (std::vector<int>{14}));
    EXPECT_EQ(mesh.GetNextEffect(), 4);
}

// Bone 17 of mesh 0 never carries an effect, even where the mesh has it;
// bone 17 of the second mesh (word 1017) and bone 16 of the first do.
TEST_F(ObjectCoreActionMesh, BoneWord17NeverShowsWhereTheSameBoneOfTheSecondMeshDoes)
{
    constexpr PxSint32 kChainBank = 21;
    const std::unique_ptr<QnSampleModel> chain = qnMakeSampleChain(20);
    ASSERT_TRUE(bank_.LoadAt(kChainBank, meshtest::MakeModelsBank({&chain->obj}, 3)));
    AdtTable t;
    AdtSet set;
    set.effects = {{0, 30, 16, "fx_bone16"}, {0, 30, 17, "fx_bone17"}, {0, 30, 1017, "fx_second_bone17"}};
    t.actions.push_back({"idle", 0, true, {set}});
    const std::vector<uint8_t> bytes = AdtWriteTable(t);
    std::ofstream(dir_ / "kalvret/object/chain.adt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    KalvretMesh second;
    second.LoadModel(kChainBank, 0, 1, 0, 42, -1, -1);
    KalvretActionMesh mesh;
    mesh.LoadModel(kChainBank, 0, 1, 0, 42, -1, -1);
    mesh.PlayMotion(0, 0, 0);
    mesh.AttachLocater(&locater_);
    owner_.meshes = {mesh.GetCMesh(), second.GetCMesh()};
    ASSERT_GT(mesh.GetCMesh()->GetMatrixShot()->m_nNode, 17);
    mesh.LoadActionDataTable("kalvret/object/chain.adt", &owner_);
    const auto& entries = (*mesh.GetNullListTable())[0][0];
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].pBoneMat_, &mesh.GetCMesh()->GetMatrixShot()->m_pMtxList[17]);   // the bone is there

    mesh.PlayAction(0, 0);
    mesh.UpdateMotion(false, 0.0f);
    mesh.UpdateEffectAndSound();
    EXPECT_EQ(Effects(), (std::vector<std::string>{"fx_bone16", "fx_second_bone17"}));
    EXPECT_EQ(mesh.GetNextEffect(), 3);
    ASSERT_EQ(g_fired.size(), 2u);
    EXPECT_EQ(g_fired[1].base, second.GetCMesh()->GetWorldMatrix());
    EXPECT_EQ(g_fired[1].bone, &second.GetCMesh()->GetMatrixShot()->m_pMtxList[17]);
    owner_.meshes.clear();
}

TEST_F(ObjectCoreActionMesh, AStartPartWayCountsTheEarlierTriggersAsFired)
{
    KalvretActionMesh& mesh = Make();
    // Triggers of idle at 0, 13, 20, 21 (effects) and 0, 13 (sounds).
    const struct {
        int frame, nextEffect, nextSound;
    } cases[] = {{0, 1, 1}, {12, 1, 1}, {13, 2, 2}, {25, 4, 2}};
    for (const auto& c : cases) {
        mesh.PlayAction(kIdle, 0, c.frame);
        EXPECT_EQ(mesh.GetNextEffect(), c.nextEffect) << c.frame;
        EXPECT_EQ(mesh.GetNextSound(), c.nextSound) << c.frame;
        EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(0, float(c.frame))) << c.frame;
    }
    mesh.PlayAction(kIdle, 5, 12);
    Frames(1);
    EXPECT_TRUE(g_fired.empty());
    Frames(1);
    EXPECT_EQ(TicksOf(Sound("SND_E_FS_ROCK")), (std::vector<int>{2}));
    EXPECT_EQ(TicksOf(Sound("SND_E_DMG_SMALL")), (std::vector<int>{}));
}

TEST_F(ObjectCoreActionMesh, AnActionIsNotOverUntilItsLastTriggerHasPassed)
{
    KalvretActionMesh& mesh = Make();
    mesh.PlayAction(kShot, 0);
    Frames(35);
    EXPECT_TRUE(mesh.IsMotionEnd());
    EXPECT_FALSE(mesh.IsActionEnd());
    Frames(5);
    EXPECT_FALSE(mesh.IsActionEnd());
    Frames(1);   // clock 40: the sound fires
    EXPECT_EQ(TicksOf(Sound("SND_E_DMG_SMALL")), (std::vector<int>{41}));
    EXPECT_TRUE(mesh.IsActionEnd());
    EXPECT_EQ(mesh.GetPlayingAction(), kShot);   // no loop: it stays
}

TEST_F(ObjectCoreActionMesh, TriggersDueWhileFadedAreConsumedWithoutShowing)
{
    KalvretActionMesh& mesh = Make();
    mesh.GetCMesh()->SetAlpha(IniFileDecl::g_IniFile_Common.EffectOnAlpha);
    mesh.PlayAction(kIdle, 0);
    Frames(1);
    // The sound threshold is lower: the sound still plays.
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(TicksOf(Sound("SND_E_DMG_SMALL")), (std::vector<int>{1}));
    mesh.GetCMesh()->SetAlpha(IniFileDecl::g_IniFile_Common.SoundOnAlpha);
    Frames(14);
    EXPECT_EQ(TicksOf(Sound("SND_E_FS_ROCK")), (std::vector<int>{}));
    mesh.GetCMesh()->SetAlpha(1.0f);
    Frames(10);
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(mesh.GetNextEffect(), 4);
    EXPECT_EQ(mesh.GetNextSound(), 2);
}

TEST_F(ObjectCoreActionMesh, TheGroundAttributeChoosesTheSetAndAChangeKeepsTheCounters)
{
    KalvretActionMesh& mesh = Make();
    const struct {
        unsigned attr;
        const char* sound;
        int tick;   // trigger frame 10 + attr
    } cases[] = {{0, "SND_E_FS_SAND", 11}, {3, "SND_E_FS_METAL", 14}, {5, "SND_E_FS_WATER", 16}};
    for (const auto& c : cases) {
        g_fired.clear();
        g_tick = 0;
        mesh.SetGroundAttr(c.attr);
        mesh.PlayAction(kWalk, 0);
        Frames(20);
        ASSERT_EQ(g_fired.size(), 1u) << c.attr;
        EXPECT_EQ(g_fired[0].sound, Sound(c.sound)) << c.attr;
        EXPECT_EQ(g_fired[0].tick, c.tick) << c.attr;
    }
    // Set 2's sound fires at 12; moving to set 5 keeps NextSound_ = 1: its frame-15 sound does not come.
    g_fired.clear();
    mesh.SetGroundAttr(2);
    mesh.PlayAction(kWalk, 0);
    Frames(13);
    EXPECT_EQ(mesh.GetNextSound(), 1);
    mesh.SetGroundAttr(5);
    Frames(10);
    EXPECT_EQ(mesh.GetNextSound(), 1);
    ASSERT_EQ(g_fired.size(), 1u);
    EXPECT_EQ(g_fired[0].sound, Sound("SND_E_FS_ROCK"));
}

TEST_F(ObjectCoreActionMesh, AGroundAttributeWithoutASetFiresNothing)
{
    KalvretActionMesh& mesh = Make();
    mesh.SetGroundAttr(9);
    mesh.PlayAction(kIdle, 0, 0);
    Frames(20);
    EXPECT_TRUE(g_fired.empty());
    EXPECT_EQ(mesh.GetNextEffect(), 0);
    mesh.PlayAction(kShot, 0);
    Frames(31);
    EXPECT_TRUE(mesh.IsActionEnd());   // the motion alone decides
}

TEST_F(ObjectCoreActionMesh, AMoveActionPlaysAtThePathSpeedOverItsDefaultSpeed)
{
    KalvretActionMesh& mesh = Make();
    ActionDataTable* table = mng_.LoadActionDataTable(kTableName);
    ASSERT_EQ(table, mesh.GetActionTable());
    table->SetActionMoveSpeed(kWalk, 2.0f);
    const struct {
        float path, motionSpeed, frameAfter4;
    } cases[] = {{2.0f, 1.0f, 4.0f}, {4.0f, 1.0f, 8.0f}, {4.0f, 0.5f, 4.0f}, {0.0f, 1.0f, 0.0f}};
    for (const auto& c : cases) {
        owner_.speed = c.path;
        mesh.SetMotionSpeed(c.motionSpeed);
        mesh.PlayAction(kWalk, 0);
        Frames(4);
        EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(1, c.frameAfter4)) << c.path;
        EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), c.frameAfter4) << c.path;
    }
    // Twice the speed: the frame-11 trigger (attribute 1) comes on tick 7 instead of 12.
    g_fired.clear();
    g_tick = 0;
    owner_.speed = 4.0f;
    mesh.SetMotionSpeed(1.0f);
    mesh.PlayAction(kWalk, 0);
    Frames(8);
    EXPECT_EQ(TicksOf(Sound("SND_E_FS_SAND")), (std::vector<int>{7}));

    // A move action without a default speed plays at the motion speed.
    table->SetActionMoveSpeed(kShot, 0.0f);
    mesh.PlayAction(kShot, 0);
    Frames(3);
    EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(2, 3.0f));
}

// A sound whose name the bank lacks is consumed without a sound; an effect
// due after the motion's end holds the action's end like a late sound.
TEST_F(ObjectCoreActionMesh, AnUnknownSoundIsSkippedAndALateEffectHoldsTheEnd)
{
    AdtTable late;
    AdtSet set;
    set.effects = {{35, 30, 1, "fx_late"}};
    set.sounds = {{0, "NO_SUCH_SOUND"}, {1, "SND_E_FS_ROCK"}};
    late.actions.push_back({"late", 2, false, {set}});   // motion 2 ends at frame 30
    const std::vector<uint8_t> bytes = AdtWriteTable(late);
    std::ofstream(dir_ / "kalvret/object/late.adt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    KalvretActionMesh& mesh = Make(false);
    mesh.LoadActionDataTable("kalvret/object/late.adt", &owner_);
    mesh.PlayAction(0, 0);
    Frames(2);
    EXPECT_EQ(mesh.GetNextSound(), 2);
    ASSERT_EQ(g_fired.size(), 1u);   // the known sound alone
    EXPECT_EQ(g_fired[0].sound, Sound("SND_E_FS_ROCK"));
    Frames(31);   // clock 32: the motion is over, the effect at 35 is not
    EXPECT_TRUE(mesh.IsMotionEnd());
    EXPECT_FALSE(mesh.IsActionEnd());
    Frames(3);   // clock 35: the effect comes
    EXPECT_EQ(Effects(), (std::vector<std::string>{"fx_late"}));
    EXPECT_TRUE(mesh.IsActionEnd());
}

TEST_F(ObjectCoreActionMesh, ActionIdsOutsideTheTableAreRefused)
{
    KalvretActionMesh& mesh = Make();
    mesh.PlayAction(kWalk, 0);
    Frames(3);
    for (int id : {-1, int(kActionNum), 1000}) {
        PxCaptureOutput out;
        mesh.PlayAction(id, 0, 2);
        EXPECT_NE(out.Text().find("has no action"), std::string::npos) << id;
        EXPECT_EQ(mesh.GetPlayingAction(), kWalk) << id;
        EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), 3.0f) << id;
    }
    Frames(1);
    EXPECT_FLOAT_EQ(RootX(), meshtest::MotionX(1, 4.0f));
}

TEST_F(ObjectCoreActionMesh, ATableIsTakenOnceAndWithoutOneOnlyTheFieldsChange)
{
    KalvretActionMesh& mesh = Make(false);
    mesh.PlayAction(7, 0, 3);   // nothing to check the id against yet
    EXPECT_EQ(mesh.GetPlayingAction(), 7);
    EXPECT_FLOAT_EQ(mesh.GetCurrentFrame(), 3.0f);
    EXPECT_FALSE(mesh.IsOnlyMotion());
    Frames(2);
    EXPECT_TRUE(g_fired.empty());

    mesh.LoadActionDataTable(kTableName, &owner_);
    const ActionDataTable* first = mesh.GetActionTable();
    ASSERT_NE(first, nullptr);
    std::filesystem::create_directories(dir_ / "kalvret/object");
    std::ofstream(dir_ / "kalvret/object/other.adt", std::ios::binary).write("\0\0\0\0", 4);
    mesh.LoadActionDataTable("kalvret/object/other.adt", &owner_);
    EXPECT_EQ(mesh.GetActionTable(), first);
    EXPECT_EQ(mng_.GetTableNum(), 1u);
}

TEST_F(ObjectCoreActionMesh, MissingMeshManagerMeshOrTableStopTheProgram)
{
    KalvretMeshSetDrawList(nullptr);
    KalvretActionMesh noManager;
    EXPECT_STOP(noManager.LoadModel(meshtest::kBank, 0, 1, 0, 1, -1, -1),
                "!!!Kalvret Player Assertion!!!  exp -> \\(__null!=g_pMeshMan\\)");
    KalvretMeshSetDrawList(&kDrawList);

    KalvretActionMesh noMesh;
    EXPECT_STOP(noMesh.UpdateMotion(false, 0.0f), "exp -> \\(pMesh_ != __null\\)");
    EXPECT_STOP(noMesh.SetEnable(true), "exp -> \\(pMesh_ != __null\\)");
    EXPECT_STOP(noMesh.LoadActionDataTable(kTableName, &owner_), "exp -> \\(pMesh_ != __null\\)");

    KalvretActionMesh& mesh = Make(false);
    EXPECT_STOP(mesh.LoadActionDataTable("kalvret/object/missing.adt", &owner_),
                "exp -> \\(pActionDataTable_ != __null\\) msg\\[ kalvret/object/missing.adt \\]");
}

// Motion numbers come from the table file (and from scripts) as any int: one
// at the top of the range is a motion the bank lacks (the debug build's stop on
// it, the release build's missing motion), not an overflow past the entry point.
TEST_F(ObjectCoreActionMesh, AMotionNumberAtTheTopOfTheIntRangeIsAMissingMotion)
{
    AdtTable far;
    far.actions.push_back({"far", std::numeric_limits<int32_t>::max(), false, {AdtSet{}}});
    const std::vector<uint8_t> bytes = AdtWriteTable(far);
    std::ofstream(dir_ / "kalvret/object/far.adt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    KalvretActionMesh& mesh = Make(false);
    mesh.LoadActionDataTable("kalvret/object/far.adt", &owner_);
#if PX_DEBUG
    EXPECT_STOP(mesh.PlayAction(0, 0), "ASSERT! \"m_pMot != NULL\"");
    EXPECT_STOP(mesh.PlayMotion(std::numeric_limits<int>::max(), 0, 0), "ASSERT! \"m_pMot != NULL\"");
#else
    // The release build goes on past the check: no motion, nothing to blend into.
    mesh.PlayMotion(std::numeric_limits<int>::max(), 10, 0);
    ASSERT_NE(mesh.GetCMesh(), nullptr);
    EXPECT_FALSE(mesh.GetCMesh()->IsInMotionLink());
    mesh.PlayAction(0, 10);
    EXPECT_FALSE(mesh.GetCMesh()->IsInMotionLink());
#endif
}
