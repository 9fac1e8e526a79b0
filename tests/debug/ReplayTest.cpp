// Key logging and replay files: what the recorder writes, what the player
// reads back, and the short and damaged files it is given.
#include "LEDTask.h"  // with Replay.h in one unit: both keep PLAYER_MAX
#include "NotAFile.h"
#include "PxCaptureOutput.h"
#include "PxError.h"
#include "Replay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Builds a frame that cannot be mistaken for a cleared record. ShotY mirrors ShotX, so swapped
// coordinates show up: x = 10 gives ShotY = 245.
InputData Input(PxUint8 x, PxBool shot)
{
    InputData in{};
    in.Kind = 1;
    in.ShotX = x;
    in.ShotY = PxUint8(255 - x);
    in.ShotOn = shot;
    in.ShotPless = shot;
    in.SwingRate = 0.5f;
    in.SWPress = 1;
    return in;
}

// Compares field by field, since memcmp would also look at any padding bytes. The exact float
// comparison works because Input uses 0.5, which has an exact binary form.
bool Same(const InputData& a, const InputData& b)
{
    return a.Kind == b.Kind && a.ShotX == b.ShotX && a.ShotY == b.ShotY && a.ShotOn == b.ShotOn &&
           a.ReloadOn == b.ReloadOn && a.SWOn == b.SWOn && a.Swing == b.Swing && a.YSwing == b.YSwing &&
           a.SwingRate == b.SwingRate && a.StartOn == b.StartOn && a.ShotPless == b.ShotPless &&
           a.StartPless == b.StartPless && a.SWPress == b.SWPress;
}

// Gives each test a temporary working directory of its own, because the recorder and the player
// use paths relative to it. The working directory belongs to the whole process, so TearDown must
// put the previous one back.
struct ReplayFiles : ::testing::Test {
    void SetUp() override
    {
        char tmpl[] = "/tmp/replayXXXXXX";
        // mkdtemp writes the final name over the X's, so tmpl has to be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::create_directory(dir_ / "replay");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override
    {
        // Leaves the directory before removing it, so that the process is not left standing in a
        // deleted one.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    // A file that cannot be opened gives an empty vector, which the size check in the caller then
    // catches.
    static std::vector<PxUint8> Bytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Writes to the name playInit opens when no other has been set.
    static void Write(const std::vector<PxUint8>& bytes)
    {
        std::ofstream("replay/replay.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::path dir_, previous_;
};

}  // namespace

TEST_F(ReplayFiles, ThreeRecordedFramesAre342BytesInFrameAndPlayerOrder)
{
    Replay rec;
    rec.recordInit();
    EXPECT_EQ(rec.fileName().rfind("./replay/replay_", 0), 0u);
    // The name depends on the time of recording, so only its prefix and its length can be
    // compared.
    EXPECT_EQ(rec.fileName().size(), std::string("./replay/replay_2026_1217_201300.dat").size());
    for (PxUint8 frame = 0; frame < 3; ++frame) {
        for (PxUint8 pid = 0; pid < 2; ++pid) {
            const InputData in = Input(PxUint8(10 * frame + pid), frame % 2);
            ASSERT_TRUE(rec.recordData(&in, pid));
        }
        rec.nextStep();
    }
    const std::vector<PxUint8> bytes = Bytes(rec.fileName());
    // 3 frames of 2 players make 6 records of 57 bytes: 6 * 57 = 342.
    ASSERT_EQ(bytes.size(), 342u);
    for (size_t i = 0; i < 6; ++i) {
        // Record i belongs to frame i / 2 and player i % 2. The last one, i = 5, is frame 2 of
        // player 1, with ShotX 10 * 2 + 1 = 21.
        const PxUint8* r = bytes.data() + i * REPLAY_RECORD_SIZE;
        EXPECT_EQ(r[0], i / 2) << i;                       // frame number, little-endian
        EXPECT_EQ(std::count(r + 1, r + 8, 0), 7) << i;
        EXPECT_EQ(r[8], i % 2) << i;                       // player id
        EXPECT_EQ(r[9], 1) << i;                           // Kind
        EXPECT_EQ(r[13], 10 * (i / 2) + i % 2) << i;       // ShotX
    }

    std::filesystem::rename(rec.fileName(), "replay/replay.dat");
    Replay play;
    ASSERT_TRUE(play.playInit());
    for (PxUint8 frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(play.isEnd());
        for (PxUint8 pid = 0; pid < 2; ++pid)
            EXPECT_TRUE(Same(play.getInputData(pid), Input(PxUint8(10 * frame + pid), frame % 2))) << int(frame);
        // One step moves both players on, so it comes after both have been read.
        play.nextStep();
    }
    EXPECT_TRUE(play.isEnd());
    EXPECT_EQ(play.getInputData(0).Kind, 0);   // past the end: a cleared record
    ASSERT_TRUE(play.playInit());              // the rewind starts from the first record
    EXPECT_TRUE(Same(play.getInputData(1), Input(1, 0)));
}

TEST_F(ReplayFiles, AShortOrDamagedFileLosesOnlyItsBadRecordsWithAMessage)
{
    PxUint8 record[REPLAY_RECORD_SIZE];
    std::vector<PxUint8> bytes;
    // Appends one encoded record, always for frame 0; the shared buffer can be reused because its
    // bytes are copied into the vector.
    auto add = [&](PxUint8 pid, PxUint8 x) {
        ReplayEncode(0, pid, Input(x, 1), record);
        bytes.insert(bytes.end(), record, record + sizeof record);
    };
    add(0, 1);
    add(7, 2);   // a player id the recorder never writes
    add(1, 3);
    add(0, 4);
    // The fourth record keeps 57 - 20 = 37 bytes, the number the message must report.
    bytes.resize(bytes.size() - 20);   // the last record cut short
    Write(bytes);
    PxCaptureOutput out;
    Replay play;
    ASSERT_TRUE(play.playInit());
    // Player 0 keeps the first record and player 1 the third. Records are counted from zero in the
    // message, so the one with id 7 is record 1.
    EXPECT_EQ(play.replayDataVec_[0].size(), 1u);
    EXPECT_EQ(play.replayDataVec_[1].size(), 1u);
    EXPECT_EQ(play.getInputData(0).ShotX, 1);
    EXPECT_EQ(play.getInputData(1).ShotX, 3);
    EXPECT_NE(out.Text().find("record 1 has player id 7; skipped"), std::string::npos) << out.Text();
    EXPECT_NE(out.Text().find("ends inside a record; its last 37 bytes are dropped"), std::string::npos);
}

TEST_F(ReplayFiles, AMissingFileOrDirectoryIsReported)
{
    Replay play;
    EXPECT_FALSE(play.playInit());
    // A failed start also counts as the end, so a loop that runs until isEnd does not begin.
    EXPECT_TRUE(play.isEnd());
    Replay rec;
    rec.recordInit();
    // The directory goes after recordInit has run, so the failure has to come back as the result
    // of recordData.
    std::filesystem::remove_all("replay");
    const InputData in = Input(0, 0);
    EXPECT_FALSE(rec.recordData(&in, 0));
}

// The same in place of the recording: the record is refused at once and
// nothing goes into the pipe.
TEST_F(ReplayFiles, ADirectoryOrAPipeInPlaceOfTheRecordingIsRefusedWithoutWaiting)
{
    const InputData in = Input(3, 1);
    for (bool pipe : {false, true}) {
        Replay rec;
        rec.recordInit();
        const std::string name = rec.fileName();
        ASSERT_TRUE(MakeNotAFile(name, pipe)) << name;
        // Starts as true so that the check below fails if the call never stores its result.
        PxBool recorded = PX_TRUE;
        std::string written;
        EXPECT_FALSE(WriterWaitsOnPipe(name, [&] { recorded = rec.recordData(&in, 0); }, &written)) << name;
        EXPECT_FALSE(recorded) << name;
        EXPECT_TRUE(written.empty()) << name;
        std::filesystem::remove_all(name);
    }
}

// A directory or a named pipe in place of the replay file is no replay: the
// play is refused at once, as for a missing file.
TEST(ReplayNotAFile, ADirectoryOrAPipeInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    const NotAFile notAFile("replay.dat");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        Replay play;
        play.setPlayFileName(path);
        PxBool started = PX_TRUE;
        EXPECT_FALSE(notAFile.Waits([&] { started = play.playInit(); })) << path;
        EXPECT_FALSE(started) << path;
        EXPECT_TRUE(play.isEnd()) << path;
    }
}

// Ids 0 and 1 are the ones the recordings use; 2 is the first to break playerId < PLAYER_MAX.
// EXPECT_DEATH runs the block in a child process and matches only its standard error, so dup2
// sends standard output there too, and an assert text written to either is seen.
TEST(ReplayDeath, APlayerIdOfTwoStopsInTheDebugConfiguration)
{
    Replay play;
    EXPECT_DEATH(
        {
            _pxErrorSystemInit();
            dup2(2, 1);
            play.getInputData(2);
        },
        "ASSERT! \"playerId < PLAYER_MAX\" on file debug/replay, 102 line");
}
