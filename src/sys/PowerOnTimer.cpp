// Power-on time.
#include "PowerOnTimer.h"
#include "PxTimer.h"

namespace {

PxUint64 s_powerOnCount;

}  // namespace

void InitPowerOnTimer() { s_powerOnCount = PxTimerGetCount(); }
// Unsigned subtraction stays right if the count wraps once. Before InitPowerOnTimer the base is 0.
PxUint64 GetPowerOnTimer() { return PxTimerGetCount() - s_powerOnCount; }

// For example, 90061 seconds give 1 day, 1 hour, 1 minute and 1 second.
void ConvTime_dhms(PxUint32* d, PxUint32* h, PxUint32* m, PxUint32* s, PxUint32 seconds)
{
    *d = seconds / 86400u;
    const PxUint32 rest = seconds % 86400u;
    *h = rest / 3600u;
    *m = rest % 3600u / 60u;
    *s = rest % 60u;
}

// Minutes are not capped: 3661 seconds give 61 and 1.
void ConvTime_ms(PxUint32* m, PxUint32* s, PxUint32 seconds)
{
    *m = seconds / 60u;
    *s = seconds % 60u;
}
