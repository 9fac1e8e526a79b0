// The fine-shot notice's seam.
#include "KalvretFineShot.h"

namespace {
KalvretFineShotFunc s_func = nullptr;   // the heads-up display's object manager fills it
}

void KalvretSetFineShotFunc(KalvretFineShotFunc func) { s_func = func; }

void KalvretFineShot(PxSint32 pid, PxSint32 kind)
{
    if (s_func) s_func(pid, kind);
}
