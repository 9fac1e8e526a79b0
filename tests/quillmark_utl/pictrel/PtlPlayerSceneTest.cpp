// Sprite player calculation: scenes played some frames give the draw queue
// and sprite status that the cast flags, economy mode and the tree call for.
#include "PtlTestSupport.h"
#include "PxCaptureOutput.h"
#include "ptl_player.h"

#include <string>

using namespace Pictrel;
using namespace PtlTest;

namespace {

// Builds small scenes, plays them some frames and compares the draw queue and sprite status with
// fixed expected values. Cast, Image and Bank make the parts of a scene description; Play loads
// it, hands the crop table and scene to the fixture's player and initialises that player. Advance
// then moves the frame, and CalcScene works out what Q and S read. The order matters:
// InitializeScene needs both the crop table and the scene, and CalcScene draws nothing until
// InitializeScene has found the faces. Casts are tied to their motions by cast id and to their
// faces by matrix index.
constexpr int CON = PT_COMP_CONSTANT;
// The five inheritance bits. 1, 2 and 4 stand for position, rotation and scale, as the cast flag
// cases show, and the other two for visibility and colour.
constexpr int32_t kAll = 0x1F;

uint32_t Red(uint8_t a = 255) { return RGBA(255, 0, 0, a); }

// The id serves as matrix index too, so the face made by Image with the same number belongs to
// this cast. A test that wants the two to differ changes matrixindex afterwards.
PtlwCast Cast(int32_t id, int32_t attr, float tx = 0, float ty = 0)
{
    PtlwCast c;
    c.castid = id;
    c.matrixindex = id;
    c.attr = attr;
    c.trans[0] = tx, c.trans[1] = ty;
    return c;
}

// The first argument has to equal the matrixindex of the cast the face is for. The face's place in
// the family's list does not count.
PtlwFace Image(int32_t matrix, int32_t w, int32_t h)
{
    PtlwFace f;
    f.matrixindex = matrix;
    f.size[0] = w, f.size[1] = h;
    return f;
}

// A bank of one empty motion per cast id 0..n-1.
PtlwBank Bank(int n, int32_t end = 30)
{
    PtlwBank b;
    b.endFrame = end;
    // Even a cast that never moves needs a motion, because a cast without one is not calculated.
    for (int i = 0; i < n; ++i) b.motions.push_back(Motion(i));
    return b;
}

// One image cast of 4x4 with its empty motion, in bank 0.
PtlwScene OneImageScene()
{
    PtlwScene s;
    s.families.resize(1);
    s.families[0].casts = {Cast(0, kAll)};
    s.families[0].faces = {Image(0, 4, 4)};
    s.banks.push_back(Bank(1));
    return s;
}

// Here the crop ids equal their positions, so a lookup by either gives the same crop. The
// initialisation test uses a table of its own in which they differ.
PtlwCropTable CropTable()
{
    PtlwCropTable t;
    t.pictures.push_back({5, "sprites", {{0, 0, 0, 0.5f, 0.25f}, {1, 0.5f, 0.25f, 1, 0.5f}}});
    return t;
}

class PtlPlayerScene : public ::testing::Test {
protected:
    // Hands over whatever table crops holds at that moment, so a test that needs other crops
    // replaces it before calling Play.
    void Play(const PtlwScene& desc)
    {
        scene = LoadScene(desc);
        player.SetTexCrops(crops.get());
        player.SetScene(scene.get());
        // A failure here ends Play only; the calling test goes on.
        ASSERT_TRUE(player.InitializeScene());
    }
    // Only moves the frame. The queue and status keep their old values until CalcScene runs.
    void Advance(int frames)
    {
        for (int i = 0; i < frames; ++i) player.NextFrame(1);
    }
    const TDRAWQUEUE& Q(int i)
    {
        const TDRAWQUEUE* q = player.GetDrawQueue(i);
        EXPECT_NE(q, nullptr) << i;
        // A null entry is reported and then replaced by a blank one, so the test can go on. It is
        // static because the function returns a reference to it.
        static const TDRAWQUEUE none{};
        return q ? *q : none;
    }
    // There is no null check here as there is in Q, so the index has to be that of a cast in the
    // current scene.
    const TSPRITESTATUS& S(int i) { return *player.GetSpriteStatus(i); }

    // The corners of an unturned image run left, right at the smaller y, then left, right at the
    // larger y.
    static void ExpectCorners(const TDRAWQUEUE& q, std::initializer_list<TPOINTF> corners, const char* what)
    {
        int i = 0;
        for (const TPOINTF& c : corners) {
            EXPECT_NEAR(q.vertex[i].x, c.x, 1e-3f) << what << " corner " << i;
            EXPECT_NEAR(q.vertex[i].y, c.y, 1e-3f) << what << " corner " << i;
            ++i;
        }
    }

    std::unique_ptr<CTexCrops> crops = LoadCrops(CropTable());
    std::unique_ptr<CScene>    scene;
    CSpritePlayer              player;
};

// ---- a scene played N frames ------------------------------------------------------

// Root: an image moving right from x 100 to 200 over frames 0-10, pivot at
// its centre, half-transparent material and four corner colours. Child: an
// 8×8 image 10 to the right of the root, turned 90°, scaled 2, red material
// multiplied by the inherited colour. Sibling of the child: a text face.
PtlwScene MovingScene()
{
    PtlwScene s;
    s.families.resize(1);
    PtlwFamily& fam = s.families[0];
    PtlwCast root = Cast(0, kAll);
    root.pivot[0] = 32, root.pivot[1] = 16;
    root.child = 1;
    PtlwCast child = Cast(1, kAll);
    child.scale[0] = child.scale[1] = 2;
    child.next = 2;
    fam.casts = {root, child, Cast(2, kAll)};

    PtlwFace f0 = Image(0, 64, 32);
    f0.material = RGBA(255, 255, 255, 128);
    // Only colours 0 to 2 are set. The fourth comes out as white times the material.
    f0.vertexcol[0] = Red();
    f0.vertexcol[1] = RGBA(0, 255, 0, 255);
    f0.vertexcol[2] = RGBA(0, 0, 255, 255);
    // Expected back unchanged as the draw queue's attr.
    f0.attr = 0x401;
    // The pattern track's key value 0 picks this entry: picture id 5, crop id 0.
    f0.patterns = {{5, 0}};
    PtlwFace f1 = Image(1, 8, 8);
    f1.cropindex = 1;   // crop position 1 until a pattern track says otherwise
    f1.material = Red();
    PtlwFace f2 = Image(2, 100, 20);
    f2.casttype = PT_CAST_TEXT;
    fam.faces = {f0, f1, f2};

    PtlwBank bank = Bank(3, 30);
    bank.motions[0].tracks[PT_TRACK_TRANS_X] = Keys({PtlwKeyF(0, 100), PtlwKeyF(10, 200)});
    // A single key holds its value at every frame, so y stays 50 throughout.
    bank.motions[0].tracks[PT_TRACK_TRANS_Y] = Keys({PtlwKeyF(0, 50)});
    bank.motions[0].tracks[PT_TRACK_PATTERN] = Keys({PtlwKeyI(0, 0, CON)});
    bank.motions[1].tracks[PT_TRACK_TRANS_X] = Keys({PtlwKeyF(0, 10)});
    bank.motions[1].tracks[PT_TRACK_ROTATE] = Keys({PtlwKeyF(0, 90, CON)});
    bank.motions[1].tracks[PT_TRACK_USER1] = Keys({PtlwKeyI(0, 0), PtlwKeyI(10, 50)});
    s.banks.push_back(bank);
    return s;
}

TEST_F(PtlPlayerScene, SceneAfterFiveFramesGivesItsDrawQueue)
{
    Play(MovingScene());
    player.SetLoop(true);
    Advance(5);
    ASSERT_TRUE(player.CalcScene(false));
    ASSERT_EQ(player.GetQueueCount(), 3);

    const TDRAWQUEUE& q0 = Q(0);
    EXPECT_TRUE(q0.valid);
    EXPECT_TRUE(q0.visible);
    // At frame 5 x is halfway from 100 to 200. 150 less the pivot's 32 gives 118, and the width of
    // 64 brings the right edge to 182. In the same way y runs from 50 - 16 = 34 to 66.
    ExpectCorners(q0, {{118, 34}, {182, 34}, {118, 66}, {182, 66}}, "root");
    EXPECT_EQ(q0.textureno, 0);
    EXPECT_FLOAT_EQ(q0.crop.u2, 0.5f);
    EXPECT_FLOAT_EQ(q0.crop.v2, 0.25f);
    EXPECT_EQ(q0.attr, 0x401);
    EXPECT_EQ(q0.face, nullptr);
    EXPECT_EQ(q0.matcolor.color, RGBA(255, 255, 255, 128));
    // Tracks 0, 1, 2, 3 colour corners 0, 2, 1, 3, each times the material.
    EXPECT_EQ(q0.vercolor[0].color, RGBA(255, 0, 0, 128));
    EXPECT_EQ(q0.vercolor[1].color, RGBA(0, 0, 255, 128));
    EXPECT_EQ(q0.vercolor[2].color, RGBA(0, 255, 0, 128));
    EXPECT_EQ(q0.vercolor[3].color, RGBA(255, 255, 255, 128));

    // The child: (10, 0) from the root's origin, turned 90° (x to -y), scaled 2.
    const TDRAWQUEUE& q1 = Q(1);
    EXPECT_TRUE(q1.visible);
    // An image point (x, y) lands on (160 + 2y, 50 - 2x). Corner (8, 0) therefore goes to (160,
    // 34) and corner (0, 8) to (176, 50).
    ExpectCorners(q1, {{160, 50}, {160, 34}, {176, 50}, {176, 34}}, "child");
    // Red times the root's half-transparent white keeps the colour and takes over alpha 128.
    EXPECT_EQ(q1.matcolor.color, RGBA(255, 0, 0, 128));
    EXPECT_EQ(q1.vercolor[3].color, RGBA(255, 0, 0, 128));
    EXPECT_EQ(q1.textureno, 0);
    EXPECT_FLOAT_EQ(q1.crop.u1, 0.5f);   // crop position 1 from the face
    EXPECT_FLOAT_EQ(q1.crop.v2, 0.5f);

    const TDRAWQUEUE& q2 = Q(2);
    EXPECT_TRUE(q2.valid);
    EXPECT_FALSE(q2.visible);   // text faces never draw

    EXPECT_FLOAT_EQ(S(0).trans.x, 150);
    EXPECT_NEAR(S(0).trans_real.x, 150, 1e-4f);
    EXPECT_NEAR(S(0).trans_real.y, 50, 1e-4f);
    // trans_real is the position after the tree has been applied: the child's own 10 on top of the
    // root's 150. The child's own turn and scale act on its image and do not move this point.
    EXPECT_NEAR(S(1).trans_real.x, 160, 1e-3f);
    EXPECT_NEAR(S(1).trans_real.y, 50, 1e-3f);
    EXPECT_FLOAT_EQ(S(1).rotate, 90);
    EXPECT_FLOAT_EQ(S(1).scale.x, 2);
    // The linear user track is halfway from 0 to 50.
    EXPECT_EQ(S(1).userdata[1], 25);
}

TEST_F(PtlPlayerScene, LoopedSceneRepeatsItsQueue)
{
    Play(MovingScene());
    player.SetLoop(true);
    // Twelve steps pass the last x key at 10 but not the bank's end at 30, so x holds 200 and the
    // left edge lies at 168.
    Advance(12);
    ASSERT_TRUE(player.CalcScene(false));
    ExpectCorners(Q(0), {{168, 34}, {232, 34}, {168, 66}, {232, 66}}, "after the last key");
    Advance(23);   // frame 35 wraps to 5
    EXPECT_FLOAT_EQ(player.GetFrame(), 5);
    ASSERT_TRUE(player.CalcScene(false));
    // These are the corners that frame 5 gives on a first pass, so nothing builds up from the
    // frames calculated before.
    ExpectCorners(Q(0), {{118, 34}, {182, 34}, {118, 66}, {182, 66}}, "second pass");
    ExpectCorners(Q(1), {{160, 50}, {160, 34}, {176, 50}, {176, 34}}, "second pass child");
}

// The Part's example: vertex-colour tracks 0-3 of red, green, blue, white
// colour the corners red, blue, green, white.
TEST_F(PtlPlayerScene, VertexColourTracksColourTheCornersInTheirOrder)
{
    PtlwScene s = OneImageScene();
    PtlwMotion& m = s.banks[0].motions[0];
    m.tracks[PT_TRACK_VERTEX0] = Keys({PtlwKeyC(0, 255, 0, 0, 255)});
    m.tracks[PT_TRACK_VERTEX1] = Keys({PtlwKeyC(0, 0, 255, 0, 255)});
    m.tracks[PT_TRACK_VERTEX2] = Keys({PtlwKeyC(0, 0, 0, 255, 255)});
    m.tracks[PT_TRACK_VERTEX3] = Keys({PtlwKeyC(0, 255, 255, 255, 255)});
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    EXPECT_EQ(Q(0).vercolor[0].color, RGBA(255, 0, 0, 255));
    EXPECT_EQ(Q(0).vercolor[1].color, RGBA(0, 0, 255, 255));
    EXPECT_EQ(Q(0).vercolor[2].color, RGBA(0, 255, 0, 255));
    EXPECT_EQ(Q(0).vercolor[3].color, RGBA(255, 255, 255, 255));
    // Reading only the status would miss the exchange of corners 1 and 2, which takes place on the
    // way into the draw queue.
    EXPECT_EQ(S(0).vercolor[1].color, RGBA(0, 255, 0, 255));   // the status keeps track order
}

// InitializeScene takes each cast's own values and its face's colours,
// picture and crop position, and shows it again; the pattern track moves
// only an image face's picture.
TEST_F(PtlPlayerScene, InitialisationTakesTheCastAndFaceValues)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast c0 = Cast(0, kAll, 3, 4);
    c0.scale[0] = 5, c0.scale[1] = 6;
    c0.rotate = 7;
    c0.user[2] = 8;
    c0.next = 1;
    s.families[0].casts = {c0, Cast(1, kAll)};
    PtlwFace f0 = Image(0, 4, 4);
    // The texture index and crop index are both positions in the table. The pattern entry below
    // names a picture id and a crop id instead.
    f0.texindex = 0, f0.cropindex = 1;
    f0.material = RGBA(1, 2, 3, 4);
    f0.vertexcol[2] = RGBA(5, 6, 7, 8);
    f0.patterns = {{5, 0}};
    PtlwFace text = Image(1, 4, 4);
    text.casttype = PT_CAST_TEXT;
    text.texindex = 2;
    text.patterns = {{5, 0}};
    s.families[0].faces = {text, f0};   // found by matrix index, not by position
    PtlwBank b = Bank(2);
    b.motions[0].tracks[PT_TRACK_HIDE] = Keys({PtlwKeyI(0, 1)});
    b.motions[1].tracks[PT_TRACK_PATTERN] = Keys({PtlwKeyI(0, 0)});
    s.banks.push_back(b);
    // Crop ids the other way round from their positions: the face's crop is a position.
    PtlwCropTable t;
    t.pictures.push_back({5, "sprites", {{1, 0, 0, 0.25f, 0.25f}, {0, 0.5f, 0.25f, 1, 0.5f}}});
    crops = LoadCrops(t);
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    EXPECT_EQ(S(0).hide, 1);
    // The pattern track's value 0 would lead to picture 5 and so to texture 0. The 2 that stays
    // comes from the face's texindex.
    EXPECT_EQ(S(1).textureno, 2) << "a text face keeps its picture";
    // CalcScene has let the hide track set the flag, so this second call has something to undo.
    // After the first call alone a hide of 0 would prove nothing.
    ASSERT_TRUE(player.InitializeScene());
    const TSPRITESTATUS& st = S(0);
    EXPECT_EQ(st.hide, 0);
    EXPECT_FLOAT_EQ(st.trans.x, 3);
    EXPECT_FLOAT_EQ(st.trans.y, 4);
    EXPECT_FLOAT_EQ(st.scale.x, 5);
    EXPECT_FLOAT_EQ(st.scale.y, 6);
    EXPECT_FLOAT_EQ(st.rotate, 7);
    EXPECT_EQ(st.userdata[2], 8);
    EXPECT_EQ(st.matcolor.color, RGBA(1, 2, 3, 4));
    EXPECT_EQ(st.vercolor[2].color, RGBA(5, 6, 7, 8));
    EXPECT_EQ(st.textureno, 0);
    // The crop at position 1 starts at u 0.5, while the crop with id 1 starts at 0, so this value
    // shows which lookup was used.
    EXPECT_FLOAT_EQ(st.crop.u1, 0.5f);   // crop position 1
    EXPECT_FLOAT_EQ(st.crop.v2, 0.5f);
    EXPECT_EQ(S(1).textureno, 2);
}

// ---- cast flags ---------------------------------------------------------------------

// Parent at (100, 0), turned 90°, scaled 2; child 1×1 at (10, 0).
TEST_F(PtlPlayerScene, CastFlagsChooseWhatTheChildInherits)
{
    struct Case {
        int32_t attr;
        TPOINTF origin;   // the child's trans_real
        TPOINTF corner;   // its image of (1, 0)
        int32_t sibling = -1;   // the flags of a sibling after it, or none
    };
    // With everything inherited, the child's (10, 0) is scaled to 20 and turned from x to -y,
    // which gives (100, -20), and its corner (1, 0) lies 2 further on at (100, -22). With position
    // alone, the origin still goes through the parent's full transform, but the image keeps its
    // own axes and size, so the corner is at (101, -20). Without the position flag the origin
    // stays at (10, 0).
    const Case cases[] = {
        {0x1F, {100, -20}, {100, -22}},   // everything: (11, 0) through the parent
        {0x01, {100, -20}, {101, -20}},   // position only
        {0x05, {100, -20}, {102, -20}},   // position and scale
        {0x03, {100, -20}, {101, -20}},   // rotation alone: the parent's record keeps none
        {0x00, {10, 0}, {11, 0}},         // absolute, nothing inherited
        {0x04, {10, 0}, {12, 0}},         // absolute, scaled by the parent
        // The scale part is handed down only while every cast of the scene
        // inherits scale: a sibling without flag 4 drops it for this child too.
        {0x05, {100, -20}, {101, -20}, 0x03},
    };
    for (const Case& c : cases) {
        PtlwScene s;
        s.families.resize(1);
        PtlwCast parent = Cast(0, kAll, 100, 0);
        parent.rotate = 90;
        parent.scale[0] = parent.scale[1] = 2;
        parent.child = 1;
        s.families[0].casts = {parent, Cast(1, c.attr, 10, 0)};
        s.families[0].faces = {Image(0, 1, 1), Image(1, 1, 1)};
        if (c.sibling >= 0) {
            s.families[0].casts[1].next = 2;
            s.families[0].casts.push_back(Cast(2, c.sibling));
            s.families[0].faces.push_back(Image(2, 1, 1));
        }
        // Three motions cover the cases with a sibling. In the others the third has no cast and
        // goes unused.
        s.banks.push_back(Bank(3));
        Play(s);
        ASSERT_TRUE(player.CalcScene(false));
        const std::string what = "attr " + std::to_string(c.attr) + " sibling " + std::to_string(c.sibling);
        EXPECT_NEAR(S(1).trans_real.x, c.origin.x, 1e-3f) << what;
        EXPECT_NEAR(S(1).trans_real.y, c.origin.y, 1e-3f) << what;
        // Vertex 1 is the image's corner (1, 0). Its distance and direction from the origin show
        // how much scale and rotation reached the child.
        EXPECT_NEAR(Q(1).vertex[1].x, c.corner.x, 1e-3f) << what;
        EXPECT_NEAR(Q(1).vertex[1].y, c.corner.y, 1e-3f) << what;
    }
}

TEST_F(PtlPlayerScene, HiddenParentHidesOnlyChildrenThatInheritVisibility)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast parent = Cast(0, kAll);
    parent.child = 1;
    PtlwCast inherits = Cast(1, kAll);
    inherits.next = 2;
    // The last cast differs from its sibling only in the visibility flag, so the hidden parent
    // must be what separates their results.
    s.families[0].casts = {parent, inherits, Cast(2, kAll & ~PT_CASTATTR_INHERIT_VISIBLE)};
    s.families[0].faces = {Image(0, 4, 4), Image(1, 4, 4), Image(2, 4, 4)};
    PtlwBank b = Bank(3);
    b.motions[0].tracks[PT_TRACK_HIDE] = Keys({PtlwKeyI(0, 1)});
    s.banks.push_back(b);
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    // A hidden cast is still entered in the queue. valid says that the entry was calculated and
    // visible that it is to be drawn, so drawing code has to look at both.
    EXPECT_TRUE(Q(0).valid);
    EXPECT_FALSE(Q(0).visible);
    EXPECT_EQ(S(0).hide, 1);
    EXPECT_FALSE(Q(1).visible);
    EXPECT_TRUE(Q(2).visible);
}

TEST_F(PtlPlayerScene, EconomyModeSkipsHiddenCasts)
{
    PtlwScene s = OneImageScene();
    s.banks[0].motions[0].tracks[PT_TRACK_TRANS_X] = Keys({PtlwKeyF(0, 0), PtlwKeyF(10, 100)});
    // Constant keys make hide jump from 0 to 1 at frame 5, between the two frames calculated
    // below.
    s.banks[0].motions[0].tracks[PT_TRACK_HIDE] = Keys({PtlwKeyI(0, 0, CON), PtlwKeyI(5, 1, CON)});
    for (bool economy : {true, false}) {
        // Playing the scene again gives the second round freshly initialised status values instead
        // of the hidden state the first one ended with.
        Play(s);
        player.SetEconomyMode(economy);
        player.SetFrame(2);
        ASSERT_TRUE(player.CalcScene(false));
        EXPECT_TRUE(Q(0).visible);
        player.SetFrame(7);
        ASSERT_TRUE(player.CalcScene(false));
        EXPECT_FALSE(Q(0).visible) << economy;
        EXPECT_EQ(S(0).hide, 1) << economy;
        // x rises 10 per frame. In economy mode the hidden cast's other tracks are not evaluated,
        // so x still has the 20 from frame 2; otherwise it is 70 at frame 7. The vertices follow
        // the same value.
        EXPECT_FLOAT_EQ(S(0).trans.x, economy ? 20 : 70) << economy;
        EXPECT_NEAR(Q(0).vertex[0].x, economy ? 20 : 70, 1e-4f) << economy;
    }
}

TEST_F(PtlPlayerScene, ColourInheritance)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast parent = Cast(0, kAll);
    parent.child = 1;
    PtlwCast multiplies = Cast(1, kAll);
    multiplies.next = 2;
    s.families[0].casts = {parent, multiplies, Cast(2, kAll & ~PT_CASTATTR_INHERIT_COLOR)};
    PtlwFace f0 = Image(0, 4, 4);
    f0.material = Red();
    PtlwFace f1 = Image(1, 4, 4);
    f1.material = RGBA(255, 255, 255, 128);
    PtlwFace f2 = Image(2, 4, 4);
    f2.material = RGBA(0, 255, 0, 255);
    s.families[0].faces = {f0, f1, f2};
    s.banks.push_back(Bank(3));
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    // Colours multiply channel by channel: the parent's red times white with alpha 128 gives red
    // with alpha 128. Cast 2 lacks the colour flag and keeps its own green, where multiplying by
    // red would have left black.
    EXPECT_EQ(Q(1).matcolor.color, RGBA(255, 0, 0, 128));
    EXPECT_EQ(Q(1).vercolor[2].color, RGBA(255, 0, 0, 128));
    EXPECT_EQ(Q(2).matcolor.color, RGBA(0, 255, 0, 255));
}

TEST_F(PtlPlayerScene, InactiveImageDrawsOnlyInTheRootChainWithCalcAll)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast root = Cast(0, kAll, 5, 5);
    root.child = 1;
    s.families[0].casts = {root, Cast(1, kAll)};
    PtlwFace f0 = Image(0, 4, 4), f1 = Image(1, 4, 4);
    f0.active = f1.active = false;
    s.families[0].faces = {f0, f1};
    s.banks.push_back(Bank(2));
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    EXPECT_FALSE(Q(0).visible);
    EXPECT_FALSE(Q(1).visible);
    // The argument makes inactive images drawable in the root chain only. It does not reach down
    // the tree, so the child stays invisible although it is set up the same way.
    ASSERT_TRUE(player.CalcScene(true));
    EXPECT_TRUE(Q(0).visible);
    ExpectCorners(Q(0), {{5, 5}, {9, 5}, {5, 9}, {9, 9}}, "calc all");
    EXPECT_FALSE(Q(1).visible);
}

// ---- missing faces, motions and bad trees ----------------------------------------

TEST_F(PtlPlayerScene, CastWithoutMotionIsSkippedButItsChildrenAreNot)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast root = Cast(0, kAll, 50, 0);
    root.child = 1;
    s.families[0].casts = {root, Cast(1, kAll, 3, 4)};
    s.families[0].faces = {Image(0, 4, 4), Image(1, 4, 4)};
    PtlwBank b;
    b.motions.push_back(Motion(1));   // none for cast 0
    s.banks.push_back(b);
    Play(s);
    ASSERT_TRUE(player.CalcScene(false));
    // No motion means no calculation, and the queue entry stays invalid. The walk still goes down
    // to the child.
    EXPECT_FALSE(Q(0).valid);
    EXPECT_TRUE(Q(1).valid);
    // Had the root's own position of 50 been applied, x would be 53.
    EXPECT_NEAR(S(1).trans_real.x, 3, 1e-5f);   // under the unit record, not the root's
    EXPECT_NEAR(S(1).trans_real.y, 4, 1e-5f);
}

TEST_F(PtlPlayerScene, TreeDeeperThanTheStackIsCutAndReportedOnce)
{
    PtlwScene s;
    s.families.resize(1);
    const int depth = 40;
    for (int i = 0; i < depth; ++i) {
        PtlwCast c = Cast(i, kAll, 1, 0);
        // Each cast is the only child of the one before it, so cast i lies i levels deep. The last
        // one ends the chain with -1.
        c.child = i + 1 < depth ? i + 1 : -1;
        s.families[0].casts.push_back(c);
        s.families[0].faces.push_back(Image(i, 1, 1));
    }
    s.banks.push_back(Bank(depth));
    Play(s);
    // Capture begins after Play, so the text holds only what the calculation prints.
    PxCaptureOutput out;
    ASSERT_TRUE(player.CalcScene(false));
    // The limit is 32, so casts 0 to 32 are calculated and 33 to 39 are not. The cast on the limit
    // is still valid itself; only its children are dropped.
    for (int i = 0; i < depth; ++i) EXPECT_EQ(Q(i).valid, i <= PT_MATRIX_STACK_MAX) << "cast " << i;
    // Every cast adds 1 to x, the root included, so cast 32 lies at 33.
    EXPECT_NEAR(S(PT_MATRIX_STACK_MAX).trans_real.x, PT_MATRIX_STACK_MAX + 1, 1e-3f);
    EXPECT_EQ(out.Text(),
              "00000000/Pictrel: cast 32 lies 32 levels deep, past the matrix stack; its children are not calculated\n");
    // The stack is reached through the class and not through one player. A walk that is cut off
    // still has to remove every level it pushed, or the next calculation would start at the wrong
    // depth.
    EXPECT_EQ(CSpritePlayer::GetMatrixStack().GetDepth(), 0);
    out.Clear();
    // The cut happens again, but a scene calculated every frame must not repeat the message each
    // time.
    ASSERT_TRUE(player.CalcScene(false));
    EXPECT_EQ(out.Text(), "");
}

TEST_F(PtlPlayerScene, LoopingLinksEndTheWalk)
{
    struct Case {
        const char* name;
        int32_t     child, next;
    };
    // -1 stands for no link, so each case has a single link, which leads back to cast 0.
    for (const Case& c : {Case{"next to itself", -1, 0}, Case{"child to its parent", 0, -1}}) {
        PtlwScene s;
        s.families.resize(1);
        PtlwCast root = Cast(0, kAll);
        root.child = c.child;
        root.next = c.next;
        s.families[0].casts = {root};
        s.families[0].faces = {Image(0, 4, 4)};
        s.banks.push_back(Bank(1));
        Play(s);
        PxCaptureOutput out;
        ASSERT_TRUE(player.CalcScene(false)) << c.name;
        // The cast is calculated before its link is followed, so the loop costs it nothing and
        // CalcScene still returns true.
        EXPECT_TRUE(Q(0).valid) << c.name;
        EXPECT_EQ(out.Text(), "00000000/Pictrel: cast links loop back to cast 0; the walk stops there\n") << c.name;
    }
}

TEST_F(PtlPlayerScene, FaceBeyondTheQueueIsNotWritten)
{
    PtlwScene s;
    s.families.resize(1);
    PtlwCast only = Cast(0, kAll);
    // The scene's one cast gives the queue one entry, while matrix index 3 points at the fourth
    // face, whose place lies beyond that entry.
    only.matrixindex = 3;
    s.families[0].casts = {only};
    s.families[0].faces = {Image(0, 1, 1), Image(1, 1, 1), Image(2, 1, 1), Image(3, 1, 1)};
    s.banks.push_back(Bank(1));
    Play(s);
    // The queue is sized by the number of casts: four faces add nothing to it.
    ASSERT_EQ(player.GetQueueCount(), 1);
    ASSERT_TRUE(player.CalcScene(false));
    EXPECT_FALSE(Q(0).valid);
    EXPECT_NEAR(S(0).trans_real.x, 0, 1e-6f);
}

TEST_F(PtlPlayerScene, FamiliesFollowEachOtherInTheArrays)
{
    PtlwScene s;
    s.families.resize(2);
    PtlwCast a = Cast(0, kAll, 1, 1);
    a.next = 1;
    s.families[0].casts = {a, Cast(1, kAll, 2, 2)};
    s.families[0].faces = {Image(0, 1, 1), Image(1, 1, 1)};
    s.families[1].casts = {Cast(0, kAll, 7, 8)};   // its own cast 0: motion id 0 too
    s.families[1].faces = {Image(0, 2, 2)};
    s.banks.push_back(Bank(2));
    Play(s);
    // Two casts of family 0 and one of family 1. Family 1's cast 0 therefore has index 2 in the
    // queue, although its own matrix index is 0.
    ASSERT_EQ(player.GetQueueCount(), 3);
    ASSERT_TRUE(player.CalcScene(false));
    ExpectCorners(Q(1), {{2, 2}, {3, 2}, {2, 3}, {3, 3}}, "family 0, cast 1");
    ExpectCorners(Q(2), {{7, 8}, {9, 8}, {7, 10}, {9, 10}}, "family 1, cast 0");
}

TEST_F(PtlPlayerScene, CalculationNeedsSceneCropsAndInitialisation)
{
    Play(MovingScene());
    // Shares the fixture's scene and crops but has not been through Play, so each precondition can
    // be met in turn.
    CSpritePlayer fresh;
    fresh.SetScene(scene.get());
    EXPECT_FALSE(fresh.InitializeScene());   // no crop table
    EXPECT_FALSE(fresh.CalcScene(false));
    fresh.SetTexCrops(crops.get());
    EXPECT_TRUE(fresh.CalcScene(false));   // face positions unknown until InitializeScene
    for (int i = 0; i < fresh.GetQueueCount(); ++i) EXPECT_FALSE(fresh.GetDrawQueue(i)->valid);
    // Taking the scene away empties the queue as well, so a pointer from GetDrawQueue should not
    // be kept across SetScene.
    fresh.SetScene(nullptr);
    EXPECT_EQ(fresh.GetQueueCount(), 0);
    EXPECT_FALSE(fresh.CalcScene(false));
}

TEST_F(PtlPlayerScene, BankOutOfRangeCalculatesNothing)
{
    Play(MovingScene());
    PtlwScene more = MovingScene();
    more.banks.push_back(more.banks[0]);
    auto two = LoadScene(more);
    CSpritePlayer p;
    p.SetTexCrops(crops.get());
    p.SetScene(two.get());
    // Bank 1 can be chosen only while a scene with two banks is set; SetAnimBankNo would refuse it
    // on the other scene.
    p.SetAnimBankNo(1);
    p.SetScene(scene.get());   // one bank only; bank 1 stays selected
    ASSERT_TRUE(p.InitializeScene());
    // A bank number the scene does not have is no error here: the call returns true, but the first
    // entry stays invalid and there is nothing to draw from it.
    EXPECT_TRUE(p.CalcScene(false));
    EXPECT_FALSE(p.GetDrawQueue(0)->valid);
}

}  // namespace
