// The math layer's hooks in the framework's system start.
#include "ZtSystem.h"
#include "PxSystem.h"
#include "ZtScalar.h"

void _ztSetFrameworkHooks()
{
    static const PxMathLayerHooks kHooks = {
        nullptr,     // notification set-up: filled by the notification service
        ZtInitMath,
        nullptr,     // message callback: filled by the notification service
    };
    PxSystemSetMathLayer(&kHooks);
}
