// The chunk text window: data copy, window metrics, entries and upkeep.
#include "ChunkFont.h"
#include "SysRenderPass.h"
#include "DvEnv.h"
#include "PxMathTypes.h"
#include "PxChunk.h"
#include "PxChunkArray.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxTimer.h"
#include "Resolution.h"

#include <cstring>

namespace {

// Sizes in this window are laid out for a sprite width of 1024 and multiplied by this ratio: a
// width of 1360 gives about 1.33.
PxFloat32 SpriteScale(PxUint32* width)
{
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    if (width) *width = w;
    return PxFloat32(w) / 1024.0f;
}


// A missing chunk becomes an empty buffer, so an archive without a glyph image or code table is
// loaded as having none.
DvFontBuffer ChunkData(PxChunk* c)
{
    if (!c) return {};
    return DvFontBuffer(PxCnkGetData(c), PxCnkGetSize(c));
}

}  // namespace

CFont::CFont(VlTask* parent) : VlTask(parent), m_font(new DvFont({}, {}, {}, {}, {})) {}

// The font goes last: the text box was built with a pointer to it, and Restore still calls it.
CFont::~CFont()
{
    delete m_text;
    Restore();
    delete m_font;
}

void CFont::Setup(PxChunk* data)
{
    if (!data) return;
    const PxUint32 size = PxCnkGetSize(data) + PxCnkGetHeadSize(data);
    Restore();   // without room for the new copy the task keeps no data
    void* copy = PxHeapAlloc(size);
    if (!copy) return;
    std::memcpy(copy, data, size);
    m_databuf = copy;
    PxChunk* archive = static_cast<PxChunk*>(copy);
    // On failure the copy stays owned by m_databuf but no bank is set, so Print refuses every id
    // until a later Setup.
    if (!PxPXCA_Initialize(archive, nullptr, nullptr, 0, size)) return;
    PxChunk* glyphs = PxPXCA_GetCnk(archive, 0, 0);
    PxChunk* codes = PxPXCA_GetCnk(archive, 0, 1);
    m_ucodetxtbuf = PxPXCA_GetCnk(archive, 0, 2);
    m_font->LoadUnicode(ChunkData(glyphs), ChunkData(codes));
    m_font->MakeSjisTexture();
}

void CFont::Restore()
{
    // The bank and the font's Unicode tables point into the copy.
    m_ucodetxtbuf = nullptr;
    m_font->LoadUnicode({}, {});
    if (m_databuf) PxHeapFree(m_databuf);
    m_databuf = nullptr;
}

void CFont::TextInit(int wx, int wy)
{
    delete m_text;
    // Other languages use glyphs half as wide, so twice the columns fill the same width: at scale
    // 1, 20 columns of 40 or 40 of 20.
    m_text = new VlText(m_lang == 0 ? wx : 2 * wx, wy, m_font);
    const PxFloat32 s = SpriteScale(nullptr);
    const int h = int(40.0f * s);
    const int w = m_lang == 0 ? h : h / 2;
    m_text->SetFontSize(unsigned(w), unsigned(h));
    const PxSint16 m = PxSint16(int(36.0f * s));
    m_text->SetFontMargin(m, 0);
    m_text->SetLineMargin(0, m);
}

int CFont::GetMaxLine() const
{
    if (!m_ucodetxtbuf) return 0;
    return int(VlTextGetMaxLine(PxCnkGetData(m_ucodetxtbuf), PxCnkGetSize(m_ucodetxtbuf)));
}

int CFont::Print(int id)
{
    // GetMaxLine is 0 without a bank, so this test also keeps a null bank from the reads below.
    if (id < 0 || id >= GetMaxLine() || !m_text) return 1;
    const unsigned short* text =
        VlTextGetTextPtr(PxCnkGetData(m_ucodetxtbuf), PxCnkGetSize(m_ucodetxtbuf), unsigned(id));
    if (!text) return 1;
    PxUint32 w = 0;
    const PxFloat32 s = SpriteScale(&w);
    m_text->Print(text);
    // Taking m_posx off twice leaves the same border on both sides: width 1360 and m_posx 100
    // centre within 1160.
    m_text->Centering(int(w) - 2 * int(m_posx), 0);
    m_posyofs = 0;
    // Only a text opening with the byte order mark is measured. Exactly one line feed means two
    // lines, which move down by half a glyph height, 20 pixels at scale 1.
    if (text[0] == 0xFEFF) {
        int feeds = 0;
        for (const unsigned short* p = text + 1; *p; ++p) feeds += *p == 0x000A;
        if (feeds == 1) m_posyofs = 40.0f * s / 2;
    }
    return 0;
}

int CFont::Clear()
{
    if (!m_text) return 1;
    m_text->Clear();
    return 0;
}

void CFont::Draw()
{
    if (!m_text || !SysRenderPass_IsEnableRender(CFONT_RENDER_PASS)) return;
    DvEnv* env = SysRenderPass_SetEnv(CFONT_RENDER_PASS);
    if (!env) return;
    PxMatrix shift = PX_UNIT_MATRIX;
    shift.m[14] = -1.00001f;   // translation z
    env->SetCurrentMatrix(&shift);
    m_text->SetPosition(m_posx, m_posy + m_posyofs, -1.00001f);
    m_text->Registration();
    m_text->Draw();
    // The shift must not stay behind for whatever the pass draws next.
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);
}

void CFont::DrawOut()
{
    const PxUint64 start = PxTimerGetCount();
    m_font->ReLoadFontTexture();
    m_font->RefreshFont();
    const PxUint64 took = PxTimerCountToMicro(PxTimerGetCount() - start);
    if (took > 2000) PxErrorPrint("CFont::DrawOut():LOAD over!!(%d[us])", PxSint32(took));
}
