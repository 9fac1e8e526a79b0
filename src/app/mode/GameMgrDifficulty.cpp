// The dynamic difficulty of a play: the file "difficulty.set" (chunks
// "Init", "Range", "Time", "TwoLvUp", "Exchange"), the rise with the time
// survived, the drop on damage, the scripts' changes and the exchange tables.
#include "GameMgr.h"

#include "ConfigMgr.h"
#include "FileImpExp.h"
#include "FrameRateMgr.h"
#include "GmMgr.h"
#include "KalvretPlayerMgr.h"
#include "PxError.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char kDifficultyFile[] = "../fs/difficulty.set";
constexpr PxSint32 kSettingNum = 5;   // operator settings 0..4

// Both players in play, and the life of those in play.
bool BothInPlay() { return PlMgr_CheckPlayerAlive(0, 0) && PlMgr_CheckPlayerAlive(1, 0); }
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
    std::ifstream in(kDifficultyFile, std::ios::binary);
    if (!in) return;   // the construction values stand
    std::stringstream text;
    text << in.rdbuf();
    LoadDifficultySettingText(text.str().c_str(), kDifficultyFile);
}

// Each chunk is applied as it is read. A header with an unknown name or a
// wrong count stops the debug configuration; release skips or reads what the
// header says, never past the tables.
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
    for (auto& row : m_DiffExchange)
        for (PxSint32 j = 0; j < DIFF_LEVEL_NUM; ++j) row[j] = j;
}

void CGameMgr::LoadDifficultySettingText(const char* text, const char* source, PxSint32 setting)
{
    if (!text) return;
    if (setting < 0) setting = GmMgr_GetSystemDifficulty();
    if (setting < 0 || setting >= kSettingNum) {
        PX_ASSERT(setting >= 0 && setting < kSettingNum);
        PxLogPrint("%s: operator difficulty %d outside 0..4; taken as 2", source, int(setting));
        setting = 2;
    }
    FileImp imp(text);
    char name[FILEIMP_TOKEN_MAX + 1] = {};
    PxSint32 version = 0, count = 0;
    while (imp.GetChankHeader(name, &version, &count) == 0) {
        PxSint32 v = 0;
        if (std::strcmp(name, "Init") == 0) {
            PX_ASSERT(count == 5);
            if (count != kSettingNum) PxLogPrint("%s: chunk Init holds %d values, not 5", source, int(count));
            for (PxSint32 i = 0; i < count; ++i) {
                if (imp.Get(&v) != 0) break;
                if (i == setting) {
                    SetGameDifficulty(v);
                    break;
                }
            }
        } else if (std::strcmp(name, "Range") == 0) {
            PX_ASSERT(count == 5);
            if (count != kSettingNum) PxLogPrint("%s: chunk Range holds %d pairs, not 5", source, int(count));
            for (PxSint32 i = 0; i < count && i <= setting; ++i) {
                PxSint32 lo = 0, hi = 0;
                if (imp.Get(&lo) != 0 || imp.Get(&hi) != 0) break;
                if (lo > hi) {
                    PxLogPrint("%s: Range pair %d (%d, %d) is reversed; refused", source, int(i), int(lo), int(hi));
                    continue;
                }
                m_DiffRangeMin = lo;
                m_DiffRangeMax = hi;
            }
        } else if (std::strcmp(name, "Time") == 0) {
            PX_ASSERT(count == 1);
            if (imp.Get(&v) != 0) return;
            if (v <= 0) PxLogPrint("%s: Time %d is not a frame count; %d kept", source, int(v), int(m_DiffUpFrame));
            else m_DiffUpFrame = v;
        } else if (std::strcmp(name, "TwoLvUp") == 0) {
            PX_ASSERT(count == 1);
            PxSint32 one = 0, two = 0;
            if (imp.Get(&one) != 0) return;
            m_Diff2UpByLife1P = one;
            if (imp.Get(&two) != 0) return;
            m_Diff2UpByLife2P = two;
        } else if (std::strcmp(name, "Exchange") == 0) {
            PX_ASSERT(count == 4);
            const PxSint32 rows = count < DIFF_EXCHANGE_NUM ? count : DIFF_EXCHANGE_NUM;
            for (PxSint32 r = 0; r < rows; ++r)
                for (PxSint32 j = 0; j < DIFF_LEVEL_NUM; ++j) {
                    if (imp.Get(&v) != 0) break;
                    m_DiffExchange[r][j] = v;
                }
        } else {
            PX_ASSERT(0);
            PxLogPrint("%s: unknown chunk \"%s\" skipped", source, name);
        }
    }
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

void CGameMgr::CalcGameDifficulty(PxSint32 type)
{
    if (type == 1) {
        if (PlMgr_IsHoldMode()) return;
        m_DiffCounter += FrameRateMgr_GetDiffByVcntPerSkips();
        if (m_DiffCounter >= float(m_DiffUpFrame)) {
            const bool both = BothInPlay();
            const PxSint32 threshold = both ? m_Diff2UpByLife2P : m_Diff2UpByLife1P;
            const PxSint32 step = LifeInPlay() >= threshold ? 2 : 1;
            PxSint32 level = m_Difficulty + step;
            if (level > m_DiffRangeMax) level = m_DiffRangeMax;
            SetGameDifficulty(level);
            m_DiffCounter = 0.0f;
        }
    } else if (type == 2) {
        PxSint32 level = m_Difficulty - (BothInPlay() ? m_DiffDownParamInDamage2P : m_DiffDownParamInDamage1P);
        if (level < m_DiffRangeMin) level = m_DiffRangeMin;
        SetGameDifficulty(level);
    }
#if PX_DEBUG
    g_GameDifficultyDebug = m_Difficulty;
#endif
}

void CGameMgr::ExchangeGameDifficulty(PxSint32 id)
{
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
