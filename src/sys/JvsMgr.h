// The game's JVS manager: starts the arcade I/O server before anything else,
// keeps the game's general-output word (start lamps, gun solenoids, gun
// lamps, LED values), latches it in the 8-ms server group and sends it to the
// first JVS node each frame; reads the system switches. The JVS connect mode
// (main mode 0) lives here too; the power-on time is kept by PowerOnTimer.
#pragma once
#include "PxTypes.h"
#include "task/VlTask.h"

struct ARCADE_CONTEXT;
struct JVS_NODE;

// What the manager asks of the program above it: JVS presence and enable
// flags and the test-mode run. Registered by the entry before JvsMgr_Init;
// without it the cabinet counts as having no JVS hardware.
struct JvsMgrAppHooks {
    PxUint32 (*checkJvsHave)();
    void (*setJvsEnable)(unsigned flag);
    PxUint32 (*checkJvsEnable)();
    PxUint32 (*isTestModeRun)();
};
void JvsMgr_SetAppHooks(const JvsMgrAppHooks* hooks);
PxUint32 JvsMgr_AppIsTestModeRun();   // through the hooks; 0 without them
PxUint32 JvsMgr_AppCheckJvsHave();    // through the hooks; 0 without them
PxUint32 JvsMgr_AppCheckJvsEnable();  // through the hooks; 0 without them

class CJvsMgr {
public:
    CJvsMgr();
    // The latched word as the JVS output value; its three low bytes are sent.
    PxUint32 TanslateOutputJvs() const;

    PxUint32 m_GeneralOutput1;
    PxUint32 m_GeneralOutput1_last;
};
extern CJvsMgr* pJvsMgr;

// Word bit to JVS output bits; the 20-output wiring is the one in use.
PxUint32 OutputFlagToJvs20(PxUint32 bit);
PxUint32 OutputFlagToJvs6(PxUint32 bit);

void JvsMgr_Init();
void JvsMgr_PowOnInit();
void JvsMgr_ReqStart();
PxBool JvsMgr_CheckStart();
// The arcade server's context when forced or JVS is present and enabled; else null.
ARCADE_CONTEXT* JvsMgr_GetArcadeContext(PxBool bForce);
JVS_NODE* JvsMgr_GetNodeDataPtr(PxSint32 node);
// The switch-bank byte read at power-on, or -1 when the switch bank did not start.
PxSint32 JvsMgr_GetDipswData();
PxUint32 JvsMgr_GetGeneralOutput1();
void JvsMgr_SetGeneralOutput1(PxUint32 word);
void JvsMgr_ExecServer();
void JvsMgr_ArcadeServerExecute();
void JvsMgr_ArcadeServerIdleExecute();
void JvsMgr_Finish();
void JvsMgr_DebugInit();
void JvsMgr_DebugExit();
void JvsMgr_DispDebug(PxSint32 x, PxSint32 y);

void OutputPlStartLamp(PxSint32 p1, PxSint32 p2);
void OutputPlGunVibrator(PxSint32 p1, PxSint32 p2);
void OutputPlGunLamp(PxSint32 p1, PxSint32 p2);
void OutputPlLED(PxSint32 p1, PxSint32 p2);   // values 1 to 7; 0 dark
PxBool IsGunVibratorEnable();

enum : PxUint32 { SWSYS_TEST = 0x80, SWSYS_SERVICE = 0x10000 };
PxUint32 GetSwSysOn();
PxUint32 GetSwSysPress();
PxUint32 GetSwSysRelease();

// Moves the UI pass's display rectangle to the next of four positions 4
// pixels off centre, through the setter the render environment registers.
void SetScrOffset();
void JvsMgr_SetUIEnvOffsetHook(void (*setOffset)(PxFloat32 x, PxFloat32 y));

// ---- JVS connect mode ---------------------------------------------------------------------
// What the mode runs on, registered by the mode controller and the start-up:
// the power-on phases, the two ways to leave the mode, and the sound reset.
struct JvsConHooks {
    PxSint32 (*powerOnInitExec)(PxSint32 phase);   // the next phase; negative when all are done
    void (*setNextMode)(PxSint32 mode);
    void (*requestNextMode)();                     // the mode table's next mode
};
void JvsCon_SetHooks(const JvsConHooks* hooks);

constexpr PxSint32 MODE_TESTMODE = 4;

class CJvsCon : public VlTask {
public:
    explicit CJvsCon(VlTask* parent);
    void Main() override;
    void Draw() override {}

    PxSint32 m_Counter;
    PxSint32 m_Phase;
};

// The mode creator of row 0: the task as a child of the mode controller; the
// controller keeps it as its current mode task.
VlTask* NewJVS_CON(VlTask* parent);
