// Hidden gun-input commands: outside a play the guns' trigger and side
// buttons are watched for a fixed sequence of presses; once entered, a tip
// flag stays set until the next reset (power-on and the end of every play).
#pragma once
#include "PxTypes.h"

enum eTipKind : PxSint32 { TIP_NONE = 0, TIP_SCORE = 1, TIP_MAX = 2 };

constexpr int TIP_BUF_SIZE = 16;
extern char g_TipBuf[TIP_BUF_SIZE];   // the last presses, oldest first; 0 where none yet
extern PxBool g_TipInputFlag;          // armed: nothing was held at the last look
extern eTipKind g_TipFlag;

void InitTips();
// One look at the guns' own inputs (not the replayed copy): a trigger of
// either player records "T", else a side button "S"; a held button counts once.
void InputTips();
void FixTips();
// True when the last strlen(cmd) presses equal cmd; cmd has at most 16 letters.
PxBool CheckCommand(const char* cmd);
PxBool CheckTips(eTipKind kind);
