// Files that would hang, overflow or reach freed memory: every bound holds
// and the player carries on.
#include "ZelFixture.h"

#include "PxError.h"
#include "zelBuild.h"
#include "zelSprite.h"

using namespace zel;

class ZelLimitTest : public ZelTest {
protected:
    void SetUp() override
    {
        ZelTest::SetUp();
        action_SetStepLimit(20000);   // keeps the endless files quick
    }

    std::string Nested(int depth)
    {
        std::string d;
        for (int i = 0; i < depth; ++i) d += "sprite " + std::to_string(i + 1) + "\n";
        for (int i = 0; i < depth; ++i) d += "endsprite\n";
        return d;
    }
};

TEST_F(ZelLimitTest, AnEndlessLoopStopsAtTheFramesStepLimit)
{
    Decoder& d = Load(R"(
actions
  push "n", 0
  definelocal
  top:
  push "n", "n"
  getvariable
  increment
  setvariable
  jump top
end
frame
)");
    d.Play();
    const s32 first = d.GetVariable("n").ToIntegerValue();
    EXPECT_GT(first, 1000);
    EXPECT_LT(first, 20000);
    EXPECT_TRUE(action_StepsExhausted());
    EXPECT_EQ(action_StackSize(), 0u);
    // The next frame has its full limit again (this frame enters frame 1: no actions).
    d.GetRootClip()->GoToFrame(0, false);
    d.Play();
    EXPECT_GT(d.GetVariable("n").ToIntegerValue(), 1000);
}

TEST_F(ZelLimitTest, AFrameThatKeepsQueuingItselfIsBounded)
{
    Decoder& d = Load("frame\nactions\n  gotoframe 1\nend\nframe\n");
    d.Play();
    d.Play();
    EXPECT_TRUE(action_StepsExhausted());
    d.Play();   // still returns every frame
}

TEST_F(ZelLimitTest, RecursionStopsAtTheCallDepth)
{
    action_SetStepLimit(kActionStepsPerFrame);
    Decoder& d = Load(R"(
actions
  push "depth", 0
  definelocal
  function down()
    push "depth", "depth"
    getvariable
    increment
    setvariable
    push 0, "down"
    callfunction
    return
  end
  push 0, "down"
  callfunction
  pop
end
frame
)");
    d.Play();
    EXPECT_EQ(d.GetVariable("depth").ToIntegerValue(), kActionCallDepth - 1);
    EXPECT_EQ(action_StackSize(), 0u);
}

TEST_F(ZelLimitTest, TheStackIsBoundedAndEmptiedAfterEachRun)
{
    Decoder& d = Load(R"(
actions
  top:
  push 1, 2, 3, 4
  jump top
end
frame
actions
  push 1, 2, 3
  newobject
  typeof
end
frame
)");
    d.Play();
    EXPECT_EQ(action_StackSize(), 0u);
    action_SetStepLimit(1u << 20);
    d.GetRootClip()->GoToFrame(0, false);
    d.Play();   // runs into the stack's limit before the step limit
    EXPECT_EQ(action_StackSize(), 0u);
    for (int i = 0; i < 5; ++i) d.Play();   // stubs leave operands: they do not pile up
    EXPECT_EQ(action_StackSize(), 0u);
}

TEST_F(ZelLimitTest, BranchesOffTheListEndTheRun)
{
    const char* programs[] = {
        "push \"r\", 1; definelocal; raw 99 02 00 10 00; push \"r\", 2; definelocal",    // past the end
        "push \"r\", 1; definelocal; raw 99 02 00 00 80; push \"r\", 2; definelocal",    // before the start
        "push \"r\", 1; definelocal; raw 99 02 00 02 00; push \"r\", 2; definelocal",    // inside a record
        "push \"r\", 1; definelocal; raw 9d 02 00 fe ff; push \"r\", 2; definelocal",    // if pops from empty: no branch
    };
    const int expected[] = {1, 1, 1, 2};
    for (int i = 0; i < 4; ++i) {
        Decoder& d = Load(std::string("actions\n") + programs[i] + "\nend\nframe\n");
        d.Play();
        EXPECT_EQ(d.GetVariable("r").ToIntegerValue(), expected[i]) << programs[i];
        decoders.pop_back();
    }
}

TEST_F(ZelLimitTest, BadOperandsReadAsNothing)
{
    const struct {
        const char* program;
        const char* result;
    } rows[] = {
        {"push \"r\"; raw 96 03 00 0c 07 01", "undefined"},                 // type 12: the rest is not read
        {"push \"r\"; raw 96 02 00 00 41", "A"},                            // a text without its terminator
        {"push \"r\"; raw 96 03 00 07 01 00", "1"},                         // an integer cut short
        {"push \"r\"; raw 88 02 00 ff ff; push c:300", ""},                 // a pool count beyond its data
        {"push \"r\"; raw 9b 03 00 66 00 ff; push 5", "5"},                 // a function cut short
        {"push \"r\", 7; raw 81 00 00", "7"},                               // a frame number missing
    };
    for (const auto& row : rows) {
        Decoder& d = Load(std::string("actions\n") + row.program + "\ndefinelocal\nend\nframe\n");
        d.Play();
        EXPECT_EQ(d.GetVariable("r").ToStringValue(), row.result) << row.program;
        decoders.pop_back();
    }
}

TEST_F(ZelLimitTest, AFunctionBodyPastTheListStopsAtItsEnd)
{
    // The body size claims more bytes than the list holds.
    Decoder& d = Load("actions\n  push \"r\"\n  raw 9b 05 00 66 00 00 00 70\n  push 3\n  definelocal\nend\nframe\n");
    d.Play();
    EXPECT_TRUE(d.GetVariable("f").IsFunctionObject());
    EXPECT_TRUE(d.GetVariable("r").IsUndefined());
    d.Invoke("f", {});
}

TEST_F(ZelLimitTest, ASpriteThatPlacesItselfStopsNesting)
{
    PxErrorSetOutputMode(0);
    Decoder& d = Load(R"(
sprite 1
  place 1 char 1
  frame
endsprite
place 1 char 1
frame
)");
    size_t depth = 0;
    for (MovieClip* c = d.GetRootClip(); c && !c->GetDisplayList().empty(); c = dynamic_cast<MovieClip*>(c->GetDisplayList()[0])) ++depth;
    EXPECT_EQ(depth, size_t(kDisplayNestingLimit) + 1);   // the root and the nested levels below it
    Run(d, 3);
}

TEST_F(ZelLimitTest, MutuallyNestedButtonsAndSpritesStop)
{
    Decoder& d = Load(R"(
button 1 record 2 1
sprite 2
  place 1 char 1
  frame
endsprite
button 3 record 3 1
place 1 char 1
place 2 char 3
frame
)");
    Run(d, 2);
    EXPECT_LT(DisplayObject::LiveCount(), 200u);
}

TEST_F(ZelLimitTest, AShapeFillNamingASpriteDrawsNothing)
{
    Decoder& d = Load(R"(
sprite 1
  frame
endsprite
shape 2 bitmap 1 10 10
shape 3 bitmap 2 10 10
place 1 char 2
place 2 char 3
frame
)");
    EXPECT_TRUE(Draws(d).empty());
}

TEST_F(ZelLimitTest, SpriteTimelinesNestOnlySoDeep)
{
    Decoder& d = Load(Nested(kSpriteNestingLimit + 8));
    const Sequence* seq = d.GetRootClip()->GetSequence();
    int depth = 0;
    for (const DefinedSprite* s = dynamic_cast<const DefinedSprite*>(seq_GetObject(seq, 1)); s;) {
        ++depth;
        s = dynamic_cast<const DefinedSprite*>(seq_GetObject(seq, u16(depth + 1)));
    }
    EXPECT_EQ(depth, kSpriteNestingLimit);
}

TEST_F(ZelLimitTest, ASpriteOutlivingItsFileKeepsWhatItShowsAndFindsNothingNew)
{
    Load(R"(
bitmap 1 4 4 ffffffff
sprite 2
  place 1 char 1
  frame
endsprite
export 2 "badge"
)", "lib.zel");
    Decoder& user = Load("import \"lib.zel\" 5 \"badge\"\nplace 1 char 5\nframe\n");
    auto* root = static_cast<ASSprite*>(user.GetVariable("this").GetObject());
    system_SetExportNameFunc([](const std::string&, const std::string& name) { return "lib.zel" + name; });
    root->CallMethod("attachMovie", {Variable("badge"), Variable("b"), Variable(0)}, nullptr);
    EXPECT_EQ(Draws(user).size(), 2u);
    decoders.erase(decoders.begin());   // the file that defined the sprite goes
    system_Update();
    // Its timeline lives on with the importer and the instances keep what
    // they made; a new instance finds the file's character table empty.
    EXPECT_EQ(Draws(user).size(), 2u);
    root->CallMethod("attachMovie", {Variable("badge"), Variable("c"), Variable(1)}, nullptr);
    EXPECT_TRUE(user.GetVariable("c").IsObject());
    EXPECT_EQ(Draws(user).size(), 2u);
    system_SetExportNameFunc(nullptr);
    Run(user, 2);
}

TEST_F(ZelLimitTest, GarbageAfterAGoodHeaderBuildsSomething)
{
    zelw::ZelFile file;
    std::vector<u8> image = file.Bytes(false);
    u32 state = 12345;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1103515245u + 12345u;
        image.push_back(u8(state >> 16));
    }
    image[4] = 0;
    zelw::zelw_Scramble(image, c_zelKeySeedDefault);
    PxErrorSetOutputMode(0);
    testing::internal::CaptureStderr();
    Decoder d;
    d.Load(image.data(), image.size(), "noise.zel");
    for (int i = 0; i < 10; ++i) {
        d.Play();
        system_Update();
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(ZelLimitTest, ADoublingTextStopsAtItsLimit)
{
    Decoder& d = Load(R"(
actions
  push "s", "ab"
  definelocal
  top:
  push "s", "s"
  getvariable
  dup
  add2
  setvariable
  jump top
end
frame
)");
    d.Play();
    EXPECT_EQ(d.GetVariable("s").ToStringValue().size(), kActionStringLimit);
}

TEST_F(ZelLimitTest, LongActionsPayForTheirWork)
{
    // A pool of many entries set again and again runs out of steps far
    // sooner than the same number of one-step actions.
    std::string pool = "constantpool";
    for (int i = 0; i < 500; ++i) pool += " \"x\"";
    Decoder& d = Load("actions\n  push \"n\", 0\n  definelocal\n  top:\n  " + pool +
                      "\n  push \"n\", \"n\"\n  getvariable\n  increment\n  setvariable\n  jump top\nend\nframe\n");
    d.Play();
    EXPECT_LT(d.GetVariable("n").ToIntegerValue(), 20000 / 500 + 1);
    EXPECT_GT(d.GetVariable("n").ToIntegerValue(), 10);
}
