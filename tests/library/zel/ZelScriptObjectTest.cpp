// Script objects: a clip's properties against its layer posture, its
// methods, arrays, Math and script functions.
#include "ZelFixture.h"

#include "zelSprite.h"

#include <cmath>

using namespace zel;

namespace {

// A sprite named clip placed at (40, 10) rotated by 30 degrees and scaled 2 in x.
const char* kPlaced = R"(
bitmap 1 10 10 ffffffff
sprite 2
  place 1 char 1
  frame
  frame
endsprite
place 1 char 2 name clip at 40 10 scale 2 1 rotate 30
frame
)";

}  // namespace

// Small helpers over the base fixture, so the tests can read a clip's script properties by name
// and compare them as numbers.
class ZelScriptObjectTest : public ZelTest {
protected:
    // The result is a borrowed pointer: the temporary Variable drops its reference on return, so
    // the object lives only while the decoder's own variable clip holds it. The cast is unchecked,
    // so this works only for scripts that name a sprite clip.
    ASSprite* Clip(Decoder& d) { return static_cast<ASSprite*>(d.GetVariable("clip").GetObject()); }
    float Num(ASObject* o, const char* name) { return o->GetMember(name, nullptr).ToRealValue(); }
};

TEST_F(ZelScriptObjectTest, PositionScaleAndRotationCombineWithTheLayer)
{
    Decoder& d = Load(kPlaced);
    d.Play();   // the layer posture is taken when the sprite is drawn
    ASSprite* clip = Clip(d);
    EXPECT_FLOAT_EQ(Num(clip, "_x"), 40);
    EXPECT_FLOAT_EQ(Num(clip, "_y"), 10);
    EXPECT_NEAR(Num(clip, "_xscale"), 200, 0.01);
    EXPECT_NEAR(Num(clip, "_rotation"), 30, 0.01);

    // Script writes the combined value, but the clip stores only its own share. The placement
    // already gives 40, so writing 100 leaves 100 - 40 = 60 in the clip's posture, and reading
    // adds the 40 back.
    clip->SetMember("_x", Variable(100), nullptr);
    EXPECT_FLOAT_EQ(clip->GetMovieClip()->GetPosture().tx, 60);
    EXPECT_FLOAT_EQ(Num(clip, "_x"), 100);
    clip->SetMember("_rotation", Variable(90), nullptr);
    // The same split holds for the angle: the layer turns by 30 degrees, so 90 in script leaves 60
    // in the clip. The posture keeps sine and cosine, hence the atan2.
    EXPECT_NEAR(std::atan2(clip->GetMovieClip()->GetPosture().sinv, clip->GetMovieClip()->GetPosture().cosv) * 180 / 3.14159f, 60, 0.01);
    EXPECT_NEAR(Num(clip, "_rotation"), 90, 0.01);
    // Scales are percentages of the combined result. The placement doubles x, yet script reads
    // back exactly the 50 it wrote.
    clip->SetMember("_xscale", Variable(50), nullptr);
    EXPECT_NEAR(Num(clip, "_xscale"), 50, 0.01);
    // A numeric text is converted like a number, so "300" has the same effect as 300.
    clip->SetMember("_yscale", Variable("300"), nullptr);
    EXPECT_NEAR(Num(clip, "_yscale"), 300, 0.01);
    clip->SetMember("_y", Variable(-5.5f), nullptr);
    EXPECT_FLOAT_EQ(Num(clip, "_y"), -5.5f);
}

TEST_F(ZelScriptObjectTest, FramesVisibilityAndNames)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    // Script counts frames from 1, and the clip already reports 1 before anything has been played.
    EXPECT_EQ(clip->GetMember("_currentframe", nullptr).ToIntegerValue(), 1);
    d.Play();
    d.Play();
    EXPECT_EQ(clip->GetMember("_currentframe", nullptr).ToIntegerValue(), 2);
    // The sprite itself has two frames while the movie around it has one, so the result shows
    // which count is read.
    EXPECT_EQ(clip->GetMember("_totalframes", nullptr).ToIntegerValue(), 1);   // the file's count
    EXPECT_EQ(clip->GetMember("_name", nullptr).ToStringValue(), "clip");
    EXPECT_EQ(clip->GetMember("_visible", nullptr).GetType(), VAT_BOOLEAN);
    // The value is cut to an integer before it is tested: 0.5 becomes 0 and hides the clip. A test
    // for non-zero on the float would have shown it.
    clip->SetMember("_visible", Variable(0.5f), nullptr);
    EXPECT_FALSE(clip->GetMovieClip()->IsVisible());
    EXPECT_TRUE(Draws(d).empty());
    clip->SetMember("_visible", Variable(1), nullptr);
    EXPECT_EQ(Draws(d).size(), 1u);
    EXPECT_EQ(static_cast<ASSprite*>(d.GetVariable("this").GetObject())->GetMember("_name", nullptr).ToStringValue(), "test.zel");
}

TEST_F(ZelScriptObjectTest, AlphaWritesTheColourTransformOnly)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    clip->SetMember("_alpha", Variable(50), nullptr);
    // Percent is mapped to a scale where 256 is full strength: 50 * 256 / 100 = 128. The colour
    // terms stay at 256.
    EXPECT_EQ(clip->GetMovieClip()->GetCXForm().a0, 128);
    EXPECT_EQ(clip->GetMovieClip()->GetCXForm().r0, 256);
    // _alpha can be written but not read back from script. Code that needs the current value must
    // take it from the colour transform.
    EXPECT_TRUE(clip->GetMember("_alpha", nullptr).IsUndefined());
    clip->SetMember("_quality", Variable(3), nullptr);
    // A write to _quality is swallowed and leaves no variable behind, unlike an ordinary name such
    // as score, which is stored on the clip and can be read again.
    EXPECT_FALSE(clip->GetMovieClip()->IsVariable("_quality"));
    clip->SetMember("score", Variable(7), nullptr);
    EXPECT_EQ(clip->GetMember("score", nullptr).ToIntegerValue(), 7);
    EXPECT_TRUE(clip->GetMember("_target", nullptr).IsUndefined());
    const std::vector<std::string> draws = Draws(d);
    ASSERT_EQ(draws.size(), 1u);
    // The renderer's text lists the four multipliers first and the four added terms after the bar,
    // so the alpha shows up as the fourth number.
    EXPECT_NE(draws[0].find("[256 256 256 128 | 0 0 0 0]"), std::string::npos);
}

TEST_F(ZelScriptObjectTest, AnAlphaPastTheSixteenBitTermStopsAtItsEnd)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    struct Case { Variable alpha; int a0; };
    // Each alpha is multiplied by 2.56 and then held within -32768..32767. 12799 gives 32765.44,
    // cut to 32765, while 20000 would give 51200 and stops at 32767. A plain narrowing would wrap
    // 51200 to a negative number and hide the clip. NaN has no place in the range and becomes 0;
    // the text "1e39" turns into infinity first and then stops at the upper end.
    const Case cases[] = {
        {Variable(200), 512},          {Variable(12799), 32765},      {Variable(20000), 32767},
        {Variable(1e30f), 32767},      {Variable(-20000), -32768},    {Variable(std::nanf("")), 0},
        {Variable("1e39"), 32767},
    };
    for (const Case& c : cases) {
        clip->SetMember("_alpha", c.alpha, nullptr);
        EXPECT_EQ(clip->GetMovieClip()->GetCXForm().a0, c.a0) << c.alpha.ToStringValue();
    }
    // A very high alpha keeps the clip drawn, at full alpha.
    clip->SetMember("_alpha", Variable(20000), nullptr);
    const std::vector<std::string> draws = Draws(d);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("[256 256 256 32767 | 0 0 0 0]"), std::string::npos) << draws[0];
}

TEST_F(ZelScriptObjectTest, SizeAndPointerComeFromTheLastDrawing)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    InputState at;
    // The pointer lies at (300, 20) in movie coordinates, to be compared with the clip's position
    // at (40, 10).
    at.x = 300;
    at.y = 20;
    input->Set(0, at);
    d.Play();
    d.Play();
    // The size is that of the 10 by 10 bitmap in the clip's own space: the placement's doubling in
    // x does not make it 20.
    EXPECT_FLOAT_EQ(Num(clip, "_width"), 10);
    EXPECT_FLOAT_EQ(Num(clip, "_height"), 10);
    const Variable xmouse = clip->GetMember("_xmouse", nullptr);
    EXPECT_EQ(xmouse.GetType(), VAT_INTEGER);
    // Only the clip's position is subtracted. Its scale and rotation are not undone, so x is 300 -
    // 40 = 260 and y is 20 - 10 = 10.
    EXPECT_EQ(xmouse.ToIntegerValue(), 300 - 40);
    EXPECT_EQ(clip->GetMember("_ymouse", nullptr).ToIntegerValue(), 10);
}

TEST_F(ZelScriptObjectTest, ParentIsAFreshObjectAtEveryRead)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    // Both results are held at once on purpose. If the first were released before the second read,
    // the new object could land at the same address and the comparison would mean nothing.
    const Variable a = clip->GetMember("_parent", nullptr), b = clip->GetMember("_parent", nullptr);
    ASSERT_TRUE(a.IsObject());
    EXPECT_NE(a.GetObject(), b.GetObject());
    // Since the script objects differ at each read, two parents can be compared only through the
    // movie clip they refer to.
    EXPECT_EQ(static_cast<ASSprite*>(a.GetObject())->GetMovieClip(), d.GetRootClip());
    auto* root = static_cast<ASSprite*>(d.GetVariable("this").GetObject());
    EXPECT_TRUE(root->GetMember("_parent", nullptr).IsUndefined());
}

TEST_F(ZelScriptObjectTest, MethodsDriveTheClip)
{
    Decoder& d = Load(kPlaced);
    ASSprite* clip = Clip(d);
    MovieClip* c = clip->GetMovieClip();
    d.Play();   // frame 0, queued at the start, entered
    clip->CallMethod("gotoAndStop", {Variable(2)}, nullptr);
    // Script frames start at 1 and queued frames at 0, so frame 2 is queued as 1. The jump is only
    // queued here; the play flag changes at once.
    EXPECT_EQ(c->GetJumpFrames().back(), 1);
    EXPECT_FALSE(c->IsPlay());
    clip->CallMethod("gotoAndPlay", {Variable(-5)}, nullptr);
    // Minus five would become -6 after the shift to zero-based frames; it is clamped to 0, so no
    // negative frame reaches the queue.
    EXPECT_EQ(c->GetJumpFrames().back(), 0);
    EXPECT_TRUE(c->IsPlay());
    clip->CallMethod("stop", {}, nullptr);
    EXPECT_FALSE(c->IsPlay());
    clip->CallMethod("play", {}, nullptr);
    EXPECT_TRUE(c->IsPlay());
    EXPECT_EQ(clip->CallMethod("getBytesTotal", {}, nullptr).ToIntegerValue(), c->GetHeader()->fileSize);
    EXPECT_EQ(clip->CallMethod("getBytesLoaded", {}, nullptr).ToIntegerValue(), s32(c->GetHeader()->fileSize));
    // A method name the clip does not handle gives undefined and raises no error, so a script
    // calling it carries on.
    EXPECT_TRUE(clip->CallMethod("goto", {Variable(1)}, nullptr).IsUndefined());
    EXPECT_TRUE(clip->CallMethod("duplicateMovieClip", {}, nullptr).IsUndefined());
    clip->CallMethod("gotoAndPlay", {}, nullptr);   // fewer arguments than read: undefined reads as 0
    EXPECT_EQ(c->GetJumpFrames().back(), 0);
    // A function stored on the clip is its method.
    c->SetVariable("twice", Variable(CFunction([](const std::vector<Variable>& a) { return Variable(a[0].ToIntegerValue() * 2); })));
    // The name is not a built-in method, so the call falls through to the clip's variables and
    // runs the function found there with the same arguments: 4 * 2 = 8.
    EXPECT_EQ(clip->CallMethod("twice", {Variable(4)}, nullptr).ToIntegerValue(), 8);
}

TEST_F(ZelScriptObjectTest, AttachAndRemoveMovieClips)
{
    Decoder& d = Load(R"(
bitmap 1 4 4 ffffffff
sprite 2
  place 1 char 1
  frame
endsprite
export 2 "badge" 1 "pic"
place 1 char 2 name holder
frame
)");
    auto* root = static_cast<ASSprite*>(d.GetVariable("this").GetObject());
    // The arguments are the exported name, the new instance name and the depth. The local Variable
    // also keeps the script object alive after its clip is removed further down, which the last
    // uses of badge rely on.
    Variable attached = root->CallMethod("attachMovie", {Variable("badge"), Variable("b1"), Variable(5)}, nullptr);
    ASSERT_TRUE(attached.IsObject());
    auto* badge = static_cast<ASSprite*>(attached.GetObject());
    // Script depths are shifted by 32768 to keep attached objects apart from placed layers: 5
    // becomes 32773 and 6 becomes 32774.
    EXPECT_EQ(d.GetRootClip()->FindAttachedObject(32773), badge->GetMovieClip());
    EXPECT_EQ(d.GetVariable("b1").GetObject(), attached.GetObject());   // published under its name
    // An exported bitmap has no script object to hand back, so the result is undefined although
    // the attach succeeds. A caller can't take undefined as proof that nothing was attached.
    EXPECT_TRUE(root->CallMethod("attachMovie", {Variable("pic"), Variable("p"), Variable(6)}, nullptr).IsUndefined());
    EXPECT_NE(d.GetRootClip()->FindAttachedObject(32774), nullptr);   // attached, but not a clip
    EXPECT_TRUE(root->CallMethod("attachMovie", {Variable("nothing"), Variable("n"), Variable(7)}, nullptr).IsUndefined());
    // Three bitmaps are drawn: the one inside holder, the one inside the badge and the attached
    // pic. The unknown export adds none.
    EXPECT_EQ(Draws(d).size(), 3u);

    badge->CallMethod("removeMovieClip", {}, nullptr);
    EXPECT_EQ(d.GetRootClip()->FindAttachedObject(32773), nullptr);
    EXPECT_TRUE(badge->GetMember("_x", nullptr).IsUndefined());   // its clip is gone
    EXPECT_TRUE(badge->CallMethod("play", {}, nullptr).IsUndefined());
    // Writing through a script object whose clip is gone has to be a harmless no-op, just as
    // reading gives undefined.
    badge->SetMember("_x", Variable(3), nullptr);
    // A placed (not attached) clip and the root are not removed.
    auto* holder = static_cast<ASSprite*>(d.GetVariable("holder").GetObject());
    holder->CallMethod("removeMovieClip", {}, nullptr);
    root->CallMethod("removeMovieClip", {}, nullptr);
    EXPECT_NE(holder->GetMovieClip(), nullptr);
    // One fewer than before: holder and pic remain, and only the badge has left.
    EXPECT_EQ(Draws(d).size(), 2u);
}

TEST_F(ZelScriptObjectTest, AClipRemovingItselfWhileItRunsIsDeletedAfterTheFrame)
{
    // The 0 pushed first is the argument count for callmethod. The two lines after the pop define
    // a local once the removal has been asked for, so the running clip must still exist at that
    // point.
    Decoder& d = Load(R"(
bitmap 1 4 4 ffffffff
sprite 2
  actions
    push 0, "this"
    getvariable
    push "removeMovieClip"
    callmethod
    pop
    push "after", 1
    definelocal
  end
  place 1 char 1
  frame
endsprite
export 2 "self"
frame
)");
    auto* root = static_cast<ASSprite*>(d.GetVariable("this").GetObject());
    root->CallMethod("attachMovie", {Variable("self"), Variable("s"), Variable(1)}, nullptr);
    auto* self = static_cast<ASSprite*>(d.GetVariable("s").GetObject());
    // Attaching alone must not run the clip's actions. If it did, the clip would be gone already
    // and the checks after Play would prove nothing.
    ASSERT_NE(self->GetMovieClip(), nullptr);
    const size_t live = DisplayObject::LiveCount();
    d.Play();
    EXPECT_EQ(self->GetMovieClip(), nullptr);
    // Two display objects go: the attached clip and the bitmap placed inside it.
    EXPECT_EQ(DisplayObject::LiveCount(), live - 2);
    EXPECT_TRUE(d.GetRootClip()->GetAttached().empty());
}

TEST_F(ZelScriptObjectTest, ArraysHaveAFixedLength)
{
    ASArray* array = new ASArray(3);
    // The Variable takes over the creator's reference, so the array is freed when hold leaves the
    // scope.
    Variable hold(static_cast<ASObject*>(array));
    EXPECT_EQ(array->GetMember("length", nullptr).ToIntegerValue(), 3);
    EXPECT_TRUE(array->GetMember("5", nullptr).IsUndefined());
    EXPECT_TRUE(array->GetMember("-1", nullptr).IsUndefined());
    array->SetMember("1", Variable("b"), nullptr);
    // Valid indexes are 0 to 2. A write past them is dropped and does not grow the array, so the
    // length stays 3.
    array->SetMember("7", Variable("ignored"), nullptr);
    EXPECT_EQ(array->Length(), 3u);
    EXPECT_EQ(array->GetMember("1", nullptr).ToStringValue(), "b");
    EXPECT_EQ(array->GetMember("1x", nullptr).ToStringValue(), "b");   // atoi of the name
    EXPECT_TRUE(array->CallMethod("push", {Variable(1)}, nullptr).IsUndefined());
    Variable::sm_constant = {"pooled"};
    array->SetMember("0", Variable(VAT_CONSTANT8, 0), nullptr);
    // The pool is emptied before the read on purpose. The text survives only because storing the
    // element replaced the pool index with the string it stood for.
    Variable::sm_constant.clear();
    EXPECT_EQ(array->GetMember("0", nullptr).ToStringValue(), "pooled");
}

TEST_F(ZelScriptObjectTest, TheMathObject)
{
    ASObject* math = vl_Get(g_globalVariableList, "Math").GetObject();
    ASSERT_NE(math, nullptr);
    auto call = [&](const char* name, std::vector<Variable> args) { return math->CallMethod(name, args, nullptr); };
    // Results are compared as text, which also pins their type: integers print without decimals,
    // floats with six. round adds 0.5 and cuts towards zero, so -2.6 gives -2.1 and then -2. abs,
    // min and max cut their arguments to integers first, so abs of -2.7 is 2 and min of 1.5 and
    // 2.5 is 1.
    const struct {
        const char*           name;
        std::vector<Variable> args;
        const char*           result;
    } rows[] = {
        {"round", {Variable(2.5f)}, "3"},
        {"round", {Variable(-2.5f)}, "-2"},
        {"round", {Variable(-2.6f)}, "-2"},
        {"abs", {Variable(-2.7f)}, "2"},
        {"min", {Variable(1.5f), Variable(2.5f)}, "1"},
        {"max", {Variable(1.5f), Variable(-2.5f)}, "1"},
        {"floor", {Variable(-1.5f)}, "-2.000000"},
        {"ceil", {Variable(1.2f)}, "2.000000"},
        {"sqrt", {Variable(16)}, "4.000000"},
        {"pow", {Variable(2), Variable(10)}, "1024.000000"},
        {"pow", {Variable(10), Variable(300)}, "inf"},   // beyond the float range
        {"exp", {Variable(100)}, "inf"},
        {"atan2", {Variable(1), Variable(0)}, "1.570796"},
        {"sin", {Variable(0)}, "0.000000"},
        {"cos", {Variable("0")}, "1.000000"},
        {"exp", {Variable(0)}, "1.000000"},
        {"log", {Variable(1)}, "0.000000"},
        {"tan", {}, "0.000000"},   // a missing argument reads as 0
        {"nothing", {}, "undefined"},
    };
    for (const auto& row : rows) EXPECT_EQ(call(row.name, row.args).ToStringValue(), row.result) << row.name;
    const Variable pi = math->GetMember("PI", nullptr);
    EXPECT_EQ(pi.GetType(), VAT_FLOAT);
    // The constant is one float step below the float nearest to pi. Replacing it with float(M_PI)
    // would change results that scripts can see.
    EXPECT_EQ(pi.ToRealValue(), std::nextafter(float(M_PI), 0.0f));
    EXPECT_EQ(pi.ToRealValue(), 3.1415925f);
    for (int i = 0; i < 20; ++i) {
        const float r = call("random", {}).ToRealValue();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
    // The write is ignored, so a script can't alter the constant for others.
    math->SetMember("PI", Variable(3), nullptr);
    EXPECT_EQ(math->GetMember("PI", nullptr).ToRealValue(), 3.1415925f);
    // The functions are members too: a script can read one as a value without calling it.
    EXPECT_TRUE(math->GetMember("sin", nullptr).IsCFunction());
}

TEST_F(ZelScriptObjectTest, AFunctionDroppingItsLastReferenceFinishesItsRun)
{
    Decoder& d = Load(R"(
actions
  function f()
    push "f", null
    setvariable
    push 1
    return
  end
end
frame
)");
    // Playing the frame runs the actions that define f; before that Invoke would have nothing to
    // call.
    d.Play();
    // f's own body releases the clip's reference to it; the call still completes.
    EXPECT_EQ(d.Invoke("f", {}).ToIntegerValue(), 1);
    EXPECT_TRUE(d.GetVariable("f").IsNull());
}

TEST_F(ZelScriptObjectTest, CyclesAmongScriptObjectsAreBrokenAtShutdown)
{
    // initarray leaves the new array on the stack and storeregister copies it to r0 without
    // removing it, so setmember writes the array into its own element 0.
    Decoder& d = Load(R"(
actions
  push 1
  initarray
  storeregister 0
  push "0"
  push r0
  setmember
  function keep()
    push "me", "keep"
    getvariable
    definelocal
  end
  push 0, "keep"
  callfunction
  pop
end
frame
)");
    d.Play();
    // The array holds itself and the function holds itself in its locals: only
    // the interpreter's shutdown can free them; the fixture checks it does.
    EXPECT_GE(asobject_LiveCount(), 2u);
}
