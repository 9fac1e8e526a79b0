// Fuzz entry over the font readers. The first byte picks the reader: 0 the
// glyph table (then every code is looked up and a text laid out), 1 the
// bitmap font's images (the rest cut in four), 2 the text box's Shift-JIS
// and UTF-16 markup (in a box without a font and in one of a proportional
// font, whose queued glyphs must lie at finite places) and the text bank.
#include "DvFont.h"
#include "TextMgr.h"
#include "text/VlText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void GlyphTable(const uint8_t* data, size_t size)
{
    auto table = std::make_unique<fontTable>();
    table->LoadGlyphTable(data, size);
    const std::vector<PxUint8> page = [] {
        std::vector<PxUint8> p(128, 0);
        std::memcpy(p.data(), "DDS ", 4);
        return p;
    }();
    table->AddPage(page.data(), page.size());
    for (PxUint32 c = 0; c < 0x10000; c += 97) {
        GLYPHSIZE s;
        table->GetCharSize(PxUint16(c), s);
    }
    VlTaskSystem system;
    textmgr* mgr = new textmgr(new VlTask(&system));
    mgr->SetFontTable(std::move(table));
    std::u16string text;
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
    std::vector<TextQuad> quads;
    textmgr::PRINT p;
    p.text = text;
    p.align = 0x22;
    mgr->LayoutPrint(p, quads);
}

void FontImages(const uint8_t* data, size_t size)
{
    const size_t q = size / 4;
    const DvFontBuffer a(data, q), b(data + q, q), c(data + 2 * q, q), d(data + 3 * q, size - 3 * q);
    DvFont font(a, b, c, d, a);
    font.LoadUnicode(c, d);
    font.MakeSjisTexture();
    font.StartDraw();
    for (PxUint32 code = 0; code < 0x10000; code += 251) {
        font.RegWChar(PxUint16(code));
        font.RegUChar(PxUint16(code));
        font.SjisDrawS(PxUint16(code), 0, 0, 0, 0xFFFFFFFFu, 1, 1);
        font.UnicodeDrawS(PxUint16(code), 0, 0, 0, 0xFFFFFFFFu, 1, 1);
        font.AsciiDrawS(PxUint8(code), 0, 0, 0, 0xFFFFFFFFu, 1, 1);
    }
    font.EndDraw();
}

void Put16(std::vector<PxUint8>& v, size_t at, PxUint32 x)
{
    v[at] = PxUint8(x);
    v[at + 1] = PxUint8(x >> 8);
}

// A proportional font: 8 x 16 ASCII glyphs in gradation code 2 (so 16 x 16
// double-byte cells) and widths over the byte's whole range, 255 among them.
struct ProportionalFont {
    std::vector<PxUint8> sheet, widths;
    std::unique_ptr<DvFont> font;
    ProportionalFont() : sheet(32 + 96 * 16, 0), widths(16 + 224, 0)
    {
        Put16(sheet, 16, 16);
        Put16(sheet, 18, 8);
        sheet[28] = 2;
        std::memcpy(widths.data(), "DFPR", 4);
        widths[4] = 224;
        widths[8] = 16;
        for (size_t i = 0; i < 224; ++i) widths[16 + i] = PxUint8(i * 37 % 256 | (i == 33 ? 255 : 0));
        font = std::make_unique<DvFont>(DvFontBuffer(sheet.data(), sheet.size()), DvFontBuffer(), DvFontBuffer(),
                                        DvFontBuffer(), DvFontBuffer(widths.data(), widths.size()));
    }
};

// Every glyph queued lies at a finite place with finite texture coordinates.
void CheckQueued(const DvFont& font)
{
    for (const DvFontQuad& q : font.GetQueued()) {
        for (const ZtTextureVertex& v : q.v) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.u) ||
                !std::isfinite(v.v))
                __builtin_trap();
        }
    }
}

// The markup printed into a box without a font and into one of the
// proportional font, which registers and draws it.
void TextBox(const uint8_t* data, size_t size)
{
    static ProportionalFont* s_prop = new ProportionalFont;
    if (!s_prop->font->IsAsciiPropotional() || s_prop->font->GetFontWidth() != 16) __builtin_trap();
    VlText prop(8, 3, s_prop->font.get());
    VlText box(8, 3, nullptr);
    std::vector<char> sjis(data, data + size);
    sjis.push_back(0);
    box.Print(sjis.data());
    std::vector<unsigned short> wide(1, 0xFEFF);
    for (size_t i = 0; i + 1 < size; i += 2) wide.push_back(PxUint16(data[i] | data[i + 1] << 8));
    wide.push_back(0);
    box.Print(wide.data());
    prop.Print(sjis.data());
    prop.Print(wide.data());
    prop.AlignAll(VLTEXT_ALIGN_RIGHT, 640);
    prop.Registration();
    prop.Draw();
    CheckQueued(*s_prop->font);
    if (prop.GetCursorX() < 0 || prop.GetCursorX() >= 8 || prop.GetCursorY() < 0 || prop.GetCursorY() >= 3)
        __builtin_trap();
    int w, l;
    box.GetWidthHeight(sjis.data(), &w, &l);
    box.GetWidthHeight2(wide.data(), &w, &l);
    box.AlignAll(VLTEXT_ALIGN_CENTER, 640);
    const PxUint32 lines = VlTextGetMaxLine(data, size);
    for (PxUint32 i = 0; i < lines && i < 64; ++i) VlTextGetTextPtr(data, size, i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0: GlyphTable(data + 1, size - 1); break;
    case 1: FontImages(data + 1, size - 1); break;
    default: TextBox(data + 1, size - 1); break;
    }
    return 0;
}
