// The hidden-command detector over the gun facade.
#include "Tips.h"

#include "GunMgr.h"
#include "PxError.h"

#include <cstring>

// Presses slide into a 16-letter window from the right, and each new one is compared at once with
// the command. A match sets g_TipFlag, which stops all further watching until InitTips clears it.
char g_TipBuf[TIP_BUF_SIZE] = {};
PxBool g_TipInputFlag = 1;
eTipKind g_TipFlag = TIP_NONE;

namespace {
constexpr const char kScoreCommand[] = "STTTTTS";
}

void InitTips()
{
    std::memset(g_TipBuf, 0, sizeof(g_TipBuf));
    g_TipInputFlag = 1;
    g_TipFlag = TIP_NONE;
}

void InputTips()
{
    if (g_TipFlag != TIP_NONE) return;
    char letter = 0;
    if (GunMgr_GetShotOn(0, 1) || GunMgr_GetShotOn(1, 1)) letter = 'T';
    else if (GunMgr_GetSWOn(0, 1) || GunMgr_GetSWOn(1, 1)) letter = 'S';
    if (!letter) {
        g_TipInputFlag = 1;
        return;
    }
    if (!g_TipInputFlag) return;
    std::memmove(g_TipBuf, g_TipBuf + 1, TIP_BUF_SIZE - 1);
    g_TipBuf[TIP_BUF_SIZE - 1] = letter;
    g_TipInputFlag = 0;
    FixTips();
}

void FixTips()
{
    if (!CheckCommand(kScoreCommand)) return;
    g_TipFlag = TIP_SCORE;
    // No sound confirms the command: the cabinet stays silent about it.
    PxLogPrint("Tips: command %s", kScoreCommand);
}

PxBool CheckCommand(const char* cmd)
{
    if (!cmd) return 0;
    const size_t n = std::strlen(cmd);
    if (n == 0 || n > size_t(TIP_BUF_SIZE)) return 0;
    // Compares only the newest n letters, at the end of the window: for the seven-letter command
    // that is g_TipBuf[9] to g_TipBuf[15], so whatever was pressed before them does not matter.
    return std::memcmp(g_TipBuf + TIP_BUF_SIZE - n, cmd, n) == 0;
}

PxBool CheckTips(eTipKind kind) { return g_TipFlag == kind; }
