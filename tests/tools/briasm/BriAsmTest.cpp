// The compiled-script writer: the bytes it lays out and the assembler's errors.
#include "BriAsm.h"
#include "BriInstruct.h"

#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first, whatever the byte order of the machine. Each byte is widened to
// unsigned before its shift, so a high byte of 0x80 or more cannot run into a sign bit. The caller
// must keep at + 3 inside the image.
PxUint32 U32(const std::vector<PxUint8>& b, size_t at)
{
    return PxUint32(b[at]) | PxUint32(b[at + 1]) << 8 | PxUint32(b[at + 2]) << 16 | PxUint32(b[at + 3]) << 24;
}

TEST(BriAsm, LaysOutHeaderCodeAndStrings)
{
    const BriAsmResult r = BriAssemble("start: push \"hi\"\npush -1.5\ncall Sleep\njze start\n.raw 9 18 -2\n");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& b = r.image;
    // The length is given because the mark contains a zero byte, where a plain C string would end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 4), std::string("BRI\0", 4));
    EXPECT_EQ(U32(b, 4), 4u);
    EXPECT_EQ(U32(b, 8), 1u);
    EXPECT_EQ(U32(b, 12), 104u);
    // The header takes 36 bytes, five instructions of 8 bytes follow up to 76, and 6 bytes of text
    // end the image at 82.
    EXPECT_EQ(U32(b, 16), b.size());
    EXPECT_EQ(U32(b, 20), 36u);
    EXPECT_EQ(U32(b, 24), 5u * 8);
    EXPECT_EQ(U32(b, 28), 76u);
    EXPECT_EQ(U32(b, 32), 6u);
    // push "hi": int attribute, offset 0; push -1.5: float bits; call row 2; jze to 0.
    EXPECT_EQ(b[36], BRI_OP_BRK_push);
    EXPECT_EQ(b[37], BRI_ATTR_INT);
    EXPECT_EQ(U32(b, 40), 0u);
    EXPECT_EQ(b[45], BRI_ATTR_FLOAT);
    // The parameter holds the bit pattern of the float -1.5, not a converted integer.
    EXPECT_EQ(U32(b, 48), 0xBFC00000u);
    EXPECT_EQ(b[52], BRI_OP_BRK_call);
    EXPECT_EQ(U32(b, 56), 2u);
    EXPECT_EQ(b[60], BRI_OP_BRK_jze);
    EXPECT_EQ(U32(b, 64), 0u);
    // A raw line writes its three numbers unchanged, with -2 stored as 0xFFFFFFFE.
    EXPECT_EQ(b[68], 9);
    EXPECT_EQ(b[69], 18);
    EXPECT_EQ(U32(b, 72), 0xFFFFFFFEu);
    const std::vector<PxUint8> text(b.begin() + 76, b.end());
    EXPECT_EQ(text, (std::vector<PxUint8>{'h', 0, 'i', 0, 0, 0}));
}

TEST(BriAsm, EqualTextsShareOneEntryAndWideTextIsUtf16)
{
    BriImageBuilder b;
    const PxUint32 a = b.AddStringUtf8("ab");
    const PxUint32 wide = b.AddStringUtf8("\xE3\x81\x82");   // U+3042
    EXPECT_EQ(b.AddStringUtf8("ab"), a);
    // Each text takes two bytes per character and two for its end: "ab" fills 0 to 5 and the wide
    // character 6 to 9, so the next text starts at 10.
    EXPECT_EQ(b.AddStringUtf8("b"), 10u);   // a suffix of "ab" is not a text of its own
    const auto image = b.Build();
    // No code was added, so the texts begin right after the 36 bytes of header. The low byte of
    // 0x3042 comes first.
    EXPECT_EQ(image[36 + wide], 0x42);
    EXPECT_EQ(image[36 + wide + 1], 0x30);
}

TEST(BriAsm, ErrorsNameTheLine)
{
    struct Case { const char* source; const char* error; };
    const Case cases[] = {
        {"push 1\nfrob", "line 2: unknown instruction: frob"},
        {"jmp nowhere", "line 1: unknown label: nowhere"},
        {"a: push 1\na: pop", "line 2: label defined twice: a"},
        {"call NoSuchNative", "line 1: unknown native: NoSuchNative"},
        {"mov 3", "line 1: mov takes local, object or global"},
        {"push", "line 1: push takes one operand"},
        {"add 1", "line 1: add takes no operand"},
        {"push \"open", "line 1: unterminated string"},
        {"push 1.2.3", "line 1: bad float: 1.2.3"},
        {".raw 1 2", "line 1: .raw takes opcode, attribute and parameter"},
    };
    for (const Case& c : cases) {
        const BriAsmResult r = BriAssemble(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        // The whole message is compared, so any change of wording in the assembler shows up here.
        EXPECT_EQ(r.error, c.error) << c.source;
    }
}

}  // namespace
