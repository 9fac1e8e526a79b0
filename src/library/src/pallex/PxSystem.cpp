// System layer bring-up and shutdown.
#include "PxSystem.h"
#include "PxError.h"
#include "PxTimer.h"

void _pxHeapSystemInit();
void _pxHeapSystemFinish();

namespace {

PxMathLayerHooks s_math;

// Passes the math layer's messages to the framework's sinks.
PxSint32 _pxErrorPrintHookFunc(const char* text) { return _pxLogPrintLow(text); }

}  // namespace

// The table is copied, so the caller's may be temporary; null clears every hook. Only PxSystemInit
// reads the copy, so a later call has no effect until the next init.
void PxSystemSetMathLayer(const PxMathLayerHooks* hooks) { s_math = hooks ? *hooks : PxMathLayerHooks{}; }

PxBool PxSystemInit()
{
    if (s_math.initNotify) s_math.initNotify();
    if (s_math.initMath) s_math.initMath();
    _pxErrorSystemInit();
    // Follows _pxErrorSystemInit, so the callback is handed out only once error output is set up.
    if (s_math.setErrorMessageCallback) s_math.setErrorMessageCallback(_pxErrorPrintHookFunc);
    _pxHeapSystemInit();
    PxTimerInfo info;
    return PxTimerSystemInitialize(&info);
}

PxBool PxSystemFinish()
{
    // Reverse of the init order: error output outlasts the heap system.
    _pxHeapSystemFinish();
    _pxErrorSystemFinish();
    return PX_TRUE;
}

PxBool PxSystemInitWin(void*) { return PxSystemInit(); }
PxBool PxSystemFinishWin() { return PxSystemFinish(); }
