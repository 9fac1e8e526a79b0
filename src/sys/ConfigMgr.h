// The configuration manager: the operator's settings (main-board EEPROM), the
// bookkeeping counters and the top-ten rankings (base-board backup SRAM),
// each kept twice through the board library's duplicated records; region
// defaults, write-back from the timed server group, the screen-ratio class.
#pragma once
#include "PlayerMax.h"
#include "PxTypes.h"
#include "jxBackup.h"

#include <cstddef>

constexpr PxSint32 CONFIG_PLAYER_MAX = PLAYER_MAX;
constexpr PxSint32 CONFIG_RANK_MAX = 10;

// Records as the cabinet stores them: little-endian, 64-bit fields on 4-byte
// boundaries (the 32-bit layout).
#pragma pack(push, 4)
struct GunAdjustValueType {
    PxUint16 pos[3][2];   // raw (x, y): left-top, centre, right-bottom
};
struct GunAccelAdjustValueType {
    PxUint16 maxlimit[2];
};
typedef struct tagUSER_EEP_PL_DATA {
    GunAdjustValueType      GunAdjust;
    GunAccelAdjustValueType GunAccelAdjust;
    PxUint8                 GunReaction;
    PxUint8                 Rsv;
} USER_EEP_PL_DATA;

typedef struct tagUSER_EEP_DATA {
    PxUint32 m_Crc;
    PxUint8  m_UinqId[8];
    PxUint8  m_Region;
    PxUint8  m_Difficulty;
    PxUint8  m_LifeInitial;
    PxUint8  m_LifeMax;
    PxUint8  m_BloodColor;
    PxUint8  m_ViolenceLevel;
    PxUint8  m_AdverSound;
    PxUint8  m_StartServiceLife;
    PxUint8  m_ContinueServiceLife;
    PxUint8  Rsv21;
    USER_EEP_PL_DATA p[CONFIG_PLAYER_MAX];
} USER_EEP_DATA;

typedef struct tagUSER_BACKUP_PL_DATA {
    PxUint32 m_GunTrigCnt;
    PxUint64 m_GunTrigPressTime;
    PxUint32 m_GunSubweaponBtnCnt;
    PxUint32 m_StartButtonCnt;
} USER_BACKUP_PL_DATA;

typedef struct tagUSER_BACKUP_DATA {
    PxUint32 m_Crc;
    PxUint8  m_UinqId[8];
    PxUint64 m_PowerOnTimeNP;
    PxUint32 m_TotalPlayCnt;
    PxUint64 m_TotalPlayTime;
    PxUint32 m_FirstPlayCnt;
    PxUint32 m_FirstContCnt;
    PxUint32 m_ContPlayCnt;
    PxUint64 m_TotalGameTime;
    PxUint64 m_LongestPlayTime;
    PxUint64 m_ShortestPlayTime;   // all ones while there is none
    PxUint32 m_PlayTimeHistogram[21];
    USER_BACKUP_PL_DATA p[CONFIG_PLAYER_MAX];
} USER_BACKUP_DATA;

typedef struct tagRANKDATA {
    PxSint32 score;
    PxSint32 name[4];
    PxSint32 grade;
    PxSint32 original;
} RANKDATA;

typedef struct tagUSER_BACKUP_RANK_DATA {
    PxUint32 m_Crc;
    PxUint8  m_UinqId[8];
    RANKDATA m_RankData[CONFIG_RANK_MAX];
} USER_BACKUP_RANK_DATA;

typedef struct tagBOOKKEEPING_DATA {
    PxUint32 m_NumOfGames;
    PxUint32 m_NumOfFirsts;
    PxUint32 m_NumOfConts;
    PxUint32 m_PowerOnTimeNP;
    PxUint32 m_PlayTime;
    PxUint32 m_AveragePlayTime;
    PxUint32 m_LongestPlayTime;
    PxUint32 m_ShortestPlayTime;
    PxUint32 m_PlayTimeHistogram[21];
    PxUint32 m_GunTrigCnt[CONFIG_PLAYER_MAX];
    PxUint32 m_GunTrigPressTime[CONFIG_PLAYER_MAX];
    PxUint32 m_GunSubweaponBtnCnt[CONFIG_PLAYER_MAX];
    PxUint32 m_StartButtonCnt[CONFIG_PLAYER_MAX];
} BOOKKEEPING_DATA;
#pragma pack(pop)

static_assert(sizeof(USER_EEP_PL_DATA) == 18);
static_assert(sizeof(USER_EEP_DATA) == 60);
static_assert(offsetof(USER_EEP_DATA, m_Region) == 12 && offsetof(USER_EEP_DATA, m_ContinueServiceLife) == 20);
static_assert(offsetof(USER_EEP_DATA, p) == 22 && offsetof(USER_EEP_DATA, p[1]) == 40);
static_assert(sizeof(USER_BACKUP_PL_DATA) == 20 && offsetof(USER_BACKUP_PL_DATA, m_GunTrigPressTime) == 4);
static_assert(sizeof(USER_BACKUP_DATA) == 192);
static_assert(offsetof(USER_BACKUP_DATA, m_PowerOnTimeNP) == 12 && offsetof(USER_BACKUP_DATA, m_TotalPlayTime) == 24);
static_assert(offsetof(USER_BACKUP_DATA, m_TotalGameTime) == 44 && offsetof(USER_BACKUP_DATA, m_LongestPlayTime) == 52);
static_assert(offsetof(USER_BACKUP_DATA, m_ShortestPlayTime) == 60 && offsetof(USER_BACKUP_DATA, m_PlayTimeHistogram) == 68);
static_assert(offsetof(USER_BACKUP_DATA, p) == 152);
static_assert(sizeof(RANKDATA) == 28);
static_assert(sizeof(USER_BACKUP_RANK_DATA) == 292 && offsetof(USER_BACKUP_RANK_DATA, m_RankData) == 12);
static_assert(sizeof(BOOKKEEPING_DATA) == 148);

// Where the records live: primary and copy.
constexpr PxUint32 CONFIG_EEP_ADR = 0x1000, CONFIG_EEP_COPY_ADR = 0x1080;
constexpr PxUint32 CONFIG_BACKUP_ADR = 0xC000, CONFIG_BACKUP_COPY_ADR = 0xC180;
constexpr PxUint32 CONFIG_RANK_ADR = 0xC300, CONFIG_RANK_COPY_ADR = 0xC480;

// ---- life cycle ----
void ConfigMgr_Init(PxUint32 w, PxUint32 h);   // creates the instance once
void ConfigMgr_DeviceStart();                  // power-on: read or re-initialise, fix the credit setting
void ConfigMgr_ExecServer();                   // timed server group
void ConfigMgr_Finish();                       // writes what is pending, then deletes the instance
// The debug page (debug configuration): shown while the display switch is on,
// through the render system's debug print unless another printer is given
// (null: none); empty in release.
void ConfigMgr_DispDebug();
void ConfigMgr_SetDebugPrint(void (*print)(PxSint32 x, PxSint32 y, const char* text));
void ConfigMgr_SetDebugDisplay(PxBool on);
// The debug configuration's forced re-initialisation ("-CONFIG_INIT_FORCE").
void ConfigMgr_SetForceInitQuery(PxBool (*forceInit)());

// ---- write requests (served by the next ExecServer) ----
void ConfigMgr_ReqEepDataUpdate();
void ConfigMgr_ReqBackupDataUpdate();
void ConfigMgr_ReqRankDataUpdate();

// ---- records ----
USER_EEP_DATA* ConfigMgr_GetUserEepData();
USER_BACKUP_DATA* ConfigMgr_GetUserBackupData();
USER_BACKUP_RANK_DATA* ConfigMgr_GetUserRankData();
const USER_EEP_DATA* ConfigMgr_GetDefaultUserEepData();
void ConfigMgr_ClearUserBackupData();
// The region's default records (region 0..2; others read as 0).
const USER_EEP_DATA* ConfigMgr_DefaultEepData(PxSint32 region);
const USER_BACKUP_DATA* ConfigMgr_DefaultBackupData(PxSint32 region);
const USER_BACKUP_RANK_DATA* ConfigMgr_DefaultRankData(PxSint32 region);
PxSint32 ConfigMgr_MaxCreditNum(PxSint32 region);

// ---- settings ----
int ConfigMgr_GetDifficulty();
int ConfigMgr_GetLifeInitial();
int ConfigMgr_GetLifeMax();
int ConfigMgr_GetBloodColor();
int ConfigMgr_GetViolenceLevel();
int ConfigMgr_GetAdverSound();
PxFloat32 ConfigMgr_GetAdverSoundVolume();
bool ConfigMgr_IsGunReactionEnable(int player);   // false for other players
int ConfigMgr_GetStartServiceLife();
int ConfigMgr_GetContinueServiceLife();
GunAdjustValueType* ConfigMgr_GetGunAdjust(int player);             // null for other players
GunAccelAdjustValueType* ConfigMgr_GetGunAccelAdjust(int player);   // null for other players
// The board's region: 0 (JPN), 1 (USA), 2 (EXP); 0 without a JVS I/O board.
PxSint32 ConfigMgr_GetRegion();
int ConfigMgr_GetLanguage();
int ConfigMgr_GetOperation();
int ConfigMgr_GetFinalStage();
void ConfigMgr_GetScreenSize(PxUint32* w, PxUint32* h);
// 0 = 5:4, 1 = 4:3, 2 = 5:3, 3 = 1024/600, 4 = 1360/768, 5 = 16:9, -1 other
// (and -1 before ConfigMgr_Init).
PxSint32 ConfigMgr_GetScreenRatio();
PxSint32 ConfigMgr_ClassifyScreenRatio(PxUint32 w, PxUint32 h);
const char* ConfigMgr_GetMainBoardID();
const char* ConfigMgr_GetBaseBoardID();

// ---- bookkeeping (player 0 or 1; others are refused) ----
void ConfigMgr_SetBookGmGameStart();
void ConfigMgr_SetBookGmGameEnd();
void ConfigMgr_SetBookPlGameStart(int pid);
void ConfigMgr_SetBookPlGameCont(int pid);
void ConfigMgr_SetBookPlGameEnd(int pid);
void ConfigMgr_SetBookPlGunTriggerPress(int pid);
void ConfigMgr_SetBookPlGunTriggerRelease(int pid);
void ConfigMgr_SetBookPlGunWeaponButtonPress(int pid);
void ConfigMgr_SetBookPlStartButtonPress(int pid);
void ConfigMgr_SetBookPlGunTriggerDuty(int pid, int pulled);
void ConfigMgr_ClrBookMark();
void ConfigMgr_GetBookkeepingData(BOOKKEEPING_DATA* out);
void ConfigMgr_ClearTriggerDutyLog();
void ConfigMgr_CarryTriggerDutyLog();
void ConfigMgr_EnterTestMode();
void ConfigMgr_ExitTestMode();
// The in-memory trigger duty totals (ms) of a player; 0 for other players.
PxUint64 ConfigMgr_GetTriggerDutyPullTime(int pid);
PxUint64 ConfigMgr_GetTriggerDutyReleaseTime(int pid);

// ---- rankings ----
RANKDATA* ConfigMgr_GetRankDataPtr();
int ConfigMgr_SearchRakingRank(PxUint32 score);
void ConfigMgr_InsertRankData(const RANKDATA* data);
void ConfigMgr_InsertRankData(int rank, const RANKDATA* data);
void ConfigMgr_SetRankName(int rank, const int name[4]);
