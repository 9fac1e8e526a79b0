// The writer of .zel files: its assembler's encodings and errors, the
// description compiler's tags and errors, and the bit writer.
#include "ZelAsm.h"
#include "ZelDesc.h"
#include "ZelWriter.h"

#include <gtest/gtest.h>

using namespace zelw;
using zel::u8;

namespace {

// Returns the message of a source that must fail to assemble; one that assembles fails the test
// and shows its text.
std::string Error(const std::string& source)
{
    std::vector<u8> out;
    std::string error;
    EXPECT_FALSE(zelasm_Assemble(source, out, error)) << source;
    return error;
}

// The same for a layout description, which goes through the description compiler instead of the
// assembler.
std::string DescError(const std::string& text)
{
    ZelFile file;
    std::string error;
    EXPECT_FALSE(zeldesc_Compile(text, file, error)) << text;
    return error;
}

}  // namespace

TEST(ZelAsm, PushEncodesEachValueType)
{
    // Each row is the action byte, a 16-bit length with the low byte first, the typed values, and
    // a closing 0 that the length leaves out. For 1.5 the length is 9, a type byte and eight of
    // double, with the high half stored first. An index above 255 switches to the 16-bit type: 300
    // is 0x2C, 1.
    const struct {
        const char*     source;
        std::vector<u8> bytes;
    } rows[] = {
        {"push \"a\"", {0x96, 3, 0, 0, 'a', 0, 0}},
        {"push 1.0f", {0x96, 5, 0, 1, 0, 0, 0x80, 0x3F, 0}},
        {"push null, undefined", {0x96, 2, 0, 2, 3, 0}},
        {"push r3", {0x96, 2, 0, 4, 3, 0}},
        {"push true false", {0x96, 4, 0, 5, 1, 5, 0, 0}},
        {"push 1.5", {0x96, 9, 0, 6, 0, 0, 0xF8, 0x3F, 0, 0, 0, 0, 0}},
        {"push -2", {0x96, 5, 0, 7, 0xFE, 0xFF, 0xFF, 0xFF, 0}},
        {"push c:7, c16:7, c:300", {0x96, 8, 0, 8, 7, 9, 7, 0, 9, 0x2C, 1, 0}},
    };
    for (const auto& row : rows) EXPECT_EQ(zelasm(row.source), row.bytes) << row.source;
}

TEST(ZelAsm, BranchesAndFunctionsCountEncodedBytes)
{
    // Offsets count from the end of the branch. The jump is five bytes long, so going back to its
    // own start is -5, stored as 0xFB, 0xFF.
    EXPECT_EQ(zelasm("top:; jump top"), (std::vector<u8>{0x99, 2, 0, 0xFB, 0xFF, 0}));
    // A forward label works as well: the offset 1 skips the one-byte play.
    EXPECT_EQ(zelasm("if out; play; out:"), (std::vector<u8>{0x9D, 2, 0, 1, 0, 0x06, 0}));
    // The length 8 covers the name, the parameter count, the parameter and the body size, two
    // bytes each. The body, a single stop, follows outside it.
    EXPECT_EQ(zelasm("function f(a) ; stop ; end"),
              (std::vector<u8>{0x9B, 8, 0, 'f', 0, 1, 0, 'a', 0, 1, 0, 0x07, 0}));
    EXPECT_EQ(zelasm("gotoframe2 play bias 3; gotolabel \"x\"; storeregister 2"),
              (std::vector<u8>{0x9F, 3, 0, 3, 3, 0, 0x8C, 2, 0, 'x', 0, 0x87, 1, 0, 2, 0}));
    // Raw copies its bytes as they are, while record inserts the length after its first byte.
    EXPECT_EQ(zelasm("constants \"a\" \"bc\"; raw 12 34; record 8a 01"),
              (std::vector<u8>{0x88, 7, 0, 2, 0, 'a', 0, 'b', 'c', 0, 0x12, 0x34, 0x8A, 1, 0, 1, 0}));
}

TEST(ZelAsm, ErrorsNameTheLine)
{
    EXPECT_EQ(Error("play\nfly"), "line 2: unknown action 'fly'");
    // No line number here: a label may be defined after the jump, so it is only known to be absent
    // once the whole source is read.
    EXPECT_EQ(Error("jump nowhere"), "no label 'nowhere'");
    EXPECT_EQ(Error("a:\na:"), "line 2: label 'a' defined twice");
    EXPECT_EQ(Error("function f()"), "function without end");
    EXPECT_EQ(Error("end"), "line 1: end without a function");
    EXPECT_EQ(Error("push x"), "line 1: bad push value 'x'");
    EXPECT_EQ(Error("push \"open"), "line 1: unterminated text");
    EXPECT_EQ(Error("play 3"), "line 1: play takes no operand");
    EXPECT_EQ(Error("raw 1ff"), "line 1: bad byte '1ff'");
}

TEST(ZelDesc, SpritesBecomeTheirTagThenTheirTimelineAndAnEnd)
{
    const ZelFile file = zeldesc("sprite 4\n  frame\n  frame\nendsprite\nframe\nrate 30\nsize 100 50\n");
    std::vector<zel::u16> codes;
    for (const ZelTag& t : file.tags) codes.push_back(t.code);
    // Sprite tag, its two frames and its end, then the main timeline's frame and end.
    EXPECT_EQ(codes, (std::vector<zel::u16>{39, 1, 1, 0, 1, 0}));
    // The sprite's id 4 and its frame count 2, each as 16 bits.
    EXPECT_EQ(file.tags[0].body, (std::vector<u8>{4, 0, 2, 0}));
    // Frames inside the sprite do not count towards the main timeline.
    EXPECT_EQ(file.frameCount, 1);
    EXPECT_EQ(file.frameRate, 30);
    // Sizes are stored in twentieths: 100 * 20 = 2000.
    EXPECT_EQ(file.movie.xmax, 2000);
    EXPECT_EQ(file.movie.ymax, 1000);
}

TEST(ZelDesc, PlacementsEncodeTheirFlagsInOrder)
{
    const ZelFile file = zeldesc("place 3 char 9 name n alpha 128\n");
    // flags: char, colour transform, name
    const std::vector<u8>& b = file.tags[0].body;
    // Stops the test here if the body is too short for the indexing below.
    ASSERT_GE(b.size(), 5u);
    EXPECT_EQ(b[0], 0x02 | 0x08 | 0x20);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(b[3], 9);
    // The length is passed explicitly because a plain literal would end at its first zero, losing
    // the terminator being checked.
    EXPECT_EQ(std::string(b.end() - 2, b.end()), std::string("n\0", 2));
}

TEST(ZelDesc, ErrorsNameTheLine)
{
    EXPECT_EQ(DescError("frame\nwobble 3\n"), "line 2: unknown statement 'wobble'");
    EXPECT_EQ(DescError("bitmap 1 4\n"), "line 1: bitmap: missing operand");
    EXPECT_EQ(DescError("sprite 1\nframe"), "line 2: missing endsprite");
    EXPECT_EQ(DescError("actions\nplay"), "line 2: actions without end");
    EXPECT_EQ(DescError("actions\nfly\nend\n"), "line 3: actions: line 1: unknown action 'fly'");
    EXPECT_EQ(DescError("place 1 char 2\non hover\nend\n"), "line 2: unknown event 'hover'");
    EXPECT_EQ(DescError("background zz\n"), "line 1: bad hex 'zz'");
}

TEST(ZelWriter, BitFieldsAndRecords)
{
    BitWriter w;
    // 5 in three bits is 101, and aligning pads it to 10100000, which is 0xA0. Later -8 and 7
    // share a byte as 1000 and 0111, giving 0x87.
    w.Bits(5, 3);
    w.U8(0x12);   // aligns first
    w.SBits(-8, 4);
    w.SBits(7, 4);
    EXPECT_EQ(w.Data(), (std::vector<u8>{0xA0, 0x12, 0x87}));
    EXPECT_EQ(BitWriter::SBitsFor(0), 1);
    EXPECT_EQ(BitWriter::SBitsFor(-1), 1);
    EXPECT_EQ(BitWriter::SBitsFor(1), 2);
    // Signed widths include the sign bit: eight bits reach down to -128, so -129 takes nine.
    EXPECT_EQ(BitWriter::SBitsFor(-129), 9);
    EXPECT_EQ(BitWriter::UBitsFor(255), 8);
    BitWriter m;
    m.Matrix(zel::c_matIdentity);
    EXPECT_EQ(m.Data(), (std::vector<u8>{0x00}));
    // The 16-bit header is the code shifted left by six plus the length: 1 * 64 + 0 = 0x0040, low
    // byte first.
    EXPECT_EQ(zelw_TagBytes({1, {}}), (std::vector<u8>{0x40, 0x00}));
    // The true flag forces the long form even for one byte: 9 * 64 + 63 = 0x027F, then the real
    // length in 32 bits.
    EXPECT_EQ(zelw_TagBytes({9, {7}, true}), (std::vector<u8>{0x7F, 0x02, 1, 0, 0, 0, 7}));
    // A length field of 63 marks the long form, so a 63-byte body is the shortest that needs it.
    EXPECT_EQ(zelw_TagBytes({2, std::vector<u8>(63, 0)}).size(), 2u + 4u + 63u);
}
