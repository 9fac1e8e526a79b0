// Bitmap fonts: image loading (bounded by each image's size), the ASCII
// texture and the glyph atlas images, glyph rendering into atlas cells,
// glyph quads and the font service.
// Sections: [formats] [construction] [loading] [textures] [atlas] [quads] [service]
#include "DvFont.h"
#include "DvAttribute.h"
#include "DvNotify.h"
#include "DvObjectManager.h"
#include "DvPrimitive.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- [formats] ----------------------------------------------------------------------------

PxUint16 U16(const PxUint8* p) { return PxUint16(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before shifting; a promoted int holding 0x80 or more would run
// into the sign bit at a shift of 24.
PxUint32 U32(const PxUint8* p) { return PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24; }
void Put32(PxUint8* p, PxUint32 v)
{
    p[0] = PxUint8(v);
    p[1] = PxUint8(v >> 8);
    p[2] = PxUint8(v >> 16);
    p[3] = PxUint8(v >> 24);
}

// A gradation code: bits per pixel of an ASCII glyph and of a double-byte
// glyph, and whether pixels carry a grey level. ASCII sheets of code 16 keep
// one pixel per byte (their glyph size is width x height bytes).
struct Gradation {
    PxSint32 code;
    PxSint32 asciiBits, wideBits;
    bool grey;
};
// Code 16 is the one row with two depths: a 24 x 24 glyph takes 576 bytes in an ASCII sheet but
// 288 as a double-byte glyph.
constexpr Gradation kGradations[] = {
    {2, 1, 1, false}, {4, 2, 2, false}, {8, 4, 4, false}, {16, 8, 4, false}, {5, 4, 4, true}, {17, 8, 8, true},
};
// Null doubles as the validity test: the loaders refuse an image whose code is not in the table.
const Gradation* FindGradation(PxSint32 code)
{
    for (const Gradation& g : kGradations) {
        if (g.code == code) return &g;
    }
    return nullptr;
}

// Two- and three-bit values are spread over the 0..15 range through tables, so the steps are not
// quite even: 2 of 3 becomes 9, not 10.
constexpr PxUint8 kLevel2[4] = {0, 5, 9, 15};
constexpr PxUint8 kLevel3[8] = {0, 3, 5, 7, 9, 11, 13, 15};

// A pixel value's (grey, alpha) levels 0..15; grey 15 for alpha-only codes.
void Levels(PxSint32 code, PxUint32 v, PxUint32* grey, PxUint32* alpha)
{
    *grey = 15;
    switch (code) {
    case 2: *alpha = v ? 15 : 0; break;
    case 4: *alpha = kLevel2[v & 3]; break;
    case 8: *alpha = kLevel3[v & 7]; break;
    case 16: *alpha = v & 15; break;
    // Grey sits in the upper two bits and alpha in the lower two, so 1101 binary gives grey 15 and
    // alpha 5.
    case 5: *grey = kLevel2[(v >> 2) & 3]; *alpha = kLevel2[v & 3]; break;
    // Here the order is reversed: alpha is the high nibble, so 0x5C gives grey 12 and alpha 5.
    case 17: *grey = v & 15; *alpha = (v >> 4) & 15; break;
    default: *alpha = 0; break;
    }
}
// Multiplying by 17 stretches 0..15 to exactly 0..255. Grey 15 with alpha 9 gives 0x99FF, alpha in
// the high byte as the masks in WriteDdsHeader declare.
PxUint16 Pixel(PxUint32 grey, PxUint32 alpha) { return PxUint16((alpha * 17) << 8 | (grey * 17)); }

// Pixels packed most significant bits first, continuing across rows.
struct BitReader {
    const PxUint8* p;
    PxSint32 bits;
    size_t at = 0;   // bit position
    // There is no bounds check here, so the caller must have checked the whole glyph against its
    // image. Depths of 1, 2, 4 and 8 divide a byte evenly, so a pixel never straddles two bytes.
    // At 4 bits the first call shifts by 4 and returns the high nibble, the second shifts by 0 and
    // returns the low one.
    PxUint32 Next()
    {
        const PxUint8 byte = p[at / 8];
        const PxSint32 shift = 8 - bits - PxSint32(at % 8);
        at += size_t(bits);
        return (byte >> shift) & ((1u << bits) - 1);
    }
};

// Gives the smallest power of two not below v: 192 becomes 256, 256 stays, and 0 becomes 1.
PxUint32 Align2n(PxUint32 v)
{
    PxUint32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

void WriteDdsHeader(PxUint8* h, PxUint32 width, PxUint32 height)
{
    // Fields not written below, such as the pitch and the mipmap count, must read as zero.
    std::memset(h, 0, DvFont::kDdsHeaderSize);
    std::memcpy(h, "DDS ", 4);
    // Offsets count from the start of the file, so they include the four magic bytes; 124 is the
    // size of the header proper without them.
    Put32(h + 4, 124);
    Put32(h + 8, 0x1 | 0x2 | 0x4 | 0x1000);   // caps, height, width, pixel format
    Put32(h + 12, height);
    Put32(h + 16, width);
    Put32(h + 76, 32);
    Put32(h + 80, 0x1 | 0x20000);             // alpha pixels, luminance
    Put32(h + 88, 16);
    // These two masks must agree with the byte order that Pixel produces, or grey and alpha would
    // change places.
    Put32(h + 92, 0x00FF);                    // luminance
    Put32(h + 104, 0xFF00);                   // alpha
    Put32(h + 108, 0x1000 | 0x2);             // texture, alpha
}

// Indexed by color_no and multiplied into the caller's colour by BlendColor. Entry 7 is white and
// leaves a colour unchanged at full strength; entries 9 to 15 repeat the hues of 1 to 7 at 0x77.
constexpr PxUint32 kColourTable[16] = {
    0xFF000000u, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF00FFu, 0xFF00FF00u, 0xFF00FFFFu, 0xFFFFFF00u, 0xFFFFFFFFu,
    0xFF000000u, 0xFF000077u, 0xFF770000u, 0xFF770077u, 0xFF007700u, 0xFF007777u, 0xFF777700u, 0xFF777777u,
};

// The same limit holds a row of sixteen ASCII glyphs to 4096 texels.
constexpr PxUint16 kMaxGlyphSide = 256;   // keeps the atlas within 2048 x 4096
constexpr PxUint32 kFontTextureFormat = 0x2002;

// A texture surface of a 16-bit luminance-alpha image; null without a
// texture system or when the upload fails. Background loading is off while
// it is made, so the texture is there at once.
DvTextureSurface* MakeSurface(const std::vector<PxUint8>& image, PxUint32 w, PxUint32 h)
{
    if (!_dvTextureSystemGetCurrent()) return nullptr;
    const PxBool background = DvTextureSystemGetLoadBackGroundEnable();
    DvTextureSystemSetLoadBackGroundEnable(PX_FALSE);
    auto* s = new DvTextureSurface(w, h, kFontTextureFormat, image.data(), PxUint32(image.size()));
    // The caller's setting is put back before the error test, so both exits below leave it as it
    // was found.
    DvTextureSystemSetLoadBackGroundEnable(background);
    if (s->CheckError()) {
        delete s;
        return nullptr;
    }
    return s;
}

// Surfaces go through the object manager's late release when there is one.
void ReleaseSurface(DvTextureSurface*& s)
{
    if (!s) return;
    if (_dvObjectManagerGetCurrent()) s->Destroy();
    else delete s;
    s = nullptr;
}

}  // namespace

// ---- [construction] -----------------------------------------------------------------------

DvFont::DvFont(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl,
               DvFontBuffer propotional)
{
    // The result is not looked at: a font whose images are all refused is still constructed, just
    // without glyphs.
    MakeTexture(ascii, sjis, gaiji, gaijiTbl, propotional);
    Color(0);
}

DvFont::~DvFont()
{
    ReleaseSurface(ascii_dtsf);
    ReleaseSurface(sjis_dtsf_1);
}

// The order matters. The ASCII sheet comes first because its flags decide how many widths
// LoadPropotional demands, and the double-byte image follows so that its glyph size replaces the
// one derived from the ASCII sheet. The textures come last, since the proportional layout needs
// the widths. It returns 1 even when a loader refused its data.
PxSint32 DvFont::MakeTexture(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl,
                             DvFontBuffer propotional)
{
    if (ascii) LoadAscii(ascii);
    // Called even for a null chunk, because that clears the widths of an earlier load and returns
    // the font to fixed width.
    LoadPropotional(propotional);
    if (sjis) LoadSjis(sjis);
    if (gaiji && gaijiTbl) LoadGaiji(gaiji, gaijiTbl);
    if (IsAsciiFontData()) MakeAsciiTexture();
    // Without a source of double-byte glyphs no atlas is made here; DvFontServiceLoadUnicode can
    // still make it later.
    if (sjis_font_addr || (gaiji_font_addr && !gaiji_tbl.empty())) MakeSjisTexture();
    return 1;
}

// ---- [loading] ----------------------------------------------------------------------------

PxBool DvFont::LoadAscii(DvFontBuffer image)
{
    // The header takes 32 bytes and the glyph bits follow it directly.
    if (!image || image.size < 32) return PX_FALSE;
    const PxUint16 flags = U16(image.data + 14), h = U16(image.data + 16), w = U16(image.data + 18);
    const PxSint32 grad = PxSint32(U32(image.data + 28));
    const Gradation* g = FindGradation(grad);
    if (!g || w == 0 || h == 0 || w > kMaxGlyphSide || h > kMaxGlyphSide) return PX_FALSE;
    // Bit 1 of the flags marks an extended sheet covering codes 32 to 255; otherwise it covers 32
    // to 127.
    const size_t count = (flags & 2) ? 224 : 96;
    // Each glyph is rounded up to whole bytes: 12 x 24 at one bit takes 36 bytes, while 7 x 9
    // takes 63 bits and so 8 bytes.
    const size_t glyphBytes = (size_t(w) * h * size_t(g->asciiBits) + 7) / 8;
    // Members are assigned only past this last check, so a refused image leaves the sheet loaded
    // before it in place.
    if (32 + count * glyphBytes > image.size) return PX_FALSE;
    ascii_font_addr = image;
    ascii_size_x = w;
    ascii_size_y = h;
    ascii_font_gradation = grad;
    ascii_ex_info.usrflag = flags;
    // The sheet is sixteen glyphs wide, rounded up to a power of two: a width of 12 needs 192
    // texels and gets 256.
    ascii_texsize = PxUint16(Align2n(16u * w));
    // The atlas geometry of a font without a double-byte image: cells twice
    // the ASCII width, and tall enough for glyphs taller than that.
    SetAtlasGeometry(PxUint16(2 * w), h);
    return PX_TRUE;
}

// Only the header is checked here. Whether a glyph lies inside the image is tested by GetFntAddr
// at each lookup, so a short image loads and merely lacks its later glyphs.
PxBool DvFont::LoadSjis(DvFontBuffer image)
{
    if (!image || image.size < 32) return PX_FALSE;
    const PxUint16 h = U16(image.data + 16), w = U16(image.data + 18);
    const PxSint32 grad = PxSint32(U32(image.data + 28));
    if (!FindGradation(grad) || w == 0 || h == 0 || w > kMaxGlyphSide || h > kMaxGlyphSide) return PX_FALSE;
    sjis_font_addr = image;
    // Both are byte offsets from the start of the image to the second and third runs of glyphs;
    // GetFntAddr uses them as bases.
    offset_88 = U32(image.data + 20);
    offset_90 = U32(image.data + 24);
    sjis_font_gradation = grad;
    SetAtlasGeometry(w, h);
    return PX_TRUE;
}

void DvFont::SetAtlasGeometry(PxUint16 w, PxUint16 h)
{
    // A cell is a square with a power-of-two side that holds the glyph: 20 x 24 gets a side of 32.
    const PxUint16 area = PxUint16(Align2n(std::max(w, h)));
    // The glyph size is compared as well as the cell side, because 20 x 24 and 24 x 24 share a
    // side of 32 but the cached pixels would no longer fit the new size.
    const bool changed = w != sjis_size_x || h != sjis_size_y || area != sjis_areasize;
    sjis_size_x = w;
    sjis_size_y = h;
    sjis_areasize = area;
    // Eight cells across and sixteen down make 128 cells; a side of 32 gives an atlas of 256 x
    // 512. Despite its suffix, sjis_tex_h is the horizontal size.
    sjis_tex_h = PxUint16(8 * area);
    sjis_tex_v = PxUint16(16 * area);
    // The atlas and the glyphs cached in it were laid out for the old glyph
    // size: a later image of another size gets a new atlas with every cell free.
    if (changed && !sjis_tex_image.empty()) {
        // MakeSjisTexture returns at once while the image is not empty, so it has to be cleared
        // before the call.
        sjis_tex_image.clear();
        MakeSjisTexture();
        ResetFontHash();
    }
}

PxBool DvFont::LoadGaiji(DvFontBuffer image, DvFontBuffer table)
{
    if (!image || !table || table.size < 16) return PX_FALSE;
    const PxUint32 bytes = U32(table.data + 4);
    // The subtraction cannot wrap, since the table was found to hold at least 16 bytes above.
    if (bytes > table.size - 16) return PX_FALSE;   // the entries must lie inside the table
    // An entry is 8 bytes, a code and then an offset into the image; an incomplete entry at the
    // end is dropped.
    gaiji_tbl.resize(bytes / 8);
    for (size_t i = 0; i < gaiji_tbl.size(); ++i) {
        gaiji_tbl[i] = {U32(table.data + 16 + 8 * i), U32(table.data + 20 + 8 * i)};
    }
    // The image keeps no gradation or size of its own here: its glyphs are read with those of the
    // atlas.
    gaiji_font_addr = image;
    return PX_TRUE;
}

PxBool DvFont::LoadPropotional(DvFontBuffer chunk)
{
    // Depends on the flags of the ASCII sheet, so that sheet has to be loaded first.
    const size_t count = IsAsciiExtend() ? 224 : 96;
    if (chunk && chunk.size >= 16 && std::memcmp(chunk.data, "DFPR", 4) == 0) {
        const PxUint32 dataSize = U32(chunk.data + 4), head = U32(chunk.data + 8);
        // Comparing against the remaining size avoids adding two 32-bit values from the chunk,
        // whose sum could wrap. A chunk with fewer widths than the sheet has glyphs is refused as
        // a whole.
        if (head >= 16 && head <= chunk.size && dataSize <= chunk.size - head && dataSize >= count) {
            // Every width the chunk has, up to the extended range: a sheet
            // loaded later may be extended.
            const size_t widths = std::min<size_t>(dataSize, 224);
            ascii_propotional_size.assign(chunk.data + head, chunk.data + head + widths);
            // Empty rectangles hold the places until MakeAsciiTexture has packed the glyphs and
            // knows their positions.
            ascii_propotional_uv.assign(widths, _dvFontPropotionalUV{});
            return PX_TRUE;
        }
    }
    // A missing or refused chunk also discards earlier widths, and GetAsciiPropotionalWidth then
    // returns the fixed width.
    ascii_propotional_size.clear();
    ascii_propotional_uv.clear();
    return PX_FALSE;
}

PxBool DvFont::LoadUnicode(DvFontBuffer image, DvFontBuffer table)
{
    // Cleared before the checks, so unlike the ASCII and double-byte loaders a failure here leaves
    // no Unicode font, not the previous one.
    ucode_tbl.clear();
    ucode_idx.clear();
    ucode_font_addr = DvFontBuffer();
    if (!image || image.size < 32 || !table || table.size < 24) return PX_FALSE;
    const PxUint16 h = U16(image.data + 16), w = U16(image.data + 18);
    const PxSint32 grad = PxSint32(U32(image.data + 28));
    if (!FindGradation(grad) || w == 0 || h == 0 || w > kMaxGlyphSide || h > kMaxGlyphSide) return PX_FALSE;
    // Held in 64 bits so that the sum on the next line cannot wrap, whatever 32-bit values the
    // table contains.
    const PxUint64 head = U32(table.data + 8), n = U32(table.data + 16), codeBytes = U32(table.data + 20);
    if (head + 4 * n + codeBytes > table.size) return PX_FALSE;
    // One start index per hash bucket; the code and offset entries they point into follow directly
    // behind them.
    ucode_idx.resize(size_t(n));
    for (size_t i = 0; i < ucode_idx.size(); ++i) ucode_idx[i] = U32(table.data + head + 4 * i);
    const PxUint8* codes = table.data + head + 4 * n;
    ucode_tbl.resize(size_t(codeBytes / 8));
    for (size_t i = 0; i < ucode_tbl.size(); ++i) ucode_tbl[i] = {U32(codes + 8 * i), U32(codes + 8 * i + 4)};
    ucode_font_addr = image;
    // The atlas has one gradation and one glyph size, shared with the double-byte image, so this
    // load replaces both values for either kind of lookup. A change of size also empties the
    // atlas.
    sjis_font_gradation = grad;
    SetAtlasGeometry(w, h);
    return PX_TRUE;
}

// ---- [textures] ---------------------------------------------------------------------------

PxBool DvFont::MakeAsciiTexture()
{
    // The sheet is built once; while an image exists, further calls change nothing and return
    // false.
    if (!ascii_tex_image.empty() || !IsAsciiFontData()) return PX_FALSE;
    const Gradation* g = FindGradation(ascii_font_gradation);
    const PxSint32 count = IsAsciiExtend() ? 224 : 96;
    const PxUint32 W = ascii_texsize, w = ascii_size_x, h = ascii_size_y;
    const bool prop = IsAsciiPropotional();
    if (prop) {
        // One width and one rectangle per code of this sheet; codes the
        // widths chunk did not cover keep the fixed width.
        ascii_propotional_size.resize(size_t(count), PxUint8(w));
        ascii_propotional_uv.assign(size_t(count), _dvFontPropotionalUV{});
    }
    std::vector<PxUint32> gx(static_cast<size_t>(count)), gy(static_cast<size_t>(count));
    PxUint32 height;
    if (prop) {
        PxUint32 x = 0, y = 0;
        for (PxSint32 i = 0; i < count; ++i) {
            const PxUint32 pw = ascii_propotional_size[size_t(i)];
            // A glyph that would cross the right edge starts a new row: in a 256-wide sheet, x 250
            // with width 12 moves to x 0, one glyph height plus one texel lower.
            if (x + pw > W) {
                x = 0;
                y += h + 1;
            }
            gx[size_t(i)] = x;
            gy[size_t(i)] = y;
            // One empty texel separates neighbours, as the extra 1 in the row step does
            // vertically, so filtering at a glyph's edge does not pick up the next one.
            x += pw + 1;
        }
        height = y + h + 1;
    } else {
        for (PxSint32 i = 0; i < count; ++i) {
            // The fixed grid has sixteen glyphs per row. Code 65 is index 33 and lands in column 1
            // of row 2; CalcAsciiTextureVertexS repeats this arithmetic, so the two must change
            // together.
            gx[size_t(i)] = w * PxUint32(i % 16);
            gy[size_t(i)] = h * PxUint32(i / 16);
        }
        height = h * PxUint32(count / 16);
    }
    // Six rows of height 24 need 144 texels and get 256.
    const PxUint32 H = Align2n(height);
    ascii_ex_info.tex_hsize = PxUint16(H);
    // The reciprocals turn texel positions into texture coordinates for fixed-width quads;
    // proportional quads use the stored rectangles.
    ascii_ex_info.oow = 1.0f / PxFloat32(W);
    ascii_ex_info.ooh = 1.0f / PxFloat32(H);
    ascii_tex_image.assign(kDdsHeaderSize + size_t(W) * H * 2, 0);
    WriteDdsHeader(ascii_tex_image.data(), W, H);
    PxUint8* pixels = ascii_tex_image.data() + kDdsHeaderSize;
    for (size_t i = 0; i < size_t(W) * H; ++i) {
        // With the background white and only its alpha zero, a filtered glyph edge fades out
        // without darkening.
        pixels[2 * i] = 0xFF;   // white, transparent
        pixels[2 * i + 1] = 0x00;
    }
    const size_t glyphBytes = (size_t(w) * h * size_t(g->asciiBits) + 7) / 8;
    for (PxSint32 i = 0; i < count; ++i) {
        const PxUint32 pw = prop ? ascii_propotional_size[size_t(i)] : w;
        if (prop) {
            // The rectangle spans the glyph's own width, not the full cell, to match the quad
            // width chosen when drawing.
            ascii_propotional_uv[size_t(i)] = {PxFloat32(gx[size_t(i)]) / PxFloat32(W),
                                               PxFloat32(gy[size_t(i)]) / PxFloat32(H),
                                               PxFloat32(gx[size_t(i)] + pw) / PxFloat32(W),
                                               PxFloat32(gy[size_t(i)] + h) / PxFloat32(H)};
        }
        // Glyphs begin on a byte boundary, so each one gets a fresh reader; within a glyph the
        // bits run on from row to row.
        BitReader r{ascii_font_addr.data + 32 + size_t(i) * glyphBytes, g->asciiBits};
        for (PxUint32 y = 0; y < h; ++y) {
            for (PxUint32 x = 0; x < w; ++x) {
                PxUint32 grey, alpha;
                // The pixel must be read before the skips below, or the reader would fall out of
                // step with x and y.
                Levels(g->code, r.Next(), &grey, &alpha);
                const PxUint32 px = gx[size_t(i)] + x, py = gy[size_t(i)] + y;
                // The source glyph is w columns wide even when its proportional width is less, so
                // near the right edge the surplus columns would run past the row.
                if (px >= W || py >= H) continue;
                // For alpha-only codes, empty pixels are already right in the background, and
                // columns beyond the glyph's width may belong to its neighbour.
                if (!g->grey && (alpha == 0 || x >= pw)) continue;
                const PxUint16 v = Pixel(grey, alpha);
                pixels[2 * (size_t(py) * W + px)] = PxUint8(v);
                pixels[2 * (size_t(py) * W + px) + 1] = PxUint8(v >> 8);
            }
        }
    }
    // This may be null, for example without a texture system; the image stays, so quads can still
    // be laid out.
    ascii_dtsf = MakeSurface(ascii_tex_image, W, H);
    texLoadFlag = true;
    return PX_TRUE;
}

PxBool DvFont::MakeSjisTexture()
{
    // Both sizes are zero until a loader has set the atlas geometry.
    if (!sjis_tex_image.empty() || sjis_tex_h == 0 || sjis_tex_v == 0) return PX_FALSE;
    sjis_tex_image.assign(kDdsHeaderSize + size_t(sjis_tex_h) * sjis_tex_v * 2, 0);
    WriteDdsHeader(sjis_tex_image.data(), sjis_tex_h, sjis_tex_v);
    // After a change of geometry the old surface is still held, and it has the old size, so it
    // goes before its replacement is made.
    ReleaseSurface(sjis_dtsf_1);
    sjis_dtsf_1 = MakeSurface(sjis_tex_image, sjis_tex_h, sjis_tex_v);
    texLoadFlag = true;
    return PX_TRUE;
}

// ---- [atlas] ------------------------------------------------------------------------------

const PxUint8* DvFont::GetFntAddr(PxUint16 code) const
{
    const Gradation* g = FindGradation(sjis_font_gradation);
    if (sjis_font_addr && g) {
        const size_t b = (size_t(sjis_size_x) * sjis_size_y * size_t(g->wideBits) + 7) / 8;
        const PxSint32 L = code >> 8, T = code & 0xFF;
        PxSint64 base = -1, index = -1;
        if (code >= 0x8140 && code <= 0x839F) {
            base = 32;
            // Trail bytes start at 0x40, so 0x8260 is 192 + 32, slot 224.
            index = PxSint64(L - 0x81) * 192 + (T - 0x40);
        } else if (code >= 0x8890 && code <= 0x8FFF) {
            base = offset_88;
            // This run starts at trail byte 0x90, and the negative difference in later rows keeps
            // it continuous: 0x88FF is slot 111 and 0x8940 is 192 - 80, slot 112.
            index = PxSint64(L - 0x88) * 192 + (T - 0x90);
        } else if (code >= 0x9040 && code <= 0x987F) {
            base = offset_90;
            index = PxSint64(L - 0x90) * 192 + (T - 0x40);
        }
        if (base >= 0) {
            const PxSint64 at = base + index * PxSint64(b);
            // The test covers the whole glyph, not just its start, because BitReader reads it
            // without checks.
            if (index < 0 || at < 0 || PxUint64(at) + b > sjis_font_addr.size) return nullptr;
            return sjis_font_addr.data + at;
        }
    }
    if (!gaiji_font_addr) return nullptr;
    const Gradation* gg = FindGradation(sjis_font_gradation);
    const size_t b = gg ? (size_t(sjis_size_x) * sjis_size_y * size_t(gg->wideBits) + 7) / 8 : 0;
    // A linear search in which the first entry with the code wins.
    for (const DvFontGaijiTable& e : gaiji_tbl) {
        if (e.code != code) continue;
        // The pixels start 16 bytes past the entry's offset. Widening the offset first keeps the
        // sum from wrapping.
        if (PxUint64(e.offset) + 16 + b > gaiji_font_addr.size) return nullptr;
        return gaiji_font_addr.data + e.offset + 16;
    }
    return nullptr;
}

const PxUint8* DvFont::GetUFntAddr(PxUint16 code) const
{
    const Gradation* g = FindGradation(sjis_font_gradation);
    // An empty index must be refused here, as the code is taken modulo its size below.
    if (!ucode_font_addr || !g || ucode_idx.empty()) return nullptr;
    const size_t b = (size_t(sjis_size_x) * sjis_size_y * size_t(g->wideBits) + 7) / 8;
    // The chain ends at an entry of code 0 and offset 0, or at the table's end.
    for (size_t i = ucode_idx[code % ucode_idx.size()]; i < ucode_tbl.size(); ++i) {
        const DvFontGaijiTable& e = ucode_tbl[i];
        if (e.code == 0 && e.offset == 0) break;
        // Codes with the same remainder share a chain, so entries for other codes are stepped
        // over.
        if (e.code != code) continue;
        if (PxUint64(e.offset) + 16 + b > ucode_font_addr.size) return nullptr;
        return ucode_font_addr.data + e.offset + 16;
    }
    return nullptr;
}

// The bits of the cell number are interleaved: bits 0, 2, 4 and 6 form the row, bits 1, 3 and 5
// the column. Cell 13, binary 1101, is row 3 and column 2, so with a side of 32 its origin is x
// 64, y 96. Drawing and rendering both go through here and therefore agree on the place.
void DvFont::CellOrigin(PxSint32 cell, PxSint32 areaSize, PxSint32* x, PxSint32* y)
{
    const PxSint32 row = (cell & 1) | ((cell >> 1) & 2) | ((cell >> 2) & 4) | ((cell >> 3) & 8);
    const PxSint32 col = ((cell >> 1) & 1) | ((cell >> 2) & 2) | ((cell >> 3) & 4);
    *x = col * areaSize;
    *y = row * areaSize;
}

PxSint32 DvFont::SetFontCg(PxSint32 cell, PxUint16 code, PxUint16 attr)
{
    // On each failure 0 is returned and the cell's pixels are left as they were.
    if (sjis_tex_image.empty() || cell < 0 || cell >= kUnits) return 0;
    // Attribute 0 takes the code as double-byte or gaiji, any other value as Unicode.
    const PxUint8* src = attr == 0 ? GetFntAddr(code) : GetUFntAddr(code);
    const Gradation* g = FindGradation(sjis_font_gradation);
    if (!src || !g) return 0;
    PxSint32 ox, oy;
    CellOrigin(cell, sjis_areasize, &ox, &oy);
    PxUint8* pixels = sjis_tex_image.data() + kDdsHeaderSize;
    BitReader r{src, g->wideBits};
    for (PxSint32 y = 0; y < sjis_size_y; ++y) {
        for (PxSint32 x = 0; x < sjis_size_x; ++x) {
            PxUint32 grey, alpha;
            Levels(g->code, r.Next(), &grey, &alpha);
            // sjis_tex_h is the row stride, being the horizontal size.
            const size_t at = 2 * (size_t(oy + y) * sjis_tex_h + size_t(ox + x));
            // Transparent pixels are written too, which wipes the glyph that used the cell before.
            // Only the image in memory changes; ReLoadFontTexture carries it to the surface.
            const PxUint16 v = Pixel(grey, alpha);
            pixels[at] = PxUint8(v);
            pixels[at + 1] = PxUint8(v >> 8);
        }
    }
    return 1;
}

void DvFont::RegWChar(PxUint16 code)
{
    if (sjis_font_addr || gaiji_font_addr) SetFont(code, 0);
}

void DvFont::RegUChar(PxUint16 code)
{
    // 0x3000 is the ideographic space, which has nothing to draw and would only take up a cell.
    if (ucode_font_addr && code != 0x3000) SetFont(code, 1);
}

void DvFont::ReLoadFontTexture()
{
    if (!GetChangeFlag() || sjis_tex_image.empty()) return;
    // Counted even when there is no surface to reload.
    ++m_atlasUploads;
    // The whole atlas is sent, header included, however few cells have changed.
    if (sjis_dtsf_1) sjis_dtsf_1->Reload(sjis_tex_image.data(), PxUint32(sjis_tex_image.size()));
}

PxUint8 DvFont::GetAsciiPropotionalWidth(PxUint8 code) const
{
    const PxSint32 limit = IsAsciiExtend() ? 256 : 128;
    if (!ascii_propotional_size.empty() && code >= 32 && code < limit &&
        size_t(code - 32) < ascii_propotional_size.size()) {
        return ascii_propotional_size[size_t(code - 32)];
    }
    // Codes below 32, codes outside the sheet and codes without a stored width all take the fixed
    // width.
    return PxUint8(ascii_size_x);
}

// ---- [quads] ------------------------------------------------------------------------------

PxUint32 DvFont::BlendColor(PxUint32 a, PxUint32 b)
{
    PxUint32 out = 0;
    for (PxSint32 shift = 0; shift < 32; shift += 8) {
        const PxUint32 e0 = ((a >> shift) & 0xFF) * 256 / 255, e1 = ((b >> shift) & 0xFF) * 256 / 255;
        out |= ((e0 * e1 * 255) >> 16 & 0xFF) << shift;
    }
    return out;
}

namespace {

void Corners(DvFontQuad& q, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxFloat32 w, PxFloat32 h, PxFloat32 u0,
             PxFloat32 v0, PxFloat32 u1, PxFloat32 v1, PxUint32 col)
{
    // The corners run top left, bottom left, top right, bottom right, the order of a triangle
    // strip.
    const PxFloat32 xs[4] = {x, x, x + w, x + w}, ys[4] = {y, y + h, y, y + h};
    const PxFloat32 us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = xs[i];
        q.v[i].y = ys[i];
        q.v[i].z = z;
        q.v[i].u = us[i];
        q.v[i].v = vs[i];
        q.v[i].col = col;
    }
}

}  // namespace

PxBool DvFont::CalcAsciiTextureVertexS(PxUint8 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col,
                                       PxFloat32 sx, PxFloat32 sy, DvFontQuad& q) const
{
    // Space, code 32, is refused along with the control codes, so it yields no quad and the caller
    // only has to advance.
    if (ascii_tex_image.empty() || code < 33 || (code >= 128 && !IsAsciiExtend())) return PX_FALSE;
    const PxSint32 i = code - 32;
    const PxUint32 c = BlendColor(col, kColourTable[color_no]);
    q.sheet = DVFONT_DTSF_ASCII;
    const PxFloat32 h = PxFloat32(ascii_size_y) * sy;
    if (IsAsciiPropotional()) {
        // Widths loaded after the texture was made may not cover this sheet.
        if (size_t(i) >= ascii_propotional_uv.size() || size_t(i) >= ascii_propotional_size.size()) return PX_FALSE;
        const _dvFontPropotionalUV& uv = ascii_propotional_uv[size_t(i)];
        Corners(q, x, y, z, PxFloat32(ascii_propotional_size[size_t(i)]) * sx, h, uv.u1, uv.v1, uv.u2, uv.v2, c);
    } else {
        // The fixed cell is worked out from the index as in MakeAsciiTexture, in texels, and
        // scaled by the reciprocals below.
        const PxFloat32 u0 = PxFloat32(ascii_size_x * (i % 16)), v0 = PxFloat32(ascii_size_y * (i / 16));
        Corners(q, x, y, z, PxFloat32(ascii_size_x) * sx, h, u0 * ascii_ex_info.oow, v0 * ascii_ex_info.ooh,
                (u0 + ascii_size_x) * ascii_ex_info.oow, (v0 + ascii_size_y) * ascii_ex_info.ooh, c);
    }
    return PX_TRUE;
}

PxBool DvFont::CalcSjisTextureVertexRowS(PxUint16 code, PxUint16 attr, PxSint32 uofs, PxSint32 usize, PxFloat32 x,
                                         PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy,
                                         DvFontQuad& q) const
{
    // A negative cell means the glyph is not in the atlas. Nothing is entered at this point, so
    // RegWChar or RegUChar has to come first.
    const PxSint32 cell = GetFont(code, attr);
    if (cell < 0 || sjis_tex_image.empty()) return PX_FALSE;
    PxSint32 cx, cy;
    CellOrigin(cell, sjis_areasize, &cx, &cy);
    const PxFloat32 th = sjis_tex_h, tv = sjis_tex_v;
    q.sheet = DVFONT_DTSF_SJIS1;
    // uofs and usize choose a band of columns within the glyph. The quad is only as wide as that
    // band, so a half glyph is not stretched.
    Corners(q, x, y, z, PxFloat32(usize) * sx, PxFloat32(sjis_size_y) * sy, PxFloat32(uofs + cx) / th,
            PxFloat32(cy) / tv, PxFloat32(uofs + cx + usize) / th, PxFloat32(cy + sjis_size_y) / tv,
            BlendColor(col, kColourTable[color_no]));
    return PX_TRUE;
}

void DvFont::SetTextureVertex(DvFontQuad& q)
{
    // Consecutive quads from one sheet share a batch; alternating between ASCII and atlas glyphs
    // opens a new one at each change.
    if (q.sheet != _dtsf_flag) {
        if (m_batchOpen) DvPrimitiveEnd();
        // Without a current render environment nothing opens and the quads
        // are only laid out.
        m_batchOpen = DvPrimitiveBegin() != 0;
        if (m_batchOpen) DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
        ++m_batches;
        _dtsf_flag = q.sheet;
    }
    const PxFloat32 cx = rotCenterX, cy = rotCenterY;
    for (ZtTextureVertex& v : q.v) {
        // Both coordinates are copied first, because v.x is overwritten before v.y is computed
        // from the old x.
        const PxFloat32 x = v.x, y = v.y;
        switch (rottype) {
        // A quarter turn about the centre: with the centre at 0,0 the point 10,0 goes to 0,10.
        // Types 2 and 3 are the half and three-quarter turns.
        case 1: v.x = cx - (y - cy); v.y = (x - cx) + cy; break;
        case 2: v.x = cx - (x - cx); v.y = cy - (y - cy); break;
        case 3: v.x = (y - cy) + cx; v.y = cy - (x - cx); break;
        default: break;
        }
    }
    // The quad is recorded after rotation and before the surface test, so the list is complete
    // even when nothing can be drawn.
    m_queued.push_back(q);
    DvTextureSurface* surface = q.sheet == DVFONT_DTSF_ASCII ? ascii_dtsf : sjis_dtsf_1;
    if (!surface || !m_batchOpen) return;
    DvPrimitiveSetTextureSurface(surface);
    DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
    DvPrimitiveSetTextureVertex(q.v, 4, 4, &PX_UNIT_MATRIX);
}

void DvFont::StartDraw()
{
    // Closes a batch left open by a drawing pass that did not reach EndDraw.
    if (m_batchOpen) DvPrimitiveEnd();
    m_batchOpen = false;
    // No quad carries this sheet value, so the first one drawn always starts a batch.
    _dtsf_flag = DVFONT_DTSF_NON;
    m_queued.clear();
    m_batches = 0;
}

// The recorded quads and the batch count are kept and stay readable until the next StartDraw.
void DvFont::EndDraw()
{
    if (m_batchOpen) DvPrimitiveEnd();
    m_batchOpen = false;
    _dtsf_flag = DVFONT_DTSF_NON;
}

void DvFont::AsciiDrawS(PxUint8 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                        PxFloat32 sy)
{
    DvFontQuad q;
    // A code without a quad is skipped silently.
    if (CalcAsciiTextureVertexS(code, x, y, z, col, sx, sy, q)) SetTextureVertex(q);
}

void DvFont::DrawAtlasGlyph(PxUint16 code, PxUint16 attr, PxSint32 uofs, PxSint32 usize, PxFloat32 x, PxFloat32 y,
                            PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy)
{
    DvFontQuad q;
    if (CalcSjisTextureVertexRowS(code, attr, uofs, usize, x, y, z, col, sx, sy, q)) SetTextureVertex(q);
}

void DvFont::SjisDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx, PxFloat32 sy)
{
    DrawAtlasGlyph(code, 0, 0, sjis_size_x, x, y, z, col, sx, sy);
}

void DvFont::SjisDrawLS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                        PxFloat32 sy)
{
    // Draws the left half only: a glyph 24 wide gives a quad 12 wide before scaling.
    DrawAtlasGlyph(code, 0, 0, sjis_size_x / 2, x, y, z, col, sx, sy);
}

void DvFont::SjisDrawRS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                        PxFloat32 sy)
{
    // The right half is placed at x itself, not half a glyph further on, so the caller positions
    // it.
    DrawAtlasGlyph(code, 0, sjis_size_x / 2, sjis_size_x / 2, x, y, z, col, sx, sy);
}

void DvFont::UnicodeDrawS(PxUint16 code, PxFloat32 x, PxFloat32 y, PxFloat32 z, PxUint32 col, PxFloat32 sx,
                          PxFloat32 sy)
{
    // Attribute 1 keeps Unicode glyphs apart from double-byte ones with the same code.
    DrawAtlasGlyph(code, 1, 0, sjis_size_x, x, y, z, col, sx, sy);
}

void DvFont::DrawCharS() { DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); }
void DvFont::DrawWCharRawS() { DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); }
void DvFont::DrawUCharRawS() { DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); }
void DvFont::RegDrawS() { DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED); }

// The register-and-draw forms: their glyph is neither entered nor drawn.
void DvFont::SjisRegDraw(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::SjisRegDrawL(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::SjisRegDrawR(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::SjisRegDrawS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::SjisRegDrawLS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::SjisRegDrawRS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDraw(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDrawL(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDrawR(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDrawS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDrawLS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}
void DvFont::UnicodeRegDrawRS(PxUint16, PxFloat32, PxFloat32, PxFloat32, PxUint32, PxFloat32, PxFloat32)
{
    DvNotify(DV_ERRORLEVEL_ERROR, DV_ERRNO_NOT_IMPLEMENTED);
}

// ---- [service] ----------------------------------------------------------------------------

namespace {
// This pointer owns the font, while s_fontService is the one the queries and service calls read.
DvFont* s_fontCreated = nullptr;
DvFont* s_fontService = nullptr;
}  // namespace

DvFont* DvStartFontService(DvFontBuffer ascii, DvFontBuffer sjis, DvFontBuffer gaiji, DvFontBuffer gaijiTbl,
                           DvFontBuffer propotional)
{
    // While a font exists the arguments are ignored and that font is returned; loading other
    // images needs DvStopFontService first.
    if (!s_fontCreated) {
        s_fontCreated = new DvFont(ascii, sjis, gaiji, gaijiTbl, propotional);
        s_fontService = s_fontCreated;
        // The query reads the pointer each time it is called, so after the service stops it yields
        // null and not a deleted font.
        VlTextSetDefaultFontQuery([]() -> VlTextFont* { return s_fontService; });
    }
    return s_fontCreated;
}

void DvStopFontService()
{
    // Stopping twice is harmless, as deleting null does nothing.
    delete s_fontCreated;
    s_fontCreated = nullptr;
    s_fontService = nullptr;
}

void DvResetFontService()
{
    // The font is only forgotten, not deleted: its destructor does not run here, and the next
    // start builds a new one.
    s_fontCreated = nullptr;
    s_fontService = nullptr;
}

DvFont* DvGetFontService() { return s_fontService; }

PxSint32 DvFontServiceReloadTexture()
{
    if (!s_fontService) return 0;
    // The 1 below means that a service exists, not that anything was uploaded.
    s_fontService->ReLoadFontTexture();
    return 1;
}

PxSint32 DvFontServiceRefreshFont()
{
    if (!s_fontService) return 0;
    s_fontService->RefreshFont();
    return 1;
}

PxSint32 DvFontServiceLoadUnicode(DvFontBuffer image, DvFontBuffer table)
{
    if (!s_fontService) return 0;
    // The result is not passed on, so 1 is returned even when the tables were refused.
    s_fontService->LoadUnicode(image, table);
    // Needed when no double-byte image had led to an atlas; if one exists already, the call
    // returns at once.
    s_fontService->MakeSjisTexture();
    return 1;
}
