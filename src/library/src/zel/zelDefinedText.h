// Definitions that carry text and buttons: fonts (their face name and code
// table; outlines are not read), static texts, dynamic (edit) texts and
// buttons, with the tag handlers that make them.
#pragma once
#include "zelAction.h"
#include "zelDefined.h"

#include <string>
#include <vector>

namespace zel {

struct SEQUENCEBUILDINFO;

// The pair is given as character codes, not glyph indices. Codes stored in one byte are widened,
// so readers need not know which form the tag used.
struct KERNING {
    u16 char1, char2, adjustment;
};

// Metrics of one font, present only when the tag carries them. The struct and both arrays are
// separate pool blocks, released together by zel_LayoutFree.
struct LAYOUT {
    s16      ascent, descent, leading;
    SRECT*   bounds;        // one per glyph
    // The length of `kerning`, already cut down to what the tag could hold, so it may be lower
    // than the count written in the file.
    u16      kerningcount;
    KERNING* kerning;
};

struct SHAPE;
struct GLYPH {
    // Read only when the font has a layout, so check FONT::layout before relying on it.
    s16    advance;
    SHAPE* shape;   // always null: outlines are not read
};

struct FONTUSAGE {
    int* chars;
    char is_reduced;
};

// A plain struct of owning pointers without a destructor. Copying it copies only the pointers, so
// just one copy may ever be passed to font_Free.
struct FONT {
    int        id;
    u8         version;      // 2 for DefineFont2
    u8*        name;         // zero-terminated face name
    LAYOUT*    layout;       // null without metrics
    // The shared length of glyph, glyph2ascii and the layout's bounds. It must not change while
    // those arrays are in use.
    u16        numchars;
    u16        maxascii;     // highest code + 1, at least 256
    u8         style;        // bit 0 bold, bit 1 italic
    u8         encoding;     // bit 0 small text (0x20), bit 1 ANSI (0x10), bit 2 Shift-JIS (0x40)
    // Indexed by glyph, not by character: if glyph 3 has code 0x41, entry 3 holds 0x41, the single
    // UTF-8 byte of "A".
    u32*       glyph2ascii;  // per glyph, the packed UTF-8 bytes of its code
    GLYPH*     glyph;
    u8         language;
    char**     glyphnames;
    FONTUSAGE* use;
};

// The helpers from here to font_freeusage each release one part of a font and clear its pointer,
// so a part can be dropped while the rest stays usable.
void font_freename(FONT* font);
void font_freelayout(FONT* font);
void font_freeglyphnames(FONT* font);
void font_freeusage(FONT* font);
void zel_LayoutFree(LAYOUT* layout);
void font_Free(FONT* font);

// Ties the font's pool blocks to the reference count of the definition: they go when the last
// reference is released.
class DefinedFont : public DefinedObject {
public:
    // m_font() zeroes every field. The font handler depends on it, since it adds style and
    // encoding bits with |=, and so does font_Free, which tests pointers for null.
    DefinedFont() : m_font() {}
    ~DefinedFont() override { font_Free(&m_font); }
    FONT&       GetFont() { return m_font; }
    const FONT& GetFont() const { return m_font; }

private:
    FONT m_font;
};

// `glyph` is an index into the font's tables, not a character code. `advance` is signed.
struct GLYPHENTRY {
    u16 glyph;
    s16 advance;
};

// One run of glyphs with its complete style, inherited values included, so a record can be used
// without looking at those before it. Copies share the glyph array, which only the entry in
// DefinedText's list owns.
struct TEXTRECORD {
    // Tells which fields this record set itself; the others were carried over from earlier
    // records.
    u8          style;    // the record's flag byte
    u16         fontId;
    RGBA        color;
    s16         ox, oy;
    u16         height;
    u16         glyphCount;
    GLYPHENTRY* glyph;    // owned, from the pool
};

// Filled in two steps: the tag handler sets box, matrix and records, and zelText2AsciiStrings
// builds the strings from them.
class DefinedText : public DefinedObject {
public:
    DefinedText() : m_box(), m_mat(c_matIdentity) {}
    ~DefinedText() override;
    DisplayObject* NewDisplayObject() override;
    const SRECT&   GetBox() const { return m_box; }
    const MATRIX&  GetMatrix() const { return m_mat; }
    // The destructor frees the glyph array of each record still in the list, so code that removes
    // a record has to free that array itself.
    std::vector<TEXTRECORD>&       GetRecordList() { return m_records; }
    const std::vector<TEXTRECORD>& GetRecordList() const { return m_records; }
    std::vector<std::string>&       GetTextList() { return m_textList; }
    const std::vector<std::string>& GetTextList() const { return m_textList; }
    void SetBox(const SRECT& box) { m_box = box; }
    void SetMatrix(const MATRIX& m) { m_mat = m; }

private:
    SRECT                    m_box;
    MATRIX                   m_mat;
    std::vector<TEXTRECORD>  m_records;
    std::vector<std::string> m_textList;   // UTF-8 per record; stays empty (see zelText2AsciiStrings)
};

// Edit-text flags, the tag's first flag byte high.
enum : u16 {
    // With the first byte in the upper half, its 0x01 is bit 8 (ETF_hasFont) and its 0x80 is bit
    // 15 (ETF_hasText); 0x20 of the second byte stays bit 5 (ETF_hasLayout).
    ETF_useOutlines = 1 << 0, ETF_HTML = 1 << 1, ETF_reserved1 = 1 << 2, ETF_border = 1 << 3,
    ETF_noSelect = 1 << 4, ETF_hasLayout = 1 << 5, ETF_autoSize = 1 << 6, ETF_reserved0 = 1 << 7,
    ETF_hasFont = 1 << 8, ETF_hasMaxLength = 1 << 9, ETF_hasTextColor = 1 << 10, ETF_readOnly = 1 << 11,
    ETF_password = 1 << 12, ETF_multiline = 1 << 13, ETF_wordWrap = 1 << 14, ETF_hasText = 1 << 15,
};
typedef u16 EDITTEXTFLAGS;

// Optional fields the tag leaves out keep the zeros set below. To tell an absent maximum length or
// font from a stored 0, test the matching ETF_has flag.
class DefinedDynamicText : public DefinedObject {
public:
    DisplayObject* NewDisplayObject() override;
    void SetBox(const SRECT& box) { m_box = box; }
    void SetFlags(EDITTEXTFLAGS flags) { m_flags = flags; }
    void SetFontId(u16 id) { m_fontId = id; }
    void SetFontHeight(u16 height) { m_fontHeight = height; }
    void SetColor(const RGBA& color) { m_color = color; }
    void SetMaxLength(u16 length) { m_maxLength = length; }
    void SetAlign(u8 align) { m_align = align; }
    void SetLeftMargin(u16 v) { m_leftMargin = v; }
    void SetRightMargin(u16 v) { m_rightMargin = v; }
    void SetIndent(u16 v) { m_indent = v; }
    void SetLeading(s16 v) { m_leading = v; }
    // An empty name means the text is tied to no variable;
    // DynamicTextDisplayObject::RegisterVariable then does nothing.
    void SetVariableName(const std::string& name) { m_variableName = name; }
    void SetInitialText(const std::string& text) { m_initialText = text; }

    const SRECT&       GetBox() const { return m_box; }
    EDITTEXTFLAGS      GetFlags() const { return m_flags; }
    u16                GetFontId() const { return m_fontId; }
    u16                GetFontHeight() const { return m_fontHeight; }
    const RGBA&        GetColor() const { return m_color; }
    u16                GetMaxLength() const { return m_maxLength; }
    u8                 GetAlign() const { return m_align; }
    u16                GetLeftMargin() const { return m_leftMargin; }
    u16                GetRightMargin() const { return m_rightMargin; }
    u16                GetIndent() const { return m_indent; }
    s16                GetLeading() const { return m_leading; }
    const std::string& GetVariableName() const { return m_variableName; }
    const std::string& GetInitialText() const { return m_initialText; }

private:
    SRECT         m_box = {};
    EDITTEXTFLAGS m_flags = 0;
    u16           m_fontId = 0;
    u16           m_fontHeight = 0;
    RGBA          m_color = {};
    u16           m_maxLength = 0;
    u8            m_align = 0;
    u16           m_leftMargin = 0, m_rightMargin = 0, m_indent = 0;
    // Signed, unlike the margins and the indent, so lines can also be moved closer together.
    s16           m_leading = 0;
    std::string   m_variableName;
    std::string   m_initialText;
};

// A stored record never has flags 0, because that byte ends the list in the tag. The id is
// resolved only when a display object is made from the button.
struct BUTTONRECORD {
    u8     flags;   // state bits
    u16    id;      // character
    u16    depth;
    MATRIX mat;
    COLOR  cxform;
};

// Has no destructor: the action list belongs to the DefinedButton that holds the entry, and
// ~DefinedButton frees it.
struct BUTTONCONDACTION {
    u16        condition;
    ActionTAG* action;
};

class DefinedButton : public DefinedObject {
public:
    ~DefinedButton() override;
    DisplayObject* NewDisplayObject() override;
    void SetFlags(u8 flags) { m_flags = flags; }
    u8   GetFlags() const { return m_flags; }
    std::vector<BUTTONRECORD>&           GetRecordList() { return m_record; }
    const std::vector<BUTTONRECORD>&     GetRecordList() const { return m_record; }
    std::vector<BUTTONCONDACTION>&       GetActionList() { return m_condaction; }
    const std::vector<BUTTONCONDACTION>& GetActionList() const { return m_condaction; }

private:
    // Read only from tag 34; a button from the other tag keeps 0.
    u8                            m_flags = 0;
    std::vector<BUTTONRECORD>     m_record;
    std::vector<BUTTONCONDACTION> m_condaction;   // read, never run
};

void zel_TagDefineFont2(Sequence* seq, SEQUENCEBUILDINFO* info);
void zel_TagDefineText(Sequence* seq, SEQUENCEBUILDINFO* info);
void zel_TagDefineEditText(Sequence* seq, SEQUENCEBUILDINFO* info);
void zel_TagDefineButton(Sequence* seq, SEQUENCEBUILDINFO* info);
void zel_TagDefineButton2(Sequence* seq, SEQUENCEBUILDINFO* info);
// Fills the text list from the records and their fonts' code tables.
void zelText2AsciiStrings(Sequence* seq, DefinedText* text);

}  // namespace zel
