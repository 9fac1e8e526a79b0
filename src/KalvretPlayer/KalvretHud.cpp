// The heads-up display's seam for level objects.
#include "KalvretHud.h"

namespace {
KalvretFineShotFunc s_fineShot = nullptr;   // the heads-up display's object manager fills these
KalvretGetItemFunc  s_getItem = nullptr;
}  // namespace

void KalvretSetFineShotFunc(KalvretFineShotFunc func) { s_fineShot = func; }

void KalvretFineShot(PxSint32 pid, PxSint32 kind)
{
    if (s_fineShot) s_fineShot(pid, kind);
}

void KalvretSetGetItemFunc(KalvretGetItemFunc func) { s_getItem = func; }

void KalvretGetItem(PxSint32 pid, PxSint32 kind)
{
    if (s_getItem) s_getItem(pid, kind);
}
