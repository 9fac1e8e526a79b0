// VlText: a character-cell text box. Shift-JIS or UTF-16 text with "@"
// markup (colours, sizes, margins, indents, cursor moves) is printed into
// columns x rows cells at a cursor; full rows scroll up. Drawing places one
// glyph per character through the box's bitmap font. Text banks ("MBUN")
// hold numbered UTF-16 texts.
#pragma once
#include "PxBase.h"
#include "PxTypes.h"
#include "text/VlTextFont.h"

#include <cstddef>

struct VlTextChar {
    PxUint8 code;
    PxUint8 attr;   // colour number 0-4; 0x40 Unicode; 0x80 second cell of a pair
    PxSint16 ind_x, ind_y;
    PxSint16 mrg_x, mrg_y;
    PxUint32 vtxColor;
    PxFloat32 scale_x, scale_y;
};

struct VlTextLine {
    PxSint16 ind_x, ind_y;
    PxSint16 mrg_x, mrg_y;
};

enum VLTEXT_ALIGN {
    VLTEXT_ALIGN_LEFT = 0,
    VLTEXT_ALIGN_CENTER = 1,
    VLTEXT_ALIGN_RIGHT = 2,
    VLTEXT_ALIGN_TOP = 3,
    VLTEXT_ALIGN_BOTTOM = 4,
};

constexpr PxUint16 VLTEXT_ASCII_EXTEND = 0x4000;
constexpr PxUint16 VLTEXT_ASCII_PROPOTIONAL = 0x8000;

class VlText : public PxBase {
public:
    // A null font takes the default font (the font service's).
    VlText(int columns, int rows, VlTextFont* font);
    ~VlText() override;
    VlText(const VlText&) = delete;
    VlText& operator=(const VlText&) = delete;

    void Print(const char* text);             // Shift-JIS, zero-terminated
    void Print(const unsigned short* text);   // UTF-16 from its byte-order mark
    void Print(const char16_t* text) { Print(reinterpret_cast<const unsigned short*>(text)); }
    void PrintC(char c);
    void PutChar(unsigned char code);
    void PutWChar(unsigned short sjis);
    void PutUChar(unsigned short code);
    void PutUChar2(unsigned short code);
    void NewLine();
    void Clear();
    void To(int x, int y);
    void StepTo(int dx, int dy);
    int CheckRegion(int& x, int& y) const;
    void Color(unsigned int index);
    void SetFontSize(unsigned int w, unsigned int h);
    void SetFontMargin(int x, int y);
    void SetFontIndent(int x, int y);
    void SetLineMargin(int x, int y);
    void SetLineIndent(int x, int y);
    void SetPosition(float x, float y, float z);
    int VertexColor(int x, int y, int w, int h, unsigned int color);
    void AlignAll(VLTEXT_ALIGN align, int width);
    void AlignLine(VLTEXT_ALIGN align, int width);
    void Centering(int width, int) { AlignAll(VLTEXT_ALIGN_CENTER, width); }
    void Registration();
    void Draw();

    void SetAsciiExtend() { SetUserStatus(VLTEXT_ASCII_EXTEND); }
    void ResetAsciiExtend() { ResetUserStatus(VLTEXT_ASCII_EXTEND); }
    PxBool CheckAsciiExtend() const { return CheckUserStatus(VLTEXT_ASCII_EXTEND) ? 1 : 0; }
    void SetAsciiPropotional() { SetUserStatus(VLTEXT_ASCII_PROPOTIONAL); }
    void ResetAsciiPropotional() { ResetUserStatus(VLTEXT_ASCII_PROPOTIONAL); }
    PxBool CheckAsciiPropotional() const { return CheckUserStatus(VLTEXT_ASCII_PROPOTIONAL) ? 1 : 0; }

    void GetWidthHeight(const char* text, int* columns, int* lines) const;
    void GetWidthHeight(const unsigned short* text, int* columns, int* lines) const;
    void GetWidthHeight2(const unsigned short* text, int* cells, int* lines) const;

    // Inspection: the cell at column x of display row y (null outside), the
    // record of display row y, the cursor and the scroll offset.
    const VlTextChar* GetCell(int x, int y) const;
    const VlTextLine* GetLine(int y) const;
    int GetCursorX() const { return cur_x; }
    int GetCursorY() const { return cur_y; }
    int GetScrollOffset() const { return ofs_y; }
    PxUint32 GetDrawColor() const { return drawColor; }
    PxFloat32 GetScaleX() const { return scale_x; }
    PxFloat32 GetScaleY() const { return scale_y; }
    PxUint16 GetFontSizeW() const { return font_size_w; }
    PxUint16 GetFontSizeH() const { return font_size_h; }

private:
    template <typename Unit> friend struct VlTextMarkup;

    int StorageRow(int displayRow) const { return (ofs_y + displayRow) % win_y; }
    VlTextChar* Cell(int x, int displayRow) { return &chmem[StorageRow(displayRow) * win_x + x]; }
    void PutPair(PxUint8 first, PxUint8 second, PxUint8 attr0, PxUint8 attr1, PxSint16 marginX);
    void AlignRow(int displayRow, VLTEXT_ALIGN align, int width);

    VlTextFont* _vl_font;
    VlTextChar* chmem = nullptr;
    VlTextLine* lnmem = nullptr;
    PxSint16 win_x = 0, win_y = 0;
    PxSint16 ofs_y = 0;
    PxFloat32 scale_x = 1, scale_y = 1;
    PxSint16 mrg_ch_x = 0, mrg_ch_y = 0;
    PxSint16 mrg_ln_x = 0, mrg_ln_y = 0;
    PxSint16 ind_ch_x = 0, ind_ch_y = 0;
    PxSint16 ind_ln_x = 0, ind_ln_y = 0;
    PxSint16 cur_x = 0, cur_y = 0;
    PxSint16 cur_col = 7;
    PxFloat32 disp_x = 0, disp_y = 0, disp_z = -1;
    PxUint32 drawColor = 0xFFFFFFFFu;
    PxUint16 font_size_w = 24, font_size_h = 24;
    PxSint32 max_mrg_ln_y = 0;
};

// Text banks: "MBUN", a line count at +16, a table of offsets at +20; line
// n's UTF-16 text at 20 + 4 x count + offset n. Both refuse a bank whose
// table, or the line's text with its terminating zero, lies past `size`.
PxUint32 VlTextGetMaxLine(const void* bank, size_t size);
const unsigned short* VlTextGetTextPtr(const void* bank, size_t size, unsigned int line);
