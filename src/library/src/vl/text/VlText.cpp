// Text box: cells, cursor, markup, alignment, registration, drawing, measuring
// and text banks.
// Sections: [font query] [markup] [construction] [writing] [cursor and style]
//           [alignment] [registration and drawing] [measuring] [text banks]
#include "text/VlText.h"
#include "PxNumber.h"
#include "PxHeap.h"

#include <algorithm>
#include <cstring>

namespace {

// Entry i + 8 is entry i with 0x80 in place of each 0xFF below the top byte, so entries 0 and 8
// are equal.
const PxUint32 kPalette[16] = {
    0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF00FFu, 0xFF00FF00u, 0xFF00FFFFu, 0xFFFFFF00u, 0xFFFFFFFFu,
    0xFF000000u, 0xFF000080u, 0xFF800000u, 0xFF800080u, 0xFF008000u, 0xFF008080u, 0xFF808000u, 0xFF808080u,
};

// Tells the first byte of a two-byte Shift-JIS character. The gap from 0xA0 to 0xDF holds
// single-byte characters such as half-width katakana.
bool IsLead(PxUint8 c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

VlTextFont* (*s_defaultFont)() = nullptr;

}  // namespace

// ---- [font query] -------------------------------------------------------------------------

void VlTextSetDefaultFontQuery(VlTextFont* (*query)()) { s_defaultFont = query; }
// Asks the installed query on every call, so the answer is never stored here. Without a query
// there is no default font.
VlTextFont* VlTextDefaultFont() { return s_defaultFont ? s_defaultFont() : nullptr; }

// ---- [markup] -----------------------------------------------------------------------------
// Reads the parameters after "@" and a letter. Every read stops at the
// terminating zero, so a cut-off markup never reads past its text.

template <typename Unit>
struct VlTextMarkup {
    const Unit* p;

    // The mask undoes sign extension where char is signed: the byte 0x81 would otherwise arrive as
    // 0xFFFFFF81 and fail every range test.
    PxUint32 Peek() const { return PxUint32(*p) & (sizeof(Unit) == 1 ? 0xFFu : 0xFFFFu); }
    void Skip()
    {
        if (*p) ++p;
    }
    // A ':' right after a digit is taken as the number's end.
    void EndNumber(bool digit)
    {
        // The ':' separates a number from text that would extend it: "@C1:23" selects colour 1 and
        // prints 23. Without a digit before it, the ':' stays and is printed.
        if (digit && Peek() == ':') ++p;
    }
    // An optional '-' and decimal digits; past the int range the nearest end.
    int Decimal()
    {
        bool neg = false;
        if (Peek() == '-') {
            neg = true;
            ++p;
        }
        constexpr PxSint64 kPast = PxSint64(1) << 32;   // any magnitude beyond the int range
        PxSint64 v = 0;
        bool digit = false;
        for (PxUint32 c = Peek(); c >= '0' && c <= '9'; c = Peek()) {
            // Clamping at each digit keeps v small enough that v * 10 + 9 cannot overflow 64 bits,
            // however many digits follow. All digits are still consumed, so none of them gets
            // printed.
            v = std::min(v * 10 + PxSint64(c - '0'), kPast);
            digit = true;
            ++p;
        }
        EndNumber(digit);
        return PxSatNarrow<int>(neg ? -v : v);
    }
    // Hexadecimal digits; a colour or code keeps its last eight digits.
    PxUint32 Hex()
    {
        PxUint32 v = 0;
        bool digit = false;
        for (;; ++p) {
            const PxUint32 c = Peek();
            PxUint32 d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else break;
            // Older digits fall out at the top as the unsigned value wraps. Every hexadecimal
            // letter is taken, so a code followed by a letter from A to F needs a ':' between
            // them, as in "@U3042:A".
            v = v * 16u + d;
            digit = true;
        }
        EndNumber(digit);
        return v;
    }
    void Pair(int& a, int& b)
    {
        a = Decimal();
        b = 0;
        // The second number is optional and is 0 when there is no comma: "@S3" steps 3 columns and
        // 0 rows.
        if (Peek() == ',') {
            ++p;
            b = Decimal();
        }
    }

    // What one markup does; `counts` is the room it takes when measured.
    enum Kind { None, At, Colour, FontIndent, FontMargin, FontSize, LineIndent, LineMargin, Step, Move, Unicode,
                Vertex, VertexBox, ClearBox };
    struct Result {
        Kind kind = None;
        int a = 0, b = 0, c = 0, d = 0;
        PxUint32 hex = 0;
    };

    // p points after the "@". Unknown markup gives None and leaves p on the
    // character to print normally.
    Result Parse(bool sjis)
    {
        Result r;
        const PxUint32 c0 = Peek();
        // An "@" at the very end of the text does nothing and prints nothing.
        if (c0 == 0) return r;
        // In byte text only '@' to 'x' can start markup. For any other character the "@" is
        // dropped and the character itself is left to the caller.
        if (sjis && (c0 < 64 || c0 > 120)) return r;
        const PxUint32 l0 = (c0 >= 'a' && c0 <= 'z') ? c0 - 32 : c0;
        switch (l0) {
        case '@': ++p; r.kind = At; return r;
        case 'C': ++p; r.kind = Colour; r.a = Decimal(); return r;
        case 'S': ++p; r.kind = Step; Pair(r.a, r.b); return r;
        case 'T': ++p; r.kind = Move; Pair(r.a, r.b); return r;
        case 'U': ++p; r.kind = Unicode; r.hex = Hex(); return r;
        case 'V': ++p; r.kind = Vertex; r.hex = Hex(); return r;
        case 'X': ++p; r.kind = ClearBox; return r;
        case 'W':
            // The form is x,y then w,h then a hexadecimal colour, with one character of any kind
            // between the groups. "@W0,0,4,1,FF00FF00" gives a = 0, b = 0, c = 4, d = 1 and that
            // colour.
            ++p;
            r.kind = VertexBox;
            Pair(r.a, r.b);
            Skip();
            Pair(r.c, r.d);
            Skip();
            r.hex = Hex();
            return r;
        case 'F':
        case 'L': {
            // Reading p[1] is within the text, since p[0] is known not to be zero; at worst it is
            // the terminator.
            const PxUint32 c1 = PxUint32(p[1]) & (sizeof(Unit) == 1 ? 0xFFu : 0xFFFFu);
            const PxUint32 l1 = (c1 >= 'a' && c1 <= 'z') ? c1 - 32 : c1;
            Kind k = None;
            if (l0 == 'F' && l1 == 'I') k = FontIndent;
            else if (l0 == 'F' && l1 == 'M') k = FontMargin;
            else if (l0 == 'F' && l1 == 'S') k = FontSize;
            else if (l0 == 'L' && l1 == 'I') k = LineIndent;
            else if (l0 == 'L' && l1 == 'M') k = LineMargin;
            ++p;   // the "@" and the first letter are dropped either way
            if (k == None) return r;   // the second character prints normally
            ++p;
            r.kind = k;
            Pair(r.a, r.b);
            return r;
        }
        default: return r;
        }
    }

    // Carries out a parsed markup through the box's own methods, so their limits hold for markup
    // as well. A negative colour, for instance, turns into a large unsigned index that Color
    // ignores.
    static void Apply(VlText& t, const Result& r)
    {
        switch (r.kind) {
        case At: t.PutChar('@'); break;
        case Colour: t.Color(unsigned(r.a)); break;
        case FontIndent: t.SetFontIndent(r.a, r.b); break;
        case FontMargin: t.SetFontMargin(r.a, r.b); break;
        case FontSize: t.SetFontSize(unsigned(r.a), unsigned(r.b)); break;
        case LineIndent: t.SetLineIndent(r.a, r.b); break;
        case LineMargin: t.SetLineMargin(r.a, r.b); break;
        case Step: t.StepTo(r.a, r.b); break;
        case Move: t.To(r.a, r.b); break;
        case Unicode: t.PutUChar(PxUint16(r.hex)); break;
        case Vertex: t.drawColor = r.hex; break;
        case VertexBox: t.VertexColor(r.a, r.b, r.c, r.d, r.hex); break;
        case ClearBox: t.Clear(); break;
        case None: break;
        }
    }
};

// ---- [construction] -----------------------------------------------------------------------

VlText::VlText(int columns, int rows, VlTextFont* font) : _vl_font(font ? font : VlTextDefaultFont())
{
    // The limit of 0x7FFF comes from win_x and win_y, which are 16-bit signed fields. A size
    // outside the range allocates nothing.
    if (columns > 0 && rows > 0 && columns <= 0x7FFF && rows <= 0x7FFF) {
        const size_t cells = size_t(columns) * size_t(rows);
        chmem = static_cast<VlTextChar*>(PxHeapAlloc(cells * sizeof(VlTextChar)));
        lnmem = static_cast<VlTextLine*>(PxHeapAlloc(size_t(rows) * sizeof(VlTextLine)));
        if (chmem && lnmem) {
            std::memset(chmem, 0, cells * sizeof(VlTextChar));
            std::memset(lnmem, 0, size_t(rows) * sizeof(VlTextLine));
            win_x = PxSint16(columns);
            win_y = PxSint16(rows);
        } else {
            // One block without the other is useless, so both are released. Null chmem then marks
            // a box without cells, which the writing, drawing and measuring methods test before
            // touching anything.
            if (chmem) PxHeapFree(chmem);
            if (lnmem) PxHeapFree(lnmem);
            chmem = nullptr;
            lnmem = nullptr;
        }
    }
    if (_vl_font) {
        font_size_w = _vl_font->GetFontWidth();
        font_size_h = _vl_font->GetFontHeight();
        if (_vl_font->IsAsciiPropotional()) SetAsciiPropotional();
        if (_vl_font->IsAsciiExtend()) SetAsciiExtend();
    }
    // The glyph size is the starting advance, so characters and lines follow each other closely
    // until margins are set. Clear comes last because it copies line settings into the first row.
    mrg_ch_x = PxSint16(font_size_w);
    mrg_ln_y = PxSint16(font_size_h);
    Clear();
}

VlText::~VlText()
{
    if (chmem) PxHeapFree(chmem);
    if (lnmem) PxHeapFree(lnmem);
}

// ---- [writing] ----------------------------------------------------------------------------

void VlText::Print(const char* text)
{
    if (!text) return;
    // In the extended mode each byte is a character of its own, so no bytes are joined into pairs.
    const bool ext = CheckAsciiExtend();
    VlTextMarkup<char> m{text};
    while (*m.p) {
        const PxUint8 c = PxUint8(*m.p);
        if (!ext && IsLead(c)) {
            // A lead byte at the end of the text counts as one byte.
            if (m.p[1] == 0) {
                // PutChar stores a space for it, as codes above 126 are not accepted outside the
                // extended mode.
                PutChar(c);
                ++m.p;
            } else {
                // Both bytes are taken together before any test for "@", because the second byte
                // of a Shift-JIS character may itself be 0x40 and must not start markup.
                PutWChar(PxUint16(c << 8 | PxUint8(m.p[1])));
                m.p += 2;
            }
            continue;
        }
        ++m.p;
        if (c == 13) cur_x = 0;
        else if (c == 10) NewLine();
        else if (c == '@') VlTextMarkup<char>::Apply(*this, m.Parse(true));
        else PutChar(c);
    }
}

void VlText::Print(const unsigned short* text)
{
    // A text without the leading 0xFEFF mark prints nothing at all.
    if (!text || text[0] != 0xFEFF) return;
    const bool asciiSheet = _vl_font && _vl_font->IsAsciiFontData();
    VlTextMarkup<unsigned short> m{text + 1};
    while (*m.p) {
        const PxUint16 c = *m.p++;
        if (c == 10) NewLine();
        else if (c == 13) cur_x = 0;
        else if (c < 32 || c >= 256) PutUChar(c);
        else if (c == '@') VlTextMarkup<unsigned short>::Apply(*this, m.Parse(false));
        else if (asciiSheet) PutChar(PxUint8(c));
        else PutUChar2(c);
    }
}

void VlText::PrintC(char c)
{
    // Takes one byte at a time, so "@" is printed as it is and two-byte characters are not joined.
    if (c == 10) NewLine();
    else if (c == 13) cur_x = 0;
    else PutChar(PxUint8(c));
}

void VlText::PutChar(unsigned char code)
{
    if (!chmem) return;
    if (code < 32 || (!CheckAsciiExtend() && code > 126)) code = ' ';
    // The cell takes a copy of the current style, so later changes of size, margin or colour
    // affect only characters written after them.
    VlTextChar& cell = *Cell(cur_x, cur_y);
    cell.code = code;
    cell.attr = PxUint8(cur_col & 0x1F);
    cell.scale_x = scale_x;
    cell.scale_y = scale_y;
    cell.ind_x = ind_ch_x;
    cell.ind_y = ind_ch_y;
    cell.mrg_y = mrg_ch_y;
    cell.vtxColor = drawColor;
    if (CheckAsciiPropotional() && _vl_font) {
        // A glyph size from markup may scale the advance past the cell's field.
        cell.mrg_x = PxSatCast<PxSint16>(PxFloat32(_vl_font->GetAsciiPropotionalWidth(code) & 0xFF) * scale_x);
    } else {
        // One cell advances by half the character margin, and a two-cell character by the whole.
        // With a margin of 24 that is 12 and 24.
        cell.mrg_x = PxSint16(mrg_ch_x / 2);
    }
    // Wrapping happens at once, not at the next character, so cur_x is always a valid column when
    // a write begins.
    if (++cur_x >= win_x) NewLine();
}

// Stores one character in two neighbouring cells. In the attributes 0x80 marks the second cell and
// 0x40 a Unicode code, and the low five bits come from cur_col. Both cells get the same margin,
// but drawing and aligning count only one of them per pair.
void VlText::PutPair(PxUint8 first, PxUint8 second, PxUint8 attr0, PxUint8 attr1, PxSint16 marginX)
{
    if (!chmem || !lnmem || win_x < 2) return;
    // A pair is never split over two rows: with 10 columns and the cursor at 9, it starts on the
    // next row and the last cell stays as it was.
    if (cur_x >= win_x - 1) NewLine();
    const PxUint8 codes[2] = {first, second};
    const PxUint8 attrs[2] = {attr0, attr1};
    for (int i = 0; i < 2; ++i) {
        VlTextChar& cell = *Cell(cur_x + i, cur_y);
        cell.code = codes[i];
        cell.attr = attrs[i];
        cell.scale_x = scale_x;
        cell.scale_y = scale_y;
        cell.ind_x = ind_ch_x;
        cell.ind_y = ind_ch_y;
        cell.mrg_x = marginX;
        cell.mrg_y = mrg_ch_y;
        cell.vtxColor = drawColor;
    }
    cur_x = PxSint16(cur_x + 2);
    if (cur_x >= win_x) NewLine();
}

void VlText::PutWChar(unsigned short sjis)
{
    const PxUint8 col = PxUint8(cur_col & 0x1F);
    PutPair(PxUint8(sjis >> 8), PxUint8(sjis), col, PxUint8(col + 0x80), mrg_ch_x);
}

void VlText::PutUChar(unsigned short code)
{
    const PxUint8 col = PxUint8(cur_col & 0x1F);
    PutPair(PxUint8(code >> 8), PxUint8(code), PxUint8(col + 0x40), PxUint8(col + 0xC0), mrg_ch_x);
}

void VlText::PutUChar2(unsigned short code)
{
    const PxUint8 col = PxUint8(cur_col & 0x1F);
    // Uses half the margin, so a Latin character kept as a Unicode pair advances like a one-cell
    // character.
    PutPair(PxUint8(code >> 8), PxUint8(code), PxUint8(col + 0x40), PxUint8(col + 0xC0), PxSint16(mrg_ch_x / 2));
}

void VlText::NewLine()
{
    if (!chmem || !lnmem) return;
    cur_x = 0;
    // Moving down within the box does not clear the row entered; cells written there before stay
    // until they are overwritten.
    if (cur_y + 1 < win_y) {
        ++cur_y;
    } else {
        // The oldest row is emptied and becomes the new last row.
        for (int x = 0; x < win_x; ++x) {
            VlTextChar& cell = chmem[ofs_y * win_x + x];
            cell = VlTextChar{};
            cell.vtxColor = 0xFFFFFFFFu;
            cell.scale_x = scale_x;
            cell.scale_y = scale_y;
            cell.ind_x = ind_ch_x;
            cell.ind_y = ind_ch_y;
            cell.mrg_x = mrg_ch_x;
            cell.mrg_y = mrg_ch_y;
        }
        // Only the starting row moves, so scrolling copies no cells. In a box of 3 rows with ofs_y
        // 0, storage row 0 is emptied, ofs_y becomes 1, and the display order is 1, 2, 0.
        ofs_y = PxSint16((ofs_y + 1) % win_y);
    }
    // A line takes the current indent and margin when it begins, which also replaces what an
    // earlier line left in the reused row.
    VlTextLine& line = lnmem[StorageRow(cur_y)];
    line = {ind_ln_x, ind_ln_y, mrg_ln_x, mrg_ln_y};
    max_mrg_ln_y = font_size_h;
}

void VlText::Clear()
{
    if (!chmem || !lnmem) return;
    for (int i = 0; i < win_x * win_y; ++i) {
        VlTextChar& cell = chmem[i];
        cell.code = 0;
        cell.attr = 0;
        cell.ind_x = ind_ch_x;
        cell.ind_y = ind_ch_y;
        cell.vtxColor = 0xFFFFFFFFu;
    }
    cur_x = cur_y = 0;
    // ofs_y is not reset, so the top row's record is found at that index and not at 0. Other rows
    // get their records when NewLine reaches them.
    lnmem[ofs_y] = {ind_ln_x, ind_ln_y, mrg_ln_x, mrg_ln_y};
    max_mrg_ln_y = 0;
}

// ---- [cursor and style] -------------------------------------------------------------------

int VlText::CheckRegion(int& x, int& y) const
{
    // Without cells there is no valid range to clamp to.
    if (!chmem) {
        x = y = 0;
        return 0;
    }
    const int cx = std::clamp(x, 0, win_x - 1), cy = std::clamp(y, 0, win_y - 1);
    // The result is 1 when the position was already inside the box and 0 when it had to be moved.
    const int same = cx == x && cy == y;
    x = cx;
    y = cy;
    return same;
}

void VlText::To(int x, int y)
{
    CheckRegion(x, y);
    cur_x = PxSint16(x);
    cur_y = PxSint16(y);
}

// The sum saturates, so a huge step from markup ends at the edge of the box and does not wrap
// round to the other side.
void VlText::StepTo(int dx, int dy) { To(PxAddSat<int>(cur_x, dx), PxAddSat<int>(cur_y, dy)); }

void VlText::Color(unsigned int index)
{
    // An index above 15 leaves the colour unchanged. Only drawColor is set, so cells already
    // written keep theirs.
    if (index < 16) drawColor = kPalette[index];
}

void VlText::SetFontSize(unsigned int w, unsigned int h)
{
    if (!_vl_font) return;
    font_size_w = PxSatNarrow<PxUint16>(w);
    font_size_h = PxSatNarrow<PxUint16>(h);
    const PxUint16 fw = _vl_font->GetFontWidth(), fh = _vl_font->GetFontHeight();
    // The scale is relative to the font's own glyph size: 12 on a font 24 wide gives 0.5. A font
    // size of zero leaves the scale as it was. The margins do not follow, so fixed-width spacing
    // stays until SetFontMargin changes it.
    if (fw) scale_x = PxFloat32(w) / PxFloat32(fw);
    if (fh) scale_y = PxFloat32(h) / PxFloat32(fh);
}

// Sizes, margins and indents from markup past their 16-bit fields stop at the ends.
void VlText::SetFontMargin(int x, int y)
{
    mrg_ch_x = PxSatNarrow<PxSint16>(x);
    mrg_ch_y = PxSatNarrow<PxSint16>(y);
}

void VlText::SetFontIndent(int x, int y)
{
    ind_ch_x = PxSatNarrow<PxSint16>(x);
    ind_ch_y = PxSatNarrow<PxSint16>(y);
}

void VlText::SetLineMargin(int x, int y)
{
    mrg_ln_x = PxSatNarrow<PxSint16>(x);
    mrg_ln_y = PxSatNarrow<PxSint16>(y);
    if (!lnmem) return;
    // The current line received its record when it began, so it is updated here as well; otherwise
    // the new margin would start only with the next line.
    VlTextLine& line = lnmem[StorageRow(cur_y)];
    line.mrg_x = mrg_ln_x;
    line.mrg_y = mrg_ln_y;
}

void VlText::SetLineIndent(int x, int y)
{
    ind_ln_x = PxSatNarrow<PxSint16>(x);
    ind_ln_y = PxSatNarrow<PxSint16>(y);
    if (!lnmem) return;
    VlTextLine& line = lnmem[StorageRow(cur_y)];
    line.ind_x = ind_ln_x;
    line.ind_y = ind_ln_y;
}

void VlText::SetPosition(float x, float y, float z)
{
    disp_x = x;
    disp_y = y;
    disp_z = z;
}

int VlText::VertexColor(int x, int y, int w, int h, unsigned int color)
{
    if (!chmem) return 0;
    const int right = PxAddSat(x, w), bottom = PxAddSat(y, h);
    // A box that reaches outside is refused as a whole and not clipped. An edge equal to the
    // window size is allowed because right and bottom are exclusive, so columns 8 to 9 of 10 are x
    // = 8, w = 2.
    if (x < 0 || x > win_x || y < 0 || y > win_y || right < 0 || right > win_x || bottom < 0 || bottom > win_y) return 0;
    for (int r = y; r < bottom; ++r) {
        // Recolours the cells as they are now. A character written there later brings its own
        // drawColor.
        for (int c = x; c < right; ++c) Cell(c, r)->vtxColor = color;
    }
    return 1;
}

// ---- [alignment] --------------------------------------------------------------------------

void VlText::AlignRow(int displayRow, VLTEXT_ALIGN align, int width)
{
    if (align != VLTEXT_ALIGN_LEFT && align != VLTEXT_ALIGN_CENTER && align != VLTEXT_ALIGN_RIGHT) return;
    PxSint64 rowWidth = 0;
    for (int x = 0; x < win_x; ++x) {
        const VlTextChar* cell = Cell(x, displayRow);
        // The row ends at its first empty cell. A code of 0 with 0x40 set is not empty: it is the
        // high byte of a Unicode character below 256.
        if (cell->code == 0 && !(cell->attr & 0x40)) break;
        // The second cell of a pair is left out, as the pair advances only once.
        if (!(cell->attr & 0x80)) rowWidth += cell->mrg_x;
    }
    // Margins from markup may take the indent past its field: it stops at the end.
    const PxSint64 room = PxSint64(width) - rowWidth;
    VlTextLine& line = lnmem[StorageRow(displayRow)];
    if (align == VLTEXT_ALIGN_LEFT) line.ind_x = 0;
    else if (align == VLTEXT_ALIGN_CENTER) line.ind_x = PxSatNarrow<PxSint16>(room / 2);
    else line.ind_x = PxSatNarrow<PxSint16>(room);
}

void VlText::AlignAll(VLTEXT_ALIGN align, int width)
{
    if (!chmem || !lnmem) return;
    for (int y = 0; y <= cur_y; ++y) AlignRow(y, align, width);
}

void VlText::AlignLine(VLTEXT_ALIGN align, int width)
{
    // Aligns the row above the cursor, which is the line just finished by a line feed. On the
    // first row there is no such line.
    if (!chmem || !lnmem || cur_y == 0) return;
    AlignRow(cur_y - 1, align, width);
}

// ---- [registration and drawing] -----------------------------------------------------------

void VlText::Registration()
{
    if (!_vl_font || !chmem) return;
    const bool ext = CheckAsciiExtend();
    for (int y = 0; y < win_y; ++y) {
        for (int x = 0; x < win_x; ++x) {
            const VlTextChar* c = Cell(x, y);
            const VlTextChar* next = x + 1 < win_x ? Cell(x + 1, y) : nullptr;
            if (c->code == 0 && !(c->attr & 0x40)) continue;
            if ((c->attr & 0xC0) == 0x40 && next && (next->attr & 0x80)) {
                // The first cell holds the high byte: 0x30 and 0x42 give 0x3042. Stepping x past
                // the second cell keeps it from being entered by itself.
                _vl_font->RegUChar(PxUint16(c->code << 8 | next->code));
                ++x;
            } else if (ext) {
                _vl_font->RegWChar(c->code);
            } else if (IsLead(c->code) && !(c->attr & 0x80) && next && (next->attr & 0x80)) {
                _vl_font->RegWChar(PxUint16(c->code << 8 | next->code));
                ++x;
            } else if (!(c->attr & 0x80)) {
                _vl_font->RegWChar(c->code);
            }
        }
    }
}

void VlText::Draw()
{
    if (!_vl_font || !chmem || !lnmem) return;
    const bool ext = CheckAsciiExtend();
    _vl_font->Color(7);
    _vl_font->StartDraw();
    // Two-cell glyphs first, then one-cell glyphs, over the same placement.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass starts the pen again from the origin and advances it over every cell,
        // including those it does not draw, so both passes place glyphs alike.
        PxFloat32 penX = 0, penY = 0;
        for (int y = 0; y < win_y; ++y) {
            const VlTextLine& line = lnmem[StorageRow(y)];
            if (y > 0) {
                // A line's margin is the distance from the line above and adds up down the box,
                // while its indent shifts that line only. With margins of 24 the rows lie at 0, 24
                // and 48.
                penX += line.mrg_x;
                penY += line.mrg_y;
            }
            PxFloat32 rx = penX + line.ind_x, ry = penY + line.ind_y;
            for (int x = 0; x < win_x; ++x) {
                const VlTextChar* c = Cell(x, y);
                const VlTextChar* next = x + 1 < win_x ? Cell(x + 1, y) : nullptr;
                // The cell's indent and the box position shift the glyph but not the pen, so the
                // characters that follow are not moved by them.
                const PxFloat32 gx = rx + c->ind_x + disp_x, gy = ry + c->ind_y + disp_y;
                const bool empty = c->code == 0 && !(c->attr & 0x40);
                if (!empty && (c->attr & 0xC0) == 0x40 && next && (next->attr & 0x80)) {
                    if (pass == 0) {
                        _vl_font->UnicodeDrawS(PxUint16(c->code << 8 | next->code), gx, gy, disp_z, c->vtxColor,
                                               c->scale_x, c->scale_y);
                    }
                    rx += next->mrg_x;
                    ry += next->mrg_y;
                    ++x;
                    continue;
                }
                if (!empty && !ext && IsLead(c->code) && !(c->attr & 0x80) && next && (next->attr & 0x80)) {
                    if (pass == 0) {
                        _vl_font->SjisDrawS(PxUint16(c->code << 8 | next->code), gx, gy, disp_z, c->vtxColor,
                                            c->scale_x, c->scale_y);
                    }
                    rx += next->mrg_x;
                    ry += next->mrg_y;
                    ++x;
                    continue;
                }
                // ASCII-extended boxes pair nothing: each byte of a two-byte
                // character is a glyph of its own, as Registration enters it.
                // Otherwise a lead byte without its second cell draws nothing,
                // and a second cell without its lead byte is a byte of its own.
                if (!empty && pass == 1 && (ext || !IsLead(c->code))) {
                    _vl_font->AsciiDrawS(c->code, gx, gy, disp_z, c->vtxColor, c->scale_x, c->scale_y);
                }
                // Empty cells draw nothing but still advance by their own margins, so text placed
                // further along a row with To keeps its distance.
                rx += c->mrg_x;
                ry += c->mrg_y;
            }
        }
    }
    _vl_font->EndDraw();
}

// ---- [measuring] --------------------------------------------------------------------------

namespace {

template <typename Unit, typename Count>
void Measure(const Unit* text, bool sjis, bool ext, Count count, int* columns, int* lines)
{
    // Counts without wrapping at the box width. The lines are the line feeds met, so "ab\ncde"
    // gives 3 columns and 1 line, and a text without a line feed gives 0 lines.
    int widest = 0, width = 0, n = 0;
    VlTextMarkup<Unit> m{text};
    while (*m.p) {
        const PxUint32 c = PxUint32(*m.p) & (sizeof(Unit) == 1 ? 0xFFu : 0xFFFFu);
        ++m.p;
        if (sjis && !ext && IsLead(PxUint8(c))) {
            if (*m.p) ++m.p;   // the pair is one character; a lead byte at the end is one byte
            ++width;
            continue;
        }
        if (c == 10) {
            widest = std::max(widest, width);
            width = 0;
            ++n;
        } else if (c == 13) {
        } else if (c == '@') {
            // Parsing moves past the markup's letters and numbers so that they are not counted.
            // Only a printed "@" and a character given by code take room.
            const auto r = m.Parse(sjis);
            if (r.kind == VlTextMarkup<Unit>::At || r.kind == VlTextMarkup<Unit>::Unicode) width += 1;
        } else {
            width += count(c);
        }
    }
    *columns = std::max(widest, width);
    *lines = n;
}

}  // namespace

void VlText::GetWidthHeight(const char* text, int* columns, int* lines) const
{
    *columns = *lines = 0;
    if (!chmem || !text) return;
    // Every character counts as one here, whether it fills one cell or two.
    Measure(text, true, CheckAsciiExtend(), [](PxUint32) { return 1; }, columns, lines);
}

void VlText::GetWidthHeight(const unsigned short* text, int* columns, int* lines) const
{
    *columns = *lines = 0;
    if (!chmem || !text || text[0] != 0xFEFF) return;
    Measure(text + 1, false, false, [](PxUint32) { return 1; }, columns, lines);
}

void VlText::GetWidthHeight2(const unsigned short* text, int* cells, int* lines) const
{
    *cells = *lines = 0;
    if (!chmem || !text || text[0] != 0xFEFF) return;
    // Counts cells by the ranges that Print uses: codes outside 32 to 255 fill two cells and the
    // others count as one.
    Measure(text + 1, false, false, [](PxUint32 c) { return (c < 32 || c >= 256) ? 2 : 1; }, cells, lines);
}

const VlTextChar* VlText::GetCell(int x, int y) const
{
    if (!chmem || x < 0 || y < 0 || x >= win_x || y >= win_y) return nullptr;
    // Takes display coordinates, with row 0 at the top. After scrolling, the same coordinates lead
    // to another stored row, so the pointer should not be kept across writes.
    return &chmem[StorageRow(y) * win_x + x];
}

const VlTextLine* VlText::GetLine(int y) const
{
    if (!lnmem || y < 0 || y >= win_y) return nullptr;
    return &lnmem[StorageRow(y)];
}

// ---- [text banks] -------------------------------------------------------------------------

namespace {

// Builds the number from single bytes, lowest first, so it works at any alignment and on any byte
// order.
PxUint32 Read32(const PxUint8* p) { return PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24; }

}  // namespace

// Returns the number of lines, or 0 when the bank is null, too short, without its tag, or has a
// table that does not fit. The size is tested before the tag, so nothing is read outside the
// block.
PxUint32 VlTextGetMaxLine(const void* bank, size_t size)
{
    const PxUint8* b = static_cast<const PxUint8*>(bank);
    if (!b || size < 20 || std::memcmp(b, "MBUN", 4) != 0) return 0;
    const PxUint32 n = Read32(b + 16);
    // Dividing the size avoids the overflow that multiplying n by 4 could cause. A bank of 100
    // bytes has room for at most 20 offsets.
    if (n > (size - 20) / 4) return 0;   // the offset table must lie inside the bank
    return n;
}

const unsigned short* VlTextGetTextPtr(const void* bank, size_t size, unsigned int line)
{
    const PxUint32 n = VlTextGetMaxLine(bank, size);
    // Also covers a bank that was refused, since its line count is 0.
    if (line >= n) return nullptr;
    const PxUint8* b = static_cast<const PxUint8*>(bank);
    // Offsets count from the end of the table. With 3 lines the table ends at byte 32, so an
    // offset of 10 gives byte 42.
    const size_t start = 20 + size_t(n) * 4 + Read32(b + 20 + size_t(line) * 4);
    // An odd start is refused because the text is read as 16-bit units.
    if (start % 2 != 0 || start >= size) return nullptr;
    // The text and its terminating zero unit must lie inside the bank.
    for (size_t at = start; at + 1 < size; at += 2) {
        // The pointer leads into the bank itself, so it is valid only as long as the bank's
        // memory. The leading 0xFEFF that Print requires is not checked here.
        if (b[at] == 0 && b[at + 1] == 0) return reinterpret_cast<const unsigned short*>(b + start);
    }
    return nullptr;
}
