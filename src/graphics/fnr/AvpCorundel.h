// One loaded effect-data set: private copies of an effect-data chunk and its
// resource pack, the data instance over them and one running trunk per trunk
// record, restarted when they end if the set loops.
#pragma once
#include "FnkTrunk.h"
#include "PxChunk.h"
#include "PxTypes.h"

class FnkMomServer;
class FnkLightServer;
class QmkEssenceBase;
struct ZtMatrixQNGL;

// A trunk drawn the game's way: under light category 4, through the render
// pass's effect entry.
class CTrunk : public FnkTrunk {
public:
    CTrunk() : FnkTrunk(1.0f) {}
    void ServerDraw();
};

constexpr PxSint32 AVP_VIRTUAL_RESOURCE_MAX = 256;

class CAvpCorundel {
public:
    explicit CAvpCorundel(bool CreateTrunk);
    virtual ~CAvpCorundel();   // Release
    CAvpCorundel(const CAvpCorundel&) = delete;
    CAvpCorundel& operator=(const CAvpCorundel&) = delete;

    // Copies both chunks whole and runs the copies; the caller's stay untouched.
    // Effect data without trunks, or a virtual resource without data, stops the program.
    bool Load(PxChunk* pFbd, PxChunk* pFbr);
    void Release();
    void Restart();
    void Exec() { Exec(1.0f); }
    void Exec(float rate);
    void Draw();
    void PostExec();
    void SetMatrix(const ZtMatrixQNGL* m);
    void SetMessageCallBack(FnkMessageCallback cb);
    void SetAutoRestart(bool on) { m_bAutoRestart = on; }
    bool IsEnd();
    PxSint32 GetLoopNum() const { return m_LoopNum; }
    void SolveVirtualResource();

    FnkDataInst* GetDataInst() const { return m_pDataInst; }
    FnkMomServer* GetMomServer() const { return m_pMomServer; }
    FnkLightServer* GetLightServer() const { return m_pLightServer; }
    PxUint32 GetTrunkNum() const { return m_nTrunk; }
    FnkTrunk* GetTrunk(PxUint32 i) const { return m_ppTrunk && i < m_nTrunk ? m_ppTrunk[i] : nullptr; }
    bool IsDataReady() const { return m_bDataReady; }

private:
    FnkTrunk* StartTrunk(PxUint32 no);

    FnkTrunk**      m_ppTrunk = nullptr;   // runtime heap, owned
    PxUint32        m_nTrunk = 0;
    bool            m_bAutoRestart = true;
    FnkDataInst*    m_pDataInst = nullptr;
    void*           m_pNativeData = nullptr;
    FnkMomServer*   m_pMomServer = nullptr;
    FnkLightServer* m_pLightServer = nullptr;
    // Filled by a virtual-resource category, each viewed by its slot's type.
    QmkEssenceBase* m_pVirtualResource[AVP_VIRTUAL_RESOURCE_MAX] = {};
    PxUint32        m_pVirtualResourceType[AVP_VIRTUAL_RESOURCE_MAX];
    PxChunk*        m_pFbdBuf = nullptr;   // global heap, owned
    PxChunk*        m_pFbrBuf = nullptr;
    bool            m_bDataReady = false;
    FnkMessageCallback m_pCallBack = nullptr;
    bool            m_CreateTrunk;
    PxSint32        m_LoopNum = 0;
};
