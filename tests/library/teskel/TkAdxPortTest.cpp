/*
 * Drives the ADX port functions against a simulated media kit and compares what a port reports
 * with what the kit's player holds. Each test makes a player on a numbered port, mostly starts a
 * stream written for that test, then steps time with Frame() and reads back status, sample
 * position, volume or pan. Time moves only through those frames of 16666 µs, so the sample counts
 * and end frames are exact. A file play spends its first frame preparing and starts its clock on
 * the second, which is why many waits are written as 2 + n. Ports, the open-file count and the
 * captured output text are shared state, so tests that change the sound system stop and start it
 * themselves.
 */
#include "TkAdxPort.h"
#include "TkTestFixture.h"

#include "KitStream.h"

#include <cmath>
#include <vector>

namespace {

class TkAdxPortTest : public TkTestFixture {
protected:
    // The ASSERT inside returns only from this helper, so after a failed create the calling test
    // still runs on. Calling it again on the same port replaces the player there.
    void CreateStereo(PxSint32 port = 0)
    {
        ASSERT_EQ(TkAdxHandleCreate(port, 2, 48000, 1, nullptr, 0, 0), TK_SUCCESS);
    }
    // Returns a snapshot by value: read it again after each change or frame. The port must exist
    // and hold an ADX player. An AIX port is read through GetAixp and KitAixpGetInfo instead.
    KitStreamPlayerInfo Adxt(PxSint32 port = 0) { return KitAdxtGetInfo(_TkAdxPortGet(port)->GetAdxt()); }
};

// One row of inputs and the exact byte count expected. With tracks at 0 the size is that of a
// single ADX player. With tracks above 0 the per-track size is multiplied by the track count and a
// fixed 64 bytes are added.
struct WorkCase {
    PxSint32 ch, stm, freq;
    PxBool   b3D;
    PxSint32 tracks;
    PxUint32 size;
};

TEST_F(TkAdxPortTest, WorkAreaSizeFollowsThePlayerShape)
{
    const WorkCase cases[] = {
        {2, 1, 48000, 0, 0, 143844},   // B(2) = 110592, + 16576 × 2 + 100
        {1, 1, 48000, 1, 0, 71972},    // B(1) = 55296, + 16676
        {2, 1, 48000, 0, 2, 287624},   // (110592 + 33152 + 36) × 2 + 64
        {1, 1, 48000, 1, 2, 143880},   // (55296 + 16612) × 2 + 64
        {2, 3, 44100, 0, 0, 233956},   // s(2) = 50000, B(2) = 200704
    };
    for (const WorkCase& c : cases) {
        EXPECT_EQ(TkAdxPort::CalcWorkSize(c.ch, c.stm, c.freq, c.b3D, c.tracks), c.size) << c.ch << " " << c.tracks;
    }
    CreateStereo();
    const KitStreamPlayerInfo info = Adxt();
    // The same shape as the first row above, so the size handed to the kit must be the calculated
    // one.
    EXPECT_EQ(info.workSize, 143844);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), 0);   // created at the loudest bound
    EXPECT_TRUE(TkAdxLoopEnableGet(0));
    EXPECT_TRUE(TkAdxHandleCheck(0));
    // Port 0 is now taken, so the search gives the next one.
    EXPECT_EQ(TkAdxFreePortSearch(), 1);
    // A stream count of 0 takes the open-file limit (19): s(2) × 20 + 2048.
    ASSERT_EQ(TkAdxHandleCreate(1, 2, 48000, 0, nullptr, 0, 0), TK_SUCCESS);
    EXPECT_EQ(Adxt(1).workSize, PxSint32(TkAdxPort::CalcWorkSize(2, 19, 48000, 0, 0)));
}

// Ports run from 0 to 9, so 10 is the first number past the end. Getters still return a plain
// value for such a port: status 0, the quietest volume and the error code -999, so a caller cannot
// tell a bad port from a silent, stopped one by status and volume alone.
TEST_F(TkAdxPortTest, BadPortsAreRefused)
{
    EXPECT_EQ(TkAdxHandleCreate(10, 2, 48000, 1, nullptr, 0, 0), TK_ERR_ILLEGAL_PORT);
    EXPECT_EQ(TkAdxHandleCreate(-1, 2, 48000, 1, nullptr, 0, 0), TK_ERR_ILLEGAL_PORT);
    EXPECT_EQ(TkAdxHandleDestroy(10), TK_ERR_ILLEGAL_PORT);
    EXPECT_EQ(TkAdxErrorCodeGet(10), -999);
    EXPECT_EQ(TkAdxStatusGet(10), 0);
    EXPECT_EQ(TkAdxVolumeDirectGet(10, -1), -960);
    EXPECT_FALSE(TkAdxPlayStartFile(10, "bgm+", "a.kst", 0, 0, 0));
}

TEST_F(TkAdxPortTest, VolumeRateFollowsTheSquaredCurve)
{
    CreateStereo();
    const struct {
        float rate;
        PxSint32 volume;
    } cases[] = {{1.0f, 0}, {0.5f, -240}, {0.25f, -540}, {0.0f, -960}, {2.0f, 0}, {-0.5f, -960}};
    // The volume is loudest + (quietest - loudest) × (1 - rate)². With the range 0 .. -960, the
    // rate 0.25 gives 0.75² = 0.5625 and so -540. Rates above 1 are held at the loudest bound and
    // those below 0 at the quietest.
    for (const auto& c : cases) {
        TkAdxVolumeSet(0, c.rate, -1);
        EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), c.volume) << c.rate;
        // The port's own value and the one in the kit's player must not drift apart.
        EXPECT_EQ(Adxt().volume, c.volume);
    }
    TkAdxVolumeSet(0, 0.5f, -1);
    // Reading back inverts the curve: 1 - sqrt(-240 / -960) = 0.5.
    EXPECT_FLOAT_EQ(TkAdxVolumeGet(0, -1), 0.5f);
    TkAdxVolumeSet(0, 0.0f, -1);
    EXPECT_EQ(TkAdxVolumeGet(0, -1), 0.0f);

    // A narrower range: a rate below 0 gives its quietest bound, exactly 0 still -960.
    TkAdxVolumeRangeMin(0, -800);
    TkAdxVolumeSet(0, -0.5f, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -800);
    TkAdxVolumeSet(0, 0.0f, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -960);

    TkAdxVolumeDirectSet(0, 50, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), 0);
    // The port's range still ends at -800 here, yet the result is -960: a direct set is held to 0
    // .. -960 and not to the port's narrower range.
    TkAdxVolumeDirectSet(0, -2000, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -960);
    TkAdxVolumeDirectSet(0, 65536 - 300, -1);   // taken as a 16-bit value: -300
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -300);
}

// A port's range may be narrower than what was set directly: the rate read
// back stays a rate (at or above the loudest bound 1, at or below the
// quietest 0), so a fade from there starts where the port is.
TEST_F(TkAdxPortTest, ARateReadOutsideThePortsRangeIsHeldToIt)
{
    // The rows cover a value louder than the range, one on its loud bound, one inside it and one
    // quieter than it. For -720 the share of the range is 240 / 480, so the rate is 1 - sqrt(0.5).
    // In the last two rows both bounds are equal, so there is no width to divide by: the bound
    // itself reads as 1 and anything quieter as 0.
    const struct {
        PxSint16 loudest, quietest;
        PxSint32 direct;
        float    rate;
    } cases[] = {
        {-480, -960, -100, 1.0f}, {-480, -960, -480, 1.0f}, {-480, -960, -720, 1.0f - std::sqrt(0.5f)},
        {0, -480, -700, 0.0f},    {-480, -480, -480, 1.0f}, {-480, -480, -600, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loudest << " " << c.quietest << " " << c.direct);
        CreateStereo();   // a new player takes the system's range
        TkAdxVolumeRange(0, c.loudest, c.quietest);
        TkAdxVolumeDirectSet(0, c.direct, -1);
        EXPECT_FLOAT_EQ(TkAdxVolumeGet(0, -1), c.rate);
    }
    // From a direct 0 in the range -480 .. -960, a ten-frame fade to silence:
    // the first frame is at the rate 0.9.
    TkAdxVolumeRange(0, -480, -960);
    TkAdxVolumeDirectSet(0, 0, -1);
    // The fade starts from the rate 1 that the direct 0 reads back as. At 0.9 the volume is -480 -
    // 480 × 0.1² = -484.8, which is cut to -484.
    TkAdxAutoFadeStart(0, 10, 0.0f, 0, -1);
    Frame();
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -484);
}

TEST_F(TkAdxPortTest, FadeMovesTheVolumeEachFrameAndStopsAtTheEnd)
{
    // Ten seconds of sound outlast the 60-frame fade, so the stop seen below comes from the fade
    // and not from the end of the stream.
    WriteStream("long.kst", {2, 48000, 48000 * 10});
    CreateStereo();
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "long.kst", 0, 0, 0));
    Frames(3);
    ASSERT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    // The arguments after the port are the length in frames, the target rate, the flag to stop at
    // the end and the track, where -1 means the whole port.
    TkAdxAutoFadeStart(0, 60, 0.0f, 1, -1);
    EXPECT_TRUE(TkAdxAutoFadeCheck(0));
    EXPECT_TRUE(TkAdxAutoStopCheck(0));
    for (int k = 1; k <= 60; ++k) {
        Frame();
        const float rate = 1.0f - float(k) / 60.0f;
        const float a = 1.0f - rate;
        // Repeats the port's float arithmetic and its cut towards zero, because the comparison is
        // exact. On frame 30 the rate is 0.5 and the volume -240. The rate moves in even steps
        // while the volume follows the square.
        const PxSint32 want = rate == 0.0f ? -960 : PxSint32(0.0f + (-960.0f - 0.0f) * a * a);
        ASSERT_EQ(TkAdxVolumeDirectGet(0, -1), want) << "frame " << k;
        // The last frame is left out: on it the fade ends and the stop takes effect, which is
        // checked after the loop.
        if (k < 60) {
            ASSERT_TRUE(TkAdxAutoFadeCheck(0)) << k;
            ASSERT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING) << k;
        }
    }
    EXPECT_FALSE(TkAdxAutoFadeCheck(0));
    EXPECT_EQ(TkAdxStatusGet(0), 0);   // stopped on the 60th frame

    // One frame: silent at once, no stop.
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "long.kst", 0, 0, 0));
    // The finished fade left the port at -960. Without this reset the silence expected below would
    // prove nothing.
    TkAdxVolumeSet(0, 1.0f, -1);
    Frames(3);
    // A length of one frame is applied inside the call itself, so the volume is read before any
    // frame runs. The stop flag is dropped on this path, and the stream is still playing two
    // frames later.
    TkAdxAutoFadeStart(0, 1, 0.0f, 1, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(0, -1), -960);
    EXPECT_FALSE(TkAdxAutoFadeCheck(0));
    Frames(2);
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);

    // A rising fade; a new start cancels it.
    TkAdxAutoFadeStart(0, 10, 1.0f, 0, -1);
    EXPECT_TRUE(TkAdxAutoFadeCheck(0));
    EXPECT_FALSE(TkAdxAutoStopCheck(0));
    EXPECT_TRUE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_FADE_RISE));
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "long.kst", 0, 0, 0));
    EXPECT_FALSE(TkAdxAutoFadeCheck(0));
}

TEST_F(TkAdxPortTest, StatusOfAdxAndAixPlayersTheSoundManagerPolls)
{
    WriteStream("one.kst", {2, 48000, 48000});
    WriteStream("multi.kst", {2, 48000, 48000, 0, 0, 3});
    CreateStereo(0);
    // The last argument is the track count. A value above 0 makes an AIX player on the port in
    // place of an ADX one.
    ASSERT_EQ(TkAdxHandleCreate(1, 2, 48000, 1, nullptr, 0, 3), TK_SUCCESS);
    EXPECT_FALSE(TkAdxHandleCheck(1));       // an AIX port counts as free
    EXPECT_EQ(TkAdxFreePortSearch(), 1);
    EXPECT_EQ(TkAdxNumSampleGet(0), 0);
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "one.kst", 0, 0, 0));
    ASSERT_TRUE(TkAdxPlayStartFile(1, "bgm+", "multi.kst", 0, 0, 0));
    EXPECT_STREQ(Adxt().source, (dir_ / "one.kst").c_str());
    Frame();
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PREP);
    EXPECT_EQ(TkAdxStatusGet(1), 2);   // AIX preparing
    EXPECT_EQ(TkAdxNumSampleGet(0), 48000);
    Frame();
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    EXPECT_EQ(TkAdxStatusGet(1), 3);
    // Playing began on the frame before with position 0, so 59 frames give 983294 µs, and 0.983294
    // s × 48000 is 47198 samples after cutting.
    Frames(59);   // 59 × 16666 µs: 47198 samples
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    EXPECT_EQ(TkAdxPlaySampleGet(0), 47198);
    Frame();   // 999960 µs: two samples short
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    EXPECT_EQ(TkAdxPlaySampleGet(0), 47998);
    // The 61st playing frame passes the one second of sound. Both kinds of player then report 5,
    // and the position is held at the stream's length.
    Frame();
    EXPECT_EQ(TkAdxStatusGet(0), 5);
    EXPECT_EQ(TkAdxStatusGet(1), 5);
    EXPECT_EQ(TkAdxPlaySampleGet(0), 48000);

    // A file that is missing: the ADX port reports the kit's error, the AIX port status 6.
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "missing.kst", 0, 0, 0));
    ASSERT_TRUE(TkAdxPlayStartFile(1, "bgm+", "missing.kst", 0, 0, 0));
    Frame();
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_ERROR);
    EXPECT_EQ(TkAdxStatusGet(1), 6);
    // The status shows the failure after the first frame. The error code and the error flag are
    // read after one more.
    Frame();
    EXPECT_EQ(TkAdxErrorCodeGet(0), -1);
    EXPECT_TRUE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_PLAYER_ERROR));
    // The code -2 comes through as it is, while -7 is reported as the general -999. Each change is
    // seen only after a frame.
    for (const PxSint32 code : {-2, -7}) {
        KitAdxtSetErrCode(_TkAdxPortGet(0)->GetAdxt(), code);
        Frame();
        EXPECT_EQ(TkAdxErrorCodeGet(0), code == -2 ? -2 : -999);
    }
    TkAdxPlayStop(0);
    // A stop and a good start clear both the error code and the flag, so an old failure does not
    // stick to the port.
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "one.kst", 0, 0, 0));
    Frame();
    EXPECT_EQ(TkAdxErrorCodeGet(0), 0);
    EXPECT_FALSE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_PLAYER_ERROR));
}

TEST_F(TkAdxPortTest, LoopsCountAndEndWhenLoopingIsDisabled)
{
    // One second with a loop from 0.5 s to 1 s.
    WriteStream("loop.kst", {2, 48000, 48000, 24000, 48000});
    CreateStereo();
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "loop.kst", 1, 0, 0));
    EXPECT_TRUE(Adxt().loopPlay);
    // The 100 playing frames cross sample 48000 and then 72000, so the count is 2. The play
    // position is folded back into the loop: 79996 - 48000 = 31996, which lies between 24000 and
    // 48000.
    Frames(2 + 100);   // 79996 samples: past the loop end twice
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    EXPECT_EQ(TkAdxLoopCountGet(0), 2);
    EXPECT_LT(TkAdxPlaySampleGet(0), 48000);
    EXPECT_GE(TkAdxPlaySampleGet(0), 24000);
    TkAdxLoopEnableSet(0, 0);
    EXPECT_FALSE(TkAdxLoopEnableGet(0));
    EXPECT_EQ(Adxt().lpFlg, 0);
    // With looping off the stream runs on from 31996 to its end, about 16000 samples. The 31
    // frames cover some 24800, so it must have ended.
    Frames(31);
    EXPECT_EQ(TkAdxStatusGet(0), 5);

    // A start without the loop flag plays through.
    TkAdxLoopEnableSet(0, 1);
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "loop.kst", 0, 0, 0));
    Frames(2 + 61);
    EXPECT_EQ(TkAdxStatusGet(0), 5);
    EXPECT_EQ(TkAdxLoopCountGet(0), 0);
}

TEST_F(TkAdxPortTest, AixLoopUsesTheGivenLoopPoints)
{
    WriteStream("multi.kst", {2, 48000, 48000, 0, 0, 2});
    ASSERT_EQ(TkAdxHandleCreate(2, 2, 48000, 1, nullptr, 0, 2), TK_SUCCESS);
    // The last two arguments are the loop's start and its length in samples: from 12000, for 6000,
    // so it turns back at 18000. The stream itself carries no loop points.
    ASSERT_TRUE(TkAdxPlayStartFile(2, "bgm+", "multi.kst", 1, 12000, 6000));
    const KitStreamPlayerInfo info = KitAixpGetInfo(_TkAdxPortGet(2)->GetAixp());
    EXPECT_EQ(info.tracks, 2);
    // 120 playing frames are nearly two seconds of a one-second stream, so it can be playing still
    // only because it loops.
    Frames(2 + 120);
    EXPECT_EQ(TkAdxStatusGet(2), 3);
    const KitStreamPlayerInfo later = KitAixpGetInfo(_TkAdxPortGet(2)->GetAixp());
    EXPECT_GE(later.position, 12000);
    EXPECT_LT(later.position, 18000);
    // Track volumes go to the track, the whole port to the output.
    TkAdxVolumeDirectSet(2, -100, 1);
    TkAdxVolumeDirectSet(2, -200, -1);
    EXPECT_EQ(TkAdxVolumeDirectGet(2, 1), -100);
    EXPECT_EQ(TkAdxVolumeDirectGet(2, -1), -200);
}

TEST_F(TkAdxPortTest, PanPauseAndMessagesWithoutAPlayer)
{
    CreateStereo();
    TkAdxPanpotSet(0, 0.5f);
    EXPECT_EQ(Adxt().pan[0], -128);   // a stereo port ignores the rate
    EXPECT_EQ(Adxt().pan[1], -128);
    EXPECT_FLOAT_EQ(TkAdxPanpotGet(0), 0.5f);
    ASSERT_EQ(TkAdxHandleCreate3D(3, 48000, 1, nullptr, 0, 0), TK_SUCCESS);
    TkAdxPanpotSet(3, -0.5f);
    // The pan is rate × 15 cut towards zero, so -7.5 becomes -7. Reading back maps -15 .. 15 onto
    // 0 .. 1, which gives (-7 + 15) / 30. The getter therefore does not return the rate that was
    // set.
    EXPECT_EQ(KitAdxtGetInfo(_TkAdxPortGet(3)->GetAdxt()).pan[0], -7);
    EXPECT_FLOAT_EQ(TkAdxPanpotGet(3), 8.0f / 30.0f);

    TkAdxPauseOn(0);
    EXPECT_EQ(TkAdxPauseSwitchGet(0), 1);
    EXPECT_TRUE(Adxt().paused);
    TkAdxPauseOff(0);
    EXPECT_FALSE(Adxt().paused);

    // Each refused call below must write exactly one line, in call order. Port 4 has no player at
    // all, while port 0 has one that is not 3D and so gets the longer text.
    out_.Clear();
    EXPECT_FALSE(TkAdxPlayStartFile(4, "bgm+", "a.kst", 0, 0, 0));
    EXPECT_FALSE(TkAdxPlayStartMemory(4, nullptr));
    TkAdxPanpotSet(4, 0.0f);
    _TkAdxPortGet(0)->PanpotSet3D(0.0f);
    EXPECT_EQ(out_.Text(), "00000000/[Tk] ADX & AIX handle is not create.\n"
                           "00000000/[Tk] ADX handle is not create.\n"
                           "00000000/[Tk] ADX handle is not create.\n"
                           "00000000/[Tk] ADX handle is not create, or not 3D handle.\n");
}

// A rate outside -1 .. 1 pans to the nearer side; one that is no number pans
// to the middle.
TEST_F(TkAdxPortTest, PanRatesPastTheEndsOrNoNumberStayInRange)
{
    ASSERT_EQ(TkAdxHandleCreate3D(3, 48000, 1, nullptr, 0, 0), TK_SUCCESS);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float    rate;
        PxSint32 pan;
    } cases[] = {
        {std::nanf(""), 0}, {-std::nanf(""), 0}, {inf, 15}, {-inf, -15}, {3e38f, 15}, {-3e38f, -15},
        {0.99f, 14},        {-0.5f, -7},
    };
    for (const auto& c : cases) {
        // Puts the pan at 7 first, so that an expected 0 means the call moved it to the middle and
        // not that it was ignored.
        TkAdxPanpotSet(3, 0.5f);
        TkAdxPanpotSet(3, c.rate);
        EXPECT_EQ(KitAdxtGetInfo(_TkAdxPortGet(3)->GetAdxt()).pan[0], c.pan) << c.rate;
    }
}

TEST_F(TkAdxPortTest, PausedTimeDoesNotCount)
{
    WriteStream("one.kst", {2, 48000, 48000});
    CreateStereo();
    ASSERT_TRUE(TkAdxPlayStartFile(0, "bgm+", "one.kst", 0, 0, 0));
    Frames(2 + 30);
    const PxSint32 at = TkAdxPlaySampleGet(0);
    TkAdxPauseOn(0);
    // The pause is longer than the whole stream: if paused frames counted, it would have ended
    // here. After it, 30 + 31 playing frames are just enough to pass one second.
    Frames(100);
    EXPECT_EQ(TkAdxPlaySampleGet(0), at);
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_PLAYING);
    TkAdxPauseOff(0);
    Frames(31);
    EXPECT_EQ(TkAdxStatusGet(0), 5);
}

TEST_F(TkAdxPortTest, MemoryStreamsAndSeamlessLists)
{
    const std::vector<uint8_t> one = kitmedia::BuildStream({1, 24000, 2400});
    const std::vector<uint8_t> index = kitmedia::BuildStreamIndex({{1, 24000, 1200}, {2, 48000, 96000}});
    CreateStereo();
    ASSERT_TRUE(TkAdxPlayStartMemory(0, one.data()));
    Frame();
    EXPECT_EQ(TkAdxNumSampleGet(0), 2400);
    // The index holds two streams and the last argument picks one from 0. Entry 1 is the one with
    // 96000 samples, and 2 is the first number outside.
    ASSERT_TRUE(TkAdxPlayStartMemoryIndex(0, index.data(), 1));
    Frame();
    EXPECT_EQ(TkAdxNumSampleGet(0), 96000);
    ASSERT_TRUE(TkAdxPlayStartMemoryIndex(0, index.data(), 2));   // past the index
    Frame();
    EXPECT_EQ(TkAdxStatusGet(0), ADXT_STAT_ERROR);

    // Seamless: two files played as one, the second list entry by name.
    WriteStream("a.kst", {2, 48000, 4800});
    WriteStream("b.kst", {2, 48000, 4800});
    TkAdxPlayStop(0);
    // The list can be reset only when the port is not playing, so the stop is given a frame before
    // the reset.
    Frame();
    TkAdxSeamlessPlayReset(0);
    const std::string a = (dir_ / "a.kst").string(), b = (dir_ / "b.kst").string();
    TkAdxSeamlessPlayEntry(0, a.c_str());
    TkAdxSeamlessPlayEntry(0, nullptr);   // ignored
    TkAdxSeamlessPlayEntry(0, b.c_str());
    EXPECT_EQ(Adxt().seamlessCount, 2);
    _TkAdxPortGet(0)->LoopSwitchSet(PX_TRUE);
    TkAdxSeamlessPlayStart(0);
    EXPECT_EQ(Adxt().seamlessLp, 1);
    // Seven playing frames are 5599 samples, past the 4800 of the first file. Six more make 10399,
    // past the 9600 of both, so the list has turned back to entry 0.
    Frames(2 + 7);   // 0.117 s: into the second entry
    EXPECT_EQ(Adxt().seamlessPlaying, 1);
    Frames(6);       // wraps to the first
    EXPECT_EQ(Adxt().seamlessPlaying, 0);
    TkAdxSeamlessPlayStop(0);
    TkAdxSeamlessPlayReset(0);   // not while playing
    EXPECT_EQ(Adxt().seamlessCount, 2);
    // The stop of a seamless play is not immediate here: the port ends with 5, not with the 0 that
    // a plain stop gives. Twenty frames are 15999 samples, more than one whole pass of the list.
    Frames(20);
    EXPECT_EQ(TkAdxStatusGet(0), 5);
    TkAdxSeamlessPlayReset(0);
    EXPECT_EQ(Adxt().seamlessCount, 0);

    TkAdxDecodeAhxAttach(0);
    EXPECT_TRUE(Adxt().ahxAttached);
    TkAdxDecodeAhxDetach(0);
    EXPECT_FALSE(Adxt().ahxAttached);
}

TEST_F(TkAdxPortTest, TooManyPortsForTheOpenFileLimitWarnOnce)
{
    StopSound();
    out_.Clear();
    // Eight open files are fewer than the ten ports, which is enough for the warning. Finding the
    // line once and not a second time shows that it is not written for each port.
    StartSound(8);
    const std::string line = "00000000/[Tk] warning: ADX port number is over ADX max open file.\n";
    const size_t at = out_.Text().find(line);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out_.Text().find(line, at + 1), std::string::npos);
    EXPECT_EQ(TkSystemGetWork()->info.flags, TK_SYSTEM_FLAG_STARTED | TK_SYSTEM_FLAG_SE | TK_SYSTEM_FLAG_ADX);
    EXPECT_EQ(TkSystemGetWork()->adx_VolRangeMin, -960);
}

TEST_F(TkAdxPortTest, OpenFileLimitStopsFilePlays)
{
    StopSound();
    StartSound(1);
    CreateStereo();
    // Sets the number of streams in use to the limit of 1 without opening a file, so the next file
    // play must be refused.
    _PxAdxSystemSetCurrentNumberADXT(1);
    out_.Clear();
    EXPECT_FALSE(TkAdxPlayStartFile(0, "bgm+", "a.kst", 0, 0, 0));
    EXPECT_EQ(out_.Text(), "00000000/[Tk] max open file over of ADX stream.\n");
    // With the count back at 0 the limit no longer refuses the play, and the missing file server
    // is what stops it.
    _PxAdxSystemSetCurrentNumberADXT(0);
    PxFileServerFinish();
    out_.Clear();
    EXPECT_FALSE(TkAdxPlayStartFile(0, "bgm+", "a.kst", 0, 0, 0));
    EXPECT_EQ(out_.Text(), "00000000/File server does not exist.\n");
    // Brings the file server back so that it runs again when the test ends.
    PxFileServerInit();
}

TEST_F(TkAdxPortTest, RestartsAndFinishFreeThePortsAndThePackageManager)
{
    // Object counts serve as the leak check: each start must come back to this number and each
    // finish to the stopped one.
    const PxSint32 running = PxBase::GetObjectNumber();
    StopSound();
    const PxSint32 stopped = PxBase::GetObjectNumber();
    // The ten ports and the package manager go with the system; a port call after it does nothing.
    EXPECT_GE(running - stopped, 11);
    EXPECT_EQ(_TkAdxPortGet(0), nullptr);
    EXPECT_FALSE(TkAdxHandleCheck(0));
    for (int i = 0; i < 3; ++i) {
        StartSound(19);
        EXPECT_EQ(PxBase::GetObjectNumber(), running) << "start " << i;
        StopSound();
        EXPECT_EQ(PxBase::GetObjectNumber(), stopped) << "finish " << i;
    }
    // A second start without a finish replaces what the first one made.
    StartSound(19);
    StartSound(19);
    EXPECT_EQ(PxBase::GetObjectNumber(), running);
    ASSERT_NE(_TkAdxPortGet(9), nullptr);
}

}  // namespace

TEST_F(TkAdxPortTest, APlayerTakesTheCallersWorkAreaAndANewPlayerReplacesTheOld)
{
    // The caller's area is used as it is and never freed by the port.
    const PxUint32 size = TkAdxPort::CalcWorkSize(2, 1, 48000, 0, 0);
    // The buffer belongs to the test and must outlive the player that uses it. The 3D create below
    // replaces that player before the vector is destroyed.
    std::vector<unsigned char> work(size);
    ASSERT_EQ(TkAdxHandleCreate(0, 2, 48000, 1, work.data(), 12, 0), TK_SUCCESS);
    EXPECT_EQ(Adxt().work, work.data());
    EXPECT_EQ(Adxt().reloadSct, 12);
    EXPECT_FALSE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_WORK_ALLOCATED));
    // A new player first destroys the old one; a 3D player has one channel.
    ASSERT_EQ(TkAdxHandleCreate3D(0, 48000, 1, nullptr, 0, 0), TK_SUCCESS);
    EXPECT_TRUE(Adxt().is3D);
    EXPECT_EQ(Adxt().channels, 1);
    EXPECT_EQ(Adxt().workSize, 71972);
    EXPECT_TRUE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_WORK_ALLOCATED));
    EXPECT_TRUE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_3D));
    ASSERT_EQ(TkAdxHandleDestroy(0), TK_SUCCESS);
    // Destroying the player also gives back the area that the port allocated, and the flag must go
    // with it.
    EXPECT_FALSE(_TkAdxPortGet(0)->CheckUserStatus(TK_ADX_WORK_ALLOCATED));
}
