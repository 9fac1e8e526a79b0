// Fonts, static texts, dynamic texts and buttons: their tag handlers and release.
// Sections: [font] [static text] [dynamic text] [button]
#include "zelDefinedText.h"

#include "zelBuild.h"

#include <cstring>

namespace zel {

namespace {

// The shared pool behind the arrays in this file. Whatever NewArray hands out must go back through
// Pool().deallocate, not delete or free.
Allocator& Pool() { return Allocator::instance(); }

// The count is widened to size_t before the multiplication, so the byte size is not computed in 32
// bits where size_t is wider. No constructors run, so T has to be a plain struct or number.
template <class T> T* NewArray(u32 count) { return static_cast<T*>(Pool().allocate(size_t(count) * sizeof(T), 0)); }

// Entries a tag can still hold when each takes at least `least` bytes.
u32 Fit(const TAG* tag, u32 count, u32 least)
{
    // The division rounds down, so a partial entry at the end does not count: with 32 bytes left
    // and entries of at least 3 bytes, a stated count of 500 becomes 10, while a count of 4 stays
    // 4. `least` must not be 0.
    const u32 room = tag_Remaining(tag) / least;
    return count < room ? count : room;
}

}  // namespace

// ---- [font] -----------------------------------------------------------------------------------

void font_freename(FONT* font)
{
    Pool().deallocate(font->name);
    font->name = nullptr;
}

// The two arrays go first because their pointers live inside the layout block. The caller's own
// pointer is left as it was; font_freelayout is the variant that also clears it.
void zel_LayoutFree(LAYOUT* layout)
{
    if (!layout) return;
    Pool().deallocate(layout->bounds);
    Pool().deallocate(layout->kerning);
    Pool().deallocate(layout);
}

void font_freelayout(FONT* font)
{
    zel_LayoutFree(font->layout);
    font->layout = nullptr;
}

// Walks numchars entries, so numchars must still be the count the name table was made with when
// this runs.
void font_freeglyphnames(FONT* font)
{
    if (!font->glyphnames) return;
    for (u32 i = 0; i < font->numchars; ++i) Pool().deallocate(font->glyphnames[i]);
    Pool().deallocate(font->glyphnames);
    font->glyphnames = nullptr;
}

void font_freeusage(FONT* font)
{
    if (!font->use) return;
    Pool().deallocate(font->use->chars);
    Pool().deallocate(font->use);
    font->use = nullptr;
}

// Releases what the FONT points to, not the FONT itself, which is a member of DefinedFont.
// Pointers are set to null as their blocks go, so nothing here keeps pointing at released memory;
// numchars and the other plain fields keep their values.
void font_Free(FONT* font)
{
    font_freename(font);
    font_freelayout(font);
    font_freeglyphnames(font);
    font_freeusage(font);
    Pool().deallocate(font->glyph2ascii);
    font->glyph2ascii = nullptr;
    Pool().deallocate(font->glyph);
    font->glyph = nullptr;
}

// Reads the face name, steps over the offset table and the outlines to the code table, then reads
// the optional metrics. The fields have no markers of their own, so each must be consumed in
// exactly this order even when its value is dropped.
void zel_TagDefineFont2(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    // The first definition of an id wins. Testing before the allocation means there is nothing to
    // release on this path.
    if (seq_IsObjectExisting(seq, id)) return;
    DefinedFont* def = new DefinedFont;
    FONT& font = def->GetFont();
    font.id = id;
    font.version = 2;

    const u8 flags = tag_GetU8(tag);
    tag_GetU8(tag);   // language: not kept
    // The tag's bits are regrouped into two fields: a flag byte of 0x23 gives style 3 (bold and
    // italic) and encoding 1 (small text).
    if (flags & 0x01) font.style |= 1;
    if (flags & 0x02) font.style |= 2;
    if (flags & 0x20) font.encoding |= 1;
    if (flags & 0x10) font.encoding |= 2;
    if (flags & 0x40) font.encoding |= 4;
    const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04, hasLayout = flags & 0x80;

    const u8 nameLength = tag_GetU8(tag);
    // One byte more than the stored length, as room for the terminator: a five-byte name takes
    // six.
    font.name = NewArray<u8>(u32(nameLength) + 1);
    tag_GetBlock(tag, font.name, nameLength);

    // Every glyph has at least an offset and a code; a count the tag cannot
    // hold would only read zeros past its end.
    font.numchars = u16(Fit(tag, tag_GetU16(tag), wideOffsets ? 5 : 3));
    font.glyph = NewArray<GLYPH>(font.numchars);
    font.glyph2ascii = NewArray<u32>(font.numchars);

    // Offsets in the table count from the table's own first byte, so this position is taken before
    // any entry is read.
    const u32 tableStart = tag_GetPos(tag);
    u32 codeTable = 0;
    if (wideOffsets) {
        // The glyph offsets are read only to move past them; the entry after the last one is the
        // offset of the code table.
        for (u32 i = 0; i < font.numchars; ++i) tag_GetU32(tag);
        if (font.numchars) codeTable = tag_GetU32(tag);
    } else {
        for (u32 i = 0; i < font.numchars; ++i) tag_GetU16(tag);
        codeTable = tag_GetU16(tag);
    }
    // With the table at 40 and a code table offset of 80, reading goes on at 120. The sum is made
    // in 64 bits because a 32-bit offset near its maximum would otherwise wrap to a small
    // position.
    tag_SetPos(tag, u64(tableStart) + codeTable);   // the outlines between are skipped

    u32 highest = 0;
    for (u32 i = 0; i < font.numchars; ++i) {
        const u16 code = wideCodes ? tag_GetU16(tag) : tag_GetU8(tag);
        font.glyph2ascii[i] = UTF16toUTF8(code);
        if (code > highest) highest = code;
    }
    // One past code 0xFFFF does not fit the field: it keeps 0xFFFF.
    const u32 limit = highest + 1 > 256 ? highest + 1 : 256;
    font.maxascii = u16(limit < 0xFFFF ? limit : 0xFFFF);

    if (hasLayout) {
        LAYOUT* layout = NewArray<LAYOUT>(1);
        font.layout = layout;
        layout->ascent = s16(tag_GetU16(tag));
        layout->descent = s16(tag_GetU16(tag));
        layout->leading = s16(tag_GetU16(tag));
        // All advances come before all bounds in the tag, so the two loops cannot be merged into
        // one.
        for (u32 i = 0; i < font.numchars; ++i) font.glyph[i].advance = s16(tag_GetU16(tag));
        layout->bounds = NewArray<SRECT>(font.numchars);
        for (u32 i = 0; i < font.numchars; ++i) {
            // Rectangles are packed in bits and may end inside a byte, while the next one starts
            // on a byte boundary.
            tag_Align(tag);
            tag_GetRect(tag, &layout->bounds[i]);
        }
        // A pair takes two codes and a two-byte adjustment: 6 bytes with wide codes, 4 with narrow
        // ones. The reduced count is what gets stored, so it matches the length of the array.
        layout->kerningcount = u16(Fit(tag, tag_GetU16(tag), wideCodes ? 6 : 4));
        layout->kerning = NewArray<KERNING>(layout->kerningcount);
        for (u32 i = 0; i < layout->kerningcount; ++i) {
            KERNING& k = layout->kerning[i];
            k.char1 = wideCodes ? tag_GetU16(tag) : tag_GetU8(tag);
            k.char2 = wideCodes ? tag_GetU16(tag) : tag_GetU8(tag);
            k.adjustment = tag_GetU16(tag);
        }
    }
    // When the sequence does not take the definition, the handler gives up its reference, and the
    // destructor then frees the arrays read so far.
    if (!seq_SetObjectBase(seq, id, def)) def->Release();
}

// ---- [static text] ----------------------------------------------------------------------------

DefinedText::~DefinedText()
{
    for (TEXTRECORD& record : m_records) Pool().deallocate(record.glyph);
}

// Turns the tag into a list of glyph runs. Glyph indices are stored as they are; they become
// characters only in zelText2AsciiStrings, which needs the fonts.
void zel_TagDefineText(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    DefinedText* def = new DefinedText;
    SRECT box;
    tag_GetRect(tag, &box);
    def->SetBox(box);
    MATRIX m;
    tag_GetMatrix(tag, &m);
    def->SetMatrix(m);
    const int glyphBits = tag_GetU8(tag);
    const int advanceBits = tag_GetU8(tag);

    // Holds the state that carries from record to record. If the first record sets font 5 and the
    // second sets only an x offset, the second still gets font 5 with its height and colour. Text
    // before any colour is opaque black.
    TEXTRECORD style = {};
    style.color = RGBA{0, 0, 0, 255};
    for (;;) {
        const u8 flags = tag_GetU8(tag);
        if (flags == 0) break;
        if (flags & 0x08) style.fontId = tag_GetU16(tag);
        if (flags & 0x04) tag_GetRGB(tag, &style.color);
        if (flags & 0x01) style.ox = s16(tag_GetU16(tag));
        if (flags & 0x02) style.oy = s16(tag_GetU16(tag));
        // Height shares the font's flag bit but is stored after the colour and offsets, so it
        // cannot be read together with the font id.
        if (flags & 0x08) style.height = tag_GetU16(tag);
        TEXTRECORD record = style;
        record.style = flags;
        record.glyphCount = tag_GetU8(tag);
        // The glyph array belongs to this record alone; `style` never receives one, so two records
        // cannot share an array. The list entry takes the pointer over and ~DefinedText frees it.
        record.glyph = NewArray<GLYPHENTRY>(record.glyphCount);
        for (u32 i = 0; i < record.glyphCount; ++i) {
            record.glyph[i].glyph = u16(tag_GetBits(tag, glyphBits));
            record.glyph[i].advance = s16(tag_GetSBits(tag, advanceBits));
        }
        def->GetRecordList().push_back(record);
    }
    if (!seq_SetObjectBase(seq, id, def)) def->Release();
}

// Translates each record's glyph indices through its font's code table. The font is looked up by
// id at this moment, so it must already be in the sequence.
void zelText2AsciiStrings(Sequence* seq, DefinedText* text)
{
    std::vector<std::string>& list = text->GetTextList();
    // One empty string per record, so both lists share their index and a repeated call does not
    // append the text twice.
    list.assign(text->GetRecordList().size(), std::string());
    for (size_t r = 0; r < text->GetRecordList().size(); ++r) {
        TEXTRECORD& record = text->GetRecordList()[r];
        const auto* font = dynamic_cast<const DefinedFont*>(seq_GetObject(seq, record.fontId));
        // A missing font, or an id that names another kind of definition, leaves the string empty
        // and the record's ox as parsed.
        if (!font || !font->GetFont().glyph2ascii) continue;
        for (u32 i = 0; i < record.glyphCount; ++i) {
            AddGlyph2UTF8(list[r], font->GetFont().glyph2ascii, font->GetFont().numchars, record.glyph[i].glyph);
        }
        // Without the x flag, ox is only the value carried over from an earlier record, so it is
        // cleared here.
        if (!(record.style & 0x01)) record.ox = 0;
    }
}

// ---- [dynamic text] ---------------------------------------------------------------------------

void zel_TagDefineEditText(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    DefinedDynamicText* def = new DefinedDynamicText;
    SRECT box;
    tag_GetRect(tag, &box);
    tag_Align(tag);
    def->SetBox(box);
    // The first byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 0x81 and 0x20 give 0x8120: text, font and layout are
    // present.
    const u8 high = tag_GetU8(tag);
    const EDITTEXTFLAGS flags = EDITTEXTFLAGS((high << 8) | tag_GetU8(tag));
    def->SetFlags(flags);
    if (flags & ETF_hasFont) {
        def->SetFontId(tag_GetU16(tag));
        def->SetFontHeight(tag_GetU16(tag));
    }
    if (flags & ETF_hasTextColor) {
        RGBA color;
        tag_GetRGBA(tag, &color);
        def->SetColor(color);
    }
    if (flags & ETF_hasMaxLength) def->SetMaxLength(tag_GetU16(tag));
    if (flags & ETF_hasLayout) {
        def->SetAlign(tag_GetU8(tag));
        def->SetLeftMargin(tag_GetU16(tag));
        def->SetRightMargin(tag_GetU16(tag));
        def->SetIndent(tag_GetU16(tag));
        def->SetLeading(s16(tag_GetU16(tag)));
    }
    def->SetVariableName(tag_GetString(tag));
    if (flags & ETF_hasText) {
        std::string text = tag_GetString(tag);
        for (char& c : text) {
            // Line breaks become '\n' in place, so the length stays the same: "one\rtwo" becomes
            // "one\ntwo".
            if (c == '\r') c = '\n';
        }
        def->SetInitialText(text);
    }
    if (!seq_SetObjectBase(seq, id, def)) def->Release();
}

// ---- [button] ---------------------------------------------------------------------------------

DefinedButton::~DefinedButton()
{
    for (const BUTTONCONDACTION& c : m_condaction) zel_ActionFree(c.action);
}

void zel_TagDefineButton(Sequence* seq, SEQUENCEBUILDINFO* info)
{
    TAG* tag = info->tag;
    const u32 start = tag_GetPos(tag);
    const u16 id = tag_GetU16(tag);
    if (seq_IsObjectExisting(seq, id)) return;
    DefinedButton* def = new DefinedButton;
    const bool second = tag->id == 34;
    if (second) def->SetFlags(tag_GetU8(tag));
    u32 remembered = tag_GetPos(tag);   // not 0: the id came before
    if (second) tag_GetU16(tag);        // action offset: not used

    for (;;) {
        BUTTONRECORD record = {};
        record.flags = tag_GetU8(tag);
        if (record.flags == 0) break;
        record.id = tag_GetU16(tag);
        record.depth = tag_GetU16(tag);
        tag_GetMatrix(tag, &record.mat);
        tag_GetCXForm(tag, &record.cxform, 1);
        def->GetRecordList().push_back(record);
    }
    // `remembered` only tells whether another entry follows; it is never used as a position. An
    // entry that starts with 0 is still read and is the last. The check on remaining bytes ends
    // the loop when that 0 never comes.
    while (remembered != 0 && tag_Remaining(tag) > 0) {
        BUTTONCONDACTION c;
        remembered = tag_GetU16(tag);
        c.condition = tag_GetU16(tag);
        c.action = zel_ActionGet(tag);
        def->GetActionList().push_back(c);
    }
    // Puts the tag back to where the handler found it, before the id.
    tag_SetPos(tag, start);
    if (!seq_SetObjectBase(seq, id, def)) def->Release();
}

// Both button tags share one handler, which tells them apart by the tag id.
void zel_TagDefineButton2(Sequence* seq, SEQUENCEBUILDINFO* info) { zel_TagDefineButton(seq, info); }

}  // namespace zel
