// The text box: markup, cell layout, scrolling, alignment, registration and
// glyph placement through a recording font, measuring and text banks.
#include "text/VlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A font of 24 x 24 double-byte glyphs that records what the box asks of it.
class RecordingFont : public VlTextFont {
public:
    struct Glyph {
        char kind;   // 'A' ascii, 'S' Shift-JIS, 'U' Unicode
        PxUint16 code;
        PxFloat32 x, y, z;
        PxUint32 col;
        PxFloat32 sx, sy;
    };
    PxUint16 GetFontWidth() const override { return 24; }
    PxUint16 GetFontHeight() const override { return 24; }
    PxBool IsAsciiFontData() const override { return ascii; }
    PxBool IsAsciiPropotional() const override { return propotional; }
    PxBool IsAsciiExtend() const override { return extend; }
    PxUint8 GetAsciiPropotionalWidth(PxUint8 code) const override { return code == 'i' ? 5 : 10; }
    void RegWChar(PxUint16 code) override { reg.push_back('W' + std::to_string(code)); }
    void RegUChar(PxUint16 code) override { reg.push_back('U' + std::to_string(code)); }
    void Color(PxSint32 n) override { color = n; }
    void StartDraw() override { ++starts; }
    void EndDraw() override { ++ends; }
    void AsciiDrawS(PxUint8 c, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                    PxFloat32 sy) override
    {
        drawn.push_back({'A', c, x, y, z, col, sx, sy});
    }
    void SjisDrawS(PxUint16 c, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                   PxFloat32 sy) override
    {
        drawn.push_back({'S', c, x, y, z, col, sx, sy});
    }
    void UnicodeDrawS(PxUint16 c, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                      PxFloat32 sy) override
    {
        drawn.push_back({'U', c, x, y, z, col, sx, sy});
    }

    bool ascii = true, propotional = false, extend = false;
    std::vector<std::string> reg;
    std::vector<Glyph> drawn;
    PxSint32 color = -1, starts = 0, ends = 0;
};

std::string RowText(const VlText& t, int row)
{
    std::string s;
    for (int x = 0;; ++x) {
        const VlTextChar* c = t.GetCell(x, row);
        if (!c || (c->code == 0 && !(c->attr & 0x40))) break;
        s += char(c->code);
    }
    return s;
}

}  // namespace

TEST(VlText, ColourMarkupAndAtSign)
{
    RecordingFont font;
    VlText t(20, 4, &font);
    t.Print("A@C2:B@@C");
    EXPECT_EQ(RowText(t, 0), "AB@C");
    EXPECT_EQ(t.GetCell(0, 0)->vtxColor, 0xFFFFFFFFu);
    EXPECT_EQ(t.GetCell(1, 0)->vtxColor, 0xFFFF0000u);
    // "@C7:" ends its number at the colon, so the text may go on with a digit.
    t.Print("@c7:5");
    EXPECT_EQ(t.GetCell(4, 0)->code, '5');
    EXPECT_EQ(t.GetCell(4, 0)->vtxColor, 0xFFFFFFFFu);
    t.Color(16);
    EXPECT_EQ(t.GetDrawColor(), 0xFFFFFFFFu);
    t.Print("@V80FF0000");
    EXPECT_EQ(t.GetDrawColor(), 0x80FF0000u);
}

TEST(VlText, MarkupTable)
{
    struct Case {
        const char* text;
        const char* row0;
        int curX, curY;
    } cases[] = {
        {"AB@T5,2C", "AB", 6, 2},            // To, then C written at (5, 2)
        {"ABC@S-2,1D", "ABC", 2, 1},         // StepTo back two columns, down one
        {"@T3D", "", 4, 0},                  // a missing second number is 0
        {"AB@XC", "C", 1, 0},                // clear: home and empty
        {"A@QB", "AQB", 3, 0},               // unknown letter: "@" dropped, letter printed
        {"A@FQB", "AQB", 3, 0},              // unknown second letter printed, "@F" dropped
        {"A@", "A", 1, 0},                   // markup cut off by the end of the text
        {"A@W1,0,2,1,FF00FF00", "A", 1, 0},  // vertex colour box
    };
    for (const Case& c : cases) {
        RecordingFont font;
        VlText t(10, 4, &font);
        t.Print(c.text);
        EXPECT_EQ(RowText(t, 0), c.row0) << c.text;
        EXPECT_EQ(t.GetCursorX(), c.curX) << c.text;
        EXPECT_EQ(t.GetCursorY(), c.curY) << c.text;
    }
    RecordingFont font;
    VlText t(10, 4, &font);
    t.Print("ABCD@W1,0,2,1,FF00FF00");
    EXPECT_EQ(t.GetCell(0, 0)->vtxColor, 0xFFFFFFFFu);
    EXPECT_EQ(t.GetCell(1, 0)->vtxColor, 0xFF00FF00u);
    EXPECT_EQ(t.GetCell(2, 0)->vtxColor, 0xFF00FF00u);
    EXPECT_EQ(t.GetCell(3, 0)->vtxColor, 0xFFFFFFFFu);
    EXPECT_EQ(t.VertexColor(9, 0, 2, 1, 0), 0);   // past the last column
    // A box may end on the box's own right and bottom edges.
    EXPECT_EQ(t.VertexColor(9, 3, 1, 1, 0xFF0000FFu), 1);
    EXPECT_EQ(t.GetCell(9, 3)->vtxColor, 0xFF0000FFu);
    EXPECT_EQ(t.VertexColor(10, 4, 0, 0, 0), 1);
}

// Markup numbers at and past the int range's ends: decimal numbers saturate,
// cursor steps and colour boxes stop at the box instead of overflowing.
TEST(VlText, MarkupNumbersPastTheIntRangeStopAtTheEnds)
{
    struct Case {
        const char* text;
        int curX, curY;
        PxUint32 colourAt0;   // the first cell's colour
    } cases[] = {
        {"@C-2147483648A", 1, 0, 0xFFFFFFFFu},                 // no palette entry: unchanged
        {"@C99999999999A", 1, 0, 0xFFFFFFFFu},
        {"@C-99999999999A", 1, 0, 0xFFFFFFFFu},
        {"A@S2147483647,0B", 0, 1, 0xFFFFFFFFu},               // to the last column, B wraps the row
        {"A@S-2147483648,-2147483648B", 1, 0, 0xFFFFFFFFu},     // home, B over A
        {"@T99999999999,99999999999B", 0, 3, 0xFFFFFFFFu},      // the last cell, then the next row
        {"A@W0,0/2147483647,1/FF00FF00", 1, 0, 0xFFFFFFFFu},    // a box past the columns: refused
        {"A@W2147483647,0/2147483647,1/FF00FF00", 1, 0, 0xFFFFFFFFu},
        {"A@W0,2147483647/1,2147483647/FF00FF00", 1, 0, 0xFFFFFFFFu},
        {"A@W0,0/1,1/FF00FF00", 1, 0, 0xFF00FF00u},             // a box inside the box
    };
    for (const Case& c : cases) {
        RecordingFont font;
        VlText t(10, 4, &font);
        t.Print(c.text);
        EXPECT_EQ(t.GetCursorX(), c.curX) << c.text;
        EXPECT_EQ(t.GetCursorY(), c.curY) << c.text;
        EXPECT_EQ(t.GetCell(0, 0)->vtxColor, c.colourAt0) << c.text;
    }
    RecordingFont font;
    VlText t(10, 4, &font);
    t.To(3, 2);
    t.StepTo(INT32_MAX, INT32_MIN);
    EXPECT_EQ(t.GetCursorX(), 9);
    EXPECT_EQ(t.GetCursorY(), 0);
    EXPECT_EQ(t.VertexColor(INT32_MAX, 0, INT32_MAX, 1, 0), 0);
    EXPECT_EQ(t.VertexColor(0, INT32_MAX, 1, INT32_MAX, 0), 0);
}

// A glyph size from markup that scales a proportional advance past the
// cell's 16 bits saturates there instead of wrapping to a negative advance.
TEST(VlText, AProportionalAdvancePastItsFieldSaturates)
{
    RecordingFont font;
    font.propotional = true;
    VlText t(10, 2, &font);
    t.Print("@FS-1,24A");
    EXPECT_EQ(t.GetCell(0, 0)->mrg_x, INT16_MAX);
    t.Draw();
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_TRUE(std::isfinite(font.drawn[0].sx));
}

TEST(VlText, SizeMarginAndIndentMarkup)
{
    RecordingFont font;
    VlText t(10, 4, &font);
    t.Print("@FS48,12");
    EXPECT_EQ(t.GetFontSizeW(), 48);
    EXPECT_FLOAT_EQ(t.GetScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(t.GetScaleY(), 0.5f);
    t.Print("@FM30,1@FI-3,4A");
    const VlTextChar* a = t.GetCell(0, 0);
    EXPECT_EQ(a->mrg_x, 15);   // a one-cell character advances half the margin
    EXPECT_EQ(a->mrg_y, 1);
    EXPECT_EQ(a->ind_x, -3);
    EXPECT_EQ(a->ind_y, 4);
    EXPECT_FLOAT_EQ(a->scale_x, 2.0f);
    t.Print("@LM2,30@LI7,0");
    EXPECT_EQ(t.GetLine(0)->mrg_y, 30);
    EXPECT_EQ(t.GetLine(0)->ind_x, 7);
    t.Print("\n");
    EXPECT_EQ(t.GetLine(1)->mrg_x, 2);
    EXPECT_EQ(t.GetLine(1)->ind_x, 7);
}

TEST(VlText, ShiftJisPairsNeverSpanRowsAndOddBytesBecomeSpaces)
{
    RecordingFont font;
    VlText t(4, 3, &font);
    t.Print("ABC\x82\xA0");
    EXPECT_EQ(RowText(t, 0), "ABC");
    EXPECT_EQ(t.GetCell(0, 1)->code, 0x82);
    EXPECT_EQ(t.GetCell(1, 1)->code, 0xA0);
    EXPECT_EQ(t.GetCell(1, 1)->attr, 0x80 + 7);
    // A lead byte at the end of the text is one byte (then a space).
    VlText u(8, 2, &font);
    u.Print("A\x82");
    EXPECT_EQ(RowText(u, 0), "A ");
    EXPECT_EQ(u.GetCursorX(), 2);
    u.Print("\xB1");   // half-width katakana without the extended sheet: a space
    EXPECT_EQ(u.GetCell(2, 0)->code, ' ');
}

TEST(VlText, ThirdLineOfATwoRowBoxScrolls)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    t.Print("ONE\nTWO\nSIX");
    EXPECT_EQ(t.GetScrollOffset(), 1);
    EXPECT_EQ(RowText(t, 0), "TWO");
    EXPECT_EQ(RowText(t, 1), "SIX");
    t.Draw();
    ASSERT_EQ(font.drawn.size(), 6u);
    EXPECT_EQ(font.drawn[0].code, 'T');
    EXPECT_FLOAT_EQ(font.drawn[0].y, 0);
    EXPECT_EQ(font.drawn[3].code, 'S');
    EXPECT_FLOAT_EQ(font.drawn[3].y, 24);
}

// The row that scrolls in is emptied to white whatever colour is drawing;
// a clearing keeps the scroll and restarts the first displayed row's record.
TEST(VlText, ScrolledInRowsAreWhiteAndClearingKeepsTheScroll)
{
    RecordingFont font;
    VlText t(5, 2, &font);
    t.Print("@V80FF0000:ABC\nDEF\n");
    ASSERT_EQ(t.GetScrollOffset(), 1);
    EXPECT_EQ(RowText(t, 0), "DEF");
    EXPECT_EQ(t.GetCell(0, 0)->vtxColor, 0x80FF0000u);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(t.GetCell(x, 1)->vtxColor, 0xFFFFFFFFu) << x;
        EXPECT_EQ(t.GetCell(x, 1)->code, 0) << x;
    }
    // The cursor's row takes these at once; the first displayed row only at the clearing.
    t.SetLineMargin(3, 40);
    t.SetLineIndent(7, 8);
    EXPECT_EQ(t.GetLine(0)->mrg_y, 24);
    t.Clear();
    EXPECT_EQ(t.GetScrollOffset(), 1);
    const VlTextLine* first = t.GetLine(0);
    EXPECT_EQ(first->mrg_x, 3);
    EXPECT_EQ(first->mrg_y, 40);
    EXPECT_EQ(first->ind_x, 7);
    EXPECT_EQ(first->ind_y, 8);
    EXPECT_EQ(t.GetCursorX(), 0);
    EXPECT_EQ(t.GetCursorY(), 0);
}

TEST(VlText, CursorMovesAreClamped)
{
    RecordingFont font;
    VlText t(10, 4, &font);
    t.To(100, 100);
    EXPECT_EQ(t.GetCursorX(), 9);
    EXPECT_EQ(t.GetCursorY(), 3);
    int x = -5, y = 2;
    EXPECT_EQ(t.CheckRegion(x, y), 0);
    EXPECT_EQ(x, 0);
    x = 3;
    EXPECT_EQ(t.CheckRegion(x, y), 1);
    VlText empty(0, 4, &font);
    empty.Print("ABC\n");
    empty.To(3, 3);
    EXPECT_EQ(empty.GetCursorX(), 0);
    EXPECT_EQ(empty.GetCell(0, 0), nullptr);
}

TEST(VlText, AlignmentOfRows)
{
    RecordingFont font;
    VlText t(20, 3, &font);
    t.SetFontMargin(24, 0);
    t.Print("0123456789\nAB");
    t.AlignAll(VLTEXT_ALIGN_RIGHT, 640);
    EXPECT_EQ(t.GetLine(0)->ind_x, 520);
    EXPECT_EQ(t.GetLine(1)->ind_x, 640 - 24);
    t.AlignLine(VLTEXT_ALIGN_CENTER, 640);
    EXPECT_EQ(t.GetLine(0)->ind_x, 260);
    EXPECT_EQ(t.GetLine(1)->ind_x, 616);   // only the row above the cursor
    t.Centering(100, 0);
    EXPECT_EQ(t.GetLine(1)->ind_x, 38);
    VlText first(10, 2, &font);
    first.Print("AB");
    first.AlignLine(VLTEXT_ALIGN_RIGHT, 100);
    EXPECT_EQ(first.GetLine(0)->ind_x, 0);
}

// Margins from markup can make a row wider than the indent's 16 bits reach:
// the indent stops at the field's end rather than wrapping back on screen.
TEST(VlText, AnIndentPastItsFieldSaturates)
{
    struct Case {
        VLTEXT_ALIGN align;
        int width;
        PxSint16 indent;
    } cases[] = {
        {VLTEXT_ALIGN_RIGHT, 640, INT16_MIN},    // 640 - 66076 would wrap to 100
        {VLTEXT_ALIGN_CENTER, 640, -32718},      // (640 - 66076) / 2 fits
        {VLTEXT_ALIGN_RIGHT, INT32_MAX, INT16_MAX},
        {VLTEXT_ALIGN_CENTER, INT32_MIN, INT16_MIN},
    };
    for (const Case& c : cases) {
        RecordingFont font;
        VlText t(10, 2, &font);
        t.Print("@FM32766,0ABCD@FM1088,0E");   // 4 x 16383 + 544 = 66076
        t.AlignAll(c.align, c.width);
        EXPECT_EQ(t.GetLine(0)->ind_x, c.indent) << c.width;
    }
}

TEST(VlText, SizesMarginsAndIndentsPastTheirFieldsSaturate)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    t.Print("@FS99999,-1@FM40000,-40000@FI-99999,70000@LM-40000,40000@LI50000,-50000A");
    EXPECT_EQ(t.GetFontSizeW(), 65535);
    const VlTextChar* a = t.GetCell(0, 0);
    EXPECT_EQ(a->mrg_x, INT16_MAX / 2);
    EXPECT_EQ(a->mrg_y, INT16_MIN);
    EXPECT_EQ(a->ind_x, INT16_MIN);
    EXPECT_EQ(a->ind_y, INT16_MAX);
    const VlTextLine* line = t.GetLine(0);
    EXPECT_EQ(line->mrg_x, INT16_MIN);
    EXPECT_EQ(line->mrg_y, INT16_MAX);
    EXPECT_EQ(line->ind_x, INT16_MAX);
    EXPECT_EQ(line->ind_y, INT16_MIN);
}

TEST(VlText, UnicodeTextNeedsItsByteOrderMark)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    const char16_t without[] = u"AB";
    t.Print(without);
    EXPECT_EQ(t.GetCursorX(), 0);
    int w = -1, l = -1;
    t.GetWidthHeight(reinterpret_cast<const unsigned short*>(without), &w, &l);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(l, 0);
    const char16_t text[] = u"\xFEFF" u"A\x3042@U3044:B\n";
    t.Print(text);
    EXPECT_EQ(t.GetCell(0, 0)->code, 'A');
    EXPECT_EQ(t.GetCell(1, 0)->code, 0x30);
    EXPECT_EQ(t.GetCell(1, 0)->attr, 0x40 + 7);
    EXPECT_EQ(t.GetCell(2, 0)->code, 0x42);
    EXPECT_EQ(t.GetCell(2, 0)->attr, 0xC0 + 7);
    EXPECT_EQ(t.GetCell(4, 0)->code, 0x44);
    EXPECT_EQ(t.GetCell(5, 0)->code, 'B');
    t.GetWidthHeight(reinterpret_cast<const unsigned short*>(text), &w, &l);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(l, 1);
    t.GetWidthHeight2(reinterpret_cast<const unsigned short*>(text), &w, &l);
    EXPECT_EQ(w, 5);   // the kana counts two cells, the "@U" one
}

TEST(VlText, RegistrationAndDrawOrderPutTwoCellGlyphsFirst)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    t.SetPosition(100, 50, -2);
    t.Print("A\x88\x9F" "B");
    const char16_t u[] = u"\xFEFF\x3042";
    t.Print(u);
    t.Registration();
    EXPECT_EQ(font.reg, (std::vector<std::string>{"W65", "W" + std::to_string(0x889F), "W66", "U12354"}));
    t.Draw();
    EXPECT_EQ(font.color, 7);
    EXPECT_EQ(font.starts, 1);
    EXPECT_EQ(font.ends, 1);
    ASSERT_EQ(font.drawn.size(), 4u);
    // Pen: A 12, the pair 24 (its second cell's margin), B 12.
    EXPECT_EQ(font.drawn[0].kind, 'S');
    EXPECT_FLOAT_EQ(font.drawn[0].x, 112);
    EXPECT_EQ(font.drawn[1].kind, 'U');
    EXPECT_FLOAT_EQ(font.drawn[1].x, 148);
    EXPECT_EQ(font.drawn[2].kind, 'A');
    EXPECT_FLOAT_EQ(font.drawn[2].x, 100);
    EXPECT_FLOAT_EQ(font.drawn[2].y, 50);
    EXPECT_FLOAT_EQ(font.drawn[2].z, -2);
    EXPECT_EQ(font.drawn[3].code, 'B');
    EXPECT_FLOAT_EQ(font.drawn[3].x, 136);
}

// A second cell whose lead byte was written over is drawn as a byte of its
// own; a lead byte whose second cell was written over draws nothing.
TEST(VlText, HalfPairsDrawAsTheirBytesOrNothing)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    t.PutWChar(0x8140);   // lead 0x81, second cell '@'
    t.PutWChar(0x8140);
    t.To(0, 0);
    t.PutChar('A');       // over the first lead byte
    t.To(3, 0);
    t.PutChar('B');       // over the second pair's second cell
    t.Draw();
    // A at 0; '@' after A's half margin; B after '@' and the lone lead byte,
    // which draws nothing but still advances.
    const struct {
        PxUint16 code;
        PxFloat32 x;
    } expected[] = {{'A', 0}, {'@', 12}, {'B', 12 + 24 + 24}};
    ASSERT_EQ(font.drawn.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(font.drawn[i].kind, 'A') << i;
        EXPECT_EQ(font.drawn[i].code, expected[i].code) << i;
        EXPECT_FLOAT_EQ(font.drawn[i].x, expected[i].x) << i;
    }
}

TEST(VlText, AsciiExtendedBoxesDrawEveryByteOfATwoByteCharacter)
{
    RecordingFont font;
    font.extend = true;
    VlText t(10, 2, &font);
    ASSERT_TRUE(t.CheckAsciiExtend());
    t.SetPosition(100, 50, -2);
    t.PutWChar(0x889F);
    t.Print("A\xB1");
    t.Registration();
    EXPECT_EQ(font.reg, (std::vector<std::string>{"W136", "W159", "W65", "W177"}));
    t.Draw();
    // Each registered byte is drawn once, in cell order, one-cell glyphs all.
    const struct {
        PxUint16 code;
        PxFloat32 x;
    } expected[] = {{0x88, 100}, {0x9F, 124}, {'A', 148}, {0xB1, 160}};
    ASSERT_EQ(font.drawn.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(font.drawn[i].kind, 'A') << i;
        EXPECT_EQ(font.drawn[i].code, expected[i].code) << i;
        EXPECT_FLOAT_EQ(font.drawn[i].x, expected[i].x) << i;
    }
}

TEST(VlText, ProportionalFontSetsEachCharactersAdvance)
{
    RecordingFont font;
    font.propotional = true;
    VlText t(10, 2, &font);
    EXPECT_TRUE(t.CheckAsciiPropotional());
    t.Print("@FS48,24ii");
    EXPECT_EQ(t.GetCell(0, 0)->mrg_x, 10);   // width 5 at scale 2
}

TEST(VlText, MeasuringShiftJis)
{
    RecordingFont font;
    VlText t(10, 2, &font);
    int w = 0, l = 0;
    t.GetWidthHeight("AB\x88\x9F@@@C2:X\r\nABCDEFG\nZ", &w, &l);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(l, 2);
    t.GetWidthHeight("A\x88", &w, &l);
    EXPECT_EQ(w, 2);
}

TEST(VlTextBank, LinesAreFoundInsideTheBankOnly)
{
    // "MBUN", count 2, offsets 0 and 6: "Hi" and "Yo", each zero-terminated.
    std::vector<PxUint8> bank(20 + 8 + 12, 0);
    std::memcpy(bank.data(), "MBUN", 4);
    bank[16] = 2;
    bank[24] = 6;
    const char16_t texts[] = u"Hi\0Yo";
    std::memcpy(bank.data() + 28, texts, 12);
    EXPECT_EQ(VlTextGetMaxLine(bank.data(), bank.size()), 2u);
    const unsigned short* yo = VlTextGetTextPtr(bank.data(), bank.size(), 1);
    ASSERT_NE(yo, nullptr);
    EXPECT_EQ(yo[0], u'Y');
    EXPECT_EQ(VlTextGetTextPtr(bank.data(), bank.size(), 2), nullptr);
    // A text whose terminator lies past the end, an offset past the end, a
    // count larger than the table, and another magic are all refused.
    EXPECT_EQ(VlTextGetTextPtr(bank.data(), bank.size() - 2, 1), nullptr);
    std::vector<PxUint8> far = bank;
    far[24] = 200;
    EXPECT_EQ(VlTextGetTextPtr(far.data(), far.size(), 1), nullptr);
    std::vector<PxUint8> many = bank;
    many[19] = 0x40;
    EXPECT_EQ(VlTextGetMaxLine(many.data(), many.size()), 0u);
    std::vector<PxUint8> other = bank;
    other[0] = 'X';
    EXPECT_EQ(VlTextGetMaxLine(other.data(), other.size()), 0u);
    EXPECT_EQ(VlTextGetTextPtr(other.data(), other.size(), 0), nullptr);
}
