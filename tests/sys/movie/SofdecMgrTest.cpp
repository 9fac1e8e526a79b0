// The movie manager over the movie library and the kit stand-in: slots and
// their states, the end of a movie, pauses, the attract volume, the quad of
// each picture type and the directory rules of movie names.
#include "ArcadeFixture.h"
#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "JvsMgr.h"
#include "KitMediaWriter.h"
#include "ModeCtrl.h"
#include "PauseMgr.h"
#include "PxCaptureOutput.h"
#include "PxFileServer.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "harw/PxAdxSystem.h"
#include "movie/SofdecMgr.h"
#include "sofdec/VlSfdServer.h"

#include "KitMovie.h"

#include "MovieNullRender.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Builds a whole movie playback chain on a temporary directory and a fake clock, then steps it one
// displayed frame at a time. SetUp writes short generated movies, brings up the timers, file
// server, middleware and movie library, and hangs a movie manager below a task. The tests make
// SofdecMgr_ calls, run Frame or FramesUntil, and compare the slot's state with what the kit
// reports for its handle. Since time moves only inside Frame, play lengths can be checked as frame
// counts. TearDown undoes the global state for the next test.
class SofdecMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a string literal.
        char tmpl[] = "/tmp/sofdecmgrXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        WriteMovie("a.sfd", 30);
        WriteMovie("b.sfd", 45);
        // The first built-in name needs a file as well, because the lookup test loads it by its
        // index.
        WriteMovie(SfdNameTbl[0], 30);
        // The fake clock goes in before the timers are initialised, so that they start on it; the
        // old source is kept for TearDown.
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerInitialize(nullptr);
        PxTimerSystemInitialize(nullptr);
        PxFileServerInitLibrary();
        ASSERT_EQ(PxFileServerInit(), PX_TRUE);
        ASSERT_TRUE(PxFileServerAssign("fsys+", PXFS_DEVICE_HOST, root_.c_str(), PXFS_TYPE_ADX));
        PxAdxInitParameter adx{};
        adx.maxOpenFile = 19;
        ASSERT_EQ(PxAdxSystemInit(&adx, PX_TRUE), PX_TRUE);
        VlSfdSetRender(&render_);
        ASSERT_EQ(VlSfdSystemSetup(60.0f, 1), PX_TRUE);
        FrameRateMgr_InitVideoRate();
        // The screen is set before the manager is made, since the manager's constructor reads it.
        Screen(1360, 768, 20);
        system_ = std::make_unique<VlTaskSystem>();
        parent_ = new VlTask(system_.get());
        new_SofdecMgr(parent_);
        ASSERT_NE(pSofdecMgr, nullptr);
        // Drops what the set-up printed, so that a message search finds only the test's own
        // output.
        out_.Clear();
    }
    void TearDown() override
    {
        // Deleting the task system also deletes the manager below parent_, which must clear
        // pSofdecMgr. This comes first, while the movie library and the file servers are still up.
        system_.reset();
        EXPECT_EQ(pSofdecMgr, nullptr);
        // The pause levels are global. A test that stops between a push and its pop would
        // otherwise leave the next test's movies frozen.
        g_CPauseMgr.InitLevel();
        VlSfdSystemFinish();
        VlSfdSetRender(nullptr);
        FrameRateMgr_Finish();
        ConfigMgr_Finish();
        PxAdxSystemFinish();
        PxFileServerFinish();
        PxClockSetSource(previousClock_);
        std::filesystem::remove_all(root_);
    }
    // Movies differ only in their length: at 30 frames a second, 30 frames last 60 video frames
    // and 45 last 90.
    void WriteMovie(const std::string& name, PxUint32 frames)
    {
        kitmedia::Movie m;   // 720 × 416, 30 frames a second
        m.frameCount = frames;
        std::filesystem::create_directories(root_ / "sfd");
        ASSERT_TRUE(kitmedia::WriteFile((root_ / "sfd" / name).string(), kitmedia::BuildMovie(m)));
    }
    // The display size and the screen-ratio class the settings see.
    void Screen(PxUint32 w, PxUint32 h, PxUint32 type)
    {
        // Finishing first lets a test change the screen after SetUp has already initialised the
        // settings.
        ConfigMgr_Finish();
        ConfigMgr_Init(w, h);
        ConfigMgr_DeviceStart();
        SetResolutionType(type);
    }
    // One displayed frame: the task passes, the movie server, the file and
    // middleware servers; `vsyncs` video frames since the last.
    void Frame(PxUint64 vsyncs = 1)
    {
        // The clock moves first so that the frame-rate server sees the new time. The tasks run
        // before the movie server, so a slot's request is served in the same frame and the slot
        // meets the result in the next.
        clock_.Advance(PX_CLOCK_VSYNC_MICRO * vsyncs);
        FrameRateMgr_ExecServer();
        system_->ExecMain();
        VlSfdSystemServer();
        PxFileServerExecute();
        PxAdxSystemExecute();
    }
    // Tests the condition before each frame, so 0 means it already held and n means it took n
    // frames. The result is -1 when the limit runs out, which is why callers check for at least 0.
    template <class Done>
    int FramesUntil(Done done, int limit = 400)
    {
        for (int n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame();
        }
        return -1;
    }
    const SMovieData& Slot(PxSint32 slot = 0) const { return pSofdecMgr->Slot(slot); }
    // Needs a loaded slot, because m_SfdData is null in an empty one.
    KitMovieInfo Kit(PxSint32 slot = 0) const { return KitMovieGetInfo(Slot(slot).m_SfdData->GetHandle()); }
    // Loads and plays a movie until it shows its first frames.
    void StartPlaying(const char* name)
    {
        // The movie is loaded held, so it waits in READY for the play call. The second wait goes
        // by CheckReady and not by the play mode, so a picture exists on return.
        SofdecMgr_Load(0, name, 0, SFDTYPE_HOLDMODE);
        ASSERT_GE(FramesUntil([&] { return Slot().m_PlayMode == SFDPLAY_READY; }), 0);
        SofdecMgr_Play(0);
        ASSERT_GE(FramesUntil([&] { return Slot().m_SfdData->CheckReady() != 0; }), 0);
    }

    std::filesystem::path root_;
    // Stands still between calls of Frame, which keeps the frame counts independent of the
    // machine's speed.
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    MovieNullRender render_;
    PxCaptureOutput out_;
    std::unique_ptr<VlTaskSystem> system_;
    // Not deleted here: it belongs to system_ and goes with it.
    VlTask* parent_ = nullptr;
};

TEST_F(SofdecMgrTest, AMovieStandsByHeldPausedAndPlaysToItsEndWhenAsked)
{
    SofdecMgr_Load(0, "a.sfd", 0, SFDTYPE_HOLDMODE);
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_STANDBY);
    EXPECT_EQ(Slot().m_RegistFileNum, 1u);
    EXPECT_TRUE(SofdecMgr_IsPlay(0));
    EXPECT_FALSE(SofdecMgr_IsPlay(1));
    // The analysis runs in the servers, so at least one frame has to pass before the slot can be
    // READY.
    const int analysed = FramesUntil([&] { return Slot().m_PlayMode == SFDPLAY_READY; });
    ASSERT_GE(analysed, 1);
    EXPECT_LE(analysed, 4);
    EXPECT_TRUE(Kit().paused);
    EXPECT_TRUE(Slot().m_SfdData->GetYCCPlaneShader());
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_READY);   // held until asked
    EXPECT_TRUE(SofdecMgr_IsPlay(0));

    SofdecMgr_Play(0);
    Frame(3);   // a frame that catches up: the slots wait
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_READY);
    Frame();
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_PLAY);
    EXPECT_FALSE(Kit().paused);
    EXPECT_NE(SofdecMgr_GetHandle(0), nullptr);

    // 30 movie frames at 30 a second: the end comes after about 60 video frames.
    PxFloat32 last = -1.0f;
    // The condition also watches the frame number, which must not run backwards. Starting last at
    // -1 lets the first reading pass whatever it is.
    const int played = FramesUntil([&] {
        if (!SofdecMgr_IsPlay(0)) return true;
        EXPECT_GE(SofdecMgr_GetFrame(0), last);
        last = SofdecMgr_GetFrame(0);
        return false;
    });
    EXPECT_GE(played, 56);
    EXPECT_LE(played, 64);
    EXPECT_GE(last, 28.0f);
    EXPECT_EQ(SofdecMgr_GetFrame(0), -1.0f);   // no frame once it has ended
    EXPECT_EQ(SofdecMgr_GetHandle(0), nullptr);
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_PLAY);   // the slot keeps its movie until released

    SofdecMgr_Release(0);
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_STOP);
    EXPECT_EQ(Slot().m_SfdData, nullptr);
    Frame();
    EXPECT_FALSE(VlSfdIsExistInstance());   // the movie server deleted it
}

TEST_F(SofdecMgrTest, QueuedFilesPlayOnAndTheLastOneEndsTheMovie)
{
    SofdecMgr_Load(0, "a.sfd", 0, SFDTYPE_HOLDMODE);
    SofdecMgr_LoadNext(0, "b.sfd");
    EXPECT_EQ(Slot().m_RegistFileNum, 2u);
    SofdecMgr_LoadNext(1, "b.sfd");   // an empty slot queues nothing
    EXPECT_EQ(Slot(1).m_SfdData, nullptr);
    // Play is asked for while the first file is still in STANDBY; the request is kept until the
    // slot can start.
    SofdecMgr_Play(0);
    ASSERT_GE(FramesUntil([&] { return Slot().m_PlayMode == SFDPLAY_PLAY; }), 0);
    int second = -1, frames = 0;
    for (; frames < 400 && SofdecMgr_IsPlay(0); ++frames) {
        // Notes only the first frame on which the play cue has reached the second file. Reading it
        // before Frame makes the count the number of frames spent on the first file.
        if (second < 0 && Slot().m_PlayCue == 1) second = frames;
        Frame();
    }
    ASSERT_GT(second, 0);
    EXPECT_GE(second, 58);   // the first file's 30 frames
    EXPECT_LE(second, 64);
    EXPECT_GE(frames - second, 86);   // and the second's 45
    EXPECT_LE(frames - second, 94);
}

TEST_F(SofdecMgrTest, APausedGameFreezesThePlayingMovie)
{
    StartPlaying("b.sfd");
    for (int i = 0; i < 10; ++i) Frame();
    // Both values are compared exactly after the pause, so a single paused frame that still added
    // time would fail the test.
    const PxFloat32 time = Slot().m_PlayTime;
    const PxFloat32 frame = SofdecMgr_GetFrame(0);
    EXPECT_GT(time, 0.0f);

    g_CPauseMgr.PushLevel(1);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(Kit().paused);
    EXPECT_EQ(Slot().m_PlayTime, time);
    EXPECT_EQ(SofdecMgr_GetFrame(0), frame);
    g_CPauseMgr.PopLevel();
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(Kit().paused);
    EXPECT_GT(Slot().m_PlayTime, time);

    const PxFloat32 running = Slot().m_PlayTime;
    // This is the slot's own pause request, separate from the game's pause level, which is back
    // down by now.
    SofdecMgr_Pause(0, 1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(Kit().paused);
    EXPECT_EQ(Slot().m_PlayTime, running);
    SofdecMgr_Play(0);   // playing again clears the pause request
    Frame();
    EXPECT_FALSE(Kit().paused);
}

TEST_F(SofdecMgrTest, OutsideTheGameAMoviePlaysAtTheAttractVolume)
{
    const struct {
        PxSint32 mode;
        PxUint8 step;
        PxSint32 level;
    } cases[] = {
        {MAINMODE_ADVER, 2, -60}, {MAINMODE_ADVER, 4, -960}, {MAINMODE_ADVER, 0, 0}, {MAINMODE_GAME, 4, 0},
    };
    for (const auto& c : cases) {
        ConfigMgr_GetUserEepData()->m_AdverSound = c.step;
        // The mode has to exist before the load for the volume to follow it, and it is deleted in
        // each round so that the next case has a single mode. The last case keeps step 4 but
        // expects 0, which shows that the step is ignored in the game.
        auto* mode = new CModeCtrl(system_.get(), MainModeInitFuncTbl, c.mode);
        SofdecMgr_Load(0, "a.sfd", 0, SFDTYPE_FULL);
        ASSERT_GE(FramesUntil([&] { return Slot().m_PlayMode == SFDPLAY_READY; }), 0);
        EXPECT_EQ(Kit().volume, c.level) << "mode " << c.mode << " step " << int(c.step);
        SofdecMgr_Release(0);
        delete mode;
    }
}

// The quad of each picture type on a wide and a 4:3 screen: corners in the
// order top-left, top-right, bottom-left, bottom-right.
TEST_F(SofdecMgrTest, EachPictureTypeHasItsQuad)
{
    const struct {
        PxUint32 w, h, type;
        PxSint32 sfdType;
        PxFloat32 top, bottom;
    } cases[] = {
        {1360, 768, 20, SFDTYPE_FULL, 0.0f, 768.0f},
        {1360, 768, 20, SFDTYPE_4_3, -96.0f, 864.0f},
        {1360, 768, 20, SFDTYPE_HOLDMODE, -8.888889f, 776.111111f},   // 785.78 high, cut to 785
        {1360, 768, 20, SFDTYPE_HOLDMODE2, 0.0f, 768.0f},
        {1360, 768, 20, 7, -8.888889f, 776.111111f},                  // any other type: HOLDMODE
        {640, 480, 1, SFDTYPE_4_3, 0.0f, 480.0f},
        {640, 480, 1, SFDTYPE_HOLDMODE, 55.111111f, 424.111111f},
    };
    for (const auto& c : cases) {
        Screen(c.w, c.h, c.type);
        new_SofdecMgr(parent_);   // the overhang is taken at construction
        SofdecMgr_Load(1, "a.sfd", 0, c.sfdType);
        // Read straight after the load with no frame run, so the quad must be complete before the
        // movie is analysed. For HOLDMODE, 1360 * 416 / 720 gives 785.78: the top is (768 -
        // 785.78) / 2 = -8.89, while the bottom adds the cut height, -8.89 + 785 = 776.11.
        const VlSfdTextureVertex* v = Slot(1).m_Vtx;
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of the corner index means right, and an index of 2 or more means bottom.
            EXPECT_EQ(v[i].x, (i & 1) ? PxFloat32(c.w) : 0.0f) << c.sfdType;
            EXPECT_NEAR(v[i].y, i >= 2 ? c.bottom : c.top, 1e-3) << c.w << " type " << c.sfdType << " corner " << i;
            EXPECT_EQ(v[i].z, -2.0f);
            EXPECT_EQ(v[i].u, (i & 1) ? 1.0f : 0.0f);
            EXPECT_EQ(v[i].v, i >= 2 ? 1.0f : 0.0f);
            EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
        }
        SofdecMgr_Release(1);
    }
}

TEST_F(SofdecMgrTest, ANameOutsideTheTreeOrAMissingFileLeavesTheSlotEmpty)
{
    // The slot starts out playing, so the first refused name also shows that a failed load drops
    // the movie that was there.
    StartPlaying("a.sfd");
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"../a.sfd", "SofdecMgr: the movie name ../a.sfd is refused"},
        {"#/etc/passwd", "SofdecMgr: the movie name #/etc/passwd is refused"},
        {"@sub/../../a.sfd", "SofdecMgr: the movie name @sub/../../a.sfd is refused"},
        {"missing.sfd", "SofdecMgr: the movie missing.sfd cannot be opened"},
    };
    for (const auto& c : cases) {
        out_.Clear();
        SofdecMgr_Load(0, c.name, 0, SFDTYPE_FULL);
        EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_STOP) << c.name;
        EXPECT_FALSE(SofdecMgr_IsPlay(0)) << c.name;   // the caller moves on at once
        EXPECT_NE(out_.Text().find(c.message), std::string::npos) << out_.Text();
    }
    // A refused name in the queue must leave the loaded movie alone, so the count stays at 1.
    SofdecMgr_Load(0, "a.sfd", 0, SFDTYPE_FULL);
    SofdecMgr_LoadNext(0, "../b.sfd");
    EXPECT_EQ(Slot().m_RegistFileNum, 1u);
}

TEST_F(SofdecMgrTest, BuiltInNamesAreFoundByIndexAndByName)
{
    // The match takes the whole name with its extension: "st1_01.sfd" is found and "st1_01" is
    // not.
    const struct {
        const char* name;
        PxSint32 index;
    } cases[] = {
        {"mov_adv_010_advertize.sfd", 0}, {"mov_st4_040_mini12faled.sfd", 4}, {"st1_01.sfd", 7},
        {"st4_sc_last_after.sfd", 10},    {"st1_01", -1},                     {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(SofdecMgr_FindIndexByName(c.name), c.index) << c.name;
    EXPECT_EQ(SofdecMgr_FindIndexByName(nullptr), -1);
    // The second argument is an integer here, so this loads by index, and the 1 after it asks for
    // looping.
    SofdecMgr_Load(0, 0, 1, SFDTYPE_HOLDMODE);
    EXPECT_EQ(Slot().m_PlayMode, SFDPLAY_STANDBY);
    EXPECT_TRUE(Slot().m_LoopFlag);
}

// Uses no fixture, so it relies on earlier tests having cleared the global pointer in their
// TearDown.
TEST(SofdecMgrFacade, WithoutAManagerCallsDoNothing)
{
    ASSERT_EQ(pSofdecMgr, nullptr);
    SofdecMgr_Load(0, "a.sfd", 0, 0);
    SofdecMgr_Play(0);
    SofdecMgr_Release(0);
    EXPECT_FALSE(SofdecMgr_IsPlay(0));
    EXPECT_EQ(SofdecMgr_GetFrame(0), -1.0f);
    EXPECT_EQ(SofdecMgr_GetHandle(0), nullptr);
}

// The directory of a name by the board's region and the screen's ratio.
class SofdecMgrRegion : public ArcadeServerFixture {
protected:
    // Also runs after a case that stopped halfway, so it repeats the clean-up of the loop;
    // resetting an empty system_ does nothing.
    void TearDown() override
    {
        system_.reset();
        ConfigMgr_Finish();
        JvsMgr_SetAppHooks(nullptr);
        ArcadeServerFixture::TearDown();
    }
    void Cabinet(PxUint8 region, PxUint32 w, PxUint32 h)
    {
        // Static, so that the hooks outlive this call while the manager of the board still points
        // at them.
        static const JvsMgrAppHooks hooks = {
            [] { return PxUint32(1); }, [](unsigned) {}, [] { return PxUint32(1); }, [] { return PxUint32(0); }};
        JvsMgr_SetAppHooks(&hooks);
        Boot(1);
        // Written after Boot and before the movie manager is made, so the booted state carries the
        // region under test.
        Ctx().m_Static.m_Region = region;
        ConfigMgr_Init(w, h);
        system_ = std::make_unique<VlTaskSystem>();
        new_SofdecMgr(new VlTask(system_.get()));
    }
    std::unique_ptr<VlTaskSystem> system_;
};

TEST_F(SofdecMgrRegion, TheFirstCharacterPicksTheDirectory)
{
    // The rows show that @ picks by region, + by screen and # by both, with no prefix picking
    // neither. Regions 1 and 2 give "us", 0 and 3 give nothing, and a 640 x 480 screen adds
    // "_vga". So # in region 2 at 640 x 480 gives "us_vga".
    const struct {
        PxUint8 region;
        PxUint32 w, h;
        const char* name;
        const char* dir;
    } cases[] = {
        {0, 640, 480, "@a.sfd", "fsys+/sfd/"},        {0, 640, 480, "#a.sfd", "fsys+/sfd/_vga"},
        {0, 1360, 768, "#a.sfd", "fsys+/sfd/"},       {1, 1360, 768, "#a.sfd", "fsys+/sfd/us"},
        {2, 640, 480, "#a.sfd", "fsys+/sfd/us_vga"},  {2, 640, 480, "+a.sfd", "fsys+/sfd/_vga"},
        {1, 640, 480, "@a.sfd", "fsys+/sfd/us"},      {3, 640, 480, "@a.sfd", "fsys+/sfd/"},
        {1, 640, 480, "a.sfd", "fsys+/sfd/"},
    };
    for (const auto& c : cases) {
        Cabinet(c.region, c.w, c.h);
        char dir[64] = {};
        const char* file = nullptr;
        ASSERT_TRUE(pSofdecMgr->MakePath(c.name, dir, sizeof dir, &file)) << c.name;
        EXPECT_STREQ(dir, c.dir) << "region " << int(c.region) << " " << c.w << " " << c.name;
        EXPECT_STREQ(file, "a.sfd");
        // Each case boots its own board, so the manager, the settings and the board are taken down
        // in reverse order before the next.
        system_.reset();
        ConfigMgr_Finish();
        Stop();
    }
}

}  // namespace
