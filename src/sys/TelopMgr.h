// Captions: short cell-sprite animations from a data bank, played once in the
// sprite render pass and held on their last frame until killed. The manager
// is one global task with four slots; each caption is its child task,
// addressed by a caller-chosen id. A cross-fade turns the current captions
// into undrawn sub captions and later kills them. The TelopMgr_ facade
// answers neutral values while no manager exists.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"
#include "csplayer.h"

class DvTexture;

struct STelopCreateParam {
    PxSint32 m_TelopID;      // the caller's id of the caption
    PxSint32 m_BankNo;       // the data bank
    PxSint32 m_CscNo;        // bank entry of the crop block
    PxSint32 m_CsaNo;        // bank entry of the scene block
    PxSint32 m_TexNo;        // bank entry of the texture
    PxSint32 m_AnimBankNo;   // animation bank of the scene to play
};

constexpr int TELOP_SLOT_NUM = 4;
constexpr int TELOP_RENDER_PASS = 32;   // the sprite pass

class CTelopBase : public VlTask {
public:
    // A child task of parent, registered in *slot (cleared again on deletion).
    CTelopBase(VlTask* parent, const STelopCreateParam& param, CTelopBase** slot);
    ~CTelopBase() override;
    void Main() override;
    void Draw() override;

    PxSint32 GetTelopID() const { return m_TelopID; }
    PxBool   IsTelopEnd() const { return m_EndFlag; }
    PxBool   GetDrawMode() const { return m_DrawMode; }   // 1 main (drawn), 0 sub
    void     SetSubDraw() { m_DrawMode = 0; }
    CPtPlayer& GetPlayer() { return m_CsPlayer; }

private:
    CPtPlayer        m_CsPlayer;
    CPtTextureCrops* m_pTextureCrops = nullptr;   // owned
    Pictrel::CScene* m_pScene = nullptr;          // owned; handed to the player only when it loaded
    DvTexture*       m_pTexture = nullptr;        // held by the data bank
    PxSint32         m_TelopID;
    CTelopBase**     m_ppTelop;
    PxBool           m_EndFlag = 0;
    PxBool           m_DrawMode = 1;
};

class CTelopMgr : public VlTask {
public:
    explicit CTelopMgr(VlTask* parent);
    ~CTelopMgr() override;
    void Main() override {}
    void Draw() override {}

    PxBool   CreateTelop(const STelopCreateParam& param);   // 0 when all four slots are taken
    PxSint32 NumTelopCnt() const;
    PxBool   IsAliveTheID(PxSint32 id) const;
    PxBool   IsEndTheID(PxSint32 id) const;
    PxBool   KillTelopAll();
    PxBool   KillTelopFromID(PxSint32 id);   // the lowest slot with that id
    void     StartCrossFade();
    void     FinishCrossFade();
    CTelopBase* GetTelop(int slot) const { return m_pTelop[slot]; }

private:
    CTelopBase* m_pTelop[TELOP_SLOT_NUM] = {};
};

extern CTelopMgr* pTelopMgr;

CTelopMgr* new_TelopMgr(VlTask* parent);
PxBool   TelopMgr_CreateTelop(const STelopCreateParam& param);   // 0 without a manager
PxSint32 TelopMgr_NumTelopCnt();                                 // -1
PxBool   TelopMgr_IsAliveTheID(PxSint32 id);                     // 0
PxBool   TelopMgr_IsEndTheID(PxSint32 id);                       // 0
PxBool   TelopMgr_KillTelopAll();                                // 0
PxBool   TelopMgr_KillTelopFromID(PxSint32 id);                  // 0
void     TelopMgr_StartCrossFade();
void     TelopMgr_FinishCrossFade();
