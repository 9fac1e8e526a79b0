// The caption manager, its captions and the TelopMgr_ facade.
#include "TelopMgr.h"

#include "DataContainer.h"
#include "DataMgr.h"
#include "DvTexture.h"
#include "PxError.h"
#include "PxNumber.h"
#include "SysRenderPass.h"

// Plays captions through a manager task that keeps one pointer slot for each live caption.
// CreateTelop finds an empty slot and the new caption enters itself there; its destructor empties
// the slot again, so the slots are the only record of what is alive. Each caption loads its crop
// table and scene from the data bank, advances its player in Main and draws it in Draw. Kill
// requests go through the caption tasks and leave the slots alone. The free functions reach the
// manager through this pointer, which its constructor sets and its destructor clears.
CTelopMgr* pTelopMgr = nullptr;

// ---- captions ----------------------------------------------------------------------

namespace {

// The chunk data of a container entry of the kind, or null.
const CDataContainer* BankContainer(PxSint32 bank, PxSint32 no, PxUint32 kind)
{
    // The kind is checked before the cast, since the cast itself cannot tell whether the entry
    // really is a container.
    if (DataMgr_GetKind(bank, no) != kind) return nullptr;
    const auto* c = static_cast<const CDataContainer*>(DataMgr_GetData(bank, no));
    return c && c->GetData() ? c : nullptr;
}

}  // namespace

CTelopBase::CTelopBase(VlTask* parent, const STelopCreateParam& param, CTelopBase** slot)
    : VlTask(parent), m_TelopID(param.m_TelopID), m_ppTelop(slot)
{
    *m_ppTelop = this;
    const CDataContainer* csc = BankContainer(param.m_BankNo, param.m_CscNo, DATA_KIND_DCSC);
    const CDataContainer* csa = BankContainer(param.m_BankNo, param.m_CsaNo, DATA_KIND_DCSA);
    m_pTextureCrops = new CPtTextureCrops();
    m_pScene = new Pictrel::CScene();
    const bool cropsOk = csc && m_pTextureCrops->LoadFromPointer(csc->GetData(), csc->GetDataSize());
    const bool sceneOk = csa && m_pScene->LoadFromPointer(csa->GetData(), csa->GetDataSize());
    const PxUint32 texKind = DataMgr_GetKind(param.m_BankNo, param.m_TexNo);
    if (texKind == DATA_KIND_DTEX || texKind == DATA_KIND_DTSF || texKind == DATA_KIND_DTTB) {
        m_pTexture = static_cast<DvTexture*>(DataMgr_GetData(param.m_BankNo, param.m_TexNo));
    }
    // The texture stays null when the entry is of none of the three texture kinds; that alone does
    // not stop the scene from being set up.
    m_pTextureCrops->SetTexture(m_pTexture);
    // The animation bank number comes from the caller, so it is checked against the loaded scene.
    // The player receives the scene only in this branch, and Main uses its presence to tell
    // whether there is anything to play.
    if (cropsOk && sceneOk && param.m_AnimBankNo >= 0 && param.m_AnimBankNo < m_pScene->GetAnimBankCount()) {
        m_CsPlayer.SetPtTextures(m_pTextureCrops);
        m_CsPlayer.SetPtScene(m_pScene);
        m_CsPlayer.InitializeScene();
        m_CsPlayer.SetLoop(PX_FALSE);
        m_CsPlayer.SetAnimBankNo(param.m_AnimBankNo);
        m_CsPlayer.SetSpeed(1.0f);
        m_CsPlayer.SetFrame(0);
    } else {
        // A caption without its data stays, draws nothing and never ends.
        PxErrorPrint("TelopMgr: caption %d has no scene, crop table or anim bank %d in bank %d", param.m_TelopID,
                     param.m_AnimBankNo, param.m_BankNo);
    }
    SetReady();
}

CTelopBase::~CTelopBase()
{
    // The player is detached first, because it holds pointers to the crop table and scene that are
    // deleted next.
    m_CsPlayer.SetPtScene(nullptr);
    m_CsPlayer.SetPtTextures(nullptr);
    delete m_pTextureCrops;
    delete m_pScene;
    // The slot is cleared only while it still points here, so a later occupant would not be lost.
    if (*m_ppTelop == this) *m_ppTelop = nullptr;
}

// Steps the player by one frame per call. With an end frame of 30, the end flag is set once the
// frame reaches 29, and it is not reset afterwards.
void CTelopBase::Main()
{
    if (!m_CsPlayer.GetScene()) return;
    m_CsPlayer.NextFrameSkip(1.0f);
    m_CsPlayer.CalcScene(PX_FALSE);
    // The end frame comes from the scene's file as any int.
    if (m_CsPlayer.GetFrame() >= PxFloat32(PxSubSat(m_CsPlayer.GetEndFrame(), 1))) m_EndFlag = 1;
}

void CTelopBase::Draw()
{
    if (!m_DrawMode || !SysRenderPass_IsEnableRender(TELOP_RENDER_PASS)) return;
    if (!SysRenderPass_SetEnv(TELOP_RENDER_PASS)) return;
    m_CsPlayer.Draw(&PX_UNIT_MATRIX);
}

// ---- manager -----------------------------------------------------------------------

CTelopMgr::CTelopMgr(VlTask* parent) : VlTask(parent) { pTelopMgr = this; }

CTelopMgr::~CTelopMgr()
{
    if (pTelopMgr == this) pTelopMgr = nullptr;
}

PxBool CTelopMgr::CreateTelop(const STelopCreateParam& param)
{
    for (CTelopBase*& slot : m_pTelop) {
        if (!slot) {
            // The pointer is not kept here because the constructor writes it into the slot.
            // Success means that a slot was found; a caption whose data failed to load counts as
            // well.
            new CTelopBase(this, param, &slot);
            return PX_TRUE;
        }
    }
    return PX_FALSE;
}

PxSint32 CTelopMgr::NumTelopCnt() const
{
    PxSint32 n = 0;
    for (const CTelopBase* t : m_pTelop) n += t ? 1 : 0;
    return n;
}

PxBool CTelopMgr::IsAliveTheID(PxSint32 id) const
{
    for (const CTelopBase* t : m_pTelop) {
        if (t && t->GetTelopID() == id) return PX_TRUE;
    }
    return PX_FALSE;
}

// An unknown id answers false just like a running caption; IsAliveTheID tells the two apart. Ids
// may be shared, and one ended caption with the id is enough.
PxBool CTelopMgr::IsEndTheID(PxSint32 id) const
{
    for (const CTelopBase* t : m_pTelop) {
        if (t && t->GetTelopID() == id && t->IsTelopEnd()) return PX_TRUE;
    }
    return PX_FALSE;
}

// A killed caption keeps its slot, and is still counted, until its destructor runs.
PxBool CTelopMgr::KillTelopAll()
{
    PxBool any = PX_FALSE;
    for (CTelopBase* t : m_pTelop) {
        if (t) {
            t->Kill();
            any = PX_TRUE;
        }
    }
    return any;
}

PxBool CTelopMgr::KillTelopFromID(PxSint32 id)
{
    for (CTelopBase* t : m_pTelop) {
        if (t && t->GetTelopID() == id) {
            t->Kill();
            return PX_TRUE;
        }
    }
    return PX_FALSE;
}

// With A and B showing, this turns both into sub captions. A caption C created afterwards starts
// in main mode, so FinishCrossFade kills A and B and leaves C. The old captions hold their slots
// meanwhile, so C needs a free one.
void CTelopMgr::StartCrossFade()
{
    for (CTelopBase* t : m_pTelop) {
        if (t && t->GetDrawMode()) t->SetSubDraw();
    }
}

void CTelopMgr::FinishCrossFade()
{
    for (CTelopBase* t : m_pTelop) {
        if (t && !t->GetDrawMode()) t->Kill();
    }
}

// ---- facade ------------------------------------------------------------------------

CTelopMgr* new_TelopMgr(VlTask* parent) { return new CTelopMgr(parent); }

PxBool TelopMgr_CreateTelop(const STelopCreateParam& param) { return pTelopMgr ? pTelopMgr->CreateTelop(param) : PX_FALSE; }
// The -1 keeps a missing manager apart from a manager with no captions, which answers 0.
PxSint32 TelopMgr_NumTelopCnt() { return pTelopMgr ? pTelopMgr->NumTelopCnt() : -1; }
PxBool TelopMgr_IsAliveTheID(PxSint32 id) { return pTelopMgr ? pTelopMgr->IsAliveTheID(id) : PX_FALSE; }
PxBool TelopMgr_IsEndTheID(PxSint32 id) { return pTelopMgr ? pTelopMgr->IsEndTheID(id) : PX_FALSE; }
PxBool TelopMgr_KillTelopAll() { return pTelopMgr ? pTelopMgr->KillTelopAll() : PX_FALSE; }
PxBool TelopMgr_KillTelopFromID(PxSint32 id) { return pTelopMgr ? pTelopMgr->KillTelopFromID(id) : PX_FALSE; }
void TelopMgr_StartCrossFade()
{
    if (pTelopMgr) pTelopMgr->StartCrossFade();
}
void TelopMgr_FinishCrossFade()
{
    if (pTelopMgr) pTelopMgr->FinishCrossFade();
}
