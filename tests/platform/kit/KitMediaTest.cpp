// The kit stand-in's players over our own media files, on a fake clock.
#include "KitArchiveWriter.h"
#include "KitAudio.h"
#include "KitFramework.h"
#include "KitFs.h"
#include "KitMediaWriter.h"
#include "KitMovie.h"
#include "KitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fake clock's time in microseconds. It stands at file scope because the clock callback is a
// lambda without captures and cannot reach the fixture.
uint64_t s_now;

class KitMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kitmediaXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        s_now = 1000;
        // From here on the players see time pass only when a test changes s_now, so the exact
        // microsecond limits below do not depend on how fast the machine is.
        KitSetClock([](void*) { return s_now; }, nullptr);
        const ADXLINUX_FsParam fs{dir_.c_str()};
        ADXLINUX_SetupFileSystem(&fs);
    }
    void TearDown() override
    {
        ADXLINUX_ShutdownFileSystem();
        // The real clock is put back so that later tests do not run on a stopped one.
        KitSetClock(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
    }
    // The time moves before the service step, so the step already works with the new time. The
    // default is about one frame at 60 Hz.
    void Step(uint64_t micro = 16666)
    {
        s_now += micro;
        ADXM_ExecMain();
    }
    std::filesystem::path dir_;
    // Lent to the players as their work memory, so a player using it must be destroyed before the
    // fixture goes.
    std::vector<uint8_t> work_ = std::vector<uint8_t>(1 << 20);
};

TEST_F(KitMediaTest, StreamPlayersCheckWorkAndHeaders)
{
    // One byte below the need of two channels is refused, and so is a null pointer with a generous
    // size.
    EXPECT_EQ(ADXT_Create(2, work_.data(), 2 * KIT_STREAM_WORK_PER_CH - 1), nullptr);
    EXPECT_EQ(ADXT_Create(2, nullptr, 1 << 20), nullptr);
    ADXT p = ADXT_Create(2, work_.data(), 1 << 20);
    ASSERT_NE(p, nullptr);
    const struct {
        const char* name;
        kitmedia::Stream s;
        int32_t err;
    } cases[] = {
        {"ok.kst", {2, 48000, 4800}, 0},
        {"rate.kst", {2, 0, 4800}, ADXT_ERR_BAD_DATA},
        {"loop.kst", {2, 48000, 4800, 100, 4801}, ADXT_ERR_BAD_DATA},
        {"empty.kst", {2, 48000, 0}, ADXT_ERR_BAD_DATA},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(kitmedia::WriteFile((dir_ / c.name).string(), kitmedia::BuildStream(c.s)));
        // One player is started again for each case without a stop in between, also after an
        // error. The start only moves it to DECINFO; the header is judged in the next step.
        ADXT_StartFname(p, c.name);
        EXPECT_EQ(ADXT_GetStat(p), ADXT_STAT_DECINFO);
        Step();
        EXPECT_EQ(ADXT_GetErrCode(p), c.err) << c.name;
        EXPECT_EQ(ADXT_GetStat(p), c.err ? ADXT_STAT_ERROR : ADXT_STAT_PREP) << c.name;
    }
    // Only the first four bytes of a header are there, which counts as bad data; a missing file
    // further down is a read error.
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "cut.kst").string(), {'K', 'S', 'T', 'M'}));
    ADXT_StartFname(p, "cut.kst");
    Step();
    EXPECT_EQ(ADXT_GetErrCode(p), ADXT_ERR_BAD_DATA);
    ADXT_StartFname(p, "none.kst");
    Step();
    EXPECT_EQ(ADXT_GetErrCode(p), ADXT_ERR_READ);
    ADXT_Destroy(p);
    // The kit still answers for a destroyed handle, and reports it as no longer live.
    EXPECT_EQ(KitAdxtGetInfo(p).live, false);
}

TEST_F(KitMediaTest, StreamsFromAnArchiveAndAMemoryIndex)
{
    ASSERT_TRUE(kitarchive::Write((dir_ / "a.afs").string(),
                                  {kitmedia::BuildStream({1, 24000, 240}), kitmedia::BuildStream({2, 48000, 96})}));
    ASSERT_EQ(ADXF_LoadPartitionNw(3, "a.afs", nullptr, nullptr), 1);
    ADXT p = ADXT_Create(2, work_.data(), 1 << 20);
    // Ids count from zero, so 1 is the second stream with its 96 samples and 2 is past the end.
    // That shows as an error only after the step, not at the start call.
    ADXT_StartAfs(p, 3, 1);
    Step();
    EXPECT_EQ(ADXT_GetNumSmpl(p), 96);
    ADXT_StartAfs(p, 3, 2);
    Step();
    EXPECT_EQ(ADXT_GetStat(p), ADXT_STAT_ERROR);
    const std::vector<uint8_t> index = kitmedia::BuildStreamIndex({{1, 8000, 80}, {1, 8000, 160}});
    // Entry 1 of the index is the stream of 160 samples; the negative entry below ends in the
    // error state.
    ADXT_StartMemIdx(p, index.data(), 1);
    Step();
    EXPECT_EQ(ADXT_GetNumSmpl(p), 160);
    ADXT_StartMemIdx(p, index.data(), -1);
    Step();
    EXPECT_EQ(ADXT_GetStat(p), ADXT_STAT_ERROR);
    ADXT_Destroy(p);
}

TEST_F(KitMediaTest, CueHeapAndPlayers)
{
    criHeap_Initialize();
    std::vector<uint8_t> buf(4096);
    EXPECT_EQ(criHeap_Create(buf.data(), 32), nullptr);
    CriHeap h = criHeap_Create(buf.data(), int32_t(buf.size()));
    ASSERT_NE(h, nullptr);
    void* a = criHeap_AllocFix(h, 100, "t", 64);
    void* b = criHeap_AllocFix(h, 100, "t", 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    // The total counts the bytes asked for, 100 + 100, without the padding spent on the 64-byte
    // alignment.
    EXPECT_EQ(criHeap_DebugGetTotalAllocSize(h), 200);
    EXPECT_EQ(criHeap_AllocFix(h, 8192, "t", 16), nullptr);
    criHeap_Free(h, a);
    EXPECT_EQ(criHeap_DebugGetTotalAllocSize(h), 100);
    // The freed hole at a is already aligned to 64 and has 100 bytes, so a request for 90 gets the
    // same address back.
    EXPECT_EQ(criHeap_AllocFix(h, 90, "t", 64), a);   // the hole again
    criHeap_Free(h, a);
    criHeap_Free(h, b);

    // Static, so that the callbacks can write to them without captures.
    static int32_t lastError, lastWarning;
    CriAuInitPrm_HARWICK prm{h, 1, 0, 0, 0, 0};
    ASSERT_EQ(criAu_SetupInitializeParameter_HARWICK(&prm), 0);
    ASSERT_EQ(criAu_Initialize(), 0);
    criAu_SetupErrCallback([](int32_t c) { lastError = c; });
    criAu_SetupWarningCallback([](int32_t c) { lastWarning = c; });
    const std::vector<uint8_t> sheetData = kitmedia::BuildCueSheet({{7, 100}});
    CriAuCueSheet sheet = criAuCueSheet_Create(h);
    // One byte short makes the sheet invalid. The code comes back as the result and also reaches
    // the error callback.
    EXPECT_EQ(criAuCueSheet_SetData(sheet, sheetData.data(), int32_t(sheetData.size()) - 1), CRIAU_ERR_INVALID_CUESHEET);
    EXPECT_EQ(lastError, CRIAU_ERR_INVALID_CUESHEET);
    EXPECT_EQ(criAuCueSheet_SetData(sheet, sheetData.data(), int32_t(sheetData.size())), 0);
    EXPECT_EQ(KitAuCueSheetCount(sheet), 1);
    CriAuPly p = criAuPly_Create(h);
    // The sheet holds only cue 7. Asking for 8 raises a warning, not an error, and the player
    // stays stopped.
    criAuPly_PlayCue(p, sheet, 8);
    EXPECT_EQ(lastWarning, CRIAU_WARN_NO_WAVEDATA);
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_STOP);
    static std::string said;
    KitSetPlayReport([](void*, const char* line) { said = line; }, nullptr);
    criAuPly_PlayCue(p, sheet, 7);
    KitSetPlayReport(nullptr, nullptr);
    EXPECT_EQ(said, "cue 7 plays for 100 ms");
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_PREP);
    // The cue's 100 ms are counted from the step that turns PREP into PLAYING, not from the call
    // to play. After it 99999 microseconds are still playing, and one more makes 100000 and ends
    // it.
    s_now += 1000;
    criAu_ExecuteMain();
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_PLAYING);
    s_now += 99999;
    criAu_ExecuteMain();
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_PLAYING);
    s_now += 1;
    criAu_ExecuteMain();
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_PLAYEND);
    criAuPly_PlayCue(p, sheet, 7);
    // The sheet goes while its cue is in use, so the kit has to stop the player first; otherwise
    // it would go on with data that is no longer there.
    criAuCueSheet_Destroy(sheet);   // its voice stops
    EXPECT_EQ(criAuPly_GetStatus(p), CRIAUPLY_STATUS_STOP);
    criAuPly_Destroy(p);
    // Checked before the library and heap are closed: the player and the sheet must have returned
    // their own memory.
    EXPECT_EQ(criHeap_DebugGetTotalAllocSize(h), 0);
    criAu_Finalize();
    criHeap_Destroy(h);
    criHeap_Finalize();
}

TEST_F(KitMediaTest, MovieHeadWorkAndFrames)
{
    MwsfdInitPrm ip{};
    mwPlyInitSfdFx(&ip);
    kitmedia::Movie m;
    m.width = 48;
    m.height = 32;
    m.fps1000 = 30000;
    m.frameCount = 4;
    std::vector<uint8_t> head = kitmedia::BuildMovie(m);
    MwsfdHdrInf hdr{};
    // The header needs 20480 bytes, and with one fewer it is refused and marked as not playable.
    EXPECT_EQ(mwPlyGetHdrInf(head.data(), 20479, &hdr), -1);
    EXPECT_EQ(hdr.playable, 0);
    ASSERT_EQ(mwPlyGetHdrInf(head.data(), 20480, &hdr), 0);
    EXPECT_EQ(hdr.width, 48);
    EXPECT_EQ(hdr.frmnum, 4);
    head[20479] = 0;   // end tag gone
    EXPECT_EQ(mwPlyGetHdrInf(head.data(), 20480, &hdr), -1);
    // Built again, because the end tag was overwritten just above and the player needs a whole
    // movie.
    head = kitmedia::BuildMovie(m);

    MwsfdCrePrm c{};
    c.max_width = 48;
    c.max_height = 32;
    c.nfrm_pool_wk = 1;
    c.buffmt = MWSFD_BUFFMT_PLN_YCC420;
    const int32_t need = mwPlyCalcWorkCprmSfd(&c);
    ASSERT_GT(need, 0);
    c.work = work_.data();
    // The computed size is the exact minimum: one byte less is refused, the size itself is enough.
    c.wksize = need - 1;
    EXPECT_EQ(mwPlyCreateSofdec(&c), nullptr);
    c.wksize = need;
    MWPLY ply = mwPlyCreateSofdec(&c);
    ASSERT_NE(ply, nullptr);
    mwPlyStartMem(ply, head.data(), int32_t(head.size()));
    // No service step is needed here; the player is playing as soon as the memory start returns.
    EXPECT_EQ(mwPlyGetStat(ply), MWE_PLY_STAT_PLAYING);
    MwsfdFrmObj f{};
    mwPlyGetCurFrm(ply, &f);
    ASSERT_NE(f.bufadr, nullptr);
    EXPECT_GE(f.bufadr, work_.data());   // in the caller's work
    EXPECT_LT(f.bufadr, work_.data() + need);
    EXPECT_EQ(f.fno, 0);
    MwsfdFrmObj again{};
    mwPlyGetCurFrm(ply, &again);   // held until released
    EXPECT_EQ(again.bufadr, f.bufadr);
    mwPlyRelCurFrm(ply);
    // The clock has not moved since frame 0 was released, so there is no frame to give and the
    // address comes back null.
    mwPlyGetCurFrm(ply, &again);
    EXPECT_EQ(again.bufadr, nullptr);   // nothing new yet
    EXPECT_EQ(mwPlyIsNextFrmReady(ply), 0);

    // The conversion against BT.601 done here in floating point.
    mwPlyGetCurFrm(ply, &f);
    // At 30 frames a second a frame lasts 33333.3 microseconds, so 100000 is exactly three. Frame
    // 3 is due, and frames 1 and 2 count as dropped.
    s_now += 100000;   // three frame times: two dropped
    mwPlyRelCurFrm(ply);
    mwPlyGetCurFrm(ply, &f);
    EXPECT_EQ(f.fno, 3);
    EXPECT_EQ(mwPlyGetNumDropFrm(ply), 2);
    std::vector<uint8_t> rgba(48 * 32 * 4);
    // The pitch is in bytes, four for each of the 48 pixels, which matches the size of the rgba
    // buffer.
    mwPlyFxSetOutBufPitchHeight(ply, 48 * 4, 32);
    mwPlyFxCnvFrmRgba8888(ply, &f, rgba.data());
    MwsfdYccPlane pl;
    mwPlyCalcYccPlane(f.bufadr, 48, 32, &pl);
    EXPECT_EQ(pl.y_width, 48);
    int off = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            const double Y = KitMovieSampleY(x, y, 3, m.seed);
            // The colour planes have half the width and height, so a block of 2 x 2 pixels shares
            // one sample. Their neutral value is 128.
            const double cb = KitMovieSampleCb(x / 2, y / 2, 3, m.seed) - 128.0;
            const double cr = KitMovieSampleCr(x / 2, y / 2, 3, m.seed) - 128.0;
            const double want[3] = {Y + 1.402 * cr, Y - 0.344 * cb - 0.714 * cr, Y + 1.772 * cb};
            for (int k = 0; k < 3; ++k) {
                // Counts the colour values that are more than 2 levels off; alpha is not compared.
                // The expected value is clamped first: Y = 200 with cr = 50 gives 270.1, which
                // must come out as 255.
                off += std::abs(rgba[size_t(y * 48 + x) * 4 + k] - std::clamp(want[k], 0.0, 255.0)) > 2.0;
            }
        }
    }
    EXPECT_EQ(off, 0);
    mwPlyRelCurFrm(ply);
    EXPECT_EQ(mwPlyGetStat(ply), MWE_PLY_STAT_PLAYING);   // the last frame shows for its time
    // Frame 3 started at 100000 and ends at 133333.3. This step takes the movie to 133334, just
    // past the end of its four frames.
    s_now += 33334;
    EXPECT_EQ(mwPlyGetStat(ply), MWE_PLY_STAT_PLAYEND);
    mwPlyDestroy(ply);

    // Without work the kit asks the callbacks.
    static int mallocs, frees;
    static std::vector<uint8_t> pool(1 << 20);
    // The callbacks only count and hand out the same static pool each time, which works because
    // the player asks just once. Destroying it must give that block back, also once.
    mwPlySetMallocFn([](void*, uint32_t) -> void* { ++mallocs; return pool.data(); },
                     [](void*, void*) { ++frees; }, nullptr);
    c.work = nullptr;
    c.wksize = 0;
    ply = mwPlyCreateSofdec(&c);
    ASSERT_NE(ply, nullptr);
    EXPECT_TRUE(KitMovieGetInfo(ply).viaCallbacks);
    mwPlyDestroy(ply);
    EXPECT_EQ(mallocs, 1);
    EXPECT_EQ(frees, 1);
    mwPlyFinishSfdFx();
}

// The players are silent: each start is told to the report the program
// installs. A movie's total frame count is that of the file it shows.
TEST_F(KitMediaTest, StartsAreReportedAndTheTotalIsThatOfTheFileShown)
{
    static std::vector<std::string> lines;
    // The list is static so that the lambda can reach it, and would still hold the old lines if
    // the test ran again in the same process.
    lines.clear();
    KitSetPlayReport([](void*, const char* line) { lines.push_back(line); }, nullptr);

    // 72000 samples at 48000 a second make the 1.5 s expected in the report.
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "a.kst").string(), kitmedia::BuildStream({2, 48000, 72000})));
    ADXT adxt = ADXT_Create(2, work_.data(), 1 << 20);
    ADXT_StartFname(adxt, "a.kst");
    Step();
    ADXT_Destroy(adxt);

    MwsfdInitPrm ip{};
    mwPlyInitSfdFx(&ip);
    kitmedia::Movie m;
    m.width = 32;
    m.height = 16;
    m.frameCount = 4;
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "one.sfd").string(), kitmedia::BuildMovie(m)));
    m.frameCount = 6;
    ASSERT_TRUE(kitmedia::WriteFile((dir_ / "two.sfd").string(), kitmedia::BuildMovie(m)));
    MwsfdCrePrm c{};
    c.max_width = 32;
    c.max_height = 16;
    c.nfrm_pool_wk = 1;
    c.buffmt = MWSFD_BUFFMT_PLN_YCC420;
    c.work = work_.data();
    c.wksize = mwPlyCalcWorkCprmSfd(&c);
    MWPLY ply = mwPlyCreateSofdec(&c);
    ASSERT_NE(ply, nullptr);
    // The files play in the order they are entered, and seamless play starts only after both are
    // in the queue.
    mwPlyEntryFname(ply, "one.sfd");
    mwPlyEntryFname(ply, "two.sfd");
    mwPlyStartSeamless(ply);
    // Before the first frame is taken, the total is already that of the first file, not the sum of
    // both.
    EXPECT_EQ(mwPlyGetTotalFrmNum(ply), 4);
    std::vector<int32_t> totals;
    for (int i = 0; i < 10; ++i) {
        MwsfdFrmObj f{};
        mwPlyGetCurFrm(ply, &f);
        // Packs two values into one number: the file's place in the sequence times 100, plus the
        // total. The first file gives 0 * 100 + 4 = 4 and the second 1 * 100 + 6 = 106.
        if (f.bufadr) totals.push_back(f.concat_cnt * 100 + mwPlyGetTotalFrmNum(ply));
        mwPlyRelCurFrm(ply);
        // Slightly more than a thirtieth of a second, so the next frame is due on each pass; ten
        // passes show the 4 + 6 frames without a drop.
        s_now += 33334;
    }
    EXPECT_EQ(totals, (std::vector<int32_t>{4, 4, 4, 4, 106, 106, 106, 106, 106, 106}));
    mwPlyDestroy(ply);
    mwPlyFinishSfdFx();
    KitSetPlayReport(nullptr, nullptr);

    // The two joined movies are reported once, at the start, with their frames added up: 4 + 6 =
    // 10.
    EXPECT_EQ(lines, (std::vector<std::string>{"stream a.kst plays for 1.5 s", "movie one.sfd and more plays (10 frames)"}));
}

}  // namespace
