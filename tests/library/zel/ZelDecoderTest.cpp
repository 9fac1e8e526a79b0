// The host's surface: system start and stop, devices, loading, placement,
// variables, functions, jumps and the status dump.
#include "NotAFile.h"
#include "ZelFixture.h"

#include "zelRender.h"

#include <cstdio>
#include <unistd.h>

using namespace zel;

namespace {

// The position is given in pixels and reaches the renderer in twips, 20 to a pixel: 10 20 becomes
// 200 400.
const char* kTwoBitmaps = R"(
bitmap 1 64 32 ff0000ff
place 1 char 1 at 10 20
frame
)";

}  // namespace

TEST_F(ZelTest, PlayDrawsThroughTheRendererInOrder)
{
    Decoder& d = Load(kTwoBitmaps);
    // In the matrix 65536 is a scale of 1 in 16.16 fixed point. In the colour part 256 is a factor
    // of 1, followed by the four added terms.
    const std::vector<std::string> expected = {
        "Begin",
        "SetBackgroundColor 00000000",
        "BeginLayer",
        "SetBlendMode undefined",
        "DrawBitmap #1 [65536 0 200 | 0 65536 400] [256 256 256 256 | 0 0 0 0]",
        "EndLayer",
        "End",
    };
    EXPECT_EQ(Frame(d), expected);
    // The transform stacks outlive a frame, so a push without its pop would shift what is drawn
    // next.
    EXPECT_EQ(matrix_StackSize(), 0u);
    EXPECT_EQ(cxform_StackSize(), 0u);
}

TEST_F(ZelTest, SetXMovesTheAnimationByTwentyTwipsAPixel)
{
    Decoder& d = Load(kTwoBitmaps);
    d.SetX(100);
    d.SetY(-5);
    // The offsets add to the bitmap's own place: 200 + 100 * 20 = 2200 and 400 - 5 * 20 = 300.
    EXPECT_EQ(Draws(d), std::vector<std::string>{"DrawBitmap #1 [65536 0 2200 | 0 65536 300] [256 256 256 256 | 0 0 0 0]"});
    d.SetSx(2);
    EXPECT_EQ(d.GetSx(), 2.0f);
    // The scale acts on the place inside the animation and not on SetX: 2 * 200 + 2000 = 2400.
    EXPECT_EQ(Draws(d), std::vector<std::string>{"DrawBitmap #1 [131072 0 2400 | 0 65536 300] [256 256 256 256 | 0 0 0 0]"});
}

TEST_F(ZelTest, LoadIsOneShot)
{
    Decoder& d = Load(kTwoBitmaps, "first.zel");
    const std::vector<u8> other = zelw::zeldesc("frame\n").Bytes();
    EXPECT_FALSE(d.Load(other.data(), other.size(), "second.zel"));
    EXPECT_EQ(d.GetSourceName(), "first.zel");
    EXPECT_EQ(Draws(d).size(), 1u);   // the first animation still plays

    Decoder missing;
    EXPECT_FALSE(missing.Load("/nonexistent/dir/missing.zel"));
    // A failed load uses up the decoder as well, so good data is refused afterwards.
    EXPECT_FALSE(missing.Load(other.data(), other.size(), "late.zel"));
    Decoder null;
    EXPECT_FALSE(null.Load(nullptr, 10, "null.zel"));
}

TEST_F(ZelTest, LoadFromAFileNamesTheClipAfterThePath)
{
    // mkstemp writes the chosen name into this array, so it cannot be a string constant.
    char path[] = "/tmp/zeltestXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::vector<u8> bytes = zelw::zeldesc(kTwoBitmaps).Bytes();
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    {
        // The inner scope ends the decoder before the file is removed.
        Decoder d;
        EXPECT_TRUE(d.Load(path));
        EXPECT_EQ(d.GetSourceName(), path);
        EXPECT_EQ(Draws(d).size(), 1u);
    }
    unlink(path);
}

// A directory or a named pipe in place of the animation is no animation: the
// load fails at once and draws nothing.
TEST_F(ZelTest, ADirectoryOrAPipeInPlaceOfTheFileFailsTheLoadWithoutWaiting)
{
    const NotAFile notAFile("hud.zel");
    ASSERT_TRUE(notAFile.Ok());
    for (const std::string& path : notAFile.Paths()) {
        Decoder d;
        // Starts as true, so the test fails if the load is not run to its end.
        bool loaded = true;
        EXPECT_FALSE(notAFile.Waits([&] { loaded = d.Load(path); })) << path;
        EXPECT_FALSE(loaded) << path;
        EXPECT_TRUE(Draws(d).empty()) << path;
    }
}

TEST_F(ZelTest, AStreamWithAWrongHeaderLoadsAsAFailure)
{
    std::vector<u8> bytes = zelw::zeldesc(kTwoBitmaps).Bytes();
    // Breaks the signature at the start of the stream and leaves the rest intact.
    bytes[1] = 0;
    Decoder d;
    EXPECT_FALSE(d.Load(bytes.data(), bytes.size(), "bad.zel"));
    // What is left is an empty clip: it plays and draws nothing but its frame.
    EXPECT_EQ(Frame(d), (std::vector<std::string>{"Begin", "SetBackgroundColor 00000000", "End"}));
}

// Before a load there is no clip to act on: setters do nothing, getters give undefined or an empty
// name, and Play does not reach the renderer.
TEST_F(ZelTest, ADecoderWithoutAFileAnswersNeutrally)
{
    Decoder d;
    d.Play();
    d.Goto("x");
    d.SetVariable("a", Variable(1));
    d.SetPlayFlag(false);
    d.Reset();
    EXPECT_TRUE(d.GetVariable("a").IsUndefined());
    EXPECT_TRUE(d.Invoke("f", {}).IsUndefined());
    EXPECT_FALSE(d.IsEnded());
    EXPECT_EQ(d.GetSourceName(), "");
    EXPECT_TRUE(renderer->Calls().empty());
}

TEST_F(ZelTest, VariablesPassBothWays)
{
    // "out" is pushed before "in", so it is still on the stack as the name when definelocal stores
    // the sum.
    Decoder& d = Load(R"(
actions
  push "out", "in"
  getvariable
  push 1
  add2
  definelocal
end
frame
)");
    d.SetVariable("in", Variable(41));
    d.Play();
    // The type stays integer because the host's 41 is the first operand of add2.
    EXPECT_EQ(d.GetVariable("out").GetType(), VAT_INTEGER);
    EXPECT_EQ(d.GetVariable("out").ToIntegerValue(), 42);
}

TEST_F(ZelTest, InvokeRunsAScriptFunctionOrAHostFunction)
{
    Decoder& d = Load(R"(
actions
  function twice(n)
    push "n"
    getvariable
    push 2
    multiply
    return
  end
end
frame
)");
    d.Play();
    // multiply gives a float, so the result is read as a real.
    EXPECT_EQ(d.Invoke("twice", {Variable(21)}).ToRealValue(), 42.0f);

    auto host = [](const std::vector<Variable>& args) -> Variable { return Variable(s32(args.size())); };
    d.SetVariable("count", Variable(CFunction(host)));
    // Invoke passes just the given arguments, without the extra undefined that callmethod adds.
    EXPECT_EQ(d.Invoke("count", {Variable(1), Variable(2), Variable(3)}).ToIntegerValue(), 3);
    EXPECT_TRUE(d.Invoke("missing", {}).IsUndefined());
    EXPECT_EQ(action_StackSize(), 0u);
}

TEST_F(ZelTest, GotoClearsTheQueueAndAMissingLabelQueuesNothing)
{
    Decoder& d = Load(R"(
frame
label two
frame
frame
)");
    MovieClip* root = d.GetRootClip();
    // Leaves a jump in the queue for the failing Goto to clear. Without that the next Play would
    // enter frame 3.
    root->GoToFrame(3, false);
    d.Goto("nowhere");
    EXPECT_TRUE(root->GetJumpFrames().empty());
    d.Play();   // plays on: frame 0 was entered at load, so this is frame 1
    EXPECT_EQ(root->GetFrame(), 1);
    d.Goto("two");
    d.Play();
    EXPECT_EQ(root->GetFrame(), 1);   // the label sits on frame 1
    // With the flag off Play stays on the frame; otherwise it would go on to frame 2.
    d.SetPlayFlag(false);
    d.Play();
    EXPECT_EQ(root->GetFrame(), 1);
}

TEST_F(ZelTest, RegisteredFunctionsAreReachableFromScripts)
{
    auto answer = [](const std::vector<Variable>&) -> Variable { return Variable(42); };
    EXPECT_TRUE(system_RegisterFunction(answer, "answer"));
    // A taken name is refused, whether the host registered it or, like Math, it is built in.
    EXPECT_FALSE(system_RegisterFunction(answer, "answer"));
    EXPECT_FALSE(system_RegisterFunction(answer, "Math"));
    Decoder& d = Load(R"(
actions
  push "got", 0, "answer"
  callfunction
  definelocal
end
frame
)");
    d.Play();
    EXPECT_EQ(d.GetVariable("got").ToIntegerValue(), 42);
    system_RemoveFunction("answer");
    EXPECT_TRUE(vl_Get(g_globalVariableList, "answer").IsUndefined());
    system_RemoveFunction("Math");   // not a host function: stays
    EXPECT_TRUE(vl_Get(g_globalVariableList, "Math").IsObject());
}

TEST_F(ZelTest, ExportNamesConcatenateUnlessTheHostSaysOtherwise)
{
    EXPECT_EQ(zel_DefaultExportNameConcat("foo.zel", "bar"), "foo.zelbar");
    Load("bitmap 1 4 4 ffffffff\nexport 1 \"bar\"\n", "foo.zel");
    EXPECT_NE(zel_FindExportedObject("foo.zel", "bar"), nullptr);
    EXPECT_NE(g_exportedObjects.find("foo.zelbar"), g_exportedObjects.end());

    system_SetExportNameFunc([](const std::string&, const std::string& name) { return name; });
    // With the host's function the key is now "bar", while the object lies under "foo.zelbar".
    // Changing the function does not rename what is already stored.
    EXPECT_EQ(zel_FindExportedObject("", "bar"), nullptr);   // stored under the old key
    Load("bitmap 1 4 4 ffffffff\nexport 1 \"baz\"\n", "other.zel");
    EXPECT_NE(zel_FindExportedObject("anything", "baz"), nullptr);
    // Null brings back the default. The function is global, so leaving it changed would affect
    // later tests.
    system_SetExportNameFunc(nullptr);
    EXPECT_EQ(g_makeExportName("a", "b"), "ab");
}

TEST_F(ZelTest, UpdateCallsEachDeviceOnceAndReleasesUnusedExports)
{
    {
        // The decoder ends with this scope, so after it the export map alone holds the bitmap.
        auto d = std::make_unique<Decoder>();
        const std::vector<u8> bytes = zelw::zeldesc("bitmap 1 4 4 ffffffff\nexport 1 \"pic\"\n").Bytes();
        ASSERT_TRUE(d->Load(bytes.data(), bytes.size(), "lib.zel"));
    }
    ASSERT_NE(zel_FindExportedObject("lib.zel", "pic"), nullptr);   // the map still holds it
    // Drops the calls recorded so far, so the list below holds those of the update.
    renderer->Take();
    system_Update();
    EXPECT_EQ(zel_FindExportedObject("lib.zel", "pic"), nullptr);
    // The device is called first and the unused export freed after it.
    EXPECT_EQ(renderer->Take(), (std::vector<std::string>{"UpdateFrame", "FreeBitmap #1"}));
    EXPECT_EQ(input->Frame(), 1);
}

// Renderer, then input, then sound: each device sees the ones before it done.
TEST_F(ZelTest, UpdateRunsTheDevicesInTheirOrder)
{
    // A local class cannot use automatic variables of the function around it, so the log is static
    // and is cleared for repeated runs.
    static std::vector<std::string> log;
    log.clear();
    struct Input : ScriptedInput {
        RecordingRenderer* r;
        explicit Input(RecordingRenderer* r) : r(r) {}
        // Records the renderer's last call, which proves that its update came before this one.
        void UpdateFrame() override { log.push_back(r->Calls().empty() ? "input" : "input after " + r->Calls().back()); }
    };
    struct Sound : SoundDevice {
        void UpdateFrame() override { log.push_back("sound"); }
    };
    renderer->Take();
    system_SetInputDevice(new Input(renderer));
    system_SetSoundDevice(new Sound);
    system_Update();
    EXPECT_EQ(log, (std::vector<std::string>{"input after UpdateFrame", "sound"}));
    // The two devices made here are deleted before the fixture's own input is put back. That one
    // was replaced but not deleted.
    delete system_GetInputDevice();
    delete system_GetSoundDevice();
    system_SetSoundDevice(nullptr);
    system_SetInputDevice(input);
}

TEST_F(ZelTest, UpdateWithoutDevicesOnlyReleasesExports)
{
    system_SetRenderer(nullptr);
    system_SetInputDevice(nullptr);
    system_Update();   // nothing to call
    // The devices are put back before the checks, so the fixture finds them in place when it ends.
    system_SetRenderer(renderer);
    system_SetInputDevice(input);
    EXPECT_TRUE(renderer->Calls().empty());
    EXPECT_EQ(input->Frame(), 0);
}

TEST_F(ZelTest, StatusDumpListsStacksAndGlobals)
{
    auto f = [](const std::vector<Variable>&) { return Variable(); };
    system_RegisterFunction(f, "hostf");
    testing::internal::CaptureStdout();
    system_ShowGlobalStatus();
    const std::string out = testing::internal::GetCapturedStdout();
    // The type numbers are the VARIABLETYPE values, 12 for an object and 11 for a host function.
    // Math is there from the start, so one registration gives two globals.
    EXPECT_EQ(out,
              "[ZELO Global Status]\nmatrixStackSize = 0\ncxformStackSize = 0\nglobalVariableList = 2\nactionVarStack = 0\n"
              "[globalVariableList]\nMath\n\ttype=12\nhostf\n\ttype=11\n");
}

TEST_F(ZelTest, UninitEmptiesTheGlobalsAndDeletesTheDevices)
{
    struct Counted : RendererDevice {
        ~Counted() override { ++*deleted; }
        // Points to the counter in the test, which must be set before the device is deleted.
        int* deleted;
    };
    int deleted = 0;
    auto* counted = new Counted;
    counted->deleted = &deleted;
    system_SetRenderer(counted);
    delete renderer;   // the fixture's, replaced
    renderer = nullptr;
    system_Uninit();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(system_GetRenderer(), nullptr);
    EXPECT_EQ(system_GetInputDevice(), nullptr);
    EXPECT_TRUE(g_globalVariableList.empty());
    // The fixture's tear-down starts from a fresh player.
    renderer = new RecordingRenderer;
    // The old input was deleted by system_Uninit, so the pointer needs a new object and must not
    // be deleted again.
    input = new ScriptedInput;
    system_SetRenderer(renderer);
    system_SetInputDevice(input);
}
