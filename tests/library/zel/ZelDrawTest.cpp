// Drawing: the transform stacks, the calls made on the renderer for each
// kind of display object, the bounds gathered, and clip events from the
// input device.
#include "ZelFixture.h"

#include "zelRender.h"
#include "zelSprite.h"

using namespace zel;

namespace {

// Four multipliers for red, green, blue and alpha, where 256 stands for 1.0, then the four terms
// added.
const char* kNeutral = "[256 256 256 256 | 0 0 0 0]";

// The text the recorder writes for one bitmap. In the matrix the linear terms are 16.16, so 65536
// is 1.0, and the last number of each half is the translation in twips.
std::string DrawnBitmap(int id, const char* matrix, const char* color = kNeutral)
{
    return std::string("DrawBitmap #") + std::to_string(id) + " " + matrix + " " + color;
}

}  // namespace

// Popping an empty stack does nothing: the size stays 0 and the neutral values are still read.
// matrix_Push stores the product with the matrix below it, so the top is the complete transform
// and one pop undoes one push.
TEST_F(ZelTest, StacksReadNeutralWhenEmpty)
{
    EXPECT_EQ(memcmp(matrix_Get(), &c_matIdentity, sizeof(MATRIX)), 0);
    EXPECT_EQ(memcmp(cxform_Get(), &c_cxFormInit, sizeof(COLOR)), 0);
    matrix_Pop();
    cxform_Pop();
    EXPECT_EQ(matrix_StackSize(), 0u);
    matrix_Push(MATRIX{0x20000, 0, 10, 0, 0x20000, 20});
    matrix_Push(MATRIX{0x10000, 0, 5, 0, 0x10000, 5});
    // 5 is scaled by 2 and moved by 10, which gives 20; the other order would give 5 + 10 = 15.
    EXPECT_EQ(matrix_Get()->_13, 20);   // the pushed one applies first
    EXPECT_EQ(matrix_Get()->_11, 0x20000);
    matrix_Pop();
    matrix_Pop();
    EXPECT_EQ(matrix_StackSize(), 0u);
}

TEST_F(ZelTest, ColourTransformsConcatenate)
{
    // Multipliers are multiplied and divided by 256, truncating toward zero: -100 * 255 / 256 is
    // -99.6 and gives -99, where a shift would give -100. The added terms are simply summed,
    // without scaling, and capped at 256 above, so 200 + 100 gives 256. Below they run on to the
    // 16-bit limit, so -300 stays.
    const struct {
        s16 multA, multB, multAB;
        s16 addA, addB, addAB;
    } rows[] = {
        {128, 128, 64, 200, 100, 256},
        {-100, 255, -99, -200, -100, -300},
        {256, 256, 256, 0, 0, 0},
        {512, 3, 6, 250, 5, 255},
        // Past the 16-bit terms: saturated, not wrapped to a dark -256 or a neutral 0.
        {32767, 32767, 32767, -32768, -32768, -32768},
        {-32768, 32767, -32768, 32767, 32767, 256},
    };
    for (const auto& row : rows) {
        const COLOR a = {row.multA, row.addA, row.multA, row.addA, row.multA, row.addA, row.multA, row.addA};
        const COLOR b = {row.multB, row.addB, row.multB, row.addB, row.multB, row.addB, row.multB, row.addB};
        COLOR ab;
        cxform_Concat(ab, a, b);
        EXPECT_EQ(ab.r0, row.multAB);
        EXPECT_EQ(ab.a0, row.multAB);
        EXPECT_EQ(ab.g1, row.addAB);
        EXPECT_EQ(ab.b1, row.addAB);
    }
    // Red and blue change places, which undoes the order in which shape fills hold them. The
    // values are copied without scaling, so alpha 255 stays 255 and is not quite the neutral 256.
    const COLOR c = misc_RGBA2CXFORM(RGBA{3, 2, 1, 255});
    EXPECT_EQ(c.r0, 1);
    EXPECT_EQ(c.g0, 2);
    EXPECT_EQ(c.b0, 3);
    EXPECT_EQ(c.a0, 255);
    EXPECT_EQ(c.r1, 0);
}

// The clip's offset of 100,50 is added to that of its children: 101 * 20 = 2020 and 51 * 20 = 1020
// for the first, 2040 and 1040 for the second. BeginLayer and EndLayer come once for each layer of
// the root; the two layers inside the sprite add a SetBlendMode each and nothing else.
TEST_F(ZelTest, ChildClipsDrawUnderTheirLayersWithoutFrameCalls)
{
    Decoder& d = Load(R"(
background 102030
bitmap 1 4 4 ffffffff
sprite 2
  place 1 char 1 at 1 1
  place 2 char 1 at 2 2 alpha 128
  frame
endsprite
place 1 char 2 at 100 50
place 2 char 1
frame
)");
    const std::vector<std::string> expected = {
        "Begin",
        "SetBackgroundColor 102030ff",
        "BeginLayer",
        "SetBlendMode undefined",
        "SetBlendMode undefined",
        DrawnBitmap(1, "[65536 0 2020 | 0 65536 1020]"),
        "SetBlendMode undefined",
        DrawnBitmap(1, "[65536 0 2040 | 0 65536 1040]", "[256 256 256 128 | 0 0 0 0]"),
        "EndLayer",
        "BeginLayer",
        "SetBlendMode undefined",
        DrawnBitmap(1, "[65536 0 0 | 0 65536 0]"),
        "EndLayer",
        "End",
    };
    EXPECT_EQ(Frame(d), expected);
}

TEST_F(ZelTest, ABlendVariableIsHandedOnBeforeEachLayerOfItsClip)
{
    Decoder& d = Load(R"(
bitmap 1 4 4 ffffffff
sprite 2
  place 1 char 1
  place 2 char 1
  frame
endsprite
place 1 char 2 name glow
frame
)");
    // The clip can be reached before the first drawing, because loading already places the
    // contents of frame 0.
    auto* glow = static_cast<ASSprite*>(d.GetVariable("glow").GetObject());
    glow->SetMember("_blend", Variable("add"), nullptr);
    std::vector<std::string> modes;
    for (const std::string& call : Frame(d)) {
        // 13 is the length of the call's name and the space after it, which leaves the mode alone.
        if (call.rfind("SetBlendMode", 0) == 0) modes.push_back(call.substr(13));
    }
    // The first mode is that of the root's layer holding the clip, and the root has no _blend. The
    // variable acts on the layers inside the clip, so it shows twice, once for each bitmap.
    EXPECT_EQ(modes, (std::vector<std::string>{"undefined", "add", "add"}));
}

// Boxes are in whole pixels, not twips. The holder's box is the union of its two bitmaps, 100,50
// to 164,82 and -5,60 to 5,70. Had the scale of 3 counted, the second would reach down to 90 and
// maxY would not be 82.
TEST_F(ZelTest, BoundsGatherTheBitmapsDrawn)
{
    Decoder& d = Load(R"(
bitmap 1 64 32 ffffffff
bitmap 3 10 10 ffffffff
sprite 2
  place 1 char 1 at 100 50
  place 2 char 3 at -5 60 scale 3
  frame
endsprite
place 1 char 2 name holder
frame
)");
    d.Play();
    auto* holder = static_cast<MovieClip*>(d.GetRootClip()->GetDisplayList()[0]);
    const RECT16 box = holder->GetCurrentBox();
    EXPECT_EQ(box.minX, -5);
    EXPECT_EQ(box.minY, 50);
    EXPECT_EQ(box.maxX, 164);
    EXPECT_EQ(box.maxY, 82);   // scale is not applied to a bitmap's bounds: 60 + 10 < 82
    auto* bitmap = holder->GetDisplayList()[0];
    EXPECT_EQ(bitmap->GetCurrentBox().minX, 100);
    EXPECT_EQ(bitmap->GetCurrentBox().maxY, 82);
    EXPECT_EQ(bitmap->GetScreenX(), 100);
    EXPECT_EQ(bitmap->GetScreenY(), 50);
    // The previous drawing's bounds move to the pre-box; the root's only grow.
    d.Play();
    EXPECT_EQ(holder->GetPreBox().maxX, 164);
    EXPECT_EQ(d.GetRootClip()->GetCurrentBox().maxX, 164);
    // The root's box is not moved to its pre-box, which therefore still has its starting value
    // after two drawings.
    EXPECT_EQ(d.GetRootClip()->GetPreBox().maxX, c_boxInitValue.maxX);
}

// A bitmap drawn past the 16-bit pixel range keeps its bounds and screen
// position at the range's edge instead of wrapping back onto the screen.
TEST_F(ZelTest, BoundsFarOffScreenSaturate)
{
    // 40000 pixels are 800000 twips, which the matrix holds with ease; the trouble starts with the
    // 16-bit box, where 40000 would wrap to -25536.
    Decoder& d = Load(R"(
bitmap 1 64 32 ffffffff
place 1 char 1 at 40000 -40000
frame
)");
    d.Play();
    DisplayObject* bitmap = d.GetRootClip()->GetDisplayList()[0];
    const RECT16 box = bitmap->GetCurrentBox();
    EXPECT_EQ(box.minX, 32767);
    // The right edge, 40064, meets the same limit as the left, so the box loses its width. An
    // empty box at the edge of the range is thus a possible result.
    EXPECT_EQ(box.maxX, 32767);
    EXPECT_EQ(box.minY, -32768);
    EXPECT_EQ(box.maxY, -32768);
    EXPECT_EQ(bitmap->GetScreenX(), 32767);
    EXPECT_EQ(bitmap->GetScreenY(), -32768);
}

// Each drawing starts its bounds afresh: a bitmap that moved leaves no trace
// of where it was, in its own bounds nor in its clip's.
TEST_F(ZelTest, BoundsFollowABitmapThatMoved)
{
    // The second place 1 names no character, so it moves the bitmap already at that depth instead
    // of making a new one.
    Decoder& d = Load(R"(
bitmap 1 64 32 ffffffff
sprite 2
  place 1 char 1 at 100 50
  frame
  place 1 at 10 5
  frame
endsprite
place 1 char 2 name holder
frame
)");
    d.Play();
    auto* holder = static_cast<MovieClip*>(d.GetRootClip()->GetDisplayList()[0]);
    EXPECT_EQ(holder->GetCurrentBox().minX, 100);
    d.Play();
    // The box comes from the new position alone: 10 + 64 = 74 and 5 + 32 = 37. Joined with the old
    // box, maxX would still be 164, which now belongs to the pre-box.
    const struct {
        const char* what;
        RECT16 box;
    } drawn[] = {{"holder", holder->GetCurrentBox()}, {"bitmap", holder->GetDisplayList()[0]->GetCurrentBox()}};
    for (const auto& c : drawn) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.box.minX, 10);
        EXPECT_EQ(c.box.minY, 5);
        EXPECT_EQ(c.box.maxX, 74);
        EXPECT_EQ(c.box.maxY, 37);
    }
    EXPECT_EQ(holder->GetPreBox().maxX, 164);
}

// Five shapes are placed and two draws come out. The solid fill has no bitmap and bitmap 9 is not
// defined, so neither draws; of the repeat and hardclip fills just one does. A fill that cannot be
// drawn is skipped without disturbing the shapes after it.
TEST_F(ZelTest, ShapesDrawTheirBitmapFillsOnly)
{
    Decoder& d = Load(R"(
bitmap 1 8 8 ff0000ff
shape 2 bitmap 1 at 10 10 scale 2
shape 3 bitmap 1 repeat
shape 4 bitmap 1 hardclip
shape 5 solid ff00ffff 8 8
shape 6 bitmap 9
place 1 char 2 at 5 0
place 2 char 3
place 3 char 4
place 4 char 5
place 5 char 6
frame
)");
    const std::vector<std::string> draws = Draws(d);
    ASSERT_EQ(draws.size(), 2u);
    // The fill matrix (scale 2, at 10,10 in twips after the division by 20) under the layer's.
    EXPECT_EQ(draws[0], DrawnBitmap(1, "[131072 0 300 | 0 131072 200]"));
    EXPECT_EQ(draws[1], DrawnBitmap(1, "[65536 0 0 | 0 65536 0]"));
}

// The button refers to a bitmap that could be drawn, yet neither it nor the static text makes a
// draw call. Children are still built for the records, except the one naming character 99, which
// has no definition; their number can thus be lower than that of the records.
TEST_F(ZelTest, TextsAndButtonsDrawNothingOfTheirOwn)
{
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
font 2 "Face" codes "ab"
text 3 font 2 glyphs 0 1
button 4 record 1 1 record 1 2 record 99 3
place 1 char 3
place 2 char 4
frame
)");
    EXPECT_TRUE(Draws(d).empty());
    auto* button = dynamic_cast<ButtonDisplayObject*>(d.GetRootClip()->GetDisplayList()[1]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetChildren().size(), 2u);
}

TEST_F(ZelTest, DynamicTextsShowTheirVariable)
{
    Decoder& d = Load(R"(
font 1 "Gothic"
edittext 2 font 1 height 300 color 80ff40c0 var score text "000"
edittext 3 font 9 var other
place 1 char 2 at 10 20
place 2 char 3
frame
)");
    // The initial text is already in the variable after loading, before anything is drawn. From
    // then on the variable decides what is shown.
    EXPECT_EQ(d.GetVariable("score").ToStringValue(), "000");
    const std::vector<std::string> first = Frame(d);
    // The first text sets its font and draws at 10 * 20 and 20 * 20 twips in its own colour,
    // 80ff40c0 read as multipliers. The second names a font that is not defined, so SetTextFont is
    // left out, but its empty text is still drawn; having no colour, it gets zeros.
    const std::vector<std::string> expected = {
        "Begin", "SetBackgroundColor 00000000", "BeginLayer", "SetBlendMode undefined",
        "SetTextFont \"Gothic\" 300 0",
        "DrawText \"000\" [65536 0 200 | 0 65536 400] [128 255 64 192 | 0 0 0 0]",
        "EndLayer", "BeginLayer", "SetBlendMode undefined",
        "DrawText \"\" [65536 0 0 | 0 65536 0] [0 0 0 0 | 0 0 0 0]",
        "EndLayer", "End",
    };
    EXPECT_EQ(first, expected);
    d.SetVariable("score", Variable(1250));
    // The variable is taken away altogether here, and the text then draws as empty instead of
    // dropping its draw call.
    d.GetRootClip()->GetLocalVariables().erase("other");
    std::vector<std::string> draws = Draws(d);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].substr(0, 16), "DrawText \"1250\" ");
    EXPECT_EQ(draws[1].substr(0, 12), "DrawText \"\" ");
    // Reset puts the initial text back in place of the 1250 set by the test.
    d.Reset();
    EXPECT_EQ(d.GetVariable("score").ToStringValue(), "000");
}

TEST_F(ZelTest, SpritesLoopAfterTheirLastFrame)
{
    Decoder& d = Load(R"(
sprite 1
  frame
  frame
endsprite
place 1 char 1
frame
)");
    auto* sprite = static_cast<MovieClip*>(d.GetRootClip()->GetDisplayList()[0]);
    std::vector<int> frames;
    for (int i = 0; i < 9; ++i) {
        d.Play();
        // The number can be 3 although the sprite has entries 0 to 2, so it has to be checked
        // before it is used as an index into the frame list. A sprite of two frames takes four
        // plays per round.
        frames.push_back(sprite->GetFrame());
    }
    // Frames 0, 1, 2 (the trailing one), then past the end (the last frame
    // again), then back to 0.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
}

namespace {

// A sprite at depth 1 whose clip actions count runs of each record into root variables.
std::string EventFile(const std::string& records)
{
    // The 20 x 20 bitmap at 100,100 gives the sprite a box that the pointer tests can hit. The
    // records follow the place line directly, as they belong to that placement, and the closing
    // frame comes after them.
    return "bitmap 1 20 20 ffffffff\nsprite 2\n  place 1 char 1\n  frame\nendsprite\n"
           "actions\n  push \"a\", 0\n  definelocal\n  push \"b\", 0\n  definelocal\n  push \"c\", 0\n  definelocal\nend\n"
           "place 1 char 2 at 100 100\n" +
           records + "frame\n";
}

std::string Counting(const char* events, const char* variable, const char* key = nullptr)
{
    // The stack is laid out for setmember: the root object, the variable's name, then its old
    // value plus one. Going through _root matters because the handler runs in the sprite, where a
    // plain name would be looked up first.
    return std::string("on ") + events + (key ? std::string(" key ") + key : "") + "\n  push \"_root\"\n  getvariable\n  push \"" +
           variable + "\", \"_root\"\n  getvariable\n  push \"" + variable +
           "\"\n  getmember\n  increment\n  setmember\nend\n";
}

}  // namespace

TEST_F(ZelTest, EnterFrameRunsOnceAFrameWhileTheSpriteIsDrawn)
{
    // Variable b gathers the events that an idle pointer and plain playing must not raise; a
    // single one of them would make it differ from 0.
    Decoder& d = Load(EventFile(Counting("enterFrame", "a") + Counting("load|unload|data|initialize|construct|dragOver|dragOut|rollOver|rollOut", "b")));
    Run(d, 3);
    EXPECT_EQ(d.GetVariable("a").ToIntegerValue(), 3);
    EXPECT_EQ(d.GetVariable("b").ToIntegerValue(), 0);
    // Hiding the root stops the drawing of everything below it, and the events stop with it: the
    // count stays at 3 through two more frames.
    d.GetRootClip()->SetVisible(false);
    Run(d, 2);
    EXPECT_EQ(d.GetVariable("a").ToIntegerValue(), 3);
}

TEST_F(ZelTest, KeyPressRecordsRunOnlyForTheirKey)
{
    Decoder& d = Load(EventFile(Counting("keyPress", "a", "49") + Counting("enterFrame", "b", "49") + Counting("enterFrame", "c")));
    InputState none, key49, key50;
    key49.keys = {49};
    key50.keys = {50};
    input->Set(0, none);
    input->Set(1, key49);
    input->Set(2, key50);
    input->Set(3, none);
    // These are running totals, so a rise from one frame to the next is what counts. a rises in
    // frame 1 alone, b in frames 0, 1 and 3, and c in all four.
    int a[4], b[4], c[4];
    for (int i = 0; i < 4; ++i) {
        Run(d, 1);
        a[i] = d.GetVariable("a").ToIntegerValue();
        b[i] = d.GetVariable("b").ToIntegerValue();
        c[i] = d.GetVariable("c").ToIntegerValue();
    }
    // keyPress alone: only while 49 is pushed. enterFrame|keyPress: every frame
    // while no key is down, and while keys are down only when 49 is pushed.
    // enterFrame alone has no key to wait for: every frame, keys down or not.
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ZelTest, PointingStatesRaiseMouseEvents)
{
    // 0x20 holds back MouseMove. 0x02 qualifies two other bits: 0x10 is a Release with it and a
    // ReleaseOutside without it, and 0x08 is a Press with it and nothing without it. 0x04 and 0x01
    // give MouseDown and MouseUp by themselves.
    const struct {
        u16      bits;
        u32      events;
    } rows[] = {
        {0x00, clipEventEnterFrame | clipEventKeyUp | clipEventMouseMove},
        {0x20, clipEventEnterFrame | clipEventKeyUp},
        {0x10 | 0x20, clipEventEnterFrame | clipEventKeyUp | clipEventReleaseOutside},
        {0x12 | 0x20, clipEventEnterFrame | clipEventKeyUp | clipEventRelease},
        {0x0A | 0x20, clipEventEnterFrame | clipEventKeyUp | clipEventPress},
        {0x08 | 0x20, clipEventEnterFrame | clipEventKeyUp},
        {0x04 | 0x20, clipEventEnterFrame | clipEventKeyUp | clipEventMouseDown},
        {0x01 | 0x20, clipEventEnterFrame | clipEventKeyUp | clipEventMouseUp},
        {0x120, clipEventEnterFrame | clipEventKeyUp},   // only the low 8 bits count
    };
    struct Fixed : InputDevice {
        u16 bits = 0;
        bool key = false;
        u16 GetPointingEvent(const RECT16&) override { return bits; }
        bool IsPressAnyKey() override { return key; }
    };
    Fixed* fixed = new Fixed;
    system_SetInputDevice(fixed);
    SpriteDisplayObject sprite;
    for (const auto& row : rows) {
        fixed->bits = row.bits;
        EXPECT_EQ(sprite.RiseEvent(c_boxInitValue), row.events) << row.bits;
    }
    fixed->bits = 0x20;
    fixed->key = true;
    // A pressed key replaces KeyUp by KeyPress and KeyDown together, so KeyUp is reported in every
    // call without a key, not just at the moment of letting go.
    EXPECT_EQ(sprite.RiseEvent(c_boxInitValue), clipEventEnterFrame | clipEventKeyPress | clipEventKeyDown);
    // The fixture's device has to be put back before the delete, or the system would keep a
    // pointer to freed memory. The device set here still belongs to the test, which is why it
    // deletes it itself.
    system_SetInputDevice(input);
    delete fixed;
}

TEST_F(ZelTest, TheScriptedPointerDrivesASpriteAsAButton)
{
    // a: presses, b: releases inside, c: releases outside, the sprite's box is (100,100)-(120,120).
    Decoder& d = Load(EventFile(Counting("press", "a") + Counting("release", "b") + Counting("releaseOutside", "c")));
    InputState away, over, down, downAway;
    away.x = away.y = 5;
    over.x = over.y = 110;
    down = over;
    down.button = true;
    downAway = away;
    downAway.button = true;
    input->Set(0, away);
    input->Set(2, over);    // the box is known once the sprite has been drawn
    input->Set(3, down);    // press
    input->Set(4, over);    // release inside
    input->Set(5, down);    // press
    input->Set(6, downAway);
    input->Set(7, away);    // release outside
    // Nine frames cover the whole script. Presses fall in frames 3 and 5, the first let go over
    // the sprite in frame 4; the second is dragged off in frame 6, which raises none of the three,
    // and let go outside in frame 7.
    Run(d, 9);
    EXPECT_EQ(d.GetVariable("a").ToIntegerValue(), 2);
    EXPECT_EQ(d.GetVariable("b").ToIntegerValue(), 1);
    EXPECT_EQ(d.GetVariable("c").ToIntegerValue(), 1);
}
