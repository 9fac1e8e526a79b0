// The credit manager: the game's view of the board's credit engine. Its
// server turn notices coin and credit changes and plays the coin sounds; its
// task pass tells the game and the players and restarts the coin LED events;
// it grants start and continue rights by taking credits and blinks the start
// lamps while a player may start. Credits are common to both players.
#pragma once
#include "PxTypes.h"
#include "jxCredit.h"
#include "task/VlTask.h"

// Services of the layers above (game manager, players) and the debug print,
// registered by them; a missing one reports each use.
struct CreditMgrHooks {
    void (*gmNotifyMessage)(PxSint32 message);                             // GmMgr_NotifyMessage
    void (*plSendMessage)(PxSint32 to, PxSint32 message, PxSint32 a, PxSint32 b);   // PlMgr_SendMessage
    PxBool (*plIsWaitContinue)(PxSint32 pid);                             // PlMgr_IsWaitContinue
    void (*debugPrint)(PxSint32 x, PxSint32 y, const char* text);
};
void CreditMgr_SetHooks(const CreditMgrHooks* hooks);

// Where the credits come from: the board's credit engine, or (debug
// configuration's default) a private development copy in free play.
enum CreditSource : PxSint32 { CREDIT_SOURCE_BOARD = 0, CREDIT_SOURCE_DEVELOPMENT = 1 };

class CCreditMgr : public VlTask {
public:
    CCreditMgr(VlTask* parent, CreditSource source);
    ~CCreditMgr() override;
    void Main() override;
    void Draw() override {}

    void ExecServer();
    PxBool CheckEnoughCredit(PxSint32 cost);
    PxSint32 GetCreditStatus(PxSint32 cost);
    const JX_CREDIT_CONFIG* Config() const;   // null without the arcade context
    void IncCoin();
    void SetDevTestMode(PxBool flag) { m_Dev.testMode = flag; }

    PxBool m_JvsFlag = 0;
    struct {
        JX_CREDIT_DATA Data;
        JX_CREDIT_SNDQUEUE Sound;
    } jxCreditInfo{};
    PxBool m_StartFlag[2]{};
    PxBool m_DispFlag = 1;
    PxBool m_CoinCreditUpdateFlag = 0;
    PxSint32 m_CoinCreditUpdatePlayerFlag = 0;
    char m_PrevCreditStr[4][16]{};
    PxBool m_bStLampOn[2]{};
    PxBool m_bReqStLampOn[2]{};

private:
    const char* CreditText();
    PxUint8 TakeSound();
    void LoadData();
    PxBool TestMode() const;

    CreditSource m_Source;
    struct DevContext {
        JX_CREDIT_CONFIG config;
        JX_CREDIT_DATA data;
        PxBool testMode;
        char text[16];
    } m_Dev{};
};
extern CCreditMgr* pCreditMgr;

// The mode controller's global task (skipped in a test-mode run); the start-up
// calls this before the task tree is made.
void CreditMgr_RegisterGlobalTask();

void new_CreditMgr(VlTask* parent);   // the configuration's own source
void new_CreditMgr(VlTask* parent, CreditSource source);
void CreditMgr_ExecServer();
PxSint32 CreditMgr_GameStartRight(PxSint32 pid);
PxSint32 CreditMgr_CheckEnoughCredit(PxSint32 pid, PxSint32 cost);
PxSint32 CreditMgr_GetCreditStatus(PxSint32 pid, PxSint32 cost);
PxSint32 CreditMgr_ReqStartFlag(PxSint32 pid);
PxSint32 CreditMgr_GetStartFlag(PxSint32 pid);
PxSint32 CreditMgr_ResetStartFlag();
void CreditMgr_SetAutoStartLamp(PxSint32 pid, PxBool on);
void CreditMgr_ReqStartLampSet(PxSint32 pid);
PxSint32 CreditMgr_CheckCoinCreditUpdate();
PxSint32 CreditMgr_GetCoinCount(PxSint32 pid);
PxSint32 CreditMgr_GetCreditCount(PxSint32 pid);
PxSint32 CreditMgr_GetCreditRate(PxSint32 cost);
PxSint32 CreditMgr_GetCoinRate();
PxSint32 CreditMgr_GetFreePlay();
void CreditMgr_SetDisp(PxBool flag);
void CreditMgr_SetTestModeFlag(PxBool flag);
void CreditMgr_Init();
// Development copy only: one coin into the common slot (ignored in free play).
void CreditMgr_IncCoin(PxSint32 pid);
