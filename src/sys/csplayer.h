// The game's cell-sprite player: the library player plus colour, blend,
// flips, screen priority, an enable switch and a sleep delay; it advances by
// the frame-rate control's elapsed video frames, chains animation banks, lets
// up to four queue entries take another texture, and draws the draw queue as
// textured quads through the render system's primitive batches, as screen
// sprites (Draw) or flat 3-D quads (Draw3D).
//
// The player is a plain member of its owner: NextFrameSkip in the owner's
// Main, CalcScene after it, Draw in its Draw. Crop table and scene belong to
// the caller and must outlive the player.
#pragma once
#include "DvAttribute.h"
#include "PxMathTypes.h"
#include "PxTypes.h"
#include "ZtTypes.h"
#include "ptl_player.h"

class DvTexture;
class DvTextureSurface;

// A crop table bound to the texture whose surfaces its texture numbers index.
class CPtTextureCrops : public Pictrel::CTexCrops {
public:
    CPtTextureCrops() = default;
    // The library reads the "TEXC" block; an invalid block leaves it empty.
    CPtTextureCrops(const void* block, size_t bytes) : Pictrel::CTexCrops(block, bytes) {}
    ~CPtTextureCrops() override;

    void       SetTexture(DvTexture* tex) { m_Texture = tex; }   // not owned
    DvTexture* GetTexture() const { return m_Texture; }

private:
    DvTexture* m_Texture = nullptr;
};

struct TPTTEXEXCHANGE {
    PxSint32          queueno;   // draw-queue index it applies to, -1 free
    DvTextureSurface* texture;
    PxBool            flipv;
    PxBool            fliph;
};
constexpr int PT_TEXEXCHANGE_CNT = 4;

constexpr PxUint32 PT_CONTROL_USE_BLENDMODE = 0x1;   // m_BlendMode for every quad

#if PX_DEBUG
// On: no player draws. The frame copies the debug menu's "Sprite NoDraw" switch into it.
extern PxBool g_bPtSpriteNoDraw;
#endif

class CPtPlayer : public Pictrel::CSpritePlayer {
public:
    CPtPlayer();
    ~CPtPlayer() override;

    // Crops, scene, loop and speed to the library player, the priority, then
    // the scene's initial status.
    void Initialize(CPtTextureCrops* tex, Pictrel::CScene* scn, PxBool loop, float speed, int priority);
    void SetPtTextures(CPtTextureCrops* tex);
    void SetPtScene(Pictrel::CScene* scn);

    // Exchange no (0..3) makes queue entry queueno draw with tex.
    void RegistTextureExchange(int no, int queueno, DvTextureSurface* tex, PxBool flipv, PxBool fliph);
    void CancelTextureExchange(int no);
    const TPTTEXEXCHANGE& GetTextureExchange(int no) const { return m_pTexExchange[no]; }

    // Once a frame: waits out the sleep, then advances by elapsed video frames × rate.
    void NextFrameSkip(float rate);
    void NextFrameSkipI(float rate);   // with the whole-number elapsed count
    // Advances by d × rate video frames; the two above pass the frame-rate control's d.
    void AdvanceFrames(float frames);

    // The current bank runs to its end (looping off), then bank takes over, looping.
    void SetNextAnimBank(int bank);
    int  GetNextAnimBank() const { return m_iNextBank; }
    void CancelNextAnimBank() { m_iNextBank = -1; }
    void SkipAnimation();
    int  GetEndFrame() const;   // -1 without a scene

    // Only while visible; mtx may be null.
    void Draw(const ZtMatrixQNGL* mtx = nullptr) { DrawQueue(mtx, false); }
    void Draw3D(const ZtMatrixQNGL* mtx = nullptr) { DrawQueue(mtx, true); }

    void        SetEnable(PxBool on) { m_bEnable = on; }
    PxBool      GetEnable() const { return m_bEnable; }
    void        SetVisible(PxBool on) { m_bVisible = on; }
    PxBool      GetVisible() const { return m_bVisible; }
    void        SetSleepFrame(PxFloat32 frames) { m_fSleep = frames; }
    PxFloat32   GetSleepFrame() const { return m_fSleep; }
    void        SetColor(const DvColorReal& c) { m_Color = c; }
    DvColorReal GetColor() const { return m_Color; }
    void        SetColorR(PxFloat32 v) { m_Color.r = v; }
    void        SetColorG(PxFloat32 v) { m_Color.g = v; }
    void        SetColorB(PxFloat32 v) { m_Color.b = v; }
    void        SetColorA(PxFloat32 v) { m_Color.a = v; }
    PxFloat32   GetColorR() const { return m_Color.r; }
    PxFloat32   GetColorG() const { return m_Color.g; }
    PxFloat32   GetColorB() const { return m_Color.b; }
    PxFloat32   GetColorA() const { return m_Color.a; }
    void        SetBlendMode(ZtBlendMode mode) { m_BlendMode = mode; }
    ZtBlendMode GetBlendMode() const { return m_BlendMode; }
    void        SetControlFlag(PxUint32 bits) { m_iControlFlag |= bits; }
    void        ResetControlFlag(PxUint32 bits) { m_iControlFlag &= ~bits; }
    PxUint32    GetControlFlag() const { return m_iControlFlag; }
    void        SetFlipH(PxBool on) { m_bFlipH = on; }
    void        SetFlipV(PxBool on) { m_bFlipV = on; }
    PxBool      GetFlipH() const { return m_bFlipH; }
    PxBool      GetFlipV() const { return m_bFlipV; }
    void        SetPriority(PxSint32 p) { m_Priority = p; }
    PxSint32    GetPriority() const { return m_Priority; }

    // The screen depth of the 2-D draw: -1.01 - priority × 0.0001.
    static PxFloat32 PriorityDepth(PxSint32 priority) { return -1.01f - PxFloat32(priority) * 0.0001f; }
    // A library vertex colour (red in the low byte) times the colour factors,
    // each product truncated into 0..255, packed for the render system (alpha
    // in the top byte, then r, g, b).
    static PxUint32 ModulateColor(PxUint32 libColor, const DvColorReal& factor);

    PxBool      m_bFlipH = 0, m_bFlipV = 0;
    DvColorReal m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    ZtBlendMode m_BlendMode = ZT_BLEND_MODE_ONE;
    PxUint32    m_iControlFlag = 0;
    PxBool      m_bEnable = 1;
    PxBool      m_bVisible = 1;
    PxFloat32   m_fSleep = 0;
    PxVector    m_Pos{}, m_Scale{};   // kept for callers; drawing does not use them
    PxAngle     m_Rotate = 0;
    PxSint32    m_Priority = 5000;
    PxSint32    m_iNextBank = -1;
    CPtTextureCrops*  m_pPtTexture = nullptr;
    Pictrel::CScene*  m_pPtScene = nullptr;
    TPTTEXEXCHANGE    m_pTexExchange[PT_TEXEXCHANGE_CNT];

private:
    void DrawQueue(const ZtMatrixQNGL* mtx, bool is3D);
};
