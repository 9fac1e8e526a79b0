// Credit manager: the board credit engine seen by the game.
// Sections: [hooks] [task and service] [development copy] [facade]
#include "CreditMgr.h"
#include "DebugMenuFacade.h"
#include "JvsMgr.h"
#include "LEDTask.h"
#include "ModeCtrl.h"
#include "PxArcade.h"
#include "PxError.h"
#include "Resolution.h"
#include "SysUtil.h"
#include "sound/SoundMgr.h"

#include <cstdio>
#include <cstring>

// Turns the state of the board's credit engine, or of a private development copy, into game
// messages, coin sounds, LED events and start lamps, and spends credits on starts and continues.
// ExecServer compares the credit text with the last one seen, raises m_CoinCreditUpdateFlag on a
// difference, and refreshes jxCreditInfo.Data. Main reads that flag to send the messages and works
// out m_bStLampOn, which the next ExecServer hands to the lamps. Both wait for m_JvsFlag before
// handling coins. The facade's queries and requests go through pCreditMgr and return 0 or do
// nothing while it is null.
CCreditMgr* pCreditMgr = nullptr;

namespace {

// ---- [hooks] ------------------------------------------------------------------

// ---- module state ----
CreditMgrHooks s_hooks{};
// Keeps the missing-hook report in IsWaitContinue to one log line, since Main may ask for both
// players on every pass.
PxBool s_waitContinueReported = 0;

void NotifyGame(PxSint32 message)
{
    if (s_hooks.gmNotifyMessage) s_hooks.gmNotifyMessage(message);
    else PxLogPrint("CreditMgr: no game manager for message %d", message);
}

void SendPlayers(PxSint32 to, PxSint32 message, PxSint32 a, PxSint32 b)
{
    if (s_hooks.plSendMessage) s_hooks.plSendMessage(to, message, a, b);
    else PxLogPrint("CreditMgr: no player manager for message %d", message);
}

// Without a player manager there is no player waiting to continue.
PxBool IsWaitContinue(PxSint32 pid)
{
    if (s_hooks.plIsWaitContinue) return s_hooks.plIsWaitContinue(pid);
    if (!s_waitContinueReported) PxLogPrint("CreditMgr: no player manager; no player waits to continue");
    s_waitContinueReported = 1;
    return 0;
}

// Guards the two-element per-player arrays; the facade calls it before indexing them.
bool ValidPlayer(PxSint32 pid) { return pid == 0 || pid == 1; }

// The engine's credit text: credits, then the coins towards the next one.
void FormatCreditText(const JX_CREDIT_PDATA& p, char* out, size_t room)
{
    // With Base 2: 3 credits and no coins give "3 ", 3 credits and 1 coin give "3 1/2", no credit
    // and 1 coin give "1/2". ExecServer detects changes by comparing this text, so credits and
    // coins must both show in it. With a Base of 0 or 1 there is no partial credit to show.
    if (p.Base <= 1 || (p.Credit && !p.Remain)) std::snprintf(out, room, "%u ", unsigned(p.Credit));
    else if (p.Credit) std::snprintf(out, room, "%u %u/%u", unsigned(p.Credit), unsigned(p.Remain), unsigned(p.Base));
    else std::snprintf(out, room, "%u/%u", unsigned(p.Remain), unsigned(p.Base));
}

#if PX_DEBUG
// Modes that use the screen bottom for themselves.
bool CreditQuietMode()
{
    const char* name = GetMainModeName();
    if (!name) return false;
    for (const char* quiet : {"VIEWER_MODE", "SPRITEVIEWER_MODE", "DEVSNDTEST", "DEVPADTEST"}) {
        if (std::strcmp(name, quiet) == 0) return true;
    }
    return false;
}
#endif

}  // namespace

void CreditMgr_SetHooks(const CreditMgrHooks* hooks)
{
    // The hooks are copied, so the caller's struct need not outlive the call; null unregisters
    // them all.
    s_hooks = hooks ? *hooks : CreditMgrHooks{};
    s_waitContinueReported = 0;
}

// ---- [task and service] -------------------------------------------------------

CCreditMgr::CCreditMgr(VlTask* parent, CreditSource source) : VlTask(parent), m_Source(source)
{
    // The newest instance becomes the one the facade uses.
    pCreditMgr = this;
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT) {
        // The development cabinet: free play, two coins a credit, one credit
        // for a start or a continue.
        JX_CREDIT_CONFIG& c = m_Dev.config;
        c.MaxCredit = 9;
        c.MaxService = 9;
        c.Players = 2;
        c.Preset = JX_CREDIT_PRESET_ON;
        c.Operation = JX_CREDIT_OPERATION_FREEPLAY;
        c.CoinRate[0] = c.CoinRate[1] = 1;
        c.CreditRate = 2;
        for (PxUint8& cost : c.Cost) cost = 1;
        // FormatCreditText reads Base from the player data, not from the config, so it has to
        // match CreditRate.
        for (JX_CREDIT_PDATA& p : m_Dev.data.Player) p.Base = c.CreditRate;
        // The development copy has no board to wait for, so Main and ExecServer work from the
        // first pass.
        m_JvsFlag = 1;
#if PX_DEBUG
        DebugMenuAddCommand("Credit", "CoinIn 1P", [](void*) { CreditMgr_IncCoin(0); }, nullptr);
        DebugMenuAddCommand("Credit", "CoinIn 2P", [](void*) { CreditMgr_IncCoin(1); }, nullptr);
#endif
    }
}

CCreditMgr::~CCreditMgr()
{
#if PX_DEBUG
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT) DebugMenuDelete("Credit", nullptr);
#endif
    // Cleared only if still ours, so that deleting an older instance does not disconnect a newer
    // one.
    if (pCreditMgr == this) pCreditMgr = nullptr;
}

const JX_CREDIT_CONFIG* CCreditMgr::Config() const
{
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT) return &m_Dev.config;
    const ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_FALSE);
    return ctx ? &ctx->m_Credit.m_Config : nullptr;
}

PxBool CCreditMgr::TestMode() const
{
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT) return m_Dev.testMode;
    const ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_FALSE);
    return ctx ? ctx->m_bTestMode : 0;
}

const char* CCreditMgr::CreditText()
{
    if (m_Source == CREDIT_SOURCE_BOARD) return jxCreditGetCreditString(0);
    FormatCreditText(m_Dev.data.Player[0], m_Dev.text, sizeof m_Dev.text);
    return m_Dev.text;
}

PxUint8 CCreditMgr::TakeSound()
{
    if (m_Source == CREDIT_SOURCE_BOARD) return jxCreditGetSound();
    JX_CREDIT_SNDQUEUE& q = jxCreditInfo.Sound;
    // Equal indices mean an empty ring. IncCoin therefore leaves one slot unused, and the ring
    // holds JX_CREDIT_RING - 1 sounds.
    if (q.Read == q.Write) return JX_CREDIT_SOUND_NONE;
    const PxUint8 s = q.Buffer[q.Read];
    q.Read = (q.Read + 1) % JX_CREDIT_RING;
    return s;
}

void CCreditMgr::LoadData()
{
    if (m_Source == CREDIT_SOURCE_BOARD) jxCreditLoadData(&jxCreditInfo.Data);
    else jxCreditInfo.Data = m_Dev.data;
}

// Takes an index into the Cost table, not an amount. The development copy answers 2 when the
// credits cover that cost or no coins are needed, 1 when there are some credits or coins but too
// few, and 0 when there is nothing or the index is out of range. With a cost of 1, no credit and
// one coin give 1; one credit gives 2.
PxSint32 CCreditMgr::GetCreditStatus(PxSint32 cost)
{
    if (m_Source == CREDIT_SOURCE_BOARD) return jxCreditGetStatus(0, PxUint32(cost));
    if (cost < 0 || cost >= JX_CREDIT_COSTS) return 0;
    const JX_CREDIT_PDATA& p = m_Dev.data.Player[0];
    if (m_Dev.config.Operation != JX_CREDIT_OPERATION_COIN || p.Credit >= m_Dev.config.Cost[cost]) return 2;
    return p.Credit || p.Remain ? 1 : 0;
}

// More than a query: in coin operation the development copy takes the credits when it answers 1,
// so call it once per start or continue granted. Use GetCreditStatus to look without spending.
PxBool CCreditMgr::CheckEnoughCredit(PxSint32 cost)
{
    if (!m_JvsFlag) return 0;
    if (m_Source == CREDIT_SOURCE_BOARD) return jxCreditIsEnough(0, PxUint32(cost)) ? 1 : 0;
    if (GetCreditStatus(cost) != 2) return 0;
    if (m_Dev.config.Operation == JX_CREDIT_OPERATION_COIN) {
        JX_CREDIT_PDATA& p = m_Dev.data.Player[0];
        // Cannot wrap below zero, because status 2 in coin operation means Credit is at least the
        // cost.
        p.Credit = PxUint8(p.Credit - m_Dev.config.Cost[cost]);
        p.CoinsInRow = 0;
    }
    return 1;
}

void CCreditMgr::Main()
{
#if PX_DEBUG
    // Leaves before the messages and the lamp decision, so m_bStLampOn keeps its last values in
    // these modes.
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT && CreditQuietMode()) return;
#endif
    if (!m_JvsFlag) {
        // Latched: once the board has been found and enabled, it is not asked again.
        if (JvsMgr_AppCheckJvsHave() && JvsMgr_AppCheckJvsEnable()) m_JvsFlag = 1;
        return;
    }
    if (m_CoinCreditUpdateFlag) {
        NotifyGame(6);
        SendPlayers(2, 7, 0, 0);
        // Cost 0 is the start cost, so the LED event tells whether the credits now suffice for a
        // start.
        const char* event = GetCreditStatus(0) == 2 ? "COIN_PLAYABLE" : "COIN";
        for (PxSint32 pid = 0; pid < 2; ++pid) LEDTask_Start(pid, event, -1);
    }
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        // Lit for a player who has not started and could pay cost 0, or who waits to continue and
        // could pay cost 1. The credits are common, so one credit can light both lamps.
        m_bStLampOn[pid] = (!m_StartFlag[pid] && GetCreditStatus(0) == 2) ||
                           (IsWaitContinue(pid) && GetCreditStatus(1) == 2);
    }
#if PX_DEBUG
    if (m_Source == CREDIT_SOURCE_DEVELOPMENT) {
        void (*print)(PxSint32, PxSint32, const char*) = s_hooks.debugPrint ? s_hooks.debugPrint : SysDebugPrint;
        // At the foot of the display whatever its size (y 960 and 972 of
        // 1024), each player's column wide enough for "CREDIT 10".
        PxUint32 w = 0, h = 0;
        GetResolution(&w, &h);
        const PxSint32 y = PxSint32(h) - 64;
        char line[32];
        for (PxSint32 pid = 0; pid < 2; ++pid) {
            std::snprintf(line, sizeof line, "COIN %d", int(jxCreditInfo.Data.Player[0].Remain));
            print(80 + 80 * pid, y, line);
            std::snprintf(line, sizeof line, "CREDIT %d", int(jxCreditInfo.Data.Player[0].Credit));
            print(80 + 80 * pid, y + 12, line);
        }
    }
#endif
}

void CCreditMgr::ExecServer()
{
    const JX_CREDIT_CONFIG* config = Config();
    // Without a configuration the lamps are left alone as well.
    if (!config) return;
    // Test mode and a missing board stop only the coin handling; the lamp loop below still runs.
    if (!TestMode() && m_JvsFlag) {
        m_CoinCreditUpdateFlag = 0;
        PxBool changed = 0;
        if (config->Operation == JX_CREDIT_OPERATION_COIN) {
            const char* text = CreditText();
            if (!text) text = "";
            // Spending credits changes the text too, so the flag means any change and not just an
            // inserted coin. The stored text starts empty, so the first non-empty text also counts
            // and brings in the first copy of the data.
            if (std::strcmp(text, m_PrevCreditStr[0]) != 0) {
                changed = 1;
                m_CoinCreditUpdateFlag = 1;
                m_CoinCreditUpdatePlayerFlag = 0;
            }
            std::snprintf(m_PrevCreditStr[0], sizeof m_PrevCreditStr[0], "%s", text);
        }
        if (m_CoinCreditUpdateFlag) {
            // At most one sound is taken per change. A change caused by spending may find the
            // queue empty, and then nothing plays.
            const PxUint8 sound = TakeSound();
            if (sound == JX_CREDIT_SOUND_COIN) SoundMgr_Play(SND_SYS_COIN_01);
            else if (sound == JX_CREDIT_SOUND_CREDIT) SoundMgr_Play(SND_SYS_COIN_02);
        }
        // The coin and credit counts of the facade read this copy, so they follow the engine only
        // from the next server turn after a change.
        if (changed) LoadData();
    }
    for (PxSint32 pid = 0; pid < 2; ++pid) {
        // Only players under automatic control are driven here; the others keep whatever mode was
        // set elsewhere.
        if (m_bReqStLampOn[pid]) StartLamp_SetEntryMode(pid, m_bStLampOn[pid] ? 2 : 0);
    }
}

// ---- [development copy] -------------------------------------------------------

void CCreditMgr::IncCoin()
{
    if (m_Source != CREDIT_SOURCE_DEVELOPMENT || m_Dev.config.Operation != JX_CREDIT_OPERATION_COIN) return;
    JX_CREDIT_PDATA& p = m_Dev.data.Player[0];
    PxUint8 sound = JX_CREDIT_SOUND_COIN;
    // With CreditRate 2 the first coin leaves Remain at 1 and queues the coin sound; the second
    // resets Remain to 0, adds a credit and queues the credit sound. At MaxCredit the coins are
    // used up without adding a credit.
    if (++p.Remain >= m_Dev.config.CreditRate) {
        p.Remain = 0;
        if (p.Credit < m_Dev.config.MaxCredit) ++p.Credit;
        sound = JX_CREDIT_SOUND_CREDIT;
    }
    // A full queue drops the entry.
    JX_CREDIT_SNDQUEUE& q = jxCreditInfo.Sound;
    const PxUint32 next = (q.Write + 1) % JX_CREDIT_RING;
    if (next != q.Read) {
        q.Buffer[q.Write] = sound;
        q.Write = next;
    }
}

// ---- [facade] -----------------------------------------------------------------

void CreditMgr_RegisterGlobalTask()
{
    ModeCtrl_AddGlobalTaskCreator([](VlTask* parent) { new_CreditMgr(parent); }, 1);
}

void new_CreditMgr(VlTask* parent)
{
#if PX_DEBUG
    new_CreditMgr(parent, CREDIT_SOURCE_DEVELOPMENT);
#else
    new_CreditMgr(parent, CREDIT_SOURCE_BOARD);
#endif
}

void new_CreditMgr(VlTask* parent, CreditSource source) { new CCreditMgr(parent, source); }

void CreditMgr_ExecServer()
{
    if (pCreditMgr) pCreditMgr->ExecServer();
}

PxSint32 CreditMgr_GameStartRight(PxSint32 pid)
{
    // The start flag is tested before any credit is taken, so a player who has already started is
    // not charged again.
    if (!pCreditMgr || !ValidPlayer(pid) || pCreditMgr->m_StartFlag[pid]) return 0;
    if (!pCreditMgr->CheckEnoughCredit(0)) return 0;
    pCreditMgr->m_StartFlag[pid] = 1;
    return 1;
}

PxSint32 CreditMgr_CheckEnoughCredit(PxSint32, PxSint32 cost)
{
    if (!pCreditMgr || cost < 0 || cost >= JX_CREDIT_COSTS) return 0;
    return pCreditMgr->CheckEnoughCredit(cost);
}

PxSint32 CreditMgr_GetCreditStatus(PxSint32, PxSint32 cost)
{
    return pCreditMgr ? pCreditMgr->GetCreditStatus(cost) : 0;
}

// Marks the player as started without taking credits, unlike CreditMgr_GameStartRight. The result
// is 0 in every case.
PxSint32 CreditMgr_ReqStartFlag(PxSint32 pid)
{
    if (pCreditMgr && ValidPlayer(pid)) pCreditMgr->m_StartFlag[pid] = 1;
    return 0;
}

PxSint32 CreditMgr_GetStartFlag(PxSint32 pid)
{
    return pCreditMgr && ValidPlayer(pid) ? pCreditMgr->m_StartFlag[pid] : 0;
}

PxSint32 CreditMgr_ResetStartFlag()
{
    if (!pCreditMgr) return 0;
    pCreditMgr->m_StartFlag[0] = pCreditMgr->m_StartFlag[1] = 0;
    return 1;
}

void CreditMgr_SetAutoStartLamp(PxSint32 pid, PxBool on)
{
    if (!pCreditMgr || !ValidPlayer(pid)) return;
    pCreditMgr->m_bReqStLampOn[pid] = on ? 1 : 0;
    // ExecServer stops driving this lamp once the request is off, so its final mode has to be set
    // here.
    if (!on) StartLamp_SetEntryMode(pid, 3);
}

void CreditMgr_ReqStartLampSet(PxSint32 pid)
{
    // Holds only until Main next works out the lamps, and reaches the lamp only if automatic
    // control is on for this player.
    if (pCreditMgr && ValidPlayer(pid)) pCreditMgr->m_bStLampOn[pid] = 1;
}

PxSint32 CreditMgr_CheckCoinCreditUpdate() { return pCreditMgr ? pCreditMgr->m_CoinCreditUpdateFlag : 0; }

PxSint32 CreditMgr_GetCoinCount(PxSint32)
{
    return pCreditMgr ? pCreditMgr->jxCreditInfo.Data.Player[0].Remain : 0;
}

PxSint32 CreditMgr_GetCreditCount(PxSint32)
{
    return pCreditMgr ? pCreditMgr->jxCreditInfo.Data.Player[0].Credit : 0;
}

PxSint32 CreditMgr_GetCreditRate(PxSint32 cost)
{
    if (!pCreditMgr) return 0;
    const JX_CREDIT_CONFIG* c = pCreditMgr->Config();
    // 255 marks an unknown cost, from a missing configuration or a bad index, while 0 is returned
    // when there is no manager.
    if (!c || cost < 0 || cost >= JX_CREDIT_COSTS) return 255;
    return c->Cost[cost];
}

PxSint32 CreditMgr_GetCoinRate()
{
    if (!pCreditMgr) return 0;
    const JX_CREDIT_CONFIG* c = pCreditMgr->Config();
    return c ? c->CreditRate : 255;
}

PxSint32 CreditMgr_GetFreePlay()
{
    if (!pCreditMgr) return 0;
    const JX_CREDIT_CONFIG* c = pCreditMgr->Config();
    return c && c->Operation == JX_CREDIT_OPERATION_FREEPLAY ? 1 : 0;
}

void CreditMgr_SetDisp(PxBool flag)
{
    if (pCreditMgr) pCreditMgr->m_DispFlag = flag;
}

void CreditMgr_SetTestModeFlag(PxBool flag)
{
#if PX_DEBUG
    // Affects the development source only; with the board source, TestMode reads the arcade
    // context instead.
    if (pCreditMgr) pCreditMgr->SetDevTestMode(flag);
#else
    (void)flag;
#endif
}

void CreditMgr_Init() {}

void CreditMgr_IncCoin(PxSint32 pid)
{
    // The player number is only checked; either player's coin goes to the common slot.
    if (pCreditMgr && ValidPlayer(pid)) pCreditMgr->IncCoin();
}
