// Attack-wait table: lookups with the level clamped and the two-player
// adjustment, files whose size does not hold what they announce, and the
// load from the system drive.
#include "AwdWriter.h"
#include "Object/AttackWaitMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Kalvret::NativeData;

namespace {

// Two classes, three levels.
AwdTable Sample()
{
    AwdTable t;
    t.levels = 3;
    // Each class lists its first waits, its second waits, then the two-player adjustment of each.
    // With both players alive, class 0 at level 0 answers 100 - 20 = 80 and 60 + 7 = 67.
    t.classes.push_back(AwdClass{{100, 90, 80}, {60, 50, 40}, -20, 7});
    t.classes.push_back(AwdClass{{300, 200, 100}, {30, 20, 10}, 15, -5});
    return t;
}

std::vector<PxUint8> Bytes(const std::vector<uint8_t>& b) { return std::vector<PxUint8>(b.begin(), b.end()); }

// At file scope because the manager's hook is a plain function without a context argument. A test
// changes who is alive by writing here.
bool s_alive[2];
bool Alive(PxSint32 player) { return s_alive[player]; }

class AttackWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_alive[0] = true;
        s_alive[1] = false;
        AttackWaitSetPlayerAliveFunc(Alive);
        const std::vector<PxUint8> file = Bytes(AwdWriteTable(Sample()));
        // The bytes live only until SetUp returns, while the tests look values up afterwards.
        mgr.LoadBytes(&file);
    }
    // The hook is set through a free function and would outlast the fixture, so it is taken back
    // after each test.
    void TearDown() override { AttackWaitSetPlayerAliveFunc(nullptr); }
    AttackWaitMgr mgr;
};

}  // namespace

TEST_F(AttackWait, LevelsAreClampedAndTheAdjustmentNeedsBothPlayers)
{
    ASSERT_EQ(mgr.GetEnemyTypeNum(), 2);
    ASSERT_EQ(mgr.GetDifficultyNum(), 3);
    // Clamping comes before the adjustment: type 1 at level 7 reads level 2, and with both alive
    // gives 100 + 15 = 115 and 10 - 5 = 5. One player alone, whichever it is, gets the plain
    // values, as does nobody alive.
    const struct {
        bool p1, p2;
        int  type, level, first, second;
    } cases[] = {
        {true, false, 0, 1, 90, 50},   {true, false, 1, 0, 300, 30}, {true, false, 1, 2, 100, 10},
        {true, false, 0, 3, 80, 40},   {true, false, 0, 99, 80, 40}, {true, false, 1, -1, 300, 30},
        {false, true, 0, 0, 100, 60},  {true, true, 0, 0, 80, 67},   {true, true, 1, 7, 115, 5},
        {true, true, 1, -5, 315, 25},  {false, false, 1, 1, 200, 20},
    };
    for (const auto& c : cases) {
        s_alive[0] = c.p1;
        s_alive[1] = c.p2;
        EXPECT_EQ(mgr.GetAttackWaitFirst(c.type, c.level), c.first) << c.type << " " << c.level << " " << c.p1 << c.p2;
        EXPECT_EQ(mgr.GetAttackWaitSecond(c.type, c.level), c.second) << c.type << " " << c.level << " " << c.p1 << c.p2;
    }
}

TEST_F(AttackWait, ClassesOutsideTheTableAndEmptyTablesAnswerZero)
{
    // With both alive, an adjustment added to a failed lookup would show as a non-zero answer.
    s_alive[1] = true;
    for (int type : {-1, 2, 1000}) {
        EXPECT_EQ(mgr.GetAttackWaitFirst(type, 1), 0) << type;
        EXPECT_EQ(mgr.GetAttackWaitSecond(type, 1), 0) << type;
    }
    AttackWaitMgr empty;
    EXPECT_EQ(empty.GetAttackWaitFirst(0, 0), 0);
    EXPECT_EQ(empty.GetAttackWaitSecond(0, 5), 0);
    // Classes without levels: nothing to look up either.
    AwdTable noLevels;
    // The adjustments of 9 would surface here if they were applied without a level to read.
    noLevels.classes.push_back(AwdClass{{}, {}, 9, 9});
    const std::vector<PxUint8> file = Bytes(AwdWriteTable(noLevels));
    empty.LoadBytes(&file);
    EXPECT_EQ(empty.GetEnemyTypeNum(), 1);
    EXPECT_EQ(empty.GetAttackWaitFirst(0, 0), 0);
    mgr.ClearData();
    EXPECT_EQ(mgr.GetEnemyTypeNum(), 0);
    EXPECT_EQ(mgr.GetAttackWaitFirst(0, 1), 0);
}

TEST_F(AttackWait, FilesThatDoNotHoldTheirSizesAreRefused)
{
    const std::vector<uint8_t> good = AwdWriteTable(Sample());   // 8 + 8*6 + 8*2 = 72 bytes
    ASSERT_EQ(good.size(), 72u);
    // Overwrites only the two counts, classes in bytes 0 to 3 and levels in 4 to 7, low byte
    // first, and leaves the body at 64 bytes. The unsigned cast gives negative counts their two's
    // complement bytes: -2 becomes FE FF FF FF.
    auto withHeader = [&](int32_t n, int32_t d) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i) {
            b[i] = uint8_t(uint32_t(n) >> (8 * i));
            b[4 + i] = uint8_t(uint32_t(d) >> (8 * i));
        }
        return b;
    };
    // A table needs 8 + 8ND + 8N bytes. One more level asks for 8 + 64 + 16 = 88 of the 72
    // present. In the wrapping case 8N is 2^33 and vanishes in 32 bits as well, so the sum would
    // shrink to 8 and seem to fit.
    const struct {
        const char*          what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 6)},
        {"negative classes", withHeader(-2, 3)},
        {"negative levels", withHeader(2, -3)},
        {"one more level", withHeader(2, 4)},
        // 8ND wraps to 0 in 32 bits and N*D overflows 32 bits: only 64-bit sums refuse these.
        {"wrapping in 32 bits", withHeader(0x40000000, 4)},
        {"huge product", withHeader(0x7FFFFFFF, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        const std::vector<PxUint8> file = Bytes(c.bytes);
        const std::vector<PxUint8> okFile = Bytes(good);
        // A good table goes in before each bad one, so the zeros below prove that a refusal also
        // drops what was loaded.
        mgr.LoadBytes(&okFile);
        ASSERT_EQ(mgr.GetEnemyTypeNum(), 2);
        PxCaptureOutput capture;
        mgr.LoadBytes(&file);
        EXPECT_EQ(mgr.GetEnemyTypeNum(), 0) << c.what;
        EXPECT_EQ(mgr.GetDifficultyNum(), 0) << c.what;
        EXPECT_EQ(mgr.GetAttackWaitFirst(0, 0), 0) << c.what;
        EXPECT_NE(capture.Text().find("AttackData/EnemyAttackWait.awd : bad attack-wait table"), std::string::npos)
            << c.what;
    }
    // Bytes beyond the table are not read.
    std::vector<uint8_t> longer = good;
    // The size check is a lower bound: 80 bytes pass where 72 are needed. The lookup below reads
    // the last level of the last class, next to the excess.
    longer.insert(longer.end(), 8, 0xEE);
    const std::vector<PxUint8> file = Bytes(longer);
    mgr.LoadBytes(&file);
    EXPECT_EQ(mgr.GetAttackWaitSecond(1, 2), 10);
}

TEST_F(AttackWait, LoadsFromTheSystemDriveAndAMissingFileLeavesItEmpty)
{
    // A writable array, since mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/awdXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    PxFileServerInitLibrary();
    ASSERT_EQ(PxFileServerInit(), PX_TRUE);
    ASSERT_TRUE(PxFileServerAssign("SYS+", PXFS_DEVICE_HOST, (dir.string() + "/").c_str(), PXFS_TYPE_STDIO));

    PxCaptureOutput capture;
    // The table from SetUp is still loaded here, so a count of 0 shows that a missing file empties
    // the manager.
    mgr.LoadData();   // no file yet: only the file layer's own line
    EXPECT_EQ(mgr.GetEnemyTypeNum(), 0);
    EXPECT_EQ(capture.Text().find("attack-wait"), std::string::npos);

    AwdTable t = Sample();
    // Differs from the 100 that SetUp loaded, so 555 can only come from the file on disk.
    t.classes[0].first[0] = 555;
    std::filesystem::create_directories(dir / "AttackData");
    const std::vector<uint8_t> bytes = AwdWriteTable(t);
    // The temporary stream closes at the end of this statement, which puts the bytes on disk
    // before the load.
    std::ofstream(dir / "AttackData/EnemyAttackWait.awd", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    mgr.LoadData();
    EXPECT_EQ(mgr.GetAttackWaitFirst(0, 0), 555);
    mgr.LoadData();   // again: the first table is freed, the file read anew
    EXPECT_EQ(mgr.GetEnemyTypeNum(), 2);
    EXPECT_EQ(mgr.GetAttackWaitFirst(0, 0), 555);

    PxFileServerFinish();
    std::filesystem::remove_all(dir);
}
