/*
 * Checks the kit's file calls against real files in a temporary directory: sector-sized reads,
 * seeks, archives loaded as partitions, and the reporting of failures. The fixture makes that
 * directory the root of the file system and gathers error messages in one static string through
 * the kit's callback. With deferral off, an open, read or partition load is finished when the call
 * returns; with it on, the work waits for ADXM_ExecMain. A partition must be loaded before its
 * files can be opened by id. The last test stands outside the fixture and follows the framework's
 * call trace and vsync hook.
 */
#include "KitArchiveWriter.h"
#include "KitFramework.h"
#include "KitFs.h"
#include "KitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Byte i is seed + 7 * i modulo 256, so neighbouring bytes differ and another seed gives other
// contents. With seed 5 the bytes start 5, 12, 19.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    // The temporary stream truncates an older file of that name and closes at the end of the
    // statement, so the bytes are on disk before the kit opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class KitFsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kitfsXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        s_errors.clear();
        // The fixture is passed as the callback's object only so that OnError can check that the
        // kit hands it back.
        ADXM_SetCbErr(&OnError, this);
        const ADXLINUX_FsParam param{dir_.c_str()};
        ADXLINUX_SetupFileSystem(&param);
        KitFsSetDeferred(false);
        // One test lowers the limit to 2 and TearDown does not restore it, so it is set again
        // before each test.
        KitFsSetMaxFiles(KIT_MAX_FILES_DEFAULT);
        KitTraceTake();
    }
    void TearDown() override
    {
        // The kit lets go of the file system before its directory is deleted. Deferral and
        // injected read failures are global settings, so they are cleared here to keep them out of
        // the next test.
        ADXLINUX_ShutdownFileSystem();
        KitFsSetDeferred(false);
        KitFsFailReads(0);
        ADXM_SetCbErr(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
    }
    // The kit takes a plain function, so this is static and so is the string it fills. Each
    // message gets its own line, which the exact comparison of the open limit message relies on.
    static void OnError(void* object, const char* message)
    {
        EXPECT_NE(object, nullptr);
        s_errors += message;
        s_errors += '\n';
    }

    std::filesystem::path dir_;
    static inline std::string s_errors;
};

TEST_F(KitFsTest, SizesAreInWholeSectorsAndBytes)
{
    struct Case { size_t bytes; int32_t sectors; };
    // Sizes round up to 2048-byte sectors: 2048 is exactly one, 3000 needs two, and an empty file
    // opens normally with none.
    for (const Case c : {Case{0, 0}, Case{100, 1}, Case{2048, 1}, Case{3000, 2}}) {
        WriteFile(dir_ / "f.bin", Pattern(c.bytes, 1));
        ADXF f = ADXF_Open("f.bin", nullptr);
        ASSERT_NE(f, nullptr) << c.bytes;
        EXPECT_EQ(ADXF_GetFsizeSct(f), c.sectors) << c.bytes;
        EXPECT_EQ(ADXF_GetFsizeByte(f), int32_t(c.bytes));
        ADXF_Close(f);
    }
}

TEST_F(KitFsTest, ReadsWholeSectorsPaddingTheLastWithZeros)
{
    const auto data = Pattern(3000, 5);
    WriteFile(dir_ / "f.bin", data);
    ADXF f = ADXF_Open("f.bin", nullptr);
    ASSERT_NE(f, nullptr);
    // The 0xEE filler shows which bytes the read touched. From sector 1 on, the file has 3000 -
    // 2048 = 952 bytes left, so the sector gets 952 bytes of data and 1096 zeros, and the rest of
    // the buffer stays as it was.
    std::vector<uint8_t> buf(3 * 2048, 0xEE);
    EXPECT_EQ(ADXF_Seek(f, 1, 0), 1);
    EXPECT_EQ(ADXF_ReadNw(f, 3, buf.data()), 1);   // only one sector is left
    EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_READEND);
    EXPECT_EQ(0, memcmp(buf.data(), data.data() + 2048, 3000 - 2048));
    for (size_t i = 3000 - 2048; i < 2048; ++i) ASSERT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[2048], 0xEE);   // nothing past the sectors taken
    ADXF_Close(f);
}

TEST_F(KitFsTest, SeekFromStartCurrentAndEnd)
{
    WriteFile(dir_ / "f.bin", Pattern(5000, 0));
    ADXF f = ADXF_Open("f.bin", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ADXF_Seek(f, 2, 0), 2);
    EXPECT_EQ(ADXF_Seek(f, -1, 1), 1);
    // 5000 bytes make three sectors, so three back from the end is sector 0 and four back is
    // refused. An unknown origin such as 7 is refused too.
    EXPECT_EQ(ADXF_Seek(f, -3, 2), 0);
    EXPECT_EQ(ADXF_Seek(f, -4, 2), -1);
    EXPECT_EQ(ADXF_Seek(f, 0, 7), -1);
    ADXF_Close(f);
}

TEST_F(KitFsTest, DeferredOpensAndReadsFinishOnTheServiceStep)
{
    const auto data = Pattern(100, 9);
    WriteFile(dir_ / "f.bin", data);
    KitFsSetDeferred(true);
    ADXF f = ADXF_OpenNw("f.bin", nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ADXF_IsOpened(f), 0);
    ADXM_ExecMain();
    EXPECT_EQ(ADXF_IsOpened(f), 1);
    std::vector<uint8_t> buf(2048, 0xEE);
    // The return value counts the sectors accepted, not delivered. The buffer is filled only in
    // the next service step, so it has to stay alive and in place until then.
    EXPECT_EQ(ADXF_ReadNw(f, 1, buf.data()), 1);
    EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_READING);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(ADXF_ReadNw(f, 1, buf.data()), -1);   // one read at a time
    ADXM_ExecMain();
    EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_READEND);
    EXPECT_EQ(0, memcmp(buf.data(), data.data(), data.size()));
    ADXF_Close(f);
}

TEST_F(KitFsTest, MissingFileAndOpenLimitReportThroughTheCallback)
{
    EXPECT_EQ(ADXF_OpenNw("none.bin", nullptr), nullptr);
    EXPECT_NE(s_errors.find("cannot open"), std::string::npos) << s_errors;
    WriteFile(dir_ / "f.bin", Pattern(10, 0));
    KitFsSetMaxFiles(2);
    ADXF a = ADXF_OpenNw("f.bin", nullptr);
    ADXF b = ADXF_Open("f.bin", nullptr);
    ASSERT_TRUE(a && b);
    // The message is compared whole below, so the earlier "cannot open" text has to go first.
    s_errors.clear();
    EXPECT_EQ(ADXF_OpenNw("f.bin", nullptr), nullptr);
    EXPECT_EQ(s_errors, "ADXF_OpenNw: too many open files (2).\n");
    EXPECT_EQ(KitFsOpenCount(), 2);
    // Files opened with either call share the limit, and closing one frees its place for the next
    // open at once.
    ADXF_Close(a);
    ADXF c = ADXF_OpenNw("f.bin", nullptr);
    EXPECT_NE(c, nullptr);
    ADXF_Close(b);
    ADXF_Close(c);
    EXPECT_EQ(KitFsOpenCount(), 0);
}

TEST_F(KitFsTest, InjectedReadFailureEndsInErrorState)
{
    WriteFile(dir_ / "f.bin", Pattern(10, 0));
    ADXF f = ADXF_Open("f.bin", nullptr);
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> buf(2048);
    // Arms a single failure, after the open so that the read meets it. The outcome is taken from
    // the status, not from the return value.
    KitFsFailReads(1);
    ADXF_ReadNw(f, 1, buf.data());
    EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_ERROR);
    EXPECT_NE(s_errors.find("read error"), std::string::npos);
    // The handle stays usable after the error: going back to sector 0 and reading again succeeds,
    // as the one failure is used up.
    ADXF_Seek(f, 0, 0);
    ADXF_ReadNw(f, 1, buf.data());
    EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_READEND);
    ADXF_Close(f);
}

TEST_F(KitFsTest, PartitionServesItsFilesByIdInBothModes)
{
    // The empty file in the middle checks that it keeps its own id and does not shift the one
    // after it; reading it still ends in READEND.
    const std::vector<std::vector<uint8_t>> files = {Pattern(100, 1), {}, Pattern(5000, 2)};
    ASSERT_TRUE(kitarchive::Write((dir_ / "a.afs").string(), files));
    for (bool deferred : {false, true}) {
        KitFsSetDeferred(deferred);
        // The second round loads over partition 3, which is still loaded from the first; the kit
        // accepts that and goes back to LOADING.
        ASSERT_EQ(ADXF_LoadPartitionNw(3, "a.afs", nullptr, nullptr), 1);
        if (deferred) {
            EXPECT_EQ(ADXF_GetPtStat(3), ADXF_PTSTAT_LOADING);
            ADXM_ExecMain();
        }
        ASSERT_EQ(ADXF_GetPtStat(3), ADXF_PTSTAT_LOADED);
        for (int32_t id = 0; id < 3; ++id) {
            ADXF f = ADXF_OpenAfs(3, id);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(ADXF_GetFsizeByte(f), int32_t(files[size_t(id)].size()));
            // Three sectors hold the largest file, 5000 bytes. Only as many bytes as the file has
            // are compared.
            std::vector<uint8_t> buf(3 * 2048, 0xEE);
            ADXF_ReadNw(f, 3, buf.data());
            if (deferred) ADXM_ExecMain();
            EXPECT_EQ(ADXF_GetStat(f), ADXF_STAT_READEND);
            const auto& want = files[size_t(id)];
            EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin())) << id;
            ADXF_Close(f);
        }
    }
    // Ids run from 0 to 2, so 3 is one past the last.
    EXPECT_EQ(ADXF_OpenAfs(3, 3), nullptr);
    EXPECT_EQ(ADXF_OpenAfs(4, 0), nullptr);
    EXPECT_NE(s_errors.find("partition 4 is not loaded"), std::string::npos);
}

TEST_F(KitFsTest, BadPartitionsAreRejected)
{
    // Each copy below spoils one field of this valid archive, so a rejection can be traced to that
    // field.
    auto good = kitarchive::Build({Pattern(3000, 1), Pattern(10, 2)});
    auto badMagic = good;
    badMagic[0] = 'X';
    auto hugeCount = good;
    // Together with the next line this makes the count 65535, far more entries than the archive
    // has room for.
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0xFF;
    auto pastEnd = good;
    // Byte 14 is the third of the little-endian length, so 3000 grows by 0x10000 to 68536.
    pastEnd[14] = 0x01;   // file 0 claims more bytes than the archive holds
    auto inTable = good;
    inTable[8] = 0;       // file 0 starting inside the table
    // The last entry is three bytes long, too short even to reach the count at byte 4.
    const std::vector<std::vector<uint8_t>> bad = {badMagic, hugeCount, pastEnd, inTable, {1, 2, 3}};
    for (size_t i = 0; i < bad.size(); ++i) {
        WriteFile(dir_ / "b.afs", bad[i]);
        s_errors.clear();
        ADXF_LoadPartitionNw(1, "b.afs", nullptr, nullptr);
        EXPECT_EQ(ADXF_GetPtStat(1), ADXF_PTSTAT_ERROR) << i;
        EXPECT_NE(s_errors.find("is not a valid archive"), std::string::npos) << i;
        // A rejected load must leave nothing behind that could be opened by id.
        EXPECT_EQ(ADXF_OpenAfs(1, 0), nullptr);
    }
    ADXF_LoadPartitionNw(1, "missing.afs", nullptr, nullptr);
    EXPECT_EQ(ADXF_GetPtStat(1), ADXF_PTSTAT_ERROR);
    // A directory or a named pipe is refused at once (the pipe's open must not wait for a writer).
    std::filesystem::create_directory(dir_ / "d.afs");
    ASSERT_EQ(mkfifo((dir_ / "p.afs").c_str(), 0600), 0);
    for (const char* name : {"d.afs", "p.afs"}) {
        ADXF_LoadPartitionNw(1, name, nullptr, nullptr);
        EXPECT_EQ(ADXF_GetPtStat(1), ADXF_PTSTAT_ERROR) << name;
        EXPECT_EQ(ADXF_Open(name, nullptr), nullptr) << name;
    }
}

TEST(KitFramework, SetUpShutdownTraceAndVsyncHook)
{
    // Taking the trace also empties it, so calls made by earlier tests do not show up in the
    // comparison below.
    KitTraceTake();
    ADXM_SetupFramework(0, nullptr);
    ADXT_Init();
    AIXP_Init();
    ADXT_SetNumRetry(-1);
    EXPECT_TRUE(KitFrameworkIsUp());
    EXPECT_EQ(KitStreamGetState().numRetry, -1);
    AIXP_Finish();
    ADXT_Finish();
    ADXM_ShutdownFramework();
    // The trace lists the kit's calls in order, without their arguments; the two state queries
    // made in between leave no line.
    EXPECT_EQ(KitTraceTake(),
              "ADXM_SetupFramework\nADXT_Init\nAIXP_Init\nADXT_SetNumRetry\n"
              "AIXP_Finish\nADXT_Finish\nADXM_ShutdownFramework\n");
    static int waits = 0;
    KitSetVsyncWait([](void* user) { ++*static_cast<int*>(user); }, &waits);
    // The count runs on from earlier waits, so only its growth is checked.
    const int32_t before = KitVsyncCount();
    ADXM_WaitVsync();
    ADXM_WaitVsync();
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(KitVsyncCount(), before + 2);
    // The hook holds a pointer to this test's counter, so it is removed before other code waits
    // for a vsync.
    KitSetVsyncWait(nullptr, nullptr);
}

}  // namespace
