// What the level objects ask of the heads-up display: the fine-shot notice at
// a player's aim point and the item-get animation on a player's gauge. The
// heads-up display's object manager registers its functions when it is made;
// without them nothing shows.
#pragma once
#include "PxTypes.h"

// kind: 0 quick shot, 1 justice shot, 2 heroic shot. Null: no display.
typedef void (*KalvretFineShotFunc)(PxSint32 pid, PxSint32 kind);
void KalvretSetFineShotFunc(KalvretFineShotFunc func);
void KalvretFineShot(PxSint32 pid, PxSint32 kind);

// kind: the item's kind 0..4. Null: no display.
typedef void (*KalvretGetItemFunc)(PxSint32 pid, PxSint32 kind);
void KalvretSetGetItemFunc(KalvretGetItemFunc func);
void KalvretGetItem(PxSint32 pid, PxSint32 kind);
