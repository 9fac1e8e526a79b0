// Subtitle manager: the caption queue, its countdown and the facade.
#include "SubTitleMgr.h"
#include "ChunkFont.h"
#include "ConfigMgr.h"
#include "DataContainer.h"
#include "DataMgr.h"
#include "FrameRateMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "Resolution.h"
#include "sound/SoundMgr.h"

#include <cstdint>

CSubTitleMgr* pSubTitleMgr = nullptr;

// Stops report this file under the system's own name.
#define STMGR_STOP() PX_ASSERT_AT(0, "sys/subtitlemgr.cpp")
#define STMGR_TRAP() PX_TRAP_AT("sys/subtitlemgr.cpp")

namespace {
TEXT_BUF FreeEntry() { return TEXT_BUF{PX_FALSE, 0, 0, 0.0f, 0.0f, -1, nullptr}; }
}  // namespace

CSubTitleMgr::CSubTitleMgr(VlTask* parent) : VlTask(parent), m_pFont(new CFont(this)), m_pFontCommon(new CFont(this))
{
    pSubTitleMgr = this;
    const int lang = ConfigMgr_GetLanguage();
    m_pFont->SetLanguage(lang);
    m_pFontCommon->SetLanguage(lang);
    for (TEXT_BUF& t : m_TextBuf) t = FreeEntry();
    Setup(1, 1, 69);
}

// The windows are child tasks: they end with the manager through the task system.
CSubTitleMgr::~CSubTitleMgr()
{
    if (pSubTitleMgr == this) pSubTitleMgr = nullptr;
}

namespace {
// The font data chunk held in a container's data, when it is aligned as a
// chunk and its header and sizes lie inside that data: the window copies it
// by its own sizes.
PxChunk* FontDataChunk(const CDataContainer* c)
{
    if (!c || !c->GetData() || c->GetDataSize() < PX_CHUNK_HEADER_SIZE) return nullptr;
    if (reinterpret_cast<uintptr_t>(c->GetData()) % alignof(PxChunk) != 0) return nullptr;
    auto* chunk = static_cast<PxChunk*>(c->GetData());
    const PxUint64 whole = PxUint64(PxCnkGetHeadSize(chunk)) + PxCnkGetSize(chunk);
    if (PxCnkGetHeadSize(chunk) < PX_CHUNK_HEADER_SIZE || whole > c->GetDataSize()) return nullptr;
    return chunk;
}
}  // namespace

// A bank not loaded leaves the window as it was. The second language's
// font data follows the first's.
void CSubTitleMgr::Setup(int kind, int bankno, int datano)
{
    if (!DataMgr_IsLoadDataBank(bankno)) return;
    if (ConfigMgr_GetLanguage() != 0) ++datano;
    PxChunk* chunk = FontDataChunk(DataMgr_GetContainer(bankno, datano));
    if (!chunk) {
        STMGR_STOP();
        return;
    }
    (kind == 1 ? m_pFontCommon : m_pFont)->Setup(chunk);
    InitTextWindow(kind, 50, 6, 0.0f, 0.8f);
}

void CSubTitleMgr::Restore(int kind)
{
    Clear();
    (kind == 1 ? m_pFontCommon : m_pFont)->Restore();
}

void CSubTitleMgr::InitTextWindow(int kind, int x, int y, float xpos, float ypos)
{
    CFont* font = kind == 1 ? m_pFontCommon : m_pFont;
    font->TextInit(x, y);
    PxUint32 w = 0, h = 0;
    GetSpriteResolution(&w, &h);
    font->SetTextWindowPos(PxFloat32(w) * xpos, PxFloat32(h) * ypos);
}

void CSubTitleMgr::EntryText(int kind, int textid, float frame, int voice, float late_frame)
{
    int i = 0;
    while (i < STMGR_TEXT_BUF_NUM && m_TextBuf[i].enable) ++i;
    if (i == STMGR_TEXT_BUF_NUM) {
        STMGR_STOP();   // the queue is full: the request is dropped
        return;
    }
    if (kind != 0 && kind != 1) STMGR_STOP();   // other kinds take the stage window
    TEXT_BUF& t = m_TextBuf[i];
    t.enable = PX_TRUE;
    t.kind = kind;
    t.text_id = textid;
    t.counter = frame;
    t.late_counter = late_frame;
    t.voice = voice;
    t.font = kind == 1 ? m_pFontCommon : m_pFont;
    if (i == 0 && late_frame == 0.0f) SetText(t);
}

void CSubTitleMgr::SetText(TEXT_BUF& t)
{
    if (!t.enable) return;
    t.font->Clear();
    t.font->Print(t.text_id);
    if (t.voice >= 0) {
        SoundMgr_Play(t.voice);
        t.voice = -1;
    }
}

void CSubTitleMgr::Clear()
{
    m_pFont->Clear();
    m_pFontCommon->Clear();
    for (TEXT_BUF& t : m_TextBuf) t.enable = PX_FALSE;
}

// The head's delay runs out first, then its display time; both count video
// frames, so a slow frame takes several at once.
void CSubTitleMgr::Main()
{
    if (!g_CPauseMgr.CheckLevel(1)) return;
    const PxFloat32 d = FrameRateMgr_GetDiffByVcntf();
    TEXT_BUF& head = m_TextBuf[0];
    if (!head.enable) return;
    if (head.late_counter > 0.0f) {
        head.late_counter -= d;
        if (head.late_counter <= 0.0f) {
            head.late_counter = 0.0f;
            SetText(head);
        }
        return;
    }
    head.counter -= d;
    if (head.counter > 0.0f) return;
    head.font->Clear();
    for (int i = 0; i + 1 < STMGR_TEXT_BUF_NUM; ++i) m_TextBuf[i] = m_TextBuf[i + 1];
    m_TextBuf[STMGR_TEXT_BUF_NUM - 1] = FreeEntry();
    // A new head is shown at once, and again when its delay runs out.
    if (head.enable) SetText(head);
}

void CSubTitleMgr::EntryTextSet(int) { STMGR_TRAP(); }

// ---- facade ------------------------------------------------------------------------

void new_SubTitleMgr(VlTask* parent) { new CSubTitleMgr(parent); }
void STMgr_Setup(int bankno, int datano)
{
    if (pSubTitleMgr) pSubTitleMgr->Setup(0, bankno, datano);
}
void STMgr_SetupCommon(int bankno, int datano)
{
    if (pSubTitleMgr) pSubTitleMgr->Setup(1, bankno, datano);
}
void STMgr_Restore()
{
    if (pSubTitleMgr) pSubTitleMgr->Restore(0);
}
void STMgr_RestoreCommon()
{
    if (pSubTitleMgr) pSubTitleMgr->Restore(1);
}
void STMgr_InitTextWindow(int kind, int x, int y, float xpos, float ypos)
{
    if (pSubTitleMgr) pSubTitleMgr->InitTextWindow(kind, x, y, xpos, ypos);
}
void STMgr_EntryText(int kind, int textid, float frame, int voice, float late_frame)
{
    if (pSubTitleMgr) pSubTitleMgr->EntryText(kind, textid, frame, voice, late_frame);
}
void STMgr_Clear()
{
    if (pSubTitleMgr) pSubTitleMgr->Clear();
}
PxBool STMgr_IsEntryText() { return pSubTitleMgr ? pSubTitleMgr->IsEntryText() : PX_FALSE; }
void STMgr_EntryTextSet(int n)
{
    if (pSubTitleMgr) pSubTitleMgr->EntryTextSet(n);
}
