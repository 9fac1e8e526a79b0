// The dynamic difficulty of a play: the file "difficulty.set" (chunks
// "Init", "Range", "Time", "TwoLvUp", "Exchange"), the rise with the time
// survived, the drop on damage, the scripts' changes and the exchange tables.
#include "GameMgr.h"
#include "GameMgrDifficultySet.h"

#include "ConfigMgr.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"
#include "PxNumber.h"
#include "SysUtil.h"

#include <cstdlib>
#include <string>

namespace {

constexpr const char kDifficultyFile[] = "../fs/difficulty.set";

// Both players in play, and the life of those in play.
bool BothInPlay() { return PlMgr_CheckPlayerAlive(0, 0) && PlMgr_CheckPlayerAlive(1, 0); }
// Sums over the players in play only, so one player out leaves just the other's life, and nobody
// in play gives 0.
PxSint32 LifeInPlay()
{
    PxSint32 life = 0;
    for (PxSint32 pid = 0; pid < 2; ++pid)
        if (PlMgr_CheckPlayerAlive(pid, 0)) life += PlMgr_GetPlayerLife(pid);
    return life;
}

}  // namespace

void CGameMgr::LoadDifficultySetting()
{
    // A directory or a named pipe is no file: the construction values stand too.
    char* text = static_cast<char*>(ReadFileHeapStd(kDifficultyFile, nullptr));
    if (!text) return;   // the construction values stand
    // The reader hands the sink plain integers only, so nothing points into the text once it
    // returns and the buffer can be freed.
    LoadDifficultySettingText(text, kDifficultyFile);
    std::free(text);
}

// Writes the fields directly instead of going through SetGameDifficulty, so neither the range in
// force before nor the debug freeze can alter the starting level.
void CGameMgr::ResetDifficulty()
{
    m_Difficulty = 9;
    m_DiffCounter = 0.0f;
    m_DiffUpFrame = 2400;
    m_Diff2UpByLife1P = 8;
    m_Diff2UpByLife2P = 14;
    m_DiffDownParamInDamage1P = 2;
    m_DiffDownParamInDamage2P = 1;
    m_DiffDownParamInContinue1P = 1;
    m_DiffDownParamInContinue2P = 1;
    m_DiffRangeMin = 0;
    m_DiffRangeMax = 19;
    // Each table starts as the identity: an exchange leaves the level as it is until the file
    // gives other entries.
    for (auto& row : m_DiffExchange)
        for (PxSint32 j = 0; j < DIFF_LEVEL_NUM; ++j) row[j] = j;
}

namespace {

// The manager's side of the reader: the set rule for the level, the fields
// for the rest.
struct ManagerSink {
    CGameMgr& mgr;
    // References to the manager's private fields, bound by LoadDifficultySettingText; its
    // initialiser list must follow the order of these members.
    PxSint32& upFrame;
    PxSint32& twoUp1;
    PxSint32& twoUp2;
    PxSint32& rangeMin;
    PxSint32& rangeMax;
    PxSint32 (&exchange)[DIFF_EXCHANGE_NUM][DIFF_LEVEL_NUM];
    // Clamped to the range in force when the chunk is read; a Range chunk that comes later does
    // not clamp the level again.
    void Level(PxSint32 v) { mgr.SetGameDifficulty(v); }
    void Range(PxSint32 lo, PxSint32 hi) { rangeMin = lo, rangeMax = hi; }
    void UpFrame(PxSint32 v) { upFrame = v; }
    void TwoLvUp(int which, PxSint32 v) { (which == 0 ? twoUp1 : twoUp2) = v; }
    void Exchange(PxSint32 row, PxSint32 j, PxSint32 v) { exchange[row][j] = v; }
};

}  // namespace

void CGameMgr::LoadDifficultySettingText(const char* text, const char* source, PxSint32 setting)
{
    if (setting < 0) setting = GmMgr_GetSystemDifficulty();
    ManagerSink sink{*this,           m_DiffUpFrame,  m_Diff2UpByLife1P, m_Diff2UpByLife2P,
                     m_DiffRangeMin,  m_DiffRangeMax, m_DiffExchange};
    ReadDifficultySet(text, source, setting, PX_DEBUG != 0, sink);
}

void CGameMgr::SetGameDifficulty(PxSint32 level)
{
#if PX_DEBUG
    if (g_GameDiffFix) return;
#endif
    if (level < m_DiffRangeMin) level = m_DiffRangeMin;
    if (level > m_DiffRangeMax) level = m_DiffRangeMax;
    m_Difficulty = level;
#if PX_DEBUG
    g_GameDifficultyDebug = level;
#endif
}

// A rise or drop ends in SetGameDifficulty, so the range and the debug freeze hold for both.
// Damage leaves the time counter alone.
void CGameMgr::CalcGameDifficulty(PxSint32 type)
{
    if (type == 1) {
        // On hold the counter keeps its value, and the time survived resumes from there.
        if (PlMgr_IsHoldMode()) return;
        m_DiffCounter += FrameRateMgr_GetDiffByVcntPerSkips();
        if (m_DiffCounter >= float(m_DiffUpFrame)) {
            const bool both = BothInPlay();
            const PxSint32 threshold = both ? m_Diff2UpByLife2P : m_Diff2UpByLife1P;
            // With the construction values, two players with 14 life between them rise by 2, with
            // 13 by 1; from level 18 a step of 2 gives 20, cut to 19.
            const PxSint32 step = LifeInPlay() >= threshold ? 2 : 1;
            PxSint32 level = PxAddSat(m_Difficulty, step);
            if (level > m_DiffRangeMax) level = m_DiffRangeMax;
            SetGameDifficulty(level);
            // Starts again from zero even when the level was already at the top; frames past the
            // limit are not carried over.
            m_DiffCounter = 0.0f;
        }
    } else if (type == 2) {
        // A lone player at level 1 loses 2 by default, giving -1, which is raised to the range's
        // lowest, 0.
        PxSint32 level = PxSubSat(m_Difficulty, BothInPlay() ? m_DiffDownParamInDamage2P : m_DiffDownParamInDamage1P);
        if (level < m_DiffRangeMin) level = m_DiffRangeMin;
        SetGameDifficulty(level);
    }
#if PX_DEBUG
    g_GameDifficultyDebug = m_Difficulty;
#endif
}

void CGameMgr::ExchangeGameDifficulty(PxSint32 id)
{
    // The level is an index here, and the file's Range may allow levels beyond the table's 20
    // entries, so it is checked as well as the id.
    if (id < 0 || id >= DIFF_EXCHANGE_NUM || m_Difficulty < 0 || m_Difficulty >= DIFF_LEVEL_NUM) {
        PxLogPrint("ExchangeGameDifficulty: table %d at level %d refused", int(id), int(m_Difficulty));
        return;
    }
    SetGameDifficulty(m_DiffExchange[id][m_Difficulty]);
}

void CGameMgr::SetGameDifficultyDownParamInDamage(PxSint32 param1P, PxSint32 param2P)
{
    m_DiffDownParamInDamage1P = param1P;
    m_DiffDownParamInDamage2P = param2P;
}

void CGameMgr::SetGameDifficultyDownParamInContinue(PxSint32 param1P, PxSint32 param2P)
{
    m_DiffDownParamInContinue1P = param1P;
    m_DiffDownParamInContinue2P = param2P;
}
