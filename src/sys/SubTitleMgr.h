// The subtitle manager: timed caption lines from text banks in one of two
// text windows, a stage window (kind 0) and a common window (kind 1), each
// with its own font data. Requests queue up, ten at most; the head is shown,
// after its delay, for its display time in video frames, then the next one
// takes its place. Nothing moves while the game is paused. One global task
// behind the STMgr_ facade, whose calls do nothing while there is none.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

class CFont;

constexpr int STMGR_TEXT_BUF_NUM = 10;

struct TEXT_BUF {
    PxBool    enable;         // in use
    PxSint32  kind;           // 0 stage window, 1 common window
    PxSint32  text_id;        // entry of the window's text bank
    PxFloat32 counter;        // display frames left
    PxFloat32 late_counter;   // delay frames left
    PxSint32  voice;          // sound number to play when first shown, -1 none
    CFont*    font;           // the window of the kind
};

class CSubTitleMgr : public VlTask {
public:
    explicit CSubTitleMgr(VlTask* parent);
    ~CSubTitleMgr() override;
    void Main() override;
    void Draw() override {}

    void Setup(int kind, int bankno, int datano);
    void Restore(int kind);
    void InitTextWindow(int kind, int x, int y, float xpos, float ypos);
    void EntryText(int kind, int textid, float frame, int voice, float late_frame);
    void Clear();
    PxBool IsEntryText() const { return m_TextBuf[0].enable; }
    void EntryTextSet(int);

    CFont* GetFont(int kind) const { return kind == 1 ? m_pFontCommon : m_pFont; }
    const TEXT_BUF& GetTextBuf(int i) const { return m_TextBuf[i]; }   // 0..9, 0 the head

private:
    void SetText(TEXT_BUF& t);

    CFont*   m_pFont;         // stage window
    CFont*   m_pFontCommon;   // common window
    TEXT_BUF m_TextBuf[STMGR_TEXT_BUF_NUM];
};

extern CSubTitleMgr* pSubTitleMgr;

void   new_SubTitleMgr(VlTask* parent);
void   STMgr_Setup(int bankno, int datano);
void   STMgr_SetupCommon(int bankno, int datano);
void   STMgr_Restore();
void   STMgr_RestoreCommon();
void   STMgr_InitTextWindow(int kind, int x, int y, float xpos, float ypos);
void   STMgr_EntryText(int kind, int textid, float frame, int voice, float late_frame);
void   STMgr_Clear();
PxBool STMgr_IsEntryText();
void   STMgr_EntryTextSet(int);
