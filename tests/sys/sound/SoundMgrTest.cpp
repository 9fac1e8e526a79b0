// The sound manager over the sound library and the kit stand-in: categories
// and ports, handles, the attract volume, fades over the clock, packs and the
// request log.
#include "ConfigMgr.h"
#include "ModeCtrl.h"
#include "PxCaptureOutput.h"
#include "SoundRig.h"
#include "TkAdxPort.h"
#include "TkSePackageManager.h"
#include "harw/PxClock.h"
#include "task/VlTask.h"

#include "KitAudio.h"
#include "KitStream.h"
#include "NotAFile.h"

#include <csignal>
#include <filesystem>
#include <memory>

namespace {

// Drives the sound manager over a temporary data tree and a fake clock, and checks each request
// where it takes effect: in the manager's port, in the ADX channel's level, or in the unit that
// plays an effect cue. A play returns a handle made of player, category, port and magic, and later
// calls find the play through it. Much of the port state follows the library only when the servers
// run, so the tests step frames between a request and the check of its outcome. Tests that need an
// operator setting or a main mode build a cabinet first.
class SoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock goes in before the rig starts, so the bring-up already runs on it; the
        // source it replaces is kept for TearDown.
        previousClock_ = PxClockSetSource(&clock_);
        rig_.Start();
        ASSERT_NE(pSoundMgr, nullptr);
        // Drops the start-up messages, so that a later search of the output finds what the test
        // itself caused.
        out_.Clear();
    }
    // Undoes things in reverse: the task system with its mode controller goes first, while the
    // configuration and the sound manager are still up, and the clock source is put back after the
    // rig has stopped using the fake one.
    void TearDown() override
    {
        system_.reset();
        ConfigMgr_Finish();
        rig_.Stop();
        PxClockSetSource(previousClock_);
    }
    // The clock moves before the servers run, so each turn sees one more vsync period gone by. The
    // other order would serve the first frame with no time passed.
    void Frame()
    {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        rig_.Frame();
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A mode controller in the given main mode, and the operator's attract step.
    void Cabinet(PxSint32 mode, PxUint8 attractStep)
    {
        ConfigMgr_Init(1360, 768);
        ConfigMgr_DeviceStart();
        // The step is written before the mode controller exists, so the first play in the new mode
        // already finds it.
        ConfigMgr_GetUserEepData()->m_AdverSound = attractStep;
        system_ = std::make_unique<VlTaskSystem>();
        new CModeCtrl(system_.get(), MainModeInitFuncTbl, mode);   // the task system owns it
    }
    // The result is dereferenced unchecked, so the pair must exist. The port is an index within
    // its category, not the library's channel: port 0 of category 1 is ADX channel 3.
    const CSoundMgr::PORT& Port(PxSint32 category, PxSint32 port) { return *pSoundMgr->GetCategoryPort(category, port); }
    // Takes the library's unit number, which is a port's "no" and not its index. Category 4 starts
    // at unit 4, so its port 1 is unit 5; in category 3 the two numbers agree.
    static KitAuPlayerInfo Unit(PxSint32 unit)
    {
        auto* se = static_cast<TkSePackageManager10Harw*>(_TkSystemGetSePackageManager());
        return KitAuGetPlayerInfo(se->GetUnitPlayer(PxUint32(unit)));
    }

    // Declared before the rig, so it is destroyed after it.
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
    SoundRig rig_;
    PxCaptureOutput out_;
    // Null until Cabinet runs; it owns the mode controller, so resetting it also removes the mode.
    std::unique_ptr<VlTaskSystem> system_;
};

TEST_F(SoundMgrTest, CategoriesShareOutTheLibrarysChannels)
{
    // Port numbers run on from category to category within one player: 3 + 4 + 1 ports make ADX
    // channels 0 to 7, and 4 + 48 + 2 make effect units 0 to 53. Both fit what the rig asks for,
    // 10 channels and 64 units. A change to one count shifts the first number of the later
    // categories of that player.
    const struct {
        PxSint32 player;
        PxUint32 ports;
        PxSint32 first, freeStat;
    } expect[CATEGORY_COUNT] = {
        {SND_PLAYER_ADX, 3, 0, 5}, {SND_PLAYER_ADX, 4, 3, 5}, {SND_PLAYER_ADX, 1, 7, 5},
        {SND_PLAYER_SE, 4, 0, 0},  {SND_PLAYER_SE, 48, 4, 0}, {SND_PLAYER_SE, 2, 52, 0},
    };
    for (PxSint32 c = 0; c < PxSint32(CATEGORY_COUNT); ++c) {
        const CSoundMgr::CATEGORY* cat = pSoundMgr->GetCategory(c);
        ASSERT_NE(cat, nullptr);
        EXPECT_EQ(cat->playerType, expect[c].player) << c;
        ASSERT_EQ(cat->portNum, expect[c].ports) << c;
        EXPECT_EQ(cat->volume.req, 1.0f);
        EXPECT_EQ(cat->volume.cur, 1.0f);
        for (PxUint32 i = 0; i < cat->portNum; ++i) {
            EXPECT_EQ(cat->ports[i].no, expect[c].first + PxSint32(i)) << c;
            EXPECT_EQ(cat->ports[i].stat, expect[c].freeStat) << c;
        }
    }
    for (PxSint32 port = 0; port < SND_ADX_PORT_NUM; ++port) EXPECT_TRUE(TkAdxHandleCheck(port)) << port;
}

TEST_F(SoundMgrTest, VolumesBecomeLevelsInTenthsOfADecibel)
{
    // The level is 200 x log10(volume), cut towards zero and held at -960 or above. 0.7 gives
    // -30.98 and so -30, not -31; 1e-8 would give -1600 and stops at the floor. Zero and negative
    // volumes, which have no logarithm, go to the floor too.
    const struct {
        PxFloat32 volume;
        PxSint32 level;
    } cases[] = {{1.0f, 0}, {0.5f, -60}, {0.1f, -200}, {0.7f, -30}, {0.0f, -960}, {1e-8f, -960}, {-1.0f, -960}};
    for (const auto& c : cases) EXPECT_EQ(SoundMgr_VolumeToLevel(c.volume), c.level) << c.volume;

    const sndHandle h = SoundMgr_Play(SND_BGM_03_ADX, 0.5f);
    ASSERT_TRUE(h.is_valid());
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -60);
    SoundMgr_SetVolume(h, 0.1f);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -200);
    // The port keeps the volume as it was asked for; the level is derived from it for the library.
    EXPECT_EQ(Port(0, 0).volume, 0.1f);
}

TEST_F(SoundMgrTest, FourVoicesPlayAtOnceAndAFifthWaitsForOneToEnd)
{
    sndHandle h[4];
    for (PxSint32 i = 0; i < 4; ++i) {
        h[i] = SoundMgr_Play(SND_VOICE_ALERT_M_01 + i);
        ASSERT_TRUE(h[i].is_valid()) << i;
        EXPECT_EQ(h[i].player, PxUint32(SND_PLAYER_ADX));
        EXPECT_EQ(h[i].category, 1u);
        EXPECT_EQ(h[i].port, PxUint32(i));
        // The state right after the call, before any server turn.
        EXPECT_EQ(Port(1, i).stat, SND_ADX_STAT_HANDED);
    }
    EXPECT_NE(h[0].magic, h[1].magic);
    // With all four ports taken the new play is refused; no running voice is cut off to make room.
    EXPECT_FALSE(SoundMgr_Play(SND_VOICE_ALERT_M_01 + 4).is_valid());
    Frames(2);
    EXPECT_EQ(KitAdxtGetInfo(_TkAdxPortGet(3)->GetAdxt()).stat, ADXT_STAT_PLAYING);
    // Partition 1 is the voice archive, and file 0 belongs to the first voice row. Channel 3 is
    // the first voice port, since the music category holds channels 0 to 2.
    EXPECT_STREQ(KitAdxtGetInfo(_TkAdxPortGet(3)->GetAdxt()).source, "afs:1:0");
    EXPECT_FALSE(SoundMgr_Play(SND_VOICE_ALERT_M_01 + 4).is_valid());

    // The voices are three seconds long: the server frees their ports when
    // the library reports them ended.
    Frames(185);
    EXPECT_EQ(Port(1, 0).stat, SND_ADX_STAT_END);
    const sndHandle fifth = SoundMgr_Play(SND_VOICE_ALERT_M_01 + 4);
    ASSERT_TRUE(fifth.is_valid());
    // The search starts again at the first free port, so the fifth voice gets the port of the
    // first.
    EXPECT_EQ(fifth.port, 0u);
#if PX_DEBUG
    const std::string log = rig_.Log();
    // The first voice is row 399 of the sound table, so the refused request is 399 + 4 = 403.
    EXPECT_NE(log.find("[Port not found]\tcategory=1\treqID=403\n"), std::string::npos);
    EXPECT_NE(log.find("[Release]\thandle=0x"), std::string::npos);
#endif
}

TEST_F(SoundMgrTest, AStaleHandleLeavesTheLaterPlayRunning)
{
    const sndHandle first = SoundMgr_Play(SND_SYS_COIN_01);
    ASSERT_TRUE(first.is_valid());
    EXPECT_EQ(first.player, PxUint32(SND_PLAYER_SE));
    Frame();
    EXPECT_EQ(Unit(0).status, CRIAUPLY_STATUS_PLAYING);
    SoundMgr_Stop(first);
    // A stop by handle turns the port idle within the call, so the next play can have it without a
    // frame between. SoundMgr_StopAll differs: there the state changes at the next service.
    EXPECT_EQ(Port(3, 0).stat, SND_SE_STAT_IDLE);
    const sndHandle second = SoundMgr_Play(SND_SYS_COIN_02);
    ASSERT_TRUE(second.is_valid());
    EXPECT_EQ(second.port, first.port);
    Frame();
    // Both handles name the same player, category and port, so the magic alone tells them apart.
    // Without that comparison these two calls would stop and mute the second coin sound.
    SoundMgr_Stop(first);
    SoundMgr_SetVolume(first, 0.0f);
    EXPECT_EQ(Unit(0).status, CRIAUPLY_STATUS_PLAYING);
    EXPECT_EQ(Unit(0).cueId, 1u);
    EXPECT_EQ(Unit(0).volume, 1.0f);
    EXPECT_EQ(Port(3, 0).stat, SND_SE_STAT_PLAY);
    SoundMgr_Stop(second);
    Frame();
    EXPECT_EQ(Unit(0).status, CRIAUPLY_STATUS_STOP);
}

// The manager's server turn runs in the server glue's timed group, and its
// own mask bit (0x100) skips it.
TEST_F(SoundMgrTest, TheServerTurnFollowsItsMaskBit)
{
    const sndHandle coin = SoundMgr_Play(SND_SYS_COIN_01);
    ASSERT_TRUE(coin.is_valid());
    for (int i = 0; i < 60; ++i) {
        clock_.Advance(PX_CLOCK_VSYNC_MICRO);
        // The mask is the one the rig's Frame passes, with the manager's bit added: the clock and
        // the library go on while the manager does not look. The library's unit can thus reach its
        // end with the port still marked as playing.
        UserServerExecute(0xE0 | 0x100);
    }
    EXPECT_EQ(Unit(0).status, CRIAUPLY_STATUS_PLAYEND);   // the cue lasts 800 ms
    EXPECT_EQ(Port(3, 0).stat, SND_SE_STAT_PLAY);          // not seen yet
    // The same turn without the extra bit; now the manager reads the unit's state and updates the
    // port.
    Frame();
    EXPECT_EQ(Port(3, 0).stat, SND_SE_STAT_STOP);
}

// Handles come from scripts as integers: one that names no port of its
// category is refused, whatever the configuration.
TEST_F(SoundMgrTest, HandlesOutOfRangeAreRefused)
{
    const sndHandle music = SoundMgr_Play(SND_BGM_03_ADX);
    ASSERT_TRUE(music.is_valid());
    Frame();
    // The bad handles carry the magic of the running music, so each is refused for the field that
    // is wrong and not for a stale magic.
    const PxUint32 magic = music.magic;
    const sndHandle bad[] = {
        sndHandle(0, 7, 0, magic),                      // no category 7
        sndHandle(0, 2, 1, magic),                      // category 2 has one port
        sndHandle(1, 0, 0, magic),                      // category 0 plays ADX ports
        sndHandle(PxSint32(music.value | 0x10000000)),  // bits above the magic
        sndHandle(PxSint32(0x7FFFFFFF)),
    };
    for (const sndHandle h : bad) {
        out_.Clear();
        SoundMgr_Stop(h);
        SoundMgr_SetVolume(h, 0.0f);
        SoundMgr_AutoFadeStart(h, 10, 0.0f, 1);
        EXPECT_NE(out_.Text().find("is out of range"), std::string::npos) << std::hex << h.value;
    }
    SoundMgr_Stop(sndHandle());   // the invalid handle: nothing, quietly
    Frame();
    // The music still plays at full level with no fade, so none of the stop, volume and fade calls
    // above got through to a port.
    EXPECT_EQ(Port(0, 0).stat, ADXT_STAT_PLAYING);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), 0);
    EXPECT_FALSE(TkAdxAutoFadeCheck(0));
}

TEST_F(SoundMgrTest, RequestsOutsideTheTableAreRefused)
{
    // One below the first row, one past the last, and one far beyond: both edges of the table are
    // tested.
    for (const PxSint32 req : {PxSint32(-1), PxSint32(SE_PROPERTY_TBL_NUM), PxSint32(100000)}) {
        out_.Clear();
        EXPECT_FALSE(SoundMgr_Play(req).is_valid());
        EXPECT_NE(out_.Text().find("CSoundMgr::Play : reqID is over to range"), std::string::npos);
    }
    // An unknown name looks up as -1, which Play then refuses like any other number outside the
    // table.
    EXPECT_FALSE(SoundMgr_Play(SoundMgr_StringToID("SND_NO_SUCH_SOUND")).is_valid());
    out_.Clear();
    EXPECT_FALSE(SoundMgr_PlayPort(SND_P_SHOOT_LOOP, 2).is_valid());   // category 5 has ports 0 and 1
    EXPECT_NE(out_.Text().find("port 2 is over to range"), std::string::npos);
}

// Outside the game mode music, voices and effects play at the operator's
// attract volume; the system sounds and the game mode keep their own.
TEST_F(SoundMgrTest, OutsideTheGameSoundsPlayAtTheAttractVolume)
{
    // Steps 0 to 4 stand for 1.0, 0.7, 0.5, 0.3 and 0.0. Each play asks for 0.5, and the attract
    // volume replaces that instead of scaling it: step 0 gives 1.0, not 0.5, and step 3 gives 0.3,
    // not 0.15. The two rows that keep 0.5 at step 4 are the game mode and a system sound.
    const struct {
        PxSint32 mode;
        PxUint8 step;
        PxSint32 req;
        PxFloat32 expected;
    } cases[] = {
        {MAINMODE_ADVER, 0, SND_BGM_03_ADX, 1.0f},   {MAINMODE_ADVER, 4, SND_BGM_03_ADX, 0.0f},
        {MAINMODE_ADVER, 2, SND_VOICE_ALERT_M_01, 0.5f}, {MAINMODE_GAME, 4, SND_BGM_03_ADX, 0.5f},
        {MAINMODE_ADVER, 3, SND_P_RELOAD, 0.3f},      {MAINMODE_ADVER, 4, SND_SYS_COIN_01, 0.5f},
        {MAINMODE_PRELOAD, 1, SND_P_RELOAD, 0.7f},
    };
    for (const auto& c : cases) {
        Cabinet(c.mode, c.step);
        const sndHandle h = SoundMgr_Play(c.req, 0.5f);
        ASSERT_TRUE(h.is_valid()) << c.req;
        const CSoundMgr::PORT& port = Port(h.category, h.port);
        EXPECT_EQ(port.volume, c.expected) << c.req << " in mode " << c.mode;
        if (h.player == SND_PLAYER_ADX) {
            EXPECT_EQ(TkAdxVolumeDirectGet(port.no, -1), SoundMgr_VolumeToLevel(c.expected)) << c.req;
        } else {
            // An ADX level can be read straight after the play; the unit's volume is read after a
            // served frame.
            Frame();
            EXPECT_FLOAT_EQ(Unit(port.no).volume, c.expected) << c.req;
        }
        SoundMgr_Stop(h);
        // Each case gets a new cabinet, so the task system goes before the configuration it was
        // built on, in the order TearDown uses.
        system_.reset();
        ConfigMgr_Finish();
    }
    // Without a mode controller the requested volume holds.
    const sndHandle h = SoundMgr_Play(SND_BGM_04_ADX, 0.5f);
    EXPECT_EQ(TkAdxVolumeDirectGet(Port(0, h.port).no, -1), -60);
}

// The fade follows the library's squared curve, one step per served frame:
// a port at 0.5 (level -60) fades from rate 0.75.
TEST_F(SoundMgrTest, AFadeStepsOverTheFramesAndStopsThePlay)
{
    const sndHandle h = SoundMgr_Play(SND_BGM_ADVERTISE_ADX);
    ASSERT_TRUE(h.is_valid());
    const PxSint32 no = Port(0, h.port).no;
    Frame();
    SoundMgr_SetVolume(h, 0.5f);
    EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), -60);
    SoundMgr_AutoFadeStart(h, 3, 0.0f, 1);
    EXPECT_TRUE(TkAdxAutoStopCheck(no));
    SoundMgr_SetVolume(h, 1.0f);   // ignored while it fades out
    // A fade towards a stop cannot be replaced either. If this one took hold, the sound would come
    // back up and its port would not be released.
    SoundMgr_AutoFadeStart(h, 60, 1.0f, 0);
    EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), -60);
    // The level is -960 x (1 - rate)^2. Level -60 is rate 0.75, as 0.25 squared x 960 is 60. Three
    // frames down to 0 take 0.25 each: rate 0.5 gives -240, 0.25 gives -540 and 0 gives -960.
    const PxSint32 levels[] = {-240, -540, -960};
    for (const PxSint32 level : levels) {
        Frame();
        EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), level);
    }
    EXPECT_EQ(Port(0, h.port).stat, SND_ADX_STAT_END);   // stopped and released in that frame
    EXPECT_FALSE(TkAdxAutoFadeCheck(no));
#if PX_DEBUG
    const std::string log = rig_.Log();
    const std::string handle = [&] {
        char t[16];
        std::snprintf(t, sizeof t, "0x%08x", unsigned(h.value));
        return std::string(t);
    }();
    // The part that the play, fade, ignored fade and release lines share after the handle; the
    // ignored volume line carries just the magic.
    const std::string tail = "\t(\tplayer=0\tcategory=0\tport=" + std::to_string(h.port) +
                             "\tmagic=" + std::to_string(h.magic) + "\t)";
    // 17 is the table row of SND_BGM_ADVERTISE_ADX.
    EXPECT_NE(log.find("[Play]\treqID=17\thandle=" + handle + tail + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[Fade]\thandle=" + handle + tail + "\tframe=3\tvolume=0.000000\tstop=1\n"), std::string::npos);
    EXPECT_NE(log.find("[IgnoreSetVolume]\tmagic=" + std::to_string(h.magic) + "\n"), std::string::npos);
    EXPECT_NE(log.find("[IgnoreAutoFade]\thandle=" + handle + tail + "\tframe=60\tvolume=1.000000\tstop=0\n"),
              std::string::npos);
    EXPECT_NE(log.find("[Release]\thandle=" + handle + tail + "\n"), std::string::npos);
#endif
}

// A fade of one frame or fewer (a stage script's count may be 0 or negative)
// sets the volume at once, by handle and by category, and leaves no fade that
// would hold the port.
TEST_F(SoundMgrTest, AFadeOfOneFrameOrFewerSetsTheVolumeAtOnce)
{
    // INT32_MIN is included because it has no positive counterpart: code that negates the count or
    // subtracts from it would overflow.
    for (const PxSint32 frames : {1, 0, -1, -30, INT32_MIN}) {
        SCOPED_TRACE(frames);
        const sndHandle h = SoundMgr_Play(SND_BGM_ADVERTISE_ADX);
        ASSERT_TRUE(h.is_valid());
        const PxSint32 no = Port(0, h.port).no;
        Frame();
        // The fade's end in the library's curve: -960 x (1 - 0.5)^2, -960 x (1 - 0.1)^2.
        SoundMgr_AutoFadeStart(h, frames, 0.5f, 1);
        // A fade's end is not the same as a set volume: 0.5 ends at -240 on the fade curve, while
        // SoundMgr_SetVolume with 0.5 gives -60.
        EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), -240);
        EXPECT_FALSE(TkAdxAutoFadeCheck(no));
        SoundMgr_AutoFadeStartCategory(0, frames, 0.1f, 0);
        // 960 x 0.81 is 777.6, cut towards zero.
        EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), -777);
        EXPECT_FALSE(TkAdxAutoFadeCheck(no));
        // Frees the port for the next round. The music category has three ports for five rounds,
        // so plays left running would use them up.
        SoundMgr_Stop(h);
        Frame();
    }
}

TEST_F(SoundMgrTest, EffectsDoNotFade)
{
    const sndHandle h = SoundMgr_Play(SND_P_RELOAD, 0.5f);
    ASSERT_TRUE(h.is_valid());
    Frame();
    out_.Clear();
    SoundMgr_AutoFadeStart(h, 10, 0.0f, 1);
    // Category 5 belongs to the effect player as well, so the category form of the fade meets a
    // player that cannot fade.
    SoundMgr_AutoFadeStartCategory(5, 10, 0.0f, 1);
    EXPECT_NE(out_.Text().find("CSoundMgr::AutoFadeStart is not support criAudio"), std::string::npos);
    Frames(3);
    EXPECT_FLOAT_EQ(Unit(Port(4, h.port).no).volume, 0.5f);
}

TEST_F(SoundMgrTest, CategoryOperationsReachEveryPort)
{
    const sndHandle a = SoundMgr_Play(SND_P_RELOAD);
    const sndHandle b = SoundMgr_Play(SND_P_PULLBOW);
    ASSERT_TRUE(a.is_valid() && b.is_valid());
    Frame();
    SoundMgr_SetVolumeCategory(4, 0.25f);
    // The two effects took ports 0 and 1 of category 4, which are units 4 and 5.
    EXPECT_FLOAT_EQ(Unit(4).volume, 0.25f);
    EXPECT_FLOAT_EQ(Unit(5).volume, 0.25f);
    // The last of the 48 ports has nothing playing, yet it takes the new volume as well.
    EXPECT_EQ(Port(4, 47).volume, 0.25f);
    SoundMgr_StopAll();
    EXPECT_EQ(Port(4, 0).stat, SND_SE_STAT_PLAY);   // the states follow at the next service
    Frame();
    EXPECT_EQ(Port(4, 0).stat, SND_SE_STAT_STOP);
    EXPECT_EQ(Port(4, 1).stat, SND_SE_STAT_STOP);
}

// With the master volumes applied, the service brings a category's requested
// volume onto its ports and makes it the current scale of later plays and
// handle volumes; a category volume is set as it stands, without the scale.
TEST_F(SoundMgrTest, TheServiceAppliesTheRequestedCategoryVolume)
{
    // The flag is negative: 0 turns the master volumes on.
    SoundMgr_SetNotApplyMasterVolume(0);
    // "req" is the volume asked for and "cur" the scale in use. Writing "req" changes nothing
    // audible until the service has run.
    pSoundMgr->CategoryVolume(0)->req = 0.5f;
    const sndHandle a = SoundMgr_Play(SND_BGM_ADVERTISE_ADX);
    ASSERT_TRUE(a.is_valid());
    const PxSint32 na = Port(0, a.port).no;
    EXPECT_EQ(TkAdxVolumeDirectGet(na, -1), 0) << "the scale is still 1 before the service";
    Frame();
    EXPECT_EQ(TkAdxVolumeDirectGet(na, -1), -60);
    EXPECT_FLOAT_EQ(pSoundMgr->CategoryVolume(0)->cur, 0.5f);
    EXPECT_FLOAT_EQ(Port(0, a.port).volume, 1.0f) << "the port keeps its own volume";
    const sndHandle b = SoundMgr_Play(SND_BGM_03_ADX);
    ASSERT_TRUE(b.is_valid());
    const PxSint32 nb = Port(0, b.port).no;
    // No frame is needed here: the scale is already 0.5 when this play starts, so 1.0 x 0.5 gives
    // -60 at once.
    EXPECT_EQ(TkAdxVolumeDirectGet(nb, -1), -60);
    SoundMgr_SetVolume(a, 0.5f);
    EXPECT_EQ(TkAdxVolumeDirectGet(na, -1), -120);   // 0.5 x 0.5
    SoundMgr_SetVolumeCategory(0, 1.0f);
    // With the scale still at 0.5 a scaled volume would read -60; level 0 shows that the category
    // call bypasses it.
    EXPECT_EQ(TkAdxVolumeDirectGet(na, -1), 0);
    EXPECT_EQ(TkAdxVolumeDirectGet(nb, -1), 0);
}

// A category fade leaves a port that already fades towards a stop on its way.
TEST_F(SoundMgrTest, ACategoryFadeLeavesAPortFadingOut)
{
    const sndHandle h = SoundMgr_Play(SND_BGM_ADVERTISE_ADX);
    ASSERT_TRUE(h.is_valid());
    const PxSint32 no = Port(0, h.port).no;
    Frame();
    SoundMgr_AutoFadeStart(h, 3, 0.0f, 1);
    // Asks for the opposite of the running fade: up to full volume, over 60 frames, without a
    // stop. Had it replaced that fade, the port would be neither silent nor released three frames
    // later.
    SoundMgr_AutoFadeStartCategory(0, 60, 1.0f, 0);
    EXPECT_TRUE(TkAdxAutoStopCheck(no));
    Frames(3);
    EXPECT_EQ(TkAdxVolumeDirectGet(no, -1), -960);
    EXPECT_EQ(Port(0, h.port).stat, SND_ADX_STAT_END);
}

TEST_F(SoundMgrTest, AStagePackLoadsIntoItsSlotAndIsReleased)
{
    // The rig has filled slots 0 and 1 with the system and common packs; slot 2 is left for a
    // stage pack.
    EXPECT_FALSE(SoundMgr_SeIsEntryPack(2));
    EXPECT_FALSE(SoundMgr_Play(SND_JEEP_SLOW).is_valid());   // its pack is not loaded
    ASSERT_EQ(SoundMgr_SeEntryPack("se+", "Stage_1.cbc", 2), 1);
    EXPECT_TRUE(SoundMgr_SeIsEntryPack(2));
    const sndHandle h = SoundMgr_Play(SND_JEEP_SLOW);
    ASSERT_TRUE(h.is_valid());
    Frame();
    const KitAuPlayerInfo unit = Unit(Port(h.category, h.port).no);
    EXPECT_EQ(unit.status, CRIAUPLY_STATUS_PLAYING);
    EXPECT_EQ(unit.cueId, PxUint32(SE_PROPERTY_TBL[SND_JEEP_SLOW].acxno));

    SoundMgr_SeFreePack(2);
    EXPECT_FALSE(SoundMgr_SeIsEntryPack(2));
    // Read without a frame between: freeing the pack stops the voices that use it within the call.
    EXPECT_EQ(Unit(Port(h.category, h.port).no).status, CRIAUPLY_STATUS_STOP);   // its voice went with it
    EXPECT_FALSE(SoundMgr_Play(SND_JEEP_SLOW).is_valid());
    ASSERT_EQ(SoundMgr_SeEntryPack("se+", "Stage_2.cbc", 2), 1);   // the slot takes the next stage's pack
    EXPECT_TRUE(SoundMgr_Play(SND_PBOAT_IDLE).is_valid());
    SoundMgr_SeFreePackAll();
    // Freeing all packs takes the system pack too, so even the coin sound is refused afterwards.
    EXPECT_FALSE(SoundMgr_SeIsEntryPack(0));
    EXPECT_FALSE(SoundMgr_Play(SND_SYS_COIN_01).is_valid());
}

TEST_F(SoundMgrTest, APackThatCannotBeLoadedLeavesItsSlotEmpty)
{
    const auto se = rig_.root_ / "se" / "harw";
    {
        // Chunks whose header claims more than the file holds.
        std::vector<uint8_t> pack = MkfsPack(MkfsPackCues("Stage_3.cbc"));
        // Two copies are damaged in different header bytes, so that each wrong claim is met
        // separately.
        std::vector<uint8_t> longSize = pack, longHead = pack;
        longSize[4] = 0xFF;
        longSize[5] = 0xFF;
        longHead[8] = 0xF0;
        kitmedia::WriteFile((se / "LongSize.cbc").string(), longSize);
        kitmedia::WriteFile((se / "LongHead.cbc").string(), longHead);
        kitmedia::WriteFile((se / "Short.cbc").string(), std::vector<uint8_t>(pack.begin(), pack.begin() + 12));
        kitmedia::WriteFile((se / "Empty.cbc").string(), {});
    }
    // "../harw/Stage_3.cbc" leads back to a pack that exists and loads at the end of this test, so
    // it is refused for its form and not because the file is absent.
    const char* refused[] = {"Missing.cbc", "../harw/Stage_3.cbc", "/etc/passwd", "..", "LongSize.cbc",
                             "LongHead.cbc", "Short.cbc", "Empty.cbc", ""};
    for (const char* name : refused) {
        out_.Clear();
        EXPECT_EQ(SoundMgr_SeEntryPack("se+", name, 2), 0) << name;
        EXPECT_FALSE(SoundMgr_SeIsEntryPack(2)) << name;
        EXPECT_NE(out_.Text().find("CSoundMgr::SeEntryPack : se+"), std::string::npos) << name;
    }
    EXPECT_EQ(SoundMgr_SeEntryPack("se+", nullptr, 2), 0);
    // A good pack still loads after all the refusals, so a failed load leaves nothing behind that
    // blocks the slot.
    EXPECT_EQ(SoundMgr_SeEntryPack("se+", "Stage_3.cbc", 2), 1);
}

TEST_F(SoundMgrTest, AnAdxPackNameMustStayInTheDataTree)
{
    // The first two names are refused for their form, before a read. The third is well formed and
    // fails at the read, so its message shows the name with the drive in front.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"../bgm/bgm.afs", "CSoundMgr::AcxEntryPack : ../bgm/bgm.afs is not a name in the data tree"},
        {"/etc/passwd", "CSoundMgr::AcxEntryPack : /etc/passwd is not a name in the data tree"},
        {"missing.acx", "CSoundMgr::AcxEntryPack : se+missing.acx cannot be read"},
    };
    for (const auto& c : cases) {
        out_.Clear();
        EXPECT_EQ(SoundMgr_AcxEntryPack(c.name), 0);
        EXPECT_NE(out_.Text().find(c.message), std::string::npos) << out_.Text();
    }
    // None of the three loads succeeded, so there is no pack to free and the call returns 0.
    EXPECT_EQ(SoundMgr_AcxFreePack(), 0);
}

#if PX_DEBUG
TEST(SoundMgrDeathTest, ASecondPackIntoAUsedSlotStops)
{
    SoundRig rig;
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    rig.Start();
    // A death test matches the standard error output, so dup2 sends the child's standard output
    // there too. The child alone is redirected and ends; the rig in the parent stays up for the
    // next check. Slot 1 already holds the common pack from the rig's start.
    EXPECT_DEATH((dup2(2, 1), SoundMgr_SeEntryPack("se+", "Common.cbc", 1)), "ASSERT! \"m_cbcData\\[bankNo\\] == NULL\"");
    EXPECT_DEATH((dup2(2, 1), SoundMgr_SeEntryPack("se+", "Stage_1.cbc", 3)),
                 "ASSERT! \"\\(unsigned\\)bankNo < AU_BANK_NUM_MAX\"");
    // Categories run from 0 to 5, so 6 is the first number past the end.
    EXPECT_DEATH((dup2(2, 1), SoundMgr_StopCategory(6)), "ASSERT! \"categoryNo < CATEGORY_COUNT\"");
    rig.Stop();
    PxClockSetSource(previous);
}

// The request log is "sound.log" in the working directory; a directory or a
// named pipe in its place sends it to the standard output instead, without
// waiting for a reader.
TEST(SoundMgrLog, ADirectoryOrAPipeInPlaceOfTheLogSendsItToTheStandardOutput)
{
    PxFakeClock clock;
    PxClockSource* previous = PxClockSetSource(&clock);
    void (*pipeSignal)(int) = std::signal(SIGPIPE, SIG_IGN);   // a failing write reports, not ends the run
    for (const char* kind : {"file", "dir", "pipe"}) {
        SoundRig rig;
        // The manager is left out of the start-up, so that the directory or pipe is in place
        // before SoundMgr_Init opens the log.
        rig.Start(false);
        // A relative name is enough, because the rig has made its tree the working directory.
        const std::string log = "sound.log";
        if (kind[0] == 'd') std::filesystem::create_directory(log);
        if (kind[0] == 'p') {
            ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
        }
        std::string written;
        // The manager starts inside this call, which tells whether opening the log waited for a
        // reader and collects what reached the pipe.
        EXPECT_FALSE(WriterWaitsOnPipe(log, [] { SoundMgr_Init(); }, &written)) << kind;
        EXPECT_TRUE(written.empty()) << kind;
        testing::internal::CaptureStdout();
        // No pack is loaded in this rig; a voice is streamed from the archive, so it can play
        // without one.
        EXPECT_TRUE(SoundMgr_Play(SND_VOICE_ALERT_M_01).is_valid()) << kind;
        const std::string shown = testing::internal::GetCapturedStdout();
        const bool toFile = kind[0] == 'f';
        EXPECT_EQ(shown.find("[Play]\treqID=") != std::string::npos, !toFile) << kind << ": " << shown;
        // Log opens regular files only, so for the directory and the pipe it returns an empty text
        // and does not block on the pipe.
        EXPECT_EQ(rig.Log().find("[Play]\treqID=") != std::string::npos, toFile) << kind;
        rig.Stop();
    }
    std::signal(SIGPIPE, pipeSignal);
    PxClockSetSource(previous);
}
#endif

}  // namespace
