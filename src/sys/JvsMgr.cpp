// The game's JVS manager: the arcade server's start, the general-output word
// and its latch, the system switches; the JVS connect mode.
// Sections: [manager] [outputs and switches] [connect mode]
#include "JvsMgr.h"
#include "PxArcade.h"
#include "PxError.h"
#include "sound/SoundMgr.h"

#include <cmath>

CJvsMgr* pJvsMgr = nullptr;

namespace {

const JvsMgrAppHooks* s_appHooks = nullptr;
PxUint32 s_scrOffsetCounter = 0;
void (*s_setUIEnvOffset)(PxFloat32, PxFloat32) = nullptr;

PxUint32 HaveJvs() { return s_appHooks && s_appHooks->checkJvsHave ? s_appHooks->checkJvsHave() : 0; }
PxUint32 JvsEnabled() { return s_appHooks && s_appHooks->checkJvsEnable ? s_appHooks->checkJvsEnable() : 0; }

// Word bits 0 to 21 in the 20-output wiring: lamps and solenoids on byte 0,
// the LED values across bytes 0 and 1.
constexpr PxUint32 kJvs20[22] = {
    0x80, 0x10, 0x40, 0x08, 0x20, 0x04, 0,
    0x8000, 0x0001, 0x8001, 0x0002, 0x8002, 0x0003, 0x8003,
    0,
    0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000, 0x7000,
};
constexpr PxUint32 kJvs6[4] = {0x80, 0x10, 0x20, 0x04};

void SetBit(PxUint32 bit, PxBool on)
{
    if (!pJvsMgr) return;
    if (on)
        pJvsMgr->m_GeneralOutput1 |= 1u << bit;
    else
        pJvsMgr->m_GeneralOutput1 &= ~(1u << bit);
}

// The system switches of one edge field: TEST from the push switch or the
// node's system byte, SERVICE from the push switch or player 1's first byte.
template <typename Field>
PxUint32 SwSys(Field field)
{
    const ARCADE_CONTEXT* c = JvsMgr_GetArcadeContext(PX_FALSE);
    if (!c) return 0;
    const PxUint8 push = field(c->m_PushswData);
    PxUint8 system = 0, player = 0;
    if (c->m_JvsNodeCount > 0) {
        system = field(c->m_JvsNode[0].System);
        player = field(c->m_JvsNode[0].Digital[0][0]);
    }
    PxUint32 r = 0;
    if ((push & 0x01) || (system & 0x80)) r |= SWSYS_TEST;
    if ((push & 0x02) || (player & 0x40)) r |= SWSYS_SERVICE;
    return r;
}

}  // namespace

void JvsMgr_SetAppHooks(const JvsMgrAppHooks* hooks) { s_appHooks = hooks; }

PxUint32 JvsMgr_AppIsTestModeRun()
{
    return s_appHooks && s_appHooks->isTestModeRun ? s_appHooks->isTestModeRun() : 0;
}

PxUint32 JvsMgr_AppCheckJvsHave() { return HaveJvs(); }
PxUint32 JvsMgr_AppCheckJvsEnable() { return JvsEnabled(); }

CJvsMgr::CJvsMgr() : m_GeneralOutput1(0), m_GeneralOutput1_last(0) {}

PxUint32 CJvsMgr::TanslateOutputJvs() const
{
    PxUint32 value = 0;
    for (PxUint32 bit = 0; bit < 32; ++bit)
        if (m_GeneralOutput1_last & (1u << bit)) value |= OutputFlagToJvs20(bit);
    return value;
}

PxUint32 OutputFlagToJvs20(PxUint32 bit) { return bit < 22 ? kJvs20[bit] : 0; }
PxUint32 OutputFlagToJvs6(PxUint32 bit) { return bit < 4 ? kJvs6[bit] : 0; }

void JvsMgr_Init()
{
    if (!pJvsMgr) pJvsMgr = new CJvsMgr();
    pJvsMgr->m_GeneralOutput1 = 0;
    pJvsMgr->m_GeneralOutput1_last = 0;
}

void JvsMgr_PowOnInit()
{
    PxArcadeServerStart();
    while (PxArcadeServerGetStatus() != PX_ARCADE_STATUS_STARTED) {
    }
}

// The connect mode runs the power-on phases again (the debug configuration's
// menu of modes): a board already running is kept, not started a second time
// over its open devices.
void JvsMgr_ReqStart()
{
    if (HaveJvs() && PxArcadeServerGetStatus() != PX_ARCADE_STATUS_RUNNING) PxArcadeServerInitialize();
}

PxBool JvsMgr_CheckStart()
{
    if (!HaveJvs() || PxArcadeServerGetStatus() != PX_ARCADE_STATUS_RUNNING) return PX_FALSE;
    if (s_appHooks->setJvsEnable) s_appHooks->setJvsEnable(1);
    return PX_TRUE;
}

ARCADE_CONTEXT* JvsMgr_GetArcadeContext(PxBool bForce)
{
    if (bForce || (HaveJvs() && JvsEnabled())) return PxArcadeServerGetSharedContext();
    return nullptr;
}

JVS_NODE* JvsMgr_GetNodeDataPtr(PxSint32 node)
{
    ARCADE_CONTEXT* c = JvsMgr_GetArcadeContext(PX_FALSE);
    if (!c || node < 0 || node >= JX_JVS_NODE_MAX) return nullptr;
    return &c->m_JvsNode[node];
}

PxSint32 JvsMgr_GetDipswData()
{
    const ARCADE_CONTEXT* c = JvsMgr_GetArcadeContext(PX_TRUE);
    if (PxArcadeServerGetStatus() < PX_ARCADE_STATUS_STARTED || c->m_jxDipswInit < 0) return -1;
    return c->m_DipswData;
}

PxUint32 JvsMgr_GetGeneralOutput1() { return pJvsMgr ? pJvsMgr->m_GeneralOutput1 : 0; }

void JvsMgr_SetGeneralOutput1(PxUint32 word)
{
    if (pJvsMgr) pJvsMgr->m_GeneralOutput1 = word;
}

void JvsMgr_ExecServer()
{
    if (pJvsMgr && JvsMgr_GetArcadeContext(PX_FALSE)) pJvsMgr->m_GeneralOutput1_last = pJvsMgr->m_GeneralOutput1;
}

void JvsMgr_ArcadeServerExecute()
{
    if (!pJvsMgr) return;
    const PxUint32 value = pJvsMgr->TanslateOutputJvs();
    if (JVS_NODE* node = JvsMgr_GetNodeDataPtr(0)) {
        const PxUint8 bytes[3] = {PxUint8(value), PxUint8(value >> 8), PxUint8(value >> 16)};
        jxJvspReqGeneralOutput1(&node->Req, 3, bytes);
    }
    PxArcadeServerExecute();
}

void JvsMgr_ArcadeServerIdleExecute() { PxArcadeServerIdleExecute(); }

void JvsMgr_Finish()
{
    if (pJvsMgr) {
        pJvsMgr->m_GeneralOutput1 = 0;
        pJvsMgr->m_GeneralOutput1_last = 0;
        // Lamps and solenoids go dark before the board is let go.
        JvsMgr_ArcadeServerExecute();
    }
    PxArcadeServerFinish();
    delete pJvsMgr;
    pJvsMgr = nullptr;
}

void JvsMgr_DebugInit() {}
void JvsMgr_DebugExit() {}
void JvsMgr_DispDebug(PxSint32, PxSint32) {}

// ---- [outputs and switches] ----------------------------------------------------------------

void OutputPlStartLamp(PxSint32 p1, PxSint32 p2)
{
    SetBit(0, p1 != 0);
    SetBit(1, p2 != 0);
}

void OutputPlGunVibrator(PxSint32 p1, PxSint32 p2)
{
    SetBit(2, p1 != 0);
    SetBit(3, p2 != 0);
}

void OutputPlGunLamp(PxSint32 p1, PxSint32 p2)
{
    SetBit(4, p1 != 0);
    SetBit(5, p2 != 0);
}

void OutputPlLED(PxSint32 p1, PxSint32 p2)
{
    if (!pJvsMgr) return;
    pJvsMgr->m_GeneralOutput1 &= ~0x003FFFC0u;
    // Values beyond 7 have no output; they would light another player's bits.
    if (p1 > 0 && p1 <= 7) SetBit(PxUint32(6 + p1), PX_TRUE);
    if (p2 > 0 && p2 <= 7) SetBit(PxUint32(14 + p2), PX_TRUE);
}

PxBool IsGunVibratorEnable()
{
    const ARCADE_CONTEXT* c = JvsMgr_GetArcadeContext(PX_TRUE);
    return (c->m_DipswData & 0x04) ? PX_TRUE : PX_FALSE;
}

PxUint32 GetSwSysOn() { return SwSys([](const DIGITALSW& sw) { return sw.Now; }); }
PxUint32 GetSwSysPress() { return SwSys([](const DIGITALSW& sw) { return sw.On; }); }
PxUint32 GetSwSysRelease() { return SwSys([](const DIGITALSW& sw) { return sw.Off; }); }

void JvsMgr_SetUIEnvOffsetHook(void (*setOffset)(PxFloat32 x, PxFloat32 y)) { s_setUIEnvOffset = setOffset; }

void SetScrOffset()
{
    // 16384 angle units are a quarter turn.
    const double a = double(s_scrOffsetCounter & 3) * (M_PI / 2.0);
    const PxFloat32 x = PxFloat32(std::lround(4.0 * std::sin(a)));
    const PxFloat32 y = PxFloat32(std::lround(4.0 * std::cos(a)));
    if (s_setUIEnvOffset) s_setUIEnvOffset(x, y);
    ++s_scrOffsetCounter;
}

// ---- [connect mode] ------------------------------------------------------------------------
// Runs the power-on phases one per frame, then leaves for the test mode (a
// test-mode-only run) or the mode table's next mode.
namespace {
const JvsConHooks* s_conHooks = nullptr;
}

void JvsCon_SetHooks(const JvsConHooks* hooks) { s_conHooks = hooks; }

CJvsCon::CJvsCon(VlTask* parent) : VlTask(parent), m_Counter(0), m_Phase(0)
{
    SoundMgr_ClearOnGame();
}

void CJvsCon::Main()
{
    ++m_Counter;
    // Once the phases are done the mode change is asked for once.
    if (m_Phase < 0 || !s_conHooks || !s_conHooks->powerOnInitExec) return;
    m_Phase = s_conHooks->powerOnInitExec(m_Phase);
    if (m_Phase >= 0) return;
    if (JvsMgr_AppIsTestModeRun()) {
        if (s_conHooks->setNextMode) s_conHooks->setNextMode(MODE_TESTMODE);
    } else if (s_conHooks->requestNextMode) {
        s_conHooks->requestNextMode();
    }
}

VlTask* NewJVS_CON(VlTask* parent) { return parent ? new CJvsCon(parent) : nullptr; }
