// The render system's start-up over one caller buffer carved into fixed
// areas, its shut-down, the per-frame services (entry work, vertex pool,
// end of frame), the engine context, the back colour and the handler chain.
#pragma once
#include "PxHeap.h"
#include "PxTypes.h"
#include "ZtTypes.h"

typedef struct _XDisplay Display;

enum DvFrameBufferMode : PxSint32 {
    DV_FRAME_BUFFER_MODE_FRAME = 0,
    DV_FRAME_BUFFER_MODE_FIELD = 1,
};

enum DvDeviceMode : PxSint32 {
    DV_DEVICE_MODE_HARDWARE = 0,
    DV_DEVICE_MODE_SOFTWARE = 1,   // no effect on this platform
};

// Filled by the caller before start-up; every field 32 bits. Sizes in bytes
// unless said otherwise; each area is rounded up to a multiple of 64.
struct DvSystemConfigure {
    PxFloat32         frame_per_second;
    PxUint32          frame_change_count;   // vertical counts per frame
    PxUint32          screen_width, screen_height;
    PxUint32          virtual_width, virtual_height;
    PxUint32          screen_offset_x, screen_offset_y;
    PxUint32          backbuffer_width, backbuffer_height;
    DvFrameBufferMode frame_buffer_mode;
    PxSint32          window_mode;              // true: windowed
    DvDeviceMode      device_mode;
    PxUint32          shader_useruniform_num;   // per environment, capped at 256
    PxSint32          stack_buffer_size;        // reserved; nothing uses it
    PxSint32          object_buffer_size;       // resource-object heap; <= 0: the global heap
    PxSint32          texture_buffer_size;
    PxSint32          texture_manage_num;       // texture units the texture system manages
    PxSint32          entry_buffer_size;        // per-frame entry work
    PxSint32          store_buffer_size;        // reserved; handed to nobody
    PxSint32          system_heap_size;         // <= 0: no system heap (the global heap serves)
    PxSint32          print_buffer_size;        // debug-print characters (96 bytes each)
    PxSint32          print_line_buffer_size;
    PxSint32          vtx_pool_size;
};
static_assert(sizeof(DvSystemConfigure) == 24 * 4);

// The render system's defaults (what the application's constructor sets):
// the window size as screen size, 640 x 480 virtual.
void DvSystemConfigureDefaults(DvSystemConfigure* cfg, PxUint32 width, PxUint32 height);

// The engine context other parts read.
struct DvSystemContext {
    PxFloat32         frame_per_second;
    PxUint32          frame_change_count;
    PxFloat32         frame_speed_rate;
    PxFloat32         screen_width, screen_height;
    PxFloat32         screen_offset_x, screen_offset_y;
    PxUint32          backbuffer_width, backbuffer_height;
    DvFrameBufferMode frame_buffer_mode;
    PxBool            window_mode;
    PxBool            enable_fog;   // written by the render-state set-up
    PxUint32          shader_useruniform_num;
};

enum DvSystemRenderStatus : PxSint32 {
    DV_SYSTEM_RENDER_STATUS_OUT = 0,
    DV_SYSTEM_RENDER_STATUS_IN  = 1,
};

// Statistics. Start-up zero-fills both copies and puts the entry size in the
// update copy; nothing else writes them, so the published copy reads zero.
struct DvSystemStatus {
    PxUint64 cpu_time, render_time;
    PxUint32 num_vertex_opaque, num_strip_opaque, num_vertex_trans, num_strip_trans, num_entry_work;
    PxUint32 use_vertex_opaque, use_strip_opaque, use_vertex_trans, use_strip_trans, use_entry_work;
    PxUint32 peak_vertex_opaque, peak_strip_opaque, peak_vertex_trans, peak_strip_trans, peak_entry_work;
    PxUint32 texture_total, texture_free_total, texture_free_max, texture_count;
    PxUint32 texture_reload_count, texture_reload_size, texture_reload_enable;
};

// Sum of the nine rounded areas plus 640 (a spacer and nine 64-byte guards).
size_t DvSystemCalcBufferSize(const DvSystemConfigure* cfg);
// The buffer must hold DvSystemCalcBufferSize bytes from its first 64-byte
// boundary. The texture memory arguments are not used on this platform.
PxBool DvSystemInit(Display* display, unsigned long window, void* context, const DvSystemConfigure* cfg,
                    void* buffer, void* textureMemory, size_t textureMemorySize);
PxBool DvSystemFinish();
PxBool DvSystemBeginFrame();
PxBool DvSystemEndFrame();

void        DvSystemSetBackColor(const DvColorReal& col);       // alpha taken as 1
void        DvSystemSetBackColorRGBA(const DvColorReal& col);
DvColorReal DvSystemGetBackColor();

// The system heap, or the global heap when there is none.
PxHeap* DvSystemHeapGet();
void*   DvSystemHeapAlloc(size_t size);   // null (reported) on failure
void    DvSystemHeapFree(void* block);
PxBool  DvSystemHeapGetStatus(PxHeapStatus* status);   // false without a system heap

// Per-frame entry work: 64-byte granules, valid until DvSystemEndFrame; null
// (reported) when the area is full.
void*    DvSystemGetEntryWork(size_t size);
PxSint32 DvSystemGetEntryFreeSize();
PxSint32 DvSystemGetEntryTotalSize();
// Vertex pool: one open block at a time, from Begin (room for size bytes; 0
// skips the test) to End (the address past what was written); the pool is
// released at the end of the frame. Misuse stops the debug configuration.
void*    DvSystemVtxPoolBegin(size_t size);
void     DvSystemVtxPoolEnd(void* end);
PxSint32 DvSystemGetVtxPoolFreeSize();
PxSint32 DvSystemGetVtxPoolTotalSize();

// Stored; the swap interval is set only where the display offers swap control.
void     DvSystemSetVSyncWaitCount(PxSint32 count);
PxSint32 DvSystemGetVSyncWaitCount();

const DvSystemStatus* DvSystemGetStatus();
void                  DvSystemClearStatus();
DvSystemRenderStatus  DvSystemGetRenderStatus();

PxFloat32         DvSystemGetFramePerSecond();
void              DvSystemSetFramePerSecond(PxFloat32 fps);
PxUint32          DvSystemGetFrameChangeCount();
void              DvSystemSetFrameChangeCount(PxUint32 count);
PxFloat32         DvSystemGetFrameSpeedRate();
void              DvSystemSetFrameSpeedRate(PxFloat32 rate);
PxFloat32         DvSystemGetDisplayWidth();
void              DvSystemSetDisplayWidth(PxFloat32 width);
PxFloat32         DvSystemGetDisplayHeight();
void              DvSystemSetDisplayHeight(PxFloat32 height);
DvFrameBufferMode DvSystemGetFrameBufferMode();
void              DvSystemSetFrameBufferMode(DvFrameBufferMode mode);
PxUint32          DvSystemGetShaderUserUniformNum();
PxBool            DvSystemChangeScreen(PxBool window);   // sets window_mode and returns it
PxBool            DvSystemSwitchScreen();

Display*      DvSystemGetDisplayHandle();
unsigned long DvSystemGetWindowHandle();
void*         DvSystemGetWindowContext();

DvSystemContext* _dvSystemGetContext();
PxBool           _dvSystemNextPath();   // after every environment render; nothing here

// Handler chain: 32 slots. Add returns the slot id 1..32 (0, reported, when
// none is free); Remove is false (reported) for a bad or free id.
PxUint16 DvSystemCallbackAddVBlankHandler(void (*func)());
PxUint16 DvSystemCallbackAddEORHandler(void (*func)());
PxBool   DvSystemCallbackRemoveHandler(PxUint16 id);
// Tracers of the two events; no interrupt source calls them on this platform.
void _dvVBlankHandler();
void _dvEORHandler();

// The carved areas, for tests and the start-up log.
struct DvSystemArea {
    void*    work;
    PxSint32 size;   // rounded
};
enum DvSystemAreaId : PxSint32 {
    DV_SYSTEM_AREA_STACK, DV_SYSTEM_AREA_SYSTEM_HEAP, DV_SYSTEM_AREA_OBJECT, DV_SYSTEM_AREA_TEXTURE,
    DV_SYSTEM_AREA_ENTRY, DV_SYSTEM_AREA_STORE, DV_SYSTEM_AREA_PRINT, DV_SYSTEM_AREA_PRINT_LINE,
    DV_SYSTEM_AREA_VTX_POOL, DV_SYSTEM_AREA_NUM,
};
DvSystemArea _dvSystemGetArea(DvSystemAreaId id);
// Guard checks: no frame step runs them. Each reports at warning level and
// returns true.
PxBool _dvSystemCheckBufferGuard();
PxBool _dvSystemCheckEntryOverrun();
