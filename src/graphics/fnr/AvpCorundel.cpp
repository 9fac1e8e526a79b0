/*
 * Loads an effect-data chunk with an optional resource chunk, and runs, draws and restarts the
 * trunks made from it. Load copies both chunks, builds a data instance over the copies, checks its
 * virtual resources and then starts one trunk per trunk record. Exec advances the trunks, Draw
 * submits them, and PostExec finishes the step and replaces ended trunks when looping is on.
 * Trunks refer to the data instance and that refers to the copied chunks, so Release tears them
 * down in that order. Without trunks these calls have nothing to run, and IsEnd answers true.
 */
#include "AvpCorundel.h"

#include "DebugInfo.h"
#include "DvEnv.h"
#include "DvFennlow.h"
#include "FnkData.h"
#include "LightMgr.h"
#include "PxError.h"
#include "PxHeap.h"
#include "PxTimer.h"
#include "QmkEnv.h"
#include "QmkEssence.h"
#include "QmkHeap.h"
#include "fnr/FnvMgr.h"

#include <cstring>

namespace {

constexpr PxUint32 kTypeModel = PX_TAG('Q', 'H', 'O', 'B');
constexpr PxUint32 kTypeTexList = PX_TAG('Q', 'H', 'T', 'L');
constexpr PxUint32 kTypeMotion = PX_TAG('Q', 'H', 'M', 'O');
constexpr PxUint32 kTypeCamera = PX_TAG('Q', 'H', 'C', 'A');
constexpr PxUint64 kLoadWarnMicro = 2000;

// A private copy of the whole chunk (header and data) from the global heap.
PxChunk* CopyChunk(const PxChunk* src)
{
    if (!src) return nullptr;
    // Widened to size_t before adding, so the sum of the two sizes is not limited to 32 bits where
    // size_t is wider.
    const size_t bytes = size_t(src->GetHeadSize()) + src->GetSize();
    auto* copy = static_cast<PxChunk*>(PxHeapAlloc(bytes));
    if (copy) std::memcpy(copy, src, bytes);
    return copy;
}

QmChunk* AsQm(PxChunk* c) { return reinterpret_cast<QmChunk*>(c); }
QmUint32 WholeSize(const PxChunk* c) { return c->GetHeadSize() + c->GetSize(); }

// The scene-runtime environment of the current render pass.
void UseCurrentQmkEnv()
{
    // Without a pass environment, or when the pass has no scene-runtime environment, the one
    // already set stays in force.
    if (DvEnv* env = DvEnvGet())
        if (QmkEnv* q = env->GetQmkEnv()) QmkEnvSet(q);
}

}  // namespace

void CTrunk::ServerDraw()
{
    if (DebugInfo.fnrNoExec) return;
    LightMgr_SetLightScene(4);
    DvFennlowDraw(this);
}

CAvpCorundel::CAvpCorundel(bool CreateTrunk) : m_pMomServer(GetFnkMomServer()), m_CreateTrunk(CreateTrunk)
{
    for (PxUint32& type : m_pVirtualResourceType) type = kTypeModel;
}

CAvpCorundel::~CAvpCorundel() { Release(); }

// Load, PostExec and Restart all make trunks here, so a restarted trunk gets the same data, record
// number and servers as the first. The message callback is not part of this; the caller sets it
// afterwards.
FnkTrunk* CAvpCorundel::StartTrunk(PxUint32 no)
{
    auto* trunk = new FnkTrunk(1.0f);
    trunk->Start(m_pDataInst, no, nullptr, m_pMomServer, m_pLightServer);
    return trunk;
}

bool CAvpCorundel::Load(PxChunk* pFbd, PxChunk* pFbr)
{
    const PxUint64 start = PxTimerGetCount();
    // Also clears the message callback, so one set before Load is lost and has to be set again
    // after it.
    Release();
    m_pFbdBuf = CopyChunk(pFbd);
    m_pFbrBuf = CopyChunk(pFbr);
    if (!m_pFbdBuf) {
        PxErrorPrint("CAvpCorundel::Load ERROR");
        _pxErrorAssertStop("0", "sys/fnr/avp_corundel", 166);
    }
    // The instance is given the copy's own memory, so m_pFbdBuf has to stay allocated until the
    // instance is deleted.
    m_pDataInst = new FnkDataInst(AsQm(m_pFbdBuf), WholeSize(m_pFbdBuf), 0, 0);
    m_pNativeData = m_pFbdBuf;
    if (m_pDataInst->GetTrunkDataNum() == 0) {
        delete m_pDataInst;
        m_pDataInst = nullptr;
        PxErrorPrint("CAvpCorundel::Load ERROR");
        _pxErrorAssertStop("0", "sys/fnr/avp_corundel", 166);
    }
    // Attached before SolveVirtualResource, which reports resources that still have no data.
    if (m_pFbrBuf) m_pDataInst->AttachResource(AsQm(m_pFbrBuf), WholeSize(m_pFbrBuf));
    SolveVirtualResource();
    if (m_CreateTrunk) {
        m_nTrunk = m_pDataInst->GetTrunkDataNum();
        m_ppTrunk = static_cast<FnkTrunk**>(QmkHeapAlloc(sizeof(FnkTrunk*) * m_nTrunk));
        // A failed allocation leaves a count of zero, so no loop indexes the null array.
        if (!m_ppTrunk) m_nTrunk = 0;
        for (PxUint32 i = 0; i < m_nTrunk; ++i) m_ppTrunk[i] = StartTrunk(i);
    }
    m_bDataReady = true;
    m_LoopNum = 0;
    const PxUint64 us = PxTimerCountToMicro(PxTimerGetCount() - start);
    if (us > kLoadWarnMicro) PxErrorPrint("CAvpCorundel::Load():LOAD over!!(%d[us])", int(us));
    return true;
}

void CAvpCorundel::SolveVirtualResource()
{
    if (!m_pDataInst) return;
    const QmSint32* ids = m_pDataInst->GetVirtualResourceId();
    if (!ids) return;
    for (QmUint32 i = 0; i < m_pDataInst->GetResourceNum(); ++i) {
        const QmSint32 id = ids[i];
        // A negative id marks a resource that is not virtual, and one that already has data needs
        // nothing. An id packs three numbers: 2030004 is category 2, resource 3, parts 4.
        if (id < 0 || m_pDataInst->GetResourcePtr(i)) continue;
        // No virtual-resource category exists to supply it.
        PxErrorPrint("[Fatal error] A category was not found in the virtual resource.");
        PxErrorPrint("ID: %d (categoryID: %d, resourceID: %d, partsID: %d)", id, id / 1000000,
                     (id % 1000000) / 10000, id % 10000);
        _pxErrorAssertStop("0", __FILE__, __LINE__);
    }
}

void CAvpCorundel::Release()
{
    for (PxSint32 i = 0; i < AVP_VIRTUAL_RESOURCE_MAX; ++i) {
        QmkEssenceBase* res = m_pVirtualResource[i];
        if (!res) continue;
        // Detached from the data it shares with its category, then deleted.
        switch (m_pVirtualResourceType[i]) {
        case kTypeModel: {
            auto* mdl = static_cast<QmkEssenceModel*>(res);
            mdl->m_pModel = nullptr;
            mdl->m_pModelSrc = nullptr;
            break;
        }
        case kTypeTexList: static_cast<QmkEssenceTextureBase*>(res)->m_pTexList = nullptr; break;
        case kTypeMotion: static_cast<QmkEssenceMotion*>(res)->m_pMotion = nullptr; break;
        case kTypeCamera: static_cast<QmkEssenceCameraMotion*>(res)->m_pMotion = nullptr; break;
        // A slot of another type is left as it is, neither deleted nor cleared.
        default: continue;
        }
        delete res;
        m_pVirtualResource[i] = nullptr;
    }
    for (PxUint32 i = 0; i < m_nTrunk; ++i) delete m_ppTrunk[i];
    if (m_ppTrunk) QmkHeapFree(m_ppTrunk);
    m_ppTrunk = nullptr;
    m_nTrunk = 0;
    delete m_pDataInst;
    m_pDataInst = nullptr;
    // Only a second pointer to m_pFbdBuf, so it is cleared here and the memory is freed once,
    // below.
    m_pNativeData = nullptr;
    m_bDataReady = false;
    m_pCallBack = nullptr;
    if (m_pFbdBuf) PxHeapFree(m_pFbdBuf);
    if (m_pFbrBuf) PxHeapFree(m_pFbrBuf);
    m_pFbdBuf = m_pFbrBuf = nullptr;
}

void CAvpCorundel::Exec(float rate)
{
    // Done before the readiness test, so the environment is switched even when no trunk runs.
    UseCurrentQmkEnv();
    if (!m_bDataReady || !m_ppTrunk) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) m_ppTrunk[i]->ServerExec(rate);
}

void CAvpCorundel::Draw()
{
    if (DebugInfo.fnrNoExec || !m_bDataReady || !m_ppTrunk) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) {
        // Set again for each trunk, so no trunk depends on the light scene left by the previous
        // draw.
        LightMgr_SetLightScene(4);
        DvFennlowDraw(m_ppTrunk[i]);
    }
}

void CAvpCorundel::PostExec()
{
    if (!m_ppTrunk) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) {
        // The end is read before ServerPostExec, and the trunk still gets that call before it is
        // replaced. m_LoopNum rises per replaced trunk: three trunks ending in one frame add 3,
        // whereas Restart adds 1 for the whole set.
        const bool restart = m_bAutoRestart && m_ppTrunk[i]->IsEnd();
        m_ppTrunk[i]->ServerPostExec();
        if (!restart) continue;
        delete m_ppTrunk[i];
        m_ppTrunk[i] = StartTrunk(i);
        ++m_LoopNum;
        m_ppTrunk[i]->SetMessageCallBack(m_pCallBack);
    }
}

void CAvpCorundel::Restart()
{
    if (!m_bDataReady || !m_ppTrunk) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) {
        delete m_ppTrunk[i];
        m_ppTrunk[i] = StartTrunk(i);
        m_ppTrunk[i]->SetMessageCallBack(m_pCallBack);
    }
    ++m_LoopNum;
}

// Reaches only the trunks that exist now; PostExec and Restart do not pass the matrix on to the
// trunks they create.
void CAvpCorundel::SetMatrix(const ZtMatrixQNGL* m)
{
    if (!m_ppTrunk || !m) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) {
        m_ppTrunk[i]->SetMasterMatrix(reinterpret_cast<const QmMatrix*>(m));
        m_ppTrunk[i]->SetCoordinateObject(nullptr);
    }
}

void CAvpCorundel::SetMessageCallBack(FnkMessageCallback cb)
{
    // Stored even when no trunk exists, because PostExec and Restart hand it to each replacement
    // trunk.
    m_pCallBack = cb;
    if (!m_bDataReady || !m_ppTrunk) return;
    for (PxUint32 i = 0; i < m_nTrunk; ++i) m_ppTrunk[i]->SetMessageCallBack(cb);
}

bool CAvpCorundel::IsEnd()
{
    if (!m_bDataReady || !m_ppTrunk || m_nTrunk == 0) return true;
    bool end = true;
    // IsEnd stands left of the &&, so every trunk is asked even after one has answered false.
    for (PxUint32 i = 0; i < m_nTrunk; ++i) end = m_ppTrunk[i]->IsEnd() && end;
    return end;
}
