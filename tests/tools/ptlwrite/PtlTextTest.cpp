// Text descriptions give the same blocks as the writer's structures, and
// bad lines are refused with their number.
#include "PtlText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros need a void function; after a
// failure the caller still compares whatever block came back.
std::vector<uint8_t> Parse(const std::string& text)
{
    std::vector<uint8_t> block;
    std::string error;
    EXPECT_TRUE(PtlwParseText(text, &block, &error)) << error;
    return block;
}

// Builds the same scene twice, as text and as structures, and compares the written bytes, so a
// field that either side sets differently shows up.
TEST(PtlText, SceneDescription)
{
    const std::string text = R"(# a two-cast scene
scene version=3
family
cast trans=1.5,-2 scale=2,3 rotate=45 pivot=8,9 attr=0x1f user=1,2,3 child=1 next=-1
cast id=9 matrix=4 parent=0 prev=7
face type=image active=0 size=64,32 tex=1 crop=2 material=1,2,3,4 vertex2=5,6,7,8 attr=0xc00 word18=99 text="Stage 1" font=mono
pattern 5 6
pattern 7 8
face type=text matrix=4
bank end=60
motion
track transx loop
key 0 1.25 hermite slope=0.5,-0.5
key 10 2
track material
key 2 9,8,7,6 constant
motion id=9
track user2
key -5 -123456 7
bank
)";
    PtlwScene s;
    s.version = 3;
    s.families.resize(1);
    // Only values that differ from the defaults are set here. The text spells out next=-1 while
    // this cast leaves next alone, so the comparison also pins -1 as its default.
    PtlwCast c0;
    c0.trans[0] = 1.5f, c0.trans[1] = -2;
    c0.scale[0] = 2, c0.scale[1] = 3;
    c0.rotate = 45;
    c0.pivot[0] = 8, c0.pivot[1] = 9;
    c0.attr = 0x1F;
    c0.user[0] = 1, c0.user[1] = 2, c0.user[2] = 3;
    c0.child = 1;
    PtlwCast c1;
    c1.castid = 9;
    c1.matrixindex = 4;
    c1.parent = 0;
    c1.prev = 7;
    s.families[0].casts = {c0, c1};
    // The text says type=image, but casttype is not set, so image has to be the default type.
    PtlwFace f0;
    f0.active = false;
    f0.size[0] = 64, f0.size[1] = 32;
    f0.texindex = 1, f0.cropindex = 2;
    f0.material = PtlwRGBA(1, 2, 3, 4);
    // vertex2 colours the corner with index 2 alone; the other three keep their default colour.
    f0.vertexcol[2] = PtlwRGBA(5, 6, 7, 8);
    f0.attr = 0xC00;
    f0.attrUnused = 99;
    f0.text = "Stage 1";
    f0.font = "mono";
    f0.patterns = {{5, 6}, {7, 8}};
    PtlwFace f1;
    f1.casttype = 3;
    f1.matrixindex = 4;
    s.families[0].faces = {f0, f1};
    PtlwBank b0;
    b0.endFrame = 60;
    PtlwMotion m0;
    // The leading true is the word loop. The first key holds frame 0, value 1.25, 3 for hermite,
    // then the two slopes; the second leaves out everything after the value.
    m0.tracks[Pictrel::PT_TRACK_TRANS_X] = {true, {PtlwKeyF(0, 1.25f, 3, 0.5f, -0.5f), PtlwKeyF(10, 2)}};
    // Four channel values follow the frame here, and the final 2 stands for constant. Without the
    // word loop the flag is false.
    m0.tracks[Pictrel::PT_TRACK_MATERIAL] = {false, {PtlwKeyC(2, 9, 8, 7, 6, 2)}};
    PtlwMotion m1;
    m1.id = 9;
    // The interpolation may also be written as a plain number: the 7 in the text arrives here
    // unchanged.
    m1.tracks[Pictrel::PT_TRACK_USER2] = {false, {PtlwKeyI(-5, -123456, 7)}};
    b0.motions = {m0, m1};
    // A bare bank line has to equal a default bank with no motions.
    s.banks = {b0, PtlwBank{}};

    EXPECT_EQ(Parse(text), PtlwWriteScene(s));
}

TEST(PtlText, CropTableDescription)
{
    // The quotes keep a name with a space in it together as one value.
    const std::string text = "crops\npicture id=7 name=\"title page.tga\"\ncrop uv=0,0,0.5,0.25\n"
                             "crop id=4 uv=0.5,0.5,1,1\npicture\n";
    PtlwCropTable t;
    // The first crop gives no id and is expected to get 0; the second names its own, 4.
    t.pictures.push_back({7, "title page.tga", {{0, 0, 0, 0.5f, 0.25f}, {4, 0.5f, 0.5f, 1, 1}}});
    // A picture line without id is expected to get 1 here, with an empty name and no crops.
    t.pictures.push_back({1, "", {}});
    const auto block = Parse(text);
    EXPECT_EQ(block, PtlwWriteCrops(t));
    ASSERT_GE(block.size(), 16u);
    // Checks a literal tag as well, since a wrong tag from the shared writer would pass the
    // comparison above.
    EXPECT_EQ(std::memcmp(block.data(), "DBLKTEXC", 8), 0);
}

TEST(PtlText, BadLinesAreRefusedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // Lines count from 1, and text without any line gets a message without a number. A colour
    // channel stops at 255, so 256 is refused. The hide track takes integers, so 1.5 fails there,
    // while smooth fails as neither a known interpolation name nor a number.
    const Case cases[] = {
        {"", "no items: the first one is 'scene' or 'crops'"},
        {"sprite\n", "line 1: the first item is 'scene' or 'crops', not 'sprite'"},
        {"scene\ncast\n", "line 2: cast before any family"},
        {"scene\nfamily\ncast size=1,2\n", "line 3: unknown attribute 'size' for cast"},
        {"scene\nfamily\ncast trans=1\n", "line 3: '1' needs 2 values"},
        {"scene\nfamily\nface material=1,2,3,256\n", "line 3: bad integer '256'"},
        {"scene\nbank\nmotion\ntrack spin\n", "line 4: unknown track 'spin'"},
        {"scene\nbank\nmotion\nkey 0 1\n", "line 4: key before any track"},
        {"scene\nbank\nmotion\ntrack hide\nkey 0 1.5\n", "line 5: bad integer '1.5'"},
        {"scene\nbank\nmotion\ntrack rotate\nkey 0 1 smooth\n", "line 5: bad integer 'smooth'"},
        {"scene\nfamily\nface text=\"open\n", "line 3: unterminated quote"},
        {"crops\ncrop uv=0,0,1,1\n", "line 2: crop before any picture"},
        {"crops\npicture\ncast\n", "line 3: unknown item 'cast' in a crop table"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        std::string error;
        EXPECT_FALSE(PtlwParseText(c.text, &block, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PtlText, WriterRefusesCountsBeyondTheFormat)
{
    PtlwCropTable t;
    t.pictures.resize(1);
    // One more than a 16-bit count can hold; the same table cut to 65535 below has to be written,
    // so the limit itself is allowed.
    t.pictures[0].crops.resize(65536);
    std::string error;
    EXPECT_TRUE(PtlwWriteCrops(t, &error).empty());
    EXPECT_EQ(error, "more than 65535 crops in a picture");
    t.pictures[0].crops.resize(65535);
    EXPECT_FALSE(PtlwWriteCrops(t, &error).empty());
}

}  // namespace
