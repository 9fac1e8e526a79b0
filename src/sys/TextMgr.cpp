// Font tables and the text manager.
// Sections: [font table] [text manager] [facade]
#include "TextMgr.h"
#include "SysRenderPass.h"
#include "DebugMenuFacade.h"
#include "DvAttribute.h"
#include "DvEnv.h"
#include "DvObjectManager.h"
#include "DvPrimitive.h"
#include "DvTexture.h"
#include "DvTextureSystem.h"
#include "ModeCtrl.h"
#include "PxError.h"
#include "PxFileServer.h"
#include "PxHeap.h"
#include "PxNumber.h"
#include "SysUtil.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFontDir = "fsys+/font/";
// The caret is the line break of printed text: measuring and layout both consume it, so it cannot
// be shown as a glyph.
constexpr PxWchar kCaret = u'^';
// Four bytes of magic plus the 124-byte DDS header.
constexpr size_t kDdsHeaderSize = 128;

// Little-endian reads of a file image; callers check the size first.
PxUint16 U16(const PxUint8* p) { return PxUint16(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not shift
// into the sign of an int.
PxUint32 U32(const PxUint8* p) { return PxUint32(p[0]) | PxUint32(p[1]) << 8 | PxUint32(p[2]) << 16 | PxUint32(p[3]) << 24; }

// Frees a block from ReadFileHeap on every way out of a scope. It must not be copied, since both
// copies would free the same block.
struct HeapBlock {
    void* p = nullptr;
    ~HeapBlock() { std::free(p); }
};


}  // namespace

// ---- [font table] -------------------------------------------------------------------------

fontTable::fontTable() : m_TFFile{}, m_AverageSize{0, 0} {}

fontTable::~fontTable()
{
    // Pages held only as raw images have no surface to release. For the others, the way of release
    // depends on whether an object manager is current at this moment.
    for (FontPage& page : m_FontImages) {
        if (!page.surface) continue;
        if (_dvObjectManagerGetCurrent()) page.surface->Destroy();
        else delete page.surface;
    }
}

PxBool fontTable::LoadGlyphTable(const PxUint8* data, size_t size)
{
    // The old tables are emptied before any check, so after a failed load Find answers null for
    // each code instead of using old records.
    m_CodeTable.clear();
    m_CharTable.clear();
    m_AverageSize = {0, 0};
    m_TFFile = TFFILE{};
    // The header must be present before its fields are read. The record count is then compared by
    // division, which avoids multiplying an unchecked count from the file.
    if (!data || size < sizeof(TFFILE)) return PX_FALSE;
    TFFILE head{};
    head.w = PxSint16(U16(data));
    head.h = PxSint16(U16(data + 2));
    head.nChar = PxSint32(U32(data + 4));
    head.nTex = PxSint16(U16(data + 8));
    // The records must lie inside the file image.
    if (head.nChar < 0 || size_t(head.nChar) > (size - sizeof(TFFILE)) / sizeof(TFCHARACTER)) return PX_FALSE;
    m_TFFile = head;
    // One entry for each 16-bit code, -1 meaning no glyph. Find can therefore index with any code
    // without a range check.
    m_CodeTable.assign(65536, -1);
    m_CharTable.resize(size_t(head.nChar));
    // The sums are 64-bit, so many glyphs with large extents cannot overflow them. The average is
    // truncated: widths of 10, 11 and 11 give 32 / 3 = 10.
    PxSint64 sumW = 0, sumH = 0;
    for (PxSint32 k = 0; k < head.nChar; ++k) {
        const PxUint8* p = data + sizeof(TFFILE) + size_t(k) * sizeof(TFCHARACTER);
        TFCHARACTER& ch = m_CharTable[size_t(k)];
        ch.c = U16(p);
        ch.i = PxSint16(U16(p + 2));
        ch.l = PxSint16(U16(p + 4));
        ch.r = PxSint16(U16(p + 6));
        ch.u = PxSint16(U16(p + 8));
        ch.d = PxSint16(U16(p + 10));
        ch.ga = PxSint16(U16(p + 12));
        ch.gc = PxSint16(U16(p + 14));
        m_CodeTable[ch.c] = k;   // a later record of the same code wins
        sumW += ch.r - ch.l;
        sumH += ch.d - ch.u;
    }
    // A table of no glyphs keeps the average size 0.
    if (head.nChar > 0) m_AverageSize = {PxSint32(sumW / head.nChar), PxSint32(sumH / head.nChar)};
    return PX_TRUE;
}

PxBool fontTable::AddPage(const PxUint8* data, size_t size)
{
    // Only the size and the magic are checked here; any further fault in the image shows up
    // through the surface's CheckError.
    if (!data || size < kDdsHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return PX_FALSE;
    FontPage page;
    if (_dvTextureSystemGetCurrent()) {
        // One server step so that the page is uploaded at once; the surface
        // keeps the texture, the image is not needed after.
        auto* surface = new DvTextureSurface(data, PxUint32(size));
        if (surface->CheckError()) {
            delete surface;
            return PX_FALSE;
        }
        DvTextureSystemServerExecute();
        page.surface = surface;
    } else {
        page.image.assign(data, data + size);   // kept for a texture system to come
    }
    // Pages are numbered by the order in which they are added, and a glyph's page index refers to
    // that order.
    m_FontImages.push_back(std::move(page));
    return PX_TRUE;
}

// Reads a small text file that names the glyph table and the page images, then loads each of them
// from the font directory. The load fails without a usable glyph table, but still succeeds when a
// page is missing. Pages are appended to those already held, so RegisterFont starts from a fresh
// table.
PxBool fontTable::LoadData(const char* name)
{
    if (!name || !IsDataTreeName(name)) return PX_FALSE;
    std::string file = std::string(name) + ".tfd";
    char* path = nullptr;
    if (PxFileServerCreateDirectName(&path, kFontDir, file.c_str()) < 0 || !path) {
        PxErrorPrint("%s : !PxFileServerCreateDirectName()", "LoadData");
        return PX_FALSE;
    }
    // The path was built only to report a bad name with its own message; ReadFileHeap builds it
    // again for itself.
    PxHeapFree(path);
    size_t size = 0;
    HeapBlock tfd;
    tfd.p = ReadFileHeap(kFontDir, file.c_str(), &size);
    if (!tfd.p) return PX_FALSE;

    // Line 1 names the glyph table; each following line a page, leading blanks
    // and tabs removed, up to the first empty line.
    std::vector<std::string> lines;
    const char* text = static_cast<const char*>(tfd.p);
    // A newline at the very end adds no empty line, because the loop ends once pos reaches the
    // size. A trailing carriage return is dropped, so files with either line ending read alike.
    for (size_t pos = 0; pos < size;) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        std::string line(text + pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    if (lines.empty()) return PX_FALSE;

    const std::string& tableName = lines[0];
    // Names inside the file get the same check as the caller's name, so they too must stay within
    // the data tree.
    if (!IsDataTreeName(tableName.c_str())) return PX_FALSE;
    size_t tableSize = 0;
    HeapBlock table;
    table.p = ReadFileHeap(kFontDir, tableName.c_str(), &tableSize);
    if (!table.p || !LoadGlyphTable(static_cast<const PxUint8*>(table.p), tableSize)) {
        PxErrorPrint("fontTable : bad glyph table %s", tableName.c_str());
        return PX_FALSE;
    }

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        size_t b = 0;
        while (b < raw.size() && (raw[b] == ' ' || raw[b] == '\t')) ++b;
        const std::string page = raw.substr(b);
        if (page.empty()) break;
        size_t pageSize = 0;
        HeapBlock image;
        if (IsDataTreeName(page.c_str())) image.p = ReadFileHeap(kFontDir, page.c_str(), &pageSize);
        // A page that cannot be read stops here in every configuration: its
        // glyphs are then unknown codes rather than reads past the pages.
        if (!image.p || !AddPage(static_cast<const PxUint8*>(image.p), pageSize)) {
#if PX_DEBUG
            if (!image.p) _pxErrorAssertStop("ddsData[i] != NULL", __FILE__, __LINE__);
#endif
            PxErrorPrint("fontTable : page %s not loaded", page.c_str());
            break;
        }
    }
    return PX_TRUE;
}

// Null covers three cases: no table loaded, a code without a record, and a record whose page was
// not loaded. Callers can thus use the page index of a returned glyph without checking it.
const TFCHARACTER* fontTable::Find(PxUint16 code) const
{
    if (m_CodeTable.empty()) return nullptr;
    const PxSint32 k = m_CodeTable[code];
    if (k < 0) return nullptr;
    const TFCHARACTER& ch = m_CharTable[size_t(k)];
    if (ch.i < 0 || ch.i >= GetPageCount()) return nullptr;
    return &ch;
}

PxBool fontTable::GetCharRenderInfo(PxUint16 code, FONTRENDERINFO& info) const
{
    const TFCHARACTER* ch = Find(code);
    if (!ch) {
        PxErrorPrint("fontTable : Unknown code 0x%x", unsigned(code));
        return PX_FALSE;
    }
    const PxFloat32 w = PxFloat32(m_TFFile.w), h = PxFloat32(m_TFFile.h);
    // Glyph edges are stored in texels and become texture coordinates. With a page width of 256,
    // edges 32 and 64 give u0 = 0.125 and u1 = 0.25.
    info.u0 = PxFloat32(ch->l) / w;
    info.u1 = PxFloat32(ch->r) / w;
    info.v0 = PxFloat32(ch->u) / h;
    info.v1 = PxFloat32(ch->d) / h;
    info.page = ch->i;
    // This is null for a page that was kept as an image only; Draw skips such quads.
    info.texture = m_FontImages[size_t(ch->i)].surface;
    return PX_TRUE;
}

PxBool fontTable::GetCharSize(PxUint16 code, GLYPHSIZE& size) const
{
    // The average size is filled in first, so a caller that ignores the result still has a usable
    // size for an unknown code.
    size = {m_AverageSize.cx, m_AverageSize.cy, 0, 0, 0};
    const TFCHARACTER* ch = Find(code);
    if (!ch) return PX_FALSE;
    size.a = ch->ga;
    size.b = ch->r - ch->l;
    size.c = ch->gc;
    // The advance is the space before the glyph, its own width and the space after it: 1 + 10 + 2
    // = 13. Only the middle part is drawn.
    size.cx = size.a + size.b + size.c;
    size.cy = ch->d - ch->u;
    return PX_TRUE;
}

// ---- [text manager] -----------------------------------------------------------------------

textmgr* pTextMgr = nullptr;

textmgr::textmgr(VlTask* parent) : VlTask(parent)
{
    pTextMgr = this;
#if PX_DEBUG
    // The menu entry is given the address of a member, so the destructor has to take the menu down
    // before the object goes.
    DebugMenuAddToggle("Caption", "Enable", &m_drawEnable);
#endif
}

textmgr::~textmgr()
{
#if PX_DEBUG
    DebugMenuDelete("Caption", nullptr);
#endif
    if (pTextMgr == this) pTextMgr = nullptr;
}

void textmgr::RegisterFont(const char* name)
{
    auto table = std::make_unique<fontTable>();
    table->LoadData(name);   // a failed load leaves a table without glyphs
    SetFontTable(std::move(table));
}

void textmgr::SetFontTable(std::unique_ptr<fontTable> table)
{
    // The previous table and its surfaces are destroyed here. Kerning belongs to the font in use,
    // so it starts again at 0 and must be set after the font.
    m_fontTable = std::move(table);
    m_kerning = 0;
}

PxUint32 textmgr::Print(PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align, PxSint32 time)
{
    for (PxSint32 i = 0; i < TEXT_QUEUE_MAX_NUM; ++i) {
        // A slot is free when its lifetime has run out; when none is free, the text is dropped and
        // the caller gets TEXTMGR_NO_PRINT.
        if (m_printList[i].t <= 0) return Print(i, x, y, z, text, align, time);
    }
    return TEXTMGR_NO_PRINT;
}

// Fills the given slot even if its text is still live. The new serial number makes the handle of
// the replaced text stale. Colour is taken at this moment, so a later SetColor does not alter text
// already queued.
PxUint32 textmgr::Print(PxSint32 index, PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align,
                        PxSint32 time)
{
    PX_ASSERT((PxUint32)index < TEXT_QUEUE_MAX_NUM);
    // The unsigned comparison also turns away negative indices, and it holds where the assertion
    // does not stop the program.
    if (PxUint32(index) >= PxUint32(TEXT_QUEUE_MAX_NUM)) return TEXTMGR_NO_PRINT;
    PRINT& p = m_printList[index];
    p.magic = m_serialCount++;
    p.color = m_color;
    p.x = x;
    p.y = y;
    p.z = z;
    p.text = text ? std::u16string(text) : std::u16string();
    p.align = align;
    // Main may count down before the first draw, so one extra step is added: a time of 1 is stored
    // as 2. A negative time leaves the slot free and nothing is shown.
    p.t = PxAddSat(time, 1);   // a script's largest lifetime stays live
    // The slot index sits in the low 16 bits and the serial number above it: slot 3 with serial 5
    // gives 0x00050003.
    return PxUint32(index) | PxUint32(p.magic) << 16;
}

void textmgr::Erase(PxUint32 handle)
{
    const PxUint32 index = handle & 0xFFFFu;
    if (handle == TEXTMGR_NO_PRINT || index >= PxUint32(TEXT_QUEUE_MAX_NUM)) return;
    PRINT& p = m_printList[index];
    // A handle whose slot has since been reused carries another serial number, so erasing with it
    // leaves the newer text alone.
    if (p.magic != PxUint16(handle >> 16)) return;
    p.magic = 0;
    p.t = 0;
}

void textmgr::Clear()
{
    for (PRINT& p : m_printList) {
        p.magic = 0;
        p.t = 0;
    }
}

PxSint32 textmgr::GetHeight() const { return m_fontTable ? m_fontTable->GetAverageSize().cy : 0; }

void textmgr::SetDrawDepthLayer(PxSint32 layer)
{
    // Any value other than TXDL_NEAR selects the far group.
    m_sortGroup = layer == TXDL_NEAR ? TEXTMGR_SORT_NEAR : TEXTMGR_SORT_FAR;
}

void textmgr::Main()
{
    for (PRINT& p : m_printList) {
        if (p.t > 0) --p.t;
    }
}

// Measures text up to the stop character or the terminator. With a stop of 0 it covers the whole
// block: the widest line, and one average height per line. With the caret as stop it measures just
// the line that starts at text.
SIZE textmgr::GetTotalSize(const PxWchar* text, PxWchar stop) const
{
    const SIZE avg = m_fontTable ? m_fontTable->GetAverageSize() : SIZE{0, 0};
    // The height starts at one line, so empty or null text still measures one line high.
    SIZE size{0, avg.cy};
    PxSint32 widest = 0;
    for (; text && *text && *text != stop; ++text) {
        if (*text == kCaret) {
            if (size.cx > widest) widest = size.cx;
            size.cx = 0;
            size.cy += avg.cy;
            continue;
        }
        GLYPHSIZE g{avg.cx, avg.cy, 0, 0, 0};
        if (m_fontTable) m_fontTable->GetCharSize(*text, g);
        size.cx += PxSint32(PxFloat32(g.cx) + m_kerning);
    }
    // The last line has no caret after it, so it is compared with the widest earlier line only
    // here.
    if (widest > size.cx) size.cx = widest;
    return size;
}

// Turns one queued text into quads, line by line. The vertical offset comes from the whole block,
// the horizontal one from each line by itself, so centred lines of different lengths each sit
// around the same x.
void textmgr::LayoutPrint(const PRINT& p, std::vector<TextQuad>& out) const
{
    if (!m_fontTable) return;
    const PxWchar* text = p.text.c_str();
    const SIZE block = GetTotalSize(text, 0);
    // The low four bits select the horizontal anchor and the next four the vertical one: 0 starts
    // at the position, 1 ends there, 2 centres. An align of 0x22 with a 100 by 40 single line
    // shifts it by -50 and -20.
    const PxSint32 hAnchor = p.align & 0x0F, vAnchor = (p.align >> 4) & 0x0F;
    PxFloat32 oy = 0;
    if (vAnchor == 1) oy = -PxFloat32(block.cy);
    else if (vAnchor == 2) oy = -PxFloat32(block.cy) * 0.5f;
    const PxSint32 lineHeight = m_fontTable->GetAverageSize().cy;

    PxFloat32 y = 0;
    for (const PxWchar* line = text;;) {
        const SIZE ls = GetTotalSize(line, kCaret);
        PxFloat32 ox = 0;
        if (hAnchor == 1) ox = -PxFloat32(ls.cx);
        else if (hAnchor == 2) ox = -PxFloat32(ls.cx) * 0.5f;
        PxFloat32 x = 0;
        const PxWchar* c = line;
        for (; *c && *c != kCaret; ++c) {
            GLYPHSIZE g;
            FONTRENDERINFO info;
            if (!m_fontTable->GetCharRenderInfo(*c, info)) continue;   // no glyph: no room
            m_fontTable->GetCharSize(*c, g);
            TextQuad q;
            q.x = p.x + x + ox + PxFloat32(g.a);
            q.y = p.y + y + oy;
            q.w = PxFloat32(g.b);
            q.h = PxFloat32(g.cy);
            q.u0 = info.u0;
            q.v0 = info.v0;
            q.u1 = info.u1;
            q.v1 = info.v1;
            q.z = p.z;
            q.color = p.color;
            q.page = info.page;
            q.texture = info.texture;
            out.push_back(q);
            x += PxFloat32(g.cx) + m_kerning;
        }
        // The inner loop stops at a caret or at the terminator; only a caret has another line
        // after it.
        if (*c != kCaret) break;
        line = c + 1;
        y += PxFloat32(lineHeight);
    }
}

void textmgr::Draw()
{
    // The list is rebuilt on each draw and emptied even when drawing is off, so it does not keep
    // surface pointers from a font that has been replaced.
    m_drawList.clear();
    if (!m_drawEnable) return;
    for (const PRINT& p : m_printList) {
        if (p.t > 0) LayoutPrint(p, m_drawList);
    }
    DvEnv* env = SysRenderPass_SetEnv(TEXTMGR_RENDER_PASS);
    if (!env) return;
    // The environment is shared with other users of the pass, so its sort group is saved here and
    // put back on both ways out below.
    const PxUint16 sortGroup = env->GetSortGroup();
    env->SetSortGroup(PxUint16(m_sortGroup));
    if (!DvPrimitiveBegin()) {
        env->SetSortGroup(sortGroup);
        return;
    }
    DvPrimitiveSetBlendMode(ZT_BLEND_MODE_RATIO);
    for (const TextQuad& q : m_drawList) {
        if (!q.texture) continue;   // a page without its texture draws nothing
        ZtTextureVertex v[4] = {};
        // The corners run top left, top right, bottom left, bottom right, and the texture
        // coordinates below must follow the same order.
        const PxFloat32 xs[4] = {q.x, q.x + q.w, q.x, q.x + q.w}, ys[4] = {q.y, q.y, q.y + q.h, q.y + q.h};
        const PxFloat32 us[4] = {q.u0, q.u1, q.u0, q.u1}, vs[4] = {q.v0, q.v0, q.v1, q.v1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].z = q.z;
            v[i].u = us[i];
            v[i].v = vs[i];
            v[i].col = q.color;
        }
        DvPrimitiveSetType(ZT_PRIM_TYPE_TEXTURE_2D, true);
        DvPrimitiveSetTextureSurface(q.texture);
        DvPrimitiveSetTextureVertex(v, 4, 4, &PX_UNIT_MATRIX);
    }
    DvPrimitiveEnd();
    env->SetSortGroup(sortGroup);
}


// ---- [facade] -----------------------------------------------------------------------------

void textmgr_Create(VlTask* parent)
{
    // The constructor stores the new manager in pTextMgr, so the result is not needed here. A
    // second call leaves the existing manager and its font in place.
    if (!pTextMgr) new textmgr(parent);
}

void textmgr_Destroy()
{
    // Deleting null does nothing, so this may be called without a manager.
    delete pTextMgr;
    pTextMgr = nullptr;
}

void textmgr_RegisterFont(const char* name)
{
    if (pTextMgr) pTextMgr->RegisterFont(name);
}

void textmgr_SetColor(PxUint32 color)
{
    if (pTextMgr) pTextMgr->SetColor(color);
}

void textmgr_SetKerning(PxFloat32 kerning)
{
    if (pTextMgr) pTextMgr->SetKerning(kerning);
}

PxUint32 textmgr_Print(PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align, PxSint32 time)
{
    // Without a manager the caller gets the same value as for a full queue, and Erase ignores that
    // value.
    return pTextMgr ? pTextMgr->Print(x, y, z, text, align, time) : TEXTMGR_NO_PRINT;
}

PxUint32 textmgr_Print(PxSint32 index, PxFloat32 x, PxFloat32 y, PxFloat32 z, const PxWchar* text, PxSint32 align,
                       PxSint32 time)
{
    return pTextMgr ? pTextMgr->Print(index, x, y, z, text, align, time) : TEXTMGR_NO_PRINT;
}

void textmgr_Erase(PxUint32 handle)
{
    if (pTextMgr) pTextMgr->Erase(handle);
}

PxSint32 textmgr_GetHeight() { return pTextMgr ? pTextMgr->GetHeight() : 0; }

void textmgr_SetDrawDepthLayer(PxSint32 layer)
{
    if (pTextMgr) pTextMgr->SetDrawDepthLayer(layer);
}

void textmgr_Clear()
{
    if (pTextMgr) pTextMgr->Clear();
}

void textmgr_RegisterGlobalTask()
{
    // Hands over the creator function and makes nothing itself; until the creator runs, the calls
    // above do nothing or answer their neutral values.
    ModeCtrl_AddGlobalTaskCreator(textmgr_Create, 0);
}
