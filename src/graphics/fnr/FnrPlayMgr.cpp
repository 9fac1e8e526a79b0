/*
 * Runs effect plays as tasks under one manager whose slot array is the state the functions here
 * share. A request is copied into a play, whose constructor loads a set or starts a trunk and
 * takes the first step at once; later steps go through Pre, Draw and Post. A play ends through
 * Vanish, which empties its own slot, so the functions that look plays up by id scan only the
 * filled slots. Messages raised by the running effects come back through a single callback that
 * turns them into sounds, voices and captions.
 */
#include "FnrPlayMgr.h"

#include "DataContainer.h"
#include "DataMgr.h"
#include "DvEnv.h"
#include "DvQnShader.h"
#include "EnvMgr.h"
#include "FrameRateMgr.h"
#include "LightMgr.h"
#include "PauseMgr.h"
#include "PxError.h"
#include "PxMatrix.h"
#include "QmkEnv.h"
#include "ReflectMgr.h"
#include "ShaderMgr.h"
#include "SubTitleMgr.h"
#include "SysExecOpt.h"
#include "shadow/ShadowMgr.h"
#include "sound/SoundMgr.h"

CFnrPlayMgr* pFnrPlayMgr = nullptr;

namespace {

const FNRSND_TABLE FnrSndTable[] = {{0, 0}};
const FNRSND_TABLE FnrVoiceTable[] = {{0, 0}};

// Linear search in which the first of several equal numbers wins; the result points into the table
// itself.
const FNRSND_TABLE* Find(const FNRSND_TABLE* table, size_t n, int fnrno)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].fnrno == fnrno) return &table[i];
    return nullptr;
}

// The chunk of a bank entry of the kind; null for an entry of another kind
// (a model or motion there is an object of its own, not a chunk container).
PxChunk* BankChunk(PxSint32 bank, PxSint32 index, PxUint32 kind)
{
    // The kind has to be tested before the cast, because static_cast does no check of its own at
    // run time.
    if (DataMgr_GetKind(bank, index) != kind) return nullptr;
    auto* c = static_cast<CDataContainer*>(DataMgr_GetData(bank, index));
    return c ? c->GetChunk() : nullptr;
}

// Makes the pass current with an identity matrix, and its scene-runtime environment.
DvEnv* UseEnv(PxSint32 envNo)
{
    DvEnv* env = EnvMgr_GetEnvPtr(envNo);
    DvEnvSet(env);
    if (!env) return nullptr;
    env->SetCurrentMatrix(&PX_UNIT_MATRIX);
    // A pass without a runtime environment leaves the one set before it in force.
    if (QmkEnv* q = env->GetQmkEnv()) QmkEnvSet(q);
    return env;
}

}  // namespace

// ---- play ---------------------------------------------------------------------------

CFnrPlayBase::CFnrPlayBase(VlTask* parentTask, const SFnrPlayCreateParam* param, CFnrPlayBase** ppSlot)
    : VlTask(parentTask), m_FnrParam(*param), m_ppFnrPlay(ppSlot)
{
    m_Pos = PxVector(param->m_PosX, param->m_PosY, param->m_PosZ, 1.0f);
    m_Rot = PxRotation(param->m_RotX, param->m_RotY, param->m_RotZ);
    if (m_FnrParam.m_PlayType == 0) {
        // The flag table is global state that has to be in place while the set loads. Afterwards
        // the default table is put back, not whichever table was current before.
        DvQnSetShaderFlagTable(GetDrawObjShaderFlagTbl(1));
        m_Corundel = new CAvpCorundel(true);
        m_Corundel->SetAutoRestart(m_FnrParam.m_LoopFlag);
        PxChunk* fbr = BankChunk(m_FnrParam.m_BankNo, m_FnrParam.m_FbrNo, DATA_KIND_FBRS);
        PxChunk* fbd = BankChunk(m_FnrParam.m_BankNo, m_FnrParam.m_FbdNo, DATA_KIND_FBDA);
        m_Corundel->Load(fbd, fbr);
        DvQnSetShaderFlagTable(GetDefaultDrawObjShaderFlagTbl());
        m_Corundel->SetMessageCallBack(FnrPlyMgr_MessageCallback);
    } else if (m_FnrParam.m_PlayType == 1) {
        StartTrunk();
    }
    // The first step is taken during construction, so a short effect can already reach Vanish
    // here. CreateFnrPlay therefore tests CheckKill before it stores the pointer. A paused or
    // sleeping play skips this step.
    Pre();
}

CFnrPlayBase::~CFnrPlayBase()
{
    delete m_Corundel;
    delete m_Trunk;
}

void CFnrPlayBase::StartTrunk()
{
    // The set is borrowed and never deleted here. Post calls this method again for each loop of
    // the trunk, so the set must outlive the play.
    CAvpCorundel* set = m_FnrParam.m_pCorundel;
    m_Trunk = new CTrunk;
    if (set) m_Trunk->Start(set->GetDataInst(), PxUint32(m_FnrParam.m_FbeID), nullptr, set->GetMomServer(),
                            set->GetLightServer());
    m_Trunk->SetMessageCallBack(FnrPlyMgr_MessageCallback);
}

// Pre, Draw and Post all ask here, so setting the cross-fade flag moves stepping and drawing to
// the other pass together.
PxSint32 CFnrPlayBase::RunEnv() const { return m_CrossFadeFlag ? ENV_ID_GAMEPRE : m_FnrParam.m_EnvNo; }

void CFnrPlayBase::Pre()
{
    if (!g_CPauseMgr.CheckLevel(1) || m_FnrParam.m_SleepFlag) return;
    PxMatrix m;
    PxMatrixUnit(m);
    PxMatrixTranslate(m, m_Pos);
    PxMatrixRotate(m, m_Rot);
    UseEnv(RunEnv());
    const float rate = FrameRateMgr_GetDiffByVcntf();
    if (m_Corundel) {
        m_Corundel->SetMatrix(&m);
        m_Corundel->Exec(rate);
        // A looping set restarts by itself through SetAutoRestart. Vanish deletes the set, so
        // nothing after this call may use m_Corundel.
        if (m_Corundel->IsEnd() && !m_FnrParam.m_LoopFlag) Vanish();
    } else if (m_Trunk) {
        m_Trunk->SetMasterMatrix(reinterpret_cast<const QmMatrix*>(&m));
        m_Trunk->ServerExec(rate);
        // An ended trunk that loops is left as it is here; Post replaces it with a new one.
        if (m_Trunk->IsEnd() && !m_FnrParam.m_LoopFlag) Vanish();
    }
}

void CFnrPlayBase::DrawInto(PxSint32 envNo)
{
    if (!UseEnv(envNo)) return;
    if (m_Corundel) m_Corundel->Draw();
    if (m_Trunk) m_Trunk->ServerDraw();
}

void CFnrPlayBase::Draw()
{
    // Only sleep is tested, not the pause level, so a paused play is still drawn in the state of
    // its last step.
    if (m_FnrParam.m_SleepFlag) return;
    LightMgr_SetLightScene(4);
    // Each DrawInto changes the current pass, so the caller's pass is kept and put back at the
    // end.
    DvEnv* previous = DvEnvGet();
    DrawInto(RunEnv());
    // This tests the requested pass, not RunEnv, so a game-pass play still reaches the reflections
    // and shadows while it cross-fades.
    if (m_FnrParam.m_EnvNo == ENV_ID_GAME) {
        for (PxSint32 ref = 0; ref < 3; ++ref) {
            PxSint32 envNo = 0, kind = 0;
            // Only reflections with bit 8 in their kind take effects: a kind of 12 passes, a kind
            // of 7 does not.
            if (ReflectMgr_IsReflect(ref, &envNo, &kind, nullptr) && (kind & 8)) DrawInto(envNo);
        }
        if (SysIsExecOpt(0) || SysIsExecOpt(1)) {
            for (PxSint32 map = 0; map < 2; ++map)
                if (ShadowMgr_IsEnable(map)) DrawInto(ENV_ID_SHADOW0 + map);
        }
    }
    DvEnvSet(previous);
}

void CFnrPlayBase::Post()
{
    if (!g_CPauseMgr.CheckLevel(1) || m_FnrParam.m_SleepFlag) return;
    UseEnv(RunEnv());
    if (m_Corundel) {
        m_Corundel->PostExec();
    } else if (m_Trunk) {
        // The end state is read before ServerPostExec runs, so the decision rests on what Pre left
        // behind.
        const bool restart = m_Trunk->IsEnd() && m_FnrParam.m_LoopFlag;
        m_Trunk->ServerPostExec();
        if (restart) {
            delete m_Trunk;
            m_Trunk = nullptr;
            StartTrunk();
            ++m_LoopNum;
        }
    }
}

VlTask* CFnrPlayBase::Kill()
{
    // The trunk is freed now rather than in the destructor; the null makes the later delete there
    // harmless.
    delete m_Trunk;
    m_Trunk = nullptr;
    return VlTask::Kill();
}

void CFnrPlayBase::Vanish()
{
    // The slot is emptied first and the link to it then dropped, so a second call cannot clear a
    // slot that a newer play has taken.
    if (m_ppFnrPlay) *m_ppFnrPlay = nullptr;
    m_ppFnrPlay = nullptr;
    delete m_Corundel;
    m_Corundel = nullptr;
    Kill();
}

void CFnrPlayBase::SendMessage(int msgid)
{
    // Sleep halts Pre, Draw and Post alike, so the effect resumes from where it stopped. Other
    // message numbers are ignored.
    if (msgid == 0) m_FnrParam.m_SleepFlag = true;
    else if (msgid == 1) m_FnrParam.m_SleepFlag = false;
}

PxSint32 CFnrPlayBase::GetFnrPlayLoopNum() const
{
    if (m_FnrParam.m_PlayType == 0) return m_Corundel ? m_Corundel->GetLoopNum() : 0;
    if (m_FnrParam.m_PlayType == 1) return m_LoopNum;
    return 0;
}

// ---- manager ------------------------------------------------------------------------

CFnrPlayMgr::CFnrPlayMgr(VlTask* parentTask) : VlTask(parentTask) { pFnrPlayMgr = this; }

CFnrPlayMgr::~CFnrPlayMgr()
{
    // The test keeps a newer manager registered when an older one is destroyed after it.
    if (pFnrPlayMgr == this) pFnrPlayMgr = nullptr;
}

bool CFnrPlayMgr::CreateFnrPlay(const SFnrPlayCreateParam* param)
{
    for (CFnrPlayBase*& slot : m_pFnrPlay) {
        if (slot) continue;
        // A play whose effect ends in its first step is gone before it is stored.
        CFnrPlayBase* play = new CFnrPlayBase(this, param, &slot);
        if (!play->CheckKill()) slot = play;
        // True means a free slot was found; the play may already have ended in its first step.
        return true;
    }
    return false;
}

void new_FnrPlayMgr(VlTask* parentTask) { new CFnrPlayMgr(parentTask); }

bool FnrPlyMgr_CreateFnrPlay(SFnrPlayCreateParam* param)
{
    // A missing manager or a null request also gives false.
    return pFnrPlayMgr && param && pFnrPlayMgr->CreateFnrPlay(param);
}

namespace {

// The pointer is copied out of the slot before f runs, so f may call Vanish, which empties only
// that play's slot.
template <class F> void ForEachPlay(F f)
{
    if (!pFnrPlayMgr) return;
    for (CFnrPlayBase* play : pFnrPlayMgr->m_pFnrPlay)
        if (play) f(play);
}

}  // namespace

int FnrPlyMgr_NumFnrPlayCnt()
{
    int n = 0;
    ForEachPlay([&](CFnrPlayBase*) { ++n; });
    return n;
}

bool FnrPlyMgr_IsAliveTheID(int id)
{
    bool alive = false;
    ForEachPlay([&](CFnrPlayBase* p) { alive = alive || p->GetFnrPlayID() == id; });
    return alive;
}

// An id that was never used also counts as ended, since only the current slots are examined.
bool FnrPlyMgr_IsEndTheID(int id) { return pFnrPlayMgr && !FnrPlyMgr_IsAliveTheID(id); }

int FnrPlyMgr_LoopNumTheID(int id)
{
    if (!pFnrPlayMgr) return 0;
    // When plays share an id, the one in the lowest slot answers, which need not be the oldest.
    for (CFnrPlayBase* p : pFnrPlayMgr->m_pFnrPlay)
        if (p && p->GetFnrPlayID() == id) return p->GetFnrPlayLoopNum();
    return 0;
}

void FnrPlyMgr_SendMessage(int id, int msgid, int)
{
    ForEachPlay([&](CFnrPlayBase* p) {
        if (p->GetFnrPlayID() == id) p->SendMessage(msgid);
    });
}

bool FnrPlyMgr_KillFnrPlayAll()
{
    bool any = false;
    ForEachPlay([&](CFnrPlayBase* p) {
        p->Vanish();
        any = true;
    });
    return any;
}

bool FnrPlyMgr_KillFnrPlayFromID(int id)
{
    bool any = false;
    ForEachPlay([&](CFnrPlayBase* p) {
        if (p->GetFnrPlayID() != id) return;
        p->Vanish();
        any = true;
    });
    return any;
}

void FnrPlyMgr_StartCrossFade()
{
    ForEachPlay([](CFnrPlayBase* p) { p->SetCrossFadeFlag(true); });
}

void FnrPlyMgr_FinishCrossFade()
{
    // Plays created after StartCrossFade do not carry the flag, so they stay in their own pass and
    // survive this call.
    ForEachPlay([](CFnrPlayBase* p) {
        if (p->GetCrossFadeFlag()) p->Vanish();
    });
}

void FnrPlyMgr_MessageCallback(unsigned, float, int Param1, int Param2)
{
    constexpr size_t kSnd = sizeof(FnrSndTable) / sizeof(FnrSndTable[0]);
    constexpr size_t kVoice = sizeof(FnrVoiceTable) / sizeof(FnrVoiceTable[0]);
    switch (Param1) {
    case 10:
        if (const FNRSND_TABLE* e = Find(FnrSndTable, kSnd, Param2)) {
            SoundMgr_Play(e->sndno);
        } else {
            PxErrorPrint("fnrplaymgr : sound id error.");
            PxErrorPrint("ID: %d", Param2);
            // An unknown sound number stops here, while an unknown voice number below is only
            // printed.
            _pxErrorAssertStop("0", "sys/fnr/fnrplaymgr", 715);
        }
        break;
    case 20:
        if (const FNRSND_TABLE* e = Find(FnrVoiceTable, kVoice, Param2)) {
            SoundMgr_Play(e->sndno);
        } else {
            PxErrorPrint("fnrplaymgr : voice id error.");
            PxErrorPrint("ID: %d", Param2);
        }
        break;
    case 1: {
        // Three decimal fields are packed in one number: 10045120 gives kind 10, text 45 and 120
        // frames. Text and frames can each reach 999 at most, and a kind other than 10 shows
        // nothing.
        const int kind = Param2 / 1000000, text = (Param2 % 1000000) / 1000, frames = Param2 % 1000;
        if (kind == 10) STMgr_EntryText(0, text, float(frames), -1, 0);
        break;
    }
    default: break;
    }
}
