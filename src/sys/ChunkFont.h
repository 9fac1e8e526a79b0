// CFont: a text window showing numbered lines of a text bank. It owns a
// bitmap font built from a font data chunk (a chunk array whose list 0 holds
// the Unicode glyph image, its code table and the text bank) and a text box
// that lays out one entry at a time, centred, for render pass 32.
#pragma once
#include "DvFont.h"
#include "PxTypes.h"
#include "task/VlTask.h"
#include "text/VlText.h"

class DvEnv;
struct PxChunk;

constexpr PxSint32 CFONT_RENDER_PASS = 32;

class CFont : public VlTask {
public:
    explicit CFont(VlTask* parent);
    ~CFont() override;
    void Main() override {}
    void Draw() override;
    void DrawOut() override;

    // Copies the font data chunk and loads its glyph image and code table.
    void Setup(PxChunk* data);
    // Frees the data copy; the text bank and the font's Unicode tables go
    // with it, so Print shows nothing until the next Setup.
    void Restore();
    void TextInit(int wx, int wy);
    // 1 when id is not an entry of the bank (nothing new shown), else 0.
    int Print(int id);
    // 1 without a window, else 0.
    int Clear();
    int GetMaxLine() const;
    void SetLanguage(int lang) { m_lang = lang; }
    void SetTextWindowPos(float x, float y)
    {
        m_posx = x;
        m_posy = y;
    }

    DvFont* GetFont() const { return m_font; }
    VlText* GetText() const { return m_text; }
    PxFloat32 GetPosYOffset() const { return m_posyofs; }

private:
    DvFont* m_font;
    VlText* m_text = nullptr;
    PxFloat32 m_posx = 0, m_posy = 0;
    PxFloat32 m_posyofs = 0;
    PxChunk* m_ucodetxtbuf = nullptr;
    void* m_databuf = nullptr;
    PxSint32 m_lang = 0;
};
