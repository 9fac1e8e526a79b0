// The framework's system layer: math and notification set-up, error output,
// heap system and the system timer, brought up by the application's Create.
#pragma once
#include "PxTypes.h"

// The math layer sits above the framework; it registers its set-up here
// before the application is created (any hook may be null).
struct PxMathLayerHooks {
    void (*initNotify)();
    void (*initMath)();
    void (*setErrorMessageCallback)(PxSint32 (*func)(const char* text));
};
void PxSystemSetMathLayer(const PxMathLayerHooks* hooks);

PxBool PxSystemInit();      // true when the system timer started
PxBool PxSystemFinish();
PxBool PxSystemInitWin(void* arg);  // platform entries; the argument is ignored
PxBool PxSystemFinishWin();
