// Definition tags: the character table, bitmaps, shapes, sounds, sprites,
// fonts, texts, buttons, and exported and imported assets.
#include "ZelFixture.h"

#include "zelDefinedText.h"

using namespace zel;

namespace {

const Sequence* Seq(Decoder& d) { return d.GetRootClip()->GetSequence(); }

// The cast gives null both when the id has no definition and when the definition is of another
// type. Tests that dereference the result at once therefore rely on both being right; the others
// check for null first.
template <class T> const T* Def(Decoder& d, u16 id) { return dynamic_cast<const T*>(seq_GetObject(Seq(d), id)); }

// Keeps just the calls whose text starts with CreateBitmap or FreeBitmap, in the order they were
// made; rfind with position 0 is a prefix test. The recorder's list is read, not emptied, so a
// test can look at it again.
std::vector<std::string> Created(zel::RecordingRenderer* r)
{
    std::vector<std::string> out;
    for (const std::string& call : r->Calls()) {
        if (call.rfind("CreateBitmap", 0) == 0 || call.rfind("FreeBitmap", 0) == 0) out.push_back(call);
    }
    return out;
}

}  // namespace

// One line for each bitmap tag and format, so that a change in the mapping from tag and format to
// flag shows up as one differing string. The #n handles count creations; they equal the ids here
// because ids 1 to 12 are defined in ascending order.
TEST_F(ZelTest, BitmapTagsPassTheirFormatFlags)
{
    // The position of jpegtables matters: it stands after jpeg 10 and jpeg3 11, and bits 12, which
    // has no tables of its own, needs it read before. The last line spells out id 13, format 3 and
    // a size of 1 by 1 in little-endian hex.
    Load(R"(
lossless 1 3 4 2 pltt 15 aabb
lossless2 2 3 4 2 pltt 0 cc
lossless 3 4 8 8 0102
lossless2 4 4 8 8 0102
lossless 5 5 16 16 010203
lossless2 6 5 16 16 010203
lossless 7 9 1 1
bitmap 8 2 2 ff0000ff
d3d 9 32 16 00112233
jpeg 10 ffd8ffd9
jpeg3 11 ffd8ffd9 alpha 0a0b
jpegtables ffd8
bits 12 0102
tag 128 0d00 03 0100 0100
)");
    // The palette count is stored less one, so 15 becomes 16 colours and 0 becomes 1. Format 3
    // gives flag 0 or 1 and format 5 gives flag 3 or 4, depending on whether the tag is lossless
    // or lossless2, while format 4 gives flag 2 for both. The plain lossless tag with format 9
    // lands on flag 2 too. JPEG sizes are passed as 0x0, so the renderer has to take them from the
    // data.
    EXPECT_EQ(Created(renderer), (std::vector<std::string>{
                                     "CreateBitmap #1 4x2 pltt 16 flag 0 bytes 2 alpha 0",
                                     "CreateBitmap #2 4x2 pltt 1 flag 1 bytes 1 alpha 0",
                                     "CreateBitmap #3 8x8 pltt 0 flag 2 bytes 2 alpha 0",
                                     "CreateBitmap #4 8x8 pltt 0 flag 2 bytes 2 alpha 0",
                                     "CreateBitmap #5 16x16 pltt 0 flag 3 bytes 3 alpha 0",
                                     "CreateBitmap #6 16x16 pltt 0 flag 4 bytes 3 alpha 0",
                                     "CreateBitmap #7 1x1 pltt 0 flag 2 bytes 0 alpha 0",
                                     "CreateBitmap #8 2x2 pltt 0 flag 5 bytes 16 alpha 0",
                                     "CreateBitmap #9 32x16 pltt 0 flag 6 bytes 4 alpha 0",
                                     "CreateBitmap #10 0x0 pltt 0 flag 7 bytes 4 alpha 0",
                                     "CreateBitmap #11 0x0 pltt 0 flag 7 bytes 4 alpha 2",
                                     "CreateBitmap #12 0x0 pltt 0 flag 7 bytes 4 alpha 0",
                                 }));
    // DefineBits: the tables first, then the body after the id.
    const RecordingRenderer::BitmapRecord* bits = renderer->Find(Def<DefinedBitmap>(*decoders[0], 12)->GetBitmap());
    ASSERT_NE(bits, nullptr);
    // The two table bytes ff d8 come in front of the tag's own 01 02, which makes the 4 bytes
    // listed for #12 above.
    EXPECT_EQ(bits->data, (std::vector<u8>{0xff, 0xd8, 0x01, 0x02}));
    const RecordingRenderer::BitmapRecord* jpeg3 = renderer->Find(Def<DefinedBitmap>(*decoders[0], 11)->GetBitmap());
    EXPECT_EQ(jpeg3->alpha, (std::vector<u8>{0x0a, 0x0b}));
    const RecordingRenderer::BitmapRecord* direct = renderer->Find(Def<DefinedBitmap>(*decoders[0], 8)->GetBitmap());
    // One colour is repeated for 2 x 2 pixels at four bytes each, 16 bytes in the order red,
    // green, blue, alpha.
    EXPECT_EQ(direct->data, (std::vector<u8>{0xff, 0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0, 0xff, 0xff, 0, 0, 0xff}));
    // Tag 128 of another format: a definition without a bitmap.
    const DefinedBitmap* none = Def<DefinedBitmap>(*decoders[0], 13);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetBitmap(), nullptr);
}

// Three headers promise more than their tag holds. The first asks for 2 x 2 pixels of four bytes,
// 16 in all, with 8 present. The second gives a JPEG length of 255 with two bytes after it. The
// third asks for 65535 x 65535 pixels, whose byte count no longer fits 32 bits, so the size check
// must not be done in a product that can wrap.
TEST_F(ZelTest, BitmapSizesThatLeaveTheTagMakeNoBitmap)
{
    Load(R"(
tag 128 0100 04 0200 0200 0102030405060708
tag 35 0200 ff000000 ffd8
tag 128 0300 04 ffff ffff 00
)");
    EXPECT_TRUE(Created(renderer).empty());
    // The definition is still entered under its id, without a bitmap. Code that uses a
    // DefinedBitmap must therefore expect GetBitmap to return null.
    for (u16 id : {1, 2, 3}) {
        ASSERT_NE(Def<DefinedBitmap>(*decoders[0], id), nullptr) << id;
        EXPECT_EQ(Def<DefinedBitmap>(*decoders[0], id)->GetBitmap(), nullptr) << id;
    }
}

// Both shapes claim id 5 and differ in the bitmap they name, so the stored fill tells which one
// was kept. A later duplicate must not replace the entry, since earlier tags may already refer to
// it.
TEST_F(ZelTest, TheFirstDefinitionOfAnIdWins)
{
    Decoder& d = Load(R"(
bitmap 1 4 4 ffffffff
bitmap 2 4 4 000000ff
shape 5 bitmap 1
shape 5 bitmap 2
)");
    const DefinedShape* shape = Def<DefinedShape>(d, 5);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetShape().fillstyles[0].id_bitmap, 1);
}

// The table has no slot for id 600, so nothing keeps a reference to the new definition. Its bitmap
// is created while the tag is read and freed again during the same load, without the test calling
// system_Update.
TEST_F(ZelTest, AnIdPastTheTableIsReleasedAtOnce)
{
    Load("bitmap 600 2 2 ffffffff\n");
    EXPECT_EQ(Created(renderer), (std::vector<std::string>{"CreateBitmap #1 2x2 pltt 0 flag 5 bytes 16 alpha 0", "FreeBitmap #1"}));
}

// The shape is given in pixels and stored in twips, 20 to the pixel. Position 2,1 becomes 40,20
// and the 16 x 8 bitmap becomes 320 x 160, so the outline runs from 40,20 to 360,180.
TEST_F(ZelTest, ShapesKeepTheirStylesAndEdges)
{
    Decoder& d = Load("bitmap 3 16 8 ffffffff\nshape 1 bitmap 3 at 2 1\n");
    const SHAPE2& s = Def<DefinedShape>(d, 1)->GetShape();
    ASSERT_EQ(s.numfillstyles, 1);
    EXPECT_EQ(s.fillstyles[0].type, FILL_BITMAP_CLIP);
    // 20.0 in 16.16 divided by 20: one bitmap pixel per twip at scale 1.
    EXPECT_EQ(s.fillstyles[0].m._11, 0x10000);
    EXPECT_EQ(s.fillstyles[0].m._22, 0x10000);
    // The translation is not divided as the scale terms are: 2 pixels stay 40 twips.
    EXPECT_EQ(s.fillstyles[0].m._13, 40);
    EXPECT_EQ(s.bbox->xmax, 40 + 320);
    std::vector<std::string> edges;
    for (const SHAPELINE* e = s.lines; e; e = e->next)
        edges.push_back(std::to_string(e->type) + " " + std::to_string(e->x) + "," + std::to_string(e->y) + " f" + std::to_string(e->fillstyle1));
    // A move to the top left corner comes first, then four lines clockwise, the last of them back
    // to the start. Coordinates are absolute, although the tag stores differences, and each edge
    // carries the fill in force when it was read.
    EXPECT_EQ(edges, (std::vector<std::string>{"0 40,20 f1", "1 360,20 f1", "1 360,180 f1", "1 40,180 f1", "1 40,20 f1"}));
}

TEST_F(ZelTest, ShapeRecordsWithNewStylesAndCurves)
{
    // DefineShape2: one solid fill, then a record with new styles whose own
    // fill index counts from the first array's end, then a curve.
    zelw::BitWriter w;
    w.U16(1);
    w.Rect({0, 0, 100, 100});
    w.U8(1);
    w.U8(0);
    w.RGB(RGBA{1, 2, 3, 255});
    w.U8(0);
    // Index widths for the records that follow: one bit for a fill index and none for a line
    // index. They hold until a record brings new styles.
    w.Bits(1, 4);
    w.Bits(0, 4);
    w.Bits(0, 1);
    w.Bits(0x10 | 0x02, 5);   // new styles, fill 0
    // This index is still one bit wide, because the new widths are written after the new arrays.
    // It already counts in the new numbering, though, so the decoder has to add the old fill count
    // before it reads the arrays.
    w.Bits(1, 1);             // fill 0 index 1 of the new array
    w.U8(2);                  // two new fills
    w.U8(0x00);
    w.RGB(RGBA{4, 5, 6, 255});
    w.U8(0x41);
    w.U16(9);
    // All four linear terms are divided by 20, truncating toward zero; the
    // translation stays.
    w.Matrix(zel::MATRIX{40 << 16, -(20 << 16) - 7, 100, (20 << 16) + 7, 40 << 16, 200});
    w.U8(1);                  // one new line style
    w.U16(20);
    w.RGB(RGBA{7, 8, 9, 255});
    // New widths, two bits for fills and one for lines, replace the first pair. A decoder that
    // kept the old widths would lose its place in the bit stream from here on.
    w.Bits(2, 4);
    w.Bits(1, 4);
    w.Bits(0, 1);
    w.Bits(0x01, 5);          // move to (5, -6)
    // The width of the two move values: four signed bits reach from -8 to 7, enough for 5 and -6.
    // The record sets no fill, so the one chosen before the new styles has to carry over to this
    // edge.
    w.Bits(4, 5);
    w.SBits(5, 4);
    w.SBits(-6, 4);
    w.Bits(1, 1);
    w.Bits(0, 1);             // curve
    // Edge records store their width less two, so 2 stands for four bits. The control point comes
    // first, relative to the current position, then the end point, relative to the control point.
    w.Bits(2, 4);
    w.SBits(3, 4);
    w.SBits(4, 4);
    w.SBits(-1, 4);
    w.SBits(2, 4);
    w.Bits(1, 1);
    w.Bits(1, 1);             // straight, vertical
    // A stored width of 0 means two bits, which just hold -2. The next bit says that the line is
    // not a general one and the one after it that it is vertical, so a single value follows.
    w.Bits(0, 4);
    w.Bits(0, 1);
    w.Bits(1, 1);
    w.SBits(-2, 2);
    // A zero type bit with five zero flags ends the shape.
    w.Bits(0, 6);
    std::string hex;
    for (u8 b : w.Data()) {
        char buf[3];
        // Two hex digits and the closing zero fill the three bytes; the padding to two digits
        // keeps bytes below 10 hex from shortening the tag.
        snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    Decoder& d = Load("tag 22 " + hex + "\n");
    const SHAPE2& s = Def<DefinedShape>(d, 1)->GetShape();
    ASSERT_EQ(s.numfillstyles, 3);
    ASSERT_EQ(s.numlinestyles, 1);
    // The colour went in as 4, 5, 6 and its last component comes out in r: red and blue change
    // places on the way. misc_RGBA2CXFORM changes them back when a colour transform is made of
    // such a colour.
    EXPECT_EQ(s.fillstyles[1].color.r, 6);
    EXPECT_EQ(s.fillstyles[2].id_bitmap, 9);
    EXPECT_EQ(s.fillstyles[2].m._11, 2 * 0x10000);
    // The extra 7 tells the two ways of rounding apart: -1310727 / 20 is -65536.35, which
    // truncates to -0x10000, while rounding down would give one less.
    EXPECT_EQ(s.fillstyles[2].m._12, -0x10000);
    EXPECT_EQ(s.fillstyles[2].m._13, 100);
    EXPECT_EQ(s.fillstyles[2].m._21, 0x10000);
    EXPECT_EQ(s.fillstyles[2].m._22, 2 * 0x10000);
    EXPECT_EQ(s.fillstyles[2].m._23, 200);
    EXPECT_EQ(s.linestyles[0].width, 20);
    const SHAPELINE* e = s.lines;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, moveTo);
    EXPECT_EQ(e->x, 5);
    EXPECT_EQ(e->y, -6);
    EXPECT_EQ(e->fillstyle0, 2);   // 1 + the one fill before the new array
    e = e->next;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, splineTo);
    // The control point is 5 + 3 and -6 + 4, so 8,-2. The end point adds -1 and 2 to that, not to
    // the start, and gives 7,0.
    EXPECT_EQ(e->sx, 8);
    EXPECT_EQ(e->sy, -2);
    EXPECT_EQ(e->x, 7);
    EXPECT_EQ(e->y, 0);
    e = e->next;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, lineTo);
    EXPECT_EQ(e->x, 7);
    EXPECT_EQ(e->y, -2);
    EXPECT_EQ(e->next, nullptr);
}

// The two sounds sit at opposite ends of the packed format bits, so a wrong shift or mask shows in
// at least one of them. The data length is checked by comparing the bytes between GetData and
// GetData plus GetDataBytes.
TEST_F(ZelTest, SoundsTakeRateSizeAndChannelsFromTheirBits)
{
    Decoder& d = Load("sound 1 rate 44100 bits 16 channels 2 samples 3 010203\nsound 2 rate 5512 bits 8 channels 1 samples 1\n");
    const DefinedSound* a = Def<DefinedSound>(d, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRate(), 44100);
    EXPECT_EQ(a->GetBits(), 16);
    EXPECT_EQ(a->GetChannel(), 2);
    EXPECT_EQ(a->GetSamples(), 3);
    EXPECT_EQ(std::vector<u8>(a->GetData(), a->GetData() + a->GetDataBytes()), (std::vector<u8>{1, 2, 3}));
    const DefinedSound* b = Def<DefinedSound>(d, 2);
    // A rate of 5512 is stored as index 0, and the definition reports 0 for it rather than 5512.
    // Code that divides by the rate has to allow for that.
    EXPECT_EQ(b->GetRate(), 0);   // index 0 gives 0
    EXPECT_EQ(b->GetBits(), 8);
    EXPECT_EQ(b->GetChannel(), 1);
}

// Tags between sprite and endsprite go into a sequence of the sprite's own, and building then
// returns to the root. The definitions are not split: both sequences point to the same shared
// data, which is how the sprite can place character 1, defined outside it.
TEST_F(ZelTest, SpritesBuildTheirOwnTimeline)
{
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
sprite 2
  place 1 char 1
  frame
  label mid
  frame
endsprite
place 1 char 2
frame
)");
    const DefinedSprite* sprite = Def<DefinedSprite>(d, 2);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFrames(), 2);
    // Each ShowFrame closes one entry and opens the next, so two frames leave three entries, the
    // last one empty. GetFrames and displayCount give the two that were shown.
    EXPECT_EQ(sprite->GetSequence()->frameList.size(), 3u);
    // Frame numbers start at 0, and the label stands after the first ShowFrame, so it belongs to
    // frame 1.
    EXPECT_EQ(seq_GetLabelFrame(sprite->GetSequence(), "mid"), 1);
    EXPECT_EQ(sprite->GetSequence()->displayCount, 2);
    EXPECT_EQ(sprite->GetSequence()->shared, Seq(d)->shared);
    EXPECT_EQ(Seq(d)->frameList.size(), 2u);
    // One layer, the sprite itself: the placement made inside the sprite did not leak into the
    // root's first frame.
    EXPECT_EQ(Seq(d)->frameList[0].layerList.size(), 1u);
}

// Id 2 already belongs to the bitmap, so no sprite is made and no new timeline is opened for the
// tags inside it. The two frames after endsprite are lost; had they been built as well, the list
// would have 5 entries instead of 3.
TEST_F(ZelTest, ASpriteWithATakenIdGivesItsTagsToTheEnclosingTimeline)
{
    Decoder& d = Load(R"(
bitmap 2 2 2 ffffffff
sprite 2
  frame
  frame
endsprite
frame
frame
)");
    // The sprite's two frames became the root's; its End ended the root's build.
    EXPECT_EQ(Seq(d)->frameList.size(), 3u);
    EXPECT_NE(Def<DefinedBitmap>(d, 2), nullptr);
}

TEST_F(ZelTest, OnlyShowFrameAndEndBuildTwoFrames)
{
    Decoder& d = Load("frame\n");
    EXPECT_EQ(Seq(d)->frameList.size(), 2u);
    EXPECT_EQ(Seq(d)->displayCount, 1);
}

// Codes of 256 and above have no handler: 257 is not a ShowFrame.
TEST_F(ZelTest, CodesPastTheTableAreSkipped)
{
    // Cut down to eight bits, 257 would become 1, the code of ShowFrame, and the list would have 3
    // entries. The code has to be compared at its full width before it is used as an index.
    Decoder& d = Load("tag 257 \ntag 385 \nframe\n");
    EXPECT_EQ(Seq(d)->frameList.size(), 2u);
}

// The map's key is the file name with the export name joined on, here lib.zelpic. The map owns a
// reference, so replacing an entry must release the old definition and take a reference to the new
// one.
TEST_F(ZelTest, ExportingAKeyAgainReplacesAndReleasesTheFirst)
{
    Load("bitmap 1 2 2 ffffffff\nbitmap 2 2 2 000000ff\nexport 1 \"pic\"\nexport 2 \"pic\"\nexport 7 \"none\"\n", "lib.zel");
    DefinedObject* pic = zel_FindExportedObject("lib.zel", "pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(static_cast<DefinedBitmap*>(pic)->GetBitmap(), Def<DefinedBitmap>(*decoders[0], 2)->GetBitmap());
    EXPECT_EQ(pic->GetName(), "lib.zelpic");
    EXPECT_EQ(pic->GetRef(), 2);                                        // the table and the map
    EXPECT_EQ(seq_GetObject(Seq(*decoders[0]), 1)->GetRef(), 1);       // released by the map
    // Exporting an id without a definition still makes an entry, holding null. Finding a key in
    // the map therefore does not prove that there is an object behind it; zel_FindExportedObject
    // returns null in both cases.
    EXPECT_NE(g_exportedObjects.find("lib.zelnone"), g_exportedObjects.end());
    EXPECT_EQ(zel_FindExportedObject("lib.zel", "none"), nullptr);
}

// Imports are looked up while the importing file loads, so the library has to be loaded first. A
// name or file that is not found leaves its id empty, and the load goes on.
TEST_F(ZelTest, ImportsResolveAgainstEarlierFiles)
{
    Load("bitmap 1 2 2 ffffffff\nexport 1 \"pic\"\n", "lib.zel");
    Decoder& user = Load(R"(
bitmap 4 2 2 000000ff
import "lib.zel" 3 "pic" 4 "pic" 5 "nothing"
import "other.zel" 6 "pic"
)");
    DefinedObject* imported = seq_GetObject(Seq(user), 3);
    EXPECT_EQ(imported, zel_FindExportedObject("lib.zel", "pic"));
    // One reference each for the library's table, the export map and the importer's table. Id 4
    // adds none, because its own bitmap was there first.
    EXPECT_EQ(imported->GetRef(), 3);
    EXPECT_NE(seq_GetObject(Seq(user), 4), imported);   // already defined: skipped
    EXPECT_EQ(seq_GetObject(Seq(user), 5), nullptr);
    EXPECT_EQ(seq_GetObject(Seq(user), 6), nullptr);

    // The exporting file goes; the importer keeps the definition alive.
    decoders.erase(decoders.begin());
    // The erased decoder gave up its table's reference, which leaves the map and the importer. The
    // sweep of exports must leave the entry alone as long as somebody besides the map holds it.
    system_Update();
    EXPECT_EQ(imported->GetRef(), 2);
    EXPECT_EQ(Draws(user).size(), 0u);
}

TEST_F(ZelTest, WithNameOnlyExportsAnyFileNameImports)
{
    // This has to be set before the library loads, because the keys are made as the export tags
    // are read. With the file name left out of the key, both imports below ask for plain pic.
    system_SetExportNameFunc([](const std::string&, const std::string& name) { return name; });
    Load("bitmap 1 2 2 ffffffff\nexport 1 \"pic\"\n", "lib.zel");
    Decoder& user = Load("import \"\" 3 \"pic\"\nimport \"whatever.zel\" 4 \"pic\"\n");
    EXPECT_NE(seq_GetObject(Seq(user), 3), nullptr);
    EXPECT_EQ(seq_GetObject(Seq(user), 3), seq_GetObject(Seq(user), 4));
}

// The layout exists just for the font that asks for one, so a null layout has to be expected. Bold
// gives style bit 1 and italic bit 2, and a font without codes is still a valid definition with no
// glyphs.
TEST_F(ZelTest, FontsKeepFaceNameCodesAndLayout)
{
    Decoder& d = Load(R"(
font 1 "Gothic" bold wide codes "az"
font 2 "Mincho" italic layout codes "b"
font 3 "Empty"
)");
    const FONT& a = Def<DefinedFont>(d, 1)->GetFont();
    EXPECT_STREQ(reinterpret_cast<const char*>(a.name), "Gothic");
    EXPECT_EQ(a.version, 2);
    EXPECT_EQ(a.numchars, 2);
    EXPECT_EQ(a.style, 1);
    EXPECT_EQ(a.glyph2ascii[0], u32('a'));
    EXPECT_EQ(a.glyph2ascii[1], u32('z'));
    EXPECT_EQ(a.maxascii, 256);   // highest code 0x7A
    EXPECT_EQ(a.layout, nullptr);
    const FONT& b = Def<DefinedFont>(d, 2)->GetFont();
    EXPECT_EQ(b.style, 2);
    ASSERT_NE(b.layout, nullptr);
    EXPECT_EQ(b.layout->ascent, 900);
    EXPECT_EQ(b.layout->descent, 200);
    EXPECT_EQ(b.glyph[0].advance, 500);
    EXPECT_EQ(b.layout->bounds[0].ymax, 900);
    EXPECT_EQ(Def<DefinedFont>(d, 3)->GetFont().numchars, 0);
}

// Flag bits 0x01 and 0x02 are the style; 0x20, 0x10 and 0x40 give encoding bits 0, 1 and 2.
TEST_F(ZelTest, FontFlagsGiveStyleAndEncoding)
{
    // The encoding bits are not a plain shift of the flags: 0x20 gives 1 and 0x10 gives 2. The
    // last row, 0x73, sets all five flags at once.
    const struct {
        const char* flags;
        u8          style, encoding;
    } rows[] = {
        {"01", 1, 0}, {"02", 2, 0}, {"20", 0, 1}, {"10", 0, 2}, {"40", 0, 4}, {"73", 3, 7},
    };
    for (const auto& row : rows) {
        // Every row loads a file of its own. Within one file the second font with id 1 would be
        // dropped as a duplicate.
        Decoder& d = Load(std::string("tag 48 0100 ") + row.flags + " 00 00 0000 0000\n");
        const FONT& f = Def<DefinedFont>(d, 1)->GetFont();
        EXPECT_EQ(f.style, row.style) << row.flags;
        EXPECT_EQ(f.encoding, row.encoding) << row.flags;
    }
}

// The layout after the code table: ascent, descent, leading, an advance and
// an aligned box per glyph, then kerning pairs whose codes are as wide as
// the font's codes.
TEST_F(ZelTest, FontLayoutKeepsLeadingAndKerningPairsOfTheCodeWidth)
{
    // id 1, name "", one glyph; offsets 0400 0400; code; ascent 10, descent 3,
    // leading 7, advance 300, an empty box; two kerning pairs.
    const struct {
        const char* what;
        // Both tags describe the same font. The wide one sets flag 0x04 as well as the layout flag
        // 0x80 and writes 41 as 4100, in the code table and in the kerning pairs alike. Reading
        // the pairs at the wrong width would shift everything after the first code.
        const char* tag;
    } rows[] = {
        {"narrow codes", "tag 48 0100 80 00 00 0100 0400 0400 41 0a00 0300 0700 2c01 00 0200 41 42 0500 43 44 fbff\n"},
        {"wide codes",
         "tag 48 0100 84 00 00 0100 0400 0400 4100 0a00 0300 0700 2c01 00 0200 4100 4200 0500 4300 4400 fbff\n"},
    };
    for (const auto& row : rows) {
        Decoder& d = Load(row.tag);
        const FONT& f = Def<DefinedFont>(d, 1)->GetFont();
        ASSERT_EQ(f.numchars, 1) << row.what;
        EXPECT_EQ(f.glyph2ascii[0], u32('A')) << row.what;
        ASSERT_NE(f.layout, nullptr) << row.what;
        EXPECT_EQ(f.layout->ascent, 10) << row.what;
        EXPECT_EQ(f.layout->descent, 3) << row.what;
        EXPECT_EQ(f.layout->leading, 7) << row.what;
        EXPECT_EQ(f.glyph[0].advance, 300) << row.what;
        ASSERT_EQ(f.layout->kerningcount, 2) << row.what;
        const KERNING& a = f.layout->kerning[0];
        const KERNING& b = f.layout->kerning[1];
        // The second adjustment, fbff, is -5 as a signed 16-bit number but comes back as 0xFFFB.
        // The sign is not extended, so whoever applies the kerning has to do that.
        EXPECT_EQ(std::vector<int>({a.char1, a.char2, a.adjustment, b.char1, b.char2, b.adjustment}),
                  std::vector<int>({0x41, 0x42, 5, 0x43, 0x44, 0xFFFB}))
            << row.what;
    }
}

TEST_F(ZelTest, WideFontCodesPackAsUTF8)
{
    // id 1, flags wide codes (0x04), name "F", two glyphs with codes 0xE9 and 0x1F4.
    Decoder& d = Load("tag 48 0100 04 00 01 46 0200 0600 0600 0600 e900 f401\n");
    const FONT& f = Def<DefinedFont>(d, 1)->GetFont();
    ASSERT_EQ(f.numchars, 2);
    // Code 0xE9 is C3 A9 in UTF-8, packed with the first byte lowest. AddGlyph2UTF8 gives the
    // bytes back in text order, starting from the low end.
    EXPECT_EQ(f.glyph2ascii[0], 0xA9C3u);
    // One past the highest code, 0x1F4. The limit does not fall below 256, as the font with
    // highest code 0x7A above shows.
    EXPECT_EQ(f.maxascii, 0x1F5);
    std::string s;
    AddGlyph2UTF8(s, f.glyph2ascii, f.numchars, 0);
    EXPECT_EQ(s, "\xC3\xA9");
}

// The highest code a wide code table can hold, 0xFFFF: one past it does not
// fit the 16-bit field, which keeps the largest value it can.
TEST_F(ZelTest, TheHighestWideCodeKeepsTheLargestLimit)
{
    Decoder& d = Load("tag 48 0100 04 00 01 46 0100 0400 0400 ffff\n");
    const FONT& f = Def<DefinedFont>(d, 1)->GetFont();
    ASSERT_EQ(f.numchars, 1);
    EXPECT_EQ(f.glyph2ascii[0], UTF16toUTF8(0xFFFF));
    // Adding one to 0xFFFF in 16 bits would give 0 and make the font look as if it had no codes.
    EXPECT_EQ(f.maxascii, 0xFFFF);
}

// The five layout numbers are alignment, left margin, right margin, indent and leading; the
// leading is signed, hence -5. The second text leaves out font, height and initial text, and those
// read as 0 or empty instead of keeping values from the text before it.
TEST_F(ZelTest, EditTextsKeepTheirFieldsAndTurnReturnsIntoLineFeeds)
{
    Decoder& d = Load(R"(
edittext 1 font 7 height 240 color 11223344 maxlength 8 var score text "a\rb" layout 1 2 3 4 -5
edittext 2 var plain
)");
    const DefinedDynamicText* a = Def<DefinedDynamicText>(d, 1);
    EXPECT_EQ(a->GetFontId(), 7);
    EXPECT_EQ(a->GetFontHeight(), 240);
    EXPECT_EQ(a->GetColor().r, 0x11);
    EXPECT_EQ(a->GetColor().a, 0x44);
    EXPECT_EQ(a->GetMaxLength(), 8);
    EXPECT_EQ(a->GetAlign(), 1);
    EXPECT_EQ(a->GetIndent(), 4);
    EXPECT_EQ(a->GetLeading(), -5);
    EXPECT_EQ(a->GetVariableName(), "score");
    EXPECT_EQ(a->GetInitialText(), "a\nb");
    EXPECT_EQ(a->GetFlags() & ETF_hasText, ETF_hasText);
    const DefinedDynamicText* b = Def<DefinedDynamicText>(d, 2);
    EXPECT_EQ(b->GetFontId(), 0);
    EXPECT_EQ(b->GetFontHeight(), 0);
    EXPECT_EQ(b->GetInitialText(), "");
}

TEST_F(ZelTest, StaticTextRecordsCarryTheirStyleOver)
{
    // Two records: the first sets font 3, colour, offsets and height; the
    // second only a colour and keeps the rest.
    zelw::BitWriter w;
    w.U16(1);
    w.Rect({0, 0, 0, 0});
    w.Matrix(c_matIdentity);
    w.U8(4);
    w.U8(6);
    // 0x80 marks a style record; 8, 4, 2 and 1 announce font, colour, y offset and x offset. The
    // values follow as font, colour, x, y and height, and the height is present because the font
    // is.
    w.U8(0x8F);
    w.U16(3);
    w.RGB(RGBA{0, 0, 0xFF, 0});
    w.U16(100);
    w.U16(u32(-50) & 0xFFFF);
    w.U16(240);
    w.U8(2);
    // Glyph entries use the widths given in the header, four bits for the index and six signed
    // bits for the advance, a range of -32 to 31. Two entries take 20 bits, and the next record
    // starts on a whole byte.
    w.Bits(5, 4);
    w.SBits(-7, 6);
    w.Bits(9, 4);
    w.SBits(20, 6);
    w.U8(0x84);
    w.RGB(RGBA{0xFF, 0, 0, 0});
    w.U8(1);
    w.Bits(2, 4);
    w.SBits(1, 6);
    w.U8(0);
    std::string hex;
    for (u8 b : w.Data()) {
        char buf[3];
        snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
    }
    Decoder& d = Load("tag 11 " + hex + "\n");
    const std::vector<TEXTRECORD>& r = Def<DefinedText>(d, 1)->GetRecordList();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].fontId, 3);
    EXPECT_EQ(r[0].ox, 100);
    EXPECT_EQ(r[0].oy, -50);
    EXPECT_EQ(r[0].height, 240);
    ASSERT_EQ(r[0].glyphCount, 2);
    EXPECT_EQ(r[0].glyph[0].glyph, 5);
    EXPECT_EQ(r[0].glyph[0].advance, -7);
    EXPECT_EQ(r[0].glyph[1].advance, 20);
    // The style byte is the record's own and does not carry over, although the font, height and
    // offset do. Its missing font bit thus does not mean that fontId is unset.
    EXPECT_EQ(r[1].style, 0x84);
    EXPECT_EQ(r[1].fontId, 3);
    EXPECT_EQ(r[1].height, 240);
    EXPECT_EQ(r[1].ox, 100);
    EXPECT_EQ(r[1].color.b, 0xFF);
    EXPECT_EQ(r[1].color.r, 0);
    // An RGB colour has no alpha in the tag, so the decoder fills in 255; the 0 in the structure
    // above was not written.
    EXPECT_EQ(r[1].color.a, 255);
    EXPECT_TRUE(Def<DefinedText>(d, 1)->GetTextList().empty());
}

// The font has glyphs 0 to 2, so glyph 7 is left out of the string. A record whose font is not
// defined still yields an empty string, which keeps the text list in step with the records. The
// const_casts are there because the conversion stores its list in the definition.
TEST_F(ZelTest, TextRecordsBecomeUTF8WithTheirFonts)
{
    Decoder& d = Load("font 2 \"F\" codes \"hi!\"\ntext 1 font 2 glyphs 0 1 2 7\ntext 3 font 9 glyphs 0\n");
    DefinedText* text = const_cast<DefinedText*>(Def<DefinedText>(d, 1));
    zelText2AsciiStrings(const_cast<Sequence*>(Seq(d)), text);
    EXPECT_EQ(text->GetTextList(), std::vector<std::string>{"hi!"});
    EXPECT_EQ(text->GetRecordList()[0].ox, 0);
    DefinedText* orphan = const_cast<DefinedText*>(Def<DefinedText>(d, 3));
    zelText2AsciiStrings(const_cast<Sequence*>(Seq(d)), orphan);
    EXPECT_EQ(orphan->GetTextList(), std::vector<std::string>{""});
}

// States 8 belongs to the first record alone. Each condition keeps its own action list, whose
// first operation is checked: 0x06 is Play and 0x07 is Stop. The older kind of button has no
// conditions here, so its list is empty rather than null.
TEST_F(ZelTest, ButtonsKeepRecordsAndConditionActions)
{
    Decoder& d = Load(R"(
bitmap 1 2 2 ffffffff
button 2 v2 record 1 1 states 8 record 1 2
condition 7
  play
end
condition 9
  stop
end
button 3 record 1 1
)");
    const DefinedButton* b = Def<DefinedButton>(d, 2);
    ASSERT_EQ(b->GetRecordList().size(), 2u);
    EXPECT_EQ(b->GetRecordList()[0].flags, 8);
    EXPECT_EQ(b->GetRecordList()[1].depth, 2);
    ASSERT_EQ(b->GetActionList().size(), 2u);
    EXPECT_EQ(b->GetActionList()[0].condition, 7);
    EXPECT_EQ(b->GetActionList()[0].action->op, 0x06);
    EXPECT_EQ(b->GetActionList()[1].action->op, 0x07);
    EXPECT_EQ(Def<DefinedButton>(d, 3)->GetActionList().size(), 0u);
}

// The record refers to character 2, which this file does not define, and is kept all the same. The
// condition follows directly after the byte that ends the records, and its next offset of 0 marks
// it as the last.
TEST_F(ZelTest, AButton2WithOffsetZeroStillReadsOneConditionRecord)
{
    // id 1, flags 0, action offset 0, one record, end of records, then a
    // condition record (next 0, condition 5, actions: Play, End).
    Decoder& d = Load("tag 34 0100 00 0000 0f 0200 0100 00 00 00 0000 0500 0600\n");
    const DefinedButton* b = Def<DefinedButton>(d, 1);
    ASSERT_EQ(b->GetRecordList().size(), 1u);
    ASSERT_EQ(b->GetActionList().size(), 1u);
    EXPECT_EQ(b->GetActionList()[0].condition, 5);
    EXPECT_EQ(b->GetActionList()[0].action->op, 0x06);
}

// With two names the map itself holds two references to one bitmap. A sweep that waited for a
// count of 1 would keep it for good, so the references held by the map have to be counted per
// definition.
TEST_F(ZelTest, ADefinitionExportedUnderTwoNamesGoesWithItsFile)
{
    Load("bitmap 1 2 2 ffffffff\nexport 1 \"a\" 1 \"b\"\n", "lib.zel");
    EXPECT_EQ(zel_FindExportedObject("lib.zel", "a"), zel_FindExportedObject("lib.zel", "b"));
    system_Update();
    EXPECT_NE(zel_FindExportedObject("lib.zel", "a"), nullptr);   // the file still holds it
    decoders.clear();
    // Empties the recorder, so that the list compared at the end covers the last update alone. It
    // shows one FreeBitmap for the two names.
    renderer->Take();
    system_Update();
    EXPECT_EQ(zel_FindExportedObject("lib.zel", "a"), nullptr);
    EXPECT_EQ(zel_FindExportedObject("lib.zel", "b"), nullptr);
    EXPECT_EQ(renderer->Take(), (std::vector<std::string>{"UpdateFrame", "FreeBitmap #1"}));
}
