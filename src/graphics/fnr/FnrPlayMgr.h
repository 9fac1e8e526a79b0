// The effect-data player: up to 128 plays of effect data, each a task that
// runs a loaded set's trunks (or one trunk of a set loaded elsewhere) in a
// render pass, placed, looping, sleeping or cross-fading; effect messages
// become sounds, voices and captions. Nothing in the game starts it yet: it is
// ready for whoever creates the manager.
#pragma once
#include "AvpCorundel.h"
#include "PxMathTypes.h"
#include "task/VlTask.h"

struct SFnrPlayCreateParam {
    PxSint32      m_FnrPlayID;   // the caller's id; plays may share one
    PxSint32      m_PlayType;    // 0: load a set from a bank and play all its trunks; 1: one trunk of m_pCorundel
    PxSint32      m_BankNo;      // type 0: the bank of both chunks
    PxSint32      m_FbdNo;       // type 0: the effect-data chunk's index in the bank
    PxSint32      m_FbrNo;       // type 0: the resource pack's index in the bank
    CAvpCorundel* m_pCorundel;   // type 1: the loaded set
    PxSint32      m_FbeID;       // type 1: its trunk number
    PxSint32      m_EnvNo;       // render pass it runs and draws in
    bool          m_LoopFlag;
    float         m_PosX, m_PosY, m_PosZ;
    PxUint16      m_RotX, m_RotY, m_RotZ;   // 16-bit angles, applied X, Y, Z
    bool          m_SleepFlag;
};

class CFnrPlayBase : public VlTask {
public:
    CFnrPlayBase(VlTask* parentTask, const SFnrPlayCreateParam* param, CFnrPlayBase** ppSlot);
    ~CFnrPlayBase() override;

    void Pre() override;
    void Main() override {}
    void Draw() override;
    void Post() override;
    VlTask* Kill() override;

    void SendMessage(int msgid);   // 0 sleeps, 1 wakes
    void Vanish();                 // empties the slot and ends the play
    PxSint32 GetFnrPlayID() const { return m_FnrParam.m_FnrPlayID; }
    PxSint32 GetFnrPlayLoopNum() const;
    void SetCrossFadeFlag(bool on) { m_CrossFadeFlag = on; }
    bool GetCrossFadeFlag() const { return m_CrossFadeFlag; }
    bool IsSleep() const { return m_FnrParam.m_SleepFlag; }

private:
    PxSint32 RunEnv() const;   // pass 4 while cross-fading, else the request's
    void DrawInto(PxSint32 envNo);
    void StartTrunk();

    CAvpCorundel*       m_Corundel = nullptr;   // type 0, owned
    CTrunk*             m_Trunk = nullptr;      // type 1, owned
    SFnrPlayCreateParam m_FnrParam;
    PxSint32            m_LoopNum = 0;
    PxVector            m_Pos;
    PxRotation          m_Rot;
    CFnrPlayBase**      m_ppFnrPlay;
    bool                m_CrossFadeFlag = false;
};

constexpr PxSint32 FNRPLAY_SLOT_MAX = 128;

class CFnrPlayMgr : public VlTask {
public:
    explicit CFnrPlayMgr(VlTask* parentTask);
    ~CFnrPlayMgr() override;
    void Main() override {}
    void Draw() override {}

    bool CreateFnrPlay(const SFnrPlayCreateParam* param);
    CFnrPlayBase* m_pFnrPlay[FNRPLAY_SLOT_MAX] = {};
};

extern CFnrPlayMgr* pFnrPlayMgr;   // null when none exists

struct FNRSND_TABLE {
    PxSint32 fnrno;   // the effect's sound number
    PxSint32 sndno;   // the game's sound table number
};

void new_FnrPlayMgr(VlTask* parentTask);
bool FnrPlyMgr_CreateFnrPlay(SFnrPlayCreateParam* param);   // false when every slot is in use
int  FnrPlyMgr_NumFnrPlayCnt();
bool FnrPlyMgr_IsAliveTheID(int id);
bool FnrPlyMgr_IsEndTheID(int id);   // false without a manager
int  FnrPlyMgr_LoopNumTheID(int id);
void FnrPlyMgr_SendMessage(int id, int msgid, int param0);
bool FnrPlyMgr_KillFnrPlayAll();
bool FnrPlyMgr_KillFnrPlayFromID(int id);
void FnrPlyMgr_StartCrossFade();
void FnrPlyMgr_FinishCrossFade();

// Every trunk's message callback: 10 plays a sound, 20 a voice, 1 a caption.
void FnrPlyMgr_MessageCallback(unsigned From, float Counter, int Param1, int Param2);
