// Bitmap-font text layer: the font table (a glyph table file and its texture
// pages, named by a ".tfd" text in "fsys+/font/") and the text manager, a
// global task holding 64 queued UTF-16 prints that it lays out into textured
// screen quads every frame. The flat textmgr_ facade is what the game calls;
// each call does nothing (and answers its neutral value) without a manager.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class DvEnv;
class DvTextureSurface;

// ---- glyph table file: little-endian, read whole ----
#pragma pack(push, 1)
struct TFFILE {
    PxSint16 w;       // page width in pixels
    PxSint16 h;       // page height in pixels
    PxSint32 nChar;   // glyph records that follow
    PxSint16 nTex;    // texture pages
    PxUint8  pad[2];
};
struct TFCHARACTER {
    PxUint16 c;        // UTF-16 code unit
    PxSint16 i;        // texture page
    PxSint16 l, r;     // left and right edge on the page
    PxSint16 u, d;     // top and bottom edge
    PxSint16 ga, gc;   // space before and after (may be negative)
};
#pragma pack(pop)
static_assert(sizeof(TFFILE) == 12 && offsetof(TFFILE, nChar) == 4 && offsetof(TFFILE, nTex) == 8);
static_assert(sizeof(TFCHARACTER) == 16 && offsetof(TFCHARACTER, l) == 4 && offsetof(TFCHARACTER, gc) == 14);

struct SIZE {
    PxSint32 cx, cy;
};
struct FONTRENDERINFO {
    PxFloat32 u0, v0, u1, v1;
    DvTextureSurface* texture;   // the page's surface; null without a texture system
    PxSint32 page;               // the page index the surface belongs to
};
struct GLYPHSIZE {
    PxSint32 cx, cy;   // advance, height
    PxSint32 a, b, c;  // space before, box width, space after
};

// One texture page as read from the data tree: the DDS image kept for upload.
// With a texture system the page is uploaded at once and only its surface is
// kept; without one its image is kept.
struct FontPage {
    std::vector<PxUint8> image;
    DvTextureSurface* surface = nullptr;   // owned
};

class fontTable {
public:
    fontTable();
    ~fontTable();
    fontTable(const fontTable&) = delete;
    fontTable& operator=(const fontTable&) = delete;

    // Reads "fsys+/font/<name>.tfd", its glyph table and its pages.
    PxBool LoadData(const char* name);
    // The glyph table from a whole file image; refused (and the table left
    // without glyphs) when the header's counts do not fit the image.
    PxBool LoadGlyphTable(const PxUint8* data, size_t size);
    // Appends a page image (a DDS file); 0 when it is no DDS image.
    PxBool AddPage(const PxUint8* data, size_t size);

    PxBool GetCharRenderInfo(PxUint16 code, FONTRENDERINFO& info) const;
    PxBool GetCharSize(PxUint16 code, GLYPHSIZE& size) const;
    void GetTextureSize(SIZE& size) const { size = {m_TFFile.w, m_TFFile.h}; }
    SIZE GetAverageSize() const { return m_AverageSize; }
    PxSint32 GetCharCount() const { return PxSint32(m_CharTable.size()); }
    PxSint32 GetPageCount() const { return PxSint32(m_FontImages.size()); }
    const FontPage& GetPage(PxSint32 i) const { return m_FontImages[size_t(i)]; }

private:
    // The record of a code whose page is loaded, or null.
    const TFCHARACTER* Find(PxUint16 code) const;

    TFFILE m_TFFile;
    std::vector<PxSint32> m_CodeTable;      // 65536 entries once a table is loaded; empty before
    std::vector<TFCHARACTER> m_CharTable;
    std::vector<FontPage> m_FontImages;
    SIZE m_AverageSize;
};

// ---- text manager ----

constexpr PxSint32 TEXT_QUEUE_MAX_NUM = 64;
constexpr PxUint32 TEXTMGR_NO_PRINT = 0xFFFFFFFFu;
constexpr PxSint32 TEXTMGR_SORT_FAR = 65500, TEXTMGR_SORT_NEAR = 65510;
constexpr PxSint32 TEXTMGR_RENDER_PASS = 33;

enum TEXTDEPTHLAYER { TXDL_NEAR = 0, TXDL_FAR = 1 };

// One glyph quad as laid out for drawing: the screen box, its texture
// rectangle on `page`, depth and packed colour.
struct TextQuad {
    PxFloat32 x, y, w, h;
    PxFloat32 u0, v0, u1, v1;
    PxFloat32 z;
    PxUint32 color;
    PxSint32 page;
    DvTextureSurface* texture;
};

class textmgr : public VlTask {
public:
    struct PRINT {
        PxUint16 magic = 0;
        PxUint32 color = 0;
        PxFloat32 x = 0, y = 0, z = 0;
        std::u16string text;
        PxSint32 align = 0;
        PxSint32 t = 0;   // frames left plus one; live while above 0
    };

    explicit textmgr(VlTask* parent);
    ~textmgr() override;
    void Main() override;
    void Draw() override;

    void RegisterFont(const char* name);
    // Replaces the font with a table built elsewhere; the kerning becomes 0.
    void SetFontTable(std::unique_ptr<fontTable> table);
    void SetColor(PxUint32 color) { m_color = color; }
    void SetKerning(PxFloat32 k) { m_kerning = k; }
    PxUint32 Print(PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align, PxSint32 time);
    PxUint32 Print(PxSint32 index, PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align,
                   PxSint32 time);
    void Erase(PxUint32 handle);
    void Clear();
    PxSint32 GetHeight() const;
    void SetDrawDepthLayer(PxSint32 layer);

    // Width and height of text up to its end or the stop unit ('^' for the
    // current line); unknown codes count with the average width.
    SIZE GetTotalSize(const PxWchar* text, PxWchar stop) const;
    // Appends the quads of one print to out (nothing without a font table).
    void LayoutPrint(const PRINT& p, std::vector<TextQuad>& out) const;

    const PRINT& GetPrint(PxSint32 i) const { return m_printList[i]; }
    const fontTable* GetFontTable() const { return m_fontTable.get(); }
    // The quads of the live prints as the latest Draw laid them out.
    const std::vector<TextQuad>& GetDrawList() const { return m_drawList; }
    PxSint32 GetSortGroup() const { return m_sortGroup; }

    PxBool m_drawEnable = 1;

private:
    PxUint16 m_serialCount = 0;
    PxUint32 m_color = 0xFFFFFFFFu;
    PxFloat32 m_kerning = 0;
    PRINT m_printList[TEXT_QUEUE_MAX_NUM];
    std::unique_ptr<fontTable> m_fontTable;
    PxSint32 m_sortGroup = TEXTMGR_SORT_FAR;
    std::vector<TextQuad> m_drawList;
};

extern textmgr* pTextMgr;

void textmgr_Create(VlTask* parent);
void textmgr_Destroy();
void textmgr_RegisterFont(const char* name);
void textmgr_SetColor(PxUint32 color);
void textmgr_SetKerning(PxFloat32 kerning);
PxUint32 textmgr_Print(PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align, PxSint32 time);
PxUint32 textmgr_Print(PxSint32 index, PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align,
                       PxSint32 time);
void textmgr_Erase(PxUint32 handle);
PxSint32 textmgr_GetHeight();
void textmgr_SetDrawDepthLayer(PxSint32 layer);
void textmgr_Clear();
// Registers textmgr_Create with the mode controller's global tasks.
void textmgr_RegisterGlobalTask();
