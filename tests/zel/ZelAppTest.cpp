// The loader and play calls: layouts from the data tree's "zel" directory
// beside the program, the path limit, the failure message and stop, and the
// priority and draw flag a play holds only while it runs.
#include "FrameRateMgr.h"
#include "PxCaptureOutput.h"
#include "PxTimer.h"
#include "WnZelFixture.h"
#include "harw/PxClock.h"
#include "zelApp.h"
#include "zelMovieClip.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// What the layout's script saw of the renderer while it played.
int  g_seenPriority = -1;
bool g_seenDraw = false;
// Registered as a script function, so it runs in the middle of a play and can record renderer
// state that is put back before the play call returns. It ignores its arguments, and the layout's
// "pop" drops the empty value it answers.
zel::Variable Probe(const std::vector<zel::Variable>&)
{
    auto* r = static_cast<WnZel3DRenderer*>(zel::system_GetRenderer());
    g_seenPriority = r->GetPriority();
    g_seenDraw = r->IsDrawEnable();
    return zel::Variable();
}

constexpr const char* kProbeLayout = R"(
actions
  push 0, "probe"
  callfunction
  pop
end
frame
frame
)";

// The program's directory layout: <root>/bin is the working directory, the
// layouts lie in <root>/fs/zel.
class ZelAppTest : public WnZelTest {
protected:
    // The base fixture comes up first. The fake clock is then installed before the timer and the
    // frame-rate manager start, so both are initialized with it in place.
    void SetUp() override
    {
        WnZelTest::SetUp();
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zelappXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        std::filesystem::create_directories(root_ / "bin");
        std::filesystem::create_directories(root_ / "fs" / "zel");
        // Saved before the directory changes, because TearDown has to return there.
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(root_ / "bin");
        previousClock_ = PxClockSetSource(&clock_);
        PxTimerSystemInitialize(nullptr);
        FrameRateMgr_InitVideoRate();
    }
    // Undoes SetUp in the opposite order. The clock source points at a member of this fixture, so
    // the previous one must be back before the object is destroyed.
    void TearDown() override
    {
        FrameRateMgr_Finish();
        PxClockSetSource(previousClock_);
        // Leaves the temporary tree before deleting it; otherwise the process would stand in a
        // removed directory when the next test asks for its current path.
        std::filesystem::current_path(previousDir_);
        std::filesystem::remove_all(root_);
        WnZelTest::TearDown();
    }
    void WriteLayout(const std::string& name, const std::string& description)
    {
        // Compiles the text description into the binary form that the loader reads. The stream
        // below is a temporary, closed at the end of its statement, so the file is complete when
        // this method returns.
        const std::vector<zel::u8> bytes = zelw::zeldesc(description).Bytes();
        std::ofstream(root_ / "fs" / "zel" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path root_, previousDir_;
    PxFakeClock clock_;
    PxClockSource* previousClock_ = nullptr;
};

}  // namespace

TEST_F(ZelAppTest, LoadsFromTheDataTreeBesideTheProgram)
{
    WriteLayout("title.zel", "frame\nlabel end\nframe\n");
    zel::Decoder* d = zelApp_Load("title.zel");
    ASSERT_NE(d, nullptr);
    // Null is accepted by both calls: play answers false and destroy hands the null back.
    EXPECT_FALSE(zelApp_Play(nullptr, ZELAPP_PRIORITY_NORMAL));
    // Destroy answers the pointer it was given; the test only compares it and does not use it
    // afterwards.
    EXPECT_EQ(zelApp_Destroy(d), d);
    EXPECT_EQ(zelApp_Destroy(nullptr), nullptr);
}

TEST_F(ZelAppTest, APathOf255CharactersLoads)
{
    // The limit counts the directory prefix too: 10 characters of "../fs/zel/", 241 n's and 4 of
    // ".zel" make exactly 255.
    const std::string name = std::string(255 - std::strlen("../fs/zel/") - 4, 'n') + ".zel";
    WriteLayout(name, "frame\n");
    zel::Decoder* d = zelApp_Load(name.c_str());
    EXPECT_NE(d, nullptr);
    zelApp_Destroy(d);
}

#if PX_DEBUG
// The message and the assertion, both on the error output.
#define EXPECT_STOP(statement, regex) EXPECT_DEATH({ _pxErrorSystemInit(); dup2(2, 1); statement; }, regex)

TEST_F(ZelAppTest, AFailedLoadStopsTheDebugBuildWithItsMessage)
{
    // A death test runs its statement in a child process, so the test goes on to the next case
    // after each stop. The pattern is a regular expression, hence the escaped dots.
    EXPECT_STOP(zelApp_Load("missing.zel"), "Coundn't load zel : \\.\\./fs/zel/missing\\.zel\nASSERT! \"decoder\"");
    // One n more than in the test that loads: 10 + 242 + 4 = 256.
    const std::string name = std::string(256 - std::strlen("../fs/zel/") - 4, 'n') + ".zel";
    WriteLayout(name, "frame\n");   // present, but its path is one character too long
    EXPECT_STOP(zelApp_Load(name.c_str()), "Coundn't load zel : \\.\\./fs/zel/n+\\.zel\nASSERT!");
    WriteLayout("broken.zel", "frame\n");
    // Cuts the valid layout just written down to four bytes, so the file opens but its content is
    // refused.
    std::ofstream(root_ / "fs" / "zel" / "broken.zel", std::ios::binary | std::ios::trunc) << "ZEL?";
    EXPECT_STOP(zelApp_Load("broken.zel"), "Coundn't load zel : \\.\\./fs/zel/broken\\.zel\nASSERT!");
}
#else
TEST_F(ZelAppTest, AFailedLoadPrintsItsMessageAndAnswersNull)
{
    const std::string tooLong = std::string(256 - std::strlen("../fs/zel/") - 4, 'n') + ".zel";
    WriteLayout(tooLong, "frame\n");   // present, but its path is one character too long
    std::ofstream(root_ / "fs" / "zel" / "broken.zel", std::ios::binary) << "ZEL?";
    // A missing file, an overlong path and bad content must all give the same message and a null
    // answer.
    for (const std::string& name : {std::string("missing.zel"), tooLong, std::string("broken.zel")}) {
        // Made anew for each name, so the text compared holds the output of one load only.
        PxCaptureOutput out;
        EXPECT_EQ(zelApp_Load(name.c_str()), nullptr) << name;
        EXPECT_EQ(out.Text(), "Coundn't load zel : ../fs/zel/" + name + "\n");
    }
    PxCaptureOutput out;
    // A null name is treated as an empty one: the message ends after the directory prefix.
    EXPECT_EQ(zelApp_Load(nullptr), nullptr);
    EXPECT_EQ(out.Text(), "Coundn't load zel : ../fs/zel/\n");
}
#endif

TEST_F(ZelAppTest, APlayHoldsItsPriorityAndDrawFlagOnlyWhileItRuns)
{
    // The name must match the string that the layout's script pushes before its call.
    ASSERT_TRUE(zel::system_RegisterFunction(Probe, "probe"));

    WnZel3DRenderer& r = Renderer();
    // Each row gives the state before the play, the call to make and what Probe should see.
    // zelApp_Play takes no draw argument, so the last two rows leave that column unused; their
    // drawing depends on the skipped frames: 0 draws, 2 does not, although the renderer's flag is
    // on in both.
    const struct {
        bool flagBefore;
        int  skipFrames;   // zelApp_Play: frames being caught up
        bool playEx;       // else zelApp_Play
        bool draw;
        int  priority;
        bool seenDraw;
    } rows[] = {
        {true, 0, true, false, ZELAPP_PRIORITY_TOP, false},
        {true, 0, true, true, 7, true},
        {false, 0, true, true, ZELAPP_PRIORITY_NORMAL, false},   // draw only when both allow it
        {true, 0, false, true, ZELAPP_PRIORITY_NORMAL, true},
        {true, 2, false, true, ZELAPP_PRIORITY_TOP, false},
    };
    for (const auto& row : rows) {
        // A fresh layout for each row, so that its script runs on this play and not on an earlier
        // one.
        zel::Decoder* d = Layout(kProbeLayout);
        // The priority 3 and the row's flag are the values the play must put back, checked after
        // it returns.
        r.SetPriority(3);
        r.SetDrawEnable(row.flagBefore);
        FrameRateMgr_SetSkipFrames(row.skipFrames);
        // Clears the last reading. The third and fourth rows use the same priority, so without
        // this the fourth could pass on a stale value if its script never ran.
        g_seenPriority = -1;
        const bool ended = row.playEx ? zelApp_PlayEx(d, row.draw, row.priority) : zelApp_Play(d, row.priority);
        EXPECT_FALSE(ended);
        EXPECT_EQ(g_seenPriority, row.priority);
        EXPECT_EQ(g_seenDraw, row.seenDraw) << row.priority;
        EXPECT_EQ(r.GetPriority(), 3);
        EXPECT_EQ(r.IsDrawEnable(), row.flagBefore);
    }
}

TEST_F(ZelAppTest, PlayAnswersWhetherTheLayoutHasEnded)
{
    zel::Decoder* d = Layout("frame\nframe\n");
    // The count is taken from the clip rather than assumed from the description, and it decides
    // how many plays must answer false.
    const int frames = d->GetRootClip()->FrameCount();
    ASSERT_GE(frames, 2);
    for (int i = 0; i < frames; ++i) {
        // Alternates the two calls on one decoder, so both must advance the same position. With
        // two frames, PlayEx and then Play answer false, and the third play answers true.
        EXPECT_FALSE(i % 2 ? zelApp_Play(d, ZELAPP_PRIORITY_NORMAL) : zelApp_PlayEx(d, true, 7)) << i;
    }
    EXPECT_TRUE(zelApp_PlayEx(d, false, ZELAPP_PRIORITY_NORMAL));   // past its last frame
}
