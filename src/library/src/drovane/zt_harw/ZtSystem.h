// The math layer's system start and end, its frame-sync stubs and its place
// in the framework's system start.
#pragma once
#include "ZtTypes.h"

enum ZtCpuStatus : ZtSint32 { ZT_CPU_OUT = 0, ZT_CPU_IN = 1 };
enum ZtRenderStatus : ZtSint32 { ZT_RENDER_OUT = 0, ZT_RENDER_IN = 1 };
struct ZtSystemStatus {
    ZtCpuStatus    cpu;
    ZtRenderStatus render;
};
enum ZtInterruptReason : ZtSint32 {
    ZT_INTERRUPT_REASON_NONE   = 0,
    ZT_INTERRUPT_REASON_VBLANK = 1,
    ZT_INTERRUPT_REASON_EOR    = 2,
};
typedef void (*ZtInterruptCallback)(ZtInterruptReason reason, const ZtSystemStatus* status);

// Registers the math layer's set-up with the framework, so that its system
// start brings up the notification (ZtInitNotify), seeds the generators
// (ZtInitMath) and installs the framework's printer as the message callback;
// the middleware's synchronous waits take ZtUserFrameSync. Called before the
// application's Create.
void _ztSetFrameworkHooks();

ZtBool ZtInitSystem();     // starts the render context; 1
void   ZtFinishSystem();   // ends the render context

// Vertical sync: the count is always 0 on this platform and nothing installs
// interrupt callbacks, so nothing here waits.
ZtUint32 ZtGetVSyncCount();
void     ZtVSyncWait();          // then the vertical-blank callback, when one is installed
ZtSint32 ZtUserFrameSync();      // the count, kept as the frame's start
void     ZtSetVsyncWaitCount(ZtSint32 count);   // stored and returned, read by nothing else
ZtSint32 ZtGetVsyncWaitCount();
// The interrupt work record: the vertical-blank and end-of-render callbacks
// (null: do nothing). Nothing in the system installs any; tests do.
void _ZtSetInterruptCallbacks(ZtInterruptCallback vblank, ZtInterruptCallback endOfRender);
