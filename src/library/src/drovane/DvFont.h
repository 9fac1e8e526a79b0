// DvFont: a bitmap font drawn from glyph images of the data banks. The ASCII
// sheet becomes one texture at load; double-byte, extra and Unicode glyphs
// are rendered on demand into the 128 cells of the glyph atlas that the glyph
// cache (DvFontRegister) hands out. Every glyph is one textured quad.
// Every image is given with its size; all reads stay inside it. Glyphs go to
// the current render environment as primitive batches, one per run of a sheet.
#pragma once
#include "DvFontRegister.h"
#include "PxTypes.h"
#include "ZtVertex.h"
#include "text/VlTextFont.h"

#include <cstddef>
#include <vector>

class DvTextureSurface;

// A caller's byte buffer; the font keeps pointers into it, so it must
// outlive the font.
struct DvFontBuffer {
    const PxUint8* data = nullptr;
    size_t size = 0;
    DvFontBuffer() = default;
    DvFontBuffer(const void* d, size_t n) : data(static_cast<const PxUint8*>(d)), size(d ? n : 0) {}
    explicit operator bool() const { return data != nullptr; }
};

struct DvFontGaijiTable {
    PxUint32 code;
    PxUint32 offset;
};

enum DvFontDtsfType : PxSint32 { DVFONT_DTSF_NON = -1, DVFONT_DTSF_ASCII = 0, DVFONT_DTSF_SJIS1 = 1 };

struct _dvFontPropotionalUV {
    PxFloat32 u1, v1, u2, v2;
};
struct _dvFontAsciiEx {
    PxUint16 tex_hsize;
    PxUint16 usrflag;
    PxFloat32 oow, ooh;
};

// One glyph quad queued for drawing: top-left, bottom-left, top-right,
// bottom-right, with the sheet whose texture it samples.
struct DvFontQuad {
    DvFontDtsfType sheet;
    ZtTextureVertex v[4];
};

class DvFont : public DvFontRegister, public VlTextFont {
public:
    static constexpr size_t kDdsHeaderSize = 128;

    DvFont(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl, DvFontBuffer propotional);
    ~DvFont() override;

    PxSint32 MakeTexture(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl,
                         DvFontBuffer propotional);
    // Each refuses (0) an image too short for its header or its glyphs.
    PxBool LoadAscii(DvFontBuffer image);
    PxBool LoadSjis(DvFontBuffer image);
    PxBool LoadGaiji(DvFontBuffer image, DvFontBuffer table);
    PxBool LoadPropotional(DvFontBuffer chunk);
    PxBool LoadUnicode(DvFontBuffer image, DvFontBuffer table);
    PxBool MakeAsciiTexture();
    PxBool MakeSjisTexture();

    PxSint32 SetFontCg(PxSint32 cell, PxUint16 code, PxUint16 attr) override;
    void RegWChar(PxUint16 code) override;
    void RegUChar(PxUint16 code) override;
    void ReLoadFontTexture();
    void RefreshFont() { RefreshFontHash(); }
    void Color(PxSint32 n) override { color_no = PxUint8(n >= 0 && n <= 15 ? n : 0); }
    void InitPalette() {}
    void StartDraw() override;
    void EndDraw() override;
    void AsciiDrawS(PxUint8 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                    PxFloat32 sy) override;
    void SjisDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                   PxFloat32 sy) override;
    void SjisDrawLS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);
    void SjisDrawRS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);
    void UnicodeDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                      PxFloat32 sy) override;
    // Forms that draw nothing and report "not implemented"; the register-and-draw
    // forms take the arguments of the draw calls they are named after.
    void DrawCharS();
    void DrawWCharRawS();
    void DrawUCharRawS();
    void RegDrawS();
    void SjisRegDraw(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void SjisRegDrawL(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void SjisRegDrawR(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void SjisRegDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);
    void SjisRegDrawLS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);
    void SjisRegDrawRS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);
    void UnicodeRegDraw(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void UnicodeRegDrawL(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void UnicodeRegDrawR(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col);
    void UnicodeRegDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                         PxFloat32 sy);
    void UnicodeRegDrawLS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                          PxFloat32 sy);
    void UnicodeRegDrawRS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                          PxFloat32 sy);

    PxUint8 GetAsciiPropotionalWidth(PxUint8 code) const override;
    PxBool IsAsciiFontData() const override { return ascii_font_addr.data != nullptr; }
    PxBool IsAsciiPropotional() const override { return !ascii_propotional_size.empty(); }
    PxBool IsAsciiExtend() const override { return (ascii_ex_info.usrflag & 2) != 0; }
    PxUint16 GetFontWidth() const override { return sjis_size_x; }
    PxUint16 GetFontHeight() const override { return sjis_size_y; }

    // The glyph image of a double-byte or extra code, or of a Unicode code;
    // null when the code has none inside its image.
    const PxUint8* GetFntAddr(PxUint16 code) const;
    const PxUint8* GetUFntAddr(PxUint16 code) const;
    // Atlas pixel of a cache cell's top-left corner.
    static void CellOrigin(PxSint32 cell, PxSint32 areaSize, PxSint32* x, PxSint32* y);
    static PxUint32 BlendColor(PxUint32 a, PxUint32 b);

    // Images as built for upload: 128-byte DDS header, then 16-bit pixels
    // (luminance low byte, alpha high byte).
    const std::vector<PxUint8>& GetAsciiImage() const { return ascii_tex_image; }
    const std::vector<PxUint8>& GetAtlasImage() const { return sjis_tex_image; }
    PxUint16 GetAsciiTexSize() const { return ascii_texsize; }
    PxUint16 GetAsciiTexHeight() const { return ascii_ex_info.tex_hsize; }
    PxUint16 GetAtlasWidth() const { return sjis_tex_h; }
    PxUint16 GetAtlasHeight() const { return sjis_tex_v; }
    PxUint16 GetAreaSize() const { return sjis_areasize; }
    PxUint8 GetColorNo() const { return color_no; }
    // The quads queued since the last StartDraw, and how many batches they took.
    const std::vector<DvFontQuad>& GetQueued() const { return m_queued; }
    PxSint32 GetBatchCount() const { return m_batches; }
    PxSint32 GetAtlasUploads() const { return m_atlasUploads; }

    PxSint32 rottype = 0;
    PxFloat32 rotCenterX = 0, rotCenterY = 0;

private:
    PxBool CalcAsciiTextureVertexS(PxUint8 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                                   PxFloat32 sy, DvFontQuad& q) const;
    PxBool CalcSjisTextureVertexRowS(PxUint16 code, PxUint16 attr, PxSint32 uofs, PxSint32 usize, PxFloat32 x,
                                     PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy,
                                     DvFontQuad& q) const;
    void SetTextureVertex(DvFontQuad& q);
    // The atlas geometry for glyphs of w x h pixels: square cells of the power
    // of two that holds both sides. An existing atlas is made anew when it changes.
    void SetAtlasGeometry(PxUint16 w, PxUint16 h);
    void DrawAtlasGlyph(PxUint16 code, PxUint16 attr, PxSint32 uofs, PxSint32 usize, PxFloat32 x, PxFloat32 y,
                        PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy);

    bool texLoadFlag = false;
    DvFontBuffer ascii_font_addr, sjis_font_addr, gaiji_font_addr, ucode_font_addr;
    std::vector<DvFontGaijiTable> gaiji_tbl, ucode_tbl;
    std::vector<PxUint32> ucode_idx;
    PxUint32 offset_88 = 0, offset_90 = 0;
    PxSint32 ascii_font_gradation = 0, sjis_font_gradation = 0;
    PxUint16 ascii_size_x = 0, ascii_size_y = 0, sjis_size_x = 0, sjis_size_y = 0;
    PxUint16 ascii_texsize = 0;
    PxUint16 sjis_areasize = 0, sjis_tex_h = 0, sjis_tex_v = 0;
    DvFontDtsfType _dtsf_flag = DVFONT_DTSF_NON;
    std::vector<PxUint8> sjis_tex_image, ascii_tex_image;
    DvTextureSurface* ascii_dtsf = nullptr;
    DvTextureSurface* sjis_dtsf_1 = nullptr;
    std::vector<PxUint8> ascii_propotional_size;
    std::vector<_dvFontPropotionalUV> ascii_propotional_uv;
    _dvFontAsciiEx ascii_ex_info = {};
    PxUint8 color_no = 0;
    std::vector<DvFontQuad> m_queued;
    PxSint32 m_batches = 0;
    bool m_batchOpen = false;   // a primitive batch of the current sheet is open
    PxSint32 m_atlasUploads = 0;
};

// The process-wide font service.
DvFont* DvStartFontService(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl,
                           DvFontBuffer propotional);
void DvStopFontService();
void DvResetFontService();
DvFont* DvGetFontService();
PxSint32 DvFontServiceReloadTexture();
PxSint32 DvFontServiceRefreshFont();
PxSint32 DvFontServiceLoadUnicode(DvFontBuffer image, DvFontBuffer table);
