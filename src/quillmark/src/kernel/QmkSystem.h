// Start-up and shut-down of the scene runtime on a caller's work area (the
// game gives it 16 MiB). Start-up formats the area as the runtime heap (32-byte
// aligned blocks), makes it the heap of every runtime allocation and creates
// the data-transfer registry, the shared buffer manager and the default
// environment (64 matrix levels, 3 lights), which it makes current. Both are
// idempotent. Runtime objects are made after start-up and deleted before
// shut-down; the work area stays the caller's.
#pragma once
#include "QmTypes.h"

class QmkEnv;
class QmkHeap;

constexpr QmUint32 QMK_HEAP_ALIGN = 32;

void QmkInitQuillmarkSystem(void* work, QmUint32 size);
void QmkExitQuillmarkSystem();

extern QmUint32 _gpQmkInit;  // 1 while the runtime is up
extern QmkHeap* _gpQmkHeap;  // the runtime heap object
extern QmkEnv*  _gpMyEnv;    // the default environment
