// The math layer's system start, frame sync and framework hooks.
#include "ZtSystem.h"
#include "PxSystem.h"
#include "ZtContext.h"
#include "ZtNotify.h"
#include "ZtScalar.h"
#include "harw/PxAdxSystem.h"

namespace {

// ---- module state: the frame-sync record ----
ZtUint32            s_startFrameCount;
ZtSint32            s_vsyncWaitCount = 1;
ZtInterruptCallback s_vbinCallback;
ZtInterruptCallback s_eorCallback;
ZtSystemStatus      s_status = {ZT_CPU_OUT, ZT_RENDER_OUT};

void SetMessageCallback(PxSint32 (*func)(const char* text)) { ZtSetErrorMessageCallback(func); }

}  // namespace

void _ztSetFrameworkHooks()
{
    static const PxMathLayerHooks kHooks = {ZtInitNotify, ZtInitMath, SetMessageCallback};
    PxSystemSetMathLayer(&kHooks);
    PxAdxSystemSetFrameSync(ZtUserFrameSync);
}

ZtBool ZtInitSystem()
{
    ZtInitContext();
    return 1;
}

void ZtFinishSystem()
{
    ZtFinishContext();
}

ZtUint32 ZtGetVSyncCount() { return 0; }

void ZtVSyncWait()
{
    // The count never moves on this platform, so the wait for it ends at once.
    if (s_vbinCallback) s_vbinCallback(ZT_INTERRUPT_REASON_VBLANK, &s_status);
}

ZtSint32 ZtUserFrameSync()
{
    s_startFrameCount = ZtGetVSyncCount();
    return ZtSint32(s_startFrameCount);
}

void ZtSetVsyncWaitCount(ZtSint32 count) { s_vsyncWaitCount = count; }
ZtSint32 ZtGetVsyncWaitCount() { return s_vsyncWaitCount; }

void _ZtSetInterruptCallbacks(ZtInterruptCallback vblank, ZtInterruptCallback endOfRender)
{
    s_vbinCallback = vblank;
    s_eorCallback = endOfRender;
}
