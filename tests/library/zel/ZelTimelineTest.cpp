// Timelines and movie clips: frames, the jump queue, placements, attached
// objects, reset, and the posture and matrix conversions.
#include "ZelFixture.h"

#include "zelRender.h"
#include "zelSprite.h"

using namespace zel;

namespace {

// Frame actions that append "<i>." to the root's variable log.
std::string Logging(int i)
{
    // The first "log" stays on the stack as the target name and the second is replaced by its
    // value. After stringadd the stack holds the name and the longer text, which is what
    // setvariable takes. The tests set log to an empty text beforehand, since an undefined
    // variable would convert to the word "undefined".
    return "actions\n  push \"log\", \"log\"\n  getvariable\n  push \"" + std::to_string(i) +
           ".\"\n  stringadd\n  setvariable\nend\n";
}

// frames 0..n-1, each logging its index.
std::string LoggedFrames(int n)
{
    std::string d;
    for (int i = 0; i < n; ++i) {
        d += Logging(i);
        // The last frame gets no frame line: the end of the movie text closes it. Four entries
        // thus need only three such lines.
        if (i + 1 < n) d += "frame\n";
    }
    return d;
}

std::string Log(Decoder& d) { return d.GetVariable("log").ToStringValue(); }

}  // namespace

TEST_F(ZelTest, FramesAreEnteredOneAPlayAndTheLastRepeatsAtTheEnd)
{
    Decoder& d = Load(LoggedFrames(4));
    d.SetVariable("log", Variable(""));
    MovieClip* root = d.GetRootClip();
    EXPECT_EQ(root->FrameCount(), 4);
    const char* expected[] = {"0.", "0.1.", "0.1.2.", "0.1.2.3.", "0.1.2.3.3.", "0.1.2.3.3.3."};
    for (int i = 0; i < 6; ++i) {
        d.Play();
        EXPECT_EQ(Log(d), expected[i]) << i;
        // The fourth play enters the last frame but does not count as the end. Only the fifth,
        // which finds no further frame and runs the last one again, sets the ended state.
        EXPECT_EQ(d.IsEnded(), i >= 4) << i;
    }
    // At the end the position equals the frame count, one past the last valid index, so it must
    // not be used to index frames unchecked.
    EXPECT_EQ(root->GetFrame(), 4);
}

TEST_F(ZelTest, TheJumpQueueDropsARepeatOfItsFront)
{
    // A new entry is compared with the front of the queue only, not with its neighbour. In {2, 5,
    // 2} the last 2 matches the front and is dropped, while in {5, 2, 2} the front is 5 and both
    // twos stay.
    const struct {
        std::vector<int> queued;
        const char*      entered;
    } rows[] = {
        {{2, 2}, "2."},
        {{2, 5, 2}, "2.5."},
        {{5, 2, 2}, "5.2.2."},
        {{9}, "5."},             // clamped to the frame count: the last frame runs
        {{-4, 1}, "0.1."},       // below 0: frame 0
        {{1, -1, 3}, "1."},      // -1 ends this call's entering; 3 waits for the next
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entered);
        Decoder& d = Load(LoggedFrames(6));
        d.SetVariable("log", Variable(""));
        MovieClip* root = d.GetRootClip();
        d.Play();   // frame 0, queued at load
        // The log is cleared again because entering frame 0 has just written to it; each row
        // should see only its own jumps.
        d.SetVariable("log", Variable(""));
        // With the clip stopped, a play enters nothing but queued frames, so no ordinary advance
        // mixes into the log.
        d.SetPlayFlag(false);
        for (int f : row.queued) root->GoToFrame(f, false);
        d.Play();
        EXPECT_EQ(Log(d), row.entered);
        // The row's decoder is released here, which leaves d dangling; nothing may use it after
        // this.
        decoders.pop_back();
    }
}

TEST_F(ZelTest, AStoppedClipStillEntersQueuedFramesAndRelativeJumpsCountFromTheCurrent)
{
    Decoder& d = Load(LoggedFrames(6));
    d.SetVariable("log", Variable(""));
    d.Play();
    d.SetPlayFlag(false);
    d.Play();
    EXPECT_EQ(Log(d), "0.");
    MovieClip* root = d.GetRootClip();
    // With true the number is an offset from the current frame: 0 + 3 = 3, and the later -2 leads
    // from 3 to 1.
    root->GoToFrame(3, true);
    d.Play();
    EXPECT_EQ(Log(d), "0.3.");
    root->GoToFrame(-2, true);
    // An unknown label queues nothing; otherwise the next play would log a further frame after 1.
    root->GoToLabel("nothing");
    d.Play();
    EXPECT_EQ(Log(d), "0.3.1.");
}

TEST_F(ZelTest, AnInvisibleRootDrawsNothingButRunsItsActions)
{
    Decoder& d = Load("bitmap 1 2 2 ffffffff\nplace 1 char 1\n" + LoggedFrames(2));
    d.SetVariable("log", Variable(""));
    // Visibility is tested when drawing, not when running, so hiding a clip does not pause its
    // script.
    d.GetRootClip()->SetVisible(false);
    EXPECT_TRUE(Frame(d).empty());
    EXPECT_EQ(Log(d), "0.");
}

TEST_F(ZelTest, PlacementsMoveReplaceAndRemoveFromTheirFrameOn)
{
    // The four frames place, move, replace and remove the object at depth 1. Removing depth 9,
    // where nothing was placed, has to be ignored.
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
bitmap 2 2 2 000000ff
place 1 char 1 at 1 0
frame
place 1 at 5 0
frame
place 1 char 2 at 7 0
frame
remove 1
remove 9
frame
)");
    d.SetPlayFlag(false);
    MovieClip* root = d.GetRootClip();
    // Offsets are in twentieths of a pixel: 1, 5 and 7 pixels give 20, 100 and 140. The 65536 is a
    // scale of 1 in 16.16 fixed point.
    const char* expected[] = {"#1 [65536 0 20", "#1 [65536 0 100", "#2 [65536 0 140", ""};
    // The list first walks forward, then jumps back from the empty frame to 1 and 0. Going back
    // must rebuild the earlier placements, not keep what the later frames left.
    for (int f : {0, 1, 2, 3, 1, 0}) {
        root->GoToFrame(f, false);
        const std::vector<std::string> draws = Draws(d);
        if (*expected[f] == 0) {
            EXPECT_TRUE(draws.empty()) << f;
        } else {
            // The first 11 characters are "DrawBitmap " and are skipped, so the comparison starts
            // at the character number.
            ASSERT_EQ(draws.size(), 1u) << f;
            EXPECT_EQ(draws[0].substr(11, strlen(expected[f])), expected[f]) << f;
        }
    }
    // The move kept the display slot (one instance); the replacement took a new one.
    EXPECT_EQ(root->GetSequence()->displayCount, 3);
}

TEST_F(ZelTest, GoingBackShowsTheEarlierInstanceAsItWasLeft)
{
    // A counting sprite at depth 1 is replaced by a bitmap in frame 2; back
    // in frame 1 the sprite carries on from where it stopped.
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
sprite 2
  frame
  frame
  frame
  frame
endsprite
place 1 char 2 name counter
frame
frame
place 1 char 1
frame
)");
    MovieClip* root = d.GetRootClip();
    // This stops the root only. The nested sprite has its own play flag and keeps advancing
    // whenever it is drawn.
    d.SetPlayFlag(false);
    auto* counter = dynamic_cast<SpriteDisplayObject*>(root->GetDisplayList()[0]);
    ASSERT_NE(counter, nullptr);
    d.Play();
    d.Play();
    // The first play enters the sprite's frame 0 and the second its frame 1.
    EXPECT_EQ(counter->GetFrame(), 1);
    root->GoToFrame(2, false);
    d.Play();
    d.Play();
    EXPECT_EQ(counter->GetFrame(), 1);   // not drawn: not advanced
    root->GoToFrame(1, false);
    d.Play();
    EXPECT_EQ(root->GetDisplayList()[0], counter);
    // One more drawn play moves it from 1 to 2. A sprite created anew would stand at 0 here.
    EXPECT_EQ(counter->GetFrame(), 2);
}

TEST_F(ZelTest, EveryDisplayObjectExistsAfterInit)
{
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
place 1 char 1
frame
remove 1
place 2 char 1
place 3 char 77
frame
)");
    const std::vector<DisplayObject*>& list = d.GetRootClip()->GetDisplayList();
    // Three placements get a slot each, plus one spare. A slot is reserved even when its character
    // is unknown, so code walking the list must expect null entries.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_NE(list[0], nullptr);
    // This instance belongs to the second frame, which has not been entered yet: instances are
    // built at load, not when their frame comes up.
    EXPECT_NE(list[1], nullptr);
    EXPECT_EQ(list[2], nullptr);   // character 77 is not defined
    EXPECT_EQ(list[3], nullptr);   // the spare slot
}

TEST_F(ZelTest, AttachedObjectsDrawAfterTheLayersInDepthOrder)
{
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
bitmap 2 2 2 000000ff
place 5 char 1 at 3 0
frame
)");
    MovieClip* root = d.GetRootClip();
    DefinedObject* one = seq_GetObject(root->GetSequence(), 1);
    DefinedObject* two = seq_GetObject(root->GetSequence(), 2);
    // The higher depth is attached first, so drawing in order of attaching would fail the checks
    // below.
    DisplayObject* high = root->AddAttachedDisplay(two, 40000, "high");
    DisplayObject* low = root->AddAttachedDisplay(one, 32768, "low");
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(root->FindAttachedObject(40000), high);
    EXPECT_EQ(low->GetName(), "low");
    const std::vector<std::string> draws = Draws(d);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].substr(0, 20), "DrawBitmap #1 [65536");
    EXPECT_EQ(draws[1].substr(0, 22), "DrawBitmap #1 [65536 0");
    EXPECT_EQ(draws[2].substr(0, 13), "DrawBitmap #2");
    // Attaching the same definition again resets and keeps the object; another replaces it.
    EXPECT_EQ(root->AddAttachedDisplay(one, 32768, "again"), low);
    DisplayObject* replaced = root->AddAttachedDisplay(two, 32768, "other");
    EXPECT_NE(replaced, nullptr);
    root->RemoveAttachedDisplay(high);
    root->RemoveAttachedDisplay(high);   // not attached any more: ignored
    EXPECT_EQ(root->GetAttached().size(), 1u);
    // What is left is the placed layer and the object at depth 32768.
    EXPECT_EQ(Draws(d).size(), 2u);
}

TEST_F(ZelTest, ResetRestartsFromFrameZeroWithFreshVariables)
{
    Decoder& d = Load("bitmap 1 2 2 ffffffff\n" + LoggedFrames(3));
    MovieClip* root = d.GetRootClip();
    d.SetVariable("log", Variable(""));
    d.Play();
    d.Play();
    root->AddAttachedDisplay(seq_GetObject(root->GetSequence(), 1), 40000, "x");
    root->GetPosture().tx = 50;
    // Starting from the initial transform changes alpha alone and leaves the other seven terms
    // neutral.
    COLOR dim = c_cxFormInit;
    dim.a0 = 10;
    root->SetCXForm(dim);
    root->SetVisible(false);
    const size_t before = DisplayObject::LiveCount();
    d.Reset();
    // The attached bitmap is the one object deleted; the placed instances and the root itself
    // survive a reset.
    EXPECT_EQ(DisplayObject::LiveCount(), before - 1);
    EXPECT_TRUE(root->GetAttached().empty());
    EXPECT_TRUE(d.GetVariable("log").IsUndefined());
    EXPECT_TRUE(d.GetVariable("this").IsObject());
    EXPECT_TRUE(root->IsVisible());
    EXPECT_TRUE(root->IsPlay());
    EXPECT_EQ(root->GetPosture().tx, 0);
    EXPECT_EQ(root->GetCXForm().a0, 256);
    // The reset threw away the variable set at the start, so log has to be defined anew before the
    // actions append to it.
    d.SetVariable("log", Variable(""));
    d.Play();
    EXPECT_EQ(Log(d), "0.");
}

TEST_F(ZelTest, ChildClipsShareTheRootAndSeeTheirParent)
{
    Decoder& d = Load(R"(
sprite 1
  frame
endsprite
sprite 2
  place 1 char 1 name inner
  frame
endsprite
place 1 char 2 name outer
frame
)");
    MovieClip* root = d.GetRootClip();
    auto* outer = dynamic_cast<MovieClip*>(root->GetDisplayList()[0]);
    ASSERT_NE(outer, nullptr);
    auto* inner = dynamic_cast<MovieClip*>(outer->GetDisplayList()[0]);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetRoot(), root);
    EXPECT_EQ(inner->GetParent(), outer);
    // Nesting counts the clips above this one: outer and the root.
    EXPECT_EQ(inner->Nesting(), 2);
    EXPECT_EQ(inner->GetVariable("_root").GetObject(), root->GetVariable("this").GetObject());
    // The variable _parent gives the parent's own script object, so pointers can be compared here.
    // The script property _parent, by contrast, makes a new object for each read.
    EXPECT_EQ(inner->GetVariable("_parent").GetObject(), outer->GetVariable("this").GetObject());
    // The instance names publish the sprites' script objects in the parents.
    EXPECT_TRUE(root->GetVariable("outer").IsObject());
    EXPECT_TRUE(outer->GetVariable("inner").IsObject());
    EXPECT_EQ(static_cast<ASSprite*>(root->GetVariable("outer").GetObject())->GetMovieClip(), outer);
    // A reset re-creates the variables, and each sprite publishes its name again.
    d.Reset();
    ASSERT_TRUE(root->GetVariable("outer").IsObject());
    EXPECT_EQ(static_cast<ASSprite*>(root->GetVariable("outer").GetObject())->GetMovieClip(), outer);
    EXPECT_TRUE(outer->GetVariable("inner").IsObject());
}

TEST_F(ZelTest, PostureAndMatrixConvert)
{
    // The fields are x, y, x scale, y scale, sine and cosine, so this is an unrotated move by (10,
    // 20) with x doubled.
    const POSTURE p = {10, 20, 2, 1, 0, 1};
    MATRIX m;
    posture_ToMatrix(p, m);
    EXPECT_EQ(m._11, 131072);
    EXPECT_EQ(m._22, 65536);
    EXPECT_EQ(m._12, 0);
    EXPECT_EQ(m._21, 0);
    // The matrix keeps offsets in twentieths of a pixel, 10 * 20 = 200, while the scales are 16.16
    // fixed point, 2 * 65536 = 131072.
    EXPECT_EQ(m._13, 200);
    EXPECT_EQ(m._23, 400);
    POSTURE back = {};
    matrix_ToPosture(m, back);
    EXPECT_EQ(back.tx, 10);
    EXPECT_EQ(back.ty, 20);
    EXPECT_EQ(back.sx, 2);
    EXPECT_EQ(back.sy, 1);
    EXPECT_EQ(back.sinv, 0);
    EXPECT_EQ(back.cosv, 1);

    const POSTURE r = {0, 0, 1, 3, 0.5f, 0.8660254f};
    posture_ToMatrix(r, m);
    // Here -0.5 * 3 * 65536 = -98304.
    EXPECT_EQ(m._12, -98304);   // -sin * sy
    matrix_ToPosture(m, back);
    EXPECT_NEAR(back.sinv, 0.5f, 1e-5);
    EXPECT_NEAR(back.sy, 3.0f, 1e-4);

    // A zero scale keeps the angle it had.
    back.sinv = 0.25f;
    // The angle is found by dividing by the scale, which is impossible at 0. The target is
    // therefore also an input: its old sine is left alone, while the offset is still converted, 20
    // / 20 = 1.
    matrix_ToPosture(MATRIX{0, 0, 20, 0, 0, 40}, back);
    EXPECT_EQ(back.sinv, 0.25f);
    EXPECT_EQ(back.tx, 1);
}

TEST_F(ZelTest, MatricesConcatenateInFixedPoint)
{
    const MATRIX move = {0x10000, 0, 100, 0, 0x10000, 0};
    const MATRIX scale = {0x20000, 0, 0, 0, 0x20000, 0};
    MATRIX ab;
    // The second matrix acts on a point first and the first one after it, so the order of the
    // arguments matters. Swapped, as below, the offset of 100 is doubled to 200.
    matrix_concat(ab, move, scale);
    // (10, 0) scaled to 20, then moved to 120.
    EXPECT_EQ((s64(ab._11) * 10) / 65536 + ab._13, 120);
    EXPECT_EQ(ab._23, 0);
    matrix_concat(ab, scale, move);
    EXPECT_EQ(ab._13, 200);
    MATRIX same = move;
    matrix_concat(same, same, scale);   // aliasing is allowed
    EXPECT_EQ(same._11, 0x20000);
    EXPECT_EQ(same._13, 100);
    // Postures combine more simply than matrices. Offsets are just added, 1 + 10 = 11, without
    // passing through the first scale, which would give 21. Scales multiply, 2 * 0.5 = 1 and 3 * 2
    // = 6, and angles add, 0 + 90 degrees.
    POSTURE a = {1, 2, 2, 3, 0, 1}, b = {10, 20, 0.5f, 2, 1, 0}, ab2;
    posture_Concat(ab2, a, b);
    EXPECT_EQ(ab2.tx, 11);
    EXPECT_EQ(ab2.sx, 1);
    EXPECT_EQ(ab2.sy, 6);
    EXPECT_NEAR(ab2.sinv, 1, 1e-6);
}

TEST_F(ZelTest, ExtremeMatricesWrapInsteadOfOverflowing)
{
    // Signed overflow is undefined in C++, so the products have to be summed in a way that wraps
    // by definition. These entries push the sum just past the 64-bit range.
    const MATRIX big = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    MATRIX ab;
    matrix_concat(ab, big, big);
    // (-2^31)^2 twice is 2^63: wraps to -2^63, shifted to -2^47, low 32 bits 0.
    EXPECT_EQ(ab._11, 0);
    EXPECT_EQ(ab._12, 0);
}
