// Action tables: a written table read back, one set spread over the eight
// ground attributes, hostile files refused whole, and the per-stage cache
// over the system drive.
#include "AdtWriter.h"
#include "Object/ActionData.h"
#include "Object/AttackWaitMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "sound/SoundMgr.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Kalvret::NativeData;

namespace {

// Returns a set with one sound trigger and no effects. The trigger stores the frame first and the
// name second, the reverse of this function's parameters.
AdtSet Steps(const char* sound, uint32_t frame)
{
    AdtSet s;
    s.sounds.push_back({frame, sound});
    return s;
}

// idle: one set with an effect on mesh 1 bone 31 and two sounds, one of
// them unknown; walk: eight sets, a footstep per floor; die: no triggers.
AdtTable Sample()
{
    AdtTable t;
    AdtAction idle{"idle", 3, true, {}};
    AdtSet set;
    // The bone number carries the mesh index in its thousands: 1031 is 1 * 1000 + 31. The numbers
    // before it are the trigger frame 5 and the life time 40, which the read-back test compares
    // one by one.
    set.effects.push_back({5, 40, 1031, "gun_fire"});
    set.sounds.push_back({2, "SND_E_DMG_SMALL"});
    set.sounds.push_back({9, "SND_NO_SUCH_SOUND"});
    idle.sets.push_back(set);
    AdtAction walk{"walk", 7, false, {}};
    const char* steps[] = {"SND_E_FS_SAND", "SND_E_FS_SAND", "SND_E_FS_ROCK", "SND_E_FS_METAL",
                           "SND_E_FS_WOOD", "SND_E_FS_WATER", "SND_E_FS_ROCK", "SND_E_FS_SAND"};
    // Sand stands at grounds 0, 1 and 7 and rock at 2 and 6, so the name alone cannot tell these
    // sets apart, but the frame can. Ground i triggers at 10 + i, so ground 5 must come back with
    // frame 15.
    for (uint32_t i = 0; i < 8; ++i) walk.sets.push_back(Steps(steps[i], 10 + i));
    // 127 characters is the longest name whose length still fits a signed byte, so this action
    // sits on the accepted side of the limit that the hostile cases step over. It also carries
    // motion -1 and one set with neither effects nor sounds.
    AdtAction die{std::string(127, 'd'), -1, false, {AdtSet{}}};
    t.actions = {idle, walk, die};
    return t;
}

std::vector<PxUint8> Bytes(const std::vector<uint8_t>& b) { return std::vector<PxUint8>(b.begin(), b.end()); }

void PutS32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    // Writes the low byte first, as the table stores its numbers. The shift runs on the unsigned
    // value, so negative numbers come out in two's complement: -3 becomes FD FF FF FF. The caller
    // must leave four bytes from at inside the vector, since nothing here checks it.
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

}  // namespace

TEST(ActionDataTable, WrittenTableReadsBack)
{
    const std::vector<PxUint8> file = Bytes(AdtWriteTable(Sample()));
    ActionDataTable table;
    ASSERT_TRUE(table.LoadBytes("kalvret/object/sample.adt", &file));
    EXPECT_EQ(table.GetFileName(), "kalvret/object/sample.adt");
    ASSERT_EQ(table.GetActionDataNum(), 3u);

    const ActionData& idle = table.GetActionData(0);
    EXPECT_TRUE(idle.GetLoop());
    EXPECT_TRUE(idle.GetNoAttr());
    EXPECT_EQ(idle.GetXabMotionIdx(), 3);
    EXPECT_FALSE(idle.GetIsMoveAction());
    EXPECT_EQ(idle.GetDefalutMoveSpeed(), 0.0f);
    // One written set answers for all eight grounds, so the loop finds the same content at each
    // index. GetAttr stays 0 because it is the number of the written set, not the ground asked
    // for; walk, with eight sets, gives 5 at index 5.
    ASSERT_EQ(idle.GetAttrDataNum(), 8u);
    for (PxUint32 a = 0; a < 8; ++a) {
        const AttrData& set = idle.GetAttrData(a);
        EXPECT_EQ(set.GetAttr(), 0u) << a;
        ASSERT_EQ(set.GetEffectAttrDataNum(), 1u);
        const MotionAttr_EffectTrgData& e = set.GetEffectAttrData(0);
        EXPECT_EQ(e.TrgFrame_, 5u);
        EXPECT_EQ(e.LifeTime_, 40u);
        EXPECT_EQ(e.BoneNum_, 1031u);
        EXPECT_EQ(e.EffectType_, "gun_fire");
        ASSERT_EQ(set.GetSoundAttrDataNum(), 2u);
        EXPECT_EQ(set.GetSoundAttrData(0).SoundType_, SoundMgr_StringToID("SND_E_DMG_SMALL"));
        // The comparison above would also hold if both sides were -1, the id of an unknown name.
        // This line rules that out.
        EXPECT_GE(set.GetSoundAttrData(0).SoundType_, 0);
        EXPECT_EQ(set.GetSoundAttrData(1).TrgFrame_, 9u);
        // An unknown sound keeps its place and its frame 9 and gets the id -1, so the count stays
        // 2. Dropping it would shift the triggers behind it.
        EXPECT_EQ(set.GetSoundAttrData(1).SoundType_, -1);
    }

    const ActionData& walk = table.GetActionData(1);
    EXPECT_FALSE(walk.GetLoop());
    EXPECT_FALSE(walk.GetNoAttr());
    ASSERT_EQ(walk.GetAttrDataNum(), 8u);
    EXPECT_EQ(walk.GetAttrData(5).GetAttr(), 5u);
    EXPECT_EQ(walk.GetAttrData(5).GetSoundAttrData(0).TrgFrame_, 15u);
    EXPECT_EQ(walk.GetAttrData(5).GetSoundAttrData(0).SoundType_, SoundMgr_StringToID("SND_E_FS_WATER"));
    EXPECT_EQ(walk.GetAttrData(3).GetSoundAttrData(0).SoundType_, SoundMgr_StringToID("SND_E_FS_METAL"));

    const ActionData& die = table.GetActionData(2);
    EXPECT_EQ(die.GetXabMotionIdx(), -1);
    EXPECT_EQ(die.GetAttrDataNum(), 8u);
    EXPECT_EQ(die.GetAttrData(7).GetEffectAttrDataNum(), 0u);
}

TEST(ActionDataTable, EmptyTableAndTrailingBytesLoad)
{
    // A table without actions is valid. The same object is loaded again below, which shows that a
    // new load replaces the contents: the count goes from 0 to 3.
    std::vector<PxUint8> file = Bytes(AdtWriteTable(AdtTable{}));
    ActionDataTable table;
    EXPECT_TRUE(table.LoadBytes("empty.adt", &file));
    EXPECT_EQ(table.GetActionDataNum(), 0u);
    file = Bytes(AdtWriteTable(Sample()));
    // Bytes behind the last action are not looked at, although 0xFF bytes would make a negative
    // count if they were read as one.
    file.insert(file.end(), {0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(table.LoadBytes("tail.adt", &file));
    EXPECT_EQ(table.GetActionDataNum(), 3u);
}

TEST(ActionDataTable, MoveSpeedMarksOneActionAndRefusesIdsOutsideTheTable)
{
    const std::vector<PxUint8> file = Bytes(AdtWriteTable(Sample()));
    ActionDataTable table;
    ASSERT_TRUE(table.LoadBytes("sample.adt", &file));
    table.SetActionMoveSpeed(1, 0.25f);
    EXPECT_TRUE(table.GetActionData(1).GetIsMoveAction());
    EXPECT_EQ(table.GetActionData(1).GetDefalutMoveSpeed(), 0.25f);
    EXPECT_FALSE(table.GetActionData(0).GetIsMoveAction());
    PxCaptureOutput capture;
    // The three actions have ids 0 to 2, so 3 is the first id past the end and -1 the first below
    // it. Both are refused with a message and the run goes on.
    table.SetActionMoveSpeed(3, 1.0f);
    table.SetActionMoveSpeed(-1, 1.0f);
    EXPECT_NE(capture.Text().find("sample.adt : no action 3 to set a move speed on"), std::string::npos);
    EXPECT_NE(capture.Text().find("no action -1"), std::string::npos);
}

TEST(ActionDataTable, HostileFilesAreRefusedWhole)
{
    const std::vector<uint8_t> good = AdtWriteTable(Sample());
    // Offsets in the sample: the count at 0, idle's name length at 4, its set count at 14.
    const size_t idleSets = 4 + 1 + 4 + 4 + 1;
    // Idle's entry is a length byte, four letters, a four-byte motion index and a loop byte, which
    // puts its set count at 4 + 1 + 4 + 4 + 1 = 14. The first set starts right behind it with its
    // effect count, at 18.
    const size_t idleEffects = idleSets + 4;
    // Actions are stored one after the other, so the size of a table that holds idle alone is the
    // offset at which walk begins in the full table.
    const size_t walkStart = [] {
        AdtTable one;
        one.actions.push_back(Sample().actions[0]);
        return AdtWriteTable(one).size();
    }();
    struct Case {
        const char*              what;
        std::vector<uint8_t>     bytes;
    };
    std::vector<Case> cases;
    // A patched case starts from a fresh copy of the good file and changes one number in it, so a
    // refusal can be put down to that number alone.
    auto patched = [&](const char* what, size_t at, int32_t v) {
        std::vector<uint8_t> b = good;
        PutS32(b, at, v);
        cases.push_back({what, b});
    };
    patched("negative action count", 0, -1);
    patched("action count past the end", 0, 0x7FFFFFFF);
    // The file holds three actions, so a fourth would begin at its very end. Unlike 0x7FFFFFFF
    // this count looks plausible; it is the reading that runs out of bytes.
    patched("one action too many", 0, 4);
    patched("negative set count", idleSets, -3);
    patched("no set", idleSets, 0);
    patched("negative effect count", idleEffects, -1);
    patched("effect count past the end", idleEffects, 0x10000000);
    // An action has either one set for all grounds or eight, one per ground; 2 and 7 are neither.
    // The offset adds walk's length byte, its four letters, the motion index and the loop byte to
    // its start.
    for (int32_t sets : {2, 7}) {
        std::vector<uint8_t> b = good;
        PutS32(b, walkStart + 1 + 4 + 4 + 1, sets);   // walk's set count: sets are missing
        cases.push_back({"missing sets", b});
    }
    std::vector<uint8_t> longName = good;
    longName[4] = 0x80;   // a length of -128 as the game reads it
    cases.push_back({"signed name length", longName});
    AdtTable badEffect = Sample();
    badEffect.actions[0].sets[0].effects[0].name = std::string(200, 'e');
    cases.push_back({"effect name over 127", AdtWriteTable(badEffect)});
    // Cuts after 1, 8, 15 and so on bytes, so the end falls in many different places of the
    // layout. It starts at 1 and stays below the full size, so neither an empty nor a whole file
    // is among the cases.
    for (size_t cut = 1; cut < good.size(); cut += 7) {
        cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(cut))});
    }

    for (const Case& c : cases) {
        const std::vector<PxUint8> file = Bytes(c.bytes);
        const std::vector<PxUint8> okFile = Bytes(good);
        ActionDataTable table;
        // The table first holds three good actions and a file name. Only so can the checks below
        // show that a refused load empties it, instead of leaving the old table or a half-read one
        // behind.
        ASSERT_TRUE(table.LoadBytes("good.adt", &okFile));
        PxCaptureOutput capture;
        EXPECT_FALSE(table.LoadBytes("hostile.adt", &file)) << c.what << " " << c.bytes.size();
        EXPECT_EQ(table.GetActionDataNum(), 0u) << c.what;
        EXPECT_EQ(table.GetFileName(), "") << c.what;
        EXPECT_NE(capture.Text().find("hostile.adt : bad action table"), std::string::npos) << c.what;
    }
    ActionDataTable table;
    // A null pointer in place of the bytes is refused through the return value and must not be
    // followed.
    EXPECT_FALSE(table.LoadBytes("unread.adt", nullptr));
}

namespace {

// "SYS+" over a temporary directory, host files.
class ActionDataMngTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/adtXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        // The library is set up before the server and the server before its drive, and all of it
        // before a test asks the cache for a table. ASSERT ends the set-up at the first failure,
        // as the later steps rely on the earlier ones.
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (m_dir.string() + "/").c_str(), PXFS_TYPE_STDIO));
        Write("kalvret/object/m0010_sno_no.adt", AdtWriteTable(Sample()));
    }
    void TearDown() override
    {
        // The server is shut down before its directory is deleted, so it never holds a drive over
        // a path that is gone.
        PxFileServerFinish();
        std::filesystem::remove_all(m_dir);
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // Creates the folders on the way and overwrites a file of the same name. The stream is a
        // temporary, so it is flushed and closed at the end of the statement and the next read
        // sees the whole content.
        std::filesystem::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::filesystem::path m_dir;
};

}  // namespace

TEST_F(ActionDataMngTest, CacheReadsEachNameOnceAndForgetsOnInit)
{
    ActionDataMng mng;
    ActionDataTable* a = mng.LoadActionDataTable("kalvret/object/m0010_sno_no.adt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetActionDataNum(), 3u);
    // Changing the file proves the second request does not read it again.
    Write("kalvret/object/m0010_sno_no.adt", AdtWriteTable(AdtTable{}));
    EXPECT_EQ(mng.LoadActionDataTable("kalvret/object/m0010_sno_no.adt"), a);
    EXPECT_EQ(a->GetActionDataNum(), 3u);
    // The other name form of the same file is another key, read now.
    ActionDataTable* b = mng.LoadActionDataTable("../fs/kalvret/object/m0010_sno_no.adt");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetActionDataNum(), 0u);
    EXPECT_EQ(b->GetFileName(), "../fs/kalvret/object/m0010_sno_no.adt");
    EXPECT_EQ(mng.GetTableNum(), 2u);

    // a and b are not touched after this call. The file now holds the empty table written above,
    // so the count of 0 in c can come only from a new read.
    mng.InitMng();
    EXPECT_EQ(mng.GetTableNum(), 0u);
    ActionDataTable* c = mng.LoadActionDataTable("kalvret/object/m0010_sno_no.adt");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetActionDataNum(), 0u);   // read again
}

TEST_F(ActionDataMngTest, UnreadableOrRefusedFilesLeaveTheCacheUnchanged)
{
    std::vector<uint8_t> bad = AdtWriteTable(Sample());
    // Three bytes less leave the last action incomplete, so the load fails at the very end, after
    // two good actions.
    bad.resize(bad.size() - 3);
    Write("kalvret/object/cut.adt", bad);
    // A pipe that no writer opens, and a directory, under a table's name.
    ASSERT_EQ(mkfifo((m_dir / "kalvret/object/pipe.adt").c_str(), 0600), 0);
    std::filesystem::create_directories(m_dir / "kalvret/object/dir.adt");
    ActionDataMng mng;
    // One good table goes in first, so the loop can tell an unchanged cache (1) from one that was
    // emptied (0) or that kept an entry for a failed name (2 or more).
    ASSERT_NE(mng.LoadActionDataTable("kalvret/object/m0010_sno_no.adt"), nullptr);
    PxCaptureOutput capture;
    // Opening a pipe for reading normally waits for a writer, so merely getting an answer for
    // pipe.adt matters here. The last two names climb upwards with ".." and must yield no table
    // either.
    for (const char* name : {"kalvret/object/none.adt", "kalvret/object/cut.adt", "kalvret/object/pipe.adt",
                             "kalvret/object/dir.adt", "../../etc/passwd", "kalvret/../../x.adt"}) {
        EXPECT_EQ(mng.LoadActionDataTable(name), nullptr) << name;
        EXPECT_EQ(mng.GetTableNum(), 1u) << name;
    }
}

TEST(ActionDataSample, SampleTreeTablesLoadWithKnownSoundsAndFullTables)
{
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, SHOOTER_SAMPLE_FS "/", PXFS_TYPE_STDIO));
    ActionDataMng mng;
    const ActionDataTable* table = mng.LoadActionDataTable("../fs/kalvret/object/m0010_sno_no.adt");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetActionDataNum(), 179u);   // up to kind 01's last damage action, 178
    bool perFloor = false;
    // Goes over the actions on all eight grounds. An id of -1 marks a sound name that was not
    // found, so 0 or more on each trigger means that the sample names known sounds only. perFloor
    // records that at least one action differs by ground.
    for (PxUint32 id = 0; id < table->GetActionDataNum(); ++id) {
        const ActionData& action = table->GetActionData(id);
        perFloor = perFloor || !action.GetNoAttr();
        for (PxUint32 attr = 0; attr < kGroundAttrNum; ++attr) {
            const AttrData& set = action.GetAttrData(attr);
            for (PxUint32 i = 0; i < set.GetSoundAttrDataNum(); ++i) {
                EXPECT_GE(set.GetSoundAttrData(i).SoundType_, 0) << id << " " << attr << " " << i;
            }
        }
    }
    EXPECT_TRUE(perFloor);
    const ActionDataTable* rope = mng.LoadActionDataTable("../fs/kalvret/object/m0660_rope_00.adt");
    ASSERT_NE(rope, nullptr);
    EXPECT_EQ(rope->GetActionDataNum(), 2u);
    EXPECT_TRUE(rope->GetActionData(0).GetLoop());
    const ActionDataTable* figure = mng.LoadActionDataTable("../fs/kalvret/object/m0520_hol_no.adt");
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->GetActionDataNum(), 3u);
    for (const char* name : {"../fs/kalvret/object/m0650_rock_st1.adt", "../fs/kalvret/object/m102_rock_fl.adt",
                             "../fs/kalvret/object/m0510_trv_no.adt"})
        EXPECT_NE(mng.LoadActionDataTable(name), nullptr) << name;
    // The grenadier's, rocket, flame and kind-11 soldiers' tables hold every
    // action their tables name (the highest: 72, 52, 52, 51, 137) and loop
    // their walking.
    const std::pair<const char*, PxUint32> kinds[] = {
        {"m0040_sno_no.adt", 73}, {"m0070_sfu_no.adt", 53}, {"m0120_sfu_no.adt", 53},
        {"m0090_sfu_no.adt", 52}, {"m0110_sno_no.adt", 138}, {"m0180_sno_no.adt", 60},
    };
    for (const auto& [name, count] : kinds) {
        const ActionDataTable* t = mng.LoadActionDataTable(std::string("../fs/kalvret/object/") + name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->GetActionDataNum(), count) << name;
    }
    const ActionDataTable* k11 = mng.LoadActionDataTable("../fs/kalvret/object/m0110_sno_no.adt");
    ASSERT_NE(k11, nullptr);
    EXPECT_TRUE(k11->GetActionData(4).GetLoop());
    EXPECT_FALSE(k11->GetActionData(58).GetLoop());

    AttackWaitMgr waits;
    waits.LoadData();
    EXPECT_EQ(waits.GetEnemyTypeNum(), 4);
    EXPECT_EQ(waits.GetDifficultyNum(), 20);
    for (int type = 0; type < 4; ++type) {
        // The first wait is shorter at the last level, 19, than at level 0.
        EXPECT_GT(waits.GetAttackWaitFirst(type, 0), waits.GetAttackWaitFirst(type, 19)) << type;
        EXPECT_GT(waits.GetAttackWaitSecond(type, 19), 0) << type;
    }
    PxFileServerFinish();
}

// The soldier kinds' generated tables: each as long as its kind's largest
// action + 1, and each action playing the motion of its role in the kind's
// tables (0 stand, 1 walk, 3 fire, 5 damage reaction, 6 fall), walking and
// standing looping.
TEST(ActionDataSample, SoldierTablesPlayTheirRolesMotions)
{
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, SHOOTER_SAMPLE_FS "/", PXFS_TYPE_STDIO));
    // The values are motion indices, not action ids, and 2 and 4 are left out. kStand and kWalk
    // are the looping ones, and the loop expectation below is derived from that.
    enum { kStand = 0, kWalk = 1, kFire = 3, kHit = 5, kFall = 6 };
    // Each row lists the kind's last action too: the first row's count is 179 and it probes 178.
    // So the end of the table is checked for its content and not just for its length.
    const struct {
        const char* file;
        PxUint32 count;
        std::vector<std::pair<PxUint32, PxSint32>> actions;   // action, motion
    } kTables[] = {
        {"m0010_sno_no.adt", 179, {{0, kStand}, {1, kWalk}, {3, kWalk}, {12, kFire}, {18, kFire}, {173, kFire},
                                   {44, kFall}, {45, kHit}, {175, kFall}, {178, kHit}, {117, kFall}, {130, kFall}}},
        {"m0020_sno_no.adt", 46, {{0, kWalk}, {24, kFire}, {25, kFire}, {2, kFall}, {3, kHit}, {45, kHit}, {28, kFall}}},
        {"m0030_sno_no.adt", 70, {{1, kWalk}, {2, kFire}, {24, kFire}, {28, kFall}, {29, kHit}, {69, kHit}, {65, kFall}}},
        {"m0050_smu_no.adt", 52, {{1, kWalk}, {5, kFire}, {14, kFall}, {15, kHit}, {51, kHit}, {49, kFall}}},
        {"m0060_smu_no.adt", 48, {{0, kWalk}, {5, kWalk}, {3, kFire}, {4, kFire}, {10, kFall}, {47, kHit}}},
        {"m0080_sno_no.adt", 96, {{0, kWalk}, {13, kWalk}, {84, kFire}, {15, kFire}, {24, kFall}, {95, kHit}}},
        {"m0100_sno_no.adt", 124, {{44, kWalk}, {30, kWalk}, {48, kFire}, {60, kFire}, {73, kFall}, {123, kHit},
                                   {119, kFall}}},
        {"m0130_vno_no.adt", 132, {{26, kWalk}, {3, kWalk}, {28, kFire}, {62, kFire}, {79, kFall}, {131, kHit},
                                   {126, kFall}}},
        {"m0140_vno_no.adt", 48, {{0, kWalk}, {1, kFire}, {6, kFire}, {8, kFall}, {47, kHit}, {43, kFall}}},
        {"m0150_vmu_no.adt", 51, {{2, kWalk}, {4, kFire}, {5, kFire}, {13, kFall}, {50, kHit}, {48, kFall}}},
        {"m0170_vfu_no.adt", 53, {{1, kWalk}, {3, kFire}, {4, kFire}, {15, kFall}, {52, kHit}, {50, kFall}}},
        {"m0510_trv_no.adt", 4, {{0, kStand}, {1, kWalk}, {2, kStand}, {3, kWalk}}},
    };
    ActionDataMng mng;
    for (const auto& t : kTables) {
        SCOPED_TRACE(t.file);
        const ActionDataTable* table = mng.LoadActionDataTable(std::string("../fs/kalvret/object/") + t.file);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->GetActionDataNum(), t.count);
        for (const auto& [id, motion] : t.actions) {
            const ActionData& action = table->GetActionData(id);
            EXPECT_EQ(action.GetXabMotionIdx(), motion) << id;
            EXPECT_EQ(action.GetLoop(), motion == kStand || motion == kWalk) << id;
            // Walks step on every ground; the rest have one set for all.
            EXPECT_EQ(action.GetNoAttr(), motion != kWalk) << id;
        }
        // The rows above pick out single actions; this loop covers the whole table and allows no
        // motion above 6. An action without a motion, -1, passes.
        for (PxUint32 id = 0; id < t.count; ++id) EXPECT_LE(table->GetActionData(id).GetXabMotionIdx(), kFall) << id;
    }
    PxFileServerFinish();
}
