// Configuration manager: settings, bookkeeping and ranking records, their
// region defaults and write-back, and the screen-ratio class.
// Sections: [defaults] [manager] [device start and service] [facade]
// [bookkeeping] [rankings] [debug page]
#include "ConfigMgr.h"
#include "JvsMgr.h"
#include "PxArcade.h"
#include "PxError.h"
#include "PxTimer.h"
#include "SysUtil.h"
#include "jxCredit.h"
#include "jxMisc.h"
#include "jxSysData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ---- [defaults] ---------------------------------------------------------------

constexpr char kUniqId[8] = {'K', 'Q', 'Z', 'T', 0, 0, 0, 0};
// Indexed by region 0 to 2. DeviceStart forces the stored credit limit to this figure at each
// start with an I/O board.
constexpr PxUint8 kMaxCreditNum[3] = {9, 24, 24};
constexpr PxSint32 kFinalStage = 4;

// The regions differ only in the two life counts passed in. Region 255 matches no real region, so
// DeviceStart has to put the board's region in before it stores the record.
USER_EEP_DATA MakeEepDefault(PxUint8 lifeInitial, PxUint8 lifeMax)
{
    USER_EEP_DATA d{};
    d.m_Region = 255;
    d.m_Difficulty = 2;
    d.m_LifeInitial = lifeInitial;
    d.m_LifeMax = lifeMax;
    d.m_BloodColor = 0;
    d.m_ViolenceLevel = 1;
    d.m_AdverSound = 0;
    d.m_StartServiceLife = 0;
    d.m_ContinueServiceLife = 1;
    // Indexed by player, then three pairs of values. The block for one player is copied whole, so
    // its shape has to stay that of GunAdjust.pos.
    const PxUint16 pos[2][3][2] = {{{0x1400, 0x2400}, {0x7C00, 0x8800}, {0xE600, 0xED00}},
                                   {{0x1E00, 0x1F00}, {0x8600, 0x8200}, {0xEE00, 0xE600}}};
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) {
        std::memcpy(d.p[pl].GunAdjust.pos, pos[pl], sizeof pos[pl]);
        d.p[pl].GunAccelAdjust.maxlimit[0] = 0x7500;
        d.p[pl].GunAccelAdjust.maxlimit[1] = 0x7000;
        d.p[pl].GunReaction = 1;
    }
    return d;
}

USER_BACKUP_DATA MakeBackupDefault()
{
    USER_BACKUP_DATA d{};
    // The largest value makes the first finished play the shortest one. Until then
    // ConfigMgr_GetBookkeepingData reports it as 0.
    d.m_ShortestPlayTime = ~PxUint64(0);
    return d;
}

// Scores fall from 210000 in steps of 15000 to 75000, grades from 60 to 15. The falling order
// matters: the rank search stops at the first score it can match or beat.
USER_BACKUP_RANK_DATA MakeRankDefault()
{
    static const PxSint32 names[CONFIG_RANK_MAX][3] = {{3, 14, 6}, {11, 20, 23}, {7, 26, 1}, {16, 4, 21}, {2, 0, 5},
                                                      {24, 26, 15}, {13, 8, 3}, {21, 4, 11}, {17, 14, 9}, {9, 26, 4}};
    USER_BACKUP_RANK_DATA d{};
    for (int i = 0; i < CONFIG_RANK_MAX; ++i) {
        RANKDATA& r = d.m_RankData[i];
        r.score = 210000 - 15000 * i;
        for (int k = 0; k < 3; ++k) r.name[k] = names[i][k];
        r.name[3] = 0;
        r.grade = 60 - 5 * i;
        r.original = 1;
    }
    return d;
}

// Indexed by region: region 0 starts with 3 lives out of 5, regions 1 and 2 with 4 out of 6.
const USER_EEP_DATA kEepDefault[3] = {MakeEepDefault(3, 5), MakeEepDefault(4, 6), MakeEepDefault(4, 6)};
const USER_BACKUP_DATA kBackupDefault = MakeBackupDefault();
const USER_BACKUP_RANK_DATA kRankDefault = MakeRankDefault();

// The credit limit set here is that of region 0; DeviceStart replaces it with the limit of the
// actual region.
JX_CREDIT_CONFIG DefaultCreditConfig()
{
    JX_CREDIT_CONFIG c{};
    c.MaxCredit = kMaxCreditNum[0];
    c.MaxService = 9;
    c.Players = 2;
    c.ChuteType = JX_CREDIT_CHUTE_COMMON;
    c.ServiceType = JX_CREDIT_SERVICE_COMMON;
    c.Preset = JX_CREDIT_PRESET_ON;
    c.Operation = JX_CREDIT_OPERATION_COIN;
    c.CoinRate[0] = c.CoinRate[1] = 1;
    c.BonusAdder = 0;
    c.CreditRate = 1;
    const PxUint8 cost[JX_CREDIT_COSTS] = {2, 1, 1, 1, 1, 1, 1, 1};
    std::memcpy(c.Cost, cost, sizeof cost);
    return c;
}

// Any number outside 0 to 2 reads the entry of region 0, which keeps callers' region numbers
// inside the tables.
PxSint32 RegionIndex(PxSint32 region) { return region >= 0 && region <= 2 ? region : 0; }

// The bookkeeping times are differences between two readings of this millisecond clock, so its
// starting point does not matter.
PxUint64 NowMilli() { return PxTimerCountToMilli(PxTimerGetCount()); }

// A failed write is only reported; the next request or period tries again.
void ReportWrite(const char* what, PxSint32 stat)
{
#if PX_DEBUG
    if (stat != 0) PxPrint("%s:stat:%d\n", what, stat);
#else
    (void)what, (void)stat;
#endif
}

// ---- [manager] ----------------------------------------------------------------

struct CntReqType {
    // Counts waiting for the end of a play. Start and continue set them,
    // ConfigMgr_SetBookPlGameEnd turns each into one increment and clears it, so a play that never
    // ends is not counted.
    PxBool m_bFirstGame;
    PxBool m_bEachGame;
    PxBool m_bFirstCont;
    PxBool m_bEachCont;
};

// Marks of a running game and running plays. They are set in the debug configuration alone, where
// a start or end out of turn stops the program.
struct BookCountType {
    PxBool m_bGame;
    PxBool m_bPlayer[CONFIG_PLAYER_MAX];
};

// The records live outside the manager, which only points at them: deleting it frees none of them,
// and Init leaves their contents alone.
USER_EEP_DATA s_eepBuffer;
USER_BACKUP_DATA s_backupBuffer;
USER_BACKUP_RANK_DATA s_rankBuffer;

// Works on the three records in memory and writes them back on request. Init has to come first
// because it sets the record pointers, then DeviceStart fills the records and allows writing, and
// ExecServer is then called again and again to keep the power-on time and do the writes.
class CConfigMgr {
public:
    void Init(PxUint32 w, PxUint32 h);
    void DeviceStart();
    void ExecServer();
    void WritePending();
    void ClrBookMark();
    PxBool IsDefaultGameAssignments() const;
    void ClearUserBackupData();
    // Follows the region the board reports now, not the one stored in the settings.
    const USER_EEP_DATA& Default() const { return kEepDefault[RegionIndex(ConfigMgr_GetRegion())]; }

    PxUint32 m_ScrnWidth = 0;
    PxUint32 m_ScrnHeight = 0;
    // Index of the matching ratio class, or -1 when the size fits none.
    PxSint32 m_ScrnSizeRatio = -1;
    USER_EEP_DATA* m_pUserEepData = nullptr;
    USER_BACKUP_DATA* m_pUserBackupData = nullptr;
    USER_BACKUP_RANK_DATA* m_pUserRankData = nullptr;
    // Each pair describes one record and its second copy; the read and write calls are handed the
    // pair, not a single entry.
    JX_BACKUP_RECORD m_AppEepRecInfo[2]{};
    JX_BACKUP_RECORD m_AppBackupRecInfo[2]{};
    JX_BACKUP_RECORD m_AppRankRecInfo[2]{};
    // Set only at the end of a DeviceStart that found an I/O board. While it is 0, ExecServer
    // returns at once and no record is written.
    PxBool m_bEnable = 0;
    // The records may be read. Unlike m_bEnable it is also set without an I/O board, when they
    // hold plain defaults.
    PxBool m_bConfigDataAvail = 0;
    PxBool m_bEepDataUpdateReq = 0;
    PxBool m_bBackupDataUpdateReq = 0;
    PxBool m_bRankDataUpdateReq = 0;
    // The clock reading at which the power-on total would have been 0; the total is the current
    // time minus this.
    PxUint64 m_TotalTimeOffset = 0;
    PxUint64 m_TotalTimeCancelCountOffset = 0;
    PxUint64 m_TotalTimeSaveOnTestMode = 0;
    // Start of the stretch of game time not yet added to m_TotalPlayTime. Each continue moves it
    // forward.
    PxUint64 m_GameTimeCnt = 0;
    PxUint64 m_PlayTimeCnt[CONFIG_PLAYER_MAX]{};
    // Stays set from a player's first continue until ClrBookMark, so later continues are not
    // counted as first ones.
    PxBool m_bFirstCont[CONFIG_PLAYER_MAX]{};
    PxUint64 m_GunTrigPullTimeCnt[CONFIG_PLAYER_MAX]{};
    // In raw timer counts, unlike the millisecond times around it; convert a difference before
    // comparing it with a period.
    PxUint64 m_BackupUpdatePrevTime = 0;
    PxBool m_bGunTrigPrevPress[CONFIG_PLAYER_MAX]{};
    // Time stamp left by the last ExecServer, from which the trigger duty is measured.
    PxUint64 m_preTriggerPullTime[CONFIG_PLAYER_MAX]{};
    // Pulled and released time in milliseconds. Both restart at a player's start but run on
    // through a continue.
    PxUint64 m_GunTrigDutyCyclePullTime[CONFIG_PLAYER_MAX]{};
    PxUint64 m_GunTrigDutyCycleReleaseTime[CONFIG_PLAYER_MAX]{};
    CntReqType m_CntReq[CONFIG_PLAYER_MAX]{};
    BookCountType m_BookCount{};
};

// ---- module state ----
CConfigMgr* s_mgr;
// Kept outside the manager, so it may be set before ConfigMgr_Init and survives ConfigMgr_Finish.
PxBool (*s_forceInit)() = nullptr;
char s_baseBoardId[128] = "YYY-YYYYYY";

// The device description is kept by pointer and has to outlive the record. Check sum and id are
// switched on for all records, with the same id in each.
void FillRecord(JX_BACKUP_RECORD* rec, const JX_BACKUP_DEVINFO* dev, PxUint32 adr, PxUint32 size)
{
    std::memset(rec, 0, sizeof *rec);
    rec->m_pDevInfo = dev;
    rec->m_StartAdr = adr;
    rec->m_Size = size;
    rec->m_bCrc = 1;
    rec->m_bUniqId = 1;
    std::memcpy(rec->m_strUniqId, kUniqId, sizeof kUniqId);
}

// Puts the manager back to the state before the device start, also when called on one already
// running: nothing is written again until DeviceStart has run.
void CConfigMgr::Init(PxUint32 w, PxUint32 h)
{
    m_bEnable = 0;
    m_bConfigDataAvail = 0;
    m_bEepDataUpdateReq = m_bBackupDataUpdateReq = m_bRankDataUpdateReq = 0;
    m_pUserEepData = &s_eepBuffer;
    m_pUserBackupData = &s_backupBuffer;
    m_pUserRankData = &s_rankBuffer;
    ClrBookMark();
    m_ScrnWidth = w;
    m_ScrnHeight = h;
    m_ScrnSizeRatio = ConfigMgr_ClassifyScreenRatio(w, h);
}

// Also runs at the end of a game and drops counts still waiting. Each player's end therefore has
// to be reported before the game's end, or that play is missing from the totals.
void CConfigMgr::ClrBookMark()
{
    m_BookCount = BookCountType{};
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) {
        m_bFirstCont[pl] = 0;
        m_CntReq[pl] = CntReqType{};
        m_bGunTrigPrevPress[pl] = 0;
    }
}

// These four settings alone decide; changing blood colour or sound, for example, leaves the result
// true. ConfigMgr_InsertRankData stores it with each new ranking entry.
PxBool CConfigMgr::IsDefaultGameAssignments() const
{
    const USER_EEP_DATA& d = Default();
    const USER_EEP_DATA& e = *m_pUserEepData;
    return e.m_Difficulty == d.m_Difficulty && e.m_LifeInitial == d.m_LifeInitial && e.m_LifeMax == d.m_LifeMax &&
           e.m_ContinueServiceLife == d.m_ContinueServiceLife;
}

void CConfigMgr::ClearUserBackupData()
{
    *m_pUserBackupData = kBackupDefault;
    *m_pUserRankData = kRankDefault;
    // Moving the offset to now makes the power-on total restart from 0. Without it the next
    // ExecServer would bring the old total back.
    m_TotalTimeOffset = NowMilli();
    // The writes are only requested and happen in the next ExecServer. The settings record is left
    // as it is.
    m_bBackupDataUpdateReq = 1;
    m_bRankDataUpdateReq = 1;
}

// ---- [device start and service] -----------------------------------------------

namespace {
// A record that cannot be used is named with what keeps it and the fault:
// every record then goes back to its defaults.
void ReportUnusable(const char* record, const JX_BACKUP_RECORD* pair, PxSint32 status)
{
    // Status 0 is a good read. The caller passes all three results, so only the records at fault
    // are named.
    if (status == 0) return;
    char fault[64];
    if (status == JX_BACKUP_ERR_ID) snprintf(fault, sizeof fault, "it holds no record of this game: garbage, or blank");
    else if (status == JX_BACKUP_ERR_CRC) snprintf(fault, sizeof fault, "its check sum is wrong: damaged");
    else snprintf(fault, sizeof fault, "it cannot be read: status %d", int(status));
    PxErrorPrint("cfgm: %s: the %s record cannot be used (%s); all three records go back to their defaults",
                 jxBackupDeviceName(pair->m_pDevInfo), record, fault);
}
}  // namespace

// Loads the records, or resets all of them when one is unusable or the region has changed, then
// brings the credit settings in line with the region. It needs the pointers set by Init. Writing
// is enabled last, once the record descriptions and the time offset are ready.
void CConfigMgr::DeviceStart()
{
    const PxSint32 region = ConfigMgr_GetRegion();
    if (!JvsMgr_AppCheckJvsHave()) {
        // No I/O board: the JPN defaults, nothing read or written.
        *m_pUserEepData = kEepDefault[0];
        *m_pUserBackupData = kBackupDefault;
        *m_pUserRankData = kRankDefault;
        // Readers may go ahead, but m_bEnable stays 0, so requests made later never reach a
        // device.
        m_bConfigDataAvail = 1;
        m_BackupUpdatePrevTime = PxTimerGetCount();
        return;
    }
    // Settings go to the EEPROM, bookkeeping and rankings to the SRAM, each at two addresses. The
    // sizes come from the structures, so changing a structure changes what is stored and how much
    // room it needs.
    FillRecord(&m_AppEepRecInfo[0], &jxBackupDevInfo_MbEeprom, CONFIG_EEP_ADR, sizeof(USER_EEP_DATA));
    FillRecord(&m_AppEepRecInfo[1], &jxBackupDevInfo_MbEeprom, CONFIG_EEP_COPY_ADR, sizeof(USER_EEP_DATA));
    FillRecord(&m_AppBackupRecInfo[0], &jxBackupDevInfo_BbBuSram, CONFIG_BACKUP_ADR, sizeof(USER_BACKUP_DATA));
    FillRecord(&m_AppBackupRecInfo[1], &jxBackupDevInfo_BbBuSram, CONFIG_BACKUP_COPY_ADR, sizeof(USER_BACKUP_DATA));
    FillRecord(&m_AppRankRecInfo[0], &jxBackupDevInfo_BbBuSram, CONFIG_RANK_ADR, sizeof(USER_BACKUP_RANK_DATA));
    FillRecord(&m_AppRankRecInfo[1], &jxBackupDevInfo_BbBuSram, CONFIG_RANK_COPY_ADR, sizeof(USER_BACKUP_RANK_DATA));

    const PxSint32 eepStat = jxBackupRecordReadDup_(m_AppEepRecInfo, m_pUserEepData);
    const PxSint32 dataStat = jxBackupRecordReadDup(m_AppBackupRecInfo, m_pUserBackupData);
    const PxSint32 rankStat = jxBackupRecordReadDup(m_AppRankRecInfo, m_pUserRankData);
    // Taken before the buffer is overwritten below. After a failed read the region in it means
    // nothing, but then the reset happens anyway.
    const PxBool regionChanged = m_pUserEepData->m_Region != region;
#if PX_DEBUG
    PxPrint("eep_init\t\t\t :stat:%d\n", eepStat);
    PxPrint("sram(data)_init:stat:%d\n", dataStat);
    PxPrint("sram(rank)_init:stat:%d\n", rankStat);
    PxPrint("region:[%d,%d]\n", m_pUserEepData->m_Region, region);
    PxPrint("region_chged\t :%s\n", regionChanged ? "changed." : "not changeed.");
#endif
    jxCreditClearRemain(0);

    // config refers to the credit settings inside the shared context, so the assignments below
    // change them in place.
    ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_TRUE);
    JX_CREDIT_CONFIG& config = ctx->m_Credit.m_Config;
    PxBool modified = 0;
    PxBool force = 0;
#if PX_DEBUG
    force = s_forceInit && s_forceInit();
#endif
    // One cause is enough to reset everything: a damaged ranking record also costs the settings,
    // the bookkeeping and the credit configuration.
    if (eepStat != 0 || dataStat != 0 || rankStat != 0 || regionChanged || force) {
        ReportUnusable("settings", m_AppEepRecInfo, eepStat);
        ReportUnusable("bookkeeping", m_AppBackupRecInfo, dataStat);
        ReportUnusable("ranking", m_AppRankRecInfo, rankStat);
        if (eepStat == 0 && regionChanged)
            PxErrorPrint("cfgm: the settings were made for region %d, the board is region %d; all three records go "
                         "back to their defaults", int(m_pUserEepData->m_Region), int(region));
        *m_pUserEepData = kEepDefault[region];
        // The defaults carry region 255. Stored like that, the record would look like a changed
        // region at each start and be reset every time.
        m_pUserEepData->m_Region = PxUint8(region);
        *m_pUserBackupData = kBackupDefault;
        *m_pUserRankData = kRankDefault;
        // A failed write does not stop the start: the defaults are already in memory and the game
        // runs on them.
        const PxSint32 e = jxBackupRecordWriteDup(m_pUserEepData, m_AppEepRecInfo);
        const PxSint32 d = jxBackupRecordWriteDup(m_pUserBackupData, m_AppBackupRecInfo);
        const PxSint32 r = jxBackupRecordWriteDup(m_pUserRankData, m_AppRankRecInfo);
#if PX_DEBUG
        PxPrint("eep_reinit\t\t\t :stat:%d\n", e);
        PxPrint("sram(data)_reinit:stat:%d\n", d);
        PxPrint("sram(rank)_reinit:stat:%d\n", r);
#else
        (void)e, (void)d, (void)r;
#endif
        PxPrint("cfgm: INITIALIZE CREDIT SETTING \n");
        config = DefaultCreditConfig();
        config.MaxCredit = kMaxCreditNum[region];
        modified = 1;
    }
    // Checked even when the records were good. In region 1 a stored limit of 9 becomes 24, while
    // the other credit settings are kept.
    if (config.MaxCredit != kMaxCreditNum[region]) {
        PxPrint("cfgm: FIXED MAXCREDIT\n");
        config.MaxCredit = kMaxCreditNum[region];
        modified = 1;
    }
    if (config.Players != 2) {
        PxPrint("cfgm: FIXED PLAYERS \n");
        config.Players = 2;
        modified = 1;
    }
    // The corrected configuration is handed to the credit library and then stored with the credit
    // record, so that the next start can find it already right.
    if (modified) {
        PxPrint("cfgm: APPLY MODIFIED CREDIT SETTING \n");
        jxCreditInit(&config, &ctx->m_Backup.m_CreditData, &ctx->m_Backup.m_Bookkeeping);
        jxCreditSetDistribution(32, 0);
        jxCreditIsModified(0);
        jxCreditLoadConfig(&config);
        jxBackupRecordWriteDup(&ctx->m_Credit, jxSysDataRecord_Credit);
    }
    // The difference may wrap below zero, which unsigned arithmetic undoes later. With 500000
    // stored and the clock at 20000, a clock of 21000 gives 21000 - (20000 - 500000) = 501000.
    m_TotalTimeOffset = NowMilli() - m_pUserBackupData->m_PowerOnTimeNP;
    m_bEnable = 1;
    m_bConfigDataAvail = 1;
    m_BackupUpdatePrevTime = PxTimerGetCount();
}

// Refreshes the power-on time, writes what is due and leaves the time stamp for the trigger duty.
// The order matters: the total is updated before the record holding it is written.
void CConfigMgr::ExecServer()
{
    if (!m_bEnable) return;
#if PX_DEBUG
    const PxUint64 start = PxTimerGetCount();
#endif
    // Computed afresh from the offset rather than added up, so it does not depend on how often
    // this is called.
    if (!JvsMgr_AppIsTestModeRun()) m_pUserBackupData->m_PowerOnTimeNP = NowMilli() - m_TotalTimeOffset;
    // Bookkeeping is written after more than two seconds or at once on request. A power cut thus
    // loses little more than the last two seconds of counting, if the calls come regularly.
    if (PxTimerCountToMilli(PxTimerGetCount() - m_BackupUpdatePrevTime) > 2000 || m_bBackupDataUpdateReq) {
        m_bBackupDataUpdateReq = 0;
        const PxSint32 stat = jxBackupRecordWriteDup(m_pUserBackupData, m_AppBackupRecInfo);
        ReportWrite("sram(data)_write", stat);
        m_BackupUpdatePrevTime = PxTimerGetCount();
    }
    WritePending();
    const PxUint64 now = NowMilli();
    // Stamped after the writes, so the time they take is not part of the next trigger duty.
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) m_preTriggerPullTime[pl] = now;
#if PX_DEBUG
    const PxUint64 took = PxTimerCountToMicro(PxTimerGetCount() - start);
    if (took > 200) PxPrint("CConfigMgr::ExecServer():LOAD over!!(%d[us])\n", PxSint32(took));
#endif
}

// The settings and ranking writes that were asked for.
void CConfigMgr::WritePending()
{
    // Settings and rankings have no period of their own: without a request a change stays in
    // memory. The flag drops before the write, so after a failure a new request is needed.
    if (m_bEepDataUpdateReq) {
        m_bEepDataUpdateReq = 0;
        const PxSint32 stat = jxBackupRecordWriteDup(m_pUserEepData, m_AppEepRecInfo);
        ReportWrite("eep_write", stat);
    }
    if (m_bRankDataUpdateReq) {
        m_bRankDataUpdateReq = 0;
        const PxSint32 stat = jxBackupRecordWriteDup(m_pUserRankData, m_AppRankRecInfo);
        ReportWrite("sram(rank)_write", stat);
    }
}

// The debug configuration stops when the records are asked for before the
// device start; the release configuration reads the buffers as they are.
CConfigMgr* Avail()
{
#if PX_DEBUG
    if (!s_mgr || !s_mgr->m_bConfigDataAvail) {
        PxPrint("CConfigMgr: configuration data is not available\n");
        PX_TRAP();
    }
#endif
    // May be null in the release configuration, which is why the callers that read a record test
    // the result.
    return s_mgr;
}

bool ValidPlayer(int pid) { return pid >= 0 && pid < CONFIG_PLAYER_MAX; }

}  // namespace

// ---- [facade] -----------------------------------------------------------------

PxSint32 ConfigMgr_ClassifyScreenRatio(PxUint32 w, PxUint32 h)
{
    // A height of 0 has no ratio and counts as unknown.
    if (h == 0) return -1;
    const float r = float(w) / float(h);
    // The position in this table is the class number, so the order must not change. The last two
    // are close, about 1.7708 and 1.7778, and need a narrow comparison.
    const float classes[] = {1.25f, 4.0f / 3.0f, 5.0f / 3.0f, 1024.0f / 600.0f, 1360.0f / 768.0f, 16.0f / 9.0f};
    for (PxSint32 i = 0; i < 6; ++i) {
        // The tolerance is so small that the quotients have to be practically equal. 1920 x 1080
        // gives class 5, while 1366 x 768, about 1.7786, gives -1.
        if (std::fabs(r - classes[i]) < 1e-10f) return i;
    }
    return -1;
}

void ConfigMgr_Init(PxUint32 w, PxUint32 h)
{
    // A second call keeps the manager but runs its Init again, so DeviceStart has to follow once
    // more.
    if (!s_mgr) s_mgr = new CConfigMgr;
    s_mgr->Init(w, h);
}

void ConfigMgr_DeviceStart()
{
    if (s_mgr) s_mgr->DeviceStart();
}

void ConfigMgr_ExecServer()
{
    if (s_mgr) s_mgr->ExecServer();
}

// Whatever is still to be written goes out first: a ranking or bookkeeping
// change just before exit is kept.
void ConfigMgr_Finish()
{
    // Raising the request makes ExecServer write the bookkeeping without waiting for its period.
    // Without an enabled device there is nothing to write to.
    if (s_mgr && s_mgr->m_bEnable) {
        s_mgr->m_bBackupDataUpdateReq = 1;
        s_mgr->ExecServer();
    }
    delete s_mgr;
    // The facade tests this pointer, so calls after the end fall back to their answers for a
    // missing manager.
    s_mgr = nullptr;
}

// Asked by DeviceStart in the debug configuration only, so it has to be set before that call; a
// non-zero answer resets all records.
void ConfigMgr_SetForceInitQuery(PxBool (*forceInit)()) { s_forceInit = forceInit; }

void ConfigMgr_ReqEepDataUpdate()
{
    // Only raises a flag, so several changes made before the next ExecServer go out in one write.
    if (s_mgr) s_mgr->m_bEepDataUpdateReq = 1;
}
void ConfigMgr_ReqBackupDataUpdate()
{
    if (s_mgr) s_mgr->m_bBackupDataUpdateReq = 1;
}
void ConfigMgr_ReqRankDataUpdate()
{
    if (s_mgr) s_mgr->m_bRankDataUpdateReq = 1;
}

// Points at the live record. A change through it counts at once in the getters but is stored only
// after ConfigMgr_ReqEepDataUpdate; the two records below have their own requests.
USER_EEP_DATA* ConfigMgr_GetUserEepData() { return s_mgr ? s_mgr->m_pUserEepData : nullptr; }
USER_BACKUP_DATA* ConfigMgr_GetUserBackupData() { return s_mgr ? s_mgr->m_pUserBackupData : nullptr; }
USER_BACKUP_RANK_DATA* ConfigMgr_GetUserRankData() { return s_mgr ? s_mgr->m_pUserRankData : nullptr; }
// Uses the region of the board and needs a manager. ConfigMgr_DefaultEepData takes the region from
// the caller and works without one.
const USER_EEP_DATA* ConfigMgr_GetDefaultUserEepData() { return s_mgr ? &s_mgr->Default() : nullptr; }
const USER_EEP_DATA* ConfigMgr_DefaultEepData(PxSint32 region) { return &kEepDefault[RegionIndex(region)]; }
// The region is ignored here and for the rankings: all regions share these defaults.
const USER_BACKUP_DATA* ConfigMgr_DefaultBackupData(PxSint32) { return &kBackupDefault; }
const USER_BACKUP_RANK_DATA* ConfigMgr_DefaultRankData(PxSint32) { return &kRankDefault; }
PxSint32 ConfigMgr_MaxCreditNum(PxSint32 region) { return kMaxCreditNum[RegionIndex(region)]; }

void ConfigMgr_ClearUserBackupData()
{
    if (s_mgr) s_mgr->ClearUserBackupData();
}

int ConfigMgr_GetDifficulty()
{
    CConfigMgr* m = Avail();
    if (!m) return 0;
    const PxUint8 v = m->m_pUserEepData->m_Difficulty;
    // Stored settings are checked when read, not when loaded. A difficulty of 7 is answered with
    // the default 2, and the record keeps its 7.
    return v <= 4 ? v : m->Default().m_Difficulty;
}

int ConfigMgr_GetLifeInitial()
{
    CConfigMgr* m = Avail();
    if (!m) return 0;
    const PxUint8 v = m->m_pUserEepData->m_LifeInitial;
    // A game cannot start with 0 lives, so 1 is the lowest value accepted; anything outside 1 to 9
    // gives the region's default.
    return v >= 1 && v <= 9 ? v : m->Default().m_LifeInitial;
}

int ConfigMgr_GetLifeMax()
{
    CConfigMgr* m = Avail();
    if (!m) return 0;
    const PxUint8 v = m->m_pUserEepData->m_LifeMax;
    const int max = v >= 1 && v <= 9 ? v : m->Default().m_LifeMax;
    const int initial = ConfigMgr_GetLifeInitial();
    // The limit is never below the starting lives: a stored start of 6 with a limit of 4 gives 6.
    // Both values have been checked for range before they are compared.
    return max < initial ? initial : max;
}

int ConfigMgr_GetBloodColor()
{
    CConfigMgr* m = Avail();
    if (!m) return 0;
    const PxUint8 v = m->m_pUserEepData->m_BloodColor;
    return v < 2 ? v : m->Default().m_BloodColor;
}

int ConfigMgr_GetViolenceLevel()
{
    CConfigMgr* m = Avail();
    if (!m) return 0;
    const PxUint8 v = m->m_pUserEepData->m_ViolenceLevel;
    return v < 2 ? v : m->Default().m_ViolenceLevel;
}

int ConfigMgr_GetAdverSound()
{
    // Does not go through Avail, so asking before the device start is allowed in the debug
    // configuration too and gives 0, which is full volume.
    if (!s_mgr || !s_mgr->m_bConfigDataAvail) return 0;
    const PxUint8 v = s_mgr->m_pUserEepData->m_AdverSound;
    return v <= 4 ? v : s_mgr->Default().m_AdverSound;
}

PxFloat32 ConfigMgr_GetAdverSoundVolume()
{
    static const PxFloat32 volume[5] = {1.0f, 0.7f, 0.5f, 0.3f, 0.0f};
    // The setting is always 0 to 4 here, which matches the five entries: 0 is full volume, 2 is
    // half and 4 is silent.
    return volume[ConfigMgr_GetAdverSound()];
}

bool ConfigMgr_IsGunReactionEnable(int player)
{
    // A caller's bug: the debug configuration stops; release answers no solenoid.
    if (PX_DEBUG && !ValidPlayer(player)) _pxErrorAssertStop("(unsigned)player < PLAYER_MAX", __FILE__, __LINE__);
    if (!ValidPlayer(player) || !s_mgr) return false;
    return s_mgr->m_pUserEepData->p[player].GunReaction != 0;
}

int ConfigMgr_GetStartServiceLife()
{
    CConfigMgr* m = Avail();
    return m ? m->m_pUserEepData->m_StartServiceLife : 0;
}

int ConfigMgr_GetContinueServiceLife()
{
    CConfigMgr* m = Avail();
    return m ? m->m_pUserEepData->m_ContinueServiceLife : 0;
}

// Hands out a pointer into the settings record, so an adjustment takes effect in place. Keeping it
// needs ConfigMgr_ReqEepDataUpdate. Null for a player outside the range.
GunAdjustValueType* ConfigMgr_GetGunAdjust(int player)
{
    CConfigMgr* m = Avail();
    if (!m || !ValidPlayer(player)) return nullptr;
    return &m->m_pUserEepData->p[player].GunAdjust;
}

GunAccelAdjustValueType* ConfigMgr_GetGunAccelAdjust(int player)
{
    CConfigMgr* m = Avail();
    if (!m || !ValidPlayer(player)) return nullptr;
    return &m->m_pUserEepData->p[player].GunAccelAdjust;
}

PxSint32 ConfigMgr_GetRegion()
{
    // Comes before the status check, so a run without an I/O board gets region 0 and does not stop
    // in the debug configuration.
    if (!JvsMgr_AppCheckJvsHave()) return 0;
#if PX_DEBUG
    if (PxArcadeServerGetStatus() != PX_ARCADE_STATUS_RUNNING) {
        PxPrint("CConfigMgr::GetRegion():JVS is not available...\n");
        PX_TRAP();
    }
#endif
    const ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_TRUE);
    if (!ctx) return 0;
    // Any other code counts as region 0. The result is therefore always 0 to 2, and DeviceStart
    // relies on that when it indexes its tables directly.
    switch (ctx->m_Static.m_Region) {
    case 1: return 1;
    case 2: return 2;
    default: return 0;
    }
}

int ConfigMgr_GetLanguage()
{
    // Called only for its stop in the debug configuration; the answer itself does not need the
    // records.
    Avail();
    // Region 0 has language 0; regions 1 and 2 share language 1.
    return ConfigMgr_GetRegion() == 0 ? 0 : 1;
}

int ConfigMgr_GetOperation() { return 0; }

int ConfigMgr_GetFinalStage()
{
    Avail();
    return kFinalStage;
}

void ConfigMgr_GetScreenSize(PxUint32* w, PxUint32* h)
{
    *w = s_mgr ? s_mgr->m_ScrnWidth : 0;
    *h = s_mgr ? s_mgr->m_ScrnHeight : 0;
}

PxSint32 ConfigMgr_GetScreenRatio() { return s_mgr ? s_mgr->m_ScrnSizeRatio : -1; }

const char* ConfigMgr_GetMainBoardID()
{
    const ARCADE_CONTEXT* ctx = JvsMgr_GetArcadeContext(PX_FALSE);
    if (!ctx) return "XXX-XXXXXX";
    // The stored text need not end inside its field: at most what it holds.
    static char id[sizeof ctx->m_Static.m_strSerialId];
    // The precision limits how much is read as well as written, and the last byte is left for the
    // terminator. The buffer is static, so the next call overwrites the text returned before.
    std::snprintf(id, sizeof id, "%.*s", int(sizeof id - 1), ctx->m_Static.m_strSerialId);
    return id;
}

const char* ConfigMgr_GetBaseBoardID()
{
    jxOsinfoGetBaseBoardSerialId(s_baseBoardId);
    return s_baseBoardId;
}

// ---- [bookkeeping] ------------------------------------------------------------

void ConfigMgr_SetBookGmGameStart()
{
    if (!s_mgr) return;
#if PX_DEBUG
    if (s_mgr->m_BookCount.m_bGame) {
        PxPrint("CConfigMgr: game start while a game runs\n");
        PX_TRAP();
    }
    s_mgr->m_BookCount.m_bGame = 1;
#endif
    // The total grows only when the game ends or a player continues; until then this stamp is all
    // that is kept.
    s_mgr->m_GameTimeCnt = NowMilli();
}

void ConfigMgr_SetBookGmGameEnd()
{
    if (!s_mgr) return;
#if PX_DEBUG
    if (!s_mgr->m_BookCount.m_bGame) {
        PxPrint("CConfigMgr: game end without a game start\n");
        PX_TRAP();
    }
#endif
    // Adds only what passed since the last continue, as earlier stretches are already in. Start at
    // 0, continue at 60000 and end at 90000 add 60000 and then 30000.
    s_mgr->m_pUserBackupData->m_TotalPlayTime += NowMilli() - s_mgr->m_GameTimeCnt;
    s_mgr->ClrBookMark();
}

namespace {
#if PX_DEBUG
// Start and continue both open a play, and ConfigMgr_SetBookPlGameEnd has to close it before the
// same player opens another.
void MarkPlayStart(CConfigMgr* m, int pid, const char* what)
{
    if (m->m_BookCount.m_bPlayer[pid]) {
        PxPrint("CConfigMgr: player %d %s while the play runs\n", pid, what);
        PX_TRAP();
    }
    m->m_BookCount.m_bPlayer[pid] = 1;
}
#endif
}  // namespace

void ConfigMgr_SetBookPlGameStart(int pid)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
#if PX_DEBUG
    MarkPlayStart(s_mgr, pid, "start");
#endif
    // Play time is measured for each player separately, beside the game time shared by both.
    s_mgr->m_PlayTimeCnt[pid] = NowMilli();
    s_mgr->m_GunTrigDutyCyclePullTime[pid] = 0;
    s_mgr->m_GunTrigDutyCycleReleaseTime[pid] = 0;
    // A start asks for two counts, a first play and a play. Neither is added before the play ends.
    s_mgr->m_CntReq[pid].m_bFirstGame = 1;
    s_mgr->m_CntReq[pid].m_bEachGame = 1;
}

void ConfigMgr_SetBookPlGameCont(int pid)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
#if PX_DEBUG
    MarkPlayStart(s_mgr, pid, "continue");
#endif
    const PxUint64 now = NowMilli();
    s_mgr->m_PlayTimeCnt[pid] = now;
    // Only the first continue since the marks were cleared asks for the first-continue count.
    if (!s_mgr->m_bFirstCont[pid]) {
        s_mgr->m_bFirstCont[pid] = 1;
        s_mgr->m_CntReq[pid].m_bFirstCont = 1;
    }
    // A continue is also a play of its own. One start and two continues, each ended, give 3 plays,
    // 1 first play, 2 continues and 1 first continue.
    s_mgr->m_CntReq[pid].m_bEachGame = 1;
    s_mgr->m_CntReq[pid].m_bEachCont = 1;
    // Closes the running stretch of game time and opens the next. Because the stamp is shared, two
    // players continuing one after the other do not add the same time twice.
    s_mgr->m_pUserBackupData->m_TotalPlayTime += now - s_mgr->m_GameTimeCnt;
    s_mgr->m_GameTimeCnt = now;
}

void ConfigMgr_SetBookPlGameEnd(int pid)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
#if PX_DEBUG
    if (!s_mgr->m_BookCount.m_bPlayer[pid]) {
        PxPrint("CConfigMgr: player %d end without a running play\n", pid);
        PX_TRAP();
    }
    s_mgr->m_BookCount.m_bPlayer[pid] = 0;
#endif
    USER_BACKUP_DATA& b = *s_mgr->m_pUserBackupData;
    CntReqType& req = s_mgr->m_CntReq[pid];
    const PxUint64 t = NowMilli() - s_mgr->m_PlayTimeCnt[pid];
    // Each request is cleared as it is counted, so a second end without a new start adds nothing
    // to these four counters.
    if (req.m_bFirstGame) req.m_bFirstGame = 0, ++b.m_FirstPlayCnt;
    if (req.m_bEachGame) req.m_bEachGame = 0, ++b.m_TotalPlayCnt;
    if (req.m_bFirstCont) req.m_bFirstCont = 0, ++b.m_FirstContCnt;
    if (req.m_bEachCont) req.m_bEachCont = 0, ++b.m_ContPlayCnt;
    // Sums the plays of all players, so two people playing together for a minute add two minutes
    // here but one to m_TotalPlayTime.
    b.m_TotalGameTime += t;
    // Bins of 30 seconds, the last one open: 95000 ms falls in bin 3, and everything from 600000
    // ms on in bin 20.
    const PxUint64 bin = t / 30000;
    ++b.m_PlayTimeHistogram[bin < 20 ? bin : 20];
    // Both tests are made each time because the first play after a reset is the longest and the
    // shortest at once.
    if (t > b.m_LongestPlayTime) b.m_LongestPlayTime = t;
    if (t < b.m_ShortestPlayTime) b.m_ShortestPlayTime = t;
    s_mgr->m_bBackupDataUpdateReq = 1;
}

void ConfigMgr_SetBookPlGunTriggerPress(int pid)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
    // Only the first press of a hold sets the time. Further calls before the release raise the
    // count but leave the start of the hold where it was.
    if (!s_mgr->m_bGunTrigPrevPress[pid]) s_mgr->m_GunTrigPullTimeCnt[pid] = NowMilli();
    ++s_mgr->m_pUserBackupData->p[pid].m_GunTrigCnt;
    s_mgr->m_bGunTrigPrevPress[pid] = 1;
}

void ConfigMgr_SetBookPlGunTriggerRelease(int pid)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
    // A release without a press before it has no start time and adds nothing.
    if (s_mgr->m_bGunTrigPrevPress[pid])
        s_mgr->m_pUserBackupData->p[pid].m_GunTrigPressTime += NowMilli() - s_mgr->m_GunTrigPullTimeCnt[pid];
    s_mgr->m_bGunTrigPrevPress[pid] = 0;
}

void ConfigMgr_SetBookPlGunWeaponButtonPress(int pid)
{
    if (s_mgr && ValidPlayer(pid)) ++s_mgr->m_pUserBackupData->p[pid].m_GunSubweaponBtnCnt;
}

void ConfigMgr_SetBookPlStartButtonPress(int pid)
{
    if (s_mgr && ValidPlayer(pid)) ++s_mgr->m_pUserBackupData->p[pid].m_StartButtonCnt;
}

void ConfigMgr_SetBookPlGunTriggerDuty(int pid, int pulled)
{
    if (!s_mgr || !ValidPlayer(pid)) return;
    // 32-bit wrap-around difference, as the cabinet kept it.
    const PxUint32 dt = PxUint32(NowMilli()) - PxUint32(s_mgr->m_preTriggerPullTime[pid]);
    // The whole time since the last ExecServer goes to one state, so one call is expected between
    // two of them; a second would count the same time again. The 32-bit difference survives a
    // wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (pulled) s_mgr->m_GunTrigDutyCyclePullTime[pid] += dt;
    else s_mgr->m_GunTrigDutyCycleReleaseTime[pid] += dt;
}

PxUint64 ConfigMgr_GetTriggerDutyPullTime(int pid)
{
    return s_mgr && ValidPlayer(pid) ? s_mgr->m_GunTrigDutyCyclePullTime[pid] : 0;
}

PxUint64 ConfigMgr_GetTriggerDutyReleaseTime(int pid)
{
    return s_mgr && ValidPlayer(pid) ? s_mgr->m_GunTrigDutyCycleReleaseTime[pid] : 0;
}

void ConfigMgr_ClrBookMark()
{
    if (s_mgr) s_mgr->ClrBookMark();
}

// Turns the stored record into figures for display: milliseconds become seconds, and unset values
// become 0. Without a manager out is left untouched.
void ConfigMgr_GetBookkeepingData(BOOKKEEPING_DATA* out)
{
    if (!s_mgr || !out) return;
    const USER_BACKUP_DATA& b = *s_mgr->m_pUserBackupData;
    // Fractions are dropped, so 1999 ms shows as 1 second.
    auto sec = [](PxUint64 ms) { return PxUint32(ms / 1000); };
    *out = BOOKKEEPING_DATA{};
    out->m_NumOfGames = b.m_TotalPlayCnt;
    out->m_NumOfFirsts = b.m_FirstPlayCnt;
    out->m_NumOfConts = b.m_ContPlayCnt;
    out->m_PowerOnTimeNP = sec(b.m_PowerOnTimeNP);
    out->m_PlayTime = sec(b.m_TotalPlayTime);
    // Divides the summed time of the plays, continues included, by their number, with no division
    // before the first play. 400000 ms over 3 plays gives 133 seconds.
    out->m_AveragePlayTime = b.m_TotalPlayCnt ? sec(b.m_TotalGameTime / b.m_TotalPlayCnt) : 0;
    out->m_LongestPlayTime = sec(b.m_LongestPlayTime);
    // The largest value marks that no play has ended yet and must not be shown as a time.
    out->m_ShortestPlayTime = b.m_ShortestPlayTime == ~PxUint64(0) ? 0 : sec(b.m_ShortestPlayTime);
    // The size is that of the target, so both histograms have to keep the same element type and
    // length.
    std::memcpy(out->m_PlayTimeHistogram, b.m_PlayTimeHistogram, sizeof out->m_PlayTimeHistogram);
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) {
        out->m_GunTrigCnt[pl] = b.p[pl].m_GunTrigCnt;
        out->m_GunTrigPressTime[pl] = sec(b.p[pl].m_GunTrigPressTime);
        out->m_GunSubweaponBtnCnt[pl] = b.p[pl].m_GunSubweaponBtnCnt;
        out->m_StartButtonCnt[pl] = b.p[pl].m_StartButtonCnt;
    }
}

void ConfigMgr_ClearTriggerDutyLog() {}
void ConfigMgr_CarryTriggerDutyLog() {}
void ConfigMgr_EnterTestMode() {}
void ConfigMgr_ExitTestMode() {}

// ---- [rankings] ---------------------------------------------------------------

RANKDATA* ConfigMgr_GetRankDataPtr()
{
    CConfigMgr* m = Avail();
    // Points into the live ranking record; changes made through it need
    // ConfigMgr_ReqRankDataUpdate to be stored.
    return m ? m->m_pUserRankData->m_RankData : nullptr;
}

// Finds the place a score would take, counted from 0. An equal score goes above the older entry:
// in the default table 150000 gives 4, and 60000, below them all, gives -1.
int ConfigMgr_SearchRakingRank(PxUint32 score)
{
    const RANKDATA* r = ConfigMgr_GetRankDataPtr();
    if (!r) return -1;
    for (int i = 0; i < CONFIG_RANK_MAX; ++i) {
        if (PxUint32(r[i].score) <= score) return i;
    }
    return -1;
}

void ConfigMgr_InsertRankData(const RANKDATA* data)
{
    if (!data) return;
    // A score too low for the table yields -1, which the other overload refuses, so nothing
    // changes.
    ConfigMgr_InsertRankData(ConfigMgr_SearchRakingRank(PxUint32(data->score)), data);
}

void ConfigMgr_InsertRankData(int rank, const RANKDATA* data)
{
    RANKDATA* r = ConfigMgr_GetRankDataPtr();
    if (!r || !data || rank < 0 || rank >= CONFIG_RANK_MAX) return;
    // Moves the entries from rank down by one and lets the last drop out; the areas overlap, hence
    // memmove. With ten places, rank 4 moves five entries and rank 9 moves none.
    std::memmove(&r[rank + 1], &r[rank], sizeof(RANKDATA) * (CONFIG_RANK_MAX - 1 - rank));
    r[rank] = *data;
    // Replaces whatever the caller put in this field with the state of the settings at this
    // moment. No write is requested here; the caller does that once the entry is complete.
    r[rank].original = s_mgr->IsDefaultGameAssignments();
}

void ConfigMgr_SetRankName(int rank, const int name[4])
{
    RANKDATA* r = ConfigMgr_GetRankDataPtr();
    if (!r || !name || rank < 0 || rank >= CONFIG_RANK_MAX) return;
    // All four values are taken over, including the last one, which is 0 in the default entries.
    for (int k = 0; k < 4; ++k) r[rank].name[k] = name[k];
}

// ---- [debug page] -------------------------------------------------------------

namespace {
// May be set to null through ConfigMgr_SetDebugPrint, which turns the page off as well.
void (*s_debugPrint)(PxSint32 x, PxSint32 y, const char* text) = SysDebugPrint;
PxBool s_debugDisplay = 0;
}  // namespace

void ConfigMgr_SetDebugPrint(void (*print)(PxSint32 x, PxSint32 y, const char* text)) { s_debugPrint = print; }
void ConfigMgr_SetDebugDisplay(PxBool on) { s_debugDisplay = on; }

void ConfigMgr_DispDebug()
{
#if PX_DEBUG
    // Without an I/O board m_bEnable is 0, so the page stays empty there.
    if (!s_debugDisplay || !s_debugPrint || !s_mgr || !s_mgr->m_bEnable) return;
    BOOKKEEPING_DATA b;
    ConfigMgr_GetBookkeepingData(&b);
    const USER_EEP_DATA& e = *s_mgr->m_pUserEepData;
    PxSint32 row = 10;
    char line[128];
    // Prints at column 10 in cells of 8 and moves one row down: the first line is at (80, 80), the
    // next at (80, 88). An empty text therefore leaves a blank line.
    auto out = [&](const char* text) { s_debugPrint(10 * 8, row++ * 8, text); };
    // Splits seconds into days, hours, minutes and seconds: 90061 gives 1D 01H 01M 01S.
    auto dhms = [&](const char* label, PxUint32 s) {
        std::snprintf(line, sizeof line, "%s : %04dD %02dH %02dM %02dS", label, int(s / 86400), int(s / 3600 % 24),
                      int(s / 60 % 60), int(s % 60));
        out(line);
    };
    // Minutes are not carried into hours: 3725 seconds show as 62M 05S.
    auto ms = [&](const char* label, PxUint32 s) {
        std::snprintf(line, sizeof line, "%s: %04dM %02dS", label, int(s / 60), int(s % 60));
        out(line);
    };
    std::snprintf(line, sizeof line, "NUMBER OF GAMES\t: %d", int(b.m_NumOfGames));
    out(line);
    std::snprintf(line, sizeof line, "\tFIRST\t\t\t\t\t: %d", int(b.m_NumOfFirsts));
    out(line);
    std::snprintf(line, sizeof line, "\tCONT\t\t\t\t\t : %d", int(b.m_NumOfConts));
    out(line);
    dhms("TOTAL TIME\t\t\t", b.m_PowerOnTimeNP);
    dhms("PLAY\tTIME\t\t\t", b.m_PlayTime);
    ms("AVERAGE PLAY TIME", b.m_AveragePlayTime);
    ms("LONGEST TIME\t\t ", b.m_LongestPlayTime);
    ms("SHORTEST TIME\t\t", b.m_ShortestPlayTime);
    out("");
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) {
        std::snprintf(line, sizeof line, "==player %d==", pl);
        out(line);
        std::snprintf(line, sizeof line, "\tTrigCount\t\t\t\t: %d", int(b.m_GunTrigCnt[pl]));
        out(line);
        const PxUint32 s = b.m_GunTrigPressTime[pl];
        std::snprintf(line, sizeof line, "\tTrigPressTime\t\t: %04dD %02dH %02dM %02dS", int(s / 86400),
                      int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
        out(line);
        std::snprintf(line, sizeof line, "\tSubweaponCount\t    : %d", int(b.m_GunSubweaponBtnCnt[pl]));
        out(line);
        std::snprintf(line, sizeof line, "\tStartButtonCount\t: %d", int(b.m_StartButtonCnt[pl]));
        out(line);
        out("");
    }
    static const char* const diff[5] = {"EASIEST", "EASY\t ", "NORMAL ", "HARD\t ", "HARDEST"};
    // The page shows the settings as stored, not as the getters correct them, so a value out of
    // range appears as dashes while the game uses the default.
    std::snprintf(line, sizeof line, "diff\t\t [%s]", e.m_Difficulty <= 4 ? diff[e.m_Difficulty] : " ----\t");
    out(line);
    std::snprintf(line, sizeof line, "life_init[%d]", int(e.m_LifeInitial));
    out(line);
    std::snprintf(line, sizeof line, "life_max [%d]", int(e.m_LifeMax));
    out(line);
    static const char* const blood[2] = {"RED\t", "BROWN"};
    std::snprintf(line, sizeof line, "blood\t\t[%s]", e.m_BloodColor < 2 ? blood[e.m_BloodColor] : " --\t");
    out(line);
    static const char* const violence[2] = {"MILD\t", "MEDIUM"};
    std::snprintf(line, sizeof line, "violence [%s]", e.m_ViolenceLevel < 2 ? violence[e.m_ViolenceLevel] : " ---\t");
    out(line);
    // Only the two ends of the range have a name here; the levels between them show dashes.
    std::snprintf(line, sizeof line, "advsnd\t [%s]",
                  e.m_AdverSound == 0 ? "ON " : e.m_AdverSound == 4 ? "OFF" : "---");
    out(line);
    out("");
    for (int pl = 0; pl < CONFIG_PLAYER_MAX; ++pl) {
        // The raw pairs are printed in hexadecimal, in the order in which MakeEepDefault fills
        // them.
        const GunAdjustValueType& g = e.p[pl].GunAdjust;
        std::snprintf(line, sizeof line, "==player %d==", pl);
        out(line);
        std::snprintf(line, sizeof line, "\tGUNADJ(0)[%04x][%04x]", g.pos[0][0], g.pos[0][1]);
        out(line);
        std::snprintf(line, sizeof line, "\t\t\t\t(1)[%04x][%04x]", g.pos[1][0], g.pos[1][1]);
        out(line);
        std::snprintf(line, sizeof line, "\t\t\t\t(2)[%04x][%04x]", g.pos[2][0], g.pos[2][1]);
        out(line);
    }
#endif
}
