// What the armed enemies ask of the heads-up display: the fine-shot notice at
// a player's aim point. The heads-up display's object manager registers its
// function when it is made; without one the notice shows nothing.
#pragma once
#include "PxTypes.h"

// kind: 0 quick shot, 1 justice shot, 2 heroic shot. Null: no display.
typedef void (*KalvretFineShotFunc)(PxSint32 pid, PxSint32 kind);
void KalvretSetFineShotFunc(KalvretFineShotFunc func);
void KalvretFineShot(PxSint32 pid, PxSint32 kind);
