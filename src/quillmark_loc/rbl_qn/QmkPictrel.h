// The cell-sprite library bound to the scene runtime: resources holding a
// sprite scene ("SCNE") or a crop table ("TEXC") read from "DBLK" data
// blocks, the player CPtPlayerQM (colour, blend, flips, bank switching) with
// its drawing subclass CPtPlayerQN (the draw queue as textured screen quads),
// and the sprite renderable SpanglePictrel (id 4). The game's effect runtime
// start-up registers the factory under "DBLK" and the renderable.
#pragma once
#include "Draw/qnTexture.h"
#include "QmkServer.h"
#include "QmkSpangleBase.h"
#include "ptl_data.h"
#include "ptl_player.h"

constexpr QmUint32 QMK_TAG_SCNE = QMK_TAG('S', 'C', 'N', 'E');
constexpr QmUint32 QMK_TAG_TEXC = QMK_TAG('T', 'E', 'X', 'C');
constexpr QmUint32 QMK_PICTREL_CONTROL_BLEND = 0x1;  // m_BlendMode for every face

// A crop table with the texture list its texture numbers index.
class CPtTextureCropsQM : public Pictrel::CTexCrops {
public:
    CPtTextureCropsQM() = default;
    CPtTextureCropsQM(const void* block, size_t bytes) : Pictrel::CTexCrops(block, bytes) {}
    void  SetTexture(void* list) { m_Texture = static_cast<QNS_TEXLIST*>(list); }
    void* GetTexture() const { return m_Texture; }

private:
    QNS_TEXLIST* m_Texture = nullptr;  // not owned
};

// The resources own their object (general allocation) and build it over the
// chunk's data in place: the chunk outlives them.
class QmkEssencePictrelPTA : public QmkEssenceBase {
public:
    QmkEssencePictrelPTA() = default;
    ~QmkEssencePictrelPTA() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_SCNE; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // tag "SCNE"; 1

    void*            m_pData = nullptr;
    Pictrel::CScene* m_pScene = nullptr;
};

class QmkEssencePictrelPTC : public QmkEssenceBase {
public:
    QmkEssencePictrelPTC() = default;
    ~QmkEssencePictrelPTC() override;
    QmUint32 GetMatchingId() override { return QMK_TAG_TEXC; }
    QmUint32 AttachChunkData(QmChunk* chunk) override;  // tag "TEXC"; 1

    void*              m_pData = nullptr;
    CPtTextureCropsQM* m_pTexCrops = nullptr;
};

// "DBLK" chunks: the block type is the data's second word; "TEXC" and "SCNE"
// make their resource, any other type (or a chunk too short for it) null.
QmkEssenceBase* SetUpQNPictrelInstance(QmChunk* chunk);

struct TPTTEXEXCHANGE_QM {
    QmSint32 queueno;  // -1 free
    void*    texture;
    QmUint32 flipv, fliph;
};
constexpr int QMK_PT_TEXEXCHANGE_CNT = 4;

class CPtPlayerQM : public Pictrel::CSpritePlayer {
public:
    CPtPlayerQM();
    ~CPtPlayerQM() override = default;

    void Initialize(CPtTextureCropsQM* tex, Pictrel::CScene* scn, QmUint32 loop, QmFloat32 speed, QmSint32 priority);
    void SetPtTextures(CPtTextureCropsQM* tex);
    void SetPtScene(Pictrel::CScene* scn);
    void Draw(QmMatrix* matrix) { _DrawProcess(0, matrix); }
    void Draw3D(QmMatrix* matrix) { _DrawProcess(1, matrix); }

    QmSint32 GetEndFrame() const;  // of the current bank; -1 without a scene
    void     SetNextAnimBank(QmSint32 bank);  // looping off until it takes over
    QmSint32 GetNextAnimBank() const { return m_iNextBank; }
    void     CancelNextAnimBank() { m_iNextBank = -1; }
    void     SkipAnimation();  // the pending bank now, looping; the frame at its end
    void     NextFrameSkip(QmFloat32 rate);

    void RegistTextureExchange(int no, QmSint32 queueno, void* tex, QmUint32 flipv, QmUint32 fliph);  // no 0..3
    void CancelTextureExchange(int no);
    const TPTTEXEXCHANGE_QM& GetTextureExchange(int no) const { return m_pTexExchange[no]; }

    void             SetColor(const QmColorReal& c) { m_Color = c; }
    const QmColorReal& GetColor() const { return m_Color; }
    void SetColorR(QmFloat32 v) { m_Color._r = v; }
    void SetColorG(QmFloat32 v) { m_Color._g = v; }
    void SetColorB(QmFloat32 v) { m_Color._b = v; }
    void SetColorA(QmFloat32 v) { m_Color._a = v; }
    QmFloat32 GetColorR() const { return m_Color._r; }
    QmFloat32 GetColorG() const { return m_Color._g; }
    QmFloat32 GetColorB() const { return m_Color._b; }
    QmFloat32 GetColorA() const { return m_Color._a; }
    void         SetBlendMode(QmkBlendType b) { m_BlendMode = b; }
    QmkBlendType GetBlendMode() const { return m_BlendMode; }
    void     SetControlFlag(QmUint32 f) { m_iControlFlag |= f; }
    void     ResetControlFlag(QmUint32 f) { m_iControlFlag &= ~f; }
    QmUint32 GetControlFlag() const { return m_iControlFlag; }
    void   SetFlipH(QmBool f) { m_bFlipH = f; }
    void   SetFlipV(QmBool f) { m_bFlipV = f; }
    QmBool GetFlipH() const { return m_bFlipH; }
    QmBool GetFlipV() const { return m_bFlipV; }
    void     SetPriority(QmSint32 p) { m_Priority = p; }
    QmSint32 GetPriority() const { return m_Priority; }

protected:
    virtual void _DrawProcess(QmUint32 draw3d, QmMatrix* matrix);

    QmBool             m_bFlipH, m_bFlipV;
    QmColorReal        m_Color;
    QmkBlendType       m_BlendMode;
    QmUint32           m_iControlFlag;
    QmVector           m_Pos, m_Scale;
    QmAngle            m_Rotate;
    QmSint32           m_Priority;
    QmSint32           m_iNextBank;
    CPtTextureCropsQM* m_pPtTexture;
    Pictrel::CScene*   m_pPtScene;
    TPTTEXEXCHANGE_QM  m_pTexExchange[QMK_PT_TEXEXCHANGE_CNT];
};

class CPtPlayerQN : public CPtPlayerQM {
public:
    CPtPlayerQN() = default;
    ~CPtPlayerQN() override = default;

protected:
    // Each valid, visible queue entry as a textured screen quad (the
    // parallelogram of its first three corners) under the matrix's scale and
    // translation.
    void _DrawProcess(QmUint32 draw3d, QmMatrix* matrix) override;
};

class SpanglePictrel : public QmkSpangleBase {
public:
    SpanglePictrel() = default;
    ~SpanglePictrel() override;  // the player; scene and crop table are the resources'

    // "SCNE", "TEXC" (its texture reset), "TEX " (the crop table's texture);
    // the player is made once scene, crop table and texture are there. 1.
    QmUint32  AttachResource(QmkEssenceBase* resource) override;
    void      ServerDraw(uint8_t trans_type) override;  // the player at the renderable's matrix
    void      SetMotionFrame(QmFloat32 frame) override;  // frame set, scene calculated
    void      SetMotionFrame(QmUint32 type, QmFloat32 frame) override { SetMotionFrame(frame); (void)type; }
    void      SetPictrelActionNo(QmUint32 bank) override;
    QmFloat32 GetPictrelMotionMaxFrame() override;  // end frame of bank 0; 0 without a scene

    CPtPlayerQN* GetPlayer() const { return m_pPTPlayer; }

    static QmkSpangleBase* SetUp();
    static QmUint32        GetId() { return 4; }

private:
    CPtPlayerQN*       m_pPTPlayer = nullptr;
    CPtTextureCropsQM* m_pTexture = nullptr;
    Pictrel::CScene*   m_pScene = nullptr;
};
