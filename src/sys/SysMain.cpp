// Start-up, per-frame glue and the task-tree driver.
// Sections: [start-up and shutdown] [servers] [task tree] [configuration]
#include "SysMain.h"
#include "CamMgr.h"
#include "ConfigMgr.h"
#include "CreditMgr.h"
#include "DvDCpuMeter.h"
#include "DvQnObject.h"
#include "DvSystem.h"
#include "DvTextureSystem.h"
#include "JvsMgr.h"
#include "PxFileServer.h"
#include "PxError.h"
#include "ModeCtrl.h"
#include "PxHeap.h"
#include "PxTimer.h"
#include "Resolution.h"
#include "harw/PxAdxSystem.h"
#include "harw/PxThread.h"
#include "sound/AfsMgr.h"
#include "sound/SoundMgr.h"
#include "System/qnSystem.h"
#include "System/qnSystemGL.h"
#include "Teskel.h"
#include "fnr/FnvMgr.h"
#include "ZtPrint.h"
#include "task/VlTask.h"
#include "GL/qnGL.h"

#include <csignal>

VlTaskSystem* g_TaskSystem = nullptr;

namespace {

// ---- module state ----
UserAppHooks s_hooks;
PxSint32     ExtraServerExecTimes = 0;
PxUint64     ExecServerPrevTimer = 0;
const char   modulePathDir[] = "./";
alignas(16) PxUint32 s_threadHeapArea[64];   // the thread service's 256-byte heap area
PxThreadInitParam s_threadParam = {s_threadHeapArea, sizeof s_threadHeapArea};
PxAdxInitParameter s_adxParam = {nullptr, nullptr, 0, nullptr, 19, 0, 0, 0};
TkInitParameter s_tkParam;   // kept for the program's life

// The library collection: global heap, thread service, sound library,
// middleware and the effect runtime.
void InitVarlo(unsigned long window)
{
    PxHeapSetGlobal(nullptr);
    PxThreadServerInitialize(&s_threadParam);
    s_tkParam = TkInitParameter{};
    s_tkParam.nAdx = 10;
    s_tkParam.hWnd = window;
    s_tkParam.seParam.maxPackage = 4;
    s_tkParam.seParam.maxUnit = 64;
    s_tkParam.seParam.workSize = 0x2901000;
    s_tkParam.seParam.au10.resetflag = 1;
    TkSystemInitBegin(&s_tkParam);
    PxAdxSystemInit(&s_adxParam, 1);
    TkSystemInitEnd();
    FnvMgrInit();
    if (s_hooks.renderPassInit) s_hooks.renderPassInit();
    CamMgrInit();
}

void ExitVarlo()
{
    CamMgrExit();   // the passes keep pointers to the slots: no pass renders in between
    if (s_hooks.renderPassExit) s_hooks.renderPassExit();
    FnvMgrExit();
    PxAdxSystemFinish();
    TkSystemFinish();
    PxThreadServerClose();
    DvQnObjectFinish();   // the object draw layer's work buffers, last
}

void DisplayMainPost() { CheckScreenMode(); }

void OnSignal(int sig)
{
    if (s_hooks.finishApplication) s_hooks.finishApplication(sig);
}

void InstallSignalHandlers()
{
    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    struct sigaction ign{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGHUP, &ign, nullptr);
}

}  // namespace

// glClear writes only what the write masks and the scissor let through, and
// the last frame's draws leave them as they need (the translucent phase ends
// with depth writes off): the clear opens them for itself and gives them back.
void DisplayMainPre()
{
    GLboolean colour[4], depth;
    GLint front = 0, back = 0;
    glGetBooleanv(GL_COLOR_WRITEMASK, colour);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &front);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &back);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(~0u);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(colour[0], colour[1], colour[2], colour[3]);
    glDepthMask(depth);
    glStencilMaskSeparate(GL_FRONT, GLuint(front));
    glStencilMaskSeparate(GL_BACK, GLuint(back));
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void UserSetAppHooks(const UserAppHooks* hooks) { s_hooks = hooks ? *hooks : UserAppHooks{}; }

// ---- [start-up and shutdown] --------------------------------------------------

void UserInit(unsigned long window)
{
    InitVarlo(window);
    QNInit();
    PxTimerInitialize(nullptr);
    PxTimerClear();
    if (s_hooks.appInit) s_hooks.appInit();
    InstallSignalHandlers();
    PxLogPrint("InitDeviceObjects");
}

void UserMain()
{
    DisplayMainPre();
    if (s_hooks.appMain) s_hooks.appMain();
    DisplayMainPost();
    UserServerExecute(0);
    for (PxSint32 i = 0; i < ExtraServerExecTimes; ++i) UserServerExecute(0);
}

void UserExit()
{
    if (s_hooks.appExit) s_hooks.appExit();
    ExitVarlo();
}

// ---- [servers] ----------------------------------------------------------------

namespace {

// One polled server: the mask bit that skips it, and its name for the trace.
struct ServerRow {
    PxUint32 bit;
    const char* name;
    void (*run)();
};

// Every call: background texture loads, archive partitions, file queues, the
// middleware step, the sound library.
constexpr ServerRow kUntimedServers[] = {
    {0x02, "DvTextureSystemServerExecute", [] { DvTextureSystemServerExecute(); }},
    {0x10, "AfsMgr_ServerExecute", [] { AfsMgr_ServerExecute(); }},
    {0x08, "PxFileServerExecute", [] { PxFileServerExecute(); }},
    {0x04, "PxAdxSystemExecute", [] { PxAdxSystemExecute(); }},
    {0x01, "TkServerExecute", [] { TkServerExecute(); }},
};

// At most once per 8 ms: the output latch, the records, credits, sound requests.
constexpr ServerRow kTimedServers[] = {
    {0x080, "JvsMgr_ExecServer", [] { JvsMgr_ExecServer(); }},
    {0x040, "ConfigMgr_ExecServer", [] { ConfigMgr_ExecServer(); }},
    {0x020, "CreditMgr_ExecServer", [] { CreditMgr_ExecServer(); }},
    {0x100, "SoundMgr_ExecServer", [] { SoundMgr_ExecServer(); }},
};

void (*s_serverTrace)(const char*) = nullptr;

template <size_t N>
void RunServers(const ServerRow (&rows)[N], PxUint32 mask)
{
    for (const ServerRow& row : rows) {
        if (mask & row.bit) continue;
        if (s_serverTrace) s_serverTrace(row.name);
        row.run();
    }
}

}  // namespace

void UserServerExecute(PxUint32 mask)
{
    RunServers(kUntimedServers, mask);
    if ((mask & 0x1E0) == 0x1E0) return;
    const PxUint32 elapsed = PxUint32(PxTimerCountToMicro(PxTimerGetCount() - ExecServerPrevTimer));
    if (elapsed <= 8000) return;
    ExecServerPrevTimer = PxTimerGetCount();
    RunServers(kTimedServers, mask);
}

void SetExtraServerExecTimes(PxSint32 n) { ExtraServerExecTimes = n; }
PxUint64 UserServerGetPrevTimer() { return ExecServerPrevTimer; }
void UserServerSetTrace(void (*trace)(const char*)) { s_serverTrace = trace; }

// ---- [task tree] --------------------------------------------------------------

PxBool TaskInit()
{
    g_TaskSystem = new VlTaskSystem;
    if (!g_TaskSystem) return PX_FALSE;
    NewMainMode(g_TaskSystem);
    return PX_TRUE;
}

PxBool TaskMain(PxUint32 passes)
{
    if (!g_TaskSystem) return PX_TRUE;
    if (passes & 0x01) g_TaskSystem->ExecPre();
    if (passes & 0x02) g_TaskSystem->ExecMain();
    if (passes & 0x04) {
#if PX_DEBUG
        DvDCpuMeterCheckFrame(0xFFF08000u);
#endif
        g_TaskSystem->ExecDraw();
#if PX_DEBUG
        DvDCpuMeterCheckFrame(0xFF0000FFu);
#endif
    }
    if (passes & 0x08) g_TaskSystem->ExecPost();
    if (passes & 0x10) g_TaskSystem->ExecCleanUp();
    return PX_TRUE;
}

PxBool TaskExit()
{
    DeleteMainMode();
    delete g_TaskSystem;
    g_TaskSystem = nullptr;
    return PX_TRUE;
}

// ---- [configuration] ----------------------------------------------------------

void SetDvSystemConfigure(DvSystemConfigure* config, PxUint32 width, PxUint32 height)
{
    *config = DvSystemConfigure{};
    config->frame_per_second = 59.94f;
    config->frame_change_count = 1;
    config->screen_width = width;
    config->screen_height = height;
    config->virtual_width = width;
    config->virtual_height = height;
    config->frame_buffer_mode = DV_FRAME_BUFFER_MODE_FRAME;
    config->window_mode = 1;
    config->device_mode = DV_DEVICE_MODE_HARDWARE;
    config->shader_useruniform_num = 23;
    config->texture_manage_num = 4096;
    config->entry_buffer_size = 0x1000000;
    config->vtx_pool_size = 0x180000;
    config->print_buffer_size = 3584;
    config->print_line_buffer_size = 512;
}

const char* GetModuleDir() { return modulePathDir; }

// ---- [graphics library] -------------------------------------------------------

namespace {
PxBool g_bEnableQN = 0;
}  // namespace

void QNInit()
{
    PxUint32 w = 0, h = 0;
    GetResolution(&w, &h);
    QNS_CONFIG_GL config{PxSint32(w), PxSint32(h)};
    g_bEnableQN = 1;
    qnConfigureSystemGL(&config);
}

void QNExit()
{
    g_bEnableQN = 0;
    ZtFinishPrint();
}
PxBool IsQNEnable() { return g_bEnableQN; }
